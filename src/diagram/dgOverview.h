#pragma once
// A miniature of a whole diagram, for the pan-and-zoom window and the layout
// dialog's preview: boxes as plain rectangles in their colours, connectors as
// bare lines (left out when they would be too small to see).
#include <cstdint>

class TDGPanel;
class TCanvas;

// A diagram point (u, v) lands at (scale x (u + offsetX), scale x (v +
// offsetY)), each rounded to the nearest integer (halves to even). Draws
// nothing without a diagram.
void DrawDiagramOverview(const TDGPanel* diagram, TCanvas& canvas, int32_t width, int32_t height, int32_t offsetX,
                         int32_t offsetY, double scale);
