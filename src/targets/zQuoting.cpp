#include "targets/zQuoting.h"

#include "utils/zStringUtils.h"


std::string StripNameQuotes(std::string_view name) { return StripQuoteChars(name); }

namespace {

bool KeepsApostrophes(std::string_view beginDelimiter, std::string_view endDelimiter) {
  return !(beginDelimiter.empty() && endDelimiter.empty()) && beginDelimiter != "'" && endDelimiter != "'";
}

std::string Stripped(std::string_view name, bool keepApostrophes) {
  if (!keepApostrophes) return StripNameQuotes(name);
  std::string out;
  out.reserve(name.size());
  for (std::size_t from = 0;;) {
    const std::size_t at = name.find('\'', from);
    out += StripNameQuotes(name.substr(from, at == std::string_view::npos ? at : at - from));
    if (at == std::string_view::npos) return out;
    out += '\'';
    from = at + 1;
  }
}

std::string Quoted(std::string_view name, std::string_view beginDelimiter, std::string_view endDelimiter,
                   bool keepApostrophes) {
  if (name.empty()) return {};
  const std::string stripped = Stripped(name, keepApostrophes);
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

}  // namespace

std::string QuoteQualifiedName(std::string_view name, std::string_view beginDelimiter,
                               std::string_view endDelimiter) {
  return Quoted(name, beginDelimiter, endDelimiter, false);
}

std::string QuoteScriptName(std::string_view name, std::string_view beginDelimiter, std::string_view endDelimiter) {
  return Quoted(name, beginDelimiter, endDelimiter, KeepsApostrophes(beginDelimiter, endDelimiter));
}

std::string QuoteScriptNamePart(std::string_view name, std::string_view beginDelimiter,
                                std::string_view endDelimiter) {
  if (name.empty()) return {};
  return std::string(beginDelimiter) + Stripped(name, KeepsApostrophes(beginDelimiter, endDelimiter)) +
         std::string(endDelimiter);
}

std::string StripScriptNameQuotes(std::string_view name) { return Stripped(name, true); }
