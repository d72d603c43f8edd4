#pragma once
// The shapes selected on one panel and their grab handles: adding and
// removing, the handle squares, the move drag with its outlines, keyboard
// moves, resizing one control by a handle and aligning the selected controls.
// Positions are zoomed content pixels unless a comment says units.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "diagram/dgbase.h"

// 0 a connector point; box handles 1 top-left, 2 middle-left, 3 bottom-left,
// 4 top-middle, 5 bottom-middle, 6 top-right, 7 middle-right, 8 bottom-right.
using TDGHandleKind = uint8_t;

// A 5 x 5 pixel square at every zoom.
class TDGGrabHandle {
public:
  TDGGrabHandle(TDGPanel* panel, TDGHandleKind kind, TDGObject* owner);

  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  void SetLeft(int32_t x);
  void SetTop(int32_t y);
  // (Left, Top, Left + 5, Top + 5).
  const TRect& BoundsRect() const { return bounds_; }
  TDGObject* Owner() const { return owner_; }
  TDGHandleKind Kind() const { return kind_; }
  // Client pixels, inflated by 3.
  TRect GetScreenRect() const;
  void Invalidate() const;
  virtual void Paint(TCanvas& canvas, int32_t offsetX, int32_t offsetY);
  virtual ~TDGGrabHandle() = default;

private:
  int32_t left_ = 0;
  int32_t top_ = 0;
  TDGPanel* panel_;
  TDGObject* owner_;
  TDGHandleKind kind_;
  TRect bounds_;
};

class TDGSelection {
public:
  TDGPanel* Panel;
  TPoint PressPoint;
  bool Dragging = false;
  TDGHandleKind ResizeKind = 0;
  TPoint ResizePoint;
  TPoint DragOffset;
  // Fired by Add only.
  std::function<void(TDGSelection*)> OnChange;

  explicit TDGSelection(TDGPanel* panel);
  ~TDGSelection();
  TDGSelection(const TDGSelection&) = delete;
  TDGSelection& operator=(const TDGSelection&) = delete;

  // In the order added; not owned.
  const std::vector<TDGObject*>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  int CountControls() const;
  bool Contains(const TDGObject* shape) const;
  void Add(TDGObject* shape);
  void Remove(TDGObject* shape);
  void Clear();
  void RemoveConnectors();

  const std::vector<std::unique_ptr<TDGGrabHandle>>& Handles() const { return handles_; }
  void CreateHandles(TDGObject* shape);
  void RemoveHandles(TDGObject* shape);
  void GetHandles(const TDGObject* shape, std::vector<TDGGrabHandle*>& list) const;
  // The shape's handle squares in client pixels, to invalidate.
  TDGRegion GetHandlesRegion(const TDGObject* shape) const;
  void UpdateConnectorHandles(TDGConnector* connector);
  void InvalidateHandles();
  TDGHandleKind HandleAt(int32_t x, int32_t y) const;

  void BeginDrag(int32_t x, int32_t y);
  void DragTo(int32_t x, int32_t y);
  void EndDragFeedback();
  void EndDragMove(int32_t x, int32_t y);
  // Zoomed pixels, converted to units once.
  void MoveBy(int32_t dx, int32_t dy);
  void UpdateAttachedConnectors();
  TDGControl* GetLeftmostControl() const;
  TDGControl* GetTopmostControl() const;
  // horizontal: 0 no change, 1 left sides, 2 right sides, 3 centres;
  // vertical: 0 no change, 1 top sides, 2 bottom sides, 3 centres.
  void Align(uint8_t horizontal, uint8_t vertical);
  void ResizeByHandle(int32_t x, int32_t y);
  // The clip rectangle is in client pixels.
  void PaintHandles(TCanvas& canvas, const TRect& clip, int32_t offsetX, int32_t offsetY);

private:
  // Top-left corners of the eight box handles in creation order (kinds 1, 4,
  // 6, 2, 7, 8, 5, 3) for the zoomed rectangle.
  static std::vector<std::pair<TDGHandleKind, TPoint>> BoxHandlePositions(const TRect& zoomed);
  TPoint PointHandlePosition(const TDGPoint& point) const;
  TRect OutlineRect(const TDGControl* control) const;
  void InvalidateOutlines();
  void MoveSelectedByUnits(int32_t dx, int32_t dy);
  TDGControl* ExtremeControl(int32_t (*key)(const TDGControl&)) const;

  std::vector<TDGObject*> items_;
  std::vector<std::unique_ptr<TDGGrabHandle>> handles_;
};

TDGCursor GetHandleCursor(TDGHandleKind kind);
TDGCursor GetSegmentCursor(uint8_t direction);
