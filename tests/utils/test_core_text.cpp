/*
 * Checks the text functions that the rest of the program builds on: conversion between UTF-8 and
 * file bytes, cutting and comparing by character, number reading, and filling in messages and SQL.
 * Most tests are tables of input and expected result, so a new case is one more row. UTF-8 is the
 * form in memory throughout, and bytes that are not valid UTF-8 have to be carried along or shown
 * in some form, not fail. The case rules are also compared with Qt's tables, character by
 * character.
 */
#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"
#include "zTestHelpers.h"

// The byte literals are split, as in "\xDF" "e", because a hex escape takes in every hex digit
// that follows it. Characters that Windows-1252 lacks become decimal references: the first
// Cyrillic letter is U+0417, which is 1047.
TEST(Encoding, ProjectFileFormKeepsWindows1252BytesAndReferencesTheRest) {
  struct Case { const char* text; const char* file; };
  const Case cases[] = {
      {"plain <A>&amp;</A>", "plain <A>&amp;</A>"},
      {"Größe €uro", "Gr\xF6\xDF" "e \x80" "uro"},
      {"Заказы", "&#1047;&#1072;&#1082;&#1072;&#1079;&#1099;"},
      {"✓ 🚀 naïve", "&#10003; &#128640; na\xEF" "ve"},
      {"\xC2\x81", "\x81"},            // an undefined Windows-1252 byte comes back as itself
      {"a\xFF" "b", "a\xFF" "b"},      // no UTF-8: written as it stands
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProjectTextToFileBytes(c.text), c.file) << c.text;
    // The row that is no UTF-8 is left out of the way back: its byte FF reads as the Windows-1252
    // letter ÿ, so the text in memory would differ from the one it started as.
    if (std::string_view(c.text) != "a\xFF" "b") EXPECT_EQ(FileBytesToProjectText(c.file), c.text) << c.text;
  }
  // Every byte of an old file reads as its Windows-1252 character and writes back alike.
  std::string all;
  for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(ProjectTextToFileBytes(FileBytesToProjectText(all)), all);
  EXPECT_EQ(FileBytesToProjectText("\x80\x85\x93"), "€…“");  // not C1 controls
  // References of markup characters stay for the element reader; broken ones stay as text.
  EXPECT_EQ(FileBytesToProjectText("&#60;&#x3C;&#38;&#x41C;&#1052;&#0;&#xD800;&#12"), "&#60;&#x3C;&#38;ММ&#0;&#xD800;&#12");
}

TEST(Encoding, TextFilesFromOutsideByBomOrValidity) {
  struct Case { std::string bytes; std::string text; };
  // A byte order mark decides first and is dropped; without one, valid UTF-8 is kept and other
  // bytes are read as Windows-1252. The UTF-16 rows give their length because they contain zero
  // bytes. The rocket is a surrogate pair there, D83D DE80, and must become one character.
  const Case cases[] = {
      {"\xEF\xBB\xBF" "Größe", "Größe"},
      {"Größe", "Größe"},
      {"Gr\xF6\xDF" "e", "Größe"},
      {std::string("\xFF\xFE" "G\0\x1C\x04\x3D\xD8\x80\xDE", 10), "GМ🚀"},
      {std::string("\xFE\xFF\0G\x04\x1C", 6), "GМ"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextFileBytesToUtf8(c.bytes), c.text) << c.text;
}

TEST(Encoding, PathsAndNamesAreTheSameBytes) {
  const std::filesystem::path folder = "/tmp/Проекты 项目/Модель.vlz";
  EXPECT_EQ(FromSystemPath(folder), "/tmp/Проекты 项目/Модель.vlz");
  EXPECT_EQ(ToSystemPath("/tmp/Проекты 项目/Модель.vlz"), folder);
  EXPECT_EQ(Fmt("Cannot open file \"%s\".", folder), "Cannot open file \"/tmp/Проекты 项目/Модель.vlz\".");
  EXPECT_EQ(PathForMessage("/home/a\xFF" "b"), "/home/a\xEF\xBF\xBD" "b");  // shown, never broken text
  EXPECT_EQ(FromQPath(ToQPath(folder)), folder);
  EXPECT_EQ(ToQPath(folder), QString::fromUtf8("/tmp/Проекты 项目/Модель.vlz"));
  EXPECT_EQ(FromQString(ToQString("σοφία 🚀")), "σοφία 🚀");
}

TEST(Encoding, CutsAndWidthsEndOnCharacterBoundaries) {
  struct Case { const char* text; std::size_t limit; const char* chars; const char* bytes; };
  // The same limit is tried as characters and as bytes. For "Größe" and 3, the ö would need bytes
  // 3 and 4, so the byte cut stops after "Gr"; each "名" takes three bytes, so a limit of 2 leaves
  // nothing.
  const Case cases[] = {
      {"Größe", 3, "Grö", "Gr"},
      {"名前名前", 2, "名前", ""},
      {"a🚀b", 2, "a🚀", "a"},
      {"abc", 5, "abc", "abc"},
      {"ab", 0, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8HeadChars(c.text, c.limit), c.chars) << c.text;
    EXPECT_EQ(Utf8HeadBytes(c.text, c.limit), c.bytes) << c.text;
    EXPECT_TRUE(IsValidUtf8(Utf8HeadBytes(c.text, c.limit)));
  }
  // Counts code points: five letters, one ideograph and the rocket, which would be two units in
  // UTF-16.
  EXPECT_EQ(Utf8Length("Größe名🚀"), 7u);
  EXPECT_EQ(Utf8TailChars("Größe", 3), "öße");
  // Padding counts characters too: "Grö" is four bytes but gets two blanks to reach 5.
  EXPECT_EQ(Utf8PadRight("Grö", 5), "Grö  ");
}

TEST(CaseFold, OneAnswerForEveryComparison) {
  EXPECT_TRUE(SameText("ärger", "ÄRGER"));
  EXPECT_TRUE(SameText("ärzte", "ÄRZTE"));
  EXPECT_TRUE(SameText("σοφία", "ΣΟΦΊΑ"));
  EXPECT_TRUE(SameText("Заказы", "ЗАКАЗЫ"));
  EXPECT_TRUE(SameText("\xE2\x84\xAA", "k"));       // the Kelvin sign folds to k
  EXPECT_FALSE(SameText("ınteger", "INTEGER"));     // the dotless i folds to itself
  EXPECT_FALSE(SameText("ınteger", "integer"));
  EXPECT_EQ(UpperCase("ärzte"), "ÄRZTE");
  EXPECT_EQ(UpperCase("σοφία"), "ΣΟΦΊΑ");
  EXPECT_EQ(UpperCase("straße"), "STRAßE");        // simple mapping: sharp s keeps its form
  EXPECT_EQ(LowerCase("ЗАКАЗЫ"), "заказы");
  // Texts that compare as equal must hash alike, or a hashed lookup would miss a name written in
  // another case.
  EXPECT_EQ(FoldedHash("Заказы"), FoldedHash("ЗАКАЗЫ"));
  EXPECT_EQ(FoldedHash("ABC"), FoldedHash("abc"));
  EXPECT_EQ(FindTextFrom("ÄR", "xärger", 1), 2u);
  EXPECT_EQ(FindTextFrom("заказ", "CREATE TABLE ЗАКАЗЫ", 1), 14u);
  EXPECT_TRUE(StartsWithText("ärger", "ÄR"));
  EXPECT_TRUE(EndsWithText("ORDER", "der"));
  // The order follows the upper case forms: "_" is 0x5F, above "A" at 0x41 but below "a" at 0x61,
  // so comparing in lower case would turn this result round.
  EXPECT_GT(CompareText("IDX_A", "IDXA"), 0);        // "_" sorts after the letters
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_EQ(CompareText("Заказы", "заказы"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
  EXPECT_LT(CompareText("Z", "Ä"), 0);
  EXPECT_EQ(CompareText("a\xFF", "A\xFF"), 0);       // bytes that are no UTF-8 compare as themselves
  EXPECT_NE(CompareText("a\xFF", "a\xFE"), 0);
}

// The fold and the upper case agree with Qt's own tables for every character of
// the basic plane that has a simple mapping.
TEST(CaseFold, AgreesWithQtOverTheBasicPlane) {
  int mapped = 0;
  for (char32_t cp = 1; cp < 0x10000; ++cp) {
    // Surrogates are no characters of their own and have no valid UTF-8 form.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const char32_t folded = QChar::toCaseFolded(cp);
    const char32_t upper = QChar::toUpper(cp);
    // Characters that neither mapping changes have nothing to compare and are not counted.
    if (folded == cp && upper == cp) continue;
    ++mapped;
    std::string text, foldedText, upperText;
    AppendUtf8(text, cp);
    AppendUtf8(foldedText, folded);
    AppendUtf8(upperText, upper);
    // ASSERT stops at the first character that differs, since one wrong rule could otherwise
    // report hundreds. The code point is printed in hex.
    ASSERT_EQ(UpperCase(text), upperText) << std::hex << static_cast<std::uint32_t>(cp);
    ASSERT_TRUE(SameText(text, foldedText)) << std::hex << static_cast<std::uint32_t>(cp);
    ASSERT_EQ(FoldedHash(text), FoldedHash(foldedText)) << std::hex << static_cast<std::uint32_t>(cp);
    ASSERT_EQ(CompareText(text, foldedText), 0) << std::hex << static_cast<std::uint32_t>(cp);
    // Qt's whole-string forms apply the same simple mappings here.
    const QString q = QString::fromUtf8(text);
    ASSERT_TRUE(SameText(text, q.toCaseFolded().toStdString())) << std::hex << static_cast<std::uint32_t>(cp);
  }
  // Guards against a loop that skips nearly everything and so passes without having checked much.
  EXPECT_GT(mapped, 1000);
}

TEST(FindTextFrom, PositionsAndEdges) {
  struct Case { const char* search; const char* text; long long start; std::size_t expected; };
  // Positions count from 1, and 0 means not found. A start below 1 searches from the beginning,
  // the start position itself is included ("c" from 3 is found at 3), and an empty search text is
  // not found.
  const Case cases[] = {
      {"b", "abcb", 0, 2}, {"b", "abcb", -5, 2}, {"b", "abcb", 3, 4}, {"B", "abcb", 5, 0},
      {"", "abc", 1, 0},   {"abcd", "abc", 1, 0}, {"c", "abc", 3, 3},  {"x", "", 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindTextFrom(c.search, c.text, c.start), c.expected) << c.search << " in " << c.text;
}

TEST(IntegerConversion, AcceptsOnlyWholeNumbersWithin32Bits) {
  struct Case { const char* text; bool ok; int32_t value; };
  // Hex after "$" may fill all 32 bits, so $FFFFFFFF is -1, while a decimal number must fit the
  // signed range: 2147483648 is refused. Blanks are not skipped.
  const Case cases[] = {
      {"-12", true, -12}, {"$ff", true, 255}, {"$FF", true, 255}, {"0", true, 0},
      {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN}, {"+7", true, 7},
      {"$FFFFFFFF", true, -1}, {"", false, 0}, {"-", false, 0}, {"12a", false, 0},
      {"2147483648", false, 0}, {" 1", false, 0}, {"$", false, 0}, {"$1FFFFFFFF", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    // The value is compared only after a success; the table's 0 for a refused text is just a
    // filler.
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
  EXPECT_EQ(Fmt("merged %04d-%02d-%02d", 2026, 3, 14), "merged 2026-03-14");
  // The width is a minimum: 123 is not cut to two digits, and the sign of -5 counts as one of the
  // three places.
  EXPECT_EQ(Fmt("%02d|%03d|%02d", 123, -5, 0), "123|-05|00");
  EXPECT_THROW(Fmt("%s and %s", "one"), EVELError);
  EXPECT_EQ(EVELListIndexError(5).Message(), "List index out of bounds (5).");
}

TEST(Format, SQLLiteralsAndNamesCannotEndTheirQuotes) {
  const std::string hostile = "x'); DROP TABLE y; --";
  EXPECT_EQ(Fmt("where name = %Q", hostile), "where name = 'x''); DROP TABLE y; --'");
  // A literal is quoted even when empty or a number. The text of two quotes gives six: each is
  // doubled, and one is added at either end.
  EXPECT_EQ(Fmt("%Q %Q %Q", "", "''", 42), "'' '''''' '42'");

  // Within a name only the closing delimiter is doubled, so the "[" in the second row stays
  // single. A list of parts is quoted part by part and joined with dots, while a dot inside a
  // single text belongs to the name. Without delimiters, digits after the first place, "_", "$"
  // and bytes above 127 are accepted.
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
