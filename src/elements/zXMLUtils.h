#pragma once
// The element text of project files, clipboard copies and undo records.
// Elements are found by plain text search, never parsed into a tree: a reader
// asks for the first element of a tag at or after a running position and gets
// its inner text. Tags in memory match without regard to case.
//
// Positions in texts count from 1 (0 or less counts as 1); positions in files
// are byte offsets from 0.
#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// "&", ">", "<" and the double quote become entities; NUL becomes a blank.
std::string EscapeXML(std::string_view value);
// The four entities back, in any letter case, and numeric character references
// ("&#1052;", "&#x41C;"); "&amp;lt;" gives "&lt;".
std::string UnescapeXML(std::string_view text);

// CR LF "<TAG>" escaped value "</TAG>", the tag upper-cased, the value as
// TrimElementBreaks leaves it.
std::string ValueToXML(std::string_view tag, std::string_view value);
// The same leaf appended to out: writers of whole models use it.
void AppendValueToXML(std::string& out, std::string_view tag, std::string_view value);
// The value as an element keeps it: line breaks written around a value by its
// own element, or around a body by a container, never belong to it, so CR LF
// pairs and then single LFs are dropped at both ends; a lone CR is content.
std::string_view TrimElementBreaks(std::string_view value);
// CR LF "<name>" body CR LF "</name>", name and body as given.
std::string WrapInXMLTag(std::string_view name, std::string_view body);
// Its two halves, for writers that append a body in place: CR LF "<name>",
// and CR LF "</name>".
void AppendXMLStartTag(std::string& out, std::string_view name);
void AppendXMLEndTag(std::string& out, std::string_view name);

// Raw inner text of the first element of the tag at or after position, line
// breaks trimmed from its ends; position moves past the end tag. A missing
// element gives def, an element without end tag the empty text; position then
// stays. Raises "Error reading element "<tag>" from XML: <message>".
std::string GetElementFromXML(std::string_view tag, long long& position, std::string_view text,
                              std::string_view def);
// GetElementFromXML without a copy: the view points into text, or is def.
std::string_view GetElementViewFromXML(std::string_view tag, long long& position, std::string_view text,
                                       std::string_view def);
// GetElementFromXML, unescaped (the default too).
std::string GetValueFromXML(std::string_view tag, long long& position, std::string_view text,
                            std::string_view def);
// The first element of the tag in the whole text, read from its start: the
// way an object looks up each of its own leaves. Unescaped, or as written.
std::string ReadLeafFromXML(std::string_view tag, std::string_view text, std::string_view def = "");
std::string ReadRawLeafFromXML(std::string_view tag, std::string_view text, std::string_view def = "");
// ReadRawLeafFromXML without a copy: a view into text (or def), for handing an
// element on to the reader of a nested part.
std::string_view ReadRawLeafViewFromXML(std::string_view tag, std::string_view text, std::string_view def = "");
// True when the element found is not empty: an empty element ends an iteration.
bool GetNextElementFromXML(std::string_view tag, long long& position, std::string_view text,
                           std::string& element);
// The same, the element a view into text.
bool GetNextElementFromXML(std::string_view tag, long long& position, std::string_view text,
                           std::string_view& element);
// Calls visit with each element of the tag in text order until an empty one
// (or one without an end tag) ends the walk, or visit returns false.
template <class Visit>
void ForEachXMLElement(std::string_view tag, std::string_view text, Visit visit) {
  long long position = 1;
  std::string_view element;
  while (GetNextElementFromXML(tag, position, text, element))
    if (!visit(element)) return;
}

// The text with the value of the first element at or after position replaced by
// the escaped new value; position moves past that element's end tag.
std::string ReplaceValueInXML(std::string_view tag, long long& position, std::string_view text,
                              std::string_view newValue);
// The text without any complete element of the tag, each taken with its line.
std::string RemoveElementsFromXML(std::string_view tag, std::string_view text);
// The same, on the text itself.
void RemoveElementsInXML(std::string_view tag, std::string& text);
// The text between the next "<" and ">" ("/NAME" for an end tag); position
// becomes the index of that ">". Empty, position unchanged, when none follows.
std::string GetNextTagName(std::string_view text, long long& position);

std::string TrimCRLFAndSpaces(std::string_view text);

// The direct child elements of one small text (an object's element, or its
// own level), found in a single forward pass. While one lives, a read of an
// element from exactly that text, from its start, is answered from it: readers
// ask for their leaves in the order writers wrote them, so the answer is
// nearly always the child after the last one. The pass answers only what it
// can answer as the text search would (the first "<TAG>" anywhere in the text,
// its end the first "</TAG>" after it): a text whose tags do not nest, or a
// tag that may also lie inside an earlier child, is left to the search.
// Not shared between threads; the text must stay unchanged while it lives.
class TVELXMLLeaves;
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

// Where every start and end tag of one text lies, found in a single pass.
// While one lives, every read of an element from that text or from any view
// into it (an object reader passes views of its element down to its parts
// and base classes) is answered from it instead of searching the text again;
// the answers are the searches'. An index made on a view of a text that a
// living index already covers builds nothing and answers from that one.
// The text must stay unchanged while the index lives. Not shared between
// threads: each thread sees only its own.
class TVELXMLLeaves {
public:
  explicit TVELXMLLeaves(std::string_view text);
  ~TVELXMLLeaves();
  TVELXMLLeaves(const TVELXMLLeaves&) = delete;
  TVELXMLLeaves& operator=(const TVELXMLLeaves&) = delete;

  // The index of exactly this text, or null.
  static const TVELXMLLeaves* For(std::string_view text);
  // The innermost index whose text holds all of text (the same characters at
  // the same addresses), or null.
  static const TVELXMLLeaves* Covering(std::string_view text);

  struct TSpan {
    std::size_t Start = 0;  // index of "<TAG>", npos when missing
    std::size_t End = 0;    // index of "</TAG>" after it, npos when missing
  };
  // The first element of the tag in the index's text.
  TSpan Find(std::string_view tag) const;
  // The first element of the tag whose start tag begins at or after index
  // from of within, a view into the index's text; both tags must lie inside
  // within, and the indexes count from its start.
  TSpan Find(std::string_view tag, std::string_view within, std::size_t from) const;

private:
  friend class TVELOwnLevelXML;
  friend class TVELChildElements;
  using TCut = std::pair<std::size_t, std::size_t>;  // [from, to) of the source text
  // An index of text, a copy of source without the cuts, answered by root
  // (the built index covering source) without a pass over the copy.
  TVELXMLLeaves(std::string_view text, const TVELXMLLeaves& root, std::string_view source, std::vector<TCut> cuts);

  struct TName {
    std::string_view Name;         // as first written in the text
    std::uint32_t Hash;            // of its upper-case form
    std::vector<std::uint32_t> Starts;  // indexes of its start tags, ascending
    std::vector<std::uint32_t> Ends;    // indexes of its end tags, ascending
  };
  void Build();
  const TName* Lookup(std::string_view name) const;
  TSpan FindCut(std::string_view tag, std::size_t limit, std::size_t from) const;

  std::string_view text_;
  const TVELXMLLeaves* base_;  // the index that answers: this one or one covering it
  std::vector<TName> names_;
  // Open addressing by a hash of the folded name: name index + 1, 0 for none.
  std::vector<std::uint32_t> slots_;
  const TVELXMLLeaves* outer_;
  // Every tag of a built index's text in text order.
  struct TTag {
    std::uint32_t At;
    std::uint32_t Name : 31;
    std::uint32_t IsEnd : 1;
  };
  std::vector<TTag> tags_;
  // The names and tags a scan of part of a text found.
  struct TScan {
    std::vector<TName> Names;
    // Open addressing by a hash of the folded name: name index + 1, 0 for none.
    std::vector<std::uint32_t> Slots;
    std::vector<TTag> Tags;
    std::size_t Open = std::string_view::npos;          // the "<" still open at the end of the part
    std::size_t LeadingClose = std::string_view::npos;  // the first ">" before any "<" of the part
    bool SawOpen = false;                               // the part holds a "<"
  };
  // The id of the name in the scan's names, added when new.
  static std::uint32_t Intern(TScan& scan, std::string_view name);
  // The tags whose ">" lies in [from, to) of data, seen from a start with no "<" open.
  static void Scan(const char* data, std::size_t from, std::size_t to, TScan& scan);
  // A cut copy's source, as an index into root's text, and its cuts, sorted.
  const TVELXMLLeaves* root_ = nullptr;
  std::size_t sourceAt_ = 0;
  std::vector<TCut> cuts_;
  // The text's direct children, when it is small enough to walk.
  std::unique_ptr<TVELChildElements> children_;
};

// An object's own level: its text without the elements of the given tags (its
// parts and child containers, whose leaves must not be taken for the object's
// own), as RemoveElementsInXML tag after tag leaves it, with an index over it.
// When an index covers the object's text, the copy is cut in one pass and read
// through that index; otherwise it is cut by searching and indexed on its own.
class TVELOwnLevelXML {
public:
  TVELOwnLevelXML(std::string_view text, std::initializer_list<std::string_view> tags);
  TVELOwnLevelXML(const TVELOwnLevelXML&) = delete;
  TVELOwnLevelXML& operator=(const TVELOwnLevelXML&) = delete;
  const std::string& Text() const { return text_; }
  operator std::string_view() const { return text_; }

private:
  std::string text_;
  // The walk of the object's whole text when none lives yet, and that of the
  // copy cut from it: both serve the reader while this lives.
  std::unique_ptr<TVELChildElements> walk_;
  std::unique_ptr<TVELChildElements> ownWalk_;
  std::unique_ptr<TVELXMLLeaves> leaves_;
};

// Streamed search of a file in 2048-byte blocks: the outermost element of the
// tag whose start tag begins at or after offset start. Tag bytes match exactly.
// On success start and end are the offsets of the first and last content byte
// (end = start - 1 for an empty element); otherwise both stay. Raises
// "File "<name>" does not exist." and "Tag may not be empty.".
bool FindElementInXMLFile(const std::filesystem::path& fileName, int64_t& start, int64_t& end, std::string_view tag);
// The same search in a text held in memory, from index from: the content's
// first index and one past its last; false when the start tag or its matching
// end tag is missing.
bool FindElementInXMLText(std::string_view text, std::size_t from, std::string_view tag, std::size_t& contentStart,
                          std::size_t& contentEnd);
