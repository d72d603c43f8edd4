/*
 * Paints the example picture into an off-screen image of the widget's size, then copies the
 * finished image to the screen in one step.
 */
#include "ui/editors/zRelationshipExample.h"

#include <QImage>
#include <QPainter>

#include "ui/controls/zUIApplication.h"
#include "utils/zQtCanvas.h"

TVELRelationshipExample::TVELRelationshipExample(QWidget* parent) : QWidget(parent) {
  // The copied image covers the whole widget, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVELRelationshipExample::Draw(TCanvas& canvas) {
  DrawRelationshipExample(canvas, Values, width(), height(), FromQFont(font(), TFont()), Color);
}

void TVELRelationshipExample::paintEvent(QPaintEvent*) {
  Guarded([this] {
    QImage image(size(), QImage::Format_RGB32);
    {
      TQtCanvas canvas(image);
      Draw(canvas);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
  });
}
