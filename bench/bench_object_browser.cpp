// The object browser rebuilt for a generated model: the whole tree, and the
// flat list a search text makes, which is rebuilt on every keystroke (goal:
// under 0.2 s each at 2,000 entities).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "ui/main/zObjectBrowser.h"

namespace {

// Does nothing when an application already exists, so each benchmark run can call it. The platform
// variable is set before the constructor because Qt reads it while starting up.
void EnsureWidgetApplication() {
  if (QApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static because QApplication keeps a reference to argc and uses argv for as long as it lives,
  // which is past this function's return.
  static int argc = 1;
  static char name[] = "varlo_bench";
  static char* argv[] = {name, nullptr};
  // Left to the end of the process, as the other benchmarks leave theirs.
  new QApplication(argc, argv);
}

std::unique_ptr<TVELDataDictionary> BuildModel(int entityCount) {
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("postgresql9");
  TVELEntity* previous = nullptr;
  for (int e = 0; e < entityCount; ++e) {
    auto* entity = model->AddObject<TVELEntity>(false);
    // Set before the linking step below, which joins entities by their IDs.
    entity->SetID(model->NewID());
    // Entities 0, 7, 14 and so on are named ORDER_: 72 of 500, or 286 of 2,000.
    entity->SetName((e % 7 == 0 ? "ORDER_" : "TABLE_") + std::to_string(e));
    std::vector<TVELAttribute*> columns;
    for (int c = 0; c < 12; ++c) {
      auto* column = entity->AddChild<TVELAttribute>(false);
      column->SetName(c == 3 ? "ORDER_ID" : "COL_" + std::to_string(c));
      columns.push_back(column);
    }
    entity->AddToPrimaryKey(*columns[0]);
    auto* index = entity->AddChild<TVELIndex>(false);
    index->UseNameTemplate = false;
    index->SetName("IX_" + std::to_string(e));
    // The first entity has no predecessor, so n entities give n - 1 relationships, each joining
    // the previous entity's COL_0 to this one's COL_11.
    if (previous != nullptr) {
      auto* relationship = model->AddObject<TVELRelationship>(false);
      relationship->SetID(model->NewID());
      relationship->UseNameTemplate = false;
      relationship->SetName("FK_" + std::to_string(e));
      relationship->ParentObjectID = previous->ID;
      relationship->ChildObjectID = entity->ID;
      relationship->AddPair(previous->GetAttribute(0)->ID, columns[11]->ID);
    }
    previous = entity;
  }
  return model;
}

// Building the model and setting the mask happen before the loop and are not timed. The model is
// declared first so that it outlives the diagrams and tree, which point to it.
void Rebuild(benchmark::State& state, const std::string& mask) {
  EnsureWidgetApplication();
  const std::unique_ptr<TVELDataDictionary> model = BuildModel(static_cast<int>(state.range(0)));
  TVELDiagrams diagrams;
  diagrams.DataDictionary = model.get();
  diagrams.AddMainDiagram();
  TVELObjectBrowserTree tree;
  tree.DataDictionary = model.get();
  tree.Diagrams = &diagrams;
  tree.SetSearchMask(mask);
  for (auto _ : state) {
    tree.Rebuild();
    benchmark::DoNotOptimize(tree.Model().TopNodes().size());
  }
  // Taken after the last round: the size of one listing, not a sum over iterations.
  state.counters["nodes"] = static_cast<double>(tree.ListedObjects.size());
}

void BM_ObjectBrowserRebuild(benchmark::State& state) { Rebuild(state, ""); }
void BM_ObjectBrowserSearch(benchmark::State& state) { Rebuild(state, "*order*"); }

void Sizes(benchmark::internal::Benchmark* b) {
  // Four times the entities, so linear growth would show as about four times the time.
  for (int n : {500, 2000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ObjectBrowserRebuild)->Apply(Sizes);
BENCHMARK(BM_ObjectBrowserSearch)->Apply(Sizes);
