#pragma once
// What the new relationship dialog offers and refuses, without widgets: the
// entities shown on a diagram under their display names, and the check of
// the two choices.
#include <string>
#include <string_view>
#include <vector>

class TVELDiagram;
class TVELEntity;

struct TEntityChoice {
  std::string Text;
  TVELEntity* Entity = nullptr;
};

// The entities among the diagram's model objects (those of its shapes, then
// of its connectors), each once; a name held more than once (without regard
// to case) gets " (<schema>)" when the entity has a schema. Sorted by
// CompareText, equal texts in diagram order.
std::vector<TEntityChoice> NewRelationshipChoices(const TVELDiagram* diagram);

// EVELError with the user's message when a choice is missing.
void ValidateNewRelationship(std::string_view parentText, std::string_view childText);
