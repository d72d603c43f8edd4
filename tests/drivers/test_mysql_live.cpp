// The MySQL driver on a live MariaDB server: connecting, listing, running
// statements with parameters, transactions, the sample's scripts through
// the mariadb client and the driver, and the catalogue import as a user
// without rights on the server's own schemas.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zModelTestSupport.h"
#include "zMyTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// Adds helpers for counting and for saving scripts to the scratch database fixture. They share the
// fixture's Connection and its one Query object, so a helper that runs a statement replaces the
// result a test may still be reading.
class MySQLLive : public TMyScratchTest {
protected:
  // Reads the first field of the first row, so the statement must give at least one row with a
  // number in front. A SELECT COUNT(*) does so even for an empty table. The query is closed before
  // returning, which leaves it free for the next statement.
  int64_t MyCount(const std::string& sql) {
    Connection.OpenSQL(sql);
    const int64_t n = Connection.Query->Fields()[0]->Value.AsInteger();
    Connection.Query->Close();
    return n;
  }
  // Tables, views and routines of the scratch database.
  int64_t UserObjects() {
    // Quoted as a string value and not as an identifier, because the name is compared with the
    // contents of a catalogue column.
    const std::string schema = TMySQLConnection::QuoteValue(Scratch->Name());
    // Adds two subqueries into one number. information_schema.TABLES lists views next to tables,
    // so no third subquery is needed for them. Triggers and events are not counted.
    return MyCount("SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + schema +
                   ") + (SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = " + schema + ")");
  }
  // Writes the script to a file and returns its path, in the form RunClient is given it.
  std::string SaveMyScript(const TStringList& script, const std::string& name) {
    const std::string file = MakeTestTempDir() + "/" + name;
    SaveScriptToFile(script, file);
    return file;
  }
};

}  // namespace

TEST_F(MySQLLive, ConnectsOverTcpAndDescribesItself) {
  EXPECT_TRUE(Connection.IsConnected());
  // The expected form is the database name, " on ", and the host.
  EXPECT_EQ(Connection.GetConnectionDescription(), Scratch->Name() + " on " + Server.Host);
  EXPECT_EQ(FirstColumnOf(Connection, "SELECT DATABASE()"), Scratch->Name());

  // "localhost" would mean the client's socket, which this server has not.
  TMySQLConnection local;
  // Fills in the settings that work, so that the one changed on the next line is the only
  // difference from the fixture's connection.
  SetParameters(local, Scratch->Name());
  local.Parameters.SetValue("Host", "localhost");
  EXPECT_NO_THROW(local.Connect());
  EXPECT_TRUE(local.IsConnected());

  TMySQLConnection wrong;
  SetParameters(wrong, Scratch->Name());
  // Adding a character to the real password gives one that is sure to differ from it, whatever the
  // server was set up with.
  wrong.Parameters.SetValue("Password", Server.Password + "x");
  const std::string error = ErrorOf([&] { wrong.Connect(); });
  EXPECT_NE(error.find("Access denied"), std::string::npos) << error;
  // The wrong password starts with the real one, so this one search would find either of them in
  // the error text.
  EXPECT_EQ(error.find(Server.Password), std::string::npos);
  EXPECT_FALSE(wrong.IsConnected());

  TStringList databases;
  Connection.ConnectServer(databases);
  // Tests for membership and not for equality, since the server holds other databases as well.
  EXPECT_NE(std::find(databases.begin(), databases.end(), Scratch->Name()), databases.end());
}

TEST_F(MySQLLive, ParametersReachTheServerAsValuesWhateverTheyHold) {
  Connection.ExecSQL("CREATE TABLE t (id INT PRIMARY KEY, txt VARCHAR(50), bin BLOB, num DOUBLE)");
  // The same query object that Connection.OpenSQL uses, so the results opened further down are
  // read through q too.
  TDBQuery& q = *Connection.Query;
  // Holds what would break a statement pasted together from text: a quote, a backslash before a
  // quote, a comment marker and double quotes. The last letter is outside ASCII and shows whether
  // the character set survives the trip.
  const std::string tricky = "it's \\' a -- \"test\" é";
  q.Close();
  q.GetSQL()->clear();
  q.GetSQL()->push_back("INSERT INTO t (id, txt, bin, num) VALUES (:id, :txt, :bin, :num)");
  q.SetParamValueByName("id", TDBValue(1));
  q.SetParamValueByName("txt", TDBValue(tricky));
  // The length has to be given because the first byte is zero; without it the string would end
  // there and be empty. The five bytes are 0, 1, a quote, a backslash and 0xFF, which is not valid
  // text in UTF-8.
  q.SetParamValueByName("bin", TDBValue(TDBBytes{std::string("\0\x01'\\\xFF", 5)}));
  q.SetParamValueByName("num", TDBValue(0.1));
  q.ExecSQL();
  EXPECT_EQ(q.GetRowsAffected(), 1);
  // The statement is run again with new values and without being set again. The id must change
  // because it is the primary key.
  q.SetParamValueByName("id", TDBValue(2));
  // A TDBValue without a value stands for NULL, which the last check of this test reads back
  // through IsNull.
  q.SetParamValueByName("txt", TDBValue());
  q.SetParamValueByName("bin", TDBValue());
  q.ExecSQL();

  Connection.OpenSQL("SELECT txt, bin, num FROM t WHERE id = 1");
  EXPECT_EQ(q.FieldAsStringByName("txt"), tricky);
  EXPECT_EQ(q.FieldByName("bin")->Value, TDBValue(TDBBytes{std::string("\0\x01'\\\xFF", 5)}));
  // Compared for exact equality on purpose. 0.1 has no exact binary form, so a number sent or read
  // with too few digits would come back as a neighbouring value.
  EXPECT_EQ(q.FieldByName("num")->Value.AsFloat(), 0.1);
  Connection.OpenSQL("SELECT txt FROM t WHERE id = 2");
  EXPECT_TRUE(q.FieldByName("txt")->IsNull());
}

TEST_F(MySQLLive, TransactionsNestOneLevelAndEndingNoneIsHarmless) {
  // The engine is named because a rollback has an effect only on a transactional one.
  Connection.ExecSQL("CREATE TABLE t (a INT) ENGINE = InnoDB");
  // No transaction has been started yet, so these two calls test that ending one that does not
  // exist raises nothing.
  EXPECT_NO_THROW(Connection.Commit());
  EXPECT_NO_THROW(Connection.Rollback());
  Connection.StartTransaction();
  // The second start must not need an end of its own: the single Rollback below undoes the insert,
  // and the count goes back to 0.
  Connection.StartTransaction();
  Connection.ExecSQL("INSERT INTO t VALUES (1)");
  Connection.Rollback();
  EXPECT_EQ(MyCount("SELECT COUNT(*) FROM t"), 0);
  Connection.StartTransaction();
  Connection.ExecSQL("INSERT INTO t VALUES (2)");
  Connection.Commit();
  // The transaction has ended on the line before, so this is again a commit without one. Row 1 was
  // rolled back and row 2 committed, which makes the final count 1.
  EXPECT_NO_THROW(Connection.Commit());
  EXPECT_EQ(MyCount("SELECT COUNT(*) FROM t"), 1);
}

TEST_F(MySQLLive, TableNamesAppendAndLeaveViewsOut) {
  Connection.ExecSQL("CREATE TABLE a (x INT)");
  Connection.ExecSQL("CREATE TABLE b (x INT)");
  Connection.ExecSQL("CREATE VIEW v AS SELECT x FROM a");
  TStringList tables;
  Connection.GetTableNames(tables, false);
  // The second call shows that names are added behind those already in the list, giving a, b, a,
  // b. A caller who wants a fresh list has to empty it first.
  Connection.GetTableNames(tables, false);
  EXPECT_EQ(tables, (TStringList{"a", "b", "a", "b"}));
  // The lists of views and procedures behave differently from that of tables: what they held
  // before is gone after the call, so "stale" must not come back.
  TStringList views = {"stale"};
  Connection.GetViewNames(views, false);
  EXPECT_EQ(views, TStringList{"v"});
  Connection.ExecSQL("CREATE PROCEDURE pr() SELECT 1");
  TStringList procedures = {"stale"};
  Connection.GetProcedureNames(procedures, false);
  EXPECT_EQ(procedures, TStringList{"pr"});
}

TEST_F(MySQLLive, IndependentSampleScriptsRunThroughTheClientAndLeaveNothing) {
  TMessageCollector messages;
  auto model = IndependentSample("mysql8", messages);
  // A message with this text would mean that a data type of the sample had no exact counterpart in
  // the target.
  for (const std::string& text : messages.Texts()) EXPECT_EQ(text.find("No exact match"), std::string::npos) << text;
  const TScripts scripts = GenerateScripts(*model, "mysql8");
  EXPECT_EQ(scripts.CreateErrors, 0);
  const TClientRun create = RunClient(SaveMyScript(scripts.Create, "create.sql"));
  // Fatal, because the counts that follow describe the tables this script makes. The script is
  // printed, as the client's output alone seldom shows which statement is meant.
  ASSERT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);
  EXPECT_EQ(MyCount("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"), 3);
  // Counts the foreign keys that delete in cascade and no others, so a rule that got lost on the
  // way to the server shows up as 0.
  EXPECT_EQ(MyCount("SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = "
                    "DATABASE() AND DELETE_RULE = 'CASCADE'"),
            1);
  EXPECT_EQ(MyCount("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                    "EXTRA LIKE '%auto_increment%'"),
            1);
  // Names one column only, so title is filled from its default. The value read back contains a
  // quote, which shows that the default was escaped properly in the script.
  Connection.ExecSQL("INSERT INTO `MixedCase` (`mentor_id`) VALUES (NULL)");
  EXPECT_EQ(FirstColumnOf(Connection, "SELECT `title` FROM `MixedCase`"), "it's");

  const TClientRun drop = RunClient(SaveMyScript(scripts.Drop, "drop.sql"));
  // The drop script runs on the same database, and the count after it includes views and routines,
  // so an object the script forgets is noticed even if it is no table.
  ASSERT_EQ(drop.Status, 0) << drop.Output << Joined(scripts.Drop);
  EXPECT_EQ(UserObjects(), 0);
}

TEST_F(MySQLLive, BackslashesInCommentsAndDefaultsStayText) {
  // The text is x\'; DROP TABLE `T`; -- with a single backslash. If just the quote were doubled,
  // the server would take \' as an escaped quote and the second quote as the end of the literal,
  // and the rest would be read as SQL. The backslash has to be doubled too.
  const std::string comment = "x\\'; DROP TABLE `T`; --";
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("mysql8");
  TVELEntity* table = AddNamedEntity(model, "T");
  table->Comment = comment;
  TVELAttribute* column = AddTypedAttribute(*table, "v", "VARCHAR");
  column->DataType->SetLength("20");
  // The value is the three characters a, backslash, b. Written without doubling, \b would be read
  // by the server as a backspace.
  column->SetDefaultValue("a\\b");
  model.SelectAllObjects();
  const TScripts scripts = GenerateScripts(model, "mysql8");
  const TClientRun create = RunClient(SaveMyScript(scripts.Create, "create.sql"));
  ASSERT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);
  // Read from the catalogue and compared with the original text, so a backslash too many is
  // noticed just like one too few.
  EXPECT_EQ(FirstColumnOf(Connection, "SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                      "DATABASE() AND TABLE_NAME = 'T'"),
            comment);
  // An insert without columns or values takes each column from its default, which is the value
  // under test.
  Connection.ExecSQL("INSERT INTO `T` () VALUES ()");
  EXPECT_EQ(FirstColumnOf(Connection, "SELECT `v` FROM `T`"), "a\\b");
}

TEST_F(MySQLLive, LiveCreateOnTheDriverRunsWithoutErrors) {
  TMessageCollector messages;
  auto model = IndependentSample("mysql8", messages);
  // Runs the statements over the driver's connection and not through the command-line client. The
  // generator keeps its output in Lines and the number of failures in ErrorCount, and both are
  // used below.
  TMySQLRestructure generator(&Connection);
  EXPECT_TRUE(generator.GenerateCreateScript(model.get(), false));
  EXPECT_EQ(generator.ErrorCount, 0) << JoinLines(generator.Lines, false);
  // Generating may leave the connection closed, so it is opened again if needed before the next
  // query. The tests below do the same after each run of a generator.
  if (!Connection.IsConnected()) Connection.Connect();
  EXPECT_EQ(MyCount("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"), 3);
}

// The create road writes triggers and routines between DELIMITER lines for
// the command-line client; on the driver the same text runs as one statement.
TEST_F(MySQLLive, TriggersAndRoutinesWithCompoundBodiesRunLive) {
  // Declared outside the inner block, because the generator needs the model after the scope object
  // in that block is gone.
  std::unique_ptr<TVELDataDictionary> model;
  {
    TShippedTargetsScope scope;
    model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("mysql8");
    TVELEntity* table = AddNamedEntity(*model, "t");
    AddTypedAttribute(*table, "a", "INT");
    auto* trigger = table->AddChild<TVELTrigger>(false);
    trigger->Name = "t_bi";
    // The body has semicolons of its own. Cutting the text at each semicolon would send the server
    // a trigger that ends after its first declaration.
    trigger->Code = "CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n  DECLARE d INT DEFAULT 1;\n"
                    "  IF NEW.a IS NULL THEN SET NEW.a = d; END IF;\nEND";
    // A function is stored as a TVELProcedure as well; its code says which of the two it is.
    AddTopObject<TVELProcedure>(*model, "twice")->Code =
        "CREATE FUNCTION twice(x INT) RETURNS INT DETERMINISTIC\nBEGIN\n  DECLARE y INT;\n  SET y = x * 2;\n"
        "  RETURN y;\nEND";
    model->SelectAllObjects();
  }
  TMySQLRestructure generator(&Connection);
  EXPECT_TRUE(generator.GenerateCreateScript(model.get(), false));
  EXPECT_EQ(generator.ErrorCount, 0) << JoinLines(generator.Lines, false);
  if (!Connection.IsConnected()) Connection.Connect();
  // The row is inserted without a value, so a is NULL. The trigger sets it to d, which is 1, and
  // twice(1) gives the expected 2. The result is right only if both bodies arrived whole.
  Connection.ExecSQL("INSERT INTO t () VALUES ()");
  EXPECT_EQ(FirstColumnOf(Connection, "SELECT twice(a) FROM t"), "2");
}

TEST_F(MySQLLive, AKeyChangeWithAnAutoIncrementColumnRunsOnTheServer) {
  // The server wants an auto-increment column first in some key.
  auto before = AutoNumberKeyModel("mysql8", {"id", "a"});
  // The new state has the key cut down from id and a to id alone, with the auto-increment column
  // staying in it.
  auto now = AutoNumberKeyModel("mysql8", {"id"});
  TMySQLRestructure creator(&Connection);
  ASSERT_TRUE(creator.GenerateCreateScript(before.get(), false)) << JoinLines(creator.Lines, false);
  if (!Connection.IsConnected()) Connection.Connect();
  // Puts a row in first, so the key is changed on a table that holds data.
  Connection.ExecSQL("INSERT INTO `T` (`a`) VALUES (7)");
  TMySQLRestructure alterer(&Connection);
  // The wanted state comes first and the present one second. Swapped, the script would lead from
  // the new key back to the old one.
  EXPECT_TRUE(alterer.GenerateAlterScript(now.get(), before.get(), nullptr, false))
      << JoinLines(alterer.Lines, false);
  EXPECT_EQ(alterer.ErrorCount, 0) << JoinLines(alterer.Lines, false);
  if (!Connection.IsConnected()) Connection.Connect();
  EXPECT_EQ(FirstColumnOf(Connection, "SELECT GROUP_CONCAT(COLUMN_NAME) FROM information_schema.KEY_COLUMN_USAGE "
                                      "WHERE TABLE_SCHEMA = DATABASE() AND CONSTRAINT_NAME = 'PRIMARY'"),
            "id");
  // The column must still number itself afterwards. The server refuses an auto-increment column
  // without a key, so the old key cannot simply be dropped in a step of its own, and a script that
  // takes the attribute away for the change has to give it back.
  EXPECT_EQ(MyCount("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                    "COLUMN_NAME = 'id' AND EXTRA LIKE '%auto_increment%'"),
            1);
}

// Keys without an auto-numbered column go through the plain key change. (A
// key whose auto-numbered column is not its first, or an auto-numbered column
// outside every key, is refused by the server itself, so those cases are
// checked on the script alone.)
TEST_F(MySQLLive, KeyChangesWithoutAnAutoIncrementColumnRunAsTheyAre) {
  struct Case {
    std::vector<std::string> before;
    std::vector<std::string> now;
    // Does two jobs: it labels the case in failures and is the expected list of key columns,
    // joined with commas and in key order.
    const char* key;
  };
  // The first case shortens an existing key from a and id to a. The second starts from a table
  // with no key at all and adds one over a and id.
  const Case cases[] = {{{"a", "id"}, {"a"}, "a"}, {{}, {"a", "id"}, "a,id"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    if (!Connection.IsConnected()) Connection.Connect();
    // Both cases use the table name T in the same scratch database, so the table left by the case
    // before has to go first.
    Connection.ExecSQL("DROP TABLE IF EXISTS `T`");
    auto before = AutoNumberKeyModel("mysql8", c.before, false);
    auto now = AutoNumberKeyModel("mysql8", c.now, false);
    TMySQLRestructure creator(&Connection);
    ASSERT_TRUE(creator.GenerateCreateScript(before.get(), false)) << JoinLines(creator.Lines, false);
    if (!Connection.IsConnected()) Connection.Connect();
    // Gives both columns a value, since nothing numbers id in this test and both end up in the key
    // of the second case.
    Connection.ExecSQL("INSERT INTO `T` (`a`, `id`) VALUES (7, 8)");
    TMySQLRestructure alterer(&Connection);
    EXPECT_TRUE(alterer.GenerateAlterScript(now.get(), before.get(), nullptr, false))
        << JoinLines(alterer.Lines, false);
    EXPECT_EQ(alterer.ErrorCount, 0) << JoinLines(alterer.Lines, false);
    if (!Connection.IsConnected()) Connection.Connect();
    // The names are joined in key order. Without the ORDER BY the server could return "id,a" for
    // the two-column key, and the comparison would depend on chance.
    EXPECT_EQ(FirstColumnOf(Connection, "SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM "
                                        "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() AND "
                                        "CONSTRAINT_NAME = 'PRIMARY'"),
              c.key);
    // The row put in before the change must still be there; a table that was dropped and made anew
    // without its data would give 0.
    EXPECT_EQ(MyCount("SELECT COUNT(*) FROM `T`"), 1);
  }
}

// ---- the catalogue import

namespace {

// One statement per entry, run in this order: p comes before c, which refers to it, and the views
// and the trigger come after their tables. The details are chosen for the tests below, such as
// name with an empty default next to note with none, timestamps with and without fractional
// seconds, and view literals that contain commas, "and", "or" and " FROM ".
const char* const kMyShop[] = {
    "CREATE TABLE p (id INT NOT NULL AUTO_INCREMENT, name VARCHAR(30) DEFAULT '', note VARCHAR(40), body TEXT, "
    "changed TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
    "touched TIMESTAMP(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3) ON UPDATE CURRENT_TIMESTAMP(3), "
    "at DATETIME(6), took TIME(2), PRIMARY KEY (id), "
    "KEY k2 (name, note), FULLTEXT KEY ft (body)) ENGINE = InnoDB COMMENT = 'hello'",
    "CREATE TABLE c (id INT PRIMARY KEY, p_id INT, CONSTRAINT fk_c FOREIGN KEY (p_id) REFERENCES p (id) "
    "ON DELETE CASCADE)",
    "CREATE VIEW v1 AS SELECT id, name FROM p WHERE id > 0",
    "CREATE VIEW labelled AS SELECT p.id, p.name, 'a, b and c' AS tag, 'x or y' AS `on` FROM p "
    "LEFT JOIN c ON c.p_id = p.id WHERE p.name <> ' FROM x' AND p.id > 1",
    "CREATE PROCEDURE pr1(IN a INT) SELECT a",
    "CREATE TRIGGER trg1 BEFORE INSERT ON c FOR EACH ROW SET NEW.p_id = NEW.p_id",
    "CREATE TABLE flags (f BOOLEAN, t TINYINT(1), n TINYINT, u TINYINT UNSIGNED, w TINYINT(2)) ENGINE = InnoDB "
    "DEFAULT CHARSET = utf8mb3 COLLATE = utf8mb3_bin",
};

// An event is no object of the model: the catalogue import names the
// database's events by count and name instead of passing over them.
TEST_F(MySQLLive, TheCatalogueImportNamesEvents) {
  Connection.ExecSQL("CREATE TABLE t (id INT PRIMARY KEY)");
  Connection.ExecSQL("CREATE EVENT purge_t ON SCHEDULE EVERY 1 DAY DO DELETE FROM t");
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("mysql8");
  TVELSettingsList parameters;
  parameters.Assign(Connection.Parameters);
  // Limits the import to one table. The line about events is expected all the same, although
  // nothing in this list mentions them.
  const TStringList tables = {"t"};
  TStringList messages;
  ImportDatabase(model, parameters, nullptr, nullptr, &tables, &messages);
  for (const std::string& line : messages) EXPECT_FALSE(line.starts_with("Error")) << line;
  // The whole line is compared, so the count and the name must both be right.
  const std::string line = "Events not imported: 1 (purge_t); the import does not read them.";
  EXPECT_NE(std::find(messages.begin(), messages.end(), line), messages.end()) << JoinLines(messages, false);
  EXPECT_NE(model.FindEntity("t"), nullptr);
}

// Makes the kMyShop schema and imports it before each test, so the tests only look at the finished
// Model and Messages. The model outlives the targets scope, which ends together with SetUp.
class MySQLCatalogue : public MySQLLive {
protected:
  void SetUp() override {
    MySQLLive::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, and control
    // comes back here. Without this line the statements would run on a connection that may not
    // exist.
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* statement : kMyShop) Connection.ExecSQL(statement);
    TShippedTargetsScope scope;
    Model.SetTargetDBMS("mysql8");
    TVELSettingsList parameters;
    parameters.Assign(Connection.Parameters);
    // Lists tables only. The views and the procedure are not named here, and the tests still
    // expect them in the model.
    const TStringList tables = {"p", "c", "flags"};
    ImportDatabase(Model, parameters, nullptr, nullptr, &tables, &Messages);
  }

  TVELDataDictionary Model;
  TStringList Messages;
};

}  // namespace

TEST_F(MySQLCatalogue, TablesColumnsKeysAndIndexesComeBack) {
  for (const std::string& line : Messages) EXPECT_FALSE(line.starts_with("Error")) << line;
  TVELEntity* p = Model.FindEntity("p");
  ASSERT_NE(p, nullptr) << JoinLines(Messages, false);
  // Only the beginning is compared, because table p names no character set and what follows
  // depends on the server's default.
  EXPECT_TRUE(p->TableOptions.starts_with("ENGINE = INNODB DEFAULT CHARSET = ")) << p->TableOptions;
  EXPECT_EQ(p->Comment, "hello");
  ASSERT_NE(FindColumn(Model, "p", "name"), nullptr);
  // An empty text as default is kept as two quotes, while a column without a default gives an
  // empty string, as the next line shows for note. Treating the two alike would lose the default
  // in the create script.
  EXPECT_EQ(FindColumn(Model, "p", "name")->GetDefaultValue(), "''");
  EXPECT_EQ(FindColumn(Model, "p", "note")->GetDefaultValue(), "");
  EXPECT_TRUE(FindColumn(Model, "p", "id")->DataType->AutoNumber);
  EXPECT_EQ(FindColumn(Model, "p", "changed")->GetAttributeOptions(), "ON UPDATE CURRENT_TIMESTAMP");
  // Fractional seconds are part of the type, and the server refuses an
  // ON UPDATE of another precision than its column's.
  EXPECT_EQ(FindColumn(Model, "p", "changed")->GetScriptDataType(), "TIMESTAMP");
  EXPECT_EQ(FindColumn(Model, "p", "touched")->GetScriptDataType(), "TIMESTAMP(3)");
  EXPECT_EQ(FindColumn(Model, "p", "touched")->GetAttributeOptions(), "ON UPDATE CURRENT_TIMESTAMP(3)");
  EXPECT_EQ(FindColumn(Model, "p", "at")->GetScriptDataType(), "DATETIME(6)");
  EXPECT_EQ(FindColumn(Model, "p", "took")->GetScriptDataType(), "TIME(2)");
  std::vector<TVELAttribute*> key;
  p->PKConstraint->GetAttributeIDs().GetAttributes(key);
  // Fatal, since the next line reads the first entry.
  ASSERT_EQ(key.size(), 1u);
  EXPECT_EQ(key[0]->GetName(), "id");

  // Looked up by name, so the test does not depend on the order in which the indexes were read.
  TVELIndex* k2 = nullptr;
  TVELIndex* ft = nullptr;
  for (int i = 0; i < p->Indexes.Count(); ++i) {
    if (p->GetIndex(i)->GetName() == "k2") k2 = p->GetIndex(i);
    if (p->GetIndex(i)->GetName() == "ft") ft = p->GetIndex(i);
  }
  ASSERT_NE(k2, nullptr);
  // The number of columns is checked before they are read by position. Their order matters too, as
  // an index over note and name would be a different one.
  ASSERT_EQ(k2->Columns.Count(), 2);
  EXPECT_EQ(k2->GetColumn(0)->GetName(), "name");
  EXPECT_EQ(k2->GetColumn(1)->GetName(), "note");
  ASSERT_NE(ft, nullptr);
  EXPECT_EQ(ft->IndexType, "FULLTEXT");
  // No collation: descending. The model keeps an order on the columns of
  // a target that orders index columns.
  ASSERT_EQ(ft->Columns.Count(), 1);
  // The order may be kept on the index or on its column, so the two texts are joined and must give
  // DESC once. If both held it the result would be DESCDESC, and if neither did it would be empty.
  EXPECT_EQ(ft->IndexSortOption + ft->GetColumn(0)->SortOption, "DESC");
}

TEST_F(MySQLCatalogue, ForeignKeysViewsRoutinesAndTriggersComeBack) {
  TVELRelationship* fk = Model.FindRelationship("fk_c");
  ASSERT_NE(fk, nullptr) << JoinLines(Messages, false);
  EXPECT_EQ(fk->DeleteRule, TVELReferentialAction::Cascade);
  // The script gives no rule for updates, so this is what the import makes of the server's
  // default.
  EXPECT_EQ(fk->UpdateRule, TVELReferentialAction::Restrict);
  // Pins the numbers behind the names, so that reordering the enumeration does not go unnoticed.
  EXPECT_EQ(static_cast<int>(fk->DeleteRule), 2);
  EXPECT_EQ(static_cast<int>(fk->UpdateRule), 1);
  ASSERT_EQ(fk->PairCount(), 1);

  TVELObjectRefs views;
  Model.GetViews(views);
  ASSERT_EQ(views.Count(), 2);
  auto* view = dynamic_cast<TVELView*>(Model.FindByTypeAndName(TVELObjectType::View, "v1"));
  ASSERT_NE(view, nullptr);
  // The view's own name is replaced by a placeholder. The rest is the server's rewritten query,
  // with quoted names and an alias for each column, and without the name of the scratch database.
  EXPECT_EQ(view->Code, "CREATE VIEW %viewname% AS select `p`.`id` AS `id`,`p`.`name` AS `name` from `p` "
                        "where `p`.`id` > 0");

  auto* procedure = Model.FindProcedure("pr1");
  ASSERT_NE(procedure, nullptr) << JoinLines(Messages, false);
  // The name becomes a placeholder here too, and the body starts on a new line after the parameter
  // list, separated by \r\n.
  EXPECT_EQ(procedure->Code, "CREATE PROCEDURE %procname%(IN a INT)\r\nSELECT a");

  TVELEntity* c = Model.FindEntity("c");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->Triggers.Count(), 1);
}

// The view's text is the server's from its name on: literals holding
// commas and keywords stay as written, and the server takes the text back
// and describes the copy alike.
TEST_F(MySQLCatalogue, AViewKeepsTheServersTextWithItsLiterals) {
  // Returns the second column of the server's answer, which holds the statement; the first holds
  // the view's name. The query is closed so that it can be used again.
  const auto showCreate = [this](const std::string& name) {
    Connection.OpenSQL("SHOW CREATE VIEW " + TMySQLConnection::QuoteName(name));
    const std::string text = Connection.Query->FieldAsString(Connection.Query->Fields()[1].get());
    Connection.Query->Close();
    return text;
  };
  const std::string server = showCreate("labelled");
  // The blanks and backticks in the search text make sure that the name in the statement's head is
  // found and not a part of the query.
  const std::size_t name = server.find(" VIEW `labelled` ");
  ASSERT_NE(name, std::string::npos) << server;
  auto* view = dynamic_cast<TVELView*>(Model.FindByTypeAndName(TVELObjectType::View, "labelled"));
  ASSERT_NE(view, nullptr) << JoinLines(Messages, false);
  // 16 is the length of " VIEW `labelled`": a blank, four letters, a blank and ten characters for
  // the quoted name. The rest therefore starts with the blank before AS, and what stood before
  // VIEW, such as the definer, is left out of the model's text.
  EXPECT_EQ(view->Code, "CREATE VIEW %viewname%" + server.substr(name + 16));
  EXPECT_NE(view->Code.find("'a, b and c' AS `tag`,'x or y' AS `on`"), std::string::npos) << view->Code;
  EXPECT_NE(view->Code.find("<> ' FROM x'"), std::string::npos) << view->Code;

  // Puts a new name in place of the placeholder and has the server make a second view from the
  // model's text.
  Connection.ExecSQL(ReplaceAllIgnoringCase(view->Code, "%viewname%", "`labelled_again`"));
  std::string again = showCreate("labelled_again");
  // With the name changed back, the server's statement for the copy must equal that of the
  // original. The backticks are part of the search text, so only the quoted name is replaced.
  EXPECT_EQ(ReplaceAllIgnoringCase(again, "`labelled_again`", "`labelled`"), server);
}

TEST_F(MySQLCatalogue, TablesKeepTheirCharacterSetAndBooleansStayBooleans) {
  TVELEntity* flags = Model.FindEntity("flags");
  ASSERT_NE(flags, nullptr) << JoinLines(Messages, false);
  // Compared in full, unlike the options of table p, because this table states its character set
  // and collation itself.
  EXPECT_EQ(flags->TableOptions, "ENGINE = INNODB DEFAULT CHARSET = utf8mb3 COLLATE = utf8mb3_bin");
  // tinyint(1) is what the server makes of BOOLEAN; other widths are numbers.
  struct TCase {
    const char* Column;
    const char* Type;
  };
  // Column t was written as TINYINT(1) and is expected as BOOLEAN like f, since the catalogue
  // shows no difference between them. The widths that are missing or 2, and the unsigned column,
  // stay numbers.
  for (const TCase& c : {TCase{"f", "BOOLEAN"}, TCase{"t", "BOOLEAN"}, TCase{"n", "TINYINT"}, TCase{"u", "TINYINT"},
                         TCase{"w", "TINYINT"}}) {
    TVELAttribute* column = FindColumn(Model, "flags", c.Column);
    ASSERT_NE(column, nullptr) << c.Column;
    EXPECT_EQ(column->DataType->DataType, c.Type) << c.Column;
  }
}

// The model check errs exactly where the server refuses the script: index
// names two tables share, and a TEXT column indexed through a key prefix,
// pass the check and run; NULLS FIRST in an index and a primary key over
// TEXT are Errors, and their scripts stop at the server.
TEST_F(MySQLLive, TheCheckErrsWhereTheServerRefusesTheScript) {
  // The flag error is what is expected of both judges: whether the model check reports an error
  // and whether the client fails on the script. A case cannot expect different answers from the
  // two.
  struct Case {
    std::string name;
    std::function<void(TVELDataDictionary&)> build;
    bool error;
  };
  // Builds a table with id as its primary key and a second column n of the given type, which is
  // the part the cases vary.
  const auto table = [](TVELDataDictionary& model, const std::string& name, const std::string& type) {
    TVELEntity* entity = AddNamedEntity(model, name);
    TVELAttribute* id = AddTypedAttribute(*entity, "id", "INT");
    id->SetNotNull(true);
    entity->PKConstraint->AttributeIDs.AddAttribute(*id);
    AddTypedAttribute(*entity, "n", type);
    return entity;
  };
  // Adds an index on n. Its name is always ix, and the name template is switched off so that this
  // name stands; two tables built this way share it. The option carries a key prefix such as (100)
  // or a sort order.
  const auto index = [](TVELEntity& entity, const std::string& option) {
    TVELIndex* added = entity.AddChild<TVELIndex>(false);
    added->UseNameTemplate = false;
    added->SetName("ix");
    added->AddColumn(dynamic_cast<TVELAttribute*>(entity.Attributes.FindByName("n")), "")->SortOption = option;
  };
  // In the last case the key that the helper set on id is cleared and moved to the TEXT column.
  // That column is made NOT NULL, so its type is the one thing left for the server to refuse.
  const Case cases[] = {
      {"twin index names",
       [&](TVELDataDictionary& m) {
         index(*table(m, "a", "INT"), "");
         index(*table(m, "b", "INT"), "");
       },
       false},
      {"prefixed TEXT", [&](TVELDataDictionary& m) { index(*table(m, "c", "TEXT"), "(100)"); }, false},
      {"NULLS FIRST", [&](TVELDataDictionary& m) { index(*table(m, "d", "INT"), "DESC NULLS FIRST"); }, true},
      {"TEXT key",
       [&](TVELDataDictionary& m) {
         TVELEntity* entity = table(m, "e", "TEXT");
         entity->PKConstraint->AttributeIDs.Clear();
         TVELAttribute* text = dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName("n"));
         text->SetNotNull(true);
         entity->PKConstraint->AttributeIDs.AddAttribute(*text);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TShippedTargetsScope scope;
    TVELDataDictionary model;
    model.SetTargetDBMS("mysql8");
    c.build(model);
    std::string errors;
    // Set after the model has been built, so messages raised while building are not collected.
    // Warnings and hints are passed over, because only errors count as a refusal.
    model.OnMessage = [&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject*) {
      if (kind == TVELMessageKind::Error) errors += text + "\n";
    };
    model.ValidateForTarget();
    // Works in both directions: an error where none is expected fails as well as a missing one,
    // and the collected text tells which.
    EXPECT_EQ(!errors.empty(), c.error) << errors;
    model.SelectAllObjects();
    const TScripts scripts = GenerateScripts(model, "mysql8");
    // The script is generated and run even if the check has found errors, because the point is to
    // see whether the server agrees with the check.
    const TClientRun create = RunClient(SaveMyScript(scripts.Create, "create.sql"));
    EXPECT_EQ(create.Status != 0, c.error) << create.Output << Joined(scripts.Create);
    // A script that stopped leaves the tables made before the failure.
    for (TVELNamedObject* object : model)
      if (dynamic_cast<TVELEntity*>(object) != nullptr)
        Connection.ExecSQL("DROP TABLE IF EXISTS `" + object->GetName() + "`");
  }
  // The cases share one scratch database. Zero here shows that the clean-up after each case caught
  // its tables, including those of scripts that stopped halfway.
  EXPECT_EQ(UserObjects(), 0);
}
