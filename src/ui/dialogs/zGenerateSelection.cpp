#include "ui/dialogs/zGenerateSelection.h"

#include <algorithm>

#include "elements/zObjectTypes.h"
#include "elements/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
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

TGenerationTargetChoice ChooseGenerationTarget(const TVELDataDictionary& model, const TVELSettingsList& storedParameters,
                                               const TTargetDatabases& catalogue) {
  const std::string targetType = model.DatabaseSettings ? model.DatabaseSettings->targettype : std::string();
  if (TargetTypeFromName(targetType) != TTargetType::DatabaseIndependent)
    return {model.GetTargetDBMSId(), false, storedParameters.Count() > 0};
  const std::string stored = storedParameters.GetValue("DBID");
  const bool known = !stored.empty() && std::any_of(catalogue.Entries.begin(), catalogue.Entries.end(),
                                                    [&](const std::string& line) {
                                                      return SameText(catalogue.DecodeEntry(line).Id, stored);
                                                    });
  if (known) return {catalogue.GetTargetById(stored).Id, true, true};
  return {"oracle11", true, false};
}
