// The catalogue import of SQLite database files: readers alone and the whole
// road through ImportDatabase.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// The statements run in this order, since the indexes, the trigger and the view need table t.
// Entry 1 is also parsed on its own, so its position matters. It holds a real line comment, which
// needs its \n to end, next to a literal that contains two dashes. It also declares three keys:
// one with a parent column, one without, and one over two columns.
const char* const kShopScript[] = {
    "CREATE TABLE p (id INTEGER PRIMARY KEY, k1 INT, k2 INT, UNIQUE (k1, k2))",
    "CREATE TABLE t (a INTEGER REFERENCES p(id) ON DELETE CASCADE, -- the key\n"
    "b TEXT DEFAULT 'a--b', c INTEGER REFERENCES p, d TEXT, e INT, f INT, FOREIGN KEY (e, f) REFERENCES p (k1, k2))",
    "CREATE INDEX ix ON t (a, b DESC)",
    "create index ix2 on t (lower(d), e)",
    "CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE p SET k1 = 1; END",
    "CREATE VIEW v AS SELECT a, b FROM t",
};

// Gives each test its own folder, database file and empty model, with the connection already open
// on the "sqlite3" target.
class SQLiteCatalogue : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = MakeTestTempDir();
    File = Dir + "/shop.db";
    // The path has to be set first, because CreateDatabase and Connect both work on the file it
    // names.
    Connection.Parameters.SetValue("databasefile", File);
    ASSERT_TRUE(Connection.CreateDatabase());
    Connection.SetDBID("sqlite3");
    Connection.Connect();
    Model.SetTargetDBMS("sqlite3");
  }
  void TearDown() override {
    // Closes the file before its folder is removed. Some tests have disconnected by then, so a
    // second Disconnect must do no harm. The error_code overload keeps a failed removal from
    // throwing.
    Connection.Disconnect();
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  void RunScript() {
    for (const char* statement : kShopScript) Connection.ExecSQL(statement);
  }
  // Writes each column as name, bar, sort option, so "b|DESC" is a descending column and "a|" one
  // without an option.
  static std::vector<std::string> ColumnNames(const TVELIndex& index) {
    std::vector<std::string> names;
    for (TVELIndexColumn* column : index.Columns) names.push_back(column->GetName() + "|" + column->SortOption);
    return names;
  }

  std::string Dir, File;
  TSQLiteConnection Connection;
  TVELDataDictionary Model;
};

TEST_F(SQLiteCatalogue, StoredTableTextsKeepLiteralsAndLoseOnlyTheirForeignKeys) {
  // Only the text is parsed here; the database is still empty and p is not in the model.
  Connection.ParseCreateTableScript(&Model, kShopScript[1]);
  TVELEntity* t = Model.FindEntity("t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Names(t->Attributes), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  // The dashes inside the quotes are data, while the comment after the first column is skipped; a
  // parser that mixed them up would lose b or cut its default short.
  EXPECT_EQ(static_cast<TVELAttribute*>(t->Attributes.FindByName("b"))->GetDefaultValue(), "'a--b'");
  TVELObjectRefs relationships;
  Model.GetRelationships(relationships);
  EXPECT_EQ(relationships.Count(), 0);

  // A named inline key and a named table-level key go too.
  Connection.ParseCreateTableScript(
      &Model, "CREATE TABLE u (x INT CONSTRAINT fx REFERENCES p (id) ON UPDATE SET NULL, y INT, "
              "CONSTRAINT fy FOREIGN KEY (y) REFERENCES p, z INT)");
  // Column z stands after the table-level key, so cutting that key out must stop at its closing
  // comma. Column x must likewise survive the loss of its named inline clause.
  TVELEntity* u = Model.FindEntity("u");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(Names(u->Attributes), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(SQLiteCatalogue, IndexColumnTextsReadTheWholeListInAnyCase) {
  RunScript();
  // The result is the text between the outer parentheses. For ix2 the list must not end at the
  // first closing parenthesis, which would give "lower(d" instead of "lower(d), e".
  EXPECT_EQ(Connection.GetIndexColumnsText("ix", "t"), "a, b DESC");
  EXPECT_EQ(Connection.GetIndexColumnsText("ix2", "t"), "lower(d), e");
  // An unknown index gives an empty text and no error, and so does a name that contains a quote.
  EXPECT_EQ(Connection.GetIndexColumnsText("nothing", "t"), "");
  EXPECT_EQ(Connection.GetIndexColumnsText("ix'", "t"), "");
}

// What a database made from a model's script holds comes back as the model
// has it: an index column's collation and order, an expression, a quoted
// name with a blank, a check over several lines, the options after the
// table's closing parenthesis.
TEST_F(SQLiteCatalogue, IndexColumnsChecksAndTableOptionsComeBackAsWritten) {
  // SQLite keeps the column list as it was typed, line breaks included, which is why the CRLFs can
  // be compared after the import. WITHOUT ROWID is only accepted on a table with a primary key.
  Connection.ExecSQL("CREATE TABLE \"a b\" (\"the key\" TEXT NOT NULL, n TEXT, m INT,\r\n"
                     "  CONSTRAINT ck CHECK (n IS NULL OR\r\n  n LIKE 'x%'),\r\n  PRIMARY KEY (\"the key\")\r\n)  WITHOUT ROWID");
  // Each statement stands beside the columns expected from it. What follows a plain name becomes
  // the sort option, so "m + 1" gives "m" and "+ 1", and "m asc" comes back as "ASC". A column
  // that starts with a parenthesis stays whole in the name, with its DESC.
  const std::pair<const char*, std::vector<std::string>> indexes[] = {
      {"CREATE INDEX i1 ON \"a b\" (n COLLATE NOCASE)", {"n|COLLATE NOCASE"}},
      {"CREATE INDEX i2 ON \"a b\" (\"the key\" DESC, m asc)", {"the key|DESC", "m|ASC"}},
      {"CREATE INDEX i3 ON \"a b\" (n COLLATE NOCASE DESC, m)", {"n|COLLATE NOCASE DESC", "m|"}},
      {"CREATE INDEX i4 ON \"a b\" (lower(n), m + 1)", {"lower(n)|", "m|+ 1"}},
      {"CREATE INDEX i5 ON \"a b\" ((m * 2) DESC)", {"(m * 2) DESC|"}},
  };
  for (const auto& [statement, columns] : indexes) Connection.ExecSQL(statement);
  TVELSettingsList parameters;
  parameters.SetValue("databasefile", File);
  // ImportDatabase is given the path and not this connection, so it reads the file by itself; the
  // test lets go of the file first.
  Connection.Disconnect();
  TStringList messages;
  ImportDatabase(Model, parameters, nullptr, nullptr, nullptr, &messages);
  TVELEntity* table = Model.FindEntity("a b");
  ASSERT_NE(table, nullptr) << JoinLines(messages, false);
  for (const auto& [statement, columns] : indexes) {
    SCOPED_TRACE(statement);
    // "CREATE INDEX " is 13 characters long, so the two from position 13 are the name, such as
    // "i1". A new entry needs the same opening and a two-character name.
    const std::string name = std::string(statement).substr(13, 2);
    auto* index = static_cast<TVELIndex*>(table->Indexes.FindByName(name));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(ColumnNames(*index), columns);
  }
  ASSERT_EQ(table->TableConstraints.Count(), 1);
  // The value is what stood inside the parentheses of CHECK, with its line break and indent and
  // without the word itself.
  EXPECT_EQ(table->GetTableConstraint(0)->Value, "n IS NULL OR\r\n  n LIKE 'x%'");
  EXPECT_EQ(table->TableOptions, "WITHOUT ROWID");
}

TEST_F(SQLiteCatalogue, ImportsTablesIndexesTriggersViewsAndKeys) {
  RunScript();
  TStringList messages;
  TVELSettingsList parameters;
  parameters.SetValue("databasefile", File);
  Connection.Disconnect();
  ImportDatabase(Model, parameters, nullptr, nullptr, nullptr, &messages);

  // The messages are searched for anywhere in the list, so their order is not fixed by this test.
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Adding table \"t\"."), messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Adding index \"t.ix\"."), messages.end());
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& line) { return line.starts_with("Error"); }),
            0)
      << JoinLines(messages, false);

  TVELEntity* p = Model.FindEntity("p");
  TVELEntity* t = Model.FindEntity("t");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Names(t->Attributes), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  // The default is the SQL text the catalogue holds, quotes and all.
  EXPECT_EQ(static_cast<TVELAttribute*>(t->Attributes.FindByName("b"))->GetDefaultValue(), "'a--b'");
  // SQLite makes an index of its own, named with the sqlite_ prefix, for UNIQUE (k1, k2). It
  // belongs to the constraint and must not come in as an index of p.
  for (TVELIndex* index : p->Indexes) EXPECT_FALSE(index->GetName().starts_with("sqlite_")) << index->GetName();

  auto* ix = static_cast<TVELIndex*>(t->Indexes.FindByName("ix"));
  auto* ix2 = static_cast<TVELIndex*>(t->Indexes.FindByName("ix2"));
  ASSERT_NE(ix, nullptr);
  ASSERT_NE(ix2, nullptr);
  EXPECT_EQ(ColumnNames(*ix), (std::vector<std::string>{"a|", "b|DESC"}));
  EXPECT_EQ(ColumnNames(*ix2), (std::vector<std::string>{"lower(d)|", "e|"}));
  EXPECT_TRUE(ix2->GetColumn(0)->IsExpression);
  ASSERT_EQ(t->Triggers.Count(), 1);
  EXPECT_EQ(t->GetTrigger(0)->GetName(), "tr");

  TVELObjectRefs views, relationships;
  Model.GetViews(views);
  EXPECT_EQ(views.Count(), 1);
  Model.GetRelationships(relationships);
  ASSERT_EQ(relationships.Count(), 3);
  std::vector<std::string> keys;
  for (TVELNamedObject* object : relationships) {
    auto* r = static_cast<TVELRelationship*>(object);
    EXPECT_EQ(r->ParentObjectID, p->ID);
    EXPECT_EQ(r->ChildObjectID, t->ID);
    std::string text;
    // A relationship is spelled as its column pairs, child to parent, followed by the delete rule
    // and the update rule as enum numbers. Column a with ON DELETE CASCADE gives "a->id 20".
    for (TVELPair* pair : r->Pairs)
      text += t->Attributes.FindByID(pair->ForeignKeyID)->GetName() + "->" +
              p->Attributes.FindByID(pair->KeyID)->GetName() + " ";
    text += std::to_string(static_cast<int>(r->DeleteRule)) + std::to_string(static_cast<int>(r->UpdateRule));
    keys.push_back(text);
  }
  // Sorting makes the comparison independent of the order in which the keys were read.
  std::sort(keys.begin(), keys.end());
  // Column c names no parent column and so resolves to the primary key id of p. The key over e and
  // f is one relationship with two pairs, not two relationships.
  EXPECT_EQ(keys, (std::vector<std::string>{"a->id 20", "c->id 00", "e->k1 f->k2 00"}));
}

TEST_F(SQLiteCatalogue, OptionsLeaveIndexesTriggersAndKeysOut) {
  RunScript();
  Connection.SelectedObjects = {"P", "t"};
  // The options are read from the connection, so they must be set before ReverseEngineer runs. The
  // script holds two indexes, a trigger and three keys on t, so the zero counts below come from
  // the options.
  for (const char* key : {"RevEngIndexes", "RevEngTriggers", "RevEngRelationships"})
    Connection.ImportOptions.SetValue(key, "0");
  ASSERT_TRUE(Connection.ReverseEngineer(&Model));
  TVELEntity* t = Model.FindEntity("t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Indexes.Count(), 0);
  EXPECT_EQ(t->Triggers.Count(), 0);
  TVELObjectRefs relationships;
  Model.GetRelationships(relationships);
  EXPECT_EQ(relationships.Count(), 0);
}

}  // namespace

// The ordinary table docs_notes shares the docs_ prefix with the shadow tables, so leaving out
// everything with that prefix would lose it. The test needs an SQLite library with FTS5 built in.
TEST_F(SQLiteCatalogue, ShadowTablesOfVirtualTablesAreNotTables) {
  Connection.ExecSQL("CREATE VIRTUAL TABLE docs USING fts5(body)");
  Connection.ExecSQL("CREATE TABLE docs_notes (id INTEGER PRIMARY KEY, note TEXT)");
  TStringList names;
  Connection.GetTableNames(names, false);
  std::sort(names.begin(), names.end());
  // fts5 keeps docs_data, docs_idx, docs_content, docs_docsize and docs_config.
  EXPECT_EQ(names, (TStringList{"docs", "docs_notes"}));
}
