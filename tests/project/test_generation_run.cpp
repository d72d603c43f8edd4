// The generation run of a project, in batch mode and through its pieces: the
// scripts and the log it writes, the options it honours, the failures it
// reports and the archived version it leaves in the saved project.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "dbaccess/zDBDrivers.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zBatchGeneration.h"
#include "project/zGenerationRun.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zLogger.h"
#include "utils/zPrompts.h"
#include "utils/zRegistry.h"
#include "zModelTestSupport.h"
#include "zQtTestApp.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

constexpr TVELDateTime kRunDay{2026, 3, 4, 9, 30, 0};

struct TBatchOutcome {
  int Status = -1;
  std::string Errors;
};

class GenerationRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Saving a project measures its shapes, as the program's batch mode does offscreen.
    EnsureGuiApplication();
    dir_ = MakeTestTempDir();
    settings_ = std::make_unique<ScopedEnv>("VARLO_SETTINGS_FILE", dir_ + "/settings.ini");
    fs::create_directories(LogFolder());
    TVELRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string(kAppRegistryKey) + "\\Options", true));
    WriteRegPath(registry, "logfilesdirectory", LogFolder());
    registry.CloseKey();
    ProgramOptions() = TVELProgramOptions{};
    SetClock([] { return kRunDay; });
    HeadlessPrompter().Echo = false;
  }
  void TearDown() override {
    SetClock({});
    HeadlessPrompter().Echo = true;
    AppContext().Relationships = TVELRelationshipSettings{};
    AppContext().Options = TVELApplicationOptions{};
    ProgramOptions() = TVELProgramOptions{};
    AppContext().PackagesBaseFolder.clear();
    fs::remove_all(dir_);
  }

  fs::path LogFolder() const { return fs::path(dir_) / "logs/"; }
  fs::path File(const std::string& name) const { return fs::path(dir_) / name; }

  // A project on the target with a customer and an order table and the
  // scripts named in the test's folder, changed by configure, saved as shop.vlz.
  fs::path MakeProject(const std::string& target, const std::function<void(TVELProject&)>& configure = {}) {
    TShippedTargetsScope scope;
    TVELProjects projects;
    TVELProject* project = projects.NewProject();
    TVELDataDictionary& model = project->DataDictionary;
    model.SetTargetDBMS(target);
    TVELEntity* customer = AddNamedEntity(model, "customer");
    AddTypedAttribute(*customer, "customer_no", "INTEGER");
    AddTypedAttribute(*customer, "full_name", "VARCHAR")->DataType->SetLength("40");
    TVELEntity* purchase = AddNamedEntity(model, "purchase");
    AddTypedAttribute(*purchase, "purchase_no", "INTEGER");
    project->Diagrams.AddMainDiagram();
    TVELSettingsList& params = project->Settings.GenDB_DBParams;
    params.SetValue("DBID", "sqlite3");
    params.SetValue("SQLCREATEFILE", File("create.sql").string());
    params.SetValue("SQLDROPFILE", File("drop.sql").string());
    if (configure) configure(*project);
    project->SetFileName(File("shop.vlz"));
    EXPECT_TRUE(project->Save());
    return project->FileName();
  }

  TBatchOutcome RunBatch(const fs::path& file) {
    TShippedTargetsScope scope;
    testing::internal::CaptureStderr();
    TBatchOutcome outcome;
    outcome.Status = RunBatchCommandLine({file.string(), "-generate"});
    outcome.Errors = testing::internal::GetCapturedStderr();
    return outcome;
  }

  // The script runs in the sqlite3 shell, which stops at the first error.
  void ExpectRunsInSqlite(const fs::path& script) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
      if (RunningInCI()) FAIL() << "the sqlite3 shell is not installed";
      return;
    }
    const std::string command = "sqlite3 -bail " + ShellQuoted((File("check.db")).string()) + " " +
                                ShellQuoted(".read " + script.string()) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(script);
    fs::remove(File("check.db"));
  }

  std::string dir_;
  std::unique_ptr<ScopedEnv> settings_;
};

}  // namespace

TEST_F(GenerationRunTest, BatchWritesRunnableCreateAndDropScriptsAndNumbersItsLogs) {
  const fs::path project = MakeProject("sqlite3");
  const std::string before = ReadBytes(project);
  const TBatchOutcome first = RunBatch(project);
  ASSERT_EQ(first.Status, kBatchSucceeded) << first.Errors;
  const std::string create = ReadBytes(File("create.sql"));
  const std::string drop = ReadBytes(File("drop.sql"));
  EXPECT_NE(create.find("CREATE TABLE \"customer\""), std::string::npos) << create;
  EXPECT_NE(drop.find("DROP TABLE \"customer\""), std::string::npos) << drop;
  EXPECT_EQ(drop.find("CREATE TABLE"), std::string::npos) << drop;
  ExpectRunsInSqlite(File("create.sql"));
  EXPECT_TRUE(fs::exists(LogFolder() / "CreateDBLog_202603041.txt"));
  // Without an archive the batch run saves nothing, and a user's first run
  // stays ahead: no options are written while it is.
  EXPECT_EQ(ReadBytes(project), before);
  EXPECT_EQ(ReadRegistryString(std::string(kAppRegistryKey) + "\\Application", "firstrun", "(none)"), "(none)");

  const TBatchOutcome second = RunBatch(project);
  ASSERT_EQ(second.Status, kBatchSucceeded) << second.Errors;
  EXPECT_TRUE(fs::exists(LogFolder() / "CreateDBLog_202603042.txt"));
}

TEST_F(GenerationRunTest, ExcludedHeaderAndRemarksLeaveOnlyStatements) {
  const struct {
    const char* Header;
    const char* Remarks;
    bool HeaderShown;
    bool CommentsShown;
  } cases[] = {{"0", "0", true, true}, {"1", "0", false, true}, {"1", "1", false, false}};
  for (const auto& c : cases) {
    const fs::path project = MakeProject("sqlite3", [&](TVELProject& p) {
      p.Settings.GenDB_Options.SetValue("EXCLUDEHEADER", c.Header);
      p.Settings.GenDB_Options.SetValue("EXCLUDEREMARKS", c.Remarks);
    });
    ASSERT_EQ(RunBatch(project).Status, kBatchSucceeded);
    const std::string create = ReadBytes(File("create.sql"));
    EXPECT_EQ(create.find("Script generated with") != std::string::npos, c.HeaderShown) << create;
    EXPECT_EQ(create.find("Add table") != std::string::npos, c.CommentsShown) << create;
    EXPECT_NE(create.find("CREATE TABLE"), std::string::npos);
  }
}

TEST_F(GenerationRunTest, IndependentModelGeneratesForTheChosenTargetAndKeepsItsOwn) {
  const fs::path project = MakeProject("dbindependent");
  const TBatchOutcome outcome = RunBatch(project);
  ASSERT_EQ(outcome.Status, kBatchSucceeded) << outcome.Errors;
  const std::string create = ReadBytes(File("create.sql"));
  EXPECT_NE(create.find("SQLite 3"), std::string::npos) << create;
  ExpectRunsInSqlite(File("create.sql"));

  TShippedTargetsScope scope;
  TVELProject reopened;
  reopened.Open(project);
  EXPECT_EQ(reopened.DataDictionary.GetTargetDBMSId(), "dbindependent");
}

TEST_F(GenerationRunTest, BeginAndEndScriptsOnlyWhereTheTargetTakesThem) {
  MakeProject("sqlite3", [](TVELProject& p) {
    p.Settings.CommonSettings.SetValue("BEGINDATABASESCRIPT", "-- opening words");
    p.Settings.CommonSettings.SetValue("ENDDATABASESCRIPT", "-- closing words");
  });
  for (bool supported : {true, false}) {
    TShippedTargetsScope scope;
    TVELProject project;
    project.Open(File("shop.vlz"));
    TVELDataDictionary copy;
    copy.Assign(project.DataDictionary);
    copy.SelectAllObjects();
    copy.DatabaseSettings->enablebeginendscripts = supported;
    TVELGenerationHost host;
    host.Batch = true;
    host.LogFolder = LogFolder();  // never the working folder
    TStringList files;
    ASSERT_TRUE(GenerateDatabaseScripts(project, copy, host, files));
    const std::string create = ReadBytes(File("create.sql"));
    EXPECT_EQ(create.find("-- opening words") != std::string::npos, supported) << create;
    EXPECT_EQ(create.find("-- closing words") != std::string::npos, supported) << create;
    // Files first, the log last.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], File("create.sql").string());
    EXPECT_NE(files[2].find("CreateDBLog_"), std::string::npos);
  }
}

TEST_F(GenerationRunTest, ModelErrorsStopTheRunBeforeAnyScript) {
  const fs::path project = MakeProject("sqlite3", [](TVELProject& p) {
    p.Settings.GenDB_Options.SetValue("CHECKMODEL", "1");
    AddNamedEntity(p.DataDictionary, "")->Schema = "sales";
  });
  const TBatchOutcome outcome = RunBatch(project);
  EXPECT_EQ(outcome.Status, kBatchFailed);
  EXPECT_NE(outcome.Errors.find("Entity name may not be empty."), std::string::npos) << outcome.Errors;
  EXPECT_NE(outcome.Errors.find(kModelHasErrorsMessage), std::string::npos) << outcome.Errors;
  EXPECT_FALSE(fs::exists(File("create.sql")));
}

TEST_F(GenerationRunTest, AnUnknownDriverEndsTheRunWithItsMessage) {
  const fs::path file = MakeProject("sqlite3");
  TShippedTargetsScope scope;
  TVELProject project;
  project.Open(file);
  TVELDataDictionary copy;
  copy.Assign(project.DataDictionary);
  copy.DatabaseSettings->drivername = "x";
  TVELGenerationHost host;
  host.Batch = true;
  TStringList files;
  EXPECT_EQ(ErrorOf([&] { GenerateDatabaseScripts(project, copy, host, files); }),
            "Invalid database driver. Database driver \"x\" not found.");
  EXPECT_FALSE(fs::exists(File("create.sql")));
}

TEST_F(GenerationRunTest, ArchivingRunsKeepTheirVersionsAndFilesInTheSavedProject) {
  const fs::path project = MakeProject("sqlite3", [](TVELProject& p) {
    p.Settings.GenDB_Options.SetValue("ARCHIVEMODEL", "1");
  });
  for (int run = 0; run < 2; ++run) {
    const TBatchOutcome outcome = RunBatch(project);
    ASSERT_EQ(outcome.Status, kBatchSucceeded) << outcome.Errors;
  }
  TShippedTargetsScope scope;
  TVELProject reopened;
  reopened.Open(project);
  std::vector<std::string> labels;
  for (int i = 0; i < reopened.Versions.Count(); ++i) {
    const TVELVersionInfo* version = reopened.Versions.GetVersion(i);
    labels.push_back(version->VersionLabel);
    EXPECT_EQ(version->Comments, kGenerationArchiveComment);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Archived generated model 2026-03-04",
                                              "Archived generated model 2026-03-04 1"}));
  const std::string generated = reopened.LastGeneratedFiles();
  EXPECT_EQ(generated.rfind((LogFolder() / "CreateDBLog_202603042.txt").string()),
            generated.size() - (LogFolder() / "CreateDBLog_202603042.txt").string().size())
      << generated;
}

TEST_F(GenerationRunTest, StoredRelationshipOptionsReachTheBatchRun) {
  TVELRegistry registry;
  ASSERT_TRUE(registry.OpenKey(std::string(kAppRegistryKey) + "\\Options", true));
  registry.WriteBool("autocreatefk", false);
  registry.CloseKey();
  ASSERT_EQ(RunBatch(MakeProject("sqlite3")).Status, kBatchSucceeded);
  EXPECT_FALSE(AppContext().Relationships.AutoCreateFK);
}

TEST_F(GenerationRunTest, BatchCommandLineFaultsExitWithTwo) {
  const fs::path project = MakeProject("sqlite3");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-generate", project.string()}, std::vector<std::string>{"-generate"}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunBatchCommandLine(arguments), kBatchCommandLineError);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Command line options used and no valid file was given."),
              std::string::npos);
  }
}
