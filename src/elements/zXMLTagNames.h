#pragma once
// What the element readers, the tag index and the child walk share about tag
// names: byte and folded comparison, the hash by which the index knows a
// tag, and the copy of a text without cut ranges. A detail of elements/:
// these run for every leaf a reader asks for and are written to be inlined.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "utils/zCaseFold.h"

#if defined(__GNUC__)
#define VEL_ALWAYS_INLINE __attribute__((always_inline))
#else
#define VEL_ALWAYS_INLINE
#endif

namespace xmltag_detail {

// Whether an index can answer for the tag: it knows names between "<" and
// ">" and never takes an end tag ("/" first) for a start tag. A plain loop:
// tags are short and asked for very often.
inline bool IndexableTag(std::string_view tag) {
  if (tag.empty() || tag.front() == '/') return false;
  // "<" and ">" differ only in the bit that 2 sets, which no other byte shares with them.
  for (char c : tag)
    if ((c | 2) == '>') return false;
  return true;
}

// Byte equality of two short runs without a library call: names are a few
// bytes long, and two overlapping loads cover any length from 4 to 16.
VEL_ALWAYS_INLINE inline bool SameBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + n - 8, 8);
    std::memcpy(&b1, b + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n >= 4) {
    std::uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Tags are nearly always written as asked for: bytes first, then folded.
inline bool SameTagName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (SameBytes(a.data(), b.data(), a.size()) || SameText(a, b));
}

// Readers ask for the same few tags over and over, nearly always from the
// same literals: the hash of a tag is kept by its address, and taken again
// only when the bytes there are still the ones it was made of.
struct TTagHash {
  const char* Data = nullptr;
  std::size_t Size = 0;
  std::uint32_t Hash = 0;
  bool Indexable = false;
  char Bytes[24];
};
inline thread_local std::array<TTagHash, 256> gTagHashes{};

// FoldedHash of the tag, and whether an index can answer for it.
VEL_ALWAYS_INLINE inline bool IndexableTagHash(std::string_view tag, std::uint32_t& hash) {
  const auto address = reinterpret_cast<std::uintptr_t>(tag.data());
  TTagHash* memo = nullptr;
  if (tag.size() <= sizeof(TTagHash::Bytes)) {
    memo = &gTagHashes[(address ^ (address >> 8)) & 255u];
    if (memo->Data == tag.data() && memo->Size == tag.size() &&
        (tag.size() <= 16 ? SameBytes(memo->Bytes, tag.data(), tag.size())
                          : SameBytes(memo->Bytes, tag.data(), 16) &&
                                SameBytes(memo->Bytes + 16, tag.data() + 16, tag.size() - 16))) {
      hash = memo->Hash;
      return memo->Indexable;
    }
  }
  const bool indexable = IndexableTag(tag);
  hash = FoldedHash(tag);
  if (memo != nullptr) {
    memo->Data = tag.data();
    memo->Size = tag.size();
    memo->Hash = hash;
    memo->Indexable = indexable;
    std::memcpy(memo->Bytes, tag.data(), tag.size());
  }
  return indexable;
}

// The text without the sorted [from, to) cuts, into out.
template <class TCutList>
void CopyWithoutCuts(std::string_view text, const TCutList& cuts, std::string& out) {
  out.clear();
  out.reserve(text.size());
  std::size_t at = 0;
  for (const auto& cut : cuts) {
    out.append(text.data() + at, cut.first - at);
    at = cut.second;
  }
  out.append(text.data() + at, text.size() - at);
}

}  // namespace xmltag_detail
