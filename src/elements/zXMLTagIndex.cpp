#include "elements/zXMLTagIndex.h"

#include <algorithm>
#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "elements/zXMLTagNames.h"
#include "elements/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zWorkShare.h"

namespace {

using xmltag_detail::CopyWithoutCuts;
using xmltag_detail::IndexableTag;
using xmltag_detail::IndexableTagHash;
using xmltag_detail::SameBytes;
using xmltag_detail::SameTagName;

thread_local const TVELXMLLeaves* gInnermostLeaves = nullptr;

}  // namespace

const TVELXMLLeaves::TName* TVELXMLLeaves::Lookup(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  std::uint32_t hash;
  IndexableTagHash(name, hash);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t id = slots_[slot];
    if (id == 0) return nullptr;
    const TName& candidate = names_[id - 1u];
    if (candidate.Hash == hash && SameTagName(candidate.Name, name)) return &candidate;
  }
}

std::uint32_t TVELXMLLeaves::Intern(TScan& scan, std::string_view name) {
  std::vector<TName>& names = scan.Names;
  std::vector<std::uint32_t>& slots = scan.Slots;
  // Kept at most half full, so every probe ends at an empty slot.
  if ((names.size() + 1) * 2 > slots.size()) {
    slots.assign(slots.empty() ? 64 : slots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t id = 0; id < names.size(); ++id) {
      std::size_t slot = names[id].Hash & mask;
      while (slots[slot] != 0) slot = (slot + 1) & mask;
      slots[slot] = id + 1;
    }
  }
  const std::uint32_t hash = FoldedHash(name);
  const std::size_t mask = slots.size() - 1;
  std::size_t slot = hash & mask;
  for (; slots[slot] != 0; slot = (slot + 1) & mask) {
    const TName& candidate = names[slots[slot] - 1u];
    if (candidate.Hash == hash && SameTagName(candidate.Name, name)) return slots[slot] - 1u;
  }
  names.push_back({name, hash, {}, {}});
  slots[slot] = static_cast<std::uint32_t>(names.size());
  return static_cast<std::uint32_t>(names.size() - 1);
}

void TVELXMLLeaves::Scan(const char* data, std::size_t from, std::size_t to, TScan& scan) {
  // Every "<" may open a tag ("</" an end tag), the name running to the next
  // ">" unless another "<" comes first (then that one opens it): exactly the
  // places where a search for "<TAG>" or "</TAG>" matches. So only the
  // brackets matter, visited in text order: the last "<" before a ">" opens
  // the tag that ">" closes.
  // Names repeat, nearly always as first written: a small table by length
  // and letters, checked byte by byte, is tried before the folded one.
  std::array<std::uint32_t, 256> recent{};
  scan.Tags.reserve((to - from) / 8 + 16);
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t open = kNone;
  bool sawOpen = false;
  auto bracket = [&](std::size_t at) VEL_ALWAYS_INLINE {
    if (data[at] == '<') {
      open = at;
      sawOpen = true;
      return;
    }
    if (open == kNone) {
      if (!sawOpen && scan.LeadingClose == kNone) scan.LeadingClose = at;
      return;
    }
    const bool isEnd = data[open + 1] == '/';
    const std::size_t start = open + 1 + (isEnd ? 1 : 0);
    const std::string_view name(data + start, at - start);
    std::uint32_t& cached =
        recent[name.empty() ? 0
                            : (name.size() * 29 + static_cast<unsigned char>(name.front()) * 7 +
                               static_cast<unsigned char>(name[name.size() / 2]) * 3 +
                               static_cast<unsigned char>(name.back())) & 255];
    std::uint32_t id;
    if (cached != 0 && scan.Names[cached - 1u].Name.size() == name.size() &&
        SameBytes(scan.Names[cached - 1u].Name.data(), name.data(), name.size())) {
      id = cached - 1u;
    } else {
      id = Intern(scan, name);
      cached = id + 1u;
    }
    scan.Tags.push_back({static_cast<std::uint32_t>(open), id, isEnd ? 1u : 0u});
    open = kNone;
  };
  std::size_t base = from;
#if defined(__SSE2__)
  // Tags lie a few bytes apart: sixteen bytes are tested at once, and each
  // bracket costs a bit scan.
  const __m128i openBracket = _mm_set1_epi8('<');
  const __m128i closeBracket = _mm_set1_epi8('>');
  for (; base + 16 <= to; base += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + base));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, openBracket), _mm_cmpeq_epi8(block, closeBracket))));
    while (mask != 0) {
      bracket(base + static_cast<std::size_t>(__builtin_ctz(mask)));
      mask &= mask - 1;
    }
  }
#endif
  for (; base < to; ++base)
    if ((data[base] | 2) == '>') bracket(base);
  scan.Open = open;
  scan.SawOpen = sawOpen;
}

void TVELXMLLeaves::Build() {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  // A long text is scanned in parts side by side; the parts are joined in
  // text order, each part's names taken over in the order they first appear.
  static const std::size_t kPartsFrom = TWorkShare::MinimumFor(std::size_t{1} << 20);
  const unsigned threads = TWorkShare::ThreadsFor(size, kPartsFrom);
  TScan whole;
  if (threads <= 1) {
    Scan(data, 0, size, whole);
  } else {
    const std::size_t parts = std::size_t{threads} * 2;
    std::vector<TScan> scans(parts);
    TWorkShare share(parts, threads, [&](std::size_t i) { Scan(data, size * i / parts, size * (i + 1) / parts, scans[i]); });
    share.Finish();
    std::size_t tags = 0;
    for (const TScan& scan : scans) tags += scan.Tags.size() + 1;
    whole.Tags.reserve(tags);
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t open = kNone;
    std::vector<std::uint32_t> ids;
    for (const TScan& scan : scans) {
      // A tag cut by the border: a "<" still open before the part, closed by
      // the part's first ">" when no "<" comes before it.
      if (open != kNone && scan.LeadingClose != kNone) {
        const bool isEnd = data[open + 1] == '/';
        const std::size_t start = open + 1 + (isEnd ? 1 : 0);
        const std::uint32_t id = Intern(whole, std::string_view(data + start, scan.LeadingClose - start));
        whole.Tags.push_back({static_cast<std::uint32_t>(open), id, isEnd ? 1u : 0u});
        open = kNone;
      }
      ids.resize(scan.Names.size());
      for (std::size_t id = 0; id < scan.Names.size(); ++id) ids[id] = Intern(whole, scan.Names[id].Name);
      for (const TTag& tag : scan.Tags) whole.Tags.push_back({tag.At, ids[tag.Name], tag.IsEnd});
      // A part with a "<" leaves its own last one open (or none).
      if (scan.SawOpen) open = scan.Open;
    }
  }
  names_ = std::move(whole.Names);
  slots_ = std::move(whole.Slots);
  tags_ = std::move(whole.Tags);
  // Each name's lists, sized once, from the tags in text order.
  std::vector<std::uint32_t> starts(names_.size(), 0);
  std::vector<std::uint32_t> ends(names_.size(), 0);
  for (const TTag& tag : tags_) ++(tag.IsEnd ? ends : starts)[tag.Name];
  for (std::size_t id = 0; id < names_.size(); ++id) {
    names_[id].Starts.reserve(starts[id]);
    names_[id].Ends.reserve(ends[id]);
  }
  for (const TTag& tag : tags_) (tag.IsEnd ? names_[tag.Name].Ends : names_[tag.Name].Starts).push_back(tag.At);
}

TVELXMLLeaves::TVELXMLLeaves(std::string_view text) : text_(text), base_(this), outer_(gInnermostLeaves) {
  // Texts beyond 32-bit indexes are searched, never indexed: such an index
  // stays out of the readers' sight, or they would find nothing in it.
  if (const TVELXMLLeaves* covering = Covering(text)) base_ = covering->base_;
  else if (text.size() < 0xFFFFFFF0u) Build();
  else return;
  gInnermostLeaves = this;
  // An object's text also gets the walk of its children, from the tags found.
  if (base_->root_ == nullptr && text.size() <= TVELChildElements::kMaxText && TVELChildElements::For(text) == nullptr)
    children_ = std::make_unique<TVELChildElements>(text, *base_);
}

TVELXMLLeaves::~TVELXMLLeaves() { gInnermostLeaves = outer_; }

const TVELXMLLeaves* TVELXMLLeaves::For(std::string_view text) {
  for (const TVELXMLLeaves* leaves = gInnermostLeaves; leaves; leaves = leaves->outer_)
    if (leaves->text_.data() == text.data() && leaves->text_.size() == text.size()) return leaves;
  return nullptr;
}

const TVELXMLLeaves* TVELXMLLeaves::Covering(std::string_view text) {
  const char* from = text.data();
  const char* to = from + text.size();
  for (const TVELXMLLeaves* leaves = gInnermostLeaves; leaves; leaves = leaves->outer_) {
    // Addresses of different texts are compared through integers, which
    // order them as the machine does.
    const auto own = reinterpret_cast<std::uintptr_t>(leaves->text_.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(from);
    const auto end = reinterpret_cast<std::uintptr_t>(to);
    if (own <= begin && end <= own + leaves->text_.size() && leaves->text_.data() != nullptr) return leaves;
  }
  return nullptr;
}

namespace {

// Objects are read in the order they are written, so the next answer for a
// name nearly always lies just after the last one: where the last search of
// each list ended is kept (by the list's storage) and tried first.
struct TSearchHint {
  const std::uint32_t* List = nullptr;
  std::size_t At = 0;
};
thread_local std::array<TSearchHint, 64> gSearchHints{};

std::vector<std::uint32_t>::const_iterator FirstAtOrAfter(const std::vector<std::uint32_t>& list, std::size_t value) {
  TSearchHint& hint = gSearchHints[(reinterpret_cast<std::uintptr_t>(list.data()) >> 4) & 63];
  std::size_t at = list.size();
  if (hint.List == list.data() && hint.At <= list.size() && (hint.At == 0 || list[hint.At - 1] < value)) {
    // A few steps forward; a longer way is left to the binary search.
    std::size_t i = hint.At;
    const std::size_t stop = std::min(list.size(), i + 8);
    while (i < stop && list[i] < value) ++i;
    if (i < stop || i == list.size()) at = i;
    else at = static_cast<std::size_t>(std::lower_bound(list.begin() + static_cast<std::ptrdiff_t>(i), list.end(), value) - list.begin());
  } else {
    at = static_cast<std::size_t>(std::lower_bound(list.begin(), list.end(), value) - list.begin());
  }
  hint.List = list.data();
  hint.At = at;
  return list.begin() + static_cast<std::ptrdiff_t>(at);
}

}  // namespace

TVELXMLLeaves::TSpan TVELXMLLeaves::Find(std::string_view tag) const { return Find(tag, text_, 0); }

TVELXMLLeaves::TSpan TVELXMLLeaves::Find(std::string_view tag, std::string_view within, std::size_t from) const {
  constexpr std::size_t npos = std::string_view::npos;
  if (base_ != this) return base_->Find(tag, within, from);
  const std::size_t offset = static_cast<std::size_t>(within.data() - text_.data());
  const std::size_t limit = offset + within.size();
  if (from >= within.size()) return {npos, npos};
  if (root_ != nullptr) {
    const TSpan found = FindCut(tag, limit, offset + from);
    return {found.Start == npos ? npos : found.Start - offset, found.End == npos ? npos : found.End - offset};
  }
  const TName* name = Lookup(tag);
  if (!name) return {npos, npos};
  // The first start tag at or after from, whole inside within.
  const auto start = FirstAtOrAfter(name->Starts, offset + from);
  if (start == name->Starts.end() || *start + tag.size() + 2 > limit) return {npos, npos};
  // The first end tag at or after the start tag, as the element search has it.
  const auto end = FirstAtOrAfter(name->Ends, *start);
  if (end == name->Ends.end() || *end + tag.size() + 3 > limit) return {*start - offset, npos};
  return {*start - offset, *end - offset};
}

TVELXMLLeaves::TVELXMLLeaves(std::string_view text, const TVELXMLLeaves& root, std::string_view source,
                             std::vector<TCut> cuts)
    : text_(text),
      base_(this),
      outer_(gInnermostLeaves),
      root_(&root),
      sourceAt_(static_cast<std::size_t>(source.data() - root.text_.data())),
      cuts_(std::move(cuts)) {
  gInnermostLeaves = this;
}

TVELXMLLeaves::TSpan TVELXMLLeaves::FindCut(std::string_view tag, std::size_t limit, std::size_t from) const {
  constexpr std::size_t npos = std::string_view::npos;
  const TName* name = root_->Lookup(tag);
  if (!name) return {npos, npos};
  // Positions in the copy and in the root's text differ by the cuts before them.
  auto toRoot = [this](std::size_t at) {
    for (const TCut& cut : cuts_) {
      if (cut.first > at) break;
      at += cut.second - cut.first;
    }
    return sourceAt_ + at;
  };
  auto toCopy = [this](std::size_t at) {
    const std::size_t inSource = at - sourceAt_;
    std::size_t out = inSource;
    for (const TCut& cut : cuts_) {
      if (cut.second > inSource) break;
      out -= cut.second - cut.first;
    }
    return out;
  };
  auto cutHolding = [this](std::size_t at) -> const TCut* {
    const std::size_t inSource = at - sourceAt_;
    for (const TCut& cut : cuts_) {
      if (cut.first > inSource) break;
      if (inSource < cut.second) return &cut;
    }
    return nullptr;
  };
  // The first of a list's tags at or after at that no cut holds: tags inside
  // a cut are not in the copy, so the search goes on after the cut.
  auto firstUncut = [&](const std::vector<std::uint32_t>& list, std::size_t at) -> std::size_t {
    for (;;) {
      const auto found = FirstAtOrAfter(list, at);
      if (found == list.end()) return npos;
      const TCut* cut = cutHolding(*found);
      if (cut == nullptr) return *found;
      at = sourceAt_ + cut->second;
    }
  };
  const std::size_t start = firstUncut(name->Starts, toRoot(from));
  if (start == npos) return {npos, npos};
  const std::size_t startInCopy = toCopy(start);
  if (startInCopy + tag.size() + 2 > limit) return {npos, npos};
  const std::size_t end = firstUncut(name->Ends, start);
  if (end == npos) return {startInCopy, npos};
  const std::size_t endInCopy = toCopy(end);
  if (endInCopy + tag.size() + 3 > limit) return {startInCopy, npos};
  return {startInCopy, endInCopy};
}

namespace {

// The cuts RemoveElementsInXML makes for each tag in turn, in the text's own
// indexes, found through the index. False where the searches could meet
// what the index cannot tell (a tag formed across a cut, an element holding
// one removed before), so that the caller searches instead.
bool CutsFromIndex(const TVELXMLLeaves& leaves, std::string_view text, std::initializer_list<std::string_view> tags,
                   std::vector<std::pair<std::size_t, std::size_t>>& cuts) {
  auto cutAt = [&cuts](std::size_t at) -> const std::pair<std::size_t, std::size_t>* {
    for (const auto& cut : cuts)
      if (cut.first <= at && at < cut.second) return &cut;
    return nullptr;
  };
  for (std::string_view tag : tags) {
    if (!IndexableTag(tag)) return false;
    std::size_t from = 0;
    for (;;) {
      const TVELXMLLeaves::TSpan span = leaves.Find(tag, text, from);
      if (span.Start == std::string_view::npos || span.End == std::string_view::npos) break;
      // A start tag removed with an earlier cut is not there any more.
      if (const auto* cut = cutAt(span.Start)) {
        from = cut->second;
        continue;
      }
      // The element and the two bytes after it must be as written: the line
      // break taken with it is looked for there.
      const std::size_t elementEnd = span.End + tag.size() + 3;
      for (const auto& cut : cuts)
        if (cut.first < elementEnd + 2 && span.Start < cut.second) return false;
      std::size_t cutTo = elementEnd;
      if (cutTo + 1 < text.size() && text[cutTo] == '\r' && text[cutTo + 1] == '\n') cutTo += 2;
      // A tag can form across the cut only from a "<" left of it that no
      // ">" closes before it.
      for (std::size_t i = span.Start; i > 0;) {
        --i;
        if (const auto* cut = cutAt(i)) {
          i = cut->first;
          continue;
        }
        if (text[i] == '<') return false;
        if (text[i] == '>') break;
      }
      cuts.emplace_back(span.Start, cutTo);
      from = cutTo;
    }
  }
  return true;
}

}  // namespace

TVELOwnLevelXML::TVELOwnLevelXML(std::string_view text, std::initializer_list<std::string_view> tags) {
  // A small object's own level is cut from the walk of its text, which then
  // also answers the reads of its parts.
  const TVELChildElements* walk = TVELChildElements::For(text);
  if (walk == nullptr && text.size() <= TVELChildElements::kMaxText)
    if (const TVELXMLLeaves* covering = TVELXMLLeaves::Covering(text);
        covering != nullptr && covering->base_->root_ == nullptr) {
      walk_ = std::make_unique<TVELChildElements>(text, *covering->base_);
      walk = walk_.get();
    }
  TVELChildElements::TCuts walkCuts;
  if (walk != nullptr && walk->CutCopy(tags, text_, walkCuts)) {
    ownWalk_ = std::make_unique<TVELChildElements>(text_, *walk, walkCuts);
    return;
  }
  // Only an index built over the whole text can answer for the copy: one that
  // answers for another copy knows none of the copy's own positions.
  const TVELXMLLeaves* covering = TVELXMLLeaves::Covering(text);
  const TVELXMLLeaves* root = covering != nullptr ? covering->base_ : nullptr;
  std::vector<TVELXMLLeaves::TCut> cuts;
  if (root != nullptr && root->root_ == nullptr && CutsFromIndex(*root, text, tags, cuts)) {
    std::sort(cuts.begin(), cuts.end());
    CopyWithoutCuts(text, cuts, text_);
    leaves_.reset(new TVELXMLLeaves(text_, *root, text, std::move(cuts)));
    return;
  }
  text_ = std::string(text);
  for (std::string_view tag : tags) RemoveElementsInXML(tag, text_);
  leaves_ = std::make_unique<TVELXMLLeaves>(text_);
}
