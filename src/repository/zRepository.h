#pragma once
// A shared repository of projects in a database: its users with their
// rights and passwords, the per-project permissions, the projects with their
// numbered versions, and the lock that keeps two commits apart. One
// TVELRepository serves one command or window: the caller fills Settings,
// logs in, and brackets each unit of work with Connect and Disconnect.
//
// Every statement runs through the program's own driver of the repository's
// target, with named parameters. Statements that belong together (a stored
// version and its project row, a deleted project, a replaced setting) run in
// one transaction; driver transactions are one level deep, so an operation
// called inside another joins the outer one and leaves the commit to it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zDBQuery.h"
#include "elements/zSettingsList.h"
#include "utils/zDateUtils.h"

class TDBConnection;
class TVELNamedObject;

enum class TVELRepositoryRight : uint8_t {
  None = 0,
  DefRights = 1,
  AddUser = 2,
  DeleteUser = 3,
  UpdateUser = 4,
  AddProject = 5,
  DeleteProject = 6,
  UpdateProject = 7,
  OpenProject = 8,
};
inline constexpr int kRepositoryRightCount = 9;
// Bit n is right n.
using TVELRepositoryRights = uint16_t;
constexpr TVELRepositoryRights RightBit(TVELRepositoryRight right) {
  return static_cast<TVELRepositoryRights>(1u << static_cast<unsigned>(right));
}
inline constexpr TVELRepositoryRights kAllRepositoryRights = 0x1FF;

// "NONE", "DEFRIGHTS", "ADDUSR" ...; the display names "None", "Default user
// rights", "Add user" ...
std::string RepositoryRightKey(TVELRepositoryRight right);
std::string RepositoryRightName(TVELRepositoryRight right);
// The right whose key or display name equals the text, ignoring case; None
// when there is none.
TVELRepositoryRight RightFromText(std::string_view text);

enum class TVELRepositoryPermission : uint8_t { ReadAndUpdate = 0, Read = 1, NoAccess = 2 };
// "Read and update", "Read", "No access".
std::string RepositoryPermissionName(TVELRepositoryPermission permission);
// Ignoring case; any other text, the empty one too, is No access.
TVELRepositoryPermission PermissionFromText(std::string_view text);

// The version text of this program as stored with every version.
inline constexpr const char* kRepositoryProgramVersion = "V10.0.2";
// "V10.0.2" gives 1002: a leading "V" and every "." dropped; -1 for a text
// that is no integer then.
int32_t VersionNumberFromText(std::string_view text);
// The repository version a local project file was fetched as; -1 when the
// file is missing or holds no readable number.
int32_t ReadLocalRepositoryVersion(const std::filesystem::path& fileName);
// PROJECTNAME and PROJECTDESCRIPTION of the text's first COMMONSETTINGS,
// unescaped; empty when absent.
void ReadProjectNameAndDescription(std::string_view projectText, std::string& name, std::string& description);
// A project file name is a bare file name: it is joined to the working
// folder, so "/", "\", control characters, "." and ".." are refused.
bool IsValidProjectFileName(std::string_view fileName);

// Rows of repository tables: one plain named object per row, whose extra
// properties hold "ep_" + column name = the column's text.
using TVELRepositoryRows = std::vector<std::unique_ptr<TVELNamedObject>>;
// Named statement parameters and their values.
using TRepositoryParams = std::vector<std::pair<std::string, TDBValue>>;

class TVELRepository {
public:
  // Owned; none until Connect, freed by Disconnect.
  std::unique_ptr<TDBConnection> Connection;
  // DBID, WORKINGFOLDER and the connection parameters of the repository's target.
  TVELSettingsList Settings;
  // The rows of vlzrepo_settings, reloaded by every Connect.
  TVELSettingsList RepositorySettings;
  // As typed at log-in; empty while nobody is logged in. Kept over Disconnect.
  std::string UserName;
  TVELRepositoryRights Rights = 0;
  // What the database said when it refused the log-in's one write (a
  // write-protected file, a login allowed to read only, a read-only server);
  // empty while it writes. The user is logged in for reading all the same,
  // and every write is refused with ReadOnlyMessage before it is sent.
  std::string ReadOnlyReason;
  bool IsReadOnly() const { return !ReadOnlyReason.empty(); }
  std::string ReadOnlyMessage() const;

  // The local time written into the tables; unset, the system's.
  std::function<TVELDateTime()> Clock;
  // How IsLocked waits between polls; unset, the thread sleeps.
  std::function<void(int milliseconds)> Sleep;
  // Called at fixed steps so tests can let another client act there: "lock"
  // after Lock found the project free and before it takes it, "store" inside
  // a store's transaction after the project row was claimed.
  std::function<void(std::string_view step)> StepHook;

  TVELRepository();
  ~TVELRepository();
  TVELRepository(const TVELRepository&) = delete;
  TVELRepository& operator=(const TVELRepository&) = delete;

  // ---- connection and settings
  // Makes the connection when there is none, opens it, loads the settings
  // (writing the defaults a fresh repository lacks) and checks the schema
  // version.
  void Connect();
  void Disconnect();
  bool IsConnected() const { return Connection != nullptr; }
  // WORKINGFOLDER, else the documents folder; with a trailing "/".
  std::filesystem::path GetWorkingFolder() const;
  void LoadSettings();
  // Replaces the setting in one transaction, and in RepositorySettings.
  void WriteSetting(std::string_view name, std::string_view value);
  // The pairs of rights 2 to 8 that the set holds, as "defaultuserrights".
  void SetDefaultUserRights(TVELRepositoryRights rights);
  void CheckDatabaseVersion();

  // ---- users
  bool IsLoggedIn() const { return !UserName.empty(); }
  void LogIn(std::string_view userName, std::string_view password);
  // Only the logged-in user's own password.
  void ChangePassword(std::string_view userName, std::string_view newPassword);
  // Raises the first rule the pair breaks.
  void ValidateUserName(std::string_view userName, std::string_view password);
  // The stored form; "Unknown user ("<name>")." for a user without a row.
  std::string GetUserPassword(std::string_view userName);
  TVELRepositoryRights GetUserRights(std::string_view userName);
  TVELRepositoryPermission GetDefaultPermission(std::string_view userName);

  // ---- project list
  // Appends every project (by name, descending) with "ep_permission" and,
  // when asked, "ep_localversionnumber" and "ep_projectstatus". An empty user
  // name means the logged-in user.
  void GetProjects(TVELRepositoryRows& list, std::string_view userName, bool withLocalStatus, bool leaveOutNoAccess);
  // The logged-in user's permission; "Project with file name "<name>" not
  // found." also for a project the user has no access to.
  TVELRepositoryPermission GetProjectPermission(std::string_view fileName);
  // Appends one row per result row of the statement (lines joined by CR LF).
  void OpenRows(TVELRepositoryRows& list, const std::vector<std::string>& statement,
                const TRepositoryParams& params = {});

  // ---- projects and versions (zRepositoryProjects.cpp)
  // Adds the project row, the user's permission and version 1, all or none.
  void AddProject(std::string_view fileName, std::string_view projectText, std::string_view comment);
  // Stores the text as the version after basedOnVersion, the version it was
  // merged against; raises "Project "<name>" was changed in the repository
  // in the meantime." when the project has moved on since.
  void CommitProject(std::string_view fileName, std::string_view projectText, std::string_view comment,
                     int32_t basedOnVersion);
  // The store of AddProject and CommitProject, without right or permission
  // checks; joins the caller's transaction.
  void StoreNewVersion(std::string_view fileName, std::string_view projectText, std::string_view comment,
                       int32_t basedOnVersion);
  void DeleteProject(std::string_view fileName);
  bool ProjectExists(std::string_view fileName);
  // No other file name carries the project name.
  bool IsProjectNameUnique(std::string_view fileName, std::string_view projectName);
  // 0 when there is no such project.
  int32_t GetLatestVersionNumber(std::string_view fileName);
  // The version's project text with the repository markers of this fetch
  // and the repository's project name and description.
  std::string GetProjectVersion(std::string_view fileName, int32_t versionNumber);
  void GetLatestVersion(std::string_view fileName, int32_t& versionNumber, std::string& projectText);
  // Highest version first; every column, the archive's bytes included.
  void GetVersions(std::string_view fileName, TVELRepositoryRows& list);
  void UpdateVersionComment(std::string_view fileName, int32_t versionNumber, std::string_view comment);
  // Never the newest version: the project would have no readable latest one.
  void DeleteVersion(std::string_view fileName, int32_t versionNumber);
  // Stores a copy of the version (data, comment and program version) as the
  // newest one, under the lock.
  void RollBackToVersion(std::string_view fileName, int32_t versionNumber);
  // Locked by another user after five polls with a wait of 500 ms after each;
  // free at once when unlocked or locked under the user's own name.
  bool IsLocked(std::string_view fileName);
  void Lock(std::string_view fileName);
  // Clears the lock, whoever holds it.
  void Unlock(std::string_view fileName);
  // The lock's holder; empty when the project is free.
  std::string LockHolder(std::string_view fileName);
  // Clears a lock held under this user's name, such as one a commit that was
  // killed midway left behind; raises for a lock of another user (only that
  // user, or the administrator by Unlock, may clear it) and changes nothing.
  // The caller asks the user first: a commit of this user still running in
  // another window would lose its lock.
  void ClearOwnLock(std::string_view fileName);

private:
  std::unique_ptr<TDBQuery> NewQuery();
  // Runs the statement lines with the named parameters on the query.
  void Run(TDBQuery& query, const std::vector<std::string>& lines, const TRepositoryParams& params);
  std::string NowText() const;
  void RequireRight(TVELRepositoryRight right, const char* message) const;
  // UPDPRJ and "Read and update", with the commit's messages.
  void RequireUpdate(std::string_view fileName);
  // Not "No access": what every read of a project's versions needs.
  TVELRepositoryPermission RequireRead(std::string_view fileName);
  // The query on the version's row; "Unable to get project ..." when there is none.
  std::unique_ptr<TDBQuery> OpenVersion(std::string_view fileName, int32_t versionNumber);
  // The project row's name and description.
  void ReadProjectRow(std::string_view fileName, std::string& name, std::string& description);
  // Claims the next version of the project row and inserts it; the caller
  // holds the transaction.
  void InsertVersion(std::string_view fileName, int32_t basedOnVersion, const std::string& archive,
                     std::string_view comment, std::string_view programVersion,
                     const TRepositoryParams& projectColumns);
  // Runs the work in a transaction, or in the one already open; used by the
  // units of the repository beside this one, so no template.
  void InTransaction(const std::function<void()>& work);

  bool inTransaction_ = false;
};
