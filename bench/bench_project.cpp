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
#include "zBenchProjects.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchFile() { return GetTempFolder() / "bench_project.vlz"; }

std::unique_ptr<TVELProject> BuildProject(int entityCount) {
  auto project = BuildChainProject(entityCount);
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

// The project built one object at a time through the diagram's add, as a
// user or an import draws it: each add names the new object uniquely among
// the model's objects, whose relationship names come from their templates.
void BM_BuildOneAddAtATime(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<TVELProject> project = BuildChainProject(entities);
    benchmark::DoNotOptimize(project.get());
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * entities);
}
BENCHMARK(BM_BuildOneAddAtATime)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
