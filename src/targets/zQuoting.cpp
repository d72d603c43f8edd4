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

bool IsDelimiterChar(char c) { return c == '"' || c == '[' || c == ']' || c == '`'; }

// What an earlier quoting left at either end of a part is quoting, not name.
std::string_view WithoutEndDelimiters(std::string_view part) {
  while (!part.empty() && IsDelimiterChar(part.front())) part.remove_prefix(1);
  while (!part.empty() && IsDelimiterChar(part.back())) part.remove_suffix(1);
  return part;
}

// One character of a name inside delimiters: a double quote doubled where
// the delimiters are double quotes, apostrophes only where kept, and the
// other systems' delimiters left out.
void AppendNameCharacter(std::string& out, char c, std::string_view endDelimiter, bool keepApostrophes) {
  if (c == '"') {
    out += endDelimiter == "\"" ? "\"\"" : "\"";
  } else if (c == '\'') {
    if (keepApostrophes) out += c;
  } else if (c != '[' && c != ']' && c != '`') {
    out += c;
  }
}

// One part of a name as the script writes it inside its delimiters: a
// delimiter an earlier quoting left at either end goes, and so do the quote
// characters inside that no delimiter pair carries. A double quote inside
// ("o\"brien") is part of the name, doubled where it is the delimiter, so
// the database gets exactly the model's name.
std::string DelimitedPart(std::string_view part, std::string_view beginDelimiter, std::string_view endDelimiter,
                          bool keepApostrophes) {
  std::string out(beginDelimiter);
  for (char c : WithoutEndDelimiters(part)) AppendNameCharacter(out, c, endDelimiter, keepApostrophes);
  out += endDelimiter;
  return out;
}

// One whole name part: a double quote at one end only is the name's own
// character, since quoting leaves a pair; a part in a pair of double quotes
// is a quoted name, whose doubled quotes are one character each (how a name
// that starts and ends with one is kept).
std::string DelimitedWholePart(std::string_view part, std::string_view beginDelimiter, std::string_view endDelimiter,
                               bool keepApostrophes) {
  const bool paired = part.size() >= 2 && part.front() == '"' && part.back() == '"';
  if (!(paired || part.starts_with('"') || part.ends_with('"')))
    return DelimitedPart(part, beginDelimiter, endDelimiter, keepApostrophes);
  if (paired) part = part.substr(1, part.size() - 2);
  std::string out(beginDelimiter);
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (paired && part[i] == '"' && i + 1 < part.size() && part[i + 1] == '"') ++i;
    AppendNameCharacter(out, part[i], endDelimiter, keepApostrophes);
  }
  out += endDelimiter;
  return out;
}

std::string Quoted(std::string_view name, std::string_view beginDelimiter, std::string_view endDelimiter,
                   bool keepApostrophes) {
  if (name.empty()) return {};
  if (beginDelimiter.empty() && endDelimiter.empty()) return Stripped(name, keepApostrophes);
  // Every dot splits, one that stood inside old delimiters too.
  std::string out;
  for (std::size_t from = 0;;) {
    const std::size_t dot = name.find('.', from);
    const std::string_view part = name.substr(from, dot == std::string_view::npos ? dot : dot - from);
    out += DelimitedPart(part, beginDelimiter, endDelimiter, keepApostrophes);
    if (dot == std::string_view::npos) return out;
    out += '.';
    from = dot + 1;
  }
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
  if (beginDelimiter.empty() && endDelimiter.empty()) return Stripped(name, false);
  return DelimitedWholePart(name, beginDelimiter, endDelimiter, KeepsApostrophes(beginDelimiter, endDelimiter));
}

std::string StripScriptNameQuotes(std::string_view name) { return Stripped(name, true); }

char QuoteCharScriptsDrop(std::string_view name, std::string_view beginDelimiter, std::string_view endDelimiter) {
  const bool delimited = !(beginDelimiter.empty() && endDelimiter.empty());
  const bool keepApostrophes = KeepsApostrophes(beginDelimiter, endDelimiter);
  for (std::size_t from = 0;;) {
    const std::size_t dot = name.find('.', from);
    const std::string_view part = name.substr(from, dot == std::string_view::npos ? dot : dot - from);
    for (char c : WithoutEndDelimiters(part))
      if (c == '[' || c == ']' || c == '`' || (c == '"' && !delimited) || (c == '\'' && !keepApostrophes)) return c;
    if (dot == std::string_view::npos) return '\0';
    from = dot + 1;
  }
}

std::string NameAsStored(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += c;
  }
  return out + "\"";
}

bool IsStoredInQuotes(std::string_view name) {
  if (name.size() < 6 || !name.starts_with("\"\"\"") || !name.ends_with("\"\"\"")) return false;
  // Inside the outer pair every double quote is doubled.
  for (std::size_t i = 1; i + 1 < name.size(); ++i) {
    if (name[i] != '"') continue;
    if (name[i + 1] != '"' || i + 2 >= name.size()) return false;
    ++i;
  }
  return true;
}
