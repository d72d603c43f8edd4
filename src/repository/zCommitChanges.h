#pragma once
// The commit command: stores the active repository project as the next
// version of the repository, merged with what other users stored since the
// local copy was fetched. The user reviews the local changes, settles the
// hard conflicts and writes a comment in the commit window; the result is
// built and stored only under the repository lock, and only while the
// version it was merged against is still the latest.
#include <cstdint>
#include <string>
#include <string_view>

class TVELRepository;
class TVELRepositoryChangesList;
class TVELRepositoryMerger;

// The windows the command opens. The windows install their own; without one
// nobody logs in and the commit window answers Cancel.
class IVELCommitWindows {
public:
  virtual ~IVELCommitWindows() = default;
  // Logs in when nobody is logged in yet; false when the user gave up.
  virtual bool EnsureRepositoryLogIn(TVELRepository& repository) = 0;
  // The commit window over the change list; the comment comes in as typed
  // before and goes out as typed now. True for OK.
  virtual bool ShowCommitChanges(TVELRepositoryChangesList& changes, TVELRepositoryMerger& merger,
                                 std::string& comment) = 0;
  // The resolve window over the hard conflicts, opened from the commit
  // window; resolutions are written into the changes as they are chosen.
  virtual bool ShowResolveConflicts(TVELRepositoryChangesList& changes, TVELRepositoryMerger& merger) = 0;
};

class TVELHeadlessCommitWindows : public IVELCommitWindows {
public:
  bool EnsureRepositoryLogIn(TVELRepository& repository) override;
  bool ShowCommitChanges(TVELRepositoryChangesList&, TVELRepositoryMerger&, std::string&) override { return false; }
  bool ShowResolveConflicts(TVELRepositoryChangesList&, TVELRepositoryMerger&) override { return false; }
};

// The installed windows; the headless ones when none is installed.
IVELCommitWindows& CommitWindows();
// The caller keeps the windows alive (nullptr: the headless ones again);
// returns the ones replaced.
IVELCommitWindows* InstallCommitWindows(IVELCommitWindows* windows);

// True when a new version was stored; false when the user did not log in or
// cancelled. Raises when the project stayed locked by another user through
// every attempt, and passes on the errors of reading and storing.
bool CommitProjectChanges(TVELRepository& repository);
// Reads base, latest and local (the active project) into the merger; the
// number of the latest version read.
int32_t LoadMergeVersions(TVELRepositoryMerger& merger, std::string_view fileName, int32_t baseVersion);
// Rebuilds the change list, keeping the resolutions already chosen.
void RefreshChanges(TVELRepositoryMerger& merger, TVELRepositoryChangesList& changes);
