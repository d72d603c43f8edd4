/*
 * Runs the xBase driver against real files in a temporary folder and checks what it writes, what
 * it reads back and how it refuses. A test builds a model with Table and AddIndexOn and hands it
 * to the connection's Restructure object. The files are then checked through their raw bytes, the
 * driver's own readers, a fresh import into a second model, or python3-dbf and Perl XBase where
 * these are installed. Tables must exist on disk before their indexes, because keys are built from
 * the table file. Refusals arrive either as exceptions, caught with ErrorOf, or as logged errors
 * that pile up in the fixture until its log is cleared. Damaged input is made by patching header
 * bytes at fixed offsets or by laying out whole headers by hand.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/xbase/zDBFFile.h"
#include "drivers/xbase/zHalcyonDriver.h"
#include "drivers/xbase/zXBaseIndexFile.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "utils/zByteOrder.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"
#include "zFolderDriverFixture.h"
#include "zSampleScripts.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

// The driver name picks the kind of index file that goes with the table: .MDX for dbase, .CDX for
// foxpro and .NTX for clipper. Script mode is turned off so that CreateTable and CreateIndex write
// real files into the folder; the tests that look for files depend on this.
struct TXBaseFixture : TFolderDriverFixture<THalcyonConnection> {
  explicit TXBaseFixture(const std::string& driver = "clipper") : TFolderDriverFixture(driver, "xbasetest") {
    Connection->Restructure->ScriptMode = false;
  }
  // The cast is unchecked and relies on the Halcyon connection holding a THalcyonRestructure.
  // Tests go through it for FieldDefinitions, which they need with the concrete type; most other
  // calls use the base interface.
  THalcyonRestructure& Generator() { return *static_cast<THalcyonRestructure*>(Connection->Restructure); }
};

// Length is text because the model's data type keeps it as text, with "0" for types that have no
// length. Precision comes last and defaults to 0, so a column without decimals can be written with
// three values.
struct TColumnSpec {
  std::string Name, Type, Length;
  int Precision = 0;
};

// Column order in the list becomes field order in the file, which the byte and offset checks rely
// on. Length and Precision are assigned as plain fields here, without the SetLength and
// SetPrecision calls that the independent types test uses. The returned entity is used for as long
// as the model lives and is not freed by callers.
TVELEntity* Table(TVELDataDictionary& model, const std::string& name, const std::vector<TColumnSpec>& columns) {
  TVELEntity* table = AddNamedEntity(model, name);
  for (const TColumnSpec& c : columns) {
    TVELAttribute* a = AddTypedAttribute(*table, c.Name, c.Type);
    a->DataType->Length = c.Length;
    a->DataType->Precision = c.Precision;
  }
  return table;
}

// One column for each field letter the driver writes, plus two edge cases. CUSTOMER_NUMBER has 15
// characters and is cut to the ten of CUSTOMER_N; LONGTEXT is 300 wide, more than one width byte
// can hold. LONGTEXT must stay last, because the python3-dbf test removes it with pop_back.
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
  // A pipe that cannot be opened gives the same empty text as a command that prints nothing, so
  // callers that expect output fail on their comparison.
  if (pipe == nullptr) return out;
  char buffer[4096];
  // Appends exactly the number of bytes read, so the last short block and any zero bytes come
  // through unchanged. A read of 0 bytes, at the end of the output or on an error, ends the loop.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // The exit status is dropped. Callers therefore add 2>&1 to the command, so that an error
  // message lands in the text they compare.
  pclose(pipe);
  return out;
}

// Looks for the two interpreters only, not for the dbf and XBase modules they must load. Tests
// that need just one of the two still skip unless both are there.
bool HaveOracles() { return fs::exists("/usr/bin/python3") && fs::exists("/usr/bin/perl"); }

}  // namespace

TEST(XBaseDriver, FieldLinesCutNamesAndTakeTheTypesLetters) {
  TXBaseFixture f;
  auto model = NewModel("xbasetest");
  TVELEntity* table = Table(*model, "T", kShopColumns);
  std::vector<std::string> lines;
  // FieldDefinitions works from the model alone, so no file is needed to see how names are cut and
  // which letter each type gets.
  for (const TDBFField& field : f.Generator().FieldDefinitions(*table))
    lines.push_back(THalcyonRestructure::FieldDefinitionLine(field));
  // Widths are still the model's at this stage: BORN, ACTIVE and NOTES show 0. The fixed widths 8,
  // 1 and 10 appear once the table is written, as the next test shows.
  EXPECT_EQ(lines, (std::vector<std::string>{"CUSTOMER_N;C;20;0", "AMOUNT;N;10;2", "RATE;F;12;4", "BORN;D;0;0",
                                             "ACTIVE;L;0;0", "NOTES;M;0;0", "LONGTEXT;C;300;0"}));
  // The expression is split at the plus signs and the function around each part is dropped, but
  // the arguments stay whole: STR(AMOUNT,10,2) yields "AMOUNT,10,2", not "AMOUNT". The letter case
  // of the column is kept.
  EXPECT_EQ(ParseIndexExpression("UPPER(NAME)+STR(AMOUNT,10,2)"), (std::vector<std::string>{"NAME", "AMOUNT,10,2"}));
  EXPECT_EQ(ParseIndexExpression("lower(a)+B"), (std::vector<std::string>{"a", "B"}));
}

TEST(XBaseDriver, CreatedTablesReadBackAlikeInEveryKindAndInTheOracles) {
  // Holds the bytes of the first kind, dbase, as the reference that the clipper and foxpro tables
  // must equal.
  std::string first;
  for (const std::string driver : {"dbase", "clipper", "foxpro"}) {
    SCOPED_TRACE(driver);
    TXBaseFixture f(driver);
    auto model = NewModel("xbasetest");
    TVELEntity* table = Table(*model, "SHOP", kShopColumns);
    ASSERT_TRUE(f.Connection->Restructure->CreateTable(*table));
    EXPECT_TRUE(f.Errors().empty());
    std::string bytes = ReadBytes(f.Dir + "/SHOP.DBF");
    // Blanked so that the comparison does not depend on the day, for instance when the run passes
    // midnight between two kinds.
    bytes.replace(1, 3, "   ");  // the date of the last change
    if (first.empty()) first = bytes;
    EXPECT_EQ(bytes, first);
    // The memo column NOTES calls for a memo file, and it has the extension .DBT for all three
    // kinds, foxpro included.
    EXPECT_TRUE(fs::exists(f.Dir + "/SHOP.DBT"));
    // Ordinary files of the folder, not private working files.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the expected mode is 0666 & ~022 = 0644; a file made through a private temporary
    // would show 0600 instead.
    EXPECT_EQ(fs::status(f.Dir + "/SHOP.DBF").permissions(), static_cast<fs::perms>(0666 & ~mask));

    const TDBFHeader header = ReadDBFHeader(f.Dir + "/SHOP.DBF");
    // 0x83 is the well-known mark of a dBase III table with a memo file; all three kinds write it
    // because NOTES is a memo.
    EXPECT_EQ(header.Version, 0x83);
    std::vector<std::string> fields;
    for (const TDBFField& field : header.Fields)
      fields.push_back(field.Name + ";" + field.Type + ";" + std::to_string(field.Width) + ";" +
                       std::to_string(field.Decimals));
    // Types without a length in the model now have the width the format fixes: 8 for a date, 1 for
    // a logical, 10 for a memo reference. LONGTEXT must come back as 300 with 0 decimals, so its
    // width is not cut to one byte.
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
  // The Python program stands in double quotes for the shell, so its own strings use single
  // quotes.
  const std::string python = Output("/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + f.Dir +
                                    "/SHOP.DBF'); t.open(); print(t.structure())\" 2>&1");
  // python3-dbf shows field names in lower case.
  for (const char* expected : {"customer_n C(20)", "amount N(10,2)", "rate F(12,4)", "born D", "active L", "notes M"})
    EXPECT_NE(python.find(expected), std::string::npos) << expected << " in " << python;

  // A second table with the full column list, since the 300 wide field was left out of SHOP. Perl
  // XBase can read it.
  ASSERT_TRUE(f.Connection->Restructure->CreateTable(*Table(*model, "WIDE", kShopColumns)));
  // The Perl program stands in single quotes so that the shell leaves $t, @n and the like alone;
  // its inner strings use double quotes for that reason. The output is one line of
  // name:letter:width:decimals, joined with commas.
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
  // One table per dialect that python3-dbf can write, each named after its kind so that a failure
  // points to the dialect.
  for (const std::string kind : {"db3", "clp", "fp", "vfp"}) {
    const std::string name = "made_" + kind;
    // The Visual FoxPro table stores PRICE as a binary double, letter B, where the others use the
    // text float F(10,2). Both must arrive as FLOAT.
    const std::string fields = kind == "vfp" ? "NAME C(12); QTY N(6,0); PRICE B; SEEN D; OK L; NOTE M"
                                             : "NAME C(12); QTY N(6,0); PRICE F(10,2); SEEN D; OK L; NOTE M";
    const std::string out = Output("/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + f.Dir + "/" + name +
                                   "', '" + fields + "', dbf_type='" + kind + "'); t.open(dbf.READ_WRITE); t.close()\" 2>&1");
    // The script prints nothing when it succeeds, so any text is an error message from Python and
    // ends the test with it.
    ASSERT_TRUE(out.empty()) << out;
  }
  auto model = NewModel("xbasetest");
  // Fills SelectedObjects, which names the tables that ReverseEngineer imports. It must run first
  // and after the files exist.
  f.Connection->GetTableNames(f.Connection->SelectedObjects, false);
  ASSERT_EQ(f.Connection->SelectedObjects.size(), 4u);
  f.Connection->ReverseEngineer(model.get());
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
  for (const std::string table : {"made_db3", "made_clp", "made_fp", "made_vfp"}) {
    SCOPED_TRACE(table);
    // Gives "type/length/precision", or "missing" for a column that was not imported, so that a
    // lost column fails a comparison instead of dereferencing null.
    auto type = [&](const std::string& column) {
      TVELAttribute* a = FindColumn(*model, table, column);
      return a == nullptr ? std::string("missing")
                          : a->DataType->GetPropertyValue("DataType") + "/" + a->DataType->Length + "/" +
                                std::to_string(a->DataType->Precision);
    };
    EXPECT_EQ(type("NAME"), "CHARACTER/12/0");
    EXPECT_EQ(type("QTY"), "NUMBER/6/0");
    // Compared by type name alone, because the length differs between the text float and the
    // binary double.
    EXPECT_EQ(type("PRICE").substr(0, 6), "FLOAT/");
    // Types without a length keep none in the model.
    EXPECT_EQ(type("SEEN").substr(0, 5), "DATE/");
    EXPECT_EQ(type("OK").substr(0, 8), "LOGICAL/");
    EXPECT_EQ(type("NOTE").substr(0, 5), "MEMO/");
  }
}

// Visual FoxPro's own field kinds come in as types that hold their values,
// or with a Warning naming what is lost; its NULL flags are no column.
TEST(XBaseDriver, VisualFoxProIntegersDateTimesAndNullFlags) {
  if (!HaveOracles()) GTEST_SKIP() << "/usr/bin/python3 is needed (scripts/install-deps.sh)";
  TXBaseFixture f;
  const std::string out = Output("/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + f.Dir +
                                 "/vfp_kinds', 'NAME C(12) NULL; ID I; AT T; PIC G', dbf_type='vfp'); "
                                 "t.open(dbf.READ_WRITE); t.close()\" 2>&1");
  ASSERT_TRUE(out.empty()) << out;
  auto model = NewModel("xbasetest");
  f.Connection->GetTableNames(f.Connection->SelectedObjects, false);
  f.Connection->ReverseEngineer(model.get());
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
  TVELEntity* table = model->FindEntity("vfp_kinds");
  ASSERT_NE(table, nullptr);
  // Exactly the four declared columns, in file order: a null flags field that slipped through
  // would show up as a fifth name.
  EXPECT_EQ(Names(table->Attributes), (std::vector<std::string>{"NAME", "ID", "AT", "PIC"}));
  struct TCase {
    const char* Column;
    const char* Type;
  };
  // A 32-bit integer needs 11 places as text, since -2147483648 is a sign and ten digits. DATE and
  // MEMO are compared by name alone because their lengths carry no meaning here.
  for (const TCase& c : {TCase{"ID", "NUMBER/11/0"}, TCase{"AT", "DATE"}, TCase{"PIC", "MEMO"}}) {
    TVELAttribute* a = FindColumn(*model, "vfp_kinds", c.Column);
    ASSERT_NE(a, nullptr) << c.Column;
    const std::string type = a->DataType->DataType == "NUMBER"
                                 ? a->DataType->DataType + "/" + a->DataType->Length + "/" +
                                       std::to_string(a->DataType->Precision)
                                 : a->DataType->DataType;
    EXPECT_EQ(type, c.Type) << c.Column;
  }
  // Taken by reference, so the counting lambda also sees the lines a later import adds. The log is
  // not cleared in between, and the counts are totals over both imports.
  const TStringList& lines = f.Connection->Lines;
  auto count = [&](const std::string& part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_EQ(count("\"vfp_kinds.AT\" holds a date and a time"), 1) << JoinLines(lines, false);
  // The memo file is still in place, so the first import must stay silent about it. That makes the
  // count of 1 after the second import belong to that import alone.
  EXPECT_EQ(count("no memo file"), 0) << JoinLines(lines, false);

  // The same table without its memo file says so.
  for (const auto& entry : std::filesystem::directory_iterator(f.Dir))
    if (entry.path().extension() == ".fpt" || entry.path().extension() == ".FPT")
      std::filesystem::remove(entry.path());
  // A fresh model, so that the table is imported anew; the selection made by GetTableNames is
  // still in force.
  auto again = NewModel("xbasetest");
  f.Connection->ReverseEngineer(again.get());
  EXPECT_EQ(count("Table \"vfp_kinds\" has memo fields but no memo file"), 1) << JoinLines(lines, false);
}

TEST(XBaseDriver, ExistingFilesClashingNamesAndBadWidthsWriteNothing) {
  TXBaseFixture f;
  auto model = NewModel("xbasetest");
  // The existing file has a lower-case name while CreateTable would write T.DBF. The check for an
  // existing file must therefore ignore letter case, even where the file system does not.
  WriteBytes(f.Dir + "/t.dbf", "someone's table");
  TVELEntity* t = Table(*model, "T", {{"A", "NUMBER", "5"}});
  // This refusal is thrown, and its text names the file that would have been written, T.DBF,
  // rather than the t.dbf that was found.
  EXPECT_EQ(ErrorOf([&] { f.Connection->Restructure->CreateTable(*t); }),
            "File \"" + f.Dir + "/T.DBF\" already exists.");
  EXPECT_EQ(ReadBytes(f.Dir + "/t.dbf"), "someone's table");

  // Both names shorten to CUSTOMER_N, which would give the file two fields of one name. This
  // refusal is logged and CreateTable returns false, unlike the thrown errors before and after it.
  TVELEntity* clash = Table(*model, "CLASH", {{"CUSTOMER_NUMBER", "NUMBER", "5"}, {"CUSTOMER_NAME", "VARCHAR", "5"}});
  EXPECT_FALSE(f.Connection->Restructure->CreateTable(*clash));
  EXPECT_EQ(f.Errors(), (std::vector<std::string>{"Columns \"CUSTOMER_NUMBER\" and \"CUSTOMER_NAME\" of table \"CLASH\" "
                                                "have the same first 10 characters."}));
  // A width of 30 passes the model but not the driver, which checks the width before anything is
  // left on disk.
  TVELEntity* wide = Table(*model, "WIDE", {{"N", "NUMBER", "30"}});
  EXPECT_EQ(ErrorOf([&] { f.Connection->Restructure->CreateTable(*wide); }),
            "Field \"N\" cannot be 30 wide with 0 decimals in an xBase table.");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(f.Dir)) left.push_back(entry.path().filename().string());
  // All three refusals must leave the folder as it was, with no table, memo or partial file. A
  // single entry also means the unspecified listing order cannot matter.
  EXPECT_EQ(left, (std::vector<std::string>{"t.dbf"}));
}

TEST(XBaseDriver, DamagedHeadersRaiseNamingTheFile) {
  TXBaseFixture f;
  auto model = NewModel("xbasetest");
  // The smallest useful table: one field of width 5, so a record is 1 + 5 = 6 bytes with its
  // deletion mark.
  ASSERT_TRUE(f.Connection->Restructure->CreateTable(*Table(*model, "GOOD", {{"A", "NUMBER", "5"}})));
  const std::string good = ReadBytes(f.Dir + "/GOOD.DBF");
  struct TCase {
    std::string name, bytes, error;
  };
  std::string badRecordSize = good;
  // Byte 10 is the low byte of the record size. The fields make 6, and 9 contradicts them.
  badRecordSize[10] = 9;
  std::string manyRecords = good;
  // Bytes 4 to 7 hold the row count, lowest byte first. The header now claims 100 rows in a file
  // that has none.
  manyRecords[4] = 100;
  std::string hugeHeader = good;
  // Byte 9 is the high byte of the header size, so 0x7F claims at least 127 * 256 = 32512 bytes,
  // far past the end of the file.
  hugeHeader[9] = 0x7F;
  // The two cuts test different steps: 20 bytes end inside the fixed 32-byte header, so the file
  // is not recognised at all, while 40 bytes end inside the first field descriptor, so the header
  // is read and found not to fit.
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
    // Both halves of the message are checked apart: the full path, so that a user can find the
    // file, and the reason.
    EXPECT_NE(error.find(f.Dir + "/" + c.name), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// ---- Indexes

namespace {

// Columns are given by their names in the model, such as CUSTOMER_NUMBER, not by the cut field
// names. Each must already be an attribute of the table, since the lookup result goes straight
// into AddColumn. An empty list makes an index without columns, which a test uses to see it
// refused.
TVELIndex* AddIndexOn(TVELEntity& table, const std::string& name, const std::vector<std::string>& columns,
                      const std::string& type = "", const std::string& sort = "ASC") {
  auto* index = table.AddChild<TVELIndex>(false);
  index->Name = name;
  // Without this the index would take its name from a template instead of the Name set above.
  index->UseNameTemplate = false;
  index->IndexType = type;
  index->IndexSortOption = sort;
  for (const std::string& column : columns)
    index->AddColumn(dynamic_cast<TVELAttribute*>(table.Attributes.FindByName(column)), {});
  return index;
}

// Order and widths matter to the tests: AMOUNT starts after 1 + 20 + 30 bytes of a record, and a
// key of NAME and CUSTOMER_NUMBER is 30 + 20 = 50 bytes long. NOTES and ACTIVE are there because
// an index must refuse them.
const std::vector<TColumnSpec> kIndexedColumns = {{"CUSTOMER_NUMBER", "VARCHAR", "20"},
                                                  {"NAME", "CHARACTER", "30"},
                                                  {"AMOUNT", "NUMBER", "10", 2},
                                                  {"BORN", "DATE", "0"},
                                                  {"ACTIVE", "LOGICAL", "0"},
                                                  {"NOTES", "MEMO", "0"}};

// Gives "name|expression|unique|desc" with the last two left empty when unset, so a plain
// ascending tag ends in two bars, as in "IX_NAME|NAME+CUSTOMER_N||". An error the reader attached
// to the tag follows after one more bar.
std::string TagText(const TXBaseIndexTag& tag) {
  return tag.Name + "|" + tag.Expression + "|" + (tag.Unique ? "unique" : "") + "|" + (tag.Descending ? "desc" : "") +
         (tag.Error.empty() ? "" : "|" + tag.Error);
}

// Keeps the order in which the reader returns the tags. A file that is damaged as a whole throws
// out of here; damage to a single tag ends up in that tag's text.
std::vector<std::string> TagTexts(const std::string& file) {
  std::vector<std::string> texts;
  for (const TXBaseIndexTag& tag : ReadXBaseIndexTags(file)) texts.push_back(TagText(tag));
  return texts;
}

// Gives "name|type|sort|columns", with the columns joined by commas in key order.
std::string IndexText(const TVELIndex& index) {
  std::string text = index.GetName() + "|" + index.IndexType + "|" + index.IndexSortOption + "|";
  for (int i = 0; i < index.Columns.Count(); ++i) text += (i > 0 ? "," : "") + index.GetColumn(i)->GetName();
  return text;
}

// The indexes of the table as a fresh import of the folder gives them.
std::vector<std::string> ImportedIndexes(TXBaseFixture& f, const std::string& table) {
  auto model = NewModel("xbasetest");
  // Replaces the connection's selection with this one table and leaves it so. Later
  // ReverseEngineer calls in the same test count on that. The log is not cleared either.
  f.Connection->SelectedObjects = {table};
  f.Connection->ReverseEngineer(model.get());
  TVELEntity* entity = model->FindEntity(table);
  // A text that equals no index, so an import that lost the table fails the comparison instead of
  // passing as a table without indexes.
  if (entity == nullptr) return {"no table"};
  std::vector<std::string> indexes;
  for (int i = 0; i < entity->Indexes.Count(); ++i) indexes.push_back(IndexText(*entity->GetIndex(i)));
  return indexes;
}

// Keyed by file name, so two snapshots are equal exactly when the folder holds the same files with
// the same bytes, whatever order the directory is listed in.
std::map<std::string, std::string> FolderBytes(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = ReadBytes(entry.path().string());
  return files;
}

// An empty table SHOP of kIndexedColumns with the unique, descending index
// IX_CUST on CUSTOMER_NUMBER and IX_NAME on NAME and CUSTOMER_NUMBER.
struct TIndexedShop {
  // The members are initialised in the order they are declared: the model first, then the table
  // inside it, then the indexes on the table. Reordering them would use the model or table before
  // it exists.
  std::unique_ptr<TVELDataDictionary> Model = NewModel("xbasetest");
  // The leading :: is needed because the member called Table hides the function of that name.
  TVELEntity* Table = ::Table(*Model, "SHOP", kIndexedColumns);
  TVELIndex* Customer = AddIndexOn(*Table, "IX_CUST", {"CUSTOMER_NUMBER"}, "UNIQUE", "DESC");
  // Written in lower case so that the tests can see the tag name come out in capitals, as IX_NAME.
  TVELIndex* Name = AddIndexOn(*Table, "ix_name", {"NAME", "CUSTOMER_NUMBER"});
};

}  // namespace

TEST(XBaseIndexes, EachKindWritesItsIndexFileAndImportsItBack) {
  struct TCase {
    std::string Driver, File;
    // Whether creating the index sets the index flag in the table's header. It does for the .MDX
    // and .CDX files but not for the .NTX file.
    bool Flagged;
    std::vector<std::string> Tags;
  };
  const std::vector<TCase> cases = {
      {"dbase", "SHOP.MDX", true, {"IX_CUST|CUSTOMER_N|unique|desc", "IX_NAME|NAME+CUSTOMER_N||"}},
      {"foxpro", "SHOP.CDX", true, {"IX_CUST|CUSTOMER_N|unique|desc", "IX_NAME|NAME+CUSTOMER_N||"}},
      {"clipper", "SHOP.NTX", false, {"IX_CUST|CUSTOMER_N|unique|desc"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Driver);
    TXBaseFixture f(c.Driver);
    TIndexedShop shop;
    TDBRestructure& gen = *f.Connection->Restructure;
    ASSERT_TRUE(gen.CreateTable(*shop.Table));
    // Byte 28 of the table header is the index flag. A new table must start at 0, or the later
    // check could not tell that CreateIndex set it.
    EXPECT_EQ(ReadBytes(f.Dir + "/SHOP.DBF")[28], 0);
    // The answer is false, so the base neither reports nor marks the index.
    EXPECT_FALSE(gen.CreateIndex(*shop.Customer));
    EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
    const std::string first = ReadBytes(f.Dir + "/" + c.File);
    if (c.Driver == "clipper") {
      // A Clipper index file holds one key: the second index is refused and the first stays.
      const std::string error = ErrorOf([&] { gen.CreateIndex(*shop.Name); });
      EXPECT_NE(error.find("Index \"ix_name\" is not built"), std::string::npos) << error;
      EXPECT_EQ(ReadBytes(f.Dir + "/" + c.File), first);
    } else {
      EXPECT_FALSE(gen.CreateIndex(*shop.Name));
      EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
      // The first tag keeps its bytes; the second is added behind it.
      const std::string both = ReadBytes(f.Dir + "/" + c.File);
      // The file can only have grown, since a second tag joined the first. What both tags say is
      // checked below through TagTexts.
      EXPECT_GT(both.size(), first.size());
    }
    EXPECT_EQ(ReadBytes(f.Dir + "/SHOP.DBF")[28], c.Flagged ? 1 : 0);
    // Key expressions use the field names of the table file, so CUSTOMER_NUMBER appears as
    // CUSTOMER_N. A key of two columns joins them with a plus sign.
    EXPECT_EQ(TagTexts(f.Dir + "/" + c.File), c.Tags);

    // The import can only know the cut field name CUSTOMER_N, because the full name was not stored
    // anywhere. The ascending index shows an empty type and the sort option ASC.
    std::vector<std::string> expected = {"IX_CUST|UNIQUE|DESC|CUSTOMER_N", "IX_NAME||ASC|NAME,CUSTOMER_N"};
    // Cuts the list to the number of tags the file can hold: clipper expects only the first index,
    // the other two kinds expect both.
    expected.resize(c.Tags.size());
    EXPECT_EQ(ImportedIndexes(f, "SHOP"), expected);
    EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
  }
}

TEST(XBaseIndexes, KeysThatCannotBeBuiltWriteNoIndex) {
  TXBaseFixture f("dbase");
  TIndexedShop shop;
  TDBRestructure& gen = *f.Connection->Restructure;
  // Without its table file the index cannot be built, and says so.
  EXPECT_FALSE(gen.CreateIndex(*shop.Customer));
  // Here the missing table file is logged once and nothing is thrown, unlike the refusals in the
  // case list below.
  ASSERT_EQ(f.Errors().size(), 1u);
  EXPECT_EQ(f.Errors()[0], "Index \"IX_CUST\" is not built: table file \"" + f.Dir + "/SHOP.DBF\" does not exist.");
  // Cleared because Errors() gathers everything since the last clear, and the later checks expect
  // an empty list.
  f.Log.clear();

  ASSERT_TRUE(gen.CreateTable(*shop.Table));
  struct TCase {
    std::vector<std::string> Columns;
    std::string Error;
  };
  // The cases cover the rules of a key: fields can be joined only if all are character fields,
  // whichever comes first; memo and logical fields cannot be keys at all; there must be at least
  // one column; and each must be a field of the table file.
  const std::vector<TCase> cases = {
      {{"NAME", "AMOUNT"},
       "Index \"IX_BAD\" joins the non-character field \"AMOUNT\" to other fields; an xBase key joins character "
       "fields only."},
      {{"BORN", "NAME"},
       "Index \"IX_BAD\" joins the non-character field \"BORN\" to other fields; an xBase key joins character "
       "fields only."},
      {{"NOTES"}, "Index \"IX_BAD\" cannot hold field \"NOTES\" of type M in its key."},
      {{"ACTIVE"}, "Index \"IX_BAD\" cannot hold field \"ACTIVE\" of type L in its key."},
      {{}, "Index \"IX_BAD\" has no columns."},
      {{"LATER"}, "Index \"IX_BAD\" names \"LATER\", which is no field of table file \"" + f.Dir + "/SHOP.DBF\"."},
  };
  // Added after CreateTable on purpose, so the model has a column that the file lacks. It must
  // come before the loop, because AddIndexOn looks columns up in the model.
  AddTypedAttribute(*shop.Table, "LATER", "CHARACTER");  // not in the table file
  for (const TCase& c : cases) {
    // The name IX_BAD is used for each case. This cannot run into the check for a tag that already
    // exists, because none of these indexes is written.
    TVELIndex* index = AddIndexOn(*shop.Table, "IX_BAD", c.Columns);
    EXPECT_EQ(ErrorOf([&] { gen.CreateIndex(*index); }), c.Error);
  }
  // After six refusals there must be neither an index file nor a set index flag: all checks come
  // before the first write.
  EXPECT_FALSE(fs::exists(f.Dir + "/SHOP.MDX"));
  EXPECT_EQ(ReadBytes(f.Dir + "/SHOP.DBF")[28], 0);

  // Single numeric and date keys are fine.
  EXPECT_FALSE(gen.CreateIndex(*AddIndexOn(*shop.Table, "IX_AMOUNT", {"AMOUNT"})));
  EXPECT_FALSE(gen.CreateIndex(*AddIndexOn(*shop.Table, "IX_BORN", {"BORN"})));
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
  // The tags stand in the order they were created. IX_BAD is not among them.
  EXPECT_EQ(TagTexts(f.Dir + "/SHOP.MDX"), (std::vector<std::string>{"IX_AMOUNT|AMOUNT||", "IX_BORN|BORN||"}));
  // A tag name the file already holds is refused.
  EXPECT_NE(ErrorOf([&] { gen.CreateIndex(*AddIndexOn(*shop.Table, "ix_amount", {"NAME"})); })
                .find("already has a tag \"IX_AMOUNT\""),
            std::string::npos);

  // A row whose number the key cannot be made of refuses the index, naming
  // its key, the record and what the field holds; nothing is written.
  std::string bytes = ReadBytes(f.Dir + "/SHOP.DBF");
  // The two header sizes are stored lowest byte first. The casts matter because a plain char above
  // 0x7F may be negative: six fields make a header of at least 32 + 6 * 32 + 1 = 225 bytes, whose
  // low byte is in that range.
  const std::size_t headerSize = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
  const std::size_t recordSize = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  // A record of blanks is a valid row: its first byte, the deletion mark, is blank for a row that
  // is not deleted, and every field is empty.
  std::string row(recordSize, ' ');
  // The offset is the deletion mark, then CUSTOMER_N with 20 bytes and NAME with 30, which gives
  // 51. The text is exactly the ten bytes of the field, so the record keeps its length.
  row.replace(1 + 20 + 30, 10, "  12,50 EU");  // AMOUNT, after CUSTOMER_N and NAME
  // Puts the file together again as header, one row and the end mark 0x1A.
  bytes = bytes.substr(0, headerSize) + row + "\x1A";
  // The row count must agree with the row just added; its lowest byte is byte 4.
  bytes[4] = 1;
  WriteBytes(f.Dir + "/SHOP.DBF", bytes);
  const std::string index = ReadBytes(f.Dir + "/SHOP.MDX");
  // The message shows the field's text without its leading blanks: "12,50 EU" for the ten bytes "
  // 12,50 EU".
  EXPECT_EQ(ErrorOf([&] { gen.CreateIndex(*AddIndexOn(*shop.Table, "IX_PRICE", {"AMOUNT"})); }),
            "Index \"IX_PRICE\": its key \"AMOUNT\" cannot be evaluated on record 1 of table file \"" + f.Dir +
                "/SHOP.DBF\": field \"AMOUNT\" holds \"12,50 EU\".");
  // The index file already holds two good tags. They must survive the failed third one unchanged,
  // and so must the table with its index flag.
  EXPECT_EQ(ReadBytes(f.Dir + "/SHOP.MDX"), index);
  EXPECT_EQ(ReadBytes(f.Dir + "/SHOP.DBF"), bytes);
  // The row's other keys are fine: the index holds its one key.
  EXPECT_FALSE(gen.CreateIndex(*shop.Customer));
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
  const std::vector<TXBaseKeyValue> keys = ReadXBaseIndexKeys(f.Dir + "/SHOP.MDX", "IX_CUST", 'C');
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].Record, 1u);
  // The key has the full width of the field, 20 blanks: an empty field is still indexed, and keys
  // are not trimmed.
  EXPECT_EQ(keys[0].Text, std::string(20, ' '));
}

// ---- Indexes over rows another tool wrote

namespace {

// The rows python3-dbf reads from the table, without any index: record
// number (from 1), name, amount and birth day ("YYYYMMDD", blanks for none).
struct TScannedRow {
  // Counted from 1, as the index files count records, so it can be compared with their keys
  // directly.
  uint32_t Record = 0;
  std::string Name;
  double Amount = 0;
  std::string Born;
};

// Fills the empty table with 1,000 rows through python3-dbf: names that
// repeat, negative and positive amounts, dates with some left empty, and a
// few rows deleted (the xBase tools index those too).
bool FillThroughPythonDbf(const std::string& table) {
  // Steps through the values out of order, so that a correct index must really sort. 37 and 600
  // share no divisor, so the names take 600 different values and the other 400 rows repeat one:
  // rows 0 and 600 both give N0000. Amounts run from -100.00 to 100.00; row 1 gives (7919 - 10000)
  // / 100 = -20.81. Every 50th row from row 7 has no date, 20 in all.
  const std::string script =
      "import dbf, datetime\n"
      "t = dbf.Table('" + table + "')\n"
      "t.open(mode=dbf.READ_WRITE)\n"
      "for i in range(1000):\n"
      "    name = 'N%04d' % ((i * 37) % 600)\n"
      "    amount = ((i * 7919) % 20001 - 10000) / 100.0\n"
      "    born = None if i % 50 == 7 else datetime.date(1950, 1, 1) + datetime.timedelta(days=(i * 97) % 20000)\n"
      "    t.append((name, amount, born))\n"
      "for i in (3, 500, 999):\n"
      "    dbf.delete(t[i])\n"
      "t.close()\n";
  // Run from a file rather than with -c, which avoids quoting a program of this length for the
  // shell.
  WriteBytes(table + ".py", script);
  // Success is read from the exit status here, since the script prints nothing that could be
  // checked.
  return std::system(("/usr/bin/python3 " + table + ".py").c_str()) == 0;
}

std::vector<TScannedRow> ScanThroughPythonDbf(const std::string& table) {
  // The line breaks inside the quoted program are real ones, because Python needs them for the
  // loop. recno counts from 0, so 1 is added; %r prints the amount without rounding it.
  const std::string out = Output(
      "/usr/bin/python3 -c \"import dbf\nt = dbf.Table('" + table + "')\nt.open()\n"
      "for r in t:\n"
      "    b = r.born\n"
      "    print('%d|%s|%r|%s' % (dbf.recno(r) + 1, r.name, r.amount, b.strftime('%Y%m%d') if b else ''))\n\" 2>&1");
  std::vector<TScannedRow> rows;
  for (const std::string& line : SplitLines(out)) {
    std::vector<std::string> parts;
    SplitString(line, parts, "|");
    // Skips lines that are not rows, such as error messages. A failed scan then shows up as a
    // wrong number of rows, which the test asserts.
    if (parts.size() != 4) continue;
    TScannedRow row;
    row.Record = static_cast<uint32_t>(std::stoul(parts[0]));
    row.Name = parts[1];
    // Padded to the 12 bytes of the NAME field, because index keys hold the whole field with its
    // trailing blanks.
    row.Name.resize(12, ' ');
    row.Amount = std::stod(parts[2]);
    // An empty date is eight blanks in the table file, and its key must read the same way.
    row.Born = parts[3].empty() ? std::string(8, ' ') : parts[3];
    rows.push_back(row);
  }
  return rows;
}

// "key:record" for each key, in order; numbers with two decimals.
template <class K>
std::vector<std::string> KeyTexts(const std::vector<K>& keys, char type) {
  // Works for any key type that has Number, Text and Record. For record 2 of the filled table a
  // numeric key gives "-20.81:2" and a name key gives "N0037", seven blanks and ":2". Date keys
  // are shown by their text, not by their day number.
  std::vector<std::string> texts;
  for (const K& k : keys) {
    char number[64];
    // Rounding to the two decimals of the field hides tiny differences between a double read from
    // an index and one parsed from text.
    std::snprintf(number, sizeof number, "%.2f", k.Number);
    texts.push_back((type == 'N' ? std::string(number) : k.Text) + ":" + std::to_string(k.Record));
  }
  return texts;
}

// The keys the scan gives, ordered as an index of the field must hold them.
std::vector<std::string> ExpectedKeys(std::vector<TScannedRow> rows, char type, bool descending = false,
                                      bool unique = false) {
  std::vector<TXBaseKeyValue> keys;
  for (const TScannedRow& row : rows) {
    TXBaseKeyValue key;
    key.Record = row.Record;
    key.Text = type == 'C' ? row.Name : row.Born;
    // Dates are ordered by their day number, so an empty date takes the place that XBaseJulianDay
    // gives it rather than that of eight blanks.
    key.Number = type == 'N' ? row.Amount : XBaseJulianDay(row.Born);
    keys.push_back(key);
  }
  const auto less = [&](const TXBaseKeyValue& a, const TXBaseKeyValue& b) {
    const bool byText = type == 'C';
    // Reached with a difference in the key alone. Since the keys differ, comparing the result with
    // the descending flag turns the order round: when it is set, the smaller key counts as the
    // later one.
    if (byText ? a.Text != b.Text : a.Number != b.Number)
      return descending != (byText ? a.Text < b.Text : a.Number < b.Number);
    // Equal keys go by record number, upwards even in a descending index. The driver's index must
    // follow the same rule for the lists to match.
    return a.Record < b.Record;
  };
  std::stable_sort(keys.begin(), keys.end(), less);
  // Works only after the sort, which puts equal keys side by side with the lowest record first.
  // That record is the one kept: N0000 occurs in records 1 and 601, and 601 is dropped. The
  // comparison uses Text, so it suits character keys, the one kind of unique index tested.
  if (unique)
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const TXBaseKeyValue& a, const TXBaseKeyValue& b) { return a.Text == b.Text; }),
               keys.end());
  return KeyTexts(keys, type);
}

// The keys of the tag as Perl XBase walks them: "key:record", blanks cut.
std::vector<std::string> PerlKeys(const std::string& file, const std::string& tag) {
  // The last three letters of the file name choose the Perl class. An NTX file has a single key,
  // so the tag name is not used for it.
  const std::string extension = UpperCase(file.substr(file.size() - 3));
  const std::string open = extension == "MDX"   ? "XBase::mdx->new($f, tag => \"" + tag + "\")"
                           : extension == "CDX" ? "XBase::cdx->new($f, tag => \"" + tag + "\", type => \"C\")"
                                                : "XBase::ntx->new($f, type => \"C\")";
  // The CDX and NTX readers are told to expect character keys, so this works for character tags
  // only; the caller checks the type first. The Perl code cuts trailing blanks from each key.
  const std::string out = Output("/usr/bin/perl -MXBase -MXBase::Index -e '$f = \"" + file + "\"; $i = " + open +
                                 " or die XBase::Index->errstr; $i->prepare_select; while (($k, $r) = $i->fetch) "
                                 "{ $k =~ s/ +$//; print \"$k:$r\\n\" }' 2>&1");
  return SplitLines(out);
}

}  // namespace

TEST(XBaseIndexes, IndexesOverExistingRowsHoldEveryKeyInOrder) {
  if (!HaveOracles()) GTEST_SKIP() << "/usr/bin/python3 and /usr/bin/perl are needed (scripts/install-deps.sh)";
  struct TCase {
    std::string Driver, File;
  };
  for (const TCase& c : {TCase{"dbase", "PEOPLE.MDX"}, TCase{"foxpro", "PEOPLE.CDX"}, TCase{"clipper", "PEOPLE.NTX"}}) {
    SCOPED_TRACE(c.Driver);
    TXBaseFixture f(c.Driver);
    auto model = NewModel("xbasetest");
    TVELEntity* table =
        Table(*model, "PEOPLE", {{"NAME", "CHARACTER", "12"}, {"AMOUNT", "NUMBER", "8", 2}, {"BORN", "DATE", "0"}});
    TDBRestructure& gen = *f.Connection->Restructure;
    ASSERT_TRUE(gen.CreateTable(*table));
    const std::string dbf = f.Dir + "/PEOPLE.DBF";
    ASSERT_TRUE(FillThroughPythonDbf(dbf));
    const std::vector<TScannedRow> rows = ScanThroughPythonDbf(dbf);
    // All 1,000 rows, including the three that are marked deleted, since those are indexed as
    // well.
    ASSERT_EQ(rows.size(), 1000u);
    const std::string file = f.Dir + "/" + c.File;

    // Clipper keeps one key per file: each field's index in turn.
    const struct {
      // Plain keys of the three field types, then NAME once more as a unique, descending index. In
      // MDX and CDX files the four tags gather in one file, so later ones are also built beside
      // earlier ones.
      std::string Name, Column;
      char Type;
      bool Descending, Unique;
    } tags[] = {{"IX_NAME", "NAME", 'C', false, false},
                {"IX_AMOUNT", "AMOUNT", 'N', false, false},
                {"IX_BORN", "BORN", 'D', false, false},
                {"IX_LAST", "NAME", 'C', true, true}};
    for (const auto& t : tags) {
      SCOPED_TRACE(t.Name);
      // An NTX file that still held the previous key would make the next CreateIndex refuse.
      if (c.Driver == "clipper") fs::remove(file);
      EXPECT_FALSE(gen.CreateIndex(
          *AddIndexOn(*table, t.Name, {t.Column}, t.Unique ? "UNIQUE" : "", t.Descending ? "DESC" : "ASC")));
      // CreateIndex returns false even when it succeeds, so the empty error log is the real sign
      // of success.
      ASSERT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
      const std::vector<std::string> expected = ExpectedKeys(rows, t.Type, t.Descending, t.Unique);
      // The unique index keeps one record per name, and the filling script makes 600 different
      // names.
      ASSERT_EQ(expected.size(), t.Unique ? 600u : 1000u);
      EXPECT_EQ(KeyTexts(ReadXBaseIndexKeys(file, t.Name, t.Type), t.Type), expected);
      if (t.Type == 'C') {
        // An independent reader walks the same keys.
        std::vector<std::string> trimmed;
        for (const std::string& key : expected) {
          // The last colon separates the key from the record number. The blanks before it are cut
          // to match the Perl output: "N0037", seven blanks and ":2" becomes "N0037:2".
          const std::size_t colon = key.rfind(':');
          trimmed.push_back(TrimBlanksAndBreaks(key.substr(0, colon)) + key.substr(colon));
        }
        EXPECT_EQ(PerlKeys(file, t.Name), trimmed);
      }
    }
    // The table's rows are as python3-dbf wrote them.
    EXPECT_EQ(ScanThroughPythonDbf(dbf).size(), 1000u);
  }
}

// A key tree whose page points back at itself is damage the reader names,
// never a walk without end.
TEST(XBaseIndexes, KeyTreesThatLoopRaiseNamingTheFile) {
  for (const std::string driver : {"clipper", "dbase"}) {
    SCOPED_TRACE(driver);
    TXBaseFixture f(driver);
    auto model = NewModel("xbasetest");
    TVELEntity* table = Table(*model, "T", {{"NAME", "CHARACTER", "12"}});
    ASSERT_TRUE(f.Connection->Restructure->CreateTable(*table));
    // The table has no rows, so the index has a root page without keys. That makes the place of
    // the right pointer easy to compute below.
    f.Connection->Restructure->CreateIndex(*AddIndexOn(*table, "IX_NAME", {"NAME"}));
    const std::string file = f.Dir + (driver == "clipper" ? "/T.NTX" : "/T.MDX");
    std::string bytes = ReadBytes(file);
    if (driver == "clipper") {
      // The root's last slot (its right page) names the root.
      const std::size_t root = GetLE32(bytes, 4);
      // The NTX header gives the root as a byte offset. Two bytes into a page starts its list of
      // entry offsets; with no keys, the first entry is also the last one, whose page pointer
      // leads to the right.
      SetLE32(bytes, root + GetLE16(bytes, root + 2), static_cast<uint32_t>(root));
    } else {
      // The root block turns inner, its right pointer naming itself.
      const std::size_t header = static_cast<std::size_t>(GetLE32(bytes, 544)) * 512;
      const uint32_t rootPage = GetLE32(bytes, header);
      // In an MDX file positions are block numbers of 512 bytes: the tag table names the tag's
      // header block, and that header starts with the root block. With no keys, the first entry, 8
      // bytes into the root, is the right pointer, and a value other than 0 makes the reader
      // follow it.
      SetLE32(bytes, static_cast<std::size_t>(rootPage) * 512 + 8, rootPage);
    }
    WriteBytes(file, bytes);
    const std::string error = ErrorOf([&] { ReadXBaseIndexKeys(file, "IX_NAME", 'C'); });
    // The loop must be reported like any other damage, with the file's path and the usual reason.
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find("does not fit the file"), std::string::npos) << error;
  }
}

TEST(XBaseIndexes, ImportTakesTheFirstIndexFileAndTheKeysFieldsOnly) {
  TXBaseFixture f("foxpro");
  auto model = NewModel("xbasetest");
  ASSERT_TRUE(f.Connection->Restructure->CreateTable(*Table(*model, "T", {{"NAME", "CHARACTER", "20"},
                                                                          {"AMOUNT", "NUMBER", "10", 2}})));
  // A character key of 30 bytes: 20 for NAME and 10 for STR(AMOUNT,10,2). The table is empty, so
  // no key value is needed.
  const TXBaseIndexKey key{'C', 30, 0};
  AddXBaseIndexTag(f.Dir + "/t.cdx", "T", {"BY_NAME", "UPPER(NAME)+STR(AMOUNT,10,2)", false, false, {}}, key);
  AddXBaseIndexTag(f.Dir + "/T.MDX", "T", {"FROM_MDX", "NAME", true, false, {}}, key);
  // The CDX file wins over the MDX file, and its lower-case name is found all the same. Of the key
  // only NAME becomes a column: the STR part, which ParseIndexExpression yields as "AMOUNT,10,2",
  // adds neither a column nor an error.
  EXPECT_EQ(ImportedIndexes(f, "t"), (std::vector<std::string>{"BY_NAME||ASC|NAME"}));
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);

  // A dBase III index, its header laid out by hand: root page, page count,
  // key length, keys per page, key type, key record size, unique flag, key.
  std::string ndx(1024, '\0');
  ndx[0] = 1;
  ndx[4] = 2;
  ndx[12] = 20;
  // The numbers fit together: a 20-byte key plus 8 bytes of page and record numbers makes a key
  // record of 28, and 18 of those plus a 4-byte count take 508 of the 512 bytes of a page. The
  // file of 1,024 bytes is the two pages the header claims.
  ndx[14] = 18;
  ndx[18] = 28;
  ndx[23] = 1;
  ndx.replace(24, 11, "UPPER(NAME)");
  WriteBytes(f.Dir + "/T.ndx", ndx);
  // An NDX file has no tag name, so the index is called after the file. It is now preferred over
  // both the CDX and the MDX file, which are still in the folder.
  EXPECT_EQ(ImportedIndexes(f, "t"), (std::vector<std::string>{"T|UNIQUE|ASC|NAME"}));
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);

  // A damaged index file ends its table's import; a damaged tag only itself.
  WriteBytes(f.Dir + "/T.ndx", std::string(100, '\0'));
  auto damaged = NewModel("xbasetest");
  // Uses the selection that ImportedIndexes left behind, the one table "t".
  f.Connection->ReverseEngineer(damaged.get());
  EXPECT_EQ(f.Errors(), (std::vector<std::string>{"Error while retrieving table \"T\".File \"" + f.Dir +
                                                "/T.ndx\" is no dBase III index."}));
  // The columns were read before the index file, so the table stays in the model with both of them
  // although its import ended in an error.
  ASSERT_NE(damaged->FindEntity("T"), nullptr);
  EXPECT_EQ(damaged->FindEntity("T")->Attributes.Count(), 2);
  f.Log.clear();
  // Both preferred files must go before the MDX file is read.
  fs::remove(f.Dir + "/T.ndx");
  fs::remove(f.Dir + "/t.cdx");
  AddXBaseIndexTag(f.Dir + "/T.MDX", "T", {"SECOND", "NAME", false, true, {}}, key);
  std::string mdx = ReadBytes(f.Dir + "/T.MDX");
  // Byte 544 is the lowest byte of the first tag's header block number. 0x7F points to block 127
  // or later, at least 127 * 512 = 65024 bytes into a file that is much shorter.
  mdx[544] = 0x7F;  // the first tag's header page
  WriteBytes(f.Dir + "/T.MDX", mdx);
  EXPECT_EQ(ImportedIndexes(f, "t"), (std::vector<std::string>{"SECOND||DESC|NAME"}));
  ASSERT_EQ(f.Errors().size(), 1u);
  // rfind with position 0 tests whether the message starts with this text. The rest holds the path
  // of the temporary folder and is left out.
  EXPECT_EQ(f.Errors()[0].rfind("Error while retrieving index \"T.FROM_MDX\".The header of tag \"FROM_MDX\" lies outside "
                              "index file",
                              0),
            0u)
      << f.Errors()[0];
}

TEST(XBaseIndexes, DamagedIndexFilesRaiseNamingTheFile) {
  TXBaseFixture f("dbase");
  TIndexedShop shop;
  // One model serves all three drivers, each writing into a folder of its own. The index files are
  // then gathered in one folder, where they do not clash because their extensions differ.
  for (const std::string driver : {"dbase", "foxpro", "clipper"}) {
    TXBaseFixture g(driver);
    ASSERT_TRUE(g.Connection->Restructure->CreateTable(*shop.Table));
    g.Connection->Restructure->CreateIndex(*shop.Customer);
    // Left out for clipper, whose index file holds one key and would refuse the second index.
    if (driver != "clipper") g.Connection->Restructure->CreateIndex(*shop.Name);
    for (const auto& [name, bytes] : FolderBytes(g.Dir))
      if (name != "SHOP.DBF" && name != "SHOP.DBT") WriteBytes(f.Dir + "/" + name, bytes);
  }
  const std::string mdx = ReadBytes(f.Dir + "/SHOP.MDX");
  const std::string cdx = ReadBytes(f.Dir + "/SHOP.CDX");
  const std::string ntx = ReadBytes(f.Dir + "/SHOP.NTX");
  std::string manyTags = mdx;
  manyTags[28] = 60;  // more than its tag table holds
  std::string cdxLoop = cdx;
  cdxLoop[1024] = 0;  // the tag directory's root is no longer a leaf; its first child is itself
  // One key in the page, stored lowest byte first. The length is given to the string because the
  // text contains a zero byte.
  cdxLoop.replace(1024 + 2, 2, std::string("\x01\x00", 2));
  // The child pointer of the first entry: after the 12-byte page head come the 10-byte tag name
  // and a 4-byte record number. It is stored highest byte first, so 00 00 04 00 is 1024, the
  // offset of this very page.
  cdxLoop.replace(1024 + 12 + 10 + 4, 4, std::string("\x00\x00\x04\x00", 4));
  std::string ntxSignature = ntx;
  ntxSignature[0] = 0x55;
  struct TCase {
    std::string Name, Bytes, Error;
  };
  // The cuts end at telling places: 100 bytes are less than an MDX header, while 1200 bytes keep
  // the 1024-byte CDX header but end inside the first page of the tag directory.
  const std::vector<TCase> cases = {
      {"a.mdx", mdx.substr(0, 100), "is no dBase IV index."},
      {"b.mdx", manyTags, "does not fit the file."},
      {"c.cdx", cdx.substr(0, 1200), "is no FoxPro index."},
      {"d.cdx", cdxLoop, "does not fit the file."},
      {"e.ntx", ntxSignature, "is no Clipper index."},
      {"f.ndx", std::string(300, '\0'), "is no dBase III index."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(f.Dir + "/" + c.Name, c.Bytes);
    // Damage to the file as a whole is thrown, in contrast to the damaged single tags further
    // down.
    const std::string error = ErrorOf([&] { ReadXBaseIndexTags(f.Dir + "/" + c.Name); });
    EXPECT_NE(error.find("\"" + f.Dir + "/" + c.Name + "\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.Error), std::string::npos) << error;
  }
  // A tag whose header lies outside the file is reported alone.
  std::string lostTag = mdx;
  lostTag[544] = 0x7F;
  WriteBytes(f.Dir + "/lost.mdx", lostTag);
  const std::vector<std::string> tags = TagTexts(f.Dir + "/lost.mdx");
  ASSERT_EQ(tags.size(), 2u);
  // The tag's name is still readable in the tag table, so the tag is listed with its error
  // attached, and the second tag is read as usual.
  EXPECT_NE(tags[0].find("The header of tag \"IX_CUST\" lies outside index file"), std::string::npos) << tags[0];
  EXPECT_EQ(tags[1], "IX_NAME|NAME+CUSTOMER_N||");
  // 1536 bytes keep the 1024-byte header and the 512-byte directory page, and nothing after them.
  // The tag names can still be read, but each tag's own header is gone.
  WriteBytes(f.Dir + "/cut.cdx", cdx.substr(0, 1536));
  for (const std::string& tag : TagTexts(f.Dir + "/cut.cdx"))
    EXPECT_NE(tag.find("lies outside index file"), std::string::npos) << tag;

  // Damage anywhere gives tags or a clear error, never a crash.
  std::mt19937 random(55);
  // The generator has a fixed seed, so a round that fails can be repeated exactly. The map fixes
  // the order of the files for the same reason.
  const std::map<std::string, std::string> goodFiles = {{".mdx", mdx}, {".cdx", cdx}, {".ntx", ntx}};
  for (const auto& [extension, good] : goodFiles) {
    for (int round = 0; round < 300; ++round) {
      std::string bytes = good;
      // Up to four bytes at random places are overwritten. Every third round also shortens the
      // file, to anything from 0 bytes to one less than its size.
      for (int n = 0; n < 4; ++n) bytes[random() % bytes.size()] = static_cast<char>(random());
      if (round % 3 == 0) bytes.resize(random() % bytes.size());
      WriteBytes(f.Dir + "/fuzz" + extension, bytes);
      // An EVELError is an accepted answer, and so is a list of tags. An exception of another type
      // is not caught here and fails the test.
      try {
        ReadXBaseIndexTags(f.Dir + "/fuzz" + extension);
      } catch (const EVELError&) {
      }
    }
  }
}

TEST(XBaseIndexes, ScriptModeLeavesEveryFileOfTheFolderAlone) {
  for (const std::string driver : {"dbase", "clipper", "foxpro"}) {
    SCOPED_TRACE(driver);
    TXBaseFixture f(driver);
    TIndexedShop shop;
    ASSERT_TRUE(f.Connection->Restructure->CreateTable(*shop.Table));
    f.Connection->Restructure->CreateIndex(*shop.Customer);
    // Taken after SHOP and its index exist, so the test also shows that script mode does not touch
    // files of tables that are part of the script.
    const std::map<std::string, std::string> before = FolderBytes(f.Dir);
    TVELEntity* other = Table(*shop.Model, "OTHER", {{"A", "CHARACTER", "5"}});
    AddIndexOn(*other, "IX_A", {"A"});
    shop.Model->SelectAllObjects();
    // The second argument asks for a script instead of live work, and this overrides nothing on
    // disk: the statements gather in Restructure->Script.
    EXPECT_TRUE(f.Connection->Restructure->GenerateCreateScript(shop.Model.get(), true))
        << JoinLines(f.Errors(), false);
    const std::string script = JoinLines(f.Connection->Restructure->Script, false);
    EXPECT_NE(script.find("CREATE TABLE OTHER"), std::string::npos) << script;
    EXPECT_NE(script.find("CREATE INDEX IX_A ON OTHER"), std::string::npos) << script;
    EXPECT_EQ(FolderBytes(f.Dir), before);
  }
}

TEST(XBaseIndexes, OraclesReadOurIndexFiles) {
  if (!HaveOracles()) GTEST_SKIP() << "/usr/bin/perl is needed (scripts/install-deps.sh)";
  std::map<std::string, std::string> files;
  for (const std::string driver : {"dbase", "clipper", "foxpro"}) {
    TXBaseFixture f(driver);
    TIndexedShop shop;
    ASSERT_TRUE(f.Connection->Restructure->CreateTable(*shop.Table));
    f.Connection->Restructure->CreateIndex(*shop.Customer);
    if (driver != "clipper") f.Connection->Restructure->CreateIndex(*shop.Name);
    ASSERT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
    // Each file is opened, its tags listed and the empty key tree of each walked.
    const std::string perl = "/usr/bin/perl -MXBase -MXBase::Index -e '$f = \"" + f.Dir + "/SHOP.";
    // Asks for the first key of the chosen tag. The table has no rows, so a correct key tree
    // prints "empty"; a broken one would print "keys" or an error message.
    const std::string walk = "$i->prepare_select; print $i->fetch ? \"keys\\n\" : \"empty\\n\"";
    if (driver == "dbase") {
      // Perl XBase reads tag names, unique flags and key types of MDX files, not their key expressions.
      EXPECT_EQ(Output(perl + "MDX\"; $i = XBase::mdx->new($f) or die XBase::Index->errstr; for $t ($i->tags) { "
                              "$h = $i->{tags}{$t}; print \"$t:$h->{unique}:$h->{key_type}:$h->{key_length}\\n\" } " +
                       walk + "' 2>&1"),
                "IX_CUST:1:C:20\nIX_NAME:0:C:50\nempty\n");
    } else if (driver == "foxpro") {
      // The lowest bit of index_options is the unique flag, and a sort_order of 1 means
      // descending: IX_CUST shows 1 and 1, IX_NAME shows 0 and 0. Each tag is opened and walked on
      // its own.
      EXPECT_EQ(Output(perl + "CDX\"; $top = XBase::cdx->new($f, type => \"C\") or die XBase::Index->errstr; "
                              "for $t ($top->tags) { $i = XBase::cdx->new($f, tag => $t, type => \"C\") or die "
                              "XBase::Index->errstr; print \"$t:$i->{key_string}:\", $i->{index_options} & 1, "
                              "\":$i->{sort_order}\\n\"; " +
                       walk + " }' 2>&1"),
                "IX_CUST:CUSTOMER_N:1:1\nempty\nIX_NAME:NAME+CUSTOMER_N:0:0\nempty\n");
    } else {
      // No tag name is printed or asked for, since the file has a single key. The line shows its
      // expression and its unique flag.
      EXPECT_EQ(Output(perl + "NTX\"; $i = XBase::ntx->new($f, type => \"C\") or die XBase::Index->errstr; "
                              "print \"$i->{key_string}:$i->{unique}\\n\"; " +
                       walk + "' 2>&1"),
                "CUSTOMER_N:1\nempty\n");
    }
    // The table with its index flag still reads in both oracles.
    EXPECT_EQ(Output("/usr/bin/perl -MXBase -e '$t = XBase->new(\"" + f.Dir +
                     "/SHOP.DBF\") or die XBase->errstr; print join(\",\", $t->field_names), \"\\n\"' 2>&1"),
              "CUSTOMER_N,NAME,AMOUNT,BORN,ACTIVE,NOTES\n");
    const std::string python = Output("/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + f.Dir +
                                      "/SHOP.DBF'); t.open(); print(t.field_names)\" 2>&1");
    EXPECT_NE(python.find("customer_n"), std::string::npos) << python;
  }
}

// ---- The shipped targets

namespace {

// Each field of the table as Perl XBase reads it: "name:letter:width:decimals".
std::string PerlFields(const std::string& file) {
  // Prints no line break at the end, so the expected texts have none.
  return Output("/usr/bin/perl -MXBase -e '$t = XBase->new(\"" + file +
                "\") or die XBase->errstr; @n = $t->field_names; @t = $t->field_types; @l = $t->field_lengths; "
                "@d = $t->field_decimals; print join(\",\", map { \"$n[$_]:$t[$_]:$l[$_]:$d[$_]\" } 0 .. $#n)' 2>&1");
}

// The tags of the index file as Perl XBase reads them, one line each, by
// name: the name, the unique flag and what it tells of the key (MDX: its
// type and length; CDX: its expression and whether it descends; NTX: its
// expression). Perl XBase reads the headers alike whatever type it is told.
std::string PerlTags(const std::string& file) {
  // The tags are sorted by name in the Perl code, so the expected text does not depend on the
  // order in the file. TagTexts checks that order separately.
  const std::string open = "/usr/bin/perl -MXBase -MXBase::Index -e '$f = \"" + file + "\"; ";
  const std::string extension = UpperCase(file.substr(file.size() - 3));
  if (extension == "MDX")
    return Output(open + "$i = XBase::mdx->new($f) or die XBase::Index->errstr; for $t (sort $i->tags) { "
                         "$h = $i->{tags}{$t}; print \"$t:$h->{unique}:$h->{key_type}:$h->{key_length}\\n\" }' 2>&1");
  if (extension == "CDX")
    return Output(open + "$top = XBase::cdx->new($f, type => \"C\") or die XBase::Index->errstr; for $t (sort $top->tags) "
                         "{ $i = XBase::cdx->new($f, tag => $t, type => \"C\") or die XBase::Index->errstr; "
                         "print \"$t:\", $i->{index_options} & 1, \":$i->{key_string}:$i->{sort_order}\\n\" }' 2>&1");
  return Output(open + "$i = XBase::ntx->new($f, type => \"C\") or die XBase::Index->errstr; "
                       "print \"$i->{unique}:$i->{key_string}\\n\"' 2>&1");
}

// "name TYPE" of each column of the table, in order.
std::vector<std::string> ColumnTypes(TVELDataDictionary& model, const std::string& table) {
  std::vector<std::string> columns;
  TVELEntity* entity = model.FindEntity(table);
  // Names the missing table in a list that no real column list equals, so the comparison fails
  // with a useful text.
  if (entity == nullptr) return {"no table " + table};
  for (int i = 0; i < entity->Attributes.Count(); ++i)
    columns.push_back(entity->GetAttribute(i)->GetName() + " " + entity->GetAttribute(i)->DataType->GetPhysicalText());
  return columns;
}

}  // namespace

// The sample on each shipped xBase target, created live in a private folder:
// Perl XBase reads back every table's fields and widths and the tags of the
// index file the target writes, and the target's import gives every column
// its type again. An index xBase cannot hold is an error that names it, and
// the run goes on.
TEST(XBaseSample, TablesCreatedLiveReadBackThroughPerlXBase) {
  if (!HaveOracles()) GTEST_SKIP() << "/usr/bin/perl is needed (scripts/install-deps.sh)";
  // CreateIndex throws, and the run over the whole model logs that text behind a line that names
  // the table and index, then goes on with the next one. The two parts are separated by a carriage
  // return and a line feed.
  const std::string joined =
      "Problem adding index \"Line Item.IX_Line_Item_region_qty\". \r\nIndex \"IX_Line_Item_region_qty\" joins the "
      "non-character field \"quantity\" to other fields; an xBase key joins character fields only.";
  struct TCase {
    std::string Target, IndexFile, PerlTags;
    std::vector<std::string> Tags, Errors;
  };
  // Index names are cut to ten characters in capitals, as in UX_LINE_IT. The index on region and
  // quantity fails everywhere, because it joins a character field to a number; clipper also loses
  // the descending one, since its file is taken by the first index.
  const std::vector<TCase> cases = {
      {"dbase4", "Line Item.MDX", "IX_LINE_IT:0:N:12\nUX_LINE_IT:1:C:20\n",
       {"UX_LINE_IT|sku|unique|", "IX_LINE_IT|quantity||desc"}, {joined}},
      // A FoxPro tag directory keeps the tags by name.
      {"foxpro2", "Line Item.CDX", "IX_LINE_IT:0:quantity:1\nUX_LINE_IT:1:sku:0\n",
       {"IX_LINE_IT|quantity||desc", "UX_LINE_IT|sku|unique|"}, {joined}},
      // A Clipper index file holds one key: the table keeps its first index.
      {"clipper5", "Line Item.NTX", "1:SKU\n", {"UX_LINE_IT|sku|unique|"},
       {joined, "Problem adding index \"Line Item.IX_Line_Item_qty_desc\". \r\nIndex \"IX_Line_Item_qty_desc\" is not "
                "built: the Clipper index file \"DIR/Line Item.NTX\" holds the one key of its table."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    auto model = SampleModel(c.Target);
    auto engine = TargetEngine(c.Target);
    const std::string dir = MakeTestTempDir();
    engine->Parameters.SetValue("DatabaseDirectory", dir + "/");
    std::vector<std::string> errors;
    // Collects error texts only. The folder's name differs from run to run, so it is replaced with
    // DIR to allow fixed expected texts.
    const auto sink = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      if (kind == TVELMessageKind::Error) errors.push_back(ReplaceAllIgnoringCase(text, dir, "DIR"));
    };
    // The connection and its Restructure object log separately. Both need the sink, or the errors
    // of either the import or the creation would be missed.
    engine->OnLog = sink;
    engine->Restructure->OnLog = sink;
    {
      TShippedTargetsScope scope;
      // With false as the second argument the statements are carried out and files appear in the
      // folder, instead of gathering as a script.
      engine->Restructure->GenerateCreateScript(model.get(), false);
    }
    EXPECT_EQ(errors, c.Errors);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename().string());
    // Only "Line Item" has indexes, hence one index file. Both lists are sorted because a
    // directory is listed in no fixed order.
    std::vector<std::string> expectedFiles = {"Line Item.DBF", c.IndexFile, "MixedCase.DBF", "order.DBF"};
    std::sort(files.begin(), files.end());
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(files, expectedFiles);

    // Perl XBase shows field names in capitals (of ASCII letters only).
    EXPECT_EQ(PerlFields(dir + "/MixedCase.DBF"), "ID:N:10:0,TITLE:C:40:0,CHANGED_AT:D:8:0,MENTOR_ID:N:10:0");
    // The bytes F6 and DF are the two special letters in Windows-1252. The string is split before
    // the E, which would otherwise be read as one more digit of the \xDF escape.
    EXPECT_EQ(PerlFields(dir + "/order.DBF"),
              "ORDER_NO:N:10:0,REGION:C:10:0,CUSTOMER:C:60:0,GR\xF6\xDF" "E:N:10:2,OWNER_ID:N:10:0");
    EXPECT_EQ(PerlFields(dir + "/Line Item.DBF"),
              "ORDER_NO:N:10:0,REGION:C:10:0,LINE_NO:N:10:0,QUANTITY:N:10:0,SKU:C:20:0");
    EXPECT_EQ(TagTexts(dir + "/" + c.IndexFile), c.Tags);
    EXPECT_EQ(PerlTags(dir + "/" + c.IndexFile), c.PerlTags);

    TShippedTargetsScope scope;
    TVELDataDictionary imported;
    // The target is set before the import so that the physical type texts are formed for the same
    // DBMS as those of the sample model.
    imported.SetTargetDBMS(c.Target);
    engine->GetTableNames(engine->SelectedObjects, false);
    engine->ReverseEngineer(&imported);
    for (const char* table : {"MixedCase", "order", "Line Item"})
      EXPECT_EQ(ColumnTypes(imported, table), ColumnTypes(*model, table)) << table;
    // Compared again with the same list, which shows that the import added no error of its own.
    EXPECT_EQ(errors, c.Errors);
    // This folder does not belong to a fixture, so the test removes it itself.
    fs::remove_all(dir);
  }
}

// A column of every independent type, moved to each xBase target, becomes a
// field the driver can make: integers a NUMBER of their digits, long texts a
// MEMO, a time of day CHARACTER(8), a time stamp a DATE.
TEST(XBaseSample, IndependentTypesBecomeFieldsTheDriverCreates) {
  struct TColumn {
    std::string Name, Type, Length;
    int Precision;
    std::string OnXBase;  // the physical type on dBase IV and FoxPro 2
  };
  // Integer widths are the digits of the lowest value plus its sign: 6 for -32768, 11 for
  // -2147483648 and 20 for the 64-bit minimum. DECIMAL(30,4) is held to 20 places, and a length of
  // 0 becomes 10. The limit for text lies between 254, which stays CHARACTER, and 255, which
  // becomes MEMO.
  const std::vector<TColumn> columns = {
      {"small", "SMALLINT", "", 0, "NUMBER(6)"},        {"whole", "INTEGER", "", 0, "NUMBER(11)"},
      {"big", "BIGINT", "", 0, "NUMBER(20)"},           {"money", "DECIMAL", "12", 2, "NUMBER(12,2)"},
      {"huge", "DECIMAL", "30", 4, "NUMBER(20,4)"},     {"plain", "DECIMAL", "0", 0, "NUMBER(10)"},
      {"ratio", "FLOAT", "", 0, "FLOAT(20,4)"},         {"part", "REAL", "", 0, "FLOAT(20,4)"},
      {"flag", "CHAR", "1", 0, "CHARACTER(1)"},         {"code", "CHAR", "", 0, "CHARACTER(1)"},
      {"wide", "CHAR", "300", 0, "MEMO"},               {"name", "VARCHAR", "254", 0, "CHARACTER(254)"},
      {"note", "VARCHAR", "255", 0, "MEMO"},            {"free", "VARCHAR", "", 0, "MEMO"},
      {"story", "CLOB", "", 0, "MEMO"},                 {"born", "DATE", "", 0, "DATE"},
      {"at", "TIME", "", 0, "CHARACTER(8)"},            {"seen", "TIMESTAMP", "", 0, "DATE"},
      {"photo", "BLOB", "", 0, "MEMO"},                 {"ok", "BOOLEAN", "", 0, "LOGICAL"},
  };
  for (const std::string target : {"dbase4", "clipper5", "foxpro2"}) {
    SCOPED_TRACE(target);
    TShippedTargetsScope scope;
    TVELDataDictionary model;
    // The model must carry the independent target before columns are added, so that the types are
    // understood as independent ones and have something to be converted from.
    model.SetTargetDBMS("dbindependent");
    TVELEntity* table = AddNamedEntity(model, "T");
    for (const TColumn& c : columns) {
      TVELAttribute* a = AddTypedAttribute(*table, c.Name, c.Type);
      a->DataType->SetLength(c.Length);
      a->DataType->SetPrecision(c.Precision);
    }
    // An extra column for the default value: the conversion must translate CURRENT_TIMESTAMP into
    // xBase's DATE() along with the type.
    AddTypedAttribute(*table, "stamped", "TIMESTAMP")->SetDefaultValue("CURRENT_TIMESTAMP");
    TMessageCollector messages;
    // Connected before the target changes, because the conversion is what sends the messages about
    // types without an exact match.
    model.OnMessage = messages.Event();
    model.SetTargetDBMS(target);
    // The new target is already set; the argument names the one the types come from.
    model.ChangeTargetDBMS("dbindependent");
    for (const std::string& text : messages.Texts()) EXPECT_EQ(text.find("No exact match"), std::string::npos) << text;
    for (const TColumn& c : columns) {
      std::string expected = c.OnXBase;
      // Clipper has no float field.
      if (target == "clipper5" && expected.rfind("FLOAT", 0) == 0) expected = "NUMBER" + expected.substr(5);
      EXPECT_EQ(FindColumn(model, "T", c.Name)->DataType->GetPhysicalText(), expected) << c.Name;
    }
    EXPECT_EQ(FindColumn(model, "T", "stamped")->GetDefaultValue(), "DATE()");

    // Every field is one the driver writes.
    model.SelectAllObjects();
    auto engine = TargetEngine(target);
    const std::string dir = MakeTestTempDir();
    engine->Parameters.SetValue("DatabaseDirectory", dir + "/");
    // Any error during the live run is a test failure on the spot, as each converted field must be
    // one the driver can write.
    engine->Restructure->OnLog = [](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      if (kind == TVELMessageKind::Error) ADD_FAILURE() << text;
    };
    engine->Restructure->GenerateCreateScript(&model, false);
    // One more than the list because of the column "stamped".
    EXPECT_EQ(ReadDBFHeader(dir + "/T.DBF").Fields.size(), columns.size() + 1);
    fs::remove_all(dir);
  }
}

// ---- Code pages

namespace {

// The field names python3-dbf reads (it shows them in lower case) and the
// code page it takes the table to be in: "name,name|cp1251 (Russian Windows)".
std::string PythonDbfNames(const std::string& file) {
  // The path goes in as an argument, not as part of the program. The text is written as UTF-8
  // bytes, so that it does not depend on the locale Python runs under.
  return Output("/usr/bin/python3 -c \"import dbf, sys; t = dbf.Table(sys.argv[1]); t.open(); "
                "sys.stdout.buffer.write((','.join(t.field_names) + '|' + str(t.codepage)).encode('utf-8'))\" '" +
                file + "' 2>&1");
}

std::vector<std::string> HeaderNames(const std::string& file) {
  // ReadDBFHeader decodes the names from the table's code page, so they can be compared with the
  // UTF-8 literals of this file.
  std::vector<std::string> names;
  for (const TDBFField& field : ReadDBFHeader(file).Fields) names.push_back(field.Name);
  return names;
}

}  // namespace

// A table made with the "CodePage" parameter names its code page in the
// language driver byte and keeps its names, the tag names and the key
// expressions of its index in it; python3-dbf, the project's own reader and
// the import read the Cyrillic names back.
TEST(XBaseCodePages, ATableOfCodePage1251KeepsCyrillicNamesThatPythonDbfAndTheImportReadBack) {
  if (!HaveOracles()) GTEST_SKIP() << "/usr/bin/python3 is needed (scripts/install-deps.sh)";
  for (const auto& [driver, indexFile] : std::vector<std::pair<std::string, std::string>>{
           {"dbase", "Товары.MDX"}, {"foxpro", "Товары.CDX"}, {"clipper", "Товары.NTX"}}) {
    SCOPED_TRACE(driver);
    TXBaseFixture f(driver);
    // Must be set before CreateTable, which takes the code page of a new table from this
    // parameter.
    f.Connection->Parameters.SetValue("CodePage", "1251");
    auto model = NewModel("xbasetest");
    TVELEntity* table = Table(*model, "Товары", {{"Имя", "VARCHAR", "20"},
                                                 {"КоличествоНаСкладе", "NUMBER", "10"},
                                                 {"Цена", "FLOAT", "12", 2}});
    TVELIndex* index = AddIndexOn(*table, "ПоИмени", {"Имя"}, "UNIQUE");
    TDBRestructure& gen = *f.Connection->Restructure;
    ASSERT_TRUE(gen.CreateTable(*table));
    EXPECT_FALSE(gen.CreateIndex(*index));
    EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);

    const std::string file = f.Dir + "/Товары.DBF";
    const std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), 64u);
    // Byte 29 is the language driver byte, and 0xC9 is its value for Windows-1251.
    EXPECT_EQ(static_cast<uint8_t>(bytes[29]), 0xC9);
    // The first field descriptor starts at byte 32 with an 11-byte name field. The name takes one
    // byte per letter, three in all, and zeros fill the rest; the length is given because of those
    // zeros.
    EXPECT_EQ(bytes.substr(32, 11), std::string("\xC8\xEC\xFF\0\0\0\0\0\0\0\0", 11));
    // Ten characters of one byte each.
    EXPECT_EQ(HeaderNames(file), (std::vector<std::string>{"Имя", "Количество", "Цена"}));
    EXPECT_EQ(ReadDBFHeader(file).CodePage.Number(), 1251);

    const std::string python = PythonDbfNames(file);
    // Folded on both sides because python3-dbf shows the names in lower case.
    EXPECT_EQ(FoldedText(python), FoldedText("Имя,Количество,Цена|cp1251 (Russian Windows)")) << python;

    std::vector<std::string> tags;
    // The code page is passed in here, whereas the table reader takes it from the header of the
    // table.
    for (const TXBaseIndexTag& tag : ReadXBaseIndexTags(f.Dir + "/" + indexFile, TFileCodePage(1251)))
      tags.push_back(TagText(tag));
    // The tag name is put into capitals, Cyrillic letters included, while the field name in the
    // expression keeps its case.
    EXPECT_EQ(tags, (std::vector<std::string>{"ПОИМЕНИ|Имя|unique|"}));

    // Cleared so that the check after the import sees only the errors of the import.
    f.Log.clear();
    auto imported = f.Import();
    EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
    for (const char* column : {"Имя", "Количество", "Цена"})
      EXPECT_NE(FindColumn(*imported, "Товары", column), nullptr) << column;
    EXPECT_EQ(ImportedIndexes(f, "Товары"), (std::vector<std::string>{"ПОИМЕНИ|UNIQUE|ASC|Имя"}));
  }
}

// Field names take 10 bytes in the file: a cut ends on a character of the
// code page's bytes, so a double-byte character is kept whole or left out.
TEST(XBaseCodePages, NamesAreCutToTenBytesOfTheirCodePageNeverInsideACharacter) {
  if (!HaveOracles()) GTEST_SKIP() << "/usr/bin/python3 is needed (scripts/install-deps.sh)";
  TXBaseFixture f("dbase");
  f.Connection->Parameters.SetValue("CodePage", "932");
  auto model = NewModel("xbasetest");
  // Two bytes each in code page 932 ("日本語" is 93 FA 96 7B 8C EA).
  TVELEntity* table = Table(*model, "T", {{"a日本語日本語", "VARCHAR", "10"}, {"日本語日本語", "NUMBER", "5"}});
  // The first name needs 1 + 6 * 2 = 13 bytes. Four double-byte characters after the "a" make 9,
  // and a fifth would end at byte 11, so the name stops at 9 bytes rather than splitting a
  // character to fill the tenth.
  EXPECT_EQ(f.Generator().FieldDefinitions(*table).front().Name, "a日本語日");
  ASSERT_TRUE(f.Connection->Restructure->CreateTable(*table));
  const std::string bytes = ReadBytes(f.Dir + "/T.DBF");
  EXPECT_EQ(static_cast<uint8_t>(bytes[29]), 0x7B);
  EXPECT_EQ(bytes.substr(32, 11), std::string("a\x93\xFA\x96\x7B\x8C\xEA\x93\xFA\0\0", 11));
  // The second descriptor starts at 32 + 32 = 64. This name is 12 bytes long and its cut falls
  // exactly between two characters, so it fills all ten bytes and one zero follows.
  EXPECT_EQ(bytes.substr(64, 11), std::string("\x93\xFA\x96\x7B\x8C\xEA\x93\xFA\x96\x7B\0", 11));
  EXPECT_EQ(HeaderNames(f.Dir + "/T.DBF"), (std::vector<std::string>{"a日本語日", "日本語日本"}));
  // python3-dbf names code page 932 by its first language driver byte.
  const std::string python = PythonDbfNames(f.Dir + "/T.DBF");
  // Everything from " (" on is python3-dbf's description of the code page. It is cut off so that
  // only the names and the code page number are compared.
  EXPECT_EQ(FoldedText(python.substr(0, python.find(" ("))), FoldedText("a日本語日,日本語日本|cp932")) << python;

  // Names alike in their first 10 bytes clash as before.
  TVELEntity* clash = Table(*model, "CLASH", {{"日本語日本語", "NUMBER", "5"}, {"日本語日本X", "NUMBER", "5"}});
  // Both names start with the same five characters, which are ten bytes in code page 932. They
  // differ only in the sixth, which is not stored, so the two fields would have one name.
  EXPECT_FALSE(f.Connection->Restructure->CreateTable(*clash));
  EXPECT_EQ(f.Errors(), (std::vector<std::string>{"Columns \"日本語日本語\" and \"日本語日本X\" of table \"CLASH\" have "
                                                "the same first 10 characters."}));
}

// A name the code page of new tables cannot hold refuses the table with an
// Error naming the column, and no file is written; so does a code page no
// xBase table can name. Without the parameter, tables are what they always
// were: no language driver byte, Windows-1252 names.
TEST(XBaseCodePages, NamesTheCodePageCannotHoldAreRefusedNamingThem) {
  struct TCase {
    std::string CodePage, Column, Error;
  };
  // An empty parameter behaves like none at all: code page 1252. The euro sign shows that the
  // refusal depends on the code page, since 1252 has that character and 866 does not. The last
  // case fails on the code page itself, although its column name is plain ASCII.
  const std::vector<TCase> cases = {
      {"", "Имя", "Column \"Имя\" of table \"T\" holds \"И\", which code page 1252 has no character for."},
      {"1251", "名前", "Column \"名前\" of table \"T\" holds \"名\", which code page 1251 has no character for."},
      {"866", "€uro", "Column \"€uro\" of table \"T\" holds \"€\", which code page 866 has no character for."},
      {"utf-8", "A",
       "Code page \"utf-8\" is not one a table file can be written in; these are: " + SupportedCodePagesText() + "."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.CodePage + " " + c.Column);
    TXBaseFixture f("dbase");
    f.Connection->Parameters.SetValue("CodePage", c.CodePage);
    auto model = NewModel("xbasetest");
    // The first column is harmless, so the driver must look past it and refuse the whole table
    // because of the second.
    TVELEntity* table = Table(*model, "T", {{"OK", "NUMBER", "5"}, {c.Column, "NUMBER", "5"}});
    EXPECT_FALSE(f.Connection->Restructure->CreateTable(*table));
    EXPECT_EQ(f.Errors(), std::vector<std::string>{c.Error});
    // The folder is empty because the names are checked before any file is left in it.
    EXPECT_TRUE(fs::is_empty(f.Dir));
  }

  // The same driver without the parameter, to pin down the default.
  TXBaseFixture f("dbase");
  auto model = NewModel("xbasetest");
  TVELEntity* table = Table(*model, "T", {{"Größe", "NUMBER", "5"}});
  ASSERT_TRUE(f.Connection->Restructure->CreateTable(*table));
  const std::string bytes = ReadBytes(f.Dir + "/T.DBF");
  EXPECT_EQ(bytes[29], 0);
  // Five bytes for five letters, then the zero that fills the field. The string is split so that
  // the "e" is not taken as part of the \xDF escape.
  EXPECT_EQ(bytes.substr(32, 6), std::string("Gr\xF6\xDF" "e\0", 6));
  // The index's name goes into the index file in the table's code page too.
  TVELIndex* index = AddIndexOn(*table, "Индекс", {"Größe"});
  // Here the refusal is thrown, while the unfit column names above were logged by CreateTable.
  EXPECT_EQ(ErrorOf([&] { f.Connection->Restructure->CreateIndex(*index); }),
            "Index \"Индекс\" holds \"И\", which code page 1252 has no character for.");
  EXPECT_FALSE(fs::exists(f.Dir + "/T.MDX"));
}

// Tables other tools write are read in the code page their language driver
// byte names; without one, or with one unknown here, in Windows-1252.
TEST(XBaseCodePages, TablesAreReadInTheCodePageTheirHeaderNames) {
  if (!HaveOracles()) GTEST_SKIP() << "/usr/bin/python3 is needed (scripts/install-deps.sh)";
  TXBaseFixture f;
  const std::string out = Output("/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + f.Dir +
                                 "/dos', 'ИМЯ C(10); ЦЕНА N(8,2)', codepage='cp866', dbf_type='db3'); "
                                 "t.open(dbf.READ_WRITE); t.close()\" 2>&1");
  ASSERT_TRUE(out.empty()) << out;
  std::string bytes = ReadBytes(f.Dir + "/dos.dbf");
  ASSERT_GT(bytes.size(), 32u);
  // The table names its code page through the language driver byte; the function turns that byte
  // into the number 866.
  EXPECT_EQ(DBFCodePageOfLanguageDriver(static_cast<uint8_t>(bytes[29])), 866);
  // python3-dbf writes the names in lower case.
  auto model = f.Import();
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
  EXPECT_EQ(ColumnTypes(*model, "dos"), (std::vector<std::string>{"имя CHARACTER(10)", "цена NUMBER(8,2)"}));

  // 0 means that no code page is named, and 0xF0 is a value the reader does not know. The name
  // bytes stay the same, so only the decoding changes.
  for (const char driver : {'\0', '\xF0'}) {
    bytes[29] = driver;
    WriteBytes(f.Dir + "/dos.dbf", bytes);
    // The same bytes read as Windows-1252: the first name is A8 AC EF in code page 866, which
    // comes out as U+00A8, U+00AC and U+00EF.
    EXPECT_EQ(HeaderNames(f.Dir + "/dos.dbf"),
              (std::vector<std::string>{"\u00A8\u00AC\u00EF", "\u00E6\u00A5\u00AD\u00A0"}));
  }
}

// A header that names a structural index file whose file is gone: the table
// comes in without its index tags, and the log says why.
TEST(XBaseDriver, AMissingStructuralIndexFileIsNamed) {
  if (!HaveOracles()) GTEST_SKIP() << "/usr/bin/python3 is needed (scripts/install-deps.sh)";
  TXBaseFixture f;
  const std::string out = Output("/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + f.Dir +
                                 "/keyed', 'NAME C(12)', dbf_type='db3'); t.open(dbf.READ_WRITE); t.close()\" 2>&1");
  ASSERT_TRUE(out.empty()) << out;
  // A reference to the live log, so the second import's lines are counted too. The first count
  // must be 0 for the final 1 to belong to the second import.
  const TStringList& lines = f.Connection->Lines;
  auto count = [&](const std::string& part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  f.Connection->GetTableNames(f.Connection->SelectedObjects, false);
  auto model = NewModel("xbasetest");
  f.Connection->ReverseEngineer(model.get());
  EXPECT_EQ(count("structural index file"), 0) << JoinLines(lines, false);

  // Sets the index flag in the header without creating any index file, which leaves the table in
  // the state of one whose index was deleted.
  SetDBFIndexFlag(f.Dir + "/keyed.dbf");
  auto again = NewModel("xbasetest");
  f.Connection->ReverseEngineer(again.get());
  EXPECT_NE(again->FindEntity("keyed"), nullptr);
  EXPECT_EQ(count("Table \"keyed\" names a structural index file (.mdx or .cdx) that is not beside it"), 1)
      << JoinLines(lines, false);
}

namespace {

// Describes one field for the two header builders below. Width is the size in the record, and Type
// is the raw letter of the file, which for dBASE 7 may also be a sign such as '+' or '@'.
struct TLevel7Field {
  std::string Name;
  char Type;
  int Width, Decimals;
};

// An empty dBASE 7 table as its header lays it out: 68 bytes with the
// language driver name, then a 48-byte descriptor per field.
std::string DBase7Table(uint8_t version, const std::vector<TLevel7Field>& fields, int recordSizeSlip = 0) {
  // The last byte is the mark that ends the descriptors. Nine fields give 68 + 9 * 48 + 1 = 501
  // bytes, stored lowest byte first as F5 01.
  const std::size_t headerSize = 68 + 48 * fields.size() + 1;
  std::string bytes(headerSize, '\0');
  bytes[0] = static_cast<char>(version);
  // A record starts with its deletion mark, hence the 1. The slip makes the header's record size
  // differ from what the fields add up to, which the reader must notice.
  int recordSize = 1 + recordSizeSlip;
  for (const TLevel7Field& field : fields) recordSize += field.Width;
  bytes[8] = static_cast<char>(headerSize & 0xFF);
  bytes[9] = static_cast<char>(headerSize >> 8);
  bytes[10] = static_cast<char>(recordSize & 0xFF);
  bytes[11] = static_cast<char>(recordSize >> 8);
  bytes[29] = 0x57;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t at = 68 + 48 * i;
    bytes.replace(at, fields[i].Name.size(), fields[i].Name);
    // The type follows the 32 bytes kept for the name, so a name must not be longer than that.
    bytes[at + 32] = fields[i].Type;
    bytes[at + 33] = static_cast<char>(fields[i].Width);
    bytes[at + 34] = static_cast<char>(fields[i].Decimals);
  }
  bytes[headerSize - 1] = 0x0D;
  return bytes + '\x1A';
}

}  // namespace

TEST(XBaseDriver, DBase7TablesKeepTheirLongNamesAndFieldTypes) {
  TXBaseFixture f("dbase");
  const std::vector<TLevel7Field> fields = {
      {"CUSTOMER_NAME_IN_FULL", 'C', 40, 0}, {"AMOUNT", 'N', 10, 2}, {"QTY", 'I', 4, 0},
      {"ROW_ID", '+', 4, 0},                 {"RATIO", 'O', 8, 0},   {"STAMP", '@', 8, 0},
      {"BORN", 'D', 8, 0},                   {"OK", 'L', 1, 0},      {"NOTES", 'M', 10, 0}};
  WriteBytes(f.Dir + "/LEVEL7.DBF", DBase7Table(0x8C, fields));
  // Its one field makes a record of 1 + 4 = 5 bytes, while the header says 8 because of the slip
  // of 3.
  WriteBytes(f.Dir + "/SLIPPED.DBF", DBase7Table(0x04, {{"ID", 'I', 4, 0}}, 3));
  f.Connection->GetTableNames(f.Connection->SelectedObjects, false);
  auto model = NewModel("xbasetest");
  f.Connection->ReverseEngineer(model.get());
  const TStringList& lines = f.Connection->Lines;
  const std::string log = JoinLines(lines, false);
  auto count = [&](const std::string& part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };

  TVELEntity* table = model->FindEntity("LEVEL7");
  ASSERT_NE(table, nullptr) << log;
  struct TCase {
    const char* Column;
    const char* Type;
  };
  // The 21-character name must come through whole, past the ten characters of older tables. Both
  // 4-byte integer kinds get 11 places, as many as -2147483648 needs.
  for (const TCase& c : {TCase{"CUSTOMER_NAME_IN_FULL", "CHARACTER/40/0"}, TCase{"AMOUNT", "NUMBER/10/2"},
                         TCase{"QTY", "NUMBER/11/0"}, TCase{"ROW_ID", "NUMBER/11/0"}, TCase{"RATIO", "FLOAT/20/4"},
                         TCase{"STAMP", "DATE"}, TCase{"BORN", "DATE"}, TCase{"OK", "LOGICAL"},
                         TCase{"NOTES", "MEMO"}}) {
    TVELAttribute* a = FindColumn(*model, "LEVEL7", c.Column);
    ASSERT_NE(a, nullptr) << c.Column << "\n" << log;
    const std::string& name = a->DataType->DataType;
    const std::string type = name == "NUMBER" || name == "FLOAT" || name == "CHARACTER"
                                 ? name + "/" + a->DataType->Length + "/" + std::to_string(a->DataType->Precision)
                                 : name;
    EXPECT_EQ(type, c.Type) << c.Column;
  }
  // Three warnings for values the model's types cannot fully hold and one for the memo file that
  // is not there; each must appear exactly once.
  for (const char* said : {"\"LEVEL7.ROW_ID\" numbers itself", "\"LEVEL7.RATIO\" is a binary double",
                           "\"LEVEL7.STAMP\" holds a date and a time", "Table \"LEVEL7\" has memo fields but no memo"})
    EXPECT_EQ(count(said), 1) << said << "\n" << log;

  // A dBASE 7 header whose record size its fields do not make is refused
  // naming the file, as any other.
  EXPECT_EQ(model->FindEntity("SLIPPED"), nullptr);
  EXPECT_EQ(count("SLIPPED.DBF\" does not fit the file"), 1) << log;

  // No index file written here opens with a dBASE 7 table.
  f.Log.clear();
  auto* index = table->AddChild<TVELIndex>(true);
  index->SetNameTemplate("BYQTY");
  index->AddColumn(FindColumn(*model, "LEVEL7", "QTY"), {});
  // The index is refused with a logged error, not an exception. No .MDX file may be left behind.
  EXPECT_FALSE(f.Generator().CreateIndex(*index));
  EXPECT_EQ(f.Errors(), TStringList{"Table \"LEVEL7\" is a dBASE 7 table; its index is not built."});
  EXPECT_FALSE(fs::exists(f.Dir + "/LEVEL7.MDX"));
}

namespace {

// An empty Visual FoxPro table as its header lays it out: 32-byte
// descriptors with their displacements, then the 263-byte back link.
std::string VisualFoxProTable(const std::vector<TLevel7Field>& fields) {
  // The four fields of the blob table give 32 + 4 * 32 + 1 + 263 = 424 bytes. The reader compares
  // this size with the file, so the back link must be counted in.
  const std::size_t headerSize = 32 + 32 * fields.size() + 1 + 263;
  std::string bytes(32, '\0');
  bytes[0] = 0x30;
  int recordSize = 1;
  for (const TLevel7Field& field : fields) recordSize += field.Width;
  bytes[8] = static_cast<char>(headerSize & 0xFF);
  bytes[9] = static_cast<char>(headerSize >> 8);
  bytes[10] = static_cast<char>(recordSize & 0xFF);
  bytes[11] = static_cast<char>(recordSize >> 8);
  bytes[28] = 0x02;  // has a memo file
  bytes[29] = 0x03;  // Windows-1252
  // Field positions count from the start of the record, where byte 0 is the deletion mark. For the
  // widths 4, 4, 10 and 12 they are 1, 5, 9 and 19.
  int displacement = 1;
  for (const TLevel7Field& field : fields) {
    std::string d(32, '\0');
    d.replace(0, field.Name.size(), field.Name);
    d[11] = field.Type;
    // Only the lowest byte of the position is written, which is enough while a record stays below
    // 256 bytes, as those of both tests do.
    d[12] = static_cast<char>(displacement);
    d[16] = static_cast<char>(field.Width);
    d[17] = static_cast<char>(field.Decimals);
    bytes += d;
    displacement += field.Width;
  }
  return bytes + '\x0D' + std::string(263, '\0') + '\x1A';
}

}  // namespace

// Visual FoxPro's blob, varbinary and varchar fields, which the oracles
// cannot write: a blob lives in the memo file as a general field does, so
// the table without that file is named too.
TEST(XBaseDriver, VisualFoxProBlobsAreMemosAndOtherLettersAreNamed) {
  TXBaseFixture f;
  WriteBytes(f.Dir + "/blobs.dbf", VisualFoxProTable({{"ID", 'I', 4, 0},
                                                      {"PIC", 'W', 4, 0},
                                                      {"RAW", 'Q', 10, 0},
                                                      {"NAME", 'V', 12, 0}}));
  // The table has no rows, so nothing has to be read from the memo file; it is there so that the
  // first import has no reason to report it missing.
  WriteBytes(f.Dir + "/blobs.fpt", std::string(512, '\0'));
  const TStringList& lines = f.Connection->Lines;
  auto count = [&](const std::string& part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  f.Connection->GetTableNames(f.Connection->SelectedObjects, false);
  auto model = NewModel("xbasetest");
  f.Connection->ReverseEngineer(model.get());
  const std::string log = JoinLines(lines, false);
  ASSERT_NE(model->FindEntity("blobs"), nullptr) << log;
  struct TCase {
    const char* Column;
    const char* Type;
    const char* Line;  // empty: no Warning names the column
  };
  // The blob becomes a MEMO and the short varchar a CHARACTER without a word, while the varbinary
  // field becomes a CHARACTER with a warning, since its bytes are not text.
  for (const TCase& c : {TCase{"PIC", "MEMO", ""},
                         TCase{"RAW", "CHARACTER", "\"blobs.RAW\" is a varbinary field of 10 bytes"},
                         TCase{"ID", "NUMBER", ""}, TCase{"NAME", "CHARACTER", ""}}) {
    TVELAttribute* a = FindColumn(*model, "blobs", c.Column);
    ASSERT_NE(a, nullptr) << c.Column << "\n" << log;
    EXPECT_EQ(a->DataType->DataType, c.Type) << c.Column;
    // Without an expected line the column must not be mentioned at all; with one, that line must
    // appear exactly once.
    if (*c.Line == '\0')
      EXPECT_EQ(count("Column \"blobs." + std::string(c.Column) + "\""), 0) << c.Column << "\n" << log;
    else
      EXPECT_EQ(count(c.Line), 1) << c.Column << "\n" << log;
  }
  EXPECT_EQ(count("no memo file"), 0) << log;

  fs::remove(f.Dir + "/blobs.fpt");
  auto again = NewModel("xbasetest");
  f.Connection->ReverseEngineer(again.get());
  // PIC is the only field here that lives in the memo file, so the message proves that the letter
  // W alone counts as a memo field.
  EXPECT_EQ(count("Table \"blobs\" has memo fields but no memo file"), 1) << JoinLines(lines, false);
}

// Every field type of a Visual FoxPro table comes in as the type that holds
// its values, or a Warning names the field and what it loses.
TEST(XBaseDriver, VisualFoxProFieldTypesMapOrAreNamed) {
  TXBaseFixture f("foxpro");
  WriteBytes(f.Dir + "/kinds.dbf",
             VisualFoxProTable({{"NAME", 'C', 12, 0},    {"COUNT", 'N', 6, 0},  {"RATE", 'F', 10, 3},
                                {"WHOLE", 'I', 4, 0},    {"PRICE", 'Y', 8, 4},  {"RATIO", 'B', 8, 2},
                                {"BORN", 'D', 8, 0},     {"AT", 'T', 8, 0},     {"OK", 'L', 1, 0},
                                {"NOTE", 'V', 20, 0},    {"RAW", 'Q', 16, 0},   {"ODD", 'X', 5, 0},
                                {"_NullFlags", '0', 1, 0}}));
  // Keeps any warning about a missing memo file out of the log, so that the counts concern the
  // columns alone.
  WriteBytes(f.Dir + "/kinds.fpt", std::string(512, '\0'));
  auto model = NewModel("xbasetest");
  f.Connection->GetTableNames(f.Connection->SelectedObjects, false);
  f.Connection->ReverseEngineer(model.get());
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
  TVELEntity* table = model->FindEntity("kinds");
  ASSERT_NE(table, nullptr) << JoinLines(f.Connection->Lines, false);
  const TStringList& lines = f.Connection->Lines;
  // The closing quote belongs to the search text, so a column is not matched by another whose name
  // merely begins with it.
  const auto warned = [&](const std::string& column) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find("Column \"kinds." + column + "\"") != std::string::npos;
    });
  };
  struct TCase {
    const char* Column;
    const char* Type;
    bool Warned;
  };
  // Fields whose values survive as they are come in silently. A warning goes with each change that
  // can lose something: currency, binary double, time of day, raw bytes and a letter the driver
  // does not know.
  for (const TCase& c : {TCase{"NAME", "CHARACTER/12/0", false}, TCase{"COUNT", "NUMBER/6/0", false},
                         TCase{"RATE", "FLOAT/10/3", false}, TCase{"WHOLE", "NUMBER/11/0", false},
                         // Eight bytes of currency are no eight-digit FLOAT.
                         TCase{"PRICE", "NUMBER/20/4", true}, TCase{"RATIO", "FLOAT/20/4", true},
                         TCase{"BORN", "DATE", false}, TCase{"AT", "DATE", true},
                         TCase{"OK", "LOGICAL", false}, TCase{"NOTE", "CHARACTER/20/0", false},
                         TCase{"RAW", "CHARACTER/16/0", true}, TCase{"ODD", "CHARACTER/5/0", true}}) {
    SCOPED_TRACE(c.Column);
    TVELAttribute* a = FindColumn(*model, "kinds", c.Column);
    ASSERT_NE(a, nullptr);
    const TVELDataType& t = *a->DataType;
    // Only these three types carry a length and precision worth comparing; dates and logicals are
    // compared by name.
    const bool sized = t.DataType == "NUMBER" || t.DataType == "FLOAT" || t.DataType == "CHARACTER";
    EXPECT_EQ(sized ? t.DataType + "/" + t.Length + "/" + std::to_string(t.Precision) : t.DataType, c.Type);
    // Checks both directions: exactly one warning where something is lost, and none where nothing
    // is.
    EXPECT_EQ(warned(c.Column), c.Warned ? 1 : 0) << JoinLines(lines, false);
  }
  EXPECT_EQ(FindColumn(*model, "kinds", "_NullFlags"), nullptr);
  // The warning must give the width from the field descriptor, 16 bytes for RAW.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("varbinary field of 16 bytes") != std::string::npos; }),
            1)
      << JoinLines(lines, false);
}
