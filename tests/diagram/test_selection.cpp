// The selection: handles, hovering kinds, resizing, aligning and moving.
#include <gtest/gtest.h>

#include "utils/zRecordingCanvas.h"
#include "zDiagramTestSupport.h"

namespace {

// Tests use the panel's own selection and place boxes, 100 by 100 unless a size is given, at set
// coordinates, so that handles, moves and line ends can be worked out by hand.
class Selection : public ::testing::Test, protected TDiagramTest {
protected:
  TDGSelection& sel() { return panel_.Selection(); }

  // Gives kinds and top-left corners as copied values, in the order of GetHandles, which is not
  // the order of the kinds: index 4 is kind 7, the right side.
  std::vector<std::pair<int, TPoint>> HandlesOf(const TDGObject* shape) {
    std::vector<TDGGrabHandle*> handles;
    sel().GetHandles(shape, handles);
    std::vector<std::pair<int, TPoint>> result;
    for (const TDGGrabHandle* h : handles) result.push_back({h->Kind(), {h->Left(), h->Top()}});
    return result;
  }
};

}  // namespace

TEST_F(Selection, BoxHandlesSitOutsideTheBox) {
  TDGControl* c = Box(30, 30);
  sel().Add(c);
  // The box spans 30 to 130 and a handle is 5 wide: 30 - 8 = 22 ends 3 before the box, 130 + 3 =
  // 133 starts 3 after it, and 80 - 3 = 77 sits at the middle.
  EXPECT_EQ(HandlesOf(c), (std::vector<std::pair<int, TPoint>>{{1, {22, 22}},
                                                               {4, {77, 22}},
                                                               {6, {133, 22}},
                                                               {2, {22, 77}},
                                                               {7, {133, 77}},
                                                               {8, {133, 133}},
                                                               {5, {77, 133}},
                                                               {3, {22, 133}}}));
  EXPECT_EQ(sel().Handles().front()->BoundsRect(), (TRect{22, 22, 27, 27}));
  // Connector points get a square centred on them.
  TDGConnector* line = Connect(c, Box(300, 30));
  sel().Clear();
  sel().Add(line);
  EXPECT_EQ(HandlesOf(line).front(), (std::pair<int, TPoint>{0, {128, 78}}));
}

TEST_F(Selection, HandlesOfferedFollowTheSizableDirections) {
  TDGControl* c = Box(30, 30);
  sel().Add(c);
  struct Case {
    bool width, height;
    std::vector<int> offered;
  } cases[] = {
      {true, true, {1, 2, 3, 4, 5, 6, 7, 8}},
      {true, false, {2, 7}},
      {false, true, {4, 5}},
      {false, false, {}},
  };
  for (const auto& k : cases) {
    c->SizableWidth = k.width;
    c->SizableHeight = k.height;
    std::vector<int> offered;
    // Probes 2 units inside the handle's corner, the middle of its square. HandleAt gives 0 where
    // the box cannot be sized that way; a corner needs both directions.
    for (const auto& [kind, at] : HandlesOf(c))
      if (sel().HandleAt(at.X + 2, at.Y + 2) != 0) offered.push_back(sel().HandleAt(at.X + 2, at.Y + 2));
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, k.offered) << k.width << k.height;
  }
  EXPECT_EQ(sel().HandleAt(80, 80), 0);
  EXPECT_EQ(GetHandleCursor(8), TDGCursor::SizeNWSE);
  EXPECT_EQ(GetHandleCursor(6), TDGCursor::SizeNESW);
  EXPECT_EQ(GetHandleCursor(0), TDGCursor::Default);
  EXPECT_EQ(GetSegmentCursor(1), TDGCursor::SizeNS);
  EXPECT_EQ(GetSegmentCursor(2), TDGCursor::SizeWE);
}

TEST_F(Selection, ResizingByAHandleKeepsTheBoxWiderThanOne) {
  TDGControl* c = Box(30, 30);
  sel().Add(c);
  // ResizeByHandle measures from ResizePoint: 155 - 135 = 20 moves the right edge from 130 to 150,
  // and the 10 downwards is ignored for a side handle.
  sel().ResizeKind = 7;
  sel().ResizePoint = {135, 80};
  sel().ResizeByHandle(155, 90);  // only the right edge moves
  EXPECT_EQ(c->GetBoundsRect(), (TRect{30, 30, 150, 130}));
  EXPECT_EQ(HandlesOf(c)[4].second, (TPoint{153, 77}));
  sel().ResizePoint = {155, 90};
  // 36 - 155 = -119 would put the right edge at 31. The step is refused as a whole, so the box
  // keeps its width of 120 instead of shrinking to a least width.
  sel().ResizeByHandle(36, 90);  // width would be 1
  EXPECT_EQ(c->GetBoundsRect(), (TRect{30, 30, 150, 130}));
  sel().ResizeKind = 1;
  sel().ResizePoint = {22, 22};
  panel_.SetZoom(50);
  sel().ResizeByHandle(12, 17);  // pixels at 50 %: 20 and 10 units
  EXPECT_EQ(c->GetBoundsRect(), (TRect{10, 20, 150, 130}));
}

TEST_F(Selection, AlignedRightSidesMeetTheRightmostEdge) {
  TDGControl* a = Box(0, 30, 100, 50);
  TDGControl* b = Box(200, 200, 50, 50);
  sel().Add(a);
  sel().Add(b);
  // The rightmost edge is b's 250, so a, 100 wide, goes to 150.
  sel().Align(2, 2);
  EXPECT_EQ(a->Left, 150);
  EXPECT_EQ(b->Left, 200);
  EXPECT_EQ(a->GetBottom(), 250);
  EXPECT_EQ(b->GetBottom(), 250);
  sel().Align(1, 1);
  EXPECT_EQ((TPoint{a->Left, a->Top}), (TPoint{150, 200}));
  EXPECT_EQ(sel().Handles().size(), 16u);
  // Centres on the later of two with the same Left.
  TDGControl* c = Box(400, 400, 60, 40);
  TDGControl* d = Box(400, 500, 20, 20);
  sel().Clear();
  sel().Add(c);
  sel().Add(d);
  // The centre is d's, 410, though c was added first; with c as the reference, c would stay at 400
  // and d would go to 420.
  sel().Align(3, 0);
  EXPECT_EQ(c->Left, 380);  // 20 / 2 + 400 - 60 / 2
  EXPECT_EQ(d->Left, 400);
  // One shape: nothing.
  sel().Clear();
  sel().Add(c);
  sel().Align(1, 1);
  EXPECT_EQ(c->Left, 380);
}

TEST_F(Selection, MoveDragReleasedWhereItStartedMovesNothing) {
  TDGControl* a = Box(32, 32);
  TDGControl* b = Box(320, 32);
  TDGConnector* line = Connect(a, b);
  sel().Add(a);
  sel().Add(b);
  const auto before = PointsOf(*line);
  sel().BeginDrag(50, 50);
  sel().DragTo(90, 60);
  EXPECT_EQ(sel().DragOffset, (TPoint{40, 10}));
  sel().EndDragFeedback();
  // The point of release decides, not the last DragTo: the offset of (40, 10) is dropped because
  // the release is back at the start.
  sel().EndDragMove(50, 50);
  EXPECT_EQ(a->Left, 32);
  EXPECT_EQ(PointsOf(*line), before);
  int changes = 0;
  sel().OnChange = [&](TDGSelection*) { ++changes; };
  sel().BeginDrag(50, 50);
  sel().EndDragMove(90, 58);
  EXPECT_EQ(changes, 2);  // once per control
  EXPECT_EQ((TPoint{a->Left, a->Top}), (TPoint{72, 40}));
  EXPECT_EQ((TPoint{b->Left, b->Top}), (TPoint{360, 40}));
  // Both ends are selected, so the line is shifted by the same (40, 8) as the boxes.
  EXPECT_EQ(PointsOf(*line).front(), (TPoint{before.front().X + 40, before.front().Y + 8}));
}

TEST_F(Selection, ConnectorWithOneSelectedEndIsReroutedNotShifted) {
  TDGControl* a = Box(32, 32);
  TDGControl* b = Box(320, 32);
  TDGConnector* line = Connect(a, b);
  sel().Add(a);
  // Only a moves, to a top of 72, so the line starts at 72 + 50 = 122 and still ends just outside
  // b's edge at 320.
  sel().MoveBy(0, 40);
  EXPECT_EQ(a->Top, 72);
  EXPECT_EQ(line->Points.back()->X, 319);  // still at b's left side
  EXPECT_EQ(line->Points.front()->Y, 122);  // at a's new middle
}

TEST_F(Selection, ControlsAndConnectorsDoNotShareTheSelection) {
  TDGControl* a = Box(30, 30);
  TDGConnector* line = Connect(a, Box(300, 30));
  int changes = 0;
  sel().OnChange = [&](TDGSelection*) { ++changes; };
  sel().Add(line);
  // Adding a control drops the connector, and the two together are reported as one change.
  sel().Add(a);
  EXPECT_FALSE(sel().Contains(line));
  EXPECT_EQ(sel().CountControls(), 1);
  EXPECT_EQ(changes, 2);
  // Remove takes the handles away but does not call OnChange. A hidden shape is not taken in, so
  // the Add below reports nothing either.
  sel().Remove(a);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(sel().Handles().empty());
  line->SetHidden(true);
  sel().Add(line);
  EXPECT_EQ(sel().Count(), 0);
  EXPECT_EQ(changes, 2);
}

TEST_F(Selection, PaintsHandlesAndOutlinesWhileDragging) {
  TDGControl* a = Box(32, 32);
  sel().Add(a);
  TRecordingCanvas canvas;
  sel().PaintHandles(canvas, {0, 0, 1000, 1000}, 0, 0);
  ASSERT_EQ(canvas.Calls().size(), 8u);
  EXPECT_EQ(canvas.Calls()[0].Rect, (TRect{24, 24, 29, 29}));
  EXPECT_EQ(canvas.Calls()[0].Brush.Color, clBlack);
  canvas.Clear();
  sel().BeginDrag(0, 0);
  sel().DragTo(13, 3);
  // The clip lies far from the box, which leaves out the handles but not the outline. Snapping
  // goes down, not to the nearest: 45 becomes 40, not 48.
  sel().PaintHandles(canvas, {500, 500, 600, 600}, 0, 0);
  ASSERT_EQ(canvas.Calls().size(), 4u);  // handles outside the clip, four outline lines
  EXPECT_EQ(canvas.Calls()[0].Rect, (TRect{40, 32, 140, 32}));  // 45 and 35 snapped to the grid of 8
  EXPECT_EQ(canvas.Calls()[0].Pen.Color, clWhite);
}

TEST_F(Selection, InvalidatesOnlyTheHandleSquares) {
  TRecordingView view;
  panel_.SetView(&view);
  TDGControl* a = Box(30, 30);
  view.Invalidated.clear();
  sel().Add(a);
  ASSERT_EQ(view.Invalidated.size(), 8u);
  EXPECT_EQ(view.Invalidated[0], (TRect{22, 22, 27, 27}));
  view.Invalidated.clear();
  sel().Remove(a);
  ASSERT_EQ(view.Invalidated.size(), 8u);
  EXPECT_EQ(view.Invalidated.back(), (TRect{19, 19, 30, 30}));  // the last handle first, grown by 3
  // The view is a local, while the panel belongs to the fixture and outlives it, so the view must
  // be detached here.
  panel_.SetView(nullptr);
}
