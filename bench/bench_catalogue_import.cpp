// The catalogue import of a live database against the server's own dump of
// its schema, as a ratio timed in turn in the same rounds:
// - PostgreSQL against pg_dump --schema-only, on two generated schemas of n
//   tables: "plain" (keys, a foreign key to the table before, a check,
//   indexes, an expression index, a view for every tenth table) and
//   "commented" (the same, with a comment on every table and on two of its
//   columns, a second foreign key and a view for every fifth table);
// - MariaDB against mariadb-dump --no-data, on the commented schema as
//   MariaDB writes it (no expression index).
// Each at 1,000 and 4,000 tables, in a scratch database of the test server
// (PG_* and MY_* with DBTEST_PASSWORD, as tests/with-db-servers.sh exports
// them; a benchmark whose server is not found is skipped). Reported: seconds
// of each and their ratio; goal: the import at most 1.2 times the dump at
// both sizes, so that it grows linearly as the dump does.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/zRegisterDrivers.h"
#include "model/zDataDictionary.h"

namespace {

struct TServer {
  std::string Host, Port, Database, User, Password;
  bool Found = false;
};

// The server whose settings the environment names under the prefix.
TServer FindServer(const std::string& prefix) {
  TServer server;
  auto read = [](const std::string& name, std::string& value) {
    const char* text = std::getenv(name.c_str());
    if (text == nullptr || *text == '\0') return false;
    value = text;
    return true;
  };
  server.Found = read(prefix + "HOST", server.Host) && read(prefix + "PORT", server.Port) &&
                 read(prefix + "DB", server.Database) && read(prefix + "USER", server.User) &&
                 read("DBTEST_PASSWORD", server.Password);
  return server;
}

void SetParameters(TDBConnection& connection, const TServer& server, const std::string& database) {
  connection.Parameters.SetValue("Host", server.Host);
  connection.Parameters.SetValue("Port", server.Port);
  connection.Parameters.SetValue("DatabaseName", database);
  connection.Parameters.SetValue("UserName", server.User);
  connection.Parameters.SetValue("Password", server.Password);
}

enum class TSchema { Plain, Commented };
enum class TEngine { PostgreSQL, MariaDB };

// The statements of tables first to last of the schema, one a string.
std::vector<std::string> GeneratedSchema(TEngine engine, TSchema schema, int first, int last) {
  const bool pg = engine == TEngine::PostgreSQL;
  const bool commented = schema == TSchema::Commented;
  std::vector<std::string> sql;
  for (int i = first; i <= last; ++i) {
    const std::string n = std::to_string(i);
    const std::string t = "t" + n;
    const std::string before = "t" + std::to_string(i - 1);
    std::string create = "CREATE TABLE " + t + " (id integer PRIMARY KEY, name varchar(40) NOT NULL" +
                         (commented && !pg ? " COMMENT 'The name of row " + n + "'" : std::string()) +
                         ", amount numeric(10,2) DEFAULT 0" +
                         (commented && !pg ? " COMMENT 'What row " + n + " holds'" : std::string()) +
                         ", parent_id integer" + (commented ? ", first_id integer" : "") + ", created timestamp" +
                         (pg ? " DEFAULT now()" : " DEFAULT CURRENT_TIMESTAMP") + ", CHECK (amount >= 0)";
    if (i > 1) create += ", CONSTRAINT fk_" + t + "_parent FOREIGN KEY (parent_id) REFERENCES " + before +
                         " (id) ON DELETE CASCADE";
    if (commented && i > 1) create += ", CONSTRAINT fk_" + t + "_first FOREIGN KEY (first_id) REFERENCES t1 (id)";
    create += ")";
    if (commented && !pg) create += " COMMENT='Table " + n + " of the generated schema'";
    sql.push_back(create);
    sql.push_back("CREATE INDEX ix_" + t + "_name ON " + t + " (name, created DESC)");
    sql.push_back(pg ? "CREATE UNIQUE INDEX ux_" + t + "_lower ON " + t + " (lower(name))"
                     : "CREATE UNIQUE INDEX ux_" + t + "_name ON " + t + " (name)");
    if (commented && pg) {
      sql.push_back("COMMENT ON TABLE " + t + " IS 'Table " + n + " of the generated schema'");
      sql.push_back("COMMENT ON COLUMN " + t + ".name IS 'The name of row " + n + "'");
      sql.push_back("COMMENT ON COLUMN " + t + ".amount IS 'What row " + n + " holds'");
    }
    if (i % (commented ? 5 : 10) == 0)
      sql.push_back("CREATE VIEW v" + n + " AS SELECT id, name FROM " + t + " WHERE amount > 0");
  }
  return sql;
}

// A generated database, made once and dropped at exit.
class TScratch {
public:
  TScratch(TEngine engine, const TServer& server, TSchema schema, int tables) : engine_(engine), server_(server) {
    // The test user of the MariaDB server may make databases named vt_*.
    // With VB_CATALOGUE_KEEP set, the databases keep a name of their own,
    // outlast the run and are taken again by the next one (whose build may
    // differ) when they hold all their tables: making thousands of tables
    // takes MariaDB minutes.
    const char* keepText = std::getenv("VB_CATALOGUE_KEEP");
    keep_ = keepText != nullptr && *keepText != '\0';
    name_ = std::string(engine == TEngine::PostgreSQL ? "vb_catalogue_" : "vt_bench_catalogue_") +
            (keep_ ? std::string() : std::to_string(getpid()) + "_") +
            (schema == TSchema::Plain ? "plain_" : "commented_") + std::to_string(tables);
    if (keep_ && TableCount() == tables) return;
    RunOnServer("DROP DATABASE IF EXISTS " + name_ + (engine == TEngine::PostgreSQL ? " WITH (FORCE)" : ""));
    RunOnServer("CREATE DATABASE " + name_);
    try {
      const std::unique_ptr<TDBConnection> connection = Connection(name_);
      // A few hundred tables a statement batch: one transaction over
      // thousands of tables runs out of the server's lock table.
      for (int first = 1; first <= tables; first += 500) {
        const std::vector<std::string> statements =
            GeneratedSchema(engine, schema, first, std::min(tables, first + 499));
        if (engine == TEngine::PostgreSQL) {
          std::string batch;
          for (const std::string& statement : statements) batch += statement + ";";
          connection->ExecSQL(batch);
        } else {
          for (const std::string& statement : statements) connection->ExecSQL(statement);
        }
      }
      if (engine == TEngine::PostgreSQL) connection->ExecSQL("ANALYZE");
    } catch (...) {
      Drop();
      throw;
    }
  }
  ~TScratch() {
    if (!keep_) Drop();
  }
  const std::string& Name() const { return name_; }

  std::unique_ptr<TDBConnection> Connection(const std::string& database) const {
    std::unique_ptr<TDBConnection> connection;
    if (engine_ == TEngine::PostgreSQL)
      connection = std::make_unique<TPostgreSQLConnection>();
    else
      connection = std::make_unique<TMySQLConnection>();
    SetParameters(*connection, server_, database);
    connection->Connect();
    return connection;
  }

private:
  // The tables the database holds; -1 where it is not there.
  int TableCount() const {
    try {
      const std::unique_ptr<TDBConnection> connection = Connection(name_);
      std::unique_ptr<TDBQuery> query = connection->CreateQuery();
      if (TStringList* sql = query->GetSQL())
        *sql = {engine_ == TEngine::PostgreSQL
                    ? "SELECT count(*) FROM pg_class WHERE relkind = 'r' AND relnamespace = 'public'::regnamespace"
                    : "SELECT count(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND "
                      "table_type = 'BASE TABLE'"};
      query->Open();
      return query->Eof() ? -1 : static_cast<int>(query->Fields().front()->Value.AsInteger());
    } catch (...) {
      return -1;
    }
  }
  void Drop() const {
    try {
      RunOnServer("DROP DATABASE IF EXISTS " + name_ + (engine_ == TEngine::PostgreSQL ? " WITH (FORCE)" : ""));
    } catch (...) {
    }
  }
  void RunOnServer(const std::string& statement) const {
    Connection(engine_ == TEngine::PostgreSQL ? server_.Database : std::string())->ExecSQL(statement);
  }
  TEngine engine_;
  bool keep_ = false;
  TServer server_;
  std::string name_;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The password reaches pg_dump through its environment, never the command line.
bool RunPgDump(const TServer& server, const std::string& database) {
  setenv("PGPASSWORD", server.Password.c_str(), 1);
  const std::string command = "pg_dump --schema-only -h " + ShellQuoted(server.Host) + " -p " +
                              ShellQuoted(server.Port) + " -U " + ShellQuoted(server.User) + " -d " +
                              ShellQuoted(database) + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  unsetenv("PGPASSWORD");
  return status == 0;
}

// The password reaches mariadb-dump through an option file only the user
// can read, made so from the start and removed after the run.
bool RunMariaDBDump(const TServer& server, const std::string& database) {
  const char* folder = std::getenv("TMPDIR");
  std::string options = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/vb_dump_XXXXXX";
  const int fd = mkstemp(options.data());
  if (fd < 0) return false;
  const std::string text = "[client]\npassword=" + server.Password + "\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  int status = -1;
  if (written) {
    const std::string command = "mariadb-dump --defaults-extra-file=" + ShellQuoted(options) +
                                " --no-data --protocol=TCP -h " + ShellQuoted(server.Host) + " -P " +
                                ShellQuoted(server.Port) + " -u " + ShellQuoted(server.User) + " " +
                                ShellQuoted(database) + " >/dev/null 2>&1";
    status = std::system(command.c_str());
  }
  unlink(options.c_str());
  return status == 0;
}

void RegisterDriversOnce() {
  static const bool registered = [] {
    RegisterDBDrivers();
    return true;
  }();
  (void)registered;
}

// Imports the scratch database and dumps it in turn, state.range(0) tables
// of schema state.range(1).
void MeasureAgainstDump(benchmark::State& state, TEngine engine) {
  const bool pg = engine == TEngine::PostgreSQL;
  const TServer server = FindServer(pg ? "PG_" : "MY_");
  if (!server.Found) {
    state.SkipWithError(pg ? "no PostgreSQL test server (run through tests/with-db-servers.sh)"
                           : "no MariaDB test server (run through tests/with-db-servers.sh)");
    return;
  }
  RegisterDriversOnce();
  const int tables = static_cast<int>(state.range(0));
  const auto schema = static_cast<TSchema>(state.range(1));
  // One database per engine, schema and size, made at its first round and
  // dropped at exit.
  static std::map<std::tuple<TEngine, TSchema, int>, std::unique_ptr<TScratch>> scratches;
  std::unique_ptr<TScratch>& made = scratches[{engine, schema, tables}];
  if (made == nullptr) {
    try {
      made = std::make_unique<TScratch>(engine, server, schema, tables);
    } catch (const std::exception& e) {
      state.SkipWithError((std::string("the scratch database could not be made: ") + e.what()).c_str());
      return;
    }
    // Registered once a connection was made, so that it runs before the exit
    // handlers the client libraries registered then (the TLS library's
    // cleanup among them): the drop connects once more.
    static const bool cleared = [] {
      std::atexit([] { scratches.clear(); });
      return true;
    }();
    (void)cleared;
  }
  const TScratch& scratch = *made;

  TVELSettingsList parameters;
  {
    std::unique_ptr<TDBConnection> connection;
    if (pg)
      connection = std::make_unique<TPostgreSQLConnection>();
    else
      connection = std::make_unique<TMySQLConnection>();
    SetParameters(*connection, server, scratch.Name());
    parameters.Assign(connection->Parameters);
  }
  double importSeconds = 0, dumpSeconds = 0;
  int objects = 0;
  for (auto _ : state) {
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS(pg ? "postgresql9" : "mysql8");
    auto start = std::chrono::steady_clock::now();
    ImportDatabase(*model, parameters, nullptr, nullptr, nullptr, nullptr);
    importSeconds += Seconds(start);
    objects = model->Count();

    start = std::chrono::steady_clock::now();
    if (!(pg ? RunPgDump(server, scratch.Name()) : RunMariaDBDump(server, scratch.Name()))) {
      state.SkipWithError(pg ? "pg_dump failed or is not installed" : "mariadb-dump failed or is not installed");
      return;
    }
    dumpSeconds += Seconds(start);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["import_s"] = importSeconds / runs;
  state.counters["dump_s"] = dumpSeconds / runs;
  state.counters["ratio"] = importSeconds / dumpSeconds;
  state.counters["objects"] = objects;
}

// Arguments: tables, schema (0 plain, 1 commented).
void BM_CatalogueImportAgainstPgDump(benchmark::State& state) { MeasureAgainstDump(state, TEngine::PostgreSQL); }
BENCHMARK(BM_CatalogueImportAgainstPgDump)
    ->ArgNames({"tables", "commented"})
    ->Args({1000, 0})
    ->Args({4000, 0})
    ->Args({1000, 1})
    ->Args({4000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

void BM_CatalogueImportAgainstMariaDBDump(benchmark::State& state) { MeasureAgainstDump(state, TEngine::MariaDB); }
BENCHMARK(BM_CatalogueImportAgainstMariaDBDump)
    ->ArgNames({"tables", "commented"})
    ->Args({1000, 1})
    ->Args({4000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

}  // namespace
