/*
 * Shows a scaled-down picture of the diagram and turns mouse and slider input on it into scrolling
 * and zooming. Layout measures the shapes and the visible client area, stores extent and scale,
 * and places the paint box; painting, the view rectangle and the mouse handlers then all convert
 * coordinates with those two stored values. They must therefore come from a recent Layout, which
 * resizing, showing and RefreshFromDiagram provide. The paint box only forwards its events, and
 * the diagram is looked up again for each operation, so there may be none at any time.
 */
#include "ui/main/frmPanAndZoom.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QToolButton>

#include "diagram/dgOverview.h"
#include "diagram/zDiagram.h"
#include "ui/controls/zUIApplication.h"
#include "ui/controls/zWindowUtils.h"
#include "utils/zAppContext.h"
#include "utils/zQtCanvas.h"
#include "utils/zScopeExit.h"

namespace {

// The miniature: paints and hands its mouse to the window.
class TOverviewPaintBox : public QWidget {
public:
  TOverviewPaintBox(TFormNewPanAndZoom& form) : QWidget(&form), form_(form) { setObjectName("PaintBox"); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    Guarded([&] { form_.PaintBoxPaint(painter); });
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Only the left button can start a drag or centre the diagram.
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    Guarded([&] { form_.BoxMouseDown(p.x(), p.y()); });
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Without mouse tracking, Qt sends moves only while a button is held. The window ignores them
    // unless the press began a drag.
    const QPoint p = event->position().toPoint();
    Guarded([&] { form_.BoxMouseMove(p.x(), p.y()); });
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    Guarded([&] { form_.BoxMouseUp(); });
  }

private:
  TFormNewPanAndZoom& form_;
};

QToolButton* ToolButton(QWidget* parent, const char* name, const char* hint, const char* text) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setText(text);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

TFormNewPanAndZoom::TFormNewPanAndZoom(QWidget* parent) : QWidget(parent) {
  setObjectName("FormNewPanAndZoom");
  setWindowTitle("Pan and zoom");
  ApplyApplicationFont(this);
  setAutoFillBackground(true);
  QPalette cream = palette();
  cream.setColor(QPalette::Window, QColor(255, 251, 240));
  setPalette(cream);

  pToolbar = new QWidget(this);
  pToolbar->setObjectName("pToolbar");
  pToolbar->setFixedHeight(kToolbarHeight);
  auto* bar = new QHBoxLayout(pToolbar);
  bar->setContentsMargins(4, 2, 4, 2);
  sbZoomIn = ToolButton(pToolbar, "sbZoomIn", "Zoom in", "+");
  sbZoomOut = ToolButton(pToolbar, "sbZoomOut", "Zoom out", "-");
  sbFitToView = ToolButton(pToolbar, "sbFitToView", "Fit diagram to view", "[ ]");
  sbZoomTo100 = ToolButton(pToolbar, "sbZoomTo100", "Zoom to 100%", "1:1");
  tbZoom = new QSlider(Qt::Horizontal, pToolbar);
  tbZoom->setObjectName("tbZoom");
  tbZoom->setRange(10, 200);
  // The starting value is set before the slider is connected below, so it does not reach
  // ZoomChanged and alter a diagram's zoom.
  tbZoom->setValue(10);
  tbZoom->setTickPosition(QSlider::NoTicks);
  for (QWidget* w : {static_cast<QWidget*>(sbZoomIn), static_cast<QWidget*>(sbZoomOut),
                     static_cast<QWidget*>(sbFitToView), static_cast<QWidget*>(sbZoomTo100)})
    bar->addWidget(w);
  bar->addWidget(tbZoom, 1);
  // The paint box is in no Qt layout; Layout() sets its place and size.
  PaintBox = new TOverviewPaintBox(*this);

  // The callbacks are tested at the click, so they can be assigned after construction, and a
  // button without one does nothing.
  connect(sbZoomIn, &QToolButton::clicked, this, GuardedSlot([this] {
            if (OnZoomIn) OnZoomIn();
          }));
  connect(sbZoomOut, &QToolButton::clicked, this, GuardedSlot([this] {
            if (OnZoomOut) OnZoomOut();
          }));
  connect(sbFitToView, &QToolButton::clicked, this, GuardedSlot([this] {
            if (OnFitToView) OnFitToView();
          }));
  connect(sbZoomTo100, &QToolButton::clicked, this, GuardedSlot([this] {
            if (OnZoomTo100) OnZoomTo100();
          }));
  connect(tbZoom, &QSlider::valueChanged, this, GuardedSlot([this](int value) { ZoomChanged(value); }));
}

TDGPanel* TFormNewPanAndZoom::Diagram() const {
  // Asked anew on each call rather than stored, so a change of the active diagram is picked up by
  // itself. The result can be null, and callers check for it.
  if (GetDiagram) return GetDiagram();
  return AppContext().ActiveDiagram;
}

void TFormNewPanAndZoom::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  pToolbar->setGeometry(0, 0, width(), kToolbarHeight);
  Guarded([this] { Layout(); });
}

void TFormNewPanAndZoom::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A hidden window missed the diagram's paints.
  Guarded([this] { RefreshFromDiagram(); });
}

void TFormNewPanAndZoom::Layout() {
  TDGPanel* diagram = Diagram();
  if (diagram == nullptr || diagram->View() == nullptr) {
    PaintBox->hide();
    return;
  }
  const TSize client = diagram->View()->GetClientSize();
  // With neither shapes nor connectors there are no bounds to ask for, so an empty rectangle
  // stands in and the extent rests on the client area and the zoom.
  const TRect shapes = diagram->ControlCount() + diagram->ConnectorCount() == 0
                           ? TRect{}
                           : TRect{diagram->GetMinLeft(false), diagram->GetMinTop(false),
                                   diagram->GetMaxRight(false, false), diagram->GetMaxBottom(false, false)};
  extent_ = OverviewExtent(shapes, client.Width, client.Height, diagram->Zoom);
  // In a window lower than the toolbar the remaining height would be negative: 20 - 34 gives -14,
  // which is raised to 0.
  scale_ = OverviewScale(extent_, width(), std::max(0, height() - kToolbarHeight));
  const TRect box = OverviewBox(extent_, scale_, width(), kToolbarHeight);
  PaintBox->setGeometry(box.Left, box.Top, box.Width(), box.Height());
  PaintBox->show();
  PaintBox->update();
}

TRect TFormNewPanAndZoom::ViewRect() const {
  TDGPanel* diagram = Diagram();
  if (diagram == nullptr || diagram->View() == nullptr) return {};
  const TSize client = diagram->View()->GetClientSize();
  // Combines the extent and scale of the last Layout with the current scroll position and zoom, so
  // the mark moves with a scroll without a new layout.
  return OverviewViewRect(extent_, scale_, diagram->View()->GetScrollPosition(), client.Width, client.Height,
                          diagram->Zoom);
}

void TFormNewPanAndZoom::RefreshFromDiagram() {
  TDGPanel* diagram = Diagram();
  // Skipped during a drag of shapes or a rubber band, so the miniature keeps its last layout until
  // a later refresh.
  if (diagram == nullptr || diagram->Dragging() || diagram->RubberBandActive()) return;
  {
    // Without the blocker, setValue would call ZoomChanged and write the slider's value back to
    // the diagram. As the slider stops at 200, a diagram at zoom 300 would be pulled down to 200.
    const QSignalBlocker block(tbZoom);
    tbZoom->setValue(diagram->Zoom);
  }
  Layout();
}

void TFormNewPanAndZoom::ZoomChanged(int value) {
  TDGPanel* diagram = Diagram();
  if (diagram == nullptr) return;
  // The diagram takes the new zoom first, so the callback already finds it in place.
  diagram->SetZoom(value);
  if (OnZoomChanged) OnZoomChanged();
}

void TFormNewPanAndZoom::PaintBoxPaint(QPainter& painter) {
  TDGPanel* diagram = Diagram();
  // The flag turns away a paint that arrives while the miniature is still being drawn.
  if (diagram == nullptr || painting_) return;
  const TScopedFlag painting(painting_);
  {
    TQtCanvas canvas(painter);
    // The negated corner shifts the extent's top left to the origin of the paint box: with Left at
    // -50, the drawing moves 50 to the right.
    DrawDiagramOverview(diagram, canvas, PaintBox->width(), PaintBox->height(), -extent_.Left, -extent_.Top, scale_);
  }
  const TRect view = ViewRect();
  // Drawn after the miniature, so the pale fill and the blue frame lie over the shapes.
  const QRect rect(view.Left, view.Top, view.Width(), view.Height());
  painter.fillRect(rect, QColor(255, 255, 255, 50));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0, 0, 255), 2));
  painter.drawRect(rect);
}

void TFormNewPanAndZoom::BoxMouseDown(int x, int y) {
  TDGPanel* diagram = Diagram();
  if (diagram == nullptr || diagram->View() == nullptr) return;
  if (StrictlyInside(ViewRect(), x, y)) {
    const TPoint scroll = diagram->View()->GetScrollPosition();
    // The scroll position is in zoomed pixels and is brought back to 100 percent: a scroll of 300
    // at zoom 150 is 200 in diagram units.
    const TPoint corner{MulDiv(scroll.X, 100, diagram->Zoom), MulDiv(scroll.Y, 100, diagram->Zoom)};
    // Remembers where inside the mark the press fell, so the mark does not jump to the pointer
    // when the drag begins.
    grab_ = OverviewGrabOffset({x, y}, corner, scale_);
    dragging_ = true;
    return;
  }
  // A press outside the mark, or on its edge, centres the diagram there. It does not set the drag
  // flag, so moving on with the button held scrolls nothing.
  const TPoint centre = OverviewCentrePoint(x, y, scale_, extent_);
  diagram->CenterOn(centre.X, centre.Y);
}

void TFormNewPanAndZoom::BoxMouseMove(int x, int y) {
  TDGPanel* diagram = Diagram();
  if (!dragging_ || diagram == nullptr || diagram->View() == nullptr) return;
  // The view must have its new position before the diagram updates its offsets and repaints.
  diagram->View()->SetScrollPosition(OverviewDragScroll({x, y}, grab_, scale_, diagram->Zoom));
  diagram->UpdateScrollOffsets();
  diagram->Repaint();
}

// Any button's release ends the drag. The old grab offset may stay, as the next drag sets its own.
void TFormNewPanAndZoom::BoxMouseUp() { dragging_ = false; }
