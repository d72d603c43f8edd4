// A model compared with the database its own create script made, on the
// live server: the comparison reads what the server means, not how it
// spells it back (checks, defaults, domain checks and view queries in the
// server's own form, a column check kept as a table check, the sequence's
// bounds the server fills in, ascending index columns), so nothing differs.
//
//   PG_PORT=... bash ../tests/with-db-servers.sh bin/test_drivers --gtest_filter='CompareWithDatabase*'
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"
#include "dbaccess/zCreateDBConnection.h"
#include "drivers/interbase/zInterBaseServerTexts.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "drivers/mysql/zMySQLServerTexts.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/postgresql/zPostgreSQLServerTexts.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "drivers/zServerTextsFor.h"
#include "generation/zComparisonScripts.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zCatalogueDescription.h"
#include "zDatabaseComparison.h"
#include "zFbTestServer.h"
#include "zModelTestSupport.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"
#include "zScriptFidelity.h"
#include "zCorpusSources.h"

namespace {

// A model with a column check, a domain check (where the target has domains),
// a view, a unique index, a default and a foreign key, as a user draws it.
const char* const kPgModel = R"(
CREATE DOMAIN email_address AS varchar(100) CHECK (VALUE LIKE '%@%');
CREATE SEQUENCE order_number INCREMENT BY 1 START WITH 100;
CREATE TABLE customer (
  id integer NOT NULL,
  email email_address NOT NULL,
  age integer CHECK (age >= 0),
  name varchar(50),
  CONSTRAINT pk_customer PRIMARY KEY (id)
);
CREATE UNIQUE INDEX customer_email ON customer (email);
CREATE TABLE orders (
  id integer NOT NULL DEFAULT nextval('order_number'),
  customer_id integer,
  total numeric(10,2) DEFAULT 0,
  placed date DEFAULT CURRENT_DATE,
  CONSTRAINT pk_orders PRIMARY KEY (id),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id)
);
CREATE VIEW adult_customer AS SELECT id, email FROM customer WHERE age >= 18;
)";

// The model created live by its own script, then compared with the database.
std::string ChangesAfterCreate(TDBConnection& connection, const TVELSettingsList& parameters,
                               const std::string& script) {
  std::unique_ptr<TVELDataDictionary> model = ImportScriptText(connection.DBID(), script).Model;
  TDBRestructure& engine = *connection.Restructure;
  if (!engine.GenerateCreateScript(model.get(), false)) return "create failed:\n" + JoinLines(engine.Lines, false);
  return TComparison(*model, connection, parameters).Changes();
}

// The statements of the alter script the comparison's run writes, one a
// line, without the script's header and titles.
std::string AlterStatements(TComparison& c, TDBConnection& connection) {
  TDBRestructure& engine = *connection.Restructure;
  engine.IncludeHeader = false;
  engine.IncludeComments = false;
  AlignComparedSpellings(*c.Model, *c.Database);
  if (!engine.GenerateAlterScript(c.Model.get(), c.Database.get(), &c.Differences, true))
    return "alter failed:\n" + JoinLines(engine.Lines, false);
  std::string out;
  for (const std::string& statement : engine.Script)
    if (!IsBlankText(statement)) out += std::string(TrimView(statement)) + "\n";
  return out;
}

// Runs the comparison's alter live; "" when it ran without an error.
std::string RunAlter(TComparison& c, TDBConnection& connection) {
  TDBRestructure& engine = *connection.Restructure;
  AlignComparedSpellings(*c.Model, *c.Database);
  if (engine.GenerateAlterScript(c.Model.get(), c.Database.get(), &c.Differences, false)) return "";
  return JoinLines(engine.Lines, false);
}

// The comparison's alter is the one expected, runs without an error, and a
// comparison after it finds nothing.
void ExpectAlterRunsAndLeavesNoDifference(TVELDataDictionary& model, TDBConnection& connection,
                                          const std::string& expected) {
  {
    TComparison c(model, connection, connection.Parameters);
    EXPECT_EQ(AlterStatements(c, connection), expected);
  }
  {
    TComparison c(model, connection, connection.Parameters);
    ASSERT_EQ(RunAlter(c, connection), "");
  }
  EXPECT_EQ(TComparison(model, connection, connection.Parameters).Changes(), "");
}

class CompareWithDatabaseOnPostgreSQL : public TPgServerTest {
protected:
  // The connection, on the shipped PostgreSQL target, to a scratch database
  // of the test's own.
  TPostgreSQLConnection& ScratchConnection() {
    scratch_.emplace(Server, CurrentTestName());
    connection_.SetDBID("postgresql9");
    SetParameters(connection_, scratch_->Name());
    return connection_;
  }

private:
  TShippedTargetsScope targets_;
  std::optional<TPgScratchDatabase> scratch_;
  TPostgreSQLConnection connection_;
};

}  // namespace

TEST_F(CompareWithDatabaseOnPostgreSQL, ItsOwnDatabaseShowsNoDifference) {
  TPostgreSQLConnection& connection = ScratchConnection();
  EXPECT_EQ(ChangesAfterCreate(connection, connection.Parameters, kPgModel), "");
}

// The server is asked inside a transaction that is rolled back, one
// statement at a time: a model's text that closes its statement and adds
// others of its own is refused, compared as written, and changes nothing.
TEST_F(CompareWithDatabaseOnPostgreSQL, AskingTheServerRunsNoStatementOfTheModel) {
  TPostgreSQLConnection& connection = ScratchConnection();
  connection.Connect();
  connection.ExecSQL("CREATE TABLE t (a integer)");
  connection.ExecSQL("INSERT INTO t VALUES (1)");

  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("postgresql9");
  TVELEntity* table = AddNamedEntity(*model, "t");
  AddTypedAttribute(*table, "a", "INTEGER");
  const std::string hostile = "a > 0); COMMIT; DROP TABLE t; --";
  table->GetAttribute(0)->SetCheckConstraint(hostile);
  std::unique_ptr<TVELServerTexts> texts = CreateServerTexts(connection);
  ASSERT_NE(texts, nullptr);
  NormaliseServerTexts(*model, *texts);
  EXPECT_EQ(table->GetAttribute(0)->GetCheckConstraint(), hostile);
  EXPECT_EQ(FirstColumnOf(connection, "SELECT count(*) FROM t"), "1");
  // The same for a partial index's condition.
  auto* index = table->AddChild<TVELIndex>(true);
  index->SetNameTemplate("t_a");
  index->AddColumn(table->GetAttribute(0), {});
  index->IndexOptions = "WHERE a > 0; COMMIT; DROP TABLE t; --";
  table->GetAttribute(0)->SetCheckConstraint("");
  NormaliseServerTexts(*model, *texts);
  EXPECT_EQ(index->IndexOptions, "WHERE a > 0; COMMIT; DROP TABLE t; --");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT count(*) FROM t"), "1");
  index->IndexOptions = "WHERE a > 0";
  NormaliseServerTexts(*model, *texts);
  EXPECT_EQ(index->IndexOptions, "WHERE (a > 0)");
  // A text the server takes is given in its form.
  table->GetAttribute(0)->SetCheckConstraint("a > 0");
  NormaliseServerTexts(*model, *texts);
  EXPECT_EQ(table->GetAttribute(0)->GetCheckConstraint(), "(a > 0)");
  connection.Disconnect();
}

// After a column rename and an added column, the alter script of the
// comparison holds those two statements and nothing else: the view, the
// unique index, the domain and the foreign keys are unchanged and stay.
TEST_F(CompareWithDatabaseOnPostgreSQL, AlterScriptHoldsOnlyTheRealChanges) {
  TShippedTargetsScope targets;
  TPgScratchDatabase scratch(Server, CurrentTestName());
  TPostgreSQLConnection connection;
  connection.SetDBID("postgresql9");
  SetParameters(connection, scratch.Name());
  // The index on name pairs the renamed column with the database's.
  std::unique_ptr<TVELDataDictionary> model =
      ImportScriptText("postgresql9", std::string(kPgModel) + "CREATE INDEX customer_name ON customer (name);\n").Model;
  TDBRestructure& engine = *connection.Restructure;
  ASSERT_TRUE(engine.GenerateCreateScript(model.get(), false)) << JoinLines(engine.Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO customer (id, email, age, name) VALUES (1, 'a@b', 20, 'Ann'), (2, 'c@d', 9, 'Bob')");
  connection.ExecSQL("INSERT INTO orders (customer_id, total) VALUES (1, 5), (2, 7)");
  connection.Disconnect();

  auto* customer = dynamic_cast<TVELEntity*>(model->FindByName("customer"));
  ASSERT_NE(customer, nullptr);
  customer->Attributes.FindByName("name")->SetName("full_name");
  AddTypedAttribute(*customer, "phone", "VARCHAR")->DataType->SetPropertyValue("Length", "20");
  model->SelectAllObjects();

  ASSERT_NO_FATAL_FAILURE(ExpectAlterRunsAndLeavesNoDifference(
      *model, connection,
      "BEGIN;\n"
      "ALTER TABLE \"public\".\"customer\" ADD COLUMN \"phone\" VARCHAR(20);\n"
      "ALTER TABLE \"public\".\"customer\" RENAME COLUMN \"name\" TO \"full_name\";\n"
      "COMMIT;\n"));
  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, "SELECT full_name FROM customer ORDER BY id"), "Ann,Bob");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT count(*) FROM orders"), "2");
  connection.Disconnect();
  // The server describes the altered database as one the changed model's
  // own script makes.
  TPgScratchDatabase fresh(Server, CurrentTestName() + "_fresh");
  TPostgreSQLConnection made;
  made.SetDBID("postgresql9");
  SetParameters(made, fresh.Name());
  ASSERT_TRUE(made.Restructure->GenerateCreateScript(model.get(), false)) << JoinLines(made.Restructure->Lines, false);
  TCatalogueDescription expected = DescribePgDatabase(Server, fresh.Name());
  TCatalogueDescription altered = DescribePgDatabase(Server, scratch.Name());
  EXPECT_EQ(CatalogueText(altered), CatalogueText(expected));
}

// A column renamed in the model, in no index and without a named check:
// the database's column at the same place, of the same type, whose name the
// model no longer has, is the renamed one. The alter renames it and the
// rows stay.
TEST_F(CompareWithDatabaseOnPostgreSQL, AColumnRenamedOutsideEveryIndexIsRenamed) {
  TPostgreSQLConnection& connection = ScratchConnection();
  std::unique_ptr<TVELDataDictionary> model = ImportScriptText("postgresql9", kPgModel).Model;
  ASSERT_TRUE(connection.Restructure->GenerateCreateScript(model.get(), false))
      << JoinLines(connection.Restructure->Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO customer (id, email, age, name) VALUES (1, 'a@b', 20, 'Ann'), (2, 'c@d', 9, 'Bob')");
  connection.Disconnect();

  auto* customer = dynamic_cast<TVELEntity*>(model->FindByName("customer"));
  ASSERT_NE(customer, nullptr);
  customer->Attributes.FindByName("name")->SetName("full_name");
  model->SelectAllObjects();
  ASSERT_NO_FATAL_FAILURE(ExpectAlterRunsAndLeavesNoDifference(
      *model, connection,
      "BEGIN;\n"
      "ALTER TABLE \"public\".\"customer\" RENAME COLUMN \"name\" TO \"full_name\";\n"
      "COMMIT;\n"));
  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, "SELECT full_name FROM customer ORDER BY id"), "Ann,Bob");
  connection.Disconnect();
}

// Routines and triggers are compared as the server writes them back: a
// function written as a quoted string with its language after it, and a
// trigger written without its schema and with EXECUTE PROCEDURE, are the
// ones the database holds. Only a statement that makes a routine or a
// trigger is sent; any other text is compared as written and not run.
TEST_F(CompareWithDatabaseOnPostgreSQL, RoutinesAndTriggersCompareInTheServersForm) {
  TPostgreSQLConnection& connection = ScratchConnection();
  const std::string script =
      "CREATE TABLE t (a integer, b integer);\n"
      "CREATE FUNCTION twice(integer) RETURNS integer AS 'SELECT $1 * 2' LANGUAGE SQL STRICT;\n"
      "CREATE FUNCTION touch() RETURNS trigger AS $$ BEGIN NEW.b := twice(NEW.a); RETURN NEW; END $$ "
      "LANGUAGE plpgsql;\n"
      "CREATE TRIGGER t_touch BEFORE INSERT ON t FOR EACH ROW EXECUTE PROCEDURE touch();\n";
  std::unique_ptr<TVELDataDictionary> model = ImportScriptText("postgresql9", script).Model;
  ASSERT_TRUE(connection.Restructure->GenerateCreateScript(model.get(), false))
      << JoinLines(connection.Restructure->Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO t (a) VALUES (2)");
  connection.Disconnect();
  EXPECT_EQ(TComparison(*model, connection, connection.Parameters).Changes(), "");

  // A routine whose text is another statement is neither run nor hidden.
  auto* twice = dynamic_cast<TVELProcedure*>(model->FindByName("twice"));
  ASSERT_NE(twice, nullptr);
  twice->Code = "DROP TABLE t";
  connection.Connect();
  std::unique_ptr<TVELServerTexts> texts = CreateServerTexts(connection);
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->RoutineCode(*twice, twice->Code), "");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT b FROM t"), "4");
  connection.Disconnect();
  const std::string changes = TComparison(*model, connection, connection.Parameters).Changes();
  EXPECT_NE(changes.find("twice"), std::string::npos) << changes;
  // A real change of a routine's body shows.
  twice->Code = "CREATE FUNCTION twice(integer) RETURNS integer AS 'SELECT $1 * 3' LANGUAGE SQL STRICT;";
  const std::string changed = TComparison(*model, connection, connection.Parameters).Changes();
  EXPECT_NE(changed.find("twice"), std::string::npos) << changed;
  EXPECT_EQ(changed.find("t_touch"), std::string::npos) << changed;
}

namespace {

// A script as a dump writes it, run by the server itself: keys and a check
// without names, a serial column spelt as its sequence, OWNED BY and a
// nextval default, a sequence without START WITH or with the type the server
// gives unasked, a default that names its sequence as text, and an identity
// column the script leaves nullable (the server makes it NOT NULL), a
// child table that takes its parent's columns with their sequence defaults,
// and storage parameters and row-level security set after their tables, in
// spellings the server keeps otherwise.
const char* const kPgDumpStyle[] = {
    "CREATE SEQUENCE ticket_id_seq START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1",
    "CREATE SEQUENCE batch_seq NO CYCLE",
    "CREATE SEQUENCE audit_seq AS bigint",
    "CREATE TABLE ticket (id bigint DEFAULT nextval('ticket_id_seq'::regclass) NOT NULL, code varchar(20) UNIQUE, "
    "batch integer DEFAULT nextval('batch_seq'::text), PRIMARY KEY (id), CHECK (batch > 0))",
    "ALTER SEQUENCE ticket_id_seq OWNED BY ticket.id",
    "CREATE TABLE line (ticket_id bigint REFERENCES ticket (id), n integer)",
    "CREATE TABLE stamp (id bigint GENERATED BY DEFAULT AS IDENTITY, n integer)",
    "CREATE TABLE ticket_2007 (CONSTRAINT in_2007 CHECK (batch > 2007)) INHERITS (ticket)",
    "CREATE TABLE tuned (id integer, n text) WITHOUT OIDS",
    "ALTER TABLE tuned SET (FillFactor='90', autovacuum_enabled=OFF, toast.autovacuum_enabled)",
    "CREATE INDEX tuned_n ON tuned (n) WITH (fillfactor='70')",
    "ALTER TABLE tuned ENABLE ROW LEVEL SECURITY",
    "CREATE TABLE plain_one (id integer) WITHOUT OIDS",
};

std::string PgDumpStyleScript() {
  std::string script;
  for (const char* statement : kPgDumpStyle) script += std::string(statement) + ";\n";
  return script;
}

}  // namespace

// The server names what the script left unnamed and keeps the sequence of a
// serial column as part of the column; compared by what the server means,
// the script's model and the database are alike. A sequence changed in the
// model is no longer the serial column's own, and shows.
TEST_F(CompareWithDatabaseOnPostgreSQL, ADumpedScriptShowsNoDifferenceFromItsDatabase) {
  TPostgreSQLConnection& connection = ScratchConnection();
  connection.Connect();
  for (const char* statement : kPgDumpStyle) connection.ExecSQL(statement);
  connection.Disconnect();
  std::unique_ptr<TVELDataDictionary> model = ImportScriptText("postgresql9", PgDumpStyleScript()).Model;
  EXPECT_EQ(TComparison(*model, connection, connection.Parameters).Changes(), "");

  auto* sequence = dynamic_cast<TVELSequence*>(model->FindByName("ticket_id_seq"));
  ASSERT_NE(sequence, nullptr);
  sequence->Increment = 2;
  const std::string changes = TComparison(*model, connection, connection.Parameters).Changes();
  EXPECT_NE(changes.find("ticket_id_seq"), std::string::npos) << changes;
  EXPECT_NE(changes.find("] ticket /"), std::string::npos) << changes;
}

// Children of INHERITS that declare nothing, merge a column, take a
// default of their own or inherit from a child: the script import marks
// the columns they hold only from their parents, the database's catalogue
// gives every column, and neither way does the comparison call that a
// difference; the model's own create script gives the same database again.
TEST_F(CompareWithDatabaseOnPostgreSQL, InheritedColumnsShowNoDifferenceWhereverTheyWereDeclared) {
  const std::vector<std::string> statements = {
      "CREATE TABLE base (id serial NOT NULL, note text, kind text DEFAULT 'a', CONSTRAINT base_pk PRIMARY KEY (id))",
      "CREATE TABLE other (code varchar(5))",
      "CREATE TABLE leaf (own int) INHERITS (base)",
      "ALTER TABLE ONLY leaf ALTER COLUMN kind SET DEFAULT 'b'",
      "CREATE TABLE twice (note text NOT NULL) INHERITS (base)",
      "CREATE TABLE multi (CONSTRAINT multi_pk PRIMARY KEY (id)) INHERITS (base, other)",
      "CREATE TABLE grand () INHERITS (leaf)"};
  std::string script;
  for (const std::string& statement : statements) script += statement + ";\n";
  TPostgreSQLConnection& connection = ScratchConnection();
  connection.Connect();
  for (const std::string& statement : statements) connection.ExecSQL(statement);
  connection.Disconnect();
  std::unique_ptr<TVELDataDictionary> model = ImportScriptText("postgresql9", script).Model;
  EXPECT_EQ(TComparison(*model, connection, connection.Parameters).Changes(), "");
  connection.Connect();
  for (const char* table : {"grand", "multi", "twice", "leaf", "other", "base"})
    connection.ExecSQL(std::string("DROP TABLE ") + table);
  connection.Disconnect();
  EXPECT_EQ(ChangesAfterCreate(connection, connection.Parameters, script), "");
}

namespace {

// A script that writes its names bare, a null default and partial indexes,
// as icinga2's and freeradius's do: the server folds the names, keeps the
// null default of a varchar column as NULL::character varying and writes
// the condition in parentheses. Compared with the database the script made,
// nothing differs, and the alter of an added column holds only that column.
// A real change of a default, a condition or a name still shows, whichever
// side has it.
const char* const kBareNamesScript =
    "CREATE TABLE Session (Session_Id integer NOT NULL, Token varchar(64) DEFAULT NULL, Note text DEFAULT NULL, "
    "Stopped timestamp, CONSTRAINT PK_Session PRIMARY KEY (Session_Id));\n"
    "CREATE INDEX Open_Sessions ON Session (Token) WHERE Stopped IS NULL;\n"
    "CREATE INDEX Stopped_First ON Session (Stopped NULLS FIRST, Token);\n";

// Every place of `from` in the text.
std::string WithReplaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST_F(CompareWithDatabaseOnPostgreSQL, BareNamesNullDefaultsAndIndexConditionsCompareAsTheServerMeansThem) {
  TShippedTargetsScope targets;
  const std::string quoted = WithReplaced(kBareNamesScript, "Session (", "\"Session\" (");
  const struct {
    const char* what;
    std::string server, model;
    const char* shows;  // a word of the changes; nullptr: no change
  } cases[] = {
      {"the script's own database", kBareNamesScript, kBareNamesScript, nullptr},
      {"a default added in the model", kBareNamesScript,
       WithReplaced(kBareNamesScript, "Token varchar(64) DEFAULT NULL", "Token varchar(64) DEFAULT 'none'"), "'none'"},
      {"a default added in the database",
       WithReplaced(kBareNamesScript, "Note text DEFAULT NULL", "Note text DEFAULT 'x'"), kBareNamesScript, "'x'"},
      {"a condition changed in the model", kBareNamesScript,
       WithReplaced(kBareNamesScript, "WHERE Stopped IS NULL", "WHERE Stopped IS NOT NULL"), "IS <BOLD>NOT</BOLD>"},
      {"a name the model quotes", kBareNamesScript, quoted, "\"Session\""},
      {"a name the database was made with in quotes", quoted, kBareNamesScript, "\"Session\""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPgScratchDatabase scratch(Server, CurrentTestName() + std::to_string(n++));
    TPostgreSQLConnection connection;
    connection.SetDBID("postgresql9");
    SetParameters(connection, scratch.Name());
    connection.Connect();
    for (const std::string& statement : SplitLines(c.server))
      if (!IsBlankText(statement)) connection.ExecSQL(statement);
    connection.Disconnect();
    std::unique_ptr<TVELDataDictionary> model = ImportScriptText("postgresql9", c.model).Model;
    const std::string changes = TComparison(*model, connection, connection.Parameters).Changes();
    if (c.shows != nullptr) {
      EXPECT_NE(changes.find(c.shows), std::string::npos) << changes;
      continue;
    }
    EXPECT_EQ(changes, "");
    auto* session = dynamic_cast<TVELEntity*>(model->FindByName("session"));
    ASSERT_NE(session, nullptr);
    AddTypedAttribute(*session, "ended_by", "INTEGER");
    model->SelectAllObjects();
    ASSERT_NO_FATAL_FAILURE(ExpectAlterRunsAndLeavesNoDifference(
        *model, connection,
        "BEGIN;\n"
        "ALTER TABLE \"public\".\"session\" ADD COLUMN \"ended_by\" INTEGER;\n"
        "COMMIT;\n"));
  }
}

TEST(PostgreSQLServerTexts, NullDefaultsInTheServersForm) {
  TPostgreSQLConnection connection;
  TPostgreSQLServerTexts texts(connection);
  const struct {
    const char* text;
    bool null;
  } cases[] = {
      {"NULL", true},
      {"NULL::character varying", true},
      {"(NULL::text)::character varying", true},
      {"NULL::numeric(10,2)", true},
      {"NULL::timestamp without time zone", true},
      {"NULL::\"My Type\"", true},
      {"NULL::public.state[]", true},
      {"'NULL'::text", false},
      {"NULL::text || 'x'::text", false},
      {"COALESCE(NULL::integer, 0)", false},
      {"0", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(texts.IsNullDefault(c.text), c.null) << c.text;
}

namespace {

// MariaDB has no domains: the rule an email must follow is a named table
// check. The server keeps the column check as a check named after the
// column, the default 0 as 0.00, gives the foreign key an index of its own,
// gives every table its engine and character set, and rewrites the view.
const char* const kMyModel = R"(
CREATE TABLE customer (
  id integer NOT NULL,
  email varchar(100) NOT NULL,
  age integer CHECK (age >= 0),
  name varchar(50),
  CONSTRAINT pk_customer PRIMARY KEY (id),
  CONSTRAINT email_format CHECK (email LIKE '%@%')
);
CREATE UNIQUE INDEX customer_email ON customer (email);
CREATE TABLE orders (
  id integer NOT NULL AUTO_INCREMENT,
  customer_id integer,
  total numeric(10,2) DEFAULT 0,
  note varchar(20) DEFAULT 'none',
  CONSTRAINT pk_orders PRIMARY KEY (id),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id)
);
CREATE VIEW adult_customer AS SELECT id, email FROM customer WHERE age >= 18;
)";

using CompareWithDatabaseOnMariaDB = TMyServerTest;

}  // namespace

TEST_F(CompareWithDatabaseOnMariaDB, ItsOwnDatabaseShowsNoDifference) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  EXPECT_EQ(ChangesAfterCreate(connection, connection.Parameters, kMyModel), "");
}

TEST_F(CompareWithDatabaseOnMariaDB, AlterScriptHoldsOnlyTheRealChanges) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  std::unique_ptr<TVELDataDictionary> model =
      ImportScriptText("mysql8", std::string(kMyModel) + "CREATE INDEX customer_name ON customer (name);\n").Model;
  TDBRestructure& engine = *connection.Restructure;
  ASSERT_TRUE(engine.GenerateCreateScript(model.get(), false)) << JoinLines(engine.Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO customer (id, email, age, name) VALUES (1, 'a@b', 20, 'Ann'), (2, 'c@d', 9, 'Bob')");
  connection.ExecSQL("INSERT INTO orders (customer_id, total) VALUES (1, 5), (2, 7)");
  connection.Disconnect();

  auto* customer = dynamic_cast<TVELEntity*>(model->FindByName("customer"));
  ASSERT_NE(customer, nullptr);
  customer->Attributes.FindByName("name")->SetName("full_name");
  AddTypedAttribute(*customer, "phone", "VARCHAR")->DataType->SetPropertyValue("Length", "20");
  model->SelectAllObjects();

  ASSERT_NO_FATAL_FAILURE(ExpectAlterRunsAndLeavesNoDifference(
      *model, connection,
      "ALTER TABLE `customer` ADD COLUMN `phone` VARCHAR(20);\n"
      "ALTER TABLE `customer` RENAME COLUMN `name` TO `full_name`;\n"));
  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, "SELECT full_name FROM customer ORDER BY id"), "Ann,Bob");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT count(*) FROM orders"), "2");
  connection.Disconnect();
}

TEST_F(CompareWithDatabaseOnMariaDB, AColumnRenamedOutsideEveryIndexIsRenamed) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  std::unique_ptr<TVELDataDictionary> model = ImportScriptText("mysql8", kMyModel).Model;
  ASSERT_TRUE(connection.Restructure->GenerateCreateScript(model.get(), false))
      << JoinLines(connection.Restructure->Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO customer (id, email, age, name) VALUES (1, 'a@b', 20, 'Ann'), (2, 'c@d', 9, 'Bob')");
  connection.ExecSQL("INSERT INTO orders (customer_id, total) VALUES (1, 5), (2, 7)");
  connection.Disconnect();

  // One column of a plain table, one of a table whose key has the index the
  // server made for it.
  auto* customer = dynamic_cast<TVELEntity*>(model->FindByName("customer"));
  auto* orders = dynamic_cast<TVELEntity*>(model->FindByName("orders"));
  ASSERT_NE(customer, nullptr);
  ASSERT_NE(orders, nullptr);
  customer->Attributes.FindByName("name")->SetName("full_name");
  orders->Attributes.FindByName("note")->SetName("remark");
  model->SelectAllObjects();
  ASSERT_NO_FATAL_FAILURE(ExpectAlterRunsAndLeavesNoDifference(
      *model, connection,
      "ALTER TABLE `customer` RENAME COLUMN `name` TO `full_name`;\n"
      "ALTER TABLE `orders` RENAME COLUMN `note` TO `remark`;\n"));
  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, "SELECT full_name FROM customer ORDER BY id"), "Ann,Bob");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT remark FROM orders ORDER BY id"), "none,none");
  connection.Disconnect();
}

// A string default is the server's SQL, quotes and all, on both sides: the
// alter that changes it writes a literal, not a word the server would read
// as a name.
TEST_F(CompareWithDatabaseOnMariaDB, StringDefaultsKeepTheirQuotes) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  std::unique_ptr<TVELDataDictionary> model = ImportScriptText("mysql8", kMyModel).Model;
  ASSERT_TRUE(connection.Restructure->GenerateCreateScript(model.get(), false))
      << JoinLines(connection.Restructure->Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO customer (id, email, age, name) VALUES (1, 'a@b', 20, 'Ann')");
  connection.Disconnect();
  auto* orders = dynamic_cast<TVELEntity*>(model->FindByName("orders"));
  ASSERT_NE(orders, nullptr);
  auto* note = dynamic_cast<TVELAttribute*>(orders->Attributes.FindByName("note"));
  ASSERT_NE(note, nullptr);
  {
    TComparison c(*model, connection, connection.Parameters);
    EXPECT_EQ(c.Changes(), "");
    auto* read = dynamic_cast<TVELEntity*>(c.Database->FindByName("orders"));
    ASSERT_NE(read, nullptr);
    auto* readNote = dynamic_cast<TVELAttribute*>(read->Attributes.FindByName("note"));
    ASSERT_NE(readNote, nullptr);
    EXPECT_EQ(readNote->GetDefaultValue(), "'none'");
  }
  // A word that would be a column's name, and a quote inside the text.
  for (const char* value : {"'customer_id'", "'it''s'"}) {
    SCOPED_TRACE(value);
    note->SetDefaultValue(value);
    model->SelectAllObjects();
    {
      TComparison c(*model, connection, connection.Parameters);
      ASSERT_EQ(RunAlter(c, connection), "");
    }
    EXPECT_EQ(TComparison(*model, connection, connection.Parameters).Changes(), "");
    connection.Connect();
    connection.ExecSQL("DELETE FROM orders");
    connection.ExecSQL("INSERT INTO orders (customer_id) VALUES (1)");
    EXPECT_EQ(FirstColumnOf(connection, "SELECT note FROM orders"),
              std::string(value) == "'it''s'" ? "it's" : "customer_id");
    connection.Disconnect();
  }
}

// The server is asked on a temporary copy of the table, one statement a
// query: a model's text that closes its statement and adds others is
// refused and compared as written, and the database keeps its rows. A real
// change of a view's query still shows.
TEST_F(CompareWithDatabaseOnMariaDB, AskingTheServerRunsNoStatementOfTheModel) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  std::unique_ptr<TVELDataDictionary> model = ImportScriptText("mysql8", kMyModel).Model;
  ASSERT_TRUE(connection.Restructure->GenerateCreateScript(model.get(), false))
      << JoinLines(connection.Restructure->Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO customer (id, email, age) VALUES (1, 'a@b', 20)");
  auto* table = dynamic_cast<TVELEntity*>(model->FindByName("customer"));
  ASSERT_NE(table, nullptr);
  TVELEntity& customer = *table;
  auto* age = dynamic_cast<TVELAttribute*>(customer.Attributes.FindByName("age"));
  ASSERT_NE(age, nullptr);
  const std::string hostile = "age >= 0); DROP TABLE orders; --";
  age->SetCheckConstraint(hostile);
  std::unique_ptr<TVELServerTexts> texts = CreateServerTexts(connection);
  ASSERT_NE(texts, nullptr);
  NormaliseServerTexts(*model, *texts);
  EXPECT_EQ(age->GetCheckConstraint(), hostile);
  EXPECT_EQ(FirstColumnOf(connection, "SELECT count(*) FROM customer"), "1");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT count(*) FROM orders"), "0");
  connection.Disconnect();

  age->SetCheckConstraint("age >= 0");
  auto* view = dynamic_cast<TVELView*>(model->FindByName("adult_customer"));
  ASSERT_NE(view, nullptr);
  view->Code = "CREATE VIEW adult_customer AS SELECT id, email FROM customer WHERE age >= 21;";
  const std::string changes = TComparison(*model, connection, connection.Parameters).Changes();
  EXPECT_NE(changes.find("adult_customer"), std::string::npos) << changes;
  EXPECT_EQ(changes.find("] customer"), std::string::npos) << changes;
}

namespace {

// Triggers as a schema's script makes them through the client: names bare,
// in quotes and with a definer, one per statement after DELIMITER, and made
// in another order than the server lists them (by event, then BEFORE ahead
// of AFTER). Two triggers fire before an insert, in the order made.
const char* const kMyTriggerTables =
    "CREATE TABLE stock (id integer NOT NULL PRIMARY KEY, qty integer, note varchar(20));\n"
    "CREATE TABLE stock_log (id integer NOT NULL AUTO_INCREMENT PRIMARY KEY, what varchar(20));\n"
    "DELIMITER //\n"
    "CREATE TRIGGER stock_gone BEFORE DELETE ON stock\n"
    "FOR EACH ROW BEGIN\n"
    "  INSERT INTO stock_log (what) VALUES ('gone');\n"
    "END;\n"
    "//\n";
const char* const kMyCheckTrigger =
    "CREATE DEFINER=CURRENT_USER TRIGGER `Stock Check` BEFORE INSERT ON stock\n"
    "FOR EACH ROW SET NEW.qty = GREATEST(COALESCE(NEW.qty, 0), 0)//\n";
const char* const kMyUpdateTrigger =
    "CREATE TRIGGER stock_changed AFTER UPDATE ON stock FOR EACH ROW\n"
    "  INSERT INTO stock_log (what) VALUES ('changed')//\n";
const char* const kMyNoteTrigger =
    "CREATE TRIGGER /* defaults */ stock_note BEFORE INSERT ON stock\n"
    "FOR EACH ROW SET NEW.note = COALESCE(NEW.note, 'new')//\n";

std::string TriggerScript(const char* first, const char* second, const char* third) {
  return std::string(kMyTriggerTables) + first + second + third + "DELIMITER ;\n";
}

}  // namespace

// The server keeps a trigger's statement as its author wrote it, and lists
// a table's triggers by event: the script's import and the database's are
// alike, while a changed body or firing order still shows.
TEST_F(CompareWithDatabaseOnMariaDB, TriggersOfAScriptCompareAsTheServerKeepsThem) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  const std::string script = TriggerScript(kMyCheckTrigger, kMyUpdateTrigger, kMyNoteTrigger);
  const std::filesystem::path work = MakeTestTempDir();
  const std::filesystem::path file = work / "triggers.sql";
  std::ofstream(file) << script;
  const TClientRun load = RunMariadb(Server, scratch.Name(), {file}, true, work);
  ASSERT_TRUE(load.Ran) << load.Output;

  const struct {
    const char* what;
    std::string model;
    bool shows;
  } cases[] = {
      {"the script that made the database", script, false},
      {"the same triggers made in the server's order", TriggerScript(kMyCheckTrigger, kMyNoteTrigger, kMyUpdateTrigger),
       false},
      {"a body changed", WithReplaced(script, "'new'", "'fresh'"), true},
      {"the two triggers before an insert made the other way round",
       TriggerScript(kMyNoteTrigger, kMyUpdateTrigger, kMyCheckTrigger), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TVELDataDictionary> model = ImportScriptText("mysql8", c.model).Model;
    const auto* stock = dynamic_cast<TVELEntity*>(model->FindByName("stock"));
    ASSERT_NE(stock, nullptr);
    ASSERT_EQ(stock->Triggers.Count(), 4);
    const std::string changes = TComparison(*model, connection, connection.Parameters).Changes();
    if (c.shows)
      EXPECT_NE(changes.find("] stock /"), std::string::npos) << changes;
    else
      EXPECT_EQ(changes, "");
  }
}

// MariaDB names a foreign key written without a name after its table
// (<table>_ibfk_<n>) and renames it with the table. A model imported from
// the database has its table renamed through "compare to database and update
// database": the alter is the rename alone, the model's key takes the name
// the server gave it (a key the user named keeps its name), and the next
// comparison finds nothing.
TEST_F(CompareWithDatabaseOnMariaDB, KeysTheServerNamedFollowARenamedTable) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  connection.Connect();
  connection.ExecSQL("CREATE TABLE customer (id integer NOT NULL PRIMARY KEY)");
  connection.ExecSQL(
      "CREATE TABLE orders (id integer NOT NULL PRIMARY KEY, customer_id integer, payer_id integer, "
      "FOREIGN KEY (customer_id) REFERENCES customer (id), "
      "CONSTRAINT fk_payer FOREIGN KEY (payer_id) REFERENCES customer (id))");
  connection.ExecSQL("INSERT INTO customer VALUES (1), (2)");
  connection.ExecSQL("INSERT INTO orders VALUES (1, 1, 2), (2, 2, 1)");
  connection.Disconnect();

  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("mysql8");
  TStringList messages;
  ImportDatabase(*model, connection.Parameters, nullptr, nullptr, nullptr, &messages);
  auto* orders = dynamic_cast<TVELEntity*>(model->FindByName("orders"));
  ASSERT_NE(orders, nullptr);
  const auto keyNames = [&] {
    std::string names;
    for (TVELConstraint* key : orders->GetFKConstraints()) names += (names.empty() ? "" : ",") + key->GetName();
    return names;
  };
  ASSERT_EQ(keyNames(), "fk_payer,orders_ibfk_1");
  orders->SetName("purchase");
  model->SelectAllObjects();
  {
    TComparison c(*model, connection, connection.Parameters);
    EXPECT_EQ(AlterStatements(c, connection), "RENAME TABLE `orders` TO `purchase`;\n");
  }
  std::vector<TDBRestructure::TRenamedTable> renamed;
  {
    TComparison c(*model, connection, connection.Parameters);
    ASSERT_EQ(RunAlter(c, connection), "");
    renamed = connection.Restructure->RenamedTables;
  }
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed.front().OldName + ">" + renamed.front().NewName, "orders>purchase");
  // The server renamed its key with the table; the model has yet to follow.
  const std::string before = TComparison(*model, connection, connection.Parameters).Changes();
  EXPECT_NE(before.find("orders_ibfk_1"), std::string::npos) << before;
  // As the update run's command does on the project's model.
  for (const auto& [key, name] : KeysRenamedWithTables(*model, renamed)) key->SetNameTemplate(name);
  EXPECT_EQ(keyNames(), "fk_payer,purchase_ibfk_1");
  EXPECT_EQ(TComparison(*model, connection, connection.Parameters).Changes(), "");
  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, "SELECT customer_id FROM purchase ORDER BY id"), "1,2");
  connection.Disconnect();
}

// The server keeps a trigger's statement from its name on and writes what
// precedes the name anew: a definer, OR REPLACE, comments and blanks before
// the name are not the trigger's text. Anything else stays as written.
TEST(MySQLServerTexts, TriggerStatementsFromTheNameOn) {
  TMySQLConnection connection;
  TMySQLServerTexts texts(connection);
  TVELEntity table(nullptr);
  TVELTrigger trigger(&table);
  const std::string body = " BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1";
  const struct {
    std::string code;
    const char* server;  // nullptr: as written
  } cases[] = {
      {"CREATE TRIGGER tr" + body, "CREATE TRIGGER tr"},
      {"CREATE DEFINER=`root`@`localhost` TRIGGER `tr`" + body, "CREATE TRIGGER `tr`"},
      {"create definer = 'app'@'%' trigger tr" + body, "CREATE TRIGGER tr"},
      {"CREATE DEFINER=CURRENT_USER() TRIGGER tr" + body, "CREATE TRIGGER tr"},
      {"CREATE OR REPLACE TRIGGER /* the first */ %quotedifneededtriggername%" + body,
       "CREATE TRIGGER %quotedifneededtriggername%"},
      {"CREATE\r\n  TRIGGER -- why\r\n  `TRIGGER`" + body, "CREATE TRIGGER `TRIGGER`"},
      {"CREATE TRIGGER IF NOT EXISTS tr" + body, nullptr},
      {"CREATE TEMPORARY TRIGGER tr" + body, nullptr},
      {"ALTER TRIGGER tr" + body, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(texts.TriggerCode(trigger, c.code), c.server == nullptr ? std::string() : c.server + body);
  }
}

// Firebird keeps a trigger as its table, its timing and its source from AS
// on; the catalogue import writes the header anew from them. A script's own
// header (OR ALTER, the defaults ACTIVE and POSITION 0, the table named bare
// in another case, the standard's ON form) is read in that form; a header
// that is no table trigger's stays as written.
TEST(InterBaseServerTexts, TriggerHeadersInTheServersForm) {
  const std::string body = "AS\r\nBEGIN\r\n  NEW.A = 1;\r\nEND";
  const struct {
    std::string code;
    const char* table;
    const char* server;  // nullptr: as written
  } cases[] = {
      {"CREATE TRIGGER %triggername% FOR phpbb_acl\r\nBEFORE INSERT\r\n" + body, "PHPBB_ACL",
       "CREATE TRIGGER %triggername% FOR PHPBB_ACL\r\nBEFORE INSERT\r\n"},
      {"CREATE OR ALTER TRIGGER assignID FOR t_event\r\nBEFORE INSERT POSITION 0\r\n" + body, "T_EVENT",
       "CREATE TRIGGER %triggername% FOR T_EVENT\r\nBEFORE INSERT\r\n"},
      {"recreate trigger \"x y\" for \"low\" inactive after update or delete position 5 " + body, "low",
       "CREATE TRIGGER %triggername% FOR \"low\"\r\nINACTIVE AFTER UPDATE OR DELETE POSITION 5\r\n"},
      {"CREATE TRIGGER tr /* why */ ACTIVE BEFORE INSERT OR UPDATE -- how\r\nPOSITION 2 ON t " + body, "T",
       "CREATE TRIGGER %triggername% FOR T\r\nBEFORE INSERT OR UPDATE POSITION 2\r\n"},
      {"CREATE TRIGGER tr ON CONNECT " + body, "T", nullptr},
      {"CREATE TRIGGER tr FOR t BEFORE INSERT", "T", nullptr},
      {"ALTER TRIGGER tr BEFORE INSERT " + body, "T", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(InterBaseTriggerServerForm(c.code, c.table), c.server == nullptr ? std::string() : c.server + body);
  }
}

namespace {

// What a user's PostgreSQL model holds beyond tables: a generated column,
// a table partitioned by time with bounds written in another offset than
// the server's, an aggregate over a function of its own, a view and a
// materialized view that use the aggregate, and a table and a function of
// one name.
const char* const kPgKindsModel = R"(
CREATE TABLE reading (
  id integer NOT NULL,
  taken timestamptz NOT NULL,
  celsius numeric(5,1),
  fahrenheit numeric GENERATED ALWAYS AS (celsius * 9 / 5 + 32) STORED
) PARTITION BY RANGE (taken);
CREATE TABLE reading_2022_04 PARTITION OF reading FOR VALUES FROM ('2022-04-01 01:00:00+01') TO ('2022-05-01 01:00:00+01');
CREATE FUNCTION sum_sq_step(numeric, numeric) RETURNS numeric AS 'SELECT $1 + $2 * $2' LANGUAGE SQL IMMUTABLE;
CREATE AGGREGATE sum_sq(numeric) (SFUNC = sum_sq_step, STYPE = numeric, INITCOND = '0');
CREATE VIEW reading_energy AS SELECT id, sum_sq(celsius) AS energy FROM reading GROUP BY id;
CREATE MATERIALIZED VIEW reading_summary AS SELECT id, sum_sq(celsius) AS energy, count(*) AS n FROM reading GROUP BY id;
CREATE TABLE station (id integer NOT NULL PRIMARY KEY, name varchar(40));
CREATE FUNCTION station() RETURNS integer AS 'SELECT 1' LANGUAGE SQL;
)";

}  // namespace

// A model with those kinds, created by its own script, compares with the
// database without a difference: each is read in the server's form, and a
// table and a function of one name each find their own partner.
TEST_F(CompareWithDatabaseOnPostgreSQL, EveryKindOfItsOwnDatabaseShowsNoDifference) {
  TPostgreSQLConnection& connection = ScratchConnection();
  EXPECT_EQ(ChangesAfterCreate(connection, connection.Parameters, kPgKindsModel), "");
}

// A changed aggregate and a changed materialized view are altered: the
// matview is dropped as one, the aggregate after the views that use it and
// made before them again.
TEST_F(CompareWithDatabaseOnPostgreSQL, AnAlteredAggregateAndMaterializedViewRun) {
  TPostgreSQLConnection& connection = ScratchConnection();
  std::unique_ptr<TVELDataDictionary> model = ImportScriptText("postgresql9", kPgKindsModel).Model;
  ASSERT_TRUE(connection.Restructure->GenerateCreateScript(model.get(), false))
      << JoinLines(connection.Restructure->Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO reading (id, taken, celsius) VALUES (1, '2022-04-02 00:00:00+00', 2)");
  connection.Disconnect();
  auto* aggregate = dynamic_cast<TVELProcedure*>(model->FindByName("sum_sq"));
  auto* summary = dynamic_cast<TVELView*>(model->FindByName("reading_summary"));
  ASSERT_NE(aggregate, nullptr);
  ASSERT_NE(summary, nullptr);
  aggregate->Code = WithReplaced(aggregate->Code, "INITCOND = '0'", "INITCOND = '100'");
  summary->Code = WithReplaced(summary->Code, "count(*) AS n", "count(*) AS readings");
  model->SelectAllObjects();
  {
    TComparison c(*model, connection, connection.Parameters);
    const std::string alter = AlterStatements(c, connection);
    EXPECT_NE(alter.find("DROP MATERIALIZED VIEW"), std::string::npos) << alter;
  }
  {
    TComparison c(*model, connection, connection.Parameters);
    ASSERT_EQ(RunAlter(c, connection), "");
  }
  EXPECT_EQ(TComparison(*model, connection, connection.Parameters).Changes(), "");
  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, "SELECT energy FROM reading_energy"), "104.00");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT readings FROM reading_summary"), "1");
  connection.Disconnect();
}

// MariaDB keeps a key written without rules as RESTRICT: the model's key
// and the database's are one, and nothing is altered.
TEST_F(CompareWithDatabaseOnMariaDB, AKeyWithoutRulesIsTheServersRestrict) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  const std::string script =
      "CREATE TABLE customer (id integer NOT NULL PRIMARY KEY);\n"
      "CREATE TABLE orders (id integer NOT NULL PRIMARY KEY, customer_id integer, payer_id integer,\n"
      "  CONSTRAINT fk_customer FOREIGN KEY (customer_id) REFERENCES customer (id),\n"
      "  CONSTRAINT fk_payer FOREIGN KEY (payer_id) REFERENCES customer (id) ON DELETE NO ACTION);\n";
  EXPECT_EQ(ChangesAfterCreate(connection, connection.Parameters, script), "");
}

namespace {

// Two keys without names from one table, which SQLite lists the other way
// round from how they were written, and one more from another table.
const char* const kSQLiteKeysModel =
    "CREATE TABLE customer (id integer NOT NULL PRIMARY KEY, name varchar(40));\n"
    "CREATE TABLE tag (id integer NOT NULL PRIMARY KEY);\n"
    "CREATE TABLE item (id integer NOT NULL PRIMARY KEY, customer_id integer REFERENCES customer (id),\n"
    "  payer_id integer, tag_id integer,\n"
    "  FOREIGN KEY (payer_id) REFERENCES customer (id),\n"
    "  FOREIGN KEY (tag_id) REFERENCES tag (id) ON DELETE CASCADE);\n"
    "CREATE TABLE note (id integer NOT NULL PRIMARY KEY, item_id integer REFERENCES item (id),\n"
    "  tag_id integer REFERENCES tag (id));\n";

const char* const kFirebirdModel =
    "CREATE TABLE customer (id integer NOT NULL PRIMARY KEY, name varchar(40), age integer CHECK (age >= 0));\n"
    "CREATE TABLE orders (id integer NOT NULL PRIMARY KEY, customer_id integer REFERENCES customer (id),\n"
    "  payer_id integer REFERENCES customer (id), total numeric(10,2) DEFAULT 0);\n"
    "CREATE VIEW adult_customer AS SELECT id, name FROM customer WHERE age >= 18;\n"
    // A bare NUMERIC is kept with nine digits; the triggers' headers are
    // kept by the server in a form of its own.
    "CREATE TABLE Reading (id integer NOT NULL PRIMARY KEY, amount numeric, code decimal);\n"
    "SET TERM ^ ;\n"
    "CREATE OR ALTER TRIGGER reading_bi FOR Reading ACTIVE BEFORE INSERT POSITION 0 AS\nBEGIN\n  NEW.amount = 0;\nEND^\n"
    "CREATE TRIGGER reading_au FOR reading INACTIVE AFTER UPDATE OR DELETE POSITION 3 AS\nBEGIN\nEND^\n"
    "SET TERM ; ^\n"
    // An identity column takes no null; a domain takes the database's
    // character set and its default collation; a check keeps its own line
    // breaks inside.
    "CREATE DOMAIN d_code AS VARCHAR(20) DEFAULT '' NOT NULL;\n"
    "CREATE TABLE session (seq_no bigint GENERATED BY DEFAULT AS IDENTITY, code d_code,\n"
    "  CONSTRAINT code_set CHECK (\n  code = '' OR\n  code LIKE 'x%'\n));\n";

}  // namespace

TEST(CompareWithDatabaseOnSQLite, KeysMatchByColumnsAndTargetNotByPlace) {
  TShippedTargetsScope targets;
  const std::filesystem::path folder = MakeTestTempDir();
  TSQLiteConnection connection;
  connection.SetDBID("sqlite3");
  connection.Parameters.SetValue("databasefile", (folder / "keys.db").string());
  EXPECT_EQ(ChangesAfterCreate(connection, connection.Parameters, kSQLiteKeysModel), "");
  std::filesystem::remove_all(folder);
}

namespace {

// The difference of the object of the name left out of the run, as a user
// leaves it unticked in the results window.
void LeaveOut(TVELDifferences& differences, const std::string& name) {
  for (TVELNamedObject* item : differences) {
    auto* d = static_cast<TVELDifference*>(item);
    if (SameText(d->LeftName, name) || SameText(d->RightName, name)) d->Selected = false;
  }
}

}  // namespace

// SQLite lets a column go while a view reads it, and the view then reads
// the column's quoted name as a string. A view the model does not hold
// (left out of the run) that reads a column the alter drops stops the run
// before its first statement, with an Error naming the view; the column and
// the view stay as they were. A view that reads none of it is no reason.
TEST(CompareWithDatabaseOnSQLite, AColumnAViewOutsideTheModelReadsStopsTheRun) {
  TShippedTargetsScope targets;
  const struct {
    const char* view;
    bool stops;
  } cases[] = {
      {"CREATE VIEW v_note AS SELECT \"note\" FROM t", true},
      {"CREATE VIEW v_note AS SELECT t.note AS remark FROM t", true},
      {"CREATE VIEW v_note AS SELECT qty AS note FROM t", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    const std::filesystem::path folder = MakeTestTempDir();
    TSQLiteConnection connection;
    connection.SetDBID("sqlite3");
    connection.Parameters.SetValue("databasefile", (folder / "views.db").string());
    std::ofstream(folder / "views.db").close();
    connection.Connect();
    connection.ExecSQL("CREATE TABLE t (id integer NOT NULL PRIMARY KEY, note varchar(20), qty integer)");
    connection.ExecSQL("INSERT INTO t VALUES (1, 'kept', 5)");
    connection.ExecSQL(c.view);
    connection.Disconnect();
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("sqlite3");
    TStringList messages;
    ImportDatabase(*model, connection.Parameters, nullptr, nullptr, nullptr, &messages);
    auto* table = dynamic_cast<TVELEntity*>(model->FindByName("t"));
    ASSERT_NE(table, nullptr);
    table->Attributes.DeleteObject(table->Attributes.FindByName("note"));
    model->DeleteObject(model->FindByName("v_note"));
    model->SelectAllObjects();
    std::string log;
    {
      TComparison comparison(*model, connection, connection.Parameters);
      LeaveOut(comparison.Differences, "v_note");
      log = RunAlter(comparison, connection);
    }
    connection.Connect();
    if (c.stops) {
      EXPECT_NE(log.find("Column \"t.note\" cannot be dropped: view \"v_note\""), std::string::npos) << log;
      EXPECT_NE(log.find("The alteration was not started"), std::string::npos) << log;
      EXPECT_EQ(FirstColumnOf(connection, "SELECT note FROM t"), "kept");
    } else {
      EXPECT_EQ(log, "");
      EXPECT_EQ(FirstColumnOf(connection, "SELECT count(*) FROM pragma_table_info('t') WHERE name = 'note'"), "0");
    }
    connection.Disconnect();
    std::filesystem::remove_all(folder);
  }
}

namespace {

// Parameters of a Firebird scratch database.
void SetFbParameters(TDBConnection& connection, const TFbTestServer& server, const std::string& database) {
  connection.Parameters.SetValue("DatabaseName", database);
  connection.Parameters.SetValue("UserName", server.User);
  connection.Parameters.SetValue("Password", server.Password);
}

}  // namespace

using CompareWithDatabaseOnFirebird = TFbServerTest;

// Firebird does not test the rows a table holds against a check added to
// it. Live, a new check that rows break stops the run with an Error naming
// it, and nothing is changed; one they keep is added. A script cannot test
// them: it names the check in a Warning with the query that finds them.
TEST_F(CompareWithDatabaseOnFirebird, ANewCheckThatRowsBreakStopsTheRun) {
  TShippedTargetsScope targets;
  const struct {
    const char* check;
    bool stops;
  } cases[] = {
      {"QTY >= 0", true},
      {"QTY > -10", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    TFbScratchDatabase scratch(Server, CurrentTestName() + std::to_string(n++));
    TInterBaseConnection connection;
    connection.SetDBID("firebird3");
    SetFbParameters(connection, Server, scratch.Name());
    connection.Connect();
    connection.ExecSQL("CREATE TABLE STOCK (ID integer NOT NULL PRIMARY KEY, QTY integer)");
    connection.Commit();
    connection.ExecSQL("INSERT INTO STOCK VALUES (1, 5)");
    connection.ExecSQL("INSERT INTO STOCK VALUES (2, -1)");
    connection.Commit();
    connection.Disconnect();
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("firebird3");
    TStringList messages;
    ImportDatabase(*model, connection.Parameters, nullptr, nullptr, nullptr, &messages);
    auto* stock = dynamic_cast<TVELEntity*>(model->FindByName("STOCK"));
    ASSERT_NE(stock, nullptr);
    TVELConstraint* check = stock->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
    check->SetNameTemplate("QTY_POSITIVE");
    check->Value = c.check;
    model->SelectAllObjects();
    {
      TComparison comparison(*model, connection, connection.Parameters);
      AlterStatements(comparison, connection);
      const std::string lines = JoinLines(connection.Restructure->Lines, false);
      EXPECT_NE(lines.find("Check \"QTY_POSITIVE\" of table \"STOCK\" is added without a test of the rows"),
                std::string::npos)
          << lines;
      EXPECT_NE(lines.find("SELECT COUNT(*) FROM"), std::string::npos) << lines;
    }
    std::string log;
    {
      TComparison comparison(*model, connection, connection.Parameters);
      log = RunAlter(comparison, connection);
    }
    connection.Connect();
    const std::string checks = FirstColumnOf(
        connection, "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'CHECK' AND "
                    "RDB$RELATION_NAME = 'STOCK'");
    connection.Disconnect();
    if (c.stops) {
      EXPECT_NE(log.find("Check \"QTY_POSITIVE\" of table \"STOCK\" cannot be added: 1 row(s) of the table break it"),
                std::string::npos)
          << log;
      EXPECT_EQ(checks, "0");
    } else {
      EXPECT_EQ(log, "");
      EXPECT_EQ(checks, "1");
    }
  }
}

// MariaDB commits each statement: a run that stops at a failing one lists
// what ran (a table's rename among them), the one that failed and what was
// not run, and a change whose statement was simply not run is not called
// one that must be made by hand.
TEST_F(CompareWithDatabaseOnMariaDB, AStoppedRunListsWhatRanFailedAndWasNotRun) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  connection.Connect();
  connection.ExecSQL("CREATE TABLE customer (id integer NOT NULL PRIMARY KEY)");
  connection.ExecSQL("CREATE TABLE orders (id integer NOT NULL PRIMARY KEY, customer_id integer, v varchar(10), "
                     "FOREIGN KEY (customer_id) REFERENCES customer (id))");
  connection.ExecSQL("CREATE TABLE z_last (id integer NOT NULL PRIMARY KEY)");
  connection.ExecSQL("INSERT INTO customer VALUES (1)");
  connection.ExecSQL("INSERT INTO orders VALUES (1, 1, 'x'), (2, 1, 'x')");
  connection.Disconnect();
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("mysql8");
  TStringList messages;
  ImportDatabase(*model, connection.Parameters, nullptr, nullptr, nullptr, &messages);
  auto* orders = dynamic_cast<TVELEntity*>(model->FindByName("orders"));
  auto* last = dynamic_cast<TVELEntity*>(model->FindByName("z_last"));
  ASSERT_NE(orders, nullptr);
  ASSERT_NE(last, nullptr);
  // The rename runs; the unique index over two equal values fails.
  orders->SetName("purchase");
  auto* index = orders->AddChild<TVELIndex>(true);
  index->SetNameTemplate("purchase_v");
  index->IndexType = "UNIQUE";
  index->AddColumn(dynamic_cast<TVELAttribute*>(orders->Attributes.FindByName("v")), {});
  AddTypedAttribute(*last, "note", "INTEGER");
  model->SelectAllObjects();
  std::string log;
  {
    TComparison c(*model, connection, connection.Parameters);
    log = RunAlter(c, connection);
  }
  const std::size_t ran = log.find("\nRan:"), failed = log.find("\nFailed:"), notRun = log.find("\nNot run:");
  ASSERT_NE(ran, std::string::npos) << log;
  ASSERT_NE(failed, std::string::npos) << log;
  ASSERT_NE(notRun, std::string::npos) << log;
  const std::string ranPart = log.substr(ran, failed - ran), notRunPart = log.substr(notRun);
  EXPECT_NE(ranPart.find("RENAME TABLE `orders` TO `purchase`"), std::string::npos) << log;
  EXPECT_EQ(notRunPart.find("RENAME TABLE"), std::string::npos) << log;
  EXPECT_NE(notRunPart.find("ADD COLUMN `note`"), std::string::npos) << log;
  EXPECT_EQ(log.find("must be made by hand"), std::string::npos) << log;
}


TEST_F(CompareWithDatabaseOnFirebird, ItsOwnDatabaseShowsNoDifference) {
  TShippedTargetsScope targets;
  TFbScratchDatabase scratch(Server, CurrentTestName());
  TInterBaseConnection connection;
  connection.SetDBID("firebird3");
  connection.Parameters.SetValue("DatabaseName", scratch.Name());
  connection.Parameters.SetValue("UserName", Server.User);
  connection.Parameters.SetValue("Password", Server.Password);
  EXPECT_EQ(ChangesAfterCreate(connection, connection.Parameters, kFirebirdModel), "");
}

namespace {

// Objects whose names differ only in case, each holding a row.
struct TTwinsCase {
  const char* Script;
  std::vector<const char*> Inserts;
  const char* RowCount;  // a query counting every row the inserts made
};

// On a server that keeps quoted names as written, tables (and columns)
// whose names differ only in case are as many objects: the model and the
// database its own script made pair them by their own names, show no
// difference, and the alter keeps them and their rows.
void ExpectTwinsPairedByTheirOwnNames(TDBConnection& connection, const TTwinsCase& c) {
  SCOPED_TRACE(c.Script);
  std::unique_ptr<TVELDataDictionary> model = ImportScriptText(connection.DBID(), c.Script).Model;
  ASSERT_TRUE(connection.Restructure->GenerateCreateScript(model.get(), false))
      << JoinLines(connection.Restructure->Lines, false);
  connection.Connect();
  for (const char* insert : c.Inserts) connection.ExecSQL(insert);
  const std::string rows = FirstColumnOf(connection, c.RowCount);
  connection.Disconnect();
  EXPECT_EQ(TComparison(*model, connection, connection.Parameters).Changes(), "");
  {
    TComparison comparison(*model, connection, connection.Parameters);
    const std::string alter = AlterStatements(comparison, connection);
    EXPECT_EQ(alter.find("DROP"), std::string::npos) << alter;
    EXPECT_EQ(alter.find("CREATE"), std::string::npos) << alter;
  }
  {
    TComparison comparison(*model, connection, connection.Parameters);
    EXPECT_EQ(RunAlter(comparison, connection), "");
  }
  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, c.RowCount), rows);
  connection.Disconnect();
}

}  // namespace

TEST_F(CompareWithDatabaseOnPostgreSQL, NamesThatDifferOnlyInCaseAreTwoObjects) {
  const TTwinsCase cases[] = {
      {"CREATE TABLE foo (a text);\nCREATE TABLE \"Foo\" (id int PRIMARY KEY, name text);\n",
       {"INSERT INTO foo VALUES ('x')", "INSERT INTO \"Foo\" VALUES (1, 'y')"},
       "SELECT (SELECT count(*) FROM foo) + (SELECT count(*) FROM \"Foo\")"},
      // Three of one name, in another order than the server lists them, and
      // two views of names that differ only in case.
      {"CREATE TABLE \"Foo\" (c int);\nCREATE TABLE foo (a int);\nCREATE TABLE \"FOO\" (b int);\n"
       "CREATE VIEW \"Bar\" AS SELECT c FROM \"Foo\";\nCREATE VIEW bar AS SELECT a FROM foo;\n",
       {"INSERT INTO \"FOO\" VALUES (1)", "INSERT INTO \"Foo\" VALUES (2)", "INSERT INTO foo VALUES (3)"},
       "SELECT (SELECT count(*) FROM \"FOO\") + (SELECT count(*) FROM \"Foo\") + (SELECT count(*) FROM foo) + "
       "(SELECT count(*) FROM \"Bar\") + (SELECT count(*) FROM bar)"},
  };
  for (const TTwinsCase& c : cases) {
    TPostgreSQLConnection& connection = ScratchConnection();
    ExpectTwinsPairedByTheirOwnNames(connection, c);
  }
}

TEST_F(CompareWithDatabaseOnMariaDB, TableNamesThatDifferOnlyInCaseAreTwoTables) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  connection.Connect();
  // With lower_case_table_names set the server keeps one name for both.
  const std::string folds = FirstColumnOf(connection, "SELECT @@lower_case_table_names");
  connection.Disconnect();
  if (folds != "0") GTEST_SKIP() << "lower_case_table_names is " << folds;
  ExpectTwinsPairedByTheirOwnNames(
      connection, {"create table foo (a text);\ncreate table Foo (id int primary key, name text);\n",
                   {"INSERT INTO foo VALUES ('x')", "INSERT INTO Foo VALUES (1, 'y')"},
                   "SELECT (SELECT count(*) FROM foo) + (SELECT count(*) FROM Foo)"});
}

TEST_F(CompareWithDatabaseOnFirebird, NamesThatDifferOnlyInCaseAreTwoTables) {
  TShippedTargetsScope targets;
  TFbScratchDatabase scratch(Server, CurrentTestName());
  TInterBaseConnection connection;
  connection.SetDBID("firebird3");
  SetFbParameters(connection, Server, scratch.Name());
  ExpectTwinsPairedByTheirOwnNames(
      connection, {"create table \"foo\" (a varchar(10));\ncreate table FOO (id integer not null primary key, "
                   "name varchar(10));\ncommit;\n",
                   {"INSERT INTO \"foo\" VALUES ('x')", "INSERT INTO FOO VALUES (1, 'y')"},
                   "SELECT (SELECT count(*) FROM \"foo\") + (SELECT count(*) FROM FOO) FROM RDB$DATABASE"});
}
