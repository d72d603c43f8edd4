// Pasting object elements into a model: new names and identifiers, the
// rebinding of connections and of the links pasted objects hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zSubCategory.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"

namespace {

TVELAttribute* FindAttr(const TVELEntity* entity, const std::string& name) {
  return dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(name));
}

class DataDictionaryPaste : public ::testing::Test {
protected:
  void SetUp() override {
    AppContext().Relationships = TVELRelationshipSettings{};
    // Another project: domain MONEY (2), E1 (3) keyed by ID, E2 (4) with
    // AMOUNT of MONEY and numbered by S (6), a relationship E1 -> E2 (5).
    source_ = NewModel("full");
    auto* money = source_->AddObject<TVELDomain>(true);
    money->SetName("MONEY");
    money->DataType->SetPropertyValue("DataType", "DECIMAL");
    money->SetCheckConstraint("VALUE >= 0");
    auto* e1 = source_->AddObject<TVELEntity>(true);
    e1->SetName("E1");
    Attr(e1, "ID", "INTEGER")->SetPrimaryKey(true);
    auto* e2 = source_->AddObject<TVELEntity>(true);
    e2->SetName("E2");
    auto* amount = Attr(e2, "AMOUNT", "INTEGER");
    amount->SetDomainID(money->ID);
    auto* rel = source_->AddObject<TVELRelationship>(true);
    rel->ParentObjectID = e1->ID;
    rel->ChildObjectID = e2->ID;
    rel->RelationshipType = TVELRelationshipType::NonIdentifying;
    rel->CreateMissingFKAttributes();
    auto* sequence = source_->AddObject<TVELSequence>(true);
    sequence->SetName("S");
    amount->SequenceID = sequence->ID;
    text_ = source_->SaveToXML();

    // This project: a domain of its own under MONEY's identifier, and an E1.
    target_ = NewModel("full");
    auto* other = target_->AddObject<TVELDomain>(true);
    other->SetName("CODE");
    other->DataType->SetPropertyValue("DataType", "VARCHAR");
    other->SetCheckConstraint("VALUE <> ''");
    target_->AddObject<TVELEntity>(true)->SetName("E1");
  }
  void TearDown() override { AppContext().Relationships = TVELRelationshipSettings{}; }

  TVELEntity* Pasted(const std::string& name) const { return target_->FindEntity(name); }

  std::unique_ptr<TVELDataDictionary> source_;
  std::unique_ptr<TVELDataDictionary> target_;
  std::string text_;
};

}  // namespace

TEST_F(DataDictionaryPaste, WithRebindTheRelationshipJoinsThePastedEntities) {
  std::vector<std::string> pasted;
  target_->OnObjectPasted = [&](TVELNamedObject* o) {
    pasted.push_back(o->GetName() + "#" + std::to_string(o->OriginalID) + ">" + std::to_string(o->ID));
  };
  target_->LoadObjectsFromXML(text_, true, true);

  // Kinds in loading order; a taken name gets the first free number.
  EXPECT_EQ(pasted, (std::vector<std::string>{"MONEY#2>4", "E11#3>5", "E2#4>6", "S#6>7", "#5>8"}));
  TVELEntity* e11 = Pasted("E11");
  TVELEntity* e2 = Pasted("E2");
  ASSERT_NE(e11, nullptr);
  ASSERT_NE(e2, nullptr);
  auto* rel = dynamic_cast<TVELRelationship*>(target_->FindByID(8));
  ASSERT_NE(rel, nullptr);
  EXPECT_EQ(rel->ParentObjectID, e11->ID);
  EXPECT_EQ(rel->ChildObjectID, e2->ID);
  // The pairs name attributes by their numbers within the entities, which a
  // paste keeps: the relationship is whole again.
  EXPECT_EQ(rel->GetParentColumnsText(false), "ID");
  EXPECT_EQ(rel->GetChildColumnsText(), "ID");
  EXPECT_EQ(target_->LastID, 8);
  EXPECT_EQ(target_->FindEntity("E1")->ID, 3);
}

TEST_F(DataDictionaryPaste, WithoutRebindOnlyTheObjectsComeAlong) {
  const int before = target_->Count();
  target_->LoadObjectsFromXML(text_, true, false);
  EXPECT_EQ(target_->Count(), before + 4);
  EXPECT_EQ(Names(*target_), (std::vector<std::string>{"CODE", "E1", "MONEY", "E11", "E2", "S"}));
  for (const TVELNamedObject* o : *target_) EXPECT_EQ(dynamic_cast<const TVELRelationship*>(o), nullptr);
}

TEST_F(DataDictionaryPaste, LinksFromAnotherProjectMoveToThePastedObjects) {
  target_->LoadObjectsFromXML(text_, true, false);
  TVELAttribute* amount = FindAttr(Pasted("E2"), "AMOUNT");
  ASSERT_NE(amount, nullptr);
  const TVELNamedObject* money = target_->FindDomainByName("MONEY");
  const TVELNamedObject* sequence = target_->FindSequence("S");
  ASSERT_NE(money, nullptr);
  // Left alone, the link would name this project's CODE (identifier 2).
  EXPECT_EQ(amount->DomainID, money->ID);
  EXPECT_EQ(amount->DataType->DataType, "DECIMAL");
  EXPECT_EQ(amount->GetCheckConstraint(), "VALUE >= 0");
  EXPECT_EQ(amount->SequenceID, sequence->ID);
}

TEST_F(DataDictionaryPaste, LinksWithinOneProjectStay) {
  // Copy and paste inside the source project: MONEY and S are there already
  // with the names and identifiers the text holds.
  source_->LoadObjectsFromXML(text_, true, false);
  auto* copy = dynamic_cast<TVELEntity*>(source_->FindEntity("E21"));
  ASSERT_NE(copy, nullptr);
  TVELAttribute* amount = FindAttr(copy, "AMOUNT");
  EXPECT_EQ(amount->DomainID, 2);
  EXPECT_EQ(amount->SequenceID, 6);
}

TEST_F(DataDictionaryPaste, LinksToObjectsNotPastedStayAsRead) {
  // Only E2 is copied: its domain link keeps the number it had.
  const std::string e2Only = source_->FindEntity("E2")->ToXML("");
  target_->LoadObjectsFromXML(e2Only, true, true);
  TVELAttribute* amount = FindAttr(Pasted("E2"), "AMOUNT");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->DomainID, 2);
  EXPECT_EQ(amount->SequenceID, 6);
}

TEST_F(DataDictionaryPaste, SubCategoryFollowsItsPastedSuperType) {
  auto* sub = source_->AddObject<TVELSubCategory>(true);
  sub->AOID = source_->FindEntity("E2")->ID;
  target_->LoadObjectsFromXML(source_->SaveToXML(), true, false);
  auto* pastedSub = dynamic_cast<TVELSubCategory*>(target_->FindByName("SubCategory1"));
  ASSERT_NE(pastedSub, nullptr);
  EXPECT_EQ(pastedSub->AOID, Pasted("E2")->ID);
}

TEST_F(DataDictionaryPaste, ConnectionEndsThatAreNoEntitiesStay) {
  // A relationship from the domain to E2: the domain is pasted but is no entity.
  auto* odd = source_->AddObject<TVELRelationship>(true);
  odd->ParentObjectID = 2;
  odd->ChildObjectID = 4;
  const int32_t oddID = odd->ID;
  target_->LoadObjectsFromXML(source_->SaveToXML(), true, true);
  for (const TVELNamedObject* o : *target_)
    if (o->OriginalID == oddID && dynamic_cast<const TVELRelationship*>(o) != nullptr) {
      auto* rel = static_cast<const TVELRelationship*>(o);
      EXPECT_EQ(rel->ParentObjectID, 2);
      EXPECT_EQ(rel->ChildObjectID, 4);
      return;
    }
  ADD_FAILURE() << "relationship not pasted";
}
