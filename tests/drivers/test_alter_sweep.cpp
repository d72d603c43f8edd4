// Every single change a user makes to a small model, on every shipped target:
// the alter script of each cell is pinned by a golden file per target
// (tests/fixtures/altersweep), and each cell is one of three things: the
// change's statements, each written once; a rebuild that copies the rows; or
// a Warning or Error in the log saying the target cannot make the change in a
// script. An empty script reported as success is the fault this hunts.
//
// VARLO_UPDATE_GOLDEN=1 rewrites the golden files from what the engine writes
// now; read the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "utils/zStringUtils.h"
#include "zAlterSweep.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestPaths.h"

namespace {

std::vector<std::string> ShippedTargets() {
  std::vector<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/data/definitions"))
    if (entry.path().extension() == ".def" && entry.path().stem() != "builtinrepository")
      ids.push_back(entry.path().stem().string());
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string GoldenPath(const std::string& target) {
  return FixturesDir() + "/altersweep/" + target + ".sql";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The statements of a cell that may legitimately repeat: the transaction
// words a rebuild or a server's own rules put between steps.
bool MayRepeat(const std::string& statement) {
  std::string s = statement;
  while (!s.empty() && (s.back() == ';' || s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s == "COMMIT" || s == "COMMIT WORK" || s == "GO" || s == "BEGIN TRANSACTION" || s.empty();
}

}  // namespace

TEST(AlterSweep, EveryChangeOnEveryTargetIsWrittenOnceRebuiltOrRefusedInWords) {
  TShippedTargetsScope scope;
  const bool update = std::getenv("VARLO_UPDATE_GOLDEN") != nullptr;
  const std::vector<std::string> targets = ShippedTargets();
  ASSERT_EQ(targets.size(), 21u);
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    // What the target says of the model whatever changed (a feature it
    // lacks) says nothing about a change.
    const TSweepChange unchanged{"unchanged", [](TVELDataDictionary&, const std::string&, const std::string&) {}};
    const TSweepCell baseline = RunSweepCell(target, unchanged);
    // The MS Access driver writes every foreign key again on each alter;
    // that is its own choice, pinned by the golden file.
    if (target.rfind("msaccess", 0) != 0) EXPECT_TRUE(baseline.Statements.empty()) << baseline.Text();
    std::string golden = "-- ==== unchanged ====\n" + baseline.Text();
    for (const TSweepChange& change : SweepChanges()) {
      SCOPED_TRACE(change.Name);
      const TSweepCell cell = RunSweepCell(target, change);
      golden += "-- ==== " + std::string(change.Name) + " ====\n" + cell.Text();
      std::vector<std::string> said;
      for (const std::string& line : cell.LogLines)
        if (std::find(baseline.LogLines.begin(), baseline.LogLines.end(), line) == baseline.LogLines.end())
          said.push_back(line);
      // Never an empty script reported as success.
      EXPECT_TRUE(!cell.Statements.empty() || !said.empty()) << "no statement and no word in the log";
      // A refusal is not success.
      if (cell.Statements.empty()) EXPECT_TRUE(!cell.Succeeded || !said.empty());
      // Each statement once.
      std::map<std::string, int> seen;
      for (const std::string& statement : cell.Statements)
        if (!MayRepeat(statement) && ++seen[statement] == 2) ADD_FAILURE() << "written twice:\n" << statement;
    }
    if (update) {
      std::filesystem::create_directories(FixturesDir() + "/altersweep");
      std::ofstream(GoldenPath(target), std::ios::binary) << golden;
      continue;
    }
    const std::string expected = ReadFile(GoldenPath(target));
    EXPECT_EQ(golden, expected) << "alter scripts differ from " << GoldenPath(target)
                                << " (VARLO_UPDATE_GOLDEN=1 rewrites it)";
  }
}

// A column of a type the target does not know would be written without a
// type; the road says which column and type instead and fails.
TEST(AlterSweep, ColumnOfATypeTheTargetLacksIsAnErrorNotATypelessColumn) {
  TShippedTargetsScope scope;
  for (const char* target : {"postgresql9", "firebird3", "sqlite3", "mssqlserver2016"}) {
    SCOPED_TRACE(target);
    auto before = BuildSweepModel(target, nullptr);
    auto now = BuildSweepModel(target, nullptr);
    TVELAttribute* review = AddTypedAttribute(*now->FindEntity("item"), "ReviewText", "NOSUCHTYPE");
    (void)review;
    now->SelectAllObjects();
    before->SelectAllObjects();
    auto connection = TargetEngine(target);
    std::vector<std::string> errors;
    connection->Restructure->OnLog = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      if (kind == TVELMessageKind::Error) errors.push_back(text);
    };
    EXPECT_FALSE(connection->Restructure->GenerateAlterScript(now.get(), before.get(), nullptr, true));
    const std::string script = Joined(connection->Restructure->Script);
    EXPECT_EQ(script.find("ReviewText"), std::string::npos) << script;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"ReviewText\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("NOSUCHTYPE"), std::string::npos) << errors[0];
  }
}

// Twelve tables in a chain of foreign keys, each with an index and a
// default: a column added to the table in the middle, which has keys into
// it and out of it, is the only statement.
TEST(AlterSweep, ColumnAddedToOneTableOfTwelveWritesOnlyThatColumn) {
  TShippedTargetsScope scope;
  const auto build = [](const std::string& target, bool withNote) {
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS(target);
    TVELEntity* previous = nullptr;
    std::vector<TVELEntity*> tables;
    for (int i = 1; i <= 12; ++i) {
      TVELEntity* table = AddNamedEntity(*model, "T" + std::to_string(i));
      AddTypedAttribute(*table, "id", "INTEGER")->SetPrimaryKey(true);
      TVELAttribute* parent = AddTypedAttribute(*table, "parent_id", "INTEGER");
      AddTypedAttribute(*table, "state", "INTEGER")->SetDefaultValue("0");
      auto* index = table->AddChild<TVELIndex>(false);
      index->Name = "IX_T" + std::to_string(i) + "_parent";
      index->AddColumn(parent, "");
      if (previous != nullptr) {
        auto* key = AddRelationshipBetween(*model, previous, table, TVELRelationshipType::NonIdentifying,
                                           "FK_T" + std::to_string(i));
        key->FKConstraint->Name = key->Name;
        key->AddPair(previous->Attributes.FindByName("id")->ID, parent->ID);
      }
      previous = table;
      tables.push_back(table);
    }
    if (withNote) AddTypedAttribute(*tables[5], "note", "VARCHAR")->DataType->SetLength("20");
    model->SelectAllObjects();
    return model;
  };
  for (const char* target : {"postgresql9", "firebird3", "mysql8", "mssqlserver2016", "oracle11", "db2luw11"}) {
    SCOPED_TRACE(target);
    auto before = build(target, false);
    auto now = build(target, true);
    auto connection = TargetEngine(target);
    TDBRestructure& engine = *connection->Restructure;
    engine.IncludeHeader = engine.IncludeComments = false;
    ASSERT_TRUE(engine.GenerateAlterScript(now.get(), before.get(), nullptr, true));
    std::vector<std::string> statements;
    for (const std::string& entry : engine.Script)
      if (!IsBlankText(entry)) statements.push_back(entry);
    ASSERT_EQ(statements.size(), 1u) << Joined(engine.Script);
    EXPECT_NE(statements[0].find("note"), std::string::npos) << statements[0];
  }
}

// A type change of a column with a default: SQL Server refuses ALTER COLUMN
// while a default constraint holds the column, so the default goes first and
// comes back after; nowhere is a statement written twice.
TEST(AlterSweep, TypeChangeOfAColumnWithADefaultDropsItFirstAndAddsItOnce) {
  TShippedTargetsScope scope;
  const TSweepChange widen{"widen price", [](TVELDataDictionary& m, const std::string&, const std::string&) {
                             FindColumn(m, "item", "price")->DataType->SetLength("12");
                           }};
  for (const char* target : {"mssqlserver2016", "postgresql9", "firebird3", "oracle11"}) {
    SCOPED_TRACE(target);
    const TSweepCell cell = RunSweepCell(target, widen);
    EXPECT_TRUE(cell.Succeeded) << cell.Text();
    std::map<std::string, int> seen;
    for (const std::string& statement : cell.Statements)
      if (!MayRepeat(statement)) EXPECT_EQ(++seen[statement], 1) << cell.Text();
    std::size_t drop = std::string::npos, type = std::string::npos, set = std::string::npos;
    for (std::size_t i = 0; i < cell.Statements.size(); ++i) {
      const std::string& s = cell.Statements[i];
      if (s.find("default_constraints") != std::string::npos || s.find("DROP DEFAULT") != std::string::npos) drop = i;
      if (s.find("(12,2)") != std::string::npos) type = i;
      if ((s.find("DEFAULT 0") != std::string::npos || s.find("DEFAULT (0)") != std::string::npos) &&
          s.find("(12,2)") == std::string::npos)
        set = i;
    }
    ASSERT_NE(type, std::string::npos) << cell.Text();
    if (std::string(target) == "mssqlserver2016") {
      SCOPED_TRACE(cell.Text());
      ASSERT_NE(drop, std::string::npos) << cell.Text();
      ASSERT_NE(set, std::string::npos) << cell.Text();
      EXPECT_LT(drop, type);
      EXPECT_GT(set, type);
    }
  }
}
