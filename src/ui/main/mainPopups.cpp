// The diagram's popups: which items the shape popup shows and checks for the
// shape it opened on, the run-time lists of an entity's related objects and
// diagrams, and the popup's own commands on that shape. The diagram window's
// popup opens on the empty place instead.
#include <QAction>
#include <QCursor>
#include <QFontDialog>
#include <QMenu>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zFormatShapes.h"
#include "project/zProject.h"
#include "project/zSmallEditCommands.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zMenuUtils.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmShowHideEntityAttributes.h"
#include "ui/dialogs/zTextWindows.h"
#include "ui/editors/frmAttributeColorSettings.h"
#include "ui/editors/frmCopyAttributes.h"
#include "ui/main/main.h"
#include "ui/main/zObjectKinds.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"

namespace {

// What the shape popup shows for the shape: its kind's items, and what the
// shape's state adds.
TShapePopupItems PopupItemsOf(const TDGObject* shape, bool triggers) {
  // A copy is taken because the entry belongs to the kind: what is added or erased below must not
  // show up for the next shape of that kind.
  TShapePopupItems items = *ObjectKindUi(ObjectTypeOf(shape->ModelObject)).Popup;
  if (const auto* entity = dynamic_cast<const TDGEntityControl*>(shape)) {
    if (triggers) items.Items.push_back("Triggers...");
    // An entity that sizes itself has no use for the command, so it appears only while auto size
    // is off.
    if (!entity->AutoSize) items.Items.push_back("Recalculate size");
  }
  // A line back to its own box can be neither straightened nor routed.
  if (const auto* connector = dynamic_cast<const TDGConnector*>(shape); connector && connector->IsSelfConnector())
    std::erase_if(items.Items, [](const char* item) {
      // Wrapped in string_view so that the texts are compared and not the addresses of the two
      // literals.
      return std::string_view(item) == "Straighten" || std::string_view(item) == "Routing";
    });
  return items;
}

void ShowItems(QMenu* menu, const std::vector<const char*>& names) {
  // Everything is hidden first, so nothing stays visible from the shape before. That includes
  // separators, which have no text and come back only when their object name is listed.
  for (QAction* action : menu->actions()) action->setVisible(false);
  for (const char* name : names)
    for (QAction* action : menu->actions())
      if (action->text() == name || action->objectName() == name) action->setVisible(true);
}

// Only the item whose caption is the value is checked.
void CheckByCaption(QMenu* popup, const char* submenu, const std::string& value) {
  // When no caption equals the value, every item ends up unchecked: a padding of 7 without an item
  // "7" shows no check mark.
  QAction* holder = TFormMain::PopupMenuItem(popup, submenu);
  if (holder == nullptr || holder->menu() == nullptr) return;
  for (QAction* item : holder->menu()->actions()) item->setChecked(FromQString(item->text()) == value);
}

// The position in the submenu is the value, so the submenu's order must follow the numbers and a
// separator would count as a place. An index outside the list unchecks everything.
void CheckByIndex(QMenu* popup, const char* submenu, int index) {
  QAction* holder = TFormMain::PopupMenuItem(popup, submenu);
  if (holder == nullptr || holder->menu() == nullptr) return;
  const QList<QAction*> items = holder->menu()->actions();
  for (qsizetype i = 0; i < items.size(); ++i) items[i]->setChecked(i == index);
}

}  // namespace

// Prepares the popup for one shape and opens it at a screen position. Items, check marks and
// entity lists are set anew on each opening, because the same menu serves every kind of shape.
void TFormMain::ShowShapePopup(TDGObject* shape, const QPoint& at) {
  // Remembered even when null, and before anything opens: popup() returns at once, so the commands
  // run after this method has ended and need to find the shape then.
  PopupTarget = shape;
  if (shape == nullptr) {
    PopupDiagramWindow->popup(at);
    return;
  }
  TVELProject* project = projects_->ActiveProject;
  // Null without a project or settings, in which case the trigger item is left out.
  const TVELDatabaseSettings* target = project != nullptr ? project->DataDictionary.DatabaseSettings.get() : nullptr;
  const TShapePopupItems kind = PopupItemsOf(shape, target != nullptr && target->enabletriggers);
  ShowItems(PopupMenu, kind.Items);
  QMenu* format = PopupMenuItem(PopupMenu, "Format")->menu();
  // Copied so that Level can be added for this opening alone. It goes to TDGControl shapes, the
  // kind its two commands act on.
  std::vector<const char*> formatItems = kind.FormatItems;
  if (dynamic_cast<TDGControl*>(shape) != nullptr) formatItems.push_back("Level");
  ShowItems(format, formatItems);
  // The group box's caption places stand in the Format menu's Alignment; the
  // text area's alignment is the popup's own.
  if (auto* control = dynamic_cast<TDGControl*>(shape)) {
    PopupMenuItem(PopupMenu, "Format/Auto size")->setChecked(control->AutoSize);
    PopupMenuItem(PopupMenu, "Format/Transparency")->setChecked(control->GetTransparent());
    // The width itself is the position: a pen of width 2 checks the third item, so the submenu has
    // to begin with the entry for 0.
    CheckByIndex(PopupMenu, "Format/Line width", control->Pen.Width);
    CheckByIndex(PopupMenu, "Format/Line style", static_cast<int>(control->Pen.Style));
  }
  if (auto* area = dynamic_cast<TDGTextAreaControl*>(shape)) {
    // Matches the numbers stored by the Alignment commands: 0 for Left, 1 for Right, 2 for Center.
    CheckByIndex(PopupMenu, "Alignment", area->Alignment);
    PopupMenuItem(PopupMenu, "Word wrap")->setChecked(area->WordWrap != 0);
    // Compared by caption because the paddings on offer skip values: 10 follows 5 and so stands at
    // position 6.
    CheckByCaption(PopupMenu, "Padding", std::to_string(area->Padding));
  }
  if (auto* connector = dynamic_cast<TDGConnector*>(shape)) CheckByIndex(PopupMenu, "Routing", connector->Routing);
  // The lists are filled at each opening, since relationships and diagrams may have changed since
  // the last one.
  if (auto* entity = dynamic_cast<TVELEntity*>(shape->ModelObject); entity != nullptr && project != nullptr)
    FillEntityPopupLists(*project, *entity, *PopupMenuItem(PopupMenu, "Related objects")->menu(),
                         *PopupMenuItem(PopupMenu, "In diagrams")->menu(), true);
  PopupMenu->popup(at);
}

// Fills both menus for the entity: first the entities related to it, then the diagrams that show
// it. The menus are parameters and fromDiagramPopup is handed on to the click handler, so the
// method is not tied to the shape popup.
void TFormMain::FillEntityPopupLists(TVELProject& project, TVELEntity& entity, QMenu& relatedMenu,
                                     QMenu& diagramsMenu, bool fromDiagramPopup) {
  QMenu* related = &relatedMenu;
  // The items of the previous entity go first, otherwise the lists would grow with each opening.
  FreeMenuSubItemsRecursive(related);
  TVELObjectRefs relationships;
  project.DataDictionary.GetRelationships(relationships);
  std::vector<TVELEntity*> listed;
  auto add = [&](TVELEntity* other, const char* role) {
    // An entity is listed once, however many relationships lead to it. The first role found wins,
    // and as children are gathered first, an entity that is both child and parent appears only as
    // "(Child)".
    if (other == nullptr || std::find(listed.begin(), listed.end(), other) != listed.end()) return;
    listed.push_back(other);
    QAction* item = related->addAction(ToQString(other->GetQualifiedName() + role));
    // The slot keeps the id by value and not the entity's pointer, so the menu item does not
    // depend on the object staying alive until the click.
    const int32_t id = other->ID;
    item->setData(static_cast<int>(id));
    connect(item, &QAction::triggered, this,
            GuardedSlot([this, id, fromDiagramPopup] { DoClickRelatedObjectMenu(id, fromDiagramPopup); }));
  };
  // Two passes over the same relationships put all children before the parents. A relationship
  // from the entity to itself lists the entity as its own child, and the second pass then finds it
  // already there.
  for (bool asParent : {true, false})
    for (TVELNamedObject* object : relationships)
      if (auto* relationship = dynamic_cast<TVELRelationship*>(object)) {
        if (asParent && relationship->GetParentEntity() == &entity) add(relationship->GetChildEntity(), " (Child)");
        if (!asParent && relationship->GetChildEntity() == &entity) add(relationship->GetParentEntity(), " (Parent)");
      }
  // A disabled line stands in for an empty submenu.
  if (listed.empty()) related->addAction("[There are no related objects]")->setEnabled(false);

  QMenu* diagrams = &diagramsMenu;
  FreeMenuSubItemsRecursive(diagrams);
  const int32_t id = entity.ID;
  // Counts only the diagrams that contain the entity, not all those of the project. With the
  // entity in the first and third diagram, their items get positions 0 and 1, and
  // DoClickInDiagramsMenu has to count the same way.
  int position = 0;
  for (int i = 0; i < project.Diagrams.Count(); ++i) {
    TVELDiagram* diagram = project.Diagrams.Get(i);
    if (!diagram->ContainsObjectID(id)) continue;
    // Qt reads a single ampersand in a caption as a shortcut mark; doubled, a diagram named R&D is
    // shown as written.
    QAction* item = diagrams->addAction(ToQString(diagram->Name).replace("&", "&&"));
    item->setData(static_cast<int>(id));
    connect(item, &QAction::triggered, this,
            GuardedSlot([this, id, position] { DoClickInDiagramsMenu(id, position); }));
    ++position;
  }
  // This part is added even when no diagram contains the entity.
  diagrams->addSeparator();
  QAction* manage = diagrams->addAction("Manage occurrences in diagrams...");
  manage->setData(static_cast<int>(id));
  connect(manage, &QAction::triggered, this, GuardedSlot([this, id] { DoClickManageDiagramOccurrencesMenu(id); }));
}

void TFormMain::ShowShapePopup(TDGObject* shape) {
  // The popups open where the diagram was last pressed, not where the
  // pointer has moved since.
  TVELDiagram* diagram = ActiveDiagram();
  TDiagramView* view = CurrentDiagramView();
  // The pointer's position serves only when the current view does not show the active diagram.
  QPoint at = QCursor::pos();
  // The click is kept in content pixels, so the scroll offset is taken off to get the place in the
  // viewport: 350 with an offset of 250 is 100. mapToGlobal then turns that into the screen
  // position the menu needs.
  if (diagram != nullptr && view != nullptr && view->Panel() == diagram)
    at =
        view->viewport()->mapToGlobal(QPoint(GetClickX() - diagram->PaintOffsetX, GetClickY() - diagram->PaintOffsetY));
  ShowShapePopup(shape, at);
}

namespace {

// A popup command on the popup's shape when it is of the kind the work takes.
template <class Shape, class Work>
std::function<void()> OnPopupShape(TFormMain* window, Work work) {
  // The shape is asked for when the item is clicked, not when it is connected, so one connection
  // serves every shape. The interface is refreshed even if the shape was of another kind.
  return [window, work = std::move(work)] {
    if (auto* shape = dynamic_cast<Shape*>(window->PopupShape())) work(*shape);
    window->RefreshUserInterface();
  };
}

}  // namespace

// Connects the popup's commands once; after that only visibility and check marks change with the
// shape. Loop values are captured by copy, as the slots run long after the loops have ended.
void TFormMain::CreateShapePopupItems() {
  // Each acts on the shape the popup opened on, of the kinds it handles;
  // another kind of shape is left alone.
  auto wire = [this](const std::string& path, std::function<void()> work) {
    WireItem(PopupMenuItem(PopupMenu, path), std::move(work));
  };
  // The new state is the opposite of the box's own, not read from the item's check mark.
  wire("Format/Auto size", OnPopupShape<TDGControl>(
                               this, [this](TDGControl& box) { SetAutoSizeCommand(undo_.get(), box, !box.AutoSize); }));
  for (const char* caption : {"0", "1", "2", "3", "4", "5", "10", "15", "20", "25"}) {
    // Taken from the caption, so the text shown and the padding set cannot differ.
    const int padding = std::stoi(caption);
    wire(std::string("Padding/") + caption,
         OnPopupShape<TDGTextAreaControl>(this, [this, padding](TDGTextAreaControl& area) {
           SetPaddingCommand(undo_.get(), *ActiveDiagram(), area, padding);
         }));
  }
  // The index in this list is the value stored in the text area, and ShowShapePopup checks the
  // item by the same number; reordering one without the other would check the wrong item.
  const char* const alignments[] = {"Left", "Right", "Center"};
  for (uint8_t alignment = 0; alignment < 3; ++alignment)
    wire(std::string("Alignment/") + alignments[alignment],
         OnPopupShape<TDGTextAreaControl>(this, [this, alignment](TDGTextAreaControl& area) {
           SetTextAlignmentCommand(undo_.get(), area, alignment);
         }));
  // Connected without OnPopupShape because two kinds of shape take this command. Each is toggled
  // from its own current state.
  WireItem(PopupMenuItem(PopupMenu, "Word wrap"), [this] {
    TDGObject* shape = PopupShape();
    if (auto* area = dynamic_cast<TDGTextAreaControl*>(shape)) SetWordWrapCommand(undo_.get(), *area, area->WordWrap == 0);
    if (auto* box = dynamic_cast<TDGGroupBoxControl*>(shape)) SetWordWrapCommand(undo_.get(), *box, box->WordWrap == 0);
    RefreshUserInterface();
  });
  // The group box's caption places: top row first, each row left, right, centre.
  const char* const places[] = {"Left top", "Right top", "Center top", "Left bottom", "Right bottom", "Center bottom"};
  for (uint8_t place = 0; place < 6; ++place)
    wire(std::string("Format/Alignment/") + places[place],
         OnPopupShape<TDGGroupBoxControl>(this, [this, place](TDGGroupBoxControl& box) {
           // The place splits into row and column: 4, "Right bottom", gives row 1 and column 1,
           // while 2, "Center top", gives row 0 and column 2.
           SetCaptionPlaceCommand(undo_.get(), box, place / 3, place % 3);
         }));
  for (auto [caption, toFront] : {std::pair{"Bring to front", true}, {"Send to back", false}})
    wire(std::string("Format/Level/") + caption,
         OnPopupShape<TDGControl>(
             this, [this, toFront = toFront](TDGControl& box) {
               SetStackingCommand(undo_.get(), *ActiveDiagram(), box, toFront);
             }));
  wire("Hide relationship", OnPopupShape<TDGConnector>(
                                this, [this](TDGConnector& line) { HideConnectorCommand(undo_.get(), line); }));
  wire("Recalculate size", OnPopupShape<TDGEntityControl>(
                               this, [this](TDGEntityControl& box) { FitEntityWidthCommand(undo_.get(), box); }));
  wire("Straighten", OnPopupShape<TDGConnector>(this, [this](TDGConnector& line) { StraightenLine(line, *undo_); }));
  // As with the alignments, the position is the value passed on and the one ShowShapePopup checks
  // by.
  const char* const routings[] = {"Auto", "C-style", "U-style"};
  for (uint8_t routing = 0; routing < 3; ++routing)
    wire(std::string("Routing/") + routings[routing],
         OnPopupShape<TDGConnector>(this,
                                    [this, routing](TDGConnector& line) { ChangeLineRouting(line, routing, *undo_); }));
  // Unlike the Format menu's, a cancelled dialog here leaves no action.
  wire("Format/Font...", OnPopupShape<TDGObject>(this, [this](TDGObject& shape) {
         // The dialog starts from the font the shape has now.
         QFontDialog dialog(ToQFont(shape.Font), this);
         if (RunModal(dialog) != QDialog::Accepted) return;
         // The chosen font is applied on top of the shape's own, which FromQFont receives as its
         // second argument. The function is a named variable because ChangeFont takes its address,
         // and it has to live until that call returns.
         const std::function<TFont(const TFont&)> fontOf = [font = dialog.selectedFont()](const TFont& own) {
           return FromQFont(font, own);
         };
         ChangeFont({&shape}, &fontOf, *undo_);
       }));

  // The entity's dialogs; what they change reaches the browsers.
  wire("Format/Attribute color settings...",
       OnPopupShape<TDGEntityControl>(this, [](TDGEntityControl& box) { EditAttributeColors(box); }));
  wire("Show/hide attributes...",
       OnPopupShape<TDGEntityControl>(this, [](TDGEntityControl& box) { ShowHideEntityAttributes(box); }));
  // The browsers are bound again only when CopyAttributesToEntity reports success.
  wire("Copy attributes...", OnPopupShape<TDGEntityControl>(this, [this](TDGEntityControl& box) {
         if (auto* entity = dynamic_cast<TVELEntity*>(box.ModelObject);
             entity != nullptr && CopyAttributesToEntity(*entity))
           BindBrowsers();
       }));
  // The statement is shown to read or copy; edits to it go nowhere.
  const char* const statements[] = {"Select", "Insert", "Update"};
  // The number selects the statement and the title together: 1 asks the entity for its Insert text
  // and heads the window "SQL for Insert".
  for (int kind = 0; kind < 3; ++kind)
    wire(std::string("Table SQL/") + statements[kind],
         OnPopupShape<TDGEntityControl>(
             this, [kind, caption = std::string("SQL for ") + statements[kind]](TDGEntityControl& box) {
               // A shape whose model object is not an entity opens no window.
               if (auto* entity = dynamic_cast<TVELEntity*>(box.ModelObject))
                 EditTextInEditor(entity->GetStatementText(kind), caption);
             }));
}
