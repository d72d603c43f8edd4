#include "compare/zDifferences.h"
#include "targets/zTemplateFiller.h"
#include "zGeneratorTestSupport.h"

namespace {

// ORDERS in an old and a new model with the same identifiers, so that every
// difference between them is one the test makes.
class AlterRoad : public GeneratorTest {
protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    TFixtureTargetsScope targets;
    old_ = std::make_unique<TVELDataDictionary>();
    old_->SetTargetDBMS("t1");
    oldOrders_ = Orders(*old_);
    newOrders_ = Orders(*model_);
    Target().SQLAddColumn = "ALTER TABLE %tablename% ADD %columnname% %datatype%%terminator%";
    Target().SQLRenameColumn = "ALTER TABLE %tablename% RENAME COLUMN %oldcolumnname% TO %columnname%%terminator%";
    Target().SQLModifyPosition = "ALTER TABLE %tablename% MOVE %columnname%%terminator%";
    Target().SQLModifyColumnSetNotNull = "ALTER TABLE %tablename% ALTER %constraintcolumns% SET NOT NULL%terminator%";
    Target().SQLModifyColumnDataType = "ALTER TABLE %tablename% ALTER %columnname% TYPE %datatype%%terminator%";
    Target().SQLModifyColumnSetDefault =
        "ALTER TABLE %tablename% ALTER %constraintcolumns% SET DEFAULT %defaultvalue%%terminator%";
    gen_->IncludeHeader = false;
    gen_->IncludeComments = false;
  }

  static TVELEntity* Orders(TVELDataDictionary& model) {
    auto entity = std::make_unique<TVELEntity>(&model);
    entity->Name = "ORDERS";
    entity->ID = 100;
    TVELEntity* table = model.Add(std::move(entity));
    AddColumn(table, "ID", true)->ID = 101;
    AddColumn(table, "NAME")->ID = 102;
    return table;
  }

  std::vector<std::string> Run() {
    EXPECT_TRUE(gen_->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
    return Statements(gen_->Script);
  }

  std::unique_ptr<TVELDataDictionary> old_;
  TVELEntity* oldOrders_ = nullptr;
  TVELEntity* newOrders_ = nullptr;
};

}  // namespace

TEST_F(AlterRoad, ColumnAddedAtTheEndIsOneAddStatement) {
  AddColumn(newOrders_, "QTY")->ID = 103;
  EXPECT_EQ(Run(), std::vector<std::string>{"ALTER TABLE \"ORDERS\" ADD \"QTY\" INTEGER;"});
  EXPECT_TRUE(Logged("Column \"ORDERS.QTY\" added."));
}

TEST_F(AlterRoad, RenamedColumnIsOnlyTheRenameStatement) {
  newOrders_->GetAttribute(1)->Name = "TITLE";
  EXPECT_EQ(Run(), std::vector<std::string>{"ALTER TABLE \"ORDERS\" RENAME COLUMN \"NAME\" TO \"TITLE\";"});
  EXPECT_TRUE(Logged("Column renamed to \"TITLE\"."));
}

TEST_F(AlterRoad, InsertedColumnGetsThePositionStatement) {
  AddColumn(newOrders_, "QTY")->ID = 103;
  newOrders_->Attributes.Move(2, 1);
  EXPECT_EQ(Run(), (std::vector<std::string>{"ALTER TABLE \"ORDERS\" ADD \"QTY\" INTEGER;",
                                             "ALTER TABLE \"ORDERS\" MOVE \"QTY\";"}));
}

TEST_F(AlterRoad, SeparateStatementsForNullabilityTypeAndDefaultInThatOrder) {
  TVELAttribute* name = newOrders_->GetAttribute(1);
  name->SetNotNull(true);
  name->DataType->SetPropertyValue("DataType", "DATE");
  name->SetDefaultValue("0");
  EXPECT_EQ(Run(), (std::vector<std::string>{"ALTER TABLE \"ORDERS\" ALTER \"NAME\" SET NOT NULL;",
                                             "ALTER TABLE \"ORDERS\" ALTER \"NAME\" TYPE DATE;",
                                             "ALTER TABLE \"ORDERS\" ALTER \"NAME\" SET DEFAULT '0';"}));
}

TEST_F(AlterRoad, UnselectedChangedTableIsLeftAloneOnlyWithADifferenceList) {
  AddColumn(newOrders_, "QTY")->ID = 103;
  TVELDifferences differences;
  auto* record = differences.Add(std::make_unique<TVELDifference>(nullptr));
  record->ObjectID = newOrders_->ID;
  record->Status = TVELDifferenceStatus::Changed;
  EXPECT_TRUE(gen_->GenerateAlterScript(model_.get(), old_.get(), &differences, true));
  EXPECT_TRUE(Statements(gen_->Script).empty());
  record->Selected = true;
  auto selected = NewGenerator();
  selected->IncludeHeader = false;
  selected->IncludeComments = false;
  EXPECT_TRUE(selected->GenerateAlterScript(model_.get(), old_.get(), &differences, true));
  EXPECT_EQ(Statements(selected->Script), std::vector<std::string>{"ALTER TABLE \"ORDERS\" ADD \"QTY\" INTEGER;"});
}

TEST_F(AlterRoad, RebuildReaddsKeptCommentsAndGivesNamesBack) {
  Target().SQLCreateTempTable = "CREATE TABLE %tablename% (%tablecolumns%)%terminator%";
  Target().SQLCopyData = "INSERT INTO %tablename% (%intofields%) SELECT %selectfields% FROM %oldtablename%%terminator%";
  Target().SQLRenameTable = "ALTER TABLE %oldtablename% RENAME TO %tablename%%terminator%";
  oldOrders_->Comment = "kept";
  newOrders_->Comment = "kept";
  gen_->ScriptMode = true;
  gen_->Model = model_.get();
  gen_->OldModel = old_.get();
  gen_->Filler->OldModel = old_.get();
  ASSERT_TRUE(gen_->RecreateTable(*newOrders_, *oldOrders_));
  const std::vector<std::string> statements = Statements(gen_->Script);
  ASSERT_GE(statements.size(), 5u);
  EXPECT_EQ(statements[1], "INSERT INTO \"ORDERS_TMP\" (\"ID\",\"NAME\") SELECT \"ID\",\"NAME\" FROM \"ORDERS\";");
  EXPECT_EQ(statements[2], "DROP TABLE \"ORDERS\";");
  EXPECT_EQ(statements[3], "ALTER TABLE \"ORDERS_TMP\" RENAME TO \"ORDERS\";");
  EXPECT_EQ(statements.back(), "COMMENT ON TABLE \"ORDERS\" IS 'kept';");
  EXPECT_EQ(newOrders_->GetName(), "ORDERS");
  EXPECT_EQ(oldOrders_->GetName(), "ORDERS");
}
