#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "zModelTestSupport.h"

namespace {

using Kind = TVELGeneratedIndexKind;

// CUSTOMER (ID key, CODE, REGION) is the parent of ORDERS (ORDER_ID key,
// CUSTOMER_ID, NOTE) through FK_CUST, which pairs ID with CUSTOMER_ID.
class TKeyIndexes : public ::testing::Test {
protected:
  void SetUp() override {
    model_ = NewModel("full");
    customer_ = AddEntity("CUSTOMER");
    customer_->Abbreviation = "CUS";
    customerID_ = Attr(customer_, "ID");
    customerID_->SetPrimaryKey(true);
    code_ = Attr(customer_, "CODE");
    region_ = Attr(customer_, "REGION");
    orders_ = AddEntity("ORDERS");
    orderID_ = Attr(orders_, "ORDER_ID");
    orderID_->SetPrimaryKey(true);
    fk_ = Attr(orders_, "CUSTOMER_ID");
    note_ = Attr(orders_, "NOTE");
    rel_ = Relate(customer_, orders_);
    rel_->AddPair(customerID_->ID, fk_->ID);
  }

  TVELEntity* AddEntity(const std::string& name) { return AddNamedEntity(*model_, name); }
  static TVELAttribute* Attr(TVELEntity* entity, const std::string& name) {
    TVELAttribute* a = entity->AddChild<TVELAttribute>(false);
    a->Name = name;
    a->DataType->SetPropertyValue("DataType", "INTEGER");
    return a;
  }
  TVELRelationship* Relate(TVELEntity* parent, TVELEntity* child) {
    return AddRelationshipBetween(*model_, parent, child, TVELRelationshipType::NonIdentifying, "FK_CUST");
  }
  static TVELIndex* Index(TVELEntity* entity, const std::string& name, const std::string& type,
                          const std::vector<TVELAttribute*>& columns, Kind kind = Kind::User) {
    auto* index = entity->AddChild<TVELIndex>(true);
    index->SetNameTemplate(name);
    index->IndexType = type;
    index->GeneratedKind = kind;
    for (const TVELAttribute* a : columns) index->AddColumn(a, "");
    return index;
  }
  static std::vector<std::string> IndexNames(const TVELEntity* entity) {
    std::vector<std::string> names;
    for (const TVELNamedObject* o : entity->Indexes) names.push_back(o->GetName());
    return names;
  }
  static std::vector<std::string> ColumnNames(const TVELIndex* index) {
    std::vector<std::string> names;
    for (int i = 0; i < index->Columns.Count(); ++i) names.push_back(index->GetColumn(i)->GetName());
    return names;
  }

  struct Counts {
    int added = 0, deleted = 0, updated = 0;
    bool operator==(const Counts&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "added " << c.added << ", deleted " << c.deleted << ", updated " << c.updated;
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* customer_ = nullptr;
  TVELEntity* orders_ = nullptr;
  TVELAttribute *customerID_ = nullptr, *code_ = nullptr, *region_ = nullptr;
  TVELAttribute *orderID_ = nullptr, *fk_ = nullptr, *note_ = nullptr;
  TVELRelationship* rel_ = nullptr;
};

// The one classification: every index of ORDERS falls into exactly the
// classes its definition says.
TEST_F(TKeyIndexes, CollectorsClassifyByTypeColumnsAndGeneratedKind) {
  Index(orders_, "PK_IDX", "UNIQUE", {orderID_});
  Index(orders_, "FK_IDX", "", {fk_});
  Index(orders_, "UQ_NOTE", "UNIQUE", {note_});
  Index(orders_, "PLAIN", "", {note_});
  Index(orders_, "PK_PLAIN", "", {orderID_});
  Index(orders_, "FK_UNIQUE", "UNIQUE", {fk_});
  Index(orders_, "lowercase_unique", "unique", {note_});
  Index(orders_, "GEN_PK", "", {note_}, Kind::PrimaryKey);
  Index(orders_, "GEN_FK_OTHER", "", {note_}, Kind::ForeignKey);

  using V = std::vector<std::string>;
  TVELObjectRefs result;
  CollectPKIndexes(*orders_, result);
  EXPECT_EQ(Names(result), (V{"PK_IDX", "GEN_PK"}));
  result.Clear();
  CollectFKIndexes(*orders_, result);
  EXPECT_EQ(Names(result), (V{"FK_IDX", "GEN_FK_OTHER"}));
  result.Clear();
  CollectFKIndexesOf(*orders_, *rel_->FKConstraint, result);  // GEN_FK_OTHER names no relationship
  EXPECT_EQ(Names(result), (V{"FK_IDX"}));
  result.Clear();
  CollectAKIndexes(*orders_, result);
  EXPECT_EQ(Names(result), (V{"UQ_NOTE", "FK_UNIQUE"}));
}

TEST_F(TKeyIndexes, IgnoringNormalIndexesKeepsEveryKeyIndex) {
  Index(orders_, "PK_IDX", "UNIQUE", {orderID_});
  Index(orders_, "FK_IDX", "", {fk_});
  Index(orders_, "UQ_NOTE", "UNIQUE", {note_});
  Index(orders_, "PLAIN", "", {note_});
  Index(orders_, "PK_PLAIN", "", {orderID_});
  Index(orders_, "GEN_AK", "", {note_}, Kind::AlternateKey);
  Index(orders_, "PLAIN2", "", {fk_, note_});
  DeleteNormalIndexes(*orders_);
  EXPECT_EQ(IndexNames(orders_), (std::vector<std::string>{"PK_IDX", "FK_IDX", "UQ_NOTE", "GEN_AK"}));
}

TEST_F(TKeyIndexes, DeleteRoutinesRemoveOneKindAndCount) {
  struct Case {
    const char* what;
    int (*remove)(TVELEntity&);
    int count;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"primary", DeletePKIndexes, 2, {"FK_IDX", "GEN_FK", "UQ_NOTE", "GEN_AK", "PLAIN"}},
      {"foreign", DeleteFKIndexes, 2, {"PK_IDX", "GEN_PK", "UQ_NOTE", "GEN_AK", "PLAIN"}},
      {"alternate", DeleteAKIndexes, 2, {"PK_IDX", "GEN_PK", "FK_IDX", "GEN_FK", "PLAIN"}},
  };
  for (const Case& c : cases) {
    orders_->Indexes.FreeAll();
    Index(orders_, "PK_IDX", "UNIQUE", {orderID_});
    Index(orders_, "GEN_PK", "", {note_}, Kind::PrimaryKey);
    Index(orders_, "FK_IDX", "", {fk_});
    Index(orders_, "GEN_FK", "", {note_}, Kind::ForeignKey);
    Index(orders_, "UQ_NOTE", "UNIQUE", {note_});
    Index(orders_, "GEN_AK", "", {note_}, Kind::AlternateKey);
    Index(orders_, "PLAIN", "", {note_});
    EXPECT_EQ(c.remove(*orders_), c.count) << c.what;
    EXPECT_EQ(IndexNames(orders_), c.left) << c.what;
  }
}

TEST_F(TKeyIndexes, UpdatePKIndexWithKeptNamesReplacesBothUniqueIndexesByOne) {
  TVELIndex* first = Index(orders_, "PK_KEPT", "UNIQUE", {orderID_});
  first->Clustering = "CLUSTERED";
  first->IndexOptions = "FILLFACTOR 80";
  Index(orders_, "PK_SECOND", "UNIQUE", {orderID_});
  Index(orders_, "PLAIN", "", {note_});
  Counts counts;
  UpdatePKIndex(*orders_, counts.added, counts.deleted, "PK_%tablename%", true, counts.updated);
  EXPECT_EQ(counts, (Counts{0, 1, 1}));
  ASSERT_EQ(orders_->Indexes.Count(), 2);
  const auto* created = static_cast<TVELIndex*>(orders_->Indexes.GetObject(1));
  EXPECT_EQ(created->NameTemplate, "PK_KEPT");
  EXPECT_EQ(created->Clustering, "CLUSTERED");
  EXPECT_EQ(created->IndexOptions, "FILLFACTOR 80");
  EXPECT_EQ(created->IndexType, "UNIQUE");
  EXPECT_EQ(created->GeneratedKind, Kind::PrimaryKey);
  EXPECT_EQ(ColumnNames(created), (std::vector<std::string>{"ORDER_ID"}));
}

TEST_F(TKeyIndexes, UpdatePKIndexCountsAdditionsRenamesAndLostKeys) {
  Counts counts;
  UpdatePKIndex(*orders_, counts.added, counts.deleted, "PK_%tablename%", true, counts.updated);
  EXPECT_EQ(counts, (Counts{1, 0, 0}));
  EXPECT_EQ(IndexNames(orders_), (std::vector<std::string>{"PK_ORDERS"}));

  // Without kept names the template given replaces the old one.
  static_cast<TVELIndex*>(orders_->Indexes.GetObject(0))->SetNameTemplate("OLD");
  UpdatePKIndex(*orders_, counts.added, counts.deleted, "XPK_%tablename%", false, counts.updated);
  EXPECT_EQ(counts, (Counts{1, 0, 1}));
  EXPECT_EQ(IndexNames(orders_), (std::vector<std::string>{"XPK_ORDERS"}));

  orderID_->SetPrimaryKey(false);
  UpdatePKIndex(*orders_, counts.added, counts.deleted, "PK_%tablename%", true, counts.updated);
  EXPECT_EQ(counts, (Counts{1, 1, 1}));
  EXPECT_EQ(orders_->Indexes.Count(), 0);
}

TEST_F(TKeyIndexes, UpdateFKIndexesFillsTheParentPlaceholders) {
  // A two-column foreign key names its index the same way as a one-column one.
  TVELAttribute* region = Attr(orders_, "REGION");
  rel_->AddPair(region_->ID, region->ID);
  for (int columns : {2, 1}) {
    if (columns == 1) rel_->Pairs.DeleteObject(rel_->GetPair(1));
    orders_->Indexes.FreeAll();
    Counts counts;
    UpdateFKIndexes(*orders_, counts.added, counts.deleted, "IX_%parent%_%PARENTABB%", false, counts.updated);
    EXPECT_EQ(counts, (Counts{1, 0, 0})) << columns;
    ASSERT_EQ(orders_->Indexes.Count(), 1);
    const auto* created = static_cast<TVELIndex*>(orders_->Indexes.GetObject(0));
    EXPECT_EQ(created->NameTemplate, "IX_CUSTOMER_CUS") << columns;
    EXPECT_EQ(created->GeneratedKind, Kind::ForeignKey);
    EXPECT_EQ(created->RelationshipID, rel_->ID);
    EXPECT_EQ(created->IndexType, "");
    EXPECT_EQ(static_cast<int>(ColumnNames(created).size()), columns);
  }
}

TEST_F(TKeyIndexes, UpdateFKIndexesReplacesMatchingAndDropsOrphanedIndexes) {
  TVELIndex* matching = Index(orders_, "MY_FK", "", {fk_});
  matching->Clustering = "NONCLUSTERED";
  const int32_t matchingID = matching->ID;
  TVELIndex* orphan = Index(orders_, "GONE", "", {note_}, Kind::ForeignKey);
  orphan->RelationshipID = 999;
  Counts counts;
  UpdateFKIndexes(*orders_, counts.added, counts.deleted, "IX_%parent%", true, counts.updated);
  EXPECT_EQ(counts, (Counts{0, 1, 1}));
  EXPECT_EQ(IndexNames(orders_), (std::vector<std::string>{"MY_FK"}));
  const auto* created = static_cast<TVELIndex*>(orders_->Indexes.GetObject(0));
  EXPECT_NE(created->ID, matchingID);  // a fresh index that took the old one's look
  EXPECT_EQ(created->Clustering, "NONCLUSTERED");
}

TEST_F(TKeyIndexes, UpdateAKIndexesServesReferencedAlternateKeysOnly) {
  Counts counts;
  UpdateAKIndexes(*customer_, counts.added, counts.deleted, "AK_%tablename%", false, counts.updated);
  EXPECT_EQ(counts, (Counts{0, 0, 0}));  // the relationship references the primary key
  EXPECT_EQ(customer_->Indexes.Count(), 0);

  rel_->GetPair(0)->KeyID = code_->ID;
  Index(customer_, "UQ_CODE", "UNIQUE", {code_});
  UpdateAKIndexes(*customer_, counts.added, counts.deleted, "AK_%tablename%", false, counts.updated);
  EXPECT_EQ(counts, (Counts{0, 0, 1}));
  ASSERT_EQ(customer_->Indexes.Count(), 1);
  const auto* created = static_cast<TVELIndex*>(customer_->Indexes.GetObject(0));
  EXPECT_EQ(created->GetName(), "AK_CUSTOMER");
  EXPECT_EQ(created->IndexType, "UNIQUE");
  EXPECT_EQ(created->GeneratedKind, Kind::AlternateKey);
  EXPECT_EQ(created->RelationshipID, rel_->ID);
  EXPECT_EQ(ColumnNames(created), (std::vector<std::string>{"CODE"}));

  rel_->DeleteAllPairs();
  EXPECT_EQ(CreateAKIndex(*customer_, *rel_->FKConstraint), nullptr);
}

TEST_F(TKeyIndexes, ParentPlaceholdersNeedASharedForeignKeyColumn) {
  TVELIndex* onFK = Index(orders_, "A", "", {note_, fk_});
  TVELIndex* offFK = Index(orders_, "B", "", {note_});
  TVELIndex* onParent = Index(customer_, "C", "", {customerID_});
  const TVELConstraint& c = *rel_->FKConstraint;
  struct Case {
    const TVELIndex* index;
    const char* templ;
    const char* expected;
  };
  const Case cases[] = {
      {onFK, "IX_%parent%_%PARENTABB%", "IX_CUSTOMER_CUS"},
      {offFK, "IX_%parent%_%PARENTABB%", "IX__"},
      {onParent, "IX_%parent%_%PARENTABB%", "IX__"},
      {onFK, "%ParentTableAbbreviation%_%parentabb%", "CUS_"},
      {onFK, "%parenttablename%.%parentnonquotedqualifiedtablename%", "CUSTOMER.CUSTOMER"},
      {onFK, "IX_%tablename%", "IX_%tablename%"},
      {onFK, "PLAIN", "PLAIN"},
      {offFK, "%parent%%parent%_X", "_X"},
  };
  for (const Case& k : cases) EXPECT_EQ(ExpandParentPlaceholders(*k.index, c, k.templ), k.expected) << k.templ;
}

}  // namespace
