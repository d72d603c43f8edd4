/*
 * Maps, compares, hashes and searches UTF-8 text without regard to case. Comparison, hash and
 * match all go through the key FoldedChar gives, so their answers agree. The comparisons walk
 * bytes through the ASCII tables and, at the first byte outside ASCII, hand over to a loop that
 * decodes whole characters from that position.
 */
#include "utils/zCaseFold.h"

#include <QChar>

#include "utils/zEncoding.h"

namespace {

template <class Map>
std::string MapText(std::string_view text, Map map) {
  std::string out;
  // A first estimate, since a mapped character can take another number of bytes: the Kelvin sign
  // has three and folds to "K", which has one.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(map(c));
      ++i;
      continue;
    }
    char32_t cp;
    i += NextChar(text, i, cp);
    // Well-formed UTF-8 never decodes to 0xDC80..0xDCFF, so such values are no characters and skip
    // the mapping.
    AppendChar(out, (cp >= 0xDC80 && cp <= 0xDCFF) ? cp : map(cp));
  }
  return out;
}

// Both i and j must stand at the start of a character. They advance separately because equal keys
// can differ in length: "k" moves one by 1 byte, the Kelvin sign the other by 3.
int CompareFoldedFrom(std::string_view a, std::string_view b, std::size_t i, std::size_t j) {
  while (i < a.size() && j < b.size()) {
    char32_t ca, cb;
    i += NextChar(a, i, ca);
    j += NextChar(b, j, cb);
    const char32_t fa = FoldedChar(ca), fb = FoldedChar(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

char32_t FoldedChar(char32_t cp) {
  if (cp < 0x80) return kUpperFold[cp];
  if (cp >= 0xDC80 && cp <= 0xDCFF) return cp;
  const char32_t folded = QChar::toCaseFolded(cp);
  return folded < 0x80 ? kUpperFold[folded] : folded;
}

char32_t UpperChar(char32_t cp) { return cp < 0x80 ? kUpperFold[cp] : QChar::toUpper(cp); }
char32_t LowerChar(char32_t cp) { return cp < 0x80 ? kLowerFold[cp] : QChar::toLower(cp); }

std::string FoldedText(std::string_view text) { return MapText(text, FoldedChar); }

std::uint32_t FoldedHashSlow(std::string_view text) {
  // Starts again from the whole text, and with the same constants as FoldedHash, so the Kelvin
  // sign hashes like a plain "k".
  const std::string folded = FoldedText(text);
  std::uint32_t hash = 2166136261u;
  for (const char c : folded) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

std::string UpperCase(std::string_view text) {
  if (IsAsciiText(text)) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(FoldUpper(c));
    return out;
  }
  return MapText(text, UpperChar);
}

std::string LowerCase(std::string_view text) {
  if (IsAsciiText(text)) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(FoldLower(c));
    return out;
  }
  return MapText(text, LowerChar);
}

bool SameText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    // Every byte before i was ASCII in both texts, so i starts a character in each.
    if ((ca | cb) >= 0x80) return CompareFoldedFrom(a, b, i, i) == 0;
    if (kUpperFold[ca] != kUpperFold[cb]) return false;
  }
  return a.size() == b.size();
}

int CompareText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if ((ca | cb) >= 0x80) return CompareFoldedFrom(a, b, i, i);
    const int d = int(kUpperFold[ca]) - int(kUpperFold[cb]);
    if (d != 0) return d;
  }
  if (a.size() == b.size()) return 0;
  // The common part is equal here, so this call just reports the longer text as the greater.
  return CompareFoldedFrom(a, b, n, n);
}

int CompareStr(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    int d = int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]));
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The result counts bytes of the text, not of the pattern: "k" found at a Kelvin sign gives 3. An
// empty pattern matches with 0.
std::size_t MatchFoldedAt(std::string_view text, std::size_t i, std::string_view pattern) {
  const std::size_t start = i;
  std::size_t k = 0;
  while (k < pattern.size()) {
    if (i >= text.size()) return std::string_view::npos;
    const unsigned char ct = static_cast<unsigned char>(text[i]), cp = static_cast<unsigned char>(pattern[k]);
    if ((ct | cp) < 0x80) {
      if (kUpperFold[ct] != kUpperFold[cp]) return std::string_view::npos;
      ++i;
      ++k;
      continue;
    }
    char32_t a, b;
    i += NextChar(text, i, a);
    k += NextChar(pattern, k, b);
    if (FoldedChar(a) != FoldedChar(b)) return std::string_view::npos;
  }
  return i - start;
}
