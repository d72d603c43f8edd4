// The package corpus (tests/corpus/packages.txt: schemas that mail, DNS,
// monitoring, job-queue and wiki software ships in Debian and npm packages)
// through the live round trip of the real-schema corpus: loaded by the
// engine's client as the software loads it (its preparation steps first),
// imported by our script import as a user imports the shipped file, written
// as the target's create script, run into a fresh database, and the engine's
// catalogues of the two compared. A difference neither
// corpus_round_trip_expected.txt nor corpus_round_trip_open_faults.txt lists
// fails. The files come from scripts/fetch-package-corpus.sh (test.sh runs
// it); without them the tests skip, and fail under CI=true.
#include <gtest/gtest.h>

#include "zCorpusSources.h"
#include "zFbTestServer.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zRoundTripEngines.h"
#include "zRoundTripHarness.h"
#include "zScriptFidelity.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

std::string PackageParamName(const ::testing::TestParamInfo<TCorpusSource>& info) { return CorpusTestName(info.param); }

#define REQUIRE_PACKAGE_FILES(source)                                                                          \
  do {                                                                                                         \
    if (const std::string missing = PackageRegistryMissing(source); !CorpusFilesThere(source) && !missing.empty()) \
      GTEST_SKIP() << "no package corpus for " << CorpusSourceName(source) << ": " << missing;                 \
    if (!CorpusFilesThere(source)) {                                                                           \
      if (RunningInCI()) FAIL() << "the package corpus is missing " << CorpusSourceName(source) << " in "      \
                                << PackageCorpusDir() << ": scripts/fetch-package-corpus.sh fetches it";       \
      GTEST_SKIP() << "no package corpus for " << CorpusSourceName(source) << " in " << PackageCorpusDir()     \
                   << "; scripts/fetch-package-corpus.sh fetches it";                                          \
    }                                                                                                          \
  } while (false)

void JudgePackage(const std::string& name, const TRoundTripOutcome& outcome) {
  JudgeOutcome(name, outcome, ExpectedDifferencesFile(), OpenFaultsFile(), "roundtrip-packages");
}

// The steps the software runs as an administrator before its files.
fs::path ServerSteps(const TCorpusSource& source, const fs::path& work) {
  std::string text;
  for (const std::string& step : source.ServerSteps) text += step + ";\n";
  WriteBytes(work / "server-steps.sql", text);
  return work / "server-steps.sql";
}

class PackageRoundTripOnPostgreSQL : public TPgServerTest, public ::testing::WithParamInterface<TCorpusSource> {};
class PackageRoundTripOnMariaDB : public TMyServerTest, public ::testing::WithParamInterface<TCorpusSource> {};
class PackageRoundTripOnFirebird : public TFbServerTest, public ::testing::WithParamInterface<TCorpusSource> {};
class PackageRoundTripOnSQLite : public ::testing::TestWithParam<TCorpusSource> {};

}  // namespace

TEST_P(PackageRoundTripOnPostgreSQL, KeepsEveryObject) {
  const TCorpusSource& source = GetParam();
  REQUIRE_PACKAGE_FILES(source);
  const fs::path work = MakeTestTempDir();
  TPgRoundTrip engine(Server, CorpusTestName(source), work);
  // A role is the server's, an extension the database's: the administrator
  // makes them, and a role already there from an earlier run stays.
  if (!source.ServerSteps.empty())
    RunPsql(PgAdministrator(Server), engine.DatabaseA(), {ServerSteps(source, work)}, false, work);
  const std::vector<fs::path> files = LoadFiles(source, work);
  const TClientRun load = RunPsql(Server, engine.DatabaseA(), files, false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  JudgePackage("postgresql/" + CorpusSourceName(source), RunRoundTrip(engine, work, &files));
}

TEST_P(PackageRoundTripOnMariaDB, KeepsEveryObject) {
  const TCorpusSource& source = GetParam();
  REQUIRE_PACKAGE_FILES(source);
  const fs::path work = MakeTestTempDir();
  TMyRoundTrip engine(Server, CorpusTestName(source), work);
  const std::vector<fs::path> files = LoadFiles(source, work);
  const TClientRun load = RunMariadb(Server, engine.DatabaseA(), files, false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  JudgePackage("mariadb/" + CorpusSourceName(source), RunRoundTrip(engine, work, &files));
}

TEST_P(PackageRoundTripOnFirebird, KeepsEveryObject) {
  const TCorpusSource& source = GetParam();
  REQUIRE_PACKAGE_FILES(source);
  const fs::path work = MakeTestTempDir();
  TFbRoundTrip engine(Server, CorpusTestName(source), work);
  const std::vector<fs::path> files = LoadFiles(source, work);
  const TClientRun load = RunIsql(Server, engine.DatabaseA(), files, false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  JudgePackage("firebird/" + CorpusSourceName(source), RunRoundTrip(engine, work, &files));
}

TEST_P(PackageRoundTripOnSQLite, KeepsEveryObject) {
  const TCorpusSource& source = GetParam();
  REQUIRE_PACKAGE_FILES(source);
  const fs::path work = MakeTestTempDir();
  TSqliteRoundTrip engine(work);
  const std::vector<fs::path> files = LoadFiles(source, work);
  const TClientRun load = RunSqlite3(engine.DatabaseA(), files, false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  JudgePackage("sqlite/" + CorpusSourceName(source), RunRoundTrip(engine, work, &files));
}

INSTANTIATE_TEST_SUITE_P(Packages, PackageRoundTripOnPostgreSQL,
                         ::testing::ValuesIn(PackageCorpusSources("postgresql")), PackageParamName);
INSTANTIATE_TEST_SUITE_P(Packages, PackageRoundTripOnMariaDB, ::testing::ValuesIn(PackageCorpusSources("mariadb")),
                         PackageParamName);
INSTANTIATE_TEST_SUITE_P(Packages, PackageRoundTripOnFirebird, ::testing::ValuesIn(PackageCorpusSources("firebird")),
                         PackageParamName);
INSTANTIATE_TEST_SUITE_P(Packages, PackageRoundTripOnSQLite, ::testing::ValuesIn(PackageCorpusSources("sqlite")),
                         PackageParamName);

namespace {

// What the package corpus first showed, each as the smallest script that
// shows it, through the same round trip: the engine's catalogue of the
// database our create script makes equals that of the script's own, and
// the script import reports no Error.
struct TShippedScriptCase {
  const char* What;
  const char* Script;
};

void ExpectKept(const std::string& name, const TRoundTripOutcome& outcome) {
  EXPECT_TRUE(outcome.Errors.empty()) << name << ": " << (outcome.Errors.empty() ? "" : outcome.Errors.front());
  for (const TObjectDifference& d : outcome.Differences) ADD_FAILURE() << name << ": " << d.Object << ": " << d.Detail;
  EXPECT_GT(outcome.CatalogueObjectsA, 0) << name;
}

using ShippedScriptFaultsOnMariaDB = TMyServerTest;
using ShippedScriptFaultsOnPostgreSQL = TPgServerTest;
using ShippedScriptFaultsOnFirebird = TFbServerTest;

}  // namespace

TEST_F(ShippedScriptFaultsOnMariaDB, ComeBackAsTheScriptMadeThem) {
  const TShippedScriptCase cases[] = {
      // The column's name is no COMMENT clause: it had no comment.
      {"column_named_comment", "CREATE TABLE device (name varchar(40), comment text DEFAULT NULL) ENGINE=InnoDB;\n"},
      {"column_named_collate", "CREATE TABLE t (id int PRIMARY KEY, `collate` varchar(20));\n"},
      // KEY VARCHAR(32) is no index named VARCHAR over a column 32.
      {"column_named_key", "CREATE TABLE meta (`key` VARCHAR(32) PRIMARY KEY, value VARCHAR(256) NOT NULL);\n"},
      // A unique key with a prefix key part keeps its part and its columns.
      {"unique_with_prefix",
       "CREATE TABLE feeds (id int PRIMARY KEY, owner_uid int NOT NULL, feed_url text NOT NULL,\n"
       "  unique(feed_url(255), owner_uid)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n"},
      {"named_unique_with_prefix",
       "CREATE TABLE links (id int PRIMARY KEY, url varchar(500), CONSTRAINT u_url UNIQUE u_url (url(100)));\n"},
  };
  for (const TShippedScriptCase& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path work = MakeTestTempDir();
    TMyRoundTrip engine(Server, std::string("sf_") + c.What, work);
    WriteBytes(work / "script.sql", c.Script);
    const std::vector<fs::path> files = {work / "script.sql"};
    const TClientRun load = RunMariadb(Server, engine.DatabaseA(), files, true, work);
    ASSERT_TRUE(load.Ran) << load.Output;
    ExpectKept(c.What, RunRoundTrip(engine, work, &files));
  }
}

TEST_F(ShippedScriptFaultsOnPostgreSQL, ComeBackAsTheScriptMadeThem) {
  const TShippedScriptCase cases[] = {
      {"column_named_comment", "CREATE TABLE playlist (id serial PRIMARY KEY, comment VARCHAR(256));\n"},
      {"column_named_key", "CREATE TABLE meta (\n    key VARCHAR(32) PRIMARY KEY,\n    value VARCHAR(256) NOT NULL\n);\n"},
      {"alter_index_rename", "CREATE TABLE t (a int);\nCREATE INDEX t_a ON t (a);\nALTER INDEX t_a RENAME TO t_a_idx;\n"},
      // The server names the index; "on" is no name.
      {"unnamed_index", "CREATE TABLE jobs (id int, priority int, run_at timestamptz);\n"
                        "create index on jobs (priority, run_at, id);\ncreate index on jobs (priority, run_at, id);\n"},
      // ADD COLUMN's name may be a word, and UNIQUE CHECK (...) names no constraint.
      // A migration's later ALTER COLUMN changes the column the model holds.
      {"alter_column_nullability",
       "CREATE TABLE jobs (id int NOT NULL, queue_name text NOT NULL, note text);\n"
       "ALTER TABLE jobs ALTER COLUMN queue_name DROP NOT NULL;\nALTER TABLE jobs ALTER note SET NOT NULL;\n"},
      {"added_column_key_unique_check",
       "CREATE TABLE jobs (id int);\nalter table jobs add column key text unique check(length(key) > 0);\n"},
  };
  for (const TShippedScriptCase& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path work = MakeTestTempDir();
    TPgRoundTrip engine(Server, std::string("sf_") + c.What, work);
    WriteBytes(work / "script.sql", c.Script);
    const std::vector<fs::path> files = {work / "script.sql"};
    const TClientRun load = RunPsql(Server, engine.DatabaseA(), files, true, work);
    ASSERT_TRUE(load.Ran) << load.Output;
    ExpectKept(c.What, RunRoundTrip(engine, work, &files));
  }
}

TEST_F(ShippedScriptFaultsOnFirebird, ComeBackAsTheScriptMadeThem) {
  const TShippedScriptCase cases[] = {
      // A load turns its indexes off around the data and on again: the
      // statements define no index.
      {"alter_index_inactive",
       "CREATE TABLE CUSTOMER (CUST_NO INTEGER NOT NULL, CUSTOMER VARCHAR(25));\n"
       "CREATE INDEX CUSTNAMEX ON CUSTOMER (CUSTOMER);\nALTER INDEX CUSTNAMEX INACTIVE;\n"
       "ALTER INDEX CUSTNAMEX ACTIVE;\n"},
      // The server records a body as the statement gives it: tabs, blanks at
      // line ends and comments stay in the procedure's and trigger's source.
      {"body_tabs_and_line_end_blanks",
       "CREATE TABLE T (A INTEGER, B VARCHAR(10));\nSET TERM !! ;\n"
       "CREATE PROCEDURE P (X INTEGER)  AS\nBEGIN\n\tINSERT INTO T (A) VALUES (:X);   \n"
       "\tIF (X > 1) THEN  /* big\tone */\n\t\tSUSPEND;\t\nEND !!\n"
       "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS\nBEGIN\n\tIF (NEW.B IS NULL) THEN \n"
       "\t\tNEW.B = 'a;\tb';\nEND !!\nSET TERM ; !!\n"},
      // Firebird 3 gives START WITH plus one first: an identity that names
      // no start gives 1 first, one that starts with 1 gives 2.
      {"identity_starts",
       "CREATE TABLE LOGS (ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY, MSG VARCHAR(100));\n"
       "CREATE TABLE LOGS1 (ID INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 1) NOT NULL PRIMARY KEY);\n"
       "CREATE TABLE LOGS7 (ID BIGINT GENERATED BY DEFAULT AS IDENTITY (START WITH 7) PRIMARY KEY);\n"},
      {"global_temporary_tables",
       "create global temporary table fb$out_table (\n\tline_num int,  \n\tcontent varchar(20)\n) on commit preserve rows;\n"
       "CREATE GLOBAL TEMPORARY TABLE SCRATCH (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER) ON COMMIT DELETE ROWS;\n"
       "CREATE GLOBAL TEMPORARY TABLE PLAIN (ID INTEGER);\n"},
      // A package and its body, each with tabs, made as the script made them.
      {"package_and_body",
       "create sequence fb$out_seq;\ncreate domain fb$out_type as varchar(100) character set utf8 not null;\n"
       "create global temporary table fb$out_table (line_num int, content fb$out_type) on commit preserve rows;\n"
       "set term !;\ncreate or alter package fb$out\nas\nbegin\n\tprocedure enable;\n\tprocedure put_line (line fb$out_type);\nend!\n"
       "recreate package body fb$out\nas\nbegin\n\tprocedure enable\n\tas\n\tbegin\n"
       "\t\trdb$set_context('USER_SESSION', 'fb$out.enabled', '1');  \n\tend\n\n"
       "\tprocedure put_line (line fb$out_type)\n\tas\n\tbegin\n\t\tin autonomous transaction do\n"
       "\t\t\tinsert into fb$out_table (line_num, content) values (next value for fb$out_seq, :line);\n\tend\nend!\n"
       "set term ;!\n"},
  };
  for (const TShippedScriptCase& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path work = MakeTestTempDir();
    TFbRoundTrip engine(Server, std::string("sf_") + c.What, work);
    WriteBytes(work / "script.sql", c.Script);
    const std::vector<fs::path> files = {work / "script.sql"};
    const TClientRun load = RunIsql(Server, engine.DatabaseA(), files, true, work);
    ASSERT_TRUE(load.Ran) << load.Output;
    ExpectKept(c.What, RunRoundTrip(engine, work, &files));
  }
}

namespace {

// The dialects no server here runs: script in, model, create script, model
// again, judged against the expected-differences file as the other
// script-only round trips are.
struct TScriptOnlyDialect {
  const char* Dialect;
  const char* Target;
};

class PackageScriptRoundTrip : public ::testing::TestWithParam<TCorpusSource> {};

TScriptOnlyDialect DialectOf(const TCorpusSource& source) {
  static const TScriptOnlyDialect dialects[] = {
      {"mssqlserver", "mssqlserver2016"}, {"oracle", "oracle11"}, {"db2", "db2luw11"}};
  for (const TScriptOnlyDialect& d : dialects)
    for (const TCorpusSource& other : PackageCorpusSources(d.Dialect))
      if (std::string_view(other.Name) == source.Name) return d;
  return {"", ""};
}

std::vector<TCorpusSource> ScriptOnlySources() {
  std::vector<TCorpusSource> sources;
  for (const char* dialect : {"mssqlserver", "oracle", "db2"})
    for (TCorpusSource& source : PackageCorpusSources(dialect)) sources.push_back(std::move(source));
  return sources;
}

}  // namespace

TEST_P(PackageScriptRoundTrip, KeepsEveryObject) {
  const TCorpusSource& source = GetParam();
  REQUIRE_PACKAGE_FILES(source);
  const TScriptOnlyDialect dialect = DialectOf(source);
  const std::string target = dialect.Target;
  const fs::path work = MakeTestTempDir();
  std::vector<std::string> files;
  for (const fs::path& file : LoadFiles(source, work)) files.push_back(file.string());
  const TScriptImport first = ImportScriptFiles(target, files);
  for (const std::string& line : first.Messages) EXPECT_FALSE(line.starts_with("Error")) << line;
  ASSERT_FALSE(DescribeObjects(*first.Model).empty());
  ExpectScriptRoundTripKeeps(target, std::string(dialect.Dialect) + "/" + CorpusSourceName(source), first);
}

INSTANTIATE_TEST_SUITE_P(Packages, PackageScriptRoundTrip, ::testing::ValuesIn(ScriptOnlySources()), PackageParamName);
