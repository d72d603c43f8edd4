// The main window's model check and interactive generation: the check
// window's findings in the messages list, and a generation from the dialog
// through the questions to the written scripts and the results window.
#include <QDate>
#include <QDockWidget>

#include "model/zEntity.h"
#include "project/zGenerationRun.h"
#include "project/zUndo.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zCheckableRows.h"
#include "ui/controls/zMessagesPanel.h"
#include "targets/zTargetDatabases.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/frmCheckBoxList.h"
#include "ui/dialogs/frmGenerate.h"
#include "ui/dialogs/frmGeneratedFiles.h"
#include "ui/dialogs/frmModelCheck.h"
#include "zMainWindowFixture.h"
#include "zModelTestSupport.h"

namespace fs = std::filesystem;

namespace {

class GenerateCommandsTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ProgramOptions().LogFilesDirectory = fs::path(dir_) / "logs";
    fs::create_directories(ProgramOptions().LogFilesDirectory);
    window_->OpenProject({});
    ASSERT_NE(Active(), nullptr);
    // Beside the project file, where scripts go without a question.
    const fs::path folder = fs::absolute(Active()->FileName()).parent_path();
    create_ = folder / "create.sql";
    drop_ = folder / "drop.sql";
    Seen.clear();
    Extra = [this](QDialog& d) { return AnswerGeneration(d); };
  }

  TVELEntity* AddTable(const std::string& name) {
    auto* entity = dynamic_cast<TVELEntity*>(Active()->AddObjectToDiagram(
        TVELObjectType::Entity, Active()->Diagrams.GetMainDiagram(), 10, 10, -1, -1));
    entity->SetName(name);
    Attr(entity, "id");
    return entity;
  }
  bool AnswerGeneration(QDialog& d) {
    if (auto* form = dynamic_cast<TFormGenerate*>(&d)) {
      Seen.push_back("Generate dialog");
      for (auto [key, file] : {std::pair{"SQLCREATEFILE", create_}, {"SQLDROPFILE", drop_}})
        dynamic_cast<QLineEdit*>(form->Frame->FindParameterControl(key))->setText(ToQPath(file));
      form->cbArchiveModel->setChecked(Archive);
      form->bOK->click();
      // A refusal keeps the window open for another choice; the user closes it.
      if (form->isVisible()) form->reject();
      return true;
    }
    if (auto* check = dynamic_cast<TFormModelCheck*>(&d)) {
      Seen.push_back("Check window");
      check->done(mrOK);
      return true;
    }
    if (auto* results = dynamic_cast<TFormGeneratedFiles*>(&d)) {
      Seen.push_back(FromQString(results->windowTitle()));
      ResultFiles.clear();
      for (int i = 0; i < results->lbFiles->count(); ++i) ResultFiles.push_back(FromQString(results->lbFiles->item(i)->text()));
      ResultVersion = results->gbVersioning->isVisible() ? FromQString(results->eVersion->text()) : "";
      Screenshot(*results, results->gbVersioning->isVisible() ? "version" : "");
      results->accept();
      return true;
    }
    return false;
  }
  void Generate() { window_->MenuItem("D&atabase/Generate database...")->trigger(); }
  std::vector<std::string> PanelLines() const { return window_->MessagesPanel().Lines(); }

  bool Archive = false;
  TStringList ResultFiles;
  std::string ResultVersion;
  fs::path create_, drop_;
};

TEST_F(GenerateCommandsTest, CheckModelFillsTheMessagesListAndRaisesOnErrors) {
  TVELDataDictionary& model = Active()->DataDictionary;
  AddTable("Orders");
  AddTable("Orders");
  window_->AddEngineMessage(nullptr, TVELMessageKind::Info, "earlier line", nullptr);
  window_->UndoList().BeginAction();
  window_->UndoList().EndAction("something", true);
  window_->DockPanel(0)->hide();

  EXPECT_EQ(ErrorOf([&] { window_->CheckModel(false, &model, true, false); }), kModelHasErrorsMessage);
  const std::vector<std::string> lines = PanelLines();
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(line.find("earlier line"), std::string::npos) << line;
  EXPECT_TRUE(window_->DockPanel(0)->isVisible());
  EXPECT_EQ(window_->UndoList().Count(), 0);

  // The command shows the check window to its end and no box: the list says it all.
  Seen.clear();
  window_->DockPanel(0)->hide();
  window_->MenuItem("D&ictionary/Check model...")->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Check window"}));
  EXPECT_TRUE(window_->DockPanel(0)->isVisible());

  // Without errors: true after the window's OK, the list emptied.
  model.GetObject(1)->SetName("Lines");
  Seen.clear();
  EXPECT_TRUE(window_->CheckModel(true, &model, true, false));
  EXPECT_EQ(Seen, (std::vector<std::string>{"Check window"}));
}

TEST_F(GenerateCommandsTest, ADatabaseIndependentModelIsCheckedForChosenTargets) {
  Active()->DataDictionary.SetTargetDBMS("dbindependent");
  AddTable("Orders");
  AddTable("Orders");
  const std::string question =
      "Your data model is a database-independent data model. Would you like to validate the data model for a "
      "specific DBMS?";

  // No: the model itself, and the error box besides the list.
  BoxAnswer = "No";
  window_->MenuItem("D&ictionary/Check model...")->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{question, "Check window", kModelHasErrorsMessage}));

  // Yes: each checked target in list order, its findings marked with its
  // name, the list not cleared between them, no window waiting for OK.
  const std::string sqlite = "SQLite 3";
  const std::string postgres = window_->TargetDatabases().GetTargetName("postgresql9");
  std::vector<std::string> checked;
  Extra = [&](QDialog& d) {
    auto* list = dynamic_cast<TFormCheckBoxList*>(&d);
    if (list == nullptr) return AnswerGeneration(d);
    Seen.push_back(FromQString(list->windowTitle()));
    for (int i = 0; i < list->lbItems->Rows().Count(); ++i) {
      const std::string name = list->lbItems->Rows().Rows()[static_cast<std::size_t>(i)].Text;
      const bool check = name == sqlite || name == postgres;
      list->lbItems->Rows().SetChecked(i, check);
      if (check) checked.push_back(name);
    }
    list->bOK->click();
    return true;
  };
  window_->MessagesPanel().ClearAll();
  Seen.clear();
  BoxAnswer = "Yes";
  window_->MenuItem("D&ictionary/Check model...")->trigger();
  auto confirm = [](const std::string& name) {
    return "Your database-independent data model will now be validated for target DBMS \"" + name +
           "\". Continue?";
  };
  ASSERT_EQ(Seen.size(), 4u);
  EXPECT_EQ(Seen[0], question);
  EXPECT_EQ(Seen[1], "Select target DBMS's");
  ASSERT_EQ(checked.size(), 2u);
  EXPECT_EQ(Seen[2], confirm(checked[0]));
  EXPECT_EQ(Seen[3], confirm(checked[1]));
  const std::vector<std::string> lines = PanelLines();
  ASSERT_FALSE(lines.empty());
  bool sawSqlite = false, sawPostgres = false;
  for (const std::string& line : lines) {
    const bool fromSqlite = line.find("* " + sqlite + " * ") != std::string::npos;
    const bool fromPostgres = line.find("* " + postgres + " * ") != std::string::npos;
    EXPECT_TRUE(fromSqlite || fromPostgres) << line;
    sawSqlite |= fromSqlite;
    sawPostgres |= fromPostgres;
  }
  EXPECT_TRUE(sawSqlite && sawPostgres);
  EXPECT_EQ(window_->UndoList().Count(), 0);
}

TEST_F(GenerateCommandsTest, GenerationChecksAsksWritesAndReports) {
  Active()->Settings.GenDB_Options.SetValue("CHECKMODEL", "1");
  AddTable("Orders");
  TVELEntity* second = AddTable("Orders");

  // A model error in a table the run writes: the window says so and offers
  // no Yes, since the run would write nothing (its answer here closes it).
  BoxAnswer = "Yes";
  Generate();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Generate dialog",
                                            "No script was written: the model check finds errors in the objects it "
                                            "would create.\nOrders: Name \"Orders\" is not unique.\nOrders: Name "
                                            "\"Orders\" is not unique."}));
  EXPECT_FALSE(fs::exists(create_));

  // An existing script: refused, the run ends silently.
  second->SetName("Lines");
  WriteBytes(create_, "old");
  const std::string ask = "File \"" + create_.string() + "\" already exists. Overwrite?";
  Seen.clear();
  BoxAnswer = "No";
  Generate();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Generate dialog", ask}));
  EXPECT_EQ(ReadBytes(create_), "old");

  // Accepted, archived: both scripts, the results with the log and the version.
  Seen.clear();
  BoxAnswer = "Yes";
  Archive = true;
  Generate();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Generate dialog", ask, "Results"}));
  EXPECT_NE(ReadBytes(create_).find("CREATE TABLE"), std::string::npos);
  EXPECT_TRUE(fs::exists(drop_));
  ASSERT_EQ(ResultFiles.size(), 3u);
  EXPECT_EQ(ResultFiles[0], create_.string());
  EXPECT_EQ(ResultFiles[1], drop_.string());
  EXPECT_EQ(fs::path(ResultFiles[2]).parent_path(), ProgramOptions().LogFilesDirectory);
  EXPECT_EQ(ResultVersion, "Archived generated model " + QDate::currentDate().toString("yyyy-MM-dd").toStdString());
  EXPECT_EQ(Active()->LastGeneratedFiles(), ResultFiles[0] + ";" + ResultFiles[1] + ";" + ResultFiles[2]);

  // "View last generated files..." lists them again, without a version.
  Seen.clear();
  window_->MenuItem("D&atabase/View last generated files...")->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Last generated files"}));
  EXPECT_EQ(ResultFiles.size(), 3u);
  EXPECT_EQ(ResultVersion, "");
}

TEST_F(GenerateCommandsTest, AColumnTheCheckRefusesStopsTheRunNamedBeforeAnyFile) {
  // A column without a name cannot be written: the window says which and
  // writes nothing, and offers no Yes that would write nothing either.
  AddTypedAttribute(*AddTable("Orders"), "", "INTEGER");
  Archive = true;
  BoxAnswer = "Yes";
  Generate();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Generate dialog",
                                            "No script was written: the model check finds errors in the objects it "
                                            "would create.\nOrders.: Attribute name may not be empty."}));
  EXPECT_TRUE(ResultFiles.empty());
  EXPECT_EQ(ResultVersion, "");
  EXPECT_FALSE(fs::exists(create_));
  EXPECT_EQ(Active()->Versions.Count(), 0);
}

}  // namespace
