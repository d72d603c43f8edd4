// Two users, each with a copy of one repository project and a connection of
// their own, commit in turn: what the stored versions hold afterwards, what
// each user is shown, and how the command behaves against the lock.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zView.h"
#include "project/zProject.h"
#include "repository/zCommitChanges.h"
#include "repository/zRepositoryMerger.h"
#include "repository/zRepositoryWorkingCopy.h"
#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"
#include "utils/zPrompts.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zRepositoryFixture.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

using TVersion = TVELRepositoryMerger::TVersion;
using TReview = std::function<bool(TVELRepositoryChangesList& changes, std::string& comment)>;

// Answers the commit window from a queue of scripted reviews (OK with the
// comment as it stands when the queue is empty) and counts them.
class TScriptedCommitWindows : public IVELCommitWindows {
public:
  // Taken from the front in the order in which windows open, whichever user commits. A test that
  // lets one user commit inside the other's review must queue the entries in that order.
  std::deque<TReview> Reviews;
  int ReviewCount = 0;
  std::vector<std::string> CommentsShown;

  // There is no dialog to ask for a login, so the answer is the repository's present state. False
  // ends the commit before any window is shown.
  bool EnsureRepositoryLogIn(TVELRepository& repository) override { return repository.IsLoggedIn(); }
  bool ShowCommitChanges(TVELRepositoryChangesList& changes, TVELRepositoryMerger&, std::string& comment) override {
    ++ReviewCount;
    CommentsShown.push_back(comment);
    if (Reviews.empty()) return true;
    // The review leaves the queue before it runs, because it may commit for the other user. That
    // commit enters this method again and would otherwise be given the same review.
    TReview review = std::move(Reviews.front());
    Reviews.pop_front();
    return review(changes, comment);
  }
  bool ShowResolveConflicts(TVELRepositoryChangesList&, TVELRepositoryMerger&) override { return true; }
};

// Owns one user's connection and project copy. The helpers look objects up by name in that copy,
// so a change made by one user stays unseen by the other until it is committed and fetched.
struct TCommitUser {
  std::unique_ptr<TVELRepository> Repository;
  std::unique_ptr<TVELProject> Project;
  int Sleeps = 0;

  TVELEntity* Entity(const std::string& name) const { return Project->DataDictionary.FindEntity(name); }
  TVELDiagram* Main() const { return Project->Diagrams.GetMainDiagram(); }
  TVELDiagram* Diagram(const std::string& name) const { return Project->Diagrams.FindByName(name); }
  TVELEntity* AddEntity(const std::string& name, TVELDiagram* diagram = nullptr, int left = 500, int top = 500) {
    // For a relationship the last two arguments are the identifiers of its ends, as in Relate; an
    // entity has none and passes -1 for both.
    auto* entity = static_cast<TVELEntity*>(
        Project->AddObjectToDiagram(TVELObjectType::Entity, diagram ? diagram : Main(), left, top, -1, -1));
    entity->SetName(name);
    // The key attribute matters to Relate, which needs a parent key from which foreign key
    // attributes can be made in the child.
    Attr(entity, name + "_ID")->SetPrimaryKey(true);
    return entity;
  }
  // With its foreign key in the child, as the editor leaves it.
  TVELRelationship* Relate(const std::string& parent, const std::string& child) {
    auto* relationship = static_cast<TVELRelationship*>(Project->AddObjectToDiagram(
        TVELObjectType::Relationship, Main(), 0, 0, Entity(parent)->ID, Entity(child)->ID));
    // This adds attributes to the child entity, so drawing a relationship this way also edits the
    // child. The test for a relationship without key pairs skips this step on purpose.
    relationship->CreateMissingFKAttributes();
    return relationship;
  }
  // The object's shape on the diagram (the main one unless named).
  TDGControl* Shape(const std::string& entity, const std::string& diagram = "") const {
    TVELDiagram* on = diagram.empty() ? Main() : Diagram(diagram);
    // An entity has one shape for each diagram it is drawn on, and the panel tells them apart. The
    // result is null when the entity is not drawn on the diagram asked for.
    for (TDGObject* shape : Entity(entity)->DiagramShapes)
      if (shape->Panel == on) return dynamic_cast<TDGControl*>(shape);
    return nullptr;
  }
};

// The shapes of all diagrams stand in one list here, so the object's identifier is not enough: T
// of BuildShop is found twice, once on the main diagram and once on "Two".
const TVELDiagramObject* ShapeIn(const TVersion& version, int32_t objectID, int32_t diagramID) {
  for (const TVELNamedObject* object : version.Shapes) {
    const auto* shape = static_cast<const TVELDiagramObject*>(object);
    if (shape->ID == objectID && shape->DiagramID == diagramID) return shape;
  }
  return nullptr;
}

// A missing shape gives a text of its own, so a failed comparison shows whether the shape or
// merely the value is wrong.
std::string ShapeLeaf(const TVersion& version, int32_t objectID, int32_t diagramID, const std::string& leaf) {
  const TVELDiagramObject* shape = ShapeIn(version, objectID, diagramID);
  return shape ? ReadLeafFromXML(leaf, shape->ShapeText) : "(no shape)";
}

// Gives -1 for a name that is not in the version, so tests can check for -1 after a deletion and
// for a value above 0 after an addition.
int32_t EntityID(const TVersion& version, const std::string& name) {
  const TVELEntity* entity = version.Model.FindEntity(name);
  return entity ? static_cast<int32_t>(entity->ID) : -1;
}

int32_t DiagramIDOf(const TVersion& version, const std::string& name) {
  const TVELNamedObject* diagram = version.Diagrams.FindByName(name);
  return diagram ? static_cast<int32_t>(diagram->ID) : -1;
}

// Returns the first change with that name, of whatever object type, or null when the name is not
// among the changes.
const TVELRepositoryMergeChange* ChangeNamed(const TVELRepositoryChangesList& changes, const std::string& name) {
  for (const TVELNamedObject* object : changes)
    if (object->Name == name) return static_cast<const TVELRepositoryMergeChange*>(object);
  return nullptr;
}

TReview Resolve(const std::string& name, const char* resolution, bool ok = true) {
  // The name is copied but the resolution is kept as a pointer, so its text must live until the
  // review runs. Callers pass the kKeep constants.
  return [name, resolution, ok](TVELRepositoryChangesList& changes, std::string&) {
    for (TVELNamedObject* object : changes)
      if (object->Name == name) object->SetPropertyValue("ConflictResolution", resolution);
    return ok;
  };
}

class RepositoryCommit : public RepositoryTest {
protected:
  TFixedScratchCanvasScope metrics_;
  TScriptedCommitWindows windows;
  TVELHeadlessPrompter prompter;
  IVELCommitWindows* previousWindows_ = nullptr;
  IVELPrompter* previousPrompter_ = nullptr;

  void SetUp() override {
    RepositoryTest::SetUp();
    // The users below need the tables that the base class prepares, so nothing more is done when
    // that step skipped the test or failed.
    if (IsSkipped() || HasFatalFailure()) return;
    AddUser("anna", "pw1", "UPDPRJ=1", "Read and update");
    AddUser("bert", "pw2", "UPDPRJ=1", "Read and update");
    prompter.Echo = false;
    previousWindows_ = InstallCommitWindows(&windows);
    previousPrompter_ = InstallPrompter(&prompter);
  }
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    // The windows and the prompter are members of the fixture. The earlier ones go back in place
    // before the members are destroyed, or the program would keep pointers to dead objects.
    InstallCommitWindows(previousWindows_);
    InstallPrompter(previousPrompter_);
    RepositoryTest::TearDown();
  }

  // Version 1: the project the build gives, added by the administrator.
  void StoreFirstVersion(const std::function<void(TCommitUser&)>& build) {
    TCommitUser maker;
    maker.Project = std::make_unique<TVELProject>();
    maker.Project->DataDictionary.SetTargetDBMS("sqlite3");
    maker.Project->Diagrams.AddMainDiagram();
    maker.Project->SetProjectName("Shop");
    // The build finds a project that already has a target, a main diagram and a name, and it may
    // change them again, as the postgresql9 test does with the target.
    if (build) build(maker);
    const TVELProjectDiagrams diagrams(maker.Project->Diagrams);
    const std::string record = SaveVersionRecord(nullptr, &maker.Project->Settings, &maker.Project->DataDictionary,
                                                 &maker.Project->Labels, &diagrams);
    // The record is wrapped in the root element by hand, and the administrator adds it, because
    // anna and bert hold the update right but not the one for adding projects.
    Open("admin")->AddProject("p.vlz", "<varlo>" + record + "</varlo>", "first");
  }

  // A user's copy of the latest version.
  TCommitUser Fetch(const std::string& user, const std::string& password) {
    TCommitUser fetched;
    fetched.Repository = Open(user, password);
    fetched.Repository->Sleep = [&sleeps = fetched.Sleeps](int) { ++sleeps; };
    const std::string text =
        fetched.Repository->GetProjectVersion("p.vlz", fetched.Repository->GetLatestVersionNumber("p.vlz"));
    // The connection is needed just for reading the text. The user's name stays in the repository
    // object, and a commit connects again by itself.
    fetched.Repository->Disconnect();
    fetched.Project = std::make_unique<TVELProject>();
    fetched.Project->LoadFromText(text, false);
    // Nothing is written to this path. It gives the copy the file name under which the project is
    // stored, in a folder that differs from user to user.
    fetched.Project->SetFileName(Folder + "/" + user + "/p.vlz");
    return fetched;
  }
  TCommitUser Anna() { return Fetch("anna", "pw1"); }
  TCommitUser Bert() { return Fetch("bert", "pw2"); }

  bool Commit(TCommitUser& user) {
    TVELProject* previous = AppContext().ActiveProject;
    // CommitProjectChanges is given no project; it works on the active one. Commits can nest, when
    // bert commits inside anna's review, and the restore then makes her project active again
    // before hers goes on.
    AppContext().ActiveProject = user.Project.get();
    TScopeExitRestore restore{previous};
    return CommitProjectChanges(*user.Repository);
  }
  std::string CommitError(TCommitUser& user) {
    return ErrorOf([&] { Commit(user); });
  }

  std::string VersionText(int number) { return Open("admin")->GetProjectVersion("p.vlz", number); }
  std::unique_ptr<TVersion> Version(int number) {
    // The version is fetched and parsed anew at every call. Its shapes and diagrams are kept as
    // text, which is why the tests read leaves from them and not properties of controls.
    auto version = std::make_unique<TVersion>();
    TVELRepositoryMerger::ReadVersion(*version, VersionText(number));
    return version;
  }
  // No project: a test that runs its case more than once starts each afresh.
  void ClearRepository() {
    // The users stay, so anna and bert can still log in. Without this, the next pass of a loop
    // would add p.vlz a second time and its version numbers would not start at 1.
    for (const char* table : {"vlzrepo_projectversions", "vlzrepo_projects", "vlzrepo_permissions"})
      Exec(std::string("delete from ") + table);
  }
  std::string VersionCount() { return Column("select count(*) from vlzrepo_projectversions"); }

  // Puts the previous active project back, however the commit ends.
  struct TScopeExitRestore {
    TVELProject* previous;
    ~TScopeExitRestore() { AppContext().ActiveProject = previous; }
  };
};

void BuildShop(TCommitUser& maker) {
  // The tests lean on this state: T is drawn on both diagrams, S on the main one alone so that
  // both users can add it to "Two", and both options start at 0 so that a 1 shows who changed it.
  for (const char* name : {"P", "C", "D", "Q", "T", "U", "V", "S"}) maker.AddEntity(name, nullptr, 30, 30);
  TVELDiagram* two = maker.Project->Diagrams.AddDiagram();
  two->SetName("Two");
  maker.Project->Diagrams.CreateShapeIfMissing(maker.Entity("T"), two);
  maker.Project->Settings.UpdDB_Options.SetValue("KEYA", "0");
  maker.Project->Settings.UpdDB_Options.SetValue("KEYB", "0");
  maker.Project->Settings.GenDB_DBParams.SetValue("HOST", "h");
  maker.Project->Settings.GenDB_DBParams.SetValue("DATABASENAME", "d");
}

}  // namespace

TEST_P(RepositoryCommit, AdditionsOfBothUsersAllReachTheRepositoryWithDistinctIdentifiers) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  TCommitUser bert = Bert();
  bert.AddEntity("Y");
  const int32_t bertRelationship = bert.Relate("Q", "D")->ID;
  ASSERT_TRUE(Commit(bert));
  anna.AddEntity("X1");
  const int32_t annaRelationship = anna.Relate("P", "C")->ID;
  anna.AddEntity("X2");
  // Both copies start from the same stored counter and both users add one entity before the
  // relationship, so the identifiers collide. The merge has to give anna's objects new ones.
  EXPECT_EQ(annaRelationship, bertRelationship) << "both drew the same next identifier";
  ASSERT_TRUE(Commit(anna));

  auto v3 = Version(3);
  std::vector<int32_t> ids;
  for (const char* name : {"X1", "X2", "Y"}) {
    SCOPED_TRACE(name);
    const int32_t id = EntityID(*v3, name);
    ASSERT_GT(id, 0);
    EXPECT_NE(ShapeIn(*v3, id, DiagramIDOf(*v3, "Main Diagram")), nullptr);
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  // After sorting, equal identifiers would stand side by side. std::unique returns the end
  // unchanged only if there are none.
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  TVELObjectRefs relationships;
  v3->Model.GetRelationships(relationships);
  std::vector<std::pair<std::string, std::string>> ends;
  for (const TVELNamedObject* object : relationships) {
    const auto* relationship = static_cast<const TVELRelationship*>(object);
    // The ends are compared by name because anna's identifiers may change in the merge. A
    // relationship that kept an old number could then point at the wrong entity.
    ends.emplace_back(relationship->GetParentEntity()->Name, relationship->GetChildEntity()->Name);
  }
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(ends, (std::vector<std::pair<std::string, std::string>>{{"P", "C"}, {"Q", "D"}}));
  ASSERT_EQ(relationships.Count(), 2);
  EXPECT_NE(relationships.GetObject(0)->ID, relationships.GetObject(1)->ID);
  for (const TVELNamedObject* relationship : relationships)
    EXPECT_NE(ShapeIn(*v3, relationship->ID, DiagramIDOf(*v3, "Main Diagram")), nullptr);

  // The stored text keeps the frame, the mixed-case wrappers and the shape
  // order, and opens as a project.
  const std::string text = VersionText(3);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><varlo>\r\n\r\n<FILEFORMATVERSION>60"
                       "</FILEFORMATVERSION>\r\n\r\n<VERSION>",
                       0),
            0u);
  EXPECT_EQ(text.substr(text.size() - 8), "</varlo>");
  EXPECT_NE(text.find("<DisplayPreferences>"), std::string::npos);
  EXPECT_NE(text.find("<DiagramFolders>"), std::string::npos);
  // The last entity record is compared with the first relationship record, so this one check
  // proves that all entities come before all relationships.
  EXPECT_LT(text.rfind("<ENTC>"), text.find("<RELC>"));
  EXPECT_LT(text.find("</DIAGRAMS>"), text.find("<LABELS>"));
  TVELProject reopened;
  reopened.LoadFromText(VersionText(3), false);
  EXPECT_NE(reopened.DataDictionary.FindEntity("X1"), nullptr);
  EXPECT_EQ(reopened.Diagrams.Count(), 2);
  EXPECT_EQ(reopened.DataDictionary.FindEntity("Y")->DiagramShapes.size(), 1u);

  // Fetched into a working folder, the stored version reads back unedited,
  // and nothing writes the file once it is open.
  const fs::path folder = fs::path(Folder) / "fetched";
  fs::create_directories(folder);
  const fs::path file = WriteFetchedProject(folder, "p.vlz", text);
  // The stamp is taken between writing and opening, so the comparison below would show a write
  // made while the project was being opened.
  const std::optional<TVELFileStamp> written = FileStampOf(file);
  TVELProject fetched;
  fetched.Open(file);
  EXPECT_FALSE(fetched.IsModified());
  EXPECT_FALSE(fetched.ChangedOnDisk());
  EXPECT_EQ(FileStampOf(file), written);
  EXPECT_NE(fetched.DataDictionary.FindEntity("X1"), nullptr);
  EXPECT_EQ(fetched.Diagrams.Count(), 2);
}

TEST_P(RepositoryCommit, ARelationshipWithoutKeyPairsIsKeptThoughItsChildStaysUnchanged) {
  StoreFirstVersion([](TCommitUser& maker) {
    for (const char* name : {"P", "C"})
      static_cast<TVELEntity*>(maker.Project->AddObjectToDiagram(TVELObjectType::Entity, maker.Main(), 30, 30, -1, -1))
          ->SetName(name);
  });
  TCommitUser anna = Anna();
  // Relate is avoided here: without CreateMissingFKAttributes the child gets no attribute and
  // counts as unedited. The relationship must therefore reach the repository as a change of its
  // own.
  anna.Project->AddObjectToDiagram(TVELObjectType::Relationship, anna.Main(), 0, 0, anna.Entity("P")->ID,
                                   anna.Entity("C")->ID);
  ASSERT_TRUE(Commit(anna));
  TVELObjectRefs relationships;
  Version(2)->Model.GetRelationships(relationships);
  EXPECT_EQ(relationships.Count(), 1);
}

TEST_P(RepositoryCommit, ShapesMergeElementByElementAndTheLocalValueWinsWhereBothChangedOne) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  TCommitUser bert = Bert();
  // The edits cover three cases. On T the users change different elements and both survive, on V
  // both change the left edge and anna's 333 beats bert's 111, and U is changed by anna alone.
  bert.Shape("T")->Brush.Color = clRed;
  bert.Shape("V")->Left = 111;
  bert.Shape("V")->Brush.Color = clRed;
  // Both draw S on the diagram "Two", each in its own place.
  bert.Project->Diagrams.CreateShapeIfMissing(bert.Entity("S"), bert.Diagram("Two"));
  bert.Shape("S", "Two")->Left = 222;
  ASSERT_TRUE(Commit(bert));

  anna.Shape("T")->Left = 400;
  anna.Shape("T")->Top = 300;
  anna.Shape("V")->Left = 333;
  anna.Shape("U")->Width = 444;
  anna.Shape("U")->Font.Size = 20;
  anna.Project->Diagrams.CreateShapeIfMissing(anna.Entity("S"), anna.Diagram("Two"));
  anna.Shape("S", "Two")->Left = 555;
  ASSERT_TRUE(Commit(anna));

  auto v3 = Version(3);
  const int32_t main = DiagramIDOf(*v3, "Main Diagram");
  const int32_t t = EntityID(*v3, "T");
  EXPECT_EQ(ShapeLeaf(*v3, t, main, "L"), "400");
  EXPECT_EQ(ShapeLeaf(*v3, t, main, "T"), "300");
  // Equal to version 2 and different from version 1: taken together, the two checks prove that the
  // colour is bert's and that he really changed it.
  EXPECT_EQ(ShapeLeaf(*v3, t, main, "BRUSH"), ShapeLeaf(*Version(2), t, main, "BRUSH"));
  EXPECT_NE(ShapeLeaf(*v3, t, main, "BRUSH"), ShapeLeaf(*Version(1), t, main, "BRUSH"));
  const int32_t v = EntityID(*v3, "V");
  EXPECT_EQ(ShapeLeaf(*v3, v, main, "L"), "333");
  EXPECT_EQ(ShapeLeaf(*v3, v, main, "BRUSH"), ShapeLeaf(*Version(2), v, main, "BRUSH"));
  const int32_t u = EntityID(*v3, "U");
  EXPECT_EQ(ShapeLeaf(*v3, u, main, "W"), "444");
  // The expected text is built from the font of version 1 by putting ",20," in place of the three
  // characters ",8,". Everything else in the font must have stayed as it was.
  EXPECT_EQ(ShapeLeaf(*v3, u, main, "FONT"), ShapeLeaf(*Version(1), u, main, "FONT").replace(
                                                  ShapeLeaf(*Version(1), u, main, "FONT").find(",8,"), 3, ",20,"));
  EXPECT_EQ(ShapeLeaf(*v3, EntityID(*v3, "S"), DiagramIDOf(*v3, "Two"), "L"), "555");
}

TEST_P(RepositoryCommit, AttributeColoursMergeAsOneListWhenTheRepositoryMovedTheShape) {
  StoreFirstVersion([](TCommitUser& maker) {
    // T gets a second attribute, and the first one is coloured red before version 1 is stored.
    // Anna later colours the second blue while bert just moves the shape.
    BuildShop(maker);
    Attr(maker.Entity("T"), "T2");
    auto* shape = static_cast<TDGEntityControl*>(maker.Shape("T"));
    shape->AddAttrColor(maker.Entity("T")->Attributes.GetObject(0)->ID,
                        std::make_unique<TAttrColorSetting>(maker.Entity("T")->Attributes.GetObject(0)->ID, clRed));
  });
  TCommitUser anna = Anna();
  TCommitUser bert = Bert();
  bert.Shape("T")->Left = 123;
  ASSERT_TRUE(Commit(bert));
  const int32_t second = anna.Entity("T")->Attributes.GetObject(1)->ID;
  static_cast<TDGEntityControl*>(anna.Shape("T"))
      ->AddAttrColor(second, std::make_unique<TAttrColorSetting>(second, clBlue));
  ASSERT_TRUE(Commit(anna));
  auto v3 = Version(3);
  const int32_t t = EntityID(*v3, "T");
  EXPECT_EQ(ShapeLeaf(*v3, t, 1, "L"), "123");
  // The list holds nested elements, so it is read raw and searched for both colours. Finding red
  // as well as blue shows that the list was taken whole from anna's side along with bert's new
  // position.
  const std::string colours = ReadRawLeafFromXML("ATTRCLIST", ShapeIn(*v3, t, 1)->ShapeText);
  EXPECT_NE(colours.find("<COLOR>" + std::to_string(static_cast<int32_t>(clRed)) + "</COLOR>"), std::string::npos);
  EXPECT_NE(colours.find("<COLOR>" + std::to_string(static_cast<int32_t>(clBlue)) + "</COLOR>"), std::string::npos);
}

TEST_P(RepositoryCommit, AnEntityShapeChangedOnlyInSizeLeavesItsDiagramUnchangedYetIsStored) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  anna.Shape("U")->Width = 444;
  anna.Shape("U")->Height = 99;
  windows.Reviews.push_back([](TVELRepositoryChangesList& changes, std::string&) {
    // A change of size alone does not list the diagram as changed, so the user is shown an empty
    // review. Accepting it must store the new width all the same.
    EXPECT_EQ(changes.Count(), 0);
    return true;
  });
  ASSERT_TRUE(Commit(anna));
  EXPECT_EQ(ShapeLeaf(*Version(2), EntityID(*Version(2), "U"), 1, "W"), "444");
}

// Both users edit T; the change anna is shown, and what each resolution stores.
class RepositoryCommitConflict : public RepositoryCommit {
protected:
  void EditBoth(TCommitUser& anna) {
    StoreFirstVersion(BuildShop);
    // Anna fetches before bert commits, so her copy rests on version 1 while the repository is at
    // version 2 when she edits T. Fetching later would leave no conflict.
    anna = Anna();
    TCommitUser bert = Bert();
    Attr(bert.Entity("T"), "BY_BERT");
    ASSERT_TRUE(Commit(bert));
    Attr(anna.Entity("T"), "BY_ANNA");
  }
  static bool HasColumn(const TVersion& version, const std::string& column) {
    return version.Model.FindEntity("T")->Attributes.FindByName(column) != nullptr;
  }
};

TEST_P(RepositoryCommitConflict, BothEditedIsAHardConflictThatMustBeResolvedBeforeAnythingIsStored) {
  TCommitUser anna;
  EditBoth(anna);
  windows.Reviews.push_back([](TVELRepositoryChangesList& changes, std::string&) {
    const TVELRepositoryMergeChange* change = ChangeNamed(changes, "T");
    // An ASSERT returns without a value and cannot be used in a lambda that returns bool, so a
    // missing change is reported here and the next line leaves by hand.
    EXPECT_NE(change, nullptr);
    if (change == nullptr) return true;
    EXPECT_EQ(change->GetPropertyValue("ConflictType"), "Hard conflict (Unresolved)");
    EXPECT_EQ(change->GetPropertyValue("Conflict"), "Unresolved conflict");
    EXPECT_EQ(change->GetPropertyValue("ConflictDescription"), "Object edited but has been edited in the repository also.");
    EXPECT_EQ(change->GetPropertyValue("ChangeDescription"), "Edited object");
    EXPECT_EQ(change->GetPropertyValue("ObjectTypeDescription"), "Entity");
    EXPECT_EQ(change->LeftName, "Entity \"T\"");
    EXPECT_EQ(change->RightName, "Entity \"T\"");
    EXPECT_FALSE(change->Details.empty());
    EXPECT_EQ(changes.CountUnresolvedConflicts(), 1);
    return true;
  });
  // The review said OK with the conflict still open, and the commit must refuse that by itself.
  // The count of 2 and the empty lockedby show that nothing was stored or left locked.
  EXPECT_EQ(CommitError(anna), "You did not choose a resolution for all conflicts yet.");
  EXPECT_EQ(VersionCount(), "2");
  EXPECT_EQ(Column("select lockedby from vlzrepo_projects"), "");
}

TEST_P(RepositoryCommitConflict, EachResolutionStoresItsSide) {
  for (const char* resolution : {kKeepRepositoryVersion, kKeepLocalVersion}) {
    SCOPED_TRACE(resolution);
    // Each pass stores its own versions 1 and 2, so that anna's commit is version 3 both times.
    ClearRepository();
    TCommitUser anna;
    EditBoth(anna);
    windows.Reviews.push_back(Resolve("T", resolution));
    ASSERT_TRUE(Commit(anna));
    auto v3 = Version(3);
    // Comparing with a std::string compares the characters; two plain character pointers would be
    // compared by address.
    const bool local = resolution == std::string(kKeepLocalVersion);
    EXPECT_EQ(HasColumn(*v3, "BY_BERT"), !local);
    EXPECT_EQ(HasColumn(*v3, "BY_ANNA"), local);
  }
}

TEST_P(RepositoryCommit, AnObjectEditedLocallyAndDeletedInTheRepositoryReturnsOnlyWhenKeptLocal) {
  for (const char* resolution : {kKeepLocalVersion, kKeepRepositoryVersion}) {
    SCOPED_TRACE(resolution);
    ClearRepository();
    StoreFirstVersion(BuildShop);
    TCommitUser anna = Anna();
    TCommitUser bert = Bert();
    bert.Project->DataDictionary.DeleteObject(bert.Entity("T"));
    bert.Project->Diagrams.FindByName("Two")->Release();
    ASSERT_TRUE(Commit(bert));
    Attr(anna.Entity("T"), "BY_ANNA");
    std::string conflict;
    // The conflict text is noted first and the scripted resolution runs afterwards, so one queued
    // review both observes and answers.
    windows.Reviews.push_back([&](TVELRepositoryChangesList& changes, std::string& comment) {
      if (const TVELRepositoryMergeChange* change = ChangeNamed(changes, "T")) conflict = change->ConflictDescription;
      return Resolve("T", resolution)(changes, comment);
    });
    ASSERT_TRUE(Commit(anna));
    EXPECT_EQ(conflict, "Object edited but has been deleted from the repository.");
    auto v3 = Version(3);
    const int32_t t = EntityID(*v3, "T");
    if (resolution == std::string(kKeepLocalVersion)) {
      ASSERT_GT(t, 0);
      EXPECT_NE(ShapeIn(*v3, t, DiagramIDOf(*v3, "Main Diagram")), nullptr);
      // Version 1 has nine shapes, eight on the main diagram and T again on "Two". Bert's
      // deletions leave seven. Keeping T brings back its main shape for a total of eight, not
      // nine, since "Two" stays deleted.
      EXPECT_EQ(v3->Shapes.Count(), Version(2)->Shapes.Count() + 1) << "no shape on the deleted diagram";
    } else {
      EXPECT_EQ(t, -1);
    }
    EXPECT_EQ(DiagramIDOf(*v3, "Two"), -1);
  }
}

// Moving a table into the target's default schema is an edit of its own,
// though the database it gives is the same: the commit carries it.
TEST_P(RepositoryCommit, ATableMovedIntoTheDefaultSchemaIsCommittedAsAChange) {
  StoreFirstVersion([](TCommitUser& maker) {
    maker.Project->DataDictionary.SetTargetDBMS("postgresql9");
    maker.AddEntity("T");
  });
  TCommitUser anna = Anna();
  // The schema is the one thing changed. Were it treated as equal to the default it names, the
  // list of changes would be empty and the edit lost.
  anna.Entity("T")->Schema = "public";
  ASSERT_TRUE(Commit(anna));
  auto v2 = Version(2);
  const TVELEntity* stored = v2->Model.FindEntity("public.T");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Schema, "public");
}

TEST_P(RepositoryCommit, DeletionsAreSoftConflictsOrNoneAndTheObjectIsGone) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  TCommitUser bert = Bert();
  Attr(bert.Entity("T"), "BY_BERT");
  bert.Project->DataDictionary.DeleteObject(bert.Entity("U"));
  ASSERT_TRUE(Commit(bert));
  // Anna deletes an entity that bert edited and another that he deleted too. The first is a soft
  // conflict, the second none, and neither needs a resolution before the commit can go on.
  anna.Project->DataDictionary.DeleteObject(anna.Entity("T"));
  anna.Project->DataDictionary.DeleteObject(anna.Entity("U"));
  windows.Reviews.push_back([](TVELRepositoryChangesList& changes, std::string&) {
    const TVELRepositoryMergeChange* t = ChangeNamed(changes, "T");
    const TVELRepositoryMergeChange* u = ChangeNamed(changes, "U");
    EXPECT_TRUE(t && u);
    if (!t || !u) return true;
    EXPECT_EQ(t->GetPropertyValue("ConflictType"), "Soft conflict");
    EXPECT_EQ(t->ConflictDescription,
              "Object deleted but has been edited in the repository. Object will be deleted from repository.");
    EXPECT_EQ(u->ChangeDescription, "Deleted object");
    EXPECT_EQ(u->GetPropertyValue("ConflictType"), "No conflict");
    EXPECT_EQ(u->ConflictDescription, "");
    EXPECT_EQ(changes.CountUnresolvedConflicts(), 0);
    return true;
  });
  ASSERT_TRUE(Commit(anna));
  auto v3 = Version(3);
  EXPECT_EQ(EntityID(*v3, "T"), -1);
  EXPECT_EQ(EntityID(*v3, "U"), -1);
}

TEST_P(RepositoryCommit, DiagramsDeletedInTheRepositoryStayDeletedAndOnesChangedOnBothSidesMerge) {
  StoreFirstVersion([](TCommitUser& maker) {
    BuildShop(maker);
    TVELDiagram* three = maker.Project->Diagrams.AddDiagram();
    three->SetName("Three");
    maker.Project->Diagrams.CreateShapeIfMissing(maker.Entity("V"), three);
  });
  TCommitUser anna = Anna();
  TCommitUser bert = Bert();
  bert.Diagram("Two")->Release();
  bert.Diagram("Three")->Description = "by bert";
  bert.Shape("V", "Three")->Brush.Color = clRed;
  ASSERT_TRUE(Commit(bert));
  anna.Diagram("Two")->Description = "by anna";
  anna.Diagram("Three")->Description = "anna's three";
  anna.Shape("V", "Three")->Left = 321;
  std::vector<std::string> conflicts;
  windows.Reviews.push_back([&](TVELRepositoryChangesList& changes, std::string&) {
    // The loop over the names fixes the order in which the texts are collected, so the comparison
    // below does not depend on the order of the changes.
    for (const char* name : {"Two", "Three"})
      if (const TVELRepositoryMergeChange* change = ChangeNamed(changes, name)) {
        conflicts.push_back(change->ConflictDescription);
        EXPECT_FALSE(change->HardConflict);
      }
    return true;
  });
  ASSERT_TRUE(Commit(anna));
  EXPECT_EQ(conflicts,
            (std::vector<std::string>{
                "Diagram edited but has been deleted from the repository. Diagram will stay deleted.",
                "Diagram edited but has been edited in the repository also. Diagrams will be merged."}));
  auto v3 = Version(3);
  EXPECT_EQ(DiagramIDOf(*v3, "Two"), -1);
  const auto* three = static_cast<const TVELDiagramItem*>(v3->Diagrams.FindByName("Three"));
  ASSERT_NE(three, nullptr);
  // Both users changed the description, so the local one wins. The shape on the same diagram is
  // merged element by element: anna's left edge and bert's colour are both kept.
  EXPECT_EQ(ReadLeafFromXML("DESC", three->DiagramText), "anna's three");
  const int32_t v = EntityID(*v3, "V");
  EXPECT_EQ(ShapeLeaf(*v3, v, three->ID, "L"), "321");
  EXPECT_EQ(ShapeLeaf(*v3, v, three->ID, "BRUSH"), ShapeLeaf(*Version(2), v, three->ID, "BRUSH"));
}

TEST_P(RepositoryCommit, NewDiagramsOfBothUsersAreNumberedFromTheDiagramsOwnLastIdentifier) {
  StoreFirstVersion([](TCommitUser& maker) {
    for (const char* name : {"Two", "Three"}) maker.Project->Diagrams.AddDiagram()->SetName(name);
  });
  // The leaf is read from the first match in the text. The model's counter is 1 here while three
  // diagrams exist, so numbering new diagrams from it would run into the identifiers 2 and 3
  // already in use.
  ASSERT_EQ(ReadLeafFromXML("LASTID", VersionText(1)), "1") << "the model's own counter comes first";
  TCommitUser anna = Anna();
  TCommitUser bert = Bert();
  for (TCommitUser* user : {&anna, &bert}) {
    TVELDiagram* added = user->Project->Diagrams.AddDiagram();
    ASSERT_EQ(added->DiagramID, 4);
    added->SetName(user == &anna ? "Anna's" : "Bert's");
    user->AddEntity(user == &anna ? "EA" : "EB", added);
  }
  ASSERT_TRUE(Commit(bert));
  ASSERT_TRUE(Commit(anna));
  auto v3 = Version(3);
  // Both users drew identifier 4. Bert committed first and keeps it, while anna's diagram becomes
  // 5 and its shape has to follow, which the checks of EA and EB on both numbers show.
  EXPECT_EQ(DiagramIDOf(*v3, "Bert's"), 4);
  EXPECT_EQ(DiagramIDOf(*v3, "Anna's"), 5);
  EXPECT_EQ(v3->LastDiagramID, 5);
  EXPECT_NE(ShapeIn(*v3, EntityID(*v3, "EB"), 4), nullptr);
  EXPECT_NE(ShapeIn(*v3, EntityID(*v3, "EA"), 5), nullptr);
  EXPECT_EQ(ShapeIn(*v3, EntityID(*v3, "EA"), 4), nullptr);
  EXPECT_EQ(ShapeIn(*v3, EntityID(*v3, "EB"), 5), nullptr);
  TVELProject reopened;
  reopened.LoadFromText(VersionText(3), false);
  EXPECT_EQ(reopened.Diagrams.Count(), 5);
}

TEST_P(RepositoryCommit, SettingsMergeByKeyAndConnectionParametersAsAWholeGroup) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  TCommitUser bert = Bert();
  bert.Project->Settings.UpdDB_Options.SetValue("KEYB", "1");
  bert.Project->Settings.GenDB_DBParams.SetValue("DATABASENAME", "b");
  ASSERT_TRUE(Commit(bert));
  anna.Project->Settings.UpdDB_Options.SetValue("KEYA", "1");
  anna.Project->Settings.GenDB_DBParams.SetValue("HOST", "a");
  ASSERT_TRUE(Commit(anna));
  auto v3 = Version(3);
  EXPECT_EQ(v3->Settings->UpdDB_Options.GetValue("KEYA"), "1");
  EXPECT_EQ(v3->Settings->UpdDB_Options.GetValue("KEYB"), "1");
  EXPECT_EQ(v3->Settings->GenDB_DBParams.GetValue("HOST"), "a");
  // Bert had stored "b", but anna changed HOST in the same group, so her whole group replaces his,
  // with the database name she never touched. The options above are merged key by key instead.
  EXPECT_EQ(v3->Settings->GenDB_DBParams.GetValue("DATABASENAME"), "d");
}

TEST_P(RepositoryCommit, HidingRulesAndLabelsOfBothUsersSurviveSeveralCommits) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  TCommitUser bert = Bert();
  for (TCommitUser* user : {&anna, &bert}) {
    const std::string who = user == &anna ? "A" : "B";
    user->Project->Settings.HidingRules.push_back("Main Diagram=RULE" + who);
    user->Project->Settings.GenerationDirectives.push_back("DIRECTIVE" + who);
    user->Project->Labels.AddLabel()->Name = "Label" + who;
  }
  ASSERT_TRUE(Commit(bert));
  ASSERT_TRUE(Commit(anna));
  // This commit touches none of the lists. It shows that merging them once more neither repeats
  // nor drops an entry.
  TCommitUser later = Bert();
  later.AddEntity("LATER");
  ASSERT_TRUE(Commit(later));
  auto v4 = Version(4);
  // Bert's entry was in the repository first and anna's was added behind it, hence B before A in
  // the rules, the directives and the labels.
  EXPECT_EQ(v4->Settings->HidingRules, (TStringList{"Main Diagram=RULEB", "Main Diagram=RULEA"}));
  EXPECT_EQ(v4->Settings->GenerationDirectives, (TStringList{"DIRECTIVEB", "DIRECTIVEA"}));
  EXPECT_EQ(Names(v4->Labels), (std::vector<std::string>{"LabelB", "LabelA"}));
  TVELProject reopened;
  reopened.LoadFromText(VersionText(4), false);
  EXPECT_EQ(Names(reopened.Labels), (std::vector<std::string>{"LabelB", "LabelA"}));

  // A rule and a label removed locally leave the repository too.
  TCommitUser cleaner = Anna();
  // Assigning the shortened list removes RULEA from anna's copy. The merge must see it as deleted
  // by her and not as an addition by somebody else that has to be kept.
  cleaner.Project->Settings.HidingRules = {"Main Diagram=RULEB"};
  cleaner.Project->Labels.DeleteObject(cleaner.Project->Labels.FindByName("LabelA"));
  ASSERT_TRUE(Commit(cleaner));
  auto v5 = Version(5);
  EXPECT_EQ(v5->Settings->HidingRules, (TStringList{"Main Diagram=RULEB"}));
  EXPECT_EQ(Names(v5->Labels), (std::vector<std::string>{"LabelB"}));
}

TEST_P(RepositoryCommit, APreservedSectionIsNotWrappedAgainByEveryCommit) {
  const std::string code = "create view V1 as select 1\r\n{$IFDEF PRESERVE}\r\n-- by hand\r\n{$ENDIF PRESERVE}\r\n";
  StoreFirstVersion([&](TCommitUser& maker) {
    auto* view = maker.Project->DataDictionary.AddObject<TVELView>(true);
    view->SetName("V1");
    view->Code = code;
  });
  for (int round = 1; round <= 3; ++round) {
    TCommitUser anna = Anna();
    auto* view = static_cast<TVELView*>(anna.Project->DataDictionary.FindByName("V1"));
    // Changing the comment makes the view an edited object, so its code passes through saving and
    // merging in each of the three rounds, which give versions 2 to 4.
    view->Comment = "round " + std::to_string(round);
    ASSERT_TRUE(Commit(anna));
  }
  auto first = Version(1);
  auto last = Version(4);
  const auto* stored = static_cast<const TVELView*>(last->Model.FindByName("V1"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Comment, "round 3");
  // The code is compared with what version 1 reads back as and not with the literal above, so the
  // test is about growth from commit to commit alone.
  EXPECT_EQ(stored->Code, static_cast<const TVELView*>(first->Model.FindByName("V1"))->Code);
}

// ---- the command ------------------------------------------------------------------------------

constexpr const char* kSavedInfo =
    "Info: Changes are saved in the repository. Latest version of the project will be loaded now.";
constexpr const char* kAnotherUserInfo =
    "Info: Another user committed changes to the project in the meantime. This resulted in one or more new "
    "potential conflicts. Please resolve these conflicts in the next dialog.";

TEST_P(RepositoryCommit, WithNobodyElseCommittingOneReviewStoresTheLocalState) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  anna.AddEntity("X");
  windows.Reviews.push_back([](TVELRepositoryChangesList& changes, std::string& comment) {
    EXPECT_EQ(changes.Count(), 2) << "the entity and the main diagram";
    EXPECT_EQ(changes.CountUnresolvedConflicts(), 0);
    comment = "added X";
    return true;
  });
  EXPECT_TRUE(Commit(anna));
  EXPECT_EQ(windows.ReviewCount, 1);
  // The whole transcript is compared, so any further message or progress step would fail the test,
  // and so would a different order.
  EXPECT_EQ(prompter.Transcript(),
            (TStringList{"Progress: Connecting to the repository and collecting changes...",
                         "Progress: Connecting to the repository and saving project to the repository...", kSavedInfo}));
  EXPECT_FALSE(prompter.ProgressVisible());
  EXPECT_EQ(Column("select changecomment from vlzrepo_projectversions where versionnumber=2"), "added X");
  EXPECT_EQ(Column("select prv_username from vlzrepo_projectversions where versionnumber=2"), "anna");
  auto v2 = Version(2);
  EXPECT_GT(EntityID(*v2, "X"), 0);
  EXPECT_EQ(v2->Model.Count(), anna.Project->DataDictionary.Count());
}

TEST_P(RepositoryCommit, ACommitDuringTheReviewWithoutNewConflictsIsMergedWithoutAnotherReview) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  anna.AddEntity("X");
  // Bert commits while anna's window is open, after her changes were collected against version 1.
  // Her commit has to notice version 2 afterwards and merge with it, giving version 3.
  windows.Reviews.push_back([&](TVELRepositoryChangesList&, std::string&) {
    TCommitUser bert = Bert();
    bert.AddEntity("Y");
    EXPECT_TRUE(Commit(bert));
    return true;
  });
  EXPECT_TRUE(Commit(anna));
  EXPECT_EQ(windows.ReviewCount, 2) << "anna's and bert's own";
  EXPECT_EQ(VersionCount(), "3");
  auto v3 = Version(3);
  EXPECT_GT(EntityID(*v3, "X"), 0);
  EXPECT_GT(EntityID(*v3, "Y"), 0);
  // No new conflict arose, so the commit must not announce one; the user would be sent to a window
  // that never opens.
  for (const std::string& line : prompter.Transcript()) EXPECT_NE(line, kAnotherUserInfo);
}

TEST_P(RepositoryCommit, ANewConflictAfterTheReviewIsShownAgainWithTheCommentAndResolutionsKept) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  {
    TCommitUser bert = Bert();
    Attr(bert.Entity("T"), "BY_BERT");
    ASSERT_TRUE(Commit(bert));
  }
  Attr(anna.Entity("T"), "BY_ANNA");
  Attr(anna.Entity("U"), "BY_ANNA");
  windows.Reviews.push_back([&](TVELRepositoryChangesList& changes, std::string& comment) {
    EXPECT_EQ(changes.CountUnresolvedConflicts(), 1);
    // This answer is given in the first review and must still be there in the next one, although
    // the changes have to be collected again after bert's second commit.
    Resolve("T", kKeepLocalVersion)(changes, comment);
    comment = "mine";
    TCommitUser bert = Bert();
    Attr(bert.Entity("U"), "BY_BERT");
    EXPECT_TRUE(Commit(bert));
    return true;
  });
  std::size_t transcriptAtSecondReview = 0;
  // Bert's commit runs inside anna's first review and takes the next entry. Without this one in
  // between, he would be given the review meant for anna's second window.
  windows.Reviews.push_back([](TVELRepositoryChangesList&, std::string&) { return true; });  // bert's
  windows.Reviews.push_back([&](TVELRepositoryChangesList& changes, std::string& comment) {
    transcriptAtSecondReview = prompter.Transcript().size();
    EXPECT_EQ(comment, "mine");
    EXPECT_EQ(ChangeNamed(changes, "T")->ConflictResolution, kKeepLocalVersion);
    EXPECT_EQ(ChangeNamed(changes, "U")->GetPropertyValue("ConflictType"), "Hard conflict (Unresolved)");
    return Resolve("U", kKeepLocalVersion)(changes, comment);
  });
  EXPECT_TRUE(Commit(anna));
  // Guards the index below: with 0 the subtraction would wrap around, the value being unsigned.
  ASSERT_GT(transcriptAtSecondReview, 0u);
  // The size was noted when the second window opened, so this is the last line the user saw before
  // it: the explanation must come ahead of the window.
  EXPECT_EQ(prompter.Transcript()[transcriptAtSecondReview - 1], kAnotherUserInfo);
  // Bert's two commits gave versions 2 and 3, so anna's is the fourth, stored with the comment
  // from her first review.
  EXPECT_EQ(Column("select changecomment from vlzrepo_projectversions where versionnumber=4"), "mine");
  auto v4 = Version(4);
  for (const char* entity : {"T", "U"}) {
    EXPECT_NE(v4->Model.FindEntity(entity)->Attributes.FindByName("BY_ANNA"), nullptr) << entity;
    EXPECT_EQ(v4->Model.FindEntity(entity)->Attributes.FindByName("BY_BERT"), nullptr) << entity;
  }
}

TEST_P(RepositoryCommit, ACommitLandingJustBeforeTheLockIsCaughtUnderTheLock) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  anna.AddEntity("X");
  bool landed = false;
  anna.Repository->StepHook = [&](std::string_view step) {
    // The hook is called with other steps too, and taking the lock may be tried again. The flag,
    // set before bert commits, makes his commit land exactly once.
    if (step != "lock" || landed) return;
    landed = true;
    TCommitUser bert = Bert();
    bert.AddEntity("Y");
    EXPECT_TRUE(Commit(bert));
  };
  EXPECT_TRUE(Commit(anna));
  EXPECT_TRUE(landed);
  EXPECT_EQ(VersionCount(), "3");
  // Bert's commit came after anna's review had ended, so version 3 holds Y only if the latest
  // version is looked at again once the lock is held.
  auto v3 = Version(3);
  EXPECT_GT(EntityID(*v3, "X"), 0);
  EXPECT_GT(EntityID(*v3, "Y"), 0);
  EXPECT_EQ(Column("select lockedby from vlzrepo_projects"), "");
}

TEST_P(RepositoryCommit, AProjectLockedThroughoutIsRefusedAfterTenAttemptsWithoutRealWaiting) {
  StoreFirstVersion(BuildShop);
  AddUser("carl", "pw3", "UPDPRJ=1", "Read and update");
  // The connection is a temporary that ends with this statement. The lock stays, since it is
  // recorded in the project's row and not tied to the connection.
  Open("carl", "pw3")->Lock("p.vlz");
  TCommitUser anna = Anna();
  anna.AddEntity("X");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(CommitError(anna),
            "Project is locked by another user. Changes not saved in the repository. Please try again later.");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(anna.Sleeps, 50);
  EXPECT_EQ(VersionCount(), "1");
  // The review comes before the attempts to lock, and a busy project does not bring the window up
  // again.
  EXPECT_EQ(windows.ReviewCount, 1);
  EXPECT_FALSE(prompter.ProgressVisible());
}

TEST_P(RepositoryCommit, WithoutTheUpdateRightNothingIsRead) {
  StoreFirstVersion(BuildShop);
  // Dora may read and update by permission but lacks UPDPRJ, so the missing right alone causes the
  // refusal. The empty transcript shows that it comes before the first progress message.
  AddUser("dora", "pw4", "OPENPRJ=1", "Read and update");
  TCommitUser dora = Fetch("dora", "pw4");
  dora.AddEntity("X");
  EXPECT_EQ(CommitError(dora), "Insufficient rights to update a project. Please contact the repository administrator.");
  EXPECT_EQ(windows.ReviewCount, 0);
  EXPECT_TRUE(prompter.Transcript().empty());
}

TEST_P(RepositoryCommit, CancelStoresNothingAndNobodyLoggedInDoesNothing) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  anna.AddEntity("X");
  windows.Reviews.push_back([](TVELRepositoryChangesList&, std::string&) { return false; });
  EXPECT_FALSE(Commit(anna));
  EXPECT_EQ(VersionCount(), "1");
  EXPECT_FALSE(prompter.ProgressVisible());

  // Without a user name the repository no longer counts as logged in. The commit ends quietly, and
  // the review count stays at 1 because no second window opened.
  anna.Repository->UserName.clear();
  EXPECT_FALSE(Commit(anna));
  EXPECT_EQ(windows.ReviewCount, 1);
}

TEST_P(RepositoryCommit, AFailingStoreLeavesTheProjectUnlocked) {
  StoreFirstVersion(BuildShop);
  TCommitUser anna = Anna();
  anna.Project->SetProjectName("");
  EXPECT_EQ(CommitError(anna), "Project name may not be empty.");
  // After the error the project must be free for others at once: no lock in its row, no half-made
  // version and no open connection.
  EXPECT_EQ(Column("select lockedby from vlzrepo_projects"), "");
  EXPECT_EQ(VersionCount(), "1");
  EXPECT_FALSE(anna.Repository->IsConnected());
}

// Each user works on the file the fetch writes into the working folder, as
// the program does: names in any script come back as they were stored, round
// after round, and only what a user touched is a change of his commit.
TEST_P(RepositoryCommit, NamesInAnyScriptSurviveRoundsThroughTheWorkingCopy) {
  // None of these names fits into ISO 8859-1, the encoding named in the header of a stored
  // version, so they survive only if they are written in some other form and read back the same
  // way.
  const std::vector<std::string> scripts = {"Покупатель", "Παραγγελία", "bıgınt", "注文明細"};
  {
    // Added as the program adds a project: in the form of a project file.
    TCommitUser maker;
    maker.Project = std::make_unique<TVELProject>();
    maker.Project->DataDictionary.SetTargetDBMS("sqlite3");
    maker.Project->Diagrams.AddMainDiagram();
    maker.Project->SetProjectName("Shop");
    for (const std::string& name : scripts) maker.AddEntity(name, nullptr, 30, 30);
    // The text mixes letters that ISO 8859-1 has, such as Ö and ü, with some it lacks, such as ğ
    // and ı, so both kinds are tried within one value.
    maker.Entity("注文明細")->SetPropertyValue("Comment", "Ölçü ve ağırlık");
    Open("admin")->AddProject("p.vlz", RepositoryProjectText(*maker.Project), "first");
  }
  // The fetch of the program: the version written as the working file in
  // the project's own form, then opened: untouched, it counts as neither
  // edited nor changed on disk.
  auto fetch = [&](const std::string& user, const std::string& password) {
    TCommitUser fetched;
    fetched.Repository = Open(user, password);
    fetched.Repository->Sleep = [&sleeps = fetched.Sleeps](int) { ++sleeps; };
    int32_t version = 0;
    std::string text;
    fetched.Repository->GetLatestVersion("p.vlz", version, text);
    fetched.Repository->Disconnect();
    const fs::path folder = fs::path(Folder) / user;
    fs::create_directories(folder);
    const fs::path file = WriteFetchedProject(folder, "p.vlz", text);
    fetched.Project = std::make_unique<TVELProject>();
    fetched.Project->Open(file);
    EXPECT_FALSE(fetched.Project->IsModified());
    EXPECT_FALSE(fetched.Project->ChangedOnDisk());
    return fetched;
  };
  auto entityNames = [](const TCommitUser& user) {
    std::vector<std::string> names;
    TVELObjectRefs entities;
    user.Project->DataDictionary.GetEntities(entities);
    for (const TVELNamedObject* entity : entities) names.push_back(entity->Name);
    // Sorted because the expected names are sorted too; the order inside the dictionary is not
    // what is tested.
    std::sort(names.begin(), names.end());
    return names;
  };
  // The review of a commit: the changes named, none of them a conflict.
  auto review = [](std::vector<std::string>& named) {
    // The vector is held by reference and filled when the window opens, so it must outlive the
    // commit. Both callers declare it just before queueing the review.
    return [&named](TVELRepositoryChangesList& changes, std::string&) {
      for (const TVELNamedObject* object : changes) {
        named.push_back(object->Name);
        EXPECT_FALSE(static_cast<const TVELRepositoryMergeChange*>(object)->HardConflict) << object->Name;
      }
      return true;
    };
  };

  std::vector<std::string> expected = scripts;
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TCommitUser anna = fetch("anna", "pw1");
    TCommitUser bert = fetch("bert", "pw2");
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(entityNames(anna), expected);
    ASSERT_EQ(entityNames(bert), expected);
    ASSERT_NE(anna.Entity("注文明細"), nullptr);
    // Anna adds one exclamation mark per round: round 1 expects the plain text and round 3 two
    // marks. A lost or doubled edit would show as a wrong number of them.
    EXPECT_EQ(anna.Entity("注文明細")->GetPropertyValue("Comment"),
              "Ölçü ve ağırlık" + std::string(round - 1, '!'));

    // Bert adds a table, Anna edits another at the same time: her commit is
    // merged with his.
    const std::string added = scripts[round % scripts.size()] + "_" + std::to_string(round);
    // The index wraps around after four names, so round 5 uses the same script as round 1; the
    // round number at the end keeps the two tables apart.
    bert.AddEntity(added);
    std::vector<std::string> bertChanges;
    windows.Reviews.push_back(review(bertChanges));
    ASSERT_TRUE(Commit(bert));
    // The new table, and the diagram that shows it.
    std::sort(bertChanges.begin(), bertChanges.end());
    // The fixed order holds in every round: "M" sorts before the "b" of round 2 and before the
    // first bytes of the Greek, Chinese and Cyrillic names in UTF-8.
    EXPECT_EQ(bertChanges, (std::vector<std::string>{"Main Diagram", added}));

    anna.Entity("注文明細")->SetPropertyValue("Comment", "Ölçü ve ağırlık" + std::string(round, '!'));
    std::vector<std::string> annaChanges;
    windows.Reviews.push_back(review(annaChanges));
    ASSERT_TRUE(Commit(anna));
    // Editing the comment moves no shape, so the diagram is not listed. Had a name come back
    // altered from the working file, it would appear here as a change too.
    EXPECT_EQ(annaChanges, std::vector<std::string>{"注文明細"}) << "nothing else was touched";
    expected.push_back(added);
  }
  // The first version and two commits in each of five rounds make eleven.
  auto last = Version(11);
  for (const std::string& name : expected) EXPECT_NE(last->Model.FindEntity(name), nullptr) << name;
}

REPOSITORY_BACKENDS(RepositoryCommit);
// The derived fixture is a suite of its own and needs its own instantiation. Tests written for
// RepositoryCommit are not run again under it.
REPOSITORY_BACKENDS(RepositoryCommitConflict);
