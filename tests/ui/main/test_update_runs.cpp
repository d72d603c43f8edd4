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
#include "dbaccess/zDBQuery.h"
#include "dbaccess/zCreateDBConnection.h"
#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "model/zDataDictionary.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zGenerationRun.h"
#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zProjectSettings.h"
#include "project/zUndo.h"
#include "project/zVersions.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/dialogs/framCompareVersions.h"
#include "ui/dialogs/framDifferences.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/framLoadSQLFile.h"
#include "ui/dialogs/frmAlterDatabase.h"
#include "ui/dialogs/frmCompareDifferences.h"
#include "ui/dialogs/frmCompareOptions.h"
#include "ui/dialogs/frmComparisonSummary.h"
#include "ui/dialogs/frmGeneratedFiles.h"
#include "ui/dialogs/frmUpdateModel.h"
#include "ui/main/zImportRun.h"
#include "ui/main/zUpdateRuns.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "zMainWindowFixture.h"
#include "zModelTestSupport.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Confirms answer from a queue (No once it is empty), everything logged.
class TQueuedPrompter : public TRecordingUiPrompter {
public:
  // Each Confirm takes one answer from the front, so the queue lists replies in the order the run
  // asks. Answers left over stay for the next run unless a test clears or replaces the queue.
  std::deque<bool> Answers;
  // The question is logged before the queue is looked at, so one that falls through to the default
  // No still shows up in Boxes(). An unexpected question therefore both stops the run and appears
  // in the test's comparison.
  bool Confirm(std::string_view question) override {
    TRecordingUiPrompter::Confirm(question);
    if (Answers.empty()) return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  // The boxes and questions, without the progress lines.
  TStringList Boxes() const {
    // Lines are dropped by prefix, apart from "Hide progress", which must match whole. What
    // remains keeps the order of the log, so a test can compare the complete list or index into
    // it.
    TStringList boxes;
    for (const std::string& line : Log)
      if (line.rfind("Progress: ", 0) != 0 && line != "Hide progress" && line.rfind("Step: ", 0) != 0)
        boxes.push_back(line);
    return boxes;
  }
  // The log is read from the newest line back, and the first show or hide line met decides. With
  // "Progress: x", "Hide progress", "Confirm: y" the confirm is skipped and the hide gives true. A
  // log without either line counts as hidden, because nothing was ever shown.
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
  // This has no default, unlike the three callbacks below, and calling an empty std::function
  // throws. A test must set it, usually through CompareWith, before it starts a run.
  std::function<bool(TVELUpdateRunMode, bool)> CompareOptions;
  // Gets the differences with the changed ones selected, as the window shows them.
  std::function<bool(TVELDifferences&)> Results = [](TVELDifferences&) { return true; };
  std::function<bool()> UpdateOptions = [] { return true; };
  std::function<bool()> AlterOptions = [] { return true; };
  // Met grows over all runs made with the same object, while Actions holds only the latest
  // comparison and the generated files only the latest result list.
  TStringList Met;
  TStringList Actions;
  TStringList GeneratedFiles;
  std::string GeneratedVersion;

  bool ShowCompareOptions(TVELUpdateRunMode mode, bool fromScript) override {
    Met.push_back("Compare options");
    return CompareOptions(mode, fromScript);
  }
  // The names and actions are recorded before the scripted answer is asked for. A test can
  // therefore cancel here and still check what the comparison found.
  bool ShowComparisonResults(TVELDifferences& differences, const std::string& rightName,
                             const std::string& leftName, const std::string& okCaption,
                             const TVELDatabaseSettings*) override {
    Met.push_back("Results: " + rightName + " | " + leftName + " | " + okCaption);
    Actions.clear();
    for (TVELNamedObject* object : differences) {
      auto* difference = static_cast<TVELDifference*>(object);
      // An object found only on the right has no left name, so its right name is used. In an
      // update from a script that gives "C: Add to model" for a table the model lacks, while a
      // table only in the model is listed under its left name.
      if (difference->Status != TVELDifferenceStatus::Unchanged)
        Actions.push_back((difference->LeftName.empty() ? difference->RightName : difference->LeftName) + ": " +
                          difference->Description);
    }
    // The selection comes before the callback so that a test can take it back. Were it done
    // afterwards, a callback that deselects everything would have no effect.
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

// Binary mode keeps line ends as they are on disk. A file that cannot be opened yields an empty
// text, not an error, so tests that care about existence check it separately.
std::string UpdateRunFileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteUpdateRunFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// The sqlite3 shell on the file, stopping at the first failing statement;
// its output, or "FAILED" when it reported an error.
std::string RunSqliteShell(const fs::path& database, const std::string& input) {
  // The input and output files lie beside the database under fixed names, so each call overwrites
  // those of the one before. Feeding the statements from a file keeps their quotes and line breaks
  // out of the command line.
  const fs::path script = database.parent_path() / "shell-input.sql";
  const fs::path output = database.parent_path() / "shell-output.txt";
  WriteUpdateRunFile(script, input);
  // Without -bail the shell would go on after an error and later statements could hide it. Sending
  // standard error to the same file puts the error text into the returned string, where a failing
  // test can print it.
  const std::string command = "sqlite3 -bail '" + database.string() + "' < '" + script.string() + "' > '" +
                              output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  // Callers look for the mark with rfind("FAILED", 0), which matches only at the very start, so
  // the word occurring later in normal output is not taken for a failure.
  return status == 0 ? UpdateRunFileText(output) : "FAILED: " + UpdateRunFileText(output);
}

// A table's columns as the database has them, comma-joined.
std::string SqliteColumns(const fs::path& database, const std::string& table) {
  std::string text = RunSqliteShell(database, "SELECT group_concat(name, ',') FROM pragma_table_info('" + table + "');\n");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Runs are started by calling the run functions directly with host_, which leads to windows_ for
// the dialogs. Files all go under folder_, and the run's settings are kept in the project, where
// the scripted dialogs write them just as a user's input would be stored.
class UpdateRunsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    // The options are global, so they are set back to defaults before the log folder is chosen;
    // the other order would wipe the folder again. TearDown resets them for the tests that follow.
    ProgramOptions() = TVELProgramOptions{};
    folder_ = fs::path(dir_);
    ProgramOptions().LogFilesDirectory = folder_ / "logs";
    fs::create_directories(ProgramOptions().LogFilesDirectory);
    prompterScope_ = std::make_unique<TVELPrompterScope>(prompter_);
    MakeProject("sqlite3");
    // The host keeps a pointer to the member, not a copy. Assigning a fresh TScriptedUpdateWindows
    // to windows_ therefore resets all scripts and records while the host goes on using the same
    // object.
    host_.Windows = &windows_;
    // The callbacks look up project_ when they are called, so they follow a test that replaces the
    // project through MakeProject.
    host_.ReloadActiveProject = [this](TVELDataDictionary& model) { ReloadProjectModel(*project_, model); };
    host_.ApplyRelationshipNameTemplates = [this](TVELDataDictionary& model) {
      ApplyProjectRelationshipNameTemplate(*project_, model);
    };
  }
  // The global pointers are cleared before the project is destroyed, so nothing reached through
  // the context can touch a deleted project or the undo list of a fixture that is going away.
  void TearDown() override {
    AppContext().UndoList = nullptr;
    AppContext().ActiveProject = nullptr;
    project_.reset();
    prompterScope_.reset();
    ProgramOptions() = TVELProgramOptions{};
    AppContext().SetDataRootOverride("");
    UiTest::TearDown();
  }

  // Tests may call this again to start afresh with another target. The undo list is detached while
  // the new project is built, so adding the main diagram leaves no step in it, and it is attached
  // only once it is empty and points at the new dictionary.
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
  // The table gets its shape on the main diagram first and its name afterwards. Tests with two
  // tables pass another left position, such as 300, to keep the shapes apart, since the top is
  // fixed at 20.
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
    // A table that is not in the model gives the same pair as one without a shape, and of several
    // shapes only the first is looked at. Comparing the pair before and after a run shows whether
    // a table kept its place.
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
    // Everything is captured by value because the lambda runs long after this function has
    // returned. The parameters are emptied on each call so that no key of an earlier source
    // remains, for example SQLFILE beside DATABASEFILE; the options list is not emptied, so
    // options set there last until the project is replaced.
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
    // An empty script path together with a database file makes the run work live. The archive flag
    // is written both ways, as "1" or "0", so a run does not depend on the default or on what an
    // earlier call left behind.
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
    WriteUpdateRunFile(file, text);
    return file;
  }
  fs::path Database(const std::string& name, const std::string& statements) {
    const fs::path file = folder_ / name;
    // This is an EXPECT because a fatal ASSERT can only be used in a function returning void. The
    // test goes on after a failure here, and its later checks may then fail as a consequence.
    EXPECT_EQ(RunSqliteShell(file, statements).rfind("FAILED", 0), std::string::npos);
    return file;
  }
  // The dictionary, labels and diagrams are written out as one version record. Two equal texts,
  // taken before and after a run, show that it changed none of the three, without comparing
  // objects one by one.
  std::string ProjectText() const {
    const TVELProjectDiagrams diagrams(project_->Diagrams);
    return SaveVersionRecord(nullptr, nullptr, &project_->DataDictionary, &project_->Labels, &diagrams);
  }

  // The prompter is declared before its scope and so is destroyed after it. The scope refers to
  // the prompter and must not outlive it.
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
  // Take the second case: excluding "sales" drops left sales.a, and the mapping sales to dbo drops
  // right dbo.a with it, while hr.b and the objects without schema stay. In the third, " , hr ,"
  // must come down to the single name hr. The first case also sets an exclusion and the flag, to
  // show that both are ignored when all objects are compared.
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
    // The active model and the left one hold the same objects. The left is the side being compared
    // and filtered, while the active one only carries the user's selection.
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
    // Only the last case may react to this. In the others hr.b must come out by the schema rules
    // alone, whatever is selected in the active model, and in the last it must go from the right
    // side too.
    active->FindEntity("hr.b")->Selected = false;
    TVELStringMappingList mapping;
    mapping.Add("sales", "dbo");
    TVELSettingsList options;
    options.SetValue("OBJECTFILTERING", c.filtering);
    options.SetValue("SCHEMASTOEXCLUDE", c.exclude);
    options.SetValue("EXCLUDEOBJECTSWITHOUTSCHEMANAME", c.withoutSchema);
    ApplyObjectFiltering(*active, *left, *right, mapping, options);
    std::vector<bool> selected;
    // The flags are read in the order the objects were added, left model first, which is the order
    // of the six values in each case.
    for (auto* model : {left.get(), right.get()})
      for (TVELNamedObject* object : *model) selected.push_back(object->Selected);
    EXPECT_EQ(selected, c.selected);
  }
}

TEST_F(UpdateRunsTest, UpdateModelFromScriptMergesTheChosenObjects) {
  TVELEntity* a = AddTable("A", {"id"}, 20);
  // A to-do text and a label cannot come from an SQL script. Finding them after the run shows that
  // the new columns were merged into the existing table's data and that the script's table did not
  // simply take its place.
  a->ToDo = "check the keys";
  a->Labels.push_back("Reviewed");
  AddTable("B", {"id"}, 300);
  const auto placeOfA = ShapePlace("A");
  CompareWith("sqlite3", "SQLFILE",
              Script("update.sql", "CREATE TABLE A (id INTEGER, extra TEXT);\nCREATE TABLE C (id INTEGER);\n"));
  // One answer is enough: the question about relationships is not asked, as this model has none.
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
  // A gains the column extra, B exists only in the model and C only in the script. These are the
  // three objects counted in the question below.
  EXPECT_EQ(windows_.Actions, (TStringList{"A: Update in model", "B: Delete from model", "C: Add to model"}));
  EXPECT_EQ(prompter_.Boxes(),
            (TStringList{"Confirm: You are about to add, delete or update 3 object(s) in your data model. Continue?",
                         "Info: Your data model has been updated."}));
  EXPECT_TRUE(prompter_.ProgressHidden());
  TVELEntity* merged = Model().FindEntity("A");
  ASSERT_NE(merged, nullptr);
  EXPECT_NE(FindColumn(Model(), "A", "extra"), nullptr);
  EXPECT_EQ(merged->ToDo, "check the keys");
  EXPECT_EQ(merged->Labels, TStringList{"Reviewed"});
  EXPECT_EQ(Model().FindEntity("B"), nullptr);
  ASSERT_NE(Model().FindEntity("C"), nullptr);
  // The model is reloaded during the run, so the position is compared with the one taken before
  // it. The added table must also have received a shape, which its place other than (-1, -1)
  // shows.
  EXPECT_EQ(ShapePlace("A"), placeOfA);
  EXPECT_NE(ShapePlace("C"), std::make_pair(-1, -1));
  EXPECT_EQ(project_->Diagrams.ActiveDiagram, project_->Diagrams.GetMainDiagram());
  ASSERT_EQ(project_->Versions.Count(), 1);
  EXPECT_EQ(project_->GetVersionLabelOf(project_->Versions.GetVersion(0)->VersionNumber),
            "Archived model before update " + RunDateText());
  // The step recorded before the run must be gone. Undoing it afterwards would put back texts
  // belonging to a model that no longer exists in that form.
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(UpdateRunsTest, UpdateModelWithNothingSelectedChangesNothing) {
  AddTable("A", {"id"});
  CompareWith("sqlite3", "SQLFILE", Script("update.sql", "CREATE TABLE C (id INTEGER);\n"));
  // OK is pressed with nothing chosen, which is a different way out than closing the window. The
  // deselection is needed because the scripted window has already selected the added table C.
  windows_.Results = [](TVELDifferences& differences) {
    for (TVELNamedObject* difference : differences) difference->Selected = false;
    return true;
  };
  const std::string before = ProjectText();
  EXPECT_EQ(CompareAndUpdateModel(*project_, true, host_), TVELUpdateRunResult::Cancelled);
  EXPECT_EQ(prompter_.Boxes(), TStringList{"Info: No objects to update selected. Data model will not be updated."});
  EXPECT_EQ(ProjectText(), before);
  // The model must not be archived before it is clear that there is something to update; otherwise
  // each such run would leave a version behind.
  EXPECT_EQ(project_->Versions.Count(), 0);
  EXPECT_TRUE(prompter_.ProgressHidden());
}

TEST_F(UpdateRunsTest, UpdateModelAsksWhetherToKeepRelationshipsTheDatabaseLacks) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "dropped");
    // The first pass changes the model, so the second needs a new project with the relationship in
    // place again.
    MakeProject("sqlite3");
    prompter_.Log.clear();
    TVELEntity* parent = AddTable("P", {"id"}, 20);
    TVELEntity* child = AddTable("K", {"id"}, 300);
    AddRelationshipBetween(Model(), parent, child);
    CompareWith("sqlite3", "SQLFILE",
                Script("update.sql", "CREATE TABLE P (id INTEGER);\nCREATE TABLE K (id INTEGER, note TEXT);\n"));
    // The first answer is for the update itself and the second for the relationships, in the order
    // the run asks. The script declares no foreign key, which is what brings up the second
    // question.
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
    // The new column must arrive with either answer, so answering No to the second question drops
    // the relationship but does not stop the update.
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
  // The fourth case arranges nothing: the answer queue is empty, so the prompter says No by
  // itself. The cases share one project, which works only because none of them may change it.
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
    // The valid setup comes first and arrange() after it, so that a case replaces just the one
    // answer it is about. In the other order CompareWith would overwrite the cancelled options.
    CompareWith("sqlite3", "SQLFILE", script);
    prompter_.Log.clear();
    prompter_.Answers.clear();
    c.arrange();
    // The missing script leaves the run as an exception and not as a result. The checks after the
    // branch still apply, so the progress must be hidden while the exception passes through as
    // well.
    if (c.raises) {
      EXPECT_THROW(CompareAndUpdateModel(*project_, true, host_), EVELError);
    } else {
      EXPECT_EQ(CompareAndUpdateModel(*project_, true, host_), TVELUpdateRunResult::Cancelled);
    }
    // The update question is the one box allowed, and cases that end before it have none. Any
    // other message fails the test and is printed.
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
  // The same statements are used twice: as the script the model is compared with, and as a real
  // database on which the resulting alter script is tried out.
  const fs::path oldDatabase = Database("old.db", old);
  CompareWith("sqlite3", "SQLFILE", Script("old.sql", old));
  const fs::path alter = folder_ / "alter.sql";
  WriteUpdateRunFile(alter, "-- an older script\n");
  AlterInto(alter, {}, true);

  // The existing file is kept when the user says No.
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, true, host_), TVELUpdateRunResult::Cancelled);
  EXPECT_EQ(UpdateRunFileText(alter), "-- an older script\n");
  EXPECT_EQ(prompter_.Boxes().size(), 1u);
  EXPECT_TRUE(prompter_.ProgressHidden());

  prompter_.Log.clear();
  prompter_.Answers = {true};
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, true, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(windows_.Actions, (TStringList{"A: Alter in database", "B: Create in database", "D: Drop from database"}));
  const fs::path copy = folder_ / "copy.db";
  fs::copy_file(oldDatabase, copy);
  // Running the script is the real proof: checking its text would not show whether the database
  // accepts it. A must end with both columns, B must exist, and D must be gone, which
  // SqliteColumns reports as an empty text.
  const std::string ran = RunSqliteShell(copy, UpdateRunFileText(alter));
  EXPECT_EQ(ran.rfind("FAILED", 0), std::string::npos) << ran << UpdateRunFileText(alter);
  EXPECT_EQ(SqliteColumns(copy, "A"), "id,extra");
  EXPECT_EQ(SqliteColumns(copy, "B"), "id");
  EXPECT_EQ(SqliteColumns(copy, "D"), "");

  // The three pieces skip the separators at positions 4 and 7 of the date text and leave eight
  // characters. The 1 after them is the running number, so the cancelled run before must not have
  // used it up.
  const std::string log = "UpdateDBLog_" + RunDateText().substr(0, 4) + RunDateText().substr(5, 2) + RunDateText().substr(8, 2) + "1.txt";
  EXPECT_TRUE(fs::exists(ProgramOptions().LogFilesDirectory / log));
  // The order is fixed, the script first and then the log. The project remembers the same two
  // paths, joined by a semicolon.
  EXPECT_EQ(windows_.GeneratedFiles, (TStringList{alter.string(), (ProgramOptions().LogFilesDirectory / log).string()}));
  EXPECT_EQ(project_->LastGeneratedFiles(), alter.string() + ";" + (ProgramOptions().LogFilesDirectory / log).string());
  ASSERT_EQ(project_->Versions.Count(), 1);
  EXPECT_EQ(windows_.GeneratedVersion, project_->Versions.GetVersion(0)->VersionNumber);
  EXPECT_EQ(project_->GetVersionLabelOf(windows_.GeneratedVersion), "Archived model before update database " + RunDateText());
  EXPECT_TRUE(prompter_.ProgressHidden());
}

TEST_F(UpdateRunsTest, UpdateDatabaseWaysOutWriteNothing) {
  AddTable("A", {"id", "extra"});
  const fs::path alter = folder_ / "alter.sql";
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"options cancelled", [this] { windows_.CompareOptions = [](TVELUpdateRunMode, bool) { return false; }; }},
      {"results cancelled", [this] { windows_.Results = [](TVELDifferences&) { return false; }; }},
      {"alter options cancelled", [this] { windows_.AlterOptions = [] { return false; }; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    windows_ = TScriptedUpdateWindows{};
    CompareWith("sqlite3", "SQLFILE", Script("old.sql", "CREATE TABLE A (id INTEGER);\n"));
    // Archiving is switched on here so that the check for zero versions means something: the run
    // would archive if it got as far as writing.
    AlterInto(alter, {}, true);
    prompter_.Log.clear();
    c.arrange();
    EXPECT_EQ(CompareAndUpdateDatabase(*project_, true, host_), TVELUpdateRunResult::Cancelled);
    EXPECT_EQ(prompter_.Boxes(), TStringList{});
    EXPECT_FALSE(fs::exists(alter));
    // The cases share the log folder and the script path, so nothing may be left by any of them,
    // or the next one would fail too.
    EXPECT_TRUE(fs::is_empty(ProgramOptions().LogFilesDirectory));
    EXPECT_EQ(project_->LastGeneratedFiles(), "");
    EXPECT_EQ(project_->Versions.Count(), 0);
    EXPECT_TRUE(prompter_.ProgressHidden());
  }
}

// The repository keeps a repository project's history: neither run archives.
TEST_F(UpdateRunsTest, ARepositoryProjectGetsNoArchivedVersion) {
  project_->Settings.RepositorySettings.SetValue("REPOSITORYVERSIONNUMBER", "3");
  AddTable("A", {"id"});
  CompareWith("sqlite3", "SQLFILE", Script("update.sql", "CREATE TABLE A (id INTEGER, extra TEXT);\n"));
  prompter_.Answers = {true};
  EXPECT_EQ(CompareAndUpdateModel(*project_, true, host_), TVELUpdateRunResult::Done);
  // Archiving is asked for explicitly, so the missing version is due to the repository setting and
  // not to the option.
  AlterInto(folder_ / "alter.sql", {}, true);
  // After the first run the model matches the script. One more column gives the database run a
  // difference to work on, so it reaches the point where it would archive.
  Attr(Model().FindEntity("A"), "more");
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, true, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(project_->Versions.Count(), 0);
  EXPECT_EQ(windows_.GeneratedVersion, "");
}

// The model's global prefix says how its tables are named in the database:
// the database's own names never get it.
TEST_F(UpdateRunsTest, UpdateDatabaseComparesPrefixedModelNamesWithTheDatabaseNames) {
  AddTable("A", {"id"});
  // With the prefix the model's A is compared as x_A and matches the database. If the database's
  // name got the prefix as well it would be x_x_A, and the tables would show up as one to create
  // and one to drop.
  CompareWith("sqlite3", "SQLFILE", Script("old.sql", "CREATE TABLE x_A (id INTEGER);\n"),
              [](TVELSettingsList& options) { options.SetValue("GLOBALPREFIX", "x_"); });
  // Cancelling is enough here, because the actions are recorded before this answer is given.
  windows_.Results = [](TVELDifferences&) { return false; };
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, true, host_), TVELUpdateRunResult::Cancelled);
  EXPECT_EQ(windows_.Actions, TStringList{});
}

// A script of another target is converted to the model's target; the model keeps its own.
TEST_F(UpdateRunsTest, UpdateModelFromAnotherTargetKeepsTheModelsTarget) {
  AddTable("A", {"id"});
  // The names are quoted because PostgreSQL folds unquoted ones to lower case, and a would then
  // not be the model's A. Only C may appear among the actions, so the integer column of A has to
  // compare as equal after the conversion.
  CompareWith("postgresql9", "SQLFILE",
              Script("other.sql", "CREATE TABLE \"A\" (id integer);\nCREATE TABLE \"C\" (id integer, name varchar(20));\n"));
  prompter_.Answers = {true};
  EXPECT_EQ(CompareAndUpdateModel(*project_, true, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(windows_.Actions, TStringList{"C: Add to model"});
  EXPECT_EQ(Model().GetTargetDBMSId(), "sqlite3");
  EXPECT_NE(FindColumn(Model(), "C", "name"), nullptr);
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
  // The name carries both schemas, the model's first and the database's second, because the two
  // sides are one table found under different schemas.
  EXPECT_EQ(windows_.Actions, TStringList{"sales<>dbo.orders: Alter in database"});
  const std::string script = UpdateRunFileText(alter);
  EXPECT_NE(script.find("dbo.orders"), std::string::npos) << script;
  // The script runs on the database, which has no schema called sales. A single statement naming
  // it would fail there, so the text must use dbo throughout.
  EXPECT_EQ(script.find("sales."), std::string::npos) << script;
  EXPECT_NE(script.find("total"), std::string::npos) << script;
}

TEST_F(UpdateRunsTest, LiveUpdateDatabaseAltersTheSqliteFileAndReportsAFailure) {
  AddTable("A", {"id", "extra"});
  const fs::path database = Database("live.db", "CREATE TABLE A (id INTEGER);\nINSERT INTO A VALUES (1);\n");
  CompareWith("sqlite3", "DATABASEFILE", database);
  // The same file is both compared and altered. No script path is given, so the changes go
  // straight into the database and no question about a file comes up.
  AlterInto("", database);
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, false, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(SqliteColumns(database, "A"), "id,extra");
  EXPECT_EQ(prompter_.Boxes(), TStringList{});

  // A column the rows cannot fill: the server refuses it.
  prompter_.Log.clear();
  // The row inserted above has no value for this column and none is supplied, so NOT NULL cannot
  // hold. Without that row the change could go through and the test would see no failure.
  Attr(Model().FindEntity("A"), "required")->SetNotNull(true);
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, false, host_), TVELUpdateRunResult::Failed);
  EXPECT_EQ(prompter_.Boxes(), TStringList{std::string("Error: ") + kUpdateDatabaseErrorMessage});
  // The table must keep the columns of the first, successful run, so the refused change leaves
  // nothing half done in it.
  EXPECT_EQ(SqliteColumns(database, "A"), "id,extra");
  ASSERT_FALSE(windows_.GeneratedFiles.empty());
  EXPECT_NE(windows_.GeneratedFiles.back().find("UpdateDBLog_"), std::string::npos);
  EXPECT_TRUE(prompter_.ProgressHidden());
}

// The connection parameters of a test server's database.
template <class TServer>
void SetLoginParameters(TVELSettingsList& parameters, const TServer& server, const std::string& database) {
  // The first element spells out the pair type, and the list's element type is deduced from it;
  // the bare braces after it are converted to the same type. The function is a template because
  // the server types share these field names but no common type is required.
  for (const auto& [key, value] : {std::pair<const char*, std::string>{"HOST", server.Host},
                                   {"PORT", server.Port},
                                   {"DATABASENAME", database},
                                   {"USERNAME", server.User},
                                   {"PASSWORD", server.Password}})
    parameters.SetValue(key, value);
}

TEST_F(UpdateRunsTest, LiveUpdateDatabaseAddsTheColumnInAPostgreSQLDatabase) {
  TPgTestServer server;
  // On a developer's machine a missing server skips the test, but in CI it is a failure, so that a
  // broken setup there cannot pass unnoticed.
  if (!FindPgTestServer(server)) {
    if (RunningInCI()) FAIL() << "no PostgreSQL test server";
    GTEST_SKIP() << "no PostgreSQL test server (tests/with-db-servers.sh starts one)";
  }
  TPgScratchDatabase scratch(server, "update_runs");
  TVELSettingsList parameters;
  SetLoginParameters(parameters, server, scratch.Name());
  {
    // The table is made over a connection of its own, closed before the run opens the one it
    // needs. The run thus meets a database that existed before it.
    TPostgreSQLConnection connection;
    connection.Parameters.Assign(parameters);
    connection.SetDBID("postgresql9");
    connection.Connect();
    connection.ExecSQL("CREATE TABLE orders (id integer)");
    connection.Disconnect();
  }
  MakeProject("postgresql9");
  AddTable("orders", {"id", "total"});
  windows_.CompareOptions = [&](TVELUpdateRunMode, bool) {
    project_->Settings.UpdDB_DBParams.Assign(parameters);
    project_->Settings.UpdDB_DBParams.SetValue("DBID", "postgresql9");
    return true;
  };
  windows_.AlterOptions = [&] {
    project_->Settings.AltDB_DBParams.Assign(parameters);
    // The empty script path selects the live run. It is written after Assign, which fills the list
    // with the login parameters.
    project_->Settings.AltDB_DBParams.SetValue("SQLMODIFYFILE", "");
    return true;
  };
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, false, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(prompter_.Boxes(), TStringList{});
  EXPECT_EQ(windows_.Actions, TStringList{"orders: Alter in database"});

  // The result is read back into a separate dictionary, so the column found is the server's and
  // not the project's. The table was created without a schema, and PostgreSQL puts it into public,
  // hence the qualified name.
  auto database = std::make_unique<TVELDataDictionary>();
  database->SetTargetDBMS("postgresql9");
  ImportDatabase(*database, parameters, nullptr, {}, nullptr, nullptr);
  EXPECT_NE(FindColumn(*database, "public.orders", "total"), nullptr);
  database->Clear();
}

// Live on MariaDB, through the run: a model read from the database has a
// table renamed. The server renames the key it had named after the table
// with it; the project's key takes that name in one undo step, and the next
// run finds nothing to change.
TEST_F(UpdateRunsTest, LiveUpdateDatabaseOnMariaDBKeepsTheServersKeyNamesThroughARename) {
  TMyTestServer server;
  if (!FindMyTestServer(server)) {
    if (RunningInCI()) FAIL() << "no MariaDB test server";
    GTEST_SKIP() << "no MariaDB test server (tests/with-db-servers.sh starts one)";
  }
  TMyScratchDatabase scratch(server, "update_runs_keys");
  TVELSettingsList parameters;
  SetLoginParameters(parameters, server, scratch.Name());
  {
    TMySQLConnection connection;
    connection.Parameters.Assign(parameters);
    connection.SetDBID("mysql8");
    connection.Connect();
    connection.ExecSQL("CREATE TABLE customer (id integer NOT NULL PRIMARY KEY)");
    connection.ExecSQL(
        "CREATE TABLE orders (id integer NOT NULL PRIMARY KEY, customer_id integer, "
        "FOREIGN KEY (customer_id) REFERENCES customer (id))");
    // The rows tell a rename from a drop and create. If the table were created anew, the count at
    // the end of the test would be 0 and not 1.
    connection.ExecSQL("INSERT INTO customer VALUES (1)");
    connection.ExecSQL("INSERT INTO orders VALUES (1, 1)");
    connection.Disconnect();
  }
  MakeProject("mysql8");
  ImportDatabase(Model(), parameters, nullptr, {}, nullptr, nullptr);
  TVELEntity* orders = Model().FindEntity("orders");
  ASSERT_NE(orders, nullptr);
  // The lambda keeps the pointer to the entity, so the key is read from the same object before and
  // after the runs. If there is not exactly one key, the number of keys is returned in place of a
  // name and shows up in the failed comparison.
  const auto keyName = [orders] {
    const std::vector<TVELConstraint*> keys = orders->GetFKConstraints();
    return keys.size() == 1 ? keys.front()->GetName() : std::string("keys: ") + std::to_string(keys.size());
  };
  // The key was created without a name, so the server derived one from the table: the table name,
  // _ibfk_ and a number.
  ASSERT_EQ(keyName(), "orders_ibfk_1");
  orders->SetName("purchase");
  // The list is emptied after the rename, so the single step expected below can only come from the
  // run.
  undo_.Clear();
  windows_.CompareOptions = [&](TVELUpdateRunMode, bool) {
    project_->Settings.UpdDB_DBParams.Assign(parameters);
    project_->Settings.UpdDB_DBParams.SetValue("DBID", "mysql8");
    return true;
  };
  windows_.AlterOptions = [&] {
    project_->Settings.AltDB_DBParams.Assign(parameters);
    project_->Settings.AltDB_DBParams.SetValue("SQLMODIFYFILE", "");
    project_->Settings.AltDB_Options.SetValue("ARCHIVEMODEL", "0");
    return true;
  };
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, false, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(prompter_.Boxes(), TStringList{});
  // The rename must be recognised as one changed table. Taken as a new table and a missing one it
  // would give two actions.
  EXPECT_EQ(windows_.Actions.size(), 1u) << JoinStrings(windows_.Actions, "\n");
  EXPECT_EQ(keyName(), "purchase_ibfk_1");
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "follow the database's key names");

  // A second comparison shows that model and server now agree. Had the model kept orders_ibfk_1,
  // the key could be reported again on each run.
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, false, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(windows_.Actions, TStringList{});
  {
    TMySQLConnection connection;
    connection.Parameters.Assign(parameters);
    connection.SetDBID("mysql8");
    connection.Connect();
    connection.OpenSQL("SELECT count(*) FROM purchase");
    EXPECT_EQ(connection.Query->FieldAsString(connection.Query->Fields()[0].get()), "1");
    connection.Query->Close();
    connection.Disconnect();
  }
}

// A script the generator stopped on is no more complete than a failed live
// run: the same box, with script, log and list written.
TEST_F(UpdateRunsTest, AnAlterScriptStoppedByAnErrorIsReportedAsAFailure) {
  // The view V needs the column gone, which the model's table A does not have but the database's
  // does. Bringing A to the model would drop a column the view still reads, and that is where the
  // generator stops.
  ImportSQLFile(Model(), nullptr,
                Script("model.sql", "CREATE TABLE A (id INTEGER);\nCREATE VIEW V AS SELECT id, gone FROM A;\n").string(),
                {}, nullptr);
  CompareWith("sqlite3", "SQLFILE",
              Script("old.sql", "CREATE TABLE A (id INTEGER, gone INTEGER);\nCREATE VIEW V AS SELECT id, gone FROM A;\n"));
  const fs::path alter = folder_ / "alter.sql";
  AlterInto(alter);
  EXPECT_EQ(CompareAndUpdateDatabase(*project_, true, host_), TVELUpdateRunResult::Failed);
  EXPECT_EQ(prompter_.Boxes(), TStringList{std::string("Error: ") + kUpdateDatabaseErrorMessage});
  EXPECT_TRUE(fs::exists(alter));
  // The size is asserted first because the log is read by index 1. It must name the reason for the
  // stop, as the box only gives the general message.
  ASSERT_EQ(windows_.GeneratedFiles.size(), 2u);
  EXPECT_NE(UpdateRunFileText(windows_.GeneratedFiles[1]).find("which the changed model no longer has"),
            std::string::npos);
  EXPECT_TRUE(prompter_.ProgressHidden());
}

TEST_F(UpdateRunsTest, ArchivedVersionAgainstTheCurrentModel) {
  AddTable("A", {"id"});
  // The version number is copied into a string of its own, since it is needed in the callback
  // after the model has been changed further.
  const std::string first = project_->ArchiveCurrentModel(0, "First draft", "")->VersionNumber;
  Attr(Model().FindEntity("A"), "extra");
  windows_.CompareOptions = [&](TVELUpdateRunMode mode, bool) {
    EXPECT_EQ(mode, TVELUpdateRunMode::CompareVersions);
    TVELSettingsList& params = project_->Settings.CompVer_DBParams;
    params.SetValue("DBID", "sqlite3");
    params.SetValue("FROMVERSION", first);
    // An empty target version stands for the current model, as the caption checked below shows.
    // The comparison thus goes from A with id to A with id and extra.
    params.SetValue("TOVERSION", "");
    return true;
  };
  const fs::path alter = folder_ / "alter.sql";
  // In this run the existing file is replaced without a question. A question would appear in the
  // boxes, which must be empty, and would be answered No.
  WriteUpdateRunFile(alter, "-- replaced unasked\n");
  AlterInto(alter);
  EXPECT_EQ(CompareVersionsAndUpdateDatabase(*project_, host_), TVELUpdateRunResult::Done);
  EXPECT_EQ(windows_.Met[1], "Results: First draft | Current version of data model | Alter database/update database...");
  EXPECT_EQ(windows_.Actions, TStringList{"A: Alter in database"});
  EXPECT_EQ(prompter_.Boxes(), TStringList{});
  // The comparison itself needs no database. This one is built in the state of the archived
  // version, which is the state the script expects to start from.
  const fs::path database = Database("versions.db", "CREATE TABLE A (id INTEGER);\n");
  EXPECT_EQ(RunSqliteShell(database, UpdateRunFileText(alter)).rfind("FAILED", 0), std::string::npos) << UpdateRunFileText(alter);
  EXPECT_EQ(SqliteColumns(database, "A"), "id,extra");

  // Live on a database whose rows refuse the new column.
  prompter_.Log.clear();
  Attr(Model().FindEntity("A"), "required")->SetNotNull(true);
  // The database again has the archived version's table, now with a row. The comparison still
  // starts from that version, so the live run has to add extra and required together, and the row
  // cannot fill the second.
  const fs::path refusing = Database("refusing.db", "CREATE TABLE A (id INTEGER);\nINSERT INTO A VALUES (1);\n");
  AlterInto("", refusing);
  EXPECT_EQ(CompareVersionsAndUpdateDatabase(*project_, host_), TVELUpdateRunResult::Failed);
  EXPECT_EQ(prompter_.Boxes(), TStringList{std::string("Error: ") + kUpdateDatabaseErrorMessage});
  EXPECT_TRUE(prompter_.ProgressHidden());
}

}  // namespace

// The runs through the real windows of the main window.

namespace {

// The dialogs here are the real ones, opened by menu commands. The fixture passes each to the
// Extra hook, which fills in fields and presses the buttons, and Seen collects windows and message
// boxes in the order they came up.
class UpdateRunWindowsTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ProgramOptions().LogFilesDirectory = fs::path(dir_) / "logs";
    fs::create_directories(ProgramOptions().LogFilesDirectory);
    window_->OpenProject({});
    ASSERT_NE(Active(), nullptr);
    for (auto [name, left] : {std::pair{"A", 20}, {"B", 300}}) {
      auto* entity = dynamic_cast<TVELEntity*>(Active()->AddObjectToDiagram(
          TVELObjectType::Entity, Active()->Diagrams.GetMainDiagram(), left, 20, -1, -1));
      entity->SetName(name);
      Attr(entity, "id");
    }
    script_ = fs::path(dir_) / "database.sql";
    WriteUpdateRunFile(script_, "CREATE TABLE A (id INTEGER, extra TEXT);\nCREATE TABLE C (id INTEGER);\n");
    // Opening the project may already have left entries, so the list is emptied last. After that
    // it holds just what the menu command brings up.
    Seen.clear();
    BoxAnswer = "Yes";
    Extra = [this](QDialog& d) { return AnswerRunWindows(d); };
  }

  // Returning true means the dialog has been dealt with. False hands it back to the fixture, which
  // answers message boxes with BoxAnswer and adds their text to Seen.
  bool AnswerRunWindows(QDialog& d) {
    if (auto* options = dynamic_cast<TFormCompareOptions*>(&d)) {
      Seen.push_back("Compare options");
      // One options window serves all the runs, and the mode tells which of its frames is in use.
      // Index 0 of the target list is the current model, as the captions in the archived models
      // test show.
      if (options->Mode() == static_cast<int>(TVELUpdateRunMode::CompareVersions)) {
        options->FrameVersions->SetFromVersion(FromVersion);
        options->FrameVersions->cbToVersion->setCurrentIndex(0);
      } else {
        options->FrameSQLFile->SetSQLFile(script_.string());
      }
      options->bOK->click();
      return true;
    }
    if (auto* results = dynamic_cast<TFormCompareDifferences*>(&d)) {
      Seen.push_back("Results: " + FromQString(results->bOK->text()));
      Captions = results->Panel->GetSourceCaption() + " | " + results->Panel->GetDestinationCaption();
      // The button's caption differs from run to run, and the long one must not be cut off. The
      // button is wide enough when it is no narrower than its own size hint.
      OkFits = results->bOK->width() >= results->bOK->sizeHint().width();
      Screenshot(*results, "update_runs");
      results->bOK->click();
      return true;
    }
    // The summary is closed without an entry in Seen, so the expected lists do not mention it.
    if (auto* summary = dynamic_cast<TFormComparisonSummary*>(&d)) {
      summary->accept();
      // The results window was still being shown when the summary came up.
      if (summary->parentWidget() != nullptr) summary->parentWidget()->activateWindow();
      return true;
    }
    if (auto* update = dynamic_cast<TFormUpdateModel*>(&d)) {
      Seen.push_back("Update model options");
      update->bOK->click();
      return true;
    }
    if (auto* alter = dynamic_cast<TFormAlterDatabase*>(&d)) {
      Seen.push_back("Alter database options");
      // The frame looks up its input field by parameter name. The cast gives null when there is no
      // such line edit, and the window is then accepted with whatever it holds.
      if (auto* file = dynamic_cast<QLineEdit*>(alter->Frame->FindParameterControl("SQLMODIFYFILE")))
        file->setText(ToQPath(alter_));
      alter->bOK->click();
      return true;
    }
    if (auto* files = dynamic_cast<TFormGeneratedFiles*>(&d)) {
      Seen.push_back("Generated files");
      files->accept();
      return true;
    }
    return false;
  }

  // The script is the comparison source for the tests that load from a file. alter_ and
  // FromVersion are read only when the dialogs open, so a test must set them before it triggers
  // the menu command.
  fs::path script_;
  fs::path alter_;
  bool OkFits = false;
  std::string Captions;
  std::string FromVersion;
};

TEST_F(UpdateRunWindowsTest, UpdateModelFromAScriptThroughTheWindows) {
  // The dialogs are modal and answered while the command runs, so everything has happened by the
  // time trigger() returns and the checks can follow at once.
  window_->MenuItem("D&atabase/Compare to database and update model/Load from SQL file...")->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{
                      "Compare options", "Results: Update data model...", "Update model options",
                      "You are about to add, delete or update 3 object(s) in your data model. Continue?",
                      "Your data model has been updated."}));
  EXPECT_TRUE(OkFits);
  // The model is the source side and the script the destination side of the results panel.
  EXPECT_EQ(Captions, "Found in data model | Found in " + script_.string());
  TVELDataDictionary& model = Active()->DataDictionary;
  EXPECT_NE(FindColumn(model, "A", "extra"), nullptr);
  EXPECT_EQ(model.FindEntity("B"), nullptr);
  ASSERT_NE(model.FindEntity("C"), nullptr);
  EXPECT_FALSE(model.FindEntity("C")->DiagramShapes.empty());
  // After the reload there is nothing to undo, and the menu has to show it: the item is disabled
  // and its text names no earlier action.
  EXPECT_FALSE(window_->mnuUndo->isEnabled());
  EXPECT_EQ(FromQString(window_->mnuUndo->text()), "Undo");
  Screenshot(*window_, "update_model_run");
}

TEST_F(UpdateRunWindowsTest, UpdateDatabaseFromAScriptThroughTheWindows) {
  alter_ = fs::path(dir_) / "alter.sql";
  window_->MenuItem("D&atabase/Compare to database and update database/Load from SQL file...")->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Compare options", "Results: Alter database/update database...",
                                            "Alter database options", "Generated files"}));
  const std::string script = UpdateRunFileText(alter_);
  // The direction is the reverse of the model update. B exists only in the model and must be
  // created, and C exists only in the script and must be dropped.
  EXPECT_NE(script.find("CREATE TABLE"), std::string::npos) << script;
  EXPECT_NE(script.find("DROP TABLE"), std::string::npos) << script;
  EXPECT_NE(Active()->LastGeneratedFiles().find("UpdateDBLog_"), std::string::npos);
  Screenshot(*window_, "update_database_run");
}

// A live comparison whose connection fails says why and keeps its options
// window open with what was typed; the file put right goes on to the run.
TEST_F(UpdateRunWindowsTest, AFailedConnectionKeepsTheCompareOptionsOpenWithItsFields) {
  const fs::path good = fs::path(dir_) / "live.db";
  ASSERT_EQ(RunSqliteShell(good, "CREATE TABLE A (id INTEGER, extra TEXT);\n").rfind("FAILED", 0), std::string::npos);
  const fs::path missing = fs::path(dir_) / "missing.db";
  bool openAfterFailure = false;
  QString keptText;
  // This hook handles the options window itself and passes any other dialog on to the usual
  // answers. It captures locals by reference, which holds because it is called only while the menu
  // command below is running.
  Extra = [&](QDialog& d) {
    auto* options = dynamic_cast<TFormCompareOptions*>(&d);
    if (options == nullptr) return AnswerRunWindows(d);
    Seen.push_back("Compare options");
    auto* file = qobject_cast<QLineEdit*>(options->FrameDatabase->FindParameterControl("DATABASEFILE"));
    EXPECT_NE(file, nullptr);
    // The window has to be closed even when the field is missing, or the modal dialog would wait
    // for ever. The comma expression rejects it and still returns true.
    if (file == nullptr) return options->reject(), true;
    file->setText(ToQPath(missing));
    // The click returns only after the connection was tried and its message box answered. The
    // visibility and the text read next are therefore those after the failure.
    QTest::mouseClick(options->bOK, Qt::LeftButton);
    openAfterFailure = options->isVisible();
    keptText = file->text();
    file->setText(ToQPath(good));
    QTest::mouseClick(options->bOK, Qt::LeftButton);
    // If the second attempt failed too, the window would stay open and block the test. Rejecting
    // it lets the run end, and the checks below then report the failure.
    if (options->isVisible()) options->reject();
    return true;
  };
  window_->MenuItem("D&atabase/Compare to database and update model/Connect to database...")->trigger();
  EXPECT_TRUE(openAfterFailure);
  EXPECT_EQ(FromQString(keptText), missing.string());
  // SQLite creates a database file when it opens one that does not exist. That none is there shows
  // that the name was checked before a connection was made.
  EXPECT_FALSE(fs::exists(missing));
  // The options window is listed once although it was confirmed twice, because it stayed open
  // between the attempts. More entries may follow, but three are needed before the indexes can be
  // used.
  ASSERT_GE(Seen.size(), 3u);
  EXPECT_EQ(Seen[0], "Compare options");
  EXPECT_EQ(Seen[1], "Database filename does not exist.");
  EXPECT_EQ(Seen[2], "Results: Update data model...");
  // The settings hold the corrected path, not the first one typed.
  EXPECT_EQ(Active()->Settings.UpdModel_DBParams.GetValue("DATABASEFILE"), good.string());
}

TEST_F(UpdateRunWindowsTest, ArchivedModelsThroughTheWindows) {
  alter_ = fs::path(dir_) / "versions.sql";
  FromVersion = "First draft";
  // The version is archived before the column is added, so that extra is the difference between it
  // and the current model.
  Active()->ArchiveCurrentModel(0, FromVersion, "");
  Attr(Active()->DataDictionary.FindEntity("A"), "extra");
  window_->MenuItem("D&atabase/Compare archived models and update database...")->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Compare options", "Results: Alter database/update database...",
                                            "Alter database options", "Generated files"}));
  // The current version is on the source side and the archived one on the destination side, so the
  // script leads from the old state to the present model.
  EXPECT_EQ(Captions, "Found in Current version of data model | Found in First draft");
  const std::string script = UpdateRunFileText(alter_);
  EXPECT_NE(script.find("extra"), std::string::npos) << script;
  Screenshot(*window_, "archived_models_run");
}

}  // namespace
