#include "sqltext/zDialectText.h"

#include <cctype>

#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

// Where a literal in apostrophes that opens at i ends (after its closing
// apostrophe); a doubled apostrophe and, where the dialect has them,
// backslash escapes stay inside.
std::size_t LiteralEnd(std::string_view text, std::size_t i, bool backslashEscapes) {
  for (std::size_t j = i + 1; j < text.size(); ++j) {
    if (backslashEscapes && text[j] == '\\') {
      ++j;
      continue;
    }
    if (text[j] != '\'') continue;
    if (j + 1 < text.size() && text[j + 1] == '\'') {
      ++j;
      continue;
    }
    return j + 1;
  }
  return text.size();
}

bool BareNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool BareNameChar(char c) { return BareNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$'; }

// The name between delimiters, a closing delimiter inside it doubled.
std::string Delimited(std::string_view name, std::string_view begin, std::string_view end) {
  std::string out(begin);
  for (std::size_t k = 0; k < name.size();) {
    if (!end.empty() && name.substr(k).starts_with(end)) {
      out.append(end);
      out.append(end);
      k += end.size();
    } else {
      out += name[k++];
    }
  }
  out.append(end);
  return out;
}

}  // namespace

std::string ConvertNameDelimiters(std::string_view text, std::string_view oldBegin, std::string_view oldEnd,
                                  std::string_view newBegin, std::string_view newEnd, bool backslashEscapes,
                                  bool& changed) {
  changed = false;
  if (oldBegin.empty() || oldEnd.empty() || newBegin.empty() || newEnd.empty() ||
      (oldBegin == newBegin && oldEnd == newEnd))
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("--")) {
      const std::size_t end = text.find('\n', i);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      out.append(text.substr(i, stop - i));
      i = stop;
    } else if (rest.starts_with("/*")) {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end + 2;
      out.append(text.substr(i, stop - i));
      i = stop;
    } else if (text[i] == '\'') {
      const std::size_t stop = LiteralEnd(text, i, backslashEscapes);
      out.append(text.substr(i, stop - i));
      i = stop;
    } else if (rest.starts_with(oldBegin)) {
      // The name up to its closing delimiter; a doubled one is part of it.
      std::string name;
      std::size_t j = i + oldBegin.size();
      bool closed = false;
      while (j < text.size()) {
        if (text.substr(j).starts_with(oldEnd)) {
          if (oldBegin == oldEnd && text.substr(j + oldEnd.size()).starts_with(oldEnd)) {
            name.append(oldEnd);
            j += 2 * oldEnd.size();
            continue;
          }
          j += oldEnd.size();
          closed = true;
          break;
        }
        name += text[j++];
      }
      if (!closed) {
        // An unclosed name is no mechanical case: the rest stays as written.
        out.append(text.substr(i));
        break;
      }
      out.append(newBegin);
      for (std::size_t k = 0; k < name.size();) {
        if (std::string_view(name).substr(k).starts_with(newEnd)) {
          out.append(newEnd);
          out.append(newEnd);
          k += newEnd.size();
        } else {
          out += name[k++];
        }
      }
      out.append(newEnd);
      changed = true;
      i = j;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string DelimitBareNames(std::string_view text, std::string_view begin, std::string_view end,
                             bool backslashEscapes, const std::function<std::string(std::string_view)>& nameFor,
                             bool& changed) {
  changed = false;
  if (begin.empty() || end.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // The last word outside literals and names, to know a type after AS.
  std::string_view previousWord;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    std::size_t stop = i;
    if (rest.starts_with("--")) {
      const std::size_t eol = text.find('\n', i);
      stop = eol == std::string_view::npos ? text.size() : eol;
    } else if (rest.starts_with("/*")) {
      const std::size_t close = text.find("*/", i + 2);
      stop = close == std::string_view::npos ? text.size() : close + 2;
    } else if (text[i] == '\'') {
      stop = LiteralEnd(text, i, backslashEscapes);
      previousWord = {};
    } else if (rest.starts_with(begin)) {
      std::size_t j = i + begin.size();
      while (j < text.size()) {
        if (!text.substr(j).starts_with(end)) {
          ++j;
          continue;
        }
        j += end.size();
        if (begin != end || !text.substr(j).starts_with(end)) break;
        j += end.size();
      }
      stop = j;
      previousWord = {};
    } else if (BareNameStart(text[i]) && (i == 0 || !BareNameChar(text[i - 1]))) {
      std::size_t j = i;
      while (j < text.size() && BareNameChar(text[j])) ++j;
      const std::string_view word = text.substr(i, j - i);
      std::size_t after = j;
      while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) ++after;
      std::size_t before = i;
      while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1]))) --before;
      const bool call = after < text.size() && text[after] == '(';
      const bool qualified = (after < text.size() && text[after] == '.') || (before > 0 && text[before - 1] == '.');
      const bool typeName = SameText(previousWord, "AS");
      std::string name;
      if (!call && !qualified && !typeName) name = nameFor(word);
      if (name.empty()) {
        out.append(word);
      } else {
        out.append(Delimited(name, begin, end));
        changed = true;
      }
      previousWord = word;
      i = j;
      continue;
    } else {
      if (!std::isspace(static_cast<unsigned char>(text[i]))) previousWord = {};
      out += text[i++];
      continue;
    }
    out.append(text.substr(i, stop - i));
    i = stop;
  }
  return out;
}

std::string ItemsAsLiterals(std::string_view items) {
  const std::string_view trimmed = TrimView(items);
  if (trimmed.empty() || trimmed.front() == '\'') return std::string(items);
  std::string out;
  std::size_t start = 0;
  while (start <= items.size()) {
    std::size_t comma = items.find(',', start);
    if (comma == std::string_view::npos) comma = items.size();
    if (!out.empty()) out += ',';
    out += '\'';
    for (char c : TrimView(items.substr(start, comma - start))) out += c == '\'' ? std::string("''") : std::string(1, c);
    out += '\'';
    start = comma + 1;
  }
  return out;
}
