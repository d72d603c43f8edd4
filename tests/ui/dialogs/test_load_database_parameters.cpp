// The connection frame's parameter rules without a window: the controls a
// target's list asks for, the members a choice group shows, and how values
// load, save and validate.
#include <gtest/gtest.h>

#include <filesystem>

#include "targets/zDatabaseSettings.h"
#include "ui/dialogs/zLoadDatabaseParameters.h"
#include "utils/zAppContext.h"
#include "utils/zFileUtils.h"
#include "zConnectionTargetsSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// The shipped targets and the test target `full` as the data root.
class LoadDatabaseParametersTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = MakeTestTempDir() + "/";
    CopyConnectionTargets(root_);
    AppContext().SetDataRootOverride(root_);
  }
  void TearDown() override {
    AppContext().SetDataRootOverride("");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void WriteDefinition(const std::string& id, const std::string& body) {
    WriteBytes(root_ + "definitions/" + id + ".def", body);
  }
  static std::vector<std::string> VisibleCaptions(const TLoadDatabaseParameters& model) {
    std::vector<std::string> captions;
    for (const TParameterControl& control : model.Controls)
      if (control.Visible) captions.push_back(control.Caption);
    return captions;
  }
  std::string root_;
};

TEST_F(LoadDatabaseParametersTest, ControlsFollowTheTargetAndPurpose) {
  struct Case {
    std::string id;
    uint8_t purpose;
    std::vector<std::string> captions;
    int height;
  };
  const Case cases[] = {
      {"full", 0, {"Connection type:", "Host:", "Port:", "Database name:", "User name:", "Password:", "Schema/owner:"}, 196},
      {"dbindependent", 0, {}, 28},
      {"postgresql9", 1, {"SQL create file:", "SQL drop file:"}, 76},
      {"sqlite3", 0, {"Database file:"}, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TLoadDatabaseParameters model;
    model.Purpose = c.purpose;
    EXPECT_TRUE(model.SetDbId(c.id));
    EXPECT_EQ(VisibleCaptions(model), c.captions);
    EXPECT_EQ(model.ParameterRowHeight(), c.height);
    EXPECT_FALSE(model.SetDbId(c.id));
  }
}

TEST_F(LoadDatabaseParametersTest, AChoiceGroupShowsTheMembersOfItsKind) {
  TLoadDatabaseParameters model;
  model.SetDbId("full");
  // Every control exists in definition order; the other kind's are hidden.
  std::vector<std::string> all;
  for (const TParameterControl& control : model.Controls) all.push_back(control.Caption);
  EXPECT_EQ(all, (std::vector<std::string>{"Connection type:", "Host:", "Port:", "Database file:", "Database name:",
                                           "User name:", "Password:", "Schema/owner:"}));
  ASSERT_NE(model.FindControl("CONNECTIONTYPE"), nullptr);
  EXPECT_EQ(model.FindControl("CONNECTIONTYPE")->Items, (TStringList{"Network", "Local file"}));
  EXPECT_EQ(model.FindControl("CONNECTIONTYPE")->Kind, TParameterControlKind::GroupChoice);
  EXPECT_EQ(model.FindControl("PASSWORD")->Kind, TParameterControlKind::Password);
  EXPECT_EQ(model.FindControl("HOST")->Text, "localhost");
  EXPECT_EQ(model.FindControl("PORT")->Text, "5000");

  model.ChooseGroupKind("CONNECTIONTYPE", "Local file");
  EXPECT_EQ(VisibleCaptions(model), (std::vector<std::string>{"Connection type:", "Database file:", "Database name:",
                                                             "User name:", "Password:", "Schema/owner:"}));
  EXPECT_EQ(model.ParameterRowHeight(), 172);

  // A saved choice other than the first kind shows its members only.
  TLoadDatabaseParameters loaded;
  loaded.SetDbId("full");
  TVELSettingsList saved;
  saved.AddText("CONNECTIONTYPE=Local file;DATABASEFILE=/data/x.db");
  loaded.LoadParameters(saved);
  EXPECT_FALSE(loaded.FindControl("HOST")->Visible);
  EXPECT_TRUE(loaded.FindControl("DATABASEFILE")->Visible);
  EXPECT_EQ(loaded.FindControl("DATABASEFILE")->Text, "/data/x.db");

  // A list lacking keys empties edits, sets the port to 0 and picks the first kind.
  loaded.LoadParameters(TVELSettingsList());
  EXPECT_EQ(loaded.FindControl("CONNECTIONTYPE")->Text, "Network");
  EXPECT_EQ(loaded.FindControl("HOST")->Text, "");
  EXPECT_EQ(loaded.FindControl("PORT")->Text, "0");
  EXPECT_TRUE(loaded.FindControl("HOST")->Visible);
}

TEST_F(LoadDatabaseParametersTest, ASecondTargetReplacesTheControlsOfTheFirst) {
  TLoadDatabaseParameters model;
  model.SetDbId("postgresql9");
  EXPECT_EQ(model.Controls.size(), 6u);
  model.SetDbId("sqlite3");
  EXPECT_EQ(VisibleCaptions(model), (std::vector<std::string>{"Database file:"}));
  EXPECT_EQ(model.Controls.size(), 1u);
}

TEST_F(LoadDatabaseParametersTest, DefinitionTextsShapeTheControls) {
  // An entry without "=" and a key the frame does not know make no control;
  // a member shared by both kinds stays shown whichever is chosen.
  WriteDefinition("odd", "[general]\ndbmsname=Odd\ndrivername=odddriver\n[reverseengineering]\n"
                         "redbparams=HOST;MODE=((A|B)(SHARED=;PORT=1|SHARED=));SERVERNAME=;COLOR=red\n"
                         "reInfoText=\n");
  TLoadDatabaseParameters model;
  model.SetDbId("odd");
  std::vector<std::string> keys;
  for (const TParameterControl& control : model.Controls) keys.push_back(control.Key);
  EXPECT_EQ(keys, (TStringList{"MODE", "PORT", "SERVERNAME"}));
  EXPECT_EQ(model.PurposeInfoText(), "");
  model.ChooseGroupKind("MODE", "B");
  EXPECT_FALSE(model.FindControl("PORT")->Visible);
}

TEST(SplitGroupMembers, SortsMembersByTheChosenKind) {
  struct Case {
    std::string text, kind;
    TStringList shown, hidden;
  };
  const Case cases[] = {
      {"((Network|Local file)(HOST=localhost;PORT=5000|DATABASEFILE=))", "network", {"HOST", "PORT"}, {"DATABASEFILE"}},
      {"((Network|Local file)(HOST=localhost;PORT=5000|DATABASEFILE=))", "Local file", {"DATABASEFILE"}, {"HOST", "PORT"}},
      {"((A|B)(x=1;;y|x=2))", "B", {"X"}, {"X", "Y"}},
      // A kind without a member list contributes nothing.
      {"((A|B|C)(P=1|Q=2))", "C", {}, {"P", "Q"}},
      {"", "A", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.kind);
    TStringList shown, hidden;
    SplitGroupMembers(c.text, c.kind, shown, hidden);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(hidden, c.hidden);
  }
}

TEST_F(LoadDatabaseParametersTest, SaveAddsFoldersAndKeepsOtherKeys) {
  TLoadDatabaseParameters model;
  model.Purpose = 1;
  model.SetDbId("postgresql9");
  model.FindControl("SQLCREATEFILE")->Text = "x.sql";
  model.FindControl("SQLDROPFILE")->Text = "/tmp/a/x.sql";
  TVELSettingsList list;
  list.AddOrReplace("OTHER", "kept");
  model.SaveParameters(list, true);
  // A script named without a folder stays so: the generation run writes it beside the project.
  EXPECT_EQ(list.GetValue("SQLCREATEFILE"), "x.sql");
  EXPECT_EQ(list.GetValue("SQLDROPFILE"), "/tmp/a/x.sql");
  EXPECT_EQ(list.GetValue("OTHER"), "kept");

  model.FindControl("SQLDROPFILE")->Text = "";
  model.SaveParameters(list, true);
  EXPECT_EQ(list.GetValue("SQLDROPFILE"), "");

  // The alter script too: the alter run writes a bare name beside the project,
  // as the generation run does, never into the documents folder.
  for (const char* name : {"alter.sql", "scripts/alter.sql", "/tmp/a/alter.sql"}) {
    SCOPED_TRACE(name);
    TLoadDatabaseParameters modify;
    modify.Purpose = 2;
    modify.SetDbId("postgresql9");
    ASSERT_NE(modify.FindControl("SQLMODIFYFILE"), nullptr);
    modify.FindControl("SQLMODIFYFILE")->Text = name;
    TVELSettingsList written;
    modify.SaveParameters(written, true);
    EXPECT_EQ(written.GetValue("SQLMODIFYFILE"), name);
  }

  // Hidden members stay out with onlyVisible and are written without it.
  TLoadDatabaseParameters full;
  full.SetDbId("full");
  full.FindControl("DATABASEFILE")->Text = "/data/x.db";
  TVELSettingsList visible, all;
  full.SaveParameters(visible, true);
  full.SaveParameters(all, false);
  EXPECT_LT(visible.IndexOf("DATABASEFILE"), 0);
  EXPECT_EQ(all.GetValue("DATABASEFILE"), "/data/x.db");
  EXPECT_EQ(all.GetValue("PORT"), "5000");
}

TEST_F(LoadDatabaseParametersTest, SaveAppendsOneSlashToADirectory) {
  WriteDefinition("dirs", "[general]\ndbmsname=Dirs\n[reverseengineering]\nredbparams=DATABASEDIRECTORY=\n");
  TLoadDatabaseParameters model;
  model.SetDbId("dirs");
  for (const auto& [typed, stored] : std::vector<std::pair<std::string, std::string>>{
           {"/data/db", "/data/db/"}, {"/data/db/", "/data/db/"}, {"", ""}}) {
    model.FindControl("DATABASEDIRECTORY")->Text = typed;
    TVELSettingsList list;
    model.SaveParameters(list, true);
    EXPECT_EQ(list.GetValue("DATABASEDIRECTORY"), stored) << typed;
  }
}

TEST_F(LoadDatabaseParametersTest, ValidationNamesTheFirstProblem) {
  TLoadDatabaseParameters none;
  EXPECT_EQ(ErrorOf([&] { none.ValidateParameters(); }), "Database type is required.");

  struct Case {
    std::string id;
    uint8_t purpose;
    std::vector<std::pair<std::string, std::string>> texts;
    std::string message;  // empty: passes
  };
  const Case cases[] = {
      {"postgresql9", 1, {{"SQLCREATEFILE", "a.sql"}, {"SQLDROPFILE", "  "}}, "SQL drop file is required."},
      {"postgresql9", 1, {{"SQLCREATEFILE", "a.sql"}, {"SQLDROPFILE", "b.sql"}}, ""},
      {"postgresql9", 0, {{"DATABASENAME", "db"}, {"PORT", "-1"}}, "Port may not be less than zero."},
      {"postgresql9", 0, {{"DATABASENAME", "db"}, {"PORT", "x"}}, "Port must be a number."},
      {"postgresql9", 0, {{"DATABASENAME", "db"}, {"PORT", ""}}, "Port is required."},
      {"postgresql9", 0, {{"DATABASENAME", ""}, {"PORT", ""}}, "Database name is required."},
      // The hidden Local-file member is empty but not validated.
      {"full", 0, {{"DATABASENAME", "db"}}, ""},
      {"sqlite3", 0, {}, "Database file is required."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " " + c.message);
    TLoadDatabaseParameters model;
    model.Purpose = c.purpose;
    model.SetDbId(c.id);
    for (const auto& [key, text] : c.texts) model.FindControl(key)->Text = text;
    if (c.message.empty())
      EXPECT_NO_THROW(model.ValidateParameters());
    else
      EXPECT_EQ(ErrorOf([&] { model.ValidateParameters(); }), c.message);
  }
}

}  // namespace
