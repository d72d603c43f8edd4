#pragma once
// Lists of names sorted the engine's way: QListWidget's own sorting does not
// fold case, and every list of names here sorts by CompareText.
#include <QListWidget>
#include <QToolButton>
#include <functional>

#include "utils/zStringUtils.h"

// The row at which text belongs in a list sorted by CompareText, after any
// equal entries.
int SortedRowFor(const QListWidget& list, const QString& text);
// Inserts the item at its sorted place and returns the row.
int InsertSorted(QListWidget& list, QListWidgetItem* item);
// Re-sorts every item, equal ones keeping their order.
void SortByCompareText(QListWidget& list);
// The item texts as engine text, in list order.
TStringList ItemTexts(const QListWidget& list);
// The rows of the selected items, ascending.
QList<int> SelectedRows(const QListWidget& list);

// The parts of the two-list choosers: a flat move button 23 x 22 and a
// multi-select list.
QToolButton* NewMoveButton(QWidget* parent, const QString& caption);
QListWidget* NewMultiSelectList(QWidget* parent);
QList<int> AllRows(const QListWidget& list);
// Runs the move for each row, last to first, so that earlier rows keep
// their numbers, with both lists' painting held back.
void MoveRowsBackwards(QListWidget& from, QListWidget& to, const QList<int>& rows, const std::function<void(int)>& move);
