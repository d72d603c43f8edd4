#pragma once
// Reading SQL text without a grammar: statements cut into token lists and
// searched by keyword, literals and bracketed names set aside as references
// and put back, names unquoted, comments removed.
//
// Token lists come from SplitTokens: words and the delimiter tokens " ", "(",
// ")", ",", ";", with an empty token for a CR LF line break. A blank token is
// empty or a single blank. Token positions count from 0; -1 means none.
// Keywords compare without regard to case.
//
// Literal references: entry n of a reference table is written "%s" n "%".
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

struct TSQLCommentSyntax;

// ---- token lists

// A token list or a stretch of one, read in place.
using TTokenView = std::span<const std::string>;

// Appends the tokens of the text. Literals must have been set aside before,
// since a blank inside one would split it. Only CR LF counts as a line break.
void SplitTokens(std::string_view text, TStringList& tokens);

// The length of the delimiter SplitTokens cuts at text[at]: 1 for " ", "(",
// ")", ",", ";", 2 for CR LF, 0 inside a word. Inline: callers ask it for
// every character of a statement.
inline std::size_t TokenDelimiterLength(std::string_view text, std::size_t at) {
  const char c = text[at];
  // Most characters are none of the six: one comparison range rules them out.
  if (static_cast<unsigned char>(c) > ';') return 0;
  if (c == ' ' || c == '(' || c == ')' || c == ',' || c == ';') return 1;
  return c == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 0;
}

// Whether the token is, in any case, the keyword written in capitals: what
// FindToken compares, inline for scans that meet every word of a text.
inline bool IsKeyword(std::string_view token, std::string_view keyword) {
  if (token.size() != keyword.size() || token.empty()) return token.size() == keyword.size();
  if (FoldUpper(token[0]) != static_cast<unsigned char>(keyword[0])) return false;
  for (std::size_t i = 1; i < token.size(); ++i)
    if (FoldUpper(token[i]) != static_cast<unsigned char>(keyword[i])) return false;
  return true;
}

// A negative start is an error of the caller: these four raise
// EVELListIndexError for it instead of reading outside the list.
int FindToken(std::string_view word, int start, TTokenView tokens);
int FindTokenContaining(std::string_view word, int start, TTokenView tokens);
int NextNonBlankIndex(int start, TTokenView tokens);
int IndexAfterToken(std::string_view word, int start, TTokenView tokens);

// These accept -1: the first non-blank token of the list.
int NextNonBlankAfter(int index, TTokenView tokens);
std::string NextTokenText(int index, TTokenView tokens);

// The nearest non-blank token before the last occurrence of the word at or
// before start (0 when only blanks precede it); -1 when the word is missing,
// stands first, or start is negative.
int PreviousNonBlankBefore(std::string_view word, int start, TTokenView tokens);
bool IsFirstToken(std::string_view word, TTokenView tokens);
// Position of the word at parenthesis depth 0 from start on; collected holds
// the tokens before it. -1 (and collected emptied) when it is not found; a
// negative start gives -1 and leaves collected alone.
int CollectUntilToken(std::string_view word, int start, TTokenView tokens, TStringList& collected);
// Where CollectUntilToken stops, without collecting: -1 when the word is not
// found or start is negative.
int FindOutsideParens(std::string_view word, int start, TTokenView tokens);
// Drops blank lines from the end, then from the start.
void TrimBlankLines(TStringList& lines);

// The piece of the text before the earliest delimiter (an earlier list entry
// wins a tie) and that delimiter, or "**" when it is the list's last entry
// (callers put the line break last). The text loses everything through the
// delimiter; without one the piece is the whole text and the delimiter empty.
std::string CutNextToken(std::string& text, const TStringList& delimiters, std::string& delimiter);
// The same without copying the rest: offset (from 0) moves past the delimiter.
std::string CutNextToken(std::string_view text, std::size_t& offset, const TStringList& delimiters,
                         std::string& delimiter);

// ---- literals and names (positions count from 1)

// The first literal quoted by quote[0] at or after start; a doubled quote
// stays in the content. False (content empty) when none is complete.
bool FindQuotedLiteral(std::string_view text, std::string_view quote, long long start, std::string& content,
                       std::size_t& startPos, std::size_t& endPos);
// The first "[" and the first "]" after it; no nesting.
bool FindBracketName(std::string_view text, std::string& name, std::size_t& openPos, std::size_t& closePos);

// Every literal quoted by quote[0], then every bracketed name, moves to the
// table (appended, quotes and brackets kept) and is replaced by a reference.
// A bracketed name is stored as written, with the literals inside it put
// back, so no entry refers to another.
std::string ExtractLiterals(std::string_view text, std::string_view quote, TStringList& table);
// Replaces each reference "%s" digits "%" (either case of s) by its entry,
// once, left to right; inserted text is not searched again. A reference to a
// missing entry is removed; anything else stays as written ("50%Sale%").
std::string ExpandLiteralRefs(std::string_view text, const TStringList& table);

// One pair of enclosing double quotes, single quotes or brackets removed;
// "a"."b" and [a].[b] both give a.b.
std::string UnquoteImportName(std::string_view text);

// ---- comments
// Lines end at CR LF, a lone LF or a lone CR; every result line is followed
// by CR LF. Of the quote and escape arguments only the first character counts.

// Drops "--", "#", "//" and first-word "REM" line comments and "/*...*/" and
// "{...}" blocks outside literals. Lines stay where they were, so line
// numbers still match the source.
std::string StripSQLComments(std::string_view text, std::string_view openQuote, std::string_view closeQuote,
                             std::string_view escape);
// As above, knowing only the comments the syntax names ("--" and "/*...*/"
// always).
std::string StripSQLComments(std::string_view text, std::string_view openQuote, std::string_view closeQuote,
                             std::string_view escape, const TSQLCommentSyntax& syntax);
// Keeps comments; only a doubled quote inside a literal whose escape is its
// own closing quote loses its first half ('it''s' gives 'it's').
std::string StripSQLCommentsForComment(std::string_view text, std::string_view openQuote,
                                       std::string_view closeQuote, std::string_view escape);
// Drops comment blocks with their line breaks and lines that are nothing but
// a line comment, and cuts the other lines before their comment.
std::string RemoveCommentLines(std::string_view text);
// Every block from the opening through the closing marker (any case); knows
// no literals.
std::string RemoveBlockComments(std::string_view openMarker, std::string_view closeMarker, std::string_view text);
// Code with CR LF between its lines (and, when asked, no blanks ending
// them); string literals, quoted names and dollar-quoted bodies keep their
// bytes, line breaks and trailing blanks included, so a routine returns the
// same text after the round trip. A quote inside a comment opens nothing.
std::string CodeLinesToCRLF(std::string_view code, bool trimLineEnds);
// Whether code is a COMMENT ON SCHEMA statement: what a routine that keeps
// a schema's comment holds, which makes no object to drop.
bool CodeSetsSchemaComment(std::string_view code);

// ---- lists
// Where a quoted part ('', "", `` or []) that starts at i ends: the index
// after its closing character; i itself when no quote starts there.
std::size_t SkipSQLQuoted(std::string_view text, std::size_t i);
// The pieces of a column list at the commas outside parentheses and quotes.
TStringList SplitColumnList(std::string_view text);
