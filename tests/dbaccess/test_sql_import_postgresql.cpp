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
