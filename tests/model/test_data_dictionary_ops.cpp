// The container's operations on a whole model: schema renames, appending and
// copying models, matching across models, collections, events and packages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zIndex.h"
#include "model/zPackages.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"

namespace {

// Adds a named object to the model, which owns it. SetName is used for the name, while the schema
// is written straight to the field. The numbers noted beside some calls below are the identifiers
// the objects get; the first one added to a new model is 2.
template <class T>
T* Add(TVELDataDictionary& model, const std::string& name, const std::string& schema = "") {
  auto* o = model.AddObject<T>(true);
  o->SetName(name);
  o->Schema = schema;
  return o;
}

// Links two entities as a non-identifying relationship. Both ends must be set before
// CreateMissingFKAttributes, which gives the child the columns that match the parent's primary
// key. The parent therefore needs its key first: a parent keyed by ID leaves the child with one
// new column.
TVELRelationship* Relate(TVELDataDictionary& model, TVELEntity* parent, TVELEntity* child) {
  auto* rel = model.AddObject<TVELRelationship>(true);
  rel->ParentObjectID = parent->ID;
  rel->ChildObjectID = child->ID;
  rel->RelationshipType = TVELRelationshipType::NonIdentifying;
  rel->CreateMissingFKAttributes();
  return rel;
}

// The relationship settings are global to the application. They are reset before each test so that
// it starts from the defaults, and again afterwards so that nothing carries over to other tests.
class DataDictionaryOps : public ::testing::Test {
protected:
  void SetUp() override { AppContext().Relationships = TVELRelationshipSettings{}; }
  void TearDown() override { AppContext().Relationships = TVELRelationshipSettings{}; }
};

}  // namespace

TEST_F(DataDictionaryOps, RenameSchemaComparesExactly) {
  auto model = NewModel("full");
  auto* a = Add<TVELEntity>(*model, "A", "dbo");
  auto* b = Add<TVELView>(*model, "B", "DBO");
  auto* c = Add<TVELSequence>(*model, "C", "sales");
  // Renaming a schema to itself is accepted and changes nothing.
  model->RenameSchema("dbo", "dbo");
  EXPECT_EQ(a->Schema, "dbo");
  model->RenameSchema("dbo", "app");
  EXPECT_EQ(a->Schema, "app");
  // "DBO" differs from "dbo" in case alone and is left, unlike in the search through code, where
  // "Dbo" matches.
  EXPECT_EQ(b->Schema, "DBO");
  EXPECT_EQ(c->Schema, "sales");

  TStringList schemas;
  model->GetSchemaNames(schemas);
  EXPECT_EQ(schemas, (TStringList{"app", "DBO", "sales"}));
  // Clears the schema on the objects themselves, which is why a new collection into an emptied
  // list finds none.
  model->ClearSchemaNames();
  schemas.clear();
  model->GetSchemaNames(schemas);
  EXPECT_TRUE(schemas.empty());
}

TEST_F(DataDictionaryOps, SchemaNamesOfDatabaseObjectsOnly) {
  auto model = NewModel("full");
  // The text area, the subcategory and the relationship get a schema as well, but it must not turn
  // up in the list.
  Add<TVELEntity>(*model, "A", "one");
  Add<TVELTextArea>(*model, "T", "notes");
  Add<TVELSubCategory>(*model, "S", "subs");
  Add<TVELRelationship>(*model, "R", "rels");
  // "One" differs from "one" in case alone. By default the two are merged under the first
  // spelling; with true as the second argument both are listed.
  Add<TVELDomain>(*model, "D", "One");
  Add<TVELProcedure>(*model, "P", "two");
  TStringList schemas;
  model->GetSchemaNames(schemas);
  EXPECT_EQ(schemas, (TStringList{"one", "two"}));
  schemas.clear();
  model->GetSchemaNames(schemas, true);
  EXPECT_EQ(schemas, (TStringList{"one", "One", "two"}));
}

TEST_F(DataDictionaryOps, RenameSchemaInCodeRewritesTheNinePatterns) {
  auto model = NewModel("full");
  auto* view = Add<TVELView>(*model, "V");
  // A reference is recognised by what stands around it: a blank, a line break or an opening
  // parenthesis before it, then the schema, bare, in brackets or behind an opening double quote.
  // Case is ignored, so "Dbo.T1" becomes "app.T1". A tab is not a lead-in, and "dbo = 1" lacks the
  // dot, so both stay.
  view->Code =
      // The quote patterns end in a bare ".": a quoted schema followed by its
      // closing quote is no match.
      "SELECT *\r\nDbo.T1,\r\n[dbo].T2,\r\n\"DBO.T3\" FROM dbo.T4 JOIN [dbo].T5 JOIN \"dbo.T6\""
      " WHERE x IN (dbo.f(1), ([dbo].g(2)), (\"dbo.h\"(3)), \"dbo\".t7)"
      // Not a schema reference: no lead-in, a longer name, no dot.
      " AND xdbo.a = dbo_x.b AND dbo = 1 AND\tdbo.c = 0";
  auto* procedure = Add<TVELProcedure>(*model, "P");
  procedure->Code = "EXEC dbo.run";
  auto* entity = Add<TVELEntity>(*model, "E");
  // The trigger hangs below the entity and not in the model's own list, so the renaming has to go
  // down into the entities.
  auto* trigger = entity->AddChild<TVELTrigger>(true);
  trigger->Code = "INSERT INTO dbo.log";
  auto* rule = Add<TVELRule>(*model, "R");
  rule->Code = "CHECK (dbo.ok())";

  model->RenameSchemaInCode("dbo", "app");
  EXPECT_EQ(view->Code,
            "SELECT *\r\napp.T1,\r\n[app].T2,\r\n\"app.T3\" FROM app.T4 JOIN [app].T5 JOIN \"app.T6\""
            " WHERE x IN (app.f(1), ([app].g(2)), (\"app.h\"(3)), \"dbo\".t7)"
            " AND xdbo.a = dbo_x.b AND dbo = 1 AND\tdbo.c = 0");
  EXPECT_EQ(procedure->Code, "EXEC app.run");
  EXPECT_EQ(trigger->Code, "INSERT INTO app.log");
  EXPECT_EQ(rule->Code, "CHECK (app.ok())");

  // No old schema: nothing to look for.
  model->RenameSchemaInCode("", "x");
  // The code still stands as the first renaming left it.
  EXPECT_EQ(procedure->Code, "EXEC app.run");
}

TEST_F(DataDictionaryOps, AppendModelRenumbersAndRelinks) {
  auto model = NewModel("full");
  Add<TVELEntity>(*model, "KEEP");  // 2

  auto other = NewModel("full");
  auto* money = Add<TVELDomain>(*other, "MONEY");  // 2
  money->DataType->SetPropertyValue("DataType", "DECIMAL");
  auto* parent = Add<TVELEntity>(*other, "PARENT");  // 3
  Attr(parent, "ID")->SetPrimaryKey(true);
  auto* child = Add<TVELEntity>(*other, "CHILD");  // 4
  auto* amount = Attr(child, "AMOUNT");
  amount->SetDomainID(money->ID);
  auto* lost = Attr(child, "LOST");
  // The identifier is written straight to the field, so the attribute refers to a domain that does
  // not exist. After appending, such a reference must become -1 and not point to some unrelated
  // object.
  lost->DomainID = 40;  // a domain the other model does not hold
  auto* rel = Relate(*other, parent, child);  // 5
  auto* sequence = Add<TVELSequence>(*other, "SEQ");  // 6
  amount->SequenceID = sequence->ID;
  auto* sub = Add<TVELSubCategory>(*other, "SUB");  // 7
  sub->AOID = parent->ID;
  auto* link = Add<TVELSubCategoryConnection>(*other, "LINK");  // 8
  link->ParentObjectID = parent->ID;
  link->ChildObjectID = sub->ID;

  // The appended objects must not reuse identifiers of the receiving model. Its last one is 2, so
  // the other model's 2 to 8 become 3 to 9 and the references follow, for example MONEY from 2 to
  // 3 and LINK from 8 to 9.
  TVELNamedObject* last = model->AppendModel(*other);
  // The empty entry is the relationship, which was given no name.
  EXPECT_EQ(Names(*model),
            (std::vector<std::string>{"KEEP", "MONEY", "PARENT", "CHILD", "", "SEQ", "SUB", "LINK"}));
  EXPECT_EQ(IDs(*model), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9}));
  // Index 7 is the last of the eight objects, so the result is the copy of LINK.
  EXPECT_EQ(last, model->GetObject(7));
  EXPECT_EQ(model->LastID, 9);

  // The other model was renumbered on the way and keeps its own objects.
  EXPECT_EQ(IDs(*other), (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9}));
  // The identifier held before the renumbering is kept in OriginalID.
  EXPECT_EQ(parent->OriginalID, 3);
  EXPECT_EQ(rel->ParentObjectID, 4);
  EXPECT_EQ(rel->ChildObjectID, 5);

  // The other model was renumbered first and then copied, so an object and its copy share one
  // identifier and can be looked up across the models.
  auto* copiedRel = dynamic_cast<TVELRelationship*>(model->FindByID(rel->ID));
  ASSERT_NE(copiedRel, nullptr);
  // The copy must be an object of its own, because each model owns what it holds.
  EXPECT_NE(copiedRel, rel);
  EXPECT_EQ(copiedRel->GetParentEntity(), model->FindEntity("PARENT"));
  EXPECT_EQ(copiedRel->GetChildEntity(), model->FindEntity("CHILD"));
  // The column pairs were linked again too: the text comes from the copied child's foreign key
  // column.
  EXPECT_EQ(copiedRel->GetChildColumnsText(), "ID");

  TVELEntity* copiedChild = model->FindEntity("CHILD");
  auto* copiedAmount = dynamic_cast<TVELAttribute*>(copiedChild->Attributes.FindByName("AMOUNT"));
  EXPECT_EQ(copiedAmount->GetDomain(), model->FindDomainByName("MONEY"));
  // The sequence reference of an attribute is renumbered along with the domain, the relationship
  // ends and the subcategory links.
  EXPECT_EQ(copiedAmount->SequenceID, model->FindSequence("SEQ")->ID);
  EXPECT_EQ(static_cast<TVELAttribute*>(copiedChild->Attributes.FindByName("LOST"))->DomainID, -1);

  auto* copiedLink = dynamic_cast<TVELSubCategoryConnection*>(model->FindByName("LINK"));
  EXPECT_EQ(copiedLink->ParentObjectID, model->FindEntity("PARENT")->ID);
  EXPECT_EQ(copiedLink->ChildObjectID, model->FindByName("SUB")->ID);
  EXPECT_EQ(model->FindByName("SUB")->AOID, model->FindEntity("PARENT")->ID);
}

TEST_F(DataDictionaryOps, AssignCopiesTargetObjectsAndCounter) {
  auto model = NewModel("full");
  auto* e = Add<TVELEntity>(*model, "E");
  Attr(e, "ID");
  Add<TVELView>(*model, "V");
  // Higher than the identifiers in use, so the copy can reach 20 only by taking over the counter
  // and not by counting its objects.
  model->LastID = 20;

  // The copy loads target definitions by itself, so the fixture targets have to be in place for as
  // long as it is used.
  TFixtureTargetsScope scope;
  TVELDataDictionary copy;
  copy.SetTargetDBMS("poor");
  // This object and the target "poor" have to give way to the content of the source.
  Add<TVELEntity>(copy, "OLD");
  int added = 0;
  copy.OnObjectAdded = [&](TVELNamedObject*) { ++added; };
  copy.Assign(*model);
  EXPECT_EQ(copy.GetTargetDBMSId(), "full");
  EXPECT_EQ(Names(copy), (std::vector<std::string>{"E", "V"}));
  EXPECT_EQ(copy.LastID, 20);
  // Assign fills the container without announcing the new objects to the listener.
  EXPECT_EQ(added, 0);
  EXPECT_NE(copy.GetObject(0), model->GetObject(0));
  // The copied objects must name the new container as their owner; otherwise they would go on
  // working with the source model.
  EXPECT_EQ(copy.GetObject(0)->Owner, &copy);
  EXPECT_EQ(copy.SaveToXML(), model->SaveToXML());

  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
  // Clearing drops the target along with the objects.
  EXPECT_EQ(copy.GetTargetDBMSId(), "");
}

namespace {

// Every index and constraint of the model by owner and name, templated or not.
std::vector<std::string> KeyAndIndexNames(const TVELDataDictionary& model) {
  std::vector<std::string> names;
  for (const TVELNamedObject* object : model) {
    if (const auto* entity = dynamic_cast<const TVELEntity*>(object)) {
      for (int i = 0; i < entity->Indexes.Count(); ++i)
        names.push_back(entity->GetName() + " index " + entity->GetIndex(i)->GetName());
      // The cast removes const for the call to GetAllConstraints; the entity is only read here.
      for (const TVELConstraint* c : const_cast<TVELEntity*>(entity)->GetAllConstraints())
        names.push_back(entity->GetName() + " constraint " + c->GetName());
    }
    // The foreign key belongs to the relationship, so it is collected from there and follows in
    // list order.
    if (const auto* rel = dynamic_cast<const TVELRelationship*>(object))
      names.push_back(rel->GetName() + " key " + rel->FKConstraint->GetName());
  }
  return names;
}

}  // namespace

TEST_F(DataDictionaryOps, PlainNamesSurviveCopySaveLoadAndCopyAgain) {
  auto model = NewModel("full");
  auto* parent = Add<TVELEntity>(*model, "P");
  Attr(parent, "ID")->SetPrimaryKey(true);
  auto* child = Add<TVELEntity>(*model, "T");
  TVELAttribute* a = Attr(child, "A");
  a->SetPrimaryKey(true);
  a->SetNotNull(true);
  a->SetDefaultValue("0");
  // Named through the plain name, with the template switched off, the way
  // an import or the sample model names them; one key keeps its template.
  auto plain = [](TVELNamedObject* object, const std::string& name) {
    // Both fields have to survive a copy and a save. If the flag were lost, GetName would go back
    // to the template and the plain name would no longer show.
    object->Name = name;
    object->UseNameTemplate = false;
  };
  plain(child->PKConstraint.get(), "PK_T");
  plain(a->NotNullConstraint.get(), "NN_T_A");
  auto* index = child->AddChild<TVELIndex>(false);
  index->AddColumn(a, "");
  plain(index, "IX_T_a");
  auto* templated = child->AddChild<TVELIndex>(false);
  templated->AddColumn(a, "");
  // The one index that stays on a template. It is the second index of T, so %counter% gives 2 and
  // the name becomes IX_T_2.
  templated->SetNameTemplate("IX_%tablename%_%counter%");
  auto* unique = child->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  unique->AttributeIDs.AddAttribute(*a);
  plain(unique, "UQ_T_a");
  auto* rel = Relate(*model, parent, child);
  plain(rel->FKConstraint.get(), "FK_T_P");

  const std::vector<std::string> expected = KeyAndIndexNames(*model);
  // The names are first compared with fixed texts. The later comparisons are between lists from
  // the same helper and would not notice a name that is wrong in all of them.
  for (const char* name : {"T index IX_T_a", "T index IX_T_2", "T constraint PK_T", "T constraint NN_T_A",
                           "T constraint UQ_T_a"})
    EXPECT_NE(std::find(expected.begin(), expected.end(), name), expected.end()) << name;
  // The relationship was added last, so its key ends the list.
  EXPECT_EQ(expected.back(), rel->GetName() + " key FK_T_P");

  TFixtureTargetsScope scope;
  TVELDataDictionary copy;
  copy.Assign(*model);
  EXPECT_EQ(KeyAndIndexNames(copy), expected);
  TVELDataDictionary reloaded;
  // The loader expects the content of the DATADICT element, so the outer tag is removed and the
  // inner markup is taken raw.
  reloaded.LoadFromXML(ReadRawLeafFromXML("DATADICT", copy.SaveToXML()));
  EXPECT_EQ(KeyAndIndexNames(reloaded), expected);
  TVELDataDictionary again;
  // Copies from a loaded model this time, because a name could come through the first copy and the
  // loading and still be lost in the next copy.
  again.Assign(reloaded);
  EXPECT_EQ(KeyAndIndexNames(again), expected);
  EXPECT_EQ(again.SaveToXML(), reloaded.SaveToXML());
}

TEST_F(DataDictionaryOps, DeleteAllObjectsCascades) {
  auto model = NewModel("full");
  auto* p = Add<TVELEntity>(*model, "P");
  Attr(p, "ID")->SetPrimaryKey(true);
  auto* c = Add<TVELEntity>(*model, "C");
  Relate(*model, p, c);
  auto* sub = Add<TVELSubCategory>(*model, "S");
  sub->AOID = p->ID;
  std::vector<std::string> left;
  // The class name is noted at the time of the call, as the object is about to go.
  model->OnListChange = [&](TVELNamedObject* o) { left.push_back(o->ClassName()); };
  model->DeleteAllObjects();
  EXPECT_EQ(model->Count(), 0);
  // Only the entities are counted, since the cascade may also announce what goes with them, such
  // as the relationship.
  EXPECT_EQ(std::count(left.begin(), left.end(), "TVELEntity"), 2);
}

// Without a listener the objects are freed instead of deleted one by one:
// the container ends as the cascade leaves it, and numbers on from there.
TEST_F(DataDictionaryOps, DeleteAllObjectsWithoutListenersEndsAsTheCascade) {
  // Builds the same model twice, once for each way of deleting. It includes an entity related to
  // itself and a subcategory tied to an entity, which are the links a cascade has to follow.
  auto build = [] {
    auto model = NewModel("full");
    auto* p = Add<TVELEntity>(*model, "P");
    Attr(p, "ID")->SetPrimaryKey(true);
    auto* c = Add<TVELEntity>(*model, "C");
    Relate(*model, p, c);
    Relate(*model, c, c);
    Add<TVELSubCategory>(*model, "S")->AOID = p->ID;
    Add<TVELView>(*model, "V");
    return model;
  };
  auto told = build();
  int changes = 0;
  // One listener is enough to make the container delete the objects one by one.
  told->OnRelationshipChange = [&](TVELNamedObject*) { ++changes; };
  told->DeleteAllObjects();
  // Makes sure the cascade really ran; otherwise the comparison would be between two silent
  // deletions.
  EXPECT_GT(changes, 0);
  auto silent = build();
  silent->DeleteAllObjects();
  EXPECT_EQ(silent->Count(), 0);
  EXPECT_EQ(silent->LastID, told->LastID);
  // A new object in each model shows that both go on with the same number, as the saved texts
  // contain the identifiers.
  Add<TVELEntity>(*told, "N");
  Add<TVELEntity>(*silent, "N");
  EXPECT_EQ(silent->SaveToXML(), told->SaveToXML());
}

TEST_F(DataDictionaryOps, FindMatchingAcrossModels) {
  auto model = NewModel("full");
  auto* p = Add<TVELEntity>(*model, "P");
  auto* id = Attr(p, "ID");
  id->SetPrimaryKey(true);
  auto* index = p->AddChild<TVELIndex>(true);
  auto* trigger = p->AddChild<TVELTrigger>(true);
  auto* check = p->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  check->Value = "ID > 0";
  auto* c = Add<TVELEntity>(*model, "C");
  auto* rel = Relate(*model, p, c);

  auto copy = NewModel("full");
  TFixtureTargetsScope scope;
  // Assign keeps the identifiers, which is why the expected partners can be looked up in the copy
  // with those of the originals.
  copy->Assign(*model);
  auto* cp = copy->FindEntity("P");
  auto* crel = dynamic_cast<TVELRelationship*>(copy->FindByID(rel->ID));
  struct Case {
    const char* what;
    const TVELNamedObject* object;
    const TVELNamedObject* expected;
  };
  // Children are matched through their owner: an attribute through its entity, a not-null
  // constraint through its attribute and a column pair through its relationship. A null object
  // gives null.
  const Case cases[] = {
      {"none", nullptr, nullptr},
      {"entity", p, cp},
      {"attribute", id, cp->Attributes.FindByID(id->ID)},
      {"index", index, cp->Indexes.FindByID(index->ID)},
      {"trigger", trigger, cp->Triggers.FindByID(trigger->ID)},
      {"table constraint", check, cp->TableConstraints.FindByID(check->ID)},
      {"key", p->PKConstraint.get(), cp->PKConstraint.get()},
      {"not null", id->NotNullConstraint.get(),
       static_cast<TVELAttribute*>(cp->Attributes.FindByID(id->ID))->NotNullConstraint.get()},
      {"pair", rel->GetPair(0), crel->GetPair(0)},
      {"relationship", rel, crel},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(copy->FindMatching(k.object), k.expected) << k.what;
    if (k.expected != nullptr) {
      // The match must be the copy's object and not the one that was passed in.
      EXPECT_NE(k.expected, k.object) << k.what;
    }
  }

  // Children of an entity the other model lacks have no match.
  auto* extra = Add<TVELEntity>(*model, "EXTRA");
  EXPECT_EQ(copy->FindMatching(Attr(extra, "X")), nullptr);
}

TEST_F(DataDictionaryOps, CollectionsAndTheirOrder) {
  auto model = NewModel("full");
  auto* b = Add<TVELEntity>(*model, "B");  // 2
  auto* a = Add<TVELEntity>(*model, "A");  // 3
  Attr(a, "ID")->SetPrimaryKey(true);
  // TA is created before TB, but its entity stands second in the model. The trigger list below
  // goes by entity, so TB comes first.
  a->AddChild<TVELTrigger>(true)->SetName("TA");
  b->AddChild<TVELTrigger>(true)->SetName("TB");
  Attr(b, "X");
  auto* v = Add<TVELView>(*model, "V");
  Add<TVELProcedure>(*model, "P");
  auto* rel = Relate(*model, a, b);
  a->ID = 9;  // out of identifier order now; relationships follow
  // The identifier of A was changed by hand, which does not update references, so the
  // relationship's parent end has to be set as well.
  rel->ParentObjectID = 9;

  TVELObjectRefs list;
  model->GetEntities(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"B", "A"}));
  list.Clear();
  model->GetEntitiesInDependencyOrder(list);
  // A comes first because B refers to it, although B was added earlier.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B"}));
  list.Clear();
  model->GetAllTriggers(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"TB", "TA"}));
  list.Clear();
  model->GetCodeObjects(list);
  // Triggers come first, followed by the view and the procedure.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"TB", "TA", "V", "P"}));

  list.Clear();
  model->GetAllObjects(list);
  // V is third from the end, which leaves room for the procedure and the relationship added after
  // it. The children of the entities therefore stand before V.
  EXPECT_EQ(list.IndexOf(v), list.Count() - 3);
  // Compares each pair once, so that no object is listed twice.
  for (int i = 0; i < list.Count(); ++i)
    for (int j = i + 1; j < list.Count(); ++j) EXPECT_NE(list.GetObject(i), list.GetObject(j));

  TVELObjectRefs fks;
  // The view put in beforehand must be gone afterwards: the method clears the list and leaves the
  // one foreign key.
  fks.Add(v);
  EXPECT_TRUE(model->GetFKTableConstraints(fks));
  ASSERT_EQ(fks.Count(), 1);
  EXPECT_EQ(fks.GetObject(0), rel->FKConstraint.get());

  model->SelectAllObjects();
  // The list collected above includes children, so the selection has to reach attributes and
  // triggers as well as the model's own objects.
  for (const TVELNamedObject* o : list) EXPECT_TRUE(o->Selected) << o->GetName();
  model->UnselectAllObjects();
  for (const TVELNamedObject* o : list) EXPECT_FALSE(o->Selected) << o->GetName();
}

TEST_F(DataDictionaryOps, EventsOfObjectsAndChildren) {
  auto model = NewModel("full");
  auto* p = Add<TVELEntity>(*model, "P");
  Attr(p, "ID")->SetPrimaryKey(true);
  auto* c = Add<TVELEntity>(*model, "C");
  TVELRelationship* rel = Relate(*model, p, c);
  // The handler lives only for the synchronisation.
  model->RepairRelationships();
  EXPECT_FALSE(rel->OnRelationshipChange);

  std::vector<std::string> names;
  std::vector<std::string> added;
  std::vector<std::string> removed;
  model->OnObjectAdded = [&](TVELNamedObject* o) { added.push_back(o->ClassName()); };
  model->OnListChange = [&](TVELNamedObject* o) { removed.push_back(o->ClassName()); };

  // Without a name-change handler nothing is passed on.
  p->SetName("PARENT");

  model->OnObjectNameChange = [&](TVELNamedObject* o) { names.push_back(o->ClassName()); };
  p->SetName("P");
  // The relationship and its foreign key take names from templates that may
  // mention the entity.
  EXPECT_EQ(names, (std::vector<std::string>{"TVELEntity", "TVELRelationship"}));

  TVELAttribute* x = Attr(c, "X");
  // The attribute was added to an entity, yet the model's hook is called; events of children are
  // passed up to the container.
  EXPECT_EQ(added, (std::vector<std::string>{"TVELAttribute"}));
  c->Attributes.DeleteObject(x);
  // Removing a child through its entity's list reaches the model's hook in the same way.
  EXPECT_EQ(removed, (std::vector<std::string>{"TVELAttribute"}));
}

TEST_F(DataDictionaryOps, PreparingKeepsForeignKeysOfADeletedRelationship) {
  // Runs the same deletion twice. In normal work the foreign key column goes with the relationship
  // and the change is announced once. While Preparing is set, the column stays and nothing is
  // announced.
  for (bool preparing : {false, true}) {
    auto model = NewModel("full");
    auto* p = Add<TVELEntity>(*model, "P");
    Attr(p, "ID")->SetPrimaryKey(true);
    auto* c = Add<TVELEntity>(*model, "C");
    auto* rel = Relate(*model, p, c);
    // The counts below mean something only if the relationship did create its one column.
    ASSERT_EQ(c->Attributes.Count(), 1);
    int announced = 0;
    model->OnRelationshipChange = [&](TVELNamedObject*) { ++announced; };
    // Set after the model is built, so that the flag affects the deletion alone.
    model->Preparing = preparing;
    model->DeleteObject(rel);
    EXPECT_EQ(c->Attributes.Count(), preparing ? 1 : 0);
    EXPECT_EQ(announced, preparing ? 0 : 1);
  }
}

TEST_F(DataDictionaryOps, TextFormatReachesChildrenAndConstraintTemplates) {
  auto model = NewModel("full");
  auto* p = Add<TVELEntity>(*model, "Person");
  auto* id = Attr(p, "Id");
  id->SetPrimaryKey(true);
  id->NotNullConstraint->SetNameTemplate("nn_%colname%");
  p->PKConstraint->SetNameTemplate("pk_%tablename%");
  auto* index = p->AddChild<TVELIndex>(true);
  index->SetNameTemplate("ix_%tablename%");
  auto* c = Add<TVELEntity>(*model, "Order");
  auto* rel = Relate(*model, p, c);
  rel->FKConstraint->SetNameTemplate("fk_%parent%");

  // Templates are converted as whole texts, placeholders included, so "ix_%tablename%" becomes
  // "IX_%TABLENAME%". The foreign key's template is reached through the relationship, the others
  // through the entity.
  model->ApplyTextFormat(tfUpperCase);
  EXPECT_EQ(p->GetName(), "PERSON");
  EXPECT_EQ(id->GetName(), "ID");
  EXPECT_EQ(index->NameTemplate, "IX_%TABLENAME%");
  EXPECT_EQ(id->NotNullConstraint->NameTemplate, "NN_%COLNAME%");
  EXPECT_EQ(p->PKConstraint->NameTemplate, "PK_%TABLENAME%");
  EXPECT_EQ(rel->FKConstraint->NameTemplate, "FK_%PARENT%");

  model->ApplyTextFormat(tfMixedCase);
  // Mixed case leaves names as they are; it does not bring back the earlier "Person".
  EXPECT_EQ(p->GetName(), "PERSON");
}

TEST_F(DataDictionaryOps, PackagesFollowTheTarget) {
  TFixtureTargetsScope scope;
  const std::string base = MakeTestTempDir() + "/";
  // The packages are looked up below this folder, so it has to be set before LoadForTarget. The
  // setting is global and is cleared again at the end.
  AppContext().PackagesBaseFolder = base;
  {
    // The writer lives in a block of its own, so the model below gets the package from disk and
    // not from this object.
    TVELPackages writer(nullptr);
    writer.LoadForTarget("full");
    auto package = std::make_unique<TVELPackage>(&writer);
    package->Name = "Std";
    package->AddItem()->SetName("Id");
    // Ownership goes to the list, so the pointer it returns is used from here on; the unique_ptr
    // is empty after the move.
    TVELPackage* raw = writer.Packages.Add(std::move(package));
    // The folder must exist before the package is saved into it.
    ASSERT_TRUE(writer.ForceFolder());
    raw->SaveToFile();
  }

  TVELDataDictionary model;
  EXPECT_EQ(model.Packages->Owner, &model);
  model.SetTargetDBMS("full");
  // Setting the model's target also loads the packages stored for that target.
  EXPECT_EQ(model.Packages->TargetID, "full");
  EXPECT_EQ(model.Packages->Packages.Count(), 1);

  // A refused id stops at the definition: the packages stay those of "full".
  EXPECT_THROW(model.SetTargetDBMS("../full"), EVELError);
  EXPECT_EQ(model.Packages->TargetID, "full");
  EXPECT_EQ(model.Packages->Packages.Count(), 1);

  model.SetTargetDBMS("");
  EXPECT_EQ(model.Packages->TargetID, "");
  // An empty id empties the packages, while the data types keep what was loaded before.
  EXPECT_EQ(model.Packages->Packages.Count(), 0);
  EXPECT_GT(model.DataTypes->Count(), 0);

  AppContext().PackagesBaseFolder.clear();
  // With an error code passed in, a failed removal does not throw and so does not fail the test.
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}

// The packages take their target from what the model has just loaded: the
// same definition and type list as loading them again would give.
TEST_F(DataDictionaryOps, PackagesTakeTheTargetTheModelLoaded) {
  TFixtureTargetsScope scope;
  TVELDataDictionary model;
  // The target "full" comes first and last, so the loop also covers returning to a target that was
  // loaded before, and the checks after it can expect the lists of "full".
  for (const char* id : {"full", "brackets", "dquotes", "full"}) {
    model.SetTargetDBMS(id);
    // Loaded from the definition independently of the model, as the measure for what the packages
    // have taken over.
    TVELDatabaseSettings fresh;
    fresh.DBID = id;
    fresh.LoadDefinition();
    const TVELDatabaseSettings& taken = *model.Packages->DatabaseSettings;
    EXPECT_EQ(taken.DBID, id);
    // Goes through the whole key table, so an entry added to the definitions later is compared
    // without a change here.
    for (const TDefinitionKey& key : DefinitionKeys())
      EXPECT_EQ(DefinitionKeyText(taken, key), DefinitionKeyText(fresh, key)) << id << " " << key.Name;
    EXPECT_EQ(taken.ReservedWords, fresh.ReservedWords) << id;
    EXPECT_EQ(taken.Keywords, fresh.Keywords) << id;
    // A target without a type list keeps the one loaded before, as the model does.
    EXPECT_EQ(model.Packages->DataTypes->Lines(), model.DataTypes->Lines()) << id;
  }
  // The loop compared the packages with the model's own list; this compares them with a list
  // loaded separately.
  TSLDatatypes full;
  ASSERT_TRUE(full.LoadForTarget("full"));
  EXPECT_EQ(model.Packages->DataTypes->Lines(), full.Lines());
  EXPECT_EQ(model.Packages->DataTypes->TypeNames(), full.TypeNames());
}

// The model's element lists each object under every class it is of, in list
// order, as the list's own per-class writer does.
TEST_F(DataDictionaryOps, SavedListsHoldTheObjectsOfTheirClass) {
  auto model = NewModel("full");
  // The view comes before the entities and E2 comes last, so the order of adding differs from the
  // order of the saved lists. Within one list the order of adding has to be kept.
  Add<TVELView>(*model, "V");
  auto* p = Add<TVELEntity>(*model, "P");
  Attr(p, "ID")->SetPrimaryKey(true);
  auto* c = Add<TVELEntity>(*model, "C");
  Add<TVELDomain>(*model, "D");
  Relate(*model, p, c);
  Add<TVELSubCategory>(*model, "S")->AOID = p->ID;
  Add<TVELTextArea>(*model, "T");
  Add<TVELStamp>(*model, "ST");
  Add<TVELGroupbox>(*model, "G");
  Add<TVELSequence>(*model, "Q");
  Add<TVELProcedure>(*model, "PR");
  Add<TVELRule>(*model, "R");
  Add<TVELEntity>(*model, "E2");
  // The parts are joined in the order in which the saved model writes them, so changing that order
  // makes the final comparison fail. No subcategory connection was added, yet its list is part of
  // the sequence.
  std::string lists;
  lists += model->GetXMLOfClass<TVELDomain>("DOMAINS");
  lists += model->GetXMLOfClass<TVELEntity>("ENTITIES");
  lists += model->GetXMLOfClass<TVELSubCategory>("SUBCATEGORIES");
  lists += model->GetXMLOfClass<TVELTextArea>("TEXTAREAS");
  lists += model->GetXMLOfClass<TVELGroupbox>("GROUPBOXES");
  lists += model->GetXMLOfClass<TVELStamp>("STAMPS");
  lists += model->GetXMLOfClass<TVELSequence>("SEQUENCES");
  lists += model->GetXMLOfClass<TVELProcedure>("PROCEDURES");
  lists += model->GetXMLOfClass<TVELView>("VIEWS");
  lists += model->GetXMLOfClass<TVELRelationship>("RELATIONSHIPS");
  lists += model->GetXMLOfClass<TVELSubCategoryConnection>("SUBCATEGORYCONNECTIONS");
  lists += model->GetXMLOfClass<TVELRule>("RULES");
  const std::string saved = model->SaveToXML();
  // Skips the model's own fields at the top. The search includes the line break, because the text
  // of a list begins with one.
  const std::size_t from = saved.find("\r\n<DOMAINS>");
  // A hard stop, since substr throws for a position that was not found.
  ASSERT_NE(from, std::string::npos);
  // Compares up to the end of the text, so an extra list or a missing one is noticed as well.
  EXPECT_EQ(saved.substr(from), lists + "\r\n</DATADICT>");
}
