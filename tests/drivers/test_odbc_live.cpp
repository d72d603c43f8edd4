// The ODBC backend live, through unixODBC with the drivers that
// tests/with-db-servers.sh names in its own odbcinst.ini: psqlODBC on the
// PostgreSQL server and MariaDB's ODBC driver on the MariaDB server, each in
// a database of its own, driven through the SQL Server driver's connection
// and queries (which stand on the backend alone). FreeTDS and the DB2 name
// are tried for their failures: no SQL Server or DB2 runs here.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "drivers/db2/zDB2Driver.h"
#include "drivers/mssqlserver/zSQLServerDriver.h"
#include "drivers/odbc/zODBCBackend.h"
#include "utils/zAppContext.h"
#include "utils/zRegistry.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// Skips, or fails under CI, without the run's odbcinst.ini.
bool HaveODBCDrivers(std::string& reason) {
  // On a false return, reason holds the text that the caller prints. On true it is left untouched.
  std::string folder;
  if (!ReadEnvironmentText("ODBCSYSINI", folder)) {
    reason = "ODBCSYSINI is not set (./test.sh writes an odbcinst.ini through tests/with-db-servers.sh)";
    return false;
  }
  const std::string ini = ReadBytes(folder + "/odbcinst.ini");
  // The section names match what the tests ask for: two of them are the names SetUp passes to
  // AddDriver below, in brackets. A driver renamed in the ini must be renamed in both places, or
  // the tests skip locally and fail under CI.
  for (const char* section : {"[FreeTDS]", "[PostgreSQL Unicode]", "[MariaDB Unicode]"})
    if (ini.find(section) == std::string::npos) {
      reason = std::string("the run's odbcinst.ini names no ") + section + " driver";
      return false;
    }
  return true;
}

// This is a macro because FAIL and GTEST_SKIP return from the function they stand in. Written
// inside SetUp, they leave SetUp itself, and GoogleTest then does not run the test body. In a
// helper function they would end just the helper, and SetUp would go on to connect.
#define REQUIRE_ODBC()                                   \
  do {                                                   \
    std::string reason_;                                 \
    if (!HaveODBCDrivers(reason_)) {                     \
      if (RunningInCI()) FAIL() << reason_;              \
      GTEST_SKIP() << reason_;                           \
    }                                                    \
  } while (false)

// A loopback port nothing listens on.
int ClosedLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  // The empty braces zero the port as well, and binding to port 0 makes the kernel pick a free
  // one.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // getsockname reads back the port the kernel chose. Closing the socket then frees it, so a later
  // connect to that port is refused, as long as no other process has taken it meanwhile.
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

enum class TODBCSystem { PostgreSQL, MariaDB };

// What differs between the two servers is kept here as data, so one test body serves both. SetUp
// builds the table from the two type names, and the tests compare against the last two fields.
struct TODBCSystemCase {
  TODBCSystem System;
  const char* Blob;         // the binary column type
  const char* Double;       // the double column type
  const char* SyntaxState;  // SQLSTATE of a syntax error
  const char* PaddedCode;   // CHAR(5) 'ab' as read back: MariaDB drops the blanks
};

class ODBCLive : public ::testing::TestWithParam<TODBCSystemCase> {
protected:
  // Connects in steps that depend on one another: check the drivers, find the server, create the
  // scratch database, then build the connection string that names that database, connect, and
  // create the items table. A skip or failure on the way returns early, and GoogleTest still calls
  // TearDown, so Disconnect also runs on a connection that was never opened.
  void SetUp() override {
    REQUIRE_ODBC();
    const bool pg = GetParam().System == TODBCSystem::PostgreSQL;
    TPgTestServer pgServer;
    TMyTestServer myServer;
    // The conditional looks up just the server this parameter needs, so a PostgreSQL case does not
    // depend on MariaDB running, nor the other way round.
    if (pg ? !FindPgTestServer(pgServer) : !FindMyTestServer(myServer)) {
      const char* reason = "no test server (./test.sh starts them through tests/with-db-servers.sh)";
      if (RunningInCI()) FAIL() << reason;
      GTEST_SKIP() << reason;
    }
    TODBCConnectionString text;
    if (pg) {
      pgScratch_ = std::make_unique<TPgScratchDatabase>(pgServer, "odbc_" + CurrentTestName());
      text.AddDriver("PostgreSQL Unicode");
      text.Add("Server", pgServer.Host);
      text.Add("Port", pgServer.Port);
      text.Add("Database", pgScratch_->Name());
      text.Add("UID", pgServer.User);
      text.Add("PWD", pgServer.Password);
      // bytea as the long binary type, so both binary types bind to it.
      text.Add("ByteaAsLongVarBinary", "1");
      // The plain password is kept beside the connection string because the wrong-password test
      // has to find it inside that text again.
      Password = pgServer.Password;
    } else {
      myScratch_ = std::make_unique<TMyScratchDatabase>(myServer, "odbc_" + CurrentTestName());
      text.AddDriver("MariaDB Unicode");
      // "localhost" would mean the socket.
      text.Add("Server", "127.0.0.1");
      text.Add("Port", myServer.Port);
      text.Add("Database", myScratch_->Name());
      text.Add("UID", myServer.User);
      text.Add("PWD", myServer.Password);
      Password = myServer.Password;
    }
    ConnectionString = text.Text();
    // The backend is connected directly with the ODBC text, not through Connection.Connect().
    // Connection holds the same backend object, so its statements run on this session.
    Backend->Connect(ConnectionString);
    Connection.ExecSQL(std::string("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(100), qty INTEGER, "
                                   "price ") +
                       GetParam().Double + ", note TEXT, data " + GetParam().Blob + ", code CHAR(5))");
  }
  // Members are destroyed in reverse order of declaration, so the scratch databases go before
  // Connection does. Disconnecting here, ahead of that, makes sure this session is no longer on a
  // database when its scratch object is destroyed.
  void TearDown() override { Connection.Disconnect(); }

  int64_t Count() {
    Connection.OpenSQL("SELECT COUNT(*) AS n FROM items");
    return Connection.Query->FieldByName("n")->Value.AsInteger();
  }

  // Must be declared before Connection, whose initializer takes this pointer.
  std::shared_ptr<TODBCBackend> Backend = std::make_shared<TODBCBackend>();
  TSQLServerConnection Connection{Backend};
  std::string ConnectionString, Password;

private:
  std::unique_ptr<TPgScratchDatabase> pgScratch_;
  std::unique_ptr<TMyScratchDatabase> myScratch_;
};

TEST_P(ODBCLive, ValuesRoundTripThroughNamedParameters) {
  const std::string dir = MakeTestTempDir();
  // The explicit length 8 keeps the zero bytes: without it the string would end at the first one
  // and be empty. With the 300 filler bytes the value is 308 bytes long and holds zeros at the
  // start, in the middle and at the end of its first part.
  const std::string blob = std::string("\x00\x01\xFF\x00zip\x00", 8) + std::string(300, '\x7F');
  WriteBytes(dir + "/blob.bin", blob);
  const std::string umlauts = "Größe";
  std::string longText;
  for (int i = 0; longText.size() < 20000; ++i) longText += "line " + std::to_string(i) + " été;";
  longText.resize(20000);

  auto insert = Connection.CreateQuery();
  insert->GetSQL()->push_back("INSERT INTO items (id, name, qty, price, note, data) VALUES (:id, :name, :qty, :price, "
                              ":note, :data)");
  insert->SetParamValueByName("id", 1);
  insert->SetParamValueByName("name", umlauts);
  // A default-constructed TDBValue stands for NULL, here for an integer column and in the second
  // row for a text and a binary one.
  insert->SetParamValueByName("qty", TDBValue());
  insert->SetParamValueByName("price", 2.5);
  insert->SetParamValueByName("note", longText);
  insert->LoadParamFromFile(insert->FindParam("data"), dir + "/blob.bin", TDBFieldType::Blob);
  insert->ExecSQL();
  EXPECT_EQ(insert->GetRowsAffected(), 1);
  // NULL and the empty text stay apart.
  insert->SetParamValueByName("id", 2);
  insert->SetParamValueByName("name", "");
  insert->SetParamValueByName("qty", 7);
  insert->SetParamValueByName("note", TDBValue());
  insert->SetParamValueByName("data", TDBValue());
  insert->ExecSQL();

  auto select = Connection.CreateQuery();
  // ":name" inside the literal is text, not a parameter.
  select->GetSQL()->push_back("SELECT id, name, qty, price, note, data, ':name' AS lit FROM items WHERE id = :id");
  EXPECT_EQ(select->ParamCount(), 1);
  select->SetParamValueByName("id", 1);
  select->Open();
  ASSERT_FALSE(select->Eof());
  EXPECT_EQ(select->FieldByName("NAME")->AsString(), umlauts);  // any case finds the column
  EXPECT_TRUE(select->FieldByName("qty")->IsNull());
  EXPECT_EQ(select->FieldByName("price")->Value.AsFloat(), 2.5);
  EXPECT_EQ(select->FieldByName("note")->AsString(), longText);
  EXPECT_EQ(select->FieldByName("data")->AsString(), blob);
  EXPECT_EQ(select->FieldByName("lit")->AsString(), ":name");
  EXPECT_EQ(select->FieldByName("id")->Value.AsInteger(), 1);

  // The same query is opened again without a Close, so Open has to run the statement anew with the
  // changed id and replace the rows of the first run.
  select->SetParamValueByName("id", 2);
  select->Open();
  ASSERT_FALSE(select->Eof());
  EXPECT_FALSE(select->FieldByName("name")->IsNull());
  EXPECT_EQ(select->FieldByName("name")->AsString(), "");
  EXPECT_TRUE(select->FieldByName("note")->IsNull());
  EXPECT_TRUE(select->FieldByName("data")->IsNull());
  EXPECT_EQ(select->FieldByName("qty")->Value.AsInteger(), 7);

  // A statement without bound parameters goes as written.
  auto update = Connection.CreateQuery();
  // The new value 3 differs from both old ones, NULL and 7. So the count is 2 whether a server
  // reports the rows it matched or the rows it really changed.
  update->GetSQL()->push_back("UPDATE items SET qty = 3");
  update->ExecSQL();
  EXPECT_EQ(update->GetRowsAffected(), 2);
  // A row-returning statement run by ExecSQL can be read.
  update->Close();
  *update->GetSQL() = {"SELECT qty FROM items ORDER BY id"};
  update->ExecSQL();
  ASSERT_FALSE(update->Eof());
  EXPECT_EQ(update->FieldByName("QTY")->Value.AsInteger(), 3);
}

TEST_P(ODBCLive, TransactionsAndErrors) {
  Connection.Commit();  // harmless outside a transaction
  Connection.StartTransaction();
  Connection.ExecSQL("INSERT INTO items (id) VALUES (1)");
  Connection.Rollback();
  EXPECT_EQ(Count(), 0);
  // The second StartTransaction must not open a nested level: a single Commit makes the row
  // permanent, and the Rollback after it finds nothing to undo.
  Connection.StartTransaction();
  Connection.StartTransaction();
  Connection.ExecSQL("INSERT INTO items (id) VALUES (2)");
  Connection.Commit();
  EXPECT_EQ(Count(), 1);
  Connection.Rollback();
  EXPECT_EQ(Count(), 1);

  const std::string message = ErrorOf([&] { Connection.ExecSQL("SELEC 1"); });
  EXPECT_NE(message.find(std::string("SQLSTATE ") + GetParam().SyntaxState), std::string::npos) << message;
  // The session is still usable after the error.
  EXPECT_EQ(Count(), 1);
}

TEST_P(ODBCLive, DecimalsWithAScaleOrPastEighteenDigitsReadAsText) {
  // One column for each way a decimal is read. 12.5 with scale 2 becomes the text "12.50", keeping
  // its last zero. 42 with scale 0 and 10 digits becomes an integer. The 20-digit number is larger
  // than 9223372036854775807, the top of a signed 64-bit integer, so it stays text.
  Connection.OpenSQL("SELECT CAST(12.5 AS DECIMAL(10,2)) AS scaled, CAST(42 AS DECIMAL(10,0)) AS whole, "
                     "CAST(12345678901234567890 AS DECIMAL(20,0)) AS big");
  const TDBField* scaled = Connection.Query->FieldByName("scaled");
  const TDBField* whole = Connection.Query->FieldByName("whole");
  const TDBField* big = Connection.Query->FieldByName("big");
  ASSERT_TRUE(scaled && whole && big);
  EXPECT_EQ(scaled->Value, TDBValue("12.50"));
  EXPECT_EQ(whole->Value, TDBValue(42));
  EXPECT_EQ(big->Value, TDBValue("12345678901234567890"));
}

TEST_P(ODBCLive, FixedLengthTextsReadAsTheServerKeepsThem) {
  Connection.ExecSQL("INSERT INTO items (id, code) VALUES (1, 'ab')");
  Connection.OpenSQL("SELECT code FROM items");
  EXPECT_EQ(Connection.Query->FieldByName("code")->AsString(), GetParam().PaddedCode);
}

TEST_P(ODBCLive, AWrongPasswordIsNotRepeatedInTheMessage) {
  TODBCBackend other;
  // The semicolon separates the pairs of a connection string, so this password has to pass through
  // Value() to reach the driver as one piece.
  const std::string wrong = "Wr0ng;Pass";
  std::string text = ConnectionString;
  // The 4 is the length of "PWD=". The search needs the real password to stand unquoted in the
  // string; if it is not found, replace throws std::out_of_range.
  text.replace(text.find("PWD=" + Password), 4 + Password.size(), "PWD=" + TODBCConnectionString::Value(wrong, false));
  const std::string message = ErrorOf([&] { other.Connect(text); });
  EXPECT_NE(message, "(no error)");
  EXPECT_EQ(message.find(wrong), std::string::npos) << message;
  // The key is looked for as well as the value, so a message that quotes the connection string is
  // caught even if the password in it was changed or cut.
  EXPECT_EQ(message.find("PWD"), std::string::npos) << message;
  EXPECT_FALSE(other.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Drivers, ODBCLive,
                         ::testing::Values(TODBCSystemCase{TODBCSystem::PostgreSQL, "BYTEA", "DOUBLE PRECISION",
                                                           "42601", "ab   "},
                                           TODBCSystemCase{TODBCSystem::MariaDB, "LONGBLOB", "DOUBLE", "42000", "ab"}),
                         [](const ::testing::TestParamInfo<TODBCSystemCase>& info) {
                           // GoogleTest appends this name to the test's name, so it must be unique
                           // in the suite and made of letters, digits and underscores.
                           return info.param.System == TODBCSystem::PostgreSQL ? std::string("PostgreSQL")
                                                                               : std::string("MariaDB");
                         });

class ODBCFailures : public ::testing::Test {
protected:
  void SetUp() override { REQUIRE_ODBC(); }
  ScopedEnv settings_{"VARLO_SETTINGS_FILE", MakeTestTempDir() + "/varlo.ini"};
};

TEST_F(ODBCFailures, FreeTDSToAClosedPortSaysSoWithoutThePassword) {
  TSQLServerConnection connection(std::make_shared<TODBCBackend>());
  connection.SetDBID("");
  // SQL Server drivers take the port after a comma in the server name, not after a colon.
  connection.Parameters.SetValue("ServerName", "127.0.0.1," + std::to_string(ClosedLoopbackPort()));
  connection.Parameters.SetValue("DatabaseName", "shop");
  connection.Parameters.SetValue("UserName", "sa");
  connection.Parameters.SetValue("Password", "S3cret;pw");
  const std::string message = ErrorOf([&] { connection.Connect(); });
  // 08S01 is the SQLSTATE for a failed communication link, which shows that the driver was loaded
  // and the attempt got as far as the network.
  EXPECT_NE(message.find("08S01"), std::string::npos) << message;
  // Searching for the part before the semicolon also catches a message in which the password was
  // broken off at that character.
  EXPECT_EQ(message.find("S3cret"), std::string::npos) << message;
  EXPECT_EQ(message.find("PWD"), std::string::npos) << message;
  EXPECT_FALSE(connection.IsConnected());
}

TEST_F(ODBCFailures, ADB2DriverTheDriverManagerLacksRaisesItsMessageAndTheHint) {
  // The connection takes its driver name from this setting. No section of that name is among the
  // run's drivers, so the driver manager itself refuses, which is why its own prefix is expected
  // in the message below.
  WriteRegistryString(std::string(kAppRegistryKey) + "\\ODBC", "db2", "IBM DB2 ODBC DRIVER (not installed)");
  TDB2Connection connection(std::make_shared<TODBCBackend>());
  connection.Parameters.SetValue("Databasename", "SAMPLE");
  connection.Parameters.SetValue("UserName", "db2inst1");
  connection.Parameters.SetValue("PassWord", "S3cret");
  const std::string message = ErrorOf([&] { connection.Connect(); });
  EXPECT_NE(message.find("[unixODBC][Driver Manager]"), std::string::npos) << message;
  EXPECT_TRUE(message.ends_with(";\r\nFor connecting to DB2 you need to install the DB2 client software.  You can "
                                "download it as part of DB2 express software for free, search for DB2 express "
                                "download on the internet."))
      << message;
  EXPECT_EQ(message.find("S3cret"), std::string::npos) << message;
}

}  // namespace
