// Every definition and data type file the program ships declares its last
// line and ends with it, so that a copy cut short anywhere, even at a line
// boundary, is known as damaged and never taken for a file older than the
// mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

TEST(ShippedDefinitionMarks, EveryDefinitionAndTypeFileDeclaresAndEndsWithItsLastLine) {
  const std::string declaration = "; This file ends with the line \"; end of file\".";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(SourceDir() + "/data/definitions")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".def" && extension != ".typ") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    std::string text = ReadBytes(entry.path());
    EXPECT_NE(text.find(declaration), std::string::npos);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t lastLine = text.find_last_of("\r\n");
    EXPECT_EQ(text.substr(lastLine == std::string::npos ? 0 : lastLine + 1), "; end of file");
  }
  EXPECT_GT(files, 40);
}
