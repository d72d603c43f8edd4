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
#include "ui/dialogs/zOptionInspectorFill.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormAlterDatabase::TFormAlterDatabase(QWidget* owner, TVELProject& project)
    : TFormSimple(owner, "FormAlterDatabase"), project_(project) {
  setWindowTitle(QStringLiteral("Alter database"));
  resize(520, 480);
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic(kHelpTopic); }));
  lInfo = new TVELInfoLabel(Panel1);
  lInfo->setObjectName(QStringLiteral("lInfo"));
  lInfo->SetBitmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  lInfo->SetCaption(QStringLiteral(
      "The alter database tool will help you altering an existing database schema. An alter script will be "
      "generated for SQL databases. For non-SQL databases, the database file(s) will be altered. Note that only the "
      "selected objects will be altered."));
  Panel1Layout->addWidget(lInfo);
  PageControl = new QTabWidget(Panel1);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  Panel1Layout->addWidget(PageControl, 1);

  tsGeneral = new QWidget(PageControl);
  tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
  auto* general = new QVBoxLayout(tsGeneral);
  general->setContentsMargins(4, 4, 4, 4);
  Frame = new TFrameLoadDatabase(tsGeneral);
  Frame->CaptionWidth = 130;
  Frame->TargetDatabases = AppContext().TargetDatabases;
  Frame->SetPurpose(2);
  Frame->SetStoredConnectionVisible(false);
  Frame->SetTestConnectionVisible(false);
  Frame->SetInfoVisible(false);
  general->addWidget(Frame, 1);
  PageControl->addTab(tsGeneral, QStringLiteral("General"));

  tsOptions = new QWidget(PageControl);
  tsOptions->setObjectName(QStringLiteral("tsOptions"));
  auto* options = new QVBoxLayout(tsOptions);
  options->setContentsMargins(4, 4, 4, 4);
  Inspector = new TVELSettingsListInspector(tsOptions);
  Inspector->setObjectName(QStringLiteral("Inspector"));
  Inspector->CheckBoxes = true;
  Inspector->SetSplitter(210);
  Inspector->OnFilterItem = [this](TVELSettingsListInspector*, const std::string& key, bool& visible) {
    const TVELDatabaseSettings* target = project_.DataDictionary.DatabaseSettings.get();
    visible = target == nullptr || IsAlterOptionShown(key, *target);
  };
  options->addWidget(Inspector);
  PageControl->addTab(tsOptions, QStringLiteral("Options"));

  tsConditionalGeneration = new QWidget(PageControl);
  tsConditionalGeneration->setObjectName(QStringLiteral("tsConditionalGeneration"));
  auto* conditional = new QVBoxLayout(tsConditionalGeneration);
  conditional->setContentsMargins(8, 8, 8, 8);
  VELInfoLabel2 = new TVELInfoLabel(tsConditionalGeneration);
  VELInfoLabel2->setObjectName(QStringLiteral("VELInfoLabel2"));
  VELInfoLabel2->SetCaption(QStringLiteral(
      "Conditional generation lets you generate selected parts of your data model. Please define the generation "
      "directive(s) that must be used for the model database schema generation."));
  conditional->addWidget(VELInfoLabel2);
  cbGenerationDirective = new TVELLabeledComboBox(tsConditionalGeneration);
  cbGenerationDirective->setObjectName(QStringLiteral("cbGenerationDirective"));
  cbGenerationDirective->SetLabelPosition(lpAbove);
  cbGenerationDirective->SetLabelSpacing(3);
  cbGenerationDirective->BoundLabel()->SetCaption(QStringLiteral("Generation directive:"));
  cbGenerationDirective->setEditable(true);
  // The caption stands above the box, outside any layout.
  conditional->addSpacing(cbGenerationDirective->BoundLabel()->height() + 3);
  conditional->addWidget(cbGenerationDirective);
  conditional->addStretch();
  PageControl->addTab(tsConditionalGeneration, QStringLiteral("Conditional generation"));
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

  cbGenerationDirective->clear();
  for (const std::string& directive : settings.GenerationDirectives)
    cbGenerationDirective->addItem(ToQString(directive));
  cbGenerationDirective->setEditText(ToQString(settings.UpdDB_Options.GetValue("GENERATIONDIRECTIVE")));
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
  TStringList items;
  for (int i = 0; i < cbGenerationDirective->count(); ++i) items.push_back(FromQString(cbGenerationDirective->itemText(i)));
  settings.GenerationDirectives = AlterDirectiveHistory(directive, items);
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
