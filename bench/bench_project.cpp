// A project of 2,000 entities (eight columns, a key, a foreign key to the
// entity before it, a shape each on the main diagram) saved to its file and
// opened from it, offscreen; bytes_per_second is project text each way.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "diagram/dgbase.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "utils/zFileUtils.h"
#include "zBenchSupport.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchFile() { return GetTempFolder() / "bench_project.vlz"; }

std::unique_ptr<TVELProject> BuildProject(int entityCount) {
  EnsureBenchApplication();
  auto project = std::make_unique<TVELProject>();
  project->DataDictionary.SetTargetDBMS("postgresql9");
  TVELDiagram* main = project->Diagrams.AddMainDiagram();
  TVELEntity* previous = nullptr;
  for (int e = 0; e < entityCount; ++e) {
    auto* entity = static_cast<TVELEntity*>(
        project->AddObjectToDiagram(TVELObjectType::Entity, main, 30 + (e % 40) * 170, 30 + (e / 40) * 220, -1, -1));
    entity->SetName("TABLE_" + std::to_string(e));
    for (int c = 0; c < 8; ++c) {
      auto* column = entity->AddChild<TVELAttribute>(false);
      column->SetName("COLUMN_" + std::to_string(c));
      column->DataType->SetPropertyValue("DataType", c == 0 || c == 7 ? "INTEGER" : "VARCHAR");
    }
    entity->GetAttribute(0)->SetNotNull(true);
    entity->AddToPrimaryKey(*entity->GetAttribute(0));
    if (previous != nullptr) {
      auto* relationship = static_cast<TVELRelationship*>(
          project->AddObjectToDiagram(TVELObjectType::Relationship, main, 0, 0, previous->ID, entity->ID));
      relationship->AddPair(previous->GetAttribute(0)->ID, entity->GetAttribute(7)->ID);
    }
    previous = entity;
  }
  project->RefreshAllDiagrams();
  project->SetFileName(BenchFile());
  return project;
}

// VARLO_BENCH_PROJECT (below) also gives the project saved here.
void BM_SaveProject(benchmark::State& state) {
  const char* given = std::getenv("VARLO_BENCH_PROJECT");
  std::unique_ptr<TVELProject> project;
  if (given != nullptr && *given != '\0') {
    EnsureBenchApplication();
    project = std::make_unique<TVELProject>();
    project->Open(given);
    project->SetFileName(BenchFile());
  } else {
    project = BuildProject(2000);
  }
  for (auto _ : state) project->Save();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(BenchFile())));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// VARLO_BENCH_PROJECT names a project file to open instead of building one
// (a saved copy of the generated project skips the building when profiling).
fs::path ProjectToOpen() {
  const char* given = std::getenv("VARLO_BENCH_PROJECT");
  const fs::path file = given != nullptr && *given != '\0' ? fs::path(given) : BenchFile();
  if (file == BenchFile()) BuildProject(2000)->Save();
  else EnsureBenchApplication();
  return file;
}

void Finish(benchmark::State& state, const fs::path& file) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
  if (file == BenchFile()) fs::remove(BenchFile());
}

// Opening only: the project opened is closed outside the time taken.
void BM_OpenProject(benchmark::State& state) {
  const fs::path file = ProjectToOpen();
  for (auto _ : state) {
    auto project = std::make_unique<TVELProject>();
    project->Open(file);
    benchmark::DoNotOptimize(project->DataDictionary.Count());
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
  Finish(state, file);
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// Closing what was opened: the project is opened outside the time taken.
void BM_CloseProject(benchmark::State& state) {
  const fs::path file = ProjectToOpen();
  for (auto _ : state) {
    state.PauseTiming();
    auto project = std::make_unique<TVELProject>();
    project->Open(file);
    state.ResumeTiming();
    project.reset();
  }
  Finish(state, file);
}
BENCHMARK(BM_CloseProject)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
