#include <gtest/gtest.h>

#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"
#include "zTestHelpers.h"

TEST(Encoding, RoundTripsWindows1252ThroughUtf8) {
  const std::string groesse = "Gr\xF6\xDF" "e";  // Größe
  EXPECT_EQ(Cp1252ToUtf8(groesse), "Gr\xC3\xB6\xC3\x9F" "e");
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(groesse)), groesse);
  // A byte with no character in Windows-1252 still survives.
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8("\x81")), "\x81");
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(FromQString(ToQString(all)), all);
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");      // no such character in Windows-1252
  EXPECT_EQ(Utf8ToCp1252("a\xFF" "b"), "a\xFF" "b");  // not UTF-8: taken as bytes
}

TEST(Encoding, PathsKeepTheirBytesAndBecomeEngineTextOnlyWhenTheyFit) {
  const std::string groesse = "Gr\xF6\xDF" "e";
  const std::filesystem::path accented = ToSystemPath("/home/" + groesse);
  EXPECT_EQ(accented.native(), "/home/Gr\xC3\xB6\xC3\x9F" "e");
  EXPECT_EQ(FromSystemPath(accented), "/home/" + groesse);
  EXPECT_EQ(FromSystemPath(ToSystemPath("\x81\x80")), "\x81\x80");

  // A name that does not fit is refused, never stored with a "?" that names no file.
  const std::filesystem::path cyrillic = "/home/Дмитрий/varlo";
  std::string name = "untouched";
  EXPECT_FALSE(TryFromSystemPath(cyrillic, name));
  EXPECT_EQ(name, "untouched");
  EXPECT_EQ(ErrorOf([&] { FromSystemPath(cyrillic); }),
            "The name \"/home/" + std::string(7, '?') + "/varlo\" holds characters outside the Windows-1252 character set and "
            "cannot be used here.");
  EXPECT_FALSE(TryFromSystemPath("/home/a\xFF" "b", name));  // bytes that are no UTF-8
  // Messages show what they can.
  EXPECT_EQ(Fmt("Cannot open file \"%s\".", cyrillic), "Cannot open file \"/home/" + std::string(7, '?') + "/varlo\".");
  EXPECT_EQ(Fmt("%s", accented), "/home/" + groesse);
  EXPECT_EQ(FromQPath(ToQPath(cyrillic)), cyrillic);
  EXPECT_EQ(ToQPath(cyrillic), QString::fromUtf8("/home/Дмитрий/varlo"));
}

TEST(CaseFold, OneAnswerForEveryComparison) {
  EXPECT_TRUE(SameText("\xE4rger", "\xC4RGER"));  // ärger / ÄRGER
  EXPECT_EQ(UpperCase("stra\xDF" "e \xFF"), "STRA\xDF" "E \x9F");  // sharp s has no upper form
  EXPECT_EQ(FindTextFrom("\xC4R", "x\xE4rger", 1), 2u);
  EXPECT_TRUE(StartsWithText("\xE4rger", "\xC4R"));
  EXPECT_TRUE(EndsWithText("ORDER", "der"));
  EXPECT_GT(CompareText("IDX_A", "IDXA"), 0);        // "_" sorts after the letters
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
}

TEST(FindTextFrom, PositionsAndEdges) {
  struct Case { const char* search; const char* text; long long start; std::size_t expected; };
  const Case cases[] = {
      {"b", "abcb", 0, 2}, {"b", "abcb", -5, 2}, {"b", "abcb", 3, 4}, {"B", "abcb", 5, 0},
      {"", "abc", 1, 0},   {"abcd", "abc", 1, 0}, {"c", "abc", 3, 3},  {"x", "", 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindTextFrom(c.search, c.text, c.start), c.expected) << c.search << " in " << c.text;
}

TEST(IntegerConversion, AcceptsOnlyWholeNumbersWithin32Bits) {
  struct Case { const char* text; bool ok; int32_t value; };
  const Case cases[] = {
      {"-12", true, -12}, {"$ff", true, 255}, {"$FF", true, 255}, {"0", true, 0},
      {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN}, {"+7", true, 7},
      {"$FFFFFFFF", true, -1}, {"", false, 0}, {"-", false, 0}, {"12a", false, 0},
      {"2147483648", false, 0}, {" 1", false, 0}, {"$", false, 0}, {"$1FFFFFFFF", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_THROW(StrToInt("12a"), EVELConvertError);
  try {
    StrToInt("x");
  } catch (const EVELError& e) {
    EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
  }
  EXPECT_EQ(StrToIntDef("nope", 7), 7);
}

TEST(Format, FillsTypedArgumentsAndNeverReadsTheArgumentAsFormat) {
  EXPECT_EQ(Fmt("Attribute name \"%s\" is too long. Max length is %d.", "Amount", 5),
            "Attribute name \"Amount\" is too long. Max length is 5.");
  EXPECT_EQ(Fmt("%s", "50%s%d"), "50%s%d");
  EXPECT_EQ(Fmt("100%%"), "100%");
  EXPECT_THROW(Fmt("%s and %s", "one"), EVELError);
  EXPECT_EQ(EVELListIndexError(5).Message(), "List index out of bounds (5).");
}

TEST(Format, SQLLiteralsAndNamesCannotEndTheirQuotes) {
  const std::string hostile = "x'); DROP TABLE y; --";
  EXPECT_EQ(Fmt("where name = %Q", hostile), "where name = 'x''); DROP TABLE y; --'");
  EXPECT_EQ(Fmt("%Q %Q %Q", "", "''", 42), "'' '''''' '42'");

  const struct {
    TSQLIdentifier Name;
    const char* Quoted;
  } names[] = {
      {{"a\"b", "\"", "\""}, "\"a\"\"b\""},
      {{"a]b[c", "[", "]"}, "[a]]b[c]"},
      {{"a`b", "`", "`"}, "`a``b`"},
      {{"a.b", "\"", "\""}, "\"a.b\""},  // a name read from a database, dot and all
      {{std::vector<std::string>{"sales", "Order \"x\""}, "\"", "\""}, "\"sales\".\"Order \"\"x\"\"\""},
      {{"Plain_1$", "", ""}, "Plain_1$"},
      {{"caf\xE9", "", ""}, "caf\xE9"},
  };
  for (const auto& [name, quoted] : names) EXPECT_EQ(Fmt("select * from %I", name), std::string("select * from ") + quoted);

  // Without delimiters only a plain word can stand in a statement.
  for (const char* bad : {"a b", "x; drop table y", "1a", "", "a\"b"})
    EXPECT_THROW(Fmt("%I", TSQLIdentifier(bad, "", "")), EVELError) << bad;
  // A plain text is no name, and a name no literal.
  EXPECT_THROW(Fmt("%I", "t"), EVELError);
  EXPECT_THROW(Fmt("%Q", TSQLIdentifier("t", "\"", "\"")), EVELError);
}
