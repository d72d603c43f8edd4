// Text forms of fonts, brushes and pens, colour names and texts, style-sheet
// words and the rectangle geometry.
#include <gtest/gtest.h>

#include "utils/zError.h"
#include "utils/zGraphicUtils.h"

namespace {

TFont MakeFont(std::string name, int size, TFontStyles style, TFontPitch pitch, TColor color) {
  TFont f;
  f.Name = std::move(name);
  f.Size = size;
  f.Style = style;
  f.Pitch = pitch;
  f.Color = color;
  return f;
}

}  // namespace

TEST(GraphicTextForms, FontWrittenAndReadBack) {
  struct Case {
    TFont font;
    const char* text;
  } cases[] = {
      {MakeFont("Arial", 10, fsBold | fsItalic, fpDefault, clBlack), "Arial,10,BI,0,clBlack,0"},
      {MakeFont("Tahoma", 8, 0, fpDefault, clWindowText), "Tahoma,8,,0,clWindowText,0"},
      {MakeFont("Courier New", 9, fsStrikeOut | fsUnderline | fsBold, fpFixed, RGBColor(160, 160, 165)),
       "Courier New,9,BUS,2,$00A5A0A0,0"},
      {MakeFont("DejaVu Sans", 12, fsItalic, fpVariable, clMedGray), "DejaVu Sans,12,I,1,clMedGray,0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FontToText(c.font), c.text);
    TFont read = MakeFont("Other", 30, fsUnderline, fpFixed, clRed);
    TextToFont(c.text, read);
    EXPECT_EQ(read, c.font) << c.text;
  }
}

TEST(GraphicTextForms, FontReadsOnlyThePresentFieldsAndKeepsBadNumbers) {
  const TFont before = MakeFont("Arial", 10, fsBold | fsItalic, fpFixed, clBlue);
  struct Case {
    const char* text;
    TFont expected;
  } cases[] = {
      {"Courier,12", MakeFont("Courier", 12, fsBold | fsItalic, fpFixed, clBlue)},
      {"Courier,12,", MakeFont("Courier", 12, fsBold | fsItalic, fpFixed, clBlue)},
      {"Courier,x,U", MakeFont("Courier", 10, fsUnderline, fpFixed, clBlue)},
      {"Courier,11,,x,clRed", MakeFont("Courier", 11, 0, fpFixed, clRed)},
      // Either separator, blanks around fields, letters in any case, colours as numbers.
      {" Verdana ; 14 ; ib ; 1 ; $000000FF ; 0", MakeFont("Verdana", 14, fsBold | fsItalic, fpVariable, clRed)},
      {"Verdana;14,s;0,65280", MakeFont("Verdana", 14, fsStrikeOut, fpDefault, clLime)},
      {"Verdana,14,,0,clwindow,0", MakeFont("Verdana", 14, 0, fpDefault, clWindow)},
      {"Verdana,14,,0,-16777208,0", MakeFont("Verdana", 14, 0, fpDefault, clWindowText)},
      // A colour name this build does not know must not stop a project from loading.
      {"Verdana,14,,0,clHotPink,0", MakeFont("Verdana", 14, 0, fpDefault, clMedGray)},
      {"", before},
  };
  for (const auto& c : cases) {
    TFont font = before;
    TextToFont(c.text, font);
    EXPECT_EQ(font, c.expected) << c.text;
  }
}

TEST(GraphicTextForms, FontColourThatIsNoColourRaisesAfterEarlierFields) {
  TFont font = MakeFont("Arial", 10, 0, fpDefault, clBlue);
  EXPECT_THROW(TextToFont("Courier,12,B,0,12a,0", font), EVELConvertError);
  EXPECT_EQ(font, MakeFont("Courier", 12, fsBold, fpDefault, clBlue));
}

TEST(GraphicTextForms, BrushAndPen) {
  TBrush brush{bsClear, clWindow};
  EXPECT_EQ(BrushToText(brush), "1,-16777211");
  TBrush read;
  TextToBrush(BrushToText(brush), read);
  EXPECT_EQ(read, brush);
  TextToBrush(" 7 ; 255 ", read);
  EXPECT_EQ(read, (TBrush{bsDiagCross, clRed}));

  TPen pen{psDash, 3, pmNotXor, RGBColor(1, 2, 3)};
  EXPECT_EQ(PenToText(pen), "1,3,15,197121");
  TPen readPen;
  TextToPen(PenToText(pen), readPen);
  EXPECT_EQ(readPen, pen);
  TextToPen("5;1;4;$00FF0000", readPen);
  EXPECT_EQ(readPen, (TPen{psClear, 1, pmCopy, clBlue}));
}

// Texts the writers produce are read in one pass; texts near that form must
// read field by field exactly as before (fewer fields, more fields, blanks,
// other separators, leading zeros, the widest numbers).
TEST(GraphicTextForms, PenAndBrushTextsNearTheWrittenForm) {
  const TPen start{psDot, 9, pmXor, clRed};
  const struct {
    const char* text;
    TPen pen;
  } pens[] = {
      {"0,1,4,-2147483648", {psSolid, 1, pmCopy, -2147483647 - 1}},
      {"5,0,15,2147483647", {psClear, 0, pmNotXor, 2147483647}},
      {"1,2", {psDash, 2, pmXor, clRed}},
      {"01,2,4,0", {psDash, 2, pmCopy, clBlack}},
      {"1,2,4,0,", {psDash, 2, pmCopy, clBlack}},
      {"1,2,4,0;7", {psDash, 2, pmCopy, clBlack}},
      {"1, 2 ,4,0", {psDash, 2, pmCopy, clBlack}},
      {"-0,1,4,0", {psSolid, 1, pmCopy, clBlack}},
  };
  for (const auto& c : pens) {
    TPen pen = start;
    TextToPen(c.text, pen);
    EXPECT_EQ(pen, c.pen) << c.text;
  }
  const struct {
    const char* text;
    TBrush brush;
  } brushes[] = {
      {"0,-2147483648", {bsSolid, -2147483647 - 1}},
      {"1", {bsClear, clRed}},
      {"1,255,3", {bsClear, 255}},
      {"1,0255", {bsClear, 255}},
  };
  for (const auto& c : brushes) {
    TBrush brush{bsCross, clRed};
    TextToBrush(c.text, brush);
    EXPECT_EQ(brush, c.brush) << c.text;
  }
  TPen wide = start;
  EXPECT_THROW(TextToPen("0,1,4,2147483648", wide), EVELConvertError);
  EXPECT_THROW(TextToPen("0,1,4,-2147483649", wide), EVELConvertError);
}

TEST(GraphicTextForms, MalformedBrushOrPenFieldRaisesWithEarlierFieldsSet) {
  TBrush brush{bsSolid, clWhite};
  EXPECT_THROW(TextToBrush("3,zz", brush), EVELConvertError);
  EXPECT_EQ(brush, (TBrush{bsVertical, clWhite}));
  EXPECT_THROW(TextToBrush(",5", brush), EVELConvertError);

  TPen pen;
  EXPECT_THROW(TextToPen("2,1.5,4,0", pen), EVELConvertError);
  EXPECT_EQ(pen, (TPen{psDot, 1, pmCopy, clBlack}));
  EXPECT_THROW(TextToPen("0,1,4,clBlack", pen), EVELConvertError);
}

TEST(GraphicTextForms, StyleLetters) {
  EXPECT_EQ(FontStyleToLetters(0), "");
  EXPECT_EQ(FontStyleToLetters(fsStrikeOut | fsBold), "BS");
  EXPECT_EQ(FontStyleToLetters(fsBold | fsItalic | fsUnderline | fsStrikeOut), "BIUS");
  EXPECT_EQ(LettersToFontStyle("sUbi"), fsBold | fsItalic | fsUnderline | fsStrikeOut);
  EXPECT_EQ(LettersToFontStyle("xyz"), 0);
  EXPECT_EQ(LettersToFontStyle("Bold"), fsBold);  // the "d" means nothing, the "B" counts
}

TEST(GraphicTextForms, NextTokenUntilWalksFields) {
  const std::string text = "ab,,c;d";
  int position = 1;
  EXPECT_EQ(NextTokenUntil(text, position, ",;"), "ab");
  EXPECT_EQ(position, 4);
  EXPECT_EQ(NextTokenUntil(text, position, ",;"), "");
  EXPECT_EQ(NextTokenUntil(text, position, ",;"), "c");
  EXPECT_EQ(NextTokenUntil(text, position, ",;"), "d");
  EXPECT_EQ(position, 8);
  EXPECT_EQ(NextTokenUntil(text, position, ",;"), "");
  EXPECT_EQ(position, 8);
}

TEST(GraphicColours, NamesAndTexts) {
  struct Case {
    TColor color;
    const char* text;
  } cases[] = {
      {clBlack, "clBlack"},          {clMedGray, "clMedGray"},  {clCream, "clCream"},
      {clWindow, "clWindow"},        {clBtnFace, "clBtnFace"},  {clMenuBar, "clMenuBar"},
      {cl3DDkShadow, "cl3DDkShadow"}, {clNone, "clNone"},       {clDefault, "clDefault"},
      {RGBColor(160, 160, 165), "$00A5A0A0"}, {clSystemColor | 25, "$FF000019"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorToText(c.color), c.text);
    EXPECT_EQ(TextToColor(c.text), c.color) << c.text;
  }
  EXPECT_EQ(clMedGray, RGBColor(160, 160, 164));
  EXPECT_EQ(TextToColor(""), clMedGray);
  EXPECT_EQ(TextToColor("nonsense"), clMedGray);
  EXPECT_EQ(TextToColor("CLRED"), clRed);
  EXPECT_EQ(TextToColor("16711680"), clBlue);
  EXPECT_EQ(TextToColor("$00A4A0A0"), clMedGray);
}

TEST(GraphicColours, HtmlForms) {
  EXPECT_EQ(ColorToHtml(RGBColor(1, 2, 3)), "#010203");
  EXPECT_EQ(ColorToHtml(RGBColor(255, 128, 0)), "#FF8000");
  EXPECT_EQ(ColorToHtml(clWindow), "#FFFFFF");  // system colours are resolved first
  EXPECT_EQ(ColorToHtml(clWindowText), "#000000");
  EXPECT_EQ(HtmlToColor("#010203"), RGBColor(1, 2, 3));
  EXPECT_EQ(HtmlToColor("color: #ff8000;"), RGBColor(255, 128, 0));
  EXPECT_EQ(HtmlToColor("A0B0C0D0"), RGBColor(0xA0, 0xB0, 0xC0));
  for (const char* bad : {"#01020Z", "#12", "", "#-10203"})
    EXPECT_THROW(HtmlToColor(bad), EVELConvertError) << bad;
}

TEST(GraphicColours, StyleSheetWords) {
  EXPECT_EQ(CssFontStyleToFlags("font-weight: bold; font-style: italic"), fsBold | fsItalic);
  EXPECT_EQ(CssFontStyleToFlags("underline strikeout"), fsUnderline | fsStrikeOut);
  EXPECT_EQ(CssFontStyleToFlags("Bold Italic"), 0);
  EXPECT_EQ(FontStyleToCssStyle(fsItalic | fsBold), "italic");
  EXPECT_EQ(FontStyleToCssStyle(fsBold), "normal");
  EXPECT_EQ(FontStyleToCssWeight(fsBold), "bold");
  EXPECT_EQ(FontStyleToCssWeight(fsItalic), "normal");
  struct Case {
    TFontStyles style;
    const char* decoration;
  } cases[] = {
      {0, "none"},
      {fsBold, "none"},
      {fsUnderline, "underline"},
      {fsStrikeOut, "line-through"},
      {fsUnderline | fsStrikeOut, "underline,line-through"},
  };
  for (const auto& c : cases) EXPECT_EQ(FontStyleToCssDecoration(c.style), c.decoration);
}

TEST(GraphicGeometry, ScalingRoundsHalvesAwayFromZero) {
  EXPECT_EQ(ScaleRect({1, 1, 3, 3}, 150), (TRect{2, 2, 5, 5}));
  EXPECT_EQ(ScaleRect({-1, -3, 0, 7}, 150), (TRect{-2, -5, 0, 11}));
  EXPECT_EQ(ScaleRect({3, 5, 7, 9}, 50), (TRect{2, 3, 4, 5}));
  EXPECT_EQ(ScaleRect({-3, 5, 7, 2147483647}, 100), (TRect{-3, 5, 7, 2147483647}));
  TFont font;
  font.Size = 8;
  ScaleFontSize(font, 150);
  EXPECT_EQ(font.Size, 12);
  TPen pen;
  pen.Width = 1;
  ScalePenWidth(pen, 150);
  EXPECT_EQ(pen.Width, 2);
}

TEST(GraphicGeometry, MulDivRoundsHalvesAwayFromZeroInSixtyFourBits) {
  struct Case {
    int32_t value, numerator, denominator, expected;
  } cases[] = {
      {1, 50, 100, 1},    {-1, 50, 100, -1},  {3, 1, 2, 2},     {-3, 1, 2, -2},
      {5, 100, 50, 10},   {7, 100, 3, 233},   {8, 96, 72, 11},  {1, 1, -2, -1},
      {-1, 1, -2, 1},     {2000000000, 3, 2, 2147483647},      {1, 2, 0, -1},
      {2000000000, 2000000000, 2000000000, 2000000000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MulDiv(c.value, c.numerator, c.denominator), c.expected)
        << c.value << " * " << c.numerator << " / " << c.denominator;
}

TEST(GraphicGeometry, HalfToEvenRoundsExactHalvesToTheEvenNeighbour) {
  struct Case {
    int64_t numerator, denominator, expected;
  } cases[] = {
      {1, 2, 0},      {3, 2, 2},     {5, 2, 2},     {-1, 2, 0},    {-3, 2, -2},  {7, 3, 2},
      {8, 3, 3},      {-7, 3, -2},   {-8, 3, -3},   {1, -2, 0},    {5, -2, -2},
      // a page of 297 mm at 4.2857 units a millimetre
      {297 * 42857, 10000, 1273},   {210 * 42857, 10000, 900},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HalfToEven(c.numerator, c.denominator), c.expected) << c.numerator << " / " << c.denominator;
  EXPECT_EQ(HalfToEven(2.5), 2);
  EXPECT_EQ(HalfToEven(3.5), 4);
  EXPECT_EQ(HalfToEven(-2.5), -2);
  EXPECT_EQ(HalfToEven(1272.85), 1273);
  EXPECT_EQ(HalfToEven(-0.4), 0);
}

TEST(GraphicColours, DarkerColourLowersTheLuminance) {
  EXPECT_EQ(GetDarkerColor(clBtnFace), clBtnShadow);
  EXPECT_EQ(GetDarkerColor(clWhite), RGBColor(200, 200, 200));  // 240 - 52 of 240
  EXPECT_EQ(GetDarkerColor(clBlack), clBlack);                   // not below 0
  // A saturated colour loses 50: pure red goes from luminance 120 to 70.
  const TColor red = GetDarkerColor(clRed);
  EXPECT_EQ(ColorGreen(red), 0);
  EXPECT_EQ(ColorBlue(red), 0);
  EXPECT_EQ(ColorRed(red), 149);
  // The diagram background stays blue, only darker.
  const TColor back = GetDarkerColor(RGBColor(169, 218, 254));
  EXPECT_LT(ColorRed(back), 169);
  EXPECT_LT(ColorGreen(back), 218);
  EXPECT_LT(ColorBlue(back), 254);
  EXPECT_GT(ColorBlue(back), ColorGreen(back));
  EXPECT_GT(ColorGreen(back), ColorRed(back));
}

TEST(GraphicGeometry, RectanglesAndPoints) {
  EXPECT_EQ(NormalizeRect({10, 20, 0, 5}), (TRect{0, 5, 10, 20}));
  const TRect r{0, 0, 10, 10};
  EXPECT_TRUE(PointInRect(0, 0, r));
  EXPECT_TRUE(PointInRect(10, 10, r));
  EXPECT_FALSE(PointInRect(11, 5, r));
  EXPECT_FALSE(PointInRect(5, -1, r));

  EXPECT_TRUE(RectsOverlap(r, {18, 0, 30, 10}));    // 8 apart
  EXPECT_FALSE(RectsOverlap(r, {20, 0, 30, 10}));   // 10 apart: the grown edges only touch
  EXPECT_FALSE(RectsOverlap(r, {21, 0, 30, 10}));   // 11 apart
  EXPECT_TRUE(RectsOverlap(r, {0, 18, 10, 30}));
  EXPECT_FALSE(RectsOverlap(r, {18, 21, 30, 30}));  // close in x, far in y
}

TEST(GraphicGeometry, MidPointAndCentredOrigin) {
  EXPECT_EQ(GetMidPoint(0, 0, 4, 6), (TPoint{2, 3}));
  EXPECT_EQ(GetMidPoint(0, 0, 3, 5), (TPoint{2, 2}));  // 1.5 to 2, 2.5 to 2
  EXPECT_EQ(GetMidPoint(7, 10, 0, 3), (TPoint{4, 7}));  // 3.5 to 4, from the smaller values
  EXPECT_EQ(GetMidPoint(-5, 0, 0, 0), (TPoint{-3, 0}));

  EXPECT_EQ(GetCenteredOrigin({0, 0, 11, 21}, 4, 5), (TPoint{3, 8}));
  EXPECT_EQ(GetCenteredOrigin({-11, -11, 0, 0}, 3, 3), (TPoint{-7, -7}));  // -11/2 truncates to -5
}

TEST(GraphicGeometry, PenWidthAndRectInsideFrame) {
  EXPECT_EQ(GetPenWidth(TPen{psSolid, 3, pmCopy, clBlack}), 3);
  EXPECT_EQ(GetPenWidth(TPen{psClear, 3, pmCopy, clBlack}), 0);
  struct Case {
    int width;
    TRect expected;
  } cases[] = {
      {0, {10, 10, 50, 50}}, {1, {11, 11, 49, 49}}, {2, {12, 12, 48, 48}},
      {3, {13, 13, 46, 46}}, {4, {15, 15, 45, 45}}, {5, {10, 10, 50, 50}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AdjustRectForPen({10, 10, 50, 50}, TPen{psSolid, c.width, pmCopy, clBlack}), c.expected) << c.width;
}
