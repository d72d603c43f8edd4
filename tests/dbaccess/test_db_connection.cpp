/*
 * Checks what a database connection does apart from a full import: loading target definitions,
 * listing catalogue names, filtering names by masks, sending statements and reporting added
 * objects. Most tests follow one path: a statement text is put into RevEngSQL or built by the
 * method under test, an answer is recorded under exactly that text, and the result is compared
 * with the statements the connection noted. The answer has to be recorded before the call. The
 * last test needs no connection and compares the advice for an empty import by driver name and
 * object count.
 */
#include <gtest/gtest.h>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBScript.h"
#include "model/zNamedObject.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "zRecordedDriver.h"
#include "zTestPaths.h"
#include "zTestHelpers.h"

namespace {

// The fixture definitions as the data folder while a test runs.
class TFixtureDefinitions {
public:
  // The data folder is held by the application context, which all tests share. The object must
  // exist before SetDBID reads a definition, and its destructor lifts the override so that later
  // tests do not see the fixtures.
  TFixtureDefinitions() { AppContext().SetDataRootOverride(FixturesDir() + "/"); }
  ~TFixtureDefinitions() { AppContext().SetDataRootOverride(""); }
};

// Serves both as the statement to send and as the key of its recorded answer, so the two cannot
// drift apart. Its column aliases are in lower case, unlike the heads of the other listings.
const char* const kTableNames = "SELECT table_schema AS re_schemaname, table_name AS re_tablename FROM t";

}  // namespace

TEST(DBConnection, StartsEmpty) {
  TRecordedConnection c;
  EXPECT_EQ(c.DBID(), "");
  EXPECT_FALSE(c.Settings.enableschemas);
  EXPECT_EQ(c.Parameters.Count(), 0);
  EXPECT_TRUE(c.SelectedObjects.empty());
  EXPECT_EQ(c.EmptyStringMarker, "");
  EXPECT_TRUE(c.ContinueOnError);
  EXPECT_TRUE(c.IsConnected());
  EXPECT_EQ(c.MapSortOption("desc"), "DESC");
  EXPECT_NE(c.Restructure, nullptr);
}

TEST(DBConnection, SetDBIDLoadsOnlyNewIds) {
  TFixtureDefinitions definitions;
  TRecordedConnection c;
  int loads = 0;
  // The handler is set before the first SetDBID so that the first load is counted too.
  c.Settings.OnLoaded = [&](TVELDatabaseSettings*) { ++loads; };
  c.SetDBID("full");
  c.SetDBID("full");
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(c.Settings.dbmsname, "Full Test SQL 1");
  EXPECT_TRUE(c.Settings.enableschemas);
  c.SetDBID("poor");
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(c.Settings.dbmsname, "Poor Test Files 2");
  // An empty id keeps the definition that was loaded.
  c.SetDBID("");
  EXPECT_EQ(c.DBID(), "");
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(c.Settings.dbmsname, "Poor Test Files 2");
  // The new id is compared with the current one, which is empty by now, and not with the
  // definition still held in Settings. "poor" is therefore loaded a second time.
  c.SetDBID("poor");
  EXPECT_EQ(loads, 3);
}

TEST(DBConnection, TableNamesWithAndWithoutSchema) {
  TRecordedConnection c;
  c.RevEngSQL[rqTableNames] = kTableNames;
  // The rows cover a schema with blanks around it, an empty one, a null one and a repeated table.
  // The blanks are trimmed, empty and null both leave out the dot, and the repeated name stays in
  // the list twice.
  c.RecordRows(kTableNames, {"re_schemaname", "re_tablename"},
               {{" dbo ", "Customer"}, {"", "Orders"}, {kRecordedNull, "Items"}, {"dbo", "Customer"}});
  // The entry already in the list shows that a listing appends and does not clear what the caller
  // had.
  TStringList names = {"earlier"};
  c.GetTableNames(names, false);
  EXPECT_EQ(names, (TStringList{"earlier", "dbo.Customer", "Orders", "Items", "dbo.Customer"}));
  names.clear();
  c.GetTableNames(names, true);
  EXPECT_EQ(names, (TStringList{"Customer", "Orders", "Items", "Customer"}));

  TStringList schemas = {"dbo", "sales"};
  // No statement is set for schemas, so the list comes back as it went in.
  c.GetSchemaNames(schemas);
  EXPECT_EQ(schemas, (TStringList{"dbo", "sales"}));
}

// A kind without a statement is no error. The lists stay as they were and not even a query object
// is made, which is what the count of zero checks; the insert hooks behave the same while their
// SQL is empty.
TEST(DBConnection, KindsWithoutStatementAddNothingAndMakeNoQuery) {
  TRecordedConnection c;
  TStringList list = {"kept"};
  c.GetTableNames(list, false);
  c.GetViewNames(list, false);
  c.GetProcedureNames(list, false);
  c.GetSequenceNames(list, false);
  c.GetDomainNames(list, false);
  c.GetRelationshipNames(list, false);
  c.GetSchemaNames(list);
  EXPECT_EQ(list, TStringList{"kept"});
  c.BeforeInsertData("T");
  c.AfterInsertData("T");
  EXPECT_EQ(c.QueriesMade, 0);
  EXPECT_TRUE(c.Received.empty());
}

TEST(DBConnection, OtherListingsReadTheirColumns) {
  TRecordedConnection c;
  c.RevEngSQL[rqViews] = "views";
  c.RecordRows("views", {"RE_VIEWNAME", "RE_SCHEMANAME"}, {{"v1", "s"}});
  c.RevEngSQL[rqRelationships] = "rels";
  // The result names the parent first although the rows start with the child. In the second row
  // the child has no schema, and then the parent's "s" is left out too, giving "Orders.ID -
  // Items.OrderID".
  c.RecordRows("rels",
               {"RE_CHILDSCHEMA", "RE_CHILD", "RE_CHILDCOLUMN", "RE_PARENTSCHEMA", "RE_PARENT", "RE_PARENTCOLUMN"},
               {{"s", "Orders", "CustID", "s", "Customer", "ID"}, {"", "Items", "OrderID", "s", "Orders", "ID"}});
  TStringList views, rels, bare;
  c.GetViewNames(views, false);
  c.GetRelationshipNames(rels, false);
  c.GetRelationshipNames(bare, true);
  EXPECT_EQ(views, TStringList{"s.v1"});
  EXPECT_EQ(rels, (TStringList{"s.Customer.ID - s.Orders.CustID", "Orders.ID - Items.OrderID"}));
  EXPECT_EQ(bare, (TStringList{"Customer.ID - Orders.CustID", "Orders.ID - Items.OrderID"}));
}

TEST(DBConnection, NameMasksOfCallerAndDriver) {
  TRecordedConnection c;
  for (const char* name : {"Apple", "Cherry", "ORDERS_TMP"}) EXPECT_TRUE(c.NameAccepted(name)) << name;

  // A name passes if the caller's or the driver's include mask matches. The blanks around "A*" are
  // ignored, and "banana" matches "B*" regardless of case.
  c.IncludeMasks = " A* ";
  c.DriverIncludeMasks = "B*";
  EXPECT_TRUE(c.NameAccepted("Apple"));
  EXPECT_TRUE(c.NameAccepted("banana"));
  EXPECT_FALSE(c.NameAccepted("Cherry"));

  // The trailing semicolon does no harm. ORDERS_TMP matches the include mask as well as the
  // exclude mask, and the exclude mask wins.
  c.IncludeMasks = "O*;";
  c.DriverIncludeMasks = "";
  c.ExcludeMasks = "*_TMP";
  EXPECT_TRUE(c.NameAccepted("ORDERS"));
  EXPECT_FALSE(c.NameAccepted("ORDERS_TMP"));

  c.IncludeMasks = "";
  c.ExcludeMasks = "";
  // The driver's exclude mask works without any mask from the caller, and without include masks
  // the other names are accepted.
  c.DriverExcludeMasks = "*_TMP";
  EXPECT_FALSE(c.NameAccepted("ORDERS_TMP"));
  EXPECT_TRUE(c.NameAccepted("Cherry"));
}

TEST(DBConnection, StatementsGoOutExactlyAsBuilt) {
  TRecordedConnection c;
  // In strict mode a statement without a recorded answer raises an error, so a text that differs
  // by one character cannot pass unnoticed.
  c.Strict = true;
  c.RecordRows("SELECT COUNT(*) FROM [Order %s Details]", {"COUNT"}, {{"42"}});
  // The table name is put in as given, never read as a format.
  EXPECT_EQ(c.GetRecordCount("[Order %s Details]"), 42);
  c.Record("DELETE FROM T", {});
  c.EmptyTable("T");
  // These texts are sent as they stand; the table name handed to the hooks is not worked into
  // them.
  c.BeforeInsertSQL = "SET IDENTITY_INSERT T ON";
  c.AfterInsertSQL = "SET IDENTITY_INSERT T OFF";
  c.Record(c.BeforeInsertSQL, {});
  c.Record(c.AfterInsertSQL, {});
  c.BeforeInsertData("T");
  c.AfterInsertData("T");
  EXPECT_EQ(c.ReceivedTexts(), (TStringList{"SELECT COUNT(*) FROM [Order %s Details]", "DELETE FROM T",
                                            "SET IDENTITY_INSERT T ON", "SET IDENTITY_INSERT T OFF"}));
  // Counting opens its statement because it needs the row back, while emptying a table just
  // executes. Four statements make four queries, as none is used again.
  EXPECT_TRUE(c.Received[0].Opened);
  EXPECT_FALSE(c.Received[1].Opened);
  EXPECT_EQ(c.QueriesMade, 4);

  EXPECT_EQ(ErrorOf([&] { c.ExecSQL("DROP TABLE X"); }),
            "The recorded driver knows no statement \"DROP TABLE X\".");
  // The driver's message reaches the caller unchanged, with nothing put in front of it.
  c.FailOn("DELETE FROM Locked", "table is locked");
  EXPECT_EQ(ErrorOf([&] { c.EmptyTable("Locked"); }), "table is locked");
  // A failing listing hands its error on (and frees its query: the sanitized
  // run checks that).
  c.RevEngSQL[rqTableNames] = kTableNames;
  c.FailOn(kTableNames, "no catalogue");
  TStringList names;
  EXPECT_EQ(ErrorOf([&] { c.GetTableNames(names, false); }), "no catalogue");
  EXPECT_TRUE(names.empty());
}

TEST(DBConnection, OpenSQLLeavesRowsOnTheOwnQuery) {
  TRecordedConnection c;
  // The recorded text has \r\n where the call below passes \n: the statement is split into lines
  // and joined again with \r\n before it is sent.
  c.RecordRows("SELECT a\r\nFROM t", {"A"}, {{"1"}, {"2"}});
  c.OpenSQL("SELECT a\nFROM t");
  std::vector<std::string> values;
  for (; !c.Query->Eof(); c.Query->Next()) values.push_back(c.Query->FieldAsStringByName("a"));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2"}));
}

// DoObjectAdded accepts any object but passes on just the named ones. Null and the plain object
// are dropped without an error, so a handler need not check for them.
TEST(DBConnection, ObjectAddedOnlyForNamedObjects) {
  TRecordedConnection c;
  TVELNamedObject object(nullptr);
  TVELObject plain;
  c.DoObjectAdded(&object);  // no handler: nothing happens
  std::vector<TVELNamedObject*> seen;
  c.OnObjectAdded = [&](TVELNamedObject* o) { seen.push_back(o); };
  c.DoObjectAdded(nullptr);
  c.DoObjectAdded(&plain);
  c.DoObjectAdded(&object);
  EXPECT_EQ(seen, std::vector<TVELNamedObject*>{&object});
}

TEST(DBConnection, ScriptsAreTheContractsUnlessADriverSaysOtherwise) {
  TRecordedConnection c;
  auto script = c.CreateScript();
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->Connection, &c);
  EXPECT_TRUE(script->MergeNonDDL);
}

TEST(EmptyImportAdvice, TextsByDriver) {
  const std::string typo =
      "Connection to the database is correct but no database objects were found. This is often caused by a "
      "\"typo\" in one of the connection parameters:";
  const std::string suggestion =
      "Suggestion, use an empty Owner/Schema name field to see which schemas can be imported with your user "
      "name/password.";
  const std::string oracle = typo +
                             "\r\n\r\n* Case sensitive\r\nAll fields (database name, schema/owner etc) are case "
                             "sensitive when connecting to an Oracle database. Please be sure you use the correct "
                             "casing.\r\n\r\n* Owner/Schema name\r\n" +
                             suggestion;
  const std::string mssql = typo + "\r\n\r\n* Owner/Schema name\r\n" + suggestion;
  const std::string postgres =
      "Connection to the database is correct but no database objects were found. Please try it again without an "
      "Owner/schema name.\r\n\r\n* Owner/Schema name\r\n" +
      suggestion;
  // Driver names are compared with exact case, so "Oracle" gets no advice although "oracle" does.
  const std::pair<const char*, std::string> cases[] = {
      {"oracle", oracle}, {"mssqlserver", mssql}, {"postgresql", postgres}, {"mysql", "(no error)"},
      {"Oracle", "(no error)"}, {"sql", "(no error)"}};
  for (const auto& [name, expected] : cases) {
    // The copy gives the lambdas an ordinary variable to capture, as some compilers refuse to
    // capture a structured binding.
    const char* driver = name;
    EXPECT_EQ(ErrorOf([&] { ShowEmptyImportAdvice(0, driver); }), expected) << driver;
    // One imported object is enough to suppress the advice for all of these drivers.
    EXPECT_EQ(ErrorOf([&] { ShowEmptyImportAdvice(1, driver); }), "(no error)") << driver;
  }
}
