#include "ui/dialogs/frmSchema.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "model/zDatabaseObject.h"
#include "project/zSchemaAssignments.h"
#include "ui/controls/frmInputDialog.h"
#include "ui/controls/zGridBase.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zDialogStrip.h"
#include "utils/zAppContext.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"

namespace {

enum : int { kPageAssign = 0, kPageEdit = 1 };

QPushButton* NewSchemaButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

std::string SchemaGridKey() { return std::string(kAppRegistryKey) + "\\grids\\schemas"; }

}  // namespace

TVELShemaGrid::TVELShemaGrid(QWidget* parent) : TVELGrid(parent) {
  AddColumn("", "Marked", 30, gekCheckBox);
  AddColumn("", "", 30, gekText);
  AddColumn("object type", "objecttype", 85, gekText);
  AddColumn("Schema/owner", "SchemaName", 130, gekDropDownList);
  AddColumn("Name", "ObjectName", 140, gekText);
  for (int column : {1, 2, 4}) ColumnEditable[static_cast<std::size_t>(column)] = 0;
  View()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

std::string TVELShemaGrid::DoGetText(const TVELGridNode* node, int column) const {
  if (column == kKindColumn && node != nullptr && node->Object != nullptr)
    if (const auto* object = dynamic_cast<const TVELDatabaseObject*>(node->Object))
      return ObjectTypeDisplayName(object->ObjectType);
  return TVELGrid::DoGetText(node, column);
}

TFormSchema::TFormSchema(QWidget* parent, TVELDataDictionary& model)
    : TFormSimple(parent, "FormSchema"), Model(model) {
  setWindowTitle(QStringLiteral("Manage schemas/owners"));
  resize(560, 460);
  PageControl = new QTabWidget(Panel1);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  Panel1Layout->addWidget(PageControl);

  auto* assign = new QWidget;
  auto* assignLayout = new QVBoxLayout(assign);
  auto* strip = new QHBoxLayout;
  bSelectAll = NewSchemaButton(assign, "bSelectAll", "Select &all");
  bDeselect = NewSchemaButton(assign, "bDeselect", "&Deselect all");
  bInvertSelection = NewSchemaButton(assign, "bInvertSelection", "&Invert selection");
  for (QPushButton* button : {bSelectAll, bDeselect, bInvertSelection}) strip->addWidget(button);
  strip->addStretch(1);
  assignLayout->addLayout(strip);
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(new QLabel(QStringLiteral("Filter by schema:"), assign));
  cbFilter = new QComboBox(assign);
  cbFilter->setObjectName(QStringLiteral("cbFilter"));
  cbFilter->setMinimumWidth(150);
  filterRow->addWidget(cbFilter);
  bChangeSchemaForSelection = NewSchemaButton(assign, "bChangeSchemaForSelection", "&Change schema for selection");
  filterRow->addWidget(bChangeSchemaForSelection);
  filterRow->addStretch(1);
  assignLayout->addLayout(filterRow);
  Grid = new TVELShemaGrid(assign);
  Grid->setObjectName(QStringLiteral("Grid"));
  assignLayout->addWidget(Grid, 1);
  PageControl->addTab(assign, QStringLiteral("Assigning schemas/owners"));

  auto* edit = new QWidget;
  auto* editLayout = new QHBoxLayout(edit);
  lbSchemas = new QListWidget(edit);
  lbSchemas->setObjectName(QStringLiteral("lbSchemas"));
  editLayout->addWidget(lbSchemas, 1);
  auto* editButtons = new QVBoxLayout;
  bNewSchema = NewSchemaButton(edit, "bNewSchema", "New...");
  bRenameSchema = NewSchemaButton(edit, "bRenameSchema", "Rename...");
  bDeleteSchema = NewSchemaButton(edit, "bDeleteSchema", "Delete");
  for (QPushButton* button : {bNewSchema, bRenameSchema, bDeleteSchema}) editButtons->addWidget(button);
  editButtons->addStretch(1);
  editLayout->addLayout(editButtons);
  PageControl->addTab(edit, QStringLiteral("Edit schemas/owners"));

  SortGridOnHeaderClick(*Grid);
  Grid->OnChange = [this](TVELGrid*) { UpdateButtons(); };
  Guarded([this] { Grid->LoadColumnWidths(SchemaGridKey()); });

  connect(bSelectAll, &QPushButton::clicked, this,
          GuardedSlot([this] { ChangeMarks(static_cast<int>(TVELMarkChange::Select)); }));
  connect(bDeselect, &QPushButton::clicked, this,
          GuardedSlot([this] { ChangeMarks(static_cast<int>(TVELMarkChange::Deselect)); }));
  connect(bInvertSelection, &QPushButton::clicked, this,
          GuardedSlot([this] { ChangeMarks(static_cast<int>(TVELMarkChange::Invert)); }));
  connect(cbFilter, &QComboBox::activated, this, GuardedSlot([this] { FillGrid(); }));
  connect(bChangeSchemaForSelection, &QPushButton::clicked, this, GuardedSlot([this] { ChangeSchemaForSelection(); }));
  connect(bNewSchema, &QPushButton::clicked, this, GuardedSlot([this] { NewSchema(); }));
  connect(bRenameSchema, &QPushButton::clicked, this, GuardedSlot([this] { RenameSchema(); }));
  connect(lbSchemas, &QListWidget::itemDoubleClicked, this, GuardedSlot([this] { RenameSchema(); }));
  connect(bDeleteSchema, &QPushButton::clicked, this, GuardedSlot([this] { DeleteSchema(); }));
  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int page) { PageChanged(page); }));
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Workingwithschemas"); }));
}

TFormSchema::~TFormSchema() {
  PageControl->blockSignals(true);
  Guarded([this] { Grid->SaveColumnWidths(SchemaGridKey()); });
  // The grid's rows point into the copies.
  Grid->Rows = nullptr;
  Grid->Clear();
}

void TFormSchema::InitControls() {
  Grid->Rows = nullptr;
  Grid->Clear();
  Work = std::make_unique<TVELSchemaAssignments>(Model);
  FillSchemaList({});
  FillFilter();
  FillGrid();
  PageControl->setCurrentIndex(kPageAssign);
  lastPage_ = kPageAssign;
}

void TFormSchema::FillSchemaList(const std::string& selected) {
  lbSchemas->clear();
  for (const std::string& name : Work->Schemas) {
    lbSchemas->addItem(ToQString(name));
    if (name == selected) lbSchemas->setCurrentRow(lbSchemas->count() - 1);
  }
  UpdateButtons();
}

void TFormSchema::FillFilter() {
  cbFilter->clear();
  QFont bold = cbFilter->font();
  bold.setBold(true);
  for (const std::string& entry : Work->FilterEntries()) {
    cbFilter->addItem(ToQString(entry));
    if (entry == kSchemaFilterAll || entry == kSchemaFilterEmpty)
      cbFilter->setItemData(cbFilter->count() - 1, bold, Qt::FontRole);
  }
  cbFilter->setCurrentIndex(0);
}

void TFormSchema::FillGrid() {
  std::string choices;
  for (const std::string& name : Work->Schemas) choices += "," + name;
  Grid->ColumnChoices[TVELShemaGrid::kSchemaColumn] = choices;
  Grid->Rows = nullptr;
  Work->Filter(FromQString(cbFilter->currentText()));
  shownRows_.Clear();
  for (TVELDatabaseObject* row : Work->Rows) shownRows_.Add(row);
  Grid->Rows = &shownRows_;
  Grid->Refresh();
  UpdateButtons();
}

void TFormSchema::UpdateButtons() {
  const bool any = lbSchemas->count() > 0;
  bDeleteSchema->setEnabled(any);
  bRenameSchema->setEnabled(any);
  bChangeSchemaForSelection->setEnabled(Work != nullptr && Work->AnyRowMarked());
}

void TFormSchema::ChangeMarks(int change) {
  Work->ChangeMarks(static_cast<TVELMarkChange>(change));
  Grid->Refresh();
  UpdateButtons();
}

void TFormSchema::ChangeSchemaForSelection() {
  TStringList choices{kSchemaFilterEmpty};
  choices.insert(choices.end(), Work->Schemas.begin(), Work->Schemas.end());
  const std::string choice = AskForChoice("Select schema to apply to selection",
                                          "Which schema must be applied to the selection?", "", choices);
  if (choice.empty()) return;
  Work->ApplySchemaToMarked(choice);
  FillGrid();
}

std::string TFormSchema::SelectedSchema() const {
  const QListWidgetItem* item = lbSchemas->currentItem();
  return item != nullptr ? FromQString(item->text()) : std::string();
}

void TFormSchema::NewSchema() {
  // The input box answers Cancel with an empty text.
  const std::string name = AskForText("New schema/owner", "Schema/owner name", "new_schema");
  if (name.empty()) return;
  Work->AddSchema(name);
  FillSchemaList(name);
}

void TFormSchema::RenameSchema() {
  const std::string old = SelectedSchema();
  if (old.empty()) return;
  const std::string renamed = AskForText("Rename schema/owner", "Rename/owner name", old);
  if (renamed.empty() || renamed == old) return;
  Work->RenameSchema(old, renamed);
  FillSchemaList(renamed);
}

void TFormSchema::DeleteSchema() {
  const std::string name = SelectedSchema();
  if (name.empty()) return;
  if (!Confirm(Fmt("Are you sure that you want to delete Schema \"%s\"?", name))) return;
  Work->DeleteSchema(name);
  FillSchemaList({});
}

void TFormSchema::PageChanged(int page) {
  if (lastPage_ == kPageEdit && page != kPageEdit) {
    FillFilter();
    FillGrid();
  }
  lastPage_ = page;
  if (page == kPageEdit) {
    if (lbSchemas->currentRow() < 0 && lbSchemas->count() > 0) lbSchemas->setCurrentRow(0);
    lbSchemas->setFocus();
  } else {
    Grid->setFocus();
  }
  UpdateButtons();
}

void TFormSchema::done(int result) {
  if (result == mrOK) {
    Grid->EndEditing();
    if (!Guarded([this] { Work->Apply(Model); })) return;
  }
  TFormSimple::done(result);
}

bool ShowSchemas(TVELDataDictionary& model) {
  TFormSchema form(MainWindowWidget(), model);
  return RunModal(form) == mrOK;
}
