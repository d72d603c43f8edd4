// The DB2 driver on recorded answers: its SYSCAT statements, the codes it
// maps, its connection string and connect failure, the import of a
// hand-written SYSCAT fixture, and its query's parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "dbaccess/zDBBackend.h"
#include "drivers/db2/zDB2Driver.h"
#include "model/zConstraint.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zRegistry.h"
#include "zCatalogueFixture.h"
#include "zModelTestSupport.h"
#include "zRecordedBackend.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// The tests match this text with ends_with, so its spacing has to equal the driver's to the
// character, the missing blank before 'SYSTOOLS' included.
constexpr const char* kDB2SystemList = "('SYSCAT', 'SYSIBM', 'SYSIBMADM', 'SYSSTAT','SYSTOOLS', 'SYSFUN', 'SYSPROC')";

// Statements as the import engine sends them: the per-table kinds and the
// formatted whole-model kinds through the engine's own preparation.
class TDB2Probe : public TDB2Connection {
public:
  using TDB2Connection::TDB2Connection;
  // Gives the text the backend would receive for one kind. The table and view listings go out as
  // GetRevEngSQL writes them; each other kind passes through PrepareTableSQL, which needs an
  // entity to take the schema and table from, so a throwaway model with a single entity supplies
  // them. A kind put in the wrong group here would be compared in a form the import never sends.
  std::string Sent(TRevEngQueryKind kind, const std::string& schema = "S", const std::string& table = "T") {
    const std::string sql = GetRevEngSQL(kind);
    if (kind == rqTables || kind == rqTableNames || kind == rqViews) return sql;
    auto model = NewModel("db2test");
    TVELEntity* entity = AddNamedEntity(*model, table);
    entity->Schema = schema;
    return PrepareTableSQL(sql, *entity);
  }
};

// Common ground of the tests: a connection whose backend is a recording. Members are built in the
// order they are declared, so the settings variable points into a fresh folder before Connection
// exists, and Backend is there when Connection takes it.
class DB2Driver : public ::testing::Test {
protected:
  DB2Driver() : settings_("VARLO_SETTINGS_FILE", MakeTestTempDir() + "/varlo.ini") {}
  void SetUp() override { Connection.SetDBID("db2test"); }

  TFixtureTargetsScope targets_;
  ScopedEnv settings_;
  // Shared with Connection, so a test can prepare answers or a connect error before a call and
  // read Received after it.
  std::shared_ptr<TRecordedBackend> Backend = std::make_shared<TRecordedBackend>();
  TDB2Probe Connection{Backend};
};

TEST_F(DB2Driver, SchemaNameNarrowsEveryStatementAndIsWrittenAsALiteral) {
  Connection.Parameters.SetValue("SCHEMANAME", "S");
  // The whole tail is compared because the filter has to stand before ORDER BY; added at the very
  // end it would make the statement invalid.
  EXPECT_TRUE(Connection.Sent(rqIndexes).ends_with(
      " AND cols.INDSCHEMA = ind.INDSCHEMA  AND ind.TABSCHEMA = 'S' ORDER BY cols.COLSEQ ASC"))
      << Connection.Sent(rqIndexes);
  // The search text starts at SCHEMA, so it matches whatever alias or longer column name stands in
  // front, such as ind.TABSCHEMA.
  for (TRevEngQueryKind kind : {rqTables, rqViews, rqProcedures, rqFunctions, rqRelationships})
    EXPECT_NE(Connection.Sent(kind).find("SCHEMA = 'S'"), std::string::npos) << kind;

  // Quotes doubled; a "%" stays one "%" whether the engine formats the
  // statement or not.
  const struct {
    const char* Schema;
    // The literal as it must stand in the sent text, outer quotes included.
    const char* Literal;
  } cases[] = {{"o'neil", "'o''neil'"}, {"50%", "'50%'"}, {"a%sb", "'a%sb'"}};
  for (const auto& c : cases) {
    Connection.Parameters.SetValue("SCHEMANAME", c.Schema);
    // The list mixes kinds sent raw with kinds that are formatted first. A percent sign doubled
    // for formatting must come out single again, and one in a raw statement must not be doubled at
    // all: 50% has to arrive as '50%' in both.
    for (TRevEngQueryKind kind : {rqTables, rqPrimaryKey, rqUniqueConstraints, rqCheckConstraints, rqTriggers,
                                  rqIndexes, rqViews, rqProcedures, rqFunctions, rqRelationships}) {
      const std::string sent = Connection.Sent(kind);
      EXPECT_NE(sent.find(std::string("SCHEMA = ") + c.Literal), std::string::npos) << c.Schema << " " << sent;
      // Catches doubling that was left in. The test for the literal above would miss a doubled
      // sign elsewhere in the statement.
      EXPECT_EQ(sent.find("%%"), std::string::npos) << sent;
    }
  }
}

TEST_F(DB2Driver, WithoutSchemaNameListingsLeaveTheSystemSchemasOutAndKeysReadAllSchemas) {
  // GetRevEngSQL is read directly here, without an entity. Since the list has to end the
  // statement, nothing such as an ORDER BY may follow it.
  for (TRevEngQueryKind kind : {rqTableNames, rqTables, rqViews, rqProcedures, rqFunctions})
    EXPECT_TRUE(Connection.GetRevEngSQL(kind).ends_with(std::string(" not in ") + kDB2SystemList)) << kind;
  const std::string keys = Connection.GetRevEngSQL(rqRelationships);
  // Only the join of the two column lists is left in the WHERE clause. Both sides are matched on
  // COLSEQ, so the first column of a foreign key pairs with the first of the parent key, and the
  // order keeps composite keys in sequence.
  EXPECT_TRUE(keys.ends_with("WHERE pkcols.COLSEQ = fkcols.COLSEQ ORDER BY pkcols.COLSEQ ASC")) << keys;
  // The placeholder is still in the text because PrepareTableSQL, which works with the entity, has
  // not run.
  EXPECT_NE(Connection.GetRevEngSQL(rqPrimaryKey).find("ind.TABSCHEMA = '%schemaobject'"), std::string::npos);
  // An empty text stands for a kind this driver has no statement for.
  for (TRevEngQueryKind kind : {rqDomains, rqSequences, rqRules}) EXPECT_EQ(Connection.GetRevEngSQL(kind), "") << kind;
}

TEST_F(DB2Driver, IndexAndKeyColumnsJoinOnTheirOwnSchemaAndTable) {
  // Index names are unique only within their schema, so a join on INDNAME alone would mix the
  // columns of two indexes with the same name in different schemas.
  for (TRevEngQueryKind kind : {rqPrimaryKey, rqUniqueConstraints}) {
    const std::string sql = Connection.GetRevEngSQL(kind);
    EXPECT_NE(sql.find("on cols.INDSCHEMA = ind.INDSCHEMA AND cols.INDNAME = ind.INDNAME WHERE"), std::string::npos)
        << sql;
  }
  const std::string indexes = Connection.GetRevEngSQL(rqIndexes);
  EXPECT_NE(indexes.find("AND cols.INDSCHEMA = ind.INDSCHEMA "), std::string::npos);
  // In DB2 an index may live in another schema than its table. Joined on TABSCHEMA, such an index
  // would find no columns or those of a namesake.
  EXPECT_EQ(indexes.find("cols.INDSCHEMA = ind.TABSCHEMA"), std::string::npos);
  // A constraint name is unique only within its table in DB2. Two tables may each have an FK1, so
  // both sides join on name, schema and table together; with less, their columns would be mixed.
  const std::string keys = Connection.GetRevEngSQL(rqRelationships);
  EXPECT_NE(keys.find("pkcols.CONSTNAME = ref.REFKEYNAME AND pkcols.TABSCHEMA = ref.REFTABSCHEMA AND "
                      "pkcols.TABNAME = ref.REFTABNAME"),
            std::string::npos);
  EXPECT_NE(keys.find("fkcols.CONSTNAME = ref.CONSTNAME AND fkcols.TABSCHEMA = ref.TABSCHEMA AND fkcols.TABNAME = "
                      "ref.TABNAME"),
            std::string::npos);
}

TEST_F(DB2Driver, RuleAndSortCodes) {
  // Each code goes through both mappings, so a row also shows what the other one makes of it. Rule
  // codes are taken in either case, but sort codes only in capitals: "n" is SetNull like "N",
  // while "d" gives no sort where "D" gives DESC. Unknown and empty codes yield None and an empty
  // text.
  const struct {
    const char* Code;
    TVELReferentialAction Rule;
    const char* Sort;
  } cases[] = {{"C", TVELReferentialAction::Cascade, ""},  {"c", TVELReferentialAction::Cascade, ""},
               {"N", TVELReferentialAction::SetNull, ""},  {"n", TVELReferentialAction::SetNull, ""},
               {"R", TVELReferentialAction::Restrict, ""}, {"A", TVELReferentialAction::None, "ASC"},
               {"D", TVELReferentialAction::None, "DESC"}, {"d", TVELReferentialAction::None, ""},
               {"I", TVELReferentialAction::None, ""},     {"", TVELReferentialAction::None, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(Connection.ReferentialRuleCode(c.Code), c.Rule) << c.Code;
    EXPECT_EQ(Connection.MapSortOption(c.Code), c.Sort) << c.Code;
  }
}

TEST_F(DB2Driver, ConnectionStringBracesValuesThatWouldAddAttributes) {
  Connection.Parameters.SetValue("Databasename", "SAMPLE");
  Connection.Parameters.SetValue("UserName", "db2inst1");
  Connection.Parameters.SetValue("PassWord", "x;Database=y");
  // The semicolon would end the PWD attribute and start a second Database one. In braces the whole
  // value stays one password.
  EXPECT_EQ(Connection.GetConnectionString(), "Driver={DB2};Database=SAMPLE;UID=db2inst1;PWD={x;Database=y}");
  Connection.Parameters.SetValue("PassWord", " a}b ");
  // Inside braces a closing brace is doubled, so the value does not end after "a", and the blanks
  // at both ends survive.
  EXPECT_EQ(Connection.GetConnectionString(), "Driver={DB2};Database=SAMPLE;UID=db2inst1;PWD={ a}}b }");

  // A driver name stored under the ODBC key replaces the default DB2 in the Driver attribute; the
  // rest of the string is built as before.
  WriteRegistryString(std::string(kAppRegistryKey) + "\\ODBC", "db2", "IBM DB2 ODBC DRIVER");
  EXPECT_TRUE(Connection.GetConnectionString().starts_with("Driver={IBM DB2 ODBC DRIVER};Database=SAMPLE;"));

  // The description comes from DatabaseFile alone: it is empty here although Databasename is
  // already set.
  EXPECT_EQ(Connection.GetConnectionDescription(), "");
  Connection.Parameters.SetValue("DatabaseFile", "SAMPLE on db2host");
  EXPECT_EQ(Connection.GetConnectionDescription(), "SAMPLE on db2host");
}

TEST_F(DB2Driver, FailedConnectKeepsTheClientsMessageFirstAndAddsTheHint) {
  Backend->ConnectError = "[unixODBC][Driver Manager]Can't open lib 'DB2'";
  EXPECT_EQ(ErrorOf([&] { Connection.Connect(); }),
            "[unixODBC][Driver Manager]Can't open lib 'DB2';\r\nFor connecting to DB2 you need to install the DB2 "
            "client software.  You can download it as part of DB2 express software for free, search for DB2 express "
            "download on the internet.");
  EXPECT_FALSE(Connection.IsConnected());
  // The same connection object is used again, so a failed attempt must leave nothing behind that
  // blocks the next one.
  Backend->ConnectError.clear();
  Connection.Connect();
  EXPECT_TRUE(Connection.IsConnected());
  Connection.Disconnect();
  EXPECT_FALSE(Connection.IsConnected());
}

TEST_F(DB2Driver, ImportsASyscatFixture) {
  const TCatalogueFixture fixture = LoadCatalogueFixture(FixturesDir() + "/catalogues/db2/shop.txt");
  ASSERT_FALSE(fixture.Source.empty());
  // Rows are stored under the statement text that Sent builds. If Sent and the import prepared a
  // statement differently, the rows would not be found and objects would be absent from the model.
  RecordCatalogueFixture(*Backend, fixture, [&](TRevEngQueryKind kind, const std::string& schema,
                                                const std::string& table) { return Connection.Sent(kind, schema, table); });
  // The second name is in small letters on purpose: the selection has to match SHOP.ORDERS
  // regardless of case.
  Connection.SelectedObjects = {"SHOP.CUSTOMER", "shop.orders"};
  auto model = NewModel("db2test");
  ASSERT_TRUE(Connection.ReverseEngineer(model.get()));
  for (const std::string& line : Connection.Lines) EXPECT_FALSE(line.starts_with("Error")) << line;

  TVELEntity* customer = model->FindEntity("SHOP.CUSTOMER");
  TVELEntity* orders = model->FindEntity("SHOP.ORDERS");
  ASSERT_NE(customer, nullptr);
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(customer->Schema, "SHOP");
  EXPECT_EQ(customer->Comment, "People who order");
  EXPECT_EQ(Names(orders->Attributes), (std::vector<std::string>{"ID", "CUSTOMER_ID", "ORDER DATE", "TOTAL"}));
  EXPECT_TRUE(FindColumn(*model, "SHOP.CUSTOMER", "ID")->DataType->AutoNumber);
  EXPECT_TRUE(FindColumn(*model, "SHOP.CUSTOMER", "NAME")->IsNotNull());
  EXPECT_FALSE(FindColumn(*model, "SHOP.CUSTOMER", "EMAIL")->IsNotNull());

  ASSERT_TRUE(customer->PKConstraint && customer->PKConstraint->IsDefined());
  EXPECT_EQ(customer->PKConstraint->GetName(), "PK_CUSTOMER");
  std::vector<std::string> tableConstraints;
  for (TVELEntity* entity : {customer, orders})
    for (TVELConstraint* c : entity->TableConstraints)
      tableConstraints.push_back(entity->GetName() + ":" + c->GetName() + ":" + c->Value);
  // Each entry reads table:constraint:value. The unique constraint has an empty value, and the
  // check carries its bare expression.
  EXPECT_EQ(tableConstraints, (std::vector<std::string>{"CUSTOMER:UQ_CUSTOMER_EMAIL:", "ORDERS:CK_ORDERS_TOTAL:TOTAL >= 0"}));

  ASSERT_EQ(orders->Indexes.Count(), 1);
  auto* index = static_cast<TVELIndex*>(orders->Indexes.FindByName("IX_ORDERS_RECENT"));
  ASSERT_NE(index, nullptr);
  std::vector<std::string> columns;
  for (TVELIndexColumn* column : index->Columns) columns.push_back(column->GetName() + "|" + column->SortOption);
  // The columns come in key order, not table order: ORDER DATE leads the index though it is the
  // third column of the table.
  EXPECT_EQ(columns, (std::vector<std::string>{"ORDER DATE|DESC", "CUSTOMER_ID|ASC"}));
  ASSERT_EQ(orders->Triggers.Count(), 1);
  EXPECT_EQ(orders->GetTrigger(0)->GetName(), "TR_ORDERS_TOTAL");

  TVELObjectRefs views, relationships;
  model->GetViews(views);
  ASSERT_EQ(views.Count(), 1);
  EXPECT_EQ(views.Items()[0]->GetName(), "BIG_ORDERS");
  model->GetRelationships(relationships);
  ASSERT_EQ(relationships.Count(), 1);
  auto* fk1 = static_cast<TVELRelationship*>(relationships.Items()[0]);
  EXPECT_EQ(fk1->GetName(), "FK1");
  EXPECT_EQ(fk1->ParentObjectID, customer->ID);
  EXPECT_EQ(fk1->ChildObjectID, orders->ID);
  EXPECT_EQ(static_cast<int>(fk1->DeleteRule), 2);
  EXPECT_EQ(static_cast<int>(fk1->UpdateRule), 0);

  // Every statement the import sent had recorded rows or was meant to
  // have none (procedures): the statements agree with the fixture's keys.
  int answered = 0;
  for (const TReceivedStatement& received : Backend->Received)
    for (const TCatalogueFixtureEntry& entry : fixture.Entries)
      if (received.Text == Connection.Sent(entry.Kind, entry.Schema, entry.Table)) ++answered;
  // An entry the import never asked for makes the count too small, and one asked for twice makes
  // it too large.
  EXPECT_EQ(answered, static_cast<int>(fixture.Entries.size()));
}

TEST_F(DB2Driver, AColumnWithABlankFindsItsEscapedParameter) {
  auto query = Connection.CreateQuery();
  // The query learns its parameters from the statement text, so the SQL has to be in place before
  // FindParam is called.
  query->GetSQL()->push_back("INSERT INTO \"ORDERS\" (\"ORDER DATE\") VALUES (:Order_DS_Date)");
  // The lookup takes the column name as it is; the blank is written _DS_ in a parameter name, so
  // "Order Date" finds Order_DS_Date.
  TDBParam* param = query->FindParam("Order Date");
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->Name, "Order_DS_Date");
  query->SetParamValue(param, TDBValue("2024-01-02"));
  query->ExecSQL();
  ASSERT_EQ(Backend->Received.size(), 1u);
  EXPECT_EQ(Backend->Received[0].BoundParams, (TStringList{"Order_DS_Date=2024-01-02"}));
  EXPECT_EQ(query->FindParam("Nothing"), nullptr);

  const std::string file = MakeTestTempDir() + "/blob.bin";
  // The explicit length 3 keeps the zero byte; built from the literal alone, the string would stop
  // after "a".
  WriteBytes(file, std::string("a\0b", 3));
  query->LoadParamFromFile(param, file, TDBFieldType::Memo);
  // The load turns the requested Memo into Blob, and the value keeps all three bytes, the zero
  // byte among them.
  EXPECT_EQ(param->DataType, TDBFieldType::Blob);
  EXPECT_EQ(param->Value.AsString(), std::string("a\0b", 3));
}

}  // namespace
