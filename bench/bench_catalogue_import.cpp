// The catalogue import of a live PostgreSQL database against pg_dump
// --schema-only of the same database: a generated schema of n tables (keys,
// foreign keys, indexes, an expression index) and a view for every tenth
// table, at 1,000 and 4,000 tables, each in a scratch database of the test
// server (PG_HOST, PG_PORT, PG_DB, PG_USER, DBTEST_PASSWORD, as
// tests/with-db-servers.sh exports them; skipped without). Reported: seconds
// of each and their ratio, timed in turn in the same rounds; goal: import at
// most 1.2 times pg_dump at both sizes, so that the import grows linearly as
// pg_dump does.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/zRegisterDrivers.h"
#include "model/zDataDictionary.h"

namespace {

struct TServer {
  std::string Host, Port, Database, User, Password;
  bool Found = false;
};

TServer FindServer() {
  TServer server;
  auto read = [](const char* name, std::string& value) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return false;
    value = text;
    return true;
  };
  server.Found = read("PG_HOST", server.Host) && read("PG_PORT", server.Port) && read("PG_DB", server.Database) &&
                 read("PG_USER", server.User) && read("DBTEST_PASSWORD", server.Password);
  return server;
}

void SetParameters(TDBConnection& connection, const TServer& server, const std::string& database) {
  connection.Parameters.SetValue("Host", server.Host);
  connection.Parameters.SetValue("Port", server.Port);
  connection.Parameters.SetValue("DatabaseName", database);
  connection.Parameters.SetValue("UserName", server.User);
  connection.Parameters.SetValue("Password", server.Password);
}

// Tables first to last of the schema.
std::string GeneratedSchema(int first, int last) {
  std::string sql;
  for (int i = first; i <= last; ++i) {
    const std::string t = "t" + std::to_string(i);
    sql += "CREATE TABLE " + t +
           " (id integer PRIMARY KEY, name varchar(40) NOT NULL, amount numeric(10,2) DEFAULT 0, parent_id integer" +
           (i > 1 ? " REFERENCES t" + std::to_string(i - 1) + " (id) ON DELETE CASCADE" : std::string()) +
           ", created timestamp DEFAULT now(), CHECK (amount >= 0));";
    sql += "CREATE INDEX ix_" + t + "_name ON " + t + " (name, created DESC);";
    sql += "CREATE UNIQUE INDEX ux_" + t + "_lower ON " + t + " (lower(name));";
    if (i % 10 == 0)
      sql += "CREATE VIEW v" + std::to_string(i) + " AS SELECT id, name FROM " + t + " WHERE amount > 0;";
  }
  return sql;
}

// The generated database, made once and dropped at exit.
class TScratch {
public:
  TScratch(const TServer& server, int tables) : server_(server) {
    name_ = "vb_catalogue_" + std::to_string(getpid()) + "_" + std::to_string(tables);
    RunOnServer("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    RunOnServer("CREATE DATABASE " + name_);
    TPostgreSQLConnection connection;
    SetParameters(connection, server_, name_);
    connection.Connect();
    // A few hundred tables a statement batch: one transaction over thousands
    // of tables runs out of the server's lock table.
    for (int first = 1; first <= tables; first += 500)
      connection.ExecSQL(GeneratedSchema(first, std::min(tables, first + 499)));
    connection.ExecSQL("ANALYZE");
  }
  ~TScratch() {
    try {
      RunOnServer("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
    }
  }
  const std::string& Name() const { return name_; }

private:
  void RunOnServer(const std::string& statement) const {
    TPostgreSQLConnection connection;
    SetParameters(connection, server_, server_.Database);
    connection.Connect();
    connection.ExecSQL(statement);
  }
  TServer server_;
  std::string name_;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The password reaches pg_dump through its environment, never the command line.
bool RunPgDump(const TServer& server, const std::string& database) {
  setenv("PGPASSWORD", server.Password.c_str(), 1);
  const std::string command = "pg_dump --schema-only -h '" + server.Host + "' -p '" + server.Port + "' -U '" +
                              server.User + "' -d '" + database + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  unsetenv("PGPASSWORD");
  return status == 0;
}

void BM_CatalogueImportAgainstPgDump(benchmark::State& state) {
  const TServer server = FindServer();
  if (!server.Found) {
    state.SkipWithError("no PostgreSQL test server (run through tests/with-db-servers.sh)");
    return;
  }
  static const bool registered = [] {
    RegisterDBDrivers();
    return true;
  }();
  (void)registered;
  // One database per size, made at its first round and dropped at exit,
  // before the statics its making first reached (the connection's) are gone.
  static std::map<int, std::unique_ptr<TScratch>> scratches;
  std::unique_ptr<TScratch>& made = scratches[static_cast<int>(state.range(0))];
  if (made == nullptr) {
    made = std::make_unique<TScratch>(server, static_cast<int>(state.range(0)));
    std::atexit([] { scratches.clear(); });
  }
  const TScratch& scratch = *made;

  TVELSettingsList parameters;
  {
    TPostgreSQLConnection connection;
    SetParameters(connection, server, scratch.Name());
    parameters.Assign(connection.Parameters);
  }
  double importSeconds = 0, dumpSeconds = 0;
  int tables = 0;
  for (auto _ : state) {
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("postgresql9");
    auto start = std::chrono::steady_clock::now();
    ImportDatabase(*model, parameters, nullptr, nullptr, nullptr, nullptr);
    importSeconds += Seconds(start);
    tables = model->Count();

    start = std::chrono::steady_clock::now();
    if (!RunPgDump(server, scratch.Name())) {
      state.SkipWithError("pg_dump failed or is not installed");
      return;
    }
    dumpSeconds += Seconds(start);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["import_s"] = importSeconds / runs;
  state.counters["pg_dump_s"] = dumpSeconds / runs;
  state.counters["ratio"] = importSeconds / dumpSeconds;
  state.counters["objects"] = tables;
}
BENCHMARK(BM_CatalogueImportAgainstPgDump)->Arg(1000)->Arg(4000)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
