#include "repository/zRepositorySettings.h"

#include <fcntl.h>
#include <unistd.h>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "elements/zSettingsList.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zFileUtils.h"
#include "utils/zRegistry.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLocalRepositoryDriver = "sqlite";
constexpr const char* kLocalRepositorySchema = "repository.sql";

void RemoveDatabaseFile(const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    fs::path part = file;
    part += suffix;
    fs::remove(part, ec);
  }
}

// The tables of the schema script, all or none.
void CreateLocalRepositoryTables(const fs::path& file) {
  const std::string script = ReadFileBytes(GetDataFolder("localrepositoryschema") / kLocalRepositorySchema);
  std::unique_ptr<TDBConnection> connection = CreateDBConnection(kLocalRepositoryDriver);
  connection->Parameters.SetValue("DatabaseFile", FromSystemPath(file));
  connection->Connect();
  try {
    connection->StartTransaction();
    connection->ExecSQL(script);
    connection->Commit();
  } catch (...) {
    try {
      connection->Rollback();
    } catch (const std::exception&) {
      // The file goes anyway.
    }
    connection->Disconnect();
    throw;
  }
  connection->Disconnect();
}

}  // namespace

std::string RepositoryDatabaseKey() { return std::string(kAppRegistryKey) + "\\RepositoryDatabase"; }

fs::path LocalRepositoryFile() {
  return GetLocalAppDataFolder() / kAppMakerFolder / "Repository" / "repository.sqlite3";
}

bool PrepareLocalRepository() {
  const fs::path file = LocalRepositoryFile();
  std::error_code ec;
  if (fs::exists(file, ec)) return true;
  const fs::path folder = file.parent_path();
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, ec);
  }
  // Made exclusively and private: the file holds the users' password hashes
  // and every project.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fs::exists(file, ec);
  close(fd);
  try {
    CreateLocalRepositoryTables(file);
  } catch (const std::exception&) {
    RemoveDatabaseFile(file);
    return false;
  }
  return true;
}

std::string ReadRepositoryDBID() {
  const std::string dbid = TrimBlanksAndBreaks(ReadRegistryString(RepositoryDatabaseKey(), "DBID", ""));
  return dbid.empty() ? std::string(kBuiltinRepositoryId) : dbid;
}

bool IsLocalRepository(const TVELSettingsList& settings) {
  return SameText(settings.GetValue("DBID"), kBuiltinRepositoryId);
}

void LoadRepositorySettings(TVELSettingsList& settings) {
  settings.Clear();
  const std::string dbid = TrimBlanksAndBreaks(ReadRepositoryDBID());
  if (dbid.empty()) return;
  const bool local = SameText(dbid, kBuiltinRepositoryId);
  TVELDatabaseSettings definition;
  definition.DBID = dbid;
  definition.LoadDefinition();
  settings.Assign(definition.ReverseEngineeringParameters);

  TVELRegistry registry;
  const bool stored = registry.OpenKey(RepositoryDatabaseKey(), false);
  const TVELAppContext& app = AppContext();
  for (int i = 0; i < settings.Count(); ++i) {
    const std::string key = settings.GetName(i);
    std::string value;
    if (SameText(key, "PASSWORD")) {
      // Never read from the settings store, whatever it holds there.
      if (app.SecretLookup) value = app.SecretLookup(RepositoryDatabaseKey(), key);
    } else if (local && SameText(key, "DATABASEFILE")) {
      // The file the user named in the set-up window; the one made at start
      // when none is named.
      const std::string named = stored ? TrimBlanksAndBreaks(ReadRegString(registry, key, "")) : "";
      value = named.empty() ? FromSystemPath(LocalRepositoryFile()) : named;
    } else if (stored) {
      value = TrimBlanksAndBreaks(ReadRegString(registry, key, ""));
    }
    settings.SetValue(key, value);
  }
  settings.SetValue("DBID", dbid);
  fs::path workingFolder;
  const std::string folder = stored ? TrimBlanksAndBreaks(ReadRegString(registry, "WORKINGFOLDER", "")) : "";
  workingFolder = folder.empty() ? WithTrailingSlash(GetMyDocumentsFolder()) : WithTrailingSlash(ToSystemPath(folder));
  settings.SetValue("WORKINGFOLDER", FromSystemPath(workingFolder));
  // Without the file made at start there is no local repository to offer; a
  // file the user named stays, so that using it says how to make it.
  std::error_code ec;
  if (local && settings.GetValue("DATABASEFILE") == FromSystemPath(LocalRepositoryFile()) &&
      !fs::is_regular_file(LocalRepositoryFile(), ec))
    settings.Clear();
}

void CheckRepositoryDatabaseFile(const TVELSettingsList& settings) {
  if (!IsLocalRepository(settings)) return;
  const std::string file = TrimBlanksAndBreaks(settings.GetValue("DATABASEFILE"));
  std::error_code ec;
  if (!file.empty() && fs::is_regular_file(ToSystemPath(file), ec)) return;
  const std::string script = FromSystemPath(GetDataFolder("localrepositoryschema") / kLocalRepositorySchema);
  throw EVELError(Fmt("The repository database file \"%s\" does not exist. To make a repository there, run the "
                      "program's repository script on a new SQLite file:\n\nsqlite3 \"%s\" < \"%s\"\n\nThe "
                      "repository section of the README tells more.",
                      file, file, script));
}
