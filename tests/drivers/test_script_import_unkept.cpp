// What the script import reads but does not keep is named: one Warning per
// statement naming its object and the words no reader applied, also for
// statements and clauses of forms no reader knows. Statements of kinds a
// model holds nothing of by design (data, sessions, rights, transactions)
// are only counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "zScriptFidelity.h"

namespace {

// Sends short SQL scripts through ImportScriptText and compares the "not kept" lines among the
// returned messages with those each case lists. Every TUnkeptCase in the table becomes a test of
// its own, run by the one parameterized body, which also requires that no message starts with
// "Error". The two plain tests at the end cover what the table does not look at: the lines that
// count skipped statements, and the shortening of very long ones.
struct TUnkeptCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* Name;
  const char* Target;
  // A std::string, unlike the two fields above, because most cases join a shared table definition
  // and their own statements at run time.
  std::string Script;
  // The "not kept" Warnings the import must give, in order; none for a
  // script it reads whole or counts as not modelled.
  TStringList Named;
};

// Picks the lines holding the marker and keeps their order, which the comparison with Named
// depends on. Counting lines and other messages are dropped here, so a case does not have to list
// them.
TStringList NotKeptLines(const TStringList& messages) {
  TStringList lines;
  std::copy_if(messages.begin(), messages.end(), std::back_inserter(lines),
               [](const std::string& line) { return line.find(": not kept: ") != std::string::npos; });
  return lines;
}

class ScriptImportUnkept : public ::testing::TestWithParam<TUnkeptCase> {};

TEST_P(ScriptImportUnkept, NamesWhatNoReaderApplied) {
  const TUnkeptCase& c = GetParam();
  const TScriptImport run = ImportScriptText(c.Target, c.Script);
  // Compares the complete lists, so an extra warning, a missing one or a changed order fails just
  // as a wrong text does. On failure all messages are printed, including those the filter removed.
  EXPECT_EQ(NotKeptLines(run.Messages), c.Named) << JoinLines(run.Messages, false);
  for (const std::string& line : run.Messages) EXPECT_FALSE(line.starts_with("Error")) << line;
}

// Starts most PostgreSQL cases, so that their statements on t find a table with the columns id, a
// and b. A name such as nosuch is absent from it, which is what makes a statement about it
// impossible to apply.
const std::string kPgTable = "CREATE TABLE t (id int PRIMARY KEY, a int, b text);\n";
// Declares the index ix_a inside the table, so the case that alters ix_a refers to an index the
// model holds.
const std::string kMyTable = "CREATE TABLE t (id int PRIMARY KEY, a int, b varchar(20), KEY ix_a (a));\n";
// The same columns for Firebird, with ix_a made by a statement of its own.
const std::string kFbTable = "CREATE TABLE t (id integer NOT NULL PRIMARY KEY, a integer, b varchar(20));\n"
                             "CREATE INDEX ix_a ON t (a);\n";

// An expected line is the statement's kind and object, the marker, then the words left over. In
// the first ALTER TABLE case, a_pos is applied, so only REPLICA IDENTITY FULL is named; two
// unapplied clauses of one statement share a line, joined by a comma. A statement of which nothing
// was applied gives "the whole statement" with the rest in brackets. Words like ONLY and IF NOT
// EXISTS are left out of the heading, while the object keeps its spelling, as in [dbo].[c].
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptImportUnkept,
    ::testing::Values(
        // Read whole: nothing to name.
        TUnkeptCase{"pg_read_whole", "postgresql9",
                    kPgTable + "CREATE INDEX ix_a ON t USING btree (a) WHERE a > 0;\n"
                               "CREATE VIEW v AS SELECT a FROM t;\n"
                               "ALTER TABLE t ADD CONSTRAINT a_pos CHECK (a > 0), ALTER COLUMN b SET NOT NULL;\n"
                               "COMMENT ON TABLE t IS 'things';\nCOMMENT ON COLUMN t.a IS 'a thing';\n",
                    {}},
        // The quiet kinds: data, sessions, rights, transactions, upkeep.
        TUnkeptCase{"pg_quiet_kinds", "postgresql9",
                    kPgTable + "SET client_encoding = 'UTF8';\nBEGIN;\nINSERT INTO t VALUES (1, 2, 'x');\n"
                               "GRANT SELECT ON t TO PUBLIC;\nREVOKE ALL ON t FROM PUBLIC;\nCOMMIT;\n"
                               "SELECT pg_catalog.setval('s', 1, false);\nANALYZE t;\nVACUUM t;\n"
                               "ALTER TABLE t OWNER TO someone;\n",
                    {}},
        // A sub-command no reader knows is named beside the applied ones.
        TUnkeptCase{"pg_alter_table_unknown_clauses", "postgresql9",
                    kPgTable + "ALTER TABLE t ADD CONSTRAINT a_pos CHECK (a > 0), REPLICA IDENTITY FULL;\n"
                               "ALTER TABLE ONLY t ALTER COLUMN b SET COMPRESSION pglz;\n"
                               "ALTER TABLE t FROBNICATE a WITH b, ALTER COLUMN nosuch SET DEFAULT 1;\n",
                    {"ALTER TABLE t: not kept: REPLICA IDENTITY FULL",
                     "ALTER TABLE t: not kept: ALTER COLUMN b SET COMPRESSION pglz",
                     "ALTER TABLE t: not kept: FROBNICATE a WITH b, ALTER COLUMN nosuch SET DEFAULT 1"}},
        // Statements of kinds no reader knows, and comments on objects the
        // model does not hold.
        TUnkeptCase{"pg_unread_statements", "postgresql9",
                    kPgTable + "CREATE CONVERSION latin_to_utf FOR 'LATIN1' TO 'UTF8' FROM iso8859_1_to_utf8;\n"
                               "CREATE EXTENSION IF NOT EXISTS hstore WITH SCHEMA public;\n"
                               "CREATE TEXT SEARCH DICTIONARY simple_dict (TEMPLATE = simple);\n"
                               "COMMENT ON TABLE nosuch IS 'gone';\n"
                               "ALTER INDEX ix_nosuch SET TABLESPACE fast;\n",
                    {"CREATE CONVERSION latin_to_utf: not kept: the whole statement (FOR 'LATIN1' TO 'UTF8' FROM "
                     "iso8859_1_to_utf8)",
                     "CREATE EXTENSION hstore: not kept: the whole statement (WITH SCHEMA public)",
                     "CREATE TEXT SEARCH DICTIONARY simple_dict: not kept: the whole statement ((TEMPLATE = simple))",
                     "COMMENT ON TABLE nosuch: not kept: the whole statement (IS 'gone')",
                     "ALTER INDEX ix_nosuch: not kept: the whole statement (SET TABLESPACE fast)"}},
        // A table element no reader applies.
        TUnkeptCase{"pg_table_element", "postgresql9",
                    "CREATE TABLE u (id int, CONSTRAINT odd FROBNICATED (id), PRIMARY KEY (id));\n",
                    {"CREATE TABLE u: not kept: CONSTRAINT odd FROBNICATED (id)"}},
        // SQL Server's scripts turn each foreign key on again after adding it.
        TUnkeptCase{"sqlserver_checked_constraints", "mssqlserver2016",
                    "CREATE TABLE p (id int NOT NULL PRIMARY KEY)\nGO\n"
                    "CREATE TABLE c (id int NOT NULL PRIMARY KEY, p_id int NULL)\nGO\n"
                    "ALTER TABLE [dbo].[c] WITH CHECK ADD CONSTRAINT [fk_c_p] FOREIGN KEY ([p_id]) REFERENCES "
                    "[dbo].[p] ([id])\nGO\n"
                    "ALTER TABLE [dbo].[c] CHECK CONSTRAINT [fk_c_p]\nGO\n"
                    "ALTER TABLE [dbo].[c] NOCHECK CONSTRAINT [fk_c_p]\nGO\n",
                    {"ALTER TABLE [dbo].[c]: not kept: NOCHECK CONSTRAINT [fk_c_p]"}},
        TUnkeptCase{"mysql_read_whole_and_quiet", "mysql8",
                    "SET NAMES utf8mb4;\nLOCK TABLES t WRITE;\nUSE shop;\n" + kMyTable +
                        "INSERT INTO t VALUES (1, 2, 'x');\nUNLOCK TABLES;\nALTER TABLE t DISABLE KEYS;\n"
                        "ALTER TABLE t ADD COLUMN c int NOT NULL DEFAULT 0, ADD INDEX ix_b (b);\n",
                    {}},
        TUnkeptCase{"mysql_unknown_forms", "mysql8",
                    kMyTable + "ALTER TABLE t ALTER INDEX ix_a INVISIBLE, ADD COLUMN c int;\n"
                               "CREATE EVENT purge ON SCHEDULE EVERY 1 DAY DO DELETE FROM t;\n"
                               "CREATE SERVER remote FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'far');\n",
                    {"ALTER TABLE t: not kept: ALTER INDEX ix_a INVISIBLE",
                     "CREATE EVENT purge: not kept: the whole statement (ON SCHEDULE EVERY 1 DAY DO DELETE FROM t)",
                     "CREATE SERVER remote: not kept: the whole statement (FOREIGN DATA WRAPPER mysql OPTIONS (HOST "
                     "'far'))"}},
        TUnkeptCase{"firebird_unknown_forms", "firebird3",
                    kFbTable + "SET SQL DIALECT 3;\nCOMMIT WORK;\n"
                               "ALTER INDEX ix_a INACTIVE;\n"
                               "ALTER TABLE t ALTER COLUMN b POSITION 1;\n"
                               "DECLARE EXTERNAL FUNCTION rtrim CSTRING(255) RETURNS CSTRING(255) "
                               "ENTRY_POINT 'IB_UDF_rtrim' MODULE_NAME 'ib_udf';\n",
                    {"ALTER INDEX ix_a: not kept: the whole statement (INACTIVE)",
                     "ALTER TABLE t: not kept: ALTER COLUMN b POSITION 1",
                     "DECLARE EXTERNAL FUNCTION rtrim: not kept: the whole statement (CSTRING(255) RETURNS "
                     "CSTRING(255) ENTRY_POINT 'IB_UDF_rtrim' MODULE_NAME 'ib_udf')"}}),
    [](const ::testing::TestParamInfo<TUnkeptCase>& info) { return std::string(info.param.Name); });

// The kinds a model holds nothing of are still counted, one Information
// line each.
TEST(ScriptImportUnkeptCounts, QuietKindsAreCountedByKind) {
  // The two INSERT statements differ in their values but must be added up in one line, while
  // VACUUM gets a line of its own.
  const TScriptImport run = ImportScriptText(
      "postgresql9", kPgTable + "INSERT INTO t VALUES (1, 2, 'x');\nINSERT INTO t VALUES (2, 3, 'y');\nVACUUM t;\n");
  // Each line must match a whole message exactly, wherever it stands in the list. The pair covers
  // both forms of the wording: "2 INSERT statements" and "1 VACUUM statement".
  for (const char* line : {"skipped: 2 INSERT statements (not modelled).", "skipped: 1 VACUUM statement (not modelled)."})
    EXPECT_NE(std::find(run.Messages.begin(), run.Messages.end(), line), run.Messages.end())
        << line << "\n" << JoinLines(run.Messages, false);
}

// A long run of words is cut, never a character.
TEST(ScriptImportUnkeptCounts, LongWordsAreShortenedAtACharacter) {
  // Builds 40 words, from ärger0 to ärger39. In UTF-8 the ä takes two bytes, so the run comes to
  // 350 bytes, far more than the line may hold, and offers many places where a careless cut would
  // split a character.
  std::string words;
  for (int i = 0; i < 40; ++i) words += " ärger" + std::to_string(i);
  const TScriptImport run = ImportScriptText("postgresql9", kPgTable + "ALTER TABLE t FROBNICATE" + words + ";\n");
  const TStringList lines = NotKeptLines(run.Messages);
  // Has to be an ASSERT, because the checks below read lines[0], which does not exist when the
  // list is empty.
  ASSERT_EQ(lines.size(), 1u) << JoinLines(run.Messages, false);
  // The cut must take words from the end only: the heading, the unknown keyword and the first
  // words stay as written.
  EXPECT_TRUE(lines[0].starts_with("ALTER TABLE t: not kept: FROBNICATE ärger0 ärger1")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" …")) << lines[0];
  // size() counts bytes, not characters, and includes the heading and the ellipsis. Uncut, the
  // line would be 385 bytes long: 35 up to FROBNICATE and 350 for the words.
  EXPECT_LT(lines[0].size(), 200u) << lines[0];
}

}  // namespace
