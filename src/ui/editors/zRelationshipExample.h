#pragma once
// The relationship editor's picture: two entities and the line between them
// as the active diagram's notation draws it, painted through the canvas
// interface into an image of the client size and copied to the screen.
#include <QWidget>

#include "ui/editors/zRelationshipExampleGeometry.h"

class TVELRelationshipExample : public QWidget {
public:
  explicit TVELRelationshipExample(QWidget* parent = nullptr);

  TRelationshipExampleValues Values;
  TColor Color = clCream;

  // Paints the picture on the canvas at the widget's size.
  void Draw(TCanvas& canvas);

protected:
  void paintEvent(QPaintEvent* event) override;
};
