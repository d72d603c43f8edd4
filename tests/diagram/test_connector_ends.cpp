// Placing connector ends along box sides and middle segments apart.
#include <gtest/gtest.h>

#include "diagram/dgConnectorEnds.h"
#include "model/zNamedObject.h"
#include "zDiagramTestSupport.h"

namespace {

class ConnectorEnds : public ::testing::Test, protected TDiagramTest {};

}  // namespace

TEST(ConnectorEndFractions, FreePlaceIsTheMiddleOfTheLargestGap) {
  struct Case {
    std::vector<int32_t> taken;
    int32_t expected;
  } cases[] = {
      {{}, 5000},           {{5000}, 2500},       {{4999}, 7500},       {{2500, 7500}, 5000},
      {{0, 10000}, 5000},   {{3000, 7000}, 5000}, {{2000, 6000}, 4000}, {{6000, 2000}, 4000},
      {{1000, 2000}, 6000}, {{9000, 8000}, 4000}, {{1, 2}, 5001},
  };
  for (const auto& c : cases) EXPECT_EQ(FindFreeEndFraction(c.taken), c.expected) << ::testing::PrintToString(c.taken);
}

TEST_F(ConnectorEnds, EndsSpreadEvenlyOnASide) {
  TDGControl* hub = Box(1000, 30, 200, 100);
  std::vector<TDGConnector*> lines;
  auto spreadOf = [&](int n) {
    for (TDGConnector* line : lines) line->Delete();
    lines.clear();
    for (int i = 0; i < n; ++i) lines.push_back(Connect(hub, Box(100 * i, 600)));
    DistributeEndsOnSide(panel_, *hub, dgsBottom);
    std::vector<int32_t> spread;
    for (TDGConnector* line : lines) spread.push_back(line->FromRelativeX);
    return spread;
  };
  EXPECT_EQ(spreadOf(1), (std::vector<int32_t>{5000}));
  EXPECT_EQ(spreadOf(2), (std::vector<int32_t>{4500, 5500}));
  EXPECT_EQ(spreadOf(3), (std::vector<int32_t>{4000, 5000, 6000}));
  EXPECT_EQ(spreadOf(4), (std::vector<int32_t>{3500, 4500, 5500, 6500}));
  const auto twelve = spreadOf(12);
  EXPECT_EQ(twelve.front(), 1);
  EXPECT_EQ(twelve.back(), 10000);
  EXPECT_EQ(twelve[1] - twelve[0], 909);
}

TEST_F(ConnectorEnds, FarBoxesAtTheSameLeftGoByTheTextOfTheIdentifier) {
  TVELNamedObject nine(nullptr), twelve(nullptr);
  nine.ID = 9;
  twelve.ID = 12;
  TDGControl* hub = Box(1000, 30);
  TDGConnector* toNine = Connect(hub, Box(500, 600));
  TDGConnector* toTwelve = Connect(hub, Box(500, 900));
  toNine->ModelObject = &nine;
  toTwelve->ModelObject = &twelve;
  DistributeControlEnds(panel_, *hub);
  EXPECT_EQ(toTwelve->FromRelativeX, 4500);  // "12" sorts before "9"
  EXPECT_EQ(toNine->FromRelativeX, 5500);
  // The to end is placed when the box is the connector's to control.
  TDGConnector* into = Connect(Box(1000, 900), hub);
  DistributeEndsOnSide(panel_, *hub, dgsBottom);
  EXPECT_EQ(toTwelve->FromRelativeX, 4000);
  EXPECT_EQ(toNine->FromRelativeX, 5000);
  EXPECT_EQ(into->ToRelativeX, 6000);
  EXPECT_EQ(into->FromRelativeX, 5000);
}

TEST_F(ConnectorEnds, NewEndTakesAFreePlaceAmongTheOthersOnItsSide) {
  TDGControl* hub = Box(1000, 30);
  TDGConnector* first = Connect(hub, Box(1000, 600));
  TDGConnector* second = Connect(hub, Box(1050, 900));
  ASSERT_EQ(first->FromSide, dgsBottom);
  ASSERT_EQ(second->FromSide, dgsBottom);
  SetConnectorEndFraction(*second, *hub, dgsBottom);
  EXPECT_EQ(second->FromRelativeX, 2500);  // the other end sits at 5000
  EXPECT_EQ(first->FromRelativeX, 5000);
  DistributeConnectorEnds(*first);
  EXPECT_EQ(first->FromRelativeX, 7500);
}

TEST_F(ConnectorEnds, SameNamedObjectsOnTwoBoxesKeepTheirOwnEnds) {
  // Two entities called ORDERS in two schemas: each box counts its own ends only.
  TVELNamedObject sales(nullptr), archive(nullptr);
  sales.Name = archive.Name = "ORDERS";
  TDGControl* a = Box(1000, 30);
  TDGControl* b = Box(3000, 30);
  a->ModelObject = &sales;
  b->ModelObject = &archive;
  TDGConnector* fromB = Connect(b, Box(3000, 600));
  TDGConnector* fromA = Connect(a, Box(1000, 600));
  SetConnectorEndFraction(*fromA, *a, dgsBottom);
  EXPECT_EQ(fromA->FromRelativeX, 5000);
  EXPECT_EQ(fromB->FromRelativeX, 5000);
}

TEST_F(ConnectorEnds, MiddleSegmentMovesToAFreePlace) {
  TDGControl* hub = Box(30, 30);
  TDGConnector* a = Connect(hub, Box(500, 30));
  TDGConnector* b = Connect(hub, Box(500, 60));
  // Both leave the right side with their middles at the same X.
  ASSERT_EQ(a->FromSide, dgsRight);
  ASSERT_EQ(b->FromSide, dgsRight);
  ASSERT_EQ(a->Points[1]->X, b->Points[1]->X);
  SpreadMiddleSegment(panel_, *b);
  // Gaps of 185 and 184 in 130..499: 315 - 92 (92.5 rounds to even).
  EXPECT_EQ(b->Points[1]->X, 223);
  // Nothing within the span: the middle stays.
  EXPECT_EQ(FindFreeMiddlePosition(*a, {1000, 2000}), std::nullopt);
  EXPECT_EQ(FindFreeMiddlePosition(*a, {200}), 350);
}

TEST_F(ConnectorEnds, ConnectedControlsAreCollectedDepthFirst) {
  TDGControl* a = Box(0, 0);
  TDGControl* b = Box(300, 0);
  TDGControl* c = Box(600, 0);
  TDGControl* d = Box(900, 0);
  Connect(a, b);
  Connect(b, c);
  Connect(c, d);
  Connect(a, a);
  const std::vector<TDGControl*> all{a, b, c, d};
  std::vector<TDGControl*> result;
  CollectConnected(panel_, *a, 1, result, all);
  EXPECT_EQ(result, (std::vector<TDGControl*>{b, a}));
  result.clear();
  CollectConnected(panel_, *a, -1, result, all);
  EXPECT_EQ(result, (std::vector<TDGControl*>{b, a, c, d}));
  result.clear();
  CollectConnected(panel_, *a, -1, result, {a, b, d});
  EXPECT_EQ(result, (std::vector<TDGControl*>{b, a}));
  result.clear();
  CollectConnected(panel_, *a, 0, result, all);
  EXPECT_TRUE(result.empty());
  std::vector<TDGConnector*> onRight;
  GetConnectorsOnSide(panel_, *b, dgsRight, onRight);
  EXPECT_EQ(onRight.size(), 1u);
}
