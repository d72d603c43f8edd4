#include "ui/main/zObjectCommands.h"

#include "model/zAttribute.h"

#include <vector>

#include <QClipboard>
#include <QGuiApplication>

#include "diagram/dgSelection.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zClipboardText.h"
#include "project/zObjectEditing.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmDiagramProperties.h"
#include "ui/editors/frmGrid.h"
#include "ui/editors/frmNewRelationship.h"
#include "ui/editors/frmRelationship.h"
#include "ui/editors/frmSubCategory.h"
#include "ui/editors/zEntityEditController.h"
#include "ui/editors/zRelationshipCommands.h"
#include "ui/main/main.h"
#include "ui/main/zObjectKinds.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

bool RunRelationshipEditor(TVELRelationship& relationship, int startPage) {
  return EditRelationship(&relationship, startPage, false);
}

}  // namespace

bool EditObject(TVELNamedObject* object, int startPage, int flags) {
  auto* databaseObject = dynamic_cast<TVELDatabaseObject*>(object);
  if (databaseObject == nullptr) return false;
  const TObjectEditor edit = ObjectKindUi(databaseObject->ObjectType).Edit;
  return edit != nullptr && edit(*databaseObject, startPage, flags);
}

bool EditDiagramObject(TVELDiagram* diagram, int startPage) {
  return diagram != nullptr && EditDiagramProperties(diagram, startPage);
}

void InstallEditObjectHook(bool on) {
  if (!on) {
    EditObjectHook = nullptr;
    return;
  }
  EditObjectHook = [](int32_t id) {
    TVELProject* project = AppContext().ActiveProject;
    if (project == nullptr) return false;
    return EditObject(project->DataDictionary.FindByID(id), 0, 0);
  };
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
  TVELUndoTransaction action(undo, "move objects");
  undo->RecordMoved(selection);
  action.Keep();
}

void RecordConnectorMove(TDGObject* connector) {
  TVELUndoList* undo = AppContext().UndoList;
  if (undo == nullptr || connector == nullptr) return;
  if (undo->Recording) {
    undo->RecordConnector(connector);
    return;
  }
  TVELUndoTransaction action(undo, "move relationship");
  undo->RecordConnector(connector);
  action.Keep();
}

void DropUnchangedConnectorMove(TDGObject* connector) {
  if (TVELUndoList* undo = AppContext().UndoList) undo->DropUnchangedConnectorAction(connector);
}

bool DeleteShapes(TDGObject* clicked) {
  TVELProject* project = AppContext().ActiveProject;
  TVELUndoList* undo = AppContext().UndoList;
  TVELDiagram* diagram = AppContext().ActiveDiagram;
  if (project == nullptr || undo == nullptr || diagram == nullptr) return false;
  return DeleteShapesCommand(*project, *undo, *diagram, ShapesToDelete(*diagram, clicked),
                             [](std::string_view description) { return ConfirmDelete(description); });
}

void CopyObjects(TDGObject* clicked) {
  TVELProject* project = AppContext().ActiveProject;
  TVELDiagram* diagram = AppContext().ActiveDiagram;
  if (project == nullptr || diagram == nullptr) return;
  const std::vector<TVELNamedObject*> objects = ObjectsToCopy(*diagram, clicked);
  if (objects.empty()) return;
  const std::string text = ComposeClipboardText({project->CopySelectionToText(objects, diagram)});
  QGuiApplication::clipboard()->setText(ToQString(text));
}

void PasteObjects() {
  TVELProject* project = AppContext().ActiveProject;
  TVELUndoList* undo = AppContext().UndoList;
  TVELDiagram* diagram = AppContext().ActiveDiagram;
  if (project == nullptr || undo == nullptr || diagram == nullptr) return;
  const std::string body = ClipboardBody(FromQString(QGuiApplication::clipboard()->text()));
  if (body.empty()) return;
  PasteObjectsCommand(*project, *undo, *diagram, body);
}

void DuplicateObjects(TDGObject* clicked, bool withUndo) {
  TVELProject* project = AppContext().ActiveProject;
  TVELUndoList* undo = AppContext().UndoList;
  TVELDiagram* diagram = AppContext().ActiveDiagram;
  if (project == nullptr || undo == nullptr || diagram == nullptr) return;
  const std::vector<TVELNamedObject*> objects = ObjectsToCopy(*diagram, clicked);
  if (objects.empty()) return;
  DuplicateObjectsCommand(*project, *undo, *diagram, project->CopySelectionToText(objects, diagram), withUndo);
}

bool EditGridObjects(TVELObjectType kind, int32_t id, bool isNew) {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) return false;
  if (!EditObjectsInGrid(&project->DataDictionary, kind, id, isNew)) return false;
  if (auto* window = dynamic_cast<TFormMain*>(AppContext().MainWindow)) window->ResortGridFolders();
  return true;
}

bool DeleteAttributeAsked(TVELAttribute& attribute) {
  TVELEntity* entity = attribute.GetEntity();
  if (entity == nullptr) return false;
  return DeleteEntityAttribute(*entity, attribute, [](const std::string& question) { return Confirm(question); });
}
