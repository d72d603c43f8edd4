// Sequences: defaults, element, properties, the check against the target and
// the refusal to delete a sequence that attributes number themselves through.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zModelFactory.h"
#include "model/zSequence.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zNumberText.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

class Sequence : public ::testing::Test {
protected:
  void SetUp() override { model_ = NewModel("full"); }

  TVELSequence* AddSequence(const std::string& name, const std::string& schema = "") {
    return AddTopObject<TVELSequence>(*model_, name, schema);
  }
  TVELEntity* AddEntity(const std::string& name) { return AddNamedEntity(*model_, name); }
  static TVELAttribute* AddAttribute(TVELEntity* entity, const std::string& name, const char* type) {
    TVELAttribute* a = entity->AddChild<TVELAttribute>(false);
    a->Name = name;
    a->SetPropertyValue("DataType", type);
    return a;
  }

  std::unique_ptr<TVELDataDictionary> model_;
};

}  // namespace

TEST_F(Sequence, NewSequenceAndFactory) {
  TVELSequence* s = AddSequence("S1");
  EXPECT_EQ(s->ObjectType, TVELObjectType::Sequence);
  EXPECT_EQ(s->Increment, 1);
  EXPECT_EQ(s->Seed, 0);
  EXPECT_TRUE(s->MaxValue.empty() && s->MinValue.empty() && s->Cycle.empty() && s->Cache.empty() &&
              s->CacheCode.empty() && s->Order.empty() && s->IntegerType.empty());
  auto made = CreateModelObject(TVELObjectType::Sequence, model_.get());
  EXPECT_NE(dynamic_cast<TVELSequence*>(made.get()), nullptr);
}

TEST_F(Sequence, ElementRoundTripAndMissingNumbers) {
  TVELSequence* s = AddSequence("S1", "sales");
  s->Increment = -5;
  s->Seed = 100;
  s->MaxValue = "9999";
  s->MinValue = "-10";
  s->Cache = "20";
  s->CacheCode = "CACHE";
  s->Cycle = "NO CYCLE";
  s->Order = "ORDER";
  s->IntegerType = "BIGINT";
  s->Comment = "a <b> & \"c\"";

  TVELSequence back(model_.get());
  back.ReadXMLBody(s->ToXML(""));
  EXPECT_EQ(back.GetName(), "S1");
  EXPECT_EQ(back.Schema, "sales");
  EXPECT_EQ(back.Increment, -5);
  EXPECT_EQ(back.Seed, 100);
  EXPECT_EQ(back.MaxValue, "9999");
  EXPECT_EQ(back.MinValue, "-10");
  EXPECT_EQ(back.Cache, "20");
  EXPECT_EQ(back.CacheCode, "CACHE");
  EXPECT_EQ(back.Cycle, "NO CYCLE");
  EXPECT_EQ(back.Order, "ORDER");
  EXPECT_EQ(back.IntegerType, "BIGINT");
  EXPECT_EQ(back.Comment, s->Comment);
  EXPECT_EQ(back.WriteXMLBody(), s->WriteXMLBody());

  TVELSequence old(model_.get());
  old.ReadXMLBody("<NAME>S2</NAME><MAX>5</MAX>");
  EXPECT_EQ(old.Increment, 1);
  EXPECT_EQ(old.Seed, 1);
  EXPECT_EQ(old.MaxValue, "5");
  EXPECT_EQ(old.Cache, "");

  for (const char* body : {"<SEED>x</SEED>", "<INCREMENT>1.5</INCREMENT>", "<SEED></SEED>"}) {
    TVELSequence bad(model_.get());
    EXPECT_THROW(bad.ReadXMLBody(body), EVELConvertError) << body;
  }
}

TEST_F(Sequence, PropertiesAndAssignment) {
  TVELSequence* s = AddSequence("S1");
  s->SetPropertyValue("seed", "42");
  EXPECT_EQ(s->GetPropertyValue("Seed"), "42");
  s->SetPropertyValue("Seed", "x");
  EXPECT_EQ(s->Seed, 0);
  s->SetPropertyValue("Increment", "3");
  EXPECT_THROW(s->SetPropertyValue("Increment", "x"), EVELConvertError);
  EXPECT_EQ(s->Increment, 3);
  for (const char* name : {"Max", "Min", "Cycle", "Cache", "CacheCode", "Order", "IntegerType"}) {
    s->SetPropertyValue(name, std::string("v-") + name);
    EXPECT_EQ(s->GetPropertyValue(name), std::string("v-") + name);
  }
  EXPECT_EQ(s->MaxValue, "v-Max");
  EXPECT_EQ(s->CacheCode, "v-CacheCode");

  TVELSequence copy(model_.get());
  copy.AssignFrom(s, false);
  EXPECT_EQ(copy.WriteXMLBody(), s->WriteXMLBody());
}

TEST_F(Sequence, PropertyStatesFollowTheTarget) {
  auto poor = NewModel("poor");
  TVELSequence onFull(model_.get());
  TVELSequence onPoor(poor.get());
  for (const char* name : {"Increment", "Max", "Min", "Cycle", "Cache", "CacheCode", "Order", "IntegerType"}) {
    EXPECT_EQ(onFull.GetPropertyState(name), TVELPropertyState::Editable) << name;
    EXPECT_EQ(onPoor.GetPropertyState(name), TVELPropertyState::NotApplicable) << name;
  }
  EXPECT_EQ(onPoor.GetPropertyState("Seed"), TVELPropertyState::Editable);
  EXPECT_EQ(onPoor.GetPropertyState("Comment"), TVELPropertyState::Editable);
}

TEST_F(Sequence, CheckClearsWhatTheTargetCannotHold) {
  auto poor = NewModel("poor");
  struct Case {
    const char* property;
    std::vector<const char*> cleared;
    const char* warning;
  };
  const Case cases[] = {
      {"Cache", {"Cache", "CacheCode"}, "Cache code not supported by target DBMS. Cache code deleted."},
      {"Cycle", {"Cycle"}, "Cycle code not supported by target DBMS. Cycle code deleted."},
      {"Order", {"Order"}, "Order code not supported by target DBMS. Order code deleted."},
      {"IntegerType", {"IntegerType"}, "Integer type not supported by target DBMS. integer type deleted."},
  };
  for (const Case& c : cases) {
    TVELSequence s(poor.get());
    s.Name = "S1";
    for (const char* name : c.cleared) s.SetPropertyValue(name, "10");
    TMessageCollector messages;
    EXPECT_TRUE(s.Check(false, messages.Event()));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.warning}) << c.property;
    EXPECT_EQ(messages.messages.at(0).kind, TVELMessageKind::Warning);
    for (const char* name : c.cleared) EXPECT_EQ(s.GetPropertyValue(name), "") << name;
  }

  // A target that holds every option keeps them silently.
  TVELSequence* kept = AddSequence("S1");
  kept->Cache = "20";
  kept->CacheCode = "CACHE";
  kept->Cycle = "CYCLE";
  TMessageCollector messages;
  kept->Check(false, messages.Event());
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(kept->CacheCode, "CACHE");
}

TEST_F(Sequence, NameCheckUsesTheTargetsWord) {
  // "full" calls its sequences generators; "poor" keeps the default word.
  auto poor = NewModel("poor");
  TVELSequence onPoor(poor.get());
  EXPECT_EQ(ErrorOf([&] { onPoor.Check(false, nullptr); }), "Sequence name may not be empty.");

  TVELSequence* first = AddSequence("S1", "sales");
  AddSequence("s1", "SALES");
  AddSequence("S1");  // another schema: a different qualified name
  TMessageCollector messages;
  first->Check(false, messages.Event());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Generator name \"sales.S1\" is not unique."});

  TVELSequence* longName = AddSequence(std::string(66, 'Q'));
  EXPECT_EQ(ErrorOf([&] { longName->Check(false, nullptr); }),
            "Generator name \"" + std::string(66, 'Q') + "\" is too long. Max length is 65.");

  // Renaming is checked with the fixed caption, by plain name.
  EXPECT_EQ(ErrorOf([&] { longName->ValidatePropertyValue("ObjectName", "S1"); }),
            "Sequence name \"S1\" is not unique.");
  EXPECT_EQ(ErrorOf([&] { longName->ValidatePropertyValue("ObjectName", ""); }),
            "Sequence name may not be empty.");
  EXPECT_EQ(ErrorOf([&] { longName->ValidatePropertyValue("ObjectName", "S9"); }), "(no error)");
}

TEST_F(Sequence, CanDeleteCountsEffectiveLinks) {
  ASSERT_EQ(model_->DatabaseSettings->simulateautonumber, 3);  // numbering through sequences
  TVELSequence* s = AddSequence("S1");
  TVELSequence* other = AddSequence("S2");
  TVELEntity* orders = AddEntity("Orders");
  TVELEntity* lines = AddEntity("Lines");
  AddAttribute(orders, "Id", "INTEGER")->SetSequenceID(s->ID);
  AddAttribute(lines, "Id", "BIGINT")->SetSequenceID(s->ID);
  AddAttribute(lines, "Other", "INTEGER")->SetSequenceID(other->ID);
  // A text column cannot number itself, so its stored link does not count.
  AddAttribute(lines, "Code", "VARCHAR")->SequenceID = s->ID;

  TVELObjectRefs users;
  CollectAttributesOfSequence(s->ID, *model_, users);
  ASSERT_EQ(users.Count(), 2);
  EXPECT_EQ(users.GetObject(0)->Owner, orders);
  EXPECT_EQ(users.GetObject(1)->Owner, lines);

  EXPECT_EQ(ErrorOf([&] { s->CanDelete(); }),
            "Unable to delete sequence \"S1\" because 2 attributes are associated with this sequence.");
  EXPECT_EQ(ErrorOf([&] { other->CanDelete(); }),
            "Unable to delete sequence \"S2\" because 1 attributes are associated with this sequence.");

  TVELSequence* unused = AddSequence("S3");
  EXPECT_TRUE(unused->CanDelete());
  // Links a target cannot use hold nothing back.
  model_->DatabaseSettings->simulateautonumber = 1;
  EXPECT_TRUE(s->CanDelete());
  model_->DatabaseSettings->simulateautonumber = 3;
  model_->DatabaseSettings->enablesequences = false;
  EXPECT_TRUE(s->CanDelete());
}
