// Appending to files, reading ranges and searching in files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"
#include "utils/zTextFiles.h"
#include "zTestPaths.h"

namespace {

// Gives each test its own temporary folder, made before the test body and removed after it. Files
// are written and read back in binary mode, so expectations can name exact bytes, line breaks
// included.
class TextFiles : public ::testing::Test {
protected:
  void SetUp() override { dir_ = MakeTestTempDir(); }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of the cleanup.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A leaf named in engine text; the accented name checks that the path keeps its UTF-8 form.
  std::filesystem::path Name(const std::string& leaf = "Größ" "e.txt") const {
    return std::filesystem::path(dir_) / ToSystemPath(leaf);
  }
  static std::string Content(const std::filesystem::path& name) {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void Write(const std::filesystem::path& name, const std::string& bytes) {
    // Existing content is replaced. The stream closes on return, so the bytes are written before
    // the caller goes on.
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }

  std::string dir_;
};

}  // namespace

TEST_F(TextFiles, AppendsCreateAndKeepBytes) {
  const std::filesystem::path name = Name();
  AppendTextToFile(name, "a\nä");
  AppendTextToFile(name, "b");
  EXPECT_EQ(Content(name), "a\nä" "b");
  // The name is spelled out as UTF-8 bytes. The literal is split because the "e" would otherwise
  // count as another digit of \x9F.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir_ + "/Gr\xC3\xB6\xC3\x9F" "e.txt")));

  const std::filesystem::path lines = Name("lines.txt");
  AppendLinesToFile(lines, "one\ntwo\r\n");
  // An empty item still writes its line break.
  AppendListToFile(lines, {"three", ""});
  EXPECT_EQ(Content(lines), "one\r\ntwo\r\nthree\r\n\r\n");

  EXPECT_THROW(AppendTextToFile(dir_ + "/missing/folder/x.txt", "x"), EVELError);
}

TEST_F(TextFiles, LogLineGetsTheLocalTime) {
  const std::filesystem::path name = Name("log.txt");
  // Mixed conditions on purpose: an LF break and no break at the end. The log call must turn the
  // first into CR LF and add the second before its own line.
  Write(name, "first\nsecond");
  AppendLogLine(name, "done ä");
  const std::string content = Content(name);
  const std::regex shape("first\r\nsecond\r\n\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} done ä\r\n");
  EXPECT_TRUE(std::regex_match(content, shape)) << content;

  const std::filesystem::path fresh = Name("fresh.txt");
  AppendLogLine(fresh, "x");
  EXPECT_EQ(Content(fresh).size(), std::string("yyyy-mm-dd hh:mm:ss x\r\n").size());
}

TEST_F(TextFiles, ReadsByteRanges) {
  const std::filesystem::path name = Name();
  Write(name, "0123456789");
  // Offsets count from 0 and both ends are included. An end past the file is cut to its size.
  EXPECT_EQ(ReadFileRange(name, 2, 4), "234");
  EXPECT_EQ(ReadFileRange(name, 8, 99), "89");
  EXPECT_EQ(ReadFileRange(name, 5, 4), "");
  EXPECT_EQ(ReadFileRange(name, 10, 12), "");
  try {
    ReadFileRange(Name("none.txt"), 0, 1);
    ADD_FAILURE() << "no error";
  } catch (const EVELError& e) {
    EXPECT_EQ(e.Message(), "File \"" + Name("none.txt").native() + "\" does not exist.");
  }
}

TEST_F(TextFiles, FindsTextAcrossBlocks) {
  const std::filesystem::path small = Name("small.txt");
  Write(small, "aab");
  // Results are byte offsets from 0, with -1 for not found, and the start offset itself may match.
  EXPECT_EQ(FindTextInFile(small, "ab", 0), 1);
  EXPECT_EQ(FindTextInFile(small, "ab", 1), 1);
  EXPECT_EQ(FindTextInFile(small, "ab", 2), -1);
  EXPECT_EQ(FindTextInFile(small, "AB", 0), -1);  // exact bytes
  EXPECT_EQ(FindTextInFile(small, "", 0), -1);
  EXPECT_EQ(FindTextInFile(small, "b", 99), -1);
  EXPECT_EQ(FindTextInFile(Name("none.txt"), "a", 0), -1);

  // Blocks are 2048 bytes: put matches on the first edge and well beyond it.
  std::string bytes(6000, 'x');
  // The tag covers bytes 2046 to 2050 and so straddles the edge at 2048.
  bytes.replace(2046, 5, "<TAG>");
  bytes.replace(5000, 5, "<TAG>");
  const std::filesystem::path big = Name("big.txt");
  Write(big, bytes);
  EXPECT_EQ(FindTextInFile(big, "<TAG>", 0), 2046);
  EXPECT_EQ(FindTextInFile(big, "<TAG>", 2047), 5000);
  EXPECT_EQ(FindTextInFile(big, "<TAG>", 5001), -1);
  EXPECT_EQ(FindTextInFile(big, "x<TAG>x", 3000), 4999);
  // Just 2046 x stand before the first tag, too few for 2500, so the match starts right after it
  // at 2051.
  EXPECT_EQ(FindTextInFile(big, std::string(2500, 'x'), 0), 2051);  // longer than a block
}
