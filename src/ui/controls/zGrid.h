#pragma once
// The editable object grid: the rows are the objects of a list the caller
// owns, each column is bound by name to a property of the row objects, and
// every cell is read and written through the object's property-by-name
// interface. The grid always edits its focused cell (zGridEditLink.h); a
// strip of up to six buttons stands at its right, the add and delete ones
// mirrored in a popup menu.
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/zGridBase.h"
#include "utils/zGraphicUtils.h"

class TVELNamedObject;
class TVELNamedObjectsBase;
class TVELGrid;
class TGridEditLink;
class TCanvas;
struct TRect;

enum TGridEditorKind : int {
  gekText = 1,
  gekComboBox = 2,
  gekDropDownList = 3,
  gekInteger = 4,
  gekCheckBox = 5,
  gekButtonEdit = 6,
  gekCheckList = 7,
  gekColor = 8,
};

class TVELGrid : public TVELGridBase {
public:
  explicit TVELGrid(QWidget* parent = nullptr);
  ~TVELGrid() override;

  std::vector<int> ColumnKinds;
  std::vector<std::string> ColumnChoices;
  std::vector<std::string> ColumnProperties;
  // 1 when the column may be edited; every column starts with 1.
  std::vector<int> ColumnEditable;
  std::vector<std::string> ColumnColours;
  uint8_t ButtonMask = 0;
  // The caller's list, owning or not; the grid never frees it. Up and down
  // reorder it.
  TVELNamedObjectsBase* Rows = nullptr;
  int CheckWidth = 0;
  int CheckHeight = 0;

  // The strip buttons; a reference clears itself when its button goes.
  QPointer<TBoundGridButton> AddButton, Add2Button, DeleteButton, Delete2Button, UpButton, DownButton;

  // (grid, item text, colour): the colour of one chip of a check-list cell.
  std::function<void(TVELGrid* sender, const std::string& itemText, TColor& colour)> OnGetItemColor;
  // After a strip button or popup item was used; the strip button.
  std::function<void(QObject* sender)> OnButtonClick;
  // After a changed value was written to a row object.
  std::function<void(TVELGrid* sender)> OnChange;
  // Before a changed value is written; raising refuses it.
  std::function<void(TVELGrid* sender, TVELNamedObject* rowObject, const std::string& propertyName,
                     const std::string& newValue)>
      OnBeforeChange;

  void AddColumn(const std::string& caption, const std::string& propertyName, int width, int kind,
                 const std::string& choices = {}, const std::string& colourText = {});
  // Rows must be of the class (or derive from it); without a call every
  // object is admitted.
  template <class T>
  void SetRowClass() {
    rowClass_ = [](const TVELNamedObject* object) { return dynamic_cast<const T*>(object) != nullptr; };
  }
  void ClearRowClass() { rowClass_ = nullptr; }

  // Rebuilds every row from Rows in list order; the running edit is
  // dropped, the sort column cleared.
  virtual void Refresh();
  // Adds a row when RowClass admits the object and AcceptRow takes it.
  void AddRow(TVELNamedObject* object);
  virtual bool AcceptRow(TVELNamedObject* object);
  void Clear() override;

  TVELGridNode* FindObjectNode(const TVELNamedObject* object) const;
  TVELNamedObject* GetFocusedObject() const;
  // Focuses and selects the object's row (none when it has no row) and
  // queues editing its focused cell.
  void SelectObject(TVELNamedObject* object);

  // Bit 0 up, 1 down, 2 add, 3 second add, 4 delete, 5 second delete.
  void SetButtons(uint8_t mask);
  void SetAddHint(const std::string& text);
  void SetAdd2Hint(const std::string& text);
  void SetDeleteHint(const std::string& text);
  void SetDelete2Hint(const std::string& text);
  void SetUpHint(const std::string& text);
  void SetDownHint(const std::string& text);
  void UpdatePopupMenu();
  QMenu* PopupMenu() const { return popupMenu_; }
  // The menu the view shows on a right click; none at first.
  QMenu* ActivePopupMenu() const { return activePopup_; }
  void SetActivePopupMenu(QMenu* menu) { activePopup_ = menu; }
  // A strip button or one of the popup's actions.
  void ButtonClick(QObject* sender);

  bool IsCellReadOnly(const TVELGridNode* node, int column) const;
  virtual bool CanEditCell(const TVELGridNode* node, int column) const;

  std::string DoGetText(const TVELGridNode* node, int column) const override;
  // Integer texts by value before every other text; the others by text
  // without regard to case. Never raises.
  int DoCompare(const TVELGridNode* node1, const TVELGridNode* node2, int column) const override;
  std::string ColumnWidthName(int column) const override;

  void PaintCellBackground(QPainter& painter, const TVELGridNode* node, int column, const QRect& cell) override;
  void DrawCellItems(QPainter& painter, const TVELGridNode* node, int column, const QString& text,
                     const QRect& textRect, const QStyleOptionViewItem& option) override;
  void PaintCheckBox(QPainter& painter, const TVELGridNode* node, int column, const QRect& cell,
                     bool selected) override;
  QColor CellTextColor(const TVELGridNode* node, int column, const QStyleOptionViewItem& option) const override;
  // The chips of a check-list cell on a canvas, from the cell's left edge.
  void DrawCheckListChips(TCanvas& canvas, const TVELGridNode* node, int column, const TRect& cell);
  TColor GetItemColor(const std::string& itemText);

  // A click on a check-box cell (or Space in its editor): toggles "Yes" and
  // "No" without OnBeforeChange, then OnChange.
  void DoColumnClick(int column);

  // The running edit, none when no cell is edited.
  TGridEditLink* EditLink() const;
  // Starts editing the focused cell now (the queued request does the same).
  void DoEdit();
  // Ends the running edit, writing its value back; false when the value
  // was refused (the message shown, the edit kept).
  bool EndEditing();
  void CancelEditing();
  bool LeaveCellForTab() override;
  // Repaints the row of the node.
  void InvalidateNode(const TVELGridNode* node);
  // The view's key handling takes it; keys from the editors come this way.
  void PostKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { PostKeyToView(view_, key, modifiers); }

protected:
  void CurrentCellChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void SelectionChanged() override;
  void CellClicked(const QModelIndex& index) override;
  void FocusEntered() override;
  void FocusLeft() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Queues editing the cell: the click or key that moved the focus is
  // processed completely first.
  void PostEdit(const QModelIndex& cell);
  // The object grid's rows in list order, whatever a descendant filters.
  void RebuildRows(const std::function<bool(TVELNamedObject*)>& admit);

private:
  void EditPosted(const QPersistentModelIndex& cell);
  void EditCell(const QModelIndex& cell);
  void UpdateEditorGeometry();
  void MoveFocused(int delta);
  std::function<bool(const TVELNamedObject*)> rowClass_;
  QMenu* popupMenu_;
  QMenu* activePopup_ = nullptr;
  std::vector<QAction*> popupItems_;
  QPointer<TGridEditLink> link_;
  bool restoringCurrent_ = false;
};
