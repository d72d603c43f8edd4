// The Oracle driver on recorded answers: its connection texts and connect
// failure, the row statements and how their large objects reach the server,
// the SQL*Plus script splitter and the two restructure rules.
#include <gtest/gtest.h>

#include <memory>

#include "drivers/odbc/zODBCBackend.h"
#include "drivers/oracle/zOracleServerDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "generation/zTemplateFiller.h"
#include "model/zEntity.h"
#include "utils/zRegistry.h"
#include "zModelTestSupport.h"
#include "zRecordedBackend.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// Members are built in the order they are declared: the targets and the settings path come before
// the connection, and Backend comes before Connection, which is built from it. Moving a member
// changes that. Each test gets a fresh fixture, so recorded statements and parameters don't carry
// over from one test to the next.
class OracleDriver : public ::testing::Test {
protected:
  OracleDriver() : settings_("VARLO_SETTINGS_FILE", MakeTestTempDir() + "/varlo.ini") {}
  void SetUp() override { Connection.SetDBID("oracletest"); }

  // A table of the fixture target with columns of the given list names.
  TVELEntity* Table(TVELDataDictionary& model, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& columns) {
    // The pairs are added in the order given, so GetAttribute(0) is the first pair. Tests pick
    // columns by that index. The table is reached through the model, which has to outlive the
    // pointer.
    TVELEntity* table = AddNamedEntity(model, name);
    for (const auto& [column, type] : columns) AddTypedAttribute(*table, column, type);
    return table;
  }

  TFixtureTargetsScope targets_;
  ScopedEnv settings_;
  // Shared with the connection, so a test can set up failures before a call and read afterwards
  // what was sent.
  std::shared_ptr<TRecordedBackend> Backend = std::make_shared<TRecordedBackend>();
  TOracleConnection Connection{Backend};
};

TEST_F(OracleDriver, ConnectionStringAndDescriptionByConnectionType) {
  Connection.Parameters.SetValue("UserName", "ann");
  // Holds the two characters that would break an unquoted value. A ";" would end it, so the value
  // is wrapped in braces, and a "}" inside is doubled: p;w}d becomes {p;w}}d}.
  Connection.Parameters.SetValue("Password", "p;w}d");
  Connection.Parameters.SetValue("TNSNAME", "orcl");
  Connection.Parameters.SetValue("Host", "db1");
  Connection.Parameters.SetValue("Port", "1521");
  Connection.Parameters.SetValue("DatabaseName", "XE");
  const struct {
    const char* Type;
    const char* Dbq;
    const char* Description;
  } cases[] = {{"TNS NAME", "DBQ=orcl", "ann@orcl"},
               {"Tns name", "DBQ=orcl", "ann@orcl"},
               // Every other value connects directly, yet only "Direct" is described so.
               {"", "DBQ=//db1:1521/XE", "ann@orcl"},
               {"Direct", "DBQ=//db1:1521/XE", "ann@XE on db1:1521:XE"},
               {"direct", "DBQ=//db1:1521/XE", "ann@XE on db1:1521:XE"}};
  for (const auto& c : cases) {
    // All parameters stay set and just the type changes, so each row shows which of them the type
    // picks. Case doesn't count in either name. The loop leaves the type at "direct", and the DBQ
    // expected after it depends on that.
    Connection.Parameters.SetValue("CONNECTIONTYPE", c.Type);
    EXPECT_EQ(Connection.GetConnectionString(), std::string("Driver={Oracle};") + c.Dbq + ";UID=ann;PWD={p;w}}d}")
        << c.Type;
    EXPECT_EQ(Connection.GetConnectionDescription(), c.Description) << c.Type;
  }
  // The stored name takes the place of the default "Oracle" in the next string that is built, with
  // no new connection object needed.
  WriteRegistryString(std::string(kAppRegistryKey) + "\\ODBC", "oracle", "Oracle 21 ODBC driver");
  EXPECT_TRUE(Connection.GetConnectionString().starts_with("Driver={Oracle 21 ODBC driver};DBQ=//db1:1521/XE;"));
  Connection.Connect();
  EXPECT_EQ(Backend->ConnectionStrings.back(), Connection.GetConnectionString());
}

TEST_F(OracleDriver, FailedConnectJoinsTheAdviceToTheClientsMessage) {
  // A "%" in the client's message stays as it is: nothing is formatted.
  Backend->ConnectError = "ORA-12154: could not resolve 100%s";
  // ErrorOf hands back the message of the exception, so a connect that didn't throw would fail the
  // comparison that follows.
  const std::string message = ErrorOf([&] { Connection.Connect(); });
  EXPECT_TRUE(message.starts_with("ORA-12154: could not resolve 100%s\r\n\r\nCommon mistakes:\r\n\r\n* Case "
                                  "sensitive\r\n"))
      << message;
  // The quotation marks are typographic and take several bytes each; plain ones here would not
  // match.
  EXPECT_NE(message.find("such as %, $, # etc in the password will result in a “NET: Invalid SID” error."),
            std::string::npos);
  EXPECT_NE(message.find("You will see the  “NET: Invalid SID” error in that case."), std::string::npos);
  EXPECT_TRUE(message.ends_with("\r\n\r\n* Owner/Schema name\r\nWhen you don't see any tables but you can connect "
                                "to your Oracle database, then please try it with an empty Owner/Schema name field."))
      << message;
  EXPECT_FALSE(Connection.IsConnected());
}

// Live through unixODBC: no Oracle driver is installed, so the driver
// manager's own refusal is the message.
TEST_F(OracleDriver, ADriverTheDriverManagerLacksGivesItsMessageThenTheAdvice) {
  // A name that no installed driver has, so the refusal comes from the driver manager before any
  // server is asked.
  WriteRegistryString(std::string(kAppRegistryKey) + "\\ODBC", "oracle", "Oracle in OraClient (not installed)");
  TOracleConnection live(std::make_shared<TODBCBackend>());
  live.Parameters.SetValue("CONNECTIONTYPE", "TNS NAME");
  live.Parameters.SetValue("TNSNAME", "orcl");
  live.Parameters.SetValue("UserName", "ann");
  live.Parameters.SetValue("Password", "S3cret%pw");
  const std::string message = ErrorOf([&] { live.Connect(); });
  const TStringList lines = SplitLines(message);
  // Guards front() and back() below, and shows that the advice was added to the message.
  ASSERT_GT(lines.size(), 2u) << message;
  EXPECT_NE(lines.front().find("[unixODBC][Driver Manager]"), std::string::npos) << message;
  EXPECT_EQ(lines.back(),
            "When you don't see any tables but you can connect to your Oracle database, then please try it with an "
            "empty Owner/Schema name field.");
  // The connection string carries the password, so the message must not repeat that string.
  EXPECT_EQ(message.find("S3cret"), std::string::npos) << message;
  EXPECT_FALSE(live.IsConnected());
}

TEST_F(OracleDriver, TransactionsEndOnlyInsideOne) {
  // With no transaction open both calls do nothing, and the backend sees neither. The second
  // Commit further down is dropped the same way, because the first has already closed the
  // transaction: three commits in all, one recorded.
  Connection.Commit();
  Connection.Rollback();
  EXPECT_TRUE(Backend->TransactionCalls.empty());
  Connection.StartTransaction();
  Connection.Commit();
  Connection.Commit();
  EXPECT_EQ(Backend->TransactionCalls, (TStringList{"begin", "commit"}));
}

TEST_F(OracleDriver, LargeObjectsAreBoundByTypeAndReturnedIntoTheirParameters) {
  auto model = NewModel("oracletest");
  TVELEntity* doc = Table(*model, "DOC", {{"ID", "INTEGER"}, {"BODY", "CLOB"}});
  TDBQuery& query = *Connection.Query;
  const std::vector<TVELAttribute*> columns = {doc->GetAttribute(0), doc->GetAttribute(1)};
  const std::string insert = query.BuildInsertSQL(*doc, columns);
  // The builder writes an empty large object and asks for its locator back under the column's
  // name. The space at the end is part of the text that the later rewrite gets to see.
  EXPECT_EQ(insert, "INSERT INTO DOC (ID,BODY) VALUES (:ID,EMPTY_CLOB()) RETURNING BODY INTO :BODY ");
  EXPECT_EQ(query.BuildUpdateSQL(*doc, {doc->GetAttribute(1)}, {doc->GetAttribute(0)}, {}),
            "UPDATE DOC SET BODY = EMPTY_CLOB() WHERE ID = :ID RETURNING BODY INTO :BODY ");

  // The content goes in with the row: the parameter in place of the empty
  // value, no tail.
  auto run = Connection.CreateQuery();
  *run->GetSQL() = {insert};
  // ID and BODY are set by name although the statement still says EMPTY_CLOB(): the parameter is
  // known from the RETURNING tail.
  run->SetParamValueByName("ID", 7);
  run->SetParamValueByName("BODY", std::string(5000, 'x'));
  run->ExecSQL();
  ASSERT_EQ(Backend->Received.size(), 1u);
  // The rewrite happens at ExecSQL. EMPTY_CLOB() becomes :BODY and the tail is cut, so one call
  // carries row and content together and there is no locator to fill afterwards.
  EXPECT_EQ(Backend->Received[0].Text, "INSERT INTO DOC (ID,BODY) VALUES (:ID,:BODY)");
  ASSERT_EQ(Backend->Received[0].BoundParams.size(), 2u);
  // The recorder notes a parameter as name=value, and the text has to arrive whole, all 5000
  // characters of it.
  EXPECT_EQ(Backend->Received[0].BoundParams[1], "BODY=" + std::string(5000, 'x'));
  // The test sets no type; the driver works it out, so that the value is bound as long text and
  // not as an ordinary string.
  EXPECT_EQ(run->FindParam("BODY")->DataType, TDBFieldType::Memo);

  // Without a large object nothing changes.
  TVELEntity* plain = Table(*model, "PLAIN", {{"ID", "INTEGER"}, {"R", "RAW"}, {"F", "BFILE"}, {"c", "CLOB"}});
  // Changed after the column was added, so that the lower-case spelling is what the driver reads.
  plain->GetAttribute(3)->DataType->DataType = "clob";
  const std::vector<TVELAttribute*> plainColumns = {plain->GetAttribute(0), plain->GetAttribute(1),
                                                     plain->GetAttribute(2)};
  // RAW and BFILE are wrapped in server functions instead of getting an empty value, so nothing
  // has to be returned and there is neither a RETURNING clause nor a space at the end.
  EXPECT_EQ(query.BuildInsertSQL(*plain, plainColumns),
            "INSERT INTO PLAIN (ID,R,F) VALUES (:ID,RAWTOHEX(:R),BFILENAME(:F))");
  // A lower-case list name: long text by the upper-cased test, a plain
  // reference by the exact one, and still a RETURNING entry.
  EXPECT_EQ(query.GetBlobFieldType(*plain->GetAttribute(3)), TDBFieldType::Memo);
  EXPECT_EQ(query.GetParamReference(*plain->GetAttribute(3)), ":c");
  EXPECT_EQ(query.BuildInsertSQL(*plain, {plain->GetAttribute(3)}), "INSERT INTO PLAIN (c) VALUES (:c) RETURNING c INTO :c ");
  // The value is already :c, so there is nothing to replace, but the tail still has to go.
  EXPECT_EQ(OracleStatementWithoutLocators("INSERT INTO PLAIN (c) VALUES (:c) RETURNING c INTO :c "),
            "INSERT INTO PLAIN (c) VALUES (:c)");
}

TEST_F(OracleDriver, BlobFieldTypesByListName) {
  auto model = NewModel("oracletest");
  const struct {
    const char* Type;
    TDBFieldType Expected;
  } cases[] = {{"CLOB", TDBFieldType::Memo},     {"NCLOB", TDBFieldType::Memo}, {"BLOB", TDBFieldType::Blob},
               {"BFILE", TDBFieldType::Blob},    {"RAW", TDBFieldType::Blob},   {"LONG RAW", TDBFieldType::Blob},
               {"LONG", TDBFieldType::Blob},     {"blob", TDBFieldType::Blob},  {"VARCHAR2", TDBFieldType::Unknown},
               {"NUMBER", TDBFieldType::Unknown}};
  TVELEntity* table = AddNamedEntity(*model, "T");
  for (const auto& c : cases) {
    // The count is taken before the column is added, so the names run C0, C1, C2 and stay distinct
    // within the one table.
    TVELAttribute* column = AddTypedAttribute(*table, std::string("C") + std::to_string(table->Attributes.Count()), c.Type);
    EXPECT_EQ(Connection.Query->GetBlobFieldType(*column), c.Expected) << c.Type;
  }
}

// Runs the rewrite on its own, without a connection. A statement changes where the builder's tail
// closes it; the others must come back byte for byte, since they may be a user's own SQL. With
// several columns the names are paired in order, as with A,B INTO :A,:B.
TEST_F(OracleDriver, LocatorTailsOnlyOfTheBuildersOwnFormAreRewritten) {
  const struct {
    const char* Statement;
    const char* Sent;
  } cases[] = {
      {"UPDATE T SET A = EMPTY_BLOB(),B = EMPTY_CLOB() WHERE K = :K RETURNING A,B INTO :A,:B ",
       "UPDATE T SET A = :A,B = :B WHERE K = :K"},
      // A literal that reads like an empty value or a tail is text.
      {"INSERT INTO T (S,B) VALUES ('EMPTY_CLOB()',EMPTY_CLOB()) RETURNING B INTO :B ",
       "INSERT INTO T (S,B) VALUES ('EMPTY_CLOB()',:B)"},
      {"INSERT INTO T (S) VALUES (' RETURNING X INTO :X ')", "INSERT INTO T (S) VALUES (' RETURNING X INTO :X ')"},
      // The server's own RETURNING of a value into a variable stays.
      {"BEGIN INSERT INTO T (A) VALUES (1) RETURNING ID INTO :NEWID; END;",
       "BEGIN INSERT INTO T (A) VALUES (1) RETURNING ID INTO :NEWID; END;"},
      {"SELECT 1 FROM DUAL", "SELECT 1 FROM DUAL"},
      // Positions are those of the statement, whose upper case may be shorter.
      {"UPDATE T SET ıı = 1,B = EMPTY_CLOB() WHERE K = :K RETURNING B INTO :B ",
       "UPDATE T SET ıı = 1,B = :B WHERE K = :K"},
  };
  for (const auto& c : cases) EXPECT_EQ(OracleStatementWithoutLocators(c.Statement), c.Sent) << c.Statement;
}

// The first list names the key columns, the second those of them whose old value is null. A null
// needs "is NULL", because "= NULL" is true for no row and the delete would miss it.
TEST_F(OracleDriver, DeleteComparesNullKeysInParentheses) {
  auto model = NewModel("oracletest");
  TVELEntity* t = Table(*model, "T", {{"K", "INTEGER"}, {"V", "VARCHAR2"}, {"R", "RAW"}});
  TDBQuery& query = *Connection.Query;
  EXPECT_EQ(query.BuildDeleteSQL(*t, {t->GetAttribute(0)}, {t->GetAttribute(0)}), "DELETE FROM T WHERE (K is NULL)");
  // K comes first although it is listed second, so the order of the conditions isn't that of the
  // caller's list. RAW gets the same wrapper as in an insert.
  EXPECT_EQ(query.BuildDeleteSQL(*t, {t->GetAttribute(2), t->GetAttribute(0)}, {}),
            "DELETE FROM T WHERE K = :K AND R = RAWTOHEX(:R)");
  EXPECT_EQ(query.BuildDeleteSQL(*t, {t->GetAttribute(1), t->GetAttribute(0)}, {t->GetAttribute(1)}),
            "DELETE FROM T WHERE K = :K AND (V is NULL)");
  // A delete that lost its key would empty the table.
  EXPECT_NE(ErrorOf([&] { query.BuildDeleteSQL(*t, {}, {}); }), "(no error)");
}

// ---- scripts

TStringList OracleStatements(TOracleConnection& connection, const std::string& text, TStringList* strings = nullptr) {
  auto script = connection.CreateScript();
  script->Source = SplitLines(text);
  script->Execute();
  TStringList out;
  for (const auto& statement : script->Statements) out.push_back(statement->Text);
  if (strings != nullptr) *strings = script->StringsTable;
  return out;
}

// REM and PROMPT count as whole words in either case, with or without leading spaces, and take
// their line with them. REMARK is a different word and stays as a statement. A semicolon inside a
// comment splits nothing, and cutting a "--" comment keeps the space before it and the line break
// after it.
TEST_F(OracleDriver, ScriptsLoseCommentsRemAndPromptLinesOnly) {
  const struct {
    const char* Name;
    const char* Script;
    TStringList Statements;
  } cases[] = {
      {"rem and prompt", "   rem x\r\nPROMPT x\r\nREMARK x;\r\nprompt\r\nREM\r\nSELECT 1 FROM DUAL;",
       {"REMARK x", "SELECT 1 FROM DUAL"}},
      {"ORDER# keeps its line", "CREATE TABLE T (ORDER# NUMBER, A NUMBER);", {"CREATE TABLE T (ORDER# NUMBER, A NUMBER)"}},
      {"no // or braces", "SELECT a // b FROM T; SELECT {x} FROM T;", {"SELECT a // b FROM T", "SELECT {x} FROM T"}},
      {"-- and /* */", "SELECT 1 -- one; two\r\nFROM DUAL; /* a; b */ SELECT 2 FROM DUAL;",
       {"SELECT 1 \r\nFROM DUAL", "SELECT 2 FROM DUAL"}},
  };
  for (const auto& c : cases) EXPECT_EQ(OracleStatements(Connection, c.Script), c.Statements) << c.Name;
}

// Inside a PL/SQL unit a semicolon ends nothing; the unit runs to a line that holds just a slash,
// or to the end of the script, and keeps its last semicolon. Plain SQL ends at its semicolon and
// loses it. A slash after a finished statement adds no empty one, and "/ b;" is division because
// more text follows on the line.
TEST_F(OracleDriver, PLSQLUnitsRunToTheirSlashLine) {
  const struct {
    const char* Name;
    const char* Script;
    TStringList Statements;
  } cases[] = {
      {"anonymous block", "DECLARE\r\n  n NUMBER;\r\nBEGIN\r\n  n := 1;\r\nEND;\r\n/\r\nSELECT 1 FROM DUAL;",
       {"DECLARE\r\n  n NUMBER;\r\nBEGIN\r\n  n := 1;\r\nEND;", "SELECT 1 FROM DUAL"}},
      {"trigger",
       "CREATE OR REPLACE TRIGGER t_bi\r\nBEFORE INSERT ON t FOR EACH ROW\r\nBEGIN\r\n  :NEW.a := 1;\r\n  "
       ":NEW.b := 2;\r\nEND;\r\n/\r\n",
       {"CREATE OR REPLACE TRIGGER t_bi\r\nBEFORE INSERT ON t FOR EACH ROW\r\nBEGIN\r\n  :NEW.a := 1;\r\n  :NEW.b := "
        "2;\r\nEND;"}},
      {"statement then slash", "CREATE INDEX i ON t(a);\r\n/\r\nCREATE INDEX j ON t(b);\r\n/",
       {"CREATE INDEX i ON t(a)", "CREATE INDEX j ON t(b)"}},
      {"slash alone ends a statement", "CREATE TABLE t (a NUMBER)\r\n/\r\nDROP TABLE t", {"CREATE TABLE t (a NUMBER)", "DROP TABLE t"}},
      {"package body without slash",
       "CREATE PACKAGE BODY p AS\r\n  PROCEDURE q IS BEGIN NULL; END;\r\nEND p;",
       {"CREATE PACKAGE BODY p AS\r\n  PROCEDURE q IS BEGIN NULL; END;\r\nEND p;"}},
      {"division is no slash line", "BEGIN\r\n  x := a\r\n / b;\r\nEND;\r\n/", {"BEGIN\r\n  x := a\r\n / b;\r\nEND;"}},
      {"function and a view", "CREATE FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END;\r\n/\r\nCREATE OR REPLACE VIEW v AS SELECT 1 x FROM DUAL;",
       {"CREATE FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END;", "CREATE OR REPLACE VIEW v AS SELECT 1 x FROM DUAL"}},
      {"empty ones dropped", ";\r\n/\r\n ;\r\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(OracleStatements(Connection, c.Script), c.Statements) << c.Name;

  // A "/" line inside a literal is text of the literal.
  TStringList strings;
  // The literal is lifted out before the slash line can split it, so one statement with a
  // placeholder remains.
  EXPECT_EQ(OracleStatements(Connection, "INSERT INTO t VALUES ('a\r\n/\r\nb');\r\n/", &strings),
            (TStringList{"INSERT INTO t VALUES (%s0%)"}));
  // The table keeps the quotes and writes each line break as #13#10, which puts the literal on a
  // single line.
  EXPECT_EQ(strings, (TStringList{"'a#13#10/#13#10b'"}));
}

// ---- restructure

TEST_F(OracleDriver, OnlyABinaryColumnChangingTypeRebuildsTheTable) {
  auto oldModel = NewModel("oracletest");
  auto newModel = NewModel("oracletest");
  const struct {
    const char* From;
    const char* To;
    bool Rebuild;
  } cases[] = {{"RAW", "BLOB", true},       {"BLOB", "RAW", true},  {"LONG RAW", "BLOB", true},
               {"VARCHAR2", "CLOB", false}, {"RAW", "RAW", false}, {"NUMBER", "VARCHAR2", false}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "T" + std::to_string(++n);
    TVELEntity* before = Table(*oldModel, name, {{"ID", "INTEGER"}, {"R", c.From}});
    TVELEntity* after = Table(*newModel, name, {{"ID", "INTEGER"}, {"R", c.To}});
    // Old and new are paired by ID, not by name. Without the copied IDs of the table and its
    // columns, R would look dropped and added instead of changed.
    after->ID = before->ID;
    for (int i = 0; i < 2; ++i) after->GetAttribute(i)->ID = before->GetAttribute(i)->ID;
    EXPECT_EQ(Connection.Restructure->MustRecreateTable(*after, *before), c.Rebuild) << c.From << " > " << c.To;
  }
  // Added and dropped columns never rebuild here.
  TVELEntity* before = Table(*oldModel, "U", {{"ID", "INTEGER"}, {"R", "RAW"}});
  TVELEntity* after = Table(*newModel, "U", {{"ID", "INTEGER"}, {"B", "BLOB"}});
  after->GetAttribute(0)->ID = before->GetAttribute(0)->ID;
  // The shifted ID breaks the pairing: R now counts as dropped and B as added. Had it been copied,
  // RAW to BLOB would ask for a rebuild, as in the first case above.
  after->GetAttribute(1)->ID = before->GetAttribute(1)->ID + 100;
  EXPECT_FALSE(Connection.Restructure->MustRecreateTable(*after, *before));
}

TEST_F(OracleDriver, AnUnnamedNotNullCountsAsDroppedWithoutAStatement) {
  auto model = NewModel("oracletest");
  TVELEntity* t = Table(*model, "T", {{"A", "INTEGER"}, {"B", "INTEGER"}});
  TDBRestructure& restructure = *Connection.Restructure;
  // In script mode the statements are gathered in Script instead of being sent, so the test can
  // read them without connecting.
  restructure.ScriptMode = true;
  restructure.Model = model.get();
  t->GetAttribute(0)->SetNotNull(true);
  t->GetAttribute(1)->SetNotNull(true);
  // Only B gets a constraint name. A's constraint has none, and with no name there is nothing for
  // DROP CONSTRAINT to refer to.
  t->GetAttribute(1)->NotNullConstraint->SetNameTemplate("NN_T_B");
  // True without any statement: the caller may go on as if the constraint were gone.
  EXPECT_TRUE(restructure.DropNotNullConstraint(*t->GetAttribute(0)->NotNullConstraint));
  EXPECT_TRUE(restructure.Script.empty());
  EXPECT_TRUE(restructure.DropNotNullConstraint(*t->GetAttribute(1)->NotNullConstraint));
  // Takes out blank lines, so that the size counts real statements.
  std::erase(restructure.Script, std::string());
  ASSERT_EQ(restructure.Script.size(), 1u);
  EXPECT_NE(restructure.Script[0].find("ALTER TABLE \"T\" DROP CONSTRAINT \"NN_T_B\""), std::string::npos)
      << restructure.Script[0];
}

TEST_F(OracleDriver, ARebuildWhoseCopyFailsSendsNoDrop) {
  auto oldModel = NewModel("oracletest");
  auto newModel = NewModel("oracletest");
  TVELEntity* before = Table(*oldModel, "T", {{"ID", "INTEGER"}, {"R", "RAW"}});
  TVELEntity* after = Table(*newModel, "T", {{"ID", "INTEGER"}, {"R", "BLOB"}});
  after->ID = before->ID;
  for (int i = 0; i < 2; ++i) after->GetAttribute(i)->ID = before->GetAttribute(i)->ID;
  TDBRestructure& restructure = *Connection.Restructure;
  restructure.Model = newModel.get();
  restructure.OldModel = oldModel.get();
  // The filler holds its own pointer to the old model, so setting it on the restructure object
  // alone isn't enough. Both models must outlive the calls below.
  restructure.Filler->OldModel = oldModel.get();
  Connection.Connect();
  // Matched by the statement's text, so this string must follow the generated copy statement to
  // the letter. Should that wording change, the copy would succeed and the test would no longer
  // exercise the failure.
  Backend->FailOn("INSERT INTO \"T_TMP\" (\"ID\",\"R\") SELECT \"ID\",\"R\" FROM \"T\";", "ORA-00932: inconsistent datatypes");
  ASSERT_TRUE(restructure.MustRecreateTable(*after, *before));
  // The failure comes back as false and not as an exception. The rows exist just in the old table
  // at this point, so a DROP of "T" would lose them.
  EXPECT_FALSE(restructure.RecreateTable(*after, *before));
  for (const std::string& text : Backend->ReceivedTexts()) EXPECT_FALSE(text.starts_with("DROP TABLE \"T\"")) << text;
  // Oracle commits each DDL: the leftover copy is dropped, the old table stays.
  EXPECT_EQ(Backend->ReceivedTexts().back(), "DROP TABLE \"T_TMP\";");
  // The copy was made as T_TMP, but the entity has to come out under its own name, or later
  // statements would be built for the wrong table.
  EXPECT_EQ(after->GetName(), "T");
}

}  // namespace
