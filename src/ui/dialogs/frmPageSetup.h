#pragma once
// "Page setup": the paper of the project's diagrams.
#include "ui/controls/frmSTD.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class TVELProject;

class TFormPageSetup : public TFormSTD {
public:
  TFormPageSetup(QWidget* parent, TVELProject& project);

  TVELProject& Project;
  QGroupBox* gbPaperSize = nullptr;
  QComboBox* cbPaperSize = nullptr;
  QSpinBox* eCustomWidth = nullptr;
  QSpinBox* eCustomHeight = nullptr;
  QGroupBox* rgPaperOrientation = nullptr;
  QButtonGroup* Orientations = nullptr;

  void InitControls() override;

protected:
  void ApplyChanges() override;

private:
  void UpdateCustomEdits();
};

// The command for the active project; true when the dialog closed with OK
// (the settings are then written and applied to every diagram).
bool ShowPageSetup(QWidget* mainWindow = nullptr);
