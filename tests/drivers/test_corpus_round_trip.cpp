// The real-schema corpus through the live round trip on each engine here:
// loaded as EXPECTED.md records into database A, imported, written as the
// target's create script, run into database B with the client stopping at
// its first error, and the two databases compared through the engine's own
// catalogue object by object (and their imports as well). Each
// schema's difference list is printed; a difference not listed with its
// reason in corpus_round_trip_expected.txt (what the target cannot express)
// or corpus_round_trip_open_faults.txt (faults not yet mended) fails.
//
// One file on one engine, as a person runs it:
//   VARLO_ROUNDTRIP_ENGINE=postgresql|sqlite VARLO_ROUNDTRIP_FILE=schema.sql \
//     bash ../tests/with-db-servers.sh bin/test_drivers --gtest_filter='CorpusRoundTripOneFile.*'
// (scripts/round-trip.sh does that).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <set>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/interbase/zInterBaseDriver.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zDataDictionary.h"
#include "zCorpusSources.h"
#include "zFbTestServer.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zRoundTripEngines.h"
#include "zRoundTripHarness.h"
#include "zSampleScripts.h"
#include "zSettledModel.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

std::string ParamName(const ::testing::TestParamInfo<TCorpusSource>& info) { return CorpusTestName(info.param); }

bool CorpusThere(const TCorpusSource& source) { return fs::is_directory(CorpusSourceDir(source)); }

void Judge(const std::string& name, const TRoundTripOutcome& outcome) {
  JudgeOutcome(name, outcome, ExpectedDifferencesFile(), OpenFaultsFile());
}

class CorpusRoundTripOnPostgreSQL : public TPgServerTest, public ::testing::WithParamInterface<TCorpusSource> {};

class CorpusRoundTripOnSQLite : public ::testing::TestWithParam<TCorpusSource> {};

class CorpusRoundTripOnMariaDB : public TMyServerTest, public ::testing::WithParamInterface<TCorpusSource> {};

class CorpusRoundTripOnFirebird : public TFbServerTest, public ::testing::WithParamInterface<TCorpusSource> {};

}  // namespace

TEST_P(CorpusRoundTripOnPostgreSQL, KeepsEveryObject) {
  const TCorpusSource& source = GetParam();
  if (!CorpusThere(source)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << RealCorpusDir();
    GTEST_SKIP() << "no real-schema corpus at " << RealCorpusDir() << "; this test needs it";
  }
  const fs::path work = MakeTestTempDir();
  TPgRoundTrip engine(Server, CorpusTestName(source), work);
  const TClientRun load = RunPsql(Server, engine.DatabaseA(), LoadFiles(source, work), false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  Judge("postgresql/" + CorpusSourceName(source), RunRoundTrip(engine, work));
}

INSTANTIATE_TEST_SUITE_P(RealSchemas, CorpusRoundTripOnPostgreSQL, ::testing::ValuesIn(PostgreSQLCorpusSources()),
                         ParamName);
INSTANTIATE_TEST_SUITE_P(SampleSchemas, CorpusRoundTripOnPostgreSQL, ::testing::ValuesIn(SamplePostgreSQLSources()),
                         ParamName);

namespace {
using CorpusRoundTripOnPostgreSQLAsAdministrator = TPgServerTest;
}  // namespace

// Loaded, imported and run by the administrator: its extensions and its
// C-language function are a superuser's, in A as in B. It is the largest
// schema of the corpus (about 5,400 objects, some seconds).
TEST_F(CorpusRoundTripOnPostgreSQLAsAdministrator, MusicBrainzKeepsEveryObject) {
  const TCorpusSource& source = MusicBrainzCorpusSource();
  if (!CorpusThere(source)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << RealCorpusDir();
    GTEST_SKIP() << "no real-schema corpus at " << RealCorpusDir() << "; this test needs it";
  }
  const TPgTestServer administrator = PgAdministrator(Server);
  const fs::path work = MakeTestTempDir();
  TPgRoundTrip engine(administrator, source.Folder, work);
  const TClientRun load = RunPsql(administrator, engine.DatabaseA(), LoadFiles(source, work), false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  Judge("postgresql/" + CorpusSourceName(source), RunRoundTrip(engine, work));
}

TEST_P(CorpusRoundTripOnSQLite, KeepsEveryObject) {
  const TCorpusSource& source = GetParam();
  if (!CorpusThere(source)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << RealCorpusDir();
    GTEST_SKIP() << "no real-schema corpus at " << RealCorpusDir() << "; this test needs it";
  }
  const fs::path work = MakeTestTempDir();
  TSqliteRoundTrip engine(work);
  const TClientRun load = RunSqlite3(engine.DatabaseA(), LoadFiles(source, work), false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  Judge("sqlite/" + CorpusSourceName(source), RunRoundTrip(engine, work));
}

INSTANTIATE_TEST_SUITE_P(RealSchemas, CorpusRoundTripOnSQLite, ::testing::ValuesIn(SQLiteCorpusSources()), ParamName);
INSTANTIATE_TEST_SUITE_P(SampleSchemas, CorpusRoundTripOnSQLite, ::testing::ValuesIn(SampleSQLiteSources()), ParamName);
INSTANTIATE_TEST_SUITE_P(MoreRealSchemas, CorpusRoundTripOnSQLite, ::testing::ValuesIn(MoreSQLiteRoundTripSources()),
                         ParamName);

TEST_P(CorpusRoundTripOnMariaDB, KeepsEveryObject) {
  const TCorpusSource& source = GetParam();
  if (!CorpusThere(source)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << RealCorpusDir();
    GTEST_SKIP() << "no real-schema corpus at " << RealCorpusDir() << "; this test needs it";
  }
  const fs::path work = MakeTestTempDir();
  TMyRoundTrip engine(Server, CorpusTestName(source), work);
  const TClientRun load = RunMariadb(Server, engine.DatabaseA(), LoadFiles(source, work), false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  Judge("mariadb/" + CorpusSourceName(source), RunRoundTrip(engine, work));
}

INSTANTIATE_TEST_SUITE_P(RealSchemas, CorpusRoundTripOnMariaDB, ::testing::ValuesIn(MariaDBCorpusSources()), ParamName);
INSTANTIATE_TEST_SUITE_P(SampleSchemas, CorpusRoundTripOnMariaDB, ::testing::ValuesIn(SampleMariaDBSources()),
                         ParamName);
INSTANTIATE_TEST_SUITE_P(MoreRealSchemas, CorpusRoundTripOnMariaDB, ::testing::ValuesIn(MoreMariaDBRoundTripSources()),
                         ParamName);

TEST_P(CorpusRoundTripOnFirebird, KeepsEveryObject) {
  const TCorpusSource& source = GetParam();
  if (!CorpusThere(source)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << RealCorpusDir();
    GTEST_SKIP() << "no real-schema corpus at " << RealCorpusDir() << "; this test needs it";
  }
  const fs::path work = MakeTestTempDir();
  TFbRoundTrip engine(Server, CorpusTestName(source), work);
  const TClientRun load = RunIsql(Server, engine.DatabaseA(), LoadFiles(source, work), false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  Judge("firebird/" + CorpusSourceName(source), RunRoundTrip(engine, work));
}

INSTANTIATE_TEST_SUITE_P(RealSchemas, CorpusRoundTripOnFirebird, ::testing::ValuesIn(FirebirdCorpusSources()),
                         ParamName);

namespace {
using CorpusRoundTripOneFile = TPgServerTest;
}  // namespace

// The harness on one file a person names; skipped unless named.
TEST(CorpusRoundTripOneFileOnSQLite, Run) {
  std::string engineName, file;
  if (!ReadEnvironmentText("VARLO_ROUNDTRIP_ENGINE", engineName) || engineName != "sqlite" ||
      !ReadEnvironmentText("VARLO_ROUNDTRIP_FILE", file))
    GTEST_SKIP() << "VARLO_ROUNDTRIP_ENGINE=sqlite and VARLO_ROUNDTRIP_FILE name the file to run";
  const fs::path work = MakeTestTempDir();
  TSqliteRoundTrip engine(work);
  const TClientRun load = RunSqlite3(engine.DatabaseA(), {fs::absolute(file)}, false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  Judge("sqlite/" + fs::path(file).filename().string(), RunRoundTrip(engine, work));
}

TEST_F(CorpusRoundTripOneFile, OnPostgreSQL) {
  std::string engineName, file;
  if (!ReadEnvironmentText("VARLO_ROUNDTRIP_ENGINE", engineName) || engineName != "postgresql" ||
      !ReadEnvironmentText("VARLO_ROUNDTRIP_FILE", file))
    GTEST_SKIP() << "VARLO_ROUNDTRIP_ENGINE=postgresql and VARLO_ROUNDTRIP_FILE name the file to run";
  const fs::path work = MakeTestTempDir();
  TPgRoundTrip engine(Server, "one_file", work);
  const TClientRun load = RunPsql(Server, engine.DatabaseA(), {fs::absolute(file)}, false, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  Judge("postgresql/" + fs::path(file).filename().string(), RunRoundTrip(engine, work));
}

namespace {
using CatalogueDescriptionOnPostgreSQL = TPgServerTest;

TCatalogueDescription LoadedAndDescribed(const TPgTestServer& server, const std::string& name, const std::string& sql,
                                         const fs::path& work) {
  TPgScratchDatabase database(server, name);
  WriteBytes(work / (name + ".sql"), sql);
  const TClientRun run = RunPsql(server, database.Name(), {work / (name + ".sql")}, true, work);
  EXPECT_TRUE(run.Ran) << run.Output;
  return DescribePgDatabase(server, database.Name());
}

}  // namespace

// The harness's judge: one schema written two ways is described alike (the
// names the server gave unnamed constraints and indexes do not count), and
// what an import would lose on the way (a zone, an expression, serial
// numbering) shows on the objects that lost it and on no other.
TEST_F(CatalogueDescriptionOnPostgreSQL, SeesWhatChangedAndNothingElse) {
  const fs::path work = MakeTestTempDir();
  const TCatalogueDescription source = LoadedAndDescribed(
      Server, "desc_source",
      "CREATE TABLE t (id serial PRIMARY KEY, at timestamptz, email text CHECK (email <> ''));\n"
      "CREATE INDEX ON t (lower(email));\nCOMMENT ON TABLE t IS 'people';\n",
      work);
  const TCatalogueDescription same = LoadedAndDescribed(
      Server, "desc_same",
      "CREATE TABLE t (id serial, at timestamp with time zone, email text,\n"
      "  CONSTRAINT t_pkey PRIMARY KEY (id), CONSTRAINT t_email_check CHECK (email <> ''));\n"
      "CREATE INDEX t_lower_idx ON t USING btree (lower(email));\nCOMMENT ON TABLE t IS 'people';\n",
      work);
  const TCatalogueDescription lost = LoadedAndDescribed(
      Server, "desc_lost",
      "CREATE TABLE t (id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, at timestamp, "
      "email text CHECK (email <> ''));\nCREATE INDEX ON t (email);\nCOMMENT ON TABLE t IS 'people';\n",
      work);
  EXPECT_EQ(CatalogueText(source), CatalogueText(same));
  std::set<std::string> changed;
  for (const TObjectDifference& d : CompareDescriptions(source, lost)) changed.insert(d.Object);
  EXPECT_EQ(changed, (std::set<std::string>{"column public.t.at", "column public.t.id",
                                            "index public.t CREATE INDEX ON public.t USING btree (email)",
                                            "index public.t CREATE INDEX ON public.t USING btree (lower(email))",
                                            "sequence public.t_id_seq"}))
      << CatalogueText(source) << "\n" << CatalogueText(lost);
}
