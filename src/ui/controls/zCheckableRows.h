#pragma once
// The check lists of the windows that ask which of some names to take
// (diagrams, labels, target entities, a caller's items): one row per name,
// each checked or not and, when disabled, fixed as it is. A list view shows
// the rows; the window reads what is checked.
#include <QAbstractListModel>
#include <QListView>

#include <string>
#include <vector>

#include "utils/zStringUtils.h"

struct TCheckableRow {
  std::string Text;
  bool Checked = false;
  // A disabled row shows its mark and cannot be changed.
  bool Enabled = true;
  // The caller's own number for the row (an index into its list).
  int Tag = -1;
};

class TCheckableRowsModel : public QAbstractListModel {
public:
  explicit TCheckableRowsModel(QObject* parent = nullptr);

  // The rows replaced as a whole.
  void SetRows(std::vector<TCheckableRow> rows);
  const std::vector<TCheckableRow>& Rows() const { return rows_; }
  int Count() const { return static_cast<int>(rows_.size()); }
  bool IsChecked(int row) const;
  // What a click on the row's box does; a disabled row or one outside the
  // list is left as it is. False when nothing changed.
  bool SetChecked(int row, bool checked);
  // Every enabled row.
  void SetAllChecked(bool checked);
  // The texts of the checked rows and their tags, in row order.
  TStringList CheckedTexts() const;
  std::vector<int> CheckedTags() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  std::vector<TCheckableRow> rows_;
};

// A list view over a model of its own.
class TCheckListView : public QListView {
public:
  explicit TCheckListView(QWidget* parent = nullptr);
  TCheckableRowsModel& Rows() const { return *rows_; }

private:
  TCheckableRowsModel* rows_;
};
