// "Update indexes on keys...": the dialog's choice carried out over the
// active model, the question and the report, and the undo list emptied only
// by a run that changed an index.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "project/zUndo.h"
#include "ui/controls/frmProgress.h"
#include "ui/dialogs/frmUpdateKeyIndexes.h"
#include "zMainWindowFixture.h"
#include "zModelTestSupport.h"

namespace {

// The progress form may not exist at all, so null counts as not shown. A form that exists but is
// hidden counts the same.
bool ProgressShown() { return ProgressForm() != nullptr && ProgressForm()->isVisible(); }

// Looks for the object rather than a visible window: topLevelWidgets also lists hidden widgets, so
// a dialog that was closed but not yet destroyed still gives true.
bool KeyIndexDialogAlive() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (dynamic_cast<TFormUpdateKeyIndexes*>(widget) != nullptr) return true;
  return false;
}

// A test sets the choice fields, then calls Run. The menu item opens the dialog, AnswerKeyIndexes
// fills it in from those fields, and Seen keeps the order in which the dialog, question and report
// appeared.
class KeyIndexCommandTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    window_->OpenProject({});
    // A fatal failure in SetUp keeps the test body from running, so the tests can use Active()
    // without checking it again.
    ASSERT_NE(Active(), nullptr);
    Seen.clear();
    Extra = [this](QDialog& d) { return AnswerKeyIndexes(d); };
  }

  // Each table gets a primary key column, so a primary key run has one index to build per table.
  TVELEntity* AddTable(const std::string& name) {
    auto* entity = dynamic_cast<TVELEntity*>(Active()->AddObjectToDiagram(
        TVELObjectType::Entity, Active()->Diagrams.GetMainDiagram(), 10, 10, -1, -1));
    entity->SetName(name);
    Attr(entity, "id")->SetPrimaryKey(true);
    return entity;
  }
  TVELEntity* Table(const std::string& name) const {
    return dynamic_cast<TVELEntity*>(Active()->DataDictionary.FindByName(name));
  }
  // Returns true once it has closed the key index dialog itself. For any other dialog it returns
  // false, leaving the answer to the fixture and BoxAnswer.
  bool AnswerKeyIndexes(QDialog& d) {
    auto* form = dynamic_cast<TFormUpdateKeyIndexes*>(&d);
    if (form == nullptr) {
      // Whatever comes after the dialog comes once it has gone, and the
      // report once the progress window is hidden.
      EXPECT_FALSE(KeyIndexDialogAlive());
      EXPECT_FALSE(ProgressShown());
      return false;
    }
    // Recorded before the cancel branch, so a cancelled run still shows that the dialog opened.
    Seen.push_back("Key index dialog");
    if (!DialogOK) {
      form->done(mrCancel);
      return true;
    }
    form->chPK->setChecked(PK);
    form->chFK->setChecked(FK);
    form->chAK->setChecked(AK);
    // Only empty templates are filled, so a name already loaded into the dialog is kept.
    for (QLineEdit* edit : {form->ePKIndexNameTemplate, form->eFKIndexNameTemplate, form->eAKIndexNameTemplate})
      if (edit->text().isEmpty()) edit->setText(QStringLiteral("IX_%table%"));
    // Mode is a button id in the group and must exist there, since button() returns null for an
    // unknown id. A click also runs the handlers a user's click would.
    form->UpdateModes->button(Mode)->click();
    form->done(mrOK);
    return true;
  }
  void Run() {
    // Seen then describes one run only, even when a test calls Run several times.
    Seen.clear();
    window_->MenuItem("D&ictionary/Update indexes on keys...")->trigger();
  }
  // Puts one entry on the undo list, so a later count of 1 means the list was kept and 0 means it
  // was emptied.
  void AddUndoAction() {
    window_->UndoList().BeginAction();
    window_->UndoList().EndAction("something", true);
  }

  bool DialogOK = true;
  // By default only primary keys are chosen, with mode 1, which asks the rebuild question. Mode 2
  // asks the delete question.
  bool PK = true, FK = false, AK = false;
  int Mode = 1;
};

constexpr const char* kRebuildQuestion =
    "This option will delete and create indexes on keys when necessary. Do you want to continue?";
constexpr const char* kDeleteQuestion = "This option will delete indexes on keys. Do you want to continue?";

TEST_F(KeyIndexCommandTest, CancelOrNoChangesNothing) {
  TVELEntity* orders = AddTable("Orders");
  AddUndoAction();

  DialogOK = false;
  Run();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Key index dialog"}));

  DialogOK = true;
  // Refusing the question must end the run there: Seen holds no report after it.
  BoxAnswer = "No";
  Run();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Key index dialog", kRebuildQuestion}));

  EXPECT_EQ(orders->Indexes.Count(), 0);
  EXPECT_EQ(window_->UndoList().Count(), 1);
}

TEST_F(KeyIndexCommandTest, AddsThenDeletesThePrimaryKeyIndexAndEmptiesTheUndoList) {
  TVELEntity* orders = AddTable("Orders");
  AddUndoAction();
  BoxAnswer = "OK";
  // This replaces the handler from SetUp, so it has to call AnswerKeyIndexes itself. One run shows
  // two boxes needing different answers, so BoxAnswer is picked as each box appears, by its number
  // of buttons.
  Extra = [this](QDialog& d) {
    // The question is answered yes; the report box has only OK.
    if (auto* box = dynamic_cast<TFormDialog*>(&d)) BoxAnswer = box->Buttons.size() > 1 ? "Yes" : "OK";
    return AnswerKeyIndexes(d);
  };

  Run();
  EXPECT_EQ(Seen, (std::vector<std::string>{
                      "Key index dialog", kRebuildQuestion,
                      "Indexes on keys have been updated: 1 indexes added, 0 indexes deleted and 0 indexes updated."}));
  // The same object is still in the model after the run, so the pointer can be used for the checks
  // below.
  ASSERT_EQ(Table("Orders"), orders);
  EXPECT_EQ(orders->Indexes.Count(), 1);
  EXPECT_EQ(window_->UndoList().Count(), 0);
  EXPECT_FALSE(ProgressShown());

  // A delete run that finds nothing changes nothing: the undo list stays.
  AddUndoAction();
  Mode = 2;
  // The table has no foreign key, so this delete run finds no index, and the primary key's index
  // from the first run must survive.
  FK = true;
  PK = false;
  Run();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Key index dialog", kDeleteQuestion,
                                            "Indexes on keys have been updated: 0 indexes deleted."}));
  EXPECT_EQ(orders->Indexes.Count(), 1);
  EXPECT_EQ(window_->UndoList().Count(), 1);

  // FK is still set and still matches nothing, so the one deletion reported is the primary key's
  // index.
  PK = true;
  Run();
  EXPECT_EQ(Seen.back(), "Indexes on keys have been updated: 1 indexes deleted.");
  EXPECT_EQ(orders->Indexes.Count(), 0);
  EXPECT_EQ(window_->UndoList().Count(), 0);
  EXPECT_FALSE(ProgressShown());
}

// The run itself: only the chosen kinds are touched, and counts follow the
// update operations (an old index on a key counts as updated).
TEST_F(KeyIndexCommandTest, TheRunTouchesOnlyTheChosenKinds) {
  TVELDataDictionary& model = Active()->DataDictionary;
  TVELSettingsList& templates = Active()->GetNameTemplates();
  // The first two letters of the key become the prefix, so PKINDEXNAMETEMPLATE gets "PK_%table%".
  // Templates that already have a value are left alone.
  for (const char* key : {"PKINDEXNAMETEMPLATE", "FKINDEXNAMETEMPLATE", "AKINDEXNAMETEMPLATE"})
    if (templates.GetValue(key).empty()) templates.SetValue(key, std::string(key).substr(0, 2) + "_%table%");

  // Run before any table is added, with every kind chosen, so all counts must stay at zero.
  TKeyIndexCounts empty;
  UpdateModelKeyIndexes(model, templates, {true, true, true}, 1, empty);
  EXPECT_EQ(KeyIndexReport(1, empty),
            "Indexes on keys have been updated: 0 indexes added, 0 indexes deleted and 0 indexes updated.");

  TVELEntity* customer = AddTable("Customer");
  TVELEntity* orders = AddTable("Orders");
  TVELAttribute* customerID = Attr(orders, "customer_id");
  auto* relationship = AddRelationshipBetween(model, customer, orders, TVELRelationshipType::NonIdentifying, "FK_C");
  // Pairs the parent's id with customer_id in the child, which gives Orders a foreign key column
  // beside its own primary key.
  relationship->AddPair(customer->Attributes.GetObject(0)->ID, customerID->ID);

  TKeyIndexCounts built;
  UpdateModelKeyIndexes(model, templates, {true, true, false}, 1, built);
  EXPECT_EQ(built.Added, 3);  // two primary keys and one foreign key
  EXPECT_EQ(customer->Indexes.Count() + orders->Indexes.Count(), 3);

  // Each run gets its own counts, so the numbers of the earlier build don't mix in. The two
  // primary key indexes already exist, hence 0 added and 2 updated; the foreign key's index isn't
  // counted because its kind is off.
  TKeyIndexCounts rebuilt;
  UpdateModelKeyIndexes(model, templates, {true, false, false}, 0, rebuilt);
  EXPECT_EQ(rebuilt.Added, 0);
  EXPECT_EQ(rebuilt.Updated, 2);

  TKeyIndexCounts deleted;
  UpdateModelKeyIndexes(model, templates, {true, false, false}, 2, deleted);
  EXPECT_EQ(deleted.Deleted, 2);
  EXPECT_EQ(KeyIndexReport(2, deleted), "Indexes on keys have been updated: 2 indexes deleted.");
  EXPECT_EQ(customer->Indexes.Count(), 0);
  // Three indexes were built and two deleted.
  EXPECT_EQ(orders->Indexes.Count(), 1);  // the foreign key's stays
}

}  // namespace

namespace {

// The items that only open a tool: each reaches its window, whatever it is
// called from.
class ToolForwardingTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    window_->OpenProject({});
    ASSERT_NE(Active(), nullptr);
    // Records the caption and rejects every dialog, so no tool goes on to do its work and the next
    // item starts from the same project.
    Extra = [this](QDialog& d) {
      Seen.push_back(FromQString(d.windowTitle()));
      d.reject();
      return true;
    };
  }
};

TEST_F(ToolForwardingTest, EachItemOpensItsWindow) {
  const std::vector<std::pair<std::string, std::string>> items = {
      {"&Tools/Naming tools/Change case of names...", "Change case of names"},
      {"&Tools/Naming tools/Apply name templates/Primary key", "Apply name templates"},
      {"&Tools/Naming tools/Apply name templates/Relationship names", "Apply name templates"},
      {"D&ictionary/Manage schemas/owners...", "Manage schemas/owners"},
      {"D&ictionary/Pre/post generation scripts...", "Pre/post generation scripts"},
      {"&File/Page setup...", "Page setup"},
      {"&Diagram/Show/hide relationships...", "Show/hide relationships"},
      {"&Diagram/Globally hidden attributes...", "Globally hidden attributes"},
      {"&Diagram/Create (or update) diagrams for each schema...", "Automatically create a diagram for each schema"},
      {"&Tools/Resources/Edit data type conversion rules...", "Select database types"},
      {"D&ictionary/Update indexes on keys...", "Update key indexes"},
  };
  for (const auto& [path, caption] : items) {
    SCOPED_TRACE(path);
    QAction* item = window_->MenuItem(path);
    ASSERT_NE(item, nullptr);
    // Without this, an item that opens nothing would pass on the caption left by the one before
    // it.
    Seen.clear();
    item->trigger();
    // front() on an empty vector is undefined, so the test stops here if no dialog came. Only the
    // first caption is compared; later dialogs don't matter.
    ASSERT_FALSE(Seen.empty());
    EXPECT_EQ(Seen.front(), caption);
  }
}

}  // namespace
