#include "utils/zTextSimilarity.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

int TextSimilarityPercent(std::string_view a, std::string_view b) {
  const std::string_view L = a.size() >= b.size() ? a : b;
  const std::string_view S = a.size() >= b.size() ? b : a;
  const long long n = static_cast<long long>(L.size());
  const long long m = static_cast<long long>(S.size());
  if (n == 0 || m == 0) return 0;
  const long long window = n / 3 + (n - m);
  // One flag per position of the longer text, however long it is.
  std::vector<char> used(static_cast<std::size_t>(n) + 1, 0);
  long long highestUsed = 0;
  long long i = 1, j = 1, count = 0;
  auto moveBack = [&] { i = highestUsed > 0 ? highestUsed : 1; };
  while (j <= m) {
    if (used[static_cast<std::size_t>(i)]) {
      if (++i > n) {
        moveBack();
        ++j;
      }
    } else if (L[i - 1] == S[j - 1] && std::llabs(i - j) <= window) {
      used[static_cast<std::size_t>(i)] = 1;
      highestUsed = std::max(highestUsed, i);
      ++count;
      ++j;
      if (++i > n) i = 1;
    } else if (++i > n) {
      moveBack();
      ++j;
    }
  }
  return static_cast<int>(count * 100 / n);
}

namespace {
// Two permutations of the same characters: a byte found in kScrambled at index
// k unscrambles to kPlain[k]; every other byte stays as it is.
constexpr std::string_view kPlain =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kScrambled =
    "8Y0kCmyKJltP1HhqdgMXn3zUujNL2FrZEWTc4B9Rpi6veG5OQoSsfDbV7IxAwa";
}  // namespace

std::string UnscrambleText(std::string_view text) {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<char>(c);
    for (std::size_t k = 0; k < kPlain.size(); ++k)
      t[static_cast<unsigned char>(kScrambled[k])] = kPlain[k];
    return t;
  }();
  std::string out(text);
  for (char& c : out) c = table[static_cast<unsigned char>(c)];
  return out;
}
