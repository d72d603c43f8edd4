// The script import, the whole statement chain, over the public corpus
// scripts whose import the tests accept, each on its target (skipped when the
// corpus is absent), and over a generated 600 KB script of tables, foreign
// keys and data statements, and a generated store database of 15,600 rows
// in multi-row INSERT statements.
// Reported as MB/s of script text; goal: 50 MB/s or more on the corpus.
// BM_ImportDDLScript/n imports a generated DDL-only script of n tables (keys,
// foreign keys, indexes, comments, views): it should grow linearly with n
// (each doubling 2.2 times the time or less) at 1 MB/s or more, and reports
// the peak resident memory of the process.
// The real-world schemas beside it (corpus/real) are timed the same way,
// each file on the target of its dialect.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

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
#include "zBenchMemory.h"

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

// The shape of a music store's sample database as it is published: five
// tables and their keys, then 15,600 rows in multi-row INSERT statements of
// at most 1,000 rows, one row a line, strings with doubled quotes and
// letters beyond ASCII, timestamps and prices: about 1.1 MB of mostly data,
// the kind of script whose import time is all statement splitting and
// skipping.
std::filesystem::path InsertScript() {
  static const std::filesystem::path file = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "varlo_bench_insert_store.sql";
    const std::filesystem::path partial = path.string() + ".part";
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out << "/* A store of albums, tracks and their sales */\n\n"
          << "CREATE TABLE artist\n(\n    artist_id INT NOT NULL,\n    name VARCHAR(120),\n"
          << "    CONSTRAINT artist_pkey PRIMARY KEY  (artist_id)\n);\n\n"
          << "CREATE TABLE album\n(\n    album_id INT NOT NULL,\n    title VARCHAR(160) NOT NULL,\n"
          << "    artist_id INT NOT NULL,\n    CONSTRAINT album_pkey PRIMARY KEY  (album_id)\n);\n\n"
          << "CREATE TABLE track\n(\n    track_id INT NOT NULL,\n    name VARCHAR(200) NOT NULL,\n"
          << "    album_id INT,\n    composer VARCHAR(220),\n    milliseconds INT NOT NULL,\n"
          << "    bytes INT,\n    unit_price NUMERIC(10,2) NOT NULL,\n"
          << "    CONSTRAINT track_pkey PRIMARY KEY  (track_id)\n);\n\n"
          << "CREATE TABLE invoice\n(\n    invoice_id INT NOT NULL,\n    invoice_date TIMESTAMP NOT NULL,\n"
          << "    billing_city VARCHAR(40),\n    total NUMERIC(10,2) NOT NULL,\n"
          << "    CONSTRAINT invoice_pkey PRIMARY KEY  (invoice_id)\n);\n\n"
          << "CREATE TABLE invoice_line\n(\n    invoice_line_id INT NOT NULL,\n    invoice_id INT NOT NULL,\n"
          << "    track_id INT NOT NULL,\n    unit_price NUMERIC(10,2) NOT NULL,\n    quantity INT NOT NULL,\n"
          << "    CONSTRAINT invoice_line_pkey PRIMARY KEY  (invoice_line_id)\n);\n\n"
          << "ALTER TABLE album ADD CONSTRAINT album_artist_id_fkey\n"
          << "    FOREIGN KEY (artist_id) REFERENCES artist (artist_id) ON DELETE NO ACTION ON UPDATE NO ACTION;\n"
          << "ALTER TABLE track ADD CONSTRAINT track_album_id_fkey\n"
          << "    FOREIGN KEY (album_id) REFERENCES album (album_id) ON DELETE NO ACTION ON UPDATE NO ACTION;\n"
          << "ALTER TABLE invoice_line ADD CONSTRAINT invoice_line_invoice_id_fkey\n"
          << "    FOREIGN KEY (invoice_id) REFERENCES invoice (invoice_id) ON DELETE NO ACTION ON UPDATE NO ACTION;\n"
          << "ALTER TABLE invoice_line ADD CONSTRAINT invoice_line_track_id_fkey\n"
          << "    FOREIGN KEY (track_id) REFERENCES track (track_id) ON DELETE NO ACTION ON UPDATE NO ACTION;\n\n";
      // Rows of one table in statements of at most 1,000 rows.
      auto rows = [&out](const char* head, int count, auto&& row) {
        for (int i = 1; i <= count; ++i) {
          if (i % 1000 == 1) out << "\nINSERT INTO " << head << " VALUES\n";
          out << "    (";
          row(i);
          out << (i == count || i % 1000 == 0 ? ");\n" : "),\n");
        }
      };
      rows("artist (artist_id, name)", 1200,
           [&](int i) { out << i << ", N'Art\xC3\xADst ''" << i << "'' & The Band'"; });
      rows("album (album_id, title, artist_id)", 1400,
           [&](int i) { out << i << ", N'Greatest Hits, Vol. " << i << " (Live at Caf\xC3\xA9 ''" << i % 7 << "'')', "
                            << 1 + i % 1200; });
      rows("track (track_id, name, album_id, composer, milliseconds, bytes, unit_price)", 6000, [&](int i) {
        out << i << ", N'Song number " << i << " (Remastered)', " << 1 + i % 1400
            << ", N'Angus Young, Malcolm Young, Brian Johnson', " << 200000 + i * 7 << ", " << 6000000 + i * 13
            << ", 0.99";
      });
      rows("invoice (invoice_id, invoice_date, billing_city, total)", 1000, [&](int i) {
        out << i << ", '2021/" << 1 + i % 12 << "/" << 1 + i % 28 << " 00:00:00', N'S\xC3\xA3o Paulo', " << i % 20
            << ".86";
      });
      rows("invoice_line (invoice_line_id, invoice_id, track_id, unit_price, quantity)", 6000,
           [&](int i) { out << i << ", " << 1 + i % 1000 << ", " << 1 + i % 6000 << ", 0.99, 1"; });
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    return path;
  }();
  return file;
}

void BM_ImportInsertScript(benchmark::State& state) {
  ImportRepeatedly(state, InsertScript(), "postgresql9");
  state.counters["script_mb"] = static_cast<double>(std::filesystem::file_size(InsertScript())) / 1e6;
}
BENCHMARK(BM_ImportInsertScript)->Unit(benchmark::kMillisecond);

// n tables of eight columns, a key each, a foreign key to the table before
// (as ALTER TABLE), an index, a comment on the table and on a column, and a
// view over every tenth table: about 730 bytes a table, no data.
std::filesystem::path DDLScript(int tables) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("varlo_bench_ddl_" + std::to_string(tables) + ".sql");
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) return path;
  const std::filesystem::path partial = path.string() + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < tables; ++i) {
      const std::string t = "app.t_" + std::to_string(i);
      out << "CREATE TABLE " << t << " (\n  id integer NOT NULL,\n  code varchar(20) NOT NULL,\n"
          << "  name varchar(100) DEFAULT 'none',\n  amount numeric(12,2) DEFAULT 0 CHECK (amount >= 0),\n"
          << "  created timestamp,\n  active boolean DEFAULT true,\n  note text,\n  parent_id integer,\n"
          << "  CONSTRAINT pk_t_" << i << " PRIMARY KEY (id)\n);\n"
          << "CREATE INDEX ix_t_" << i << "_code ON " << t << " (code, created);\n"
          << "COMMENT ON TABLE " << t << " IS 'Table " << i << " of the generated schema';\n"
          << "COMMENT ON COLUMN " << t << ".code IS 'The code of a row';\n";
      if (i > 0)
        out << "ALTER TABLE " << t << " ADD CONSTRAINT fk_t_" << i << " FOREIGN KEY (parent_id) REFERENCES app.t_"
            << i - 1 << " (id);\n";
      if (i % 10 == 9)
        out << "CREATE VIEW app.v_" << i << " AS SELECT id, code, name FROM " << t << " WHERE active;\n";
    }
  }
  std::filesystem::rename(partial, path, error);
  return path;
}


double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ImportDDLScript(benchmark::State& state) {
  const std::filesystem::path script = DDLScript(static_cast<int>(state.range(0)));
  ImportRepeatedly(state, script, "postgresql9");
  state.counters["peak_rss_mb"] = PeakResidentMegabytes();
  state.counters["script_mb"] = static_cast<double>(std::filesystem::file_size(script)) / 1e6;
}
BENCHMARK(BM_ImportDDLScript)->Arg(1000)->Arg(8000)->Arg(40000)->Iterations(1)->Unit(benchmark::kMillisecond);

// What an imported column costs while the model lives: the heap in use and
// the resident memory the import added, over the model's columns (all the
// model's objects counted in). Freed memory is handed back before the
// import, so earlier work does not count; goal: 1,500 bytes or less of each.
void BM_ImportedColumnMemory(benchmark::State& state) {
  EnsureDrivers();
  const std::filesystem::path script = DDLScript(static_cast<int>(state.range(0)));
  double heap = 0, rss = 0, columns = 0;
  TStringList messages;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    const double heapBefore = HeapBytesInUse();
    const double rssBefore = ResidentBytes();
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("postgresql9");
    state.ResumeTiming();
    ImportSQLFile(*model, nullptr, script.string(), nullptr, &messages);
    state.PauseTiming();
    // The import's log is the caller's to keep or drop: not the model's cost.
    messages.clear();
    messages.shrink_to_fit();
    heap += HeapBytesInUse() - heapBefore;
    rss += ResidentBytes() - rssBefore;
    TVELObjectRefs attributes;
    model->GetAllAttributes(attributes);
    columns += static_cast<double>(attributes.Count());
    model.reset();
    state.ResumeTiming();
  }
  state.counters["heap_per_column"] = heap / columns;
  state.counters["rss_per_column"] = rss / columns;
}
BENCHMARK(BM_ImportedColumnMemory)->Arg(8000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
                                 [file = path, dbms = target](benchmark::State& state) {
                                   ImportRepeatedly(state, file, dbms);
                                 })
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
