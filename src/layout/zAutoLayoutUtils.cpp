#include "layout/zAutoLayoutUtils.h"

#include <algorithm>
#include <unordered_set>

#include "diagram/dgConnectorEnds.h"
#include "elements/zSettingsList.h"
#include "layout/zGraphVizLayout.h"
#include "layout/zLinearLayout.h"
#include "layout/zSugiyamaLayout.h"
#include "model/zDatabaseObject.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

TAutoLayoutFactory& FactoryOverride() {
  static TAutoLayoutFactory factory;
  return factory;
}

const TVELDatabaseObject* DatabaseObjectOf(const TDGControl* control) {
  return dynamic_cast<const TVELDatabaseObject*>(control->ModelObject);
}

std::string TrimmedSchemaOf(const TVELDatabaseObject& object) { return std::string(TrimView(object.Schema)); }

// Connected groups among the candidates, in candidate order.
void AddConnectedGroups(TDGPanel& panel, const std::vector<TDGControl*>& candidates, TLayoutGroups& groups) {
  std::unordered_set<const TDGControl*> taken;
  for (TDGControl* control : candidates) {
    if (taken.count(control) != 0) continue;
    std::vector<TDGControl*> reached;
    CollectConnected(panel, *control, -1, reached, candidates);
    auto group = std::make_unique<TDGControlsList>(&panel);
    group->Items.push_back(control);
    taken.insert(control);
    for (TDGControl* other : reached)
      if (taken.insert(other).second) group->Items.push_back(other);
    groups.push_back(std::move(group));
  }
}

std::vector<TDGControl*> ControlsOf(const TDGControlsList& group) {
  std::vector<TDGControl*> result;
  for (TDGObject* shape : group.Items)
    if (auto* control = dynamic_cast<TDGControl*>(shape)) result.push_back(control);
  return result;
}

void SplitLargeGroups(TDGPanel& panel, TLayoutGroups& groups, int32_t maximum) {
  const std::size_t present = groups.size();
  for (std::size_t i = 0; i < present; ++i) {
    auto& items = groups[i]->Items;
    if (items.size() <= static_cast<std::size_t>(maximum)) continue;
    auto rest = std::make_unique<TDGControlsList>(&panel);
    rest->Items.assign(items.begin() + maximum, items.end());
    items.resize(static_cast<std::size_t>(maximum));
    groups.push_back(std::move(rest));
  }
}

void MergeSmallGroups(TLayoutGroups& groups, int32_t minimum) {
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i]->Items.size() >= static_cast<std::size_t>(minimum)) continue;
      TDGControlsList* partner = FindSmallestOtherGroup(groups[i].get(), groups);
      if (partner == nullptr) continue;
      partner->Items.insert(partner->Items.end(), groups[i]->Items.begin(), groups[i]->Items.end());
      groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(i));
      merged = true;
      break;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- methods

std::unique_ptr<TVELAutoLayout> CreateAutoLayout(int method, TDGPanel& panel) {
  if (FactoryOverride()) return FactoryOverride()(method, panel);
  switch (method) {
    case static_cast<int>(TVELLayoutMethod::Linear):
      return std::make_unique<TVELLinearLayout>(&panel);
    case static_cast<int>(TVELLayoutMethod::Sugiyama):
      return std::make_unique<TVELSugiyamaLayout>(&panel);
    case static_cast<int>(TVELLayoutMethod::GraphViz):
      return std::make_unique<TVELGraphVizLayout>(&panel);
    default:
      throw EVELError("Unknown auto layout method " + IntToStr(method) + ".");
  }
}

void SetAutoLayoutFactoryOverride(TAutoLayoutFactory factory) { FactoryOverride() = std::move(factory); }

// ---------------------------------------------------------------- options

TVELLayoutGrouping GroupingModeFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kLayoutGroupingNames); ++i)
    if (SameText(name, kLayoutGroupingNames[i])) return static_cast<TVELLayoutGrouping>(i);
  return TVELLayoutGrouping::DoNotGroup;
}

TAutoLayoutOptions ReadAutoLayoutOptions(const TVELSettingsList* options) {
  TAutoLayoutOptions result;
  if (options == nullptr) return result;
  int32_t value = 0;
  if (TryStrToInt(TrimView(options->GetValue("AutoLayoutMinControlsPerGroup")), value))
    result.MinControlsPerGroup = std::max(value, 1);
  if (TryStrToInt(TrimView(options->GetValue("AutoLayoutMaxControlsPerGroup")), value) && value >= 1)
    result.MaxControlsPerGroup = value;
  if (result.MinControlsPerGroup > result.MaxControlsPerGroup) {
    result.MinControlsPerGroup = 1;
    result.MaxControlsPerGroup = INT32_MAX;
  }
  result.Grouping = GroupingModeFromName(TrimView(options->GetValue("AutoLayoutGrouping")));
  result.ResizeControls = options->GetValue("AutoLayoutResizeControls") != "0";
  result.StraightenAll = options->GetValue("AutoLayoutStraightenAll") == "1";
  result.Direction = options->GetValue("AutoLayoutDirection");
  return result;
}

// ---------------------------------------------------------------- grouping

void CollectSchemaNames(const std::vector<TDGControl*>& controls, std::vector<std::string>& names) {
  for (const TDGControl* control : controls) {
    const TVELDatabaseObject* object = DatabaseObjectOf(control);
    if (object == nullptr) continue;
    std::string schema = TrimmedSchemaOf(*object);
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, schema); }))
      names.push_back(std::move(schema));
  }
}

void GroupControlsBySchema(TDGPanel& panel, const std::vector<TDGControl*>& controls, TLayoutGroups& groups) {
  std::vector<std::string> names;
  CollectSchemaNames(controls, names);
  for (const std::string& name : names) {
    auto group = std::make_unique<TDGControlsList>(&panel);
    for (TDGControl* control : controls) {
      const TVELDatabaseObject* object = DatabaseObjectOf(control);
      if (object != nullptr && SameText(TrimmedSchemaOf(*object), name)) group->Items.push_back(control);
    }
    groups.push_back(std::move(group));
  }
}

TDGControlsList* FindSmallestOtherGroup(const TDGControlsList* group, const TLayoutGroups& groups) {
  TDGControlsList* result = nullptr;
  for (const auto& other : groups)
    if (other.get() != group && (result == nullptr || other->Items.size() < result->Items.size()))
      result = other.get();
  return result;
}

void BuildLayoutGroups(TDGPanel& panel, const std::vector<TDGControl*>& controls, TLayoutGroups& groups,
                       TVELLayoutGrouping mode, int32_t minimum, int32_t maximum) {
  switch (mode) {
    case TVELLayoutGrouping::SchemaName:
      GroupControlsBySchema(panel, controls, groups);
      break;
    case TVELLayoutGrouping::ConnectedObjects:
      AddConnectedGroups(panel, controls, groups);
      break;
    case TVELLayoutGrouping::SchemaAndConnected: {
      TLayoutGroups schemaGroups;
      GroupControlsBySchema(panel, controls, schemaGroups);
      for (const auto& schemaGroup : schemaGroups) AddConnectedGroups(panel, ControlsOf(*schemaGroup), groups);
      break;
    }
    default: {
      auto all = std::make_unique<TDGControlsList>(&panel);
      all->Items.assign(controls.begin(), controls.end());
      groups.push_back(std::move(all));
      return;
    }
  }
  SplitLargeGroups(panel, groups, std::max(maximum, 1));
  MergeSmallGroups(groups, minimum);
}

// ---------------------------------------------------------------- the run

void ExecuteAutoLayout(TDGPanel& panel, int method, const std::vector<TDGControl*>& controls,
                       const TVELSettingsList* options) {
  const TAutoLayoutOptions settings = ReadAutoLayoutOptions(options);
  TLayoutGroups groups;
  BuildLayoutGroups(panel, controls, groups, settings.Grouping, settings.MinControlsPerGroup,
                    settings.MaxControlsPerGroup);

  // Single controls are not worth a group of their own: they join the last
  // group, the one nearest the end of the list first.
  if (!groups.empty()) {
    TDGControlsList& last = *groups.back();
    for (std::size_t i = groups.size() - 1; i-- > 0;) {
      if (groups[i]->Items.size() != 1) continue;
      last.Items.push_back(groups[i]->Items.front());
      groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  for (const auto& group : groups) {
    std::unique_ptr<TVELAutoLayout> layout = CreateAutoLayout(method, panel);
    if (auto* graphviz = dynamic_cast<TVELGraphVizLayout*>(layout.get())) graphviz->Direction = settings.Direction;
    layout->Flags = alfFitEntityWidths | alfRerouteConnectors;
    if (!settings.ResizeControls) layout->Flags &= static_cast<uint8_t>(~alfFitEntityWidths);
    if (settings.StraightenAll) layout->Flags |= alfStraightenConnectors;
    layout->OffsetX = 0;
    layout->OffsetY = 0;
    layout->ExecuteLayout(*group);
  }

  std::vector<TDGControlsList*> packed;
  for (const auto& group : groups) packed.push_back(group.get());
  TVELGroupsAutoLayout(&panel).PackGroups(packed);
}

void AutoLayoutControls(TDGPanel& panel, int method, const std::vector<TDGControl*>& controls,
                        const TVELSettingsList* options) {
  try {
    ExecuteAutoLayout(panel, method, controls, options);
    return;
  } catch (const std::exception&) {
    // The linear method is the fallback of every other; why the first one
    // failed is of no use to the user.
  }
  try {
    ExecuteAutoLayout(panel, static_cast<int>(TVELLayoutMethod::Linear), controls, options);
  } catch (const std::exception&) {
    throw EVELError("Layout failed. Try another auto layout method by selecting \"Diagram | Layout diagram...\"");
  }
}

void AutoLayoutObjectsByID(TDGPanel& panel, int method, const std::vector<int32_t>& ids) {
  std::unordered_set<int32_t> wanted(ids.begin(), ids.end());
  std::vector<TDGControl*> controls;
  for (TDGControl* control : panel.Controls())
    if (control->ModelObject != nullptr && wanted.count(control->GetModelID()) != 0) controls.push_back(control);
  AutoLayoutControls(panel, method, controls, nullptr);
}
