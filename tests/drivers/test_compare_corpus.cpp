// Real schemas loaded into PostgreSQL by psql, then read twice: their
// scripts through the script import and the database through the catalogue
// import. Compared as the "compare to database" run compares them (the
// server's own form of checks, defaults and view queries on both sides),
// the two describe the same objects: every object that still differs is
// listed in compare_corpus_open_faults.txt with the reason the model cannot
// tell the two apart, and nothing else differs.
//
//   PG_PORT=... bash ../tests/with-db-servers.sh bin/test_drivers --gtest_filter='CompareCorpus*'
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/zServerTextsFor.h"
#include "generation/zComparisonScripts.h"
#include "model/zDataDictionary.h"
#include "zCorpusSources.h"
#include "zDatabaseComparison.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

class CompareCorpusOnPostgreSQL : public TPgServerTest, public ::testing::WithParamInterface<TCorpusSource> {};
class CompareCorpusOnMariaDB : public TMyServerTest, public ::testing::WithParamInterface<TCorpusSource> {};

// "<source> <kind-free object name>" lines of the list, reasons after " : ".
std::set<std::string> ExpectedDifferences() {
  std::set<std::string> lines;
  std::ifstream in(fs::path(SourceDir()) / "tests/drivers/compare_corpus_open_faults.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    const std::size_t reason = line.find(" : ");
    lines.insert(std::string(TrimView(line.substr(0, reason))));
  }
  return lines;
}

// Imports the loaded source from its script files and from the database,
// compares the two as the "compare to database" run does, and reports the
// differences the list does not hold and the listed ones that no longer show.
// Lines of the list begin with `prefix`.
void ExpectOnlyListedDifferences(TDBConnection& connection, const std::string& target,
                                 const std::vector<fs::path>& files, const std::string& prefix) {
  TVELDataDictionary script;
  script.SetTargetDBMS(target);
  TStringList messages;
  for (const fs::path& file : files) ImportSQLFile(script, nullptr, file.string(), nullptr, &messages);

  const TComparison comparison(script, connection, connection.Parameters);

  const std::set<std::string> expected = ExpectedDifferences();
  std::set<std::string> shown;
  int unexpected = 0;
  std::string report;
  for (const TComparison::TChange& change : comparison.Changed()) {
    const std::string key = prefix + change.Name;
    shown.insert(key);
    if (expected.count(key) != 0) continue;
    ++unexpected;
    report += key + ": " + change.Detail + "\n";
  }
  EXPECT_EQ(unexpected, 0) << "of " << comparison.Differences.Count() << " objects:\n" << report;
  // A listed fault that no longer shows was mended: its line goes.
  std::string mended;
  for (const std::string& key : expected)
    if (key.starts_with(prefix) && shown.count(key) == 0) mended += "  " + key + "\n";
  EXPECT_EQ(mended, "") << "listed in compare_corpus_open_faults.txt but no longer different:\n" << mended;
}

std::string SourceName(const TCorpusSource& source) {
  return source.Name != nullptr ? source.Name : source.Folder;
}

}  // namespace

TEST_P(CompareCorpusOnPostgreSQL, ScriptAndCatalogueDescribeTheSameObjects) {
  const TCorpusSource& source = GetParam();
  const fs::path folder = CorpusSourceDir(source);
  if (!fs::is_directory(folder)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << folder;
    GTEST_SKIP() << "no real-schema corpus at " << folder << "; this test needs it";
  }
  TShippedTargetsScope targets;
  TPgScratchDatabase scratch(Server, std::string("cmp_") + source.Folder);
  const fs::path work = MakeTestTempDir();
  const std::vector<fs::path> files = LoadFiles(source, work);
  const TClientRun load = RunPsql(Server, scratch.Name(), files, false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  TPostgreSQLConnection connection;
  connection.SetDBID("postgresql9");
  SetParameters(connection, scratch.Name());
  ExpectOnlyListedDifferences(connection, "postgresql9", files, SourceName(source) + " ");
}

// The same on MariaDB; its lines in the list begin with "mariadb".
TEST_P(CompareCorpusOnMariaDB, ScriptAndCatalogueDescribeTheSameObjects) {
  const TCorpusSource& source = GetParam();
  const fs::path folder = CorpusSourceDir(source);
  if (!fs::is_directory(folder)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << folder;
    GTEST_SKIP() << "no real-schema corpus at " << folder << "; this test needs it";
  }
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, std::string("cmp_") + source.Folder);
  const fs::path work = MakeTestTempDir();
  const std::vector<fs::path> files = LoadFiles(source, work);
  const TClientRun load = RunMariadb(Server, scratch.Name(), files, false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  ExpectOnlyListedDifferences(connection, "mysql8", files, "mariadb " + SourceName(source) + " ");
}

INSTANTIATE_TEST_SUITE_P(RealSchemas, CompareCorpusOnPostgreSQL, ::testing::ValuesIn(PostgreSQLCorpusSources()),
                         [](const ::testing::TestParamInfo<TCorpusSource>& info) {
                           std::string name = info.param.Name != nullptr ? info.param.Name : info.param.Folder;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

INSTANTIATE_TEST_SUITE_P(RealSchemas, CompareCorpusOnMariaDB, ::testing::ValuesIn(MariaDBCorpusSources()),
                         [](const ::testing::TestParamInfo<TCorpusSource>& info) {
                           std::string name = info.param.Name != nullptr ? info.param.Name : info.param.Folder;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });
