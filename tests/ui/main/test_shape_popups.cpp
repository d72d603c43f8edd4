// The shape popup shows and checks what suits the shape it opens on, opens
// where the diagram was last pressed, and lists an entity's related objects
// and diagrams as it opens; the empty place gets the diagram window's popup.
#include <QAbstractScrollArea>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <functional>
#include <set>

#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zUndo.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zCheckableRows.h"
#include "ui/dialogs/frmManageDiagramOccurrences.h"
#include "ui/controls/zDiagramView.h"
#include "zShapesFixture.h"

namespace {

// Tests prepare a shape, open its popup and then read the menu items. The items keep their state
// after the popup is hidden, so the checks need no visible menu.
class ShapePopupTest : public ShapesFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Customer is the parent of Orders, Orders the parent of Lines; Alone has no relationship.
    OpenWithShapes({{"Customer", 10}, {"Orders", 250}, {"Lines", 490}, {"Alone", 730}});
    Relate("Customer", "Orders");
    Relate("Orders", "Lines");
    AddNotes();
    // Building the shapes and relationships must not count as undo steps, since a test below
    // expects exactly one step after its command.
    window_->UndoList().Clear();
    window_->RefreshUserInterface();
  }
  // A test may end with a popup still open, as the one for the empty place does, so both are
  // hidden before the window is torn down.
  void TearDown() override {
    window_->PopupMenu->hide();
    window_->PopupDiagramWindow->hide();
    MainWindowFixture::TearDown();
  }

  // The ends are compared as sets of IDs, so it does not matter which end the line starts from.
  // For a self-reference both sets shrink to one ID, which matches only a line with that entity at
  // both ends. The first match wins, and null means there is none.
  TDGConnector* LineBetween(const char* parent, const char* child) const {
    for (TDGConnector* line : diagram_->Connectors())
      if (line->FromControl != nullptr && line->ToControl != nullptr &&
          std::set<int32_t>{line->FromControl->GetModelID(), line->ToControl->GetModelID()} ==
              std::set<int32_t>{EntityID(parent), EntityID(child)})
        return line;
    return nullptr;
  }
  // A reference into the active project's settings, so assigning through it changes the target
  // that the popup looks at.
  TVELDatabaseSettings& Target() const { return *Active()->DataDictionary.DatabaseSettings; }

  // The popup opened on the shape and closed again: its items keep what it set.
  void Open(TDGObject* shape) {
    window_->ShowShapePopup(shape);
    window_->PopupMenu->hide();
  }
  // Levels of the path are separated by a slash. A missing item is recorded as a failure and
  // returned as null, and callers use the result at once, so the path has to exist.
  QAction* Item(const std::string& path) const {
    QAction* item = TFormMain::PopupMenuItem(window_->PopupMenu, path);
    EXPECT_NE(item, nullptr) << path;
    return item;
  }
  // Captions come in menu order without separators. The submenus are filled as the popup opens, so
  // call Open first.
  std::vector<std::string> Captions(const char* submenu) const {
    std::vector<std::string> captions;
    for (QAction* item : Item(submenu)->menu()->actions())
      if (!item->isSeparator()) captions.push_back(FromQString(item->text()));
    return captions;
  }
};

// The cases run in order on one diagram, and what one changes stays for the next.
TEST_F(ShapePopupTest, ItemsAndCheckMarksFollowTheShape) {
  struct Case {
    std::string Name;
    // Runs just before the popup opens, so a case's settings do not disturb the cases ahead of it.
    std::function<TDGObject*()> Prepare;
    std::vector<const char*> Shown, Hidden, Checked, Unchecked;
  };
  const std::vector<Case> cases = {
      {"auto-sized entity of a target without triggers",
       [this] {
         // Switching triggers off in the target hides the Triggers item, and auto-sizing hides
         // Recalculate size.
         Target().enabletriggers = false;
         Entity("Orders")->SetAutoSize(true);
         return Entity("Orders");
       },
       {"Properties...", "Attributes...", "Indexes...", "Copy attributes...", "Table SQL", "Show/hide attributes...",
        "Related objects", "In diagrams", "Select", "Highlight", "Format/Attribute color settings...", "Format/Level"},
       {"Triggers...", "Recalculate size", "Edit text...", "Word wrap", "Hide relationship", "Routing",
        "Format/Font...", "Format/Line style", "Format/Alignment"},
       {},
       {}},
      {"entity sized by hand of a target with triggers",
       [this] {
         // Both settings are turned round on the same entity, so the two items hidden in the case
         // before must now show.
         Target().enabletriggers = true;
         Entity("Orders")->SetAutoSize(false);
         return Entity("Orders");
       },
       {"Triggers...", "Recalculate size"},
       {},
       {},
       {}},
      {"text area",
       [this] {
         // Each setting has a mark to prove it: alignment 1 checks Right, not Center, padding 10
         // checks 10 and leaves 0 and 1 unchecked, and auto-size off leaves its item unchecked.
         auto* area = First<TDGTextAreaControl>();
         area->SetAutoSize(false);
         area->SetAlignment(1);
         area->SetPadding(10);
         area->SetWordWrap(true);
         area->SetTransparent(true);
         // The pen is copied, changed and handed back through SetPen. Width 3 and psDot must then
         // check Line width/3 and Line style/Dot.
         TPen pen = area->Pen;
         pen.Width = 3;
         pen.Style = psDot;
         area->SetPen(pen);
         return area;
       },
       {"Edit text...", "Word wrap", "Padding", "Alignment", "Copy", "Copy as image", "Delete", "Duplicate",
        "Format/Auto size", "Format/Color...", "Format/Font...", "Format/Transparency", "Format/Level"},
       {"Properties...", "Table SQL", "Related objects", "Hide relationship", "Format/Alignment",
        "Format/Attribute color settings..."},
       {"Alignment/Right", "Padding/10", "Word wrap", "Format/Transparency", "Format/Line width/3",
        "Format/Line style/Dot"},
       {"Alignment/Left", "Alignment/Center", "Padding/0", "Padding/1", "Format/Auto size", "Format/Line width/1",
        "Format/Line style/Solid"}},
      {"group box",
       [this] {
         // A group box has its alignment under Format, whereas a text area has it at the top
         // level, so each case expects the other's item hidden. Width 2 and psDash differ from the
         // text area's pen, so marks left over from that case would show up.
         auto* box = First<TDGGroupBoxControl>();
         TPen pen = box->Pen;
         pen.Width = 2;
         pen.Style = psDash;
         box->SetPen(pen);
         return box;
       },
       {"Edit text...", "Copy", "Delete", "Format/Alignment", "Format/Line width", "Format/Font...", "Format/Level"},
       {"Word wrap", "Padding", "Alignment", "Properties...", "Format/Auto size", "Format/Transparency"},
       {"Format/Line width/2", "Format/Line style/Dash"},
       {"Format/Line width/3", "Format/Line style/Dot"}},
      {"connector routed top to bottom",
       [this] {
         // Top-to-bottom routing is the item called U-style; Auto and C-style must lose their
         // marks.
         LineBetween("Customer", "Orders")->SetRouting(drtTopBottom);
         return LineBetween("Customer", "Orders");
       },
       {"Properties...", "Delete", "Hide relationship", "Straighten", "Routing", "Format/Line color..."},
       {"Copy", "Duplicate", "Attributes...", "Edit text...", "Format/Level", "Format/Color...", "Format/Font..."},
       {"Routing/U-style"},
       {"Routing/Auto", "Routing/C-style"}},
      {"self-referencing connector",
       [this] {
         // The line from Alone to itself exists only from this case on. It can be hidden, but it
         // offers neither straightening nor routing.
         Relate("Alone", "Alone");
         return LineBetween("Alone", "Alone");
       },
       {"Hide relationship"},
       {"Straighten", "Routing"},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDGObject* shape = c.Prepare();
    // Stops the test here, because a null shape would open the diagram window's popup and leave
    // the shape popup's items as the last case set them.
    ASSERT_NE(shape, nullptr);
    Open(shape);
    // isVisible on an action is its own flag, so it can be read although the menu is already
    // closed.
    for (const char* path : c.Shown) EXPECT_TRUE(Item(path)->isVisible()) << path;
    for (const char* path : c.Hidden) EXPECT_FALSE(Item(path)->isVisible()) << path;
    for (const char* path : c.Checked) EXPECT_TRUE(Item(path)->isChecked()) << path;
    for (const char* path : c.Unchecked) EXPECT_FALSE(Item(path)->isChecked()) << path;
  }
}

TEST_F(ShapePopupTest, TheEmptyPlaceOpensTheDiagramWindowsPopupWhereTheDiagramWasPressed) {
  TDiagramView* view = window_->CurrentDiagramView();
  ASSERT_NE(view, nullptr);
  // Scrolling makes viewport and diagram coordinates differ: a press at x 6 must be stored as 6 +
  // 40 = 46.
  view->horizontalScrollBar()->setValue(40);
  const QPoint at(6, 6);
  // The test needs a spot without a shape. The paint offsets turn the viewport point into the
  // diagram's coordinates for the lookup.
  ASSERT_EQ(diagram_->ObjectAt(at.x() + diagram_->PaintOffsetX, at.y() + diagram_->PaintOffsetY), nullptr);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(GetClickX(), at.x() + 40);

  // The pointer has moved on since; the popup still opens at the press.
  QCursor::setPos(view->viewport()->mapToGlobal(QPoint(300, 200)));
  // A null shape stands for the empty place.
  window_->ShowShapePopup(nullptr);
  // Runs the event loop until the popup shows, as its visibility and position are checked next.
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->PopupDiagramWindow->isVisible(); }));
  EXPECT_FALSE(window_->PopupMenu->isVisible());
  // The expected position is the press at (6, 6), not the pointer's later place at (300, 200).
  EXPECT_EQ(window_->PopupDiagramWindow->pos(), view->viewport()->mapToGlobal(at));

  // Its Diagram submenu is the Diagram menu's, and its copies run.
  QAction* keys =
      TFormMain::PopupMenuItem(window_->PopupDiagramWindow, "Diagram/Entity display options/Attribute display level/Keys");
  ASSERT_NE(keys, nullptr);
  // Triggering the copy in the popup must act on the diagram itself; choosing Keys sets display
  // level 1.
  keys->trigger();
  EXPECT_EQ(diagram_->DisplayLevel, 1);
}

TEST_F(ShapePopupTest, AnEntitysRelatedObjectsAndDiagramsAreListedAsThePopupOpens) {
  Open(Entity("Orders"));
  // The entity in the middle of the chain has a relative on either side, and the child is listed
  // ahead of the parent.
  EXPECT_EQ(Captions("Related objects"), (std::vector<std::string>{"Lines (Child)", "Customer (Parent)"}));
  // A second relationship to the same entity lists it once.
  Relate("Orders", "Lines");
  // Opened again because the list is made at opening time; the new relationship would not show in
  // the old one.
  Open(Entity("Orders"));
  EXPECT_EQ(Captions("Related objects"), (std::vector<std::string>{"Lines (Child)", "Customer (Parent)"}));

  Open(Entity("Alone"));
  ASSERT_EQ(Captions("Related objects"), std::vector<std::string>{"[There are no related objects]"});
  // The placeholder is there to be read, not clicked, so it must be disabled.
  EXPECT_FALSE(Item("Related objects")->menu()->actions().front()->isEnabled());

  // The diagrams that show the entity, in the project's order, then the manager.
  TVELDiagram* second = Active()->Diagrams.AddDiagram();
  // From here Orders stands on two diagrams and Customer still on one, which gives the two
  // expected lists their different lengths.
  Active()->Diagrams.CopyShapesToDiagram({diagram_->FindObjectByID(EntityID("Orders"))}, second);
  window_->ActivateDiagram(diagram_);
  Open(Entity("Orders"));
  EXPECT_EQ(Captions("In diagrams"),
            (std::vector<std::string>{diagram_->Name, second->Name, "Manage occurrences in diagrams..."}));
  Open(Entity("Customer"));
  EXPECT_EQ(Captions("In diagrams"), (std::vector<std::string>{diagram_->Name, "Manage occurrences in diagrams..."}));
}

TEST_F(ShapePopupTest, TheListsItemsLeadToTheObjectAndItsDiagrams) {
  TVELDiagram* second = Active()->Diagrams.AddDiagram();
  TVELDiagram* third = Active()->Diagrams.AddDiagram();
  Active()->Diagrams.CopyShapesToDiagram({diagram_->FindObjectByID(EntityID("Orders"))}, second);
  window_->ActivateDiagram(second);
  // Looks the shape up by ID at every call instead of keeping a pointer, since the manager command
  // below takes that shape off the second diagram.
  auto secondShape = [&] { return second->FindObjectByID(EntityID("Orders")); };

  // Lines is not on this diagram: the main diagram shows it selected.
  Open(secondShape());
  Item("Related objects/Lines (Child)")->trigger();
  ASSERT_EQ(Active()->GetActiveDiagram(), diagram_);
  // The whole selection is compared, so Lines must be the only object selected.
  EXPECT_EQ(diagram_->Selection().Items(), std::vector<TDGObject*>{Entity("Lines")});

  // The second diagram that shows Orders.
  Open(Entity("Orders"));
  // The item is found by the diagram's name and leads from the main diagram back to the second.
  Item(std::string("In diagrams/") + second->Name)->trigger();
  ASSERT_EQ(Active()->GetActiveDiagram(), second);
  EXPECT_EQ(second->Selection().Items(), std::vector<TDGObject*>{secondShape()});

  // Orders chosen for the third diagram only: it leaves the second and comes
  // to the third where it stands on the main diagram; the main diagram's
  // shape stays as it was.
  TDGControl* mainShape = Entity("Orders");
  const std::string mainText = mainShape->GetText();
  // Set before the command is triggered, because the dialog is answered while trigger is still
  // running. The captured locals live until the end of the test.
  Extra = [&](QDialog& d) {
    auto* form = dynamic_cast<TFormManageOccurrencesInDiagrams*>(&d);
    if (form == nullptr) return false;
    TCheckableRowsModel& rows = form->lb->Rows();
    // Rows are recognised by diagram name, so the test does not depend on their order.
    for (int row = 0; row < rows.Count(); ++row) {
      const std::string& text = rows.Rows()[static_cast<std::size_t>(row)].Text;
      if (text == second->Name) rows.SetChecked(row, false);
      if (text == third->Name) rows.SetChecked(row, true);
      // The main diagram's row is not the user's to change; the command must not rely on it.
      if (text == diagram_->Name) rows.setData(rows.index(row), Qt::Unchecked, Qt::CheckStateRole);
    }
    form->bOK->click();
    return true;
  };
  Open(secondShape());
  // The second diagram is unchecked and the third checked, so one OK has to remove a shape and add
  // another.
  Item("In diagrams/Manage occurrences in diagrams...")->trigger();
  EXPECT_FALSE(second->ContainsObjectID(EntityID("Orders")));
  auto* added = dynamic_cast<TDGControl*>(third->FindObjectByID(EntityID("Orders")));
  ASSERT_NE(added, nullptr);
  // The new shape takes its place from the main diagram. Comparing left and top as a pair makes a
  // failure print both.
  EXPECT_EQ(std::pair(added->Left, added->Top), std::pair(mainShape->Left, mainShape->Top));
  EXPECT_EQ(Entity("Orders"), mainShape);
  EXPECT_EQ(mainShape->GetText(), mainText);

  // Both changes are one step: undone, the second diagram shows Orders again
  // and the third does not.
  ASSERT_EQ(window_->UndoList().Count(), 1);
  // The undo list was emptied in set-up, so this count also shows that following the list items
  // above left no step of its own.
  EXPECT_EQ(window_->UndoList().GetAction(0)->Description, "manage occurrences in diagrams");
  // A single undo has to reverse both the removal and the addition.
  window_->UndoLastAction();
  EXPECT_TRUE(second->ContainsObjectID(EntityID("Orders")));
  EXPECT_FALSE(third->ContainsObjectID(EntityID("Orders")));
  EXPECT_EQ(Entity("Orders"), mainShape);
}

// The object browser's popup lists the same for an entity's node; an item
// there selects the object in the browser and opens its editor.
TEST_F(ShapePopupTest, TheBrowsersPopupListsAnEntitysRelatedObjectsAndOpensTheirEditor) {
  window_->BindBrowsers();
  // Finds a submenu of the browser's popup by caption and gives null if there is none. It searches
  // afresh at each call, so it works on the popup as last prepared.
  auto submenu = [&](const char* caption) -> QMenu* {
    for (QAction* action : window_->PopupTreeview->actions())
      if (action->menu() != nullptr && action->text() == caption) return action->menu();
    return nullptr;
  };
  auto captions = [&](const char* caption) {
    std::vector<std::string> texts;
    for (QAction* item : submenu(caption)->actions())
      if (!item->isSeparator()) texts.push_back(FromQString(item->text()));
    return texts;
  };
  // The tree works with the model's entity, whereas Entity() in these tests gives the shape on the
  // diagram, so the object comes from the data dictionary.
  auto* orders = dynamic_cast<TVELEntity*>(Active()->DataDictionary.FindByName("Orders"));
  ASSERT_NE(orders, nullptr);
  // Selecting comes first: the popup is prepared for the focused node, which has to be that of
  // Orders.
  window_->ObjectTree().SetSelectedObject(orders);
  window_->PrepareTreePopup(window_->ObjectTree().FocusedNode());
  ASSERT_NE(submenu("Related objects"), nullptr);
  EXPECT_TRUE(submenu("Related objects")->menuAction()->isEnabled());
  EXPECT_EQ(captions("Related objects"), (std::vector<std::string>{"Lines (Child)", "Customer (Parent)"}));
  EXPECT_EQ(captions("In diagrams"), (std::vector<std::string>{diagram_->Name, "Manage occurrences in diagrams..."}));

  std::vector<std::string> editors;
  // The editor is noted by its title and rejected at once, so the command can return and leaves
  // the entity unedited.
  Extra = [&](QDialog& d) {
    editors.push_back(FromQString(d.windowTitle()));
    d.reject();
    return true;
  };
  for (QAction* item : submenu("Related objects")->actions())
    if (item->text() == "Lines (Child)") item->trigger();
  // The browser's selection has moved from Orders to Lines, and one editor has opened.
  EXPECT_EQ(window_->ObjectTree().GetSelectedObject(), Active()->DataDictionary.FindByName("Lines"));
  EXPECT_EQ(editors.size(), 1u);
  // The diagram's selection is left as it was.
  EXPECT_TRUE(diagram_->Selection().Items().empty());

  // A node without an entity keeps the two submenus shut.
  window_->PrepareTreePopup(nullptr);
  // The items still exist from the earlier preparation, so the submenu is found but must be
  // disabled.
  EXPECT_FALSE(submenu("Related objects")->menuAction()->isEnabled());
}

TEST_F(ShapePopupTest, PopupsOfAnEntityATextAreaAndAConnector) {
  // The first pair names its type so that the shapes, which have different classes, all convert to
  // the base pointer.
  for (auto [suffix, shape] : {std::pair<const char*, TDGObject*>{"-entity", Entity("Orders")},
                               {"-textarea", First<TDGTextAreaControl>()},
                               {"-connector", LineBetween("Customer", "Orders")}}) {
    window_->ShowShapePopup(shape);
    // The picture is taken only once the popup is on screen.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->PopupMenu->isVisible(); }));
    Screenshot(*window_->PopupMenu, suffix);
    // Closed before the next round, so that the wait there cannot succeed on this popup.
    window_->PopupMenu->hide();
  }
}

}  // namespace
