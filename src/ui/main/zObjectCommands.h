#pragma once
// The edit command every part of the program uses to have an object edited:
// it opens the editor that fits the object and does what follows an accepted
// edit.
#include <cstdint>

#include "elements/zObjectTypes.h"

class TVELAttribute;
class TVELNamedObject;
class TVELRelationship;

// True when the editor changed something (for the entity editor: any entity,
// also when it was finally cancelled). Start page chooses the editor's page;
// flags carry the kind of child to add (10 an attribute) with start page -1.
// An object no editor here takes gives false.
bool EditObject(TVELNamedObject* object, int startPage, int flags);

class TVELDiagram;
// A diagram's properties on the start page (1 the objects) in their own
// "edit diagram" action; true when accepted.
bool EditDiagramObject(TVELDiagram* diagram, int startPage);

// Lets the editors that cannot reach the main window (the sub-category
// editor's parent button) edit an object by identifier through EditObject;
// off takes it away again.
void InstallEditObjectHook(bool on);

// "New relationship...": the parent and child asked for among the active
// diagram's entities, a non-identifying relationship made between their
// shapes, and its editor opened, all in one "add relationship" action. None
// when either window was cancelled.
TVELRelationship* AddRelationship();

class TDGSelection;
// The selection about to move by mouse or arrow keys: one "move objects"
// action that holds where each shape stood, so that Undo puts it back.
void RecordShapesMove(const TDGSelection* selection);

class TDGObject;
// A connector about to be moved or re-routed by hand: one "move relationship"
// action holding its route, or a record in the action already open (a
// command that straightens many).
void RecordConnectorMove(TDGObject* connector);
// The hand change of the connector ended: its action goes when nothing changed.
void DropUnchangedConnectorMove(TDGObject* connector);

// "&Delete" and the shape popup's "Delete": the clicked shape, or the active
// diagram's selection, deleted in one "delete object(s)" action after the
// questions that belong to it. True when anything went.
bool DeleteShapes(TDGObject* clicked);

// "&Copy" (and the popup's "Copy" with the clicked shape): the objects' text
// behind the program's header on the clipboard. Changes nothing.
void CopyObjects(TDGObject* clicked);
// "&Paste": the clipboard's text, when it is the program's own, pasted onto
// the active diagram in one "paste objects" action; other text is ignored.
void PasteObjects();
// The clicked shape's object, or the selection's, copied afresh onto the
// active diagram without the lines between them: the popup's "Duplicate" in a
// "duplicate object(s)" action, the Edit menu's without one.
void DuplicateObjects(TDGObject* clicked, bool withUndo);

// The grid editor of the kind on the active model, positioned on the object
// (-1 none) or adding one; after an OK the browser's folders of these kinds
// are sorted again. True when accepted.
bool EditGridObjects(TVELObjectType kind, int32_t id, bool isNew);

// Deletes an attribute of its entity, asking first when it came with a
// package whose other attributes would go too.
bool DeleteAttributeAsked(TVELAttribute& attribute);
