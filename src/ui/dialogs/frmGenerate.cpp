#include "ui/dialogs/frmGenerate.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "diagram/zDiagram.h"
#include "elements/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zGenerationRun.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/zSettingsListInspector.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/framObjectsCheckListBox.h"
#include "ui/dialogs/zDialogStrip.h"
#include "ui/dialogs/zGenerateSelection.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zCommaText.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

QLabel* GenerateWrappedText(QWidget* parent, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// A page whose one control fills it.
template <class Control>
Control* GenerateFilledPage(QTabWidget* pages, QWidget*& page, const char* caption) {
  page = new QWidget;
  pages->addTab(page, QString::fromUtf8(caption));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* control = new Control(page);
  layout->addWidget(control);
  return control;
}

}  // namespace

TFormGenerate::TFormGenerate(QWidget* parent, TVELProject& project, TVELDataDictionary& model)
    : TFormSimple(parent, "FormGenerate"), project_(project), model_(model) {
  setWindowTitle(QStringLiteral("Generate database"));
  SetSizeable(false);
  resize(586, 500);
  bOK->setText(QStringLiteral("Generate"));
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Generatingdatabases"); }));

  lblInfo = GenerateWrappedText(Panel1,
                                "The generate database tool will generate the database with the selected database "
                                "objects. Output will be a SQL file with the create statements or a database file "
                                "for flat-file databases.");
  lblInfo->setFixedHeight(65);
  lblInfo->setContentsMargins(8, 8, 8, 8);
  Panel1Layout->addWidget(lblInfo);
  PageControl = new QTabWidget(Panel1);
  Panel1Layout->addWidget(PageControl, 1);

  Frame = GenerateFilledPage<TFrameLoadDatabase>(PageControl, tsGeneral, "General");
  Frame->CaptionWidth = 130;
  Frame->SetPurpose(1);
  Frame->SetStoredConnectionVisible(false);
  Frame->SetTestConnectionVisible(false);
  Frame->SetInfoVisible(false);
  Frame->TargetDatabases = AppContext().TargetDatabases;
  if (Frame->TargetDatabases == nullptr) {
    ownCatalogue_ = std::make_unique<TTargetDatabases>();
    Frame->TargetDatabases = ownCatalogue_.get();
  }

  Inspector = GenerateFilledPage<TVELSettingsListInspector>(PageControl, tsOptions, "Options");
  Inspector->CheckBoxes = true;
  Inspector->SetSplitter(210);
  Inspector->OnFilterItem = [this](TVELSettingsListInspector*, const std::string& key, bool& visible) {
    visible = IsOptionSupported(key);
  };

  tsConditional = new QWidget;
  PageControl->addTab(tsConditional, QStringLiteral("Conditional generation"));
  GenerateWrappedText(tsConditional,
                      "Conditional generation lets you generate selected parts of your data model. Please define the "
                      "generation directive(s) that must be used for the model to database generation.")
      ->setGeometry(8, 8, 550, 44);
  cbDirective = new TVELLabeledComboBox(tsConditional);
  cbDirective->SetLabelPosition(lpAbove);
  cbDirective->SetLabelSpacing(3);
  cbDirective->BoundLabel()->SetCaption(QStringLiteral("Generation directive:"));
  cbDirective->setEditable(true);
  cbDirective->setGeometry(8, 72, 337, cbDirective->sizeHint().height());

  tsSelection = new QWidget;
  PageControl->addTab(tsSelection, QStringLiteral("Selection"));
  auto* selectionLayout = new QVBoxLayout(tsSelection);
  QLabel* selectionText = GenerateWrappedText(
      tsSelection,
      "The list below shows all objects in your data model. Please select the database objects you want to "
      "generate. Note that constraints and indexes of non selected entities will not be generated.");
  selectionLayout->addWidget(selectionText);
  auto* strip = new QHBoxLayout;
  selectionLayout->addLayout(strip);
  sbCheckAll = NewDialogStripButton(tsSelection, "sbCheckAll", ":/glyphs/CHECK.png", "Select all", false);
  sbUncheckAll = NewDialogStripButton(tsSelection, "sbUncheckAll", ":/glyphs/UNCHECK.png", "Deselect all", false);
  sbCheckAllInActiveDiagram = NewDialogStripButton(tsSelection, "sbCheckAllInActiveDiagram", ":/glyphs/CHOICE.png",
                                                   "Select all objects of your active diagram", false);
  for (QToolButton* button : {sbCheckAll, sbUncheckAll, sbCheckAllInActiveDiagram}) strip->addWidget(button);
  strip->addStretch(1);
  CheckTree = new TFrameObjectsCheckListBox(tsSelection);
  CheckTree->DataDictionary = &model_;
  selectionLayout->addWidget(CheckTree, 1);
  connect(sbCheckAll, &QToolButton::clicked, this, GuardedSlot([this] { CheckTree->SetAllChecked(true); }));
  connect(sbUncheckAll, &QToolButton::clicked, this, GuardedSlot([this] { CheckTree->SetAllChecked(false); }));
  connect(sbCheckAllInActiveDiagram, &QToolButton::clicked, this,
          GuardedSlot([this] { sbCheckAllInActiveDiagramClick(); }));

  cbArchiveModel = new QCheckBox(QStringLiteral("Archive current model"), pButtons);
  cbArchiveModel->adjustSize();
  cbArchiveModel->move(8, (TVELBaseForm::kButtonPanelHeight - cbArchiveModel->height()) / 2 - 2);

  PageControl->setCurrentWidget(tsGeneral);
  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this] { PageControlChange(); }));
}

TFormGenerate::~TFormGenerate() = default;

void TFormGenerate::InitControls() {
  TVELSettingsList& options = project_.Settings.GenDB_Options;
  Inspector->Clear();
  for (const TGenerationOptionRow& row : GenerationOptionRows()) {
    if (*row.Key == '\0') {
      Inspector->AddItem(row.Caption, "", TInspectorButtonKind::None, "", TInspectorButtonStyle::None,
                         TInspectorValueKind::None, "");
      continue;
    }
    Inspector->AddItem(row.Caption, row.Key, TInspectorButtonKind::None, "", TInspectorButtonStyle::None,
                       row.IsText ? TInspectorValueKind::Edit : TInspectorValueKind::Boolean,
                       options.GetValue(row.Key));
  }

  if (project_.IsRepositoryProject()) {
    options.SetValue("ARCHIVEMODEL", "0");
    cbArchiveModel->hide();
  }
  cbArchiveModel->setChecked(options.GetValue("ARCHIVEMODEL") == "1");

  TStringList names;
  Frame->TargetDatabases->GetConcreteTargetNames(names);
  Frame->SetDatabaseTypes(names);
  const TGenerationTargetChoice choice =
      ChooseGenerationTarget(model_, project_.Settings.GenDB_DBParams, *Frame->TargetDatabases);
  Frame->SetDatabaseTypeEnabled(choice.TypeEnabled);
  Frame->SetDbId(choice.Id);
  if (choice.LoadParameters) {
    TVELSettingsList stored;
    stored.Assign(project_.Settings.GenDB_DBParams);
    Frame->LoadParameters(stored);
  }
  // Each row passes the filter against the target chosen just now.
  Inspector->Rebuild();

  cbDirective->clear();
  for (const std::string& directive : project_.Settings.GenerationDirectives) cbDirective->addItem(ToQString(directive));
  cbDirective->setEditText(ToQString(options.GetValue("GENERATIONDIRECTIVE")));

  CheckTree->Categories.clear();
  if (model_.DatabaseSettings)
    for (const TGenerationCategory& category : GenerationCategories(*model_.DatabaseSettings))
      CheckTree->AddCategory(category.Caption, category.ClassName);
  CheckTree->UnselectedKeys = ParseCommaText(options.GetValue("UNSELECTEDOBJECTS"));
  resize(width(), 500);
}

const TVELDatabaseSettings& TFormGenerate::GetTargetSettings() const {
  if (model_.DatabaseSettings && SameText(Frame->DbId(), model_.GetTargetDBMSId())) return *model_.DatabaseSettings;
  return Frame->Settings();
}

bool TFormGenerate::IsOptionSupported(const std::string& key) {
  return IsGenerationOptionSupported(key, GetTargetSettings());
}

void TFormGenerate::PageControlChange() {
  QWidget* page = PageControl->currentWidget();
  if (page == tsSelection && !CheckTree->IsFilled()) {
    CheckTree->FillTree();
    if (QTreeWidgetItem* first = CheckTree->tree->topLevelItem(0)) {
      CheckTree->tree->setFocus();
      CheckTree->tree->setCurrentItem(first);
    }
  } else if (page == tsOptions) {
    Inspector->Rebuild();
  }
}

void TFormGenerate::sbCheckAllInActiveDiagramClick() {
  TVELDiagram* diagram = AppContext().ActiveDiagram;
  if (diagram == nullptr) return;
  TVELObjectRefs objects;
  diagram->GetModelObjects(objects);
  const TVELObjectRefs shown = objects;
  for (TVELNamedObject* object : shown) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELConstraint* constraint : entity->GetAllConstraints()) objects.Add(constraint);
    for (int i = 0; i < entity->Indexes.Count(); ++i) objects.Add(entity->Indexes.GetObject(i));
    for (int i = 0; i < entity->Triggers.Count(); ++i) objects.Add(entity->Triggers.GetObject(i));
  }
  CheckTree->CheckOnly(objects);
}

void TFormGenerate::StoreSettings() {
  Frame->ValidateParameters();
  model_.SelectAllObjects();
  CheckTree->ApplySelection();
  if (!AnyTopLevelObjectSelected(model_)) throw EVELError("No objects to generate selected.");

  TVELSettingsList& params = project_.Settings.GenDB_DBParams;
  params.Clear();
  Frame->SaveParameters(params, true);
  params.SetValue("DBID", Frame->DbId());

  // An edit still open holds a value its cell has not taken yet; offscreen
  // windows never lose focus, so it is committed here.
  for (QLineEdit* edit : Inspector->findChildren<QLineEdit*>()) Q_EMIT edit->editingFinished();
  TVELSettingsList& options = project_.Settings.GenDB_Options;
  options.Clear();
  options.SetValue("UNSELECTEDOBJECTS", MakeCommaText(CheckTree->UnselectedKeys));
  for (const std::string& key : Inspector->Keys())
    if (!key.empty()) options.SetValue(key, IsOptionSupported(key) ? Inspector->GetValue(key) : std::string());

  const std::string directive = FromQString(cbDirective->currentText());
  options.SetValue("GENERATIONDIRECTIVE", directive);
  TStringList history;
  for (int i = 0; i < cbDirective->count(); ++i) history.push_back(FromQString(cbDirective->itemText(i)));
  project_.Settings.GenerationDirectives = UpdateDirectiveHistory(directive, history);
  options.SetValue("ARCHIVEMODEL", !cbArchiveModel->isHidden() && cbArchiveModel->isChecked() ? "1" : "0");
}

void TFormGenerate::done(int result) {
  if (result == mrOK && !Guarded([this] { StoreSettings(); })) return;
  if (result == mrOK) {
    // Told here, before the run writes anything, while the choice of target,
    // options and objects can still be changed.
    bool goOn = true;
    if (!Guarded([&] {
          TVELRunCheckErrors errors;
          {
            ShowProgress("Checking the model for the generation. Please wait.");
            const TScopeExit hide([] { HideProgress(); });
            errors = ModelCheckErrorsForRun(project_, model_);
          }
          if (!errors.Stopping.empty()) {
            ShowError(GenerationStoppedMessage(errors.Stopping));
            goOn = false;
          } else if (!errors.Other.empty()) {
            goOn = Confirm(GenerationCheckQuestion(errors.Other, GetTargetSettings().dbmsname));
          }
        }))
      return;
    if (!goOn) return;
  }
  TFormSimple::done(result);
}

bool ShowGenerateDialog(TVELDataDictionary& model) {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) return false;
  TFormGenerate form(MainWindowWidget(), *project, model);
  return RunModal(form) == mrOK;
}
