#pragma once
// The editor options dialog: the general options in an inspector and the
// look of each highlighted element. OK replaces both global texts.
#include <string>

#include "elements/zSettingsList.h"
#include "ui/controls/frmSTD.h"

class QCheckBox;
class QTabWidget;
class TVELInfoLabel;
class TVELLabeledColorPicker;
class TVELLabeledComboBox;
class TVELSettingsListInspector;

class TFormEditorOptions : public TFormSTDDialog {
public:
  explicit TFormEditorOptions(QWidget* parent);

  TVELInfoLabel* InfoLabel;
  QTabWidget* Pages;
  QWidget* tsGeneral;
  QWidget* tsColors;
  TVELSettingsListInspector* Inspector;
  TVELLabeledComboBox* cbElement;
  QWidget* gbElement;
  QCheckBox* cbBold;
  QCheckBox* cbItalic;
  QCheckBox* cbUnderline;
  TVELLabeledColorPicker* cpText;
  TVELLabeledColorPicker* cpBackground;

  // The element the colours page shows; empty before the first is shown.
  const std::string& ShownElement() const { return shownElement_; }
  // Stores the shown element's controls, then shows the combo's element.
  void ElementSwitch();

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  void StoreShownElement();
  void PageChanged(int index);

  std::string shownElement_;
  TVELSettingsList options_;
  TVELSettingsList styles_;
};
