// Preparing a model copy for generation, the options a target's gaps imply,
// and the flag resets of generation and comparison runs.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "elements/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zIndex.h"
#include "model/zPrepareOptions.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

namespace O = PrepareOptions;

std::set<std::string> Keys(const TVELSettingsList& options) {
  std::set<std::string> keys;
  for (int i = 0; i < options.Count(); ++i)
    keys.insert(options.GetName(i) + "=" + options.GetValue(options.GetName(i)));
  return keys;
}

// ---- Options from a target's gaps ------------------------------------------------------------

TEST(UnsupportedFeatureOptions, OnlySetKeysTheTargetNeeds) {
  TFixtureTargetsScope scope;
  auto full = NewModel("full");
  TVELSettingsList options;
  options.SetValue(O::DONOTUSEVIEWS, "1");
  AddUnsupportedFeatureOptions(options, *full->DatabaseSettings);
  EXPECT_EQ(Keys(options), (std::set<std::string>{"DONOTUSEVIEWS=1", "CHANGETEXTFORMAT=1"}));

  auto poor = NewModel("poor");
  options.Clear();
  AddUnsupportedFeatureOptions(options, *poor->DatabaseSettings);
  std::set<std::string> expected;
  for (const char* key :
       {O::CHANGETEXTFORMAT, O::DONOTUSEFOREIGNKEYS, O::DONOTUSETABLESCRIPTS, O::DONOTUSETABLEOPTIONS,
        O::DONOTUSECOLLATIONS, O::CONVERTDOMAINS, O::DONOTUSEINDEXOPTIONS, O::DONOTUSEPKCONNAMES,
        O::DONOTUSEFKCONNAMES, O::DONOTUSECHECKCONNAMES, O::DONOTUSEUNIQUECONNAMES, O::DONOTUSENOTNULLCONNAMES,
        O::DONOTUSEDEFAULTCONNAMES, O::DONOTUSECONSTRAINTOPTIONS, O::DONOTUSECOMMENTS, O::DONOTUSESCHEMANAMES,
        O::DONOTUSEVIEWS, O::DONOTUSEPROCEDURES, O::DONOTUSERULES, O::DONOTUSESEQUENCES})
    expected.insert(std::string(key) + "=1");
  EXPECT_EQ(Keys(options), expected);

  // A key the user switched off stays off only where the target has the feature.
  options.Clear();
  options.SetValue(O::DONOTUSEVIEWS, "0");
  options.SetValue(O::DONOTUSETRIGGERS, "1");
  AddUnsupportedFeatureOptions(options, *full->DatabaseSettings);
  EXPECT_EQ(Keys(options), (std::set<std::string>{"DONOTUSEVIEWS=0", "DONOTUSETRIGGERS=1", "CHANGETEXTFORMAT=1"}));
}

TEST(AdjustDataTypeForTarget, LowerCasesMaxOnlyForTheExactIdPrefix) {
  TFixtureTargetsScope scope;
  struct Case {
    const char* target;
    const char* length;
    const char* expected;
  };
  for (const Case& c : {Case{"mssqlserver2005", "Max", "max"}, Case{"mssqlserver2005", "MAX", "max"},
                        Case{"mssqlserver2005", "200", "200"}, Case{"MSSQLSERVER2005", "Max", "Max"},
                        Case{"full", "Max", "Max"}}) {
    SCOPED_TRACE(std::string(c.target) + " " + c.length);
    TVELDataDictionary model;
    model.SetTargetDBMS(c.target);
    TVELDataType dataType(&model);
    dataType.Length = c.length;
    model.AdjustDataTypeForTarget(dataType);
    EXPECT_EQ(dataType.Length, c.expected);
  }
}

// ---- Preparation -----------------------------------------------------------------------------

class Preparation : public ::testing::Test {
protected:
  void SetUp() override {
    AppContext().Relationships = TVELRelationshipSettings{};
    model_ = std::make_unique<TVELDataDictionary>();
    model_->SetTargetDBMS(target_);

    model_->AddObject<TVELTextArea>(true);
    model_->AddObject<TVELStamp>(true);
    model_->AddObject<TVELGroupbox>(true);

    domain_ = model_->AddObject<TVELDomain>(true);
    domain_->SetDefaultValue("0");
    domain_->Collate = "D_COLL";
    domain_->DataType->SetCharacterSet("D_CS");

    parent_ = model_->AddObject<TVELEntity>(true);
    parent_->SetName("Parent");
    parent_->Selected = true;
    parent_->Comment = "parent comment";
    TVELAttribute* key = parent_->AddChild<TVELAttribute>(true);
    key->SetPrimaryKey(true);
    linked_ = parent_->AddChild<TVELAttribute>(true);
    linked_->SetDomainID(domain_->ID);
    linked_->SetDefaultValue("5");
    linked_->SetNullability("NOT NULL");
    dangling_ = parent_->AddChild<TVELAttribute>(true);
    dangling_->DomainID = 999;
    dangling_->SetDefaultValue("7");
    dangling_->Collate = "A_COLL";
    index_ = parent_->AddChild<TVELIndex>(true);
    index_->AddColumn(key, "");
    indexName_ = index_->GetName();
    blankTrigger_ = parent_->AddChild<TVELTrigger>(true);
    blankTrigger_->Code = " \r\n ";
    trigger_ = parent_->AddChild<TVELTrigger>(true);
    trigger_->Code = "SELECT '--' FROM X; -- explained\r\n\r\nEND";

    child_ = model_->AddObject<TVELEntity>(true);
    child_->SetName("Child");
    child_->Selected = true;
    relationship_ = model_->AddObject<TVELRelationship>(true);
    relationship_->ParentObjectID = parent_->ID;
    relationship_->ChildObjectID = child_->ID;
    relationship_->CreateMissingFKAttributes();
    relationship_->FKConstraint->Selected = true;
    fkAttributes_ = child_->Attributes.Count();

    sequence_ = model_->AddObject<TVELSequence>(true);
    sequence_->Seed = 5;
    model_->AddObject<TVELProcedure>(true)->Code = "  ";
    model_->AddObject<TVELView>(true)->Code = "";
    view_ = model_->AddObject<TVELView>(true);
    view_->Code = "CREATE VIEW V AS\r\n\r\nSELECT 1 -- one";
    viewCode_ = view_->Code;
  }
  void TearDown() override { AppContext().Relationships = TVELRelationshipSettings{}; }

  void Prepare(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [key, value] : values) options_.SetValue(key, value);
    model_->PrepareForGeneration(&options_, AppContext().Relationships);
  }
  int CountOfType(TVELObjectType type) const {
    int n = 0;
    for (const TVELNamedObject* object : *model_)
      if (static_cast<const TVELDatabaseObject*>(object)->ObjectType == type) ++n;
    return n;
  }
  bool Contains(const TVELNamedObject* object) const { return model_->IndexOf(object) >= 0; }

  std::string target_ = "full";
  TFixtureTargetsScope scope_;
  std::unique_ptr<TVELDataDictionary> model_;
  TVELSettingsList options_;
  TVELDomain* domain_ = nullptr;
  TVELEntity* parent_ = nullptr;
  TVELEntity* child_ = nullptr;
  TVELAttribute* linked_ = nullptr;
  TVELAttribute* dangling_ = nullptr;
  TVELIndex* index_ = nullptr;
  std::string indexName_;
  TVELTrigger* blankTrigger_ = nullptr;
  TVELTrigger* trigger_ = nullptr;
  TVELRelationship* relationship_ = nullptr;
  int fkAttributes_ = 0;
  TVELSequence* sequence_ = nullptr;
  TVELView* view_ = nullptr;
  std::string viewCode_;
};

TEST_F(Preparation, EmptyOptionsDoOnlyTheAlwaysSteps) {
  Prepare({});
  for (TVELObjectType type : {TVELObjectType::TextArea, TVELObjectType::Stamp, TVELObjectType::Groupbox})
    EXPECT_EQ(CountOfType(type), 0);
  EXPECT_EQ(CountOfType(TVELObjectType::Procedure), 0);
  EXPECT_EQ(CountOfType(TVELObjectType::View), 1);
  EXPECT_EQ(parent_->Triggers.Count(), 1);
  EXPECT_EQ(parent_->Triggers.GetObject(0), trigger_);

  for (const TVELNamedObject* object : parent_->Attributes)
    EXPECT_EQ(static_cast<const TVELAttribute*>(object)->GetNullability(), "");
  EXPECT_EQ(linked_->GetDefaultValue(), "");
  EXPECT_EQ(linked_->DomainID, domain_->ID);
  EXPECT_EQ(dangling_->DomainID, -1);
  EXPECT_EQ(dangling_->GetDefaultValue(), "7");

  EXPECT_EQ(index_->NameTemplate, indexName_);
  EXPECT_EQ(relationship_->NameTemplate, relationship_->GetName());
  for (const TVELConstraint* constraint : parent_->GetAllConstraints())
    EXPECT_EQ(constraint->NameTemplate, constraint->GetName());

  // Untouched: what only an option changes.
  EXPECT_TRUE(Contains(domain_) && Contains(sequence_) && Contains(relationship_));
  EXPECT_EQ(child_->Attributes.Count(), fkAttributes_);
  EXPECT_TRUE(relationship_->FKConstraint->Selected);
  EXPECT_EQ(sequence_->Seed, 5);
  EXPECT_EQ(view_->Code, viewCode_);
  EXPECT_EQ(trigger_->Code, "SELECT '--' FROM X; -- explained\r\n\r\nEND");
  EXPECT_EQ(domain_->Collate, "D_COLL");
  EXPECT_EQ(dangling_->Collate, "A_COLL");
  EXPECT_EQ(parent_->Comment, "parent comment");
  EXPECT_EQ(parent_->GetName(), "Parent");

  EXPECT_FALSE(model_->Preparing);
  EXPECT_TRUE(AppContext().Relationships.FKPropagateOnDelete);
}

TEST_F(Preparation, ExplicitNullability) {
  Prepare({{O::USEEXPLICITNULLABILITY, "1"}});
  for (const TVELNamedObject* object : parent_->Attributes)
    EXPECT_EQ(static_cast<const TVELAttribute*>(object)->GetNullability(), "NULL");
}

TEST_F(Preparation, OptionsAreOnOnlyForExactlyOne) {
  Prepare({{O::USEEXPLICITNULLABILITY, "yes"}, {O::DONOTUSEVIEWS, "Yes"}, {O::DONOTUSECOMMENTS, " 1"}});
  EXPECT_EQ(linked_->GetNullability(), "");
  EXPECT_TRUE(Contains(view_));
  EXPECT_EQ(parent_->Comment, "parent comment");
}

TEST_F(Preparation, ConvertDomainsLeavesNoDomainAndNoLink) {
  Prepare({{O::CONVERTDOMAINS, "1"}});
  EXPECT_EQ(CountOfType(TVELObjectType::Domain), 0);
  TVELObjectRefs attributes;
  model_->GetAllAttributes(attributes);
  for (const TVELNamedObject* object : attributes) EXPECT_EQ(static_cast<const TVELAttribute*>(object)->DomainID, -1);
  EXPECT_EQ(linked_->DataType->CharacterSet, "D_CS");
}

TEST_F(Preparation, NoForeignKeysKeepsRelationshipsAndTheirAttributes) {
  Prepare({{O::DONOTUSEFOREIGNKEYS, "1"}, {O::DONOTUSEVIEWS, "1"}});
  EXPECT_TRUE(Contains(relationship_));
  EXPECT_FALSE(relationship_->FKConstraint->Selected);
  EXPECT_EQ(child_->Attributes.Count(), fkAttributes_);
  EXPECT_EQ(CountOfType(TVELObjectType::View), 0);
}

TEST_F(Preparation, ForeignKeysOfUnselectedEntitiesAreUnselected) {
  child_->Selected = false;
  Prepare({});
  EXPECT_FALSE(relationship_->FKConstraint->Selected);
}

TEST_F(Preparation, KindsSwitchedOffAreDeleted) {
  model_->AddObject<TVELRule>(true)->Code = "CREATE RULE R";
  model_->AddObject<TVELProcedure>(true)->Code = "CREATE PROCEDURE P";
  Prepare({{O::DONOTUSEVIEWS, "1"}, {O::DONOTUSEPROCEDURES, "1"}, {O::DONOTUSERULES, "1"},
           {O::DONOTUSESEQUENCES, "1"}});
  for (TVELObjectType type :
       {TVELObjectType::View, TVELObjectType::Procedure, TVELObjectType::Rule, TVELObjectType::Sequence})
    EXPECT_EQ(CountOfType(type), 0) << static_cast<int>(type);
  EXPECT_TRUE(Contains(parent_) && Contains(relationship_));
}

TEST_F(Preparation, CommentsInCodeGoAndLiteralsStay) {
  Prepare({{O::DONOTUSECOMMENTSINCODE, "1"}, {O::DONOTUSEEMPTYLINES, "1"}});
  EXPECT_EQ(trigger_->Code.find("explained"), std::string::npos);
  EXPECT_NE(trigger_->Code.find("SELECT '--' FROM X;"), std::string::npos);
  EXPECT_EQ(trigger_->Code.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(view_->Code.find("one"), std::string::npos);
  EXPECT_NE(view_->Code.find("SELECT 1"), std::string::npos);
}

TEST_F(Preparation, CharacterSetsCollationsCommentsSchemasAndSeeds) {
  parent_->Schema = "S";
  linked_->Comment = "column comment";
  index_->Comment = "index comment";
  Prepare({{O::DONOTUSECHARSETS, "1"},
           {O::DONOTUSECOLLATIONS, "1"},
           {O::DONOTUSECOMMENTS, "1"},
           {O::DONOTUSESCHEMANAMES, "1"},
           {O::DONOTUSESEQUENCESEED, "1"}});
  EXPECT_EQ(domain_->DataType->CharacterSet, "");
  EXPECT_EQ(domain_->Collate, "");
  EXPECT_EQ(dangling_->Collate, "");
  EXPECT_EQ(parent_->Comment, "");
  EXPECT_EQ(linked_->Comment, "");
  EXPECT_EQ(index_->Comment, "");
  EXPECT_EQ(parent_->Schema, "");
  EXPECT_EQ(sequence_->Seed, 0);
}

TEST_F(Preparation, TriggersOff) {
  Prepare({{O::DONOTUSETRIGGERS, "1"}});
  EXPECT_EQ(parent_->Triggers.Count(), 0);
}

TEST_F(Preparation, ConstraintNamesAndDefaults) {
  linked_->DefaultConstraint->Value = "5";
  // A key named through its plain name loses it as a templated one does.
  relationship_->FKConstraint->Name = "FK_PLAIN";
  relationship_->FKConstraint->UseNameTemplate = false;
  Prepare({{O::DONOTUSEPKCONNAMES, "1"}, {O::DONOTUSEFKCONNAMES, "1"}, {O::DONOTUSEDEFAULTS, "1"}});
  EXPECT_EQ(parent_->PKConstraint->NameTemplate, "");
  EXPECT_EQ(relationship_->FKConstraint->NameTemplate, "");
  EXPECT_EQ(relationship_->FKConstraint->GetName(), "");
  EXPECT_EQ(linked_->DefaultConstraint->Value, "");
}

TEST_F(Preparation, GlobalPrefix) {
  Prepare({{O::GLOBALPREFIX, "  "}});
  EXPECT_EQ(parent_->GetName(), "Parent");

  // "full" prefixes entities, sequences and views.
  SetUp();
  const std::string sequenceName = sequence_->GetName();
  Prepare({{O::GLOBALPREFIX, " PRE_ "}});
  EXPECT_EQ(parent_->GetName(), "PRE_Parent");
  EXPECT_EQ(sequence_->GetName(), "PRE_" + sequenceName);
}

TEST_F(Preparation, GlobalPrefixOnlyForTheTargetsKinds) {
  target_ = "collate";
  SetUp();
  const std::string viewName = view_->GetName();
  Prepare({{O::GLOBALPREFIX, "PRE_"}});
  EXPECT_EQ(parent_->GetName(), "PRE_Parent");
  EXPECT_EQ(child_->GetName(), "PRE_Child");
  EXPECT_EQ(view_->GetName(), viewName);
}

TEST_F(Preparation, TextFormatOfTheTarget) {
  Prepare({{O::CHANGETEXTFORMAT, "1"}});
  EXPECT_EQ(parent_->GetName(), "PARENT");
}

TEST_F(Preparation, WithoutOptionListRaises) {
  EXPECT_EQ(ErrorOf([&] { model_->PrepareForGeneration(nullptr, TVELRelationshipSettings{}); }),
            "Prepare options in prepare procedure may not be nil.");
  EXPECT_FALSE(model_->Preparing);
}

// The copy follows the settings it is handed, with propagation off while it
// is prepared, also when the preparation fails; the application's settings,
// which an open window may be using, are neither read nor written.
TEST_F(Preparation, TheCopyFollowsTheGivenPolicyAndLeavesTheApplicationsAlone) {
  for (bool propagate : {true, false}) {
    SCOPED_TRACE(propagate);
    AppContext().Relationships.FKPropagateOnDelete = true;
    TVELRelationshipSettings policy;
    policy.FKPropagateOnDelete = propagate;
    policy.FKAttributeNameTemplate = "REF_%columnname%";
    bool seenPreparing = false, seenPropagate = true, seenApplication = false;
    model_->OnListChange = [&](TVELNamedObject*) {
      seenPreparing = model_->Preparing;
      seenPropagate = model_->RelationshipSettings().FKPropagateOnDelete;
      seenApplication = AppContext().Relationships.FKPropagateOnDelete;
      throw EVELError("handler failed");
    };
    EXPECT_EQ(ErrorOf([&] { model_->PrepareForGeneration(&options_, policy); }), "handler failed");
    EXPECT_TRUE(seenPreparing);
    EXPECT_FALSE(seenPropagate);
    EXPECT_TRUE(seenApplication);
    EXPECT_FALSE(model_->Preparing);
    EXPECT_EQ(model_->RelationshipSettings().FKPropagateOnDelete, propagate);
    EXPECT_EQ(model_->RelationshipSettings().FKAttributeNameTemplate, "REF_%columnname%");
    EXPECT_TRUE(AppContext().Relationships.FKPropagateOnDelete);
    EXPECT_EQ(AppContext().Relationships.FKAttributeNameTemplate, "%columnname%");
  }
}

// ---- Flag resets -------------------------------------------------------------------------------

TEST_F(Preparation, ResetsReachEveryObjectAndClearCommentsTheListedOnes) {
  TVELObjectRefs all;
  model_->GetAllObjects(all);
  bool hasConstraint = false;
  for (TVELNamedObject* object : all) {
    auto* o = static_cast<TVELDatabaseObject*>(object);
    hasConstraint = hasConstraint || dynamic_cast<TVELConstraint*>(o) != nullptr;
    o->GenerationState = 2;
    o->CommentState = 1;
    o->Changed = o->Removed = o->Added = o->Moved = o->Shifted = true;
    o->Comment = "c";
  }
  ASSERT_TRUE(hasConstraint);

  model_->ResetGenerationFlags();
  for (TVELNamedObject* object : all) {
    auto* o = static_cast<TVELDatabaseObject*>(object);
    EXPECT_EQ(o->GenerationState, 0) << o->ClassName();
    EXPECT_EQ(o->CommentState, 0) << o->ClassName();
    EXPECT_TRUE(o->Changed && o->Removed && o->Added && o->Moved && o->Shifted);
  }
  model_->ResetChangeFlags();
  for (TVELNamedObject* object : all) {
    auto* o = static_cast<TVELDatabaseObject*>(object);
    EXPECT_FALSE(o->Changed || o->Removed || o->Added || o->Moved || o->Shifted) << o->ClassName();
  }

  model_->ClearComments();
  for (TVELNamedObject* object : all) {
    auto* o = static_cast<TVELDatabaseObject*>(object);
    const bool cleared = model_->IndexOf(o) >= 0 || dynamic_cast<TVELAttribute*>(o) != nullptr ||
                         dynamic_cast<TVELTrigger*>(o) != nullptr || dynamic_cast<TVELIndex*>(o) != nullptr;
    EXPECT_EQ(o->Comment, cleared ? "" : "c") << o->ClassName();
  }
}

}  // namespace
