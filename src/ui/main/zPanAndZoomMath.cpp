/*
 * Converts between diagram units, overview pixels and zoom percents, for placing the miniature,
 * dragging its view frame and changing the zoom. OverviewExtent picks the covered area and
 * OverviewScale fits it into the space; that extent and scale then feed the box, frame and pointer
 * calculations, which have to use the same scale to agree with each other. No state is kept here,
 * so the caller holds a drag's grab offset between the press and the moves.
 */
#include "ui/main/zPanAndZoomMath.h"

#include <algorithm>

namespace {

constexpr int32_t kPanZoomMin = 10;
constexpr int32_t kPanZoomMax = 200;
constexpr double kPanZoomMaxScale = 0.7;

int32_t RoundPanZoom(double value) { return static_cast<int32_t>(HalfToEven(value)); }

// Grows the range evenly on both sides but stops at 0: 500 to 700 with 1000 visible gives d = 400
// and 100 to 1100, while 100 to 300 gives 0 to 1000, the cut part moving to the far side.
void WidenToVisible(int32_t& low, int32_t& high, int32_t visible) {
  if (high - low >= visible) return;
  const int32_t d = (visible - (high - low)) / 2;
  low = std::max(0, low - d);
  high = low + visible;
}

}  // namespace

TOverviewExtent OverviewExtent(const TRect& shapes, int32_t clientWidth, int32_t clientHeight, int32_t zoom) {
  TOverviewExtent e{shapes.Left, shapes.Top, shapes.Right, shapes.Bottom};
  if (zoom > 0) {
    WidenToVisible(e.Left, e.Right, MulDiv(clientWidth, 100, zoom));
    WidenToVisible(e.Top, e.Bottom, MulDiv(clientHeight, 100, zoom));
  }
  // Runs after the widening, so a low side stopped at 0 ends up at 1.
  for (int32_t* side : {&e.Left, &e.Top, &e.Right, &e.Bottom})
    if (*side <= 0) *side = 1;
  return e;
}

double OverviewScale(const TOverviewExtent& extent, int32_t spaceWidth, int32_t spaceHeight) {
  const double w = std::max(1, extent.Right - extent.Left);
  const double h = std::max(1, extent.Bottom - extent.Top);
  return std::min({std::max(0, spaceWidth) / w, std::max(0, spaceHeight) / h, kPanZoomMaxScale});
}

TRect OverviewBox(const TOverviewExtent& extent, double scale, int32_t clientWidth, int32_t toolbarHeight) {
  const int32_t w = RoundPanZoom(std::max(1, extent.Right - extent.Left) * scale);
  const int32_t h = RoundPanZoom(std::max(1, extent.Bottom - extent.Top) * scale);
  const int32_t left = (clientWidth - w) / 2;
  return {left, toolbarHeight, left + w, toolbarHeight + h};
}

TRect OverviewViewRect(const TOverviewExtent& extent, double scale, TPoint scroll, int32_t clientWidth,
                       int32_t clientHeight, int32_t zoom) {
  if (zoom <= 0) return {};
  const int32_t visibleLeft = MulDiv(scroll.X, 100, zoom);
  const int32_t visibleTop = MulDiv(scroll.Y, 100, zoom);
  const int32_t vw = MulDiv(clientWidth, 100, zoom);
  const int32_t vh = MulDiv(clientHeight, 100, zoom);
  const int32_t left = RoundPanZoom((visibleLeft - extent.Left) * scale);
  const int32_t top = RoundPanZoom((visibleTop - extent.Top) * scale);
  // The size is rounded apart from the position, so the frame does not change by a pixel while it
  // scrolls.
  return {left, top, left + RoundPanZoom(vw * scale), top + RoundPanZoom(vh * scale)};
}

bool StrictlyInside(const TRect& rect, int32_t x, int32_t y) {
  return rect.Left < x && x < rect.Right && rect.Top < y && y < rect.Bottom;
}

TPoint OverviewGrabOffset(TPoint point, TPoint corner, double scale) {
  // The extent's origin is left out here and in OverviewDragScroll, where it cancels: at scale 0.5
  // a corner at 100 pressed at 60 gives 10, and dragging to 70 gives (70 - 10) / 0.5 = 120 units.
  return {point.X - RoundPanZoom(corner.X * scale), point.Y - RoundPanZoom(corner.Y * scale)};
}

TPoint OverviewDragScroll(TPoint point, TPoint grabOffset, double scale, int32_t zoom) {
  if (scale <= 0) return {};
  const int32_t cornerX = RoundPanZoom((point.X - grabOffset.X) / scale);
  const int32_t cornerY = RoundPanZoom((point.Y - grabOffset.Y) / scale);
  return {MulDiv(cornerX, zoom, 100), MulDiv(cornerY, zoom, 100)};
}

TPoint OverviewCentrePoint(int32_t x, int32_t y, double scale, const TOverviewExtent& extent) {
  if (scale <= 0) return {extent.Left, extent.Top};
  return {RoundPanZoom(x / scale) + extent.Left, RoundPanZoom(y / scale) + extent.Top};
}

int32_t ZoomInStep(int32_t zoom) {
  const int32_t next = (zoom / 10) * 10 + 10;
  return next >= kPanZoomMin && next <= kPanZoomMax ? next : zoom;
}

int32_t ZoomOutStep(int32_t zoom) {
  const int32_t next = (zoom / 10) * 10 - 10;
  return next >= kPanZoomMin && next <= kPanZoomMax ? next : zoom;
}

int32_t FitZoom(int32_t clientWidth, int32_t clientHeight, int32_t extentWidth, int32_t extentHeight, int32_t zoom) {
  // A diagram without shapes has nothing to fit: the zoom stays.
  if (extentWidth <= 0 || extentHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return zoom;
  // The tighter direction wins: 800 by 600 over 1000 by 400 units gives 80 and 150, so 80. The
  // products are 64-bit and cannot overflow, and the clamp comes before the narrowing cast.
  const int64_t across = HalfToEven(int64_t{clientWidth} * 100, extentWidth);
  const int64_t down = HalfToEven(int64_t{clientHeight} * 100, extentHeight);
  return static_cast<int32_t>(std::clamp<int64_t>(std::min(across, down), kPanZoomMin, kPanZoomMax));
}
