// The generation run's script on the live PostgreSQL server: names the user
// typed reach the server's catalogue exactly as the model holds them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zGenerationRun.h"
#include "project/zProject.h"
#include "utils/zPrompts.h"
#include "zModelTestSupport.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zQtTestApp.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

using GenerationOnPostgreSQL = TPgScratchTest;

struct TClientRun {
  int Status = -1;
  std::string Output;
};

TClientRun RunClient(const std::string& command) {
  const std::string log = MakeTestTempDir() + "/client.log";
  const int raw = std::system((command + " >" + ShellQuoted(log) + " 2>&1").c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(log)};
}

}  // namespace

// A double quote in a table or column name is part of the name: the script
// doubles it inside the delimiters, and pg_attribute lists the model's names.
TEST_F(GenerationOnPostgreSQL, ADoubleQuoteTypedInANameReachesTheCatalogue) {
  EnsureGuiApplication();
  const fs::path dir = MakeTestTempDir();
  TShippedTargetsScope scope;
  TVELProjects projects;
  TVELProject* project = projects.NewProject();
  TVELDataDictionary& model = project->DataDictionary;
  model.SetTargetDBMS("postgresql9");
  TVELEntity* table = AddNamedEntity(model, "o\"brien");
  TVELAttribute* column = AddTypedAttribute(*table, "a \"quoted\" word", "INTEGER");
  column->SetPrimaryKey(true);
  // What the entity editor and the attribute grid check before they take a name.
  EXPECT_NO_THROW(table->CheckQualifiedName(table->Name, "Entity name", true, false, nullptr, -1, nullptr));
  EXPECT_NO_THROW(column->ValidatePropertyValue("ObjectName", column->Name));
  project->Diagrams.AddMainDiagram();
  project->Settings.GenDB_DBParams.SetValue("DBID", "postgresql9");
  project->Settings.GenDB_DBParams.SetValue("SQLCREATEFILE", "create.sql");
  project->SetFileName(dir / "shop.vlz");
  ASSERT_TRUE(project->Save());

  TVELGenerationHost host;
  host.Batch = true;
  host.LogFolder = dir;
  ASSERT_EQ(GenerateDatabase(*project, host), TVELGenerationResult::Generated);
  const fs::path script = dir / "create.sql";
  ASSERT_NE(ReadBytes(script).find("CREATE TABLE \"o\"\"brien\""), std::string::npos) << ReadBytes(script);

  setenv("PGPASSWORD", Server.Password.c_str(), 1);
  const std::string psql = "psql -X -q -v ON_ERROR_STOP=1 -At -h " + ShellQuoted(Server.Host) + " -p " +
                           ShellQuoted(Server.Port) + " -U " + ShellQuoted(Server.User) + " -d " +
                           ShellQuoted(Scratch->Name()) + " ";
  const TClientRun run = RunClient(psql + "-f " + ShellQuoted(script.string()));
  const TClientRun listed = RunClient(
      psql + "-c " + ShellQuoted("SELECT c.relname || '|' || a.attname FROM pg_class c JOIN pg_attribute a "
                                 "ON a.attrelid = c.oid AND a.attnum > 0 WHERE c.relkind = 'r' "
                                 "AND c.relnamespace = 'public'::regnamespace"));
  unsetenv("PGPASSWORD");
  ASSERT_EQ(run.Status, 0) << run.Output << ReadBytes(script);
  ASSERT_EQ(listed.Status, 0) << listed.Output;
  EXPECT_EQ(listed.Output, "o\"brien|a \"quoted\" word\n");
  fs::remove_all(dir);
}
