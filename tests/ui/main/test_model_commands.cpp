// The Dictionary, Tools and Help menus' commands over the whole model: the
// check for several targets of a database-independent model, the target
// switch, sorting attributes, the to-do list's editor, the options and about
// boxes, the data types of a target and the model search.
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <deque>

#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include "project/zUndo.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zCheckableRows.h"
#include "ui/controls/zMessagesPanel.h"
#include "ui/controls/zXMLGrid.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmCheckBoxList.h"
#include "ui/dialogs/frmCreateNewTarget.h"
#include "ui/dialogs/frmDataTypes.h"
#include "ui/dialogs/frmModelCheck.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/dialogs/frmSearchAndReplace.h"
#include "ui/editors/frmSortAttributes.h"
#include "ui/main/frmToDoList.h"
#include "ui/main/zObjectBrowser.h"
#include "utils/zAppContext.h"
#include "zMainWindowFixture.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// Runs the main window's menu commands on a freshly opened project and compares the boxes they
// raise, the model and the undo list with what is expected. Trigger looks an item up by its
// caption path and fires it. While the command runs, each dialog it opens is handed to Extra,
// which either closes the dialog itself and returns true or returns false to leave it to the
// fixture's usual answer. Titles and message texts gather in Seen in the order they appear, so
// Extra, BoxAnswer and TargetName must be set before Trigger, and Seen cleared between two steps
// of one test.
class ModelCommandsTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    OpenNewProject();
  }
  // The name is taken as given, even if another table has it: tests call this twice with "Orders"
  // to give the model check a duplicate to report.
  TVELEntity* AddTable(const std::string& name) {
    TVELEntity* entity = AddMainDiagramEntity(name);
    Attr(entity, "id");
    return entity;
  }
  // Records a step that changes nothing in the model, so that a test can tell a command that
  // empties the undo list from one that leaves its count at 1.
  void AddUndoAction() {
    window_->UndoList().BeginAction();
    window_->UndoList().EndAction("something", true);
  }
  // The path is made of the captions with their ampersands, joined by slashes. The assertion
  // leaves only this helper, so after a missing item the test itself runs on and its later
  // expectations fail too.
  void Trigger(const std::string& path) {
    QAction* item = window_->MenuItem(path);
    ASSERT_NE(item, nullptr) << path;
    item->trigger();
  }
  // Asks for the active project on each call and dereferences it, so a project must be open.
  TVELDataDictionary& Model() const { return Active()->DataDictionary; }
};

// The boxes answered one by one from the list (then as BoxAnswer says).
class MultiTargetCheckTest : public ModelCommandsTest {
protected:
  void SetUp() override {
    ModelCommandsTest::SetUp();
    // The model must be database-independent before the check runs, as only then does the command
    // ask for specific targets.
    Model().SetTargetDBMS("dbindependent");
    AddTable("Orders");
    AddTable("Orders");
    BoxAnswer = "Yes";
    // Replaces the fixture's hook for the whole test. The special windows are recognised first,
    // and what remains and is a TFormDialog counts as a message box that uses up one prepared
    // answer.
    Extra = [this](QDialog& d) {
      if (auto* list = dynamic_cast<TFormCheckBoxList*>(&d)) {
        Seen.push_back(FromQString(list->windowTitle()));
        for (int i = 0; i < list->lbItems->Rows().Count(); ++i) {
          const std::string name = FromQString(ToQString(list->lbItems->Rows().Rows()[i].Text));
          // Neither the model's own kind nor the local repository's internal target is offered.
          EXPECT_NE(name, "Database Independent");
          EXPECT_NE(name, "Local repository");
          const bool check = std::find(ToCheck.begin(), ToCheck.end(), name) != ToCheck.end();
          // Every row is set, to checked or to unchecked, so neither the list's initial state nor
          // the previous case's choice can leak into this one.
          list->lbItems->Rows().SetChecked(i, check);
          // Kept in the list's own order, which may differ from that of ToCheck, because the
          // confirmations are expected in list order.
          if (check) ListOrder.push_back(name);
        }
        list->bOK->click();
        return true;
      }
      if (dynamic_cast<TFormModelCheck*>(&d) != nullptr) {
        // No expected sequence contains this entry, so the check window opening during a
        // multi-target check makes the comparison of Seen fail.
        Seen.push_back("Check window");
        d.done(mrOK);
        return true;
      }
      if (dynamic_cast<TFormDialog*>(&d) != nullptr && !Answers.empty()) {
        // The answer is put in place before false is returned, so the fixture's default handling
        // uses it for this very box. With {"Yes", "Yes", "No"} the first question and the first
        // target get Yes and the second target gets No.
        BoxAnswer = Answers.front();
        Answers.pop_front();
      }
      return false;
    };
  }
  static std::string Confirmation(const std::string& name) {
    return "Your database-independent data model will now be validated for target DBMS \"" + name +
           "\". Continue?";
  }
  // The targets whose prefix starts the panel's lines, in order of first appearance.
  std::vector<std::string> PrefixedTargets() const {
    // Each line is matched against the names in ToCheck, and a line without one of their prefixes
    // fails the test. Only a change from the previous line's target adds an entry: lines for A, A,
    // B give {A, B}, while A, B, A give {A, B, A}, so mixed-up output does not pass for grouped
    // output.
    std::vector<std::string> targets;
    for (const std::string& line : window_->MessagesPanel().Lines()) {
      std::string found;
      for (const std::string& name : ToCheck) {
        const std::string prefix = "* " + name + " * ";
        if (line.find(prefix) != std::string::npos) {
          found = name;
          // The first "* " in the line has to be the one that opens the prefix; an earlier one
          // would mean that the prefix was put somewhere inside the message text.
          EXPECT_EQ(line.find("* "), line.find(prefix)) << "not at the text's start: " << line;
        }
      }
      EXPECT_FALSE(found.empty()) << line;
      if (targets.empty() || targets.back() != found) targets.push_back(found);
    }
    return targets;
  }

  // Display names exactly as the check list shows them, since the rows are compared for equality.
  std::vector<std::string> ToCheck = {"SQLite 3", "PostgreSQL 9"};
  std::deque<std::string> Answers;
  std::vector<std::string> ListOrder;
};

const char* const kIndependentQuestion =
    "Your data model is a database-independent data model. Would you like to validate the data model for a "
    "specific DBMS?";

TEST_F(MultiTargetCheckTest, EachCheckedTargetIsAskedForInListOrderAndItsLinesFollowTheOthers) {
  struct Case {
    const char* Name;
    std::vector<std::string> Check;
    std::deque<std::string> Answers;  // the first question, then one per target
    // Counts the questions asked, a refused one included, whereas TargetsChecked counts only those
    // answered Yes. "No at the second" therefore has 2 and 1, and "no at the first" has 1 and 0,
    // because a No also ends the questions for the targets after it.
    std::size_t Confirmations;
    std::size_t TargetsChecked;
  };
  const Case cases[] = {
      {"both", {"SQLite 3", "PostgreSQL 9"}, {"Yes", "Yes", "Yes"}, 2, 2},
      {"no at the second", {"SQLite 3", "PostgreSQL 9"}, {"Yes", "Yes", "No"}, 2, 1},
      {"no at the first", {"SQLite 3", "PostgreSQL 9"}, {"Yes", "No"}, 1, 0},
      {"none checked", {}, {"Yes"}, 0, 0},
  };
  // All cases share one window and one model, so the recorded boxes, the list order and the
  // panel's lines are cleared before each run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ToCheck = c.Check;
    Answers = c.Answers;
    ListOrder.clear();
    Seen.clear();
    window_->MessagesPanel().ClearAll();
    Trigger("D&ictionary/Check model...");

    std::vector<std::string> expected = {kIndependentQuestion, "Select target DBMS's"};
    // ListOrder is filled while the command runs, so the expectation can only be built after
    // Trigger. The checked access makes the test fail by an exception if fewer rows were ticked
    // than confirmations are expected.
    for (std::size_t i = 0; i < c.Confirmations; ++i) expected.push_back(Confirmation(ListOrder.at(i)));
    EXPECT_EQ(Seen, expected);
    // Two Orders tables: every target finds the duplicate, so each checked target leaves lines.
    const std::vector<std::string> checked(ListOrder.begin(),
                                           ListOrder.begin() + static_cast<std::ptrdiff_t>(c.TargetsChecked));
    EXPECT_EQ(PrefixedTargets(), checked);
    // Checking is no edit: the count stays at 0 after every case, and the tables added in the
    // set-up left no step either.
    EXPECT_EQ(window_->UndoList().Count(), 0);
  }
}

// Adds nothing to the base fixture; it only gives the target switch a suite name of its own.
class SwitchTargetTest : public ModelCommandsTest {};

TEST_F(SwitchTargetTest, SwitchingConvertsTheModelOrRefusesTheCurrentTarget) {
  AddTable("Orders");
  // TargetName takes display names such as "SQLite 3", while the model reports identifiers such as
  // "sqlite3". The refusal below depends on this starting target.
  ASSERT_EQ(Model().GetTargetDBMSId(), "sqlite3");

  // The same target: refused, nothing touched.
  AddUndoAction();
  TargetName = "SQLite 3";
  Trigger("D&ictionary/S&witch target DBMS...");
  EXPECT_EQ(Seen, (std::vector<std::string>{"Target: Select new target DBMS",
                                            "Selected target DBMS is already the current target DBMS."}));
  EXPECT_EQ(Model().GetTargetDBMSId(), "sqlite3");
  EXPECT_EQ(window_->UndoList().Count(), 1);

  // Cancelled: nothing at all.
  Seen.clear();
  TargetName.clear();
  Trigger("D&ictionary/S&witch target DBMS...");
  EXPECT_EQ(Seen, (std::vector<std::string>{"Target: Select new target DBMS"}));
  EXPECT_EQ(window_->UndoList().Count(), 1);

  // Another target: converted, named by the targets' names, the undo list emptied,
  // the browsers bound to the model again.
  Seen.clear();
  TargetName = "PostgreSQL 9";
  Trigger("D&ictionary/S&witch target DBMS...");
  EXPECT_EQ(Seen, (std::vector<std::string>{
                      "Target: Select new target DBMS",
                      "Project converted from target DBMS \"SQLite 3\" to target DBMS \"PostgreSQL 9\"."}));
  EXPECT_EQ(Model().GetTargetDBMSId(), "postgresql9");
  // The count was still 1 after the refused and the cancelled attempt, so 0 here is the work of
  // the conversion.
  EXPECT_EQ(window_->UndoList().Count(), 0);
  EXPECT_EQ(window_->ObjectTree().DataDictionary, &Model());
  EXPECT_NE(window_->ObjectTree().FindObjectNode(Model().FindEntity("Orders")), nullptr);

  // A model with findings still switches: the check adds them below the
  // panel's earlier lines and shows the panel, with no error box.
  AddTable("Orders");
  window_->AddEngineMessage(nullptr, TVELMessageKind::Info, "earlier line", nullptr);
  // Hidden beforehand, so that its being visible at the end shows that the command brought it up.
  window_->DockPanel(0)->hide();
  Seen.clear();
  TargetName = "SQLite 3";
  Trigger("D&ictionary/S&witch target DBMS...");
  EXPECT_EQ(Seen, (std::vector<std::string>{
                      "Target: Select new target DBMS",
                      "Project converted from target DBMS \"PostgreSQL 9\" to target DBMS \"SQLite 3\"."}));
  EXPECT_EQ(Model().GetTargetDBMSId(), "sqlite3");
  const std::vector<std::string> lines = window_->MessagesPanel().Lines();
  const auto earlier = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.find("earlier line") != std::string::npos; });
  // Has to stop the test here: stepping past an iterator that is already at the end, as the next
  // line would, is undefined.
  ASSERT_NE(earlier, lines.end());
  EXPECT_NE(earlier + 1, lines.end());
  EXPECT_TRUE(window_->DockPanel(0)->isVisible());
}

TEST_F(ModelCommandsTest, SortAttributesRebuildsTheObjectBrowserOnlyWhenAccepted) {
  AddTable("Orders");
  // Bound before the spy is created, so that a reset caused by the binding itself is not counted.
  window_->BindBrowsers();
  QSignalSpy resets(window_->ObjectTree().model(), &QAbstractItemModel::modelReset);
  // Captured by reference, so the same hook cancels the first run and accepts the second.
  bool accept = false;
  Extra = [&](QDialog& d) {
    if (dynamic_cast<TFormSortAttributes*>(&d) == nullptr) return false;
    Seen.push_back(FromQString(d.windowTitle()));
    d.done(accept ? mrOK : mrCancel);
    return true;
  };
  Trigger("D&ictionary/Sort attributes...");
  EXPECT_EQ(Seen.size(), 1u);
  EXPECT_EQ(resets.count(), 0);

  accept = true;
  Trigger("D&ictionary/Sort attributes...");
  EXPECT_EQ(Seen.size(), 2u);
  // Only the fact of a rebuild matters, so any number of resets above zero will do.
  EXPECT_GT(resets.count(), 0);
}

TEST_F(ModelCommandsTest, TheToDoListEditsATextInTheTextEditor) {
  TVELEntity* orders = AddTable("Orders");
  orders->ToDo = "index the date";
  Extra = [&](QDialog& d) {
    if (auto* list = dynamic_cast<TFormToDoList*>(&d)) {
      Seen.push_back("To-do list");
      // Focuses the first row before Edit is clicked; Orders is the only table here and carries
      // the only text the test sets.
      list->Grid->FocusNode(list->Grid->Node(0));
      // The text editor opens inside this click, so Extra is entered a second time before the
      // click returns. That is why the list is put into Seen first.
      list->bEdit->click();
      list->done(mrOK);
      return true;
    }
    if (FromQString(d.windowTitle()) == "Text editor") {
      Seen.push_back("Text editor");
      auto* memo = d.findChild<QPlainTextEdit*>();
      // A fatal assertion needs a function returning void and this lambda returns bool, so the
      // check is non-fatal and the null case is guarded by hand.
      EXPECT_NE(memo, nullptr);
      if (memo != nullptr) {
        EXPECT_EQ(FromQString(memo->toPlainText()), "index the date");
        memo->setPlainText("index the order date");
      }
      d.done(mrOK);
      return true;
    }
    return false;
  };
  Trigger("D&ictionary/To Do list...");
  EXPECT_EQ(Seen, (std::vector<std::string>{"To-do list", "Text editor"}));
  // "index the order date" is 20 characters long, so the comparison covers the whole new text and
  // ignores whatever the editor may append to it.
  EXPECT_EQ(Model().FindEntity("Orders")->ToDo.substr(0, 20), "index the order date");
}

TEST_F(ModelCommandsTest, AboutNamesTheProductAndItsVersion) {
  Extra = [&](QDialog& d) {
    auto* about = dynamic_cast<TFormAbout*>(&d);
    if (about == nullptr) return false;
    // Joins the two labels with a space, so one comparison covers both the name and the version.
    Seen.push_back(FromQString(about->lProductName->text()) + " " + FromQString(about->lVersion->text()));
    about->bOK->click();
    return true;
  };
  Trigger("&Help/About");
  EXPECT_EQ(Seen, (std::vector<std::string>{"Varlo for Zavuradir V10.0.2"}));
}

TEST_F(ModelCommandsTest, AnEmptyDiagramIsNotPrinted) {
  // The new project's diagram holds no shapes, and the message being the only entry in Seen means
  // that no further box followed it.
  Trigger("&File/&Print...");
  EXPECT_EQ(Seen, (std::vector<std::string>{"Cannot print because the diagram window is empty."}));
}

TEST_F(ModelCommandsTest, OptionsReachEveryOpenDiagramOnlyOnOK) {
  TVELDiagram* main = Active()->Diagrams.GetMainDiagram();
  TVELDiagram* second = Active()->Diagrams.AddDiagram();
  const int mainBefore = main->GridSize;
  const int secondBefore = second->GridSize;
  // A grid size that was already 40 would make both halves of the test pass without the options
  // having any effect.
  ASSERT_NE(mainBefore, 40);
  ASSERT_NE(secondBefore, 40);
  bool accept = false;
  Extra = [&](QDialog& d) {
    auto* options = dynamic_cast<TFormOptions*>(&d);
    if (options == nullptr) return false;
    // Set in both runs; only the way the box is closed differs, so the cancelled run proves that
    // an entered value is dropped.
    options->eGridSize->SetValue(40);
    if (accept)
      options->bOK->click();
    else
      options->done(mrCancel);
    return true;
  };
  Trigger("&Tools/Options...");
  EXPECT_EQ(main->GridSize, mainBefore);
  EXPECT_EQ(second->GridSize, secondBefore);

  accept = true;
  Trigger("&Tools/Options...");
  EXPECT_EQ(main->GridSize, 40);
  EXPECT_EQ(second->GridSize, 40);
}

TEST_F(ModelCommandsTest, AManageDataTypesItemOpensItsTargetOrSaysItIsGone) {
  // The data types are edited with no project open.
  BoxAnswer = "No";
  ASSERT_TRUE(window_->CloseProject());
  Seen.clear();
  // The test deletes a definition file further down, so it works on a copy of the data folder.
  const fs::path root = UseDataCopy();
  // Read while the definition still exists, as the name is needed later to find the menu item and
  // to build the expected message.
  const std::string gone = window_->TargetDatabases().GetTargetName("full2");
  ASSERT_FALSE(gone.empty());
  Extra = [&](QDialog& d) {
    if (dynamic_cast<TFormDataTypes*>(&d) == nullptr) return false;
    Seen.push_back(FromQString(d.windowTitle()));
    d.done(mrCancel);
    return true;
  };
  auto item = [&](const std::string& name) -> QAction* {
    for (QAction* action : window_->mnuManageDataTypes->actions())
      if (FromQString(action->text().replace("&&", "&")) == name) return action;
    return nullptr;
  };
  ASSERT_NE(item("SQLite 3"), nullptr);
  item("SQLite 3")->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Edit data types : SQLite 3"}));

  // The menu still lists a target whose definition went after it was built.
  fs::remove(root / "definitions" / "full2.def");
  // Makes the list of targets drop the deleted definition but leaves the menu as it was, which
  // produces the stale item the test needs.
  window_->TargetDatabases().Refresh();
  Seen.clear();
  ASSERT_NE(item(gone), nullptr);
  item(gone)->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Unable to find target DBMS with name \"" + gone + "\"."}));
}

TEST_F(ModelCommandsTest, ACancelledNewDefinitionLeavesTheTargetMenusAsTheyWere) {
  // A rebuild frees the items: a kept pointer to one tells whether it happened.
  const QPointer<QAction> item = window_->mnuManageDataTypes->actions().value(0);
  ASSERT_FALSE(item.isNull());
  Extra = [&](QDialog& d) {
    if (dynamic_cast<TFormCreateNewTarget*>(&d) == nullptr) return false;
    Seen.push_back(FromQString(d.windowTitle()));
    d.done(mrCancel);
    return true;
  };
  Trigger("&Tools/Resources/Create new database definition file...");
  EXPECT_EQ(Seen, (std::vector<std::string>{"Create new target database"}));
  EXPECT_FALSE(item.isNull());
}

TEST_F(ModelCommandsTest, SearchListsItsHitsAndReplaceSaysWhenNothingIsFound) {
  AddTable("Orders");
  // Captured by reference, so the second search can look for another text through the same hook.
  std::string text = "Order";
  Extra = [&](QDialog& d) {
    auto* form = dynamic_cast<TFormSearchAndReplace*>(&d);
    if (form == nullptr) return false;
    Seen.push_back(FromQString(form->windowTitle()));
    form->eSearch->setText(ToQString(text));
    form->bOK->click();
    return true;
  };
  window_->MessagesPanel().ClearAll();
  window_->DockPanel(0)->hide();
  Trigger("&Edit/S&earch");
  // The form's title is the only entry, so a search with hits raises no message box.
  EXPECT_EQ(Seen, (std::vector<std::string>{"Search"}));
  const TVELMessagesPanel& panel = window_->MessagesPanel();
  ASSERT_EQ(panel.Count(), 1);
  EXPECT_EQ(panel.Message(0).Kind, TVELMessageKind::Found);
  EXPECT_EQ(panel.Message(0).Object, Model().FindEntity("Orders"));
  // The tags enclose just the matched part: searching "Order" in "Orders" leaves the final "s"
  // outside them.
  EXPECT_NE(panel.Message(0).Text.find("<BOLD>Order</BOLD>s"), std::string::npos) << panel.Message(0).Text;
  EXPECT_TRUE(window_->DockPanel(0)->isVisible());

  Seen.clear();
  text = "Invoice";
  Trigger("&Edit/Search and replace");
  EXPECT_EQ(Seen, (std::vector<std::string>{"Search & replace", "Nothing found."}));
}

}  // namespace
