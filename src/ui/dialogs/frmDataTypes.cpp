#include "ui/dialogs/frmDataTypes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "ui/controls/zXMLGrid.h"
#include "ui/dialogs/frmDataType.h"
#include "ui/dialogs/zFormBuilders.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"

namespace {

std::string DataTypesGridKey() { return std::string(kAppRegistryKey) + "\\grids\\datatypes"; }

std::string TargetNameOf(const std::string& targetId) {
  std::unique_ptr<TTargetDatabases> own;
  TTargetDatabases* catalogue = AppContext().TargetDatabases;
  if (catalogue == nullptr) {
    own = std::make_unique<TTargetDatabases>();
    catalogue = own.get();
  }
  return catalogue->GetTargetById(targetId).Name;
}

}  // namespace

TFormDataTypes::TFormDataTypes(QWidget* parent, const std::string& targetId)
    : TFormSimple(parent, "FormDataTypes"), list_(targetId) {
  setWindowTitle(ToQString("Edit data types : " + TargetNameOf(targetId)));
  list_.Load();
  resize(425, 431);
  bHelp->hide();
  bOK->setText(QStringLiteral("Save"));

  auto* top = new QWidget(Panel1);
  top->setFixedHeight(32);
  cbDefault = MakeNamedLabeled<TVELLabeledComboBox>(top, "cbDefault", "Default data type:", 120);
  cbDefault->setGeometry(4 + cbDefault->CaptionWidth(), 6, 200, 21);
  Panel1Layout->addWidget(top);

  Grid = new TVELXMLGrid(Panel1);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->RowTag = "DATATYPEDEF";
  Grid->AddColumn("List name", "LISTNAME", 120, true);
  Grid->AddColumn("Physical data type", "PHYSNAME", 120, true);
  Grid->AddColumn("Type group", "TYPEGROUP", 100, true);
  Panel1Layout->addWidget(Grid, 1);
  Grid->LoadColumnWidths(DataTypesGridKey());
  Grid->OnDblClick = [this](TVELGridBase*) { Guarded([this] { EditClick(); }); };

  auto* buttons = new QWidget(Panel1);
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 4, 0, 0);
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), buttons);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
  };
  bAdd = button("bAdd", "&Add");
  bDelete = button("bDelete", "&Delete");
  bEdit = button("bEdit", "&Edit");
  row->addStretch(1);
  Panel1Layout->addWidget(buttons);
  connect(bAdd, &QPushButton::clicked, this, GuardedSlot([this] { AddClick(); }));
  connect(bDelete, &QPushButton::clicked, this, GuardedSlot([this] { DeleteClick(); }));
  connect(bEdit, &QPushButton::clicked, this, GuardedSlot([this] { EditClick(); }));
}

TFormDataTypes::~TFormDataTypes() {
  Guarded([this] { Grid->SaveColumnWidths(DataTypesGridKey()); });
}

void TFormDataTypes::InitControls() {
  Grid->LoadRows(list_.Types().GetDataTypesXML());
  FillDefaultBox();
}

void TFormDataTypes::FormShow() { cbDefault->setFocus(); }

void TFormDataTypes::FillDefaultBox(const std::string& renamedFrom, const std::string& renamedTo) {
  // The choice survives a refill as long as its type does, under its new name
  // when it was renamed.
  QString chosen = cbDefault->currentIndex() >= 0 ? cbDefault->currentText() : ToQString(list_.DefaultName());
  if (!renamedFrom.empty() && chosen == ToQString(renamedFrom)) chosen = ToQString(renamedTo);
  cbDefault->clear();
  for (const std::string& name : list_.ListNames()) cbDefault->addItem(ToQString(name));
  cbDefault->setCurrentIndex(cbDefault->findText(chosen));
}

void TFormDataTypes::AddClick() {
  TDefRec record;
  if (!EditDataTypeDefinition(record, list_.Types(), -1)) return;
  const int index = list_.Add(record);
  FillDefaultBox();
  Grid->FocusNode(Grid->AddRowsByTag(list_.Types().GetDataTypeXML(index)));
}

void TFormDataTypes::EditClick() {
  if (Grid->FocusedNode() == nullptr) return;
  const int index = list_.Types().IndexOfListName(Grid->GetFocusedValue("LISTNAME"));
  if (index < 0) return;
  TDefRec record;
  list_.Types().GetDataType(index, record);
  const std::string oldName = record.ListName;
  if (!EditDataTypeDefinition(record, list_.Types(), index)) return;
  list_.Replace(index, record);
  FillDefaultBox(oldName, record.ListName);
  Grid->SetFocusedXML(list_.Types().GetDataTypeXML(index));
}

void TFormDataTypes::DeleteClick() {
  const TVELGridNode* node = Grid->FocusedNode();
  if (node == nullptr) return;
  const int index = list_.Types().IndexOfListName(Grid->GetFocusedValue("LISTNAME"));
  if (index < 0) return;
  const int row = Grid->RowOf(node);
  list_.Delete(index);
  // The grid has no single-row removal: its rows are the list's, reloaded.
  Grid->LoadRows(list_.Types().GetDataTypesXML());
  if (row < Grid->NodeCount()) Grid->FocusNode(Grid->Node(row));
  FillDefaultBox();
}

void TFormDataTypes::done(int result) {
  if (result == mrOK &&
      !Guarded([this] { list_.Save(cbDefault->currentIndex() >= 0 ? FromQString(cbDefault->currentText()) : ""); }))
    return;
  TFormSimple::done(result);
}

void ShowDataTypes(const std::string& targetId) {
  const TVELProject* project = AppContext().ActiveProject;
  if (project != nullptr && SameText(project->DataDictionary.GetTargetDBMSId(), targetId)) {
    ShowInfo("You can only manage data types when your project is closed. Please close project first.");
    return;
  }
  TFormDataTypes form(MainWindowWidget(), targetId);
  RunModal(form);
}
