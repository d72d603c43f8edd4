#pragma once
// The model-wide text search: what to find (and replace by), how, and in
// which properties of which kinds; and the two commands built on it.
#include <QCheckBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "model/zNamedObject.h"
#include "project/zSearchReplace.h"
#include "ui/controls/frmSTD.h"

class TVELLabeledEdit;
class TVELDatabaseSettings;

class TFormSearchAndReplace : public TFormSTD {
public:
  TFormSearchAndReplace(QWidget* parent, bool searchOnly);

  QTabWidget* PageControl = nullptr;
  QWidget* tsSearch = nullptr;
  QWidget* tsScope = nullptr;
  QGroupBox* gbSearchAndReplace = nullptr;
  TVELLabeledEdit* eSearch = nullptr;
  TVELLabeledEdit* eReplace = nullptr;
  QGroupBox* gbOptions = nullptr;
  QCheckBox* chCaseSensitive = nullptr;
  QCheckBox* chWholeWordsOnly = nullptr;
  QCheckBox* chRegularExpression = nullptr;
  QToolButton* sbCheckAll = nullptr;
  QToolButton* sbUncheckAll = nullptr;
  QTreeWidget* tvScope = nullptr;

  void CheckAll(bool checked);

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  bool searchOnly_;
};

// The options of the current run: the kept ones live in ProgramOptions().
const TVELSearchOptions& CurrentSearchOptions();
const std::vector<std::string>& ChosenSearchScopeKeys();

// True when accepted; the options above then hold the dialog's values.
bool ShowSearchAndReplace(bool searchOnly);

// Search: every hit goes to onHit as kind 0 with its marked text.
void SearchCommand(const TVELMessageEvent& onHit);
// Search and replace: the hits in the results window, then the replacement
// of the ticked ones as one undo step.
void SearchAndReplaceCommand();
