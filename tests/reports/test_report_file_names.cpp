// A report template comes from anywhere: every file it names is a bare name in
// the output folder, and a report never writes outside that folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "elements/zSettingsList.h"
#include "reports/zReportFileNames.h"
#include "reports/zReportGeneratorConst.h"
#include "utils/zError.h"
#include "zReportTestSupport.h"

namespace fs = std::filesystem;
using namespace ReportKeys;

namespace {

std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const EVELError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(ReportFileNames, OnlyBareNamesPassAndTheKeyIsNamed) {
  const struct {
    const char* Key;
    const char* Value;
    bool Refused;
  } cases[] = {
      {FILEENTITIESLIST, "entl.html", false},
      {FILEENTITIESLIST, "", false},
      {FILEENTITIESLIST, "../../.bashrc", true},
      {FILEVIEWDETAILS, "/etc/passwd", true},
      {CSSFILENAMETOUSE, "..\\style.css", true},
      {ERFILEDIAGRAM, "..", true},
      {ERFILEDIAGRAM, ".", true},
      {FILETITLEPAGE, "index.html\n", true},
      {"CAPTIONENTITY", "../not/a/file", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + "=" + c.Value);
    TVELSettingsList settings;
    settings.SetValue(c.Key, c.Value);
    const std::string error = ErrorText([&] { CheckReportFileNames(settings); });
    if (c.Refused)
      EXPECT_EQ(error, std::string("The report template is refused: \"") + c.Key + "\" names \"" + c.Value +
                           "\", which is not a bare file name in the output folder.");
    else
      EXPECT_EQ(error, "(no error)");
  }
}

TEST(ReportFileNames, StyleValuesEndAtTheirFirstLineBreak) {
  TVELSettingsList settings;
  settings.SetValue("CSSMENUCOLOR", "#000000\r\n} body { display: none");
  settings.SetValue("CSSMENUFONTFAMILY", "Arial");
  settings.SetValue("CAPTIONENTITY", "Two\r\nlines");
  CutReportStyleValues(settings);
  EXPECT_EQ(settings.GetValue("CSSMENUCOLOR"), "#000000");
  EXPECT_EQ(settings.GetValue("CSSMENUFONTFAMILY"), "Arial");
  EXPECT_EQ(settings.GetValue("CAPTIONENTITY"), "Two\r\nlines");
}

class ReportOutsideTheFolder : public ReportTest {};

TEST_F(ReportOutsideTheFolder, NamesThatLeaveTheFolderWriteNothingThere) {
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "-victim.html");
  WriteBytes(outside, "the user's file");
  Set(FILETITLEPAGE, "../" + outside.filename().string());
  EXPECT_NE(ErrorText([&] { Generate(); }).find("\"FILETITLEPAGE\" names \"../"), std::string::npos);
  EXPECT_EQ(ReadBytes(outside), "the user's file");

  // A link in the output folder could lead anywhere as well.
  Set(FILETITLEPAGE, "index.html");
  fs::create_symlink(outside, dir_ / "index.html");
  EXPECT_NE(ErrorText([&] { Generate(); }).find("is a link"), std::string::npos);
  EXPECT_EQ(ReadBytes(outside), "the user's file");
  fs::remove(outside);
}

}  // namespace
