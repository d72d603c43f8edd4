// The command-line decision: nothing, open, generate, or an error text, from
// the arguments and which files exist.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "project/zCommandLine.h"
#include "utils/zError.h"

namespace {

struct TCommandLineCase {
  std::vector<std::string> Arguments;
  TCommandLineAction Action;
  std::string FileOrError;
};

}  // namespace

TEST(CommandLine, DecidesFromArgumentsAndExistingFiles) {
  const std::set<std::string> existing = {"x.vlz", "my shop.vlz"};
  const auto exists = [&](const std::filesystem::path& file) { return existing.count(file.string()) > 0; };
  const TCommandLineCase cases[] = {
      {{}, TCommandLineAction::Nothing, ""},
      {{"x.vlz"}, TCommandLineAction::Open, "x.vlz"},
      {{"\"x.vlz\""}, TCommandLineAction::Open, "x.vlz"},
      {{"'my shop.vlz'"}, TCommandLineAction::Open, "my shop.vlz"},
      {{"missing.vlz"}, TCommandLineAction::Nothing, ""},
      {{"-generate"}, TCommandLineAction::Nothing, ""},
      {{"-generate", "x.vlz"}, TCommandLineAction::Error, kNoValidFileMessage},
      {{"missing.vlz", "-generate"}, TCommandLineAction::Error, kNoValidFileMessage},
      {{"x.vlz", "-foo"}, TCommandLineAction::Error, kGenerateRequiredMessage},
      {{"x.vlz", "generate"}, TCommandLineAction::Error, kGenerateRequiredMessage},
      {{"x.vlz", "-generate"}, TCommandLineAction::Generate, "x.vlz"},
      {{"x.vlz", "-GENERATE"}, TCommandLineAction::Generate, "x.vlz"},
      {{"x.vlz", "-generate", "-foo"}, TCommandLineAction::Generate, "x.vlz"},
      {{"x.vlz", "-foo", "-Generate"}, TCommandLineAction::Generate, "x.vlz"},
  };
  for (const TCommandLineCase& c : cases) {
    const TCommandLineDecision decision = ProcessCommandLine(c.Arguments, exists);
    std::string shown;
    for (const std::string& a : c.Arguments) shown += "[" + a + "]";
    EXPECT_EQ(decision.Action, c.Action) << shown;
    if (c.Action == TCommandLineAction::Error) {
      EXPECT_EQ(decision.ErrorText, c.FileOrError) << shown;
    } else {
      EXPECT_EQ(decision.FileName.string(), c.FileOrError) << shown;
    }
  }
}

TEST(CommandLine, BatchModeIsAnyArgumentEqualToGenerate) {
  EXPECT_TRUE(IsBatchCommandLine({"x.vlz", "-GeNeRaTe"}));
  EXPECT_TRUE(IsBatchCommandLine({"-generate", "x.vlz"}));
  EXPECT_FALSE(IsBatchCommandLine({"x.vlz", "-generated"}));
  EXPECT_FALSE(IsBatchCommandLine({}));
}

TEST(CommandLine, DequoteParameter) {
  const std::pair<std::string, std::string> cases[] = {
      {"\"a\"\"b\"", "a\"b"}, {"'it''s'", "it's"}, {"plain", "plain"}, {"\"open", "open"},
      {"\"\"", ""},           {"", ""},             {"a\"b", "a\"b"},   {"'x' tail", "x"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(DequoteParameter(text), expected) << text;
}

TEST(CommandLine, OnlyKnownOptionsAreStored) {
  TVELSettingsList values;
  ParseCommandLineOptions({"x.vlz", "-GENERATE", "-foo", "generate"}, {"-generate"}, values);
  EXPECT_EQ(values.Count(), 1);
  EXPECT_EQ(values.GetValue("generate"), "YES");
  EXPECT_NO_THROW(CheckCommandLineOptions(values));
  EXPECT_THROW(CheckCommandLineOptions(TVELSettingsList{}), EVELError);
}
