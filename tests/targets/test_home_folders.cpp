// A user whose home folder name has no Windows-1252 form: every folder the
// program derives from it, the settings kept there and the definition files
// found there must reach the file system with the name intact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <system_error>

#include "targets/zDatabaseSettings.h"
#include "targets/zDefinitionFiles.h"
#include "utils/zAppContext.h"
#include "utils/zFileUtils.h"
#include "utils/zRegistry.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChildReportVariable = "VARLO_TEST_PROGRAM_FOLDER_REPORT";

// The program folder is where the running file lies, which no setting can
// move: the test starts a link to this program inside the home folder, and the
// program so started reports what it found and leaves before any test runs.
[[maybe_unused]] const bool kRunningAsReportingChild = [] {
  const char* report = std::getenv(kChildReportVariable);
  if (report == nullptr || *report == '\0') return false;
  std::ofstream out(report, std::ios::binary);
  TVELDatabaseSettings settings;
  settings.DBID = "full";
  try {
    settings.LoadDefinition();
  } catch (const std::exception& e) {
    settings.dbmsname = std::string("error: ") + e.what();
  }
  out << GetApplicationFolder().native() << '\n' << GetDefinitionsFolder().native() << '\n' << settings.dbmsname;
  out.close();
  std::exit(0);
}();

// A fresh home below the system's temporary folder whose name holds Cyrillic
// letters, with the variables that would point the folders elsewhere cleared,
// so that every folder derives from HOME as on a plain desktop.
class CyrillicHome : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = "/tmp/Дмитрий.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "VARLO_SETTINGS_FILE", "VARLO_DATA_DIR",
                             kChildReportVariable})
      env_.emplace_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    env_.emplace_back(std::make_unique<ScopedEnv>("HOME", home_.native()));
    SetSettingsFileName("");
    AppContext().Clear();
    AppContext().SetApplicationValues();
  }
  void TearDown() override {
    AppContext().Clear();
    AppContext().SetDataRootOverride("");
    env_.clear();
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

  fs::path home_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace

TEST_F(CyrillicHome, UserFoldersAndSettingsLieInsideIt) {
  EXPECT_EQ(GetLocalAppDataFolder(), home_ / ".local/share/");
  EXPECT_EQ(GetMyDocumentsFolder(), home_ / "Documents");
  EXPECT_EQ(GetSettingsFileName(), home_ / ".config/Crovane/Varlo for Zavuradir.ini");

  CreateApplicationDataFolders();
  const fs::path data = home_ / ".local/share/Crovane/Varlo for Zavuradir/";
  EXPECT_EQ(AppContext().AppDataFolder, data);
  EXPECT_TRUE(fs::is_directory(data / "temp"));
  // The fresh account had no data folder: it is made, closed to others.
  EXPECT_EQ(fs::status(home_ / ".local/share").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(GetApplicationDataFolder(), data);

  // A text value and a folder value that Windows-1252 cannot hold, read back
  // by a second store as the program's next start would.
  const fs::path packages = home_ / "пакеты";
  {
    TVELRegistry registry;
    registry.OpenKey(kAppRegistryKey, true);
    registry.WriteString("gridsize", "30");
    WriteRegPath(registry, "packagesdirectory", packages);
    registry.CloseKey();
  }
  EXPECT_TRUE(fs::is_regular_file(GetSettingsFileName()));
  TVELRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kAppRegistryKey, false));
  EXPECT_EQ(ReadRegInteger(registry, "gridsize", 0), 30);
  EXPECT_EQ(ReadRegPath(registry, "packagesdirectory", ""), packages);
}

TEST_F(CyrillicHome, DefinitionFilesAreFoundThroughTheDataRoot) {
  const fs::path root = home_ / "данные/";
  fs::create_directories(root / "definitions");
  AppContext().SetDataRootOverride(root);
  EXPECT_EQ(GetDefinitionsFolder(), root / "definitions/");

  fs::copy_file(FixturesDir() + "/definitions/full.def", root / "definitions/Full.def");
  TVELDatabaseSettings settings;
  settings.DBID = "full";  // the file's letter case differs, as from a Windows installation
  settings.LoadDefinition();
  EXPECT_EQ(settings.dbmsname, "Full Test SQL 1");
  settings.dbmsname = "Full Test SQL 2";
  settings.SaveDefinition();

  TVELDatabaseSettings again;
  again.DBID = "FULL";
  again.LoadDefinition();
  EXPECT_EQ(again.dbmsname, "Full Test SQL 2");
  EXPECT_EQ(DefinitionFilePath("full", kDefinitionExt), root / "definitions/Full.def");
}

TEST_F(CyrillicHome, ProgramFolderAndItsDefinitionsLieInsideIt) {
  const fs::path program = home_ / "программа/";
  fs::create_directories(program / "definitions");
  fs::copy_file(FixturesDir() + "/definitions/full.def", program / "definitions/full.def");
  const fs::path self = GetApplicationFolder() / "test_targets";
  ASSERT_TRUE(fs::is_regular_file(self));
  // A hard link keeps the test quick; a copy serves where the folders lie on
  // different file systems.
  std::error_code ec;
  fs::create_hard_link(self, program / "test_targets", ec);
  if (ec) fs::copy_file(self, program / "test_targets");

  const fs::path report = home_ / "report.txt";
  ScopedEnv child(kChildReportVariable, report.native());
  std::string file = (program / "test_targets").native();
  char* argv[] = {file.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, file.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadBytes(report),
            (program.native() + "\n" + (program / "definitions/").native() + "\nFull Test SQL 1"));
}
