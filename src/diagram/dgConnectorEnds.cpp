#include "diagram/dgConnectorEnds.h"

#include <algorithm>
#include <string>

#include "utils/zStringUtils.h"

namespace {

bool IsVerticalSide(uint8_t side) { return side == dgsRight || side == dgsLeft; }

// Along the height for the right and left sides, along the width for the others.
int32_t& EndFraction(TDGConnector& connector, bool fromEnd, uint8_t side) {
  if (IsVerticalSide(side)) return fromEnd ? connector.FromRelativeY : connector.ToRelativeY;
  return fromEnd ? connector.FromRelativeX : connector.ToRelativeX;
}

// The same shape, or one that shows the same model object.
bool CountsAs(const TDGConnector& a, const TDGConnector& b) {
  if (&a == &b) return true;
  return a.ModelObject != nullptr && b.ModelObject != nullptr && a.GetModelID() == b.GetModelID();
}

// The middle of the largest gap between start, the sorted positions and end;
// the first gap wins ties.
int32_t MiddleOfLargestGap(std::vector<int32_t> positions, int32_t start, int32_t end) {
  std::sort(positions.begin(), positions.end());
  std::size_t best = 0;
  int64_t bestGap = -1;
  for (std::size_t i = 0; i <= positions.size(); ++i) {
    const int64_t from = i == 0 ? start : positions[i - 1];
    const int64_t to = i == positions.size() ? end : positions[i];
    if (to - from > bestGap) {
      bestGap = to - from;
      best = i;
    }
  }
  const int64_t half = HalfToEven(bestGap, 2);
  if (best == positions.size()) return static_cast<int32_t>(positions.back() + half);
  return static_cast<int32_t>(positions[best] - half);
}

}  // namespace

int32_t FindFreeEndFraction(std::vector<int32_t> fractions) {
  if (fractions.empty()) return 5000;
  if (fractions.size() == 1) return fractions[0] > 4999 ? 2500 : 7500;
  return MiddleOfLargestGap(std::move(fractions), 0, 10000);
}

void SetConnectorEndFraction(TDGConnector& connector, const TDGControl& control, uint8_t side) {
  // Ends are matched to the box by the box itself: two boxes may show objects
  // of the same name (one per schema).
  std::vector<TDGConnector*> attached;
  control.Panel->GetConnectorsOf(&control, attached);
  std::vector<int32_t> taken;
  for (TDGConnector* other : attached) {
    if (CountsAs(*other, connector)) continue;
    if (other->FromControl == &control && other->FromSide == side) taken.push_back(EndFraction(*other, true, side));
    else if (other->ToControl == &control && other->ToSide == side) taken.push_back(EndFraction(*other, false, side));
  }
  const int32_t free = FindFreeEndFraction(std::move(taken));
  if (connector.FromControl == &control && connector.FromSide == side) EndFraction(connector, true, side) = free;
  else if (connector.ToControl == &control && connector.ToSide == side) EndFraction(connector, false, side) = free;
}

void DistributeConnectorEnds(TDGConnector& connector) {
  if (connector.FromControl != nullptr) SetConnectorEndFraction(connector, *connector.FromControl, connector.FromSide);
  if (connector.ToControl != nullptr) SetConnectorEndFraction(connector, *connector.ToControl, connector.ToSide);
}

void GetConnectorsOnSide(const TDGPanel& panel, const TDGControl& control, uint8_t side,
                         std::vector<TDGConnector*>& list) {
  std::vector<TDGConnector*> attached;
  panel.GetConnectorsOf(&control, attached);
  for (TDGConnector* connector : attached)
    if (GetConnectorEndSide(*connector, &control) == side) list.push_back(connector);
}

void DistributeEndsOnSide(TDGPanel& panel, const TDGControl& control, uint8_t side) {
  std::vector<TDGConnector*> onSide;
  GetConnectorsOnSide(panel, control, side, onSide);
  const bool byLeft = !IsVerticalSide(side);
  std::vector<std::pair<std::string, TDGConnector*>> keyed;
  for (TDGConnector* connector : onSide) {
    const TDGControl* far = connector->FromControl == &control ? connector->ToControl : connector->FromControl;
    const int32_t coordinate = far == nullptr ? 0 : (byLeft ? far->Left : far->Top);
    std::string key = std::to_string(coordinate);
    if (key.size() < 10) key.insert(0, 10 - key.size(), '0');
    keyed.emplace_back(key + "=" + std::to_string(connector->GetModelID()), connector);
  }
  // Keys compare as text, so equal coordinates go by the identifier's text.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const int32_t n = static_cast<int32_t>(keyed.size());
  if (n == 0) return;
  int32_t first = 5000;
  int32_t step = 0;
  if (n >= 2) {
    step = std::min(10000 / (n - 1), 1000);
    first = 5000 - step * ((n - 1) / 2);
    if ((n - 1) % 2 != 0) first -= step / 2;
  }
  for (int32_t k = 0; k < n; ++k) {
    TDGConnector& connector = *keyed[static_cast<std::size_t>(k)].second;
    EndFraction(connector, connector.FromControl == &control, side) = first + k * step;
  }
}

void DistributeControlEnds(TDGPanel& panel, const TDGControl& control) {
  for (uint8_t side = 0; side < 4; ++side) DistributeEndsOnSide(panel, control, side);
}

std::optional<int32_t> FindFreeMiddlePosition(const TDGConnector& connector, std::vector<int32_t> positions) {
  if (connector.Points.size() < 4) return std::nullopt;
  const bool onY = !IsVerticalSide(connector.FromSide);
  const TDGPoint& a = *connector.Points[0];
  const TDGPoint& b = *connector.Points[3];
  const int32_t start = std::min(onY ? a.Y : a.X, onY ? b.Y : b.X);
  const int32_t end = std::max(onY ? a.Y : a.X, onY ? b.Y : b.X);
  std::erase_if(positions, [&](int32_t p) { return p < start || p > end; });
  if (positions.empty()) return std::nullopt;
  const int32_t result = MiddleOfLargestGap(std::move(positions), start, end);
  if (result == 0) return std::nullopt;
  return result;
}

void SpreadMiddleSegment(TDGPanel& panel, TDGConnector& connector) {
  if (connector.FromControl == nullptr || connector.Points.size() < 4) return;
  std::vector<TDGConnector*> attached;
  panel.GetConnectorsOf(connector.FromControl, attached);
  const bool vertical = IsVerticalSide(connector.FromSide);
  std::vector<int32_t> taken;
  for (TDGConnector* other : attached) {
    if (CountsAs(*other, connector) || other->Points.size() < 2) continue;
    if (vertical && IsVerticalSide(other->FromSide)) taken.push_back(other->Points[1]->X);
    else if (!vertical && !IsVerticalSide(other->FromSide)) taken.push_back(other->Points[1]->Y);
  }
  if (taken.empty()) return;
  if (const auto position = FindFreeMiddlePosition(connector, std::move(taken))) {
    if (vertical) connector.Points[1]->X = *position;
    else connector.Points[1]->Y = *position;
  }
}

void SpreadMiddleSegments(TDGPanel& panel, const std::vector<TDGConnector*>& connectors) {
  for (TDGConnector* connector : connectors) SpreadMiddleSegment(panel, *connector);
}

void CollectConnected(const TDGPanel& panel, const TDGControl& control, int depth, std::vector<TDGControl*>& result,
                      const std::vector<TDGControl*>& candidates) {
  if (depth == 0) return;
  std::vector<TDGConnector*> attached;
  panel.GetConnectorsOf(&control, attached);
  for (TDGConnector* connector : attached) {
    TDGControl* far = connector->FromControl == &control ? connector->ToControl : connector->FromControl;
    if (far == nullptr) continue;
    if (std::find(candidates.begin(), candidates.end(), far) == candidates.end()) continue;
    if (std::find(result.begin(), result.end(), far) != result.end()) continue;
    result.push_back(far);
    CollectConnected(panel, *far, depth < 0 ? depth : depth - 1, result, candidates);
  }
}
