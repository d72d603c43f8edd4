// The display preference table: how stored texts read back for the dialog,
// and which shapes follow a change of a default colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include "model/zTextArea.h"
#include "project/zDisplayPreferenceTable.h"
#include "project/zProject.h"
#include "utils/zAppContext.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

// The fixed count makes a row that was added or dropped show up here, so it has to be changed
// along with the table.
TEST(DisplayPreferenceTable, EveryKeyHasARowAndDialogValuesRepairBadNumbers) {
  EXPECT_EQ(DisplayPreferenceTable().size(), 37u);
  TVELDisplayPreferences preferences;
  struct TCase {
    const char* key;
    const char* stored;
    const char* shown;
  };
  // A stored text that is no whole number is shown as the default of its own key: an empty
  // DefEntColor gives 16777215, and "12.5" for DefGroupBoxColor gives 8421504. Valid numbers such
  // as "2" stay.
  const TCase cases[] = {
      {"IndicatorBitmaps", "x", "0"},
      {"IndicatorBitmaps", "2", "2"},
      {"DefEntColor", "", "16777215"},
      {"DefGroupBoxColor", "12.5", "8421504"},
      {"DefTextAreaLineWidth", "3", "3"},
      {"DefTextAreaLineStyle", "dash", "0"},
      // Fonts and texts are shown as stored.
      {"EntNameFont", "Arial,9,B,0,clNavy,0", "Arial,9,B,0,clNavy,0"},
      {"PKIndicator", "x", "x"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    preferences.SetValue(c.key, c.stored);
    const TVELPreferenceRow* row = FindPreferenceRow(c.key);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(PreferenceValueForDialog(preferences, *row), c.shown);
  }
  // The number the dialog selects follows the repaired text.
  preferences.SetValue("DefStampLineWidth", "wide");
  EXPECT_EQ(PreferenceNumberForDialog(preferences, *FindPreferenceRow("DefStampLineWidth")), 1);
}

// Sets up a project with a target and a main diagram, in which the tests place real shapes.
class RecolourTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::unique_ptr<TVELProject> project_ = std::make_unique<TVELProject>();
  TVELDiagram* main_ = nullptr;

  RecolourTest() {
    project_->DataDictionary.SetTargetDBMS("full");
    main_ = project_->Diagrams.AddMainDiagram();
  }
  // Adds the object and returns its shape on the main diagram. The cast gives null if that shape
  // is of another kind, so callers check the result first.
  TDGControl* Add(TVELObjectType type, int32_t left) {
    TVELNamedObject* object = project_->AddObjectToDiagram(type, main_, left, 10, -1, -1);
    return dynamic_cast<TDGControl*>(main_->ShapeOf(object));
  }
};

TEST_F(RecolourTest, OnlyShapesStillWearingTheOldDefaultFollow) {
  TDGControl* plain = Add(TVELObjectType::Entity, 10);
  TDGControl* byHand = Add(TVELObjectType::Entity, 300);
  TDGControl* area = Add(TVELObjectType::TextArea, 600);
  TDGControl* clearArea = Add(TVELObjectType::TextArea, 800);
  ASSERT_TRUE(plain && byHand && area && clearArea);
  TVELDisplayPreferences& preferences = project_->Diagrams.DisplayPreferences;
  // The old defaults must be read before the preferences change: they are what tells a default
  // colour from a chosen one.
  const TVELDefaultColours before = DefaultColoursOf(preferences);
  ASSERT_EQ(plain->Brush.Color, before.EntityFill);
  ASSERT_EQ(area->Brush.Color, before.TextAreaFill);
  // This entity no longer has the old default colour, so it counts as coloured by hand.
  byHand->Brush.Color = 255;
  // Only the style changes here; the colour is still the old default.
  clearArea->Brush.Style = bsClear;

  preferences.SetValue("DefEntColor", "65280");
  preferences.SetValue("DefTextAreaColor", "123456");
  preferences.SetValue("DefEntLineColor", "8");
  const TVELDefaultColours after = DefaultColoursOf(preferences);
  project_->Diagrams.ApplyDisplayPreferences();
  // Needs both sets of colours: a shape that still matches the old one gets the new one.
  RecolourDefaultShapes(project_->Diagrams, before, after);

  EXPECT_EQ(plain->Brush.Color, 65280);
  EXPECT_EQ(plain->Pen.Color, 8);
  EXPECT_EQ(byHand->Brush.Color, 255);
  EXPECT_EQ(area->Brush.Color, 123456);
  // A clear brush paints no fill, so its colour is left alone although it equals the old default.
  EXPECT_EQ(clearArea->Brush.Color, before.TextAreaFill);
}

}  // namespace
