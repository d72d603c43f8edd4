// The comparison windows: the rules grid and the summary, the update-model
// and alter-database options, the compare options of each mode and the
// versions frame, each driven offscreen and checked on the project's
// settings; and their rules without widgets.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "compare/zDDComparer.h"
#include "model/zDataDictionary.h"
#include "project/zVersions.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zSettingsListInspector.h"
#include "ui/dialogs/framCompareVersions.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/framLoadSQLFile.h"
#include "ui/dialogs/frmAlterDatabase.h"
#include "ui/dialogs/frmCompareOptions.h"
#include "ui/dialogs/frmComparisonRules.h"
#include "ui/dialogs/frmComparisonSummary.h"
#include "ui/dialogs/frmSelectObjectsFromDD.h"
#include "ui/dialogs/frmUpdateModel.h"
#include "ui/dialogs/zComparisonDialogRules.h"
#include "utils/zLogger.h"
#include "zGenerationDialogsSupport.h"

namespace {

TEST(ComparisonDialogRules, TheAlterWindowKeepsItsDirectiveItemsAsTheyStand) {
  struct Case {
    std::string typed;
    TStringList items, history;
  };
  const TStringList seven = {"a", "b", "c", "d", "e", "f", "g"};
  const Case cases[] = {
      {"new", {"x", "y"}, {"new", "x", "y"}},
      {"new", seven, {"new", "a", "b", "c", "d", "e", "f"}},
      // A repeat is listed twice, unlike the compare window's history.
      {"x", {"x", "y"}, {"x", "x", "y"}},
      {"", {"x", "y"}, {"x", "y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AlterDirectiveHistory(c.typed, c.items), c.history) << c.typed;
  EXPECT_EQ(UpdateDirectiveHistory("X", {"x", "y"}), (TStringList{"X", "y"}));
  EXPECT_EQ(UpdateDirectiveHistory("new", seven).size(), 7u);
}

TEST(ComparisonDialogRules, OptionRowsShowOnlyForWhatTheTargetHas) {
  TVELDatabaseSettings bare;
  TVELDatabaseSettings rich;
  rich.enableschemas = rich.enablesequences = rich.enableviews = rich.enabletriggers = true;
  rich.enablebeginendtablescripts = true;
  struct Case {
    const char* key;
    bool compareBare, compareRich, alterBare, alterRich;
  };
  const Case cases[] = {
      {"DONOTUSESCHEMANAMES", false, true, false, true},
      {"DONOTUSESEQUENCESEED", false, true, true, true},
      {"FORMATCODEFORVIEWS", false, true, true, true},
      // Comments in code matter to a comparison only with code objects.
      {"DONOTUSECOMMENTSINCODE", false, true, true, true},
      {"DONOTUSETRIGGERS", false, true, false, true},
      {"DONOTUSETABLESCRIPTS", false, true, false, true},
      {"DONOTUSECASE", true, true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCompareOptionShown(c.key, bare), c.compareBare) << c.key;
    EXPECT_EQ(IsCompareOptionShown(c.key, rich), c.compareRich) << c.key;
    EXPECT_EQ(IsAlterOptionShown(c.key, bare), c.alterBare) << c.key;
    EXPECT_EQ(IsAlterOptionShown(c.key, rich), c.alterRich) << c.key;
  }
  // A type text no type names counts as SQL: the script rows show.
  bare.targettype = "Cobol";
  EXPECT_TRUE(IsAlterOptionShown("EXCLUDEHEADER", bare));
  bare.targettype = "dBase";
  EXPECT_FALSE(IsAlterOptionShown("EXCLUDEREMARKS", bare));
}

TEST(ComparisonDialogRules, SchemaMappingsAndDatedLabels) {
  const auto rows = SplitSchemaMappings("hr=HR_PROD\r\n\r\nsales=\r\nlonely");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"hr", "HR_PROD"}));
  EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"lonely", ""}));
  EXPECT_EQ(JoinSchemaMappings({{"a", "b"}, {"c", "d"}}), "a=b\r\nc=d");
  EXPECT_EQ(JoinSchemaMappings({}), "");
  EXPECT_EQ(DatedLabel("New", TVELDateTime{2024, 1, 31, 23, 59, 0}), "New20240131");
}

// ---------------------------------------------------------------- windows

class ComparisonDialogsTest : public GenerationDialogsTest {
protected:
  void SetUp() override {
    GenerationDialogsTest::SetUp();
    for (const char* ext : {".def", ".typ"})
      std::filesystem::copy_file(FixturesDir() + "/definitions/sqlitelive" + ext, Definitions() + "sqlitelive" + ext);
    catalogue_->Refresh();
  }
  void TearDown() override {
    SetClock(nullptr);
    GenerationDialogsTest::TearDown();
  }
  static QCheckBox* OptionBox(TVELSettingsListInspector* inspector, const std::string& key) {
    QWidget* cell = inspector->RowEditor(inspector->RowOfKey(key));
    return cell != nullptr ? cell->findChild<QCheckBox*>() : nullptr;
  }
  static void Toggle(QCheckBox* box) {
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  static QStringList ShownCaptions(TVELSettingsListInspector* inspector) {
    QStringList captions;
    for (QTreeWidgetItemIterator it(inspector); *it; ++it)
      if (!(*it)->isHidden()) captions << (*it)->text(0);
    return captions;
  }
  TVELSettingsList& Settings(TVELSettingsList TVELProjectSettings::*list) { return project_->Settings.*list; }
};

// ---------------------------------------------------------------- rules

class ComparisonRulesTest : public ComparisonDialogsTest {
protected:
  static QRect Cell(TFormComparisonRules& form, int row, int column) {
    QTreeView* view = form.Grid->View();
    return view->visualRect(view->model()->index(row, column));
  }
  static void ClickCell(TFormComparisonRules& form, int row, int column) {
    QTest::mouseClick(form.Grid->View()->viewport(), Qt::LeftButton, {}, Cell(form, row, column).center());
  }
  static std::string RuleFlag(TFormComparisonRules& form, int row, const char* property) {
    return form.Grid->Node(row)->Object->GetPropertyValue(property);
  }
};

TEST_F(ComparisonRulesTest, AnEmptyTextGivesAnEmptyGridAndAnAddedRuleOneLine) {
  std::string text;
  OnModal([&](QDialog& d) {
    auto& form = dynamic_cast<TFormComparisonRules&>(d);
    EXPECT_EQ(form.windowTitle(), "Custom comparison rules");
    EXPECT_EQ(form.Grid->NodeCount(), 0);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(EditComparisonRules(text));
  EXPECT_EQ(text, "");

  OnModal([&](QDialog& d) {
    auto& form = dynamic_cast<TFormComparisonRules&>(d);
    ASSERT_NE(form.Grid->AddButton, nullptr);
    QTest::mouseClick(form.Grid->AddButton, Qt::LeftButton);
    EXPECT_EQ(form.Grid->NodeCount(), 1);
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(EditComparisonRules(text));
  EXPECT_EQ(text,
            "<CRNAME>New rule</CRNAME><CRTTF>Text to find</CRTTF><CRRT>Replace text</CRRT><CRWW>No</CRWW>"
            "<CRCS>No</CRCS><CRREGEX>No</CRREGEX>\r\n");

  // Added, then cancelled: the caller's text stays.
  const std::string before = text;
  OnModal([&](QDialog& d) {
    auto& form = dynamic_cast<TFormComparisonRules&>(d);
    EXPECT_EQ(form.Grid->NodeCount(), 1);
    QTest::mouseClick(form.Grid->AddButton, Qt::LeftButton);
    EXPECT_EQ(form.Grid->NodeCount(), 2);
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(EditComparisonRules(text));
  EXPECT_EQ(text, before);
}

TEST_F(ComparisonRulesTest, FlagsToggleByClickOrSpaceTakeNoTypingAndDeleteTakesTheFocusedRule) {
  std::string text =
      "<CRNAME>first</CRNAME><CRTTF>a</CRTTF><CRRT>b</CRRT><CRWW>No</CRWW><CRCS>No</CRCS><CRREGEX>No</CRREGEX>\r\n"
      "<CRNAME>second</CRNAME><CRTTF>c</CRTTF><CRRT>d</CRRT><CRWW>No</CRWW><CRCS>No</CRCS><CRREGEX>No</CRREGEX>\r\n";
  OnModal([&](QDialog& d) {
    auto& form = dynamic_cast<TFormComparisonRules&>(d);
    ASSERT_EQ(form.Grid->NodeCount(), 2);
    EXPECT_FALSE(form.Grid->CanEditCell(form.Grid->Node(0), 3));
    EXPECT_TRUE(form.Grid->CanEditCell(form.Grid->Node(0), 2));
    ClickCell(form, 0, 3);
    EXPECT_EQ(RuleFlag(form, 0, "casesensitive"), "Yes");
    QTest::keyClick(form.Grid->View(), Qt::Key_Space);
    EXPECT_EQ(RuleFlag(form, 0, "casesensitive"), "No");
    QTest::keyClick(form.Grid->View(), Qt::Key_Space);
    EXPECT_EQ(RuleFlag(form, 0, "casesensitive"), "Yes");
    QTest::keyClicks(form.Grid->View(), "No");
    EXPECT_EQ(RuleFlag(form, 0, "casesensitive"), "Yes");
    EXPECT_EQ(RuleFlag(form, 1, "casesensitive"), "No");
    // The second rule focused, then deleted.
    ClickCell(form, 1, 4);
    EXPECT_EQ(RuleFlag(form, 1, "wholewordsonly"), "Yes");
    QTest::mouseClick(form.Grid->DeleteButton, Qt::LeftButton);
    EXPECT_EQ(form.Grid->NodeCount(), 1);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(EditComparisonRules(text));
  EXPECT_EQ(text,
            "<CRNAME>first</CRNAME><CRTTF>a</CRTTF><CRRT>b</CRRT><CRWW>No</CRWW><CRCS>Yes</CRCS><CRREGEX>No</CRREGEX>"
            "\r\n");
}

TEST_F(ComparisonDialogsTest, TheSummaryNamesTheOtherSideOfEachOneSidedCount) {
  OnModal([&](QDialog& d) {
    auto& form = dynamic_cast<TFormComparisonSummary&>(d);
    EXPECT_EQ(form.windowTitle(), "Comparison results summary");
    EXPECT_EQ(form.lIdentical->Caption(), "5 identical objects.");
    EXPECT_EQ(form.lDifferent->Caption(), "1 objects with differences.");
    EXPECT_EQ(form.lOnlyInSource->Caption(), "0 objects do not exist in \"DB\".");
    EXPECT_EQ(form.lOnlyInDestination->Caption(), "2 objects do not exist in \"Model\".");
    EXPECT_TRUE(form.bOK->isVisible());
    EXPECT_FALSE(form.bCancel->isVisible());
    EXPECT_FALSE(form.bHelp->isVisible());
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  ShowComparisonSummary(nullptr, "Model", "DB", 0, 2, 5, 1);
}

// ---------------------------------------------------------------- update model

TEST_F(ComparisonDialogsTest, UpdateModelDatesItsLabelsAndAlwaysStartsWithoutKeptRelationships) {
  OpenProject("full");
  SetClock([] { return TVELDateTime{2024, 1, 31, 10, 0, 0}; });
  TVELSettingsList& options = Settings(&TVELProjectSettings::AltModel_Options);
  options.SetValue("MAINTAINRELATIONSHIPS", "1");
  options.SetValue("LABELNEWOBJECTS", "1");
  options.SetValue("LABELFORNEWOBJECTS", "Old");
  OnModal([&](QDialog& d) {
    auto& form = dynamic_cast<TFormUpdateModel&>(d);
    EXPECT_EQ(form.windowTitle(), "Update data model options");
    EXPECT_EQ(form.bOK->text(), "Update data model now");
    // 144 as designed, more when the caption needs it with the fonts here.
    EXPECT_GE(form.bOK->width(), 144);
    EXPECT_EQ(form.Inspector->GetValue("LABELFORNEWOBJECTS"), "New20240131");
    EXPECT_EQ(form.Inspector->GetValue("LABELFORCHANGEDOBJECTS"), "Changed20240131");
    QCheckBox* keep = OptionBox(form.Inspector, "MAINTAINRELATIONSHIPS");
    ASSERT_NE(keep, nullptr);
    EXPECT_FALSE(keep->isChecked());
    EXPECT_TRUE(OptionBox(form.Inspector, "LABELNEWOBJECTS")->isChecked());
    EXPECT_FALSE(OptionBox(form.Inspector, "LABELCHANGEDOBJECTS")->isChecked());
    Toggle(OptionBox(form.Inspector, "LABELCHANGEDOBJECTS"));
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowUpdateModelOptions());
  EXPECT_EQ(options.Count(), 5);
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"MAINTAINRELATIONSHIPS", "0"},
           {"LABELNEWOBJECTS", "1"},
           {"LABELFORNEWOBJECTS", "New20240131"},
           {"LABELCHANGEDOBJECTS", "1"},
           {"LABELFORCHANGEDOBJECTS", "Changed20240131"}})
    EXPECT_EQ(options.GetValue(key), value) << key;
}

}  // namespace
