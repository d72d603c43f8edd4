// Opening a project never changes it unseen: what the load's repairs and the
// checks after it change is named in the messages, and only such a project
// counts as modified.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "project/zBatchGeneration.h"
#include "project/zProject.h"
#include "utils/zAppContext.h"
#include "zQtTestApp.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

struct TOpenOutcome {
  std::vector<std::string> Lines;  // the messages about changes made by opening
  bool Modified = false;
};

TOpenOutcome OpenAndPrepare(const fs::path& file) {
  TVELProjects projects;
  TVELProject* project = projects.NewProject();
  project->Open(file);
  TOpenOutcome outcome;
  PrepareOpenedProject(
      *project,
      [&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
        if (text.find("Opening the project") != std::string::npos) outcome.Lines.push_back(MessageLine(kind, text, object));
      },
      [] { return false; });
  outcome.Modified = project->IsModified();
  return outcome;
}

// The text with the first occurrence of from replaced; the test fails when there is none.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class OpenRepairsTest : public ::testing::Test {
protected:
  fs::path folder;
  std::string sample;
  fs::path previousRoot;

  void SetUp() override {
    // The sample's shapes were measured with the fonts the set-up installs:
    // with them, and only with them, it opens as it was saved.
    EnsureGuiApplication();
    previousRoot = AppContext().DataRootOverride();
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    folder = fs::path(MakeTestTempDir());
    sample = ReadBytes(SourceDir() + "/data/sample models/online-shop.vlz");
  }
  void TearDown() override {
    AppContext().SetDataRootOverride(previousRoot);
    fs::remove_all(folder);
  }
};

TEST_F(OpenRepairsTest, ACleanProjectOpensUnchangedAndUnmodified) {
  const fs::path file = folder / "shop.vlz";
  WriteBytes(file, sample);
  const TOpenOutcome outcome = OpenAndPrepare(file);
  EXPECT_EQ(outcome.Lines, std::vector<std::string>());
  EXPECT_FALSE(outcome.Modified);
  EXPECT_EQ(ReadBytes(file), sample);
}

TEST_F(OpenRepairsTest, WhatOpeningRepairsIsListedAndMarksTheProjectModified) {
  // The relationship from orders to order_lines sits between the two.
  const std::string orderLinesRel = "<NAME>fk_order_lines_order</NAME>";
  const std::size_t relAt = sample.find(orderLinesRel);
  ASSERT_NE(relAt, std::string::npos);
  const std::string afterRel = sample.substr(relAt);
  const struct {
    const char* Damage;
    std::string Text;
    std::string Expected;
  } cases[] = {
      {"a relationship whose parent is missing",
       sample.substr(0, relAt) + Replaced(afterRel, "<PARENTOBJECTID>7</PARENTOBJECTID>", "<PARENTOBJECTID>77</PARENTOBJECTID>"),
       "Warning: Opening the project removed relationship \"fk_order_lines_order\", which it could not keep as the "
       "file held it."},
      {"two attributes of an entity with one identifier",
       Replaced(sample, "<NAME>category_name</NAME>\r\n<ID>4</ID>", "<NAME>category_name</NAME>\r\n<ID>3</ID>"),
       "Warning: categories: Opening the project repaired entity \"categories\"."},
      {"an entity without its shape",
       Replaced(sample, sample.substr(sample.find("<ENTC>\r\n<ID>4</ID>"),
                                      sample.find("</ENTC>", sample.find("<ENTC>\r\n<ID>4</ID>")) + 7 -
                                          sample.find("<ENTC>\r\n<ID>4</ID>")),
                ""),
       "Warning: customers: Opening the project added a shape for entity \"customers\" to the main diagram."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Damage);
    ASSERT_NE(c.Text, sample);
    const fs::path file = folder / "damaged.vlz";
    WriteBytes(file, c.Text);
    const TOpenOutcome outcome = OpenAndPrepare(file);
    EXPECT_NE(std::find(outcome.Lines.begin(), outcome.Lines.end(), c.Expected), outcome.Lines.end())
        << ::testing::PrintToString(outcome.Lines);
    EXPECT_TRUE(outcome.Modified);
    EXPECT_EQ(ReadBytes(file), c.Text);
  }
}

}  // namespace
