// PostgreSQL scripts imported and written back: each object comes back as
// the script wrote it, or the log names what the model cannot hold.
#include <gtest/gtest.h>

#include "zPgScriptCases.h"

TEST(PostgreSQLScriptImport, ScriptsComeBackAsWritten) {
  for (const TPgScriptCase& c : PgScriptCases()) {
    SCOPED_TRACE(c.Name);
    const TPgScriptImport run = ImportPgScript(c.Script);
    std::string log;
    for (const std::string& line : run.Messages) log += line + "\n";
    for (const std::string& text : c.CreateHolds)
      EXPECT_NE(run.Create.find(text), std::string::npos) << text << "\ncreate:\n" << run.Create << "\nlog:\n" << log;
    for (const std::string& text : c.CreateLacks)
      EXPECT_EQ(run.Create.find(text), std::string::npos) << text << "\ncreate:\n" << run.Create;
    for (const std::string& text : c.DropHolds)
      EXPECT_NE(run.Drop.find(text), std::string::npos) << text << "\ndrop:\n" << run.Drop;
    for (const std::string& text : c.LogHolds)
      EXPECT_NE(log.find(text), std::string::npos) << text << "\nlog:\n" << log;
  }
}

// A routine that keeps a schema's comment made no object: the drop script
// names none, and a second comment on the schema replaces the first.
TEST(PostgreSQLScriptImport, ASchemasCommentDropsNothing) {
  const TPgScriptImport run = ImportPgScript(
      "CREATE SCHEMA s;\nCOMMENT ON SCHEMA s IS 'first';\nCOMMENT ON SCHEMA s IS 'second';\n"
      "CREATE FUNCTION s.f() RETURNS int AS $$ SELECT 1 $$ LANGUAGE sql;\n");
  EXPECT_EQ(run.Drop.find("s_comment"), std::string::npos) << run.Drop;
  EXPECT_NE(run.Drop.find("DROP FUNCTION \"s\".\"f\""), std::string::npos) << run.Drop;
  EXPECT_EQ(run.Create.find("'first'"), std::string::npos) << run.Create;
  EXPECT_NE(run.Create.find("COMMENT ON SCHEMA s IS 'second';"), std::string::npos) << run.Create;
}

// A partitioned table's dump reads without an Error (each case's log is
// looked at; the partitions case is where the import used to give them).
TEST(PostgreSQLScriptImport, DumpsOfPartitionedTablesReadWithoutErrors) {
  for (const TPgScriptCase& c : PgScriptCases()) {
    if (c.Name.find("partition") == std::string::npos) continue;
    SCOPED_TRACE(c.Name);
    const TPgScriptImport run = ImportPgScript(c.Script);
    for (const std::string& line : run.Messages) EXPECT_FALSE(line.starts_with("Error")) << line;
  }
}

// A DROP of a routine the model does not hold (by name, or by the argument
// types of the overload) would stop the script on the server: the log names
// it, unless IF EXISTS says the script expects nothing there.
TEST(PostgreSQLScriptImport, ARoutineDropThatFindsNothingIsNamed) {
  const struct {
    const char* Name;
    const char* Script;
    const char* Warning;  // empty: no Warning
    const char* Kept;     // the create script still makes this
  } cases[] = {
      {"no overload of those types", "CREATE FUNCTION f(a int) RETURNS int LANGUAGE sql AS $$ SELECT 1 $$;\n"
                                     "DROP FUNCTION f(text);\n",
       "not applied: DROP FUNCTION f(text): the model holds no such routine.", "SELECT 1"},
      {"no routine of the name", "DROP FUNCTION public.gone;\nCREATE VIEW v AS SELECT 2 AS two;\n",
       "not applied: DROP FUNCTION public.gone: the model holds no such routine.", "SELECT 2"},
      {"IF EXISTS expects nothing", "DROP FUNCTION IF EXISTS g(int);\nDROP PROCEDURE IF EXISTS p;\n"
                                    "CREATE FUNCTION g(t text) RETURNS int LANGUAGE sql AS $$ SELECT 3 $$;\n"
                                    "DROP FUNCTION IF EXISTS g(integer);\n",
       "", "SELECT 3"},
      {"the name alone, of two overloads", "CREATE FUNCTION h(int) RETURNS int LANGUAGE sql AS $$ SELECT 4 $$;\n"
                                           "CREATE FUNCTION h(text) RETURNS int LANGUAGE sql AS $$ SELECT 5 $$;\n"
                                           "DROP FUNCTION h;\n",
       "not applied: DROP FUNCTION h: the model holds 2 routines of that name.", "SELECT 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPgScriptImport run = ImportPgScript(c.Script);
    TStringList warnings;
    for (const std::string& line : run.Messages)
      if (line.find("not applied") != std::string::npos) warnings.push_back(line);
    if (*c.Warning == '\0') {
      EXPECT_EQ(warnings, TStringList{});
    } else {
      ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(run.Messages);
      EXPECT_NE(warnings[0].find(c.Warning), std::string::npos) << warnings[0];
    }
    EXPECT_NE(run.Create.find(c.Kept), std::string::npos) << run.Create;
  }
}

// The model holds one routine for each that the server holds: a restated
// routine is dropped once by the drop script (twice, the second DROP fails).
TEST(PostgreSQLScriptImport, ARestatedRoutineIsOneRoutine) {
  for (const TPgScriptCase& c : PgScriptCases()) {
    if (c.Name.find("CREATE OR REPLACE") == std::string::npos) continue;
    SCOPED_TRACE(c.Name);
    const TPgScriptImport run = ImportPgScript(c.Script);
    std::size_t drops = 0;
    for (std::size_t at = run.Drop.find("DROP FUNCTION"); at != std::string::npos;
         at = run.Drop.find("DROP FUNCTION", at + 1))
      ++drops;
    EXPECT_EQ(drops, 3u) << run.Drop;
  }
}
