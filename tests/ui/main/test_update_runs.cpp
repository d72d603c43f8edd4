// The update-model, update-database and archived-models runs without
// windows: scripted answers for the dialogs, the prompter's log for boxes
// and progress, SQLite files and the sqlite3 shell as the database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "compare/zDifferences.h"
#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zProjectSettings.h"
#include "project/zUndo.h"
#include "project/zVersions.h"
#include "ui/main/zImportRun.h"
#include "ui/main/zUpdateRuns.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zError.h"
#include "utils/zLogger.h"
#include "utils/zPrompts.h"
#include "zModelTestSupport.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Confirms answer from a queue (No once it is empty), everything logged.
class TQueuedPrompter : public TRecordingUiPrompter {
public:
  std::deque<bool> Answers;
  bool Confirm(std::string_view question) override {
    TRecordingUiPrompter::Confirm(question);
    if (Answers.empty()) return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  // The boxes and questions, without the progress lines.
  TStringList Boxes() const {
    TStringList boxes;
    for (const std::string& line : Log)
      if (line.rfind("Progress: ", 0) != 0 && line != "Hide progress" && line.rfind("Step: ", 0) != 0)
        boxes.push_back(line);
    return boxes;
  }
  bool ProgressHidden() const {
    for (auto it = Log.rbegin(); it != Log.rend(); ++it) {
      if (*it == "Hide progress") return true;
      if (it->rfind("Progress: ", 0) == 0) return false;
    }
    return true;
  }
};

// The dialogs as the test scripts them; each records that it was met.
class TScriptedUpdateWindows : public IVELUpdateRunWindows {
public:
  std::function<bool(TVELUpdateRunMode, bool)> CompareOptions;
  // Gets the differences with the changed ones selected, as the window shows them.
  std::function<bool(TVELDifferences&)> Results = [](TVELDifferences&) { return true; };
  std::function<bool()> UpdateOptions = [] { return true; };
  std::function<bool()> AlterOptions = [] { return true; };
  TStringList Met;
  TStringList Actions;
  TStringList GeneratedFiles;
  std::string GeneratedVersion;

  bool ShowCompareOptions(TVELUpdateRunMode mode, bool fromScript) override {
    Met.push_back("Compare options");
    return CompareOptions(mode, fromScript);
  }
  bool ShowComparisonResults(TVELDifferences& differences, const std::string& rightName,
                             const std::string& leftName, const std::string& okCaption,
                             const TVELDatabaseSettings*) override {
    Met.push_back("Results: " + rightName + " | " + leftName + " | " + okCaption);
    Actions.clear();
    for (TVELNamedObject* object : differences) {
      auto* difference = static_cast<TVELDifference*>(object);
      if (difference->Status != TVELDifferenceStatus::Unchanged)
        Actions.push_back((difference->LeftName.empty() ? difference->RightName : difference->LeftName) + ": " +
                          difference->Description);
    }
    SelectChangedDifferences(differences);
    return Results(differences);
  }
  bool ShowUpdateModelOptions() override {
    Met.push_back("Update model options");
    return UpdateOptions();
  }
  bool ShowAlterDatabaseOptions() override {
    Met.push_back("Alter database options");
    return AlterOptions();
  }
  void ShowGeneratedFiles(const TStringList& files, const std::string& versionNumber) override {
    Met.push_back("Results");
    GeneratedFiles = files;
    GeneratedVersion = versionNumber;
  }
};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// The sqlite3 shell on the file, stopping at the first failing statement;
// its output, or "FAILED" when it reported an error.
std::string RunSqlite(const fs::path& database, const std::string& input) {
  const fs::path script = database.parent_path() / "shell-input.sql";
  const fs::path output = database.parent_path() / "shell-output.txt";
  WriteText(script, input);
  const std::string command = "sqlite3 -bail '" + database.string() + "' < '" + script.string() + "' > '" +
                              output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return status == 0 ? ReadText(output) : "FAILED: " + ReadText(output);
}

// A table's columns as the database has them, comma-joined.
std::string SqliteColumns(const fs::path& database, const std::string& table) {
  std::string text = RunSqlite(database, "SELECT group_concat(name, ',') FROM pragma_table_info('" + table + "');\n");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string Today() {
  const TVELDateTime now = ClockNow();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.Year, now.Month, now.Day);
  return text;
}

class UpdateRunsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    ProgramOptions() = TVELProgramOptions{};
    folder_ = fs::path(dir_);
    ProgramOptions().LogFilesDirectory = folder_ / "logs";
    fs::create_directories(ProgramOptions().LogFilesDirectory);
    prompterScope_ = std::make_unique<TVELPrompterScope>(prompter_);
    MakeProject("sqlite3");
    host_.Windows = &windows_;
    host_.ReloadActiveProject = [this](TVELDataDictionary& model) { ReloadProjectModel(*project_, model); };
    host_.ApplyRelationshipNameTemplates = [this](TVELDataDictionary& model) {
      ApplyProjectRelationshipNameTemplate(*project_, model);
    };
  }
  void TearDown() override {
    AppContext().UndoList = nullptr;
    AppContext().ActiveProject = nullptr;
    project_.reset();
    prompterScope_.reset();
    ProgramOptions() = TVELProgramOptions{};
    AppContext().SetDataRootOverride("");
    UiTest::TearDown();
  }

  void MakeProject(const std::string& target) {
    AppContext().UndoList = nullptr;
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS(target);
    project_->Diagrams.AddMainDiagram();
    project_->SetFileName(folder_ / "model.vlz");
    AppContext().ActiveProject = project_.get();
    undo_.Clear();
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().UndoList = &undo_;
  }
  TVELEntity* AddTable(const std::string& name, std::initializer_list<const char*> columns, int left = 20) {
    auto* entity = dynamic_cast<TVELEntity*>(project_->AddObjectToDiagram(
        TVELObjectType::Entity, project_->Diagrams.GetMainDiagram(), left, 20, -1, -1));
    entity->SetName(name);
    for (const char* column : columns) Attr(entity, column);
    return entity;
  }
  TVELDataDictionary& Model() const { return project_->DataDictionary; }
  // Where the main diagram shows the object; (-1, -1) without a shape.
  std::pair<int32_t, int32_t> ShapePlace(const std::string& table) const {
    TVELEntity* entity = Model().FindEntity(table);
    if (entity == nullptr || entity->DiagramShapes.empty()) return {-1, -1};
    const auto* control = dynamic_cast<const TDGControl*>(entity->DiagramShapes.front());
    if (control == nullptr) return {-1, -1};
    const TRect bounds = control->GetBoundsRect();
    return {bounds.Left, bounds.Top};
  }
  // The compare options window's answer: the mode's lists filled from these.
  void CompareWith(const std::string& targetId, const std::string& key, const fs::path& file,
                   std::function<void(TVELSettingsList&)> options = {}) {
    windows_.CompareOptions = [=, this](TVELUpdateRunMode mode, bool) {
      TVELProjectSettings& s = project_->Settings;
      TVELSettingsList& params = mode == TVELUpdateRunMode::UpdateModel ? s.UpdModel_DBParams : s.UpdDB_DBParams;
      TVELSettingsList& list = mode == TVELUpdateRunMode::UpdateModel ? s.UpdModel_Options : s.UpdDB_Options;
      params.Clear();
      params.SetValue("DBID", targetId);
      params.SetValue(key, file.string());
      if (options) options(list);
      return true;
    };
  }
  // The alter options: a script file, or live on the database file.
  void AlterInto(const fs::path& script, const fs::path& database = {}, bool archive = false) {
    windows_.AlterOptions = [=, this] {
      TVELSettingsList& params = project_->Settings.AltDB_DBParams;
      params.Clear();
      params.SetValue("SQLMODIFYFILE", script.string());
      if (!database.empty()) params.SetValue("DATABASEFILE", database.string());
      project_->Settings.AltDB_Options.SetValue("ARCHIVEMODEL", archive ? "1" : "0");
      return true;
    };
  }
  fs::path Script(const std::string& name, const std::string& text) {
    const fs::path file = folder_ / name;
    WriteText(file, text);
    return file;
  }
  fs::path Database(const std::string& name, const std::string& statements) {
    const fs::path file = folder_ / name;
    EXPECT_EQ(RunSqlite(file, statements).rfind("FAILED", 0), std::string::npos);
    return file;
  }
  std::string ProjectText() const {
    const TVELProjectDiagrams diagrams(project_->Diagrams);
    return SaveVersionRecord(nullptr, nullptr, &project_->DataDictionary, &project_->Labels, &diagrams);
  }

  TQueuedPrompter prompter_;
  std::unique_ptr<TVELPrompterScope> prompterScope_;
  fs::path folder_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  TScriptedUpdateWindows windows_;
  TVELUpdateRunHost host_;
};

TEST(UpdateRunObjectFiltering, SelectsByOptionsOnBothSides) {
  TFixtureTargetsScope targets;
  struct Case {
    const char* name;
    const char* filtering;
    const char* exclude;
    const char* withoutSchema;
    // Selected flags of left sales.a, left hr.b, left c (no schema), right dbo.a, right hr.b, right c.
    std::vector<bool> selected;
  };
  const Case cases[] = {
      {"all", "Compare all objects", "sales", "1", {true, true, true, true, true, true}},
      {"schema mapped to the database's", "Select schemas", "sales", "0", {false, true, true, false, true, true}},
      {"blanks dropped, names trimmed", "Select schemas", " , hr ,", "0", {true, false, true, true, false, true}},
      {"objects without schema", "Select schemas", "", "1", {true, true, false, true, true, false}},
      {"individual objects", "Select individual objects", "", "0", {true, false, true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto active = NewModel("full");
    auto left = NewModel("full");
    auto right = NewModel("full");
    for (auto* model : {active.get(), left.get()}) {
      AddTopObject<TVELEntity>(*model, "a", "sales");
      AddTopObject<TVELEntity>(*model, "b", "hr");
      AddTopObject<TVELEntity>(*model, "c");
    }
    AddTopObject<TVELEntity>(*right, "a", "dbo");
    AddTopObject<TVELEntity>(*right, "b", "hr");
    AddTopObject<TVELEntity>(*right, "c");
    // The user's choice in the model: b left out.
    active->SelectAllObjects();
    active->FindEntity("hr.b")->Selected = false;
    TVELStringMappingList mapping;
    mapping.Add("sales", "dbo");
    TVELSettingsList options;
    options.SetValue("OBJECTFILTERING", c.filtering);
    options.SetValue("SCHEMASTOEXCLUDE", c.exclude);
    options.SetValue("EXCLUDEOBJECTSWITHOUTSCHEMANAME", c.withoutSchema);
    ApplyObjectFiltering(*active, *left, *right, mapping, options);
    std::vector<bool> selected;
    for (auto* model : {left.get(), right.get()})
      for (TVELNamedObject* object : *model) selected.push_back(object->Selected);
    EXPECT_EQ(selected, c.selected);
  }
}

TEST_F(UpdateRunsTest, UpdateModelFromScriptMergesTheChosenObjects) {
  TVELEntity* a = AddTable("A", {"id"}, 20);
  a->ToDo = "check the keys";
  a->Labels.push_back("Reviewed");
  AddTable("B", {"id"}, 300);
  const auto placeOfA = ShapePlace("A");
  CompareWith("sqlite3", "SQLFILE",
              Script("update.sql", "CREATE TABLE A (id INTEGER, extra TEXT);\nCREATE TABLE C (id INTEGER);\n"));
  prompter_.Answers = {true};
  // An edit before the run, whose texts the reload makes stale.
  undo_.BeginAction();
  undo_.RecordModified(a);
  undo_.EndAction("Edit A", true);
  ASSERT_EQ(undo_.Count(), 1);

  EXPECT_EQ(CompareAndUpdateModel(*project_, true, host_), TVELUpdateRunResult::Done);

  EXPECT_EQ(windows_.Met, (TStringList{"Compare options",
                                       "Results: " + (folder_ / "update.sql").string() +
                                           " | data model | Update data model...",
                                       "Update model options"}));
  EXPECT_EQ(windows_.Actions, (TStringList{"A: Update in model", "B: Delete from model", "C: Add to model"}));
  EXPECT_EQ(prompter_.Boxes(),
            (TStringList{"Confirm: You are about to add,delete and/or update 3 object(s) in your data model. Continue?",
                         "Info: Your data model has been updated."}));
  EXPECT_TRUE(prompter_.ProgressHidden());
  TVELEntity* merged = Model().FindEntity("A");
  ASSERT_NE(merged, nullptr);
  EXPECT_NE(FindColumn(Model(), "A", "extra"), nullptr);
  EXPECT_EQ(merged->ToDo, "check the keys");
  EXPECT_EQ(merged->Labels, TStringList{"Reviewed"});
  EXPECT_EQ(Model().FindEntity("B"), nullptr);
  ASSERT_NE(Model().FindEntity("C"), nullptr);
  EXPECT_EQ(ShapePlace("A"), placeOfA);
  EXPECT_NE(ShapePlace("C"), std::make_pair(-1, -1));
  EXPECT_EQ(project_->Diagrams.ActiveDiagram, project_->Diagrams.GetMainDiagram());
  ASSERT_EQ(project_->Versions.Count(), 1);
  EXPECT_EQ(project_->GetVersionLabelOf(project_->Versions.GetVersion(0)->VersionNumber),
            "Archived model before update " + Today());
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(UpdateRunsTest, UpdateModelWithNothingSelectedChangesNothing) {
  AddTable("A", {"id"});
  CompareWith("sqlite3", "SQLFILE", Script("update.sql", "CREATE TABLE C (id INTEGER);\n"));
  windows_.Results = [](TVELDifferences& differences) {
    for (TVELNamedObject* difference : differences) difference->Selected = false;
    return true;
  };
  const std::string before = ProjectText();
  EXPECT_EQ(CompareAndUpdateModel(*project_, true, host_), TVELUpdateRunResult::Cancelled);
  EXPECT_EQ(prompter_.Boxes(), TStringList{"Info: No objects to update selected. Data model will not be updated."});
  EXPECT_EQ(ProjectText(), before);
  EXPECT_EQ(project_->Versions.Count(), 0);
  EXPECT_TRUE(prompter_.ProgressHidden());
}

TEST_F(UpdateRunsTest, UpdateModelAsksWhetherToKeepRelationshipsTheDatabaseLacks) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "dropped");
    MakeProject("sqlite3");
    prompter_.Log.clear();
    TVELEntity* parent = AddTable("P", {"id"}, 20);
    TVELEntity* child = AddTable("K", {"id"}, 300);
    AddRelationshipBetween(Model(), parent, child);
    CompareWith("sqlite3", "SQLFILE",
                Script("update.sql", "CREATE TABLE P (id INTEGER);\nCREATE TABLE K (id INTEGER, note TEXT);\n"));
    prompter_.Answers = {true, keep};
    EXPECT_EQ(CompareAndUpdateModel(*project_, true, host_), TVELUpdateRunResult::Done);
    const TStringList boxes = prompter_.Boxes();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[1],
              "Confirm: You have no relationships defined in your database, but do have relationships in your "
              "model. Keep relationships in your model?");
    TVELObjectRefs relationships;
    Model().GetRelationships(relationships);
    EXPECT_EQ(relationships.Count(), keep ? 1 : 0);
    EXPECT_NE(FindColumn(Model(), "K", "note"), nullptr);
  }
}

// Each dialog closed without OK, and a script that is not there, end the
// run with the model as it was, no message and the progress hidden.
TEST_F(UpdateRunsTest, UpdateModelWaysOutLeaveTheModelAlone) {
  AddTable("A", {"id"});
  const fs::path script = Script("update.sql", "CREATE TABLE A (id INTEGER, extra TEXT);\n");
  const std::string before = ProjectText();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool raises;
  };
  const Case cases[] = {
      {"options cancelled", [this] { windows_.CompareOptions = [](TVELUpdateRunMode, bool) { return false; }; },
       false},
      {"results cancelled", [this] { windows_.Results = [](TVELDifferences&) { return false; }; }, false},
      {"update options cancelled", [this] { windows_.UpdateOptions = [] { return false; }; }, false},
      {"question answered No", [] {}, false},
      {"script missing", [this] { CompareWith("sqlite3", "SQLFILE", folder_ / "missing.sql"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    windows_ = TScriptedUpdateWindows{};
    CompareWith("sqlite3", "SQLFILE", script);
    prompter_.Log.clear();
    prompter_.Answers.clear();
    c.arrange();
    if (c.raises) {
      EXPECT_THROW(CompareAndUpdateModel(*project_, true, host_), EVELError);
    } else {
      EXPECT_EQ(CompareAndUpdateModel(*project_, true, host_), TVELUpdateRunResult::Cancelled);
    }
    for (const std::string& box : prompter_.Boxes()) EXPECT_EQ(box.rfind("Confirm: You are about", 0), 0u) << box;
    EXPECT_EQ(ProjectText(), before);
    EXPECT_EQ(project_->Versions.Count(), 0);
    EXPECT_TRUE(prompter_.ProgressHidden());
  }
}

TEST_F(UpdateRunsTest, UpdateDatabaseWritesTheAlterScriptThatBringsTheDatabaseToTheModel) {
  AddTable("A", {"id", "extra"});
  AddTable("B", {"id"}, 300);
  const std::string old = "CREATE TABLE A (id INTEGER);\nCREATE TABLE D (id INTEGER);\n";
  const fs::path oldDatabase = Database("old.db", old);
  CompareWith("sqlite3", "SQLFILE", Script("old.sql", old));
  const fs::path alter = folder_ / "alter.sql";
  WriteText(alter, "-- an older script\n");
  AlterInto(alter, {}, true);

  // The existing file is kept when the user says No.
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, true, host_), TVELUpdateRunResult::Cancelled);
  EXPECT_EQ(ReadText(alter), "-- an older script\n");
  EXPECT_EQ(prompter_.Boxes().size(), 1u);
  EXPECT_TRUE(prompter_.ProgressHidden());

  prompter_.Log.clear();
  prompter_.Answers = {true};
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, true, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(windows_.Actions, (TStringList{"A: Alter in database", "B: Create in database", "D: Drop from database"}));
  const fs::path copy = folder_ / "copy.db";
  fs::copy_file(oldDatabase, copy);
  const std::string ran = RunSqlite(copy, ReadText(alter));
  EXPECT_EQ(ran.rfind("FAILED", 0), std::string::npos) << ran << ReadText(alter);
  EXPECT_EQ(SqliteColumns(copy, "A"), "id,extra");
  EXPECT_EQ(SqliteColumns(copy, "B"), "id");
  EXPECT_EQ(SqliteColumns(copy, "D"), "");

  const std::string log = "UpdateDBLog_" + Today().substr(0, 4) + Today().substr(5, 2) + Today().substr(8, 2) + "1.txt";
  EXPECT_TRUE(fs::exists(ProgramOptions().LogFilesDirectory / log));
  EXPECT_EQ(windows_.GeneratedFiles, (TStringList{alter.string(), (ProgramOptions().LogFilesDirectory / log).string()}));
  EXPECT_EQ(project_->LastGeneratedFiles(), alter.string() + ";" + (ProgramOptions().LogFilesDirectory / log).string());
  ASSERT_EQ(project_->Versions.Count(), 1);
  EXPECT_EQ(windows_.GeneratedVersion, project_->Versions.GetVersion(0)->VersionNumber);
  EXPECT_EQ(project_->GetVersionLabelOf(windows_.GeneratedVersion), "Archived model before update database " + Today());
  EXPECT_TRUE(prompter_.ProgressHidden());
}

TEST_F(UpdateRunsTest, UpdateDatabaseScriptNamesTheMappedDatabaseSchema) {
  MakeProject("postgresql9");
  TVELEntity* orders = AddTable("orders", {"id", "total"});
  orders->Schema = "sales";
  CompareWith("postgresql9", "SQLFILE", Script("old.sql", "CREATE TABLE dbo.orders (id integer);\n"),
              [](TVELSettingsList& options) { options.SetValue("SCHEMAMAPPINGS", "sales=dbo"); });
  const fs::path alter = folder_ / "alter.sql";
  AlterInto(alter);
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, true, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(windows_.Actions, TStringList{"sales<>dbo.orders: Alter in database"});
  const std::string script = ReadText(alter);
  EXPECT_NE(script.find("dbo.orders"), std::string::npos) << script;
  EXPECT_EQ(script.find("sales."), std::string::npos) << script;
  EXPECT_NE(script.find("total"), std::string::npos) << script;
}

TEST_F(UpdateRunsTest, LiveUpdateDatabaseAltersTheSqliteFileAndReportsAFailure) {
  AddTable("A", {"id", "extra"});
  const fs::path database = Database("live.db", "CREATE TABLE A (id INTEGER);\nINSERT INTO A VALUES (1);\n");
  CompareWith("sqlite3", "DATABASEFILE", database);
  AlterInto("", database);
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, false, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(SqliteColumns(database, "A"), "id,extra");
  EXPECT_EQ(prompter_.Boxes(), TStringList{});

  // A column the rows cannot fill: the server refuses it.
  prompter_.Log.clear();
  Attr(Model().FindEntity("A"), "required")->SetNotNull(true);
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, false, host_), TVELUpdateRunResult::Failed);
  EXPECT_EQ(prompter_.Boxes(), TStringList{std::string("Error: ") + kUpdateDatabaseErrorMessage});
  EXPECT_EQ(SqliteColumns(database, "A"), "id,extra");
  ASSERT_FALSE(windows_.GeneratedFiles.empty());
  EXPECT_NE(windows_.GeneratedFiles.back().find("UpdateDBLog_"), std::string::npos);
  EXPECT_TRUE(prompter_.ProgressHidden());
}

TEST_F(UpdateRunsTest, ArchivedVersionAgainstTheCurrentModel) {
  AddTable("A", {"id"});
  const std::string first = project_->ArchiveCurrentModel(0, "First draft", "")->VersionNumber;
  Attr(Model().FindEntity("A"), "extra");
  windows_.CompareOptions = [&](TVELUpdateRunMode mode, bool) {
    EXPECT_EQ(mode, TVELUpdateRunMode::CompareVersions);
    TVELSettingsList& params = project_->Settings.CompVer_DBParams;
    params.SetValue("DBID", "sqlite3");
    params.SetValue("FROMVERSION", first);
    params.SetValue("TOVERSION", "");
    return true;
  };
  const fs::path alter = folder_ / "alter.sql";
  WriteText(alter, "-- replaced unasked\n");
  AlterInto(alter);
  EXPECT_EQ(CompareVersionsAndUpdateDatabase(*project_, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(windows_.Met[1], "Results: First draft | Current version of data model | Alter database/update database...");
  EXPECT_EQ(windows_.Actions, TStringList{"A: Alter in database"});
  EXPECT_EQ(prompter_.Boxes(), TStringList{});
  const fs::path database = Database("versions.db", "CREATE TABLE A (id INTEGER);\n");
  EXPECT_EQ(RunSqlite(database, ReadText(alter)).rfind("FAILED", 0), std::string::npos) << ReadText(alter);
  EXPECT_EQ(SqliteColumns(database, "A"), "id,extra");

  // Live on a database whose rows refuse the new column.
  prompter_.Log.clear();
  Attr(Model().FindEntity("A"), "required")->SetNotNull(true);
  const fs::path refusing = Database("refusing.db", "CREATE TABLE A (id INTEGER);\nINSERT INTO A VALUES (1);\n");
  AlterInto("", refusing);
  EXPECT_EQ(CompareVersionsAndUpdateDatabase(*project_, host_), TVELUpdateRunResult::Failed);
  EXPECT_EQ(prompter_.Boxes(), TStringList{std::string("Error: ") + kUpdateDatabaseErrorMessage});
  EXPECT_TRUE(prompter_.ProgressHidden());
}

}  // namespace
