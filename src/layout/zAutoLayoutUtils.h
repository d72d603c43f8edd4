#pragma once
// The entry points of automatic layout: the options, the split of the
// controls into groups (by schema, by connection, by size), the layout
// object of each method and the run with its fallback to the linear method.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/dgbase.h"
#include "layout/zAutoLayout.h"

class TVELSettingsList;

using TLayoutGroups = std::vector<std::unique_ptr<TDGControlsList>>;

// The layout object of a method (TVELLayoutMethod's value); any other number
// raises.
std::unique_ptr<TVELAutoLayout> CreateAutoLayout(int method, TDGPanel& panel);
// Replaces the makers of the layout objects while set (empty restores the
// program's own), so that a test can run a method that fails.
using TAutoLayoutFactory = std::function<std::unique_ptr<TVELAutoLayout>(int method, TDGPanel& panel)>;
void SetAutoLayoutFactoryOverride(TAutoLayoutFactory factory);

// The run with its fallback: when the method raises, the linear method runs
// again over the same controls (the first error is not shown); when that
// raises too, "Layout failed. Try another ..." is raised.
void AutoLayoutControls(TDGPanel& panel, int method, const std::vector<TDGControl*>& controls,
                        const TVELSettingsList* options);
// The panel's controls whose model object's identifier is listed, in the
// panel's order, without options.
void AutoLayoutObjectsByID(TDGPanel& panel, int method, const std::vector<int32_t>& ids);
void ExecuteAutoLayout(TDGPanel& panel, int method, const std::vector<TDGControl*>& controls,
                       const TVELSettingsList* options);

// The options as the run reads them.
struct TAutoLayoutOptions {
  int32_t MinControlsPerGroup = 500;
  int32_t MaxControlsPerGroup = INT32_MAX;
  TVELLayoutGrouping Grouping = TVELLayoutGrouping::DoNotGroup;
  bool ResizeControls = true;
  bool StraightenAll = false;
  std::string Direction;
};
TAutoLayoutOptions ReadAutoLayoutOptions(const TVELSettingsList* options);

// The grouping whose name equals the text ignoring case; DoNotGroup for none.
TVELLayoutGrouping GroupingModeFromName(std::string_view name);
void BuildLayoutGroups(TDGPanel& panel, const std::vector<TDGControl*>& controls, TLayoutGroups& groups,
                       TVELLayoutGrouping mode, int32_t minimum, int32_t maximum);
// The distinct trimmed schema names of the controls' database objects, in
// first-seen order, compared ignoring case.
void CollectSchemaNames(const std::vector<TDGControl*>& controls, std::vector<std::string>& names);
void GroupControlsBySchema(TDGPanel& panel, const std::vector<TDGControl*>& controls, TLayoutGroups& groups);
// The group with the fewest members other than the given one, the first on
// ties; none when there is no other group.
TDGControlsList* FindSmallestOtherGroup(const TDGControlsList* group, const TLayoutGroups& groups);
