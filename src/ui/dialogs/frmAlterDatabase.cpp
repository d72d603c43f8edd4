#include "ui/dialogs/frmAlterDatabase.h"

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/zSettingsListInspector.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/zComparisonDialogRules.h"
#include "ui/dialogs/zComparisonDialogParts.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormAlterDatabase::TFormAlterDatabase(QWidget* owner, TVELProject& project)
    : TFormSimple(owner, "FormAlterDatabase"), project_(project) {
  setWindowTitle(QStringLiteral("Alter database"));
  resize(520, 480);
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic(kHelpTopic); }));
  lInfo = AddInfoLabel(Panel1, Panel1Layout,
                       QStringLiteral("The alter database tool will help you altering an existing database schema. An "
                                      "alter script will be generated for SQL databases. For non-SQL databases, the "
                                      "database file(s) will be altered. Note that only the selected objects will be "
                                      "altered."));
  PageControl = AddPageControl(Panel1, Panel1Layout);

  QVBoxLayout* general = nullptr;
  tsGeneral = AddPage(PageControl, "tsGeneral", QStringLiteral("General"), 4, general);
  Frame = new TFrameLoadDatabase(tsGeneral);
  Frame->CaptionWidth = 130;
  Frame->TargetDatabases = AppContext().TargetDatabases;
  Frame->SetPurpose(2);
  Frame->SetStoredConnectionVisible(false);
  Frame->SetTestConnectionVisible(false);
  Frame->SetInfoVisible(false);
  general->addWidget(Frame, 1);

  QVBoxLayout* options = nullptr;
  tsOptions = AddPage(PageControl, "tsOptions", QStringLiteral("Options"), 4, options);
  Inspector = AddOptionsInspector(tsOptions, options, 210);
  Inspector->OnFilterItem = [this](TVELSettingsListInspector*, const std::string& key, bool& visible) {
    const TVELDatabaseSettings* target = project_.DataDictionary.DatabaseSettings.get();
    visible = target == nullptr || IsAlterOptionShown(key, *target);
  };

  QVBoxLayout* conditional = nullptr;
  tsConditionalGeneration =
      AddPage(PageControl, "tsConditionalGeneration", QStringLiteral("Conditional generation"), 8, conditional);
  VELInfoLabel2 = new TVELInfoLabel(tsConditionalGeneration);
  VELInfoLabel2->setObjectName(QStringLiteral("VELInfoLabel2"));
  VELInfoLabel2->SetCaption(QStringLiteral(
      "Conditional generation lets you generate selected parts of your data model. Please define the generation "
      "directive(s) that must be used for the model database schema generation."));
  conditional->addWidget(VELInfoLabel2);
  cbGenerationDirective = AddDirectiveBox(tsConditionalGeneration, conditional);
  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int) {
            if (PageControl->currentWidget() == tsOptions) Inspector->Rebuild();
          }));
  PageControl->setCurrentWidget(tsGeneral);

  chArchiveModel = new QCheckBox(QStringLiteral("Archive current model"), pButtons);
  chArchiveModel->setObjectName(QStringLiteral("chArchiveModel"));
  chArchiveModel->setChecked(true);
  chArchiveModel->adjustSize();
}

void TFormAlterDatabase::ArrangeButtons() {
  TFormSimple::ArrangeButtons();
  if (chArchiveModel != nullptr) chArchiveModel->move(8, (pButtons->height() - chArchiveModel->height()) / 2 - 2);
}

void TFormAlterDatabase::InitControls() {
  FitInfoLabel(*lInfo, width() - 16);
  FitInfoLabel(*VELInfoLabel2, width() - 40);
  TVELProjectSettings& settings = project_.Settings;
  TStringList names;
  if (AppContext().TargetDatabases != nullptr) AppContext().TargetDatabases->GetUpdateDatabaseTargetNames(names, false);
  Frame->SetDatabaseTypes(names);
  Frame->SetDatabaseTypeEnabled(false);
  Frame->SetDbId(project_.DataDictionary.GetTargetDBMSId());

  // A target altered through a live connection starts from the connection
  // the comparison used; a script file is asked afresh.
  if (settings.AltDB_DBParams.Count() == 0 && Frame->Settings().ModifyDatabaseParameters.IndexOf("SQLMODIFYFILE") < 0)
    settings.AltDB_DBParams.Assign(settings.UpdDB_DBParams);
  if (settings.AltDB_DBParams.Count() > 0) {
    TVELSettingsList parameters;
    parameters.Assign(settings.AltDB_DBParams);
    Frame->LoadParameters(parameters);
  }

  const TVELSettingsList& stored = settings.AltDB_Options;
  Inspector->Clear();
  for (const TGenerationOptionRow& row : AlterDatabaseOptionRows()) {
    if (*row.Key == '\0')
      AddInspectorCategory(*Inspector, row.Caption);
    else
      AddInspectorOption(*Inspector, row.Caption, row.Key, stored.GetValue(row.Key), row.IsText);
  }
  Inspector->Rebuild();
  FitInspectorCaptions(*Inspector, 210);

  LoadDirectiveBox(*cbGenerationDirective, settings.GenerationDirectives,
                   settings.UpdDB_Options.GetValue("GENERATIONDIRECTIVE"));
  ArrangeButtons();
}

void TFormAlterDatabase::StoreOptions() {
  Frame->ValidateParameters();
  TVELProjectSettings& settings = project_.Settings;
  settings.AltDB_DBParams.Clear();
  Frame->SaveParameters(settings.AltDB_DBParams, true);
  settings.AltDB_DBParams.SetValue("DBID", Frame->DbId());

  TVELSettingsList& options = settings.AltDB_Options;
  options.Clear();
  options.SetValue("ARCHIVEMODEL", !chArchiveModel->isHidden() && chArchiveModel->isChecked() ? "1" : "0");
  StoreInspectorValues(*Inspector, options);
  const std::string directive = FromQString(cbGenerationDirective->currentText());
  options.SetValue("GENERATIONDIRECTIVE", directive);
  settings.GenerationDirectives = AlterDirectiveHistory(directive, ComboItems(*cbGenerationDirective));
}

void TFormAlterDatabase::done(int result) {
  if (result == mrOK && !Guarded([this] { StoreOptions(); })) return;
  TFormSimple::done(result);
}

bool ShowAlterDatabaseOptions() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) throw EVELError("No project is open.");
  TFormAlterDatabase form(MainWindowWidget(), *project);
  return RunModal(form) == mrOK;
}
