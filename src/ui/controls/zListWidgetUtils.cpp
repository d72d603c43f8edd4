#include "ui/controls/zListWidgetUtils.h"

#include <algorithm>
#include <vector>

#include "utils/zCaseFold.h"
#include "utils/zQtText.h"

int SortedRowFor(const QListWidget& list, const QString& text) {
  const std::string key = FromQString(text);
  int low = 0;
  int high = list.count();
  while (low < high) {
    const int middle = (low + high) / 2;
    if (CompareText(FromQString(list.item(middle)->text()), key) <= 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

int InsertSorted(QListWidget& list, QListWidgetItem* item) {
  const int row = SortedRowFor(list, item->text());
  list.insertItem(row, item);
  return row;
}

void SortByCompareText(QListWidget& list) {
  std::vector<std::pair<std::string, QListWidgetItem*>> items;
  while (list.count() > 0) {
    QListWidgetItem* item = list.takeItem(0);
    items.emplace_back(FromQString(item->text()), item);
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  for (auto& entry : items) list.addItem(entry.second);
}

TStringList ItemTexts(const QListWidget& list) {
  TStringList items;
  for (int i = 0; i < list.count(); ++i) items.push_back(FromQString(list.item(i)->text()));
  return items;
}

QList<int> SelectedRows(const QListWidget& list) {
  QList<int> rows;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->isSelected()) rows.append(i);
  return rows;
}

QToolButton* NewMoveButton(QWidget* parent, const QString& caption) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setText(caption);
  button->resize(23, 22);
  return button;
}

QListWidget* NewMultiSelectList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return list;
}

QList<int> AllRows(const QListWidget& list) {
  QList<int> rows;
  for (int i = 0; i < list.count(); ++i) rows.append(i);
  return rows;
}

void MoveRowsBackwards(QListWidget& from, QListWidget& to, const QList<int>& rows, const std::function<void(int)>& move) {
  from.setUpdatesEnabled(false);
  to.setUpdatesEnabled(false);
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) move(*it);
  from.setUpdatesEnabled(true);
  to.setUpdatesEnabled(true);
}
