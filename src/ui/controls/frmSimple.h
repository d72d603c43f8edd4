#pragma once
// The base of the simple dialogs and of the object editors: OK, Cancel and a
// Help button that descendants wire themselves, the main window's font, and
// a place remembered per form name.
#include "ui/controls/zBaseForm.h"

class TFormSimple : public TVELBaseForm {
public:
  explicit TFormSimple(QWidget* parent, const char* formName = "FormSimple");
  // Stores the place. A descendant's own SavePosition is not reached from
  // here: by now the object is a TFormSimple again.
  ~TFormSimple() override;

protected:
  // Position, screen check, buttons, InitControls, FormShow.
  void DoShow() override;
  // Reads the place when the form is in its normal state and a main window
  // exists; errors keep whatever was read before them.
  void LoadPosition() override;
  // Writes the place when the form is in its normal state; errors are
  // swallowed.
  void SavePosition() override;
};
