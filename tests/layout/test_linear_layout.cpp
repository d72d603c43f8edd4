// The linear layout: a coarse grid of columns and rows, neighbours below or
// beside each other.
#include <gtest/gtest.h>

#include "layout/zLinearLayout.h"
#include "zLayoutTestSupport.h"

namespace {

// The tests use two ways in: LayOut takes the full run with its packing to the margin of 10, while
// RunUnshuffled shows the cells and raw places of the method itself.
class LinearLayout : public TLayoutTest {
protected:
  // Runs the method alone (no fitting, no re-routing) without shuffling.
  void RunUnshuffled(const std::vector<TDGControl*>& controls, TVELLinearLayout* layout = nullptr) {
    TVELLinearLayout own(&panel_);
    TVELLinearLayout& used = layout != nullptr ? *layout : own;
    // The shuffle exchanges pairs of drawn positions. Drawing 0 each time exchanges the first
    // control with itself, so the order of the input is kept and the cells can be predicted.
    used.Random = [](int32_t) { return 0; };
    used.Flags = 0;
    TDGControlsList group(&panel_);
    group.Items.assign(controls.begin(), controls.end());
    used.ExecuteLayout(group);
  }

  template <class T>
  static std::vector<std::pair<int32_t, int32_t>> Cells(const std::vector<T*>& boxes) {
    // Each pair is column first, then row, in the order of the boxes. The values are those left on
    // the controls by the last layout.
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const T* box : boxes) cells.emplace_back(box->LayoutColumn, box->LayoutRow);
    return cells;
  }
  using TCells = std::vector<std::pair<int32_t, int32_t>>;
};

}  // namespace

TEST_F(LinearLayout, TwoConnectedEntitiesStandInOneColumnAtEveryZoom) {
  for (int32_t zoom : {100, 50}) {
    panel_.SetZoom(zoom);
    const auto boxes = Entities(2);
    Relate(boxes[0], boxes[1]);
    LayOut(0, AsControls(boxes));
    EXPECT_EQ(Places(boxes), (std::multiset<std::pair<int32_t, int32_t>>{{10, 10}, {10, 210}})) << zoom;
    EXPECT_EQ(boxes[0]->Width, 100);
    // Empties the panel so that the next zoom starts with its own two entities alone.
    for (TDGConnector* connector : panel_.Connectors()) connector->Delete();
    for (TDGControl* control : panel_.Controls()) control->Delete();
  }
}

TEST_F(LinearLayout, AChainFillsTheFirstColumnFromRowOne) {
  const auto boxes = Entities(3);
  Chain(boxes);
  RunUnshuffled(AsControls(boxes));
  // Row 0 stays free: the first control goes into row 1 and its neighbours follow below it.
  EXPECT_EQ(Cells(boxes), (TCells{{0, 1}, {0, 2}, {0, 3}}));
  // The raw top is 20 + 200 * row, so row 1 gives 220. The move to the margin is part of the full
  // run and is missing here.
  EXPECT_EQ(Places(boxes), (std::multiset<std::pair<int32_t, int32_t>>{{20, 220}, {20, 420}, {20, 620}}));
}

TEST_F(LinearLayout, ATallControlPushesItsNeighbourFurtherDown) {
  // A height of 250 does not fit into one row of 200, so this box covers rows 1 and 2 and row 3 is
  // the first free one below it.
  TDGEntityControl* tall = Entity("tall", 100, 250);
  TDGEntityControl* next = Entity("next");
  Relate(tall, next);
  RunUnshuffled({tall, next});
  EXPECT_EQ(Cells(std::vector<TDGEntityControl*>{tall, next}), (TCells{{0, 1}, {0, 3}}));
  EXPECT_EQ(tall->LayoutRowSpan, 2);
  // Two rows lie between the tops, (3 - 1) * 200 = 400.
  EXPECT_EQ(next->Top - tall->Top, 400);
}

TEST_F(LinearLayout, ASecondNeighbourGoesIntoTheNextColumn) {
  const auto boxes = Entities(4);
  Relate(boxes[0], boxes[1]);
  Relate(boxes[0], boxes[2]);
  Relate(boxes[0], boxes[3]);
  RunUnshuffled(AsControls(boxes));
  // Below the hub, then beside it in the next column (top first), then wrapping.
  EXPECT_EQ(Cells(boxes), (TCells{{0, 1}, {0, 2}, {1, 1}, {1, 2}}));
  // A column is as wide as the widest control plus 40, here 100 + 40 = 140, and the controls start
  // 20 into it.
  EXPECT_EQ(boxes[2]->Left, 140 + 20);
}

TEST_F(LinearLayout, ANarrowDiagramWrapsToTheFirstColumn) {
  panel_.DiagramWidth = 150;
  const auto boxes = Entities(5);
  for (int i = 1; i < 5; ++i) Relate(boxes[0], boxes[i]);
  // Box 4 takes row 2 of column 0 and boxes 1 and 2 take column 1. Box 3 then wraps to column 0,
  // where rows 1 and 2 are taken, and ends in row 3.
  RunUnshuffled(AsControls(boxes));
  // The connector to the last box (identifier "10") sorts first and takes the
  // cell below the hub; column 1 still takes the next neighbours beside it;
  // then the wrap moves down one row span at a time in column 0.
  EXPECT_EQ(Cells(boxes), (TCells{{0, 1}, {1, 1}, {1, 2}, {0, 3}, {0, 2}}));
}

TEST_F(LinearLayout, TheGroupStartsBelowTheEntitiesOutsideIt) {
  TDGEntityControl* outside = Entity("outside", 100, 100);
  outside->SetBounds(700, 400, 100, 100);
  const auto boxes = Entities(2);
  RunUnshuffled(AsControls(boxes));
  // The outside entity ends at 400 + 100 = 500, which becomes the base of the grid; row 1 adds
  // 200.
  EXPECT_EQ(boxes[0]->Top, 500 + 200);
  // Unconnected: the second starts a component of its own beside the first.
  EXPECT_EQ(Cells(boxes), (TCells{{0, 1}, {1, 0}}));
  EXPECT_EQ(Place(outside), std::make_pair(700, 400));
}

TEST_F(LinearLayout, PathsThroughControlsOutsideTheGroupArePlacedButNotMoved) {
  TDGEntityControl* a = Entity("a");
  TDGEntityControl* b = Entity("b");
  TDGEntityControl* c = Entity("c");
  // Box b is left out of the group below, but it links a and c, so the walk has to pass through
  // it.
  b->SetBounds(3000, 3000, 100, 100);
  Relate(a, b);
  Relate(b, c);
  RunUnshuffled({a, c});
  EXPECT_EQ(Cells(std::vector<TDGEntityControl*>{a, b, c}), (TCells{{0, 1}, {0, 2}, {0, 3}}));
  EXPECT_EQ(Place(b), std::make_pair(3000, 3000));
  // Box b keeps its cell in row 2, so c stands in row 3. The base is the bottom of b, 3000 + 100,
  // as b counts as an entity outside the group.
  EXPECT_EQ(c->Top, 3100 + 3 * 200);
}

TEST_F(LinearLayout, RowsGrowBeyondTheHundredth) {
  // This height holds 500 rows of 200, more than the 300 boxes would need even in a single column.
  panel_.DiagramHeight = 100000;
  const auto boxes = Entities(300);
  Chain(boxes);
  LayOut(0, AsControls(boxes));
  int32_t lowest = 0;
  for (const auto* box : boxes) lowest = std::max(lowest, box->LayoutRow);
  EXPECT_GT(lowest, 100);
  EXPECT_FALSE(AnyOverlap(boxes));
  // Every control keeps to the grid: columns of the widest plus 40, rows of 200.
  int32_t minLeft = INT32_MAX, minTop = INT32_MAX;
  for (const auto* box : boxes) {
    minLeft = std::min(minLeft, box->Left);
    minTop = std::min(minTop, box->Top);
  }
  // The expected corner comes from the packing, and the checks below measure the grid from it.
  EXPECT_EQ(std::make_pair(minLeft, minTop), std::make_pair(10, 10));
  for (const auto* box : boxes) {
    EXPECT_EQ((box->Left - minLeft) % 140, 0);
    EXPECT_EQ((box->Top - minTop) % 200, 0);
  }
}

TEST_F(LinearLayout, TheShuffleNeverDrawsTheLastPosition) {
  const auto boxes = Entities(4);
  std::vector<int32_t> bounds;
  // Eight fixed draws, read as four pairs of positions to exchange. They all lie below the bound
  // of 3 that the layout passes.
  std::vector<int32_t> draws{2, 0, 1, 1, 0, 0, 2, 1};
  std::size_t next = 0;
  TVELLinearLayout layout(&panel_);
  layout.Controls.Items.assign(boxes.begin(), boxes.end());
  layout.Random = [&](int32_t bound) {
    bounds.push_back(bound);
    return draws[next++];
  };
  layout.ShuffleControls();
  // Four controls take two draws each, and the bound is the count less one. As a draw stays below
  // its bound, position 3 cannot come up.
  EXPECT_EQ(bounds, std::vector<int32_t>(8, 3));
  // (2,0), (1,1), (0,0), (2,1): two exchanges; the last control keeps its place.
  EXPECT_EQ(layout.Controls.Items, (std::vector<TDGObject*>{boxes[2], boxes[0], boxes[1], boxes[3]}));

  // One control gives the bound 1 - 1 = 0, so a replacement for Random must accept 0 and still
  // return a valid position. DrawLayoutRandom does so by returning 0.
  TVELLinearLayout single(&panel_);
  single.Controls.Items.push_back(boxes[0]);
  bounds.clear();
  single.Random = [&](int32_t bound) {
    bounds.push_back(bound);
    return 0;
  };
  single.ShuffleControls();
  EXPECT_EQ(bounds, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(DrawLayoutRandom(0), 0);
  EXPECT_EQ(DrawLayoutRandom(1), 0);
}

TEST_F(LinearLayout, TheFixedSeedRepeatsTheLayout) {
  const auto boxes = Entities(12);
  // Box i hangs on box i / 3: 1 and 2 on box 0, 3 to 5 on box 1, and so on, which links all twelve
  // without a self connection.
  for (int i = 1; i < 12; ++i) Relate(boxes[static_cast<std::size_t>(i / 3)], boxes[static_cast<std::size_t>(i)]);
  SeedLayoutRandom(5);
  LayOut(0, AsControls(boxes));
  const auto first = Places(boxes);
  // The generator moves on with each draw, so it is seeded again. The second run starts from the
  // places of the first, which must not influence the result.
  SeedLayoutRandom(5);
  LayOut(0, AsControls(boxes));
  EXPECT_EQ(Places(boxes), first);
  EXPECT_FALSE(AnyOverlap(boxes));
}

TEST_F(LinearLayout, ConnectorsBetweenLightlyConnectedControlsComeFirst) {
  const auto boxes = Entities(9);
  TDGConnector* busy = Relate(boxes[0], boxes[1]);
  for (int i = 2; i < 5; ++i) Relate(boxes[0], boxes[static_cast<std::size_t>(i)]);
  TDGConnector* quietFive = Relate(boxes[5], boxes[6]);
  TDGConnector* quietTwelve = Relate(boxes[7], boxes[8]);
  // The identifiers are chosen so that text and number order differ: 10012 is the larger number,
  // but as text it comes before 1005 because its fourth character is the smaller one.
  busy->ModelObject->ID = 1003;
  quietFive->ModelObject->ID = 1005;
  quietTwelve->ModelObject->ID = 10012;
  TVELLinearLayout layout(&panel_);
  // The list starts in exactly the reverse of the expected order, so leaving it untouched would
  // fail.
  std::vector<TDGConnector*> list{busy, quietFive, quietTwelve};
  layout.SortConnectorsByDegree(list);
  // "05=1003" (4 + 1 connectors) after "02=10012" and "02=1005": identifiers
  // compare as text.
  EXPECT_EQ(list, (std::vector<TDGConnector*>{quietTwelve, quietFive, busy}));
}
