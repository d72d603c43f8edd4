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
