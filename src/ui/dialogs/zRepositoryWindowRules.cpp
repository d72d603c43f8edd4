#include "ui/dialogs/zRepositoryWindowRules.h"

#include <system_error>
#include <vector>

#include "elements/zXMLUtils.h"
#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zVersions.h"
#include "repository/zRepository.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

// A path as the file system resolves it, links and "." / ".." included; the
// lexical form for a path that does not exist.
fs::path ResolvedRepositoryPath(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) resolved = path.lexically_normal();
  std::string text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(text);
}

}  // namespace

void CheckRepositoryWorkingFolder(std::string_view typed) {
  if (IsBlankText(typed)) throw EVELError("A working folder is required.");
  std::error_code ec;
  if (!fs::is_directory(ToSystemPath(std::string(typed)), ec))
    throw EVELError(Fmt("Working folder \"%s\" does not exist.", typed));
}

void CheckNewRepositoryPassword(std::string_view newPassword, std::string_view confirmation) {
  if (TrimView(newPassword) != newPassword) throw EVELError("Spaces not allowed in password.");
  if (confirmation != newPassword) throw EVELError("Confirmed password differs from new password.");
}

void CheckAddProjectEntries(std::string_view projectName, std::string_view fileName) {
  if (IsBlankText(projectName)) throw EVELError("A project name is required.");
  const std::string file(TrimView(fileName));
  if (file.empty()) throw EVELError("A file name is required.");
  if (file.size() < 4 || UpperCase(file.substr(file.size() - 4)) != ".VLZ")
    throw EVELError("File name must end with \".vlz\".");
}

void CheckProjectAddable(const TVELProject& project, const fs::path& workingFolder) {
  if (ResolvedRepositoryPath(project.FileName().parent_path()) != ResolvedRepositoryPath(workingFolder))
    throw EVELError("Your active project is not saved in the \"working folder\". Please copy the project to the "
                    "working folder (" +
                    FromSystemPath(workingFolder) + ") before adding it to the repository.");
  if (project.IsRepositoryProject())
    throw EVELError(
        "The active project is already a repository project. If you want to add this as a new project then save "
        "the project under another file name and add it again. When the file name changes, it will be unlinked "
        "from the repository project.");
}

std::string ArchivedVersionsQuestion(int count) {
  return "You have " + std::to_string(count) +
         " archived versions in your project. Those archived versions will be removed. Continue?";
}

int ArchivedVersionCount(const TVELProject& project) {
  std::vector<TVELVersionInfo*> versions;
  project.Versions.GetVersionsByNumber(versions);
  return static_cast<int>(versions.size());
}

void StoreProjectInRepository(TVELRepository& repository, TVELProject& project, std::string_view fileName) {
  const std::string text = RepositoryProjectText(project);
  repository.Connect();
  try {
    repository.AddProject(fileName, text, "");
  } catch (...) {
    repository.Disconnect();
    throw;
  }
  repository.Disconnect();
  project.Versions.MarkAllVersionsDeleted();
}

bool ProjectStatusAsksBeforeOpen(std::string_view status) {
  constexpr std::string_view kEdited = "Edited";
  return status.size() >= kEdited.size() && SameText(status.substr(0, kEdited.size()), kEdited);
}

void CheckRepositoryProjectDeletable(std::string_view rowFileName, const TVELProject* openProject) {
  if (openProject != nullptr && SameText(FromSystemPath(openProject->FileName().filename()), rowFileName))
    throw EVELError(
        "The project you want to delete is your active project. Please close your project before deleting it from "
        "the repository.");
}

int32_t ChosenCompareVersion(int32_t selected, bool previousVersion, int32_t typedVersion) {
  return previousVersion ? selected - 1 : typedVersion;
}

std::string VersionCaption(int32_t version, std::string_view user) {
  return "Version " + std::to_string(version) + " updated by " + std::string(user);
}

bool NextSortAscending(int clickedColumn, int sortedColumn, bool sortedAscending) {
  return !(clickedColumn == sortedColumn && sortedAscending);
}

bool FetchAsksBeforeOverwrite(const TVELProject& openProject, int32_t latestVersion) {
  if (latestVersion != openProject.GetRepositoryVersionNumber() || openProject.IsModified()) return true;
  if (openProject.Settings.RepositorySettings.IndexOf("REPOSITORYPROJECTCHANGED") >= 0) return true;
  std::error_code ec;
  if (openProject.FileName().empty() || !fs::is_regular_file(openProject.FileName(), ec)) return false;
  return ReadFileBytes(openProject.FileName()).find("<REPOSITORYPROJECTCHANGED>") != std::string::npos;
}
