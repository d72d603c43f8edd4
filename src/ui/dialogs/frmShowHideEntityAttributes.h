#pragma once
// "Show/hide attributes": which attributes one entity shape leaves out.
// Attributes a hiding rule hides on the shape's diagram show unchecked and
// cannot be checked; they are never stored on the shape. Not recorded for undo.
#include <map>

#include "ui/controls/frmSTD.h"

class QLabel;
class QToolButton;
class TDGEntityControl;
class TVELFilteredListBox;
class TVELObject;
class TVELLabeledFilterComboBox;

class TFormShowHideEntityAttributes : public TFormSTDDialog {
public:
  TFormShowHideEntityAttributes(QWidget* parent, TDGEntityControl& shape);

  TDGEntityControl& Shape;
  QToolButton* sbSelectAll = nullptr;
  QToolButton* sbDeselectAll = nullptr;
  QLabel* lSelected = nullptr;
  TVELLabeledFilterComboBox* cbFilter = nullptr;
  QToolButton* sbFilter = nullptr;
  QLabel* lFilter = nullptr;
  TVELFilteredListBox* List = nullptr;

  void InitControls() override;

protected:
  void ApplyChanges() override;

private:
  // After every fill of the list: rule-hidden items off and locked, the
  // others checked unless the shape hides them.
  void MarkItems();
  void SetShownChecks(bool checked);
  // The check of every shown item, by its attribute.
  void TakeChecks();
  std::map<const TVELObject*, bool> checks_;
};

void ShowHideEntityAttributes(TDGEntityControl& shape);
