#pragma once
// The edits of the main window's menus and of the project-wide windows that
// used to write into the project themselves: the diagram's background, the
// program's view options carried into every diagram, the display
// preferences and the package library's deletions. Each is a command of its
// own, so the undo list always describes the project it undoes: either the
// edit is one undo step, or (where no undo record can hold what it changes)
// the steps that hold a state it changed are forgotten, so that undoing an
// older step never silently puts an old value back.
#include <string>
#include <utility>
#include <vector>

#include "utils/zGraphicUtils.h"

class TVELDataDictionary;
class TVELDiagram;
class TVELDiagrams;
class TVELPackage;
class TVELPackageItem;
class TVELPackages;
class TVELUndoList;
struct TVELApplicationOptions;

// The diagram's background colour. It is no undo step: the steps that hold
// the diagram as it was are forgotten, so that undoing an older "edit
// diagram" never puts the old colour back. False when the colour is the
// diagram's already.
bool SetDiagramBackgroundCommand(TVELUndoList* undo, TVELDiagram& diagram, TColor color);

// The display settings of the Diagram menu, each the index of its item (a
// flag 0 or 1). No undo step, as the background colour; the shapes follow
// at once. False when the diagram had the value already.
enum class TVELDiagramDisplay {
  DisplayLevel, IndexesToDisplay, VisibleAttributes, EntityCaptionStyle, EntityLabelDisplayType, CaptionStyle,
  Notation, ShowPKIndicator, ShowFKIndicator, ShowNotNullIndicator, ShowIndexIndicator
};
bool SetDiagramDisplayCommand(TVELUndoList* undo, TVELDiagram& diagram, TVELDiagramDisplay setting, int value);

// The program's grid, snapping, shadow, page-line and auto-size options in
// every diagram. They are how this program shows the diagrams, no part of the
// project's text, so the undo list is left as it is.
void ApplyViewOptionsToDiagramsCommand(TVELDiagrams& diagrams, const TVELApplicationOptions& options);

// The display preferences (key, value) written, the diagrams redrawn with
// them and the shapes still in an old default colour given the new one. The
// preferences live in no undo record: no undo step, and the steps that hold a
// recoloured shape are forgotten. True when a value changed.
bool SetDisplayPreferencesCommand(TVELUndoList* undo, TVELDiagrams& diagrams,
                                  const std::vector<std::pair<std::string, std::string>>& values);

// The package gone from the library (its file too), or the item gone from its
// package (the package's file written), then the model brought in line with
// the library (SyncWithPackagesCommand: no undo step, the steps holding an
// entity it changed forgotten).
void DeletePackageCommand(TVELUndoList* undo, TVELDataDictionary& model, TVELPackages& packages,
                          TVELPackage& package);
void DeletePackageItemCommand(TVELUndoList* undo, TVELDataDictionary& model, TVELPackages& packages,
                              TVELPackage& package, TVELPackageItem& item);
// A new item in the package, for its editor; the library's file is untouched
// until the editor is accepted.
TVELPackageItem* AddPackageItemCommand(TVELPackage& package);
// The item of that name taken out of the package again (an editor cancelled
// on a new item); false when there is none.
bool RemovePackageItemNamedCommand(TVELPackage& package, const std::string& name);
