// The generate dialog's settings: object keys and the directive history.
#include <gtest/gtest.h>

#include "model/zView.h"
#include "ui/dialogs/zGenerateSelection.h"
#include "utils/zCommaText.h"
#include "zModelTestSupport.h"

namespace {

TEST(GenerateSelection, ObjectKeysNameTypeAndQualifiedName) {
  auto model = NewModel("full");
  EXPECT_EQ(GenerationObjectKey(*AddNamedEntity(*model, "Order Lines")), "ENT:Order Lines");
  EXPECT_EQ(GenerationObjectKey(*AddTopObject<TVELView>(*model, "Totals", "sales")), "VIEW:sales.Totals");
  // Keys with blanks are quoted in the stored comma text.
  EXPECT_EQ(MakeCommaText({"ENT:Order Lines"}), "\"ENT:Order Lines\"");
}

TEST(GenerateSelection, DirectiveHistoryKeepsSevenNewestFirst) {
  const TStringList six{"d1", "d2", "d3", "d4", "d5", "d6"};
  struct Case {
    std::string directive;
    TStringList history, expected;
  };
  const Case cases[] = {
      {"new", six, {"new", "d1", "d2", "d3", "d4", "d5", "d6"}},
      {"new", {"d1", "d2", "d3", "d4", "d5", "d6", "d7"}, {"new", "d1", "d2", "d3", "d4", "d5", "d6"}},
      {"D3", six, {"D3", "d1", "d2", "d4", "d5", "d6"}},
      {"", six, six},
      {"a", {}, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directive);
    EXPECT_EQ(UpdateDirectiveHistory(c.directive, c.history), c.expected);
  }
}

}  // namespace
