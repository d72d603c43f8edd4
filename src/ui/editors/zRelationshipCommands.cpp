#include "ui/editors/zRelationshipCommands.h"

#include <exception>

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "utils/zError.h"

bool EditRelationshipCommand(TVELProject& project, TVELUndoList& undo, TVELRelationship& relationship, int startPage,
                             const TRelationshipEditor& editor) {
  TVELUndoTransaction action(undo, "edit relationship");
  undo.RecordModified(&relationship);
  if (TVELEntity* child = relationship.GetChildEntity()) undo.RecordModified(child);
  const bool accepted = editor(relationship, startPage);
  action.KeepIf(accepted);
  if (accepted) {
    project.DataDictionary.RepairRelationships();
    relationship.DoChange();
  }
  return accepted;
}

TVELRelationship* AddRelationshipCommand(TVELProject& project, TVELUndoList& undo, TVELDiagram& diagram,
                                         const TNewRelationshipAsk& ask, const TRelationshipEditor& editor) {
  int32_t parentID = -1, childID = -1;
  if (!ask(parentID, childID)) return nullptr;
  TVELDataDictionary& model = project.DataDictionary;
  auto* parent = dynamic_cast<TVELEntity*>(model.FindByID(parentID));
  auto* child = dynamic_cast<TVELEntity*>(model.FindByID(childID));
  if (parent == nullptr || child == nullptr || !diagram.ContainsObjectID(parentID) || !diagram.ContainsObjectID(childID))
    throw EVELError("The chosen entities are not on the diagram.");

  TVELUndoTransaction action(undo, "add relationship");
  // Whatever the command made is taken back by undoing its own action, so a
  // cancel leaves the project as it was, foreign-key attributes included.
  auto takeBack = [&] {
    action.Keep();
    UndoLastActionQuietly(undo, project);
  };
  TVELRelationship* relationship = nullptr;
  try {
    undo.RecordModified(child);
    relationship = dynamic_cast<TVELRelationship*>(
        project.AddObjectToDiagram(TVELObjectType::Relationship, &diagram, 0, 0, parentID, childID));
    if (relationship == nullptr) throw EVELError("The relationship could not be created.");
    undo.RecordCreated(relationship);
    for (TDGObject* shape : relationship->DiagramShapes) undo.RecordCreated(shape);
    relationship->RelationshipType = TVELRelationshipType::NonIdentifying;
    relationship->CreateMissingFKAttributes();
    model.RepairRelationships();
    relationship->DoNameChange();
    relationship->DoChange();
    if (!editor(*relationship, 0)) {
      takeBack();
      return nullptr;
    }
    model.RepairRelationships();
  } catch (...) {
    takeBack();
    throw;
  }
  action.Keep();
  return relationship;
}
