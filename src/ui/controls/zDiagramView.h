#pragma once
// The window that shows and edits one diagram: a scrolling area whose
// viewport the panel paints, whose bars carry the panel's scroll ranges, and
// whose mouse and keys go to the panel's interaction. The panel stays a plain
// engine object; this is its view.
#include <QAbstractScrollArea>

#include "diagram/dgbase.h"

class TDiagramView : public QAbstractScrollArea, public TDGView {
public:
  explicit TDiagramView(QWidget* parent = nullptr);
  ~TDiagramView() override;

  // Detaches from the panel shown so far and shows this one (none: empty).
  void SetPanel(TDGPanel* panel);
  TDGPanel* Panel() const { return panel_; }

  // TDGView.
  void InvalidateRect(const TRect& rect) override;
  void InvalidateAll() override;
  void SetCursor(TDGCursor cursor) override;
  TPoint GetScrollPosition() const override;
  void SetScrollPosition(TPoint position) override;
  TSize GetClientSize() const override;
  void RangesChanged(int32_t horizontalRange, int32_t verticalRange, int32_t increment) override;
  void PanelDestroyed() override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  // The bars' maxima from the last ranges and the viewport's size.
  void ApplyRanges();

  TDGPanel* panel_ = nullptr;
  int32_t horizontalRange_ = 0;
  int32_t verticalRange_ = 0;
  int32_t increment_ = 1;
};
