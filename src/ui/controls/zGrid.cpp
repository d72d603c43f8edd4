/*
 * Shows the objects of Rows as grid rows whose cells read and write object properties by name,
 * with a cell editor, a button strip and a context menu. AddColumn fills parallel vectors that
 * describe the columns, and RebuildRows makes nodes that point at the accepted objects. A change
 * of the current cell posts a request that EditCell serves once EndEditing has closed the previous
 * editor. link_ is the one open editor, or null. EndEditing may refuse, and callers then have to
 * stop; CancelEditing always lets the editor go, and must run before the nodes are dropped.
 */
#include "ui/controls/zGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTimer>

#include "model/zLabels.h"
#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"
#include "ui/controls/zButtonEdit.h"
#include "ui/controls/zGridEditLink.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zCaseFold.h"
#include "utils/zNumberText.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"
#include "utils/zStringUtils.h"

namespace {

// The button stays hidden until SetButtons shows it. Its click passes the button itself to
// ButtonClick, which tells the buttons apart by pointer.
TBoundGridButton* MakeGridButton(TVELGrid* grid, const char* glyph) {
  auto* button = new TBoundGridButton(grid);
  button->setIcon(ControlGlyph(glyph));
  button->hide();
  QObject::connect(button, &QToolButton::clicked, grid, GuardedSlot([grid, button] { grid->ButtonClick(button); }));
  return button;
}

// Guards subscripts into the column vectors, which AddColumn grows together. The column of an
// invalid index, -1, fails here.
bool ColumnIsValid(const std::vector<std::string>& properties, int column) {
  return column >= 0 && column < static_cast<int>(properties.size());
}

}  // namespace

TVELGrid::TVELGrid(QWidget* parent) : TVELGridBase(parent), popupMenu_(new QMenu(this)) {
  view_->header()->setFont(font());
  // A selection looks the same with and without the focus.
  QPalette p = view_->palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
  view_->setPalette(p);
  AddButton = MakeGridButton(this, "GRID_ADDROW");
  Add2Button = MakeGridButton(this, "GRID_ADDROW");
  DeleteButton = MakeGridButton(this, "GRID_DELETEROW");
  Delete2Button = MakeGridButton(this, "GRID_DELETEROW");
  UpButton = MakeGridButton(this, "GRID_UP");
  DownButton = MakeGridButton(this, "GRID_DOWN");
  SetStripButtons({AddButton, Add2Button, DeleteButton, Delete2Button, UpButton, DownButton});
  const int checkWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
  const int checkHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
  CheckWidth = checkWidth;
  CheckHeight = checkHeight;
  // Four items, matched by position with the add and delete buttons in UpdatePopupMenu and
  // ButtonClick; both arrays there must keep this order.
  for (int i = 0; i < 4; ++i) {
    QAction* item = popupMenu_->addAction(QString());
    item->setVisible(false);
    connect(item, &QAction::triggered, this, GuardedSlot([this, item] { ButtonClick(item); }));
    popupItems_.push_back(item);
  }
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, GuardedSlot([this](const QPoint& at) {
    if (activePopup_ != nullptr) activePopup_->popup(view_->viewport()->mapToGlobal(at));
  }));
  view_->installEventFilter(this);
  // Scrolling or resizing a column moves the cell away from under the open editor, so its bounds
  // are worked out again.
  const auto follow = [this] { UpdateEditorGeometry(); };
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, GuardedSlot(follow));
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, GuardedSlot(follow));
  connect(view_->header(), &QHeaderView::sectionResized, this, GuardedSlot(follow));
}

bool TVELGrid::eventFilter(QObject* watched, QEvent* event) {
  // After Escape closed the cell, F2 or Enter opens it again.
  if (watched == view_ && event->type() == QEvent::KeyPress && link_ == nullptr) {
    const auto* press = static_cast<QKeyEvent*>(event);
    const int key = press->key();
    if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) {
      Guarded([this] { DoEdit(); });
      // The key is used up only if an editor opened; on a cell that cannot be edited it goes on to
      // the base class.
      if (link_ != nullptr) return true;
    }
    // Space ticks the focused check box cell, as a click on it does.
    const int column = view_->currentIndex().column();
    // The keypad flag is masked out, so it does not count as a modifier, while Space with Ctrl,
    // Shift or Alt is left to the base class.
    if (key == Qt::Key_Space && (press->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        ColumnIsValid(ColumnProperties, column) && ColumnKinds[column] == gekCheckBox) {
      Guarded([this, column] { DoColumnClick(column); });
      return true;
    }
  }
  return TVELGridBase::eventFilter(watched, event);
}

TVELGrid::~TVELGrid() {
  // The editor must not write back into rows that may be gone already.
  CancelEditing();
}

// The vectors are filled before AppendColumn, so whatever the view asks about the new column finds
// its kind and property. Columns start as editable; a 0 in ColumnEditable closes one for all rows.
void TVELGrid::AddColumn(const std::string& caption, const std::string& propertyName, int width, int kind,
                         const std::string& choices, const std::string& colourText) {
  ColumnKinds.push_back(kind);
  ColumnColours.push_back(colourText);
  ColumnChoices.push_back(choices);
  ColumnProperties.push_back(propertyName);
  ColumnEditable.push_back(1);
  AppendColumn(ToQString(caption), width);
}

// ---------------------------------------------------------------- rows

void TVELGrid::RebuildRows(const std::function<bool(TVELNamedObject*)>& admit) {
  // The open editor refers to a node that is about to go.
  CancelEditing();
  view_->setUpdatesEnabled(false);
  try {
    // Rows come in the order of Rows, so a sort column left set would claim an order they do not
    // have.
    ClearSortColumn();
    model_->Clear();
    if (Rows != nullptr)
      for (TVELNamedObject* object : *Rows)
        if (object != nullptr && admit(object)) {
          auto node = std::make_unique<TVELGridNode>();
          node->Object = object;
          model_->Append(std::move(node));
        }
  } catch (...) {
    view_->setUpdatesEnabled(true);
    throw;
  }
  view_->setUpdatesEnabled(true);
}

void TVELGrid::Refresh() {
  // The row class is tested first, so AcceptRow sees only objects that belong to it; without a
  // rowClass_ it sees them all.
  RebuildRows([this](TVELNamedObject* object) { return (!rowClass_ || rowClass_(object)) && AcceptRow(object); });
}

// Puts one object through the same tests as Refresh and appends it, leaving the other rows and an
// open editor alone. Rows is not changed, and an object added twice gets two rows.
void TVELGrid::AddRow(TVELNamedObject* object) {
  if (object == nullptr || (rowClass_ && !rowClass_(object)) || !AcceptRow(object)) return;
  auto node = std::make_unique<TVELGridNode>();
  node->Object = object;
  model_->Append(std::move(node));
}

bool TVELGrid::AcceptRow(TVELNamedObject*) { return true; }

void TVELGrid::Clear() {
  CancelEditing();
  TVELGridBase::Clear();
}

TVELGridNode* TVELGrid::FindObjectNode(const TVELNamedObject* object) const {
  for (int row = 0; row < NodeCount(); ++row)
    if (Node(row)->Object == object) return Node(row);
  return nullptr;
}

TVELNamedObject* TVELGrid::GetFocusedObject() const {
  const TVELGridNode* node = FocusedNode();
  return node != nullptr ? node->Object : nullptr;
}

// An object that is null or has no row clears both the current cell and the selection.
void TVELGrid::SelectObject(TVELNamedObject* object) {
  const TVELGridNode* node = object != nullptr ? FindObjectNode(object) : nullptr;
  if (node == nullptr) {
    view_->selectionModel()->clearCurrentIndex();
    view_->clearSelection();
    return;
  }
  // The focused column is kept, but held to the last one: column 5 in a grid of 3 columns gives 2.
  const QModelIndex cell = model_->index(RowOf(node), std::min(focusedColumn_, std::max(0, ColumnCount() - 1)));
  view_->setCurrentIndex(cell);
  view_->scrollTo(cell);
  // Setting a cell that is already current sends no change, so the editor is asked for here too;
  // EditCell ignores a request for the cell being edited.
  PostEdit(cell);
}

// ---------------------------------------------------------------- strip and popup

void TVELGrid::SetButtons(uint8_t mask) {
  ButtonMask = mask;
  const std::pair<TBoundGridButton*, int> bits[] = {{UpButton, 0},  {DownButton, 1},   {AddButton, 2},
                                                    {Add2Button, 3}, {DeleteButton, 4}, {Delete2Button, 5}};
  for (const auto& [button, bit] : bits)
    if (button != nullptr) button->setVisible((mask >> bit) & 1);
  LayoutControls();
  update();
  UpdatePopupMenu();
}

namespace {
void SetButtonHint(TBoundGridButton* button, const std::string& text) {
  if (button != nullptr) button->setToolTip(ToQString(text));
}
}  // namespace

// The popup takes over hints only when UpdatePopupMenu runs, so set them before SetButtons.
void TVELGrid::SetAddHint(const std::string& text) { SetButtonHint(AddButton, text); }
void TVELGrid::SetAdd2Hint(const std::string& text) { SetButtonHint(Add2Button, text); }
void TVELGrid::SetDeleteHint(const std::string& text) { SetButtonHint(DeleteButton, text); }
void TVELGrid::SetDelete2Hint(const std::string& text) { SetButtonHint(Delete2Button, text); }
void TVELGrid::SetUpHint(const std::string& text) { SetButtonHint(UpButton, text); }
void TVELGrid::SetDownHint(const std::string& text) { SetButtonHint(DownButton, text); }

void TVELGrid::UpdatePopupMenu() {
  const TBoundGridButton* mirrored[] = {AddButton, Add2Button, DeleteButton, Delete2Button};
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    const TBoundGridButton* button = mirrored[i];
    popupItems_[i]->setText(button != nullptr ? button->toolTip() : QString());
    // isHidden rather than isVisible: a button that is set to show counts even while the grid
    // itself is not on screen.
    const bool visible = button != nullptr && !button->isHidden();
    popupItems_[i]->setVisible(visible);
    any = any || visible;
  }
  if (any) activePopup_ = popupMenu_;
}

// A menu item is first swapped for the button it mirrors, so OnButtonClick receives the button. A
// move needs a neighbour in Rows: with index 0, UpButton gives -1 and nothing moves, yet
// OnButtonClick is still called. A refused edit returns before that call.
void TVELGrid::ButtonClick(QObject* sender) {
  const TBoundGridButton* mirrored[] = {AddButton, Add2Button, DeleteButton, Delete2Button};
  for (int i = 0; i < 4; ++i)
    if (sender == popupItems_[i]) sender = const_cast<TBoundGridButton*>(mirrored[i]);
  if (TVELGridNode* node = FocusedNode()) {
    TVELNamedObject* object = node->Object;
    const int index = Rows != nullptr && object != nullptr ? Rows->IndexOf(object) : -1;
    const int step = sender == UpButton ? -1 : (sender == DownButton ? 1 : 0);
    if (step != 0) {
      if (index >= 0 && index + step >= 0 && index + step < Rows->Count()) {
        // The typed value goes with its row.
        if (!EndEditing()) return;
        Rows->Exchange(index, index + step);
        const int row = RowOf(node);
        if (Node(row + step) != nullptr) model_->MoveNode(row, row + step);
        SelectObject(object);
      }
    } else if (sender != nullptr) {
      // The caller acts on the stored values: a refused value stops here.
      if (!EndEditing()) return;
    }
  }
  if (OnButtonClick) OnButtonClick(sender);
}

// ---------------------------------------------------------------- cells

bool TVELGrid::IsCellReadOnly(const TVELGridNode* node, int column) const {
  if (node == nullptr) return false;
  if (!ColumnIsValid(ColumnProperties, column)) return true;
  if (ColumnEditable[column] == 0) return true;
  if (node->Object == nullptr) return true;
  return node->Object->GetPropertyState(ColumnProperties[column]) != TVELPropertyState::Editable;
}

// A cell whose state cannot be read is not edited, and the error does not reach the caller.
bool TVELGrid::CanEditCell(const TVELGridNode* node, int column) const {
  try {
    return !IsCellReadOnly(node, column);
  } catch (...) {
    return false;
  }
}

std::string TVELGrid::DoGetText(const TVELGridNode* node, int column) const {
  if (!ColumnIsValid(ColumnProperties, column)) return {};
  const int kind = ColumnKinds[column];
  // These kinds show a box or a swatch painted elsewhere, so they have no text.
  if (kind == gekCheckBox || kind == gekColor || node == nullptr || node->Object == nullptr) return {};
  return node->Object->GetPropertyValue(ColumnProperties[column]);
}

// Returns 0, equal, for whatever cannot be compared, including a property that throws, so that a
// sort runs to its end.
int TVELGrid::DoCompare(const TVELGridNode* node1, const TVELGridNode* node2, int column) const {
  if (node1 == nullptr || node2 == nullptr || !ColumnIsValid(ColumnProperties, column) ||
      ColumnProperties[column].empty() || node1->Object == nullptr || node2->Object == nullptr)
    return 0;
  try {
    const std::string text1 = node1->Object->GetPropertyValue(ColumnProperties[column]);
    const std::string text2 = node2->Object->GetPropertyValue(ColumnProperties[column]);
    if (ColumnKinds[column] == gekInteger) {
      // Three-way: a subtraction could overflow, and texts that are no
      // integers (an empty cell) must not stop the sort.
      int32_t value1 = 0;
      int32_t value2 = 0;
      const bool number1 = TryStrToInt(text1, value1);
      const bool number2 = TryStrToInt(text2, value2);
      // As numbers 2 comes before 10; as texts "10" would come first.
      if (number1 && number2) return value1 < value2 ? -1 : (value1 > value2 ? 1 : 0);
      // Integers go before other texts: "7" against an empty cell gives -1. Two texts that are
      // both no integers are compared as text below.
      if (number1 != number2) return number1 ? -1 : 1;
    }
    return CompareText(text1, text2);
  } catch (...) {
    return 0;
  }
}

std::string TVELGrid::ColumnWidthName(int column) const {
  return FromQString(model_->Captions.value(column)) + "_width";
}

// ---------------------------------------------------------------- painting

void TVELGrid::PaintCellBackground(QPainter& painter, const TVELGridNode* node, int column, const QRect& cell) {
  if (!ColumnIsValid(ColumnProperties, column)) return;
  if (!ColumnColours[column].empty()) {
    try {
      painter.fillRect(cell, ToQColor(TextToColor(ColumnColours[column])));
    } catch (...) {
      // An unusable colour leaves the cell as it is.
    }
  }
  if (ColumnKinds[column] == gekColor && node != nullptr && node->Object != nullptr) {
    std::string text;
    try {
      text = node->Object->GetPropertyValue(ColumnProperties[column]);
    } catch (...) {
    }
    const QRect swatch(QPoint(cell.left() + 4, cell.top() + 1), QPoint(cell.right() + 1 - 4, cell.bottom() + 1));
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.setBrush(ToQColor(TextToColor(text)));
    // The one-pixel outline reaches one pixel past the rectangle, so one is taken off: a cell from
    // x 0 to 99 gets a swatch from 4 to 96, outline included.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.restore();
  }
}

// Grey marks a cell that its object closes within an editable column. A column closed as a whole
// keeps the usual colour.
QColor TVELGrid::CellTextColor(const TVELGridNode* node, int column, const QStyleOptionViewItem& option) const {
  if (ColumnIsValid(ColumnProperties, column) && ColumnKinds[column] != gekCheckBox && ColumnEditable[column] == 1) {
    bool readOnly = false;
    try {
      readOnly = IsCellReadOnly(node, column);
    } catch (...) {
    }
    if (readOnly) return ToQColor(clMedGray);
  }
  return TVELGridBase::CellTextColor(node, column, option);
}

// Medium grey stands unless the handler changes it.
TColor TVELGrid::GetItemColor(const std::string& itemText) {
  TColor colour = clMedGray;
  if (OnGetItemColor) OnGetItemColor(this, itemText, colour);
  return colour;
}

void TVELGrid::DrawCheckListChips(TCanvas& canvas, const TVELGridNode* node, int column, const TRect& cell) {
  if (node == nullptr || node->Object == nullptr || !ColumnIsValid(ColumnProperties, column)) return;
  TStringList items;
  SplitFields(items, node->Object->GetPropertyValue(ColumnProperties[column]), ",");
  int32_t x = cell.Left;
  for (const std::string& item : items) {
    if (x >= cell.Right) break;
    TRect chip;
    DrawLabelTag(canvas, x, cell.Top, chip, GetItemColor(item), item, 100, cell.Right);
    // A chip whose right edge is 40 puts the next at 42. The loop ends once the start reaches the
    // cell's right edge, so later items are not drawn.
    x = chip.Right + 2;
  }
}

void TVELGrid::DrawCellItems(QPainter& painter, const TVELGridNode* node, int column, const QString& text,
                             const QRect& textRect, const QStyleOptionViewItem& option) {
  if (!ColumnIsValid(ColumnProperties, column) || ColumnKinds[column] != gekCheckList) {
    TVELGridBase::DrawCellItems(painter, node, column, text, textRect, option);
    return;
  }
  painter.save();
  painter.setFont(option.font);
  TQtCanvas canvas(painter);
  canvas.Font = FromQFont(option.font, canvas.Font);
  // A QRect ends on its last pixel, while the canvas rectangle ends one past it: left 10 and width
  // 50 give right() 59 and Right 60.
  DrawCheckListChips(canvas, node, column, TRect{textRect.left(), textRect.top(), textRect.right() + 1,
                                                  textRect.bottom() + 1});
  painter.restore();
}

void TVELGrid::PaintCheckBox(QPainter& painter, const TVELGridNode* node, int column, const QRect& cell,
                             bool selected) {
  if (!ColumnIsValid(ColumnProperties, column) || ColumnKinds[column] != gekCheckBox || node == nullptr) return;
  // Trims top and bottom alike: a cell 20 high with a CheckHeight of 14 gives d = 3 and a box 14
  // high.
  const int d = (cell.height() - CheckHeight) / 2;
  QRect box = cell.adjusted(0, d, 0, -d);
  if (selected && column == focusedColumn_) painter.fillRect(box, view_->palette().color(QPalette::Highlight));
  bool checked = false;
  // Read-only until the object says otherwise, so a property that throws leaves a disabled box
  // instead of stopping the paint.
  bool readOnly = true;
  try {
    checked = node->Object != nullptr && IsYesText(node->Object->GetPropertyValue(ColumnProperties[column]));
    readOnly = IsCellReadOnly(node, column);
  } catch (...) {
  }
  QStyleOptionButton option;
  option.initFrom(view_);
  option.rect = QRect(box.left() + (box.width() - CheckWidth) / 2, box.top(), CheckWidth, CheckHeight);
  option.state = (checked ? QStyle::State_On : QStyle::State_Off) | (readOnly ? QStyle::State_None : QStyle::State_Enabled);
  if (readOnly) option.palette.setCurrentColorGroup(QPalette::Disabled);
  view_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, view_);
}

// ---------------------------------------------------------------- editing

TGridEditLink* TVELGrid::EditLink() const { return link_; }

void TVELGrid::InvalidateNode(const TVELGridNode* node) { model_->CellChanged(RowOf(node)); }

// Queued, so the editor opens after the focus or selection change that asked for it has run its
// course. The persistent index follows its row or turns invalid with it.
void TVELGrid::PostEdit(const QModelIndex& cell) {
  if (!cell.isValid()) return;
  QMetaObject::invokeMethod(
      this, GuardedSlot([this, target = QPersistentModelIndex(cell)] { EditPosted(target); }),
      Qt::QueuedConnection);
}

void TVELGrid::EditPosted(const QPersistentModelIndex& cell) {
  // The row may have gone (a refresh, a move) before the request arrives.
  if (!cell.isValid() || Node(cell.row()) == nullptr) return;
  const QModelIndex current = view_->currentIndex();
  // Only the row has to match. If the focus has since moved to another column of that row, the
  // current cell is edited; a request for another row is out of date and dropped.
  if (!current.isValid() || current.row() != cell.row()) return;
  EditCell(current);
}

void TVELGrid::DoEdit() { EditCell(view_->currentIndex()); }

void TVELGrid::EditCell(const QModelIndex& cell) {
  TVELGridNode* node = model_->Node(cell);
  if (node == nullptr) return;
  // Several requests may arrive for one cell; this keeps the open editor and what was typed in it.
  if (link_ != nullptr && link_->Node() == node && link_->Column() == cell.column()) return;
  if (!EndEditing()) return;
  if (!CanEditCell(node, cell.column())) return;
  auto* link = new TGridEditLink(*this, node, cell.column());
  if (!link->PrepareEdit()) {
    delete link;
    return;
  }
  // Set only after PrepareEdit agreed, so a link that was turned down never counts as the open
  // editor.
  link_ = link;
  link->SetBounds(view_->visualRect(cell));
  link->BeginEdit();
}

// True means that no editor is open any more. On a refusal link_ stays as it is. deleteLater lets
// a call from within the editor's own events return before the object goes.
bool TVELGrid::EndEditing() {
  if (link_ == nullptr) return true;
  if (!link_->EndEdit()) return false;
  link_->deleteLater();
  link_ = nullptr;
  return true;
}

// If EndEditing refuses or throws, ended stays false and the caller knows to stay in the cell.
bool TVELGrid::LeaveCellForTab() {
  bool ended = false;
  Guarded([&] { ended = EndEditing(); });
  return ended;
}

void TVELGrid::CancelEditing() {
  if (link_ == nullptr) return;
  TGridEditLink* link = link_;
  // Cleared before CancelEdit, so whatever that call sets off finds no open editor and cannot
  // cancel it a second time.
  link_ = nullptr;
  link->CancelEdit();
  link->deleteLater();
}

void TVELGrid::UpdateEditorGeometry() {
  if (link_ == nullptr) return;
  // Looked up by node, since the row may have moved since the editor opened.
  const int row = RowOf(link_->Node());
  if (row < 0) return;
  link_->SetBounds(view_->visualRect(model_->index(row, link_->Column())));
}

void TVELGrid::CurrentCellChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Set while this method itself puts the focus back below; without it that step would run the
  // whole handler again.
  if (restoringCurrent_) return;
  if (link_ != nullptr) {
    const int editedRow = RowOf(link_->Node());
    const bool sameCell = current.isValid() && current.row() == editedRow && current.column() == link_->Column();
    if (!sameCell) {
      bool ended = false;
      Guarded([&] { ended = EndEditing(); });
      if (!ended && link_ != nullptr && editedRow >= 0) {
        // A refused value keeps its cell: the focus goes back to it.
        const TScopedFlag restoring(restoringCurrent_);
        view_->setCurrentIndex(model_->index(editedRow, link_->Column()));
        // The nested change returned before the base class was called, so the column is set by
        // hand.
        focusedColumn_ = link_->Column();
        return;
      }
    }
  }
  Guarded([&] { TVELGridBase::CurrentCellChanged(current, previous); });
  PostEdit(current);
}

void TVELGrid::SelectionChanged() {
  if (!restoringCurrent_) PostEdit(view_->currentIndex());
}

void TVELGrid::CellClicked(const QModelIndex& index) {
  // A click whose cell did not become current is ignored: when a refused value sent the focus
  // back, the clicked check box must not toggle.
  if (index != view_->currentIndex()) return;
  Guarded([&] { DoColumnClick(index.column()); });
}

// Works on the focused row, so the clicked cell has to be current already; eventFilter uses it for
// Space as well.
void TVELGrid::DoColumnClick(int column) {
  if (!ColumnIsValid(ColumnProperties, column) || ColumnKinds[column] != gekCheckBox) return;
  TVELGridNode* node = FocusedNode();
  if (node == nullptr || node->Object == nullptr || IsCellReadOnly(node, column)) return;
  // Closed before the write, so an open editor cannot put its old value over the new one.
  CancelEditing();
  const std::string& property = ColumnProperties[column];
  // A text that reads as yes turns into "No", and whatever else is there turns into "Yes".
  const std::string value = IsYesText(node->Object->GetPropertyValue(property)) ? "No" : "Yes";
  node->Object->SetPropertyValue(property, value);
  InvalidateNode(node);
  DoEdit();
  // Called last, when the value is stored and the row repainted or due to be.
  if (OnChange) OnChange(this);
}

void TVELGrid::FocusLeft() {
  TVELGridBase::FocusLeft();
  // Another control of the window took the focus: the edit, written back
  // on the way out, closes. Boxes and dialogs in windows of their own (a
  // refusal's message, the memo editor) leave it open.
  QWidget* now = QApplication::focusWidget();
  // A null focus widget means that no widget of the application has the keyboard, as when the user
  // switches to another program; the editor stays open then too.
  if (link_ == nullptr || link_->Busy() || link_->Refused() || now == nullptr || now->window() != window()) return;
  CancelEditing();
}

// An editor that FocusLeft kept open is simply carried on with; a new one is requested only when
// there is none.
void TVELGrid::FocusEntered() {
  TVELGridBase::FocusEntered();
  // Back in the grid: the focused cell is edited again.
  if (link_ == nullptr) PostEdit(view_->currentIndex());
}
