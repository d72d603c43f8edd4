// The panel's mouse and keyboard handling: which press starts what, what a
// drag shows while it runs and what the release applies, the modes the owner
// switches on (insert, connect, pan, highlight) and arrow-key moves.
#include <algorithm>
#include <cstdlib>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"

namespace {

TRect RectBetween(TPoint a, TPoint b) { return NormalizeRect({a.X, a.Y, b.X, b.Y}); }

}  // namespace

void TDGPanel::ForgetInteractionShape(const TDGObject* shape) {
  if (dragControl_ == shape) dragControl_ = nullptr;
  if (segmentConnector_ == shape) segmentConnector_ = nullptr;
}

void TDGPanel::DblClick() { dblClickPending_ = true; }

void TDGPanel::MouseDown(TDGMouseButton button, TDGShiftState shift, int32_t x, int32_t y) {
  const TPoint p{x + PaintOffsetX, y + PaintOffsetY};
  PressPoint = p;
  // Shift wins over Ctrl: Ctrl alone makes the next left drag a pan.
  if (!shift.Shift && shift.Ctrl) {
    panByCtrl_ = true;
    EnterPanMode();
  }
  if (button == TDGMouseButton::Right) {
    if (OnRightClick) OnRightClick(ObjectAt(p.X, p.Y));
    if (OnObjectClick) OnObjectClick(nullptr);
    return;
  }
  if (button != TDGMouseButton::Left) return;
  if (PanMode == 1) {
    PanMode = 2;
    if (OnPan) OnPan(this, 0);
    const TPoint position = view_ != nullptr ? view_->GetScrollPosition() : TPoint{};
    panAnchor_ = {position.X + x, position.Y + y};
    return;
  }
  if (selection_->ResizeKind != 0) {
    resizing_ = true;
    selection_->ResizePoint = p;
    if (OnObjectClick) OnObjectClick(nullptr);
    return;
  }
  if (InsertMode) {
    if (OnInsert) OnInsert(this);
    SetInsertMode(false);
    if (OnObjectClick) OnObjectClick(nullptr);
    return;
  }
  TDGObject* shape = ObjectAt(p.X, p.Y);
  if (dblClickPending_) {
    SetConnectMode(false);
    dblClickPending_ = false;
    if (OnObjectDblClick) OnObjectDblClick(shape);
    if (OnObjectClick) OnObjectClick(shape);
    return;
  }
  if (shape == nullptr) {
    SetConnectMode(false);
    selection_->Clear();
    ClearDimmed();
    rubberBandActive_ = true;
    if (OnObjectClick) OnObjectClick(nullptr);
    return;
  }
  if (OnObjectClick) OnObjectClick(shape);
  // The click handler may have deleted the shape.
  const auto controls = Controls();
  const auto connectors = Connectors();
  if (std::find(controls.begin(), controls.end(), shape) == controls.end() &&
      std::find(connectors.begin(), connectors.end(), shape) == connectors.end())
    return;
  if (auto* control = dynamic_cast<TDGControl*>(shape)) {
    if (ConnectMode) {
      if (connectAwaitingChild_) {
        connectAwaitingChild_ = false;
        ConnectTarget = control->Connectable ? control : nullptr;
        if (ConnectTarget != nullptr && OnConnect) OnConnect(this);
        SetConnectMode(false);
        return;
      }
      if (control->Connectable) ConnectSource = control;
      else connectPressMissed_ = true;
      return;
    }
    if (HighlightMode) {
      if (!shift.Shift) selection_->Clear();
      selection_->Add(control);
      HighlightRelated(static_cast<TDGRelatedKind>(HighlightKind), {}, {}, false, true, nullptr);
    }
    if (!selection_->Contains(control)) {
      if (!shift.Shift) selection_->Clear();
      selection_->Add(control);
    } else if (shift.Shift) {
      selection_->Remove(control);
    }
    dragControl_ = control;
    selection_->BeginDrag(p.X, p.Y);
    return;
  }
  auto* connector = dynamic_cast<TDGConnector*>(shape);
  if (connector == nullptr || ConnectMode) return;
  if (!selection_->Contains(connector)) {
    selection_->Clear();
    selection_->Add(connector);
  }
  if (OnBeforeSegmentDrag) OnBeforeSegmentDrag(connector);
  connector->HitSegment(p.X, p.Y);
  segmentConnector_ = connector;
}

void TDGPanel::MouseMove(TDGShiftState shift, int32_t x, int32_t y) {
  const TPoint p{x + PaintOffsetX, y + PaintOffsetY};
  CurrentPoint = p;
  if (InsertMode) return;
  if (PanMode == 2) {
    if (view_ != nullptr) {
      // The diagram point under the mouse stays where it is.
      view_->SetScrollPosition({panAnchor_.X - x, panAnchor_.Y - y});
      UpdateScrollOffsets();
    }
    if (OnPan) OnPan(this, 1);
    const TPoint position = view_ != nullptr ? view_->GetScrollPosition() : TPoint{};
    panAnchor_ = {position.X + x, position.Y + y};
    return;
  }
  if (PanMode != 0) return;
  if (ConnectMode) {
    if (ConnectSource != nullptr) SetConnectLine(RectBetween(PressPoint, CurrentPoint));
    return;
  }
  if (resizing_) {
    selection_->ResizeByHandle(p.X, p.Y);
    selection_->ResizePoint = p;
  } else if (dragControl_ != nullptr) {
    selection_->DragTo(p.X, p.Y);
  } else if (segmentConnector_ != nullptr) {
    segmentConnector_->DragSegment(p.X, p.Y);
    selection_->UpdateConnectorHandles(segmentConnector_);
  } else if (rubberBandActive_) {
    SetRubberBand(RectBetween(PressPoint, CurrentPoint));
  } else if (!HighlightMode) {
    UpdateHoverCursor(p);
  }
}

void TDGPanel::UpdateHoverCursor(TPoint p) {
  selection_->ResizeKind = 0;
  TDGCursor cursor = TDGCursor::Default;
  if (selection_->Count() == 1) {
    TDGObject* shape = selection_->Items().front();
    if (dynamic_cast<TDGControl*>(shape) != nullptr) {
      selection_->ResizeKind = selection_->HandleAt(p.X, p.Y);
      cursor = GetHandleCursor(selection_->ResizeKind);
    } else if (auto* connector = dynamic_cast<TDGConnector*>(shape)) {
      connector->HitSegment(p.X, p.Y);
      cursor = GetSegmentCursor(connector->DragDirection);
    }
  }
  SetCursor(cursor);
}

void TDGPanel::MouseUp(TDGMouseButton button, TDGShiftState shift, int32_t x, int32_t y) {
  const TPoint p{x + PaintOffsetX, y + PaintOffsetY};
  selection_->ResizeKind = 0;
  if (panByCtrl_) {
    panByCtrl_ = false;
    const bool panned = PanMode == 2;
    ExitPanMode();
    // Every pan that started ends, so that the owner's pan cursor goes too.
    if (panned && OnPan) OnPan(this, 2);
    return;
  }
  if (PanMode == 2) {
    EnterPanMode();
    if (OnPan) OnPan(this, 2);
    return;
  }
  if (ConnectMode && ConnectSource != nullptr && !connectPressMissed_ && std::abs(p.X - PressPoint.X) <= 2 &&
      std::abs(p.Y - PressPoint.Y) <= 2) {
    // A plain click makes no relationship (a self-reference included): it
    // chooses the parent, and a second click chooses the child.
    connectAwaitingChild_ = true;
    return;
  }
  if (ConnectMode && (ConnectSource != nullptr || connectPressMissed_)) {
    connectPressMissed_ = false;
    ConnectTarget = ConnectSource != nullptr ? ConnectableControlAt(p.X, p.Y) : nullptr;
    if (ConnectTarget != nullptr && OnConnect) OnConnect(this);
    SetConnectMode(false);
    return;
  }
  connectPressMissed_ = false;
  if (resizing_) {
    resizing_ = false;
    for (TDGObject* shape : selection_->Items())
      if (auto* control = dynamic_cast<TDGControl*>(shape)) {
        control->UpdateConnectors();
        break;
      }
  }
  if (rubberBandActive_) {
    rubberBandActive_ = false;
    SelectInRect(RubberBandRect);
    SetRubberBand({});
  }
  if (dragControl_ != nullptr) {
    dragControl_ = nullptr;
    selection_->EndDragFeedback();
    if (p != PressPoint && OnBeforeMove) OnBeforeMove(selection_.get());
    selection_->EndDragMove(p.X, p.Y);
  }
  if (TDGConnector* connector = segmentConnector_) {
    segmentConnector_ = nullptr;
    if (OnSegmentDragged) OnSegmentDragged(connector);
  }
}

void TDGPanel::KeyDown(TDGKey key, TDGShiftState shift, bool autoRepeat) {
  const int32_t step = shift.Ctrl ? GridSize : 1;
  TPoint delta;
  switch (key) {
    case TDGKey::Left: delta = {-step, 0}; break;
    case TDGKey::Up: delta = {0, -step}; break;
    case TDGKey::Right: delta = {step, 0}; break;
    case TDGKey::Down: delta = {0, step}; break;
    default: return;
  }
  if (!keyMoveSeries_) {
    if (OnBeforeMove) OnBeforeMove(selection_.get());
    keyMoveSeries_ = true;
  }
  selection_->MoveBy(delta.X, delta.Y);
}

void TDGPanel::KeyUp(TDGKey key, TDGShiftState shift, bool autoRepeat) {
  if (autoRepeat) return;
  keyMoveSeries_ = false;
}
