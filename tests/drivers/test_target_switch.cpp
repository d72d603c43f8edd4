// A MySQL model switched to PostgreSQL as the Dictionary menu switches it:
// an enumeration, two indexes of one name and a view written with
// back-ticks. The switch names what it changed, and the create script runs
// on a live server without an error; the server's own catalogue shows the
// rule, both indexes and the view.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbaccess/zDBQuery.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zView.h"
#include "zCorpusSources.h"
#include "zModelTestSupport.h"
#include "zPgTestServer.h"
#include "zRealCorpus.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMySqlScript = R"(CREATE TABLE `customer` (
  `id` INT NOT NULL,
  `gender` ENUM('M','F') NOT NULL,
  `name` VARCHAR(40),
  PRIMARY KEY (`id`),
  KEY `idx_name` (`name`)
);
CREATE TABLE `staff` (
  `id` INT NOT NULL,
  `name` VARCHAR(40),
  PRIMARY KEY (`id`),
  KEY `idx_name` (`name`)
);
CREATE VIEW `male_customers` AS SELECT `c`.`id`, `c`.`name` AS `customer's name` FROM `customer` `c` WHERE `c`.`gender` = 'M';
)";

// The MySQL model switched to PostgreSQL, with the switch's messages.
struct TSwitched {
  TRealImport Imported;
  TMessageCollector Messages;
};

std::unique_ptr<TSwitched> SwitchedShop(const fs::path& dir) {
  auto run = std::make_unique<TSwitched>();
  WriteBytes(dir / "shop.sql", kMySqlScript);
  run->Imported = ImportScriptFile(dir / "shop.sql", "mysql8");
  TVELDataDictionary& model = *run->Imported.Model;
  model.OnMessage = run->Messages.Event();
  model.SetTargetDBMS("postgresql9");
  model.ChangeTargetDBMS("mysql8");
  model.SelectAllObjects();
  return run;
}

class TargetSwitch : public ::testing::Test {
protected:
  TShippedTargetsScope targets_;
  fs::path dir_ = MakeTestTempDir();
  ~TargetSwitch() override { fs::remove_all(dir_); }
};

class TargetSwitchLive : public TPgScratchTest {
protected:
  TShippedTargetsScope targets_;
  fs::path dir_ = MakeTestTempDir();
  ~TargetSwitchLive() override { fs::remove_all(dir_); }

  std::string Query(const std::string& sql) { return FirstColumnOf(Connection, sql); }
};

}  // namespace

// What the switch keeps and says: the items as a check, the second index
// renamed, the view's back-ticks as double quotes, each with a Warning.
TEST_F(TargetSwitch, MySqlEnumTwinIndexesAndQuotedViewSwitchedToPostgreSQL) {
  auto run = SwitchedShop(dir_);
  TVELDataDictionary& model = *run->Imported.Model;
  ASSERT_NE(model.FindEntity("customer"), nullptr) << JoinStrings(run->Imported.Messages, "\n");
  const auto* gender = dynamic_cast<TVELAttribute*>(model.FindEntity("customer")->Attributes.FindByName("gender"));
  EXPECT_EQ(gender->GetCheckConstraint(), "\"gender\" IN ('M','F')");
  EXPECT_EQ(gender->DataType->Items, "");
  EXPECT_EQ(model.FindEntity("staff")->Indexes.FindByName("idx_name_2") != nullptr, true);
  const auto* view = dynamic_cast<TVELView*>(model.FindByName("male_customers"));
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->Code.find(R"(SELECT "c"."id", "c"."name" AS "customer's name" FROM "customer" "c" WHERE "c"."gender" = 'M')"),
            std::string::npos)
      << view->Code;
  std::vector<std::string> warnings;
  for (const TCollectedMessage& message : run->Messages.messages)
    if (message.kind == TVELMessageKind::Warning) warnings.push_back(message.text);
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "Data type \"ENUM\" has no counterpart in PostgreSQL 9; the conversion rules made it \"TEXT\".",
                "Column \"customer.gender\": PostgreSQL 9 has no item list for \"TEXT\"; the items are kept as the "
                "check \"gender\" IN ('M','F').",
                "Index \"idx_name\" of table \"staff\" was renamed to \"idx_name_2\": index names must be unique "
                "within a schema in PostgreSQL 9.",
                "The code of view \"male_customers\" was written for MySQL 8: its names quoted with `` now have "
                "PostgreSQL 9's \"\"; check the rest of the code for PostgreSQL 9."}));
  const TScripts scripts = GenerateScripts(model, "postgresql9");
  EXPECT_EQ(scripts.CreateErrors, 0) << Joined(scripts.Create);
}

// The same model's create script run on a live server without an error;
// the server's own catalogue shows the rule, both indexes and the view.
TEST_F(TargetSwitchLive, MySqlModelWithEnumTwinIndexesAndQuotedViewRunsOnPostgreSQL) {
  if (IsSkipped() || HasFatalFailure()) return;
  auto run = SwitchedShop(dir_);
  TVELDataDictionary& model = *run->Imported.Model;
  const TScripts scripts = GenerateScripts(model, "postgresql9");
  ASSERT_EQ(scripts.CreateErrors, 0) << Joined(scripts.Create);
  WriteBytes(dir_ / "create.sql", Joined(scripts.Create));
  const TClientRun client = RunPsql(Server, Scratch->Name(), {dir_ / "create.sql"}, true, dir_);
  ASSERT_TRUE(client.Ran) << client.Output << "\n" << Joined(scripts.Create);

  EXPECT_EQ(Query("select pg_get_constraintdef(oid) from pg_constraint where contype = 'c' and "
                  "conrelid = 'customer'::regclass"),
            "CHECK ((gender = ANY (ARRAY['M'::text, 'F'::text])))");
  EXPECT_EQ(Query("select indexname from pg_indexes where indexname like 'idx_name%' order by indexname"),
            "idx_name,idx_name_2");
  EXPECT_EQ(Query("select attname from pg_attribute where attrelid = 'male_customers'::regclass and attnum > 0 "
                  "order by attnum"),
            "id,customer's name");
  Connection.ExecSQL("insert into customer (id, gender, name) values (1, 'M', 'Ann')");
  EXPECT_NE(ErrorOf([&] { Connection.ExecSQL("insert into customer (id, gender, name) values (2, 'X', 'Bo')"); }),
            "(no error)")
      << "the enumeration's rule holds";
}
