#include "ui/editors/zDiagramObjects.h"

#include <algorithm>
#include <set>

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "elements/zObjectTypes.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zSubCategory.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

bool IsDiagramCandidate(const TVELNamedObject* object) {
  return dynamic_cast<const TVELEntity*>(object) != nullptr || dynamic_cast<const TVELSubCategory*>(object) != nullptr;
}

}  // namespace

void AddObjectsToDiagram(const std::vector<TVELNamedObject*>& objects, TVELDiagram* source, TVELDiagram* target) {
  if (source == nullptr || target == nullptr || target->Diagrams == nullptr) return;
  std::vector<TDGObject*> shapes;
  for (TVELNamedObject* object : objects) {
    if (object == nullptr || target->ShapeOf(object) != nullptr) continue;
    if (TDGObject* shape = source->ShapeOf(object)) shapes.push_back(shape);
  }
  target->Diagrams->CopyShapesToDiagram(shapes, target);
}

void AddSelectedToDiagram(TVELDiagram* source, TVELDiagram* target) {
  if (source == nullptr || target == nullptr || target->Diagrams == nullptr) return;
  TVELObjectRefs selected;
  source->GetSelectedModelObjects(selected, true);
  std::vector<TVELNamedObject*> objects;
  for (TVELNamedObject* object : selected)
    if (IsDiagramCandidate(object)) objects.push_back(object);
  AddObjectsToDiagram(objects, source, target);
  target->Diagrams->EnforceMainDiagramRule();
}

std::vector<TVELNamedObject*> DiagramCandidates(const TVELDataDictionary& model) {
  TVELObjectRefs found;
  model.GetEntities(found);
  model.GetSubCategories(found);
  return {found.begin(), found.end()};
}

std::string DiagramItemText(const TVELNamedObject& object) {
  const auto* database = dynamic_cast<const TVELDatabaseObject*>(&object);
  if (database == nullptr) return object.GetName();
  return database->GetNonQuotedQualifiedName() + " [" + ObjectTypeDisplayName(database->ObjectType) + "]";
}

std::vector<TVELNamedObject*> ShownCandidates(const TVELDataDictionary& model, const TVELDiagram& diagram) {
  std::vector<TVELNamedObject*> shown;
  for (TVELNamedObject* object : DiagramCandidates(model))
    if (diagram.ShapeOf(object) != nullptr) shown.push_back(object);
  return shown;
}

void CheckDiagramName(const TVELDiagrams& diagrams, const TVELDiagram& diagram, std::string_view name,
                      std::string_view caption) {
  const std::string_view trimmed = TrimView(name);
  if (trimmed.empty()) throw EVELError(Fmt("%s may not be empty.", caption));
  if (!diagrams.IsNameFree(trimmed, &diagram)) throw EVELError(Fmt("%s is not unique.", caption));
}

void ApplyDiagramObjects(TVELDiagram& diagram, const std::vector<TVELNamedObject*>& marked,
                         const std::vector<TVELNamedObject*>& unmarked, TVELUndoList* undo) {
  auto record = [undo](auto&& recordOne) {
    if (undo != nullptr) recordOne(*undo);
  };
  std::set<TDGConnector*> recorded;
  for (auto it = unmarked.rbegin(); it != unmarked.rend(); ++it) {
    TDGObject* shape = diagram.ShapeOf(*it);
    if (shape == nullptr) continue;
    // The main-diagram rule drops the connectors left with one end; they are
    // recorded here, while their ends still stand, so an undo routes them again.
    if (auto* control = dynamic_cast<TDGControl*>(shape)) {
      std::vector<TDGConnector*> connectors;
      control->GetConnectors(connectors);
      for (TDGConnector* connector : connectors)
        if (recorded.insert(connector).second) record([&](TVELUndoList& u) { u.RecordDeleted(connector); });
    }
    record([&](TVELUndoList& u) { u.RecordDeleted(shape); });
    shape->Delete();
  }

  std::vector<TVELNamedObject*> added;
  for (TVELNamedObject* object : marked)
    if (object != nullptr && diagram.ShapeOf(object) == nullptr) added.push_back(object);
  const std::vector<TDGConnector*> before = diagram.Connectors();
  TVELDiagrams* diagrams = diagram.Diagrams;
  if (diagrams != nullptr) {
    AddObjectsToDiagram(added, diagrams->GetMainDiagram(), &diagram);
    diagrams->EnforceMainDiagramRule();
  }
  for (TVELNamedObject* object : added)
    if (TDGObject* shape = diagram.ShapeOf(object)) record([&](TVELUndoList& u) { u.RecordCreated(shape); });
  const std::set<TDGConnector*> old(before.begin(), before.end());
  for (TDGConnector* connector : diagram.Connectors())
    if (!old.contains(connector)) record([&](TVELUndoList& u) { u.RecordCreated(connector); });
  diagram.Repaint();
}

bool EditDiagramCommand(TVELUndoList& undo, TVELDiagram& diagram, const std::function<bool()>& show) {
  TVELUndoTransaction action(undo, "edit diagram");
  undo.RecordModified(&diagram);
  const bool accepted = show();
  action.KeepIf(accepted);
  return accepted;
}

void ApplyDiagramObjects(TVELDiagram& diagram, const std::vector<TVELNamedObject*>& marked,
                         const std::vector<TVELNamedObject*>& unmarked) {
  ApplyDiagramObjects(diagram, marked, unmarked, AppContext().UndoList);
}
