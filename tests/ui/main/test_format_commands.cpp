// The colour commands of the Format menu and the shape popup: an accepted
// colour is one undo step over every shape, a cancelled dialog changes
// nothing and leaves no action.
#include <QColorDialog>
#include <QFontDialog>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zUndo.h"
#include "utils/zQtCanvas.h"
#include "zMainWindowFixture.h"

namespace {

constexpr TColor kPicked = 0x204288;

class FormatCommandTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    window_->OpenProject({});
    ASSERT_NE(Active(), nullptr);
    Extra = [this](QDialog& d) {
      auto* colors = dynamic_cast<QColorDialog*>(&d);
      if (colors == nullptr) return false;
      Seen.push_back("Colour from " + FromQString(colors->currentColor().name()));
      if (!PickAccepted) {
        colors->reject();
        return true;
      }
      colors->setCurrentColor(ToQColor(kPicked));
      colors->accept();
      return true;
    };
    diagram_ = Active()->Diagrams.GetMainDiagram();
    std::vector<int32_t> ids;
    for (auto [name, left] : {std::pair{"Customer", 10}, {"Orders", 300}}) {
      TVELNamedObject* entity = Active()->AddObjectToDiagram(TVELObjectType::Entity, diagram_, left, 10, -1, -1);
      entity->SetName(name);
      ids.push_back(entity->ID);
    }
    Active()->AddObjectToDiagram(TVELObjectType::Relationship, diagram_, 0, 0, ids[0], ids[1]);
    window_->UndoList().Clear();
    Seen.clear();
  }
  // Looked up again each time: an undo may give the diagram new shapes.
  TDGControl* Box(int index) const { return diagram_->Controls().at(static_cast<std::size_t>(index)); }
  TDGConnector* Line() const { return diagram_->Connectors().at(0); }
  void SelectBoth() {
    diagram_->Selection().Clear();
    diagram_->Selection().Add(Box(0));
    diagram_->Selection().Add(Box(1));
  }

  bool PickAccepted = true;
  TVELDiagram* diagram_ = nullptr;
};

TEST_F(FormatCommandTest, ColorFillsEverySelectedBoxInOneUndoStep) {
  const TColor before0 = Box(0)->Brush.Color, before1 = Box(1)->Brush.Color;
  SelectBoth();

  PickAccepted = false;
  window_->MenuItem("F&ormat/Color...")->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Colour from #ffffff"}));
  EXPECT_EQ(Box(0)->Brush.Color, before0);
  EXPECT_EQ(Box(1)->Brush.Color, before1);
  EXPECT_EQ(window_->UndoList().Count(), 0);

  PickAccepted = true;
  window_->MenuItem("F&ormat/Color...")->trigger();
  EXPECT_EQ(Box(0)->Brush.Color, kPicked);
  EXPECT_EQ(Box(1)->Brush.Color, kPicked);
  ASSERT_EQ(window_->UndoList().Count(), 1);
  EXPECT_EQ(window_->UndoList().GetAction(0)->Description, "change color");

  window_->UndoLastAction();
  EXPECT_EQ(Box(0)->Brush.Color, before0);
  EXPECT_EQ(Box(1)->Brush.Color, before1);
}

TEST_F(FormatCommandTest, LineColorReachesConnectorsBetweenSelectedBoxes) {
  const TColor lineBefore = Line()->Pen.Color;
  diagram_->Selection().Clear();
  diagram_->Selection().Add(Box(0));
  window_->MenuItem("F&ormat/Line color...")->trigger();
  EXPECT_EQ(Box(0)->Pen.Color, kPicked);
  EXPECT_EQ(Line()->Pen.Color, lineBefore);  // one end only

  SelectBoth();
  window_->MenuItem("F&ormat/Line color...")->trigger();
  EXPECT_EQ(Line()->Pen.Color, kPicked);
  ASSERT_EQ(window_->UndoList().Count(), 2);
  EXPECT_EQ(window_->UndoList().GetAction(0)->Description, "change line color");
  window_->UndoLastAction();
  EXPECT_EQ(Line()->Pen.Color, lineBefore);

  // Nothing selected: no colour to give, so no action either.
  diagram_->Selection().Clear();
  window_->MenuItem("F&ormat/Color...")->trigger();
  EXPECT_EQ(window_->UndoList().Count(), 1);
}

TEST_F(FormatCommandTest, ThePopupStartsOnTheShapesColourAndACancelKeepsNoAction) {
  const TColor other = Box(1)->Brush.Color;
  TBrush brush = Box(0)->Brush;
  brush.Color = 0x00FF00;
  Box(0)->SetBrush(brush);
  window_->PopupTarget = Box(0);

  PickAccepted = false;
  window_->PopupMenuItem(window_->PopupMenu, "Format/Color...")->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Colour from #00ff00"}));
  EXPECT_EQ(Box(0)->Brush.Color, 0x00FF00);
  EXPECT_EQ(window_->UndoList().Count(), 0);

  PickAccepted = true;
  window_->PopupTarget = Box(0);
  window_->PopupMenuItem(window_->PopupMenu, "Format/Color...")->trigger();
  EXPECT_EQ(Box(0)->Brush.Color, kPicked);
  EXPECT_EQ(Box(1)->Brush.Color, other);
  ASSERT_EQ(window_->UndoList().Count(), 1);
  EXPECT_EQ(window_->UndoList().GetAction(0)->Description, "change color");
}

TEST_F(FormatCommandTest, LineStyleAndWidthReachTextAreasButNotEntities) {
  Active()->AddObjectToDiagram(TVELObjectType::TextArea, diagram_, 50, 200, -1, -1);
  TDGControl* note = Box(2);
  ASSERT_NE(dynamic_cast<TDGTextAreaControl*>(note), nullptr);
  const TPen entityPen = Box(0)->Pen;
  window_->UndoList().Clear();
  diagram_->Selection().Clear();
  diagram_->Selection().Add(Box(0));
  diagram_->Selection().Add(note);

  // The menu's width is no undo step.
  window_->MenuItem("F&ormat/Line width/4")->trigger();
  EXPECT_EQ(note->Pen.Width, 4);
  EXPECT_EQ(window_->UndoList().Count(), 0);

  window_->MenuItem("F&ormat/Line style/Dot")->trigger();
  EXPECT_EQ(note->Pen.Style, psDot);
  EXPECT_EQ(Box(0)->Pen, entityPen);
  ASSERT_EQ(window_->UndoList().Count(), 1);
  EXPECT_EQ(window_->UndoList().GetAction(0)->Description, "change line style");

  window_->PopupTarget = note;
  window_->PopupMenuItem(window_->PopupMenu, "Format/Line width/3")->trigger();
  EXPECT_EQ(note->Pen.Width, 3);
  ASSERT_EQ(window_->UndoList().Count(), 2);
  EXPECT_EQ(window_->UndoList().GetAction(0)->Description, "change line width");
  window_->UndoLastAction();
  EXPECT_EQ(Box(2)->Pen.Width, 4);
}

TEST_F(FormatCommandTest, FontAndTransparencyActOnTextAreas) {
  Active()->AddObjectToDiagram(TVELObjectType::TextArea, diagram_, 50, 200, -1, -1);
  window_->UndoList().Clear();
  diagram_->Selection().Clear();
  diagram_->Selection().Add(Box(2));

  // A cancelled font dialog still leaves its (empty) action.
  window_->MenuItem("F&ormat/Font...")->trigger();
  ASSERT_EQ(window_->UndoList().Count(), 1);
  EXPECT_EQ(window_->UndoList().GetAction(0)->Description, "change font");
  EXPECT_TRUE(window_->UndoList().GetAction(0)->DiagramRecords.empty());

  Extra = [](QDialog& d) {
    auto* fonts = dynamic_cast<QFontDialog*>(&d);
    if (fonts == nullptr) return false;
    QFont font = fonts->currentFont();
    font.setPointSize(20);
    fonts->setCurrentFont(font);
    fonts->accept();
    return true;
  };
  window_->MenuItem("F&ormat/Font...")->trigger();
  EXPECT_EQ(Box(2)->Font.Size, 20);
  ASSERT_EQ(window_->UndoList().Count(), 2);
  window_->UndoLastAction();
  EXPECT_NE(Box(2)->Font.Size, 20);

  const bool before = Box(2)->GetTransparent();
  window_->MenuItem(before ? "F&ormat/Transparency/Off" : "F&ormat/Transparency/On")->trigger();
  EXPECT_EQ(Box(2)->GetTransparent(), !before);
  window_->PopupTarget = Box(2);
  window_->PopupMenuItem(window_->PopupMenu, "Format/Transparency")->trigger();
  EXPECT_EQ(Box(2)->GetTransparent(), before);
  EXPECT_EQ(window_->UndoList().Count(), 1);
}

TEST_F(FormatCommandTest, StraightenAllIsOneUndoStep) {
  // One box well below the other and a little to the right: the line bends.
  Box(1)->SetBounds(Box(0)->Left + 20, Box(0)->Top + 200, Box(1)->Width, Box(1)->Height);
  Line()->Changed();
  const std::string bent = Line()->GetText();
  window_->UndoList().Clear();

  window_->MenuItem("F&ormat/Straighten all")->trigger();
  EXPECT_NE(Line()->GetText(), bent);
  ASSERT_EQ(window_->UndoList().Count(), 1);
  EXPECT_EQ(window_->UndoList().GetAction(0)->Description, "straighten all");
  window_->UndoLastAction();
  EXPECT_EQ(Line()->GetText(), bent);
}

// The colour is no undo step, and undoing an older step of the diagram never
// takes it away: that step is forgotten.
TEST_F(FormatCommandTest, BackgroundColorTakesAnAcceptedColourOnlyAndNoUndoRevertsIt) {
  diagram_->SetBackgroundColor(0x00FF00);
  PickAccepted = false;
  window_->MenuItem("&Diagram/Background color...")->trigger();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Colour from #00ff00"}));
  EXPECT_EQ(diagram_->BackgroundColor, 0x00FF00);
  EXPECT_EQ(window_->UndoList().Count(), 0) << "a cancel leaves no step";

  // An older step that holds the diagram as it was.
  window_->UndoList().BeginAction();
  window_->UndoList().RecordModified(diagram_);
  diagram_->Description = "edited";
  window_->UndoList().EndAction("edit diagram", true);
  PickAccepted = true;
  window_->MenuItem("&Diagram/Background color...")->trigger();
  EXPECT_EQ(diagram_->BackgroundColor, kPicked);
  EXPECT_EQ(window_->UndoList().Count(), 0) << "the step that held the old colour is gone";
  EXPECT_EQ(diagram_->Description, "edited");
}

}  // namespace
