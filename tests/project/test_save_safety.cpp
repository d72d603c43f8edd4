// A save never loses work: not on a full disk, not over the changes another
// window or program wrote to the file meanwhile, and no project's working
// files are taken away by another one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "model/zEntity.h"
#include "project/zProject.h"
#include "utils/zError.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"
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

namespace {

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> VersionLabels(const TVELProject& project) {
  TStringList labels;
  project.Versions.GetVersionLabels(labels, false);
  return labels;
}

// A full temporary folder during an archive: the version is not listed, the
// versions file keeps what it had, and the project saves as before; the next
// archive is whole.
TEST_F(SaveSafetyTest, AnArchiveOntoAFullTempFolderLeavesTheProjectSaveable) {
  {
    auto project = Opened();
    project->ArchiveCurrentModel(0, "first", "");
    ASSERT_TRUE(project->Save());
  }
  auto project = Opened();
  AddNamedEntity(project->DataDictionary, "unsaved_edit");
  const fs::path working = project->Versions.VersionsFile;
  const std::string before = ReadBytes(working);
  for (rlim_t room : {rlim_t{0}, rlim_t{64}, rlim_t{4096}}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " more bytes");
    std::string error;
    {
      TFileSizeLimit full(before.size() + room);
      try {
        project->ArchiveCurrentModel(0, "second", "");
      } catch (const EVELError& e) {
        error = e.what();
      }
    }
    EXPECT_NE(error.find("The version \"second\" was not archived. Cannot write file \"" + working.string() +
                         "\". File too large"),
              std::string::npos)
        << error;
    EXPECT_EQ(VersionLabels(*project), std::vector<std::string>{"first"});
    EXPECT_EQ(ReadBytes(working), before);
  }
  ASSERT_TRUE(project->Save());
  project->ArchiveCurrentModel(0, "third", "");
  ASSERT_TRUE(project->Save());
  auto reopened = Opened();
  EXPECT_EQ(VersionLabels(*reopened), (std::vector<std::string>{"third", "first"}));
  EXPECT_NE(reopened->DataDictionary.FindEntity("unsaved_edit"), nullptr);
  TVELDataDictionary third;
  reopened->LoadVersionInto(reopened->Versions.FindVersionByLabel("third")->VersionNumber, third);
  EXPECT_NE(third.FindEntity("unsaved_edit"), nullptr);
  EXPECT_TRUE(prompter_.Transcript().empty());
}

// A temp folder that is full when the project opens: the records stay in
// the project file, and the project opens, switches to a version and saves
// with its whole history.
// A project saved with the versions "one" and "two", opened while the temp
// folder takes no more than 64 bytes.
std::unique_ptr<TVELProject> OpenedOntoAFullTempFolder(const std::function<std::unique_ptr<TVELProject>()>& opened) {
  {
    auto project = opened();
    project->ArchiveCurrentModel(0, "one", "");
    project->ArchiveCurrentModel(0, "two", "");
    EXPECT_TRUE(project->Save());
  }
  TFileSizeLimit full(64);
  return opened();
}

TEST_F(SaveSafetyTest, AProjectOpenedOntoAFullTempFolderKeepsItsHistory) {
  auto project = OpenedOntoAFullTempFolder([this] { return Opened(); });
  EXPECT_EQ(ReadBytes(project->Versions.VersionsFile), "") << "no record fitted, nor a part of one";
  EXPECT_EQ(VersionLabels(*project), (std::vector<std::string>{"two", "one"}));
  TVELDataDictionary two;
  project->LoadVersionInto(project->Versions.FindVersionByLabel("two")->VersionNumber, two);
  EXPECT_NE(two.FindEntity("table_59"), nullptr);
  AddNamedEntity(project->DataDictionary, "edited");
  ASSERT_TRUE(project->Save());
  EXPECT_TRUE(prompter_.Transcript().empty());
  EXPECT_EQ(VersionLabels(*Opened()), (std::vector<std::string>{"two", "one"}));
}

// A temp cleaner removes or empties the versions working file. A removed name
// takes no record away, nor does another instance that makes its own working
// file under the freed name; the records of an emptied file come back from
// the project file while nobody rewrote it, else the save goes on without
// them and says so.
TEST_F(SaveSafetyTest, AVersionsFileRemovedOrEmptiedBehindTheProgramStillSaves) {
  // A temporary folder of its own, so that the freed name is the next one made.
  const fs::path temporary = fs::path(dir_) / "tmp";
  fs::create_directories(temporary);
  ScopedEnv tmpdir("TMPDIR", temporary.string());
  {
    auto project = Opened();
    project->ArchiveCurrentModel(0, "one", "");
    project->ArchiveCurrentModel(1, "two", "");
    ASSERT_TRUE(project->Save());
  }
  for (const bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "emptied" : "removed");
    prompter_.ClearTranscript();
    auto project = Opened();
    std::unique_ptr<TVELProject> other;
    if (emptied) {
      WriteBytes(project->Versions.VersionsFile, "");
    } else {
      fs::remove(project->Versions.VersionsFile);
      other = std::make_unique<TVELProject>();
      other->DataDictionary.SetTargetDBMS("full");
      other->Diagrams.AddMainDiagram();
      other->SetFileName(fs::path(dir_) / "Other.vlz");
      EXPECT_EQ(other->Versions.VersionsFile, project->Versions.VersionsFile);
    }
    TVELDataDictionary one;
    project->LoadVersionInto(project->Versions.FindVersionByLabel("one")->VersionNumber, one);
    EXPECT_EQ(one.FindEntity("table_0") != nullptr, true);
    project->ArchiveCurrentModel(0, "three", "");
    if (other) {
      other->ArchiveCurrentModel(0, "another", "");
      ASSERT_TRUE(other->Save());
      TVELProject reopened;
      reopened.Open(fs::path(dir_) / "Other.vlz");
      EXPECT_EQ(VersionLabels(reopened), std::vector<std::string>{"another"});
    }
    ASSERT_TRUE(project->Save());
    EXPECT_TRUE(prompter_.Transcript().empty());
    EXPECT_EQ(VersionLabels(*Opened()), (std::vector<std::string>{"three", "two", "one"}));
    project->Versions.MarkVersionDeleted(project->Versions.FindVersionByLabel("three")->VersionNumber);
    ASSERT_TRUE(project->Save());
  }

  // Removed, and the project file rewritten by another window meanwhile:
  // the open file still holds every record.
  {
    prompter_.ClearTranscript();
    auto project = Opened();
    auto other = Opened();
    fs::remove(project->Versions.VersionsFile);
    other->Versions.MarkAllVersionsDeleted();
    ASSERT_TRUE(other->Save());
    prompter_.DialogAnswer = mrYes;
    ASSERT_TRUE(project->Save());
    EXPECT_EQ(prompter_.Transcript().size(), 1u) << "only the question of the file changed on disk";
    EXPECT_EQ(VersionLabels(*Opened()), (std::vector<std::string>{"two", "one"}));
  }

  // Emptied, and the project file rewritten in place by another program
  // meanwhile: neither holds the records any more.
  prompter_.ClearTranscript();
  auto project = Opened();
  auto other = Opened();
  WriteBytes(project->Versions.VersionsFile, "");
  other->Versions.MarkAllVersionsDeleted();
  other->SetFileName(fs::path(dir_) / "Other.vlz");
  ASSERT_TRUE(other->Save());
  WriteBytes(file_, ReadBytes(fs::path(dir_) / "Other.vlz"));
  prompter_.DialogAnswer = mrYes;
  ASSERT_TRUE(project->Save());
  ASSERT_EQ(prompter_.Transcript().size(), 2u);
  EXPECT_NE(prompter_.Transcript()[1].find("Warning: the history of this project could not be kept whole. The records "
                                           "of the archived versions \"one\" (1), \"two\" (2) are no longer"),
            std::string::npos)
      << prompter_.Transcript()[1];
  EXPECT_TRUE(VersionLabels(*project).empty());
  EXPECT_FALSE(project->IsModified());
  EXPECT_TRUE(Opened()->DataDictionary.FindEntity("table_59") != nullptr);
}

// Another writer comes in while a save is writing: the save refuses at the
// rename, leaves the other's file and nothing of its own, and the next save
// asks.
TEST_F(SaveSafetyTest, ASaveRacedByASecondWriterLosesNeither) {
  auto project = Opened();
  AddNamedEntity(project->DataDictionary, "mine");
  static fs::path raced;
  raced = file_;
  TVELAtomicFileSink::BeforeRename = [](const fs::path&) {
    // Once: the other writer's save comes through here too.
    TVELAtomicFileSink::BeforeRename = nullptr;
    WriteFileAtomically(raced, "the other writer's bytes");
  };
  std::string error;
  try {
    project->Save();
  } catch (const EVELError& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("another program or window wrote it while this save was writing"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(file_), "the other writer's bytes");
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"Model.vlz"});
  EXPECT_TRUE(project->ChangedOnDisk());
  prompter_.DialogAnswer = mrYes;
  ASSERT_TRUE(project->Save());
  EXPECT_EQ(prompter_.Transcript().size(), 1u);
  EXPECT_NE(ReadBytes(file_).find("<NAME>mine</NAME>"), std::string::npos);
}

// The save's process dies while it writes. An unnamed temporary file goes
// with it; a named one (a file system without them) is removed by the next
// save of that file once it is stale and unlocked.
TEST_F(SaveSafetyTest, AKilledSaveLeavesNothingBehind) {
  const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  const bool unnamedWorks = probe >= 0;
  if (probe >= 0) ::close(probe);
  const std::string saved = ReadBytes(file_);
  const auto killedSave = [&](bool unnamed, bool atRename) {
    const pid_t child = ::fork();
    if (child == 0) {
      // The sink the project's save writes through, alone: a project made
      // here would leave its own working files in the shared temp folder.
      TVELAtomicFileSink::UseUnnamedTemporary = unnamed;
      TVELAtomicFileSink::BeforeRename = [](const fs::path&) { ::raise(SIGKILL); };
      TVELAtomicFileSink sink(file_);
      sink.Write(std::string(1 << 20, 'x'));
      if (atRename) sink.Commit();
      ::raise(SIGKILL);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  };
  if (unnamedWorks) {
    killedSave(true, false);
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"Model.vlz"}) << "nothing left of an unnamed file";
  }
  for (const bool atRename : {false, true}) {
    // At the rename even an unnamed file has just been given its name.
    SCOPED_TRACE(atRename ? "killed at the rename" : "killed while writing a named file");
    killedSave(atRename && unnamedWorks, atRename);
    std::vector<std::string> entries = FolderEntries(dir_);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], "Model.vlz");
    const fs::path left = fs::path(dir_) / entries[0];
    EXPECT_TRUE(entries[0].starts_with(".Model.vlz.")) << entries[0];
    EXPECT_EQ(ReadBytes(file_), saved);
    // A young one may be a save that has not locked it yet: it stays.
    auto project = Opened();
    ASSERT_TRUE(project->Save());
    EXPECT_TRUE(fs::exists(left));
    const utimbuf old{::time(nullptr) - 120, ::time(nullptr) - 120};
    ::utime(left.c_str(), &old);
    ASSERT_TRUE(project->Save());
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"Model.vlz"});
  }
}

// A name of up to 255 bytes saves in place: the temporary name is cut to
// fit, never inside a character.
TEST_F(SaveSafetyTest, ALongFileNameSavesInPlace) {
  auto project = Opened();
  for (const std::size_t length : {247u, 248u, 251u, 255u}) {
    // Two-byte characters, so that a cut at one place in two would split one.
    const std::size_t body = length - 4;
    std::string name = body % 2 != 0 ? "n" : "";
    while (name.size() < body) name += "\xC3\xA9";
    name += ".vlz";
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    const fs::path file = fs::path(dir_) / name;
    std::string prefix = TVELAtomicFileSink::TemporaryPrefix(file);
    EXPECT_LE(prefix.size() + 6, 255u);
    EXPECT_TRUE(IsValidUtf8(prefix));
    project->SetFileName(file);
    ASSERT_TRUE(project->Save());
    ASSERT_TRUE(project->Save());
    EXPECT_NE(ReadBytes(file).find("<NAME>table_59</NAME>"), std::string::npos);
    fs::remove(file);
  }
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"Model.vlz"});
}

}  // namespace

namespace {

// A temp cleaner cuts the versions file inside a record. The record it cut
// is named once, at the next archive, which goes after the last whole record;
// the later archives and the saves keep everything else without a word.
TEST_F(SaveSafetyTest, AVersionsFileCutInsideARecordLosesOnlyThatRecord) {
  auto project = Opened();
  project->ArchiveCurrentModel(0, "a", "");
  const std::int64_t whole = static_cast<std::int64_t>(fs::file_size(project->Versions.VersionsFile));
  const std::string cutNumber = project->ArchiveCurrentModel(0, "b", "")->VersionNumber;
  fs::resize_file(project->Versions.VersionsFile, static_cast<std::uintmax_t>(whole + 100));
  TVELDataDictionary model;
  std::string error;
  try {
    project->LoadVersionInto(cutNumber, model);
  } catch (const EVELError& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("The archived version \"b\" (2) cannot be read"), std::string::npos) << error;

  project->ArchiveCurrentModel(0, "c", "");
  ASSERT_EQ(prompter_.Transcript().size(), 1u);
  EXPECT_NE(prompter_.Transcript()[0].find("archived version \"b\" (2) are no longer"), std::string::npos);
  EXPECT_NE(prompter_.Transcript()[0].find("the project goes on without it"), std::string::npos)
      << prompter_.Transcript()[0];
  project->ArchiveCurrentModel(0, "d", "");
  EXPECT_EQ(VersionLabels(*project), (std::vector<std::string>{"d", "c", "a"}));
  ASSERT_TRUE(project->Save());
  ASSERT_TRUE(project->Save());
  EXPECT_EQ(prompter_.Transcript().size(), 1u);
  auto reopened = Opened();
  EXPECT_EQ(VersionLabels(*reopened), (std::vector<std::string>{"d", "c", "a"}));
  reopened->LoadVersionInto(reopened->Versions.FindVersionByLabel("d")->VersionNumber, model);
  EXPECT_NE(model.FindEntity("table_59"), nullptr);
}

// The temp folder is full at open, so the history stays in the project file;
// another window saves the file, and this one overwrites it: the history it
// read is still in the file it opened, and goes into its save.
TEST_F(SaveSafetyTest, AnOverwriteAfterAnOpenOntoAFullTempFolderKeepsTheHistory) {
  auto project = OpenedOntoAFullTempFolder([this] { return Opened(); });
  auto other = Opened();
  AddNamedEntity(other->DataDictionary, "from_other");
  ASSERT_TRUE(other->Save());
  prompter_.DialogAnswer = mrYes;
  ASSERT_TRUE(project->Save());
  EXPECT_EQ(prompter_.Transcript().size(), 1u) << "only the question of the file changed on disk";
  auto reopened = Opened();
  EXPECT_EQ(VersionLabels(*reopened), (std::vector<std::string>{"two", "one"}));
  EXPECT_EQ(reopened->DataDictionary.FindEntity("from_other"), nullptr);
}

}  // namespace
