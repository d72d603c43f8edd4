#pragma once
// The walk of an object's direct children: the reads of its leaves answered
// from one pass over the tags the index found (zXMLTagIndex).
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TVELXMLLeaves;

// The direct child elements of one small text (an object's element, or its
// own level), found in a single forward pass. While one lives, a read of an
// element from exactly that text, from its start, is answered from it: readers
// ask for their leaves in the order writers wrote them, so the answer is
// nearly always the child after the last one. The pass answers only what it
// can answer as the text search would (the first "<TAG>" anywhere in the text,
// its end the first "</TAG>" after it): a text whose tags do not nest, or a
// tag that may also lie inside an earlier child, is left to the search.
// Not shared between threads; the text must stay unchanged while it lives.
class TVELChildElements {
public:
  // Texts longer than this are not walked: their readers ask for few leaves.
  static constexpr std::size_t kMaxText = 1024;

  // The walk of text, a view into the text of root (an index built over a
  // whole text), read from root's list of tags without a pass over the bytes.
  TVELChildElements(std::string_view text, const TVELXMLLeaves& root);
  ~TVELChildElements();
  TVELChildElements(const TVELChildElements&) = delete;
  TVELChildElements& operator=(const TVELChildElements&) = delete;

  // The walk of exactly this text, or null.
  static const TVELChildElements* For(std::string_view text);
  // Whether the text was walked and can answer.
  bool Regular() const { return regular_; }

  enum class TAnswer { Missing, Found, Unsure };
  // The first element of the tag in the text, by the indexes of its start
  // and end tags; Unsure where only the search can tell.
  TAnswer Find(std::string_view tag, std::size_t& start, std::size_t& endTag) const;
  // Find through the walk of exactly text; Unsure when none lives.
  static TAnswer FindIn(std::string_view text, std::string_view tag, std::size_t& start, std::size_t& endTag);

  // [from, to) ranges of the text.
  using TCuts = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // The text as RemoveElementsInXML leaves it tag after tag, built from the
  // walk, and the ranges cut. False where the searches could meet what the
  // walk does not tell.
  bool CutCopy(std::initializer_list<std::string_view> tags, std::string& copy, TCuts& cuts) const;
  // The walk of the copy CutCopy made (copy), without a second pass.
  TVELChildElements(std::string_view copy, const TVELChildElements& source, const TCuts& cuts);

private:
  struct TBloom {
    std::uint64_t Bits[4] = {0, 0, 0, 0};
    // The hash's top bits, which every byte of the name stirs.
    void Add(std::uint32_t hash) { Bits[hash >> 30] |= std::uint64_t{1} << ((hash >> 24) & 63u); }
    bool Has(std::uint32_t hash) const { return (Bits[hash >> 30] >> ((hash >> 24) & 63u)) & 1u; }
    void Merge(const TBloom& other) {
      for (int i = 0; i < 4; ++i) Bits[i] |= other.Bits[i];
    }
    bool Empty() const { return (Bits[0] | Bits[1] | Bits[2] | Bits[3]) == 0; }
  };
  struct TChild {
    std::string_view Name;
    std::uint32_t Start;        // index of "<NAME>"
    std::uint32_t EndTag;       // index of "</NAME>"
    std::uint32_t Hash;         // of the folded name
    bool FirstOfName;           // no earlier child has this name
    bool MaybeNestedBefore;     // an earlier child may hold a tag of this name
    TBloom Nested;              // names of the start tags inside it
  };
  void Walk(const TVELXMLLeaves& root);
  void Link();
  // Find's body, made to be inlined where the readers' lookups run.
  TAnswer Answer(std::string_view tag, std::size_t& start, std::size_t& endTag) const;
  // Whether "<tag>" lies inside the child, where its bloom cannot tell.
  bool HoldsNested(const TChild& child, std::string_view tag) const;
  bool NestedBefore(std::size_t count, std::string_view tag, std::uint32_t hash) const;

  std::string_view text_;
  std::vector<TChild> children_;
  TBloom names_;       // of the children
  std::uint64_t lengths_ = 0;  // bit n: a child's name has n characters (63: more)
  TBloom nestedAll_;   // of the start tags inside any child
  // Open addressing by the folded hash: index + 1 of the first child of each
  // name, 0 for none. Kept at most three quarters full; a walk with more
  // names than that (tabled_ false) is looked through child by child.
  static constexpr std::size_t kTableSize = 64;
  std::array<std::uint8_t, kTableSize> table_{};
  bool tabled_ = false;
  bool regular_ = false;
  mutable std::size_t cursor_ = 0;
  const TVELChildElements* outer_ = nullptr;
  bool linked_ = false;
};
