// The main window's tool windows: the messages list, the object and package
// browsers and pan and zoom, their popups, their binding to the active
// project, and the zoom commands they share with the menus.
#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabWidget>

#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include <QCursor>
#include "model/zPackages.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zMessagesPanel.h"
#include "ui/controls/zUIApplication.h"
#include "ui/main/frmMessagesList.h"
#include "ui/main/frmPanAndZoom.h"
#include "ui/main/frmToDoList.h"
#include "ui/main/main.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zObjectCommands.h"
#include "ui/main/zPackageBrowser.h"
#include "ui/main/zPanAndZoomMath.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zQtText.h"

namespace {

// An item whose command another part of the program brings stays disabled
// until that part connects it.
QAction* AddPopupItem(QMenu* menu, const char* caption) {
  QAction* action = menu->addAction(caption);
  action->setEnabled(false);
  return action;
}

QAction* AddPopupItem(QMenu* menu, const char* caption, std::function<void()> work) {
  QAction* action = menu->addAction(caption);
  QObject::connect(action, &QAction::triggered, menu, GuardedSlot(std::move(work)));
  return action;
}

}  // namespace

QAction* TFormMain::PopupItem(QMenu* menu, const char* caption) {
  for (QAction* action : menu->actions())
    if (action->text() == caption || action->objectName() == caption) return action;
  return nullptr;
}

void TFormMain::CreatePopups() {
  PopupMessagesList = new QMenu(this);
  PopupMessagesList->setObjectName("PopupMessagesList");
  AddPopupItem(PopupMessagesList, "Clear all messages", [this] { MessagesPanel().ClearAll(); });
  AddPopupItem(PopupMessagesList, "Clear errors",
               [this] { MessagesPanel().ClearMessagesOfKind(TVELMessageKind::Error); });
  AddPopupItem(PopupMessagesList, "Clear warnings",
               [this] { MessagesPanel().ClearMessagesOfKind(TVELMessageKind::Warning); });
  AddPopupItem(PopupMessagesList, "Clear hints", [this] { MessagesPanel().ClearMessagesOfKind(TVELMessageKind::Hint); });
  AddPopupItem(PopupMessagesList, "Clear search results",
               [this] { MessagesPanel().ClearMessagesOfKind(TVELMessageKind::Found); });
  PopupMessagesList->addSeparator();
  AddPopupItem(PopupMessagesList, "View object");
  PopupMessagesList->addSeparator();
  AddPopupItem(PopupMessagesList, "Save to file...", [this] { SaveMessagesToFile(); });
  AddPopupItem(PopupMessagesList, "Print...", [this] { PrintMessages(); });

  PopupTreeview = new QMenu(this);
  PopupTreeview->setObjectName("PopupTreeview");
  for (const char* caption : kTreePopupItems) {
    if (caption[0] == '-') {
      PopupTreeview->addSeparator()->setObjectName(caption);
    } else if (std::string_view(caption) == "Related objects" || std::string_view(caption) == "In diagrams") {
      QMenu* sub = PopupTreeview->addMenu(caption);
      sub->menuAction()->setEnabled(false);
    } else {
      AddPopupItem(PopupTreeview, caption);
    }
  }

  PopupPackages = new QMenu(this);
  PopupPackages->setObjectName("PopupPackages");
  for (const char* caption : kPackagePopupItems) AddPopupItem(PopupPackages, caption);
}

void TFormMain::CreateToolWindows() {
  MessagesList = new TFormNewMessagesList(docks_[0]);
  ObjectBrowser = new TFormNewObjectBrowser(docks_[1]);
  PackageBrowser = new TFormNewPackageBrowser(docks_[2]);
  PanAndZoom = new TFormNewPanAndZoom(docks_[3]);
  QWidget* windows[] = {MessagesList, ObjectBrowser, PackageBrowser, PanAndZoom};
  for (int i = 0; i < kDiagramDockIndex; ++i) docks_[static_cast<std::size_t>(i)]->setWidget(windows[i]);

  TVELMessagesPanel& panel = MessagesPanel();
  panel.OnAdd = [this](TVELMessagesPanel*) {
    if (!docks_[0]->isVisible()) docks_[0]->show();
  };
  panel.OnMessageClick = [this](TVELMessagesPanel*) { SelectMessageObject(); };
  panel.OnMessageDblClick = [this](TVELMessagesPanel*) { ViewMessageObject(); };
  panel.Box()->OnContextMenu = [this](const QPoint& at) { PopupMessagesList->popup(at); };

  TVELObjectBrowserTree& tree = ObjectTree();
  tree.OnNodeClick = [this] { ObjectBrowserClick(); };
  tree.OnNodeDblClick = [this] { ObjectBrowserDblClick(); };
  tree.OnPopupKey = [this](TVELTreeNode* node, const std::string& item) {
    if (projects_->ActiveProject == nullptr) return;
    PrepareTreePopup(node);
    if (QAction* action = PopupMenuItem(PopupTreeview, item); action != nullptr && action->isEnabled()) action->trigger();
  };
  tree.OnRightPress = [this](TVELTreeNode* node, const QPoint& at) {
    if (projects_->ActiveProject == nullptr) return;
    PrepareTreePopup(node);
    PopupTreeview->popup(at);
  };
  TVELPackageBrowserTree& packages = PackageTree();
  packages.OnRightPress = [this](TVELTreeNode* node, const QPoint& at) {
    if (projects_->ActiveProject == nullptr) return;
    PreparePackagesPopup(node);
    PopupPackages->popup(at);
  };

  PanAndZoom->OnZoomIn = [this] { ZoomIn(); };
  PanAndZoom->OnZoomOut = [this] { ZoomOut(); };
  PanAndZoom->OnFitToView = [this] { FitToView(); };
  PanAndZoom->OnZoomTo100 = [this] { ZoomTo100(); };
  PanAndZoom->OnZoomChanged = [this] { RefreshUserInterface(); };
}

TVELMessagesPanel& TFormMain::MessagesPanel() const { return *MessagesList->Panel; }
TVELObjectBrowserTree& TFormMain::ObjectTree() const { return *ObjectBrowser->Tree; }
TVELPackageBrowserTree& TFormMain::PackageTree() const { return *PackageBrowser->Tree; }

void TFormMain::AddEngineMessage(TVELObject*, TVELMessageKind kind, const std::string& text,
                                 TVELNamedObject* object) {
  TVELMessagesPanel& panel = MessagesPanel();
  panel.MarkStart();
  panel.AddMessage(kind, object, text);
  panel.GoToMark();
}

// ---------------------------------------------------------------- binding

void TFormMain::BindBrowsers() {
  TVELProject* project = projects_->ActiveProject;
  TVELObjectBrowserTree& tree = ObjectTree();
  tree.ClearTree();
  tree.DataDictionary = project != nullptr ? &project->DataDictionary : nullptr;
  tree.Diagrams = project != nullptr ? &project->Diagrams : nullptr;
  TVELPackageBrowserTree& packages = PackageTree();
  packages.Clear();
  packages.Packages = project != nullptr ? project->DataDictionary.Packages.get() : nullptr;
  if (project == nullptr) return;
  Guarded([&] { tree.Rebuild(); });
  tree.collapseAll();
  packages.Rebuild();
  packages.collapseAll();
}

void TFormMain::UnbindBrowsers() {
  ObjectTree().ClearTree();
  ObjectTree().DataDictionary = nullptr;
  ObjectTree().Diagrams = nullptr;
  PackageTree().Clear();
  PackageTree().Packages = nullptr;
}

void TFormMain::HookProjectEvents(TVELProject* project) {
  if (project == nullptr) return;
  project->OnObjectDeleted = [this](TVELNamedObject* object, TDGObject*) {
    if (object == nullptr) return;
    ObjectTree().RemoveObjectNode(object);
    MessagesPanel().ForgetObject(object);
  };
  project->OnObjectAdded = [this](TVELNamedObject* object) {
    if (IsOpening) return;
    TVELObjectBrowserTree& tree = ObjectTree();
    if (tree.AddObjectNode(object) != nullptr) tree.SetSelectedObject(object);
  };
  project->OnObjectNameChange = [this](TVELNamedObject* object) { ObjectTree().RefreshObjectNode(object); };
  project->OnActiveDiagramChanged = [this](TVELDiagram* diagram) {
    if (IsOpening) return;
    if (ObjectTree().ActiveDiagramOnly()) Guarded([this] { ObjectTree().Rebuild(); });
    HookDiagramPaint(diagram);
    if (PanAndZoom->isVisible()) PanAndZoom->RefreshFromDiagram();
  };
  project->OnDiagramAdded = [this](TVELDiagram* diagram) {
    if (!IsOpening) ObjectTree().AddDiagramNode(diagram);
  };
  project->OnDiagramRemoved = [this](TVELDiagram* diagram) { ObjectTree().RemoveDiagramNode(diagram); };
  project->OnDiagramRenamed = [this](TVELDiagram* diagram) {
    for (int page = 0; page < DiagramPages->count(); ++page)
      if (DiagramView(page) != nullptr && DiagramView(page)->Panel() == diagram)
        DiagramPages->setTabText(page, DiagramTabCaption(*diagram));
  };
}

void TFormMain::HookDiagramPaint(TVELDiagram* diagram) {
  if (diagram == nullptr) return;
  diagram->OnAfterPaint = [this, diagram](TDGPanel*) {
    if (PanAndZoom->isVisible() && AppContext().ActiveDiagram == diagram) PanAndZoom->RefreshFromDiagram();
  };
  diagram->OnPan = [this](TDGPanel* panel, int state) { DiagramPanStateChanged(panel, state); };
  diagram->OnBeforeMove = [](TDGSelection* selection) { RecordShapesMove(selection); };
  diagram->OnBeforeSegmentDrag = [](TDGObject* connector) { RecordConnectorMove(connector); };
  diagram->OnSegmentDragged = [this](TDGObject* connector) {
    DropUnchangedConnectorMove(connector);
    RefreshUserInterface();
  };

  diagram->OnObjectDblClick = [this](TDGObject* shape) {
    if (shape == nullptr || shape->ModelObject == nullptr) return;
    Guarded([&] {
      // An entity opens on its attributes.
      const int page = dynamic_cast<TVELEntity*>(shape->ModelObject) != nullptr ? 1 : 0;
      if (EditObject(shape->ModelObject, page, 0)) BindBrowsers();
    });
    RefreshUserInterface();
  };
  diagram->OnConnectModeChange = [this](TDGPanel* panel) {
    // A connection ended or given up: the pointer again. SetDrawingTool's own
    // switch of the mode is no such end.
    if (!panel->ConnectMode && !settingTool_) SetDrawingTool(TDrawingTool::Pointer);
  };
  diagram->OnRightClick = [this](TDGObject* shape) { ShowShapePopup(shape); };
  // The click of an insert tool inserts; the tool returns to the pointer
  // after every insert and connection, also a failed one.
  diagram->OnInsert = [this](TDGPanel*) {
    Guarded([this] { DiagramInsert(); });
    RefreshUserInterface();
  };
  diagram->OnConnect = [this](TDGPanel* panel) { Guarded([this, panel] { DiagramConnect(panel); }); };
}

// ---------------------------------------------------------------- reactions

void TFormMain::SelectMessageObject() {
  const TVELMessage* message = MessagesPanel().SelectedMessage();
  if (message == nullptr || message->Object == nullptr) return;
  TVELObjectBrowserTree& tree = ObjectTree();
  tree.SetSelectedObject(message->Object);
  TVELProject* project = projects_->ActiveProject;
  TVELDiagram* active = project != nullptr ? project->GetActiveDiagram() : nullptr;
  if (active == nullptr) return;
  const int32_t id = ShapeIDOf(message->Object);
  if (id < 0) return;
  if (active->ContainsObjectID(id)) active->SelectObjectByID(id);
  else active->Selection().Clear();
}

void TFormMain::ObjectBrowserClick() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TVELObjectBrowserTree& tree = ObjectTree();
  const TVELTreeNode* node = tree.FocusedNode();
  if (TVELDiagram* diagram = tree.NodeDiagram(node)) {
    ActivateDiagram(diagram);
    return;
  }
  TVELDiagram* active = project->GetActiveDiagram();
  const TVELObject* object = tree.GetNodeObject(node);
  const TVELNamedObject* named = object != nullptr ? object->AsNamedObject() : nullptr;
  if (active == nullptr || named == nullptr) return;
  const int32_t id = ShapeIDOf(named);
  if (id < 0) return;
  if (active->ContainsObjectID(id)) active->SelectObjectByID(id);
  else active->Selection().Clear();
}

void TFormMain::PrepareTreePopup(const TVELTreeNode* node) {
  const std::vector<std::string> shown = TreePopupItems(ObjectTree(), node);
  for (QAction* action : PopupTreeview->actions()) {
    const std::string name = FromQString(action->isSeparator() ? action->objectName() : action->text());
    action->setVisible(std::find(shown.begin(), shown.end(), name) != shown.end());
  }
  // An entity's node offers its related objects and the diagrams showing
  // it, filled afresh for every popup.
  TVELProject* project = projects_->ActiveProject;
  TVELObject* object = node != nullptr ? ObjectTree().GetNodeObject(node) : nullptr;
  auto* entity = dynamic_cast<TVELEntity*>(object);
  QMenu* related = nullptr;
  QMenu* diagrams = nullptr;
  for (QAction* action : PopupTreeview->actions()) {
    if (action->menu() == nullptr) continue;
    if (action->text() == "Related objects") related = action->menu();
    if (action->text() == "In diagrams") diagrams = action->menu();
  }
  if (related == nullptr || diagrams == nullptr) return;
  related->menuAction()->setEnabled(entity != nullptr && project != nullptr);
  diagrams->menuAction()->setEnabled(entity != nullptr && project != nullptr);
  if (entity != nullptr && project != nullptr) FillEntityPopupLists(*project, *entity, *related, *diagrams, false);
}

void TFormMain::PreparePackagesPopup(const TVELTreeNode* node) {
  const std::vector<std::string> shown = PackagePopupItems(node);
  for (QAction* action : PopupPackages->actions())
    action->setVisible(std::find(shown.begin(), shown.end(), FromQString(action->text())) != shown.end());
}

void TFormMain::SaveMessagesToFile() {
  const std::filesystem::path fileName =
      SaveFileDialog({}, GetLastDirectory(), "Text file (*.txt)|*.txt|All files (*.*)|*.*", "txt");
  if (fileName.empty()) return;
  SaveMessageLines(fileName, MessagesPanel().Lines());
}

void TFormMain::PrintMessages() {
  if (QPrinterInfo::defaultPrinter().isNull()) throw EVELError("There is no printer to print on.");
  QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
  PrintMessageLines(printer, MessagesPanel().Lines());
}

// ---------------------------------------------------------------- zoom

namespace {

TVELDiagram* ZoomTarget(TVELProjects& projects) {
  return projects.ActiveProject != nullptr ? projects.ActiveProject->GetActiveDiagram() : nullptr;
}

}  // namespace

void TFormMain::ZoomIn() {
  if (TVELDiagram* diagram = ZoomTarget(*projects_)) diagram->SetZoom(ZoomInStep(diagram->Zoom));
  RefreshUserInterface();
}

void TFormMain::ZoomOut() {
  if (TVELDiagram* diagram = ZoomTarget(*projects_)) diagram->SetZoom(ZoomOutStep(diagram->Zoom));
  RefreshUserInterface();
}

void TFormMain::ZoomTo100() {
  if (TVELDiagram* diagram = ZoomTarget(*projects_)) diagram->SetZoom(100);
  RefreshUserInterface();
}

void TFormMain::FitToView() {
  TVELDiagram* diagram = ZoomTarget(*projects_);
  if (diagram != nullptr && diagram->View() != nullptr && diagram->ControlCount() + diagram->ConnectorCount() > 0) {
    const TSize client = diagram->View()->GetClientSize();
    const int32_t left = diagram->GetMinLeft(false);
    const int32_t top = diagram->GetMinTop(false);
    const int32_t width = diagram->GetMaxRight(false, false) - left;
    const int32_t height = diagram->GetMaxBottom(false, false) - top;
    diagram->SetZoom(FitZoom(client.Width, client.Height, width, height, diagram->Zoom));
    // A layout may have moved the shapes away from where the view looks:
    // the fitted zoom shows them only from their top left corner.
    diagram->View()->SetScrollPosition({diagram->ToPixels(left), diagram->ToPixels(top)});
  }
  RefreshUserInterface();
}

void TFormMain::ShowToDoList(const std::function<std::string(const std::string&)>& editText) {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  ::ShowToDoList(project->DataDictionary, editText);
}
