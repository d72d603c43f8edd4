// The Oracle catalogue import on strict recorded rows: the statements with
// and without a schema, each step of the driver on its own and the whole
// import of a hand-written dictionary fixture.
#include <gtest/gtest.h>

#include <memory>

#include "drivers/oracle/zOracleServerDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zCatalogueFixture.h"
#include "zModelTestSupport.h"
#include "zRecordedBackend.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// Compared as exact text, so the order, the quotes and the spacing have to match what the driver
// writes after NOT IN.
const std::string kOwnersList =
    "('CTXSYS', 'DBSNMP', 'FLOWS_020100', 'MDSYS', 'SYS', 'OUTLN', 'ORDSYS', 'DSSYS', 'ORDPLUGINS', 'WKSYS', "
    "'WMSYS', 'CHANGEMANAGER', 'SYSTEM', 'XDB', 'TSMSYS', 'OLAPSYS', 'FLOWS_FILES')";

// Statements as the import engine sends them.
class TOracleProbe : public TOracleConnection {
public:
  using TOracleConnection::TOracleConnection;
  // Tests use this text as the key for recorded rows, so it must equal what the import sends,
  // character for character. Columns are asked for one table at a time and go through
  // PrepareTableSQL. Procedures, functions and relationships go through the whole-model
  // formatting, and the other kinds are sent as they come.
  std::string Sent(TRevEngQueryKind kind, const std::string& schema = "S", const std::string& table = "T") {
    const std::string sql = GetRevEngSQL(kind);
    if (kind != rqColumns) return kind == rqProcedures || kind == rqFunctions || kind == rqRelationships
                                      ? PrepareModelSQL(sql)
                                      : sql;
    // The model owns the entity and has to live until PrepareTableSQL has read the table and
    // schema names from it.
    auto model = NewModel("oracletest");
    TVELEntity* entity = AddNamedEntity(*model, table);
    entity->Schema = schema;
    return PrepareTableSQL(sql, *entity);
  }
  // The engine's formatting of a whole-model statement: "%%" is one "%".
  static std::string PrepareModelSQL(const std::string& sql) {
    std::string out;
    for (std::size_t i = 0; i < sql.size(); ++i) {
      // After the first "%" of a pair the second is skipped: "a%%sb" becomes "a%sb", and "%%%"
      // becomes "%%". A "%" standing alone is copied unchanged.
      out += sql[i];
      if (sql[i] == '%' && i + 1 < sql.size() && sql[i + 1] == '%') ++i;
    }
    return out;
  }
  // The statement of an "@ sql" label of the fixture.
  std::string Labelled(const std::string& label) {
    TStringList words;
    SplitString(label, words, " ");
    const std::string& what = words[0];
    if (what == "primarykeys") return PrimaryKeysSQL();
    if (what == "checks") return CheckConstraintsSQL();
    if (what == "uniques") return UniqueConstraintsSQL();
    if (what == "indexes") return IndexesSQL();
    if (what == "triggers") return TableTriggersSQL();
    if (what == "tableoptions") return TableOptionsSQL();
    if (what == "sequences") return SequencesSQL();
    // The label gives its three words in another order than the method takes them: the first word
    // after "cluster" is passed last. at() throws std::out_of_range when a word is missing, so an
    // incomplete label stops the test instead of building a wrong statement.
    if (what == "cluster") return ClusterColumnsSQL(words.at(2), words.at(3), words.at(1));
    // A misspelt label in the fixture ends here with an exception and cannot pass as a step
    // without rows.
    throw EVELError("unknown label " + label);
  }
};

// The tests share one pattern: record rows under the exact statement, run a step of the
// connection, then look at the model and at the logged errors. Backend is shared with Connection,
// so what a test records there is what the connection reads.
class OracleCatalogue : public ::testing::Test {
protected:
  void SetUp() override {
    Connection.SetDBID("oracletest");
    // Set before Connect, so the strict mode already holds for whatever connecting might send.
    Backend->Strict = true;
    Connection.Connect();
  }

  // ALL_SOURCE lines of an object, each as the view keeps it (with its LF).
  void RecordSource(const std::string& name, const std::string& owner, const std::string& type,
                    const TStringList& lines) {
    // Rows are numbered from 1 in the order given. An empty list still records the statement, with
    // no rows, which differs from a statement that was never recorded.
    std::vector<TStringList> rows;
    int line = 0;
    for (const std::string& text : lines) rows.push_back({owner, name, type, std::to_string(++line), text});
    Backend->RecordRows(TOracleConnection::SourceCodeSQL(name, owner, type), {"OWNER", "NAME", "TYPE", "LINE", "TEXT"},
                        rows);
  }

  TStringList Errors() const {
    TStringList errors;
    for (const std::string& line : Connection.Lines)
      if (line.starts_with("Error : ")) errors.push_back(line.substr(8));
    return errors;
  }

  TFixtureTargetsScope targets_;
  // Must stand before Connection, which is built from this pointer.
  std::shared_ptr<TRecordedBackend> Backend = std::make_shared<TRecordedBackend>();
  TOracleProbe Connection{Backend};
  std::unique_ptr<TVELDataDictionary> Model = NewModel("oracletest");
};

TEST_F(OracleCatalogue, StatementsWithoutASchemaLeaveTheSystemOwnersOut) {
  // This statement is compared in full; for the five kinds below the ending is enough, as the
  // exclusion list has to be the last thing in them.
  EXPECT_EQ(Connection.GetRevEngSQL(rqTableNames),
            "SELECT owner as re_schemaname, table_name as re_tablename FROM all_tables WHERE OWNER NOT IN " +
                kOwnersList);
  for (TRevEngQueryKind kind : {rqTables, rqViews, rqProcedures, rqFunctions, rqSequences})
    EXPECT_TRUE(Connection.GetRevEngSQL(kind).ends_with("NOT IN " + kOwnersList)) << kind;
  for (const std::string& sql : {Connection.IndexesSQL(), Connection.SequencesSQL()})
    EXPECT_NE(sql.find("NOT IN " + kOwnersList), std::string::npos) << sql;
  // Keys of every owner relate to one another.
  EXPECT_EQ(Connection.GetRevEngSQL(rqRelationships).find("NOT IN"), std::string::npos);
  // The placeholder has to be gone even when no schema is set, or the server would get it as
  // literal text.
  EXPECT_EQ(Connection.GetRevEngSQL(rqColumns).find("%schemaname"), std::string::npos);
  // Empty texts tell that these kinds have no statement here. Keys, checks, unique constraints,
  // triggers and indexes have statements of their own, such as PrimaryKeysSQL, which the fixture
  // reaches through Labelled.
  for (TRevEngQueryKind kind :
       {rqPrimaryKey, rqUniqueConstraints, rqCheckConstraints, rqTriggers, rqIndexes, rqDomains, rqRules})
    EXPECT_EQ(Connection.GetRevEngSQL(kind), "") << kind;
}

// A quote inside a name must be doubled: O'NEIL becomes 'O''NEIL'. Otherwise the literal would end
// after the O and the rest would be read as SQL.
TEST_F(OracleCatalogue, ASchemaNameIsOneLiteralInEveryStatement) {
  Connection.Parameters.SetValue("SCHEMANAME", "O'NEIL");
  std::vector<std::string> statements;
  for (TRevEngQueryKind kind :
       {rqTableNames, rqTables, rqColumns, rqViews, rqProcedures, rqFunctions, rqSequences, rqRelationships})
    statements.push_back(Connection.Sent(kind));
  for (const std::string& sql :
       {Connection.PrimaryKeysSQL(), Connection.CheckConstraintsSQL(), Connection.UniqueConstraintsSQL(),
        Connection.IndexesSQL(), Connection.TableTriggersSQL(), Connection.TableOptionsSQL(), Connection.SequencesSQL()})
    statements.push_back(sql);
  for (const std::string& sql : statements) {
    EXPECT_NE(sql.find("'O''NEIL'"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("%schemaname"), std::string::npos) << sql;
  }
  // The system owners stay out of the index statement with a schema too.
  EXPECT_NE(Connection.IndexesSQL().find("WHERE IND.TABLE_OWNER NOT IN " + kOwnersList), std::string::npos);
  // The schema condition is added after the fixed exclusion list and before ORDER BY. The two
  // spaces in front of ORDER are part of the expected text.
  EXPECT_TRUE(Connection.IndexesSQL().ends_with(
      " AND IND.TABLE_OWNER='O''NEIL'  ORDER BY IND.INDEX_NAME, COLS.COLUMN_POSITION ASC "));

  // A "%" stays one "%" whether the engine formats the statement or not.
  Connection.Parameters.SetValue("SCHEMANAME", "a%sb");
  // The name holds "%s", which a formatting step would take for a placeholder. So the kinds that
  // are formatted need it doubled beforehand, as 'a%%sb', while views are sent unformatted and
  // must hold it once. Sent() follows the same split, and the result has to be 'a%sb' either way.
  for (TRevEngQueryKind kind : {rqTables, rqColumns, rqProcedures, rqFunctions, rqRelationships, rqViews})
    EXPECT_NE(Connection.Sent(kind).find("'a%sb'"), std::string::npos) << kind << " " << Connection.Sent(kind);
  // Object names in the per-object statements are literals as well.
  EXPECT_EQ(TOracleConnection::SourceCodeSQL("P'1", "", "PROCEDURE"),
            "SELECT * FROM ALL_SOURCE WHERE NAME='P''1' AND TYPE='PROCEDURE' ORDER BY LINE ASC");
  EXPECT_EQ(TOracleConnection::TriggerStateSQL("T'R"),
            "SELECT TRIGGER_NAME as re_triggername, table_OWNER as RE_SCHEMANAME,  table_name as RE_TABLENAME, "
            "status as RE_DISABLED FROM ALL_TRIGGERS  WHERE TRIGGER_NAME = 'T''R' ");
}

TEST_F(OracleCatalogue, ColumnTypesTakeOraclesLengthsAndPrecisions) {
  TVELEntity* table = AddNamedEntity(*Model, "T");
  // Which catalogue value becomes the model's length depends on the type. For NUMBER the 22 is a
  // size in bytes and is dropped: precision 10 and scale 2 become length "10" and precision 2.
  // VARCHAR2 keeps its length of 30, FLOAT takes its precision of 126, and TIMESTAMP(6) loses the
  // brackets from its name and takes the scale 6 as its length.
  const struct {
    const char* Type;
    const char* Length;
    int32_t Precision;
    const char* Scale;
    const char* ListName;
    const char* ExpectedLength;
    int32_t ExpectedPrecision;
  } cases[] = {{"NUMBER", "22", 0, "", "NUMBER", "0", 0},
               {"NUMBER", "22", 10, "2", "NUMBER", "10", 2},
               {"NUMBER", "22", 10, "0", "NUMBER", "10", 0},
               {"VARCHAR2", "30", 0, "", "VARCHAR2", "30", 0},
               {"FLOAT", "22", 126, "", "FLOAT", "126", 0},
               {"TIMESTAMP(6)", "11", 0, "6", "TIMESTAMP", "6", 0}};
  for (const auto& c : cases) {
    // The column starts as DATE, a type that no case expects, so a call that left the type alone
    // would show. The count in the name keeps the columns apart.
    TVELAttribute* column = AddTypedAttribute(*table, "C" + std::to_string(table->Attributes.Count()), "DATE");
    Connection.SetDataType(column, c.Type, c.Length, c.Precision, c.Scale, false, 1, 1);
    EXPECT_EQ(column->DataType->DataType, c.ListName) << c.Type;
    EXPECT_EQ(column->DataType->Length, c.ExpectedLength) << c.Type;
    EXPECT_EQ(column->DataType->Precision, c.ExpectedPrecision) << c.Type;
  }
}

TEST_F(OracleCatalogue, OnlyAConditionOnOneColumnMarksItNotNull) {
  TVELEntity* table = AddNamedEntity(*Model, "T");
  // "Order#" has mixed case and a special character, so it stands for names that need quotes in
  // Oracle.
  for (const char* name : {"QTY", "A", "B", "Order#"}) AddTypedAttribute(*table, name, "NUMBER");
  // An empty Column means that no column may be marked. An unquoted name matches in any case, as
  // qty finds QTY. Two conditions joined by AND, a function call, a name that is no column of the
  // table, another comparison and a missing name must all give null.
  const struct {
    const char* Condition;
    const char* Column;
  } cases[] = {{"\"QTY\" IS NOT NULL", "QTY"},  {"qty is not null", "QTY"},  {"\"Order#\" IS NOT NULL", "Order#"},
               {"A IS NOT NULL AND B IS NOT NULL", ""}, {"NVL(A, B) IS NOT NULL", ""}, {"\"X\" IS NOT NULL", ""},
               {"A > 0", ""},          {"IS NOT NULL", ""}};
  for (const auto& c : cases) {
    // The function does two things: it returns the column found and marks it NOT NULL, so both are
    // checked.
    TVELAttribute* marked = NotNullCheckAttribute(*table, c.Condition);
    EXPECT_EQ(marked ? marked->GetName() : std::string(), c.Column) << c.Condition;
    if (marked) {
      EXPECT_TRUE(marked->IsNotNull());
    }
  }
  // A appears in several refused conditions above. If one of them had marked it before being
  // refused, it would show here.
  EXPECT_FALSE(static_cast<TVELAttribute*>(table->Attributes.FindByName("A"))->IsNotNull());
}

TEST_F(OracleCatalogue, SequencesKeepTheirBoundsDigits) {
  Connection.Parameters.SetValue("SCHEMANAME", "SHOP");
  // Bounds are recorded as text because Oracle's default maximum has 28 digits, more than a 64-bit
  // integer holds.
  const TStringList columns = {"SEQUENCE_OWNER", "SEQUENCE_NAME", "MIN_VALUE",  "MAX_VALUE", "INCREMENT_BY",
                               "CYCLE_FLAG",     "ORDER_FLAG",    "CACHE_SIZE", "LAST_NUMBER"};
  // The rows cover the variants of each value: flags in upper and lower case, a cache size of 0
  // and one padded with blanks, negative bounds, and an increment that is no number.
  Backend->RecordRows(Connection.SequencesSQL(), columns,
                      {{"SHOP", "S_DEFAULT", "1", "9999999999999999999999999999", "1", "N", "N", "20", "1"},
                       {"SHOP", "S_BIG", "-5", "999999999999999999", "5", "y", "Y", "0", "41"},
                       {"SHOP", "S_DOWN", "-9999999999999999999999999999", "-1", "-1", "N", "n", "    2", "-1"},
                       {"SHOP", "S_BAD", "1", "10", "x", "N", "N", "20", "1"}});
  Connection.RevEngSequences(Model.get());
  const struct {
    const char* Name;
    const char* Min;
    const char* Max;
    int32_t Increment, Seed;
    const char* Cycle;
    const char* Order;
    const char* Cache;
  } cases[] = {{"S_DEFAULT", "1", "9999999999999999999999999999", 1, 1, "nocycle", "noorder", "20"},
               {"S_BIG", "-5", "999999999999999999", 5, 41, "cycle", "order", "nocache"},
               {"S_DOWN", "", "-1", -1, -1, "nocycle", "noorder", "2"}};
  for (const auto& c : cases) {
    const TVELSequence* sequence = Model->FindSequence(std::string("SHOP.") + c.Name);
    ASSERT_NE(sequence, nullptr) << c.Name;
    EXPECT_EQ(sequence->Schema, "SHOP");
    EXPECT_EQ(sequence->MinValue, c.Min) << c.Name;
    EXPECT_EQ(sequence->MaxValue, c.Max) << c.Name;
    EXPECT_EQ(sequence->Increment, c.Increment) << c.Name;
    EXPECT_EQ(sequence->Seed, c.Seed) << c.Name;
    EXPECT_EQ(sequence->Cycle, c.Cycle) << c.Name;
    EXPECT_EQ(sequence->Order, c.Order) << c.Name;
    EXPECT_EQ(sequence->Cache, c.Cache) << c.Name;
  }
  // A row that cannot be read is logged; the sequence stays with its name.
  EXPECT_NE(Model->FindSequence("SHOP.S_BAD"), nullptr);
  // Exactly one error proves that the three good rows, with their long bounds, were read without
  // complaint.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors()[0].starts_with("Error while retrieving sequence \"S_BAD\".")) << Errors()[0];
}

TEST_F(OracleCatalogue, CodeObjectsTakeTheirSourceWithCreateOrReplace) {
  Connection.Parameters.SetValue("SCHEMANAME", "SHOP");
  // The keys come from Sent(), which puts the schema into the text, so SCHEMANAME has to be set
  // before anything is recorded.
  Backend->RecordRows(Connection.Sent(rqProcedures), {"RE_SCHEMANAME", "RE_PROCNAME"}, {{"SHOP", "P1"}});
  Backend->RecordRows(Connection.Sent(rqFunctions), {"RE_SCHEMANAME", "RE_PROCNAME"}, {{"SHOP", "F1"}});
  Backend->RecordRows(Connection.Sent(rqViews), {"RE_VIEWNAME", "RE_BODY", "RE_SCHEMANAME"},
                      {{"V1", "SELECT 1 X FROM DUAL", "SHOP"}});
  // The name stands on the second line here, after a break and an indent. The import joins the two
  // lines with one blank, giving "PROCEDURE P1 AS", so that the header is in one piece; later
  // lines keep their indent, as "  NULL;" does.
  RecordSource("P1", "SHOP", "PROCEDURE", {"PROCEDURE\r\n", "  P1 AS\n", "BEGIN\n", "  NULL;\n", "END;"});
  RecordSource("F1", "SHOP", "FUNCTION", {"FUNCTION F1 RETURN NUMBER IS\n", "BEGIN RETURN 1; END;"});

  // This one call reads the functions too: RevEngFunctions is not called in this test, yet F1 is
  // expected in the model.
  Connection.RevEngProcedures(Model.get());
  Connection.RevEngViews(Model.get());
  // The source lines end in LF or CRLF, but the model's code has CRLF throughout, and the last
  // line gets no break.
  EXPECT_EQ(Model->FindProcedure("SHOP.P1")->Code,
            "CREATE OR REPLACE PROCEDURE P1 AS\r\nBEGIN\r\n  NULL;\r\nEND;");
  // Functions come after the procedures were read: never read as one.
  EXPECT_EQ(Model->FindProcedure("SHOP.F1")->Code,
            "CREATE OR REPLACE FUNCTION F1 RETURN NUMBER IS\r\nBEGIN RETURN 1; END;");
  TVELObjectRefs views;
  Model->GetViews(views);
  ASSERT_EQ(views.Count(), 1);
  // The view's name is already the %viewname% placeholder after this step, whereas procedures
  // still carry their real names until the fix-ups of the whole import.
  EXPECT_EQ(static_cast<TVELView*>(views.Items()[0])->Code, "CREATE OR REPLACE VIEW %viewname%\r\nAS\r\nSELECT 1 X FROM DUAL");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(OracleCatalogue, FunctionsFollowTheProceduresOption) {
  // "0" switches the option off. Functions have no option of their own in this test, so the second
  // call must heed this one.
  Connection.ImportOptions.SetValue("RevEngProcedures", "0");
  Connection.RevEngProcedures(Model.get());
  Connection.RevEngFunctions(Model.get());
  EXPECT_EQ(Model->Count(), 0);
  // Nothing at all may have been sent, which includes the Connect in SetUp. A statement added to
  // connecting would make this check fail as well.
  EXPECT_TRUE(Backend->Received.empty());
}

TEST_F(OracleCatalogue, SourceFailuresAndTriggerStates) {
  Backend->FailOn(TOracleConnection::SourceCodeSQL("P9", "", "PROCEDURE"), "ORA-00942: table or view does not exist");
  // A refused source statement does not throw: the caller gets an empty text and the cause goes to
  // the log.
  EXPECT_EQ(Connection.GetSourceCode("P9", "", "PROCEDURE"), "");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Error while retrieving code for object \"P9\".ORA-00942: table or view does not exist");

  const TStringList columns = {"RE_TRIGGERNAME", "RE_SCHEMANAME", "RE_TABLENAME", "RE_DISABLED"};
  Backend->RecordRows(TOracleConnection::TriggerStateSQL("T_OFF"), columns, {{"T_OFF", "SHOP", "T", "DISABLED"}});
  Backend->RecordRows(TOracleConnection::TriggerStateSQL("T_ON"), columns, {{"T_ON", "SHOP", "T", "ENABLED"}});
  // No row comes back for this trigger, for instance because it was dropped in between. It then
  // counts as enabled.
  Backend->RecordRows(TOracleConnection::TriggerStateSQL("T_GONE"), columns, {});
  TVELEntity* table = AddNamedEntity(*Model, "T");
  // std::pair deduces const char* from the literals, so names of different lengths still give one
  // element type for the list.
  for (const auto& [name, disabled] : {std::pair{"T_OFF", true}, std::pair{"T_ON", false}, std::pair{"T_GONE", false}}) {
    auto* trigger = table->AddChild<TVELTrigger>(false);
    trigger->Name = name;
    EXPECT_EQ(Connection.IsTriggerDisabled(trigger), disabled) << name;
  }
}

TEST_F(OracleCatalogue, RefusedTableOptionsAreLoggedAndTheImportGoesOn) {
  AddNamedEntity(*Model, "T");
  // Failing the exact statement shows that RevEngTableOptions catches the exception itself: if it
  // escaped, the test would end before the comparison.
  Backend->FailOn(Connection.TableOptionsSQL(), "ORA-00942: table or view does not exist");
  Connection.RevEngTableOptions(Model.get());
  EXPECT_EQ(Errors(), (TStringList{"Error while retrieving table options. ORA-00942: table or view does not exist"}));
}

// A global temporary table stays one, with what it keeps at commit.
TEST_F(OracleCatalogue, GlobalTemporaryTablesKeepTheirCommitAction) {
  // The schema has to equal the OWNER of the recorded rows, since options are matched to tables by
  // owner and name.
  for (const char* name : {"KEPT", "GONE", "PLAIN"}) AddNamedEntity(*Model, name)->Schema = "S";
  const std::string& null = kRecordedNull;
  // DURATION decides the commit action: SYS$SESSION keeps the rows until the session ends and
  // becomes PRESERVE ROWS, SYS$TRANSACTION becomes DELETE ROWS. PLAIN has no duration and must get
  // neither property. The blanks before N are part of the recorded value, so the reader has to
  // cope with padding.
  Backend->RecordRows(Connection.TableOptionsSQL(),
                      {"OWNER", "TABLE_NAME", "CLUSTER_NAME", "LOGGING", "CACHE", "DEPENDENCIES", "TEMPORARY", "DURATION"},
                      {{"S", "KEPT", null, "NO", "    N", "DISABLED", "Y", "SYS$SESSION"},
                       {"S", "GONE", null, "NO", "    N", "DISABLED", "Y", "SYS$TRANSACTION"},
                       {"S", "PLAIN", null, "YES", "    N", "DISABLED", "N", null}});
  Connection.RevEngTableOptions(Model.get());
  EXPECT_EQ(Errors(), TStringList{});
  struct TCase {
    const char* Table;
    const char* Temporary;
    const char* OnCommit;
  };
  for (const TCase& c : {TCase{"KEPT", "GLOBAL TEMPORARY", "PRESERVE ROWS"},
                         TCase{"GONE", "GLOBAL TEMPORARY", "DELETE ROWS"}, TCase{"PLAIN", "", ""}}) {
    const TVELEntity* table = Model->FindEntity(std::string("S.") + c.Table);
    ASSERT_NE(table, nullptr) << c.Table;
    EXPECT_EQ(table->ExtraProps.GetValue("ep_temporary"), c.Temporary) << c.Table;
    EXPECT_EQ(table->ExtraProps.GetValue("ep_oncommit"), c.OnCommit) << c.Table;
  }
}

// The whole import of the shop fixture, fix-ups and rebuild included.
class OracleShopImport : public OracleCatalogue {
protected:
  // The order matters. The base SetUp connects first, then SCHEMANAME is set, and then the
  // statements are built as keys. Recording before the schema is set would file the rows under
  // statements that the import does not send.
  void SetUp() override {
    OracleCatalogue::SetUp();
    Connection.Parameters.SetValue("SCHEMANAME", "SHOP");
    Fixture = LoadCatalogueFixture(FixturesDir() + "/catalogues/oracle/shop.txt");
    ASSERT_FALSE(Fixture.Source.empty());
    // The fixture names its entries by kind, schema and table, or by a label. The two callbacks
    // turn these into the statement text, so the fixture file holds no SQL and follows a change of
    // the driver's statements.
    RecordCatalogueFixture(
        *Backend, Fixture,
        [&](TRevEngQueryKind kind, const std::string& schema, const std::string& table) {
          return Connection.Sent(kind, schema, table);
        },
        [&](const std::string& label) { return Connection.Labelled(label); });
    RecordSource("TR_CUSTOMER_BI", "SHOP", "TRIGGER",
                 {"TRIGGER TR_CUSTOMER_BI\n", "BEFORE INSERT ON CUSTOMER FOR EACH ROW\n", "BEGIN\n",
                  "  :NEW.BALANCE := 0;\n", "END;"});
    // A trigger whose source has no rows, to see what becomes of its code.
    RecordSource("TR_ORDERS_EMPTY", "SHOP", "TRIGGER", {});
    RecordSource("P1", "SHOP", "PROCEDURE", {"PROCEDURE\n", "  P1 AS\n", "BEGIN NULL; END;"});
    RecordSource("F1", "SHOP", "FUNCTION", {"FUNCTION F1 RETURN NUMBER IS BEGIN RETURN 1; END;"});
    // The second name is in lower case on purpose: the selection must find SHOP.ORDERS regardless
    // of case.
    Connection.SelectedObjects = {"SHOP.CUSTOMER", "shop.orders"};
  }

  TCatalogueFixture Fixture;
};

TEST_F(OracleShopImport, StepsFillTheTablesFromOneStatementEach) {
  // RevEngTables fills in columns, keys, checks, indexes, triggers and options in one call. The
  // fix-ups of the full import have not run yet, so the code below still has the real names in its
  // headers.
  Connection.RevEngTables(Model.get());
  EXPECT_EQ(Errors(), TStringList());
  TVELEntity* customer = Model->FindEntity("SHOP.CUSTOMER");
  TVELEntity* orders = Model->FindEntity("SHOP.ORDERS");
  ASSERT_NE(customer, nullptr);
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(Names(customer->Attributes),
            (std::vector<std::string>{"ID", "NAME", "BALANCE", "PRICE", "CREATED", "NOTE", "PHOTO"}));

  // Keys follow their positions; the rows of a table not imported are skipped.
  EXPECT_EQ(customer->PKConstraint->NameTemplate, "PK_CUSTOMER");
  // ORDERS has a key of two columns, so a wrong order would show here, which a single-column key
  // could not reveal.
  std::vector<TVELAttribute*> key;
  orders->GetPKAttributes(key);
  ASSERT_EQ(key.size(), 2u);
  EXPECT_EQ(key[0]->GetName(), "ID");
  EXPECT_EQ(key[1]->GetName(), "CUSTOMER_ID");

  // NOT NULL checks name their columns' constraints; others stay checks.
  const TVELAttribute* qty = FindColumn(*Model, "SHOP.ORDERS", "QTY");
  EXPECT_TRUE(qty->IsNotNull());
  // The name of the check moves to the column, and the check itself does not appear in the list of
  // table constraints below, so the condition is not kept twice.
  EXPECT_EQ(qty->NotNullConstraint->NameTemplate, "NN_ORDERS_QTY");
  EXPECT_EQ(FindColumn(*Model, "SHOP.CUSTOMER", "NAME")->NotNullConstraint->NameTemplate, "SYS_C0011");
  EXPECT_FALSE(FindColumn(*Model, "SHOP.ORDERS", "A")->IsNotNull());
  // Each entry is table, constraint name and condition. The unique constraint has no condition, so
  // its entry ends with the colon.
  std::vector<std::string> checks;
  for (TVELEntity* entity : {customer, orders})
    for (TVELConstraint* c : entity->TableConstraints)
      checks.push_back(entity->GetName() + ":" + c->NameTemplate + ":" + c->Value);
  EXPECT_EQ(checks, (std::vector<std::string>{"CUSTOMER:CK_CUSTOMER_PRICE:PRICE >= 0", "CUSTOMER:UQ_CUSTOMER_NAME:",
                                              "ORDERS:CK_ORDERS_AB:A IS NOT NULL AND B IS NOT NULL"}));

  // Function-based index columns: a quoted name is that column, any other
  // expression stays an expression.
  std::vector<std::string> indexes;
  for (TVELIndex* index : customer->Indexes) {
    // Each index becomes one line: name, type, then column and sort order. An AttributeID of 0 or
    // more means the index column points to a column of the table; a negative one means it carries
    // an expression.
    std::string text = index->NameTemplate + ":" + index->IndexType + ":";
    for (TVELIndexColumn* column : index->Columns)
      text += (column->AttributeID >= 0 ? column->GetName() : "expr " + column->Expression) + "|" +
              column->SortOption + " ";
    indexes.push_back(text);
  }
  // UPPER("NAME") contains a quoted column name but is more than that, so it must stay an
  // expression. The index behind the primary key is read like any other and is of type UNIQUE.
  EXPECT_EQ(indexes, (std::vector<std::string>{"IX_CUSTOMER_NAME::NAME|DESC ID|ASC ",
                                               "IX_CUSTOMER_UPPER::expr UPPER(\"NAME\")|ASC ",
                                               "PK_CUSTOMER:UNIQUE:ID|ASC "}));

  ASSERT_EQ(customer->Triggers.Count(), 1);
  EXPECT_EQ(customer->GetTrigger(0)->Code,
            "CREATE OR REPLACE TRIGGER TR_CUSTOMER_BI\r\nBEFORE INSERT ON CUSTOMER FOR EACH ROW\r\nBEGIN\r\n  "
            ":NEW.BALANCE := 0;\r\nEND;");
  ASSERT_EQ(orders->Triggers.Count(), 1);
  // Without source rows the trigger is still created, and its code is just the prefix that is put
  // before any source.
  EXPECT_EQ(orders->GetTrigger(0)->Code, "CREATE OR REPLACE ");

  // A normal table lists its storage clauses. ORDERS lies in a cluster, so its text starts with
  // the cluster and its column and has no storage or tablespace lines.
  EXPECT_EQ(customer->TableOptions,
            "PCTFREE 10\r\nINITRANS 1\r\nSTORAGE (\r\n    INITIAL 65536\r\n) \r\nTABLESPACE USERS\r\nLOGGING\r\n"
            "NOCACHE\r\nMONITORING\r\nNOROWDEPENDENCIES");
  EXPECT_EQ(orders->TableOptions, "CLUSTER ORDERS_CLUSTER(CUSTOMER_ID)\r\nCACHE\r\nROWDEPENDENCIES");
}

TEST_F(OracleShopImport, TheWholeRoad) {
  // ReverseEngineer runs the reading steps and then the fix-ups, so code and options can differ
  // from what the step test above sees.
  ASSERT_TRUE(Connection.ReverseEngineer(Model.get()));
  EXPECT_EQ(Errors(), TStringList());
  // Every recorded statement was asked for: the fixture's keys are the
  // statements the import sends.
  for (const TCatalogueFixtureEntry& entry : Fixture.Entries) {
    // The statement is built in the same way as when it was recorded, with SCHEMANAME still
    // "SHOP", so the texts can be compared directly.
    const std::string sql =
        entry.Label.empty() ? Connection.Sent(entry.Kind, entry.Schema, entry.Table) : Connection.Labelled(entry.Label);
    bool asked = false;
    // Looks through the whole log, so neither the order of the statements nor a repeated one
    // matters. An entry that was never asked for would mean a fixture key that has fallen out of
    // use.
    for (const TReceivedStatement& received : Backend->Received) asked = asked || received.Text == sql;
    EXPECT_TRUE(asked) << sql;
  }

  const TVELAttribute* id = FindColumn(*Model, "SHOP.CUSTOMER", "ID");
  EXPECT_EQ(id->DataType->DataType, "NUMBER");
  // The recorded precision becomes the length in the model, as in the column type test.
  EXPECT_EQ(id->DataType->Length, "10");
  const TVELAttribute* balance = FindColumn(*Model, "SHOP.CUSTOMER", "BALANCE");
  EXPECT_EQ(balance->DataType->Length, "0");  // NUMBER without a precision: the model's "no length"
  EXPECT_EQ(balance->GetDefaultValue(), "0");
  const TVELAttribute* price = FindColumn(*Model, "SHOP.CUSTOMER", "PRICE");
  EXPECT_EQ(price->DataType->Length, "10");
  EXPECT_EQ(price->DataType->Precision, 2);
  const TVELAttribute* name = FindColumn(*Model, "SHOP.CUSTOMER", "NAME");
  EXPECT_EQ(name->DataType->Length, "30");
  EXPECT_EQ(name->Comment, "Full name");
  EXPECT_EQ(FindColumn(*Model, "SHOP.CUSTOMER", "CREATED")->DataType->DataType, "TIMESTAMP");

  // The fix-ups turn the CREATE OR REPLACE headers into placeholders.
  TVELEntity* customer = Model->FindEntity("SHOP.CUSTOMER");
  // The name must be replaced, not just the prefix be present: before the fix-ups this header
  // reads "TRIGGER TR_CUSTOMER_BI".
  EXPECT_TRUE(customer->GetTrigger(0)->Code.starts_with("CREATE OR REPLACE TRIGGER %triggername%")) << customer->GetTrigger(0)->Code;
  EXPECT_TRUE(Model->FindProcedure("SHOP.P1")->Code.starts_with("CREATE OR REPLACE PROCEDURE %procname%"))
      << Model->FindProcedure("SHOP.P1")->Code;
  EXPECT_TRUE(Model->FindProcedure("SHOP.F1")->Code.starts_with("CREATE OR REPLACE FUNCTION %procname%"))
      << Model->FindProcedure("SHOP.F1")->Code;
  TVELObjectRefs views;
  Model->GetViews(views);
  ASSERT_EQ(views.Count(), 1);
  EXPECT_EQ(static_cast<TVELView*>(views.Items()[0])->Code,
            "CREATE OR REPLACE VIEW %viewname%\r\nAS\r\nSELECT ID, QTY FROM ORDERS WHERE QTY > 10");

  TVELObjectRefs relationships;
  Model->GetRelationships(relationships);
  ASSERT_EQ(relationships.Count(), 1);
  auto* fk = static_cast<TVELRelationship*>(relationships.Items()[0]);
  EXPECT_EQ(fk->GetName(), "FK_ORDERS_CUSTOMER");
  EXPECT_EQ(fk->DeleteRule, TVELReferentialAction::Cascade);
  // Oracle has no ON UPDATE clause for foreign keys, so the rule stays None while the delete rule
  // is read from the catalogue.
  EXPECT_EQ(fk->UpdateRule, TVELReferentialAction::None);
  // Both bounds are compared as text to show that no digit is lost on the way through the whole
  // import.
  EXPECT_EQ(Model->FindSequence("SHOP.SEQ_DEFAULT")->MaxValue, "9999999999999999999999999999");
  EXPECT_EQ(Model->FindSequence("SHOP.SEQ_BIG")->MaxValue, "999999999999999999");
  EXPECT_EQ(Model->FindSequence("SHOP.SEQ_BIG")->Cache, "nocache");
  // The project text keeps the options without their last line break.
  EXPECT_EQ(Model->FindEntity("SHOP.ORDERS")->TableOptions,
            "CLUSTER ORDERS_CLUSTER(CUSTOMER_ID)\r\nCACHE\r\nROWDEPENDENCIES");
}

}  // namespace
