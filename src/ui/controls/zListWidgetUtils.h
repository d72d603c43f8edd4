#pragma once
// Lists of names sorted the engine's way: QListWidget's own sorting does not
// fold case, and every list of names here sorts by CompareText.
#include <QListWidget>

// The row at which text belongs in a list sorted by CompareText, after any
// equal entries.
int SortedRowFor(const QListWidget& list, const QString& text);
// Inserts the item at its sorted place and returns the row.
int InsertSorted(QListWidget& list, QListWidgetItem* item);
// Re-sorts every item, equal ones keeping their order.
void SortByCompareText(QListWidget& list);
// The rows of the selected items, ascending.
QList<int> SelectedRows(const QListWidget& list);
