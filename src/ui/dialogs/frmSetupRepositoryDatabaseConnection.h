#pragma once
// Where the repository is: its database type and connection parameters and
// the working folder, written to the settings store. A password goes to the
// application's secret store, never to the settings.
#include "ui/controls/frmSTD.h"

class QLabel;
class QTabWidget;
class TFrameLoadDatabase;
class TVELLabeledDirectoryPicker;
class TVELSettingsList;

class TFormSetupRepositoryDatabaseConnection : public TFormSTDDialog {
public:
  TFormSetupRepositoryDatabaseConnection(QWidget* parent, TVELSettingsList& list);

  QLabel* lInfo = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* tsRepositoryDatabase = nullptr;
  QWidget* tsWorkingFolder = nullptr;
  QWidget* pEval = nullptr;
  QLabel* lStandardRepository = nullptr;
  QLabel* lDatabase = nullptr;
  QWidget* pRepositoryDatabase = nullptr;
  TFrameLoadDatabase* Frame = nullptr;
  QLabel* gpDataDirectory = nullptr;
  TVELLabeledDirectoryPicker* eWorkingFolder = nullptr;
  QLabel* lRepositoryAdmin = nullptr;
  // Shown after OK when the keychain did not keep the password.
  bool PasswordKeptForRunOnly = false;

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  void ParametersLoading(TVELSettingsList& values);

  TVELSettingsList& list_;
};

// The address of the page on making a repository database; the links that
// lead there stay hidden while it is empty.
extern const char* const kRepositoryPageAddress;
// True when closed with OK; the window writes the settings store only.
bool ShowRepositorySetup(TVELSettingsList& list);
