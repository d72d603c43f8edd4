#pragma once
// The parts the comparison windows share: the information text over a page
// control, pages, the option inspector (rows added with the kinds the
// windows use, a caption column that grows rather than cut a caption, the
// keyed values read back as the windows store them) and the generation
// directive box.
#include <string>

#include "utils/zStringUtils.h"

class QComboBox;
class QString;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TVELLabeledComboBox;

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

// The information text with its picture over a page control that takes the
// rest of the layout.
TVELInfoLabel* AddInfoLabel(QWidget* panel, QVBoxLayout* layout, const QString& text);
QTabWidget* AddPageControl(QWidget* panel, QVBoxLayout* layout);
// A page appended to the control, with its own layout.
QWidget* AddPage(QTabWidget* pages, const char* name, const QString& caption, int margin, QVBoxLayout*& layout);
// A check-box inspector filling the page.
TVELSettingsListInspector* AddOptionsInspector(QWidget* page, QVBoxLayout* layout, int splitter);
// The editable "Generation directive:" box, its caption above it.
TVELLabeledComboBox* AddDirectiveBox(QWidget* page, QVBoxLayout* layout);
// The box's list filled from the history, its text the stored directive.
void LoadDirectiveBox(TVELLabeledComboBox& box, const TStringList& history, const std::string& directive);
TStringList ComboItems(const QComboBox& box);
