// The repository windows' decisions without a window: what they refuse, when
// a fetch asks before it overwrites the local copy, and an add that keeps the
// archived versions when the repository refuses the project.
#include <gtest/gtest.h>

#include <filesystem>

#include "project/zVersions.h"
#include "ui/dialogs/zRepositoryWindowRules.h"
#include "utils/zError.h"
#include "zFixedMetricsCanvas.h"
#include "zRepositoryWindowsSupport.h"
#include "zSampleScripts.h"

namespace fs = std::filesystem;

namespace {

std::string RefusalOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const EVELError& error) {
    return error.what();
  }
  return "";
}

class RepositoryRulesTest : public ::testing::Test {
protected:
  void SetUp() override { dir_ = MakeTestTempDir(); }
  void TearDown() override { fs::remove_all(dir_); }

  TShippedTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::string dir_;
};

TEST_F(RepositoryRulesTest, WindowEntriesAreRefusedWithTheirMessages) {
  const struct {
    std::function<void()> Check;
    std::string Message;
  } cases[] = {
      {[] { CheckRepositoryWorkingFolder(""); }, "A working folder is required."},
      {[] { CheckRepositoryWorkingFolder("  "); }, "A working folder is required."},
      {[this] { CheckRepositoryWorkingFolder(dir_ + " "); }, "Working folder \"" + dir_ + " \" does not exist."},
      {[this] { CheckRepositoryWorkingFolder(dir_); }, ""},
      {[] { CheckNewRepositoryPassword(" abc", " abc"); }, "Spaces not allowed in password."},
      {[] { CheckNewRepositoryPassword("abc\t", "abc\t"); }, "Spaces not allowed in password."},
      {[] { CheckNewRepositoryPassword("abc", "abd"); }, "Confirmed password differs from new password."},
      // Two characters pass here; the repository's own rule refuses them.
      {[] { CheckNewRepositoryPassword("ab", "ab"); }, ""},
      {[] { CheckAddProjectEntries(" ", "a.vlz"); }, "A project name is required."},
      {[] { CheckAddProjectEntries("Shop", " "); }, "A file name is required."},
      {[] { CheckAddProjectEntries("Shop", "a.txt"); }, "File name must end with \".vlz\"."},
      {[] { CheckAddProjectEntries("Shop", "vlz"); }, "File name must end with \".vlz\"."},
      {[] { CheckAddProjectEntries("Shop", "a.VLZ"); }, ""},
      {[] { CheckFetchedFileName("../x.vlz"); }, "Invalid project file name \"../x.vlz\"."},
      {[] { CheckFetchedFileName("sub/x.vlz"); }, "Invalid project file name \"sub/x.vlz\"."},
      {[] { CheckFetchedFileName("x.vlz"); }, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(c.Check), c.Message);
}

TEST_F(RepositoryRulesTest, OnlyAProjectInTheWorkingFolderThatIsNoRepositoryProjectCanBeAdded) {
  fs::create_directories(dir_ + "/work");
  fs::create_directories(dir_ + "/elsewhere");
  fs::create_directory_symlink(dir_ + "/work", dir_ + "/link");
  auto inside = SavedRepoTestProject(dir_ + "/work/a.vlz");
  auto outside = SavedRepoTestProject(dir_ + "/elsewhere/a.vlz");
  EXPECT_EQ(RefusalOf([&] { CheckProjectAddable(*inside, dir_ + "/work/"); }), "");
  // The same folder reached through a link or a "." is the same folder.
  EXPECT_EQ(RefusalOf([&] { CheckProjectAddable(*inside, dir_ + "/link/"); }), "");
  EXPECT_EQ(RefusalOf([&] { CheckProjectAddable(*inside, dir_ + "/./work"); }), "");
  EXPECT_EQ(RefusalOf([&] { CheckProjectAddable(*outside, dir_ + "/work/"); }),
            "Your active project is not saved in the \"working folder\". Please copy the project to the working "
            "folder (" + dir_ + "/work/) before adding it to the repository.");
  inside->Settings.RepositorySettings.SetValue("REPOSITORYVERSIONNUMBER", "2");
  EXPECT_EQ(RefusalOf([&] { CheckProjectAddable(*inside, dir_ + "/work/"); }).rfind(
                "The active project is already a repository project. If you want", 0),
            0u);
}

TEST_F(RepositoryRulesTest, GridAndCompareRules) {
  EXPECT_TRUE(ProjectStatusAsksBeforeOpen("Edited (Local and in repository)"));
  EXPECT_TRUE(ProjectStatusAsksBeforeOpen("edited locally"));
  EXPECT_FALSE(ProjectStatusAsksBeforeOpen("Missing"));
  EXPECT_FALSE(ProjectStatusAsksBeforeOpen("Old"));
  EXPECT_FALSE(ProjectStatusAsksBeforeOpen("Edit"));
  EXPECT_EQ(ChosenCompareVersion(5, true, 7), 4);
  EXPECT_EQ(ChosenCompareVersion(5, false, 7), 7);
  EXPECT_EQ(VersionCaption(4, "erin"), "Version 4 updated by erin");
  EXPECT_FALSE(NextSortAscending(2, 2, true));
  EXPECT_TRUE(NextSortAscending(2, 2, false));
  EXPECT_TRUE(NextSortAscending(1, 2, true));
  auto open = SavedRepoTestProject(dir_ + "/Shop.vlz");
  EXPECT_EQ(RefusalOf([&] { CheckRepositoryProjectDeletable("SHOP.vlz", open.get()); }),
            "The project you want to delete is your active project. Please close your project before deleting it "
            "from the repository.");
  EXPECT_EQ(RefusalOf([&] { CheckRepositoryProjectDeletable("Other.vlz", open.get()); }), "");
  EXPECT_EQ(RefusalOf([&] { CheckRepositoryProjectDeletable("Shop.vlz", nullptr); }), "");
}

// A fetch over the open project asks whenever local work would be lost: the
// repository moved on, the project has unsaved edits, or the saved file holds
// edits that were never committed.
TEST_F(RepositoryRulesTest, FetchAsksWheneverLocalWorkWouldBeLost) {
  TRepoWindowsDb db(dir_);
  auto original = SavedRepoTestProject(dir_ + "/Shop.vlz");
  db.AddProjectVersions("Shop.vlz", RepositoryProjectText(*original), 3);
  auto repository = db.Open("admin");
  auto fetched = [&] {
    int32_t version = 0;
    std::string text;
    repository->Connect();
    repository->GetLatestVersion("Shop.vlz", version, text);
    repository->Disconnect();
    auto project = std::make_unique<TVELProject>();
    project->Open(WriteFetchedProject(db.Working + "/", "Shop.vlz", text));
    return project;
  };
  auto unchanged = fetched();
  ASSERT_EQ(unchanged->GetRepositoryVersionNumber(), 3);
  EXPECT_FALSE(FetchAsksBeforeOverwrite(*unchanged, 3));
  EXPECT_TRUE(FetchAsksBeforeOverwrite(*unchanged, 4));
  unchanged.reset();

  auto unsaved = fetched();
  unsaved->SetProjectName("Edited");
  ASSERT_TRUE(unsaved->IsModified());
  EXPECT_TRUE(FetchAsksBeforeOverwrite(*unsaved, 3));
  // Saved but not committed: the file carries the mark.
  unsaved->Save();
  unsaved.reset();
  auto saved = std::make_unique<TVELProject>();
  saved->Open(db.Working + "/Shop.vlz");
  ASSERT_NE(ReadBytes(saved->FileName()).find("<REPOSITORYPROJECTCHANGED>"), std::string::npos);
  EXPECT_FALSE(saved->IsModified());
  EXPECT_TRUE(FetchAsksBeforeOverwrite(*saved, 3));
}

TEST_F(RepositoryRulesTest, FetchedTextIsWrittenWithALineBreakAndNeverOutsideTheWorkingFolder) {
  fs::create_directories(dir_ + "/work");
  const fs::path written = WriteFetchedProject(dir_ + "/work/", "Shop.vlz", "<varlo/>");
  EXPECT_EQ(written, fs::path(dir_ + "/work/Shop.vlz"));
  EXPECT_EQ(ReadBytes(written), "<varlo/>\r\n");
  EXPECT_THROW(WriteFetchedProject(dir_ + "/work/", "../x.vlz", "<varlo/>"), EVELError);
  EXPECT_FALSE(fs::exists(dir_ + "/x.vlz"));
}

// A refused add keeps the project's archived versions: marking them deleted
// first would drop them with the next save.
TEST_F(RepositoryRulesTest, ArchivedVersionsAreDroppedOnlyOnceTheRepositoryTookTheProject) {
  TRepoWindowsDb db(dir_);
  auto project = SavedRepoTestProject(db.Working + "/Shop.vlz");
  for (int i = 0; i < 2; ++i) project->Versions.Add(project->Versions.NewVersionInfo());
  ASSERT_EQ(ArchivedVersionCount(*project), 2);
  EXPECT_EQ(ArchivedVersionsQuestion(2),
            "You have 2 archived versions in your project. Those archived versions will be removed. Continue?");

  db.AddProjectVersions("Shop.vlz", RepositoryProjectText(*project), 1);
  auto repository = db.Open("admin");
  EXPECT_THROW(StoreProjectInRepository(*repository, *project, "Shop.vlz"), EVELError);
  EXPECT_EQ(ArchivedVersionCount(*project), 2);
  EXPECT_FALSE(repository->IsConnected());

  project->SetProjectName("Other");
  StoreProjectInRepository(*repository, *project, "Other.vlz");
  EXPECT_EQ(ArchivedVersionCount(*project), 0);
  EXPECT_EQ(db.Column("select versionnumber from vlzrepo_projectversions where prv_projectfilename='Other.vlz'"), "1");
  const std::string stored = [&] {
    repository->Connect();
    std::string text = repository->GetProjectVersion("Other.vlz", 1);
    repository->Disconnect();
    return text;
  }();
  // Only the current model: one VERSION record.
  EXPECT_EQ(stored.find("<VERSION>"), stored.rfind("<VERSION>"));
}

}  // namespace
