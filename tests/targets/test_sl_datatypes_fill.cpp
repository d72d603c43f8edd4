// Filling type templates into physical type texts.
#include <gtest/gtest.h>

#include "targets/zSLDatatypes.h"
#include "utils/zError.h"

namespace {

TTypeValues LengthPrecision(const char* length, int precision) {
  TTypeValues v;
  v.Length = length;
  v.Precision = precision;
  return v;
}

TTypeValues Flags(bool isUnsigned) {
  TTypeValues v;
  v.Unsigned = isUnsigned;
  return v;
}

TTypeValues SeedIncrement(int seed, int increment) {
  TTypeValues v;
  v.Seed = seed;
  v.Increment = increment;
  return v;
}

TTypeValues WithExpression(const char* expression) {
  TTypeValues v;
  v.Expression = expression;
  return v;
}

}  // namespace

TEST(TypeTemplate, FillsPlaceholdersAndSegments) {
  TTypeValues items;
  items.Items = "'%Limited','%Plus'";
  TTypeValues options;
  options.SubType = "TEXT";
  options.SegmentSize = "80";
  options.CharacterSet = "UTF8";
  options.Collation = "UNICODE";
  options.DTOptions = "DAY TO SECOND";
  options.ArrayOptions = "[1:3]";
  TTypeValues zeroFill;
  zeroFill.ZeroFill = true;
  zeroFill.Unsigned = true;

  struct Case {
    const char* templ;
    TTypeValues values;
    const char* expected;
  };
  const Case cases[] = {
      {"DECIMAL[(%L[,%P])]", LengthPrecision("10", 2), "DECIMAL(10,2)"},
      {"DECIMAL[(%L[,%P])]", LengthPrecision("10", 0), "DECIMAL(10)"},
      {"DECIMAL[(%L[,%P])]", LengthPrecision("0", 0), "DECIMAL"},
      // The inner segment fills first; the outer one then holds only "%L", which is empty.
      {"NUMBER[(%L[,%P])]", LengthPrecision("0", 5), "NUMBER"},
      {"VARCHAR(%L)", LengthPrecision("0", 0), "VARCHAR(0)"},
      {"VARCHAR[(%L)]", LengthPrecision(" ", 0), "VARCHAR"},  // a blank length is no length
      {"VARCHAR[(%L)]", LengthPrecision("MAX", 0), "VARCHAR(MAX)"},
      {"INTEGER~[~]", TTypeValues{}, "INTEGER[]"},
      {"INTEGER[]", TTypeValues{}, "INTEGER"},
      {"[ %UNSIGNED]", Flags(false), ""},
      {"[ %UNSIGNED]", Flags(true), " UNSIGNED"},
      {"%UNSIGNED", Flags(false), "UNSIGNED"},
      {"[ %UNSIGNED][ %ZEROFILL]", zeroFill, " UNSIGNED ZEROFILL"},
      {"INT[ AS (%EXPRESSION)]", WithExpression("a[1]"), "INT AS (a[1])"},
      {"INT[ AS (%EXPRESSION)]", WithExpression(""), "INT"},
      {" IDENTITY[(%S,%I)]", SeedIncrement(1, 1), " IDENTITY(1,1)"},
      {" IDENTITY[(%S,%I)]", SeedIncrement(0, 0), " IDENTITY"},
      {" IDENTITY[(%S,%I)]", SeedIncrement(0, 5), " IDENTITY(0,5)"},
      // Values go in exactly as given: a "%" in them is not filled again.
      {"ENUM(%ITEMS)", items, "ENUM('%Limited','%Plus')"},
      {"INT[ AS (%EXPRESSION)]", WithExpression("name LIKE '%Smith%'"), "INT AS (name LIKE '%Smith%')"},
      {"X[(%EXPRESSION)]", WithExpression("~[a~]"), "X(~[a~])"},  // nor unescaped
      // ... nor does a tilde at its end escape the template's next bracket.
      {"[%EXPRESSION][ %L]", [] { TTypeValues v = WithExpression("a~"); v.Length = "5"; return v; }(), "a~ 5"},
      // A placeholder counts whole: "%S" in "%SUBTYPE" does not make a segment print.
      {"[ %SUBTYPE][ %SEGMENTSIZE]", SeedIncrement(1, 1), ""},
      {"[ %ITEMS]", SeedIncrement(1, 1), ""},
      {"BLOB[ %SUBTYPE][ %SEGMENTSIZE]", options, "BLOB SUB_TYPE TEXT SEGMENT SIZE 80"},
      {"CHAR[ %CHARACTERSET][ %COLLATION]", options, "CHAR CHARACTER SET UTF8 COLLATE UNICODE"},
      // "%?NAME" prints nothing but lets its segment print as "%NAME" would:
      // the sub type a character set needs stays before the segment size.
      {"BLOB[ SUB_TYPE TEXT%?CHARACTERSET][ %SEGMENTSIZE][ %CHARACTERSET]", options,
       "BLOB SUB_TYPE TEXT SEGMENT SIZE 80 CHARACTER SET UTF8"},
      {"BLOB[ SUB_TYPE TEXT%?CHARACTERSET][ %SEGMENTSIZE][ %CHARACTERSET]",
       [] { TTypeValues v; v.SegmentSize = "512"; return v; }(), "BLOB SEGMENT SIZE 512"},
      {"BLOB[ SUB_TYPE TEXT%?CHARACTERSET][ %SEGMENTSIZE][ %CHARACTERSET]",
       [] { TTypeValues v; v.CharacterSet = "NONE"; return v; }(), "BLOB SUB_TYPE TEXT CHARACTER SET NONE"},
      {"BLOB[ SUB_TYPE TEXT%?CHARACTERSET][ %SEGMENTSIZE][ %CHARACTERSET]", TTypeValues{}, "BLOB"},
      {"X[ a%?characterset]", options, "X"},  // only upper case asks, as for "%NAME"
      {"X%?L", LengthPrecision("9", 0), "X"},
      {"X%?", TTypeValues{}, "X%?"},
      {"INTERVAL[ %DTOPT]", options, "INTERVAL DAY TO SECOND"},
      {"INTEGER[%ARRAYOPTIONS]", options, "INTEGER[1:3]"},
      // Replacement ignores case; only upper-case placeholders make a segment print.
      {"varchar(%l)", LengthPrecision("20", 0), "varchar(20)"},
      {"VARCHAR[(%l)]", LengthPrecision("20", 0), "VARCHAR"},
      {"X[%L %s]", [] { TTypeValues v = LengthPrecision("5", 0); v.Seed = 7; return v; }(), "X5 7"},
      // Escaped brackets inside a segment come back as segment brackets of the
      // level above: the empty "[]" they form there disappears.
      {"A[(%L)~[~]]", LengthPrecision("4", 0), "A(4)"},
      {"A~~[B", TTypeValues{}, "A[B"},
      {"%%L", LengthPrecision("3", 0), "%3"},
      {"", TTypeValues{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FillTypeTemplate(c.templ, c.values, false), c.expected) << c.templ;
}

TEST(TypeTemplate, SegmentFlagDropsTextWithoutValue) {
  EXPECT_EQ(FillTypeTemplate("(%L)", LengthPrecision("0", 0), true), "");
  EXPECT_EQ(FillTypeTemplate("(%L)", LengthPrecision("8", 0), true), "(8)");
  EXPECT_EQ(FillTypeTemplate("plain", TTypeValues{}, true), "");
}

TEST(TypeTemplate, FamiliesOfLikeNames) {
  TStringList family;
  ASSERT_TRUE(FindSynonymFamily("int", family));
  EXPECT_EQ(family.front(), "INTEGER");
  EXPECT_EQ(family.size(), 10u);
  family.clear();
  // CHAR is in the text family and in the boolean family; the earlier one wins.
  ASSERT_TRUE(FindSynonymFamily("CHAR", family));
  EXPECT_EQ(family.front(), "VARCHAR2");
  family.clear();
  ASSERT_TRUE(FindSynonymFamily("serial", family));
  EXPECT_EQ(family.front(), "COUNTER");
  family.clear();
  EXPECT_FALSE(FindSynonymFamily("GEOMETRY", family));
  EXPECT_TRUE(family.empty());
}

TEST(TypeTemplate, TypeGroupNames) {
  for (int i = 0; i < kTypeGroupCount; ++i)
    EXPECT_EQ(static_cast<int>(TypeGroupFromName(kTypeGroupNames[i])), i) << kTypeGroupNames[i];
  EXPECT_STREQ(TypeGroupName(TTypeGroup::ComputedBy), "Computed By");
  for (const char* bad : {"string", "Exact numeric", "", " String"}) {
    try {
      TypeGroupFromName(bad);
      ADD_FAILURE() << bad;
    } catch (const EVELError& e) {
      EXPECT_STREQ(e.what(), "Unknown string for typegroup in data types file.");
    }
  }
}
