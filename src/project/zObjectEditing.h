#pragma once
// The commands that add, connect, delete, paste and duplicate model objects,
// without widgets. Each opens its own undo action, records what it creates,
// changes or removes, and closes the action on every way out, an exception
// included. Editors come in as callables so the commands run in tests
// without a window.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zObjectTypes.h"

class TDGObject;
class TVELDiagram;
class TVELNamedObject;
class TVELProject;
class TVELRelationship;
class TVELUndoList;

// The editor of a newly made object; true when accepted.
using TNewObjectEditor = std::function<bool(TVELNamedObject& object)>;

// "add entity", "add text area", "add subcategory", "add groupbox": the
// object with its shape at the point (diagram units) on the diagram, and its
// editor. A cancelled editor takes the object and the action back. None for
// another kind or when cancelled.
TVELNamedObject* AddModelObjectCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                                       TVELObjectType kind, int32_t left, int32_t top, const TNewObjectEditor& editor);

// The undo description of an added object: "add " and the kind's display
// name in lower case.
std::string AddObjectDescription(TVELObjectType kind);

// "add stamp": a 20 x 20 stamp centred on the point, filled with the
// project's values.
TVELNamedObject* AddStampCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, int32_t centerX,
                                 int32_t centerY);

// The connection tools.
enum class TConnectTool : uint8_t { Identifying, NonIdentifying, SubCategory, ManyToMany };

// "add relationship" from the source shape's object to the target's. The
// action is kept whatever happens: what was made before an error stays and
// is undone as one step. The errors are those the gesture reports.
void ConnectShapesCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, TConnectTool tool,
                          TDGObject& source, TDGObject& target);

// Records, in the open action, everything deleting the model object takes
// along: its connections with their shapes, the entities that lose
// foreign-key attributes, and the object's own shapes.
void RecordModelObjectDeletion(TVELProject& project, TVELUndoList& undo, TVELNamedObject& object);

// Deletes the objects by identifier, last first, skipping one a cascade
// already took; then repairs the relationships. One action with the
// description, kept when anything went. True when anything went.
bool DeleteObjectsCommand(TVELProject& project, TVELUndoList& undo, const std::vector<int32_t>& ids,
                          std::string_view description);

// Removes the shapes from the diagram only (one "delete object(s)" action):
// of several, only the boxes; connectors whose ends left go with them.
bool DeleteShapesFromDiagramCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                                    const std::vector<TDGObject*>& shapes);

// "paste objects": the clipboard body onto the diagram with new identifiers
// and unique names, connections joined to the pasted ends. Kept also when the
// paste failed part-way, so that Undo removes what came in.
void PasteObjectsCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, std::string_view body);

// The copied text loaded onto the diagram without connections; inside a
// "duplicate object(s)" action when withUndo is set.
void DuplicateObjectsCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, std::string_view body,
                             bool withUndo);

// Clears the selection and shifts every shape and connector point by the same
// amount, so that the smallest left and top become 10.
void MoveShapesToOrigin(TVELDiagram& diagram);

// Asked before a deletion with the description of what goes ("" for the
// selection); true to go ahead.
using TConfirmDeletion = std::function<bool(std::string_view description)>;

// One shape: the display name of its object's kind, a blank and the name in
// double quotes; several: empty, so that the questions speak of the selection.
std::string DescribeShapes(const std::vector<TDGObject*>& shapes);

// The three-way question of a deletion on a sub-diagram: mrYes deletes from
// the diagram, mrNo from the project, mrCancel nothing.
int AskDeleteScope(std::string_view description, std::string_view diagramName);

// The shapes to delete: the clicked one, or the diagram's selection with every
// connector whose two ends are selected.
std::vector<TDGObject*> ShapesToDelete(const TVELDiagram& diagram, TDGObject* clicked);

// "delete object(s)": on the main diagram the objects go from the project
// after confirm; on another diagram the entities among the shapes are asked
// about with AskDeleteScope (the other shapes stay), and without entities the
// others go from the project after confirm. True when anything went.
bool DeleteShapesCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                         const std::vector<TDGObject*>& shapes, const TConfirmDeletion& confirm);
