#include "utils/zCommaText.h"

namespace {

constexpr char kDelimiter = ',';
constexpr char kQuote = '"';

// Blanks and every control character, the NUL byte included.
bool IsSeparatorBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool NeedsQuotes(const std::string& item) {
  for (char c : item)
    if (IsSeparatorBlank(c) || c == kDelimiter || c == kQuote) return true;
  return false;
}

// Reads a quoted item starting at the opening quote; i ends past the closing
// quote. An unclosed quote takes the rest of the text.
std::string ReadQuoted(std::string_view text, std::size_t& i) {
  std::string item;
  ++i;
  while (i < text.size()) {
    if (text[i] == kQuote) {
      if (i + 1 < text.size() && text[i + 1] == kQuote) {
        item += kQuote;
        i += 2;
        continue;
      }
      ++i;
      return item;
    }
    item += text[i++];
  }
  return item;
}

}  // namespace

TStringList ParseCommaText(std::string_view text) {
  TStringList items;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsSeparatorBlank(text[i])) ++i;
  while (i < n) {
    if (text[i] == kQuote) {
      items.push_back(ReadQuoted(text, i));
    } else {
      std::size_t from = i;
      while (i < n && !IsSeparatorBlank(text[i]) && text[i] != kDelimiter) ++i;
      items.emplace_back(text.substr(from, i - from));
    }
    while (i < n && IsSeparatorBlank(text[i])) ++i;
    if (i < n && text[i] == kDelimiter) {
      // A trailing "," stands for one more, empty item.
      if (i + 1 == n) items.emplace_back();
      ++i;
      while (i < n && IsSeparatorBlank(text[i])) ++i;
    }
  }
  return items;
}

std::string MakeCommaText(const TStringList& items) {
  // A lone empty item would otherwise vanish: the empty text reads as no item.
  if (items.size() == 1 && items[0].empty()) return std::string(2, kQuote);
  std::string out;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) out += kDelimiter;
    const std::string& item = items[k];
    if (!NeedsQuotes(item)) {
      out += item;
      continue;
    }
    out += kQuote;
    for (char c : item) {
      if (c == kQuote) out += kQuote;
      out += c;
    }
    out += kQuote;
  }
  return out;
}
