// SQL Server scripts as people and the server's own scripting write them,
// on the shipped SQL Server target: each case a script in and the create
// script the model gives back, with the log lines the import writes; and the
// public corpus's SQL Server scripts through script -> model -> script ->
// model without a difference.
#include <gtest/gtest.h>

#include "zRealCorpus.h"
#include "zScriptFidelity.h"
#include "zTestPaths.h"

namespace {

// Imports SQL Server scripts into a model, generates a script from it and compares the outcome,
// all for the one target named here. The first test holds small scripts, one per language feature,
// and looks for pieces of text that must or must not come out and for the log lines of the import.
// The second takes whole schema files and only asks that nothing is lost. Both hand their import
// to the same round-trip check, and both set up the shipped targets before the first import.
constexpr const char* kSqlServerTarget = "mssqlserver2016";

// The output is normalised, so the expected pieces differ from the input in fixed ways. Line ends
// turn from \n into \r\n, built-in types into upper case, and a plain NULL on a column is dropped.
// ISNULL([a], 0) gains the parentheses it lacked, but ([a] * 2) must not gain a second pair, and
// DEFAULT (0) becomes DEFAULT 0.
TEST(SQLServerFidelity, ScriptsComeBackAsWritten) {
  // Has to live for the whole test, since both the import and the generation work on the target
  // named by id.
  TShippedTargetsScope shipped;
  // Each case gives its name, the script, the pieces the generated script must contain, the log
  // lines expected and the pieces that must not appear. An empty list asks for nothing. A piece
  // may span several lines: the one for the indexed view runs from the end of the view over GO to
  // the trigger, and so fixes the order and the batches as well. The case with the DROP guards
  // must stay last, because the check after the loop takes it with cases.back().
  const std::vector<TScriptCase> cases = {
      {"a computed column without parentheses keeps its expression and PERSISTED",
       "CREATE TABLE [dbo].[t] ([a] int NULL, [c] AS ISNULL([a], 0) PERSISTED, [d] AS ([a] * 2))\nGO\n",
       {"[c] AS (ISNULL([a], 0)) PERSISTED,", "[d] AS ([a] * 2)\r\n"},
       {},
       {"AS,", "(([a] * 2))"}},
      {"sp_addtype makes the alias type its columns use, NOT NULL included",
       "EXEC sp_addtype ssn, 'varchar(11)', 'NOT NULL'\nGO\nCREATE TABLE t (s ssn, n int)\nGO\n",
       {"CREATE TYPE [ssn] FROM VARCHAR(11) NOT NULL", "[s] [ssn],"},
       {},
       {}},
      {"every sp_addtype call of a batch makes its type: EXECUTE, EXEC, arguments by name",
       "execute sp_addtype code_t  ,'varchar(11)' ,'NOT NULL'\nEXEC sp_addtype tag_t, 'varchar(6)', 'NOT NULL'\n"
       "EXECUTE sp_addtype @typename = born_t, @phystype = 'datetime', @nulltype = 'NULL'\nGO\n"
       "CREATE TABLE writer (w_id code_t NOT NULL PRIMARY KEY, t tag_t, b born_t)\nGO\n",
       {"CREATE TYPE [code_t] FROM VARCHAR(11) NOT NULL", "CREATE TYPE [tag_t] FROM VARCHAR(6) NOT NULL",
        "CREATE TYPE [born_t] FROM DATETIME\r\n", "[w_id] [code_t] NOT NULL,", "[t] [tag_t],", "[b] [born_t]"},
       {},
       {}},
      {"each inline clause takes the name written before it, and the key keeps its clustering",
       "CREATE TABLE vendor (v_id char(4) NOT NULL CONSTRAINT pk_vendor PRIMARY KEY CLUSTERED)\nGO\n"
       "CREATE TABLE vendor_info (v_id char(4) NOT NULL REFERENCES vendor(v_id) CONSTRAINT pk_vendor_info PRIMARY "
       "KEY CLUSTERED, logo image NULL)\nGO\n"
       "CREATE TABLE staff (s_id char(9) CONSTRAINT pk_staff PRIMARY KEY NONCLUSTERED, boss char(9) CONSTRAINT "
       "fk_boss FOREIGN KEY REFERENCES staff(s_id), lname varchar(30) NOT NULL)\nGO\n"
       "CREATE CLUSTERED INDEX staff_name_ix ON staff(lname)\nGO\n",
       {"CONSTRAINT [pk_vendor_info] PRIMARY KEY CLUSTERED ([v_id])", "ALTER TABLE [vendor_info] ADD FOREIGN KEY ([v_id])",
        "CONSTRAINT [pk_staff] PRIMARY KEY NONCLUSTERED ([s_id])", "ADD CONSTRAINT [fk_boss] FOREIGN KEY ([boss])",
        "CREATE CLUSTERED INDEX [staff_name_ix] ON [staff] ([lname])"},
       {},
       {"CONSTRAINT [pk_vendor_info] FOREIGN KEY", "CONSTRAINT [pk_staff] FOREIGN KEY"}},
      {"a full-text index, which has no name, is kept as a statement after its table",
       "CREATE TABLE dbo.Doc (DocID int NOT NULL CONSTRAINT PK_Doc PRIMARY KEY, Body varbinary(max), Ext nvarchar(8), "
       "Summary nvarchar(max))\nGO\nCREATE FULLTEXT CATALOG DocCatalog AS DEFAULT;\nGO\n"
       "CREATE FULLTEXT INDEX ON dbo.Doc(Body TYPE COLUMN Ext, Summary) KEY INDEX PK_Doc;\nGO\n"
       "CREATE VIEW dbo.DocIds AS SELECT DocID FROM dbo.Doc\nGO\n",
       {")\r\nGO\r\nCREATE FULLTEXT INDEX ON [dbo].[Doc](Body TYPE COLUMN Ext, Summary) KEY INDEX PK_Doc\r\nGO\r\n",
        "[Ext] NVARCHAR(8),"},
       {"The full-text index of table \"Doc\" is kept as a statement run after the table; the full-text catalog it is "
        "made in is not modelled.",
        "CREATE FULLTEXT CATALOG DocCatalog: not kept: the whole statement (AS DEFAULT)"},
       {"INDEX [] ON", "TYPE COLUMN Ext,\r\n", "[Body TYPE COLUMN Ext]"}},
      {"an alias type made by CREATE TYPE ... FROM keeps its NOT NULL",
       "CREATE TYPE [dbo].[Flag] FROM [bit] NOT NULL\nGO\n",
       {"CREATE TYPE [dbo].[Flag] FROM BIT NOT NULL"},
       {},
       {}},
      {"sysname and a varchar without length are written as the source wrote them, never with length 0",
       "CREATE TABLE t ([n] sysname NOT NULL, [v] varchar NULL, [w] nvarchar NULL, [b] varbinary NULL)\nGO\n",
       {"[n] sysname NOT NULL,", "[v] VARCHAR,", "[w] NVARCHAR,", "[b] VARBINARY"},
       {"Column \"t.n\" is of type \"sysname\", which SQL Server 2016 does not list; it is kept as written."},
       {"(0)"}},
      {"typed XML keeps its schema collection",
       "CREATE TABLE t ([x] xml(CONTENT dbo.OrderSchemas) NULL, [y] xml NULL)\nGO\n",
       {"[x] XML(CONTENT dbo.OrderSchemas),", "[y] XML\r\n"},
       {},
       {}},
      {"types the list lacks are kept as written with a line naming them",
       "CREATE TABLE t ([v] dbo.Vector NULL, [h] hierarchyid NULL)\nGO\n",
       {"[v] dbo.Vector,", "[h] HIERARCHYID"},
       {"Column \"t.v\" is of type \"dbo.Vector\", which SQL Server 2016 does not list; it is kept as written."},
       {"VARCHAR(0)", "VARCHAR(50)"}},
      {"DEFAULT (...) REFERENCES puts the reference in a foreign key only",
       "CREATE TABLE [dbo].[p] ([id] int NOT NULL PRIMARY KEY)\nGO\n"
       "CREATE TABLE [dbo].[c] ([pid] int NULL DEFAULT (0) REFERENCES [dbo].[p]([id]))\nGO\n",
       {"[pid] INT DEFAULT 0\r\n", "ALTER TABLE [dbo].[c] ADD FOREIGN KEY ([pid])\r\n  REFERENCES [dbo].[p] ([id])"},
       {},
       {"DEFAULT (0) REFERENCES", "DEFAULT 0 REFERENCES"}},
      {"a reference to a table without a primary key names the missing key",
       "CREATE TABLE [dbo].[nokey] ([k] int NOT NULL)\nGO\n"
       "CREATE TABLE [dbo].[child] ([k] int NOT NULL, CONSTRAINT fk_nk FOREIGN KEY ([k]) REFERENCES [dbo].[nokey])\nGO\n",
       {},
       {"Invalid relationship \"fk_nk\" between \"dbo.nokey\" and \"child\". The reference names no columns and "
        "\"dbo.nokey\" has no primary key."},
       {}},
      {"a key added after the reference is waited for",
       "CREATE TABLE [dbo].[p] ([id] int NOT NULL)\nGO\n"
       "CREATE TABLE [dbo].[c] ([pid] int NOT NULL, CONSTRAINT fk_p FOREIGN KEY ([pid]) REFERENCES [dbo].[p])\nGO\n"
       "ALTER TABLE [dbo].[p] ADD CONSTRAINT pk_p PRIMARY KEY ([id])\nGO\n",
       {"ALTER TABLE [dbo].[c] ADD CONSTRAINT [fk_p] FOREIGN KEY ([pid])\r\n  REFERENCES [dbo].[p] ([id])"},
       {},
       {}},
      {"an indexed view keeps its index, an INSTEAD OF trigger on a view is kept, each in a batch of its own",
       "CREATE TABLE [dbo].[t] ([a] int NOT NULL)\nGO\n"
       "CREATE VIEW [dbo].[vt] WITH SCHEMABINDING AS SELECT [a] FROM [dbo].[t]\nGO\n"
       "CREATE UNIQUE CLUSTERED INDEX [ix_vt] ON [dbo].[vt] ([a])\nGO\n"
       "CREATE TRIGGER [dbo].[tr_vt] ON [dbo].[vt] INSTEAD OF INSERT AS BEGIN SET NOCOUNT ON END\nGO\n",
       {"FROM [dbo].[t]\r\nGO\r\nCREATE UNIQUE CLUSTERED INDEX [ix_vt] ON [dbo].[vt] ([a])\r\nGO\r\n"
        "CREATE TRIGGER [dbo].[tr_vt] ON [dbo].[vt] INSTEAD OF INSERT"},
       {"Index \"ix_vt\" of view \"vt\" kept with the view's code.",
        "Trigger \"tr_vt\" of view \"vt\" kept with the view's code."},
       {}},
      {"a full-text catalog is named as not kept, a DROP guard is Information",
       "CREATE FULLTEXT CATALOG ftc AS DEFAULT\nGO\n"
       "IF EXISTS (SELECT * FROM sys.objects WHERE name = 'q') DROP TABLE [dbo].[q]\nGO\n"
       "IF OBJECT_ID('dbo.r') IS NOT NULL\n  DROP TABLE dbo.r\nGO\n"
       "CREATE TABLE [dbo].[q] ([a] int NULL)\nGO\n",
       {"CREATE TABLE [dbo].[q]"},
       {"CREATE FULLTEXT CATALOG ftc: not kept: the whole statement (AS DEFAULT)",
        "skipped: IF EXISTS (SELECT * FROM sys.objects WHERE name = 'q') DROP TABLE [dbo].[q]: a guard that drops an "
        "object before it is made.",
        "skipped: IF OBJECT_ID('dbo.r') IS NOT NULL: a guard"},
       {}},
  };
  // Three checks for each case: the expected texts, a generation without errors, and a round trip
  // that starts from the imported model. The second and third also cover what the listed pieces do
  // not mention.
  for (const TScriptCase& c : cases) {
    ExpectScriptCase(kSqlServerTarget, c);
    // Imported here once more, because the two checks below need the import result itself with its
    // model.
    const TScriptImport run = ImportScriptText(kSqlServerTarget, c.Script);
    // A script can hold every expected piece and still have failed elsewhere, so the error count
    // is checked on its own.
    EXPECT_EQ(GenerateScripts(*run.Model, kSqlServerTarget).CreateErrors, 0) << c.Name;
    ExpectScriptRoundTripKeeps(kSqlServerTarget, "mssqlserver/cases", run);
  }

  // None of the lines of those scripts is an error or a warning.
  const TScriptImport guards = ImportScriptText(kSqlServerTarget, cases.back().Script);
  // These are the lines for the full-text catalog and the two DROP guards. Leaving such statements
  // out is expected and must be reported as "not kept" or "skipped", not as a failure.
  for (const std::string& line : guards.Messages) {
    // Only the start of a line marks it as an error; the texts below may stand anywhere in it.
    EXPECT_FALSE(line.starts_with("Error")) << line;
    // The only DEFAULT in this script ends the catalog statement, so such a line would mean that
    // "AS DEFAULT" had been misread as a statement of its own.
    EXPECT_EQ(line.find("Invalid CREATE DEFAULT"), std::string::npos) << line;
    EXPECT_EQ(line.find("not imported"), std::string::npos) << line;
  }
}

// No expected text is written down for these files. The first import is the reference, and the
// model read back from its generated script must match it.
TEST(SQLServerFidelity, CorpusSurvivesScriptModelScriptModel) {
  // Both checks stand before the corpus directories are asked for and any file is read.
  REQUIRE_REAL_CORPUS();
  REQUIRE_SQL_CORPUS();
  TShippedTargetsScope shipped;
  const std::string real = RealCorpusDir().string();
  // The first part is the label handed to the round-trip check and the second the file to read.
  // The first five files lie in the real corpus directory, the last two in the SQL corpus
  // directory.
  const std::vector<std::pair<std::string, std::string>> sources = {
      {"mssqlserver/freeradius", real + "/freeradius/mssql_schema.sql"},
      {"mssqlserver/phpbb-3.0", real + "/phpbb-3.0/mssql_schema.sql"},
      {"mssqlserver/spring-batch", real + "/spring-batch/schema-sqlserver.sql"},
      {"mssqlserver/flowable", real + "/flowable/flowable.mssql.all.create.sql"},
      {"mssqlserver/ola-hallengren", real + "/ola-hallengren/MaintenanceSolution.sql"},
      {"mssqlserver/chinook", CorpusSqlDir() + "/chinook/Chinook_SqlServer.sql"},
      {"mssqlserver/sakila", CorpusSqlDir() + "/sakila/sql-server-sakila-schema.sql"},
  };
  for (const auto& [name, file] : sources) {
    // Adds the file name to a failure reported inside the helpers, which would otherwise not show
    // which source was being read.
    SCOPED_TRACE(file);
    const TScriptImport first = ImportScriptFiles(kSqlServerTarget, {file});
    // An import that produced nothing would pass the round trip, since two empty models do not
    // differ. This check rules that out.
    EXPECT_GT(first.Model->Count(), 0);
    // Starts from the model already imported, so the file itself is read once for each source.
    ExpectScriptRoundTripKeeps(kSqlServerTarget, name, first);
  }
}

}  // namespace
