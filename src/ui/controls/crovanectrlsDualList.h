#pragma once
// Two multi-select lists side by side with move buttons: the left list holds
// what is not chosen, the right list what is, optionally in an order the
// up and down buttons set. Moves carry the rows themselves, with whatever
// data they hold.
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QWidget>

#include "utils/zStringUtils.h"

class TVELDualListBox : public QWidget {
public:
  explicit TVELDualListBox(QWidget* parent = nullptr);

  QListWidget* ListBox1 = nullptr;
  QListWidget* ListBox2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QToolButton* MoveRightButton = nullptr;
  QToolButton* MoveAllRightButton = nullptr;
  QToolButton* MoveLeftButton = nullptr;
  QToolButton* MoveAllLeftButton = nullptr;
  QToolButton* UpButton = nullptr;
  QToolButton* DownButton = nullptr;

  void SetCaption1(const QString& caption);
  void SetCaption2(const QString& caption);
  TStringList GetItems1() const;
  TStringList GetItems2() const;
  void SetItems1(const TStringList& items);
  void SetItems2(const TStringList& items);
  // Both lists.
  bool Sorted() const { return sortedLeft_; }
  void SetSorted(bool sorted);
  // The left list alone, as the report dialogs sort it.
  bool LeftSorted() const { return sortedLeft_; }
  void SetLeftSorted(bool sorted);
  bool ShowUpDownArrows() const { return showArrows_; }
  void SetShowUpDownArrows(bool show);

  // The selected rows, last to first, each through MoveItemRight.
  void MoveRight();
  void MoveAllRight();
  void MoveLeft();
  void MoveAllLeft();
  void MoveUp();
  void MoveDown();
  void Relayout();

protected:
  // Moves that row of the left list to the right list (sorted into place
  // when the right list sorts).
  virtual void MoveItemRight(int row);
  virtual void MoveItemLeft(int row);
  void resizeEvent(QResizeEvent* event) override;

private:
  static void MoveRow(QListWidget& from, int row, QListWidget& to, bool sorted);
  static void ExchangeRows(QListWidget& list, int row, int other);
  bool sortedLeft_ = false;
  bool sortedRight_ = false;
  bool showArrows_ = false;
};
