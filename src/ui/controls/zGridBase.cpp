/*
 * Shows a flat list of row nodes in a tree view and handles cell-to-cell keyboard movement,
 * sorting, painting, column widths and the button strip. The model owns the nodes and asks the
 * grid's virtual hooks for texts, check states and comparisons; the delegate asks the same grid to
 * paint each cell. Changes to nodes and columns go through the model, so that the view is told of
 * them. Clicks, focus changes and scrolling come back through guarded slots to the grid's virtual
 * methods or straight to its optional callbacks. Node pointers outlive sorts and moves, but not
 * Clear.
 */
#include "ui/controls/zGridBase.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include "ui/controls/zUIApplication.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"

// ---------------------------------------------------------------- buttons

QString FreeChildName(const QWidget* owner, const QString& prefix) {
  // With children "BoundButton_0" and "BoundButton_2" the prefix "BoundButton_" gives
  // "BoundButton_1". A null owner has no children, so the result ends in 0.
  const QObjectList children = owner != nullptr ? owner->children() : QObjectList();
  for (int n = 0;; ++n) {
    const QString name = prefix + QString::number(n);
    const bool used = std::any_of(children.begin(), children.end(),
                                  [&](const QObject* child) { return child->objectName() == name; });
    if (!used) return name;
  }
}

// The name is chosen before the button joins its owner, so the search sees just the children
// already there. Without a focus policy a click on the button leaves the keyboard focus where it
// was, for instance in the view.
TBoundGridButton::TBoundGridButton(QWidget* owner, const char* namePrefix) : QToolButton(nullptr) {
  setObjectName(FreeChildName(owner, QString::fromLatin1(namePrefix)));
  setParent(owner);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  resize(20, 20);
}

// ---------------------------------------------------------------- model

TVELGridModel::TVELGridModel(TVELGridBase& grid) : QAbstractTableModel(&grid), grid_(grid) {}

// A tree view also asks for the children of each row. Answering 0 for a valid parent keeps the
// list flat; the full count would nest the rows without end.
int TVELGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(nodes_.size());
}

int TVELGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Captions.size(); }

TVELGridNode* TVELGridModel::Node(int row) const {
  return row >= 0 && row < static_cast<int>(nodes_.size()) ? nodes_[row].get() : nullptr;
}

// Searches by address without reading through the pointer, in time that grows with the row count.
// A node the model does not hold gives -1.
int TVELGridModel::RowOf(const TVELGridNode* node) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].get() == node) return static_cast<int>(i);
  return -1;
}

// The tooltip repeats the cell text, so a text elided in a narrow column can still be read whole.
// Other roles, and a check state the grid does not supply, end in an empty value.
QVariant TVELGridModel::data(const QModelIndex& index, int role) const {
  const TVELGridNode* node = Node(index);
  if (node == nullptr) return {};
  try {
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
      return ToQString(grid_.DoGetText(node, index.column()));
    }
    if (role == Qt::CheckStateRole && index.column() == 0) {
      if (const auto state = grid_.NodeCheckState(node)) return static_cast<int>(*state);
    }
  } catch (...) {
    // A row object that cannot answer shows an empty cell.
  }
  return {};
}

// The model stores no check state itself: DoCheckClick takes the new one, and dataChanged makes
// the view ask NodeCheckState again. The cell therefore shows what the grid kept, even if that is
// not the value passed in.
bool TVELGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TVELGridNode* node = Node(index);
  if (node == nullptr || role != Qt::CheckStateRole || index.column() != 0) return false;
  grid_.DoCheckClick(node, static_cast<Qt::CheckState>(value.toInt()));
  Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags TVELGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The box can be clicked just in rows for which the grid reports a state, the same condition
  // under which data() shows one.
  if (index.column() == 0 && grid_.NodeCheckState(Node(index))) result |= Qt::ItemIsUserCheckable;
  return result;
}

QVariant TVELGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Captions.size())
    return Captions[section];
  return {};
}

// The node lives on the heap, so the returned pointer stays good while the vector grows, is sorted
// or has nodes moved. The new row goes to the end even when a sort column is set; nothing here
// sorts again.
TVELGridNode* TVELGridModel::Append(std::unique_ptr<TVELGridNode> node) {
  const int row = static_cast<int>(nodes_.size());
  beginInsertRows({}, row, row);
  nodes_.push_back(std::move(node));
  endInsertRows();
  return nodes_.back().get();
}

// Destroys the nodes, so pointers obtained from Node or Append must not be used afterwards. The
// reset also invalidates the view's current index and selection.
void TVELGridModel::Clear() {
  beginResetModel();
  nodes_.clear();
  endResetModel();
}

void TVELGridModel::MoveNode(int from, int to) {
  if (from == to || Node(from) == nullptr || Node(to) == nullptr) return;
  // Qt names the destination as the row the node goes before.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  // Erasing first closes the gap, so inserting at "to" is right in both directions. With A B C D,
  // moving 1 to 3 gives A C D and then A C D B, while Qt is told destination 4; moving 3 to 1
  // gives A D B C with destination 1.
  auto node = std::move(nodes_[from]);
  nodes_.erase(nodes_.begin() + from);
  nodes_.insert(nodes_.begin() + to, std::move(node));
  endMoveRows();
}

void TVELGridModel::Sort(int column, Qt::SortOrder order) {
  Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The view's current cell and selection are persistent indexes, which hold row numbers and not
  // nodes. They are collected before the sort together with the old node order, so that each can
  // follow its node afterwards.
  const QModelIndexList before = persistentIndexList();
  std::vector<TVELGridNode*> oldOrder;
  for (const auto& node : nodes_) oldOrder.push_back(node.get());
  auto compare = [&](const TVELGridNode* a, const TVELGridNode* b) {
    // An exception leaving the sort would skip layoutChanged and leave the view waiting between
    // the two signals, so a failed comparison counts as equal.
    try {
      return grid_.DoCompare(a, b, column);
    } catch (...) {
      return 0;
    }
  };
  std::stable_sort(nodes_.begin(), nodes_.end(), [&](const auto& a, const auto& b) {
    // Descending order swaps the arguments instead of reversing the result, so equal nodes still
    // count as "not less" both ways and keep their order. Values 1, 2a, 2b become 2a, 2b, 1 and
    // not 2b, 2a, 1.
    return order == Qt::AscendingOrder ? compare(a.get(), b.get()) < 0 : compare(b.get(), a.get()) < 0;
  });
  QModelIndexList after;
  for (const QModelIndex& index : before) {
    // The old row leads to the node, and the node to its new row. If the current cell was in row 2
    // and its node sorted to the top, index (2, c) becomes (0, c).
    const int row = RowOf(oldOrder[index.row()]);
    after.push_back(this->index(row, index.column()));
  }
  changePersistentIndexList(before, after);
  Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The column count is the size of Captions, so the caption must be added between the begin and end
// calls. The header has no section for the column before the end call.
void TVELGridModel::AddColumn(const QString& caption) {
  const int column = Captions.size();
  beginInsertColumns({}, column, column);
  Captions.push_back(caption);
  endInsertColumns();
}

// Reports the row from the first column to the last, so every cell in it is read and painted
// again. A row out of range is ignored.
void TVELGridModel::CellChanged(int row) {
  if (Node(row) == nullptr) return;
  Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

// ---------------------------------------------------------------- delegate

TVELGridDelegate::TVELGridDelegate(TVELGridBase& grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

void TVELGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget* widget = opt.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  const QString text = opt.text;
  // The rectangle is asked for while the option still holds the text, because a style may measure
  // by it. The text is then cleared so that the style draws the rest of the item and DrawCellItems
  // alone draws the text.
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  opt.text.clear();
  const TVELGridNode* node = grid_.Model().Node(index);
  const bool selected = (opt.state & QStyle::State_Selected) != 0;
  // Saved outside the try block, so that the restore below always matches it, and a hook that
  // raises halfway cannot pass its pen, font or clipping on to the next cell.
  painter->save();
  try {
    // The background and selection, and the row check mark, by the style.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    grid_.PaintCellBackground(*painter, node, index.column(), opt.rect);
    grid_.DrawCellItems(*painter, node, index.column(), text, textRect, opt);
    grid_.PaintCheckBox(*painter, node, index.column(), opt.rect, selected);
    // The lines come last so that a background filled by a hook cannot cover them. Each cell draws
    // its bottom and right edges, which also separates it from its neighbours below and to the
    // right.
    if (grid_.GridLines) {
      painter->setPen(opt.palette.color(QPalette::Midlight));
      painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
      painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
    }
  } catch (...) {
    // What cannot be painted stays blank; painting never raises.
  }
  painter->restore();
}

QSize TVELGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // Two pixels of air on each side of the text, one of them under the line.
  size.setHeight(std::max(size.height(), option.fontMetrics.height() + 4));
  return size;
}

// ---------------------------------------------------------------- grid

namespace {

// A flat list whose focus moves from cell to cell: Left and Right to the
// neighbouring column, Tab and Backtab on to the next or previous row at
// the ends. Tab on the last cell (Backtab on the first) leaves the grid
// for the window's next control, so what follows a grid stays reachable.
class TVELGridTreeView : public QTreeView {
public:
  explicit TVELGridTreeView(TVELGridBase& grid) : QTreeView(&grid), grid_(grid) {}

protected:
  bool focusNextPrevChild(bool next) override {
    if (!tabKeyNavigation()) return QTreeView::focusNextPrevChild(next);
    // moveCursor returns the current cell itself when there is nowhere further to go, so a
    // different result means Tab still has a cell to reach. Without a current cell Tab goes
    // straight on to leaving the grid.
    const QModelIndex current = currentIndex();
    if (current.isValid() && model() != nullptr &&
        moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier) != current)
      return false;  // the key press moves to the neighbouring cell
    // A value the cell refuses keeps the focus in it.
    if (!grid_.LeaveCellForTab()) return true;
    // The cell editors join the window's focus chain at its end: the way on
    // is looked up from the view's own place in it.
    setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The item view's own version would first try the Tab as a cell move; the plain widget's
    // version goes directly to the focus chain.
    return QWidget::focusNextPrevChild(next);
  }

  // Steps are counted in visual positions, since the user can drag columns, and turned back into a
  // logical column at the end. With columns 0, 1, 2 shown as 2, 0, 1, MoveRight from column 2 goes
  // from position 0 to 1, which is column 0. MoveNext and MovePrevious wrap to the neighbouring
  // row, while Left and Right stop at the row's ends. At the grid's first or last cell the result
  // is the current cell, which focusNextPrevChild relies on.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || model() == nullptr) return QTreeView::moveCursor(action, modifiers);
    const QHeaderView* columns = header();
    const int last = columns->count() - 1;
    const int visual = columns->visualIndex(current.column());
    const int rows = model()->rowCount();
    int row = current.row();
    int to = visual;
    switch (action) {
      case MoveLeft:
        to = std::max(0, visual - 1);
        break;
      case MoveRight:
        to = std::min(last, visual + 1);
        break;
      case MoveNext:
        if (visual < last) {
          to = visual + 1;
        } else if (row < rows - 1) {
          ++row;
          to = 0;
        }
        break;
      case MovePrevious:
        if (visual > 0) {
          to = visual - 1;
        } else if (row > 0) {
          --row;
          to = last;
        }
        break;
      default:
        return QTreeView::moveCursor(action, modifiers);
    }
    return model()->index(row, columns->logicalIndex(to));
  }

private:
  TVELGridBase& grid_;
};

}  // namespace

TVELGridBase::TVELGridBase(QWidget* parent)
    : QWidget(parent), view_(new TVELGridTreeView(*this)), model_(new TVELGridModel(*this)) {
  // The model must be set before the selection model is connected below, because setModel gives
  // the view a new selection model.
  view_->setModel(model_);
  view_->setItemDelegate(new TVELGridDelegate(*this, view_));
  view_->setRootIsDecorated(false);
  view_->setItemsExpandable(false);
  view_->setUniformRowHeights(true);
  view_->setAllColumnsShowFocus(false);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setTabKeyNavigation(true);
  // The view does not sort on a header click by itself; HeaderClicked decides what happens, and
  // SortTree does the sorting.
  view_->setSortingEnabled(false);
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* header = view_->header();
  header->setSectionsClickable(true);
  header->setSectionsMovable(true);
  header->setStretchLastSection(false);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);

  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          GuardedSlot([this](const QModelIndex& current, const QModelIndex& previous) {
            // Set before the hook runs, so that the hook already sees the new column. When the
            // current cell becomes invalid the last column is kept.
            if (current.isValid()) focusedColumn_ = current.column();
            CurrentCellChanged(current, previous);
          }));
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          GuardedSlot([this] { SelectionChanged(); }));
  connect(header, &QHeaderView::sectionClicked, this, GuardedSlot([this](int column) {
    // The header turns its own indicator before it reports the click; the
    // grid's sort state is what a click decides from.
    view_->header()->setSortIndicator(sortColumn_, sortDirection_);
    HeaderClicked(column);
  }));
  connect(view_, &QAbstractItemView::clicked, this, GuardedSlot([this](const QModelIndex& index) { CellClicked(index); }));
  connect(view_, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] {
    if (OnDblClick) OnDblClick(this);
  }));
  const auto scrolled = [this] {
    if (OnScroll) OnScroll(this);
  };
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, GuardedSlot(scrolled));
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, GuardedSlot(scrolled));
  connect(qApp, &QApplication::focusChanged, this,
          GuardedSlot([this](QWidget* old, QWidget* now) { FocusChanged(old, now); }));
}

// Qt would drop this connection only in the QObject destructor, after the grid's own members are
// gone. A focus change while the child widgets are destroyed would then still reach FocusChanged.
TVELGridBase::~TVELGridBase() { disconnect(qApp, nullptr, this, nullptr); }

TVELGridNode* TVELGridBase::FocusedNode() const { return model_->Node(view_->currentIndex()); }

void TVELGridBase::AppendColumn(const QString& caption, int width) {
  model_->AddColumn(caption);
  const int column = model_->columnCount() - 1;
  // The given width is a wish: 30 pixels for a caption that needs 50 gives 50.
  view_->header()->resizeSection(column, std::max(width, CaptionWidth(column)));
}

int TVELGridBase::CaptionWidth(int column) const {
  // The widths were chosen for other fonts, and stored ones under another
  // font size: a header never cuts its caption.
  const QHeaderView* header = view_->header();
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const QString caption = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  // The margin counts on both sides, plus two spare pixels: a 40 pixel caption with a margin of 4
  // needs 40 + 8 + 2 = 50.
  return header->fontMetrics().horizontalAdvance(caption) + 2 * margin + 2;
}

// Sorts once and remembers column and direction for the header. A column out of range changes
// nothing.
void TVELGridBase::SortTree(int column, Qt::SortOrder direction) {
  if (column < 0 || column >= ColumnCount()) return;
  sortColumn_ = column;
  sortDirection_ = direction;
  view_->header()->setSortIndicator(column, direction);
  model_->Sort(column, direction);
}

// Forgets the sort column and hides the arrow; the nodes stay in the order they have.
void TVELGridBase::ClearSortColumn() {
  sortColumn_ = -1;
  sortDirection_ = Qt::AscendingOrder;
  view_->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void TVELGridBase::Clear() { model_->Clear(); }

void TVELGridBase::PaintCellBackground(QPainter&, const TVELGridNode*, int, const QRect&) {}

void TVELGridBase::DrawCellItems(QPainter& painter, const TVELGridNode* node, int column, const QString& text,
                                 const QRect& textRect, const QStyleOptionViewItem& option) {
  if (text.isEmpty()) return;
  painter.setFont(option.font);
  painter.setPen(CellTextColor(node, column, option));
  // A text too wide for the cell is cut at its right end and closed with an ellipsis.
  const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
  painter.drawText(textRect, static_cast<int>(option.displayAlignment | Qt::TextSingleLine), shown);
}

void TVELGridBase::PaintCheckBox(QPainter&, const TVELGridNode*, int, const QRect&, bool) {}

QColor TVELGridBase::CellTextColor(const TVELGridNode*, int, const QStyleOptionViewItem& option) const {
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  return option.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
}

void TVELGridBase::SaveColumnWidths(const std::string& key) const {
  TVELRegistry registry;
  registry.OpenKey(key, true);
  // Sizes are read by logical column, so dragging columns into another order does not mix up the
  // stored values.
  for (int column = 0; column < ColumnCount(); ++column)
    registry.WriteInteger(ColumnWidthName(column), view_->header()->sectionSize(column));
  registry.CloseKey();
}

void TVELGridBase::LoadColumnWidths(const std::string& key) {
  TVELRegistry registry;
  if (!registry.OpenKey(key, true)) return;
  for (int column = 0; column < ColumnCount(); ++column) {
    const int current = view_->header()->sectionSize(column);
    // The current width serves as the default for a missing value, and the caption's width is the
    // lower limit: a stored 30 with a caption of 50 gives 50.
    view_->header()->resizeSection(
        column, std::max(ReadRegInteger(registry, ColumnWidthName(column), current), CaptionWidth(column)));
  }
}

int TVELGridBase::OffsetX() const { return view_->horizontalScrollBar()->value(); }
int TVELGridBase::OffsetY() const { return view_->verticalScrollBar()->value(); }
void TVELGridBase::SetOffsetX(int offset) { view_->horizontalScrollBar()->setValue(offset); }
void TVELGridBase::SetOffsetY(int offset) { view_->verticalScrollBar()->setValue(offset); }

bool TVELGridBase::AnyStripButtonVisible() const {
  bool any = false;
  // isHidden looks at the button's own state, whereas isVisible would also be false while the grid
  // itself is not yet on screen, and the strip would then get no room.
  ForEachStripButton([&](QToolButton* button) { any = any || !button->isHidden(); });
  return any;
}

void TVELGridBase::ForEachStripButton(const std::function<void(QToolButton*)>& visit) const {
  for (QToolButton* button : strip_)
    if (button != nullptr) visit(button);
}

// In an area 200 wide starting at 0 the view gets 175, and the buttons stand at x 179 to 198. The
// first is 8 below the top, the second 36; k counts just the shown ones, so a hidden button leaves
// no gap. This class does not watch the buttons' visibility: LayoutControls must run after one is
// shown or hidden.
void TVELGridBase::PlaceViewAndStrip(const QRect& area) {
  if (!AnyStripButtonVisible()) {
    view_->setGeometry(area);
    return;
  }
  const QRect reduced(area.left(), area.top(), std::max(0, area.width() - 25), area.height());
  view_->setGeometry(reduced);
  int k = 0;
  ForEachStripButton([&](QToolButton* button) {
    if (button->isHidden()) return;
    button->setGeometry(reduced.left() + reduced.width() + 4, reduced.top() + 8 + 28 * k, 20, 20);
    ++k;
  });
}

void TVELGridBase::LayoutControls() { PlaceViewAndStrip(rect()); }

void TVELGridBase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls();
}

bool TVELGridBase::event(QEvent* event) {
  // A new parent hides the strip: owners show their buttons afterwards.
  if (event->type() == QEvent::ParentChange) {
    // Hiding comes before the layout, so the view takes the full width at once.
    ForEachStripButton([](QToolButton* button) { button->hide(); });
    LayoutControls();
  }
  return QWidget::event(event);
}

void TVELGridBase::CurrentCellChanged(const QModelIndex& current, const QModelIndex&) {
  // When no cell is current any more, the callback gets a null node and column -1.
  if (OnFocusChanged) OnFocusChanged(this, model_->Node(current), current.column());
}

void TVELGridBase::HeaderClicked(int column) {
  if (OnHeaderClick) OnHeaderClick(this, column);
}

void TVELGridBase::FocusEntered() {
  if (OnEnter) OnEnter(this);
}

void TVELGridBase::FocusLeft() {
  if (OnExit) OnExit(this);
}

// Boils the application-wide focus signal down to one enter and one leave. Moving from the view to
// an editor inside the grid keeps "inside" true and reports nothing; losing the focus to another
// application passes a null widget and counts as leaving. The flag is set before the hooks run, so
// a hook that moves the focus itself finds the state up to date.
void TVELGridBase::FocusChanged(QWidget*, QWidget* now) {
  const bool inside = now != nullptr && isAncestorOf(now);
  if (inside == hasFocusInside_) return;
  hasFocusInside_ = inside;
  Guarded([&] {
    if (inside)
      FocusEntered();
    else
      FocusLeft();
  });
}

// Qt takes ownership of the posted event and deletes it after delivery. The key arrives when
// control returns to the event loop, so an editor can hand it over from its own key handling and
// finish that first.
void PostKeyToView(QTreeView* view, int key, Qt::KeyboardModifiers modifiers) {
  QApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, key, modifiers));
}
