// Editing schemas on copies of the model's objects and writing them back in
// one undoable action.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zView.h"
#include "project/zProject.h"
#include "project/zSchemaAssignments.h"
#include "project/zUndo.h"
#include "utils/zError.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

class SchemaAssignmentsTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::unique_ptr<TVELProject> project_ = MakeProject();
  TVELDataDictionary& model_ = project_->DataDictionary;
  TVELUndoList undo_;

  SchemaAssignmentsTest() { undo_.DataDictionary = &model_; }
  static std::unique_ptr<TVELProject> MakeProject() {
    auto project = std::make_unique<TVELProject>();
    project->DataDictionary.SetTargetDBMS("full");
    project->Diagrams.AddMainDiagram();
    return project;
  }
  static std::vector<std::string> RowNames(const TVELSchemaAssignments& work) {
    std::vector<std::string> names;
    for (const TVELDatabaseObject* row : work.Rows) names.push_back(row->GetQualifiedName());
    return names;
  }
};

TEST_F(SchemaAssignmentsTest, CopiesKeepIdentifiersAndTheFilterComparesExactly) {
  auto* orders = AddTopObject<TVELEntity>(model_, "orders", "sales");
  auto* staff = AddTopObject<TVELEntity>(model_, "staff", "hr");
  AddTopObject<TVELView>(model_, "v_orders", "SALES");
  AddTopObject<TVELDomain>(model_, "money");
  AddRelationshipBetween(model_, orders, staff);

  TVELSchemaAssignments work(model_);
  ASSERT_EQ(work.Copies.Count(), 4);  // the relationship has no schema to edit
  EXPECT_EQ(work.Copies.GetObject(0)->ID, orders->ID);
  EXPECT_EQ(work.Schemas, (TStringList{"hr", "sales", "SALES"}));
  EXPECT_EQ(work.FilterEntries(), (TStringList{"<ALL>", "<EMPTY>", "hr", "sales", "SALES"}));
  EXPECT_EQ(RowNames(work), (std::vector<std::string>{"sales.orders", "hr.staff", "SALES.v_orders", "money"}));

  work.Filter("sales");
  EXPECT_EQ(RowNames(work), std::vector<std::string>{"sales.orders"});
  work.Filter("<EMPTY>");
  EXPECT_EQ(RowNames(work), std::vector<std::string>{"money"});

  // A filter change clears every mark.
  work.Filter("<ALL>");
  work.ChangeMarks(TVELMarkChange::Select);
  work.Rows[1]->Marked = false;
  work.ChangeMarks(TVELMarkChange::Invert);
  EXPECT_TRUE(work.Rows[1]->Marked);
  EXPECT_FALSE(work.Rows[0]->Marked);
  work.Filter("hr");
  work.Filter("<ALL>");
  EXPECT_FALSE(work.AnyRowMarked());
}

TEST_F(SchemaAssignmentsTest, SchemaListRefusesBlankAndDuplicateNamesAndRenamesExactly) {
  AddTopObject<TVELEntity>(model_, "orders", "sales");
  AddTopObject<TVELEntity>(model_, "invoices", "Sales");
  TVELSchemaAssignments work(model_);
  EXPECT_EQ(ErrorOf([&] { work.AddSchema(""); }), "Schema/owner name cannot be empty");
  EXPECT_EQ(ErrorOf([&] { work.AddSchema("SALES"); }), "Schema/owner name \"SALES\" is not unique.");
  work.AddSchema("archive");
  EXPECT_EQ(work.Schemas, (TStringList{"archive", "sales", "Sales"}));

  work.RenameSchema("sales", "shop");
  EXPECT_EQ(RowNames(work), (std::vector<std::string>{"shop.orders", "Sales.invoices"}));
  work.DeleteSchema("Sales");
  EXPECT_EQ(RowNames(work), (std::vector<std::string>{"shop.orders", "invoices"}));
  EXPECT_EQ(work.Schemas, (TStringList{"archive", "shop"}));

  work.ChangeMarks(TVELMarkChange::Select);
  work.ApplySchemaToMarked("<EMPTY>");
  EXPECT_EQ(RowNames(work), (std::vector<std::string>{"orders", "invoices"}));
}

TEST_F(SchemaAssignmentsTest, ClashingQualifiedNamesBlockTheApplyAndTheModelStays) {
  AddTopObject<TVELView>(model_, "orders", "SALES");
  AddTopObject<TVELEntity>(model_, "Orders", "");
  TVELSchemaAssignments work(model_);
  work.Filter("<EMPTY>");
  work.ChangeMarks(TVELMarkChange::Select);
  work.ApplySchemaToMarked("sales");
  EXPECT_EQ(ErrorOf([&] { work.Apply(model_, &undo_); }),
            "sales.Orders is not unique, please change the schema to make it unique.");
  EXPECT_EQ(undo_.Count(), 0);
  EXPECT_FALSE(undo_.Recording);
  EXPECT_EQ(model_.GetObject(1)->GetPropertyValue("SchemaName"), "");
}

TEST_F(SchemaAssignmentsTest, ApplyRecordsOneActionThatOneUndoTakesBack) {
  auto* orders = AddTopObject<TVELEntity>(model_, "orders", "sales");
  auto* staff = AddTopObject<TVELEntity>(model_, "staff", "hr");
  const std::string before = model_.SaveToXML();

  {
    TVELSchemaAssignments unchanged(model_);
    EXPECT_EQ(unchanged.Apply(model_, &undo_), 0);
    EXPECT_EQ(undo_.Count(), 0);
  }

  TVELSchemaAssignments work(model_);
  work.RenameSchema("sales", "shop");
  work.DeleteSchema("hr");
  EXPECT_EQ(work.Apply(model_, &undo_), 2);
  EXPECT_EQ(orders->Schema, "shop");
  EXPECT_EQ(staff->Schema, "");
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "changing schema/owner");
  UndoLastActionQuietly(undo_, *project_);
  EXPECT_EQ(model_.SaveToXML(), before);
}

}  // namespace
