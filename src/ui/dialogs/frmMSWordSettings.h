#pragma once
// "MS Word settings": page orientation and size of a report written as RTF.
// The PDF and HTML settings dialogs are built the same way.
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls/frmSTD.h"

class TVELLabeledComboBox;
class TVELSettingsList;

// A drop-down list captioned on the left, in the dialog's next row.
TVELLabeledComboBox* AddReportSettingsCombo(QWidget* parent, const char* name, const char* caption, int row,
                                            const std::vector<const char*>& items);
// Selects the item equal to the value (ignoring case); none when none is.
void SelectReportSettingsItem(TVELLabeledComboBox& combo, std::string_view value);
// The selected item's text; empty when none is selected.
std::string ReportSettingsItem(const TVELLabeledComboBox& combo);
extern const std::vector<const char*> kReportPageOrientations;
extern const std::vector<const char*> kReportPageSizes;

class TFormMSWordSettings : public TFormSTDDialog {
public:
  TFormMSWordSettings(QWidget* parent, TVELSettingsList& settings);
  TVELLabeledComboBox* cbPageOrientation = nullptr;
  TVELLabeledComboBox* cbPageSize = nullptr;

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  TVELSettingsList& settings_;
};

void ShowMSWordSettings(TVELSettingsList& documentSettings);
