#pragma once
// The properties a table's details show, and the five lists shown under
// them, each with its flag and its own property selection.
#include <array>

#include "ui/controls/frmSTD.h"
#include "utils/zStringUtils.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TVELDualListBox;
class TVELReportLists;
class TVELSettingsList;

class TFormSelectTableProperties : public TFormSTDDialog {
public:
  TFormSelectTableProperties(QWidget* parent, TVELSettingsList& settings, TVELReportLists& lists);

  QLabel* lInfo = nullptr;
  TVELDualListBox* DualListBox = nullptr;
  // Columns, relationships, indexes, constraints, triggers.
  std::array<QCheckBox*, 5> chLists{};
  std::array<QPushButton*, 5> bConfigure{};
  // Working copies of the five sub-list selections; the report lists get
  // them back only on OK.
  std::array<TStringList, 5> WorkingLists;

  // Writes the five flags and the table details selection.
  void StoreSelections();
  // The working lists back into the report lists.
  void CommitWorkingLists();

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  void ConfigureClick(int row);
  TVELSettingsList& settings_;
  TVELReportLists& lists_;
};

bool ShowTableProperties(TVELSettingsList& documentSettings, TVELReportLists& lists);
