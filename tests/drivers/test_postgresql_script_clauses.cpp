// PostgreSQL clauses the script import once dropped or misread, one table
// of cases per rule: each script is loaded by psql into one database and
// imported by our script import, whose create script runs into a second
// one; the server's catalogues of the two agree and the import writes no
// Error. A repro file of the shared folder beside the project joins its
// table where it is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "zPgScriptCases.h"
#include "zPgTestServer.h"
#include "zRoundTripEngines.h"
#include "zRoundTripHarness.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

struct TClauseCase {
  std::string What;  // also the databases' names: lower case and "_"
  std::string Script;
  TStringList CreateHolds;  // texts the create script holds
};

// The small scripts of faults found on real schemas, kept beside the project
// (VARLO_REPROS_DIR where it is elsewhere); absent from a user's clone.
fs::path ReproFile(const std::string& name) {
  const char* dir = std::getenv("VARLO_REPROS_DIR");
  const fs::path base =
      dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(SourceDir()).parent_path() / "shared" / "repros";
  return base / "import" / name;
}

// The cases, after the repro files that are there; under CI a missing one
// fails.
std::vector<TClauseCase> WithRepros(const std::vector<std::string>& files, std::vector<TClauseCase> cases) {
  std::vector<TClauseCase> repros;
  for (const std::string& file : files) {
    const fs::path path = ReproFile(file);
    std::error_code error;
    if (fs::is_regular_file(path, error))
      repros.push_back({"repro_" + file.substr(0, file.find('-')), ReadBytes(path), {}});
    else if (RunningInCI())
      ADD_FAILURE() << "the repro file " << path << " is missing";
    else
      std::cout << "no repro file " << path << ": its case is left out\n";
  }
  repros.insert(repros.end(), cases.begin(), cases.end());
  return repros;
}

class PostgreSQLScriptClauses : public TPgServerTest {
protected:
  void ExpectKept(const std::vector<TClauseCase>& cases) {
    for (const TClauseCase& c : cases) {
      SCOPED_TRACE(c.What);
      const fs::path work = MakeTestTempDir();
      TPgRoundTrip engine(Server, "cl_" + c.What, work);
      WriteBytes(work / "script.sql", c.Script);
      const std::vector<fs::path> files = {work / "script.sql"};
      const TClientRun load = RunPsql(Server, engine.DatabaseA(), files, true, work);
      ASSERT_TRUE(load.Ran) << load.Output;
      const TRoundTripOutcome outcome = RunRoundTrip(engine, work, &files);
      for (const std::string& error : outcome.Errors) ADD_FAILURE() << error;
      for (const TObjectDifference& d : outcome.Differences) ADD_FAILURE() << d.Object << ": " << d.Detail;
      EXPECT_GT(outcome.CatalogueObjectsA, 0);
      for (const std::string& text : c.CreateHolds) EXPECT_NE(outcome.Script.find(text), std::string::npos) << text;
      if (HasFailure()) std::cout << "create script of " << c.What << ":\n" << outcome.Script << "\n";
      fs::remove_all(work);
    }
  }
};

}  // namespace

// LIKE gives the table the source's columns where it stands, and what each
// INCLUDING part names as the server copies it: checks by their names, keys
// and indexes named after the new table, never a foreign key.
TEST_F(PostgreSQLScriptClauses, LikeCopiesTheColumnsAndTheIncludedParts) {
  const std::string source =
      "CREATE TABLE owner (id int PRIMARY KEY);\n"
      "CREATE TABLE src (\n"
      "  id serial PRIMARY KEY,\n"
      "  code text NOT NULL DEFAULT 'x' CONSTRAINT code_len CHECK (length(code) < 9),\n"
      "  n int GENERATED ALWAYS AS IDENTITY (START WITH 5 MAXVALUE 99),\n"
      "  twice int GENERATED ALWAYS AS (n * 2) STORED,\n"
      "  note varchar(20) COLLATE \"C\",\n"
      "  owner_id int REFERENCES owner,\n"
      "  CONSTRAINT src_u UNIQUE (code, note),\n"
      "  CHECK (n > 0));\n"
      "COMMENT ON COLUMN src.code IS 'the code';\n"
      "CREATE INDEX src_note_ix ON src (note DESC);\n"
      "COMMENT ON INDEX src_note_ix IS 'by note';\n"
      "CREATE STATISTICS src_st (ndistinct) ON code, note FROM src;\n";
  ExpectKept(WithRepros(
      {"s01-pg-create-table-like.postgresql9.sql"},
      {{"like_plain", source + "CREATE TABLE plain (LIKE src);\n", {"CREATE TABLE \"plain\""}},
       {"like_all_between_columns", source + "CREATE TABLE everything (pre int, LIKE src INCLUDING ALL, post int);\n", {}},
       {"like_some_parts",
        source + "CREATE TABLE part (LIKE src INCLUDING DEFAULTS INCLUDING CONSTRAINTS INCLUDING GENERATED EXCLUDING "
                 "COMMENTS);\n",
        {}},
       {"like_all_but", source + "CREATE TABLE allbut (LIKE public.src INCLUDING ALL EXCLUDING INDEXES EXCLUDING IDENTITY);\n",
        {}},
       {"like_identity_and_statistics",
        source + "CREATE TABLE twin (LIKE src INCLUDING IDENTITY INCLUDING STATISTICS INCLUDING INDEXES);\n", {}}}));
}

// A foreign key's action is the key's: SET DEFAULT is no default of the
// column, and SET NULL (c) / SET DEFAULT (c) set only the columns named.
TEST_F(PostgreSQLScriptClauses, KeyActionsKeepTheirColumnsAndGiveNoDefault) {
  const std::string parent = "CREATE TABLE p (a int, b int, PRIMARY KEY (a, b), UNIQUE (a));\n";
  ExpectKept(WithRepros(
      {"h09-pg-references-on-delete-set-default.postgresql9.sql", "s03-pg-fk-set-null-columns.postgresql9.sql"},
      {{"set_default_deferrable",
        parent + "CREATE TABLE c (x int DEFAULT 0 REFERENCES p (a) ON DELETE SET DEFAULT DEFERRABLE INITIALLY DEFERRED,\n"
                 "  y int REFERENCES p (a) ON UPDATE SET DEFAULT ON DELETE SET NULL NOT DEFERRABLE, z int);\n",
        {}},
       {"set_null_columns",
        parent + "CREATE TABLE c (x int, y int DEFAULT 3,\n"
                 "  CONSTRAINT c_xy FOREIGN KEY (x, y) REFERENCES p ON DELETE SET NULL (y) ON UPDATE CASCADE);\n"
                 "CREATE TABLE d (x int DEFAULT 1, y int DEFAULT 2);\n"
                 "ALTER TABLE ONLY d ADD CONSTRAINT d_xy FOREIGN KEY (x, y) REFERENCES p (a, b) ON DELETE SET DEFAULT (x, y);\n",
        {"ON DELETE SET NULL (y)", "ON DELETE SET DEFAULT (x, y)"}}}));
}

// Each named clause of a column is named by the CONSTRAINT before it, and a
// check's IS NOT NULL makes no column NOT NULL.
TEST_F(PostgreSQLScriptClauses, NamedColumnClausesKeepTheirOwnNames) {
  ExpectKept(WithRepros(
      {"s06-named-column-check.postgresql9.sql", "h06-fb-column-constraint-name-after-references.firebird3.sql"},
      {{"several_named_clauses",
        "CREATE TABLE p (id int PRIMARY KEY);\n"
        "CREATE TABLE t (id int CONSTRAINT t_id_pk PRIMARY KEY CONSTRAINT t_id_pos CHECK (id > 0),\n"
        "  code text CONSTRAINT code_nn NOT NULL CONSTRAINT code_u UNIQUE,\n"
        "  ref int CONSTRAINT ref_fk REFERENCES p (id) ON DELETE CASCADE CONSTRAINT ref_chk CHECK (ref IS NOT NULL OR code = ''),\n"
        "  d int DEFAULT NULL NOT NULL, e int CHECK (e IS NOT NULL));\n",
        {"CONSTRAINT \"ref_fk\" FOREIGN KEY", "CONSTRAINT \"ref_chk\" CHECK"}}}));
}

// A domain keeps every check, each by its name (or the server's), those an
// ALTER DOMAIN adds among them.
TEST_F(PostgreSQLScriptClauses, DomainsKeepEveryCheckByName) {
  ExpectKept(WithRepros(
      {},
      {{"domain_checks",
        "CREATE DOMAIN code AS text NOT NULL CONSTRAINT code_len CHECK (length(VALUE) < 5) CHECK (VALUE <> '');\n"
        "ALTER DOMAIN code ADD CONSTRAINT code_upper CHECK (VALUE = upper(VALUE));\n"
        "CREATE DOMAIN plain AS int CHECK (VALUE > 0);\nALTER DOMAIN plain ADD CHECK (VALUE < 10);\n"
        "CREATE DOMAIN later AS int;\nALTER DOMAIN later ADD CONSTRAINT later_pos CHECK (VALUE > 0);\n"
        "CREATE TABLE t (c code, p plain, l later);\n",
        {"CONSTRAINT \"code_len\" CHECK (length(VALUE) < 5) CHECK (VALUE <> '') CONSTRAINT code_upper CHECK"}}}));
}

// An identity's sequence options come back with it, also those ALTER COLUMN
// adds or changes afterwards.
TEST_F(PostgreSQLScriptClauses, IdentityOptionsComeBack) {
  ExpectKept(WithRepros(
      {"s05-pg-identity-options.postgresql9.sql"},
      {{"identity_options",
        "CREATE TABLE t (a int GENERATED BY DEFAULT AS IDENTITY (INCREMENT BY -1 MINVALUE -100 MAXVALUE -1 START WITH -1 "
        "NO CYCLE CACHE 5),\n  b bigint GENERATED ALWAYS AS IDENTITY, c int GENERATED ALWAYS AS IDENTITY, d int NOT NULL);\n"
        "ALTER TABLE t ALTER COLUMN a SET MINVALUE -50 SET CYCLE;\n"
        "ALTER TABLE ONLY t ALTER b SET GENERATED BY DEFAULT SET INCREMENT BY 3 RESTART;\n"
        "ALTER TABLE t ALTER COLUMN c DROP IDENTITY;\n"
        "ALTER TABLE t ALTER COLUMN d ADD GENERATED BY DEFAULT AS IDENTITY (SEQUENCE NAME t_d_numbers CACHE 10);\n",
        {"MINVALUE -50 MAXVALUE -1 CYCLE CACHE 5", "SEQUENCE NAME t_d_numbers CACHE 10"}}}));
}

// Statistics objects, and comments on indexes and constraints, the model
// has no property for: made again after what they belong to.
TEST_F(PostgreSQLScriptClauses, StatisticsAndCommentsOnIndexesAndConstraintsComeBack) {
  ExpectKept(WithRepros(
      {"s04-pg-statistics-constraint-comment.postgresql9.sql", "h08-pg-comment-on-index.postgresql9.sql"},
      {{"statistics_and_comments",
        "CREATE SCHEMA side;\n"
        "CREATE TABLE p (id int PRIMARY KEY);\n"
        "CREATE TABLE t (id int PRIMARY KEY, a int CHECK (a > 0), b int, code text UNIQUE, pid int REFERENCES p,\n"
        "  CONSTRAINT t_b_small CHECK (b < 100));\n"
        "CREATE TABLE side.s (x int, y int);\n"
        "CREATE STATISTICS IF NOT EXISTS t_ab (dependencies) ON a, b FROM t;\n"
        "CREATE STATISTICS t_exprs ON (a + b), a FROM public.t;\n"
        "CREATE STATISTICS side.s_xy ON x, y FROM side.s;\n"
        "COMMENT ON STATISTICS t_ab IS 'a and b go together';\n"
        "SET search_path = side, public;\nCREATE STATISTICS s_yx (mcv) ON y, x FROM s;\nRESET search_path;\n"
        "CREATE INDEX t_b_ix ON t (b);\nCOMMENT ON INDEX public.t_b_ix IS 'by b';\n"
        "CREATE INDEX s_x_ix ON side.s (x);\nCOMMENT ON INDEX side.s_x_ix IS 'it''s x';\n"
        "COMMENT ON CONSTRAINT t_pkey ON t IS 'the key';\nCOMMENT ON CONSTRAINT t_a_check ON t IS 'positive';\n"
        "COMMENT ON CONSTRAINT t_b_small ON public.t IS 'small';\nCOMMENT ON CONSTRAINT t_code_key ON t IS 'one each';\n"
        "COMMENT ON CONSTRAINT t_pid_fkey ON t IS 'the parent';\n",
        {"COMMENT ON CONSTRAINT \"t_pid_fkey\" ON \"t\" IS 'the parent';"}}}));
}

// What the model cannot take is named by a Warning, never passed over.
TEST(PostgreSQLScriptClausesOffline, WhatCannotBeKeptIsNamed) {
  const struct {
    const char* Script;
    const char* Line;
  } cases[] = {
      {"CREATE TABLE t (LIKE elsewhere INCLUDING ALL, a int);\n",
       "not imported: LIKE \"elsewhere\" of table \"t\": the model holds no such table, so the columns it gives are "
       "missing."},
      {"CREATE STATISTICS s ON a, b FROM nowhere;\n",
       "not imported: CREATE STATISTICS s ON a, b FROM nowhere: the model holds no table \"nowhere\" to keep it with."},
      {"CREATE TABLE t (a int);\nCOMMENT ON INDEX t_a_ix IS 'x';\n",
       "not imported: COMMENT ON INDEX t_a_ix: the model has no such index."},
      {"CREATE TABLE t (a int);\nCOMMENT ON CONSTRAINT t_a_check ON t IS 'x';\n",
       "not imported: COMMENT ON CONSTRAINT t_a_check: the model has no such constraint."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    const TPgScriptImport run = ImportPgScript(c.Script);
    EXPECT_TRUE(std::any_of(run.Messages.begin(), run.Messages.end(),
                            [&](const std::string& line) { return line.find(c.Line) != std::string::npos; }))
        << JoinLines(run.Messages, false);
  }
}
