/*
 * Exercises the "sql" connection, a target for writing scripts with no database behind it.
 * Connecting succeeds although there is nothing to connect to, the query objects are null, and
 * calls that would run a statement raise one fixed error. What does work is splitting script text
 * into statements, first through CreateScript and then through ImportSQLFile, which fills a model
 * from a file. The tests put the fixture definitions in place before they make a connection or a
 * model.
 */
#include <gtest/gtest.h>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBScript.h"
#include "drivers/sql/zSQLDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zTrigger.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "zTestPaths.h"
#include "zTestHelpers.h"

namespace {

// Redirects the data root for the lifetime of the object. The destructor sets a fixed value
// instead of the one found before, so two of these scopes must not be nested.
class TFixtureDefinitions {
public:
  TFixtureDefinitions() { AppContext().SetDataRootOverride(FixturesDir() + "/"); }
  ~TFixtureDefinitions() { AppContext().SetDataRootOverride(""); }
};

std::unique_ptr<TDBConnection> ScriptTarget() {
  auto connection = CreateDBConnection("sql");
  connection->SetDBID("dbindependent");
  return connection;
}

}  // namespace

TEST(SQLDriver, ConnectsToNothingAndCarriesAGenerator) {
  TFixtureDefinitions definitions;
  auto connection = ScriptTarget();
  auto* sql = dynamic_cast<TSQLConnection*>(connection.get());
  ASSERT_NE(sql, nullptr);
  EXPECT_EQ(connection->Parameters.Count(), 0);
  EXPECT_NO_THROW(connection->Connect());
  EXPECT_TRUE(connection->IsConnected());
  TStringList databases;
  connection->ConnectServer(databases);
  EXPECT_TRUE(databases.empty());
  connection->Disconnect();

  ASSERT_NE(connection->Restructure, nullptr);
  EXPECT_EQ(connection->Restructure->Connection, connection.get());
  // A connection of this kind has no query objects, so code that takes any TDBConnection must
  // expect null here.
  EXPECT_EQ(connection->Query, nullptr);
  EXPECT_EQ(connection->Component, nullptr);
  EXPECT_EQ(connection->CreateQuery(), nullptr);
  EXPECT_EQ(connection->OpenTableData("T"), nullptr);
  // Walks the enum by its integer values, so a kind declared after rqRules is not covered until
  // the upper bound moves.
  for (int kind = rqTableNames; kind <= rqRules; ++kind)
    EXPECT_EQ(connection->GetRevEngSQL(static_cast<TRevEngQueryKind>(kind)), "") << kind;
  // Both calls get the same list, so a name added by either one fails the check.
  TStringList names;
  connection->GetTableNames(names, false);
  connection->GetSchemaNames(names);
  EXPECT_TRUE(names.empty());
}

TEST(SQLDriver, StatementsNeedADatabaseItDoesNotHave) {
  TFixtureDefinitions definitions;
  auto connection = ScriptTarget();
  const std::string missing =
      "The target \"Database Independent\" has no live database: statements cannot be run on it.";
  // The lambdas hold the connection by reference and run only in the loop below, while it is still
  // alive.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"ExecSQL", [&] { connection->ExecSQL("DELETE FROM t"); }},
      {"OpenSQL", [&] { connection->OpenSQL("SELECT 1"); }},
      {"GetRecordCount", [&] { connection->GetRecordCount("t"); }},
      {"EmptyTable", [&] { connection->EmptyTable("t"); }},
      {"BeforeInsertData", [&] { connection->BeforeInsertData("t"); }},
      {"AfterInsertData", [&] { connection->AfterInsertData("t"); }},
  };
  for (const auto& [name, call] : cases) EXPECT_EQ(ErrorOf(call), missing) << name;
}

TEST(SQLDriver, SplitsScriptsByTheContractsRules) {
  TFixtureDefinitions definitions;
  auto connection = ScriptTarget();
  auto script = connection->CreateScript();
  // The semicolon inside 'x;y' must not end a statement, so these three lines give three
  // statements and not four.
  script->Source = {"CREATE TABLE t (a INT);", "INSERT INTO t VALUES ('x;y');", "CREATE VIEW v AS SELECT 1;"};
  script->Execute();
  // Only an open routine body takes the statements after it.
  ASSERT_EQ(script->Statements.size(), 3u);
  EXPECT_EQ(script->Statements[0]->Text, "CREATE TABLE t (a INT)");
  // A literal leaves the text and a numbered marker takes its place: %s0% stands for entry 0 of
  // StringsTable, which keeps 'x;y' with its quotes.
  EXPECT_EQ(script->Statements[1]->Text, "INSERT INTO t VALUES (%s0%)");
  EXPECT_EQ(script->Statements[2]->Text, "CREATE VIEW v AS SELECT 1");
  EXPECT_EQ(script->StringsTable, TStringList{"'x;y'"});
}

TEST(SQLDriver, ServesTheScriptImport) {
  // The registered driver's script splits the file: a trigger body stays
  // whole and the INSERT after the table stays out of its options.
  const std::string dir = MakeTestTempDir();
  const std::string file = dir + "/schema.sql";
  WriteBytes(file, "CREATE TABLE p (id INT NOT NULL PRIMARY KEY);\n"
                   "CREATE TABLE c (id INT, p_id INT REFERENCES p (id));\n"
                   "INSERT INTO c VALUES (1, 1);\n"
                   "CREATE TRIGGER trg AFTER INSERT ON c FOR EACH ROW BEGIN SET x = 1; END;\n");
  TFixtureDefinitions definitions;
  TVELDataDictionary model;
  model.SetTargetDBMS("sqlscript");
  TStringList messages;
  ImportSQLFile(model, nullptr, file, nullptr, &messages);
  std::filesystem::remove_all(dir);
  // The run ends with the count of the statements it does not model.
  ASSERT_GE(messages.size(), 2u);
  // The size check above matters here, because size() is unsigned and subtracting 2 from a shorter
  // list would wrap round.
  EXPECT_EQ(messages[messages.size() - 2], "Trigger \"trg\" successfully imported.");
  EXPECT_EQ(messages.back(), "skipped: 1 INSERT statement (not modelled).");
  ASSERT_NE(model.FindEntity("c"), nullptr);
  EXPECT_EQ(model.FindEntity("c")->TableOptions, "");
  ASSERT_EQ(model.FindEntity("c")->Triggers.Count(), 1);
  // The file has the body on one line, but the imported code puts END on a line of its own after
  // CRLF and drops the final semicolon.
  EXPECT_TRUE(model.FindEntity("c")->GetTrigger(0)->Code.ends_with("BEGIN SET x = 1;\r\nEND"));
  TVELObjectRefs relationships;
  // The one relationship comes from the inline REFERENCES on p_id.
  model.GetRelationships(relationships);
  EXPECT_EQ(relationships.Count(), 1);
}
