/*
 * Commits the active project to the repository by merging three versions: the base it was fetched
 * from, the latest one stored and the local one. CommitProjectChanges loops over attempts, each
 * loading the versions, rebuilding the change list, asking the user when needed and trying one
 * store under the lock. The version number returned by LoadMergeVersions ties the steps together,
 * because StoreUnderLock gives up when the repository has moved past it. The connection is opened
 * for loading, closed while the user decides, and opened again for storing. Window calls go
 * through one replaceable set held in a file-wide pointer.
 */
#include "repository/zCommitChanges.h"

#include <vector>

#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zVersions.h"
#include "repository/zRepository.h"
#include "repository/zRepositoryMerger.h"
#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

namespace {

// Lost locks and newer versions both use up an attempt; after the tenth the command raises an
// error.
constexpr int kCommitAttempts = 10;

// Not owned: whoever installs the windows keeps them alive until they are replaced.
IVELCommitWindows* installedWindows = nullptr;

// Takes the lock; false when another user took it between the test and the
// update, which is one more failed attempt rather than an error.
bool TakeLock(TVELRepository& repository, std::string_view fileName) {
  try {
    repository.Lock(fileName);
    return true;
  } catch (const EVELError& error) {
    // The race is recognised by the exact message text, file name included, so this wording must
    // match what Lock throws. With any other text a lost race would end the commit as an error
    // instead of leading to another attempt.
    if (error.what() == Fmt("Project \"%s\" is locked. Please try again later.", fileName)) return false;
    throw;
  }
}

// One store under the lock; true when stored. The latest version number is
// read again once the lock is held: a commit that landed between the first
// reading and the lock would otherwise be overwritten by a result that never
// saw it.
bool StoreUnderLock(TVELRepository& repository, TVELRepositoryMerger& merger, TVELRepositoryChangesList& changes,
                    const std::string& fileName, int32_t latest, const std::string& comment) {
  repository.Connect();
  TScopeExit disconnect([&] { repository.Disconnect(); });
  // The lock is tested on both sides of the version query, since another user may take it while
  // the number is being read.
  if (repository.IsLocked(fileName) || repository.GetLatestVersionNumber(fileName) != latest ||
      repository.IsLocked(fileName))
    return false;
  if (!TakeLock(repository, fileName)) return false;
  bool stored = false;
  try {
    // If the merge used version 7 and another user has stored 8 by now, nothing is written, the
    // lock is released and the caller merges again against 8.
    if (repository.GetLatestVersionNumber(fileName) == latest) {
      merger.BuildResult(changes);
      repository.CommitProject(fileName, merger.GetResultText(), comment, latest);
      stored = true;
    }
  } catch (...) {
    try {
      // The lock must go before the error travels on, while the scope guard still holds the
      // connection open; otherwise other users would stay locked out.
      repository.Unlock(fileName);
    } catch (const std::exception&) {
      // The store's own failure is the one to report.
    }
    throw;
  }
  repository.Unlock(fileName);
  return stored;
}

}  // namespace

bool TVELHeadlessCommitWindows::EnsureRepositoryLogIn(TVELRepository& repository) { return repository.IsLoggedIn(); }

IVELCommitWindows& CommitWindows() {
  static TVELHeadlessCommitWindows headless;
  return installedWindows != nullptr ? *installedWindows : headless;
}

IVELCommitWindows* InstallCommitWindows(IVELCommitWindows* windows) {
  // Handing back the previous pointer lets a caller restore it after a temporary replacement.
  IVELCommitWindows* previous = installedWindows;
  installedWindows = windows;
  return previous;
}

int32_t LoadMergeVersions(TVELRepositoryMerger& merger, std::string_view fileName, int32_t baseVersion) {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) throw EVELError("No project is open.");
  merger.LoadBaseVersion(fileName, baseVersion);
  const int32_t latest = merger.LoadLatestVersion(fileName);
  const TVELProjectDiagrams diagrams(project->Diagrams);
  // The local version is made from the open project's objects, not read from its file, so edits
  // not yet saved take part in the merge.
  merger.LoadLocalVersion(
      SaveVersionRecord(nullptr, &project->Settings, &project->DataDictionary, &project->Labels, &diagrams));
  return latest;
}

void RefreshChanges(TVELRepositoryMerger& merger, TVELRepositoryChangesList& changes) {
  // Object IDs are kept instead of pointers because FreeAll destroys the old change objects.
  std::vector<int32_t> keepLocal, keepRepository;
  for (const TVELRepositoryMergeChange* change : changes.Items<TVELRepositoryMergeChange>()) {
    if (!change->HardConflict) continue;
    if (change->ConflictResolution == kKeepLocalVersion) keepLocal.push_back(change->ObjectID);
    if (change->ConflictResolution == kKeepRepositoryVersion) keepRepository.push_back(change->ObjectID);
  }
  changes.FreeAll();
  merger.CollectChanges(changes);
  auto apply = [&changes](const std::vector<int32_t>& ids, const char* resolution) {
    // A choice is carried over only where the object is still in hard conflict. A conflict that is
    // new in this round stays unresolved, which makes the caller open the window again.
    for (int32_t id : ids)
      if (TVELRepositoryMergeChange* change = changes.FindChangeByObjectID(id); change != nullptr && change->HardConflict)
        change->ConflictResolution = resolution;
  };
  apply(keepRepository, kKeepRepositoryVersion);
  apply(keepLocal, kKeepLocalVersion);
}

bool CommitProjectChanges(TVELRepository& repository) {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) throw EVELError("No project is open.");
  std::string comment;
  const int32_t baseVersion = project->GetRepositoryVersionNumber();
  // The repository identifies a project by its bare file name, without the local folder.
  const std::string fileName = FromSystemPath(project->FileName().filename());

  if (!CommitWindows().EnsureRepositoryLogIn(repository)) return false;
  // Tested after the login step, because logging in is what sets Rights.
  if (!(repository.Rights & RightBit(TVELRepositoryRight::UpdateProject)))
    throw EVELError("Insufficient rights to update a project. Please contact the repository administrator.");

  TVELRepositoryChangesList changes;
  bool stored = false;
  {
    TVELRepositoryMerger merger(repository);
    TScopeExit cleanUp([] { HideProgress(); });
    bool first = true;
    for (int attempt = 0; attempt < kCommitAttempts && !stored; ++attempt) {
      if (first) ShowProgress("Connecting to the repository and collecting changes...");
      int32_t latest = 0;
      {
        // The inner scope ends the connection before the commit window opens, so none is held
        // while the user thinks.
        repository.Connect();
        TScopeExit disconnect([&] { repository.Disconnect(); });
        latest = LoadMergeVersions(merger, fileName, baseVersion);
      }
      RefreshChanges(merger, changes);
      // The first attempt shows the window in any case. A later one merges silently unless the
      // newer version brought conflicts without a resolution.
      if (first || changes.CountUnresolvedConflicts() > 0) {
        if (!first) {
          HideProgress();
          ShowInfo("Another user committed changes to the project in the meantime. This resulted in one or more "
                   "new potential conflicts. Please resolve these conflicts in the next dialog.");
        }
        first = false;
        std::string memo = comment;
        HideProgress();
        if (!CommitWindows().ShowCommitChanges(changes, merger, memo)) return false;
        comment = memo;
        // OK in the window is not enough: an unresolved conflict must stop here, before the merger
        // builds a result from the list.
        changes.RequireAllResolved();
        ShowProgress("Connecting to the repository and saving project to the repository...");
      }
      stored = StoreUnderLock(repository, merger, changes, fileName, latest, comment);
    }
  }
  if (!stored)
    throw EVELError("Project is locked by another user. Changes not saved in the repository. Please try again later.");
  ShowInfo("Changes are saved in the repository. Latest version of the project will be loaded now.");
  return true;
}
