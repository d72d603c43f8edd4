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
class TVELAttribute;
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

// On every diagram that shows the connection of the identifier, its two ends
// spread over the sides of their boxes.
void SpreadConnectorEnds(TVELProject& project, int32_t id);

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
// The shapes and the connectors ending at them taken off the diagram,
// recorded in the action the caller holds open.
void DeleteShapesInAction(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                          const std::vector<TDGObject*>& going);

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

// Deletes one attribute of its entity, asking about a package it came with;
// false when nothing went.
using TAttributeDeleter = std::function<bool(TVELAttribute& attribute)>;

// Asks, for each relationship that lost its last pair in the latest key
// repair, whether it goes too; those answered yes are deleted, each looked
// up again by identifier, inside the open action.
void CheckOrphanedRelationships(TVELProject& project, TVELUndoList& undo);
// The same after an editor closed: what goes is one "delete relationship"
// step of its own.
void CheckOrphanedRelationshipsCommand(TVELProject& project, TVELUndoList& undo);

// Deletes a model object inside the open action, recording what goes. With
// confirm, it is asked first (the description: display name and the name in
// double quotes); refused: false. True whenever the deletion was confirmed,
// also when a package question then kept the attributes.
bool DeleteModelObject(TVELProject& project, TVELUndoList& undo, TVELNamedObject& object,
                       const TConfirmDeletion* confirm, const TAttributeDeleter& deleteAttribute);

// DeleteModelObject in its own action with the description, kept when the
// deletion happened. The entity of a sub-object is recorded as modified first.
bool DeleteModelObjectCommand(TVELProject& project, TVELUndoList& undo, TVELNamedObject& object,
                              const TConfirmDeletion* confirm, const TAttributeDeleter& deleteAttribute,
                              std::string_view description);

// "delete diagram": the main diagram raises "You can not delete the main
// diagram."; another goes after confirm (when given), and the main diagram
// becomes the active one. The action is kept only when it went.
bool DeleteDiagramCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                          const TConfirmDeletion* confirm);

// "add diagram": a new diagram, made active, whose properties editor decides:
// accepted, the diagram is recorded as created and the action kept;
// cancelled (or failed), the diagram goes again and the action is dropped.
using TDiagramEditor = std::function<bool(TVELDiagram& diagram)>;
TVELDiagram* NewDiagramCommand(TVELProject& project, TVELUndoList& undo, const TDiagramEditor& editor);

// "add diagram from selection": a new active diagram with what addSelected
// copies onto it from the diagram that was active, moved to the origin.
using TCopySelection = std::function<void(TVELDiagram& source, TVELDiagram& target)>;
TVELDiagram* NewDiagramFromSelectionCommand(TVELProject& project, TVELUndoList& undo,
                                            const TCopySelection& addSelected);
