// The engines' own regression suites as the judge of our imports: each file
// of PostgreSQL's regress suite and MariaDB's mysql-test main suite that
// defines what we model is run statement by statement into a fresh database
// A as its own client runs it (zPeerSuiteRunner.h); the statements the server
// accepted are the file's accepted script. Then both roads of the round trip:
// the catalogue import of A, and the script import of the accepted script,
// each written as our create script, run into an empty B and compared with A
// through the engine's own catalogue (zPeerSuiteJudge.h judges each
// difference). Each file's table row goes to peer-suites-report.md in the
// build folder.
//
// The files come from scripts/fetch-peer-suites.sh (test.sh runs it); without
// them the tests skip, and fail under CI=true. CI runs a fixed sample of each
// suite; VARLO_PEER_SUITES_ALL=1 runs every file named below.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>

#include "zCorpusSources.h"
#include "zPeerSuiteJudge.h"
#include "zPeerSuiteRunner.h"
#include "zRoundTripEngines.h"
#include "zRoundTripHarness.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

fs::path PeerSuitesDir() {
  std::string folder;
  if (ReadEnvironmentText("VARLO_PEER_SUITES", folder) && !folder.empty()) return fs::absolute(folder);
  return fs::path(SourceDir()) / "build" / "peer-suites";
}

bool WholeSet() {
  std::string value;
  return ReadEnvironmentText("VARLO_PEER_SUITES_ALL", value) && value == "1";
}

// The regress files that define what a model holds: tables and their
// keys, checks, indexes, inheritance and partitions, views, sequences,
// types, routines, triggers, rules, policies, collations, schemas, comments.
const std::vector<std::string> kPostgreSQLFiles = {
    "create_table", "alter_table",     "create_index",      "constraints",         "foreign_key",
    "domain",       "create_view",     "matview",           "triggers",            "sequence",
    "identity",     "generated",       "inherit",           "create_table_like",   "create_type",
    "enum",         "rangetypes",      "create_function_sql", "create_procedure",  "create_aggregate",
    "rowsecurity",  "collate",         "create_schema",     "namespace",           "indexing",
    "index_including", "reloptions",   "hash_part",         "rules",               "comments",
    "test_setup"};
// CI's sample: many forms at a small cost (domains, identity and generated
// columns, LIKE, composite and base types, aggregates, policies, triggers).
const std::vector<std::string> kPostgreSQLSample = {"domain",      "identity",         "generated",   "create_table_like",
                                                    "create_type", "create_aggregate", "rowsecurity", "triggers"};

const std::vector<std::string> kMariaDBPatterns = {
    "create",   "alter_table", "foreign_key", "check_constraint", "invisible", "partition",
    "type_",    "default",     "sp",          "trigger"};
// (routines, tables, triggers, defaults, online ALTER, partitions, checks,
// invisible columns)
const std::vector<std::string> kMariaDBSample = {"sp",      "create",              "trigger",            "default",
                                                 "alter_table_online", "partition_exchange", "check_constraint",
                                                 "invisible_field"};

std::vector<std::string> PostgreSQLFiles() { return WholeSet() ? kPostgreSQLFiles : kPostgreSQLSample; }

// The main suite's files whose names begin as the patterns say
// (create_or_replace* are among create*), in name order.
std::vector<std::string> MariaDBFiles() {
  if (!WholeSet()) return kMariaDBSample;
  std::vector<std::string> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(PeerSuitesDir() / "mariadb/main", error)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".test")) continue;
    const std::string stem = name.substr(0, name.size() - 5);
    for (const std::string& pattern : kMariaDBPatterns)
      if (stem.starts_with(pattern)) {
        files.push_back(stem);
        break;
      }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ParamName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

#define REQUIRE_PEER_FILE(file)                                                                          \
  do {                                                                                                   \
    if (!fs::is_regular_file(file)) {                                                                    \
      if (RunningInCI()) FAIL() << "the peer suites are missing " << (file).string()                     \
                                << ": scripts/fetch-peer-suites.sh fetches them";                        \
      GTEST_SKIP() << "no peer suite file " << (file).string() << "; scripts/fetch-peer-suites.sh fetches it"; \
    }                                                                                                    \
  } while (false)

struct TFileRun {
  int Read = 0;  // statements the client would send, and those it left out
  int Accepted = 0;
  int SkippedDefinitions = 0;
  std::string Script;
};

TFileRun Accepted(const std::vector<std::pair<TPeerSplit, TPeerRun>>& parts) {
  TFileRun out;
  for (const auto& [split, run] : parts) {
    out.Read += static_cast<int>(split.Statements.size() + split.Skipped.size());
    out.Accepted += static_cast<int>(run.Accepted.size());
    out.SkippedDefinitions += split.SkippedDefinitions;
    for (const std::string& statement : run.Accepted) out.Script += statement + "\n";
  }
  return out;
}

fs::path ReportFolder() { return fs::current_path() / "peer-suites-report"; }

// The table of every file run so far: each test writes its own row, then
// the table again from all rows (a row of another process that lands in
// between is in the next writer's table).
void WriteReport(const std::string& engine, const std::string& file, const std::string& row,
                 const std::vector<std::string>& unexplained) {
  const fs::path folder = ReportFolder();
  fs::create_directories(folder);
  WriteBytes(folder / (engine + "-" + file + ".row"), row + "\n");
  std::string faults;
  for (const std::string& line : unexplained) faults += line + "\n";
  WriteBytes(folder / (engine + "-" + file + ".faults"), faults);
  std::vector<std::string> rows;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".row") rows.push_back(ReadBytes(entry.path()));
  std::sort(rows.begin(), rows.end());
  std::string table =
      "# Peer suites: the engines' regression files through both roads\n\n"
      "Statements: read (sent or left out by the client's rules) / accepted by the server; left-out definitions: "
      "statements built from the client's variables or blocks that would have defined something. Differences "
      "per road: all / named by a Warning of that road's import / expected (engine's reason) / open fault / "
      "unexplained. A file with no difference on a road has all its objects mended there.\n\n"
      "| engine | file | read | accepted | left-out definitions | objects in A | catalogue road: all / named / expected "
      "/ open / unexplained | script road: all / named / expected / open / unexplained | seconds |\n"
      "|---|---|---|---|---|---|---|---|---|\n";
  for (const std::string& r : rows) table += r;
  const fs::path report = fs::current_path() / "peer-suites-report.md";
  const fs::path temporary = folder / (".report." + std::to_string(getpid()));
  WriteBytes(temporary, table);
  fs::rename(temporary, report);
}

std::string Counts(const TPeerVerdict& v) {
  return std::to_string(v.Differences) + " / " + std::to_string(v.Named) + " / " + std::to_string(v.Expected) +
         " / " + std::to_string(v.Open) + " / " + std::to_string(v.Unexplained);
}

// Both roads from database A, which the file's accepted statements made.
template <class TEngine>
void JudgeBothRoads(TEngine& engine, const std::string& engineName, const std::string& file, const TFileRun& run,
                    const fs::path& work, std::chrono::steady_clock::time_point started) {
  const fs::path accepted = work / "accepted.sql";
  WriteBytes(accepted, run.Script);
  fs::create_directories(ReportFolder());
  WriteBytes(ReportFolder() / (engineName + "-" + file + ".sql"), run.Script);

  const TListedDifferences expected = ReadExpectedDifferences(PeerExpectedFile());
  const TListedDifferences openFaults = ReadExpectedDifferences(PeerOpenFaultsFile());
  std::set<std::pair<std::string, std::string>> seen;
  const std::string name = engineName + "/" + file;

  const TRoundTripOutcome catalogueRoad = RunRoundTrip(engine, work);
  const TPeerVerdict catalogue = JudgePeerRoad(name + "/catalogue", catalogueRoad, expected, openFaults, seen);
  engine.RenewB();
  const std::vector<fs::path> files = {accepted};
  const TRoundTripOutcome scriptRoad = RunRoundTrip(engine, work, &files);
  const TPeerVerdict script = JudgePeerRoad(name + "/script", scriptRoad, expected, openFaults, seen);
  FailListedNotShown(name + "/", expected, seen);
  FailListedNotShown(name + "/", openFaults, seen);

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char time[32];
  std::snprintf(time, sizeof time, "%.1f", seconds);
  const std::string row = "| " + engineName + " | " + file + " | " + std::to_string(run.Read) + " | " +
                          std::to_string(run.Accepted) + " | " + std::to_string(run.SkippedDefinitions) + " | " +
                          std::to_string(catalogueRoad.CatalogueObjectsA) + " | " + Counts(catalogue) + " | " +
                          Counts(script) + " | " + time + " |";
  std::cout << row << "\n";
  std::vector<std::string> unexplained = catalogue.UnexplainedLines;
  unexplained.insert(unexplained.end(), script.UnexplainedLines.begin(), script.UnexplainedLines.end());
  WriteReport(engineName, file, row, unexplained);
}

class PeerSuiteOnPostgreSQL : public TPgServerTest, public ::testing::WithParamInterface<std::string> {};
class PeerSuiteOnMariaDB : public TMyServerTest, public ::testing::WithParamInterface<std::string> {};

}  // namespace

TEST_P(PeerSuiteOnPostgreSQL, ImportsKeepWhatTheServerAccepted) {
  const auto started = std::chrono::steady_clock::now();
  const std::string file = GetParam();
  const fs::path folder = PeerSuitesDir() / "postgresql" / "sql";
  REQUIRE_PEER_FILE(folder / (file + ".sql"));
  const fs::path work = MakeTestTempDir();
  // The suite runs as the server's administrator. Each file runs alone:
  // what it reads from the schedule's set-up file (judged as a file of its
  // own) is refused, so that a fault shows in one file's lines only.
  const TPgTestServer administrator = PgAdministrator(Server);
  TPgRoundTrip engine(administrator, "ps_" + file, work);
  engine.KeepGoingOnErrors();
  std::vector<std::pair<TPeerSplit, TPeerRun>> parts;
  TPeerSplit split = SplitPsqlFile(ReadBytes(folder / (file + ".sql")));
  TPeerRun run = RunOnPostgreSQL(administrator, engine.DatabaseA(), split);
  parts.emplace_back(std::move(split), std::move(run));
  JudgeBothRoads(engine, "postgresql", file, Accepted(parts), work, started);
}

TEST_P(PeerSuiteOnMariaDB, ImportsKeepWhatTheServerAccepted) {
  const auto started = std::chrono::steady_clock::now();
  const std::string file = GetParam();
  const fs::path path = PeerSuitesDir() / "mariadb" / "main" / (file + ".test");
  REQUIRE_PEER_FILE(path);
  const fs::path work = MakeTestTempDir();
  TMyRoundTrip engine(Server, "ps_" + file, work);
  engine.KeepGoingOnErrors();
  std::vector<std::pair<TPeerSplit, TPeerRun>> parts;
  TPeerSplit split = SplitMysqltestFile(ReadBytes(path));
  TPeerRun run = RunOnMariaDB(Server, engine.DatabaseA(), split);
  parts.emplace_back(std::move(split), std::move(run));
  JudgeBothRoads(engine, "mariadb", file, Accepted(parts), work, started);
}

INSTANTIATE_TEST_SUITE_P(Peer, PeerSuiteOnPostgreSQL, ::testing::ValuesIn(PostgreSQLFiles()), ParamName);
INSTANTIATE_TEST_SUITE_P(Peer, PeerSuiteOnMariaDB, ::testing::ValuesIn(MariaDBFiles()), ParamName);
