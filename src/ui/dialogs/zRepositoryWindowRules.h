#pragma once
// The decisions of the repository windows and commands, free of widgets so
// that they are tested without a window: what each window refuses, which
// questions come before a local copy is overwritten, and the add that keeps
// the project's archived versions until the repository took the project.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "repository/zRepositoryWorkingCopy.h"

class TVELProject;
class TVELRepository;

// Raises "A working folder is required." for a blank text and "Working folder
// "<as typed>" does not exist." for a folder that is not there as typed.
void CheckRepositoryWorkingFolder(std::string_view typed);
// The change-password window's own checks, before the repository's rules.
void CheckNewRepositoryPassword(std::string_view newPassword, std::string_view confirmation);
// The add window's entries.
void CheckAddProjectEntries(std::string_view projectName, std::string_view fileName);
// Before the add window: the project file must lie in the working folder
// (compared as canonical paths, so a link or "./" does not fool it) and the
// project must not come from the repository already.
void CheckProjectAddable(const TVELProject& project, const std::filesystem::path& workingFolder);
// "You have <n> archived versions in your project. ..."
std::string ArchivedVersionsQuestion(int count);
int ArchivedVersionCount(const TVELProject& project);
// Adds the project under the file name, connected for the add only; the
// archived versions are marked deleted only once the repository took it, so
// a refused add leaves the project as it was.
void StoreProjectInRepository(TVELRepository& repository, TVELProject& project, std::string_view fileName);

// A projects-window row whose local copy was edited asks before it is
// overwritten.
bool ProjectStatusAsksBeforeOpen(std::string_view status);
// The active project cannot be deleted from the repository.
void CheckRepositoryProjectDeletable(std::string_view rowFileName, const TVELProject* openProject);
// The version the compare window chose.
int32_t ChosenCompareVersion(int32_t selected, bool previousVersion, int32_t typedVersion);
// "Version <n> updated by <user>".
std::string VersionCaption(int32_t version, std::string_view user);
// The next sort of a grid column: ascending unless that column is already
// sorted ascending.
bool NextSortAscending(int clickedColumn, int sortedColumn, bool sortedAscending);

// Whether fetching over the open project must ask first: the repository moved
// on, or the local copy holds edits that are not in the repository (unsaved,
// or saved and not committed).
bool FetchAsksBeforeOverwrite(const TVELProject& openProject, int32_t latestVersion);
