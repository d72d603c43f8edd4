// Renaming many objects at once: name templates applied by kind and scope,
// and case changes, each one undoable action on the program's undo list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "project/zNamingTools.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zProjectCommandTest.h"
#include "zTestHelpers.h"

namespace {

// Checks the commands that rename many objects at once, through a small model that holds two
// entities and two relationships between them. The commands for templates and case changes are
// given no project or undo list, so they work on whatever AppContext points to, and the fixture
// must set both pointers before a command runs. The tests mostly set up names, run one command,
// compare its returned count with the undo list, and undo to see the old names again. The two
// plain tests at the end need neither fixture nor project.
class NamingToolsTest : public TProjectCommandTest {
protected:
  TVELEntity* customer_ = nullptr;
  TVELEntity* orders_ = nullptr;
  TVELRelationship* placed_ = nullptr;
  TVELRelationship* shipped_ = nullptr;

  NamingToolsTest() {
    AppContext().ActiveProject = project_.get();
    AppContext().UndoList = &undo_;
    customer_ = AddEntity("customer", 40, 50);
    Attr(customer_, "customer_order_id")->SetPrimaryKey(true);
    orders_ = AddEntity("orders", 400, 60);
    Attr(orders_, "ID")->SetPrimaryKey(true);
    placed_ = Relate(customer_, orders_);
    shipped_ = Relate(customer_, orders_);
  }
  // The context holds plain pointers to the project and undo list of the base class, which are
  // destroyed after this body, so the pointers are cleared while their targets still exist.
  ~NamingToolsTest() override {
    AppContext().ActiveProject = nullptr;
    AppContext().UndoList = nullptr;
  }

  TVELEntity* AddEntity(const std::string& name, int32_t left, int32_t top) {
    // The last two arguments are the places where Relate passes the parent and child ids; an
    // entity has neither, hence -1 for both.
    auto* entity =
        static_cast<TVELEntity*>(project_->AddObjectToDiagram(TVELObjectType::Entity, main_, left, top, -1, -1));
    entity->SetName(name);
    return entity;
  }
  TVELRelationship* Relate(TVELEntity* parent, TVELEntity* child) {
    auto* relationship = static_cast<TVELRelationship*>(
        project_->AddObjectToDiagram(TVELObjectType::Relationship, main_, 0, 0, parent->ID, child->ID));
    // The foreign key attributes are created by this separate call, after the relationship is in
    // the model and knows both its ends.
    relationship->CreateMissingFKAttributes();
    return relationship;
  }
  // Reads the default from the project, so the expectations compare with what the command really
  // applies and not with a copied literal.
  std::string Template(const char* key) { return project_->GetNameTemplates().GetValue(key); }
  void Undo() { UndoLastActionQuietly(undo_, *project_); }
};

TEST_F(NamingToolsTest, ApplyingTwiceRenamesNothingTheSecondTimeAndLeavesNoAction) {
  // One relationship differs from the default and the other already has it, so a count of 1 shows
  // that only real changes are counted.
  placed_->SetNameTemplate("R_ONE");
  shipped_->SetNameTemplate(Template("RELNAMETEMPLATE"));
  EXPECT_EQ(ApplyNameTemplateToObjects("RELNAMETEMPLATE", TVELNameScope::All), 1);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "apply name template: " + Template("RELNAMETEMPLATE"));
  EXPECT_EQ(placed_->NameTemplate, Template("RELNAMETEMPLATE"));

  // Now both relationships carry the default: nothing changes, 0 comes back and the list still
  // holds just the first action.
  EXPECT_EQ(ApplyNameTemplateToObjects("RELNAMETEMPLATE", TVELNameScope::All), 0);
  EXPECT_EQ(undo_.Count(), 1);
  EXPECT_FALSE(undo_.Recording);

  Undo();
  EXPECT_EQ(placed_->NameTemplate, "R_ONE");
}

TEST_F(NamingToolsTest, AFailureMidwayKeepsTheActionOfWhatWasRenamed) {
  // The relationships go in identifier order: placed, then shipped.
  placed_->SetNameTemplate("R_ONE");
  shipped_->SetNameTemplate("R_TWO");
  // Starts from an empty list, so the single action found after the failure can only come from the
  // failed run.
  undo_.Clear();
  const auto previous = shipped_->OnNameChange;
  // Makes the second rename throw from inside the command, when placed_ has already been renamed.
  // The saved handler is put back before Undo, so that the restore cannot run into the exception.
  shipped_->OnNameChange = [](TVELNamedObject*) { throw EVELError("disk full"); };
  EXPECT_THROW(ApplyNameTemplateToObjects("RELNAMETEMPLATE", TVELNameScope::All), EVELError);
  shipped_->OnNameChange = previous;
  EXPECT_FALSE(undo_.Recording);
  // The exception must not discard the action, as it is the only way to take back the name that
  // placed_ has already received.
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "apply name template: " + Template("RELNAMETEMPLATE"));
  EXPECT_EQ(placed_->NameTemplate, Template("RELNAMETEMPLATE"));
  Undo();
  EXPECT_EQ(placed_->NameTemplate, "R_ONE");
  EXPECT_EQ(shipped_->NameTemplate, "R_TWO");
}

// Each row names two objects of one kind, applies a template and gives the number of renames
// expected. With the old names "" and "PK_B", the scope EmptyNames takes the first object alone
// and returns 1; with "PK_A" and "PK_B" it returns 0.
TEST_F(NamingToolsTest, ScopesAndOldTemplatesChooseWhatIsRenamed) {
  TVELConstraint* pk = customer_->PKConstraint.get();
  TVELConstraint* otherPk = orders_->PKConstraint.get();
  struct TCase {
    const char* what;
    const char* key;
    TVELNameScope scope;
    // When not empty, limits the command to objects whose present template equals this text.
    const char* oldTemplate;
    std::string firstBefore, secondBefore;
    int expected;
  };
  const std::vector<TCase> cases = {
      {"empty names leave named ones", "PKCONNAMETEMPLATE", TVELNameScope::EmptyNames, "", "PK_A", "PK_B", 0},
      {"empty names take the unnamed", "PKCONNAMETEMPLATE", TVELNameScope::EmptyNames, "", "", "PK_B", 1},
      {"old template follows only its own", "PKCONNAMETEMPLATE", TVELNameScope::All, "PK_A", "PK_A", "PK_B", 1},
      {"relationships by empty names", "RELNAMETEMPLATE", TVELNameScope::EmptyNames, "", "R_A", "R_B", 0},
      {"a key of no kind finds nothing", "INDEXNAMETEMPLATE", TVELNameScope::All, "", "PK_A", "PK_B", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const bool rel = std::string(c.key) == "RELNAMETEMPLATE";
    // The cast gives both arms of the conditional one common pointer type, since a relationship
    // and a constraint are different classes.
    TVELNamedObject* first = rel ? static_cast<TVELNamedObject*>(placed_) : pk;
    TVELNamedObject* second = rel ? static_cast<TVELNamedObject*>(shipped_) : otherPk;
    first->SetNameTemplate(c.firstBefore);
    second->SetNameTemplate(c.secondBefore);
    // Taken anew for each row because the actions of earlier rows stay on the list; a row may add
    // one action, and only if it renames something.
    const int before = undo_.Count();
    EXPECT_EQ(ApplyNameTemplateToObjects(c.key, c.scope, c.oldTemplate), c.expected);
    EXPECT_EQ(undo_.Count(), before + (c.expected > 0 ? 1 : 0));
    // No row may touch the second object, so a count of 1 always means that the first one was
    // renamed.
    EXPECT_EQ(second->NameTemplate, c.secondBefore);
  }
}

TEST_F(NamingToolsTest, ConstraintsTheTargetCannotNameCountAsUnnamed) {
  // With the capability off, the scope EmptyNames takes both constraints although each has a
  // template text, hence 2. The same scope leaves named constraints alone in the table test above.
  model_.DatabaseSettings->enablepkconstraintnames = false;
  customer_->PKConstraint->SetNameTemplate("PK_KEPT");
  orders_->PKConstraint->SetNameTemplate("PK_KEPT2");
  EXPECT_EQ(ApplyNameTemplateToObjects("PKCONNAMETEMPLATE", TVELNameScope::EmptyNames), 2);
}

// After the alter road renamed "orders", the keys its server had named after
// the table take the table's new name, as the server renamed them; a key the
// user named stays. One undo step gives every name back.
TEST_F(NamingToolsTest, KeysTheServerNamedFollowTheirRenamedTable) {
  // These references are read again after Undo, so the undo has to give the names back to the same
  // constraint objects.
  TVELConstraint& placed = *placed_->FKConstraint;
  TVELConstraint& shipped = *shipped_->FKConstraint;
  placed.SetNameTemplate("orders_ibfk_2");
  shipped.SetNameTemplate("fk_shipped");
  orders_->SetName("purchase");
  // Each entry holds the table's id, its old name and its new name; the old name is needed to
  // recognise keys that were named after it.
  const std::vector<TDBRestructure::TRenamedTable> renamed = {{orders_->ID, "orders", "purchase"}};

  // A target whose server leaves key names alone: nothing changes.
  model_.DatabaseSettings->renamedfkname.clear();
  EXPECT_EQ(FollowRenamedKeyNamesCommand(&undo_, model_, renamed), 0);
  EXPECT_EQ(undo_.Count(), 0);

  // With the old name "orders" the pattern fits "orders_ibfk_2", whose number 2 is kept in
  // "purchase_ibfk_2". "fk_shipped" does not fit and stays.
  model_.DatabaseSettings->renamedfkname = "%tablename%_ibfk_%n%";
  // Taken after the table was renamed, so the undo is expected to give back the key name only, and
  // not the table name.
  const std::string before = Text();
  EXPECT_EQ(FollowRenamedKeyNamesCommand(&undo_, model_, renamed), 1);
  EXPECT_EQ(placed.GetName(), "purchase_ibfk_2");
  EXPECT_EQ(shipped.GetName(), "fk_shipped");
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "follow the database's key names");
  Undo();
  EXPECT_EQ(placed.GetName(), "orders_ibfk_2");
  EXPECT_EQ(Text(), before);
}

TEST_F(NamingToolsTest, CaseFormatsByName) {
  EXPECT_EQ(FormatNameCase(TextFormatFromName("First char after \"_\" upper case"), "customer_order_id"),
            "Customer_Order_Id");
  EXPECT_EQ(FormatNameCase(TextFormatFromName("Upper case"), "customer_order_id"), "CUSTOMER_ORDER_ID");
}

TEST_F(NamingToolsTest, NoChosenKindIsRefusedAndLeavesNoAction) {
  // An empty set of kinds is refused with a message before any action is opened, which is why the
  // list stays empty and is not recording.
  EXPECT_EQ(ErrorOf([] { ChangeCaseOfNames({}, tfUpperCase); }), kNoCaseKindMessage);
  EXPECT_EQ(undo_.Count(), 0);
  EXPECT_FALSE(undo_.Recording);
  EXPECT_EQ(customer_->GetName(), "customer");
}

TEST_F(NamingToolsTest, ACaseChangeIsOneActionTakenBackByOneUndo) {
  TVELCaseChangeKinds kinds;
  kinds.Entity = true;
  kinds.Attribute = true;
  kinds.Relationship = true;
  placed_->SetNameTemplate("rel_placed");
  const std::string shippedName = shipped_->GetName();
  // Only a lower bound is checked, because the total also depends on names that this test does not
  // set itself.
  EXPECT_GT(ChangeCaseOfNames(kinds, tfFirstCharAfterUnderscoreUpper), 0);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "change case of names");
  EXPECT_EQ(customer_->GetName(), "Customer");
  EXPECT_EQ(customer_->Attributes.Items()[0]->GetName(), "Customer_Order_Id");
  EXPECT_EQ(placed_->GetName(), "Rel_Placed");

  Undo();
  EXPECT_EQ(undo_.Count(), 0);
  EXPECT_EQ(customer_->GetName(), "customer");
  EXPECT_EQ(customer_->Attributes.Items()[0]->GetName(), "customer_order_id");
  EXPECT_EQ(placed_->NameTemplate, "rel_placed");
  EXPECT_EQ(shipped_->GetName(), shippedName);
}

// The model has no sequence, so nothing is renamed, yet the action stays. This differs from the
// template command, which leaves no action when its count is 0.
TEST_F(NamingToolsTest, ACaseChangeThatChangesNothingStillKeepsItsAction) {
  TVELCaseChangeKinds kinds;
  kinds.Sequence = true;
  EXPECT_EQ(ChangeCaseOfNames(kinds, tfUpperCase), 0);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "change case of names");
}

TEST(CaseChangeOffer, FollowsTheTargetsCapabilities) {
  // Settings left at their defaults offer none of the five kinds; each flag set below switches on
  // its own kind and leaves the sequences off.
  TVELDatabaseSettings poor;
  const TVELCaseChangeOffer none = CaseChangeOfferFor(&poor);
  EXPECT_FALSE(none.Trigger || none.Sequence || none.View || none.Procedure || none.Rule);
  poor.enabletriggers = true;
  poor.enablerules = true;
  const TVELCaseChangeOffer some = CaseChangeOfferFor(&poor);
  EXPECT_TRUE(some.Trigger && some.Rule);
  EXPECT_FALSE(some.Sequence);
}

TEST(NameTemplateInfo, NamesTheKindAndTheTemplate) {
  // The template is quoted in the text as it stands, with its placeholders not filled in.
  EXPECT_EQ(NameTemplateInfoText("RELNAMETEMPLATE", "%parent%_%child%"),
            "Rename relationship names to the name defined by the default relationship name template "
            "(%parent%_%child%).\n\nNote: You can define the default name templates in the project options dialog.");
}

}  // namespace
