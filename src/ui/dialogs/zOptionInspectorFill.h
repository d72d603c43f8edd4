#pragma once
// Filling the option inspectors of the comparison windows: rows added with
// the kinds the windows use, a caption column that grows rather than cut a
// caption, and the keyed values read back as the windows store them; and the
// information text that heads those windows.
#include <string>

class TVELInfoLabel;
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

// The label takes the width and keeps the height its text needs there: in a
// layout it would otherwise get none.
void FitInfoLabel(TVELInfoLabel& label, int width, int minimumHeight = 0);
