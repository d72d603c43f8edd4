// Writes that run out of room: whatever the size at which the disk fills, the
// writer reports the file and the reason, and the file that was there before
// stays byte for byte, with no working file left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <functional>
#include <sys/stat.h>

#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zIniFile.h"
#include "utils/zTextFiles.h"
#include "zFileSizeLimit.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

class FullDiskTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = MakeTestTempDir();
    file_ = fs::path(dir_) / "project.vlz";
    for (int i = 0; i < 3000; ++i) newBytes_ += "line " + std::to_string(i) + " of the new text\r\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The sizes at which the disk is full: nothing at all, inside the first
  // block, at the writer's buffer edges, and a byte short of the whole.
  std::vector<rlim_t> Limits() const {
    return {0, 1, 4095, 16384, 65535, 65536, 65537, newBytes_.size() - 16384, newBytes_.size() - 1};
  }

  std::string dir_;
  fs::path file_;
  std::string newBytes_;
  const std::string oldBytes_ = "<?xml version=\"1.0\"?><varlo>the saved project</varlo>\r\n";
};

TEST_F(FullDiskTest, EveryWriterReportsTheFailureAndKeepsTheOldFile) {
  const struct {
    const char* Name;
    std::function<void(const fs::path&, const std::string&)> Write;
  } writers[] = {
      {"whole", [](const fs::path& f, const std::string& b) { WriteFileAtomically(f, b); }},
      {"streamed in pieces",
       [](const fs::path& f, const std::string& b) {
         TVELAtomicFileSink sink(f);
         for (std::size_t at = 0; at < b.size(); at += 700) sink.Write(std::string_view(b).substr(at, 700));
         sink.Commit();
       }},
      {"text with a line break", [](const fs::path& f, const std::string& b) { SaveTextToFile(b, f); }},
      {"settings file",
       [](const fs::path& f, const std::string& b) {
         TIniFile ini;
         ini.LoadFromText(b);
         ini.WriteString("section", "key", b.substr(0, 40000));
         ini.SaveToFile(f);
       }},
      {"log line", [](const fs::path& f, const std::string& b) { AppendLogLine(f, b); }},
  };
  for (const auto& writer : writers) {
    for (rlim_t limit : Limits()) {
      SCOPED_TRACE(std::string(writer.Name) + ", disk full after " + std::to_string(limit) + " bytes");
      WriteBytes(file_, oldBytes_);
      const std::vector<std::string> before = Entries();
      std::string error;
      {
        TFileSizeLimit full(limit);
        try {
          writer.Write(file_, newBytes_);
        } catch (const EVELError& e) {
          error = e.what();
        }
      }
      EXPECT_NE(error.find("Cannot write file \"" + file_.string() + "\""), std::string::npos) << error;
      EXPECT_NE(error.find("File too large"), std::string::npos) << error;
      EXPECT_EQ(ReadBytes(file_), oldBytes_);
      EXPECT_EQ(Entries(), before);
    }
  }
}

TEST_F(FullDiskTest, AWriteWithRoomReplacesTheFileAndKeepsItsModeAndLink) {
  WriteBytes(file_, oldBytes_);
  ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
  const fs::path link = fs::path(dir_) / "link.vlz";
  fs::create_symlink("project.vlz", link);
  {
    TFileSizeLimit room(newBytes_.size());
    WriteFileAtomically(link, newBytes_);
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(file_), newBytes_);
  struct stat st {};
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"link.vlz", "project.vlz"}));
}

TEST_F(FullDiskTest, ASinkFreedWithoutCommitLeavesNothing) {
  WriteBytes(file_, oldBytes_);
  {
    TVELAtomicFileSink sink(file_);
    sink.Write(newBytes_);
  }
  EXPECT_EQ(ReadBytes(file_), oldBytes_);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"project.vlz"}));
  EXPECT_THROW(WriteFileAtomically(dir_, "x"), EVELError);
}

}  // namespace

namespace {

// Readers of outside files take regular files only, within a size fit for
// their kind; anything else is refused at once with its name and the reason.
TEST(OddFiles, OnlyRegularFilesOfSaneSizeAreRead) {
  const std::string dir = MakeTestTempDir();
  const fs::path fifo = fs::path(dir) / "pipe.vlz";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = fs::path(dir) / "zero.vlz";
  fs::create_symlink("/dev/zero", zero);
  const fs::path folder = fs::path(dir) / "folder.vlz";
  fs::create_directory(folder);
  const fs::path big = fs::path(dir) / "big.vrt";
  WriteBytes(big, std::string(4096, 'x'));
  const struct {
    fs::path File;
    std::uint64_t Limit;
    const char* Reason;
  } cases[] = {
      {fifo, kMaxReadFileBytes, "it is a pipe (FIFO), not a regular file"},
      {zero, kMaxReadFileBytes, "it is a device, not a regular file"},
      {folder, kMaxReadFileBytes, "it is a folder, not a regular file"},
      {big, 4095, "it holds 4096 bytes, more than the 4095 bytes"},
      {fs::path(dir) / "missing.vlz", kMaxReadFileBytes, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File.string());
    std::vector<std::function<void()>> readers = {[&] { ReadFileBytes(c.File, c.Limit); },
                                                   [&] { CheckReadableFile(c.File, c.Limit); }};
    if (c.Limit == kMaxReadFileBytes) readers.push_back([&] { ReadFileHead(c.File, 10); });
    for (const auto& read : readers) {
      std::string error;
      try {
        read();
      } catch (const EVELError& e) {
        error = e.what();
      }
      EXPECT_NE(error.find("\"" + c.File.string() + "\""), std::string::npos) << error;
      EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
    }
  }
  EXPECT_EQ(ReadFileBytes(big, 4096), std::string(4096, 'x'));
  fs::remove_all(dir);
}

}  // namespace
