// The import run without windows: its dialogs answer from a script, boxes
// and progress go to the recording prompter. A non-empty model is refused
// with one box; cancelled dialogs import nothing; a script of two schemas
// becomes a new project with a diagram per schema, laid out and archived; a
// live file converts into an open project of another target; the finder
// question comes only without relationships; a failure hides the progress.
#include <sqlite3.h>

#include <QAction>
#include <QLineEdit>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "diagram/zDiagram.h"
#include "elements/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zGenerationRun.h"
#include "project/zProject.h"
#include "project/zVersions.h"
#include "ui/main/zImportRun.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "layout/zAutoLayoutUtils.h"
#include "ui/controls/frmProgress.h"
#include "ui/controls/zDiagramView.h"
#include "ui/main/zObjectBrowser.h"
#include "utils/zScopeExit.h"
#include "ui/dialogs/frmImportDatabase.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/framLoadSQLFile.h"
#include "ui/dialogs/frmSelectObjectsToAddToProject.h"
#include "zMainWindowFixture.h"
#include "zModelTestSupport.h"
#include "zPgTestServer.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

namespace {

const char* const kTwoSchemaScript =
    "CREATE TABLE sales.customers (id integer NOT NULL, name varchar(40), CONSTRAINT pk_customers PRIMARY KEY "
    "(id));\n"
    "CREATE TABLE sales.orders (id integer NOT NULL, customer_id integer, CONSTRAINT pk_orders PRIMARY KEY (id), "
    "CONSTRAINT fk_orders_customers FOREIGN KEY (customer_id) REFERENCES sales.customers (id));\n"
    "CREATE TABLE hr.employees (id integer NOT NULL, name varchar(40), CONSTRAINT pk_employees PRIMARY KEY (id));\n";
const char* const kNoRelationshipScript =
    "CREATE TABLE customers (id integer NOT NULL PRIMARY KEY, name varchar(40));\n"
    "CREATE TABLE orders (id integer NOT NULL PRIMARY KEY, customer_id integer);\n";

class TImportFailingLayout : public TVELAutoLayout {
public:
  using TVELAutoLayout::TVELAutoLayout;
  void DoLayout() override { throw EVELError("no layout"); }
};

// The dialogs of the run as the test sets them; every call is noted.
class TScriptedImportWindows final : public IVELImportWindows {
public:
  bool OptionsOK = true;
  bool SelectOK = true;
  std::string ScriptFile;
  // What a live database's dialog fills in.
  TVELSettingsList Parameters;
  std::string FinderText;
  std::vector<std::string> Calls;
  // The targets the import model had when it was offered for selection.
  std::string SelectedModelTarget;

  bool ShowImportOptions(const std::string& targetId, bool fromScript, TVELSettingsList& parameters,
                         TVELSettingsList&, std::string& scriptFile) override {
    Calls.push_back("Options " + targetId + (fromScript ? " script" : " live"));
    if (!OptionsOK) return false;
    if (fromScript) scriptFile = ScriptFile;
    else parameters.Assign(Parameters);
    return true;
  }
  bool SelectObjectsToAdd(TVELDataDictionary& model) override {
    Calls.push_back("Select " + std::to_string(model.Count()));
    SelectedModelTarget = model.GetTargetDBMSId();
    return SelectOK;
  }
  std::string FindRelationships(TVELDataDictionary& model) override {
    Calls.push_back("Finder");
    return FinderText;
  }
};

class ImportRunTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    home_ = std::make_unique<ScopedEnv>("HOME", dir_ + "/home");
    std::filesystem::create_directories(std::filesystem::path(dir_) / "home" / "Documents");
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    host_.Windows = &windows_;
    host_.Projects = &projects_;
    host_.ClearBrowsers = [this] { calls_.push_back("Clear browsers"); };
    host_.ReloadActiveProject = [this](TVELDataDictionary& model) {
      calls_.push_back("Reload");
      ReloadProjectModel(*projects_.ActiveProject, model);
    };
    host_.ClearUndoList = [this] { calls_.push_back("Clear undo"); };
  }
  void TearDown() override {
    while (projects_.ActiveProject != nullptr) projects_.ActiveProject->Close();
    AppContext().SetDataRootOverride("");
    home_.reset();
    UiTest::TearDown();
  }

  std::string WriteScript(const std::string& text) {
    const std::string file = dir_ + "/import.sql";
    std::ofstream(file) << text;
    return file;
  }
  TVELProject* OpenEmptyProject(const std::string& target) {
    TVELProject* project = projects_.NewProject();
    project->DataDictionary.SetTargetDBMS(target);
    project->Diagrams.AddMainDiagram();
    return project;
  }
  std::vector<std::string> EntityNames() const {
    TVELObjectRefs entities;
    projects_.ActiveProject->DataDictionary.GetEntities(entities);
    std::vector<std::string> names;
    for (TVELNamedObject* entity : entities) names.push_back(entity->GetName());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The progress window is hidden once the run is over, however it ended.
  void ExpectProgressHidden() const {
    bool shown = false;
    for (const std::string& line : prompter_.Log) {
      if (line.rfind("Progress: ", 0) == 0) shown = true;
      if (line == "Hide progress") shown = false;
    }
    EXPECT_FALSE(shown);
  }
  std::vector<std::string> BoxLines() const {
    std::vector<std::string> boxes;
    for (const std::string& line : prompter_.Log)
      if (line.rfind("Info: ", 0) == 0 || line.rfind("Confirm: ", 0) == 0 || line.rfind("Error: ", 0) == 0)
        boxes.push_back(line);
    return boxes;
  }

  std::unique_ptr<ScopedEnv> home_;
  TVELProjects projects_;
  TScriptedImportWindows windows_;
  TVELImportRunHost host_;
  std::vector<std::string> calls_;
};

bool ImportedShapesOverlap(const TVELDiagram& diagram) {
  const std::vector<TDGControl*> controls = diagram.Controls();
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const TDGControl& a = *controls[i];
      const TDGControl& b = *controls[j];
      if (a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
          b.Top < a.Top + a.Height)
        return true;
    }
  return false;
}

TEST_F(ImportRunTest, AModelWithObjectsIsSentToTheUpdateRunWithOneBoxAndNothingElse) {
  TVELProject* project = OpenEmptyProject("postgresql9");
  AddNamedEntity(project->DataDictionary, "Customer");
  EXPECT_EQ(RunDatabaseImport("postgresql9", true, host_), TVELImportRunResult::ModelNotEmpty);
  EXPECT_EQ(prompter_.Log, TStringList{std::string("Info: ") + kImportIntoNonEmptyModel});
  EXPECT_TRUE(windows_.Calls.empty());
  EXPECT_EQ(project->DataDictionary.Count(), 1);
}

TEST_F(ImportRunTest, CancelledDialogsImportNothingAndSayNothing) {
  windows_.ScriptFile = WriteScript(kTwoSchemaScript);
  struct TCase {
    bool optionsOK;
    bool selectOK;
    std::vector<std::string> calls;
  };
  for (const TCase& c : {TCase{false, true, {"Options postgresql9 script"}},
                         TCase{true, false, {"Options postgresql9 script", "Select 4"}}}) {
    windows_.Calls.clear();
    prompter_.Log.clear();
    windows_.OptionsOK = c.optionsOK;
    windows_.SelectOK = c.selectOK;
    EXPECT_EQ(RunDatabaseImport("postgresql9", true, host_), TVELImportRunResult::Cancelled);
    EXPECT_EQ(windows_.Calls, c.calls);
    EXPECT_EQ(projects_.Count(), 0);
    EXPECT_TRUE(BoxLines().empty());
    ExpectProgressHidden();
  }
}

TEST_F(ImportRunTest, AScriptOfTwoSchemasBecomesANewProjectWithADiagramPerSchema) {
  windows_.ScriptFile = WriteScript(kTwoSchemaScript);
  ASSERT_EQ(RunDatabaseImport("postgresql9", true, host_), TVELImportRunResult::Done);
  TVELProject* project = projects_.ActiveProject;
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->DataDictionary.GetTargetDBMSId(), "postgresql9");
  EXPECT_EQ(EntityNames(), (std::vector<std::string>{"customers", "employees", "orders"}));
  ASSERT_EQ(project->Diagrams.Count(), 3);
  TVELDiagram* main = project->Diagrams.GetMainDiagram();
  EXPECT_EQ(project->GetActiveDiagram(), main);
  EXPECT_EQ(main->Controls().size(), 3u);
  for (int i = 0; i < project->Diagrams.Count(); ++i)
    EXPECT_FALSE(ImportedShapesOverlap(*project->Diagrams.Get(i))) << project->Diagrams.Get(i)->Name;
  // No finder question: the script brought its relationship.
  EXPECT_EQ(BoxLines(), TStringList{"Info: " + ImportResultMessage(2)});
  EXPECT_EQ(ImportResultMessage(2),
            "Database successfully imported. One main diagram and 2 subdiagram(s) (one for each schema/owner) were "
            "created.\n\nThe standard auto layout routine (linear) has been used to arrange the objects. You can "
            "select another auto layout routine in the \"Diagram | Layout diagram...\" menu.");
  std::vector<TVELVersionInfo*> versions;
  project->Versions.GetVersionsByNumber(versions);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0]->VersionLabel, "Archived imported model " + RunDateText());
  EXPECT_EQ(versions[0]->Comments, kImportArchiveComment);
  EXPECT_EQ(calls_, (std::vector<std::string>{"Clear browsers", "Reload", "Clear undo"}));
  ExpectProgressHidden();
}

TEST_F(ImportRunTest, WithoutRelationshipsTheFinderIsOfferedAndNoGoesOn) {
  windows_.ScriptFile = WriteScript(kNoRelationshipScript);
  windows_.FinderText = "Smart Relationship Finder did not find any potential relationship.";
  const std::string question = std::string("Confirm: ") + kNoRelationshipsQuestion;
  for (const int answer : {mrNo, mrYes}) {
    OpenEmptyProject("postgresql9");
    prompter_.Log.clear();
    windows_.Calls.clear();
    prompter_.Answer = answer;
    ASSERT_EQ(RunDatabaseImport("postgresql9", true, host_), TVELImportRunResult::Done);
    std::vector<std::string> boxes{question};
    if (answer == mrYes) boxes.push_back("Info: " + windows_.FinderText);
    boxes.push_back("Info: " + ImportResultMessage(0));
    EXPECT_EQ(BoxLines(), boxes);
    EXPECT_EQ(windows_.Calls.back() == "Finder", answer == mrYes);
    EXPECT_EQ(EntityNames(), (std::vector<std::string>{"customers", "orders"}));
    projects_.ActiveProject->Close();
  }
}

TEST_F(ImportRunTest, ARepositoryProjectGetsNoArchivedVersion) {
  windows_.ScriptFile = WriteScript(kNoRelationshipScript);
  TVELProject* project = OpenEmptyProject("postgresql9");
  project->Settings.RepositorySettings.SetValue("REPOSITORYVERSIONNUMBER", "3");
  ASSERT_EQ(RunDatabaseImport("postgresql9", true, host_), TVELImportRunResult::Done);
  std::vector<TVELVersionInfo*> versions;
  project->Versions.GetVersionsByNumber(versions);
  EXPECT_TRUE(versions.empty());
  for (const std::string& line : prompter_.Log) EXPECT_NE(line, "Progress: Archive imported model.");
}

TEST_F(ImportRunTest, AMissingScriptFileEndsTheRunWithTheProgressHiddenAndNoProject) {
  windows_.ScriptFile = dir_ + "/missing.sql";
  try {
    RunDatabaseImport("postgresql9", true, host_);
    ADD_FAILURE() << "no error";
  } catch (const EVELError& e) {
    EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
  }
  EXPECT_EQ(projects_.Count(), 0);
  EXPECT_TRUE(calls_.empty());
  ExpectProgressHidden();
}

// A live SQLite file into an open empty project of another target: the
// objects come converted, the project keeps its target, and the update runs
// remember the connection unless they have one of their own.
TEST_F(ImportRunTest, ALiveFileConvertsIntoTheOpenProjectAndTheUpdateRunsKeepTheirOwnConnection) {
  const std::string file = dir_ + "/live.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE parent (id INTEGER NOT NULL PRIMARY KEY, payload BLOB);"
                         "CREATE TABLE child (id INTEGER NOT NULL PRIMARY KEY, parent_id INTEGER REFERENCES "
                         "parent (id));",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  windows_.Parameters.SetValue("DATABASEFILE", file);

  TVELProject* project = OpenEmptyProject("postgresql9");
  project->Settings.UpdDB_DBParams.SetValue("DATABASEFILE", "kept.db");
  ASSERT_EQ(RunDatabaseImport("sqlite3", false, host_), TVELImportRunResult::Done);
  EXPECT_EQ(windows_.Calls.front(), "Options sqlite3 live");
  EXPECT_EQ(windows_.SelectedModelTarget, "postgresql9");
  EXPECT_EQ(project->DataDictionary.GetTargetDBMSId(), "postgresql9");
  EXPECT_EQ(EntityNames(), (std::vector<std::string>{"child", "parent"}));
  TVELEntity* parent = project->DataDictionary.FindEntity("parent");
  ASSERT_NE(parent, nullptr);
  // The data types are the project target's: SQLite's BLOB is PostgreSQL's BYTEA.
  auto* payload = dynamic_cast<TVELAttribute*>(parent->Attributes.FindByName("payload"));
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(payload->GetScriptDataType(), "BYTEA");
  EXPECT_EQ(project->Settings.UpdModel_DBParams.GetValue("DATABASEFILE"), file);
  EXPECT_EQ(project->Settings.UpdDB_DBParams.GetValue("DATABASEFILE"), "kept.db");
}

// A live PostgreSQL database: its tables, keys and relationship come in; the
// update runs remember the connection with its password in memory only, and
// the saved project holds no password.
TEST_F(ImportRunTest, APostgreSQLDatabaseImportsItsTablesAndKeysAndTheSavedProjectHoldsNoPassword) {
  TPgTestServer server;
  if (!FindPgTestServer(server)) {
    if (RunningInCI()) FAIL() << "no PostgreSQL test server";
    GTEST_SKIP() << "no PostgreSQL test server (tests/with-db-servers.sh starts one)";
  }
  TPgScratchDatabase scratch(server, "import_run");
  TPostgreSQLConnection connection;
  const std::pair<const char*, std::string> parameters[] = {{"Host", server.Host},
                                                            {"Port", server.Port},
                                                            {"DatabaseName", scratch.Name()},
                                                            {"UserName", server.User},
                                                            {"Password", server.Password}};
  for (const auto& [key, value] : parameters) {
    connection.Parameters.SetValue(key, value);
    windows_.Parameters.SetValue(key, value);
  }
  connection.SetDBID("postgresql9");
  connection.Connect();
  connection.ExecSQL("CREATE TABLE customers (id integer NOT NULL PRIMARY KEY, name varchar(40))");
  connection.ExecSQL(
      "CREATE TABLE orders (id integer NOT NULL PRIMARY KEY, customer_id integer REFERENCES customers (id))");
  connection.Disconnect();

  ASSERT_EQ(RunDatabaseImport("postgresql9", false, host_), TVELImportRunResult::Done);
  TVELProject* project = projects_.ActiveProject;
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(EntityNames(), (std::vector<std::string>{"customers", "orders"}));
  TVELEntity* orders = project->DataDictionary.FindEntity("public.orders");
  ASSERT_NE(orders, nullptr);
  std::vector<TVELAttribute*> key;
  orders->GetPKAttributes(key);
  ASSERT_EQ(key.size(), 1u);
  EXPECT_EQ(key.front()->GetName(), "id");
  TVELObjectRefs relationships;
  project->DataDictionary.GetRelationships(relationships);
  EXPECT_EQ(relationships.Count(), 1);
  // The relationship came with the catalogue: no finder question.
  EXPECT_EQ(BoxLines(), TStringList{"Info: " + ImportResultMessage(0)});
  EXPECT_EQ(project->Settings.UpdModel_DBParams.GetValue("Password"), server.Password);
  EXPECT_EQ(project->Settings.UpdDB_DBParams.GetValue("DatabaseName"), scratch.Name());

  const std::filesystem::path file = std::filesystem::path(dir_) / "imported.vlz";
  project->SetFileName(file);
  ASSERT_TRUE(project->Save());
  std::ifstream in(file, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find(scratch.Name()), std::string::npos);
  EXPECT_EQ(saved.find(server.Password), std::string::npos);
}

// The import through the window's menu and its real dialogs.
class ImportWindowTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    BoxAnswer = "OK";
    Extra = [this](QDialog& dialog) {
      if (auto* options = dynamic_cast<TFormImportDatabase*>(&dialog)) {
        Seen.push_back(std::string("Options ") + (options->SQLFileMode() ? "script" : "live"));
        if (ScriptFile.empty()) {
          options->reject();
        } else {
          options->FrameSQLFile->SetSQLFile(ScriptFile);
          QTest::mouseClick(options->bOK, Qt::LeftButton);
        }
        return true;
      }
      if (auto* select = dynamic_cast<TFormSelectObjectsToAddToProject*>(&dialog)) {
        Seen.push_back("Select objects");
        QTest::mouseClick(select->bOK, Qt::LeftButton);
        return true;
      }
      return false;
    };
  }
  void Import() {
    QAction* item =
        window_->MenuItem("&File/&Import database/PostgreSQL/PostgreSQL 9/Import PostgreSQL 9 SQL file...");
    ASSERT_NE(item, nullptr);
    window_->RefreshUserInterface();
    ASSERT_TRUE(item->isEnabled());
    Seen.clear();
    item->trigger();
  }
  std::string ScriptFile;
};

TEST_F(ImportWindowTest, AScriptBecomesAProjectWithItsDiagramPagesAndNoUndo) {
  ScriptFile = dir_ + "/sales_hr.sql";
  std::ofstream(ScriptFile) << kTwoSchemaScript;
  Import();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Options script", "Select objects", ImportResultMessage(2)}));
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(Active()->DataDictionary.GetTargetDBMSId(), "postgresql9");
  ASSERT_EQ(window_->DiagramPages->count(), 3);
  EXPECT_EQ(window_->CurrentDiagramView()->Panel(), Active()->Diagrams.GetMainDiagram());
  EXPECT_EQ(window_->mnuUndo->text(), "Undo");
  EXPECT_FALSE(window_->mnuUndo->isEnabled());
  std::vector<TVELVersionInfo*> versions;
  Active()->Versions.GetVersionsByNumber(versions);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0]->VersionLabel, "Archived imported model " + RunDateText());
  Screenshot(*window_, "import_run");
}

// A layout that fails after the objects went in: the error reaches the box,
// the new project stays with what was appended, the browser shows it again
// and the progress window is gone.
TEST_F(ImportWindowTest, AFailingLayoutLeavesTheProjectBrowsableAndTheProgressHidden) {
  ScriptFile = dir_ + "/sales_hr.sql";
  std::ofstream(ScriptFile) << kTwoSchemaScript;
  SetAutoLayoutFactoryOverride([](int, TDGPanel& panel) { return std::make_unique<TImportFailingLayout>(&panel); });
  const TScopeExit restore([] { SetAutoLayoutFactoryOverride({}); });
  Import();
  ASSERT_EQ(Seen.size(), 3u);
  EXPECT_EQ(Seen.back(), "Layout failed. Try another auto layout method by selecting \"Diagram | Layout diagram...\"");
  ASSERT_NE(Active(), nullptr);
  TVELEntity* orders = Active()->DataDictionary.FindEntity("sales.orders");
  ASSERT_NE(orders, nullptr);
  EXPECT_NE(window_->ObjectTree().FindObjectNode(orders), nullptr);
  EXPECT_TRUE(ProgressForm() == nullptr || !ProgressForm()->isVisible());
}

// A live import whose connection fails says why and keeps its window open
// with what was typed; the file put right goes on to the import.
TEST_F(ImportWindowTest, AFailedConnectionKeepsTheOptionsWindowOpenWithItsFields) {
  const std::string good = dir_ + "/live.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(good.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE item (id INTEGER NOT NULL PRIMARY KEY);", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string missing = dir_ + "/missing.db";
  bool openAfterFailure = false;
  QString keptText;
  const auto usual = Extra;
  Extra = [&](QDialog& dialog) {
    auto* options = dynamic_cast<TFormImportDatabase*>(&dialog);
    if (options == nullptr) return usual(dialog);
    auto* file = qobject_cast<QLineEdit*>(options->FrameDatabase->FindParameterControl("DATABASEFILE"));
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return options->reject(), true;
    file->setText(ToQString(missing));
    QTest::mouseClick(options->bOK, Qt::LeftButton);
    openAfterFailure = options->isVisible();
    keptText = file->text();
    file->setText(ToQString(good));
    QTest::mouseClick(options->bOK, Qt::LeftButton);
    if (options->isVisible()) options->reject();
    return true;
  };
  QAction* item = window_->MenuItem("&File/&Import database/SQLite/SQLite 3/Import from SQLite 3 database...");
  ASSERT_NE(item, nullptr);
  window_->RefreshUserInterface();
  Seen.clear();
  item->trigger();
  EXPECT_TRUE(openAfterFailure);
  EXPECT_EQ(FromQString(keptText), missing);
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.front(), "Database filename does not exist.");
  EXPECT_FALSE(std::filesystem::exists(missing));
  ASSERT_NE(Active(), nullptr);
  EXPECT_NE(Active()->DataDictionary.FindEntity("item"), nullptr);
}

TEST_F(ImportWindowTest, ACancelledOptionsWindowImportsNothingAndAFullModelGetsOneBox) {
  Import();
  EXPECT_EQ(Seen, std::vector<std::string>{"Options script"});
  EXPECT_EQ(Active(), nullptr);

  window_->OpenProject({});
  ASSERT_NE(Active(), nullptr);
  Active()->AddObjectToDiagram(TVELObjectType::Entity, Active()->Diagrams.GetMainDiagram(), 10, 10, -1, -1);
  Import();
  EXPECT_EQ(Seen, std::vector<std::string>{kImportIntoNonEmptyModel});
}

}  // namespace
