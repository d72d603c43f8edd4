// The merge of another project file and the switch to an archived version:
// headless with a scripted wizard and a recording host, then once through
// the real windows. Both runs load a new model, so the undo list must end
// empty, and every way out hides the progress.
#include <QAction>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>

#include "compare/zDifferences.h"
#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include "project/zMergeProjects.h"
#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zUndo.h"
#include "project/zVersions.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zDiagramView.h"
#include "ui/dialogs/frmMergeProjectsWizard.h"
#include "ui/dialogs/frmVersions.h"
#include "ui/main/zMergeRuns.h"
#include "utils/zError.h"
#include "utils/zLogger.h"
#include "zFixedMetricsCanvas.h"
#include "zMainWindowFixture.h"
#include "zMergeProjectsFixture.h"
#include "zModelTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Zero padding keeps the width fixed, so year 2024, month 3, day 7 gives "2024-03-07". The merge
// tests append this to the fixed part of the archive label they expect.
std::string TodayAsLabelDate() {
  const TVELDateTime today = ClockNow();
  return Fmt("%04d-%02d-%02d", today.Year, today.Month, today.Day);
}

// Returns the first control whose model object bears the name, passing over controls tied to no
// model object. The result is null when the entity has no box on the diagram, which some tests use
// as their check; the pointer still belongs to the diagram.
TDGControl* EntityBoxOn(const TVELDiagram& diagram, const std::string& name) {
  for (int i = 0; i < diagram.ControlCount(); ++i) {
    TDGControl* control = diagram.GetControl(i);
    if (control->ModelObject != nullptr && control->ModelObject->GetName() == name) return control;
  }
  return nullptr;
}

// Keyed by entity name and holding plain numbers, so the result can be compared with one taken
// after a reload. Only the left and top edges count, not the size, and of two boxes with the same
// name the later one wins.
std::map<std::string, std::pair<int32_t, int32_t>> BoxPositions(const TVELDiagram& diagram) {
  std::map<std::string, std::pair<int32_t, int32_t>> out;
  for (int i = 0; i < diagram.ControlCount(); ++i) {
    const TDGControl* control = diagram.GetControl(i);
    if (control->ModelObject != nullptr) out[control->ModelObject->GetName()] = {control->Left, control->Top};
  }
  return out;
}

// The comparisons are strict, so boxes that only touch do not overlap: with a at left 0 and width
// 100 and b at left 100, the test 100 < 100 fails.
bool BoxesOverlap(const TDGControl& a, const TDGControl& b) {
  return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
         b.Top < a.Top + a.Height;
}

// Keeps the project's own order, so the tests that compare this list also check that the main
// diagram comes first.
std::vector<std::string> ProjectDiagramNames(const TVELProject& project) {
  std::vector<std::string> names;
  for (int i = 0; i < project.Diagrams.Count(); ++i) names.push_back(project.Diagrams.Get(i)->Name);
  return names;
}

// Sorted, so the expected lists do not depend on the order in which the model hands out its
// entities.
std::vector<std::string> ModelEntityNames(const TVELDataDictionary& model) {
  std::vector<std::string> names;
  TVELObjectRefs entities;
  model.GetEntities(entities);
  for (int i = 0; i < entities.Count(); ++i) names.push_back(entities.GetObject(i)->GetName());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes settings, model, labels and diagrams into one text, so that comparing two such texts
// shows whether a run changed any of them. The list of versions is not passed in, which is why the
// tests check its count separately.
std::string CurrentRecordOf(TVELProject& project) {
  const TVELProjectDiagrams diagrams(project.Diagrams);
  return SaveVersionRecord(nullptr, &project.Settings, &project.DataDictionary, &project.Labels, &diagrams);
}

// Two projects on one target. The active one shows A and B side by side,
// and when asked a subdiagram "Old" the other lacks; the other adds table C
// and a subdiagram "Orders" showing C and A.
void WriteMergeProjects(const fs::path& activeFile, const fs::path& otherFile, const std::string& target,
                        bool withOld = false) {
  // Held until the function returns, so both projects are built and saved under the same scope.
  TFixedScratchCanvasScope metrics;
  auto active = merge_fixture::NewProject(activeFile, target);
  TVELEntity* activeA = merge_fixture::Entity(*active, "A");
  merge_fixture::Entity(*active, "B");
  if (withOld) merge_fixture::Subdiagram(*active, "Old", {activeA});
  // Set before the save so that the file carries the position. The merge must later leave B
  // exactly there.
  EntityBoxOn(*active->Diagrams.GetMainDiagram(), "B")->Left = 400;
  ASSERT_TRUE(active->Save());

  auto other = merge_fixture::NewProject(otherFile, target);
  TVELEntity* a = merge_fixture::Entity(*other, "A");
  merge_fixture::Entity(*other, "B");
  TVELEntity* c = merge_fixture::Entity(*other, "C");
  merge_fixture::Subdiagram(*other, "Orders", {c, a});
  ASSERT_TRUE(other->Save());
}

// What the wizard would do when finished with every default left: the other
// file loaded and compared, new subdiagrams ticked for adding.
class TScriptedMergeWizard : public IVELMergeRunWindows {
public:
  // The project is kept by reference and must outlive the wizard; the path is taken by value and
  // moved into place.
  TScriptedMergeWizard(TVELProject& project, fs::path otherFile)
      : project_(project), otherFile_(std::move(otherFile)) {}

  // When false, the wizard returns before it loads or writes anything and only the count in Shown
  // changes.
  bool Finish = true;
  // Changes the text handed back, to make the diagram merge fail.
  std::function<void(std::string&)> AlterText;
  int Shown = 0;

  // The other model, the differences and the file's text go back through the parameters, while the
  // choice of diagrams travels through the project's merge settings. A false return stands for a
  // cancelled wizard.
  bool ShowMergeProjectsWizard(TVELDataDictionary& otherModel, TVELDifferences& differences,
                               std::string& otherText) override {
    ++Shown;
    if (!Finish) return false;
    // The load has to come first: it fills the other model, which both the comparison and the
    // diagram lists then read.
    const TVELMergeSource source =
        LoadMergeSource(otherFile_, project_.FileName(), project_.DataDictionary, otherModel);
    CompareForMerge(project_.DataDictionary, otherModel, differences);
    const TVELMergeDiagramLists lists = ListMergeDiagrams(project_, source.DiagramsText, otherModel);
    TVELSettingsList& settings = project_.Settings.Merge_Settings;
    settings.SetValue("MERGEFILE", otherFile_.string());
    // Several diagram names go into one setting, joined by semicolons.
    settings.SetValue("DIAGRAMSTOADD", JoinStrings(lists.ToAdd, ";"));
    settings.SetValue("DIAGRAMSTOUPDATE", JoinStrings(lists.ToUpdate, ";"));
    // Nothing is put up for deletion, so this script never exercises the removal of a subdiagram;
    // the test through the real wizard does that.
    settings.SetValue("DIAGRAMSTODELETE", "");
    otherText = source.Text;
    // Runs last, on the returned text only. The model, the differences and the lists already come
    // from the undamaged file, so the damage first matters when the merge itself reads the text.
    if (AlterText) AlterText(otherText);
    return true;
  }

private:
  TVELProject& project_;
  fs::path otherFile_;
};

// A main window reduced to what the runs call, each call written down.
struct TRecordingHost {
  // Holds the calls in the order they came, including a reload that then raises.
  std::vector<std::string> Calls;
  // The reload of that number (from 1) raises.
  int FailingReload = 0;

  // The callbacks hold this recorder and the project by reference, so both must outlive the
  // returned host.
  TVELMergeRunHost Make(TVELProject& project) {
    TVELMergeRunHost host;
    host.ReloadActiveProject = [this, &project](TVELDataDictionary& model) {
      Calls.push_back("reload");
      // The current call is already in the list, so the first reload counts as 1. A FailingReload
      // of 0 therefore never matches.
      const int count = static_cast<int>(std::count(Calls.begin(), Calls.end(), "reload"));
      if (count == FailingReload) throw EVELError("reload failed");
      // Stands in for the window's reload by writing the given model with the project's present
      // settings, labels and diagrams and reading that back. The text is complete before the load
      // begins, so the load may replace the objects it was made from.
      const TVELProjectDiagrams diagrams(project.Diagrams);
      project.LoadFromText(
          TrimCRLFAndSpaces(SaveVersionRecord(nullptr, &project.Settings, &model, &project.Labels, &diagrams)),
          false);
    };
    host.ReleaseViews = [this] { Calls.push_back("release views"); };
    host.BindViews = [this] { Calls.push_back("bind views"); };
    host.ClearUndoList = [this] { Calls.push_back("clear undo"); };
    host.ClearProgressText = [this] { Calls.push_back("clear progress text"); };
    return host;
  }
};

class MergeRunTest : public UiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TFixedScratchCanvasScope> metrics_;
  std::unique_ptr<TVELProject> project_;
  TRecordingHost recorder_;

  void SetUp() override {
    UiTest::SetUp();
    // Set up before the project files are written and opened, so that the whole test runs inside
    // this scope.
    metrics_ = std::make_unique<TFixedScratchCanvasScope>();
    WriteMergeProjects(File("active.vlz"), File("other.vlz"), "full");
    project_ = std::make_unique<TVELProject>();
    project_->Open(File("active.vlz"));
    // Drops whatever the opening logged, so a test can compare the entire log with what its own
    // run produced.
    prompter_.Log.clear();
  }
  void TearDown() override {
    // The project goes while the canvas scope still stands, and both go before the base class
    // tears down.
    project_.reset();
    metrics_.reset();
    UiTest::TearDown();
  }
  fs::path File(const std::string& name) const { return fs::path(dir_) / name; }

  // The progress window is down at the end, whatever came before.
  void ExpectProgressHidden() const {
    // Searches from the end for the last line about progress and passes over others. A log ending
    // in "Hide progress", "Info: ..." thus yields "Hide progress".
    const auto last = std::find_if(prompter_.Log.rbegin(), prompter_.Log.rend(), [](const std::string& line) {
      return line.rfind("Progress: ", 0) == 0 || line == "Hide progress";
    });
    // A log with no progress line at all also fails, since then there is nothing to show that the
    // progress was ever hidden.
    ASSERT_NE(last, prompter_.Log.rend());
    EXPECT_EQ(*last, "Hide progress");
  }
};

TEST_F(MergeRunTest, MergeArchivesTakesTableCAndSubdiagramAndLaysOutOnlyC) {
  const std::string fileBefore = ReadBytes(File("active.vlz"));
  // Taken as values before the run, because the reloads read the project anew and box pointers
  // from before could not be relied on afterwards.
  const auto before = BoxPositions(*project_->Diagrams.GetMainDiagram());
  TScriptedMergeWizard wizard(*project_, File("other.vlz"));
  ASSERT_TRUE(RunProjectMerge(*project_, wizard, recorder_.Make(*project_)));

  ASSERT_EQ(project_->Versions.Count(), 1);
  const TVELVersionInfo* archived = project_->Versions.GetVersion(0);
  EXPECT_EQ(archived->VersionLabel, "Archived model before merging " + TodayAsLabelDate());
  EXPECT_EQ(archived->Comments,
            "This version has been archived before merging the project with \"" + File("other.vlz").string() + "\".");
  EXPECT_EQ(archived->VersionType, 0);
  // The archive holds the model as it was before the merge.
  TVELDataDictionary old;
  // Read into a dictionary of its own, so the archived and the merged model can be checked side by
  // side.
  project_->LoadVersionInto(archived->VersionNumber, old);
  EXPECT_EQ(ModelEntityNames(old), (std::vector<std::string>{"A", "B"}));

  EXPECT_EQ(ModelEntityNames(project_->DataDictionary), (std::vector<std::string>{"A", "B", "C"}));
  // Fetched after the merge, since the reloads may have replaced the diagram objects.
  TVELDiagram* main = project_->Diagrams.GetMainDiagram();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(project_->GetActiveDiagram(), main);
  const auto after = BoxPositions(*main);
  EXPECT_EQ(after.at("A"), before.at("A"));
  EXPECT_EQ(after.at("B"), before.at("B"));
  ASSERT_NE(EntityBoxOn(*main, "C"), nullptr);
  // A and B keep their places, so it is the new box that must find free room.
  for (const char* name : {"A", "B"}) EXPECT_FALSE(BoxesOverlap(*EntityBoxOn(*main, "C"), *EntityBoxOn(*main, name))) << name;

  EXPECT_EQ(ProjectDiagramNames(*project_), (std::vector<std::string>{"Main Diagram", "Orders"}));
  const TVELDiagram* orders = project_->Diagrams.FindByName("Orders");
  ASSERT_NE(orders, nullptr);
  EXPECT_NE(EntityBoxOn(*orders, "A"), nullptr);
  EXPECT_NE(EntityBoxOn(*orders, "C"), nullptr);
  // With A and C both found above, a count of two rules out any further control on the subdiagram.
  EXPECT_EQ(orders->ControlCount(), 2);

  // The order matters as much as the calls: the views let go before the diagrams are merged and
  // are bound again before the second reload, and the undo list is emptied last.
  EXPECT_EQ(recorder_.Calls, (std::vector<std::string>{"reload", "release views", "bind views", "reload",
                                                       "clear undo"}));
  // The progress goes down twice, once after archiving and once at the end. The second time comes
  // before the closing message, so that message never appears over a progress window.
  EXPECT_EQ(prompter_.Log, (TStringList{"Progress: Merging projects. Archiving current data model...",
                                        "Hide progress",
                                        "Progress: Merging projects. Updating data model for selected objects. "
                                        "Please wait...",
                                        "Progress: Merging projects. Refreshing data dictionary and diagram(s). "
                                        "Please wait...",
                                        "Progress: Merging projects. Updating diagram(s). Please wait...",
                                        "Progress: Merging projects. Updating diagram(s). Please wait...",
                                        "Hide progress", "Info: Projects merged successfully."}));
  // Merged, not saved.
  EXPECT_EQ(ReadBytes(File("active.vlz")), fileBefore);
  EXPECT_TRUE(project_->IsModified());
}

// A project merge keeps nothing of the active side on an object it replaces,
// and a relationship the other project lacks goes with its entity's
// difference.
TEST_F(MergeRunTest, ReplacedObjectsKeepNothingOfTheActiveSide) {
  {
    // The block ends the life of both builder projects before the test opens the saved file.
    auto active = merge_fixture::NewProject(File("own.vlz"), "full");
    TVELEntity* a = merge_fixture::Entity(*active, "A");
    TVELEntity* b = merge_fixture::Entity(*active, "B");
    Attr(a, "X");
    // The note and the relationship exist only on the active side, so whatever is left of them
    // after the merge was wrongly kept.
    a->ToDo = "check me";
    merge_fixture::Relate(*active, a, b);
    ASSERT_TRUE(active->Save());
    auto other = merge_fixture::NewProject(File("theirs.vlz"), "full");
    TVELEntity* oa = merge_fixture::Entity(*other, "A");
    Attr(oa, "X");
    Attr(oa, "Y");
    // The child differs, so its difference is ticked.
    Attr(merge_fixture::Entity(*other, "B"), "Z");
    ASSERT_TRUE(other->Save());
  }
  project_ = std::make_unique<TVELProject>();
  project_->Open(File("own.vlz"));
  TVELObjectRefs relationships;
  project_->DataDictionary.GetRelationships(relationships);
  // Without a relationship at the start, the count of zero at the end would prove nothing.
  ASSERT_EQ(relationships.Count(), 1);

  TScriptedMergeWizard wizard(*project_, File("theirs.vlz"));
  ASSERT_TRUE(RunProjectMerge(*project_, wizard, recorder_.Make(*project_)));
  const TVELEntity* a = project_->DataDictionary.FindEntity("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ToDo, "");
  // X and Y come from the other project's A. A count of three would mean that the active side's X
  // had been kept beside them.
  EXPECT_EQ(a->Attributes.Count(), 2);
  TVELObjectRefs after;
  project_->DataDictionary.GetRelationships(after);
  EXPECT_EQ(after.Count(), 0);
}

TEST_F(MergeRunTest, ARepositoryProjectIsMergedWithoutArchive) {
  // This setting is enough to make the project count as a repository project, as the next line
  // confirms before the merge relies on it.
  project_->Settings.RepositorySettings.SetValue("REPOSITORYVERSIONNUMBER", "3");
  ASSERT_TRUE(project_->IsRepositoryProject());
  TScriptedMergeWizard wizard(*project_, File("other.vlz"));
  ASSERT_TRUE(RunProjectMerge(*project_, wizard, recorder_.Make(*project_)));
  EXPECT_EQ(project_->Versions.Count(), 0);
  EXPECT_NE(project_->DataDictionary.FindEntity("C"), nullptr);
  EXPECT_EQ(prompter_.Log.back(), "Info: Projects merged successfully.");
}

TEST_F(MergeRunTest, CancelledWizardChangesNothing) {
  const std::string record = CurrentRecordOf(*project_);
  TScriptedMergeWizard wizard(*project_, File("other.vlz"));
  wizard.Finish = false;
  EXPECT_FALSE(RunProjectMerge(*project_, wizard, recorder_.Make(*project_)));
  EXPECT_EQ(wizard.Shown, 1);
  EXPECT_EQ(CurrentRecordOf(*project_), record);
  EXPECT_EQ(project_->Versions.Count(), 0);
  // No host call and no logged line: the wizard is asked before any archiving, progress or reload
  // begins.
  EXPECT_TRUE(recorder_.Calls.empty());
  EXPECT_TRUE(prompter_.Log.empty());
}

// Failures after the model was replaced: the run ends with the error, the
// progress down, the undo list emptied, and the views bound again when the
// diagram merge is what failed.
TEST_F(MergeRunTest, FailuresAfterTheArchiveEndCleanly) {
  // A FailingReload of 0 lets both reloads succeed, which leaves the damaged text as the only
  // cause of failure. Calls lists what the host must have seen by the time the error comes out.
  struct Case {
    const char* Name;
    int FailingReload;
    bool DamageText;
    std::vector<std::string> Calls;
  };
  const std::vector<Case> cases = {
      {"first reload", 1, false, {"reload", "clear undo"}},
      {"diagram merge", 0, true, {"reload", "release views", "bind views", "clear undo"}},
      {"last reload", 2, false, {"reload", "release views", "bind views", "reload", "clear undo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Opened anew from the file for each case, so the archive of the previous case is gone and the
    // count of one below holds every time.
    project_ = std::make_unique<TVELProject>();
    project_->Open(File("active.vlz"));
    prompter_.Log.clear();
    // A fresh recorder clears both the calls and the failing number, so that number has to be set
    // after this line.
    recorder_ = TRecordingHost{};
    recorder_.FailingReload = c.FailingReload;
    TScriptedMergeWizard wizard(*project_, File("other.vlz"));
    if (c.DamageText)
      wizard.AlterText = [](std::string& text) {
        // The subdiagram's identifier is no number: its shapes cannot be read.
        const std::string id = "<NAME>Orders</NAME>";
        // Finds the subdiagram by name, then goes back to the nearest <ID> before it. The replaced
        // stretch stops short of the closing tag, so <ID>2</ID> would become <ID>two</ID> and the
        // markup stays well formed.
        const size_t at = text.find(id);
        ASSERT_NE(at, std::string::npos);
        const size_t open = text.rfind("<ID>", at);
        const size_t close = text.find("</ID>", open);
        text.replace(open, close - open, "<ID>two");
      };
    // Caught by the base class because the failure differs by case: the recorder raises EVELError,
    // while the damaged text fails inside the merge.
    EXPECT_THROW(RunProjectMerge(*project_, wizard, recorder_.Make(*project_)), std::exception);
    EXPECT_EQ(recorder_.Calls, c.Calls);
    ExpectProgressHidden();
    // The archive made before the failure stays, so the model from before the merge can still be
    // reached.
    EXPECT_EQ(project_->Versions.Count(), 1);
    EXPECT_EQ(std::count(prompter_.Log.begin(), prompter_.Log.end(), "Info: Projects merged successfully."), 0);
  }
}

class VersionSwitchTest : public MergeRunTest {
protected:
  // Version 1 holds A and B, version 2 adds D and a subdiagram "Two"; the
  // current model then drops B.
  void SetUp() override {
    MergeRunTest::SetUp();
    project_->ArchiveCurrentModel(0, "One", "");
    merge_fixture::Entity(*project_, "D");
    merge_fixture::Subdiagram(*project_, "Two", {project_->DataDictionary.FindEntity("D")});
    project_->ArchiveCurrentModel(0, "Two", "");
    // Taken after version 2 is archived and before B is deleted, so these are the positions that
    // version 2 holds.
    mainTwo_ = BoxPositions(*project_->Diagrams.GetMainDiagram());
    project_->DataDictionary.DeleteObject(project_->DataDictionary.FindEntity("B"));
    project_->Diagrams.FindByName("Two")->Release();
    // Saved after the last edit, so the file holds the model without B, and a switch that wrote to
    // disk would change its bytes.
    ASSERT_TRUE(project_->Save());
    prompter_.Log.clear();
  }
  std::map<std::string, std::pair<int32_t, int32_t>> mainTwo_;
};

TEST_F(VersionSwitchTest, TheVersionBecomesTheCurrentModelUnsaved) {
  const std::string fileBefore = ReadBytes(File("active.vlz"));
  SwitchProjectToVersion(*project_, "2", recorder_.Make(*project_));
  EXPECT_EQ(ModelEntityNames(project_->DataDictionary), (std::vector<std::string>{"A", "B", "D"}));
  EXPECT_EQ(ProjectDiagramNames(*project_), (std::vector<std::string>{"Main Diagram", "Two"}));
  EXPECT_NE(EntityBoxOn(*project_->Diagrams.FindByName("Two"), "D"), nullptr);
  EXPECT_EQ(BoxPositions(*project_->Diagrams.GetMainDiagram()), mainTwo_);
  ASSERT_EQ(project_->Versions.Count(), 2);
  EXPECT_EQ(project_->Versions.GetVersion(0)->VersionLabel, "One");
  EXPECT_EQ(project_->Versions.GetVersion(1)->VersionLabel, "Two");
  // The project counts as modified after the switch, but its list of versions does not: switching
  // neither adds nor alters an entry.
  EXPECT_FALSE(project_->Versions.IsModified());
  EXPECT_EQ(ReadBytes(File("active.vlz")), fileBefore);
  EXPECT_TRUE(project_->IsModified());
  // Unlike the merge, a switch asks the host for no reload and no binding of views. The views are
  // released first, and the progress text is cleared at the end.
  EXPECT_EQ(recorder_.Calls,
            (std::vector<std::string>{"release views", "clear undo", "clear undo", "clear progress text"}));
}

// A version that cannot be read leaves the project as it was: an unlisted
// number, and a listed one whose record the versions file lacks, which would
// otherwise load as an empty project.
TEST_F(VersionSwitchTest, AVersionThatCannotBeReadChangesNothing) {
  auto lost = project_->Versions.NewVersionInfo();
  lost->VersionLabel = "Lost";
  // Copied before the move below, which leaves the pointer empty.
  const std::string lostNumber = lost->VersionNumber;
  project_->Versions.Add(std::move(lost));
  const std::string record = CurrentRecordOf(*project_);
  const std::string file = project_->Versions.VersionsFile.string();
  // The explicit std::string gives both list elements one type. "9" is in no entry, while the
  // other number is listed but has no record.
  for (const std::string& number : {std::string("9"), lostNumber}) {
    SCOPED_TRACE(number);
    recorder_.Calls.clear();
    try {
      SwitchProjectToVersion(*project_, number, recorder_.Make(*project_));
      // Reached only when the switch raised nothing. It records a failure without throwing, so the
      // handler below is not entered and the remaining checks still run.
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot find version \"" + number + "\" in file \"" + file + "\".");
    }
    EXPECT_EQ(CurrentRecordOf(*project_), record);
    // Neither a release of views nor a clearing of the undo list may appear, so the version has to
    // be read before the host is asked for either.
    EXPECT_EQ(recorder_.Calls, (std::vector<std::string>{"clear progress text"}));
  }
}

// ---------------------------------------------------------------- windows

class MergeRunWindowTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The last argument adds the subdiagram "Old", which the other project lacks, so that the
    // merge has something to delete.
    WriteMergeProjects(File("active.vlz"), File("other.vlz"), "sqlite3", true);
    window_->OpenProject(File("active.vlz"));
    ASSERT_NE(Active(), nullptr);
    // Puts one entry on the undo list; without it, finding the list empty after a run would prove
    // nothing.
    window_->UndoList().BeginAction();
    window_->UndoList().EndAction("something", true);
    // Brings the Undo item up to date with the new entry before its text is read.
    window_->RefreshUserInterface();
    ASSERT_EQ(window_->mnuUndo->text(), "Undo something");
    // Forgets the windows met while opening the project, so each test sees only its own.
    Seen.clear();
  }
  fs::path File(const std::string& name) const { return fs::path(dir_) / name; }

  // Checks the menu item as well as the list. No refresh is asked for here, so the run itself must
  // have updated the menu.
  void ExpectUndoEmpty() {
    EXPECT_EQ(window_->UndoList().Count(), 0);
    EXPECT_EQ(window_->mnuUndo->text(), "Undo");
    EXPECT_FALSE(window_->mnuUndo->isEnabled());
  }
  // The pages show the project's diagrams as they are now.
  void ExpectPagesOnProject() {
    // Stops here if the counts differ, because the loop below uses the diagram's index as the
    // page's index.
    ASSERT_EQ(window_->DiagramPages->count(), Active()->Diagrams.Count());
    for (int i = 0; i < Active()->Diagrams.Count(); ++i)
      EXPECT_EQ(FromQString(window_->DiagramPages->tabText(i)), Active()->Diagrams.Get(i)->Name);
    EXPECT_EQ(AppContext().ActiveDiagram, Active()->GetActiveDiagram());
    // A repaint draws at once, so a page still tied to a diagram that is gone would show up here
    // and not at some later moment.
    for (int i = 0; i < window_->DiagramPages->count(); ++i) window_->DiagramView(i)->viewport()->repaint();
  }
};

TEST_F(MergeRunWindowTest, TheMergeItemRunsTheWizardAndMerges) {
  QAction* item = window_->MenuItem("&File/Compare and merge projects...");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());

  // First cancelled on the welcome step, then finished with every default.
  bool finish = false;
  // One handler serves both runs, since it holds the finish flag by reference. For any other
  // window it returns false and leaves it to the fixture, which is how the closing message gets
  // into Seen.
  Extra = [&](QDialog& dialog) {
    auto* wizard = dynamic_cast<TFormMergeProjectsWizard*>(&dialog);
    if (wizard == nullptr) return false;
    Seen.push_back(FromQString(wizard->windowTitle()));
    if (!finish) {
      wizard->done(mrCancel);
      return true;
    }
    QTest::mouseClick(wizard->bNext, Qt::LeftButton);
    wizard->eFile->setText(ToQString(File("other.vlz").string()));
    // Also ends when the wizard closes by itself; the check of the step after the loop then
    // reports where it stopped.
    while (wizard->isVisible() && wizard->CurrentStep < 6) {
      // "Old" is shown on a page while the merge deletes it.
      if (wizard->CurrentStep == 5)
        for (int i = 0; i < wizard->lstDelete->count(); ++i) wizard->lstDelete->item(i)->setCheckState(Qt::Checked);
      QTest::mouseClick(wizard->bNext, Qt::LeftButton);
    }
    EXPECT_EQ(wizard->CurrentStep, 6);
    QTest::mouseClick(wizard->bNext, Qt::LeftButton);
    // Closes a wizard that refused to finish, so the test goes on to failing checks and does not
    // wait in the modal window.
    if (wizard->isVisible()) wizard->done(mrCancel);
    return true;
  };
  const std::string record = CurrentRecordOf(*Active());
  item->trigger();
  EXPECT_EQ(Seen, std::vector<std::string>{"Compare and merge projects"});
  EXPECT_EQ(CurrentRecordOf(*Active()), record);
  EXPECT_EQ(Active()->Versions.Count(), 0);
  // Still the one entry from the setup: a cancelled wizard must leave the undo list alone.
  EXPECT_EQ(window_->UndoList().Count(), 1);

  finish = true;
  Seen.clear();
  BoxAnswer = "OK";
  item->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Compare and merge projects", "Projects merged successfully."}));
  TVELProject* project = Active();
  ASSERT_EQ(project->Versions.Count(), 1);
  EXPECT_EQ(project->Versions.GetVersion(0)->VersionLabel, "Archived model before merging " + TodayAsLabelDate());
  EXPECT_NE(project->DataDictionary.FindEntity("C"), nullptr);
  // "Orders" was added by default, and "Old" is gone because its box was ticked on the delete
  // step.
  EXPECT_EQ(ProjectDiagramNames(*project), (std::vector<std::string>{"Main Diagram", "Orders"}));
  EXPECT_EQ(project->GetActiveDiagram(), project->Diagrams.GetMainDiagram());
  ExpectPagesOnProject();
  ExpectUndoEmpty();
  Screenshot(*window_, "after_merge");
}

TEST_F(MergeRunWindowTest, TheVersionsWindowSwitchesToVersionTwo) {
  {
    TFixedScratchCanvasScope metrics;
    TVELProject prepared;
    prepared.Open(File("active.vlz"));
    // Renamed before anything is archived or saved, so the result lands in versions.vlz, which the
    // window opens below.
    prepared.SetFileName(File("versions.vlz"));
    prepared.ArchiveCurrentModel(0, "One", "");
    merge_fixture::Entity(prepared, "D");
    merge_fixture::Subdiagram(prepared, "Two", {prepared.DataDictionary.FindEntity("D")});
    prepared.ArchiveCurrentModel(0, "Two", "");
    prepared.DataDictionary.DeleteObject(prepared.DataDictionary.FindEntity("B"));
    prepared.Diagrams.FindByName("Two")->Release();
    ASSERT_TRUE(prepared.Save());
  }
  BoxAnswer = "No";
  window_->OpenProject(File("versions.vlz"));
  TVELProject* project = Active();
  ASSERT_NE(project, nullptr);
  // Confirms that the current model differs from version 2 before the switch. On failure it prints
  // the windows met so far, since one of them may have stopped the opening.
  ASSERT_EQ(ModelEntityNames(project->DataDictionary), (std::vector<std::string>{"A", "D"})) << JoinStrings(Seen, "|");
  // A new entry for the project just opened, so the final check on the undo list has something to
  // find if the list is not cleared.
  window_->UndoList().BeginAction();
  window_->UndoList().EndAction("something", true);
  const std::string fileBefore = ReadBytes(File("versions.vlz"));

  Extra = [&](QDialog& dialog) {
    auto* form = dynamic_cast<TFormVersions*>(&dialog);
    if (form == nullptr) return false;
    // The grid lists the highest number first.
    TVELVersionInfo* two = nullptr;
    // Looks the version up by number and not by row. It searches the form's own copies, as the
    // grid is asked to select one of those objects.
    for (int i = 0; i < form->Editing().Copies.Count(); ++i)
      if (form->Editing().Copy(i)->VersionNumber == "2") two = form->Editing().Copy(i);
    EXPECT_NE(two, nullptr);
    form->Grid->SelectObject(two);
    QTest::mouseClick(form->bSwitch, Qt::LeftButton);
    // Closes the form if the switch left it open, so that the menu call below can return.
    if (form->isVisible()) form->reject();
    return true;
  };
  // Set only now, after the opening ran with "No", so that a question raised by the switch is
  // accepted.
  BoxAnswer = "Yes";
  window_->MenuItem("&File/&Versions...")->trigger();
  // Asked for again, so the checks do not rest on a pointer taken before the switch.
  project = Active();
  EXPECT_EQ(ModelEntityNames(project->DataDictionary), (std::vector<std::string>{"A", "B", "D"}));
  EXPECT_NE(EntityBoxOn(*project->Diagrams.FindByName("Two"), "D"), nullptr);
  // "Old" is there because both versions were archived from the active project, which still had
  // it.
  EXPECT_EQ(ProjectDiagramNames(*project), (std::vector<std::string>{"Main Diagram", "Old", "Two"}));
  EXPECT_EQ(project->Versions.Count(), 2);
  EXPECT_EQ(ReadBytes(File("versions.vlz")), fileBefore);
  EXPECT_TRUE(project->IsModified());
  // The real window's counterpart to the "clear progress text" call that the recording host notes.
  EXPECT_TRUE(window_->pProgressBarText->text().isEmpty());
  ExpectPagesOnProject();
  ExpectUndoEmpty();
  Screenshot(*window_, "after_version_switch");
}

}  // namespace
