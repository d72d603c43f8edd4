#pragma once
// The arithmetic of the pan-and-zoom miniature and of the zoom commands,
// apart from any widget: diagram units, overview pixels and zoom percents.
// Multiply-divides of integers are MulDiv; every "nearest integer" sends an
// exact half to the even neighbour.
#include <cstdint>

#include "utils/zGraphicUtils.h"

// The part of the diagram the miniature covers, in units.
struct TOverviewExtent {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TOverviewExtent&) const = default;
};

// The shapes' extent widened to the visible area when it is smaller (centred
// on the shapes, never before the origin); no side stays at 0 or below.
TOverviewExtent OverviewExtent(const TRect& shapes, int32_t clientWidth, int32_t clientHeight, int32_t zoom);

// Overview pixels per diagram unit: the extent fitted into the space, at most 0.7.
double OverviewScale(const TOverviewExtent& extent, int32_t spaceWidth, int32_t spaceHeight);

// Where the miniature sits in the window: centred across, under the tool bar.
TRect OverviewBox(const TOverviewExtent& extent, double scale, int32_t clientWidth, int32_t toolbarHeight);

// The visible part of the diagram in overview pixels, for a scroll position
// in zoomed pixels and the diagram window's client size.
TRect OverviewViewRect(const TOverviewExtent& extent, double scale, TPoint scroll, int32_t clientWidth,
                       int32_t clientHeight, int32_t zoom);

// Strictly inside: a press on the frame itself does not start a drag.
bool StrictlyInside(const TRect& rect, int32_t x, int32_t y);

// The grab offset of a drag pressed at point, the visible corner being at
// corner (units) at the press.
TPoint OverviewGrabOffset(TPoint point, TPoint corner, double scale);
// The scroll position (zoomed pixels) that puts the visible corner under the
// pointer as it was grabbed.
TPoint OverviewDragScroll(TPoint point, TPoint grabOffset, double scale, int32_t zoom);
// The diagram point (units) a press outside the frame centres the view on.
TPoint OverviewCentrePoint(int32_t x, int32_t y, double scale, const TOverviewExtent& extent);

// The zoom steps: to the next tens above or below; a result outside 10 to
// 200 keeps the zoom.
int32_t ZoomInStep(int32_t zoom);
int32_t ZoomOutStep(int32_t zoom);
// The zoom that fits the extent (units) into the client area, within 10 to
// 200; an empty extent keeps the zoom.
int32_t FitZoom(int32_t clientWidth, int32_t clientHeight, int32_t extentWidth, int32_t extentHeight, int32_t zoom);
