// A model named in several scripts on the live targets: its create script
// runs through each system's own client, the catalogue holds exactly the
// names the model on that target has, and both the catalogue import and the
// import of the script (UTF-8) give that model back, the domain "ınteger"
// still a domain of its own beside the type INTEGER.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/interbase/zInterBaseDriver.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zPrepareOptions.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zAppContext.h"
#include "zFbTestServer.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"
#include "zUnicodeModel.h"

using namespace unicode_model;

namespace {

// Status stays -1 unless the client ran and exited by itself, so a check against 0 also catches a
// client that a signal ended or that never started.
struct TUnicodeRun {
  int Status = -1;
  std::string Output;
};

// The command goes to the shell as it stands, so callers quote each value they put in. Standard
// output and standard error share one log, so a failing run shows the client's error text beside
// its rows.
TUnicodeRun RunUnicodeCommand(const std::string& command) {
  const std::string log = MakeTestTempDir() + "/client.log";
  TUnicodeRun run;
  const int raw = std::system((command + " >" + ShellQuoted(log) + " 2>&1").c_str());
  // std::system gives a wait status, not an exit code: on Linux a client that exits with 3 yields
  // 768, which WEXITSTATUS turns back into 3.
  run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.Output = ReadBytes(log);
  return run;
}

// The client's output as sorted lines, blanks around each removed.
TStringList UnicodeOutputLines(const std::string& output) {
  TStringList lines;
  std::size_t start = 0;
  // The test is <= so that text after the last newline gets a pass too. For "b\na\n" the passes
  // start at 0, 2 and 4; the last one finds an empty line, which is dropped, and start becomes 5,
  // which ends the loop.
  while (start <= output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    // Blank lines carry no catalogue entry, and clients differ in how many they print, so they are
    // left out of the comparison.
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  // The catalogue queries give no overall row order. The expected list is sorted the same way in
  // CheckUnicodeRoundTrip, so only the content counts.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// What one target needs for the round trip: how its client runs a script
// and lists the catalogue, the catalogue it must list, and the connection
// parameters of its catalogue import.
struct TUnicodeTarget {
  std::string Target;
  // Must return a non-zero status when a statement fails, as that status is the only sign of a
  // failed script. The tests' lambdas capture locals by reference, so a target is usable only
  // while its test body runs.
  std::function<TUnicodeRun(const std::string& scriptFile)> RunScript;
  std::function<TUnicodeRun()> ListCatalogue;
  // One entry per line the client prints, in any order. A name or type that differs, a line too
  // many or one too few fails the test.
  TStringList Catalogue;
  TVELSettingsList Parameters;
  // MariaDB keeps comments in utf8mb3 and Firebird its descriptions in
  // UNICODE_FSS, neither of which holds a character beyond the BMP: the
  // comment's rocket cannot come back from their catalogues.
  bool CatalogueKeepsComments = true;
};

// Turns a model into text so that two models compare as strings and a failure shows both. Both
// sides of a comparison need the same withComments, or the comments alone would make them differ.
std::string Described(const TVELDataDictionary& model, bool withComments = true) {
  return JoinLines(DescribeUnicodeModel(model, withComments), false);
}

// The create script as the generation command writes it: on a copy of the
// model, prepared for what the target lacks (domains become their types
// where the target has none).
TStringList UnicodeCreateScript(const TVELDataDictionary& model, const std::string& target, int& errors) {
  TShippedTargetsScope scope;
  TVELDataDictionary copy;
  // Preparing changes the model, so it is done on a copy: the caller later compares the imports
  // with the untouched original.
  copy.Assign(model);
  TVELSettingsList options;
  // The options come from the copy's own target settings, so this has to follow Assign and precede
  // PrepareForGeneration, which reads them.
  AddUnsupportedFeatureOptions(options, *copy.DatabaseSettings);
  copy.PrepareForGeneration(&options, AppContext().Relationships);
  copy.SelectAllObjects();
  const TScripts scripts = GenerateScripts(copy, target);
  // The count goes back through a parameter because gtest's ASSERT macros work only in functions
  // returning void; the caller does the asserting.
  errors = scripts.CreateErrors;
  return scripts.Create;
}

// Only a line that begins with exactly "Error" counts; the word further on in a line, or in lower
// case, does not. An empty list gives false.
bool AnyErrorLine(const TStringList& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Error"); });
}

// Runs the steps in order: generate, run through the client, list the catalogue, import from the
// database, import from the file. The target's database must hold no objects beyond those in
// t.Catalogue. A failed ASSERT leaves only this function, so the calling test still goes on with
// the lines after the call.
void CheckUnicodeRoundTrip(const TUnicodeTarget& t) {
  auto model = UnicodeModelOn(t.Target);
  int errors = 0;
  const TStringList create = UnicodeCreateScript(*model, t.Target, errors);
  ASSERT_EQ(errors, 0) << Joined(create);
  // The same file is run by the client and later read by ImportSQLFile, so both see the same
  // bytes.
  const std::string script = MakeTestTempDir() + "/create.sql";
  SaveScriptToFile(create, script);

  const TUnicodeRun run = t.RunScript(script);
  ASSERT_EQ(run.Status, 0) << run.Output << Joined(create);
  const TUnicodeRun listed = t.ListCatalogue();
  ASSERT_EQ(listed.Status, 0) << listed.Output;
  TStringList catalogue = t.Catalogue;
  std::sort(catalogue.begin(), catalogue.end());
  EXPECT_EQ(JoinLines(UnicodeOutputLines(listed.Output), false), JoinLines(catalogue, false)) << Joined(create);

  const std::string expected = Described(*model);
  {
    TShippedTargetsScope scope;
    TVELDataDictionary imported;
    imported.SetTargetDBMS(t.Target);
    TStringList messages;
    ImportDatabase(imported, t.Parameters, nullptr, nullptr, nullptr, &messages);
    EXPECT_FALSE(AnyErrorLine(messages)) << JoinLines(messages, false);
    // Both sides are described anew with the target's flag: where the catalogue cannot hold the
    // comment, it is left out of the expected text as well, and the rest is still compared.
    EXPECT_EQ(Described(imported, t.CatalogueKeepsComments), Described(*model, t.CatalogueKeepsComments))
        << "catalogue import";
  }
  {
    TShippedTargetsScope scope;
    TVELDataDictionary imported;
    imported.SetTargetDBMS(t.Target);
    TStringList messages;
    ImportSQLFile(imported, nullptr, script, nullptr, &messages);
    EXPECT_FALSE(AnyErrorLine(messages)) << JoinLines(messages, false);
    // The script holds the comments in full, so they are compared here on every target, whatever
    // CatalogueKeepsComments says.
    EXPECT_EQ(Described(imported), expected) << "script import";
  }
}

}  // namespace

// ---------------------------------------------------------------- PostgreSQL

namespace {
using UnicodeOnPostgreSQL = TPgScratchTest;
}  // namespace

TEST_F(UnicodeOnPostgreSQL, NamesInAnyScriptRoundTrip) {
  // No statement of the model creates its schema: the database brings it.
  Connection.ExecSQL("CREATE SCHEMA \"" + std::string(kSchema) + "\"");
  // The password travels in the environment, not on the command line. -X ignores a user's psqlrc,
  // -At prints bare rows without headings, and ON_ERROR_STOP makes a failed statement in a file
  // end psql with a non-zero status; without it the script would run on and report success.
  const auto psql = [this](const std::string& arguments) {
    setenv("PGPASSWORD", Server.Password.c_str(), 1);
    const TUnicodeRun run =
        RunUnicodeCommand("psql -X -q -v ON_ERROR_STOP=1 -At -h " + ShellQuoted(Server.Host) + " -p " +
                          ShellQuoted(Server.Port) + " -U " + ShellQuoted(Server.User) + " -d " +
                          ShellQuoted(Scratch->Name()) + " " + arguments);
    unsetenv("PGPASSWORD");
    return run;
  };
  TUnicodeTarget t;
  t.Target = "postgresql9";
  t.RunScript = [&](const std::string& file) { return psql("-f " + ShellQuoted(file)); };
  t.ListCatalogue = [&] {
    return psql("-c " + ShellQuoted(
        "SELECT 'schema ' || nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' "
        "  AND nspname NOT IN ('information_schema', 'public') "
        "UNION ALL SELECT 'domain ' || domain_schema || '.' || domain_name || ' ' || data_type "
        "  FROM information_schema.domains WHERE domain_schema NOT IN ('pg_catalog', 'information_schema') "
        "UNION ALL SELECT 'enum ' || n.nspname || '.' || t.typname || ' ' || "
        "  string_agg(e.enumlabel, ',' ORDER BY e.enumsortorder) FROM pg_type t "
        "  JOIN pg_namespace n ON n.oid = t.typnamespace JOIN pg_enum e ON e.enumtypid = t.oid "
        "  GROUP BY n.nspname, t.typname "
        "UNION ALL SELECT 'table ' || n.nspname || '.' || c.relname || ' comment=' || "
        "  coalesce(obj_description(c.oid, 'pg_class'), '') FROM pg_class c "
        "  JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'r' AND n.nspname NOT LIKE 'pg\\_%' "
        "  AND n.nspname <> 'information_schema' "
        "UNION ALL SELECT 'column ' || c.ordinal_position || ' ' || c.table_name || '.' || c.column_name || ' ' || "
        "  coalesce(c.domain_name, c.udt_name) || ' comment=' || coalesce(col_description(format('%I.%I', "
        "  c.table_schema, c.table_name)::regclass, c.ordinal_position::int), '') "
        "  FROM information_schema.columns c WHERE c.table_schema NOT IN ('pg_catalog', 'information_schema') "
        "UNION ALL SELECT 'constraint ' || conname FROM pg_constraint c JOIN pg_namespace n "
        "  ON n.oid = c.connamespace WHERE n.nspname NOT LIKE 'pg\\_%' AND n.nspname <> 'information_schema'"));
  };
  // The plain integer column reads int4, from udt_name, while the domain's base type reads
  // integer, from data_type. Заказы_pkey is the name the server forms from the table name for an
  // unnamed key.
  t.Catalogue = {
      "column 1 Заказы.Nr int4 comment=",
      "column 2 Заказы.Größe ınteger comment=",
      "column 3 Заказы.名前 varchar comment=✓ 🚀 naïve",
      "column 4 Заказы.€uro γράμμα comment=",
      "constraint Заказы_pkey",
      "domain مخزن.ınteger integer",
      "enum مخزن.γράμμα α,β,γ",
      "schema مخزن",
      "table مخزن.Заказы comment=✓ 🚀 naïve",
  };
  SetParameters(Connection, Scratch->Name());
  t.Parameters.Assign(Connection.Parameters);
  CheckUnicodeRoundTrip(t);

  // pg_dump writes each name as it is, in UTF-8.
  setenv("PGPASSWORD", Server.Password.c_str(), 1);
  const TUnicodeRun dump = RunUnicodeCommand("pg_dump -s -h " + ShellQuoted(Server.Host) + " -p " +
                                             ShellQuoted(Server.Port) + " -U " + ShellQuoted(Server.User) + " " +
                                             ShellQuoted(Scratch->Name()));
  unsetenv("PGPASSWORD");
  ASSERT_EQ(dump.Status, 0) << dump.Output;
  // The search compares raw bytes, so a name that was escaped, folded or converted to another
  // encoding is not found.
  for (const char* name : {kSchema, kTable, kSize, kName, kEuro, kDomain, kEnum, kComment})
    EXPECT_NE(dump.Output.find(name), std::string::npos) << name << "\n" << dump.Output;
}

// ---------------------------------------------------------------- MariaDB

namespace {
using UnicodeOnMariaDB = TMyScratchTest;
}  // namespace

TEST_F(UnicodeOnMariaDB, NamesInAnyScriptRoundTrip) {
  const std::string options = MakeTestTempDir() + "/client.cnf";
  {
    // The inner block closes the stream, so the password is written out before the client reads
    // the file.
    std::ofstream out(options);
    out << "[client]\npassword=" << Server.Password << "\n";
  }
  chmod(options.c_str(), 0600);
  const auto client = [&](const std::string& arguments) {
    // --defaults-extra-file has to be the first option or the client rejects it. TCP is forced
    // because a host of localhost would otherwise mean the Unix socket and ignore the port.
    // utf8mb4 is needed for the four-byte rocket in the script.
    return RunUnicodeCommand("mariadb --defaults-extra-file=" + ShellQuoted(options) +
                             " --default-character-set=utf8mb4 --protocol=TCP -h " + ShellQuoted(Server.Host) +
                             " -P " + ShellQuoted(Server.Port) + " -u " + ShellQuoted(Server.User) + " " +
                             ShellQuoted(Scratch->Name()) + " " + arguments);
  };
  TUnicodeTarget t;
  t.Target = "mysql8";
  t.RunScript = [&](const std::string& file) { return client("<" + ShellQuoted(file)); };
  t.ListCatalogue = [&] {
    // -N drops the headings, -B leaves out the table frame, and -r prints values without escaping,
    // so the lines can be compared as they are.
    return client("-N -B -r -e " + ShellQuoted(
        "SELECT CONCAT('table ', TABLE_NAME) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
        "UNION ALL SELECT CONCAT('column ', ORDINAL_POSITION, ' ', TABLE_NAME, '.', COLUMN_NAME, ' ', COLUMN_TYPE) "
        "  FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
        "UNION ALL SELECT CONCAT('constraint ', CONSTRAINT_NAME) FROM information_schema.TABLE_CONSTRAINTS "
        "  WHERE TABLE_SCHEMA = DATABASE()"));
  };
  // The target has no domains, so the column Größe shows the domain's base type, and the enum
  // stands in the column itself. The server names every primary key PRIMARY.
  t.Catalogue = {
      "column 1 Заказы.Nr int(11)",
      "column 2 Заказы.Größe int(11)",
      "column 3 Заказы.名前 varchar(20)",
      "column 4 Заказы.€uro enum('α','β','γ')",
      "constraint PRIMARY",
      "table Заказы",
  };
  t.CatalogueKeepsComments = false;
  SetParameters(Connection, Scratch->Name());
  t.Parameters.Assign(Connection.Parameters);
  CheckUnicodeRoundTrip(t);
  // Reached even when an ASSERT in CheckUnicodeRoundTrip failed, so the file with the password
  // does not stay behind.
  std::remove(options.c_str());
}

// ---------------------------------------------------------------- Firebird

namespace {
using UnicodeOnFirebird = TFbScratchTest;
}  // namespace

TEST_F(UnicodeOnFirebird, NamesInAnyScriptRoundTrip) {
  const std::string folder = MakeTestTempDir();
  // Serves both the create script and the catalogue query, as each is a file. -b stops at the
  // first error with a non-zero status, and -ch UTF8 makes isql read and print names in that
  // encoding. The two variables give the login and last only for this call.
  const auto isql = [&](const std::string& file) {
    const ScopedEnv user("ISC_USER", Server.User), password("ISC_PASSWORD", Server.Password);
    return RunUnicodeCommand("isql-fb -q -b -ch UTF8 -i " + ShellQuoted(file) + " " + ShellQuoted(Scratch->Name()));
  };
  TUnicodeTarget t;
  t.Target = "firebird3";
  t.RunScript = isql;
  t.ListCatalogue = [&] {
    const std::string query = folder + "/catalogue.sql";
    // Positions count from 0 here, hence the + 1. A column declared with a plain type gets a
    // domain of the server's own, named RDB$ and a number, so its type code is shown; any other
    // source is a named domain. TRIM removes the padding of the fixed-width name columns.
    WriteBytes(query,
               "SET HEADING OFF;\n"
               "SELECT 'table ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0;\n"
               "SELECT 'column ' || (f.RDB$FIELD_POSITION + 1) || ' ' || TRIM(f.RDB$RELATION_NAME) || '.' || "
               "  TRIM(f.RDB$FIELD_NAME) || ' ' || IIF(f.RDB$FIELD_SOURCE STARTING WITH 'RDB$', "
               "  'type ' || d.RDB$FIELD_TYPE, TRIM(f.RDB$FIELD_SOURCE)) FROM RDB$RELATION_FIELDS f "
               "  JOIN RDB$FIELDS d ON d.RDB$FIELD_NAME = f.RDB$FIELD_SOURCE WHERE f.RDB$SYSTEM_FLAG = 0;\n"
               "SELECT 'domain ' || TRIM(RDB$FIELD_NAME) || ' type ' || RDB$FIELD_TYPE FROM RDB$FIELDS "
               "  WHERE RDB$SYSTEM_FLAG = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$';\n"
               "SELECT 'constraint ' || TRIM(c.RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS c "
               "  JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = c.RDB$RELATION_NAME "
               "  WHERE r.RDB$SYSTEM_FLAG = 0 AND c.RDB$CONSTRAINT_TYPE <> 'NOT NULL' "
               "  AND c.RDB$CONSTRAINT_NAME NOT LIKE 'INTEG\\_%' ESCAPE '\\';\n");
    return isql(query);
  };
  // RDB$FIELD_TYPE 8 is INTEGER, 37 VARCHAR (also the text of a label's
  // length the conversion rules give PostgreSQL's enum); the key's name is
  // the server's own (INTEG_n), as the model names it not.
  t.Catalogue = {
      "column 1 Заказы.Nr type 8",
      "column 2 Заказы.Größe ınteger",
      "column 3 Заказы.名前 type 37",
      "column 4 Заказы.€uro γράμμα",
      "domain γράμμα type 37",
      "domain ınteger type 8",
      "table Заказы",
  };
  t.CatalogueKeepsComments = false;
  SetParameters(Connection);
  t.Parameters.Assign(Connection.Parameters);
  // The parameters are already copied, so the fixture can give up its connection before isql and
  // the import open theirs.
  Connection.Disconnect();
  CheckUnicodeRoundTrip(t);
}

// ---------------------------------------------------------------- SQLite

TEST(UnicodeOnSQLite, NamesInAnyScriptRoundTrip) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    // FAIL returns from the test, so the skip below is reached only outside CI, where a missing
    // shell is accepted.
    if (RunningInCI()) FAIL() << "the sqlite3 shell is not installed";
    GTEST_SKIP() << "the sqlite3 shell is not installed";
  }
  const std::string database = MakeTestTempDir() + "/unicode.db";
  TUnicodeTarget t;
  t.Target = "sqlite3";
  t.RunScript = [&](const std::string& file) {
    // The .read command is one quoted argument, since the shell would otherwise split it at the
    // blank. -bail ends the run at the first failed statement. The database file is created on
    // first use.
    return RunUnicodeCommand("sqlite3 -bail " + ShellQuoted(database) + " " + ShellQuoted(".read " + file));
  };
  t.ListCatalogue = [&] {
    return RunUnicodeCommand("sqlite3 " + ShellQuoted(database) + " " + ShellQuoted(
        "SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "UNION ALL SELECT 'column ' || (c.cid + 1) || ' ' || m.name || '.' || c.name || ' ' || c.type "
        "FROM sqlite_master m, pragma_table_info(m.name) c WHERE m.type = 'table'"));
  };
  // Neither domains nor enums exist here: the domain column becomes INTEGER and the enum column
  // TEXT. The query lists no constraints, so the key has no line.
  t.Catalogue = {
      "column 1 Заказы.Nr INTEGER",
      "column 2 Заказы.Größe INTEGER",
      "column 3 Заказы.名前 VARCHAR(20)",
      "column 4 Заказы.€uro TEXT",
      "table Заказы",
  };
  // The file's path is the whole connection; there is no host, user or password to pass.
  t.Parameters.SetValue("databasefile", database);
  CheckUnicodeRoundTrip(t);
}

// ---------------------------------------------------------------- character sets

// A UTF8 database reports UTF8 for each of its text columns, and the
// catalogue import keeps it: the type must print it once, or the model's
// next script fails on "CHARACTER SET CHARACTER SET".
TEST(UnicodeCharacterSets, TextTypesOfTheInterBaseFamilyNameTheirCharacterSetOnce) {
  struct Case {
    const char *target, *type, *length, *expected;
  };
  // The BLOB row has length "0" and must print no parentheses, unlike VARCHAR with "20", which
  // gives VARCHAR(20).
  for (const Case& c : {Case{"firebird3", "VARCHAR", "20", "VARCHAR(20) CHARACTER SET UTF8"},
                        Case{"firebird3", "CHAR", "2", "CHAR(2) CHARACTER SET UTF8"},
                        Case{"firebird3", "BLOB SUB_TYPE TEXT", "0", "BLOB SUB_TYPE TEXT CHARACTER SET UTF8"},
                        Case{"interbase2020", "VARCHAR", "20", "VARCHAR(20) CHARACTER SET UTF8"}}) {
    SCOPED_TRACE(std::string(c.target) + " " + c.type);
    TShippedTargetsScope scope;
    TVELDataDictionary model;
    model.SetTargetDBMS(c.target);
    TVELAttribute* column = AddTypedAttribute(*AddNamedEntity(model, "t"), "c", c.type);
    column->DataType->SetLength(c.length);
    column->DataType->SetCharacterSet("UTF8");
    // The whole text is compared, because a search for "CHARACTER SET UTF8" would also succeed
    // where the clause is printed twice.
    EXPECT_EQ(column->GetScriptDataType(), c.expected);
  }
}
