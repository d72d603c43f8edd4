#include "elements/zXMLUtils.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"
#include "utils/zWorkShare.h"

#if defined(__GNUC__)
#define VEL_ALWAYS_INLINE __attribute__((always_inline))
#else
#define VEL_ALWAYS_INLINE
#endif

namespace {

// Whether an index can answer for the tag: it knows names between "<" and
// ">" and never takes an end tag ("/" first) for a start tag. A plain loop:
// tags are short and asked for very often.
bool IndexableTag(std::string_view tag) {
  if (tag.empty() || tag.front() == '/') return false;
  // "<" and ">" differ only in the bit that 2 sets, which no other byte shares with them.
  for (char c : tag)
    if ((c | 2) == '>') return false;
  return true;
}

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

// The text without the sorted [from, to) cuts, into out.
template <class TCutList>
void CopyWithoutCuts(std::string_view text, const TCutList& cuts, std::string& out) {
  out.clear();
  out.reserve(text.size());
  std::size_t at = 0;
  for (const auto& cut : cuts) {
    out.append(text.data() + at, cut.first - at);
    at = cut.second;
  }
  out.append(text.data() + at, text.size() - at);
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

// ---------------------------------------------------------------- leaves index

namespace {
thread_local const TVELXMLLeaves* gInnermostLeaves = nullptr;

// Byte equality of two short runs without a library call: names are a few
// bytes long, and two overlapping loads cover any length from 4 to 16.
VEL_ALWAYS_INLINE inline bool SameBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + n - 8, 8);
    std::memcpy(&b1, b + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n >= 4) {
    std::uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Tags are nearly always written as asked for: bytes first, then folded.
bool SameTagName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (SameBytes(a.data(), b.data(), a.size()) || SameText(a, b));
}

// Readers ask for the same few tags over and over, nearly always from the
// same literals: the hash of a tag is kept by its address, and taken again
// only when the bytes there are still the ones it was made of.
struct TTagHash {
  const char* Data = nullptr;
  std::size_t Size = 0;
  std::uint32_t Hash = 0;
  bool Indexable = false;
  char Bytes[24];
};
thread_local std::array<TTagHash, 256> gTagHashes{};

// FoldedHash of the tag, and whether an index can answer for it.
VEL_ALWAYS_INLINE inline bool IndexableTagHash(std::string_view tag, std::uint32_t& hash) {
  const auto address = reinterpret_cast<std::uintptr_t>(tag.data());
  TTagHash* memo = nullptr;
  if (tag.size() <= sizeof(TTagHash::Bytes)) {
    memo = &gTagHashes[(address ^ (address >> 8)) & 255u];
    if (memo->Data == tag.data() && memo->Size == tag.size() &&
        (tag.size() <= 16 ? SameBytes(memo->Bytes, tag.data(), tag.size())
                          : SameBytes(memo->Bytes, tag.data(), 16) &&
                                SameBytes(memo->Bytes + 16, tag.data() + 16, tag.size() - 16))) {
      hash = memo->Hash;
      return memo->Indexable;
    }
  }
  const bool indexable = IndexableTag(tag);
  hash = FoldedHash(tag);
  if (memo != nullptr) {
    memo->Data = tag.data();
    memo->Size = tag.size();
    memo->Hash = hash;
    memo->Indexable = indexable;
    std::memcpy(memo->Bytes, tag.data(), tag.size());
  }
  return indexable;
}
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

// ---------------------------------------------------------------- child elements

namespace {
thread_local const TVELChildElements* gInnermostWalk = nullptr;

}  // namespace

TVELChildElements::TVELChildElements(std::string_view text, const TVELXMLLeaves& root) : text_(text) {
  if (text.size() > kMaxText) return;
  Walk(root);
  if (regular_) Link();
}

void TVELChildElements::Walk(const TVELXMLLeaves& root) {
  // The index's tags are exactly the places where a search for "<TAG>" or
  // "</TAG>" matches; those wholly inside this text are this text's.
  const std::size_t offset = static_cast<std::size_t>(text_.data() - root.text_.data());
  const std::size_t limit = offset + text_.size();
  const auto& tags = root.tags_;
  auto it = std::lower_bound(tags.begin(), tags.end(), offset,
                             [](const TVELXMLLeaves::TTag& tag, std::size_t at) { return tag.At < at; });
  auto tagEnd = [&root](const TVELXMLLeaves::TTag& tag) {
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
      child = TChild{text_.substr(at + 1, name.Name.size()), static_cast<std::uint32_t>(at), 0, name.Hash, true,
                     false, {}};
      open[depth++] = it->Name;
      continue;
    }
    if (it->IsEnd) {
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
  if (depth == 0) regular_ = true;
}

void TVELChildElements::Link() {
  TBloom before;
  tabled_ = true;
  std::size_t entries = 0;
  constexpr std::size_t mask = kTableSize - 1;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    TChild& child = children_[i];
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
        if (++entries > kTableSize * 3 / 4 || i >= 255) tabled_ = false;
        else table_[slot] = static_cast<std::uint8_t>(i + 1);
      }
    } else if (names_.Has(child.Hash)) {
      for (std::size_t k = 0; k < i && child.FirstOfName; ++k)
        if (SameTagName(children_[k].Name, child.Name)) child.FirstOfName = false;
    }
    names_.Add(child.Hash);
    lengths_ |= std::uint64_t{1} << std::min<std::size_t>(child.Name.size(), 63);
  }
  nestedAll_ = before;
  outer_ = gInnermostWalk;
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

const TVELChildElements* TVELChildElements::For(std::string_view text) {
  for (const TVELChildElements* walk = gInnermostWalk; walk != nullptr; walk = walk->outer_)
    if (walk->text_.data() == text.data() && walk->text_.size() == text.size()) return walk;
  return nullptr;
}

bool TVELChildElements::HoldsNested(const TChild& child, std::string_view tag) const {
  char pattern[72];
  if (tag.size() + 2 > sizeof pattern) return true;
  pattern[0] = '<';
  std::memcpy(pattern + 1, tag.data(), tag.size());
  pattern[tag.size() + 1] = '>';
  const std::size_t innerFrom = child.Start + child.Name.size() + 2;
  const std::string_view inner = text_.substr(innerFrom, child.EndTag - innerFrom);
  return FindTextFrom(std::string_view(pattern, tag.size() + 2), inner, 1) != 0;
}

bool TVELChildElements::NestedBefore(std::size_t count, std::string_view tag, std::uint32_t hash) const {
  for (std::size_t k = 0; k < count; ++k)
    if (children_[k].Nested.Has(hash) && HoldsNested(children_[k], tag)) return true;
  return false;
}

TVELChildElements::TAnswer TVELChildElements::Find(std::string_view tag, std::size_t& start,
                                                   std::size_t& endTag) const {
  return Answer(tag, start, endTag);
}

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
    std::size_t to = child.EndTag + child.Name.size() + 3;
    // The line break after an element goes with it. Where none follows, the
    // bytes after it are the text's own unless a cut element begins there.
    if (to + 1 < size && data[to] == '\r' && data[to + 1] == '\n') to += 2;
    else if (i + 1 < children_.size() && children_[i + 1].Start <= to + 1 && isCut(children_[i + 1])) return false;
    cuts.emplace_back(child.Start, static_cast<std::uint32_t>(to));
  }
  CopyWithoutCuts(text_, cuts, copy);
  return true;
}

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
    if (c < cuts.size() && cuts[c].first <= child.Start) continue;
    TChild kept = child;
    kept.Name = copy.substr(child.Start - removed + 1, child.Name.size());
    kept.Start -= removed;
    kept.EndTag -= removed;
    children_.push_back(kept);
  }
  regular_ = true;
  Link();
}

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
