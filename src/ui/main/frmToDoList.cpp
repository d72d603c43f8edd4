/*
 * Lists the objects of a model that carry a to-do text and lets the user edit, clear or export
 * those texts. One walk over the model, ForEachToDo, feeds both the list and the exported file.
 * The window keeps the list in items_, turns it into row XML for the grid and gets back from the
 * focused row to its item through the ID stored in that row. Edits go to the model object first,
 * then to the item and its row; the export reads the model again, not the items.
 */
#include "ui/main/frmToDoList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "project/zProject.h"
#include "project/zSmallEditCommands.h"
#include "ui/controls/frmInputDialog.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zUIApplication.h"
#include "ui/controls/zXMLGrid.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"

namespace {

std::string ToDoGridKey() { return std::string(kAppRegistryKey) + "\\grids\\todolist"; }

// Null when the owner is no entity, and also for an object without an owner.
const TVELEntity* OwningEntity(const TVELNamedObject& object) { return dynamic_cast<const TVELEntity*>(object.Owner); }

std::string TypeName(const TVELNamedObject& object) {
  const auto* database = dynamic_cast<const TVELDatabaseObject*>(&object);
  return ObjectTypeDisplayName(database != nullptr ? database->ObjectType : TVELObjectType::None);
}

// "Name" owned by entity "Customer" becomes "Customer.Name"; an object that no entity owns keeps
// its bare name.
std::string QualifiedToDoName(const TVELNamedObject& object) {
  const TVELEntity* entity = OwningEntity(object);
  return (entity != nullptr ? entity->GetName() + "." : std::string()) + object.GetName();
}

// Each object with a to-do text, in the order the list and the file share.
template <class Visit>
void ForEachToDo(const TVELDataDictionary& model, Visit visit) {
  // A text of blanks alone counts as none, so an object whose text was edited down to spaces drops
  // out of both list and file.
  auto consider = [&](TVELNamedObject* object) {
    if (!IsBlankText(object->ToDo)) visit(object);
  };
  for (int i = 0; i < model.Count(); ++i) {
    TVELNamedObject* object = model.GetObject(i);
    consider(object);
    // The children are considered whether or not the entity itself has a text.
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
      for (TVELNamedObject* attribute : entity->Attributes) consider(attribute);
      for (TVELNamedObject* index : entity->Indexes) consider(index);
      for (TVELNamedObject* trigger : entity->Triggers) consider(trigger);
    }
  }
}

std::string OnOneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // CR LF counts as one break and leaves one space, not two; the LF is skipped here.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      line += ' ';
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      // A lone break would split the record in the file as well.
      line += ' ';
    } else {
      line += text[i];
    }
  }
  return line;
}

}  // namespace

std::string ToDoObjectText(const TVELNamedObject& object) {
  return QualifiedToDoName(object) + " [" + TypeName(object) + "]";
}

std::vector<TVELToDoItem> CollectToDoItems(const TVELDataDictionary& model) {
  std::vector<TVELToDoItem> items;
  ForEachToDo(model, [&](TVELNamedObject* object) {
    // The size is read before the item goes in, so the first ID is 1. IDs are not renumbered after
    // a removal: with 2 gone from 1, 2, 3, the others stay 1 and 3.
    items.push_back({static_cast<int>(items.size()) + 1, ToDoObjectText(*object), object->ToDo, object});
  });
  return items;
}

// The tags must match the grid's RowTag and column tags set in the window's constructor. ID has no
// column, but FocusedID reads it back from the row.
std::string ToDoItemXML(const TVELToDoItem& item) {
  return WrapInXMLTag("TODOITEM", ValueToXML("ID", std::to_string(item.ID)) + ValueToXML("TODO", item.ToDo) +
                                      ValueToXML("OBJECT", item.ObjectText));
}

std::string ToDoFileText(const TVELDataDictionary& model, std::string_view delimiter) {
  std::string text;
  ForEachToDo(model, [&](TVELNamedObject* object) {
    text += QualifiedToDoName(*object);
    text += delimiter;
    text += TypeName(*object);
    text += delimiter;
    text += OnOneLine(object->ToDo);
    text += "\r\n";
  });
  return text;
}

// ---------------------------------------------------------------- window

TFormToDoList::TFormToDoList(QWidget* parent, TVELDataDictionary& model, TVELEditTextFunction editText)
    : TFormSimple(parent, "FormToDoList"), model_(model), editText_(std::move(editText)) {
  setWindowTitle("To Do list");
  SetSizeable(true);
  Grid = new TVELXMLGrid(Panel1);
  Grid->setObjectName("Grid");
  Grid->RowTag = "TODOITEM";
  Grid->AddColumn("To Do", "TODO", 86, true);
  Grid->AddColumn("Object", "OBJECT", 135, true);
  Panel1Layout->addWidget(Grid, 1);
  auto* buttons = new QHBoxLayout;
  bEdit = new QPushButton("&Edit/View", Panel1);
  bEdit->setObjectName("bEdit");
  bDelete = new QPushButton("&Delete", Panel1);
  bDelete->setObjectName("bDelete");
  buttons->addWidget(bEdit);
  buttons->addWidget(bDelete);
  buttons->addStretch(1);
  Panel1Layout->addLayout(buttons);

  bSaveToFile = new QPushButton("Save to file...", pButtons);
  bSaveToFile->setObjectName("bSaveToFile");
  bSaveToFile->adjustSize();
  bSaveToFile->move(8, kButtonPanelHeight / 2 - kButtonHeight / 2 - 2);
  // Changes take effect at once, so there is nothing to confirm: the inherited OK button goes and
  // Cancel serves as Close.
  bOK->hide();
  bCancel->setText("Close");

  Grid->LoadColumnWidths(ToDoGridKey());
  Grid->OnDblClick = [this](TVELGridBase*) { Guarded([this] { EditFocused(); }); };
  connect(bEdit, &QPushButton::clicked, this, GuardedSlot([this] { EditFocused(); }));
  connect(bDelete, &QPushButton::clicked, this, GuardedSlot([this] { DeleteFocused(); }));
  connect(bSaveToFile, &QPushButton::clicked, this, GuardedSlot([this] { SaveToFile(); }));
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Usingthetodolist"); }));

  items_ = CollectToDoItems(model_);
  LoadGrid();
}

TFormToDoList::~TFormToDoList() {
  try {
    // The grid is still alive here, because child widgets are destroyed by the base class after
    // this body.
    Grid->SaveColumnWidths(ToDoGridKey());
  } catch (const std::exception&) {
    // Widths are a convenience; closing must not fail over them.
  }
}

void TFormToDoList::FormShow() { bSaveToFile->adjustSize(); }

void TFormToDoList::LoadGrid() {
  std::string text;
  for (const TVELToDoItem& item : items_) text += ToDoItemXML(item);
  Grid->LoadRows(text);
}

// Searches by ID, not by position, since removals leave gaps. The reference points into items_ and
// holds only until the next erase.
TVELToDoItem& TFormToDoList::FindItem(int id) {
  for (TVELToDoItem& item : items_)
    if (item.ID == id) return item;
  throw EVELError(Fmt("Unable to find to do item with id \"%d\".", id));
}

// Gives -1 when no row has the focus or its ID is not a number; the callers then do nothing.
int TFormToDoList::FocusedID() const {
  if (Grid->FocusedNode() == nullptr) return -1;
  int32_t id = -1;
  if (!TryStrToInt(Grid->GetFocusedValue("ID"), id)) return -1;
  return id;
}

void TFormToDoList::EditFocused() {
  const int id = FocusedID();
  if (id < 0) return;
  TVELToDoItem& item = FindItem(id);
  // Without an edit function the text passes through unchanged.
  const std::string text = editText_ ? editText_(item.ToDo) : item.ToDo;
  SetToDoCommand(AppContext().UndoList, *item.Object, text);
  item.ToDo = text;
  if (!IsBlankText(text)) {
    Grid->SetFocusedXML(ToDoItemXML(item));
    return;
  }
  // The blanks stay in the object, as typed; only the row goes.
  RemoveItem(item);
}

void TFormToDoList::DeleteFocused() {
  const int id = FocusedID();
  if (id < 0) return;
  TVELToDoItem& item = FindItem(id);
  // The object's text is emptied first, because RemoveItem erases the item that leads to the
  // object.
  SetToDoCommand(AppContext().UndoList, *item.Object, std::string());
  RemoveItem(item);
}

void TFormToDoList::RemoveItem(TVELToDoItem& item) {
  // Read before LoadGrid fills the grid anew.
  const int row = Grid->RowOf(Grid->FocusedNode());
  // The index comes from the item's address, so the argument must be an element of items_, not a
  // copy. After the erase the reference must not be used.
  items_.erase(items_.begin() + (&item - items_.data()));
  LoadGrid();
  // Of rows 0 to 2, removing row 1 focuses the row that moved up to 1; removing row 2 gives min(2,
  // 1) = 1, the new last row. An emptied list has nothing to focus.
  if (Grid->NodeCount() > 0) Grid->FocusNode(Grid->Node(std::min(row, Grid->NodeCount() - 1)));
}

void TFormToDoList::SaveToFile() {
  // The box offers "|"; Cancel keeps what it offered.
  std::string delimiter = "|";
  {
    TFormInputDialog box(this);
    box.setWindowTitle("Save to file...");
    box.lInfo->hide();
    box.lQuestion->setText("Delimiter");
    box.lQuestion->adjustSize();
    box.eAnswer->setText("|");
    if (RunModal(box) == mrOK) delimiter = FromQString(box.eAnswer->text());
  }
  // Checked before a file is asked for; without a delimiter the fields would run together.
  if (delimiter.empty()) throw EVELError("Delimiter required.");
  const std::filesystem::path fileName = SaveFileDialog({}, GetLastDirectory(), "", "");
  if (fileName.empty()) return;
  // Built from the model itself, so edits made in this window are included.
  WriteFileAtomically(fileName, ToDoFileText(model_, delimiter));
}

void ShowToDoList(TVELDataDictionary& model, const TVELEditTextFunction& editText) {
  TFormToDoList form(MainWindowWidget(), model, editText);
  RunModal(form);
}
