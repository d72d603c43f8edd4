// The repository windows driven as a user drives them, on an SQLite
// repository in the test's folder and on a scratch database of the live
// PostgreSQL server: what they refuse, what they write to the repository and
// the settings, and which buttons they offer.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "project/zVersions.h"
#include "repository/zRepositorySettings.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "repository/zRepositoryMerger.h"
#include "ui/dialogs/frmAddProjectToRepository.h"
#include "ui/dialogs/framDifferences.h"
#include "ui/dialogs/frmCommitChanges.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zSecretHooks.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmRepositoryLogIn.h"
#include "ui/dialogs/frmRepositoryProjects.h"
#include "ui/dialogs/frmSetupRepositoryDatabaseConnection.h"
#include "ui/dialogs/zRepositoryRowsTable.h"
#include "ui/dialogs/zRepositoryWindowRules.h"
#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"
#include "utils/zScopeExit.h"
#include "zFixedMetricsCanvas.h"
#include "zGridPixels.h"
#include "zRepositoryWindowsSupport.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Window tests that look for what the windows said.
class RepositoryUiTest : public UiTest {
protected:
  bool Logged(const std::string& text) const {
    return std::find(prompter_.Log.begin(), prompter_.Log.end(), text) != prompter_.Log.end();
  }
  // What the windows said and asked, without their progress lines.
  std::vector<std::string> Said() const {
    std::vector<std::string> said;
    std::copy_if(prompter_.Log.begin(), prompter_.Log.end(), std::back_inserter(said), [](const std::string& line) {
      return line.rfind("Progress:", 0) != 0 && line != "Hide progress";
    });
    return said;
  }
};

class RepositoryWindowsTest : public RepositoryUiTest, public ::testing::WithParamInterface<TRepoBackend> {
protected:
  void SetUp() override {
    RepositoryUiTest::SetUp();
    MakeRepoWindowsDb(GetParam(), dir_, db_);
  }
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    project_.reset();
    db_.reset();
    RepositoryUiTest::TearDown();
  }

  TShippedTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::unique_ptr<TRepoWindowsDb> db_;
  std::unique_ptr<TVELProject> project_;
};

TEST_P(RepositoryWindowsTest, LogInRefusesWhatTheRepositoryRefusesAndRemembersTheUser) {
  db_->AddUser("erin", "pw1", "UPDPRJ=1");
  auto repository = db_->Open();
  std::vector<std::string> errorsSeen;
  bool stayedOpen = false;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormRepositoryLogIn&>(dialog);
    EXPECT_EQ(form.height(), TFormRepositoryLogIn::kDesignedHeight);
    EXPECT_FALSE(form.lInfo->text().contains(QStringLiteral("admin")));
    ExpectCaptionsFit(form);
    Screenshot(form);
    form.eUserName->setText(QStringLiteral("  "));
    form.done(mrOK);
    form.eUserName->setText(QStringLiteral("erin"));
    form.ePassword->setText(QStringLiteral("wrong"));
    form.done(mrOK);
    stayedOpen = form.isVisible();
    form.ePassword->setText(QStringLiteral("pw1"));
    form.done(mrOK);
  });
  EXPECT_TRUE(ShowRepositoryLogIn(*repository));
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(Logged("Error: User name required."));
  EXPECT_TRUE(Logged("Error: Invalid user name/password combination."));
  EXPECT_EQ(repository->UserName, "erin");
  EXPECT_FALSE(repository->IsConnected());
  EXPECT_EQ(ReadRegistryString(RepositoryLogInKey(), "RepositoryUserName", ""), "erin");
  // Logged in: nobody is asked again.
  OnModal([](QDialog&) { ADD_FAILURE() << "asked again"; });
  EXPECT_TRUE(ShowRepositoryLogIn(*repository));
}

TEST_P(RepositoryWindowsTest, ChangedPasswordPassesTheWindowsAndTheRepositorysRules) {
  db_->AddUser("erin", "pw1", "UPDPRJ=1");
  auto repository = db_->Open("erin", "pw1");
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormChangePassword&>(dialog);
    ExpectCaptionsFit(form);
    Screenshot(form);
    for (const auto& [typed, confirmed] : std::vector<std::pair<const char*, const char*>>{
             {" abc", " abc"}, {"abcd", "abce"}, {"ab", "ab"}, {"s3cret", "s3cret"}}) {
      form.eNewPassword->setText(QString::fromUtf8(typed));
      form.eConfirmPassword->setText(QString::fromUtf8(confirmed));
      form.done(mrOK);
    }
  });
  ShowChangePassword(*repository);
  EXPECT_TRUE(Logged("Error: Spaces not allowed in password."));
  EXPECT_TRUE(Logged("Error: Confirmed password differs from new password."));
  EXPECT_TRUE(Logged("Error: Number of characters of password may not be less than 3."));
  auto again = db_->Open();
  again->Connect();
  EXPECT_THROW(again->LogIn("erin", "pw1"), EVELError);
  EXPECT_NO_THROW(again->LogIn("erin", "s3cret"));
  again->Disconnect();
}

TEST_P(RepositoryWindowsTest, ProjectsWindowOpensDeletesAndRefuses) {
  project_ = SavedRepoTestProject(db_->Working + "/Open.vlz", "Open");
  db_->AddProjectVersions("Open.vlz", RepositoryProjectText(*project_), 1);
  project_->SetProjectName("Edited");
  db_->AddProjectVersions("Edited.vlz", RepositoryProjectText(*project_), 2);
  project_->SetProjectName("Missing");
  db_->AddProjectVersions("Missing.vlz", RepositoryProjectText(*project_), 1);
  // A local copy of version 1 with uncommitted edits, while the repository is at 2.
  WriteBytes(db_->Working + "/Edited.vlz",
             "<REPOSITORYVERSIONNUMBER>1</REPOSITORYVERSIONNUMBER><REPOSITORYPROJECTCHANGED>1</REPOSITORYPROJECTCHANGED>");
  AppContext().ActiveProject = project_.get();
  db_->AddUser("reader", "pw1", "UPDPRJ=1");
  db_->AddUser("boss", "pw1", "DELPRJ=1;UPDPRJ=1");

  auto select = [](TFormRepositoryProjects& form, const char* fileName) {
    for (int row = 0; row < form.Grid->rowCount(); ++row)
      if (form.Grid->item(row, 1)->text() == QString::fromUtf8(fileName)) form.Grid->setCurrentCell(row, 0);
  };
  auto reader = db_->Open("reader", "pw1");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormRepositoryProjects&>(dialog);
    EXPECT_FALSE(form.bDeleteProject->isEnabled());
    EXPECT_EQ(form.Grid->rowCount(), 3);
    ExpectCaptionsFit(form);
    Screenshot(form);
    form.Grid->setCurrentCell(-1, -1);
    QTest::mouseClick(form.bOpenProject, Qt::LeftButton);
    select(form, "Edited.vlz");
    prompter_.Answer = mrNo;
    QTest::mouseClick(form.bOpenProject, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    select(form, "Missing.vlz");
    QTest::mouseClick(form.bOpenProject, Qt::LeftButton);
  });
  EXPECT_EQ(ShowRepositoryProjects(*reader), "Missing.vlz");
  EXPECT_TRUE(Logged("Error: No project selected."));
  EXPECT_TRUE(Logged("Confirm: The project you are about to open has been edited locally. Do you want to overwrite "
                     "the local changes?"));
  EXPECT_EQ(std::count_if(prompter_.Log.begin(), prompter_.Log.end(),
                          [](const std::string& line) { return line.rfind("Confirm:", 0) == 0; }),
            1);

  prompter_.Log.clear();
  prompter_.Answer = mrYes;
  auto boss = db_->Open("boss", "pw1");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormRepositoryProjects&>(dialog);
    EXPECT_TRUE(form.bDeleteProject->isEnabled());
    select(form, "Open.vlz");
    QTest::mouseClick(form.bDeleteProject, Qt::LeftButton);
    select(form, "Missing.vlz");
    QTest::mouseClick(form.bDeleteProject, Qt::LeftButton);
    EXPECT_EQ(form.Grid->rowCount(), 2);
    form.done(mrCancel);
  });
  EXPECT_EQ(ShowRepositoryProjects(*boss), "");
  // The open project is refused before any question.
  EXPECT_TRUE(Logged("Error: The project you want to delete is your active project. Please close your project "
                     "before deleting it from the repository."));
  std::vector<std::string> questions;
  std::copy_if(prompter_.Log.begin(), prompter_.Log.end(), std::back_inserter(questions),
               [](const std::string& line) { return line.rfind("Confirm:", 0) == 0; });
  EXPECT_EQ(questions, std::vector<std::string>{
                           "Confirm: Are you sure you want to delete project \"Missing\" (file name: \"Missing.vlz\")?"});
  EXPECT_EQ(db_->Column("select projectfilename from vlzrepo_projects order by projectfilename"),
            "Edited.vlz,Open.vlz");
}

TEST_P(RepositoryWindowsTest, HistoryComparesRollsBackAndDeletesVersions) {
  project_ = SavedRepoTestProject(db_->Working + "/Shop.vlz");
  db_->AddProjectVersions("Shop.vlz", RepositoryProjectText(*project_), 7);
  db_->AddUser("reader", "pw1", "UPDPRJ=1", "Read");
  db_->AddUser("viewer", "pw1", "OPENPRJ=1", "Read");

  auto byVersion = [](TFormRepositoryProjectHistory& form, int version) {
    for (int row = 0; row < form.Grid->rowCount(); ++row)
      if (form.Grid->item(row, 0)->data(Qt::DisplayRole).toLongLong() == version) form.Grid->setCurrentCell(row, 0);
  };
  auto admin = db_->Open("admin");
  OnModal([&](QDialog& dialog) {
    if (auto* compare = dynamic_cast<TFormCompareRepositoryProjectVersions*>(&dialog)) {
      EXPECT_EQ(compare->eVersionNumber->minimum(), 1);
      EXPECT_EQ(compare->eVersionNumber->maximum(), 7);
      EXPECT_FALSE(compare->eVersionNumber->isEnabled());
      EXPECT_EQ(compare->GetChosenVersion(), 4);
      ExpectCaptionsFit(*compare);
      Screenshot(*compare, "versions");
      compare->done(mrOK);
      return;
    }
    if (dialog.objectName() == QStringLiteral("FormCompareDifferences")) {
      auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("bOK"));
      EXPECT_EQ(ok->text(), QStringLiteral("&Close"));
      EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("bCancel"))->isVisible());
      auto* panel = dialog.findChild<TVELDifferencesPanel*>(QStringLiteral("Panel"));
      EXPECT_FALSE(panel->IsSelectionVisible());
      EXPECT_FALSE(panel->IsActionVisible());
      // Both versions are on SQLite: views, no procedures, no sequences; domains always.
      TVELDifferencesGrid* results = panel->ResultsGrid();
      EXPECT_TRUE(results->GetFilterButton(5)->isVisibleTo(&dialog));
      EXPECT_FALSE(results->GetFilterButton(6)->isVisibleTo(&dialog));
      EXPECT_TRUE(results->GetFilterButton(7)->isVisibleTo(&dialog));
      EXPECT_FALSE(results->GetFilterButton(8)->isVisibleTo(&dialog));
      Screenshot(dialog, "compare");
      dialog.done(mrOK);
      return;
    }
    auto& form = dynamic_cast<TFormRepositoryProjectHistory&>(dialog);
    EXPECT_EQ(form.Grid->rowCount(), 7);
    ExpectCaptionsFit(form);
    Screenshot(form);
    form.Grid->setCurrentCell(-1, -1);
    QTest::mouseClick(form.bDifferences, Qt::LeftButton);
    byVersion(form, 5);
    QTest::mouseClick(form.bDifferences, Qt::LeftButton);
    byVersion(form, 7);
    QTest::mouseClick(form.bRollBack, Qt::LeftButton);
    QTest::mouseClick(form.bDeleteProjectVersion, Qt::LeftButton);
    byVersion(form, 3);
    QTest::mouseClick(form.bRollBack, Qt::LeftButton);
    EXPECT_EQ(form.Grid->rowCount(), 8);
    byVersion(form, 1);
    QTest::mouseClick(form.bDeleteProjectVersion, Qt::LeftButton);
    form.done(mrCancel);
  });
  prompter_.Answer = mrYes;
  ShowRepositoryProjectHistory(*admin, "Shop.vlz");
  EXPECT_TRUE(Logged("Error: Please select a project version first."));
  EXPECT_TRUE(Logged("Error: Selected version is already the most recent version."));
  EXPECT_TRUE(Logged("Error: You can't delete the selected version because it is the most recent version."));
  EXPECT_TRUE(Logged("Info: Project rollback was successful."));
  EXPECT_EQ(db_->Column("select versionnumber from vlzrepo_projectversions order by versionnumber"),
            "2,3,4,5,6,7,8");
  EXPECT_EQ(db_->Column("select changecomment from vlzrepo_projectversions where versionnumber=8"), "change 3");

  // UPDPRJ with "Read": no roll back, no delete, yet the comment is stored.
  auto reader = db_->Open("reader", "pw1");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormRepositoryProjectHistory&>(dialog);
    EXPECT_FALSE(form.bRollBack->isEnabled());
    EXPECT_FALSE(form.bDeleteProjectVersion->isEnabled());
    EXPECT_FALSE(form.memComments->isReadOnly());
    form.memComments->setFocus();
    form.memComments->setPlainText(QStringLiteral("reviewed"));
    form.Grid->setFocus();
    QApplication::processEvents();
    form.done(mrCancel);
  });
  ShowRepositoryProjectHistory(*reader, "Shop.vlz");
  EXPECT_EQ(db_->Column("select changecomment from vlzrepo_projectversions where versionnumber=8"), "reviewed");

  auto viewer = db_->Open("viewer", "pw1");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormRepositoryProjectHistory&>(dialog);
    EXPECT_TRUE(form.memComments->isReadOnly());
    EXPECT_FALSE(form.bRollBack->isEnabled());
    form.done(mrCancel);
  });
  ShowRepositoryProjectHistory(*viewer, "Shop.vlz");
}

TEST_P(RepositoryWindowsTest, AddingTakesOnlyAProjectOfTheWorkingFolderAndAsksAboutArchivedVersions) {
  db_->AddUser("nobody", "pw1", "UPDPRJ=1");
  project_ = SavedRepoTestProject(db_->Working + "/Shop.vlz");
  AppContext().ActiveProject = project_.get();
  auto nobody = db_->Open("nobody", "pw1");
  EXPECT_THROW(
      try { AddActiveProjectToRepository(*nobody); } catch (const EVELError& error) {
        EXPECT_STREQ(error.what(),
                     "Insufficient rights to add a project. Please contact the repository administrator.");
        throw;
      },
      EVELError);

  for (int i = 0; i < 2; ++i) project_->Versions.Add(project_->Versions.NewVersionInfo());
  auto admin = db_->Open("admin");
  const auto addWith = [&](const char* name, const char* fileName) {
    OnModal([name, fileName](QDialog& dialog) {
      auto& form = dynamic_cast<TFormAddProjectToRepository&>(dialog);
      EXPECT_EQ(form.eProjectFileName->text(), QStringLiteral("Shop.vlz"));
      form.eProjectName->setText(QString::fromUtf8(name));
      form.eProjectFileName->setText(QString::fromUtf8(fileName));
      form.done(mrOK);
      if (form.isVisible()) form.done(mrCancel);
    });
    return AddActiveProjectToRepository(*admin);
  };
  EXPECT_EQ(addWith("", "Shop.vlz"), "");
  EXPECT_TRUE(Logged("Error: A project name is required."));
  EXPECT_EQ(addWith("Shop", "a.txt"), "");
  EXPECT_TRUE(Logged("Error: File name must end with \".vlz\"."));
  // No to the archived versions' question adds nothing.
  prompter_.Log.clear();
  prompter_.Answer = mrNo;
  EXPECT_EQ(addWith("Shop", "Shop.vlz"), "");
  EXPECT_EQ(prompter_.Log, std::vector<std::string>{"Confirm: Your active project will be added to the repository. "
                                                    "Continue?"});
  EXPECT_EQ(db_->Column("select projectfilename from vlzrepo_projects"), "");
  prompter_.Answer = mrYes;
  EXPECT_EQ(addWith("Shop", "Shop.vlz"), "Shop.vlz");
  EXPECT_TRUE(Logged("Confirm: You have 2 archived versions in your project. Those archived versions will be "
                     "removed. Continue?"));
  EXPECT_TRUE(Logged("Info: Active project has been added to the repository."));
  EXPECT_EQ(ArchivedVersionCount(*project_), 0);
  EXPECT_EQ(db_->Column("select projectfilename from vlzrepo_projects"), "Shop.vlz");
}

TEST_P(RepositoryWindowsTest, ClearingOnesOwnLockAsksAndAnotherUsersLockIsRefused) {
  project_ = SavedRepoTestProject(db_->Working + "/Mine.vlz", "Mine");
  for (const char* name : {"Mine", "Theirs", "Free"}) {
    project_->SetProjectName(name);
    db_->AddProjectVersions(std::string(name) + ".vlz", RepositoryProjectText(*project_), 1);
  }
  db_->AddUser("anna", "pw1", "UPDPRJ=1");
  db_->Exec("update vlzrepo_projects set lockedby='anna' where projectfilename='Mine.vlz'");
  db_->Exec("update vlzrepo_projects set lockedby='bert' where projectfilename='Theirs.vlz'");
  const auto lockOf = [this](const char* fileName) {
    return db_->Column("select lockedby from vlzrepo_projects where projectfilename=:f", {{"f", fileName}});
  };

  auto anna = db_->Open("anna", "pw1");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormRepositoryProjects&>(dialog);
    EXPECT_TRUE(form.Grid->actions().contains(form.acClearOwnLock));
    EXPECT_TRUE(form.acClearOwnLock->isEnabled());
    ExpectCaptionsFit(form);
    Screenshot(form, "locks");
    const auto clear = [&form](const char* fileName) {
      for (int row = 0; row < form.Grid->rowCount(); ++row)
        if (form.Grid->item(row, 1)->text() == QString::fromUtf8(fileName)) {
          form.Grid->setCurrentCell(row, 0);
          EXPECT_EQ(form.Grid->item(row, 5)->text().toStdString(), fileName == std::string("Mine.vlz") ? "anna"
                                                                   : fileName == std::string("Theirs.vlz") ? "bert"
                                                                                                           : "");
        }
      form.acClearOwnLock->trigger();
    };
    clear("Theirs.vlz");
    clear("Free.vlz");
    prompter_.Answer = mrNo;
    clear("Mine.vlz");
    EXPECT_EQ(lockOf("Mine.vlz"), "anna");
    prompter_.Answer = mrYes;
    clear("Mine.vlz");
    form.done(mrCancel);
  });
  ShowRepositoryProjects(*anna);
  EXPECT_EQ(lockOf("Mine.vlz"), "");
  EXPECT_EQ(lockOf("Theirs.vlz"), "bert");
  const std::string question = "Confirm: Project \"Mine.vlz\" is locked under your name, by a commit that did not "
                               "finish or by one still running in another window, which would lose its lock. Do you "
                               "want to clear the lock?";
  EXPECT_EQ(Said(), (std::vector<std::string>{
                               "Error: Project \"Theirs.vlz\" is locked by user \"bert\"; only that user or the "
                               "repository administrator can clear the lock.",
                               "Info: Project \"Free.vlz\" is not locked.", question, question,
                               "Info: The lock of project \"Mine.vlz\" was cleared."}));
}

INSTANTIATE_TEST_SUITE_P(, RepositoryWindowsTest, ::testing::Values(TRepoBackend::SQLite, TRepoBackend::PostgreSQL),
                         RepoBackendName);

// A repository database that refuses writes, here a PostgreSQL database
// that is read-only for new sessions, as a standby server is.
class RepositoryReadOnlyWindowsTest : public RepositoryUiTest {
protected:
  void SetUp() override {
    RepositoryUiTest::SetUp();
    MakeRepoWindowsDb(TRepoBackend::PostgreSQL, dir_, db_);
  }
  void TearDown() override {
    project_.reset();
    db_.reset();
    RepositoryUiTest::TearDown();
  }

  TShippedTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::unique_ptr<TRepoWindowsDb> db_;
  std::unique_ptr<TVELProject> project_;
};

TEST_F(RepositoryReadOnlyWindowsTest, LogInSaysSoAndTheWindowsOfferNoWrites) {
  project_ = SavedRepoTestProject(db_->Working + "/Shop.vlz");
  db_->AddProjectVersions("Shop.vlz", RepositoryProjectText(*project_), 2);
  db_->AddUser("anna", "pw1", "DELPRJ=1;UPDPRJ=1");
  db_->Exec("alter database \"" + db_->Settings.GetValue("DATABASENAME") +
            "\" set default_transaction_read_only = on");

  auto anna = db_->Open();
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormRepositoryLogIn&>(dialog);
    form.eUserName->setText(QStringLiteral("anna"));
    form.ePassword->setText(QStringLiteral("pw1"));
    form.done(mrOK);
  });
  ASSERT_TRUE(ShowRepositoryLogIn(*anna));
  ASSERT_TRUE(anna->IsReadOnly());
  EXPECT_EQ(Said(), std::vector<std::string>{"Info: " + anna->ReadOnlyMessage()});

  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormRepositoryProjects&>(dialog);
    EXPECT_EQ(form.Grid->rowCount(), 1);
    EXPECT_FALSE(form.bDeleteProject->isEnabled());
    EXPECT_FALSE(form.acClearOwnLock->isEnabled());
    Screenshot(form, "read-only");
    form.done(mrCancel);
  });
  ShowRepositoryProjects(*anna);
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormRepositoryProjectHistory&>(dialog);
    EXPECT_EQ(form.Grid->rowCount(), 2);
    EXPECT_FALSE(form.bRollBack->isEnabled());
    EXPECT_FALSE(form.bDeleteProjectVersion->isEnabled());
    EXPECT_TRUE(form.memComments->isReadOnly());
    form.done(mrCancel);
  });
  ShowRepositoryProjectHistory(*anna, "Shop.vlz");
  EXPECT_EQ(Said().size(), 1u);
}

}  // namespace

namespace {

// A change list with one hard conflict on table "T" and one plain change.
class CommitWindowsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    auto conflict = std::make_unique<TVELRepositoryMergeChange>();
    conflict->SetName("T");
    conflict->ChangeDescription = "Edited object";
    conflict->ConflictDescription = "Changed locally and in the repository";
    conflict->ConflictType = 1;
    conflict->HardConflict = true;
    changes_.Add(std::move(conflict));
    auto plain = std::make_unique<TVELRepositoryMergeChange>();
    plain->SetName("U");
    plain->ChangeDescription = "New object";
    changes_.Add(std::move(plain));
    previous_ = InstallCommitWindows(&windows_);
  }
  void TearDown() override {
    InstallCommitWindows(previous_);
    UiTest::TearDown();
  }
  TVELRepositoryMergeChange& Conflict() { return *changes_.GetChange(0); }

  TVELRepository repository_;
  TVELRepositoryMerger merger_{repository_};
  TVELRepositoryChangesList changes_;
  TVELQtCommitWindows windows_;
  IVELCommitWindows* previous_ = nullptr;
};

TEST_F(CommitWindowsTest, CommitWaitsForEveryConflictsResolutionAndKeepsChosenOnes) {
  std::string comment = "typed before";
  int shown = 0;
  OnModal([&](QDialog& dialog) {
    if (auto* resolve = dynamic_cast<TFormResolveRepositoryConflicts*>(&dialog)) {
      ++shown;
      if (shown == 1) {
        EXPECT_EQ(resolve->Grid->NodeCount(), 1);
        ExpectCaptionsFit(*resolve);
        Screenshot(*resolve, "resolve");
        resolve->done(mrOK);
        EXPECT_TRUE(resolve->isVisible());
        QTest::mouseClick(resolve->bKeepAllLocal, Qt::LeftButton);
        resolve->done(mrCancel);
      } else {
        EXPECT_EQ(Conflict().ConflictResolution, kKeepLocalVersion);
        QTest::mouseClick(resolve->bKeepAllRepository, Qt::LeftButton);
        resolve->done(mrOK);
      }
      return;
    }
    auto& form = dynamic_cast<TFormCommitChanges&>(dialog);
    EXPECT_EQ(form.memChangeComment->toPlainText(), QStringLiteral("typed before"));
    EXPECT_FALSE(form.bOK->isEnabled());
    EXPECT_TRUE(form.bResolveConflicts->isEnabled());
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bResolveConflicts, Qt::LeftButton);
    EXPECT_FALSE(form.bOK->isEnabled());
    QTest::mouseClick(form.bResolveConflicts, Qt::LeftButton);
    EXPECT_TRUE(form.bOK->isEnabled());
    EXPECT_FALSE(form.bResolveConflicts->isEnabled());
    form.memChangeComment->setPlainText(QStringLiteral("merged T"));
    form.done(mrOK);
  });
  EXPECT_TRUE(CommitWindows().ShowCommitChanges(changes_, merger_, comment));
  EXPECT_EQ(std::count(prompter_.Log.begin(), prompter_.Log.end(),
                       "Error: You did not choose a resolution for all conflicts yet."),
            1);
  EXPECT_EQ(Conflict().ConflictResolution, kKeepRepositoryVersion);
  EXPECT_EQ(comment, "merged T");
}

TEST_F(CommitWindowsTest, ConflictDetailsColourUnfocusedLinesAndScrollTogether) {
  using S = TVELDifferenceStatus;
  Conflict().LeftName = "Table \"T\"";
  Conflict().RightName = "Table \"T\" (repository)";
  Conflict().Details = {
      {"CREATE TABLE T (", "CREATE TABLE T (", S::Unchanged},
      {"  a <BOLD>BIGINT</BOLD>", "  a <BOLD>INTEGER</BOLD>", S::Changed},
      {"  b INTEGER", "  b INTEGER", S::Changed},
  };
  for (int i = 0; i < 60; ++i) Conflict().Details.push_back({std::string(200, 'x'), std::string(200, 'x'), S::Unchanged});
  const QColor navy(0x00, 0x00, 0x80);
  const QColor lightBlue(0xDB, 0xF1, 0xF3);
  bool detailsShown = false;
  OnModal([&](QDialog& dialog) {
    if (auto* resolve = dynamic_cast<TFormResolveRepositoryConflicts*>(&dialog)) {
      EXPECT_TRUE(resolve->bConflictDetails->isEnabled());
      resolve->Grid->SelectObject(&Conflict());
      QTest::mouseClick(resolve->bConflictDetails, Qt::LeftButton);
      resolve->done(mrCancel);
      return;
    }
    auto& details = dynamic_cast<TFormRepositoryConflictDetails&>(dialog);
    detailsShown = true;
    EXPECT_EQ(details.windowTitle(), QStringLiteral("Conflict details"));
    EXPECT_EQ(details.lLeft->text(), QStringLiteral("Table \"T\""));
    EXPECT_EQ(details.lRight->text(), QStringLiteral("Table \"T\" (repository)"));
    EXPECT_EQ(details.bOK->text(), QStringLiteral("Close"));
    EXPECT_FALSE(details.bCancel->isVisible());
    ASSERT_EQ(details.LeftGrid->NodeCount(), 63);
    EXPECT_EQ(details.StatusGrid->NodeCount(), 63);
    EXPECT_EQ(details.RightGrid->NodeCount(), 63);
    // The widest line sets both columns.
    EXPECT_EQ(details.LeftGrid->View()->columnWidth(0), 1600);
    EXPECT_EQ(details.RightGrid->View()->columnWidth(0), 1600);

    // Row 2 is focused; row 1 is a changed line like it, and only it is coloured.
    for (TVELConflictDetailsGrid* grid : {details.LeftGrid, details.RightGrid}) {
      grid->View()->setCurrentIndex(grid->View()->model()->index(2, 0));
      const QImage unfocused = GridRowImage(*grid, 1);
      EXPECT_TRUE(ImageHasColour(unfocused, lightBlue)) << grid->Side;
      EXPECT_TRUE(ImageHasColour(unfocused, navy, kSmoothedTextTolerance)) << grid->Side;
      EXPECT_FALSE(ImageHasColour(GridRowImage(*grid, 2), lightBlue)) << grid->Side;
      EXPECT_FALSE(ImageHasColour(GridRowImage(*grid, 0), lightBlue)) << grid->Side;
    }
    Screenshot(details);

    details.LeftGrid->SetOffsetY(120);
    EXPECT_EQ(details.RightGrid->OffsetY(), 120);
    EXPECT_EQ(details.StatusGrid->OffsetY(), 120);
    details.RightGrid->SetOffsetX(300);
    details.RightGrid->SetOffsetY(40);
    EXPECT_EQ(details.LeftGrid->OffsetX(), 300);
    EXPECT_EQ(details.LeftGrid->OffsetY(), 40);
    EXPECT_EQ(details.StatusGrid->OffsetY(), 40);
    details.StatusGrid->SetOffsetY(200);
    EXPECT_EQ(details.LeftGrid->OffsetY(), 200);
    EXPECT_EQ(details.RightGrid->OffsetY(), 200);
    details.done(mrOK);
  });
  CommitWindows().ShowResolveConflicts(changes_, merger_);
  EXPECT_TRUE(detailsShown);
}

}  // namespace

namespace {

class RepositoryConnectionTest : public RepositoryUiTest {
protected:
  void SetUp() override {
    RepositoryUiTest::SetUp();
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    catalogue_ = std::make_unique<TTargetDatabases>();
    AppContext().TargetDatabases = catalogue_.get();
  }
  void TearDown() override {
    TVELSecretHooks::Uninstall();
    AppContext().TargetDatabases = nullptr;
    AppContext().SetDataRootOverride("");
    RepositoryUiTest::TearDown();
  }
  // OK on PostgreSQL with the password; true when the window closed.
  bool SetUpPostgreSQL(const std::string& password) {
    OnModal([this, password](QDialog& dialog) {
      auto& form = dynamic_cast<TFormSetupRepositoryDatabaseConnection&>(dialog);
      form.Frame->SetDbId("postgresql9");
      TVELSettingsList values;
      for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
               {"HOST", "127.0.0.1"}, {"PORT", "56221"}, {"DATABASENAME", "repo"}, {"USERNAME", "erin"},
               {"PASSWORD", password}})
        values.SetValue(key, value);
      form.Frame->LoadParameters(values);
      form.eWorkingFolder->setText(ToQString(dir_));
      form.done(mrOK);
      if (form.isVisible()) form.done(mrCancel);
    });
    TVELSettingsList list;
    return ShowRepositorySetup(list);
  }
  std::string EveryFileOfTheTest() const {
    std::string bytes;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      if (entry.is_regular_file()) bytes += ReadBytes(entry.path());
    return bytes;
  }

  std::unique_ptr<TTargetDatabases> catalogue_;
  std::map<std::string, std::string> keychain_;
};

TEST_F(RepositoryConnectionTest, PasswordGoesToTheKeychainAndComesBackWithTheSettings) {
  TVELSecretHooks hooks(std::make_unique<TMapSecretBackend>(keychain_));
  hooks.Install();
  ASSERT_TRUE(SetUpPostgreSQL("s3cret"));
  EXPECT_EQ(ReadRegistryString(RepositoryDatabaseKey(), "DBID", ""), "postgresql9");
  EXPECT_EQ(ReadRegistryString(RepositoryDatabaseKey(), "HOST", ""), "127.0.0.1");
  EXPECT_EQ(ReadRegistryString(RepositoryDatabaseKey(), "WORKINGFOLDER", ""), dir_);
  EXPECT_EQ(EveryFileOfTheTest().find("s3cret"), std::string::npos);
  EXPECT_EQ(keychain_.size(), 1u);
  EXPECT_EQ(keychain_.begin()->second, "s3cret");
  TVELSettingsList loaded;
  LoadRepositorySettings(loaded);
  EXPECT_EQ(loaded.GetValue("DBID"), "postgresql9");
  EXPECT_EQ(loaded.GetValue("PASSWORD"), "s3cret");
  for (const std::string& line : prompter_.Log) EXPECT_EQ(line.find("could not be saved"), std::string::npos);
  // An empty password forgets the kept one.
  ASSERT_TRUE(SetUpPostgreSQL(""));
  EXPECT_TRUE(keychain_.empty());
}

TEST_F(RepositoryConnectionTest, ARefusingKeychainKeepsThePasswordForTheRunAndSaysSo) {
  TVELSecretHooks hooks(std::make_unique<TMapSecretBackend>(keychain_, true));
  hooks.Install();
  ASSERT_TRUE(SetUpPostgreSQL("s3cret"));
  EXPECT_TRUE(std::find(prompter_.Log.begin(), prompter_.Log.end(),
                        "Info: The password could not be saved in the system keychain and will be forgotten when the "
                        "program ends.") != prompter_.Log.end());
  TVELSettingsList loaded;
  LoadRepositorySettings(loaded);
  EXPECT_EQ(loaded.GetValue("PASSWORD"), "s3cret");
  EXPECT_EQ(EveryFileOfTheTest().find("s3cret"), std::string::npos);
}

TEST_F(RepositoryConnectionTest, AMissingListOfDatabaseTypesShowsItsFileError) {
  const std::string root = dir_ + "/root/";
  fs::create_directories(root);
  fs::copy(SourceDir() + "/data/definitions", root + "definitions", fs::copy_options::recursive);
  fs::remove(root + "definitions/repositorydatabases.txt");
  AppContext().SetDataRootOverride(root);
  bool shown = false;
  OnModal([&shown](QDialog& dialog) {
    shown = true;
    dialog.done(mrCancel);
  });
  TVELSettingsList list;
  EXPECT_FALSE(Guarded([&] { ShowRepositorySetup(list); }));
  EXPECT_FALSE(shown);
  ASSERT_FALSE(prompter_.Log.empty());
  EXPECT_NE(prompter_.Log.back().find("repositorydatabases.txt"), std::string::npos) << prompter_.Log.back();
}

// A local repository file the user names is the one stored and used; one
// that is not there is refused, by the test and by OK, with how to make it.
TEST_F(RepositoryConnectionTest, TheNamedLocalFileIsStoredAndAMissingOneSaysHowToMakeIt) {
  const std::string file = dir_ + "/team repository.sqlite3";
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSetupRepositoryDatabaseConnection&>(dialog);
    form.Frame->SetDbId(kBuiltinRepositoryId);
    TVELSettingsList values;
    values.SetValue("DATABASEFILE", file);
    form.Frame->LoadParameters(values);
    form.eWorkingFolder->setText(ToQString(dir_));
    form.Frame->bTestConnection->click();
    form.done(mrOK);
    EXPECT_TRUE(form.isVisible()) << "a missing file is not stored";
    const std::string command = "sqlite3 " + ShellQuoted(file) + " < " +
                                ShellQuoted(SourceDir() + "/data/localrepositoryschema/repository.sql");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    form.Frame->bTestConnection->click();
    form.done(mrOK);
    if (form.isVisible()) form.done(mrCancel);
  });
  TVELSettingsList list;
  EXPECT_TRUE(ShowRepositorySetup(list));
  const std::string missing = "Error: The repository database file \"" + file +
                              "\" does not exist. To make a repository there, run the program's repository script "
                              "on a new SQLite file:";
  EXPECT_EQ(std::count_if(prompter_.Log.begin(), prompter_.Log.end(),
                          [&](const std::string& line) { return line.starts_with(missing); }),
            2);
  EXPECT_EQ(std::count(prompter_.Log.begin(), prompter_.Log.end(), "Info: Connected successfully."), 1);
  EXPECT_EQ(ReadRegistryString(RepositoryDatabaseKey(), "DATABASEFILE", ""), file);
  TVELSettingsList loaded;
  LoadRepositorySettings(loaded);
  EXPECT_EQ(loaded.GetValue("DATABASEFILE"), file);
}

TEST_F(RepositoryConnectionTest, ConnectionWindowFillsTheLocalFileAndChecksTheWorkingFolder) {
  // The standard repository lives in the user's data folder: here one of the
  // test's own, where it is made first (OK refuses a file that is missing).
  const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
  const TScopeExit restore([&dataHome] {
    if (dataHome.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", dataHome);
  });
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir_ + "/data"));
  ASSERT_TRUE(PrepareLocalRepository());
  std::map<std::string, std::string> kept;
  AppContext().SecretStore = [&kept](std::string_view key, std::string_view name, std::string_view value) {
    kept[std::string(key) + "|" + std::string(name)] = std::string(value);
    return true;
  };
  TVELSettingsList list;
  OnModal([this](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSetupRepositoryDatabaseConnection&>(dialog);
    EXPECT_EQ(form.Frame->DbId(), "mssqlserver2005");
    EXPECT_FALSE(form.lRepositoryAdmin->isVisible());
    ExpectCaptionsFit(form);
    Screenshot(form);
    // The working folder's caption and its folder button stand inside their page.
    form.PageControl->setCurrentWidget(form.tsWorkingFolder);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* part : form.tsWorkingFolder->findChildren<QWidget*>()) {
      if (!part->isVisibleTo(form.tsWorkingFolder)) continue;
      const QRect placed(part->mapTo(form.tsWorkingFolder, QPoint(0, 0)), part->size());
      EXPECT_TRUE(form.tsWorkingFolder->rect().contains(placed)) << part->objectName().toStdString();
    }
    ExpectCaptionsFit(form);
    Screenshot(form, "working-folder");
    form.PageControl->setCurrentIndex(0);
    form.Frame->SetDbId(kBuiltinRepositoryId);
    TVELSettingsList values;
    form.Frame->LoadParameters(values);
    TVELSettingsList saved;
    form.Frame->SaveParameters(saved, true);
    EXPECT_EQ(saved.GetValue("DATABASEFILE"), FromSystemPath(LocalRepositoryFile()));
    for (const std::string& folder : {std::string(), dir_ + " ", dir_}) {
      form.eWorkingFolder->setText(ToQString(folder));
      form.done(mrOK);
    }
  });
  EXPECT_TRUE(ShowRepositorySetup(list));
  EXPECT_TRUE(Logged("Error: A working folder is required."));
  EXPECT_TRUE(Logged("Error: Working folder \"" + dir_ + " \" does not exist."));
  EXPECT_EQ(ReadRegistryString(RepositoryDatabaseKey(), "DBID", ""), kBuiltinRepositoryId);
  EXPECT_EQ(ReadRegistryString(RepositoryDatabaseKey(), "WORKINGFOLDER", ""), dir_);
  EXPECT_TRUE(kept.empty());
}

TEST_F(RepositoryConnectionTest, LocalRepositoryLogInShowsTheAdminHintInATallerWindow) {
  TVELRepository repository;
  repository.Settings.SetValue("DBID", kBuiltinRepositoryId);
  WriteRegistryString(RepositoryLogInKey(), "RepositoryUserName", "kept");
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormRepositoryLogIn&>(dialog);
    EXPECT_EQ(form.height(), TFormRepositoryLogIn::kDesignedHeight + 30);
    EXPECT_TRUE(form.lInfo->text().endsWith(
        QStringLiteral("for the standard (local) repository for evaluation purposes.")));
    EXPECT_EQ(form.eUserName->text(), QStringLiteral("kept"));
    Screenshot(form, "local");
    form.done(mrCancel);
  });
  EXPECT_FALSE(ShowRepositoryLogIn(repository));
}

}  // namespace
