#pragma once
// The index of the tags of a text, built in one pass (in parts side by side
// for a long text), through which the element readers of zXMLUtils answer;
// and an object's own level read through it.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "elements/zXMLChildElements.h"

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
