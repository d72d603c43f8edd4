#pragma once
// The canvas on QPainter: one backend for the screen, images, printers and
// PDF. Shapes are drawn without antialiasing so that they land on the same
// pixels as the stored diagrams expect.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "utils/zCanvas.h"

class QPainter;

class TQtCanvas : public TCanvas {
public:
  // Paints through a painter the caller owns and keeps active. When that
  // painter works on an image, pass the image too, so that pixel queries can
  // read what is already drawn; without it they answer BackgroundColor.
  explicit TQtCanvas(QPainter& painter, const QImage* pixels = nullptr);
  // Paints on the image with a painter of its own, ended with the canvas.
  explicit TQtCanvas(QImage& image);
  ~TQtCanvas() override;
  TQtCanvas(const TQtCanvas&) = delete;
  TQtCanvas& operator=(const TQtCanvas&) = delete;

  QPainter& Painter() { return *painter_; }

  void Rectangle(const TRect& rect) override;
  void FillRect(const TRect& rect) override;
  void RoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) override;
  void Ellipse(const TRect& rect) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  int32_t TextWidth(std::string_view text) override;
  int32_t TextHeight(std::string_view text) override;
  void SaveClip() override;
  void RestoreClip() override;
  void IntersectClipRect(const TRect& rect) override;
  void IntersectClipRoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) override;
  TColor PixelColorAt(int32_t x, int32_t y) override;
  void DrawFocusRect(const TRect& rect) override;
  void DrawBitmap(int32_t x, int32_t y, std::string_view name) override;
  TSize BitmapSize(std::string_view name) override;
  void DrawBitmapStretched(const TRect& rect, std::string_view name) override;

protected:
  void PaintLine(TPoint from, TPoint to) override;
  // For canvases that only measure, on the screen's resolution: they all
  // answer alike, so they keep one store of metrics and widths for the
  // program's main thread instead of measuring again per diagram or project.
  void ShareScreenMeasures();

private:
  // Sets the painter's pen, brush and raster operation from the canvas state.
  void ApplyTools(bool withPen, bool withBrush);

  // Metrics of a font on this canvas's device, and the widths measured with
  // it: diagrams measure the same few fonts and texts over and over, and
  // shaping a text costs far more than looking it up.
  struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  struct TFontMeasures {
    QFontMetrics Metrics;
    int32_t Height;
    // Looked up by the caller's view, without a copy of the text.
    std::unordered_map<std::string, int32_t, TTextHash, std::equal_to<>> Widths;
  };
  TFontMeasures& MeasuresOf(const TFont& font);

  std::unique_ptr<QPainter> ownPainter_;
  QPainter* painter_;
  const QImage* pixels_;
  int clipDepth_ = 0;
  using TMeasuresByFont = std::unordered_map<std::string, TFontMeasures>;
  TMeasuresByFont ownMeasures_;
  TMeasuresByFont* measures_ = &ownMeasures_;
  // The fonts of the last look-ups: a box measures its lines in a few fonts
  // by turns, and building the key costs more than measuring a known text.
  struct TRecentFont {
    TFont Font;
    TFontMeasures* Measures = nullptr;
  };
  std::array<TRecentFont, 4> recentFonts_;
  std::size_t nextRecent_ = 0;
  // The slot the last look-up answered from, tried first.
  std::size_t lastRecent_ = 0;
};

// A system colour is resolved first; clNone is transparent.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
// The size in points becomes MulDiv(points, 96, 72) pixels (at least 1) on
// every device: the stored diagrams were measured at 96 dots per inch, and
// painters on printers and PDF are scaled from diagram units already, so a
// device resolution here would enlarge text twice.
QFont ToQFont(const TFont& font);
// The inverse for what a font dialog returns: family, size in points and
// styles; pitch and colour come from base.
TFont FromQFont(const QFont& font, const TFont& base);

// The bitmaps DrawBitmap paints by name (key indicators, list arrows ...);
// registering a name again replaces its image. Names not registered are
// looked up among the program's resources as ":/bitmaps/<name>.png".
void RegisterNamedBitmap(std::string_view name, const QImage& image);
// The image of that name; a null image when there is none.
QImage FindNamedBitmap(std::string_view name);

// The target becomes width x height and holds the whole source, stretched
// without smoothing.
void StretchBitmap(QImage& target, const QImage& source, int width, int height);
