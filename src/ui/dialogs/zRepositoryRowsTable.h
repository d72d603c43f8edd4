#pragma once
// The read-only grid of repository rows that the projects and history
// windows show: one row per row object, columns by their "ep_" property,
// integer columns sorted as numbers and text columns ignoring case.
#include <QTableWidget>
#include <string>
#include <vector>

#include "repository/zRepository.h"

struct TRepositoryRowsColumn {
  const char* Caption;
  const char* Property;
  bool Integer;
  int Width;
};

class TRepositoryRowsTable : public QTableWidget {
public:
  TRepositoryRowsTable(QWidget* parent, std::vector<TRepositoryRowsColumn> columns);

  // Shows the rows; the table refers to them, the caller keeps them.
  void ShowRows(const TVELRepositoryRows& rows);
  // The row object of the current row; none without one.
  TVELNamedObject* FocusedRow() const;
  void FocusFirstRow();
  void SortByColumn(int column);

  int SortedColumn() const { return sortedColumn_; }
  bool SortedAscending() const { return sortedAscending_; }

private:
  std::vector<TRepositoryRowsColumn> columns_;
  std::vector<TVELNamedObject*> objects_;
  int sortedColumn_ = -1;
  bool sortedAscending_ = true;
};
