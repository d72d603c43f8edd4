// A model named in several scripts through the project file: Windows-1252
// characters stay the bytes every earlier version wrote, every other
// character a numeric reference, and nothing is lost or changed on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "zFixedMetricsCanvas.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zUnicodeModel.h"

namespace fs = std::filesystem;
using namespace unicode_model;

TEST(UnicodeProject, SavedAndLoadedBackGivesTheSameModelAndTheSameFileTwice) {
  TShippedTargetsScope targets;
  TFixedScratchCanvasScope metrics;
  const fs::path folder = fs::path(MakeTestTempDir());
  const fs::path file = folder / "Unicode.vlz";

  TVELProject project;
  project.DataDictionary.Assign(*UnicodeModel());
  project.Diagrams.AddMainDiagram();
  project.Diagrams.CreateShapeIfMissing(project.DataDictionary.FindEntity(kTable),
                                        project.Diagrams.GetMainDiagram());
  project.RefreshAllDiagrams();
  project.SetFileName(file);
  ASSERT_TRUE(project.Save());
  const std::string first = ReadBytes(file);

  TVELProject reopened;
  reopened.Open(file);
  EXPECT_FALSE(reopened.IsModified());
  EXPECT_EQ(JoinLines(DescribeUnicodeModel(reopened.DataDictionary), false),
            JoinLines(DescribeUnicodeModel(project.DataDictionary), false));
  EXPECT_EQ(reopened.DataDictionary.SaveToXML(), project.DataDictionary.SaveToXML());
  ASSERT_NE(reopened.DataDictionary.FindDomainByName(kDomain), nullptr);
  EXPECT_EQ(reopened.DataDictionary.FindDomainByName("INTEGER"), nullptr);
  ASSERT_TRUE(reopened.Save());
  EXPECT_EQ(ReadBytes(file), first);

  // Windows-1252 holds ö, ß, € and ï: their single bytes, as ever.
  EXPECT_NE(first.find("Gr\xF6\xDF" "e"), std::string::npos);
  EXPECT_NE(first.find("\x80uro"), std::string::npos);
  // Everything else is a reference, and no character is there as UTF-8.
  struct Expect {
    const char* text;
    const char* inFile;
  };
  const Expect references[] = {
      {kSchema, "&#1605;&#1582;&#1586;&#1606;"},
      {kTable, "&#1047;&#1072;&#1082;&#1072;&#1079;&#1099;"},
      {kName, "&#21517;&#21069;"},
      {kDomain, "&#305;nteger"},
      {kEnum, "&#947;&#961;&#940;&#956;&#956;&#945;"},
      {kComment, "&#10003; &#128640; na\xEFve"},
  };
  for (const Expect& e : references) {
    SCOPED_TRACE(e.text);
    EXPECT_NE(first.find(e.inFile), std::string::npos);
    EXPECT_EQ(first.find(e.text), std::string::npos);
  }
  // The enum's items keep their order.
  EXPECT_NE(first.find("<ITMS>'&#945;','&#946;','&#947;'</ITMS>"), std::string::npos);
  EXPECT_NE(first.find("encoding=\"iso-8859-1\""), std::string::npos);
  fs::remove_all(folder);
}
