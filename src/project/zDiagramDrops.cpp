/*
 * Turns drops and the occurrence list into changes of diagrams, each inside one undo transaction.
 * Entity shapes are copied from the main diagram, so an object without a shape there cannot be
 * copied elsewhere. Packages give their attributes to a new or an existing entity. ClassifyDrop
 * only names the outcome and changes nothing; the commands do the work.
 */
#include "project/zDiagramDrops.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "project/zObjectEditing.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "utils/zError.h"

namespace {

}  // namespace

namespace {

// Null both when the project has no main diagram and when that diagram has no shape of the object,
// so callers need one test only.
TDGObject* MainDiagramShapeOf(TVELProject& project, TVELNamedObject& object) {
  TVELDiagram* main = project.Diagrams.GetMainDiagram();
  return main != nullptr ? main->ShapeOf(&object) : nullptr;
}

// The main-diagram shape copied onto the diagram, recorded in the open action.
bool CopyMainShapeInAction(TVELProject& project, TVELUndoList& undo, TDGObject& original, TVELDiagram& diagram,
                           int32_t left, int32_t top) {
  TDGObject* copy = project.Diagrams.CopyShapeToDiagram(&original, &diagram);
  if (copy == nullptr) return false;
  // Only controls have bounds to place; the copy keeps its own width and height.
  if (auto* control = dynamic_cast<TDGControl*>(copy)) {
    control->SetBounds(left, top, control->Width, control->Height);
    control->Invalidate();
  }
  undo.RecordCreated(copy);
  project.Diagrams.EnforceMainDiagramRule();
  return true;
}

}  // namespace

bool AddEntityToDiagramCommand(TVELProject& project, TVELUndoList& undo, TVELEntity& entity, TVELDiagram& diagram,
                               int32_t left, int32_t top) {
  // Both refusals come before the transaction opens, so a refused drop starts no undo action.
  if (diagram.ContainsObjectID(entity.ID)) return false;
  TDGObject* original = MainDiagramShapeOf(project, entity);
  if (original == nullptr) return false;
  TVELUndoTransaction scope(undo, "add object to diagram");
  return CopyMainShapeInAction(project, undo, *original, diagram, left, top);
}

bool ManageDiagramOccurrencesCommand(TVELProject& project, TVELUndoList& undo, TVELNamedObject& object,
                                     const std::vector<std::string>& chosen) {
  TDGObject* original = MainDiagramShapeOf(project, object);
  // Null when there is no main shape or it is not a control; the loop can then remove shapes but
  // not copy any.
  const auto* mainBox = dynamic_cast<const TDGControl*>(original);
  TVELUndoTransaction scope(undo, "manage occurrences in diagrams");
  bool changed = false;
  for (int i = 0; i < project.Diagrams.Count(); ++i) {
    TVELDiagram* diagram = project.Diagrams.Get(i);
    // The main diagram always shows the object.
    if (diagram->IsMainDiagram) continue;
    // Names are compared exactly, and an empty list takes the object off every diagram but the
    // main one.
    if (std::find(chosen.begin(), chosen.end(), diagram->Name) == chosen.end()) {
      if (TDGObject* shape = diagram->FindObjectByID(object.ID)) {
        DeleteShapesInAction(project, undo, *diagram, {shape});
        changed = true;
      }
    } else if (dynamic_cast<TVELEntity*>(&object) != nullptr && mainBox != nullptr &&
               !diagram->ContainsObjectID(object.ID)) {
      // The copy stands left of the "||" on purpose: with "changed" first, one earlier change
      // would short-circuit the expression and skip all later copies.
      changed = CopyMainShapeInAction(project, undo, *original, *diagram, mainBox->Left, mainBox->Top) || changed;
    }
  }
  return changed;
}

TVELEntity* AddPackageEntityCommand(TVELProject& project, TVELUndoList& undo, const TVELPackage& package,
                                    TVELDiagram& diagram, int32_t left, int32_t top) {
  TVELUndoTransaction scope(undo, "Add entity to diagram: ");
  auto* entity =
      dynamic_cast<TVELEntity*>(project.AddObjectToDiagram(TVELObjectType::Entity, &diagram, left, top, -1, -1));
  if (entity == nullptr) return nullptr;
  // Recorded before the attributes come: undoing the creation takes them along.
  undo.RecordCreated(entity);
  // The shapes made along with the entity are objects of their own and are recorded beside it.
  for (TDGObject* shape : entity->DiagramShapes) undo.RecordCreated(shape);
  // The name exists only once the entity does, so the description is completed here.
  scope.Describe("Add entity to diagram: " + entity->GetName());
  std::vector<TVELAttribute*> added;
  package.AddAttributesToEntity(*entity, added);
  entity->DoChange();
  return entity;
}

void ApplyPackageToEntityCommand(TVELProject& project, TVELUndoList& undo, const TVELPackage& package,
                                 TVELEntity& entity, bool inherit) {
  // Checked before the transaction opens and before the entity is touched.
  if (package.IsUsedByEntity(entity))
    throw EVELError("Attribute package \"" + package.GetName() + "\" already used in this entity.");
  TVELUndoTransaction scope(undo, "apply attribute package");
  undo.RecordModified(&entity);
  std::vector<TVELAttribute*> added;
  if (inherit) package.LinkAttributesToEntity(entity, added);
  else package.AddAttributesToEntity(entity, added);
  // Runs after the attributes are in and before the orphan check, so that check sees the repaired
  // relationships.
  project.DataDictionary.RepairRelationships();
  CheckOrphanedRelationships(project, undo);
  entity.DoChange();
}

// The kind decides first, then the shape: over a text area "package" gives NewPackageEntity but
// "entity" gives Nothing, and a kind not tested here, such as "view", gives Nothing everywhere.
TDropOutcome ClassifyDrop(const std::string& kind, const TDGObject* shapeUnder) {
  const bool onEntity = shapeUnder != nullptr && dynamic_cast<const TVELEntity*>(shapeUnder->ModelObject) != nullptr;
  if (kind == "package") return onEntity ? TDropOutcome::ApplyPackage : TDropOutcome::NewPackageEntity;
  if (kind == "entity") {
    if (onEntity) return TDropOutcome::EntityOnEntity;
    if (shapeUnder == nullptr) return TDropOutcome::AddEntity;
  }
  return TDropOutcome::Nothing;
}
