// Automatic layout of an imported schema's diagram: N entity boxes of 6
// attributes, each referring to the one a third of its number (a wide tree)
// and every seventh also to one five before it, with the schema of every
// fortieth table changing. Each method lays the whole diagram out as one
// group ("Do not group") and in connected groups of at most 50, with entity
// widths fitted as the layout dialog does by default.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "diagram/dgConnectors.h"
#include "diagram/dgcontrols.h"
#include "elements/zSettingsList.h"
#include "layout/zAutoLayoutUtils.h"
#include "layout/zLinearLayout.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "zBenchSupport.h"

namespace {

struct TLayoutFixture {
  std::unique_ptr<TVELDataDictionary> model = std::make_unique<TVELDataDictionary>();
  TDGPanel panel;
  std::vector<TDGControl*> boxes;

  explicit TLayoutFixture(int count) {
    model->SetTargetDBMS("postgresql9");
    panel.DiagramWidth = 13600;
    panel.DiagramHeight = 11600;
    panel.SetSnapToGrid(false);
    std::vector<TVELEntity*> entities;
    for (int e = 0; e < count; ++e) {
      auto* entity = model->AddObject<TVELEntity>(false);
      entity->SetID(model->NewID());
      entity->SetName("TABLE_" + std::to_string(e));
      entity->Schema = "S" + std::to_string(e / 40);
      for (int c = 0; c < 6; ++c) {
        auto* column = entity->AddChild<TVELAttribute>(false);
        column->SetName("COLUMN_" + std::to_string(c));
        column->DataType->SetPropertyValue("DataType", c < 2 ? "INTEGER" : "VARCHAR");
      }
      auto* box = panel.CreateObject<TDGEntityControl>();
      box->ModelObject = entity;
      entity->DiagramShapes.push_back(box);
      box->Left = 30 + (e % 40) * 170;
      box->Top = 30 + (e / 40) * 220;
      box->Changed();
      entities.push_back(entity);
      boxes.push_back(box);
      if (e > 0) Relate(entities[static_cast<std::size_t>(e / 3)], entity, e);
      if (e > 5 && e % 7 == 0) Relate(entities[static_cast<std::size_t>(e - 5)], entity, e);
    }
  }
  ~TLayoutFixture() { panel.Release(); }

  void Relate(TVELEntity* parent, TVELEntity* child, int e) {
    auto* relationship = model->AddObject<TVELRelationship>(false);
    relationship->SetID(model->NewID());
    relationship->UseNameTemplate = false;
    relationship->SetName("FK_" + std::to_string(e) + "_" + std::to_string(relationship->ID));
    relationship->ParentObjectID = parent->ID;
    relationship->ChildObjectID = child->ID;
    auto* line = panel.CreateObject<TDGRelationshipConnector>();
    line->ModelObject = relationship;
    relationship->DiagramShapes.push_back(line);
    line->FromControl = static_cast<TDGControl*>(parent->DiagramShapes.front());
    line->ToControl = static_cast<TDGControl*>(child->DiagramShapes.front());
    line->Changed();
  }
};

void LayOutDiagram(benchmark::State& state, int method) {
  EnsureBenchApplication();
  TLayoutFixture fixture(static_cast<int>(state.range(0)));
  TVELSettingsList options;
  if (state.range(1) != 0) {
    options.SetValue("AutoLayoutGrouping", "Connected objects");
    options.SetValue("AutoLayoutMinControlsPerGroup", "1");
    options.SetValue("AutoLayoutMaxControlsPerGroup", "50");
  } else {
    options.SetValue("AutoLayoutGrouping", "Do not group");
  }
  SeedLayoutRandom(1);
  for (auto _ : state) AutoLayoutControls(fixture.panel, method, fixture.boxes, &options);
  state.counters["connectors"] = fixture.panel.ConnectorCount();
}

void BM_LinearLayout(benchmark::State& state) { LayOutDiagram(state, 0); }
void BM_LayeredLayout(benchmark::State& state) { LayOutDiagram(state, 1); }
void BM_HierarchicalLayout(benchmark::State& state) { LayOutDiagram(state, 2); }

}  // namespace

// Arguments: entity count; grouping "Do not group" (0) or connected groups of at most 50 (1).
BENCHMARK(BM_LinearLayout)->Args({100, 0})->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayeredLayout)->Args({100, 0})->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HierarchicalLayout)->Args({100, 0})->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMillisecond);
