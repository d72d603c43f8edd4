// The miniature of a diagram: what it draws, in which colours, where, and
// what it leaves out.
#include <gtest/gtest.h>

#include <cmath>

#include "diagram/dgOverview.h"
#include "model/zGroupbox.h"
#include "model/zSubCategory.h"
#include "model/zTextArea.h"
#include "utils/zRecordingCanvas.h"
#include "zShapeTestSupport.h"

namespace {

class Overview : public ::testing::Test, protected TShapeTest {
protected:
  TRecordingCanvas canvas_;

  std::vector<TCanvasCall> Calls(TCanvasCallKind kind) const {
    std::vector<TCanvasCall> result;
    for (const TCanvasCall& call : canvas_.Calls())
      if (call.Kind == kind) result.push_back(call);
    return result;
  }
};

}  // namespace

TEST_F(Overview, ShadowColourLowersTheLuminanceBy50) {
  EXPECT_EQ(GetShadowColor(clWhite), RGBColor(202, 202, 202));
  EXPECT_EQ(GetShadowColor(clBlack), clBlack);
  EXPECT_EQ(GetShadowColor(RGBColor(0, 0, 255)), RGBColor(0, 0, 149));
}

TEST_F(Overview, BoxesInTheirColoursConnectorsOnlyAboveTheSmallestScale) {
  auto* group = Show<TDGGroupBoxControl>(AddTopObject<TVELGroupbox>(*model_, "G"));
  group->SetBounds(0, 0, 1000, 1000);
  group->SetBrush(TBrush{bsSolid, clYellow});
  TVELEntity* a = AddNamedEntity(*model_, "A");
  TVELEntity* b = AddNamedEntity(*model_, "B");
  auto* boxA = Show<TDGEntityControl>(a);
  auto* boxB = Show<TDGEntityControl>(b);
  boxA->SetBounds(100, 100, 200, 100);
  boxB->SetBounds(600, 100, 200, 100);
  boxA->SetBrush(TBrush{bsSolid, clAqua});
  boxB->SetPen(TPen{psSolid, 1, pmCopy, clNavy});
  boxB->SetDimmed(true);
  auto* line = Connect<TDGRelationshipConnector>(AddRelationshipBetween(*model_, a, b), boxA, boxB);
  auto* sub = Show<TDGSubCategoryControl>(AddTopObject<TVELSubCategory>(*model_, "S"));
  sub->SetBounds(400, 400, 30, 30);

  DrawDiagramOverview(&panel_, canvas_, 70, 70, 0, 0, 0.07);
  ASSERT_FALSE(canvas_.Calls().empty());
  EXPECT_EQ(canvas_.Calls().front().Kind, TCanvasCallKind::FillRect);
  EXPECT_EQ(canvas_.Calls().front().Rect, (TRect{0, 0, 70, 70}));
  EXPECT_EQ(canvas_.Calls().front().Brush.Color, panel_.BackgroundColor);
  EXPECT_TRUE(Calls(TCanvasCallKind::Line).empty());
  const auto rects = Calls(TCanvasCallKind::Rectangle);
  // The group box first, then the entities; never the sub-category.
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].Rect, (TRect{0, 0, 70, 70}));
  EXPECT_EQ(rects[0].Brush.Color, clYellow);
  EXPECT_EQ(rects[0].Pen.Color, clYellow);
  EXPECT_EQ(rects[1].Rect, (TRect{7, 7, 21, 14}));
  EXPECT_EQ(rects[1].Brush.Color, clAqua);
  EXPECT_EQ(rects[2].Pen.Color, boxB->GetDimmedPenColor());
  EXPECT_EQ(rects[2].Brush.Color, boxB->GetDimmedBrushColor());

  canvas_.Clear();
  DrawDiagramOverview(&panel_, canvas_, 100, 100, -100, -50, 0.1);
  const auto lines = Calls(TCanvasCallKind::Line);
  ASSERT_EQ(lines.size(), line->Points.size() - 1);
  EXPECT_EQ(lines[0].Pen.Color, GetShadowColor(panel_.BackgroundColor));
  const TDGPoint& first = *line->Points.front();
  EXPECT_EQ((TPoint{lines[0].Rect.Left, lines[0].Rect.Top}),
            (TPoint{static_cast<int32_t>(std::nearbyint((first.X - 100) * 0.1)),
                    static_cast<int32_t>(std::nearbyint((first.Y - 50) * 0.1))}));
  // Offsets shift before scaling; halves go to the even neighbour.
  EXPECT_EQ(Calls(TCanvasCallKind::Rectangle)[1].Rect, (TRect{0, 5, 20, 15}));
  // Hidden or dimmed connectors.
  line->SetDimmed(true);
  canvas_.Clear();
  DrawDiagramOverview(&panel_, canvas_, 100, 100, 0, 0, 0.1);
  EXPECT_EQ(Calls(TCanvasCallKind::Line)[0].Pen.Color, line->GetDimmedPenColor());
  line->SetHidden(true);
  canvas_.Clear();
  DrawDiagramOverview(&panel_, canvas_, 100, 100, 0, 0, 0.1);
  EXPECT_TRUE(Calls(TCanvasCallKind::Line).empty());
  canvas_.Clear();
  DrawDiagramOverview(nullptr, canvas_, 100, 100, 0, 0, 0.1);
  EXPECT_TRUE(canvas_.Calls().empty());
}

TEST_F(Overview, TransparentTextAreaTakesTheBackground) {
  auto* note = Show<TDGTextAreaControl>(AddTopObject<TVELTextArea>(*model_, "T"));
  note->SetBounds(10, 10, 100, 50);
  note->SetBrush(TBrush{bsSolid, clFuchsia});
  auto* clear = Show<TDGTextAreaControl>(AddTopObject<TVELTextArea>(*model_, "U"));
  clear->SetAutoSize(false);
  clear->SetBounds(200, 10, 100, 50);
  clear->SetBrush(TBrush{bsSolid, clFuchsia});
  clear->SetTransparent(true);
  DrawDiagramOverview(&panel_, canvas_, 100, 100, 0, 0, 0.25);
  const auto rects = Calls(TCanvasCallKind::Rectangle);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].Brush.Color, clFuchsia);
  EXPECT_EQ(rects[1].Brush.Color, panel_.BackgroundColor);
  EXPECT_EQ(rects[1].Brush.Style, bsSolid);
  EXPECT_EQ(rects[1].Rect, (TRect{50, 2, 75, 15}));  // 2.5 -> 2, 15
}
