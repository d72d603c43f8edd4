#pragma once
// Where connector ends sit along a box side and where middle segments run:
// a free place for one new end, an even spread of all ends on a side, a free
// place for a middle segment, and two queries over the connectors of a box.
// Positions are the ten-thousandths of the connector fractions. Nothing here
// calls Changed: the caller re-routes the connectors afterwards.
#include <cstdint>
#include <optional>
#include <vector>

#include "diagram/dgbase.h"

// The middle of the largest gap among the fractions on 0..10000.
int32_t FindFreeEndFraction(std::vector<int32_t> fractions);
// Gives the connector's end at the control, on that side, a free fraction
// among the other ends there.
void SetConnectorEndFraction(TDGConnector& connector, const TDGControl& control, uint8_t side);
void DistributeConnectorEnds(TDGConnector& connector);
// Spreads all ends on one side of the control, ordered by where the far
// boxes stand.
void DistributeEndsOnSide(TDGPanel& panel, const TDGControl& control, uint8_t side);
void DistributeControlEnds(TDGPanel& panel, const TDGControl& control);
// A free place for the connector's middle segment among the positions; none
// when no position lies within the connector's span.
std::optional<int32_t> FindFreeMiddlePosition(const TDGConnector& connector, std::vector<int32_t> positions);
void SpreadMiddleSegment(TDGPanel& panel, TDGConnector& connector);
void SpreadMiddleSegments(TDGPanel& panel, const std::vector<TDGConnector*>& connectors);
void GetConnectorsOnSide(const TDGPanel& panel, const TDGControl& control, uint8_t side,
                         std::vector<TDGConnector*>& list);
// The candidates reachable from the control through connectors, depth first,
// each once; a depth of -1 has no limit.
void CollectConnected(const TDGPanel& panel, const TDGControl& control, int depth, std::vector<TDGControl*>& result,
                      const std::vector<TDGControl*>& candidates);
