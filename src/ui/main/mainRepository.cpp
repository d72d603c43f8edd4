// The main window's repository menu: every command works on a repository
// object of its own, made from the connection settings, and the commands
// that bring a version to the desktop end in the same fetch.
#include <QCoreApplication>
#include <QThread>

#include "project/zProject.h"
#include "repository/zCommitChanges.h"
#include "repository/zRepository.h"
#include "repository/zRepositorySettings.h"
#include "ui/controls/zSecretHooks.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmAddProjectToRepository.h"
#include "ui/dialogs/frmCommitChanges.h"
#include "ui/dialogs/frmRepositoryLogIn.h"
#include "ui/dialogs/frmRepositoryProjects.h"
#include "ui/dialogs/frmSetupRepositoryDatabaseConnection.h"
#include "ui/dialogs/zRepositoryWindowRules.h"
#include "ui/main/main.h"
#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

namespace {

std::string ActiveRepositoryFileName(const TVELProject* project) {
  return project != nullptr ? FromSystemPath(project->FileName().filename()) : std::string();
}

}  // namespace

void TFormMain::InstallRepositoryHooks() {
  // Tests and batch runs that put secret hooks of their own keep them.
  if (!AppContext().SecretLookup) {
    secretHooks_ = std::make_unique<TVELSecretHooks>(MakeKeychainSecretBackend());
    secretHooks_->Install();
  }
  commitWindows_ = std::make_unique<TVELQtCommitWindows>();
  previousCommitWindows_ = InstallCommitWindows(commitWindows_.get());
}

void TFormMain::RemoveRepositoryHooks() {
  if (secretHooks_) TVELSecretHooks::Uninstall();
  secretHooks_.reset();
  if (commitWindows_) InstallCommitWindows(previousCommitWindows_);
  commitWindows_.reset();
}

void TFormMain::FetchRepositoryProject(TVELRepository& repository, const std::string& fileName) {
  // A name from the shared repository is joined to the working folder: one
  // that would leave it is refused before anything is closed or written.
  CheckFetchedFileName(fileName);
  std::string text;
  {
    ShowProgress("Fetching project from the repository. Please wait...");
    const TScopeExit done([&repository] {
      repository.Disconnect();
      HideProgress();
    });
    repository.Connect();
    if (TVELProject* project = projects_->ActiveProject) {
      const int32_t latest = repository.GetLatestVersionNumber(fileName);
      if (FetchAsksBeforeOverwrite(*project, latest)) {
        HideProgress();
        if (!Confirm("You may have made changes locally. Continue and overwrite the local changes?")) return;
        ShowProgress("Fetching project from the repository. Please wait...");
      }
      project->Close();
    }
    int32_t version = 0;
    repository.GetLatestVersion(fileName, version, text);
  }
  const std::filesystem::path file = WriteFetchedProject(repository.GetWorkingFolder(), fileName, text);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QThread::msleep(500);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  OpenProject(file);
}

void TFormMain::OpenFromRepository() {
  auto repository = NewWindowRepository(*repositorySettings_);
  const std::string fileName = ShowRepositoryProjects(*repository);
  if (fileName.empty()) return;
  CheckFetchedFileName(fileName);
  if (projects_->ActiveProject != nullptr && !CloseProject()) return;
  FetchRepositoryProject(*repository, fileName);
}

void TFormMain::AddProjectToRepository() {
  auto repository = NewWindowRepository(*repositorySettings_);
  const std::string fileName = AddActiveProjectToRepository(*repository);
  if (fileName.empty()) return;
  ShowInfo("Your active project was added to the repository. The project will now be closed and the repository "
           "version will be loaded.");
  if (TVELProject* project = projects_->ActiveProject) project->Close();
  FetchRepositoryProject(*repository, fileName);
}

void TFormMain::CreateRepositoryItems() {
  QAction* open = MenuItem("&Repository/Open project from repository...");
  WireItem(open, [this] { OpenFromRepository(); });
  WireItem(MenuItem("&Repository/Repository projects..."), [open] { open->trigger(); });
  WireItem(MenuItem("&Repository/Add active project to repository..."), [this] { AddProjectToRepository(); });
  WireItem(MenuItem("&Repository/Commit project changes..."), [this] {
    auto repository = NewWindowRepository(*repositorySettings_);
    if (!CommitProjectChanges(*repository)) return;
    const std::string fileName = ActiveRepositoryFileName(projects_->ActiveProject);
    if (TVELProject* project = projects_->ActiveProject) project->Close();
    FetchRepositoryProject(*repository, fileName);
  });
  WireItem(MenuItem("&Repository/Get latest version from repository..."), [this] {
    auto repository = NewWindowRepository(*repositorySettings_);
    if (!ShowRepositoryLogIn(*repository)) return;
    const std::string fileName = ActiveRepositoryFileName(projects_->ActiveProject);
    if (!fileName.empty()) FetchRepositoryProject(*repository, fileName);
  });
  WireItem(MenuItem("&Repository/Show project history..."), [this] {
    auto repository = NewWindowRepository(*repositorySettings_);
    const std::string fileName = ActiveRepositoryFileName(projects_->ActiveProject);
    if (!fileName.empty()) ShowRepositoryProjectHistory(*repository, fileName);
  });
  WireItem(MenuItem("&Repository/Change password..."), [this] {
    auto repository = NewWindowRepository(*repositorySettings_);
    ShowChangePassword(*repository);
  });
  WireItem(MenuItem("&Repository/Set up repository database connection..."), [this] {
    if (!ShowRepositorySetup(*repositorySettings_)) return;
    LoadRepositorySettings(*repositorySettings_);
    RefreshUserInterface();
  });
}
