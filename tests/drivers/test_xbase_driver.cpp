#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/xbase/zDBFFile.h"
#include "drivers/xbase/zHalcyonDriver.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "utils/zError.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

struct TXBaseFixture {
  TFixtureTargetsScope Targets;
  std::string Dir = MakeTestTempDir();
  std::unique_ptr<THalcyonConnection> Connection;
  std::vector<std::string> Errors;

  explicit TXBaseFixture(const std::string& driver = "clipper") {
    auto connection = CreateDBConnection(driver);
    Connection.reset(dynamic_cast<THalcyonConnection*>(connection.release()));
    Connection->SetDBID("xbasetest");
    Connection->Parameters.SetValue("DatabaseDirectory", Dir + "/");
    auto sink = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      if (kind == TVELMessageKind::Error) Errors.push_back(text);
    };
    Connection->OnLog = sink;
    Connection->Restructure->OnLog = sink;
    Connection->Restructure->ScriptMode = false;
  }
  ~TXBaseFixture() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  THalcyonRestructure& Generator() { return *static_cast<THalcyonRestructure*>(Connection->Restructure); }
};

struct TColumnSpec {
  std::string Name, Type, Length;
  int Precision = 0;
};

TVELEntity* Table(TVELDataDictionary& model, const std::string& name, const std::vector<TColumnSpec>& columns) {
  TVELEntity* table = AddNamedEntity(model, name);
  for (const TColumnSpec& c : columns) {
    TVELAttribute* a = AddTypedAttribute(*table, c.Name, c.Type);
    a->DataType->Length = c.Length;
    a->DataType->Precision = c.Precision;
  }
  return table;
}

const std::vector<TColumnSpec> kShopColumns = {{"CUSTOMER_NUMBER", "VARCHAR", "20"},
                                               {"AMOUNT", "NUMBER", "10", 2},
                                               {"RATE", "FLOAT", "12", 4},
                                               {"BORN", "DATE", "0"},
                                               {"ACTIVE", "LOGICAL", "0"},
                                               {"NOTES", "MEMO", "0"},
                                               {"LONGTEXT", "CHARACTER", "300"}};

// What the command writes on its standard output.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool HaveOracles() { return fs::exists("/usr/bin/python3") && fs::exists("/usr/bin/perl"); }

}  // namespace

TEST(XBaseDriver, FieldLinesCutNamesAndTakeTheTypesLetters) {
  TXBaseFixture f;
  auto model = NewModel("xbasetest");
  TVELEntity* table = Table(*model, "T", kShopColumns);
  std::vector<std::string> lines;
  for (const TDBFField& field : f.Generator().FieldDefinitions(*table))
    lines.push_back(THalcyonRestructure::FieldDefinitionLine(field));
  EXPECT_EQ(lines, (std::vector<std::string>{"CUSTOMER_N;C;20;0", "AMOUNT;N;10;2", "RATE;F;12;4", "BORN;D;0;0",
                                             "ACTIVE;L;0;0", "NOTES;M;0;0", "LONGTEXT;C;300;0"}));
  EXPECT_EQ(ParseIndexExpression("UPPER(NAME)+STR(AMOUNT,10,2)"), (std::vector<std::string>{"NAME", "AMOUNT,10,2"}));
  EXPECT_EQ(ParseIndexExpression("lower(a)+B"), (std::vector<std::string>{"a", "B"}));
}

TEST(XBaseDriver, CreatedTablesReadBackAlikeInEveryKindAndInTheOracles) {
  std::string first;
  for (const std::string driver : {"dbase", "clipper", "foxpro"}) {
    SCOPED_TRACE(driver);
    TXBaseFixture f(driver);
    auto model = NewModel("xbasetest");
    TVELEntity* table = Table(*model, "SHOP", kShopColumns);
    ASSERT_TRUE(f.Connection->Restructure->CreateTable(*table));
    EXPECT_TRUE(f.Errors.empty());
    std::string bytes = ReadBytes(f.Dir + "/SHOP.DBF");
    bytes.replace(1, 3, "   ");  // the date of the last change
    if (first.empty()) first = bytes;
    EXPECT_EQ(bytes, first);
    EXPECT_TRUE(fs::exists(f.Dir + "/SHOP.DBT"));

    const TDBFHeader header = ReadDBFHeader(f.Dir + "/SHOP.DBF");
    EXPECT_EQ(header.Version, 0x83);
    std::vector<std::string> fields;
    for (const TDBFField& field : header.Fields)
      fields.push_back(field.Name + ";" + field.Type + ";" + std::to_string(field.Width) + ";" +
                       std::to_string(field.Decimals));
    EXPECT_EQ(fields, (std::vector<std::string>{"CUSTOMER_N;C;20;0", "AMOUNT;N;10;2", "RATE;F;12;4", "BORN;D;8;0",
                                                "ACTIVE;L;1;0", "NOTES;M;10;0", "LONGTEXT;C;300;0"}));
  }
}

TEST(XBaseDriver, OraclesReadOurTables) {
  if (!HaveOracles()) GTEST_SKIP() << "/usr/bin/python3 and /usr/bin/perl are needed (scripts/install-deps.sh)";
  TXBaseFixture f;
  auto model = NewModel("xbasetest");
  std::vector<TColumnSpec> columns = kShopColumns;
  columns.pop_back();  // python3-dbf refuses character fields over 255
  ASSERT_TRUE(f.Connection->Restructure->CreateTable(*Table(*model, "SHOP", columns)));
  const std::string python = Output("/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + f.Dir +
                                    "/SHOP.DBF'); t.open(); print(t.structure())\" 2>&1");
  // python3-dbf shows field names in lower case.
  for (const char* expected : {"customer_n C(20)", "amount N(10,2)", "rate F(12,4)", "born D", "active L", "notes M"})
    EXPECT_NE(python.find(expected), std::string::npos) << expected << " in " << python;

  ASSERT_TRUE(f.Connection->Restructure->CreateTable(*Table(*model, "WIDE", kShopColumns)));
  const std::string perl = Output(
      "/usr/bin/perl -MXBase -e '$t = XBase->new(\"" + f.Dir +
      "/WIDE.DBF\") or die XBase->errstr; @n = $t->field_names; @t = $t->field_types; @l = $t->field_lengths; "
      "@d = $t->field_decimals; print join(\",\", map { \"$n[$_]:$t[$_]:$l[$_]:$d[$_]\" } 0 .. $#n), \"\\n\"' 2>&1");
  EXPECT_EQ(perl,
            "CUSTOMER_N:C:20:0,AMOUNT:N:10:2,RATE:F:12:4,BORN:D:8:0,ACTIVE:L:1:0,NOTES:M:10:0,LONGTEXT:C:300:0\n");
}

TEST(XBaseDriver, TablesTheOracleWritesImportWithTheirTypes) {
  if (!HaveOracles()) GTEST_SKIP() << "/usr/bin/python3 is needed (scripts/install-deps.sh)";
  TXBaseFixture f;
  for (const std::string kind : {"db3", "clp", "fp", "vfp"}) {
    const std::string name = "made_" + kind;
    const std::string fields = kind == "vfp" ? "NAME C(12); QTY N(6,0); PRICE B; SEEN D; OK L; NOTE M"
                                             : "NAME C(12); QTY N(6,0); PRICE F(10,2); SEEN D; OK L; NOTE M";
    const std::string out = Output("/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + f.Dir + "/" + name +
                                   "', '" + fields + "', dbf_type='" + kind + "'); t.open(dbf.READ_WRITE); t.close()\" 2>&1");
    ASSERT_TRUE(out.empty()) << out;
  }
  auto model = NewModel("xbasetest");
  f.Connection->GetTableNames(f.Connection->SelectedObjects, false);
  ASSERT_EQ(f.Connection->SelectedObjects.size(), 4u);
  f.Connection->ReverseEngineer(model.get());
  EXPECT_TRUE(f.Errors.empty()) << JoinLines(f.Errors, false);
  for (const std::string table : {"made_db3", "made_clp", "made_fp", "made_vfp"}) {
    SCOPED_TRACE(table);
    auto type = [&](const std::string& column) {
      TVELAttribute* a = FindColumn(*model, table, column);
      return a == nullptr ? std::string("missing")
                          : a->DataType->GetPropertyValue("DataType") + "/" + a->DataType->Length + "/" +
                                std::to_string(a->DataType->Precision);
    };
    EXPECT_EQ(type("NAME"), "CHARACTER/12/0");
    EXPECT_EQ(type("QTY"), "NUMBER/6/0");
    EXPECT_EQ(type("PRICE").substr(0, 6), "FLOAT/");
    // Types without a length keep none in the model.
    EXPECT_EQ(type("SEEN").substr(0, 5), "DATE/");
    EXPECT_EQ(type("OK").substr(0, 8), "LOGICAL/");
    EXPECT_EQ(type("NOTE").substr(0, 5), "MEMO/");
  }
}

TEST(XBaseDriver, ExistingFilesClashingNamesAndBadWidthsWriteNothing) {
  TXBaseFixture f;
  auto model = NewModel("xbasetest");
  WriteBytes(f.Dir + "/t.dbf", "someone's table");
  TVELEntity* t = Table(*model, "T", {{"A", "NUMBER", "5"}});
  EXPECT_EQ(ErrorOf([&] { f.Connection->Restructure->CreateTable(*t); }),
            "File \"" + f.Dir + "/T.DBF\" already exists.");
  EXPECT_EQ(ReadBytes(f.Dir + "/t.dbf"), "someone's table");

  TVELEntity* clash = Table(*model, "CLASH", {{"CUSTOMER_NUMBER", "NUMBER", "5"}, {"CUSTOMER_NAME", "VARCHAR", "5"}});
  EXPECT_FALSE(f.Connection->Restructure->CreateTable(*clash));
  EXPECT_EQ(f.Errors, (std::vector<std::string>{"Columns \"CUSTOMER_NUMBER\" and \"CUSTOMER_NAME\" of table \"CLASH\" "
                                                "have the same first 10 characters."}));
  TVELEntity* wide = Table(*model, "WIDE", {{"N", "NUMBER", "30"}});
  EXPECT_EQ(ErrorOf([&] { f.Connection->Restructure->CreateTable(*wide); }),
            "Field \"N\" cannot be 30 wide with 0 decimals in an xBase table.");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(f.Dir)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, (std::vector<std::string>{"t.dbf"}));
}

TEST(XBaseDriver, DamagedHeadersRaiseNamingTheFile) {
  TXBaseFixture f;
  auto model = NewModel("xbasetest");
  ASSERT_TRUE(f.Connection->Restructure->CreateTable(*Table(*model, "GOOD", {{"A", "NUMBER", "5"}})));
  const std::string good = ReadBytes(f.Dir + "/GOOD.DBF");
  struct TCase {
    std::string name, bytes, error;
  };
  std::string badRecordSize = good;
  badRecordSize[10] = 9;
  std::string manyRecords = good;
  manyRecords[4] = 100;
  std::string hugeHeader = good;
  hugeHeader[9] = 0x7F;
  const std::vector<TCase> cases = {
      {"short.dbf", good.substr(0, 20), "is no xBase table."},
      {"size.dbf", badRecordSize, "does not fit the file."},
      {"rows.dbf", manyRecords, "does not fit the file."},
      {"header.dbf", hugeHeader, "does not fit the file."},
      {"cut.dbf", good.substr(0, 40), "does not fit the file."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(f.Dir + "/" + c.name, c.bytes);
    const std::string error = ErrorOf([&] { ReadDBFHeader(f.Dir + "/" + c.name); });
    EXPECT_NE(error.find(f.Dir + "/" + c.name), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}
