#pragma once
// A layout worked out on a copy of a diagram, put onto the diagram itself as
// one undoable action "layout".

class TVELDiagram;
class TVELUndoList;

inline constexpr const char* kLayoutAction = "layout";

// The working diagram's geometry onto the target's shapes of the same model
// objects, in one undoable action (none without a list).
void ApplyWorkingLayout(const TVELDiagram& work, TVELDiagram& target, TVELUndoList* undo);
// The same, recorded on the open project's undo list.
void ApplyWorkingLayout(const TVELDiagram& work, TVELDiagram& target);
