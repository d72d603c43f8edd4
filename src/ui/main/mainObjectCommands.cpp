// The main window's object commands: the diagram's insert click and
// connection, the Edit and Diagram menus' object items, the shape popup's
// items on the shape it opened for, picks from lists, and the object
// browser's and messages panel's ways into the editors. The changes
// themselves are the commands of project/zObjectEditing.
#include <QAction>
#include <QMenu>
#include <QTabWidget>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zObjectEditing.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/frmPickList.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zMessagesPanel.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmDiagramProperties.h"
#include "ui/editors/zDiagramObjects.h"
#include "ui/main/main.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zObjectCommands.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

// Connects a user action to a project command in three steps: resolve the target (focused browser
// node, popup shape, picked ID or last press point), run the command with the project and undo
// list, then bring the window back in step. A changed set of diagrams needs ShowProjectDiagrams, a
// changed model BindBrowsers, and the handlers wired in CreateObjectCommandItems add
// RefreshUserInterface. The window's DrawingTool and PopupTarget carry a choice from one event to
// the next, so they are read first and reset afterwards. New shapes take their place from the
// click position, which has to be set before AddModelObject runs. Editors and questions reach the
// commands as callbacks.
const TConfirmDeletion kAskDeletion = [](std::string_view description) { return ConfirmDelete(description); };
// Goes only to DeleteModelObjectCommand, next to the question above; DeleteDiagramCommand takes
// the question alone. The question is passed by address, and its namespace scope keeps that
// address valid.
const TAttributeDeleter kDeleteAttribute = [](TVELAttribute& attribute) { return DeleteAttributeAsked(attribute); };

// The root captions of the browser that open the grid editor of their kind;
// "Generators" is what targets with generators call their sequences.
struct TGridFolder {
  // Written without the count that a root caption shows behind its name; CaptionNames strips that
  // count before comparing.
  const char* Caption;
  TVELObjectType Kind;
};
// Searched from the top by ObjectBrowserDblClick, first match wins. Two captions may lead to one
// kind, as both sequence entries do, and a root caption missing here does nothing on a
// double-click.
constexpr TGridFolder kGridFolders[] = {
    {"Domains", TVELObjectType::Domain},       {"Sequences", TVELObjectType::Sequence},
    {"Generators", TVELObjectType::Sequence},  {"Procedures", TVELObjectType::Procedure},
    {"Views", TVELObjectType::View},           {"Rules", TVELObjectType::Rule},
};

// A root caption shows its count behind its name: "Views (3)".
bool CaptionNames(const std::string& caption, const char* name) {
  // For "Views (3)" the cut is at 5, which leaves "Views". A caption without a count finds no cut
  // and is compared whole.
  const std::size_t cut = caption.find(" (");
  return SameText(cut == std::string::npos ? caption : caption.substr(0, cut), name);
}

// Collects the objects in the model's own order. The cast comes before ObjectType is read, because
// the model also hands out named objects that need not be database objects. The pointers are
// borrowed from the model, so the list should not be kept across a change to it.
std::vector<TVELDatabaseObject*> ObjectsOfKind(const TVELDataDictionary& model, TVELObjectType kind) {
  std::vector<TVELDatabaseObject*> objects;
  for (TVELNamedObject* object : model)
    if (auto* databaseObject = dynamic_cast<TVELDatabaseObject*>(object); databaseObject && databaseObject->ObjectType == kind)
      objects.push_back(databaseObject);
  return objects;
}

}  // namespace

// Finds the popup's shape by comparing addresses with what the active diagram holds now, and never
// looks inside PopupTarget itself. A shape deleted since the popup opened, or one that sits on
// another diagram, therefore gives null, and callers must check for it.
TDGObject* TFormMain::PopupShape() const {
  TVELDiagram* diagram = ActiveDiagram();
  if (diagram == nullptr || PopupTarget == nullptr) return nullptr;
  for (TDGControl* control : diagram->Controls())
    if (control == PopupTarget) return control;
  for (TDGConnector* connector : diagram->Connectors())
    if (connector == PopupTarget) return connector;
  return nullptr;
}

// Attaches the handlers by caption path, so a caption changed in the menus has to be changed here
// too. Items added through the local helpers wire and treeItem get the check for an open project
// and the closing refresh with them.
void TFormMain::CreateObjectCommandItems() {
  // Every command ends with the window showing what it changed.
  auto wire = [this](QAction* item, std::function<void()> work) {
    // The work is moved into the handler because it has to outlive this function. The project is
    // checked at the click and not here, since it may be opened or closed long after the wiring.
    WireItem(item, [this, work = std::move(work)] {
      if (projects_->ActiveProject == nullptr) return;
      work();
      RefreshUserInterface();
    });
  };
  // Null means no particular shape; the shape popup further down passes the one it opened for.
  wire(MenuItem("&Edit/&Copy"), [] { CopyObjects(nullptr); });
  wire(MenuItem("&Edit/&Paste"), [] { PasteObjects(); });
  // Kept as it always was: no undo step, so that an undo keeps the identifiers handed out.
  wire(MenuItem("&Edit/D&uplicate"), [] { DuplicateObjects(nullptr, false); });
  wire(MenuItem("&Edit/&Delete"), [] { DeleteShapes(nullptr); });
  for (auto [name, path] : {std::pair{"sbCopy", "&Edit/&Copy"}, {"sbPaste", "&Edit/&Paste"},
                            {"sbDelete", "&Edit/&Delete"}}) {
    // The tool button triggers the menu item instead of repeating its work, so both run the same
    // handler with the same project check and refresh.
    QAction* item = MenuItem(path);
    WireItem(findChild<QAction*>(name), [item] { item->trigger(); });
  }

  wire(MenuItem("D&ictionary/New entity..."), [this] {
    // A menu command has no click on the diagram behind it, so the view's center is set as the
    // press point before AddModelObject asks for the position.
    SetInsertPointToViewCenter();
    AddModelObject(TVELObjectType::Entity, nullptr);
  });
  wire(MenuItem("D&ictionary/Entities..."), [this] { PickAndEditObject(TVELObjectType::Entity); });
  wire(MenuItem("D&ictionary/Delete entity..."),
       [this] { PickAndDeleteObject(TVELObjectType::Entity, "Deletinganentity"); });
  wire(MenuItem("D&ictionary/New relationship..."), [this] {
    // The result is not looked at: the browsers are bound again whether or not a relationship came
    // of it.
    AddRelationship();
    BindBrowsers();
  });
  wire(MenuItem("D&ictionary/Relationships..."), [this] { PickAndEditObject(TVELObjectType::Relationship); });
  wire(MenuItem("D&ictionary/Delete relationship..."),
       [this] { PickAndDeleteObject(TVELObjectType::Relationship, "Deletingarelationship"); });

  wire(MenuItem("&Diagram/Object properties..."), [this] {
    TVELDiagram* diagram = ActiveDiagram();
    // Exactly one shape must be selected. This also guarantees that front() below has an element
    // to return.
    if (diagram == nullptr || diagram->Selection().Count() != 1) return;
    if (EditObject(diagram->Selection().Items().front()->ModelObject, 0, 0)) BindBrowsers();
  });
  wire(MenuItem("&Diagram/New subdiagram..."), [this] { NewDiagram(); });
  wire(MenuItem("&Diagram/New diagram from selection"), [this] { NewDiagramFromSelection(); });
  wire(MenuItem("&Diagram/Delete subdiagram..."), [this] { PickAndDeleteObject(TVELObjectType::Diagram, ""); });
  wire(MenuItem("&Diagram/List of diagrams..."), [this] { ListDiagrams(); });
  // The stamp has no place of its own among the menu's lines: it follows the object properties.
  QMenu* diagramMenu = MenuItem("&Diagram")->menu();
  QAction* before = MenuItem("&Diagram/New subdiagram...");
  // The menu is the parent and so frees the action; insertAction alone would not take ownership.
  auto* stamp = new QAction("Add &stamp", diagramMenu);
  diagramMenu->insertAction(before, stamp);
  wire(stamp, [this] { AddStamp(); });

  // The shape popup on the shape it opened for.
  for (auto [caption, page] : {std::pair{"Properties...", 0}, {"Edit text...", 0}, {"Attributes...", 1},
                               {"Indexes...", 2}, {"Triggers...", 3}})
    wire(PopupMenuItem(PopupMenu, caption), [this, page = page] {
      // Looked up at each click, because the wiring happens once while the target changes with
      // each popup. The page numbers 1 to 3 for attributes, indexes and triggers are the ones
      // ObjectBrowserDblClick uses too.
      TDGObject* shape = PopupShape();
      if (shape != nullptr && EditObject(shape->ModelObject, page, 0)) BindBrowsers();
    });
  wire(PopupMenuItem(PopupMenu, "Copy"), [this] {
    if (TDGObject* shape = PopupShape()) CopyObjects(shape);
  });
  wire(PopupMenuItem(PopupMenu, "Delete"), [this] {
    TDGObject* shape = PopupShape();
    // Cleared before the deletion so that no pointer to a freed shape stays behind. The shape has
    // to be fetched first, as PopupShape returns null once the target is gone.
    PopupTarget = nullptr;
    if (shape != nullptr) DeleteShapes(shape);
  });
  wire(PopupMenuItem(PopupMenu, "Duplicate"), [this] {
    // The flag is true here, so unlike the Edit menu's Duplicate this one does make an undo step.
    if (TDGObject* shape = PopupShape()) DuplicateObjects(shape, true);
  });

  // The object browser's popup.
  auto treeItem = [this](const char* caption, std::function<void()> work) {
    QAction* item = PopupItem(PopupTreeview, caption);
    // A caption the popup does not have is passed over without an error.
    if (item == nullptr) return;
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, GuardedSlot([this, work = std::move(work)] {
              if (projects_->ActiveProject == nullptr) return;
              work();
              RefreshUserInterface();
            }));
  };
  treeItem("New...", [this] { ObjectBrowserNew(); });
  treeItem("New attribute...", [this] { ObjectBrowserNewChild(TVELObjectType::Attribute); });
  treeItem("New index...", [this] { ObjectBrowserNewChild(TVELObjectType::Index); });
  treeItem("New trigger...", [this] { ObjectBrowserNewChild(TVELObjectType::Trigger); });
  treeItem("Properties...", [this] { ObjectBrowserDblClick(); });
  treeItem("Delete", [this] { ObjectBrowserDelete(); });
  treeItem("Add/remove objects...", [this] {
    if (EditDiagramProperties(ActiveDiagram(), 1)) BindBrowsers();
  });

  // Connected without treeItem, because ViewMessageObject does its own checks and ends with its
  // own refresh.
  if (QAction* view = PopupItem(PopupMessagesList, "View object")) {
    view->setEnabled(true);
    connect(view, &QAction::triggered, this, GuardedSlot([this] { ViewMessageObject(); }));
  }
}

// ---------------------------------------------------------------- inserting and connecting

void TFormMain::SetInsertPointToViewCenter() {
  // Stands in for a mouse press when a command comes from a menu or the browser. Without an active
  // diagram nothing is set.
  if (TVELDiagram* diagram = ActiveDiagram()) diagram->PressPoint = diagram->GetViewCenter();
}

// Each choice of an insert tool is good for one click: the scope exit puts the pointer back
// however the method ends, an exception included. It runs after the switch, so the chosen tool is
// still there to be read.
void TFormMain::DiagramInsert() {
  const TScopeExit pointer([this] { SetDrawingTool(TDrawingTool::Pointer); });
  switch (DrawingTool) {
    case TDrawingTool::Entity:
      AddModelObject(TVELObjectType::Entity, nullptr);
      break;
    case TDrawingTool::TextArea:
      AddModelObject(TVELObjectType::TextArea, nullptr);
      break;
    case TDrawingTool::GroupBox:
      AddModelObject(TVELObjectType::Groupbox, nullptr);
      break;
    // A tool that inserts nothing adds no object, yet it is still replaced by the pointer.
    default:
      break;
  }
}

// Called from the diagram and not through wire, so it has to do its own refresh. As with
// DiagramInsert, the tool goes back to the pointer on every way out, including the early returns.
void TFormMain::DiagramConnect(TDGPanel* panel) {
  const TScopeExit pointer([this] {
    SetDrawingTool(TDrawingTool::Pointer);
    RefreshUserInterface();
  });
  TVELProject* project = projects_->ActiveProject;
  // A null panel or one that is no TVELDiagram both give null here, and that is tested before the
  // panel's source and target are read. The command takes both ends by reference, so neither may
  // be null.
  auto* diagram = dynamic_cast<TVELDiagram*>(panel);
  if (project == nullptr || diagram == nullptr || panel->ConnectSource == nullptr || panel->ConnectTarget == nullptr)
    return;
  // Has no starting value: each case that goes on to the command sets it, and the default returns.
  // A new connecting tool needs its own case here.
  TConnectTool tool;
  switch (DrawingTool) {
    case TDrawingTool::IdentifyingRelationship:
      tool = TConnectTool::Identifying;
      break;
    case TDrawingTool::NonIdentifyingRelationship:
      tool = TConnectTool::NonIdentifying;
      break;
    case TDrawingTool::SubCategory:
      tool = TConnectTool::SubCategory;
      break;
    case TDrawingTool::ManyToManyRelationship:
      tool = TConnectTool::ManyToMany;
      break;
    default:
      return;
  }
  ConnectShapesCommand(*project, *undo_, *diagram, tool, *panel->ConnectSource, *panel->ConnectTarget);
}

// Takes one of three routes by kind: a shape placed on the diagram, the grid editor, or the owner
// entity's editor. Cases that break reach BindBrowsers at the end, while those that return skip
// it. The owner matters only to triggers, indexes, attributes and table constraints.
void TFormMain::AddModelObject(TVELObjectType kind, TVELEntity* owner) {
  TVELProject* project = projects_->ActiveProject;
  TVELDiagram* diagram = ActiveDiagram();
  if (project == nullptr) return;
  switch (kind) {
    case TVELObjectType::Entity:
    case TVELObjectType::TextArea:
    case TVELObjectType::SubCategory:
    case TVELObjectType::Groupbox: {
      // Only shapes need a diagram, so the test stands here and not at the top; grid objects can
      // be added without one.
      if (diagram == nullptr) return;
      // The last press is in zoomed pixels.
      const int32_t left = diagram->ToUnits(GetClickX());
      const int32_t top = diagram->ToUnits(GetClickY());
      // The command calls this with the new object and gets the editor's answer back as the
      // result. Text areas and group boxes fail the cast and return that answer directly; only
      // entities have the extra steps.
      AddModelObjectCommand(*project, *undo_, *diagram, kind, left, top, [](TVELNamedObject& object) {
        auto* entity = dynamic_cast<TVELEntity*>(&object);
        const bool accepted = EditObject(&object, 0, 0);
        if (entity == nullptr) return accepted;
        // Cleared after the editor has closed, so the editor still sees the flag as the command
        // left it. It is cleared after a cancelled edit as well.
        entity->NewlyAdded = false;
        // A new entity is fitted to what its editor gave it once, whatever
        // the auto-size option says.
        if (accepted) FitEntityShapes(*entity);
        return accepted;
      });
      break;
    }
    case TVELObjectType::Domain:
    case TVELObjectType::Sequence:
    case TVELObjectType::Procedure:
    case TVELObjectType::View:
    case TVELObjectType::Rule:
      // Passes true as the last argument, where opening the same grid from its browser folder
      // passes false.
      EditGridObjects(kind, -1, true);
      break;
    case TVELObjectType::Trigger:
    case TVELObjectType::Index:
    case TVELObjectType::Attribute:
    case TVELObjectType::TableConstraint:
      // These objects live inside an entity, so the entity's editor opens and the kind goes along
      // as a number. Without an owner nothing opens.
      if (owner != nullptr) EditObject(owner, -1, static_cast<int>(kind));
      break;
    case TVELObjectType::Stamp:
      AddStamp();
      return;
    default:
      return;
  }
  BindBrowsers();
}

// Places the stamp at the center of the view and ignores the last press. The center is converted
// to diagram units just like a click position in AddModelObject. The browsers are not bound again.
void TFormMain::AddStamp() {
  const TScopeExit pointer([this] { SetDrawingTool(TDrawingTool::Pointer); });
  TVELProject* project = projects_->ActiveProject;
  TVELDiagram* diagram = ActiveDiagram();
  if (project == nullptr || diagram == nullptr) return;
  const TPoint center = diagram->GetViewCenter();
  AddStampCommand(*project, *undo_, *diagram, diagram->ToUnits(center.X), diagram->ToUnits(center.Y));
}

// ---------------------------------------------------------------- diagrams

void TFormMain::ActivateDiagram(TVELDiagram* diagram) {
  TVELProject* project = projects_->ActiveProject;
  // A null diagram changes nothing, which ListDiagrams relies on when the user picked none.
  if (project == nullptr || diagram == nullptr) return;
  for (int page = 0; page < DiagramPages->count(); ++page)
    if (DiagramView(page) != nullptr && DiagramView(page)->Panel() == diagram) DiagramPages->setCurrentIndex(page);
  // Also covers a diagram that no page shows, where the loop above changed nothing. The call is
  // left out when the project already has this diagram as its active one. The application context
  // is then set to match the project.
  if (project->GetActiveDiagram() != diagram) project->Diagrams.SetActiveDiagram(diagram);
  AppContext().ActiveDiagram = diagram;
  UpdateDiagramButton();
}

// Adds a diagram through its properties dialog and then puts the browser's focus on it. If the
// command gives back no diagram, the earlier focus is restored instead.
void TFormMain::NewDiagram() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TVELObjectBrowserTree& tree = ObjectTree();
  // What the browser had focused, by what it holds: its nodes come and go meanwhile.
  const TVELTreeNode* focused = tree.FocusedNode();
  // The object and the diagram are remembered in place of the node, because rebuilding the tree
  // would leave a node pointer dangling.
  TVELObject* focusedObject = focused != nullptr ? focused->Record.Object : nullptr;
  TVELDiagram* focusedDiagram = focused != nullptr ? focused->Record.Diagram : nullptr;
  TVELDiagram* diagram =
      NewDiagramCommand(*project, *undo_, [](TVELDiagram& added) { return ShowDiagramProperties(&added, 0); });
  // The pages follow the project's diagrams, the new one (or the one before) shown.
  ShowProjectDiagrams(project);
  // The new diagram comes first, then the diagram focused before, then the object focused before.
  // The old diagram is looked for in the project by its pointer before its node is searched, as it
  // may no longer be there. If no node is found, the current index stays as it is.
  TVELTreeNode* node = nullptr;
  if (diagram != nullptr)
    node = tree.FindDiagramNode(diagram);
  else if (focusedDiagram != nullptr && project->Diagrams.IndexOf(focusedDiagram) >= 0)
    node = tree.FindDiagramNode(focusedDiagram);
  else if (focusedObject != nullptr)
    node = tree.FindObjectNode(focusedObject);
  if (node != nullptr) tree.setCurrentIndex(tree.Model().IndexOf(node));
}

// The command supplies the source and target diagrams, and the callback lets the user's selection
// be added from one to the other. The pages are rebuilt afterwards whatever the outcome.
void TFormMain::NewDiagramFromSelection() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  NewDiagramFromSelectionCommand(*project, *undo_, [](TVELDiagram& source, TVELDiagram& target) {
    AddSelectedToDiagram(&source, &target);
  });
  ShowProjectDiagrams(project);
}

void TFormMain::ListDiagrams() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  // For this kind the number is a DiagramID, so it must be looked up in the project's diagrams and
  // not in the model.
  const int32_t id = PickObject(TVELObjectType::Diagram, "Select a diagram", "");
  ActivateDiagram(project->Diagrams.FindByID(id));
}

// ---------------------------------------------------------------- picks

int32_t TFormMain::PickObject(TVELObjectType kind, const std::string& caption, const std::string& helpTopic) {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return -1;
  // Maps each text shown to its ID, and the map's order also sorts the list. The keys must be
  // exactly the texts offered, since the answer is looked up by them.
  std::map<std::string, int32_t> ids;
  if (kind == TVELObjectType::Diagram) {
    for (int i = 0; i < project->Diagrams.Count(); ++i)
      ids.emplace(project->Diagrams.Get(i)->Name, project->Diagrams.Get(i)->DiagramID);
  } else {
    const std::vector<TVELDatabaseObject*> objects = ObjectsOfKind(project->DataDictionary, kind);
    for (TVELDatabaseObject* object : objects) {
      const std::string name = object->GetName();
      // An object counts itself, so 1 means the name is unique. Two entities "Orders" in schemas
      // "a" and "b" both count 2 and are listed as "Orders (a)" and "Orders (b)".
      const auto sameName = std::count_if(objects.begin(), objects.end(), [&name](const TVELDatabaseObject* other) {
        return SameText(other->GetName(), name);
      });
      // A name met twice tells its schema.
      ids.emplace(sameName > 1 ? name + " (" + object->Schema + ")" : name, object->ID);
    }
  }
  TStringList items;
  for (const auto& [text, id] : ids) items.push_back(text);
  const std::string chosen = PickFromList(items, caption, helpTopic);
  // An answer that matches no entry gives -1, which callers treat as nothing picked.
  const auto found = ids.find(chosen);
  return found != ids.end() ? found->second : -1;
}

// Keeps the ID across the edit and looks the object up again by it, so that the pointer from
// before the editor opened is not used afterwards. An entity is selected in the browser even if
// its editor was cancelled.
void TFormMain::PickAndEditObject(TVELObjectType kind) {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  const int32_t id = PickObject(kind, "Available " + ObjectTypePlural(kind), "");
  TVELNamedObject* object = project->DataDictionary.FindByID(id);
  if (object == nullptr) return;
  if (EditObject(object, 0, 0)) BindBrowsers();
  if (kind != TVELObjectType::Entity) return;
  // As a click on the browser would: the entity's node and shape selected.
  if (TVELNamedObject* still = project->DataDictionary.FindByID(id)) {
    ObjectTree().SetSelectedObject(still);
    ObjectBrowserClick();
  }
}

// Returns true only if the command reports a deletion; a cancelled pick, an unknown ID or a
// refused question give false. Diagrams are looked up in the project and the other kinds in the
// model, as PickObject draws their IDs from those two places.
bool TFormMain::PickAndDeleteObject(TVELObjectType kind, const std::string& helpTopic) {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return false;
  const int32_t id = PickObject(kind, "Select " + ObjectTypeDisplayName(kind) + " to delete", helpTopic);
  if (id < 0) return false;
  bool deleted = false;
  if (kind == TVELObjectType::Diagram) {
    TVELDiagram* diagram = project->Diagrams.FindByID(id);
    if (diagram == nullptr) return false;
    deleted = DeleteDiagramCommand(*project, *undo_, *diagram, &kAskDeletion);
    // The pages follow at once, so that none keeps showing the deleted diagram.
    if (deleted) ShowProjectDiagrams(project);
  } else if (TVELNamedObject* object = project->DataDictionary.FindByID(id)) {
    deleted = DeleteModelObjectCommand(*project, *undo_, *object, &kAskDeletion, kDeleteAttribute,
                                       kind == TVELObjectType::Entity ? "delete entity" : "delete relationship");
  }
  if (deleted) BindBrowsers();
  return deleted;
}

// ---------------------------------------------------------------- the browser and the messages

void TFormMain::ObjectBrowserDblClick() {
  // Also serves the popup's "Properties..." item. The node is tried as a diagram, then as a named
  // object, then as a root caption and last as a caption under an entity; the first that fits
  // decides.
  if (projects_->ActiveProject == nullptr) return;
  TVELObjectBrowserTree& browser = ObjectTree();
  const TVELTreeNode* node = browser.FocusedNode();
  if (node == nullptr) return;
  if (TVELDiagram* diagram = browser.NodeDiagram(node)) {
    if (EditDiagramObject(diagram, 0)) BindBrowsers();
    return;
  }
  auto* named = dynamic_cast<TVELNamedObject*>(browser.GetNodeObject(node));
  if (named != nullptr) {
    if (EditObject(named, -1, 0)) BindBrowsers();
    return;
  }
  const std::string caption = browser.GetNodeCaption(node);
  // A root has no parent, so this branch has to return in every case before the parent is used
  // below.
  if (node->Parent == nullptr) {
    for (const TGridFolder& folder : kGridFolders)
      if (CaptionNames(caption, folder.Caption)) {
        if (EditGridObjects(folder.Kind, -1, false)) BindBrowsers();
        return;
      }
    return;
  }
  // A caption under an entity opens the entity on the page that lists it.
  auto* entity = dynamic_cast<TVELEntity*>(browser.GetNodeObject(node->Parent));
  // "Indexes" under an entity gives page 2 and opens that entity there. Any other caption gives
  // -1, which the test for page > 0 turns into no action.
  const int page = SameText(caption, "Attributes") ? 1 : SameText(caption, "Indexes") ? 2 : SameText(caption, "Triggers") ? 3 : -1;
  if (entity != nullptr && page > 0 && EditObject(entity, page, 0)) BindBrowsers();
}

// The focused node's kind decides what is created, so the same popup item adds a diagram, a
// relationship or an entity. The insert point is set beforehand for the kinds that end up as
// shapes.
void TFormMain::ObjectBrowserNew() {
  TVELObjectBrowserTree& browser = ObjectTree();
  const TVELTreeNode* node = browser.FocusedNode();
  SetInsertPointToViewCenter();
  const int kind = browser.GetNodeKind(node);
  switch (static_cast<TVELObjectType>(kind)) {
    case TVELObjectType::Diagram:
      NewDiagram();
      return;
    case TVELObjectType::Relationship:
      AddRelationship();
      BindBrowsers();
      return;
    case TVELObjectType::Attribute:
    case TVELObjectType::Trigger:
    case TVELObjectType::Index: {
      // The parent node has to stand for an entity; if there is no parent or it holds something
      // else, nothing is added.
      const TVELTreeNode* owner = node != nullptr ? node->Parent : nullptr;
      auto* entity = owner != nullptr ? dynamic_cast<TVELEntity*>(browser.GetNodeObject(owner)) : nullptr;
      if (entity != nullptr) AddModelObject(static_cast<TVELObjectType>(kind), entity);
      return;
    }
    default:
      AddModelObject(static_cast<TVELObjectType>(kind), nullptr);
  }
}

// The kind comes from the menu item and not from the folder, so "New trigger..." on an entity's
// Indexes folder still adds a trigger to that entity. A node that leads to no entity is ignored.
void TFormMain::ObjectBrowserNewChild(TVELObjectType kind) {
  TVELObjectBrowserTree& browser = ObjectTree();
  const TVELTreeNode* node = browser.FocusedNode();
  if (node == nullptr) return;
  // One of an entity's sub-folders stands for its entity.
  const TVELTreeNode* entityNode = node->IsCaptionNode() && browser.GetLevel(node) == 2 ? node->Parent : node;
  if (auto* entity = dynamic_cast<TVELEntity*>(browser.GetNodeObject(entityNode))) AddModelObject(kind, entity);
}

void TFormMain::ObjectBrowserDelete() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TVELObjectBrowserTree& browser = ObjectTree();
  const TVELTreeNode* node = browser.FocusedNode();
  // Diagrams are tested first because they have their own command, and their deletion changes the
  // pages as well as the browsers.
  if (TVELDiagram* diagram = browser.NodeDiagram(node)) {
    if (DeleteDiagramCommand(*project, *undo_, *diagram, &kAskDeletion)) {
      ShowProjectDiagrams(project);
      BindBrowsers();
    }
    return;
  }
  auto* object = dynamic_cast<TVELNamedObject*>(browser.GetSelectedObject());
  if (object == nullptr) return;
  // Worked out before the command runs, since the object may be gone afterwards. Deleting
  // something an entity owns, such as an attribute, counts as an edit of that entity.
  const bool subObject = dynamic_cast<TVELEntity*>(object->Owner) != nullptr;
  if (DeleteModelObjectCommand(*project, *undo_, *object, &kAskDeletion, kDeleteAttribute,
                               subObject ? "edit entity" : "delete entity"))
    BindBrowsers();
}

// Messages without an object have nothing to open and are ignored. The object is selected before
// its editor opens, and the refresh at the end runs even if the editor was cancelled.
void TFormMain::ViewMessageObject() {
  const TVELMessage* message = MessagesPanel().SelectedMessage();
  if (message == nullptr || message->Object == nullptr) return;
  SelectMessageObject();
  if (EditObject(message->Object, -1, 0)) BindBrowsers();
  RefreshUserInterface();
}

// Sorts the existing nodes in place, without rebuilding the tree, for the five kinds that
// kGridFolders opens in the grid editor. A root the tree does not have is skipped.
void TFormMain::ResortGridFolders() {
  TVELObjectBrowserTree& tree = ObjectTree();
  for (TVELObjectBrowserTree::TRoot root : {TVELObjectBrowserTree::rDomains, TVELObjectBrowserTree::rSequences,
                                            TVELObjectBrowserTree::rProcedures, TVELObjectBrowserTree::rViews,
                                            TVELObjectBrowserTree::rRules})
    if (TVELTreeNode* folder = tree.Root(root)) tree.Model().SortChildren(folder);
}
