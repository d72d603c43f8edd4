#pragma once
// A canvas that keeps its calls, with the pen, brush and font each one was
// made with, and plays them back onto another canvas. It is the program's one
// stand-in for a metafile: image export and the print preview record into it,
// and tests read what a shape drew. Text is measured on a measuring canvas
// (the scratch canvas unless one is given), taken only when first needed.
#include <memory>
#include <string>
#include <vector>

#include "utils/zCanvas.h"

enum class TCanvasCallKind : uint8_t {
  Line,
  Rectangle,
  FillRect,
  RoundRect,
  Ellipse,
  Polygon,
  TextOut,
  SaveClip,
  RestoreClip,
  ClipRect,
  ClipRoundRect,
  FocusRect,
  Bitmap,
};

struct TCanvasCall {
  TCanvasCallKind Kind = TCanvasCallKind::Line;
  // Line: Left, Top to Right, Bottom. TextOut and Bitmap: Left, Top.
  TRect Rect;
  std::vector<TPoint> Points;  // Polygon
  std::string Text;            // TextOut; the bitmap's name
  int32_t CornerWidth = 0;
  int32_t CornerHeight = 0;
  TPen Pen;
  TBrush Brush;
  TFont Font;
};

class TRecordingCanvas : public TCanvas {
public:
  explicit TRecordingCanvas(std::unique_ptr<TCanvas> measuring = nullptr);

  const std::vector<TCanvasCall>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  // The calls in order, each with its own tools; the target's tools are as
  // before afterwards.
  void Replay(TCanvas& target) const;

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
  // Nothing can be read back: always BackgroundColor.
  TColor PixelColorAt(int32_t x, int32_t y) override;
  void DrawFocusRect(const TRect& rect) override;
  void DrawBitmap(int32_t x, int32_t y, std::string_view name) override;
  TSize BitmapSize(std::string_view name) override;
  // Recorded as a Bitmap call whose Rect has the stretched size (a plain
  // DrawBitmap records an empty one).
  void DrawBitmapStretched(const TRect& rect, std::string_view name) override;

protected:
  void PaintLine(TPoint from, TPoint to) override;

private:
  TCanvasCall& Record(TCanvasCallKind kind, const TRect& rect);
  TCanvas& Measuring();

  std::vector<TCanvasCall> calls_;
  std::unique_ptr<TCanvas> measuring_;
};
