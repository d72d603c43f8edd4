/*
 * Gives diagram tests a panel to work on without a window. A fixture derives from TDiagramTest,
 * fills the panel through Box and Connect, and reads shapes and points back. No view is attached
 * at the start; a test that needs one passes a TRecordingView to SetView and checks what was
 * stored there.
 */
#pragma once
// A panel for the diagram tests: a drawing area of a new diagram, text
// measured at fixed sizes (7 pixels a letter, 13 a line), and a view that
// records what the panel asks of a window.
#include <memory>
#include <vector>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "zFixedMetricsCanvas.h"

class TRecordingView : public TDGView {
public:
  std::vector<TRect> Invalidated;
  int WholeRepaints = 0;
  TDGCursor Cursor = TDGCursor::Default;
  TPoint Position;
  TSize Client{800, 600};
  int32_t HorizontalRange = 0, VerticalRange = 0, Increment = 0;

  void InvalidateRect(const TRect& rect) override { Invalidated.push_back(rect); }
  void InvalidateAll() override { ++WholeRepaints; }
  void SetCursor(TDGCursor cursor) override { Cursor = cursor; }
  TPoint GetScrollPosition() const override { return Position; }
  // Limits the position to the ranges last given through RangesChanged, so it stays at 0 until
  // they come. The inner max keeps the upper bound from falling below the lower, which std::clamp
  // requires.
  void SetScrollPosition(TPoint position) override {
    Position = {std::clamp(position.X, 0, std::max(0, HorizontalRange)),
                std::clamp(position.Y, 0, std::max(0, VerticalRange))};
  }
  TSize GetClientSize() const override { return Client; }
  void RangesChanged(int32_t h, int32_t v, int32_t increment) override {
    HorizontalRange = h;
    VerticalRange = v;
    Increment = increment;
  }
};

class TDiagramTest {
protected:
  // Declared before the panel so that the fixed metrics are in place first and outlast it.
  TFixedScratchCanvasScope metrics_{7, 13};
  TDGPanel panel_;

  TDiagramTest() {
    panel_.DiagramWidth = 13600;
    panel_.DiagramHeight = 11600;
  }

  TDGControl* Box(int32_t left, int32_t top, int32_t width = 100, int32_t height = 100) {
    TDGControl* control = panel_.CreateObject<TDGControl>();
    control->SetBounds(left, top, width, height);
    return control;
  }

  TDGConnector* Connect(TDGControl* from, TDGControl* to) {
    TDGConnector* connector = panel_.CreateObject<TDGConnector>();
    // Both ends must be set before Changed(), which works out the points from them.
    connector->FromControl = from;
    connector->ToControl = to;
    connector->Changed();
    return connector;
  }

  static std::vector<TPoint> PointsOf(const TDGConnector& connector) {
    std::vector<TPoint> points;
    for (const auto& p : connector.Points) points.push_back({p->X, p->Y});
    return points;
  }
};
