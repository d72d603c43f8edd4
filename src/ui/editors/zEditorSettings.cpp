/*
 * Turns the two global option texts into values an editor can use, and back again. Completion
 * comes first: CompleteEditorOptions repairs the stored list from the current look, and
 * ReadEditorOptions then builds a new look from it. CompleteSyntaxStyles does both steps at once,
 * reading each element's style or storing the current one. The remaining functions are small rules
 * on plain values for the find text and the Backspace column.
 */
#include "ui/editors/zEditorSettings.h"

#include <algorithm>

#include "elements/zSettingsList.h"
#include "utils/zAppOptions.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zNumberText.h"

namespace {

// These names are the keys in the stored text, so a renamed one would no longer find its saved
// value and would be filled from the current look.
constexpr const char* kBKColor = "BKColor";
constexpr const char* kAutoIndent = "AutoIndent";
constexpr const char* kBackIndent = "BackIndent";
constexpr const char* kWordWrap = "WordWrap";
constexpr const char* kLeftMargin = "LeftMargin";
constexpr const char* kRightMargin = "RightMargin";
constexpr const char* kTabStops = "TabStops";
constexpr const char* kEditorFont = "Editorfont";
constexpr const char* kEndColor = "EndOfTextIndicatorColor";
constexpr const char* kEndWidth = "EndOfTextIndicatorWidth";

bool ReadsAsColor(std::string_view text) {
  TColor color;
  return TryTextToColorValue(text, color);
}

// TextToFont reports bad text by raising, so the attempt is made on a throwaway font and the
// exception becomes false.
bool ReadsAsFont(std::string_view text) {
  TFont font;
  try {
    TextToFont(text, font);
    return true;
  } catch (const EVELError&) {
    return false;
  }
}

// The value a key takes from the current look.
std::string LookValue(const TVELEditorLook& look, std::string_view key) {
  if (key == kBKColor) return ColorToText(look.Background);
  if (key == kAutoIndent) return BoolToDigit(look.AutoIndent);
  if (key == kBackIndent) return BoolToDigit(look.BackIndent);
  if (key == kWordWrap) return BoolToDigit(look.WordWrap);
  if (key == kLeftMargin) return IntToStr(look.LeftMargin);
  if (key == kRightMargin) return IntToStr(look.RightMargin);
  if (key == kTabStops) return IntToStr(look.TabStops);
  if (key == kEditorFont) return FontToText(look.Font);
  if (key == kEndColor) return ColorToText(look.EndOfTextColor);
  // The end width is what remains after the tests above, so a new key needs its own branch or it
  // would get this number.
  return IntToStr(look.EndOfTextWidth);
}

// Whether a stored value can be applied at all. Numbers and flags always
// can (they have fallbacks); colours and fonts have none.
bool Applicable(std::string_view key, std::string_view value) {
  if (value.empty()) return false;
  if (key == kBKColor || key == kEndColor) return ReadsAsColor(value);
  if (key == kEditorFont) return ReadsAsFont(value);
  // A TabStops of "abc" passes here, stays in the stored text and is later read as 4.
  return true;
}

int32_t IntegerOr(const TVELSettingsList& options, std::string_view key, int32_t fallback) {
  int32_t value;
  return TryStrToInt(options.GetValue(key), value) ? value : fallback;
}

}  // namespace

const char* SyntaxElementKey(TVELSyntaxElement element) {
  switch (element) {
    case TVELSyntaxElement::Comments: return "Comments";
    case TVELSyntaxElement::Keywords: return "Keywords";
    case TVELSyntaxElement::Numbers: return "Numbers";
    case TVELSyntaxElement::Strings: return "Strings";
    case TVELSyntaxElement::Operators: return "Operators";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

TVELHighlightStyles DefaultHighlightStyles() {
  TVELHighlightStyles styles;
  // The fields are foreground, background, bold, italic and underline, so comments are blue and
  // italic on the memo's own background.
  styles[static_cast<int>(TVELSyntaxElement::Comments)] = {clBlue, clMemoColor, false, true, false};
  styles[static_cast<int>(TVELSyntaxElement::Keywords)] = {clMemoColor, clMemoColor, true, false, false};
  styles[static_cast<int>(TVELSyntaxElement::Numbers)] = {clRed, clMemoColor, false, false, false};
  styles[static_cast<int>(TVELSyntaxElement::Strings)] = {clBlack, clSilver, false, false, false};
  styles[static_cast<int>(TVELSyntaxElement::Operators)] = {clRed, clMemoColor, true, false, false};
  return styles;
}

TStringList StyleToParts(const TVELHighlightStyle& style) {
  return {ColorToText(style.Foreground), ColorToText(style.Background), BoolToDigit(style.Bold),
          BoolToDigit(style.Italic), BoolToDigit(style.Underline)};
}

std::string StyleToText(const TVELHighlightStyle& style) { return JoinStrings(StyleToParts(style), "+"); }

// Parts after the fifth are ignored. Only the count and the two colours can make it fail; the
// flags go through TextToBool, which has no failure to report here.
bool TryPartsToStyle(const TStringList& parts, TVELHighlightStyle& style) {
  if (parts.size() < 5) return false;
  TVELHighlightStyle read;
  if (!TryTextToColorValue(TrimView(parts[0]), read.Foreground) ||
      !TryTextToColorValue(TrimView(parts[1]), read.Background))
    return false;
  read.Bold = TextToBool(TrimView(parts[2]));
  read.Italic = TextToBool(TrimView(parts[3]));
  read.Underline = TextToBool(TrimView(parts[4]));
  // Copied only when everything has been read, so a bad background cannot leave a new foreground
  // behind.
  style = read;
  return true;
}

const TStringList& EditorOptionKeys() {
  static const TStringList keys = {kBKColor,    kAutoIndent, kBackIndent, kWordWrap, kLeftMargin,
                                   kRightMargin, kTabStops,  kEditorFont, kEndColor, kEndWidth};
  return keys;
}

void CompleteEditorOptions(TVELSettingsList& options, const TVELEditorLook& current) {
  for (const std::string& key : EditorOptionKeys()) {
    const std::string* value = options.FindValue(key);
    // A missing key is added and an unusable one overwritten, so afterwards each key has a value
    // that ReadEditorOptions can work with.
    if (value == nullptr || !Applicable(key, *value)) options.SetValue(key, LookValue(current, key));
  }
}

// Expects a completed list. Flags and numbers do not fall back to the current look: an empty
// LeftMargin would give 0, whatever margin the memo has now.
TVELEditorLook ReadEditorOptions(const TVELSettingsList& options, const TVELEditorLook& current) {
  TVELEditorLook look = current;
  TryTextToColorValue(options.GetValue(kBKColor), look.Background);
  look.AutoIndent = TextToBool(options.GetValue(kAutoIndent));
  look.BackIndent = TextToBool(options.GetValue(kBackIndent));
  look.WordWrap = TextToBool(options.GetValue(kWordWrap));
  look.LeftMargin = IntegerOr(options, kLeftMargin, 0);
  look.RightMargin = IntegerOr(options, kRightMargin, 0);
  look.TabStops = IntegerOr(options, kTabStops, 4);
  try {
    // Reading goes into a copy, so a font text that fails halfway leaves the look's font whole.
    TFont font = current.Font;
    TextToFont(options.GetValue(kEditorFont), font);
    look.Font = font;
  } catch (const EVELError&) {
    // Completion refilled a font that does not read; nothing to apply here.
  }
  TryTextToColorValue(options.GetValue(kEndColor), look.EndOfTextColor);
  look.EndOfTextWidth = IntegerOr(options, kEndWidth, 1);
  return look;
}

void CompleteSyntaxStyles(TVELSettingsList& styles, TVELHighlightStyles& current) {
  // The element's number is also its index in the array, so the enumeration must run from 0
  // without gaps.
  for (int i = 0; i < kSyntaxElementCount; ++i) {
    const char* key = SyntaxElementKey(static_cast<TVELSyntaxElement>(i));
    const std::string value(TrimView(styles.GetValue(key)));
    TStringList parts;
    SplitString(value, parts, "+");
    // A value that reads replaces the current style. A value such as "clRed+clBlue" has two parts
    // instead of five, so the style stays and its full text is stored instead.
    if (value.empty() || !TryPartsToStyle(parts, current[static_cast<std::size_t>(i)]))
      styles.SetValue(key, StyleToText(current[static_cast<std::size_t>(i)]));
  }
}

// The length is counted in characters, not bytes: 63 are taken, 64 fall back to the previous text.
// Without a selection the word is used even when it is empty, which clears the previous text.
std::string ChooseFindText(bool hasSelection, std::string_view selection, std::string_view wordAtCaret,
                           std::string_view previous) {
  if (!hasSelection) return std::string(wordAtCaret);
  if (Utf8Length(selection) < 64) return std::string(selection);
  return std::string(previous);
}

// With lines above indented 8, 4 and 0, column 8 goes back to 4, the first smaller one.
int32_t BackIndentStop(const std::vector<int32_t>& indentsAbove, int32_t column, int32_t tabWidth) {
  for (int32_t indent : indentsAbove)
    if (indent < column) return indent;
  // With no such line, column 6 and a tab of 4 give 2, and column 2 gives 0. A tab width below 1
  // counts as 1, so the caret still moves.
  return std::max(0, column - std::max(1, tabWidth));
}

// Hands out references into the program's options, so assigning to a member changes the option
// itself.
TVELEditorTexts EditorTexts() {
  TVELProgramOptions& options = ProgramOptions();
  return {options.CodeEditorOptions, options.SyntaxStyleSettings};
}
