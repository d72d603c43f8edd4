#pragma once
// Free functions over engine texts (UTF-8) and string lists; files are
// zTextFiles, similarity zTextSimilarity.
// Positions count from 1 and are byte offsets; 0 means "not found". "Ignoring
// case" means the folded forms of zCaseFold, never the process locale. Lists
// these functions look things up in compare without regard to case (SameText).
// Nothing here keeps state.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TStringList = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Conditional sections: "{$IFDEF name}" / "{$IFNOTDEF name}" ... "{$ENDIF name}".
// Sections pair by name, not by nesting; keywords and names ignore case.

// Keeps the active sections without their markers and drops the inactive ones
// with their content. A start marker without an end marker stays as it is.
std::string ApplyConditionalSections(std::string_view text, const TStringList& definedNames);
// The names as one ";" text (the generation directive).
std::string ApplyConditionalSectionsByText(std::string_view text, std::string_view definedNames);
// The distinct start markers: every "{$IFDEF" marker, then every "{$IFNOTDEF".
void CollectSectionStarts(std::string_view text, TStringList& starts);
// One end marker per start marker (same index), empty where none is found.
void MatchSectionEnds(std::string_view text, const TStringList& starts, TStringList& ends);
// Removes every span start..end (markers found ignoring case) with a CR LF
// directly after it, until none is left.
std::string RemoveMarkedSections(std::string_view startMarker, std::string_view endMarker,
                                 std::string_view text);
// Removes every occurrence of the marker (ignoring case) with a CR LF directly
// after it, including occurrences the removal itself brings together.
std::string RemoveTextOccurrences(std::string_view marker, std::string_view text);

// Sections that keep the other side of a merged text: "PRESERVE", "PRESERVE_1", ...
std::string FindFreePreserveSection(std::string_view text);
// A block holding a section is kept after the script in a free PRESERVE
// section on lines of its own (CR LF); otherwise the script is returned.
std::string AppendPreservedSection(std::string_view block, std::string_view script);
// The single-line form: value + "{$IFDEF <name>}" + block + "{$ENDIF <name>}".
std::string AppendPreservedSectionInline(std::string_view block, std::string_view value);

// ---------------------------------------------------------------------------
// Search and replace.

struct TSearchReplaceResult {
  std::string Text;
  int Count = 0;
};

// Plain search: every occurrence becomes the replacement (replace) or
// "<BOLD>" + search + "</BOLD>"; Count is 1 when the text changed, else 0.
// Regular expression (PCRE2, multi-line, caseless without matchCase; wholeWord
// ignored): every match is replaced literally or highlighted; Count is the
// number of matches. An invalid pattern raises EVELError with PCRE2's message.
TSearchReplaceResult SearchReplaceText(std::string_view text, std::string_view search,
                                       std::string_view replacement, bool regularExpression,
                                       bool replace, bool wholeWord, bool matchCase);

// Finds the keyword ignoring case; word = text after it up to a blank, CR, LF
// or the end. Returns the position after the keyword, 0 (and "") when absent.
std::size_t GetWordAfterKeyword(std::string_view text, std::string_view keyword, std::string& word);

// Every occurrence of search, found without regard to case, left to right;
// the inserted text is not searched again. An empty search changes nothing.
std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view search, std::string_view replacement);

// Position of the first occurrence at or after start (start <= 0 counts as 1),
// ignoring case; 0 when none or when the search text is empty. Neither text is
// copied, so readers can call it thousands of times on a large text.
std::size_t FindTextFrom(std::string_view search, std::string_view text, long long start);
// Last occurrence lying wholly within the first n characters (exact case).
std::size_t LastPosBefore(std::string_view search, std::string_view text, long long n);
// Occurrences, overlapping ones included (exact case); 0 for an empty search.
int CountOccurrences(std::string_view text, std::string_view search);
bool StartsWithText(std::string_view text, std::string_view prefix);
bool EndsWithText(std::string_view text, std::string_view suffix);

// ---------------------------------------------------------------------------
// Splitting and joining. Separators match exact case.

// "a;" gives "a" and ""; an empty text gives no item.
void SplitString(std::string_view text, TStringList& list, std::string_view separator);
void SplitFields(TStringList& list, std::string_view text, std::string_view separator);
// The part before the first separator, cut from text with the separator.
std::string CutFirstField(std::string& text, std::string_view separator);
std::string JoinStrings(const TStringList& list, std::string_view separator);
// Splits into words and the delimiters between them; the last delimiter of the
// list is reported as "**" and consumes two characters whatever its length.
// The results are appended to, not cleared.
void SplitByDelimiterList(std::string_view text, TStringList& results, const TStringList& delimiters);
// Returns the delimiter found ("" for none) and the part before it in before;
// text loses the part and the delimiter.
std::string SplitAtFirstDelimiter(std::string& text, const TStringList& delimiters, std::string& before);
// Removes the first occurrence (SameText) of each item from list.
void RemoveListItems(TStringList& list, const TStringList& items);
std::string RepeatString(std::string_view text, int n);

// ---------------------------------------------------------------------------
// Trimming and cleaning.

// Removes every "[", "]", '"', "'" and "`" (also used to unquote identifiers).
std::string StripQuoteChars(std::string_view text);
std::string RemoveSurroundingQuotes(std::string_view text, char quote);
// Blanks, CR and LF removed from the end, then from the start; tabs stay.
std::string TrimBlanksAndBreaks(std::string_view text);
std::string_view TrimBlanksAndBreaksView(std::string_view text);
// The platform's trim: blanks and every control character, from both ends.
std::string_view TrimView(std::string_view text);
// True when the text holds nothing but blanks and control characters.
inline bool IsBlankText(std::string_view text) { return TrimView(text).empty(); }

// A CR or an LF.
inline bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
// The text between double quotes, as messages name objects and files.
inline std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The lines of a text, split at CR LF, a lone CR or a lone LF. A final line
// break ends the last line and opens no new one ("a\r\n" is one line);
// endsWithBreak, when given, tells whether the text ended with one.
TStringList SplitLines(std::string_view text, bool* endsWithBreak = nullptr);
// The lines joined with CR LF between them, and after the last when finalBreak.
std::string JoinLines(const TStringList& lines, bool finalBreak);
// Every line of the text followed by CR LF (the empty text stays empty).
std::string NormalizeLineBreaks(std::string_view text);
std::string TrimTrailingBlanksAndBreaks(std::string_view text);
std::string TrimLeadingBlanksAndBreaks(std::string_view text);
// Removes CR LF pairs; lone CR or LF stay.
std::string RemoveLineBreaks(std::string_view text);
// Line-based cleaning: lines split at CR LF, CR or LF and joined with CR LF;
// the result ends with a line break only when the text did.
std::string RemoveLeadingTabs(std::string_view text);
std::string TrimLinesRight(std::string_view text);
// Drops lines that are empty after trimming; CR LF after every kept line.
std::string RemoveBlankLines(std::string_view text);
std::string RemoveInvalidFileNameChars(std::string_view text);
// The text without its last character (all the bytes of it).
std::string DropLastChar(std::string_view text);
// Appends "/" unless the path already ends with "/" or "\"; "" stays "".
std::string AddTrailingBackslash(std::string_view path);
// Padded with c up to width characters; a longer text is never cut.
std::string PadRight(std::string_view text, char c, int width);
std::string PadLeft(std::string_view text, char c, int width);
// Lookup key of a function name: no blanks, no final "()" or "[]", upper case.
std::string NormalizeFunctionName(std::string_view text);

// ---------------------------------------------------------------------------
// Case formats of names.

enum TVELTextFormat : uint8_t {
  tfMixedCase = 0,
  tfUpperCase = 1,
  tfLowerCase = 2,
  tfFirstCharUpper = 3,
  tfFirstCharAfterUnderscoreUpper = 4,
};
// The display names as target definitions and option lists write them.
inline constexpr const char* kTextFormatNames[] = {
    "Mixed case", "Upper case", "Lower case", "First char upper case",
    "First char after \"_\" upper case"};

std::string CapitalizeFirst(std::string_view text);
std::string FormatNameCase(TVELTextFormat format, std::string_view text);
// Exact (case-sensitive) match of a display name; tfMixedCase otherwise.
TVELTextFormat TextFormatFromName(std::string_view name);

// ---------------------------------------------------------------------------
// Booleans and numbers.

std::string BoolToDigit(bool value);
std::string BoolToTrueFalse(bool value);
std::string BoolToYesNo(bool value);
bool IsYesText(std::string_view text);
// "1" or "YES" (any case).
bool TextToBool(std::string_view text);
// "1", or "YES", "TRUE", "Y" (any case).
bool IsAffirmativeText(std::string_view text);
// Optional "-" then digits; a lone "-" counts.
bool IsIntegerText(std::string_view text);
bool IsDigitsOnly(std::string_view text);
// Digits only; true for "".
bool IsNumericString(std::string_view text);
// 0 for any text that is not an in-range integer text ("$ff" included).
int32_t StrToIntOrZero(std::string_view text);
// "." and "," both read as the decimal separator. Raises EVELConvertError
// "'<text>' is not a valid floating point value".
double StrToFloatAnySeparator(std::string_view text);
