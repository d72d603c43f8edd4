// Guessing missing relationships from names, data types and keys, and adding
// the ones the user keeps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSmartRelationships.h"
#include "zModelTestSupport.h"

namespace {

class SmartRelationshipsTest : public ::testing::Test {
protected:
  std::unique_ptr<TVELDataDictionary> model_ = NewModel("full");

  TVELEntity* Entity(const std::string& name) { return AddNamedEntity(*model_, name); }
  static TVELAttribute* Key(TVELEntity* entity, const std::string& name, const std::string& type = "INTEGER") {
    TVELAttribute* attribute = AddTypedAttribute(*entity, name, type);
    attribute->SetPrimaryKey(true);
    return attribute;
  }
  static TVELAttribute* Column(TVELEntity* entity, const std::string& name, const std::string& type = "INTEGER") {
    return AddTypedAttribute(*entity, name, type);
  }
  // "Parent(attrs) -> Child(attrs)" per candidate, in list order.
  std::vector<std::string> Found() {
    TPotentialRelationships candidates;
    FindPotentialRelationships(*model_, candidates);
    std::vector<std::string> lines;
    for (const auto& c : candidates)
      lines.push_back(c->ParentEntity()->GetName() + "(" + c->ParentAttributesText() + ") -> " +
                      c->ChildEntity()->GetName() + "(" + c->ChildAttributesText() + ")");
    return lines;
  }
};

struct TMatchCase {
  const char* parent;
  const char* key;
  const char* child;
  bool match;
};

TEST_F(SmartRelationshipsTest, NamesMatchByTheSixRulesAndDescriptiveNamesNever) {
  const std::vector<TMatchCase> cases = {
      {"Item", "Code", "code", true},                 // equal key name of 4 or more
      {"Item", "Id", "id", false},                    // too short to count alone
      {"Product", "Code", "MainProductRef", true},    // contains a long entity name
      {"Stock", "Code", "MainStockRef", false},       // entity name too short for that
      {"Ledger", "AccountNo", "AccountNoOld", true},  // starts with a long key name
      {"Ledger", "AccountNo", "OldAccountNo", true},  // ends with it
      {"Customer", "Id", "CustomerId", true},         // entity name then key name
      {"Customers", "Id", "CustomerId", true},        // the same without the plural S
      {"Customers", "Id", "ClientId", false},
      {"Ledger", "AccountCode1", "AccountCode2", true},  // similar long names
      {"Customer", "Id", "CustomerIdDate", false},   // dates never reference
      {"Customer", "Id", "OrderDate", false},
      {"Product", "Name", "name", false},            // descriptive whole names
      {"Product", "Code", "ProductStreetCode", false},
  };
  for (const TMatchCase& c : cases) {
    auto model = NewModel("full");
    TVELEntity* parent = AddNamedEntity(*model, c.parent);
    TVELAttribute* key = Key(parent, c.key);
    TVELEntity* child = AddNamedEntity(*model, "Child");
    TVELAttribute* candidate = Column(child, c.child);
    EXPECT_EQ(IsPotentialKeyMatch(*parent, *key, *child, *candidate), c.match)
        << c.parent << "." << c.key << " ~ " << c.child;
  }
}

TEST_F(SmartRelationshipsTest, DataTypeAndKeyMembershipDecideBeforeNames) {
  TVELEntity* customer = Entity("Customer");
  TVELAttribute* id = Key(customer, "Id");
  TVELAttribute* notKey = Column(customer, "Code");
  TVELEntity* orders = Entity("Orders");
  TVELAttribute* text = Column(orders, "CustomerId", "VARCHAR");
  TVELAttribute* code = Column(orders, "Code");
  EXPECT_FALSE(IsPotentialKeyMatch(*customer, *id, *orders, *text));
  EXPECT_FALSE(IsPotentialKeyMatch(*customer, *notKey, *orders, *code));
}

TEST_F(SmartRelationshipsTest, CustomerAndOrdersGiveOneCandidateAndATextColumnNone) {
  TVELEntity* customer = Entity("Customer");
  Key(customer, "Id");
  TVELEntity* orders = Entity("Orders");
  TVELAttribute* customerId = Column(orders, "CustomerId");
  Column(orders, "OrderDate");
  EXPECT_EQ(Found(), std::vector<std::string>{"Customer(Id) -> Orders(CustomerId)"});

  customer->SetName("Customers");
  EXPECT_EQ(Found(), std::vector<std::string>{"Customers(Id) -> Orders(CustomerId)"});

  customerId->DataType->SetPropertyValue("DataType", "VARCHAR");
  EXPECT_TRUE(Found().empty());
}

TEST_F(SmartRelationshipsTest, AKeyColumnTakesOnlyASmallerKey) {
  TVELEntity* customer = Entity("Customer");
  Key(customer, "CustomerId");
  TVELEntity* address = Entity("CustomerAddress");
  Key(address, "CustomerId");
  Key(address, "Seq");
  // One-column key into the two-column key, not the reverse; and an entity
  // without a key is never a parent.
  TVELEntity* note = Entity("Note");
  Column(note, "NoteText");
  EXPECT_EQ(Found(), std::vector<std::string>{"Customer(CustomerId) -> CustomerAddress(CustomerId)"});
}

TEST_F(SmartRelationshipsTest, ARelationshipEitherWayRemovesThePairAndMutualMatchesGiveTwo) {
  TVELEntity* person = Entity("Person");
  Key(person, "PersonId");
  Column(person, "PartnerId");
  TVELEntity* partner = Entity("Partner");
  Key(partner, "PartnerId");
  Column(partner, "PersonId");
  EXPECT_EQ(Found(), (std::vector<std::string>{"Person(PersonId) -> Partner(PersonId)",
                                               "Partner(PartnerId) -> Person(PartnerId)"}));

  AddRelationshipBetween(*model_, partner, person);
  EXPECT_TRUE(Found().empty());
}

TEST_F(SmartRelationshipsTest, AnAttributeAlreadyPairedAsForeignKeyIsNotOffered) {
  TVELEntity* customer = Entity("Customer");
  TVELAttribute* id = Key(customer, "Id");
  TVELEntity* region = Entity("Region");
  Key(region, "RegionId");
  TVELEntity* orders = Entity("Orders");
  TVELAttribute* customerId = Column(orders, "CustomerId");
  // Paired under a relationship from another parent: still a foreign key.
  AddRelationshipBetween(*model_, region, orders)->AddPair(id->ID, customerId->ID);
  EXPECT_TRUE(Found().empty());
}

TEST_F(SmartRelationshipsTest, IndexesGiveTheirOwnCandidateAndDuplicatesKeepTheLast) {
  TVELEntity* account = Entity("Account");
  Key(account, "BranchCode");
  Key(account, "AccountCode");
  TVELEntity* transfer = Entity("Transfer");
  TVELAttribute* toBranch = Column(transfer, "ToBranchCode");
  TVELAttribute* toAccount = Column(transfer, "ToAccountCode");
  TVELAttribute* fromBranch = Column(transfer, "FromBranchCode");
  TVELAttribute* fromAccount = Column(transfer, "FromAccountCode");
  auto* same = transfer->AddChild<TVELIndex>(true);
  same->AddColumn(toBranch, "");
  same->AddColumn(toAccount, "");
  auto* from = transfer->AddChild<TVELIndex>(true);
  from->AddColumn(fromBranch, "");
  from->AddColumn(fromAccount, "");
  auto* shortIndex = transfer->AddChild<TVELIndex>(true);
  shortIndex->AddColumn(fromBranch, "");

  TPotentialRelationships candidates;
  FindPotentialRelationships(*model_, candidates);
  ASSERT_EQ(candidates.size(), 2u);
  // The attribute-order pairing equals the first index's: one of them stays.
  EXPECT_EQ(candidates[0]->ChildAttributesText(), "ToBranchCode, ToAccountCode");
  EXPECT_EQ(candidates[1]->ChildAttributesText(), "FromBranchCode, FromAccountCode");
  EXPECT_EQ(candidates[0]->ParentAttributesText(), "BranchCode, AccountCode");
}

TEST_F(SmartRelationshipsTest, OnlyCheckedCandidatesBecomeRelationshipsWithTheTemplates) {
  TVELEntity* customer = Entity("Customer");
  TVELAttribute* id = Key(customer, "Id");
  TVELEntity* orders = Entity("Orders");
  TVELAttribute* customerId = Column(orders, "CustomerId");
  TVELEntity* invoice = Entity("Invoice");
  Column(invoice, "CustomerId");

  TPotentialRelationships candidates;
  FindPotentialRelationships(*model_, candidates);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(CreatePotentialRelationships(*model_, candidates, "R_%parent%", "FK_%child%"), 0);
  ASSERT_EQ(candidates[0]->ChildEntity(), orders);
  candidates[0]->Add = true;
  EXPECT_EQ(CreatePotentialRelationships(*model_, candidates, "R_%parent%", "FK_%child%"), 1);

  TVELObjectRefs relationships;
  model_->GetRelationships(relationships);
  ASSERT_EQ(relationships.Count(), 1);
  auto* added = relationships.GetObjectAs<TVELRelationship>(0);
  EXPECT_EQ(added->GetParentObjectID(), customer->ID);
  EXPECT_EQ(added->GetChildObjectID(), orders->ID);
  EXPECT_EQ(added->NameTemplate, "R_%parent%");
  EXPECT_EQ(added->FKConstraint->NameTemplate, "FK_%child%");
  ASSERT_EQ(added->PairCount(), 1);
  EXPECT_EQ(added->GetPair(0)->KeyID, id->ID);
  EXPECT_EQ(added->GetPair(0)->ForeignKeyID, customerId->ID);
}

}  // namespace
