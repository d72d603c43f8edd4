/*
 * Checks how the objects of one model take over the identifiers of their counterparts in another,
 * so that a later comparison can pair them by number. A test builds a left and a right model,
 * keeps pointers to the objects, runs the match and reads the numbers through the same pointers,
 * as renumbering happens in place. MatchDictionaryIDs pairs by name first and then by weaker clues
 * such as relationships, constraints, indexes and columns. MatchVersionIDs trusts numbers that two
 * versions of one model already share and uses names for the rest. In both, the second model is
 * the one renumbered, and whatever refers to an object by number has to follow it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compare/zIDMatcher.h"
#include "model/zDomain.h"
#include "model/zIndex.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "zModelTestSupport.h"

namespace {

// A left and a right model on one target; the right one starts with a few
// objects of its own so that the two numberings differ.
struct TModelPair {
  std::unique_ptr<TVELDataDictionary> left = NewModel("full");
  std::unique_ptr<TVELDataDictionary> right = NewModel("full");
  TModelPair() {
    // Without this offset the first table on either side could carry the same number by chance,
    // and a test would pass with no pairing done.
    for (int i = 0; i < 3; ++i) AddNamedEntity(*right, "RIGHT_ONLY_" + std::to_string(i));
  }
  void Match(const std::string& mapping = "") {
    TVELStringMappingList pairs;
    ParseStringMappings(mapping, pairs);
    // Empty text passes null and not an empty list, which is how the cases ask for a match without
    // any mapping.
    MatchDictionaryIDs(*left, *right, mapping.empty() ? nullptr : &pairs);
  }
  TVELNamedObject* Right(const std::string& name) const { return right->FindByName(name); }
};

// The default type lets a test name a type just where it matters for the pairing.
TVELAttribute* NamedAttribute(TVELEntity& entity, const std::string& name, const std::string& type = "INTEGER") {
  return AddTypedAttribute(entity, name, type);
}

// The template is switched off together with setting the name, so that the constraint carries a
// name of its own to be paired by.
void NameConstraint(TVELConstraint& constraint, const std::string& name) {
  constraint.UseNameTemplate = false;
  constraint.Name = name;
}

// Columns enter the index in the order given. That order is a clue for pairing, so callers must
// not shuffle it.
TVELIndex* AddIndex(TVELEntity& entity, const std::string& name, const std::vector<TVELAttribute*>& columns) {
  auto* index = entity.AddChild<TVELIndex>(false);
  index->UseNameTemplate = false;
  index->Name = name;
  for (TVELAttribute* column : columns) index->AddColumn(column, "");
  return index;
}

// The order of the vector becomes the position of the columns in the entity, which the reordering
// cases rely on.
TVELEntity* EntityWithColumns(TVELDataDictionary& model, const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& columns) {
  TVELEntity* entity = AddNamedEntity(model, name);
  for (const auto& [column, type] : columns) NamedAttribute(*entity, column, type);
  return entity;
}

// Types alternate from INTEGER: Columns(3) gives C0 INTEGER, C1 VARCHAR and C2 INTEGER. Two calls
// with the same count give equal lists, so a case can spoil one detail and leave the rest alike.
std::vector<std::pair<std::string, std::string>> Columns(int n) {
  std::vector<std::pair<std::string, std::string>> columns;
  for (int i = 0; i < n; ++i) columns.emplace_back("C" + std::to_string(i), i % 2 ? "VARCHAR" : "INTEGER");
  return columns;
}

// After every run: unpaired objects above the left numbers, the right
// counter recalculated, and every relationship whole.
void ExpectSoundRight(const TModelPair& pair, const std::vector<int32_t>& pairedIDs) {
  for (const TVELNamedObject* object : *pair.right) {
    // The given identifiers are left ones. An object that carries none of them must lie above the
    // left counter, where its number cannot be mistaken for that of a left object.
    const bool paired = std::find(pairedIDs.begin(), pairedIDs.end(), object->ID) != pairedIDs.end();
    if (!paired) {
      EXPECT_GT(object->ID, pair.left->LastID) << object->GetName();
    }
  }
  // The counter has to equal the highest number in use: a lower one could hand out a number twice,
  // a higher one would show that it was not recalculated.
  int32_t highest = 1;
  for (const TVELNamedObject* object : *pair.right) highest = std::max<int32_t>(highest, object->ID);
  EXPECT_EQ(pair.right->LastID, highest);
  TVELObjectRefs relationships;
  pair.right->GetRelationships(relationships);
  for (TVELNamedObject* item : relationships) {
    auto* relationship = static_cast<TVELRelationship*>(item);
    // A missing end would mean that the relationship still refers to a number its entity no longer
    // has.
    EXPECT_NE(relationship->GetParentEntity(), nullptr);
    EXPECT_NE(relationship->GetChildEntity(), nullptr);
  }
}

}  // namespace

TEST(IDMatcher, PairsTopLevelObjectsByQualifiedOrSimpleName) {
  const struct {
    const char* name;
    std::function<void(TModelPair&)> build;
    std::string mapping;
    const char* rightName;
    bool paired;
  } cases[] = {
      {"schema differs, no mapping",
       [](TModelPair& p) {
         // With no mapping a different schema does not prevent the pairing, as the simple name is
         // enough.
         AddTopObject<TVELEntity>(*p.left, "CUSTOMER", "sales");
         AddTopObject<TVELEntity>(*p.right, "CUSTOMER", "dbo");
       },
       "", "CUSTOMER", true},
      {"schema mapped to the right one",
       [](TModelPair& p) {
         AddTopObject<TVELEntity>(*p.left, "CUSTOMER", "sales");
         AddTopObject<TVELEntity>(*p.right, "CUSTOMER", "dbo");
       },
       "sales=dbo", "CUSTOMER", true},
      {"schema mapped elsewhere",
       [](TModelPair& p) {
         // A mapping is binding: sales becomes hr, no hr.CUSTOMER exists, and the simple name is
         // not tried in its place.
         AddTopObject<TVELEntity>(*p.left, "CUSTOMER", "sales");
         AddTopObject<TVELEntity>(*p.right, "CUSTOMER", "dbo");
       },
       "sales=hr", "CUSTOMER", false},
      {"view against table",
       [](TModelPair& p) {
         // An equal name does not pair objects of different classes.
         AddTopObject<TVELView>(*p.left, "ORDERS");
         AddTopObject<TVELEntity>(*p.right, "ORDERS");
       },
       "", "ORDERS", false},
      {"a view of the table's name found first on the left",
       [](TModelPair& p) {
         // The view is added first, so a lookup by name alone would stop at it. The match has to
         // go on to the table of the same name.
         AddTopObject<TVELView>(*p.left, "ORDERS");
         AddTopObject<TVELEntity>(*p.left, "ORDERS");
         AddTopObject<TVELEntity>(*p.right, "ORDERS");
       },
       "", "ORDERS", true},
      {"a view of the table's name found first on the left, in the default schema's spelling",
       [](TModelPair& p) {
         // The same trap with a schema on both sides, so that the qualified name meets the view
         // first as well.
         AddTopObject<TVELView>(*p.left, "ORDERS", "sales");
         AddTopObject<TVELEntity>(*p.left, "ORDERS", "sales");
         AddTopObject<TVELEntity>(*p.right, "ORDERS", "sales");
       },
       "", "ORDERS", true},
      {"renamed, ten equal columns",
       [](TModelPair& p) {
         // Neither name nor relationship helps here, so the equal column list is the only clue.
         // Ten columns are enough for it.
         EntityWithColumns(*p.left, "OLD", Columns(10));
         EntityWithColumns(*p.right, "NEW", Columns(10));
       },
       "", "NEW", true},
      {"renamed, nine equal columns",
       [](TModelPair& p) {
         // One column fewer than above and the likeness no longer counts, which fixes the limit
         // between nine and ten.
         EntityWithColumns(*p.left, "OLD", Columns(9));
         EntityWithColumns(*p.right, "NEW", Columns(9));
       },
       "", "NEW", false},
      {"renamed, one type changed",
       [](TModelPair& p) {
         EntityWithColumns(*p.left, "OLD", Columns(10));
         auto columns = Columns(10);
         // C4 is INTEGER on the left, so this changes one type and leaves all the names and
         // positions equal.
         columns[4].second = "VARCHAR";
         EntityWithColumns(*p.right, "NEW", columns);
       },
       "", "NEW", false},
      {"renamed, columns reordered",
       [](TModelPair& p) {
         EntityWithColumns(*p.left, "OLD", Columns(10));
         auto columns = Columns(10);
         // C0 and C2 are both INTEGER, so the sequence of types stays the same and the order of
         // the names alone rules out the pair.
         std::swap(columns[0], columns[2]);
         EntityWithColumns(*p.right, "NEW", columns);
       },
       "", "NEW", false},
      {"renamed, a column name in other letter case",
       [](TModelPair& p) {
         EntityWithColumns(*p.left, "OLD", Columns(10));
         auto columns = Columns(10);
         // Column names are compared with their letter case here, unlike the constraint names in
         // the tests below.
         columns[3].first = "c3";
         EntityWithColumns(*p.right, "NEW", columns);
       },
       "", "NEW", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TModelPair pair;
    c.build(pair);
    // Taken from the end of the list, so a case has to add the left object it is about last. It is
    // read before the match runs.
    const int32_t leftID = pair.left->GetObject(pair.left->Count() - 1)->ID;
    pair.Match(c.mapping);
    TVELNamedObject* right = pair.right->FindByClassAndName<TVELEntity>(c.rightName);
    ASSERT_NE(right, nullptr);
    // This checks both directions: a pair must share the number, and objects that do not belong
    // together must not.
    EXPECT_EQ(right->ID == leftID, c.paired);
    ExpectSoundRight(pair, c.paired ? std::vector<int32_t>{leftID} : std::vector<int32_t>{});
  }
}

TEST(IDMatcher, RenamedParentIsPairedThroughItsRelationship) {
  TModelPair pair;
  // The parents share neither a name nor any columns. The children pair by name and the
  // relationships by R_ORDER, and the parent end of that pair then leads to the renamed table.
  TVELEntity* leftParent = AddNamedEntity(*pair.left, "PARENT");
  TVELEntity* leftChild = AddNamedEntity(*pair.left, "CHILD");
  TVELRelationship* leftRelationship = AddRelationshipBetween(*pair.left, leftParent, leftChild, {}, "R_ORDER");
  TVELEntity* rightParent = AddNamedEntity(*pair.right, "RENAMED_PARENT");
  TVELEntity* rightChild = AddNamedEntity(*pair.right, "CHILD");
  TVELRelationship* rightRelationship = AddRelationshipBetween(*pair.right, rightParent, rightChild, {}, "R_ORDER");
  pair.Match();
  EXPECT_EQ(rightParent->ID, leftParent->ID);
  EXPECT_EQ(rightChild->ID, leftChild->ID);
  EXPECT_EQ(rightRelationship->ID, leftRelationship->ID);
  // The relationship stores the numbers of its two ends, so they have to change along with the
  // entities.
  EXPECT_EQ(rightRelationship->ParentObjectID, leftParent->ID);
  EXPECT_EQ(rightRelationship->ChildObjectID, leftChild->ID);
  ExpectSoundRight(pair, {leftParent->ID, leftChild->ID, leftRelationship->ID});
}

TEST(IDMatcher, RenamedAttributeKeepsItsLeftIdentifierInEachPass) {
  // Each case renames B to B2 in the right entity; only the clue of its pass
  // is left to find it by (other positions or types rule the later passes out).
  const struct {
    const char* pass;
    std::function<void(TVELEntity&, TVELAttribute&)> leftClue;
    std::function<void(TVELEntity&, TVELAttribute&)> rightClue;
    bool samePosition;
  } cases[] = {
      {"A: column check constraint",
       [](TVELEntity&, TVELAttribute& a) {
         // Names and expressions differ between the sides in letter case alone, and still have to
         // pair.
         NameConstraint(*a.CheckConstraint, "CK_B");
         a.SetCheckConstraint("B > 0");
       },
       [](TVELEntity&, TVELAttribute& a) {
         NameConstraint(*a.CheckConstraint, "ck_b");
         a.SetCheckConstraint("b > 0");
       },
       false},
      {"B: not-null constraint and type",
       [](TVELEntity&, TVELAttribute& a) {
         // The constraint name is paired together with the type, and both columns are VARCHAR.
         NameConstraint(*a.NotNullConstraint, "NN_B");
         a.SetNotNull(true);
       },
       [](TVELEntity&, TVELAttribute& a) {
         NameConstraint(*a.NotNullConstraint, "NN_B");
         a.SetNotNull(true);
       },
       false},
      {"C: index positions",
       [](TVELEntity& e, TVELAttribute& a) { AddIndex(e, "IX_AB", {e.Attributes.GetItem(0), &a}); },
       [](TVELEntity& e, TVELAttribute& a) {
         // A is looked up by name because X is item 0 on the right. B2 then stands second in the
         // index, as B does on the left, whatever their positions in the entities.
         AddIndex(e, "IX_AB", {static_cast<TVELAttribute*>(e.Attributes.FindByName("A")), &a});
       },
       false},
      {"D: list position and type", [](TVELEntity&, TVELAttribute&) {}, [](TVELEntity&, TVELAttribute&) {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pass);
    TModelPair pair;
    TVELEntity* left = AddNamedEntity(*pair.left, "T");
    NamedAttribute(*left, "A");
    TVELAttribute* leftB = NamedAttribute(*left, "B", "VARCHAR");
    NamedAttribute(*left, "C", "DATE");
    c.leftClue(*left, *leftB);
    TVELEntity* right = AddNamedEntity(*pair.right, "T");
    NamedAttribute(*right, "X", "BLOB");  // shifts positions and numbers
    // With X gone, B2 stands at position 1 like B. With X kept it is at position 2, where the left
    // has the DATE column C, so position and type cannot pair it and the clue of the case has to.
    if (c.samePosition) right->Attributes.DeleteObject(right->Attributes.GetItem(0));
    NamedAttribute(*right, "A");
    TVELAttribute* rightB = NamedAttribute(*right, "B2", "VARCHAR");
    NamedAttribute(*right, "C", "DATE");
    c.rightClue(*right, *rightB);
    pair.Match();
    EXPECT_EQ(right->ID, left->ID);
    EXPECT_EQ(rightB->ID, leftB->ID);
    for (const char* name : {"A", "C"})
      EXPECT_EQ(right->Attributes.FindByName(name)->ID, left->Attributes.FindByName(name)->ID) << name;
    // X is present only where it was kept. Having no partner, it must be numbered above the
    // counter of the left entity's own attribute list.
    if (const TVELNamedObject* extra = right->Attributes.FindByName("X")) {
      EXPECT_GT(extra->ID, left->Attributes.LastID);
    }
  }
}

TEST(IDMatcher, RelationshipWithChangedPairsIsPairedByItsConstraintName) {
  for (const bool sameNames : {true, false}) {
    SCOPED_TRACE(sameNames);
    TModelPair pair;
    TVELEntity* lp = AddNamedEntity(*pair.left, "P");
    TVELAttribute* lk = NamedAttribute(*lp, "K");
    lp->AddToPrimaryKey(*lk);
    TVELEntity* lc = AddNamedEntity(*pair.left, "C");
    TVELAttribute* lf = NamedAttribute(*lc, "PK_REF");
    // The relationship names differ and so do the child columns, which leaves the name of the
    // foreign key constraint as the clue. The second run changes that too and expects no pair.
    TVELRelationship* lr = AddRelationshipBetween(*pair.left, lp, lc, {}, "R_LEFT");
    lr->AddPair(lk->ID, lf->ID);
    NameConstraint(*lr->FKConstraint, "FK_C_P");

    TVELEntity* rp = AddNamedEntity(*pair.right, "P");
    TVELAttribute* rk = NamedAttribute(*rp, "K");
    rp->AddToPrimaryKey(*rk);
    TVELEntity* rc = AddNamedEntity(*pair.right, "C");
    NamedAttribute(*rc, "PAD", "DATE");  // keeps the foreign key from pairing by position
    TVELAttribute* rf = NamedAttribute(*rc, "OTHER_REF");
    TVELRelationship* rr = AddRelationshipBetween(*pair.right, rp, rc, {}, "R_RIGHT");
    rr->AddPair(rk->ID, rf->ID);
    // The matching name is in lower case, so the comparison has to ignore letter case.
    NameConstraint(*rr->FKConstraint, sameNames ? "fk_c_p" : "FK_OTHER");
    pair.Match();
    EXPECT_EQ(rr->ID == lr->ID, sameNames);
    // The pair follows its attributes wherever they went.
    EXPECT_EQ(rr->GetPair(0)->KeyID, rk->ID);
    // Compared with the column's own present number: whether or not the column found a partner,
    // the pair must point at it.
    EXPECT_EQ(rr->GetPair(0)->ForeignKeyID, rf->ID);
    EXPECT_EQ(rk->ID, lk->ID);
    // The key keeps its attribute numbers as text in a list of its own, so renumbering the
    // attribute alone would leave it behind.
    EXPECT_EQ(rp->PKConstraint->AttributeIDs.Get(0), std::to_string(lk->ID));
    // In the second run no right object carries the relationship's left number. Listing it does no
    // harm, as the helper still demands a high number of each object that lacks a listed one.
    ExpectSoundRight(pair, {lp->ID, lc->ID, lr->ID});
  }
}

TEST(IDMatcher, KeysFollowRenumberedAttributesAndChecksKeepTheirLists) {
  TModelPair pair;
  TVELEntity* left = AddNamedEntity(*pair.left, "T");
  TVELAttribute* la = NamedAttribute(*left, "A");
  TVELAttribute* lb = NamedAttribute(*left, "B");
  left->AddToPrimaryKey(*la);

  TVELEntity* right = AddNamedEntity(*pair.right, "T");
  NamedAttribute(*right, "PAD");
  // A and B are created in the opposite order from the left side, with PAD before them, so
  // creation order does not lead to the pairs.
  TVELAttribute* rb = NamedAttribute(*right, "B");
  TVELAttribute* ra = NamedAttribute(*right, "A");
  right->AddToPrimaryKey(*ra);
  TVELConstraint* unique = right->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  unique->AttributeIDs.Add(std::to_string(rb->ID));
  TVELConstraint* check = right->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  // 77 stands for no attribute of this table. It shows that the list of a check constraint is left
  // as it is, while those of the primary and unique keys are rewritten.
  check->AttributeIDs.Add("77");
  TVELIndex* index = AddIndex(*right, "IX_B", {rb});
  pair.Match();

  EXPECT_EQ(ra->ID, la->ID);
  EXPECT_EQ(rb->ID, lb->ID);
  EXPECT_EQ(right->PKConstraint->AttributeIDs.Items(), TStringList{std::to_string(la->ID)});
  EXPECT_EQ(unique->AttributeIDs.Items(), TStringList{std::to_string(lb->ID)});
  EXPECT_EQ(check->AttributeIDs.Items(), TStringList{"77"});
  // An index column refers to its attribute by a number field and not by text in a list, so it
  // needs updating separately from the keys.
  EXPECT_EQ(index->GetColumn(0)->AttributeID, lb->ID);
  const TVELNamedObject* pad = right->Attributes.FindByName("PAD");
  // As the one attribute without a partner, PAD gets the first number after the left ones, and the
  // right counter has to stop there too.
  EXPECT_EQ(pad->ID, left->Attributes.LastID + 1);
  EXPECT_EQ(right->Attributes.LastID, pad->ID);
}

TEST(IDMatcher, DomainAndSequenceLinksFollowTheirObjects) {
  TModelPair pair;
  auto* leftDomain = AddTopObject<TVELDomain>(*pair.left, "MONEY");
  auto* leftSequence = AddTopObject<TVELSequence>(*pair.left, "SEQ");
  // Sequence and domain are created in the opposite order from the left, so the pairs do not
  // follow from the order of creation.
  auto* rightSequence = AddTopObject<TVELSequence>(*pair.right, "SEQ");
  auto* rightDomain = AddTopObject<TVELDomain>(*pair.right, "MONEY");
  TVELEntity* right = AddNamedEntity(*pair.right, "T");
  TVELAttribute* column = NamedAttribute(*right, "AMOUNT");
  // Both links are set to the old numbers before the match. The table T has no left partner, yet
  // its column must still follow the domain and the sequence to their new numbers.
  column->DomainID = rightDomain->ID;
  column->SequenceID = rightSequence->ID;
  pair.Match();
  EXPECT_EQ(rightDomain->ID, leftDomain->ID);
  EXPECT_EQ(rightSequence->ID, leftSequence->ID);
  EXPECT_EQ(column->DomainID, leftDomain->ID);
  EXPECT_EQ(column->SequenceID, leftSequence->ID);
}

// Two versions of one model: the later one is a copy of the earlier one,
// edited, so both number their objects alike. Renamed tables and columns,
// swapped names and an index keep their partners by identifier; a table
// dropped and made again under its old name pairs by name.
TEST(VersionIDs, RenamesKeepTheirPartnersAndOnlyTheRestPairsByName) {
  TFixtureTargetsScope targets;  // copies load their target again
  std::unique_ptr<TVELDataDictionary> earlier = NewModel("full");
  TVELEntity* customer = EntityWithColumns(*earlier, "customer", {{"id", "INTEGER"}, {"name", "VARCHAR"}});
  AddIndex(*customer, "customer_name", {customer->GetAttribute(1)});
  TVELEntity* orders = EntityWithColumns(*earlier, "orders", {{"a", "INTEGER"}, {"b", "INTEGER"}});
  EntityWithColumns(*earlier, "audit", {{"id", "INTEGER"}});

  std::unique_ptr<TVELDataDictionary> later = NewModel("full");
  later->Assign(*earlier);
  TVELEntity* client = later->FindEntity("customer");
  client->Name = "client";
  client->GetAttribute(1)->Name = "full_name";
  static_cast<TVELIndex*>(client->Indexes.GetObject(0))->Name = "client_name";
  TVELEntity* laterOrders = later->FindEntity("orders");
  // The two names are exchanged, so pairing by name would join the earlier "a" to the wrong
  // column. The shared number is what tells them apart.
  laterOrders->GetAttribute(0)->Name = "b";
  laterOrders->GetAttribute(1)->Name = "a";
  later->DeleteObject(later->FindEntity("audit"));
  EntityWithColumns(*later, "audit", {{"id", "INTEGER"}});

  // The numbers are saved before the match, since the earlier model is the one it renumbers.
  const int32_t customerID = customer->ID;
  const int32_t nameID = customer->GetAttribute(1)->ID;
  const int32_t indexID = customer->Indexes.GetObject(0)->ID;
  const int32_t aID = orders->GetAttribute(0)->ID;
  const int32_t auditID = earlier->FindEntity("audit")->ID;
  // If the new table had received the old number, the check on it below would pass without any
  // pairing by name.
  ASSERT_NE(later->FindEntity("audit")->ID, auditID);

  // The earlier version is renumbered after the later one, as the alter road does.
  MatchVersionIDs(*later, *earlier, nullptr);
  EXPECT_EQ(earlier->FindEntity("customer")->ID, customerID);
  EXPECT_EQ(earlier->FindEntity("customer")->Attributes.FindByName("name")->ID, nameID);
  EXPECT_EQ(earlier->FindEntity("customer")->Indexes.FindByName("customer_name")->ID, indexID);
  EXPECT_EQ(earlier->FindEntity("orders")->Attributes.FindByName("a")->ID, aID);
  // The first column is called "a" in the earlier version and "b" in the later one, and has one
  // number in both.
  EXPECT_EQ(later->FindEntity("orders")->Attributes.FindByName("b")->ID, aID);
  EXPECT_EQ(earlier->FindEntity("audit")->ID, later->FindEntity("audit")->ID);

  // The name pairing alone takes the renamed table for a new one.
  std::unique_ptr<TVELDataDictionary> byName = NewModel("full");
  byName->Assign(*earlier);
  // The copy still holds the shared number of customer when this starts. Its two columns are too
  // few to pair by likeness and no later table has its name, so the match has to move it to
  // another number.
  MatchDictionaryIDs(*later, *byName, nullptr);
  EXPECT_NE(byName->FindEntity("customer")->ID, customerID);
}
