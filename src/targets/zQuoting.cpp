#include "targets/zQuoting.h"

#include "utils/zStringUtils.h"


std::string StripNameQuotes(std::string_view name) { return StripQuoteChars(name); }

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
