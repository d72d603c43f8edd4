#include <gtest/gtest.h>

#include "targets/zDatabaseSettings.h"
#include "targets/zQuoting.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

TEST(Quoting, StripNameQuotesRemovesEveryDelimiter) {
  struct Case { const char* name; const char* expected; };
  const Case cases[] = {
      {"O'Brien", "OBrien"}, {"[dbo].[x]", "dbo.x"}, {"\"a\"`b`'c'[d]", "abcd"},
      {"plain.name", "plain.name"}, {"", ""}, {"[]\"'`", ""}, {"a b", "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripNameQuotes(c.name), c.expected) << c.name;
}

TEST(Quoting, QuoteQualifiedNameQuotesEachPart) {
  struct Case { const char* name; const char* begin; const char* end; const char* expected; };
  const Case cases[] = {
      {"schema.table", "[", "]", "[schema].[table]"},
      {"a.b.c", "\"", "\"", "\"a\".\"b\".\"c\""},
      {"[dbo].[x]", "\"", "\"", "\"dbo\".\"x\""},  // old delimiters replaced, not doubled
      {"\"a.b\"", "\"", "\"", "\"a\".\"b\""},      // a dot inside old delimiters still splits
      {"O'Brien", "`", "`", "`OBrien`"},
      {"", "[", "]", ""},
      {"[]\"`'", "[", "]", "[]"},                  // only delimiters
      {"[dbo].[x]", "", "", "dbo.x"},
      {"x.", "[", "]", "[x].[]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuoteQualifiedName(c.name, c.begin, c.end), c.expected) << c.name << " " << c.begin << c.end;
}

// A name written into a script keeps its apostrophes inside delimiters; the
// delimiters it carried go as they do for any quoting.
TEST(Quoting, AScriptNameKeepsItsApostrophes) {
  struct Case { const char* name; const char* begin; const char* end; const char* expected; };
  const Case cases[] = {
      {"O'Brien", "`", "`", "`O'Brien`"},
      {"[s].[o'k]", "\"", "\"", "\"s\".\"o'k\""},
      {"'x'", "[", "]", "['x']"},
      {"O'Brien", "", "", "OBrien"},  // bare, it could not hold one
      {"", "\"", "\"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuoteScriptName(c.name, c.begin, c.end), c.expected) << c.name << " " << c.begin << c.end;
  EXPECT_EQ(QuoteScriptNamePart("\"a.b'\"", "\"", "\""), "\"a.b'\"");
}

TEST(Quoting, NamesReadFromADatabaseKeepTheirQuotesInTheTargetsDelimiters) {
  TVELDatabaseSettings brackets;
  brackets.DELIMITERDMLBEGIN = "[";
  brackets.DELIMITERDMLEND = "]";
  EXPECT_EQ(Fmt("SELECT * FROM %I", brackets.DMLIdentifier("Order]s.2024")), "SELECT * FROM [Order]]s.2024]");
  TVELDatabaseSettings none;
  EXPECT_EQ(Fmt("SELECT * FROM %I", none.DMLIdentifier("orders")), "SELECT * FROM orders");
  EXPECT_THROW(Fmt("SELECT * FROM %I", none.DMLIdentifier("x; DROP TABLE y")), EVELError);
}

// A double quote inside a name is part of it: doubled inside double quotes,
// as it is inside other delimiters, so the database gets the model's name.
// What no delimiter pair can carry is named, for the name check to refuse.
TEST(Quoting, ADoubleQuoteInsideANameIsKeptAndWhatCannotBeCarriedIsNamed) {
  struct Case { const char* name; const char* begin; const char* end; const char* quoted; char dropped; };
  const Case cases[] = {
      {"o\"brien", "\"", "\"", "\"o\"\"brien\"", '\0'},
      {"hr.o\"brien", "\"", "\"", "\"hr\".\"o\"\"brien\"", '\0'},
      {"o\"brien", "`", "`", "`o\"brien`", '\0'},
      {"o\"brien", "[", "]", "[o\"brien]", '\0'},
      {"o\"brien", "", "", "obrien", '"'},
      {"\"Order\"", "\"", "\"", "\"Order\"", '\0'},
      {"a[1]b", "\"", "\"", "\"a1b\"", '['},
      {"q`x", "\"", "\"", "\"qx\"", '`'},
      {"it's", "'", "'", "'its'", '\''},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteScriptName(c.name, c.begin, c.end), c.quoted) << c.name << " " << c.begin << c.end;
    EXPECT_EQ(QuoteCharScriptsDrop(c.name, c.begin, c.end), c.dropped) << c.name << " " << c.begin << c.end;
  }
}

// A whole name part: quoting leaves a pair of double quotes, so one at a
// single end is the name's own; inside a pair, doubled quotes are one each.
TEST(Quoting, ADoubleQuoteAtOneEndOfANamePartIsTheNames) {
  struct Case { const char* name; const char* quoted; };
  const Case cases[] = {
      {"\"lead", "\"\"\"lead\""}, {"trail\"", "\"trail\"\"\""}, {"\"", "\"\"\"\""},
      {"\"Order\"", "\"Order\""}, {"\"\"\"both\"\"\"", "\"\"\"both\"\"\""}, {"\"o\"\"k\"", "\"o\"\"k\""},
      {"plain", "\"plain\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteScriptNamePart(c.name, "\"", "\""), c.quoted) << c.name;
  EXPECT_EQ(QuoteScriptNamePart("\"lead", "[", "]"), "[\"lead]");
}

// A name's own text as the model keeps it: only a text in a pair of double
// quotes, which would read as a quoted name, is kept quoted, and a script
// writes each kept name back as that same text.
TEST(Quoting, ANameInDoubleQuotesOfItsOwnIsKeptQuoted) {
  struct Case { const char* text; const char* stored; const char* quoted; };
  const Case cases[] = {
      {"\"abc\"", "\"\"\"abc\"\"\"", "\"\"\"abc\"\"\""},
      {"\"a\"b\"", "\"\"\"a\"\"b\"\"\"", "\"\"\"a\"\"b\"\"\""},
      {"\"\"", "\"\"\"\"\"\"", "\"\"\"\"\"\""},
      {"\"", "\"", "\"\"\"\""},
      {"\"lead", "\"lead", "\"\"\"lead\""},
      {"trail\"", "trail\"", "\"trail\"\"\""},
      {"Order", "Order", "\"Order\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameAsStored(c.text), c.stored) << c.text;
    EXPECT_EQ(QuoteScriptNamePart(NameAsStored(c.text), "\"", "\""), c.quoted) << c.text;
  }
  // What decides that a name without a schema is one part.
  EXPECT_TRUE(IsStoredInQuotes("\"\"\"abc\"\"\""));
  EXPECT_TRUE(IsStoredInQuotes("\"\"\"a\"\"b\"\"\""));
  EXPECT_FALSE(IsStoredInQuotes("\"Order\""));
  EXPECT_FALSE(IsStoredInQuotes("\"\"\"s\".\"t\"\"\""));
  EXPECT_FALSE(IsStoredInQuotes("\"dbo\".\"T\""));
}
