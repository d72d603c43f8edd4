// Firebird's routine and trigger bodies come into the model as the script
// wrote them (the server records them so), and a global temporary table
// stays one, on every target that makes such tables.
#include <gtest/gtest.h>

#include <string>

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zProcedure.h"
#include "model/zTrigger.h"
#include "utils/zStringUtils.h"
#include "zScriptFidelity.h"

namespace {

std::string Log(const TScriptImport& run) { return JoinLines(run.Messages, false); }

std::size_t LinesWith(const TScriptImport& run, std::string_view part) {
  std::size_t n = 0;
  for (const std::string& line : run.Messages) n += line.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// The code the model keeps of the routine or of the trigger of that name.
std::string CodeOf(const TVELDataDictionary& model, const std::string& name) {
  if (const TVELProcedure* routine = model.FindProcedure(name)) return routine->Code;
  for (const TVELNamedObject* object : model)
    if (const auto* table = dynamic_cast<const TVELEntity*>(object))
      for (const TVELTrigger* trigger : table->Triggers)
        if (trigger->GetName() == name) return trigger->Code;
  return "<none>";
}

}  // namespace

TEST(FirebirdBodies, KeepTheirTabsAndBlanksAtLineEnds) {
  struct TCase {
    const char* What;
    const char* Script;
    const char* Name;
    // The body as the model must hold it, from the AS on; the model's code
    // takes CR LF between its lines, as all its texts do.
    const char* Body;
  };
  const TCase cases[] = {
      {"tabs_and_trailing_blanks_lf",
       "CREATE TABLE T (A INTEGER);\nSET TERM !! ;\n"
       "CREATE PROCEDURE P (X INTEGER)  AS\nBEGIN\n\tINSERT INTO T (A) VALUES (:X);   \n\tSUSPEND;\t\nEND !!\n"
       "SET TERM ; !!\n",
       "P", "AS\nBEGIN\n\tINSERT INTO T (A) VALUES (:X);   \n\tSUSPEND;\t\nEND"},
      // A body with blanks at line ends only: no tab, CR LF throughout.
      {"trailing_blanks_crlf",
       "CREATE TABLE T (A INTEGER);\r\nSET TERM ^ ;\r\n"
       "CREATE PROCEDURE P RETURNS (N INTEGER) AS\r\nDECLARE VARIABLE I INTEGER;  \r\nBEGIN\r\n"
       "  N = 1;       \r\n  SUSPEND;\r\nEND^\r\nSET TERM ; ^\r\n",
       "P", "AS\r\nDECLARE VARIABLE I INTEGER;  \r\nBEGIN\r\n  N = 1;       \r\n  SUSPEND;\r\nEND"},
      // Comments and literals inside keep their places, a terminator inside
      // a literal ends nothing.
      {"comments_and_literals",
       "CREATE TABLE T (A VARCHAR(20));\nSET TERM ^ ;\n"
       "CREATE OR ALTER PROCEDURE P AS\nBEGIN\n\t/* keep\tme */  \n\tINSERT INTO T VALUES ('a;\tb');  -- why\t\nEND^\n"
       "SET TERM ; ^\n",
       "P", "AS\nBEGIN\n\t/* keep\tme */  \n\tINSERT INTO T VALUES ('a;\tb');  -- why\t\nEND"},
      {"trigger",
       "CREATE TABLE T (A INTEGER);\nSET TERM ^ ;\n"
       "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS\nBEGIN\n\tIF (NEW.A IS NULL) THEN  \n"
       "\t\tNEW.A = 0;\nEND^\nSET TERM ; ^\n",
       "T_BI", "AS\nBEGIN\n\tIF (NEW.A IS NULL) THEN  \n\t\tNEW.A = 0;\nEND"},
      // A trigger statement without a body opens none: the AS of the data
      // statement after it is no body's, and the next routine is one of its own.
      {"alter_trigger_then_data",
       "CREATE TABLE T (A INTEGER);\nSET TERM ^ ;\n"
       "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS\nBEGIN\n\tNEW.A = 1;\nEND^\nSET TERM ; ^\n"
       "ALTER TRIGGER T_BI INACTIVE;\nINSERT INTO T SELECT A AS B FROM T;\n"
       "SET TERM ^ ;\nCREATE PROCEDURE P2 AS\nBEGIN\n\tEXIT;  \nEND^\nSET TERM ; ^\n",
       "P2", "AS\nBEGIN\n\tEXIT;  \nEND"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TScriptImport run = ImportScriptText("firebird3", c.Script);
    const std::string code = CodeOf(*run.Model, c.Name);
    const std::string body = ReplaceAllIgnoringCase(ReplaceAllIgnoringCase(c.Body, "\r\n", "\n"), "\n", "\r\n");
    const std::size_t as = code.find("AS\r\n");
    ASSERT_NE(as, std::string::npos) << code << "\n" << Log(run);
    EXPECT_EQ(code.substr(as), body) << Log(run);
    EXPECT_EQ(LinesWith(run, "Error : "), 0u) << Log(run);
    EXPECT_NE(run.Create.find(body), std::string::npos) << run.Create;
  }
}

TEST(FirebirdBodies, TheStatementsAroundABodyImportAsBefore) {
  // Bodies whose words would read as statements of their own: the table,
  // view and index after them are still made, and nothing inside them is.
  const TScriptImport run = ImportScriptText(
      "firebird3",
      "CREATE TABLE T (A INTEGER);\nSET TERM ^ ;\n"
      "CREATE PROCEDURE P AS\nBEGIN\n\tEXECUTE STATEMENT 'CREATE TABLE X (B INTEGER)';\n"
      "\tIN AUTONOMOUS TRANSACTION DO\n\tBEGIN\n\t\tDELETE FROM T;\n\tEND\nEND^\nSET TERM ; ^\n"
      "CREATE TABLE U (B INTEGER);\nCREATE INDEX U_B ON U (B);\nCREATE VIEW V AS SELECT A FROM T;\n");
  EXPECT_NE(run.Model->FindEntity("U"), nullptr) << Log(run);
  EXPECT_EQ(run.Model->FindEntity("X"), nullptr) << Log(run);
  EXPECT_NE(run.Create.find("CREATE INDEX"), std::string::npos) << run.Create;
  EXPECT_NE(run.Create.find("CREATE VIEW"), std::string::npos) << run.Create;
  EXPECT_EQ(LinesWith(run, "Error : "), 0u) << Log(run);
}

TEST(PackagesAsRoutines, AFirebirdPackageAndItsBodyAreKeptAsOneRoutine) {
  const char* header = "create or alter package fb$out\nas\nbegin\n\tprocedure enable;\n\tprocedure clear;\nend";
  const char* body =
      "recreate package body fb$out\nas\nbegin\n\tprocedure enable\n\tas\n\tbegin\n"
      "\t\trdb$set_context('USER_SESSION', 'fb$out.enabled', '1');  \n\tend\n\n"
      "\tprocedure clear\n\tas\n\tbegin\n\t\tin autonomous transaction do\n\t\t\tdelete from fb$out_table;\n"
      "\tend\nend";
  const TScriptImport run = ImportScriptText(
      "firebird3", std::string("create global temporary table fb$out_table (line_num int) on commit preserve rows;\n"
                               "set term !;\n") +
                       header + "!\n" + body + "!\nset term ;!\ngrant execute on package fb$out to public;\n");
  const TVELProcedure* routine = run.Model->FindProcedure("FB$OUT");
  ASSERT_NE(routine, nullptr) << Log(run);
  const auto crlf = [](std::string text) { return ReplaceAllIgnoringCase(text, "\n", "\r\n"); };
  // RECREATE reads as CREATE: the script makes what the model holds anew.
  const std::string madeBody = ReplaceAllIgnoringCase(body, "recreate package body", "CREATE package body");
  EXPECT_EQ(routine->Code, crlf(header) + "^\r\n" + crlf(madeBody)) << Log(run);
  EXPECT_EQ(LinesWith(run, "package \"FB$OUT\""), 2u) << Log(run);
  EXPECT_EQ(LinesWith(run, "not imported"), 0u) << Log(run);
  EXPECT_NE(run.Create.find("SET TERM ^ ;\r\n" + crlf(header) + "^\r\n" + crlf(madeBody) + "^\r\nSET TERM ; ^"),
            std::string::npos)
      << run.Create;
  // Dropped as what it is: no procedure of that name exists.
  EXPECT_NE(run.Drop.find("DROP PACKAGE \"FB$OUT\""), std::string::npos) << run.Drop;
  EXPECT_EQ(run.Drop.find("DROP PROCEDURE \"FB$OUT\""), std::string::npos) << run.Drop;
}

TEST(PackagesAsRoutines, AnOraclePackageEndsItsHeaderAsTheTargetEndsARoutine) {
  const TScriptImport run = ImportScriptText(
      "oracle11", "CREATE TABLE T (A NUMBER(10));\nCREATE OR REPLACE PACKAGE pk AS\n  PROCEDURE p;\nEND pk;\n/\n"
                  "CREATE OR REPLACE PACKAGE BODY pk AS\n  PROCEDURE p IS\n  BEGIN\n    DELETE FROM T;\n  END;\nEND pk;\n/\n");
  const TVELProcedure* routine = run.Model->FindProcedure("PK");
  ASSERT_NE(routine, nullptr) << Log(run);
  EXPECT_NE(routine->Code.find("END pk;\r\n/\r\nCREATE OR REPLACE PACKAGE BODY pk AS"), std::string::npos) << routine->Code;
  EXPECT_EQ(LinesWith(run, "not imported"), 0u) << Log(run);
  EXPECT_NE(run.Drop.find("DROP PACKAGE \"PK\""), std::string::npos) << run.Drop;
  EXPECT_EQ(run.Drop.find("DROP PROCEDURE \"PK\""), std::string::npos) << run.Drop;
}

TEST(GlobalTemporaryTables, StayTemporaryWithTheirCommitAction) {
  struct TCase {
    const char* Target;
    const char* Script;
    const char* OnCommit;
    // What the create script must hold.
    const char* Holds;
  };
  const TCase cases[] = {
      {"firebird3",
       "create global temporary table fb$out_table (\n\tline_num int,  \n\tcontent varchar(10)\n) on commit preserve rows;\n",
       "PRESERVE ROWS", "CREATE GLOBAL TEMPORARY TABLE"},
      // Without the clause the rows go at commit, as on every such engine.
      {"firebird3", "CREATE GLOBAL TEMPORARY TABLE T (A INTEGER NOT NULL PRIMARY KEY);\n", "DELETE ROWS",
       "CREATE GLOBAL TEMPORARY TABLE"},
      {"interbase2020", "CREATE GLOBAL TEMPORARY TABLE T (A INTEGER) ON COMMIT DELETE ROWS;\n", "DELETE ROWS",
       "CREATE GLOBAL TEMPORARY TABLE"},
      {"oracle11",
       "CREATE GLOBAL TEMPORARY TABLE T (A NUMBER(10), B VARCHAR2(20)) ON COMMIT PRESERVE ROWS;\n", "PRESERVE ROWS",
       "CREATE GLOBAL TEMPORARY TABLE"},
      {"db2luw11", "CREATE GLOBAL TEMPORARY TABLE T (A INTEGER) ON COMMIT DELETE ROWS;\n", "DELETE ROWS",
       "CREATE GLOBAL TEMPORARY TABLE"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Target) + ": " + c.Script);
    const TScriptImport run = ImportScriptText(c.Target, c.Script);
    const TVELEntity* table = nullptr;
    for (const TVELNamedObject* object : *run.Model)
      if (const auto* entity = dynamic_cast<const TVELEntity*>(object)) table = entity;
    ASSERT_NE(table, nullptr) << Log(run);
    EXPECT_EQ(table->ExtraProps.GetValue("ep_temporary"), "GLOBAL TEMPORARY");
    EXPECT_EQ(table->ExtraProps.GetValue("ep_oncommit"), c.OnCommit);
    // The clause is the table's kind, not one of its options.
    EXPECT_EQ(table->TableOptions.find("COMMIT"), std::string::npos) << table->TableOptions;
    EXPECT_NE(run.Create.find(c.Holds), std::string::npos) << run.Create;
    EXPECT_NE(run.Create.find(std::string("ON COMMIT ") + c.OnCommit), std::string::npos) << run.Create;
    EXPECT_EQ(run.Create.find("ON COMMIT", run.Create.find("ON COMMIT") + 1), std::string::npos) << run.Create;
    EXPECT_EQ(LinesWith(run, "Error : "), 0u) << Log(run);
    EXPECT_EQ(LinesWith(run, "is a global temporary table"), 0u) << Log(run);
  }
  // A plain table keeps its plain statement.
  const TScriptImport plain = ImportScriptText("firebird3", "CREATE TABLE T (A INTEGER);\n");
  EXPECT_NE(plain.Create.find("CREATE TABLE"), std::string::npos) << plain.Create;
  EXPECT_EQ(plain.Create.find("COMMIT"), std::string::npos) << plain.Create;
}

TEST(GlobalTemporaryTables, ATargetWithoutThemNamesTheTableInAWarning) {
  const TScriptImport run =
      ImportScriptText("sqlite3", "CREATE GLOBAL TEMPORARY TABLE SCRATCH (A INTEGER) ON COMMIT PRESERVE ROWS;\n");
  EXPECT_NE(run.Model->FindEntity("SCRATCH"), nullptr) << Log(run);
  EXPECT_EQ(LinesWith(run, "\"SCRATCH\" is a global temporary table"), 1u) << Log(run);
  EXPECT_EQ(run.Create.find("COMMIT"), std::string::npos) << run.Create;
}
