/*
 * Drives the SQLite connection through real database files in a temporary folder, from creating
 * and connecting to catalogue statements, parameters, blobs, scripts and transactions. The fixture
 * makes the connection through the factory and sets the databasefile parameter, which both
 * CreateDatabase and Connect read, so it must be set before either is called. Statements then run
 * through the connection's single Query object, which also holds the rows that come back, so each
 * new statement replaces the result before it. Failures are compared as message text through
 * ErrorOf, which yields "(no error)" when nothing is thrown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "generation/zDBRestructure.h"
#include "utils/zError.h"
#include "zTestPaths.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own private folder and a connection made by the factory,
// so the driver is reached the way the program reaches it.
class SQLiteDriver : public ::testing::Test {
protected:
  // The factory hands back the base type, and the cast gives access to members that only
  // TSQLiteConnection has, such as CreateDatabase. If the factory made another kind of connection,
  // the cast would yield null and the assertion would end the test before its body runs.
  void SetUp() override {
    dir_ = MakeTestTempDir();
    connection_ = CreateDBConnection("sqlite");
    sqlite_ = dynamic_cast<TSQLiteConnection*>(connection_.get());
    ASSERT_NE(sqlite_, nullptr);
  }
  // The connection goes first so that its file is closed before the folder is removed; Windows
  // will not delete a file that is still open. The error_code overload keeps a failed removal from
  // throwing out of the teardown. A test that has already reset the connection may still come
  // here, since resetting an empty pointer does nothing.
  void TearDown() override {
    connection_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

  // A fresh empty database at name, connected.
  void ConnectNew(const std::string& name = "test.db") {
    connection_->Parameters.SetValue("databasefile", PathOf(name));
    // A failed assertion in a helper leaves only the helper, so the calling test would go on with
    // an unconnected connection and fail at its next statement.
    ASSERT_TRUE(sqlite_->CreateDatabase());
    connection_->Connect();
  }

  // The reference returned is the connection's own Query, not a copy of the result. A reference
  // kept from an earlier call therefore shows the rows of the latest statement.
  TDBQuery& Run(const std::string& sql) {
    connection_->ExecSQL(sql);
    return *connection_->Query;
  }

  std::string dir_;
  std::unique_ptr<TDBConnection> connection_;
  // Points into the object that connection_ owns, so it must not be used once connection_ has been
  // reset.
  TSQLiteConnection* sqlite_ = nullptr;
};

}  // namespace

TEST_F(SQLiteDriver, OwnsItsQueryHandleAndGenerator) {
  ASSERT_NE(connection_->Query, nullptr);
  EXPECT_NE(dynamic_cast<TSQLiteQuery*>(connection_->Query), nullptr);
  // The generic Component pointer and the typed accessor must lead to the same object, so that a
  // setting changed through one is seen through the other.
  EXPECT_EQ(connection_->Component, &sqlite_->SQLiteComponent());
  ASSERT_NE(connection_->Restructure, nullptr);
  EXPECT_EQ(connection_->Restructure->Connection, connection_.get());
  EXPECT_FALSE(connection_->IsConnected());
  EXPECT_TRUE(sqlite_->SQLiteComponent().UseUnicode);
  // Nothing runs before Connect, and the failure says why.
  EXPECT_EQ(ErrorOf([&] { connection_->ExecSQL("select 1"); }), "Not connected to a database.");
}

TEST_F(SQLiteDriver, ConnectNeedsAnExistingFileAndNeverCreatesOne) {
  const std::string missing = PathOf("missing.db");
  for (const char* key : {"databasefile", "DatabaseFile", "DATABASEFILE"}) {
    // Clearing first leaves just one spelling of the key in the list. The expected message is the
    // same as for no key at all, so this loop shows that no file gets created rather than that the
    // key was found; the mixed-case key in the next test shows the lookup.
    connection_->Parameters.Clear();
    connection_->Parameters.SetValue(key, missing);
    EXPECT_EQ(ErrorOf([&] { connection_->Connect(); }), "Database filename does not exist.") << key;
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(connection_->IsConnected());
  }
  connection_->Parameters.Clear();
  EXPECT_EQ(ErrorOf([&] { connection_->Connect(); }), "Database filename does not exist.");
  // A folder is no database file either.
  connection_->Parameters.SetValue("databasefile", dir_);
  EXPECT_EQ(ErrorOf([&] { connection_->Connect(); }), "Database filename does not exist.");

  // "file:" names are URIs to the library; relative ones still mean a file.
  connection_->Parameters.SetValue("databasefile", "file:missing.db?mode=rwc");
  EXPECT_EQ(ErrorOf([&] { connection_->Connect(); }), "Database filename does not exist.");
  // The relative name is resolved against the working directory of the process, not against dir_.
  EXPECT_FALSE(fs::exists("missing.db"));
}

TEST_F(SQLiteDriver, ConnectOpensAnExistingFileWhateverThePasswordSays) {
  ConnectNew();
  connection_->Disconnect();
  EXPECT_FALSE(connection_->IsConnected());
  connection_->Parameters.SetValue("DataBaseFile", PathOf("test.db"));
  // The file was created without a password, and the connection must still open and run statements
  // when one is given.
  connection_->Parameters.SetValue("Password", "s3cret");
  connection_->Connect();
  EXPECT_TRUE(connection_->IsConnected());
  Run("create table t (a integer)");
  EXPECT_TRUE(connection_->Lines.empty());
  // Left at the library's default: with it on, a table rebuild's drop of a
  // parent would delete its cascading children's rows.
  EXPECT_EQ(Run("pragma foreign_keys").FieldAsStringByName("foreign_keys"), "0");
}

TEST_F(SQLiteDriver, CreateDatabaseMakesAnEmptyFileReplacingAnOldOne) {
  const std::string file = PathOf("new.db");
  connection_->Parameters.SetValue("databasefile", file);
  EXPECT_TRUE(sqlite_->CreateDatabase());
  EXPECT_TRUE(fs::is_regular_file(file));
  connection_->Connect();
  TStringList names;
  connection_->GetTableNames(names, false);
  EXPECT_TRUE(names.empty());
  // The table and its row mark the old file: if the second CreateDatabase kept any of it,
  // old_table would show up in the listing further down.
  Run("create table old_table (a integer)");
  Run("insert into old_table values (1)");
  // Closes the handle on the old file before CreateDatabase replaces that file.
  connection_->Disconnect();

  // A journal left beside the old file would be replayed into the new one.
  WriteBytes(file + "-journal", "leftover");
  EXPECT_TRUE(sqlite_->CreateDatabase());
  EXPECT_FALSE(fs::exists(file + "-journal"));
  connection_->Connect();
  names.clear();
  connection_->GetTableNames(names, false);
  EXPECT_TRUE(names.empty());
}

TEST_F(SQLiteDriver, CreateDatabaseLeavesTheConnectionsOwnHandleAlone) {
  ConnectNew("a.db");
  Run("create table kept (a integer)");
  // Changing the parameter does not move an open connection. It stays on a.db while b.db is
  // created, which the listing proves: "kept" exists in a.db alone.
  connection_->Parameters.SetValue("databasefile", PathOf("b.db"));
  ASSERT_TRUE(sqlite_->CreateDatabase());
  EXPECT_TRUE(connection_->IsConnected());
  TStringList names;
  connection_->GetTableNames(names, false);
  EXPECT_EQ(names, TStringList{"kept"});
}

TEST_F(SQLiteDriver, CreateDatabaseRefusesAFolderAndAnEmptyName) {
  fs::create_directory(PathOf("folder.db"));
  connection_->Parameters.SetValue("databasefile", PathOf("folder.db"));
  // Replacing an old file begins by deleting it, and a folder must stop there with an error and
  // remain in place.
  EXPECT_NE(ErrorOf([&] { sqlite_->CreateDatabase(); }).find("Cannot delete file"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(PathOf("folder.db")));
  connection_->Parameters.SetValue("databasefile", "");
  EXPECT_EQ(ErrorOf([&] { sqlite_->CreateDatabase(); }), "Database filename does not exist.");
}

TEST_F(SQLiteDriver, NameListingsShowUserObjectsOnly) {
  ConnectNew();
  // AUTOINCREMENT makes SQLite add its own table sqlite_sequence.
  Run("create table orders (id integer primary key autoincrement, name text);"
      "create table sqlite3_log (a integer);"
      "create view v_orders as select name from orders;"
      "create index ix_orders on orders (name)");
  TStringList tables, views;
  connection_->GetTableNames(tables, false);
  connection_->GetViewNames(views, false);
  // sqlite3_log is a user table whose name merely resembles the reserved prefix "sqlite_", so it
  // has to be listed, while sqlite_sequence must not be.
  EXPECT_EQ(tables, (TStringList{"orders", "sqlite3_log"}));
  EXPECT_EQ(views, TStringList{"v_orders"});
}

TEST_F(SQLiteDriver, CatalogueStatements) {
  const std::string from = " from sqlite_master ";
  // In LIKE a bare underscore matches any single character, so 'sqlite_%' would also hide
  // sqlite3_log. The escape makes it a literal underscore.
  const std::string users = "name not like 'sqlite\\_%' escape '\\' ";
  const std::string notShadow = " and name not in (select name from pragma_table_list where type = 'shadow') ";
  const std::pair<TRevEngQueryKind, std::string> cases[] = {
      {rqTableNames, "select name as re_tablename " + from + " WHERE type = 'table' and  " + users + notShadow},
      {rqTables, "select name as re_tablename, sql as re_sqlscript " + from + " WHERE type = 'table' and  " + users +
                     notShadow},
      {rqTriggers,
       "select name as re_triggername, sql as re_body " + from + " WHERE type = 'trigger' and tbl_name = '%tablename' "},
      {rqIndexes, "PRAGMA index_list ('%tablename') "},
      {rqViews, "select name as re_viewname, sql as re_body " + from + " WHERE type = 'view' and  " + users},
      {rqRelationships, "PRAGMA foreign_key_list ('%tablename')"},
  };
  // Walks the whole range of kinds, not just those in the table above. A kind without an entry
  // there must give an empty statement. The comparison is exact, so even the doubled blanks count.
  for (int kind = rqTableNames; kind <= rqRules; ++kind) {
    std::string expected;
    for (const auto& [k, text] : cases)
      if (k == kind) expected = text;
    EXPECT_EQ(connection_->GetRevEngSQL(static_cast<TRevEngQueryKind>(kind)), expected) << kind;
  }

  // The table statement reads every user table with its stored text.
  ConnectNew();
  Run("create table t (a integer)");
  connection_->OpenSQL(connection_->GetRevEngSQL(rqTables));
  TDBQuery& q = *connection_->Query;
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldAsStringByName("RE_TABLENAME"), "t");
  // SQLite stores the statement with its opening words normalised to "CREATE TABLE" and the rest
  // as typed, hence the capitals here although the script was in lower case.
  EXPECT_EQ(q.FieldAsStringByName("RE_SQLSCRIPT"), "CREATE TABLE t (a integer)");
}

TEST_F(SQLiteDriver, CatalogueStatementsReadAHostileTableNameAsAName) {
  ConnectNew();
  const std::string name = "x'); DROP TABLE y; --";
  const std::string quoted = "\"x'); DROP TABLE y; --\"";
  Run("create table y (id integer primary key);"
      "create table " + quoted + " (a integer references y (id) on delete cascade, b text);"
      "create index ix_hostile on " + quoted + " (b);"
      "create trigger tr_hostile after insert on " + quoted + " begin select 1; end");
  auto yStands = [&] {
    TStringList tables;
    connection_->GetTableNames(tables, false);
    return std::find(tables.begin(), tables.end(), "y") != tables.end();
  };

  const struct {
    TRevEngQueryKind Kind;
    const char* Column;
    const char* Value;
  } reads[] = {
      {rqIndexes, "name", "ix_hostile"},
      {rqTriggers, "RE_TRIGGERNAME", "tr_hostile"},
      {rqRelationships, "table", "y"},
  };
  TDBQuery& q = *connection_->Query;
  for (const auto& read : reads) {
    // Fills the placeholder with the name so that it stays inside its string literal. Finding the
    // index, trigger or reference made on that table shows that SQLite read the name back
    // unchanged.
    const std::string sql = sqlite_->GetTableRevEngSQL(read.Kind, name);
    EXPECT_EQ(sql.find("%tablename"), std::string::npos) << sql;
    connection_->OpenSQL(sql);
    ASSERT_FALSE(q.Eof()) << sql;
    EXPECT_EQ(q.FieldAsStringByName(read.Column), read.Value) << sql;
    EXPECT_TRUE(yStands()) << sql;
  }

  // Even a name put in bare cannot bring a second statement along: opening
  // runs one statement or none.
  std::string bare = connection_->GetRevEngSQL(rqIndexes);
  bare.replace(bare.find("%tablename"), 10, name);
  EXPECT_EQ(ErrorOf([&] { connection_->OpenSQL(bare); }),
            "The statement to open holds more than one statement; none was run.");
  // The harmless first statement is refused along with the second: the count is settled before
  // anything runs.
  EXPECT_EQ(ErrorOf([&] { connection_->OpenSQL("select 1; drop table y"); }),
            "The statement to open holds more than one statement; none was run.");
  EXPECT_TRUE(yStands());
  // Blanks and comments after the one statement are no second one.
  connection_->OpenSQL("select 7 as n; -- done\r\n  ");
  EXPECT_EQ(q.FieldAsStringByName("n"), "7");
}

TEST_F(SQLiteDriver, ColumnsWhoseParameterNamesLookAlikeKeepTheirOwnValues) {
  ConnectNew();
  // " " is escaped as "_DS_": without care both columns would be ":a_DS_b".
  Run("create table t (\"a b\" text, \"a_DS_b\" text, \"a.b\" text)");
  TDBQuery& q = *connection_->Query;
  std::vector<TDBRowColumn> columns;
  for (const char* column : {"a b", "a_DS_b", "a.b"})
    columns.push_back({"\"" + std::string(column) + "\"", q.GetParamReference(column, "TEXT")});
  // The references are collected before the statement is set, because its text is built from them.
  // The values are later set by the plain column names, so the query must lead each name to the
  // same parameter it gave out here.
  q.Close();
  *q.GetSQL() = SplitLines(RowInsertText("t", columns));
  ASSERT_EQ(q.ParamCount(), 3);
  // Each column receives its own name as its value, so two columns sharing a parameter, or swapped
  // ones, would show up in the reads below.
  for (const char* column : {"a b", "a_DS_b", "a.b"}) q.SetParamValueByName(column, TDBValue(column));
  q.ExecSQL();
  connection_->OpenSQL("select \"a b\" as one, \"a_DS_b\" as two, \"a.b\" as three from t");
  EXPECT_EQ(q.FieldAsStringByName("one"), "a b");
  EXPECT_EQ(q.FieldAsStringByName("two"), "a_DS_b");
  EXPECT_EQ(q.FieldAsStringByName("three"), "a.b");
}

TEST_F(SQLiteDriver, NamedParametersBindOutsideLiteralsOnly) {
  ConnectNew();
  TDBQuery& q = *connection_->Query;
  q.Close();
  *q.GetSQL() = {"select :name as bound, ':name' as literal, -- :name", "  :other as unset"};
  // Only the first :name and :other count. The quoted one is text, and the one after the dashes is
  // a comment that ends with its line, which leaves :other on the next line live.
  ASSERT_EQ(q.ParamCount(), 2);
  q.SetParamValueByName("name", TDBValue("it's"));
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldAsStringByName("bound"), "it's");
  EXPECT_EQ(q.FieldAsStringByName("literal"), ":name");
  // A parameter that was given no value is bound as NULL.
  EXPECT_TRUE(q.IsFieldNull(q.FieldByName("unset")));
}

TEST_F(SQLiteDriver, TellsNullFromEmptyTextAndKeepsValueKinds) {
  ConnectNew();
  Run("create table t (id integer, txt varchar(10), num real)");
  TDBQuery& q = *connection_->Query;
  // NULL, empty text and ordinary text, in the order of the ids, so that row i must return
  // texts[i].
  const TDBValue texts[] = {TDBValue(), TDBValue(""), TDBValue("x")};
  for (int i = 0; i < 3; ++i) {
    q.Close();
    *q.GetSQL() = {"insert into t (id, txt, num) values (:id, :txt, :num)"};
    q.SetParamValueByName("id", TDBValue(i));
    q.SetParamValueByName("txt", texts[i]);
    // The sum is 0.30000000000000004 as a double. Written with 15 digits it would become 0.3, a
    // different number, and the comparison below would fail.
    q.SetParamValueByName("num", TDBValue(0.1 + 0.2));
    q.ExecSQL();
    EXPECT_EQ(q.GetRowsAffected(), 1);
  }
  connection_->OpenSQL("select id, txt, num from t order by id");
  for (int i = 0; i < 3; ++i, q.Next()) {
    ASSERT_FALSE(q.Eof());
    TDBValue value;
    q.GetFieldValue(q.FieldByName("txt"), value);
    EXPECT_EQ(value, texts[i]) << i;
    q.GetFieldValue(q.FieldByName("id"), value);
    EXPECT_EQ(value, TDBValue(static_cast<int64_t>(i)));
    q.GetFieldValue(q.FieldByName("num"), value);
    EXPECT_EQ(value, TDBValue(0.1 + 0.2));  // exact, not through 15 digits
  }
  EXPECT_TRUE(q.Eof());
  // The field types come from the result's columns and can still be read after the last row has
  // been passed.
  EXPECT_EQ(q.FieldByName("id")->DataType, TDBFieldType::Integer);
  EXPECT_EQ(q.FieldByName("txt")->DataType, TDBFieldType::String);
  EXPECT_EQ(q.FieldByName("num")->DataType, TDBFieldType::Float);
}

TEST_F(SQLiteDriver, BlobFromAFileComesBackByteForByte) {
  ConnectNew();
  Run("create table files (id integer, data blob)");
  std::string bytes;
  for (int i = 0; i < 3 * 256; ++i) bytes += static_cast<char>(i % 256);  // NULs and bytes invalid as UTF-8
  const std::string source = PathOf("source.bin"), target = PathOf("target.bin");
  WriteBytes(source, bytes);

  TDBQuery& q = *connection_->Query;
  // The second round overwrites the source with no bytes at all, so row 2 covers the empty file.
  for (const auto& [id, content] : {std::pair{1, bytes}, std::pair{2, std::string()}}) {
    WriteBytes(source, content);
    q.Close();
    *q.GetSQL() = {"insert into files (id, data) values (:id, :data)"};
    q.SetParamValueByName("id", TDBValue(id));
    SetParamFromFile(q, "data", source, TDBFieldType::Blob);
    q.ExecSQL();
  }
  connection_->OpenSQL("select data, length(data) as size, typeof(data) as kind from files order by id");
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("data")->DataType, TDBFieldType::Blob);
  q.SaveFieldToFile(q.FieldByName("data"), target);
  EXPECT_EQ(ReadBytes(target), bytes);
  // For a blob, length() counts bytes: 3 * 256 = 768. Had the data been bound as text, it would
  // stop at the first NUL, which is the very first byte.
  EXPECT_EQ(q.FieldAsStringByName("size"), "768");
  q.Next();
  // An empty file is an empty blob, not NULL.
  EXPECT_FALSE(q.IsFieldNull(q.FieldByName("data")));
  EXPECT_EQ(q.FieldAsStringByName("kind"), "blob");
}

TEST_F(SQLiteDriver, ExecSQLRunsAWholeScriptAndKeepsTheRowsOfASelect) {
  ConnectNew();
  TDBQuery& q = Run("create table t (a integer, b text);\r\n"
                    "insert into t values (1, 'x; y');\r\n"
                    "insert into t values (2, 'z'); -- trailing comment\r\n");
  // The count covers the whole script: one row from each of the two inserts, not just the last
  // one's. The semicolon inside 'x; y' must not split the statement.
  EXPECT_EQ(q.GetRowsAffected(), 2);

  Run("update t set b = b || '!'");
  EXPECT_EQ(q.GetRowsAffected(), 2);
  Run("create table u (a integer)");
  EXPECT_EQ(q.GetRowsAffected(), 0);  // not the count the UPDATE left behind

  Run("select a, b from t order by a");
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldAsStringByName("b"), "x; y!");
  q.Next();
  EXPECT_EQ(q.FieldAsStringByName("a"), "2");
  q.Next();
  EXPECT_TRUE(q.Eof());
  // The rows of a SELECT run through ExecSQL can be rewound after the end has been reached,
  // without running the statement again from here.
  q.First();
  EXPECT_EQ(q.FieldAsStringByName("a"), "1");

  // An empty result still names its columns.
  Run("select a from t where a > 5");
  EXPECT_TRUE(q.Eof());
  EXPECT_NE(q.FieldByName("a"), nullptr);
}

TEST_F(SQLiteDriver, ASecondWriterWaitsForTheFirstInsteadOfFailing) {
  ConnectNew();
  Run("create table t (a integer)");
  auto second = CreateDBConnection("sqlite");
  second->Parameters.SetValue("databasefile", PathOf("test.db"));
  second->Connect();

  // The first writer holds its transaction while the second begins one that
  // reads before it writes: that one must wait, not fail as "locked".
  connection_->StartTransaction();
  Run("insert into t values (1)");
  // A starting value that differs from every outcome of ErrorOf, so a thread that did nothing
  // cannot pass for success.
  std::string secondError = "(not run)";
  std::thread writer([&] {
    secondError = ErrorOf([&] {
      second->StartTransaction();
      try {
        second->ExecSQL("select count(*) from t");
        second->ExecSQL("insert into t values (11)");
        second->Commit();
      } catch (...) {
        second->Rollback();
        throw;
      }
    });
  });
  // Gives the second writer time to run into the held lock. Should the thread start later than
  // this, the test still passes, but without any waiting having taken place.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  connection_->Commit();
  // The join has to come before secondError is read, since the other thread writes it without a
  // lock.
  writer.join();
  EXPECT_EQ(secondError, "(no error)");
  TDBQuery& q = Run("select group_concat(a) as v from (select a from t order by a)");
  EXPECT_EQ(q.FieldAsStringByName("v"), "1,11");
}

TEST_F(SQLiteDriver, ErrorsCarryTheLibrarysMessage) {
  ConnectNew();
  // rfind from position 0 matches only at the start, so the library's message must come first in
  // the error text.
  EXPECT_EQ(ErrorOf([&] { Run("create view v as SELEC 1"); }).rfind("near \"SELEC\": syntax error", 0), 0u);
  Run("create table t (a integer not null)");
  EXPECT_NE(ErrorOf([&] { Run("insert into t values (null)"); }).find("NOT NULL constraint failed"),
            std::string::npos);
  // Statements before the failing one in a script stay done.
  EXPECT_NE(ErrorOf([&] { Run("insert into t values (1); insert into missing values (1)"); }), "(no error)");
  Run("select count(*) as n from t");
  // The first insert was kept although the second failed: a script outside a transaction is not
  // undone as a whole.
  EXPECT_EQ(connection_->Query->FieldAsStringByName("n"), "1");
}

TEST_F(SQLiteDriver, WindowsTextCrossesAsUtf8) {
  // "café" in engine text, as the file name too.
  const std::string name = "café";
  ConnectNew(name + ".db");
  EXPECT_TRUE(fs::exists(fs::path(dir_) / "caf\xC3\xA9.db"));
  Run("create table t (a text)");
  // The same text goes in once as part of a statement and once, below, as a bound value, so that
  // the conversion of both is covered.
  Run("insert into t values ('" + name + "')");
  TDBQuery& q = *connection_->Query;
  q.Close();
  *q.GetSQL() = {"insert into t values (:a)"};
  q.SetParamValueByName("a", TDBValue(name + "!"));
  q.ExecSQL();
  Run("select a, hex(a) as h from t order by a");
  EXPECT_EQ(q.FieldAsStringByName("a"), name);
  // hex() runs inside SQLite and so shows the stored bytes, whatever is converted on reading: 63
  // 61 66 for "caf", then C3 A9, the UTF-8 form of the last letter.
  EXPECT_EQ(q.FieldAsStringByName("h"), "636166C3A9");
  q.Next();
  EXPECT_EQ(q.FieldAsStringByName("a"), name + "!");

  // Off, bytes pass as they are.
  sqlite_->SQLiteComponent().UseUnicode = false;
  Run("select a, hex(a) as h from t order by a");
  EXPECT_EQ(q.FieldAsStringByName("a"), "caf\xC3\xA9");
}

TEST_F(SQLiteDriver, TransactionsRollBackAndCommit) {
  ConnectNew();
  Run("create table t (a integer)");
  connection_->Commit();  // none active: nothing happens
  connection_->StartTransaction();
  connection_->StartTransaction();  // already active: still one
  Run("insert into t values (1)");
  connection_->Rollback();
  // A single Rollback undoes the insert even though StartTransaction was called twice, so the
  // second call did not open a nested level.
  EXPECT_EQ(connection_->GetRecordCount("t"), 0);
  connection_->StartTransaction();
  Run("insert into t values (2)");
  connection_->Commit();
  // The transaction ended with the Commit, so this has nothing to undo and row 2 stays.
  connection_->Rollback();
  EXPECT_EQ(connection_->GetRecordCount("t"), 1);
}

TEST_F(SQLiteDriver, OpenTableDataIsAnUnopenedDataSetOfTheTable) {
  ConnectNew();
  Run("create table \"my table\" (a integer); insert into \"my table\" values (7)");
  // The name is passed with its quotes already on and goes into the SELECT as given, which a name
  // with a blank depends on.
  std::unique_ptr<TDBDataSet> data = connection_->OpenTableData("\"my table\"");
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->Active());
  EXPECT_EQ(data->SQLText(), "SELECT * FROM \"my table\"");
  data->Open();
  ASSERT_FALSE(data->Eof());
  EXPECT_EQ(data->FindField("a")->AsString(), "7");

  // A dataset kept past its connection fails cleanly.
  connection_.reset();
  EXPECT_EQ(ErrorOf([&] { data->Open(); }), "Not connected to a database.");
}
