/*
 * Checks how chosen differences are applied to a target model: the order of the steps, what the
 * target may keep of its own, and what must be as before when the merge ends. TMergeCase joins two
 * models, a merger and a difference list that is filled by hand through Tick, so no comparison
 * runs here. Entries refer to objects by identifier, which is why Twin puts an object into the
 * other model under the same one. Where a test adds new source objects later, it first raises the
 * source's LastID to the target's so that the new identifiers are free in both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compare/zDDMerger.h"
#include "model/zDomain.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"

namespace {

using S = TVELDifferenceStatus;
using T = TVELObjectType;

struct TMergeCase {
  std::unique_ptr<TVELDataDictionary> target = NewModel("full");
  std::unique_ptr<TVELDataDictionary> source = NewModel("full");
  TFixtureTargetsScope targets;  // the merger's copy loads its target again
  TVELDifferences differences;
  TVELDDMerger merger;

  // Both keep options start switched off, so a test turns on just the one it is about.
  TMergeCase() {
    merger.Target = target.get();
    merger.Source = source.get();
    merger.KeepModelProperties = false;
    merger.KeepDomains = false;
  }
  // Fills in only the identifier, type, status and selection; the names stay empty. The object
  // must be a database object because of the unchecked cast. The list owns the entry, and the
  // returned pointer lets a test alter it.
  TVELDifference* Tick(const TVELNamedObject& object, S status, bool selected = true) {
    auto* difference = differences.Add(std::make_unique<TVELDifference>(&differences));
    difference->ObjectID = object.ID;
    difference->ObjectType = static_cast<const TVELDatabaseObject&>(object).ObjectType;
    difference->Status = status;
    difference->Selected = selected;
    return difference;
  }
  void Merge() { merger.ApplyDifferences(differences); }
};

// The object of the same identifier made in the other model too.
template <class O>
O* Twin(TVELDataDictionary& model, const O& object) {
  auto copy = std::make_unique<O>(&model);
  copy->AssignFrom(&object, false);
  return model.Add(std::move(copy));
}

}  // namespace

// Lower numbers are applied first. Deletions run in the opposite direction to additions: a domain
// is added at 1, before a view at 12, but deleted at 25, after the entities at 23 that may use it.
// Rules and unchanged entries share 100.
TEST(DDMerger, PriorityOrdersAdditionsAndChangesBeforeDeletions) {
  EXPECT_EQ(MergePriority(T::Domain, S::RightOnly), 1);
  EXPECT_EQ(MergePriority(T::View, S::Changed), 12);
  EXPECT_EQ(MergePriority(T::Entity, S::LeftOnly), 23);
  EXPECT_EQ(MergePriority(T::Domain, S::LeftOnly), 25);
  EXPECT_EQ(MergePriority(T::Rule, S::Changed), 100);
  EXPECT_EQ(MergePriority(T::Entity, S::Unchanged), 100);
}

TEST(DDMerger, LeftOnlyEntityGoesBeforeItsDomainWhichKeepDomainsKeeps) {
  for (const bool keepDomains : {true, false}) {
    SCOPED_TRACE(keepDomains);
    TMergeCase c;
    auto* domain = AddTopObject<TVELDomain>(*c.target, "MONEY");
    TVELEntity* entity = AddNamedEntity(*c.target, "T");
    // The column uses the domain, so the entity has to be deleted first.
    AddTypedAttribute(*entity, "AMOUNT", "INTEGER")->DomainID = domain->ID;
    auto* other = AddTopObject<TVELView>(*c.target, "V");
    const int32_t domainID = domain->ID;
    c.Tick(*domain, S::LeftOnly);
    c.Tick(*other, S::Unchanged);
    c.Tick(*entity, S::LeftOnly);
    c.merger.KeepDomains = keepDomains;
    c.Merge();
    // Three entries were ticked, but the unchanged view is dropped. The entity comes first
    // although it was ticked last, and the domain counts as chosen even when KeepDomains leaves it
    // in the model.
    ASSERT_EQ(c.merger.Chosen().size(), 2u);
    EXPECT_EQ(c.merger.Chosen()[0]->ObjectType, T::Entity);
    EXPECT_EQ(c.target->FindByName("T"), nullptr);
    EXPECT_EQ(c.target->FindByID(domainID) != nullptr, keepDomains);
  }
}

// No relationship is ticked; they come and go with their child entity. C has no relationship in
// the source, so merging it removes R_OLD, and the new N brings R_NEW along. With
// SkipRelationships neither happens.
TEST(DDMerger, RelationshipsFollowTheirChildEntity) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    TMergeCase c;
    AppContext().Relationships.FKPropagateOnDelete = true;
    // Target: P -> C by R_OLD. Source: P -> C by R_NEW only, and a new entity N child of P.
    TVELEntity* p = AddNamedEntity(*c.target, "P");
    TVELAttribute* key = AddTypedAttribute(*p, "ID", "INTEGER");
    p->AddToPrimaryKey(*key);
    TVELEntity* child = AddNamedEntity(*c.target, "C");
    TVELAttribute* fk = AddTypedAttribute(*child, "P_ID", "INTEGER");
    Twin(*c.source, *p);
    Twin(*c.source, *child);
    TVELRelationship* old = AddRelationshipBetween(*c.target, p, child, TVELRelationshipType::NonIdentifying, "R_OLD");
    old->AddPair(key->ID, fk->ID);
    // R_OLD was numbered in the target only. Without this line the source could give the same
    // identifier to N or R_NEW.
    c.source->LastID = c.target->LastID;
    TVELEntity* added = AddNamedEntity(*c.source, "N");
    // The parent passed in is the target's P, which has the same identifier as its twin in the
    // source.
    const int32_t newID =
        AddRelationshipBetween(*c.source, p, added, TVELRelationshipType::NonIdentifying, "R_NEW")->ID;
    const int32_t oldID = old->ID;
    c.Tick(*child, S::Changed);
    c.Tick(*added, S::RightOnly);
    c.merger.SkipRelationships = skip;
    c.Merge();
    // The merge must hand the preference back as it found it, although it does not act on it when
    // it removes R_OLD.
    EXPECT_TRUE(AppContext().Relationships.FKPropagateOnDelete);
    ASSERT_NE(c.target->FindByName("N"), nullptr);
    EXPECT_EQ(c.target->FindByID(oldID) != nullptr, skip);
    EXPECT_EQ(c.target->FindByID(newID) != nullptr, !skip);
    // The foreign key stays although the preference asks to take it along.
    auto* merged = static_cast<TVELEntity*>(c.target->FindByName("C"));
    EXPECT_NE(merged->Attributes.FindByName("P_ID"), nullptr);
  }
}

TEST(DDMerger, KeepModelPropertiesKeepsTheTargetsOwnTexts) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    TMergeCase c;
    TVELEntity* source = AddNamedEntity(*c.source, "T");
    TVELAttribute* sourceColumn = AddTypedAttribute(*source, "A", "INTEGER");
    auto* sourceIndex = source->AddChild<TVELIndex>(false);
    sourceIndex->Name = "IX";
    sourceIndex->AddColumn(sourceColumn, "");
    source->AddChild<TVELTrigger>(false)->Name = "TR";
    AddTypedAttribute(*source, "NEW_COLUMN", "INTEGER");
    source->Comment = "from the database";

    // The twin shares identifiers with the source at every level. Removing NEW_COLUMN and then
    // marking only the target leaves a column to bring in and texts that exist on one side only.
    TVELEntity* target = Twin(*c.target, *source);
    target->Attributes.DeleteObject(target->Attributes.FindByName("NEW_COLUMN"));
    target->Comment = "";
    target->Abbreviation = "TT";
    target->BeginTableScript = "-- begin";
    target->EndTableScript = "-- end";
    auto mark = [](TVELNamedObject& object, const std::string& text) {
      object.ToDo = text + " to do";
      object.Labels = {text + " label"};
      object.ExtraProps.SetValue("ep_owner", text);
      static_cast<TVELDatabaseObject&>(object).Note = text + " note";
    };
    mark(*target, "entity");
    mark(*target->Attributes.GetItem(0), "column");
    mark(*target->Indexes.GetItem(0), "index");
    mark(*target->Triggers.GetItem(0), "trigger");
    c.Tick(*target, S::Changed);
    c.merger.KeepModelProperties = keep;
    c.Merge();
    auto* merged = static_cast<TVELEntity*>(c.target->FindByName("T"));
    // The comment and the new column come from the source in both runs; the option protects only
    // the texts checked below.
    EXPECT_EQ(merged->Comment, "from the database");
    EXPECT_EQ(merged->Attributes.Count(), 2);
    EXPECT_EQ(merged->Abbreviation, keep ? "TT" : "");
    EXPECT_EQ(merged->BeginTableScript, keep ? "-- begin" : "");
    EXPECT_EQ(merged->EndTableScript, keep ? "-- end" : "");
    const std::vector<std::pair<TVELNamedObject*, std::string>> kept = {
        {merged, "entity"},
        {merged->Attributes.GetItem(0), "column"},
        {merged->Indexes.GetItem(0), "index"},
        {merged->Triggers.GetItem(0), "trigger"}};
    // With the option off, the source's empty values replace the marks on the entity and on its
    // column, index and trigger alike.
    for (const auto& [object, text] : kept) {
      SCOPED_TRACE(text);
      EXPECT_EQ(object->ToDo, keep ? text + " to do" : "");
      EXPECT_EQ(object->Labels, keep ? TStringList{text + " label"} : TStringList{});
      EXPECT_EQ(object->ExtraProps.GetValue("ep_owner"), keep ? text : "");
      EXPECT_EQ(static_cast<TVELDatabaseObject*>(object)->Note, keep ? text + " note" : "");
    }
  }
}

// The source column has no domain, shown by -1. With KeepDomains the target's link comes back when
// the source type is still INTEGER, but not when it has become VARCHAR, which no longer fits the
// domain.
TEST(DDMerger, KeepDomainsRestoresALinkOnlyForTheSameType) {
  for (const char* sourceType : {"INTEGER", "VARCHAR"}) {
    SCOPED_TRACE(sourceType);
    TMergeCase c;
    auto* domain = AddTopObject<TVELDomain>(*c.target, "CODE");
    domain->DataType->SetPropertyValue("DataType", "INTEGER");
    TVELEntity* target = AddNamedEntity(*c.target, "T");
    TVELAttribute* column = AddTypedAttribute(*target, "A", "INTEGER");
    column->DomainID = domain->ID;
    c.source->LastID = c.target->LastID;
    TVELEntity* source = Twin(*c.source, *target);
    source->Attributes.GetItem(0)->DomainID = -1;
    source->Attributes.GetItem(0)->DataType->SetPropertyValue("DataType", sourceType);
    c.Tick(*target, S::Changed);
    c.merger.KeepDomains = true;
    c.Merge();
    auto* merged = static_cast<TVELEntity*>(c.target->FindByName("T"));
    EXPECT_EQ(merged->Attributes.GetItem(0)->DomainID == domain->ID, std::string(sourceType) == "INTEGER");
  }
}

TEST(DDMerger, CodeObjectsKeepPreservedSectionsAndRulesMergeToo) {
  TMergeCase c;
  auto* view = AddTopObject<TVELView>(*c.target, "V");
  view->Code = "SELECT 1{$IFDEF PRESERVE} -- mine{$ENDIF PRESERVE}";
  auto* rule = AddTopObject<TVELRule>(*c.target, "RL");
  rule->Code = "CHECK (VALUE > 0)";
  auto* plain = AddTopObject<TVELProcedure>(*c.target, "P");
  plain->Code = "old body";
  Twin(*c.source, *view)->Code = "SELECT 2";
  Twin(*c.source, *rule)->Code = "CHECK (VALUE >= 0)";
  Twin(*c.source, *plain)->Code = "new body";
  // The view has a preserved section, while the rule and the procedure have none, so one merge
  // shows both ways of handling code.
  for (const TVELNamedObject* object : {static_cast<TVELNamedObject*>(view), static_cast<TVELNamedObject*>(rule),
                                        static_cast<TVELNamedObject*>(plain)})
    c.Tick(*object, S::Changed);
  c.merger.KeepPreservedSections = true;
  c.merger.ChangedObjectsLabel = "changed";
  c.Merge();
  // The source's code comes first, followed by the whole old code, not just its preserved part,
  // wrapped in a numbered section. Code without such a section is simply replaced.
  EXPECT_EQ(view->Code, "SELECT 2{$IFDEF PRESERVE_1}\r\nSELECT 1{$IFDEF PRESERVE} -- mine{$ENDIF PRESERVE}\r\n"
                        "{$ENDIF PRESERVE_1}\r\n");
  EXPECT_EQ(rule->Code, "CHECK (VALUE >= 0)");
  EXPECT_EQ(plain->Code, "new body");
  for (const TVELNamedObject* object : {static_cast<TVELNamedObject*>(view), static_cast<TVELNamedObject*>(rule)})
    EXPECT_EQ(object->Labels, TStringList{"changed"});
}

TEST(DDMerger, LabelsSchemaRenamesAndLastID) {
  TMergeCase c;
  TVELEntity* changed = AddNamedEntity(*c.target, "CHANGED");
  TVELEntity* removed = AddNamedEntity(*c.target, "REMOVED");
  Twin(*c.source, *changed)->Comment = "new";
  c.source->LastID = c.target->LastID;
  auto* addedEntity = AddTopObject<TVELEntity>(*c.source, "ADDED", "dbo");
  auto* addedArea = AddTopObject<TVELTextArea>(*c.source, "AREA");
  c.Tick(*changed, S::Changed);
  c.Tick(*removed, S::LeftOnly);
  c.Tick(*addedEntity, S::RightOnly);
  c.Tick(*addedArea, S::RightOnly);
  // A second entry for the same object, but not selected. The object must still end up with a
  // single label.
  c.Tick(*changed, S::Changed, false);
  c.merger.NewObjectsLabel = "new";
  c.merger.ChangedObjectsLabel = "changed";
  // The target's schema comes first and the source's second, so ADDED arrives from dbo and ends up
  // in sales.
  c.merger.SchemaRenames.Add("sales", "dbo");
  // Higher than any identifier used here, so the merge must not lower it to the source's value.
  c.target->LastID = 1000;
  c.Merge();
  EXPECT_EQ(c.target->LastID, 1000);
  EXPECT_EQ(c.target->FindByName("REMOVED"), nullptr);
  auto* added = static_cast<TVELEntity*>(c.target->FindByName("ADDED"));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Schema, "sales");
  EXPECT_EQ(added->Labels, TStringList{"new"});
  EXPECT_EQ(changed->Labels, TStringList{"changed"});
  EXPECT_EQ(changed->Comment, "new");
  // The text area is new as well, but it gets no label, unlike the entity.
  EXPECT_TRUE(c.target->FindByName("AREA")->Labels.empty());
}

TEST(DDMerger, PreferenceComesBackWhenTheMergeFails) {
  TMergeCase c;
  AppContext().Relationships.FKPropagateOnDelete = true;
  // An object no model class makes: copying it into the target raises.
  auto* stranger = c.source->Add(std::make_unique<TVELDifference>(c.source.get()));
  stranger->ID = 7;
  // The entry takes its type from a real view and is then pointed at identifier 7, so the merge
  // tries to add the stranger as if it were a view.
  TVELDifference* difference = c.Tick(*AddTopObject<TVELView>(*c.source, "V"), S::RightOnly);
  difference->ObjectID = 7;
  EXPECT_THROW(c.Merge(), EVELError);
  // The preference has to be restored on the way out through the exception too, or one failed
  // merge would change how later deletions behave.
  EXPECT_TRUE(AppContext().Relationships.FKPropagateOnDelete);
}
