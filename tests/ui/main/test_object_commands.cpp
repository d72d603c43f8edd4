// The main window's object commands as the user reaches them: the drawing
// tools' clicks and drags on the diagram, the Edit, Dictionary and Diagram
// menus, the shape popup on its shape, the object browser and the messages
// panel, each ending in one undo step (or none) with the questions it asks.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <set>
#include <typeinfo>
#include <utility>

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zTextArea.h"
#include "project/zUndo.h"
#include "ui/controls/frmPickList.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zGridEditLink.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zMessagesPanel.h"
#include "ui/editors/frmDiagramProperties.h"
#include "ui/editors/frmEntity.h"
#include "ui/editors/frmGrid.h"
#include "ui/editors/frmNewRelationship.h"
#include "ui/editors/frmRelationship.h"
#include "ui/editors/frmSubCategory.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zObjectCommands.h"
#include "utils/zAppContext.h"
#include "zMainWindowFixture.h"
#include "zModelTestSupport.h"

namespace {

// Carries out object commands through the window's tools, menus and popups and checks the model,
// the diagram's boxes and the caption of the undo step they leave. Tests build entities with
// AddEntity, act through Drag, Trigger or TriggerPopup, and look the results up with Named, Box
// and Relationships. Each dialog met on the way has its title added to Opened and is then offered
// to the test's Editor; if that is empty or returns false, the fixture's usual answer applies.
// Editor, BoxAnswer and the drawing tool must therefore be set before the action. Opened and Seen
// grow through a test unless it clears them.
class ObjectCommandsTest : public MainWindowFixture {
protected:
  // The order counts: the data copy has to be in place and the target named before the project is
  // opened, and the settings can only be changed once a project is active.
  void SetUp() override {
    MainWindowFixture::SetUp();
    UseDataCopy();
    TargetName = "Full Test SQL 1";
    window_->OpenProject("");
    ASSERT_NE(Active(), nullptr);
    // New entities take this schema, so a lookup has to go by plain name, and the entity tool's
    // test expects "hr" on its entity.
    Active()->Settings.NameTemplates.SetValue("DEFAULTSCHEMANAME", "hr");
    AppContext().Options.AutoSizeEntities = false;
    // Changing the option alone does not reach diagrams that are already open; this call passes it
    // on to them.
    window_->ApplyOptionsToDiagrams();
    // Every window met is named; the test's answer decides what it does.
    Extra = [this](QDialog& dialog) {
      Opened.push_back(FromQString(dialog.windowTitle()));
      // An empty Editor yields false instead of being called, since calling an empty std::function
      // throws.
      return Editor && Editor(dialog);
    };
  }
  void TearDown() override {
    // The options outlive the window and are shared by the tests of one process, so they go back
    // to their defaults whatever the test changed.
    AppContext().Options = TVELApplicationOptions{};
    MainWindowFixture::TearDown();
  }

  // Follows the active diagram, so its result changes once a command or ActivateDiagram brings
  // another one to the front.
  TVELDiagram* Diagram() const { return Active()->GetActiveDiagram(); }
  // By plain name: new entities carry the default schema.
  TVELNamedObject* Named(const std::string& name) const { return Active()->DataDictionary.FindByName(name); }
  TVELDataDictionary& Model() const { return Active()->DataDictionary; }
  TVELUndoList& Undo() const { return window_->UndoList(); }
  // The menu item reads "Undo" followed by the last step's caption, which lets a test name the
  // step it expects without looking into the list.
  std::string UndoCaption() const { return FromQString(window_->mnuUndo->text()); }

  // Adds the entity straight through the project, without tool or editor. Its single attribute is
  // a primary key named after it, so "DEPT" gets "DEPT_ID"; relationships drawn from it later need
  // that key to bring to the child.
  TVELEntity* AddEntity(const std::string& name, int32_t left, int32_t top) {
    auto* entity = dynamic_cast<TVELEntity*>(
        Active()->AddObjectToDiagram(TVELObjectType::Entity, Diagram(), left, top, -1, -1));
    entity->SetName(name);
    Attr(entity, name + "_ID")->SetPrimaryKey(true);
    // The name and the key were set after the box was made, so the diagrams are refreshed to show
    // them.
    Active()->RefreshAllDiagrams();
    return entity;
  }
  // Looks in the active diagram unless another is given, and yields null if the object has no box
  // there.
  TDGControl* Box(const TVELNamedObject* object, TVELDiagram* diagram = nullptr) const {
    return dynamic_cast<TDGControl*>((diagram ? diagram : Diagram())->ShapeOf(object));
  }
  // Press on the first box, drag and let go on the second, as the mouse does
  // (client pixels of a diagram at 100 % scrolled to the origin).
  void Drag(const TDGControl* from, const TDGControl* to) {
    TVELDiagram* diagram = Diagram();
    const auto centre = [](const TDGControl* box) {
      return std::pair{box->Left + box->Width / 2, box->Top + box->Height / 2};
    };
    const auto [x1, y1] = centre(from);
    const auto [x2, y2] = centre(to);
    diagram->MouseDown(TDGMouseButton::Left, {}, x1, y1);
    // A stop halfway gives the diagram a real movement between press and release, rather than one
    // jump to the target.
    diagram->MouseMove({}, (x1 + x2) / 2, (y1 + y2) / 2);
    diagram->MouseMove({}, x2, y2);
    diagram->MouseUp(TDGMouseButton::Left, {}, x2, y2);
  }
  void Trigger(const std::string& path) {
    // Brings the items' enabled states in line with the current selection and model, which the
    // tests change directly, before they are checked.
    window_->RefreshUserInterface();
    QAction* item = window_->MenuItem(path);
    ASSERT_NE(item, nullptr) << path;
    EXPECT_TRUE(item->isEnabled()) << path;
    item->trigger();
  }
  // Works on the popup's item without opening the popup, so the test itself has to set what the
  // popup would act on, such as PopupTarget or the tree's selected object.
  void TriggerPopup(QMenu* popup, const std::string& caption) {
    window_->RefreshUserInterface();
    QAction* item = TFormMain::PopupMenuItem(popup, caption);
    ASSERT_NE(item, nullptr) << caption;
    ASSERT_TRUE(item->isEnabled()) << caption;
    item->trigger();
  }
  // Picks the item in a pick list; other windows go on to the usual answers.
  static bool Pick(QDialog& dialog, const std::string& item) {
    auto* pick = dynamic_cast<TFormPickList*>(&dialog);
    if (pick == nullptr) return false;
    pick->eText->setText(ToQString(item));
    const auto found = pick->ListBox->findItems(ToQString(item), Qt::MatchExactly);
    if (!found.isEmpty()) pick->ListBox->setCurrentItem(found.front());
    pick->bOK->click();
    return true;
  }
  // Compares whole titles, whereas WasSeen is content with a part of a message.
  bool WasOpened(const std::string& title) const {
    return std::find(Opened.begin(), Opened.end(), title) != Opened.end();
  }
  bool WasSeen(const std::string& text) const {
    return std::any_of(Seen.begin(), Seen.end(), [&text](const std::string& seen) { return seen.find(text) != std::string::npos; });
  }
  // Keeps the model's order, in which newly made relationships come last; tests rely on this when
  // they take back() or index 2.
  std::vector<TVELRelationship*> Relationships() const {
    std::vector<TVELRelationship*> result;
    for (TVELNamedObject* object : Model())
      if (auto* relationship = dynamic_cast<TVELRelationship*>(object)) result.push_back(relationship);
    return result;
  }

  // Returns true if it has dealt with the dialog. It is also called for windows nested inside one
  // it is still handling.
  std::function<bool(QDialog&)> Editor;
  std::vector<std::string> Opened;
};

// Cancels a window of the class; others go on to the usual answers.
template <class TForm>
bool Reject(QDialog& dialog) {
  if (dynamic_cast<TForm*>(&dialog) == nullptr) return false;
  dialog.reject();
  return true;
}

bool AcceptEntityNamed(QDialog& dialog, const char* name) {
  auto* form = dynamic_cast<TFormEntity*>(&dialog);
  if (form == nullptr) return false;
  form->eName->setText(QString::fromUtf8(name));
  form->bOK->click();
  return true;
}

}  // namespace

// ---------------------------------------------------------------- inserting

TEST_F(ObjectCommandsTest, TheEntityToolInsertsWhereTheClickWasOnTheActiveAndMainDiagram) {
  // A sub-diagram made through New subdiagram, its properties accepted.
  Editor = [](QDialog& dialog) {
    auto* form = dynamic_cast<TFormDiagramProperties*>(&dialog);
    if (form == nullptr) return false;
    form->eDiagramName->setText("Sales");
    form->bOK->click();
    return true;
  };
  Trigger("&Diagram/New subdiagram...");
  // The accepted subdiagram has become the active one, so Diagram() now returns it rather than the
  // main diagram.
  TVELDiagram* sales = Diagram();
  ASSERT_EQ(sales->Name, "Sales");
  EXPECT_EQ(UndoCaption(), "Undo add diagram");
  TDiagramView* view = window_->CurrentDiagramView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Panel(), sales);
  // At half size pixels and units differ, so a click position taken over without conversion would
  // show. The scroll bars are set to 0 to keep an offset out of the sum.
  sales->SetZoom(50);
  view->horizontalScrollBar()->setValue(0);
  view->verticalScrollBar()->setValue(0);
  const int actions = Undo().Count();

  // A cancelled editor leaves neither the entity nor a step; the pointer comes back.
  Editor = Reject<TFormEntity>;
  window_->SetDrawingTool(TDrawingTool::Entity);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
  EXPECT_TRUE(WasOpened("Entity properties") || !Opened.empty());
  // The model was empty before the click, so 0 means that the entity made for the cancelled editor
  // has been removed again.
  EXPECT_EQ(Model().Count(), 0);
  EXPECT_EQ(Undo().Count(), actions);
  EXPECT_EQ(window_->DrawingTool, TDrawingTool::Pointer);

  // Accepted with the auto-size option off: the box is fitted to its long name once.
  Editor = [](QDialog& dialog) { return AcceptEntityNamed(dialog, "EMPLOYEE_WITH_A_RATHER_LONG_NAME"); };
  // Each use of the tool, a cancelled one included, falls back to the pointer, so it has to be
  // chosen again.
  window_->SetDrawingTool(TDrawingTool::Entity);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
  auto* entity = dynamic_cast<TVELEntity*>(Named("EMPLOYEE_WITH_A_RATHER_LONG_NAME"));
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->Schema, "hr");
  for (TVELDiagram* diagram : {sales, Active()->Diagrams.GetMainDiagram()}) {
    TDGControl* box = Box(entity, diagram);
    ASSERT_NE(box, nullptr) << diagram->Name;
    // The click at pixel (200, 100) at 50 % is unit (400, 200), and the main diagram's box gets
    // the same place although that diagram was not clicked.
    EXPECT_EQ(box->Left, 400);
    EXPECT_EQ(box->Top, 200);
  }
  auto* box = dynamic_cast<TDGEntityControl*>(Box(entity, sales));
  const int32_t fitted = box->Width;
  // Fitting once more must change nothing, which shows that the box already had its fitted width.
  // The long name pushes that width above 150, so a default size is not mistaken for it.
  box->FitWidth();
  EXPECT_EQ(box->Width, fitted);
  EXPECT_GT(fitted, 150);
  EXPECT_EQ(Undo().Count(), actions + 1);
  EXPECT_EQ(UndoCaption(), "Undo add entity");
  EXPECT_EQ(window_->DrawingTool, TDrawingTool::Pointer);
  EXPECT_FALSE(entity->NewlyAdded);
}

TEST_F(ObjectCommandsTest, StampsAndNewRelationshipsComeFromTheMenus) {
  TVELDiagram* diagram = Diagram();
  Trigger("&Diagram/Add &stamp");
  // The diagram was empty, so the stamp is the only control and can be fetched by index 0.
  ASSERT_EQ(diagram->ControlCount(), 1);
  const TDGControl* stamp = diagram->GetControl(0);
  const TPoint centre = diagram->GetViewCenter();
  // The view's centre comes in pixels while shapes are placed in units, hence the conversion
  // before comparing.
  EXPECT_EQ(stamp->Left, diagram->ToUnits(centre.X));
  EXPECT_EQ(stamp->Top, diagram->ToUnits(centre.Y));
  // Made 20 x 20; drawn, it grows to show its seven fields.
  EXPECT_GE(stamp->Width, 20);
  EXPECT_GE(stamp->Height, 20);
  EXPECT_EQ(UndoCaption(), "Undo add stamp");

  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  AddEntity("EMP", 300, 10);
  // Counted after the entities are in place, so only the relationship commands can move the
  // number.
  const int actions = Undo().Count();
  // Cancelled: nothing made, no step.
  Editor = Reject<TFormNewRelationship>;
  Trigger("D&ictionary/New relationship...");
  EXPECT_TRUE(Relationships().empty());
  EXPECT_EQ(Undo().Count(), actions);

  // Both windows accepted: one "add relationship" step.
  Editor = [dept](QDialog& dialog) {
    // The command shows two windows in turn, the choice of the two entities and then the
    // relationship's editor, and this one hook has to accept both.
    if (auto* form = dynamic_cast<TFormNewRelationship*>(&dialog)) {
      form->cbParent->setCurrentIndex(form->cbParent->findText("DEPT"));
      form->cbChild->setCurrentIndex(form->cbChild->findText("EMP"));
      form->bOK->click();
      return true;
    }
    if (auto* form = dynamic_cast<TFormRelationship*>(&dialog)) {
      form->bOK->click();
      return true;
    }
    return false;
  };
  Trigger("D&ictionary/New relationship...");
  ASSERT_EQ(Relationships().size(), 1u);
  EXPECT_EQ(Relationships()[0]->GetParentEntity(), dept);
  EXPECT_EQ(Undo().Count(), actions + 1);
  EXPECT_EQ(UndoCaption(), "Undo add relationship");
}

// ---------------------------------------------------------------- connecting

TEST_F(ObjectCommandsTest, ConnectingDragsMakeRelationshipsAndTheEditorOfOneLeavesItsStep) {
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  TVELEntity* emp = AddEntity("EMP", 300, 10);
  struct TCase {
    TDrawingTool tool;
    TVELRelationshipType type;
    bool childKey;
  };
  // The identifying case expects the brought key to be part of the child's primary key, the
  // non-identifying one expects it outside.
  for (const TCase& c : {TCase{TDrawingTool::IdentifyingRelationship, TVELRelationshipType::Identifying, true},
                         TCase{TDrawingTool::NonIdentifyingRelationship, TVELRelationshipType::NonIdentifying, false}}) {
    window_->SetDrawingTool(c.tool);
    Drag(Box(dept), Box(emp));
    EXPECT_EQ(window_->DrawingTool, TDrawingTool::Pointer);
    ASSERT_EQ(Relationships().size(), 1u);
    TVELRelationship* relationship = Relationships()[0];
    EXPECT_EQ(relationship->RelationshipType, c.type);
    ASSERT_EQ(relationship->PairCount(), 1);
    // The pair stores only the attribute's ID, which is looked up among the child's attributes
    // because the foreign key lives there.
    const auto* foreignKey = dynamic_cast<TVELAttribute*>(emp->Attributes.FindByID(relationship->GetPair(0)->ForeignKeyID));
    ASSERT_NE(foreignKey, nullptr);
    EXPECT_EQ(foreignKey->IsPrimaryKey(), c.childKey);
    EXPECT_EQ(UndoCaption(), "Undo add relationship");
    // Leaves the second relationship standing, as the double click below needs a line to work on.
    if (c.tool == TDrawingTool::NonIdentifyingRelationship) break;
    // One undo takes the relationship and the key it brought.
    window_->UndoLastAction();
    EXPECT_TRUE(Relationships().empty());
    // Only EMP_ID is left: the foreign key that came with the relationship went in the same undo.
    EXPECT_EQ(emp->Attributes.Count(), 1);
  }

  // A double click on the line opens its editor; accepted, "edit relationship".
  Editor = [](QDialog& dialog) {
    auto* form = dynamic_cast<TFormRelationship*>(&dialog);
    if (form == nullptr) return false;
    form->bOK->click();
    return true;
  };
  TDGObject* line = Diagram()->ShapeOf(Relationships()[0]);
  ASSERT_NE(line, nullptr);
  // Calls the diagram's double-click handler directly, so no point on the line has to be worked
  // out.
  Diagram()->OnObjectDblClick(line);
  EXPECT_EQ(UndoCaption(), "Undo edit relationship");

  // A refused gesture says why; the pointer comes back all the same.
  // A plain click only chooses the parent; a second click on the same
  // entity asks for the self reference.
  window_->SetDrawingTool(TDrawingTool::SubCategory);
  // Press and release fall on the same centre, so this counts as a click and only marks DEPT as
  // the parent. The identical call after it is the second click, and that one brings the refusal.
  Drag(Box(dept), Box(dept));
  EXPECT_FALSE(WasSeen("Self referencing subcategory not allowed."));
  Drag(Box(dept), Box(dept));
  EXPECT_TRUE(WasSeen("Self referencing subcategory not allowed."));
  EXPECT_EQ(window_->DrawingTool, TDrawingTool::Pointer);

  // Sub-category tool between two entities: node, connection and a type-2 relationship.
  window_->SetDrawingTool(TDrawingTool::SubCategory);
  Drag(Box(dept), Box(emp));
  // The non-identifying relationship from the loop is still there, so the sub-category's makes
  // two, and as the newest it is the last one.
  EXPECT_EQ(Relationships().size(), 2u);
  EXPECT_EQ(Relationships().back()->RelationshipType, TVELRelationshipType::SubCategory);
  EXPECT_EQ(UndoCaption(), "Undo add relationship");
}

// ---------------------------------------------------------------- deleting

TEST_F(ObjectCommandsTest, DeletesFromTheMenuThePopupAndTheBrowserAskWhatBelongsToThem) {
  ProgramOptions().ConfirmDeletions = true;
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  TVELEntity* emp = AddEntity("EMP", 300, 10);
  auto* area = Active()->AddObjectToDiagram(TVELObjectType::TextArea, Diagram(), 10, 200, -1, -1);
  area->SetName("T1");

  // The popup's Delete goes for the shape it opened on.
  BoxAnswer = "Yes";
  // Set by hand because no context menu is really opened; the popup's commands take their shape
  // from here, not from the selection.
  window_->PopupTarget = Diagram()->ShapeOf(area);
  TriggerPopup(window_->PopupMenu, "Delete");
  EXPECT_TRUE(WasSeen("Are you sure that you want to delete Text Area \"T1\"?"));
  EXPECT_EQ(Model().FindByName("T1"), nullptr);
  EXPECT_EQ(UndoCaption(), "Undo delete object(s)");

  // The browser's Delete of an attribute edits its entity; of an entity deletes it.
  TVELAttribute* extra = Attr(emp, "NOTE");
  // The attribute was added behind the browser's back, so the tree is bound again to give it a
  // node that can be selected.
  window_->BindBrowsers();
  window_->ObjectTree().SetSelectedObject(extra);
  Seen.clear();
  TriggerPopup(window_->PopupTreeview, "Delete");
  EXPECT_TRUE(WasSeen("Are you sure that you want to delete Attribute \"NOTE\"?"));
  // EMP held EMP_ID and NOTE, and only its key remains. The caption checked next says "edit
  // entity" because losing an attribute is a change to its entity.
  EXPECT_EQ(emp->Attributes.Count(), 1);
  EXPECT_EQ(UndoCaption(), "Undo edit entity");
  window_->ObjectTree().SetSelectedObject(dept);
  TriggerPopup(window_->PopupTreeview, "Delete");
  EXPECT_EQ(Named("DEPT"), nullptr);
  EXPECT_EQ(UndoCaption(), "Undo delete entity");

  // With the option off the main diagram's selection goes without a question.
  ProgramOptions().ConfirmDeletions = false;
  Seen.clear();
  Diagram()->Selection().Add(Box(emp));
  Trigger("&Edit/&Delete");
  EXPECT_TRUE(Seen.empty());
  // The text area and DEPT were deleted above, so EMP was the last object in the model.
  EXPECT_EQ(Model().Count(), 0);
}

TEST_F(ObjectCommandsTest, PackagesAndOrphanedRelationshipsAreAskedAbout) {
  // With the general question switched off, the questions seen below can only be the special ones
  // about packages and relationships.
  ProgramOptions().ConfirmDeletions = false;
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  TVELEntity* emp = AddEntity("EMP", 300, 10);
  TVELAttribute* created = Attr(emp, "CREATED");
  TVELAttribute* changed = Attr(emp, "CHANGED");
  for (TVELAttribute* attribute : {created, changed}) attribute->SetPackageName("STAMPS");
  window_->BindBrowsers();

  // One attribute of a package: the question names them all; No keeps them.
  BoxAnswer = "No";
  window_->ObjectTree().SetSelectedObject(created);
  TriggerPopup(window_->PopupTreeview, "Delete");
  EXPECT_TRUE(WasSeen("Attribute is part of a package. When you delete this attribute, the following attributes will "
                      "deleted: CREATED, CHANGED."));
  // EMP_ID, CREATED and CHANGED are all still there: No keeps the chosen attribute as well as the
  // others of its package.
  EXPECT_EQ(emp->Attributes.Count(), 3);

  // The last foreign key of R gone: R is asked about by name, twice.
  window_->SetDrawingTool(TDrawingTool::NonIdentifyingRelationship);
  Drag(Box(dept), Box(emp));
  ASSERT_EQ(Relationships().size(), 1u);
  // Gives the relationship a short fixed name, so that the text of the question can be spelled out
  // below.
  Relationships()[0]->SetNameTemplate("R");
  auto* foreignKey = emp->Attributes.FindByID(Relationships()[0]->GetPair(0)->ForeignKeyID);
  // The drag has just added the foreign key, which needs a node in the tree before it can be
  // selected.
  window_->BindBrowsers();
  window_->ObjectTree().SetSelectedObject(foreignKey);
  BoxAnswer = "Yes";
  TriggerPopup(window_->PopupTreeview, "Delete");
  EXPECT_TRUE(WasSeen("A foreign key attribute (child attribute) has been deleted. Now, relationship \"R\" has got "
                      "no linked attributes anymore. Delete relationship \"R\"?"));
  EXPECT_TRUE(Relationships().empty());
  // The attribute and the relationship that lost its last pair are both gone, yet the latest step
  // is still the entity's edit.
  EXPECT_EQ(UndoCaption(), "Undo edit entity");

  // The main diagram is never deleted, and leaves no step.
  const int actions = Undo().Count();
  Editor = [](QDialog& dialog) { return Pick(dialog, "Main Diagram"); };
  Seen.clear();
  Trigger("&Diagram/Delete subdiagram...");
  EXPECT_TRUE(WasOpened("Select Diagram to delete"));
  EXPECT_TRUE(WasSeen("You can not delete the main diagram."));
  EXPECT_EQ(Undo().Count(), actions);
}

// An attribute added in the entity editor that Dictionary > Entities opens
// is on the entity's box as soon as the editor closes.
TEST_F(ObjectCommandsTest, AnAttributeAddedThroughDictionaryEntitiesIsOnTheBoxAtOnce) {
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  // Reads the box anew on each call, so the same lambda serves before and after the edit.
  const auto lines = [this, dept] {
    std::vector<std::string> names;
    for (const TDGAttributeLine& line : dynamic_cast<TDGEntityControl*>(Box(dept))->AttributeLines)
      names.push_back(line.Name);
    return names;
  };
  ASSERT_EQ(lines(), std::vector<std::string>{"DEPT_ID"});
  Editor = [](QDialog& dialog) {
    // The menu first shows the pick list and then the chosen entity's editor, so the hook sees two
    // windows and has to tell them apart.
    if (Pick(dialog, "DEPT")) return true;
    auto* form = dynamic_cast<TFormEntity*>(&dialog);
    if (form == nullptr) return false;
    form->PageControl->setCurrentIndex(TFormEntity::pgAttributes);
    QTest::mouseClick(form->AttributesGrid->AddButton.data(), Qt::LeftButton);
    // Lets events posted by the click be handled, so that the new row's cell editor can open
    // before it is looked up.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    auto* cell = form->AttributesGrid->EditLink() != nullptr
                     ? qobject_cast<QLineEdit*>(form->AttributesGrid->EditLink()->Editor())
                     : nullptr;
    EXPECT_NE(cell, nullptr);
    // The cell is left in edit mode on purpose: OK has to take over the text that is still being
    // typed.
    if (cell != nullptr) cell->setText(QStringLiteral("NOTE"));
    form->bOK->click();
    return true;
  };
  Trigger("D&ictionary/Entities...");
  EXPECT_EQ(lines(), (std::vector<std::string>{"DEPT_ID", "NOTE"}));
  // The step made by this way of opening the editor names the entity, unlike the plain "edit
  // entity" left by the browser's Delete.
  EXPECT_EQ(UndoCaption(), "Undo edit entity DEPT");
}

// ---------------------------------------------------------------- picks and launchers

TEST_F(ObjectCommandsTest, PicksAndLaunchersOpenWhatTheyName) {
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  TVELEntity* emp = AddEntity("EMP", 300, 10);
  // Picks with nothing chosen do nothing.
  Trigger("D&ictionary/Entities...");
  // No Editor is set yet, so both pick lists get the fixture's usual answer and nothing is chosen
  // in them.
  Trigger("D&ictionary/Delete relationship...");
  EXPECT_TRUE(WasOpened("Available Entities"));
  EXPECT_TRUE(WasOpened("Select Relationship to delete"));
  EXPECT_EQ(Model().Count(), 2);

  // "List of diagrams..." activates the pick.
  TVELDiagram* main = Diagram();
  TVELDiagram* other = Active()->Diagrams.AddDiagram();
  other->SetName("Other");
  // The main diagram is made active first, so that the later change to "Other" is due to the pick.
  window_->ActivateDiagram(main);
  Editor = [](QDialog& dialog) { return Pick(dialog, "Other"); };
  Trigger("&Diagram/List of diagrams...");
  EXPECT_TRUE(WasOpened("Select a diagram"));
  EXPECT_EQ(Diagram(), other);
  window_->ActivateDiagram(main);

  // Object properties edits one selected shape, and nothing with two.
  Opened.clear();
  Editor = nullptr;
  main->Selection().Add(Box(dept));
  main->Selection().Add(Box(emp));
  Trigger("&Diagram/Object properties...");
  // Both boxes are selected, so there is no single object to edit and no window may open at all.
  EXPECT_TRUE(Opened.empty());

  // The diagram's properties on their first page, the objects on the second.
  int page = -1;
  Editor = [&page](QDialog& dialog) {
    auto* form = dynamic_cast<TFormDiagramProperties*>(&dialog);
    if (form == nullptr) return false;
    page = form->PageControl->currentIndex();
    dialog.reject();
    return true;
  };
  // The main diagram shows every object: the objects page is for the others.
  window_->ActivateDiagram(other);
  Trigger("&Diagram/Diagram properties...");
  EXPECT_EQ(page, 0);
  Trigger("&Diagram/Add/remove objects...");
  EXPECT_EQ(page, 1);

  // The grid editors of the five kinds.
  std::vector<int> kinds;
  Editor = [&kinds](QDialog& dialog) {
    auto* form = dynamic_cast<TFormGrid*>(&dialog);
    if (form == nullptr) return false;
    kinds.push_back(static_cast<int>(form->Controller().Kind()));
    dialog.reject();
    return true;
  };
  // The states may name an item after the target ("Generators..."): its first caption finds it.
  for (const char* caption : {"Domains...", "Sequences...", "Procedures...", "Views...", "Rules..."})
    for (QAction* item : window_->MenuItem("D&ictionary")->menu()->actions())
      if (item->property("caption").toString() == caption) item->trigger();
  // One entry for each caption in the order of the loop, so an editor missing, opened twice or of
  // the wrong kind changes the list.
  EXPECT_EQ(kinds, (std::vector<int>{5, 8, 14, 15, 19}));
}

TEST_F(ObjectCommandsTest, AGridEditorsRenameIsSortedInTheBrowser) {
  // Added in alphabetical order, so that renaming the second to "A_DOM" has to swap the two nodes.
  for (const char* name : {"B_DOM", "C_DOM"}) Model().AddObject(TVELObjectType::Domain, true)->SetName(name);
  window_->BindBrowsers();
  Editor = [](QDialog& dialog) {
    auto* form = dynamic_cast<TFormGrid*>(&dialog);
    if (form == nullptr) return false;
    // The last in order becomes the first.
    for (TVELNamedObject* row : *form->Grid->Rows)
      if (row->GetName() == "C_DOM") row->SetName("A_DOM");
    form->bOK->click();
    return true;
  };
  window_->ObjectTree().setCurrentIndex(
      window_->ObjectTree().Model().IndexOf(window_->ObjectTree().Root(TVELObjectBrowserTree::rDomains)));
  window_->ObjectBrowserDblClick();
  // Looked up again after the edit instead of being kept from before, as a rebuilt tree may have
  // new nodes.
  const TVELTreeNode* domains = window_->ObjectTree().Root(TVELObjectBrowserTree::rDomains);
  ASSERT_NE(domains, nullptr);
  ASSERT_EQ(domains->ChildCount(), 2);
  EXPECT_EQ(window_->ObjectTree().DoGetText(domains->Children[0].get()), "A_DOM");
  EXPECT_EQ(window_->ObjectTree().DoGetText(domains->Children[1].get()), "B_DOM");
}

TEST_F(ObjectCommandsTest, TheMessagesPanelAndTheBrowserOpenTheObjectsEditor) {
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  // The message carries the entity, and that link is what "View object" follows.
  window_->AddEngineMessage(nullptr, TVELMessageKind::Warning, "look here", dept);
  Editor = Reject<TFormEntity>;
  TriggerPopup(window_->PopupMessagesList, "View object");
  ASSERT_EQ(Opened.size(), 1u);
  // Showing the object also selects its box, even though the editor itself was cancelled.
  EXPECT_TRUE(Diagram()->Selection().Contains(Box(dept)));

  window_->BindBrowsers();
  window_->ObjectTree().SetSelectedObject(dept);
  window_->ObjectBrowserDblClick();
  // One window came from the messages panel and one more from the browser's double click.
  EXPECT_EQ(Opened.size(), 2u);
}

// ---------------------------------------------------------------- clipboard

TEST_F(ObjectCommandsTest, CopyPasteAndDuplicateThroughTheMenusAndThePopup) {
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  TVELEntity* emp = AddEntity("EMP", 300, 10);
  TVELEntity* loose = AddEntity("LOOSE", 10, 300);
  window_->SetDrawingTool(TDrawingTool::NonIdentifyingRelationship);
  Drag(Box(dept), Box(emp));
  // The tool went back to the pointer after the first drag and has to be set for each line.
  window_->SetDrawingTool(TDrawingTool::NonIdentifyingRelationship);
  Drag(Box(emp), Box(loose));
  ASSERT_EQ(Relationships().size(), 2u);

  // DEPT and EMP with the line between them; the line to LOOSE stays behind.
  Diagram()->Selection().Add(Box(dept));
  Diagram()->Selection().Add(Box(emp));
  const int actions = Undo().Count();
  Trigger("&Edit/&Copy");
  const std::string text = FromQString(QGuiApplication::clipboard()->text());
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix. Copying fills the clipboard with text and, as the next check shows, adds no undo step.
  EXPECT_EQ(text.rfind("***VARLO CLIPBOARD FORMATVERSION:60***\r\n<", 0), 0u);
  EXPECT_EQ(Undo().Count(), actions);
  Trigger("&Edit/&Paste");
  // Pasting twice from one copy shows that the numbers go on from the names already taken: DEPT1
  // and EMP1 first, then DEPT2 and EMP2.
  Trigger("&Edit/&Paste");
  EXPECT_EQ(UndoCaption(), "Undo paste objects");
  EXPECT_EQ(Undo().Count(), actions + 2);
  for (const char* name : {"DEPT1", "EMP1", "DEPT2", "EMP2"}) EXPECT_NE(Named(name), nullptr) << name;
  // Each paste brought one relationship, between its own new entities.
  ASSERT_EQ(Relationships().size(), 4u);
  EXPECT_EQ(Relationships()[2]->GetParentEntity(), Named("DEPT1"));
  EXPECT_EQ(Relationships()[2]->GetChildEntity(), Named("EMP1"));
  // Each paste lands beside the boxes before it, never on one, and keeps
  // the copied boxes' places to each other.
  std::set<std::pair<int32_t, int32_t>> corners;
  for (const char* name : {"DEPT", "EMP", "DEPT1", "EMP1", "DEPT2", "EMP2"}) {
    const TDGControl* box = Box(Named(name));
    ASSERT_NE(box, nullptr) << name;
    EXPECT_TRUE(corners.emplace(box->Left, box->Top).second) << name << " lies on another box";
  }
  // DEPT and EMP were put at 10 and 300, and the copies have to keep that same distance wherever
  // the paste lands.
  EXPECT_EQ(Box(Named("EMP1"))->Left - Box(Named("DEPT1"))->Left, Box(emp)->Left - Box(dept)->Left);
  EXPECT_EQ(Box(Named("EMP2"))->Top - Box(Named("DEPT2"))->Top, Box(emp)->Top - Box(dept)->Top);
  window_->CurrentDiagramView()->viewport()->update();
  Screenshot(*window_, "object_commands");

  // The popup's duplicate is one step; the Edit menu's opens none.
  window_->PopupTarget = Box(loose);
  TriggerPopup(window_->PopupMenu, "Duplicate");
  ASSERT_NE(Named("LOOSE1"), nullptr);
  EXPECT_NE(std::pair(Box(Named("LOOSE1"))->Left, Box(Named("LOOSE1"))->Top), std::pair(Box(loose)->Left, Box(loose)->Top));
  EXPECT_EQ(UndoCaption(), "Undo duplicate object(s)");
  const int before = Undo().Count();
  // Cleared first so that LOOSE alone is duplicated, whatever the earlier commands left selected.
  Diagram()->Selection().Clear();
  Diagram()->Selection().Add(Box(loose));
  Trigger("&Edit/D&uplicate");
  EXPECT_NE(Named("LOOSE2"), nullptr);
  // The copy is made, but the count is unchanged, in contrast to the popup's Duplicate just above.
  EXPECT_EQ(Undo().Count(), before);
}

TEST_F(ObjectCommandsTest, TheSubCategoryEditorsParentButtonOpensThatEntitysEditor) {
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  TVELEntity* emp = AddEntity("EMP", 300, 10);
  window_->SetDrawingTool(TDrawingTool::SubCategory);
  Drag(Box(dept), Box(emp));
  TVELNamedObject* node = nullptr;
  // The tool gives no handle to the node it made, so the model is searched for the object of that
  // class.
  for (TVELNamedObject* object : Model())
    if (dynamic_cast<TVELSubCategory*>(object) != nullptr) node = object;
  ASSERT_NE(node, nullptr);
  Editor = [](QDialog& dialog) {
    if (auto* form = dynamic_cast<TFormSubCategory*>(&dialog)) {
      EXPECT_FALSE(form->ObjectButtons.empty());
      // The parent's editor opens within this click and enters the hook again as a window of
      // another class. It is rejected there, and only then does the sub-category's own window go
      // on to its reject.
      if (!form->ObjectButtons.empty()) form->ObjectButtons.front()->click();
    }
    dialog.reject();
    return true;
  };
  Opened.clear();
  Diagram()->OnObjectDblClick(Diagram()->ShapeOf(node));
  // The sub-category's window comes first and the entity's second, so index 1 is the one that has
  // to name DEPT.
  ASSERT_EQ(Opened.size(), 2u);
  EXPECT_NE(Opened[1].find("DEPT"), std::string::npos) << Opened[1];
}

TEST_F(ObjectCommandsTest, TheBrowsersNewPlacesAnEntityAtTheViewCentre) {
  window_->BindBrowsers();
  TVELObjectBrowserTree& tree = window_->ObjectTree();
  // "New..." depends on the tree's current node, so the root of the entities is made current
  // before the popup is used.
  tree.setCurrentIndex(tree.Model().IndexOf(tree.Root(TVELObjectBrowserTree::rEntities)));
  Editor = [](QDialog& dialog) { return AcceptEntityNamed(dialog, "CENTRED"); };
  TriggerPopup(window_->PopupTreeview, "New...");
  auto* entity = dynamic_cast<TVELEntity*>(Named("CENTRED"));
  ASSERT_NE(entity, nullptr);
  const TPoint centre = Diagram()->GetViewCenter();
  // Nothing was clicked in the diagram, so the box takes the view's centre, converted from pixels
  // to units.
  EXPECT_EQ(Box(entity)->Left, Diagram()->ToUnits(centre.X));
  EXPECT_EQ(Box(entity)->Top, Diagram()->ToUnits(centre.Y));
  EXPECT_EQ(UndoCaption(), "Undo add entity");

  // The entity's own node offers a new attribute through its editor.
  window_->BindBrowsers();
  tree.SetSelectedObject(entity);
  Opened.clear();
  Editor = [](QDialog& dialog) {
    dialog.reject();
    return true;
  };
  TriggerPopup(window_->PopupTreeview, "New attribute...");
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_NE(Opened[0].find("CENTRED"), std::string::npos) << Opened[0];
}

TEST_F(ObjectCommandsTest, AnEntityEditThatTakesTheLastForeignKeyAsksAboutTheRelationship) {
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  TVELEntity* emp = AddEntity("EMP", 300, 10);
  window_->SetDrawingTool(TDrawingTool::NonIdentifyingRelationship);
  Drag(Box(dept), Box(emp));
  ASSERT_EQ(Relationships().size(), 1u);
  Relationships()[0]->SetNameTemplate("R");
  // The ID is kept rather than a pointer, since the attribute itself is deleted inside the hook.
  const int32_t foreignKey = Relationships()[0]->GetPair(0)->ForeignKeyID;
  // The editor's OK after the foreign key went from the entity.
  Editor = [emp, foreignKey](QDialog& dialog) {
    auto* form = dynamic_cast<TFormEntity*>(&dialog);
    if (form == nullptr) return false;
    // Removes the key from the entity while its editor is open, so that OK finds a relationship
    // without any pair.
    emp->Attributes.DeleteObject(emp->Attributes.FindByID(foreignKey));
    form->bOK->click();
    return true;
  };
  BoxAnswer = "Yes";
  Seen.clear();
  EXPECT_TRUE(EditObject(emp, 1, 0));
  EXPECT_TRUE(WasSeen("Now, relationship \"R\" has got no linked attributes anymore. Delete relationship \"R\"?"));
  EXPECT_TRUE(Relationships().empty());
  // Here the relationship's deletion is the latest step and has its own caption, so a single undo
  // brings the relationship back.
  EXPECT_EQ(UndoCaption(), "Undo delete relationship");
  window_->UndoLastAction();
  EXPECT_EQ(Relationships().size(), 1u);
}

TEST_F(ObjectCommandsTest, TheManyToManyToolLinksThroughANewEntity) {
  TVELEntity* a = AddEntity("A", 10, 10);
  TVELEntity* b = AddEntity("B", 300, 10);
  window_->SetDrawingTool(TDrawingTool::ManyToManyRelationship);
  Drag(Box(a), Box(b));
  // The linking entity is named after both ends joined by an underscore, so A and B give "A_B".
  auto* link = dynamic_cast<TVELEntity*>(Named("A_B"));
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(Relationships().size(), 2u);
  for (TVELRelationship* relationship : Relationships()) {
    // The new entity is the child on both sides, and both relationships are identifying, so its
    // key is built from the keys of A and B.
    EXPECT_EQ(relationship->GetChildEntity(), link);
    EXPECT_EQ(relationship->RelationshipType, TVELRelationshipType::Identifying);
  }
  EXPECT_EQ(UndoCaption(), "Undo add relationship");
  EXPECT_EQ(window_->DrawingTool, TDrawingTool::Pointer);
  // One step covers the new entity and its two relationships; undoing it must leave none of the
  // three.
  window_->UndoLastAction();
  EXPECT_EQ(Named("A_B"), nullptr);
  EXPECT_TRUE(Relationships().empty());
}

TEST_F(ObjectCommandsTest, TheBrowsersRootCaptionsOpenTheirGridEditors) {
  window_->BindBrowsers();
  TVELObjectBrowserTree& tree = window_->ObjectTree();
  std::vector<int> kinds;
  Editor = [&kinds](QDialog& dialog) {
    // Only grid editors are noted, but every window is rejected. The entities' root is visited
    // last and adds no number, so six roots give five kinds.
    if (auto* form = dynamic_cast<TFormGrid*>(&dialog)) kinds.push_back(static_cast<int>(form->Controller().Kind()));
    dialog.reject();
    return true;
  };
  // The sequences' root bears the target's own word for them.
  for (TVELObjectBrowserTree::TRoot root : {TVELObjectBrowserTree::rDomains, TVELObjectBrowserTree::rSequences,
                                            TVELObjectBrowserTree::rProcedures, TVELObjectBrowserTree::rViews,
                                            TVELObjectBrowserTree::rRules, TVELObjectBrowserTree::rEntities}) {
    ASSERT_NE(tree.Root(root), nullptr) << root;
    tree.setCurrentIndex(tree.Model().IndexOf(tree.Root(root)));
    window_->ObjectBrowserDblClick();
  }
  EXPECT_EQ(kinds, (std::vector<int>{5, 8, 14, 15, 19}));
}

TEST_F(ObjectCommandsTest, ACancelledNewDiagramLeavesNothingAndTheBrowserWhereItWas) {
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  window_->BindBrowsers();
  window_->ObjectTree().SetSelectedObject(dept);
  const int actions = Undo().Count();
  Editor = Reject<TFormDiagramProperties>;
  Trigger("&Diagram/New subdiagram...");
  EXPECT_EQ(Active()->Diagrams.Count(), 1);
  EXPECT_EQ(window_->DiagramPages->count(), 1);
  EXPECT_EQ(Undo().Count(), actions);
  // The selection must survive as well: the cancelled command may not move the browser to the
  // diagram it had begun.
  EXPECT_EQ(window_->ObjectTree().GetSelectedObject(), dept);
}

// The diagram's tab shows its new name at once, and its old one again after
// the rename is undone.
TEST_F(ObjectCommandsTest, ARenamedDiagramsTabTakesItsNewName) {
  TVELDiagram* diagram = Active()->GetActiveDiagram();
  ASSERT_NE(diagram, nullptr);
  // Saved before the rename, so the undo can be checked without knowing the default caption.
  const QString before = window_->DiagramPages->tabText(0);
  Editor = [](QDialog& dialog) {
    auto* form = dynamic_cast<TFormDiagramProperties*>(&dialog);
    if (form == nullptr) return false;
    form->eDiagramName->setText(QStringLiteral("Sales & stock"));
    form->bOK->click();
    return true;
  };
  Trigger("&Diagram/Diagram properties...");
  EXPECT_EQ(diagram->Name, "Sales & stock");
  // A tab takes a single ampersand for a shortcut mark, so the caption has to double it while the
  // diagram's name keeps just one.
  EXPECT_EQ(window_->DiagramPages->tabText(0), QStringLiteral("Sales && stock"));
  window_->UndoLastAction();
  EXPECT_EQ(window_->DiagramPages->tabText(0), before);
}
