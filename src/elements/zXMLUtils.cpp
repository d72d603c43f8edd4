#include "elements/zXMLUtils.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "elements/zXMLChildElements.h"
#include "elements/zXMLTagIndex.h"
#include "elements/zXMLTagNames.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

using xmltag_detail::IndexableTag;

std::size_t ClampStart(long long position) {
  return position <= 1 ? 1 : static_cast<std::size_t>(position);
}

struct TEntity {
  std::string_view name;  // between "&" and ";"
  char value;
};
constexpr TEntity kEntities[] = {{"quot", '"'}, {"lt", '<'}, {"gt", '>'}, {"amp", '&'}};

bool StartsWithCRLF(std::string_view s) { return s.size() >= 2 && s[0] == '\r' && s[1] == '\n'; }
bool EndsWithCRLF(std::string_view s) {
  return s.size() >= 2 && s[s.size() - 2] == '\r' && s[s.size() - 1] == '\n';
}

}  // namespace

std::string_view TrimElementBreaks(std::string_view s) {
  while (StartsWithCRLF(s)) s.remove_prefix(2);
  while (EndsWithCRLF(s)) s.remove_suffix(2);
  while (!s.empty() && s.front() == '\n') s.remove_prefix(1);
  while (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  return s;
}

namespace {

struct TElementSpan {
  std::size_t startTag = 0;  // 1-based position of "<TAG>", 0 when missing
  std::size_t endTag = 0;    // 1-based position of "</TAG>", 0 when missing
  std::size_t startLen = 0;
  std::size_t endLen = 0;
};

// "<tag>" or "</tag>"; the search folds case itself.
std::string MakeTag(std::string_view tag, bool end) {
  std::string out(end ? "</" : "<");
  out.append(tag);
  out += '>';
  return out;
}

TElementSpan FindElement(std::string_view tag, long long position, std::string_view text) {
  const std::string startTag = MakeTag(tag, false);
  const std::string endTag = MakeTag(tag, true);
  TElementSpan span;
  span.startLen = startTag.size();
  span.endLen = endTag.size();
  span.startTag = FindTextFrom(startTag, text, position);
  if (span.startTag != 0) span.endTag = FindTextFrom(endTag, text, static_cast<long long>(span.startTag));
  return span;
}

// The element's text as a view into text (or def when it is missing), so that
// a reader walking a large object copies nothing it does not keep.
std::string_view ElementBySearch(std::string_view tag, long long& position, std::string_view text,
                                 std::string_view def);

VEL_ALWAYS_INLINE inline std::string_view ElementAt(std::string_view tag, long long& position, std::string_view text,
                                                   std::string_view def) {
  // Too short to hold the start tag: absent, with no search at all (the
  // leaves of an absent part are read from an empty text).
  if (text.size() < tag.size() + 2) return def;
  if (position <= 1) {
    std::size_t start = 0, endTag = 0;
    switch (TVELChildElements::FindIn(text, tag, start, endTag)) {
      case TVELChildElements::TAnswer::Missing: return def;
      case TVELChildElements::TAnswer::Found: {
        position = static_cast<long long>(endTag + tag.size() + 4);
        const std::size_t innerFrom = start + tag.size() + 2;
        if (endTag <= innerFrom) return std::string_view();
        return TrimElementBreaks(std::string_view(text.data() + innerFrom, endTag - innerFrom));
      }
      case TVELChildElements::TAnswer::Unsure: break;
    }
  }
  return ElementBySearch(tag, position, text, def);
}

// ElementAt where no walk answers: through an index, or by searching.
std::string_view ElementBySearch(std::string_view tag, long long& position, std::string_view text,
                                 std::string_view def) {
  try {
    TElementSpan span;
    const TVELXMLLeaves* leaves = IndexableTag(tag) ? TVELXMLLeaves::Covering(text) : nullptr;
    if (leaves) {
      const TVELXMLLeaves::TSpan found = leaves->Find(tag, text, ClampStart(position) - 1);
      span.startLen = tag.size() + 2;
      span.endLen = tag.size() + 3;
      span.startTag = found.Start == std::string_view::npos ? 0 : found.Start + 1;
      span.endTag = found.End == std::string_view::npos ? 0 : found.End + 1;
    } else {
      span = FindElement(tag, position, text);
    }
    if (span.startTag == 0) return def;
    if (span.endTag == 0) return std::string_view();
    position = static_cast<long long>(span.endTag + span.endLen);
    const std::size_t innerFrom = span.startTag - 1 + span.startLen;
    const std::size_t innerTo = span.endTag - 1;
    // The end tag is searched from the start tag itself; only a tag holding
    // "<" lets the two overlap, and such an element has no inner text.
    if (innerTo <= innerFrom) return std::string_view();
    return TrimElementBreaks(text.substr(innerFrom, innerTo - innerFrom));
  } catch (const std::exception& e) {
    throw EVELError(Fmt("Error reading element \"%s\" from XML: %s", tag, e.what()));
  }
}

// The characters AppendEscapedXML replaces.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'&', '<', '>', '"', '\0'}) table[c] = true;
  return table;
}();

// One pass gives what the replacements in sequence give: no entity a later
// step writes contains a character an earlier step replaces, except "&",
// which is replaced first. Runs without those characters are copied whole.
void AppendEscapedXML(std::string& out, std::string_view value) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '&' && c != '<' && c != '>' && c != '"' && c != '\0') continue;
    out.append(value.data() + from, i - from);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '>': out += "&gt;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ' ';
    }
    from = i + 1;
  }
  out.append(value.data() + from, value.size() - from);
}

}  // namespace

std::string EscapeXML(std::string_view value) {
  std::string out;
  out.reserve(value.size() + value.size() / 8);
  AppendEscapedXML(out, value);
  return out;
}

std::string UnescapeXML(std::string_view text) {
  std::size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // A single left-to-right pass that never looks at what it wrote: "&amp;lt;"
  // stays "&lt;", exactly as replacing "&amp;" last would leave it. Runs
  // between ampersands are copied whole.
  std::size_t i = 0;
  while (amp != std::string_view::npos) {
    out.append(text.data() + i, amp - i);
    i = amp;
    bool replaced = false;
    // Numeric character references: what the project file's form writes for
    // a character Windows-1252 lacks, and what other writers may use for any.
    char32_t cp = 0;
    if (const std::size_t len = DecodeCharReference(text, i, cp); len != 0) {
      AppendUtf8(out, cp);
      i += len;
      replaced = true;
    }
    for (const TEntity& e : kEntities) {
      if (replaced) break;
      const std::size_t len = e.name.size();
      if (i + len + 1 < text.size() && text[i + len + 1] == ';' && SameText(text.substr(i + 1, len), e.name)) {
        out += e.value;
        i += len + 2;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
    amp = text.find('&', i);
  }
  out.append(text.data() + i, text.size() - i);
  return out;
}

std::string ValueToXML(std::string_view tag, std::string_view value) {
  std::string out;
  out.reserve(tag.size() * 2 + value.size() + 8);
  AppendValueToXML(out, tag, value);
  return out;
}

void AppendValueToXML(std::string& out, std::string_view tag, std::string_view value) {
  // Tags are written in capitals already nearly always: folded only when not.
  std::string folded;
  if (std::any_of(tag.begin(), tag.end(), [](char c) { return static_cast<char>(FoldUpper(c)) != c; })) {
    folded = UpperCase(tag);
    tag = folded;
  }
  // Readers drop line breaks at a value's ends; writing them would make a
  // saved file differ from the one saved after opening it.
  // Trimming can bare a CR LF pair behind single LFs: trim until it holds.
  for (std::string_view trimmed = TrimElementBreaks(value); trimmed.size() != value.size();
       trimmed = TrimElementBreaks(value))
    value = trimmed;
  // Most values hold nothing to escape: the whole leaf is then sized once
  // and copied in place.
  if (std::none_of(value.begin(), value.end(), [](char c) { return kEscaped[static_cast<unsigned char>(c)]; })) {
    const std::size_t at = out.size();
    out.resize(at + 2 * tag.size() + value.size() + 7);
    char* p = out.data() + at;
    auto put = [&p](std::string_view part) {
      std::memcpy(p, part.data(), part.size());
      p += part.size();
    };
    put("\r\n<");
    put(tag);
    put(">");
    put(value);
    put("</");
    put(tag);
    put(">");
    return;
  }
  out += "\r\n<";
  out += tag;
  out += '>';
  AppendEscapedXML(out, value);
  out += "</";
  out += tag;
  out += '>';
}

std::string WrapInXMLTag(std::string_view name, std::string_view body) {
  std::string out;
  out.reserve(name.size() * 2 + body.size() + 10);
  AppendXMLStartTag(out, name);
  out += body;
  AppendXMLEndTag(out, name);
  return out;
}

void AppendXMLStartTag(std::string& out, std::string_view name) {
  out += "\r\n<";
  out += name;
  out += '>';
}

void AppendXMLEndTag(std::string& out, std::string_view name) {
  out += "\r\n</";
  out += name;
  out += '>';
}

std::string GetElementFromXML(std::string_view tag, long long& position, std::string_view text,
                              std::string_view def) {
  return std::string(ElementAt(tag, position, text, def));
}

std::string_view GetElementViewFromXML(std::string_view tag, long long& position, std::string_view text,
                                       std::string_view def) {
  return ElementAt(tag, position, text, def);
}

std::string GetValueFromXML(std::string_view tag, long long& position, std::string_view text,
                            std::string_view def) {
  const std::string_view element = ElementAt(tag, position, text, def);
  // Most values are short and hold no entity: copied as they are.
  if (element.size() <= 32) {
    bool entity = false;
    for (char c : element) entity |= c == '&';
    if (!entity) return std::string(element);
  }
  return UnescapeXML(element);
}

bool GetNextElementFromXML(std::string_view tag, long long& position, std::string_view text,
                           std::string& element) {
  element = GetElementFromXML(tag, position, text, std::string_view());
  return !element.empty();
}

bool GetNextElementFromXML(std::string_view tag, long long& position, std::string_view text,
                           std::string_view& element) {
  element = ElementAt(tag, position, text, std::string_view());
  return !element.empty();
}

std::string ReplaceValueInXML(std::string_view tag, long long& position, std::string_view text,
                              std::string_view newValue) {
  try {
    const TElementSpan span = FindElement(tag, position, text);
    const std::size_t contentFrom = span.startTag - 1 + span.startLen;
    if (span.startTag == 0 || span.endTag == 0 || span.endTag - 1 < contentFrom) return std::string(text);
    std::string out;
    out.reserve(text.size() + newValue.size());
    out.append(text.substr(0, contentFrom));
    out += EscapeXML(newValue);
    out.append(text.substr(span.endTag - 1));
    position = static_cast<long long>(span.endTag + span.endLen);
    return out;
  } catch (const std::exception& e) {
    throw EVELError(Fmt("Error ReplaceValueInXML \"%s\": %s", tag, e.what()));
  }
}

std::string RemoveElementsFromXML(std::string_view tag, std::string_view text) {
  std::string out(text);
  RemoveElementsInXML(tag, out);
  return out;
}

void RemoveElementsInXML(std::string_view tag, std::string& out) {
  const std::string upper = UpperCase(tag);
  const std::string startTag = "<" + upper + ">";
  const std::string endTag = "</" + upper + ">";
  long long from = 1;
  for (;;) {
    const std::size_t s = FindTextFrom(startTag, out, from);
    if (s == 0) break;
    const std::size_t e = FindTextFrom(endTag, out, static_cast<long long>(s));
    if (e == 0 || e < s + startTag.size()) break;
    std::size_t cutFrom = s - 1;
    std::size_t cutTo = e - 1 + endTag.size();
    // Every element follows a line break; taking the one after it too removes
    // exactly one line, also before a container's end tag.
    if (cutTo + 1 < out.size() && out[cutTo] == '\r' && out[cutTo + 1] == '\n') cutTo += 2;
    out.erase(cutFrom, cutTo - cutFrom);
    // Nothing before the cut changed, so only a tag spanning the cut can be new.
    from = static_cast<long long>(cutFrom + 2) - static_cast<long long>(startTag.size());
  }
}

std::string GetNextTagName(std::string_view text, long long& position) {
  std::string name;
  bool collecting = false;
  for (std::size_t i = ClampStart(position) - 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      collecting = true;
      name.clear();
    } else if (c == '>' && collecting) {
      position = static_cast<long long>(i + 1);
      return name;
    } else if (collecting) {
      name += c;
    }
  }
  return std::string();
}

std::string TrimCRLFAndSpaces(std::string_view text) { return TrimBlanksAndBreaks(text); }

namespace {

constexpr std::size_t kFileBlockSize = 2048;

// Reads a file block by block, keeping the last bytes of the previous block in
// front of each new one so that a tag split by a block boundary is still whole
// in the buffer. Only matches ending in the new block are reported, so none is
// seen twice.
class TBlockScanner {
public:
  TBlockScanner(const std::filesystem::path& fileName, int64_t offset, std::size_t keep)
      : fileName_(fileName), offset_(offset), keep_(keep) {
    in_.open(fileName, std::ios::binary);
    if (!in_) throw EVELError(Fmt("Cannot open file \"%s\".", fileName));
    in_.seekg(offset);
  }

  // Advances to the next block; false at the end of the file.
  bool Next() {
    if (buffer_.size() > keep_) {
      const std::size_t drop = buffer_.size() - keep_;
      buffer_.erase(0, drop);
      offset_ += static_cast<int64_t>(drop);
    }
    fresh_ = buffer_.size();
    if (!in_) return false;
    char block[kFileBlockSize];
    in_.read(block, kFileBlockSize);
    const std::streamsize got = in_.gcount();
    if (in_.bad()) throw EVELError(Fmt("Cannot read file \"%s\".", fileName_));
    if (got <= 0) return false;
    buffer_.append(block, static_cast<std::size_t>(got));
    return true;
  }

  // Calls f with the buffer index of the last byte of each match of pattern
  // that ends in the new block, in order, until f returns true. The kept
  // bytes hold the start of any such match.
  template <class F>
  bool ForEachMatch(std::string_view pattern, F&& f) const {
    const char* data = buffer_.data();
    std::size_t from = fresh_ >= pattern.size() - 1 ? fresh_ - (pattern.size() - 1) : 0;
    while (from + pattern.size() <= buffer_.size()) {
      const void* hit = memmem(data + from, buffer_.size() - from, pattern.data(), pattern.size());
      if (!hit) break;
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      if (f(at + pattern.size() - 1)) return true;
      from = at + 1;
    }
    return false;
  }

  // The buffer index of the last byte of the first match of pattern ending
  // in the new block at or after index from; npos when none.
  std::size_t NextMatchEnd(std::string_view pattern, std::size_t from) const {
    const std::size_t first = fresh_ >= pattern.size() - 1 ? fresh_ - (pattern.size() - 1) : 0;
    std::size_t start = from + 1 >= pattern.size() ? from + 1 - pattern.size() : 0;
    start = std::max(start, first);
    if (start + pattern.size() > buffer_.size()) return std::string::npos;
    const void* hit = memmem(buffer_.data() + start, buffer_.size() - start, pattern.data(), pattern.size());
    if (!hit) return std::string::npos;
    return static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data()) + pattern.size() - 1;
  }

  int64_t OffsetOf(std::size_t index) const { return offset_ + static_cast<int64_t>(index); }

private:
  std::filesystem::path fileName_;
  std::ifstream in_;
  std::string buffer_;
  int64_t offset_;
  std::size_t keep_;
  std::size_t fresh_ = 0;
};

}  // namespace

bool FindElementInXMLFile(const std::filesystem::path& fileName, int64_t& start, int64_t& end, std::string_view tag) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec))
    throw EVELError(Fmt("File \"%s\" does not exist.", fileName));
  if (tag.empty()) throw EVELError("Tag may not be empty.");
  const std::string startTag = "<" + std::string(tag) + ">";
  const std::string endTag = "</" + std::string(tag) + ">";

  int64_t contentStart = -1;
  {
    TBlockScanner scan(fileName, start < 0 ? 0 : start, startTag.size() - 1);
    while (contentStart < 0 && scan.Next()) {
      scan.ForEachMatch(startTag, [&](std::size_t i) {
        contentStart = scan.OffsetOf(i) + 1;
        return true;
      });
    }
  }
  if (contentStart < 0) return false;

  int64_t contentEnd = -1;
  {
    TBlockScanner scan(fileName, contentStart, endTag.size() - 1);
    int64_t depth = 1;
    while (contentEnd < 0 && scan.Next()) {
      // The two tags' matches in the order of their last bytes; no byte ends both.
      std::size_t nextStart = scan.NextMatchEnd(startTag, 0);
      std::size_t nextEnd = scan.NextMatchEnd(endTag, 0);
      while (nextStart != std::string::npos || nextEnd != std::string::npos) {
        if (nextStart < nextEnd) {
          ++depth;
          nextStart = scan.NextMatchEnd(startTag, nextStart + 1);
          continue;
        }
        if (--depth == 0) {
          contentEnd = scan.OffsetOf(nextEnd) - static_cast<int64_t>(endTag.size());
          break;
        }
        nextEnd = scan.NextMatchEnd(endTag, nextEnd + 1);
      }
    }
  }
  if (contentEnd < 0) return false;
  start = contentStart;
  end = contentEnd;
  return true;
}

bool FindElementInXMLText(std::string_view text, std::size_t from, std::string_view tag, std::size_t& contentStart,
                          std::size_t& contentEnd) {
  // Both tags end in "TAG>": searching for it passes over the other tags
  // instead of stopping at every bracket.
  const std::string suffix = std::string(tag) + ">";
  auto next = [&](std::size_t at) { return at > text.size() ? std::string_view::npos : text.find(suffix, at); };
  std::size_t at = next(from + 1);
  while (at != std::string_view::npos && text[at - 1] != '<') at = next(at + 1);
  if (at == std::string_view::npos) return false;
  contentStart = at + suffix.size();
  std::size_t depth = 1;
  for (at = next(contentStart); at != std::string_view::npos; at = next(at + 1)) {
    if (at >= contentStart + 1 && text[at - 1] == '<') {
      ++depth;
    } else if (at >= contentStart + 2 && text[at - 1] == '/' && text[at - 2] == '<' && --depth == 0) {
      contentEnd = at - 2;
      return true;
    }
  }
  return false;
}

std::string ReadLeafFromXML(std::string_view tag, std::string_view text, std::string_view def) {
  long long position = 0;
  return GetValueFromXML(tag, position, text, def);
}

std::string ReadRawLeafFromXML(std::string_view tag, std::string_view text, std::string_view def) {
  long long position = 0;
  return GetElementFromXML(tag, position, text, def);
}

std::string_view ReadRawLeafViewFromXML(std::string_view tag, std::string_view text, std::string_view def) {
  long long position = 0;
  return ElementAt(tag, position, text, def);
}
