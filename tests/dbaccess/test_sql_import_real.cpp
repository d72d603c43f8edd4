// The script import over the real-world schemas of the shared corpus: each
// source imported on the target of its dialect gives the objects its
// EXPECTED.md counted from a live engine, except the differences listed in
// real_corpus_differences.txt beside this file, one object a line with why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zSQLParser.h"
#include "drivers/zRegisterDrivers.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

std::filesystem::path RealCorpusDir() {
  if (const char* dir = std::getenv("VARLO_CORPUS_REAL_DIR"); dir && *dir) return dir;
  return std::filesystem::path(CorpusSqlDir()).parent_path() / "real";
}

#define REQUIRE_REAL_CORPUS()                                                                  \
  do {                                                                                         \
    std::error_code error_;                                                                    \
    if (!std::filesystem::is_directory(RealCorpusDir(), error_)) {                             \
      if (RunningInCI()) FAIL() << "the real-world corpus is missing: " << RealCorpusDir();    \
      GTEST_SKIP() << "no real-world corpus at " << RealCorpusDir() << "; this test needs it"; \
    }                                                                                          \
  } while (false)

// The kinds counted, in the order of TCounts.
const char* const kKinds[] = {"tables",   "columns",  "primary keys", "foreign keys", "unique",
                              "views",    "routines", "triggers",     "sequences",    "domains"};
constexpr int kKindCount = 10;
// -1: EXPECTED.md gives no figure, not compared.
using TCounts = std::array<int, kKindCount>;

struct TSource {
  std::string Name;           // folder/file, or folder/label for several files
  std::vector<std::string> Files;  // loaded in this order into one model
  std::string Target;
  TCounts Expected;
};

constexpr int N = -1;

std::vector<TSource> Sources() {
  // tables, columns, primary keys, foreign keys, unique, views, routines, triggers, sequences, domains
  return {
      {"calibre/all", {"calibre/metadata_sqlite.sql", "calibre/notes_sqlite.sql", "calibre/fts_sqlite.sql"},
       "sqlite3", {32, 143, 32, 3, 30, 11, 0, 47, 0, 0}},
      {"flowable/postgres", {"flowable/flowable.postgres.all.create.sql"}, "postgresql9", {62, 844, 62, 60, 4, 0, 0, 0, 2, 0}},
      {"flowable/mysql", {"flowable/flowable.mysql.all.create.sql"}, "mysql8", {62, 844, 62, 60, 9, 0, 0, 0, 0, 0}},
      {"flowable/mssql", {"flowable/flowable.mssql.all.create.sql"}, "mssqlserver2016", {62, 844, 62, 59, 4, 0, 0, 0, 0, 0}},
      {"flowable/oracle", {"flowable/flowable.oracle.all.create.sql"}, "oracle11", {62, 844, 62, 60, 4, 0, 0, 0, 2, 0}},
      {"flowable/db2", {"flowable/flowable.db2.all.create.sql"}, "db2luw11", {62, 844, 62, 60, 4, 0, 0, 0, 0, 0}},
      {"freeradius/postgresql", {"freeradius/postgresql_schema.sql"}, "postgresql9", {9, 75, 9, 0, 1, 0, N, N, 8, 0}},
      {"freeradius/mysql", {"freeradius/mysql_schema.sql"}, "mysql8", {9, 73, 9, 0, 1, 0, 0, 0, 0, 0}},
      {"freeradius/sqlite", {"freeradius/sqlite_schema.sql"}, "sqlite3", {9, 73, 9, 0, N, 0, 0, 0, 0, 0}},
      {"freeradius/firebird", {"freeradius/firebird_schema.sql"}, "firebird3", {9, 73, 8, 0, N, 0, 0, N, N, 0}},
      {"freeradius/mssql", {"freeradius/mssql_schema.sql"}, "mssqlserver2016", {9, 74, 8, 0, N, 0, 0, 0, 0, 0}},
      {"freeradius/oracle", {"freeradius/oracle_schema.sql"}, "oracle11", {8, 70, 8, 0, 2, 0, 0, 8, 8, 0}},
      {"icinga2-ido/pgsql", {"icinga2-ido/pgsql.sql"}, "postgresql9", {61, 791, 61, 0, 33, 0, 3, 0, 61, 0}},
      {"icinga2-ido/mysql", {"icinga2-ido/mysql.sql"}, "mysql8", {61, 786, 61, 0, 29, 0, N, 0, 0, 0}},
      {"meteorpi-firebird/camera", {"meteorpi-firebird/camera-schema.sql"}, "firebird3", {14, 87, 9, 13, N, 0, N, 6, N, 1}},
      {"musicbrainz/all",
       {"musicbrainz/Extensions.sql", "musicbrainz/CreateCollations.sql", "musicbrainz/CreateTypes.sql",
        "musicbrainz/CreateTables.sql", "musicbrainz/CreatePrimaryKeys.sql",
        "musicbrainz/CreateSearchConfiguration.sql", "musicbrainz/CreateFunctions.sql",
        "musicbrainz/CreateIndexes.sql", "musicbrainz/CreateFKConstraints.sql", "musicbrainz/CreateConstraints.sql",
        "musicbrainz/CreateViews.sql", "musicbrainz/CreateTriggers.sql"},
       "postgresql9", {375, 2470, 366, 770, 3, 10, 132, 448, 236, 0}},
      {"ola-hallengren/all", {"ola-hallengren/MaintenanceSolution.sql"}, "mssqlserver2016", {1, N, 1, 0, 0, 0, N, 0, 0, 0}},
      {"oracle-logger/all", {"oracle-logger/logger_install.sql"}, "oracle11", {4, 29, 4, 1, N, 3, N, 2, 2, 0}},
      {"osm-website/structure", {"osm-website/structure.sql"}, "postgresql9", {57, 391, 55, 71, N, N, 2, N, 35, N}},
      {"phpbb-3.0/postgres", {"phpbb-3.0/postgres_schema.sql"}, "postgresql9", {63, 554, 51, 0, N, 0, 6, 0, 35, 1}},
      {"phpbb-3.0/mysql", {"phpbb-3.0/mysql_41_schema.sql"}, "mysql8", {63, 554, 51, 0, 8, 0, 0, 0, 0, 0}},
      {"phpbb-3.0/sqlite", {"phpbb-3.0/sqlite_schema.sql"}, "sqlite3", {63, 554, 51, 0, N, 0, 0, 0, 0, 0}},
      {"phpbb-3.0/firebird", {"phpbb-3.0/firebird_schema.sql"}, "firebird3", {63, 554, 51, 0, N, 0, 0, 35, N, 0}},
      {"phpbb-3.0/mssql", {"phpbb-3.0/mssql_schema.sql"}, "mssqlserver2016", {63, 566, 63, 0, N, 0, 0, 0, 0, 0}},
      {"phpbb-3.0/oracle", {"phpbb-3.0/oracle_schema.sql"}, "oracle11", {63, 554, 51, 0, 8, 0, 0, 35, 35, 0}},
      {"roundcube/postgres", {"roundcube/postgres.initial.sql"}, "postgresql9", {18, 99, 17, 14, 4, 0, 0, 0, 8, 0}},
      {"roundcube/mysql", {"roundcube/mysql.initial.sql"}, "mysql8", {18, 100, 18, 14, 5, 0, 0, 0, 0, 0}},
      {"roundcube/sqlite", {"roundcube/sqlite.initial.sql"}, "sqlite3", {18, 99, 17, 14, N, 0, 0, 0, 0, 0}},
      {"spring-batch/postgresql", {"spring-batch/schema-postgresql.sql"}, "postgresql9", {6, 44, 5, 5, 1, 0, 0, 0, 3, 0}},
      {"spring-batch/mysql", {"spring-batch/schema-mysql.sql"}, "mysql8", {9, 50, 5, 5, 4, 0, 0, 0, 0, 0}},
      {"spring-batch/mariadb", {"spring-batch/schema-mariadb.sql"}, "mysql8", {6, 44, 5, 5, 1, 0, 0, 0, 3, 0}},
      {"spring-batch/sqlite", {"spring-batch/schema-sqlite.sql"}, "sqlite3", {9, 47, 8, 5, 1, 0, 0, 0, 0, 0}},
      {"spring-batch/sqlserver", {"spring-batch/schema-sqlserver.sql"}, "mssqlserver2016", {6, 44, 5, 5, 1, 0, 0, 0, 3, 0}},
      {"spring-batch/oracle", {"spring-batch/schema-oracle.sql"}, "oracle11", {6, 44, 5, 5, 1, 0, 0, 0, 3, 0}},
      {"spring-batch/db2", {"spring-batch/schema-db2.sql"}, "db2luw11", {6, 44, 5, 5, 1, 0, 0, 0, 3, 0}},
      {"synapse/postgres",
       {"synapse/main.full.sql.postgres", "synapse/state.full.sql.postgres", "synapse/common.full.sql.postgres"},
       "postgresql9", {138, 638, 28, 14, 55, 0, 1, 1, 12, 0}},
      {"synapse/sqlite",
       {"synapse/main.full.sql.sqlite", "synapse/state.full.sql.sqlite", "synapse/common.full.sql.sqlite"},
       "sqlite3", {134, 621, 28, 14, 57, 0, 0, 1, 0, 0}},
      // The installer's script and the files its "source" lines read, in that
      // order (the import runs no client command).
      {"zoneminder/all",
       {"zoneminder/zm_create.sql.in", "zoneminder/User_Preferences.sql", "zoneminder/controls.sql",
        "zoneminder/Object_Types.sql", "zoneminder/triggers.sql", "zoneminder/manufacturers.sql",
        "zoneminder/models.sql", "zoneminder/AI_Models.sql", "zoneminder/coco_dataset.sql"},
       "mysql8",
       {55, 695, 55, 29, 19, 0, 0, 12, 0, 0}},
  };
}

template <class T>
int CountOf(const TVELDataDictionary& model) {
  int count = 0;
  for (TVELNamedObject* object : model)
    if (dynamic_cast<T*>(object) != nullptr) ++count;
  return count;
}

TCounts CountModel(const TVELDataDictionary& model, bool uniqueIndexesCount) {
  TCounts counts{};
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    ++counts[0];
    counts[1] += entity->Attributes.Count();
    std::vector<TVELAttribute*> key;
    entity->GetPKAttributes(key);
    if (!key.empty()) ++counts[2];
    for (TVELNamedObject* item : entity->TableConstraints)
      if (static_cast<TVELConstraint*>(item)->Kind == TVELConstraintKind::Unique) ++counts[4];
    // The engine counts no primary key among its unique keys.
    if (uniqueIndexesCount) {
      TVELObjectRefs unique;
      CollectUniqueNonPKIndexes(*entity, unique);
      counts[4] += unique.Count();
    }
    counts[7] += entity->Triggers.Count();
  }
  counts[3] = CountOf<TVELRelationship>(model);
  counts[5] = CountOf<TVELView>(model);
  counts[6] = CountOf<TVELProcedure>(model);
  counts[8] = CountOf<TVELSequence>(model);
  counts[9] = CountOf<TVELDomain>(model);
  return counts;
}

// The files of a source, one after the other, in one script: a source's
// files are loaded into one database, in order.
std::string JoinedScript(const TSource& source, const std::string& dir) {
  std::string text;
  for (const std::string& file : source.Files) {
    std::ifstream in(RealCorpusDir() / file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text += bytes.str();
    text += "\n";
  }
  const std::string path = dir + "/script.sql";
  WriteBytes(path, text);
  return path;
}

struct TRealImport {
  std::unique_ptr<TVELDataDictionary> Model;
  TStringList Messages;
  std::map<std::string, TVELSQLParser::TStatementAccount> Statements;
};

TRealImport ImportSource(const TSource& source) {
  RegisterDBDrivers();
  const std::string dir = MakeTestTempDir();
  TRealImport run;
  run.Model = std::make_unique<TVELDataDictionary>();
  run.Model->SetTargetDBMS(source.Target);
  TVELSQLParser parser;
  parser.ScriptFileName = JoinedScript(source, dir);
  parser.Model = run.Model.get();
  parser.Import();
  run.Messages = parser.Messages;
  run.Statements = parser.StatementAccounts;
  std::filesystem::remove_all(dir);
  return run;
}

// The differences list: source -> kind -> the sum of its differences.
std::map<std::string, std::map<std::string, int>> ReadDifferences(int& lines) {
  std::map<std::string, std::map<std::string, int>> differences;
  std::ifstream in(std::filesystem::path(SourceDir()) / "tests" / "dbaccess" / "real_corpus_differences.txt");
  lines = 0;
  std::set<std::string> named;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    TStringList fields;
    for (std::size_t from = 0;;) {
      const std::size_t bar = line.find('|', from);
      fields.emplace_back(TrimView(std::string_view(line).substr(from, bar == std::string::npos ? bar : bar - from)));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    EXPECT_EQ(fields.size(), 5u) << line;
    EXPECT_FALSE(fields.size() < 5 || fields[4].empty()) << "a difference needs its reason: " << line;
    if (fields.size() < 5) continue;
    EXPECT_NE(std::find(std::begin(kKinds), std::end(kKinds), fields[1]), std::end(kKinds)) << line;
    // One object a line, each named once.
    EXPECT_TRUE(fields[2] == "-1" || fields[2] == "+1") << "one object a line: " << line;
    EXPECT_FALSE(fields[3].empty()) << "a difference names its object: " << line;
    EXPECT_TRUE(named.insert(fields[0] + "|" + fields[1] + "|" + fields[3]).second) << "named twice: " << line;
    differences[fields[0]][fields[1]] += std::stoi(fields[2]);
    ++lines;
  }
  return differences;
}

// The silent statements' list: source -> kind -> statements.
std::map<std::string, std::map<std::string, int>> ReadSilentStatements() {
  std::map<std::string, std::map<std::string, int>> silent;
  std::ifstream in(std::filesystem::path(SourceDir()) / "tests" / "dbaccess" / "real_corpus_silent.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    TStringList fields;
    SplitString(line, fields, "|");
    EXPECT_EQ(fields.size(), 4u) << line;
    if (fields.size() != 4) continue;
    EXPECT_FALSE(TrimView(fields[3]).empty()) << "a silent statement needs its reason: " << line;
    silent[std::string(TrimView(fields[0]))][std::string(TrimView(fields[1]))] += std::stoi(fields[2]);
  }
  return silent;
}

}  // namespace

TEST(SqlImportRealCorpus, CountsMatchTheEnginesButForTheListedDifferences) {
  REQUIRE_REAL_CORPUS();
  int lines = 0;
  auto differences = ReadDifferences(lines);
  EXPECT_GT(lines, 0);
  auto silentLists = ReadSilentStatements();
  for (const TSource& source : Sources()) {
    SCOPED_TRACE(source.Name);
    const TRealImport run = ImportSource(source);
    const TCounts counts = CountModel(*run.Model, source.Target == "mysql8");
    std::map<std::string, int>& listed = differences[source.Name];
    for (int k = 0; k < kKindCount; ++k) {
      if (source.Expected[k] < 0) continue;
      const auto it = listed.find(kKinds[k]);
      const int difference = it == listed.end() ? 0 : it->second;
      EXPECT_EQ(counts[k], source.Expected[k] + difference) << kKinds[k];
      if (it != listed.end()) listed.erase(it);
    }
    EXPECT_TRUE(listed.empty()) << "listed differences of kinds not counted for the source";
    // Every statement made an object or logged a line, but for the silent
    // ones listed by kind.
    int seen = 0;
    std::string silent;
    std::map<std::string, int>& listedSilent = silentLists[source.Name];
    for (const auto& [kind, account] : run.Statements) {
      seen += account.Seen;
      const auto it = listedSilent.find(kind);
      const int allowed = it == listedSilent.end() ? 0 : it->second;
      if (static_cast<int>(account.Unaccounted.size()) != allowed) {
        silent += "\n  " + kind + ": " + std::to_string(account.Unaccounted.size()) + " silent, " +
                  std::to_string(allowed) + " listed";
        for (const std::string& opening : account.Unaccounted) silent += "\n    " + opening;
      }
      if (it != listedSilent.end()) listedSilent.erase(it);
    }
    for (const auto& [kind, count] : listedSilent) silent += "\n  " + kind + ": listed but not seen";
    silentLists.erase(source.Name);
    EXPECT_GT(seen, 0);
    EXPECT_EQ(silent, "") << "statements that made nothing and logged nothing, against real_corpus_silent.txt";
    differences.erase(source.Name);
  }
  for (const auto& [name, kinds] : differences) ADD_FAILURE() << "the differences list names no source " << name;
  for (const auto& [name, kinds] : silentLists) ADD_FAILURE() << "the silent list names no source " << name;
}
