#pragma once
// "Align": lines up the shapes selected on a diagram in one undoable action
// "aligning", kept even when nothing moved or the alignment failed.
#include <cstdint>

class TVELDiagram;
class TVELUndoList;

inline constexpr const char* kAlignAction = "aligning";

// horizontal: 0 no change, 1 left sides, 2 right sides, 3 centres;
// vertical: 0 no change, 1 top sides, 2 bottom sides, 3 centres.
void AlignSelectedShapes(TVELDiagram& diagram, TVELUndoList* undo, uint8_t horizontal, uint8_t vertical);
// The same, recorded on the open project's undo list.
void AlignSelectedShapes(TVELDiagram& diagram, uint8_t horizontal, uint8_t vertical);
