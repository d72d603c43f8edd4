// The grid editor's working copies and its write-back, without a window: new
// rows, domain steps into the attributes that use a domain, position numbers,
// what an undo gives back, and the query inserted into view code.
#include <gtest/gtest.h>

#include <memory>

#include "model/zDomain.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/editors/zGridEditController.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

class GridEditControllerTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;

  void Open(const std::string& target) {
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS(target);
    undo_.DataDictionary = &project_->DataDictionary;
  }
  void SetUp() override { Open("full"); }
  TVELDataDictionary& Model() { return project_->DataDictionary; }
  // Identifiers once handed out are not given back by an undo: the counter
  // stays out of the comparison.
  std::string Text() {
    std::string text = Model().SaveToXML();
    const std::size_t from = text.find("<LASTID>"), to = text.find("</LASTID>");
    return from == std::string::npos ? text : text.erase(from, to - from);
  }
  void Undo() { UndoLastActionQuietly(undo_, *project_); }
  std::string Newest() const { return undo_.Count() ? undo_.GetAction(0)->Description : std::string("(none)"); }
  TVELAttribute* CustomerCode(TVELDomain* domain) {
    TVELEntity* customer = AddNamedEntity(Model(), "Customer");
    TVELAttribute* code = Attr(customer, "Code", "VARCHAR");
    code->SetDomainID(domain->ID);
    return code;
  }
};

TEST_F(GridEditControllerTest, AddedRuleReachesTheModelWithItsGridValuesAndUndoTakesItOut) {
  AddTopObject<TVELRule>(Model(), "Old")->PosNR = 0;
  const std::string before = Text();
  {
    TGridEditController cancelled(Model(), TVELObjectType::Rule);
    cancelled.NewRowObject();
  }
  EXPECT_EQ(Text(), before) << "dropping the controller is Cancel";

  TGridEditController controller(Model(), TVELObjectType::Rule);
  auto* rule = dynamic_cast<TVELRule*>(controller.NewRowObject());
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->GetName(), "Rules1");
  EXPECT_FALSE(Model().IDExists(rule->ID)) << "a new copy's identifier is free in the edited model";
  const int32_t id = rule->ID;
  rule->SetPropertyValue("RuleType", "UPDATE");
  rule->SetPropertyValue("Code", "CREATE RULE r AS ON UPDATE");
  rule->SetPropertyValue("Pos", "0");  // before Old
  controller.WriteBack(undo_);

  auto* written = dynamic_cast<TVELRule*>(Model().FindByID(id));
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->GetName(), "Rules1");
  EXPECT_EQ(written->RuleType, "UPDATE");
  EXPECT_EQ(written->Code, "CREATE RULE r AS ON UPDATE");
  EXPECT_EQ(written->PosNR, 0);
  EXPECT_EQ(Model().FindByClassAndName<TVELRule>("Old")->PosNR, 1);
  EXPECT_GE(Model().LastID, id);
  EXPECT_EQ(Newest(), "edit rules");
  Undo();
  EXPECT_EQ(Text(), before);
}

TEST_F(GridEditControllerTest, EmptiedDomainDefaultEmptiesTheAttributesAndUndoRestoresThem) {
  auto* domain = AddTopObject<TVELDomain>(Model(), "D");
  domain->DataType->SetPropertyValue("DataType", "VARCHAR");
  domain->SetDefaultValue("'x'");
  TVELAttribute* code = CustomerCode(domain);
  code->SetDefaultValue("'x'");
  const std::string before = Text();

  TGridEditController controller(Model(), TVELObjectType::Domain);
  TVELNamedObject* copy = controller.Working().FindByID(domain->ID);
  EXPECT_EQ(controller.DomainUsage(*copy), TStringList{"Customer.Code"});
  EXPECT_EQ(controller.PreviewSQL(copy).rfind("CREATE DOMAIN \"D\" AS", 0), 0u) << controller.PreviewSQL(copy);
  copy->SetPropertyValue("DataType", "ENUM");
  EXPECT_EQ(controller.PreviewSQL(copy).rfind("CREATE TYPE \"D\" AS", 0), 0u) << controller.PreviewSQL(copy);
  copy->SetPropertyValue("DataType", "VARCHAR");
  copy->SetPropertyValue("DefaultValue", "");
  controller.WriteBack(undo_);

  EXPECT_EQ(FindColumn(Model(), "Customer", "Code")->GetDefaultValue(), "");
  EXPECT_EQ(Newest(), "edit domain");
  Undo();
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(FindColumn(Model(), "Customer", "Code")->GetDefaultValue(), "'x'");
}

TEST_F(GridEditControllerTest, DeletedDomainLeavesItsAttributesWithoutOneAndUndoBringsBoth) {
  auto* domain = AddTopObject<TVELDomain>(Model(), "D");
  CustomerCode(domain);
  const std::string before = Text();
  TGridEditController controller(Model(), TVELObjectType::Domain);
  TVELNamedObject* copy = controller.Working().FindByID(domain->ID);
  EXPECT_EQ(TGridEditController::DeleteDescription(*copy), "object \"D\"");
  EXPECT_TRUE(controller.DeleteRowObject(copy));
  controller.WriteBack(undo_);
  EXPECT_EQ(Model().FindDomainByName("D"), nullptr);
  EXPECT_EQ(FindColumn(Model(), "Customer", "Code")->GetDomainID(), -1);
  Undo();
  EXPECT_EQ(Text(), before);
}

TEST_F(GridEditControllerTest, CopyOrderBecomesThePositionNumbersNewOnesIncluded) {
  for (const char* name : {"A", "B", "C"}) AddTopObject<TVELSequence>(Model(), name);
  Model().FindSequence("A")->PosNR = 2;  // the copies start sorted by position: B, C, A
  Model().FindSequence("B")->PosNR = 0;
  Model().FindSequence("C")->PosNR = 1;
  const std::string before = Text();
  TGridEditController controller(Model(), TVELObjectType::Sequence);
  EXPECT_EQ(Names(controller.Working()), (std::vector<std::string>{"B", "C", "A"}));
  controller.Working().Move(2, 0);  // what the up button does to A twice
  TVELNamedObject* added = controller.NewRowObject();
  controller.WriteBack(undo_);

  const std::vector<std::pair<std::string, int>> expected{{"A", 0}, {"B", 1}, {"C", 2}, {added->GetName(), 3}};
  for (const auto& [name, position] : expected) {
    ASSERT_NE(Model().FindSequence(name), nullptr) << name;
    EXPECT_EQ(Model().FindSequence(name)->PosNR, position) << name;
  }
  EXPECT_EQ(Newest(), "edit sequence");
  Undo();
  EXPECT_EQ(Text(), before) << "a move alone is undone too";
}

TEST_F(GridEditControllerTest, UnchangedCopiesLeaveNoAction) {
  AddTopObject<TVELView>(Model(), "V1")->Code = "CREATE VIEW V1 AS SELECT 1";
  TGridEditController controller(Model(), TVELObjectType::View);
  controller.WriteBack(undo_);
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(GridEditControllerTest, NewRowsTakeTheDefaultSchemaOnlyWhereTheTargetHasSchemas) {
  project_->Settings.NameTemplates.SetValue("DEFAULTSCHEMANAME", "dbo");
  auto schemaOfNewRow = [&] {
    TGridEditController controller(Model(), TVELObjectType::Procedure, &project_->Settings.NameTemplates);
    return dynamic_cast<TVELDatabaseObject*>(controller.NewRowObject())->Schema;
  };
  EXPECT_EQ(schemaOfNewRow(), "dbo");
  Open("poor");
  project_->Settings.NameTemplates.SetValue("DEFAULTSCHEMANAME", "dbo");
  EXPECT_EQ(schemaOfNewRow(), "");
}

TEST_F(GridEditControllerTest, NewViewCodeAndNameChecksOfTheCopies) {
  AddTopObject<TVELDomain>(Model(), "Money");
  TGridEditController controller(Model(), TVELObjectType::Domain);
  TVELNamedObject* added = controller.NewRowObject();
  EXPECT_EQ(ErrorOf([&] { added->ValidatePropertyValue("ObjectName", "MONEY"); }),
            "Domain name \"MONEY\" is not unique.");
  EXPECT_EQ(ErrorOf([&] { added->ValidatePropertyValue("ObjectName", " "); }), "Domain name may not be empty.");

  TGridEditController views(Model(), TVELObjectType::View);
  EXPECT_EQ(dynamic_cast<TVELView*>(views.NewRowObject())->Code, "CREATE VIEW %viewname% AS\r\n");
}

TEST(GridKindLayoutTest, SequencesTakeTheTargetsLabels) {
  TFixtureTargetsScope targets;
  auto full = NewModel("full");
  const TGridKindLayout sequences = GridKindLayout(TVELObjectType::Sequence, *full);
  EXPECT_EQ(sequences.Caption, "Generators");
  EXPECT_EQ(sequences.Columns.at(0).Caption, "Generator name");
  EXPECT_EQ(sequences.AddHint, "Add Generator (CTRL-Insert)");
  EXPECT_EQ(sequences.Columns.back().Caption, "Schema name") << "full has schemas";
  auto poor = NewModel("poor");
  const TGridKindLayout domains = GridKindLayout(TVELObjectType::Domain, *poor);
  EXPECT_EQ(domains.Columns.size(), 2u) << "no schema column without schemas";
  EXPECT_EQ(domains.ButtonMask, 4 | 16) << "domains keep no order: add and delete only";
}

TEST(InsertQueryIntoViewCodeTest, TheQueryFollowsTheFirstWholeWordAs) {
  const std::string q = "SELECT\r\n  a\r\nFROM t";
  struct Case {
    std::string code, expected;
  } cases[] = {
      {"CREATE VIEW V1 AS SELECT 1", "CREATE VIEW V1 AS\r\n" + q},
      {"CREATE VIEW LASTNAMES AS SELECT 1", "CREATE VIEW LASTNAMES AS\r\n" + q},
      {"CREATE VIEW \"AS\" as\r\nSELECT 1", "CREATE VIEW \"AS\" as\r\n" + q},
      {"CREATE VIEW v /* AS */ -- AS\r\nAS SELECT 'AS'", "CREATE VIEW v /* AS */ -- AS\r\nAS\r\n" + q},
      {"CREATE VIEW BASIS(a) AS(SELECT 1)", "CREATE VIEW BASIS(a) AS\r\n" + q},
      {"CREATE VIEW LASTNAMES", q},
      {"", q},
  };
  for (const Case& c : cases) EXPECT_EQ(InsertQueryIntoViewCode(c.code, q), c.expected) << c.code;
}

}  // namespace
