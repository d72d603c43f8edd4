// The entity editor's work on the model without its window: one undo action
// per changed entity, refusals that leave the entity loaded, Cancel that puts
// back only the current entity's children, the new entity at the view's
// centre, the preview from a copy, and the window's small rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "ui/editors/zEntityEditController.h"
#include "utils/zError.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"

namespace {

// Returns the message of the refusal, or a fixed text when the call passes, so that a missing
// refusal shows up as a plain string mismatch. Exceptions of other types go through and fail the
// test.
std::string Refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const EVELError& e) {
    return e.Message();
  }
  return "(no error)";
}

// Gives each test a project on the "full" target with a main diagram, an undo list and a
// controller working on both. Tests change the model through the controller and compare the
// model's XML, the undo list and changed_ afterwards.
class EntityEditControllerTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  std::vector<TVELEntity*> changed_;
  // Declared last so that it is destroyed first, while the project, the undo list and the list of
  // changed entities it was built with still exist.
  std::unique_ptr<TEntityEditController> controller_;

  // May be called again within a test to start over on another target. It replaces the project and
  // the controller but keeps undo_ and changed_ as they are.
  void Open(const std::string& target) {
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS(target);
    project_->Diagrams.AddMainDiagram();
    undo_.DataDictionary = &project_->DataDictionary;
    controller_ = std::make_unique<TEntityEditController>(*project_, undo_, changed_);
  }
  void SetUp() override { Open("full"); }

  TVELEntity* Entity(const std::string& name, const std::string& schema = "") {
    TVELEntity* e = AddTopObject<TVELEntity>(project_->DataDictionary, name, schema);
    return e;
  }
  // The whole model as text; two equal texts mean that an undo or a cancel left no trace in it.
  std::string Text() const { return project_->DataDictionary.SaveToXML(); }
  void Undo() { UndoLastActionQuietly(undo_, *project_); }
};

TEST_F(EntityEditControllerTest, OneUndoActionPerChangedEntityAndNoneForAnUnchangedOne) {
  TVELEntity* customer = Entity("Customer");
  const std::string before = Text();

  controller_->Load(customer);
  // Applying the values just read is no change, so the action opened by Load is dropped instead of
  // landing in the undo list.
  controller_->Apply(controller_->ReadValues());
  EXPECT_EQ(undo_.Count(), 0);
  EXPECT_TRUE(changed_.empty());
  EXPECT_FALSE(undo_.Recording);

  // Apply ended the edit, as Recording shows, so the entity has to be loaded again before the next
  // one.
  controller_->Load(customer);
  TEntityGeneralValues values = controller_->ReadValues();
  values.Comment = "Buyers";
  controller_->Apply(values);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "edit entity Customer");
  EXPECT_EQ(changed_, std::vector<TVELEntity*>{customer});

  // A second apply of a change adds its action but not the entity again.
  controller_->Load(customer);
  // values still carries the comment from the first apply, so the note is the one thing that
  // differs this time.
  values.Note = "n";
  controller_->Apply(values);
  EXPECT_EQ(undo_.Count(), 2);
  EXPECT_EQ(changed_.size(), 1u);

  // Two actions were recorded, one for the comment and one for the note, so it takes two undos to
  // get back to the first text.
  Undo();
  Undo();
  EXPECT_EQ(customer->Comment, "");
  EXPECT_EQ(Text(), before);
}

TEST_F(EntityEditControllerTest, RefusedApplyKeepsTheEntityLoadedWithItsActionOpen) {
  // Two tables named Orders, one without a schema and one in sales, give the cases below both a
  // plain and a qualified name to collide with.
  Entity("Orders");
  TVELEntity* customer = Entity("Customer");
  TVELEntity* staff = Entity("Staff", "hr");
  Entity("Orders", "sales");

  // One refused edit: the entity, the name and schema typed for it, an optional change to its
  // children, and the message and kind of refusal expected.
  struct Case {
    TVELEntity* entity;
    std::string name, schema;
    std::function<void(TVELEntity*)> arrange;
    std::string message;
    TEntityApplyRefusal refusal;
  };
  // Two SERIAL attributes make two identities, which the check refuses whatever the name is.
  auto twoIdentities = [](TVELEntity* e) {
    AddTypedAttribute(*e, "a", "SERIAL");
    AddTypedAttribute(*e, "b", "SERIAL");
  };
  // "plain" is added first and stays above "id", so the key attribute is not on top.
  auto keySecond = [](TVELEntity* e) {
    AddTypedAttribute(*e, "plain", "INTEGER");
    e->AddToPrimaryKey(*AddTypedAttribute(*e, "id", "INTEGER"));
  };
  // The Staff case needs both fields judged together: hr.Orders would be free, and just the new
  // pair sales.Orders is taken. The 61 letters are one more than the limit of 60.
  const std::vector<Case> cases = {
      {customer, "Orders", "", nullptr, "Entity name \"Orders\" is not unique.", TEntityApplyRefusal::Name},
      {customer, "orders", "", nullptr, "Entity name \"orders\" is not unique.", TEntityApplyRefusal::Name},
      // Name and schema changed together into an existing qualified name.
      {staff, "Orders", "sales", nullptr, "Entity name \"sales.Orders\" is not unique.", TEntityApplyRefusal::Name},
      {staff, "  ", "hr", nullptr, "Entity name may not be empty.", TEntityApplyRefusal::Name},
      {customer, std::string(61, 'x'), "", nullptr,
       "Entity name \"" + std::string(61, 'x') + "\" is too long. Max length is 60.", TEntityApplyRefusal::Name},
      {customer, "Customer", "", twoIdentities, "Entity has more than one identity attribute.",
       TEntityApplyRefusal::Other},
      {customer, "Customer", "", keySecond, "Entity's primary key attributes not on top.", TEntityApplyRefusal::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    controller_->Load(c.entity);
    const std::string loaded = c.entity->ToXML("");
    // Runs after Load, so the added attributes belong to the open edit and Cancel has to take them
    // back.
    if (c.arrange) c.arrange(c.entity);
    // Read from the entity, so that fields a case does not set stay as they are and cannot cause a
    // refusal of their own.
    TEntityGeneralValues values = controller_->ReadValues();
    values.Name = c.name;
    values.Schema = c.schema;
    EXPECT_EQ(Refusal([&] { controller_->Apply(values); }), c.message);
    EXPECT_EQ(controller_->LastRefusal(), c.refusal);
    // After a refusal the entity is still loaded and the action still open, so the user can
    // correct the value or cancel.
    EXPECT_EQ(controller_->Entity(), c.entity);
    EXPECT_TRUE(undo_.Recording);
    // The stored schema is as it was: the check only borrowed the combo's.
    controller_->Cancel();
    // The text was taken before arrange, so equality covers the attributes it added as well as the
    // name and schema.
    EXPECT_EQ(c.entity->ToXML(""), loaded);
    EXPECT_FALSE(undo_.Recording);
  }
  // Seven refusals, each followed by Cancel, must leave neither an undo action nor a changed
  // entity behind.
  EXPECT_EQ(undo_.Count(), 0);
  EXPECT_TRUE(changed_.empty());
}

TEST_F(EntityEditControllerTest, MovingAlongAppliesEachEntityAndCancelRestoresOnlyTheCurrentOne) {
  TVELEntity* a = Entity("A");
  TVELEntity* b = Entity("B");
  TVELEntity* c = Entity("C");
  AddTypedAttribute(*c, "keep", "INTEGER");
  const std::string cBefore = c->ToXML("");

  controller_->Load(a);
  TEntityGeneralValues values = controller_->ReadValues();
  values.Note = "note on A";
  // SwitchTo applies the values to the current entity first and then loads the next, so A gets its
  // own undo action before B is opened.
  controller_->SwitchTo(b, values);
  values = controller_->ReadValues();
  values.Note = "note on B";
  controller_->SwitchTo(c, values);
  // Changes the children of C directly in the model, as the attribute buttons do, so Cancel has
  // something to put back.
  AddEntityAttribute(*c, -1);
  // Concerns C alone; A and B were applied by the switches and keep their notes.
  controller_->Cancel();

  ASSERT_EQ(undo_.Count(), 2);
  // Index 0 is the newest action, so B, applied last, comes before A.
  EXPECT_EQ(undo_.GetAction(0)->Description, "edit entity B");
  EXPECT_EQ(undo_.GetAction(1)->Description, "edit entity A");
  EXPECT_EQ(changed_, (std::vector<TVELEntity*>{a, b}));
  EXPECT_EQ(c->ToXML(""), cBefore);
  EXPECT_EQ(a->Note, "note on A");

  // A refused switch leaves the current entity loaded.
  controller_->Load(a);
  values = controller_->ReadValues();
  values.Name = "B";
  // The name B is taken, so the apply inside SwitchTo throws before C is loaded.
  EXPECT_EQ(Refusal([&] { controller_->SwitchTo(c, values); }), "Entity name \"B\" is not unique.");
  EXPECT_EQ(controller_->Entity(), a);
  controller_->Cancel();
}

TEST_F(EntityEditControllerTest, NewEntityStandsAtTheViewCentreInUnitsAndCountsAsChanged) {
  TVELDiagram* diagram = project_->Diagrams.GetMainDiagram();
  // At a zoom other than 100 view pixels and diagram units differ, which a test at 100 could not
  // tell apart.
  diagram->SetZoom(50);
  const TPoint centre = diagram->GetViewCenter();
  TVELEntity* first = Entity("First");
  controller_->Load(first);
  // Applies the loaded entity first, as SwitchTo does, then creates the new one and leaves it
  // loaded.
  TVELEntity* created = controller_->NewEntity(controller_->ReadValues(), *diagram);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(diagram->PressPoint, centre);
  const auto* shape = dynamic_cast<const TDGControl*>(diagram->ShapeOf(created));
  ASSERT_NE(shape, nullptr);
  // View pixels are turned into units by dividing by the zoom: at 50 percent, a centre at pixel
  // 300 puts the shape at 600.
  EXPECT_EQ(shape->Left, centre.X * 100 / 50);
  EXPECT_EQ(shape->Top, centre.Y * 100 / 50);
  EXPECT_EQ(controller_->Entity(), created);
  EXPECT_EQ(controller_->CreatedEntities(), std::vector<TVELEntity*>{created});

  // Untouched, it is still an edit of its own.
  controller_->Apply(controller_->ReadValues());
  // The new entity is listed although no value was typed for it, while First, applied without a
  // change, is not.
  EXPECT_EQ(changed_, std::vector<TVELEntity*>{created});
  // At least one, because the test leaves open what else the creation records; the newest action
  // must be the edit of the new entity.
  ASSERT_GE(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "edit entity " + created->GetName());

  // A refused apply of the current entity creates nothing.
  const int count = project_->DataDictionary.Count();
  controller_->Load(first);
  TEntityGeneralValues values = controller_->ReadValues();
  values.Name = "";
  EXPECT_EQ(Refusal([&] { controller_->NewEntity(values, *diagram); }), "Entity name may not be empty.");
  // The count is unchanged, so the refusal came before anything was added to the model.
  EXPECT_EQ(project_->DataDictionary.Count(), count);
  controller_->Cancel();
}

TEST_F(EntityEditControllerTest, PreviewShowsTypedValuesAndLeavesTheModelAlone) {
  TVELEntity* customer = Entity("Customer");
  AddTypedAttribute(*customer, "id", "INTEGER");
  const std::string before = Text();
  controller_->Load(customer);
  TEntityGeneralValues values = controller_->ReadValues();
  values.Name = "Client";
  // The script is made for the typed name while the entity in the model is still called Customer.
  const std::string sql = controller_->PreviewSQL(values);
  EXPECT_NE(sql.find("CREATE TABLE \"Client\""), std::string::npos) << sql;
  // The old name must be gone from the whole script, not just from the CREATE TABLE line.
  EXPECT_EQ(sql.find("Customer"), std::string::npos) << sql;
  controller_->Cancel();
  EXPECT_EQ(Text(), before);
}

TEST_F(EntityEditControllerTest, KeyOptionsFollowTheirOwnSwitch) {
  TVELEntity* customer = Entity("Customer");
  controller_->Load(customer);
  TEntityGeneralValues values = controller_->ReadValues();
  values.PKNameTemplate = "PK_%tablename%";
  values.PKOptions = "USING INDEX";
  values.PKClustering = "CLUSTERED";
  // The three key values travel through Apply with the general values and end up on the entity's
  // primary key constraint, not on the entity.
  controller_->Apply(values);
  EXPECT_EQ(customer->PKConstraint->NameTemplate, "PK_%tablename%");
  EXPECT_EQ(customer->PKConstraint->Options, "USING INDEX");
  EXPECT_EQ(customer->PKConstraint->PKClustering, "CLUSTERED");
}

// Completion looks at the text before the caret, ignores case and takes the first item that starts
// with it. "cu" fits Currency and Customer and gives Currency; "CUS" leaves just Customer. A caret
// at 0 gives nothing, and neither does "Customers", which is longer than the item it resembles.
TEST(EntityEditorRules, ComboCompletionTakesTheFirstItemMatchingUpToTheCaret) {
  const TStringList items = {"Currency", "Customer", "Orders"};
  struct Case {
    std::string text;
    int caret;
    std::string completed;  // "" none
    int selStart;
  };
  const std::vector<Case> cases = {
      {"cu", 2, "Currency", 2}, {"CUS", 3, "Customer", 3}, {"o", 1, "Orders", 1},
      {"x", 1, "", 0},          {"cu", 0, "", 0},          {"Customers", 9, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto result = CompleteEntityName(c.text, c.caret, items);
    if (c.completed.empty()) {
      EXPECT_FALSE(result.has_value());
      continue;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Text, c.completed);
    // The selection starts at the caret, so the completed tail is selected and the next key typed
    // replaces it.
    EXPECT_EQ(result->SelStart, c.selStart);
    // A fixed length beyond the end of these names; it stands for "to the end of the text".
    EXPECT_EQ(result->SelLength, 255);
  }
}

TEST(EntityEditorRules, TabsAreNumberedByVisibleOnesAndThePanelHasAtLeastSixRows) {
  // Hidden tabs keep their bare caption and use up no number, so Note is 2 here although it is the
  // fifth tab.
  EXPECT_EQ(NumberVisibleTabs({"General", "Attribute options", "Constraint options", "Advanced", "Note", "To do"},
                              {true, false, false, false, true, true}),
            (TStringList{"&1. General", "Attribute options", "Constraint options", "Advanced", "&2. Note",
                         "&3. To do"}));
  // The panel shows one row more than there are attributes, but at least six, at 24 each, plus 20
  // and the two heights passed in. Five attributes still give 6 rows, 144 + 72 = 216; nine give 10
  // rows, 240 + 72 = 312.
  EXPECT_EQ(AttributePanelHeight(0, 32, 20), 6 * 24 + 20 + 32 + 20);
  EXPECT_EQ(AttributePanelHeight(5, 32, 20), 6 * 24 + 20 + 32 + 20);
  EXPECT_EQ(AttributePanelHeight(9, 32, 20), 10 * 24 + 20 + 32 + 20);
}

TEST_F(EntityEditControllerTest, AttributeButtonsInsertDuplicateAndDeleteWithThePackage) {
  TVELEntity* e = Entity("Goods");
  for (const char* n : {"one", "two", "three"}) AddTypedAttribute(*e, n, "INTEGER");
  TVELAttribute* inserted = AddEntityAttribute(*e, 2);
  // The new attribute takes position 2 and pushes "three" down; -1 below appends instead.
  EXPECT_EQ(e->Attributes.IndexOf(inserted), 2);
  TVELAttribute* appended = AddEntityAttribute(*e, -1);
  EXPECT_EQ(e->Attributes.IndexOf(appended), e->Attributes.Count() - 1);

  TVELEntity* p = Entity("Packaged");
  TVELAttribute* pa = AddTypedAttribute(*p, "A", "INTEGER");
  TVELAttribute* pb = AddTypedAttribute(*p, "B", "INTEGER");
  TVELAttribute* pc = AddTypedAttribute(*p, "C", "INTEGER");
  TVELAttribute* lone = AddTypedAttribute(*p, "L", "INTEGER");
  // A, B and C share package P, while L is alone in package Q, so just the first three have
  // companions to delete.
  for (TVELAttribute* a : {pa, pb, pc}) a->SetPackageName("P");
  lone->SetPackageName("Q");

  std::vector<std::string> asked;
  bool answer = false;
  // Records each question and returns answer, which is captured by reference, so setting it later
  // changes the reply of the same callback.
  auto confirm = [&](const std::string& q) {
    asked.push_back(q);
    return answer;
  };
  EXPECT_FALSE(DeleteEntityAttribute(*p, *pb, confirm));
  // A "no" keeps the whole package, including the attribute the user asked to delete.
  EXPECT_EQ(p->Attributes.Count(), 4);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0],
            "Attribute is part of a package. When you delete this attribute, the following attributes will deleted: "
            "A, B, C.\r\n\r\n Delete attributes?");
  answer = true;
  EXPECT_TRUE(DeleteEntityAttribute(*p, *pb, confirm));
  // Deleting B took A and C with it, since a package goes as a whole.
  EXPECT_EQ(Names(p->Attributes), (std::vector<std::string>{"L"}));
  EXPECT_TRUE(DeleteEntityAttribute(*p, *lone, confirm));
  // Still two questions: L is the one member of its package, so nothing else would be lost and it
  // is deleted without asking.
  EXPECT_EQ(asked.size(), 2u);
  // No attribute is left in Packaged, so there is no row to select; Goods still has rows, so row 1
  // stays selected.
  EXPECT_EQ(RowAfterDelete(*p, 0), -1);
  EXPECT_EQ(RowAfterDelete(*e, 1), 1);
}

}  // namespace

namespace {

// Returns 0 for a property that is not listed. The columns are 1 and 2, so a missing item fails
// the comparison.
int ColumnOf(const std::vector<TAttributePropertyItem>& items, const std::string& property) {
  for (const TAttributePropertyItem& item : items)
    if (item.Property == property) return item.Column;
  return 0;
}

TEST_F(EntityEditControllerTest, AttributeSubPagesFollowTheTargetAndTheConstraintItemsItsTypes) {
  struct Case {
    const char* target;
    std::vector<bool> shown;
    bool anyCapability;
  };
  const Case cases[] = {
      {"poor", {true, false, false, false, true, true}, false},
      {"full", {true, true, true, true, true, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Starts a fresh project, since the settings and the data types both depend on the target.
    Open(c.target);
    TVELDataDictionary& model = project_->DataDictionary;
    EXPECT_EQ(AttributeSubPagesShown(*model.DatabaseSettings), c.shown);
    const int used = CountAttributeCapabilities(model.DataTypes->Capabilities());
    EXPECT_EQ(used > 0, c.anyCapability);
    const auto items = AttributeGeneralItems(used, "NN", "CC", "DF");
    // With a capability in use its items take column 1, and the constraint and default items move
    // to column 2; without one they stay in column 1.
    EXPECT_EQ(ColumnOf(items, "NotNullConstraintNameTemplate"), c.anyCapability ? 2 : 1);
    EXPECT_EQ(ColumnOf(items, "DefaultValue"), c.anyCapability ? 2 : 1);
    EXPECT_EQ(ColumnOf(items, "Items"), 1);
  }
  // Array options and the length capabilities never count.
  EXPECT_EQ(CountAttributeCapabilities(tcArrayOptions | tcLength | tcPrecision | tcAllowZeroLength), 0);
  // Four flags are passed and three count, because array options are left out.
  EXPECT_EQ(CountAttributeCapabilities(tcItems | tcCollation | tcDTOptions | tcArrayOptions), 3);
  EXPECT_EQ(AttributeSubPageEmptyText(aspAttributeOptions, false), "No attribute selected");
  // The texts differ by page: the to do page ends its text with a full stop, the attribute options
  // page does not.
  EXPECT_EQ(AttributeSubPageEmptyText(aspToDo, false), "No attribute selected.");
  EXPECT_EQ(AttributeSubPageEmptyText(aspGeneral, true), "");
  EXPECT_EQ(AttributePackageCaption(nullptr), "");
}

}  // namespace

namespace {

TEST_F(EntityEditControllerTest, IndexColumnsAreAddedOncePerAttributeInTheOrderChosen) {
  TVELEntity* e = Entity("Orders");
  TVELAttribute* a = AddTypedAttribute(*e, "A", "INTEGER");
  TVELAttribute* b = AddTypedAttribute(*e, "B", "INTEGER");
  TVELAttribute* c = AddTypedAttribute(*e, "C", "INTEGER");
  TVELIndex* index = e->AddChild<TVELIndex>(true);

  // A name chosen twice, in other case, and one the entity lacks.
  std::vector<TVELIndexColumn*> added = AddIndexAttributeColumns(*index, *e, {"c", "A", "C", "nothere"});
  ASSERT_EQ(added.size(), 2u);
  // The columns follow the order of the names given, C before A, not the order of the attributes
  // in the entity.
  EXPECT_EQ(added[0]->AttributeID, c->ID);
  EXPECT_EQ(added[1]->AttributeID, a->ID);
  // Only columns the index has, or nothing: nothing added.
  EXPECT_TRUE(AddIndexAttributeColumns(*index, *e, {"A", "C"}).empty());
  EXPECT_TRUE(AddIndexAttributeColumns(*index, *e, {}).empty());
  // A is already a column, so just B is added, and it goes to the end as the third one.
  added = AddIndexAttributeColumns(*index, *e, {"B", "A"});
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0]->AttributeID, b->ID);
  ASSERT_EQ(index->Columns.Count(), 3);
  EXPECT_EQ(index->GetColumn(2)->AttributeID, b->ID);
}

TEST(EntityEditorRules, IndexCodeListsGiveChoicesTheEditorAndTheColumnStrip) {
  // The leading separator is kept and gives an empty first choice, so the user can pick no code at
  // all.
  EXPECT_EQ(CodeListChoices(";UNIQUE"), ",UNIQUE");
  EXPECT_EQ(CodeListChoices("ASC;DESC"), "ASC,DESC");
  EXPECT_EQ(CodeListChoices(""), "");

  TVELDatabaseSettings settings;
  // The four lists are emptied first so that the result depends on this test and not on the
  // defaults; one filled list is then enough.
  settings.idxordercodes.clear();
  settings.idxcasecodes.clear();
  settings.idxcompressioncodes.clear();
  settings.idxclustering.clear();
  EXPECT_FALSE(HasIndexCodeLists(settings));
  settings.idxclustering = ";CLUSTERED";
  EXPECT_TRUE(HasIndexCodeLists(settings));

  // Missing settings count as a target without index expressions. Allowing expressions adds 8 to
  // the mask, 20 + 8 = 28, and leaves the other bits alone.
  EXPECT_EQ(IndexColumnButtonMask(nullptr), 20);
  settings.enableindexexpressions = false;
  EXPECT_EQ(IndexColumnButtonMask(&settings), 20);
  settings.enableindexexpressions = true;
  EXPECT_EQ(IndexColumnButtonMask(&settings), 28);
}

}  // namespace

// A table renamed in its editor takes its triggers' statements along, in the
// same undo step: its own create script makes them on the table it names.
// Another table of the statement, a quoted name and a schema are kept.
TEST_F(EntityEditControllerTest, ARenamedTableTakesItsTriggersAlong) {
  const struct {
    const char* code;
    const char* renamed;
  } cases[] = {
      {"CREATE TRIGGER t_touch BEFORE INSERT ON stock FOR EACH ROW EXECUTE PROCEDURE touch()",
       "CREATE TRIGGER t_touch BEFORE INSERT ON goods FOR EACH ROW EXECUTE PROCEDURE touch()"},
      {"CREATE TRIGGER t_touch AFTER UPDATE ON public.\"stock\" FOR EACH ROW EXECUTE FUNCTION touch()",
       "CREATE TRIGGER t_touch AFTER UPDATE ON public.\"goods\" FOR EACH ROW EXECUTE FUNCTION touch()"},
      {"CREATE TRIGGER t_log FOR STOCK ACTIVE AFTER INSERT AS BEGIN END",
       "CREATE TRIGGER t_log FOR goods ACTIVE AFTER INSERT AS BEGIN END"},
      {"CREATE TRIGGER t_gone BEFORE DELETE ON stock_log FOR EACH ROW BEGIN DELETE FROM stock; END",
       "CREATE TRIGGER t_gone BEFORE DELETE ON stock_log FOR EACH ROW BEGIN DELETE FROM stock; END"},
      {"CREATE TRIGGER t_x BEFORE INSERT ON %tablename% FOR EACH ROW SET NEW.a = 1",
       "CREATE TRIGGER t_x BEFORE INSERT ON %tablename% FOR EACH ROW SET NEW.a = 1"},
  };
  // The name is matched whole and without regard to case: STOCK becomes goods, but stock_log is
  // another table and stays. Quotes and the schema around the name are kept. A stock inside the
  // body of a trigger on another table is left alone, and %tablename% names no table that could be
  // replaced.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Open("full");
    TVELEntity* stock = Entity("stock");
    auto* trigger = stock->AddChild<TVELTrigger>(true);
    trigger->SetName("t");
    trigger->Code = c.code;
    const std::string before = Text();
    controller_->Load(stock);
    TEntityGeneralValues values = controller_->ReadValues();
    values.Name = "goods";
    controller_->Apply(values);
    EXPECT_EQ(trigger->Code, c.renamed);
    // One action holds both the new name and the changed trigger code, so a single undo takes them
    // back together.
    ASSERT_EQ(undo_.Count(), 1);
    // Also empties the undo list for the next case, which counts from zero because Open does not
    // clear it.
    Undo();
    EXPECT_EQ(Text(), before);
  }
}
