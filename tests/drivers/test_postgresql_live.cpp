// The PostgreSQL driver against the live test server.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "utils/zError.h"
#include "zPgTestServer.h"
#include "zTestPaths.h"
#include "zTestHelpers.h"

namespace {

// Connect errors end with this text, while ConnectServer errors must not, since no database name
// is involved there.
const char* const kCaseNote = ". Please note that the database name is CaSe Sensitive.";

// Tests that change data: each one on a database of its own.
class PostgreSQLData : public TPgScratchTest {
protected:
  // PostgreSQL refuses to drop a database that still has sessions on it, so the second session
  // leaves before the base class cleans up. Disconnect also runs here for tests that never
  // connected Other.
  void TearDown() override {
    Other.Disconnect();
    TPgScratchTest::TearDown();
  }

  // A second session on the same database, to see what others see.
  int64_t CountSeenByOthers(const std::string& table) {
    // The second session is opened on the first call and reused after that, so tests that never
    // count pay nothing for it. Because it runs outside the transaction of Connection, it sees
    // committed rows only.
    if (!Other.IsConnected()) {
      SetParameters(Other, Scratch->Name());
      Other.Connect();
    }
    // The name is pasted into the statement as it stands, so a mixed-case table would have to be
    // passed with its double quotes.
    Other.OpenSQL("SELECT count(*) AS n FROM " + table);
    return Other.Query->FieldByName("n")->Value.AsInteger();
  }

  TPostgreSQLConnection Other;
};

using PostgreSQLLive = TPgServerTest;

}  // namespace

TEST_F(PostgreSQLLive, ConnectsAndDescribesItself) {
  TPostgreSQLConnection connection;
  SetParameters(connection, Server.Database);
  connection.Connect();
  EXPECT_TRUE(connection.IsConnected());
  EXPECT_EQ(connection.GetConnectionDescription(), Server.Database + " on " + Server.Host);
  EXPECT_EQ(connection.GetConnectionDescription(), "testdb on 127.0.0.1");
  connection.OpenSQL("SELECT current_database() AS db, current_setting('client_encoding') AS enc");
  EXPECT_EQ(connection.Query->FieldAsStringByName("db"), "testdb");
  EXPECT_EQ(connection.Query->FieldAsStringByName("enc"), "UTF8");
  connection.Disconnect();
  EXPECT_FALSE(connection.IsConnected());
}

TEST_F(PostgreSQLLive, ConnectErrorsCarryTheCaseNoteAndNeverThePassword) {
  TPostgreSQLConnection connection;

  // A database name in the connection settings is not folded to lower case as an unquoted SQL
  // identifier would be, so "TestDB" does not find testdb.
  SetParameters(connection, "TestDB");
  std::string error = ErrorOf([&] { connection.Connect(); });
  EXPECT_NE(error.find("database \"TestDB\" does not exist"), std::string::npos) << error;
  EXPECT_TRUE(EndsWithText(error, kCaseNote)) << error;
  EXPECT_FALSE(connection.IsConnected());

  // A name that reads like a connection string is still just a name.
  SetParameters(connection, "host=127.0.0.1 dbname=testdb");
  // If the text were parsed as settings, it would lead to the existing testdb and the connect
  // would raise no error at all.
  error = ErrorOf([&] { connection.Connect(); });
  EXPECT_NE(error.find("database \"host=127.0.0.1 dbname=testdb\" does not exist"), std::string::npos) << error;

  SetParameters(connection, Server.Database);
  // The wrong password contains the real one as its tail, so the two searches below catch a
  // message that quotes the whole value or just that part. The real password must not be empty,
  // because searching for an empty string always succeeds.
  const std::string wrong = "Wrong-" + Server.Password;
  connection.Parameters.SetValue("Password", wrong);
  error = ErrorOf([&] { connection.Connect(); });
  EXPECT_NE(error.find("password authentication failed"), std::string::npos) << error;
  EXPECT_EQ(error.find(wrong), std::string::npos) << error;
  EXPECT_EQ(error.find(Server.Password), std::string::npos) << error;
  EXPECT_TRUE(EndsWithText(error, kCaseNote)) << error;
  EXPECT_FALSE(connection.IsConnected());
}

TEST_F(PostgreSQLLive, PortThatIsNoWholeNumberGoesTo5432) {
  for (const char* port : {"abc", ""}) {
    TPostgreSQLConnection connection;
    SetParameters(connection, Server.Database);
    connection.Parameters.SetValue("Port", port);
    const std::string error = ErrorOf([&] { connection.Connect(); });
    // This holds whether nothing listens on 5432 or a server there turns the login down, as both
    // messages name the port. A login that succeeds on 5432 would break the test.
    EXPECT_NE(error.find("port 5432 failed"), std::string::npos) << '"' << port << "\": " << error;
  }
}

TEST_F(PostgreSQLLive, ConnectServerListsConnectableDatabasesSorted) {
  TPostgreSQLConnection connection;
  // The database named here does not exist, so the call can succeed only if ConnectServer ignores
  // this parameter.
  SetParameters(connection, "no database is needed");
  // The entry already in the list must survive in first place, which shows that ConnectServer
  // appends. With testdb and postgres that makes at least three names.
  TStringList names = {"kept"};
  connection.ConnectServer(names);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "kept");
  const TStringList listed(names.begin() + 1, names.end());
  // The comparison is by bytes, so upper-case names have to come before lower-case ones whatever
  // collation the server uses.
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_NE(std::find(listed.begin(), listed.end(), "testdb"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "postgres"), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "template0"), listed.end());
  // By default template1 accepts connections, unlike template0, so filtering on connectability
  // alone would still list it.
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "template1"), listed.end());
  EXPECT_FALSE(connection.IsConnected());

  connection.Parameters.SetValue("Password", "not it");
  TStringList none;
  const std::string error = ErrorOf([&] { connection.ConnectServer(none); });
  EXPECT_NE(error.find("password authentication failed"), std::string::npos) << error;
  EXPECT_FALSE(EndsWithText(error, kCaseNote)) << error;
  EXPECT_TRUE(none.empty());
}

TEST_F(PostgreSQLData, TextBytesAndNullRoundTrip) {
  // The serial id numbers the two rows 1 and 2 in insertion order, and the queries below rely on
  // that.
  Connection.ExecSQL("CREATE TABLE item (id serial PRIMARY KEY, name varchar(20), data bytea, note text)");
  const std::string folder = MakeTestTempDir();
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // The explicit length of 5 keeps the leading zero byte, which would otherwise end the string.
  // The sample is then 261 bytes: each byte value once, followed by characters that text escaping
  // tends to damage.
  bytes += std::string("\0\r\n'\\", 5);
  {
    // Binary mode prevents newline translation, and the enclosing block closes the file so that
    // its content is on disk before the parameter is loaded from it.
    std::ofstream out(folder + "/in.bin", std::ios::binary);
    out << bytes;
  }

  TDBQuery& q = *Connection.Query;
  const std::string name = "Größe";
  *q.GetSQL() = {"INSERT INTO item (name, data, note)", "VALUES (:name, :data, :note)"};
  q.SetParamValueByName("name", name);
  SetParamFromFile(q, "data", folder + "/in.bin", TDBFieldType::Blob);
  q.SetParamValueByName("note", TDBValue());
  q.ExecSQL();
  EXPECT_EQ(q.GetRowsAffected(), 1);

  *q.GetSQL() = {"INSERT INTO item (name, data, note) VALUES (:name, :data, :note)"};
  // This row holds empty values where the first one has a null note. The reads below check that
  // empty text and empty bytes do not come back as null.
  q.SetParamValueByName("name", "");
  q.SetParamValueByName("data", TDBValue(TDBBytes{}));
  q.SetParamValueByName("note", "");
  q.ExecSQL();
  EXPECT_EQ(q.GetRowsAffected(), 1);

  // The server holds the name in UTF-8, and statement text is converted too.
  Connection.OpenSQL("SELECT octet_length(name) AS bytes, name = 'Größ" "e' AS same, "
                     "name = convert_from('\\x4772c3b6c39f65'::bytea, 'UTF8') AS utf8 FROM item WHERE id = 1");
  // "Größe" has five characters, but ö and ß take two bytes each in UTF-8, which gives 3 + 4 = 7.
  // The utf8 column compares with bytes spelled in hex, so a conversion error made equally in
  // parameter and statement text would still show.
  EXPECT_EQ(q.FieldAsStringByName("bytes"), "7");
  EXPECT_EQ(q.FieldAsStringByName("same"), "t");
  EXPECT_EQ(q.FieldAsStringByName("utf8"), "t");

  Connection.OpenSQL("SELECT name, data, note FROM item ORDER BY id");
  EXPECT_EQ(q.FieldByName("name")->AsString(), name);
  TDBField* data = q.FieldByName("data");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->DataType, TDBFieldType::Blob);
  q.SaveFieldToFile(data, folder + "/out.bin");
  EXPECT_EQ(ReadBytes(folder + "/out.bin"), bytes);
  EXPECT_TRUE(q.IsFieldNull(q.FieldByName("note")));
  q.Next();
  ASSERT_FALSE(q.Eof());
  EXPECT_FALSE(q.IsFieldNull(q.FieldByName("name")));
  EXPECT_EQ(q.FieldByName("name")->AsString(), "");
  EXPECT_FALSE(q.IsFieldNull(q.FieldByName("note")));
  // The field pointer was fetched on the first row and is used again after Next, so it must follow
  // the cursor to the current row.
  EXPECT_FALSE(q.IsFieldNull(data));
  EXPECT_EQ(data->AsString(), "");
  q.Next();
  EXPECT_TRUE(q.Eof());
  std::filesystem::remove_all(folder);
}

TEST_F(PostgreSQLData, NamedParametersBecomeNumberedOnes) {
  TDBQuery& q = *Connection.Query;
  // A repeated name is one parameter; a cast and a literal hold none.
  *q.GetSQL() = {"SELECT :a || :b || :A || ':c' AS t, '5'::int + :n AS n"};
  // The three are a, b and n. Names match without regard to case, so setting "a" fills both :a and
  // :A, and the text becomes x, y, x and the literal ":c".
  ASSERT_EQ(q.ParamCount(), 3);
  q.SetParamValueByName("a", "x");
  q.SetParamValueByName("b", "y");
  q.SetParamValueByName("n", 37);
  q.Open();
  EXPECT_EQ(q.FieldAsStringByName("t"), "xyx:c");
  EXPECT_EQ(q.FieldByName("n")->Value, TDBValue(42));

  // With nothing bound the text is sent as written, ":=" included.
  Connection.ExecSQL("DO $$ DECLARE v int; BEGIN v := 1; END $$");
}

TEST_F(PostgreSQLData, TsQueryValuesGoThroughToTsQuery) {
  Connection.ExecSQL("CREATE TABLE doc (v tsvector, q tsquery)");
  TDBQuery& q = *Connection.Query;
  *q.GetSQL() = SplitLines(RowInsertText(
      "doc", {{"v", q.GetParamReference("v", "TSVECTOR")}, {"q", q.GetParamReference("q", "TSQUERY")}}));
  q.SetParamValueByName("v", "fat cats ate");
  q.SetParamValueByName("q", "fat & cats");
  q.ExecSQL();
  EXPECT_EQ(q.GetRowsAffected(), 1);
  // to_tsquery parsed the operator; the tsvector took the words as they were.
  Connection.OpenSQL("SELECT q::text AS q, v::text AS v FROM doc");
  // The pattern leaves out the quote after cat because the stem depends on the server's text
  // search configuration: both 'cat' and 'cats' pass.
  EXPECT_TRUE(StartsWithText(q.FieldAsStringByName("q"), "'fat' & 'cat")) << q.FieldAsStringByName("q");
  // A plain cast to tsvector does no stemming, so "cats" stays whole. PostgreSQL stores the words
  // sorted, hence the changed order.
  EXPECT_EQ(q.FieldAsStringByName("v"), "'ate' 'cats' 'fat'");
}

TEST_F(PostgreSQLData, TransactionsNestOneLevelDeep) {
  Connection.ExecSQL("CREATE TABLE t (a int)");

  Connection.StartTransaction();
  Connection.StartTransaction();
  Connection.ExecSQL("INSERT INTO t VALUES (1)");
  EXPECT_EQ(CountSeenByOthers("t"), 0);
  // One Rollback has to end the transaction although StartTransaction was called twice; the second
  // call adds no level that needs its own end.
  Connection.Rollback();
  EXPECT_EQ(CountSeenByOthers("t"), 0);
  Connection.OpenSQL("SELECT count(*) AS n FROM t");
  EXPECT_EQ(Connection.Query->FieldAsStringByName("n"), "0");
  Connection.Rollback();  // none open: nothing to do
  Connection.Commit();

  Connection.StartTransaction();
  Connection.ExecSQL("INSERT INTO t VALUES (2)");
  Connection.Commit();
  // Had the earlier nested start left a level open, this Commit would not have reached the server
  // and the other session would still count 0.
  EXPECT_EQ(CountSeenByOthers("t"), 1);

  // A failed statement leaves the transaction for Rollback to end.
  Connection.StartTransaction();
  Connection.ExecSQL("INSERT INTO t VALUES (3)");
  EXPECT_NE(ErrorOf([&] { Connection.ExecSQL("INSERT INTO missing VALUES (1)"); }).find("\"missing\" does not exist"),
            std::string::npos);
  Connection.Rollback();
  EXPECT_EQ(CountSeenByOthers("t"), 1);
  // After an error PostgreSQL rejects further statements until the transaction ends, so this query
  // working at all shows that Rollback reached the server. Row 2 remains and row 3 is gone.
  Connection.OpenSQL("SELECT count(*) AS n FROM t");
  EXPECT_EQ(Connection.Query->FieldAsStringByName("n"), "1");
}

TEST_F(PostgreSQLData, TableDataAndScriptStatementsRun) {
  TPostgreSQLScript script(&Connection);
  Connection.Settings.QUOTE = "'";
  script.Source = SplitLines(
      "CREATE TABLE \"MixedCase\" (id int, label varchar(30));\r\n"
      "CREATE FUNCTION label_of(n int) RETURNS varchar AS $BODY$\r\n"
      "BEGIN\r\n"
      "  RETURN 'it''s ' || n || ';';\r\n"
      "END;\r\n"
      "$BODY$ LANGUAGE plpgsql;\r\n"
      "INSERT INTO \"MixedCase\" VALUES (1, label_of(1));\r\n");
  script.Execute();
  // The semicolons inside the $BODY$ block must not split the function, which leaves the table,
  // the function and the insert.
  ASSERT_EQ(script.Statements.size(), 3u);
  for (const auto& statement : script.Statements) {
    std::string text = statement->Text;
    // Put the cut literals back, as the script runner does.
    for (std::size_t n = script.StringsTable.size(); n-- > 0;) {
      // Entries are restored from the highest number down, so a lower-numbered mark inside a
      // restored entry is still resolved later. Testing n before decrementing it lets the unsigned
      // counter reach 0 without wrapping.
      std::string entry = script.StringsTable[n];
      for (std::size_t at; (at = entry.find("#13#10")) != std::string::npos;) entry.replace(at, 6, "\r\n");
      // Entry 1 is marked "%s1%"; the closing percent sign keeps it from matching the start of
      // "%s10%".
      const std::string mark = "%s" + std::to_string(n) + "%";
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), entry);
    }
    Connection.ExecSQL(text);
  }

  std::unique_ptr<TDBDataSet> data = Connection.OpenTableData("\"MixedCase\"");
  ASSERT_NE(data, nullptr);
  // OpenTableData returns the data set closed, with its SELECT ready; rows arrive only after Open.
  EXPECT_FALSE(data->Active());
  EXPECT_EQ(data->SQLText(), "SELECT * FROM \"MixedCase\"");
  data->Open();
  ASSERT_FALSE(data->Eof());
  EXPECT_EQ(data->FindField("label")->AsString(), "it's 1;");
}

TEST_F(PostgreSQLData, DoublesRoundTripExactlyThroughParameters) {
  Connection.ExecSQL("CREATE TABLE num (id int, v double precision)");
  // The samples include a sum that needs 17 digits, the double right after 1, negative zero, the
  // smallest subnormal and the largest magnitude.
  const double values[] = {0.1 + 0.2, 1 + 0x1p-52, 1e308, -0.0, 0.1, 5e-324, -1.7976931348623157e308,
                           123456789.12345678, 1.0 / 3};
  TDBQuery& q = *Connection.Query;
  int id = 0;
  for (const double v : values) {
    *q.GetSQL() = {"INSERT INTO num (id, v) VALUES (:id, :v)"};
    q.SetParamValueByName("id", ++id);
    q.SetParamValueByName("v", TDBValue(v));
    q.ExecSQL();
  }
  Connection.OpenSQL("SELECT v FROM num ORDER BY id");
  for (const double v : values) {
    ASSERT_FALSE(q.Eof());
    const TDBValue read = q.FieldByName("v")->Value;
    ASSERT_TRUE(read.IsFloat()) << PostgreSQLFloatText(v);
    // Bit patterns are compared because == treats -0.0 and 0.0 as equal and would miss a lost
    // sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(read.AsFloat()), std::bit_cast<uint64_t>(v)) << PostgreSQLFloatText(v);
    q.Next();
  }
  // Whatever the server's default, the session reads doubles back exactly.
  Connection.OpenSQL("SHOW extra_float_digits");
  EXPECT_EQ(q.FieldAsStringByName("extra_float_digits"), "3");
  // The server compares the stored value with its own arithmetic, too.
  Connection.OpenSQL("SELECT v = 0.1::float8 + 0.2::float8 AS same, v = 0.3::float8 AS rounded FROM num WHERE id = 1");
  EXPECT_EQ(q.FieldAsStringByName("same"), "t");
  // In doubles 0.1 + 0.2 is 0.30000000000000004, not 0.3. A parameter rounded to 15 digits on its
  // way would swap both answers.
  EXPECT_EQ(q.FieldAsStringByName("rounded"), "f");

  const std::pair<double, const char*> texts[] = {
      {0.1 + 0.2, "0.30000000000000004"}, {-0.0, "-0"}, {1e308, "1e+308"}, {2, "2"},
      {std::numeric_limits<double>::infinity(), "Infinity"}, {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"}};
  for (const auto& [v, text] : texts) EXPECT_EQ(PostgreSQLFloatText(v), text);
}

TEST_F(PostgreSQLData, OpenRunsOneStatementOnly) {
  Connection.ExecSQL("CREATE TABLE y (a int)");
  EXPECT_NE(ErrorOf([&] { Connection.OpenSQL("SELECT 1; DROP TABLE y"); }), "(no error)");
  // The error alone does not prove that the DROP was held back, so the catalog is asked whether
  // the table still exists.
  Connection.OpenSQL("SELECT count(*) AS n FROM pg_tables WHERE tablename = 'y'");
  EXPECT_EQ(Connection.Query->FieldAsStringByName("n"), "1");
  // A script still runs whole through ExecSQL.
  Connection.ExecSQL("INSERT INTO y VALUES (1); INSERT INTO y VALUES (2)");
  Connection.OpenSQL("SELECT count(*) AS n FROM y");
  EXPECT_EQ(Connection.Query->FieldAsStringByName("n"), "2");
}

TEST_F(PostgreSQLData, DataSetKeptPastItsConnectionFailsCleanly) {
  Connection.ExecSQL("CREATE TABLE t (a int)");
  // Declared outside the block so that the data set outlives the connection that made it, which is
  // destroyed at the closing brace.
  std::unique_ptr<TDBDataSet> data;
  {
    TPostgreSQLConnection own;
    SetParameters(own, Scratch->Name());
    own.Connect();
    data = own.OpenTableData("t");
    data->Open();
    EXPECT_TRUE(data->Eof());
  }
  // Reopening must raise the driver's own message instead of reaching for the connection object
  // that no longer exists.
  EXPECT_EQ(ErrorOf([&] { data->Open(); }), "Not connected to a PostgreSQL database.");
}
