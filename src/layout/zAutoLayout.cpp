#include "layout/zAutoLayout.h"

#include <algorithm>

#include "diagram/dgConnectorEnds.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"

namespace {

void AddOnce(std::vector<TDGConnector*>& list, TDGConnector* connector) {
  if (std::find(list.begin(), list.end(), connector) == list.end()) list.push_back(connector);
}

}  // namespace

TVELAutoLayout::TVELAutoLayout(TDGPanel* panel) : Panel(panel), Controls(panel) {}

std::vector<TDGControl*> TVELAutoLayout::GroupControls() const {
  std::vector<TDGControl*> result;
  result.reserve(Controls.Items.size());
  for (TDGObject* shape : Controls.Items)
    if (auto* control = dynamic_cast<TDGControl*>(shape)) result.push_back(control);
  return result;
}

bool TVELAutoLayout::InGroup(const TDGControl* control) const {
  return control != nullptr && std::find(Controls.Items.begin(), Controls.Items.end(), control) != Controls.Items.end();
}

std::vector<TDGConnector*> TVELAutoLayout::GetGroupConnectors() const {
  std::vector<TDGConnector*> result;
  for (TDGConnector* connector : Panel->Connectors())
    if (InGroup(connector->FromControl) && InGroup(connector->ToControl)) result.push_back(connector);
  return result;
}

int32_t TVELAutoLayout::GetMaxWidth() const {
  int32_t result = 0;
  for (TDGControl* control : GroupControls()) result = std::max(result, control->Width);
  return result;
}

void TVELAutoLayout::ExecuteLayout(const TDGControlsList& group) {
  Controls.Items = group.Items;
  Panel->Selection().Clear();
  if (Flags & alfFitEntityWidths) FitEntityWidths();
  DoLayout();
  MoveGroup();
  if (Flags & alfRerouteConnectors) RerouteSelfConnectors();
  RefreshShapes(*Panel);
  RerouteConnectors();
  RefreshShapes(*Panel);
  if (Flags & alfStraightenConnectors) StraightenConnectors();
}

void TVELAutoLayout::FitEntityWidths() {
  for (TDGControl* control : GroupControls()) {
    auto* entity = dynamic_cast<TDGEntityControl*>(control);
    if (entity == nullptr) continue;
    entity->Invalidate();
    entity->FitWidth();
    entity->Width = entity->ComputeWidth();
    entity->Invalidate();
  }
}

void TVELAutoLayout::MoveGroup() { Controls.MoveBy(OffsetX, OffsetY); }

void TVELAutoLayout::RerouteSelfConnectors() { ResetConnectorRouting(*Panel); }

void TVELAutoLayout::RerouteConnectors() {
  std::vector<TDGConnector*> touched;
  for (TDGControl* control : GroupControls()) {
    DistributeControlEnds(*Panel, *control);
    std::vector<TDGConnector*> own;
    Panel->GetConnectorsOf(control, own);
    for (TDGConnector* connector : own) AddOnce(touched, connector);
  }
  SpreadMiddleSegments(*Panel, touched);
  for (TDGConnector* connector : touched) connector->Changed();
}

void TVELAutoLayout::StraightenConnectors() {
  for (TDGConnector* connector : Panel->Connectors())
    if (InGroup(connector->FromControl) || InGroup(connector->ToControl)) StraightenIfSingle(*Panel, *connector);
}

void StraightenIfSingle(TDGPanel& panel, TDGConnector& connector) {
  if (connector.FromControl == nullptr || connector.ToControl == nullptr) return;
  std::vector<TDGConnector*> onSide;
  GetConnectorsOnSide(panel, *connector.FromControl, GetConnectorEndSide(connector, connector.FromControl), onSide);
  if (onSide.size() != 1) return;
  StraightenConnector(connector);
  onSide.clear();
  GetConnectorsOnSide(panel, *connector.ToControl, GetConnectorEndSide(connector, connector.ToControl), onSide);
  if (onSide.size() == 1) StraightenConnector(connector);
}

void ResetConnectorRouting(TDGPanel& panel) {
  for (TDGConnector* connector : panel.Connectors()) {
    connector->SetRouting(drtAutoRouting);
    if (!connector->IsSelfConnector()) continue;
    connector->Invalidate();
    connector->SetSelfLoopPoints();
    connector->Invalidate();
  }
}

// ---------------------------------------------------------------- packing

namespace {

// The first group with the largest value of the measure among those not yet placed.
TDGControlsList* LargestGroup(const std::vector<TDGControlsList*>& groups, const std::vector<bool>& placed,
                              int32_t (TDGControlsList::*measure)() const) {
  TDGControlsList* best = nullptr;
  int32_t bestValue = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (placed[i]) continue;
    const int32_t value = (groups[i]->*measure)();
    if (best == nullptr || value > bestValue) {
      best = groups[i];
      bestValue = value;
    }
  }
  return best;
}

void MarkPlaced(const std::vector<TDGControlsList*>& groups, std::vector<bool>& placed, const TDGControlsList* group) {
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i] == group) placed[i] = true;
}

}  // namespace

void TVELGroupsAutoLayout::PackGroups(const std::vector<TDGControlsList*>& groups) {
  if (groups.empty()) return;
  std::vector<bool> placed(groups.size(), false);
  TDGControlsList* widest = LargestGroup(groups, placed, &TDGControlsList::GetWidth);
  TDGControlsList* tallest = LargestGroup(groups, placed, &TDGControlsList::GetHeight);
  // Rows run across under the widest group; columns run down beside the
  // tallest. The two cases are one walk with the axes exchanged.
  const bool rows = widest->GetWidth() >= tallest->GetHeight();
  auto along = rows ? &TDGControlsList::GetWidth : &TDGControlsList::GetHeight;
  auto across = rows ? &TDGControlsList::GetHeight : &TDGControlsList::GetWidth;
  auto moveTo = [rows](TDGControlsList& group, int32_t a, int32_t b) {
    if (rows)
      group.MoveTo(a, b);
    else
      group.MoveTo(b, a);
  };

  TDGControlsList* first = rows ? widest : tallest;
  const int32_t limit = (first->*along)();
  const int32_t firstAcross = (first->*across)();
  moveTo(*first, 10, 10);
  MarkPlaced(groups, placed, first);

  if (TDGControlsList* second = LargestGroup(groups, placed, across)) {
    moveTo(*second, limit + 20, 10);
    MarkPlaced(groups, placed, second);
  }

  int32_t a = 10;
  int32_t b = 10 + firstAcross + 10;
  int32_t lineDepth = 0;
  while (TDGControlsList* group = LargestGroup(groups, placed, along)) {
    const int32_t size = (group->*along)();
    if (a + size > limit) {
      a = 10;
      b += lineDepth;
      lineDepth = 0;
    }
    const int32_t depth = (group->*across)();
    moveTo(*group, a, b);
    MarkPlaced(groups, placed, group);
    a += size + 10;
    lineDepth = std::max(lineDepth, depth);
  }
}
