#pragma once
// The program's own cursors, by the slot numbers the drawing tools use:
// 5 entity, 6 connecting, 7 sub category, 8, 9 and 12 text area, 10 open
// hand, 11 closed hand, 13 highlight pointer. Any other slot is the default
// arrow. The images are authored PNGs compiled into the library.
#include <QCursor>

enum class TDrawingTool;

QCursor CursorOfSlot(int slot);
// The slot a drawing tool shows over the diagram; 0 for the pointer.
int CursorSlotOfTool(TDrawingTool tool);
