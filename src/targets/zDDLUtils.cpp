#include "targets/zDDLUtils.h"

#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"

namespace {

bool InWordList(std::string_view word, const TStringList& words) {
  // An empty item (a blank line of a word file, the tail of a split) is never
  // a keyword; matching it would leave every default unquoted.
  if (word.empty()) return false;
  for (const std::string& w : words)
    if (SameText(w, word)) return true;
  return false;
}

bool IsWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$'; }

// The end of a word starting at at (at itself when none starts there).
std::size_t WordEnd(std::string_view text, std::size_t at) {
  if (at >= text.size() || !IsWordStart(text[at])) return at;
  while (at < text.size() && IsWordChar(text[at])) ++at;
  return at;
}

// The position after the literal quoted by text[at] (a doubled quote stays
// inside); npos when it does not close.
std::size_t LiteralEnd(std::string_view text, std::size_t at) {
  const char quote = text[at];
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) ++i;
      else return i + 1;
    }
  }
  return std::string_view::npos;
}

// The position after the ")" closing the "(" at at, literals skipped; npos
// when it does not close.
std::size_t ParenEnd(std::string_view text, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      i = LiteralEnd(text, i);
      if (i == std::string_view::npos) return i;
      --i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// A literal's prefix is one letter (N'', E'', X'', B'') or a _charset
// introducer.
bool IsLiteralPrefix(std::string_view word) {
  return word.size() <= 1 || (word.front() == '_' && word.size() > 1);
}

}  // namespace

bool IsDefaultExpression(std::string_view value) {
  if (value.empty()) return false;
  if (value.front() == '(') {
    // A stored text such as "(none)" was meant as a literal; SQL in
    // parentheses holds a literal, a call, or starts with a number.
    const std::size_t end = ParenEnd(value, 0);
    if (end == std::string_view::npos) return false;
    const std::string_view inner = TrimView(value.substr(1, end - 2));
    return inner.find_first_of("'\"(") != std::string_view::npos ||
           (!inner.empty() && std::string_view("0123456789+-.").find(inner.front()) != std::string_view::npos);
  }
  const std::size_t wordEnd = WordEnd(value, 0);
  if (wordEnd == 0) return value.front() == '\'' || value.front() == '"';
  if (wordEnd >= value.size()) return false;
  if (value[wordEnd] == '(') return ParenEnd(value, wordEnd) != std::string_view::npos;
  // A word cast to a type (NULL::character varying) is SQL.
  if (value.substr(wordEnd).starts_with("::") && wordEnd + 2 < value.size()) return true;
  return value[wordEnd] == '\'' && IsLiteralPrefix(value.substr(0, wordEnd)) &&
         LiteralEnd(value, wordEnd) != std::string_view::npos;
}

bool IsLoneDefaultLiteral(std::string_view value) {
  if (value.empty()) return false;
  std::size_t at = 0;
  if (value[at] == '-' || value[at] == '+') ++at;
  if (at < value.size() && ((value[at] >= '0' && value[at] <= '9') || value[at] == '.')) {
    const std::size_t end = value.find_first_not_of("0123456789.eE+-", at);
    return end == std::string_view::npos;
  }
  if (at != 0) return false;
  const std::size_t wordEnd = WordEnd(value, 0);
  if (wordEnd == value.size()) return true;
  if (value[wordEnd] != '\'' && value[wordEnd] != '"') return false;
  if (!IsLiteralPrefix(value.substr(0, wordEnd))) return false;
  return LiteralEnd(value, wordEnd) == value.size();
}

std::string QuoteSQLLiteral(const TVELDatabaseSettings& settings, std::string_view text, bool always) {
  if (text.empty() && !always) return {};
  if (!text.empty() && (text.front() == '\'' || text.front() == '"') && text.back() == text.front()) {
    text.remove_prefix(1);
    if (!text.empty()) text.remove_suffix(1);
  }
  return QuoteSQLText(settings, text);
}

std::string QuoteSQLText(const TVELDatabaseSettings& settings, std::string_view text) {
  // QUOTE reads as the double quote when the file leaves it empty; an object
  // filled by hand may still hold nothing.
  const char q = settings.QUOTE.empty() ? '"' : settings.QUOTE.front();
  const std::string doubled = LiteralEscapedChars(settings);
  std::string out(1, q);
  for (char c : text) {
    out += c;
    if (doubled.find(c) != std::string::npos) out += c;
  }
  out += q;
  return out;
}

std::string LiteralEscapedChars(const TVELDatabaseSettings& settings) {
  std::string chars(1, settings.QUOTE.empty() ? '"' : settings.QUOTE.front());
  // MySQL reads a backslash in a literal as an escape: "\'" would end no
  // literal and the text after it would run as SQL. Doubled, it is the
  // backslash itself.
  if (settings.drivername == "mysql") chars += '\\';
  return chars;
}

bool ContainsKeyword(std::string_view text, const TStringList& words) {
  const std::string trimmed = TrimBlanksAndBreaks(text);
  if (trimmed.empty() || words.empty()) return false;
  if (InWordList(text, words)) return true;
  TStringList items;
  SplitByDelimiterList(trimmed, items, {" ", "(", ")", "-"});
  for (const std::string& item : items)
    if (InWordList(item, words)) return true;
  return false;
}

std::string FormatDefaultValue(const TVELDatabaseSettings& settings, std::string_view value, TTypeGroup group) {
  if (value.size() >= 2 && value.front() == '[' && value.back() == ']')
    return std::string(value.substr(1, value.size() - 2));
  if (group == TTypeGroup::ExactNumeric || group == TTypeGroup::ApproximateNumeric) return std::string(value);
  if (ContainsKeyword(value, settings.DefaultKeywords)) return std::string(value);
  if (!value.empty() && (value.front() == '\'' || value.front() == '"')) return std::string(value);
  if (IsDefaultExpression(value)) return std::string(value);
  return QuoteSQLLiteral(settings, value, false);
}
