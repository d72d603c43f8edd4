// The canvas's text layout flags, the recording canvas, the focus frame, the
// tools guard, the replaceable scratch canvas and the one font size rule.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "utils/zAppContext.h"
#include "utils/zCanvas.h"
#include "utils/zQtCanvas.h"
#include "utils/zRecordingCanvas.h"
#include "zFixedMetricsCanvas.h"
#include "zQtTestApp.h"

namespace {

// Picks the text output out of the recording in drawing order, so that a test can index the lines
// without counting the clip calls around them.
std::vector<TCanvasCall> TextCalls(const TRecordingCanvas& canvas) {
  std::vector<TCanvasCall> texts;
  for (const TCanvasCall& call : canvas.Calls())
    if (call.Kind == TCanvasCallKind::TextOut) texts.push_back(call);
  return texts;
}

}  // namespace

TEST(CanvasDrawText, CalculatingMeasuresEveryLineWithoutDrawing) {
  TFixedMetricsCanvas canvas(7, 13);
  struct Case {
    const char* text;
    uint32_t flags;
    int32_t width, height;
  } cases[] = {
      {"abc", DT_CALCRECT, 21, 13},
      {"abc\r\nabcdef\nx", DT_CALCRECT, 42, 39},
      {"a&bc", DT_CALCRECT, 21, 13},               // the mnemonic mark is not shown
      {"a&&b", DT_CALCRECT, 21, 13},               // "&&" shows one "&"
      {"a&bc", DT_CALCRECT | DT_NOPREFIX, 28, 13},
      {"ab\ncd", DT_CALCRECT | DT_SINGLELINE, 28, 13},
      {"", DT_CALCRECT, 0, 0},
      {"", DT_CALCRECT | DT_SINGLELINE, 0, 13},
  };
  for (const auto& c : cases) {
    // An empty rectangle away from the origin shows that measuring moves only the right and bottom
    // edges and keeps the corner.
    TRect rect{10, 20, 10, 20};
    const int32_t height = canvas.DrawText(c.text, rect, c.flags);
    EXPECT_EQ(rect, (TRect{10, 20, 10 + c.width, 20 + c.height})) << c.text;
    // The returned height and the rectangle differ for empty text: with DT_SINGLELINE the
    // rectangle still grows by one line of 13, but the result is 0.
    EXPECT_EQ(height, *c.text ? c.height : 0) << c.text;
  }
  EXPECT_TRUE(canvas.Calls().empty());
}

TEST(CanvasDrawText, AlignsClipsAndBreaksWords) {
  TFixedMetricsCanvas canvas(10, 12);
  TRect rect{0, 0, 100, 50};
  canvas.DrawText("ab\r\ncdef", rect, DT_RIGHT);
  auto texts = TextCalls(canvas);
  ASSERT_EQ(texts.size(), 2u);
  // Each line is aligned by its own width: "ab" takes 20 of 100 and starts at 80, "cdef" takes 40
  // and starts at 60.
  EXPECT_EQ(texts[0].Rect.Left, 80);
  EXPECT_EQ(texts[1].Rect.Left, 60);
  EXPECT_EQ(texts[1].Rect.Top, 12);
  // Clipped to the rectangle unless asked not to.
  EXPECT_EQ(canvas.Calls().front().Kind, TCanvasCallKind::SaveClip);
  EXPECT_EQ(canvas.Calls()[1].Rect, rect);
  EXPECT_EQ(canvas.Calls().back().Kind, TCanvasCallKind::RestoreClip);

  // Empties the list of calls, so the indexes below start at 0 again.
  canvas.Clear();
  canvas.DrawText("ab", rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  // Centred both ways: (100 - 20) / 2 = 40 and (50 - 12) / 2 = 19. With DT_NOCLIP the text is the
  // only call, without the clip calls around it.
  EXPECT_EQ(canvas.Calls()[0].Rect.Left, 40);
  EXPECT_EQ(canvas.Calls()[0].Rect.Top, 19);

  canvas.Clear();
  // A width of 55 holds five characters of 10. "one two" would need 70, so each word gets its own
  // line and the height is 3 * 12 = 36.
  TRect narrow{0, 0, 55, 0};
  EXPECT_EQ(canvas.DrawText("one two three", narrow, DT_WORDBREAK | DT_CALCRECT), 36);
  EXPECT_EQ(narrow.Right, 50);  // "three" is the widest piece
}

TEST(RecordingCanvas, ReplaysEveryCallWithItsOwnTools) {
  EnsureGuiApplication();
  TRecordingCanvas recording;
  // Tools are set between the calls on purpose: every recorded call has to keep the pen and brush
  // of its own moment, not those left at the end.
  recording.Pen.Color = clRed;
  recording.DrawLine(1, 1, 20, 1);
  recording.Brush.Color = clBlue;
  recording.Pen.Style = psClear;
  recording.FillRect({0, 10, 10, 20});
  recording.SaveClip();
  recording.IntersectClipRect({30, 0, 40, 40});
  recording.Brush.Color = clLime;
  recording.FillRect({25, 0, 45, 40});  // cut to 30..39 by the recorded clip
  // the recording leaves its clip open; the replay closes it

  QImage image(50, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TQtCanvas target(image);
    // A colour that the recording does not use, so a pen left over from the replay would show.
    target.Pen.Color = clGreen;
    recording.Replay(target);
    EXPECT_EQ(target.Pen.Color, clGreen);  // the target's tools are its own again
    target.Brush.Color = clBlack;
    target.FillRect({46, 0, 50, 2});  // outside the recorded clip: still painted
  }
  EXPECT_EQ(FromQColor(image.pixelColor(5, 1)), clRed);
  EXPECT_EQ(FromQColor(image.pixelColor(20, 1)), clWhite);  // the end point stays unpainted
  EXPECT_EQ(FromQColor(image.pixelColor(5, 15)), clBlue);
  // Inside the rectangle that was asked for, which starts at 25, but left of the clip, which
  // starts at 30.
  EXPECT_EQ(FromQColor(image.pixelColor(27, 5)), clWhite);
  EXPECT_EQ(FromQColor(image.pixelColor(30, 5)), clLime);
  EXPECT_EQ(FromQColor(image.pixelColor(47, 1)), clBlack);
  // A recording has no pixels to look up: the red line covers this point, yet the answer is the
  // background colour.
  EXPECT_EQ(recording.PixelColorAt(1, 1), recording.BackgroundColor);
}

TEST(CanvasExtras, FocusFrameDrawnTwiceLeavesNoTrace) {
  EnsureGuiApplication();
  QImage image(30, 30, QImage::Format_RGB32);
  image.fill(QColor(169, 218, 254));
  // A copy of the pixels from before the drawing, for both comparisons below.
  const QImage before = image.copy();
  {
    TQtCanvas canvas(image);
    canvas.DrawFocusRect({2, 2, 20, 20});
  }
  int changed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      if (image.pixelColor(x, y) == before.pixelColor(x, y)) continue;
      ++changed;
      // Only on the frame of 2..19: the right and bottom edges are left out.
      const bool onFrame = (x == 2 || x == 19 || y == 2 || y == 19) && x >= 2 && x <= 19 && y >= 2 && y <= 19;
      EXPECT_TRUE(onFrame) << x << "," << y;
    }
  // Without this lower bound a canvas that draws nothing would pass both the frame check and the
  // final comparison.
  EXPECT_GT(changed, 10);
  {
    // A new canvas undoes the frame of the first, so the undoing depends on the pixels alone and
    // not on anything the canvas remembers.
    TQtCanvas canvas(image);
    canvas.DrawFocusRect({2, 2, 20, 20});
  }
  EXPECT_EQ(image, before);
}

TEST(CanvasExtras, NamedBitmapsAreDrawnByName) {
  EnsureGuiApplication();
  QImage key(3, 2, QImage::Format_RGB32);
  key.fill(Qt::red);
  RegisterNamedBitmap("testkey", key);
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TQtCanvas canvas(image);
    EXPECT_EQ(canvas.BitmapSize("testkey"), (TSize{3, 2}));
    // An unknown name is no error: its size is 0 by 0, and drawing it below leaves the image as it
    // was.
    EXPECT_EQ(canvas.BitmapSize("no such bitmap"), (TSize{0, 0}));
    canvas.DrawBitmap(4, 5, "testkey");
    canvas.DrawBitmap(0, 0, "no such bitmap");
  }
  EXPECT_EQ(FromQColor(image.pixelColor(4, 5)), clRed);
  // The 3 by 2 bitmap at (4, 5) covers x 4 to 6 and y 5 to 6, so this is its last pixel and (7, 6)
  // is the first one outside.
  EXPECT_EQ(FromQColor(image.pixelColor(6, 6)), clRed);
  EXPECT_EQ(FromQColor(image.pixelColor(7, 6)), clWhite);
  EXPECT_EQ(FromQColor(image.pixelColor(0, 0)), clWhite);
}

TEST(CanvasExtras, ToolsGuardRestoresAlsoOnThrow) {
  TFixedMetricsCanvas canvas;
  // Set before the guard exists, so the check for 3 proves a return to the earlier value and not
  // merely to a default.
  canvas.Pen.Width = 3;
  try {
    TCanvasToolsGuard guard(canvas);
    canvas.Pen.Width = 9;
    canvas.Font.Name = "Other";
    canvas.Brush.Color = clRed;
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(canvas.Pen.Width, 3);
  EXPECT_EQ(canvas.Font, TFont{});
  EXPECT_EQ(canvas.Brush, TBrush{});
}

TEST(CanvasExtras, ScratchCanvasIsReplaceable) {
  {
    // The scope replaces the canvas used for measuring by one with fixed sizes: four characters of
    // 5 make 20. When it ends, the factory must be empty again, or later tests would measure with
    // it.
    TFixedScratchCanvasScope scope(5, 11);
    TFont font;
    EXPECT_EQ(GetTextWidth(font, "abcd"), 20);
    EXPECT_EQ(GetFontTextHeight(font), 11);
  }
  EXPECT_FALSE(AppContext().ScratchCanvasFactory);
}

TEST(CanvasFonts, ArialResolvesToLiberationSans) {
  EnsureGuiApplication();
  TFont arial;
  arial.Name = "Arial";
  arial.Size = 8;
  const QFontInfo info(ToQFont(arial));
  EXPECT_EQ(info.family().toStdString(), "Liberation Sans");
  EXPECT_EQ(info.pixelSize(), 11);  // MulDiv(8, 96, 72)
  arial.Size = 0;
  // A size of 0 is raised to 1, since Qt does not accept a pixel size of 0.
  EXPECT_EQ(ToQFont(arial).pixelSize(), 1);
}

TEST(CanvasFonts, PdfPainterGetsTheSamePixelSizeAsAScreenImage) {
  EnsureGuiApplication();
  TFont font;
  font.Name = "Arial";
  font.Size = 10;
  QImage image(10, 10, QImage::Format_RGB32);
  // 3780 dots per metre are about 96 dots per inch, the density that the font size rule counts
  // with.
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  int32_t screenWidth, screenHeight;
  {
    TQtCanvas canvas(image);
    canvas.Font = font;
    screenWidth = canvas.TextWidth("Customer order");
    screenHeight = canvas.TextHeight("W");
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QPdfWriter writer(dir.filePath("page.pdf"));
  // Far denser than the image on purpose: a font set in points would measure 12.5 times as large
  // here, while one set in pixels measures the same on both.
  writer.setResolution(1200);
  QPainter painter(&writer);
  TQtCanvas canvas(painter);
  canvas.Font = font;
  EXPECT_EQ(canvas.TextWidth("Customer order"), screenWidth);
  EXPECT_EQ(canvas.TextHeight("W"), screenHeight);
  canvas.TextOut(0, 0, "x");
  // 10 * 96 / 72 = 13.3, rounded to 13. The painter's own font is looked at after a text output,
  // when the canvas has had to use it.
  EXPECT_EQ(painter.font().pixelSize(), 13);
  painter.end();
}
