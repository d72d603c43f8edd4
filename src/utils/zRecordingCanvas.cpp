/*
 * Turns drawing calls into a list of records and can later repeat them on another canvas. Drawing
 * and clipping methods go through Record, which stores the pen, brush and font in force at that
 * moment, so changing a tool later does not touch earlier calls. Text and bitmap sizes cannot come
 * from a list, so they are asked of a separate measuring canvas. Replay walks the records in order
 * and maps each kind back to a call on the target.
 */
#include "utils/zRecordingCanvas.h"

TRecordingCanvas::TRecordingCanvas(std::unique_ptr<TCanvas> measuring) : measuring_(std::move(measuring)) {}

// The returned reference points into calls_, so it holds only until the next Record call, which
// may move the vector's storage. Callers fill in the extra fields (corners, points, text) at once
// and do not keep it.
TCanvasCall& TRecordingCanvas::Record(TCanvasCallKind kind, const TRect& rect) {
  TCanvasCall& call = calls_.emplace_back();
  call.Kind = kind;
  call.Rect = rect;
  call.Pen = Pen;
  call.Brush = Brush;
  call.Font = Font;
  return call;
}

TCanvas& TRecordingCanvas::Measuring() {
  if (!measuring_) measuring_ = CreateScratchCanvas();
  // The font is handed over on each request, because the recording's font may have changed since
  // the last measurement.
  measuring_->Font = Font;
  return *measuring_;
}

void TRecordingCanvas::PaintLine(TPoint from, TPoint to) {
  Record(TCanvasCallKind::Line, {from.X, from.Y, to.X, to.Y});
}

void TRecordingCanvas::Rectangle(const TRect& rect) { Record(TCanvasCallKind::Rectangle, rect); }

void TRecordingCanvas::FillRect(const TRect& rect) { Record(TCanvasCallKind::FillRect, rect); }

void TRecordingCanvas::RoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) {
  TCanvasCall& call = Record(TCanvasCallKind::RoundRect, rect);
  call.CornerWidth = cornerWidth;
  call.CornerHeight = cornerHeight;
}

void TRecordingCanvas::Ellipse(const TRect& rect) { Record(TCanvasCallKind::Ellipse, rect); }

void TRecordingCanvas::Polygon(const std::vector<TPoint>& points) {
  Record(TCanvasCallKind::Polygon, {}).Points = points;
}

void TRecordingCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  // The text is copied into the record, since the caller's view may be gone long before Replay
  // reads it.
  Record(TCanvasCallKind::TextOut, {x, y, x, y}).Text = std::string(text);
}

int32_t TRecordingCanvas::TextWidth(std::string_view text) { return Measuring().TextWidth(text); }

int32_t TRecordingCanvas::TextHeight(std::string_view text) { return Measuring().TextHeight(text); }

void TRecordingCanvas::SaveClip() { Record(TCanvasCallKind::SaveClip, {}); }

void TRecordingCanvas::RestoreClip() { Record(TCanvasCallKind::RestoreClip, {}); }

void TRecordingCanvas::IntersectClipRect(const TRect& rect) { Record(TCanvasCallKind::ClipRect, rect); }

void TRecordingCanvas::IntersectClipRoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) {
  TCanvasCall& call = Record(TCanvasCallKind::ClipRoundRect, rect);
  call.CornerWidth = cornerWidth;
  call.CornerHeight = cornerHeight;
}

TColor TRecordingCanvas::PixelColorAt(int32_t, int32_t) { return BackgroundColor; }

void TRecordingCanvas::DrawFocusRect(const TRect& rect) { Record(TCanvasCallKind::FocusRect, rect); }

void TRecordingCanvas::DrawBitmap(int32_t x, int32_t y, std::string_view name) {
  Record(TCanvasCallKind::Bitmap, {x, y, x, y}).Text = std::string(name);
}

void TRecordingCanvas::DrawBitmapStretched(const TRect& rect, std::string_view name) {
  Record(TCanvasCallKind::Bitmap, rect).Text = std::string(name);
}

TSize TRecordingCanvas::BitmapSize(std::string_view name) { return Measuring().BitmapSize(name); }

void TRecordingCanvas::Replay(TCanvas& target) const {
  TCanvasToolsGuard guard(target);
  // Clip levels the recording left open are closed, so the target's own
  // clipping is as before.
  int openClips = 0;
  for (const TCanvasCall& call : calls_) {
    target.Pen = call.Pen;
    target.Brush = call.Brush;
    target.Font = call.Font;
    const TRect& r = call.Rect;
    switch (call.Kind) {
      case TCanvasCallKind::Line: target.DrawLine(r.Left, r.Top, r.Right, r.Bottom); break;
      case TCanvasCallKind::Rectangle: target.Rectangle(r); break;
      case TCanvasCallKind::FillRect: target.FillRect(r); break;
      case TCanvasCallKind::RoundRect: target.RoundRect(r, call.CornerWidth, call.CornerHeight); break;
      case TCanvasCallKind::Ellipse: target.Ellipse(r); break;
      case TCanvasCallKind::Polygon: target.Polygon(call.Points); break;
      case TCanvasCallKind::TextOut: target.TextOut(r.Left, r.Top, call.Text); break;
      case TCanvasCallKind::SaveClip:
        target.SaveClip();
        ++openClips;
        break;
      case TCanvasCallKind::RestoreClip:
        // A restore with no recorded save before it is skipped; passing it on would pop a clip
        // level that belongs to the target. For the sequence save, restore, restore, the second
        // restore finds openClips at 0 and does nothing.
        if (openClips > 0) {
          target.RestoreClip();
          --openClips;
        }
        break;
      case TCanvasCallKind::ClipRect: target.IntersectClipRect(r); break;
      case TCanvasCallKind::ClipRoundRect: target.IntersectClipRoundRect(r, call.CornerWidth, call.CornerHeight); break;
      case TCanvasCallKind::FocusRect: target.DrawFocusRect(r); break;
      case TCanvasCallKind::Bitmap:
        // A rectangle without width and height marks a bitmap drawn at its own size: DrawBitmap at
        // (5, 7) stores {5, 7, 5, 7} and comes back here as DrawBitmap(5, 7).
        if (r.Right == r.Left && r.Bottom == r.Top) target.DrawBitmap(r.Left, r.Top, call.Text);
        else target.DrawBitmapStretched(r, call.Text);
        break;
    }
  }
  while (openClips-- > 0) target.RestoreClip();
}
