/*
 * Keeps each pair at the same position in two parallel lists, so whatever adds or removes a text
 * on one side must do so on the other. Lookups in both directions share one linear scan and differ
 * only in which list is searched. Parsed text enters through Add, one pair at a time.
 */
#include "elements/zStringMappingList.h"

#include "utils/zStringUtils.h"

#include <algorithm>

#include "utils/zCaseFold.h"

namespace {

// The scan has no early exit, so a later match overwrites an earlier one: with a=x, b=y, a=z,
// asking for a gives z.
template <class Match>
std::string LastPartner(const TStringList& keys, const TStringList& partners, Match match) {
  std::string found;
  const std::size_t n = std::min(keys.size(), partners.size());
  for (std::size_t i = 0; i < n; ++i)
    if (match(keys[i])) found = partners[i];
  return found;
}

}  // namespace

void TVELStringMappingList::Add(std::string_view left, std::string_view right) {
  lefts_.emplace_back(left);
  rights_.emplace_back(right);
}

void TVELStringMappingList::Delete(int index) {
  if (index < 0) return;
  const auto i = static_cast<std::size_t>(index);
  if (i < lefts_.size()) lefts_.erase(lefts_.begin() + index);
  if (i < rights_.size()) rights_.erase(rights_.begin() + index);
}

void TVELStringMappingList::Clear() {
  lefts_.clear();
  rights_.clear();
}

// Copies straight into the lists, past the virtual Add and Clear.
void TVELStringMappingList::Assign(const TVELStringMappingList& other) {
  if (&other == this) return;
  lefts_ = other.lefts_;
  rights_ = other.rights_;
}

std::string TVELStringMappingList::GetRight(std::string_view left) const {
  return LastPartner(lefts_, rights_, [&](const std::string& s) { return s == left; });
}

std::string TVELStringMappingList::GetLeft(std::string_view right) const {
  return LastPartner(rights_, lefts_, [&](const std::string& s) { return s == right; });
}

std::string TVELStringMappingList::GetRightIgnoreCase(std::string_view left) const {
  return LastPartner(lefts_, rights_, [&](const std::string& s) { return SameText(s, left); });
}

void ParseStringMappings(std::string_view text, TVELStringMappingList& list) {
  for (const std::string& lineText : SplitLines(text)) {
    const std::string_view line = lineText;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view left = line.substr(0, eq);
    // A further "=" stays in the right text: "a=b=c" gives "a" and "b=c".
    const std::string_view right = line.substr(eq + 1);
    if (left.empty() && right.empty()) continue;
    list.Add(left, right);
  }
}
