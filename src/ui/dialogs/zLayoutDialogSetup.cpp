#include "ui/dialogs/zLayoutDialogSetup.h"

#include <algorithm>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "elements/zSettingsList.h"
#include "project/zProject.h"
#include "layout/zAutoLayout.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zGraphicUtils.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

std::vector<std::string> LayoutGroupingItems(bool schemasEnabled) {
  std::vector<std::string> items;
  for (const char* name : kLayoutGroupingNames)
    if (schemasEnabled || LowerCase(name).find("schema") == std::string::npos) items.emplace_back(name);
  return items;
}

TLayoutDialogValues ReadLayoutDialogValues(const TVELSettingsList& settings) {
  TLayoutDialogValues values;
  values.Method = settings.GetValue("AutoLayoutMethod");
  values.AutosizeControls = TextToBool(settings.GetValue("AutoLayoutResizeControls"));
  values.StraightenLines = TextToBool(settings.GetValue("AutoLayoutStraightenAll"));
  values.Grouping = settings.GetValue("AutoLayoutGrouping");
  int32_t number = 0;
  values.MinControlsPerGroup =
      TryStrToInt(TrimView(settings.GetValue("AutoLayoutMinControlsPerGroup")), number) ? std::max(number, 1) : 1;
  values.MaxControlsPerGroup =
      TryStrToInt(TrimView(settings.GetValue("AutoLayoutMaxControlsPerGroup")), number) && number >= 1 ? number
                                                                                                        : 10000;
  values.Direction = settings.GetValue("AutoLayoutDirection");
  return values;
}

void CheckLayoutGroupSizes(int32_t minimum, int32_t maximum) {
  if (minimum <= 0) throw EVELError("Min. number of controls per group may not be less or equal than zero.");
  if (maximum < 6) throw EVELError("Max. number of controls per group may not be less than 6.");
  if (maximum < minimum)
    throw EVELError("Max. number of controls per group may not be less than min. number of controls per group.");
}

void StoreLayoutDialogValues(TVELSettingsList& settings, const TLayoutDialogValues& values) {
  CheckLayoutGroupSizes(values.MinControlsPerGroup, values.MaxControlsPerGroup);
  settings.SetValue("AutoLayoutMethod", values.Method);
  settings.SetValue("AutoLayoutResizeControls", BoolToDigit(values.AutosizeControls));
  settings.SetValue("AutoLayoutStraightenAll", BoolToDigit(values.StraightenLines));
  settings.SetValue("AutoLayoutGrouping", values.Grouping);
  settings.SetValue("AutoLayoutMinControlsPerGroup", std::to_string(values.MinControlsPerGroup));
  settings.SetValue("AutoLayoutMaxControlsPerGroup", std::to_string(values.MaxControlsPerGroup));
  settings.SetValue("AutoLayoutDirection", values.Direction);
}

int LayoutItemIndex(const std::vector<std::string>& items, std::string_view text) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (SameText(items[i], text)) return static_cast<int>(i);
  return 0;
}

TLayoutPreview ComputeLayoutPreview(int32_t l, int32_t t, int32_t r, int32_t b, int32_t clientWidth,
                                    int32_t clientHeight, int32_t zoom, int32_t pw, int32_t ph) {
  // A diagram smaller than the visible area is shown as the area would show
  // it, centred; a diagram without a view has no area and is not widened.
  auto widen = [zoom](int32_t& low, int32_t& high, int32_t client) {
    const int32_t visible = zoom != 0 ? MulDiv(client, 100, zoom) : 0;
    if (high - low >= visible) return;
    low = std::max(low - (visible + low - high) / 2, 0);
    high = low + visible;
  };
  widen(l, r, clientWidth);
  widen(t, b, clientHeight);
  const int32_t e = std::max(t, 1);
  const int32_t f = std::max(std::max(b, 1) - e, 1);
  const int32_t g = std::max(l, 1);
  const int32_t h = std::max(std::max(r, 1) - g, 1);
  TLayoutPreview preview;
  preview.Scale = std::min({static_cast<double>(ph) / f, static_cast<double>(pw) / h, 0.7});
  preview.Width = static_cast<int32_t>(HalfToEven(h * preview.Scale));
  preview.Height = static_cast<int32_t>(HalfToEven(f * preview.Scale));
  preview.Left = (pw - preview.Width) / 2;
  preview.Top = (ph - preview.Height) / 2;
  preview.OffsetX = -g;
  preview.OffsetY = -e;
  return preview;
}

// ---- The working diagram and its layout --------------------------------------

TLayoutWorkDiagram::TLayoutWorkDiagram(TVELProject& project, TVELDiagram& target)
    : diagram_(project.Diagrams.AddTemporaryDiagram()) {
  try {
    // Read detached from the list: the target's name and identifier are taken,
    // so the list would draw a fresh identifier and the project's last
    // identifier would move even when the dialog is cancelled.
    TVELDiagrams* list = diagram_->Diagrams;
    diagram_->Diagrams = nullptr;
    const bool read = diagram_->LoadProperties(target.SaveProperties());
    diagram_->Diagrams = list;
    (void)read;
    diagram_->Name = "tmpdiagram";
    diagram_->DiagramID = -1;
    diagram_->IsMainDiagram = false;
    std::vector<TDGObject*> shapes;
    for (TDGControl* control : target.Controls()) shapes.push_back(control);
    for (TDGConnector* connector : target.Connectors()) shapes.push_back(connector);
    project.Diagrams.CopyShapesToDiagram(shapes, diagram_);
    const std::vector<TDGControl*> copies = diagram_->Controls();
    for (auto it = copies.rbegin(); it != copies.rend(); ++it)
      if (dynamic_cast<TDGTextAreaControl*>(*it) != nullptr || dynamic_cast<TDGGroupBoxControl*>(*it) != nullptr ||
          dynamic_cast<TDGStampControl*>(*it) != nullptr)
        (*it)->Delete();
    controls_ = diagram_->Controls();
  } catch (...) {
    diagram_->Release();
    throw;
  }
}

TLayoutWorkDiagram::~TLayoutWorkDiagram() { diagram_->Release(); }
