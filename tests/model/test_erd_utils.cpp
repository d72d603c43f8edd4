#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "zModelTestSupport.h"

namespace {

// A model of named entities joined by relationships (parent, child) and, for
// the sub-category cases, sub-category nodes with their connections.
class TModelFixture : public ::testing::Test {
protected:
  void SetUp() override { model_ = NewModel("full"); }

  TVELEntity* Entity(const std::string& name) {
    if (auto it = entities_.find(name); it != entities_.end()) return it->second;
    return entities_[name] = AddNamedEntity(*model_, name);
  }
  TVELRelationship* Relate(const TVELNamedObject* parent, const TVELNamedObject* child) {
    auto rel = std::make_unique<TVELRelationship>(model_.get());
    rel->ID = model_->NewID();
    rel->Name = "R" + std::to_string(rel->ID);
    rel->ParentObjectID = parent->ID;
    rel->ChildObjectID = child->ID;
    return model_->Add(std::move(rel));
  }
  TVELSubCategory* SubCategory(const std::string& name, TVELEntity* superType) {
    auto node = std::make_unique<TVELSubCategory>(model_.get());
    node->Name = name;
    node->ID = model_->NewID();
    node->AOID = superType->ID;
    TVELSubCategory* raw = model_->Add(std::move(node));
    auto link = std::make_unique<TVELSubCategoryConnection>(model_.get());
    link->ID = model_->NewID();
    link->ParentObjectID = superType->ID;
    link->ChildObjectID = raw->ID;
    model_->Add(std::move(link));
    return raw;
  }
  void Fill(TVELObjectRefs& list, const std::vector<std::string>& names) {
    for (const std::string& name : names) list.Add(Entity(name));
  }

  std::unique_ptr<TVELDataDictionary> model_;
  std::map<std::string, TVELEntity*> entities_;
};

// ------------------------------------------------------------ dependency order

using TDependencySort = TModelFixture;

TEST_F(TDependencySort, ParentsComeFirstAndCyclesLast) {
  struct Case {
    const char* what;
    std::vector<std::string> list;
    std::vector<std::pair<std::string, std::string>> relationships;  // parent, child
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"child before its parent", {"C", "P", "X"}, {{"P", "C"}}, {"P", "X", "C"}},
      {"two entities referencing each other", {"A", "B", "D"}, {{"A", "B"}, {"B", "A"}}, {"D", "A", "B"}},
      {"self reference holds nothing back", {"C", "S"}, {{"S", "S"}, {"S", "C"}}, {"S", "C"}},
      {"empty list", {}, {}, {}},
      {"no relationships keeps the order", {"Z", "Y", "X"}, {}, {"Z", "Y", "X"}},
      {"parent outside the list", {"C", "X"}, {{"OUT", "C"}}, {"C", "X"}},
      {"reversed chain needs several passes", {"C3", "C2", "C1"}, {{"C1", "C2"}, {"C2", "C3"}}, {"C1", "C2", "C3"}},
      {"a dependant of a cycle stays behind it", {"E", "A", "B", "D"}, {{"A", "B"}, {"B", "A"}, {"A", "E"}},
       {"D", "E", "A", "B"}},
      {"one relationship per parent counts", {"C", "P"}, {{"P", "C"}, {"P", "C"}}, {"P", "C"}},
  };
  for (const Case& c : cases) {
    model_ = NewModel("full");
    entities_.clear();
    for (const auto& [parent, child] : c.relationships) Relate(Entity(parent), Entity(child));
    TVELObjectRefs list;
    Fill(list, c.list);
    SortEntitiesByDependency(list);
    EXPECT_EQ(Names(list), c.expected) << c.what;
  }
}

TEST_F(TDependencySort, SortsTheEntitiesCollectedFromAModel) {
  TVELEntity* child = Entity("CHILD");
  TVELEntity* parent = Entity("PARENT");
  Relate(parent, child);
  TVELObjectRefs entities;
  model_->GetObjectsOfClass<TVELEntity>(entities);
  SortEntitiesByDependency(entities);
  EXPECT_EQ(Names(entities), (std::vector<std::string>{"PARENT", "CHILD"}));
  EXPECT_EQ(model_->CountOfClass<TVELEntity>(), 2);
}

// ------------------------------------------------------------ entity collectors

using TEntityCollectors = TModelFixture;

TEST_F(TEntityCollectors, CollectEndsOfRelationships) {
  TVELEntity* customer = Entity("CUSTOMER");
  TVELEntity* orders = Entity("ORDERS");
  TVELEntity* notes = Entity("NOTES");
  Relate(customer, orders);
  Relate(customer, notes);
  Relate(orders, orders);
  TVELObjectRefs result;

  CollectChildEntities(customer->ID, *model_, result);
  EXPECT_EQ(Names(result), (std::vector<std::string>{"ORDERS", "NOTES"}));
  result.Clear();
  CollectParentEntities(orders->ID, *model_, result);
  EXPECT_EQ(Names(result), (std::vector<std::string>{"CUSTOMER", "ORDERS"}));
  result.Clear();
  CollectRelatedEntities(orders->ID, *model_, result);
  EXPECT_EQ(Names(result), (std::vector<std::string>{"ORDERS", "CUSTOMER", "ORDERS"}));

  // Keeps nothing of what the result held before.
  GetRelationshipsOfObject(notes->ID, *model_, result);
  ASSERT_EQ(result.Count(), 1);
  EXPECT_EQ(static_cast<TVELRelationship*>(result.GetObject(0))->ChildObjectID, notes->ID);
}

TEST_F(TEntityCollectors, ConnectionsByEndIncludeSubCategoryConnections) {
  TVELEntity* person = Entity("PERSON");
  TVELSubCategory* node = SubCategory("SC", person);
  Relate(node, Entity("EMPLOYEE"));
  TVELObjectRefs result;
  CollectConnectionsFromParent(person->ID, *model_, result);
  ASSERT_EQ(result.Count(), 1);
  EXPECT_NE(dynamic_cast<TVELSubCategoryConnection*>(result.GetObject(0)), nullptr);
  result.Clear();
  CollectConnectionsToChild(node->ID, *model_, result);
  EXPECT_EQ(result.Count(), 1);
  result.Clear();
  GetRelationshipsOfObject(node->ID, *model_, result);
  EXPECT_EQ(result.Count(), 1);  // the relationship, not the sub-category connection
}

// ------------------------------------------------------------ related objects

class TRelatedObjects : public TModelFixture {
protected:
  void SetUp() override {
    TModelFixture::SetUp();
    // A -> B -> C -> D, and PERSON with sub-types EMPLOYEE and CLIENT through SC;
    // EMPLOYEE -> BADGE.
    Relate(Entity("A"), Entity("B"));
    Relate(Entity("B"), Entity("C"));
    Relate(Entity("C"), Entity("D"));
    TVELSubCategory* node = SubCategory("SC", Entity("PERSON"));
    Relate(node, Entity("EMPLOYEE"));
    Relate(node, Entity("CLIENT"));
    Relate(Entity("EMPLOYEE"), Entity("BADGE"));
  }
  std::vector<std::string> Select(const std::vector<std::string>& selected, TVELRelatedSelection mode,
                                  const std::string& include = "", const std::string& exclude = "") {
    TVELObjectRefs selection;
    for (const std::string& name : selected) selection.Add(model_->FindByName(name));
    TVELObjectRefs result;
    result.Add(Entity("A"));  // the result is cleared first
    SelectRelatedObjects(selection, *model_, mode, result, include, exclude);
    return Names(result);
  }
  using V = std::vector<std::string>;
};

TEST_F(TRelatedObjects, DirectModesStopAtTheNeighboursExceptThroughSubCategories) {
  using M = TVELRelatedSelection;
  EXPECT_EQ(Select({"B"}, M::Parents), (V{"B", "A"}));
  EXPECT_EQ(Select({"B"}, M::Children), (V{"B", "C"}));
  EXPECT_EQ(Select({"B"}, M::ParentsAndChildren), (V{"B", "A", "C"}));
  EXPECT_EQ(Select({"PERSON"}, M::Children), (V{"PERSON", "SC", "EMPLOYEE", "CLIENT"}));
  EXPECT_EQ(Select({"EMPLOYEE"}, M::Parents), (V{"EMPLOYEE", "SC", "PERSON"}));
  EXPECT_EQ(Select({"EMPLOYEE"}, M::Children), (V{"EMPLOYEE", "BADGE"}));
}

TEST_F(TRelatedObjects, TransitiveReachesEverythingConnected) {
  EXPECT_EQ(Select({"A"}, TVELRelatedSelection::Transitive), (V{"A", "B", "C", "D"}));
  EXPECT_EQ(Select({"BADGE"}, TVELRelatedSelection::Transitive),
            (V{"BADGE", "EMPLOYEE", "SC", "PERSON", "CLIENT"}));
}

TEST_F(TRelatedObjects, EmptySelectionEntriesAreSkippedAndSelectedObjectsAddedOnce) {
  TVELObjectRefs selection;
  selection.Add(nullptr);
  selection.Add(Entity("C"));
  selection.Add(Entity("B"));
  TVELObjectRefs result;
  SelectRelatedObjects(selection, *model_, TVELRelatedSelection::Parents, result, "", "");
  EXPECT_EQ(Names(result), (V{"C", "B", "A"}));
}

TEST_F(TRelatedObjects, OnlyConnectionsAmongTheCandidatesAreFollowed) {
  TVELObjectRefs candidates;
  for (TVELNamedObject* o : *model_)
    if (o->GetName() != "C") candidates.Add(o);
  TVELObjectRefs selection;
  selection.Add(Entity("A"));
  TVELObjectRefs result;
  SelectRelatedObjects(selection, candidates, TVELRelatedSelection::Transitive, result, "", "");
  EXPECT_EQ(Names(result), (V{"A", "B"}));
}

TEST_F(TRelatedObjects, FilterModeTestsCandidateNamesFromTheLast) {
  Entity("ORDERS");
  Entity("ORD_TMP");
  EXPECT_EQ(Select({"A"}, TVELRelatedSelection::ByFilter, "ORD*", "*_TMP"), (V{"ORDERS"}));
  // Connections never pass, whatever their names.
  const V all = Select({}, TVELRelatedSelection::ByFilter, "", "");
  EXPECT_EQ(all.front(), "ORD_TMP");
  EXPECT_EQ(all.size(), static_cast<std::size_t>(model_->CountOfClass<TVELEntity>() + 1));  // + SC
}

TEST_F(TRelatedObjects, SchemaModeAddsTheCandidatesOfEachSelectedSchema) {
  Entity("A")->Schema = "sales";
  Entity("C")->Schema = "sales";
  Entity("D")->Schema = "Sales";
  Entity("B")->Schema = "hr";
  for (TVELNamedObject* o : *model_)
    if (auto* db = dynamic_cast<TVELDatabaseObject*>(o); db != nullptr && db->Schema.empty()) db->Schema = "x";
  // D's schema was seen as "sales" already: "Sales" candidates are not swept.
  EXPECT_EQ(Select({"A", "D"}, TVELRelatedSelection::SameSchema), (V{"A", "C", "D"}));
  EXPECT_EQ(Select({"D"}, TVELRelatedSelection::SameSchema), (V{"D"}));
}

TEST_F(TRelatedObjects, DiagramModeAndUnknownModesLeaveTheResultEmpty) {
  EXPECT_TRUE(Select({"B"}, TVELRelatedSelection::Diagram).empty());
  EXPECT_TRUE(Select({"B"}, static_cast<TVELRelatedSelection>(7)).empty());
}

// ------------------------------------------------------------ names and paper

TEST(QualifiedNames, SplitIntoFirstSecondAndName) {
  struct Case {
    const char* text;
    bool strip, twoPart;
    const char *first, *second, *name;
  };
  const Case cases[] = {
      {"[dbo].[Orders]", true, true, "dbo", "", "Orders"},
      {"Orders", true, true, "", "", "Orders"},
      {"Orders", false, false, "", "", "Orders"},
      {"db.owner.tab", false, false, "db", "owner", "tab"},
      {"owner.tab", false, false, "", "owner", "tab"},
      {"db.owner.tab", false, true, "owner", "", "tab"},
      {"[dbo].[Orders]", false, true, "[dbo]", "", "[Orders]"},
      {"", true, false, "", "", ""},
  };
  for (const Case& c : cases) {
    std::string first = "?", second = "?", name = "?";
    SplitQualifiedName(c.text, first, second, name, c.strip, c.twoPart);
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
  }
}

TEST(PaperNames, SizesAndOrientations) {
  const std::pair<const char*, int> sizes[] = {{"a4", 4}, {"Custom", 13}, {"CUSTOM", 13}, {"letter", 0},
                                               {"10X14", 7}, {"A0", 12}, {"B5", 4}, {"", 4}};
  for (const auto& [name, index] : sizes) EXPECT_EQ(PaperSizeFromName(name), index) << name;
  EXPECT_EQ(OrientationToText(1), "LANDSCAPE");
  EXPECT_EQ(OrientationToText(0), "PORTRAIT");
  EXPECT_EQ(OrientationToText(2), "PORTRAIT");
  EXPECT_TRUE(IsLandscape("landscape"));
  EXPECT_FALSE(IsLandscape("portrait"));
  EXPECT_FALSE(IsLandscape(" LANDSCAPE"));
}

}  // namespace
