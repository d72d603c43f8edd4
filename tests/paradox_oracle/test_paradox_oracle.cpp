// pxlib, an independent reader of Paradox files, reads the tables the
// Paradox driver writes. pxlib is GPL: it is linked into this program alone.
// It is only ever asked to read: it does not survive calls out of the order
// it expects.
#include <gtest/gtest.h>

// The library's header declares its C functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/paradox/zBDEDriver.h"
#include "drivers/paradox/zParadoxFile.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

struct TOracleField {
  std::string Name;
  int Type = 0, Length = 0, Decimals = 0;
  bool operator==(const TOracleField&) const = default;
};

struct TOracleTable {
  int FileType = -1, KeyFields = -1, CodePage = -1, Records = -1;
  std::vector<TOracleField> Fields;
};

void PrintTo(const TOracleField& f, std::ostream* os) {
  *os << f.Name << ":" << f.Type << ":" << f.Length << ":" << f.Decimals;
}

// What pxlib reads of the file's header.
TOracleTable ReadWithPxlib(const fs::path& file) {
  TOracleTable table;
  pxdoc_t* doc = PX_new();
  if (doc == nullptr) return table;
  if (PX_open_file(doc, file.c_str()) == 0) {
    const pxhead_t* head = doc->px_head;
    table.FileType = head->px_filetype;
    table.KeyFields = head->px_primarykeyfields;
    table.CodePage = head->px_doscodepage;
    table.Records = head->px_numrecords;
    const pxfield_t* fields = PX_get_fields(doc);
    for (int i = 0; i < PX_get_num_fields(doc); ++i)
      table.Fields.push_back({fields[i].px_fname ? fields[i].px_fname : "", static_cast<unsigned char>(fields[i].px_ftype),
                              fields[i].px_flen, fields[i].px_fdc});
    PX_close(doc);
  }
  PX_delete(doc);
  return table;
}

class ParadoxOracle : public ::testing::Test {
protected:
  static void SetUpTestSuite() { PX_boot(); }
  static void TearDownTestSuite() { PX_shutdown(); }
};

}  // namespace

TEST_F(ParadoxOracle, PxlibReadsTheLiveTableWithItsFieldsUnitsAndKey) {
  TFixtureTargetsScope targets;
  const std::string dir = MakeTestTempDir();
  auto connection = CreateDBConnection("paradox");
  connection->SetDBID("paradoxtest");
  connection->Parameters.SetValue("DatabaseDirectory", dir);  // no trailing "/": the folder join adds one
  auto model = NewModel("paradoxtest");
  TVELEntity* table = AddNamedEntity(*model, "Stock");
  struct TColumn {
    const char* Name;
    const char* Type;
    const char* Length;
    int Precision;
  };
  for (const TColumn& c : std::vector<TColumn>{{"ID", "INTEGER", "", 0},
                                               {"CODE", "VARCHAR", "12", 0},
                                               {"QTY", "SMALLINT", "", 0},
                                               {"PRICE", "DECIMAL", "10", 2},
                                               {"COST", "MONEY", "", 0},
                                               {"RATE", "FLOAT", "", 0},
                                               {"SEEN", "DATE", "", 0},
                                               {"AT", "TIME", "", 0},
                                               {"STAMP", "DATETIME", "", 0},
                                               {"OK", "BIT", "", 0},
                                               {"NOTE", "TEXT", "20", 0},
                                               {"PICTURE", "IMAGE", "0", 0}}) {
    TVELAttribute* a = AddTypedAttribute(*table, c.Name, c.Type);
    a->DataType->Length = c.Length;
    a->DataType->Precision = c.Precision;
  }
  table->GetAttribute(0)->SetPrimaryKey(true);
  table->GetAttribute(1)->SetPrimaryKey(true);
  model->SelectAllObjects();
  connection->Restructure->GenerateCreateScript(model.get(), false);

  const TOracleTable read = ReadWithPxlib(dir + "/Stock.db");
  EXPECT_EQ(read.FileType, 0);  // keyed
  EXPECT_EQ(read.KeyFields, 2);
  EXPECT_EQ(read.CodePage, 1252);
  EXPECT_EQ(read.Records, 0);
  const std::vector<TOracleField> expected = {
      {"ID", 0x04, 4, 0},    {"CODE", 0x01, 12, 0}, {"QTY", 0x03, 2, 0},   {"PRICE", 0x17, 17, 2},
      {"COST", 0x05, 8, 0},  {"RATE", 0x06, 8, 0},  {"SEEN", 0x02, 4, 0},  {"AT", 0x14, 4, 0},
      {"STAMP", 0x15, 8, 0}, {"OK", 0x09, 1, 0},    {"NOTE", 0x0C, 30, 0}, {"PICTURE", 0x10, 10, 0}};
  EXPECT_EQ(read.Fields, expected);

  // The project's own reader sees the same header.
  const TParadoxHeader own = ReadParadoxHeader(dir + "/Stock.db");
  std::vector<TOracleField> ownFields;
  for (const TParadoxField& field : own.Fields)
    ownFields.push_back({field.Name, static_cast<int>(field.Code), field.RecordBytes(), field.Decimals()});
  EXPECT_EQ(ownFields, expected);
  EXPECT_EQ(own.KeyFieldCount, 2);

  // The primary index holds the key's fields.
  const TOracleTable index = ReadWithPxlib(dir + "/Stock.px");
  EXPECT_EQ(index.FileType, 1);
  ASSERT_EQ(index.Fields.size(), 2u);
  EXPECT_EQ(index.Fields[0].Type, 0x04);
  EXPECT_EQ(index.Fields[1].Length, 12);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The sample model on the shipped Paradox target, created live in a private
// folder: pxlib reads each of its tables with the fields, widths and key the
// model gives. What these files cannot hold (required fields, defaults,
// secondary indexes) is reported as such and fails nothing else.
TEST_F(ParadoxOracle, PxlibReadsTheSampleTablesTheShippedTargetCreates) {
  const std::string dir = MakeTestTempDir();
  auto model = SampleModel("paradox7");
  TShippedTargetsScope targets;
  auto connection = TargetEngine("paradox7");
  connection->Parameters.SetValue("DatabaseDirectory", dir);
  std::vector<std::string> errors;
  connection->Restructure->OnLog = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
    if (kind == TVELMessageKind::Error) errors.push_back(text);
  };
  connection->Restructure->GenerateCreateScript(model.get(), false);
  EXPECT_FALSE(errors.empty());
  for (const std::string& error : errors)
    EXPECT_NE(error.find(kParadoxUnsupportedText), std::string::npos) << error;

  struct TExpectedTable {
    std::string Name;
    int KeyFields;
    std::vector<TOracleField> Fields;
  };
  const std::vector<TExpectedTable> tables = {
      {"MixedCase",
       1,
       {{"id", 0x16, 4, 0}, {"title", 0x01, 40, 0}, {"changed_at", 0x15, 8, 0}, {"mentor_id", 0x04, 4, 0}}},
      {"order",
       2,
       {{"order_no", 0x04, 4, 0},
        {"region", 0x01, 10, 0},
        {"customer", 0x01, 60, 0},
        {"Gr\xF6\xDF" "e", 0x17, 17, 2},
        {"owner_id", 0x04, 4, 0}}},
      {"Line Item",
       3,
       {{"order_no", 0x04, 4, 0},
        {"region", 0x01, 10, 0},
        {"line_no", 0x04, 4, 0},
        {"quantity", 0x04, 4, 0},
        {"sku", 0x01, 20, 0}}},
  };
  for (const TExpectedTable& expected : tables) {
    SCOPED_TRACE(expected.Name);
    const TOracleTable read = ReadWithPxlib(dir + "/" + expected.Name + ".db");
    EXPECT_EQ(read.FileType, 0);
    EXPECT_EQ(read.KeyFields, expected.KeyFields);
    EXPECT_EQ(read.CodePage, 1252);
    EXPECT_EQ(read.Fields, expected.Fields);
    const TOracleTable index = ReadWithPxlib(dir + "/" + expected.Name + ".px");
    EXPECT_EQ(index.FileType, 1);
    EXPECT_EQ(static_cast<int>(index.Fields.size()), expected.KeyFields);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A table made with code page 1251: pxlib reads that code page from its
// header and the Cyrillic names as their code page 1251 bytes.
TEST_F(ParadoxOracle, PxlibReadsTheCodePageAndTheNamesOfACyrillicTable) {
  TFixtureTargetsScope targets;
  const std::string dir = MakeTestTempDir();
  auto connection = CreateDBConnection("paradox");
  connection->SetDBID("paradoxtest");
  connection->Parameters.SetValue("DatabaseDirectory", dir);
  connection->Parameters.SetValue("CodePage", "1251");
  auto model = NewModel("paradoxtest");
  TVELEntity* table = AddNamedEntity(*model, "Заказы");
  AddTypedAttribute(*table, "Номер", "INTEGER")->SetPrimaryKey(true);
  AddTypedAttribute(*table, "Имя", "VARCHAR")->DataType->Length = "20";
  model->SelectAllObjects();
  connection->Restructure->GenerateCreateScript(model.get(), false);

  const TOracleTable read = ReadWithPxlib(dir + "/Заказы.db");
  EXPECT_EQ(read.CodePage, 1251);
  EXPECT_EQ(read.KeyFields, 1);
  const std::vector<TOracleField> expected = {{"\xCD\xEE\xEC\xE5\xF0", 0x04, 4, 0}, {"\xC8\xEC\xFF", 0x01, 20, 0}};
  EXPECT_EQ(read.Fields, expected);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
