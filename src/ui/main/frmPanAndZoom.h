#pragma once
// The pan-and-zoom window: a miniature of the whole active diagram with the
// visible part marked; dragging the mark scrolls the diagram, a press
// elsewhere centres it there, and a slider and four buttons set the zoom.
// It holds no model data: each refresh recomputes extent and scale.
#include <QWidget>
#include <functional>

#include "ui/main/zPanAndZoomMath.h"

class QSlider;
class QToolButton;
class TDGPanel;

class TFormNewPanAndZoom : public QWidget {
public:
  static constexpr int kToolbarHeight = 34;

  explicit TFormNewPanAndZoom(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {317, 376}; }

  QWidget* pToolbar = nullptr;
  QToolButton* sbZoomIn = nullptr;
  QToolButton* sbZoomOut = nullptr;
  QToolButton* sbFitToView = nullptr;
  QToolButton* sbZoomTo100 = nullptr;
  QSlider* tbZoom = nullptr;
  QWidget* PaintBox = nullptr;

  // The main window's commands behind the buttons, and its refresh after a
  // zoom from the slider.
  std::function<void()> OnZoomIn, OnZoomOut, OnFitToView, OnZoomTo100, OnZoomChanged;
  // The diagram shown; the application's active diagram unless set (tests).
  std::function<TDGPanel*()> GetDiagram;

  // The slider follows the diagram's zoom and the miniature is drawn again;
  // nothing while shapes are dragged or a rubber band is drawn.
  void RefreshFromDiagram();
  void ZoomChanged(int value);

  // The last layout, for the paint box and tests.
  const TOverviewExtent& Extent() const { return extent_; }
  double Scale() const { return scale_; }
  // The visible part in paint-box pixels.
  TRect ViewRect() const;
  bool DraggingView() const { return dragging_; }

  // The paint box's mouse, in its own pixels.
  void BoxMouseDown(int x, int y);
  void BoxMouseMove(int x, int y);
  void BoxMouseUp();
  void PaintBoxPaint(QPainter& painter);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  TDGPanel* Diagram() const;
  // Extent, scale and the paint box's place.
  void Layout();

  bool dragging_ = false;
  TPoint grab_;
  double scale_ = 0;
  TOverviewExtent extent_;
  bool painting_ = false;
};
