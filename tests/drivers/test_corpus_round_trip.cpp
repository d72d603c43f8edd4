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
#include "zRoundTripHarness.h"
#include "zSampleScripts.h"
#include "zSettledModel.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

// The statements an import's messages ask the user to run before the
// create script (what the model cannot hold), collected when asked for.
constexpr std::string_view kRunBefore = "before the create script runs: ";

void ImportInto(TVELDataDictionary& model, const TVELSettingsList& parameters, std::vector<std::string>& errors,
                const std::string& which, std::vector<std::string>* runBefore = nullptr) {
  TStringList messages;
  try {
    ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
  } catch (const std::exception& e) {
    errors.push_back("import " + which + " raised: " + e.what());
  }
  // The import leaves the model as reading its saved text would: nothing
  // changes at the first save and reopen.
  if (const std::string unsettled = UnsettledLine(model); !unsettled.empty())
    errors.push_back("import " + which + " is not what reading its text makes of it: " + unsettled);
  for (const std::string& line : messages) {
    if (line.starts_with("Error")) errors.push_back("import " + which + ": " + line);
    if (const std::size_t at = line.find(kRunBefore); runBefore != nullptr && at != std::string::npos)
      runBefore->push_back(line.substr(at + kRunBefore.size()));
  }
}

// The first line psql or sqlite3 complains with.
std::string FirstComplaint(const std::string& output) {
  for (const std::string& line : SplitLines(output))
    if (line.find("ERROR") != std::string::npos || line.find("Error") != std::string::npos ||
        line.find("error") != std::string::npos)
      return line;
  return output.substr(0, 400);
}

class TPgRoundTrip : public TRoundTripEngine {
public:
  TPgRoundTrip(const TPgTestServer& server, const std::string& name, const fs::path& work)
      : server_(server), a_(server, "rt_a_" + name), b_(server, "rt_b_" + name), work_(work) {}
  std::string Target() const override { return "postgresql9"; }
  const std::string& DatabaseA() const { return a_.Name(); }
  void Import(const std::string& which, TVELDataDictionary& model, std::vector<std::string>& errors) override {
    TPostgreSQLConnection connection;
    connection.Parameters.SetValue("Host", server_.Host);
    connection.Parameters.SetValue("Port", server_.Port);
    connection.Parameters.SetValue("DatabaseName", which == "a" ? a_.Name() : b_.Name());
    connection.Parameters.SetValue("UserName", server_.User);
    connection.Parameters.SetValue("Password", server_.Password);
    TVELSettingsList parameters;
    parameters.Assign(connection.Parameters);
    if (which == "a") runBefore_.clear();
    ImportInto(model, parameters, errors, which, which == "a" ? &runBefore_ : nullptr);
  }
  std::string RunScript(const fs::path& script) override {
    // Extensions are the server's, not the model's: B gets those A has, as
    // an administrator would install them before running a script, and what
    // the import of A asked to be made first (its collations).
    TPostgreSQLConnection a;
    a.Parameters.SetValue("Host", server_.Host);
    a.Parameters.SetValue("Port", server_.Port);
    a.Parameters.SetValue("DatabaseName", a_.Name());
    a.Parameters.SetValue("UserName", server_.User);
    a.Parameters.SetValue("Password", server_.Password);
    a.Connect();
    const std::string extensions = FirstColumnOf(a, "SELECT extname FROM pg_extension WHERE extname <> 'plpgsql'");
    a.Disconnect();
    std::string prelude;
    TStringList names;
    SplitString(extensions, names, ",");
    for (const std::string& name : names)
      if (!name.empty()) prelude += "CREATE EXTENSION IF NOT EXISTS \"" + name + "\";\n";
    for (const std::string& statement : runBefore_) prelude += statement + "\n";
    std::vector<fs::path> files;
    if (!prelude.empty()) {
      WriteBytes(work_ / "extensions.sql", prelude);
      files.push_back(work_ / "extensions.sql");
    }
    files.push_back(script);
    const TClientRun run = RunPsql(server_, b_.Name(), files, true, work_);
    return run.Ran ? "" : FirstComplaint(run.Output);
  }
  TCatalogueDescription Describe(const std::string& which) override {
    return DescribePgDatabase(server_, which == "a" ? a_.Name() : b_.Name());
  }

private:
  TPgTestServer server_;
  TPgScratchDatabase a_, b_;
  fs::path work_;
  std::vector<std::string> runBefore_;
};

class TMyRoundTrip : public TRoundTripEngine {
public:
  TMyRoundTrip(const TMyTestServer& server, const std::string& name, const fs::path& work)
      : server_(server), a_(server, "rt_a_" + name), b_(server, "rt_b_" + name), work_(work) {}
  std::string Target() const override { return "mysql8"; }
  const std::string& DatabaseA() const { return a_.Name(); }
  void Import(const std::string& which, TVELDataDictionary& model, std::vector<std::string>& errors) override {
    TMySQLConnection connection;
    connection.Parameters.SetValue("Host", server_.Host);
    connection.Parameters.SetValue("Port", server_.Port);
    connection.Parameters.SetValue("DatabaseName", which == "a" ? a_.Name() : b_.Name());
    connection.Parameters.SetValue("UserName", server_.User);
    connection.Parameters.SetValue("Password", server_.Password);
    TVELSettingsList parameters;
    parameters.Assign(connection.Parameters);
    if (which == "a") runBefore_.clear();
    ImportInto(model, parameters, errors, which, which == "a" ? &runBefore_ : nullptr);
  }
  std::string RunScript(const fs::path& script) override {
    // What the import of A asked to be made first (MariaDB's sequences).
    std::vector<fs::path> files;
    if (!runBefore_.empty()) {
      std::string prelude;
      for (const std::string& statement : runBefore_) prelude += statement + "\n";
      WriteBytes(work_ / "before.sql", prelude);
      files.push_back(work_ / "before.sql");
    }
    files.push_back(script);
    const TClientRun run = RunMariadb(server_, b_.Name(), files, true, work_);
    return run.Ran ? "" : FirstComplaint(run.Output);
  }
  TCatalogueDescription Describe(const std::string& which) override {
    return DescribeMyDatabase(server_, which == "a" ? a_.Name() : b_.Name());
  }

private:
  TMyTestServer server_;
  TMyScratchDatabase a_, b_;
  fs::path work_;
  std::vector<std::string> runBefore_;
};

class TFbRoundTrip : public TRoundTripEngine {
public:
  TFbRoundTrip(const TFbTestServer& server, const std::string& name, const fs::path& work)
      : server_(server), a_(server, "rt_a_" + name), b_(server, "rt_b_" + name), work_(work) {}
  std::string Target() const override { return "firebird3"; }
  const std::string& DatabaseA() const { return a_.Name(); }
  void Import(const std::string& which, TVELDataDictionary& model, std::vector<std::string>& errors) override {
    TVELSettingsList parameters;
    parameters.SetValue("DatabaseName", which == "a" ? a_.Name() : b_.Name());
    parameters.SetValue("UserName", server_.User);
    parameters.SetValue("Password", server_.Password);
    ImportInto(model, parameters, errors, which);
  }
  std::string RunScript(const fs::path& script) override {
    const TClientRun run = RunIsql(server_, b_.Name(), {script}, true, work_);
    return run.Ran ? "" : FirstComplaint(run.Output);
  }
  TCatalogueDescription Describe(const std::string& which) override {
    return DescribeFbDatabase(server_, which == "a" ? a_.Name() : b_.Name());
  }

private:
  TFbTestServer server_;
  TFbScratchDatabase a_, b_;
  fs::path work_;
};

class TSqliteRoundTrip : public TRoundTripEngine {
public:
  explicit TSqliteRoundTrip(const fs::path& work) : work_(work) {}
  std::string Target() const override { return "sqlite3"; }
  fs::path DatabaseA() const { return work_ / "a.db"; }
  void Import(const std::string& which, TVELDataDictionary& model, std::vector<std::string>& errors) override {
    TVELSettingsList parameters;
    parameters.SetValue("databasefile", (work_ / (which + ".db")).string());
    ImportInto(model, parameters, errors, which);
  }
  std::string RunScript(const fs::path& script) override {
    const TClientRun run = RunSqlite3(work_ / "b.db", {script}, true, work_);
    return run.Ran ? "" : FirstComplaint(run.Output);
  }
  TCatalogueDescription Describe(const std::string& which) override {
    return DescribeSqliteDatabase(work_ / (which + ".db"));
  }

private:
  fs::path work_;
};

std::string ParamName(const ::testing::TestParamInfo<TCorpusSource>& info) { return CorpusTestName(info.param); }

bool CorpusThere(const TCorpusSource& source) { return fs::is_directory(CorpusSourceDir(source)); }

// Prints the list and fails on each error and each difference the file does
// not list, and on each entry of the schema that no longer shows.
void Judge(const std::string& name, const TRoundTripOutcome& outcome) {
  const auto expected = ReadExpectedDifferences(ExpectedDifferencesFile());
  const auto openFaults = ReadExpectedDifferences(OpenFaultsFile());
  std::cout << FormatOutcome(name, outcome, expected, openFaults);
  for (const std::string& error : outcome.Errors) ADD_FAILURE() << name << ": " << error;
  std::set<std::string> seen;
  for (const TObjectDifference& d : outcome.Differences) {
    seen.insert(d.Object);
    if (!expected.contains({name, d.Object}) && !openFaults.contains({name, d.Object}))
      ADD_FAILURE() << name << ": " << d.Object << ": " << d.Detail;
  }
  for (const auto* listed : {&expected, &openFaults})
    for (const auto& [key, reason] : *listed)
      if (key.first == name && !seen.contains(key.second))
        ADD_FAILURE() << name << ": " << key.second << " is listed but kept now: take its line out";
  // The script stays for a person to read beside the test's output.
  std::string file = name;
  std::replace(file.begin(), file.end(), '/', '-');
  const fs::path kept = fs::current_path() / "roundtrip" / (file + ".sql");
  fs::create_directories(kept.parent_path());
  WriteBytes(kept, outcome.Script);
  std::cout << "  create script: " << kept.string() << "\n";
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
