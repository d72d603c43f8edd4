#include "ui/main/zCursorSlots.h"

#include <QPixmap>
#include <map>

#include "ui/main/main.h"

namespace {

// The images of the cursor slots and their hot spots: the arrow's tip, or
// the hand's palm.
struct TCursorImage {
  int Slot;
  const char* Name;
  int HotX, HotY;
};
constexpr TCursorImage kCursorImages[] = {
    {5, "ENTITY", 0, 0},     {6, "CONNECTING", 0, 0},  {7, "SUBCATEGORY", 0, 0}, {8, "TEXTAREA", 0, 0},
    {9, "TEXTAREA", 0, 0},   {10, "HANDOPEN", 16, 16}, {11, "HANDCLOSED", 16, 16}, {12, "TEXTAREA", 0, 0},
    {13, "HLPOINTER", 0, 0},
};

QCursor MakeCursor(int slot) {
  for (const TCursorImage& image : kCursorImages) {
    if (image.Slot != slot) continue;
    const QPixmap pixmap(QString(":/cursors/") + image.Name + ".png");
    // A missing image leaves the tool usable with the arrow.
    if (pixmap.isNull()) break;
    return QCursor(pixmap, image.HotX, image.HotY);
  }
  return QCursor(Qt::ArrowCursor);
}

}  // namespace

QCursor CursorOfSlot(int slot) {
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
