#include "ui/dialogs/zGenerateSelection.h"

#include <algorithm>

#include "elements/zObjectTypes.h"
#include "model/zDatabaseObject.h"
#include "utils/zCaseFold.h"

std::string GenerationObjectKey(const TVELDatabaseObject& object) {
  return ObjectTypeTag(object.ObjectType) + ":" + object.GetNonQuotedQualifiedName();
}

TStringList UpdateDirectiveHistory(std::string_view directive, const TStringList& history) {
  TStringList result;
  auto listed = [&result](std::string_view item) {
    return std::any_of(result.begin(), result.end(), [item](const std::string& s) { return SameText(s, item); });
  };
  if (!directive.empty()) result.emplace_back(directive);
  for (std::size_t i = 0; i < history.size() && i < 6; ++i)
    if (!listed(history[i])) result.push_back(history[i]);
  return result;
}
