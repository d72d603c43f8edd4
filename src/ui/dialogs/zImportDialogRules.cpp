#include "ui/dialogs/zImportDialogRules.h"

#include "model/zDataDictionary.h"
#include "model/zPropagationSwitch.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zRegistry.h"
#include "utils/zStringUtils.h"

std::vector<TImportOptionRow> ImportOptionRows(const TVELDatabaseSettings& settings) {
  const std::string sequences = settings.seqslabel.empty() ? std::string("Sequences") : settings.seqslabel;
  return {
      {"Object types", "", ""},
      {"", "Load " + LowerCase(sequences), "RevEngSequences"},
      {"", "Load procedures", "RevEngProcedures"},
      {"", "Load views", "RevEngViews"},
      {"", "Load triggers", "RevEngTriggers"},
      {"Indexes on keys", "", ""},
      {"", "Import indexes on primary keys", "RevEngIndexesOnPK"},
      {"", "Import indexes on alternate keys", "RevEngIndexesOnAK"},
      {"", "Import indexes on foreign keys", "RevEngIndexesOnFK"},
      {"Other", "", ""},
  };
}

bool ImportOptionShown(const TVELDatabaseSettings& settings, std::string_view key) {
  if (SameText(key, "RevEngSequences")) return settings.enablesequences;
  if (SameText(key, "RevEngProcedures")) return settings.enableprocedures;
  if (SameText(key, "RevEngViews")) return settings.enableviews;
  if (SameText(key, "RevEngTriggers")) return settings.enabletriggers;
  return true;
}

const std::vector<std::string>& ImportOptionOrder() {
  static const std::vector<std::string> order = {"RevEngSequences",   "RevEngViews",       "RevEngTriggers",
                                                 "RevEngProcedures",  "RevEngIndexesOnPK", "RevEngIndexesOnFK",
                                                 "RevEngIndexesOnAK"};
  return order;
}

bool ImportRelationshipsEnabled(const TVELDatabaseSettings& settings) { return settings.enablerelationships; }

std::string ImportDialogCaption(const TVELDatabaseSettings& settings, bool sqlFileMode) {
  return "Import a " + settings.dbmsname + (sqlFileMode ? " SQL file" : " database");
}

std::string ImportDialogInfo(const TVELDatabaseSettings& settings, bool sqlFileMode) {
  const std::string text = sqlFileMode ? std::string("Select the SQL file you want to import.") : settings.reInfoText;
  return ReplaceAllIgnoringCase(text, "#13#10", "\n");
}

std::string ImportParametersKey(std::string_view targetId) {
  return std::string(kAppRegistryKey) + "\\REDBParams\\" + std::string(targetId);
}

namespace {
bool IsPasswordKey(std::string_view key) { return SameText(key, "PASSWORD"); }
}  // namespace

bool LoadStoredImportParameters(std::string_view targetId, TVELSettingsList& parameters) {
  TVELRegistry registry;
  if (!registry.OpenKey(ImportParametersKey(targetId), false)) return false;
  bool taken = false;
  const TStringList keys = parameters.Names();
  for (const std::string& key : keys) {
    // Stored under the upper-case keys the connection frame writes, whatever
    // spelling the definition uses.
    const std::string name = UpperCase(key);
    if (IsPasswordKey(key) || !registry.ValueExists(name)) continue;
    parameters.SetValue(key, registry.ReadString(name));
    taken = true;
  }
  if (taken && parameters.IndexOf("PASSWORD") >= 0) parameters.SetValue("PASSWORD", "");
  return taken;
}

void StoreImportParameters(std::string_view targetId, const TVELSettingsList& parameters) {
  TVELRegistry registry;
  registry.OpenKey(ImportParametersKey(targetId), true);
  for (int i = 0; i < parameters.Count(); ++i) {
    const std::string key = parameters.GetName(i);
    if (!IsPasswordKey(key)) registry.WriteString(UpperCase(key), parameters.GetValue(key));
  }
  registry.CloseKey();
}

std::string ImportSelectionKey() { return std::string(kAppRegistryKey) + "\\SelectObjectsToAddToProject"; }

void DeleteObjectsLeftOut(TVELDataDictionary& model, const std::vector<int32_t>& ids) {
  // Deleting the tables removes their relationships, which must not take
  // the foreign-key columns of the tables that stay with them.
  TPropagationSwitch propagation(model);
  for (auto id = ids.rbegin(); id != ids.rend(); ++id) model.DeleteByID(*id);
}
