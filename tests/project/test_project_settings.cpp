#include <gtest/gtest.h>

#include <string>

#include "elements/zXMLUtils.h"
#include "project/zProjectSettings.h"

TEST(ProjectSettings, PasswordsNeverReachTheTextAndHintsStay) {
  TVELProjectSettings settings;
  settings.GenDB_DBParams.AddOrReplace("USERNAME", "scott");
  settings.GenDB_DBParams.AddOrReplace("PASSWORD", "tiger");
  settings.GenDB_DBParams.AddOrReplace("PASSWORDHINT", "a cat");
  settings.AltDB_DBParams.AddOrReplace("Password", "lion");
  settings.UpdDB_DBParams.AddOrReplace("PassWord", "puma");
  const std::string text = settings.SaveToText();
  for (const char* secret : {"tiger", "lion", "puma"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  EXPECT_NE(text.find("<PASSWORDHINT>a cat</PASSWORDHINT>"), std::string::npos);
  EXPECT_EQ(settings.GenDB_DBParams.GetValue("PASSWORD"), "tiger") << "memory keeps it";

  TVELProjectSettings reread;
  reread.LoadFromText(text);
  EXPECT_EQ(reread.GenDB_DBParams.GetAsText(), "USERNAME=scott;PASSWORDHINT=a cat");
  EXPECT_EQ(reread.AltDB_DBParams.Count(), 0);
  EXPECT_EQ(reread.UpdDB_DBParams.IndexOf("PASSWORD"), -1);
}

TEST(ProjectSettings, LoadedGroupsMergeIntoTheDefaults) {
  TVELProjectSettings settings;
  AddDefaultProjectSettings(settings);
  settings.LoadFromText("<VERSION><PROJECTSETTINGS><UpdDB_Options>\r\n<DONOTUSEINDEXESONPK>0</DONOTUSEINDEXESONPK>"
                        "\r\n</UpdDB_Options></PROJECTSETTINGS></VERSION>");
  EXPECT_EQ(settings.UpdDB_Options.GetAsText(),
            "DONOTUSESEQUENCESEED=1;DONOTUSEINDEXESONPK=0;DONOTUSEINDEXESONFK=1;DONOTUSEINDEXESONAK=1");
  EXPECT_EQ(settings.UpdModel_Options.GetValue("DONOTUSEINDEXESONPK"), "1");
  ASSERT_EQ(settings.NameTemplates.Count(), 13) << "no NAMETEMPLATES element leaves the defaults";
  EXPECT_EQ(settings.NameTemplates.GetName(0), "PKCONNAMETEMPLATE");
  EXPECT_EQ(settings.NameTemplates.GetValue(settings.NameTemplates.GetName(0)), "PK_%table%");
  EXPECT_EQ(settings.NameTemplates.GetValue(settings.NameTemplates.GetName(12)), "IDX_%table%_%counter%_AK");
  EXPECT_EQ(settings.CommonSettings.GetValue("PRINTPAGETYPE"), "A4");
}

TEST(ProjectSettings, CommonSettingsChangesAreAnnounced) {
  TVELProjectSettings settings;
  int changes = 0;
  settings.OnChange = [&](TVELProjectSettings* sender) {
    EXPECT_EQ(sender, &settings);
    ++changes;
  };
  settings.LoadFromText("<COMMONSETTINGS>\r\n<AUTHOR>Ada</AUTHOR>\r\n<PROJECTNAME>Shop</PROJECTNAME>\r\n</COMMONSETTINGS>");
  EXPECT_EQ(changes, 2);
  settings.LoadFromText("<COMMONSETTINGS>\r\n<AUTHOR>Ada</AUTHOR>\r\n</COMMONSETTINGS>");
  EXPECT_EQ(changes, 2) << "an unchanged value is no change";
  settings.NameTemplates.AddOrReplace("PKCONNAMETEMPLATE", "X");
  EXPECT_EQ(changes, 2) << "only COMMONSETTINGS announces";
}

TEST(ProjectSettings, TextKeepsTheGroupOrderAndRulesReadBackWhole) {
  TVELProjectSettings settings;
  settings.HidingRules = {"[Main Diagram].COST", "PRICE"};
  settings.GenerationDirectives = {"TEST", "Release 2"};
  settings.FilterText = "a & b";
  settings.ImpDB_DBParams.AddOrReplace("HOST", "db");
  const std::string text = settings.SaveToText();
  EXPECT_NE(text.find("<RULESFORHIDINGATTRIBUTES>&quot;[Main Diagram].COST&quot;,PRICE</RULESFORHIDINGATTRIBUTES>"),
            std::string::npos);
  EXPECT_NE(text.find("<ImpDB_DBParams>"), std::string::npos) << "option groups keep their mixed case";
  std::vector<std::string> order;
  for (const char* tag : {"COMMONSETTINGS", "RULESFORHIDINGATTRIBUTES", "NAMETEMPLATES", "REPOSITORYSETTINGS",
                          "STOREDFILTERS", "ImpDB_DBParams", "Rep_Settings", "CONGENDIRECTIVES", "FILTERS"})
    order.push_back(tag);
  std::size_t last = 0;
  for (const std::string& tag : order) {
    const std::size_t at = text.find("<" + tag + ">");
    ASSERT_NE(at, std::string::npos) << tag;
    EXPECT_GT(at, last) << tag;
    last = at;
  }
  EXPECT_TRUE(text.starts_with("\r\n<PROJECTSETTINGS>") && text.ends_with("\r\n</PROJECTSETTINGS>"));

  TVELProjectSettings reread;
  reread.LoadFromText(text);
  EXPECT_EQ(reread.HidingRules, settings.HidingRules);
  EXPECT_EQ(reread.GenerationDirectives, settings.GenerationDirectives);
  EXPECT_EQ(reread.FilterText, "a & b");
  EXPECT_EQ(ReadRawLeafFromXML("ImpDB_DBParams", text), "<HOST>db</HOST>");
  EXPECT_EQ(reread.SaveToText(), text) << "saving what was read gives the same text";
}

TEST(ProjectSettings, AssignCopiesEachListFromItsOwnCounterpartSilently) {
  TVELProjectSettings source, target;
  AddDefaultProjectSettings(source);
  source.NameTemplates.AddOrReplace("PKCONNAMETEMPLATE", "PKEY_%table%");
  source.CommonSettings.AddOrReplace("AUTHOR", "Ada");
  source.HidingRules = {"X.Y"};
  source.GenerationDirectives = {"D"};
  source.FilterText = "f";
  int changes = 0;
  target.OnChange = [&](TVELProjectSettings*) { ++changes; };
  target.Assign(source);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(target.NameTemplates.GetAsText(), source.NameTemplates.GetAsText());
  EXPECT_EQ(target.NameTemplates.IndexOf("AUTHOR"), -1);
  EXPECT_EQ(target.CommonSettings.GetValue("AUTHOR"), "Ada");
  EXPECT_EQ(target.HidingRules, source.HidingRules);
  EXPECT_EQ(target.GenerationDirectives, source.GenerationDirectives);
  EXPECT_EQ(target.FilterText, "f");
  EXPECT_EQ(target.SaveToText(), source.SaveToText());
}

// A list cut short reads the lists after it as its keys; written back, such
// a key would be found in place of the list it is named after.
TEST(ProjectSettings, AKeyNamedLikeASettingsElementIsLeftOutSoTheTextReadsBackAlike) {
  TVELProjectSettings settings;
  AddDefaultProjectSettings(settings);
  settings.LoadFromText(
      "<PROJECTSETTINGS><AltModel_Options><KEEP>1</KEEP><UPDDB_DBPARAMS></UPDDB_DBPARAMS>"
      "<updDB_Options><DONOTUSEINDEXESONPK>0</DONOTUSEINDEXESONPK></updDB_Options><Filters>x</Filters>"
      "</AltModel_Options><UpdDB_Options><DONOTUSEINDEXESONPK>0</DONOTUSEINDEXESONPK></UpdDB_Options>"
      "</PROJECTSETTINGS>");
  // The leaves inside stay keys, as the reader takes them.
  EXPECT_EQ(settings.AltModel_Options.GetAsText(), "KEEP=1;DONOTUSEINDEXESONPK=0");
  const std::string once = settings.SaveToText();
  TVELProjectSettings again;
  AddDefaultProjectSettings(again);
  again.LoadFromText(once);
  EXPECT_EQ(again.SaveToText(), once);
  EXPECT_EQ(again.UpdDB_Options.GetValue("DONOTUSEINDEXESONPK"), "0");
}
