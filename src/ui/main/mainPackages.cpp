// The main window's attribute package commands, what a drop from the
// browsers does on the diagram, and the object browser's diagram folders.
#include <QAction>
#include <QMenu>
#include <charconv>

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "project/zDiagramDrops.h"
#include "project/zProject.h"
#include "project/zSmallEditCommands.h"
#include "project/zWindowEditCommands.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/frmInputDialog.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmAttributePackage.h"
#include "ui/editors/frmPackages.h"
#include "ui/main/main.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zPackageBrowser.h"
#include "ui/main/zToolWindowDrag.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"
#include "utils/zStringUtils.h"

namespace {

// Attributes whose package or item went are deleted only when the user
// agrees; the question belongs to this command alone, so it is taken off
// again however the work ends.
template <class F>
void WithOrphanQuestion(TVELPackages& packages, F&& work) {
  // The handler that was set before is put back rather than cleared, so a question hooked by an
  // outer caller survives this one.
  const TVELConfirmEvent before = packages.OnConfirmDelete;
  packages.OnConfirmDelete = [](TVELObject*, bool& confirm) { confirm = Confirm(kOrphanedAttributesQuestion); };
  // The guard is declared after the saved handler, so it runs first on leaving, while the value it
  // restores still exists.
  TScopeExit unhook([&] { packages.OnConfirmDelete = before; });
  work();
}

// Null stands both for no active project and for a project without packages. A non-null result
// therefore also proves that there is an active project, which the callers rely on when they use
// it untested.
TVELPackages* ActivePackages(TVELProjects& projects) {
  TVELProject* project = projects.ActiveProject;
  return project != nullptr ? project->DataDictionary.Packages.get() : nullptr;
}

// After a folder changed, the browser shows the diagrams' folders.
void RebuildWithDiagramsOpen(TVELObjectBrowserTree& tree) {
  tree.Rebuild();
  // The root is looked up after the rebuild, so that the node expanded belongs to the tree now
  // shown.
  if (TVELTreeNode* root = tree.Root(TVELObjectBrowserTree::rDiagrams)) tree.expand(tree.Model().IndexOf(root));
}

}  // namespace

// Connects the package and folder commands to their menus. A package item passes on its own
// caption as the command, and PopupPackagesClick compares that text, so a caption changed in
// kPackagePopupItems has to change there too.
void TFormMain::CreatePackageItems() {
  WireItem(MenuItem("D&ictionary/Attributes packages..."), [this] { mnuAttributePackagesClick(); });
  for (const char* caption : kPackagePopupItems) {
    QAction* item = PopupItem(PopupPackages, caption);
    // A caption without a menu item is skipped and the remaining ones are still connected.
    if (item == nullptr) continue;
    item->setEnabled(true);
    connect(item, &QAction::triggered, this,
            GuardedSlot([this, command = std::string(caption)] { PopupPackagesClick(command); }));
  }
  PackageTree().OnNodeDblClick = [this] { PopupPackagesClick("Package properties..."); };
  // Folder commands go straight to a method, so their captions serve only to find the items. The
  // pointer is copied into each slot because the loop's variables are gone when the item is
  // clicked.
  for (auto [caption, command] :
       {std::pair<const char*, void (TFormMain::*)()>{"New diagram folder...", &TFormMain::putvNewDiagramFolderClick},
        {"Rename diagram folder...", &TFormMain::putvRenameDiagramFolderClick},
        {"Delete diagram folder", &TFormMain::putvDeleteDiagramFolderClick}}) {
    QAction* item = PopupItem(PopupTreeview, caption);
    if (item == nullptr) continue;
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, GuardedSlot([this, command = command] { (this->*command)(); }));
  }
}

// Shows the packages dialog, then brings the active model in line with what was changed there. The
// dialog gets only a target id, so it also works without a project.
void TFormMain::mnuAttributePackagesClick() {
  TVELProject* project = projects_->ActiveProject;
  TVELPackages* packages = ActivePackages(*projects_);
  std::string targetId;
  if (packages != nullptr) {
    targetId = project->DataDictionary.GetTargetDBMSId();
  } else {
    // With no packages to take the target from, the dialog opens on the first selectable target,
    // and not at all when there is none.
    TStringList names;
    targets_->GetSelectableTargetNames(names);
    if (names.empty()) return;
    targetId = targets_->GetTargetByName(names.front()).Id;
  }
  TStringList original;
  TStringList current;
  {
    // The block ends the form's life before the reload below; the two name lists are copied out
    // first because they are all that is needed of it.
    TFormPackages form(this, targetId);
    RunModal(form);
    form.GetOriginalPackageNames(original);
    form.GetCurrentPackageNames(current);
  }
  // Without a project's packages there is no model to bring in line.
  if (packages == nullptr) return;
  // Entries at the same position form a pair of old and new name, and only the pairs that differ
  // are kept. Original A, B, C and current A, X, C leave B and X, a rename. Walking from the end
  // means an erase shifts only entries already compared, and names beyond the shorter list stay
  // untouched.
  for (std::size_t i = std::min(original.size(), current.size()); i-- > 0;)
    if (original[i] == current[i]) {
      original.erase(original.begin() + static_cast<std::ptrdiff_t>(i));
      current.erase(current.begin() + static_cast<std::ptrdiff_t>(i));
    }
  TVELDataDictionary& model = project->DataDictionary;
  // The tree points into the packages the reload frees: shown again however it ends.
  PackageTree().Clear();
  TScopeExit refresh([this] { PackageTree().Rebuild(); });
  // The dialog did not work on these package objects, so they are read again before the model is
  // synchronized with them.
  packages->LoadForTarget(model.GetTargetDBMSId(), *model.DatabaseSettings, model.DataTypes.get());
  WithOrphanQuestion(*packages, [&] {
    // The current names go first and the original ones second, the reverse of the order in which
    // they were read from the form.
    SyncWithPackagesCommand(undo_.get(), model, [&] { packages->SynchronizeModel(&current, &original); });
  });
  project->Diagrams.SetActiveDiagram(project->GetActiveDiagram());
  if (TVELDiagram* diagram = project->GetActiveDiagram()) diagram->Repaint();
}

// Runs one package command on the focused node. Package and item are resolved before any branch
// clears the tree, since afterwards no node is left to ask.
void TFormMain::PopupPackagesClick(const std::string& caption) {
  TVELPackages* packages = ActivePackages(*projects_);
  if (packages == nullptr) return;
  TVELDataDictionary* model = &projects_->ActiveProject->DataDictionary;
  TVELPackageBrowserTree& tree = PackageTree();
  TVELTreeNode* node = tree.FocusedNode();
  TVELPackage* package = nullptr;
  TVELPackageItem* item = nullptr;
  // A node with a parent is an item and its parent is the package. On a top-level node item stays
  // null, and the later branches use that to tell the two apart.
  if (node != nullptr && node->Parent != nullptr) {
    item = dynamic_cast<TVELPackageItem*>(tree.GetNodeObject(node));
    package = dynamic_cast<TVELPackage*>(tree.GetNodeObject(node->Parent));
  } else {
    package = dynamic_cast<TVELPackage*>(tree.GetSelectedObject());
  }
  // The tree points into the packages: it is rebuilt after every change.
  TScopeExit refresh([&tree] { tree.Rebuild(); });

  // This command needs no selection, so it comes before the test for a package.
  if (caption == "New package...") {
    tree.Clear();
    AddAndEditNewPackage(*packages);
    return;
  }
  if (package == nullptr) return;
  if (caption == "New package item..." || caption == "Package properties..." ||
      caption == "Package item properties...") {
    const bool isNew = caption == "New package item...";
    // The item is created before the editor opens so that there is something to edit. Every way
    // out without acceptance must therefore take it out again.
    if (isNew) item = AddPackageItemCommand(*package);
    // A cancelled editor reads the items back as new objects: the new one is
    // found again by its name.
    const std::string newItemName = isNew ? item->GetName() : std::string();
    // Read before the editor can rename the package; it becomes the old half of the rename pair.
    const std::string oldName = package->GetName();
    tree.Clear();
    bool nameChanged = false;
    bool accepted = false;
    try {
      // The focused node decides what is edited, not the caption: "Package properties..." on an
      // item's node, or a double click there, opens the item.
      accepted = item != nullptr ? EditAttributePackage(item, 1, nameChanged)
                                 : EditAttributePackage(package, 0, nameChanged);
    } catch (...) {
      // An editor that throws must not leave the half-made item behind. The item pointer is not
      // used after the editor, only the package and the name.
      if (isNew) RemovePackageItemNamedCommand(*package, newItemName);
      throw;
    }
    // Leaves before the model is synchronized or a diagram refreshed.
    if (!accepted) {
      if (isNew) RemovePackageItemNamedCommand(*package, newItemName);
      return;
    }
    // One-element lists make a single pair: a package renamed from Audit to Tracking gives
    // Tracking as new and Audit as old.
    const TStringList newNames{package->GetName()};
    const TStringList oldNames{oldName};
    WithOrphanQuestion(*packages, [&] {
      SyncWithPackagesCommand(undo_.get(), *model, [&] {
        // With the name unchanged there is no pair to pass, and the model is synchronized without
        // lists.
        if (!nameChanged) return packages->SynchronizeModel(nullptr, nullptr);
        packages->SynchronizeModel(&newNames, &oldNames);
      });
    });
  } else if (caption == "Delete package") {
    // Asked before the tree is cleared and before the question about orphaned attributes can come
    // up.
    if (!Confirm("Are you sure you want to delete package \"" + package->GetName() + "\"?")) return;
    tree.Clear();
    WithOrphanQuestion(*packages, [&] { DeletePackageCommand(undo_.get(), *model, *packages, *package); });
  } else if (caption == "Delete package item") {
    // A package node is focused, so there is no item to delete.
    if (item == nullptr) return;
    if (!Confirm("Are you sure you want to delete package item \"" + item->GetName() + "\"?")) return;
    tree.Clear();
    WithOrphanQuestion(*packages,
                       [&] { DeletePackageItemCommand(undo_.get(), *model, *packages, *package, *item); });
  }
  if (TVELProject* project = projects_->ActiveProject) project->RefreshAllDiagrams();
}

// ---------------------------------------------------------------- drops

bool TFormMain::DiagramDragOver(const QMimeData* data) const {
  std::string kind;
  std::string identifier;
  if (projects_->ActiveProject == nullptr || !ReadObjectDragData(data, kind, identifier)) return false;
  // Only the kind is judged while dragging; the object behind the identifier is looked up at the
  // drop.
  return kind == "entity" || kind == "view" || kind == "package";
}

void TFormMain::DiagramDragDrop(const QMimeData* data, const QPoint& at) {
  TVELProject* project = projects_->ActiveProject;
  TVELDiagram* diagram = ActiveDiagram();
  std::string kind;
  std::string identifier;
  if (project == nullptr || diagram == nullptr || !ReadObjectDragData(data, kind, identifier)) return;
  // Client pixels plus the scroll position are zoomed content pixels.
  const int32_t x = at.x() + diagram->PaintOffsetX;
  const int32_t y = at.y() + diagram->PaintOffsetY;
  // The hit test takes zoomed content pixels, while new shapes are placed in diagram units. A drop
  // at y 100 with the diagram scrolled by 250 tests y 350, and ToUnits converts that same 350.
  TDGObject* under = diagram->ObjectAt(x, y);
  const int32_t left = diagram->ToUnits(x);
  const int32_t top = diagram->ToUnits(y);
  TVELPackages* packages = project->DataDictionary.Packages.get();
  TVELPackage* package = kind == "package" && packages != nullptr ? packages->FindPackage(identifier) : nullptr;
  int32_t id = -1;
  // Text that is not a number leaves id at -1, and a found object that is not an entity becomes
  // null through the cast.
  if (kind == "entity") std::from_chars(identifier.data(), identifier.data() + identifier.size(), id);
  auto* entity = kind == "entity" ? dynamic_cast<TVELEntity*>(project->DataDictionary.FindByID(id)) : nullptr;
  auto* target = under != nullptr ? dynamic_cast<TVELEntity*>(under->ModelObject) : nullptr;

  // The ApplyPackage and EntityOnEntity cases use target untested. They rely on ClassifyDrop
  // giving those outcomes only for a shape whose model object is an entity.
  switch (ClassifyDrop(kind, under)) {
    case TDropOutcome::NewPackageEntity:
      if (package == nullptr) return;
      AddPackageEntityCommand(*project, *undo_, *package, *diagram, left, top);
      break;
    case TDropOutcome::ApplyPackage: {
      if (package == nullptr) return;
      const int answer = ShowDialog("mbYes,mbNo,mbCancel", "+&Inherit,C&opy,&Cancel",
                                    "You're about to add attribute package \"" + package->GetName() +
                                        "\" to entity \"" + target->GetName() +
                                        "\". Inherit or copy the attributes?",
                                    dkQuestion);
      // Yes means inherit and No means copy; any other answer leaves the entity as it was.
      if (answer != mrYes && answer != mrNo) return;
      ApplyPackageToEntityCommand(*project, *undo_, *package, *target, answer == mrYes);
      break;
    }
    case TDropOutcome::EntityOnEntity:
      if (entity == nullptr) return;
      // The exception leaves before the repaint, as nothing has changed.
      throw EVELError(Fmt("Unable to drag entity \"%s\" into entity \"%s\"", entity->GetName(), target->GetName()));
    case TDropOutcome::AddEntity:
      if (entity == nullptr) return;
      if (diagram->ContainsObjectID(entity->ID))
        throw EVELError(Fmt("Entity \"%s\" already on this diagram", entity->GetName()));
      AddEntityToDiagram(entity, diagram, left, top);
      break;
    case TDropOutcome::Nothing:
      return;
  }
  diagram->Repaint();
  RefreshUserInterface();
}

void TFormMain::AddEntityToDiagram(TVELEntity* entity, TVELDiagram* diagram, int32_t left, int32_t top) {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr || entity == nullptr || diagram == nullptr) return;
  // The command's result tells whether a repaint is needed.
  if (AddEntityToDiagramCommand(*project, *undo_, *entity, *diagram, left, top)) diagram->Repaint();
}

// ---------------------------------------------------------------- diagram folders

void TFormMain::putvNewDiagramFolderClick() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  const std::string name = TrimBlanksAndBreaks(
      AskForText("Name for new folder", "New folder name", project->Diagrams.NewFolderName()));
  // An entry of nothing but blanks is trimmed to empty and adds no folder.
  if (name.empty()) return;
  AddDiagramFolderCommand(undo_.get(), project->Diagrams, name);
  ObjectTree().Rebuild();
}

void TFormMain::putvRenameDiagramFolderClick() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TVELObjectBrowserTree& tree = ObjectTree();
  // The folder is identified by the caption of the focused node, so this has to be read before the
  // tree is rebuilt.
  const std::string oldName = tree.GetNodeCaption(tree.FocusedNode());
  if (oldName.empty()) return;
  const std::string name = TrimBlanksAndBreaks(AskForText("Rename diagram folder", "New folder name", oldName));
  if (name.empty()) return;
  RenameDiagramFolderCommand(undo_.get(), project->Diagrams, oldName, name);
  RebuildWithDiagramsOpen(tree);
}

void TFormMain::putvDeleteDiagramFolderClick() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TVELObjectBrowserTree& tree = ObjectTree();
  const std::string name = tree.GetNodeCaption(tree.FocusedNode());
  if (name.empty()) return;
  // No question is asked here; the command is handed the undo list.
  DeleteDiagramFolderCommand(undo_.get(), project->Diagrams, name);
  RebuildWithDiagramsOpen(tree);
}
