#pragma once
// The large modal window around one code editor, for code that needs room.
#include "ui/controls/frmSTD.h"

class TVELEditor;

class TFormExtendedEditor : public TFormSTD {
public:
  explicit TFormExtendedEditor(QWidget* parent);
  TVELEditor* Editor;

protected:
  // The options may have changed since the caller applied them.
  void InitControls() override;
};
