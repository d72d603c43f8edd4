#include "sqltext/zDialectText.h"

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
