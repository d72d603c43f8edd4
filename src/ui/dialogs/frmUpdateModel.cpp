#include "ui/dialogs/frmUpdateModel.h"

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "project/zProject.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/zSettingsListInspector.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zComparisonDialogRules.h"
#include "ui/dialogs/zComparisonDialogParts.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zLogger.h"
#include "utils/zPrompts.h"

TFormUpdateModel::TFormUpdateModel(QWidget* owner, TVELProject& project)
    : TFormSTD(owner, "FormUpdateModel"), project_(project) {
  setWindowTitle(QStringLiteral("Update data model options"));
  resize(620, 360);
  lInfo = AddInfoLabel(Panel1, Panel1Layout,
                       QStringLiteral("You are about to update your data model. Here you can define the options for "
                                      "the update process."));
  PageControl = AddPageControl(Panel1, Panel1Layout);
  QVBoxLayout* layout = nullptr;
  tsOptions = AddPage(PageControl, "tsOptions", QStringLiteral("Options"), 4, layout);
  Inspector = AddOptionsInspector(tsOptions, layout, 420);
  Inspector->OnFilterItem = [](TVELSettingsListInspector*, const std::string&, bool& visible) { visible = true; };
  PageControl->setCurrentWidget(tsOptions);
  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int) {
            if (PageControl->currentWidget() == tsOptions) Inspector->Rebuild();
          }));
  bOK->setText(QStringLiteral("Update data model now"));
  bOK->setFixedWidth(std::max(144, bOK->sizeHint().width()));
}

void TFormUpdateModel::InitControls() {
  FitInfoLabel(*lInfo, width() - 16);
  TVELSettingsList& options = project_.Settings.AltModel_Options;
  const TVELDateTime today = ClockNow();
  options.SetValue("MAINTAINRELATIONSHIPS", "0");
  options.SetValue("LABELFORNEWOBJECTS", DatedLabel("New", today));
  options.SetValue("LABELFORCHANGEDOBJECTS", DatedLabel("Changed", today));
  Inspector->Clear();
  AddInspectorCategory(*Inspector, "General options");
  AddInspectorOption(*Inspector, "Keep relationships in the model when they do not exist in the database",
                     "MAINTAINRELATIONSHIPS", options.GetValue("MAINTAINRELATIONSHIPS"), false);
  AddInspectorCategory(*Inspector, "Labeling");
  AddInspectorOption(*Inspector, "Label new objects", "LABELNEWOBJECTS", options.GetValue("LABELNEWOBJECTS"), false);
  AddInspectorOption(*Inspector, "Label name for new objects", "LABELFORNEWOBJECTS",
                     options.GetValue("LABELFORNEWOBJECTS"), true);
  AddInspectorOption(*Inspector, "Label changed objects", "LABELCHANGEDOBJECTS",
                     options.GetValue("LABELCHANGEDOBJECTS"), false);
  AddInspectorOption(*Inspector, "Label name for changed objects", "LABELFORCHANGEDOBJECTS",
                     options.GetValue("LABELFORCHANGEDOBJECTS"), true);
  Inspector->Rebuild();
  FitInspectorCaptions(*Inspector, 420);
  ArrangeButtons();
}

void TFormUpdateModel::ApplyChanges() { StoreInspectorValues(*Inspector, project_.Settings.AltModel_Options); }

bool ShowUpdateModelOptions() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) throw EVELError("No project is open.");
  TFormUpdateModel form(MainWindowWidget(), *project);
  return RunModal(form) == mrOK;
}
