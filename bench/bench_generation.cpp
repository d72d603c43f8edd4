// Create and alter scripts of large models on the shipped postgresql9 target.
// Every table has seven columns, a key, a unique code index, a comment and a
// foreign key to an earlier table; the alter case compares the model with a
// copy in which every tenth table got a longer name column and a new column.
// Goals at 2,000 tables: create under 300 ms, alter under 500 ms, both
// growing linearly; each run reports its time over the goal as of_goal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

namespace {

TVELAttribute* AddTypedColumn(TVELEntity& table, const std::string& name, const std::string& type,
                              const std::string& length = "") {
  TVELAttribute* column = table.AddChild<TVELAttribute>(false);
  column->Name = name;
  column->DataType->SetPropertyValue("DataType", type);
  if (!length.empty()) column->DataType->SetLength(length);
  return column;
}

std::unique_ptr<TVELDataDictionary> BuildTables(int count) {
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("postgresql9");
  std::vector<std::pair<TVELEntity*, TVELAttribute*>> keys;
  for (int i = 0; i < count; ++i) {
    auto entity = std::make_unique<TVELEntity>(model.get());
    entity->Name = "TABLE_" + std::to_string(i);
    entity->ID = model->NewID();
    entity->Comment = "Table number " + std::to_string(i);
    TVELEntity* table = model->Add(std::move(entity));
    TVELAttribute* id = AddTypedColumn(*table, "ID", "INTEGER");
    id->SetPrimaryKey(true);
    TVELAttribute* code = AddTypedColumn(*table, "CODE", "VARCHAR", "20");
    code->SetNotNull(true);
    AddTypedColumn(*table, "NAME", "VARCHAR", "100");
    AddTypedColumn(*table, "AMOUNT", "NUMERIC", "12")->SetDefaultValue("0");
    AddTypedColumn(*table, "CREATED", "DATE");
    AddTypedColumn(*table, "NOTE", "TEXT")->Comment = "Free text";
    auto* index = table->AddChild<TVELIndex>(false);
    index->Name = "IX_" + table->Name + "_CODE";
    index->UseNameTemplate = false;
    index->AddColumn(code, "");
    if (i > 0) {
      const auto& [parent, parentID] = keys[static_cast<std::size_t>(i / 2)];
      TVELAttribute* reference = AddTypedColumn(*table, "PARENT_ID", "INTEGER");
      auto relationship = std::make_unique<TVELRelationship>(model.get());
      relationship->ID = model->NewID();
      relationship->Name = "R_" + std::to_string(i);
      relationship->RelationshipType = TVELRelationshipType::NonIdentifying;
      relationship->ParentObjectID = parent->ID;
      relationship->ChildObjectID = table->ID;
      relationship->AddPair(parentID->ID, reference->ID);
      relationship->FKConstraint->Name = "FK_" + std::to_string(i);
      relationship->FKConstraint->UseNameTemplate = false;
      model->Add(std::move(relationship));
    }
    keys.emplace_back(table, id);
  }
  model->SelectAllObjects();
  return model;
}

struct TPair {
  std::unique_ptr<TVELDataDictionary> New, Old;
};

// Built once per size: the runs reset every mark they set.
TPair& Models(int count) {
  static std::map<int, TPair> built;
  TPair& pair = built[count];
  if (pair.New == nullptr) {
    pair.New = BuildTables(count);
    pair.Old = std::make_unique<TVELDataDictionary>();
    pair.Old->SetTargetDBMS("postgresql9");
    pair.Old->Assign(*pair.New);
    TVELObjectRefs tables;
    pair.New->GetEntities(tables);
    for (int i = 0; i < tables.Count(); i += 10) {
      auto* table = static_cast<TVELEntity*>(tables.GetObject(i));
      static_cast<TVELAttribute*>(table->Attributes.FindByName("NAME"))->DataType->SetLength("200");
      AddTypedColumn(*table, "EXTRA", "INTEGER");
    }
    pair.New->SelectAllObjects();
  }
  return pair;
}

// The goals hold at 2,000 tables, scaled to the run's size: "of_goal" is the
// run's time over its share of the goal, by the clock, 1 or less when met.
void ReportAgainstGoal(benchmark::State& state, std::chrono::steady_clock::time_point start, double goalMsAt2000) {
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["of_goal"] = ms / (goalMsAt2000 * static_cast<double>(state.range(0)) / 2000.0);
}

void BM_CreateScript(benchmark::State& state) {
  TPair& models = Models(static_cast<int>(state.range(0)));
  TPostgreSQLConnection connection;
  connection.SetDBID("postgresql9");
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!connection.Restructure->GenerateCreateScript(models.New.get(), true)) state.SkipWithError("create failed");
    benchmark::DoNotOptimize(connection.Restructure->Script.size());
  }
  ReportAgainstGoal(state, start, 300.0);
  state.SetComplexityN(state.range(0));
  state.counters["entries"] = static_cast<double>(connection.Restructure->Script.size());
}
BENCHMARK(BM_CreateScript)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Complexity();

void BM_AlterScript(benchmark::State& state) {
  TPair& models = Models(static_cast<int>(state.range(0)));
  TPostgreSQLConnection connection;
  connection.SetDBID("postgresql9");
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!connection.Restructure->GenerateAlterScript(models.New.get(), models.Old.get(), nullptr, true))
      state.SkipWithError("alter failed");
    benchmark::DoNotOptimize(connection.Restructure->Script.size());
  }
  ReportAgainstGoal(state, start, 500.0);
  state.SetComplexityN(state.range(0));
  state.counters["entries"] = static_cast<double>(connection.Restructure->Script.size());
}
BENCHMARK(BM_AlterScript)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Complexity();

}  // namespace
