#pragma once
// "HTML settings": whether details pages show the object browser.
#include "ui/controls/frmSTD.h"

class QCheckBox;
class TVELSettingsList;

class TFormHTMLSettings : public TFormSTDDialog {
public:
  TFormHTMLSettings(QWidget* parent, TVELSettingsList& settings);
  QCheckBox* chObjectBrowser = nullptr;

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  TVELSettingsList& settings_;
};

void ShowHTMLSettings(TVELSettingsList& documentSettings);
