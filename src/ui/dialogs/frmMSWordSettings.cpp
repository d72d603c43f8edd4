#include "ui/dialogs/frmMSWordSettings.h"

#include <QPushButton>

#include "elements/zSettingsList.h"
#include "reports/zReportGeneratorConst.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

const std::vector<const char*> kReportPageOrientations = {"Portrait", "Landscape"};
const std::vector<const char*> kReportPageSizes = {"A4", "A3", "A5", "Letter", "Legal", "Executive"};

TVELLabeledComboBox* AddReportSettingsCombo(QWidget* parent, const char* name, const char* caption, int row,
                                            const std::vector<const char*>& items) {
  auto* combo = new TVELLabeledComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(false);
  for (const char* item : items) combo->addItem(QString::fromLatin1(item));
  combo->BoundLabel()->SetCaption(QString::fromLatin1(caption));
  combo->SetCaptionWidth(std::max(110, combo->BoundLabel()->width() + 4));
  combo->setGeometry(8 + combo->CaptionWidth() + combo->LabelSpacing(), 12 + row * 30, 145,
                     combo->sizeHint().height());
  return combo;
}

void SelectReportSettingsItem(TVELLabeledComboBox& combo, std::string_view value) {
  combo.setCurrentIndex(combo.findText(ToQString(value), Qt::MatchFixedString));
}

std::string ReportSettingsItem(const TVELLabeledComboBox& combo) {
  return combo.currentIndex() < 0 ? std::string() : FromQString(combo.currentText());
}

TFormMSWordSettings::TFormMSWordSettings(QWidget* parent, TVELSettingsList& settings)
    : TFormSTDDialog(parent, "FormMSWordSettings"), settings_(settings) {
  setWindowTitle(QStringLiteral("MS Word settings"));
  cbPageOrientation =
      AddReportSettingsCombo(pMain, "cbPageOrientation", "Page orientation:", 0, kReportPageOrientations);
  cbPageSize = AddReportSettingsCombo(pMain, "cbPageSize", "Page size:", 1, kReportPageSizes);
  resize(320, 130);
}

void TFormMSWordSettings::InitControls() {
  SelectReportSettingsItem(*cbPageOrientation, settings_.GetValue(ReportKeys::DOPTIONSRTFPAGEORIENTATION));
  SelectReportSettingsItem(*cbPageSize, settings_.GetValue(ReportKeys::DOPTIONSRTFPAGESIZE));
}

void TFormMSWordSettings::ApplyChanges() {
  settings_.SetValue(ReportKeys::DOPTIONSRTFPAGEORIENTATION, ReportSettingsItem(*cbPageOrientation));
  settings_.SetValue(ReportKeys::DOPTIONSRTFPAGESIZE, ReportSettingsItem(*cbPageSize));
}

void ShowMSWordSettings(TVELSettingsList& documentSettings) {
  TFormMSWordSettings form(MainWindowWidget(), documentSettings);
  RunModal(form);
}
