#pragma once
// Which entities and sub-categories a diagram shows, and its name, changed
// without widgets: the diagram properties window hands its marks here, and
// the main window copies selected shapes between diagrams through the same
// routines. Shapes come from another diagram, so an object keeps the look it
// has there.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TVELDataDictionary;
class TVELDiagram;
class TVELDiagrams;
class TVELNamedObject;
class TVELUndoList;

// The objects target does not show yet get a copy of their shape on source;
// objects without a shape there are passed over.
void AddObjectsToDiagram(const std::vector<TVELNamedObject*>& objects, TVELDiagram* source, TVELDiagram* target);
// The entities and sub-categories selected on source go to target, and the
// connections between shown objects follow by the main-diagram rule.
void AddSelectedToDiagram(TVELDiagram* source, TVELDiagram* target);

// What a diagram can be made to show: the model's entities, then its
// sub-categories, each sorted by identifier.
std::vector<TVELNamedObject*> DiagramCandidates(const TVELDataDictionary& model);
// "<qualified name> [<kind>]", the check list's text of a candidate.
std::string DiagramItemText(const TVELNamedObject& object);
// The candidates the diagram shows.
std::vector<TVELNamedObject*> ShownCandidates(const TVELDataDictionary& model, const TVELDiagram& diagram);

// Raises "<caption> may not be empty." for a blank name and "<caption> is not
// unique." when another diagram bears it in any letter case.
void CheckDiagramName(const TVELDiagrams& diagrams, const TVELDiagram& diagram, std::string_view name,
                      std::string_view caption);

// Makes the diagram show exactly the marked objects among marked and
// unmarked: shapes of unmarked ones go (with the connectors that hung on
// them), marked ones come from the main diagram. Every shape that goes or
// comes is recorded in the open action of undo, when one is given.
void ApplyDiagramObjects(TVELDiagram& diagram, const std::vector<TVELNamedObject*>& marked,
                         const std::vector<TVELNamedObject*>& unmarked, TVELUndoList* undo);
// The same, recorded in the open action of the project's undo list.
void ApplyDiagramObjects(TVELDiagram& diagram, const std::vector<TVELNamedObject*>& marked,
                         const std::vector<TVELNamedObject*>& unmarked);

// "edit diagram": the diagram's properties are recorded, show runs, and the
// action is kept only when show accepted; a raise drops it and goes on.
bool EditDiagramCommand(TVELUndoList& undo, TVELDiagram& diagram, const std::function<bool()>& show);
