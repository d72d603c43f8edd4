#pragma once
// The order of the two criteria, key membership and being required, by which
// every entity of the model has its attributes sorted. The order is kept in
// the program options.
#include <QListWidget>
#include <QToolButton>

#include "ui/controls/frmSimple.h"

class QLabel;
class TVELDataDictionary;

class TFormSortAttributes : public TFormSimple {
public:
  explicit TFormSortAttributes(QWidget* parent);

  QLabel* lCaption = nullptr;
  QListWidget* lbCriteria = nullptr;
  QToolButton* sbUp = nullptr;
  QToolButton* sbDown = nullptr;

  void InitControls() override;
  void sbUpClick();
  void sbDownClick();
  // OK writes the option; Cancel leaves it.
  void done(int result) override;

protected:
  void FormShow() override;

private:
  void Swap(int row, int other);
};

// Runs the dialog and, after OK, sorts every entity of the model by the
// option in one undo action; true when the dialog closed with OK, also when
// nothing had to move.
bool SortAttributes(TVELDataDictionary& model);
