// The application options under the program's settings key: their defaults,
// how a bad value is read, what the close writes, and the start-up's checks
// of the folders they name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zPrompts.h"
#include "utils/zRegistry.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

// The options live in objects shared by the whole test program, so the fixture gives each test a
// temporary folder with its own settings file and program folder, and puts the shared state back
// both before and after the test.
class AppOptionsTest : public ::testing::Test {
protected:
  // The settings file and the data root are redirected before any test body runs, so reads and
  // writes stay inside the temporary folder. Of the program's subfolders only "definitions" is
  // made here; a test that needs "dbmstemplates" or "packages" to exist makes them itself.
  void SetUp() override {
    dir_ = MakeTestTempDir();
    SetSettingsFileName(fs::path(dir_) / "settings.ini");
    AppContext().SetDataRootOverride(fs::path(dir_) / "program");
    fs::create_directories(fs::path(dir_) / "program" / "definitions");
    prompter_.Echo = false;
    Reset();
  }
  // The shared settings name and data root are emptied before the folder goes, so that no later
  // test is left pointing into a deleted folder.
  void TearDown() override {
    Reset();
    SetSettingsFileName("");
    AppContext().SetDataRootOverride("");
    fs::remove_all(dir_);
  }
  // Assigning fresh objects drops whatever an earlier read left in memory. A test can also call
  // this midway to make sure that the next read gets its values from the settings file.
  static void Reset() {
    ProgramOptions() = TVELProgramOptions{};
    AppContext().Options = TVELApplicationOptions{};
    AppContext().Relationships = TVELRelationshipSettings{};
    AppContext().PackagesBaseFolder.clear();
  }

  // The group becomes a subkey of the application's key and is created if needed. The ASSERT
  // leaves only this helper when it fails; the calling test is marked as failed but runs on.
  void Store(const std::string& group, const std::string& name, const std::string& value) {
    TVELRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string(kAppRegistryKey) + "\\" + group, true));
    registry.WriteString(name, value);
    registry.CloseKey();
  }
  // The fallback "(none)" tells a value that was never written from one written as an empty text,
  // which the tests of the writing rely on.
  std::string Stored(const std::string& group, const std::string& name) {
    return ReadRegistryString(std::string(kAppRegistryKey) + "\\" + group, name, "(none)");
  }
  // Counts the transcript entries that contain the text, so a part of a message is enough; an
  // entry that holds it twice still counts once.
  int Shown(const std::string& line) const {
    int count = 0;
    for (const std::string& l : prompter_.Transcript()) count += l.find(line) != std::string::npos;
    return count;
  }

  std::string dir_;
  TVELHeadlessPrompter prompter_;
  // Must stay below prompter_: members are built in the order they are declared and destroyed in
  // reverse, so the scope ends while the prompter it refers to still exists.
  TVELPrompterScope scope_{prompter_};
};

}  // namespace

TEST_F(AppOptionsTest, AFreshUserGetsTheDefaults) {
  ReadApplicationOptions();
  const TVELProgramOptions& options = ProgramOptions();
  EXPECT_TRUE(options.FirstRun);
  EXPECT_EQ(options.FirstRunModel, "online-shop.vlz");
  EXPECT_EQ(AppContext().Options.GridSize, 30);
  EXPECT_TRUE(options.ConfirmDeletions);
  EXPECT_FALSE(options.AutoOpen);
  EXPECT_EQ(options.SortAttributes, "PRU");
  EXPECT_TRUE(AppContext().Relationships.AutoCreateFK);
  EXPECT_EQ(options.DataDirectory, fs::path(dir_) / "program" / "dbmstemplates/");
  EXPECT_EQ(options.PackagesDirectory, fs::path(dir_) / "program" / "packages/");
  EXPECT_EQ(AppContext().PackagesBaseFolder, options.PackagesDirectory);
  // Neither default folder exists at this point, yet nothing is reported: reading only fills in
  // the paths, and CheckOptionFolders is the step that looks at the disk.
  EXPECT_TRUE(prompter_.Transcript().empty());
}

TEST_F(AppOptionsTest, ABadValueTakesItsDefaultAndTheRestAreStillRead) {
  Store("Options", "gridsize", "abc");
  // Both switches are on by default, so a stored "0" shows that the reading went on after the bad
  // grid size instead of falling back to defaults for everything.
  Store("Options", "confirmdeletions", "0");
  Store("Options", "autocreatefk", "0");
  Store("Options", "datadirectory", "/some/where//");
  ReadApplicationOptions();
  EXPECT_EQ(Shown("Problem reading options from registry."), 1);
  EXPECT_EQ(AppContext().Options.GridSize, 30);
  EXPECT_FALSE(ProgramOptions().ConfirmDeletions);
  EXPECT_FALSE(AppContext().Relationships.AutoCreateFK);
  EXPECT_EQ(ProgramOptions().DataDirectory, fs::path("/some/where/"));
}

TEST_F(AppOptionsTest, NothingIsWrittenWhileTheFirstRunIsOnThenEveryGroup) {
  // With no settings stored, this read leaves FirstRun on, and that is what holds back the first
  // write below.
  ReadApplicationOptions();
  WriteApplicationOptions();
  EXPECT_EQ(Stored("Application", "firstrun"), "(none)");
  EXPECT_EQ(Stored("Options", "gridsize"), "(none)");

  ProgramOptions().FirstRun = false;
  WriteApplicationOptions();
  EXPECT_EQ(Stored("Application", "firstrun"), "0");
  EXPECT_EQ(Stored("Application", "appversionnumber"), "V10.0.2");
  const std::string installDir = Stored("Application", "installdir");
  // An ASSERT, because back() on an empty string is undefined.
  ASSERT_FALSE(installDir.empty());
  EXPECT_EQ(installDir.back(), '/');
  EXPECT_EQ(installDir.find("//"), std::string::npos);
  EXPECT_EQ(Stored("Options", "gridsize"), "30");
  EXPECT_EQ(Stored("Options", "confirmdeletions"), "1");
  EXPECT_EQ(Stored("Search", "searchcasesensitive"), "0");
  // The empty text means that the value was written and is empty; a missing one would read as
  // "(none)".
  EXPECT_EQ(Stored("CodeEditor", "codeeditoroptions"), "");

  // What was written reads back as it was.
  Reset();
  ReadApplicationOptions();
  // FirstRun is the telling value here: empty settings would give true again, while 30 is also the
  // default grid size.
  EXPECT_FALSE(ProgramOptions().FirstRun);
  EXPECT_EQ(AppContext().Options.GridSize, 30);
  EXPECT_TRUE(prompter_.Transcript().empty());
}

TEST_F(AppOptionsTest, MissingFoldersFallBackToTheirDefaultsWithAMessageEach) {
  // Both default folders exist here, so the missing data folder is the only thing left to report.
  // The log folder exists too, and its stored path must survive the check.
  fs::create_directories(fs::path(dir_) / "program" / "dbmstemplates");
  fs::create_directories(fs::path(dir_) / "program" / "packages");
  const fs::path logs = fs::path(dir_) / "logs/";
  fs::create_directories(logs);
  Store("Options", "datadirectory", dir_ + "/gone/");
  Store("Options", "logfilesdirectory", logs.string());
  ReadApplicationOptions();
  CheckOptionFolders();
  const std::string expected = "Your data directory \"" + dir_ + "/gone/\" does not exist. The data directory will "
                               "be set to the default data dictionary \"" + dir_ + "/program/dbmstemplates/\".";
  EXPECT_EQ(Shown(expected), 1) << JoinStrings(prompter_.Transcript(), "\n");
  // The total count matters as much as the text: a folder that is present must not cause a
  // message.
  EXPECT_EQ(prompter_.Transcript().size(), 1u);
  EXPECT_EQ(ProgramOptions().DataDirectory, fs::path(dir_) / "program" / "dbmstemplates/");
  EXPECT_EQ(ProgramOptions().LogFilesDirectory, logs);
}

TEST_F(AppOptionsTest, WithoutDefinitionsTheStartUpRefusesToGoOn) {
  EXPECT_TRUE(CheckDefinitionsFolder());
  fs::remove_all(fs::path(dir_) / "program" / "definitions");
  EXPECT_FALSE(CheckDefinitionsFolder());
  // One message after two calls shows that the first, successful check did not print it.
  EXPECT_EQ(Shown("Unable to find the required subdirectories. This executable must be placed in Varlo's "
                  "application directory."),
            1);
}

TEST(ParseHexColor, PairsAreRedGreenBlue) {
  // The first pair ends up in the lowest byte: red 0x20 = 32, green 0x42 = 66 and blue 0x88 = 136
  // give 136 * 65536 + 66 * 256 + 32 = 8929824.
  EXPECT_EQ(ParseHexColor("204288"), 8929824);
  EXPECT_EQ(ParseHexColor("#204288"), 8929824);
  EXPECT_EQ(ParseHexColor("FFffFF"), 0xFFFFFF);
  // In turn: no digits, one too few, one too many, and a letter that is no hex digit.
  for (const char* bad : {"", "20428", "2042881", "20428g"})
    EXPECT_THROW(ParseHexColor(bad), EVELConvertError) << bad;
}
