// The PostgreSQL driver's parts that need no server: script splitting,
// parameter references, the port rule, the factory entry and the names
// the server gives nameless checks; and PostgreSQL scripts imported and
// written back, judged by the server's catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "zCatalogueDescription.h"
#include "zCorpusSources.h"
#include "zModelTestSupport.h"
#include "zPgScriptCases.h"
#include "zPgTestServer.h"

namespace {

// Feeds script text to a connection that is never opened and checks the statements, lifted strings
// and warnings that come out. Parameter references, parameter numbering, the port rule, the
// factory's connection and the names of nameless checks are tested the same way, on values alone.
// The live test at the end takes each corpus script along two paths, straight into one database by
// psql and through the import's create script into another, and compares the two catalogue
// descriptions as text.
struct TPgScriptRun {
  TPostgreSQLConnection Connection;
  std::unique_ptr<TDBScript> Script;

  TPgScriptRun() {
    // Set before CreateScript, so the script is made from a connection that already has its quote
    // character.
    Connection.Settings.QUOTE = "'";
    Script = Connection.CreateScript();
  }

  // Returns the statement texts in script order. The script object keeps its state afterwards, so
  // a test can still look at StringsTable or the statements after the call.
  TStringList Run(const std::string& text) {
    Script->Source = SplitLines(text);
    Script->Execute();
    TStringList texts;
    for (const auto& s : Script->Statements) texts.push_back(s->Text);
    return texts;
  }
};

}  // namespace

TEST(PostgreSQLScript, BodyMarkedFunctionsComeFirstInTheStringsTable) {
  TPgScriptRun run;
  const TStringList statements = run.Run(
      "CREATE FUNCTION one() RETURNS trigger AS $BODY$\r\n"
      "BEGIN\r\n"
      "  RAISE NOTICE 'it''s; done';\r\n"
      "  RETURN NEW;\r\n"
      "END;\r\n"
      "$BODY$ LANGUAGE plpgsql;\r\n"
      "CREATE FUNCTION two() RETURNS int AS $BODY$ SELECT length('a;b'); $BODY$ LANGUAGE sql;\r\n"
      "INSERT INTO t (a) VALUES ('x;y');\r\n");
  ASSERT_EQ(statements.size(), 3u);
  // The number in a marker is the index in StringsTable: %s0% stands for entry 0. The two bodies
  // and the one literal make three entries; the literal inside a body gets none of its own.
  EXPECT_EQ(statements[0], "CREATE FUNCTION one() RETURNS trigger AS %s0% LANGUAGE plpgsql");
  EXPECT_EQ(statements[1], "CREATE FUNCTION two() RETURNS int AS %s1% LANGUAGE sql");
  EXPECT_EQ(statements[2], "INSERT INTO t (a) VALUES (%s2%)");
  ASSERT_EQ(run.Script->StringsTable.size(), 3u);
  // An entry keeps its $BODY$ quotes and the doubled apostrophe as written, while each line break
  // is held as the text #13#10.
  EXPECT_EQ(run.Script->StringsTable[0],
            "$BODY$#13#10BEGIN#13#10  RAISE NOTICE 'it''s; done';#13#10  RETURN NEW;#13#10END;#13#10$BODY$");
  EXPECT_EQ(run.Script->StringsTable[1], "$BODY$ SELECT length('a;b'); $BODY$");
  EXPECT_EQ(run.Script->StringsTable[2], "'x;y'");
}

TEST(PostgreSQLScript, StatementsEndOnlyOutsideDollarBodiesAndAreNeverJoined) {
  struct Case {
    const char* name;
    const char* script;
    TStringList statements;
  };
  // Only a $BODY$ body moves to the strings table; $$ and $fn$ bodies stay in the statement, and
  // their semicolons do not split it. In a$b$c the dollar belongs to an identifier, and in $1 a
  // digit follows it, so neither opens a quote. A $BODY$ inside apostrophes is an ordinary literal
  // and becomes %s0%.
  const Case cases[] = {
      {"anonymous body", "DO $$ BEGIN PERFORM 1; PERFORM 2; END $$;\r\nSELECT 1;",
       {"DO $$ BEGIN PERFORM 1; PERFORM 2; END $$", "SELECT 1"}},
      {"tagged body holding $$",
       "CREATE FUNCTION f() RETURNS text AS $fn$ SELECT $$a;b$$; $fn$ LANGUAGE sql;\r\nDROP FUNCTION f();",
       {"CREATE FUNCTION f() RETURNS text AS $fn$ SELECT $$a;b$$; $fn$ LANGUAGE sql", "DROP FUNCTION f()"}},
      {"dml stays its own",
       "CREATE TABLE t (a int);\r\nINSERT INTO t VALUES (1);\r\nUPDATE t SET a = 2;",
       {"CREATE TABLE t (a int)", "INSERT INTO t VALUES (1)", "UPDATE t SET a = 2"}},
      {"empty statements dropped", ";\r\n ; ;\r\nSELECT 1;;\r\n", {"SELECT 1"}},
      {"no final terminator", "SELECT 1;\r\nSELECT 2", {"SELECT 1", "SELECT 2"}},
      {"positional parameter is no tag", "SELECT $1; SELECT a$b$c FROM t;", {"SELECT $1", "SELECT a$b$c FROM t"}},
      {"comments gone", "-- lead; in\r\nSELECT 1; /* x; y */ SELECT 2;", {"SELECT 1", "SELECT 2"}},
      {"unclosed body marker stays", "SELECT '$BODY$'; SELECT 2;", {"SELECT %s0%", "SELECT 2"}},
  };
  for (const Case& c : cases) {
    // A new run for each case, so the string numbers start at 0 again, as the last case expects.
    TPgScriptRun run;
    EXPECT_EQ(run.Run(c.script), c.statements) << c.name;
  }
}

TEST(PostgreSQLScript, UnclosedBodyMarkerIsLeftInTheText) {
  TPgScriptRun run;
  // An open dollar quote runs to the end of the text, as on the server.
  EXPECT_EQ(run.Run("SELECT 1; SELECT $BODY$x;"), TStringList({"SELECT 1", "SELECT $BODY$x;"}));
  // With no closing marker there is no whole body to lift out, so the table stays empty and the
  // final semicolon remains part of the text.
  EXPECT_TRUE(run.Script->StringsTable.empty());
}

// A dollar quote that never closes takes the rest of the script: the import
// says so rather than passing it on as one routine's body.
TEST(PostgreSQLScript, AnUnclosedDollarQuoteIsAWarning) {
  // The warning quotes the statement up to and including its opening tag, which shows where the
  // reading went astray. Another tag does not close the quote: $b$ leaves $a$ open.
  const struct {
    const char* Name;
    const char* Script;
    TStringList Warnings;
  } cases[] = {
      {"closed", "CREATE FUNCTION f() RETURNS int AS $fn$ SELECT 1; $fn$ LANGUAGE sql;\r\nSELECT 2;", {}},
      {"tag never closed", "CREATE TABLE t (a int);\r\nCREATE FUNCTION f() RETURNS int AS $fn$ SELECT 1;\r\n"
                           "CREATE TABLE u (b int);",
       {"Warning: The dollar quote $fn$ in \"CREATE FUNCTION f() RETURNS int AS $fn$\" is never closed: the rest "
        "of the script is read as its body."}},
      {"closed by another tag only", "DO $a$ BEGIN END $b$;", {"Warning: The dollar quote $a$ in \"DO $a$\" is "
                                                                "never closed: the rest of the script is read as its "
                                                                "body."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPgScriptRun run;
    TStringList warnings;
    // Hooked up before Run, because the messages arrive while the script executes. Other kinds of
    // message are passed over, so the closed case must give an empty list.
    run.Script->OnProgress = [&](TDBScript*, TVELMessageKind kind, const std::string& text, TVELNamedObject*) {
      if (kind == TVELMessageKind::Warning) warnings.push_back("Warning: " + text);
    };
    run.Run(c.Script);
    EXPECT_EQ(warnings, c.Warnings);
  }
}

TEST(PostgreSQLQuery, TsQueryColumnsTakeTheirTextThroughToTsQuery) {
  TPostgreSQLConnection connection;
  TDBQuery& query = *connection.Query;
  // The column type decides the form: TSQUERY text is wrapped in to_tsquery, while TSVECTOR goes
  // in as a plain parameter. In the name a blank becomes _DS_ and a hyphen _DM_, which keeps it
  // one word after the colon.
  EXPECT_EQ(query.GetParamReference("q", "TSQUERY"), "to_tsquery(:q)");
  EXPECT_EQ(query.GetParamReference("v", "TSVECTOR"), ":v");
  EXPECT_EQ(query.GetParamReference("Line Item", "VARCHAR"), ":Line_DS_Item");
  EXPECT_EQ(query.GetParamReference("my-query", "TSQUERY"), "to_tsquery(:my_DM_query)");
  EXPECT_EQ(RowInsertText("docs", {{"v", query.GetParamReference("v", "TSVECTOR")},
                                   {"q", query.GetParamReference("q", "TSQUERY")}}),
            "INSERT INTO docs (v,q) VALUES (:v,to_tsquery(:q))");
}

TEST(PostgreSQLQuery, NamedParametersAreNumberedInOrderOfFirstUse) {
  struct Case {
    const char* sql;
    const char* numbered;
  };
  // Names match without regard to case, so :A takes the number of :a. Literals, quoted names,
  // casts, dollar bodies and comments are stepped over without using up a number: in the second
  // case :c is $1 and :e is $2. The := of a body is no parameter either.
  const Case cases[] = {
      {"SELECT :a, :b, :A", "SELECT $1, $2, $1"},
      {"SELECT ':a', \":b\", :c::int, $$ :d $$, :e -- :f", "SELECT ':a', \":b\", $1::int, $$ :d $$, $2 -- :f"},
      {"INSERT INTO t VALUES (:\"Line Item\", :x)", "INSERT INTO t VALUES ($1, $2)"},
      {"DO $$ BEGIN v := 1; END $$", "DO $$ BEGIN v := 1; END $$"},
  };
  for (const Case& c : cases) {
    // A new data set for each case, so no parameter of an earlier text can take a number.
    TDBDataSet statement;
    statement.SetSQLText(c.sql);
    EXPECT_EQ(NumberSQLParams(c.sql, statement.Params()), c.numbered) << c.sql;
  }
}

TEST(PostgreSQLConnection, PortFallsBackTo5432UnlessAWholeNumber) {
  // The whole text has to be the number: 5433x does not give 5433, nor 12.5 give 12.
  const std::pair<const char*, int> cases[] = {
      {"55432", 55432}, {"abc", 5432}, {"", 5432}, {"12.5", 5432}, {"5433x", 5432}, {" ", 5432}};
  for (const auto& [text, port] : cases) EXPECT_EQ(PostgreSQLPort(text), port) << '"' << text << '"';
}

TEST(PostgreSQLConnection, FactoryMakesItDisconnectedWithItsExcludedSchemas) {
  std::unique_ptr<TDBConnection> connection = CreateDBConnection("postgresql");
  auto* pg = dynamic_cast<TPostgreSQLConnection*>(connection.get());
  // An ASSERT, since the lines below go through the pointer and a failed cast would leave it null.
  ASSERT_NE(pg, nullptr);
  EXPECT_FALSE(pg->IsConnected());
  EXPECT_NE(pg->Query, nullptr);
  EXPECT_NE(pg->Restructure, nullptr);
  EXPECT_NE(pg->Component, nullptr);
  EXPECT_EQ(pg->ExcludedSchemas, TStringList({"pg_catalog", "information_schema"}));
  pg->Parameters.SetValue("DatabaseName", "Sales");
  pg->Parameters.SetValue("Host", "db.example");
  EXPECT_EQ(pg->GetConnectionDescription(), "Sales on db.example");
  EXPECT_THROW(pg->ExecSQL("SELECT 1"), EVELError);
  // Outside a session there is no transaction to end.
  EXPECT_THROW(pg->StartTransaction(), EVELError);
}

TEST(PostgreSQLRestructure, NamelessChecksTakeTheServersNames) {
  TVELDataDictionary model;
  TVELEntity* table = AddNamedEntity(model, "Orders");
  AddTypedAttribute(*table, "qty", "INTEGER");
  AddTypedAttribute(*table, "Price", "INTEGER");
  struct Case {
    const char* Expression;
    const char* Column;
  };
  // A column is named only when the expression reads exactly one. Unquoted names fold to lower
  // case, so QTY and qty are the same column read twice, while Price is reached only in quotes.
  // The literal 'qty' and the e5 of 1e5 are no column names.
  for (const Case& c : {Case{"qty > 0", "qty"}, Case{"QTY > 0 AND qty < 9", "qty"}, Case{"\"Price\" > 0", "Price"},
                        Case{"price > 0", ""},  // folds to price, which is no column
                        Case{"qty < \"Price\"", ""}, Case{"'qty' <> \"x\"", ""}, Case{"1e5 > 0", ""}}) {
    EXPECT_EQ(SoleColumnRead(*table, c.Expression), c.Column) << c.Expression;
  }
  EXPECT_EQ(ServerCheckName("Orders", "qty"), "Orders_qty_check");
  EXPECT_EQ(ServerCheckName("Orders", ""), "Orders_check");
  // 63 bytes at most; the longer part gives way first.
  const std::string name = ServerCheckName(std::string(60, 't'), "qty");
  // The ending _qty_check takes 10 of the 63 bytes, which leaves 53 for the table.
  EXPECT_EQ(name, std::string(53, 't') + "_qty_check");
  // The joining underscore and _check take 7 bytes; the other 56 are shared as 28 and 28.
  EXPECT_EQ(ServerCheckName(std::string(40, 't'), std::string(40, 'c')),
            std::string(28, 't') + "_" + std::string(28, 'c') + "_check");
  // Cut by UTF-8 bytes, never inside a character: "ä" is two bytes there.
  EXPECT_EQ(ServerCheckName(std::string(55, 't') + "ää", ""), std::string(55, 't') + "ä_check");
  // _check leaves 57 bytes. After 55 letters one "ä" just fits; after 56 it would need byte 58, so
  // it goes as a whole and the name ends up 62 bytes long.
  EXPECT_EQ(ServerCheckName(std::string(56, 't') + "ää", ""), std::string(56, 't') + "_check");
}

// ---- scripts in, the server's catalogue out

namespace {

class PostgreSQLScriptLive : public TPgServerTest {};

}  // namespace

// Each script run by psql into one database and the create script its
// import gives into another: the server describes both alike. A case whose
// script holds what the import names as not imported is left out.
TEST_F(PostgreSQLScriptLive, TheServerHoldsTheSameSchemaAgain) {
  const std::filesystem::path work = MakeTestTempDir();
  int n = 0;
  for (const TPgScriptCase& c : PgScriptCases()) {
    // Decided before any database is made, so a case left out costs no server work and uses no
    // number.
    if (std::any_of(c.LogHolds.begin(), c.LogHolds.end(),
                    [](const std::string& line) { return line.starts_with("not imported"); }))
      continue;
    SCOPED_TRACE(c.Name);
    const std::string tag = "pgscript" + std::to_string(++n);
    TPgScratchDatabase source(Server, tag + "_a");
    TPgScratchDatabase copy(Server, tag + "_b");
    WriteBytes(work / (tag + "_a.sql"), c.Script);
    const TClientRun loaded = RunPsql(Server, source.Name(), {work / (tag + "_a.sql")}, true, work);
    ASSERT_TRUE(loaded.Ran) << loaded.Output;
    // The import reads the script text, not the database psql has just filled, so the two paths
    // meet only in the comparison below.
    const TPgScriptImport run = ImportPgScript(c.Script);
    WriteBytes(work / (tag + "_b.sql"), run.Create);
    const TClientRun created = RunPsql(Server, copy.Name(), {work / (tag + "_b.sql")}, true, work);
    // Shows the create script along with psql's output, since a statement the server refuses here
    // was written by the import.
    ASSERT_TRUE(created.Ran) << created.Output << "\n" << run.Create;
    EXPECT_EQ(CatalogueText(DescribePgDatabase(Server, copy.Name())),
              CatalogueText(DescribePgDatabase(Server, source.Name())))
        << run.Create;
  }
  std::filesystem::remove_all(work);
}
