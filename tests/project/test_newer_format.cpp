// A file a later program wrote: it is announced, then read as the newest
// format this program knows; a damaged version number is not taken for one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "project/zProject.h"
#include "utils/zError.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// Checks how a project file is opened when its format version is not the one this program writes.
// SavedWithVersion saves a real project and then patches the version in its bytes, so that
// everything else in the file stays valid. The tests open the result with handlers that count the
// announcements: a higher number is announced once and read, while a lower or unreadable one makes
// Open throw.
class NewerFormatTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets;
  TFixedScratchCanvasScope metrics;
  fs::path folder;

  void SetUp() override {
    // The folder carries the test's name and is emptied first, so tests do not meet each other's
    // files or leftovers of an earlier run.
    folder = fs::path(::testing::TempDir()) / ("newer_format_" + CurrentTestName());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }

  // A saved project whose format version reads as given.
  fs::path SavedWithVersion(const std::string& version) {
    auto project = std::make_unique<TVELProject>();
    project->DataDictionary.SetTargetDBMS("full");
    project->Diagrams.AddMainDiagram();
    project->SetFileName(folder / "Model.vlz");
    EXPECT_TRUE(project->Save());
    project->Close();
    std::string bytes = ReadBytes(folder / "Model.vlz");
    // The closing "<" makes the match cover the whole number. If the program starts to write
    // another version, this tag must change with it, or the search finds nothing.
    const std::string tag = "<FILEFORMATVERSION>60<";
    const std::size_t at = bytes.find(tag);
    EXPECT_NE(at, std::string::npos);
    bytes.replace(at, tag.size(), "<FILEFORMATVERSION>" + version + "<");
    WriteBytes(folder / "Model.vlz", bytes);
    return folder / "Model.vlz";
  }
};

}  // namespace

TEST_F(NewerFormatTest, ANewerVersionIsAnnouncedAndReadAsTheNewestKnown) {
  for (const std::string version : {"61", "70", "600"}) {
    SCOPED_TRACE(version);
    const fs::path file = SavedWithVersion(version);
    TVELProject project;
    int announced = 0;
    project.OnNewerVersion = [&](TVELProject* sender) {
      EXPECT_EQ(sender, &project);
      ++announced;
    };
    bool converted = false;
    project.OnConversionQuestion = [&](TVELProject*, const std::string&) { converted = true; };
    project.Open(file);
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(converted);
    // Whatever number the file had, the open project reports the newest known format, and no
    // conversion or backup takes place.
    EXPECT_EQ(project.FileFormat, "60");
    EXPECT_NE(project.Diagrams.GetMainDiagram(), nullptr);
    EXPECT_TRUE(project.BackupFileName.empty());
    project.Close();
  }
}

TEST_F(NewerFormatTest, AnOlderOrUnreadableVersionIsNotAnnounced) {
  // One lower number, one text that only begins like a number, and an empty value.
  for (const std::string version : {"59", "6x", ""}) {
    SCOPED_TRACE(version);
    const fs::path file = SavedWithVersion(version);
    TVELProject project;
    int announced = 0;
    project.OnNewerVersion = [&](TVELProject*) { ++announced; };
    EXPECT_THROW(project.Open(file), EVELError);
    EXPECT_EQ(announced, 0);
  }
}
