#pragma once
// "Display preferences": the project-wide look of the diagrams, one control
// per stored key, with the entity settings shown live on an example entity
// that stands on a canvas of its own, outside the model.
#include <map>
#include <memory>
#include <string>

#include <QImage>

#include "ui/controls/frmSimple.h"
#include "utils/zGraphicUtils.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class TDGEntityControl;
class TDGPanel;
class TVELEntity;
class TVELLabeledColorPicker;
class TVELLabeledEdit;
class TVELLabeledFontPicker;
class TVELProject;

class TFormDisplayPreferences : public TFormSimple {
public:
  TFormDisplayPreferences(QWidget* parent, TVELProject& project);
  ~TFormDisplayPreferences() override;

  TVELProject& Project;
  QTabWidget* PageControl = nullptr;
  QWidget* gbViews = nullptr;
  QLabel* ExampleImage = nullptr;
  QImage Example;
  TDGEntityControl* ExampleShape = nullptr;

  // The control of a key by the name the preference table gives it.
  QWidget* Control(const std::string& name) const;
  TVELLabeledFontPicker* FontPicker(const std::string& name) const;
  TVELLabeledColorPicker* ColorPicker(const std::string& name) const;
  QCheckBox* CheckBox(const std::string& name) const;
  TVELLabeledEdit* Edit(const std::string& name) const;
  QComboBox* Combo(const std::string& name) const;
  QButtonGroup* Radios(const std::string& name) const;

  void InitControls() override;
  // Rows and groups at their places: the entity groups and the
  // "Other objects" groups as labelled rows, the miscellaneous panel in rows.
  void ArrangeControls();
  QGroupBox* Group(const char* name) const;
  void DrawExample();
  void UpdateIndicatorEdits();
  // Writes the table, pushes it into the diagrams and recolours the shapes
  // that still showed an old default.
  void WritePreferences();
  void done(int result) override;

private:
  std::map<std::string, QWidget*> controls_;
  std::map<std::string, QButtonGroup*> radios_;
  // The fonts as stored, so that what the user did not touch writes back
  // exactly as it was read.
  std::map<std::string, TFont> fonts_;
  std::unique_ptr<TVELEntity> exampleEntity_;
  std::unique_ptr<TDGPanel> exampleCanvas_;
};

bool ShowDisplayPreferences();
