#pragma once
// Fonts, brushes, pens and colours as plain values, the one-line texts in which
// project files and settings keep them, style-sheet words, rectangle geometry
// and zoom, and the drawing and measuring helpers that every painter shares.
// Nothing here keeps state, and nothing here knows Qt: drawing and measuring
// go through the TCanvas interface of zCanvas.h.
#include <cstdint>
#include <string>
#include <string_view>

class TCanvas;

// ---------------------------------------------------------------- colours

// 0x00BBGGRR (blue in the high byte) as the project files store it, or a
// system-colour code (clSystemColor plus the system colour's index).
using TColor = int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;

inline constexpr TColor RGBColor(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int ColorRed(TColor c) { return c & 0xFF; }
inline constexpr int ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr int ColorBlue(TColor c) { return (c >> 16) & 0xFF; }

// A system colour replaced by its RGB value; any other colour unchanged.
TColor ColorToRGB(TColor color);

// A darker shade for shadows and dimmed shapes: clBtnShadow for clBtnFace;
// otherwise the luminance on the 0..240 hue-luminance-saturation scales is
// lowered by 52 (by 50 from a saturation of 160 up), not below 0.
TColor GetDarkerColor(TColor color);
// The shadow shade of a colour: the luminance on the 0..240 scale lowered by
// 50, not below 0.
TColor GetShadowColor(TColor color);

// The colour's name (clBlack, clWindow, ...) or "$" and eight upper-case hex digits.
std::string ColorToText(TColor color);
// A colour name (any letter case) or a number; false for anything else.
bool TryTextToColorValue(std::string_view text, TColor& color);
// As above; clMedGray for an empty text or one that is no colour.
TColor TextToColor(std::string_view text);

// ---------------------------------------------------------------- fonts, brushes, pens

using TFontStyles = uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

enum TFontPitch : int32_t { fpDefault = 0, fpVariable = 1, fpFixed = 2 };

// The ordinals are what the text forms store, so their order is fixed.
enum TBrushStyle : int32_t {
  bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};
enum TPenStyle : int32_t {
  psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame
};
enum TPenMode : int32_t {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

struct TFont {
  std::string Name = "Tahoma";
  int32_t Size = 8;  // points
  TFontStyles Style = 0;
  TFontPitch Pitch = fpDefault;
  TColor Color = clWindowText;
  bool operator==(const TFont&) const = default;
};

struct TBrush {
  TBrushStyle Style = bsSolid;
  TColor Color = clWhite;
  bool operator==(const TBrush&) const = default;
};

struct TPen {
  TPenStyle Style = psSolid;
  int32_t Width = 1;
  TPenMode Mode = pmCopy;
  TColor Color = clBlack;
  bool operator==(const TPen&) const = default;
};

// ---------------------------------------------------------------- text forms
// Fields are written with ","; readers take "," or ";" and trim every field.
// A reader that meets a malformed number raises EVELConvertError with the
// fields before it already set.

// "name,size,letters,pitch,colour text,0", for example Tahoma,8,B,0,clBlack,0.
std::string FontToText(const TFont& font);
// Sets the fields that are present; a size or pitch that is no whole number
// keeps the old value. A colour field that looks like a colour name the table
// lacks reads as clMedGray, so a name from a newer writer never stops a load.
void TextToFont(std::string_view text, TFont& font);
std::string BrushToText(const TBrush& brush);  // "style,colour"
void TextToBrush(std::string_view text, TBrush& brush);
std::string PenToText(const TPen& pen);  // "style,width,mode,colour"
void TextToPen(std::string_view text, TPen& pen);

std::string FontStyleToLetters(TFontStyles style);  // "BIUS", only those set
TFontStyles LettersToFontStyle(std::string_view text);

// The text from position (counted from 1) up to the next character of chars or
// the end; position moves past that character (to length + 1 at the end).
std::string NextTokenUntil(std::string_view text, int& position, std::string_view chars);

// ---------------------------------------------------------------- style-sheet words

std::string ColorToHtml(TColor color);     // "#RRGGBB"
TColor HtmlToColor(std::string_view text);  // raises EVELConvertError on non-hex digits
TFontStyles CssFontStyleToFlags(std::string_view text);
std::string FontStyleToCssStyle(TFontStyles style);
std::string FontStyleToCssWeight(TFontStyles style);
std::string FontStyleToCssDecoration(TFontStyles style);

// ---------------------------------------------------------------- geometry

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TSize&) const = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

// value x numerator / denominator in 64 bits, rounded to the nearest integer
// with halves away from zero; -1 for a denominator of 0 (the classic rule) and
// saturated at the 32-bit limits.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator);
// numerator / denominator rounded to the nearest integer, an exact half going
// to the even neighbour; the denominator must not be 0. Every "round, halves to
// even" of the diagrams, paper sizes, layouts and progress figures uses it.
int64_t HalfToEven(int64_t numerator, int64_t denominator);
// The same for a floating-point value.
int64_t HalfToEven(double value);
// value x zoom / 100, halves away from zero; zoom is a percentage.
int32_t ScaleValue(int32_t value, int32_t zoom);
TRect ScaleRect(const TRect& rect, int32_t zoom);
void ScaleFontSize(TFont& font, int32_t zoom);
void ScalePenWidth(TPen& pen, int32_t zoom);
TRect NormalizeRect(const TRect& rect);
bool PointInRect(int32_t x, int32_t y, const TRect& rect);  // edges included
// True when the rectangles, each grown by 5 pixels on every side, share an area.
bool RectsOverlap(const TRect& a, const TRect& b);
TPoint GetMidPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
TPoint GetCenteredOrigin(const TRect& rect, int32_t width, int32_t height);
int32_t GetPenWidth(const TPen& pen);  // 0 for a clear pen
TRect AdjustRectForPen(const TRect& rect, const TPen& pen);

// ---------------------------------------------------------------- measuring

// Measured on a scratch canvas of the screen's resolution.
int32_t GetTextWidth(const TFont& font, std::string_view text);
int32_t GetFontTextHeight(const TFont& font);  // height of "W"
// Width of the text (its widest line) and height of "W" in the font on that
// canvas; "&" is an ordinary character. The canvas keeps its own font.
TSize MeasureText(TCanvas& canvas, const TFont& font, std::string_view text);
// The height MeasureText answers for any text in the font, without measuring a width.
int32_t MeasureTextHeight(TCanvas& canvas, const TFont& font);

// ---------------------------------------------------------------- drawing

// A frame in the pen (a rounded one when corner is not 0), filled with the
// canvas brush or, with gradient, with FillRoundRectGradient. The canvas pen
// is restored afterwards; a clear pen draws nothing.
void DrawBox(TCanvas& canvas, const TPen& pen, const TRect& rect, bool gradient, int32_t corner);
// Vertical lines from the brush colour lightened by 25 per channel at the left
// to darkened by 25 at the right, in the canvas pen.
void FillGradient(TCanvas& canvas, const TRect& rect);
void FillRoundRectGradient(TCanvas& canvas, const TRect& rect, int32_t corner);
// One of the five end marks of a relationship line (1 fork, 2 open circle,
// 3 bar, 4 filled circle, 5 diamond) in the area reserved at one end of the
// line; side 0..3 says where the line comes from. The area is zoomed and then
// shifted by the scroll offsets.
void DrawConnectorEndMark(TCanvas& canvas, const TRect& rect, int32_t mark, int32_t side,
                          int32_t xOffset, int32_t yOffset, int32_t zoom);
