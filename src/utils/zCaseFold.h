#pragma once
// Case handling for engine text (Windows-1252 bytes). Every comparison "without
// regard to case" goes through these tables, never through the process locale,
// so sorting and lookups give the same answer on every machine. Accented
// letters fold too (a-grave to A-grave, s-caron to S-caron, y-diaeresis to Y-diaeresis).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace casefold_detail {
constexpr std::array<unsigned char, 256> MakeUpper() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int i = 'a'; i <= 'z'; ++i) t[i] = static_cast<unsigned char>(i - 32);
  // Windows-1252 letters with a case pair above 127.
  t[0x9A] = 0x8A;  // s caron
  t[0x9C] = 0x8C;  // oe ligature
  t[0x9E] = 0x8E;  // z caron
  t[0xFF] = 0x9F;  // y diaeresis
  for (int i = 0xE0; i <= 0xFE; ++i)
    if (i != 0xF7) t[i] = static_cast<unsigned char>(i - 32);  // 0xF7 is the division sign
  return t;
}
constexpr std::array<unsigned char, 256> MakeLower() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int i = 'A'; i <= 'Z'; ++i) t[i] = static_cast<unsigned char>(i + 32);
  t[0x8A] = 0x9A;
  t[0x8C] = 0x9C;
  t[0x8E] = 0x9E;
  t[0x9F] = 0xFF;
  for (int i = 0xC0; i <= 0xDE; ++i)
    if (i != 0xD7) t[i] = static_cast<unsigned char>(i + 32);  // 0xD7 is the multiplication sign
  return t;
}
}  // namespace casefold_detail

inline constexpr std::array<unsigned char, 256> kUpperFold = casefold_detail::MakeUpper();
inline constexpr std::array<unsigned char, 256> kLowerFold = casefold_detail::MakeLower();

inline unsigned char FoldUpper(char c) { return kUpperFold[static_cast<unsigned char>(c)]; }
inline unsigned char FoldLower(char c) { return kLowerFold[static_cast<unsigned char>(c)]; }

// FNV-1a over the upper-case fold: texts SameText finds equal hash alike.
inline std::uint32_t FoldedHash(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ FoldUpper(c)) * 16777619u;
  return hash;
}

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// Equal upper-case forms.
bool SameText(std::string_view a, std::string_view b);
// Byte-wise comparison of the upper-case forms: <0, 0, >0. "_" sorts after the letters.
int CompareText(std::string_view a, std::string_view b);
// Exact byte comparison: <0, 0, >0.
int CompareStr(std::string_view a, std::string_view b);

// Functor for ordered containers keyed without regard to case.
struct TTextLess {
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};
