// The generation run of a project, in batch mode and through its pieces: the
// scripts and the log it writes, the options it honours, the failures it
// reports and the archived version it leaves in the saved project.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zBatchGeneration.h"
#include "project/zGenerationRun.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zLogger.h"
#include "utils/zPrompts.h"
#include "utils/zRegistry.h"
#include "zFileSizeLimit.h"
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
    return MakeProjectAt(File("shop.vlz"), target, File("create.sql").string(), File("drop.sql").string(), configure);
  }

  // The same project saved as file, its scripts named as given.
  fs::path MakeProjectAt(const fs::path& file, const std::string& target, const std::string& createFile,
                         const std::string& dropFile, const std::function<void(TVELProject&)>& configure = {}) {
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
    params.SetValue("SQLCREATEFILE", createFile);
    params.SetValue("SQLDROPFILE", dropFile);
    if (configure) configure(*project);
    fs::create_directories(file.parent_path());
    project->SetFileName(file);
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

TEST_F(GenerationRunTest, BatchOnAFullDiskExitsWithOneAndKeepsTheFormerScripts) {
  const fs::path project = MakeProject("sqlite3");
  ASSERT_EQ(RunBatch(project).Status, kBatchSucceeded);
  const std::string create = ReadBytes(File("create.sql"));
  const std::string drop = ReadBytes(File("drop.sql"));
  // The disk fills at the script's start, in its middle and a byte short.
  for (rlim_t limit : {rlim_t{0}, static_cast<rlim_t>(create.size() / 2), static_cast<rlim_t>(create.size() - 1)}) {
    SCOPED_TRACE("disk full after " + std::to_string(limit) + " bytes");
    TBatchOutcome outcome;
    {
      TFileSizeLimit full(limit);
      outcome = RunBatch(project);
    }
    // What it says is in the writers' own tests: stderr, captured into a
    // file, is as full as the disk here.
    EXPECT_EQ(outcome.Status, kBatchFailed);
    EXPECT_EQ(ReadBytes(File("create.sql")), create);
    EXPECT_EQ(ReadBytes(File("drop.sql")), drop);
  }
}

// The log is the only record of what a batch run did: a log folder that
// cannot take it is a Warning on stderr and a failed run, the scripts
// written all the same.
TEST_F(GenerationRunTest, BatchWhoseLogCannotBeWrittenSaysSoAndFails) {
  const fs::path project = MakeProject("sqlite3");
  // A folder no file can be made in, whoever runs the test.
  fs::remove_all(LogFolder());
  fs::create_directory_symlink("/proc", fs::path(dir_) / "logs");
  const TBatchOutcome outcome = RunBatch(project);
  EXPECT_EQ(outcome.Status, kBatchFailed) << outcome.Errors;
  EXPECT_NE(outcome.Errors.find("Warning: The generation log was not written to the folder \"" + LogFolder().string() +
                                "\". Cannot create file"),
            std::string::npos)
      << outcome.Errors;
  EXPECT_NE(ReadBytes(File("create.sql")).find("CREATE TABLE \"customer\""), std::string::npos);
}

// A file-based target writes its tables into a folder: from a project of
// unknown origin, only into the project's own folder or one below it.
TEST_F(GenerationRunTest, BatchMakesXBaseTablesOnlyInsideTheProjectsFolder) {
  const fs::path outside = fs::path(dir_ + "-outside/");
  fs::create_directories(outside);
  const fs::path inside = File("project/tables/");
  fs::create_directories(inside);
  // The project's folder without its "/" would put "<folder>cust.DBF" beside it.
  for (const fs::path& folder : {outside, File("project"), inside}) {
    SCOPED_TRACE(folder.string());
    fs::path project = File("project/xbase.vlz");
    {
      TShippedTargetsScope scope;
      TVELProject p;
      p.DataDictionary.SetTargetDBMS("dbase4");
      AddTypedAttribute(*AddNamedEntity(p.DataDictionary, "cust"), "cust_no", "NUMBER");
      p.Diagrams.AddMainDiagram();
      p.Settings.GenDB_DBParams.SetValue("DBID", "dbase4");
      p.Settings.GenDB_DBParams.SetValue("DATABASEDIRECTORY", folder.string());
      p.SetFileName(project);
      ASSERT_TRUE(p.Save());
    }
    const TBatchOutcome outcome = RunBatch(project);
    if (folder != inside) {
      EXPECT_EQ(outcome.Status, kBatchFailed) << outcome.Errors;
      EXPECT_NE(outcome.Errors.find("lies outside the project's folder"), std::string::npos) << outcome.Errors;
      EXPECT_TRUE(fs::is_empty(outside));
      EXPECT_FALSE(fs::exists(File("projectcust.DBF")));
    } else {
      EXPECT_EQ(outcome.Status, kBatchSucceeded) << outcome.Errors;
      EXPECT_FALSE(fs::is_empty(inside)) << outcome.Errors;
    }
  }
  fs::remove_all(outside);
}

TEST_F(GenerationRunTest, ExcludedHeaderAndRemarksLeaveOnlyStatements) {
  const struct {
    const char* Header;
    const char* Remarks;
    bool HeaderShown;
    bool CommentsShown;
  } cases[] = {{"0", "0", true, true}, {"1", "0", false, true}, {"1", "1", false, false}};
  for (const auto& c : cases) {
    // A script without its header is no longer known as this program's.
    fs::remove(File("create.sql"));
    fs::remove(File("drop.sql"));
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

// Without the model check asked for, errors in the objects a run writes
// still stop it before any script, each named; an object left out of the
// run does not.
TEST_F(GenerationRunTest, ErrorsInTheWrittenObjectsStopTheRunWithoutTheCheckOption) {
  const fs::path file = MakeProject("sqlite3", [](TVELProject& p) {
    FindColumn(p.DataDictionary, "customer", "full_name")->DataType->SetLength("-5");
  });
  const TBatchOutcome outcome = RunBatch(file);
  EXPECT_EQ(outcome.Status, kBatchFailed);
  EXPECT_NE(outcome.Errors.find("customer.full_name: Length may not be less than zero."), std::string::npos)
      << outcome.Errors;
  EXPECT_FALSE(fs::exists(File("create.sql")));

  TShippedTargetsScope scope;
  TVELProject project;
  project.Open(file);
  project.DataDictionary.SelectAllObjects();
  project.DataDictionary.FindEntity("customer")->Selected = false;
  TVELGenerationHost host;
  host.LogFolder = LogFolder();
  host.PrepareOutputFile = [](const fs::path&) { return true; };
  EXPECT_EQ(GenerateDatabase(project, host), TVELGenerationResult::Generated);
  EXPECT_EQ(ReadBytes(File("create.sql")).find("VARCHAR(-5)"), std::string::npos);
}

// A type the target's list lacks is never narrowed on the way to the
// script: a TEXT column of a Firebird model stops the run with the column
// and its type named, the check asked for or not, instead of becoming
// VARCHAR(50).
TEST_F(GenerationRunTest, AnUnlistedTypeStopsTheRunInsteadOfBeingNarrowed) {
  for (const char* check : {"0", "1"}) {
    SCOPED_TRACE(std::string("CHECKMODEL=") + check);
    const fs::path file = MakeProject("firebird3", [&](TVELProject& p) {
      p.Settings.GenDB_Options.SetValue("CHECKMODEL", check);
      AddTypedAttribute(*p.DataDictionary.FindEntity("customer"), "notes", "TEXT");
    });
    const TBatchOutcome outcome = RunBatch(file);
    EXPECT_EQ(outcome.Status, kBatchFailed);
    EXPECT_NE(outcome.Errors.find("Data type \"TEXT\" is not known to Firebird 3; the type is kept as written. The "
                                  "nearest type of its list is \"VARCHAR\"."),
              std::string::npos)
        << outcome.Errors;
    EXPECT_FALSE(fs::exists(File("create.sql")));
    TShippedTargetsScope scope;
    TVELProject project;
    project.Open(file);
    EXPECT_EQ(FindColumn(project.DataDictionary, "customer", "notes")->DataType->DataType, "TEXT");
  }
}

// An old project may target the local repository's store: generation says
// what to do instead of failing somewhere inside.
TEST_F(GenerationRunTest, AProjectOnTheLocalRepositoryTargetIsToldWhatToDo) {
  const fs::path file = MakeProject("sqlite3");
  TShippedTargetsScope scope;
  TVELProject project;
  project.Open(file);
  project.DataDictionary.SetTargetDBMS(kBuiltinRepositoryId);
  EXPECT_TRUE(TargetsLocalRepository(project));
  TVELGenerationHost host;
  host.Batch = true;
  EXPECT_EQ(ErrorOf([&] { GenerateDatabase(project, host); }), kRepositoryTargetMessage);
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

// An archive that cannot be written after the scripts were: an Error, the
// run failed, the scripts kept and listed, and no version listed.
TEST_F(GenerationRunTest, AnArchiveThatCannotBeWrittenFailsTheRunButKeepsTheScripts) {
  MakeProject("sqlite3", [](TVELProject& p) { p.Settings.GenDB_Options.SetValue("ARCHIVEMODEL", "1"); });
  TShippedTargetsScope scope;
  TVELProject project;
  project.Open(File("shop.vlz"));
  // A working file that could not be made: its folder is gone.
  const fs::path working = project.Versions.VersionsFile;
  project.Versions.SetVersionsFile(File("gone") / "versions.vvf");
  TVELGenerationHost host;
  host.Batch = true;
  host.LogFolder = LogFolder();
  HeadlessPrompter().ClearTranscript();
  const TVELGenerationResult result = GenerateDatabase(project, host, nullptr);
  const std::string errors = JoinStrings(HeadlessPrompter().Transcript(), "\n");
  project.Versions.SetVersionsFile(working);
  EXPECT_EQ(result, TVELGenerationResult::Failed);
  EXPECT_NE(errors.find("Error: The version \"Archived generated model 2026-03-04\" was not archived. Cannot write "
                        "file \"" + (File("gone") / "versions.vvf").string() + "\". No such file or directory"),
            std::string::npos)
      << errors;
  EXPECT_EQ(project.Versions.Count(), 0);
  EXPECT_NE(project.LastGeneratedFiles().find(File("create.sql").string()), std::string::npos);
  EXPECT_NE(ReadBytes(File("create.sql")).find("CREATE TABLE \"customer\""), std::string::npos);
  EXPECT_TRUE(project.Save());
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

namespace {

class ScopedCurrentPath {
public:
  explicit ScopedCurrentPath(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~ScopedCurrentPath() { fs::current_path(previous_); }
  ScopedCurrentPath(const ScopedCurrentPath&) = delete;
  ScopedCurrentPath& operator=(const ScopedCurrentPath&) = delete;

private:
  fs::path previous_;
};

// Every entry under folder with its bytes (a link as its target's name), to
// show that a run changed nothing there.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) contents[name] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file()) contents[name] = ReadBytes(entry.path());
    else contents[name] = "(folder)";
  }
  return contents;
}

}  // namespace

// A project from elsewhere decides the names its scripts get: in batch mode
// they stay in the project's folder, whatever way out a name takes.
TEST_F(GenerationRunTest, BatchRefusesScriptNamesThatLeaveTheProjectFolderBeforeWritingAny) {
  const fs::path folder = File("owner/project");
  const fs::path victim = File("victim");
  fs::create_directories(folder / "sub");
  fs::create_directories(victim);
  WriteBytes(victim / "x.sql", "keep me\n");
  fs::create_symlink("../../victim/new.sql", folder / "link.sql");
  fs::create_symlink("../../victim", folder / "out");
  const struct {
    std::string Create;
    std::string Drop;
    std::string Refused;
  } cases[] = {
      {"../../victim/x.sql", "", "../../victim/x.sql"},
      {File("victim/abs.sql").string(), "", File("victim/abs.sql").string()},
      {"sub/../../../victim/new.sql", "", "sub/../../../victim/new.sql"},
      {"link.sql", "", "link.sql"},
      {"out/new.sql", "", "out/new.sql"},
      {"create.sql", "../../victim/drop.sql", "../../victim/drop.sql"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Create + " / " + c.Drop);
    const fs::path project = MakeProjectAt(folder / "shop.vlz", "sqlite3", c.Create, c.Drop);
    const auto projectBefore = FolderContents(folder);
    const auto victimBefore = FolderContents(victim);
    const TBatchOutcome outcome = RunBatch(project);
    EXPECT_EQ(outcome.Status, kBatchFailed);
    const std::string refusal = "Script file \"" + c.Refused + "\" not written: it lies outside the project's folder";
    EXPECT_NE(outcome.Errors.find(refusal), std::string::npos) << outcome.Errors;
    EXPECT_EQ(FolderContents(folder), projectBefore);
    EXPECT_EQ(FolderContents(victim), victimBefore);
  }
}

TEST_F(GenerationRunTest, RelativeScriptNamesWriteBesideTheProjectWhereverTheRunStarts) {
  const fs::path folder = File("owner/project");
  MakeProjectAt(folder / "shop.vlz", "sqlite3", "shop.sql", "sql/../shop-drop.sql",
                [](TVELProject& p) { p.Settings.GenDB_Options.SetValue("ARCHIVEMODEL", "1"); });
  fs::create_directories(File("elsewhere"));
  TBatchOutcome outcome;
  {
    ScopedCurrentPath elsewhere(File("elsewhere"));
    outcome = RunBatch("../owner/project/shop.vlz");
  }
  ASSERT_EQ(outcome.Status, kBatchSucceeded) << outcome.Errors;
  EXPECT_NE(ReadBytes(folder / "shop.sql").find("CREATE TABLE \"customer\""), std::string::npos);
  EXPECT_NE(ReadBytes(folder / "shop-drop.sql").find("DROP TABLE \"customer\""), std::string::npos);
  EXPECT_TRUE(fs::is_empty(File("elsewhere")));
  // The list of generated files says where they are, not how the project names them.
  TShippedTargetsScope scope;
  TVELProject reopened;
  reopened.Open(folder / "shop.vlz");
  EXPECT_EQ(reopened.LastGeneratedFiles().rfind((folder / "shop.sql").string() + ";", 0), 0u)
      << reopened.LastGeneratedFiles();
  EXPECT_EQ(reopened.Settings.GenDB_DBParams.GetValue("SQLCREATEFILE"), "shop.sql");
}

TEST_F(GenerationRunTest, BatchReplacesAnExistingFileOnlyWhenItIsAGeneratedScript) {
  const std::string header =
      std::string("/* ------ */\r\n/* Script generated with: ") + kAppProductName + " 1.0 */\r\n";
  const struct {
    const char* Name;
    const char* Create;
    std::function<void(const fs::path& file)> Prepare;
    bool Replaced;
  } cases[] = {
      {"notes", "create.sql", [](const fs::path& f) { WriteBytes(f, "my own notes\r\n"); }, false},
      {"one long line", "create.sql", [](const fs::path& f) { WriteBytes(f, std::string(10000, 'x')); }, false},
      {"header further down", "create.sql",
       [&](const fs::path& f) { WriteBytes(f, "-- mine\n-- mine\n-- mine\n" + header); }, false},
      {"a folder", "create.sql", [](const fs::path& f) { fs::create_directory(f); }, false},
      {"a link to notes", "create.sql",
       [](const fs::path& f) {
         WriteBytes(f.parent_path() / "notes.txt", "my own notes\r\n");
         fs::create_symlink("notes.txt", f);
       },
       false},
      {"the project itself", "shop.vlz", [](const fs::path&) {}, false},
      {"empty", "create.sql", [](const fs::path& f) { WriteBytes(f, ""); }, true},
      {"an older script", "create.sql", [&](const fs::path& f) { WriteBytes(f, header + "CREATE TABLE t (a);\r\n"); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path folder = File(std::string("owner/") + c.Name);
    const fs::path project = MakeProjectAt(folder / "shop.vlz", "sqlite3", c.Create, "");
    c.Prepare(folder / c.Create);
    const auto before = FolderContents(folder);
    const TBatchOutcome outcome = RunBatch(project);
    if (c.Replaced) {
      ASSERT_EQ(outcome.Status, kBatchSucceeded) << outcome.Errors;
      EXPECT_NE(ReadBytes(folder / c.Create).find("CREATE TABLE \"customer\""), std::string::npos);
    } else {
      EXPECT_EQ(outcome.Status, kBatchFailed);
      EXPECT_NE(outcome.Errors.find("Script file \"" + std::string(c.Create) + "\" not written: \"" +
                                    (folder / c.Create).string() + "\" exists and its header does not show"),
                std::string::npos)
          << outcome.Errors;
      EXPECT_EQ(FolderContents(folder), before);
    }
  }
}

// A project cut short or naming no script ends with what is wrong with it,
// never with a write to a file without a name.
TEST_F(GenerationRunTest, BatchOnAProjectWithoutItsScriptNameSaysWhatIsWrong) {
  const fs::path unnamed = MakeProjectAt(File("unnamed/shop.vlz"), "sqlite3", "", "");
  const TBatchOutcome outcome = RunBatch(unnamed);
  EXPECT_EQ(outcome.Status, kBatchFailed);
  EXPECT_NE(outcome.Errors.find("The project \"shop.vlz\" names no file for the create script."), std::string::npos)
      << outcome.Errors;

  const std::string whole = ReadBytes(MakeProjectAt(File("whole/shop.vlz"), "sqlite3", "create.sql", ""));
  for (const double share : {0.1, 0.25, 0.5, 0.75, 0.9}) {
    SCOPED_TRACE(share);
    const fs::path cut = File("cut/shop.vlz");
    fs::create_directories(cut.parent_path());
    const std::string bytes = whole.substr(0, static_cast<std::size_t>(static_cast<double>(whole.size()) * share));
    WriteBytes(cut, bytes);
    const TBatchOutcome run = RunBatch(cut);
    EXPECT_EQ(run.Status, kBatchFailed);
    EXPECT_NE(run.Errors.find("shop.vlz"), std::string::npos) << run.Errors;
    EXPECT_EQ(run.Errors.find("Cannot write file \"\""), std::string::npos) << run.Errors;
    EXPECT_EQ(ReadBytes(cut), bytes);
    EXPECT_FALSE(fs::exists(cut.parent_path() / "create.sql"));
  }
  for (const fs::path& folder : {File("unnamed"), File("whole"), File("cut")})
    EXPECT_FALSE(fs::exists(folder / "create.sql"));
}

// With a user to ask, a script outside the project's folder is written only
// when the user says so; the other questions get the paths the run writes.
TEST_F(GenerationRunTest, TheInteractiveRunAsksBeforeWritingOutsideTheProjectFolder) {
  const fs::path folder = File("owner/project");
  fs::create_directories(File("victim"));
  const fs::path file = MakeProjectAt(folder / "shop.vlz", "sqlite3", "../../victim/create.sql", "drop.sql");
  const fs::path outside = File("victim/create.sql");
  for (const int answer : {0, 1, 2}) {
    SCOPED_TRACE(answer);
    TShippedTargetsScope scope;
    TVELProject project;
    project.Open(file);
    TVELGenerationHost host;
    host.LogFolder = LogFolder();
    std::vector<fs::path> asked;
    std::vector<fs::path> prepared;
    // 2: no confirm of the host's own, so the prompter answers its No.
    if (answer < 2)
      host.ConfirmWriteOutsideProject = [&](const fs::path& f) {
        asked.push_back(f);
        return answer == 1;
      };
    host.PrepareOutputFile = [&](const fs::path& f) {
      prepared.push_back(f);
      return true;
    };
    project.DataDictionary.SelectAllObjects();
    const TVELGenerationResult result = GenerateDatabase(project, host);
    if (answer < 2) EXPECT_EQ(asked, std::vector<fs::path>{outside});
    if (answer == 1) {
      EXPECT_EQ(result, TVELGenerationResult::Generated);
      EXPECT_NE(ReadBytes(File("victim/create.sql")).find("CREATE TABLE"), std::string::npos);
      EXPECT_NE(ReadBytes(folder / "drop.sql").find("DROP TABLE"), std::string::npos);
      EXPECT_EQ(prepared, (std::vector<fs::path>{outside, folder / "drop.sql"}));
      fs::remove(File("victim/create.sql"));
      fs::remove(folder / "drop.sql");
    } else {
      EXPECT_EQ(result, TVELGenerationResult::Cancelled);
      EXPECT_TRUE(prepared.empty());
      EXPECT_TRUE(fs::is_empty(File("victim")));
      EXPECT_FALSE(fs::exists(folder / "drop.sql"));
    }
  }
}
