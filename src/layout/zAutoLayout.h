#pragma once
// The frame every automatic layout method runs in: the steps around a method
// (fit entity widths, the method, re-route and straighten the connectors) and
// the packing of laid-out groups next to each other.
#include <cstdint>
#include <memory>
#include <vector>

#include "diagram/dgbase.h"

enum class TVELLayoutMethod : uint8_t { Linear = 0, Sugiyama = 1, GraphViz = 2 };

enum class TVELLayoutGrouping : uint8_t {
  DoNotGroup = 0,
  SchemaName = 1,
  ConnectedObjects = 2,
  SchemaAndConnected = 3,
};
// The names by which options and the layout dialog store a grouping (index = value).
inline constexpr const char* kLayoutGroupingNames[] = {"Do not group", "Schema/owner name", "Connected objects",
                                                       "Schema name and connected objects"};
// The names the layout dialog shows for the methods (index = value).
inline constexpr const char* kLayoutMethodNames[] = {"Linear", "Sugiyama", "Hierarchical"};

// Bits of TVELAutoLayout::Flags.
inline constexpr uint8_t alfFitEntityWidths = 0x01;
inline constexpr uint8_t alfRerouteConnectors = 0x02;
inline constexpr uint8_t alfStraightenConnectors = 0x04;

class TVELAutoLayout {
public:
  // Not owned.
  TDGPanel* Panel;
  // The group being laid out; its shapes are the panel's.
  TDGControlsList Controls;
  uint8_t Flags = alfFitEntityWidths | alfRerouteConnectors | alfStraightenConnectors;
  // A shift in units applied to the group after the method.
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;

  explicit TVELAutoLayout(TDGPanel* panel);
  virtual ~TVELAutoLayout() = default;
  TVELAutoLayout(const TVELAutoLayout&) = delete;
  TVELAutoLayout& operator=(const TVELAutoLayout&) = delete;

  // The method itself; sets Left and Top of the group's controls directly.
  virtual void DoLayout() {}
  // Lays the group out once: a layout object serves one group.
  void ExecuteLayout(const TDGControlsList& group);

  // The group's controls in group order.
  std::vector<TDGControl*> GroupControls() const;
  bool InGroup(const TDGControl* control) const;
  // The panel's connectors with both ends in the group, each once, in the panel's order.
  std::vector<TDGConnector*> GetGroupConnectors() const;
  // The widest control of the group; 0 for an empty group.
  int32_t GetMaxWidth() const;

  void FitEntityWidths();
  void MoveGroup();
  void RerouteSelfConnectors();
  void RerouteConnectors();
  void StraightenConnectors();
};

// Straightens the connector when it is the only one on its side of its from
// control, and once more when it is also alone on its side of its to control.
void StraightenIfSingle(TDGPanel& panel, TDGConnector& connector);

// Sets every connector of the panel to automatic routing and gives each self
// connector its standard loop.
void ResetConnectorRouting(TDGPanel& panel);

// Places laid-out groups next to each other from (10, 10), in rows when the
// widest group is at least as wide as the tallest is high, else in columns.
class TVELGroupsAutoLayout {
public:
  // Not owned.
  TDGPanel* Panel;

  explicit TVELGroupsAutoLayout(TDGPanel* panel) : Panel(panel) {}
  void PackGroups(const std::vector<TDGControlsList*>& groups);
};
