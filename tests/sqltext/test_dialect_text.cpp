// Code carried from one dialect to another: name delimiters turned where the
// turn is mechanical, literals and comments left as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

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

// Only a word that stands for a column is delimited: words inside literals,
// comments and delimited names stay, and so do a function's name, a part of
// a qualified name and the type a CAST names.
TEST(DelimitBareNames, DelimitsTheWordsThatNameColumnsOnly) {
  const auto columns = [](std::string_view word) -> std::string {
    for (const char* name : {"Lock", "Name", "Date", "HAS_KEY_"})
      if (word.size() == std::string_view(name).size() &&
          std::equal(word.begin(), word.end(), name, [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return name;
    return {};
  };
  struct Case {
    const char* from;
    const char* to;
  };
  for (const Case& c : {
           Case{"Lock='X'", R"("Lock"='X')"},
           Case{"has_key_ IN (0,1)", R"("HAS_KEY_" IN (0,1))"},
           Case{"lower(name) <> '' AND name <> 'Lock'", R"(lower("Name") <> '' AND "Name" <> 'Lock')"},
           Case{"Date (x) = 1 OR t.Name = 1 OR Name .x = 1", "Date (x) = 1 OR t.Name = 1 OR Name .x = 1"},
           Case{"CAST(Lock AS Date) > Date", R"(CAST("Lock" AS Date) > "Date")"},
           Case{"\"Lock\" = 1 -- Lock\n/* Name */", "\"Lock\" = 1 -- Lock\n/* Name */"},
           Case{"Locked = 1 AND Lock$ = 2 AND _Lock = 3", "Locked = 1 AND Lock$ = 2 AND _Lock = 3"},
           Case{R"('it\'s' = Lock)", R"('it\'s' = "Lock")"},
       }) {
    bool changed = false;
    EXPECT_EQ(DelimitBareNames(c.from, "\"", "\"", true, columns, changed), c.to) << c.from;
    EXPECT_EQ(changed, std::string(c.from) != c.to) << c.from;
  }
  bool changed = false;
  EXPECT_EQ(DelimitBareNames("Name = 1", "[", "]", false, columns, changed), "[Name] = 1");
}

// What an expression uses of a dialect's list: operators only where they
// join two operands, words whole, literal forms by their prefix; nothing
// inside literals, quoted names or comments.
TEST(SyntaxUsed, FindsTheListedOperatorsWordsAndLiteralFormsAnExpressionUses) {
  const std::vector<std::string> list = {"~", "~*", "!~", "!~*", "::", "E'", "$$", "ILIKE", "SIMILAR TO", "||", "`"};
  struct Case {
    const char* text;
    std::vector<std::string> used;
  };
  for (const Case& c : {
           Case{R"(ipi ~ E'^\\d{11}$')", {"~", "E'"}},
           Case{"a !~* 'x' OR b ~* 'y'", {"~*", "!~*"}},
           Case{"(a)::text <> b", {"::"}},
           Case{"x ~'a'", {"~"}},
           Case{"~flags <> 0 AND n = ~0 AND ( ~n) > 1", {}},  // bitwise not
           Case{"name <> '~' AND \"a~b\" = 1 -- x ~ y\n", {}},
           Case{"c /* ILIKE */ <> $body$ x ~ y $body$", {"$$"}},
           Case{"c <> $1", {}},  // a parameter, no dollar quoting
           Case{"c similar  to '[0-9]+' AND d ilike 'a%'", {"ILIKE", "SIMILAR TO"}},
           Case{"similar = 1 AND to_char(x) <> ''", {}},
           Case{"a || b <> '' AND `c` = 1", {"||", "`"}},
           Case{"e'x' = ce AND E = 'x'", {"E'"}},
           Case{"n =~ 2", {}},  // one run of operator characters, no ~ of its own
       }) {
    EXPECT_EQ(SyntaxUsed(c.text, list, false), c.used) << c.text;
  }
  // A backslash escape of the old dialect keeps its literal whole.
  EXPECT_EQ(SyntaxUsed(R"(a <> 'it\'s ~' AND b ~ 'x')", {"~"}, true), std::vector<std::string>{"~"});
  EXPECT_EQ(SyntaxUsed(R"(a <> 'it\'s ~')", {"~"}, true), std::vector<std::string>{});
}

// E'...' as the plain literal of its text, in the new dialect's spelling.
TEST(EscapeLiteralsAsPlain, WritesTheTextOfEscapeLiteralsPlainly) {
  struct Case {
    const char* text;
    bool newBackslashEscapes;
    const char* plain;
  };
  for (const Case& c : {
           Case{"a = E'none'", false, "a = 'none'"},
           Case{R"(a ~ E'^\\d{2}$')", false, R"(a ~ '^\d{2}$')"},
           Case{R"(a ~ E'^\\d{2}$')", true, R"(a ~ '^\\d{2}$')"},
           Case{R"(E'it\'s' || e'\t|\101\x42\u00e9')", false, "'it''s' || '\t|AB\xc3\xa9'"},
           Case{R"(E'\x01' <> E'\q')", false, R"(E'\x01' <> 'q')"},
           Case{"'E''s' <> N'x' AND \"E'\" = 1", false, "'E''s' <> N'x' AND \"E'\" = 1"},
       }) {
    bool changed = false;
    EXPECT_EQ(EscapeLiteralsAsPlain(c.text, false, c.newBackslashEscapes, changed), c.plain) << c.text;
  }
}
