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
#include "ui/controls/zUIApplication.h"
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
#include "zGridTestSupport.h"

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
    EXPECT_EQ(form.lDifferent->Caption(), "1 object with differences.");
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
  // One of a kind is said in the singular.
  OnModal([&](QDialog& d) {
    auto& form = dynamic_cast<TFormComparisonSummary&>(d);
    EXPECT_EQ(form.lIdentical->Caption(), "1 identical object.");
    EXPECT_EQ(form.lOnlyInSource->Caption(), "1 object does not exist in \"DB\".");
    EXPECT_EQ(form.lOnlyInDestination->Caption(), "3 objects do not exist in \"Model\".");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  ShowComparisonSummary(nullptr, "Model", "DB", 1, 3, 1, 0);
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


// ---------------------------------------------------------------- alter database

class AlterDatabaseTest : public ComparisonDialogsTest {
protected:
  // Runs the window: act, press OK; whether it stayed open.
  bool Run(const std::function<void(TFormAlterDatabase&)>& act, bool* stayedOpen = nullptr) {
    OnModal([&](QDialog& d) {
      auto& form = dynamic_cast<TFormAlterDatabase&>(d);
      act(form);
      QTest::mouseClick(form.bOK, Qt::LeftButton);
      if (stayedOpen != nullptr) *stayedOpen = form.isVisible();
      if (form.isVisible()) form.reject();
    });
    return ShowAlterDatabaseOptions();
  }
  static void SetModifyFile(TFormAlterDatabase& form, const QString& name) {
    auto* edit = dynamic_cast<QLineEdit*>(form.Frame->FindParameterControl("SQLMODIFYFILE"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
  }
};

TEST_F(AlterDatabaseTest, RowsTheTargetLacksAreHiddenAndStoredEmpty) {
  struct Case {
    const char* target;
    bool shown;
  };
  for (const Case c : {Case{"poor", false}, Case{"full", true}}) {
    OpenProject(c.target);
    TVELSettingsList& options = Settings(&TVELProjectSettings::AltDB_Options);
    options.SetValue("DONOTUSETRIGGERS", "1");
    options.SetValue("DONOTUSEDEFAULTS", "1");
    bool stayedOpen = true;
    EXPECT_TRUE(Run(
        [&](TFormAlterDatabase& form) {
          form.PageControl->setCurrentWidget(form.tsOptions);
          const QStringList captions = ShownCaptions(form.Inspector);
          for (const char* caption : {"Ignore triggers", "Ignore table begin/end scripts", "General options"})
            EXPECT_EQ(captions.contains(caption), c.shown) << c.target << " " << caption;
          EXPECT_TRUE(captions.contains("Ignore defaults")) << c.target;
          EXPECT_FALSE(form.Frame->cbDatabaseType->isEnabled());
          if (c.shown) {
            SetModifyFile(form, "/tmp/alter.sql");
            ExpectCaptionsFit(form);
            Screenshot(form, "options");
          } else {
            // The archive switch goes off only when asked.
            QTest::mouseClick(form.chArchiveModel, Qt::LeftButton, {}, QPoint(6, form.chArchiveModel->height() / 2));
          }
        },
        &stayedOpen))
        << c.target;
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(options.GetValue("DONOTUSETRIGGERS"), c.shown ? "1" : "") << c.target;
    EXPECT_EQ(options.GetValue("DONOTUSEDEFAULTS"), "1") << c.target;
    EXPECT_EQ(options.GetValue("ARCHIVEMODEL"), c.shown ? "1" : "0") << c.target;
    EXPECT_EQ(Settings(&TVELProjectSettings::AltDB_DBParams).GetValue("DBID"), c.target);
  }
}

TEST_F(AlterDatabaseTest, AScriptTargetAsksItsFileAndALiveOneStartsFromTheComparedConnection) {
  OpenProject("full");
  Settings(&TVELProjectSettings::UpdDB_DBParams).SetValue("DATABASEFILE", "/data/shop.db");
  bool stayedOpen = false;
  std::string topic;
  EXPECT_TRUE(Run(
      [&](TFormAlterDatabase& form) {
        EXPECT_EQ(Settings(&TVELProjectSettings::AltDB_DBParams).Count(), 0);
        AppContext().HelpHook = [&](std::string_view shown) { topic = shown; };
        QTest::mouseClick(form.bHelp, Qt::LeftButton);
        AppContext().HelpHook = nullptr;
        prompter_.Log.clear();
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        EXPECT_EQ(prompter_.Log, (TStringList{"Error: SQL modify file is required."}));
        EXPECT_TRUE(form.isVisible());
        SetModifyFile(form, "/tmp/alter.sql");
      },
      &stayedOpen));
  EXPECT_FALSE(stayedOpen);
  EXPECT_EQ(topic, "Updatingdatabase1");
  EXPECT_EQ(Settings(&TVELProjectSettings::AltDB_DBParams).GetAsText(), "SQLMODIFYFILE=/tmp/alter.sql;DBID=full");

  OpenProject("sqlitelive");
  Settings(&TVELProjectSettings::UpdDB_DBParams).SetValue("DATABASEFILE", "/data/shop.db");
  EXPECT_TRUE(Run([&](TFormAlterDatabase&) {
    EXPECT_EQ(Settings(&TVELProjectSettings::AltDB_DBParams).GetValue("DATABASEFILE"), "/data/shop.db");
  }));
}

TEST_F(AlterDatabaseTest, TheTypedDirectiveLeadsTheEarlierOnesAsTheyStand) {
  struct Case {
    std::string typed;
    TStringList earlier, history;
  };
  const Case cases[] = {
      {"new", {"x", "y"}, {"new", "x", "y"}},
      {"new", {"a", "b", "c", "d", "e", "f", "g"}, {"new", "a", "b", "c", "d", "e", "f"}},
      {"x", {"x", "y"}, {"x", "x", "y"}},
  };
  for (const Case& c : cases) {
    OpenProject("full");
    project_->Settings.GenerationDirectives = c.earlier;
    Settings(&TVELProjectSettings::UpdDB_Options).SetValue("GENERATIONDIRECTIVE", "compared");
    EXPECT_TRUE(Run([&](TFormAlterDatabase& form) {
      EXPECT_EQ(form.cbGenerationDirective->currentText(), "compared");
      SetModifyFile(form, "/tmp/alter.sql");
      form.PageControl->setCurrentWidget(form.tsConditionalGeneration);
      QLineEdit* edit = form.cbGenerationDirective->lineEdit();
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromStdString(c.typed));
    }));
    EXPECT_EQ(project_->Settings.GenerationDirectives, c.history) << c.typed;
    EXPECT_EQ(Settings(&TVELProjectSettings::AltDB_Options).GetValue("GENERATIONDIRECTIVE"), c.typed);
  }
}

// ---------------------------------------------------------------- compare options

class CompareOptionsTest : public ComparisonDialogsTest {
protected:
  // Runs the window: act, then press Compare unless cancel; the answer and
  // whether it stayed open.
  bool Run(int mode, bool sqlSource, const std::function<void(TFormCompareOptions&)>& act, bool* stayedOpen = nullptr,
           bool cancel = false) {
    OnModal([&](QDialog& d) {
      auto* form = dynamic_cast<TFormCompareOptions*>(&d);
      if (form == nullptr) {
        if (nested_) nested_(d);
        return;
      }
      act(*form);
      QTest::mouseClick(cancel ? form->bCancel : form->bOK, Qt::LeftButton);
      if (stayedOpen != nullptr) *stayedOpen = form->isVisible();
      if (form->isVisible()) form->reject();
    });
    return ShowCompareOptions(mode, sqlSource);
  }
  void AddVersion(const std::string& number, const std::string& label, const std::string& target) {
    auto info = project_->Versions.NewVersionInfo();
    info->VersionNumber = number;
    info->VersionLabel = label;
    info->TargetDBMSId = target;
    project_->Versions.Add(std::move(info));
  }
  static QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  static void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
  }
  std::function<void(QDialog&)> nested_;
};

TEST_F(CompareOptionsTest, EachModeHasItsCaptionTextHelpAndTargetsAndCancelWritesNothing) {
  struct Case {
    int mode;
    bool sql;
    const char* caption;
    const char* topic;
    const char* infoStart;
    bool offersPoor, offersIndependent;
  };
  const Case cases[] = {
      {0, false, "Compare to database and update model", "UpdatingModel", "The compare model to database", false, false},
      {0, true, "Compare to database and update model (Load from SQL file)", "UpdatingModel",
       "The compare model to database", false, false},
      {1, false, "Compare to database and update database", "UpdatingDatabase", "The compare model to database", false,
       false},
      {1, true, "Compare to database and update database (Load from SQL file)", "UpdatingDatabase",
       "The compare model to database", false, false},
      {2, false, "Compare archived models and update database", "updatingdatabase3", "The compare model to model",
       true, true},
  };
  OpenProject("full");
  Settings(&TVELProjectSettings::UpdModel_Options).SetValue("GENERATIONDIRECTIVE", "kept");
  const std::string before = project_->Settings.UpdModel_Options.GetAsText() + "|" +
                             project_->Settings.UpdDB_Options.GetAsText() + "|" +
                             project_->Settings.CompVer_Options.GetAsText() + "|" +
                             project_->Settings.UpdModel_DBParams.GetAsText();
  for (const Case& c : cases) {
    std::string topic;
    EXPECT_FALSE(Run(
        c.mode, c.sql,
        [&](TFormCompareOptions& form) {
          EXPECT_EQ(form.windowTitle(), c.caption);
          EXPECT_EQ(form.bOK->text(), "&Compare");
          EXPECT_TRUE(form.lInfo->Caption().startsWith(c.infoStart)) << c.caption;
          EXPECT_EQ(form.height(), 500);
          AppContext().HelpHook = [&](std::string_view shown) { topic = shown; };
          QTest::mouseClick(form.bHelp, Qt::LeftButton);
          AppContext().HelpHook = nullptr;
          QComboBox* types = c.mode == 2 ? static_cast<QComboBox*>(form.FrameVersions->cbDatabaseType)
                                         : (c.sql ? static_cast<QComboBox*>(form.FrameSQLFile->cbDatabaseType)
                                                  : static_cast<QComboBox*>(form.FrameDatabase->cbDatabaseType));
          const QStringList offered = Items(types);
          EXPECT_TRUE(offered.contains("Full Test SQL 1")) << c.caption;
          EXPECT_EQ(offered.contains("Poor Test Files 2"), c.offersPoor) << c.caption;
          EXPECT_EQ(offered.contains(QString::fromStdString(catalogue_->GetTargetName("dbindependent"))),
                    c.offersIndependent)
              << c.caption;
          EXPECT_EQ(form.FrameVersions->isVisible(), c.mode == 2);
          EXPECT_EQ(form.FrameSQLFile->isVisible(), c.mode != 2 && c.sql);
          EXPECT_EQ(form.FrameDatabase->isVisible(), c.mode != 2 && !c.sql);
          EXPECT_EQ(form.PageControl->isTabVisible(form.PageControl->indexOf(form.tsObjectFiltering)), c.mode != 2);
          ExpectCaptionsFit(form);
          Screenshot(form, "_" + std::to_string(c.mode) + (c.sql ? "_sql" : ""));
        },
        nullptr, true));
    EXPECT_EQ(topic, c.topic);
  }
  EXPECT_EQ(project_->Settings.UpdModel_Options.GetAsText() + "|" + project_->Settings.UpdDB_Options.GetAsText() +
                "|" + project_->Settings.CompVer_Options.GetAsText() + "|" +
                project_->Settings.UpdModel_DBParams.GetAsText(),
            before);
}

TEST_F(CompareOptionsTest, ASQLSourceNeedsAnExistingFileAndWritesItsOptions) {
  OpenProject("full");
  TVELSettingsList& options = Settings(&TVELProjectSettings::UpdDB_Options);
  options.SetValue("CONVERTDOMAINS", "YES");
  options.SetValue("SCHEMAMAPPINGS", "hr=HR");
  project_->Settings.GenerationDirectives = {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8"};
  const std::string file = dir_ + "/shop.sql";
  bool stayedOpen = false;
  EXPECT_TRUE(Run(
      1, true,
      [&](TFormCompareOptions& form) {
        EXPECT_FALSE(form.FrameSQLFile->cbDatabaseType->isEnabled());
        EXPECT_EQ(form.FrameSQLFile->GetDbId(), "full");
        form.PageControl->setCurrentWidget(form.tsOptions);
        QCheckBox* domains = OptionBox(form.Inspector, "CONVERTDOMAINS");
        ASSERT_NE(domains, nullptr);
        EXPECT_TRUE(domains->isChecked());
        form.FrameSQLFile->SetSQLFile(dir_ + "/missing.sql");
        prompter_.Log.clear();
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        EXPECT_EQ(prompter_.Log,
                  (TStringList{"Error: SQL file to reverse engineer, \"" + dir_ + "/missing.sql\", does not exist."}));
        EXPECT_TRUE(form.isVisible());
        WriteBytes(file, "CREATE TABLE t (a INT);");
        form.FrameSQLFile->SetSQLFile(file);
        form.PageControl->setCurrentWidget(form.tsSchemaMapping);
        EXPECT_EQ(form.sgSchemaMapping->rowCount(), 1);
        QTest::mouseClick(form.bAddSchemaMapping, Qt::LeftButton);
        form.PageControl->setCurrentWidget(form.tsConditionalGeneration);
        form.cbGenerationDirective->setEditText("typed");
        Screenshot(form, "mapping");
      },
      &stayedOpen));
  EXPECT_FALSE(stayedOpen);
  EXPECT_EQ(Settings(&TVELProjectSettings::UpdDB_DBParams).GetAsText(), "SQLFILE=" + file + ";DBID=full");
  EXPECT_EQ(options.GetValue("CONVERTDOMAINS"), "1");
  EXPECT_EQ(options.GetValue("DONOTUSETABLESCRIPTS"), "1");
  EXPECT_EQ(options.GetValue("SCHEMAMAPPINGS"), "hr=HR\r\nSchema1=Schema2");
  EXPECT_EQ(options.GetValue("GENERATIONDIRECTIVE"), "typed");
  EXPECT_EQ(options.GetValue("OBJECTFILTERING"), "Compare all objects");
  EXPECT_EQ(project_->Settings.GenerationDirectives, (TStringList{"typed", "d1", "d2", "d3", "d4", "d5", "d6"}));
}

TEST_F(CompareOptionsTest, AnIndependentModelChoosesItsSourceAndAConcreteOneIsLocked) {
  OpenProject("dbindependent");
  EXPECT_FALSE(Run(0, false, [&](TFormCompareOptions& form) {
    EXPECT_TRUE(form.FrameDatabase->cbDatabaseType->isEnabled());
    EXPECT_EQ(form.FrameDatabase->DbId(), "oracle11");
  }, nullptr, true));
  OpenProject("full");
  EXPECT_FALSE(Run(0, false, [&](TFormCompareOptions& form) {
    EXPECT_FALSE(form.FrameDatabase->cbDatabaseType->isEnabled());
    EXPECT_EQ(form.FrameDatabase->DbId(), "full");
  }, nullptr, true));
}

TEST_F(CompareOptionsTest, ADatabaseSourceWritesItsVisibleParametersAndTheSchemaChoice) {
  OpenProject("full");
  AddEntity("Employees", 10)->Schema = "hr";
  AddEntity("Orders", 200)->Schema = "sales";
  TVELSettingsList& parameters = Settings(&TVELProjectSettings::UpdModel_DBParams);
  parameters.SetValue("CONNECTIONTYPE", "Network");
  parameters.SetValue("HOST", "db.example");
  parameters.SetValue("PORT", "5000");
  parameters.SetValue("DATABASENAME", "shop");
  parameters.SetValue("DATABASEFILE", "/hidden.db");
  Settings(&TVELProjectSettings::UpdModel_Options).SetValue("OBJECTFILTERING", "Select schemas");
  EXPECT_TRUE(Run(0, false, [&](TFormCompareOptions& form) {
    form.PageControl->setCurrentWidget(form.tsObjectFiltering);
    EXPECT_TRUE(form.rbAll->isChecked());
    EXPECT_FALSE(form.lbSchemas->isEnabled());
    Click(form.rbSchemas);
    EXPECT_FALSE(form.rbAll->isChecked());
    EXPECT_TRUE(form.lbSchemas->isEnabled());
    ASSERT_EQ(form.lbSchemas->count(), 2);
    for (int i = 0; i < 2; ++i)
      if (form.lbSchemas->item(i)->text() == "hr") form.lbSchemas->item(i)->setCheckState(Qt::Unchecked);
    Click(form.chIncludeWithoutSchema);
    ExpectCaptionsFit(form);
    Screenshot(form, "filtering");
  }));
  EXPECT_EQ(parameters.GetValue("DATABASENAME"), "shop");
  EXPECT_EQ(parameters.GetValue("HOST"), "db.example");
  EXPECT_EQ(parameters.GetValue("DBID"), "full");
  EXPECT_EQ(parameters.IndexOf("DATABASEFILE"), -1);
  const TVELSettingsList& options = Settings(&TVELProjectSettings::UpdModel_Options);
  EXPECT_EQ(options.GetValue("OBJECTFILTERING"), "Select schemas");
  EXPECT_EQ(options.GetValue("SCHEMASTOEXCLUDE"), "hr");
  EXPECT_EQ(options.GetValue("EXCLUDEOBJECTSWITHOUTSCHEMANAME"), "1");
}

TEST_F(CompareOptionsTest, WithoutSchemasTheMappingPageHidesAndTheSchemaKeysAreEmpty) {
  OpenProject("sqlitelive");
  TVELSettingsList& options = Settings(&TVELProjectSettings::UpdDB_Options);
  options.SetValue("SCHEMAMAPPINGS", "a=b");
  options.SetValue("SCHEMASTOEXCLUDE", "a");
  const std::string file = dir_ + "/live.sql";
  WriteBytes(file, "");
  Settings(&TVELProjectSettings::UpdDB_DBParams).SetValue("SQLFILE", file);
  EXPECT_TRUE(Run(1, true, [&](TFormCompareOptions& form) {
    EXPECT_FALSE(form.PageControl->isTabVisible(form.PageControl->indexOf(form.tsSchemaMapping)));
    EXPECT_FALSE(form.gbSchemas->isVisible());
    EXPECT_EQ(form.FrameSQLFile->GetSQLFile(), file);
  }));
  for (const char* key : {"SCHEMAMAPPINGS", "SCHEMASTOEXCLUDE", "EXCLUDEOBJECTSWITHOUTSCHEMANAME"}) {
    EXPECT_NE(options.IndexOf(key), -1) << key;
    EXPECT_EQ(options.GetValue(key), "") << key;
  }
}

TEST_F(CompareOptionsTest, ArchivedModelsNeedTwoVersionsAndWriteTheirNumbers) {
  OpenProject("poor");
  bool stayedOpen = false;
  EXPECT_FALSE(Run(2, false, [&](TFormCompareOptions& form) {
    EXPECT_EQ(Items(form.FrameVersions->cbFromVersion), QStringList{"[  current version  ]"});
    EXPECT_EQ(Items(form.FrameVersions->cbToVersion), QStringList{"[  current version  ]"});
    prompter_.Log.clear();
  }, &stayedOpen));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(prompter_.Log, (TStringList{"Error: From and to data model version may not be the same."}));

  AddVersion("1", "first", "poor");
  AddVersion("2", "second", "poor");
  Settings(&TVELProjectSettings::CompVer_Options).SetValue("DONOTUSETRIGGERS", "1");
  EXPECT_TRUE(Run(2, false, [&](TFormCompareOptions& form) {
    EXPECT_EQ(form.FrameVersions->GetFromVersion(), "second");
    EXPECT_EQ(form.FrameVersions->GetToVersion(), "[  current version  ]");
    EXPECT_EQ(form.FrameVersions->GetDbId(), "poor");
    form.PageControl->setCurrentWidget(form.tsOptions);
    EXPECT_FALSE(ShownCaptions(form.Inspector).contains("Ignore triggers"));
    Screenshot(form, "versions");
  }));
  const TVELSettingsList& parameters = Settings(&TVELProjectSettings::CompVer_DBParams);
  EXPECT_EQ(parameters.GetAsText(), "FROMVERSION=2;TOVERSION=;DBID=poor");
  const TVELSettingsList& options = Settings(&TVELProjectSettings::CompVer_Options);
  EXPECT_EQ(options.GetValue("DONOTUSETRIGGERS"), "");
  EXPECT_NE(options.IndexOf("DONOTUSETRIGGERS"), -1);
  EXPECT_EQ(options.GetValue("DONOTUSETABLESCRIPTS"), "1");
}

TEST_F(CompareOptionsTest, VersionsOfOneLabelAreToldApartByTheirNumbers) {
  OpenProject("poor");
  AddVersion("1", "release", "poor");
  AddVersion("2", "release", "poor");
  AddVersion("3", "draft", "poor");
  EXPECT_TRUE(Run(2, false, [&](TFormCompareOptions& form) {
    TFrameCompareVersions& frame = *form.FrameVersions;
    EXPECT_EQ(Items(frame.cbFromVersion),
              (QStringList{"[  current version  ]", "draft", "release (version 2)", "release (version 1)"}));
    frame.cbFromVersion->setCurrentIndex(3);
    frame.cbToVersion->setCurrentIndex(2);
    EXPECT_EQ(frame.GetFromVersionNumber(), "1");
    EXPECT_EQ(frame.GetToVersionNumber(), "2");
  }));
  EXPECT_EQ(Settings(&TVELProjectSettings::CompVer_DBParams).GetAsText(), "FROMVERSION=1;TOVERSION=2;DBID=poor");
}

TEST_F(CompareOptionsTest, PickedObjectsAndCustomRulesReachTheOptions) {
  OpenProject("full");
  TVELEntity* entity = AddEntity("Employees", 10);
  entity->Selected = false;
  std::vector<std::string> nested;
  nested_ = [&](QDialog& d) {
    nested.push_back(d.windowTitle().toStdString());
    if (auto* rules = dynamic_cast<TFormComparisonRules*>(&d))
      QTest::mouseClick(rules->Grid->AddButton, Qt::LeftButton);
    QTest::mouseClick(dynamic_cast<TVELBaseForm&>(d).bOK, Qt::LeftButton);
  };
  const std::string file = dir_ + "/shop.sql";
  WriteBytes(file, "");
  Settings(&TVELProjectSettings::UpdModel_DBParams).SetValue("SQLFILE", file);
  EXPECT_TRUE(Run(0, true, [&](TFormCompareOptions& form) {
    EXPECT_TRUE(project_->DataDictionary.FindEntity("Employees")->Selected);
    form.PageControl->setCurrentWidget(form.tsObjectFiltering);
    EXPECT_FALSE(form.bSelectObjects->isEnabled());
    Click(form.rbSelect);
    QTest::mouseClick(form.bSelectObjects, Qt::LeftButton);
    form.PageControl->setCurrentWidget(form.tsOptions);
    QTest::mouseClick(form.bComparisonRules, Qt::LeftButton);
  }));
  EXPECT_EQ(nested, (std::vector<std::string>{"Select objects to compare", "Custom comparison rules"}));
  const TVELSettingsList& options = Settings(&TVELProjectSettings::UpdModel_Options);
  EXPECT_EQ(options.GetValue("OBJECTFILTERING"), "Select individual objects");
  EXPECT_NE(options.GetValue("COMPARISONRULES").find("<CRNAME>New rule</CRNAME>"), std::string::npos);
}

TEST_F(CompareOptionsTest, TheVersionsFrameTakesAConcreteTargetAndTheCallersCaptionStays) {
  OpenProject("dbindependent");
  AddVersion("1", "independent", "dbindependent");
  AddVersion("2", "concrete", "full");
  TFormCompareOptions form(nullptr, cmCompareVersions, false);
  form.setWindowTitle("Compare archived models");
  form.FrameVersions->SetDatabaseTypeVisible(false);
  OnModal([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Compare archived models");
    TFrameCompareVersions& frame = *form.FrameVersions;
    EXPECT_FALSE(frame.IsDatabaseTypeVisible());
    frame.SetFromVersion("independent");
    frame.SetToVersion("[  current version  ]");
    EXPECT_TRUE(frame.cbDatabaseType->isEnabled());
    frame.SetToVersion("concrete");
    EXPECT_FALSE(frame.cbDatabaseType->isEnabled());
    EXPECT_EQ(frame.GetDbId(), "full");
    EXPECT_EQ(frame.GetToVersionNumber(), "2");
    EXPECT_EQ(frame.GetToDbId(), "full");
    EXPECT_EQ(frame.GetFromDbId(), "dbindependent");
    Screenshot(d);
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_EQ(RunModal(form), mrCancel);
}

}  // namespace

TEST_F(ComparisonRulesTest, EscapeInARuleCellEndsThatEditOnly) {
  std::string text;
  OnModal([&](QDialog& d) {
    auto& form = dynamic_cast<TFormComparisonRules&>(d);
    QTest::mouseClick(form.Grid->AddButton, Qt::LeftButton);
    form.Grid->setFocus();
    ExpectEscapeEndsOnlyTheCell(form, *form.Grid);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(EditComparisonRules(text));
  EXPECT_NE(text.find("<CRNAME>New rule</CRNAME>"), std::string::npos) << text;
}
