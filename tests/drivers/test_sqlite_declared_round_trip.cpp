// SQLite keeps what a schema declares where other engines settle it: a key
// column stays nullable unless it is declared NOT NULL, each view's and
// trigger's statement is kept as written, for any reader to see, and an
// index may cover part of its table. Each case
// goes through both imports (the database file and its .schema text), is
// written as our create script and run in SQLite; SQLite's catalogue of the
// copy must equal the source's.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <tuple>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "elements/zXMLUtils.h"
#include "drivers/zRegisterDrivers.h"
#include "generation/zDBRestructure.h"
#include "generation/zModelScripts.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "zCatalogueDescription.h"
#include "zCorpusSources.h"
#include "zModelTestSupport.h"
#include "zRoundTripHarness.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

class TSqliteFileEngine : public TRoundTripEngine {
public:
  explicit TSqliteFileEngine(const fs::path& work) : work_(work) {}
  std::string Target() const override { return "sqlite3"; }
  void Import(const std::string& which, TVELDataDictionary& model, std::vector<std::string>& errors) override {
    TVELSettingsList parameters;
    parameters.SetValue("databasefile", (work_ / (which + ".db")).string());
    TStringList messages;
    ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
    for (const std::string& line : messages)
      if (line.starts_with("Error")) errors.push_back("import " + which + ": " + line);
  }
  std::string RunScript(const fs::path& script) override {
    const TClientRun run = RunSqlite3(work_ / "b.db", {script}, true, work_);
    return run.Ran ? "" : run.Output;
  }
  TCatalogueDescription Describe(const std::string& which) override {
    return DescribeSqliteDatabase(work_ / (which + ".db"));
  }

private:
  fs::path work_;
};

std::string DifferencesText(const std::vector<TObjectDifference>& differences) {
  std::string text;
  for (const TObjectDifference& d : differences) text += d.Object + ": " + d.Detail + "\n";
  return text;
}

struct TDeclaredCase {
  const char* Name;
  const char* Schema;
};

// Each fault shows in SQLite's own catalogue: pragma table_info's "notnull"
// of a key column, sqlite_master's text of a view or trigger.
const std::vector<TDeclaredCase>& DeclaredCases() {
  static const std::vector<TDeclaredCase> cases = {
      {"RowidKey", "CREATE TABLE a (id INTEGER PRIMARY KEY, x TEXT);"},
      {"AutoincrementKey", "CREATE TABLE a (id INTEGER PRIMARY KEY AUTOINCREMENT, x TEXT);"},
      {"TextKey", "CREATE TABLE a (k TEXT PRIMARY KEY, v BLOB);"},
      {"TableLevelKey", "CREATE TABLE a (k TEXT, j INT, v BLOB, PRIMARY KEY (k, j));"},
      {"NamedKeyConstraint", "CREATE TABLE a (k TEXT CONSTRAINT a_key PRIMARY KEY, v BLOB);"},
      {"DeclaredNotNullKeys",
       "CREATE TABLE a (id INTEGER NOT NULL PRIMARY KEY, x REAL);\n"
       "CREATE TABLE b (k TEXT NOT NULL, j INT, PRIMARY KEY (k, j));"},
      {"WithoutRowid", "CREATE TABLE a (k TEXT PRIMARY KEY, v BLOB) WITHOUT ROWID;"},
      {"ViewsAndTriggersWrittenBare",
       "CREATE TABLE books (id INTEGER PRIMARY KEY, title TEXT, at TEXT);\n"
       "CREATE VIEW meta AS SELECT id, title FROM books;\n"
       "CREATE TRIGGER books_at AFTER INSERT ON books BEGIN UPDATE books SET at = 'now' WHERE id = new.id; END;"},
      {"ViewsAndTriggersWrittenQuoted",
       "CREATE TABLE books (id INTEGER PRIMARY KEY, title TEXT);\n"
       "CREATE VIEW \"meta\" AS SELECT id, title FROM books;\n"
       "CREATE VIEW [all books] AS SELECT * FROM books;\n"
       "CREATE TRIGGER \"books del\" BEFORE DELETE ON books BEGIN SELECT RAISE(ABORT, 'kept'); END;"},
      // The same columns indexed whole and in part: the WHERE clause tells
      // the two apart.
      {"PartialIndexes",
       "CREATE TABLE t (a TEXT, b INT);\n"
       "CREATE INDEX t_a ON t (a);\n"
       "CREATE INDEX t_a_some ON t (a) WHERE b IS NOT NULL;\n"
       "CREATE UNIQUE INDEX t_ab ON t (a, b DESC)\n  WHERE a > 'm' AND (b = 1 OR b = 2);"},
      // A column declared without a type has BLOB affinity: no type is
      // written for it, whatever constraint words follow its name.
      {"UntypedColumns",
       "CREATE TABLE a (k TEXT PRIMARY KEY, v, w NOT NULL, x DEFAULT 3, y CHECK (y > 0), z UNIQUE,\n"
       "  r REFERENCES a (k), c COLLATE NOCASE, n NULL, [quoted name], \"p\" CONSTRAINT p_nn NOT NULL);\n"
       "CREATE TABLE b (id PRIMARY KEY, note);"},
      // A generated column keeps its expression and its kind (pragma
      // table_xinfo's hidden 2 or 3), VIRTUAL where none is written, in the
      // long form and the short one, with or without a declared type.
      {"GeneratedColumns",
       "CREATE TABLE g (a INT, b INT,\n"
       "  v INT GENERATED ALWAYS AS (a + b),\n"
       "  s INT GENERATED ALWAYS AS (a * 2) STORED NOT NULL,\n"
       "  w AS (a - b) VIRTUAL,\n"
       "  x TEXT AS (upper('x(' || a)) STORED,\n"
       "  y AS (b || 'it''s'),\n"
       "  [z q] REAL GENERATED ALWAYS AS (coalesce(a, b, 0) / 2.0) VIRTUAL);"},
      // A reference that names no parent columns is kept so: pragma
      // foreign_key_list's "to" stays empty.
      {"ReferencesWithoutColumns",
       "CREATE TABLE p (id INTEGER PRIMARY KEY, x TEXT);\n"
       "CREATE TABLE c (id INTEGER PRIMARY KEY, p_id INTEGER REFERENCES p ON DELETE CASCADE, q REFERENCES p (id));\n"
       "CREATE TABLE d (a INT, b INT, PRIMARY KEY (b, a));\n"
       "CREATE TABLE e (x INT, y INT, FOREIGN KEY (x, y) REFERENCES d, FOREIGN KEY (y, x) REFERENCES d (a, b));"},
      // A name that is a reserved word stays quoted, as it must.
      {"ReservedWordNames",
       "CREATE TABLE books (id INTEGER PRIMARY KEY, title TEXT);\n"
       "CREATE VIEW \"order\" AS SELECT id FROM books;"},
  };
  return cases;
}

class SQLiteDeclaredRoundTrip : public ::testing::TestWithParam<TDeclaredCase> {};

std::string CaseName(const ::testing::TestParamInfo<TDeclaredCase>& info) { return info.param.Name; }

}  // namespace

TEST_P(SQLiteDeclaredRoundTrip, FromTheDatabaseFile) {
  const TDeclaredCase& c = GetParam();
  const fs::path work = MakeTestTempDir();
  WriteBytes(work / "schema.sql", c.Schema);
  const TClientRun load = RunSqlite3(work / "a.db", {work / "schema.sql"}, true, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  TSqliteFileEngine engine(work);
  const TRoundTripOutcome outcome = RunRoundTrip(engine, work);
  EXPECT_EQ(JoinStrings(outcome.Errors, "\n"), "") << outcome.Script;
  EXPECT_EQ(DifferencesText(outcome.Differences), "") << outcome.Script;
  fs::remove_all(work);
}

TEST_P(SQLiteDeclaredRoundTrip, FromTheSchemaText) {
  const TDeclaredCase& c = GetParam();
  const fs::path work = MakeTestTempDir();
  WriteBytes(work / "schema.sql", c.Schema);
  ASSERT_TRUE(RunSqlite3(work / "a.db", {work / "schema.sql"}, true, work).Ran);
  RegisterDBDrivers();
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("sqlite3");
  TStringList messages;
  ImportSQLFile(model, nullptr, (work / "schema.sql").string(), nullptr, &messages);
  model.SelectAllObjects();
  const TScripts scripts = GenerateScripts(model, "sqlite3");
  const std::string script = Joined(scripts.Create);
  ASSERT_EQ(scripts.CreateErrors, 0) << script << JoinLines(messages, false);
  WriteBytes(work / "create.sql", script);
  const TClientRun run = RunSqlite3(work / "b.db", {work / "create.sql"}, true, work);
  ASSERT_TRUE(run.Ran) << run.Output << "\n" << script;
  EXPECT_EQ(DifferencesText(CatalogueDifferences(DescribeSqliteDatabase(work / "a.db"),
                                                 DescribeSqliteDatabase(work / "b.db"))),
            "")
      << script;
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, SQLiteDeclaredRoundTrip, ::testing::ValuesIn(DeclaredCases()), CaseName);

// An imported key column keeps the nullability its source declared, and the
// project file keeps that; a key drawn in the model is required, as on
// every target, and so is an imported one once the model moves to a target
// that makes every key column required.
TEST(SQLiteNullableKeys, ImportedKeepDrawnAreRequired) {
  const fs::path work = MakeTestTempDir();
  WriteBytes(work / "schema.sql", "CREATE TABLE a (k TEXT PRIMARY KEY, v);\n");
  RegisterDBDrivers();
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("sqlite3");
  TStringList messages;
  ImportSQLFile(model, nullptr, (work / "schema.sql").string(), nullptr, &messages);
  TVELAttribute* k = FindColumn(model, "a", "k");
  ASSERT_NE(k, nullptr) << JoinLines(messages, false);
  EXPECT_TRUE(k->IsPrimaryKey());
  EXPECT_FALSE(k->IsNotNull());
  EXPECT_TRUE(k->NullableKey);
  TVELAttribute* v = FindColumn(model, "a", "v");
  EXPECT_FALSE(v->NullableKey);
  // v is declared without a type, which the model keeps and the check leaves.
  EXPECT_TRUE(v->HasUndeclaredType());
  std::vector<std::string> errors;
  for (TVELAttribute* column : {k, v})
    column->Check(false, [&errors](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject*) {
      if (kind == TVELMessageKind::Error) errors.push_back(text);
    });
  EXPECT_EQ(JoinStrings(errors, "\n"), "");
  EXPECT_EQ(v->DataType->DataType, "");

  TVELDataDictionary reread;
  reread.LoadFromXML(ReadRawLeafFromXML("DATADICT", model.SaveToXML()));
  TVELAttribute* again = FindColumn(reread, "a", "k");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->NullableKey);
  EXPECT_FALSE(again->IsNotNull());
  EXPECT_TRUE(FindColumn(reread, "a", "v")->HasUndeclaredType());

  TVELEntity* a = model.FindEntity("a");
  auto* drawn = a->AddChild<TVELAttribute>(true);
  drawn->SetName("n");
  drawn->SetPrimaryKey(true);
  EXPECT_TRUE(drawn->IsNotNull());
  EXPECT_FALSE(drawn->NullableKey);

  model.SetTargetDBMS("postgresql9");
  model.ChangeTargetDBMS("sqlite3");
  EXPECT_TRUE(k->IsNotNull());
  EXPECT_FALSE(k->NullableKey);
  // A target that needs a type gives the column one.
  EXPECT_FALSE(v->HasUndeclaredType());
  EXPECT_NE(v->DataType->DataType, "");
  fs::remove_all(work);
}

// A header kept bare follows the view's name: renamed in the model to a name
// that needs delimiters, the view is written with them.
TEST(SQLiteBareHeaders, FollowARenameThatNeedsDelimiters) {
  const fs::path work = MakeTestTempDir();
  WriteBytes(work / "schema.sql",
             "CREATE TABLE books (id INTEGER PRIMARY KEY, title TEXT);\n"
             "CREATE VIEW meta AS SELECT id, title FROM books;\n"
             "CREATE TRIGGER books_ai AFTER INSERT ON books BEGIN SELECT 1; END;\n");
  RegisterDBDrivers();
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("sqlite3");
  TStringList messages;
  ImportSQLFile(model, nullptr, (work / "schema.sql").string(), nullptr, &messages);
  TVELNamedObject* view = model.FindByName("meta");
  ASSERT_NE(view, nullptr) << JoinLines(messages, false);
  view->SetName("book list");
  TVELEntity* books = model.FindEntity("books");
  ASSERT_EQ(books->Triggers.Count(), 1);
  books->Triggers.GetObject(0)->SetName("select");
  model.SelectAllObjects();
  const TScripts scripts = GenerateScripts(model, "sqlite3");
  const std::string script = Joined(scripts.Create);
  ASSERT_EQ(scripts.CreateErrors, 0) << script;
  EXPECT_NE(script.find("CREATE VIEW \"book list\" AS"), std::string::npos) << script;
  EXPECT_NE(script.find("CREATE TRIGGER \"select\" AFTER"), std::string::npos) << script;
  WriteBytes(work / "create.sql", script);
  const TClientRun run = RunSqlite3(work / "b.db", {work / "create.sql"}, true, work);
  EXPECT_TRUE(run.Ran) << run.Output << "\n" << script;
  fs::remove_all(work);
}

// The alter road with generated columns: ADD COLUMN takes a VIRTUAL one but
// refuses a STORED one, which needs the rebuild; the rebuild copies every
// row but computes the generated columns again (SQLite refuses a value for
// them).
TEST(SQLiteGeneratedColumns, AlterAddsVirtualAndRebuildsForStored) {
  const fs::path work = MakeTestTempDir();
  WriteBytes(work / "schema.sql",
             "CREATE TABLE g (a INT, b INT, v AS (a + b), s INT GENERATED ALWAYS AS (a * 2) STORED);\n"
             "INSERT INTO g (a, b) VALUES (1, 10), (2, 20);\n");
  ASSERT_TRUE(RunSqlite3(work / "a.db", {work / "schema.sql"}, true, work).Ran);
  RegisterDBDrivers();
  TShippedTargetsScope scope;
  TVELSettingsList parameters;
  parameters.SetValue("databasefile", (work / "a.db").string());
  const auto imported = [&] {
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("sqlite3");
    ImportDatabase(*model, parameters, nullptr, nullptr, nullptr, nullptr);
    model->SelectAllObjects();
    return model;
  };
  const auto alter = [&](TVELDataDictionary& now, TVELDataDictionary& before) {
    auto connection = CreateDBConnection("sqlite");
    connection->SetDBID("sqlite3");
    connection->Parameters.SetValue("databasefile", (work / "a.db").string());
    std::vector<std::string> said;
    connection->Restructure->OnLog = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      said.push_back(MessageKindName(kind) + ": " + text);
    };
    const bool done = connection->Restructure->GenerateAlterScript(&now, &before, nullptr, false);
    return std::make_pair(done, JoinStrings(said, "\n"));
  };
  const auto catalogue = [&](const std::string& sql) {
    TSQLiteConnection connection;
    connection.Parameters.SetValue("databasefile", (work / "a.db").string());
    connection.Connect();
    return FirstColumnOf(connection, sql);
  };
  const char* const kColumns = "SELECT group_concat(name || ':' || hidden, ' ') FROM pragma_table_xinfo('g')";

  auto before = imported();
  auto now = imported();
  auto* w = FindColumn(*now, "g", "s")->GetEntity()->AddChild<TVELAttribute>(true);
  w->SetName("w");
  w->DataType->SetDataType("INTEGER");
  w->ExtraProps.SetValue("ep_generated", "b - a");
  w->ExtraProps.SetValue("ep_generatedkind", "VIRTUAL");
  auto [done, said] = alter(*now, *before);
  ASSERT_TRUE(done) << said;
  EXPECT_NE(said.find("ADD COLUMN \"w\" INTEGER GENERATED ALWAYS AS (b - a) VIRTUAL"), std::string::npos) << said;
  EXPECT_EQ(catalogue(kColumns), "a:0 b:0 v:2 s:3 w:2");
  EXPECT_EQ(catalogue("SELECT group_concat(a || ',' || v || ',' || s || ',' || w, ' ') FROM g"), "1,11,2,9 2,22,4,18");

  before = imported();
  now = imported();
  auto* t = FindColumn(*now, "g", "w")->GetEntity()->AddChild<TVELAttribute>(true);
  t->SetName("t");
  t->DataType->SetDataType("INTEGER");
  t->ExtraProps.SetValue("ep_generated", "a * 100");
  t->ExtraProps.SetValue("ep_generatedkind", "STORED");
  std::tie(done, said) = alter(*now, *before);
  ASSERT_TRUE(done) << said;
  EXPECT_NE(said.find("g_TMP"), std::string::npos) << said;
  EXPECT_EQ(catalogue(kColumns), "a:0 b:0 v:2 s:3 w:2 t:3");
  EXPECT_EQ(catalogue("SELECT group_concat(a || ',' || v || ',' || s || ',' || w || ',' || t, ' ') FROM g"),
            "1,11,2,9,100 2,22,4,18,200");
  fs::remove_all(work);
}
