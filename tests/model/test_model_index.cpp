#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "zModelTestSupport.h"

namespace {

// What the owning list's index answers next to what a scan of the same
// objects answers (a result list has no index), for every identifier in use.
void ExpectIndexAgreesWithScan(const TVELDataDictionary& model) {
  TVELObjectRefs scan;
  for (TVELNamedObject* object : model) scan.Add(object);
  std::vector<int32_t> ids = {-1, 0, 999};
  for (const TVELNamedObject* object : model) ids.push_back(object->ID);
  using Collect = void (*)(int32_t, const TVELNamedObjectsBase&, TVELObjectRefs&);
  const Collect collectors[] = {CollectConnectionsOfObject,  CollectConnectionsToChild,   CollectConnectionsFromParent,
                                CollectObjectsReferringTo,   CollectRelationshipsToChild, CollectRelationshipsFromParent};
  for (int32_t id : ids) {
    EXPECT_EQ(model.FindByID(id), scan.FindByID(id)) << id;
    EXPECT_EQ(model.IsIDUnique(id, nullptr), scan.IsIDUnique(id, nullptr)) << id;
    for (Collect collect : collectors) {
      TVELObjectRefs indexed, scanned;
      collect(id, model, indexed);
      collect(id, scan, scanned);
      EXPECT_EQ(indexed.Items(), scanned.Items()) << id;
    }
  }
  TVELObjectRefs indexed, scanned;
  CollectObjectsWithoutChildConnections(model, indexed);
  CollectObjectsWithoutChildConnections(scan, scanned);
  EXPECT_EQ(indexed.Items(), scanned.Items());
  indexed.Clear();
  scanned.Clear();
  CollectObjectsWithoutParentConnections(model, indexed);
  CollectObjectsWithoutParentConnections(scan, scanned);
  EXPECT_EQ(indexed.Items(), scanned.Items());
}

TVELSubCategory* AddSubCategory(TVELDataDictionary& model, const TVELEntity* superType) {
  auto* node = AddTopObject<TVELSubCategory>(model, "");
  node->AOID = superType->ID;
  auto link = std::make_unique<TVELSubCategoryConnection>(&model);
  link->ID = model.NewID();
  link->ParentObjectID = superType->ID;
  link->ChildObjectID = node->ID;
  model.Add(std::move(link));
  return node;
}

}  // namespace

// A short list answers from a scan, a long one from its index: the same
// changes run on both.
class ModelIndexOfLength : public ::testing::TestWithParam<int> {};

TEST_P(ModelIndexOfLength, FollowsEveryChangeOfIdentifiersEndsMembersAndOrder) {
  auto model = NewModel("full");
  for (int i = 0; i < GetParam(); ++i) AddNamedEntity(*model, "P" + std::to_string(i));
  TVELEntity* a = AddNamedEntity(*model, "A");
  TVELEntity* b = AddNamedEntity(*model, "B");
  TVELEntity* c = AddNamedEntity(*model, "C");
  TVELRelationship* ab = AddRelationshipBetween(*model, a, b);
  TVELRelationship* bc = AddRelationshipBetween(*model, b, c);
  AddRelationshipBetween(*model, c, c);  // to itself: one connection of C, not two
  TVELSubCategory* sub = AddSubCategory(*model, a);
  ExpectIndexAgreesWithScan(*model);

  b->ID = 50;  // a direct write, as loaders and pastes make
  ab->ChildObjectID = 50;
  bc->ParentObjectID = 50;
  sub->AOID = c->ID;
  ExpectIndexAgreesWithScan(*model);

  c->SetID(b->ID);  // a shared identifier answers as the scan does
  ExpectIndexAgreesWithScan(*model);
  c->SetID(60);

  model->Move(model->IndexOf(a), model->Count() - 1);
  model->Exchange(model->IndexOf(b), model->IndexOf(c));
  ExpectIndexAgreesWithScan(*model);

  std::unique_ptr<TVELNamedObject> taken = model->Extract(bc);
  EXPECT_EQ(taken->HoldingList(), nullptr);
  bc->ChildObjectID = a->ID;  // out of the list: nothing to tell
  ExpectIndexAgreesWithScan(*model);
  model->Insert(1, std::move(taken));
  ExpectIndexAgreesWithScan(*model);

  const int32_t relationshipID = ab->ID;  // ab goes with its parent
  model->DeleteObject(a);
  ExpectIndexAgreesWithScan(*model);
  EXPECT_EQ(model->FindByID(relationshipID), nullptr) << "the relationship went with its parent";
  model->Clear();
  EXPECT_EQ(model->Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(ModelIndex, ModelIndexOfLength, ::testing::Values(0, 40));

// Results collected into plain lists only borrow: the model frees each
// object once when it goes, whatever was collected (the sanitizers check).
TEST(ModelIndex, ModelDestroyedAfterResultsWereCollected) {
  auto model = NewModel("full");
  TVELEntity* parent = AddNamedEntity(*model, "PARENT");
  TVELEntity* child = AddNamedEntity(*model, "CHILD");
  AddTypedAttribute(*parent, "ID", "INTEGER");
  AddTypedAttribute(*child, "PARENT_ID", "INTEGER");
  AddRelationshipBetween(*model, parent, child);
  AddSubCategory(*model, parent);

  TVELObjectRefs entities, relationships, attributes, everything, selected;
  model->GetEntities(entities);
  model->GetRelationships(relationships);
  model->GetAllAttributes(attributes);
  model->GetAllObjects(everything);
  model->SelectAll();
  model->GetSelected(selected);
  const std::vector<TVELConstraint*> constraints = child->GetAllConstraints();
  EXPECT_EQ(entities.Count(), 2);
  EXPECT_EQ(relationships.Count(), 1);
  EXPECT_EQ(attributes.Count(), 2);
  EXPECT_EQ(selected.Count(), model->Count());
  EXPECT_GT(everything.Count(), model->Count());

  model.reset();
  EXPECT_EQ(entities.Count(), 2);  // the lists outlive the model and free nothing
}
