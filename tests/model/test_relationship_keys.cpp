/*
 * Tests how a relationship between two entities creates, types, names, repairs and removes the
 * foreign key attributes of its child. Each test builds on a small model: CUSTOMER with the key ID
 * and a plain attribute CODE, and an ORDERS entity that starts without attributes. A test usually
 * adds a relationship, calls CreateMissingFKAttributes to turn parent keys into key pairs and
 * child attributes, then changes keys, types or pairs and checks what a repair makes of them. The
 * relationship settings live in the shared application context, so a test changes them after SetUp
 * has restored the defaults and before the call that reads them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"

namespace {

// Holds the two-entity model. ORDERS starts empty on purpose, so any attribute found there was put
// there by the test or by the relationship under test.
class RelationshipKeys : public ::testing::Test {
protected:
  // Also called from inside tests that loop over cases. A second call replaces the model and
  // repoints the entity and attribute members, so pointers taken from the previous model must not
  // be used afterwards.
  void SetUp() override {
    // The settings outlive the fixture, so they are reset here as well as in TearDown; otherwise
    // one case's choice would carry over into the next.
    AppContext().Relationships = TVELRelationshipSettings{};
    model_ = NewModel("full");
    customer_ = AddEntity("CUSTOMER");
    customerID_ = Attr(customer_, "ID", "INTEGER");
    // ID is the whole key at first. CODE stays outside it until a test promotes it, which is how a
    // key change is produced.
    customerID_->SetPrimaryKey(true);
    customerCode_ = Attr(customer_, "CODE", "VARCHAR");
    orders_ = AddEntity("ORDERS");
  }
  void TearDown() override { AppContext().Relationships = TVELRelationshipSettings{}; }

  TVELEntity* AddEntity(const std::string& name) { return AddNamedEntity(*model_, name); }
  static TVELAttribute* Attr(TVELEntity* entity, const std::string& name, const std::string& type) {
    return AddTypedAttribute(*entity, name, type);
  }
  TVELRelationship* Relate(TVELEntity* parent, TVELEntity* child, TVELRelationshipType type) {
    return AddRelationshipBetween(*model_, parent, child, type);
  }
  // Keeps the entity's own order, so comparing with an expected list checks order and unwanted
  // extras as well as presence.
  static std::vector<std::string> Names(const TVELEntity* entity) {
    std::vector<std::string> names;
    for (const TVELNamedObject* o : entity->Attributes) names.push_back(o->GetName());
    return names;
  }
  // Lists just the primary key attributes, in the order GetPKAttributes delivers them; ORDERS may
  // hold further attributes that do not show here.
  static std::vector<std::string> KeyNames(const TVELEntity* entity) {
    std::vector<TVELAttribute*> key;
    entity->GetPKAttributes(key);
    std::vector<std::string> names;
    for (const TVELAttribute* a : key) names.push_back(a->GetName());
    return names;
  }
  // Gives null when the object found is not an attribute, and passes on a null from the lookup, so
  // callers assert on the result where absence is a plausible failure.
  static TVELAttribute* Find(const TVELEntity* entity, const std::string& name) {
    return dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(name));
  }

  // Owns the model that the raw pointers below point into; replacing it leaves them stale until
  // SetUp assigns them again.
  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* customer_ = nullptr;
  TVELEntity* orders_ = nullptr;
  TVELAttribute* customerID_ = nullptr;
  TVELAttribute* customerCode_ = nullptr;
};

}  // namespace

// With an identifying relationship the copied key column joins the child's own key and becomes
// required, and the parent becomes mandatory.
TEST_F(RelationshipKeys, IdentifyingCreatesKeyedRequiredForeignKeys) {
  TVELRelationship* rel = Relate(customer_, orders_, TVELRelationshipType::Identifying);
  rel->CreateMissingFKAttributes();
  EXPECT_TRUE(rel->MandatoryParent);
  EXPECT_EQ(KeyNames(orders_), (std::vector<std::string>{"ID"}));
  TVELAttribute* id = Find(orders_, "ID");
  ASSERT_NE(id, nullptr);
  EXPECT_TRUE(id->IsNotNull());
  EXPECT_EQ(id->DataType->DataType, "INTEGER");
  EXPECT_EQ(rel->PairCount(), 1);
  EXPECT_TRUE(rel->IsIdentifying());
  // The new key attribute is recorded as a key change of ORDERS, which is what lets entities
  // further down follow.
  EXPECT_EQ(orders_->KeyChanges, (std::vector<TVELAttribute*>{id}));
  EXPECT_EQ(rel->GetPropertyValue("childwithcolumns"), "ORDERS (ID)");
}

// ORDERS already has an ID of another type. Resolution 0 pairs with that attribute and leaves it
// VARCHAR; resolution 1 adds ID1 with the parent's INTEGER.
TEST_F(RelationshipKeys, NameConflictReusesOrCreatesAUniqueName) {
  struct Case {
    uint8_t resolution;
    std::vector<std::string> names;
    const char* fkType;
  };
  for (const Case& c : {Case{0, {"ID"}, "VARCHAR"}, Case{1, {"ID", "ID1"}, "INTEGER"}}) {
    // Starts each case from a fresh model, and must come before the setting below because it
    // resets the settings.
    SetUp();
    AppContext().Relationships.NameConflictResolution = c.resolution;
    Attr(orders_, "ID", "VARCHAR");
    TVELRelationship* rel = Relate(customer_, orders_, TVELRelationshipType::NonIdentifying);
    rel->CreateMissingFKAttributes();
    EXPECT_EQ(Names(orders_), c.names);
    // Goes through the pair rather than by name, since the paired attribute is ID in one case and
    // ID1 in the other.
    TVELAttribute* fk = rel->GetChildAttribute(rel->GetPair(0)->ForeignKeyID);
    EXPECT_EQ(fk->DataType->DataType, c.fkType) << int(c.resolution);
    EXPECT_FALSE(fk->IsPrimaryKey());
    EXPECT_FALSE(rel->MandatoryParent);
  }
}

// The mandatory flag follows from the identifying type alone, not from there being any pair or
// attribute.
TEST_F(RelationshipKeys, NoAutoCreateStillMakesTheParentMandatory) {
  AppContext().Relationships.AutoCreateFK = false;
  TVELRelationship* rel = Relate(customer_, orders_, TVELRelationshipType::Identifying);
  rel->CreateMissingFKAttributes();
  EXPECT_EQ(rel->PairCount(), 0);
  EXPECT_TRUE(orders_->Attributes.Count() == 0);
  EXPECT_TRUE(rel->MandatoryParent);
}

TEST_F(RelationshipKeys, TemplateNamesTheNewAttribute) {
  // The whole template is expanded for the relationship, then the key
  // column's name goes in; a placeholder of no kind stays as written.
  customer_->Abbreviation = "CU";
  // Placeholders match in any letter case, and both column spellings give the key's name: the
  // first row becomes FK_, ID, _, ID. In the fourth, the counter adds 1 to CUSTOMERID.
  const std::pair<const char*, const char*> cases[] = {
      {"FK_%COLUMNNAME%_%column%", "FK_ID_ID"},
      {"%parent%_%columnname%", "CUSTOMER_ID"},
      {"%childtablename%_%parentabb%_%column%", "ORDERS_CU_ID"},
      {"%Parent%%columnname%%counter%", "CUSTOMERID1"},
      {"%nosuch%_%column%", "%nosuch%_ID"},
  };
  // ORDERS is emptied before each template, so the expected list holds one name and no leftover
  // can cause a name conflict.
  for (const auto& [templ, expected] : cases) {
    while (orders_->Attributes.Count() > 0) orders_->Attributes.DeleteObject(orders_->GetAttribute(0));
    AppContext().Relationships.FKAttributeNameTemplate = templ;
    TVELRelationship* rel = Relate(customer_, orders_, TVELRelationshipType::NonIdentifying);
    rel->CreateMissingFKAttributes();
    EXPECT_EQ(Names(orders_), (std::vector<std::string>{expected})) << templ;
    model_->DeleteObject(rel);
  }
}

// When parent and child are the same entity, the name ID is always taken by the key itself.
// Reusing it would pair the key with itself, so ID1 is added, and it stays out of the key even
// after MakeIdentifying.
TEST_F(RelationshipKeys, SelfReferenceNeverReusesNorKeysAndItsRepairEnds) {
  customer_->SetTrackKeyChanges(true);
  TVELRelationship* rel = Relate(customer_, customer_, TVELRelationshipType::SubCategory);
  rel->CreateMissingFKAttributes();
  EXPECT_EQ(Names(customer_), (std::vector<std::string>{"ID", "CODE", "ID1"}));
  EXPECT_FALSE(rel->IsIdentifying());
  EXPECT_EQ(KeyNames(customer_), (std::vector<std::string>{"ID"}));
  rel->MakeIdentifying();
  EXPECT_EQ(KeyNames(customer_), (std::vector<std::string>{"ID"}));

  // Puts a key change in by hand. If the repair treated ID1 as missing or as a new key, it would
  // feed its own changes and add further attributes.
  customer_->KeyChanges.push_back(customerID_);
  model_->RepairRelationships();
  EXPECT_EQ(Names(customer_), (std::vector<std::string>{"ID", "CODE", "ID1"}));
  EXPECT_EQ(rel->RelationshipType, TVELRelationshipType::SubCategory);
}

// A SERIAL key generates its values, while the foreign key only stores them, so the child gets
// plain INTEGER with no auto-numbering.
TEST_F(RelationshipKeys, AutonumberKeyGivesItsForeignKeyType) {
  customerID_->DataType->SetPropertyValue("DataType", "SERIAL");
  TVELRelationship* rel = Relate(customer_, orders_, TVELRelationshipType::Identifying);
  rel->CreateMissingFKAttributes();
  TVELAttribute* fk = Find(orders_, "ID");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->DataType->DataType, "INTEGER");
  EXPECT_EQ(fk->DataType->Length, "0");
  EXPECT_FALSE(fk->DataType->AutoNumber);

  customerCode_->DataType->SetLength("12");
  TVELAttribute* other = Attr(orders_, "OTHER", "DATE");
  // The result tells whether anything changed: true while DATE becomes VARCHAR with length 12,
  // then false for the same call below because the types already agree.
  EXPECT_TRUE(rel->CopyKeyDataType(customerCode_, other));
  EXPECT_EQ(other->DataType->DataType, "VARCHAR");
  EXPECT_EQ(other->DataType->Length, "12");
  EXPECT_FALSE(rel->CopyKeyDataType(customerCode_, other));
}

// Follows a key through CUSTOMER, ORDERS and LINE, where the foreign key in ORDERS is itself part
// of the key that LINE refers to.
TEST_F(RelationshipKeys, NewParentKeyTravelsToChildAndGrandchild) {
  TVELEntity* line = AddEntity("LINE");
  TVELRelationship* toOrders = Relate(customer_, orders_, TVELRelationshipType::Identifying);
  toOrders->CreateMissingFKAttributes();
  TVELRelationship* toLine = Relate(orders_, line, TVELRelationshipType::Identifying);
  toLine->CreateMissingFKAttributes();
  model_->RepairRelationships();
  EXPECT_EQ(KeyNames(line), (std::vector<std::string>{"ID"}));

  // Tracking is on for the whole chain before CODE joins the key, so the change can be followed at
  // every level.
  for (TVELEntity* e : {customer_, orders_, line}) e->SetTrackKeyChanges(true);
  customerCode_->SetPrimaryKey(true);
  // One synchronisation reaches only the direct child.
  std::vector<TVELEntity*> changed;
  // Reports the entities whose keys changed, here ORDERS, so that the caller can go on to their
  // children.
  EXPECT_TRUE(toOrders->SynchronizeKeys(changed));
  EXPECT_EQ(changed, (std::vector<TVELEntity*>{orders_}));
  EXPECT_EQ(KeyNames(line), (std::vector<std::string>{"ID"}));

  // Carries the change to the end of the chain and empties each entity's list of key changes,
  // leaving nothing to process twice.
  model_->RefreshRelationships();
  EXPECT_EQ(KeyNames(orders_), (std::vector<std::string>{"ID", "CODE"}));
  EXPECT_EQ(KeyNames(line), (std::vector<std::string>{"ID", "CODE"}));
  for (TVELEntity* e : {customer_, orders_, line}) EXPECT_TRUE(e->KeyChanges.empty()) << e->GetName();
  EXPECT_EQ(toLine->RelationshipType, TVELRelationshipType::Identifying);

  // Taking CODE out of the parent's key takes the pair away; the child's
  // attribute stays because it is in the child's key.
  customerCode_->SetPrimaryKey(false);
  model_->RepairRelationships();
  EXPECT_EQ(toOrders->PairCount(), 1);
  EXPECT_EQ(KeyNames(orders_), (std::vector<std::string>{"ID", "CODE"}));
  // ORDERS.CODE is now a key attribute without a pair, yet the type holds: an identifying
  // relationship need not supply the child's entire key.
  EXPECT_EQ(toOrders->RelationshipType, TVELRelationshipType::Identifying);
}

// The container's own settings, where it has them, decide over the
// application's.
TEST_F(RelationshipKeys, DeletingARelationshipFromTheContainer) {
  // An empty containerPropagates leaves the model without settings of its own, so the
  // application's value applies; left is what ORDERS should still hold after the deletion.
  struct Case {
    TVELRelationshipType type;
    bool propagate;
    std::optional<bool> containerPropagates;
    std::vector<std::string> left;
  };
  // The first row keeps ID despite propagation, because it is in the child's key. The last two
  // rows set model and application against each other, and the model's value wins.
  const Case cases[] = {
      {TVELRelationshipType::Identifying, true, {}, {"ID"}},
      {TVELRelationshipType::NonIdentifying, true, {}, {}},
      {TVELRelationshipType::NonIdentifying, false, {}, {"ID"}},
      {TVELRelationshipType::NonIdentifying, false, true, {}},
      {TVELRelationshipType::NonIdentifying, true, false, {"ID"}},
  };
  for (const Case& c : cases) {
    SetUp();
    AppContext().Relationships.FKPropagateOnDelete = c.propagate;
    if (c.containerPropagates) {
      model_->RelationshipPolicy = TVELRelationshipSettings{};
      model_->RelationshipPolicy->FKPropagateOnDelete = *c.containerPropagates;
    }
    TVELRelationship* rel = Relate(customer_, orders_, c.type);
    rel->CreateMissingFKAttributes();
    std::vector<std::string> announced;
    // Attached after the foreign key exists, so only notices from the deletion are counted: one
    // when the attribute goes, none when it stays.
    model_->OnRelationshipChange = [&](TVELNamedObject* o) { announced.push_back(o->GetName()); };
    model_->DeleteObject(rel);
    EXPECT_EQ(Names(orders_), c.left);
    EXPECT_EQ(announced.size(), c.left.empty() ? 1u : 0u);
  }
}

// CUSTOMER and SHOP both pair their key with the same ORDERS.ID, so dropping one pair must not
// take the column from the other relationship.
TEST_F(RelationshipKeys, AttributeUsedByAnotherPairStays) {
  TVELRelationship* first = Relate(customer_, orders_, TVELRelationshipType::NonIdentifying);
  first->CreateMissingFKAttributes();
  TVELEntity* shop = AddEntity("SHOP");
  TVELAttribute* shopID = Attr(shop, "ID", "INTEGER");
  shopID->SetPrimaryKey(true);
  TVELRelationship* second = Relate(shop, orders_, TVELRelationshipType::NonIdentifying);
  second->CreateMissingFKAttributes();  // reuses ORDERS.ID
  EXPECT_EQ(Names(orders_), (std::vector<std::string>{"ID"}));
  // False goes with the attribute staying; it does not mean the pair was kept, as the count below
  // shows.
  EXPECT_FALSE(first->DeletePair(first->GetPair(0)));
  EXPECT_EQ(Names(orders_), (std::vector<std::string>{"ID"}));
  EXPECT_EQ(first->PairCount(), 0);
}

// A required foreign key column makes the parent mandatory, an optional one makes it optional
// again. The type does not move, because the column is outside the child's key.
TEST_F(RelationshipKeys, RepairDerivesMandatoryParentAndDropsVanishedPairs) {
  TVELRelationship* rel = Relate(customer_, orders_, TVELRelationshipType::NonIdentifying);
  rel->CreateMissingFKAttributes();
  TVELAttribute* fk = Find(orders_, "ID");
  fk->SetNotNull(true);
  model_->RepairRelationships();
  EXPECT_TRUE(rel->MandatoryParent);
  EXPECT_EQ(rel->RelationshipType, TVELRelationshipType::NonIdentifying);
  fk->SetNotNull(false);
  model_->RepairRelationships();
  EXPECT_FALSE(rel->MandatoryParent);

  orders_->Attributes.DeleteObject(fk);
  model_->RepairRelationships();
  EXPECT_EQ(rel->PairCount(), 0);
  // Tells that this repair dropped a pair because its child attribute was gone.
  EXPECT_TRUE(rel->FKAttributeDeleted);
  model_->RepairRelationships();
  EXPECT_FALSE(rel->FKAttributeDeleted);  // cleared at each repair

  // A relationship whose end has gone is deleted by the repair.
  rel->ChildObjectID = 999;
  model_->RepairRelationships();
  EXPECT_EQ(model_->IndexOf(rel), -1);
}

// A foreign key that is the child's whole key, required: one repair settles
// the relationship as identifying (the mandatory flag it takes from its
// columns decides the type), so a second finds nothing to do. A project text
// keeps the type it states, until an edit's repair derives it again.
TEST_F(RelationshipKeys, RepairSettlesInOneCallAndReadingKeepsTheStatedType) {
  TVELRelationship* rel = Relate(customer_, orders_, TVELRelationshipType::NonIdentifying);
  rel->CreateMissingFKAttributes();
  TVELAttribute* fk = Find(orders_, "ID");
  fk->SetNotNull(true);
  fk->SetPrimaryKey(true);
  // Contradicts the required column on purpose, to show that the repair takes the flag from the
  // column and then settles the type in the same call.
  rel->MandatoryParent = false;
  model_->RepairRelationships();
  EXPECT_TRUE(rel->MandatoryParent);
  EXPECT_EQ(rel->RelationshipType, TVELRelationshipType::Identifying);
  // Comparing the whole saved text catches a change anywhere in the model, not just in this
  // relationship.
  const std::string settled = model_->SaveToXML();
  model_->RepairRelationships();
  EXPECT_EQ(model_->SaveToXML(), settled);

  // Set directly, without ApplyRelationshipType, so the stated type now disagrees with a foreign
  // key that is still required and in the key.
  rel->RelationshipType = TVELRelationshipType::NonIdentifying;
  const std::string stated = model_->SaveToXML();
  TFixtureTargetsScope scope;
  TVELDataDictionary reread;
  reread.LoadFromXML(ReadRawLeafFromXML("DATADICT", stated));
  EXPECT_EQ(reread.SaveToXML(), stated);
  // The reread model has its own objects, so the relationship is looked up by name; rel still
  // belongs to the first model.
  auto* again = dynamic_cast<TVELRelationship*>(reread.FindByName(rel->GetName()));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->RelationshipType, TVELRelationshipType::NonIdentifying);
  reread.RepairRelationships();
  EXPECT_EQ(again->RelationshipType, TVELRelationshipType::Identifying);
}

// Two opposite relationships form a cycle only while both are identifying. Making either one
// non-identifying breaks it, whichever of the two is asked.
TEST_F(RelationshipKeys, IdentifyingCycles) {
  TVELRelationship* ab = Relate(customer_, orders_, TVELRelationshipType::Identifying);
  EXPECT_FALSE(ab->CreatesIdentifyingCycle());
  TVELRelationship* ba = Relate(orders_, customer_, TVELRelationshipType::Identifying);
  EXPECT_TRUE(ba->CreatesIdentifyingCycle());
  ba->RelationshipType = TVELRelationshipType::NonIdentifying;
  EXPECT_FALSE(ba->CreatesIdentifyingCycle());
  ab->RelationshipType = TVELRelationshipType::NonIdentifying;
  ba->RelationshipType = TVELRelationshipType::Identifying;
  EXPECT_FALSE(ba->CreatesIdentifyingCycle());
}

// Assigning RelationshipType only states the type; ApplyRelationshipType then moves the foreign
// key into or out of the child's key.
TEST_F(RelationshipKeys, ApplyingTheType) {
  TVELRelationship* rel = Relate(customer_, orders_, TVELRelationshipType::NonIdentifying);
  rel->CreateMissingFKAttributes();
  EXPECT_TRUE(KeyNames(orders_).empty());
  rel->RelationshipType = TVELRelationshipType::Identifying;
  rel->ApplyRelationshipType();
  EXPECT_EQ(KeyNames(orders_), (std::vector<std::string>{"ID"}));
  EXPECT_TRUE(rel->IsIdentifying());
  rel->RelationshipType = TVELRelationshipType::NonIdentifying;
  rel->ApplyRelationshipType();
  EXPECT_TRUE(KeyNames(orders_).empty());
  EXPECT_TRUE(rel->MandatoryParent);  // stays

  // Pairs whose key left the parent's key go with MakeNonIdentifying.
  rel->AddPair(customerCode_->ID, Attr(orders_, "CODE", "VARCHAR")->ID);
  // CUSTOMER.CODE is not in the parent's key, so its pair goes and ORDERS.CODE with it: two pairs
  // become one, and ID remains.
  rel->MakeNonIdentifying();
  EXPECT_EQ(rel->PairCount(), 1);
  EXPECT_EQ(Names(orders_), (std::vector<std::string>{"ID"}));
}
