#include "ui/dialogs/frmHTMLSettings.h"

#include <QCheckBox>

#include "elements/zSettingsList.h"
#include "reports/zReportGeneratorConst.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zFormBuilders.h"

TFormHTMLSettings::TFormHTMLSettings(QWidget* parent, TVELSettingsList& settings)
    : TFormSTDDialog(parent, "FormHTMLSettings"), settings_(settings) {
  setWindowTitle(QStringLiteral("HTML settings"));
  chObjectBrowser = MakeNamedCheck(pMain, "chObjectBrowser", "Show object browser in details");
  chObjectBrowser->move(8, 12);
  resize(320, 100);
}

void TFormHTMLSettings::InitControls() {
  chObjectBrowser->setChecked(TextToBool(settings_.GetValue(ReportKeys::DOPTIONSHTMLOBJECTBROWSER)));
}

void TFormHTMLSettings::ApplyChanges() {
  settings_.SetValue(ReportKeys::DOPTIONSHTMLOBJECTBROWSER, BoolToDigit(chObjectBrowser->isChecked()));
}

void ShowHTMLSettings(TVELSettingsList& documentSettings) {
  TFormHTMLSettings form(MainWindowWidget(), documentSettings);
  RunModal(form);
}
