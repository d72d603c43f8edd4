#include "ui/main/zObjectCommands.h"

#include <vector>

#include "diagram/dgSelection.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmEntity.h"
#include "ui/editors/frmNewRelationship.h"
#include "ui/editors/frmRelationship.h"
#include "ui/editors/zRelationshipCommands.h"
#include "ui/editors/zEntityEditController.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"

namespace {

bool RunRelationshipEditor(TVELRelationship& relationship, int startPage) {
  return EditRelationship(&relationship, startPage, false);
}

}  // namespace

bool EditObject(TVELNamedObject* object, int startPage, int flags) {
  if (object == nullptr) return false;
  auto* relationship = dynamic_cast<TVELRelationship*>(object);
  if (auto* constraint = dynamic_cast<TVELConstraint*>(object); constraint && relationship == nullptr)
    relationship = dynamic_cast<TVELRelationship*>(constraint->Owner);
  if (relationship != nullptr) {
    TVELProject* project = AppContext().ActiveProject;
    TVELUndoList* undo = AppContext().UndoList;
    if (project == nullptr || undo == nullptr) return false;
    return EditRelationshipCommand(*project, *undo, *relationship, startPage, RunRelationshipEditor);
  }
  if (TVELEntity* entity = EntityOfEditedObject(object)) {
    TVELProject* project = AppContext().ActiveProject;
    if (project == nullptr) return false;
    std::vector<TVELEntity*> changed;
    std::vector<TVELEntity*> created;
    TVELNamedObject* focus = object == entity ? nullptr : object;
    const bool result = EditEntity(entity, focus, changed, flags, startPage, &created);
    FinishEntityEdits(project->DataDictionary, changed, created, AppContext().Options.AutoSizeEntities);
    return result;
  }
  return false;
}

TVELRelationship* AddRelationship() {
  TVELProject* project = AppContext().ActiveProject;
  TVELUndoList* undo = AppContext().UndoList;
  TVELDiagram* diagram = AppContext().ActiveDiagram;
  if (project == nullptr || undo == nullptr || diagram == nullptr) return nullptr;
  auto ask = [diagram](int32_t& parentID, int32_t& childID) {
    TFormNewRelationship form(MainWindowWidget(), diagram);
    if (RunModal(form) != mrOK) return false;
    parentID = form.GetParentEntityID();
    childID = form.GetChildEntityID();
    return true;
  };
  return AddRelationshipCommand(*project, *undo, *diagram, ask, RunRelationshipEditor);
}

void RecordShapesMove(const TDGSelection* selection) {
  TVELUndoList* undo = AppContext().UndoList;
  if (undo == nullptr || selection == nullptr || selection->Count() == 0) return;
  undo->BeginAction();
  undo->RecordMoved(selection);
  undo->EndAction("move objects", true);
}

void RecordConnectorMove(TDGObject* connector) {
  TVELUndoList* undo = AppContext().UndoList;
  if (undo == nullptr || connector == nullptr) return;
  if (undo->Recording) {
    undo->RecordConnector(connector);
    return;
  }
  undo->BeginAction();
  undo->RecordConnector(connector);
  undo->EndAction("move relationship", true);
}

void DropUnchangedConnectorMove(TDGObject* connector) {
  if (TVELUndoList* undo = AppContext().UndoList) undo->DropUnchangedConnectorAction(connector);
}
