// How a command's undo action closes, and the value changes of the windows:
// recorded as a step of their own, or, when the user gets no step for them,
// never reverted by the undo of an older step.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "diagram/dgcontrols.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zSmallEditCommands.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "project/zValueChange.h"
#include "zModelTestSupport.h"
#include "zProjectCommandTest.h"

namespace {

class UndoTransactionTest : public TProjectCommandTest {
protected:
  TVELEntity* AddEntity(const std::string& name, int32_t left) {
    auto* entity =
        static_cast<TVELEntity*>(project_->AddObjectToDiagram(TVELObjectType::Entity, main_, left, 40, -1, -1));
    entity->SetName(name);
    return entity;
  }

  // A recorded step that renames the entity, as an editor's OK would.
  void RenameInStep(TVELEntity& entity, const std::string& name) {
    TVELUndoTransaction action(undo_, "edit entity " + name);
    undo_.RecordModified(&entity);
    entity.SetName(name);
  }

  void Undo() { UndoLastActionQuietly(undo_, *project_); }

  std::vector<std::string> Descriptions() const {
    std::vector<std::string> names;
    for (int i = 0; i < undo_.Count(); ++i) names.push_back(undo_.GetAction(i)->Description);
    return names;
  }
};

// How the command ends the scope.
enum class TTransactionEnd { Normal, Raise, Keep, Cancel };

struct TTransactionCase {
  const char* Name;
  bool Record;
  int Choice;  // -1 none, 0 KeepIf(false), 1 KeepIf(true)
  TTransactionEnd End;
  bool Kept;
};

}  // namespace

TEST_F(UndoTransactionTest, ClosesEveryWayOutByOneRule) {
  TVELEntity* entity = AddEntity("CUSTOMER", 40);
  const TTransactionCase cases[] = {
      {"a normal end keeps what recorded", true, -1, TTransactionEnd::Normal, true},
      {"a normal end drops what recorded nothing", false, -1, TTransactionEnd::Normal, false},
      {"the command's choice rules a normal end", true, 0, TTransactionEnd::Normal, false},
      {"a chosen step stays empty", false, 1, TTransactionEnd::Normal, true},
      {"a failure keeps what was changed before it", true, 0, TTransactionEnd::Raise, true},
      {"a failure leaves no empty step", false, 1, TTransactionEnd::Raise, false},
      {"keep", false, 0, TTransactionEnd::Keep, true},
      {"cancel", true, 1, TTransactionEnd::Cancel, false},
  };
  for (const TTransactionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    undo_.Clear();
    try {
      TVELUndoTransaction action(undo_, "step");
      EXPECT_TRUE(undo_.Recording);
      if (c.Record) undo_.RecordModified(entity);
      if (c.Choice >= 0) action.KeepIf(c.Choice == 1);
      if (c.End == TTransactionEnd::Keep) action.Keep();
      if (c.End == TTransactionEnd::Cancel) action.Cancel();
      if (c.End == TTransactionEnd::Raise) throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(undo_.Recording);
    EXPECT_EQ(undo_.Count(), c.Kept ? 1 : 0);
    if (c.Kept) EXPECT_EQ(undo_.GetAction(0)->Description, "step");
  }
}

TEST_F(UndoTransactionTest, WithoutAListOrAfterTheListWasEmptiedNothingIsClosed) {
  { TVELUndoTransaction off(nullptr, "nothing"); }
  EXPECT_EQ(undo_.Count(), 0);

  undo_.BeginAction();
  undo_.EndAction("older", true);
  {
    TVELUndoTransaction action(undo_, "wholesale");
    // A command that rewrote the model empties the list under the open action.
    undo_.Clear();
  }
  EXPECT_EQ(undo_.Count(), 0);
  EXPECT_FALSE(undo_.Recording);
}

TEST_F(UndoTransactionTest, AValueChangeWithUndoIsOneStepThatPutsTheOldValueBack) {
  TVELEntity* customer = AddEntity("CUSTOMER", 40);
  TVELEntity* orders = AddEntity("ORDERS", 300);
  const std::string before = model_.SaveToXML();
  auto labels = [](TVELEntity* entity, TStringList value) {
    return TVELValueChange<TStringList>{{entity, nullptr, nullptr}, entity->Labels, std::move(value),
                                        [entity](const TStringList& v) { entity->Labels = v; }};
  };
  // The unchanged one is no write.
  EXPECT_EQ(ChangeValuesCommand<TStringList>(&undo_, {labels(customer, {"billing"}), labels(orders, {})}, "labels",
                                             true),
            1);
  ASSERT_EQ(Descriptions(), std::vector<std::string>{"labels"});
  EXPECT_EQ(customer->Labels, TStringList{"billing"});
  EXPECT_FALSE(ChangeValueCommand<TStringList>(&undo_, labels(customer, {"billing"}), "same", true));
  EXPECT_EQ(undo_.Count(), 1);
  Undo();
  EXPECT_EQ(model_.SaveToXML(), before);
}

// The faults this guards against: an older step holds a whole-object state,
// so undoing it after an edit it did not record took that edit back.
TEST_F(UndoTransactionTest, UndoNeverRevertsALabelOrToDoItDidNotRecord) {
  TVELEntity* customer = AddEntity("CUSTOMER", 40);
  TVELEntity* orders = AddEntity("ORDERS", 300);
  TVELAttribute* note = Attr(customer, "NOTE");

  // Labels: rename recorded (A), label added without a step (B), undo.
  RenameInStep(*customer, "CLIENT");
  RenameInStep(*orders, "ORDER");
  ASSERT_TRUE(ChangeLabelsCommand(&undo_, {customer}, {"billing", "core"}, true));
  // The step on ORDER is newer than any step holding CLIENT and stays.
  EXPECT_EQ(Descriptions(), std::vector<std::string>{"edit entity ORDER"});
  Undo();
  Undo();
  EXPECT_EQ(orders->GetName(), "ORDERS");
  EXPECT_EQ(customer->GetName(), "CLIENT");
  EXPECT_EQ(customer->Labels, (TStringList{"billing", "core"}));

  // Taking a label away and a label it does not have.
  ASSERT_TRUE(ChangeLabelsCommand(&undo_, {customer, orders}, {"core", "absent"}, false));
  EXPECT_EQ(customer->Labels, TStringList{"billing"});
  EXPECT_FALSE(ChangeLabelsCommand(&undo_, {orders}, {"absent"}, false));

  // To-do: the text of an attribute counts as a change of its entity.
  RenameInStep(*customer, "CUSTOMER");
  ASSERT_TRUE(SetToDoCommand(&undo_, *note, "check the length"));
  EXPECT_EQ(undo_.Count(), 0);
  Undo();
  EXPECT_EQ(note->ToDo, "check the length");
  EXPECT_EQ(customer->GetName(), "CUSTOMER");
}

TEST_F(UndoTransactionTest, AShapeEditForgetsOnlyTheStepsHoldingThatShape) {
  TVELEntity* customer = AddEntity("CUSTOMER", 40);
  TVELEntity* orders = AddEntity("ORDERS", 300);
  TVELNamedObject* area = project_->AddObjectToDiagram(TVELObjectType::TextArea, main_, 40, 300, -1, -1);
  auto* areaBox = dynamic_cast<TDGTextAreaControl*>(main_->ShapeOf(area));
  auto* customerBox = dynamic_cast<TDGEntityControl*>(main_->ShapeOf(customer));
  auto* ordersBox = dynamic_cast<TDGEntityControl*>(main_->ShapeOf(orders));
  ASSERT_NE(areaBox, nullptr);
  ASSERT_NE(customerBox, nullptr);

  auto colourStep = [&](TDGControl* box, int color, const char* name) {
    TVELUndoTransaction action(undo_, name);
    undo_.RecordBrush(box);
    box->SetBrush({bsSolid, color});
  };
  colourStep(areaBox, 111, "colour area");
  colourStep(ordersBox, 222, "colour orders");
  // The colour step of the area would give back a filled brush.
  ASSERT_TRUE(SetTransparencyCommand(&undo_, {areaBox}, true));
  EXPECT_EQ(Descriptions(), std::vector<std::string>{"colour orders"});
  EXPECT_FALSE(SetTransparencyCommand(&undo_, {areaBox}, true));

  // A creation step is no state to revert: undoing it removes the box whole.
  {
    TVELUndoTransaction action(undo_, "add");
    undo_.RecordCreated(static_cast<TDGObject*>(customerBox));
  }
  colourStep(ordersBox, 333, "colour orders again");
  ASSERT_TRUE(SetHiddenAttributesCommand(&undo_, *customerBox, {Attr(customer, "ID")->ID}));
  EXPECT_EQ(Descriptions(), (std::vector<std::string>{"colour orders again", "add", "colour orders"}));
  EXPECT_EQ(customerBox->HiddenAttributes.Count(), 1);

  Undo();
  EXPECT_TRUE(areaBox->GetTransparent());
  EXPECT_EQ(ordersBox->Brush.Color, 222);
}
