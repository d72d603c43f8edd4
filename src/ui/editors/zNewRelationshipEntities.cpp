/*
 * Offers a diagram's entities as sorted choices of text and entity, and refuses an empty parent or
 * child text by throwing EVELError. A null diagram yields no choices.
 */
#include "ui/editors/zNewRelationshipEntities.h"

#include <algorithm>
#include <unordered_map>

#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"

std::vector<TEntityChoice> NewRelationshipChoices(const TVELDiagram* diagram) {
  std::vector<TEntityChoice> choices;
  if (diagram == nullptr) return choices;
  TVELObjectRefs objects;
  diagram->GetModelObjects(objects);
  std::vector<TVELEntity*> entities;
  for (TVELNamedObject* object : objects)
    if (auto* entity = dynamic_cast<TVELEntity*>(object))
      if (std::find(entities.begin(), entities.end(), entity) == entities.end()) entities.push_back(entity);

  std::unordered_map<std::string, int> holders;
  // Counts entities per case-folded name; a repeated entity had to be removed first, or it would
  // look like a name clash with itself.
  for (const TVELEntity* entity : entities) ++holders[FoldedText(entity->GetName())];
  for (TVELEntity* entity : entities) {
    std::string text = entity->GetName();
    // Two entities Order and ORDER with schemas a and b become "Order (a)" and "ORDER (b)"; one
    // without a schema keeps its bare name.
    if (holders[FoldedText(text)] > 1 && !entity->Schema.empty()) text += " (" + entity->Schema + ")";
    choices.push_back({text, entity});
  }
  // Choices with equal texts stay in the diagram's order.
  std::stable_sort(choices.begin(), choices.end(),
                   [](const TEntityChoice& a, const TEntityChoice& b) { return CompareText(a.Text, b.Text) < 0; });
  return choices;
}

void ValidateNewRelationship(std::string_view parentText, std::string_view childText) {
  if (parentText.empty()) throw EVELError("Parent entity is required.");
  if (childText.empty()) throw EVELError("Child entity is required.");
}
