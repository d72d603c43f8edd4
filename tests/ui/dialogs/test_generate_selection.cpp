// The generate dialog's settings: object keys and the directive history.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/zView.h"
#include "targets/zTargetDatabases.h"
#include "utils/zAppContext.h"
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

TEST(GenerateSelection, TheDialogStartsOnAKnownTarget) {
  namespace fs = std::filesystem;
  const std::string root = MakeTestTempDir() + "/";
  fs::create_directories(root + "definitions");
  for (const char* id : {"dbindependent", "sqlite3", "oracle11"})
    for (const char* ext : {".def", ".typ"})
      if (fs::exists(SourceDir() + "/data/definitions/" + id + ext))
        fs::copy_file(SourceDir() + "/data/definitions/" + id + ext, root + "definitions/" + id + ext);
  AppContext().SetDataRootOverride(root);
  const TTargetDatabases catalogue;
  struct Case {
    std::string model, stored;
    std::string id;
    bool typeEnabled, load;
  };
  const Case cases[] = {
      {"dbindependent", "", "oracle11", true, false},
      {"dbindependent", "DBID=SQLite3;SQLCREATEFILE=a.sql", "sqlite3", true, true},
      // Another machine's target is not this catalogue's: no failure, the default.
      {"dbindependent", "DBID=informix14;SQLCREATEFILE=a.sql", "oracle11", true, false},
      {"sqlite3", "DBID=oracle11;SQLCREATEFILE=a.sql", "sqlite3", false, true},
      {"sqlite3", "", "sqlite3", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model + " " + c.stored);
    TVELDataDictionary model;
    model.SetTargetDBMS(c.model);
    TVELSettingsList stored;
    stored.AddText(c.stored);
    const TGenerationTargetChoice choice = ChooseGenerationTarget(model, stored, catalogue);
    EXPECT_EQ(choice.Id, c.id);
    EXPECT_EQ(choice.TypeEnabled, c.typeEnabled);
    EXPECT_EQ(choice.LoadParameters, c.load);
  }
  AppContext().SetDataRootOverride("");
  fs::remove_all(root);
}

}  // namespace
