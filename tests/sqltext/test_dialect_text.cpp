// Code carried from one dialect to another: name delimiters turned where the
// turn is mechanical, literals and comments left as written.
#include <gtest/gtest.h>

#include "sqltext/zDialectText.h"

TEST(ConvertNameDelimiters, BackTicksBecomeDoubleQuotesOutsideLiteralsAndComments) {
  struct Case {
    const char* from;
    const char* to;
    bool changed;
  };
  for (const Case& c : {
           Case{"SELECT `id`, `c`.`name` FROM `customer` `c`", R"(SELECT "id", "c"."name" FROM "customer" "c")", true},
           Case{"SELECT 'it''s `not` a name', `x`", R"(SELECT 'it''s `not` a name', "x")", true},
           Case{R"(SELECT 'a\'`b`', `x`)", R"(SELECT 'a\'`b`', "x")", true},
           Case{"SELECT 1 -- `kept`\nFROM `t` /* `kept` */", "SELECT 1 -- `kept`\nFROM \"t\" /* `kept` */", true},
           Case{"SELECT `a``b`, `say \"hi\"`", R"(SELECT "a`b", "say ""hi""")", true},
           Case{"SELECT \"already\" FROM t", "SELECT \"already\" FROM t", false},
           Case{"SELECT `open", "SELECT `open", false},
       }) {
    bool changed = !c.changed;
    EXPECT_EQ(ConvertNameDelimiters(c.from, "`", "`", "\"", "\"", true, changed), c.to) << c.from;
    EXPECT_EQ(changed, c.changed) << c.from;
  }
  // Dialects that delimit alike change nothing; without backslash escapes a
  // backslash ends no literal early.
  bool changed = true;
  EXPECT_EQ(ConvertNameDelimiters("SELECT \"a\"", "\"", "\"", "\"", "\"", false, changed), "SELECT \"a\"");
  EXPECT_FALSE(changed);
  EXPECT_EQ(ConvertNameDelimiters(R"(SELECT 'C:\', `x`)", "`", "`", "[", "]", false, changed), R"(SELECT 'C:\', [x])");
  EXPECT_TRUE(changed);
}

TEST(ItemsAsLiterals, BareLabelsBecomeLiteralsAndQuotedOnesStay) {
  EXPECT_EQ(ItemsAsLiterals("sad, ok"), "'sad','ok'");
  EXPECT_EQ(ItemsAsLiterals("it's"), "'it''s'");
  EXPECT_EQ(ItemsAsLiterals("'M','F'"), "'M','F'");
  EXPECT_EQ(ItemsAsLiterals(""), "");
}
