// A model of n entities, each with twelve columns, a key, a foreign key to the
// entity before it, an index, a check and a comment: building it, copying it
// (Assign), the model check and Clear should all grow linearly with n.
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

}  // namespace
