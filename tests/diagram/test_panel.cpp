// The panel: zoom and scrolling against its view, pages and the grid, finding
// shapes, highlighting, extents and the print pages.
#include <gtest/gtest.h>

#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"
#include "utils/zError.h"
#include "utils/zRecordingCanvas.h"
#include "zDiagramTestSupport.h"

namespace {

class Panel : public ::testing::Test, protected TDiagramTest {};

std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const EVELError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST_F(Panel, ZoomStaysWithinTenAndTwoHundred) {
  TDGPanel fresh;
  EXPECT_EQ(fresh.DiagramWidth, 0);
  EXPECT_EQ(fresh.HorizontalRange, 4000);
  EXPECT_EQ(fresh.ScrollIncrement, 10);
  struct Case {
    int32_t asked, zoom, increment;
  } cases[] = {{5, 100, 10}, {250, 100, 10}, {10, 10, 1}, {200, 200, 20}, {55, 55, 5}};
  for (const auto& c : cases) {
    panel_.SetZoom(100);
    panel_.UpdateScrollRanges();
    panel_.SetZoom(c.asked);
    EXPECT_EQ(panel_.Zoom, c.zoom) << c.asked;
    EXPECT_EQ(panel_.ScrollIncrement, c.increment) << c.asked;
  }
  EXPECT_EQ(panel_.HorizontalRange, MulDiv(13600, 55, 100));
}

TEST_F(Panel, ZoomRebuildsTheHandlesOfTheSelection) {
  TDGControl* c = Box(30, 30);
  panel_.Select(c);
  panel_.SetZoom(200);
  EXPECT_TRUE(panel_.Selection().Contains(c));
  EXPECT_EQ(panel_.Selection().Handles().front()->BoundsRect().Left, 52);  // 60 - 8
}

TEST_F(Panel, DiagramSizeCannotCutOffAShape) {
  Box(1000, 30, 100, 100);
  panel_.SetDiagramWidth(1103);
  EXPECT_EQ(panel_.DiagramWidth, 13600);
  panel_.SetDiagramWidth(1104);  // the right edge and the shadow
  EXPECT_EQ(panel_.DiagramWidth, 1104);
  panel_.Painting = true;
  panel_.SetDiagramWidth(5000);
  EXPECT_EQ(panel_.DiagramWidth, 1104);
}

TEST_F(Panel, PagesOfAnA4Sheet) {
  panel_.PaperSize = 4;
  EXPECT_EQ(panel_.GetPageSizeUnits(), (TSize{900, 1273}));
  panel_.Landscape = true;
  EXPECT_EQ(panel_.GetPageSizeUnits(), (TSize{1273, 900}));
  panel_.Landscape = false;
  TRecordingCanvas canvas;
  panel_.PaintPageLines(canvas, {0, 0, 14000, 12000}, 100, 0, 0);
  std::vector<int32_t> vertical;
  int horizontal = 0;
  for (const TCanvasCall& call : canvas.Calls()) {
    if (call.Rect.Left == call.Rect.Right) vertical.push_back(call.Rect.Left);
    else ++horizontal;
  }
  ASSERT_EQ(vertical.size(), 15u);
  EXPECT_EQ(vertical.front(), 900);
  EXPECT_EQ(vertical.back(), 13500);
  EXPECT_EQ(horizontal, 9);  // 11600 / 1273
  // Lines outside the painted area are skipped.
  canvas.Clear();
  panel_.PaintPageLines(canvas, {0, 0, 100, 100}, 100, 0, 0);
  EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(Panel, NoGridStepAndNoPaperDrawAndSnapNothing) {
  panel_.SetZoom(10);
  panel_.GridSize = 4;
  TRecordingCanvas canvas;
  panel_.PaintGrid(canvas, {0, 0, 500, 500}, 10, 0, 0);
  EXPECT_TRUE(canvas.Calls().empty());
  TRect r{13, 17, 40, 40};
  panel_.SnapRect(r);
  EXPECT_EQ(r, (TRect{13, 17, 40, 40}));
  panel_.GridSize = 0;
  int32_t x = 13, y = 17;
  panel_.SnapPoint(x, y);
  EXPECT_EQ((TPoint{x, y}), (TPoint{13, 17}));
  TDGControl* c = Box(16, 16);
  c->MoveBy(30, 30);
  EXPECT_EQ(c->Left, 316);

  panel_.PaperSize = 13;
  panel_.CustomPaperWidth = 0;
  panel_.CustomPaperHeight = 100;
  EXPECT_EQ(panel_.GetPageSizeUnits(), (TSize{0, 0}));
  panel_.PaintPageLines(canvas, {0, 0, 1400, 1200}, 10, 0, 0);
  EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(Panel, GridDotsCoverThePaintedAreaOnly) {
  panel_.GridSize = 10;
  panel_.DiagramWidth = 25;
  panel_.DiagramHeight = 5;
  TRecordingCanvas canvas;
  panel_.PaintGrid(canvas, {0, 0, 100, 100}, 100, 0, 0);
  std::vector<TRect> dots;
  for (const TCanvasCall& call : canvas.Calls()) dots.push_back(call.Rect);
  EXPECT_EQ(dots, (std::vector<TRect>{{0, 0, 2, 2}, {10, 0, 12, 2}, {20, 0, 22, 2}}));
}

TEST_F(Panel, ObjectAtPrefersBoxesThenConnectorsThenGroupBoxes) {
  TDGControl* group = Box(0, 0, 1000, 1000);
  group->Background = true;
  TDGControl* entity = Box(100, 100);
  TDGConnector* line = Connect(entity, Box(500, 100));
  EXPECT_EQ(panel_.ObjectAt(150, 150), entity);
  EXPECT_EQ(panel_.ObjectAt(300, 150), line);
  EXPECT_EQ(panel_.ObjectAt(300, 600), group);
  EXPECT_EQ(panel_.ObjectAt(2000, 2000), nullptr);
  line->SetHidden(true);
  EXPECT_EQ(panel_.ObjectAt(300, 150), group);
  TDGControl* later = Box(100, 100);
  EXPECT_EQ(panel_.ObjectAt(150, 150), later);
  later->Connectable = false;
  EXPECT_EQ(panel_.ConnectableControlAt(150, 150), nullptr);
  EXPECT_EQ(panel_.ConnectableControlAt(550, 150), panel_.GetControl(2));
}

TEST_F(Panel, RectangleSelectsOnlyWhatLiesWhollyInside) {
  TDGControl* a = Box(30, 30);
  TDGControl* b = Box(200, 30);
  panel_.SelectInRect({30, 30, 130, 130});
  EXPECT_TRUE(panel_.Selection().Contains(a));
  panel_.Selection().Clear();
  panel_.SelectInRect({31, 30, 300, 130});
  EXPECT_FALSE(panel_.Selection().Contains(a));
  EXPECT_TRUE(panel_.Selection().Contains(b));
}

TEST_F(Panel, PrintPagesOfAConnectorCoverTheCellsBetweenItsBoxes) {
  TDGControl* a = Box(10, 10);
  TDGControl* b = Box(1900, 1100);
  std::vector<std::string> pages;
  panel_.GetPrintPages(pages, 900, false, 1000);
  EXPECT_EQ(pages, (std::vector<std::string>{"0,0", "2,1"}));
  Connect(a, b);
  panel_.GetPrintPages(pages, 900, false, 1000);
  EXPECT_EQ(pages, (std::vector<std::string>{"0,0", "0,1", "1,0", "1,1", "2,0", "2,1"}));
  panel_.Select(a);
  panel_.GetPrintPages(pages, 900, true, 1000);
  EXPECT_EQ(pages, (std::vector<std::string>{"0,0"}));
  // Sorted as text: "10,2" before "2,1".
  Box(9000, 2000);
  panel_.GetPrintPages(pages, 900, false, 1000);
  EXPECT_LT(std::find(pages.begin(), pages.end(), "10,2"), std::find(pages.begin(), pages.end(), "2,1"));
}

TEST_F(Panel, HighlightingNeedsASelection) {
  EXPECT_EQ(ErrorText([&] { panel_.HighlightRelated(TDGRelatedKind::SelectedControls, "", "", false, false, nullptr); }),
            "At least one object (entity, subcategory,...) must be selected to be able to highlight selected controls.");
  EXPECT_EQ(ErrorText([&] { panel_.HighlightRelated(TDGRelatedKind::Parents, "", "", false, false, nullptr); }),
            "At least one object (entity, subcategory,...) must be selected to be able to highlight related controls.");
  EXPECT_EQ(ErrorText([&] { panel_.SelectRelated(TDGRelatedKind::Children, "", "", true, nullptr); }),
            "At least one object (entity, subcategory,...) must be selected to be able to select related controls.");
  EXPECT_EQ(ErrorText([&] { panel_.HighlightRelated(TDGRelatedKind::NameFilter, "*", "", false, false, nullptr); }), "");
}

TEST_F(Panel, HighlightingDimsEverythingButTheSet) {
  TDGControl* a = Box(30, 30);
  TDGControl* b = Box(300, 30);
  TDGControl* c = Box(600, 30);
  TDGConnector* ab = Connect(a, b);
  TDGConnector* bc = Connect(b, c);
  panel_.Select(a);
  panel_.Selection().Add(b);
  panel_.HighlightRelated(TDGRelatedKind::SelectedControls, "", "", true, false, nullptr);
  EXPECT_FALSE(a->Dimmed);
  EXPECT_FALSE(b->Dimmed);
  EXPECT_TRUE(c->Dimmed);
  EXPECT_FALSE(ab->Dimmed);
  EXPECT_TRUE(bc->Dimmed);
  EXPECT_EQ(panel_.Selection().Count(), 2);
  panel_.SelectAllControls();
  EXPECT_FALSE(panel_.Selection().Contains(c));
  panel_.ClearDimmed();
  EXPECT_FALSE(c->Dimmed);
  EXPECT_FALSE(bc->Dimmed);
}

TEST_F(Panel, FindingByModelIdentifierSkipsShapesWithoutObjects) {
  TVELNamedObject entity(nullptr);
  entity.ID = 12;
  TVELNamedObject relationship(nullptr);
  relationship.ID = 13;
  Box(0, 0);  // a shape still being built, no model object yet
  TDGControl* shown = Box(30, 30);
  shown->ModelObject = &entity;
  TDGConnector* line = Connect(shown, Box(300, 30));
  line->ModelObject = &relationship;
  EXPECT_EQ(panel_.FindObjectByID(12), shown);
  EXPECT_EQ(panel_.FindObjectByID(13), line);
  EXPECT_FALSE(panel_.ContainsObjectID(99));
  TVELObjectRefs objects;
  panel_.GetModelObjects(objects);
  EXPECT_EQ(objects.Count(), 2);
  TRecordingView view;
  panel_.SetView(&view);
  panel_.SelectObjectByID(12);
  EXPECT_TRUE(panel_.Selection().Contains(shown));
  EXPECT_EQ(view.Position, (TPoint{0, 0}));  // already in view
  panel_.SetView(nullptr);
}

TEST_F(Panel, ScrollingCentresAShapeInTheView) {
  TRecordingView view;
  view.Client = {400, 300};
  panel_.SetView(&view);
  TDGControl* far = Box(3000, 2000);
  EXPECT_FALSE(panel_.IsInView(far));
  panel_.SelectAndShow(far);
  EXPECT_EQ(view.Position, (TPoint{2800, 1850}));
  EXPECT_EQ((TPoint{panel_.PaintOffsetX, panel_.PaintOffsetY}), (TPoint{2800, 1850}));
  EXPECT_TRUE(panel_.IsInView(far));
  EXPECT_TRUE(panel_.Selection().Contains(far));
  panel_.SetZoom(50);
  panel_.CenterOn(3000, 2000);
  EXPECT_EQ(view.Position, (TPoint{1300, 850}));
  EXPECT_EQ(view.Increment, 5);
  panel_.SetView(nullptr);
}

TEST_F(Panel, ExtentsCountTheShadowOfTheOutermostBoxOnly) {
  EXPECT_EQ(panel_.GetMaxRight(false, true), 0);
  TDGControl* a = Box(30, 30);
  TDGControl* b = Box(300, 500);
  Connect(a, b);
  EXPECT_EQ(panel_.GetMinLeft(false), 30);
  EXPECT_EQ(panel_.GetMaxRight(false, true), 404);
  EXPECT_EQ(panel_.GetMaxBottom(false, false), 600);
  EXPECT_EQ(panel_.GetUsedWidth(false, false), 370);
  panel_.Select(a);
  EXPECT_EQ(panel_.GetMaxRight(true, false), 350);  // the connector from a counts
  EXPECT_EQ(panel_.GetMaxBottom(true, false), 499);
}

TEST_F(Panel, PaintingLaysShadowsUnderConnectorsUnderBoxes) {
  TDGControl* group = Box(0, 0, 1000, 1000);
  group->Background = true;
  TDGControl* a = Box(30, 30);
  Connect(a, Box(300, 30));
  TRecordingCanvas canvas;
  canvas.Brush.Color = panel_.BackgroundColor;
  panel_.ShowGrid = false;
  panel_.PaintObjects(canvas, {0, 0, 2000, 2000}, 100, true, false, true, true, 0, 0);
  std::vector<TCanvasCallKind> kinds;
  for (const TCanvasCall& call : canvas.Calls()) kinds.push_back(call.Kind);
  // three shadows, then the connector's three segments; boxes draw nothing of their own.
  EXPECT_EQ(kinds, (std::vector<TCanvasCallKind>{TCanvasCallKind::FillRect, TCanvasCallKind::FillRect,
                                                 TCanvasCallKind::FillRect, TCanvasCallKind::Line,
                                                 TCanvasCallKind::Line, TCanvasCallKind::Line}));
  int painted = 0;
  panel_.OnAfterPaint = [&](TDGPanel*) { ++painted; };
  TRecordingCanvas screen;
  panel_.PaintBackground(screen, {0, 0, 300, 200});
  EXPECT_EQ(painted, 1);
  EXPECT_EQ(screen.BackgroundColor, panel_.BackgroundColor);
  EXPECT_EQ(screen.Calls().front().Rect, (TRect{0, 0, 300, 200}));
}

TEST_F(Panel, CanvasToolsHaveOneSlot) {
  TRecordingCanvas canvas;
  canvas.Pen.Width = 3;
  panel_.SaveCanvasTools(canvas);
  canvas.Pen.Width = 5;
  panel_.SaveCanvasTools(canvas);  // overwrites
  canvas.Pen.Width = 7;
  panel_.RestoreCanvasTools(canvas);
  EXPECT_EQ(canvas.Pen.Width, 5);
}

TEST_F(Panel, ConnectModeClearsItsEndsAndTells) {
  int changes = 0;
  panel_.OnConnectModeChange = [&](TDGPanel*) { ++changes; };
  panel_.SetConnectMode(true);
  panel_.ConnectSource = Box(0, 0);
  panel_.SetConnectMode(true);
  EXPECT_EQ(changes, 1);
  panel_.SetConnectMode(false);
  EXPECT_EQ(panel_.ConnectSource, nullptr);
  EXPECT_EQ(changes, 2);
  panel_.EnterPanMode();
  EXPECT_EQ(panel_.PanMode, 1);
  panel_.ExitPanMode();
  EXPECT_EQ(panel_.PanMode, 0);
  panel_.SetRubberBand({50, 60, 10, 20});
  EXPECT_EQ(panel_.RubberBandRect, (TRect{10, 20, 50, 60}));
}

TEST_F(Panel, ContentPaintsHandlesRubberBandAndConnectLineLast) {
  panel_.ShowGrid = false;
  panel_.ShowPageLines = false;
  TDGControl* a = Box(30, 30);
  panel_.Select(a);
  panel_.SetRubberBand({200, 200, 260, 240});
  panel_.SetConnectMode(true);
  panel_.ConnectSource = a;
  panel_.PressPoint = {80, 80};
  panel_.CurrentPoint = {300, 90};
  TRecordingCanvas canvas;
  panel_.PaintContent(canvas, {0, 0, 400, 300}, 10, 20);
  const auto& calls = canvas.Calls();
  ASSERT_EQ(calls.size(), 11u);  // shadow, eight handles, the band, the line
  EXPECT_EQ(calls[0].Kind, TCanvasCallKind::FillRect);
  EXPECT_EQ(calls[1].Rect, (TRect{12, 2, 17, 7}));  // shifted by the canvas origin
  EXPECT_EQ(calls[9].Kind, TCanvasCallKind::FocusRect);
  EXPECT_EQ(calls[9].Rect, (TRect{190, 180, 250, 220}));
  EXPECT_EQ(calls[10].Kind, TCanvasCallKind::Line);
  EXPECT_EQ(calls[10].Rect, (TRect{70, 60, 290, 70}));
  EXPECT_EQ(calls[10].Pen, (TPen{psSolid, 1, pmCopy, clBlack}));
}

TEST_F(Panel, ChangedControlTakesItsHandlesAlong) {
  TDGControl* a = Box(30, 30);
  panel_.Select(a);
  a->Left = 100;
  a->Changed();
  EXPECT_TRUE(panel_.Selection().Contains(a));
  EXPECT_EQ(panel_.Selection().Handles().front()->Left(), 92);
  a->ChangesEnabled = false;
  a->Left = 200;
  a->Changed();
  EXPECT_EQ(panel_.Selection().Handles().front()->Left(), 92);
}
