/*
 * Checks how the scanner cuts SQL text into spans of code, line breaks, literals and comments.
 * Spans drives one scanner until Next reports no more and renders the result as a single string,
 * so one comparison covers the order, kind and bounds of the spans. Literal kinds and comment
 * syntax are passed in per scan, and the tests vary them to show which openings count.
 */
#include <gtest/gtest.h>

#include "sqltext/zSQLCommentScanner.h"

namespace {

// Spans as "kind:text" joined by "|"; kinds C code, N line break, L literal
// (with its kind index), M line comment, B block comment.
std::string Spans(std::string_view text, std::vector<TSQLLiteralKind> kinds, TSQLCommentSyntax syntax = {}) {
  TSQLCommentScanner scanner(text, std::move(kinds), syntax);
  std::string out;
  TSQLSpan span;
  while (scanner.Next(span)) {
    // The enum value indexes this string, so the letters must stay in the declaration order of
    // TSQLSpanKind.
    static const char* names = "CNLMB";
    if (!out.empty()) out += "|";
    out += names[static_cast<int>(span.Kind)];
    if (span.Kind == TSQLSpanKind::Literal) out += std::to_string(span.LiteralKind);
    out += ":";
    for (char c : text.substr(span.Begin, span.Length)) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return out;
}

}  // namespace

TEST(SQLCommentScanner, WhateverOpensFirstOwnsTheTextToItsClose) {
  struct Case { const char* text; const char* expected; };
  const Case cases[] = {
      {"a 'b -- c' d", "C:a |L0:'b -- c'|C: d"},
      {"x -- it's\r\n'y'", "C:x |M:-- it's|N:\\r\\n|L0:'y'"},
      {"[a]\"b\"`c`", "L2:[a]|L1:\"b\"|L3:`c`"},
      {"'it''s'", "L0:'it''s'"},
      {"/* 'x */ y", "B:/* 'x */|C: y"},
      {"{ a } b", "B:{ a }|C: b"},
      {"a\nb\rc", "C:a|N:\\n|C:b|N:\\r|C:c"},
      {"'open\r\nrest", "L0:'open\\r\\nrest"},
      {"a /* open", "C:a |B:/* open"},
      {"a # b // c", "C:a |M:# b // c"},
      {"x/y", "C:x/y"},
  };
  for (const auto& c : cases) EXPECT_EQ(Spans(c.text, SQLLiteralKinds()), c.expected) << c.text;
}

TEST(SQLCommentScanner, SyntaxAndEscapeChoices) {
  TSQLCommentSyntax plain;
  plain.BraceBlocks = plain.HashLineComments = plain.SlashLineComments = false;
  EXPECT_EQ(Spans("{a} #b //c", SQLLiteralKinds(), plain), "C:{a} #b //c");

  TSQLCommentSyntax rem;
  rem.Rem = TSQLRemComments::Capitals;
  // Blanks before REM stay a code span of their own. The REM inside THEOREM opens nothing, and
  // lowercase rem is code under Capitals.
  EXPECT_EQ(Spans("  REM x\r\nTHEOREM y\r\nrem z", SQLLiteralKinds(), rem),
            "C:  |M:REM x|N:\\r\\n|C:THEOREM y|N:\\r\\n|C:rem z");
  rem.Rem = TSQLRemComments::AnyCase;
  // The second rem stays code because the end of a literal stands before it on its line.
  EXPECT_EQ(Spans("rem z\r\n'a\r\n' rem", SQLLiteralKinds(), rem), "M:rem z|N:\\r\\n|L0:'a\\r\\n'|C: rem");

  // The preferred kind replaces the default one with the same opening character.
  const auto mysql = SQLLiteralKinds(TSQLLiteralKind{'\'', '\'', '\\'});
  ASSERT_EQ(mysql.size(), 4u);
  EXPECT_EQ(Spans("'a\\'b' 'c\\\\' d", mysql), "L0:'a\\'b'|C: |L0:'c\\\\'|C: d");
  // Without an escape character a doubled quote closes one literal and opens the next, so "a""b"
  // gives two literals, both of kind 0.
  const auto noEscape = std::vector<TSQLLiteralKind>{{'"', '"', '\0'}};
  EXPECT_EQ(Spans("\"a\"\"b\"", noEscape), "L0:\"a\"|L0:\"b\"");
}

TEST(SQLCommentScanner, EscapeStringsTakeBackslashesWhateverTheKind) {
  struct Case { const char* text; const char* expected; };
  const Case cases[] = {
      {"E'it\\'s -- no' x", "C:E|L0:'it\\'s -- no'|C: x"},
      {"e'a''b\\\\' y", "C:e|L0:'a''b\\\\'|C: y"},
      {"(E'\\'')", "C:(E|L0:'\\''|C:)"},
      // A word that ends in E is no prefix: its quote is a plain literal.
      {"TYPE'a\\' 'b'", "C:TYPE|L0:'a\\'|C: |L0:'b'"},
      {"E'open\\'", "C:E|L0:'open\\'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Spans(c.text, SQLLiteralKinds()), c.expected) << c.text;
}
