// Connector routes between boxes, their end and label rectangles, dragging a
// segment, straightening, painting and their elements.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "utils/zError.h"
#include "utils/zRecordingCanvas.h"
#include "zDiagramTestSupport.h"

namespace {

// The base class is a protected mixin, so the tests use its helpers (Box, Connect, PointsOf,
// panel_) directly. A box made without a size is 100 by 100 units; the expected coordinates below
// rest on that.
class Connectors : public ::testing::Test, protected TDiagramTest {};

// Keeps the order of drawing, because the tests tell segments from end marks by their position in
// this list.
std::vector<TRect> LinesDrawn(const TRecordingCanvas& canvas) {
  std::vector<TRect> lines;
  for (const TCanvasCall& call : canvas.Calls())
    if (call.Kind == TCanvasCallKind::Line) lines.push_back(call.Rect);
  return lines;
}

}  // namespace

TEST_F(Connectors, BoxesSideBySideMeetAtTheMiddleOfTheFacingSides) {
  // The boxes cover x 30 to 130 and 300 to 400, both with their middle at y 80. The line starts at
  // 130 and ends at 299, one unit short of the right box. The two inner points fall together at
  // 215, leaving a middle segment of no length that a drag could later open. Each end rectangle
  // runs 22 units along the line and 7 to either side of it.
  TDGConnector* c = Connect(Box(30, 30), Box(300, 30));
  EXPECT_EQ(PointsOf(*c), (std::vector<TPoint>{{130, 80}, {215, 80}, {215, 80}, {299, 80}}));
  EXPECT_TRUE(c->StartsHorizontal());
  EXPECT_TRUE(c->Points.front()->Fixed);
  EXPECT_TRUE(c->Points.back()->Fixed);
  EXPECT_EQ(c->FromSide, dgsRight);
  EXPECT_EQ(c->ToSide, dgsLeft);
  EXPECT_EQ(c->FromEndRect, (TRect{130, 73, 152, 87}));
  EXPECT_EQ(c->ToEndRect, (TRect{277, 73, 299, 87}));
}

TEST_F(Connectors, StackedBoxesMeetBottomToTop) {
  // The same rule turned by a quarter: x stays at 80 while y runs from 130 to 299, bending at 215.
  TDGConnector* c = Connect(Box(30, 30), Box(30, 300));
  EXPECT_EQ(PointsOf(*c), (std::vector<TPoint>{{80, 130}, {80, 215}, {80, 215}, {80, 299}}));
  EXPECT_FALSE(c->StartsHorizontal());
  EXPECT_EQ(c->FromSide, dgsBottom);
  EXPECT_EQ(c->ToSide, dgsTop);
}

TEST_F(Connectors, SelfConnectorLoopsOverTheTopIntoTheRightSide) {
  TDGConnector* c = Connect(Box(100, 100), nullptr);
  // Writing the end does not lay the route by itself in this test; Changed is called to do that.
  // The loop leaves the top middle (150, 99), rises to 60, which is 40 above the box, runs to 240,
  // which is 40 right of its edge at 200, and enters the right side at half height. It has five
  // points, not four.
  c->ToControl = c->FromControl;
  c->Changed();
  EXPECT_EQ(PointsOf(*c), (std::vector<TPoint>{{150, 99}, {150, 60}, {240, 60}, {240, 150}, {200, 150}}));
  EXPECT_EQ(c->FromSide, dgsTop);
  EXPECT_EQ(c->ToSide, dgsRight);
}

TEST_F(Connectors, AutomaticRouteRecentresWhenAnEndSegmentGetsShort) {
  TDGConnector* c = Connect(Box(30, 30), Box(300, 30));
  // The start is at 130, so 141 leaves 11 units and 140 leaves 10, which is the first length that
  // is too short. Only the second point is written here; the third must follow it to keep the
  // middle segment upright.
  c->Points[1]->X = 141;  // end segment of 11 units: kept
  c->Changed();
  EXPECT_EQ(c->Points[1]->X, 141);
  EXPECT_EQ(c->Points[2]->X, 141);
  c->Points[1]->X = 140;  // 10 units: back to the middle
  c->Changed();
  EXPECT_EQ(c->Points[1]->X, 215);
  c->Points[1]->X = 400;  // beyond the far end
  // Both inner points are moved, so the last segment would have to run back from 400 to 299. The
  // route must give up the hand-set place here too.
  c->Points[2]->X = 400;
  c->Changed();
  EXPECT_EQ(c->Points[1]->X, 215);
}

TEST_F(Connectors, LeftRightRoutingRoundOverlappingBoxes) {
  // Overlapping horizontally: the middle goes 20 left of the leftmost box.
  TDGConnector* c = Connect(Box(100, 30), Box(150, 300));
  // The boxes start at x 100 and 150, so the middle lies at 100 - 20 = 80. Both ends then leave by
  // the left sides, at the box edges themselves, not one unit outside as on the automatic route.
  c->SetRouting(drtLeftRight);
  EXPECT_EQ(c->Points[1]->X, 80);
  EXPECT_EQ(c->Points[2]->X, 80);
  EXPECT_EQ(c->Points.front()->X, 100);  // the second point lies left of the box
  EXPECT_EQ(c->Points.back()->X, 150);
  // Where that would be below 0: 19 right of the box that reaches further right.
  TDGConnector* d = Connect(Box(10, 600), Box(50, 900, 120, 100));
  // Here 10 - 20 would be -10. The boxes reach to 110 and 170, so the middle goes to 170 + 19 =
  // 189 and the start moves to the right side of its box.
  d->SetRouting(drtLeftRight);
  EXPECT_EQ(d->Points[1]->X, 189);
  EXPECT_EQ(d->Points.front()->X, 10 + 100 - 1);
  EXPECT_EQ(TDGConnector::RoutingToText(d->Routing), "DRTLEFTRIGHT");
}

TEST_F(Connectors, StraighteningLaysOneLineThroughTheSharedHeight) {
  TDGControl* a = Box(30, 30);
  TDGControl* b = Box(300, 90);
  TDGConnector* c = Connect(a, b);
  // The boxes share the heights 90 to 130, whose middle is 110. As fractions of 10000 of each
  // box's height that is (110 - 30) / 100 = 8000 at the start and (110 - 90) / 100 = 2000 at the
  // end.
  StraightenConnector(*c);
  for (const auto& p : c->Points) EXPECT_EQ(p->Y, 110);
  EXPECT_EQ(c->FromRelativeY, 8000);
  EXPECT_EQ(c->ToRelativeY, 2000);

  // Left-right routing, no shared height and no shared width: re-routed only.
  TDGConnector* d = Connect(Box(30, 500), Box(300, 700));
  // These boxes cover 30 to 130 by 500 to 600 and 300 to 400 by 700 to 800, so no straight line
  // can join them. Straightening must then leave the routing, the points and the middle fraction
  // of 5000 as they were.
  d->SetRouting(drtLeftRight);
  const auto before = PointsOf(*d);
  StraightenConnector(*d);
  EXPECT_EQ(d->Routing, drtLeftRight);
  EXPECT_EQ(PointsOf(*d), before);
  EXPECT_EQ(d->FromRelativeY, 5000);
}

TEST_F(Connectors, DraggingTheFirstSegmentClampsTheFraction) {
  TDGConnector* c = Connect(Box(30, 30), Box(300, 30));
  // The press is two units below the line at y 80 and still takes hold of the first segment.
  c->HitSegment(140, 82);
  EXPECT_EQ(c->DragDirection, 1);
  EXPECT_EQ(c->GrabbedStart, c->Points[0].get());
  // The box covers y 30 to 130. Dragging to 10 would give a negative fraction, so it stops at 0
  // and the point stays on the top edge at 30; dragging to 500 stops at 10000 and the bottom edge.
  c->DragSegment(140, 10);
  EXPECT_EQ(c->FromRelativeY, 0);
  EXPECT_EQ(c->Points.front()->Y, 30);
  c->HitSegment(140, 30);
  c->DragSegment(140, 500);
  EXPECT_EQ(c->FromRelativeY, 10000);
  EXPECT_EQ(c->Points.front()->Y, 130);
  // Off every segment: nothing held, the last segment remembered.
  c->HitSegment(1000, 1000);
  EXPECT_EQ(c->DragDirection, 0);
  EXPECT_EQ(c->GrabbedEnd, c->Points.back().get());
  const auto before = PointsOf(*c);
  // With a direction of 0 a drag must be a no-op, even though GrabbedEnd still names a point.
  c->DragSegment(0, 0);
  EXPECT_EQ(PointsOf(*c), before);
}

TEST_F(Connectors, LabelsAreTheirMeasuredSizePlusTwoTheLetterIsNot) {
  TDGConnector* c = Connect(Box(30, 30), Box(300, 30));
  c->CaptionText = "abc";
  c->ToLabelText = "de";
  c->NameLabelText = "x";
  c->LetterText = "R";
  // Changed measures the labels again, so it has to follow the new texts. "abc" is 21 by 13 and
  // gets 2 on each side, giving 25 by 17, while the letter "R" stays at its bare 7 by 13.
  c->Changed();
  // 7 pixels a letter, 13 a line.
  EXPECT_EQ(c->CaptionRect, (TRect{160, 65, 185, 82}));
  EXPECT_EQ(c->ToLabelRect, (TRect{248, 65, 266, 82}));
  EXPECT_EQ(c->NameLabelRect, (TRect{210, 72, 221, 89}));  // the middle segment is vertical
  EXPECT_EQ(c->LetterRect, (TRect{284, 84, 291, 97}));
  // Empty labels keep a rectangle one line high.
  TDGConnector* d = Connect(Box(30, 500), Box(30, 800));
  // With no text only the margins remain across, so the rectangle is 4 wide but 13 + 4 = 17 high.
  EXPECT_EQ(d->CaptionRect, (TRect{78, 642, 82, 659}));
}

TEST_F(Connectors, BarIsDrawnOverTheCrowsFoot) {
  TDGConnector* c = Connect(Box(30, 30), Box(300, 30));
  // Paints the connector afresh with the given start symbols and returns only the lines of the
  // marks. It relies on the segments being drawn first.
  auto marksOf = [&](TDGEndSymbols symbols) {
    c->FromSymbols = symbols;
    TRecordingCanvas canvas;
    c->PaintTo(canvas, 100, 0, 0);
    auto lines = LinesDrawn(canvas);
    lines.erase(lines.begin(), lines.begin() + 3);  // the three segments
    return lines;
  };
  const auto fork = marksOf(dgesCrowsFoot);
  const auto bar = marksOf(dgesBar);
  ASSERT_EQ(fork.size(), 2u);
  ASSERT_EQ(bar.size(), 1u);
  auto both = fork;
  both.push_back(bar[0]);
  // Comparing whole lists fixes the order as well: the two fork lines come first and the bar after
  // them.
  EXPECT_EQ(marksOf(dgesCrowsFoot | dgesBar), both);
}

TEST_F(Connectors, SegmentsDrawBothEndPixelsAndLabelsGoIntoTheirRectangles) {
  TDGConnector* c = Connect(Box(30, 30), Box(300, 30));
  c->CaptionText = "abc";
  c->Changed();
  c->Pen.Style = psDash;
  TRecordingCanvas canvas;
  // The offset (10, 20) is taken off each point, so the start (130, 80) is drawn at (120, 60). A
  // line call stops before its end pixel, which is why the first segment runs to 206 and not to
  // 205.
  c->PaintTo(canvas, 100, 10, 20);
  const auto lines = LinesDrawn(canvas);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (TRect{120, 60, 206, 60}));
  EXPECT_EQ(lines[1], (TRect{205, 60, 206, 60}));  // a segment of no length is one pixel
  EXPECT_EQ(lines[2], (TRect{205, 60, 290, 60}));
  std::vector<TCanvasCall> texts;
  for (const TCanvasCall& call : canvas.Calls())
    if (call.Kind == TCanvasCallKind::TextOut) texts.push_back(call);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, "abc");
  // The caption rectangle starts at (160, 65); less the offset that is (150, 45), so the text
  // begins at its corner with no margin added.
  EXPECT_EQ((TPoint{texts[0].Rect.Left, texts[0].Rect.Top}), (TPoint{150, 45}));
  EXPECT_EQ(canvas.Pen, TPen{});  // tools restored

  c->SetHidden(true);
  canvas.Clear();
  c->PaintTo(canvas, 100, 0, 0);
  EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(Connectors, RegionHitsTheLineAndItsSymbols) {
  TDGConnector* c = Connect(Box(30, 30), Box(300, 30));
  EXPECT_TRUE(c->ContainsPoint(215, 80));
  EXPECT_TRUE(c->ContainsPoint(200, 89));   // 7 units of band plus 2 pixels
  EXPECT_FALSE(c->ContainsPoint(200, 95));
  EXPECT_TRUE(c->IntersectsRect({200, 88, 210, 100}, true));
  EXPECT_FALSE(c->IntersectsRect({200, 120, 210, 130}, true));
  // With false as the second argument even a rectangle far away from the line counts as hit.
  EXPECT_TRUE(c->IntersectsRect({5000, 5000, 5001, 5001}, false));
  EXPECT_EQ(c->GetMinX(), 130);
  EXPECT_EQ(c->GetMaxX(), 299);
  // With no points the minimum and maximum keep their starting values, so taking in an empty
  // connector cannot widen the bounds of others. The lower one is -2147483647, not the smallest
  // int.
  TDGConnector empty(&panel_);
  EXPECT_EQ(empty.GetMinX(), 2147483647);
  EXPECT_EQ(empty.GetMaxY(), -2147483647);
  EXPECT_EQ(empty.GetMiddlePoint(), (TPoint{0, 0}));
}

TEST_F(Connectors, ElementsRoundTripWithPointsAndRouting) {
  TDGConnector* c = Connect(Box(30, 30), Box(300, 30));
  c->SetRouting(drtTopBottom);
  c->FromRelativeX = 1234;
  const std::string text = c->GetText();
  EXPECT_NE(text.find("<ROUTING>DRTTOPBOTTOM</ROUTING>"), std::string::npos);
  TDGConnector* copy = panel_.CreateObject<TDGConnector>();
  // Loading switches change handling off for its duration, so the stored points come back as
  // written; the flag must be on again afterwards.
  copy->LoadProperties(text);
  EXPECT_TRUE(copy->ChangesEnabled);
  EXPECT_EQ(copy->Routing, drtTopBottom);
  EXPECT_EQ(copy->FromRelativeX, 1234);
  EXPECT_EQ(PointsOf(*copy), PointsOf(*c));

  // Automatic routing is the default and is written by leaving the element out.
  TDGConnector* automatic = Connect(Box(30, 500), Box(300, 500));
  EXPECT_EQ(automatic->GetText().find("ROUTING"), std::string::npos);

  TDGConnector* lower = panel_.CreateObject<TDGConnector>();
  // The routing name is read without regard to case. A fraction that is no number becomes 0, while
  // one that is missing becomes 5000. The first point has no Y and gets 1.
  lower->LoadProperties("<ROUTING>drtleftright</ROUTING><FROMRELATIVEX>x</FROMRELATIVEX>"
                        "<POINTS><POINT><X>5</X></POINT><POINT></POINT><POINT><X>9</X><Y>9</Y></POINT></POINTS>");
  EXPECT_EQ(lower->Routing, drtLeftRight);
  EXPECT_EQ(lower->FromRelativeX, 0);
  EXPECT_EQ(lower->FromRelativeY, 5000);
  EXPECT_EQ(PointsOf(*lower), (std::vector<TPoint>{{5, 1}}));  // up to the first empty point
  EXPECT_EQ(TDGConnector::RoutingToText(lower->Routing), "DRTLEFTRIGHT");
  EXPECT_EQ(TDGConnector::RoutingFromText("anything"), drtAutoRouting);

  TDGConnector* bad = panel_.CreateObject<TDGConnector>();
  // Unlike the fractions, a coordinate that is no number throws, and change handling must be
  // switched on again on that way out too.
  EXPECT_THROW(bad->LoadProperties("<POINTS><POINT><X>left</X></POINT></POINTS>"), EVELConvertError);
  EXPECT_TRUE(bad->ChangesEnabled);
}

// Points in the form the writer uses are read in one pass; every other form
// must read as the element search reads it, and a text that leaves the
// written form part-way must not keep the points read before.
TEST_F(Connectors, PointsReadTheSameInAnyForm) {
  const std::string written = "\r\n<POINT>\r\n<X>-12</X>\r\n<Y>123456789</Y>\r\n</POINT>";
  struct Case {
    std::string text;
    std::vector<TPoint> points;
  };
  // The cases cover the written form, a change of form after one good point, lower case, swapped
  // leaves, leading zeros, hexadecimal with 0x or $, both ends of the int range and text after the
  // last point. The smallest int is spelled as a subtraction because its literal would not fit an
  // int before the minus is applied.
  const Case cases[] = {
      {written + written, {{-12, 123456789}, {-12, 123456789}}},
      {"<POINT>\r\n<X>0</X>\r\n<Y>7</Y>\r\n</POINT>", {{0, 7}}},
      {"", {}},
      {written + "<POINT><X>5</X></POINT>", {{-12, 123456789}, {5, 1}}},
      {"<point>\r\n<x>3</x>\r\n<y>4</y>\r\n</point>", {{3, 4}}},
      {"<POINT><Y>2</Y><X>1</X></POINT>", {{1, 2}}},
      {"<POINT>\r\n<X>007</X>\r\n<Y>-0</Y>\r\n</POINT>", {{7, 0}}},
      {"<POINT>\r\n<X>0x10</X>\r\n<Y>$10</Y>\r\n</POINT>", {{16, 16}}},
      {"<POINT>\r\n<X>2147483647</X>\r\n<Y>-2147483648</Y>\r\n</POINT>", {{2147483647, -2147483647 - 1}}},
      {"<POINT>\r\n<X>8</X>\r\n<Y>9</Y>\r\n</POINT> trailing", {{8, 9}}},
  };
  for (const Case& c : cases) {
    // A new connector for each case, so points left from an earlier one cannot hide a wrong
    // reading.
    TDGConnector* connector = panel_.CreateObject<TDGConnector>();
    connector->LoadProperties("<POINTS>" + c.text + "\r\n</POINTS>");
    EXPECT_EQ(PointsOf(*connector), c.points) << c.text;
  }
}

TEST_F(Connectors, MovingByPixelsShiftsEveryPointInUnits) {
  panel_.SetZoom(50);
  TDGConnector* c = Connect(Box(30, 30), Box(300, 30));
  const auto before = PointsOf(*c);
  // At a zoom of 50 a pixel is two units, so (10, -5) moves the points by (20, -10). The end
  // rectangle must move along, from 130 to 150.
  c->MoveBy(10, -5);
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(PointsOf(*c)[i], (TPoint{before[i].X + 20, before[i].Y - 10}));
  EXPECT_EQ(c->FromEndRect.Left, 150);
}

namespace {

// The connectors at each box (and the loose ones) as a search of every
// connector finds them, in the panel's order.
std::vector<TDGConnector*> ScanConnectorsOf(const TDGPanel& panel, const TDGControl* control) {
  std::vector<TDGConnector*> found;
  // One condition covers both ends, so a connector looping on one box is listed once, and a null
  // control finds those with at least one loose end.
  for (TDGConnector* connector : panel.Connectors())
    if (connector->FromControl == control || connector->ToControl == control) found.push_back(connector);
  return found;
}

}  // namespace

// The panel keeps the connectors of each box: every way an end is written,
// a connector comes or goes, or a box goes, it answers as a search of all
// connectors does.
TEST_F(Connectors, ConnectorsOfABoxFollowEveryEndWrittenAddedOrRemoved) {
  TDGControl* a = Box(30, 30);
  TDGControl* b = Box(300, 30);
  TDGControl* c = Box(30, 300);
  TDGConnector* ab = Connect(a, b);
  TDGConnector* bc = Connect(b, c);
  // This one starts with a loose end, so the question for null has an answer from the first step
  // on.
  TDGConnector* loop = Connect(c, nullptr);
  // The steps build on each other and must run in this order. For instance bc runs from b to c,
  // then has both ends at c, then runs from a to c, and is deleted after that. The ends are
  // assigned plainly, without telling the panel.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"as built", [] {}},
      {"a loop to its own box", [&] { loop->ToControl = loop->FromControl; }},
      {"an end moved to another box", [&] { ab->ToControl = c; }},
      {"an end moved to the box the other end names", [&] { bc->FromControl = c; }},
      {"that end moved away again", [&] { bc->FromControl = a; }},
      {"an end let loose", [&] { ab->FromControl = nullptr; }},
      {"a connector deleted", [&] { bc->Delete(); }},
      {"a connector added after the others", [&] { Connect(b, a); }},
      {"a box deleted", [&] { b->Delete(); }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    step();
    // Box b is left out because the last step deletes it; asking for null covers what its
    // connectors turn into.
    for (const TDGControl* control : {static_cast<const TDGControl*>(a), static_cast<const TDGControl*>(c),
                                      static_cast<const TDGControl*>(nullptr)}) {
      std::vector<TDGConnector*> indexed;
      panel_.GetConnectorsOf(control, indexed);
      // Equality of the vectors also demands the panel's order and no double entries, which an
      // index gets wrong most easily when both ends name one box or an end returns.
      EXPECT_EQ(indexed, ScanConnectorsOf(panel_, control));
    }
  }
  EXPECT_EQ(loop->FromControl, loop->ToControl);
}
