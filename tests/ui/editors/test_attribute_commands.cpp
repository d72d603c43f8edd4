// Copying attributes between entities, sorting every entity's attributes and
// the attribute colour working copy, each with its undo action, without
// widgets.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "diagram/dgcontrols.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/editors/zAttributeCommands.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zProjectCommandTest.h"
#include "zTestHelpers.h"

namespace {

class AttributeCommandsTest : public TProjectCommandTest {
protected:
  TVELEntity* AddEntity(const std::string& name, const std::vector<std::string>& attributes = {}) {
    auto* entity = static_cast<TVELEntity*>(
        project_->AddObjectToDiagram(TVELObjectType::Entity, main_, 40 + 200 * Count(), 40, -1, -1));
    entity->SetName(name);
    for (const std::string& attribute : attributes) Attr(entity, attribute);
    return entity;
  }
  int Count() const {
    int n = 0;
    for (const TVELNamedObject* object : model_)
      if (dynamic_cast<const TVELEntity*>(object)) ++n;
    return n;
  }
  TDGEntityControl* BoxOf(const TVELEntity* entity) const {
    return dynamic_cast<TDGEntityControl*>(main_->ShapeOf(entity));
  }
  void Undo() { UndoLastActionQuietly(undo_, *project_); }
};

TEST_F(AttributeCommandsTest, CopiesIntoEveryCheckedEntityInOneUndoableAction) {
  TVELEntity* source = AddEntity("SOURCE", {"Code", "Name", "Extra"});
  auto* name = static_cast<TVELAttribute*>(source->Attributes.FindByName("Name"));
  name->SetPackageName("Audit");
  name->PackageItem = 3;
  std::vector<TVELEntity*> targets{AddEntity("A", {"Id"}), AddEntity("B"), AddEntity("C", {"Other"})};
  const std::string before = model_.SaveToXML();

  EXPECT_EQ(CopyAttributes(*source, {"Name", "Code"}, targets, model_, &undo_), 6);

  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "copy attributes");
  std::set<int32_t> sourceIDs{source->GetAttribute(0)->ID, source->GetAttribute(1)->ID};
  for (TVELEntity* target : targets) {
    const auto names = Names(target->Attributes);
    ASSERT_GE(names.size(), 2u);
    // In the order the names were given, after what the entity had.
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"Name", "Code"}));
    std::set<int32_t> ids;
    for (const TVELNamedObject* object : target->Attributes) {
      const auto* attribute = static_cast<const TVELAttribute*>(object);
      EXPECT_TRUE(ids.insert(attribute->ID).second) << target->GetName();
      EXPECT_TRUE(attribute->GetPackageName().empty());
      EXPECT_EQ(attribute->PackageItem, -1);
    }
  }
  EXPECT_EQ(name->GetPackageName(), "Audit") << "the source keeps its link";

  Undo();
  EXPECT_EQ(model_.SaveToXML(), before);
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(AttributeCommandsTest, ACopyNumbersItsNameOnWhereTheEntityHoldsItAndKeepsFreeNames) {
  TVELEntity* source = AddEntity("SOURCE", {"Code", "Code1", "Note"});
  const std::string longName(61, 'L');
  Attr(source, longName);
  TVELEntity* other = AddEntity("OTHER", {"Note"});

  CopyAttributes(*source, {"Code", longName}, {source}, model_, &undo_);
  const auto names = Names(source->Attributes);
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[4], "Code2") << "Code1 is taken";
  EXPECT_EQ(names[5], std::string(60, 'L') + "1") << "kept within the column-name limit";

  CopyAttributes(*source, {"Code1", "Note"}, {other}, model_, &undo_);
  EXPECT_EQ(Names(other->Attributes), (std::vector<std::string>{"Note", "Code1", "Note1"}));
}

TEST_F(AttributeCommandsTest, NothingSelectedOrNothingCheckedLeavesNoAction) {
  TVELEntity* source = AddEntity("SOURCE", {"Code"});
  TVELEntity* target = AddEntity("TARGET");
  EXPECT_EQ(ErrorOf([&] { CopyAttributes(*source, {}, {target}, model_, &undo_); }), "No attributes selected.");
  EXPECT_EQ(CopyAttributes(*source, {"Code"}, {}, model_, &undo_), 0);
  EXPECT_EQ(undo_.Count(), 0);
  EXPECT_EQ(target->Attributes.Count(), 0);
}

TEST_F(AttributeCommandsTest, EntityChoicesNameASharedNameWithItsSchema) {
  AddEntity("ORDERS")->Schema = "sales";
  AddEntity("orders")->Schema = "archive";
  AddEntity("ITEMS")->Schema = "sales";
  std::vector<std::string> names;
  for (const TCopyTargetChoice& choice : CopyTargetChoices(model_)) names.push_back(choice.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"ORDERS (sales)", "orders (archive)", "ITEMS"}));
}

TEST(SortOption, ItemsFollowTheFirstThreeLettersThenTheMissingOnes) {
  const struct {
    const char* option;
    std::vector<std::string> items;
  } cases[] = {
      {"PRU", {"Primary Key", "Required"}}, {"RP", {"Required", "Primary Key"}},
      {"", {"Primary Key", "Required"}},    {"R", {"Required", "Primary Key"}},
      {"XYZR", {"Primary Key", "Required"}}, {"RR", {"Required", "Primary Key"}},
      {"uRP", {"Required", "Primary Key"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SortOptionItems(c.option), c.items) << c.option;
  EXPECT_EQ(SortOptionFromItems({"Required", "Primary Key"}), "RP");
  EXPECT_EQ(SortOptionFromItems({"Primary Key", "Required"}), "PR");
}

TEST_F(AttributeCommandsTest, SortRecordsEachChangedEntityAndLeavesNoActionWhenAllAreInOrder) {
  TVELEntity* mixed = AddEntity("MIXED", {"Plain", "Needed", "Key"});
  static_cast<TVELAttribute*>(mixed->Attributes.FindByName("Needed"))->SetNotNull(true);
  static_cast<TVELAttribute*>(mixed->Attributes.FindByName("Key"))->SetPrimaryKey(true);
  TVELEntity* ordered = AddEntity("ORDERED", {"A", "B"});
  const std::string orderedText = ordered->ToXML("");
  const std::string before = model_.SaveToXML();

  EXPECT_TRUE(SortModelAttributes(model_, "RP", &undo_));
  EXPECT_EQ(Names(mixed->Attributes)[2], "Plain");
  EXPECT_EQ(ordered->ToXML(""), orderedText);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "sorting attributes");
  EXPECT_EQ(undo_.GetAction(0)->ModelRecords.size(), 1u);

  EXPECT_FALSE(SortModelAttributes(model_, "RP", &undo_));
  EXPECT_EQ(undo_.Count(), 1);

  Undo();
  EXPECT_EQ(model_.SaveToXML(), before);
}

TEST_F(AttributeCommandsTest, ColourButtonsHoldTheTabulatedColours) {
  EXPECT_EQ(AttributeColorButtonColor(0), RGBColor(0, 0, 0));
  EXPECT_EQ(AttributeColorButtonColor(9), clRed);
  EXPECT_EQ(AttributeColorButtonColor(12), RGBColor(0, 0, 255));
  EXPECT_EQ(AttributeColorButtonColor(15), RGBColor(166, 202, 240));
}

TEST_F(AttributeCommandsTest, WorkingColoursReachTheShapeOnlyOnApplyAndUndoAsOneAction) {
  TVELEntity* entity = AddEntity("CUSTOMER", {"Id", "Name", "City", "Zip"});
  project_->RefreshAllDiagrams();
  TDGEntityControl* box = BoxOf(entity);
  ASSERT_NE(box, nullptr);
  box->SetBrush({bsSolid, RGBColor(1, 2, 3)});
  const int32_t zip = entity->GetAttribute(3)->ID;
  box->AddAttrColor(zip, std::make_unique<TAttrColorSetting>(zip, clGreen));

  {
    TAttributeColorWorkingSet working(*box);
    ASSERT_EQ(working.Count(), 4);
    EXPECT_EQ(working.ShownColor(0), RGBColor(1, 2, 3)) << "no colour of its own shows the shape's brush";
    EXPECT_EQ(working.ShownColor(3), clGreen);
    working.SetColor({0, 1, 2, 7}, clRed);
    working.ClearColor({1, 3});
    EXPECT_EQ(box->AttrColorCount(), 1) << "the shape is untouched before Apply";
    // Dropped without Apply: what Cancel does.
  }
  EXPECT_EQ(box->FindAttrColor(zip)->Color, clGreen);

  EXPECT_TRUE(InAttributeColorsAction(&undo_, [&] {
    TAttributeColorWorkingSet working(*box);
    working.SetColor({0, 1, 2}, clRed);
    working.ClearColor({1, 3});
    working.Apply(*box, &undo_);
    EXPECT_FALSE(working.HasColor(0)) << "the settings went to the shape";
    return true;
  }));
  ASSERT_EQ(box->AttrColorCount(), 2);
  EXPECT_EQ(box->FindAttrColor(entity->GetAttribute(0)->ID)->Color, clRed);
  EXPECT_EQ(box->FindAttrColor(entity->GetAttribute(2)->ID)->Color, clRed);
  EXPECT_EQ(box->FindAttrColor(entity->GetAttribute(1)->ID), nullptr);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "change attribute colors");

  Undo();
  box = BoxOf(entity);
  ASSERT_EQ(box->AttrColorCount(), 1);
  EXPECT_EQ(box->FindAttrColor(zip)->Color, clGreen);

  EXPECT_FALSE(InAttributeColorsAction(&undo_, [] { return false; }));
  EXPECT_THROW(InAttributeColorsAction(&undo_, []() -> bool { throw EVELError("x"); }), EVELError);
  EXPECT_EQ(undo_.Count(), 0);
}

}  // namespace
