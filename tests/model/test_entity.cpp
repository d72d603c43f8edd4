// The entity as a structure: numbering and naming of children, the primary
// key, removal of dependants, the element form, snapshots and copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "targets/zDatabaseSettings.h"
#include "zModelTestSupport.h"

namespace {

class Entity : public ::testing::Test {
protected:
  void SetUp() override {
    model_ = NewModel("full");
    entity_ = AddEntity(*model_, "Orders");
  }

  static TVELEntity* AddEntity(TVELDataDictionary& model, const std::string& name) {
    return AddNamedEntity(model, name);
  }
  TVELAttribute* Attr(const std::string& name, TVELEntity* entity = nullptr) {
    TVELAttribute* a = (entity ? entity : entity_)->AddChild<TVELAttribute>(false);
    a->Name = name;
    return a;
  }
  static std::vector<std::string> KeyNames(const TVELEntity& entity) {
    std::vector<TVELAttribute*> key;
    entity.GetPKAttributes(key);
    std::vector<std::string> names;
    for (const TVELAttribute* a : key) names.push_back(a->GetName());
    return names;
  }
  // A fresh entity of the same model that reads an element body.
  TVELEntity* Reload(const std::string& body) {
    TVELEntity* fresh = AddEntity(*model_, "Fresh");
    fresh->ReadXMLBody(body);
    return fresh;
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* entity_ = nullptr;
};

}  // namespace

TEST_F(Entity, EachChildListNumbersItsOwnChildrenAndTheKeyIsOne) {
  EXPECT_EQ(entity_->ObjectType, TVELObjectType::Entity);
  EXPECT_EQ(entity_->PKConstraint->ID, 1);
  EXPECT_EQ(entity_->PKConstraint->Kind, TVELConstraintKind::PrimaryKey);
  EXPECT_EQ(entity_->PKConstraint->Level, TVELConstraintLevel::TableConstraint);
  EXPECT_EQ(entity_->AddChild<TVELAttribute>(true)->ID, 2);
  EXPECT_EQ(entity_->AddChild<TVELIndex>(false)->ID, 2);
  EXPECT_EQ(entity_->AddChild<TVELTrigger>(true)->ID, 2);
  TVELConstraint* check = entity_->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  EXPECT_EQ(check->ID, 2);
  EXPECT_EQ(check->Kind, TVELConstraintKind::Check);
  EXPECT_EQ(entity_->AddChild<TVELAttribute>(true)->ID, 3);
  EXPECT_EQ(entity_->GetChildList(entity_->GetIndex(0)), &entity_->Indexes);
  EXPECT_EQ(entity_->GetChildList(check), &entity_->TableConstraints);
  EXPECT_EQ(entity_->GetChildList(entity_), nullptr);
}

TEST_F(Entity, NewChildrenTakeTheTargetsDefaults) {
  for (int i = 0; i < 3; ++i) entity_->AddChild<TVELAttribute>(true);
  EXPECT_EQ(Names(entity_->Attributes), (std::vector<std::string>{"Attribute_1", "Attribute_2", "Attribute_3"}));

  TVELEntity* shortNames = AddEntity(*model_, "Short");
  model_->DatabaseSettings->maxcolumnnamelength = 5;
  EXPECT_EQ(shortNames->AddChild<TVELAttribute>(true)->GetName(), "Attr1");
  model_->DatabaseSettings->maxcolumnnamelength = 0;
  EXPECT_EQ(shortNames->AddChild<TVELAttribute>(true)->GetName(), "Attribute_1");

  TVELTrigger* trigger = entity_->AddChild<TVELTrigger>(true);
  EXPECT_EQ(trigger->GetName(), "Trg_Orders1");
  EXPECT_EQ(trigger->Code, "CREATE TRIGGER %triggername%\r\n");
  EXPECT_EQ(entity_->AddChild<TVELTrigger>(false)->GetName(), "");
  EXPECT_EQ(entity_->AddChild<TVELTrigger>(true)->GetName(), "Trg_Orders2");

  // Indexes start with the first code of each of the target's lists.
  model_->DatabaseSettings->IdxTypeCodes = {"UNIQUE", "BITMAP"};
  TVELIndex* index = entity_->AddChild<TVELIndex>(true);
  EXPECT_EQ(index->IndexType, "UNIQUE");
  EXPECT_EQ(index->IndexSortOption, "");
  EXPECT_EQ(index->GetName(), "");
}

TEST_F(Entity, ChildrenAreAnnouncedAndTheirChangesPassedOn) {
  std::vector<std::string> events;
  entity_->OnChange = [&](TVELNamedObject*) { events.push_back("change"); };
  entity_->OnNameChange = [&](TVELNamedObject* s) { events.push_back("name " + s->GetName()); };
  entity_->OnChildAdded = [&](TVELNamedObject* c) { events.push_back("added " + c->GetName()); };
  entity_->OnChildRemoved = [&](TVELNamedObject* c) { events.push_back("removed " + c->GetName()); };
  TVELAttribute* a = entity_->AddChild<TVELAttribute>(true);
  a->SetName("Id");
  entity_->SetAbbreviation("ord");
  entity_->SetAbbreviation("ord");
  entity_->Attributes.DeleteObject(a);
  EXPECT_EQ(events, (std::vector<std::string>{"change", "added Attribute_1", "name Id", "change", "name Orders",
                                              "removed Id", "change"}));
}

TEST_F(Entity, TheKeyFollowsTheAttributeOrder) {
  TVELAttribute* a = Attr("A");
  TVELAttribute* b = Attr("B");
  TVELAttribute* c = Attr("C");
  entity_->SetTrackKeyChanges(true);
  entity_->AddToPrimaryKey(*c);
  entity_->AddToPrimaryKey(*a);
  entity_->AddToPrimaryKey(*b);
  entity_->AddToPrimaryKey(*b);
  EXPECT_EQ(KeyNames(*entity_), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(entity_->PKConstraint->AttributeIDs.GetCommaText(), "2,3,4");
  EXPECT_EQ(entity_->GetPropertyValue("PKAttributes"), "A, B, C");
  EXPECT_EQ(entity_->KeyChanges, (std::vector<TVELAttribute*>{c, a, b}));
  EXPECT_TRUE(entity_->ArePKAttributesOnTop());

  entity_->RemoveFromPrimaryKey(*a);
  EXPECT_EQ(KeyNames(*entity_), (std::vector<std::string>{"B", "C"}));
  EXPECT_FALSE(entity_->ArePKAttributesOnTop());
  EXPECT_EQ(entity_->KeyChanges.size(), 3u);  // each attribute once
  entity_->SetTrackKeyChanges(false);
  entity_->SetTrackKeyChanges(true);
  EXPECT_TRUE(entity_->KeyChanges.empty());

  // Moving an attribute does not reorder the key until it is synchronised.
  c->SetPropertyValue("Pos", "0");
  EXPECT_EQ(Names(entity_->Attributes), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(KeyNames(*entity_), (std::vector<std::string>{"B", "C"}));
  entity_->SyncPKAttributeOrder();
  EXPECT_EQ(KeyNames(*entity_), (std::vector<std::string>{"C", "B"}));
}

TEST_F(Entity, DeletingAnAttributeRemovesWhatRefersToIt) {
  TVELAttribute* a = Attr("A");
  TVELAttribute* b = Attr("B");
  TVELAttribute* c = Attr("C");
  entity_->AddToPrimaryKey(*a);
  entity_->AddToPrimaryKey(*b);
  TVELConstraint* onlyA = entity_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  onlyA->AttributeIDs.AddAttribute(*a);
  TVELConstraint* aAndB = entity_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  aAndB->AttributeIDs.AddAttribute(*a);
  aAndB->AttributeIDs.AddAttribute(*b);
  TVELConstraint* column = entity_->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::ColumnConstraint);
  column->AttributeIDs.AddAttribute(*a);
  column->AttributeIDs.AddAttribute(*c);
  TVELIndex* index = entity_->AddChild<TVELIndex>(false);
  index->AddColumn(a, "");
  index->AddColumn(nullptr, "UPPER(B)");
  index->AddColumn(a, "");
  TVELIndex* onlyAIndex = entity_->AddChild<TVELIndex>(false);
  onlyAIndex->AddColumn(a, "");

  entity_->Attributes.DeleteObject(a);
  EXPECT_EQ(KeyNames(*entity_), std::vector<std::string>{"B"});
  ASSERT_EQ(entity_->TableConstraints.Count(), 1);
  EXPECT_EQ(entity_->GetTableConstraint(0), aAndB);
  EXPECT_EQ(aAndB->AttributeIDs.GetCommaText(), "3");
  // The last column that referred to it goes, and an index it empties goes too.
  EXPECT_EQ(index->Columns.Count(), 2);
  EXPECT_EQ(index->GetColumn(0)->AttributeID, 2);
  EXPECT_TRUE(index->GetColumn(1)->IsExpression);
  ASSERT_EQ(entity_->Indexes.Count(), 1);
  EXPECT_EQ(entity_->Indexes.GetItem(0), index);
}

TEST_F(Entity, LastIdentifiersAreReadOrWorkedOut) {
  TVELAttribute* four = Attr("Four");
  four->SetID(4);
  TVELAttribute* nine = Attr("Nine");
  nine->SetID(9);
  std::string body = entity_->WriteXMLBody();
  long long at = 0;
  body = ReplaceValueInXML("ATTRLASTID", at, body, "-1");
  EXPECT_EQ(Reload(body)->Attributes.LastID, 9);
  at = 0;
  body = ReplaceValueInXML("ATTRLASTID", at, entity_->WriteXMLBody(), "5");
  EXPECT_EQ(Reload(body)->Attributes.LastID, 9);  // never below a child's identifier
  entity_->Attributes.LastID = 20;
  EXPECT_EQ(Reload(entity_->WriteXMLBody())->Attributes.LastID, 20);

  TVELEntity* empty = AddEntity(*model_, "Empty");
  at = 0;
  body = ReplaceValueInXML("ATTRLASTID", at, empty->WriteXMLBody(), "-1");
  EXPECT_EQ(Reload(body)->Attributes.LastID, 1);
  at = 0;
  body = ReplaceValueInXML("IDXLASTID", at, empty->WriteXMLBody(), "x");
  EXPECT_THROW(Reload(body), EVELConvertError);
}

TEST_F(Entity, DuplicatedAttributesGetFreshNamesAndIdentifiers) {
  TVELAttribute* price = Attr("Price");
  entity_->AddToPrimaryKey(*price);
  price->SetPackageName("Money");
  price->PackageItem = 2;
  price->SetDefaultValue("0");
  TVELAttribute* first = entity_->DuplicateAttribute(*price);
  TVELAttribute* second = entity_->DuplicateAttribute(*price);
  EXPECT_EQ(Names(entity_->Attributes), (std::vector<std::string>{"Price", "Price1", "Price2"}));
  EXPECT_EQ(first->ID, 3);
  EXPECT_EQ(second->ID, 4);
  EXPECT_FALSE(first->IsPrimaryKey() || second->IsPrimaryKey());
  EXPECT_EQ(second->GetDefaultValue(), "0");
  EXPECT_EQ(second->DefaultConstraint->AttributeIDs.GetCommaText(), "4");
  EXPECT_EQ(first->GetPackageName(), "");
  EXPECT_EQ(first->PackageItem, -1);
}

// Written in place into a text that holds something already, each part
// gives what its element alone would, with its own tag or the one asked for.
TEST_F(Entity, ElementsWrittenInPlaceMatchTheirOwnText) {
  TVELAttribute* id = Attr("Id");
  entity_->AddToPrimaryKey(*id);
  id->SetNotNull(true);
  TVELAttribute* price = Attr("Price");
  price->SetCheckConstraint("Price > 0");
  price->SetDefaultValue("1");
  price->Collate = "C";
  entity_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint)
      ->AttributeIDs.AddAttribute(*price);
  entity_->AddChild<TVELIndex>(true);
  const TVELNamedObject* parts[] = {entity_, id, price, price->CheckConstraint.get(), entity_->PKConstraint.get(),
                                    entity_->GetTableConstraint(0)};
  for (const TVELNamedObject* part : parts)
    for (const char* tag : {"", "TAGGED"}) {
      std::string out = "before";
      part->AppendXML(out, tag);
      EXPECT_EQ(out, "before" + part->ToXML(tag)) << part->ClassName() << " " << tag;
    }
  for (const char* tag : {"", "TAGGED"}) {
    std::string out = "before";
    price->DataType->AppendXML(out, tag);
    EXPECT_EQ(out, "before" + price->DataType->ToXML(tag)) << tag;
  }
}

TEST_F(Entity, RestoringASnapshotRemovesWhatWasAddedSince) {
  TVELAttribute* id = Attr("Id");
  entity_->AddToPrimaryKey(*id);
  entity_->SaveChildrenSnapshot();
  Attr("Added");
  entity_->AddChild<TVELIndex>(false)->AddColumn(id, "");
  entity_->RemoveFromPrimaryKey(*id);
  std::vector<std::string> removed;
  entity_->OnChildRemoved = [&](TVELNamedObject* c) { removed.push_back(c->GetName()); };
  entity_->RestoreChildrenSnapshot();
  EXPECT_EQ(Names(entity_->Attributes), std::vector<std::string>{"Id"});
  EXPECT_EQ(entity_->Indexes.Count(), 0);
  EXPECT_EQ(KeyNames(*entity_), std::vector<std::string>{"Id"});
  EXPECT_EQ(entity_->Attributes.LastID, 2);
  EXPECT_EQ(entity_->Indexes.LastID, 1);
  // The index over Id goes with Id, before Id itself is reported.
  EXPECT_EQ(removed, (std::vector<std::string>{"Added", "", "Id"}));
  EXPECT_TRUE(entity_->SnapshotText.empty());

  // Nothing changed since: the children stay the same objects.
  TVELNamedObject* same = entity_->GetAttribute(0);
  entity_->SaveChildrenSnapshot();
  entity_->RestoreChildrenSnapshot();
  EXPECT_EQ(entity_->GetAttribute(0), same);
}

TEST_F(Entity, ABuiltElementReadsBackAndWritesTheSameBytes) {
  entity_->Schema = "sales";
  entity_->Comment = "all orders";
  entity_->SetAbbreviation("ORD");
  entity_->BeginTableScript = "-- before";
  entity_->EndTableScript = "-- after";
  entity_->TableOptions = "ENGINE=x";
  TVELAttribute* id = Attr("Id");
  id->DataType->SetPropertyValue("DataType", "INTEGER");
  id->SetNotNull(true);
  id->SetCheckConstraint("Id > 0");
  id->SetDefaultValue("1");
  id->CheckConstraint->NameTemplate = "CK_%colname%";
  id->Collate = "C";
  id->SetAttributeOptions("opt");
  entity_->AddToPrimaryKey(*id);
  entity_->PKConstraint->NameTemplate = "PK_Orders";
  TVELAttribute* name = Attr("Name");
  name->Comment = "a <name> & more";
  TVELIndex* index = entity_->AddChild<TVELIndex>(false);
  index->NameTemplate = "IX_Orders";
  index->AddColumn(name, "")->SortOption = "DESC";
  index->AddColumn(nullptr, "UPPER(Name)");
  TVELTrigger* trigger = entity_->AddChild<TVELTrigger>(true);
  trigger->Code = "CREATE TRIGGER %triggername%\r\nBEGIN\r\nEND";
  TVELConstraint* check = entity_->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  check->Value = "Id < 1000";
  check->AttributeIDs.AddAttribute(*id);

  const std::string body = entity_->WriteXMLBody();
  TVELEntity* back = Reload(body);
  EXPECT_EQ(back->WriteXMLBody(), body);
  EXPECT_EQ(KeyNames(*back), std::vector<std::string>{"Id"});
  EXPECT_EQ(back->Abbreviation, "ORD");
  TVELAttribute* backId = back->GetAttribute(0);
  EXPECT_TRUE(backId->IsNotNull());
  EXPECT_EQ(backId->GetCheckConstraint(), "Id > 0");
  EXPECT_EQ(backId->GetDefaultValue(), "1");
  EXPECT_EQ(backId->NotNullConstraint->AttributeIDs.GetCommaText(), "2");
  EXPECT_EQ(back->GetIndex(0)->GetColumn(0)->GetName(), "Name");
  EXPECT_EQ(back->GetIndex(0)->GetColumn(1)->GetName(), "UPPER(Name)");
  EXPECT_EQ(back->GetTrigger(0)->Code, trigger->Code);
  EXPECT_EQ(back->GetTableConstraint(0)->Value, "Id < 1000");

  // Containers without children are left out, but ATTRIBUTES always stands.
  const std::string empty = AddEntity(*model_, "E")->WriteXMLBody();
  EXPECT_NE(empty.find("<ATTRIBUTES>"), std::string::npos);
  for (const char* tag : {"<PKCON>", "<INDEXES>", "<TRIGGERS>", "<CONSTRAINTS>", "<ABBR>", "<TABOPT>"})
    EXPECT_EQ(empty.find(tag), std::string::npos) << tag;
}

TEST_F(Entity, OwnLeavesAreNotTakenFromChildren) {
  TVELAttribute* a = Attr("A");
  a->Labels = {"Red"};
  a->ToDo = "look at it";
  a->DateModified = "2024-01-01 00:00:00";
  TVELAttribute* b = Attr("B");
  b->SetCheckConstraint("B > 0");
  b->CheckConstraint->ToDo = "check this";
  b->CheckConstraint->Labels = {"Blue"};
  TVELEntity* back = Reload(entity_->WriteXMLBody());
  EXPECT_TRUE(back->Labels.empty());
  EXPECT_TRUE(back->ToDo.empty());
  EXPECT_TRUE(back->DateModified.empty());
  EXPECT_EQ(back->GetAttribute(0)->Labels, TStringList{"Red"});
  EXPECT_EQ(back->GetAttribute(0)->ToDo, "look at it");
  EXPECT_TRUE(back->GetAttribute(1)->Labels.empty());
  EXPECT_TRUE(back->GetAttribute(1)->ToDo.empty());
  EXPECT_EQ(back->GetAttribute(1)->CheckConstraint->ToDo, "check this");
}

TEST_F(Entity, LoadFromXMLChangesNothingForTheCurrentBody) {
  TVELAttribute* a = Attr("A");
  entity_->AddChild<TVELIndex>(false)->AddColumn(a, "");
  const std::string body = entity_->WriteXMLBody();
  a->Marked = true;  // not saved: tells the same object from a reloaded one
  int events = 0;
  entity_->OnChange = [&](TVELNamedObject*) { ++events; };
  entity_->OnChildRemoved = [&](TVELNamedObject*) { ++events; };
  entity_->LoadFromXML(body);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(entity_->GetAttribute(0), a);
  EXPECT_TRUE(a->Marked);

  // Another body replaces the children with events.
  Attr("B");
  std::vector<std::string> removed;
  entity_->OnChildRemoved = [&](TVELNamedObject* c) { removed.push_back(c->GetName()); };
  entity_->TrackKeyChanges = true;
  entity_->KeyChanges.push_back(a);
  entity_->LoadFromXML(body);
  EXPECT_EQ(removed, (std::vector<std::string>{"B", "", "A"}));
  EXPECT_EQ(Names(entity_->Attributes), std::vector<std::string>{"A"});
  EXPECT_FALSE(entity_->GetAttribute(0)->Marked);
  EXPECT_TRUE(entity_->KeyChanges.empty());
  EXPECT_EQ(entity_->WriteXMLBody(), body);
}

TEST_F(Entity, CopiesKeepIdentifiersAndRaiseNoChildEvents) {
  TVELAttribute* a = Attr("A");
  a->SetID(7);
  entity_->AddToPrimaryKey(*a);
  entity_->AddChild<TVELIndex>(false)->AddColumn(a, "");
  entity_->AddChild<TVELTrigger>(true);
  entity_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint)
      ->AttributeIDs.AddAttribute(*a);
  entity_->TableOptions = "opt";
  entity_->Abbreviation = "O";
  TVELEntity* copy = AddEntity(*model_, "Copy");
  int added = 0;
  copy->OnChildAdded = [&](TVELNamedObject*) { ++added; };
  copy->AssignFrom(entity_, false);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(copy->GetName(), "Orders");
  EXPECT_EQ(copy->GetAttribute(0)->ID, 7);
  EXPECT_EQ(copy->GetAttribute(0)->Owner, copy);
  EXPECT_EQ(copy->GetIndex(0)->GetColumn(0)->GetName(), "A");
  EXPECT_EQ(copy->Triggers.Count(), 1);
  EXPECT_EQ(copy->TableConstraints.Count(), 1);
  EXPECT_EQ(KeyNames(*copy), std::vector<std::string>{"A"});
  EXPECT_EQ(copy->Attributes.LastID, entity_->Attributes.LastID);
  EXPECT_EQ(copy->TableOptions + copy->Abbreviation, "optO");
  EXPECT_EQ(copy->WriteXMLBody(), entity_->WriteXMLBody());
}

TEST_F(Entity, PropertiesByName) {
  TVELAttribute* id = Attr("Id");
  Attr("Name");
  EXPECT_EQ(entity_->GetPropertyValue("NumAttributes"), "2");
  EXPECT_EQ(entity_->GetPropertyValue("PKConstraintName"), "");
  entity_->PKConstraint->NameTemplate = "PK_Orders";
  EXPECT_EQ(entity_->GetPropertyValue("PKConstraintName"), "");  // no key attribute yet
  entity_->AddToPrimaryKey(*id);
  EXPECT_EQ(entity_->GetPropertyValue("pkconstraintname"), "PK_Orders");
  for (const char* name : {"TableOptions", "BeginTableScript", "EndTableScript", "PKConstraintOptions"}) {
    entity_->SetPropertyValue(name, std::string(name) + "!");
    EXPECT_EQ(entity_->GetPropertyValue(name), std::string(name) + "!");
  }
  EXPECT_EQ(entity_->PKConstraint->Options, "PKConstraintOptions!");
  entity_->SetPropertyValue("NumAttributes", "9");
  EXPECT_EQ(entity_->GetPropertyValue("NumAttributes"), "2");
  EXPECT_NO_THROW(entity_->ValidatePropertyValue("ObjectName", ""));

  auto poor = NewModel("poor");
  TVELEntity* other = AddEntity(*poor, "P");
  other->AddToPrimaryKey(*Attr("K", other));
  other->PKConstraint->NameTemplate = "PK_P";
  EXPECT_EQ(other->GetPropertyValue("PKConstraintName"), "");  // the target names no keys
}

TEST_F(Entity, IndexesWithExactlyTheseColumns) {
  TVELAttribute* a = Attr("A");
  TVELAttribute* b = Attr("B");
  TVELIndex* ab = entity_->AddChild<TVELIndex>(false);
  ab->AddColumn(a, "");
  ab->AddColumn(b, "");
  TVELIndex* onlyA = entity_->AddChild<TVELIndex>(false);
  onlyA->AddColumn(a, "");
  TVELIndex* expression = entity_->AddChild<TVELIndex>(false);
  expression->AddColumn(nullptr, "A");
  std::vector<TVELIndex*> found;
  entity_->FindIndexesWithColumns({a, b}, found);
  EXPECT_EQ(found, std::vector<TVELIndex*>{ab});
  EXPECT_TRUE(entity_->HasIndexWithColumns({a}));
  EXPECT_FALSE(entity_->HasIndexWithColumns({b}));
  EXPECT_FALSE(entity_->HasIndexWithColumns({b, a}));
  // A column whose attribute is gone matches nothing.
  onlyA->GetColumn(0)->AttributeID = 99;
  EXPECT_FALSE(entity_->HasIndexWithColumns({a}));
}

TEST_F(Entity, ReadingChildrenWithFreshIdentifiers) {
  Attr("A");
  Attr("B");
  const std::string text = entity_->WriteXMLBody();
  TVELEntity* target = AddEntity(*model_, "T");
  Attr("Own", target);
  target->ReadChildObjects(text, true);
  EXPECT_EQ(Names(target->Attributes), (std::vector<std::string>{"Own", "A", "B"}));
  EXPECT_EQ(target->GetAttribute(1)->ID, 3);
  EXPECT_EQ(target->GetAttribute(2)->ID, 4);
  EXPECT_EQ(target->GetAttribute(2)->NotNullConstraint->AttributeIDs.GetCommaText(), "4");
  EXPECT_EQ(target->GetAttributeNamesOfPackage(""), "Own, A, B");
}

namespace {

// A damaged text may give two attributes one identifier; the model numbers
// the second anew after reading, and the key must not have named it twice
// by then, or the next load would read a different key.
TEST_F(Entity, AKeyNamesAnAttributeOnceWhenTwoShareItsIdentifier) {
  TVELAttribute* a = Attr("A");
  TVELAttribute* b = Attr("B");
  a->SetID(2);
  b->SetID(2);
  entity_->AddToPrimaryKey(*a);
  TVELEntity* fresh = Reload(entity_->WriteXMLBody());
  EXPECT_EQ(fresh->PKConstraint->AttributeIDs.Items(), TStringList{"2"});
}

}  // namespace
