#pragma once
// The query builder: the model's tables listed at the right are dragged onto
// the work area, their fields linked and chosen in the field grid, and the
// SELECT statement they make is shown below; the grid editor takes it into a
// view's code on OK.
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/frmSimple.h"
#include "utils/zStringUtils.h"

class TQueryWorkArea;
class TVELDataDictionary;

class TFormQueryBuilder : public TFormSimple {
public:
  // The model whose tables are offered; none: the active project's.
  explicit TFormQueryBuilder(QWidget* parent, TVELDataDictionary* model = nullptr);
  ~TFormQueryBuilder() override;

  TQueryWorkArea* GSCQBWorkArea = nullptr;
  QSplitter* Splitter1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QTableWidget* GSCQBGrid = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPlainTextEdit* SQLCommand = nullptr;
  // Parallel to the items of the table list.
  std::vector<int32_t> EntityIDs;

  // The memo's lines joined by CR LF.
  std::string SQLText() const;

  void GSCQBWorkAreaGetTableFields(const std::string& table, TStringList& fields);
  void GSCQBWorkAreaRemoveTable(const std::string& table);
  void GSCQBWorkAreaChange();
  void CheckBox1Click();

protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FillFieldGrid();
  void FieldCellChanged(int row, int column);
  TVELDataDictionary* model_;
  QPoint pressAt_;
  bool pressed_ = false;
  bool fillingGrid_ = false;
};

