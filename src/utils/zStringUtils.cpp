/*
 * Provides the text operations of the program: conditional sections in scripts, search and
 * replace, splitting and joining, trimming, name casing and number parsing. Much of it rests on
 * FindTextFrom, which ignores case and reports byte positions counted from 1, with 0 for no match,
 * so callers convert between those and the 0-based indexes of the standard strings. Conditional
 * sections are handled in steps: collect the start markers, pair them with end markers, cut the
 * inactive sections, then strip the markers of the active ones. Line-based helpers split with
 * SplitLines and mostly rejoin with JoinLines, which turns line breaks into CR LF. The functions
 * keep no state between calls apart from one constant look-up table.
 */
#include "utils/zStringUtils.h"

// Has to be defined before pcre2.h is included, because the header uses it to map the generic
// pcre2_ names to the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>

#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";


bool ContainsText(std::string_view text, std::string_view search) {
  return FindTextFrom(search, text, 1) != 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }


}  // namespace

// ===========================================================================
// Conditional sections

namespace {

constexpr std::string_view kIfDef = "{$IFDEF";
constexpr std::string_view kIfNotDef = "{$IFNOTDEF";
constexpr std::string_view kEndIf = "{$ENDIF";

// Name of a marker that starts with a keyword of the given length and ends with "}".
std::string MarkerName(std::string_view marker, std::size_t keywordLength) {
  // Without this test the length computed below would wrap below zero. For "{$IFDEF A}", 10 bytes
  // with a keyword of 7, the part taken is 10 - 7 - 1 = 2 bytes, " A", which is trimmed to "A".
  if (marker.size() < keywordLength + 1) return std::string();
  return std::string(TrimView(marker.substr(keywordLength, marker.size() - keywordLength - 1)));
}

std::string StartMarkerName(std::string_view marker) {
  return MarkerName(marker, StartsWithText(marker, kIfNotDef) ? kIfNotDef.size() : kIfDef.size());
}

// Appends each marker from the keyword to its "}" once, comparing without regard to case, and
// keeps the spelling met first. Entries already in the list count as known too.
void CollectMarkers(std::string_view text, std::string_view keyword, TStringList& into) {
  std::size_t pos = FindTextFrom(keyword, text, 1);
  while (pos != 0) {
    std::size_t close = text.find('}', pos - 1 + keyword.size());
    // With no "}" from here to the end, no later keyword can be closed either, so the search ends.
    if (close == std::string_view::npos) return;
    std::string marker(text.substr(pos - 1, close - (pos - 1) + 1));
    bool known = std::any_of(into.begin(), into.end(),
                             [&](const std::string& m) { return SameText(m, marker); });
    if (!known) into.push_back(std::move(marker));
    // close counts from 0 and the search from 1, so close + 2 is the position just after the "}".
    // In "{$IFDEF A}x" close is 9 and the search goes on at position 11, the "x".
    pos = FindTextFrom(keyword, text, static_cast<long long>(close) + 2);
  }
}

// Removes a CR LF that starts at index i of s.
void EraseCrLfAt(std::string& s, std::size_t i) {
  if (i + 1 < s.size() && s[i] == '\r' && s[i + 1] == '\n') s.erase(i, 2);
}

}  // namespace

// All $IFDEF markers come before the $IFNOTDEF ones, whatever their order in the text;
// ApplyConditionalSections works through them in this order.
void CollectSectionStarts(std::string_view text, TStringList& starts) {
  starts.clear();
  CollectMarkers(text, kIfDef, starts);
  CollectMarkers(text, kIfNotDef, starts);
}

// Fills ends in step with starts: ends[i] belongs to starts[i] and stays empty when no end marker
// carries its name. The two lists must be different objects, as ends is overwritten before starts
// is read.
void MatchSectionEnds(std::string_view text, const TStringList& starts, TStringList& ends) {
  ends.assign(starts.size(), std::string());
  std::vector<std::string> startNames;
  startNames.reserve(starts.size());
  for (const auto& s : starts) startNames.push_back(StartMarkerName(s));

  std::size_t pos = FindTextFrom(kEndIf, text, 1);
  while (pos != 0) {
    std::size_t close = text.find('}', pos - 1 + kEndIf.size());
    if (close == std::string_view::npos) {
      pos = FindTextFrom(kEndIf, text, static_cast<long long>(pos) + 1);
      continue;
    }
    std::string_view candidate = text.substr(pos - 1, close - (pos - 1) + 1);
    bool given = std::any_of(ends.begin(), ends.end(),
                             [&](const std::string& e) { return SameText(e, candidate); });
    if (!given) {
      std::string name = MarkerName(candidate, kEndIf.size());
      // One end marker may serve several starts, for instance an $IFDEF and an $IFNOTDEF section
      // of the same name, so the loop does not stop at the first match.
      for (std::size_t i = 0; i < starts.size(); ++i)
        if (SameText(startNames[i], name)) ends[i] = std::string(candidate);
    }
    pos = FindTextFrom(kEndIf, text, static_cast<long long>(close) + 2);
  }
}

// Cuts everything from a start marker to the next end marker, both included, along with a CR LF
// right behind, so a section on lines of its own leaves no blank line. A start without an end
// after it is left in the text. Case is ignored.
std::string RemoveMarkedSections(std::string_view startMarker, std::string_view endMarker,
                                 std::string_view text) {
  std::string s(text);
  if (startMarker.empty() || endMarker.empty()) return s;
  long long from = 1;
  for (;;) {
    std::size_t b = FindTextFrom(startMarker, s, from);
    if (b == 0) break;
    // b counts from 1, so b plus the marker's length is the position just behind the start marker;
    // an end marker can never overlap it.
    std::size_t e = FindTextFrom(endMarker, s, static_cast<long long>(b + startMarker.size()));
    if (e == 0) break;
    const std::size_t first = b - 1;
    const std::size_t end = e - 1 + endMarker.size();
    s.erase(first, end - first);
    EraseCrLfAt(s, first);
    // No start marker lay before b; a new one can only straddle the join.
    from = std::max<long long>(1, static_cast<long long>(b) - static_cast<long long>(startMarker.size()) + 1);
  }
  return s;
}

std::string RemoveTextOccurrences(std::string_view marker, std::string_view text) {
  std::string s(text);
  if (marker.empty() || s.empty()) return s;
  long long from = 1;
  for (;;) {
    std::size_t p = FindTextFrom(marker, s, from);
    if (p == 0) break;
    s.erase(p - 1, marker.size());
    // Taking the line break along means that a marker alone on its line vanishes with the line.
    EraseCrLfAt(s, p - 1);
    // The text before p held no occurrence; a new one can only straddle the join.
    from = std::max<long long>(1, static_cast<long long>(p) - static_cast<long long>(marker.size()) + 1);
  }
  return s;
}

// Resolves the sections for the given names. With A defined, "{$IFDEF A}x{$ENDIF A}{$IFNOTDEF
// A}y{$ENDIF A}" first loses the whole second section and then the markers of the first, leaving
// "x". A section without an end marker is kept as it is, markers included.
std::string ApplyConditionalSections(std::string_view text, const TStringList& definedNames) {
  if (text.empty() || (!ContainsText(text, kIfDef) && !ContainsText(text, kIfNotDef)))
    return std::string(text);

  TStringList starts, ends;
  CollectSectionStarts(text, starts);
  MatchSectionEnds(text, starts, ends);

  std::vector<bool> active(starts.size(), false);
  for (std::size_t k = starts.size(); k-- > 0;) {
    const std::string name = StartMarkerName(starts[k]);
    bool defined = std::any_of(definedNames.begin(), definedNames.end(),
                               [&](const std::string& d) { return SameText(TrimView(d), name); });
    active[k] = StartsWithText(starts[k], kIfNotDef) ? !defined : defined;
  }

  std::string s(text);
  // Inactive sections have to go while the end markers are still in place. An end marker may be
  // shared with an active section of the same name, and stripping it first would leave the cut
  // without its end.
  for (std::size_t k = 0; k < starts.size(); ++k)
    if (!active[k] && !ends[k].empty()) s = RemoveMarkedSections(starts[k], ends[k], s);
  for (std::size_t k = starts.size(); k-- > 0;) {
    if (!active[k] || ends[k].empty()) continue;
    s = RemoveTextOccurrences(starts[k], s);
    s = RemoveTextOccurrences(ends[k], s);
  }
  return s;
}

std::string ApplyConditionalSectionsByText(std::string_view text, std::string_view definedNames) {
  TStringList names;
  SplitString(definedNames, names, ";");
  return ApplyConditionalSections(text, names);
}

// Tries PRESERVE, then PRESERVE_1, PRESERVE_2 and so on until the text has no $IFDEF with that
// name, ignoring case. A finite text can hold only finitely many of them, so the loop ends.
std::string FindFreePreserveSection(std::string_view text) {
  if (!ContainsText(text, "{$IFDEF PRESERVE}")) return "PRESERVE";
  for (int n = 1;; ++n) {
    std::string name = "PRESERVE_" + std::to_string(n);
    if (!ContainsText(text, "{$IFDEF " + name + "}")) return name;
  }
}

// Adds the block behind the script inside a section whose name is not yet used in the block, so
// that its end marker cannot be taken for one of the block's own. A block without $IFDEF adds
// nothing, and the script comes back unchanged.
std::string AppendPreservedSection(std::string_view block, std::string_view script) {
  if (!ContainsText(block, kIfDef)) return std::string(script);
  const std::string name = FindFreePreserveSection(block);
  bool scriptEndsWithBreak = false;
  TStringList scriptLines = SplitLines(script, &scriptEndsWithBreak);
  // Splitting and rejoining turns the script's line breaks into CR LF, matching those added below.
  // A script without a final break gets none, so the marker then follows its last line directly.
  std::string out = JoinLines(scriptLines, scriptEndsWithBreak);
  out += "{$IFDEF " + name + "}";
  out += kCrLf;
  out += block;
  out += kCrLf;
  out += "{$ENDIF " + name + "}";
  out += kCrLf;
  return out;
}

std::string AppendPreservedSectionInline(std::string_view block, std::string_view value) {
  // Same test as the multi-line form: a marker at the very start of the block
  // must count too, or the merger would drop that block's other side.
  if (!ContainsText(block, kIfDef)) return std::string(value);
  const std::string name = FindFreePreserveSection(block);
  std::string out(value);
  out += "{$IFDEF " + name + "}";
  out += block;
  out += "{$ENDIF " + name + "}";
  return out;
}

// ===========================================================================
// Search and replace

namespace {

// Letters and digits make words, and so does every byte of a character
// beyond ASCII (names may be in any script); everything else is white space,
// punctuation or a symbol and so bounds a word.
bool IsWordChar(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// The bytes of the text at i that the search matches; npos when it does not.
// Ignoring case, a match may be longer or shorter than the search ("K" and
// the Kelvin sign).
std::size_t MatchesAt(std::string_view text, std::size_t i, std::string_view search, bool matchCase) {
  if (!matchCase) return MatchFoldedAt(text, i, search);
  return text.substr(i).starts_with(search) ? search.size() : std::string_view::npos;
}

TSearchReplaceResult PlainSearchReplace(std::string_view text, std::string_view search,
                                        std::string_view replacement, bool replace, bool wholeWord,
                                        bool matchCase) {
  TSearchReplaceResult result;
  if (search.empty() || search.size() > text.size()) {
    result.Text = std::string(text);
    return result;
  }
  // Kept in a named string because newValue is only a view: the text has to live until the loop is
  // done.
  const std::string highlight = "<BOLD>" + std::string(search) + "</BOLD>";
  const std::string_view newValue = replace ? replacement : std::string_view(highlight);
  std::string& out = result.Text;
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t length = MatchesAt(text, i, search, matchCase); length != std::string_view::npos) {
      std::size_t end = i + length;
      // Both neighbours of the match have to be no word characters, or be the text's edge.
      // Searching "id" in "idx id" as a whole word, the first hit is turned down because of the
      // "x" and the second is taken.
      bool bounded = !wholeWord || ((i == 0 || !IsWordChar(text[i - 1])) &&
                                    (end == text.size() || !IsWordChar(text[end])));
      if (bounded) {
        out += newValue;
        // Goes on behind the match, so inserted text is not searched again.
        i = end;
        continue;
      }
    }
    // On to the next character, never into the middle of one.
    std::size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    out.append(text, i, next - i);
    i = next;
  }
  // Count is a flag here, 1 when the output differs from the input and 0 otherwise, while the
  // regular expression search counts its matches. Replacing a text by itself therefore gives 0.
  result.Count = out != text ? 1 : 0;
  return result;
}

// These deleters let unique_ptr free the PCRE2 objects on each way out, including the error raised
// for a bad pattern.
struct CodeDeleter {
  void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct CompileContextDeleter {
  void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};

// Replaces or highlights each match of a pattern. The replacement is inserted literally, without
// expanding group references. The text comes back unchanged with Count 0 when PCRE2 cannot
// allocate its context or match data.
TSearchReplaceResult RegexSearchReplace(std::string_view text, std::string_view pattern,
                                        std::string_view replacement, bool replace, bool matchCase) {
  TSearchReplaceResult result;
  result.Text = std::string(text);

  std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(pcre2_compile_context_create(nullptr));
  if (!context) return result;
  // Engine text is UTF-8: patterns match characters, fold case and know
  // letters the Unicode way; bytes that are no UTF-8 simply never match.
  uint32_t options = PCRE2_MULTILINE | PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (!matchCase) options |= PCRE2_CASELESS;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  std::unique_ptr<pcre2_code, CodeDeleter> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &errorCode,
                    &errorOffset, context.get()));
  if (!code) {
    // A bad pattern is the user's input: say so instead of reporting "nothing found".
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(errorCode, buffer, sizeof buffer);
    throw EVELError(Fmt("Invalid regular expression at position %d: %s", static_cast<long long>(errorOffset) + 1,
                        reinterpret_cast<const char*>(buffer)));
  }
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(
      pcre2_match_data_create_from_pattern(code.get(), nullptr));
  if (!match) return result;

  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::string out;
  std::size_t copied = 0;
  std::size_t offset = 0;
  uint32_t matchOptions = 0;
  int count = 0;
  // The end of the text is a valid offset as well, since a pattern may match empty there. With
  // "x*" replaced by "-", "ab" becomes "-a-b-" with a count of 3.
  while (offset <= text.size()) {
    int rc = pcre2_match(code.get(), subject, text.size(), offset, matchOptions, match.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH && matchOptions != 0) {
      // An empty match was just taken here: step one character on and retry.
      matchOptions = 0;
      if (++offset > text.size()) break;
      while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) ++offset;
      continue;
    }
    if (rc < 0) break;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match.get());
    const std::size_t b = ov[0], e = ov[1];
    if (b < copied || e < b) break;  // \K can move the start before the last match
    // Copies the stretch between the previous match and this one; copied marks how much of the
    // text has reached the output.
    out.append(text.substr(copied, b - copied));
    if (replace) {
      out.append(replacement);
    } else {
      out += "<BOLD>";
      out.append(text.substr(b, e - b));
      out += "</BOLD>";
    }
    copied = e;
    ++count;
    offset = e;
    // After an empty match the next try starts at the same place, but must match right there and
    // not be empty. Without this the same empty match would come back forever.
    matchOptions = b == e ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
  }
  out.append(text.substr(copied));
  result.Text = std::move(out);
  result.Count = count;
  return result;
}

}  // namespace

TSearchReplaceResult SearchReplaceText(std::string_view text, std::string_view search,
                                       std::string_view replacement, bool regularExpression,
                                       bool replace, bool wholeWord, bool matchCase) {
  // wholeWord has no effect on a regular expression; a pattern can state its own word boundaries.
  if (regularExpression) return RegexSearchReplace(text, search, replacement, replace, matchCase);
  return PlainSearchReplace(text, search, replacement, replace, wholeWord, matchCase);
}

// Takes the bytes from the keyword up to the next blank, CR, LF or the end. In "FROM:abc x" the
// keyword "FROM:" gives "abc" and the result 6, the position of the "a" counted from 1. The word
// is empty when a blank follows directly. The text must not be a view of word, which is cleared
// first.
std::size_t GetWordAfterKeyword(std::string_view text, std::string_view keyword, std::string& word) {
  word.clear();
  std::size_t p = FindTextFrom(keyword, text, 1);
  if (p == 0) return 0;
  std::size_t after = p - 1 + keyword.size();
  std::size_t end = text.find_first_of(" \r\n", after);
  if (end == std::string_view::npos) end = text.size();
  word.assign(text.substr(after, end - after));
  return after + 1;
}

namespace {

// For each byte, the other byte that folds to the same upper case, when there
// is exactly one; the byte itself otherwise (no case, or more variants).
const std::array<unsigned char, 256>& OtherCase() {
  // Built once, on the first call; static initialisation makes this hold with several threads too.
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> other{};
    for (int c = 0; c < 256; ++c) {
      int count = 0;
      unsigned char found = static_cast<unsigned char>(c);
      for (int d = 0; d < 256; ++d)
        if (d != c && FoldUpper(static_cast<char>(d)) == FoldUpper(static_cast<char>(c))) {
          ++count;
          found = static_cast<unsigned char>(d);
        }
      other[static_cast<std::size_t>(c)] = count == 1 ? found : static_cast<unsigned char>(c);
    }
    return other;
  }();
  return table;
}

// Compares from the second byte on, because the callers have already matched the first. They also
// see to it that i + search.size() does not pass the end of the text, as there is no bounds check
// here.
bool MatchesFoldedAt(std::string_view search, std::string_view text, std::size_t i) {
  std::size_t k = 1;
  while (k < search.size() && FoldUpper(text[i + k]) == FoldUpper(search[k])) ++k;
  return k == search.size();
}

}  // namespace

// Finds the search text at or after position start, ignoring case, and gives the position counted
// from 1 or 0 for none. A start below 1 counts as 1; an empty search is never found.
std::size_t FindTextFrom(std::string_view search, std::string_view text, long long start) {
  if (search.empty()) return 0;
  std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return 0;
  // A search beyond ASCII folds character by character: a match may differ
  // in length from the search, and only starts of characters can begin one.
  if (!IsAsciiText(search)) {
    for (std::size_t i = Utf8CharStart(text, from); i < text.size(); ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
      if (MatchFoldedAt(text, i, search) != std::string_view::npos) return i + 1;
    }
    return 0;
  }
  // from is below text.size() here, so the subtraction cannot wrap, and the test guarantees that
  // lastStart below does not either. With 10 bytes of text and 3 to find, lastStart is 7.
  if (search.size() > text.size() - from) return 0;
  const unsigned char first = FoldUpper(search[0]);
  const std::size_t lastStart = text.size() - search.size();
  // Element searches begin with "<", which has no other case: the library
  // search jumps between candidates instead of folding every byte.
  const bool caseless = FoldLower(search[0]) == first && first == static_cast<unsigned char>(search[0]);
  if (caseless) {
    for (std::size_t i = from; i <= lastStart; ++i) {
      i = text.find(search[0], i);
      if (i == std::string_view::npos || i > lastStart) return 0;
      if (MatchesFoldedAt(search, text, i)) return i + 1;
    }
    return 0;
  }
  // A letter with one other case: the nearer of the next of either case is
  // the next candidate, each found by the library search.
  const char upper = static_cast<char>(first);
  const char lower = static_cast<char>(OtherCase()[first]);
  if (lower != upper && FoldUpper(lower) == first) {
    const char* data = text.data();
    auto next = [&](char c, std::size_t at) -> std::size_t {
      if (at > lastStart) return std::string_view::npos;
      // Only bytes up to lastStart are looked at, so each hit leaves room for the whole search
      // text.
      const void* hit = std::memchr(data + at, c, lastStart + 1 - at);
      return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : std::string_view::npos;
    };
    std::size_t nextUpper = next(upper, from);
    std::size_t nextLower = next(lower, from);
    for (;;) {
      const std::size_t i = std::min(nextUpper, nextLower);
      if (i == std::string_view::npos) return 0;
      if (MatchesFoldedAt(search, text, i)) return i + 1;
      // Only the cursor just used moves on; the other still points at the nearest candidate of its
      // case and need not be searched for again.
      if (i == nextUpper) nextUpper = next(upper, i + 1);
      else nextLower = next(lower, i + 1);
    }
  }
  // Reached when the first byte has no single other case in the table; here each byte is folded
  // and compared.
  for (std::size_t i = from; i <= lastStart; ++i)
    if (FoldUpper(text[i]) == first && MatchesFoldedAt(search, text, i)) return i + 1;
  return 0;
}

// Finds the last match lying wholly within the first n bytes, with exact case: "ab" in "abab" with
// n = 3 gives 1, since the second match would need byte 4.
std::size_t LastPosBefore(std::string_view search, std::string_view text, long long n) {
  if (search.empty() || n <= 0) return 0;
  std::string_view head = text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(n)));
  std::size_t p = head.rfind(search);
  return p == std::string_view::npos ? 0 : p + 1;
}

int CountOccurrences(std::string_view text, std::string_view search) {
  if (search.empty()) return 0;
  int count = 0;
  // Steps on by one byte and not by the match length, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  for (std::size_t p = text.find(search); p != std::string_view::npos; p = text.find(search, p + 1)) ++count;
  return count;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return prefix.size() <= text.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::string_view text, std::string_view suffix) {
  return suffix.size() <= text.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

// ===========================================================================
// Splitting and joining

void SplitString(std::string_view text, TStringList& list, std::string_view separator) {
  list.clear();
  // An empty text gives an empty list, not one empty field. Otherwise there is one field more than
  // there are separators, so "a;;b;" gives "a", "", "b" and "".
  if (text.empty()) return;
  if (separator.empty()) {
    list.emplace_back(text);
    return;
  }
  std::size_t start = 0;
  for (std::size_t p = text.find(separator); p != std::string_view::npos; p = text.find(separator, start)) {
    list.emplace_back(text.substr(start, p - start));
    start = p + separator.size();
  }
  list.emplace_back(text.substr(start));
}

void SplitFields(TStringList& list, std::string_view text, std::string_view separator) {
  SplitString(text, list, separator);
}

// Removes the first field and its separator from text and returns the field: "a;b;c" returns "a"
// and leaves "b;c". Without a separator the whole text is returned and text ends up empty, so "a"
// and "a;" look the same to the caller.
std::string CutFirstField(std::string& text, std::string_view separator) {
  std::size_t p = separator.empty() ? std::string::npos : text.find(separator);
  if (p == std::string::npos) {
    std::string field = std::move(text);
    text.clear();
    return field;
  }
  std::string field = text.substr(0, p);
  text.erase(0, p + separator.size());
  return field;
}

std::string JoinStrings(const TStringList& list, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += separator;
    out += list[i];
  }
  return out;
}

// Cuts text at the delimiter that is found first, puts what stood ahead of it into before and
// returns the delimiter. The last entry of the list is reported as "**" in place of its own text.
// With no delimiter found, before takes everything and the result is empty.
std::string SplitAtFirstDelimiter(std::string& text, const TStringList& delimiters, std::string& before) {
  std::size_t found = 0;  // position from 1; 0 while none
  std::string reported;
  for (std::size_t k = 0; k < delimiters.size(); ++k) {
    const std::string& d = delimiters[k];
    if (d.empty()) continue;
    std::size_t p = text.find(d);
    if (p == std::string::npos) continue;
    const std::size_t pos = p + 1;
    // A later entry displaces the current find only if it starts earlier and its last byte lies no
    // further than the found position. In "xabc" with "bc" listed before "abc", "bc" is found at
    // 3; "abc" starts at 2 but reaches to 4, so "bc" stays.
    if (found != 0 && !(pos < found && pos + d.size() - 1 <= found)) continue;
    found = pos;
    reported = k + 1 == delimiters.size() ? std::string("**") : d;
    // Nothing can start ahead of the first byte, so the remaining delimiters need no look.
    if (found == 1) break;
  }
  if (found == 0) {
    before = std::move(text);
    text.clear();
    return std::string();
  }
  before = text.substr(0, found - 1);
  text.erase(0, std::min(text.size(), found + reported.size() - 1));
  return reported;
}

// Appends text pieces and delimiters in turn, without clearing results first. Pieces that are
// empty are left out, but an empty delimiter is added after a last piece, and then the empty rest:
// "a;b", with ";" listed but not last, gives "a", ";", "b", "" and "".
void SplitByDelimiterList(std::string_view text, TStringList& results, const TStringList& delimiters) {
  std::string rest(text);
  while (!rest.empty()) {
    std::string before;
    std::string delimiter = SplitAtFirstDelimiter(rest, delimiters, before);
    if (!before.empty()) results.push_back(std::move(before));
    results.push_back(std::move(delimiter));
  }
  results.push_back(rest);
}

// Each item removes at most one entry, the first that equals it without regard to case; further
// duplicates stay. The two lists must not be the same object, since erasing would disturb the loop
// over the items.
void RemoveListItems(TStringList& list, const TStringList& items) {
  for (const auto& item : items) {
    auto it = std::find_if(list.begin(), list.end(), [&](const std::string& s) { return SameText(s, item); });
    if (it != list.end()) list.erase(it);
  }
}

std::string RepeatString(std::string_view text, int n) {
  std::string out;
  if (n < 1) return out;
  out.reserve(text.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// ===========================================================================
// Trimming and cleaning

namespace {
// Names are unquoted for every templated name and every comparison: the
// usual text has nothing to remove and is copied whole, without a look-up of
// each character in the list.
std::string RemoveChars(std::string_view text, std::string_view chars) {
  std::size_t keep = text.find_first_of(chars);
  if (keep == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  out.append(text.substr(0, keep));
  // Starts behind keep, as the character there is already known to be one of those removed.
  for (char c : text.substr(keep + 1))
    if (chars.find(c) == std::string_view::npos) out += c;
  return out;
}
bool IsBlankOrBreak(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// '"', '\'', '[', ']' and '`' as bits of one word, counted from '"'.
constexpr uint64_t kQuoteCharBits = (uint64_t{1} << ('"' - '"')) | (uint64_t{1} << ('\'' - '"')) |
                                    (uint64_t{1} << ('[' - '"')) | (uint64_t{1} << (']' - '"')) |
                                    (uint64_t{1} << ('`' - '"'));
// The set lies at offsets 0, 5, 57, 59 and 62 from the double quote, which fits one 64-bit word. A
// character below it, such as "!", wraps to a huge offset and fails the range test.
constexpr bool IsQuoteChar(char c) {
  const unsigned offset = static_cast<unsigned char>(c) - unsigned{'"'};  // wraps below '"'
  return offset < 64 && ((kQuoteCharBits >> offset) & 1) != 0;
}
static_assert(IsQuoteChar('"') && IsQuoteChar('\'') && IsQuoteChar('[') && IsQuoteChar(']') && IsQuoteChar('`'));
// These pick the edges: "\" sits between the two brackets, "a" has the last offset in range, 63,
// and 0xA2 has offset 128, which would fall on the bit of the double quote if the shift count were
// taken modulo 64.
static_assert(!IsQuoteChar('!') && !IsQuoteChar('\\') && !IsQuoteChar('a') && !IsQuoteChar('\x80') &&
              !IsQuoteChar('\xA2'));
}  // namespace

// Removes the characters wherever they stand, not just at the ends: "[a].[b]" becomes "a.b".
std::string StripQuoteChars(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && !IsQuoteChar(text[at])) ++at;
  if (at == text.size()) return std::string(text);
  std::string out(text.substr(0, at));
  out.reserve(text.size());
  for (char c : text.substr(at + 1))
    if (!IsQuoteChar(c)) out += c;
  return out;
}

// Each end is handled on its own and loses at most one quote, so a text quoted on one side only is
// stripped there. A single quote character gives an empty text, because the second test sees what
// the first one left.
std::string RemoveSurroundingQuotes(std::string_view text, char quote) {
  if (!text.empty() && text.front() == quote) text.remove_prefix(1);
  if (!text.empty() && text.back() == quote) text.remove_suffix(1);
  return std::string(text);
}

std::string TrimTrailingBlanksAndBreaks(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && IsBlankOrBreak(text[n - 1])) --n;
  return std::string(text.substr(0, n));
}

std::string TrimLeadingBlanksAndBreaks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlankOrBreak(text[i])) ++i;
  return std::string(text.substr(i));
}

// Trims blanks and all control characters, tabs included. The cast to unsigned keeps bytes of
// non-ASCII characters, which may be negative as char, from counting as blank. The result is a
// view into s and lives no longer than it.
std::string_view TrimView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

namespace {

// The index of the first CR or LF at or after from; text.size() when none.
std::size_t NextLineBreak(std::string_view text, std::size_t from) {
  if (from >= text.size()) return text.size();
  const char* begin = text.data() + from;
  const std::size_t rest = text.size() - from;
  const void* lf = std::memchr(begin, '\n', rest);
  const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : rest;
  // In CR LF text the CR sits right before the LF, so this search stays short.
  const void* cr = std::memchr(begin, '\r', lfAt);
  const std::size_t at = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : lfAt;
  return from + at;
}

}  // namespace

// Splits at CR LF, CR or LF. A break at the very end opens no further empty line but is reported
// through endsWithBreak: "a" and "a" with a break both give one line, the flag telling them apart.
// An empty text gives no lines and false.
TStringList SplitLines(std::string_view text, bool* endsWithBreak) {
  TStringList lines;
  lines.reserve(text.size() / 32 + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t i = NextLineBreak(text, start);
    if (i == text.size()) break;
    lines.emplace_back(text.substr(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise count as a second, empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  if (endsWithBreak) *endsWithBreak = !text.empty() && start == text.size();
  return lines;
}

// Passing the flag from SplitLines as finalBreak restores the shape of the text, with CR LF for
// each break. With no lines and finalBreak set the result is a single CR LF.
std::string JoinLines(const TStringList& lines, bool finalBreak) {
  std::size_t size = 2 * lines.size();
  for (const std::string& line : lines) size += line.size();
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += lines[i];
  }
  if (finalBreak) out += "\r\n";
  return out;
}

std::string NormalizeLineBreaks(std::string_view text) {
  // Every line break (CR LF, CR or LF) becomes CR LF, and a last line without
  // one gets one: what splitting into lines and joining them again gives.
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t i = NextLineBreak(text, start);
    if (i == text.size()) break;
    out.append(text, start, i - start);
    out += "\r\n";
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) {
    out.append(text, start, text.size() - start);
    out += "\r\n";
  }
  return out;
}

// Trims blanks, CR and LF but, unlike TrimView, leaves tabs and other control characters alone.
// The view is valid only as long as the text behind it.
std::string_view TrimBlanksAndBreaksView(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlankOrBreak(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && IsBlankOrBreak(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

std::string TrimBlanksAndBreaks(std::string_view text) { return std::string(TrimBlanksAndBreaksView(text)); }

std::string RemoveLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only CR LF pairs are dropped, with nothing put in their place, so two lines run together; a
    // lone CR or LF stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Takes off one tab per line, so deeper indentation moves left by one step. Line breaks come out
// as CR LF.
std::string RemoveLeadingTabs(std::string_view text) {
  bool finalBreak = false;
  TStringList lines = SplitLines(text, &finalBreak);
  for (auto& line : lines)
    if (!line.empty() && line[0] == '\t') line.erase(0, 1);
  return JoinLines(lines, finalBreak);
}

std::string TrimLinesRight(std::string_view text) {
  bool finalBreak = false;
  TStringList lines = SplitLines(text, &finalBreak);
  for (auto& line : lines) {
    std::size_t n = line.size();
    while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= ' ') --n;
    line.resize(n);
  }
  return JoinLines(lines, finalBreak);
}

// Lines of blanks and control characters alone count as blank too. Each line kept gets a CR LF, so
// the result ends with one even when the text did not.
std::string RemoveBlankLines(std::string_view text) {
  std::string out;
  for (const auto& line : SplitLines(text)) {
    if (TrimView(line).empty()) continue;
    out += line;
    out += kCrLf;
  }
  return out;
}

// The characters are removed and not replaced, so different names can come out equal: "a/b" and
// "ab" both give "ab".
std::string RemoveInvalidFileNameChars(std::string_view text) { return RemoveChars(text, "\\/:*?\"<>|"); }

std::string DropLastChar(std::string_view text) {
  // Goes back to the start of the last character, so one of several bytes is removed whole and the
  // text stays valid UTF-8.
  if (!text.empty()) text = text.substr(0, Utf8CharStart(text, text.size() - 1));
  return std::string(text);
}

std::string AddTrailingBackslash(std::string_view path) {
  std::string out(path);
  // Either separator at the end is accepted, but "/" is what gets added. An empty path stays
  // empty, because a "/" there would turn it into the root folder.
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
  return out;
}

// Widths count characters, so a column of names in any script lines up.
std::string PadRight(std::string_view text, char c, int width) {
  std::string out(text);
  const std::size_t length = Utf8Length(text);
  // The difference is taken only when the text is shorter than the width, so it cannot wrap; a
  // longer text is returned uncut.
  if (width > 0 && length < static_cast<std::size_t>(width)) out.append(width - length, c);
  return out;
}

std::string PadLeft(std::string_view text, char c, int width) {
  std::string out(text);
  const std::size_t length = Utf8Length(text);
  if (width > 0 && length < static_cast<std::size_t>(width)) out.insert(0, width - length, c);
  return out;
}

// Makes function names comparable: blanks go first, so "my func ( )" turns into "myfunc()", then
// one trailing pair of "()" or "[]" is cut and the rest upper-cased to "MYFUNC".
std::string NormalizeFunctionName(std::string_view text) {
  std::string s = RemoveChars(text, " ");
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, "()") == 0) s.resize(s.size() - 2);
  else if (s.size() >= 2 && s.compare(s.size() - 2, 2, "[]") == 0) s.resize(s.size() - 2);
  return UpperCase(TrimView(s));
}

// ===========================================================================
// Case formats of names

namespace {
// The text with the character at byte i upper-cased (its length may change).
std::string UpperCharAt(std::string out, std::size_t i) {
  // An index at or past the end changes nothing, which covers the empty text and a name ending in
  // an underscore.
  if (i >= out.size()) return out;
  char32_t cp = 0;
  const std::size_t length = NextChar(out, i, cp);
  std::string upper;
  AppendChar(upper, UpperChar(cp));
  out.replace(i, length, upper);
  return out;
}
}  // namespace

std::string CapitalizeFirst(std::string_view text) { return UpperCharAt(LowerCase(text), 0); }

std::string FormatNameCase(TVELTextFormat format, std::string_view text) {
  switch (format) {
    case tfUpperCase:
      return UpperCase(text);
    case tfLowerCase:
      return LowerCase(text);
    case tfFirstCharUpper:
      return CapitalizeFirst(text);
    case tfFirstCharAfterUnderscoreUpper: {
      std::string out = CapitalizeFirst(text);
      // The size is read anew in each round because upper-casing can change the byte length.
      // "ORDER_ITEM" is first turned into "Order_item", and the byte after the underscore then
      // makes it "Order_Item".
      for (std::size_t i = 1; i < out.size(); ++i)
        if (out[i - 1] == '_') out = UpperCharAt(std::move(out), i);
      return out;
    }
    case tfMixedCase:
    default:
      return std::string(text);
  }
}

TVELTextFormat TextFormatFromName(std::string_view name) {
  // The index in kTextFormatNames is used as the enum value, so both must keep the same order. The
  // comparison minds case, and an unknown name gives tfMixedCase, which leaves texts as they are.
  for (std::size_t i = 0; i < std::size(kTextFormatNames); ++i)
    if (name == kTextFormatNames[i]) return static_cast<TVELTextFormat>(i);
  return tfMixedCase;
}

// ===========================================================================
// Booleans and numbers

std::string BoolToDigit(bool value) { return value ? "1" : "0"; }
std::string BoolToTrueFalse(bool value) { return value ? "TRUE" : "FALSE"; }
std::string BoolToYesNo(bool value) { return value ? "Yes" : "No"; }

bool IsYesText(std::string_view text) { return SameText(text, "Yes"); }

bool TextToBool(std::string_view text) { return text == "1" || SameText(text, "YES"); }

// Accepts more than TextToBool, which knows only "1" and "YES"; swapping the two would change how
// "TRUE" and "Y" are read.
bool IsAffirmativeText(std::string_view text) {
  return text == "1" || SameText(text, "YES") || SameText(text, "TRUE") || SameText(text, "Y");
}

bool IsIntegerText(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == '-') text.remove_prefix(1);
  return std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsDigitsOnly(std::string_view text) { return !text.empty() && IsNumericString(text); }

// True for an empty text as well, since no character fails the test; IsDigitsOnly is the form that
// asks for at least one digit.
bool IsNumericString(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

int32_t StrToIntOrZero(std::string_view text) {
  int32_t value = 0;
  // The form is checked first, so a text with blanks or a leading "+" gives 0, as does anything
  // TryStrToInt refuses.
  if (IsIntegerText(text) && TryStrToInt(text, value)) return value;
  return 0;
}

// Takes a comma or a point as the decimal mark, whatever the locale: "1,5" and "1.5" both give
// 1.5. Grouping marks are not supported: "1.234,5" becomes "1.234.5", the parser stops at the
// second point and the error is raised.
double StrToFloatAnySeparator(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), ',', '.');
  // Blanks around the number are tolerated; a sign may lead.
  std::string_view v = s;
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  // std::from_chars does not accept a leading plus sign, so it is taken off here.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  // The first character is checked because std::from_chars would also read words such as "inf" and
  // "nan"; the next line does the same behind a minus sign.
  bool ok = !v.empty() && (IsDigit(v.front()) || v.front() == '.' || v.front() == '-');
  if (ok && v.front() == '-') ok = v.size() > 1 && (IsDigit(v[1]) || v[1] == '.');
  double value = 0;
  if (ok) {
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The whole text has to be consumed, so a number followed by anything else is refused.
    ok = ec == std::errc() && ptr == v.data() + v.size();
  }
  if (!ok) throw EVELConvertError(Fmt("'%s' is not a valid floating point value", text));
  return value;
}

std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view search, std::string_view replacement) {
  if (search.empty()) return std::string(text);
  std::string out;
  long long from = 1;
  for (;;) {
    const std::size_t at = FindTextFrom(search, text, from);
    if (at == 0) break;
    // from and at both count from 1, so at - from is the length of the stretch between matches.
    // Replacing "x" by "-" in "aXbxc", the first round copies 2 - 1 = 1 byte, "a", and the second
    // 4 - 3 = 1, "b". The result is "a-b-c".
    out.append(text.substr(static_cast<std::size_t>(from - 1), at - static_cast<std::size_t>(from)));
    out.append(replacement);
    from = static_cast<long long>(at + search.size());
  }
  out.append(text.substr(static_cast<std::size_t>(from - 1)));
  return out;
}
