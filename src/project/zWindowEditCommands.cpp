#include "project/zWindowEditCommands.h"

#include <map>

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "model/zPackages.h"
#include "project/zDisplayPreferenceTable.h"
#include "project/zSmallEditCommands.h"
#include "project/zUndo.h"
#include "project/zValueChange.h"
#include "utils/zAppContext.h"
#include "utils/zScopeExit.h"

namespace {

// Every shape of every diagram, keyed by the shape, with its stored text.
std::map<TDGObject*, std::string> ShapeTexts(TVELDiagrams& diagrams) {
  std::map<TDGObject*, std::string> texts;
  for (int i = 0; i < diagrams.Count(); ++i) {
    TVELDiagram* diagram = diagrams.Get(i);
    for (TDGControl* control : diagram->Controls()) texts.emplace(control, control->GetText());
    for (TDGConnector* connector : diagram->Connectors()) texts.emplace(connector, connector->GetText());
  }
  return texts;
}

}  // namespace

bool SetDiagramBackgroundCommand(TVELUndoList* undo, TVELDiagram& diagram, TColor color) {
  return ChangeValueCommand<TColor>(undo,
                                    {TVELValueHolder{nullptr, nullptr, &diagram}, diagram.BackgroundColor, color,
                                     [&diagram](const TColor& value) { diagram.SetBackgroundColor(value); }},
                                    "background color", false);
}

bool SetDiagramDisplayCommand(TVELUndoList* undo, TVELDiagram& diagram, TVELDiagramDisplay setting, int value) {
  using D = TVELDiagramDisplay;
  const auto byte = static_cast<uint8_t>(value);
  bool changed = false;
  const auto write = [&](auto& field, auto newValue) {
    if (field == newValue) return;
    ChangeValueCommand<int>(undo,
                            {TVELValueHolder{nullptr, nullptr, &diagram}, 0, 1,
                             [&field, newValue](const int&) { field = newValue; }},
                            "display setting", false);
    changed = true;
  };
  switch (setting) {
    case D::DisplayLevel: write(diagram.DisplayLevel, byte); break;
    case D::IndexesToDisplay: write(diagram.IndexesToDisplay, byte); break;
    case D::VisibleAttributes: write(diagram.VisibleAttributes, byte); break;
    case D::EntityCaptionStyle: write(diagram.EntityCaptionStyle, byte); break;
    case D::EntityLabelDisplayType: write(diagram.EntityLabelDisplayType, byte); break;
    case D::CaptionStyle: write(diagram.CaptionStyle, byte); break;
    case D::Notation: write(diagram.Notation, byte); break;
    case D::ShowPKIndicator: write(diagram.ShowPKIndicator, value != 0); break;
    case D::ShowFKIndicator: write(diagram.ShowFKIndicator, value != 0); break;
    case D::ShowNotNullIndicator: write(diagram.ShowNotNullIndicator, value != 0); break;
    case D::ShowIndexIndicator: write(diagram.ShowIndexIndicator, value != 0); break;
  }
  ApplyDiagramDisplaySettings(diagram);
  diagram.Repaint();
  return changed;
}

void ApplyViewOptionsToDiagramsCommand(TVELDiagrams& diagrams, const TVELApplicationOptions& options) {
  for (int i = 0; i < diagrams.Count(); ++i) {
    TVELDiagram* diagram = diagrams.Get(i);
    diagram->SetSnapToGrid(options.SnapToGrid);
    diagram->SetGridSize(options.GridSize);
    diagram->GridColor = options.GridPointColor;
    diagram->AutoSizeEntities = options.AutoSizeEntities;
    diagram->Shadows = options.DisplayShadows;
    diagram->SetShowGrid(options.DisplayGrid);
    diagram->ShowPageLines = options.DisplayPageDividers;
    ApplyDiagramDisplaySettings(*diagram);
    diagram->Repaint();
  }
}

bool SetDisplayPreferencesCommand(TVELUndoList* undo, TVELDiagrams& diagrams,
                                  const std::vector<std::pair<std::string, std::string>>& values) {
  TVELSettingsList& preferences = diagrams.DisplayPreferences;
  bool changed = false;
  for (const auto& [key, value] : values) {
    const std::string* old = preferences.FindValue(key);
    if (old == nullptr || *old != value) changed = true;
  }
  if (!changed) return false;
  const TVELDefaultColours before = DefaultColoursOf(preferences);
  const std::map<TDGObject*, std::string> shapesBefore =
      undo != nullptr ? ShapeTexts(diagrams) : std::map<TDGObject*, std::string>();
  // Forgotten also when the redraw fails part-way: a shape may have taken
  // its new colour before it raised.
  const TScopeExit forget([&] {
    if (undo == nullptr) return;
    for (const auto& [shape, text] : ShapeTexts(diagrams)) {
      const auto found = shapesBefore.find(shape);
      if (found == shapesBefore.end() || found->second != text) undo->ForgetStepsHolding(shape);
    }
  });
  for (const auto& [key, value] : values) preferences.SetValue(key, value);
  diagrams.ApplyDisplayPreferences();
  RecolourDefaultShapes(diagrams, before, DefaultColoursOf(preferences));
  return true;
}

void DeletePackageCommand(TVELUndoList* undo, TVELDataDictionary& model, TVELPackages& packages,
                          TVELPackage& package) {
  packages.DeletePackage(&package);
  SyncWithPackagesCommand(undo, model, [&] { packages.SynchronizeModel(nullptr, nullptr); });
}

void DeletePackageItemCommand(TVELUndoList* undo, TVELDataDictionary& model, TVELPackages& packages,
                              TVELPackage& package, TVELPackageItem& item) {
  const std::unique_ptr<TVELNamedObject> gone = package.Items.Extract(&item);
  // The package is its file: an item gone only in memory would come back
  // with the next start, after its attributes had been deleted.
  package.SaveToFile();
  SyncWithPackagesCommand(undo, model, [&] { packages.SynchronizeModel(nullptr, nullptr); });
}

TVELPackageItem* AddPackageItemCommand(TVELPackage& package) { return package.AddItem(); }

bool RemovePackageItemNamedCommand(TVELPackage& package, const std::string& name) {
  for (TVELNamedObject* item : package.Items)
    if (item->GetName() == name) {
      package.Items.Extract(item);
      return true;
    }
  return false;
}
