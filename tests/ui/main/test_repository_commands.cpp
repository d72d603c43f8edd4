// The repository menu of the main window on an SQLite repository: setting up
// the connection, adding the open project, and fetching over local work.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "repository/zRepositorySettings.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/frmAddProjectToRepository.h"
#include "ui/dialogs/frmRepositoryLogIn.h"
#include "ui/dialogs/frmRepositoryProjects.h"
#include "ui/dialogs/frmSetupRepositoryDatabaseConnection.h"
#include "ui/dialogs/zRepositoryRowsTable.h"
#include "zMainWindowFixture.h"
#include "../dialogs/zRepositoryWindowsSupport.h"

namespace fs = std::filesystem;

namespace {

class RepositoryCommandsTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    db_ = std::make_unique<TRepoWindowsDb>(dir_);
    Extra = [this](QDialog& dialog) { return AnswerRepositoryWindow(dialog); };
  }
  void TearDown() override {
    Extra = nullptr;
    MainWindowFixture::TearDown();
    db_.reset();
  }
  bool AnswerRepositoryWindow(QDialog& dialog) {
    if (auto* setup = dynamic_cast<TFormSetupRepositoryDatabaseConnection*>(&dialog)) {
      setup->Frame->SetDbId("sqlite3");
      TVELSettingsList values;
      values.SetValue("DATABASEFILE", db_->Settings.GetValue("DATABASEFILE"));
      setup->Frame->LoadParameters(values);
      setup->eWorkingFolder->setText(ToQString(db_->Working));
      setup->done(mrOK);
      return true;
    }
    if (auto* logIn = dynamic_cast<TFormRepositoryLogIn*>(&dialog)) {
      logIn->eUserName->setText(QStringLiteral("admin"));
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

  std::unique_ptr<TRepoWindowsDb> db_;
};

constexpr const char* kOverwriteQuestion = "You may have made changes locally. Continue and overwrite the local changes?";

TEST_F(RepositoryCommandsTest, AddedProjectIsFetchedBackAndLaterFetchesAskOnlyOverLocalWork) {
  Run("Set up repository database connection...");
  EXPECT_EQ(window_->RepositorySettings().GetValue("DBID"), "sqlite3");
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

}  // namespace
