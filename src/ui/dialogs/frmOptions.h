#pragma once
// "Options": the application options held in memory (grid, page dividers,
// object display, confirmations, start-up, object browser, application font,
// the three folders and the foreign-key options). OK checks, then stores.
#include "ui/controls/frmSimple.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class TVELLabeledColorPicker;
class TVELLabeledComboBox;
class TVELLabeledDirectoryPicker;
class TVELLabeledEdit;
class TVELLabeledFontPicker;
class TVELLabeledIntegerEdit;

class TFormOptions : public TFormSimple {
public:
  explicit TFormOptions(QWidget* parent);

  QTabWidget* PageControl = nullptr;
  QWidget* tsEnvironment = nullptr;
  QWidget* tsDirectories = nullptr;
  QWidget* tsForeignKeys = nullptr;

  QGroupBox* gbDiagramWindow = nullptr;
  QGroupBox* gbObjects = nullptr;
  QGroupBox* gbMiscellaneous = nullptr;
  QGroupBox* gbProject = nullptr;
  QGroupBox* gbObjectBrowser = nullptr;
  QGroupBox* gbApplicationFont = nullptr;
  QGroupBox* gbDataDirectory = nullptr;
  QGroupBox* gbPackagesDirectory = nullptr;
  QGroupBox* gbLogFilesDirectory = nullptr;
  QGroupBox* gbFKGeneration = nullptr;
  QGroupBox* gbFKPropagation = nullptr;

  QCheckBox* chDisplayGrid = nullptr;
  TVELLabeledIntegerEdit* eGridSize = nullptr;
  QCheckBox* chPageDividers = nullptr;
  TVELLabeledColorPicker* eGridPointColor = nullptr;
  QCheckBox* chSnapToGrid = nullptr;
  QCheckBox* chAutoSizeEntities = nullptr;
  QCheckBox* chShadows = nullptr;
  QCheckBox* chConfirmDeletions = nullptr;
  QCheckBox* chAutoOpen = nullptr;
  QCheckBox* chDisplaySchemaNamesInObjectBrowser = nullptr;
  QCheckBox* chUseDefaultFont = nullptr;
  TVELLabeledFontPicker* eCustomAppFont = nullptr;

  QLabel* lDataDirectory = nullptr;
  QLabel* lPackagesDirectory = nullptr;
  QLabel* lLogFilesDirectory = nullptr;
  TVELLabeledDirectoryPicker* eDataDirectory = nullptr;
  TVELLabeledDirectoryPicker* ePackagesDirectory = nullptr;
  TVELLabeledDirectoryPicker* eLogFilesDirectory = nullptr;

  TVELLabeledEdit* eFKColumnNameTemplate = nullptr;
  TVELLabeledComboBox* cbNameConflictResolution = nullptr;
  QCheckBox* chFKPropagateOnDelete = nullptr;
  QCheckBox* chAutoCreateFK = nullptr;

  void InitControls() override;
  // The refusals of OK; each focuses the control it names.
  void Validate();
  void StoreOptions();
  void UpdateEnabled();
  // Groups as labelled rows stacked down their page; the form follows the
  // environment page's height.
  void ArrangeGroups();
  // Each folder under its explanation; the explanations wrap to the group.
  void ArrangeFolderGroups();
  void done(int result) override;

protected:
  void FormShow() override;
};

// True on OK: the options in memory then hold the new values, and the caller
// pushes them into the open diagrams.
bool ShowOptions();
