// One diagram per schema: which diagram stands for which schema, and what
// the build adds, updates, renames and deletes.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zSchemaDiagrams.h"
#include "utils/zAppContext.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"

namespace {

class SchemaDiagramsTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::unique_ptr<TVELProject> project_ = MakeProject();
  TVELDiagram* main_ = project_->Diagrams.GetMainDiagram();

  static std::unique_ptr<TVELProject> MakeProject() {
    auto project = std::make_unique<TVELProject>();
    project->DataDictionary.SetTargetDBMS("full");
    project->Diagrams.AddMainDiagram();
    return project;
  }
  TVELEntity* AddEntity(const std::string& name, const std::string& schema) {
    const int32_t left = 40 + 200 * project_->DataDictionary.Count();
    auto* entity =
        static_cast<TVELEntity*>(project_->AddObjectToDiagram(TVELObjectType::Entity, main_, left, 300, -1, -1));
    entity->SetName(name);
    entity->Schema = schema;
    return entity;
  }
  TVELDiagram* AddDiagram(const std::string& name, const std::vector<TVELEntity*>& shown = {}) {
    TVELDiagram* diagram = project_->Diagrams.AddDiagram();
    diagram->SetName(name);
    for (TVELEntity* entity : shown) project_->Diagrams.CreateShapeIfMissing(entity, diagram);
    return diagram;
  }
  TVELObjectRefs Entities() const {
    TVELObjectRefs entities;
    project_->DataDictionary.GetEntities(entities);
    return entities;
  }
  TVELSchemaDiagramPlan Plan() const {
    TVELSchemaDiagramPlan plan;
    PlanSchemaDiagrams(*project_, Entities(), plan);
    return plan;
  }
  int Build(const TVELSchemaDiagramPlan& plan, bool rename, bool deleteNonLinked) {
    TVELSchemaDiagramOptions options;
    options.Rename = rename;
    options.DeleteNonLinked = deleteNonLinked;
    return BuildSchemaDiagrams(*project_, Entities(), plan, options);
  }
  std::set<std::string> Shown(const std::string& diagramName) const {
    std::set<std::string> names;
    const TVELDiagram* diagram = project_->Diagrams.FindByName(diagramName);
    if (diagram == nullptr) return {"<no diagram>"};
    for (const TDGControl* control : diagram->Controls()) names.insert(control->ModelObject->GetName());
    return names;
  }
  std::vector<std::string> DiagramNames() const {
    std::vector<std::string> names;
    project_->Diagrams.GetNames(names);
    return names;
  }
};

TEST_F(SchemaDiagramsTest, SchemasMapToTheirDiagramsAndTheBuildShowsExactlyTheirEntities) {
  TVELEntity* orders = AddEntity("orders", "sales");
  AddEntity("invoices", "sales");
  TVELEntity* staff = AddEntity("staff", "hr");
  AddEntity("payroll", "hr");
  AddDiagram("sales", {staff, orders});
  AddDiagram("misc");

  const TVELSchemaDiagramPlan plan = Plan();
  EXPECT_EQ(plan.Mapping.Lefts(), TStringList{"sales"});
  EXPECT_EQ(plan.Mapping.Rights(), TStringList{"sales"});
  EXPECT_EQ(plan.NewSchemas, TStringList{"hr"});
  EXPECT_EQ(plan.NonLinked, TStringList{"misc"});
  EXPECT_EQ(SchemaPlanMappingLines(plan), TStringList{"sales (sales)"});

  EXPECT_EQ(Build(plan, false, true), 1);
  EXPECT_EQ(Shown("sales"), (std::set<std::string>{"orders", "invoices"}));
  EXPECT_EQ(Shown("hr"), (std::set<std::string>{"staff", "payroll"}));
  EXPECT_EQ(project_->Diagrams.FindByName("misc"), nullptr);
  // The new diagram's shapes were moved to the corner.
  const TVELDiagram* hr = project_->Diagrams.FindByName("hr");
  EXPECT_EQ(hr->GetMinLeft(false), 10);
  EXPECT_EQ(hr->GetMinTop(false), 10);
  // The main diagram keeps every entity.
  EXPECT_EQ(main_->ControlCount(), 4);
}

TEST_F(SchemaDiagramsTest, WithoutSchemasNothingIsNewAndEveryOtherDiagramIsNotLinked) {
  TVELEntity* a = AddEntity("a", "");
  TVELEntity* b = AddEntity("b", "");
  AddDiagram("one", {a});
  AddDiagram("two", {a, b});
  AddDiagram("empty");
  const TVELSchemaDiagramPlan plan = Plan();
  EXPECT_TRUE(plan.NewSchemas.empty());
  EXPECT_EQ(plan.Mapping.Count(), 0);
  EXPECT_EQ(plan.NonLinked, (TStringList{"one", "two", "empty"}));
  EXPECT_EQ(Build(plan, true, false), 0);
  EXPECT_EQ(DiagramNames().size(), 4u);
}

TEST_F(SchemaDiagramsTest, ADiagramOfOneSchemaIsRenamedOnRequestAndOfTwoOnlyTheFirstStands) {
  TVELEntity* orders = AddEntity("orders", "sales");
  TVELEntity* invoices = AddEntity("invoices", "sales");
  TVELEntity* staff = AddEntity("staff", "hr");
  AddDiagram("x", {orders});
  AddDiagram("y", {invoices});
  AddDiagram("mixed", {orders, staff});
  AddDiagram("Sales");  // another case is another name

  TVELSchemaDiagramPlan plan = Plan();
  EXPECT_EQ(SchemaPlanMappingLines(plan), TStringList{"x (sales)"});
  EXPECT_EQ(plan.NonLinked, (TStringList{"y", "mixed", "Sales"}));
  EXPECT_EQ(plan.NewSchemas, TStringList{"hr"});

  Build(plan, false, false);
  EXPECT_EQ(Shown("x"), (std::set<std::string>{"orders", "invoices"}));
  EXPECT_EQ(project_->Diagrams.FindByName("sales"), nullptr);

  plan = Plan();
  Build(plan, true, false);
  EXPECT_EQ(project_->Diagrams.FindByName("x"), nullptr);
  EXPECT_EQ(Shown("sales"), (std::set<std::string>{"orders", "invoices"}));
  EXPECT_EQ(Shown("hr"), (std::set<std::string>{"staff"}));
}

TEST_F(SchemaDiagramsTest, AfterAnImportEachSchemaGetsALaidOutDiagram) {
  TVELEntity* orders = AddEntity("orders", "sales");
  AddEntity("invoices", "sales");
  AddEntity("staff", "hr");
  AddDiagram("old sales", {orders});
  EXPECT_EQ(CreateSchemaDiagramsAfterImport(*project_, project_->DataDictionary), 1);
  EXPECT_EQ(DiagramNames().size(), 3u);
  EXPECT_EQ(Shown("sales"), (std::set<std::string>{"orders", "invoices"}));
  EXPECT_EQ(Shown("hr"), (std::set<std::string>{"staff"}));
}

}  // namespace
