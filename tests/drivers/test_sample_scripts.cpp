// The sample model's scripts on real SQLite and PostgreSQL: they build every
// object of the sample and drop everything they made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zSequence.h"
#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "zModelTestSupport.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestPaths.h"
#include "zTestHelpers.h"

namespace {

// Generates create and drop scripts from a sample model, runs them through the sqlite3 and psql
// shells, and reads the database catalogues over the program's own connections to see what they
// left behind. Each fixture supplies RunScript and Count; the drop script has to follow the create
// script on the same database, because the counts before and after it are the evidence. The live
// tests skip the shells and hand an open connection to a generator that builds the objects
// directly. The sequence and rebuild tests need no server: they call the PostgreSQL generator on
// models held in memory.
std::string TempFile(const std::string& name) { return MakeTestTempDir() + "/" + name; }

// TempFile asks for the folder at every call, so the path is taken once and kept: the name
// returned is certain to be the file written. Returning it lets a test nest the call inside
// RunScript.
std::string SaveScript(const TStringList& script, const std::string& name) {
  const std::string file = TempFile(name);
  SaveScriptToFile(script, file);
  return file;
}

struct TRun {
  // An exit status lies between 0 and 255, so -1 cannot be mistaken for one; it stands for a
  // command that did not end by itself.
  int Status = -1;
  std::string Output;
};

// Waits for the command to end and returns its exit status with everything it printed. The text
// goes to a shell as it is, so callers must pass each path or name in it through ShellQuoted
// first.
TRun RunCommand(const std::string& command) {
  const std::string log = TempFile("run.log");
  TRun run;
  // The order of the redirections matters: standard error is sent to wherever standard output
  // points at that moment. With 2>&1 placed first, error messages would miss the log and be absent
  // from Output.
  const int raw = std::system((command + " >" + ShellQuoted(log) + " 2>&1").c_str());
  // std::system returns a wait status, not the exit code: on Linux a command that exits with 1
  // gives 256 here. A command killed by a signal has no exit code and becomes -1.
  run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(log);
  // Stream buffer iterators copy the log byte for byte, blanks and line breaks included. If the
  // log cannot be opened, Output is simply empty.
  run.Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace

// ---------------------------------------------------------------- SQLite

namespace {

// Holds no state of its own: each test names its database file, and that file is all the sqlite3
// shell and the driver connection share.
class SampleOnSQLite : public ::testing::Test {
protected:
  void SetUp() override {
    // A missing shell skips the tests on a developer's machine but fails them in CI, where a skip
    // could pass unnoticed. FAIL returns from SetUp, so the skip below it is not reached in that
    // case.
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
      if (RunningInCI()) FAIL() << "the sqlite3 shell is not installed";
      GTEST_SKIP() << "the sqlite3 shell is not installed";
    }
  }

  // -bail makes the shell stop at the first failing statement instead of carrying on with the
  // rest, so the status reflects it. The .read command and its path are quoted together because
  // sqlite3 expects the command as a single argument after the database name.
  TRun RunScript(const std::string& database, const std::string& script) {
    return RunCommand("sqlite3 -bail " + ShellQuoted(database) + " " + ShellQuoted(".read " + script));
  }

  // The query must name its result column n. An aggregate such as count(*) without GROUP BY yields
  // exactly one row, so there is no check for an empty result.
  static int64_t Count(TDBConnection& connection, const std::string& sql) {
    connection.OpenSQL(sql);
    return connection.Query->FieldByName("n")->Value.AsInteger();
  }

  // The scope object lives until the function returns, so SetDBID and Connect both run inside it;
  // the caller then uses the connection outside it.
  static void Open(TSQLiteConnection& connection, const std::string& database) {
    TShippedTargetsScope scope;
    connection.SetDBID("sqlite3");
    connection.Parameters.SetValue("databasefile", database);
    connection.Connect();
  }
};

}  // namespace

TEST_F(SampleOnSQLite, CreateScriptBuildsTheSampleAndTheDropScriptRemovesIt) {
  auto model = SampleModel("sqlite3");
  const TScripts scripts = GenerateScripts(*model, "sqlite3");
  const std::string database = TempFile("sample.db");
  const TRun create = RunScript(database, SaveScript(scripts.Create, "create.sql"));
  // Stops the test here on failure, since the counts below mean nothing without the objects. The
  // message carries the shell's output and the whole script.
  ASSERT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);

  {
    // The block confines this connection, so it is closed and destroyed before the sqlite3 shell
    // opens the same file to run the drop script.
    TSQLiteConnection connection;
    Open(connection, database);
    // SQLite compares these names with regard to case, so the count reaches 3 only if the
    // capitals, the keyword and the blank all came through the script unchanged.
    EXPECT_EQ(Count(connection, "SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND name IN "
                                "('MixedCase', 'order', 'Line Item')"),
              3);
    EXPECT_EQ(Count(connection, "SELECT count(*) AS n FROM sqlite_master WHERE type = 'index' AND name LIKE 'IX_%' "
                                "OR name LIKE 'UX_%'"),
              3);
    EXPECT_EQ(Count(connection, "SELECT count(*) AS n FROM sqlite_master WHERE type = 'view'"), 1);
    EXPECT_EQ(Count(connection, "SELECT count(*) AS n FROM sqlite_master WHERE type = 'trigger'"), 1);
    EXPECT_EQ(Count(connection, "SELECT count(*) AS n FROM pragma_foreign_key_list('Line Item') WHERE "
                                "on_delete = 'CASCADE'"),
              2);
    EXPECT_EQ(Count(connection, "SELECT count(*) AS n FROM pragma_foreign_key_list('MixedCase') WHERE "
                                "on_delete = 'SET NULL'"),
              1);
    // Defaults, checks and unique constraints are live, not just written.
    connection.ExecSQL("INSERT INTO \"MixedCase\" (\"mentor_id\") VALUES (NULL)");
    // The insert gave only mentor_id, so both values read here were supplied by the database. The
    // quote in it's also shows that the script escaped the default properly. The table holds one
    // row, hence no WHERE.
    connection.OpenSQL("SELECT \"title\", \"changed_at\" IS NOT NULL AS stamped FROM \"MixedCase\"");
    EXPECT_EQ(connection.Query->FieldAsStringByName("title"), "it's");
    EXPECT_EQ(connection.Query->FieldByName("stamped")->Value.AsInteger(), 1);
    // Any error satisfies this check; its wording is not compared. "(no error)" is what ErrorOf
    // reports when the statement goes through.
    EXPECT_NE(ErrorOf([&] { connection.ExecSQL("INSERT INTO \"MixedCase\" (\"title\") VALUES ('')"); }),
              "(no error)");
    connection.ExecSQL("DELETE FROM \"MixedCase\"");
    connection.Disconnect();
  }

  const TRun drop = RunScript(database, SaveScript(scripts.Drop, "drop.sql"));
  ASSERT_EQ(drop.Status, 0) << drop.Output << Joined(scripts.Drop);
  TSQLiteConnection connection;
  Open(connection, database);
  // SQLite keeps tables of its own, such as sqlite_sequence, which a script cannot drop, so names
  // starting with sqlite_ are left out. The underscore is escaped because LIKE otherwise reads it
  // as any single character.
  EXPECT_EQ(Count(connection, "SELECT count(*) AS n FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
            0);
}

// Here the generator runs its statements on the connection and no script file is involved. The
// fixture still asks for the sqlite3 shell, so this test is skipped without it too.
TEST_F(SampleOnSQLite, LiveCreateOnTheDriverRunsWithoutErrors) {
  auto model = SampleModel("sqlite3");
  const std::string database = TempFile("live.db");
  // Leaves a file of zero bytes, which SQLite accepts as an empty database, so the connection
  // opens a file that already exists.
  std::ofstream(database).close();
  TSQLiteConnection connection;
  Open(connection, database);
  TDBRestructure generator(&connection);
  EXPECT_TRUE(generator.GenerateCreateScript(model.get(), false));
  EXPECT_EQ(generator.ErrorCount, 0);
  // The live road connects and disconnects around its run.
  if (!connection.IsConnected()) connection.Connect();
  // The 5 is made up of three tables, one view and one trigger, the same objects the script test
  // counts one kind at a time. Indexes are not included.
  EXPECT_EQ(Count(connection, "SELECT count(*) AS n FROM sqlite_master WHERE type IN ('table', 'view', 'trigger') "
                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
            5);
}

// ---------------------------------------------------------------- PostgreSQL

namespace {

// Gives each test a scratch database and one connection that stays open throughout, while psql
// works on the same database in sessions of its own.
class SampleOnPostgreSQL : public TPgServerTest {
protected:
  void SetUp() override {
    TPgServerTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here. Without this line the code below would go on with no usable server.
    if (IsSkipped() || HasFatalFailure()) return;
    // The database must exist before the connection is given its name and opened. Naming it after
    // the running test keeps the tests apart.
    Scratch = std::make_unique<TPgScratchDatabase>(Server, CurrentTestName());
    {
      TShippedTargetsScope scope;
      Connection.SetDBID("postgresql9");
    }
    SetParameters(Connection, Scratch->Name());
    Connection.Connect();
    // No statement of ours creates a schema: the database brings its own.
    Connection.ExecSQL("CREATE SCHEMA sales");
  }
  // GoogleTest calls this even when SetUp skipped or failed, so Scratch may still be null, which
  // reset accepts. The connection goes first because PostgreSQL refuses to drop a database that
  // has a session open.
  void TearDown() override {
    Connection.Disconnect();
    Scratch.reset();
  }

  // psql reads the password from its environment, never its command line.
  TRun RunScript(const std::string& script) {
    setenv("PGPASSWORD", Server.Password.c_str(), 1);
    // ON_ERROR_STOP makes psql end with a non-zero status at the first failing statement; without
    // it, a script run with -f carries on and can still report success. -X ignores the user's
    // psqlrc, so personal settings cannot change the outcome.
    const TRun run = RunCommand("psql -X -q -v ON_ERROR_STOP=1 -h " + ShellQuoted(Server.Host) + " -p " +
                                ShellQuoted(Server.Port) + " -U " + ShellQuoted(Server.User) + " -d " +
                                ShellQuoted(Scratch->Name()) + " -f " + ShellQuoted(script));
    // The result is held in a variable so that the password can leave the environment before the
    // function returns.
    unsetenv("PGPASSWORD");
    return run;
  }

  // Reads through the fixture's connection, which sees what psql has committed. As on SQLite, the
  // query must call its result n.
  int64_t Count(const std::string& sql) {
    Connection.OpenSQL(sql);
    return Connection.Query->FieldByName("n")->Value.AsInteger();
  }

  // What the drop script must leave: no user object at all.
  int64_t UserObjects() {
    // Adds up three catalogues: pg_class holds tables, indexes, views and sequences, pg_proc the
    // routines, and pg_type the domains, marked 'd'. The sum is 0 only if each part is. Schemas
    // are not counted, so the sales schema does not disturb the result.
    return Count(
        "SELECT (SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "        WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg_toast%')"
        "     + (SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "        WHERE n.nspname NOT IN ('pg_catalog', 'information_schema'))"
        "     + (SELECT count(*) FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
        "        WHERE t.typtype = 'd' AND n.nspname NOT IN ('pg_catalog', 'information_schema')) AS n");
  }

  // Null until SetUp has got past the base checks. RunScript takes the database name from it, so
  // it must not be called earlier.
  std::unique_ptr<TPgScratchDatabase> Scratch;
  TPostgreSQLConnection Connection;
};

}  // namespace

TEST_F(SampleOnPostgreSQL, CreateScriptBuildsTheSampleAndTheDropScriptRemovesIt) {
  auto model = SampleModel("postgresql9");
  const TScripts scripts = GenerateScripts(*model, "postgresql9");
  const TRun create = RunScript(SaveScript(scripts.Create, "create.sql"));
  ASSERT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);

  // One row per catalogue check: a label for the failure message, a query whose result column is
  // n, and the count it must return.
  struct Expect {
    const char* what;
    const char* sql;
    int64_t count;
  };
  // In pg_constraint, confdeltype is 'c' for CASCADE and 'n' for SET NULL, while contype is 'c'
  // for a check and 'u' for a unique constraint. In pg_description, objsubid 0 marks a comment on
  // the relation itself and a higher number one on a column. The names cast to regclass keep their
  // inner double quotes, since PostgreSQL would otherwise fold MixedCase to mixedcase and not find
  // it.
  const Expect expected[] = {
      {"tables", "SELECT count(*) AS n FROM pg_tables WHERE (schemaname, tablename) IN (('public', 'MixedCase'), "
                 "('public', 'order'), ('public', 'Line Item'), ('sales', 'ticket'))", 4},
      {"view", "SELECT count(*) AS n FROM pg_views WHERE viewname = 'order_lines'", 1},
      {"function", "SELECT count(*) AS n FROM pg_proc WHERE proname = 'touch_changed' AND prolang = "
                   "(SELECT oid FROM pg_language WHERE lanname = 'plpgsql')", 1},
      {"trigger", "SELECT count(*) AS n FROM pg_trigger WHERE tgname = 'MixedCase_touch'", 1},
      {"sequence", "SELECT count(*) AS n FROM pg_sequences WHERE sequencename = 'ticket_seq'", 1},
      {"domain", "SELECT count(*) AS n FROM pg_type WHERE typname = 'positive_int' AND typtype = 'd'", 1},
      {"identity", "SELECT count(*) AS n FROM information_schema.columns WHERE table_name = 'MixedCase' AND "
                   "column_name = 'id' AND (is_identity = 'YES' OR column_default LIKE 'nextval%')", 1},
      {"indexes", "SELECT count(*) AS n FROM pg_indexes WHERE indexname IN ('UX_Line_Item_sku', "
                  "'IX_Line_Item_region_qty', 'IX_Line_Item_qty_desc')", 3},
      {"descending", "SELECT count(*) AS n FROM pg_indexes WHERE indexname = 'IX_Line_Item_qty_desc' AND "
                     "indexdef LIKE '%DESC%'", 1},
      {"cascade", "SELECT count(*) AS n FROM pg_constraint WHERE conname = 'FK_Line_Item_order' AND "
                  "confdeltype = 'c' AND array_length(conkey, 1) = 2", 1},
      {"set null", "SELECT count(*) AS n FROM pg_constraint WHERE conname IN ('FK_MixedCase_mentor', "
                   "'FK_order_owner') AND confdeltype = 'n'", 2},
      {"checks", "SELECT count(*) AS n FROM pg_constraint WHERE contype = 'c' AND conrelid IN "
                 "('\"MixedCase\"'::regclass, '\"order\"'::regclass, '\"Line Item\"'::regclass)", 3},
      {"unique", "SELECT count(*) AS n FROM pg_constraint WHERE contype = 'u' AND conname IN "
                 "('UQ_MixedCase_title', 'UQ_order_customer')", 2},
      {"Größe", "SELECT count(*) AS n FROM information_schema.columns WHERE table_name = 'order' AND "
                "column_name = 'Größe' AND numeric_precision = 10 AND numeric_scale = 2", 1},
      {"relation comments", "SELECT count(*) AS n FROM pg_description d JOIN pg_class c ON c.oid = d.objoid "
                            "WHERE d.objsubid = 0 AND c.relname IN ('MixedCase', 'order', 'ticket', 'order_lines', "
                            "'ticket_seq')", 5},
      {"column comment", "SELECT count(*) AS n FROM pg_description d WHERE d.objoid = '\"MixedCase\"'::regclass "
                         "AND d.objsubid > 0 AND d.description = 'Shown as typed'", 1},
      {"function comment", "SELECT count(*) AS n FROM pg_description d JOIN pg_proc p ON p.oid = d.objoid "
                           "WHERE p.proname = 'touch_changed'", 1},
  };
  // Uses EXPECT, so one missing object does not hide the rows after it; the trace adds the row's
  // label to a failure.
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.what);
    EXPECT_EQ(Count(e.sql), e.count);
  }
  // Defaults, the trigger and the sequence default work, not just exist.
  Connection.ExecSQL("INSERT INTO \"MixedCase\" (\"mentor_id\") VALUES (NULL)");
  // The update sets the column to NULL explicitly, so a value found afterwards can only come from
  // the trigger. After the insert alone, a default could have filled it.
  Connection.ExecSQL("UPDATE \"MixedCase\" SET \"changed_at\" = NULL");
  Connection.OpenSQL("SELECT \"title\", \"changed_at\" IS NOT NULL AS stamped FROM \"MixedCase\"");
  EXPECT_EQ(Connection.Query->FieldAsStringByName("title"), "it's");
  // PostgreSQL has a real boolean, whose text form is t, where SQLite returns the integer 1 for
  // the same expression.
  EXPECT_EQ(Connection.Query->FieldAsStringByName("stamped"), "t");
  // Seed 0 without a minimum leaves the start to the server, which begins at 1.
  Connection.ExecSQL("INSERT INTO sales.\"ticket\" (\"priority\") VALUES (2)");
  // The insert left ticket_no out, so the number found is the first one the sequence handed out.
  EXPECT_EQ(Count("SELECT max(\"ticket_no\") AS n FROM sales.\"ticket\""), 1);
  EXPECT_NE(ErrorOf([&] { Connection.ExecSQL("INSERT INTO sales.\"ticket\" (\"priority\") VALUES (0)"); }),
            "(no error)");

  // The rows inserted above are still there, so the drop script has to cope with tables that are
  // not empty.
  const TRun drop = RunScript(SaveScript(scripts.Drop, "drop.sql"));
  ASSERT_EQ(drop.Status, 0) << drop.Output << Joined(scripts.Drop);
  EXPECT_EQ(UserObjects(), 0);
  // The one schema left is sales, which SetUp made and no generated statement creates, so the drop
  // script must leave it alone. Backslash is LIKE's default escape character in PostgreSQL, so no
  // ESCAPE clause is needed as on SQLite.
  EXPECT_EQ(Count("SELECT count(*) AS n FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' AND "
                  "nspname NOT IN ('information_schema', 'public')"),
            1);
  // Without CASCADE, PostgreSQL refuses to drop a schema that still holds anything, so this also
  // confirms that sales is empty.
  Connection.ExecSQL("DROP SCHEMA sales");
}

// Relies on the sales schema made in SetUp, since the ticket table belongs there and the generator
// does not create schemas.
TEST_F(SampleOnPostgreSQL, LiveCreateOnTheDriverRunsWithoutErrors) {
  auto model = SampleModel("postgresql9");
  TPostgreSQLRestructure generator(&Connection);
  EXPECT_TRUE(generator.GenerateCreateScript(model.get(), false));
  EXPECT_EQ(generator.ErrorCount, 0);
  if (!Connection.IsConnected()) Connection.Connect();
  EXPECT_EQ(Count("SELECT count(*) AS n FROM pg_tables WHERE tablename IN ('MixedCase', 'order', 'Line Item', "
                  "'ticket')"),
            4);
  EXPECT_EQ(Count("SELECT count(*) AS n FROM pg_trigger WHERE tgname = 'MixedCase_touch'"), 1);
}

// ---------------------------------------------------------------- from the independent target

TEST_F(SampleOnSQLite, IndependentTablesChangedToSQLiteRunClean) {
  // Declared before the model and so destroyed after it, which keeps it valid for as long as the
  // model might report to it.
  TMessageCollector messages;
  auto model = IndependentSample("sqlite3", messages);
  const TScripts scripts = GenerateScripts(*model, "sqlite3");
  const std::string database = TempFile("independent.db");
  const TRun create = RunScript(database, SaveScript(scripts.Create, "create.sql"));
  // A failed create does not end the test: the drop script still runs, and its own errors show up
  // in the same report.
  EXPECT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);
  const TRun drop = RunScript(database, SaveScript(scripts.Drop, "drop.sql"));
  EXPECT_EQ(drop.Status, 0) << drop.Output << Joined(scripts.Drop);
}

// Goes one step further than its SQLite counterpart by also checking that no user object is left
// after the drop.
TEST_F(SampleOnPostgreSQL, IndependentTablesChangedToPostgreSQLRunClean) {
  TMessageCollector messages;
  auto model = IndependentSample("postgresql9", messages);
  const TScripts scripts = GenerateScripts(*model, "postgresql9");
  const TRun create = RunScript(SaveScript(scripts.Create, "create.sql"));
  EXPECT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);
  const TRun drop = RunScript(SaveScript(scripts.Drop, "drop.sql"));
  EXPECT_EQ(drop.Status, 0) << drop.Output << Joined(scripts.Drop);
  EXPECT_EQ(UserObjects(), 0);
}

// ---------------------------------------------------------------- sequences on PostgreSQL

TEST(PostgreSQLSequences, ASequenceIsWrittenAsTheModelHoldsIt) {
  struct Case {
    int32_t seed;
    const char* min;
    const char* expected;  // the MINVALUE and START WITH clauses
  };
  // Seed 0 without a minimum is a sequence made without START WITH: the
  // server's own start applies, and no minimum is invented for it. So is a
  // seed of 0 below the minimum, which the server would refuse.
  for (const Case& c : {Case{0, "", " \"s\" INCREMENT BY 1;"}, Case{0, "5", " MINVALUE 5;"},
                        Case{0, "-3", " MINVALUE -3 START WITH 0"}, Case{1, "", " START WITH 1"},
                        Case{3, "2", " MINVALUE 2 START WITH 3"}}) {
    // Labels a failure with seed and minimum: a seed of 0 with minimum 5 reads 0/5.
    SCOPED_TRACE(std::to_string(c.seed) + "/" + c.min);
    TShippedTargetsScope scope;
    TVELDataDictionary model;
    model.SetTargetDBMS("postgresql9");
    auto sequence = std::make_unique<TVELSequence>(&model);
    sequence->Name = "s";
    sequence->ID = model.NewID();
    sequence->Seed = c.seed;
    sequence->MinValue = c.min;
    // The model takes ownership; the plain pointer stays usable as long as the model lives, which
    // is to the end of this round.
    TVELSequence* s = model.Add(std::move(sequence));
    // This connection is never opened. It only tells the generator which target to write for.
    TDBConnection connection;
    connection.SetDBID("postgresql9");
    TPostgreSQLRestructure generator(&connection);
    // With this set, CreateSequence adds its statement to Script, which is read below, so no
    // server is needed.
    generator.ScriptMode = true;
    generator.Model = &model;
    ASSERT_TRUE(generator.CreateSequence(*s));
    const std::string script = Joined(generator.Script);
    // The semicolon in the first two expected texts matters: it shows the statement ends there,
    // with no START WITH after it. Seed 0 with minimum -3 gets both clauses, because 0 is not
    // below -3.
    EXPECT_NE(script.find(c.expected), std::string::npos) << script;
    // Writing the script must not alter the model: seed 0 with minimum 5 is still 0 and 5
    // afterwards, although the statement leaves the seed out.
    EXPECT_EQ(s->MinValue, c.min);
    EXPECT_EQ(s->Seed, c.seed);
  }
}

// ---------------------------------------------------------------- rebuilds on PostgreSQL

TEST(PostgreSQLRebuild, OnlyAColumnThatCannotBeAppendedForcesARebuild) {
  struct Case {
    const char* what;
    std::vector<const char*> newColumns;  // "+" marks a new column, "^" a moved one
    bool rebuild;
  };
  // PostgreSQL's ADD COLUMN can only append, so a new column ahead of a kept one needs a rebuild,
  // while a dropped column does not. With only c and d, neither old column is kept, so nothing has
  // to stand after the new ones.
  for (const Case& c : {Case{"new column last", {"a", "b", "+c"}, false},
                        Case{"new column between kept ones", {"a", "+c", "b"}, true},
                        Case{"new column first", {"+c", "a", "b"}, true},
                        Case{"only new columns", {"+c", "+d"}, false},
                        Case{"a kept column dropped", {"b"}, false},
                        Case{"two swapped", {"^b", "^a"}, true}}) {
    SCOPED_TRACE(c.what);
    TShippedTargetsScope scope;
    TVELDataDictionary oldModel, newModel;
    oldModel.SetTargetDBMS("postgresql9");
    newModel.SetTargetDBMS("postgresql9");
    // Both tables get ID 1, so they stand for the same table before and after the edit.
    const auto addTable = [](TVELDataDictionary& model) {
      auto table = std::make_unique<TVELEntity>(&model);
      table->Name = "t";
      table->ID = 1;
      return model.Add(std::move(table));
    };
    TVELEntity* oldTable = addTable(oldModel);
    TVELEntity* newTable = addTable(newModel);
    // The old columns a and b take 10 and 11, which leaves the counter at 12 for the new ones.
    int32_t nextID = 10;
    for (const char* name : {"a", "b"}) {
      TVELAttribute* column = oldTable->AddChild<TVELAttribute>(false);
      column->Name = name;
      column->SetID(nextID++);
    }
    for (const std::string entry : c.newColumns) {
      TVELAttribute* column = newTable->AddChild<TVELAttribute>(false);
      // Strips the mark, so "+c" and "^b" become c and b, while a bare name is kept whole.
      column->Name = entry.substr(entry[0] == '+' || entry[0] == '^' ? 1 : 0);
      // A kept column must carry its old ID: 10 for a and 11 for any other unmarked or moved name,
      // so cases can keep only a and b. New columns get 112 and then 113, well clear of the old
      // IDs.
      column->SetID(entry[0] == '+' ? nextID++ + 100 : (column->Name == "a" ? 10 : 11));
      // The flag is set by hand from the mark; the order of the list alone does not set it.
      column->Moved = entry[0] == '^';
    }
    TDBConnection connection;
    connection.SetDBID("postgresql9");
    TPostgreSQLRestructure generator(&connection);
    // The new table goes first and the old one second. Only the decision is tested, and no
    // statement is run.
    EXPECT_EQ(generator.MustRecreateTable(*newTable, *oldTable), c.rebuild);
  }
}

// ---------------------------------------------------------------- values that look like template text

TEST_F(SampleOnSQLite, TemplateLookalikeValuesAndQuotedNamesRunAsWritten) {
  auto model = TemplateLookalikeModel("sqlite3");
  const TScripts scripts = GenerateScripts(*model, "sqlite3");
  const std::string database = TempFile("lookalike.db");
  const TRun create = RunScript(database, SaveScript(scripts.Create, "create.sql"));
  ASSERT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);
  {
    TSQLiteConnection connection;
    Open(connection, database);
    // The text '100 notnull' looks like part of a template, yet it must be stored and compared as
    // plain data. This row leaves Note to its default.
    connection.ExecSQL("INSERT INTO \"Stock Item\" (\"id\", \"a\", \"Unit price\") VALUES (1, '100 notnull', 0)");
    connection.OpenSQL("SELECT \"Note\" FROM \"Stock Item\"");
    // The default has to arrive as these six characters and not turn into a line break.
    EXPECT_EQ(connection.Query->FieldAsStringByName("Note"), "#13#10");
    // Each row breaks one thing: the first has '100' in place of the full text, the second a price
    // of -1. Their ids are new, so a repeated id cannot be what causes the error.
    for (const char* bad : {"INSERT INTO \"Stock Item\" (\"id\", \"a\", \"Unit price\") VALUES (2, '100', 0)",
                            "INSERT INTO \"Stock Item\" (\"id\", \"a\", \"Unit price\") VALUES (3, '100 notnull', -1)"})
      EXPECT_NE(ErrorOf([&] { connection.ExecSQL(bad); }), "(no error)") << bad;
    connection.Disconnect();
  }
  const TRun drop = RunScript(database, SaveScript(scripts.Drop, "drop.sql"));
  EXPECT_EQ(drop.Status, 0) << drop.Output << Joined(scripts.Drop);
}

// Adds to the SQLite test what only this target is asked for: a domain with a blank in its name, a
// table comment and the Quantity column.
TEST_F(SampleOnPostgreSQL, TemplateLookalikeValuesAndQuotedNamesRunAsWritten) {
  auto model = TemplateLookalikeModel("postgresql9");
  const TScripts scripts = GenerateScripts(*model, "postgresql9");
  const TRun create = RunScript(SaveScript(scripts.Create, "create.sql"));
  ASSERT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);
  EXPECT_EQ(Count("SELECT count(*) AS n FROM pg_type WHERE typname = 'Positive Int' AND typtype = 'd'"), 1);
  // The comment must keep %tablename% as typed; had the template fill replaced it, the text would
  // no longer match and the count would be 0.
  EXPECT_EQ(Count("SELECT count(*) AS n FROM pg_description WHERE objoid = '\"Stock Item\"'::regclass AND "
                  "objsubid = 0 AND description = 'Copy of %tablename% rows'"),
            1);
  Connection.ExecSQL(
      "INSERT INTO \"Stock Item\" (\"id\", \"a\", \"Unit price\", \"Quantity\") VALUES (1, '100 notnull', 0, 1)");
  Connection.OpenSQL("SELECT \"Note\" FROM \"Stock Item\"");
  EXPECT_EQ(Connection.Query->FieldAsStringByName("Note"), "#13#10");
  // The last row differs from the accepted one only in its id and in a Quantity of 0 instead of 1,
  // so it tests the rule on Quantity.
  for (const char* bad :
       {"INSERT INTO \"Stock Item\" (\"id\", \"a\", \"Unit price\") VALUES (2, '100', 0)",
        "INSERT INTO \"Stock Item\" (\"id\", \"a\", \"Unit price\") VALUES (3, '100 notnull', -1)",
        "INSERT INTO \"Stock Item\" (\"id\", \"a\", \"Unit price\", \"Quantity\") VALUES (4, '100 notnull', 0, 0)"})
    EXPECT_NE(ErrorOf([&] { Connection.ExecSQL(bad); }), "(no error)") << bad;
  const TRun drop = RunScript(SaveScript(scripts.Drop, "drop.sql"));
  ASSERT_EQ(drop.Status, 0) << drop.Output << Joined(scripts.Drop);
  EXPECT_EQ(UserObjects(), 0);
}
