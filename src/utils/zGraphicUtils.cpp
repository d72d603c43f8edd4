/*
 * Converts colours, fonts, brushes and pens to and from their stored texts and style-sheet words,
 * and supplies the rounding, rectangle, measuring and drawing helpers used with them. Reading a
 * stored text splits it at separators and overwrites just the fields that are present, so the
 * caller's object supplies the defaults. Colour arithmetic first resolves system colours through
 * ColorToRGB, and zooming goes through MulDiv so that sizes and positions round alike. Measuring
 * and drawing helpers change the canvas's font, pen, brush or clip while they work; most of that
 * is put back, but some end marks leave the brush style clear.
 */
#include "utils/zGraphicUtils.h"

#include <algorithm>
#include <charconv>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "utils/zCanvas.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zNumberText.h"

namespace {

// One row of a table searched from the top in both directions, value to name and name to value, so
// an earlier row would win over a later one with the same value.
struct TColorName {
  TColor Value;
  const char* Name;
};

// The colour names the stored texts use; a value listed here is always
// written by its name.
constexpr TColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// The system colours of the standard desktop scheme. There is no system to
// ask on every platform, and diagrams and reports must look the same
// wherever they are drawn.
constexpr TColor kSystemColors[] = {
    RGBColor(200, 200, 200),  // scroll bar
    RGBColor(0, 0, 0),        // desktop background
    RGBColor(153, 180, 209),  // active caption
    RGBColor(191, 205, 219),  // inactive caption
    RGBColor(240, 240, 240),  // menu
    RGBColor(255, 255, 255),  // window
    RGBColor(100, 100, 100),  // window frame
    RGBColor(0, 0, 0),        // menu text
    RGBColor(0, 0, 0),        // window text
    RGBColor(0, 0, 0),        // caption text
    RGBColor(180, 180, 180),  // active border
    RGBColor(244, 247, 252),  // inactive border
    RGBColor(171, 171, 171),  // application work space
    RGBColor(0, 120, 215),    // highlight
    RGBColor(255, 255, 255),  // highlight text
    RGBColor(240, 240, 240),  // button face
    RGBColor(160, 160, 160),  // button shadow
    RGBColor(109, 109, 109),  // grey text
    RGBColor(0, 0, 0),        // button text
    RGBColor(0, 0, 0),        // inactive caption text
    RGBColor(255, 255, 255),  // button highlight
    RGBColor(105, 105, 105),  // 3D dark shadow
    RGBColor(227, 227, 227),  // 3D light
    RGBColor(0, 0, 0),        // tooltip text
    RGBColor(255, 255, 225),  // tooltip background
    RGBColor(0, 0, 0),        // (no colour has this index)
    RGBColor(0, 102, 204),    // hot-tracked item
    RGBColor(185, 209, 234),  // gradient of the active caption
    RGBColor(215, 228, 242),  // gradient of the inactive caption
    RGBColor(51, 153, 255),   // menu highlight
    RGBColor(240, 240, 240),  // menu bar
};

constexpr std::string_view kFieldSeparators = ",;";

// Strips spaces and control characters at both ends. The unsigned cast matters: with a signed
// char, UTF-8 bytes would be negative and be trimmed too. The result is a view into the argument
// and lives no longer than its text.
std::string_view TrimField(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Reads the fields of one text form in turn; a field is "present" while the
// running position has not passed the end of the text.
class TFieldReader {
public:
  explicit TFieldReader(std::string_view text) : text_(text) {}
  // The position counts from 1. An empty text has no field, and a separator at the very end opens
  // none: after the first field of "a," the position is 3 and the length 2.
  bool HasField() const { return position_ <= static_cast<int>(text_.size()); }
  // The token is a temporary string and TrimField returns a view into it, so the copy into a new
  // string must happen within this one expression.
  std::string Next() { return std::string(TrimField(NextTokenUntil(text_, position_, kFieldSeparators))); }

private:
  std::string_view text_;
  int position_ = 1;
};

// Exactly count integers as the writers put them (IntToStr: an optional
// minus and digits without a leading zero, never "-0") joined by single
// commas, read in one pass; false for any other text, which the field reader
// then reads.
bool ReadWrittenIntegers(std::string_view text, int32_t* values, int count) {
  // On failure some of the values may already be written, so callers read into a local array and
  // copy from it only after success.
  std::size_t at = 0;
  for (int n = 0; n < count; ++n) {
    if (n > 0) {
      if (at >= text.size() || text[at] != ',') return false;
      ++at;
    }
    if (!ReadWrittenInt(text, at, values[n])) return false;
  }
  // Left-over characters, such as a further field or a trailing space, make the whole read fail.
  return at == text.size();
}

// Accepts "cl" in either case followed by at least one letter, digit or underscore. TextToFont
// uses it to tell an unknown colour name from a text that is no colour at all.
bool LooksLikeColorName(std::string_view text) {
  if (text.size() < 3 || FoldUpper(text[0]) != 'C' || FoldUpper(text[1]) != 'L') return false;
  return std::all_of(text.begin() + 2, text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  });
}

// Writes exactly two upper-case digits for the low eight bits, so 10 becomes 0A; higher bits are
// dropped.
void AppendHexByte(std::string& out, int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

int ClampChannel(int v) { return std::clamp(v, 0, 255); }

}  // namespace

// ---------------------------------------------------------------- colours

TColor ColorToRGB(TColor color) {
  // A negative value is a system colour with its table index in the low byte: -16777201 is
  // 0xFF00000F, index 15, the button face (240, 240, 240). An index past the table gives black.
  // The order of the table therefore must not change.
  if (color < 0) {
    const auto index = static_cast<std::size_t>(color & 0xFF);
    return index < std::size(kSystemColors) ? kSystemColors[index] : clBlack;
  }
  return color;
}

namespace {

// Hue, luminance and saturation on the 0..240 scales the system colour
// dialogs use.
struct THLS {
  int Hue = 0;
  int Luminance = 0;
  int Saturation = 0;
};

// Turns red, green and blue into the scales of THLS. Pure red gives hue 0, luminance 120 and
// saturation 240; pure green has hue 80 and pure blue 160.
THLS RGBToHLS(TColor rgb) {
  const double r = ColorRed(rgb) / 255.0, g = ColorGreen(rgb) / 255.0, b = ColorBlue(rgb) / 255.0;
  const double high = std::max({r, g, b});
  const double low = std::min({r, g, b});
  const double lum = (high + low) / 2;
  THLS hls;
  hls.Luminance = static_cast<int>(std::lround(lum * 240));
  // Leaving here for greys also keeps the divisions below away from zero: delta is not 0, and
  // black and white, where a saturation divisor would be 0, never get that far.
  if (high == low) {
    hls.Hue = 160;  // undefined for greys; the system answer
    return hls;
  }
  const double delta = high - low;
  const double sat = lum <= 0.5 ? delta / (high + low) : delta / (2 - high - low);
  double hue;
  if (high == r) hue = (g - b) / delta;
  else if (high == g) hue = 2 + (b - r) / delta;
  else hue = 4 + (r - g) / delta;
  // Up to here the hue counts sixths of the circle, from -1 to 5; each sixth is 40 units. Reds
  // leaning to blue come out negative and wrap round to the top.
  hue *= 40;
  if (hue < 0) hue += 240;
  // Rounding can reach 240, which is the same hue as 0, hence the remainder.
  hls.Hue = static_cast<int>(std::lround(hue)) % 240;
  hls.Saturation = static_cast<int>(std::lround(sat * 240));
  return hls;
}

// One channel's strength along the hue circle: it climbs from m1 to m2 over 0..40, stays at m2 up
// to 120, falls back by 160 and rests at m1. The callers shift the hue by at most 80, so a single
// wrap in either direction is enough.
double HueToChannel(double m1, double m2, double hue) {
  if (hue < 0) hue += 240;
  if (hue > 240) hue -= 240;
  if (hue < 40) return m1 + (m2 - m1) * hue / 40;
  if (hue < 120) return m2;
  if (hue < 160) return m1 + (m2 - m1) * (160 - hue) / 40;
  return m1;
}

// Inverse of RGBToHLS up to rounding. Red, green and blue read the same curve at hue +80, +0 and
// -80. For pure red m2 is 1 and m1 is 0: hue 80 gives 255, hue 0 gives 0, and -80 wraps to 160,
// which gives 0.
TColor HLSToRGB(const THLS& hls) {
  const double lum = hls.Luminance / 240.0;
  const double sat = hls.Saturation / 240.0;
  auto channel = [](double v) { return ClampChannel(static_cast<int>(std::lround(v * 255))); };
  if (hls.Saturation == 0) {
    const int grey = channel(lum);
    return RGBColor(grey, grey, grey);
  }
  const double m2 = lum <= 0.5 ? lum * (1 + sat) : lum + sat - lum * sat;
  const double m1 = 2 * lum - m2;
  return RGBColor(channel(HueToChannel(m1, m2, hls.Hue + 80)), channel(HueToChannel(m1, m2, hls.Hue)),
                  channel(HueToChannel(m1, m2, hls.Hue - 80)));
}

}  // namespace

// The button face is tested before it is resolved, so it maps to another system colour, while a
// plain RGB value of the same shade is computed. White has saturation 0 and loses 52: luminance
// 240 becomes 188, which is (200, 200, 200).
TColor GetDarkerColor(TColor color) {
  if (color == clBtnFace) return clBtnShadow;
  THLS hls = RGBToHLS(ColorToRGB(color));
  hls.Luminance = std::max(0, hls.Luminance - (hls.Saturation < 160 ? 52 : 50));
  return HLSToRGB(hls);
}

// Takes off 50 at any saturation and has no special case for the button face, so its result can
// differ slightly from GetDarkerColor: white becomes (202, 202, 202).
TColor GetShadowColor(TColor color) {
  THLS hls = RGBToHLS(ColorToRGB(color));
  hls.Luminance = std::max(0, hls.Luminance - 50);
  return HLSToRGB(hls);
}

std::string ColorToText(TColor color) {
  for (const auto& entry : kColorNames)
    if (entry.Value == color) return entry.Name;
  // A colour without a name is written as "$" and all eight hex digits, highest byte first, so
  // 0x123456 becomes $00123456. Keeping the top byte preserves negative values as well.
  std::string text = "$";
  const auto bits = static_cast<uint32_t>(color);
  for (int shift = 24; shift >= 0; shift -= 8) AppendHexByte(text, static_cast<int>((bits >> shift) & 0xFF));
  return text;
}

// Names are tried before numbers. On failure color keeps its old value, which lets callers choose
// their own fallback.
bool TryTextToColorValue(std::string_view text, TColor& color) {
  for (const auto& entry : kColorNames) {
    if (SameText(text, entry.Name)) {
      color = entry.Value;
      return true;
    }
  }
  int32_t value;
  if (!TryStrToInt(text, value)) return false;
  color = value;
  return true;
}

TColor TextToColor(std::string_view text) {
  TColor color;
  return TryTextToColorValue(text, color) ? color : clMedGray;
}

// ---------------------------------------------------------------- text forms

std::string NextTokenUntil(std::string_view text, int& position, std::string_view chars) {
  const int length = static_cast<int>(text.size());
  // Positions count from 1, and a position below that is taken as the start. Once the text is used
  // up, position rests at length + 1, which is what HasField tests.
  if (position < 1) position = 1;
  if (position > length) {
    position = length + 1;
    return {};
  }
  const std::size_t start = static_cast<std::size_t>(position - 1);
  const std::size_t stop = text.find_first_of(chars, start);
  if (stop == std::string_view::npos) {
    position = length + 1;
    return std::string(text.substr(start));
  }
  // One added to turn the zero-based index into a position and one to step over the separator: in
  // "Arial,8" the comma has index 5, so the next token starts at position 7.
  position = static_cast<int>(stop) + 2;
  return std::string(text.substr(start, stop - start));
}

std::string FontStyleToLetters(TFontStyles style) {
  std::string letters;
  if (style & fsBold) letters += 'B';
  if (style & fsItalic) letters += 'I';
  if (style & fsUnderline) letters += 'U';
  if (style & fsStrikeOut) letters += 'S';
  return letters;
}

// Letters may come in any order and either case; repeated ones change nothing and unknown ones are
// skipped.
TFontStyles LettersToFontStyle(std::string_view text) {
  TFontStyles style = 0;
  for (char c : text) {
    switch (c) {
      case 'B': case 'b': style |= fsBold; break;
      case 'I': case 'i': style |= fsItalic; break;
      case 'U': case 'u': style |= fsUnderline; break;
      case 'S': case 's': style |= fsStrikeOut; break;
      default: break;
    }
  }
  return style;
}

std::string FontToText(const TFont& font) {
  // The shapes of a diagram share a few fonts, written one after another.
  thread_local TFont lastFont;
  // An empty lastText means that nothing is cached yet; a written text is never empty, since it
  // contains commas. Both variables belong to the thread, so no lock is needed.
  thread_local std::string lastText;
  if (!lastText.empty() && font == lastFont) return lastText;
  std::string text;
  text.reserve(font.Name.size() + 32);
  text += font.Name;
  text += ',';
  text += IntToStr(font.Size);
  text += ',';
  text += FontStyleToLetters(font.Style);
  text += ',';
  text += IntToStr(font.Pitch);
  text += ',';
  text += ColorToText(font.Color);
  // The sixth field is always 0, and TextToFont stops before it. A bold Arial of size 8 with pitch
  // 0 in black reads Arial,8,B,0,clBlack,0.
  text += ",0";
  lastFont = font;
  lastText = text;
  return text;
}

// Reads the fields in the order FontToText writes them. A shorter text leaves the later members as
// they were, and an unreadable size or pitch is passed over without an error.
void TextToFont(std::string_view text, TFont& font) {
  TFieldReader fields(text);
  int32_t number;
  if (fields.HasField()) font.Name = fields.Next();
  // Next consumes the field even when the number cannot be read, so the fields after it stay in
  // step.
  if (fields.HasField() && TryStrToInt(fields.Next(), number)) font.Size = number;
  if (fields.HasField()) font.Style = LettersToFontStyle(fields.Next());
  if (fields.HasField() && TryStrToInt(fields.Next(), number)) font.Pitch = static_cast<TFontPitch>(number);
  if (fields.HasField()) {
    const std::string field = fields.Next();
    TColor color;
    // Three outcomes: a known name or a number is taken, an unknown name such as clFoo becomes
    // medium grey, and any other text raises. In the last case the members before the colour have
    // already been changed.
    if (TryTextToColorValue(field, color)) font.Color = color;
    else if (LooksLikeColorName(field)) font.Color = clMedGray;
    else font.Color = StrToInt(field);  // raises the conversion error
  }
}

namespace {

// The decimal text IntToStr writes, appended without a string of its own.
void AppendDecimal(std::string& out, int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion always fits.
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

// The colour is written as a decimal number even when it has a name, which keeps the text in the
// form ReadWrittenIntegers takes in one pass.
std::string BrushToText(const TBrush& brush) {
  std::string text;
  AppendDecimal(text, brush.Style);
  text += ',';
  AppendDecimal(text, brush.Color);
  return text;
}

void TextToBrush(std::string_view text, TBrush& brush) {
  // The fast path fills a local array, so a text it rejects halfway leaves the brush untouched for
  // the slower reading below.
  int32_t written[2];
  if (ReadWrittenIntegers(text, written, 2)) {
    brush.Style = static_cast<TBrushStyle>(written[0]);
    brush.Color = written[1];
    return;
  }
  // Texts with semicolons, spaces around the numbers or missing fields come here. A missing field
  // keeps its member, while a present one that is not a number raises, and by then a style read
  // before it is already stored.
  TFieldReader fields(text);
  if (fields.HasField()) brush.Style = static_cast<TBrushStyle>(StrToInt(fields.Next()));
  if (fields.HasField()) brush.Color = StrToInt(fields.Next());
}

// Style, width, mode and colour: both readings in TextToPen depend on this order.
std::string PenToText(const TPen& pen) {
  std::string text;
  AppendDecimal(text, pen.Style);
  text += ',';
  AppendDecimal(text, pen.Width);
  text += ',';
  AppendDecimal(text, pen.Mode);
  text += ',';
  AppendDecimal(text, pen.Color);
  return text;
}

void TextToPen(std::string_view text, TPen& pen) {
  // All four numbers must be there for the fast path; a text with just style and width falls
  // through to the field reader, which leaves mode and colour alone.
  int32_t written[4];
  if (ReadWrittenIntegers(text, written, 4)) {
    pen.Style = static_cast<TPenStyle>(written[0]);
    pen.Width = written[1];
    pen.Mode = static_cast<TPenMode>(written[2]);
    pen.Color = written[3];
    return;
  }
  TFieldReader fields(text);
  if (fields.HasField()) pen.Style = static_cast<TPenStyle>(StrToInt(fields.Next()));
  if (fields.HasField()) pen.Width = StrToInt(fields.Next());
  if (fields.HasField()) pen.Mode = static_cast<TPenMode>(StrToInt(fields.Next()));
  if (fields.HasField()) pen.Color = StrToInt(fields.Next());
}

// ---------------------------------------------------------------- style-sheet words

std::string ColorToHtml(TColor color) {
  // System colours have no channels of their own and must be resolved first; the table's button
  // face comes out as #F0F0F0.
  const TColor rgb = ColorToRGB(color);
  std::string html = "#";
  AppendHexByte(html, ColorRed(rgb));
  AppendHexByte(html, ColorGreen(rgb));
  AppendHexByte(html, ColorBlue(rgb));
  return html;
}

TColor HtmlToColor(std::string_view text) {
  // Whatever stands before the "#" is skipped, a text without one is read from its start, and
  // digits after the sixth are ignored. #FF8000 gives 255, 128 and 0.
  const std::size_t hash = text.find('#');
  std::string_view digits = hash == std::string_view::npos ? text : text.substr(hash + 1);
  digits = digits.substr(0, 6);
  auto channel = [&](std::size_t at) {
    // The test keeps substr from throwing when the text is too short to reach this pair.
    const std::string_view pair = at < digits.size() ? digits.substr(at, 2) : std::string_view();
    return StrToInt("$" + std::string(pair));
  };
  const int r = channel(0);
  const int g = channel(2);
  const int b = channel(4);
  return RGBColor(r, g, b);
}

// Plain substring tests that respect case, so words combine in any order: "bold italic" sets both
// flags, and a text with none of the words gives no style.
TFontStyles CssFontStyleToFlags(std::string_view text) {
  TFontStyles style = 0;
  if (text.find("bold") != std::string_view::npos) style |= fsBold;
  if (text.find("italic") != std::string_view::npos) style |= fsItalic;
  if (text.find("underline") != std::string_view::npos) style |= fsUnderline;
  if (text.find("strikeout") != std::string_view::npos) style |= fsStrikeOut;
  return style;
}

std::string FontStyleToCssStyle(TFontStyles style) { return (style & fsItalic) ? "italic" : "normal"; }

std::string FontStyleToCssWeight(TFontStyles style) { return (style & fsBold) ? "bold" : "normal"; }

std::string FontStyleToCssDecoration(TFontStyles style) {
  std::string decoration;
  if (style & fsUnderline) decoration = "underline";
  if (style & fsStrikeOut) decoration += decoration.empty() ? "line-through" : ",line-through";
  return decoration.empty() ? "none" : decoration;
}

// ---------------------------------------------------------------- geometry

int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
  // A zero denominator yields -1, which a caller cannot tell from a real result of -1.
  if (denominator == 0) return -1;
  // The product of two 32-bit numbers always fits in 64 bits, so nothing is lost before the
  // division.
  int64_t product = static_cast<int64_t>(value) * numerator;
  int64_t divisor = denominator;
  // Moving the sign to the product leaves a positive divisor, which the rounding tests below rely
  // on.
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  int64_t quotient = product / divisor;
  const int64_t remainder = product % divisor;
  // Halves round away from zero. For 5 * 50 / 100 the quotient is 2 and the remainder 50, giving
  // 3; for -5 they are -2 and -50, giving -3.
  if (remainder * 2 >= divisor) ++quotient;
  else if (remainder * 2 <= -divisor) --quotient;
  // A result outside 32 bits stops at the nearest limit instead of wrapping.
  return static_cast<int32_t>(std::clamp<int64_t>(quotient, INT32_MIN, INT32_MAX));
}

// Rounds a quotient to the nearest integer and exact halves to the even neighbour: 5/2 gives 2 and
// 7/2 gives 4. The denominator must not be 0.
int64_t HalfToEven(int64_t numerator, int64_t denominator) {
  assert(denominator != 0 && "rounding a quotient with no denominator");
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  int64_t quotient = numerator / denominator;
  int64_t remainder = numerator % denominator;
  // Work on a non-negative remainder so that the half test reads one way.
  if (remainder < 0) {
    // Division truncates towards zero; this turns it into a floor. -5/2 goes from -2 with
    // remainder -1 to -3 with remainder 1, and the half test then moves the odd -3 up to -2.
    --quotient;
    remainder += denominator;
  }
  const int64_t twice = remainder * 2;
  if (twice > denominator || (twice == denominator && quotient % 2 != 0)) ++quotient;
  return quotient;
}

int64_t HalfToEven(double value) {
  // Beyond the integer range (and for NaN) the nearest representable end.
  if (!(value > -9.2e18)) return value > 0 ? INT64_MAX : INT64_MIN;
  // The bound lies a little below the 64-bit limit, so the cast further down is always defined.
  // NaN fails the comparison above and ends as INT64_MIN.
  if (value > 9.2e18) return INT64_MAX;
  // Floor makes the fraction non-negative for negative values too: -2.5 splits into -3 and 0.5,
  // and the odd -3 moves up to -2.
  const double floor = std::floor(value);
  const double fraction = value - floor;
  int64_t result = static_cast<int64_t>(floor);
  if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) ++result;
  return result;
}

// The zoom is a percentage: 15 at 150 is 22.5 and becomes 23.
int32_t ScaleValue(int32_t value, int32_t zoom) { return MulDiv(value, zoom, 100); }

// Each edge is scaled by itself, not as origin and size, so two rectangles that share an edge
// still share it after zooming.
TRect ScaleRect(const TRect& rect, int32_t zoom) {
  if (zoom == 100) return rect;
  return {ScaleValue(rect.Left, zoom), ScaleValue(rect.Top, zoom), ScaleValue(rect.Right, zoom),
          ScaleValue(rect.Bottom, zoom)};
}

void ScaleFontSize(TFont& font, int32_t zoom) { font.Size = ScaleValue(font.Size, zoom); }

// A width of 1 stays 1 down to a zoom of 50 and becomes 0 below that.
void ScalePenWidth(TPen& pen, int32_t zoom) { pen.Width = ScaleValue(pen.Width, zoom); }

TRect NormalizeRect(const TRect& rect) {
  return {std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom), std::max(rect.Left, rect.Right),
          std::max(rect.Top, rect.Bottom)};
}

// All four edges belong to the rectangle. It must be normalized, because with Left greater than
// Right no point matches.
bool PointInRect(int32_t x, int32_t y, const TRect& rect) {
  return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

// Grows the common area by 5 on every side before testing it, so rectangles less than 10 apart
// count as overlapping: a right edge at 100 meets a left edge at 109 but not one at 110. The
// 64-bit sums cannot overflow at extreme coordinates.
bool RectsOverlap(const TRect& a, const TRect& b) {
  constexpr int64_t kGrow = 5;
  const int64_t left = std::max<int64_t>(a.Left, b.Left) - kGrow;
  const int64_t right = std::min<int64_t>(a.Right, b.Right) + kGrow;
  const int64_t top = std::max<int64_t>(a.Top, b.Top) - kGrow;
  const int64_t bottom = std::min<int64_t>(a.Bottom, b.Bottom) + kGrow;
  return left < right && top < bottom;
}

TPoint GetMidPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Half the distance is added to the smaller end, so swapping the two points gives the same
  // result. Between 10 and 17 the half of 7 is 3.5, rounded to 4, giving 14.
  const int64_t x = std::min(x1, x2) + HalfToEven(std::abs(static_cast<int64_t>(x2) - x1), 2);
  const int64_t y = std::min(y1, y2) + HalfToEven(std::abs(static_cast<int64_t>(y2) - y1), 2);
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

// Each half is truncated separately: a width of 31 within 0..100 starts at 50 - 15 = 35. A size
// larger than the rectangle gives an origin outside it.
TPoint GetCenteredOrigin(const TRect& rect, int32_t width, int32_t height) {
  return {rect.Left + (rect.Right - rect.Left) / 2 - width / 2, rect.Top + (rect.Bottom - rect.Top) / 2 - height / 2};
}

int32_t GetPenWidth(const TPen& pen) { return pen.Style == psClear ? 0 : pen.Width; }

TRect AdjustRectForPen(const TRect& rect, const TPen& pen) {
  int32_t leading = 0;
  int32_t trailing = 0;
  // A clear pen counts as width 0 and, like widths above 4, leaves the rectangle unchanged. Width
  // 3 is uneven: 0, 0, 100, 50 becomes 3, 3, 96, 46.
  switch (GetPenWidth(pen)) {
    case 1: leading = 1; trailing = 1; break;
    case 2: leading = 2; trailing = 2; break;
    case 3: leading = 3; trailing = 4; break;
    case 4: leading = 5; trailing = 5; break;
    default: break;
  }
  return {rect.Left + leading, rect.Top + leading, rect.Right - trailing, rect.Bottom - trailing};
}

// ---------------------------------------------------------------- measuring

TSize MeasureText(TCanvas& canvas, const TFont& font, std::string_view text) {
  // The canvas font is moved out before the new one is copied in, so font must not refer to
  // canvas.Font itself.
  TFont saved = std::move(canvas.Font);
  canvas.Font = font;
  // The measuring call breaks lines, so a text of several lines is as wide as its widest line.
  int32_t width = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t stop = text.find('\n', start);
    std::string_view line = text.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
    // Drops the carriage return of a CR LF line end so that it adds nothing to the width.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    width = std::max(width, canvas.TextWidth(line));
    if (stop == std::string_view::npos) break;
    start = stop + 1;
  }
  // The height is that of a single line, however many lines the text has; callers with several
  // lines must multiply it themselves.
  const int32_t height = canvas.TextHeight("W");
  canvas.Font = std::move(saved);
  return {width, height};
}

int32_t MeasureTextHeight(TCanvas& canvas, const TFont& font) {
  TFont saved = std::move(canvas.Font);
  canvas.Font = font;
  const int32_t height = canvas.TextHeight("W");
  canvas.Font = std::move(saved);
  return height;
}

// Works without a canvas of the caller's by using a scratch one. The text is passed on whole, not
// split into lines as in MeasureText.
int32_t GetTextWidth(const TFont& font, std::string_view text) {
  auto canvas = CreateScratchCanvas();
  canvas->Font = font;
  return canvas->TextWidth(text);
}

int32_t GetFontTextHeight(const TFont& font) {
  auto canvas = CreateScratchCanvas();
  canvas->Font = font;
  return canvas->TextHeight("W");
}

// ---------------------------------------------------------------- drawing

void DrawBox(TCanvas& canvas, const TPen& pen, const TRect& rect, bool gradient, int32_t corner) {
  const TPen savedPen = canvas.Pen;
  canvas.Pen = pen;
  TRect box = rect;
  // Wide pens are centred on the outline; these keep the frame inside the box.
  if (pen.Width == 3) {
    --box.Right;
    --box.Bottom;
  } else if (pen.Width == 4) {
    box = {box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1};
  }
  // With a clear pen nothing at all is drawn, neither the fill nor the gradient.
  if (pen.Style != psClear) {
    const TBrushStyle savedStyle = canvas.Brush.Style;
    // The gradient goes first and the brush is then cleared; otherwise the outline call would fill
    // the shape and cover it.
    if (gradient) {
      FillRoundRectGradient(canvas, box, corner);
      canvas.Brush.Style = bsClear;
    }
    if (corner != 0) canvas.RoundRect(box, corner, corner);
    else canvas.Rectangle(box);
    canvas.Brush.Style = savedStyle;
  }
  canvas.Pen = savedPen;
}

void FillGradient(TCanvas& canvas, const TRect& rect) {
  const int32_t width = rect.Right - rect.Left;
  // Besides skipping empty rectangles, this keeps the division by width below valid.
  if (width <= 0) return;
  const TColor base = ColorToRGB(canvas.Brush.Color);
  // The fill runs from 25 above the brush colour at the left to about 25 below it at the right,
  // with each channel held within 0..255.
  const int light[3] = {std::min(255, ColorRed(base) + 25), std::min(255, ColorGreen(base) + 25),
                        std::min(255, ColorBlue(base) + 25)};
  const int dark[3] = {std::max(0, ColorRed(base) - 25), std::max(0, ColorGreen(base) - 25),
                       std::max(0, ColorBlue(base) - 25)};
  const TColor savedColor = canvas.Pen.Color;
  for (int32_t i = 0; i < width; ++i) {
    int channel[3];
    for (int k = 0; k < 3; ++k) {
      // Example: channel 128 over 100 columns starts at 153, is 128 at column 50 and ends at 104,
      // since -49.5 rounds up to -49.
      const double step = static_cast<double>(dark[k] - light[k]) / width * i;
      channel[k] = ClampChannel(light[k] + static_cast<int>(std::ceil(step)));
    }
    canvas.Pen.Color = RGBColor(channel[0], channel[1], channel[2]);
    // One vertical line per column, drawn with the pen's current width and style; only its colour
    // is changed here and restored afterwards.
    canvas.DrawLine(rect.Left + i, rect.Top, rect.Left + i, rect.Bottom);
  }
  canvas.Pen.Color = savedColor;
}

void FillRoundRectGradient(TCanvas& canvas, const TRect& rect, int32_t corner) {
  // The clip must be saved before it is narrowed and restored after the fill, or later drawing
  // would stay confined to this shape.
  canvas.SaveClip();
  canvas.IntersectClipRoundRect(rect, corner, corner);
  FillGradient(canvas, rect);
  canvas.RestoreClip();
}

namespace {

// The reserved area less `amount` pixels at the end the mark is trimmed from.
TRect TrimForSide(const TRect& r, int32_t side, int32_t amount) {
  // Sides 0, 1, 2 and 3 trim the right, left, bottom and top end; any other side leaves the area
  // whole.
  switch (side) {
    case 0: return {r.Left, r.Top, r.Right - amount, r.Bottom};
    case 1: return {r.Left + amount, r.Top, r.Right, r.Bottom};
    case 2: return {r.Left, r.Top, r.Right, r.Bottom - amount};
    case 3: return {r.Left, r.Top + amount, r.Right, r.Bottom};
    default: return r;
  }
}

}  // namespace

// Marks 1 and 3 are drawn with lines, 2 and 4 are an open and a filled ellipse, 5 is a diamond,
// and other numbers draw nothing. The side has the same meaning as in TrimForSide, and the
// rectangle is in unzoomed units.
void DrawConnectorEndMark(TCanvas& canvas, const TRect& rect, int32_t mark, int32_t side, int32_t xOffset,
                          int32_t yOffset, int32_t zoom) {
  // Zooms first and shifts afterwards, so the offsets are in zoomed pixels: 200 at zoom 150 with
  // offset 40 lands on 260. Trims and insets are applied before this step and therefore grow with
  // the zoom.
  auto place = [&](const TRect& r) {
    const TRect s = ScaleRect(r, zoom);
    return TRect{s.Left - xOffset, s.Top - yOffset, s.Right - xOffset, s.Bottom - yOffset};
  };
  const int32_t L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
  switch (mark) {
    case 1:
    case 3: {
      const TRect m = place(TrimForSide(rect, side, 7));
      const int32_t l = m.Left, t = m.Top, r = m.Right, b = m.Bottom;
      const int32_t cx = l + (r - l) / 2;
      const int32_t cy = t + (b - t) / 2;
      // Mark 1 joins the middle of the trimmed end to the two corners opposite; mark 3 draws one
      // stroke along that end. For side 0 with 0, 0, 20, 10 at zoom 100 the trimmed right edge is
      // 13, so mark 1 runs from (13, 5) to (0, 10) and (0, 0).
      if (mark == 1) {
        switch (side) {
          case 0: canvas.DrawLine(r, cy, l, b); canvas.DrawLine(r, cy, l, t); break;
          case 1: canvas.DrawLine(l, cy, r, b); canvas.DrawLine(l, cy, r, t); break;
          case 2: canvas.DrawLine(cx, b, l, t); canvas.DrawLine(cx, b, r, t); break;
          case 3: canvas.DrawLine(cx, t, l, b); canvas.DrawLine(cx, t, r, b); break;
          default: break;
        }
      } else {
        switch (side) {
          case 0: canvas.DrawLine(r, t, r, b); break;
          case 1: canvas.DrawLine(l, t, l, b); break;
          case 2: canvas.DrawLine(l, b, r, b); break;
          case 3: canvas.DrawLine(l, t, r, t); break;
          default: break;
        }
      }
      break;
    }
    case 2: {
      TRect m;
      switch (side) {
        case 0: m = {L + 15, T + 3, R, B - 3}; break;
        case 1: m = {L, T + 3, R - 15, B - 3}; break;
        case 2: m = {L + 3, T + 15, R - 3, B}; break;
        case 3: m = {L + 3, T, R - 3, B - 15}; break;
        // An unknown side leaves before the brush is touched.
        default: return;
      }
      // Clear, so that whatever lies under the ellipse shows through. The style stays clear after
      // the call.
      canvas.Brush.Style = bsClear;
      canvas.Ellipse(place(m));
      break;
    }
    case 4: {
      TRect m;
      switch (side) {
        // The 15 units come off the opposite end from mark 2, so for the same side the filled
        // ellipse sits at the other end of the area.
        case 0: m = {L, T + 3, R - 15, B - 3}; break;
        case 1: m = {L + 15, T + 3, R, B - 3}; break;
        case 2: m = {L + 3, T, R - 3, B - 15}; break;
        case 3: m = {L + 3, T + 15, R - 3, B}; break;
        default: return;
      }
      // Only the colour is saved; after filling with the pen's colour the style is left clear, as
      // with mark 2.
      const TColor savedColor = canvas.Brush.Color;
      canvas.Brush.Style = bsSolid;
      canvas.Brush.Color = canvas.Pen.Color;
      canvas.Ellipse(place(m));
      canvas.Brush.Style = bsClear;
      canvas.Brush.Color = savedColor;
      break;
    }
    case 5: {
      const TRect m = place(TrimForSide(rect, side, 4));
      const int32_t l = m.Left, t = m.Top, r = m.Right, b = m.Bottom;
      // Adding 1 rounds an odd span up: 9 gives 5, and so does 10.
      const int32_t hw = std::abs((r - l + 1) / 2);
      const int32_t hh = std::abs((b - t + 1) / 2);
      // The whole brush is saved here, so this mark also gives back the style.
      const TBrush savedBrush = canvas.Brush;
      // The fill takes the colour found at the bottom right corner of the trimmed area, a point
      // outside the diamond, so the shape hides the line beneath it and blends with its
      // surroundings. It has to be read before the polygon is drawn.
      canvas.Brush.Color = canvas.PixelColorAt(r, b);
      canvas.Brush.Style = bsSolid;
      canvas.Polygon({{r, t + hh}, {l + hw, b}, {l, t + hh}, {l + hw, t}});
      canvas.Brush = savedBrush;
      break;
    }
    default:
      break;
  }
}
