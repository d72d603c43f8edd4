/*
 * Holds the model's look-ups by identifier, connection and name against plain scans of the same
 * objects. Two helpers do the comparing: they copy the object pointers into a list without an
 * index, put the same questions to both and expect equal answers in equal order. The parameterised
 * tests change the model step by step and call a helper after each change, so an index that misses
 * a change fails right at that step. Each runs with and without padding entities, to cover short
 * and long lists. The last test checks that collected results do not own what they point to.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "targets/zQuoting.h"
#include "utils/zCaseFold.h"
#include "zModelTestSupport.h"

namespace {

// What the owning list's index answers next to what a scan of the same
// objects answers (a result list has no index), for every identifier in use.
void ExpectIndexAgreesWithScan(const TVELDataDictionary& model) {
  TVELObjectRefs scan;
  for (TVELNamedObject* object : model) scan.Add(object);
  // These probes are added to the identifiers in use so that questions about values without a
  // holder are compared too.
  std::vector<int32_t> ids = {-1, 0, 999};
  for (const TVELNamedObject* object : model) ids.push_back(object->ID);
  using Collect = void (*)(int32_t, const TVELNamedObjectsBase&, TVELObjectRefs&);
  // The collectors take the common base of both lists, so the very same function runs once on the
  // model and once on the plain list.
  const Collect collectors[] = {CollectConnectionsOfObject,  CollectConnectionsToChild,   CollectConnectionsFromParent,
                                CollectObjectsReferringTo,   CollectRelationshipsToChild, CollectRelationshipsFromParent};
  for (int32_t id : ids) {
    EXPECT_EQ(model.FindByID(id), scan.FindByID(id)) << id;
    EXPECT_EQ(model.IsIDUnique(id, nullptr), scan.IsIDUnique(id, nullptr)) << id;
    for (Collect collect : collectors) {
      // Collectors add to the list they are given, so each call gets fresh ones.
      TVELObjectRefs indexed, scanned;
      collect(id, model, indexed);
      collect(id, scan, scanned);
      // The comparison includes the order, so an index that finds the right objects in a different
      // sequence also fails.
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

// The first object whose qualified name without quotes is the name's, as the
// model searched before it kept a name index.
const TVELNamedObject* ScanQualified(const TVELObjectRefs& scan, std::string_view name) {
  // Only the wanted name needs its quotes stripped, since the objects are asked for the unquoted
  // form. The comparison ignores case, and with several matches the first in list order wins.
  // Objects that are not database objects are passed over.
  const std::string wanted = StripNameQuotes(name);
  for (const TVELNamedObject* object : scan)
    if (const auto* db = dynamic_cast<const TVELDatabaseObject*>(object))
      if (SameText(db->GetNonQuotedQualifiedName(), wanted)) return object;
  return nullptr;
}

// What the model's name lookups answer next to a scan of the same objects,
// for every name in use in several spellings and for names nobody holds.
void ExpectNamesAgreeWithScan(const TVELDataDictionary& model) {
  TVELObjectRefs scan;
  for (TVELNamedObject* object : model) scan.Add(object);
  std::vector<std::string> probes = {"", "missing", "a.b.c", "\"\"", ".", "I", "ı", "t3", "entity2"};
  for (const TVELNamedObject* object : model) {
    const std::string name = object->GetName();
    // Each name is asked for as it stands, in upper and lower case, and in both styles of quoting.
    for (const std::string& probe : {name, UpperCase(name), LowerCase(name), "\"" + name + "\"", "[" + name + "]"})
      probes.push_back(probe);
    if (const auto* db = dynamic_cast<const TVELDatabaseObject*>(object)) {
      probes.push_back(UpperCase(db->GetQualifiedName()));
      probes.push_back(db->GetQuotedQualifiedName());
      probes.push_back("\"" + db->Schema + "\".\"" + name + "\"");
    }
  }
  // An object from the middle serves as the exception in the uniqueness checks, so that the case
  // where a name's holder is itself excluded comes up. An empty model has none, hence the null.
  const TVELNamedObject* someone = model.Count() > 0 ? model.GetObject(model.Count() / 2) : nullptr;
  for (const std::string& probe : probes) {
    SCOPED_TRACE("name \"" + probe + "\"");
    EXPECT_EQ(model.FindByName(probe), scan.FindByName(probe));
    EXPECT_EQ(model.IndexOfName(probe), scan.IndexOfName(probe));
    EXPECT_EQ(model.IsNameUnique(probe, nullptr), scan.IsNameUnique(probe, nullptr));
    EXPECT_EQ(model.IsNameUnique(probe, someone), scan.IsNameUnique(probe, someone));
    EXPECT_EQ(model.FindByQualifiedName(probe), ScanQualified(scan, probe));
    // The scan strips quotes, but this check takes the name as given. A name that still carries
    // quotes is therefore expected to be unique even when the scan finds its unquoted form.
    EXPECT_EQ(model.IsQualifiedNameUnique(probe, nullptr), ScanQualified(scan, probe) == nullptr ||
                                                                  probe != StripNameQuotes(probe));
  }
  const TVELNamedObject outsider(nullptr);  // an object about to be added names itself so
  // Five bases, two ways to start counting and three exceptions give 30 questions, each of which
  // must yield the same name from index and scan.
  for (const char* base : {"P", "T", "Entity", "ärzte", ""})
    for (bool startWithOne : {false, true})
      for (const TVELNamedObject* except : {static_cast<const TVELNamedObject*>(nullptr), someone, &outsider}) {
        SCOPED_TRACE(std::string("unique name from \"") + base + "\"");
        EXPECT_EQ(model.GetUniqueName(base, startWithOne, except), scan.GetUniqueName(base, startWithOne, except));
      }
}

// Builds both halves of a subcategory: the node, which refers to its supertype through AOID, and a
// connection from the supertype to the node. The connection's ends are set before it is added, and
// the model owns both objects. The caller gets the node.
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
  // Padding only: with 0 the list holds just the test's own objects, with 40 it is long.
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
  // Writing b's identifier does not carry over to the relationships, so both ends that pointed to
  // b are set by hand.
  ab->ChildObjectID = 50;
  bc->ParentObjectID = 50;
  // Only AOID moves to c, while the node's connection still starts at a. The two references now
  // disagree, and the index has to follow each by itself.
  sub->AOID = c->ID;
  ExpectIndexAgreesWithScan(*model);

  c->SetID(b->ID);  // a shared identifier answers as the scan does
  ExpectIndexAgreesWithScan(*model);
  c->SetID(60);

  // Identifiers and ends stay the same here; what changes is the order, and the results must come
  // out in the new one.
  model->Move(model->IndexOf(a), model->Count() - 1);
  model->Exchange(model->IndexOf(b), model->IndexOf(c));
  ExpectIndexAgreesWithScan(*model);

  // The caller owns the relationship from here on, which keeps bc usable until it is put back.
  std::unique_ptr<TVELNamedObject> taken = model->Extract(bc);
  EXPECT_EQ(taken->HoldingList(), nullptr);
  bc->ChildObjectID = a->ID;  // out of the list: nothing to tell
  ExpectIndexAgreesWithScan(*model);
  // The child end was changed while the relationship was outside, so inserting has to index its
  // present values and not those it left with.
  model->Insert(1, std::move(taken));
  ExpectIndexAgreesWithScan(*model);

  // The identifier is saved first, because deleting a destroys ab and the pointer must not be read
  // afterwards.
  const int32_t relationshipID = ab->ID;  // ab goes with its parent
  model->DeleteObject(a);
  ExpectIndexAgreesWithScan(*model);
  EXPECT_EQ(model->FindByID(relationshipID), nullptr) << "the relationship went with its parent";
  model->Clear();
  EXPECT_EQ(model->Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(ModelIndex, ModelIndexOfLength, ::testing::Values(0, 40));

// The name index beside the identifier index: every way a name, an owner's
// name a template reads, a schema, an identifier or the order can change,
// each followed by the look-ups of a scan. A short list answers from a scan,
// a long one from its index.
class ModelNameIndexOfLength : public ::testing::TestWithParam<int> {};

TEST_P(ModelNameIndexOfLength, FollowsEveryRenameAddDeleteAndOrderChange) {
  auto model = NewModel("full");
  for (int i = 0; i < GetParam(); ++i) AddNamedEntity(*model, "P" + std::to_string(i));
  TVELEntity* customer = AddTopObject<TVELEntity>(*model, "Kunde", "sales");
  // Letters outside ASCII in both name and schema exercise case folding beyond A to Z.
  TVELEntity* doctors = AddTopObject<TVELEntity>(*model, "ärzte", "Ünit");
  // Schema a and name b.c together read a.b.c, so the qualified name cannot simply be split at its
  // first or last dot.
  TVELEntity* dotted = AddTopObject<TVELEntity>(*model, "b.c", "a");
  // The quotes are part of the stored name here, unlike those a caller puts around a name when
  // asking.
  TVELEntity* quoted = AddTopObject<TVELEntity>(*model, "\"Quoted\"");
  AddTopObject<TVELEntity>(*model, "I");
  TVELDomain* money = AddTopObject<TVELDomain>(*model, "MONEY");
  // The three relationships depend on their surroundings to different degrees: the first reads the
  // names of both ends, the second nothing, and the third its child and a counter over that
  // child's relationships. A change to one object can thus change the name of another.
  TVELRelationship* templated = AddRelationshipBetween(*model, customer, doctors);
  templated->SetNameTemplate("%parent%_%child%");
  TVELRelationship* fixed = AddRelationshipBetween(*model, doctors, customer);
  fixed->SetNameTemplate("fk_orders");
  TVELRelationship* counted = AddRelationshipBetween(*model, quoted, doctors);
  counted->SetNameTemplate("%child%_%counter%");
  // The steps build on one another and must run in this order. The lambdas hold the local pointers
  // by reference: templated is deleted in one step and assigned a new object in the next, which
  // the later step that switches its template off then uses.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"as built", [] {}},
      {"a rename", [&] { customer->SetName("Client"); }},
      {"a rename to a name another holds", [&] { quoted->SetName("KUNDE"); }},
      {"a rename of an end a template reads", [&] { doctors->SetName("Patients"); }},
      {"a template without placeholders", [&] { fixed->SetNameTemplate("FK_Second"); }},
      {"a second relationship to a child counts", [&] {
         AddRelationshipBetween(*model, customer, doctors)->SetNameTemplate("%child%_%counter%");
       }},
      {"the first of a child's relationships deleted", [&] { model->DeleteObject(templated); }},
      {"put back before the others", [&] {
         templated = AddRelationshipBetween(*model, customer, doctors);
         templated->SetNameTemplate("%parent%_%child%");
         model->Move(model->IndexOf(templated), 0);
       }},
      {"an end written directly", [&] { counted->ChildObjectID = customer->ID; }},
      {"an end named with a placeholder of its own", [&] { quoted->SetName("%parentabb%"); }},
      {"an end named from a template", [&] {
         customer->UseNameTemplate = true;
         customer->SetNameTemplate("%schema%_x");
       }},
      {"the end's own name again", [&] {
         customer->UseNameTemplate = false;
         customer->SetName("Kunde");
         quoted->SetName("\"Quoted\"");
       }},
      {"a template with placeholders", [&] { fixed->SetNameTemplate("%child%_%parent%"); }},
      {"the template switched off and told", [&] {
         templated->UseNameTemplate = false;
         templated->SetName("plain");
       }},
      {"a schema written directly", [&] { dotted->Schema = "other"; }},
      {"identifiers changed", [&] {
         customer->SetID(500);
         doctors->ID = 501;
       }},
      {"the order changed", [&] {
         model->Move(model->IndexOf(customer), 0);
         model->Exchange(model->IndexOf(doctors), model->Count() - 1);
       }},
      {"a renamed object taken out and put back", [&] {
         std::unique_ptr<TVELNamedObject> taken = model->Extract(money);
         taken->SetName("Cash");
         model->Insert(1, std::move(taken));
       }},
      {"names read into a held object", [&] {
         dotted->LoadFromXML("<NAME>Dotted.Again</NAME><SCHEMA>x</SCHEMA><ID>77</ID>");
       }},
      {"names assigned from another object", [&] { quoted->AssignFrom(customer, false); }},
      {"objects named one after another", [&] {
         for (int i = 0; i < 5; ++i) AddNamedEntity(*model, model->GetUniqueName("T", false, nullptr));
       }},
      {"an object added, then named through its field", [&] { AddNamedEntity(*model, "")->Name = "Late"; }},
      {"a name in the middle freed", [&] { model->DeleteObject(model->FindByName("T3")); }},
      {"an end of two relationships deleted", [&] { model->DeleteObject(customer); }},
  };
  for (const auto& [what, step] : steps) {
    // Adds the step's description to each failure, since the comparing code is the same for all of
    // them.
    SCOPED_TRACE(what);
    step();
    ExpectNamesAgreeWithScan(*model);
  }
  // The five names made from T included T3 and at least one higher number. After the deletion the
  // gap is filled before counting goes on.
  EXPECT_EQ(model->GetUniqueName("T", false, nullptr), "T3") << "a freed counter is taken again";
  // The object was read with schema x and name Dotted.Again. Quotes around only one part and a
  // different case must not keep it from being found.
  EXPECT_EQ(model->FindByQualifiedName("X.\"DOTTED\".again"), dotted);
  // This would match the original name ärzte by case folding, so a null shows that the old entry
  // is gone.
  EXPECT_EQ(model->FindByName("Ärzte"), nullptr) << "renamed away";
  EXPECT_EQ(model->FindByName("PATIENTS"), doctors);
  EXPECT_EQ(model->FindByName("ı"), nullptr) << "the dotless i folds to itself";
  // The object was added with an empty name and got this one by a direct write to its field, so
  // the index must have noticed the later write.
  EXPECT_NE(model->FindByName("LATE"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ModelIndex, ModelNameIndexOfLength, ::testing::Values(0, 40));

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

  // Plain result lists; they hold pointers to objects that stay the property of the model.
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
  // SelectAll marks each object the model holds directly: two entities, the relationship, the
  // subcategory and its connection.
  EXPECT_EQ(selected.Count(), model->Count());
  // All objects also takes in those nested inside entities, such as the two attributes, so it must
  // exceed the model's own count.
  EXPECT_GT(everything.Count(), model->Count());

  model.reset();
  // The pointers in the lists now dangle. Only the count may be read; touching an element would
  // access freed memory.
  EXPECT_EQ(entities.Count(), 2);  // the lists outlive the model and free nothing
}
