// The paper settings of a project's diagrams: how stored texts read, what is
// refused and what is written.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/zERDUtils.h"
#include "project/zPageSettings.h"
#include "project/zProject.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

struct TStoredPaper {
  const char* orientation;
  const char* size;
  const char* width;
  bool landscape;
  int sizeIndex;
  const char* shownWidth;
};

TEST(PageSettingsTest, StoredTextsReadTolerantly) {
  const TStoredPaper cases[] = {
      {"LANDSCAPE", "a3", "250", true, 3, "250"},
      {"landscape", "A4", "50", true, 4, "100"},
      {"PORTRAIT", "B9", "abc", false, 4, "100"},
      {"sideways", "custom", "", false, kCustomPaperSize, "100"},
      {"", "10X14", "100", false, 7, "100"},
  };
  for (const TStoredPaper& c : cases) {
    TVELSettingsList preferences;
    preferences.SetValue("PAPERORIENTATION", c.orientation);
    preferences.SetValue("PAPERSIZE", c.size);
    preferences.SetValue("CUSTOMPAPERWIDTH", c.width);
    preferences.SetValue("CUSTOMPAPERHEIGHT", "300");
    const TVELPageSettings read = ReadPageSettings(preferences);
    EXPECT_EQ(read.Landscape, c.landscape) << c.orientation;
    EXPECT_EQ(read.PaperSize, c.sizeIndex) << c.size;
    EXPECT_EQ(read.CustomWidth, c.shownWidth) << c.width;
    EXPECT_EQ(read.CustomHeight, "300");
  }
}

TEST(PageSettingsTest, ACustomSizeBelow100IsRefusedAndOtherSizesWriteTheEditsUnchecked) {
  TFixtureTargetsScope targets;
  TVELProject project;
  TVELDiagram* main = project.Diagrams.AddMainDiagram();
  TVELSettingsList& preferences = project.Diagrams.DisplayPreferences;
  preferences.SetValue("PAPERSIZE", "A4");

  TVELPageSettings custom{false, kCustomPaperSize, "99", "500"};
  EXPECT_EQ(ErrorOf([&] { WritePageSettings(project, custom); }), "Width may not be less than 100.");
  custom.CustomWidth = "100";
  custom.CustomHeight = "x";
  EXPECT_EQ(ErrorOf([&] { WritePageSettings(project, custom); }), "Height may not be less than 100.");
  EXPECT_EQ(preferences.GetValue("PAPERSIZE"), "A4");

  WritePageSettings(project, TVELPageSettings{true, 3, "12", " 7"});
  EXPECT_EQ(preferences.GetValue("PAPERORIENTATION"), "LANDSCAPE");
  EXPECT_EQ(preferences.GetValue("PAPERSIZE"), "A3");
  EXPECT_EQ(preferences.GetValue("CUSTOMPAPERWIDTH"), "12");
  EXPECT_EQ(preferences.GetValue("CUSTOMPAPERHEIGHT"), " 7");
  EXPECT_TRUE(main->Landscape);
  EXPECT_EQ(main->PaperSize, 3);
}

}  // namespace
