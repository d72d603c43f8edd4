// The SQL Server script: unwrapping sp_executesql, the comments T-SQL has,
// splitting at ";" and GO lines with routine bodies whole, and the public
// corpus's SQL Server scripts through the driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/mssqlserver/zSQLServerDriver.h"
#include "drivers/mssqlserver/zSQLServerScript.h"
#include "drivers/zRegisterDrivers.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zView.h"
#include "sqltext/zSQLTextUtils.h"
#include "zModelTestSupport.h"
#include "zRecordedBackend.h"
#include "zSQLServerTestSupport.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// The statements of a script through the driver's script class, literals
// put back.
TStringList SqlServerStatements(const std::string& text) {
  // The connection stands on a recorded backend, so a script can be made and split with no server
  // running.
  TSQLServerConnection connection(std::make_shared<TRecordedBackend>());
  connection.SetDBID("mssqlserver2012");
  const std::unique_ptr<TDBScript> script = connection.CreateScript();
  // CreateScript answers a TDBScript, so the cast proves that the driver gave its own class. Being
  // an EXPECT, it reports a mismatch and still lets the split run, so the case's difference shows
  // as well.
  EXPECT_NE(dynamic_cast<TMSSQLScript*>(script.get()), nullptr);
  script->Source = SplitLines(text);
  script->Execute();
  TStringList texts;
  // The statements hold references where the literals stood, and StringsTable holds the literals.
  // Expanding writes a line break inside a literal as #13#10, which is why a case below expects
  // 'x;#13#10GO#13#10y' and not the raw breaks.
  for (const auto& statement : script->Statements) texts.push_back(ExpandLiteralRefs(statement->Text, script->StringsTable));
  return texts;
}

// A script file imported into a fresh model of the target.
struct TSqlServerImport {
  std::unique_ptr<TVELDataDictionary> Model = std::make_unique<TVELDataDictionary>();
  TStringList Messages;
};

// Sets the target before the import, as the target decides how the script is read: the same file
// may come in as mssqlserver2012 or as dbindependent. Drivers are registered on each call, and one
// test calls this twice, so registering has to bear repetition.
TSqlServerImport ImportSqlServerScript(const std::string& file, const std::string& target) {
  RegisterDBDrivers();
  TSqlServerImport run;
  run.Model->SetTargetDBMS(target);
  ImportSQLFile(*run.Model, nullptr, file, nullptr, &run.Messages);
  return run;
}

// T chooses the kind of object through dynamic_cast. Equal names are kept, so the size of the
// answer is a count of objects as well as of names.
template <class T>
TStringList SqlServerNamesOf(const TVELDataDictionary& model) {
  TStringList names;
  for (TVELNamedObject* object : model)
    if (dynamic_cast<T*>(object) != nullptr) names.push_back(object->GetName());
  // Sorted so that an expected list can be written alphabetically, whatever order the model holds
  // its objects in.
  std::sort(names.begin(), names.end());
  return names;
}

// Every table with its columns and key columns, and every foreign key as
// child>parent: what two imports of one schema must agree on.
TStringList SqlServerShape(const TVELDataDictionary& model) {
  TStringList shape;
  for (TVELNamedObject* object : model) {
    if (auto* table = dynamic_cast<TVELEntity*>(object)) {
      // A table t with the key column a and a plain column b gives "t(a*,b,)". Columns stay in the
      // table's own order, so a changed column order is a difference; their types are not part of
      // the line.
      std::string line = table->GetName() + "(";
      for (TVELAttribute* column : table->Attributes)
        line += column->GetName() + (column->IsPrimaryKey() ? "*" : "") + ",";
      shape.push_back(line + ")");
    } else if (auto* link = dynamic_cast<TVELRelationship*>(object)) {
      // The key's name is left out, so two imports may name it differently and still agree. Two
      // keys between the same pair of tables give two equal lines, which keeps their number
      // comparable.
      shape.push_back(link->GetChildEntity()->GetName() + ">" + link->GetParentEntity()->GetName());
    }
  }
  std::sort(shape.begin(), shape.end());
  return shape;
}

// Each case goes through SqlServerStatements, so the expected texts have their comments removed
// and their literals expanded. In the comments case three line breaks remain after "y ": the one
// ending the "--" line and the two inside the block comment. The "//" and the braces stay, being
// no comments in T-SQL.
TEST(SQLServerScript, SplitsAtTerminatorsAndGoLines) {
  TSQLServerTargetsScope targets;
  const struct {
    const char* Name;
    const char* Script;
    TStringList Statements;
  } cases[] = {
      {"go lines in any case", "CREATE TABLE a (x int)\r\nGO\r\nCREATE TABLE b (y int)\r\n  go  \r\nSELECT 1",
       {"CREATE TABLE a (x int)", "CREATE TABLE b (y int)", "SELECT 1"}},
      {"terminators", "SELECT 1; SELECT 2;\r\n;\r\nSELECT 3", {"SELECT 1", "SELECT 2", "SELECT 3"}},
      {"a bracketed name holds a terminator", "CREATE TABLE [a;b] ([c;d] int);", {"CREATE TABLE [a;b] ([c;d] int)"}},
      {"a literal holds GO and a terminator", "INSERT INTO t VALUES ('x;\r\nGO\r\ny')\r\nGO",
       {"INSERT INTO t VALUES ('x;#13#10GO#13#10y')"}},
      {"GO inside a line is a word", "SELECT go FROM t GO;", {"SELECT go FROM t GO"}},
      {"a routine body runs to its GO line",
       "CREATE PROCEDURE p AS\r\nBEGIN\r\n  SELECT * INTO #t FROM x;\r\n  DROP TABLE #t;\r\nEND\r\nGO\r\nSELECT 1;",
       {"CREATE PROCEDURE p AS\r\nBEGIN\r\n  SELECT * INTO #t FROM x;\r\n  DROP TABLE #t;\r\nEND", "SELECT 1"}},
      {"or to the end", "alter proc p as select 1; select 2;", {"alter proc p as select 1; select 2;"}},
      {"functions and triggers too",
       "CREATE OR ALTER FUNCTION f() RETURNS int AS BEGIN RETURN 1; END\r\ngo\r\nCREATE TRIGGER tr ON t AFTER INSERT "
       "AS SET NOCOUNT ON;\r\nGO",
       {"CREATE OR ALTER FUNCTION f() RETURNS int AS BEGIN RETURN 1; END",
        "CREATE TRIGGER tr ON t AFTER INSERT AS SET NOCOUNT ON;"}},
      // Outside a routine a block is cut at its terminators; nothing is joined.
      {"a block outside a routine", "IF 1 = 1 BEGIN DROP TABLE a; DROP TABLE b; END\r\nGO",
       {"IF 1 = 1 BEGIN DROP TABLE a", "DROP TABLE b", "END"}},
      {"only T-SQL's comments", "SELECT * INTO #t FROM x // y -- note\r\n/* a;\r\nGO\r\n*/ SELECT {fn now()}",
       {"SELECT * INTO #t FROM x // y \r\n\r\n\r\n SELECT {fn now()}"}},
      {"a line starting CREATE or ALTER begins a statement",
       "CREATE TABLE a (x int,\r\n)\r\n\r\nCREATE TABLE b (\r\n  y int)\r\n alter TABLE b ADD z int\r\nGO",
       {"CREATE TABLE a (x int,\r\n)", "CREATE TABLE b (\r\n  y int)", "alter TABLE b ADD z int"}},
      {"nothing but separators", "GO\r\n;\r\n go\r\n", {}},
  };
  // EXPECT_EQ goes on after a failure, so one run shows all the cases that differ, each by its
  // name.
  for (const auto& c : cases) EXPECT_EQ(SqlServerStatements(c.Script), c.Statements) << c.Name;
}

TEST(SQLServerScript, BatchesEndOnlyAtGoLines) {
  const struct {
    const char* Name;
    const char* Text;
    TStringList Batches;
  } cases[] = {
      {"a statement and its GO line", "CREATE TABLE a (x int)\r\nGO", {"CREATE TABLE a (x int)"}},
      {"terminators and routine bodies stay in the batch",
       "DECLARE @n sysname; SET @n = N'a'\r\nEXEC (N'DROP TABLE ' + @n)\r\n go \r\nCREATE TRIGGER t ON a AFTER "
       "UPDATE AS\r\nBEGIN\r\n  SET NOCOUNT ON;\r\nEND\r\nGO",
       {"DECLARE @n sysname; SET @n = N'a'\r\nEXEC (N'DROP TABLE ' + @n)",
        "CREATE TRIGGER t ON a AFTER UPDATE AS\r\nBEGIN\r\n  SET NOCOUNT ON;\r\nEND"}},
      {"GO inside a literal, a comment or a line of code", "SELECT 'x\r\nGO\r\n' /*\r\nGO\r\n*/ GO\r\nGO",
       {"SELECT 'x\r\nGO\r\n' /*\r\nGO\r\n*/ GO"}},
      {"nothing but GO lines", "GO\r\n\r\nGO\r\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTSQLBatches(c.Text), c.Batches) << c.Name;
}

// Every generated statement ends with a GO line, which only the client
// tools know: run live, the server gets the batches without it.
TEST(SQLServerScript, LiveAlterSendsBatchesWithoutGoLines) {
  for (const std::string target : {"mssqlserver2005", "mssqlserver2016"}) {
    SCOPED_TRACE(target);
    // Two equal models are built and only one is changed, so the alter script comes from what
    // ChangeSample did.
    auto before = SampleModel(target);
    auto now = SampleModel(target);
    ChangeSample(*now);
    TShippedTargetsScope shipped;
    auto backend = std::make_shared<TRecordedBackend>();
    TSQLServerConnection connection(backend);
    connection.SetDBID(target);
    // The new model goes first and the old one second. The statements go out through the
    // connection here, which is how the recorded backend comes to hold them.
    connection.Restructure->GenerateAlterScript(now.get(), before.get(), nullptr, false);
    EXPECT_EQ(connection.Restructure->ErrorCount, 0);
    const TStringList sent = backend->ReceivedTexts();
    // Finds GO only where it stands alone on a line: after the start or a line feed, and before a
    // carriage return or the end. "\r\n go \r\n" matches, "SELECT go FROM t" does not.
    const std::regex goLine(R"((^|\n)\s*GO\s*($|\r))", std::regex::icase);
    for (const std::string& statement : sent) EXPECT_FALSE(std::regex_search(statement, goLine)) << statement;
    // The loop above would pass on an empty list, so two statements of the table's rebuilding are
    // looked for. std::find compares whole texts: each must have been sent as a batch of its own,
    // with nothing before or after it.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "SET IDENTITY_INSERT [MixedCase_TMP] ON"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "EXEC sp_rename N'[MixedCase_TMP]', N'MixedCase'"), sent.end());
  }
}

TEST(SQLServerScript, ExecuteSqlWrappedViewImportsAsAPlainView) {
  TSQLServerTargetsScope targets;
  // The EXEC wrapper, the line breaks just inside its literal and the GO line are gone. The quotes
  // around x stay doubled, as they were written inside the N'...' literal.
  EXPECT_EQ(SqlServerStatements("EXEC dbo.sp_executesql @statement = N'\r\n"
                                "CREATE VIEW [dbo].[Big] AS SELECT a FROM t WHERE b = ''x''\r\n"
                                "'\r\nGO\r\n"),
            (TStringList{"CREATE VIEW [dbo].[Big] AS SELECT a FROM t WHERE b = ''x''"}));

  const std::string file = MakeTestTempDir() + "/wrapped.sql";
  // The wrapper is spelt the other way here, with "execute" in full and no "@statement =", so the
  // two halves of the test cover both forms.
  WriteBytes(file,
             "CREATE TABLE [dbo].[t] ([a] int NOT NULL, [b] nvarchar(10) NULL)\r\nGO\r\n"
             "execute dbo.sp_executesql N'\r\n"
             "CREATE VIEW [dbo].[Big] AS SELECT a FROM dbo.t\r\n"
             "'\r\nGO\r\n");
  const TSqlServerImport run = ImportSqlServerScript(file, "mssqlserver2012");
  EXPECT_EQ(SqlServerNamesOf<TVELView>(*run.Model), (TStringList{"Big"}));
  // Other messages are allowed; only a line that begins with "Error" fails.
  for (const std::string& line : run.Messages) EXPECT_FALSE(line.starts_with("Error")) << line;
}

TEST(SQLServerScript, SakilaThroughTheDriver) {
  REQUIRE_SQL_CORPUS();
  TSQLServerTargetsScope targets;
  const std::string file = CorpusSqlDir() + "/sakila/sql-server-sakila-schema.sql";
  // Stricter than a search for GO lines: GO as a whole word anywhere in a statement fails, while a
  // name that merely contains the letters, such as "category", does not.
  const std::regex go(R"(\bGO\b)", std::regex::icase);
  for (const std::string& statement : SqlServerStatements(ReadBytes(file)))
    EXPECT_FALSE(std::regex_search(statement, go)) << statement;

  const TSqlServerImport run = ImportSqlServerScript(file, "mssqlserver2012");
  EXPECT_EQ(SqlServerNamesOf<TVELEntity>(*run.Model).size(), 16u);
  const TStringList links = SqlServerNamesOf<TVELRelationship>(*run.Model);
  // The count comes before the loop over the names, which would find nothing wrong in an empty
  // list.
  EXPECT_EQ(links.size(), 22u);
  for (const std::string& name : links) EXPECT_TRUE(name.starts_with("fk_")) << name;
  EXPECT_EQ(SqlServerNamesOf<TVELView>(*run.Model),
            (TStringList{"customer_list", "film_list", "sales_by_film_category", "sales_by_store", "staff_list"}));
}

TEST(SQLServerScript, ChinookGivesWhatTheIndependentTargetGives) {
  REQUIRE_SQL_CORPUS();
  TSQLServerTargetsScope targets;
  const std::string file = CorpusSqlDir() + "/chinook/Chinook_SqlServer.sql";
  const TSqlServerImport driver = ImportSqlServerScript(file, "mssqlserver2012");
  const TStringList shape = SqlServerShape(*driver.Model);
  // Pins the number of tables, since two imports that both came out empty would also have equal
  // shapes.
  EXPECT_EQ(SqlServerNamesOf<TVELEntity>(*driver.Model).size(), 11u);

  TFixtureTargetsScope fixtures;
  // The same file is read again under a target that is not SQL Server's. The first shape is
  // already held as plain text, so the comparison needs nothing more from the first model.
  const TSqlServerImport independent = ImportSqlServerScript(file, "dbindependent");
  EXPECT_EQ(shape, SqlServerShape(*independent.Model));
}

}  // namespace
