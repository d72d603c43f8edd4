#include "targets/zQuoting.h"

namespace {

std::string RemoveQuoteChars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '[' && c != ']' && c != '"' && c != '\'' && c != '`') out += c;
  return out;
}

}  // namespace

std::string StripNameQuotes(std::string_view name) { return RemoveQuoteChars(name); }

std::string QuoteQualifiedName(std::string_view name, std::string_view beginDelimiter,
                               std::string_view endDelimiter) {
  if (name.empty()) return {};
  const std::string stripped = StripNameQuotes(name);
  std::string out(beginDelimiter);
  for (char c : stripped) {
    if (c == '.') {
      out += endDelimiter;
      out += '.';
      out += beginDelimiter;
    } else {
      out += c;
    }
  }
  out += endDelimiter;
  return out;
}
