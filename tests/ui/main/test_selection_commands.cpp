// Selecting and highlighting on the active diagram through filters, the
// object browser's list and the highlight tool's drop-down; labels of the
// selected objects; and what an item of a "Related objects" menu selects.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include "diagram/dgSelection.h"
#include "model/zLabels.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/dialogs/frmFilters.h"
#include "ui/editors/frmSelectLabels.h"
#include "ui/main/zObjectBrowser.h"
#include "zDiagramCommandsFixture.h"

namespace {

// The fixture puts three entities on one diagram and drives the window through its menu paths.
// Message texts are read back from Seen, opened dialogs from Opened, and Respond holds the handler
// that fills in a dialog.
class SelectionCommandsTest : public DiagramCommandsFixture {
protected:
  void SetUp() override {
    DiagramCommandsFixture::SetUp();
    // The first element spells out std::pair so that the braced ones after it convert to the same
    // type. The shapes share top 40 and differ in left.
    for (auto [name, left] : {std::pair{"Customer", 40}, {"Orders", 300}, {"Lines", 560}}) AddEntity(name, left, 40);
    window_->BindBrowsers();
    // Tests compare the whole of Seen, so whatever set-up recorded must not be in it.
    Seen.clear();
  }
  // Looked up at each call, so Select and Selected follow a command that switches the active
  // diagram.
  TVELDiagram* Diagram() const { return Active()->GetActiveDiagram(); }
  // Replaces the selection instead of adding to it; an empty list just clears it. The named
  // entities need a shape on the active diagram.
  void Select(const std::vector<std::string>& names) {
    Diagram()->Selection().Clear();
    for (const std::string& name : names) Diagram()->Selection().Add(Diagram()->ShapeOf(Entity(name)));
  }
  // Sorted by name, so expectations are written alphabetically and do not depend on the order of
  // selecting: Lines followed by Customer reads back as Customer, Lines.
  std::vector<std::string> Selected() const {
    std::vector<std::string> names;
    for (TDGObject* shape : Diagram()->Selection().Items()) names.push_back(shape->ModelObject->GetName());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A missing item ends only this helper, as ASSERT_NE returns from the function it stands in; the
  // calling test goes on with the failure recorded.
  void Trigger(const std::string& path) {
    QAction* item = window_->MenuItem(path);
    ASSERT_NE(item, nullptr) << path;
    item->trigger();
  }
  // The filter window answered with the include text.
  void OnFilterWindow(const std::string& include) {
    // The text is captured by value because the handler runs later, when the menu item opens the
    // window. Returning false leaves other kinds of dialog unanswered by it.
    Respond = [include](QDialog& dialog) {
      auto* form = dynamic_cast<TFormDefineIncludeAndExcludeFilter*>(&dialog);
      if (form == nullptr) return false;
      form->cbIncludeFilter->lineEdit()->setText(ToQString(include));
      // Emptied so that an exclude text already in the box cannot narrow the match.
      form->cbExcludeFilter->lineEdit()->setText(QString());
      form->bOK->click();
      return true;
    };
  }
  // A history is one string of the active project's settings, newest text first, with | between
  // the texts.
  std::string Stored(const char* key) const { return Active()->Settings.StoredFilters.GetValue(key); }
};

constexpr const char* kClearOrLeave =
    "One or more objects are selected in the diagram now. Clear this current selection or leave current selection?";

TEST_F(SelectionCommandsTest, SelectUsingAFilterAsksAboutTheSelectionOnlyWhenThereIsOne) {
  struct Case {
    std::vector<std::string> Before;
    const char* Answer;
    std::vector<std::string> Questions;
    std::vector<std::string> After;
  };
  // With nothing selected no question is expected, so the first Clear goes unused. With Lines
  // selected, Leave adds the match to it and gives Customer and Lines, while Clear gives Customer
  // alone.
  const Case cases[] = {
      {{}, "Clear", {}, {"Customer"}},
      {{"Lines"}, "Leave", {kClearOrLeave}, {"Customer", "Lines"}},
      {{"Lines"}, "Clear", {kClearOrLeave}, {"Customer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    // The cases share one diagram, so each sets its own starting selection over the result of the
    // one before.
    Select(c.Before);
    BoxAnswer = c.Answer;
    Seen.clear();
    OnFilterWindow("Cust*");
    Trigger("&Edit/Select/Select using a filter...");
    EXPECT_EQ(Seen, c.Questions);
    EXPECT_EQ(Selected(), c.After);
  }
}

TEST_F(SelectionCommandsTest, FilterHistoriesKeepFiveNewestFirstForSelectAndHighlightApart) {
  // The history starts full with five texts, so putting Ord* in front must push e* off the end.
  Active()->Settings.StoredFilters.SetValue("SELECTCOLLECTEDINCLUDEFILTER", "a*|b*|c*|d*|e*");
  OnFilterWindow("Ord*");
  Trigger("&Edit/Select/Select using a filter...");
  EXPECT_EQ(Stored("SELECTCOLLECTEDINCLUDEFILTER"), "Ord*|a*|b*|c*|d*");
  EXPECT_EQ(Selected(), std::vector<std::string>{"Orders"});
  // A text already in the history moves to the front.
  Select({});
  OnFilterWindow("c*");
  Trigger("&Edit/Select/Select using a filter...");
  // Moving c* to the front leaves five texts, so none drops out: Ord*|a*|b*|c*|d* becomes
  // c*|Ord*|a*|b*|d*.
  EXPECT_EQ(Stored("SELECTCOLLECTEDINCLUDEFILTER"), "c*|Ord*|a*|b*|d*");

  // Orders is selected but does not match Lin*, so it must end up dimmed: the filter decides what
  // is highlighted, not the selection. No question about the selection is expected either.
  Select({"Orders"});
  OnFilterWindow("Lin*");
  Trigger("&Edit/Highlight/Highlight using a filter...");
  EXPECT_EQ(Stored("HIGHLIGHTINCLUDEFILTER"), "Lin*");
  EXPECT_EQ(Stored("SELECTCOLLECTEDINCLUDEFILTER"), "c*|Ord*|a*|b*|d*");
  EXPECT_FALSE(Diagram()->ShapeOf(Entity("Lines"))->Dimmed);
  EXPECT_TRUE(Diagram()->ShapeOf(Entity("Orders"))->Dimmed);
  EXPECT_EQ(Seen, std::vector<std::string>{});
}

TEST_F(SelectionCommandsTest, ACancelledFilterWindowChangesNeitherHistoryNorSelection) {
  Active()->Settings.StoredFilters.SetValue("SELECTCOLLECTEDINCLUDEFILTER", "a*");
  Select({"Lines"});
  // No handler is set beforehand, so nothing is typed and OK is not clicked. The count of opened
  // windows proves that the command got as far as the dialog.
  Trigger("&Edit/Select/Select using a filter...");
  EXPECT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Stored("SELECTCOLLECTEDINCLUDEFILTER"), "a*");
  EXPECT_EQ(Selected(), std::vector<std::string>{"Lines"});
  EXPECT_TRUE(Seen.empty());
}

TEST_F(SelectionCommandsTest, RelatedCommandsWithoutASelectionReportIt) {
  Select({});
  Trigger("&Edit/Select/Select parents");
  Trigger("&Edit/Highlight/Highlight children");
  // The two messages differ in the verb, and their order is that of the two commands.
  EXPECT_EQ(Seen, (std::vector<std::string>{
                      "At least one object (entity, subcategory,...) must be selected to be able to select related "
                      "controls.",
                      "At least one object (entity, subcategory,...) must be selected to be able to highlight "
                      "related controls."}));
}

TEST_F(SelectionCommandsTest, TheObjectBrowsersListIsSelectedOrHighlighted) {
  TVELObjectBrowserTree& tree = window_->ObjectTree();
  // Customer and Orders contain an r and Lines does not, which is what the expected selection and
  // dimming below rest on. The mask is set before the rebuild that lists the objects.
  tree.SetSearchMask(SearchTextToMask("r"));
  tree.Rebuild();
  Select({"Customer"});
  Trigger("&Edit/Select/Select objects listed in Object Browser");
  EXPECT_EQ(Selected(), (std::vector<std::string>{"Customer", "Orders"}));

  Trigger("&Edit/Highlight/Highlight objects listed in Object Browser");
  EXPECT_TRUE(Diagram()->ShapeOf(Entity("Lines"))->Dimmed);
  EXPECT_FALSE(Diagram()->ShapeOf(Entity("Orders"))->Dimmed);
  EXPECT_TRUE(Seen.empty());
}

TEST_F(SelectionCommandsTest, TheHighlightDropDownSetsTheKindAndTheTool) {
  // The item is taken from the drop-down of the highlight tool; one click has to set both the
  // diagram's kind and the window's tool.
  QAction* children = TFormMain::PopupItem(window_->PopupHighlightRelatedObjects, "Highlight children");
  ASSERT_NE(children, nullptr);
  children->trigger();
  EXPECT_EQ(Diagram()->HighlightKind, 1);
  EXPECT_EQ(window_->DrawingTool, TDrawingTool::Highlight);
}

TEST_F(SelectionCommandsTest, LabelsGoToAndFromEverySelectedObject) {
  Active()->Labels.AddLabel()->SetName("Core");
  Active()->Labels.AddLabel()->SetName("Draft");
  std::vector<std::string> infos;
  // One handler serves both the add and the delete command; infos tells them apart by the
  // instruction shown in the window.
  Respond = [&infos](QDialog& dialog) {
    auto* form = dynamic_cast<TFormSelectLabels*>(&dialog);
    if (form == nullptr) return false;
    infos.push_back(FromQString(form->lInfo->text()));
    // The row is found by its text, so the order of the labels in the list does not matter. Draft
    // stays unchecked and must not reach the objects.
    for (int i = 0; i < form->lbLabels->Rows().Count(); ++i)
      if (form->lbLabels->Rows().Rows()[static_cast<std::size_t>(i)].Text == "Core") form->lbLabels->Rows().SetChecked(i, true);
    form->bOK->click();
    return true;
  };
  // Without a selection the message comes instead of the window, hence infos stays empty.
  Select({});
  Trigger("&Diagram/Labels/Add label(s) to selected objects...");
  EXPECT_EQ(Seen, std::vector<std::string>{"At least one object must be selected in the diagram."});
  EXPECT_TRUE(infos.empty());

  Select({"Customer", "Orders"});
  Trigger("&Diagram/Labels/Add label(s) to selected objects...");
  EXPECT_EQ(Entity("Customer")->Labels, TStringList{"Core"});
  EXPECT_EQ(Entity("Orders")->Labels, TStringList{"Core"});
  EXPECT_TRUE(Entity("Lines")->Labels.empty());

  // Only Orders is selected now, so Customer has to keep its label.
  Select({"Orders"});
  Trigger("&Diagram/Labels/Delete label(s) from selected objects...");
  EXPECT_EQ(Entity("Customer")->Labels, TStringList{"Core"});
  EXPECT_TRUE(Entity("Orders")->Labels.empty());
  EXPECT_EQ(infos, (std::vector<std::string>{"Please select the labels you want to add to the selected objects.",
                                             "Please select the labels you want to delete from the selected "
                                             "objects."}));
}

TEST_F(SelectionCommandsTest, ARelatedObjectOffTheActiveDiagramIsSelectedOnTheMainDiagram) {
  TVELDiagram* main = Active()->Diagrams.GetMainDiagram();
  TVELDiagram* sales = AddSubDiagram("Sales");
  // Orders now has a shape on both diagrams, while Lines is on the main one only. The assertion
  // below makes sure that Sales is the active diagram before the clicks.
  window_->AddEntityToDiagram(Entity("Orders"), sales, 40, 40);
  ASSERT_EQ(Diagram(), sales);

  // Shown on the active diagram: selected there.
  window_->DoClickRelatedObjectMenu(Entity("Orders")->ID, true);
  EXPECT_EQ(Diagram(), sales);
  EXPECT_EQ(Selected(), std::vector<std::string>{"Orders"});

  // Lines has no shape on Sales, so the command must switch both the active diagram and the
  // visible view to the main diagram before selecting.
  window_->DoClickRelatedObjectMenu(Entity("Lines")->ID, true);
  EXPECT_EQ(Diagram(), main);
  EXPECT_EQ(window_->CurrentDiagramView()->Panel(), main);
  EXPECT_EQ(Selected(), std::vector<std::string>{"Lines"});
}

TEST_F(SelectionCommandsTest, ARelatedObjectOfTheBrowsersMenuIsSelectedThereAndEdited) {
  // With false as the second argument the object is selected in the browser's tree and its editor
  // opens, instead of a selection on a diagram.
  window_->DoClickRelatedObjectMenu(Entity("Lines")->ID, false);
  EXPECT_EQ(window_->ObjectTree().GetSelectedObject(), Entity("Lines"));
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], "Edit entity : Lines");
}

}  // namespace
