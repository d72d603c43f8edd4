/*
 * Checks which objects leave a TVELNamedObjectsList together with a deleted one, and in what
 * order. The fixture's list reports through OnListChange, which appends the object's name to a
 * text; the tests compare that text with the expected order and then look at the names still in
 * the list. Connections are ordinary list entries that name their two ends by identifier, so the
 * cascade can follow them from either side. The last tests call the model's helper functions
 * directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/zConnectionLink.h"
#include "model/zERDUtils.h"
#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"

namespace {

// Joins two objects by identifier, as relationships and sub-category
// connections do.
class TTestConnection : public TVELNamedObject, public TVELConnectionLink {
public:
  // Indexed like a connection's ends, so the holding list sees every change.
  TVELIndexedID Parent{this, TVELIndexedField::ParentEnd, -1};
  TVELIndexedID Child{this, TVELIndexedField::ChildEnd, -1};
  using TVELNamedObject::TVELNamedObject;
  const TVELConnectionLink* AsConnectionLink() const override { return this; }
  int32_t GetParentObjectID() const override { return Parent; }
  int32_t GetChildObjectID() const override { return Child; }
};

class TCascadeTest : public ::testing::Test {
protected:
  TVELNamedObjectsList list;
  std::string removed;

  void SetUp() override {
    // Names are set only after an object has been added, so a report raised by adding would append
    // nothing but an empty name.
    list.OnListChange = [this](TVELNamedObject* o) { removed += (removed.empty() ? "" : ",") + o->Name; };
  }
  TVELNamedObject* Object(const std::string& name) {
    auto* o = list.Add(std::make_unique<TVELNamedObject>(&list));
    o->Name = name;
    o->SetID(list.NewID());
    return o;
  }
  TTestConnection* Connect(const std::string& name, const TVELNamedObject* parent, const TVELNamedObject* child) {
    auto* c = list.Add(std::make_unique<TTestConnection>(&list));
    c->Name = name;
    c->SetID(list.NewID());
    c->Parent = parent->ID;
    c->Child = child->ID;
    return c;
  }
};

}  // namespace

TEST_F(TCascadeTest, ConnectionsGoFirstThenTheObjectThenItsReferrers) {
  auto* orders = Object("Orders");
  auto* lines = Object("Lines");
  auto* notes = Object("Notes");
  Connect("R1", orders, lines);
  Connect("R2", orders, notes);
  auto* stamp = Object("Stamp");
  stamp->AOID = orders->ID;
  // Refers to Lines, which is not deleted, so this object has to stay while Stamp goes.
  Object("Other")->AOID = lines->ID;

  list.DeleteObject(orders);
  EXPECT_EQ(removed, "R1,R2,Orders,Stamp");
  EXPECT_EQ(list.GetNamesCommaText(), "Lines,Notes,Other");
}

TEST_F(TCascadeTest, ObjectsLeftWithoutTheirConnectionsGoToo) {
  auto* customer = Object("Customer");
  auto* sub = Object("Sub");
  // Sub is the parent end of SC only. Once SC is gone it has no child connection left, and P,
  // where Sub is the child end, does not save it.
  sub->DeleteWithoutChildConnection = true;
  auto* person = Object("Person");
  auto* company = Object("Company");
  Connect("SC", sub, customer);
  Connect("P", person, sub);
  auto* tail = Object("Tail");
  tail->DeleteWithoutParentConnection = true;
  Connect("T", company, tail);

  list.DeleteObject(customer);
  // Sub went with SC, P with Sub; Tail keeps its parent connection.
  EXPECT_EQ(removed, "SC,P,Sub,Customer");
  EXPECT_EQ(list.GetNamesCommaText(), "Person,Company,Tail,T");

  removed.clear();
  list.DeleteByID(company->ID);
  EXPECT_EQ(removed, "T,Tail,Company");
  list.DeleteByID(999);  // nothing
  EXPECT_EQ(list.GetNamesCommaText(), "Person");
}

TEST_F(TCascadeTest, AConnectionOnItsWayOutIsNotDeletedTwice) {
  auto* p = Object("P");
  auto* z = Object("Z");
  z->DeleteWithoutParentConnection = true;
  auto* x = Connect("X", z, p);
  // A connection can itself be the end of another one: here X is the parent end of Y.
  Connect("Y", x, z);
  // X's cascade deletes Y, which leaves Z without a parent connection; Z's
  // cascade then meets X, already on its way out, and must leave it alone.
  list.DeleteObject(x);
  EXPECT_EQ(removed, "Y,Z,X");
  EXPECT_EQ(list.GetNamesCommaText(), "P");
}

TEST_F(TCascadeTest, AHandedOverObjectIsCascadedAndFreed) {
  auto* a = Object("A");
  auto outside = std::make_unique<TVELNamedObject>(nullptr);
  outside->Name = "Outside";
  outside->ID = 50;
  // The object is not in the list, but the connection refers to it by its identifier, 50, and that
  // is enough for the cascade to find it.
  Connect("C", a, outside.get());
  list.DeleteHandedOver(std::move(outside));
  EXPECT_EQ(removed, "C,Outside");
  EXPECT_EQ(list.GetNamesCommaText(), "A");
}

TEST(ModelUtilities, RootOwnerAndLastNamePart) {
  TVELNamedObjectsList container;
  TVELNamedObject entity(&container);
  TVELNamedObject attribute(&entity);
  TVELNamedObject orphan(nullptr);
  EXPECT_EQ(GetRootOwner(static_cast<const TVELObject*>(&attribute)), &container);
  // A list is its own root, whereas an object without an owner has none and gives null.
  EXPECT_EQ(GetRootOwner(&container), &container);
  EXPECT_EQ(GetRootOwner(&orphan), nullptr);
  EXPECT_EQ(GetRootOwner(nullptr), nullptr);

  struct Case {
    const char *text, *last;
  };
  for (const Case& c : {Case{"db.owner.tab", "tab"}, Case{"tab", "tab"}, Case{"sch.", ""}, Case{"", ""}})
    EXPECT_EQ(GetLastNamePart(c.text), c.last) << c.text;
}

TEST(ModelUtilities, CollectorsSkipObjectsBeingDeleted) {
  TVELNamedObjectsList list;
  auto add = [&](int32_t id) {
    auto* o = list.Add(std::make_unique<TVELNamedObject>(&list));
    o->ID = id;
    o->Name = std::to_string(id);
    return o;
  };
  add(2)->AOID = 9;
  add(3)->AOID = 9;
  // Positions count from zero, so this marks the object with identifier 3 and leaves only 2 to be
  // found.
  list.GetObject(1)->Deleting = true;
  auto* c = list.Add(std::make_unique<TTestConnection>(&list));
  c->Name = "c";
  c->Parent = 9;
  c->Child = 4;
  add(4)->DeleteWithoutParentConnection = true;
  add(5)->DeleteWithoutParentConnection = true;

  TVELObjectRefs found;
  CollectObjectsReferringTo(9, list, found);
  EXPECT_EQ(found.GetNamesCommaText(), "2");
  found.Clear();
  CollectConnectionsOfObject(4, list, found);
  CollectConnectionsOfObject(9, list, found);
  CollectConnectionsOfObject(2, list, found);
  // The connection is found once through its child end, 4, and once through its parent end, 9. The
  // collector appends without removing duplicates.
  EXPECT_EQ(found.GetNamesCommaText(), "c,c");
  found.Clear();
  CollectObjectsWithoutParentConnections(list, found);
  // Object 4 is the child end of c and so has a parent connection; 5 has none.
  EXPECT_EQ(found.GetNamesCommaText(), "5");
  found.Clear();
  CollectObjectsWithoutChildConnections(list, found);
  EXPECT_EQ(found.Count(), 0);
}
