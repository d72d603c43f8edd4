#include "project/zAlignShapes.h"

#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "project/zUndo.h"
#include "utils/zAppContext.h"

void AlignSelectedShapes(TVELDiagram& diagram, TVELUndoList* undo, uint8_t horizontal, uint8_t vertical) {
  if (undo != nullptr) {
    undo->BeginAction();
    undo->RecordMoved(&diagram.Selection());
  }
  try {
    diagram.Selection().Align(horizontal, vertical);
  } catch (...) {
    // Shapes moved before the failure are still undoable.
    if (undo != nullptr) undo->EndAction(kAlignAction, true);
    throw;
  }
  if (undo != nullptr) undo->EndAction(kAlignAction, true);
}

void AlignSelectedShapes(TVELDiagram& diagram, uint8_t horizontal, uint8_t vertical) {
  AlignSelectedShapes(diagram, AppContext().UndoList, horizontal, vertical);
}
