#include "ui/dialogs/frmPDFSettings.h"

#include "elements/zSettingsList.h"
#include "reports/zReportGeneratorConst.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmMSWordSettings.h"

TFormPDFSettings::TFormPDFSettings(QWidget* parent, TVELSettingsList& settings)
    : TFormSTDDialog(parent, "FormPDFSettings"), settings_(settings) {
  setWindowTitle(QStringLiteral("PDF settings"));
  cbPageOrientation =
      AddReportSettingsCombo(pMain, "cbPageOrientation", "Page orientation:", 0, kReportPageOrientations);
  cbPageSize = AddReportSettingsCombo(pMain, "cbPageSize", "Page size:", 1, kReportPageSizes);
  cbPageNumbering = AddReportSettingsCombo(pMain, "cbPageNumbering", "Page numbering:", 2, {"Disable", "Enable"});
  resize(320, 160);
}

void TFormPDFSettings::InitControls() {
  SelectReportSettingsItem(*cbPageOrientation, settings_.GetValue(ReportKeys::DOPTIONSPDFPAGEORIENTATION));
  SelectReportSettingsItem(*cbPageSize, settings_.GetValue(ReportKeys::DOPTIONSPDFPAGESIZE));
  SelectReportSettingsItem(*cbPageNumbering, settings_.GetValue(ReportKeys::DOPTIONSPDFPAGENUMBERING));
}

void TFormPDFSettings::ApplyChanges() {
  settings_.SetValue(ReportKeys::DOPTIONSPDFPAGEORIENTATION, ReportSettingsItem(*cbPageOrientation));
  settings_.SetValue(ReportKeys::DOPTIONSPDFPAGENUMBERING, ReportSettingsItem(*cbPageNumbering));
  settings_.SetValue(ReportKeys::DOPTIONSPDFPAGESIZE, ReportSettingsItem(*cbPageSize));
}

void ShowPDFSettings(TVELSettingsList& documentSettings) {
  TFormPDFSettings form(MainWindowWidget(), documentSettings);
  RunModal(form);
}
