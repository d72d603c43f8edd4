// The import windows: the SQL file frame, the import options in both modes
// (their effect read from the lists they fill and the settings file), and
// the selection of imported objects (its effect read from the model).
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "model/zPropagationSwitch.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zFilteredListBox.h"
#include "ui/controls/zSettingsListInspector.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/framLoadSQLFile.h"
#include "ui/dialogs/frmImportDatabase.h"
#include "ui/dialogs/frmSelectObjectsToAddToProject.h"
#include "ui/dialogs/zImportDialogRules.h"
#include "utils/zAppContext.h"
#include "utils/zRegistry.h"
#include "zConnectionTargetsSupport.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

TEST(ImportDialogRules, HiddenOptionsStayOnAndTheTargetNamesItsSequences) {
  struct Case {
    bool sequences, views, relationships;
    std::string seqslabel, sequencesCaption, options;
  };
  const Case cases[] = {
      {true, true, true, "Generators", "Load generators",
       "RevEngSequences=0;RevEngViews=0;RevEngTriggers=0;RevEngProcedures=0;RevEngIndexesOnPK=0;"
       "RevEngIndexesOnFK=0;RevEngIndexesOnAK=0;RevEngRelationships=1"},
      // Rows the target lacks are not asked and keep "1".
      {false, false, false, "", "Load sequences",
       "RevEngSequences=1;RevEngViews=1;RevEngTriggers=0;RevEngProcedures=0;RevEngIndexesOnPK=0;"
       "RevEngIndexesOnFK=0;RevEngIndexesOnAK=0;RevEngRelationships=0"},
  };
  for (const Case& c : cases) {
    TVELDatabaseSettings settings;
    settings.enablesequences = c.sequences;
    settings.enableviews = c.views;
    settings.enabletriggers = true;
    settings.enableprocedures = true;
    settings.enablerelationships = c.relationships;
    settings.seqslabel = c.seqslabel;
    EXPECT_EQ(ImportOptionRows(settings)[1].Caption, c.sequencesCaption);
    TVELSettingsList options;
    options.SetValue("Stale", "1");
    FillImportOptions(settings, [](const std::string&) { return std::string("0"); }, options);
    EXPECT_EQ(options.GetAsText(), c.options);
  }
}

// The shipped targets and `full` as the program's catalogue.
class ImportWindowsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    root_ = dir_ + "/data/";
    CopyConnectionTargets(root_);
    AppContext().SetDataRootOverride(root_);
    catalogue_ = std::make_unique<TTargetDatabases>();
    AppContext().TargetDatabases = catalogue_.get();
  }
  void TearDown() override {
    AppContext().TargetDatabases = nullptr;
    AppContext().SetDataRootOverride("");
    UiTest::TearDown();
  }
  static QCheckBox* OptionBox(TFormImportDatabase& form, const std::string& key) {
    QWidget* cell = form.Inspector->RowEditor(form.Inspector->RowOfKey(key));
    return cell != nullptr ? cell->findChild<QCheckBox*>() : nullptr;
  }
  static QStringList OptionCaptions(TFormImportDatabase& form) {
    QStringList captions;
    for (QTreeWidgetItemIterator it(form.Inspector); *it; ++it)
      if (!(*it)->isHidden() && (*it)->parent() != nullptr) captions << (*it)->text(0);
    return captions;
  }
  template <class T>
  static T* Parameter(TFormImportDatabase& form, const std::string& key) {
    return dynamic_cast<T*>(form.FrameDatabase->FindParameterControl(key));
  }
  static void Type(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  static std::string Stored(const std::string& name) {
    TVELRegistry registry;
    if (!registry.OpenKey(ImportParametersKey("postgresql9"), false)) return "<no key>";
    return registry.ValueExists(name) ? registry.ReadString(name) : "<none>";
  }

  std::string root_;
  std::unique_ptr<TTargetDatabases> catalogue_;
};

TEST_F(ImportWindowsTest, TheSQLFileFrameLooksTargetsUpByNameAndId) {
  QWidget owner;
  owner.resize(400, 120);
  TFrameLoadSQLFile frame(&owner);
  frame.setGeometry(8, 8, 380, 100);
  TStringList names;
  catalogue_->GetTargetNames(names, false);
  frame.SetDatabaseTypes(names);
  EXPECT_EQ(frame.GetDbId(), "");
  frame.SetDbId("postgresql9");
  EXPECT_EQ(frame.cbDatabaseType->currentText().toStdString(), catalogue_->GetTargetName("postgresql9"));
  EXPECT_EQ(frame.GetDbId(), "postgresql9");
  frame.SetDbId("");
  EXPECT_EQ(frame.GetDbId(), "");
  EXPECT_EQ(ErrorOf([&] { frame.SetDbId("x"); }), "Unable to find target DBMS with id \"x\".");
  frame.SetDatabaseTypes({"x"});
  frame.cbDatabaseType->setCurrentIndex(0);
  EXPECT_EQ(ErrorOf([&] { (void)frame.GetDbId(); }), "Unable to find target DBMS with name \"x\".");

  EXPECT_EQ(frame.eSQLFile->Filter, "SQL file (*.sql)|*.sql|Text file (*.txt)|*.txt|All files (*.*)|*.*");
  ShowActive(owner);
  EXPECT_EQ(frame.cbDatabaseType->width(), 380);
  EXPECT_EQ(frame.eSQLFile->width(), 380 - 24);
  frame.SetDatabaseTypeVisible(false);
  EXPECT_EQ(frame.pnlSQLFile->y(), 0);
  QTest::keyClicks(frame.eSQLFile, "shop.sql");
  EXPECT_EQ(frame.GetSQLFile(), "shop.sql");
  ExpectCaptionsFit(owner);
}

TEST_F(ImportWindowsTest, AnSQLFileImportHandsOverTheOptionsInTheImportsOrder) {
  const std::string file = dir_ + "/shop.sql";
  TVELSettingsList parameters, options;
  std::string chosen;
  bool untick = false;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormImportDatabase&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Import a SQLite 3 SQL file");
    EXPECT_EQ(form.lInfo->text(), "Select the SQL file you want to import.");
    EXPECT_TRUE(form.FrameSQLFile->isVisible());
    EXPECT_FALSE(form.FrameSQLFile->IsDatabaseTypeVisible());
    EXPECT_FALSE(form.FrameDatabase->isVisible());
    EXPECT_EQ(form.PageControl->currentWidget(), form.tsGeneral);
    form.PageControl->setCurrentWidget(form.tsOptions);
    EXPECT_EQ(OptionCaptions(form), (QStringList{"Load views", "Load triggers", "Import indexes on primary keys",
                                                 "Import indexes on alternate keys",
                                                 "Import indexes on foreign keys"}));
    if (untick) {
      QCheckBox* box = OptionBox(form, "RevEngIndexesOnPK");
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->isChecked());
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
      EXPECT_EQ(form.Inspector->GetValue("RevEngIndexesOnPK"), "0");
      // No option caption is cut by the caption column.
      for (QTreeWidgetItemIterator it(form.Inspector); *it; ++it)
        EXPECT_LE(form.Inspector->fontMetrics().horizontalAdvance((*it)->text(0)) + 4,
                  form.Inspector->visualItemRect(*it).width())
            << (*it)->text(0).toStdString();
      ExpectCaptionsFit(form);
      Screenshot(form, "options");
    }
    form.PageControl->setCurrentWidget(form.tsGeneral);
    Type(form.FrameSQLFile->eSQLFile, QString::fromStdString(file));
    Screenshot(form, untick ? "general" : "");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  ASSERT_TRUE(ShowImportDatabase("sqlite3", true, parameters, options, chosen));
  EXPECT_EQ(chosen, file);
  const TStringList order = {"RevEngSequences",   "RevEngViews",       "RevEngTriggers",    "RevEngProcedures",
                             "RevEngIndexesOnPK", "RevEngIndexesOnFK", "RevEngIndexesOnAK", "RevEngRelationships"};
  ASSERT_EQ(options.Count(), 8);
  for (int i = 0; i < options.Count(); ++i) {
    EXPECT_TRUE(SameText(options.GetName(i), order[i])) << options.GetName(i);
    EXPECT_EQ(options.GetValue(order[i]), "1") << order[i];
  }
  EXPECT_EQ(parameters.Count(), 0);

  untick = true;
  ASSERT_TRUE(ShowImportDatabase("sqlite3", true, parameters, options, chosen));
  EXPECT_EQ(options.GetValue("RevEngIndexesOnPK"), "0");
  EXPECT_EQ(options.GetValue("RevEngIndexesOnFK"), "1");
  // The SQL file mode keeps nothing in the settings.
  TVELRegistry registry;
  EXPECT_FALSE(registry.KeyExists(ImportParametersKey("sqlite3")));
}

TEST_F(ImportWindowsTest, ADatabaseImportKeepsItsParametersButNeverThePassword) {
  TVELSettingsList parameters, options;
  std::string unused;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormImportDatabase&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Import a PostgreSQL 9 database");
    EXPECT_TRUE(OptionCaptions(form).contains("Load sequences"));
    EXPECT_TRUE(form.FrameDatabase->isVisible());
    EXPECT_FALSE(form.FrameDatabase->IsInfoVisible());
    EXPECT_FALSE(form.FrameDatabase->IsStoredConnectionVisible());
    EXPECT_EQ(form.lInfo->text().toStdString(), form.Definition().reInfoText);
    std::string topic;
    AppContext().HelpHook = [&](std::string_view shown) { topic = shown; };
    QTest::mouseClick(form.bHelp, Qt::LeftButton);
    AppContext().HelpHook = nullptr;
    EXPECT_EQ(topic, "importdatabase");
    Type(Parameter<QLineEdit>(form, "HOST"), "db.example");
    auto* port = Parameter<TVELLabeledIntegerEdit>(form, "PORT");
    ASSERT_NE(port, nullptr);
    port->selectAll();
    QTest::keyClicks(port, "5433");
    prompter_.Log.clear();
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_EQ(prompter_.Log, (TStringList{"Error: Database name is required."}));
    EXPECT_TRUE(form.isVisible());
    Type(Parameter<QLineEdit>(form, "DATABASENAME"), "shop");
    Type(Parameter<QLineEdit>(form, "USERNAME"), "ann");
    Type(Parameter<QLineEdit>(form, "PASSWORD"), "s3cret-pw");
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  ASSERT_TRUE(ShowImportDatabase("postgresql9", false, parameters, options, unused));
  EXPECT_EQ(parameters.GetValue("DATABASENAME"), "shop");
  EXPECT_EQ(parameters.GetValue("PASSWORD"), "s3cret-pw");
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"HOST", "db.example"}, {"PORT", "5433"}, {"DATABASENAME", "shop"}, {"USERNAME", "ann"}, {"PASSWORD", "<none>"}})
    EXPECT_EQ(Stored(key), value) << key;
  EXPECT_EQ(ReadBytes(SettingsFile()).find("s3cret-pw"), std::string::npos);

  // Opened again: the stored values, an empty password; Cancel stores too.
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormImportDatabase&>(dialog);
    EXPECT_EQ(Parameter<QLineEdit>(form, "HOST")->text(), "db.example");
    EXPECT_EQ(Parameter<TVELLabeledIntegerEdit>(form, "PORT")->Text(), "5433");
    EXPECT_EQ(Parameter<QLineEdit>(form, "DATABASENAME")->text(), "shop");
    EXPECT_EQ(Parameter<QLineEdit>(form, "USERNAME")->text(), "ann");
    EXPECT_EQ(Parameter<QLineEdit>(form, "PASSWORD")->text(), "");
    Type(Parameter<QLineEdit>(form, "HOST"), "other.example");
    Type(Parameter<QLineEdit>(form, "PASSWORD"), "again-pw");
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(ShowImportDatabase("postgresql9", false, parameters, options, unused));
  EXPECT_EQ(Stored("HOST"), "other.example");
  EXPECT_EQ(Stored("PASSWORD"), "<none>");
  EXPECT_EQ(ReadBytes(SettingsFile()).find("again-pw"), std::string::npos);
  EXPECT_EQ(parameters.GetValue("HOST"), "db.example");
}

TEST_F(ImportWindowsTest, StoredParametersAreFoundWhateverSpellingTheDefinitionUses) {
  TVELSettingsList typed;
  typed.SetValue("DATABASEFILE", "/data/shop.db");
  typed.SetValue("PASSWORD", "pw-typed");
  StoreImportParameters("sqlite3", typed);
  TVELSettingsList fresh;
  fresh.SetValue("DatabaseFile", "");
  fresh.SetValue("Password", "pw-default");
  fresh.SetValue("Role", "reader");
  EXPECT_TRUE(LoadStoredImportParameters("sqlite3", fresh));
  EXPECT_EQ(fresh.GetAsText(), "DatabaseFile=/data/shop.db;Password=;Role=reader");
  TVELSettingsList other;
  other.SetValue("Password", "pw-default");
  EXPECT_FALSE(LoadStoredImportParameters("postgresql9", other));
  EXPECT_EQ(other.GetValue("Password"), "pw-default");
  EXPECT_EQ(ReadBytes(SettingsFile()).find("pw-typed"), std::string::npos);
}

// ---------------------------------------------------------------- object selection

// T1, T2 (child of T1), T3 and a view, on a target without views.
class ImportSelectionTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    model_ = NewModel("poor");
    t1_ = AddNamedEntity(*model_, "T1");
    AddNamedEntity(*model_, "T2");
    AddNamedEntity(*model_, "T3");
    AddRelationshipBetween(*model_, t1_, model_->FindEntity("T2"), std::nullopt, "R1");
    AddTopObject<TVELView>(*model_, "V1");
  }
  std::vector<std::string> ModelNames() const { return Names(*model_); }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* t1_ = nullptr;
};

TEST_F(ImportSelectionTest, AFilterLeavesOutTheHiddenTablesAndTheirRelationships) {
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSelectObjectsToAddToProject&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Select objects to add to your project");
    EXPECT_TRUE(form.bHelp->isHidden());
    EXPECT_FALSE(form.PageControl->isTabVisible(1));
    EXPECT_EQ(form.PageControl->currentIndex(), 0);
    TVELFilteredListBox& tables = *form.Tabs[0].List;
    ASSERT_EQ(tables.count(), 3);
    QTest::mouseClick(form.Tabs[0].DeselectAll, Qt::LeftButton);
    EXPECT_EQ(tables.GetCheckedObjects().size(), 0u);
    QTest::mouseClick(form.Tabs[0].SelectAll, Qt::LeftButton);
    EXPECT_EQ(tables.GetCheckedObjects().size(), 3u);
    form.Tabs[0].Filter->setCurrentText("T1");
    QTest::mouseClick(form.Tabs[0].bFilter, Qt::LeftButton);
    EXPECT_EQ(tables.count(), 1);
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  ASSERT_TRUE(SelectObjectsToAddToProject(*model_));
  EXPECT_EQ(ModelNames(), (std::vector<std::string>{"T1", "V1"}));
  EXPECT_TRUE(AppContext().Relationships.FKPropagateOnDelete);
  TVELRegistry registry;
  ASSERT_TRUE(registry.OpenKey(ImportSelectionKey(), false));
  EXPECT_EQ(registry.ReadString("tablesfilter"), "T1");
  EXPECT_EQ(registry.ReadString("viewsfilter"), "");

  // The history comes back the next time; Cancel deletes nothing.
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSelectObjectsToAddToProject&>(dialog);
    EXPECT_EQ(form.Tabs[0].Filter->itemText(1), "T1");
    QTest::mouseClick(form.Tabs[0].DeselectAll, Qt::LeftButton);
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(SelectObjectsToAddToProject(*model_));
  EXPECT_EQ(ModelNames(), (std::vector<std::string>{"T1", "V1"}));
}

TEST_F(ImportSelectionTest, AFailedDeletionKeepsWhatWentAndTheWindowOpen) {
  // Deletion runs from the last table left out: T3 goes, then T2's
  // relationship refuses to go.
  model_->OnListChange = [](TVELNamedObject* object) {
    if (dynamic_cast<TVELRelationship*>(object) != nullptr) throw EVELError("R1 is locked.");
  };
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSelectObjectsToAddToProject&>(dialog);
    TVELFilteredListBox& tables = *form.Tabs[0].List;
    for (int row = 0; row < tables.count(); ++row)
      if (tables.item(row)->text() != "T1") tables.item(row)->setCheckState(Qt::Unchecked);
    prompter_.Log.clear();
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_EQ(prompter_.Log, (TStringList{"Error: R1 is locked."}));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(AppContext().Relationships.FKPropagateOnDelete);
    // T3 is no longer offered; T2 is still left out.
    ASSERT_EQ(tables.count(), 2);
    EXPECT_EQ(tables.item(1)->text(), "T2");
    EXPECT_EQ(tables.item(1)->checkState(), Qt::Unchecked);
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(SelectObjectsToAddToProject(*model_));
  model_->OnListChange = nullptr;
  EXPECT_EQ(model_->FindEntity("T3"), nullptr);
  EXPECT_NE(model_->FindEntity("T2"), nullptr);
  EXPECT_NE(model_->FindEntity("T1"), nullptr);
}

}  // namespace
