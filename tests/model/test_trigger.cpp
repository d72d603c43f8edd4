// Triggers of an entity: names within the entity, the code check, and the
// link an autonumber attribute keeps to its trigger and sequence.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "targets/zDatabaseSettings.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

// Checks triggers on a fresh model that holds one table, Orders, made in SetUp before each test.
// Tests add triggers through AddTrigger or let an autonumber column create one, then call Check,
// ValidatePropertyValue or CanDelete and compare the error texts. The table pointer belongs with
// the model and is valid only as long as model_ is.
class Trigger : public ::testing::Test {
protected:
  void SetUp() override {
    model_ = NewModel("full");
    orders_ = AddEntity("Orders");
  }
  TVELEntity* AddEntity(const std::string& name) { return AddNamedEntity(*model_, name); }
  // Name and code are assigned as given, so duplicates and blank code get in here and come to
  // light only when a test calls Check.
  static TVELTrigger* AddTrigger(TVELEntity* entity, const std::string& name, const std::string& code) {
    TVELTrigger* t = entity->AddChild<TVELTrigger>(false);
    t->Name = name;
    t->Code = code;
    return t;
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* orders_ = nullptr;
};

}  // namespace

TEST_F(Trigger, NamesAreUniqueWithinTheEntity) {
  TVELTrigger* first = AddTrigger(orders_, "T1", "CREATE TRIGGER %triggername%");
  TVELTrigger* second = AddTrigger(orders_, "T1", "CREATE TRIGGER %triggername%");
  TVELTrigger* elsewhere = AddTrigger(AddEntity("Lines"), "T1", "CREATE TRIGGER %triggername%");
  TMessageCollector messages;
  // Both holders of the name are reported, in the order checked, while the T1 of the other table
  // is not: three checks, two messages.
  for (TVELTrigger* t : {first, second, elsewhere}) t->Check(false, messages.Event());
  const std::vector<std::string> expected(2, "Trigger name \"T1\" is not unique.");
  EXPECT_EQ(messages.Texts(), expected);
  EXPECT_EQ(messages.messages.at(0).object, first);
  EXPECT_EQ(messages.messages.at(1).object, second);
  EXPECT_EQ(ErrorOf([&] { elsewhere->ValidatePropertyValue("ObjectName", "T2"); }), "(no error)");
  EXPECT_EQ(ErrorOf([&] { first->ValidatePropertyValue("ObjectName", std::string(65, 'T')); }),
            "Trigger name \"" + std::string(65, 'T') + "\" is too long. Max length is 64.");
}

TEST_F(Trigger, BlankCodeIsAnError) {
  for (const char* code : {"", "   ", " \r\n\t "}) {
    TVELTrigger* t = AddTrigger(orders_, "T1", code);
    // Without a message handler the error reaches ErrorOf as an exception, whose text is compared.
    EXPECT_EQ(ErrorOf([&] { t->Check(false, nullptr); }), "Trigger contains no code.");
    // Removes the trigger so that the next round again has a single T1 and no name clash can
    // interfere.
    orders_->Triggers.DeleteObject(t);
  }
}

TEST_F(Trigger, AutonumberAttributeHoldsItsTrigger) {
  model_->DatabaseSettings->simulateautonumber = 2;  // a trigger fills the column from a sequence
  TVELSequence* s = AddTopObject<TVELSequence>(*model_, "S1");

  // A column without a sequence comes first, so FindAttribute must find the linked column rather
  // than simply the first one.
  orders_->AddChild<TVELAttribute>(false)->Name = "Plain";
  TVELAttribute* id = orders_->AddChild<TVELAttribute>(false);
  id->Name = "Id";
  id->SetPropertyValue("DataType", "INTEGER");
  id->SetSequenceID(s->ID);
  // Assigning the sequence has created the trigger. The test ends here if it has not, since
  // GetTrigger(0) relies on it.
  ASSERT_EQ(orders_->Triggers.Count(), 1);
  TVELTrigger* t = orders_->GetTrigger(0);
  t->Name = "T1";

  EXPECT_EQ(t->FindAttribute(), id);
  EXPECT_EQ(t->FindSequence(), s);
  EXPECT_EQ(ErrorOf([&] { t->CanDelete(); }),
            "Unable to delete trigger \"T1\" because one or more attributes are associated with this trigger.");

  // Once the attribute numbers itself no longer, the trigger may go.
  id->SetAutoNumberTrigger(false);
  // A trigger added by hand has no column tied to it, so both lookups give null and deletion is
  // allowed.
  TVELTrigger* other = AddTrigger(orders_, "T2", "x");
  EXPECT_EQ(other->FindAttribute(), nullptr);
  EXPECT_EQ(other->FindSequence(), nullptr);
  EXPECT_TRUE(other->CanDelete());
}
