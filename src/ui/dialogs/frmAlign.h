#pragma once
// "Align": the horizontal and vertical alignment of the selected shapes; the
// chosen item of each group is its alignment code.
#include "ui/controls/frmSimple.h"

class QButtonGroup;
class QGroupBox;

class TFormAlign : public TFormSimple {
public:
  explicit TFormAlign(QWidget* parent);

  QGroupBox* rgHorizontal = nullptr;
  QGroupBox* rgVertical = nullptr;
  QButtonGroup* HorizontalItems = nullptr;
  QButtonGroup* VerticalItems = nullptr;

  int HorizontalCode() const;
  int VerticalCode() const;
};

// The command for the selection of the active diagram: the dialog, then one
// undoable action "aligning".
void AlignSelection();
