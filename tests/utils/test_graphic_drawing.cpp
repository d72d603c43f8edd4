// The drawing helpers painted on an offscreen image through the QPainter
// canvas, and text measured through it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "utils/zCanvas.h"
#include "utils/zGraphicUtils.h"
#include "utils/zQtCanvas.h"
#include "zQtTestApp.h"

namespace {

class GraphicDrawing : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGuiApplication();
    image_ = QImage(60, 40, QImage::Format_RGB32);
    image_.setDotsPerMeterX(3780);
    image_.setDotsPerMeterY(3780);
    image_.fill(Qt::white);
    canvas_ = std::make_unique<TQtCanvas>(image_);
  }

  // Ends the painter so that the image can be read.
  QImage& Painted() {
    canvas_.reset();
    return image_;
  }
  TColor At(int x, int y) { return FromQColor(Painted().pixelColor(x, y)); }
  bool PaintedInColumn(int x, int top, int bottom, TColor color) {
    for (int y = top; y <= bottom; ++y)
      if (At(x, y) == color) return true;
    return false;
  }

  QImage image_;
  std::unique_ptr<TQtCanvas> canvas_;
};

}  // namespace

// The edges every stored diagram was drawn with; shapes rely on them to meet.
TEST_F(GraphicDrawing, CanvasKeepsTheDeviceContextEdges) {
  canvas_->Pen = TPen{psSolid, 1, pmCopy, clRed};
  canvas_->Brush = TBrush{bsSolid, clBlue};
  canvas_->Rectangle({0, 0, 10, 10});
  canvas_->Pen.Style = psClear;
  canvas_->Rectangle({20, 0, 30, 10});
  canvas_->FillRect({40, 0, 50, 10});
  canvas_->Pen.Style = psSolid;
  canvas_->MoveTo(0, 20);
  canvas_->LineTo(10, 20);
  canvas_->LineTo(10, 30);
  EXPECT_EQ(canvas_->PenPos, (TPoint{10, 30}));
  canvas_->Brush.Color = clYellow;
  canvas_->Font = TFont{"DejaVu Sans", 8, 0, fpDefault, clBlack};
  canvas_->TextOut(30, 20, "..");
  const int textWidth = canvas_->TextWidth("..");
  const QImage& image = Painted();
  auto at = [&](int x, int y) { return FromQColor(image.pixelColor(x, y)); };
  EXPECT_EQ(at(9, 9), clRed);
  EXPECT_EQ(at(10, 9), clWhite);
  EXPECT_EQ(at(5, 5), clBlue);
  EXPECT_EQ(at(28, 8), clBlue);
  EXPECT_EQ(at(29, 8), clWhite);
  EXPECT_EQ(at(49, 9), clBlue);
  EXPECT_EQ(at(50, 9), clWhite);
  EXPECT_EQ(at(0, 20), clRed);
  EXPECT_EQ(at(10, 20), clRed);  // the second line starts here
  EXPECT_EQ(at(10, 29), clRed);
  EXPECT_EQ(at(10, 30), clWhite);
  EXPECT_EQ(at(30, 20), clYellow);  // an opaque brush lies under the text
  EXPECT_EQ(at(30 + textWidth - 1, 20), clYellow);
  EXPECT_EQ(at(30 + textWidth, 20), clWhite);
}

TEST_F(GraphicDrawing, GradientRunsFromLightToDarkColumnByColumn) {
  canvas_->Brush.Color = RGBColor(100, 200, 250);
  canvas_->Pen.Color = clRed;
  FillGradient(*canvas_, {0, 0, 10, 5});
  EXPECT_EQ(canvas_->Pen.Color, clRed);
  const QImage& image = Painted();
  auto at = [&](int x, int y) { return FromQColor(image.pixelColor(x, y)); };
  EXPECT_EQ(at(0, 0), RGBColor(125, 225, 255));  // lightened, blue limited to 255
  // Column 9: light + ceiling((dark - light) / 10 x 9) per channel.
  EXPECT_EQ(at(9, 4), RGBColor(125 - 45, 225 - 45, 255 - 27));
  EXPECT_EQ(at(5, 2), RGBColor(100, 200, 240));
  EXPECT_EQ(at(10, 2), clWhite);  // right edge excluded
  EXPECT_EQ(at(5, 5), clWhite);   // bottom edge excluded
}

TEST_F(GraphicDrawing, GradientOfNoWidthDrawsNothing) {
  canvas_->Brush.Color = clBlack;
  FillGradient(*canvas_, {5, 5, 5, 20});
  FillGradient(*canvas_, {9, 5, 5, 20});
  const QImage& image = Painted();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(FromQColor(image.pixelColor(x, y)), clWhite) << x << "," << y;
}

TEST_F(GraphicDrawing, RoundedGradientIsClippedOnlyWhileItFills) {
  canvas_->Brush.Color = RGBColor(100, 100, 100);
  FillRoundRectGradient(*canvas_, {0, 0, 30, 30}, 16);
  canvas_->Brush.Color = clBlue;
  canvas_->FillRect({40, 0, 50, 10});
  EXPECT_EQ(At(0, 0), clWhite);  // cut off by the rounded corner
  EXPECT_EQ(At(15, 15), RGBColor(100, 100, 100));
  EXPECT_EQ(At(45, 5), clBlue);  // the clip is gone afterwards
}

TEST_F(GraphicDrawing, BoxFramesWithThePenAndFillsWithTheBrush) {
  canvas_->Pen = TPen{psSolid, 1, pmCopy, clGreen};
  canvas_->Brush = TBrush{bsSolid, clBlue};
  DrawBox(*canvas_, TPen{psSolid, 1, pmCopy, clRed}, {2, 2, 12, 10}, false, 0);
  EXPECT_EQ(canvas_->Pen.Color, clGreen);
  EXPECT_EQ(canvas_->Brush, (TBrush{bsSolid, clBlue}));
  // A clear pen draws nothing at all.
  DrawBox(*canvas_, TPen{psClear, 1, pmCopy, clRed}, {20, 2, 30, 10}, true, 0);
  const QImage& image = Painted();
  auto at = [&](int x, int y) { return FromQColor(image.pixelColor(x, y)); };
  EXPECT_EQ(at(2, 2), clRed);
  EXPECT_EQ(at(11, 9), clRed);
  EXPECT_EQ(at(7, 2), clRed);
  EXPECT_EQ(at(6, 6), clBlue);
  EXPECT_EQ(at(12, 10), clWhite);
  EXPECT_EQ(at(12, 5), clWhite);
  EXPECT_EQ(at(25, 6), clWhite);
}

TEST_F(GraphicDrawing, GradientBoxKeepsTheBrushStyle) {
  canvas_->Brush = TBrush{bsSolid, RGBColor(100, 100, 100)};
  DrawBox(*canvas_, TPen{psSolid, 1, pmCopy, clBlack}, {0, 0, 20, 12}, true, 6);
  EXPECT_EQ(canvas_->Brush.Style, bsSolid);
  const QImage& image = Painted();
  auto at = [&](int x, int y) { return FromQColor(image.pixelColor(x, y)); };
  EXPECT_EQ(at(10, 0), clBlack);                    // frame
  EXPECT_EQ(at(2, 6), RGBColor(120, 120, 120));    // 125 + ceiling(-50 / 20 x 2)
  EXPECT_EQ(at(17, 6), RGBColor(83, 83, 83));      // 125 + ceiling(-50 / 20 x 17)
  EXPECT_EQ(at(0, 0), clWhite);                     // rounded corner
}

TEST_F(GraphicDrawing, BarMarkIsOneLineAcrossTheTrimmedArea) {
  canvas_->Pen.Color = clBlack;
  DrawConnectorEndMark(*canvas_, {0, 0, 20, 10}, 3, 0, 0, 0, 100);
  const QImage& image = Painted();
  for (int y = 0; y < 10; ++y) EXPECT_EQ(FromQColor(image.pixelColor(13, y)), clBlack) << y;
  EXPECT_EQ(FromQColor(image.pixelColor(13, 10)), clWhite);  // the end point stays unpainted
  EXPECT_EQ(FromQColor(image.pixelColor(12, 5)), clWhite);
  EXPECT_EQ(FromQColor(image.pixelColor(14, 5)), clWhite);
}

TEST_F(GraphicDrawing, MarksAreZoomedAndShiftedByTheScrollOffsets) {
  canvas_->Pen.Color = clBlack;
  // Side 2 trims the bottom: (0, 0, 20, 3) at 200 % is (0, 0, 40, 6), shifted by (-5, -10).
  DrawConnectorEndMark(*canvas_, {0, 0, 20, 10}, 3, 2, -5, -10, 200);
  EXPECT_EQ(At(5, 16), clBlack);
  EXPECT_EQ(At(44, 16), clBlack);
  EXPECT_EQ(At(25, 15), clWhite);
}

TEST_F(GraphicDrawing, ForkOpensTowardsTheFarCorners) {
  canvas_->Pen.Color = clBlack;
  DrawConnectorEndMark(*canvas_, {0, 0, 27, 15}, 1, 1, 0, 0, 100);
  // Side 1: the area is (7, 0, 27, 15), apex (7, 7) on the left, arms to (27, 15) and (27, 0).
  EXPECT_EQ(At(7, 7), clBlack);
  EXPECT_TRUE(PaintedInColumn(26, 0, 1, clBlack));
  EXPECT_TRUE(PaintedInColumn(26, 14, 15, clBlack));
  EXPECT_TRUE(PaintedInColumn(17, 3, 4, clBlack));
  EXPECT_EQ(At(20, 7), clWhite);  // between the arms
  EXPECT_EQ(At(3, 7), clWhite);   // the trimmed part
}

TEST_F(GraphicDrawing, CirclesOpenAndFilled) {
  canvas_->Pen.Color = clRed;
  canvas_->Brush = TBrush{bsSolid, clBlue};
  // Side 0 puts the filled dot at the near end and the open circle at the far end.
  DrawConnectorEndMark(*canvas_, {0, 0, 40, 20}, 4, 0, 0, 0, 100);
  EXPECT_EQ(canvas_->Brush, (TBrush{bsClear, clBlue}));
  canvas_->Brush = TBrush{bsSolid, clBlue};
  DrawConnectorEndMark(*canvas_, {0, 0, 40, 20}, 2, 0, 0, 0, 100);
  const QImage& image = Painted();
  auto at = [&](int x, int y) { return FromQColor(image.pixelColor(x, y)); };
  EXPECT_EQ(at(12, 10), clRed);    // inside the dot (0, 3, 25, 17)
  EXPECT_EQ(at(27, 10), clWhite);  // inside the ring (15, 3, 40, 17), hollow...
  EXPECT_EQ(at(39 - 12, 3), clRed);  // ...framed at the top
  EXPECT_EQ(at(15, 10), clRed);     // and on the left
}

TEST_F(GraphicDrawing, DiamondTakesTheColourUnderItsCorner) {
  canvas_->Brush = TBrush{bsSolid, clGreen};
  canvas_->FillRect({0, 0, 60, 40});
  canvas_->Pen.Color = clBlack;
  canvas_->Brush = TBrush{bsCross, clBlue};
  // Side 0: (0, 0, 20, 14) after trimming; the colour comes from (20, 14).
  DrawConnectorEndMark(*canvas_, {0, 0, 24, 14}, 5, 0, 0, 0, 100);
  EXPECT_EQ(canvas_->Brush, (TBrush{bsCross, clBlue}));
  EXPECT_EQ(At(10, 7), clGreen);
  EXPECT_EQ(At(10, 0), clBlack);  // top tip
}

TEST_F(GraphicDrawing, CanvasWithoutPixelsAnswersItsBackground) {
  canvas_->BackgroundColor = clAqua;
  EXPECT_EQ(canvas_->PixelColorAt(-1, 3), clAqua);
  EXPECT_EQ(canvas_->PixelColorAt(60, 3), clAqua);
  EXPECT_EQ(canvas_->PixelColorAt(59, 39), clWhite);
  Painted();

  // As on a printer: the painter's device cannot be read back.
  QPainter painter(&image_);
  TQtCanvas printerLike(painter);
  printerLike.BackgroundColor = clYellow;
  printerLike.Pen.Color = clBlack;
  EXPECT_EQ(printerLike.PixelColorAt(3, 3), clYellow);
  DrawConnectorEndMark(printerLike, {0, 0, 24, 14}, 5, 0, 0, 0, 100);
  painter.end();
  EXPECT_EQ(FromQColor(image_.pixelColor(10, 7)), clYellow);
}

TEST_F(GraphicDrawing, UnknownMarkDrawsNothing) {
  for (int mark : {0, 6, -1}) DrawConnectorEndMark(*canvas_, {0, 0, 40, 20}, mark, 0, 0, 0, 100);
  for (int side : {4, -1}) DrawConnectorEndMark(*canvas_, {0, 0, 40, 20}, 2, side, 0, 0, 100);
  const QImage& image = Painted();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(FromQColor(image.pixelColor(x, y)), clWhite) << x << "," << y;
}

TEST_F(GraphicDrawing, TextIsMeasuredAtScreenResolution) {
  TFont arial;
  arial.Name = "Arial";
  arial.Size = 72;  // one inch: 96 pixels from baseline to baseline less the line gap
  const int tall = GetFontTextHeight(arial);
  EXPECT_GE(tall, 100);
  EXPECT_LE(tall, 115);
  arial.Size = 10;
  const int height = GetFontTextHeight(arial);
  EXPECT_GE(height, 13);
  EXPECT_LE(height, 17);

  const int w = GetTextWidth(arial, "W");
  EXPECT_GT(w, 5);
  EXPECT_NEAR(GetTextWidth(arial, "WWWW"), 4 * w, 2);
  EXPECT_EQ(GetTextWidth(arial, ""), 0);
  TFont bold = arial;
  bold.Style = fsBold;
  EXPECT_GT(GetTextWidth(bold, "Wide bold text"), GetTextWidth(arial, "Wide bold text"));
}

TEST_F(GraphicDrawing, MeasureTextOnACanvasKeepsItsFont) {
  TFont label;
  label.Name = "DejaVu Sans";
  label.Size = 9;
  canvas_->Font.Name = "Liberation Serif";
  canvas_->Font.Size = 20;
  const TFont before = canvas_->Font;
  const TSize size = MeasureText(*canvas_, label, "Customer & Order");
  EXPECT_EQ(canvas_->Font, before);
  EXPECT_EQ(size.Width, GetTextWidth(label, "Customer & Order"));  // "&" is an ordinary letter
  EXPECT_GT(size.Width, GetTextWidth(label, "Customer  Order"));
  EXPECT_EQ(size.Height, GetFontTextHeight(label));
  // Lines are measured apart; the widest one counts.
  EXPECT_EQ(MeasureText(*canvas_, label, "id\r\nCustomer name\r\nx").Width, GetTextWidth(label, "Customer name"));
}

TEST_F(GraphicDrawing, OneCanvasMeasuresFontsTakenByTurnsAsAFreshCanvasDoes) {
  // More fonts than the canvas remembers as recent, each differing from the
  // next in one property only, so that a font mistaken for another shows.
  std::vector<TFont> fonts(6);
  fonts[0].Name = "Liberation Sans";
  fonts[0].Size = 9;
  fonts[1] = fonts[0];
  fonts[1].Style = fsBold;
  fonts[2] = fonts[0];
  fonts[2].Size = 14;
  fonts[3] = fonts[0];
  fonts[3].Name = "Liberation Serif";
  fonts[4] = fonts[3];
  fonts[4].Pitch = fpFixed;
  fonts[5] = fonts[0];
  fonts[5].Color = clRed;  // the colour changes no size
  const std::vector<std::string> texts = {"W", "CUSTOMER_ORDERS", "id", "Wide bold text"};
  for (int round = 0; round < 3; ++round) {
    for (const TFont& font : fonts) {
      for (const std::string& text : texts) {
        canvas_->Font = font;
        EXPECT_EQ(canvas_->TextWidth(text), GetTextWidth(font, text)) << font.Name << " " << font.Size << " " << text;
        EXPECT_EQ(canvas_->TextHeight(text), GetFontTextHeight(font)) << font.Name << " " << font.Size;
      }
    }
  }
}

TEST_F(GraphicDrawing, TextIsWrittenInTheFontColour) {
  canvas_->Font.Name = "DejaVu Sans";
  canvas_->Font.Size = 20;
  canvas_->Font.Color = clRed;
  canvas_->Brush.Style = bsClear;
  canvas_->TextOut(2, 2, "HH");
  const int width = canvas_->TextWidth("HH");
  const int height = canvas_->TextHeight("HH");
  const QImage& image = Painted();
  int red = 0;
  int other = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == QColor(Qt::white)) continue;
      ++(c.red() > 200 && c.green() < 60 && c.blue() < 60 ? red : other);
      EXPECT_TRUE(x >= 2 && x < 2 + width && y >= 2 && y < 2 + height) << x << "," << y;
    }
  EXPECT_GT(red, 20);
}

TEST(GraphicBitmaps, StretchCopiesTheWholeSource) {
  QImage source(2, 2, QImage::Format_RGB32);
  source.setPixelColor(0, 0, Qt::red);
  source.setPixelColor(1, 0, Qt::green);
  source.setPixelColor(0, 1, Qt::blue);
  source.setPixelColor(1, 1, Qt::black);
  QImage target;
  StretchBitmap(target, source, 6, 4);
  ASSERT_EQ(target.size(), QSize(6, 4));
  EXPECT_EQ(target.pixelColor(2, 1), QColor(Qt::red));
  EXPECT_EQ(target.pixelColor(3, 1), QColor(Qt::green));
  EXPECT_EQ(target.pixelColor(0, 3), QColor(Qt::blue));
  EXPECT_EQ(target.pixelColor(5, 2), QColor(Qt::black));
  StretchBitmap(target, source, 0, 4);
  EXPECT_TRUE(target.isNull());
}

// Rubber bands are drawn twice with the inverting pen mode to leave the picture as it was.
TEST_F(GraphicDrawing, NotXorPenDrawnTwiceRestoresThePicture) {
  canvas_->Pen = TPen{psSolid, 1, pmNotXor, clBlack};
  canvas_->DrawLine(0, 5, 20, 5);
  EXPECT_EQ(canvas_->PixelColorAt(10, 5), clBlack);
  canvas_->DrawLine(0, 5, 20, 5);
  EXPECT_EQ(At(10, 5), clWhite);
}
