// The script import, the whole statement chain, over the public corpus
// scripts whose import the tests accept, each on its target (skipped when the
// corpus is absent), and over a generated 600 KB script of tables, foreign
// keys and data statements.
// Reported as MB/s of script text; goal: 50 MB/s or more on the corpus.
// The real-world schemas beside it (corpus/real) are timed the same way,
// each file on the target of its dialect.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/zRegisterDrivers.h"
#include "model/zDataDictionary.h"

namespace {

std::filesystem::path CorpusFolder() {
  if (const char* dir = std::getenv("VARLO_CORPUS_SQL_DIR"); dir && *dir) return dir;
  return std::filesystem::path(VARLO_SOURCE_DIR).parent_path() / "shared" / "corpus" / "sql";
}

std::filesystem::path RealCorpusFolder() {
  if (const char* dir = std::getenv("VARLO_CORPUS_REAL_DIR"); dir && *dir) return dir;
  return std::filesystem::path(VARLO_SOURCE_DIR).parent_path() / "shared" / "corpus" / "real";
}

// The target of a real-world script's dialect, told by its file name; empty
// for a file that is no script.
std::string RealScriptTarget(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const std::string folder = file.parent_path().filename().string();
  auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
  if (has(".md") || has(".txt") || name == "LICENSE") return "";
  if (has("sqlite")) return "sqlite3";
  if (has("mysql") || has("mariadb") || folder == "zoneminder") return "mysql8";
  if (has("mssql") || has("sqlserver") || folder == "ola-hallengren") return "mssqlserver2016";
  if (has("oracle") || folder == "oracle-logger") return "oracle11";
  if (has("firebird") || folder == "meteorpi-firebird") return "firebird3";
  if (has("db2")) return "db2luw11";
  return "postgresql9";
}

void EnsureDrivers() {
  static const bool registered = [] {
    RegisterDBDrivers();
    return true;
  }();
  (void)registered;
}

using TScripts = std::vector<std::pair<std::filesystem::path, std::string>>;

// Each script imported into a fresh model of its target once an iteration;
// only the imports are timed. Reported as MB/s over all the scripts' text.
void ImportRepeatedly(benchmark::State& state, const TScripts& scripts) {
  EnsureDrivers();
  int64_t bytes = 0;
  for (const auto& script : scripts) bytes += static_cast<int64_t>(std::filesystem::file_size(script.first));
  TStringList messages;
  for (auto _ : state)
    for (const auto& [file, target] : scripts) {
      state.PauseTiming();
      auto model = std::make_unique<TVELDataDictionary>();
      model->SetTargetDBMS(target);
      state.ResumeTiming();
      ImportSQLFile(*model, nullptr, file.string(), nullptr, &messages);
      benchmark::DoNotOptimize(model->Count());
      state.PauseTiming();
      model.reset();
      state.ResumeTiming();
    }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void ImportRepeatedly(benchmark::State& state, const std::filesystem::path& file, const std::string& target) {
  ImportRepeatedly(state, TScripts{{file, target}});
}

// 300 tables of six columns, each with a foreign key to the table before
// it, and 870 statements of six rows of data each: about 600 KB.
std::filesystem::path GeneratedScript() {
  static const std::filesystem::path file = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "varlo_bench_import_600k.sql";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 300; ++i) {
      out << "CREATE TABLE table_" << i << " (\r\n  id INTEGER NOT NULL,\r\n  code VARCHAR(20) NOT NULL,\r\n"
          << "  name VARCHAR(100) DEFAULT 'none',\r\n  amount NUMERIC(12, 2) DEFAULT 0,\r\n"
          << "  created TIMESTAMP,\r\n  parent_id INTEGER,\r\n  CONSTRAINT pk_table_" << i
          << " PRIMARY KEY (id)\r\n);\r\n";
      if (i > 0)
        out << "ALTER TABLE table_" << i << " ADD CONSTRAINT fk_table_" << i
            << " FOREIGN KEY (parent_id) REFERENCES table_" << i - 1 << " (id) ON DELETE CASCADE;\r\n";
    }
    for (int row = 0; row < 870; ++row) {
      out << "INSERT INTO table_" << row % 300 << " (id, code, name, amount, created, parent_id) VALUES ";
      for (int v = 0; v < 6; ++v)
        out << (v ? ", " : "") << "(" << row * 10 + v << ", 'C" << v << "', 'row " << row
            << " of the generated script', " << v * 3 << ".50, '2024-01-01 10:00:00', NULL)";
      out << ";\r\n";
    }
    return path;
  }();
  return file;
}

void BM_ImportGeneratedScript(benchmark::State& state) { ImportRepeatedly(state, GeneratedScript(), "postgresql9"); }
BENCHMARK(BM_ImportGeneratedScript)->Unit(benchmark::kMillisecond);

// One benchmark per corpus script whose import the tests accept, on its
// target, named after the file.
const bool kCorpusRegistered = [] {
  std::error_code error;
  const std::filesystem::path folder = CorpusFolder();
  if (!std::filesystem::is_directory(folder, error)) return false;
  const std::pair<const char*, const char*> accepted[] = {
      {"chinook/Chinook_Sqlite.sql", "sqlite3"},
      {"chinook/Chinook_Db2.sql", "dbindependent"},
      {"chinook/Chinook_Oracle.sql", "dbindependent"},
      {"chinook/Chinook_SqlServer.sql", "dbindependent"},
      {"chinook/Chinook_PostgreSql.sql", "postgresql9"},
      {"sakila/sqlite-sakila-schema.sql", "sqlite3"},
      {"sakila/db2-sakila-schema.sql", "dbindependent"},
      {"sakila/postgres-sakila-schema.sql", "postgresql9"},
  };
  TScripts scripts;
  for (const auto& [file, target] : accepted)
    if (std::filesystem::is_regular_file(folder / file, error)) scripts.emplace_back(folder / file, target);
  for (const auto& [path, target] : scripts)
    benchmark::RegisterBenchmark(("BM_ImportCorpus/" + path.filename().string()).c_str(),
                                 [path, target](benchmark::State& state) { ImportRepeatedly(state, path, target); })
        ->Unit(benchmark::kMillisecond);
  // The corpus as a whole: every script once an iteration, MB/s over all
  // their text, the figure the goal is stated in.
  if (!scripts.empty())
    benchmark::RegisterBenchmark("BM_ImportCorpus/all",
                                 [scripts](benchmark::State& state) { ImportRepeatedly(state, scripts); })
        ->Unit(benchmark::kMillisecond);
  return !scripts.empty();
}();

// Every script of the real-world schemas once an iteration, each file into a
// fresh model of its dialect's target.
const bool kRealCorpusRegistered = [] {
  std::error_code error;
  const std::filesystem::path folder = RealCorpusFolder();
  if (!std::filesystem::is_directory(folder, error)) return false;
  TScripts scripts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file(error))
      if (std::string target = RealScriptTarget(entry.path()); !target.empty())
        scripts.emplace_back(entry.path(), std::move(target));
  std::sort(scripts.begin(), scripts.end());
  if (!scripts.empty())
    benchmark::RegisterBenchmark("BM_ImportRealCorpus/all",
                                 [scripts](benchmark::State& state) { ImportRepeatedly(state, scripts); })
        ->Unit(benchmark::kMillisecond);
  return !scripts.empty();
}();

}  // namespace
