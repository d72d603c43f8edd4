// What real SQLite schemas write comes back from a database file as it was
// declared, or the import log says what it could not keep.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/zRegisterDrivers.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "generation/zModelScripts.h"
#include "generation/zVirtualTables.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "targets/zQuoting.h"
#include "utils/zFormat.h"
#include "zCatalogueDescription.h"
#include "zModelTestSupport.h"
#include "zRoundTripHarness.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

class SQLiteFidelity : public ::testing::Test {
protected:
  void Import(const std::vector<const char*>& statements) {
    Dir = MakeTestTempDir();
    {
      TSQLiteConnection connection;
      connection.Parameters.SetValue("databasefile", Dir + "/f.db");
      ASSERT_TRUE(connection.CreateDatabase());
      connection.SetDBID("sqlite3");
      connection.Connect();
      for (const char* statement : statements) connection.ExecSQL(statement);
      connection.Disconnect();
    }
    TShippedTargetsScope scope;
    Model.SetTargetDBMS("sqlite3");
    TVELSettingsList parameters;
    parameters.SetValue("databasefile", Dir + "/f.db");
    ImportDatabase(Model, parameters, nullptr, nullptr, nullptr, &Messages);
  }
  void TearDown() override {
    std::error_code ec;
    if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
  }
  std::size_t LinesWith(std::string_view part) const {
    std::size_t n = 0;
    for (const std::string& line : Messages) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  std::string Log() const { return JoinLines(Messages, false); }

  std::string Dir;
  TVELDataDictionary Model;
  TStringList Messages;
};

}  // namespace

TEST_F(SQLiteFidelity, NamesGluedToTheirTypesAndTheirKeys) {
  Import({"CREATE TABLE g ([id]INTEGER NOT NULL, [name]TEXT, \"x\"INT, PRIMARY KEY ([id]))"});
  TVELEntity* g = Model.FindEntity("g");
  ASSERT_NE(g, nullptr) << Log();
  EXPECT_EQ(Names(g->Attributes), (std::vector<std::string>{"id", "name", "x"})) << Log();
  struct TCase {
    const char* Column;
    const char* Type;
  };
  for (const TCase& c : {TCase{"id", "INTEGER"}, TCase{"name", "TEXT"}, TCase{"x", "INT"}}) {
    TVELAttribute* column = FindColumn(Model, "g", c.Column);
    ASSERT_NE(column, nullptr) << c.Column;
    EXPECT_EQ(column->GetScriptDataType(), c.Type) << c.Column;
  }
  EXPECT_EQ(g->PKConstraint->AttributeIDs.Count(), 1) << Log();
}

TEST_F(SQLiteFidelity, ExpressionDefaultsAndDeclaredTypes) {
  Import({"CREATE TABLE t (y TEXT DEFAULT (strftime('%Y','now')), s TEXT DEFAULT 'a', n INT DEFAULT -1, "
          "at DATETIME DEFAULT CURRENT_TIMESTAMP, p POINT, c TEXT(5), v VARCHAR(20), b BOOLEAN)"});
  ASSERT_NE(Model.FindEntity("t"), nullptr) << Log();
  struct TDefault {
    const char* Column;
    const char* Default;
  };
  for (const TDefault& c : {TDefault{"y", "(strftime('%Y','now'))"}, TDefault{"s", "'a'"}, TDefault{"n", "-1"},
                            TDefault{"at", "CURRENT_TIMESTAMP"}})
    EXPECT_EQ(FindColumn(Model, "t", c.Column)->GetDefaultValue(), c.Default) << c.Column;
  // SQLite keeps any declared type and its catalogue shows it: each column
  // keeps its declaration; one the list does not name (a synonym too) is
  // named with the affinity SQLite gives it.
  struct TType {
    const char* Column;
    const char* Type;
    const char* Line;  // empty: no line names the column
  };
  for (const TType& c : {TType{"at", "DATETIME", ""}, TType{"c", "TEXT(5)", ""}, TType{"v", "VARCHAR(20)", ""},
                         TType{"b", "BOOLEAN", ""}, TType{"y", "TEXT", ""}, TType{"n", "INT",
                               "Column \"t.n\" is declared \"INT\", which SQLite 3 keeps as declared, with INTEGER "
                               "affinity."},
                         TType{"p", "POINT",
                               "Column \"t.p\" is declared \"POINT\", which SQLite 3 keeps as declared, with INTEGER "
                               "affinity."}}) {
    EXPECT_EQ(FindColumn(Model, "t", c.Column)->GetScriptDataType(), c.Type) << c.Column;
    if (*c.Line == '\0')
      EXPECT_EQ(LinesWith("\"t." + std::string(c.Column) + "\""), 0u) << c.Column << "\n" << Log();
    else
      EXPECT_EQ(LinesWith(c.Line), 1u) << c.Column << "\n" << Log();
  }
}

namespace {

struct TVirtualCase {
  const char* Table;
  const char* Module;
  TStringList Columns;
  TStringList Shadows;  // the tables the module keeps its data in
};

// rtree and fts5 keep their data in tables named after the virtual table:
// "r_x_node" is r_x's, not r's.
const std::vector<TVirtualCase>& VirtualCases() {
  static const std::vector<TVirtualCase> cases = {
      {"r", "rtree(id, minx, maxx)", {"id", "minx", "maxx"}, {"r_node", "r_parent", "r_rowid"}},
      {"r_x", "rtree(id, a, b)", {"id", "a", "b"}, {"r_x_node", "r_x_parent", "r_x_rowid"}},
      {"doc search",
       "fts5(title, body, tokenize = 'porter unicode61')",
       {"title", "body"},
       {"doc search_config", "doc search_content", "doc search_data", "doc search_docsize", "doc search_idx"}},
  };
  return cases;
}

// Each virtual table of the model as the module and columns it holds, then
// the model's table names.
std::string VirtualTablesOf(TVELDataDictionary& model) {
  std::string text;
  for (const TVirtualCase& c : VirtualCases())
    if (TVELEntity* table = model.FindEntity(c.Table))
      text += std::string(c.Table) + " USING " + table->ExtraProps.GetValue("ep_virtualtable") + " columns " +
              JoinStrings(Names(table->Attributes), ",") + " keys " +
              std::to_string(table->PKConstraint->AttributeIDs.Count()) + " indexes " +
              std::to_string(table->Indexes.Count()) + "\n";
  TVELObjectRefs tables;
  model.GetEntities(tables);
  for (TVELNamedObject* table : tables) text += table->GetName() + ";";
  return text;
}

void RunScript(const std::string& file, const std::string& script) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error);
  const std::string said = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << said << "\n" << script;
}

}  // namespace

// A virtual table comes in as a table of the module's columns with its
// module kept as written, without the tables the module keeps its data in;
// the create script makes it through its module again, and a second import
// reads the same.
TEST_F(SQLiteFidelity, VirtualTablesComeBackThroughTheirModule) {
  Import({"CREATE VIRTUAL TABLE r USING rtree(id, minx, maxx)", "CREATE VIRTUAL TABLE r_x USING rtree(id, a, b)",
          "CREATE VIRTUAL TABLE \"doc search\" USING fts5(title, body, tokenize = 'porter unicode61')",
          "CREATE TABLE plain (a INTEGER PRIMARY KEY, b TEXT)", "CREATE INDEX plain_b ON plain (b)"});
  const std::string before = VirtualTablesOf(Model);
  EXPECT_EQ(before,
            "r USING rtree(id, minx, maxx) columns id,minx,maxx keys 0 indexes 0\n"
            "r_x USING rtree(id, a, b) columns id,a,b keys 0 indexes 0\n"
            "doc search USING fts5(title, body, tokenize = 'porter unicode61') columns title,body keys 0 indexes 0\n"
            "r;r_x;doc search;plain;")
      << Log();
  EXPECT_EQ(Model.FindEntity("plain")->ExtraProps.GetValue("ep_virtualtable"), "");
  EXPECT_EQ(Model.FindEntity("plain")->Indexes.Count(), 1);
  for (const TVirtualCase& c : VirtualCases()) {
    EXPECT_EQ(LinesWith("the virtual table \"" + std::string(c.Table) + "\" keeps its data there"), c.Shadows.size())
        << Log();
    for (const std::string& shadow : c.Shadows)
      EXPECT_EQ(LinesWith("The table \"" + shadow + "\" is left out: the virtual table \"" + c.Table + "\""), 1u)
          << Log();
  }

  // An index the model gives a virtual table is not written: SQLite refuses it.
  TVELEntity* r = Model.FindEntity("r");
  auto* index = r->AddChild<TVELIndex>(true);
  index->SetName("r_minx");
  index->AddColumn(static_cast<TVELAttribute*>(r->Attributes.FindByName("minx")), {});
  const TScripts scripts = GenerateScripts(Model, "sqlite3");
  ASSERT_EQ(scripts.CreateErrors, 0) << Joined(scripts.Create);
  const std::string script = Joined(scripts.Create);
  EXPECT_NE(script.find(" USING rtree(id, minx, maxx);"), std::string::npos) << script;
  EXPECT_EQ(script.find("r_minx"), std::string::npos) << script;
  RunScript(Dir + "/copy.db", script);

  TVELDataDictionary again;
  {
    TShippedTargetsScope scope;
    again.SetTargetDBMS("sqlite3");
    TVELSettingsList parameters;
    parameters.SetValue("databasefile", Dir + "/copy.db");
    TStringList messages;
    ImportDatabase(again, parameters, nullptr, nullptr, nullptr, &messages);
  }
  EXPECT_EQ(VirtualTablesOf(again), before) << script;
}

// A target without virtual tables writes one as a plain table of its
// columns, and says so; the preview of one table follows the same road.
TEST_F(SQLiteFidelity, VirtualTablesElsewhereArePlainTablesWithAWarning) {
  Import({"CREATE VIRTUAL TABLE r USING rtree(id, minx, maxx)"});
  ASSERT_NE(Model.FindEntity("r"), nullptr) << Log();
  TShippedTargetsScope scope;
  {
    const std::string preview = GetCreateTableScript(*Model.FindEntity("r"), Model.DatabaseSettings.get(), true, true);
    EXPECT_NE(preview.find("CREATE VIRTUAL TABLE"), std::string::npos) << preview;
    EXPECT_NE(preview.find("USING rtree(id, minx, maxx)"), std::string::npos) << preview;
  }
  TVELDatabaseSettings other;
  other.DBID = "postgresql9";
  other.LoadDefinition();
  ASSERT_TRUE(other.SQLCreateVirtualTable.empty());
  const std::string warning = "Table \"r\" is a virtual table (USING rtree(id, minx, maxx)), which " +
                              other.dbmsname + " cannot express: it is written as a plain table of its columns.";
  EXPECT_EQ(VirtualTableWarning(*Model.FindEntity("r"), other), warning);
  std::unique_ptr<TDBConnection> engine = TargetEngine("postgresql9");
  engine->Restructure->GenerateCreateScript(&Model, true);
  const std::string log = JoinLines(engine->Restructure->Lines, false);
  EXPECT_NE(log.find(warning), std::string::npos) << log;
  const std::string script = Joined(engine->Restructure->Script);
  EXPECT_EQ(script.find("VIRTUAL"), std::string::npos) << script;
  EXPECT_NE(script.find("maxx"), std::string::npos) << script;
  const std::string preview = GetCreateTableScript(*Model.FindEntity("r"), &other, true, true);
  EXPECT_EQ(preview.find("VIRTUAL"), std::string::npos) << preview;
  for (const char* column : {"id", "minx", "maxx"}) EXPECT_NE(preview.find(column), std::string::npos) << preview;
}

// A .schema dump of sqlite3 comes back whole through the script import: the
// database its create script makes is described by SQLite's catalogue as
// the dump's own, the tables the engine and the modules make are left out
// with a line each, and each declared type the list does not name is
// reported with the affinity it really has.
TEST(SQLiteSchemaDump, CatalogueOfTheCreateScriptEqualsTheDumps) {
  const std::string dump =
      "CREATE TABLE t(id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, flag TINYINT(1) NOT NULL DEFAULT 0, "
      "n INTEGER UNSIGNED NOT NULL DEFAULT '0', name NVARCHAR(40), big BIGINT(20), d DOUBLE PRECISION, "
      "body MEDIUMTEXT, ok BOOL);\n"
      "CREATE TABLE sqlite_sequence(name,seq);\n"
      "CREATE TABLE k(code INT NOT NULL PRIMARY KEY, note CLOB);\n"
      "CREATE VIRTUAL TABLE r USING rtree(id, minx, maxx)\n/* r(id,minx,maxx) */;\n"
      "CREATE TABLE IF NOT EXISTS \"r_rowid\"(rowid INTEGER PRIMARY KEY,nodeno);\n"
      "CREATE TABLE IF NOT EXISTS \"r_node\"(nodeno INTEGER PRIMARY KEY,data);\n"
      "CREATE TABLE IF NOT EXISTS \"r_parent\"(nodeno INTEGER PRIMARY KEY,parentnode);\n"
      "CREATE TABLE r_notes(a TEXT);\n";
  const std::string dir = MakeTestTempDir();
  // The dump as sqlite3 loads it: without the tables the engine makes.
  RunScript(dir + "/a.db",
            "CREATE TABLE t(id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, flag TINYINT(1) NOT NULL DEFAULT 0, "
            "n INTEGER UNSIGNED NOT NULL DEFAULT '0', name NVARCHAR(40), big BIGINT(20), d DOUBLE PRECISION, "
            "body MEDIUMTEXT, ok BOOL); CREATE TABLE k(code INT NOT NULL PRIMARY KEY, note CLOB); "
            "CREATE VIRTUAL TABLE r USING rtree(id, minx, maxx); CREATE TABLE r_notes(a TEXT);");
  WriteBytes(dir + "/dump.sql", dump);

  RegisterDBDrivers();
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("sqlite3");
  TStringList messages;
  ImportSQLFile(model, nullptr, dir + "/dump.sql", nullptr, &messages);
  const std::string log = JoinLines(messages, false);
  const auto has = [&messages](const std::string& line) {
    return std::find(messages.begin(), messages.end(), line) != messages.end();
  };
  EXPECT_TRUE(has("The table \"sqlite_sequence\" is left out: SQLite makes it itself when a table needs it.")) << log;
  for (const char* shadow : {"r_rowid", "r_node", "r_parent"})
    EXPECT_TRUE(has("The table \"" + std::string(shadow) +
                    "\" is left out: the virtual table \"r\" keeps its data there and makes it again."))
        << log;
  EXPECT_NE(model.FindEntity("r_notes"), nullptr) << "a table merely named like a shadow table stays\n" << log;
  struct TReport {
    const char* Column;
    const char* Declared;
    const char* Affinity;
  };
  for (const TReport& r : {TReport{"t.flag", "TINYINT(1)", "INTEGER"}, TReport{"t.n", "INTEGER UNSIGNED", "INTEGER"},
                           TReport{"t.name", "NVARCHAR(40)", "TEXT"}, TReport{"t.big", "BIGINT(20)", "INTEGER"},
                           TReport{"t.d", "DOUBLE PRECISION", "REAL"}, TReport{"t.body", "MEDIUMTEXT", "TEXT"},
                           TReport{"t.ok", "BOOL", "NUMERIC"}})
    EXPECT_TRUE(has(Fmt("Column \"%s\" is declared \"%s\", which SQLite 3 keeps as declared, with %s affinity.",
                        r.Column, r.Declared, r.Affinity)))
        << r.Column << "\n" << log;

  model.SelectAllObjects();
  const TScripts scripts = GenerateScripts(model, "sqlite3");
  const std::string script = Joined(scripts.Create);
  ASSERT_EQ(scripts.CreateErrors, 0) << script;
  RunScript(dir + "/b.db", script);
  std::string differences;
  for (const TObjectDifference& d : CatalogueDifferences(DescribeSqliteDatabase(dir + "/a.db"),
                                                         DescribeSqliteDatabase(dir + "/b.db")))
    differences += d.Object + ": " + d.Detail + "\n";
  EXPECT_EQ(differences, "") << script;
  std::filesystem::remove_all(dir);
}

namespace {

// The table constraints each table's text names and the checks it writes,
// which no pragma reads: "constraint t.name KIND" and "check t (text) name",
// one a line, literals and quoted names kept whole.
std::string ConstraintsOfTableTexts(const std::string& file) {
  TSQLiteConnection connection;
  connection.Parameters.SetValue("databasefile", file);
  connection.Connect();
  std::string out;
  std::vector<std::pair<std::string, std::string>> tables;
  connection.OpenSQL("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name");
  for (TDBQuery& q = *connection.Query; !q.Eof(); q.Next())
    tables.emplace_back(q.FieldAsStringByName("name"), q.FieldAsStringByName("sql"));
  connection.Query->Close();
  // White space as SQLite reads it: any run is one blank.
  const auto collapsed = [](std::string_view text) {
    std::string result;
    for (const char c : text)
      if (!std::isspace(static_cast<unsigned char>(c))) result += c;
      else if (!result.empty() && result.back() != ' ') result += ' ';
    return std::string(TrimView(result));
  };
  for (const auto& [table, sql] : tables) {
    // The words outside quotes, with each parenthesised group after CHECK.
    std::vector<std::string> words;
    for (std::size_t i = 0; i < sql.size();) {
      const char c = sql[i];
      if (c == '\'' || c == '"' || c == '`' || c == '[') {
        const char close = c == '[' ? ']' : c;
        std::size_t end = sql.find(close, i + 1);
        end = end == std::string::npos ? sql.size() : end + 1;
        words.push_back(sql.substr(i, end - i));
        i = end;
      } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
        std::size_t end = i;
        while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_')) ++end;
        words.push_back(sql.substr(i, end - i));
        i = end;
      } else if (c == '(' && !words.empty() && SameText(words.back(), "CHECK")) {
        int depth = 0;
        std::size_t end = i;
        for (; end < sql.size(); ++end) {
          if (sql[end] == '(') ++depth;
          if (sql[end] == ')' && --depth == 0) break;
        }
        words.back() += " " + collapsed(sql.substr(i, end + 1 - i));
        i = end + 1;
      } else {
        ++i;
      }
    }
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (SameText(words[w], "CONSTRAINT") && w + 2 < words.size())
        out += "constraint " + table + "." + StripNameQuotes(words[w + 1]) + " " + UpperCase(words[w + 2].substr(0, words[w + 2].find(' '))) + "\n";
      if (StartsWithText(words[w], "CHECK "))
        out += "check " + table + " " + words[w].substr(6) +
               (w >= 2 && SameText(words[w - 2], "CONSTRAINT") ? " named " + StripNameQuotes(words[w - 1]) : "") + "\n";
    }
  }
  connection.Disconnect();
  // The order of a table's constraints means nothing to SQLite.
  TStringList lines = SplitLines(out);
  std::sort(lines.begin(), lines.end());
  return JoinLines(lines, false);
}

struct TSqliteRoadCase {
  const char* Name;
  const char* Script;
};

// The script run by the library into one file; the model our import makes
// of the script, and the one it makes of that file, each written as the
// create script and run into another: the engine describes all alike, and
// the table texts name the same constraints.
void ExpectBothRoadsKeep(const std::string& name, const std::string& text) {
  RegisterDBDrivers();
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(name + (fromFile ? " from the file" : " from the script"));
    const std::string dir = MakeTestTempDir();
    RunScript(dir + "/a.db", text);
    WriteBytes(dir + "/script.sql", text);
    TShippedTargetsScope scope;
    TVELDataDictionary model;
    model.SetTargetDBMS("sqlite3");
    TStringList messages;
    if (fromFile) {
      TVELSettingsList parameters;
      parameters.SetValue("databasefile", dir + "/a.db");
      ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
    } else {
      ImportSQLFile(model, nullptr, dir + "/script.sql", nullptr, &messages);
    }
    for (const std::string& line : messages) EXPECT_FALSE(line.starts_with("Error")) << line;
    model.SelectAllObjects();
    const TScripts scripts = GenerateScripts(model, "sqlite3");
    const std::string script = Joined(scripts.Create);
    ASSERT_EQ(scripts.CreateErrors, 0) << script;
    RunScript(dir + "/b.db", script);
    std::string differences;
    for (const TObjectDifference& d :
         CatalogueDifferences(DescribeSqliteDatabase(dir + "/a.db"), DescribeSqliteDatabase(dir + "/b.db")))
      differences += d.Object + ": " + d.Detail + "\n";
    EXPECT_EQ(differences, "") << script;
    EXPECT_EQ(ConstraintsOfTableTexts(dir + "/b.db"), ConstraintsOfTableTexts(dir + "/a.db")) << script;
    std::filesystem::remove_all(dir);
  }
}

}  // namespace

// Table constraints SQLite reads without commas between them (GeoPackage's
// own tables write them so) each keep their own name or none, and named
// foreign keys keep their names, by the script road and by the file's.
TEST(SQLiteConstraints, ConstraintsKeepTheirNamesWithOrWithoutCommas) {
  const TSqliteRoadCase cases[] = {
      {"no_commas",
       "CREATE TABLE p (id INTEGER PRIMARY KEY, srs INTEGER NOT NULL);\n"
       "CREATE TABLE g (table_name TEXT NOT NULL, column_name TEXT NOT NULL, srs_id INTEGER NOT NULL,\n"
       "  z TINYINT NOT NULL, m TINYINT NOT NULL,\n"
       "  CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name),\n"
       "  CONSTRAINT uk_gc_table_name UNIQUE (table_name),\n"
       "  CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) REFERENCES p (id)\n"
       "  CHECK (z IN (0, 1, 2))\n"
       "  CONSTRAINT ck_m CHECK (m IN (0, 1, 2)));\n"
       "CREATE TABLE a (t TEXT NOT NULL, n INTEGER NOT NULL,\n"
       "  CONSTRAINT fk_a_g FOREIGN KEY (t) REFERENCES g (table_name) UNIQUE (t, n) CHECK (n > 0));\n"},
      {"named_foreign_keys",
       "CREATE TABLE p (id INTEGER PRIMARY KEY, code TEXT UNIQUE);\n"
       "CREATE TABLE c (id INTEGER PRIMARY KEY, p_id INTEGER, p_code TEXT,\n"
       "  CONSTRAINT fk_c_p FOREIGN KEY (p_id) REFERENCES p (id) ON DELETE CASCADE,\n"
       "  CONSTRAINT \"fk c code\" FOREIGN KEY (p_code) REFERENCES p (code));\n"},
  };
  for (const TSqliteRoadCase& c : cases) ExpectBothRoadsKeep(c.Name, c.Script);
}

// A constraint's ON CONFLICT resolution (its behaviour on a clash) and a
// written DEFAULT NULL, which the table's text and table_info keep.
TEST(SQLiteConstraints, ConflictClausesAndNullDefaultsComeBack) {
  const TSqliteRoadCase cases[] = {
      {"on_conflict_of_column_constraints",
       "CREATE TABLE t (id INTEGER PRIMARY KEY ON CONFLICT REPLACE, a TEXT NOT NULL ON CONFLICT IGNORE,\n"
       "  b INT UNIQUE ON CONFLICT FAIL, c INT NOT NULL ON CONFLICT ABORT DEFAULT 0 UNIQUE ON CONFLICT ROLLBACK);\n"
       "CREATE TABLE v (id INTEGER PRIMARY KEY ON CONFLICT IGNORE AUTOINCREMENT, n TEXT NOT NULL);\n"},
      {"on_conflict_of_table_constraints",
       "CREATE TABLE u (x INT, y INT, z TEXT, PRIMARY KEY (x, y) ON CONFLICT ROLLBACK,\n"
       "  CONSTRAINT u_z UNIQUE (z, y) ON CONFLICT IGNORE, UNIQUE (z) on conflict replace);\n"},
      {"null_defaults",
       "CREATE TABLE d (a TEXT DEFAULT NULL, b INT NOT NULL DEFAULT 0, c TEXT DEFAULT 'NULL', e INT DEFAULT null);\n"},
  };
  for (const TSqliteRoadCase& c : cases) ExpectBothRoadsKeep(c.Name, c.Script);

  // The description the round trips are judged by reads the clauses.
  const std::string dir = MakeTestTempDir();
  RunScript(dir + "/with.db", "CREATE TABLE t (a INT NOT NULL ON CONFLICT IGNORE, b INT UNIQUE ON CONFLICT FAIL);");
  RunScript(dir + "/without.db", "CREATE TABLE t (a INT NOT NULL, b INT UNIQUE);");
  const TCatalogueDescription with = DescribeSqliteDatabase(dir + "/with.db");
  EXPECT_EQ(with.count("on conflict t not null (a)"), 1u) << CatalogueText(with);
  EXPECT_EQ(with.count("on conflict t unique (b)"), 1u) << CatalogueText(with);
  EXPECT_FALSE(CatalogueDifferences(with, DescribeSqliteDatabase(dir + "/without.db")).empty());
  std::filesystem::remove_all(dir);

  // A check's ON CONFLICT SQLite reads and ignores; it is not kept, and a
  // line says so.
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("sqlite3");
  TStringList messages;
  const std::string checkDir = MakeTestTempDir();
  WriteBytes(checkDir + "/script.sql", "CREATE TABLE k (a INT, CONSTRAINT k_a CHECK (a > 0) ON CONFLICT FAIL);\n");
  ImportSQLFile(model, nullptr, checkDir + "/script.sql", nullptr, &messages);
  const std::string log = JoinLines(messages, false);
  EXPECT_NE(log.find("Check constraint \"k_a\" of table \"k\": its ON CONFLICT clause, which SQLite ignores on a "
                     "check, is not kept."),
            std::string::npos)
      << log;
  std::filesystem::remove_all(checkDir);
}
