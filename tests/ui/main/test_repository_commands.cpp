// The repository menu of the main window on an SQLite repository and on a
// scratch database of the live PostgreSQL server: setting up the connection,
// adding the open project, committing against another user's commit, and
// fetching over local work.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "repository/zRepositorySettings.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/frmAddProjectToRepository.h"
#include "ui/dialogs/frmCommitChanges.h"
#include "ui/dialogs/frmRepositoryLogIn.h"
#include "ui/dialogs/frmRepositoryProjects.h"
#include "ui/dialogs/frmSetupRepositoryDatabaseConnection.h"
#include "ui/dialogs/zRepositoryRowsTable.h"
#include "ui/dialogs/zRepositoryWindowRules.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "zMainWindowFixture.h"
#include "../dialogs/zRepositoryWindowsSupport.h"

namespace fs = std::filesystem;

namespace {

class RepositoryCommandsTest : public MainWindowFixture, public ::testing::WithParamInterface<TRepoBackend> {
protected:
  void SetUp() override {
    // Installed before the window starts, so it keeps them: no run reaches
    // the system keychain.
    secrets_.Install();
    MainWindowFixture::SetUp();
    MakeRepoWindowsDb(GetParam(), dir_, db_);
    Extra = [this](QDialog& dialog) { return AnswerRepositoryWindow(dialog); };
  }
  void TearDown() override {
    Extra = nullptr;
    MainWindowFixture::TearDown();
    db_.reset();
  }
  bool AnswerRepositoryWindow(QDialog& dialog) {
    if (auto* setup = dynamic_cast<TFormSetupRepositoryDatabaseConnection*>(&dialog)) {
      setup->Frame->SetDbId(db_->Settings.GetValue("DBID"));
      setup->Frame->LoadParameters(db_->Settings);
      setup->eWorkingFolder->setText(ToQString(db_->Working));
      setup->done(mrOK);
      return true;
    }
    if (auto* logIn = dynamic_cast<TFormRepositoryLogIn*>(&dialog)) {
      logIn->eUserName->setText(ToQString(User));
      logIn->ePassword->setText(ToQString(Password));
      logIn->done(mrOK);
      return true;
    }
    if (auto* add = dynamic_cast<TFormAddProjectToRepository*>(&dialog)) {
      add->done(mrOK);
      return true;
    }
    if (auto* box = dynamic_cast<TFormDialog*>(&dialog);
        box != nullptr && box->Memo->toPlainText().contains(QStringLiteral("has been edited locally"))) {
      Seen.push_back(FromQString(box->Memo->toPlainText()));
      for (QPushButton* button : box->Buttons)
        if (button->text().contains(QStringLiteral("Yes"))) button->click();
      return true;
    }
    if (auto* projects = dynamic_cast<TFormRepositoryProjects*>(&dialog)) {
      Screenshot(*projects, "main");
      projects->Grid->setCurrentCell(0, 0);
      projects->bOpenProject->click();
      return true;
    }
    return false;
  }
  void Run(const char* item) { window_->MenuItem(std::string("&Repository/") + item)->trigger(); }
  bool SeenText(const std::string& part) const {
    return std::any_of(Seen.begin(), Seen.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
  }

  // The lines a grid shows, one a line.
  static std::string GridText(TVELGridBase& grid) {
    const QAbstractItemModel* model = grid.View()->model();
    std::string text;
    for (int row = 0; row < model->rowCount(); ++row)
      text += FromQString(model->index(row, 0).data().toString()) + "\n";
    return text;
  }
  void AddColumnToT(const std::string& name) {
    auto* column = Active()->DataDictionary.FindEntity("T")->AddChild<TVELAttribute>(false);
    column->Name = name;
    column->DataType->SetPropertyValue("DataType", "INTEGER");
  }

  std::map<std::string, std::string> keychain_;
  TVELSecretHooks secrets_{std::make_unique<TMapSecretBackend>(keychain_)};
  std::unique_ptr<TRepoWindowsDb> db_;
  std::string User = "admin";
  std::string Password;
};

class SameNamedProjectsTest : public MainWindowFixture {};

constexpr const char* kOverwriteQuestion = "You may have made changes locally. Continue and overwrite the local changes?";

TEST_P(RepositoryCommandsTest, AddedProjectIsFetchedBackAndLaterFetchesAskOnlyOverLocalWork) {
  Run("Set up repository database connection...");
  EXPECT_EQ(window_->RepositorySettings().GetValue("DBID"), db_->Settings.GetValue("DBID"));
  EXPECT_EQ(window_->RepositorySettings().GetValue("WORKINGFOLDER"), db_->Working + "/");

  SavedRepoTestProject(db_->Working + "/Shop.vlz");
  window_->OpenProject(db_->Working + "/Shop.vlz");
  BoxAnswer = "Yes";
  Run("Add active project to repository...");
  ASSERT_NE(Active(), nullptr);
  EXPECT_TRUE(SeenText("Active project has been added to the repository."));
  EXPECT_EQ(Active()->GetRepositoryVersionNumber(), 1);
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral(" - [Version: 1]"))) << FromQString(window_->windowTitle());
  EXPECT_EQ(Active()->FileName(), fs::path(db_->Working + "/Shop.vlz"));

  // Unchanged at the latest number: reopened without a question.
  Seen.clear();
  Run("Get latest version from repository...");
  EXPECT_FALSE(SeenText(kOverwriteQuestion));
  ASSERT_NE(Active(), nullptr);

  // Unsaved, then saved and uncommitted: the question comes, No keeps both.
  BoxAnswer = "No";
  Active()->SetProjectName("Edited");
  Run("Get latest version from repository...");
  EXPECT_TRUE(SeenText(kOverwriteQuestion));
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(Active()->ProjectName(), "Edited");
  Active()->Save();
  const std::string saved = ReadBytes(db_->Working + "/Shop.vlz");
  Seen.clear();
  Run("Get latest version from repository...");
  EXPECT_TRUE(SeenText(kOverwriteQuestion));
  EXPECT_EQ(ReadBytes(db_->Working + "/Shop.vlz"), saved);

  // A name that would leave the working folder is refused before anything happens.
  auto repository = db_->Open("admin");
  EXPECT_THROW(window_->FetchRepositoryProject(*repository, "../x.vlz"), EVELError);
  EXPECT_FALSE(fs::exists(dir_ + "/x.vlz"));
  EXPECT_NE(Active(), nullptr);

  // Open from the repository over unsaved edits asks to save; Cancel keeps all.
  Active()->SetProjectName("Unsaved");
  BoxAnswer = "Cancel";
  Seen.clear();
  Run("Repository projects...");
  EXPECT_TRUE(SeenText("has been edited locally"));
  EXPECT_TRUE(SeenText("Save changes to project"));
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(Active()->ProjectName(), "Unsaved");
  EXPECT_EQ(ReadBytes(db_->Working + "/Shop.vlz"), saved);
}

// Two users fetch version 1 and both change table T; the first commit goes
// through, the second meets the conflict, resolves it for the repository's
// side and ends at version 3.
TEST_P(RepositoryCommandsTest, TwoUsersChangingOneTableCommitThroughTheConflictWindows) {
  db_->AddUser("bob", "pw1", "UPDPRJ=1;OPENPRJ=1");
  {
    auto shared = SavedRepoTestProject(dir_ + "/Shop.vlz");
    auto* t = static_cast<TVELEntity*>(shared->AddObjectToDiagram(
        TVELObjectType::Entity, shared->Diagrams.GetMainDiagram(), 30, 30, -1, -1));
    t->SetName("T");
    db_->AddProjectVersions("Shop.vlz", RepositoryProjectText(*shared), 1);
  }
  const std::string anna = db_->Working;
  const std::string bob = dir_ + "/bob";
  fs::create_directories(bob);
  Run("Set up repository database connection...");
  Run("Repository projects...");
  ASSERT_NE(Active(), nullptr);
  // Bob fetched the same version into his own working folder.
  fs::copy_file(anna + "/Shop.vlz", bob + "/Shop.vlz");

  AddColumnToT("BY_ANNA");
  int commitWindows = 0;
  const auto commitAsShown = Extra;
  Extra = [&](QDialog& dialog) {
    if (auto* commit = dynamic_cast<TFormCommitChanges*>(&dialog)) {
      ++commitWindows;
      EXPECT_TRUE(commit->bOK->isEnabled());
      commit->done(mrOK);
      return true;
    }
    return commitAsShown(dialog);
  };
  BoxAnswer = "OK";
  Run("Commit project changes...");
  EXPECT_EQ(commitWindows, 1);
  // The merged version opens as fetched, untouched: nothing to save, and
  // getting it again asks nothing.
  ASSERT_NE(Active(), nullptr);
  EXPECT_FALSE(Active()->IsModified());
  EXPECT_EQ(ReadBytes(Active()->FileName()).find("<REPOSITORYPROJECTCHANGED>"), std::string::npos);
  Seen.clear();
  Run("Get latest version from repository...");
  EXPECT_FALSE(SeenText(kOverwriteQuestion));
  EXPECT_EQ(db_->Column("select max(versionnumber) from vlzrepo_projectversions"), "2");

  // Bob's turn, in his folder and under his name: his file of the same name
  // opens over Anna's project.
  db_->Working = bob;
  Run("Set up repository database connection...");
  Seen.clear();
  window_->OpenProject(bob + "/Shop.vlz");
  EXPECT_EQ(Seen, std::vector<std::string>{});
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(Active()->FileName(), fs::path(bob + "/Shop.vlz"));
  EXPECT_EQ(Active()->GetRepositoryVersionNumber(), 1);
  AddColumnToT("BY_BOB");
  User = "bob";
  Password = "pw1";
  bool resolvedOnce = false;
  bool refusalOverResolve = false;
  std::string localLines, repositoryLines;
  Extra = [&](QDialog& dialog) {
    if (auto* commit = dynamic_cast<TFormCommitChanges*>(&dialog)) {
      const TVELGridNode* row = commit->Grid->NodeCount() > 0 ? commit->Grid->Node(0) : nullptr;
      EXPECT_TRUE(row != nullptr && row->Object->GetPropertyValue("ConflictType") == "Hard conflict (Unresolved)");
      EXPECT_FALSE(commit->bOK->isEnabled());
      Screenshot(*commit, "two_users");
      QTest::mouseClick(commit->bResolveConflicts, Qt::LeftButton);
      QTest::mouseClick(commit->bResolveConflicts, Qt::LeftButton);
      EXPECT_TRUE(commit->bOK->isEnabled());
      commit->done(mrOK);
      return true;
    }
    if (auto* resolve = dynamic_cast<TFormResolveRepositoryConflicts*>(&dialog)) {
      if (!resolvedOnce) {
        resolvedOnce = true;
        // OK while the conflict still says "[Select a resolution]": the
        // refusal comes as the program's box, active and owned by this
        // window (as the main window's it would sit behind this one), which
        // stays open.
        Seen.clear();
        QTest::mouseClick(resolve->bOK, Qt::LeftButton);
        EXPECT_EQ(Seen, std::vector<std::string>{"You did not choose a resolution for all conflicts yet."});
        EXPECT_TRUE(refusalOverResolve);
        EXPECT_TRUE(resolve->isVisible());
        QTest::mouseClick(resolve->bKeepAllLocal, Qt::LeftButton);
        resolve->done(mrCancel);
      } else {
        EXPECT_EQ(resolve->Grid->Node(0)->Object->GetPropertyValue("ConflictResolution"), kKeepLocalVersion);
        resolve->Grid->SelectObject(resolve->Grid->Node(0)->Object);
        QTest::mouseClick(resolve->bConflictDetails, Qt::LeftButton);
        QTest::mouseClick(resolve->bKeepAllRepository, Qt::LeftButton);
        resolve->done(mrOK);
      }
      return true;
    }
    if (auto* details = dynamic_cast<TFormRepositoryConflictDetails*>(&dialog)) {
      Screenshot(*details, "details");
      localLines = GridText(*details->LeftGrid);
      repositoryLines = GridText(*details->RightGrid);
      details->done(mrOK);
      return true;
    }
    auto* box = dynamic_cast<TFormDialog*>(&dialog);
    if (box != nullptr && box->Memo->toPlainText().contains(QStringLiteral("did not choose"))) {
      QWidget* owner = box->parentWidget();
      refusalOverResolve = dynamic_cast<TFormResolveRepositoryConflicts*>(owner) != nullptr &&
                           box->windowHandle()->transientParent() == owner->windowHandle() && box->isActiveWindow();
    }
    return commitAsShown(dialog);
  };
  Seen.clear();
  Run("Commit project changes...");
  // The details set Bob's column against Anna's.
  EXPECT_NE(localLines.find("BY_BOB"), std::string::npos) << localLines;
  EXPECT_EQ(localLines.find("BY_ANNA"), std::string::npos) << localLines;
  EXPECT_NE(repositoryLines.find("BY_ANNA"), std::string::npos) << repositoryLines;
  EXPECT_EQ(repositoryLines.find("BY_BOB"), std::string::npos) << repositoryLines;
  EXPECT_TRUE(SeenText("Changes are saved in the repository."));
  EXPECT_EQ(db_->Column("select max(versionnumber) from vlzrepo_projectversions"), "3");
  EXPECT_EQ(db_->Column("select prv_username from vlzrepo_projectversions where versionnumber=3"), "bob");
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(Active()->GetRepositoryVersionNumber(), 3);
  const TVELEntity* t = Active()->DataDictionary.FindEntity("T");
  EXPECT_NE(t->Attributes.FindByName("BY_ANNA"), nullptr);
  EXPECT_EQ(t->Attributes.FindByName("BY_BOB"), nullptr);
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral(" - [Version: 3]"))) << FromQString(window_->windowTitle());
  EXPECT_FALSE(Active()->IsModified());
}

// The project a commit or a "Get latest" leaves open is the file on disk as
// it was written: the first save after it warns of no other program and
// saves. Anna commits; Bob, still at version 1, gets her version and saves.
TEST_P(RepositoryCommandsTest, CommitAndAnotherUsersGetLatestLeaveAProjectThatSavesWithoutAWarning) {
  db_->AddUser("bob", "pw1", "UPDPRJ=1;OPENPRJ=1");
  {
    auto shared = SavedRepoTestProject(dir_ + "/Shop.vlz");
    auto* t = static_cast<TVELEntity*>(shared->AddObjectToDiagram(
        TVELObjectType::Entity, shared->Diagrams.GetMainDiagram(), 30, 30, -1, -1));
    t->SetName("T");
    db_->AddProjectVersions("Shop.vlz", RepositoryProjectText(*shared), 1);
  }
  const std::string bob = dir_ + "/bob";
  fs::create_directories(bob);
  Run("Set up repository database connection...");
  Run("Repository projects...");
  ASSERT_NE(Active(), nullptr);
  fs::copy_file(db_->Working + "/Shop.vlz", bob + "/Shop.vlz");

  const auto savesQuietly = [this](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_NE(Active(), nullptr);
    EXPECT_FALSE(Active()->ChangedOnDisk());
    EXPECT_FALSE(Active()->IsModified());
    Active()->SetProjectName(std::string("Saved after ") + step);
    Seen.clear();
    BoxAnswer = "Cancel";
    EXPECT_TRUE(Active()->Save());
    EXPECT_FALSE(SeenText("was changed on disk")) << (Seen.empty() ? "" : Seen.front());
    EXPECT_NE(ReadBytes(Active()->FileName()).find(std::string("Saved after ") + step), std::string::npos);
  };

  AddColumnToT("BY_ANNA");
  const auto answered = Extra;
  Extra = [&](QDialog& dialog) {
    if (auto* commit = dynamic_cast<TFormCommitChanges*>(&dialog)) {
      commit->done(mrOK);
      return true;
    }
    return answered(dialog);
  };
  BoxAnswer = "OK";
  Run("Commit project changes...");
  EXPECT_EQ(db_->Column("select max(versionnumber) from vlzrepo_projectversions"), "2");
  savesQuietly("commit");

  db_->Working = bob;
  Run("Set up repository database connection...");
  window_->OpenProject(bob + "/Shop.vlz");
  ASSERT_NE(Active(), nullptr);
  ASSERT_EQ(Active()->GetRepositoryVersionNumber(), 1);
  User = "bob";
  Password = "pw1";
  // A newer version is there: the fetch asks before it overwrites his file.
  BoxAnswer = "Yes";
  Seen.clear();
  Run("Get latest version from repository...");
  EXPECT_TRUE(SeenText(kOverwriteQuestion));
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(Active()->GetRepositoryVersionNumber(), 2);
  EXPECT_NE(Active()->DataDictionary.FindEntity("T")->Attributes.FindByName("BY_ANNA"), nullptr);
  savesQuietly("get latest");
}

// Two projects of one file name in two folders, as two users' working
// folders hold them: opening the second over the first.
TEST_F(SameNamedProjectsTest, OpeningTheOtherFoldersFileMakesItTheOnlyActiveProject) {
  const std::string anna = dir_ + "/anna", bob = dir_ + "/bob";
  struct Case {
    const char* name;
    bool editFirst;
    const char* answer;  // to "Save changes to project ...?"
    bool secondOpens;
  };
  for (const Case& c : {Case{"unchanged", false, "Cancel", true}, Case{"edited, not saved", true, "No", true},
                        Case{"edited, saved", true, "Yes", true}, Case{"edited, cancelled", true, "Cancel", false}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(anna);
    fs::remove_all(bob);
    fs::create_directories(anna);
    fs::create_directories(bob);
    SavedRepoTestProject(anna + "/Shop.vlz", "Anna");
    SavedRepoTestProject(bob + "/Shop.vlz", "Bob");
    window_->OpenProject(anna + "/Shop.vlz");
    ASSERT_NE(Active(), nullptr);
    if (c.editFirst) Active()->SetProjectName("Anna edited");
    BoxAnswer = c.answer;
    window_->OpenProject(bob + "/Shop.vlz");
    ASSERT_NE(Active(), nullptr);
    const std::string expected = c.secondOpens ? bob : anna;
    EXPECT_EQ(Active()->FileName(), fs::path(expected + "/Shop.vlz"));
    EXPECT_EQ(Active()->ProjectName(), c.secondOpens ? "Bob" : "Anna edited");
    EXPECT_EQ(AppContext().ActiveProject, Active());
    EXPECT_TRUE(window_->windowTitle().contains(ToQString(expected))) << FromQString(window_->windowTitle());
    // Bob's file is never written by closing Anna's project.
    EXPECT_NE(ReadBytes(bob + "/Shop.vlz").find("Bob"), std::string::npos);
    Active()->Close();
  }
}

INSTANTIATE_TEST_SUITE_P(, RepositoryCommandsTest, ::testing::Values(TRepoBackend::SQLite, TRepoBackend::PostgreSQL),
                         RepoBackendName);

}  // namespace
