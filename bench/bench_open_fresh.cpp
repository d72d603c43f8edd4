// Opening a project as a user meets it: in a process of its own, with
// nothing of the project in memory yet. Each round starts this program again
// to open the project once; open_s is the Open call timed inside that
// process (goal: 0.5 s or less for 2,000 entities, 2 s or less for 8,000),
// the round's time the whole process, and xmllint_s the time `xmllint
// --noout` takes to read the same file in the same round, the floor the
// whole process is given against (process_per_xmllint).
// The projects are those of bench_project (eight columns, a key, a foreign
// key to the entity before, a shape each), saved before their rounds.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diagram/dgbase.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "utils/zFileUtils.h"
#include "zBenchProjects.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kOpenOnce = "--open-once";

fs::path ProjectFile(int entities) {
  return GetTempFolder() / ("bench_open_fresh_" + std::to_string(entities) + ".vlz");
}

void BuildAndSave(int entityCount, const fs::path& file) {
  auto project = BuildChainProject(entityCount);
  project->SetFileName(file);
  project->Save();
}

// Runs the program with its arguments, its output read into out; the
// process's wall time in seconds, negative when it could not run or failed.
double RunTimed(const std::vector<std::string>& arguments, std::string& out, bool mustSucceed) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  out.clear();
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (mustSucceed && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) return -1;
  return seconds;
}

void BM_OpenInFreshProcess(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(0));
  const fs::path file = ProjectFile(entities);
  // Saved afresh, so that the file is what this build writes.
  BuildAndSave(entities, file);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  double open = 0, process = 0, xmllint = 0;
  std::string out;
  for (auto _ : state) {
    const double whole = RunTimed({self, kOpenOnce, file.string()}, out, true);
    if (whole < 0) {
      state.SkipWithError("the opening process failed");
      return;
    }
    open += std::strtod(out.c_str(), nullptr);
    process += whole;
    state.SetIterationTime(whole);
    // xmllint reports what it finds not well formed; its time is what counts.
    const double floor = RunTimed({"xmllint", "--noout", file.string()}, out, false);
    if (floor < 0) {
      state.SkipWithError("xmllint did not run");
      return;
    }
    xmllint += floor;
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["open_s"] = open / rounds;
  state.counters["process_s"] = process / rounds;
  state.counters["xmllint_s"] = xmllint / rounds;
  state.counters["process_per_xmllint"] = xmllint > 0 ? process / xmllint : 0;
  state.counters["file_mb"] = static_cast<double>(fs::file_size(file)) / 1e6;
}
BENCHMARK(BM_OpenInFreshProcess)->Arg(2000)->Arg(8000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The child's part: open the project once and print the seconds Open took.
int OpenOnce(const char* file) {
  EnsureBenchApplication();
  auto project = std::make_unique<TVELProject>();
  const auto start = std::chrono::steady_clock::now();
  project->Open(file);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.6f\n", seconds);
  std::fflush(stdout);
  // A user's program goes on with the project; closing it is not opening.
  std::_Exit(project->DataDictionary.Count() > 0 ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kOpenOnce) == 0) return OpenOnce(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
