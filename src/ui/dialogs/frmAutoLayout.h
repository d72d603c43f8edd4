#pragma once
// "Layout diagram": the layout method, grouping and options, tried on a
// hidden copy of the diagram shown as a scaled preview; on OK the options go
// to the project and a generated layout onto the diagram.
#include <memory>

#include "ui/controls/frmSTD.h"
#include "ui/dialogs/zLayoutDialogSetup.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TVELDiagram;
class TVELLabeledComboBox;
class TVELLabeledIntegerEdit;

class TFormAutolayout : public TFormSTD {
public:
  // The working diagram is made here and leaves the project with the form.
  TFormAutolayout(QWidget* parent, TVELDiagram& target);
  ~TFormAutolayout() override;

  bool LayoutGenerated = false;
  TVELDiagram* TargetPanel;

  QGroupBox* rgLayoutMethod = nullptr;
  std::vector<QRadioButton*> MethodButtons;
  QGroupBox* gpLayoutOptions = nullptr;
  QCheckBox* chStraightenLines = nullptr;
  QCheckBox* chAutosizeControls = nullptr;
  QPushButton* bRegenerateLayout = nullptr;
  QGroupBox* rgGrouping = nullptr;
  std::vector<QRadioButton*> GroupingButtons;
  QGroupBox* gpGroupingOptions = nullptr;
  TVELLabeledIntegerEdit* eMinControlsPerGroup = nullptr;
  TVELLabeledIntegerEdit* eMaxControlsPerGroup = nullptr;
  QGroupBox* gpHierarchicalLayoutMethodOptions = nullptr;
  TVELLabeledComboBox* cbDirection = nullptr;
  QWidget* pPaintBox = nullptr;
  QWidget* pbdiagram = nullptr;

  TVELDiagram& WorkPanel() const { return work_->Diagram(); }
  const std::vector<TDGControl*>& LaidOutControls() const { return work_->LaidOutControls(); }
  TLayoutPreview Preview() const { return preview_; }
  // The method's index (TVELLayoutMethod), -1 when none is selected.
  int SelectedMethod() const;
  TLayoutDialogValues Values() const;
  void SaveSettings(TVELSettingsList& settings) const;
  void GenerateLayout();
  void UpdateDirectionEnabled();
  void PaintPreview();
  // Draws the working diagram on the paint box.
  void DrawPreview(QPainter& painter);

protected:
  void InitControls() override;
  void ApplyChanges() override;
  void AfterShow() override;

private:
  std::unique_ptr<TLayoutWorkDiagram> work_;
  TLayoutPreview preview_;
  bool painting_ = false;
};

// True when the dialog closed with OK. The project's change notifications
// stay off while it is open and come back however it ends.
bool ShowAutoLayoutDialog(TVELDiagram& panel);
