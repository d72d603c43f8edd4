#pragma once
// The two-list editor of a key's or table constraint's attribute list: the
// entity's other attributes on the left, the chosen ones in order on the
// right. Every row carries its attribute's identifier, so attributes whose
// names differ only in letter case stay apart.
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <string>

#include "utils/zStringUtils.h"

class TVELAttributeIDs;
class TVELEntity;

namespace zAttributesSelector {

// A dual list of its own, apart from the one of the report dialogs: rows are
// appended on the other side, so several rows moved at once arrive in
// reverse order.
class TVELDualListBox : public QWidget {
public:
  explicit TVELDualListBox(QWidget* parent = nullptr);

  // (sender, text, row in the list it left, whether it left the right list)
  std::function<void(QObject* sender, const std::string& text, int index, bool deleted)> OnChangeItem;
  QListWidget* LeftList = nullptr;
  QListWidget* RightList = nullptr;
  QLabel* LeftLabel = nullptr;
  QLabel* RightLabel = nullptr;
  QToolButton* MoveRightButton = nullptr;
  QToolButton* MoveLeftButton = nullptr;
  QToolButton* MoveAllRightButton = nullptr;
  QToolButton* MoveAllLeftButton = nullptr;

  void SetLeftCaption(const QString& text);
  void SetRightCaption(const QString& text);
  // The texts of the chosen items, in their order.
  TStringList RightItems() const;
  void MoveSelectedRight();
  void MoveAllRight();
  void MoveSelectedLeft();
  void MoveAllLeft();
  void Relayout();

protected:
  // Moves the row, with its data, to the end of the other list.
  virtual void MoveItemRight(int row);
  virtual void MoveItemLeft(int row);
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace zAttributesSelector

class TVELAttributesSelector : public zAttributesSelector::TVELDualListBox {
public:
  explicit TVELAttributesSelector(QWidget* parent = nullptr);
  TVELEntity* Entity = nullptr;  // not owned
  TVELAttributeIDs* AttributeIDs = nullptr;  // the key's or constraint's own list
  // When set, every move changes AttributeIDs at once.
  bool UpdateIDs = false;
  // The chosen attributes on the right, the entity's others on the left, in
  // entity order.
  void Load();

protected:
  void MoveItemRight(int row) override;
  void MoveItemLeft(int row) override;

private:
  int32_t RowAttributeID(const QListWidget& list, int row) const;
};
