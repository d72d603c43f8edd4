/*
 * Carries out edits of a data model and its diagrams as undoable steps. A command usually opens a
 * TVELUndoTransaction, changes the project, tells the undo list what was created, modified or
 * deleted, and uses KeepIf to say whether the step stays. Creations are recorded once the object
 * and its shapes exist; modifications and deletions are recorded before the change, while the old
 * state can still be read. Helpers that take the undo list without opening a transaction rely on
 * the caller's open action, so several can share one step. Editors and cascading deletions may
 * remove objects in between, so roll-backs and deletion loops look them up again by identifier.
 */
#include "project/zObjectEditing.h"

#include <algorithm>
#include <climits>
#include <set>

#include "diagram/dgConnectorEnds.h"
#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "model/zAttribute.h"
#include "model/zConnectionLink.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zTextArea.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"
#include "utils/zCaseFold.h"

namespace {

// Takes the shapes the object has at the moment of the call, so it must run after
// AddObjectToDiagram; a shape made later is not covered. Null is let through, which
// ConnectWithSubCategory uses for the connection it adds.
void RecordCreatedWithShapes(TVELUndoList& undo, TVELNamedObject* object) {
  if (object == nullptr) return;
  undo.RecordCreated(object);
  for (TDGObject* shape : object->DiagramShapes) undo.RecordCreated(shape);
}

// A shape without a model object counts as no sub-category, because the cast of null gives null;
// ModelObjectOf is where such a shape raises.
bool IsSubCategoryShape(const TDGObject& shape) {
  return dynamic_cast<const TVELSubCategory*>(shape.ModelObject) != nullptr;
}

// Turns a missing model object into an error, so callers can read the identifier or name without a
// check of their own.
TVELNamedObject* ModelObjectOf(const TDGObject& shape) {
  if (shape.ModelObject == nullptr) throw EVELError("The shape shows no model object.");
  return shape.ModelObject;
}

// Keeps two failures apart: nothing created raises here, while an object that is not a
// TVELRelationship comes back as null for the caller to judge.
TVELRelationship* AddConnectionObject(TVELProject& project, TVELDiagram& diagram, TVELObjectType kind,
                                      int32_t parentID, int32_t childID) {
  TVELNamedObject* object = project.AddObjectToDiagram(kind, &diagram, 0, 0, parentID, childID);
  if (object == nullptr) throw EVELError("The connection could not be created.");
  return dynamic_cast<TVELRelationship*>(object);
}

// The relationship with its foreign-key attributes; one that would close a
// cycle of identifying relationships goes again and the error ends the
// gesture.
TVELRelationship* MakeRelationship(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                                   TVELRelationshipType type, int32_t parentID, int32_t childID) {
  TVELDataDictionary& model = project.DataDictionary;
  // Recorded before anything is added, because CreateMissingFKAttributes further down may change
  // the child. An identifier that names no entity is skipped.
  if (auto* child = dynamic_cast<TVELEntity*>(model.FindByID(childID))) undo.RecordModified(child);
  TVELRelationship* relationship =
      AddConnectionObject(project, diagram, TVELObjectType::Relationship, parentID, childID);
  if (relationship == nullptr) throw EVELError("The relationship could not be created.");
  // Set before the cycle test, which is about identifying relationships and so has to see the
  // final type.
  relationship->RelationshipType = type;
  if (relationship->CreatesIdentifyingCycle()) {
    // RecordCreatedWithShapes has not run yet, so the relationship can go again without leaving a
    // creation record that points to it.
    model.DeleteObject(relationship);
    throw EVELError("Recursive relationship.");
  }
  RecordCreatedWithShapes(undo, relationship);
  relationship->CreateMissingFKAttributes();
  relationship->DoChange();
  relationship->DoNameChange();
  SpreadConnectorEnds(project, relationship->ID);
  return relationship;
}

// A connector is no TDGControl and has no bounds to compute with, so it raises here before a
// caller does arithmetic on Left and Width.
TDGControl* BoxOf(TDGObject& shape) {
  auto* control = dynamic_cast<TDGControl*>(&shape);
  if (control == nullptr) throw EVELError("Only boxes can be connected.");
  return control;
}

// Nothing here stops parent and child from being the same shape; for an identifying relationship
// the cycle test in MakeRelationship then decides.
void ConnectWithRelationship(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, bool nonIdentifying,
                             TDGObject& parent, TDGObject& child) {
  if (IsSubCategoryShape(parent) || IsSubCategoryShape(child))
    throw EVELError(
        "Unable to create a relationship with a subcategory as parent or child. Use the subcategory tool to create "
        "such a relationship.");
  MakeRelationship(project, undo, diagram,
                   nonIdentifying ? TVELRelationshipType::NonIdentifying : TVELRelationshipType::Identifying,
                   ModelObjectOf(parent)->ID, ModelObjectOf(child)->ID);
  project.DataDictionary.RepairRelationships();
  project.Diagrams.EnforceMainDiagramRule();
}

// Works in two ways. From an entity it makes a new sub-category between the two shapes, links the
// entity to it, and then relates the sub-category to the target. From an existing sub-category it
// adds just that last relationship, so further children can hang on one sub-category.
void ConnectWithSubCategory(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, TDGObject& source,
                            TDGObject& target) {
  if (IsSubCategoryShape(target)) throw EVELError("Unable to create a relationship with a subcategory as child.");
  if (&source == &target) throw EVELError("Self referencing subcategory not allowed.");
  int32_t parentID = ModelObjectOf(source)->ID;
  if (!IsSubCategoryShape(source)) {
    // Both boxes are fetched before the sub-category is created, so a shape that is no box raises
    // while the model is still unchanged.
    const TDGControl* from = BoxOf(source);
    const TDGControl* to = BoxOf(target);
    TVELNamedObject* subCategory =
        project.AddObjectToDiagram(TVELObjectType::SubCategory, &diagram, 0, 0, -1, -1);
    if (subCategory == nullptr) throw EVELError("The subcategory could not be created.");
    subCategory->AOID = parentID;
    if (auto* box = dynamic_cast<TDGControl*>(diagram.ShapeOf(subCategory))) {
      // The mean of the two box centres becomes the new box's corner. With Left 100 and Width 80
      // against Left 300 and Width 60, the centres are 140 and 330, and Left becomes 470 / 2 =
      // 235.
      box->Left = (from->Left + from->Width / 2 + to->Left + to->Width / 2) / 2;
      box->Top = (from->Top + from->Height / 2 + to->Top + to->Height / 2) / 2;
      // Runs before the recording below, so that a main-diagram shape it adds to the object is
      // among the shapes recorded.
      project.Diagrams.EnsureOnMainDiagram(box);
    }
    RecordCreatedWithShapes(undo, subCategory);
    TVELNamedObject* connection = project.AddObjectToDiagram(TVELObjectType::SubCategoryConnection, &diagram, 0, 0,
                                                              parentID, subCategory->ID);
    RecordCreatedWithShapes(undo, connection);
    // From here on the new sub-category, not the source entity, is the parent of the relationship
    // to the target.
    parentID = subCategory->ID;
  }
  MakeRelationship(project, undo, diagram, TVELRelationshipType::SubCategory, parentID, ModelObjectOf(target)->ID);
}

// Resolves the many-to-many link into a new entity between the two, which becomes the child of an
// identifying relationship from each side. The entity must exist first, since both relationships
// need its identifier.
void ConnectManyToMany(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, TDGObject& source,
                       TDGObject& target) {
  if (IsSubCategoryShape(source) || IsSubCategoryShape(target))
    throw EVELError("Unable to create a many to many relationship with a subcategory as child or parent.");
  // Foreign-key attributes are always made anew, whatever the user chose.
  uint8_t& resolution = AppContext().Relationships.NameConflictResolution;
  const uint8_t savedResolution = resolution;
  // resolution is a reference into the application-wide settings, so the change reaches the code
  // that creates the attributes. The guard puts the user's value back on a normal return and also
  // when one of the calls below throws.
  const TScopeExit restore([&resolution, savedResolution] { resolution = savedResolution; });
  resolution = 1;

  const TDGControl* from = BoxOf(source);
  const TDGControl* to = BoxOf(target);
  int32_t left = 0, top = 0;
  // For a shape connected to itself the average would land exactly on the box, so the entity is
  // shifted instead: a box at 200, 150 gives 190, 140. For two boxes the corners are averaged:
  // Left 100 and 300 give 200.
  if (from == to) {
    left = from->Left - 10;
    top = from->Top - 10;
  } else {
    left = (from->Left + to->Left) / 2;
    top = (from->Top + to->Top) / 2;
  }
  TVELNamedObject* sourceObject = ModelObjectOf(source);
  TVELNamedObject* targetObject = ModelObjectOf(target);
  TVELDataDictionary& model = project.DataDictionary;
  // Settled before the entity is added, so the new entity cannot compete for its own name. Objects
  // named Order and Item ask for "Order_Item", and GetUniqueName has the last word.
  const std::string name =
      model.GetUniqueName(sourceObject->GetName() + "_" + targetObject->GetName(), false, nullptr);
  TVELNamedObject* entity = project.AddObjectToDiagram(TVELObjectType::Entity, &diagram, left, top, -1, -1);
  if (entity == nullptr) throw EVELError("The entity could not be created.");
  entity->SetName(name);
  RecordCreatedWithShapes(undo, entity);
  // The new entity is the child both times. When a shape is connected to itself, the two
  // relationships share the same parent.
  MakeRelationship(project, undo, diagram, TVELRelationshipType::Identifying, sourceObject->ID, entity->ID);
  MakeRelationship(project, undo, diagram, TVELRelationshipType::Identifying, targetObject->ID, entity->ID);
}

// Every entity, connection and sub-category of any diagram onto the main one.
void EnsureAllOnMainDiagram(TVELProject& project) {
  project.DataDictionary.RepairRelationships();
  // The counts are read again on each turn, because EnsureOnMainDiagram may add shapes to a
  // diagram that this same loop walks.
  for (int i = 0; i < project.Diagrams.Count(); ++i) {
    TVELDiagram* diagram = project.Diagrams.Get(i);
    for (int c = 0; c < diagram->ControlCount(); ++c) project.Diagrams.EnsureOnMainDiagram(diagram->GetControl(c));
    // Connectors come second, when the boxes of this diagram have already been through
    // EnsureOnMainDiagram.
    for (int c = 0; c < diagram->ConnectorCount(); ++c)
      project.Diagrams.EnsureOnMainDiagram(diagram->GetConnector(c));
  }
}

// The "before" half of a comparison: LoadTextInAction takes this set ahead of the load, and
// RecordLoadedObjects later treats an identifier not found in it as new.
std::set<int32_t> ModelIDs(const TVELDataDictionary& model) {
  std::set<int32_t> ids;
  for (const TVELNamedObject* object : model) ids.insert(object->ID);
  return ids;
}

// Records what a load added to the model since the identifiers were taken.
void RecordLoadedObjects(TVELUndoList& undo, TVELDataDictionary& model, const std::set<int32_t>& before) {
  // With 3 and 7 known before and 3, 7 and 12 in the model now, only 12 and its shapes are
  // recorded as created.
  for (TVELNamedObject* object : model)
    if (before.count(object->ID) == 0) RecordCreatedWithShapes(undo, object);
}

}  // namespace

void SpreadConnectorEnds(TVELProject& project, int32_t id) {
  for (int i = 0; i < project.Diagrams.Count(); ++i) {
    auto* connector = dynamic_cast<TDGConnector*>(project.Diagrams.Get(i)->FindObjectByID(id));
    // A diagram that does not show the connection yields null, and a connector with a free end
    // lacks a second box to spread over. Both are passed over and the search goes on with the next
    // diagram.
    if (connector == nullptr || connector->FromControl == nullptr || connector->ToControl == nullptr) continue;
    DistributeConnectorEnds(*connector);
    connector->Changed();
  }
}

std::string AddObjectDescription(TVELObjectType kind) {
  return "add " + LowerCase(ObjectTypeDisplayName(kind));
}

// Runs in two phases. The object is made and recorded in an action that closes before the editor
// is called, so the editor runs outside this transaction. KeepIf can no longer drop the step by
// then, which is why a refusal removes the object and the action by hand.
TVELNamedObject* AddModelObjectCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                                       TVELObjectType kind, int32_t left, int32_t top,
                                       const TNewObjectEditor& editor) {
  // Tested before a transaction opens, so a kind that is not accepted leaves the undo list
  // untouched. Stamps and connections have commands of their own.
  switch (kind) {
    case TVELObjectType::Entity:
    case TVELObjectType::TextArea:
    case TVELObjectType::SubCategory:
    case TVELObjectType::Groupbox:
      break;
    default:
      return nullptr;
  }
  TVELNamedObject* object = nullptr;
  TVELUndoAction* action = nullptr;
  {
    TVELUndoTransaction scope(undo, AddObjectDescription(kind));
    scope.KeepIf(true);
    // Fetched while the action is open and kept, because takeBack has to name this very action
    // after the scope has closed.
    action = undo.GetAction(0);
    object = project.AddObjectToDiagram(kind, &diagram, left, top, -1, -1);
    if (object == nullptr) {
      scope.KeepIf(false);
      return nullptr;
    }
    RecordCreatedWithShapes(undo, object);
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) entity->NewlyAdded = true;
  }
  // A cancelled new object leaves no trace: neither the object nor its step;
  // an editor that failed leaves none either, and its error goes on.
  const int32_t id = object->ID;
  // The lookup by identifier matters because the editor may have deleted the object already, and
  // the pointer would then dangle. The deletion itself needs no record, since the action holding
  // the creation goes too.
  auto takeBack = [&] {
    if (TVELNamedObject* still = project.DataDictionary.FindByID(id)) project.DataDictionary.DeleteObject(still);
    undo.DeleteAction(action);
  };
  try {
    if (editor(*object)) return object;
  } catch (...) {
    takeBack();
    throw;
  }
  takeBack();
  return nullptr;
}

TVELNamedObject* AddStampCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, int32_t centerX,
                                 int32_t centerY) {
  TVELUndoTransaction scope(undo, "add stamp");
  // Decided up front, so an error thrown further down keeps the step and the recorded stamp can
  // still be undone. Only a missing stamp reverses it.
  scope.KeepIf(true);
  TVELNamedObject* object = project.AddObjectToDiagram(TVELObjectType::Stamp, &diagram, 0, 0, -1, -1);
  auto* stamp = dynamic_cast<TVELStamp*>(object);
  if (stamp == nullptr) {
    scope.KeepIf(false);
    return nullptr;
  }
  RecordCreatedWithShapes(undo, stamp);
  // Emptied first, so the stamp shows exactly the seven fields below in this order, whatever it
  // was created with.
  stamp->Properties.clear();
  for (const char* field :
       {"Project Name", "Created", "Modified", "Author", "Copyright", "Target DBMS", "Diagram Name"})
    stamp->Properties.emplace_back(field);
  if (auto* box = dynamic_cast<TDGControl*>(diagram.ShapeOf(stamp))) {
    box->SetBounds(centerX, centerY, 20, 20);
    box->Changed();
  }
  // Comes after the field names are in place, since those are what the project's values are filled
  // in for.
  project.UpdateStamps();
  return stamp;
}

void ConnectShapesCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, TConnectTool tool,
                          TDGObject& source, TDGObject& target) {
  TVELUndoTransaction scope(undo, "add relationship");
  scope.KeepIf(true);
  switch (tool) {
    case TConnectTool::Identifying:
    case TConnectTool::NonIdentifying:
      // These two tools return at once, because ConnectWithRelationship has already repaired the
      // relationships and enforced the main-diagram rule. The other two break out to the full pass
      // at the end, which an error skips.
      ConnectWithRelationship(project, undo, diagram, tool == TConnectTool::NonIdentifying, source, target);
      return;
    case TConnectTool::SubCategory:
      ConnectWithSubCategory(project, undo, diagram, source, target);
      break;
    case TConnectTool::ManyToMany:
      ConnectManyToMany(project, undo, diagram, source, target);
      break;
  }
  EnsureAllOnMainDiagram(project);
}

// Only records; the caller must delete the object afterwards, because links and shapes are read
// from the live model here. Deleting entity 5 with a link from 5 to 9 records the link's shapes,
// the link, entity 9 as modified, then the shapes of 5 and 5 itself.
void RecordModelObjectDeletion(TVELProject& project, TVELUndoList& undo, TVELNamedObject& object) {
  TVELDataDictionary& model = project.DataDictionary;
  for (TVELNamedObject* other : model) {
    const TVELConnectionLink* link = other->AsConnectionLink();
    // The object itself may be a connection; it is left to the end of the method so that it is not
    // recorded twice.
    if (link == nullptr || other == &object) continue;
    if (link->GetParentObjectID() != object.ID && link->GetChildObjectID() != object.ID) continue;
    for (TDGObject* shape : other->DiagramShapes) undo.RecordDeleted(shape);
    undo.RecordDeleted(other);
    // When the child end is the object being deleted, as with an incoming or self-referencing
    // link, it must not be recorded as modified: its deletion record follows below.
    if (auto* child = dynamic_cast<TVELEntity*>(model.FindByID(link->GetChildObjectID())); child && child != &object)
      undo.RecordModified(child);
  }
  // Deleting a connection on its own can still take foreign-key attributes from the entity at its
  // child end, so that entity's old state is saved too.
  if (const TVELConnectionLink* link = object.AsConnectionLink())
    if (auto* child = dynamic_cast<TVELEntity*>(model.FindByID(link->GetChildObjectID())))
      undo.RecordModified(child);
  for (TDGObject* shape : object.DiagramShapes) undo.RecordDeleted(shape);
  undo.RecordDeleted(&object);
}

bool DeleteObjectsCommand(TVELProject& project, TVELUndoList& undo, const std::vector<int32_t>& ids,
                          std::string_view description) {
  TVELUndoTransaction scope(undo, std::string(description));
  scope.KeepIf(false);
  TVELDataDictionary& model = project.DataDictionary;
  bool deleted = false;
  // An identifier listed twice does no harm: the second lookup finds nothing and the loop moves
  // on.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    // A cascade may have taken this one along already.
    TVELNamedObject* object = model.FindByID(*it);
    if (object == nullptr) continue;
    RecordModelObjectDeletion(project, undo, *object);
    model.DeleteObject(object);
    deleted = true;
    // Set after each deletion rather than once at the end, so that an error on a later object
    // still keeps the step for those already gone.
    scope.KeepIf(true);
  }
  // Once for the whole batch, and not at all when nothing was removed.
  if (deleted) model.RepairRelationships();
  return deleted;
}

bool DeleteShapesFromDiagramCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                                    const std::vector<TDGObject*>& shapes) {
  TVELUndoTransaction scope(undo, "delete object(s)");
  scope.KeepIf(false);
  std::vector<TDGObject*> going;
  for (TDGObject* shape : shapes) {
    if (shape == nullptr || shape->Panel != &diagram) continue;
    // The size is that of the incoming list, not of the filtered one. A connector given alone is
    // accepted; given together with a box it is left out here, and goes only if one of its end
    // boxes goes.
    if (shapes.size() > 1 && dynamic_cast<TDGControl*>(shape) == nullptr) continue;
    if (shape->ModelObject == nullptr || !diagram.ContainsObjectID(shape->ModelObject->ID)) continue;
    going.push_back(shape);
  }
  // Leaves with KeepIf still false, so a request in which no shape qualifies adds no undo step.
  if (going.empty()) return false;
  DeleteShapesInAction(project, undo, diagram, going);
  scope.KeepIf(true);
  return true;
}

void DeleteShapesInAction(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                          const std::vector<TDGObject*>& going) {
  // Connectors whose end box goes leave with it: their records come first so
  // that the undo finds both boxes before it puts a connector back.
  for (int i = 0; i < diagram.ConnectorCount(); ++i) {
    TDGConnector* connector = diagram.GetConnector(i);
    for (TDGObject* shape : going)
      if (connector->FromControl == shape || connector->ToControl == shape) {
        undo.RecordDeleted(connector);
        // One record per connector, even when both of its boxes are going.
        break;
      }
  }
  for (TDGObject* shape : going) undo.RecordDeleted(shape);
  // Cleared before the shapes are deleted, so the selection does not hold on to shapes that are
  // about to go.
  diagram.Selection().Clear();
  for (TDGObject* shape : going) shape->Delete();
  project.Diagrams.EnforceMainDiagramRule();
}

namespace {

// The text loaded onto the diagram in one kept action that records every
// object it brought in, also when the load stopped part-way.
void LoadTextInAction(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, std::string_view body,
                      bool rebind, std::string description) {
  TVELUndoTransaction scope(undo, std::move(description));
  scope.KeepIf(true);
  const std::set<int32_t> before = ModelIDs(project.DataDictionary);
  try {
    project.PasteFromText(body, &diagram, rebind);
  } catch (...) {
    // Recorded before the error travels on, while the transaction is still open; once the scope
    // has closed, these objects could no longer join the step.
    RecordLoadedObjects(undo, project.DataDictionary, before);
    throw;
  }
  RecordLoadedObjects(undo, project.DataDictionary, before);
}

}  // namespace

void PasteObjectsCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, std::string_view body) {
  // Returns before a transaction opens, so an empty body leaves no empty step behind.
  if (body.empty()) return;
  LoadTextInAction(project, undo, diagram, body, true, "paste objects");
}

void DuplicateObjectsCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram, std::string_view body,
                             bool withUndo) {
  if (body.empty()) return;
  // Without undo the text is loaded with no transaction and no records made here; a caller who
  // wants it undoable has to record the new objects itself.
  if (withUndo)
    LoadTextInAction(project, undo, diagram, body, false, "duplicate object(s)");
  else
    project.PasteFromText(body, &diagram, false);
}

// Finds the smallest left and top first, then adds one common offset, so distances between shapes
// stay the same. With a minimum of 250, 40 the offset is -240, -30, and a box at 300, 90 ends at
// 60, 60.
void MoveShapesToOrigin(TVELDiagram& diagram) {
  diagram.Selection().Clear();
  int32_t minLeft = INT32_MAX, minTop = INT32_MAX;
  for (int i = 0; i < diagram.ControlCount(); ++i) {
    const TDGControl* control = diagram.GetControl(i);
    minLeft = std::min(minLeft, control->Left);
    minTop = std::min(minTop, control->Top);
  }
  // Points count as well as boxes, because a connector may be routed further left or higher than
  // any box.
  for (int i = 0; i < diagram.ConnectorCount(); ++i)
    for (const auto& point : diagram.GetConnector(i)->Points) {
      minLeft = std::min(minLeft, point->X);
      minTop = std::min(minTop, point->Y);
    }
  // The start value survives only when there is neither a box nor a connector point; without this
  // return the offset would be computed from INT32_MAX.
  if (minLeft == INT32_MAX) return;
  const int32_t dx = 10 - minLeft, dy = 10 - minTop;
  if (dx == 0 && dy == 0) return;
  for (int i = 0; i < diagram.ControlCount(); ++i) {
    TDGControl* control = diagram.GetControl(i);
    control->Left += dx;
    control->Top += dy;
  }
  for (int i = 0; i < diagram.ConnectorCount(); ++i)
    for (const auto& point : diagram.GetConnector(i)->Points) {
      point->X += dx;
      point->Y += dy;
    }
}

// An empty result does not prove that several shapes were passed: no shapes, a single null one, or
// one whose object is no TVELDatabaseObject give the same.
std::string DescribeShapes(const std::vector<TDGObject*>& shapes) {
  if (shapes.size() != 1 || shapes.front() == nullptr) return {};
  const auto* object = dynamic_cast<const TVELDatabaseObject*>(shapes.front()->ModelObject);
  if (object == nullptr) return {};
  return ObjectTypeDisplayName(object->ObjectType) + " \"" + object->GetName() + "\"";
}

int AskDeleteScope(std::string_view description, std::string_view diagramName) {
  const std::string question =
      description.empty()
          ? "Do you want to delete the selected entities(s) from your model or only from diagram " +
                std::string(diagramName) + "?"
          : "Do you want to delete " + std::string(description) + " from your model or only from diagram " +
                std::string(diagramName) + "?";
  // Buttons and captions pair up by position, and DeleteShapesCommand acts on the result.
  // Reordering one list without the other would turn a removal from the diagram into a deletion
  // from the model.
  return ShowDialog("mbYes,mbNo,mbCancel", "+Delete from &Diagram,&Delete from &Project,&Cancel", question,
                    dkQuestion);
}

std::vector<TDGObject*> ShapesToDelete(const TVELDiagram& diagram, TDGObject* clicked) {
  if (clicked != nullptr) return {clicked};
  const TDGSelection& selection = diagram.Selection();
  std::vector<TDGObject*> shapes = selection.Items();
  for (int i = 0; i < diagram.ConnectorCount(); ++i) {
    TDGConnector* connector = diagram.GetConnector(i);
    // With boxes A and B selected, the connector between them is added, while one from A to an
    // unselected C is not. Connectors already selected are skipped so that they are not listed
    // twice.
    if (!selection.Contains(connector) && connector->FromControl && connector->ToControl &&
        selection.Contains(connector->FromControl) && selection.Contains(connector->ToControl))
      shapes.push_back(connector);
  }
  return shapes;
}

namespace {

// Two shapes of one object yield its identifier twice; DeleteObjectsCommand no longer finds the
// object the second time and skips it.
bool DeleteShapesFromProject(TVELProject& project, TVELUndoList& undo, const std::vector<TDGObject*>& shapes) {
  std::vector<int32_t> ids;
  for (const TDGObject* shape : shapes)
    if (shape->ModelObject != nullptr) ids.push_back(shape->ModelObject->ID);
  return DeleteObjectsCommand(project, undo, ids, "delete object(s)");
}

}  // namespace

// Every question comes before a transaction opens, so a refusal does not touch the undo list.
// confirm is called without a test for emptiness and must hold a callable; the shapes must not be
// null.
bool DeleteShapesCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                         const std::vector<TDGObject*>& shapes, const TConfirmDeletion& confirm) {
  if (shapes.empty()) return false;
  if (diagram.IsMainDiagram) {
    if (!confirm(DescribeShapes(shapes))) return false;
    return DeleteShapesFromProject(project, undo, shapes);
  }
  std::vector<TDGObject*> entities, others;
  // A shape without a model object falls among the others. With an entity and a text area
  // selected, only the entity reaches the question and the deletion below.
  for (TDGObject* shape : shapes)
    (dynamic_cast<const TVELEntity*>(shape->ModelObject) ? entities : others).push_back(shape);
  if (entities.empty()) {
    if (!confirm(DescribeShapes(others))) return false;
    return DeleteShapesFromProject(project, undo, others);
  }
  switch (AskDeleteScope(DescribeShapes(entities), diagram.Name)) {
    case mrYes:
      return DeleteShapesFromDiagramCommand(project, undo, diagram, entities);
    case mrNo:
      return DeleteShapesFromProject(project, undo, entities);
    default:
      return false;
  }
}

namespace {

// Every relationship that ends at the entity: deleting one of its attributes
// may take their pairs.
void RecordRelationshipsOf(TVELDataDictionary& model, TVELUndoList& undo, const TVELEntity& entity) {
  // Either end counts, because the entity may hold the parent or the child attribute of a pair.
  // Ends are compared by address, so the entity must be the model's own object, not a copy.
  for (TVELNamedObject* object : model)
    if (auto* relationship = dynamic_cast<TVELRelationship*>(object))
      if (relationship->GetChildEntity() == &entity || relationship->GetParentEntity() == &entity)
        undo.RecordModified(relationship);
}

std::string DescribeObject(const TVELNamedObject& object) {
  const auto* databaseObject = dynamic_cast<const TVELDatabaseObject*>(&object);
  if (databaseObject == nullptr) return {};
  return ObjectTypeDisplayName(databaseObject->ObjectType) + " \"" + object.GetName() + "\"";
}

}  // namespace

void CheckOrphanedRelationships(TVELProject& project, TVELUndoList& undo) {
  TVELDataDictionary& model = project.DataDictionary;
  // Answers are collected first and acted on afterwards, because deleting inside the loop would
  // change the model while it is being iterated. Identifiers are kept instead of pointers, since
  // one deletion may take another relationship along.
  std::vector<int32_t> going;
  for (TVELNamedObject* object : model) {
    auto* relationship = dynamic_cast<TVELRelationship*>(object);
    // Both conditions are needed: the flag leaves out relationships that simply have no pairs, and
    // the count leaves out those that lost one pair but still have others.
    if (relationship == nullptr || !relationship->FKAttributeDeleted || relationship->PairCount() > 0) continue;
    const std::string name = relationship->GetName();
    if (Confirm(Fmt("A foreign key attribute (child attribute) has been deleted. Now, relationship \"%s\" has got no "
                    "linked attributes anymore. Delete relationship \"%s\"?",
                    name, name)))
      going.push_back(relationship->ID);
  }
  for (int32_t id : going) {
    TVELNamedObject* relationship = model.FindByID(id);
    if (relationship == nullptr) continue;
    RecordModelObjectDeletion(project, undo, *relationship);
    model.DeleteObject(relationship);
  }
}

void CheckOrphanedRelationshipsCommand(TVELProject& project, TVELUndoList& undo) {
  TVELUndoTransaction scope(undo, "delete relationship");
  scope.KeepIf(false);
  // CheckOrphanedRelationships reports nothing back, so the object count shows whether something
  // went: 12 before and 11 after keeps the step, 12 and 12 drops it.
  const int before = project.DataDictionary.Count();
  CheckOrphanedRelationships(project, undo);
  scope.KeepIf(project.DataDictionary.Count() != before);
}

// The owner decides the route. A part of an entity is removed through that entity, which is
// recorded as modified along with its relationships; an object owned by the model is recorded as
// deleted together with its connections.
bool DeleteModelObject(TVELProject& project, TVELUndoList& undo, TVELNamedObject& object,
                       const TConfirmDeletion* confirm, const TAttributeDeleter& deleteAttribute) {
  if (dynamic_cast<TVELDatabaseObject*>(&object) == nullptr) return false;
  if (confirm != nullptr && !(*confirm)(DescribeObject(object))) return false;
  TVELDataDictionary& model = project.DataDictionary;
  if (object.CanDelete()) {
    if (auto* entity = dynamic_cast<TVELEntity*>(object.Owner)) {
      undo.RecordModified(entity);
      RecordRelationshipsOf(model, undo, *entity);
      // Attributes go through the caller's callable, which may ask a question of its own; other
      // parts are taken straight out of the entity's child list.
      if (auto* attribute = dynamic_cast<TVELAttribute*>(&object)) {
        if (deleteAttribute) deleteAttribute(*attribute);
      } else if (TVELDatabaseObjectsList* list = entity->GetChildList(&object)) {
        list->DeleteObject(&object);
      }
      entity->DoChange();
    } else if (object.Owner == &model) {
      RecordModelObjectDeletion(project, undo, object);
      model.DeleteObject(&object);
    }
  }
  // The object may no longer exist from here on, so nothing below uses it. The repair comes before
  // the orphan check, which looks for pairs lost in that repair.
  model.RepairRelationships();
  CheckOrphanedRelationships(project, undo);
  // True tells that the request went ahead, not that the object is gone: this line is also reached
  // when CanDelete refuses.
  return true;
}

bool DeleteModelObjectCommand(TVELProject& project, TVELUndoList& undo, TVELNamedObject& object,
                              const TConfirmDeletion* confirm, const TAttributeDeleter& deleteAttribute,
                              std::string_view description) {
  TVELUndoTransaction scope(undo, std::string(description));
  scope.KeepIf(false);
  const bool deleted = DeleteModelObject(project, undo, object, confirm, deleteAttribute);
  scope.KeepIf(deleted);
  return deleted;
}

bool DeleteDiagramCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                          const TConfirmDeletion* confirm) {
  TVELUndoTransaction scope(undo, "delete diagram");
  scope.KeepIf(false);
  // Raised with KeepIf still false, so the attempt leaves no step in the undo list.
  if (diagram.IsMainDiagram) throw EVELError("You can not delete the main diagram.");
  if (confirm != nullptr && !(*confirm)("Diagram \"" + diagram.Name + "\"")) return false;
  // The undo brings the diagram back first and its shapes through their own
  // records; without these it came back empty.
  for (TDGConnector* connector : diagram.Connectors()) undo.RecordDeleted(connector);
  for (TDGControl* control : diagram.Controls()) undo.RecordDeleted(control);
  // Recorded last because the undo works backwards: the diagram returns first, then its boxes,
  // then the connectors that need those boxes.
  undo.RecordDeleted(&diagram);
  diagram.Release();
  // Another diagram that is still active stays so; the main one steps in only when the release
  // left none.
  if (project.GetActiveDiagram() == nullptr)
    if (TVELDiagram* main = project.Diagrams.GetMainDiagram()) project.Diagrams.SetActiveDiagram(main);
  scope.KeepIf(true);
  return true;
}

TVELDiagram* NewDiagramCommand(TVELProject& project, TVELUndoList& undo, const TDiagramEditor& editor) {
  // Read before AddDiagram, which makes the new diagram the active one; takeBack needs the old one
  // to return to.
  TVELDiagram* previous = project.GetActiveDiagram();
  TVELDiagram* diagram = project.Diagrams.AddDiagram();
  const int32_t id = diagram->DiagramID;
  TVELUndoTransaction scope(undo, "add diagram");
  scope.KeepIf(false);
  auto takeBack = [&] {
    if (TVELDiagram* still = project.Diagrams.FindByID(id)) still->Release();
    // The editor may have removed the previous diagram meanwhile, so its pointer is looked for in
    // the list before it is made active again.
    if (previous != nullptr && project.Diagrams.IndexOf(previous) >= 0) project.Diagrams.SetActiveDiagram(previous);
  };
  bool accepted = false;
  try {
    accepted = editor(*diagram);
  } catch (...) {
    takeBack();
    throw;
  }
  if (!accepted) {
    takeBack();
    return nullptr;
  }
  // Recorded only after acceptance, so a cancelled diagram can be released without a creation
  // record to clean up.
  undo.RecordCreated(diagram);
  scope.KeepIf(true);
  return diagram;
}

TVELDiagram* NewDiagramFromSelectionCommand(TVELProject& project, TVELUndoList& undo,
                                            const TCopySelection& addSelected) {
  // Must be read before AddDiagram changes the active diagram, or the selection would be looked
  // for on the new, empty one.
  TVELDiagram* source = project.GetActiveDiagram();
  TVELUndoTransaction scope(undo, "add diagram from selection");
  scope.KeepIf(true);
  TVELDiagram* diagram = project.Diagrams.AddDiagram();
  undo.RecordCreated(diagram);
  // Without an active diagram or a callable the new diagram stays empty, which MoveShapesToOrigin
  // accepts, and the step is kept all the same.
  if (source != nullptr && addSelected) addSelected(*source, *diagram);
  MoveShapesToOrigin(*diagram);
  return diagram;
}
