#include "project/zAlignShapes.h"

#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "utils/zAppContext.h"

void AlignSelectedShapes(TVELDiagram& diagram, TVELUndoList* undo, uint8_t horizontal, uint8_t vertical) {
  TVELUndoTransaction action(undo, kAlignAction);
  if (undo != nullptr) undo->RecordMoved(&diagram.Selection());
  diagram.Selection().Align(horizontal, vertical);
  action.Keep();
}

void AlignSelectedShapes(TVELDiagram& diagram, uint8_t horizontal, uint8_t vertical) {
  AlignSelectedShapes(diagram, AppContext().UndoList, horizontal, vertical);
}
