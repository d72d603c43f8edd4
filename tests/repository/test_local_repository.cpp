// The local repository: made on first start below the user's data folder,
// found through the stored connection settings, logged into as "admin".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "dbaccess/zCreateDBConnection.h"
#include "elements/zSettingsList.h"
#include "repository/zRepository.h"
#include "repository/zRepositoryPassword.h"
#include "repository/zRepositorySettings.h"
#include "utils/zAppContext.h"
#include "utils/zFileUtils.h"
#include "utils/zRegistry.h"
#include "zRepositoryFixture.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

// A fresh home with its data, config and documents folders, and a settings
// file of its own.
class LocalRepository : public ::testing::Test {
protected:
  void SetUp() override {
    SetRepositoryPasswordLimits(MinimumRepositoryPasswordLimits());
    home_ = MakeTestTempDir();
    env_.emplace_back(std::make_unique<ScopedEnv>("HOME", home_.native()));
    env_.emplace_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", (home_ / "data").native()));
    env_.emplace_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (home_ / "config").native()));
    env_.emplace_back(std::make_unique<ScopedEnv>("VARLO_SETTINGS_FILE", std::nullopt));
    SetSettingsFileName(home_ / "settings.ini");
  }
  void TearDown() override {
    SetSettingsFileName("");
    AppContext().SecretLookup = nullptr;
    env_.clear();
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

  fs::path home_;
  TShippedTargetsScope targets_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

std::string Column(const fs::path& file, const std::string& sql) {
  auto connection = CreateDBConnection("sqlite");
  connection->Parameters.SetValue("DATABASEFILE", file.native());
  connection->Connect();
  return FirstColumnOf(*connection, sql);
}

std::string TableNames(const fs::path& file) {
  return Column(file, "select name from sqlite_master where type='table' order by name");
}

}  // namespace

TEST_F(LocalRepository, IsMadeOncePrivateAndWithTheFiveTables) {
  const fs::path file = LocalRepositoryFile();
  EXPECT_EQ(file, home_ / "data/Crovane/Repository/repository.sqlite3");
  ASSERT_FALSE(fs::exists(file));
  ASSERT_TRUE(PrepareLocalRepository());
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(TableNames(file),
            "vlzrepo_permissions,vlzrepo_projects,vlzrepo_projectversions,vlzrepo_settings,vlzrepo_users");

  const std::string bytes = ReadBytes(file);
  EXPECT_TRUE(PrepareLocalRepository());
  EXPECT_EQ(ReadBytes(file), bytes);
}

TEST_F(LocalRepository, AFileThatCannotBeFinishedIsRemoved) {
  const fs::path data = home_ / "program";
  fs::create_directories(data / "localrepositoryschema");
  fs::copy(SourceDir() + "/data/definitions", data / "definitions");
  WriteBytes(data / "localrepositoryschema/repository.sql",
             "CREATE TABLE vlzrepo_settings (settingname TEXT);\nCREATE TABLE broken (;\n");
  AppContext().SetDataRootOverride(data.native() + "/");
  EXPECT_FALSE(PrepareLocalRepository());
  EXPECT_FALSE(fs::exists(LocalRepositoryFile()));
  // Without the file there is no local repository to offer.
  TVELSettingsList settings;
  LoadRepositorySettings(settings);
  EXPECT_EQ(settings.Count(), 0);
}

TEST_F(LocalRepository, SettingsPointAtTheFileAndNeverReadAStoredPassword) {
  ASSERT_TRUE(PrepareLocalRepository());
  WriteRegistryString(RepositoryDatabaseKey(), "PASSWORD", "stored in clear");
  EXPECT_EQ(ReadRepositoryDBID(), "builtinrepository");

  TVELSettingsList settings;
  LoadRepositorySettings(settings);
  EXPECT_TRUE(IsLocalRepository(settings));
  EXPECT_EQ(settings.GetAsText(), "DATABASEFILE=" + LocalRepositoryFile().native() +
                                      ";DBID=builtinrepository;WORKINGFOLDER=" + GetMyDocumentsFolder().native() +
                                      "/");

  TVELRepository repository;
  repository.Settings.Assign(settings);
  repository.Connect();
  EXPECT_EQ(ErrorOf([&] { repository.LogIn("admin", "wrong"); }),
            "Invalid user name/password combination. Note that you can always log in with \"admin\"/(no password) "
            "for the standard repository for evaluation purposes.");
  repository.LogIn("admin", "");
  EXPECT_EQ(repository.GetWorkingFolder(), GetMyDocumentsFolder().native() + "/");

  repository.ChangePassword("admin", "fresh secret");
  repository.Disconnect();
  EXPECT_EQ(ReadBytes(LocalRepositoryFile()).find("fresh secret"), std::string::npos);
  EXPECT_EQ(ReadBytes(GetSettingsFileName()).find("fresh secret"), std::string::npos);
  TVELRepository again;
  again.Settings.Assign(settings);
  again.Connect();
  EXPECT_NE(ErrorOf([&] { again.LogIn("admin", ""); }), "(no error)");
  again.LogIn("admin", "fresh secret");
}

TEST_F(LocalRepository, AServerRepositoryTakesItsPasswordFromTheSecretLookup) {
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"DBID", "postgresql9"}, {"HOST", "db.example"}, {"PASSWORD", "in the file"}, {"WORKINGFOLDER", " /w "}})
    WriteRegistryString(RepositoryDatabaseKey(), name, value);
  TVELSettingsList settings;
  LoadRepositorySettings(settings);
  EXPECT_EQ(settings.GetAsText(),
            "HOST=db.example;PORT=;DATABASENAME=;USERNAME=;PASSWORD=;SCHEMANAME=;DBID=postgresql9;WORKINGFOLDER=/w/");

  AppContext().SecretLookup = [](std::string_view key, std::string_view name) {
    return std::string(key) + "|" + std::string(name);
  };
  LoadRepositorySettings(settings);
  EXPECT_EQ(settings.GetValue("PASSWORD"), RepositoryDatabaseKey() + "|PASSWORD");
  EXPECT_FALSE(IsLocalRepository(settings));
}

TEST_F(LocalRepository, TheFileTheUserNamedIsTheOneUsed) {
  ASSERT_TRUE(PrepareLocalRepository());
  // A repository of the team in a file of its own, made as the README says.
  const fs::path shared = home_ / "team" / "shared repository.sqlite3";
  fs::create_directories(shared.parent_path());
  const std::string command = "sqlite3 " + ShellQuoted(shared.string()) + " < " +
                              ShellQuoted(SourceDir() + "/data/localrepositoryschema/repository.sql");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  WriteRegistryString(RepositoryDatabaseKey(), "DBID", "builtinrepository");
  WriteRegistryString(RepositoryDatabaseKey(), "DATABASEFILE", shared.native());

  // Two users whose settings name the file share its projects.
  TVELSettingsList settings;
  LoadRepositorySettings(settings);
  EXPECT_EQ(settings.GetValue("DATABASEFILE"), shared.native());
  {
    TVELRepository first;
    first.Settings.Assign(settings);
    first.Connect();
    first.LogIn("admin", "");
    first.AddProject("p.vlz", RepoProjectText("Team"), "");
    first.Disconnect();
  }
  TVELSettingsList other;
  LoadRepositorySettings(other);
  TVELRepository second;
  second.Settings.Assign(other);
  second.Connect();
  second.LogIn("admin", "");
  EXPECT_EQ(second.GetLatestVersionNumber("p.vlz"), 1);
  second.Disconnect();
  EXPECT_EQ(Column(LocalRepositoryFile(), "select count(*) from vlzrepo_projects"), "0");

  // A named file that is not there stays named, and using it says how to make it.
  fs::remove(shared);
  LoadRepositorySettings(settings);
  EXPECT_EQ(settings.GetValue("DATABASEFILE"), shared.native());
  TVELRepository missing;
  missing.Settings.Assign(settings);
  const std::string error = ErrorOf([&] { missing.Connect(); });
  EXPECT_TRUE(error.starts_with("The repository database file \"" + shared.native() + "\" does not exist.")) << error;
  EXPECT_NE(error.find("sqlite3 \"" + shared.native() + "\" < \""), std::string::npos) << error;
  EXPECT_NE(error.find("localrepositoryschema/repository.sql\""), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(shared)) << "nothing is made behind the user's back";
}
