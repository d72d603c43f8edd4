#pragma once
// Puts the pending key pairs of the relationship editor in another order:
// by hand with the up and down buttons, or in the order of the parent's
// attributes. Each item carries its pair; the text only shows it, so a name
// that holds "<->" cannot mislead the order OK writes.
#include <QListWidget>
#include <QToolButton>

#include "ui/controls/frmSimple.h"

class QLabel;
class TLinkedAttributePairs;
class TVELRelationship;

class TFormArrangeLinkedAttributesOrder : public TFormSimple {
public:
  TFormArrangeLinkedAttributesOrder(QWidget* parent, TVELRelationship& relationship, TLinkedAttributePairs& pairs);

  QLabel* lCaption = nullptr;
  QListWidget* lbPairs = nullptr;
  QToolButton* sbUp = nullptr;
  QToolButton* sbDown = nullptr;
  QPushButton* bAutoArrange = nullptr;

  void sbUpClick();
  void sbDownClick();
  // Changes the pairs at once: Cancel keeps it.
  void bAutoArrangeClick();
  void done(int result) override;

protected:
  void FormShow() override;

private:
  void Fill();
  void Swap(int row, int other);

  TVELRelationship& relationship_;
  TLinkedAttributePairs& pairs_;
};

// Runs the dialog on the panel's pairs; true when it closed with OK.
bool ArrangeLinkedAttributesOrder(TVELRelationship& relationship, TLinkedAttributePairs& pairs);
