#pragma once
// What the object grid and the tag-text grid share: one widget holding a flat
// tree view over the grid's own item model, with a strip of small buttons at
// its right placed by the grids' arithmetic in the widget's coordinates. The
// model keeps its nodes in node order; a sort reorders nodes, never the
// caller's data, and keeps equal nodes in the order they had.
//
// Nothing thrown by a grid's text, compare or paint hooks leaves the model,
// the delegate or a sort: a raising read shows an empty cell, a raising
// comparison counts as equal.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TVELNamedObject;
class TVELGridBase;

// One row: the object grid's row object (not owned), or the tag-text grid's
// element text (owned).
struct TVELGridNode {
  TVELNamedObject* Object = nullptr;
  std::string Element;
};

// A 20 x 20 strip button, flat, without caption, named after the first free
// "<prefix><n>" among its owner's children.
class TBoundGridButton : public QToolButton {
public:
  explicit TBoundGridButton(QWidget* owner, const char* namePrefix = "BoundButton_");
};

// The smallest "<prefix><n>", n from 0, that no direct child of owner is named.
QString FreeChildName(const QWidget* owner, const QString& prefix);

class TVELGridModel : public QAbstractTableModel {
public:
  explicit TVELGridModel(TVELGridBase& grid);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  int NodeCount() const { return static_cast<int>(nodes_.size()); }
  TVELGridNode* Node(int row) const;
  TVELGridNode* Node(const QModelIndex& index) const { return index.isValid() ? Node(index.row()) : nullptr; }
  int RowOf(const TVELGridNode* node) const;
  TVELGridNode* Append(std::unique_ptr<TVELGridNode> node);
  void Clear();
  // Moves the node at from so that it stands at to afterwards.
  void MoveNode(int from, int to);
  // Stable: equal nodes keep their order in either direction.
  void Sort(int column, Qt::SortOrder order);
  void AddColumn(const QString& caption);
  void CellChanged(int row);
  QStringList Captions;

private:
  TVELGridBase& grid_;
  std::vector<std::unique_ptr<TVELGridNode>> nodes_;
};

// Paints through the grid's hooks; makes no editors.
class TVELGridDelegate : public QStyledItemDelegate {
public:
  TVELGridDelegate(TVELGridBase& grid, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Rows hold the font's whole height with room above the grid line, so
  // underscores and descenders are never cut or painted over.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

private:
  TVELGridBase& grid_;
};

class TVELGridBase : public QWidget {
public:
  explicit TVELGridBase(QWidget* parent = nullptr);
  ~TVELGridBase() override;

  QTreeView* View() const { return view_; }
  TVELGridModel& Model() const { return *model_; }
  int ColumnCount() const { return model_->columnCount(); }
  int NodeCount() const { return model_->NodeCount(); }
  TVELGridNode* Node(int row) const { return model_->Node(row); }
  int RowOf(const TVELGridNode* node) const { return model_->RowOf(node); }
  TVELGridNode* FocusedNode() const;
  // Lines between the cells.
  bool GridLines = true;

  // The column of the focused cell; 0 before any cell had the focus.
  int FocusedColumn() const { return focusedColumn_; }

  // The cell's text as the view shows it.
  virtual std::string DoGetText(const TVELGridNode* node, int column) const = 0;
  // <0, 0, >0; what a sort orders by.
  virtual int DoCompare(const TVELGridNode* node1, const TVELGridNode* node2, int column) const = 0;
  // Sorts every node by the column; the header shows the column and direction.
  void SortTree(int column, Qt::SortOrder direction);
  // -1 while no column is sorted.
  int SortColumn() const { return sortColumn_; }
  Qt::SortOrder SortDirection() const { return sortDirection_; }
  void ClearSortColumn();
  // Removes every node.
  virtual void Clear();
  // Tab is about to take the focus out of the grid: the open cell edit ends
  // first. False keeps the focus where it is (the cell refused its value).
  virtual bool LeaveCellForTab() { return true; }

  // Painting hooks, in the order the delegate calls them for each cell.
  virtual void PaintCellBackground(QPainter& painter, const TVELGridNode* node, int column, const QRect& cell);
  // Draws the cell's text (or what stands for it) into the text rectangle.
  virtual void DrawCellItems(QPainter& painter, const TVELGridNode* node, int column, const QString& text,
                             const QRect& textRect, const QStyleOptionViewItem& option);
  virtual void PaintCheckBox(QPainter& painter, const TVELGridNode* node, int column, const QRect& cell,
                             bool selected);
  // The text colour of a cell; the palette's unless a grid greys it.
  virtual QColor CellTextColor(const TVELGridNode* node, int column, const QStyleOptionViewItem& option) const;
  // The row check mark of column 0, none unless a grid shows one.
  virtual std::optional<Qt::CheckState> NodeCheckState(const TVELGridNode*) const { return std::nullopt; }
  virtual void DoCheckClick(TVELGridNode*, Qt::CheckState) {}

  // Column widths kept under a settings key: one value per column, named
  // by ColumnWidthName; a missing value keeps the width.
  void SaveColumnWidths(const std::string& key) const;
  void LoadColumnWidths(const std::string& key);
  virtual std::string ColumnWidthName(int column) const = 0;

  // The view's scroll offsets in pixels; grids that scroll together set
  // each other's from OnScroll.
  int OffsetX() const;
  int OffsetY() const;
  void SetOffsetX(int offset);
  void SetOffsetY(int offset);

  // Events of the view, each optional.
  std::function<void(TVELGridBase* sender, TVELGridNode* node, int column)> OnFocusChanged;
  std::function<void(TVELGridBase* sender, int column)> OnHeaderClick;
  std::function<void(TVELGridBase* sender)> OnDblClick;
  std::function<void(TVELGridBase* sender)> OnEnter;
  std::function<void(TVELGridBase* sender)> OnExit;
  std::function<void(TVELGridBase* sender)> OnScroll;

protected:
  void AppendColumn(const QString& caption, int width);
  // The least width that shows the column's caption whole.
  int CaptionWidth(int column) const;
  // Strip buttons in their fixed order; hidden ones take no place.
  void SetStripButtons(std::vector<QToolButton*> buttons) { strip_ = std::move(buttons); }
  // Places the view and the strip inside the area: with a visible strip
  // button the view is 25 pixels narrower and the buttons stand 20 x 20 at
  // its right + 4, from its top + 8, 28 pixels apart.
  void PlaceViewAndStrip(const QRect& area);
  // Lays out every control of the grid for its current size.
  virtual void LayoutControls();
  bool AnyStripButtonVisible() const;
  // Strip buttons that still exist.
  void ForEachStripButton(const std::function<void(QToolButton*)>& visit) const;

  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  // The view's current cell changed; previous may be invalid.
  virtual void CurrentCellChanged(const QModelIndex& current, const QModelIndex& previous);
  virtual void SelectionChanged() {}
  virtual void HeaderClicked(int column);
  virtual void CellClicked(const QModelIndex&) {}
  virtual void FocusEntered();
  virtual void FocusLeft();

  QTreeView* view_;
  TVELGridModel* model_;
  int focusedColumn_ = 0;

private:
  void FocusChanged(QWidget* old, QWidget* now);
  std::vector<QToolButton*> strip_;
  bool hasFocusInside_ = false;
  int sortColumn_ = -1;
  Qt::SortOrder sortDirection_ = Qt::AscendingOrder;
};

// Brings keys to the view that editors hand back by posting them.
void PostKeyToView(QTreeView* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
