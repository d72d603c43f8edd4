// Each real-world schema of the shared corpus, imported from its script, is
// written as its target's create script, and that script imported again must
// give the same model object by object. What differs is either mended or
// named in real_corpus_round_trip.txt beside this file with its cause; a
// named difference that no longer shows fails too, so the list only shrinks
// as faults are mended. VARLO_KEEP_ROUND_TRIP_SCRIPTS=<folder> keeps the
// create scripts there, one per source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "dbaccess/zDBDrivers.h"
#include "generation/zDBRestructure.h"
#include "model/zDataDictionary.h"
#include "zObjectDescription.h"
#include "zRealCorpus.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

fs::path RoundTripListFile() { return fs::path(SourceDir()) / "tests" / "dbaccess" / "real_corpus_round_trip.txt"; }

// "source | object | cause" a line, '#' begins a comment: (source, object) -> cause.
std::map<std::pair<std::string, std::string>, std::string> ReadRoundTripList() {
  std::map<std::pair<std::string, std::string>, std::string> out;
  std::ifstream in(RoundTripListFile());
  for (std::string line; std::getline(in, line);) {
    if (IsBlankText(line) || line.starts_with("#")) continue;
    const std::size_t first = line.find(" | ");
    const std::size_t second = first == std::string::npos ? first : line.find(" | ", first + 3);
    EXPECT_NE(second, std::string::npos) << "source | object | cause: " << line;
    if (second == std::string::npos) continue;
    const std::string cause(TrimView(line.substr(second + 3)));
    EXPECT_FALSE(cause.empty()) << "a difference needs its cause: " << line;
    const bool added = out.emplace(std::pair(std::string(TrimView(line.substr(0, first))),
                                             line.substr(first + 3, second - first - 3)),
                                   cause)
                           .second;
    EXPECT_TRUE(added) << "named twice: " << line;
  }
  return out;
}

struct TScriptRoundTrip {
  std::vector<TObjectDifference> Differences;
  TStringList GeneratorErrors;
  int Objects = 0;
};

TScriptRoundTrip RunScriptRoundTrip(const TSource& source) {
  TScriptRoundTrip out;
  const TRealImport a = ImportSource(source);
  a.Model->SelectAllObjects();
  const std::map<std::string, std::string> before = DescribeObjects(*a.Model);
  out.Objects = static_cast<int>(before.size());

  std::unique_ptr<TDBConnection> engine = TargetEngine(source.Target);
  {
    TShippedTargetsScope scope;
    engine->Restructure->GenerateCreateScript(a.Model.get(), true);
  }
  for (const std::string& line : engine->Restructure->Lines)
    if (line.starts_with("Error")) out.GeneratorErrors.push_back(line);
  if (engine->Restructure->ErrorCount > 0 && out.GeneratorErrors.empty())
    out.GeneratorErrors.push_back(std::to_string(engine->Restructure->ErrorCount) + " error(s)");

  const std::string dir = MakeTestTempDir();
  const fs::path script = fs::path(dir) / "create.sql";
  WriteBytes(script, Joined(engine->Restructure->Script));
  const TRealImport b = ImportScriptFile(script, source.Target);
  // A person looking into a difference reads the script in the folder named.
  if (const char* keep = std::getenv("VARLO_KEEP_ROUND_TRIP_SCRIPTS"); keep != nullptr && *keep != 0) {
    std::string file = source.Name;
    std::replace(file.begin(), file.end(), '/', '_');
    fs::create_directories(keep);
    fs::copy_file(script, fs::path(keep) / (file + ".sql"), fs::copy_options::overwrite_existing);
  }
  fs::remove_all(dir);
  out.Differences = CompareDescriptions(before, DescribeObjects(*b.Model));
  return out;
}

}  // namespace

// gtest prints a parameter by this name instead of its bytes.
void PrintTo(const TSource& source, std::ostream* out) { *out << source.Name; }

namespace {

class SqlImportRealRoundTrip : public ::testing::TestWithParam<TSource> {};

TEST_P(SqlImportRealRoundTrip, CreateScriptImportsBackToTheSameModel) {
  const TSource& source = GetParam();
  if (source.Name.starts_with("sql/"))
    REQUIRE_SQL_CORPUS();
  else
    REQUIRE_REAL_CORPUS();
  const auto listed = ReadRoundTripList();
  const TScriptRoundTrip run = RunScriptRoundTrip(source);
  EXPECT_GT(run.Objects, 0);
  // A generator error is listed like a difference, its object "generator" and
  // its message.
  std::set<std::string> shown;
  for (const std::string& line : run.GeneratorErrors) {
    shown.insert("generator " + line);
    if (!listed.contains({source.Name, "generator " + line})) ADD_FAILURE() << "generator: " << line;
  }
  for (const TObjectDifference& d : run.Differences) {
    shown.insert(d.Object);
    if (!listed.contains({source.Name, d.Object})) ADD_FAILURE() << d.Object << ": " << d.Detail;
  }
  for (const auto& [key, cause] : listed)
    if (key.first == source.Name && !shown.contains(key.second))
      ADD_FAILURE() << key.second << " no longer differs: its line in real_corpus_round_trip.txt goes (" << cause << ")";
}

std::string SourceTestName(const ::testing::TestParamInfo<TSource>& info) {
  std::string name = info.param.Name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// The public corpus's schemas (Chinook and Sakila), each on the target of its
// own dialect; their counts are pinned elsewhere, so none is given here.
std::vector<TSource> SqlCorpusSources() {
  const std::filesystem::path dir = CorpusSqlDir();
  const std::pair<const char*, const char*> files[] = {
      {"chinook/Chinook_Sqlite.sql", "sqlite3"},         {"chinook/Chinook_Db2.sql", "db2luw11"},
      {"chinook/Chinook_MySql.sql", "mysql8"},           {"chinook/Chinook_Oracle.sql", "oracle11"},
      {"chinook/Chinook_SqlServer.sql", "mssqlserver2016"}, {"chinook/Chinook_PostgreSql.sql", "postgresql9"},
      {"sakila/sqlite-sakila-schema.sql", "sqlite3"},     {"sakila/db2-sakila-schema.sql", "db2luw11"},
      {"sakila/mysql-sakila-schema.sql", "mysql8"},       {"sakila/oracle-sakila-schema.sql", "oracle11"},
      {"sakila/sql-server-sakila-schema.sql", "mssqlserver2016"}, {"sakila/postgres-sakila-schema.sql", "postgresql9"}};
  std::vector<TSource> sources;
  for (const auto& [file, target] : files) {
    TCounts none;
    none.fill(-1);
    // An absolute path: the real corpus's folder does not prefix it.
    sources.push_back({std::string("sql/") + file, {(dir / file).string()}, target, none});
  }
  return sources;
}

INSTANTIATE_TEST_SUITE_P(RealSchemas, SqlImportRealRoundTrip, ::testing::ValuesIn(Sources()), SourceTestName);
INSTANTIATE_TEST_SUITE_P(PublicSchemas, SqlImportRealRoundTrip, ::testing::ValuesIn(SqlCorpusSources()),
                         SourceTestName);

TEST(SqlImportRealRoundTripList, NamesOnlyCorpusSources) {
  std::set<std::string> names;
  for (const TSource& source : Sources()) names.insert(source.Name);
  for (const TSource& source : SqlCorpusSources()) names.insert(source.Name);
  for (const auto& [key, cause] : ReadRoundTripList())
    EXPECT_TRUE(names.contains(key.first)) << "the round-trip list names no source " << key.first;
}

}  // namespace
