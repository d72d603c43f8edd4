/*
 * Collects what a comparison needs in one of three modes: update the model, update the database,
 * or compare two versions. The constructor builds every page, and InitControls then hides those
 * that do not apply and fills the rest from the project's settings. Options and Parameters pick
 * the pair of lists for the mode, and both loading and saving go through them. The target chosen
 * on the source page decides which option rows are visible, so the source is filled before the
 * options. On OK, done runs ApplyOptions, which checks the input before it overwrites the stored
 * lists, and the form closes only if that succeeds.
 */
#include "ui/dialogs/frmCompareOptions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "project/zVersions.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/zSettingsListInspector.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/framCompareVersions.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/framLoadSQLFile.h"
#include "ui/dialogs/frmComparisonRules.h"
#include "ui/dialogs/frmSelectObjectsFromDD.h"
#include "ui/dialogs/zComparisonDialogRules.h"
#include "ui/dialogs/zGenerateSelection.h"
#include "ui/dialogs/zTargetChoice.h"
#include "ui/dialogs/zComparisonDialogParts.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zCommaText.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

// The form binds its project reference through this in the initialiser list, so it cannot be
// constructed without an open project and later methods need no null check.
TVELProject& CompareOptionsProject() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) throw EVELError("No project is open.");
  return *project;
}

TTargetDatabases& CompareOptionsCatalogue() { return TargetCatalogue(nullptr); }

// Entries are stored as encoded lines, so each one is decoded to get at its id. An empty catalogue
// gives false.
bool CatalogueHolds(const TTargetDatabases& catalogue, std::string_view id) {
  return std::any_of(catalogue.Entries.begin(), catalogue.Entries.end(),
                     [&](const std::string& line) { return SameText(catalogue.DecodeEntry(line).Id, id); });
}

// Returns the group and hands its radio button back through the reference. The first two
// characters of the name are swapped for the radio's own prefix, so "gbAll" gives "rbAll"; the
// name passed in must therefore start with a two-letter prefix.
QGroupBox* MakeFilteringGroup(QWidget* parent, const char* name, QRadioButton*& radio, const char* caption) {
  auto* group = new QGroupBox(parent);
  group->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(group);
  radio = new QRadioButton(QString::fromUtf8(caption), group);
  radio->setObjectName(QString::fromLatin1(name).replace(0, 2, QStringLiteral("rb")));
  layout->addWidget(radio);
  return group;
}

}  // namespace

// The SQL flag is dropped when versions are compared, so sqlSource_ is true only in the two update
// modes. The definition starts out empty and is loaded on demand by ChosenDefinition.
TFormCompareOptions::TFormCompareOptions(QWidget* owner, int mode, bool sqlSource)
    : TFormSimple(owner, "FormCompareOptions"),
      project_(CompareOptionsProject()),
      mode_(mode),
      sqlSource_(mode != cmCompareVersions && sqlSource),
      definition_(std::make_unique<TVELDatabaseSettings>()) {
  const TCompareModeTexts texts = CompareModeTexts(mode_, sqlSource_);
  // Set here, not on show: a caller's own caption (the versions window's)
  // must survive the show.
  setWindowTitle(ToQString(texts.Caption));
  resize(530, 500);
  bOK->setText(QStringLiteral("&Compare"));
  // The topic is copied into the slot because texts is a local that is gone once the constructor
  // returns.
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([topic = texts.HelpTopic] { ShowHelpTopic(topic); }));

  lInfo = AddInfoLabel(Panel1, Panel1Layout, ToQString(texts.Information));
  PageControl = AddPageControl(Panel1, Panel1Layout);

  // The source frames.
  QVBoxLayout* source = nullptr;
  // All three source frames are created on this one page whatever the mode, so code can reach each
  // of them without a null check. InitControls leaves exactly one visible.
  tsDatabase = AddPage(PageControl, "tsDatabase", ToQString(texts.FirstPage), 8, source);
  FrameDatabase = new TFrameLoadDatabase(tsDatabase);
  FrameDatabase->CaptionWidth = 130;
  FrameDatabase->TargetDatabases = AppContext().TargetDatabases;
  FrameDatabase->SetStoredConnectionVisible(false);
  FrameDatabase->SetInfoVisible(false);
  FrameDatabase->SetPurpose(0);
  source->addWidget(FrameDatabase, 1);
  FrameSQLFile = new TFrameLoadSQLFile(tsDatabase);
  FrameSQLFile->TargetDatabases = AppContext().TargetDatabases;
  source->addWidget(FrameSQLFile, 1);
  FrameVersions = new TFrameCompareVersions(tsDatabase);
  FrameVersions->TargetDatabases = AppContext().TargetDatabases;
  FrameVersions->Versions = &project_.Versions;
  FrameVersions->CurrentTargetId = project_.DataDictionary.GetTargetDBMSId();
  source->addWidget(FrameVersions, 1);

  // Object filtering.
  QVBoxLayout* filtering = nullptr;
  tsObjectFiltering = AddPage(PageControl, "tsObjectFiltering", QStringLiteral("Object filtering"), 9, filtering);
  gbAll = MakeFilteringGroup(tsObjectFiltering, "gbAll", rbAll, "Compare all objects");
  filtering->addWidget(gbAll);
  gbSelect = MakeFilteringGroup(tsObjectFiltering, "gbSelect", rbSelect, "Select individual objects to compare");
  bSelectObjects = new QPushButton(QStringLiteral("Select objects..."), gbSelect);
  bSelectObjects->setObjectName(QStringLiteral("bSelectObjects"));
  gbSelect->layout()->addWidget(bSelectObjects);
  filtering->addWidget(gbSelect);
  gbSchemas = MakeFilteringGroup(tsObjectFiltering, "gbSchemas", rbSchemas,
                                 "Compare objects that belong to selected schemas only");
  lbSchemas = new QListWidget(gbSchemas);
  lbSchemas->setObjectName(QStringLiteral("lbSchemas"));
  gbSchemas->layout()->addWidget(lbSchemas);
  chIncludeWithoutSchema = new QCheckBox(QStringLiteral("Include objects with undefined schema/owner."), gbSchemas);
  chIncludeWithoutSchema->setObjectName(QStringLiteral("chIncludeWithoutSchema"));
  gbSchemas->layout()->addWidget(chIncludeWithoutSchema);
  filtering->addWidget(gbSchemas, 1);
  filtering->addStretch();
  // The three choices exclude one another across their group boxes.
  for (QRadioButton* radio : {rbAll, rbSelect, rbSchemas}) {
    // Qt makes radio buttons exclusive only among those with the same parent, and each of these
    // sits in its own group box. The built-in rule is switched off and the slot below does the
    // work.
    radio->setAutoExclusive(false);
    connect(radio, &QRadioButton::clicked, this, GuardedSlot([this, radio] {
              // Also sets the clicked button itself: without the built-in exclusivity a second
              // click on a checked radio would switch it off and leave no choice at all. The
              // clicked signal is not sent by setChecked, so this does not call itself again.
              for (QRadioButton* other : {rbAll, rbSelect, rbSchemas}) other->setChecked(other == radio);
              UpdateFilteringControls();
            }));
  }
  connect(bSelectObjects, &QPushButton::clicked, this, GuardedSlot([this] { SelectObjects(); }));

  // Comparison options.
  QVBoxLayout* options = nullptr;
  tsOptions = AddPage(PageControl, "tsOptions", QStringLiteral("Comparison options"), 4, options);
  Inspector = AddOptionsInspector(tsOptions, options, 210);
  // Decides row by row whether an option is visible for the target now chosen on the source page.
  Inspector->OnFilterItem = [this](TVELSettingsListInspector*, const std::string& key, bool& visible) {
    // A definition that fails to load decides nothing: the row shows.
    try {
      visible = IsCompareOptionShown(key, ChosenDefinition());
    } catch (const std::exception&) {
      visible = true;
    }
  };
  bComparisonRules = new QPushButton(QStringLiteral("Custom comparison rules..."), tsOptions);
  bComparisonRules->setObjectName(QStringLiteral("bComparisonRules"));
  auto* rulesRow = new QHBoxLayout();
  rulesRow->addWidget(bComparisonRules);
  rulesRow->addStretch();
  options->addLayout(rulesRow);
  connect(bComparisonRules, &QPushButton::clicked, this, GuardedSlot([this] { EditRules(); }));

  // Conditional generation.
  QVBoxLayout* conditional = nullptr;
  tsConditionalGeneration =
      AddPage(PageControl, "tsConditionalGeneration", QStringLiteral("Conditional generation"), 8, conditional);
  cbGenerationDirective = AddDirectiveBox(tsConditionalGeneration, conditional);

  // Schema mapping.
  QVBoxLayout* mapping = nullptr;
  tsSchemaMapping = AddPage(PageControl, "tsSchemaMapping", QStringLiteral("Schema mapping"), 9, mapping);
  sgSchemaMapping = new QTableWidget(0, 2, tsSchemaMapping);
  sgSchemaMapping->setObjectName(QStringLiteral("sgSchemaMapping"));
  sgSchemaMapping->setHorizontalHeaderLabels({QStringLiteral("Schema/owner in model"),
                                              QStringLiteral("Schema/owner in database")});
  sgSchemaMapping->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  mapping->addWidget(sgSchemaMapping, 1);
  auto* mappingButtons = new QHBoxLayout();
  bAddSchemaMapping = new QPushButton(QStringLiteral("Add schema mapping"), tsSchemaMapping);
  bAddSchemaMapping->setObjectName(QStringLiteral("bAddSchemaMapping"));
  bDeleteSchemaMapping = new QPushButton(QStringLiteral("Delete schema mapping"), tsSchemaMapping);
  bDeleteSchemaMapping->setObjectName(QStringLiteral("bDeleteSchemaMapping"));
  mappingButtons->addWidget(bAddSchemaMapping);
  mappingButtons->addWidget(bDeleteSchemaMapping);
  mappingButtons->addStretch();
  mapping->addLayout(mappingButtons);
  connect(bAddSchemaMapping, &QPushButton::clicked, this, GuardedSlot([this] { AddSchemaMapping(); }));
  connect(bDeleteSchemaMapping, &QPushButton::clicked, this, GuardedSlot([this] { DeleteSchemaMapping(); }));

  // The target may have changed on the first page since the rows were last filtered, so they are
  // rebuilt on each arrival at the options page.
  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int) {
            if (PageControl->currentWidget() == tsOptions) Inspector->Rebuild();
          }));
  PageControl->setCurrentWidget(tsDatabase);
}

TFormCompareOptions::~TFormCompareOptions() = default;

// Returns the project's own list, not a copy, so writing to it changes the project's settings. Any
// mode other than the two updates gets the version comparison's list.
TVELSettingsList& TFormCompareOptions::Options() const {
  TVELProjectSettings& settings = project_.Settings;
  if (mode_ == cmUpdateModel) return settings.UpdModel_Options;
  if (mode_ == cmUpdateDatabase) return settings.UpdDB_Options;
  return settings.CompVer_Options;
}

// Must branch on the mode just as Options does, so that source and options of one comparison stay
// together.
TVELSettingsList& TFormCompareOptions::Parameters() const {
  TVELProjectSettings& settings = project_.Settings;
  if (mode_ == cmUpdateModel) return settings.UpdModel_DBParams;
  if (mode_ == cmUpdateDatabase) return settings.UpdDB_DBParams;
  return settings.CompVer_DBParams;
}

// Asks the target of the open model, not the one chosen in the dialog. A model without a target
// counts as having no schemas.
bool TFormCompareOptions::ModelHasSchemas() const {
  const TVELDatabaseSettings* target = project_.DataDictionary.DatabaseSettings.get();
  return target != nullptr && target->enableschemas;
}

// Reads the frame that InitControls shows for this mode. The result can be empty, and
// ChosenDefinition allows for that.
std::string TFormCompareOptions::ChosenTargetId() const {
  if (mode_ == cmCompareVersions) return FrameVersions->GetDbId();
  if (sqlSource_) return FrameSQLFile->GetDbId();
  return FrameDatabase->DbId();
}

// Loads a definition only when the id differs from the last one, since the inspector's filter
// calls this for its rows. Forty rows under one target thus cost one load. An empty id loads
// nothing and returns the definition as it stands.
const TVELDatabaseSettings& TFormCompareOptions::ChosenDefinition() {
  const std::string id = ChosenTargetId();
  if (!id.empty() && !SameText(id, loadedId_)) {
    definition_->DBID = id;
    loadedId_ = id;
    definition_->LoadDefinition();
  }
  return *definition_;
}

void TFormCompareOptions::InitControls() {
  // Every page caption shows without the tab bar's scroll arrows.
  resize(std::max(width(), PageControl->tabBar()->sizeHint().width() + 16), height());
  // Fitted after the form has been widened for the tabs, so the text wraps to the final width.
  FitInfoLabel(*lInfo, width() - 16);
  PageControl->setTabVisible(PageControl->indexOf(tsObjectFiltering), mode_ != cmCompareVersions);
  FrameDatabase->setVisible(mode_ != cmCompareVersions && !sqlSource_);
  FrameSQLFile->setVisible(mode_ != cmCompareVersions && sqlSource_);
  FrameVersions->setVisible(mode_ == cmCompareVersions);
  // Has to come before FillOptions: rebuilding the inspector filters its rows by the target that
  // this call puts into the frames.
  FillSource();
  FillOptions();

  const TVELSettingsList& options = Options();
  const bool schemas = ModelHasSchemas();
  PageControl->setTabVisible(PageControl->indexOf(tsSchemaMapping), schemas);
  // Emptied first, so that running this again does not list the stored mappings twice.
  sgSchemaMapping->setRowCount(0);
  if (schemas)
    for (const auto& [model, database] : SplitSchemaMappings(options.GetValue("SCHEMAMAPPINGS"))) {
      // The count before the insertion is the index of the new last row: with two rows present,
      // the third goes in at 2.
      const int row = sgSchemaMapping->rowCount();
      sgSchemaMapping->insertRow(row);
      sgSchemaMapping->setItem(row, 0, new QTableWidgetItem(ToQString(model)));
      sgSchemaMapping->setItem(row, 1, new QTableWidgetItem(ToQString(database)));
    }

  // A working copy: EditRules changes only this text, and the project gets it when ApplyOptions
  // runs.
  RulesText = options.GetValue("COMPARISONRULES");
  LoadDirectiveBox(*cbGenerationDirective, project_.Settings.GenerationDirectives,
                   options.GetValue("GENERATIONDIRECTIVE"));

  FillSchemas();
  // Whatever was stored, a comparison starts from every object.
  rbAll->setChecked(true);
  rbSelect->setChecked(false);
  rbSchemas->setChecked(false);
  // Resets the selection held in the data dictionary itself, which is what the object selection
  // window works on.
  project_.DataDictionary.SelectAllObjects();
  // Setting the radios from code sends no clicked signal, so the dependent controls have to be
  // brought in line by hand.
  UpdateFilteringControls();
  resize(width(), 500);
}

void TFormCompareOptions::FillOptions() {
  const TVELSettingsList& stored = Options();
  Inspector->Clear();
  for (const TCompareOptionRow& row : CompareOptionRows()) {
    // A row with an empty key is a heading: it opens a category and has no value to look up or
    // store.
    if (*row.Key == '\0') {
      AddInspectorCategory(*Inspector, row.Caption);
      continue;
    }
    std::string value = stored.GetValue(row.Key);
    // Flags end up as exactly "1" or "0", so different spellings of true in the stored list look
    // the same to the inspector.
    if (row.Normalised) value = TextToBool(value) ? "1" : "0";
    AddInspectorOption(*Inspector, row.Caption, row.Key, value, row.IsText);
  }
  Inspector->Rebuild();
  FitInspectorCaptions(*Inspector, 210);
}

void TFormCompareOptions::FillSource() {
  TTargetDatabases& catalogue = CompareOptionsCatalogue();
  const TStringList names = CompareTargetNames(catalogue, mode_, sqlSource_);
  // All three frames get the same names, including the two that stay hidden. The list must be in
  // place before a target id is set below.
  FrameDatabase->SetDatabaseTypes(names);
  FrameSQLFile->SetDatabaseTypes(names);
  FrameVersions->SetDatabaseTypes(names);
  TVELSettingsList& parameters = Parameters();
  if (mode_ == cmCompareVersions) {
    TStringList labels;
    project_.Versions.GetVersionLabels(labels, true);
    std::vector<TVELVersionInfo*> versions;
    project_.Versions.GetVersionsByNumber(versions);
    // The first label is paired with an empty version number, and the saved versions follow it
    // under their own numbers.
    std::vector<TFrameCompareVersions::TVersionChoice> choices{{"", labels.front()}};
    for (const TVELVersionInfo* version : versions) choices.push_back({version->VersionNumber, version->VersionLabel});
    FrameVersions->SetVersionChoices(choices);
    FrameVersions->cbToVersion->setCurrentIndex(0);
    // With two saved versions there are three choices, so "to" starts at 0 and "from" at 1. With
    // none saved, both stay at 0, and ApplyOptions refuses the pair as equal.
    FrameVersions->cbFromVersion->setCurrentIndex(choices.size() > 1 ? 1 : 0);
    // A default target, set only if the catalogue has it; otherwise the frame keeps its own
    // choice.
    if (CatalogueHolds(catalogue, "oracle11")) FrameVersions->SetDbId("oracle11");
    FrameVersions->ApplyTargetRule();
    return;
  }
  const TGenerationTargetChoice choice = ChooseGenerationTarget(project_.DataDictionary, parameters, catalogue);
  FrameDatabase->SetDatabaseTypeEnabled(choice.TypeEnabled);
  FrameSQLFile->SetDatabaseTypeEnabled(choice.TypeEnabled);
  // A target the catalogue does not know leaves the frames without a preset id, and the stored
  // parameters are not loaded either.
  if (!CatalogueHolds(catalogue, choice.Id)) return;
  if (sqlSource_) {
    FrameSQLFile->SetDbId(choice.Id);
    if (choice.LoadParameters) FrameSQLFile->SetSQLFile(parameters.GetValue("SQLFILE"));
  } else {
    FrameDatabase->SetDbId(choice.Id);
    if (choice.LoadParameters) {
      // The frame is given a copy, so the stored parameters stay as they were until OK.
      TVELSettingsList values;
      values.Assign(parameters);
      FrameDatabase->LoadParameters(values);
    }
  }
}

// Every schema starts out checked; the exclusions saved by an earlier run are not read back.
// Without schemas in the model the group is hidden and the list stays empty.
void TFormCompareOptions::FillSchemas() {
  lbSchemas->clear();
  const bool schemas = ModelHasSchemas();
  gbSchemas->setVisible(schemas);
  if (!schemas) return;
  TStringList names;
  project_.DataDictionary.GetSchemaNames(names);
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(ToQString(name), lbSchemas);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  chIncludeWithoutSchema->setChecked(true);
}

// Expects the radios to be settled already, so it is called after they are set, both from a click
// and from InitControls.
void TFormCompareOptions::UpdateFilteringControls() {
  bSelectObjects->setEnabled(rbSelect->isChecked());
  lbSchemas->setEnabled(rbSchemas->isChecked());
  chIncludeWithoutSchema->setEnabled(rbSchemas->isChecked());
}

// The picks are not returned here: the window works on the data dictionary, and ApplyOptions
// stores only that this kind of filtering was chosen.
void TFormCompareOptions::SelectObjects() {
  TVELObjectTypes kinds;
  for (TVELObjectType kind : {TVELObjectType::Entity, TVELObjectType::Relationship, TVELObjectType::Domain,
                              TVELObjectType::Sequence, TVELObjectType::Procedure, TVELObjectType::View})
    kinds.Include(kind);
  ShowSelectObjectsFromDD(project_.DataDictionary, "Select objects to compare",
                          "Select individual objects you would like to compare. Please note that you are making a "
                          "selection of objects from your current model.",
                          false, kinds);
}

void TFormCompareOptions::EditRules() { EditComparisonRules(RulesText); }

// The two names are ordinary cell text to be typed over, and they are saved as a mapping if left
// alone.
void TFormCompareOptions::AddSchemaMapping() {
  const int row = sgSchemaMapping->rowCount();
  sgSchemaMapping->insertRow(row);
  sgSchemaMapping->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Schema1")));
  sgSchemaMapping->setItem(row, 1, new QTableWidgetItem(QStringLiteral("Schema2")));
}

void TFormCompareOptions::DeleteSchemaMapping() {
  const int row = sgSchemaMapping->currentRow();
  // The current row is -1 when no cell is current, in which case nothing is deleted.
  if (row >= 0 && row < sgSchemaMapping->rowCount()) sgSchemaMapping->removeRow(row);
}

// Works in two stages: every check that can throw comes first, and only then are the stored lists
// cleared and refilled. A refused input therefore leaves the previous settings whole.
void TFormCompareOptions::ApplyOptions() {
  if (mode_ == cmCompareVersions) {
    if (FrameVersions->GetFromVersionNumber() == FrameVersions->GetToVersionNumber())
      throw EVELError("From and to data model version may not be the same.");
  } else if (sqlSource_) {
    const std::string file = FrameSQLFile->GetSQLFile();
    // With an error code the test returns false instead of throwing, so a missing file, a folder
    // and an unreadable path all lead to the message below.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(file), error))
      throw EVELError(Fmt("SQL file to reverse engineer, \"%s\", does not exist.", file));
  } else {
    FrameDatabase->ValidateParameters();
    // The caller decides whether a connection is tried; the parameters are validated in either
    // case.
    if (ConnectOnOK) FrameDatabase->CheckConnection();
  }
  // Called for its effect: a definition that cannot be loaded throws here, before the lists are
  // cleared.
  ChosenDefinition();

  TVELSettingsList& parameters = Parameters();
  // Cleared so that no key of another source stays behind, such as SQLFILE after a switch to a
  // live database.
  parameters.Clear();
  if (mode_ == cmCompareVersions) {
    parameters.SetValue("FROMVERSION", FrameVersions->GetFromVersionNumber());
    parameters.SetValue("TOVERSION", FrameVersions->GetToVersionNumber());
    parameters.SetValue("DBID", FrameVersions->GetDbId());
  } else if (sqlSource_) {
    parameters.SetValue("SQLFILE", FrameSQLFile->GetSQLFile());
    parameters.SetValue("DBID", FrameSQLFile->GetDbId());
  } else {
    FrameDatabase->SaveParameters(parameters, true);
    parameters.SetValue("DBID", FrameDatabase->DbId());
  }

  TVELSettingsList& options = Options();
  options.Clear();
  StoreInspectorValues(*Inspector, options);
  // Set after the inspector's values have been stored, so it holds whatever they contain.
  options.SetValue("DONOTUSETABLESCRIPTS", "1");
  const bool schemas = ModelHasSchemas();
  std::vector<std::pair<std::string, std::string>> mappings;
  if (schemas)
    for (int row = 0; row < sgSchemaMapping->rowCount(); ++row) {
      // QTableWidget returns null for a cell that was never given an item, and such a cell is
      // saved as empty text.
      const QTableWidgetItem* model = sgSchemaMapping->item(row, 0);
      const QTableWidgetItem* database = sgSchemaMapping->item(row, 1);
      mappings.emplace_back(model != nullptr ? FromQString(model->text()) : std::string(),
                            database != nullptr ? FromQString(database->text()) : std::string());
    }
  options.SetValue("SCHEMAMAPPINGS", JoinSchemaMappings(mappings));
  options.SetValue("COMPARISONRULES", RulesText);
  const std::string directive = FromQString(cbGenerationDirective->currentText());
  options.SetValue("GENERATIONDIRECTIVE", directive);
  // Reads the box's entries along with the current text, so the project's history is ready for
  // LoadDirectiveBox the next time the form opens.
  project_.Settings.GenerationDirectives = UpdateDirectiveHistory(directive, ComboItems(*cbGenerationDirective));

  const bool filteringShown = mode_ != cmCompareVersions;
  // 0 stands for all objects, 1 for individual ones and 2 for schemas. Comparing versions hides
  // the filtering page and so gives 0 whatever the radios say.
  const int choice = !filteringShown ? 0 : (rbSelect->isChecked() ? 1 : (rbSchemas->isChecked() ? 2 : 0));
  options.SetValue("OBJECTFILTERING", ObjectFilteringText(choice));
  // Both keys are written even without schemas, so they are present but empty.
  options.SetValue("SCHEMASTOEXCLUDE", "");
  options.SetValue("EXCLUDEOBJECTSWITHOUTSCHEMANAME", "");
  if (schemas) {
    TStringList excluded;
    // Keeps the unchecked names: of A, B and C with only B unchecked, the list holds just B. It is
    // stored whichever radio is chosen, as OBJECTFILTERING carries that choice.
    for (int i = 0; i < lbSchemas->count(); ++i)
      if (lbSchemas->item(i)->checkState() != Qt::Checked) excluded.push_back(FromQString(lbSchemas->item(i)->text()));
    options.SetValue("SCHEMASTOEXCLUDE", MakeCommaText(excluded));
    // The sense is turned round: the box says include while the key says exclude, so a checked box
    // is stored as "0".
    options.SetValue("EXCLUDEOBJECTSWITHOUTSCHEMANAME", chIncludeWithoutSchema->isChecked() ? "0" : "1");
  }
}

// Returning without the base call keeps the dialog open, so the user can correct the input after
// an error. Any result other than OK skips ApplyOptions and leaves the stored lists untouched.
void TFormCompareOptions::done(int result) {
  if (result == mrOK && !Guarded([this] { ApplyOptions(); })) return;
  TFormSimple::done(result);
}

// The connection flag is read only when OK is pressed, so setting it between construction and
// RunModal is early enough. On true, the choices are in the project's settings for the caller to
// use.
bool ShowCompareOptions(int mode, bool sqlSource, bool connectOnOK) {
  TFormCompareOptions form(MainWindowWidget(), mode, sqlSource);
  form.ConnectOnOK = connectOnOK;
  return RunModal(form) == mrOK;
}
