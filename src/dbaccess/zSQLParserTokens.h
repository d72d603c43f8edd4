#pragma once
// Small readers over the token lists of the script import, shared by its
// units. Positions outside the list read as empty tokens, so the fixed-place
// rules of the parsers never read past either end.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "sqltext/zSQLTextUtils.h"
#include "targets/zDDLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

inline bool IsBlankToken(std::string_view token) { return token.empty() || token == " "; }

inline const std::string& TokenAt(TTokenView tokens, int index) {
  static const std::string kNone;
  return index < 0 || index >= static_cast<int>(tokens.size()) ? kNone : tokens[static_cast<std::size_t>(index)];
}

inline bool TokenIs(TTokenView tokens, int index, std::string_view word) {
  return index >= 0 && index < static_cast<int>(tokens.size()) && SameText(tokens[static_cast<std::size_t>(index)], word);
}

// FindToken that answers -1 for a start of -1 (a missing anchor).
inline int FindTokenAfter(std::string_view word, int start, TTokenView tokens) {
  return start < 0 ? -1 : FindToken(word, start, tokens);
}

// IndexAfterToken from a start of -1 answers -1.
inline int TokenAfterWord(std::string_view word, int start, TTokenView tokens) {
  return start < 0 ? -1 : IndexAfterToken(word, start, tokens);
}

// The count-th non-blank token after index; -1 when the list ends first or
// index is -1.
inline int NonBlankAfter(int index, int count, TTokenView tokens) {
  for (int i = 0; i < count && index >= 0; ++i) index = NextNonBlankAfter(index, tokens);
  return index;
}

// The last non-blank token before index; -1 when there is none.
inline int NonBlankBefore(int index, TTokenView tokens) {
  do --index;
  while (index >= 0 && IsBlankToken(tokens[static_cast<std::size_t>(index)]));
  return std::max(index, -1);
}

// The name of the CONSTRAINT name written right before the clause word at
// clause; -1 when the clause is unnamed. A column may carry several named
// clauses (CONSTRAINT k REFERENCES p CONSTRAINT c CHECK (...)): each name is
// the one before its own clause.
// FOREIGN KEY before REFERENCES belongs to the clause; another clause's
// CONSTRAINT word is no name.
inline int ClauseNameAt(TTokenView tokens, int clause) {
  int name = clause < 0 ? -1 : NonBlankBefore(clause, tokens);
  if (TokenIs(tokens, clause, "REFERENCES") && TokenIs(tokens, name, "KEY") &&
      TokenIs(tokens, NonBlankBefore(name, tokens), "FOREIGN"))
    name = NonBlankBefore(NonBlankBefore(name, tokens), tokens);
  return name >= 0 && !TokenIs(tokens, name, "CONSTRAINT") && TokenIs(tokens, NonBlankBefore(name, tokens), "CONSTRAINT")
             ? name
             : -1;
}

// The non-blank tokens after the "(" at open up to the next ")", without the
// commas; none when open is no "(".
inline TStringList TokensInParens(TTokenView tokens, int open) {
  TStringList names;
  if (!TokenIs(tokens, open, "(")) return names;
  for (int i = open + 1; i < static_cast<int>(tokens.size()) && tokens[static_cast<std::size_t>(i)] != ")"; ++i) {
    const std::string& token = tokens[static_cast<std::size_t>(i)];
    if (!IsBlankToken(token) && token != ",") names.push_back(token);
  }
  return names;
}

// Tokens from..to (both included) as one line: line breaks and runs of
// blanks become one blank.
inline std::string JoinOneLine(TTokenView tokens, int from, int to) {
  std::string text;
  for (int i = std::max(from, 0); i <= to && i < static_cast<int>(tokens.size()); ++i) {
    const std::string& token = tokens[static_cast<std::size_t>(i)];
    if (IsBlankToken(token)) {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += token;
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Index of the ")" that closes the "(" at open (depth counted); -1 when none.
inline int ClosingParen(TTokenView tokens, int open) {
  int depth = 0;
  for (int i = open; i < static_cast<int>(tokens.size()); ++i) {
    const std::string& token = tokens[static_cast<std::size_t>(i)];
    if (token == "(") ++depth;
    else if (token == ")" && --depth == 0) return i;
  }
  return -1;
}

// START [WITH] n and INCREMENT [BY] n among the sequence options of an
// identity written the ISO way (GENERATED ... AS IDENTITY (...)), between the
// "(" at open and its ")". A value not written, or no 32-bit integer, stays.
inline void ReadIdentityOptions(TTokenView tokens, int open, int32_t& seed, int32_t& increment) {
  const int close = TokenIs(tokens, open, "(") ? ClosingParen(tokens, open) : -1;
  auto read = [&](int word, std::string_view filler, int32_t& value) {
    int at = NextNonBlankAfter(word, tokens);
    if (TokenIs(tokens, at, filler)) at = NextNonBlankAfter(at, tokens);
    std::string text = TokenAt(tokens, at);
    if (text == "-" || text == "+") text += TokenAt(tokens, NextNonBlankAfter(at, tokens));
    const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), parsed);
    if (error == std::errc() && end == text.data() + text.size() && first != end) value = parsed;
  };
  for (int i = open + 1; i > 0 && i < close; ++i) {
    if (TokenIs(tokens, i, "START")) read(i, "WITH", seed);
    else if (TokenIs(tokens, i, "INCREMENT")) read(i, "BY", increment);
  }
}

// One pair of parentheses removed when it encloses the whole text, so
// "(a) + (b)" stays as written.
inline std::string StripEnclosingParens(const std::string& text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return text;
  int depth = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0) return text;
  }
  return text.substr(1, text.size() - 2);
}

// A default's parentheses go where they hold one literal alone (SQL Server
// writes ((0))); around an expression one pair stays, since MySQL and SQLite
// take an expression default only in parentheses.
inline std::string DefaultWithoutSpareParens(std::string text) {
  for (;;) {
    std::string inner = StripEnclosingParens(text);
    if (inner == text) return text;
    const bool stillEnclosed = StripEnclosingParens(inner) != inner;
    if (!stillEnclosed && !IsLoneDefaultLiteral(TrimView(inner))) return text;
    text = std::string(TrimView(inner));
  }
}
