// The data-type list of a target: reading, saving, lookups and physical texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "targets/zSLDatatypes.h"
#include "utils/zError.h"
#include "zTestPaths.h"
#include "zTestHelpers.h"

namespace {

std::string Fixture(const char* name) { return FixturesDir() + "/definitions/" + name; }

TSLDatatypes Load(const char* name) {
  TSLDatatypes list;
  list.LoadFromFile(Fixture(name));
  return list;
}

class DataTypeFiles : public ::testing::Test {
protected:
  void SetUp() override { dir_ = MakeTestTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  TSLDatatypes LoadText(const std::string& data) {
    WriteBytes(Path("t.typ"), data);
    TSLDatatypes list;
    list.LoadFromFile(Path("t.typ"));
    return list;
  }
  std::string dir_;
};

}  // namespace

// ---- Reading -------------------------------------------------------------------

TEST(DataTypeList, DecimalLineOfTheFullTarget) {
  const TSLDatatypes list = Load("full.typ");
  const int i = list.IndexOfNameOrSynonym("dec");
  ASSERT_GE(i, 0);
  EXPECT_EQ(list.Strings(i), "DECIMAL;DECIMAL[(%L[,%P])];;;Exact Numeric;10;0;0;0;0;;38;NUMERIC,DEC;3;0;0");
  EXPECT_EQ(list.GetCapabilities("DECIMAL"), 3u);
  TDefRec rec;
  list.GetDataType(i, rec);
  EXPECT_EQ(rec.TypeGroup, "Exact Numeric");
  EXPECT_EQ(rec.DefLength, 10);
  EXPECT_EQ(rec.MaxLength, 38);
  EXPECT_EQ(rec.DefinitionID, 3);
  EXPECT_EQ(rec.Synonyms, "NUMERIC,DEC");
}

TEST(DataTypeList, DerivedListsOfALoad) {
  const TSLDatatypes full = Load("full.typ");
  EXPECT_EQ(full.NameIndex().size(), static_cast<std::size_t>(full.Count()));
  EXPECT_EQ(full.NameIndex().front(), "SMALLINT");
  // Names followed by their synonyms.
  ASSERT_GE(full.TypeNames().size(), 3u);
  EXPECT_EQ(full.TypeNames()[0], "SMALLINT");
  EXPECT_EQ(full.TypeNames()[1], "INT2");
  EXPECT_EQ(full.TypeNames()[2], "INTEGER");
  EXPECT_GE(full.IndexOfTypeName("character varying"), 0);
  EXPECT_EQ(full.IndexOfTypeName("INT4"), -1);
  const uint32_t all = tcLength | tcPrecision | tcZeroFill | tcUnsigned | tcSeed | tcIncrement | tcItems |
                       tcAutoNumber | tcExpression | tcCharacterSet | tcSubType | tcSegmentSize |
                       tcDTOptions | tcArrayOptions | tcCollation;
  EXPECT_EQ(full.Capabilities(), all);
  EXPECT_EQ(Load("poor.typ").Capabilities(), tcLength | tcPrecision);
  EXPECT_EQ(TSLDatatypes().Capabilities(), 0u);
}

TEST_F(DataTypeFiles, ReadingRules) {
  // No header, and the first type begins with "L": it is taken for a header.
  TSLDatatypes list = LoadText("LONG;LONG;;;String\r\nDATE;DATE;;;Date and Time\r\n");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.NameIndex()[0], "DATE");

  // LF alone, blank lines anywhere, short lines, extra columns, odd numbers and flags.
  list = LoadText(
      "List of types\n\n  \t\nA;A(%L);;;String;abc;;yes;YES;0\n\nB;B;;;Binary;5;2;1;0;x;;-3;;7;1;1;extra;more\n \n");
  ASSERT_EQ(list.Count(), 2);
  TDefRec a;
  list.GetDataType(0, a);
  EXPECT_EQ(a.DefLength, 0);
  EXPECT_TRUE(a.IsDefault);
  EXPECT_TRUE(a.EnableAutoNumber);
  EXPECT_FALSE(a.IsAutoNumber);
  EXPECT_EQ(a.Synonyms, "");
  TDefRec b;
  list.GetDataType(1, b);
  EXPECT_EQ(b.DefLength, 5);
  EXPECT_EQ(b.DefPrecision, 2);
  EXPECT_FALSE(b.IsAutoNumber);
  EXPECT_EQ(b.MaxLength, -3);
  EXPECT_EQ(b.DefinitionID, 7);
  EXPECT_TRUE(b.ViewInDomainOnly);
  EXPECT_TRUE(b.CreateAsType);
  EXPECT_EQ(TSLDatatypes::RecordToLine(b), "B;B;;;Binary;5;2;1;0;0;;-3;;7;1;1");
  // Columns are not trimmed.
  TDefRec c;
  TSLDatatypes::LineToRecord(" C ; 9", c);
  EXPECT_EQ(c.ListName, " C ");
  EXPECT_EQ(c.PhysName, " 9");
}

TEST_F(DataTypeFiles, FailedLoadKeepsTheList) {
  TSLDatatypes list = Load("full.typ");
  const int count = list.Count();
  const uint32_t caps = list.Capabilities();
  const std::string message = ErrorOf([&] { list.LoadFromFile(Path("missing.typ")); });
  EXPECT_NE(message.find("missing.typ"), std::string::npos) << message;
  EXPECT_EQ(list.Count(), count);
  EXPECT_EQ(list.Capabilities(), caps);
  EXPECT_EQ(list.NameIndex().size(), static_cast<std::size_t>(count));
  EXPECT_EQ(list.IndexOfListName("varchar"), list.IndexOfNameOrSynonym("VARCHAR"));
}

// Loads of one file are parsed once, but a rewrite is read again at once,
// also one of the same size within the same clock tick.
TEST_F(DataTypeFiles, RewrittenFileIsReadAgain) {
  EXPECT_EQ(LoadText("AB;AB;;;String\r\n").NameIndex(), (TStringList{"AB"}));
  TSLDatatypes list = LoadText("CD;CD;;;String\r\n");
  EXPECT_EQ(list.NameIndex(), (TStringList{"CD"}));
  EXPECT_EQ(list.Strings(0), "CD;CD;;;String");
  TDefRec rec;
  list.GetDataTypeByName("CD", rec);
  EXPECT_EQ(rec.PhysName, "CD");
}

// ---- Saving ----------------------------------------------------------------------

TEST_F(DataTypeFiles, SaveWritesHeaderAndGroupBreaks) {
  TSLDatatypes list;
  list.Add("A;A;;;String");
  list.Add("B;B;;;String;1;0;yes");
  list.Add("C;C;;;Binary");
  list.Add("D;D;;;String");
  list.SaveToFile(Path("out.typ"));
  EXPECT_EQ(ReadBytes(Path("out.typ")),
            "List Name;PhysName;PhysExtra;PhysAutoNumber;TypeGroup;DefLength;DefPrecision;"
            "Is Default Data Type;EnableAutoNumber;IsAutoNumber;FKPhysName;MaxLength;Synonyms;"
            "DefinitionID;ViewInDomainOnly;CreateAsType\r\n"
            "; This file ends with the line \"; end of file\".\r\n"
            "\r\n"
            "A;A;;;String;0;0;0;0;0;;0;;0;0;0\r\n"
            "B;B;;;String;1;0;1;0;0;;0;;0;0;0\r\n"
            "\r\n"
            "C;C;;;Binary;0;0;0;0;0;;0;;0;0;0\r\n"
            "\r\n"
            "D;D;;;String;0;0;0;0;0;;0;;0;0;0\r\n"
            "; end of file\r\n");

  TSLDatatypes empty;
  empty.SaveToFile(Path("empty.typ"));
  EXPECT_EQ(ReadBytes(Path("empty.typ")), std::string(TSLDatatypes::kHeaderLine) +
                                              "\r\n; This file ends with the line \"; end of file\".\r\n"
                                              "; end of file\r\n");
}

TEST_F(DataTypeFiles, SaveOfTheFixturesGivesThemBack) {
  for (const char* name : {"full.typ", "poor.typ", "dbindependent.typ"}) {
    const TSLDatatypes list = Load(name);
    list.SaveToFile(Path("copy.typ"));
    // The file's own line breaks, and the lines that show it whole.
    std::string expected = ReadBytes(Fixture(name));
    expected.insert(expected.find('\n') + 1, "; This file ends with the line \"; end of file\".\n");
    expected += "; end of file\n";
    EXPECT_EQ(ReadBytes(Path("copy.typ")), expected) << name;
  }
}

TEST_F(DataTypeFiles, UnknownGroupWritesNothing) {
  TSLDatatypes list;
  list.Add("A;A;;;String");
  list.Add("B;B;;;string");
  WriteBytes(Path("old.typ"), "old contents");
  for (const char* name : {"old.typ", "new.typ"})
    EXPECT_EQ(ErrorOf([&] { list.SaveToFile(Path(name)); }), "Unknown string for typegroup in data types file.");
  EXPECT_EQ(ReadBytes(Path("old.typ")), "old contents");
  EXPECT_FALSE(std::filesystem::exists(Path("new.typ")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

// ---- Editing -----------------------------------------------------------------------

TEST(DataTypeList, EditingKeepsTheNameIndexInStep) {
  TSLDatatypes list = Load("poor.typ");
  const std::size_t typeNames = list.TypeNames().size();
  const uint32_t caps = list.Capabilities();

  const int added = list.Add("GUID;UUID[ %COLLATION];;;Others;0;0;0;0;0;;0;UNIQUEIDENTIFIER;30;0;0");
  EXPECT_EQ(list.IndexOfListName("guid"), added);
  EXPECT_EQ(list.GetCapabilities("GUID"), 0u);  // %COLLATION belongs in PhysExtra
  // Only a load rebuilds the type names and the union of capabilities.
  EXPECT_EQ(list.TypeNames().size(), typeNames);
  EXPECT_EQ(list.Capabilities(), caps);

  list.DeleteDataType(0);  // NUMBER
  EXPECT_EQ(list.IndexOfListName("NUMBER"), -1);
  EXPECT_EQ(list.IndexOfListName("GUID"), added - 1);
  EXPECT_EQ(list.NameIndex().size(), static_cast<std::size_t>(list.Count()));

  // Renaming in the index does not touch the line.
  list.SetIndexedListName(0, "STRING");
  EXPECT_EQ(list.IndexOfListName("STRING"), 0);
  EXPECT_EQ(list.IndexOfListName("VARCHAR"), -1);
  EXPECT_EQ(list.Strings(0).substr(0, 8), "VARCHAR;");

  list.SetDefaultDataType("memo");
  TDefRec def;
  ASSERT_TRUE(list.GetDefaultDataType(def));
  EXPECT_EQ(def.ListName, "MEMO");
  EXPECT_EQ(list.Strings(0), "VARCHAR;VARCHAR(%L);;;String;50;0;0;0;0;;254;CHARACTER;7;0;0");

  for (int bad : {-1, list.Count()}) {
    EXPECT_THROW(list.DeleteDataType(bad), EVELListIndexError);
    EXPECT_THROW(list.SetIndexedListName(bad, "X"), EVELListIndexError);
  }
}

// ---- Lookups ---------------------------------------------------------------------------

TEST(DataTypeList, Lookups) {
  const TSLDatatypes full = Load("full.typ");
  EXPECT_EQ(full.IndexOfListName("varchar"), full.IndexOfNameOrSynonym("VARCHAR"));
  EXPECT_EQ(full.IndexOfListName("CHARACTER VARYING"), -1);
  EXPECT_EQ(full.IndexOfNameOrSynonym("character varying"), full.IndexOfListName("VARCHAR"));
  EXPECT_EQ(full.FindListNameBySynonym("float8"), "DOUBLE PRECISION");
  EXPECT_EQ(full.FindListNameBySynonym("DOUBLE PRECISION"), "");
  EXPECT_EQ(full.IndexOfDefinitionId(13), full.IndexOfListName("BOOLEAN"));
  EXPECT_EQ(full.IndexOfDefinitionId(999), -1);
  EXPECT_EQ(full.GetAutoNumberDataType(), "SERIAL");
  TDefRec rec;
  full.GetDataTypeByNameOrSynonym("bool", rec);
  EXPECT_EQ(rec.ListName, "BOOLEAN");
  full.GetDataTypeByName("serial", rec);
  EXPECT_EQ(rec.FKPhysName, "INTEGER");
  EXPECT_EQ(ErrorOf([&] { full.GetDataTypeByName("X", rec); }), "Data type with list name \"X\" not found.");
  EXPECT_EQ(ErrorOf([&] { full.GetDataTypeByName("BOOL", rec); }), "Data type with list name \"BOOL\" not found.");
  EXPECT_EQ(ErrorOf([&] { full.GetDataTypeByNameOrSynonym("nope", rec); }),
            "Data type with list name \"nope\" not found.");
}

TEST(DataTypeList, SynonymsAreNotTrimmed) {
  TSLDatatypes list;
  list.Add("VARCHAR;VARCHAR(%L);;;String;0;0;0;0;0;;0;CHARACTER VARYING, VARCHAR2;0;0;0");
  EXPECT_EQ(list.IndexOfNameOrSynonym("VARCHAR2"), -1);
  EXPECT_EQ(list.IndexOfNameOrSynonym(" varchar2"), 0);
  EXPECT_EQ(list.IndexOfNameOrSynonym("character varying"), 0);
  EXPECT_EQ(list.IndexOfNameOrSynonym(""), -1);
}

TEST(DataTypeList, GetDataTypeOutOfBounds) {
  TSLDatatypes list;
  for (const char* line : {"A;A;;;String", "B;B;;;String", "C;C;;;String"}) list.Add(line);
  TDefRec rec;
  EXPECT_EQ(ErrorOf([&] { list.GetDataType(5, rec); }), "List index out of bounds (5).");
  EXPECT_EQ(ErrorOf([&] { list.GetDataType(-1, rec); }), "List index out of bounds (-1).");
  EXPECT_THROW(list.GetDataType(3, rec), EVELListIndexError);
}

TEST(DataTypeList, DefaultIsTheFirstFlaggedAutoNumberTheLast) {
  TSLDatatypes list;
  list.Add("A;A;;;String;0;0;0;0;1");
  list.Add("B;B;;;String;0;0;1;0;1");
  list.Add("C;C;;;String;0;0;1;0;0");
  TDefRec rec;
  ASSERT_TRUE(list.GetDefaultDataType(rec));
  EXPECT_EQ(rec.ListName, "B");
  EXPECT_EQ(list.GetAutoNumberDataType(), "B");

  TSLDatatypes none;
  none.Add("A;A;;;String");
  rec.ListName = "kept";
  EXPECT_FALSE(none.GetDefaultDataType(rec));
  EXPECT_EQ(rec.ListName, "kept");
  EXPECT_EQ(none.GetAutoNumberDataType(), "");
}

TEST(DataTypeList, FindBestMatch) {
  const TSLDatatypes full = Load("full.typ");
  const TSLDatatypes poor = Load("poor.typ");
  TSLDatatypes noDefault;
  noDefault.Add("DATE;DATE;;;Date and Time");

  struct Case {
    const TSLDatatypes* list;
    int id;
    const char* name;
    const char* expected;
    const char* message;
  };
  const Case cases[] = {
      {&full, 0, "INT4", "INTEGER", ""},  // through the family of integer names
      {&poor, 0, "INT4", "VARCHAR",
       "No exact match found for source data type \"INT4\". Overall default data type will be used:\"VARCHAR\"."},
      {&full, 3, "NUMBER", "DECIMAL", ""},      // by definition id first
      {&full, 999, "numeric", "DECIMAL", ""},   // unknown id: by synonym
      {&full, -1, "text", "TEXT", ""},          // by list name
      {&poor, 0, "SERIAL", "VARCHAR",
       "No exact match found for source data type \"SERIAL\". Overall default data type will be used:\"VARCHAR\"."},
      {&poor, 0, "FLOAT8", "NUMBER", ""},       // family of numbers: NUMBER is its third member
      {&poor, 0, "boolean", "LOGICAL", ""},     // synonym
      {&noDefault, 0, "X", "before",
       "No exact match found for source data type \"X\". Overall default data type will be used:\"\"."},
  };
  for (const auto& c : cases) {
    TDefRec rec;
    rec.ListName = "before";
    std::string message = "stale";
    c.list->FindBestMatch(c.id, c.name, rec, message);
    EXPECT_EQ(rec.ListName, c.expected) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

TEST(DataTypeList, ListsOfNames) {
  const TSLDatatypes full = Load("full.typ");
  TStringList names;
  full.GetListNames(names);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(full.Count()));
  TStringList columns;
  full.GetColumnListNames(columns);
  EXPECT_EQ(columns.size(), names.size() - 1);  // CSTRING is for domains only

  TSLDatatypes list;
  for (const char* line : {"b;b;;;String", "A;A;;;String;0;0;0;0;0;;0;;0;1", "C_X;C;;;String", "CA;C;;;String",
                           "B;B;;;String"})
    list.Add(line);
  EXPECT_EQ(list.GetListNamesText(true), "A,b,CA,C_X");
  EXPECT_EQ(list.GetListNamesText(false), "b,CA,C_X");
}

// ---- Per-type questions and physical texts ---------------------------------------------

TEST(DataTypeList, PerTypeQuestions) {
  const TSLDatatypes full = Load("full.typ");
  EXPECT_TRUE(full.IsNumeric("real"));
  EXPECT_TRUE(full.IsNumeric("DECIMAL"));
  EXPECT_FALSE(full.IsNumeric("VARCHAR"));
  EXPECT_FALSE(full.IsNumeric("NOPE"));
  EXPECT_TRUE(full.GetCreateAsType("ENUM"));
  EXPECT_FALSE(full.GetCreateAsType("SET"));
  EXPECT_EQ(full.GetCapabilities("NOPE"), 0u);
  EXPECT_EQ(full.GetCapabilities("INTEGER"), tcUnsigned | tcZeroFill | tcSeed | tcIncrement | tcAutoNumber);
  EXPECT_EQ(full.GetCapabilities("SET"), tcItems | tcCharacterSet);

  EXPECT_TRUE(full.HasLength("VARCHAR"));    // VARCHAR(%L) prints VARCHAR(0)
  EXPECT_FALSE(full.HasLength("CHAR"));      // CHAR[(%L)]
  EXPECT_FALSE(full.HasLength("NOPE"));
  EXPECT_FALSE(full.PrintsZeroPrecision("DECIMAL", "10"));

  TSLDatatypes list;
  list.Add("NUM;NUMERIC(%L,%P);;;Exact Numeric");
  list.Add("ODD;ODD;;;odd group");
  EXPECT_TRUE(list.PrintsZeroPrecision("NUM", "10"));
  EXPECT_FALSE(list.PrintsZeroPrecision("ODD", "10"));
  EXPECT_EQ(ErrorOf([&] { list.IsNumeric("ODD"); }), "Unknown string for typegroup in data types file.");
}

TEST(DataTypeList, PhysicalTexts) {
  const TSLDatatypes full = Load("full.typ");
  TTypeValues v;
  v.Seed = 1;
  v.Increment = 1;
  EXPECT_EQ(full.GetPhysicalDataType(true, "INTEGER", v), "INTEGER IDENTITY(1,1)");
  EXPECT_EQ(full.GetPhysicalDataType(false, "INTEGER", v), "INTEGER");
  EXPECT_EQ(full.GetPhysicalAutoNumber(true, "integer", v), " IDENTITY(1,1)");
  EXPECT_EQ(full.GetPhysicalAutoNumber(false, "INTEGER", v), "");
  EXPECT_EQ(full.GetPhysicalAutoNumber(true, "DATE", v), "");
  v.Seed = 0;
  v.Increment = 0;
  v.Unsigned = true;
  EXPECT_EQ(full.GetPhysicalDataType(true, "INTEGER", v), "INTEGER UNSIGNED IDENTITY");
  EXPECT_EQ(full.GetPhysicalDataType(true, "NOPE", v), "");

  TTypeValues e;
  e.Expression = "a[1]";
  EXPECT_EQ(full.GetPhysicalDataType(false, "GENERATED INT", e), "INT AS (a[1])");
  EXPECT_EQ(full.GetPhysicalName("GENERATED INT", e), "INT AS (a[1])");
  e.Expression = "name LIKE '%Smith%'";
  EXPECT_EQ(full.GetPhysicalDataType(false, "GENERATED INT", e), "INT AS (name LIKE '%Smith%')");
  EXPECT_EQ(full.GetPhysicalName("COMPUTED", TTypeValues{}), "COMPUTED");
  e.Expression = "a+b";
  EXPECT_EQ(full.GetPhysicalName("COMPUTED", e), "AS (a+b)");

  TTypeValues items;
  items.Items = "'%Limited','%Plus'";
  EXPECT_EQ(full.GetPhysicalDataType(false, "ENUM", items), "ENUM('%Limited','%Plus')");
  TTypeValues array;
  array.ArrayOptions = "[3]";
  EXPECT_EQ(full.GetPhysicalDataType(false, "INTEGER ARRAY", array), "INTEGER[3]");

  TTypeValues text;
  text.Length = "40";
  text.Collation = "NOCASE";
  EXPECT_EQ(full.GetPhysicalDataType(false, "VARCHAR", text), "VARCHAR(40) COLLATE NOCASE");
  EXPECT_EQ(full.GetPhysicalName("VARCHAR", text), "VARCHAR(40)");
  TTypeValues blob;
  blob.Seed = 1;
  EXPECT_EQ(full.GetPhysicalDataType(false, "BLOB", blob), "BLOB");
  blob.SubType = "TEXT";
  EXPECT_EQ(full.GetPhysicalDataType(false, "BLOB", blob), "BLOB SUB_TYPE TEXT");
}

TEST(DataTypeList, ElementForm) {
  TSLDatatypes list;
  list.Add("A<B;X(%L);;;String");
  list.Add("C;C;;;Binary");
  const std::string first =
      "\r\n<DATATYPEDEF>\r\n<LISTNAME>A&lt;B</LISTNAME>\r\n<PHYSNAME>X(%L)</PHYSNAME>\r\n"
      "<TYPEGROUP>String</TYPEGROUP>\r\n</DATATYPEDEF>";
  EXPECT_EQ(list.GetDataTypeXML(0), first);
  EXPECT_EQ(list.GetDataTypesXML(), first + list.GetDataTypeXML(1));
  EXPECT_THROW(list.GetDataTypeXML(2), EVELListIndexError);
}
