// The sample model's create, drop and alter fills on every shipped target
// leave nothing unfilled, and its tables move from the independent target to the
// others without a type falling back to a default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zSampleScripts.h"

namespace {
const char* const kTargets[] = {"sqlite3", "postgresql9", "dbindependent"};
}  // namespace

TEST(SampleScripts, CreateAndDropFillsLeaveNothingUnfilled) {
  for (const std::string target : kTargets) {
    SCOPED_TRACE(target);
    auto model = SampleModel(target);
    const TScripts scripts = GenerateScripts(*model, target);
    EXPECT_EQ(scripts.CreateErrors, 0);
    EXPECT_EQ(scripts.DropErrors, 0);
    const std::string create = Joined(scripts.Create), drop = Joined(scripts.Drop);
    EXPECT_NE(create.find("CREATE TABLE \"Line Item\""), std::string::npos) << create;
    EXPECT_NE(drop.find("DROP TABLE \"Line Item\""), std::string::npos) << drop;
    EXPECT_EQ(Leftovers(create), std::vector<std::string>{}) << create;
    EXPECT_EQ(Leftovers(drop), std::vector<std::string>{}) << drop;
  }
}

TEST(SampleScripts, AlterFillsLeaveNothingUnfilled) {
  // Every kind of change reaches the script: the new columns, the rename,
  // the new type and default, and the comments where the target has them.
  struct Case {
    const char* target;
    std::vector<const char*> parts;
  };
  const std::vector<const char*> common = {"\"nickname\"", "\"note\"", "\"article\"", "(80)", "'none'"};
  const Case cases[] = {{"sqlite3", {}},
                        {"postgresql9", {"and a nickname", "What friends say", "One article of an order"}},
                        {"dbindependent", {"and a nickname", "What friends say", "One article of an order"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto before = SampleModel(c.target);
    auto now = SampleModel(c.target);
    ChangeSample(*now);
    const TAlterScript alter = GenerateAlterScriptFor(*now, *before, c.target);
    EXPECT_EQ(alter.Errors, 0);
    const std::string script = Joined(alter.Script);
    std::vector<const char*> parts = common;
    parts.insert(parts.end(), c.parts.begin(), c.parts.end());
    for (const char* part : parts) EXPECT_NE(script.find(part), std::string::npos) << part << "\n" << script;
    EXPECT_EQ(Leftovers(script), std::vector<std::string>{}) << script;
  }
}

TEST(SampleScripts, LeftoverScanSeesPlaceholdersOnlyOutsideLiterals) {
  EXPECT_EQ(Leftovers("DEFAULT '%tablename%', 'it''s %x%'"), std::vector<std::string>{});
  EXPECT_EQ(Leftovers("CREATE TABLE %tablename% (a INTEGER)"), std::vector<std::string>{"%tablename%"});
  EXPECT_EQ(Leftovers("'it''s' %seqname%"), std::vector<std::string>{"%seqname%"});
  EXPECT_EQ(Leftovers("A#13#10B"), std::vector<std::string>{"#13#10"});
}

TEST(SampleScripts, TablesBuiltOnTheIndependentTargetTakeEveryTypeOnEachTarget) {
  for (const std::string target : {"sqlite3", "postgresql9"}) {
    SCOPED_TRACE(target);
    TMessageCollector messages;
    auto model = IndependentSample(target, messages);
    for (const std::string& text : messages.Texts()) EXPECT_EQ(text.find("No exact match"), std::string::npos) << text;
    const TScripts scripts = GenerateScripts(*model, target);
    EXPECT_EQ(scripts.CreateErrors, 0);
    EXPECT_EQ(Leftovers(Joined(scripts.Create)), std::vector<std::string>{});
    EXPECT_EQ(Leftovers(Joined(scripts.Drop)), std::vector<std::string>{});
  }
}

TEST(SampleScripts, ValuesThatLookLikeTemplateTextReachTheScriptAsWritten) {
  for (const std::string target : kTargets) {
    SCOPED_TRACE(target);
    auto model = TemplateLookalikeModel(target);
    const TScripts scripts = GenerateScripts(*model, target);
    EXPECT_EQ(scripts.CreateErrors, 0);
    const std::string create = Joined(scripts.Create);
    const bool comments = target != "sqlite3", domains = target != "sqlite3";
    std::vector<std::string> parts = {"DEFAULT '#13#10'", "CHECK (\"a\" LIKE '100%notnull%')",
                                      "CHECK (\"Unit price\" >= 0)"};
    if (comments) parts.push_back("IS 'Copy of %tablename% rows'");
    if (domains) parts.push_back("\"Quantity\" \"Positive Int\"");
    for (const std::string& part : parts) EXPECT_NE(create.find(part), std::string::npos) << part << "\n" << create;
    // The table-level check comes out as written too, and nothing was filled twice.
    EXPECT_EQ(create.find("Copy of \"Stock Item\""), std::string::npos) << create;
    EXPECT_EQ(create.find("'100NOT NULL'"), std::string::npos) << create;
    EXPECT_EQ(create.find("'100'"), std::string::npos) << create;
    std::size_t checks = 0;
    for (std::size_t at = create.find("LIKE '100%notnull%'"); at != std::string::npos;
         at = create.find("LIKE '100%notnull%'", at + 1))
      ++checks;
    EXPECT_EQ(checks, 2u) << create;
  }
}
