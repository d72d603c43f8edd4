/*
 * Exercises the MS Access driver at three depths: text it builds without a file, models it
 * imports, and the separate reader program it talks to. An import test gives the connection a
 * schema source made in memory or lets it connect to a file, then attaches a log, fills the list
 * of selected objects and reverse engineers into a fresh model, whose objects and log lines are
 * compared with fixed expectations. Script tests build two models by the same steps, change one
 * and search the generated statements in order. The tests on real files need a corpus folder or an
 * environment variable, and compare the file's bytes before and after to show that it is read and
 * not written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/msaccess/zMSAccessDriver.h"
#include "drivers/msaccess/zMSAccessQueries.h"
#include "drivers/msaccess/zMSAccessReader.h"
#include "drivers/msaccess/zMSAccessWire.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zView.h"
#include "utils/zError.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zAccessRecordedSource.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

// The factory hands back the base connection type, so the driver's own calls are reached through a
// checked cast. A driver name that yields another class gives null here, while an unknown name
// throws inside the factory.
std::unique_ptr<TMSAccessConnection> AccessConnection(const std::string& driver = "msaccess2000") {
  auto connection = CreateDBConnection(driver);
  auto* access = dynamic_cast<TMSAccessConnection*>(connection.get());
  if (access == nullptr) return nullptr;
  // Ownership is let go after the cast has succeeded. Released earlier, a connection of the wrong
  // class would leak on the null return; not released at all, two owners would delete the same
  // object.
  connection.release();
  return std::unique_ptr<TMSAccessConnection>(access);
}

// Collects what a logger logs, by kind.
struct TLogCollector {
  std::vector<std::pair<TVELMessageKind, std::string>> Entries;
  // The handler holds this collector's address, so the collector has to stay where it is and be
  // alive whenever the logger logs. Attach it before the call under test, because lines logged
  // earlier are not kept anywhere for it.
  void Attach(TVELLogger& logger) {
    logger.OnLog = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      Entries.emplace_back(kind, text);
    };
  }
  // Texts come back in the order they were logged. The tests compare whole lists with this result,
  // so a change in the order of messages fails them just as a changed wording does.
  std::vector<std::string> Of(TVELMessageKind kind) const {
    std::vector<std::string> out;
    for (const auto& [k, text] : Entries)
      if (k == kind) out.push_back(text);
    return out;
  }
};

int RelationshipCount(const TVELDataDictionary& model) {
  TVELObjectRefs relationships;
  model.GetObjectsOfType(TVELObjectType::Relationship, relationships);
  return relationships.Count();
}

// What the command writes on its standard output; its exit status.
int RunCommand(const std::string& command, std::string& output) {
  // The command goes through the shell, so the caller has to quote whatever comes from outside, as
  // the caller below does with ShellQuoted. Standard error is not captured and goes wherever the
  // test's own goes.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  // The count that fread returned is passed to append, since the buffer carries no terminating
  // zero and the last block is usually shorter than 4096 bytes.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  // This is the wait status and not the bare exit code: on Linux a command that ends with exit 1
  // gives 256. Comparing with 0 is right for success; other values need the wait macros. The -1
  // above stands for a pipe that could not be opened.
  return pclose(pipe);
}

}  // namespace

// ---- connection strings and the factory

TEST(MSAccessDriver, ConnectionStringsAreBuiltAsTheProvidersExpectThem) {
  struct TCase {
    std::string driver, main, alternate;
  };
  const std::vector<TCase> cases = {
      {"msaccess97",
       "Provider=Microsoft.Jet.OLEDB.4.0;User ID=ann;Password=pw;Extended Properties=\"\";Data Source=F;Jet "
       "OLEDB:Engine Type=4",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=F;User ID=ann;Password=pw;Extended Properties=\"\";Persist "
       "Security Info=False"},
      {"msaccess2000",
       "Provider=Microsoft.Jet.OLEDB.4.0;User ID=ann;Password=pw;Extended Properties=\"\";Data Source=F;Jet "
       "OLEDB:Engine Type=5",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=F;User ID=ann;Password=pw;Extended Properties=\"\";Persist "
       "Security Info=False"},
      {"msaccess2003",
       "Provider=Microsoft.Jet.OLEDB.4.0;User ID=ann;Password=pw;Extended Properties=\"\";Data Source=F",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=F;User ID=ann;Password=pw;Extended Properties=\"\";Persist "
       "Security Info=False"},
      {"msaccess2007",
       "Provider=Microsoft Office 12.0 Access Database Engine OLE DB Provider;User ID=ann;Password=pw;Extended "
       "Properties=\"\";Data Source=F",
       "Provider=Microsoft.ACE.OLEDB.12.0;User ID=ann;Password=\"\";Data Source=F;Persist Security Info=True;Jet "
       "OLEDB:Database Password=pw"},
  };
  // The same three parameters are set for each driver, so whatever differs between the strings
  // comes from the driver name alone. The first two main strings, for instance, differ in nothing
  // but Engine Type 4 and 5, and msaccess2003 has no such part.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.driver);
    auto connection = AccessConnection(c.driver);
    ASSERT_NE(connection, nullptr);
    connection->Parameters.SetValue("DatabaseFile", "F");
    connection->Parameters.SetValue("UserName", "ann");
    connection->Parameters.SetValue("PassWord", "pw");
    EXPECT_EQ(connection->GetConnectionString(), c.main);
    EXPECT_EQ(connection->GetAlternateConnectionString(), c.alternate);
    EXPECT_EQ(connection->GetConnectionDescription(), "F");
    // The Jet strings are retried with the password as the file's; the ACE
    // string has no extended properties part, so its failure stands.
    const std::string retry = AccessRetryConnectionString(connection->GetAlternateConnectionString(), "pw");
    // The retry takes the user, password and extended properties parts out of the alternate string
    // and appends the password as the database's own. "Data Source=F;User
    // ID=ann;Password=pw;Extended Properties="";Persist Security Info=False" becomes "Data
    // Source=F;Persist Security Info=False;Jet OLEDB:Database Password=pw". An empty result means
    // there is nothing to retry with.
    EXPECT_EQ(retry, c.driver == "msaccess2007"
                         ? ""
                         : "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=F;Persist Security Info=False;Jet "
                           "OLEDB:Database Password=pw");
  }
  // Driver names are matched with their case: "msaccess97" was found above, the same name in
  // capitals is refused.
  EXPECT_EQ(ErrorOf([] { CreateDBConnection("MSACCESS97"); }),
            "Invalid database driver. Database driver \"MSACCESS97\" not found.");
}

// ---- opening files

TEST(MSAccessDriver, FilesLibmdbCannotOpenAreRefusedAndNothingIsCreated) {
  const std::string dir = MakeTestTempDir();
  // A fixed seed makes the noise the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);
  std::string fakeHeader = noise;
  // The replaced text is 15 characters long like its replacement, so the file stays at 4096 bytes.
  // It carries the signature a Jet file has from byte 4 on and noise everywhere else, which gets
  // it past a check of the signature alone.
  fakeHeader.replace(4, 15, "Standard Jet DB");
  WriteBytes(dir + "/text.mdb", "this is no database\n");
  WriteBytes(dir + "/empty.mdb", "");
  WriteBytes(dir + "/noise.mdb", noise);
  WriteBytes(dir + "/zeros.mdb", std::string(4096, '\0'));
  WriteBytes(dir + "/header.mdb", fakeHeader);
  for (const std::string name : {"missing.mdb", "text.mdb", "empty.mdb", "noise.mdb", "zeros.mdb", "header.mdb"}) {
    SCOPED_TRACE(name);
    auto connection = AccessConnection();
    const std::string path = dir + "/" + name;
    connection->Parameters.SetValue("DatabaseFile", path);
    // Six different kinds of damage have to end in one and the same message with the full path,
    // and the connection must not count as open afterwards.
    EXPECT_EQ(ErrorOf([&] { connection->Connect(); }), "Cannot open MS Access database \"" + path + "\".");
    EXPECT_FALSE(connection->IsConnected());
  }
  // A missing file must not be made by the attempt to open it, and the file with the plausible
  // header must keep its bytes.
  EXPECT_FALSE(fs::exists(dir + "/missing.mdb"));
  EXPECT_EQ(ReadBytes(dir + "/header.mdb"), fakeHeader);
  fs::remove_all(dir);
}

// ---- the synthesized rowsets

namespace {

// A small catalogue in the form the reader delivers, before it is turned into rowsets. The import
// test takes its expected values from here and the reader's answer test writes it out as text, so
// a change to a record has to be followed in both.
TAccessCatalogue ShopCatalogue() {
  TAccessCatalogue catalogue;
  TAccessTableRecord customer{"Customer", TAccessTableKind::Table, "People who buy", {}, {}};
  // The size of a text column is in bytes: Name has 100 and comes out of the import with length
  // 50. Of the three flags the first makes Id a COUNTER, where OrderId without it is an INTEGER,
  // and the second makes a column refuse Null. The texts at the end are default, description,
  // validation rule and expression.
  customer.Columns = {
      {"Id", jtLong, 4, 0, 0, true, true, false, "", "", "", ""},
      {"Name", jtText, 100, 0, 0, false, true, false, "", "Full name", "", ""},
  };
  customer.Indexes = {{"PrimaryKey", TAccessIndexKind::Primary, true, {{"Id", false}}}};
  TAccessTableRecord orders{"Orders", TAccessTableKind::Table, "", {}, {}};
  orders.Columns = {
      {"OrderId", jtLong, 4, 0, 0, false, true, false, "", "", "", ""},
      {"CustomerId", jtLong, 4, 0, 0, false, false, false, "", "", "", ""},
      {"Notes", jtMemo, 0, 0, 0, false, false, false, "", "", "", ""},
      {"Amount", jtDecimal, 17, 18, 2, false, false, true, "0", "", ">=0", ""},
      {"Tags", jtComplex, 4, 0, 0, false, false, false, "", "", "", ""},
      {"Total", jtDouble, 8, 0, 0, false, false, false, "", "", "", "[Amount]*1.2"},
  };
  // The second index has the name of a relation below and the kind ForeignKey. It must not turn up
  // among the model's indexes, which leaves ByAmount alone once PrimaryKey has become the key.
  orders.Indexes = {{"PrimaryKey", TAccessIndexKind::Primary, true, {{"OrderId", false}}},
                    {"CustomerOrders", TAccessIndexKind::ForeignKey, false, {{"CustomerId", false}}},
                    {"ByAmount", TAccessIndexKind::Plain, false, {{"Amount", true}}}};
  // One record of each of five kinds. The table list holds Customer and Orders; the system table,
  // the linked table and the query are passed over.
  catalogue.Tables = {customer,
                      orders,
                      {"MSysObjects", TAccessTableKind::SystemTable, "", {}, {}},
                      {"Linked", TAccessTableKind::LinkedTable, "", {}, {}},
                      {"BigOrders", TAccessTableKind::Query, "", {}, {}}};
  // A relation names the referencing table and column first and the referenced ones after. The
  // three differ in their flags, so that each cascade flag is seen alone and the unenforced one
  // can be seen to leave no relationship.
  catalogue.Relations = {
      {"CustomerOrders", "Orders", "CustomerId", "Customer", "Id", kAccessRelationCascadeDeletes, 0},
      {"OrdersToo", "Orders", "OrderId", "Customer", "Id", kAccessRelationCascadeUpdates, 0},
      {"Loose", "Orders", "OrderId", "Customer", "Id", kAccessRelationUnenforced, 0},
  };
  return catalogue;
}

// The connection needs its schema source, or an open file, before it comes here. The log is
// attached first so that lines from listing the tables are caught too, and the list of selected
// objects is filled before ReverseEngineer runs. Model and connection are given the same target
// id. The caller owns the returned model, which outlives the connection in ImportFile.
std::unique_ptr<TVELDataDictionary> Import(TMSAccessConnection& connection, TLogCollector& log) {
  auto model = NewModel("accesstest");
  connection.SetDBID("accesstest");
  log.Attach(connection);
  connection.GetTableNames(connection.SelectedObjects, false);
  connection.ReverseEngineer(model.get());
  return model;
}

}  // namespace

TEST(MSAccessDriver, CatalogueRecordsImportThroughTheSynthesizedRowsets) {
  // The scope is declared ahead of the connection and the models, so it is destroyed after them
  // and the target definitions stay in place for as long as they exist.
  TFixtureTargetsScope targets;
  auto connection = AccessConnection();
  connection->SetSchemaSource(std::make_unique<TAccessCatalogueSource>(ShopCatalogue()));
  TStringList tables;
  connection->GetTableNames(tables, false);
  EXPECT_EQ(tables, (TStringList{"Customer", "Orders"}));

  TLogCollector log;
  auto model = Import(*connection, log);
  // The logged errors are printed with the failure, since an empty list that turns out not to be
  // empty says nothing about the cause.
  EXPECT_TRUE(log.Of(TVELMessageKind::Error).empty()) << JoinLines(log.Of(TVELMessageKind::Error), false);
  TVELEntity* customer = model->FindEntity("Customer");
  TVELEntity* orders = model->FindEntity("Orders");
  ASSERT_NE(customer, nullptr);
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(customer->Comment, "People who buy");

  struct TColumnCase {
    std::string table, column, type, length;
    int precision;
  };
  // The model keeps a decimal's number of digits in Length, as text, and its scale in Precision:
  // Amount was recorded with 18 and 2 and is expected as "18" and 2. Types without a length are
  // expected with "0" and not with an empty text.
  const std::vector<TColumnCase> cases = {
      {"Customer", "Id", "COUNTER", "0", 0},     {"Customer", "Name", "TEXT", "50", 0},
      {"Orders", "OrderId", "INTEGER", "0", 0},  {"Orders", "Notes", "MEMO", "0", 0},
      {"Orders", "Amount", "DECIMAL", "18", 2},
  };
  for (const TColumnCase& c : cases) {
    SCOPED_TRACE(c.table + "." + c.column);
    TVELAttribute* column = FindColumn(*model, c.table, c.column);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->DataType->GetPropertyValue("DataType"), c.type);
    EXPECT_EQ(column->DataType->Length, c.length);
    EXPECT_EQ(column->DataType->Precision, c.precision);
  }
  // A complex column (attachment, multi-value, version history) is no column
  // a script can make: it is named in a Warning, never a TEXT column.
  const TAccessRowset columns = SynthesizeAccessSchema(ShopCatalogue(), TAccessSchema::Columns, "Orders");
  // Rows are counted from 0, so 4 is the fifth column of Orders. The assertion that follows stops
  // the test if the catalogue's columns are put in another order, before the type code of a wrong
  // row is judged.
  const TAccessRow tags(columns, 4);
  ASSERT_EQ(tags.Text("COLUMN_NAME"), "Tags");
  EXPECT_EQ(tags.Integer("DATA_TYPE"), kAccessComplexTypeCode);
  EXPECT_EQ(FindColumn(*model, "Orders", "Tags"), nullptr);
  // A calculated field comes in as its result type, and a Warning keeps its
  // expression.
  EXPECT_EQ(log.Of(TVELMessageKind::Warning),
            (std::vector<std::string>{"Column \"Orders.Tags\" is an attachment, multi-value or version-history "
                                      "field, which a script cannot make; it is not imported.",
                                      "Column \"Orders.Total\" is a calculated field ([Amount]*1.2), which a script "
                                      "cannot make; it comes in as a plain FLOAT column without its expression."}));

  // Default, validation rule and its name travel separately: the rule becomes the column's check
  // constraint, and its name is put together from table and column as
  // "[Orders].[Amount].ValidationRule".
  TVELAttribute* amount = FindColumn(*model, "Orders", "Amount");
  EXPECT_EQ(amount->GetDefaultValue(), "0");
  EXPECT_EQ(amount->CheckConstraint->Value, ">=0");
  EXPECT_EQ(amount->CheckConstraint->GetName(), "[Orders].[Amount].ValidationRule");
  EXPECT_TRUE(FindColumn(*model, "Customer", "Name")->IsNotNull());
  EXPECT_FALSE(FindColumn(*model, "Orders", "Notes")->IsNotNull());
  EXPECT_EQ(FindColumn(*model, "Customer", "Name")->Comment, "Full name");

  // The key index becomes the key; the foreign key's index is not an index.
  EXPECT_EQ(customer->PKConstraint->GetName(), "PrimaryKey");
  EXPECT_EQ(Names(orders->Indexes), (std::vector<std::string>{"ByAmount"}));

  // Three relations went in and two are expected, because the unenforced one is left out. The list
  // of Warnings compared above has no line about it, nor one about the linked table.
  ASSERT_EQ(RelationshipCount(*model), 2);
  TVELRelationship* cascadeDelete = model->FindRelationship("CustomerOrders");
  TVELRelationship* cascadeUpdate = model->FindRelationship("OrdersToo");
  ASSERT_NE(cascadeDelete, nullptr);
  ASSERT_NE(cascadeUpdate, nullptr);
  // Each flag sets its own rule and leaves the other at None. Crossing the two flags in the driver
  // would fail all four of these lines.
  EXPECT_EQ(cascadeDelete->DeleteRule, TVELReferentialAction::Cascade);
  EXPECT_EQ(cascadeDelete->UpdateRule, TVELReferentialAction::None);
  EXPECT_EQ(cascadeUpdate->DeleteRule, TVELReferentialAction::None);
  EXPECT_EQ(cascadeUpdate->UpdateRule, TVELReferentialAction::Cascade);
  EXPECT_EQ(model->FindRelationship("Loose"), nullptr);
}

// A decimal field keeps its precision and scale in their places, also as
// libmdb hands them over from an ACE or Jet 4 file (each in the other's byte).
TEST(MSAccessDriver, DecimalFieldsKeepPrecisionAndScale) {
  TFixtureTargetsScope targets;
  struct TCase {
    const char* Column;
    int ReadPrecision, ReadScale;
    const char* Length;
    int Scale;
  };
  // A scale cannot be larger than its precision, so a field read as 6 and 18 must have the two
  // crossed and is expected as 18 and 6. The pairs 18 and 6 or 28 and 0 are possible as they stand
  // and are kept. With 4 and 4 both readings give the same result.
  const TCase cases[] = {
      {"Crosswise", 6, 18, "18", 6}, {"Plain", 18, 6, "18", 6}, {"Whole", 28, 0, "28", 0}, {"Fraction", 4, 4, "4", 4}};
  TAccessCatalogue catalogue;
  TAccessTableRecord table{"Amounts", TAccessTableKind::Table, "", {}, {}};
  for (const TCase& c : cases)
    table.Columns.push_back({c.Column, jtDecimal, 17, c.ReadPrecision, c.ReadScale, false, false, false, "", "", "", ""});
  catalogue.Tables = {table};
  auto connection = AccessConnection();
  connection->SetSchemaSource(std::make_unique<TAccessCatalogueSource>(catalogue));
  TLogCollector log;
  // One import covers the four columns, since they share a table; the cases are then told apart by
  // column name.
  auto model = Import(*connection, log);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Column);
    TVELAttribute* column = FindColumn(*model, "Amounts", c.Column);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->DataType->GetPropertyValue("DataType"), "DECIMAL");
    EXPECT_EQ(column->DataType->Length, c.Length);
    EXPECT_EQ(column->DataType->Precision, c.Scale);
  }
}

// ---- rowsets as a provider hands them out

namespace {

// Cells belong to columns by position, so each row has to give its values in the order of the
// column list.
TAccessRowset Rowset(std::vector<TAccessRowset::TColumn> columns, std::vector<TDBRow> rows) {
  TAccessRowset rowset;
  rowset.Columns = std::move(columns);
  rowset.Rows = std::move(rows);
  return rowset;
}

using K = TAccessFieldKind;

// Here the rowsets are written down directly instead of being made from catalogue records. That
// allows rows which do not fit together, such as a type code that is a text or a rule for a column
// that does not exist.
std::unique_ptr<TAccessRecordedSource> RecordedShop() {
  auto source = std::make_unique<TAccessRecordedSource>();
  source->Set(TAccessSchema::Tables, Rowset({{"TABLE_NAME", K::Text}, {"TABLE_TYPE", K::Text}},
                                            {{"P", "TABLE"}, {"C", "TABLE"}, {"Q", "VIEW"}}));
  const std::vector<TAccessRowset::TColumn> columnShape = {
      {"TABLE_NAME", K::Text},   {"COLUMN_NAME", K::Text},      {"ORDINAL_POSITION", K::Integer},
      {"DATA_TYPE", K::Integer}, {"IS_NULLABLE", K::Boolean},   {"CHARACTER_MAXIMUM_LENGTH", K::Integer}};
  source->Set(TAccessSchema::Columns,
              Rowset(columnShape, {{"P", "A", 1, 3, 0, TDBValue()},
                                   {"P", "B", 2, 3, 0, TDBValue()},
                                   {"C", "X", 1, 3, 1, TDBValue()},
                                   // a type code no number: this row fails, the next follows
                                   {"C", "Bad", 2, "three", 1, TDBValue()},
                                   {"C", "Y", 3, 3, 1, TDBValue()},
                                   {"C", "Z", 4, 130, 1, 20}}));
  // The second rule names a column that C does not have. It has to be passed over quietly, since
  // the test allows one Error in all and that one belongs to the column Bad.
  source->Set(TAccessSchema::CheckConstraints, Rowset({{"CONSTRAINT_NAME", K::Text}, {"CHECK_CLAUSE", K::Text}},
                                                      {{"[C].[Z].ValidationRule", "Like 'A*'"},
                                                       {"[C].[Nope].ValidationRule", "x"}}));
  const std::vector<TAccessRowset::TColumn> indexShape = {{"TABLE_NAME", K::Text},  {"INDEX_NAME", K::Text},
                                                          {"PRIMARY_KEY", K::Boolean}, {"UNIQUE", K::Boolean},
                                                          {"COLUMN_NAME", K::Text}};
  // Two rows with the same index name are one index of two columns, so PK_P becomes a key over A
  // and B. FK_C_P shares its name with the foreign key below, while UQ_Z is unique without being
  // the key.
  source->Set(TAccessSchema::Indexes, Rowset(indexShape, {{"P", "PK_P", 1, 1, "A"},
                                                          {"P", "PK_P", 1, 1, "B"},
                                                          {"C", "FK_C_P", 0, 0, "X"},
                                                          {"C", "UQ_Z", 0, 1, "Z"}}));
  const std::vector<TAccessRowset::TColumn> keyShape = {
      {"PK_TABLE_NAME", K::Text}, {"PK_COLUMN_NAME", K::Text}, {"FK_TABLE_NAME", K::Text}, {"FK_COLUMN_NAME", K::Text},
      {"UPDATE_RULE", K::Text},   {"DELETE_RULE", K::Text},    {"FK_NAME", K::Text}};
  // Two rows with one FK_NAME are one relationship with two column pairs, A to X and B to Y. Their
  // rules differ: taking them from the second row would give None for update and Cascade for
  // delete, where the test expects Cascade and None.
  source->Set(TAccessSchema::ForeignKeys, Rowset(keyShape, {{"P", "A", "C", "X", "CASCADE", "SET NULL", "FK_C_P"},
                                                            {"P", "B", "C", "Y", "NO ACTION", "CASCADE", "FK_C_P"}}));
  return source;
}

}  // namespace

TEST(MSAccessDriver, RecordedRowsetsImportKeysIndexesRulesAndRelationships) {
  TFixtureTargetsScope targets;
  auto connection = AccessConnection();
  connection->SetSchemaSource(RecordedShop());
  TLogCollector log;
  auto model = Import(*connection, log);

  TVELEntity* p = model->FindEntity("P");
  TVELEntity* c = model->FindEntity("C");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(c, nullptr);
  // Q is listed with the type VIEW in the tables rowset, so it must not become a table of the
  // model.
  EXPECT_EQ(model->FindEntity("Q"), nullptr);
  EXPECT_EQ(p->PKConstraint->GetName(), "PK_P");
  EXPECT_EQ(p->PKConstraint->GetAttributeIDs().Count(), 2);
  // The failing row is logged with the reader's message, and Y still comes.
  const std::vector<std::string> errors = log.Of(TVELMessageKind::Error);
  // Exactly one Error is allowed, which shows that the bad row is reported once and that neither
  // the rule for the missing column nor the unknown delete rule is reported as one.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(StartsWithText(errors[0], "Error while retrieving column \"C.Bad\".")) << errors[0];
  EXPECT_NE(FindColumn(*model, "C", "Y"), nullptr);
  EXPECT_EQ(FindColumn(*model, "C", "Z")->CheckConstraint->Value, "Like 'A*'");
  EXPECT_EQ(FindColumn(*model, "C", "Z")->CheckConstraint->GetName(), "[C].[Z].ValidationRule");
  // An index named like a foreign key is the key's.
  EXPECT_EQ(Names(c->Indexes), (std::vector<std::string>{"UQ_Z"}));
  EXPECT_EQ(c->GetIndex(0)->IndexType, "UNIQUE");

  ASSERT_EQ(RelationshipCount(*model), 1);
  TVELRelationship* key = model->FindRelationship("FK_C_P");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Pairs.Count(), 2);
  // The first row's rules: "SET NULL" is no rule the driver knows.
  EXPECT_EQ(key->DeleteRule, TVELReferentialAction::None);
  EXPECT_EQ(key->UpdateRule, TVELReferentialAction::Cascade);
}

// ---- query

TEST(MSAccessDriver, QueryFindsEscapedParametersWritesNullKeysAndRefusesChanges) {
  TFixtureTargetsScope targets;
  auto connection = AccessConnection();
  connection->SetDBID("accesstest");
  auto model = NewModel("accesstest");
  TVELEntity* table = AddNamedEntity(*model, "T");
  TVELAttribute* key = AddTypedAttribute(*table, "K", "INTEGER");
  TVELAttribute* value = AddTypedAttribute(*table, "my col", "INTEGER");

  TDBQuery& query = *connection->Query;
  // A parameter name cannot hold a space, so the column "my col" is written as my_DS_col.
  // FindParam is asked with the column's own name and has to find the parameter that carries the
  // escaped one.
  query.GetSQL()->assign({"SELECT * FROM [T] WHERE [my col] = :my_DS_col"});
  ASSERT_NE(query.FindParam("my col"), nullptr);
  EXPECT_EQ(query.FindParam("my col")->Name, "my_DS_col");
  EXPECT_EQ(query.FindParam("other"), nullptr);

  // The last list names the key columns whose old value is Null. K stands in it and gets IS NULL
  // in place of a parameter, because a comparison with = is not true for Null in SQL and the
  // statement would match no row.
  EXPECT_EQ(query.BuildUpdateSQL(*table, {value}, {key}, {key}), "UPDATE [T] SET [my col] = :my_DS_col WHERE [K] IS NULL");
  EXPECT_EQ(query.BuildDeleteSQL(*table, {key}, {key}), "DELETE FROM [T] WHERE [K] IS NULL");

  query.GetSQL()->assign({"INSERT INTO [T] ([K]) VALUES (1)"});
  // Both ways to run a statement refuse the change. The connection was not opened in this test, so
  // the refusal does not depend on a file being there.
  EXPECT_EQ(ErrorOf([&] { query.ExecSQL(); }), kAccessReadOnlyText);
  EXPECT_EQ(ErrorOf([&] { connection->ExecSQL("DELETE FROM [T]"); }), kAccessReadOnlyText);
}

// ---- script generator

namespace {

// P(A key) and C(X key, Y) with a relationship P -> C over Y; built by the
// same steps, two models match object for object.
struct TAccessModels {
  // The dictionary owns the objects and the raw pointers below point into it, so they are good for
  // as long as Model is. Model is declared first and thus exists before the constructor body fills
  // it.
  std::unique_ptr<TVELDataDictionary> Model = NewModel("accesstest");
  TVELEntity *P = nullptr, *C = nullptr;
  TVELRelationship* Key = nullptr;

  // The steps are the same for each instance, so a comparison of two untouched instances finds no
  // difference and whatever a test changes afterwards is what the generated script is about. Steps
  // added here have to go the same way for both.
  TAccessModels() {
    P = AddNamedEntity(*Model, "P");
    TVELAttribute* a = AddTypedAttribute(*P, "A", "INTEGER");
    a->SetNotNull(true);
    P->PKConstraint->GetAttributeIDs().AddAttribute(*a);
    P->PKConstraint->SetNameTemplate("PK_P");
    C = AddNamedEntity(*Model, "C");
    TVELAttribute* x = AddTypedAttribute(*C, "X", "INTEGER");
    x->SetNotNull(true);
    C->PKConstraint->GetAttributeIDs().AddAttribute(*x);
    C->PKConstraint->SetNameTemplate("PK_C");
    TVELAttribute* y = AddTypedAttribute(*C, "Y", "INTEGER");
    TVELIndex* index = C->AddChild<TVELIndex>(false);
    index->Name = "IX_C";
    // With the template switched off the index is called IX_C as given, and the script test looks
    // for exactly that name.
    index->UseNameTemplate = false;
    index->AddColumn(y, {});
    Key = AddRelationshipBetween(*Model, P, C, std::nullopt, "FK_C_P");
    Key->FKConstraint->SetNameTemplate("FK_C_P");
    // The pair joins the parent's key column to the child's by ID, so both attributes have to
    // exist before the relationship can be completed.
    Key->AddPair(a->ID, y->ID);
    // Selection comes last because it has to cover the objects made above. A test that adds a
    // table or column later selects again.
    Model->SelectAllObjects();
  }
};

struct TAccessRun {
  std::string Script;
  TLogCollector Log;
  bool Result = false;
};

}  // namespace

TEST(MSAccessDriver, ScriptModeRebuildsChangedTablesAndTouchesNoFile) {
  TFixtureTargetsScope targets;
  const std::string dir = MakeTestTempDir();
  const std::string file = dir + "/shop.mdb";
  WriteBytes(file, "not touched");
  TAccessModels before, now;
  now.C->Comment = "";
  // The new column makes C differ between the two models and leaves P alike. Its description
  // cannot go into the script and is expected to cause the Warning checked further down.
  AddTypedAttribute(*now.C, "Z", "INTEGER")->Comment = "described";
  now.Model->SelectAllObjects();

  auto connection = AccessConnection();
  connection->SetDBID("accesstest");
  connection->Parameters.SetValue("DatabaseFile", file);
  TLogCollector log;
  log.Attach(*connection->Restructure);
  // The new model comes first and the old one second; the final true asks for a script, while
  // false in the live test asks for the change itself.
  EXPECT_TRUE(connection->Restructure->GenerateAlterScript(now.Model.get(), before.Model.get(), nullptr, true))
      << JoinLines(log.Of(TVELMessageKind::Error), false);
  const std::string script = Joined(connection->Restructure->Script);
  // This is the path of a rebuild. The keys go first, the rows move to a temporary table, the
  // table is made anew, the rows come back, and the keys and the index follow. The first copy
  // names X and Y, which the old table has; the second names Z too, because the temporary table
  // already has the new shape.
  const std::vector<std::string> expected = {
      "ALTER TABLE [C] DROP CONSTRAINT [FK_C_P];",
      "ALTER TABLE [C] DROP CONSTRAINT [PK_C];",
      "CREATE TABLE [C_TMP] (",
      "INSERT INTO [C_TMP] ([X],[Y]) SELECT [X],[Y] FROM [C];",
      "DROP INDEX [IX_C] ON [C];",
      "DROP TABLE [C];",
      "CREATE TABLE [C] (",
      "INSERT INTO [C] ([X],[Y],[Z]) SELECT [X],[Y],[Z] FROM [C_TMP];",
      "DROP TABLE [C_TMP];",
      "ALTER TABLE [C] ADD CONSTRAINT [PK_C] PRIMARY KEY ([X]);",
      "CREATE INDEX [IX_C] ON [C] ([Y]);",
      "ALTER TABLE [C] ADD CONSTRAINT [FK_C_P] FOREIGN KEY ([Y]) REFERENCES [P] ([A]);",
  };
  std::size_t at = 0;
  for (const std::string& line : expected) {
    // Each search starts behind the previous match, so the statements must come in this order,
    // with other text allowed between them. A statement that is present but too early counts as
    // missing.
    const std::size_t found = script.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << script;
    at = found + line.size();
  }
  EXPECT_EQ(script.find("[P_TMP]"), std::string::npos) << "P did not change";
  const std::vector<std::string> warnings = log.Of(TVELMessageKind::Warning);
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Column descriptions of table \"C\" are not part of the script."),
            warnings.end());
  EXPECT_EQ(ReadBytes(file), "not touched");
  EXPECT_EQ(fs::directory_iterator(dir) == fs::directory_iterator(), false);
  fs::remove_all(dir);
}

// One changed delete rule is enough to take down the foreign key of D as well and put it back,
// though D is the same in both models. The test therefore looks at the unchanged relationship and
// not just at the changed one.
TEST(MSAccessDriver, ScriptModeWritesEveryForeignKeyAroundOneChangedRelationship) {
  TFixtureTargetsScope targets;
  TAccessModels before, now;
  // A second child whose relationship stays as it was.
  for (TAccessModels* m : {&before, &now}) {
    // The same table and relationship are added to both models, so that the delete rule set after
    // the loop remains the one difference.
    TVELEntity* d = AddNamedEntity(*m->Model, "D");
    TVELAttribute* a = AddTypedAttribute(*d, "PA", "INTEGER");
    TVELRelationship* r = AddRelationshipBetween(*m->Model, m->P, d, std::nullopt, "FK_D_P");
    r->FKConstraint->SetNameTemplate("FK_D_P");
    // Attribute 0 of P is A, the first and sole column its constructor adds.
    r->AddPair(m->P->GetAttribute(0)->ID, a->ID);
    m->Model->SelectAllObjects();
  }
  now.Key->DeleteRule = TVELReferentialAction::Cascade;
  auto connection = AccessConnection();
  connection->SetDBID("accesstest");
  EXPECT_TRUE(connection->Restructure->GenerateAlterScript(now.Model.get(), before.Model.get(), nullptr, true));
  const std::string script = Joined(connection->Restructure->Script);
  const std::size_t dropD = script.find("ALTER TABLE [D] DROP CONSTRAINT [FK_D_P];");
  const std::size_t addD = script.find("ALTER TABLE [D] ADD CONSTRAINT [FK_D_P]");
  const std::size_t addC = script.find("ALTER TABLE [C] ADD CONSTRAINT [FK_C_P]");
  ASSERT_NE(dropD, std::string::npos) << script;
  ASSERT_NE(addD, std::string::npos) << script;
  ASSERT_NE(addC, std::string::npos) << script;
  // A drop of D's key before the new key of C shows that the script first takes keys away and then
  // adds them, instead of finishing one relationship at a time.
  EXPECT_LT(dropD, addC) << script;
  // Nothing but the keys changed: no table is rebuilt.
  EXPECT_EQ(script.find("CREATE TABLE"), std::string::npos) << script;
}

TEST(MSAccessDriver, NewTableIsReadBackAndColumnChecksStayOutOfTheScript) {
  TFixtureTargetsScope targets;
  TAccessModels now;
  // The rule is set on an existing column and adds no object to the model, so there is no need to
  // select again.
  FindColumn(*now.Model, "C", "Y")->CheckConstraint->Value = "Y > 0";
  auto connection = AccessConnection();
  connection->SetDBID("accesstest");
  TLogCollector log;
  log.Attach(*connection->Restructure);
  EXPECT_TRUE(connection->Restructure->GenerateCreateScript(now.Model.get(), true))
      << JoinLines(log.Of(TVELMessageKind::Error), false);
  const std::string script = Joined(connection->Restructure->Script);
  const std::size_t create = script.find("CREATE TABLE [P]");
  ASSERT_NE(create, std::string::npos) << script;
  // The search begins at the CREATE statement, so the SELECT that reads the table back has to come
  // after it.
  EXPECT_NE(script.find("SELECT * FROM [P]", create), std::string::npos) << script;
  EXPECT_EQ(script.find("Y > 0"), std::string::npos) << script;
  const std::vector<std::string> warnings = log.Of(TVELMessageKind::Warning);
  // What is left out of the script has to be named in the log. The Warning is searched for among
  // the others, so further Warnings do not fail the test.
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Validation rule of column \"C.Y\" is not part of the script."),
            warnings.end())
      << JoinLines(warnings, false);
}

TEST(MSAccessDriver, LiveGenerationRefusesToWriteTheFile) {
  TFixtureTargetsScope targets;
  const std::string dir = MakeTestTempDir();
  const std::string file = dir + "/new.mdb";
  TAccessModels now;
  auto connection = AccessConnection();
  connection->SetDBID("accesstest");
  connection->Parameters.SetValue("DatabaseFile", file);
  TLogCollector log;
  log.Attach(*connection->Restructure);
  // With false as the last argument the same generator that writes scripts is asked to change the
  // database. It has to return false, log the reason first and the failed operation after it, and
  // leave no file behind.
  EXPECT_FALSE(connection->Restructure->GenerateCreateScript(now.Model.get(), false));
  EXPECT_EQ(log.Of(TVELMessageKind::Error),
            (std::vector<std::string>{kAccessReadOnlyText, "Problem creating database."}));
  EXPECT_FALSE(fs::exists(file));
  fs::remove_all(dir);
}

// ---- a real file, where one is at hand

TEST(MSAccessDriver, ImportsARealFileWhenOneIsGiven) {
  // A variable that is set but empty counts as not set. The test is then skipped and does not
  // fail.
  const char* given = std::getenv("VARLO_TEST_ACCESS_FILE");
  if (given == nullptr || *given == '\0')
    GTEST_SKIP() << "VARLO_TEST_ACCESS_FILE names no .mdb or .accdb file; no Access file can be made with Debian's "
                    "tools, and the rowset tests cover the same import.";
  TFixtureTargetsScope targets;
  // The bytes are taken before the connection opens the file and compared at the very end, so the
  // import and the refused alteration are both covered.
  const std::string before = ReadBytes(given);
  auto connection = AccessConnection();
  connection->Parameters.SetValue("DatabaseFile", given);
  connection->Connect();
  TLogCollector log;
  auto model = Import(*connection, log);
  EXPECT_TRUE(log.Of(TVELMessageKind::Error).empty()) << JoinLines(log.Of(TVELMessageKind::Error), false);

  std::string listed;
  // The list of tables from mdb-tables, one name to a line, is the yardstick, independent of the
  // driver's own reading. The path is quoted because RunCommand hands the text to a shell.
  ASSERT_EQ(RunCommand("mdb-tables -1 " + ShellQuoted(given), listed), 0);
  TStringList expected = SplitLines(listed);
  // Empty pieces, such as one a final line end may leave, are no table names. Both lists are
  // sorted before the comparison because the order of tables is not what is tested.
  std::erase_if(expected, [](const std::string& s) { return s.empty(); });
  std::sort(expected.begin(), expected.end());
  TVELObjectRefs entities;
  model->GetEntities(entities);
  std::vector<std::string> imported = Names(entities);
  std::sort(imported.begin(), imported.end());
  EXPECT_EQ(imported, expected);

  TAccessModels changed;
  TLogCollector alterLog;
  alterLog.Attach(*connection->Restructure);
  // The models have different tables, so there is something to alter, and the live mode has to
  // refuse it. The refusal is looked for as part of a message, since it may come with text around
  // it.
  EXPECT_FALSE(connection->Restructure->GenerateAlterScript(changed.Model.get(), model.get(), nullptr, false));
  const std::vector<std::string> errors = alterLog.Of(TVELMessageKind::Error);
  EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                         [](const std::string& e) { return e.find(kAccessReadOnlyText) != std::string::npos; }),
            errors.end());
  EXPECT_EQ(ReadBytes(given), before);
}

// ---- the real Access files beside the project

namespace {

// A folder named in the environment goes before the shared one, so a run can use files from
// elsewhere.
std::string AccessCorpusDir() {
  std::string dir;
  if (ReadEnvironmentText("VARLO_CORPUS_ACCESS_DIR", dir)) return dir;
  return SharedCorpusDir("access");
}

// Without the corpus the test skips, and fails under CI.
#define REQUIRE_ACCESS_CORPUS() REQUIRE_CORPUS_FOLDER(AccessCorpusDir(), "Access")

struct TImportCounts {
  int Tables = 0, PrimaryKeys = 0, Indexes = 0, Relationships = 0, Views = 0;
  // Comparing the five counts as one value makes a single expectation cover them, and the output
  // operator below then prints both sides in full when one count is off.
  bool operator==(const TImportCounts&) const = default;
};

// The test library finds this operator because it is in the same namespace as the type. Without it
// a mismatch would be printed as raw bytes.
std::ostream& operator<<(std::ostream& out, const TImportCounts& c) {
  return out << "{tables " << c.Tables << ", keys " << c.PrimaryKeys << ", indexes " << c.Indexes
             << ", relationships " << c.Relationships << ", views " << c.Views << "}";
}

TImportCounts CountImported(const TVELDataDictionary& model) {
  TImportCounts counts;
  TVELObjectRefs entities, views;
  model.GetEntities(entities);
  model.GetObjectsOfType(TVELObjectType::View, views);
  counts.Tables = entities.Count();
  for (TVELNamedObject* object : entities) {
    auto* entity = static_cast<TVELEntity*>(object);
    // The constraint is reached through each entity, with or without a key, so the number of its
    // columns decides whether the table counts as having one.
    if (entity->PKConstraint->GetAttributeIDs().Count() > 0) ++counts.PrimaryKeys;
    counts.Indexes += entity->Indexes.Count();
  }
  counts.Relationships = RelationshipCount(model);
  counts.Views = views.Count();
  return counts;
}

// The connection ends with this function, so what a test examines afterwards comes from the model
// and the log. The log belongs to the caller and outlives the connection whose handler points to
// it. An error in Connect is not caught here and reaches the test.
std::unique_ptr<TVELDataDictionary> ImportFile(const std::string& file, TLogCollector& log) {
  auto connection = AccessConnection();
  connection->Parameters.SetValue("DatabaseFile", file);
  connection->Connect();
  return Import(*connection, log);
}

// A missing view comes back as a text that names it and not as a null or an exception, so the
// comparison in the test fails with a message that says which view is absent.
std::string ViewCode(const TVELDataDictionary& model, const std::string& name) {
  TVELObjectRefs views;
  model.GetObjectsOfType(TVELObjectType::View, views);
  for (TVELNamedObject* view : views)
    if (view->GetName() == name) return static_cast<TVELView*>(view)->Code;
  return "(no view " + name + ")";
}

}  // namespace

TEST(MSAccessDriver, RealFilesImportTheirKeysIndexesRelationshipsAndSelectQueries) {
  REQUIRE_ACCESS_CORPUS();
  TFixtureTargetsScope targets;
  // nwind.mdb saves 22 queries: 20 select queries, one union and one
  // crosstab query. The .accdb file's three "~sq_" queries are the record
  // sources of its forms and reports.
  const struct {
    std::string file;
    // The values stand for tables, keys, indexes, relationships and views in that order. For
    // nwind.mdb the 22 saved queries less the union and the crosstab give 20 views, and those two
    // account for the two expected Warnings.
    TImportCounts counts;
    std::vector<std::string> warnings;
  } cases[] = {
      {"nwind.mdb",
       {9, 9, 24, 7, 20},
       {"Query \"Customers and Suppliers by City\" is a union query and is not imported: only select queries "
        "become views.",
        "Query \"Quarterly Orders by Product\" is a crosstab query and is not imported: only select queries become "
        "views."}},
      {"ASampleDatabase.accdb", {1, 1, 0, 0, 3}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = AccessCorpusDir() + "/" + c.file;
    const std::string before = ReadBytes(path);
    TLogCollector log;
    auto model = ImportFile(path, log);
    EXPECT_TRUE(log.Of(TVELMessageKind::Error).empty()) << JoinLines(log.Of(TVELMessageKind::Error), false);
    EXPECT_EQ(CountImported(*model), c.counts);
    EXPECT_EQ(log.Of(TVELMessageKind::Warning), c.warnings);
    EXPECT_EQ(ReadBytes(path), before);
  }

  TLogCollector log;
  auto model = ImportFile(AccessCorpusDir() + "/nwind.mdb", log);
  // A key of two columns keeps both; a unique index stays unique.
  TVELEntity* details = model->FindEntity("Order Details");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->PKConstraint->GetName(), "PrimaryKey");
  EXPECT_EQ(details->PKConstraint->GetAttributeIDs().Count(), 2);
  TVELEntity* categories = model->FindEntity("Categories");
  ASSERT_NE(categories, nullptr);
  ASSERT_EQ(Names(categories->Indexes), (std::vector<std::string>{"CategoryName"}));
  EXPECT_EQ(categories->GetIndex(0)->IndexType, "UNIQUE");
  EXPECT_EQ(Names(model->FindEntity("Orders")->Indexes),
            (std::vector<std::string>{"CustomerID", "EmployeeID", "OrderDate", "ShippedDate", "ShipPostalCode"}));
  ASSERT_NE(model->FindRelationship("CustomersOrders"), nullptr);
  EXPECT_EQ(model->FindRelationship("CustomersOrders")->UpdateRule, TVELReferentialAction::Cascade);
  ASSERT_NE(model->FindRelationship("OrdersOrder Details"), nullptr);
  EXPECT_EQ(model->FindRelationship("OrdersOrder Details")->DeleteRule, TVELReferentialAction::Cascade);

  // Saved queries come back as statements: options, joins, clauses.
  EXPECT_EQ(ViewCode(*model, "Ten Most Expensive Products"),
            "CREATE VIEW %viewname% AS\r\n"
            "SELECT DISTINCTROW TOP 10 Products.ProductName AS [TenMostExpensiveProducts], Products.UnitPrice\r\n"
            "FROM [Products]\r\n"
            "ORDER BY Products.UnitPrice DESC");
  // The statement keeps %viewname% where the name belongs, and its lines end with carriage return
  // and line feed. Both are part of the comparison, so a change to either in the driver shows up
  // here.
  EXPECT_EQ(ViewCode(*model, "Alphabetical List of Products"),
            "CREATE VIEW %viewname% AS\r\n"
            "SELECT DISTINCTROW Products.*, Categories.CategoryName\r\n"
            "FROM [Categories] INNER JOIN [Products] ON Categories.CategoryID = Products.CategoryID\r\n"
            "WHERE (((Products.Discontinued)=No))");
  // The direction of an outer join has to survive, so the text is searched for the RIGHT JOIN
  // between these two tables in this order.
  EXPECT_NE(ViewCode(*model, "Quarterly Orders").find("[Customers] RIGHT JOIN [Orders] ON"), std::string::npos)
      << ViewCode(*model, "Quarterly Orders");
  // Parameters of a saved query stand in a line of their own before the SELECT, closed by a
  // semicolon. The comparison ends there because the long column list that follows is not the
  // point.
  EXPECT_TRUE(StartsWithText(ViewCode(*model, "Employee Sales by Country"),
                             "CREATE VIEW %viewname% AS\r\nPARAMETERS [Beginning Date] DateTime, [Ending Date] "
                             "DateTime;\r\nSELECT DISTINCTROW "))
      << ViewCode(*model, "Employee Sales by Country");
}

// The tables Access made pass the model check on the shipped Access target:
// a key's columns refuse Null (the rowset calls them nullable), and index
// names are each table's own (tables may repeat an index's name).
TEST(MSAccessDriver, RealFilesPassTheModelCheckOnTheShippedTarget) {
  REQUIRE_ACCESS_CORPUS();
  TShippedTargetsScope shipped;
  for (const char* file : {"nwind.mdb", "ASampleDatabase.accdb"}) {
    SCOPED_TRACE(file);
    auto connection = AccessConnection();
    connection->Parameters.SetValue("DatabaseFile", AccessCorpusDir() + "/" + file);
    connection->Connect();
    // The steps of Import are written out here because that helper fixes the target to
    // "accesstest", while this check is about the shipped msaccess2000 definition. Model and
    // connection get the same id, and the option on views has to be set before the import runs.
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("msaccess2000");
    connection->SetDBID("msaccess2000");
    // The saved queries come in as views, which the Access targets do not
    // write (enableviews=0): the check would name each, and they are no
    // part of what is judged here.
    connection->ImportOptions.SetValue("RevEngViews", "0");
    connection->GetTableNames(connection->SelectedObjects, false);
    connection->ReverseEngineer(model.get());
    TVELObjectRefs entities;
    model->GetEntities(entities);
    int keyColumns = 0;
    for (TVELNamedObject* object : entities)
      for (TVELAttribute* column : static_cast<TVELEntity*>(object)->Attributes)
        if (column->IsPrimaryKey()) {
          ++keyColumns;
          EXPECT_TRUE(column->IsNotNull()) << object->GetName() << "." << column->GetName();
        }
    // Without this line the loop above would pass just as well on a model in which no column is a
    // key column.
    EXPECT_GT(keyColumns, 0);
    std::string errors;
    // ValidateForTarget reports through this handler and not by its result, so the handler has to
    // be in place before the call. Errors alone are gathered; other kinds of message may occur.
    // The object can be null and is tested before its name is used.
    model->OnMessage = [&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
      if (kind == TVELMessageKind::Error) errors += "\n  " + (object ? object->GetDisplayName() + ": " : "") + text;
    };
    model->ValidateForTarget();
    EXPECT_EQ(errors, "");
  }
}

// ---- saved queries as statements

TEST(MSAccessDriver, SavedQueryPartsMakeTheirStatement) {
  using R = TAccessQueryRow;
  // The first number of a row says which part of the statement it is, as the expected texts show:
  // 5 a table read, 6 a column, 7 a join, 8 WHERE, 9 GROUP BY, 10 HAVING, 11 ORDER BY. In a join
  // row the second number picks the kind, 1 for INNER and 2 for LEFT.
  const struct {
    const char* name;
    std::vector<TAccessQueryRow> rows;
    std::string text;
  } cases[] = {
      {"three tables, the third joined to the first pair",
       {{5, 0, "A", "", ""}, {5, 0, "B", "", ""}, {5, 0, "C", "", ""}, {6, 0, "", "", "A.x"},
        {7, 2, "A", "B", "A.id = B.a"}, {7, 1, "C", "B", "C.id = B.c"}},
       "SELECT A.x\r\nFROM [C] INNER JOIN ([A] LEFT JOIN [B] ON A.id = B.a) ON C.id = B.c"},
      {"a second join row between the same tables adds to the ON",
       {{5, 0, "A", "", ""}, {5, 0, "B", "", ""}, {7, 1, "A", "B", "A.i = B.i"}, {7, 1, "B", "A", "A.j = B.j"}},
       "SELECT *\r\nFROM [A] INNER JOIN [B] ON A.i = B.i AND A.j = B.j"},
      {"aliases, a query written in place, tables not joined",
       {{5, 0, "Orders", "o", ""}, {5, 0, "", "s", "SELECT 1 AS n"}, {6, 0, "Total", "", "Sum(o.x)"},
        {9, 0, "", "", "o.y"}, {10, 0, "", "", "Sum(o.x)>1"}, {11, 0, "", "", "o.y"}},
       "SELECT Sum(o.x) AS [Total]\r\nFROM [Orders] AS [o], (SELECT 1 AS n) AS [s]\r\nGROUP BY o.y\r\n"
       "HAVING Sum(o.x)>1\r\nORDER BY o.y"},
      {"options: distinct, top percent, owner access, parameters",
       {{2, 10, "Who", "", ""}, {3, 2 | 16 | 32 | 4, "5", "", ""}, {5, 0, "T", "", ""}, {6, 0, "", "", "T.a"},
        {8, 0, "", "", "T.a=[Who]"}},
       "PARAMETERS [Who] Text;\r\nSELECT DISTINCT TOP 5 PERCENT T.a\r\nFROM [T]\r\nWHERE T.a=[Who]\r\n"
       "WITH OWNERACCESS OPTION"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // In the first case A and B are joined first. The next row joins C to B, which is already
    // inside that pair, so the pair goes into parentheses on B's side. In the second case the row
    // names B and A the other way round and still adds its condition to the same ON with AND.
    EXPECT_EQ(AccessSelectText({"Q", 0, c.rows}), c.text);
  }
  // A join has to name tables that also have a row of their own. Gone has none, so the text is
  // refused as a whole instead of being built without the join.
  EXPECT_EQ(ErrorOf([] { AccessSelectText({"Q", 0, {R{5, 0, "A", "", ""}, R{7, 1, "A", "Gone", "A.x = Gone.x"}}}); }),
            "The join of \"A\" and \"Gone\" in query \"Q\" names a table the query does not read.");

  // The kind row decides; without one, the object's flags do.
  EXPECT_EQ(AccessQueryKind({"Q", 128, {R{1, 1, "", "", ""}}}), TAccessQueryKind::Select);
  // The row says union while the flags are 0, so the row is what counts.
  EXPECT_EQ(AccessQueryKind({"Q", 0, {R{1, 9, "", "", ""}}}), TAccessQueryKind::Union);
  // With no rows at all the flags have to do: 16 and 8 together give a crosstab. The hidden record
  // source in the next line is a select query by its kind, so it is not its kind that keeps it out
  // of the views further down.
  EXPECT_EQ(AccessQueryKind({"Q", 16 | 8, {}}), TAccessQueryKind::Crosstab);
  EXPECT_EQ(AccessQueryKind({"~sq_fForm", 3, {}}), TAccessQueryKind::Select);

  // A query whose parts make no statement is an error naming it; the others
  // still come, and hidden record sources stay out with a line.
  TFixtureTargetsScope targets;
  TAccessCatalogue catalogue;
  // Four queries with four outcomes: one fails to make a statement, one becomes a view, one is
  // hidden and one is of a kind that is not imported. Broken comes first, so Fine can show that
  // the import goes on after an error.
  catalogue.Queries = {{"Broken", 0, {R{5, 0, "A", "", ""}, R{7, 1, "A", "Gone", "x"}}},
                       {"Fine", 0, {R{5, 0, "A", "", ""}}},
                       {"~sq_fForm", 3, {R{5, 0, "A", "", ""}}},
                       {"Wipe", 32, {}}};
  auto connection = AccessConnection();
  connection->SetSchemaSource(std::make_unique<TAccessCatalogueSource>(catalogue));
  TLogCollector log;
  auto model = Import(*connection, log);
  TVELObjectRefs views;
  model->GetObjectsOfType(TVELObjectType::View, views);
  EXPECT_EQ(Names(views), (std::vector<std::string>{"Fine"}));
  EXPECT_EQ(log.Of(TVELMessageKind::Error),
            (std::vector<std::string>{"Error while retrieving view \"Broken\".The join of \"A\" and \"Gone\" in query "
                                      "\"Broken\" names a table the query does not read."}));
  // The list holds Wipe alone, so the hidden query leaves neither a Warning nor an Error.
  EXPECT_EQ(log.Of(TVELMessageKind::Warning),
            (std::vector<std::string>{
                "Query \"Wipe\" is a delete query and is not imported: only select queries become views."}));
}

// ---- the reader's answer

TEST(MSAccessDriver, ReaderAnswersReadBackExactlyAndDamagedOnesAreRefused) {
  TAccessCatalogue catalogue = ShopCatalogue();
  catalogue.BytesPerCharacter = 1;
  // Texts holding the separators, an escape, and other scripts.
  catalogue.Tables[0].Description = "tab\there\nnew line\r\\back\\slash Umsätze 日本";
  // This default is a backslash followed by the letter t between quotes. If the writer did not
  // escape the backslash itself, the text would be read back as a tab.
  catalogue.Tables[0].Columns[1].DefaultValue = "\"\\t\"";
  // The query's name holds a tab, which is also the field separator, and an expression holds a
  // line end, which is also the record separator. The flags lie one above the smallest 32-bit
  // integer, so the sign and the full range have to survive.
  catalogue.Queries = {{"Q\t1", -2147483647, {{6, 0, "", "", "Left(\"a\n\", 1)"}, {255, 0, "", "", ""}}}};
  const std::string text = AccessCatalogueText(catalogue);
  const TAccessCatalogue back = AccessCatalogueFromText(text);
  // Writing the reread catalogue again compares the written fields at one stroke. A field that the
  // writer drops would be missing from both texts and go unnoticed, which is why single values are
  // compared with their originals below.
  EXPECT_EQ(AccessCatalogueText(back), text);
  EXPECT_EQ(back.Tables[0].Description, catalogue.Tables[0].Description);
  EXPECT_EQ(back.Tables[1].Columns.back().Expression, "[Amount]*1.2");
  EXPECT_EQ(back.Queries[0].Rows[0].Expression, "Left(\"a\n\", 1)");
  EXPECT_EQ(back.Queries[0].ObjectFlags, -2147483647);

  // The same rules hold for the rows of a select: an empty field, a tab in a column name, a line
  // end and a lone backslash have to come back unchanged.
  TAccessSelectResult result{{"a", "b\tc"}, {{"1", ""}, {"x\ny", "\\"}}};
  const TAccessSelectResult rows = AccessSelectResultFromText(AccessSelectResultText(result));
  EXPECT_EQ(rows.Columns, result.Columns);
  EXPECT_EQ(rows.Rows, result.Rows);
  // A refusal is a well-formed answer. Both parsers turn it into an error with the reader's own
  // words and do not call the answer damaged.
  EXPECT_EQ(ErrorOf([] { AccessSelectResultFromText(AccessRefusalText("Got no result")); }), "Got no result");
  EXPECT_EQ(ErrorOf([] { AccessCatalogueFromText(AccessRefusalText("Cannot open it.")); }), "Cannot open it.");

  const std::string head = "varlo-access-catalogue 1\ncatalogue\t2\n";
  const struct {
    std::string text, error;
  } damaged[] = {
      {"", "line 0: it is empty"},
      {head.substr(0, head.size() - 3), "line 2: its last line is cut short"},
      {head, "line 2: it has no end"},
      {head + "table\tT\t0\t\nend\nend\n", "line 5: text follows its end"},
      {"varlo-access-catalogue 2\n" + head.substr(25) + "end\n", "line 1: it names no format this program reads"},
      {"varlo-access-catalogue 1\nend\n", "line 2: it has no catalogue line"},
      {head + "column\tc\t4\t4\t0\t0\t0\t0\t0\t\t\t\t\nend\n", "line 3: a column comes before its table"},
      {head + "table\tT\t9\t\nend\n", "line 3: no table kind"},
      {head + "table\tT\t0\nend\n", "line 3: \"table\" has 3 fields instead of 4"},
      {head + "table\tT\tx\t\nend\n", "line 3: \"x\" is no number"},
      {head + "table\tT\t99999999999\t\nend\n", "line 3: \"99999999999\" is no number"},
      {head + "table\tT\\q\t0\t\nend\n", "line 3: a field holds an unknown escape"},
      {head + "drop\tT\nend\n", "line 3: \"drop\" is no record this program reads"},
      {head + "part\t1\t1\t\t\t\nend\n", "line 3: a query part comes before its query"},
      {"error\tit failed\n", "line 1: a refusal does not end"},
  };
  // The number of fields includes the record's name: "table", "T" and "0" are 3 where 4 are
  // wanted. A number too large for the field is refused like a word and not wrapped round, and
  // text after the end record spoils an answer that was complete up to there.
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorOf([&] { AccessCatalogueFromText(c.text); }),
              "The answer of the MS Access reader is damaged: " + c.error + ".");
  }
  EXPECT_EQ(ErrorOf([] { AccessSelectResultFromText("varlo-access-select 1\ncolumns\ta\nrow\t1\t2\nend\n"); }),
            "The answer of the MS Access reader is damaged: line 3: \"row\" has 3 fields instead of 2.");
}

// ---- the reader as a program of its own

namespace {

// Points the driver at another reader for the length of a test.
struct TReaderScope {
  // The old timeout is saved in the initializer list, which runs before the body sets the new one.
  // The default argument passes the current timeout, so a scope given just a program leaves the
  // time as it is.
  explicit TReaderScope(const fs::path& program, std::chrono::milliseconds timeout = AccessReaderTimeout())
      : timeout_(AccessReaderTimeout()) {
    SetAccessReaderProgram(program);
    SetAccessReaderTimeout(timeout);
  }
  // The program is set back to an empty path and not to the one in force before, so one scope must
  // not be opened inside another. Running in the destructor, the reset also happens when an
  // assertion leaves the test early.
  ~TReaderScope() {
    SetAccessReaderProgram({});
    SetAccessReaderTimeout(timeout_);
  }

private:
  std::chrono::milliseconds timeout_;
};

// The file needs the interpreter line and the execute permission to be started as a program
// directly. The mode is replaced as a whole, so the owner alone has access.
fs::path WriteScript(const std::string& dir, const std::string& name, const std::string& body) {
  const fs::path path = fs::path(dir) / name;
  WriteBytes(path, "#!/bin/sh\n" + body + "\n");
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

std::string ConnectError(const std::string& file) {
  auto connection = AccessConnection();
  connection->Parameters.SetValue("DatabaseFile", file);
  const std::string error = ErrorOf([&] { connection->Connect(); });
  // A failed attempt must not leave the connection open. The two conditions are joined so that a
  // successful Connect, which gives no error text, passes as well.
  EXPECT_FALSE(connection->IsConnected() && !error.empty());
  return error;
}

}  // namespace

TEST(MSAccessDriver, ReaderFailuresAreErrorsNamingTheFile) {
  const std::string dir = MakeTestTempDir();
  const std::string file = dir + "/any.mdb";
  // The file has to exist but its content does not matter, since none of the scripts below opens
  // it.
  WriteBytes(file, "");
  const std::string failure = "Cannot open MS Access database \"" + file + "\". ";
  // The kill commands aim at the script's own process, so the driver sees a reader that died of a
  // signal. With exec the sleep takes the place of the shell, so stopping the reader stops the
  // sleep and leaves no child behind. A complete answer followed by exit code 1 still counts as a
  // failure.
  const struct {
    std::string name, body, reason;
  } cases[] = {
      {"crash", "kill -SEGV $$", "varlo-access-reader stopped on signal 11 (Segmentation fault): the file may be "
                                  "damaged."},
      {"abort", "kill -ABRT $$", "varlo-access-reader stopped on signal 6 (Aborted): the file may be damaged."},
      {"exit", "exit 3", "varlo-access-reader ended with exit code 3."},
      {"hang", "exec sleep 30", "varlo-access-reader gave no answer within 2 seconds."},
      {"garbage", "echo 'rm -rf /'", "The answer of the MS Access reader is damaged: line 1: it names no format "
                                     "this program reads."},
      {"cut", "printf 'varlo-access-catalogue 1\\ncatalogue\\t2\\ntable\\tT\\t0\\t\\n'",
       "The answer of the MS Access reader is damaged: line 3: it has no end."},
      {"answer-then-fail", "printf 'varlo-access-catalogue 1\\ncatalogue\\t2\\nend\\n'; exit 1",
       "varlo-access-reader ended with exit code 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TReaderScope reader(WriteScript(dir, c.name, c.body), std::chrono::milliseconds(2000));
    // The limit of 10 seconds lies between the reader's 2 and the 30 that the sleeping script
    // would take, so passing it shows that the driver did not wait for the script to end.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ConnectError(file), failure + c.reason);
    // A reader that hangs is stopped, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
  {
    // There is no such program, so the failure comes from starting it and the system's own reason
    // ends the message.
    TReaderScope reader(dir + "/no-such-reader");
    EXPECT_EQ(ConnectError(file), failure + "varlo-access-reader cannot be started: No such file or directory");
  }
  // A refusal in the reader's own words comes as it is.
  {
    // This script also ends with exit code 1, yet its refusal is what gets reported: unlike a
    // catalogue, a refusal is taken despite the exit code. The query runs without a Connect before
    // it, and the message has no file name put in front.
    TReaderScope reader(WriteScript(dir, "refuse", "printf 'error\\tGot no result\\nend\\n'; exit 1"));
    auto connection = AccessConnection();
    connection->Parameters.SetValue("DatabaseFile", file);
    EXPECT_EQ(ErrorOf([&] { connection->ExecSQL("SELECT * FROM Nope"); }), "Got no result");
  }
  fs::remove_all(dir);
}

TEST(MSAccessDriver, DamagedFilesGiveAnErrorNamingThemAndTheProgramGoesOn) {
  REQUIRE_ACCESS_CORPUS();
  TFixtureTargetsScope targets;
  const std::string original = ReadBytes(AccessCorpusDir() + "/nwind.mdb");
  const std::string dir = MakeTestTempDir();
  const std::string file = dir + "/damaged.mdb";
  constexpr std::size_t kPage = 2048;
  // Two outcomes are accepted: the file is still read in part, or the error begins with the usual
  // text and the file's name. An exception of another type would fail the test. Connect and Import
  // stand in the same try because either may meet the damage.
  auto expectNamedError = [&](const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    // The signature has to be intact, or the file could be refused for that alone and the damage
    // further in would not be tried.
    ASSERT_EQ(bytes.substr(4, 15), "Standard Jet DB");
    WriteBytes(file, bytes);
    auto connection = AccessConnection();
    connection->Parameters.SetValue("DatabaseFile", file);
    try {
      connection->Connect();
      // What libmdb still reads of a damaged file imports without a crash.
      TLogCollector log;
      Import(*connection, log);
    } catch (const EVELError& e) {
      EXPECT_TRUE(StartsWithText(e.Message(), "Cannot open MS Access database \"" + file + "\".")) << e.Message();
    }
  };
  // Cut short: inside the header page, inside the catalogue, at a page
  // boundary, inside a page.
  for (const std::size_t cut : std::vector<std::size_t>{100, kPage + 7, 3 * kPage, 20000, 100000, original.size() - 1})
    expectNamedError(original.substr(0, cut), "cut at " + std::to_string(cut));
  // Random bytes over whole pages and over runs inside pages, the first
  // pages (where the catalogue is) most of all.
  std::mt19937 random(20261216);
  for (int trial = 0; trial < 12; ++trial) {
    std::string bytes = original;
    for (int k = 0; k < 4; ++k) {
      // Page 0 with the signature is left out by the 1 at the front. The first six trials hit
      // pages 1 to 60, the later ones go up to the last whole page, so a write cannot run past the
      // end of the file.
      const std::size_t page = 1 + random() % (trial < 6 ? 60 : original.size() / kPage - 1);
      const std::size_t length = trial % 2 == 0 ? kPage : 48;
      // A whole page starts at its beginning. A run of 48 bytes starts at 0 to 1999 within its
      // page of 2048 and so ends inside it, leaving the bytes around it as they were.
      const std::size_t at = page * kPage + (length == kPage ? 0 : random() % (kPage - length));
      for (std::size_t i = 0; i < length; ++i) bytes[at + i] = static_cast<char>(random() & 0xFF);
    }
    expectNamedError(bytes, "random bytes, trial " + std::to_string(trial));
  }
  // This cut sends libmdb round one page list for ever: the reader is
  // stopped and the file named.
  {
    // The message gives whole seconds, so the 1500 milliseconds set here are reported as 2
    // seconds.
    TReaderScope reader(AccessReaderProgram(), std::chrono::milliseconds(1500));
    WriteBytes(file, original.substr(0, 1500000));
    EXPECT_EQ(ConnectError(file), "Cannot open MS Access database \"" + file +
                                      "\". varlo-access-reader gave no answer within 2 seconds.");
  }
  // Without a test's short time the reader is given seconds for a file of
  // this size, not the two minutes of the longest run.
  {
    // The time set here is an upper limit. The file's size earns it 5 seconds, which is less than
    // two minutes and decides; in the block above the 1500 milliseconds were the smaller value and
    // decided there.
    TReaderScope reader(AccessReaderProgram(), std::chrono::minutes(2));
    WriteBytes(file, original.substr(0, 1500000));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ConnectError(file), "Cannot open MS Access database \"" + file +
                                      "\". varlo-access-reader gave no answer within 5 seconds.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
  // The time grows with the size of the file: 1500000 bytes were given 5 seconds, 2 GiB are given
  // 517. The 2 is a wide unsigned number because shifting a 32-bit int that far would overflow.
  EXPECT_EQ(AccessReaderBudget(std::uintmax_t{2} << 30), std::chrono::seconds(517));
  // And the program goes on: the whole file still imports.
  TLogCollector log;
  EXPECT_EQ(CountImported(*ImportFile(AccessCorpusDir() + "/nwind.mdb", log)).Tables, 9);
  fs::remove_all(dir);
}

TEST(MSAccessDriver, TheFileNameReachesTheReaderAsOneArgumentAndRowsComeBack) {
  REQUIRE_ACCESS_CORPUS();
  TFixtureTargetsScope targets;
  const std::string dir = MakeTestTempDir();
  // Were the name ever given to a shell, each of these would leave a file.
  const std::string name = dir + "/-it's $(touch made1) `touch made2`; touch made3 \"x\" | .mdb";
  // The copy bears the awkward name, so the import has to succeed on exactly this path. A name
  // split at a blank or altered on the way to the reader would lead to a file that does not exist.
  fs::copy_file(AccessCorpusDir() + "/nwind.mdb", name);
  TLogCollector log;
  auto model = ImportFile(name, log);
  EXPECT_EQ(CountImported(*model).Tables, 9);

  auto connection = AccessConnection();
  connection->Parameters.SetValue("DatabaseFile", name);
  connection->Connect();
  std::unique_ptr<TDBDataSet> data = connection->OpenTableData("Shippers");
  data->Open();
  std::vector<std::string> names;
  // After Open the first row is already the current one, so the loop reads before it moves on. The
  // names are expected in the order in which the rows come back.
  for (; !data->Eof(); data->Next()) names.push_back(data->FindField("CompanyName")->AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"Speedy Express", "United Package", "Federal Shipping"}));
  // A SELECT given to ExecSQL does go to the reader, unlike the changes refused earlier, and a
  // table that does not exist is reported in the reader's words.
  EXPECT_EQ(ErrorOf([&] { connection->ExecSQL("SELECT * FROM Nope"); }),
            "Got no result for 'SELECT * FROM Nope' command");

  // The commands in the name use relative paths, so a shell would create the files in its working
  // directory. Both that directory and the temporary one are searched.
  for (const char* made : {"made1", "made2", "made3"}) {
    EXPECT_FALSE(fs::exists(fs::path(dir) / made)) << made;
    EXPECT_FALSE(fs::exists(made)) << made;
  }
  fs::remove_all(dir);
}
