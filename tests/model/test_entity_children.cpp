// Constraints, triggers and attribute-identifier lists as the entity and its
// attributes hold them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabels.h"
#include "model/zModelFactory.h"
#include "model/zTrigger.h"
#include "targets/zDatabaseSettings.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

class EntityChildren : public ::testing::Test {
protected:
  void SetUp() override { Use(NewModel("full")); }
  void Use(std::unique_ptr<TVELDataDictionary> model) {
    model_ = std::move(model);
    auto entity = std::make_unique<TVELEntity>(model_.get());
    entity->Name = "Orders";
    entity_ = model_->Add(std::move(entity));
  }
  TVELAttribute* Attr(const std::string& name) {
    TVELAttribute* a = entity_->AddChild<TVELAttribute>(false);
    a->Name = name;
    return a;
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* entity_ = nullptr;
};

}  // namespace

TEST_F(EntityChildren, AttributeIdentifiersResolveAgainstTheEntity) {
  TVELAttribute* a = Attr("a");
  TVELAttribute* b = Attr("[b]");
  TVELConstraint* unique = entity_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  unique->AttributeIDs.AddAttribute(*a);
  unique->AttributeIDs.Add("99");
  unique->AttributeIDs.AddAttribute(*b);
  TVELAttributeIDs& ids = unique->GetAttributeIDs();
  EXPECT_EQ(ids.Entity, entity_);
  EXPECT_EQ(ids.GetAttribute(0), a);
  EXPECT_EQ(ids.GetAttribute(1), nullptr);
  EXPECT_EQ(ids.GetAttribute(3), nullptr);
  EXPECT_THROW(ids.GetAttribute(-1), EVELListIndexError);
  std::vector<TVELAttribute*> attributes;
  ids.GetAttributes(attributes);
  EXPECT_EQ(attributes, (std::vector<TVELAttribute*>{a, nullptr, b}));
  EXPECT_EQ(ids.GetNamesText(), "a, [b]");
  EXPECT_EQ(ids.GetQuotedNamesText("[", "]"), "[a], [b]");
  // As the table's definition writes the column: old delimiters replaced.
  EXPECT_EQ(ids.GetQuotedNamesText("\"", "\""), "\"a\", \"b\"");
  TVELAttributeIDs empty;
  EXPECT_EQ(empty.GetNamesText(), "");
  EXPECT_EQ(empty.GetAttribute(0), nullptr);
}

TEST_F(EntityChildren, ConstraintElementAndNames) {
  TVELAttribute* a = Attr("a");
  TVELConstraint* check = entity_->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  check->NameTemplate = "CK_Orders";
  check->Value = "a > 0";
  check->Options = "NOT VALID";
  check->AttributeIDs.AddAttribute(*a);
  EXPECT_EQ(check->GetName(), "CK_Orders");
  EXPECT_EQ(check->ObjectType, TVELObjectType::Constraint);
  const std::string body = check->WriteXMLBody();
  TVELConstraint back(entity_);
  back.ReadXMLBody(body);
  EXPECT_EQ(back.WriteXMLBody(), body);
  EXPECT_EQ(back.Kind, TVELConstraintKind::Check);
  EXPECT_EQ(back.Level, TVELConstraintLevel::TableConstraint);
  EXPECT_EQ(back.AttributeIDs.GetCommaText(), "2");
  EXPECT_THROW(back.ReadXMLBody("<CONTYPE>x</CONTYPE>"), EVELConvertError);

  TVELConstraint copy(entity_);
  copy.AssignFrom(check, false);
  EXPECT_EQ(copy.WriteXMLBody(), body);

  // A target that names no constraints of a kind gives them no name.
  Use(NewModel("poor"));
  TVELAttribute* p = Attr("p");
  p->NotNullConstraint->NameTemplate = "NN_p";
  EXPECT_EQ(p->NotNullConstraint->GetName(), "");
  EXPECT_EQ(p->GetPropertyValue("NotNullConstraintName"), "");
}

TEST_F(EntityChildren, ConstraintCheck) {
  TVELConstraint* unique = entity_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  TVELConstraint* check = entity_->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  TMessageCollector collected;
  unique->Check(false, collected.Event());
  check->Check(false, collected.Event());
  EXPECT_EQ(collected.Texts(), (std::vector<std::string>{"Unique constraint not linked to an attribute.",
                                                         "Check constraint not linked to an attribute.",
                                                         "Check constraint has no check."}));
  // Nothing to check in a constraint without content.
  TVELConstraint* notNull = entity_->AddConstraint(TVELConstraintKind::NotNull, TVELConstraintLevel::TableConstraint);
  EXPECT_NO_THROW(notNull->Check(false, nullptr));

  // What the target cannot hold is dropped without a message.
  Use(NewModel("poor"));
  TVELAttribute* a = Attr("a");
  a->SetNotNull(true);
  a->NotNullConstraint->Options = "opt";
  TVELConstraint* key = entity_->PKConstraint.get();
  key->AttributeIDs.AddAttribute(*a);
  key->PKClustering = "NOSUCHCODE";
  key->Options = "opt";
  TMessageCollector none;
  a->NotNullConstraint->Check(false, none.Event());
  key->Check(false, none.Event());
  EXPECT_TRUE(none.messages.empty());
  EXPECT_EQ(a->NotNullConstraint->Options + key->Options + key->PKClustering, "");
}

TEST_F(EntityChildren, ConstraintListsMatchAndAcceptEmptyNames) {
  TVELConstraint* first = entity_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  entity_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  first->NameTemplate = "UQ";
  EXPECT_TRUE(entity_->TableConstraints.IsNameUnique("", nullptr));
  EXPECT_FALSE(entity_->TableConstraints.IsNameUnique("uq", nullptr));
  EXPECT_TRUE(entity_->TableConstraints.IsNameUnique("uq", first));

  // A constraint of another model's entity with the same identifier.
  auto other = NewModel("full");
  auto otherEntity = std::make_unique<TVELEntity>(other.get());
  otherEntity->ID = entity_->ID;
  TVELConstraint* twin = otherEntity->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  EXPECT_EQ(entity_->TableConstraints.FindMatching(twin), first);
  twin->Kind = TVELConstraintKind::Check;
  EXPECT_EQ(entity_->TableConstraints.FindMatching(twin), nullptr);
}

TEST_F(EntityChildren, TriggerChecksAndNames) {
  TVELTrigger* first = entity_->AddChild<TVELTrigger>(true);
  TVELTrigger* second = entity_->AddChild<TVELTrigger>(true);
  EXPECT_EQ(first->ObjectType, TVELObjectType::Trigger);
  second->Name = "trg_orders1";
  second->Code = "  \r\n ";
  TMessageCollector collected;
  first->Check(false, collected.Event());
  second->Check(false, collected.Event());
  EXPECT_EQ(collected.Texts(), (std::vector<std::string>{"Trigger name \"Trg_Orders1\" is not unique.",
                                                         "Trigger name \"trg_orders1\" is not unique.",
                                                         "Trigger contains no code."}));
  EXPECT_EQ(ErrorOf([&] { second->ValidatePropertyValue("ObjectName", "TRG_ORDERS1"); }),
            "Trigger name \"TRG_ORDERS1\" is not unique.");
  EXPECT_EQ(second->GetPropertyState("Comment"), TVELPropertyState::NotApplicable);
  TStringList columns{"old"};
  first->GetListColumns(columns);
  EXPECT_EQ(columns, TStringList{"Trg_Orders1"});
  EXPECT_TRUE(first->CanDelete());
  EXPECT_EQ(first->FindAttribute(), nullptr);
}

TEST_F(EntityChildren, TheFactoryMakesTheEntityAndItsChildren) {
  for (TVELObjectType type : {TVELObjectType::Entity, TVELObjectType::Attribute, TVELObjectType::Index,
                              TVELObjectType::Trigger, TVELObjectType::Constraint}) {
    std::unique_ptr<TVELNamedObject> object = CreateModelObject(type, model_.get());
    EXPECT_EQ(object->ClassName(), ObjectTypeClassName(type));
    EXPECT_EQ(static_cast<TVELDatabaseObject*>(object.get())->ObjectType, type);
  }
}
