// The layered layout: layers, dummy nodes, crossings and balanced positions.
#include <gtest/gtest.h>

#include "layout/zSugiyamaLayout.h"
#include "zLayoutTestSupport.h"
#include "zTestHelpers.h"

namespace {

// The tests either stop after single stages of layout_ to look at its nodes and layers, or run the
// whole method through LayOut or ExecuteLayout.
class SugiyamaLayout : public TLayoutTest {
protected:
  TVELSugiyamaLayout layout_{&panel_};

  // Runs the first two stages in their required order, as the layers are made from the nodes and
  // edges of the graph. Crossings and positions are left untouched.
  void BuildLayersOf(const std::vector<TDGControl*>& controls) {
    layout_.Controls.Items.assign(controls.begin(), controls.end());
    layout_.BuildGraph();
    layout_.BuildLayers();
  }

  // Dummy nodes count as well, so a layer can be larger than its number of controls.
  std::vector<std::size_t> LayerSizes() const {
    std::vector<std::size_t> sizes;
    for (const TNodeList& layer : layout_.Layers) sizes.push_back(layer.size());
    return sizes;
  }

  // Returns -1 for a control that stands in no layer.
  int LayerOf(const TDGControl* control) const {
    for (std::size_t l = 0; l < layout_.Layers.size(); ++l)
      for (const TNode* node : layout_.Layers[l])
        if (node->Control == control) return static_cast<int>(l);
    return -1;
  }
};

// Nodes of a hand-made graph for the crossing counts.
struct TLayerPair {
  // Owns the nodes; the two lists below hold plain pointers to them and are valid only as long as
  // the nodes live.
  std::vector<std::unique_ptr<TNode>> Owned;
  TNodeList Upper;
  TNodeList Lower;
  // The first nodes go to the upper layer, the rest to the lower one. For 3 and 3, nodes 0 to 2
  // are upper and 3 to 5 lower.
  TLayerPair(int upper, int lower) {
    for (int i = 0; i < upper + lower; ++i) Owned.push_back(std::make_unique<TNode>());
    for (int i = 0; i < upper; ++i) Upper.push_back(Owned[static_cast<std::size_t>(i)].get());
    for (int i = 0; i < lower; ++i) Lower.push_back(Owned[static_cast<std::size_t>(upper + i)].get());
  }
};

}  // namespace

TEST_F(SugiyamaLayout, UnconnectedControlsFillRowsOfSixteen) {
  const auto boxes = Entities(40, 100, 50);
  LayOut(1, AsControls(boxes));
  std::multiset<std::pair<int32_t, int32_t>> expected;
  // Top and number of boxes of each row: 16 + 16 + 8 = 40. Rows are the height 50 plus 90 apart,
  // and columns the width 100 plus 30.
  const std::pair<int32_t, int> rows[] = {{10, 16}, {150, 16}, {290, 8}};
  for (auto [top, count] : rows)
    for (int k = 0; k < count; ++k) expected.insert({10 + 130 * k, top});
  EXPECT_EQ(Places(boxes), expected);
}

TEST_F(SugiyamaLayout, ALongEdgeGetsADummyNodePerLayerItCrosses) {
  TDGEntityControl* a = Entity("A");
  TDGEntityControl* b = Entity("B");
  TDGEntityControl* c = Entity("C");
  Relate(a, b);
  Relate(b, c);
  Relate(a, c);
  BuildLayersOf({a, b, c});
  // The path over B puts C on layer 2, so the direct edge from A to C has to cross layer 1. The
  // dummy node stands there beside B, which makes that layer 2 wide.
  EXPECT_EQ(LayerSizes(), (std::vector<std::size_t>{1, 2, 1}));
  EXPECT_EQ(LayerOf(c), 2);
  int dummies = 0;
  for (const TNode* node : layout_.Layers[1])
    if (node->Dummy) {
      ++dummies;
      EXPECT_EQ(node->Width, 200);
      EXPECT_EQ(node->Height, 0);
      // Stops the test here if an edge is missing, as the lines below read the first element of
      // both lists.
      ASSERT_EQ(node->InEdges.size(), 1u);
      ASSERT_EQ(node->OutEdges.size(), 1u);
      // The long edge is replaced by two short ones, A to dummy and dummy to C.
      EXPECT_EQ(node->InEdges[0].Source->Control, a);
      EXPECT_EQ(node->OutEdges[0].Target->Control, c);
    }
  EXPECT_EQ(dummies, 1);
  // Every edge now joins neighbouring layers.
  for (const auto& node : layout_.Nodes)
    for (const TEdge& edge : node->OutEdges) EXPECT_EQ(edge.Target->Layer, node->Layer + 1);
}

TEST_F(SugiyamaLayout, ATwoCycleIsBrokenByReversingOneEdge) {
  TDGEntityControl* a = Entity("A");
  TDGEntityControl* b = Entity("B");
  Relate(a, b);
  Relate(b, a);
  BuildLayersOf({a, b});
  EXPECT_EQ(LayerSizes(), (std::vector<std::size_t>{1, 1}));
  // Which of the two edges is reversed is left open: either box may be on top, but they must stand
  // on different layers.
  EXPECT_EQ(std::set<int>({LayerOf(a), LayerOf(b)}), (std::set<int>{0, 1}));
}

TEST_F(SugiyamaLayout, IsolatedControlsJoinTheSmallestLayerBelowSixteen) {
  TDGEntityControl* a = Entity("A");
  TDGEntityControl* b = Entity("B");
  TDGEntityControl* c = Entity("C");
  TDGEntityControl* lonely = Entity("D");
  Relate(a, b);
  Relate(a, c);
  BuildLayersOf({a, b, c, lonely});
  // The edges alone give A above B and C, sizes 1 and 2. The unconnected D joins the smaller
  // layer, the one of A.
  EXPECT_EQ(LayerSizes(), (std::vector<std::size_t>{2, 2}));
  EXPECT_EQ(LayerOf(lonely), 0);
}

TEST_F(SugiyamaLayout, OnlyConnectorsOfEntitiesInTheGroupBecomeEdges) {
  TDGEntityControl* a = Entity("A");
  TDGEntityControl* outside = Entity("B");
  TDGControl* plain1 = Box(0, 0, 50, 50);
  TDGControl* plain2 = Box(0, 0, 50, 50);
  // This connector leaves the group and the next one joins a box to itself; neither may give an
  // edge.
  Relate(a, outside);
  Relate(a, a);
  // Neither end is an entity, so no edge arises. In the two connectors below, one entity end is
  // enough.
  Connect<TDGConnector>(AddNamedEntity(*model_, "link"), plain1, plain2);
  Connect<TDGConnector>(AddNamedEntity(*model_, "link2"), a, plain1);
  Connect<TDGConnector>(AddNamedEntity(*model_, "link3"), a, plain1);
  layout_.Controls.Items = {a, plain1, plain2};
  layout_.BuildGraph();
  ASSERT_EQ(layout_.Nodes.size(), 3u);
  // Two connectors between the same controls give two edges.
  EXPECT_EQ(layout_.FindNode(a)->OutEdges.size(), 2u);
  EXPECT_EQ(layout_.FindNode(plain1)->InEdges.size(), 2u);
  EXPECT_EQ(layout_.FindNode(plain2)->EdgeCount(), 0);
  // A control outside the group has no node, and looking it up gives null instead of an error.
  EXPECT_EQ(layout_.FindNode(outside), nullptr);
}

TEST_F(SugiyamaLayout, TooManyCyclesFailAndTheGroupIsLaidOutLinearly) {
  panel_.DiagramHeight = 100000;
  const auto boxes = Entities(30);
  // Each of the 30 * 29 / 2 = 435 pairs is joined in both directions, which makes 435 cycles of
  // two among 870 connectors.
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      Relate(boxes[i], boxes[j]);
      Relate(boxes[j], boxes[i]);
    }
  layout_.Controls.Items.assign(boxes.begin(), boxes.end());
  // Called directly, the method reports its failure to the caller. The run below catches it and
  // turns to the linear method.
  EXPECT_EQ(ErrorOf([&] { layout_.DoLayout(); }), "Layout failed.");

  LayOut(1, AsControls(boxes));
  EXPECT_FALSE(AnyOverlap(boxes));
  for (const auto* box : boxes) {
    // Steps of 140 and 200 are the grid of the linear method. The layered one would place boxes of
    // this size 100 + 30 and 100 + 90 apart, so this shows which method did the work.
    EXPECT_EQ((box->Left - 10) % 140, 0);
    EXPECT_EQ((box->Top - 10) % 200, 0);
  }
}

TEST(SugiyamaCrossings, EdgesCrossOnlyWhenTheirEndsSwapOrder) {
  // Two edges cross when the order of their upper ends is the opposite of that of their lower
  // ends; a shared end is no crossing. In the last row, 0 to 2 crosses both edges of upper node 1
  // but not 2 to 2, which ends at the same node, so the count is 2.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> edges;  // upper index -> lower index
    int64_t expected;
  } cases[] = {
      {"parallel lanes", {{0, 0}, {1, 1}}, 0},
      {"one crossing", {{0, 1}, {1, 0}}, 1},
      {"common upper end", {{0, 0}, {0, 1}}, 0},
      {"common lower end", {{0, 1}, {1, 1}}, 0},
      {"doubled edge crosses twice", {{0, 1}, {0, 1}, {1, 0}}, 2},
      {"three reversed", {{0, 2}, {1, 1}, {2, 0}}, 3},
      {"fan over a line", {{0, 2}, {1, 0}, {1, 1}, {2, 2}}, 2},
  };
  for (const Case& c : cases) {
    // The edges are stored in the nodes, so each case needs fresh ones or it would count those of
    // the case before.
    TLayerPair pair(3, 3);
    for (auto [u, l] : c.edges)
      TVELSugiyamaLayout::AddEdge(pair.Upper[static_cast<std::size_t>(u)], pair.Lower[static_cast<std::size_t>(l)]);
    EXPECT_EQ(TVELSugiyamaLayout::CountCrossings(pair.Upper, pair.Lower), c.expected) << c.name;
  }
}

TEST_F(SugiyamaLayout, SweepsKeepTheOrderWithoutCrossings) {
  TLayerPair pair(2, 2);
  TVELSugiyamaLayout::AddEdge(pair.Upper[0], pair.Lower[1]);
  TVELSugiyamaLayout::AddEdge(pair.Upper[1], pair.Lower[0]);
  // Hands the nodes over to the layout. Only the owning pointers move, not the nodes, so the
  // pointers in Upper and Lower stay valid.
  for (auto& node : pair.Owned) layout_.Nodes.push_back(std::move(node));
  layout_.Layers = {pair.Upper, pair.Lower};
  EXPECT_EQ(layout_.TotalCrossings(), 1);
  layout_.ReduceCrossings();
  EXPECT_EQ(layout_.TotalCrossings(), 0);
  // Exchanging the lower two nodes removes the crossing. Layers holds copies of the lists, so
  // pair.Lower still shows the old order to compare with.
  EXPECT_EQ(layout_.Layers[1], (TNodeList{pair.Lower[1], pair.Lower[0]}));
}

TEST_F(SugiyamaLayout, AParentSettlesOverTheMiddleOfItsChildren) {
  TDGEntityControl* parent = Entity("P");
  TDGEntityControl* left = Entity("L");
  TDGEntityControl* right = Entity("R");
  Relate(parent, left);
  Relate(parent, right);
  layout_.Flags = 0;
  TDGControlsList group(&panel_);
  group.Items = {parent, left, right};
  // The boxes keep the raw places, as no packing follows. The parent starts at 30 over the first
  // child and is drawn by 0 and 130; half of that sum, 65, brings it to 95, where its centre 145
  // lies midway between the child centres 80 and 210.
  layout_.ExecuteLayout(group);
  // The children touch (gap 30) and pull against each other, so they stay;
  // the parent moves by half of the pull of both.
  EXPECT_EQ(Place(parent), std::make_pair(95, 40));
  // The second child starts at 30 + 100 + 30 = 160. Which child stands left is not fixed, hence
  // the comparison as a set.
  EXPECT_EQ(Places(std::vector<TDGEntityControl*>{left, right}),
            (std::multiset<std::pair<int32_t, int32_t>>{{30, 230}, {160, 230}}));
}

TEST_F(SugiyamaLayout, ConnectorEndsOnOneSideAreSpreadAfterTheLayout) {
  TDGEntityControl* hub = Entity("hub", 300, 100);
  std::vector<TDGConnector*> links;
  for (const char* name : {"a", "b", "c"}) links.push_back(Relate(hub, Entity(name)));
  LayOut(1, {hub, static_cast<TDGControl*>(links[0]->ToControl), links[1]->ToControl, links[2]->ToControl});
  std::set<int32_t> fractions;
  for (const TDGConnector* link : links) {
    // The hub is the source of the three connectors and stands in the layer above their targets,
    // so they leave it at the bottom.
    EXPECT_EQ(link->FromSide, dgsBottom);
    fractions.insert(link->FromRelativeX);
  }
  // A set drops equal values, so the size is 3 only if no two connectors share a point on the hub.
  EXPECT_EQ(fractions.size(), 3u);
}
