#pragma once
// "Resize image": the size a diagram picture is written at, the current size
// shown above it; with the aspect ratio kept, each edit follows the other.
#include "ui/controls/frmSimple.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class TVELLabeledIntegerEdit;

class TFormResizeBitmap : public TFormSimple {
public:
  TFormResizeBitmap(QWidget* parent, int width, int height);

  int CurrentWidth;
  int CurrentHeight;
  double AspectRatio;

  QWidget* Panel2 = nullptr;
  QGroupBox* gbCurrentSize = nullptr;
  QLabel* lCurrentSize = nullptr;
  QGroupBox* gbNewSize = nullptr;
  TVELLabeledIntegerEdit* eWidth = nullptr;
  TVELLabeledIntegerEdit* eHeight = nullptr;
  QCheckBox* cbPreserveAspectRatio = nullptr;

  void WidthChanged();
  void HeightChanged();

protected:
  void InitControls() override;
  void FormShow() override;
};

// True on OK, with the size typed in the two variables.
bool ShowResizeImageDialog(int width, int height, int& newWidth, int& newHeight);
