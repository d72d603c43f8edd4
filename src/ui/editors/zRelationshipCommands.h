#pragma once
// The commands that edit and add relationships, without widgets: each opens
// its undo action, records what the editor or the new relationship may
// change, runs the window it is handed, and keeps the action only when the
// window was accepted. The windows come in as callables so the commands can
// be run and undone in tests without a dialog.
#include <cstdint>
#include <functional>

class TVELDiagram;
class TVELProject;
class TVELRelationship;
class TVELUndoList;

// The relationship editor on a relationship and start page; true when accepted.
using TRelationshipEditor = std::function<bool(TVELRelationship& relationship, int startPage)>;
// The new relationship dialog; true with both IDs when accepted.
using TNewRelationshipAsk = std::function<bool(int32_t& parentID, int32_t& childID)>;

// "edit relationship": the relationship and its child entity are recorded
// first, since a changed type moves the foreign-key attributes into or out
// of the child's key. Accepted: the relationships are repaired. True when
// accepted.
bool EditRelationshipCommand(TVELProject& project, TVELUndoList& undo, TVELRelationship& relationship, int startPage,
                             const TRelationshipEditor& editor);

// "add relationship": asks for the two entities, makes a non-identifying
// relationship between their shapes on the diagram with its foreign-key
// attributes, and opens the editor on it. Cancelled, everything the command
// made is taken back through its own undo action. The new relationship, or
// none when either window was cancelled.
TVELRelationship* AddRelationshipCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                                         const TNewRelationshipAsk& ask, const TRelationshipEditor& editor);
