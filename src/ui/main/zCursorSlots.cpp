#include "ui/main/zCursorSlots.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <map>

#include "ui/main/main.h"

namespace {

constexpr int kCursorSize = 32;

// The arrow every tool cursor starts from, its tip at the hot spot (0, 0).
void PaintArrow(QPainter& painter) {
  QPainterPath arrow;
  arrow.moveTo(0, 0);
  arrow.lineTo(0, 16);
  arrow.lineTo(4, 12);
  arrow.lineTo(7, 18);
  arrow.lineTo(9, 17);
  arrow.lineTo(6, 11);
  arrow.lineTo(11, 11);
  arrow.closeSubpath();
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(Qt::black);
  painter.drawPath(arrow);
}

// The sign of the tool beside the arrow: what a click will make.
void PaintToolSign(QPainter& painter, int slot) {
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  switch (slot) {
    case 5:  // an entity box with its key line
      painter.drawRect(14, 14, 16, 14);
      painter.drawLine(14, 19, 30, 19);
      break;
    case 6:  // a connection between two boxes
      painter.drawRect(13, 13, 7, 7);
      painter.drawRect(24, 24, 7, 7);
      painter.drawLine(20, 16, 27, 16);
      painter.drawLine(27, 16, 27, 24);
      break;
    case 7:  // the sub-category circle over its bar
      painter.drawEllipse(17, 13, 10, 10);
      painter.drawLine(14, 27, 30, 27);
      break;
    default:  // a text frame with lines of text
      painter.drawRect(14, 14, 16, 14);
      painter.drawLine(17, 18, 27, 18);
      painter.drawLine(17, 22, 27, 22);
      break;
  }
}

void PaintHand(QPainter& painter, bool closed) {
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  // Palm, then the fingers: upright when open, folded over the palm when closed.
  painter.drawRoundedRect(8, 14, 16, 13, 4, 4);
  for (int finger = 0; finger < 4; ++finger) {
    const int x = 8 + finger * 4;
    if (closed)
      painter.drawRoundedRect(x, 11, 4, 5, 2, 2);
    else
      painter.drawRoundedRect(x, 3 + (finger == 0 || finger == 3 ? 3 : 0), 4, 12, 2, 2);
  }
  painter.drawRoundedRect(3, 15, 7, 4, 2, 2);
}

QCursor MakeCursor(int slot) {
  QPixmap pixmap(kCursorSize, kCursorSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (slot == 10 || slot == 11) {
    PaintHand(painter, slot == 11);
    return QCursor(pixmap, 16, 16);
  }
  PaintArrow(painter);
  if (slot == 13) {
    // The highlight pointer: a lit dot at the arrow's side.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 220, 0));
    painter.drawEllipse(16, 16, 10, 10);
  } else {
    PaintToolSign(painter, slot);
  }
  return QCursor(pixmap, 0, 0);
}

}  // namespace

QCursor CursorOfSlot(int slot) {
  switch (slot) {
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: break;
    default: return QCursor(Qt::ArrowCursor);
  }
  static std::map<int, QCursor> cursors;
  auto it = cursors.find(slot);
  if (it == cursors.end()) it = cursors.emplace(slot, MakeCursor(slot)).first;
  return it->second;
}

int CursorSlotOfTool(TDrawingTool tool) {
  switch (tool) {
    case TDrawingTool::Highlight: return 13;
    case TDrawingTool::Hand: return 10;
    case TDrawingTool::Entity: return 5;
    case TDrawingTool::IdentifyingRelationship:
    case TDrawingTool::NonIdentifyingRelationship:
    case TDrawingTool::ManyToManyRelationship: return 6;
    case TDrawingTool::SubCategory: return 7;
    case TDrawingTool::TextArea: return 8;
    case TDrawingTool::GroupBox: return 12;
    case TDrawingTool::Pointer: break;
  }
  return 0;
}
