#pragma once
// What every code editor of the program shares, as plain values: the two
// global option texts, the look they describe, and the small rules of the
// editor that need no window (completing and reading the texts, the find
// text taken from a selection, the column Backspace goes back to).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utils/zGraphicUtils.h"
#include "utils/zStringUtils.h"

class TVELSettingsList;

// The memo's own text or background colour in a highlight style ($FFFFFFFF).
inline constexpr TColor clMemoColor = -1;

// The highlighted elements, in the order their keys are added when missing.
enum class TVELSyntaxElement : uint8_t { Comments, Keywords, Numbers, Strings, Operators };
inline constexpr int kSyntaxElementCount = 5;
const char* SyntaxElementKey(TVELSyntaxElement element);

struct TVELHighlightStyle {
  TColor Foreground = clMemoColor;
  TColor Background = clMemoColor;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool operator==(const TVELHighlightStyle&) const = default;
};
using TVELHighlightStyles = std::array<TVELHighlightStyle, kSyntaxElementCount>;

// The looks a fresh editor starts with.
TVELHighlightStyles DefaultHighlightStyles();

// The five parts of a style value: foreground, background, bold, italic,
// underline.
TStringList StyleToParts(const TVELHighlightStyle& style);
std::string StyleToText(const TVELHighlightStyle& style);
// False, style untouched, for fewer than five parts or a colour part that is
// neither a colour name nor a number.
bool TryPartsToStyle(const TStringList& parts, TVELHighlightStyle& style);

// Everything CodeEditorOptions sets on a memo.
struct TVELEditorLook {
  TColor Background = clWindow;
  bool AutoIndent = true;
  bool BackIndent = true;
  bool WordWrap = true;
  int32_t LeftMargin = 8;
  int32_t RightMargin = 8;
  int32_t TabStops = 4;
  TFont Font = {"Courier New", 10, 0, fpDefault, clWindowText};
  TColor EndOfTextColor = clRed;
  int32_t EndOfTextWidth = 1;
  bool operator==(const TVELEditorLook&) const = default;
};

// The keys of CodeEditorOptions in the order a missing one is added.
const TStringList& EditorOptionKeys();

// Every key whose value is empty, or whose colour or font text does not read,
// gets the current look's value: one damaged stored value must not keep every
// window with a code panel from opening. Other values stay as they are.
void CompleteEditorOptions(TVELSettingsList& options, const TVELEditorLook& current);
// The look the completed options describe; a margin, tab or width that is
// not an integer falls back to 0, 0, 4 and 1.
TVELEditorLook ReadEditorOptions(const TVELSettingsList& options, const TVELEditorLook& current);

// Each element's value, blanks trimmed, sets its style when it reads;
// otherwise the element's current style is stored in its place.
void CompleteSyntaxStyles(TVELSettingsList& styles, TVELHighlightStyles& current);

// The find text when the find dialog opens: the word at the caret without a
// selection, a selection of fewer than 64 characters, else the previous text.
std::string ChooseFindText(bool hasSelection, std::string_view selection, std::string_view wordAtCaret,
                           std::string_view previous);

// The column Backspace goes back to from column when only blanks stand before
// the caret: the indentation of the nearest line above that is indented less
// (indentsAbove nearest first, blank lines left out), else one tab width back.
int32_t BackIndentStop(const std::vector<int32_t>& indentsAbove, int32_t column, int32_t tabWidth);

// The two global texts, kept in the program's options (read at start,
// written at close); every editor reads and writes them here.
struct TVELEditorTexts {
  std::string& Options;
  std::string& Styles;
};
TVELEditorTexts EditorTexts();
