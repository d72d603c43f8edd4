#pragma once
// How the database is altered from the model: the connection or the script
// file, the options of the alter script, the generation directive and
// whether the model is archived first. The values live in the project's
// AltDB_DBParams and AltDB_Options.
#include <QCheckBox>
#include <QTabWidget>

#include "ui/controls/frmSimple.h"

class TFrameLoadDatabase;
class TVELInfoLabel;
class TVELLabeledComboBox;
class TVELProject;
class TVELSettingsListInspector;

class TFormAlterDatabase : public TFormSimple {
public:
  static constexpr const char* kHelpTopic = "Updatingdatabase1";

  TFormAlterDatabase(QWidget* owner, TVELProject& project);

  TVELInfoLabel* lInfo = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* tsGeneral = nullptr;
  QWidget* tsOptions = nullptr;
  QWidget* tsConditionalGeneration = nullptr;
  TFrameLoadDatabase* Frame = nullptr;
  TVELSettingsListInspector* Inspector = nullptr;
  TVELInfoLabel* VELInfoLabel2 = nullptr;
  TVELLabeledComboBox* cbGenerationDirective = nullptr;
  QCheckBox* chArchiveModel = nullptr;

  void InitControls() override;
  // Validates the connection and writes both lists and the directive
  // history; raises the frame's message for a missing parameter.
  void StoreOptions();
  // An OK whose StoreOptions raises keeps the window open with the message.
  void done(int result) override;
  void ArrangeButtons() override;

private:
  TVELProject& project_;
};

// The active project's options; true on OK.
bool ShowAlterDatabaseOptions();
