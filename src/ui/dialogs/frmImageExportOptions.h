#pragma once
// The choices of "Export as image...": shadows, white background and whether
// only the selected objects are drawn. The command reads the boxes after OK.
#include "ui/controls/frmSimple.h"

class QCheckBox;

class TFormImageExportOptions : public TFormSimple {
public:
  explicit TFormImageExportOptions(QWidget* parent);

  QWidget* Panel2 = nullptr;
  QCheckBox* cbShadows = nullptr;
  QCheckBox* cbWhiteBackground = nullptr;
  QCheckBox* cbSelectedOnly = nullptr;
};
