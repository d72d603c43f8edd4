// Boxes on the panel: defaults, moving with the grid and the drawing area,
// hit tests, page cells, painting, deleting and groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/zNamedObject.h"
#include "utils/zError.h"
#include "utils/zRecordingCanvas.h"
#include "zDiagramTestSupport.h"

namespace {

class CanvasObjects : public ::testing::Test, protected TDiagramTest {};

}  // namespace

TEST_F(CanvasObjects, NewControlHasItsDefaults) {
  TDGControl* c = panel_.CreateObject<TDGControl>();
  EXPECT_EQ(c->GetBoundsRect(), (TRect{30, 30, 130, 130}));
  EXPECT_EQ(c->Brush, (TBrush{bsSolid, clSilver}));
  EXPECT_EQ(c->Pen.Color, clYellow);
  EXPECT_EQ(c->Pen.Width, 2);
  EXPECT_TRUE(c->Shadow);
  EXPECT_EQ(c->GetModelID(), -1);
  EXPECT_EQ(panel_.ControlCount(), 1);
  EXPECT_EQ(c->GetCenter(), (TPoint{80, 80}));
}

TEST_F(CanvasObjects, MovingSnapsToTheGridAndStaysInTheDrawingArea) {
  TDGControl* c = Box(16, 16);
  c->MoveBy(1, 0);  // 17 rounds down to 16
  EXPECT_EQ(c->Left, 16);
  c->MoveBy(-1, 0);
  EXPECT_EQ(c->Left, 8);
  c->MoveBy(-100, -100);
  EXPECT_EQ((TPoint{c->Left, c->Top}), (TPoint{0, 0}));
  c->MoveBy(20000, 0);
  EXPECT_EQ(c->Left, 13496);  // 13600 - 100, snapped down to the grid
  // Wider than the drawing area: negative, snapped towards 0.
  TDGControl* wide = Box(0, 0, 13650, 50);
  wide->MoveBy(5, 0);
  EXPECT_EQ(wide->Left, -48);
  // Pixels become units at the zoom: 8 pixels at 50 % are 16 units.
  panel_.SetZoom(50);
  c->SetBounds(16, 16, 100, 100);
  c->MoveBy(8, 4);
  EXPECT_EQ((TPoint{c->Left, c->Top}), (TPoint{32, 24}));
}

TEST_F(CanvasObjects, ContainsPointIncludesTheRightAndBottomEdges) {
  TDGControl* c = Box(30, 30);
  EXPECT_TRUE(c->ContainsPoint(130, 130));
  EXPECT_TRUE(c->ContainsPoint(30, 30));
  EXPECT_FALSE(c->ContainsPoint(131, 80));
  panel_.SetZoom(50);
  EXPECT_TRUE(c->ContainsPoint(65, 65));
  EXPECT_FALSE(c->ContainsPoint(66, 40));
}

TEST_F(CanvasObjects, CornerCellsOnABoundaryBelongToTheNextCell) {
  TDGControl* c = Box(0, 0, 900, 10);
  std::vector<std::string> cells;
  c->AddCornerCells(cells, 900, 1000);
  EXPECT_EQ(cells, (std::vector<std::string>{"0,0", "1,0", "1,0", "0,0"}));
  std::vector<std::string> pages;
  panel_.GetPrintPages(pages, 900, false, 1000);
  EXPECT_EQ(pages, (std::vector<std::string>{"0,0", "1,0"}));
}

TEST_F(CanvasObjects, BoundsAndMovesInvalidateOnlyWhenSomethingChanges) {
  TDGControl* c = Box(30, 30);
  TRecordingView view;
  panel_.SetView(&view);
  c->SetBounds(30, 30, 100, 100);
  c->MoveBy(0, 0);
  EXPECT_TRUE(view.Invalidated.empty());
  c->SetBounds(40, 30, 100, 100);
  ASSERT_EQ(view.Invalidated.size(), 2u);
  // The screen rectangle with the shadow, grown by the pen width.
  EXPECT_EQ(view.Invalidated[0], (TRect{28, 28, 136, 136}));
  EXPECT_EQ(view.Invalidated[1], (TRect{38, 28, 146, 136}));
  panel_.SetView(nullptr);
}

TEST_F(CanvasObjects, MeasuresEveryLineOfItsText) {
  TDGControl* c = Box(0, 0);
  EXPECT_EQ(c->MeasureText("ab\r\ncde", 0), (TSize{21, 26}));
  EXPECT_EQ(c->MeasureText("", 2), (TSize{0, 0}));
  EXPECT_EQ(panel_.MeasureCanvas().Font, TFont{});  // the measuring canvas keeps its tools
}

TEST(ShapeFontText, RepeatedTextsGiveWhatTheParserGivesFromEachStartingFont) {
  // More text and font pairs than are kept, taken by turns: a kept outcome
  // must never serve another starting font.
  const std::vector<std::string> texts = {"Arial,8,,0,clWindowText,0", "Arial,10,B", "Courier New", ",12",
                                          "Tahoma,9,IU,1,clRed"};
  std::vector<TFont> starts(3);
  starts[1].Name = "Verdana";
  starts[1].Size = 14;
  starts[1].Style = fsBold;
  starts[1].Color = clBlue;
  starts[2] = starts[1];
  starts[2].Pitch = fpFixed;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& text : texts) {
      for (const TFont& start : starts) {
        TFont expected = start;
        TextToFont(text, expected);
        TFont font = start;
        ApplyFontText(text, font);
        EXPECT_EQ(font, expected) << text << " from " << start.Name;
      }
    }
  }
}

TEST(ShapeFontText, AMalformedColourRaisesEveryTime) {
  for (int round = 0; round < 2; ++round) {
    TFont font;
    EXPECT_THROW(ApplyFontText("Arial,8,,0,notacolour", font), EVELError);
  }
}

TEST_F(CanvasObjects, TinyControlDrawsOnlyItsShadow) {
  class TFilledBox : public TDGControl {
  public:
    using TDGControl::TDGControl;
    void DrawShape(TCanvas& canvas, const TRect& rect, int32_t) override { canvas.Rectangle(rect); }
  };
  auto* c = panel_.CreateObject<TFilledBox>();
  c->SetBounds(100, 100, 10, 10);
  TRecordingCanvas canvas;
  canvas.Brush.Color = panel_.BackgroundColor;
  c->PaintTo(canvas, 10, 0, 0);
  EXPECT_TRUE(canvas.Calls().empty());
  c->PaintShadow(canvas, 10, 0, 0);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  EXPECT_EQ(canvas.Calls()[0].Kind, TCanvasCallKind::FillRect);
  EXPECT_EQ(canvas.Calls()[0].Brush.Color, GetDarkerColor(panel_.BackgroundColor));
  EXPECT_EQ(canvas.Brush.Color, panel_.BackgroundColor);  // tools restored
  c->Notation = 1;
  canvas.Clear();
  c->PaintShadow(canvas, 100, 0, 0);
  EXPECT_TRUE(canvas.Calls().empty());  // IDEF1X has no shadows

  // At full size the shape is drawn shifted by the offsets, dimmed in the background's colours.
  c->SetDimmed(true);
  c->PaintTo(canvas, 100, 5, 7);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  EXPECT_EQ(canvas.Calls()[0].Rect, (TRect{95, 93, 105, 103}));
  EXPECT_EQ(canvas.Calls()[0].Brush.Color, panel_.BackgroundColor);
  EXPECT_EQ(canvas.Calls()[0].Pen.Color, GetDarkerColor(panel_.BackgroundColor));
}

TEST_F(CanvasObjects, DeletingLeavesSelectionModelAndConnectors) {
  TVELNamedObject object(nullptr);
  object.ID = 7;
  TDGControl* a = Box(30, 30);
  TDGControl* b = Box(300, 30);
  a->ModelObject = &object;
  object.DiagramShapes.push_back(a);
  TDGConnector* link = Connect(a, b);
  TDGConnector* loop = Connect(a, a);
  panel_.Select(a);
  bool selectedWhenTold = false;
  std::vector<TDGObject*> deleted;
  panel_.ConnectSource = a;
  panel_.OnObjectDelete = [&](TDGObject* shape) {
    deleted.push_back(shape);
    if (shape == a) selectedWhenTold = panel_.Selection().Contains(a);
  };
  a->Delete();
  EXPECT_TRUE(selectedWhenTold);
  EXPECT_EQ(panel_.Selection().Count(), 0);
  EXPECT_EQ(panel_.ConnectSource, nullptr);
  EXPECT_TRUE(object.DiagramShapes.empty());
  EXPECT_EQ(panel_.ControlCount(), 1);
  // The connectors keep their points but no longer reach the box.
  EXPECT_EQ(link->FromControl, nullptr);
  EXPECT_EQ(link->ToControl, b);
  EXPECT_EQ(loop->FromControl, nullptr);
  EXPECT_EQ(loop->ToControl, nullptr);
  const auto before = PointsOf(*link);
  link->Changed();
  StraightenConnector(*link);
  link->SetRouting(drtLeftRight);
  EXPECT_EQ(PointsOf(*link), before);
  link->Delete();
  loop->Delete();
  EXPECT_EQ(panel_.ConnectorCount(), 0);
  EXPECT_EQ(deleted.size(), 3u);
  EXPECT_EQ(panel_.FindObjectByID(7), nullptr);
}

TEST_F(CanvasObjects, ReleaseDeletesEveryShapeWithItsEvents) {
  TVELNamedObject object(nullptr);
  TDGControl* a = Box(30, 30);
  a->ModelObject = &object;
  object.DiagramShapes.push_back(a);
  Connect(a, Box(300, 30));
  int deletes = 0;
  panel_.OnObjectDelete = [&](TDGObject*) { ++deletes; };
  panel_.Release();
  EXPECT_EQ(deletes, 3);
  EXPECT_TRUE(object.DiagramShapes.empty());
  EXPECT_EQ(panel_.ControlCount() + panel_.ConnectorCount(), 0);
}

TEST_F(CanvasObjects, ReleaseClearsConnectorEndsAsTheirBoxesGo) {
  TDGControl* a = Box(30, 30);
  TDGControl* b = Box(300, 30);
  TDGControl* c = Box(30, 300);
  TDGConnector* ab = Connect(a, b);
  Connect(c, c);
  Connect(c, a);
  std::vector<const TDGControl*> gone;
  panel_.OnObjectDelete = [&](TDGObject* shape) {
    auto* box = dynamic_cast<TDGControl*>(shape);
    if (box == nullptr) return;
    for (const TDGConnector* connector : panel_.Connectors())
      for (const TDGControl* earlier : gone) {
        EXPECT_NE(connector->FromControl, earlier);
        EXPECT_NE(connector->ToControl, earlier);
      }
    // A connector deleted while the boxes go is not reached afterwards.
    if (box == a) ab->Delete();
    gone.push_back(box);
  };
  panel_.Release();
  EXPECT_EQ(gone.size(), 3u);
  EXPECT_EQ(panel_.ControlCount() + panel_.ConnectorCount(), 0);
}

TEST_F(CanvasObjects, GroupMovesByUnitsAtEveryZoom) {
  panel_.SetZoom(50);
  TDGControl* a = Box(16, 16);
  TDGControl* b = Box(304, 16);
  TDGControl* outside = Box(16, 400);
  TDGConnector* inner = Connect(a, b);
  TDGConnector* outer = Connect(a, outside);
  TDGControlsList group(&panel_);
  group.Items = {a, b};
  EXPECT_EQ(group.GetMinLeft(), 16);
  EXPECT_EQ(group.GetMaxRight(true), 408);
  EXPECT_EQ(group.GetWidth(), 388);
  const auto innerBefore = PointsOf(*inner);
  group.MoveBy(100, 0);
  EXPECT_EQ(a->Left, 112);  // 116 snapped to the grid of 8
  EXPECT_EQ(b->Left, 400);
  for (std::size_t i = 0; i < innerBefore.size(); ++i) EXPECT_EQ(inner->Points[i]->Y, innerBefore[i].Y);
  EXPECT_EQ(outer->Points.front()->Y, a->Top + a->Height);  // re-routed to the moved box
  group.MoveTo(0, 0);
  EXPECT_EQ((TPoint{a->Left, a->Top}), (TPoint{0, 0}));
  panel_.SetSnapToGrid(false);
  group.MoveBy(100, 0);
  EXPECT_EQ(a->Left, 100);  // units, not pixels at 50 %
  EXPECT_EQ(b->Left, 388);
  TDGControlsList empty(&panel_);
  EXPECT_EQ(empty.GetMinLeft(), 0);
  EXPECT_EQ(empty.GetMaxBottom(true), 0);
}

TEST_F(CanvasObjects, PlacedBetweenTheCentresOfTwoBoxes) {
  TDGControl* a = Box(0, 0);
  TDGControl* b = Box(301, 201);
  TDGControl* c = Box(900, 900, 40, 20);
  PlaceControlBetween(*c, *a, *b);
  EXPECT_EQ(c->GetBoundsRect(), (TRect{200, 150, 240, 170}));
}

TEST_F(CanvasObjects, ElementsRoundTripAndPullTheBoxIntoTheArea) {
  TDGControl* c = Box(40, 50, 120, 60);
  c->Brush.Color = clRed;
  c->Pen.Width = 3;
  c->Font.Name = "Arial";
  c->SetTransparent(true);
  panel_.DiagramID = 4;
  const std::string text = c->GetText();
  EXPECT_NE(text.find("<DIAGRAMID>4</DIAGRAMID>"), std::string::npos);
  EXPECT_NE(text.find("<TR>1</TR>"), std::string::npos);
  TDGControl* copy = panel_.CreateObject<TDGControl>();
  copy->LoadProperties(text);
  EXPECT_EQ(copy->GetBoundsRect(), c->GetBoundsRect());
  EXPECT_EQ(copy->Brush, c->Brush);
  EXPECT_EQ(copy->Pen, c->Pen);
  EXPECT_EQ(copy->Font, c->Font);
  EXPECT_TRUE(copy->GetTransparent());

  TDGControl* far = panel_.CreateObject<TDGControl>();
  far->LoadProperties("<L>13590</L><T>-5</T><W>100</W><H>50</H>");
  EXPECT_EQ((TPoint{far->Left, far->Top}), (TPoint{13500, 0}));
  TDGControl* missing = panel_.CreateObject<TDGControl>();
  missing->LoadProperties("");
  EXPECT_EQ(missing->GetBoundsRect(), (TRect{100, 100, 200, 200}));
  EXPECT_THROW(missing->LoadProperties("<W>wide</W>"), EVELConvertError);
}
