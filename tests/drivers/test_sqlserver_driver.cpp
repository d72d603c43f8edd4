// The SQL Server driver on recorded answers: version families, the FreeTDS
// connection string, transactions, parameter references, the trigger state,
// schema and database listings and the identity-insert statements.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "dbaccess/zDBBackend.h"
#include "drivers/mssqlserver/zSQLServerDriver.h"
#include "model/zTrigger.h"
#include "utils/zAppContext.h"
#include "utils/zRegistry.h"
#include "zModelTestSupport.h"
#include "zRecordedBackend.h"
#include "zTestHelpers.h"
#include "zSQLServerTestSupport.h"
#include "zTestPaths.h"

namespace {

// Checks the text the SQL Server driver builds and sends without needing a server. The fixture
// gives its connection a recording backend, which answers statements with recorded rows or
// failures and keeps the connection strings, statements, bound values and transaction calls that
// reach it. A test records its answers first, then calls the connection or a query made from it,
// and last reads the backend. The version family taken from the DBMS id steers the protocol
// version and the catalogue queries, so a test that needs another family calls SetDBID before the
// call it checks.
class SQLServerDriver : public ::testing::Test {
protected:
  // Members are built in the order they are declared, so the settings variable already names the
  // temporary file when Connection is constructed.
  SQLServerDriver() : settings_("VARLO_SETTINGS_FILE", MakeTestTempDir() + "/varlo.ini") {}
  void SetUp() override { Connection.SetDBID("mssqlserver2012"); }

  TSQLServerTargetsScope targets_;
  ScopedEnv settings_;
  std::shared_ptr<TRecordedBackend> Backend = std::make_shared<TRecordedBackend>();
  // Backend has to stay declared above this member, because the connection is built from that
  // pointer.
  TSQLServerConnection Connection{Backend};
};

// "mssql2008to2005" holds two versions and gives V2005, so the last one counts. Upper-case ids
// match as well, 2014 and 2016 fall into the V2012 family, and an id that fits no family, the
// empty one included, is Legacy.
TEST(SQLServerFamilies, TheEndOfTheTargetIdDecides) {
  const struct {
    const char* Id;
    TSQLServerFamily Family;
    // Azure and V2012 share 7.4, so this column alone could not tell the two apart; the family is
    // checked separately.
    const char* TDSVersion;
  } cases[] = {
      {"mssqlserver2012", TSQLServerFamily::V2012, "7.4"},  {"mssqlserver2014", TSQLServerFamily::V2012, "7.4"},
      {"MSSQLSERVER2016", TSQLServerFamily::V2012, "7.4"},  {"mssqlazure1", TSQLServerFamily::Azure, "7.4"},
      {"SQLAZURE1", TSQLServerFamily::Azure, "7.4"},        {"mssqlserver2008", TSQLServerFamily::V2008, "7.3"},
      {"mssqlserver2005", TSQLServerFamily::V2005, "7.2"},  {"mssql2008to2005", TSQLServerFamily::V2005, "7.2"},
      {"mssqlserver2000", TSQLServerFamily::Legacy, "7.1"}, {"mssqlserver7", TSQLServerFamily::Legacy, "7.1"},
      {"", TSQLServerFamily::Legacy, "7.1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SQLServerFamily(c.Id), c.Family) << c.Id;
    // Both sides are C strings, so the macro for comparing their characters is needed; EXPECT_EQ
    // would compare the pointers.
    EXPECT_STREQ(SQLServerTDSVersion(SQLServerFamily(c.Id)), c.TDSVersion) << c.Id;
  }
}

// A comma in the server name splits off the port, so "srv,1500" becomes Server=srv;Port=1500,
// while a named instance after a backslash stays in Server. A value with special characters is put
// in braces with each closing brace doubled: a;b}c becomes {a;b}}c}.
TEST_F(SQLServerDriver, ConnectionStringsForFreeTDS) {
  const struct {
    const char* Id;
    const char* Server;
    // The Windows mode is matched without regard to case. With an empty user name it leaves out
    // both UID and PWD, even when a password is set. The empty mode and one it does not know, such
    // as "Kerberos", are handled as server authentication.
    const char* Mode;
    const char* User;
    const char* Password;
    const char* Expected;
  } cases[] = {
      {"mssqlserver2012", "srv,1500", "", "ann", "a;b}c",
       "Driver={FreeTDS};Server=srv;Port=1500;Database=db;TDS_Version=7.4;UID=ann;PWD={a;b}}c}"},
      {"mssqlserver2012", "srv", "SQL Server Authentication", "ann", "pw",
       "Driver={FreeTDS};Server=srv;Database=db;TDS_Version=7.4;UID=ann;PWD=pw"},
      {"mssqlserver2012", "srv\\inst", "", "ann", "pw",
       "Driver={FreeTDS};Server=srv\\inst;Database=db;TDS_Version=7.4;UID=ann;PWD=pw"},
      {"mssqlazure1", "srv", "", "ann", "pw", "Driver={FreeTDS};Server=srv;Database=db;TDS_Version=7.4;UID=ann;PWD=pw"},
      {"mssqlserver2008", "srv", "", "ann", "pw",
       "Driver={FreeTDS};Server=srv;Database=db;TDS_Version=7.3;UID=ann;PWD=pw"},
      {"mssqlserver2005", "srv", "", "ann", "pw",
       "Driver={FreeTDS};Server=srv;Database=db;TDS_Version=7.2;UID=ann;PWD=pw"},
      {"mssqlserver2000", "srv", "", "ann", "pw",
       "Driver={FreeTDS};Server=srv;Database=db;TDS_Version=7.1;UID=ann;PWD=pw"},
      // Server authentication always names a login, even an empty one.
      {"mssqlserver2012", "srv", "", "", "", "Driver={FreeTDS};Server=srv;Database=db;TDS_Version=7.4;UID=;PWD="},
      // A domain login, or the Kerberos ticket without a user name.
      {"mssqlserver2012", "srv", "windows authentication", "CORP\\ann", "pw",
       "Driver={FreeTDS};Server=srv;Database=db;TDS_Version=7.4;UID=CORP\\ann;PWD=pw"},
      {"mssqlserver2012", "srv", "Windows Authentication", "", "pw",
       "Driver={FreeTDS};Server=srv;Database=db;TDS_Version=7.4"},
      {"mssqlserver2012", "srv", "Kerberos", "", "",
       "Driver={FreeTDS};Server=srv;Database=db;TDS_Version=7.4;UID=;PWD="},
  };
  for (const auto& c : cases) {
    // A new connection for each case keeps the parameters of one case out of the next.
    TSQLServerConnection connection(Backend);
    connection.SetDBID(c.Id);
    connection.Parameters.SetValue("ServerName", c.Server);
    connection.Parameters.SetValue("DatabaseName", "db");
    connection.Parameters.SetValue("AuthenticationMode", c.Mode);
    connection.Parameters.SetValue("UserName", c.User);
    connection.Parameters.SetValue("Password", c.Password);
    EXPECT_EQ(connection.GetConnectionString(true), c.Expected) << c.Id << " " << c.Server << " " << c.Mode;
  }

  Connection.Parameters.SetValue("ServerName", "srv");
  Connection.Parameters.SetValue("DatabaseName", "db");
  EXPECT_EQ(Connection.GetConnectionDescription(), "db on srv");
  Connection.Connect();
  // Connect must hand the backend the same string that GetConnectionString returns, so the cases
  // above also hold for real connects.
  EXPECT_EQ(Backend->ConnectionStrings.back(), Connection.GetConnectionString(true));
  EXPECT_TRUE(Connection.IsConnected());

  // Written last, because the expectations above need the FreeTDS driver. The next call picks the
  // new driver name up without a new connection object.
  WriteRegistryString(std::string(kAppRegistryKey) + "\\ODBC", "mssqlserver", "ODBC Driver 18 for SQL Server");
  EXPECT_TRUE(Connection.GetConnectionString(true).starts_with("Driver={ODBC Driver 18 for SQL Server};Server=srv;"));
}

// The backend sees a begin only for the first of two starts, and the first Commit ends that
// transaction. The second Commit, like the Commit and Rollback before any start, finds nothing
// open and is not passed on.
TEST_F(SQLServerDriver, TransactionsAreOneLevelDeep) {
  Connection.Commit();
  Connection.Rollback();
  EXPECT_TRUE(Backend->TransactionCalls.empty());
  Connection.StartTransaction();
  Connection.StartTransaction();
  Connection.ExecSQL("INSERT INTO T VALUES (1)");
  Connection.Commit();
  Connection.Commit();
  Connection.StartTransaction();
  Connection.ExecSQL("INSERT INTO T VALUES (2)");
  Connection.Rollback();
  EXPECT_EQ(Backend->TransactionCalls, (TStringList{"begin", "commit", "begin", "rollback"}));
  // Standing keeps only what was committed: the second INSERT went with the rollback.
  EXPECT_EQ(Backend->Standing, (std::vector<std::string>{"INSERT INTO T VALUES (1)"}));
}

// Money and binary types get a CONVERT around the parameter and HIERARCHYID a CAST, while XML and
// NVARCHAR take the bare parameter. A space in a column name cannot stand in a parameter name and
// becomes _DS_, so "Note Text" gives :Note_DS_Text.
TEST_F(SQLServerDriver, ParameterReferencesConvertMoneyAndBinaryValues) {
  auto model = NewModel("mssqlserver2012");
  TVELEntity* orders = AddNamedEntity(*model, "Orders");
  TVELAttribute* id = AddTypedAttribute(*orders, "Id", "INT");
  TVELAttribute* price = AddTypedAttribute(*orders, "Price", "MONEY");
  auto query = Connection.CreateQuery();
  EXPECT_EQ(query->BuildInsertSQL(*orders, {id, price}),
            "INSERT INTO [Orders] ([Id],[Price]) VALUES (:Id,CONVERT(money,:Price))");

  const struct {
    const char* Name;
    const char* Type;
    const char* Reference;
  } cases[] = {
      {"Fee", "SMALLMONEY", "CONVERT(smallmoney,:Fee)"},
      {"Hash", "VARBINARY", "CONVERT(varbinary(50),:Hash)"},
      {"Photo", "IMAGE", "CONVERT(image,:Photo)"},
      {"Doc", "XML", ":Doc"},
      {"Node", "HIERARCHYID", "CAST(:Node AS hierarchyid)"},
      {"Note Text", "NVARCHAR", ":Note_DS_Text"},
      {"Cost", "money", ":Cost"},
  };
  for (const auto& c : cases) {
    TVELAttribute* column = AddTypedAttribute(*orders, c.Name, c.Type);
    // The lower-case spelling is put straight into the field. The type is compared with regard to
    // case, so "money" gets no CONVERT where "MONEY" does.
    if (std::string(c.Type) == "money") column->DataType->DataType = "money";
    EXPECT_EQ(query->GetParamReference(*column), c.Reference) << c.Type;
  }
  // Only the columns passed in appear: the first list fills SET and the second WHERE, so the
  // columns added by the loop stay out.
  EXPECT_EQ(query->BuildUpdateSQL(*orders, {price}, {id}, {}), "UPDATE [Orders] SET [Price] = CONVERT(money,:Price) WHERE [Id] = :Id");
}

TEST_F(SQLServerDriver, ParameterValuesAndFiles) {
  auto query = Connection.CreateQuery();
  // The two parameters come from the names in this text, so it must be in place before they are
  // set or looked up.
  query->GetSQL()->push_back("UPDATE T SET Flag = :Flag, Photo = :Photo");
  query->SetParamValueByName("Flag", true);
  TDBValue value;
  query->GetParamValue(query->FindParam("Flag"), value);
  // A Boolean is held as a number: true reads back as 1 and is bound as Flag=1.
  EXPECT_EQ(value, TDBValue(1));

  const std::string file = MakeTestTempDir() + "/photo.bin";
  // The length is given because the data ends in a zero byte, which a plain C string would lose.
  WriteBytes(file, std::string("\x89PNG\0", 5));
  TDBParam* photo = query->FindParam("Photo");
  // Starts as a different type, so that the check below proves that loading the file sets it.
  photo->DataType = TDBFieldType::Memo;
  query->LoadParamFromFile(photo, file, TDBFieldType::Blob);
  EXPECT_EQ(photo->DataType, TDBFieldType::Blob);
  EXPECT_EQ(photo->Value, TDBValue(TDBBytes{std::string("\x89PNG\0", 5)}));
  // A null parameter must be accepted without any effect; the statement below still binds just the
  // two values.
  query->LoadParamFromFile(nullptr, file, TDBFieldType::Blob);

  query->ExecSQL();
  ASSERT_EQ(Backend->Received.size(), 1u);
  // Eleven is the six characters of "Photo=" plus the five bytes of the file.
  EXPECT_EQ(Backend->Received[0].BoundParams, (TStringList{"Flag=1", std::string("Photo=\x89PNG\0", 11)}));
}

// The connection is set to 2000 and the model to 2012, and the Legacy statement is the one sent,
// so the connection's id decides. The quote in the trigger name is doubled inside the SQL literal.
TEST_F(SQLServerDriver, TriggerStateReadsTheFamilysCatalogue) {
  Connection.SetDBID("mssqlserver2000");
  auto model = NewModel("mssqlserver2012");
  TVELEntity* table = AddNamedEntity(*model, "T");
  auto* trigger = table->AddChild<TVELTrigger>(false);
  trigger->Name = "Log'Upd";
  const std::string legacy = SQLServerTriggerStateSQL(TSQLServerFamily::Legacy, "Log'Upd");
  EXPECT_TRUE(legacy.starts_with("SELECT o.name as re_triggername, OBJECTPROPERTY(o.ID, 'EXECISTRIGGERDISABLED') AS "
                                 "re_disabled  FROM sysobjects o INNER JOIN syscomments m ON o.id = m.id "))
      << legacy;
  EXPECT_TRUE(legacy.ends_with("WHERE o.type = 'TR' AND (o.name = 'Log''Upd') ")) << legacy;

  // No rows are recorded yet, and an answer without rows counts as not disabled.
  EXPECT_FALSE(Connection.IsTriggerDisabled(trigger));
  EXPECT_EQ(Backend->ReceivedTexts(), (TStringList{legacy}));
  Backend->RecordRows(legacy, {"re_triggername", "re_disabled"}, {{"Log'Upd", "1"}});
  EXPECT_TRUE(Connection.IsTriggerDisabled(trigger));
  // Recording the same statement again replaces its answer, so "0" is now read where "1" was.
  Backend->RecordRows(legacy, {"re_triggername", "re_disabled"}, {{"Log'Upd", "0"}});
  EXPECT_FALSE(Connection.IsTriggerDisabled(trigger));

  // Azure reads the trigger text from sys.all_sql_modules, while the three families below share
  // one statement on sys.syscomments.
  EXPECT_NE(SQLServerTriggerStateSQL(TSQLServerFamily::Azure, "x").find(" INNER JOIN sys.all_sql_modules AS m ON"),
            std::string::npos);
  for (TSQLServerFamily family : {TSQLServerFamily::V2012, TSQLServerFamily::V2008, TSQLServerFamily::V2005})
    EXPECT_EQ(SQLServerTriggerStateSQL(family, "x"),
              "SELECT o.name AS re_triggername, OBJECTPROPERTY(o.ID, 'EXECISTRIGGERDISABLED') AS re_disabled  FROM "
              "sys.sysobjects AS o  INNER JOIN sys.syscomments AS m ON o.id = m.id INNER JOIN  sys.objects ON o.id = "
              "sys.objects.object_id INNER JOIN  sys.schemas ON sys.objects.schema_id = sys.schemas.schema_id  WHERE "
              "(o.type = 'TR') AND (o.name = 'x') ");
}

TEST_F(SQLServerDriver, SchemaNamesClearTheListAndFailQuietly) {
  const std::string statement = "select name from sys.schemas WHERE principal_id = 1";
  // Starts with an entry, to show that old contents go. The list runs from "old" to "dbo" and
  // "sales", and then to empty when the query fails.
  TStringList list{"old"};
  Backend->RecordRows(statement, {"name"}, {{"dbo"}, {"sales"}});
  Connection.GetSchemaNames(list);
  EXPECT_EQ(list, (TStringList{"dbo", "sales"}));
  Backend->FailOn(statement, "Invalid object name 'sys.schemas'.");
  EXPECT_NO_THROW(Connection.GetSchemaNames(list));
  EXPECT_TRUE(list.empty());
}

// DatabaseName is set to "shop" on purpose: the string used for listing must leave it out, so that
// a server can be browsed before a database is chosen.
TEST_F(SQLServerDriver, ConnectServerListsDatabasesWithoutNamingOne) {
  Connection.Parameters.SetValue("ServerName", "srv");
  Connection.Parameters.SetValue("DatabaseName", "shop");
  Backend->RecordRows("SELECT name FROM sys.databases ORDER BY name", {"name"}, {{"master"}, {"shop"}});
  // Both catalogue queries have an answer with different names, so the result shows which one was
  // sent.
  Backend->RecordRows("SELECT name FROM master.dbo.sysdatabases ORDER BY name", {"name"}, {{"pubs"}});
  TStringList list;
  Connection.ConnectServer(list);
  EXPECT_EQ(list, (TStringList{"master", "shop"}));
  ASSERT_EQ(Backend->ConnectionStrings.size(), 1u);
  EXPECT_EQ(Backend->ConnectionStrings[0].find("Database"), std::string::npos) << Backend->ConnectionStrings[0];

  Connection.SetDBID("mssqlserver7");
  Connection.ConnectServer(list);
  // ConnectServer appends to the list and does not clear it, unlike GetSchemaNames: the first two
  // names are left from the call before.
  EXPECT_EQ(list, (TStringList{"master", "shop", "pubs"}));
}

TEST_F(SQLServerDriver, IdentityInsertAndTableData) {
  // The table name goes into the statement as given, without brackets added, so a caller passes it
  // already quoted where it needs quoting.
  EXPECT_EQ(Connection.GetBeforeInsertDataSQL("T"), "SET IDENTITY_INSERT T ON");
  EXPECT_EQ(Connection.GetAfterInsertDataSQL("T"), "SET IDENTITY_INSERT T OFF");
  Connection.BeforeInsertData("[dbo].[T]");
  Connection.AfterInsertData("[dbo].[T]");
  auto data = Connection.OpenTableData("[dbo].[T]");
  ASSERT_NE(data, nullptr);
  // The SELECT is sent once in all, after both identity statements.
  data->Open();
  EXPECT_EQ(Backend->ReceivedTexts(), (TStringList{"SET IDENTITY_INSERT [dbo].[T] ON", "SET IDENTITY_INSERT [dbo].[T] OFF",
                                                   "SELECT * FROM [dbo].[T]"}));
}

}  // namespace
