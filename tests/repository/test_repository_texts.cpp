// The version archive and the small readers of version texts and local files.
#include <gtest/gtest.h>

#include <filesystem>

#include "repository/zRepository.h"
#include "repository/zRepositoryArchive.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

// Exercises the helpers that pack a project text into a zip archive and back, turn a program
// version into a number, read the version tag of a local file and judge project file names. The
// archive test works in memory; the local version test writes its cases one after another to the
// same temporary file.
TEST(RepositoryArchive, HoldsTheTextUnderItsOneEntry) {
  // The length 27 is given because the text holds a zero byte: built from the bare literal, the
  // string would end after 13 bytes.
  for (const std::string& text : {std::string(), std::string("<PROJECT>\r\nä\x00 Заказы", 27),
                                  std::string(200000, 'x')}) {
    const std::string archive = ZipProjectText(text);
    EXPECT_EQ(archive.rfind("PK\x03\x04", 0), 0u);
    EXPECT_NE(archive.find("project.vlz"), std::string::npos);
    // Starting from a non-empty value shows that the output is replaced, even when the packed text
    // is empty.
    std::string back = "stale";
    ASSERT_TRUE(UnzipProjectText(archive, back));
    EXPECT_EQ(back, text);
  }
  std::string back = "stale";
  EXPECT_FALSE(UnzipProjectText("PK\x03\x04 but no archive", back));
  EXPECT_EQ(back, "");
  // A flipped byte inside the compressed data fails the entry's checksum.
  std::string damaged = ZipProjectText(std::string(5000, 'y') + "end");
  damaged[40] ^= 0x55;
  EXPECT_FALSE(UnzipProjectText(damaged, back));
}

TEST(RepositoryTexts, VersionNumbersOfProgramVersionTexts) {
  // The digits are joined without their dots, so V10.0.2 gives 1002 and V9.5.1 gives 951. A text
  // without digits gives -1.
  const struct {
    const char* Text;
    int32_t Number;
  } cases[] = {{"V10.0.2", 1002}, {"V11.0.0", 1100}, {"V9.5.1", 951}, {"", -1}, {"V", -1}, {"beta", -1}, {"7", 7}};
  for (const auto& c : cases) EXPECT_EQ(VersionNumberFromText(c.Text), c.Number) << c.Text;
}

TEST(RepositoryTexts, LocalVersionIsReadBetweenTheFirstTags) {
  const std::string folder = MakeTestTempDir();
  // Blanks around the number are accepted, and 0 is a version of its own, distinct from the -1 for
  // none. In the third case the first closing tag stands before the opening one, so nothing lies
  // between them. Tag names must match in case.
  const struct {
    const char* Content;
    int32_t Version;
  } cases[] = {
      {"<A><REPOSITORYVERSIONNUMBER> 12 </REPOSITORYVERSIONNUMBER>", 12},
      {"<REPOSITORYVERSIONNUMBER>0</REPOSITORYVERSIONNUMBER>", 0},
      {"</REPOSITORYVERSIONNUMBER><REPOSITORYVERSIONNUMBER>3</REPOSITORYVERSIONNUMBER>", -1},
      {"<REPOSITORYVERSIONNUMBER></REPOSITORYVERSIONNUMBER>", -1},
      {"<repositoryversionnumber>3</repositoryversionnumber>", -1},
      {"<REPOSITORYVERSIONNUMBER>x</REPOSITORYVERSIONNUMBER>", -1},
  };
  for (const auto& c : cases) {
    WriteBytes(folder + "/p.vlz", c.Content);
    EXPECT_EQ(ReadLocalRepositoryVersion(folder + "/p.vlz"), c.Version) << c.Content;
  }
  EXPECT_EQ(ReadLocalRepositoryVersion(folder + "/missing.vlz"), -1);
  std::filesystem::remove_all(folder);
}

TEST(RepositoryTexts, ProjectFileNamesAreBareNames) {
  for (const char* name : {"p.vlz", "My project.vlz", "a..b", ".hidden"}) EXPECT_TRUE(IsValidProjectFileName(name)) << name;
  // Dots are refused just where they make up the whole name, so a..b passes above while .. fails
  // here. Both kinds of slash and control characters are refused on any platform.
  for (const char* name : {"", ".", "..", "a/b.vlz", "a\\b.vlz", "/p.vlz", "p\r.vlz", "p\x7F.vlz"})
    EXPECT_FALSE(IsValidProjectFileName(name)) << name;
}
