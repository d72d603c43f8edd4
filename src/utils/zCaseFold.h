#pragma once
// Case handling for engine text (UTF-8). Every comparison "without regard to
// case" goes through these functions, never through the process locale, so
// sorting and lookups give the same answer on every machine.
//
// Two texts are equal ignoring case when their Unicode simple case foldings
// are equal (the one-to-one mappings, as QString::toCaseFolded makes them):
// "ÄRZTE" equals "ärzte" and "ΣΟΦΊΑ" "σοφία", while the dotless "ı" folds to
// itself and so never equals "I". ASCII letters are compared as upper case,
// which keeps the order the program always had ("_" sorts after the letters),
// and plain ASCII text never leaves the fast byte loops.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace casefold_detail {
constexpr std::array<unsigned char, 256> MakeUpper() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int i = 'a'; i <= 'z'; ++i) t[i] = static_cast<unsigned char>(i - 32);
  return t;
}
constexpr std::array<unsigned char, 256> MakeLower() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int i = 'A'; i <= 'Z'; ++i) t[i] = static_cast<unsigned char>(i + 32);
  return t;
}
}  // namespace casefold_detail

// Byte tables for ASCII letters; every byte of a multi-byte character maps to
// itself, so they are safe on UTF-8 but fold only ASCII. Keywords, tags and
// settings keys use them; names of the model go through the functions below.
inline constexpr std::array<unsigned char, 256> kUpperFold = casefold_detail::MakeUpper();
inline constexpr std::array<unsigned char, 256> kLowerFold = casefold_detail::MakeLower();

inline unsigned char FoldUpper(char c) { return kUpperFold[static_cast<unsigned char>(c)]; }
inline unsigned char FoldLower(char c) { return kLowerFold[static_cast<unsigned char>(c)]; }

// The key a character is compared by: ASCII letters upper-cased, any other
// character its simple case folding (then upper-cased when that is ASCII, as
// for the Kelvin sign).
char32_t FoldedChar(char32_t cp);
// The text as its comparison keys, in UTF-8: equal for texts SameText finds equal.
std::string FoldedText(std::string_view text);

// FNV-1a over the folded form: texts SameText finds equal hash alike.
std::uint32_t FoldedHashSlow(std::string_view text);
inline std::uint32_t FoldedHash(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return FoldedHashSlow(text);
    hash = (hash ^ FoldUpper(c)) * 16777619u;
  }
  return hash;
}

// Simple upper-case and lower-case mapping of every character.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
char32_t UpperChar(char32_t cp);
char32_t LowerChar(char32_t cp);

// Equal folded forms.
bool SameText(std::string_view a, std::string_view b);
// Comparison of the folded forms by code point: <0, 0, >0. "_" sorts after the letters.
int CompareText(std::string_view a, std::string_view b);
// Exact byte comparison: <0, 0, >0.
int CompareStr(std::string_view a, std::string_view b);
// When the text at byte i starts with pattern ignoring case, the number of
// bytes of the text it covers; npos otherwise.
std::size_t MatchFoldedAt(std::string_view text, std::size_t i, std::string_view pattern);

// Functor for ordered containers keyed without regard to case.
struct TTextLess {
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};
