/*
 * Connects one TDGPanel to a Qt scroll area in both directions. Qt's paint, resize, scroll, mouse
 * and key events are translated and passed to the panel, mostly inside Guarded, while the panel
 * calls back through TDGView to repaint, set the cursor and move or size the scroll bars. SetPanel
 * ties the two together, and both sides hold a plain pointer, so whichever goes first has to tell
 * the other. With no panel attached, paint and mouse events do nothing and keys go to the base
 * class.
 */
#include "ui/controls/zDiagramView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "ui/controls/zUIApplication.h"
#include "utils/zQtCanvas.h"
#include "utils/zScopeExit.h"

namespace {

// Every button other than left and right, such as the side buttons, counts as Middle.
TDGMouseButton ViewButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return TDGMouseButton::Left;
    case Qt::RightButton: return TDGMouseButton::Right;
    default: return TDGMouseButton::Middle;
  }
}

TDGShiftState ViewShiftOf(Qt::KeyboardModifiers modifiers) {
  return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier)};
}

TDGKey ViewKeyOf(int key) {
  switch (key) {
    case Qt::Key_Left: return TDGKey::Left;
    case Qt::Key_Up: return TDGKey::Up;
    case Qt::Key_Right: return TDGKey::Right;
    case Qt::Key_Down: return TDGKey::Down;
    default: return TDGKey::Other;
  }
}

Qt::CursorShape ViewCursorOf(TDGCursor cursor) {
  switch (cursor) {
    case TDGCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case TDGCursor::SizeNESW: return Qt::SizeBDiagCursor;
    case TDGCursor::SizeWE: return Qt::SizeHorCursor;
    case TDGCursor::SizeNS: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

TDiagramView::TDiagramView(QWidget* parent) : QAbstractScrollArea(parent) {
  // Arrow keys move the selection instead of moving the focus.
  setFocusPolicy(Qt::StrongFocus);
  // Hovering over grab handles and segments changes the cursor.
  viewport()->setMouseTracking(true);
  // Every paint fills its whole area with the diagram's background.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

TDiagramView::~TDiagramView() {
  // The panel keeps a pointer to this view, which would dangle if it were not cleared here.
  if (panel_ != nullptr) panel_->SetView(nullptr);
}

void TDiagramView::SetPanel(TDGPanel* panel) {
  if (panel == panel_) return;
  // The old panel is released before the new one is attached, so two panels never draw on this
  // view at once. The cursor is reset below because the old panel may have left a sizing cursor
  // behind.
  if (panel_ != nullptr) panel_->SetView(nullptr);
  panel_ = panel;
  if (panel_ != nullptr) panel_->SetView(this);
  viewport()->unsetCursor();
  viewport()->update();
}

void TDiagramView::PanelDestroyed() {
  // Only the pointer is dropped, with no SetView call back into the panel, unlike in SetPanel. The
  // handlers then stop at their null tests.
  panel_ = nullptr;
  viewport()->update();
}

// ---------------------------------------------------------------- the view

void TDiagramView::InvalidateRect(const TRect& rect) {
  // Corners may come in either order: Left 30 and Right 10 would give a width of -20, which Qt
  // treats as an empty area and does not repaint.
  const TRect r = NormalizeRect(rect);
  viewport()->update(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
}

void TDiagramView::InvalidateAll() { viewport()->update(); }

void TDiagramView::SetCursor(TDGCursor cursor) {
  if (cursor == TDGCursor::Default) viewport()->unsetCursor();
  else viewport()->setCursor(ViewCursorOf(cursor));
}

TPoint TDiagramView::GetScrollPosition() const {
  // A bar without a range is hidden and stands at 0.
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TDiagramView::SetScrollPosition(TPoint position) {
  // Qt clamps the value to the bar's range, and a real change comes back through scrollContentsBy,
  // which informs the panel.
  horizontalScrollBar()->setValue(position.X);
  verticalScrollBar()->setValue(position.Y);
}

TSize TDiagramView::GetClientSize() const { return {viewport()->width(), viewport()->height()}; }

void TDiagramView::RangesChanged(int32_t horizontalRange, int32_t verticalRange, int32_t increment) {
  horizontalRange_ = horizontalRange;
  verticalRange_ = verticalRange;
  increment_ = std::max(1, increment);
  ApplyRanges();
}

void TDiagramView::ApplyRanges() {
  // A bar's range covers the whole drawing; Qt's maximum is where the last
  // page starts.
  const QSize client = viewport()->size();
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  h->setSingleStep(increment_);
  v->setSingleStep(increment_);
  h->setPageStep(std::max(1, client.width()));
  v->setPageStep(std::max(1, client.height()));
  // A drawing 1000 wide in a viewport of 300 gives a maximum of 700; one 200 wide gives 0, and the
  // bar disappears. A smaller maximum can also pull the current value down, which runs
  // scrollContentsBy from inside this call.
  h->setRange(0, std::max(0, horizontalRange_ - client.width()));
  v->setRange(0, std::max(0, verticalRange_ - client.height()));
}

// ---------------------------------------------------------------- events

void TDiagramView::paintEvent(QPaintEvent* event) {
  // The local copy makes sure that the flag is cleared on the panel it was set on, even if panel_
  // changes during the paint.
  TDGPanel* panel = panel_;
  if (panel == nullptr || panel->Painting) return;
  Guarded([&] {
    QPainter painter(viewport());
    TQtCanvas canvas(painter);
    const QRect exposed = event->rect();
    // QRect's right() and bottom() are the last pixels inside, while TRect ends one past them: an
    // area from 0 with width 100 has right() 99 and becomes Right 100.
    const TRect rect{exposed.left(), exposed.top(), exposed.right() + 1, exposed.bottom() + 1};
    // Nothing that the paint calls may start another paint or move the view.
    panel->Painting = true;
    // Clears the flag on an exception as well; a flag left set would make every later paint of
    // this panel return at once.
    TScopeExit unlock([panel] { panel->Painting = false; });
    canvas.BackgroundColor = panel->BackgroundColor;
    canvas.Brush = TBrush{bsSolid, panel->BackgroundColor};
    // Qt does not erase an opaque viewport, so the exposed area has to be filled before the
    // content is drawn.
    canvas.FillRect(rect);
    painter.setClipRect(exposed);
    panel->PaintContent(canvas, rect, 0, 0);
  });
}

void TDiagramView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The ranges come first, since they can move the bars; the panel then updates its offsets from
  // the final positions.
  ApplyRanges();
  if (panel_ != nullptr) panel_->UpdateScrollOffsets();
  viewport()->update();
}

void TDiagramView::scrollContentsBy(int dx, int dy) {
  // No pixels are shifted and the distances go unused: the panel is told, and the whole viewport
  // is painted again at the new position.
  if (panel_ != nullptr) Guarded([&] { panel_->Scrolled(); });
  viewport()->update();
}

void TDiagramView::mousePressEvent(QMouseEvent* event) {
  if (panel_ == nullptr) return;
  const QPoint p = event->position().toPoint();
  Guarded([&] { panel_->MouseDown(ViewButtonOf(event->button()), ViewShiftOf(event->modifiers()), p.x(), p.y()); });
}

void TDiagramView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (panel_ == nullptr) return;
  // Qt sends this in place of the second press; the panel expects the double
  // click first and then that press.
  const QPoint p = event->position().toPoint();
  Guarded([&] {
    if (event->button() == Qt::LeftButton) panel_->DblClick();
    // The double click may have detached the panel, so the pointer is tested again before the
    // press.
    if (panel_ != nullptr)
      panel_->MouseDown(ViewButtonOf(event->button()), ViewShiftOf(event->modifiers()), p.x(), p.y());
  });
}

void TDiagramView::mouseMoveEvent(QMouseEvent* event) {
  if (panel_ == nullptr) return;
  const QPoint p = event->position().toPoint();
  Guarded([&] { panel_->MouseMove(ViewShiftOf(event->modifiers()), p.x(), p.y()); });
}

void TDiagramView::mouseReleaseEvent(QMouseEvent* event) {
  if (panel_ == nullptr) return;
  const QPoint p = event->position().toPoint();
  Guarded([&] { panel_->MouseUp(ViewButtonOf(event->button()), ViewShiftOf(event->modifiers()), p.x(), p.y()); });
}

void TDiagramView::keyPressEvent(QKeyEvent* event) {
  if (panel_ == nullptr) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  // While a key is held, Qt repeats press and release pairs; the repeat flag lets the panel tell
  // them from the first press and the final release.
  Guarded([&] { panel_->KeyDown(ViewKeyOf(event->key()), ViewShiftOf(event->modifiers()), event->isAutoRepeat()); });
  // Keys mapped to Other are accepted as well, so they do not travel on to the parent widget.
  event->accept();
}

void TDiagramView::keyReleaseEvent(QKeyEvent* event) {
  if (panel_ == nullptr) {
    QAbstractScrollArea::keyReleaseEvent(event);
    return;
  }
  Guarded([&] { panel_->KeyUp(ViewKeyOf(event->key()), ViewShiftOf(event->modifiers()), event->isAutoRepeat()); });
  event->accept();
}
