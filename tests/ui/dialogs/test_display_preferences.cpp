// The display preferences dialog: loading and writing the table, the
// repaired bad number, the example entity and recolouring on OK.
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "project/zProject.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/dialogs/frmDisplayPreferences.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

// Every test here gets a new project aimed at the target "full", with one main diagram, and that
// project is the application's active one while the test runs. A test writes stored texts through
// Preferences(), builds the dialog on *project_, works its controls, and reads the same table
// again after OK.
class DisplayPreferencesTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    // The targets scope is opened before the project picks its target and closed after the project
    // is gone, so keep both orders when adding members.
    targets_ = std::make_unique<TFixtureTargetsScope>();
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS("full");
    diagram_ = project_->Diagrams.AddMainDiagram();
    AppContext().ActiveProject = project_.get();
  }
  void TearDown() override {
    // ActiveProject is a plain pointer, so it is cleared before the project is freed; the other
    // order would leave the application context pointing at freed memory.
    AppContext().ActiveProject = nullptr;
    project_.reset();
    targets_.reset();
    UiTest::TearDown();
  }
  TDGControl* Add(TVELObjectType type, int32_t left) {
    TVELNamedObject* object = project_->AddObjectToDiagram(type, diagram_, left, 10, -1, -1);
    // The cast gives null when the object's shape is missing or is no TDGControl, so callers check
    // the result before touching its brush.
    return dynamic_cast<TDGControl*>(diagram_->ShapeOf(object));
  }
  TVELDisplayPreferences& Preferences() { return project_->Diagrams.DisplayPreferences; }

  std::unique_ptr<TFixtureTargetsScope> targets_;
  std::unique_ptr<TVELProject> project_;
  // Borrowed from the project's diagrams and not released here; it is of no use once project_ is
  // reset.
  TVELDiagram* diagram_ = nullptr;
};

}  // namespace

TEST_F(DisplayPreferencesTest, StoredTextsSurviveALoadAndOKAndABadNumberOpensOnItsDefault) {
  Preferences().SetValue("EntNameFont", "Arial,9,B,0,clNavy,0");
  Preferences().SetValue("EntPKFont", "Courier New,10,BI,0,clRed,0");
  // "x" is no number. The dialog opens on style 0 instead, and OK then writes "0", which is why
  // this key is left out of the kept ones.
  Preferences().SetValue("IndicatorBitmaps", "x");
  Preferences().SetValue("DefEntColor", "12345");
  // ViewNameFont, DefViewColor and PKIndicator are not set above, so whatever GetValue gives for
  // them must come through OK unchanged too. The two view keys matter most, because their group is
  // hidden in this dialog.
  const char* kept[] = {"EntNameFont", "EntPKFont", "DefEntColor", "ViewNameFont", "DefViewColor", "PKIndicator"};
  std::map<std::string, std::string> before;
  for (const char* key : kept) before[key] = Preferences().GetValue(key);
  TFormDisplayPreferences form(main_.get(), *project_);
  ShowActive(form);
  EXPECT_EQ(form.Radios("rgIndicatorStyle")->checkedId(), 0);
  ASSERT_NE(form.gbViews, nullptr);
  EXPECT_TRUE(form.gbViews->isHidden());
  QTest::mouseClick(form.bOK, Qt::LeftButton);
  ASSERT_EQ(form.result(), mrOK);
  EXPECT_EQ(Preferences().GetValue("IndicatorBitmaps"), "0");
  for (const char* key : kept) EXPECT_EQ(Preferences().GetValue(key), before[key]) << key;
}

TEST_F(DisplayPreferencesTest, BitmapIndicatorsLockTheTextsAndChangeTheExample) {
  TFormDisplayPreferences form(main_.get(), *project_);
  ShowActive(form);
  ASSERT_NE(form.ExampleShape, nullptr);
  bool foreignLine = false;
  // The flag stays false if no line has that name, so the check below fails both for a missing
  // line and for one with the wrong marks. The line must be foreign, but neither primary nor
  // required.
  for (const TDGAttributeLine& line : form.ExampleShape->AttributeLines)
    if (line.Name == "FK_ContactID") foreignLine = line.ForeignKey && !line.PrimaryKey && !line.NotNull;
  EXPECT_TRUE(foreignLine);
  EXPECT_FALSE(form.Edit("ePKIndicator")->ReadOnlyEx());
  // A QImage copy keeps its pixels when the form draws a new example, so the two styles can be
  // compared after the click.
  const QImage textStyle = form.Example;
  Screenshot(form);
  form.Radios("rgIndicatorStyle")->button(1)->click();
  EXPECT_TRUE(form.Edit("ePKIndicator")->ReadOnlyEx());
  EXPECT_TRUE(form.Edit("ePFIndicator")->ReadOnlyEx());
  EXPECT_NE(form.Example, textStyle);
  Screenshot(form, "_bitmaps");
  form.done(mrCancel);
}

TEST_F(DisplayPreferencesTest, ANewDefaultFillRecoloursOnlyTheShapesThatHadTheOldOne) {
  // Three cases for one OK: a fill still equal to the default, a fill changed by hand, and a shape
  // with a clear brush. With the entity default going to 65280, the first becomes 65280 and the
  // second stays 255. The third keeps its colour although the text area default becomes 4321.
  TDGControl* plain = Add(TVELObjectType::Entity, 10);
  TDGControl* byHand = Add(TVELObjectType::Entity, 300);
  TDGControl* clearArea = Add(TVELObjectType::TextArea, 600);
  ASSERT_TRUE(plain && byHand && clearArea);
  byHand->Brush.Color = 255;
  clearArea->Brush.Style = bsClear;
  // Read just before the form is built, so the last check compares against the colour the area had
  // when the dialog opened.
  const TColor areaFill = clearArea->Brush.Color;
  TFormDisplayPreferences form(main_.get(), *project_);
  ShowActive(form);
  form.ColorPicker("eEntColor")->SetColor(65280);
  form.ColorPicker("eTextAreaColor")->SetColor(4321);
  QTest::mouseClick(form.bOK, Qt::LeftButton);
  ASSERT_EQ(form.result(), mrOK);
  EXPECT_EQ(Preferences().GetValue("DefEntColor"), "65280");
  EXPECT_EQ(plain->Brush.Color, 65280);
  EXPECT_EQ(byHand->Brush.Color, 255);
  EXPECT_EQ(clearArea->Brush.Color, areaFill);
}

TEST_F(DisplayPreferencesTest, ShowDisplayPreferencesRunsModalAndOpensTheHelpTopic) {
  std::string topic;
  // The hook holds a reference to the local topic, so it is taken away again before the test ends.
  AppContext().HelpHook = [&](std::string_view t) { topic = t; };
  // Registered before the call below, because a modal dialog blocks there until something closes
  // it. Closing with mrCancel is what makes the call return false.
  OnModal([](QDialog& dialog) {
    auto& form = static_cast<TFormDisplayPreferences&>(dialog);
    QTest::mouseClick(form.bHelp, Qt::LeftButton);
    form.done(mrCancel);
  });
  EXPECT_FALSE(ShowDisplayPreferences());
  AppContext().HelpHook = nullptr;
  EXPECT_EQ(topic, "Settingprojectdisplayprefer");
}

TEST_F(DisplayPreferencesTest, GroupsStandAsLabelledRowsAtTheirPlaces) {
  TFormDisplayPreferences form(main_.get(), *project_);
  ShowActive(form);
  EXPECT_EQ(form.height(), 540);
  QGroupBox* fonts = form.Group("gbEntityFonts");
  ASSERT_NE(fonts, nullptr);
  const int entityCaption = form.FontPicker("eEntNameFont")->CaptionWidth();
  EXPECT_GE(entityCaption, 120);
  // A group is its rows of 24 plus 28, so four rows make 4 * 24 + 28 = 124. The colours group
  // below, with two rows, is 76 high.
  EXPECT_EQ(fonts->geometry(), QRect(4, 4, 230, 4 * 24 + 28));
  // Row n, counted from zero, starts at n * 24 + 18. The attribute font is in row 1 and so stands
  // at 42, with its field 8 to the right of the shared caption width.
  EXPECT_EQ(form.FontPicker("eAttrFont")->geometry().topLeft(), QPoint(entityCaption + 8, 24 + 18));
  EXPECT_EQ(form.Group("gbEntityColors")->size(), QSize(230, 2 * 24 + 28));

  form.PageControl->setCurrentIndex(1);
  QGroupBox* stamps = form.Group("gbStamps");
  QGroupBox* textAreas = form.Group("gbTextareas");
  QGroupBox* connectors = form.Group("gbConnectors");
  QGroupBox* subCategories = form.Group("gbSubCategories");
  QGroupBox* groupBoxes = form.Group("gbGroupboxes");
  for (QGroupBox* box : {stamps, textAreas, connectors, subCategories, groupBoxes}) ASSERT_NE(box, nullptr);
  EXPECT_EQ(stamps->geometry(), QRect(4, 4, 220, 6 * 24 + 28));
  EXPECT_EQ(textAreas->pos(), QPoint(4 + 220 + 10, 4));
  // QRect::bottom() is the last row inside the rectangle, one less than top plus height. The
  // stamps group starts at 4 and is 172 high, so bottom() is 175 and the next group starts at 186,
  // a gap of 10.
  EXPECT_EQ(connectors->pos(), QPoint(4, stamps->geometry().bottom() + 11));
  EXPECT_EQ(subCategories->pos(), QPoint(textAreas->x(), textAreas->geometry().bottom() + 11));
  EXPECT_EQ(groupBoxes->pos(), QPoint(4, connectors->geometry().bottom() + 11));
  EXPECT_EQ(form.gbViews->pos(), QPoint(textAreas->x(), subCategories->geometry().bottom() + 11));
  EXPECT_TRUE(form.gbViews->isHidden());
  const int otherCaption = form.Combo("cbStampLineStyle") != nullptr
                               ? dynamic_cast<TVELLabelHost*>(form.Combo("cbStampLineStyle"))->CaptionWidth()
                               : 0;
  EXPECT_GE(otherCaption, 120);
  EXPECT_EQ(form.Combo("cbStampLineWidth")->geometry().topLeft(), QPoint(otherCaption + 8, 3 * 24 + 18));
  // The field starts at caption + 8 and is 220 - caption - 18 wide, so its right edge is at 210
  // whatever the caption takes. That leaves 10 to the edge of the group.
  EXPECT_EQ(form.Combo("cbStampLineWidth")->width(), 220 - otherCaption - 18);
  Screenshot(form, "other-objects");

  form.PageControl->setCurrentIndex(2);
  EXPECT_EQ(form.CheckBox("cbUseGradient")->pos(), QPoint(8, 14));
  form.done(mrCancel);
}

TEST_F(DisplayPreferencesTest, AFontChosenInTheFontDialogKeepsItsPointSizeAndStoredParts) {
  // One round trip: the text stored before the dialog opens, what the user does in the font
  // dialog, and the text OK must leave in the table.
  struct TCase {
    const char* stored;
    int chosenPoints;  // 0: the dialog is accepted as it opened
    const char* written;
  };
  const TCase cases[] = {
      {"Liberation Sans,9,B,0,clNavy,0", 0, "Liberation Sans,9,B,0,clNavy,0"},
      {"Liberation Sans,10,,0,clRed,0", 0, "Liberation Sans,10,,0,clRed,0"},
      {"Liberation Sans,9,B,0,clNavy,0", 12, "Liberation Sans,12,B,0,clNavy,0"},
      {"Arial,9,B,0,clNavy,0", 0, "Arial,9,B,0,clNavy,0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.stored);
    // Stored before the form is built, so that the new form loads this case's font.
    Preferences().SetValue("EntNameFont", c.stored);
    TFormDisplayPreferences form(main_.get(), *project_);
    ShowActive(form);
    // The handler must be waiting before the picker is clicked, since that click opens the font
    // dialog and does not return until it is closed.
    OnModal([&](QDialog& dialog) {
      auto& fonts = static_cast<QFontDialog&>(dialog);
      if (c.chosenPoints != 0) {
        // Starting from the dialog's own font changes the size alone. In the third case 9 becomes
        // 12, while family, bold, colour and the other stored parts must come back as they were.
        QFont chosen = fonts.currentFont();
        chosen.setPointSize(c.chosenPoints);
        fonts.setCurrentFont(chosen);
      }
      fonts.accept();
    });
    QTest::mouseClick(form.FontPicker("eEntNameFont"), Qt::LeftButton);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    ASSERT_EQ(form.result(), mrOK);
    EXPECT_EQ(Preferences().GetValue("EntNameFont"), c.written);
  }
}
