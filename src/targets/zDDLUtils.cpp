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

}  // namespace

std::string QuoteSQLLiteral(const TVELDatabaseSettings& settings, std::string_view text, bool always) {
  if (text.empty() && !always) return {};
  // QUOTE reads as the double quote when the file leaves it empty; an object
  // filled by hand may still hold nothing.
  const char q = settings.QUOTE.empty() ? '"' : settings.QUOTE.front();
  if (!text.empty() && (text.front() == '\'' || text.front() == '"') && text.back() == text.front()) {
    text.remove_prefix(1);
    if (!text.empty()) text.remove_suffix(1);
  }
  // MySQL reads a backslash in a literal as an escape: "\'" would end no
  // literal and the text after it would run as SQL. Doubled, it is the
  // backslash itself.
  const bool backslashEscapes = settings.drivername == "mysql";
  std::string out(1, q);
  for (char c : text) {
    out += c;
    if (c == q || (backslashEscapes && c == '\\')) out += c;
  }
  out += q;
  return out;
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
  return QuoteSQLLiteral(settings, value, false);
}
