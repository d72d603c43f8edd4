#pragma once
// The one-line edits of the main window and its tool windows, as commands:
// a flag or setting of a shape from its popup or the Format menu, the labels
// and to-do text of model objects, the hidden attributes of an entity box.
// The user gets no undo step for any of them, so each runs as a value change
// without undo (zValueChange.h): the steps whose undo would put the old value
// back are forgotten. Each returns whether anything changed.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "utils/zStringUtils.h"

class TDGConnector;
class TDGControl;
class TDGEntityControl;
class TDGGroupBoxControl;
class TDGObject;
class TDGTextAreaControl;
class TVELDataDictionary;
class TVELDiagram;
class TVELDiagrams;
class TVELNamedObject;
class TVELUndoList;

bool SetAutoSizeCommand(TVELUndoList* undo, TDGControl& box, bool autoSize);
// Every box of the list.
bool SetTransparencyCommand(TVELUndoList* undo, const std::vector<TDGControl*>& boxes, bool transparent);
bool SetTextAlignmentCommand(TVELUndoList* undo, TDGTextAreaControl& area, uint8_t alignment);
// A text area or a group box; other shapes have no word wrap.
bool SetWordWrapCommand(TVELUndoList* undo, TDGObject& shape, bool wrap);
bool SetPaddingCommand(TVELUndoList* undo, TVELDiagram& diagram, TDGTextAreaControl& area, int32_t padding);
// The caption's place: position 0 top, 1 bottom; alignment 0 left, 1 right, 2 centre.
bool SetCaptionPlaceCommand(TVELUndoList* undo, TDGGroupBoxControl& box, uint8_t position, uint8_t alignment);
// Brings the box in front of the others on its diagram, or behind them.
bool SetStackingCommand(TVELUndoList* undo, TVELDiagram& diagram, TDGControl& box, bool toFront);
// Hides the line, out of the selection first.
bool HideConnectorCommand(TVELUndoList* undo, TDGConnector& line);
// Each line shown or hidden as its flag says.
bool SetLinesHiddenCommand(TVELUndoList* undo, const std::vector<std::pair<TDGConnector*, bool>>& lines);
bool FitEntityWidthCommand(TVELUndoList* undo, TDGEntityControl& box);
// The attributes (by identifier) the box leaves out, in the order given.
bool SetHiddenAttributesCommand(TVELUndoList* undo, TDGEntityControl& box, const std::vector<int32_t>& hidden);

// Adds the labels to (or takes them from) each object.
bool ChangeLabelsCommand(TVELUndoList* undo, const std::vector<TVELNamedObject*>& objects, const TStringList& labels,
                         bool add);
bool SetToDoCommand(TVELUndoList* undo, TVELNamedObject& object, const std::string& toDo);

// The diagram folders of the object browser; they live in no undo record.
// A name taken raises "Folder name is not unique."; an empty one does nothing.
bool AddDiagramFolderCommand(TVELUndoList* undo, TVELDiagrams& diagrams, const std::string& name);
bool RenameDiagramFolderCommand(TVELUndoList* undo, TVELDiagrams& diagrams, const std::string& oldName,
                                const std::string& newName);
bool DeleteDiagramFolderCommand(TVELUndoList* undo, TVELDiagrams& diagrams, const std::string& name);
// A diagram (or a folder, by its name) dropped on another diagram or folder of
// the browser; false, and nothing moved, when either is the main diagram.
bool MoveDiagramInBrowserCommand(TVELUndoList* undo, TVELDiagrams& diagrams, TVELDiagram* moved, TVELDiagram* target,
                                 const std::string& movedFolder, const std::string& targetFolder);

// Brings the entities in line with the attribute packages (the sync runs
// the model's own rules); the steps holding an entity it changed are
// forgotten, also when the sync fails part-way.
void SyncWithPackagesCommand(TVELUndoList* undo, TVELDataDictionary& model, const std::function<void()>& sync);
