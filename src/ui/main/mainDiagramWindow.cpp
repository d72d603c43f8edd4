// The diagram window's own parts of the main window: the caption strip's
// button with its list of diagrams, the cursors of the drawing tools and of
// panning, the wheel over a diagram, and the undo step of a move.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zMenuUtils.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zUIApplication.h"
#include "ui/main/main.h"
#include "ui/main/zCursorSlots.h"
#include "utils/zQtText.h"

void TFormMain::UpdateDiagramButton() {
  if (bDiagram == nullptr) return;
  TVELDiagram* diagram = ActiveDiagram();
  const QString caption = diagram != nullptr ? ToQString(diagram->Name) : QString("No active diagram");
  // A "&" in a diagram's name is part of the name, not a mnemonic.
  bDiagram->setText(QString(caption).replace("&", "&&"));
  bDiagram->setGeometry(0, 0, bDiagram->fontMetrics().horizontalAdvance(caption) + 26, pDiagram->height());
}

void TFormMain::bDiagramClick() {
  TVELProject* project = projects_->ActiveProject;
  PopupDiagrams->clear();
  if (project == nullptr) return;
  for (int i = 0; i < project->Diagrams.Count(); ++i) {
    const std::string name = project->Diagrams.Get(i)->Name;
    QAction* item = PopupDiagrams->addAction(ToQString(name).replace("&", "&&"));
    connect(item, &QAction::triggered, this, GuardedSlot([this, name] {
              TVELProject* active = projects_->ActiveProject;
              TVELDiagram* chosen = active != nullptr ? active->Diagrams.FindByName(name) : nullptr;
              if (chosen == nullptr) return;
              // The page of the diagram shows it and makes it the active one.
              for (int page = 0; page < DiagramPages->count(); ++page)
                if (TDiagramView* view = DiagramView(page); view != nullptr && view->Panel() == chosen)
                  DiagramPages->setCurrentIndex(page);
            }));
  }
  PopupDiagrams->popup(bDiagram->mapToGlobal(QPoint(0, bDiagram->height())));
}

void TFormMain::ShowHighlightDropDown(QAction* button) {
  QWidget* widget = ToolBars[3]->widgetForAction(button);
  const QPoint at = widget != nullptr ? widget->mapToGlobal(QPoint(0, widget->height())) : QCursor::pos();
  PopupHighlightRelatedObjects->popup(at);
}

void TFormMain::ApplyCursorSlot(int slot) {
  CursorSlot = slot;
  TDiagramView* view = CurrentDiagramView();
  if (view == nullptr) return;
  // On the page itself: the page's own pointer (the size arrows over a handle)
  // still wins where the diagram sets one.
  if (slot == 0) view->unsetCursor();
  else view->setCursor(CursorOfSlot(slot));
}

void TFormMain::DiagramPanStateChanged(TDGPanel*, int state) {
  if (state == 0) ApplyCursorSlot(11);
  // A pan with Ctrl held ends on the tool's own cursor; the hand tool's is the open hand.
  else if (state == 2) ApplyCursorSlot(CursorSlotOfTool(DrawingTool));
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    TDiagramView* view = CurrentDiagramView();
    if (view != nullptr && watched == view->viewport()) {
      bool taken = false;
      Guarded([&] { taken = DiagramWheel(static_cast<QWheelEvent*>(event)); });
      return taken;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TFormMain::DiagramWheel(QWheelEvent* event) {
  TDiagramView* view = CurrentDiagramView();
  if (projects_->ActiveProject == nullptr || ActiveDiagram() == nullptr || view == nullptr) return false;
  const QPoint angle = event->angleDelta();
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  if (delta == 0) return true;
  if (event->modifiers() & Qt::ControlModifier) {
    // Away from the user zooms in.
    if (delta > 0) ZoomIn();
    else ZoomOut();
    return true;
  }
  // A notch (120) moves the system's wheel lines of 12 pixels; finer wheels move a share of it.
  const int pixels = QApplication::wheelScrollLines() * 12 * delta / 120;
  const bool sideways = (event->modifiers() & Qt::ShiftModifier) || angle.y() == 0;
  QScrollBar* bar = sideways ? view->horizontalScrollBar() : view->verticalScrollBar();
  bar->setValue(bar->value() - pixels);
  return true;
}

namespace {

// What the shape popup shows for a kind of shape, besides what every box or
// line with a Format submenu shares.
struct TShapePopupKind {
  std::vector<const char*> Items;
  std::vector<const char*> FormatItems;
};

const std::vector<const char*> kCommonItems = {"Copy", "Copy as image", "Delete", "Duplicate", "Format"};
const std::vector<const char*> kCommonFormat = {"Auto size",  "Color...", "Line color...", "Line style",
                                                "Line width", "Font...",  "Transparency"};

TShapePopupKind PopupKindOf(const TDGObject* shape, bool triggers) {
  if (dynamic_cast<const TDGEntityControl*>(shape) != nullptr) {
    TShapePopupKind kind{{"Properties...", "Attributes...", "Indexes...", "puSeperator1", "Copy", "Copy as image",
                          "Delete", "Duplicate", "Copy attributes...", "puSeperator2", "Table SQL", "puSeperator3",
                          "Format", "Show/hide attributes...", "Select", "Highlight", "puSeparator4",
                          "Related objects", "In diagrams"},
                         {"Color...", "Line color...", "Attribute color settings..."}};
    if (triggers) kind.Items.push_back("Triggers...");
    if (!static_cast<const TDGControl*>(shape)->AutoSize) kind.Items.push_back("Recalculate size");
    return kind;
  }
  if (dynamic_cast<const TDGTextAreaControl*>(shape) != nullptr) {
    TShapePopupKind kind{{"Edit text...", "Word wrap", "Padding", "Alignment", "puSeperator1", "puSeperator3"},
                         kCommonFormat};
    kind.Items.insert(kind.Items.end(), kCommonItems.begin(), kCommonItems.end());
    return kind;
  }
  if (dynamic_cast<const TDGGroupBoxControl*>(shape) != nullptr)
    return {{"Edit text...", "puSeperator1", "Copy", "Copy as image", "Delete", "Duplicate", "puSeperator3", "Format"},
            {"Color...", "Line color...", "Line style", "Line width", "Font...", "Alignment"}};
  if (dynamic_cast<const TDGStampControl*>(shape) != nullptr) {
    TShapePopupKind kind{{"Properties...", "puSeperator1", "puSeperator3"}, kCommonFormat};
    kind.Items.insert(kind.Items.end(), kCommonItems.begin(), kCommonItems.end());
    return kind;
  }
  TShapePopupKind kind{{"Properties...", "puSeperator1", "Delete", "puSeperator3", "Format"}, {"Line color..."}};
  if (const auto* connector = dynamic_cast<const TDGConnector*>(shape)) {
    kind.Items.push_back("Hide relationship");
    if (!connector->IsSelfConnector()) {
      kind.Items.push_back("Straighten");
      kind.Items.push_back("Routing");
    }
  }
  return kind;
}

void ShowItems(QMenu* menu, const std::vector<const char*>& names) {
  for (QAction* action : menu->actions()) action->setVisible(false);
  for (const char* name : names)
    for (QAction* action : menu->actions())
      if (action->text() == name || action->objectName() == name) action->setVisible(true);
}

// Only the item whose caption is the value is checked.
void CheckByCaption(QMenu* popup, const char* submenu, const std::string& value) {
  QAction* holder = TFormMain::PopupMenuItem(popup, submenu);
  if (holder == nullptr || holder->menu() == nullptr) return;
  for (QAction* item : holder->menu()->actions()) item->setChecked(FromQString(item->text()) == value);
}

void CheckByIndex(QMenu* popup, const char* submenu, int index) {
  QAction* holder = TFormMain::PopupMenuItem(popup, submenu);
  if (holder == nullptr || holder->menu() == nullptr) return;
  const QList<QAction*> items = holder->menu()->actions();
  for (qsizetype i = 0; i < items.size(); ++i) items[i]->setChecked(i == index);
}

}  // namespace

void TFormMain::ShowShapePopup(TDGObject* shape, const QPoint& at) {
  PopupTarget = shape;
  if (shape == nullptr) {
    PopupDiagramWindow->popup(at);
    return;
  }
  TVELProject* project = projects_->ActiveProject;
  const TVELDatabaseSettings* target = project != nullptr ? project->DataDictionary.DatabaseSettings.get() : nullptr;
  const TShapePopupKind kind = PopupKindOf(shape, target != nullptr && target->enabletriggers);
  ShowItems(PopupMenu, kind.Items);
  QMenu* format = PopupMenuItem(PopupMenu, "Format")->menu();
  std::vector<const char*> formatItems = kind.FormatItems;
  if (dynamic_cast<TDGControl*>(shape) != nullptr) formatItems.push_back("Level");
  ShowItems(format, formatItems);
  // The group box's caption places stand in the Format menu's Alignment; the
  // text area's alignment is the popup's own.
  if (auto* control = dynamic_cast<TDGControl*>(shape)) {
    PopupMenuItem(PopupMenu, "Format/Auto size")->setChecked(control->AutoSize);
    PopupMenuItem(PopupMenu, "Format/Transparency")->setChecked(control->GetTransparent());
    CheckByIndex(PopupMenu, "Format/Line width", control->Pen.Width);
    CheckByIndex(PopupMenu, "Format/Line style", static_cast<int>(control->Pen.Style));
  }
  if (auto* area = dynamic_cast<TDGTextAreaControl*>(shape)) {
    CheckByIndex(PopupMenu, "Alignment", area->Alignment);
    PopupMenuItem(PopupMenu, "Word wrap")->setChecked(area->WordWrap != 0);
    CheckByCaption(PopupMenu, "Padding", std::to_string(area->Padding));
  }
  if (auto* connector = dynamic_cast<TDGConnector*>(shape)) CheckByIndex(PopupMenu, "Routing", connector->Routing);
  if (auto* entity = dynamic_cast<TVELEntity*>(shape->ModelObject); entity != nullptr && project != nullptr)
    FillEntityPopupLists(*project, *entity);
  PopupMenu->popup(at);
}

void TFormMain::FillEntityPopupLists(TVELProject& project, TVELEntity& entity) {
  QMenu* related = PopupMenuItem(PopupMenu, "Related objects")->menu();
  FreeMenuSubItemsRecursive(related);
  TVELObjectRefs relationships;
  project.DataDictionary.GetRelationships(relationships);
  std::vector<TVELEntity*> listed;
  auto add = [&](TVELEntity* other, const char* role) {
    if (other == nullptr || std::find(listed.begin(), listed.end(), other) != listed.end()) return;
    listed.push_back(other);
    QAction* item = related->addAction(ToQString(other->GetQualifiedName() + role));
    item->setData(static_cast<int>(other->ID));
    // The related objects' commands are not part of the program yet.
    item->setEnabled(false);
  };
  for (bool asParent : {true, false})
    for (TVELNamedObject* object : relationships)
      if (auto* relationship = dynamic_cast<TVELRelationship*>(object)) {
        if (asParent && relationship->GetParentEntity() == &entity) add(relationship->GetChildEntity(), " (Child)");
        if (!asParent && relationship->GetChildEntity() == &entity) add(relationship->GetParentEntity(), " (Parent)");
      }
  if (listed.empty()) related->addAction("[There are no related objects]")->setEnabled(false);

  QMenu* diagrams = PopupMenuItem(PopupMenu, "In diagrams")->menu();
  FreeMenuSubItemsRecursive(diagrams);
  for (int i = 0; i < project.Diagrams.Count(); ++i) {
    TVELDiagram* diagram = project.Diagrams.Get(i);
    if (!diagram->ContainsObjectID(entity.ID)) continue;
    QAction* item = diagrams->addAction(ToQString(diagram->Name).replace("&", "&&"));
    item->setData(static_cast<int>(entity.ID));
    item->setEnabled(false);
  }
  diagrams->addSeparator();
  QAction* manage = diagrams->addAction("Manage occurrences in diagrams...");
  manage->setData(static_cast<int>(entity.ID));
  manage->setEnabled(false);
}
