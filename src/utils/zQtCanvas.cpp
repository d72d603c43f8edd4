/*
 * Paints shapes, text and bitmaps through a QPainter that the canvas either borrows or owns. The
 * Pen, Brush and Font set on the canvas reach the painter only when something is drawn: ApplyTools
 * transfers pen and brush just before a shape. Text sizes come from a store of metrics and widths
 * per font, which measuring canvases on the main thread share. Named bitmaps live in one table for
 * the whole program, filled by registration and by resources found on demand.
 */
#include "utils/zQtCanvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <map>
#include <string>

#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zQtText.h"

namespace {

// The screen resolution the stored diagrams were measured at (3780 dots per
// metre is 96 dots per inch).
constexpr int kScreenDotsPerMeter = 3780;

Qt::PenStyle ToQtPenStyle(TPenStyle style) {
  switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

Qt::BrushStyle ToQtBrushStyle(TBrushStyle style) {
  switch (style) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
  }
}

// The raster operations rubber bands and selection frames are drawn with;
// the rest paint as plain copies. Devices without raster operations (PDF,
// printers) ignore them.
QPainter::CompositionMode ToCompositionMode(TPenMode mode) {
  switch (mode) {
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// Text needs the font database, which only exists with a running application;
// without one Qt would end the process.
void RequireFontDatabase() {
  if (QGuiApplication::instance() == nullptr)
    throw EVELError("Text cannot be measured or drawn before the application is started.");
}

// Outlines of the classic device context cover the box without its right and
// bottom edge; a Qt outline covers one pixel more on those sides.
QRect OutlineBox(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1); }
// Left 10 and Right 20 give width 10 here, pixels 10 to 19. OutlineBox gives width 9, and the
// outline's extra pixel reaches the same column 19.
QRect FillBox(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

// The image is the first base, so it exists before TQtCanvas opens a painter on it and goes only
// after that painter has ended.
class TScratchCanvas : private QImage, public TQtCanvas {
public:
  // The cast picks the constructor that takes an image; a bare *this would match the deleted copy
  // constructor as well.
  TScratchCanvas() : QImage(MakeImage()), TQtCanvas(static_cast<QImage&>(*this)) { ShareScreenMeasures(); }

private:
  static QImage MakeImage() {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(kScreenDotsPerMeter);
    image.setDotsPerMeterY(kScreenDotsPerMeter);
    image.fill(Qt::white);
    return image;
  }
};

// Made at first use, so a bitmap can be registered even during static initialisation. std::less<>
// allows a look-up by string_view without building a string.
std::map<std::string, QImage, std::less<>>& NamedBitmaps() {
  static std::map<std::string, QImage, std::less<>> bitmaps;
  return bitmaps;
}

}  // namespace

QImage FindNamedBitmap(std::string_view name) {
  auto& bitmaps = NamedBitmaps();
  const auto found = bitmaps.find(name);
  if (found != bitmaps.end()) return found->second;
  // Decoding a resource per painted line would dominate the painting of a
  // large diagram, so a resource found is kept like a registered bitmap.
  QImage image(QStringLiteral(":/bitmaps/") + ToQString(name) + QStringLiteral(".png"));
  // A miss is not kept: an unknown name is looked up among the resources again at the next call,
  // and registering it later still works.
  if (!image.isNull()) bitmaps.emplace(std::string(name), image);
  return image;
}

void RegisterNamedBitmap(std::string_view name, const QImage& image) { NamedBitmaps()[std::string(name)] = image; }

QColor ToQColor(TColor color) {
  // Tested before the conversion to RGB, which leaves no room for transparency: the colour built
  // below is opaque.
  if (color == clNone) return QColor(Qt::transparent);
  const TColor rgb = ColorToRGB(color);
  return QColor(ColorRed(rgb), ColorGreen(rgb), ColorBlue(rgb));
}

TColor FromQColor(const QColor& color) { return RGBColor(color.red(), color.green(), color.blue()); }

QFont ToQFont(const TFont& font) {
  QFont q(ToQString(font.Name));
  // The sign of the size is dropped: 12 and -12 both give 12 * 96 / 72 = 16 pixels. Size 0 becomes
  // 1, because QFont refuses pixel sizes of zero or less.
  q.setPixelSize(std::max(1, MulDiv(std::abs(font.Size), 96, 72)));
  q.setBold((font.Style & fsBold) != 0);
  q.setItalic((font.Style & fsItalic) != 0);
  q.setUnderline((font.Style & fsUnderline) != 0);
  q.setStrikeOut((font.Style & fsStrikeOut) != 0);
  if (font.Pitch == fpFixed) {
    q.setFixedPitch(true);
    q.setStyleHint(QFont::TypeWriter);
  }
  return q;
}

TFont FromQFont(const QFont& font, const TFont& base) {
  TFont result = base;
  result.Name = FromQString(font.family());
  // A QFont carries its size in pixels or in points and reports -1 for the other. 16 pixels become
  // 16 * 72 / 96 = 12 points; with neither set, the size of base stays.
  if (font.pixelSize() > 0)
    result.Size = MulDiv(font.pixelSize(), 72, 96);
  else if (font.pointSize() > 0)
    result.Size = font.pointSize();
  result.Style = static_cast<TFontStyles>((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
                                          (font.underline() ? fsUnderline : 0) |
                                          (font.strikeOut() ? fsStrikeOut : 0));
  return result;
}

void StretchBitmap(QImage& target, const QImage& source, int width, int height) {
  if (width <= 0 || height <= 0) {
    target = QImage();
    return;
  }
  // A missing picture still gives a target of the requested size, plain white.
  if (source.isNull()) {
    target = QImage(width, height, QImage::Format_ARGB32);
    target.fill(Qt::white);
    return;
  }
  target = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// A factory set in the application context takes precedence over the canvas built here.
std::unique_ptr<TCanvas> CreateScratchCanvas() {
  if (AppContext().ScratchCanvasFactory) return AppContext().ScratchCanvasFactory();
  return std::make_unique<TScratchCanvas>();
}

TQtCanvas::TQtCanvas(QPainter& painter, const QImage* pixels) : painter_(&painter), pixels_(pixels) {}

// Relies on ownPainter_ being declared before painter_, since members are initialised in the order
// of their declaration.
TQtCanvas::TQtCanvas(QImage& image) : ownPainter_(std::make_unique<QPainter>(&image)), painter_(ownPainter_.get()), pixels_(&image) {}

// Undoes every SaveClip left open, so that a borrowed painter goes back to its owner without saved
// states of this canvas on its stack.
TQtCanvas::~TQtCanvas() {
  while (clipDepth_ > 0) RestoreClip();
  if (ownPainter_) ownPainter_->end();
}

// The painter keeps its tools from one call to the next, so a tool that is not wanted is switched
// off explicitly rather than left alone.
void TQtCanvas::ApplyTools(bool withPen, bool withBrush) {
  painter_->setRenderHint(QPainter::Antialiasing, false);
  // The pen's raster operation covers lines and shapes; plain fills and text always copy.
  painter_->setCompositionMode(withPen ? ToCompositionMode(Pen.Mode) : QPainter::CompositionMode_SourceOver);
  if (withPen && Pen.Style != psClear) {
    QPen pen(ToQColor(Pen.Color));
    pen.setStyle(ToQtPenStyle(Pen.Style));
    // Width 0 and 1 are the one-pixel line; a flat cap leaves the end point
    // unpainted as the line rules ask. Wider pens end round.
    pen.setWidth(Pen.Width > 1 ? Pen.Width : 0);
    pen.setCapStyle(Pen.Width > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Pen.Width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    painter_->setPen(pen);
  } else {
    painter_->setPen(Qt::NoPen);
  }
  if (withBrush && Brush.Style != bsClear)
    painter_->setBrush(QBrush(ToQColor(Brush.Color), ToQtBrushStyle(Brush.Style)));
  else
    painter_->setBrush(Qt::NoBrush);
}

void TQtCanvas::PaintLine(TPoint from, TPoint to) {
  if (Pen.Style == psClear || (from.X == to.X && from.Y == to.Y)) return;
  ApplyTools(true, false);
  painter_->drawLine(QPoint(from.X, from.Y), QPoint(to.X, to.Y));
}

void TQtCanvas::Rectangle(const TRect& rect) {
  ApplyTools(true, true);
  // A box from 0 to 10 becomes width 9 in both cases. A one-pixel outline adds the tenth column;
  // with a clear pen only nine columns are filled, one fewer than FillRect covers.
  painter_->drawRect(Pen.Style == psClear ? FillBox(rect).adjusted(0, 0, -1, -1) : OutlineBox(rect));
}

void TQtCanvas::FillRect(const TRect& rect) {
  if (Brush.Style == bsClear) return;
  ApplyTools(false, true);
  painter_->fillRect(FillBox(rect), painter_->brush());
}

void TQtCanvas::RoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) {
  ApplyTools(true, true);
  // The corner sizes are whole diameters while Qt takes radii: a corner width of 15 is a radius of
  // 7.5.
  painter_->drawRoundedRect(QRectF(OutlineBox(rect)), cornerWidth / 2.0, cornerHeight / 2.0, Qt::AbsoluteSize);
}

void TQtCanvas::Ellipse(const TRect& rect) {
  ApplyTools(true, true);
  painter_->drawEllipse(OutlineBox(rect));
}

void TQtCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  ApplyTools(true, true);
  QPolygon polygon;
  polygon.reserve(static_cast<int>(points.size()));
  for (const TPoint& p : points) polygon << QPoint(p.X, p.Y);
  // Qt joins the last point to the first itself, so the list need not repeat its start.
  painter_->drawPolygon(polygon);
}

void TQtCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  RequireFontDatabase();
  const QFontMetrics& metrics = MeasuresOf(Font).Metrics;
  const QFont font = ToQFont(Font);
  const QString q = ToQString(text);
  // Has to come before the pen is set below, because it leaves the painter without one. It also
  // returns to plain copying after a shape drawn with a raster operation.
  ApplyTools(false, false);
  if (Brush.Style != bsClear)
    painter_->fillRect(QRect(x, y, metrics.horizontalAdvance(q), metrics.height()), ToQColor(Brush.Color));
  painter_->setFont(font);
  painter_->setPen(ToQColor(Font.Color));
  // y is the top of the text's cell, but Qt draws from the baseline: with y 100 and an ascent of
  // 12 the baseline lies at 112.
  painter_->drawText(QPoint(x, y + metrics.ascent()), q);
}

void TQtCanvas::ShareScreenMeasures() {
  // The shared store has no lock, so only canvases made on the application's thread use it.
  // Others, and those made before the application exists, keep their own.
  const QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr || QThread::currentThread() != application->thread()) return;
  // Never freed: metrics must not outlive the application's font engines,
  // which go before static objects are destroyed.
  static TMeasuresByFont* const shared = new TMeasuresByFont;
  measures_ = shared;
}

// Searches in order of cost: the slot that answered last, the other recent fonts, then the store
// by key. Only a font new to the store is measured.
TQtCanvas::TFontMeasures& TQtCanvas::MeasuresOf(const TFont& font) {
  // The colour does not change a text's size.
  auto same = [&font](const TRecentFont& recent) {
    return recent.Measures != nullptr && font.Size == recent.Font.Size && font.Style == recent.Font.Style &&
           font.Pitch == recent.Font.Pitch && font.Name == recent.Font.Name;
  };
  // A width and the height of one text are asked for in the same font.
  if (same(recentFonts_[lastRecent_])) return *recentFonts_[lastRecent_].Measures;
  for (std::size_t i = 0; i < recentFonts_.size(); ++i)
    if (same(recentFonts_[i])) {
      lastRecent_ = i;
      return *recentFonts_[i].Measures;
    }
  std::string key = font.Name;
  // Keeps the name apart from the size: without it "F1" at size 0 and "F" at size 10 would both
  // begin with "F10".
  key += '\x01';
  key += std::to_string(font.Size) + ',' + std::to_string(font.Style) + ',' + std::to_string(font.Pitch);
  auto found = measures_->find(key);
  if (found == measures_->end()) {
    RequireFontDatabase();
    QFontMetrics metrics(ToQFont(font), painter_->device());
    // Read before the metrics are moved into the store.
    const int32_t height = metrics.height();
    found = measures_->emplace(std::move(key), TFontMeasures{std::move(metrics), height, {}}).first;
  }
  // Map nodes stay where they are while the map grows.
  lastRecent_ = nextRecent_;
  TRecentFont& slot = recentFonts_[nextRecent_];
  // The slots are refilled in turn, so the fifth font replaces the first. A font pushed out is
  // still in the store and costs only a key look-up.
  nextRecent_ = (nextRecent_ + 1) % recentFonts_.size();
  slot.Font = font;
  slot.Measures = &found->second;
  return found->second;
}

int32_t TQtCanvas::TextWidth(std::string_view text) {
  TFontMeasures& measures = MeasuresOf(Font);
  auto found = measures.Widths.find(text);
  if (found != measures.Widths.end()) return found->second;
  // Bounded: a canvas kept for a long session forgets and starts again.
  if (measures.Widths.size() >= 20000) measures.Widths.clear();
  const int32_t width = measures.Metrics.horizontalAdvance(ToQString(text));
  // Stored after the possible clearing, so a font never holds more than 20000 widths. The limit
  // counts for each font separately.
  measures.Widths.emplace(std::string(text), width);
  return width;
}

int32_t TQtCanvas::TextHeight(std::string_view) {
  // A single line is as high as the font's cell, whatever its letters.
  return MeasuresOf(Font).Height;
}

// Saves the painter's whole state, but not the canvas's own Pen, Brush and Font, which keep later
// changes after RestoreClip.
void TQtCanvas::SaveClip() {
  painter_->save();
  ++clipDepth_;
}

void TQtCanvas::RestoreClip() {
  // A surplus call is ignored; otherwise it would take back a state that the painter's owner had
  // saved.
  if (clipDepth_ == 0) return;
  painter_->restore();
  --clipDepth_;
}

void TQtCanvas::IntersectClipRect(const TRect& rect) {
  // With a clip in force the area can only shrink; only RestoreClip widens it again, so call
  // SaveClip first.
  painter_->setClipRect(FillBox(rect), painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TQtCanvas::IntersectClipRoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) {
  QPainterPath path;
  path.addRoundedRect(QRectF(FillBox(rect)), cornerWidth / 2.0, cornerHeight / 2.0, Qt::AbsoluteSize);
  painter_->setClipPath(path, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

TColor TQtCanvas::PixelColorAt(int32_t x, int32_t y) {
  if (pixels_ == nullptr) return BackgroundColor;
  // The image knows only its own pixels: under a shift of (10, 5) the point (3, 4) is read at (13,
  // 9).
  const QPoint device = painter_->transform().map(QPoint(x, y));
  if (!pixels_->valid(device)) return BackgroundColor;
  return FromQColor(pixels_->pixelColor(device));
}

void TQtCanvas::DrawFocusRect(const TRect& rect) {
  if (rect.Right - rect.Left <= 0 || rect.Bottom - rect.Top <= 0) return;
  painter_->save();
  painter_->setRenderHint(QPainter::Antialiasing, false);
  // Exclusive-or with white inverts what lies beneath, so drawing the same rectangle a second time
  // removes it.
  painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  QPen pen(Qt::white);
  pen.setWidth(0);
  pen.setStyle(Qt::DotLine);
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  painter_->drawRect(OutlineBox(rect));
  painter_->restore();
}

void TQtCanvas::DrawBitmap(int32_t x, int32_t y, std::string_view name) {
  const QImage image = FindNamedBitmap(name);
  if (image.isNull()) return;
  // The last shape may have left its pen's raster operation on the painter.
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_->drawImage(QPoint(x, y), image);
}

void TQtCanvas::DrawBitmapStretched(const TRect& rect, std::string_view name) {
  const QImage image = FindNamedBitmap(name);
  if (image.isNull() || rect.Width() <= 0 || rect.Height() <= 0) return;
  QImage stretched;
  // The stretched picture is not kept but computed anew at each call.
  StretchBitmap(stretched, image, rect.Width(), rect.Height());
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_->drawImage(QPoint(rect.Left, rect.Top), stretched);
}

TSize TQtCanvas::BitmapSize(std::string_view name) {
  const QImage image = FindNamedBitmap(name);
  // An unknown name gives 0 by 0, the size of a null image.
  return {image.width(), image.height()};
}
