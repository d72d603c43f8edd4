#pragma once
// The shortest edit script between two sequences of 32-bit values (Myers'
// O(ND) algorithm), as the comparer uses it on hashed lines and words.
// Deletions and additions that meet are paired one to one into modify
// records; a modify of two equal values counts as unchanged.
#include <cstdint>
#include <string_view>
#include <vector>

enum class TDiffKind : uint8_t { Unchanged, Add, Delete, Modify };

struct TDiffRecord {
  TDiffKind Kind = TDiffKind::Unchanged;
  // Index into the first sequence (an addition: the position it comes before).
  int LeftIndex = 0;
  // Index into the second sequence (a deletion: the position it comes before).
  int RightIndex = 0;
};

std::vector<TDiffRecord> DiffSequences(const std::vector<uint32_t>& left, const std::vector<uint32_t>& right);

// The CRC-32 of the bytes (0 for none): lines and words are hashed alike.
uint32_t HashText(std::string_view text);
