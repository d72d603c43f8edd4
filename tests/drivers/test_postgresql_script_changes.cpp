// PostgreSQL scripts that change what they made (ALTER ... TYPE, RENAME,
// DROP CONSTRAINT by the server's own name), that carry pg_dump's data, or
// that make routines which tables use: psql loads each into one database,
// our import's create script goes into another, and the server's catalogues
// of the two must agree. What the import cannot apply, a Warning names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "zPgScriptCases.h"
#include "zPgTestServer.h"
#include "zRoundTripEngines.h"
#include "zRoundTripHarness.h"
#include "zTestHelpers.h"

namespace {

namespace fs = std::filesystem;

// Runs small PostgreSQL scripts through psql and through the import, and requires the server to
// describe both results alike. Each server test is a table of cases handed one by one to
// ExpectSameCatalogue, which loads the script into the engine's first database, runs the round
// trip on the same file and reports each difference as a failure of its own. The last test needs
// no server: it imports scripts holding client variables and searches the messages for the warning
// that names them.
struct TChangeCase {
  const char* What;
  const char* Script;
};

class PostgreSQLScriptChanges : public TPgServerTest {
protected:
  // The case's What is both the trace text and part of the name given to the engine, so the cases
  // keep to lower-case letters and underscores and differ within a test.
  void ExpectSameCatalogue(const TChangeCase& c) {
    SCOPED_TRACE(c.What);
    const fs::path work = MakeTestTempDir();
    TPgRoundTrip engine(Server, std::string("chg_") + c.What, work);
    WriteBytes(work / "script.sql", c.Script);
    const std::vector<fs::path> files = {work / "script.sql"};
    const TClientRun load = RunPsql(Server, engine.DatabaseA(), files, true, work);
    // An ASSERT in a helper leaves only the helper: a script that psql cannot load fails its own
    // case, and the caller's loop goes on with the next.
    ASSERT_TRUE(load.Ran) << load.Output;
    // The round trip gets the very file psql has loaded, so both sides start from the same text.
    const TRoundTripOutcome outcome = RunRoundTrip(engine, work, &files);
    EXPECT_TRUE(outcome.Errors.empty()) << (outcome.Errors.empty() ? "" : outcome.Errors.front()) << "\n"
                                        << outcome.Script;
    for (const TObjectDifference& d : outcome.Differences) ADD_FAILURE() << d.Object << ": " << d.Detail;
    // Two empty catalogues would agree as well; this makes sure there was something to compare.
    EXPECT_GT(outcome.CatalogueObjectsA, 0);
    fs::remove_all(work);
  }
};

// True when at least one message holds the text anywhere in its line; an empty list gives false.
bool LogHolds(const TStringList& messages, std::string_view text) {
  return std::any_of(messages.begin(), messages.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace

TEST_F(PostgreSQLScriptChanges, AlteredColumnsTakeTheirNewTypesAndDefaults) {
  // The cases vary the spelling as well as the change: TYPE and SET DATA TYPE, ALTER with and
  // without COLUMN, ONLY, and several actions in one statement. In the second, qty keeps its
  // default 0 through the change to bigint and then takes 1, while label gets its type, collation
  // and default from a single statement.
  const TChangeCase cases[] = {
      {"type_and_default",
       "CREATE TABLE device (id serial PRIMARY KEY, zone_id int, token varchar(16), lane text NOT NULL DEFAULT 'main');\n"
       "ALTER TABLE device ALTER COLUMN zone_id TYPE BIGINT;\n"
       "ALTER TABLE device ALTER COLUMN token TYPE VARCHAR(32);\n"
       "ALTER TABLE device ALTER COLUMN lane DROP NOT NULL;\n"
       "ALTER TABLE device ALTER COLUMN lane DROP DEFAULT;\n"},
      {"set_data_type_using_collate",
       "CREATE TABLE item (id int PRIMARY KEY, price text, qty smallint DEFAULT 0, label varchar(10));\n"
       "ALTER TABLE item ALTER COLUMN price TYPE numeric(8,2) USING price::numeric;\n"
       "ALTER TABLE item ALTER COLUMN qty TYPE bigint, ALTER COLUMN id SET DATA TYPE bigint;\n"
       "ALTER TABLE ONLY item ALTER label TYPE text COLLATE \"C\", ALTER COLUMN label SET DEFAULT 'none';\n"
       "ALTER TABLE item ALTER COLUMN qty SET DEFAULT 1;\n"},
      {"array_and_timestamp_types",
       "CREATE TABLE ev (id int, at timestamp, tags varchar(5)[]);\n"
       "ALTER TABLE ev ALTER COLUMN at TYPE timestamp(3) with time zone, ALTER COLUMN tags TYPE text[];\n"},
  };
  for (const TChangeCase& c : cases) ExpectSameCatalogue(c);
}

TEST_F(PostgreSQLScriptChanges, RenamesAreApplied) {
  // A rename must reach what refers to the old name. In the first case the foreign key of r points
  // at a (x) and has to end at b (w), and it is renamed by r_a_x_fkey, a name the server made up
  // and the script never declares. The second does the same with p_pkey next to constraints the
  // script names itself. The third renames sequences, views, an index and a table, in a schema and
  // under quoted names with a blank.
  const TChangeCase cases[] = {
      {"table_column_constraint",
       "CREATE TABLE a (x int PRIMARY KEY, y int);\n"
       "CREATE TABLE r (id int PRIMARY KEY, a_x int REFERENCES a (x));\n"
       "ALTER TABLE a RENAME TO b;\n"
       "ALTER TABLE b RENAME COLUMN y TO z;\n"
       "ALTER TABLE IF EXISTS ONLY b RENAME x TO w;\n"
       "ALTER TABLE r RENAME CONSTRAINT r_a_x_fkey TO parent;\n"},
      {"named_constraint_and_key",
       "CREATE TABLE p (id int, code text, CONSTRAINT p_code_u UNIQUE (code), CONSTRAINT p_id_pos CHECK (id > 0));\n"
       "ALTER TABLE p ADD PRIMARY KEY (id);\n"
       "ALTER TABLE p RENAME CONSTRAINT p_pkey TO p_key_main;\n"
       "ALTER TABLE p RENAME CONSTRAINT p_code_u TO p_code_unique;\n"
       "ALTER TABLE p RENAME CONSTRAINT p_id_pos TO p_id_positive;\n"},
      {"sequence_view_index",
       "CREATE SCHEMA s;\nCREATE TABLE s.t (id int, n text);\nCREATE SEQUENCE s.t_seq;\n"
       "ALTER SEQUENCE s.t_seq RENAME TO t_numbers;\n"
       "CREATE VIEW s.t_view AS SELECT id, n FROM s.t;\nALTER VIEW s.t_view RENAME TO t_shown;\n"
       "CREATE OR REPLACE VIEW \"T v\"(a) AS SELECT 1;\nALTER VIEW IF EXISTS \"T v\" RENAME TO \"T w\";\n"
       "CREATE MATERIALIZED VIEW s.m AS SELECT 1 AS one;\nALTER MATERIALIZED VIEW s.m RENAME TO m2;\n"
       "CREATE INDEX t_n ON s.t (n);\nALTER INDEX s.t_n RENAME TO t_n_idx;\n"
       "CREATE TABLE s.lone (id int);\nALTER TABLE s.lone RENAME TO alone;\n"},
  };
  for (const TChangeCase& c : cases) ExpectSameCatalogue(c);
}

TEST_F(PostgreSQLScriptChanges, ConstraintsDropByTheNamesTheServerGaveThem) {
  // The import has to work out the server's names to find what is dropped. In keys_and_checks, n >
  // 0 is k_n_check and n > 1 is k_n_check1; n < m reads two columns, so it is plain k_check, and m
  // <> 7 is k_m_check. After the drops only n > 0 is left of the checks. In long_names the ending
  // _fkey and the joining underscore take 6 of 63 bytes, and the names of 44 and 41 bytes are cut
  // to 29 and 28.
  const TChangeCase cases[] = {
      {"foreign_key_replaced",
       "CREATE TABLE def4 (id int PRIMARY KEY);\nCREATE TABLE def6 (id int PRIMARY KEY);\n"
       "CREATE TABLE def_server (def_id int NOT NULL REFERENCES def6 (id) ON DELETE CASCADE, server_id int NOT NULL);\n"
       "ALTER TABLE def_server DROP CONSTRAINT def_server_def_id_fkey,\n"
       "  ADD CONSTRAINT def_server_def_id_fkey FOREIGN KEY (def_id) REFERENCES def4 (id) ON DELETE CASCADE;\n"},
      // Two checks on one column: the second is numbered.
      {"keys_and_checks",
       "CREATE TABLE k (a int NOT NULL, b int NOT NULL UNIQUE, n int CHECK (n > 0), m int,\n"
       "  PRIMARY KEY (a, b), UNIQUE (a, m), CHECK (n > 1), CHECK (n < m), CHECK (m <> 7));\n"
       "ALTER TABLE k DROP CONSTRAINT k_b_key, DROP CONSTRAINT k_a_m_key;\n"
       "ALTER TABLE k DROP CONSTRAINT k_n_check1;\nALTER TABLE k DROP CONSTRAINT k_check;\n"
       "ALTER TABLE ONLY k DROP CONSTRAINT IF EXISTS k_pkey;\nALTER TABLE k DROP CONSTRAINT k_m_check;\n"},
      // The table's and the column's names cut to fit 63 bytes.
      {"long_names",
       "CREATE TABLE parent_of_long (id int PRIMARY KEY);\n"
       "CREATE TABLE a_table_name_that_goes_on_and_on_for_a_while (\n"
       "  a_column_name_that_is_long_as_well_really int REFERENCES parent_of_long (id), other int);\n"
       "ALTER TABLE a_table_name_that_goes_on_and_on_for_a_while\n"
       "  DROP CONSTRAINT a_table_name_that_goes_on_and_a_column_name_that_is_long_a_fkey;\n"},
      {"column_check_dropped",
       "CREATE TABLE c (n int CHECK (n > 0), m int CONSTRAINT m_pos CHECK (m > 0));\n"
       "ALTER TABLE c DROP CONSTRAINT c_n_check, DROP CONSTRAINT m_pos;\n"},
  };
  for (const TChangeCase& c : cases) ExpectSameCatalogue(c);
}

TEST_F(PostgreSQLScriptChanges, CopyDataIsNoStatement) {
  // The data lines hold what would mislead a statement reader: a semicolon, apostrophes, a double
  // dash and a whole CREATE TABLE. Taken as a statement, the csv line would add a table phantom
  // that the server does not have. The table after_copy shows that reading resumes behind the line
  // that ends the data.
  const TChangeCase cases[] = {
      {"copy_text_and_csv",
       "CREATE TABLE history (step text PRIMARY KEY, note text);\n"
       "COPY history (step, note) FROM stdin;\n"
       "s1\tCreate the invoice table\n"
       "s2\tFunction to merge; two 'accounts' -- \"fast\"\n"
       "\\.\n"
       "COPY public.history (step, note) FROM STDIN WITH (FORMAT csv);\n"
       "s3,\"CREATE TABLE phantom (a int);\"\n"
       "\\.\n"
       "CREATE TABLE after_copy (id int);\n"},
  };
  for (const TChangeCase& c : cases) ExpectSameCatalogue(c);
}

TEST_F(PostgreSQLScriptChanges, DollarQuotedCommentsLoseTheirQuotes) {
  // The apostrophe in "it's" stands single inside $$ and needs doubling once the text is written
  // as an ordinary literal. In the column's comment a lone $ is part of the text, as only $c$
  // closes it.
  const TChangeCase cases[] = {
      {"comments",
       "CREATE TABLE t (a int);\nCOMMENT ON TABLE t IS $$it's the table$$;\n"
       "COMMENT ON COLUMN t.a IS $c$a \"quoted\" $ column$c$;\n"
       "CREATE VIEW v AS SELECT a FROM t;\nCOMMENT ON VIEW v IS $$the view$$;\n"},
  };
  for (const TChangeCase& c : cases) ExpectSameCatalogue(c);
}

TEST_F(PostgreSQLScriptChanges, SequencesNamedThroughTheSearchPath) {
  // The names carry no schema, so they belong to the first one on the search path, and the
  // sequence inside nextval has to be found there too. In the first case the sequence is owned by
  // the column it numbers; in the second it belongs to no column and serves two tables, once with
  // the regclass cast and once without.
  const TChangeCase cases[] = {
      {"owned_sequence_default",
       "CREATE SCHEMA shop;\nSET search_path = shop, pg_catalog;\n"
       "CREATE TABLE client (id bigint NOT NULL, name text);\n"
       "CREATE SEQUENCE client_id_seq START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;\n"
       "ALTER SEQUENCE client_id_seq OWNED BY client.id;\n"
       "ALTER TABLE ONLY client ALTER COLUMN id SET DEFAULT nextval('client_id_seq'::regclass);\n"},
      {"free_sequence_default",
       "CREATE SCHEMA desk;\nSET search_path = desk, pg_catalog;\nCREATE SEQUENCE ticket_no;\n"
       "CREATE TABLE ticket (no integer DEFAULT nextval('ticket_no'::regclass) NOT NULL, note text);\n"
       "CREATE TABLE other (no integer DEFAULT nextval('ticket_no'));\n"},
  };
  for (const TChangeCase& c : cases) ExpectSameCatalogue(c);
}

TEST_F(PostgreSQLScriptChanges, RoutinesComeBeforeTheTablesAndRoutinesThatUseThem) {
  // Neither all tables first nor all routines first would load: the server checks the body of an
  // SQL function when it is created, so users must exist before my_entity_id, and that function
  // before report, whose default calls it. In the last case the only order that works is zz_rows,
  // zz_count, aa_twice, aa_user.
  const TChangeCase cases[] = {
      {"default_calls_function",
       "CREATE TABLE users (id int PRIMARY KEY, username text);\n"
       "CREATE FUNCTION my_entity_id() RETURNS int AS $$ SELECT id FROM users WHERE username = SESSION_USER $$ "
       "LANGUAGE sql;\n"
       "CREATE TABLE report (id serial PRIMARY KEY, entered_by int DEFAULT my_entity_id() NOT NULL);\n"
       "CREATE TABLE report_line (report_id int REFERENCES report (id), amount numeric);\n"},
      {"check_calls_function",
       "CREATE TABLE doc (doc_path text PRIMARY KEY);\nCREATE TABLE alias (id int PRIMARY KEY, doc_path text);\n"
       "CREATE FUNCTION path_taken(text) RETURNS boolean AS $$ SELECT EXISTS (SELECT 1 FROM doc WHERE doc_path = $1) $$ "
       "LANGUAGE sql;\n"
       "ALTER TABLE alias ADD CONSTRAINT alias_path_free CHECK (NOT path_taken(doc_path));\n"},
      // The model would write them by name: the one called has the later name.
      {"function_calls_function",
       "CREATE TABLE zz_rows (n int);\n"
       "CREATE FUNCTION zz_count() RETURNS bigint LANGUAGE sql AS $$ SELECT count(*) FROM zz_rows $$;\n"
       "CREATE FUNCTION aa_twice() RETURNS bigint LANGUAGE sql AS $$ SELECT 2 * zz_count() $$;\n"
       "CREATE TABLE aa_user (n bigint DEFAULT aa_twice() CHECK (n >= zz_count()));\n"},
  };
  for (const TChangeCase& c : cases) ExpectSameCatalogue(c);
}

TEST_F(PostgreSQLScriptChanges, ExpressionIndexesAreKept) {
  // Each part of an index can be a column or an expression with its own operator class, collation
  // and order, and all of it has to survive. DESC NULLS LAST differs from the server's default for
  // DESC, which is NULLS FIRST, so losing it would change the index. One index has no name in the
  // script, and the server picks one as psql loads it.
  const TChangeCase cases[] = {
      {"expression_indexes",
       "CREATE TABLE person (id int, name text, a int, b int);\n"
       "CREATE INDEX person_lower ON person (lower(name));\n"
       "CREATE INDEX person_sum ON person ((a+b));\n"
       "CREATE INDEX person_mixed ON person (id, lower(name) text_pattern_ops, (a + b) DESC NULLS LAST, name COLLATE "
       "\"C\");\n"
       "CREATE UNIQUE INDEX person_u ON public.person USING btree (lower(name) COLLATE \"C\" DESC NULLS FIRST) WHERE a > "
       "0;\n"
       "CREATE INDEX ON person (upper(name), b);\n"
       "CREATE TABLE other (x text);\nCREATE INDEX other_x ON other USING btree (lower(x), x);\n"},
  };
  for (const TChangeCase& c : cases) ExpectSameCatalogue(c);
}

// A psql variable or an SQL*Plus substitution stands for a value the
// client fills in: the import cannot know it, and says where it met one.
TEST(PostgreSQLScriptVariables, AreNamedInAWarning) {
  struct TVariableCase {
    const char* Target;
    const char* Script;
    const char* Warned;  // the variable as the warning names it
  };
  // The target decides which client's notation counts. In &owner..t the first dot ends the
  // variable and the second separates schema from table, so the warning names "&owner." with its
  // dot. The quotes of :"tab" and :'note' and the double ampersand of &&width are likewise part of
  // the name as reported.
  const TVariableCase cases[] = {
      {"postgresql9", "CREATE TABLE :\"tab\" (a int);\n", "psql variable :\"tab\""},
      {"postgresql9", "CREATE TABLE t (a int);\nCOMMENT ON TABLE t IS :'note';\n", "psql variable :'note'"},
      {"postgresql9", "CREATE SCHEMA :schema;\n", "psql variable :schema"},
      {"postgresql9", "CREATE TABLE t (a int DEFAULT :start);\n", "psql variable :start"},
      {"oracle11", "CREATE TABLE &owner..t (a NUMBER);\n", "SQL*Plus substitution variable &owner."},
      {"oracle11", "CREATE TABLE t (a VARCHAR2(&&width));\n", "SQL*Plus substitution variable &&width"},
  };
  for (const TVariableCase& c : cases) {
    SCOPED_TRACE(c.Script);
    const TPgScriptImport run = ImportPgScript(c.Script, c.Target);
    // The comma closes the searched text, so a warning about a longer name that merely begins
    // alike does not pass.
    EXPECT_TRUE(LogHolds(run.Messages, std::string("holds the ") + c.Warned + ",")) << JoinLines(run.Messages, false);
  }
  // Casts, slices and operators hold colons and ampersands without a variable.
  const TPgScriptImport plain = ImportPgScript(
      "CREATE TABLE t (a int[], b text DEFAULT 'x:y'::text, c boolean);\n"
      "CREATE VIEW v AS SELECT a[1:2] AS s, b::varchar AS w, a && a AS o, (1 & 3) AS n FROM t;\n");
  // Searches for the bare word, so a warning about either kind of variable would fail the test.
  EXPECT_FALSE(LogHolds(plain.Messages, "variable")) << JoinLines(plain.Messages, false);
  // Inside a dollar-quoted body psql fills in nothing, so the :n after := is the routine's own
  // text and calls for no warning.
  const TPgScriptImport body = ImportPgScript(
      "CREATE FUNCTION f(n int) RETURNS int LANGUAGE plpgsql AS $$ DECLARE x int := :n; BEGIN RETURN x; END $$;\n");
  EXPECT_FALSE(LogHolds(body.Messages, "variable")) << JoinLines(body.Messages, false);
}
