// Shapes in general and boxes: the base object, controls, shape extents and
// groups of controls. Connectors and the panel have units of their own.
#include "diagram/dgbase.h"

#include <algorithm>
#include <array>
#include <climits>

#include "diagram/dgSelection.h"
#include "elements/zXMLUtils.h"
#include "model/zNamedObject.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// Diagram units, not pixels: each use scales it with the zoom or leaves it in units.
constexpr int32_t kShadowOffset = 4;

// Integer division gives the cell: with cells of 900 x 1000, the point (950, 200) becomes "1,0".
// Neither cell size may be 0; AddCornerCells checks that before it calls.
std::string CornerCell(int32_t x, int32_t y, int32_t cellWidth, int32_t cellHeight) {
  return IntToStr(x / cellWidth) + "," + IntToStr(y / cellHeight);
}

}  // namespace

// ---------------------------------------------------------------- region

bool TDGRegion::Contains(int32_t x, int32_t y) const {
  return std::any_of(Rects.begin(), Rects.end(), [&](const TRect& r) { return PointInRect(x, y, r); });
}

bool TDGRegion::Intersects(const TRect& rect) const {
  // The comparisons below need ordered edges; Add has already ordered the stored ones. They
  // include equality, so rectangles ending and starting at 10 do intersect.
  const TRect n = NormalizeRect(rect);
  return std::any_of(Rects.begin(), Rects.end(), [&](const TRect& r) {
    return r.Left <= n.Right && n.Left <= r.Right && r.Top <= n.Bottom && n.Top <= r.Bottom;
  });
}

// ---------------------------------------------------------------- object

TDGObject::TDGObject(TDGPanel* panel) : Panel(panel) {
  Pen.Color = clYellow;
  Pen.Width = 2;
  Pen.Style = psSolid;
}

std::string TDGObject::GetText() const {
  std::string text;
  AppendText(text);
  return text;
}

void TDGObject::AppendText(std::string& out) const {
  AppendXMLStartTag(out, ElementName);
  // Virtual, so the subclass decides what stands between the tags. ElementName must be set before
  // this runs.
  SaveProperties(out);
  AppendXMLEndTag(out, ElementName);
}

void TDGObject::SetPen(const TPen& pen) {
  Pen = pen;
  // Runs even when the new pen equals the old one. Changed is virtual, so the kind of shape
  // decides what follows.
  Changed();
}

void TDGObject::SetFont(const TFont& font) {
  Font = font;
  Changed();
}

void TDGObject::SetDimmed(bool value) {
  if (Dimmed == value) return;
  Dimmed = value;
  Changed();
}

int32_t TDGObject::GetModelID() const { return ModelObject != nullptr ? static_cast<int32_t>(ModelObject->ID) : -1; }

TColor TDGObject::GetDimmedPenColor() const { return GetDarkerColor(Panel->BackgroundColor); }

TColor TDGObject::GetDimmedBrushColor() const { return Panel->BackgroundColor; }

void TDGObject::Delete() {
  // Comes first, so that the handler still sees the shape in its panel, in the selection and with
  // its model object.
  if (OnDelete) OnDelete(this);
  TDGPanel* panel = Panel;
  if (panel->Selection().Contains(this)) panel->Selection().Remove(this);
  // Needs the shape's bounds and panel, so it has to run before the shape is taken out and freed.
  Invalidate();
  if (ModelObject != nullptr) {
    auto& shapes = ModelObject->DiagramShapes;
    // Removes every entry for this shape; a pointer left here would dangle once the shape is
    // freed.
    shapes.erase(std::remove(shapes.begin(), shapes.end(), this), shapes.end());
  }
  // A connector must not keep a box that is gone: it keeps its points and has
  // no geometry until its ends are set again.
  if (auto* control = dynamic_cast<TDGControl*>(this)) {
    // The panel does not own these two pointers, so they are cleared before the control they point
    // to goes away.
    if (panel->ConnectSource == control) panel->ConnectSource = nullptr;
    if (panel->ConnectTarget == control) panel->ConnectTarget = nullptr;
    panel->DetachConnectorsFrom(control);
  }
  // Frees the shape. One the panel does not hold belongs to whoever made it,
  // which frees it after this call.
  panel->Extract(this).reset();
}

// ---------------------------------------------------------------- control

TDGControl::TDGControl(TDGPanel* panel) : TDGObject(panel) {}

// Only repaints, without Changed: a brush has no influence on the size of the text or the box.
void TDGControl::SetBrush(const TBrush& brush) {
  Brush = brush;
  Invalidate();
}

// Takes the values as given, without clamping or snapping, and leaves the connectors alone; a
// caller that needs them to follow calls UpdateConnectors.
void TDGControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (left == Left && top == Top && width == Width && height == Height) return;
  // Marks the old area for repainting; the second call, after the fields are written, marks the
  // new one.
  Invalidate();
  Left = left;
  Top = top;
  Width = width;
  Height = height;
  Invalidate();
}

void TDGControl::SetTransparent(bool value) {
  // Transparency has no field of its own, it is the brush style bsClear. Because of this test,
  // passing false replaces only a clear brush with a solid one and keeps other styles.
  if (value == GetTransparent()) return;
  Brush.Style = value ? bsClear : bsSolid;
  Changed();
}

void TDGControl::SetAutoSize(bool value) {
  if (AutoSize == value) return;
  AutoSize = value;
  // An automatically sized box is not to be sized by hand, so both flags follow the setting and
  // lose any value they had before.
  SizableWidth = !value;
  SizableHeight = !value;
  Changed();
}

void TDGControl::SetCornerRadius(int32_t value) {
  if (CornerRadius == value) return;
  CornerRadius = value;
  Invalidate();
}

TSize TDGControl::MeasureText(std::string_view text, int alignment) const {
  static constexpr uint32_t kAlignment[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  const uint32_t flag = alignment >= 0 && alignment <= 2 ? kAlignment[alignment] : DT_LEFT;
  TCanvas& canvas = Panel->MeasureCanvas();
  // The measuring canvas is shared and the panel has one slot for saved tools. Calling this
  // between another save and its restore, for example from DrawShape, would overwrite the tools
  // saved there.
  Panel->SaveCanvasTools(canvas);
  canvas.Font = Font;
  TRect rect;
  try {
    canvas.DrawText(text, rect, DT_CALCRECT | DT_NOPREFIX | flag);
  } catch (...) {
    Panel->RestoreCanvasTools(canvas);
    throw;
  }
  Panel->RestoreCanvasTools(canvas);
  return {rect.Right - rect.Left, rect.Bottom - rect.Top};
}

// Position and size are scaled and rounded separately, so the right and bottom edges can differ by
// a pixel from GetZoomedRect. The size is not normalised: a negative width or height contains no
// point.
bool TDGControl::ContainsPoint(int32_t x, int32_t y) const {
  const int32_t l = Panel->ToPixels(Left);
  const int32_t t = Panel->ToPixels(Top);
  return l <= x && x <= l + Panel->ToPixels(Width) && t <= y && y <= t + Panel->ToPixels(Height);
}

TRect TDGControl::GetBoundsRect() const { return NormalizeRect({Left, Top, Left + Width, Top + Height}); }

TRect TDGControl::GetZoomedRect() const { return ScaleRect(GetBoundsRect(), Panel->Zoom); }

TRect TDGControl::GetScreenRect() const {
  TRect r = GetBoundsRect();
  // Added before scaling, so the margin grows with the zoom: 4 units are 8 pixels at 200 %.
  if (Shadow) {
    r.Right += kShadowOffset;
    r.Bottom += kShadowOffset;
  }
  r = ScaleRect(r, Panel->Zoom);
  return {r.Left - Panel->PaintOffsetX, r.Top - Panel->PaintOffsetY, r.Right - Panel->PaintOffsetX,
          r.Bottom - Panel->PaintOffsetY};
}

void TDGControl::UpdateConnectors() {
  if (LockConnectors) return;
  std::vector<TDGConnector*> connectors;
  Panel->GetConnectorsOf(this, connectors);
  // Changed works out the connector's route again from the boxes at its ends, so the control must
  // already have its new bounds.
  for (TDGConnector* connector : connectors) connector->Changed();
}

void TDGControl::GetConnectors(std::vector<TDGConnector*>& list) const {
  list.clear();
  Panel->GetConnectorsOf(this, list);
}

void TDGControl::Invalidate() {
  if (Panel->View() == nullptr) return;
  // The outline is drawn along the edge and reaches beyond it, so the area is widened by the pen
  // width on each side.
  const int32_t grow = Pen.Width;
  const TRect r = GetScreenRect();
  Panel->InvalidateClientRect({r.Left - grow, r.Top - grow, r.Right + grow, r.Bottom + grow});
}

void TDGControl::Changed() {
  if (!ChangesEnabled) return;
  TDGSelection& selection = Panel->Selection();
  // A selected control is taken out and added again. For an unselected one this does nothing, so a
  // subclass that must measure itself again has to override it.
  if (selection.Contains(this)) {
    selection.Remove(this);
    selection.Add(this);
  }
}

void TDGControl::PaintTo(TCanvas& canvas, int32_t scale, int32_t offsetX, int32_t offsetY) {
  TRect r = ScaleRect(GetBoundsRect(), scale);
  // Too small to draw: a box from 0 to 8 units at a scale of 10 % covers one pixel at most.
  if (r.Right - r.Left <= 1 || r.Bottom - r.Top <= 1) return;
  r = {r.Left - offsetX, r.Top - offsetY, r.Right - offsetX, r.Bottom - offsetY};
  Panel->SaveCanvasTools(canvas);
  try {
    canvas.Pen = Pen;
    // Dimming changes only the canvas's copies. The shape keeps its own colours, so they are back
    // as soon as Dimmed is off.
    if (Dimmed) canvas.Pen.Color = GetDimmedPenColor();
    canvas.Brush = Brush;
    if (Dimmed) canvas.Brush.Color = GetDimmedBrushColor();
    canvas.Font = Font;
    if (Dimmed) canvas.Font.Color = GetDimmedPenColor();
    // Has to follow the assignments above, which would otherwise put the unscaled font and pen
    // back.
    ScaleFontSize(canvas.Font, scale);
    ScalePenWidth(canvas.Pen, scale);
    DrawShape(canvas, r, scale);
  } catch (...) {
    Panel->RestoreCanvasTools(canvas);
    throw;
  }
  Panel->RestoreCanvasTools(canvas);
}

void TDGControl::PaintShadow(TCanvas& canvas, int32_t scale, int32_t offsetX, int32_t offsetY) {
  if (!Shadow || Notation == 1) return;
  TRect r = ScaleRect(GetBoundsRect(), scale);
  r = {r.Left - offsetX, r.Top - offsetY, r.Right - offsetX, r.Bottom - offsetY};
  // Derived from the brush the caller left on the canvas, so it must be read before the shape's
  // own brush replaces it.
  const TColor shadow = GetDarkerColor(canvas.Brush.Color);
  Panel->SaveCanvasTools(canvas);
  canvas.Pen = Pen;
  // RoundRect would outline the shadow with the pen; a clear pen leaves just the filled area. The
  // solid brush below gives a transparent box a filled shadow too.
  canvas.Pen.Style = psClear;
  canvas.Brush = Brush;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = shadow;
  // At a scale of 150 the shadow is shifted by 6 pixels to the right and down.
  const int32_t d = MulDiv(kShadowOffset, scale, 100);
  r = {r.Left + d, r.Top + d, r.Right + d, r.Bottom + d};
  try {
    DrawShadowShape(canvas, r, scale);
  } catch (...) {
    Panel->RestoreCanvasTools(canvas);
    throw;
  }
  Panel->RestoreCanvasTools(canvas);
}

void TDGControl::DrawShadowShape(TCanvas& canvas, const TRect& rect, int32_t scale) {
  if (CornerRadius != 0) canvas.RoundRect(rect, CornerRadius, CornerRadius);
  else canvas.FillRect(rect);
}

void TDGControl::PaintClipped(TCanvas& canvas, const TRect& clip, int32_t scale, int32_t offsetX, int32_t offsetY,
                              bool clipTest) {
  // The test uses the panel's zoom and paint offsets, not the scale and offsets passed in, so
  // clipTest fits only painting that uses the panel's own values.
  if (!clipTest || RectsOverlap(GetScreenRect(), clip)) PaintTo(canvas, scale, offsetX, offsetY);
}

// At 200 %, 16 pixels become 8 units. A delta that rounds to 0 units, such as 1 pixel at 400 %,
// moves nothing.
void TDGControl::MoveBy(int32_t dx, int32_t dy) { MoveByUnits(Panel->ToUnits(dx), Panel->ToUnits(dy)); }

void TDGControl::MoveByUnits(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  // Opened before ClaimMove, which marks nothing outside a move. If the caller already has a scope
  // open, this one joins that move.
  TDGMoveScope scope(*Panel);
  if (!Panel->ClaimMove(*this)) return;
  Invalidate();
  Left += dx;
  if (Left < 0) Left = 0;
  // With a diagram width of 2000, a box 100 wide at 1880 moved by 50 would end at 2030, so Left
  // becomes 1900. Snapping comes after the clamping and has the last word on the position.
  if (Left + Width > Panel->DiagramWidth) Left = Panel->DiagramWidth - Width;
  Top += dy;
  if (Top < 0) Top = 0;
  if (Top + Height > Panel->DiagramHeight) Top = Panel->DiagramHeight - Height;
  Panel->SnapPoint(Left, Top);
  Invalidate();
}

void TDGControl::AddCornerCells(std::vector<std::string>& cells, int32_t cellWidth, int32_t cellHeight) const {
  // Keeps CornerCell from dividing by zero. A box inside one cell adds the same text four times,
  // so the caller has to remove duplicates.
  if (cellWidth <= 0 || cellHeight <= 0) return;
  cells.push_back(CornerCell(Left, Top, cellWidth, cellHeight));
  cells.push_back(CornerCell(GetRight(), Top, cellWidth, cellHeight));
  cells.push_back(CornerCell(GetRight(), GetBottom(), cellWidth, cellHeight));
  cells.push_back(CornerCell(Left, GetBottom(), cellWidth, cellHeight));
}

void TDGControl::SaveProperties(std::string& text) const {
  AppendValueToXML(text, "ID", IntToStr(GetModelID()));
  AppendValueToXML(text, "DIAGRAMID", IntToStr(Panel->DiagramID));
  AppendValueToXML(text, "W", IntToStr(Width));
  AppendValueToXML(text, "H", IntToStr(Height));
  AppendValueToXML(text, "L", IntToStr(Left));
  AppendValueToXML(text, "T", IntToStr(Top));
  AppendValueToXML(text, "BRUSH", BrushToText(Brush));
  AppendValueToXML(text, "PEN", PenToText(Pen));
  AppendValueToXML(text, "FONT", FontToText(Font));
  // Repeats what the brush style says; LoadProperties applies it after the brush.
  AppendValueToXML(text, "TR", BoolToDigit(GetTransparent()));
  AppendValueToXML(text, "AS", BoolToDigit(AutoSize));
}

void TDGControl::LoadProperties(std::string_view text) {
  Width = StrToInt(ReadLeafFromXML("W", text, "100"));
  Height = StrToInt(ReadLeafFromXML("H", text, "100"));
  Left = StrToInt(ReadLeafFromXML("L", text, "100"));
  Top = StrToInt(ReadLeafFromXML("T", text, "100"));
  const std::string brush = ReadLeafFromXML("BRUSH", text);
  // A missing or empty element keeps the brush the control already has; the pen and the font are
  // treated the same way.
  if (!brush.empty()) TextToBrush(brush, Brush);
  const std::string pen = ReadLeafFromXML("PEN", text);
  if (!pen.empty()) TextToPen(pen, Pen);
  const std::string font = ReadLeafFromXML("FONT", text);
  if (!font.empty()) ApplyFontText(font, Font);
  // Must follow the brush, whose style it may change: without a TR element a clear brush turns
  // solid. This call and the next can trigger Changed, which loaders hold back through
  // WithChangesOff.
  SetTransparent(TextToBool(ReadLeafFromXML("TR", text, "0")));
  SetAutoSize(TextToBool(ReadLeafFromXML("AS", text, "0")));
  // The diagram size must be set before shapes are loaded. The check against 0 comes last, so a
  // box 600 wide at 100 in a diagram of 500 goes to -100 and then to 0.
  if (Left + Width > Panel->DiagramWidth) Left = Panel->DiagramWidth - Width;
  if (Left < 0) Left = 0;
  if (Top + Height > Panel->DiagramHeight) Top = Panel->DiagramHeight - Height;
  if (Top < 0) Top = 0;
}

void ApplyFontText(std::string_view text, TFont& font) {
  struct TParsed {
    std::string Text;
    TFont Before;
    TFont After;
  };
  // A few are enough: a diagram's shapes share a handful of font texts.
  thread_local std::array<TParsed, 8> recent;
  thread_local std::size_t used = 0;
  thread_local std::size_t next = 0;
  for (std::size_t i = 0; i < used; ++i) {
    // The starting font is part of the key, because the same text applied to a different font may
    // give a different result.
    if (recent[i].Text == text && recent[i].Before == font) {
      font = recent[i].After;
      return;
    }
  }
  // Copied before parsing, since TextToFont writes into font.
  TFont before = font;
  TextToFont(text, font);
  TParsed& slot = recent[next];
  slot.Text.assign(text);
  slot.Before = std::move(before);
  slot.After = font;
  // The slots form a ring: the ninth text overwrites the first. A hit does not move its slot.
  next = (next + 1) % recent.size();
  // Counts the filled slots: 1 after the first text, 8 when next wraps to 0, and 8 from then on.
  // Unfilled slots are not compared, so they cannot match an empty text.
  used = std::max(used, next == 0 ? recent.size() : next);
}

void PlaceControlBetween(TDGControl& control, const TDGControl& a, const TDGControl& b) {
  const TPoint ca = a.GetCenter();
  const TPoint cb = b.GetCenter();
  // Centres at 100 and 300, in either order, give 100 + 200 / 2 = 200.
  const int32_t x = std::min(ca.X, cb.X) + std::abs(ca.X - cb.X) / 2;
  const int32_t y = std::min(ca.Y, cb.Y) + std::abs(ca.Y - cb.Y) / 2;
  control.SetBounds(x, y, control.Width, control.Height);
}

// ---------------------------------------------------------------- extents

int32_t GetShapeLeft(const TDGObject* shape) {
  if (auto* c = dynamic_cast<const TDGControl*>(shape)) return c->Left;
  if (auto* c = dynamic_cast<const TDGConnector*>(shape)) return c->GetMinX();
  return 0;
}

int32_t GetShapeTop(const TDGObject* shape) {
  if (auto* c = dynamic_cast<const TDGControl*>(shape)) return c->Top;
  if (auto* c = dynamic_cast<const TDGConnector*>(shape)) return c->GetMinY();
  return 0;
}

int32_t GetShapeRight(const TDGObject* shape, bool shadowMargin) {
  int32_t result = 0;
  if (auto* c = dynamic_cast<const TDGControl*>(shape)) result = c->GetRight();
  else if (auto* c = dynamic_cast<const TDGConnector*>(shape)) result = c->GetMaxX();
  // Added for every kind of shape, whether or not its Shadow is set.
  return shadowMargin ? result + kShadowOffset : result;
}

int32_t GetShapeBottom(const TDGObject* shape, bool shadowMargin) {
  int32_t result = 0;
  if (auto* c = dynamic_cast<const TDGControl*>(shape)) result = c->GetBottom();
  else if (auto* c = dynamic_cast<const TDGConnector*>(shape)) result = c->GetMaxY();
  return shadowMargin ? result + kShadowOffset : result;
}

// ---------------------------------------------------------------- groups

int32_t TDGControlsList::GetMinLeft() const {
  // Without this an empty group would report the starting value INT32_MAX.
  if (Items.empty()) return 0;
  int32_t result = INT32_MAX;
  for (const TDGObject* shape : Items) result = std::min(result, GetShapeLeft(shape));
  return result;
}

int32_t TDGControlsList::GetMinTop() const {
  if (Items.empty()) return 0;
  int32_t result = INT32_MAX;
  for (const TDGObject* shape : Items) result = std::min(result, GetShapeTop(shape));
  return result;
}

int32_t TDGControlsList::GetMaxRight(bool shadowMargin) const {
  // Starting from 0 means the result is never negative, and an empty group gives 0.
  int32_t result = 0;
  for (const TDGObject* shape : Items) result = std::max(result, GetShapeRight(shape, shadowMargin));
  return result;
}

int32_t TDGControlsList::GetMaxBottom(bool shadowMargin) const {
  int32_t result = 0;
  for (const TDGObject* shape : Items) result = std::max(result, GetShapeBottom(shape, shadowMargin));
  return result;
}

void TDGControlsList::MoveBy(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  // One scope around the whole loop: a member that a group box in the list has already carried is
  // not moved again.
  TDGMoveScope scope(*Panel);
  std::vector<TDGConnector*> attached;
  for (TDGObject* shape : Items) {
    auto* control = dynamic_cast<TDGControl*>(shape);
    if (control == nullptr) continue;
    control->MoveByUnits(dx, dy);
    std::vector<TDGConnector*> own;
    // A connector between two members is found at both of them; the search below keeps it once, so
    // that it is not shifted twice.
    Panel->GetConnectorsOf(control, own);
    for (TDGConnector* connector : own)
      if (std::find(attached.begin(), attached.end(), connector) == attached.end()) attached.push_back(connector);
  }
  auto isMember = [this](const TDGControl* control) {
    return std::find(Items.begin(), Items.end(), control) != Items.end();
  };
  // Only a connector with both ends in the group shifts as a whole and so keeps its shape. One
  // that leads out of the group has an end that stays put.
  for (TDGConnector* connector : attached)
    if (isMember(connector->FromControl) && isMember(connector->ToControl)) connector->MoveByUnits(dx, dy);
  // Runs after all boxes have moved. Clamping or snapping may have moved a box by less or more
  // than the delta, so the ends are fitted to the boxes again.
  for (TDGConnector* connector : attached) connector->Changed();
}

// A group whose left edge is at 40 moves by 60 to reach 100. Clamping and snapping of the members
// can still make it land elsewhere.
void TDGControlsList::MoveTo(int32_t x, int32_t y) { MoveBy(x - GetMinLeft(), y - GetMinTop()); }

// ---------------------------------------------------------------- moves

TDGMoveScope::TDGMoveScope(TDGPanel& panel) : panel_(panel) {
  // Only the outermost scope takes a new serial; nested ones just raise the depth. When the
  // counter wraps, 0 is skipped, because it is the value of a control that has never moved.
  if (panel_.moveDepth_++ == 0 && ++panel_.moveSerial_ == 0) panel_.moveSerial_ = 1;
}

// The serial stays as it is. The next move takes another one, so the marks on the controls need no
// clearing.
TDGMoveScope::~TDGMoveScope() { --panel_.moveDepth_; }

bool TDGPanel::ClaimMove(TDGControl& control) {
  if (moveDepth_ == 0) return true;
  // An equal serial means that this move has already carried the control.
  if (control.moveSerial_ == moveSerial_) return false;
  control.moveSerial_ = moveSerial_;
  return true;
}

bool TDGPanel::HasMoved(const TDGControl& control) const {
  // The depth is checked because the mark outlives the move.
  return moveDepth_ > 0 && control.moveSerial_ == moveSerial_;
}
