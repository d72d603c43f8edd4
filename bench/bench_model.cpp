// A model of n entities, each with twelve columns, a key, a foreign key to the
// entity before it, an index, a check and a comment: building it, copying it
// (Assign), the model check and Clear should all grow linearly with n.
// BM_ModelMemory reports what a column of that model costs in resident memory
// (goal: 1,500 bytes or less); BM_FindEntityByName the name look-ups an
// import makes once per comment, foreign key and ALTER TABLE.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "zBenchMemory.h"

namespace {

std::unique_ptr<TVELDataDictionary> BuildModel(int entityCount) {
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("postgresql9");
  TVELEntity* previous = nullptr;
  for (int e = 0; e < entityCount; ++e) {
    auto* entity = model->AddObject<TVELEntity>(false);
    entity->SetID(model->NewID());
    entity->SetName("TABLE_" + std::to_string(e));
    entity->Comment = "Table number " + std::to_string(e);
    std::vector<TVELAttribute*> columns;
    for (int c = 0; c < 12; ++c) {
      auto* column = entity->AddChild<TVELAttribute>(false);
      column->SetName("COL_" + std::to_string(c));
      column->DataType->SetPropertyValue("DataType", c == 0 || c == 11 ? "INTEGER" : "VARCHAR");
      columns.push_back(column);
    }
    columns[0]->SetNotNull(true);
    entity->AddToPrimaryKey(*columns[0]);
    auto* index = entity->AddChild<TVELIndex>(false);
    index->UseNameTemplate = false;
    index->SetName("IX_" + std::to_string(e));
    index->AddColumn(columns[1], "");
    TVELConstraint* check = entity->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
    check->SetName("CK_" + std::to_string(e));
    check->Value = "COL_2 <> ''";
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

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {500, 1000, 2000, 4000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
  // Several rounds at every size, so that the first touch of fresh memory
  // does not decide the figures of the large models alone.
  b->MinTime(1.0);
}

void BM_ModelBuild(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<TVELDataDictionary> model = BuildModel(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(model.get());
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ModelBuild)->Apply(Sizes);

void BM_ModelAssign(benchmark::State& state) {
  const std::unique_ptr<TVELDataDictionary> source = BuildModel(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = std::make_unique<TVELDataDictionary>();
    state.ResumeTiming();
    copy->Assign(*source);
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ModelAssign)->Apply(Sizes);

void BM_ModelCheck(benchmark::State& state) {
  const std::unique_ptr<TVELDataDictionary> model = BuildModel(static_cast<int>(state.range(0)));
  int messages = 0;
  model->OnMessage = [&messages](TVELObject*, TVELMessageKind, const std::string&, TVELNamedObject*) { ++messages; };
  for (auto _ : state) model->ValidateForTarget();
  state.counters["messages"] = messages / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ModelCheck)->Apply(Sizes);

void BM_ModelClear(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TVELDataDictionary> model = BuildModel(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    model->Clear();
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ModelClear)->Apply(Sizes);


// The growth of resident memory (and of the heap in use) while a model is
// built, per column. Freed memory is handed back to the system before each
// build, so a build does not count pages an earlier one left behind.
void BM_ModelMemory(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(0));
  double rss = 0, heap = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    const double rssBefore = ResidentBytes();
    const double heapBefore = HeapBytesInUse();
    state.ResumeTiming();
    std::unique_ptr<TVELDataDictionary> model = BuildModel(entities);
    state.PauseTiming();
    rss += ResidentBytes() - rssBefore;
    heap += HeapBytesInUse() - heapBefore;
    model.reset();
    state.ResumeTiming();
  }
  const double columns = 12.0 * entities * static_cast<double>(state.iterations());
  state.counters["rss_per_column"] = rss / columns;
  state.counters["heap_per_column"] = heap / columns;
}
BENCHMARK(BM_ModelMemory)->Arg(4000)->Arg(40000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Every entity looked up by its qualified name in another letter case, and as
// many names that no entity holds: what a script's COMMENT ON, ALTER TABLE and
// REFERENCES clauses ask of the model.
void BM_FindEntityByName(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(0));
  const std::unique_ptr<TVELDataDictionary> model = BuildModel(entities);
  std::vector<std::string> names;
  for (int e = 0; e < entities; ++e) {
    names.push_back("table_" + std::to_string(e));
    names.push_back("\"missing_" + std::to_string(e) + "\"");
  }
  int found = 0;
  for (auto _ : state)
    for (const std::string& name : names) found += model->FindEntity(name) != nullptr;
  if (found != entities * static_cast<int>(state.iterations())) state.SkipWithError("a look-up went wrong");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_FindEntityByName)->Apply(Sizes);

// A name made free for each new column of a table, then taken, as an import
// or an editor names what it adds.
void BM_UniqueNames(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TVELDataDictionary> model = BuildModel(1);
    state.ResumeTiming();
    for (int e = 0; e < entities; ++e) {
      auto* entity = model->AddObject<TVELEntity>(true);
      benchmark::DoNotOptimize(entity);
    }
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * entities);
}
BENCHMARK(BM_UniqueNames)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
