#pragma once
// "PDF settings": page orientation, size and numbering of a PDF report.
#include "ui/controls/frmSTD.h"

class TVELLabeledComboBox;
class TVELSettingsList;

class TFormPDFSettings : public TFormSTDDialog {
public:
  TFormPDFSettings(QWidget* parent, TVELSettingsList& settings);
  TVELLabeledComboBox* cbPageOrientation = nullptr;
  TVELLabeledComboBox* cbPageSize = nullptr;
  TVELLabeledComboBox* cbPageNumbering = nullptr;

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  TVELSettingsList& settings_;
};

void ShowPDFSettings(TVELSettingsList& documentSettings);
