/*
 * Finds the differences in two passes over the hashed values. MyersScript first searches forward
 * for the smallest number of edits, saving the frontier of each round, then walks back through
 * those copies and emits records from the end to the start. DiffSequences regroups its script,
 * leaving unchanged records in place and pairing the edits between them by position.
 */
#include "compare/zLineDiff.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>

namespace {

// The raw script: unchanged, add and delete records in text order.
std::vector<TDiffRecord> MyersScript(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  const int max = n + m;
  // Diagonal k (x - y) lives at v[offset + k]. A round also reads a neighbour, so there is a spare
  // cell at each end: two empty inputs give max 0, offset 1 and three cells, and round 0 reads
  // cell 2.
  const int offset = max + 1;
  std::vector<int> v(2 * static_cast<std::size_t>(max) + 3, 0);
  // The frontier before every round, for walking the path back: round d
  // reads only diagonals -d..d, so only those are kept.
  std::vector<std::vector<int>> trace;
  int found = -1;
  for (int d = 0; d <= max && found < 0; ++d) {
    trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
    for (int k = -d; k <= d; k += 2) {
      int x;
      if (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
        x = v[offset + k + 1];
      else
        x = v[offset + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a[x] == b[y]) {
        ++x;
        ++y;
      }
      v[offset + k] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }
  std::vector<TDiffRecord> reversed;
  int x = n;
  int y = m;
  for (int d = found; d > 0; --d) {
    const std::vector<int>& pv = trace[d];  // diagonal k at pv[k + d]
    const int k = x - y;
    int prevK;
    // Must be the same test as in the forward search, ties included, or the walk leaves the path
    // that was found. For {1} against {2} it goes back from diagonal 0 to 1 to 0, giving an add,
    // then a delete.
    if (k == -d || (k != d && pv[k - 1 + d] < pv[k + 1 + d]))
      prevK = k + 1;
    else
      prevK = k - 1;
    const int prevX = pv[prevK + d];
    const int prevY = prevX - prevK;
    while (x > prevX && y > prevY) {
      --x;
      --y;
      reversed.push_back({TDiffKind::Unchanged, x, y});
    }
    if (x == prevX)
      reversed.push_back({TDiffKind::Add, x, --y});
    else
      reversed.push_back({TDiffKind::Delete, --x, y});
  }
  // What is left is the common start that round 0 ran through before the first edit.
  while (x > 0 && y > 0) {
    --x;
    --y;
    reversed.push_back({TDiffKind::Unchanged, x, y});
  }
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

}  // namespace

std::vector<TDiffRecord> DiffSequences(const std::vector<uint32_t>& left, const std::vector<uint32_t>& right) {
  const std::vector<TDiffRecord> script = MyersScript(left, right);
  std::vector<TDiffRecord> result;
  result.reserve(script.size());
  std::size_t i = 0;
  while (i < script.size()) {
    if (script[i].Kind == TDiffKind::Unchanged) {
      result.push_back(script[i++]);
      continue;
    }
    // A run of deletions and additions between two unchanged lines.
    std::vector<TDiffRecord> deletions;
    std::vector<TDiffRecord> additions;
    for (; i < script.size() && script[i].Kind != TDiffKind::Unchanged; ++i)
      (script[i].Kind == TDiffKind::Delete ? deletions : additions).push_back(script[i]);
    // Three deletions and two additions give two pairs, then one plain deletion.
    const std::size_t paired = std::min(deletions.size(), additions.size());
    for (std::size_t p = 0; p < paired; ++p) {
      const int l = deletions[p].LeftIndex;
      const int r = additions[p].RightIndex;
      result.push_back({left[l] == right[r] ? TDiffKind::Unchanged : TDiffKind::Modify, l, r});
    }
    for (std::size_t p = paired; p < deletions.size(); ++p) result.push_back(deletions[p]);
    for (std::size_t p = paired; p < additions.size(); ++p) result.push_back(additions[p]);
  }
  return result;
}

uint32_t HashText(std::string_view text) {
  if (text.empty()) return 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  return static_cast<uint32_t>(crc);
}
