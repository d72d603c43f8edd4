/*
 * Holds a flat list of checkable names and serves it to a Qt list view. A click reaches setData, a
 * caller's change comes straight to SetChecked, and both end there, where one mark is changed and
 * the view is told. SetRows replaces the whole list as a model reset, so the view drops its old
 * indexes. The owner reads the outcome from CheckedTexts or CheckedTags.
 */
#include "ui/controls/zCheckableRows.h"

#include <utility>

#include "utils/zQtText.h"

TCheckableRowsModel::TCheckableRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void TCheckableRowsModel::SetRows(std::vector<TCheckableRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

bool TCheckableRowsModel::IsChecked(int row) const { return row >= 0 && row < Count() && rows_[row].Checked; }

bool TCheckableRowsModel::SetChecked(int row, bool checked) {
  // The range is tested first because rows_[row] must not be read outside the list. An unchanged
  // mark stops here too, so dataChanged goes out only for a real change.
  if (row < 0 || row >= Count() || !rows_[row].Enabled || rows_[row].Checked == checked) return false;
  rows_[row].Checked = checked;
  const QModelIndex at = index(row);
  Q_EMIT dataChanged(at, at, {Qt::CheckStateRole});
  return true;
}

void TCheckableRowsModel::SetAllChecked(bool checked) {
  // Going through SetChecked leaves disabled rows with their marks and sends one signal per
  // changed row.
  for (int row = 0; row < Count(); ++row) SetChecked(row, checked);
}

TStringList TCheckableRowsModel::CheckedTexts() const {
  TStringList texts;
  for (const TCheckableRow& row : rows_)
    if (row.Checked) texts.push_back(row.Text);
  return texts;
}

std::vector<int> TCheckableRowsModel::CheckedTags() const {
  std::vector<int> tags;
  for (const TCheckableRow& row : rows_)
    if (row.Checked) tags.push_back(row.Tag);
  return tags;
}

int TCheckableRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

QVariant TCheckableRowsModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const TCheckableRow& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return ToQString(row.Text);
    case Qt::CheckStateRole: return static_cast<int>(row.Checked ? Qt::Checked : Qt::Unchecked);
    default: return {};
  }
}

bool TCheckableRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole ||
      !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return false;
  // Only Qt::Checked sets the mark; a partly checked value clears it. The answer is true even when
  // SetChecked left the row alone.
  SetChecked(index.row(), value.toInt() == Qt::Checked);
  return true;
}

Qt::ItemFlags TCheckableRowsModel::flags(const QModelIndex& index) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return Qt::NoItemFlags;
  // Without ItemIsEnabled the view still shows the row and its mark but takes no click on it.
  if (!rows_[static_cast<std::size_t>(index.row())].Enabled) return Qt::ItemNeverHasChildren;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

TCheckListView::TCheckListView(QWidget* parent) : QListView(parent), rows_(new TCheckableRowsModel(this)) {
  setModel(rows_);
  setUniformItemSizes(true);
}
