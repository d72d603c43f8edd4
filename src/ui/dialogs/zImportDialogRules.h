#pragma once
// The rules of the import windows without their widgets: which import
// options a target offers and in what order they are handed to the import,
// where the last connection parameters of a target are kept (never the
// password), and how the objects left out of an import are deleted.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zSettingsList.h"

class TVELDatabaseSettings;
class TVELDataDictionary;

struct TImportOptionRow {
  // Empty for a row of the category above it.
  std::string Category;
  std::string Caption;
  // Empty for a category row.
  std::string Key;
};

// Category and option rows in the order the options page shows them; every
// option a Boolean that starts as "1". A row of the key index rows stores
// "1" when its key's indexes are imported, so the captions say "Import".
std::vector<TImportOptionRow> ImportOptionRows(const TVELDatabaseSettings& settings);
// Whether the target offers the option; rows for kinds it lacks are hidden.
bool ImportOptionShown(const TVELDatabaseSettings& settings, std::string_view key);
// The options list as the import reads it: the shown rows' values (a hidden
// row keeps "1") in the import's order, then RevEngRelationships by the
// target. The list is cleared first.
template <class ValueOf>
void FillImportOptions(const TVELDatabaseSettings& settings, ValueOf valueOf, TVELSettingsList& options);
// The keys FillImportOptions writes before RevEngRelationships, in order.
const std::vector<std::string>& ImportOptionOrder();
bool ImportRelationshipsEnabled(const TVELDatabaseSettings& settings);

std::string ImportDialogCaption(const TVELDatabaseSettings& settings, bool sqlFileMode);
// With "#13#10" as line breaks.
std::string ImportDialogInfo(const TVELDatabaseSettings& settings, bool sqlFileMode);

// "<program key>\REDBParams\<target id>".
std::string ImportParametersKey(std::string_view targetId);
// Takes the stored value of every key but PASSWORD; once any was taken the
// password is emptied. False when nothing was stored.
bool LoadStoredImportParameters(std::string_view targetId, TVELSettingsList& parameters);
// Every value but PASSWORD.
void StoreImportParameters(std::string_view targetId, const TVELSettingsList& parameters);

// "<program key>\SelectObjectsToAddToProject" and its history value names.
std::string ImportSelectionKey();
inline constexpr const char* kImportSelectionHistories[] = {"tablesfilter", "viewsfilter", "proceduresfilter",
                                                            "sequencesfilter"};
// Deletes the objects with the identifiers from the last to the first, with
// foreign-key propagation off while it runs (restored also after an error);
// deleting a table takes the relationships that connect it. An error stops
// the run and keeps the deletions before it.
void DeleteObjectsLeftOut(TVELDataDictionary& model, const std::vector<int32_t>& ids);

template <class ValueOf>
void FillImportOptions(const TVELDatabaseSettings& settings, ValueOf valueOf, TVELSettingsList& options) {
  options.Clear();
  for (const std::string& key : ImportOptionOrder())
    options.SetValue(key, ImportOptionShown(settings, key) ? std::string(valueOf(key)) : std::string("1"));
  options.SetValue("RevEngRelationships", ImportRelationshipsEnabled(settings) ? "1" : "0");
}
