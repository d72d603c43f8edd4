// The program as a user runs it: the shipped sample, generated from an empty
// folder without a window, and the command line's faults; and the sample's
// builder, which must still make what is shipped.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/zSampleProject.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zBatchGeneration.h"
#include "project/zProject.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zQtTestApp.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct TProgramRun {
  int Status = -1;
  std::string Errors;
};

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureWidgetApplication();
    dir_ = MakeTestTempDir();
    fs::create_directories(Home() / "Documents");
    fs::create_directories(Work());
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Home() const { return fs::path(dir_) / "home"; }
  fs::path Work() const { return fs::path(dir_) / "work"; }
  static fs::path ShippedSample() { return fs::path(VARLO_PROGRAM).parent_path() / "sample models" / "online-shop.vlz"; }

  // The program in the work folder, for a user of its own.
  TProgramRun Run(const std::vector<std::string>& arguments) {
    std::string command = "cd " + ShellQuoted(Work().string()) + " && env -u VARLO_DATA_DIR HOME=" +
                          ShellQuoted(Home().string()) + " XDG_CONFIG_HOME=" + ShellQuoted((Home() / ".config").string()) +
                          " XDG_DATA_HOME=" + ShellQuoted((Home() / ".local/share").string()) +
                          " XDG_RUNTIME_DIR=" + ShellQuoted(dir_) + " VARLO_SETTINGS_FILE= " +
                          ShellQuoted(VARLO_PROGRAM);
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
    const fs::path errors = fs::path(dir_) / "stderr.txt";
    command += " 2>" + ShellQuoted(errors.string());
    const int raw = std::system(command.c_str());
    TProgramRun run;
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.Errors = ReadBytes(errors);
    return run;
  }

  std::string dir_;
};

std::vector<std::string> ObjectNames(const TVELDataDictionary& model) {
  std::vector<std::string> names;
  for (const TVELNamedObject* object : model) names.push_back(object->ClassName() + " " + object->GetName());
  return names;
}

}  // namespace

TEST_F(ProgramTest, TheSampleGeneratesFromAnEmptyFolderWithoutAWindow) {
  const std::string shipped = ReadBytes(ShippedSample());
  ASSERT_FALSE(shipped.empty());
  // The scripts go beside the project, and the program's folder may not be writable.
  const fs::path folder = fs::path(dir_) / "projects";
  fs::create_directories(folder);
  fs::copy_file(ShippedSample(), folder / "online-shop.vlz");
  const TProgramRun run = Run({(folder / "online-shop.vlz").string(), "-generate"});
  ASSERT_EQ(run.Status, 0) << run.Errors;
  EXPECT_EQ(run.Errors.find("Error"), std::string::npos) << run.Errors;
  ASSERT_TRUE(fs::exists(folder / "online-shop.sql"));
  ASSERT_TRUE(fs::exists(folder / "online-shop-drop.sql"));
  EXPECT_TRUE(fs::is_empty(Work()));
  EXPECT_EQ(ReadBytes(folder / "online-shop.vlz"), shipped);
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    if (RunningInCI()) FAIL() << "the sqlite3 shell is not installed";
    GTEST_SKIP() << "the sqlite3 shell is not installed";
  }
  const std::string database = (fs::path(dir_) / "shop.db").string();
  for (const char* script : {"online-shop.sql", "online-shop-drop.sql"}) {
    const std::string command = "sqlite3 -bail " + ShellQuoted(database) + " " +
                                ShellQuoted(".read " + (folder / script).string()) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << script;
  }
}

TEST_F(ProgramTest, CommandLineFaultsOfTheBatchModeExitWithTwo) {
  const TProgramRun run = Run({"-generate", ShippedSample().string()});
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Errors.find("Command line options used and no valid file was given."), std::string::npos)
      << run.Errors;
  const TProgramRun missing = Run({"missing.vlz", "-GENERATE"});
  EXPECT_EQ(missing.Status, 2);
}

TEST_F(ProgramTest, TheBuilderStillMakesTheShippedSampleAndItsCheckFindsNoError) {
  TShippedTargetsScope scope;
  const fs::path built = fs::path(dir_) / "online-shop.vlz";
  BuildSampleProject(built);
  TVELProject fresh;
  fresh.Open(built);
  TVELProject shipped;
  shipped.Open(SourceDir() + "/data/sample models/online-shop.vlz");
  EXPECT_EQ(ObjectNames(fresh.DataDictionary), ObjectNames(shipped.DataDictionary));
  EXPECT_EQ(shipped.DataDictionary.GetTargetDBMSId(), "sqlite3");
  EXPECT_EQ(shipped.Settings.GenDB_DBParams.GetValue("SQLCREATEFILE"), "online-shop.sql");
  EXPECT_EQ(shipped.Settings.GenDB_Options.GetValue("ARCHIVEMODEL"), "0");

  TMessageCollector messages;
  shipped.DataDictionary.OnMessage = messages.Event();
  shipped.DataDictionary.ValidateForTarget();
  for (const TCollectedMessage& message : messages.messages)
    EXPECT_NE(message.kind, TVELMessageKind::Error) << message.text;
  // Customers, orders, lines, products and categories, a self-reference and a view.
  for (const char* table : {"customers", "orders", "order_lines", "products", "categories"})
    EXPECT_NE(shipped.DataDictionary.FindEntity(table), nullptr) << table;
  const std::vector<std::string> names = ObjectNames(shipped.DataDictionary);
  EXPECT_NE(std::find(names.begin(), names.end(), "TVELView order_totals"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "TVELRelationship fk_categories_parent"), names.end());
}

// Names in any script, in the project's folder and file names and inside it.
TEST_F(ProgramTest, AProjectNamedInAnyScriptOpensSavesAndGenerates) {
  const fs::path folder = fs::path(dir_) / "Проекты 项目";
  fs::create_directories(folder);
  const fs::path file = folder / "Модель.vlz";
  {
    TShippedTargetsScope scope;
    TVELProject project;
    project.Open(ShippedSample());
    project.SetFileName(file);
    TVELEntity* orders = project.DataDictionary.FindEntity("orders");
    ASSERT_NE(orders, nullptr);
    orders->SetName("Заказы");
    project.Settings.GenDB_DBParams.SetValue("SQLCREATEFILE", "Модель.sql");
    project.Settings.GenDB_DBParams.SetValue("SQLDROPFILE", "");
    ASSERT_TRUE(project.Save());
  }
  {
    TShippedTargetsScope scope;
    TVELProject reopened;
    reopened.Open(file);
    EXPECT_NE(reopened.DataDictionary.FindEntity("ЗАКАЗЫ"), nullptr);
    EXPECT_EQ(reopened.FileName(), file);
  }
  const TProgramRun run = Run({file.string(), "-generate"});
  ASSERT_EQ(run.Status, 0) << run.Errors;
  const std::string script = ReadBytes(folder / "Модель.sql");
  EXPECT_NE(script.find("Заказы"), std::string::npos) << script.substr(0, 400);

  // The script's header names the project as it is.
  EXPECT_NE(script.find("Модель.vlz"), std::string::npos) << script.substr(0, 400);
}
