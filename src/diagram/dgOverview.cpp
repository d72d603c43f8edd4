/*
 * Paints a reduced diagram from back to front: background, group boxes, connectors, then text
 * areas, entities and stamps, so each pass covers the ones before it. Positions in all passes go
 * through one TOverviewMapping, which keeps lines and boxes aligned. The canvas tools are changed
 * freely, since a guard restores them on return.
 */
#include "diagram/dgOverview.h"

#include <cmath>

#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"

namespace {

// Below this many overview pixels per unit the connectors would only blur
// the boxes.
constexpr double kSmallestConnectorScale = 0.07;

class TOverviewMapping {
public:
  TOverviewMapping(int32_t offsetX, int32_t offsetY, double scale) : dx_(offsetX), dy_(offsetY), scale_(scale) {}
  // The offset is added as a double, so the sum cannot overflow. With offset -10 and scale 0.5, 15
  // becomes 2.5 and lands on 2, while 17 becomes 3.5 and lands on 4.
  int32_t X(int32_t u) const { return Round(u + static_cast<double>(dx_)); }
  int32_t Y(int32_t v) const { return Round(v + static_cast<double>(dy_)); }
  // Corners are mapped one by one instead of scaling the width, so boxes that share an edge in the
  // diagram still share it after rounding.
  TRect Rect(const TDGControl& c) const {
    return NormalizeRect({X(c.Left), Y(c.Top), X(c.GetRight()), Y(c.GetBottom())});
  }

private:
  int32_t Round(double value) const { return static_cast<int32_t>(std::nearbyint(scale_ * value)); }
  int32_t dx_, dy_;
  double scale_;
};

}  // namespace

void DrawDiagramOverview(const TDGPanel* diagram, TCanvas& canvas, int32_t width, int32_t height, int32_t offsetX,
                         int32_t offsetY, double scale) {
  if (diagram == nullptr) return;
  const TOverviewMapping map(offsetX, offsetY, scale);
  TCanvasToolsGuard tools(canvas);
  canvas.Brush = TBrush{bsSolid, diagram->BackgroundColor};
  canvas.FillRect({0, 0, width, height});
  for (TDGControl* control : diagram->Controls()) {
    if (dynamic_cast<TDGGroupBoxControl*>(control) == nullptr) continue;
    // Pen and brush have the same colour, so a group box shows no border.
    canvas.Pen = TPen{psSolid, 1, pmCopy, control->Brush.Color};
    canvas.Brush = TBrush{bsSolid, control->Brush.Color};
    canvas.Rectangle(map.Rect(*control));
  }
  // The limit itself is excluded: at exactly 0.07 no connector is drawn.
  if (scale > kSmallestConnectorScale) {
    const TColor lineColor = GetShadowColor(diagram->BackgroundColor);
    for (TDGConnector* connector : diagram->Connectors()) {
      // An empty point list must be skipped, as front() below needs an element.
      if (connector->Hidden || connector->Points.empty()) continue;
      canvas.Pen = TPen{psSolid, 1, pmCopy, connector->Dimmed ? connector->GetDimmedPenColor() : lineColor};
      canvas.MoveTo(map.X(connector->Points.front()->X), map.Y(connector->Points.front()->Y));
      for (std::size_t i = 1; i < connector->Points.size(); ++i)
        canvas.LineTo(map.X(connector->Points[i]->X), map.Y(connector->Points[i]->Y));
    }
  }
  for (TDGControl* control : diagram->Controls()) {
    const bool textArea = dynamic_cast<TDGTextAreaControl*>(control) != nullptr;
    const bool box = dynamic_cast<TDGEntityControl*>(control) != nullptr ||
                     dynamic_cast<TDGStampControl*>(control) != nullptr;
    if (!textArea && !box) continue;
    canvas.Pen = TPen{psSolid, 1, pmCopy, control->Dimmed ? control->GetDimmedPenColor() : control->Pen.Color};
    TColor fill = control->Brush.Color;
    // A transparent text area is painted in the diagram's background colour, even where it lies
    // over a group box. Dimming changes the fill of entities and stamps only; a dimmed text area
    // changes just its outline.
    if (textArea && control->GetTransparent()) fill = diagram->BackgroundColor;
    else if (box && control->Dimmed) fill = control->GetDimmedBrushColor();
    canvas.Brush = TBrush{bsSolid, fill};
    canvas.Rectangle(map.Rect(*control));
  }
}
