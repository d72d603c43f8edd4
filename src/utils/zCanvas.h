#pragma once
// The small drawing surface that diagrams, labels and the drawing helpers paint
// on. It follows the classic device-context rules the stored diagrams were
// made for, so a backend must keep them:
// - Pen, Brush and Font are plain state that every call reads as it stands.
// - Rectangles exclude their right and bottom edge: Rectangle(0, 0, 10, 10)
//   covers pixels 0..9, and with a clear pen only 0..8 get the brush.
//   Ellipses and rounded rectangles fit the same box; FillRect covers 0..9.
// - LineTo does not paint its end point, so adjoining lines do not overlap.
// - Shapes are outlined with the pen and filled with the brush; a clear pen or
//   brush leaves that part out. TextOut paints the text in the font colour on
//   the brush colour unless the brush is clear.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "utils/zGraphicUtils.h"

// Format flags of DrawText; the values are the classic ones callers combine.
inline constexpr uint32_t DT_LEFT = 0x0;
inline constexpr uint32_t DT_CENTER = 0x1;
inline constexpr uint32_t DT_RIGHT = 0x2;
inline constexpr uint32_t DT_VCENTER = 0x4;
inline constexpr uint32_t DT_BOTTOM = 0x8;
inline constexpr uint32_t DT_WORDBREAK = 0x10;
inline constexpr uint32_t DT_SINGLELINE = 0x20;
inline constexpr uint32_t DT_NOCLIP = 0x100;
inline constexpr uint32_t DT_CALCRECT = 0x400;
inline constexpr uint32_t DT_NOPREFIX = 0x800;

class TCanvas {
public:
  TPen Pen;
  TBrush Brush;
  TFont Font;
  // What a pixel query answers where the surface cannot be read (printer,
  // PDF) or outside the surface.
  TColor BackgroundColor = clWhite;
  TPoint PenPos;

  virtual ~TCanvas() = default;

  void MoveTo(int32_t x, int32_t y) { PenPos = {x, y}; }
  void LineTo(int32_t x, int32_t y) {
    PaintLine(PenPos, {x, y});
    PenPos = {x, y};
  }
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveTo(x1, y1);
    LineTo(x2, y2);
  }
  virtual void Rectangle(const TRect& rect) = 0;
  // The brush only, no outline.
  virtual void FillRect(const TRect& rect) = 0;
  // cornerWidth and cornerHeight are the sizes of the corner ellipses.
  virtual void RoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) = 0;
  virtual void Ellipse(const TRect& rect) = 0;
  virtual void Polygon(const std::vector<TPoint>& points) = 0;
  // (x, y) is the top-left corner of the text.
  virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;

  // In the canvas font.
  virtual int32_t TextWidth(std::string_view text) = 0;
  virtual int32_t TextHeight(std::string_view text) = 0;

  // Clipping narrows until the matching RestoreClip; pairs nest.
  virtual void SaveClip() = 0;
  virtual void RestoreClip() = 0;
  virtual void IntersectClipRect(const TRect& rect) = 0;
  virtual void IntersectClipRoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) = 0;

  // The colour already painted at (x, y), or BackgroundColor where that cannot be known.
  virtual TColor PixelColorAt(int32_t x, int32_t y) = 0;

  // A dotted frame that a second call over the same rectangle takes away
  // again (exclusive or); devices without raster operations just draw it.
  virtual void DrawFocusRect(const TRect& rect) = 0;
  // A bitmap the program registered under the name, its top-left corner at
  // (x, y); an unknown name draws nothing and measures 0 x 0.
  virtual void DrawBitmap(int32_t x, int32_t y, std::string_view name) = 0;
  virtual TSize BitmapSize(std::string_view name) = 0;
  // The bitmap stretched (without smoothing) to fill the rectangle; by default
  // drawn unstretched at its top-left corner.
  virtual void DrawBitmapStretched(const TRect& rect, std::string_view name) { DrawBitmap(rect.Left, rect.Top, name); }

  // Text in the rectangle by the DT_ flags: lines break at line feeds (and at
  // blanks with DT_WORDBREAK), "&" marks a mnemonic and "&&" is one "&"
  // unless DT_NOPREFIX, the text is clipped to the rectangle unless
  // DT_NOCLIP. With DT_CALCRECT nothing is drawn and the rectangle's right and
  // bottom grow or shrink to the text. Returns the height of the text.
  int32_t DrawText(std::string_view text, TRect& rect, uint32_t format);

protected:
  // The end point stays unpainted.
  virtual void PaintLine(TPoint from, TPoint to) = 0;
};

// Keeps the canvas's pen, brush and font and puts them back when it ends, so a
// drawing routine leaves the tools as it found them also when it throws.
class TCanvasToolsGuard {
public:
  explicit TCanvasToolsGuard(TCanvas& canvas)
      : canvas_(canvas), font_(canvas.Font), brush_(canvas.Brush), pen_(canvas.Pen) {}
  ~TCanvasToolsGuard() {
    canvas_.Font = font_;
    canvas_.Brush = brush_;
    canvas_.Pen = pen_;
  }
  TCanvasToolsGuard(const TCanvasToolsGuard&) = delete;
  TCanvasToolsGuard& operator=(const TCanvasToolsGuard&) = delete;

private:
  TCanvas& canvas_;
  TFont font_;
  TBrush brush_;
  TPen pen_;
};

// A canvas on a small offscreen surface of the screen's resolution, for
// measuring text where no real surface is at hand. The application context's
// ScratchCanvasFactory replaces it when set (tests measure with fixed sizes).
std::unique_ptr<TCanvas> CreateScratchCanvas();
