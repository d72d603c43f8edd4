// The SQL Server catalogue: its statements by version family and schema
// name, and the import of hand-written catalogue rows through them (the
// all-table readers, definitions, types, computed columns, sequences, views
// and procedures).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/mssqlserver/zSQLServerDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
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
#include "zSQLServerTestSupport.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// The loops run in this order, so mssqlserver2000 is the id left on the connection when a loop
// over this list ends.
const char* const kSqlServerIds[] = {"mssqlazure1", "mssqlserver2012", "mssqlserver2008", "mssqlserver2005",
                                     "mssqlserver2000"};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Collects by dynamic_cast, so objects of a class derived from T count too. The order is the
// model's own, which the expected lists below rely on, and the pointers belong to the model and
// die with it.
template <class T>
std::vector<T*> SqlServerObjects(const TVELDataDictionary& model) {
  std::vector<T*> objects;
  for (TVELNamedObject* object : model)
    if (auto* typed = dynamic_cast<T*>(object)) objects.push_back(typed);
  return objects;
}

// The key's columns in key order.
TStringList SqlServerKeyNames(const TVELEntity& table) {
  std::vector<TVELAttribute*> key;
  table.GetPKAttributes(key);
  TStringList names;
  for (const TVELAttribute* column : key) names.push_back(column->GetName());
  return names;
}

// A test calls Load, then records the statements its fixture lacks, sets SelectedObjects and calls
// Import. The statement texts are the keys between recording and running, so the id and the
// SCHEMANAME parameter must be settled before recording. Changing either afterwards makes the
// driver send a text that nothing was recorded for.
class SQLServerCatalogue : public ::testing::Test {
protected:
  // The statement the driver sends for a fixture entry.
  std::string SentFor(TRevEngQueryKind kind, const std::string& table) {
    // Sequences are asked for first because they have a getter of their own and GetRevEngSQL gives
    // an empty text for them. The next test is a range over the enum, so the kinds from rqColumns
    // to rqIndexes must stay adjacent; with no table name they stand for the statement that reads
    // every table at once.
    if (kind == rqSequences) return Connection.GetSequencesSQL();
    if (table.empty() && kind >= rqColumns && kind <= rqIndexes) return Connection.GetBulkRevEngSQL(kind);
    return Connection.GetRevEngSQL(kind);
  }
  // The id is set before the fixture is recorded because the lambda asks Connection for its texts,
  // and those differ by version. The model gets the same id as its target, so that types are read
  // and stored for one version.
  void Load(const std::string& id, const std::string& fixture) {
    Connection.SetDBID(id);
    RecordCatalogueFixture(*Backend, LoadCatalogueFixture(FixturesDir() + "/catalogues/mssqlserver/" + fixture),
                           [&](TRevEngQueryKind kind, const std::string&, const std::string& table) {
                             return SentFor(kind, table);
                           });
    Model = std::make_unique<TVELDataDictionary>();
    Model->SetTargetDBMS(id);
  }
  // Needs the Model made by Load. Only messages of kind Error are kept, and Errors is not cleared,
  // so a second call in one test would add to the first one's list. A true result does not mean
  // that no reader failed: that shows in Errors alone.
  bool Import() {
    Connection.OnLog = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      if (kind == TVELMessageKind::Error) Errors.push_back(text);
    };
    return Connection.ReverseEngineer(Model.get());
  }
  TVELEntity* Table(const std::string& name) { return Model->FindEntity(name); }
  // Gives null for an unknown table, for an unknown name, and for a child of that name that is not
  // an attribute.
  TVELAttribute* Column(const std::string& table, const std::string& name) {
    TVELEntity* entity = Table(table);
    return entity ? dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(name)) : nullptr;
  }
  // Compares the whole text, so the caller has to build the statement with the same id and
  // parameters that were in force when it was sent.
  bool Received(const std::string& statement) const {
    for (const TReceivedStatement& received : Backend->Received)
      if (received.Text == statement) return true;
    return false;
  }

  // Members are built in the order written and destroyed in reverse. The scope therefore stands
  // before the connection exists and outlasts it, and Backend has to come before Connection, which
  // takes it in its initializer.
  TSQLServerTargetsScope targets_;
  std::shared_ptr<TRecordedBackend> Backend = [] {
    auto backend = std::make_shared<TRecordedBackend>();
    backend->Strict = true;
    return backend;
  }();
  TSQLServerConnection Connection{Backend};
  // Null until Load runs. The tests that make a model of their own leave it so.
  std::unique_ptr<TVELDataDictionary> Model;
  TStringList Errors;
};

// ---------------------------------------------------------------- statements

TEST_F(SQLServerCatalogue, TableNamesTakeTheSchemaNameBeforeTheirOrder) {
  Connection.SetDBID("mssqlserver2008");
  // The check is on the end of the text, not on its presence: a schema condition added after ORDER
  // BY would be invalid SQL, so it has to slip in between the last condition and the order.
  EXPECT_TRUE(Connection.GetRevEngSQL(rqTableNames)
                  .ends_with("WHERE o.type in ('U') AND ep.major_id IS NULL ORDER BY o.name, u.name"))
      << Connection.GetRevEngSQL(rqTableNames);
  Connection.Parameters.SetValue("SCHEMANAME", "dbo");
  EXPECT_TRUE(Connection.GetRevEngSQL(rqTableNames)
                  .ends_with("AND ep.major_id IS NULL AND u.name='dbo' ORDER BY o.name, u.name"))
      << Connection.GetRevEngSQL(rqTableNames);
}

TEST_F(SQLServerCatalogue, BulkIndexStatementNarrowsBySchemaOrLeavesOutSys) {
  Connection.SetDBID("mssqlserver2012");
  // The leading blanks are part of the match. Joined to the text before it, this expects nine
  // blanks between the schema condition and AND, so a change in the statement's layout fails here
  // as well.
  const std::string keys = "        AND si.is_primary_key = 0 ";
  EXPECT_TRUE(Holds(Connection.GetBulkRevEngSQL(rqIndexes), " WHERE s.name <> 'sys' " + keys));
  // The two kinds split one set of rows by this flag, 0 for indexes and 1 for unique constraints.
  // Without it a unique constraint would also come in as an index.
  EXPECT_TRUE(Holds(Connection.GetBulkRevEngSQL(rqIndexes), "si.is_unique_constraint = 0"));
  EXPECT_TRUE(Holds(Connection.GetBulkRevEngSQL(rqUniqueConstraints), "si.is_unique_constraint = 1"));
  Connection.Parameters.SetValue("SCHEMANAME", "sales");
  // A given schema replaces the condition on sys rather than joining it.
  EXPECT_TRUE(Holds(Connection.GetBulkRevEngSQL(rqIndexes), " WHERE (s.name = 'sales') " + keys));
  EXPECT_FALSE(Holds(Connection.GetBulkRevEngSQL(rqIndexes), "<> 'sys'"));
}

TEST_F(SQLServerCatalogue, SchemaNameIsLiteralContentInEveryStatement) {
  // The quote is the point of the name: as a literal it must be written 'o''neil', while 'o'neil'
  // would end the string after the o.
  Connection.Parameters.SetValue("SCHEMANAME", "o'neil");
  for (const char* id : kSqlServerIds) {
    Connection.SetDBID(id);
    // Walks the enum by number, so a kind placed before rqTableNames or after rqRules would go
    // unchecked. Kinds without a statement give an empty text, which passes both checks below.
    for (int k = rqTableNames; k <= rqRules; ++k) {
      const auto kind = static_cast<TRevEngQueryKind>(k);
      for (const std::string& sql : {Connection.GetRevEngSQL(kind), Connection.GetBulkRevEngSQL(kind)}) {
        EXPECT_FALSE(Holds(sql, "%schemaname")) << id << " " << k;
        EXPECT_FALSE(Holds(sql, "'o'neil'")) << id << " " << k;
      }
    }
    // Legacy is left out because its table and column statements take no schema name.
    if (Connection.Family() != TSQLServerFamily::Legacy) {
      EXPECT_TRUE(Holds(Connection.GetRevEngSQL(rqTables), "u.name='o''neil'")) << id;
      EXPECT_TRUE(Holds(Connection.GetBulkRevEngSQL(rqColumns), "(s.name = 'o''neil')")) << id;
    }
  }
  // The loop has left the id at mssqlserver2000, yet the full text comes back: GetSequencesSQL
  // does not look at whether the server has sequences. That choice falls to the reader that sends
  // it.
  EXPECT_EQ(Connection.GetSequencesSQL(),
            "select sch.name as SEQUENCE_SCHEMA, t.name AS SEQUENCE_INTEGERTYPE, s.* from sys.sequences s left OUTER "
            "join sys.types t on (s.system_type_id = t.system_type_id and t.user_type_id=t.system_type_id) left join "
            "sys.schemas sch on sch.schema_id = s.schema_id WHERE sch.name = 'o''neil' ");

  // The engine formats the relationship statement before it runs: a percent
  // sign there is written doubled to arrive as one.
  Connection.SetDBID("mssqlserver2012");
  // For the schema 50% the relationship and procedure texts carry 50%%, while the table and
  // trigger texts keep 50%. Doubling the sign in the last two would look for a schema really named
  // 50%%.
  Connection.Parameters.SetValue("SCHEMANAME", "50%");
  EXPECT_TRUE(Holds(Connection.GetRevEngSQL(rqRelationships), "schc.name='50%%'"));
  EXPECT_TRUE(Holds(Connection.GetRevEngSQL(rqProcedures), "sch.name = '50%%'"));
  EXPECT_TRUE(Holds(Connection.GetRevEngSQL(rqTables), "u.name='50%'"));
  EXPECT_TRUE(Holds(Connection.GetBulkRevEngSQL(rqTriggers), "(sys.schemas.name = '50%')"));
}

TEST_F(SQLServerCatalogue, WhichKindsHaveStatementsAndWhichTakeTheSchema) {
  Connection.Parameters.SetValue("SCHEMANAME", "zz_schema");
  for (const char* id : kSqlServerIds) {
    Connection.SetDBID(id);
    const bool legacy = Connection.Family() == TSQLServerFamily::Legacy;
    for (int k = rqTableNames; k <= rqRules; ++k) {
      const auto kind = static_cast<TRevEngQueryKind>(k);
      const std::string plain = Connection.GetRevEngSQL(kind);
      const std::string bulk = Connection.GetBulkRevEngSQL(kind);
      // The kinds fall into three groups: per-table kinds have only the bulk text, functions,
      // sequences and rules have neither, and the rest have only the plain one. The exception is
      // unique constraints on a legacy server, which have no bulk text either.
      const bool perTable = kind >= rqColumns && kind <= rqIndexes;
      const bool none = kind == rqFunctions || kind == rqSequences || kind == rqRules;
      EXPECT_EQ(plain.empty(), perTable || none) << id << " " << k;
      EXPECT_EQ(bulk.empty(), !perTable || (legacy && kind == rqUniqueConstraints)) << id << " " << k;
      // Of the legacy statements only the relationships narrow by schema.
      if (legacy) {
        // Joining both texts lets one search cover whichever of them is filled. The made-up name
        // is unlikely to occur in a statement by itself.
        EXPECT_EQ(Holds(plain + bulk, "zz_schema"), kind == rqRelationships) << id << " " << k;
      }
    }
  }
}

TEST_F(SQLServerCatalogue, IdentityOfASchemaQualifiedTable) {
  // IDENT_SEED takes a name as text and looks a bare one up in the caller's default schema. With
  // dbo.Orders and sales.Orders side by side that could give the wrong table's seed or null.
  // QUOTENAME turns the parts into [sales].[Orders], which also holds for names with dots or
  // blanks.
  const std::string seed = "IDENT_SEED(QUOTENAME(s.name) + '.' + QUOTENAME(tb.name)) AS re_seed";
  const std::string increment = "IDENT_INCR(QUOTENAME(s.name) + '.' + QUOTENAME(tb.name)) AS re_increment";
  for (const char* id : {"mssqlazure1", "mssqlserver2012", "mssqlserver2008", "mssqlserver2005"}) {
    Connection.SetDBID(id);
    const std::string sql = Connection.GetBulkRevEngSQL(rqColumns);
    EXPECT_TRUE(Holds(sql, seed) && Holds(sql, increment)) << id;
    EXPECT_FALSE(Holds(sql, "IDENT_SEED(tb.name)")) << id;
  }
  Connection.SetDBID("mssqlserver2000");
  EXPECT_TRUE(Holds(Connection.GetBulkRevEngSQL(rqColumns), "ident_seed(tb.name) AS re_seed"));
}

// ---------------------------------------------------------------- import

TEST_F(SQLServerCatalogue, ImportsTheCatalogueOfTwoSchemas) {
  Load("mssqlserver2012", "shop2012.txt");
  // The value " clustered " has outer blanks and small letters on purpose: the import must trim
  // and upper-case it to reach the CLUSTERED checked below.
  Backend->RecordRows(kSQLServerClusteringSQL, {"tablename", "constraintname", "clustering"},
                      {{"Customer", "PK_Customer", " clustered "}, {"Orders", "PK_Orders", "NONCLUSTERED"}});
  // The arguments are the table's id and the column's id. Label is the fifth column in the list
  // below but has id 6, so a lookup by position would ask for another statement and find no
  // expression.
  Backend->RecordRows(SQLServerComputedColumnSQL(101, 6), {"text"}, {{"(upper([Name]))"}});
  Backend->RecordRows(Connection.GetRevEngSQL(rqDomains),
                      {"re_domainname", "re_datatype", "re_length", "re_precision", "re_scale", "re_schemaname",
                       "re_notrequired", "re_defaultconname", "re_defaultvalue", "re_checkconname",
                       "re_checkconstraint", "re_collation"},
                      {{"d_qty", "int", "4", "10", "0", "dbo", "1", "d_zero", "CREATE DEFAULT d_zero AS 0\r\n",
                        "r_pos", "CREATE RULE r_pos AS @value > 0\r\n", kRecordedNull}});
  // Names are matched without regard to case, as DBO.ORDERS shows, and carry the schema because
  // two tables are called Orders. dbo.Archive is not listed and so must not appear in the model.
  Connection.SelectedObjects = {"dbo.Customer", "DBO.ORDERS", "sales.Orders"};
  ASSERT_TRUE(Import());
  EXPECT_EQ(Errors, TStringList{});

  // Tables: the unselected one and its rows are skipped without a word.
  EXPECT_EQ(Table("dbo.Archive"), nullptr);
  TVELEntity* customer = Table("dbo.Customer");
  TVELEntity* orders = Table("dbo.Orders");
  TVELEntity* salesOrders = Table("sales.Orders");
  ASSERT_TRUE(customer && orders && salesOrders);
  EXPECT_EQ(customer->Comment, "People who order");
  EXPECT_EQ(Names(customer->Attributes), (std::vector<std::string>{"Id", "Name", "Code", "Email", "Label", "Since"}));
  EXPECT_EQ(Names(salesOrders->Attributes), (std::vector<std::string>{"Id", "Region"}));

  // Types in characters and defaults as values; the model keeps a length
  // or precision only for a type that takes one.
  const struct {
    const char* Table;
    const char* Column;
    const char* Type;
    // For a decimal the length holds the total digits and the precision holds the decimals, so
    // decimal(18,2) is "18" and 2. The length is text because it can also be max.
    const char* Length;
    int Precision;
    const char* Default;
  } columns[] = {
      {"dbo.Customer", "Name", "NVARCHAR", "50", 0, ""},
      {"dbo.Customer", "Code", "NCHAR", "10", 0, ""},
      {"dbo.Customer", "Email", "NVARCHAR", "max", 0, ""},
      {"dbo.Customer", "Since", "DATETIME", "0", 0, "getdate()"},
      {"dbo.Orders", "Qty", "INT", "0", 0, "0"},
      {"dbo.Orders", "Total", "DECIMAL", "18", 2, ""},
      {"dbo.Orders", "Note", "VARCHAR", "30", 0, "Sold as is"},
      {"dbo.Orders", "Big", "BIGINT", "0", 0, "CAST((0) AS bigint)"},
      {"dbo.Orders", "Contact", "VARCHAR", "40", 0, "x@value.com"},
      {"sales.Orders", "Region", "NVARCHAR", "10", 0, ""},
  };
  for (const auto& c : columns) {
    SCOPED_TRACE(std::string(c.Table) + "." + c.Column);
    const TVELAttribute* column = Column(c.Table, c.Column);
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(SameText(column->DataType->DataType, c.Type)) << column->DataType->DataType;
    EXPECT_EQ(column->DataType->Length, c.Length);
    EXPECT_EQ(column->DataType->Precision, c.Precision);
    EXPECT_EQ(column->GetDefaultValue(), c.Default);
  }
  // Cleaning the default down to 0 must not lose the name of the constraint that held it.
  EXPECT_EQ(Column("dbo.Orders", "Qty")->DefaultConstraint->NameTemplate, "DF_Orders_Qty");
  EXPECT_EQ(Column("dbo.Customer", "Name")->Comment, "Full name");
  EXPECT_EQ(Column("dbo.Customer", "Email")->GetAttributeOptions(), "SPARSE");
  EXPECT_FALSE(Column("dbo.Customer", "Email")->IsNotNull());
  const TVELDataType* id = Column("dbo.Orders", "Id")->DataType.get();
  EXPECT_TRUE(id->AutoNumber);
  EXPECT_EQ(id->Seed, 1000);

  // The computed column, found by its table's id and its own column id.
  const TVELAttribute* label = Column("dbo.Customer", "Label");
  // A computed column gives up its catalogue type for this marker, and its formula comes from the
  // separate statement recorded above.
  EXPECT_EQ(label->DataType->DataType, "COMPUTEDFIELD");
  EXPECT_EQ(label->DataType->Expression, "(upper([Name]))");
  EXPECT_FALSE(label->IsNotNull());

  // A key of two rows (the model keeps key columns in column order),
  // clustering by plain table name.
  EXPECT_EQ(SqlServerKeyNames(*salesOrders), (TStringList{"Id", "Region"}));
  EXPECT_EQ(salesOrders->PKConstraint->NameTemplate, "PK_SalesOrders");
  EXPECT_EQ(customer->PKConstraint->PKClustering, "CLUSTERED");
  EXPECT_EQ(orders->PKConstraint->PKClustering, "NONCLUSTERED");

  // Table constraints.
  std::vector<std::string> constraints;
  for (TVELEntity* table : {customer, orders, salesOrders})
    for (TVELConstraint* c : table->TableConstraints) {
      TStringList names;
      c->GetAttributeIDs().GetNames(names);
      constraints.push_back(table->GetQualifiedName() + ":" + c->GetName() + ":" + c->Value + ":" +
                            JoinStrings(names, ","));
    }
  // The parts are table, constraint, value and columns. A unique constraint has no value, hence
  // the double colon in UQ_Customer_Code_Name::Code,Name, and the check has no columns, hence the
  // colon at its end. Customer_Code_Name lists Code first although Name comes first in the table,
  // so the constraint's own column order is kept.
  EXPECT_EQ(constraints, (std::vector<std::string>{"dbo.Customer:UQ_Customer_Code_Name::Code,Name",
                                                   "dbo.Orders:CK_Orders_Qty:[qty]>(0):",
                                                   "sales.Orders:UQ_SalesOrders_Id::Id"}));

  // Indexes: included columns in the options before the filter, a missing
  // column as an expression, sort orders per column; the key of sales.Orders,
  // declared (Region, Id) against its column order, keeps that order in a
  // primary-key index.
  std::vector<std::string> indexes;
  for (TVELEntity* table : {customer, orders, salesOrders})
    for (TVELIndex* index : table->Indexes) {
      std::string text = table->GetQualifiedName() + ":" + index->GetName() + ":" + index->IndexType + ":" +
                         index->Clustering + ":" + index->IndexOptions + ":";
      for (TVELIndexColumn* column : index->Columns)
        text += (column->IsExpression ? "expr " : "") + column->GetName() + " " + column->SortOption + ";";
      indexes.push_back(text);
    }
  // The parts are table, index, type, clustering, options and columns. In
  // IDX_Orders_PK:UNIQUE:::Region ;Id ; the clustering and options are empty, and the blank before
  // each semicolon stands where the sort order would be.
  EXPECT_EQ(indexes, (std::vector<std::string>{
                         "dbo.Customer:IX_Customer_Label::NONCLUSTERED::Label DESC;",
                         "dbo.Customer:IX_Customer_Upper::NONCLUSTERED::expr UpperName ASC;",
                         "dbo.Orders:IX_Orders_Customer::NONCLUSTERED:INCLUDE (Qty,Total) WHERE ([Qty]>(0)):CustomerId ASC;",
                         "sales.Orders:IX_SalesOrders_Region:UNIQUE:CLUSTERED::Region DESC;",
                         "sales.Orders:IDX_Orders_PK:UNIQUE:::Region ;Id ;"}));

  // Bodies cut over several rows, joined as they came (the import then
  // writes the object's own name as its placeholder).
  ASSERT_EQ(orders->Triggers.Count(), 1);
  // The trigger's own name alone turns into the placeholder; the table name dbo.Orders in the body
  // stays as written.
  EXPECT_EQ(orders->GetTrigger(0)->Code,
            "CREATE TRIGGER %triggername% ON dbo.Orders AFTER INSERT AS BEGIN SET NOCOUNT ON; END");
  const std::vector<TVELView*> views = SqlServerObjects<TVELView>(*Model);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0]->Code, "CREATE VIEW %viewname% AS SELECT Id, Total FROM dbo.Orders WHERE Total > 1000");
  std::vector<std::string> procedures;
  for (TVELProcedure* procedure : SqlServerObjects<TVELProcedure>(*Model))
    procedures.push_back(procedure->GetQualifiedName() + ":" + procedure->Code);
  // The function sales.RegionOf arrives here as a procedure: functions have no statement of their
  // own and are read along with the procedures.
  EXPECT_EQ(procedures, (std::vector<std::string>{
                            "dbo.GetOrders:CREATE PROCEDURE %procname% AS SELECT * FROM dbo.Orders",
                            "sales.RegionOf:CREATE FUNCTION %procname%(@id int) RETURNS nvarchar(10) AS BEGIN "
                            "RETURN N'EU'; END"}));

  // Relationships with the catalogue's rule texts.
  std::vector<std::string> relationships;
  for (TVELRelationship* r : SqlServerObjects<TVELRelationship>(*Model))
    relationships.push_back(r->GetName() + ":" + r->GetParentEntity()->GetQualifiedName() + ">" +
                            r->GetChildEntity()->GetQualifiedName() + ":" +
                            std::to_string(static_cast<int>(r->UpdateRule)) + "/" +
                            std::to_string(static_cast<int>(r->DeleteRule)));
  // The rules are compared as enum numbers, so reordering the enum changes these texts. The second
  // relationship joins two tables that are both called Orders, which works only if parent and
  // child are looked up with their schema.
  EXPECT_EQ(relationships, (std::vector<std::string>{"FK_Orders_Customer:dbo.Customer>dbo.Orders:0/2",
                                                     "FK_SalesOrders_Orders:dbo.Orders>sales.Orders:2/3"}));

  // A bound default and rule as their values.
  const std::vector<TVELDomain*> domains = SqlServerObjects<TVELDomain>(*Model);
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_EQ(domains[0]->GetDefaultValue(), "0");
  // From CREATE RULE r_pos AS @value > 0 the import drops everything through AS, the @ sign and
  // the line end.
  EXPECT_EQ(domains[0]->GetCheckConstraint(), "value > 0");

  // Sequences: an integer bound as written, an unreadable one empty.
  std::vector<std::string> sequences;
  for (TVELSequence* s : SqlServerObjects<TVELSequence>(*Model))
    sequences.push_back(s->GetQualifiedName() + ":" + std::to_string(s->Increment) + ":" + s->MinValue + ":" +
                        s->MaxValue + ":" + std::to_string(s->Seed) + ":" + s->IntegerType + ":" + s->Cycle + ":" +
                        s->CacheCode + ":" + s->Cache);
  // The bounds are kept as text, so 9223372036854775807, the largest signed 64-bit value, comes
  // through digit for digit. sales.TicketNo shows the two gaps: an empty minimum, and no cache
  // size after NO CACHE.
  EXPECT_EQ(sequences,
            (std::vector<std::string>{"dbo.OrderNo:1:1:9223372036854775807:1:bigint:NO CYCLE:CACHE:50",
                                      "sales.TicketNo:5::999999999999999999:100:bigint:CYCLE:NO CACHE:"}));
}

TEST_F(SQLServerCatalogue, LegacyRowsReachATableOfAnotherOwner) {
  Load("mssqlserver2000", "notes2000.txt");
  Connection.SelectedObjects = {"ann.Notes"};
  // This version asks for the formula by table name and column id, not by table id as the 2012
  // import does.
  const std::string computed = SQLServerComputedColumnSQL("Notes", 3);
  Backend->RecordRows(computed, {"text"}, {{"([Id]*(2))"}});
  ASSERT_TRUE(Import());
  EXPECT_EQ(Errors, TStringList{});
  TVELEntity* notes = Table("ann.Notes");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(Names(notes->Attributes), (std::vector<std::string>{"Id", "Body", "Size"}));
  EXPECT_EQ(Column("ann.Notes", "Body")->DataType->Length, "100");
  EXPECT_EQ(Column("ann.Notes", "Size")->DataType->Expression, "([Id]*(2))");
  EXPECT_EQ(SqlServerKeyNames(*notes), (TStringList{"Id"}));
  // No sys.tables: the clustering step fails without a word.
  EXPECT_EQ(notes->PKConstraint->PKClustering, "");
  ASSERT_EQ(notes->Indexes.Count(), 1);
  const TVELIndex* index = notes->Indexes.GetItem(0);
  EXPECT_EQ(index->IndexType, "UNIQUE");
  ASSERT_EQ(index->Columns.Count(), 1);
  EXPECT_EQ(index->Columns.GetItem(0)->SortOption, "DESC");
  EXPECT_EQ(SqlServerObjects<TVELSequence>(*Model).size(), 0u);
  EXPECT_TRUE(Received(computed));
}

TEST_F(SQLServerCatalogue, ComputedColumnsByFamily) {
  // Read against the names below, the row is column 7 of table 42: an int, marked computed, with a
  // 0 for re_notrequired.
  const std::vector<TStringList> row = {{"C", "7", "42", "int", "4", "10", "0", kRecordedNull, "1", kRecordedNull, "0",
                                        "dbo", "T"}};
  const TStringList columns = {"re_columnname", "colid", "id", "re_datatype", "re_length", "re_precision", "re_scale",
                               "re_defaultvalue", "re_iscomputed", "re_comment", "re_notrequired", "re_schemaname",
                               "re_tablename"};
  for (const char* id : {"mssqlazure1", "mssqlserver2008"}) {
    // A new backend for each id keeps one version's answers from serving the other. The fixture's
    // Connection was built on the earlier one, so a local connection is needed, and Strict has to
    // be set again.
    SCOPED_TRACE(id);
    Backend = std::make_shared<TRecordedBackend>();
    Backend->Strict = true;
    TSQLServerConnection connection(Backend);
    connection.SetDBID(id);
    Backend->RecordRows(connection.GetRevEngSQL(rqTables), {"re_tablename", "re_schemaname"}, {{"T", "dbo"}});
    Backend->RecordRows(connection.GetBulkRevEngSQL(rqColumns), columns, row);
    Backend->RecordRows(SQLServerComputedColumnSQL(42, 7), {"text"}, {{"([A]+(1))"}});
    Backend->RecordRows(SQLServerPersistedColumnSQL(42, 7), {"is_persisted"}, {{"1"}});
    connection.SelectedObjects = {"dbo.T"};
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS(id);
    ASSERT_TRUE(connection.ReverseEngineer(model.get()));
    const TVELAttribute* c = FindColumn(*model, "dbo.T", "C");
    ASSERT_NE(c, nullptr);
    // The same row gives two results. On Azure the computed mark is passed over, leaving a plain
    // INT that is not null. On 2008 the column becomes a computed, persisted one, and it is
    // nullable although the row says otherwise.
    const bool azure = std::string(id) == "mssqlazure1";
    EXPECT_EQ(c->DataType->DataType, azure ? "INT" : "COMPUTEDFIELD");
    EXPECT_EQ(c->DataType->Expression, azure ? "" : "([A]+(1))");
    EXPECT_EQ(c->DataType->DTOptions, azure ? "" : "PERSISTED");
    EXPECT_EQ(c->IsNotNull(), azure);
  }
  EXPECT_EQ(SQLServerComputedColumnSQL(42, 7),
            "select text from syscomments sc, syscolumns scol where scol.id = sc.id and scol.id = 42 and sc.number = 7");
  // Given a name instead of an id, both builders find the id in a subquery and double the quotes
  // in the name.
  EXPECT_EQ(SQLServerPersistedColumnSQL("o'neil", 3),
            "select is_persisted from sys.computed_columns where object_id = (select o.id from sysobjects o where "
            "o.name='o''neil') and column_id = 3");
  EXPECT_EQ(SQLServerComputedColumnSQL("o'neil", 3),
            "select text from syscomments sc, syscolumns scol where scol.id = sc.id and scol.id =(select o.id from "
            "sysobjects o where o.name='o''neil') and sc.number = 3");
}

TEST_F(SQLServerCatalogue, SequencesOnlyWhereTheServerHasThem) {
  const struct {
    const char* Id;
    bool Sent;
  } cases[] = {{"mssqlserver2014", true},  {"mssqlserver2012", true},  {"mssqlserver2008", false},
               {"mssqlserver2005", false}, {"mssqlazure1", false},     {"mssqlserver2000", false},
               {"mssqlserver7", false}};
  for (const auto& c : cases) {
    // The backend is shared by all cases and the sequence text may be equal for several ids.
    // Without clearing, the statement sent for mssqlserver2014 would still count as sent for
    // mssqlserver2008.
    Backend->Received.clear();
    Connection.SetDBID(c.Id);
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS(c.Id);
    Connection.RevEngSequences(model.get());
    EXPECT_EQ(Received(Connection.GetSequencesSQL()), c.Sent) << c.Id;
    EXPECT_EQ(SQLServerHasSequences(c.Id), c.Sent) << c.Id;
  }
}

TEST_F(SQLServerCatalogue, AFailingReaderIsLoggedAndTheNextOneRuns) {
  Load("mssqlserver2012", "shop2012.txt");
  // Set after Load, so that it overrides the fixture's answer for the columns. The %d checks that
  // the server's message reaches the log as plain text and is not taken as a format.
  Backend->FailOn(Connection.GetBulkRevEngSQL(rqColumns), "Invalid column name 'x%d'.");
  // Empty results let these two steps run without adding to the errors under test.
  Backend->RecordRows(kSQLServerClusteringSQL, {"tablename", "clustering"}, {});
  Backend->RecordRows(Connection.GetRevEngSQL(rqDomains), {"re_domainname"}, {});
  Connection.SelectedObjects = {"dbo.Orders"};
  ASSERT_TRUE(Import());
  EXPECT_EQ(Errors, (TStringList{"Error while retrieving columns for tables. Invalid column name 'x%d'."}));
  TVELEntity* orders = Table("dbo.Orders");
  ASSERT_NE(orders, nullptr);
  // The table outlives the failed reader, just without columns. The primary key statement is still
  // sent, and the check constraint still arrives because it names no columns.
  EXPECT_EQ(orders->Attributes.Count(), 0);
  EXPECT_TRUE(Received(Connection.GetBulkRevEngSQL(rqPrimaryKey)));
  ASSERT_EQ(orders->TableConstraints.Count(), 1);
  EXPECT_EQ(orders->TableConstraints.Items()[0]->GetName(), "CK_Orders_Qty");
}

TEST(SQLServerDefinitions, CleanDefinitionTextGivesTheValue) {
  const struct {
    const char* Stored;
    const char* Value;
  } cases[] = {
      {"(0)", "0"},
      {"((0))", "0"},
      {"(getdate())", "getdate()"},
      {"('N/A')", "N/A"},
      {"('Sold as is')", "Sold as is"},
      {"(CAST((0) AS bigint))", "CAST((0) AS bigint)"},
      {"('x@value.com')", "x@value.com"},
      {"((1)+(2))", "(1)+(2)"},
      {"CREATE DEFAULT d_zero AS 0\r\n", "0"},
      {"create default d AS 'a b'\n", "a b"},
      {"CREATE RULE r_pos AS @value > 0\r\n", "value > 0"},
      {"CREATE RULE r_in AS\r\n@VALUE IN ('a', 'b')", "value IN ('a', 'b')"},
      {"CREATE DEFAULT dıı AS 'Größe'\r\n", "Größe"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TSQLServerConnection::CleanDefinitionText(c.Stored), c.Value) << c.Stored;
}

TEST_F(SQLServerCatalogue, DataTypeAdjustment) {
  Connection.SetDBID("mssqlserver2012");
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("mssqlserver2012");
  TVELEntity* table = AddNamedEntity(*model, "T");
  // The catalogue's length is in bytes, so nvarchar with 100 and 50 becomes 50 characters, taken
  // from the precision. For decimal 9, 18, 2 the precision moves to the length and the scale to
  // the precision, giving 18 and 2; an empty scale gives 0. A length of -1 means max, and n/a with
  // no precision to replace it is left alone.
  const struct {
    const char* Type;
    const char* Length;
    int32_t Precision;
    const char* Scale;
    const char* NewLength;
    int32_t NewPrecision;
  } cases[] = {
      {"nvarchar", "100", 50, "", "50", 50},   {"nvarchar", "-1", -1, "", "max", -1},
      {"nchar", "20", 10, "", "10", 10},       {"decimal", "9", 18, "2", "18", 2},
      {"varchar", "-1", -1, "", "max", -1},    {"varchar", "MAX", 0, "", "max", 0},
      {"nvarchar", "n/a", 0, "", "n/a", 0},    {"decimal", "0", 12, "", "12", 0},
      {"int", "4", 10, "0", "10", 0},
  };
  for (const auto& c : cases) {
    // A new column for each case keeps values of the case before from showing through. The int
    // case ends with length 10 here, while the imported INT columns above have 0: dropping a
    // length the type does not take is not part of this call.
    TVELAttribute* column = table->AddChild<TVELAttribute>(true);
    Connection.SetDataType(column, c.Type, c.Length, c.Precision, c.Scale, false, 1, 1);
    EXPECT_EQ(column->DataType->Length, c.NewLength) << c.Type << " " << c.Length;
    EXPECT_EQ(column->DataType->Precision, c.NewPrecision) << c.Type << " " << c.Length;
  }
}

}  // namespace
