#pragma once
// Edits the find-and-replace rules of a comparison as a grid of rules. The
// grid writes straight into the dialog's rule objects, so the caller's text
// changes only through OK.
#include <string>

#include "ui/controls/frmSTD.h"
#include "ui/controls/zGrid.h"

class TVELComparisonRules;
class TVELInfoLabel;

// Text cells edit in place; the three flags toggle by a click or Space and
// take no typing.
class TVELComparisonRulesGrid : public TVELGrid {
public:
  explicit TVELComparisonRulesGrid(QWidget* parent = nullptr);
  bool CanEditCell(const TVELGridNode* node, int column) const override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFormComparisonRules : public TFormSTD {
public:
  // The rules stay the caller's.
  TFormComparisonRules(QWidget* owner, TVELComparisonRules& rules);
  ~TFormComparisonRules() override;

  TVELInfoLabel* VELInfoLabel1 = nullptr;
  QWidget* pComparisonRules = nullptr;
  TVELComparisonRulesGrid* Grid = nullptr;

  void InitControls() override;
  // "New rule" appended and focused.
  void AddNewRule();
  // The focused rule goes; nothing without one.
  void DeleteFocusedRule();

private:
  void GridButtonClick(QObject* button);
  TVELComparisonRules& rules_;
};

// True on OK, with the text rewritten from the edited rules; Cancel leaves it.
bool EditComparisonRules(std::string& rulesText);
