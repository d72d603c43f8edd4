#pragma once
// Relationships a model lacks, guessed from its keys: the primary key of each
// entity is compared with the attributes and indexes of every other entity by
// name, data type and key membership. Candidates are kept by the caller, who
// lets the user choose which ones become relationships.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TVELAttribute;
class TVELDataDictionary;
class TVELEntity;

class TPotentialRelationship {
public:
  // The parent's key attributes in key order, and the child attributes
  // paired with them; not owned.
  std::vector<TVELAttribute*> ParentAttributes;
  std::vector<TVELAttribute*> ChildAttributes;
  // Set when the user wants the candidate added.
  bool Add = false;

  // Owners of the first attribute on each side; none for an empty list.
  TVELEntity* ParentEntity() const;
  TVELEntity* ChildEntity() const;
  // The attribute names joined by ", ".
  std::string ParentAttributesText() const;
  std::string ChildAttributesText() const;
};

using TPotentialRelationships = std::vector<std::unique_ptr<TPotentialRelationship>>;

// Whether the child attribute may take the key attribute of the parent
// entity. Foreign-key attributes are ruled out by the caller, who knows the
// model's relationships.
bool IsPotentialKeyMatch(const TVELEntity& parent, const TVELAttribute& key, const TVELEntity& child,
                         const TVELAttribute& candidate);

// Replaces the list with the candidates of the model.
void FindPotentialRelationships(const TVELDataDictionary& model, TPotentialRelationships& result);

// Adds one relationship per candidate marked Add, in list order, with the
// given name templates (an empty one leaves the template a new relationship
// has); returns how many were added. Records no undo: the
// callers clear the undo list.
int CreatePotentialRelationships(TVELDataDictionary& model, const TPotentialRelationships& candidates,
                                 std::string_view relationshipTemplate, std::string_view fkConstraintTemplate);
