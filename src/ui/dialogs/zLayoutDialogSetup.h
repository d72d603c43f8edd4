#pragma once
// What the layout dialog decides without a window: the groupings it offers,
// its options as the common settings hold them, their refusals, and where
// and at what scale the preview shows the working diagram.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/zApplyLayout.h"

class TVELSettingsList;

// The grouping names; without schema support only those that do not group
// by schema.
std::vector<std::string> LayoutGroupingItems(bool schemasEnabled);

// The dialog's options as texts where it shows items: the items on offer
// change with the target, so an index would name another item elsewhere.
struct TLayoutDialogValues {
  std::string Method;
  bool AutosizeControls = false;
  bool StraightenLines = false;
  std::string Grouping;
  int32_t MinControlsPerGroup = 1;
  int32_t MaxControlsPerGroup = 10000;
  std::string Direction;
};
// Minimum at least 1 (1 when no number); maximum 10000 when no number or
// below 1.
TLayoutDialogValues ReadLayoutDialogValues(const TVELSettingsList& settings);
// Raises the first refusal of the two sizes.
void CheckLayoutGroupSizes(int32_t minimum, int32_t maximum);
// Checks, then writes the seven "AutoLayout..." keys.
void StoreLayoutDialogValues(TVELSettingsList& settings, const TLayoutDialogValues& values);
// The index of the item equal to the text (ignoring case), else 0.
int LayoutItemIndex(const std::vector<std::string>& items, std::string_view text);

// Where the preview goes in its frame and how it maps the diagram.
struct TLayoutPreview {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  double Scale = 0;
  // Added to a diagram point before scaling: the extent's corner lands at 0.
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
};
// The extent (l, t, r, b) in units, widened to the visible client area
// (client size in pixels at the zoom) when smaller, fitted into the frame
// (pw x ph) at a scale of at most 0.7.
TLayoutPreview ComputeLayoutPreview(int32_t l, int32_t t, int32_t r, int32_t b, int32_t clientWidth,
                                    int32_t clientHeight, int32_t zoom, int32_t pw, int32_t ph);

class TDGControl;
class TVELDiagram;
class TVELProject;

// The hidden copy of a diagram that layouts are tried on: a temporary
// diagram of the project with the target's properties, controls and
// connectors, less its text areas, group boxes and stamps. It leaves the
// project when the guard goes, and at once when making it fails.
class TLayoutWorkDiagram {
public:
  TLayoutWorkDiagram(TVELProject& project, TVELDiagram& target);
  ~TLayoutWorkDiagram();
  TLayoutWorkDiagram(const TLayoutWorkDiagram&) = delete;
  TLayoutWorkDiagram& operator=(const TLayoutWorkDiagram&) = delete;
  TVELDiagram& Diagram() const { return *diagram_; }
  // The working diagram's controls that layouts move, in its order.
  const std::vector<TDGControl*>& LaidOutControls() const { return controls_; }

private:
  TVELDiagram* diagram_;
  std::vector<TDGControl*> controls_;
};

