/*
 * Holds the selected shapes in one list and their grab handles in another, and turns pointer
 * positions into moves, resizes and alignments. Add and Remove keep the two lists in step, with
 * handles found by their owner. A drag starts with BeginDrag and follows the pointer through
 * DragTo; EndDragFeedback clears the outlines at the last offset, so it belongs before
 * EndDragMove, which shifts the controls themselves. Content pixels become client pixels by
 * subtracting the panel's paint offset, while control bounds are changed in units.
 */
#include "diagram/dgSelection.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kHandleSize = 5;
constexpr int32_t kHandleGrow = 3;

TRect Grown(const TRect& r, int32_t d) { return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; }

}  // namespace

// ---------------------------------------------------------------- handle

TDGGrabHandle::TDGGrabHandle(TDGPanel* panel, TDGHandleKind kind, TDGObject* owner)
    : panel_(panel), owner_(owner), kind_(kind), bounds_{0, 0, kHandleSize, kHandleSize} {}

// The bounds are rebuilt from both coordinates so they cannot drift from left_ and top_. Nothing
// is repainted here; code that moves a visible handle invalidates it before and after.
void TDGGrabHandle::SetLeft(int32_t x) {
  left_ = x;
  bounds_ = {left_, top_, left_ + kHandleSize, top_ + kHandleSize};
}

void TDGGrabHandle::SetTop(int32_t y) {
  top_ = y;
  bounds_ = {left_, top_, left_ + kHandleSize, top_ + kHandleSize};
}

// Larger than the painted square, 11 x 11 pixels: a handle at x = 100 with a paint offset of 30 is
// painted from 70 to 75 and reported as 67 to 78.
TRect TDGGrabHandle::GetScreenRect() const {
  const TRect r{bounds_.Left - panel_->PaintOffsetX, bounds_.Top - panel_->PaintOffsetY,
                bounds_.Right - panel_->PaintOffsetX, bounds_.Bottom - panel_->PaintOffsetY};
  return Grown(r, kHandleGrow);
}

void TDGGrabHandle::Invalidate() const {
  if (panel_->View() != nullptr) panel_->InvalidateClientRect(GetScreenRect());
}

// The offset comes from the caller, not from the panel's paint offset. The canvas tools are put
// back for whatever is painted next.
void TDGGrabHandle::Paint(TCanvas& canvas, int32_t offsetX, int32_t offsetY) {
  panel_->SaveCanvasTools(canvas);
  canvas.Pen = TPen{psSolid, 0, pmCopy, clBlack};
  canvas.Brush = TBrush{bsSolid, clBlack};
  canvas.FillRect({bounds_.Left - offsetX, bounds_.Top - offsetY, bounds_.Right - offsetX, bounds_.Bottom - offsetY});
  panel_->RestoreCanvasTools(canvas);
}

// ---------------------------------------------------------------- selection

TDGSelection::TDGSelection(TDGPanel* panel) : Panel(panel) {}

TDGSelection::~TDGSelection() = default;

int TDGSelection::CountControls() const {
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](TDGObject* s) { return dynamic_cast<TDGControl*>(s) != nullptr; }));
}

bool TDGSelection::Contains(const TDGObject* shape) const {
  return shape != nullptr && std::find(items_.begin(), items_.end(), shape) != items_.end();
}

// Null, an already selected shape and a hidden connector are ignored without firing OnChange.
// Adding a control drops the selected connectors, but a connector may join controls that are
// already selected.
void TDGSelection::Add(TDGObject* shape) {
  if (shape == nullptr || Contains(shape)) return;
  if (auto* connector = dynamic_cast<TDGConnector*>(shape); connector != nullptr && connector->Hidden) return;
  if (dynamic_cast<TDGControl*>(shape) != nullptr) RemoveConnectors();
  items_.push_back(shape);
  CreateHandles(shape);
  for (const TRect& r : GetHandlesRegion(shape).Rects) Panel->InvalidateClientRect(r);
  if (OnChange) OnChange(this);
}

// A shape that is not selected is ignored. Its handles go too, and their area is repainted.
void TDGSelection::Remove(TDGObject* shape) {
  const auto found = std::find(items_.begin(), items_.end(), shape);
  if (found == items_.end()) return;
  items_.erase(found);
  RemoveHandles(shape);
}

// Taking the last shape each time means no remaining entry has to shift.
void TDGSelection::Clear() {
  while (!items_.empty()) Remove(items_.back());
}

void TDGSelection::RemoveConnectors() {
  // Walks backwards because Remove erases from the list being read; the lower indexes stay valid.
  for (int i = Count() - 1; i >= 0; --i)
    if (dynamic_cast<TDGConnector*>(items_[static_cast<std::size_t>(i)]) != nullptr)
      Remove(items_[static_cast<std::size_t>(i)]);
}

// For a rectangle from (100, 100) to (200, 160) the grown one runs from (92, 92) to (208, 168), so
// mx is 55 and my is 35. The left column starts at 92, the middle at 147 and the right at 203,
// leaving 3 pixels between the side handles and the box. ResizeByHandle pairs this list with the
// handles by index, so the order must stay that of CreateHandles.
std::vector<std::pair<TDGHandleKind, TPoint>> TDGSelection::BoxHandlePositions(const TRect& zoomed) {
  const TRect r = Grown(zoomed, 8);
  const int32_t mx = (r.Right - r.Left - kHandleSize) / 2;
  const int32_t my = (r.Bottom - r.Top - kHandleSize) / 2;
  return {{1, {r.Left, r.Top}},
          {4, {r.Left + mx, r.Top}},
          {6, {r.Right - kHandleSize, r.Top}},
          {2, {r.Left, r.Top + my}},
          {7, {r.Right - kHandleSize, r.Top + my}},
          {8, {r.Right - kHandleSize, r.Bottom - kHandleSize}},
          {5, {r.Left + mx, r.Bottom - kHandleSize}},
          {3, {r.Left, r.Bottom - kHandleSize}}};
}

// Subtracting 2 centres the 5-pixel square on the point: X = 33 at zoom 150 gives 49, so the
// square starts at 47 and covers 47 to 51.
TPoint TDGSelection::PointHandlePosition(const TDGPoint& point) const {
  // Truncated like the handle squares always were, not rounded.
  return {point.X * Panel->Zoom / 100 - 2, point.Y * Panel->Zoom / 100 - 2};
}

// Does not look for existing handles, so calling it twice for one shape doubles them; Align
// removes them first for that reason. A connector gets one handle per point in point order, which
// UpdateConnectorHandles relies on.
void TDGSelection::CreateHandles(TDGObject* shape) {
  if (auto* control = dynamic_cast<TDGControl*>(shape)) {
    for (const auto& [kind, at] : BoxHandlePositions(control->GetZoomedRect())) {
      auto handle = std::make_unique<TDGGrabHandle>(Panel, kind, shape);
      handle->SetLeft(at.X);
      handle->SetTop(at.Y);
      handles_.push_back(std::move(handle));
    }
  } else if (auto* connector = dynamic_cast<TDGConnector*>(shape)) {
    for (const auto& point : connector->Points) {
      auto handle = std::make_unique<TDGGrabHandle>(Panel, 0, shape);
      const TPoint at = PointHandlePosition(*point);
      handle->SetLeft(at.X);
      handle->SetTop(at.Y);
      handles_.push_back(std::move(handle));
    }
  }
}

void TDGSelection::RemoveHandles(TDGObject* shape) {
  for (int i = static_cast<int>(handles_.size()) - 1; i >= 0; --i) {
    auto& handle = handles_[static_cast<std::size_t>(i)];
    if (handle->Owner() != shape) continue;
    // The rectangle is copied before the erase, which destroys the handle that the reference
    // names. Going backwards keeps the indexes still to be visited valid.
    const TRect r = Grown(handle->BoundsRect(), kHandleGrow);
    handles_.erase(handles_.begin() + i);
    Panel->InvalidateClientRect(
        {r.Left - Panel->PaintOffsetX, r.Top - Panel->PaintOffsetY, r.Right - Panel->PaintOffsetX, r.Bottom - Panel->PaintOffsetY});
  }
}

// Appends to the list without clearing it. The pointers stay owned by the selection and die with
// RemoveHandles.
void TDGSelection::GetHandles(const TDGObject* shape, std::vector<TDGGrabHandle*>& list) const {
  for (const auto& handle : handles_)
    if (handle->Owner() == shape) list.push_back(handle.get());
}

// Computed from the shape's present position, not from stored handles, so it also works for a
// shape that has none.
TDGRegion TDGSelection::GetHandlesRegion(const TDGObject* shape) const {
  // A union of the squares: the region only serves invalidation.
  TDGRegion region;
  auto add = [&](TPoint at) {
    region.Add({at.X - Panel->PaintOffsetX, at.Y - Panel->PaintOffsetY, at.X - Panel->PaintOffsetX + kHandleSize,
                at.Y - Panel->PaintOffsetY + kHandleSize});
  };
  if (auto* control = dynamic_cast<const TDGControl*>(shape)) {
    for (const auto& entry : BoxHandlePositions(control->GetZoomedRect())) add(entry.second);
  } else if (auto* connector = dynamic_cast<const TDGConnector*>(shape)) {
    for (const auto& point : connector->Points) add(PointHandlePosition(*point));
  }
  return region;
}

void TDGSelection::UpdateConnectorHandles(TDGConnector* connector) {
  std::vector<TDGGrabHandle*> handles;
  GetHandles(connector, handles);
  // Only handles that have a matching point are placed, and none are created or removed: with 3
  // handles and 5 points, the first 3 points are followed.
  const std::size_t n = std::min(handles.size(), connector->Points.size());
  for (std::size_t i = 0; i < n; ++i) {
    const TPoint at = PointHandlePosition(*connector->Points[i]);
    if (handles[i]->Left() == at.X && handles[i]->Top() == at.Y) continue;
    // Repainted at the old place and again at the new one; a handle that did not move was skipped
    // above.
    handles[i]->Invalidate();
    handles[i]->SetLeft(at.X);
    handles[i]->SetTop(at.Y);
    handles[i]->Invalidate();
  }
}

void TDGSelection::InvalidateHandles() {
  for (const auto& handle : handles_) handle->Invalidate();
}

// Takes content pixels, the same space as BoundsRect, not client pixels. The first handle hit in
// creation order decides, and connector handles are passed over. The result 0 means there is
// nothing to resize by.
TDGHandleKind TDGSelection::HandleAt(int32_t x, int32_t y) const {
  for (const auto& handle : handles_) {
    auto* control = dynamic_cast<const TDGControl*>(handle->Owner());
    if (control == nullptr || !PointInRect(x, y, handle->BoundsRect())) continue;
    const TDGHandleKind k = handle->Kind();
    // The side handles 2 and 7 change only the width, so a fixed height does not block them; 4 and
    // 5 likewise ignore a fixed width. Corners need both: a control with fixed height keeps just 2
    // and 7.
    const bool heightOk = control->SizableHeight || k == 2 || k == 7;
    const bool widthOk = control->SizableWidth || k == 4 || k == 5;
    return heightOk && widthOk ? k : 0;
  }
  return 0;
}

// ---------------------------------------------------------------- moving

TRect TDGSelection::OutlineRect(const TDGControl* control) const {
  const TRect z = control->GetZoomedRect();
  // Shifted and snapped exactly as in PaintHandles, then grown, so the invalidated area encloses
  // the outline drawn there. Changing one calculation without the other would leave traces.
  TRect r{z.Left + DragOffset.X, z.Top + DragOffset.Y, z.Right + DragOffset.X, z.Bottom + DragOffset.Y};
  Panel->SnapRect(r);
  r = Grown(r, kHandleGrow);
  return {r.Left - Panel->PaintOffsetX, r.Top - Panel->PaintOffsetY, r.Right - Panel->PaintOffsetX,
          r.Bottom - Panel->PaintOffsetY};
}

void TDGSelection::InvalidateOutlines() {
  for (TDGObject* shape : items_)
    if (auto* control = dynamic_cast<TDGControl*>(shape)) Panel->InvalidateClientRect(OutlineRect(control));
}

void TDGSelection::BeginDrag(int32_t x, int32_t y) {
  Dragging = true;
  // With a zero offset the first DragTo invalidates outlines at the controls' own places.
  DragOffset = {};
  PressPoint = {x, y};
}

void TDGSelection::DragTo(int32_t x, int32_t y) {
  // The first call clears the outlines at the old offset, the second requests them at the new one.
  // The offset is measured from the press point, so repeated steps add up no error.
  InvalidateOutlines();
  DragOffset = {x - PressPoint.X, y - PressPoint.Y};
  InvalidateOutlines();
}

void TDGSelection::EndDragFeedback() {
  InvalidateOutlines();
  Dragging = false;
}

void TDGSelection::EndDragMove(int32_t x, int32_t y) {
  DragOffset = {x - PressPoint.X, y - PressPoint.Y};
  // A release at the press point is a plain click and must not move or reselect anything.
  if (x == PressPoint.X && y == PressPoint.Y) return;
  MoveBy(DragOffset.X, DragOffset.Y);
}

void TDGSelection::MoveBy(int32_t dx, int32_t dy) { MoveSelectedByUnits(Panel->ToUnits(dx), Panel->ToUnits(dy)); }

void TDGSelection::MoveSelectedByUnits(int32_t dx, int32_t dy) {
  TDGMoveScope scope(*Panel);
  // Each control leaves and re-enters the selection, so the list is walked on a copy.
  const std::vector<TDGObject*> items = items_;
  for (TDGObject* shape : items) {
    auto* control = dynamic_cast<TDGControl*>(shape);
    if (control == nullptr) continue;
    // Removing first repaints the handles' old area, and Add builds them at the new place. Add
    // also drops selected connectors and fires OnChange for each control. Controls A, B become B,
    // A and then A, B again, so their order survives the full pass.
    Remove(control);
    control->MoveByUnits(dx, dy);
    Add(control);
  }
  // Runs after the loop, when the controls are all selected again. A connector with both ends
  // selected moves as a whole, bends included; one with a single selected end is left to the
  // Changed() call that follows.
  for (TDGConnector* connector : Panel->Connectors())
    if (Contains(connector->FromControl) && Contains(connector->ToControl)) connector->MoveByUnits(dx, dy);
  UpdateAttachedConnectors();
}

void TDGSelection::UpdateAttachedConnectors() {
  // A copy is walked, so the loop stays valid even if Changed() touches the selection. A connector
  // between two selected controls is notified once for each of them.
  const std::vector<TDGObject*> items = items_;
  for (TDGObject* shape : items) {
    auto* control = dynamic_cast<TDGControl*>(shape);
    if (control == nullptr) continue;
    std::vector<TDGConnector*> connectors;
    Panel->GetConnectorsOf(control, connectors);
    for (TDGConnector* connector : connectors) connector->Changed();
  }
}

// Returns null when no control is selected.
TDGControl* TDGSelection::ExtremeControl(int32_t (*key)(const TDGControl&)) const {
  // The smallest key; a later equal one wins.
  TDGControl* result = nullptr;
  for (TDGObject* shape : items_)
    if (auto* control = dynamic_cast<TDGControl*>(shape); control != nullptr && (result == nullptr || key(*control) <= key(*result)))
      result = control;
  return result;
}

TDGControl* TDGSelection::GetLeftmostControl() const {
  return ExtremeControl([](const TDGControl& c) { return c.Left; });
}

TDGControl* TDGSelection::GetTopmostControl() const {
  return ExtremeControl([](const TDGControl& c) { return c.Top; });
}

// Needs two selected shapes, at least one of them a control; connectors count towards the two but
// are not moved themselves.
void TDGSelection::Align(uint8_t horizontal, uint8_t vertical) {
  if (items_.size() < 2 || CountControls() == 0) return;
  // Edges without the shadow allowance: aligned right or bottom sides meet
  // the outermost edge instead of standing 4 units past it.
  const int32_t minLeft = Panel->GetMinLeft(true);
  // The limits are read before the first control moves, since each assignment below could change
  // them.
  const int32_t minTop = Panel->GetMinTop(true);
  const int32_t maxRight = Panel->GetMaxRight(true, false);
  const int32_t maxBottom = Panel->GetMaxBottom(true, false);
  const TDGControl* leftmost = GetLeftmostControl();
  const TDGControl* topmost = GetTopmostControl();
  const std::vector<TDGObject*> items = items_;
  // Handles go while their stored positions still match the screen, so the right areas are
  // repainted.
  for (TDGObject* shape : items) RemoveHandles(shape);
  for (TDGObject* shape : items) {
    auto* c = dynamic_cast<TDGControl*>(shape);
    if (c == nullptr) continue;
    c->Invalidate();
    switch (horizontal) {
      case 1: c->Left = minLeft; break;
      case 2: c->Left = maxRight - c->Width; break;
      // Centres on the leftmost control: Left 10 and Width 41 give a centre of 30, so a control 20
      // wide goes to 20. The leftmost control computes its own old Left, so the reference holds
      // still during the loop.
      case 3: c->Left = leftmost->Width / 2 + leftmost->Left - c->Width / 2; break;
      default: break;
    }
    switch (vertical) {
      case 1: c->Top = minTop; break;
      case 2: c->Top = maxBottom - c->Height; break;
      case 3: c->Top = topmost->Height / 2 + topmost->Top - c->Height / 2; break;
      default: break;
    }
    c->Invalidate();
  }
  // Connectors are updated before the handles return, so a selected connector gets its handles at
  // its new points.
  UpdateAttachedConnectors();
  for (TDGObject* shape : items) {
    CreateHandles(shape);
    for (const TRect& r : GetHandlesRegion(shape).Rects) Panel->InvalidateClientRect(r);
  }
}

// ResizeKind and ResizePoint must be set beforehand. Anything but a single selected control is
// ignored.
void TDGSelection::ResizeByHandle(int32_t x, int32_t y) {
  if (items_.size() != 1) return;
  auto* c = dynamic_cast<TDGControl*>(items_.front());
  if (c == nullptr) return;
  const TDGHandleKind k = ResizeKind;
  const bool movesLeft = k == 1 || k == 2 || k == 3;
  const bool movesRight = k == 6 || k == 7 || k == 8;
  const bool movesTop = k == 1 || k == 4 || k == 6;
  const bool movesBottom = k == 3 || k == 5 || k == 8;
  // The distance from ResizePoint is added to the control's current bounds, and ResizePoint is
  // left alone here, so a caller that resizes in steps has to advance it or the same distance
  // counts again.
  const int32_t dx = (movesLeft || movesRight) ? Panel->ToUnits(x - ResizePoint.X) : 0;
  const int32_t dy = (movesTop || movesBottom) ? Panel->ToUnits(y - ResizePoint.Y) : 0;
  const int32_t left = movesLeft ? c->Left + dx : c->Left;
  const int32_t right = movesRight ? c->Left + c->Width + dx : c->Left + c->Width;
  const int32_t top = movesTop ? c->Top + dy : c->Top;
  const int32_t bottom = movesBottom ? c->Top + c->Height + dy : c->Top + c->Height;
  // A step that would leave either side at 1 unit or less is dropped whole: a control 10 wide
  // dragged by -9 at a corner keeps its height as well.
  if (bottom - top > 1 && right - left > 1) {
    c->Invalidate();
    c->Left = left;
    c->Top = top;
    c->Width = right - left;
    c->Height = bottom - top;
    c->Invalidate();
  }
  InvalidateHandles();
  // Pairing by index works because the one selected control owns all the handles, created in this
  // same order.
  const auto positions = BoxHandlePositions(c->GetZoomedRect());
  for (std::size_t i = 0; i < positions.size() && i < handles_.size(); ++i) {
    handles_[i]->SetLeft(positions[i].second.X);
    handles_[i]->SetTop(positions[i].second.Y);
  }
  InvalidateHandles();
}

// ---------------------------------------------------------------- painting

void TDGSelection::PaintHandles(TCanvas& canvas, const TRect& clip, int32_t offsetX, int32_t offsetY) {
  // The clip test uses the grown client rectangle, so a handle at the very edge of the clip is
  // still painted.
  for (const auto& handle : handles_)
    if (RectsOverlap(handle->GetScreenRect(), clip)) handle->Paint(canvas, offsetX, offsetY);
  if (!Dragging) return;
  Panel->SaveCanvasTools(canvas);
  // The pen copies white instead of inverting, so drawing an outline twice does not erase it;
  // removal depends on the invalidation in DragTo and EndDragFeedback.
  canvas.Pen = TPen{psSolid, 1, pmCopy, clWhite};
  for (TDGObject* shape : items_) {
    auto* control = dynamic_cast<TDGControl*>(shape);
    if (control == nullptr) continue;
    const TRect z = control->GetZoomedRect();
    TRect r{z.Left + DragOffset.X, z.Top + DragOffset.Y, z.Right + DragOffset.X, z.Bottom + DragOffset.Y};
    Panel->SnapRect(r);
    r = {r.Left - offsetX, r.Top - offsetY, r.Right - offsetX, r.Bottom - offsetY};
    // Four lines back to the start leave the inside unpainted, so the diagram stays visible
    // through the outline.
    canvas.MoveTo(r.Left, r.Top);
    canvas.LineTo(r.Right, r.Top);
    canvas.LineTo(r.Right, r.Bottom);
    canvas.LineTo(r.Left, r.Bottom);
    canvas.LineTo(r.Left, r.Top);
  }
  Panel->RestoreCanvasTools(canvas);
}

// Opposite handles share a cursor, as 1 and 8 lie on one diagonal and 3 and 6 on the other. Kind
// 0, which HandleAt returns for no usable handle, gives the default cursor.
TDGCursor GetHandleCursor(TDGHandleKind kind) {
  switch (kind) {
    case 1: case 8: return TDGCursor::SizeNWSE;
    case 2: case 7: return TDGCursor::SizeWE;
    case 3: case 6: return TDGCursor::SizeNESW;
    case 4: case 5: return TDGCursor::SizeNS;
    default: return TDGCursor::Default;
  }
}

// Directions other than 1 and 2 give the default cursor.
TDGCursor GetSegmentCursor(uint8_t direction) {
  switch (direction) {
    case 1: return TDGCursor::SizeNS;
    case 2: return TDGCursor::SizeWE;
    default: return TDGCursor::Default;
  }
}
