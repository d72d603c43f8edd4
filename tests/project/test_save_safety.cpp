// A save never loses work: not on a full disk, not over the changes another
// window or program wrote to the file meanwhile, and no project's working
// files are taken away by another one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "model/zEntity.h"
#include "project/zProject.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "zFileSizeLimit.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

class SaveSafetyTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = MakeTestTempDir();
    file_ = fs::path(dir_) / "Model.vlz";
    prompter_.Echo = false;
    auto project = std::make_unique<TVELProject>();
    project->DataDictionary.SetTargetDBMS("full");
    project->Diagrams.AddMainDiagram();
    for (int i = 0; i < 60; ++i) AddNamedEntity(project->DataDictionary, "table_" + std::to_string(i));
    project->SetFileName(file_);
    EXPECT_TRUE(project->Save());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<TVELProject> Opened() const {
    auto project = std::make_unique<TVELProject>();
    project->Open(file_);
    return project;
  }

  TFixtureTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  TVELHeadlessPrompter prompter_;
  TVELPrompterScope prompterScope_{prompter_};
  std::string dir_;
  fs::path file_;
};

TEST_F(SaveSafetyTest, ASaveOntoAFullDiskSaysSoAndLeavesTheFileAsItWas) {
  const std::string saved = ReadBytes(file_);
  auto project = Opened();
  AddNamedEntity(project->DataDictionary, "added");
  const std::string modified = project->Modified();
  for (rlim_t limit : {rlim_t{0}, rlim_t{512}, rlim_t{16384}, static_cast<rlim_t>(saved.size() - 1)}) {
    SCOPED_TRACE("disk full after " + std::to_string(limit) + " bytes");
    std::string error;
    {
      TFileSizeLimit full(limit);
      try {
        project->Save();
      } catch (const EVELError& e) {
        error = e.what();
      }
    }
    EXPECT_NE(error.find("Cannot write file \"" + file_.string() + "\". File too large"), std::string::npos)
        << error;
    EXPECT_EQ(ReadBytes(file_), saved);
    EXPECT_EQ(project->Modified(), modified);
    EXPECT_TRUE(project->IsModified());
  }
  ASSERT_TRUE(project->Save());
  EXPECT_NE(ReadBytes(file_).find("<NAME>added</NAME>"), std::string::npos);
}

TEST_F(SaveSafetyTest, TheSecondOfTwoWindowsSavingOneFileIsAsked) {
  auto first = Opened();
  auto second = Opened();
  AddNamedEntity(first->DataDictionary, "from_first");
  ASSERT_TRUE(first->Save());
  const std::string firstSaved = ReadBytes(file_);
  AddNamedEntity(second->DataDictionary, "from_second");
  EXPECT_TRUE(second->ChangedOnDisk());
  EXPECT_FALSE(first->ChangedOnDisk());

  // Cancel (and a batch run, which answers no): nothing is written.
  prompter_.DialogAnswer = mrCancel;
  EXPECT_FALSE(second->Save());
  ASSERT_EQ(prompter_.Transcript().size(), 1u);
  EXPECT_NE(prompter_.Transcript()[0].find("\"" + file_.string() + "\" was changed on disk"), std::string::npos)
      << prompter_.Transcript()[0];
  EXPECT_EQ(ReadBytes(file_), firstSaved);

  // Save as: the project goes to the name the handler picks.
  prompter_.DialogAnswer = mrRetry;
  EXPECT_FALSE(second->Save());  // no handler: nothing saved
  const fs::path other = fs::path(dir_) / "Other.vlz";
  second->OnSaveAs = [&](TVELProject* project) {
    project->SetFileName(other);
    return project->Save();
  };
  EXPECT_TRUE(second->Save());
  EXPECT_EQ(ReadBytes(file_), firstSaved);
  EXPECT_NE(ReadBytes(other).find("from_second"), std::string::npos);

  // Overwrite: this window's project replaces the file, and the other window
  // is asked in its turn.
  auto third = Opened();
  AddNamedEntity(first->DataDictionary, "again_first");
  ASSERT_TRUE(first->Save());
  prompter_.DialogAnswer = mrYes;
  prompter_.ClearTranscript();
  AddNamedEntity(third->DataDictionary, "from_third");
  EXPECT_TRUE(third->Save());
  EXPECT_EQ(prompter_.Transcript().size(), 1u);
  EXPECT_NE(ReadBytes(file_).find("from_third"), std::string::npos);
  EXPECT_TRUE(first->ChangedOnDisk());
  EXPECT_FALSE(third->ChangedOnDisk());
}

TEST_F(SaveSafetyTest, AFileGoneOrUntouchedSavesWithoutAQuestion) {
  auto project = Opened();
  ASSERT_TRUE(project->Save());
  fs::remove(file_);
  ASSERT_TRUE(project->Save());
  EXPECT_TRUE(fs::exists(file_));
  EXPECT_TRUE(prompter_.Transcript().empty());
}

// A closed project is freed later; by then another project may have made a
// working file under the name the first one gave up.
TEST_F(SaveSafetyTest, ProjectsClosedAndOpenedInTurnKeepTheirWorkingFiles) {
  for (int round = 0; round < 1000; ++round) {
    auto leaving = std::make_unique<TVELProject>();
    auto staying = std::make_unique<TVELProject>();
    leaving->Close();
    auto arriving = std::make_unique<TVELProject>();
    leaving.reset();
    staying->Close();
    staying.reset();
    ASSERT_TRUE(fs::exists(arriving->Versions.VersionsFile)) << "round " << round;
    arriving->DataDictionary.SetTargetDBMS("full");
    arriving->ArchiveCurrentModel(0, "kept", "");
    const fs::path working = arriving->Versions.VersionsFile;
    auto next = std::make_unique<TVELProject>();
    next.reset();
    ASSERT_NE(ReadBytes(working).find("<VERSION>"), std::string::npos) << "round " << round;
  }
}

}  // namespace

namespace {

TEST_F(SaveSafetyTest, OpeningAPipeADeviceOrANameThatIsNoUtf8IsRefusedAtOnce) {
  const fs::path fifo = fs::path(dir_) / "pipe.vlz";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = fs::path(dir_) / "zero.vlz";
  fs::create_symlink("/dev/zero", zero);
  const fs::path latin1 = fs::path(dir_) / "Mod\xE8le.vlz";
  fs::copy_file(file_, latin1);
  const struct {
    fs::path File;
    const char* Reason;
  } cases[] = {
      {fifo, "it is a pipe (FIFO), not a regular file"},
      {zero, "it is a device, not a regular file"},
      {latin1, "is not valid UTF-8 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reason);
    TVELProject project;
    std::string error;
    try {
      project.Open(c.File);
    } catch (const EVELError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
    EXPECT_EQ(project.DataDictionary.Count(), 0);
  }
  // Nor is a project saved under such a name.
  auto project = Opened();
  project->SetFileName(latin1);
  EXPECT_THROW(project->Save(), EVELError);
  EXPECT_EQ(ReadBytes(latin1), ReadBytes(file_));
}

}  // namespace
