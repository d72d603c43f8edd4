// The catalogue import engine on recorded catalogue rows, and the import
// entry point on fake drivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zLogger.h"
#include "zModelTestSupport.h"
#include "zRecordedDriver.h"
#include "zTestHelpers.h"

namespace {

const std::string N = kRecordedNull;

// Rows under these heads need six cells in this order. RE_REQUIRED and RE_NOTREQUIRED are both
// present so that a row can make them disagree, as the row for "name" does with Y in both.
const TStringList kColumnHeads = {"RE_COLUMNNAME", "RE_DATATYPE", "RE_LENGTH", "RE_REQUIRED", "RE_NOTREQUIRED",
                                  "RE_DEFAULTVALUE"};

// The recorded driver answers by exact statement text, so a test records its rows first and
// imports afterwards. The short texts stand in for real catalogue queries; what matters is which
// of them go out, in what order and with which name filled in.
class CatalogueImport : public ::testing::Test {
protected:
  void SetUp() override {
    // A fixed time makes the date line of the log predictable. The 59 seconds show that the time
    // is cut to the minute and not rounded: 03:04:59 is logged as 03:04.
    SetClock([] { return TVELDateTime{2024, 1, 2, 3, 4, 59}; });
    Connection.SetDBID("full");
    // Index types from the catalogue are looked up in this list ignoring case, so "btree" comes
    // out as "BTREE". The value has to be set after SetDBID, which loads the settings of the
    // target.
    Connection.Settings.idxtypecodes = ";UNIQUE;BTREE";
    // %s takes the table name as a quoted literal, so "C %s" goes out as "C 'Customer'" for that
    // table. The texts without a placeholder ask about the whole database.
    Connection.RevEngSQL = {{rqTables, "T"},       {rqColumns, "C %s"},      {rqPrimaryKey, "PK %s"},
                            {rqIndexes, "I %s"},   {rqTriggers, "TR %s"},    {rqRelationships, "R"},
                            {rqDomains, "D"},      {rqProcedures, "P"},      {rqViews, "V"}};
    Model = NewModel("full");
  }
  // The clock is set through a free function and would outlive the fixture; the empty function
  // takes the fixed time away before the next test.
  void TearDown() override { SetClock({}); }

  // Tables Customer, Orders and Item; Orders' columns fail.
  void RecordShop() {
    // "Unlisted" is in the catalogue but not in the selection below, so the import has to pass
    // over it and over the foreign key that refers to it.
    Connection.RecordRows("T", {"RE_TABLENAME", "RE_SCHEMANAME"},
                          {{"Customer", N}, {"Orders", N}, {"Item", N}, {"Unlisted", N}});
    // The spelling differs from the catalogue on purpose: "customer" and "ORDERS" must still
    // select Customer and Orders.
    Connection.SelectedObjects = {"customer", "ORDERS", "Item"};
    // The defaults carry what the reader has to tidy: "((1))" loses one pair of parentheses, and "
    // 5  " loses its trailing blanks but keeps the leading one.
    Connection.RecordRows("C 'Customer'", kColumnHeads,
                          {{"id", "INTEGER", N, "Y", N, N},
                           {"name", "VARCHAR", "30", "Y", "Y", "((1))"},
                           {"code", "INTEGER", N, "N", N, " 5  "}});
    Connection.FailOn("C 'Orders'", "boom");
    // The key names a column that Orders does not have, since reading its columns failed. The
    // import must get past such a key without stopping.
    Connection.RecordRows("PK 'Orders'", {"RE_CONNAME", "RE_COLUMNNAME"}, {{"PK_ORDERS", "nothing"}});
    Connection.RecordRows("C 'Item'", kColumnHeads,
                          {{"cid", "INTEGER", N, "Y", N, N}, {"ccode", "INTEGER", N, "N", N, N},
                           {"other", "INTEGER", N, "N", N, N}});
    Connection.RecordRows("PK 'Customer'", {"RE_CONNAME", "RE_COLUMNNAME"}, {{"PK_C", "id"}});
    // The names differ only in case and mean one index. "upper(name)" is no column of the table,
    // so the second row has to become an expression.
    Connection.RecordRows("I 'Customer'", {"RE_INDEXNAME", "RE_COLUMNNAME", "RE_INDEXTYPE", "RE_SORTOPTION"},
                          {{"IX1", "id", "btree", "asc"}, {"ix1", "upper(name)", "btree", "asc"}});
    // One trigger body arrives in three pieces under names that differ in case. The blanks and the
    // tab around the pieces show what trimming does before they are joined.
    Connection.RecordRows("TR 'Customer'", {"RE_TRIGGERNAME", "RE_BODY"},
                          {{"TRG", "  begin "}, {"trg", "\tx := 1; "}, {"TRG", " end "}});
    const TStringList heads = {"RE_CONNAME", "RE_PARENT", "RE_PARENTCOLUMN", "RE_CHILD", "RE_CHILDCOLUMN",
                               "RE_UPDATERULE", "RE_DELETERULE"};
    // The first two rows are two column pairs of one key. The third reuses the name FK_X with
    // parent and child swapped, and the fourth has a parent outside the selection. The rules come
    // in mixed spellings, such as "set_null" and "NO ACTION".
    Connection.RecordRows("R", heads,
                          {{"FK_X", "Customer", "id", "Item", "cid", "set_null", "NO ACTION"},
                           {"FK_X", "Customer", "code", "Item", "ccode", "set_null", "NO ACTION"},
                           {"FK_X", "Item", "other", "Customer", "name", "CASCADE", "RESTRICT"},
                           {"FK_GONE", "Unlisted", "a", "Item", "other", N, N}});
  }

  // Compares whole lines, so a message counts only when its full text matches, including any
  // "Error : " in front.
  int CountLines(const std::string& text) const {
    return static_cast<int>(std::count(Connection.Lines.begin(), Connection.Lines.end(), text));
  }
  std::vector<TVELRelationship*> Relationships() const {
    TVELObjectRefs refs;
    Model->GetRelationships(refs);
    std::vector<TVELRelationship*> out;
    for (TVELNamedObject* r : refs) out.push_back(static_cast<TVELRelationship*>(r));
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the fixture targets are in place
  // before the connection and the model exist and stay until both are gone.
  TFixtureTargetsScope Scope;
  TRecordedConnection Connection;
  std::unique_ptr<TVELDataDictionary> Model;
};

// The two preconditions fail differently: without a DBID the call raises an error before any
// statement goes out, while a null model makes it return false and log nothing.
TEST_F(CatalogueImport, NeedsATargetAndAModel) {
  TRecordedConnection bare;
  EXPECT_EQ(ErrorOf([&] { bare.ReverseEngineer(Model.get()); }),
            "Please set DBID first before calling this procedure.");
  EXPECT_TRUE(bare.Received.empty());
  EXPECT_FALSE(Connection.ReverseEngineer(nullptr));
  EXPECT_TRUE(Connection.Lines.empty());
}

// Runs one import over the whole shop and follows the results from the log through the model to
// the order of the statements sent. The failure on Orders is part of the run: the import still
// returns true and goes on with the other tables.
TEST_F(CatalogueImport, ReadsTablesColumnsKeysIndexesTriggersAndRelationships) {
  RecordShop();
  ASSERT_TRUE(Connection.ReverseEngineer(Model.get()));

  // An assertion and not an expectation, because the next lines index the log and would read past
  // its end if it were shorter.
  ASSERT_GE(Connection.Lines.size(), 3u);
  EXPECT_EQ(Connection.Lines[0], "Reverse engineer/import Full Test SQL 1 database.");
  EXPECT_EQ(Connection.Lines[1], "Date/time: 2024-01-02 03:04");
  EXPECT_EQ(Connection.Lines[2], "Adding table \"Customer\".");
  EXPECT_EQ(Model->FindEntity("Unlisted"), nullptr);

  TVELEntity* customer = Model->FindEntity("Customer");
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(Names(customer->Attributes), (std::vector<std::string>{"id", "name", "code"}));
  auto* id = static_cast<TVELAttribute*>(customer->Attributes.FindByName("id"));
  auto* name = static_cast<TVELAttribute*>(customer->Attributes.FindByName("name"));
  auto* code = static_cast<TVELAttribute*>(customer->Attributes.FindByName("code"));
  EXPECT_TRUE(id->IsNotNull());
  EXPECT_TRUE(id->IsPrimaryKey());
  EXPECT_FALSE(name->IsNotNull()) << "RE_NOTREQUIRED decides over RE_REQUIRED";
  // Just one outer pair of parentheses is taken off: "((1))" becomes "(1)", not "1".
  EXPECT_EQ(name->GetDefaultValue(), "(1)");
  EXPECT_EQ(name->DataType->Length, "30");
  EXPECT_EQ(code->GetDefaultValue(), " 5");

  ASSERT_EQ(customer->Indexes.Count(), 1);
  ASSERT_EQ(customer->GetIndex(0)->Columns.Count(), 2);
  // The second row joins the index that the first one made, so the log reports the index once
  // although two rows were read.
  EXPECT_EQ(CountLines("Adding index \"Customer.IX1\"."), 1);

  ASSERT_EQ(customer->Triggers.Count(), 1);
  // The pieces are trimmed and joined with nothing between them: "begin", "x := 1;" and "end" give
  // "beginx := 1;end".
  EXPECT_EQ(customer->GetTrigger(0)->Code, "beginx := 1;end");

  // The columns of Orders failed; its key was still asked for.
  EXPECT_EQ(CountLines("Error : Error while retrieving columns for table \"Orders\".boom"), 1);
  const TStringList sent = Connection.ReceivedTexts();
  // The position of the failed statement matters here: the very next one sent must be the key of
  // the same table, which shows that the failure ended the column reader and not the table.
  const auto columns = std::find(sent.begin(), sent.end(), "C 'Orders'");
  ASSERT_NE(columns, sent.end());
  EXPECT_EQ(*(columns + 1), "PK 'Orders'");
  ASSERT_NE(Model->FindEntity("Orders"), nullptr);

  // Two rows of one key: one relationship with two pairs; the same name on
  // another child table is another relationship.
  const std::vector<TVELRelationship*> relationships = Relationships();
  ASSERT_EQ(relationships.size(), 2u);
  TVELEntity* item = Model->FindEntity("Item");
  // The order of relationships in the model is not relied on. The one whose child is Item is taken
  // as the first, and the other one is then the key pointing back to Customer.
  TVELRelationship* first = relationships[0]->ChildObjectID == item->ID ? relationships[0] : relationships[1];
  TVELRelationship* second = first == relationships[0] ? relationships[1] : relationships[0];
  EXPECT_EQ(first->ParentObjectID, customer->ID);
  EXPECT_EQ(first->Pairs.Count(), 2);
  EXPECT_EQ(first->UpdateRule, TVELReferentialAction::SetNull);
  // "NO ACTION" is stored as None, whereas "RESTRICT" on the other key keeps a value of its own;
  // the two must not be merged.
  EXPECT_EQ(first->DeleteRule, TVELReferentialAction::None);
  EXPECT_EQ(second->ChildObjectID, customer->ID);
  EXPECT_EQ(second->DeleteRule, TVELReferentialAction::Restrict);
  EXPECT_EQ(second->UpdateRule, TVELReferentialAction::Cascade);
  // The log counts relationships and not rows: three rows of FK_X give two lines. FK_GONE adds no
  // relationship, since its parent table was not imported.
  EXPECT_EQ(CountLines("Adding relationship \"FK_X\"."), 2);
}

// The reader alone: the rebuild at the end of the import checks the index
// against the model's own target.
TEST_F(CatalogueImport, IndexRowsOfOneNameMakeOneIndex) {
  // Here the entity is built by hand and the index reader is called directly. The columns must
  // exist before that call, because a row's text becomes a plain index column only if the table
  // has a column of that name.
  RecordShop();
  TVELEntity* customer = AddNamedEntity(*Model, "Customer");
  Attr(customer, "id");
  Attr(customer, "name", "VARCHAR");
  Connection.RevEngIndexes(customer);
  ASSERT_EQ(customer->Indexes.Count(), 1);
  TVELIndex* index = customer->GetIndex(0);
  EXPECT_EQ(index->GetName(), "IX1");
  // Type and sort option are stored in upper case although the catalogue gave "btree" and "asc".
  EXPECT_EQ(index->IndexType, "BTREE");
  EXPECT_EQ(index->IndexSortOption, "ASC");
  ASSERT_EQ(index->Columns.Count(), 2);
  EXPECT_FALSE(index->GetColumn(0)->IsExpression);
  EXPECT_EQ(index->GetColumn(0)->SortOption, "ASC");
  EXPECT_TRUE(index->GetColumn(1)->IsExpression);
  EXPECT_EQ(index->GetColumn(1)->Expression, "upper(name)");

  // A type the target does not list leaves the type empty.
  Connection.Settings.idxtypecodes = ";UNIQUE";
  // The recorded answer hangs on the table name alone, so a second entity called Customer receives
  // the same two index rows, this time under the shortened type list.
  TVELEntity* again = AddNamedEntity(*Model, "Customer");
  Connection.RevEngIndexes(again);
  ASSERT_EQ(again->Indexes.Count(), 1);
  EXPECT_EQ(again->GetIndex(0)->IndexType, "");
}

TEST_F(CatalogueImport, NamesGoInAsLiteralsAndPercentSignsSurvive) {
  // One placeholder stands inside quotes and the other without; both must end as a single quoted
  // literal. %schemaobject also begins with %s, so it has to be recognised as a whole, or the
  // table name would be put in front of "chemaobject". The doubled %% goes out as one percent
  // sign.
  Connection.RevEngSQL[rqColumns] = "C c.relname = '%s' AND n.nspname = %schemaobject AND x LIKE 'a%%'";
  // The quote in O'Brien has to be doubled in the statement. The schema " 50% " is trimmed to
  // "50%", and its percent sign must not be read as the start of another placeholder.
  Connection.RecordRows("T", {"RE_TABLENAME", "RE_SCHEMANAME"}, {{"O'Brien", " 50% "}});
  // A selected table may be written as schema.table, and it is compared without regard to case and
  // with the schema already trimmed.
  Connection.SelectedObjects = {"50%.o'brien"};
  Connection.ReverseEngineer(Model.get());
  const TStringList sent = Connection.ReceivedTexts();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "C c.relname = 'O''Brien' AND n.nspname = '50%' AND x LIKE 'a%'"),
            sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "PK 'O''Brien'"), sent.end());
}

TEST_F(CatalogueImport, NoSelectedTablesStillImportsDomainsProceduresAndViews) {
  RecordShop();
  // For the engine an empty selection means no tables, not all of them. The table and relationship
  // rows stay recorded, so the zero counts below come from the selection and not from lack of
  // data.
  Connection.SelectedObjects.clear();
  Connection.RecordRows("D", {"RE_DOMAINNAME", "RE_DATATYPE", "RE_REQUIRED", "RE_DEFAULTVALUE"},
                        {{"DOM", "INTEGER", "Y", "(0)"}});
  // Procedure bodies are joined like trigger bodies: "part one " and "part two" become "part
  // onepart two" under the first spelling of the name, and one line is logged.
  Connection.RecordRows("P", {"RE_PROCNAME", "RE_BODY"}, {{"proc1", "part one "}, {"PROC1", "part two"}});
  Connection.RecordRows("V", {"RE_VIEWNAME", "RE_BODY"}, {{"v1", "select 1"}});
  Connection.ReverseEngineer(Model.get());

  TVELObjectRefs entities, relationships;
  Model->GetEntities(entities);
  Model->GetRelationships(relationships);
  EXPECT_EQ(entities.Count(), 0);
  EXPECT_EQ(relationships.Count(), 0);
  TVELDomain* domain = Model->FindDomainByName("DOM");
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(domain->GetDefaultValue(), "0");
  TVELProcedure* procedure = Model->FindProcedure("proc1");
  ASSERT_NE(procedure, nullptr);
  EXPECT_EQ(procedure->Code, "part onepart two");
  EXPECT_EQ(CountLines("Adding procedure \"proc1\"."), 1);
  EXPECT_EQ(CountLines("Adding view \"v1\"."), 1);
}

TEST_F(CatalogueImport, OptionsSwitchReadersOffAlsoInsideThem) {
  RecordShop();
  // The value "0" switches a reader off. The statements for these kinds stay in RevEngSQL with
  // answers recorded for some, so their absence from the sent list is the work of the options.
  for (const char* key : {"RevEngIndexes", "RevEngTriggers", "RevEngRelationships", "RevEngProcedures",
                          "RevEngViews", "RevEngCheckConstraints", "RevEngUniqueConstraints"})
    Connection.ImportOptions.SetValue(key, "0");
  Connection.ReverseEngineer(Model.get());
  const TStringList sent = Connection.ReceivedTexts();
  for (const char* statement : {"I 'Customer'", "TR 'Customer'", "R", "P", "V"})
    EXPECT_EQ(std::find(sent.begin(), sent.end(), statement), sent.end()) << statement;

  // A driver's own call of a base reader obeys the option too.
  auto* entity = Model->FindEntity("Customer");
  ASSERT_NE(entity, nullptr);
  // The count is taken after the import, so any statement sent by the three direct calls below
  // would show up as a difference.
  const std::size_t before = Connection.Received.size();
  Connection.RevEngIndexes(entity);
  Connection.RevEngTableTriggers(entity);
  Connection.RevEngRelationships(Model.get());
  EXPECT_EQ(Connection.Received.size(), before);
}

TEST_F(CatalogueImport, AStopOnTheFirstErrorLeavesTheImportWithOneLine) {
  RecordShop();
  // With this switched off, the first failure is raised to the caller without the "Error : " that
  // the log puts in front when the import goes on.
  Connection.ContinueOnError = false;
  EXPECT_EQ(ErrorOf([&] { Connection.ReverseEngineer(Model.get()); }),
            "Error while retrieving columns for table \"Orders\".boom");
  EXPECT_EQ(Connection.ErrorCount, 1);
}

TEST_F(CatalogueImport, SchemasGoOnlyAfterRelationshipsWereJoinedWithThem) {
  // The "full" definition switches schemas on, so this has to follow the SetDBID call in SetUp.
  Connection.Settings.enableschemas = false;
  Connection.RecordRows("T", {"RE_TABLENAME", "RE_SCHEMANAME"}, {{"p", "sales"}, {"c", "sales"}});
  Connection.SelectedObjects = {"sales.p", "sales.c"};
  Connection.RecordRows("C 'p'", kColumnHeads, {{"id", "INTEGER", N, "Y", N, N}});
  Connection.RecordRows("C 'c'", kColumnHeads, {{"pid", "INTEGER", N, "N", N, N}});
  // Both ends of the key are named with their schema. If the schemas were cleared as soon as the
  // tables were read, "sales.p" would no longer match and no relationship would be made. The test
  // therefore expects an empty schema and one relationship together.
  Connection.RecordRows("R", {"RE_CONNAME", "RE_PARENTSCHEMA", "RE_PARENT", "RE_PARENTCOLUMN", "RE_CHILDSCHEMA",
                              "RE_CHILD", "RE_CHILDCOLUMN"},
                        {{"fk", "sales", "p", "id", "sales", "c", "pid"}});
  Connection.ReverseEngineer(Model.get());
  TVELEntity* parent = Model->FindEntity("p");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->Schema, "");
  EXPECT_EQ(Relationships().size(), 1u);
}

TEST_F(CatalogueImport, TypeTextsKeepLiteralsWhole) {
  auto* entity = AddNamedEntity(*Model, "film");
  auto* attribute = entity->AddChild<TVELAttribute>(true);
  // The blank in 'Deleted Scenes' must not end the type text. The items keep their quotes and the
  // comma between them, just as the script wrote them.
  Connection.SetDataTypeFromScript(attribute, "set('Deleted Scenes','Trailers')");
  EXPECT_EQ(attribute->DataType->Items, "'Deleted Scenes','Trailers'");
}

// ---------------------------------------------------------------- ImportDatabase

class ImportDatabaseEntry : public ::testing::Test {
protected:
  void SetUp() override {
    Model = NewModel("full");
    for (const char* driver : {"postgresql", "mysql"})
      RegisterDBDriver(driver, [this] {
        auto connection = std::make_unique<TRecordedConnection>();
        // Both kinds share one statement, so the same rows serve to list the table names and to
        // import the tables.
        connection->RevEngSQL = {{rqTableNames, "N"}, {rqTables, "N"}};
        connection->RecordRows("N", {"RE_TABLENAME"}, Tables);
        connection->FailAfter = FailAfter;
        return connection;
      });
  }
  // The registered factories hold a pointer to this fixture and must be gone before it is
  // destroyed.
  void TearDown() override {
    UnregisterDBDriver("postgresql");
    UnregisterDBDriver("mysql");
  }
  // The driver is chosen through the settings of the model, not through an argument. The result is
  // the text of the error raised, or "(no error)"; errors the import survived are found in
  // Messages, which is not cleared here between calls.
  std::string Import(const std::string& driver, const TVELSettingsList* options, const TStringList* tables) {
    Model->DatabaseSettings->drivername = driver;
    TVELSettingsList parameters;
    return ErrorOf([&] { ImportDatabase(*Model, parameters, options, nullptr, tables, &Messages); });
  }
  std::vector<std::string> TableNames() const {
    TVELObjectRefs entities;
    Model->GetEntities(entities);
    std::vector<std::string> names;
    for (TVELNamedObject* e : entities) names.push_back(e->GetName());
    return names;
  }

  TFixtureTargetsScope Scope;
  std::unique_ptr<TVELDataDictionary> Model;
  std::vector<TStringList> Tables;
  // -1 lets the statements succeed, 0 makes them fail from the first one on.
  int FailAfter = -1;
  TStringList Messages;
};

// A null list and an empty list mean different things: null imports the tables that the listing
// returns, an empty list imports none. A filled list is matched ignoring case, so "B" picks "b".
TEST_F(ImportDatabaseEntry, TableNamesChooseTheTables) {
  Tables = {{"a"}, {"b"}};
  EXPECT_EQ(Import("mysql", nullptr, nullptr), "(no error)");
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Messages.at(0), "Reverse engineer/import Full Test SQL 1 database.");

  // A fresh model, as the tables of the import before would otherwise still be counted.
  Model = NewModel("full");
  const TStringList none;
  EXPECT_EQ(Import("mysql", nullptr, &none), "(no error)");
  EXPECT_TRUE(TableNames().empty());

  Model = NewModel("full");
  const TStringList onlyB = {"B"};
  EXPECT_EQ(Import("mysql", nullptr, &onlyB), "(no error)");
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"b"}));
}

TEST_F(ImportDatabaseEntry, AdviceOnlyWhenAskedFoundNothingAndNothingFailed) {
  TVELSettingsList check;
  check.SetValue("CheckWhetherImportWasSuccessFul", "1");
  // Tables is still empty, so this import finds nothing. Without the option it stays silent; the
  // next call differs only in the option and gets the advice as an error.
  EXPECT_EQ(Import("postgresql", nullptr, nullptr), "(no error)");
  const std::string advice = Import("postgresql", &check, nullptr);
  EXPECT_EQ(SplitLines(advice),
            (TStringList{"Connection to the database is correct but no database objects were found. Please try it "
                         "again without an Owner/schema name.",
                         "", "* Owner/Schema name",
                         "Suggestion, use an empty Owner/Schema name field to see which schemas can be imported "
                         "with your user name/password."}));
  // The same empty result under a driver that has no advice text raises nothing.
  EXPECT_EQ(Import("mysql", &check, nullptr), "(no error)");

  // Every statement fails: the errors reach the caller, the advice does not.
  FailAfter = 0;
  // With the table given by name, the first statement sent is the one that reads the tables, which
  // is why the message below speaks of statement 1.
  const TStringList tables = {"a"};
  EXPECT_EQ(Import("postgresql", &check, &tables), "(no error)");
  EXPECT_NE(std::find_if(Messages.begin(), Messages.end(),
                         [](const std::string& line) {
                           return line.starts_with("Error : Error while retrieving tables. Statement 1 failed");
                         }),
            Messages.end());
}

}  // namespace
