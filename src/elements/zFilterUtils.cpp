#include "elements/zFilterUtils.h"

#include <vector>

#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {


struct TMaskStep {
  enum Kind { Literal, AnyChar, AnyRun, Set };
  explicit TMaskStep(Kind k) : kind(k) {}
  Kind kind;
  char32_t ch = 0;  // folded, for Literal
  bool negate = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;  // folded bounds, for Set

  bool MatchesOne(char32_t folded) const {
    switch (kind) {
      case Literal: return folded == ch;
      case AnyChar: return true;
      case Set: {
        bool in = false;
        for (const auto& r : ranges)
          if (folded >= r.first && folded <= r.second) { in = true; break; }
        return in != negate;
      }
      case AnyRun: break;
    }
    return false;
  }
};

// The folded character at mask[i], i moved past it.
char32_t FoldedAt(std::string_view mask, std::size_t& i) {
  char32_t cp = 0;
  i += NextChar(mask, i, cp);
  return FoldedChar(cp);
}

std::vector<TMaskStep> CompileMask(std::string_view mask) {
  std::vector<TMaskStep> steps;
  std::size_t i = 0;
  while (i < mask.size()) {
    const char c = mask[i];
    if (c == '*') {
      if (steps.empty() || steps.back().kind != TMaskStep::AnyRun) steps.emplace_back(TMaskStep::AnyRun);
      ++i;
    } else if (c == '?') {
      steps.emplace_back(TMaskStep::AnyChar);
      ++i;
    } else if (c == '[') {
      TMaskStep set(TMaskStep::Set);
      ++i;
      if (i < mask.size() && mask[i] == '!') { set.negate = true; ++i; }
      while (i < mask.size() && mask[i] != ']') {
        const char32_t lo = FoldedAt(mask, i);
        char32_t hi = lo;
        if (i + 1 < mask.size() && mask[i] == '-' && mask[i + 1] != ']') {
          ++i;
          hi = FoldedAt(mask, i);
        }
        set.ranges.emplace_back(lo, hi);
      }
      // The position reported is where the closing bracket was looked for.
      if (i >= mask.size()) throw EVELError(Fmt("'%s' is an invalid mask at (%d)", mask, i + 1));
      ++i;
      steps.push_back(std::move(set));
    } else {
      TMaskStep lit(TMaskStep::Literal);
      lit.ch = FoldedAt(mask, i);
      steps.push_back(lit);
    }
  }
  return steps;
}

// Greedy match with backtracking to the last "*" only: every other step takes
// exactly one character, so that is enough and stays linear in practice.
bool MatchSteps(const std::vector<TMaskStep>& steps, std::string_view name) {
  std::size_t s = 0, n = 0;
  std::size_t starStep = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    char32_t cp = 0;
    const std::size_t length = NextChar(name, n, cp);
    if (s < steps.size() && steps[s].kind == TMaskStep::AnyRun) {
      starStep = s++;
      starName = n;
    } else if (s < steps.size() && steps[s].MatchesOne(FoldedChar(cp))) {
      ++s;
      n += length;
    } else if (starStep != std::string_view::npos) {
      s = starStep + 1;
      starName += NextChar(name, starName, cp);
      n = starName;
    } else {
      return false;
    }
  }
  while (s < steps.size() && steps[s].kind == TMaskStep::AnyRun) ++s;
  return s == steps.size();
}

bool IsLabelForm(std::string_view masks) {
  const std::string upper = UpperCase(TrimView(masks));
  return upper.size() >= 7 && upper.compare(1, 6, "LABEL:") == 0;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  return MatchSteps(CompileMask(mask), name);
}

int MatchWildcardMasks(std::string_view name, std::string_view masks) {
  if (TrimView(masks).empty()) return 0;
  TStringList pieces;
  SplitString(masks, pieces, ";");
  for (std::string_view piece : pieces) {
    if (TrimView(piece).empty()) continue;
    if (MatchesMask(name, piece)) return 1;
  }
  return -1;
}

int MatchNameMasks(std::string_view name, std::string_view masks, const TStringList* labels) {
  if (!IsLabelForm(masks)) return MatchWildcardMasks(name, masks);
  if (!labels) return -1;
  const std::string upper = UpperCase(TrimView(masks));
  for (const std::string& label : *labels) {
    const std::string wanted = "LABEL:" + UpperCase(label);
    if (upper.compare(1, wanted.size(), wanted) != 0) continue;
    // The fragment is cut from the text as typed: after the first character,
    // "LABEL:", the label and its separator, up to the closing character.
    const std::size_t start = 1 + wanted.size() + 1;
    std::string fragment;
    if (masks.size() > start + 1) fragment = std::string(masks.substr(start, masks.size() - 1 - start));
    return MatchWildcardMasks(name, fragment.empty() ? std::string("*") : "*" + fragment + "*");
  }
  return -1;
}

bool IsNameIncluded(std::string_view name, std::string_view includeMasks, std::string_view excludeMasks) {
  return MatchNameMasks(name, includeMasks, nullptr) >= 0 && MatchNameMasks(name, excludeMasks, nullptr) != 1;
}

void FilterListByMask(TStringList& list, std::string_view mask, bool exclude) {
  if (TrimView(mask).empty()) return;
  for (std::size_t i = list.size(); i-- > 0;) {
    const int r = MatchNameMasks(list[i], mask, nullptr);
    if (exclude ? r == 1 : r == -1) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void ApplyFilterText(TStringList& list, std::string_view filterText) {
  if (TrimView(filterText).empty()) return;
  TStringList rawPieces;
  SplitString(filterText, rawPieces, ";");
  for (std::string_view rawPiece : rawPieces) {
    std::string_view piece = TrimView(rawPiece);
    if (piece.empty()) continue;
    if (piece[0] == '-')
      FilterListByMask(list, piece.substr(1), true);
    else
      FilterListByMask(list, piece, false);
  }
}

void CheckFilterText(std::string_view filterText) {
  TStringList rawPieces;
  SplitString(filterText, rawPieces, ";");
  for (std::string_view rawPiece : rawPieces) {
    std::string_view piece = TrimView(rawPiece);
    if (piece.empty()) continue;
    if (piece[0] == '-') piece.remove_prefix(1);
    // The label form reads no mask of its own.
    if (TrimView(piece).empty() || IsLabelForm(piece)) continue;
    CompileMask(piece);
  }
}
