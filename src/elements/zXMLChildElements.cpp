/*
 * Turns the tag list of an index into a list of top-level elements and answers element lookups
 * from it. Walk collects the elements and sets regular_ only if the whole text nests properly;
 * Link then prepares the lookup data and puts the walk at the head of a per-thread chain, where
 * For and FindIn look for it by the text's address and length. CutCopy removes chosen elements
 * from the text, and the second constructor derives the copy's walk from the ranges cut. An answer
 * of Unsure sends the caller back to the text search.
 */
#include "elements/zXMLChildElements.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "elements/zXMLTagIndex.h"
#include "elements/zXMLTagNames.h"
#include "utils/zStringUtils.h"

namespace {

using xmltag_detail::CopyWithoutCuts;
using xmltag_detail::IndexableTagHash;
using xmltag_detail::SameBytes;
using xmltag_detail::SameTagName;

// Head of the chain that runs through outer_: Link pushes, the destructor unlinks. It holds bare
// addresses, so a walk must end on the thread that made it.
thread_local const TVELChildElements* gInnermostWalk = nullptr;

}  // namespace

// A text that is too long or irregular is never linked, so For and FindIn do not see it, and Find
// on it answers Unsure.
TVELChildElements::TVELChildElements(std::string_view text, const TVELXMLLeaves& root) : text_(text) {
  if (text.size() > kMaxText) return;
  Walk(root);
  if (regular_) Link();
}

// Each early return leaves regular_ false, possibly with children_ half filled, so nothing may use
// the children before testing it. For "<A><B>1</B></A><C>2</C>" the result is A (Start 0, EndTag
// 11, B in its bloom) and C (Start 15, EndTag 19).
void TVELChildElements::Walk(const TVELXMLLeaves& root) {
  // The index's tags are exactly the places where a search for "<TAG>" or
  // "</TAG>" matches; those wholly inside this text are this text's.
  const std::size_t offset = static_cast<std::size_t>(text_.data() - root.text_.data());
  const std::size_t limit = offset + text_.size();
  const auto& tags = root.tags_;
  auto it = std::lower_bound(tags.begin(), tags.end(), offset,
                             [](const TVELXMLLeaves::TTag& tag, std::size_t at) { return tag.At < at; });
  auto tagEnd = [&root](const TVELXMLLeaves::TTag& tag) {
    // Two brackets, plus the slash of an end tag: "</AB>" at 10 ends at 15.
    return tag.At + root.names_[tag.Name].Name.size() + 2 + tag.IsEnd;
  };
  // A tag running into the text from before it is not one the text holds.
  if (it != tags.begin() && tagEnd(*(it - 1)) > offset) return;
  // A start tag that lies inside an element of its own name would end that
  // element early for the search: such texts, and tags that do not nest,
  // are left to the search.
  std::array<std::uint32_t, 16> open;
  std::size_t depth = 0;
  TChild child{};
  children_.reserve(16);
  for (; it != tags.end() && it->At < limit; ++it) {
    const TVELXMLLeaves::TName& name = root.names_[it->Name];
    if (name.Name.empty() || tagEnd(*it) > limit) return;
    if (depth == 0) {
      if (it->IsEnd) return;
      const std::size_t at = it->At - offset;
      // The name views this text and not the index's entry, which has the spelling of the name's
      // first occurrence.
      child = TChild{text_.substr(at + 1, name.Name.size()), static_cast<std::uint32_t>(at), 0, name.Hash, true,
                     false, {}};
      open[depth++] = it->Name;
      continue;
    }
    if (it->IsEnd) {
      // An end tag must close the innermost open element; names compare by their number in the
      // index.
      if (open[depth - 1] != it->Name) return;
      if (--depth == 0) {
        child.EndTag = static_cast<std::uint32_t>(it->At - offset);
        children_.push_back(child);
      }
      continue;
    }
    if (depth == open.size()) return;
    for (std::size_t k = 0; k < depth; ++k)
      if (open[k] == it->Name) return;
    open[depth++] = it->Name;
    child.Nested.Add(name.Hash);
  }
  // A text that ends inside an open element stays irregular.
  if (depth == 0) regular_ = true;
}

void TVELChildElements::Link() {
  TBloom before;
  tabled_ = true;
  std::size_t entries = 0;
  constexpr std::size_t mask = kTableSize - 1;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    TChild& child = children_[i];
    // Read before the child's own nested names are merged: a search meets the child's start tag
    // before anything inside it, so only earlier children can get in the way.
    child.MaybeNestedBefore = before.Has(child.Hash);
    before.Merge(child.Nested);
    child.FirstOfName = true;
    if (tabled_) {
      std::size_t slot = child.Hash & mask;
      for (; table_[slot] != 0; slot = (slot + 1) & mask) {
        const TChild& other = children_[table_[slot] - 1u];
        if (other.Hash == child.Hash && SameTagName(other.Name, child.Name)) {
          child.FirstOfName = false;
          break;
        }
      }
      if (child.FirstOfName) {
        // The 49th distinct name switches the table off, and so does a position whose number plus
        // one would not fit a byte. Later children are then compared with all earlier ones, but
        // only if names_ may hold the name.
        if (++entries > kTableSize * 3 / 4 || i >= 255) tabled_ = false;
        else table_[slot] = static_cast<std::uint8_t>(i + 1);
      }
    } else if (names_.Has(child.Hash)) {
      for (std::size_t k = 0; k < i && child.FirstOfName; ++k)
        if (SameTagName(children_[k].Name, child.Name)) child.FirstOfName = false;
    }
    // Filled while the table is in use too, because the comparison above relies on it for the
    // children already passed.
    names_.Add(child.Hash);
    lengths_ |= std::uint64_t{1} << std::min<std::size_t>(child.Name.size(), 63);
  }
  nestedAll_ = before;
  outer_ = gInnermostWalk;
  // Linked only once all lookup data is complete, since readers can find the walk from here on.
  gInnermostWalk = this;
  linked_ = true;
}

TVELChildElements::~TVELChildElements() {
  if (!linked_) return;
  // Walks end in the reverse order of their making; the loop only guards it.
  for (const TVELChildElements** link = &gInnermostWalk; *link != nullptr;
       link = const_cast<const TVELChildElements**>(&(*link)->outer_))
    if (*link == this) {
      *link = outer_;
      break;
    }
}

// Compares address and length, not content: an equal text stored elsewhere has no walk here. The
// newest walk of a text wins.
const TVELChildElements* TVELChildElements::For(std::string_view text) {
  for (const TVELChildElements* walk = gInnermostWalk; walk != nullptr; walk = walk->outer_)
    if (walk->text_.data() == text.data() && walk->text_.size() == text.size()) return walk;
  return nullptr;
}

bool TVELChildElements::HoldsNested(const TChild& child, std::string_view tag) const {
  char pattern[72];
  // A tag too long for the buffer counts as held, which at worst costs a search.
  if (tag.size() + 2 > sizeof pattern) return true;
  pattern[0] = '<';
  std::memcpy(pattern + 1, tag.data(), tag.size());
  pattern[tag.size() + 1] = '>';
  const std::size_t innerFrom = child.Start + child.Name.size() + 2;
  const std::string_view inner = text_.substr(innerFrom, child.EndTag - innerFrom);
  return FindTextFrom(std::string_view(pattern, tag.size() + 2), inner, 1) != 0;
}

// The bloom rules out most children cheaply; a hit may be false, so the child's text is then
// searched.
bool TVELChildElements::NestedBefore(std::size_t count, std::string_view tag, std::uint32_t hash) const {
  for (std::size_t k = 0; k < count; ++k)
    if (children_[k].Nested.Has(hash) && HoldsNested(children_[k], tag)) return true;
  return false;
}

TVELChildElements::TAnswer TVELChildElements::Find(std::string_view tag, std::size_t& start,
                                                   std::size_t& endTag) const {
  return Answer(tag, start, endTag);
}

// The cursor is only a guess and never changes the answer. With children A, B, C, asking for A
// moves it to 1; asking for C misses B there, finds C through the table and moves it to 3. The
// outputs are set only on Found.
VEL_ALWAYS_INLINE inline TVELChildElements::TAnswer TVELChildElements::Answer(std::string_view tag, std::size_t& start,
                                                                              std::size_t& endTag) const {
  if (!regular_) return TAnswer::Unsure;
  const std::size_t count = children_.size();
  // Nearly always the child after the last one asked for.
  if (cursor_ < count) {
    const TChild& child = children_[cursor_];
    if (child.FirstOfName && !child.MaybeNestedBefore && child.Name.size() == tag.size() &&
        SameBytes(child.Name.data(), tag.data(), tag.size())) {
      ++cursor_;
      start = child.Start;
      endTag = child.EndTag;
      return TAnswer::Found;
    }
  }
  // A child's name is a tag the index knows; any other tag only the search
  // can answer.
  std::uint32_t hash;
  if (!IndexableTagHash(tag, hash)) return TAnswer::Unsure;
  // The only child that can answer is the first of the name.
  auto found = [&](std::size_t at) {
    const TChild& child = children_[at];
    // The search would meet the tag inside an earlier child first.
    if (child.MaybeNestedBefore && NestedBefore(at, tag, child.Hash)) return TAnswer::Unsure;
    cursor_ = at + 1;
    start = child.Start;
    endTag = child.EndTag;
    return TAnswer::Found;
  };
  if (tabled_) {
    constexpr std::size_t mask = kTableSize - 1;
    // At least a quarter of the slots stay free, so the probe ends.
    for (std::size_t slot = hash & mask; table_[slot] != 0; slot = (slot + 1) & mask) {
      const std::size_t at = table_[slot] - 1u;
      const TChild& child = children_[at];
      if (child.Hash == hash && SameTagName(child.Name, tag)) return found(at);
    }
  } else if ((lengths_ >> std::min<std::size_t>(tag.size(), 63)) & 1u) {
    for (std::size_t at = 0; at < count; ++at) {
      const TChild& child = children_[at];
      if (child.FirstOfName && child.Hash == hash && SameTagName(child.Name, tag)) return found(at);
    }
  }
  // No child has the name, but a search would still find it deeper down: in "<A><B>1</B></A>", B
  // is Unsure while C is Missing.
  if (nestedAll_.Has(hash) && NestedBefore(count, tag, hash)) return TAnswer::Unsure;
  return TAnswer::Missing;
}

TVELChildElements::TAnswer TVELChildElements::FindIn(std::string_view text, std::string_view tag, std::size_t& start,
                                                     std::size_t& endTag) {
  for (const TVELChildElements* walk = gInnermostWalk; walk != nullptr; walk = walk->outer_)
    if (walk->text_.data() == text.data() && walk->text_.size() == text.size())
      return walk->Answer(tag, start, endTag);
  return TAnswer::Unsure;
}

// On false the copy is untouched, but cuts may already hold some ranges.
bool TVELChildElements::CutCopy(std::initializer_list<std::string_view> tags, std::string& copy,
                                TCuts& cuts) const {
  if (!regular_) return false;
  std::array<std::uint32_t, 8> hashes{};
  if (tags.size() > hashes.size()) return false;
  std::size_t n = 0;
  for (std::string_view tag : tags) {
    // A tag inside any child would be cut from there too.
    if (!IndexableTagHash(tag, hashes[n])) return false;
    if (nestedAll_.Has(hashes[n]) && NestedBefore(children_.size(), tag, hashes[n])) return false;
    ++n;
  }
  auto isCut = [&](const TChild& child) {
    std::size_t k = 0;
    for (std::string_view tag : tags) {
      if (hashes[k++] == child.Hash && SameTagName(child.Name, tag)) return true;
    }
    return false;
  };
  const char* data = text_.data();
  const std::size_t size = text_.size();
  cuts.clear();
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const TChild& child = children_[i];
    if (!isCut(child)) continue;
    // The 3 covers the brackets and slash of the end tag. Adjacent cuts are refused because order
    // matters: in "<A>1</A><B>2</B>" followed by two line breaks, removing B and then A takes both
    // breaks, while ranges from the original text would take one.
    std::size_t to = child.EndTag + child.Name.size() + 3;
    // The line break after an element goes with it. Where none follows, the
    // bytes after it are the text's own unless a cut element begins there.
    if (to + 1 < size && data[to] == '\r' && data[to + 1] == '\n') to += 2;
    else if (i + 1 < children_.size() && children_[i + 1].Start <= to + 1 && isCut(children_[i + 1])) return false;
    // Ranges come out ascending and disjoint, as the constructor below needs.
    cuts.emplace_back(child.Start, static_cast<std::uint32_t>(to));
  }
  CopyWithoutCuts(text_, cuts, copy);
  return true;
}

// Cuts and children are passed over together, removed counting the bytes cut so far. If A and its
// line break occupy [0, 10), a B with Start 10 and EndTag 14 becomes 0 and 4.
TVELChildElements::TVELChildElements(std::string_view copy, const TVELChildElements& source, const TCuts& cuts)
    : text_(copy) {
  children_.reserve(source.children_.size());
  std::size_t c = 0;
  std::uint32_t removed = 0;
  for (const TChild& child : source.children_) {
    while (c < cuts.size() && cuts[c].second <= child.Start) {
      removed += cuts[c].second - cuts[c].first;
      ++c;
    }
    // The child was itself cut.
    if (c < cuts.size() && cuts[c].first <= child.Start) continue;
    TChild kept = child;
    // Pointed at the copy, so that the new walk does not depend on the source text's lifetime.
    kept.Name = copy.substr(child.Start - removed + 1, child.Name.size());
    kept.Start -= removed;
    // The same shift fits both tags, as cuts cover whole children and never lie inside a kept one.
    kept.EndTag -= removed;
    children_.push_back(kept);
  }
  regular_ = true;
  // The flags copied from the source may refer to children now gone, so they are worked out
  // afresh.
  Link();
}
