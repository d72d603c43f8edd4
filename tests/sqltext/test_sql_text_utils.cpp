/*
 * Pins down the text helpers that split SQL into token lists, search those lists, set literals
 * aside and strip comments. Most tests run a table of inputs against exact outputs, with token
 * lists rendered in brackets so that blank and empty tokens show up in a failure. The search tests
 * work on lists made by SplitTokens, so their expected indices count blanks and the empty tokens
 * for line breaks. ExtractLiterals and ExpandLiteralRefs are tested as a pair that shares a table:
 * the first fills it, the second reads it by number.
 */
#include <gtest/gtest.h>

#include "sqltext/zSQLTextUtils.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"

namespace {

TStringList Tokens(std::string_view text) {
  TStringList tokens;
  SplitTokens(text, tokens);
  return tokens;
}

std::string Show(const TStringList& list) {
  std::string s;
  for (const auto& item : list) s += "[" + item + "]";
  return s;
}

}  // namespace

// ---------------------------------------------------------------- token lists

TEST(SplitTokens, DelimitersBecomeTokensAndLineBreaksEmptyOnes) {
  struct Case { const char* text; const char* expected; };
  // Text that ends in a word gets two empty tokens at its end, text that ends in a delimiter only
  // one: "a b" closes with [b][][], "x)" with [)][]. Empty text still gives one empty token, so
  // the list is not empty.
  const Case cases[] = {
      {"CREATE TABLE t (a INT)", "[CREATE][ ][TABLE][ ][t][ ][(][a][ ][INT][)][]"},
      {"a b", "[a][ ][b][][]"},
      {"x)", "[x][)][]"},
      {"a  b;", "[a][ ][ ][b][;][]"},
      {"a\r\nb", "[a][][b][][]"},
      {"a\nb", "[a\nb][][]"},  // only CR LF breaks a line here
      {"f(x,y)", "[f][(][x][,][y][)][]"},
      {"", "[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(Tokens(c.text)), c.expected) << c.text;

  // SplitTokens appends and keeps what the list already holds, so a caller that reuses a list has
  // to clear it first.
  TStringList appended{"keep"};
  SplitTokens("a", appended);
  EXPECT_EQ(Show(appended), "[keep][a][][]");
}

TEST(CutNextToken, EarliestDelimiterWinsAndTheLastIsTheLineBreakMarker) {
  const TStringList delimiters{"ab", "b", "\r\n"};
  std::string text = "xabyb\r\nz";
  std::string delimiter;
  // In "xabyb" the entry "ab" starts at index 1 and "b" at index 2, so the cut falls at "ab". The
  // text is shortened in place to what follows the delimiter.
  EXPECT_EQ(CutNextToken(text, delimiters, delimiter), "x");
  EXPECT_EQ(delimiter, "ab");  // tie at the same position: the earlier entry
  EXPECT_EQ(text, "yb\r\nz");
  EXPECT_EQ(CutNextToken(text, delimiters, delimiter), "y");
  EXPECT_EQ(delimiter, "b");
  // The remaining text starts with CR LF, so the token is empty. The last list entry is reported
  // as "**" and not as itself, which lets a caller tell a line break from other delimiters.
  EXPECT_EQ(CutNextToken(text, delimiters, delimiter), "");
  EXPECT_EQ(delimiter, "**");
  // With no delimiter left the whole rest is the token, and both the delimiter and the text become
  // empty. A loop over the text can end on that.
  EXPECT_EQ(CutNextToken(text, delimiters, delimiter), "z");
  EXPECT_EQ(delimiter, "");
  EXPECT_EQ(text, "");
}

TEST(TokenSearch, FindsWordsByWholeTokensIgnoringCase) {
  // The indices below count every token: CREATE 0, blank 1, TABLE 2, blank 3, t 4, blank 5, ( 6, a
  // 7, blank 8, INT 9, ) 10 and an empty token 11.
  const TStringList t = Tokens("CREATE TABLE t (a INT)");
  EXPECT_EQ(FindToken("table", 0, t), 2);
  EXPECT_EQ(FindToken("TABLE", 3, t), -1);
  // A start beyond the list means "not found" here, while a negative start throws.
  EXPECT_EQ(FindToken("TABLE", 99, t), -1);
  EXPECT_EQ(FindTokenContaining("ABL", 0, t), 2);
  EXPECT_EQ(FindTokenContaining("xyz", 0, t), -1);
  EXPECT_EQ(NextNonBlankIndex(1, t), 2);
  EXPECT_EQ(NextNonBlankIndex(11, t), -1);
  // This search begins one past the given index, so -1 is a valid start that means "from the first
  // token"; from 2 it skips the blank at 3 and gives 4.
  EXPECT_EQ(NextNonBlankAfter(-1, t), 0);
  EXPECT_EQ(NextNonBlankAfter(2, t), 4);
  EXPECT_EQ(NextTokenText(2, t), "t");
  EXPECT_EQ(NextTokenText(10, t), "");
  EXPECT_EQ(IndexAfterToken("table", 0, t), 4);
  EXPECT_EQ(IndexAfterToken("INT", 0, t), 10);
  EXPECT_EQ(IndexAfterToken("missing", 0, t), -1);
  EXPECT_EQ(IndexAfterToken("TABLE", 0, Tokens("CREATE TABLE")), -1);  // nothing non-blank after it
  EXPECT_TRUE(IsFirstToken("create", Tokens("  create x")));
  EXPECT_FALSE(IsFirstToken("x", Tokens("  create x")));
  // An empty word does not match blank tokens, so a list of blanks has no first token.
  EXPECT_FALSE(IsFirstToken("", TStringList{"", " "}));
}

TEST(TokenSearch, NegativeStartIsRefusedWithoutReadingOutOfRange) {
  const TStringList t = Tokens("a b");
  EXPECT_THROW(FindToken("a", -1, t), EVELListIndexError);
  EXPECT_THROW(FindTokenContaining("a", -2, t), EVELListIndexError);
  EXPECT_THROW(NextNonBlankIndex(-1, t), EVELListIndexError);
  EXPECT_THROW(IndexAfterToken("a", -1, t), EVELListIndexError);
  EXPECT_THROW(NextNonBlankAfter(-2, t), EVELListIndexError);
  // These take -1 as "none".
  TStringList out{"untouched"};
  // With -1 as the start the output list is left as it was. A search that starts properly and
  // fails empties it instead, as the missing token in CollectUntilToken's own test shows.
  EXPECT_EQ(CollectUntilToken(")", -1, t, out), -1);
  EXPECT_EQ(Show(out), "[untouched]");
  EXPECT_EQ(PreviousNonBlankBefore("b", -1, t), -1);
}

TEST(TokenSearch, PreviousNonBlankBefore) {
  const TStringList t = Tokens("x  IN  y IN");  // x, " ", " ", IN, " ", " ", y, " ", IN, "", ""
  EXPECT_EQ(PreviousNonBlankBefore("in", 10, t), 6);  // the last IN at or before 10
  // From index 5 the search goes back to the IN at 3, then over the blanks at 2 and 1 to x at 0.
  EXPECT_EQ(PreviousNonBlankBefore("in", 5, t), 0);
  // A start beyond the list is accepted and gives the same result as starting at its last token.
  EXPECT_EQ(PreviousNonBlankBefore("in", 99, t), 6);
  EXPECT_EQ(PreviousNonBlankBefore("x", 10, t), -1);  // found only at position 0
  EXPECT_EQ(PreviousNonBlankBefore("none", 10, t), -1);
  // The result is 0 although entry 0 is itself blank, so 0 does not prove that a word was found;
  // the entry has to be looked at.
  EXPECT_EQ(PreviousNonBlankBefore("IN", 10, TStringList{" ", "", "IN"}), 0);  // only blanks before it
}

TEST(TokenSearch, CollectUntilTokenStopsAtDepthZero) {
  const TStringList t = Tokens("(a, (b, c)), d");
  TStringList out{"stale"};
  // The start lies inside the outer parenthesis. The "(" at 4 raises the depth, the ")" at 9
  // lowers it again and is collected, and the ")" at 10 ends the search without being collected.
  EXPECT_EQ(CollectUntilToken(")", 1, t, out), 10);
  EXPECT_EQ(Show(out), "[a][,][ ][(][b][,][ ][c][)]");
  EXPECT_EQ(CollectUntilToken("missing", 1, t, out), -1);
  EXPECT_TRUE(out.empty());
}

TEST(TrimBlankLines, DropsBlankLinesAtBothEndsOnly) {
  TStringList lines{"", "  ", "a", " ", "b", "\t", ""};
  TrimBlankLines(lines);
  EXPECT_EQ(Show(lines), "[a][ ][b]");
  TStringList blank{"", " ", "   "};
  // With no text line to stop at, trimming has to end at an empty list.
  TrimBlankLines(blank);
  EXPECT_TRUE(blank.empty());
}

// ---------------------------------------------------------------- literals

TEST(Literals, FindQuotedLiteralKeepsDoubledQuotes) {
  std::string content;
  std::size_t b = 0, e = 0;
  // Counted from 1, b is the position of the opening quote and e that of the closing one, here
  // characters 3 and 9. The content keeps its doubled quote as written.
  ASSERT_TRUE(FindQuotedLiteral("x 'it''s' y", "'", 0, content, b, e));
  EXPECT_EQ(content, "it''s");
  EXPECT_EQ(b, 3u);
  EXPECT_EQ(e, 9u);
  ASSERT_TRUE(FindQuotedLiteral("'a' 'b'", "'", 2, content, b, e));
  EXPECT_EQ(content, " ");  // from position 2 the first quote is the closing one of 'a'
  // A failed search clears the content, so nothing is left over from the call before.
  EXPECT_FALSE(FindQuotedLiteral("x 'abc", "'", 1, content, b, e));
  EXPECT_EQ(content, "");
  EXPECT_FALSE(FindQuotedLiteral("'a'", "", 1, content, b, e));

  std::string name;
  // Brackets do not nest: the second "[" is part of the name and the first "]" ends it, at
  // character 8 counted from 1.
  ASSERT_TRUE(FindBracketName("x [a [b] c]", name, b, e));
  EXPECT_EQ(name, "a [b");
  EXPECT_EQ(b, 3u);
  EXPECT_EQ(e, 8u);
  EXPECT_FALSE(FindBracketName("x ] [y", name, b, e));
}

TEST(Literals, ExtractLiteralsSetsLiteralsAndNamesAside) {
  TStringList table{"earlier"};
  // The number in a reference is the index in the table. One entry is already there, so the first
  // literal becomes %s1%.
  EXPECT_EQ(ExtractLiterals("x = 'it''s'", "'", table), "x = %s1%");
  EXPECT_EQ(Show(table), "[earlier]['it''s']");

  table.clear();
  // A literal that is never closed stays in the text and adds no entry.
  EXPECT_EQ(ExtractLiterals("x = 'abc", "'", table), "x = 'abc");
  EXPECT_TRUE(table.empty());

  table.clear();
  // Quoted literals are numbered before bracketed names, so the name at the front of the text gets
  // the last number. "c" stays in place because only the single quote was asked for.
  EXPECT_EQ(ExtractLiterals("[My Table].\"c\" = 'a''' 'b'", "'", table), "%s2%.\"c\" = %s0% %s1%");
  EXPECT_EQ(Show(table), "['a''']['b'][[My Table]]");

  // A bracketed name holding a literal is stored as written.
  table.clear();
  // 'b' takes entry 0 and 'd' entry 1 before the whole name is stored as entry 2. Nothing in the
  // text refers to entry 0 any more, so the table can hold more entries than the text has
  // references.
  EXPECT_EQ(ExtractLiterals("[a 'b' c] = 'd'", "'", table), "%s2% = %s1%");
  EXPECT_EQ(table[2], "[a 'b' c]");
}

TEST(Literals, ExpandLiteralRefsGivesBackExactlyWhatWasSetAside) {
  const char* texts[] = {
      "x = 'it''s'",
      "[a 'b' c] = 'd'",
      "'50%Sale%' LIKE x",
      "'%s0%' || '%S1%'",  // literals that look like references
      "[%s0%] 'a'",
      "x = 'abc",
      "'a' 'b' [c] [d]",
      "100%s free %s12 %s%",
  };
  for (const char* text : texts) {
    TStringList table;
    const std::string extracted = ExtractLiterals(text, "'", table);
    EXPECT_EQ(ExpandLiteralRefs(extracted, table), text) << text;
  }
}

TEST(Literals, OnlyWellFormedReferencesExpand) {
  const TStringList table{"'a'", "%s0%"};
  struct Case { const char* text; const char* expected; };
  // A reference is %s or %S, digits and a closing %. Anything else stays as text: in "%s%s0%" the
  // first %s has no digits, so only the %s0% after it expands. A number too long for a 64-bit
  // integer counts as a missing entry.
  const Case cases[] = {
      {"%s0% = %S1%", "'a' = %s0%"},  // inserted text is not searched again
      {"%s7%", ""},                    // a missing entry goes
      {"%s99999999999999999999%", ""},
      {"50%Sale%", "50%Sale%"},
      {"%S no close", "%S no close"},
      {"%s%s0%", "%s'a'"},
      {"%sx%", "%sx%"},
      {"%s-1%", "%s-1%"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandLiteralRefs(c.text, table), c.expected) << c.text;
}

TEST(UnquoteImportName, RemovesOnePairOfQuotesOrBrackets) {
  struct Case { const char* text; const char* expected; };
  // Quotes around a dot go together with the outer ones. In the case with single quotes inside
  // double quotes both layers go, while a lone quote is no pair and stays.
  const Case cases[] = {
      {"[dbo].[t]", "dbo.t"}, {"\"a\".\"b\"", "a.b"}, {"'a'.'b'", "a.b"}, {"\"a b\"", "a b"},
      {"'x'", "x"},           {"[x]", "x"},           {"plain", "plain"},  {"\"", "\""},
      {"\"'x'\"", "x"},       {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UnquoteImportName(c.text), c.expected) << c.text;
}

// ---------------------------------------------------------------- comments

TEST(StripSQLComments, RemovesCommentsOutsideLiterals) {
  struct Case { const char* text; const char* expected; };
  // Each line comes back ending in CR LF, even if the last one had no break, but empty text stays
  // empty. Line breaks inside a block comment are kept, so the lines after it keep their numbers.
  const Case cases[] = {
      {"a -- c\r\nb", "a \r\nb\r\n"},
      {"'--' x", "'--' x\r\n"},
      {"SELECT x FROM \"http://host\" // c", "SELECT x FROM \"http://host\" \r\n"},
      {"x THEOREM y", "x THEOREM y\r\n"},
      {"  REM note\r\nx", "  \r\nx\r\n"},
      {"REM note", "\r\n"},
      {"x REM note", "x REM note\r\n"},
      {"Rem note", "Rem note\r\n"},
      {"REM ", "REM \r\n"},  // a comment needs text after the marker
      {"a /* one\r\ntwo */ b", "a \r\n b\r\n"},
      {"a { x } b # c", "a  b \r\n"},
      {"a /* {x} */ b", "a  b\r\n"},
      {"a // b", "a \r\n"},
      {"'it''s' -- x", "'it''s' \r\n"},
      {"'multi\r\nline -- kept' -- gone", "'multi\r\nline -- kept' \r\n"},
      {"a\nb\rc\r\n", "a\r\nb\r\nc\r\n"},
      {"", ""},
      {"/* never closed\r\nstill comment", "\r\n\r\n"},
  };
  // The arguments are the opening quote, the closing quote and the escape character; a quote as
  // its own escape means that doubling it keeps the literal open.
  for (const auto& c : cases) EXPECT_EQ(StripSQLComments(c.text, "'", "'", "'"), c.expected) << c.text;
}

TEST(StripSQLComments, TextWithoutCommentsComesBackWithItsLineBreaksNormalised) {
  // Texts that are CR LF text but for one break, wherever it stands: inside a
  // literal, at either end, or a CR and an LF in the wrong order.
  const char* const texts[] = {
      "a\r\nb\r\n",       "a\r\nb",         "a\r\nb\r",     "\na\r\n",        "a\r\r\nb\r\n",
      "a\n\rb\r\n",       "a\r\n\nb\r\n",  "'x\ry'\r\n",  "'x\ny'\r\nz\r\n", "\r\n",
      "\r",              "\n",            "\r\n\r\n",    "x\r\n\r",        "'a\r\nb'\r\n"};
  // None of these texts holds a comment, so plain line break normalisation is the full expected
  // result.
  for (const char* text : texts)
    EXPECT_EQ(StripSQLComments(text, "'", "'", "'"), NormalizeLineBreaks(text)) << testing::PrintToString(text);
}

TEST(StripSQLComments, EveryLiteralKindOwnsItsText) {
  // RemoveCommentLines also drops a line that is nothing but a comment.
  struct Case { const char* text; const char* stripped; const char* removed; };
  // A null third field means that both functions give the same text. In the "don't" case the
  // apostrophe belongs to a comment; if it opened a literal, the comment on the next line would be
  // kept.
  const Case cases[] = {
      {"'--TBH--' x", "'--TBH--' x\r\n", nullptr},
      {"[a--b] x", "[a--b] x\r\n", nullptr},
      {"`x#y` z", "`x#y` z\r\n", nullptr},
      {"'3.5\" disk' -- c", "'3.5\" disk' \r\n", nullptr},
      {"-- don't\r\na -- c", "\r\na \r\n", "a \r\n"},
      {"\"a/*b\" /* c */", "\"a/*b\" \r\n", nullptr},
  };
  for (const auto& c : cases) {
    // Only the double quote is passed as a literal quote, yet single quotes, brackets and
    // backticks protect their text as well.
    EXPECT_EQ(StripSQLComments(c.text, "\"", "\"", "'"), c.stripped) << c.text;
    EXPECT_EQ(RemoveCommentLines(c.text), c.removed ? c.removed : c.stripped) << c.text;
  }
}

TEST(StripSQLComments, QuoteArgumentsKeepTheirEscapeRule) {
  // A backslash escape: the escaped quote and an escaped backslash both stay inside.
  EXPECT_EQ(StripSQLComments("'a\\' -- b' -- c", "'", "'", "\\"), "'a\\' -- b' \r\n");
  EXPECT_EQ(StripSQLComments("'a\\\\' -- c", "'", "'", "\\"), "'a\\\\' \r\n");
  // A multi-line literal may close in the first column of a line.
  EXPECT_EQ(StripSQLComments("'a\r\n' -- c", "'", "'", "\\"), "'a\r\n' \r\n");
  // Unlike StripSQLComments this call leaves comments in place. It halves doubled quotes inside
  // literals, so 'it''s' becomes 'it's' while don''t in the comment is untouched. With a backslash
  // as the escape, doubled quotes stay too.
  EXPECT_EQ(StripSQLCommentsForComment("x = 'it''s' -- don''t", "'", "'", "'"), "x = 'it's' -- don''t\r\n");
  EXPECT_EQ(StripSQLCommentsForComment("'a\\'b''c'", "'", "'", "\\"), "'a\\'b''c'\r\n");
  EXPECT_EQ(StripSQLCommentsForComment("'''' /* 'x'' */", "'", "'", "'"), "''' /* 'x'' */\r\n");
}

TEST(RemoveCommentLines, DropsCommentLinesAndCutsTails) {
  struct Case { const char* text; const char* expected; };
  // A line is dropped with its break only if cutting the comment leaves nothing: "-- whole" goes,
  // "  -- indented" stays as two blanks, and a line that was empty from the start is kept. A block
  // comment over two lines joins them, so line numbers can shift, unlike with StripSQLComments.
  const Case cases[] = {
      {"SELECT a -- c\r\n-- whole\r\nFROM t /* b */", "SELECT a \r\nFROM t \r\n"},
      {"a\r\n# x\r\n// y\r\nrem z\r\nb", "a\r\nb\r\n"},
      {"  -- indented\r\nb", "  \r\nb\r\n"},
      {"SELECT lorem FROM t", "SELECT lorem FROM t\r\n"},
      {"  rem note\r\nb", "  \r\nb\r\n"},
      {"a /* x\r\ny */ b", "a  b\r\n"},
      {"/* x */-- y\r\nb", "b\r\n"},
      {"a { x\r\n} b", "a  b\r\n"},
      {"\r\nb", "\r\nb\r\n"},
      {"-- only", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveCommentLines(c.text), c.expected) << c.text;
}

TEST(RemoveBlockComments, RemovesMarkedBlocksWithoutKnowingLiterals) {
  EXPECT_EQ(RemoveBlockComments("/*", "*/", "a /* x */ b /* y */ c"), "a  b  c");
  EXPECT_EQ(RemoveBlockComments("/*", "*/", "a /*/ b"), "a  b");
  EXPECT_EQ(RemoveBlockComments("/*", "*/", "a /* open"), "a /* open");
  EXPECT_EQ(RemoveBlockComments("(*", "*)", "a (* x *) b"), "a  b");
  // Markers are plain strings matched without regard to case.
  EXPECT_EQ(RemoveBlockComments("BEGIN", "END", "x begin y end z"), "x  z");
  EXPECT_EQ(RemoveBlockComments("/*", "*/", "a //* x */* y */ b"), "a  b");  // a marker joined by a removal
  EXPECT_EQ(RemoveBlockComments("", "*/", "a */"), "a */");
}
