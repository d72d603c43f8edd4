/*
 * Checks how a comma text is split into items and how a list is written as one, first each way
 * alone, then as a round trip that must return the same list.
 */
#include <gtest/gtest.h>

#include "utils/zCommaText.h"

// A comma directly at the end adds an empty item, but not when a blank follows it. A closing quote
// ends its item even without a separator, and a missing one lets the item run to the end.
TEST(CommaText, ReadsItemsSeparatedByCommasBlanksAndControls) {
  struct Case { const char* text; TStringList items; };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a,b", {"a", "b"}},
      {" a , b ", {"a", "b"}},
      {"5, x, 7", {"5", "x", "7"}},
      {"a b\tc\r\nd", {"a", "b", "c", "d"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a", ""}},
      {"a, ", {"a"}},
      {"\"a b\",c", {"a b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\"", {""}},
      {"\"open end", {"open end"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"äö", {"äö"}},  // letters above 127 are no control characters
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommaText(c.text), c.items) << "[" << c.text << "]";
}

TEST(CommaText, QuotesOnlyWhatWouldNotReadBack) {
  EXPECT_EQ(MakeCommaText({}), "");
  EXPECT_EQ(MakeCommaText({"3", "-1", "20"}), "3,-1,20");
  EXPECT_EQ(MakeCommaText({"a", "b c", "d,e", "f\"g", "h\ti"}), "a,\"b c\",\"d,e\",\"f\"\"g\",\"h\ti\"");
  EXPECT_EQ(MakeCommaText({""}), "\"\"");
}

TEST(CommaText, RoundTripsAnyList) {
  // The text with a NUL inside is built with its length, as it would otherwise stop there.
  const TStringList lists[] = {
      {"plain"},
      {"two words", "x,y", "say \"hi\"", "\"", ","},
      {""},
      {"a", ""},
      {"", "a"},
      {"", ""},
      {" leading", "trailing ", "line\r\nbreak", std::string("nul\0byte", 8)},
      {"Ärger", "café"},
  };
  for (const auto& items : lists) {
    const std::string text = MakeCommaText(items);
    EXPECT_EQ(ParseCommaText(text), items) << text;
  }
}
