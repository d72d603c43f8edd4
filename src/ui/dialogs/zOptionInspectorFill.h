#pragma once
// Filling the option inspectors of the comparison windows: rows added with
// the kinds the windows use, a caption column that grows rather than cut a
// caption, and the keyed values read back as the windows store them.
#include <string>

class TVELSettingsList;
class TVELSettingsListInspector;

// A category row without a key.
void AddInspectorCategory(TVELSettingsListInspector& inspector, const std::string& caption);
// A Boolean row (a check box) or, with isText, an editable text row.
void AddInspectorOption(TVELSettingsListInspector& inspector, const std::string& caption, const std::string& key,
                        const std::string& value, bool isText);
// The caption column at least the designed width and wide enough for every caption.
void FitInspectorCaptions(TVELSettingsListInspector& inspector, int designedWidth);
// Every keyed row into the list: its value when the row shows, "" when hidden.
void StoreInspectorValues(const TVELSettingsListInspector& inspector, TVELSettingsList& list);
