#pragma once
// The pixels a grid paints for one row, for tests of line colours.
#include <QColor>
#include <QImage>
#include <QTreeView>
#include <cstdlib>

#include "ui/controls/zGridBase.h"

inline QImage GridRowImage(TVELGridBase& grid, int row) {
  QTreeView* view = grid.View();
  const QRect rect = view->visualRect(view->model()->index(row, 0)).intersected(view->viewport()->rect());
  return view->viewport()->grab().toImage().copy(rect);
}

// Text is drawn smoothed, so its colour is found within a tolerance.
inline bool ImageHasColour(const QImage& image, const QColor& colour, int tolerance = 0) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
          std::abs(c.blue() - colour.blue()) <= tolerance)
        return true;
    }
  return false;
}
inline constexpr int kSmoothedTextTolerance = 40;
