// Conditional and preserved sections.
#include <gtest/gtest.h>

#include "utils/zStringUtils.h"

TEST(ConditionalSections, KeepActiveAndDropInactiveSections) {
  struct Case {
    const char* text;
    const char* directive;
    const char* expected;
  };
  const std::string example = "a{$IFDEF ORACLE}b{$ENDIF ORACLE}c{$IFNOTDEF ORACLE}d{$ENDIF ORACLE}e";
  const Case cases[] = {
      {example.c_str(), "ORACLE", "abce"},
      {example.c_str(), "", "acde"},
      {example.c_str(), "oracle", "abce"},
      {example.c_str(), " MSSQL ; Oracle ", "abce"},  // names are trimmed
      // Small-letter start marker, mixed-case end marker, directive in capitals.
      {"x{$ifdef ora}y{$EndIf ora}z", "ORA", "xyz"},
      {"x{$ifdef ora}y{$EndIf ora}z", "", "xz"},
      // Only IFNOTDEF sections: they go when their name is defined.
      {"a{$IFNOTDEF DEV}b{$ENDIF DEV}c", "DEV", "ac"},
      {"a{$IFNOTDEF DEV}b{$ENDIF DEV}c", "", "abc"},
      // A start marker without end marker stays with its content.
      {"a{$IFDEF X}b", "", "a{$IFDEF X}b"},
      {"a{$IFDEF X}b", "X", "a{$IFDEF X}b"},
      // A keyword without "}" is no marker; the rest still works.
      {"a{$IFDEF X}b{$ENDIF X}c{$IFDEF Y", "", "ac{$IFDEF Y"},
      {"a{$IFDEF Y", "Y", "a{$IFDEF Y"},
      // An "{$ENDIF" without "}" is skipped.
      {"a{$IFDEF X}b{$ENDIF X", "", "a{$IFDEF X}b{$ENDIF X"},
      // Differently named sections nest.
      {"{$IFDEF A}a{$IFDEF B}b{$ENDIF B}{$ENDIF A}c", "A", "ac"},
      {"{$IFDEF A}a{$IFDEF B}b{$ENDIF B}{$ENDIF A}c", "A;B", "abc"},
      {"{$IFDEF A}a{$IFDEF B}b{$ENDIF B}{$ENDIF A}c", "B", "c"},
      // Markers on lines of their own take their line break with them.
      {"one\r\n{$IFDEF X}\r\ntwo\r\n{$ENDIF X}\r\nthree", "X", "one\r\ntwo\r\nthree"},
      {"one\r\n{$IFDEF X}\r\ntwo\r\n{$ENDIF X}\r\nthree", "", "one\r\nthree"},
      // Several sections of the same name.
      {"{$IFDEF X}1{$ENDIF X}-{$IFDEF X}2{$ENDIF X}", "", "-"},
      {"{$IFDEF X}1{$ENDIF X}-{$IFDEF X}2{$ENDIF X}", "X", "1-2"},
      {"no markers {$ENDIF X}", "", "no markers {$ENDIF X}"},
      {"", "X", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.directive);
    EXPECT_EQ(ApplyConditionalSectionsByText(c.text, c.directive), c.expected);
  }
}

TEST(ConditionalSections, StartsAreDistinctAndIfDefFirst) {
  TStringList starts = {"stale"};
  CollectSectionStarts("{$IFNOTDEF B}{$IFDEF A}{$ifdef a}{$IFDEF  C }{$IFDEF D", starts);
  EXPECT_EQ(starts, (TStringList{"{$IFDEF A}", "{$IFDEF  C }", "{$IFNOTDEF B}"}));

  // A later end marker of the same name replaces an earlier one; the very same
  // end marker text is handed out once.
  TStringList ends;
  MatchSectionEnds("{$IFDEF A}{$ENDIF  A}{$ENDIF A}{$ENDIF A}{$IFNOTDEF B}", {"{$IFDEF A}", "{$IFNOTDEF B}"},
                   ends);
  EXPECT_EQ(ends, (TStringList{"{$ENDIF A}", ""}));
}

TEST(ConditionalSections, RemovalRepeatsUntilNothingIsLeft) {
  EXPECT_EQ(RemoveTextOccurrences("ab", "aabb"), "");  // the removal brings "ab" together again
  EXPECT_EQ(RemoveTextOccurrences("AB", "xab\r\nyAb"), "xy");
  EXPECT_EQ(RemoveTextOccurrences("", "abc"), "abc");
  EXPECT_EQ(RemoveTextOccurrences("x", ""), "");
  EXPECT_EQ(RemoveMarkedSections("<s>", "<e>", "a<S>1<e>\r\nb<s>2<E>c<s>3"), "abc<s>3");
  EXPECT_EQ(RemoveMarkedSections("<s>", "<e>", "<s<s>1<e>>2<e>3"), "3");  // a span the removal forms
  EXPECT_EQ(RemoveMarkedSections("<s>", "<e>", "a<e>b<s>c"), "a<e>b<s>c");
  EXPECT_EQ(RemoveMarkedSections("<s>", "<e>", ""), "");
}

TEST(PreservedSections, FreeNameAndAppendedBlocks) {
  EXPECT_EQ(FindFreePreserveSection("plain"), "PRESERVE");
  EXPECT_EQ(FindFreePreserveSection("{$ifdef preserve}"), "PRESERVE_1");
  EXPECT_EQ(FindFreePreserveSection("{$IFDEF PRESERVE}x{$IFDEF PRESERVE_1}"), "PRESERVE_2");

  const std::string block = "{$IFDEF X}a{$ENDIF X}";
  const std::string merged = AppendPreservedSection(block, "s1\ns2");
  EXPECT_EQ(merged, "s1\r\ns2{$IFDEF PRESERVE}\r\n" + block + "\r\n{$ENDIF PRESERVE}\r\n");
  EXPECT_EQ(AppendPreservedSection("no section", "s1\ns2"), "s1\ns2");
  // The kept side stays out of generated text until the directive names it.
  EXPECT_EQ(ApplyConditionalSectionsByText(merged, ""), "s1\r\ns2");

  EXPECT_EQ(AppendPreservedSectionInline(block, "v"), "v{$IFDEF PRESERVE}" + block + "{$ENDIF PRESERVE}");
  EXPECT_EQ(AppendPreservedSectionInline("x {$ifdef Y}z", "v"), "v{$IFDEF PRESERVE}x {$ifdef Y}z{$ENDIF PRESERVE}");
  EXPECT_EQ(AppendPreservedSectionInline("plain", "v"), "v");
}
