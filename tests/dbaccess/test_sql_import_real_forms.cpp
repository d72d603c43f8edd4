// Statement forms that real projects' scripts use, each imported through the
// drivers of the shipped targets: the objects each form must give, per target.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/zRegisterDrivers.h"
#include "generation/zDBRestructure.h"
#include "model/zEntity.h"
#include "zModelDescription.h"
#include "zSampleScripts.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

struct TRun {
  std::unique_ptr<TVELDataDictionary> Model;
  TStringList Lines;     // DescribeModel
  TStringList Messages;  // the run's log
};

TRun ImportOn(const std::string& target, const std::string& script) {
  RegisterDBDrivers();
  const std::string dir = MakeTestTempDir();
  WriteBytes(dir + "/script.sql", script);
  TRun run;
  run.Model = std::make_unique<TVELDataDictionary>();
  run.Model->SetTargetDBMS(target);
  ImportSQLFile(*run.Model, nullptr, dir + "/script.sql", nullptr, &run.Messages);
  std::filesystem::remove_all(dir);
  run.Lines = DescribeModel(*run.Model);
  return run;
}

std::string Listed(const TStringList& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

struct TFormCase {
  std::string Name;
  std::vector<std::string> Targets;
  std::string Script;
  TStringList Present;  // lines the model must describe
  TStringList Absent;   // lines it must not
};

const std::vector<std::string> kAllTargets = {"postgresql9", "mysql8",   "sqlite3",  "oracle11",
                                              "mssqlserver2016", "firebird3", "db2luw11"};

void CheckCases(const std::vector<TFormCase>& cases) {
  for (const TFormCase& c : cases)
    for (const std::string& target : c.Targets) {
      SCOPED_TRACE(c.Name + " on " + target);
      const TRun run = ImportOn(target, c.Script);
      // These cases pin which objects a form gives; a target that folds bare
      // names to upper case gives them in upper case (its own tests pin that).
      const bool folds = run.Model->DatabaseSettings && run.Model->DatabaseSettings->foldsunquotednamestoupper;
      const auto described = [&](const std::string& line) {
        return std::any_of(run.Lines.begin(), run.Lines.end(),
                           [&](const std::string& have) { return folds ? SameText(have, line) : have == line; });
      };
      TStringList missing, unexpected;
      for (const std::string& line : c.Present)
        if (!described(line)) missing.push_back(line);
      for (const std::string& line : c.Absent)
        if (described(line)) unexpected.push_back(line);
      EXPECT_TRUE(missing.empty() && unexpected.empty())
          << "missing:" << Listed(missing) << "\nunexpected:" << Listed(unexpected) << "\nmodel:" << Listed(run.Lines)
          << "\nlog:" << Listed(run.Messages);
    }
}

const char* const kParents = "CREATE TABLE p (id int NOT NULL PRIMARY KEY);\nCREATE TABLE q (id int NOT NULL PRIMARY KEY);\n"
                             "CREATE TABLE c (id int NOT NULL, p_id int, q_id int);\n";

}  // namespace

TEST(SqlImportRealForms, AlterTableWithSeveralConstraints) {
  const TStringList keys = {"pk c c_pk(id)", "fk c_p_fk c(p_id)->p", "fk c_q_fk c(q_id)->q"};
  CheckCases({
      {"ADD ..., ADD ...", {"postgresql9", "mysql8", "db2luw11", "firebird3"},
       std::string(kParents) +
           "ALTER TABLE c ADD CONSTRAINT c_pk PRIMARY KEY (id), ADD CONSTRAINT c_p_fk FOREIGN KEY (p_id) "
           "REFERENCES p (id), ADD CONSTRAINT c_q_fk FOREIGN KEY (q_id) REFERENCES q (id);\n",
       keys, {}},
      {"ADD (..., ...)", {"oracle11"},
       std::string(kParents) +
           "ALTER TABLE c ADD (CONSTRAINT c_pk PRIMARY KEY (id), CONSTRAINT c_p_fk FOREIGN KEY (p_id) "
           "REFERENCES p (id), CONSTRAINT c_q_fk FOREIGN KEY (q_id) REFERENCES q (id));\n",
       keys, {}},
      {"ADD ..., ... (one ADD)", {"mssqlserver2016"},
       std::string(kParents) +
           "ALTER TABLE c ADD CONSTRAINT c_pk PRIMARY KEY (id), CONSTRAINT c_p_fk FOREIGN KEY (p_id) "
           "REFERENCES p (id), CONSTRAINT c_q_fk FOREIGN KEY (q_id) REFERENCES q (id);\n",
       keys, {}},
      // A foreign key after a default in one statement keeps both.
      {"ADD DEFAULT and FOREIGN KEY", {"mssqlserver2016"},
       std::string(kParents) +
           "ALTER TABLE c ADD CONSTRAINT df_q DEFAULT (0) FOR q_id, CONSTRAINT c_p_fk FOREIGN KEY (p_id) "
           "REFERENCES p (id);\n",
       {"table c(id p_id q_id=0)", "fk c_p_fk c(p_id)->p"}, {}},
  });
}

TEST(SqlImportRealForms, SchemaElementsAreStatementsOfTheirSchema) {
  CheckCases({{"CREATE SCHEMA with elements", {"postgresql9", "db2luw11"},
               "CREATE SCHEMA s\n  CREATE TABLE t (a int)\n  CREATE TABLE u (b int, CONSTRAINT u_t FOREIGN KEY (b) "
               "REFERENCES t (a))\n  CREATE VIEW v AS SELECT a FROM t;\nCREATE TABLE w (c int);\n",
               {"table s.t(a)", "table s.u(b)", "view s.v", "table w(c)", "fk u_t u(b)->t"},
               {}}});
}

TEST(SqlImportRealForms, StatementsWithoutTerminators) {
  CheckCases({
      {"one statement per block", {"db2luw11", "postgresql9", "oracle11", "dbindependent"},
       "CREATE TABLE a (x int,\n  y int)\nCREATE TABLE b (y int)\n\nALTER TABLE b ADD CONSTRAINT b_pk PRIMARY KEY (y)\n"
       "CREATE TABLE c (z int);\n",
       {"table a(x y)", "table b(y)", "table c(z)", "pk b b_pk(y)"}, {}},
      {"last statement unterminated", kAllTargets, "CREATE TABLE a (x int);\nCREATE TABLE b (y int)\n",
       {"table a(x)", "table b(y)"}, {}},
      // ALTER COLUMN at a line start is a clause of the ALTER TABLE above it.
      {"ALTER clause on its own line", {"postgresql9", "db2luw11"},
       "CREATE TABLE a (x int, y int);\nALTER TABLE a\n  ALTER COLUMN y SET DEFAULT 5;\n"
       "ALTER TABLE a\n  ADD CONSTRAINT a_pk PRIMARY KEY (x)\nALTER TABLE a\n  ADD CONSTRAINT a_u UNIQUE (y);\n",
       {"table a(x y=5)", "pk a a_pk(x)", "unique a a_u(y)"}, {}},
      // A keyword at a line start inside parentheses or a literal starts nothing.
      {"keywords inside", {"db2luw11", "postgresql9"},
       "CREATE TABLE a (x int,\ncreate_at int)\nCREATE VIEW v AS SELECT 'x\nCREATE TABLE z' AS t FROM a\n",
       {"table a(x create_at)", "view v"}, {"table z()"}},
  });
}

TEST(SqlImportRealForms, DefaultFollowedByCheck) {
  for (const std::string& target : kAllTargets) {
    SCOPED_TRACE(target);
    const TRun run =
        ImportOn(target, "CREATE TABLE t (a int DEFAULT 0 CHECK (a >= 0), b varchar(5) DEFAULT 'x' NOT NULL "
                         "CHECK (b <> ''), c int DEFAULT 1 UNIQUE);\n");
    TVELEntity* t = run.Model->FindEntity("t");
    ASSERT_NE(t, nullptr) << Listed(run.Messages);
    const auto column = [&](const char* name) { return static_cast<TVELAttribute*>(t->Attributes.FindByName(name)); };
    EXPECT_EQ(column("a")->GetDefaultValue(), "0");
    EXPECT_EQ(column("a")->GetCheckConstraint(), "a >= 0");
    EXPECT_EQ(column("b")->GetDefaultValue(), "'x'");
    EXPECT_EQ(column("b")->GetCheckConstraint(), "b <> ''");
    EXPECT_EQ(column("c")->GetDefaultValue(), "1");
  }
}

TEST(SqlImportRealForms, QuotedNames) {
  CheckCases({
      {"names against the type", {"sqlite3"},
       "CREATE TABLE t ([id]INTEGER PRIMARY KEY, \"n2\"REAL NOT NULL, `n3`TEXT);\n",
       {"pk t (id)"}, {}},
      {"dots inside quotes", {"postgresql9", "sqlite3", "oracle11", "firebird3", "db2luw11"},
       "CREATE TABLE \"x.y\" (a int);\nCREATE TABLE s.\"text/x.y\" (b int);\nCREATE TABLE \"s\".\"t\" (c int);\n"
       "CREATE INDEX \"i.j\" ON \"x.y\" (a);\n",
       {"table x.y(a)", "table s.text/x.y(b)", "table s.t(c)", "index x.y i.j(a)"}, {}},
      {"dots inside brackets", {"mssqlserver2016"},
       "CREATE TABLE [x.y] (a int);\nCREATE TABLE dbo.[text/x.y] (b int);\n",
       {"table x.y(a)", "table dbo.text/x.y(b)"}, {}},
  });
  const TRun run = ImportOn("sqlite3", "CREATE TABLE t ([id]INTEGER PRIMARY KEY, \"n2\"REAL NOT NULL, `n3`TEXT);\n");
  const TVELEntity* t = run.Model->FindEntity("t");
  ASSERT_NE(t, nullptr);
  TStringList names, types;
  for (TVELAttribute* column : t->Attributes) {
    names.push_back(column->GetName());
    types.push_back(UpperCase(column->GetDisplayDataType()));
  }
  EXPECT_EQ(names, (TStringList{"id", "n2", "n3"}));
  EXPECT_EQ(types, (TStringList{"INTEGER", "REAL", "TEXT"}));
}

TEST(SqlImportRealForms, NamesAreLookedUpPerKind) {
  CheckCases({
      {"function and trigger of one name", {"postgresql9"},
       "CREATE FUNCTION touch_row() RETURNS trigger AS $$ BEGIN NEW.t := now(); RETURN NEW; END $$ LANGUAGE plpgsql;\n"
       "CREATE TABLE t (a int, t timestamp);\n"
       "CREATE TRIGGER touch_row BEFORE UPDATE ON t FOR EACH ROW EXECUTE FUNCTION touch_row();\n",
       {"routine touch_row", "trigger t touch_row"}, {}},
      {"table named like a type", {"mssqlserver2016"},
       "CREATE TYPE [code] FROM varchar(10)\nGO\nCREATE TABLE [code] (id int NOT NULL, c [code])\nGO\n"
       "CREATE INDEX ix_code ON [code] (c)\nGO\nALTER TABLE [code] ADD CONSTRAINT pk_code PRIMARY KEY (id)\nGO\n",
       {"index code ix_code(c)", "pk code pk_code(id)"}, {}},
  });
}

TEST(SqlImportRealForms, UnnamedMySQLIndexesTakeTheServersNames) {
  CheckCases({{"INDEX (b), KEY (a, b)", {"mysql8"},
               "CREATE TABLE t (a int, b int, c int, INDEX (b), KEY (a, b), KEY (b), UNIQUE KEY (c), KEY b_3 (c), "
               "KEY (b));\n",
               {"index t b(b)", "index t a(a, b)", "index t b_2(b)", "index t c(c) UNIQUE", "index t b_3(c)",
                "index t b_4(b)"},
               {}},
              // UNIQUE name (columns) keeps the name the server gives the key.
              {"UNIQUE name (columns)", {"mysql8"},
               "CREATE TABLE u (a int, b int, UNIQUE `uniqueness` (a, b), CONSTRAINT u_b UNIQUE (b));\n",
               {"unique u uniqueness(a,b)", "unique u u_b(b)"},
               {}}});
}

// A default is kept as its SQL text, quotes included, and the create script
// of the same target writes it unchanged, so a second import reads the same.
TEST(SqlImportRealForms, DefaultsAreSQLTextBothWays) {
  struct TDefault {
    std::string Column, Definition, Stored;
  };
  const std::vector<TDefault> common = {
      {"a", "varchar(10) DEFAULT 'x'", "'x'"},
      {"b", "varchar(10) DEFAULT 'it''s'", "'it''s'"},
      {"c", "varchar(10) DEFAULT 'NOW'", "'NOW'"},
      {"d", "varchar(10) DEFAULT ''", "''"},
      {"e", "int DEFAULT 0", "0"},
      {"f", "int DEFAULT -1", "-1"},
      {"g", "numeric(9,2) DEFAULT 2.5", "2.5"},
      {"h", "varchar(40) DEFAULT lower('X')", "lower('X')"},
      {"i", "int DEFAULT (1 + 2)", "(1 + 2)"},
      {"j", "varchar(10) DEFAULT ('a')", "'a'"},
      {"k", "int DEFAULT ((0))", "0"},
  };
  for (const std::string& target : kAllTargets) {
    SCOPED_TRACE(target);
    std::vector<TDefault> columns = common;
    if (target == "postgresql9") {
      columns.push_back({"l", "jsonb DEFAULT '{\"k\": 1}'::jsonb", "'{\"k\": 1}'::jsonb"});
      // An escape string's \' is no end: the columns after it stay columns.
      columns.push_back({"m", "text DEFAULT E'it\\'s'", "E'it\\'s'"});
      columns.push_back({"n", "text DEFAULT e'a\\\\'", "e'a\\\\'"});
    }
    std::string script = "CREATE TABLE t (";
    for (const TDefault& column : columns)
      script += (&column == &columns.front() ? "" : ", ") + column.Column + " " + column.Definition;
    script += ");\n";

    const auto defaultsOf = [&](const TRun& run) {
      TStringList defaults;
      if (const TVELEntity* t = run.Model->FindEntity("t"))
        for (TVELAttribute* column : t->Attributes) defaults.push_back(column->GetDefaultValue());
      return defaults;
    };
    TStringList stored;
    for (const TDefault& column : columns) stored.push_back(column.Stored);

    TRun first = ImportOn(target, script);
    EXPECT_EQ(defaultsOf(first), stored) << Listed(first.Messages);
    first.Model->SelectAllObjects();
    const TScripts generated = GenerateScripts(*first.Model, target);
    const std::string created = Joined(generated.Create);
    for (const TDefault& column : columns)
      EXPECT_NE(created.find("DEFAULT " + column.Stored), std::string::npos) << column.Stored << "\n" << created;
    const TRun second = ImportOn(target, created);
    EXPECT_EQ(defaultsOf(second), stored) << created << Listed(second.Messages);
  }
}

TEST(SqlImportRealForms, PartitionsKeepTheirParentAndBounds) {
  CheckCases({{"PARTITION BY / PARTITION OF / ATTACH", {"postgresql9"},
               "CREATE TABLE public.p (d date NOT NULL, v int) PARTITION BY RANGE (d);\n"
               "CREATE TABLE public.p_2024 PARTITION OF public.p FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
               "CREATE TABLE p_rest PARTITION OF p DEFAULT;\n"
               "CREATE TABLE p_old (d date NOT NULL, v int);\n"
               "ALTER TABLE ONLY public.p ATTACH PARTITION p_old FOR VALUES FROM ('2000-01-01') TO ('2024-01-01');\n"
               "CREATE INDEX p_2024_v ON public.p_2024 (v, d);\n",
               // A partition has its parent's columns, as the engine gives them.
               {"table public.p_2024(d v)", "table p_rest(d v)", "index p_2024 p_2024_v(v, d)",
                "extra public.p ep_partitionby=RANGE (d)", "extra public.p_2024 ep_partitionof=public.p",
                "extra public.p_2024 ep_partitionbound=FOR VALUES FROM ('2024-01-01') TO ('2025-01-01')",
                "extra p_rest ep_partitionof=p", "extra p_rest ep_partitionbound=DEFAULT",
                "extra p_old ep_partitionof=public.p",
                "extra p_old ep_partitionbound=FOR VALUES FROM ('2000-01-01') TO ('2024-01-01')"},
               {}}});
}

// Written back: PostgreSQL makes the partitions from their parent, without
// a column list or a key the parent already gives them; a target without
// partitions writes the parent as one table and names what it left out.
TEST(SqlImportRealForms, PartitionsAreWrittenBack) {
  const std::string script =
      "CREATE TABLE public.p (d date NOT NULL, v int, CONSTRAINT p_pk PRIMARY KEY (d)) PARTITION BY RANGE (d);\n"
      "CREATE TABLE public.p_2024 PARTITION OF public.p FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
      "CREATE TABLE p_old (d date NOT NULL, v int, CONSTRAINT p_old_pk PRIMARY KEY (d));\n"
      "ALTER TABLE ONLY public.p ATTACH PARTITION p_old FOR VALUES FROM ('2000-01-01') TO ('2024-01-01');\n"
      "CREATE TABLE p_rest PARTITION OF p DEFAULT;\n";
  const TStringList extras = {"extra public.p ep_partitionby=RANGE (d)",
                              "extra public.p_2024 ep_partitionof=public.p",
                              "extra public.p_2024 ep_partitionbound=FOR VALUES FROM ('2024-01-01') TO ('2025-01-01')",
                              "extra p_rest ep_partitionof=p",
                              "extra p_rest ep_partitionbound=DEFAULT",
                              "extra p_old ep_partitionof=public.p"};
  struct TCase {
    std::string Target;
    TStringList Written, NotWritten;
    int Warnings;  // one per object the target cannot express
  };
  const std::vector<TCase> cases = {
      {"postgresql9",
       {") PARTITION BY RANGE (d)",
        "CREATE TABLE \"public\".\"p_2024\" PARTITION OF public.p FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');",
        "CREATE TABLE \"p_rest\" PARTITION OF p DEFAULT;",
        "CREATE TABLE \"p_old\" PARTITION OF public.p FOR VALUES FROM ('2000-01-01') TO ('2024-01-01');"},
       {"p_old_pk"},
       0},
      {"mysql8", {"CREATE TABLE `public`.`p`"}, {"PARTITION", "p_2024", "p_rest", "p_old"}, 4},
      {"sqlite3", {"CREATE TABLE \"public\".\"p\""}, {"PARTITION", "p_2024", "p_rest", "p_old"}, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    TRun first = ImportOn(c.Target, script);
    first.Model->SelectAllObjects();
    TShippedTargetsScope scope;
    auto engine = TargetEngine(c.Target);
    engine->Restructure->GenerateCreateScript(first.Model.get(), true);
    const std::string created = Joined(engine->Restructure->Script);
    int warnings = 0;
    for (const std::string& line : engine->Restructure->Lines)
      if (line.find("partition") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, c.Warnings) << Listed(engine->Restructure->Lines);
    EXPECT_EQ(engine->Restructure->ErrorCount, 0) << Listed(engine->Restructure->Lines);
    for (const std::string& text : c.Written) EXPECT_NE(created.find(text), std::string::npos) << text << "\n" << created;
    for (const std::string& text : c.NotWritten) EXPECT_EQ(created.find(text), std::string::npos) << text << "\n" << created;
    if (c.Target != "postgresql9") continue;
    // The parent comes first, whatever order the model keeps.
    EXPECT_LT(created.find("CREATE TABLE \"public\".\"p\""), created.find("PARTITION OF")) << created;
    const TRun second = ImportOn(c.Target, created);
    for (const std::string& line : extras)
      EXPECT_NE(std::find(second.Lines.begin(), second.Lines.end(), line), second.Lines.end())
          << line << "\n" << created << Listed(second.Lines);
  }
}

TEST(SqlImportRealForms, AlterTableAddsColumns) {
  CheckCases({
      {"ADD COLUMN", {"postgresql9", "mysql8", "sqlite3", "db2luw11"},
       "CREATE TABLE t (a int);\nALTER TABLE t ADD COLUMN b int DEFAULT 0;\nALTER TABLE t ADD c int, ADD d int;\n",
       {"table t(a b=0 c d)"}, {}},
      {"ADD (...)", {"oracle11"},
       "CREATE TABLE t (a int);\nALTER TABLE t ADD (b int, c int, CONSTRAINT t_pk PRIMARY KEY (a));\n",
       {"table t(a b c)", "pk t t_pk(a)"}, {}},
  });
}

// Statements of the kinds a model holds nothing of (data, sessions, rights)
// are counted by kind into one Information line each; DDL the import does
// not read is named in a Warning each. None of them is an Error.
TEST(SqlImportRealForms, UnmodelledStatementsAreSkippedInWords) {
  const TRun run = ImportOn("postgresql9",
                            "SET search_path = '';\nCREATE EXTENSION IF NOT EXISTS cube;\n"
                            "COMMENT ON EXTENSION cube IS 'x';\nCREATE TABLE t (a int);\n"
                            "ALTER TABLE t OWNER TO bob;\nALTER SEQUENCE s OWNER TO bob;\nGRANT SELECT ON t TO bob;\n"
                            "CREATE EVENT TRIGGER e ON ddl_command_end EXECUTE FUNCTION f();\n"
                            "ALTER TABLE t DROP CONSTRAINT nosuch;\nINSERT INTO t VALUES (1);\n"
                            "INSERT INTO t VALUES (2) ON CONFLICT (a) DO UPDATE SET a = 3;\n");
  TStringList errors, skipped;
  for (const std::string& line : run.Messages) {
    if (line.starts_with("Error")) errors.push_back(line);
    if (line.starts_with("skipped: ")) skipped.push_back(line);
  }
  EXPECT_EQ(errors, TStringList{}) << Listed(run.Messages);
  // A drop applies to the model; one of a constraint the model lacks is named.
  EXPECT_NE(std::find(run.Messages.begin(), run.Messages.end(),
                      "not applied: ALTER TABLE \"t\" DROP nosuch: the model holds no such constraint."),
            run.Messages.end())
      << Listed(run.Messages);
  EXPECT_EQ(skipped, (TStringList{"skipped: 1 GRANT statement (not modelled).",
                                  "skipped: 2 INSERT statements (not modelled).",
                                  "skipped: 1 OWNER TO statement (not modelled).",
                                  "skipped: 1 SET statement (not modelled)."}));
  TStringList named;
  for (const std::string& line : run.Messages)
    if (line.find(": not kept: ") != std::string::npos) named.push_back(line);
  EXPECT_EQ(named, (TStringList{"CREATE EXTENSION cube: not kept: the whole statement",
                                "COMMENT ON EXTENSION cube: not kept: the whole statement (IS 'x')",
                                "CREATE EVENT TRIGGER e: not kept: the whole statement (ON ddl_command_end EXECUTE "
                                "FUNCTION f())"}));
  // Objects the model has no kind for are named the same way.
  const TRun other = ImportOn("postgresql9",
                              "CREATE COLLATION c (provider = icu, locale = 'und');\n"
                              "CREATE TEXT SEARCH CONFIGURATION s (COPY = pg_catalog.simple);\n"
                              "ALTER TEXT SEARCH CONFIGURATION s\n  ALTER MAPPING FOR word WITH simple;\n"
                              "CREATE SEQUENCE q;\nALTER SEQUENCE q OWNED BY t.a;\n");
  TStringList otherNamed;
  for (const std::string& line : other.Messages)
    if (line.find(": not kept: ") != std::string::npos || line.starts_with("skipped: ")) otherNamed.push_back(line);
  EXPECT_EQ(otherNamed, (TStringList{"CREATE COLLATION c: not kept: the whole statement ((provider = icu, locale = "
                                     "'und'))",
                                     "CREATE TEXT SEARCH CONFIGURATION s: not kept: the whole statement ((COPY = "
                                     "pg_catalog.simple))",
                                     "ALTER TEXT SEARCH CONFIGURATION s: not kept: the whole statement (ALTER MAPPING "
                                     "FOR word WITH simple)",
                                     "ALTER SEQUENCE q: not kept: the whole statement (OWNED BY t.a)"}))
      << Listed(other.Messages);
}

TEST(SqlImportRealForms, DynamicDDLIsNamedNotExecuted) {
  struct TCase {
    std::string Target, Script;
    TStringList Warnings;
  };
  const std::vector<TCase> cases = {
      {"oracle11",
       "BEGIN\n  EXECUTE IMMEDIATE 'create table logs (id number)';\nEND;\n/\n",
       {"not executed: CREATE TABLE inside dynamic SQL (EXECUTE IMMEDIATE)."}},
      {"mssqlserver2016",
       "EXECUTE dbo.sp_executesql @statement = N'CREATE PROCEDURE dbo.p AS'\nGO\n",
       {"not executed: CREATE PROCEDURE inside dynamic SQL (sp_executesql)."}},
      {"mssqlserver2016", "EXECUTE dbo.sp_executesql N'SELECT 1'\nGO\n", {}},
      // A DO block is control flow: one line names what its body would make.
      {"postgresql9",
       "DO $$\nBEGIN\n  CREATE OR REPLACE FUNCTION public.f(text) RETURNS text LANGUAGE sql AS 'SELECT $1';\n"
       "  CREATE FUNCTION g() RETURNS int LANGUAGE sql AS $f$ SELECT 1 $f$;\nEXCEPTION WHEN others THEN\n"
       "  CREATE FUNCTION g() RETURNS int LANGUAGE sql AS $f$ SELECT 2 $f$;\nEND\n$$;\n",
       {"not executed: CREATE FUNCTION public.f, CREATE FUNCTION g inside a DO block (control flow is not run)."}},
      {"postgresql9", "DO $$ BEGIN PERFORM 1; END $$;\n", {}},
      // A virtual table without its module cannot be made again: named, not skipped.
      {"sqlite3", "CREATE VIRTUAL TABLE fts_db.books_fts;\n",
       {"not imported: virtual table fts_db.books_fts: its USING clause could not be read."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Script);
    const TRun run = ImportOn(c.Target, c.Script);
    TStringList warnings;
    for (const std::string& line : run.Messages)
      if (line.starts_with("not executed") || line.starts_with("not imported")) warnings.push_back(line);
    EXPECT_EQ(warnings, c.Warnings) << Listed(run.Messages);
  }
}

// A MySQL client's DELIMITER changes the terminator for routine bodies that
// hold ";": each routine and trigger of such a block comes in whole, and the
// statements after DELIMITER ; still split at ";".
TEST(SqlImportRealForms, DelimiterBlocksKeepTheirRoutines) {
  CheckCases({{"DELIMITER // and $$", {"mysql8"},
               "CREATE TABLE t (a int);\nDELIMITER //\n"
               "CREATE PROCEDURE p(IN x INT)\nBEGIN\n  SELECT x;\n  SELECT x + 1;\nEND //\n"
               "CREATE TRIGGER tr BEFORE INSERT ON t\nFOR EACH ROW\nBEGIN\n  IF NEW.a IS NULL THEN\n"
               "    SET NEW.a = 1;\n  END IF;\nEND//\n"
               "delimiter ;\nCREATE TABLE u (b int);\nDELIMITER $$\n"
               "CREATE FUNCTION f() RETURNS INT DETERMINISTIC\nBEGIN\n  RETURN 1;\nEND $$\nDELIMITER ;\n"
               "CREATE TABLE v (c int);\n",
               {"table t(a)", "table u(b)", "table v(c)", "routine p", "routine f", "trigger t tr"},
               {}}});
  // "//" is no comment in MySQL: the bodies run to it whole.
  const TRun run = ImportOn("mysql8",
                            "DELIMITER //\nCREATE TABLE t (a int)//\nCREATE TRIGGER tr BEFORE INSERT ON t\nFOR EACH ROW\n"
                            "BEGIN\n  IF NEW.a IS NULL THEN\n    SET NEW.a = 1;\n  END IF;\nEND//\nDELIMITER ;\n");
  const TVELEntity* t = run.Model->FindEntity("t");
  ASSERT_TRUE(t != nullptr && t->Triggers.Count() == 1) << Listed(run.Messages);
  // The server keeps the statement as written: a bare name stays bare.
  EXPECT_EQ(t->GetTrigger(0)->Code,
            "CREATE TRIGGER %quotedifneededtriggername% BEFORE INSERT ON t\r\nFOR EACH ROW\r\nBEGIN\r\n"
            "  IF NEW.a IS NULL THEN\r\n    SET NEW.a = 1;\r\n  END IF;\r\nEND");
}

// An index element that is no bare column (lower(name) names one inside a
// call) is kept as the expression it is, and the create script writes it
// back; one that starts with a column stays that column.
TEST(SqlImportRealForms, ExpressionIndexesKeepTheirElements) {
  const std::string script =
      "CREATE TABLE p (id int, coordinates point, data jsonb, name text);\n"
      "CREATE INDEX p_geo ON p USING gist (s.ll_to_earth(coordinates[0], coordinates[1])) WHERE id > 0;\n"
      "CREATE INDEX p_json ON p USING GIN (\n  array_remove(ARRAY[\n    (data#>>'{a,id}')::int\n  ], NULL)\n);\n"
      "CREATE INDEX p_mixed ON p (id, md5(coalesce('x', 'y')), lower(name));\n";
  const TStringList expected = {"index p p_geo(s.ll_to_earth(coordinates[0], coordinates[1]))",
                                "index p p_json(array_remove(ARRAY[\n    (data#>>'{a,id}')::int\n  ], NULL))",
                                "index p p_mixed(id, md5(coalesce('x', 'y')), lower(name))"};
  auto indexLines = [](const TRun& run) {
    TStringList lines;
    for (const std::string& line : run.Lines)
      if (line.starts_with("index ")) lines.push_back(line);
    return lines;
  };
  TRun first = ImportOn("postgresql9", script);
  EXPECT_EQ(indexLines(first), expected) << Listed(first.Messages);
  first.Model->SelectAllObjects();
  const std::string created = Joined(GenerateScripts(*first.Model, "postgresql9").Create);
  EXPECT_EQ(indexLines(ImportOn("postgresql9", created)), expected) << created;
}

// A literal keeps the line breaks the script was written with, in a
// default and a comment alike; code (views, routines, triggers) is CR LF,
// as the project file holds it.
TEST(SqlImportRealForms, LiteralsKeepTheirLineBreaks) {
  auto script = [](const std::string& br, const std::string& literalBreak) {
    return "CREATE TABLE t (a varchar(20) DEFAULT 'x" + literalBreak + "y' NOT NULL," + br + "  b int)" + br +
           "  COMMENT 'one" + literalBreak + "two';" + br + "CREATE VIEW v AS SELECT a" + br + "FROM t;" + br +
           "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW" + br + "  SET NEW.b = 1;" + br;
  };
  struct TCase {
    std::string Name, Break, LiteralBreak;
  };
  const std::vector<TCase> cases = {
      {"LF", "\n", "\n"},
      {"CR LF", "\r\n", "\r\n"},
      {"CR", "\r", "\r"},
      {"LF, one literal CR LF", "\n", "\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun run = ImportOn("mysql8", script(c.Break, c.LiteralBreak));
    const TVELEntity* t = run.Model->FindEntity("t");
    ASSERT_NE(t, nullptr) << Listed(run.Messages);
    EXPECT_EQ(static_cast<TVELAttribute*>(t->Attributes.FindByName("a"))->GetDefaultValue(),
              "'x" + c.LiteralBreak + "y'");
    EXPECT_EQ(t->Comment, "one" + c.LiteralBreak + "two");
    ASSERT_EQ(t->Triggers.Count(), 1) << Listed(run.Messages);
    EXPECT_EQ(t->GetTrigger(0)->Code,
              "CREATE TRIGGER %quotedifneededtriggername% BEFORE INSERT ON t FOR EACH ROW\r\n  SET NEW.b = 1");
    const auto* view = dynamic_cast<const TVELView*>(run.Model->FindByName("v"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Code, "CREATE VIEW %quotedifneededviewname% AS SELECT a\r\nFROM t");
  }
}

// SQL*Plus line commands need no terminator: the PL/SQL unit after one is
// still a unit of its own, cut at its "/" rather than at its first ";".
TEST(SqlImportRealForms, SqlPlusCommandsEndWithTheirLine) {
  CheckCases({{"WHENEVER / SET before units", {"oracle11"},
               "whenever sqlerror exit\nset serveroutput on\ncreate or replace procedure p is\n  x number;\nbegin\n"
               "  x := 1;\nend;\n/\nset termout off\ncreate table t (a number);\nset transaction read only;\n",
               // The server names a routine made without quotes P; callers
               // that write p find it by that name.
               {"routine P", "table t(a)"},
               {}}});
}

// An anonymous block or batch that makes nothing is skipped with one line
// per kind, as a DO block is; one that makes a table in dynamic SQL is named
// by its Warning instead and not counted among the skipped.
TEST(SqlImportRealForms, AnonymousBlocksAreSkippedByKind) {
  const TRun run = ImportOn("oracle11",
                            "declare\n  x number;\nbegin\n  x := 1;\nend;\n/\nbegin\n  logger.status;\nend;\n/\n"
                            "declare\n  y number;\nbegin\n  y := 2;\nend;\n/\n"
                            "begin\n  execute immediate 'create table d (a int)';\nend;\n/\n");
  TStringList skipped;
  for (const std::string& line : run.Messages)
    if (line.starts_with("skipped:")) skipped.push_back(line);
  EXPECT_EQ(skipped, (TStringList{"skipped: 1 BEGIN statement (not modelled).",
                                  "skipped: 2 DECLARE statements (not modelled)."}))
      << Listed(run.Messages);
}

// A change of a trigger's state has no place in the model but still names
// itself; a package is kept as a routine whose code makes it.
TEST(SqlImportRealForms, CreateOrAlterThatMakesNothingIsNamed) {
  const TRun run = ImportOn("oracle11",
                            "create table t (a number);\ncreate or replace trigger tr before insert on t for each row\n"
                            "begin\n  null;\nend;\n/\nalter trigger tr disable;\n"
                            "create or replace package pk authid definer as\n  g constant number := 1;\nend pk;\n/\n");
  TStringList warnings;
  for (const std::string& line : run.Messages)
    if (line.starts_with("not imported:")) warnings.push_back(line);
  EXPECT_EQ(warnings, (TStringList{"not imported: alter trigger tr disable: the import takes no object from it."}))
      << Listed(run.Messages);
  EXPECT_NE(std::find(run.Messages.begin(), run.Messages.end(),
                      "The package \"PK\" is kept as a routine whose code makes it."),
            run.Messages.end())
      << Listed(run.Messages);
}

// A top-level conditional block runs control flow the import does not run:
// it names itself, and the table made in a statement of its own still comes.
TEST(SqlImportRealForms, ConditionalBlocksAreNamed) {
  const TRun run = ImportOn("mssqlserver2016",
                            "IF (SELECT COUNT(*) FROM sys.objects) > 0\nBEGIN\n  PRINT 'jobs'\nEND\nGO\n"
                            "CREATE TABLE t (a int)\nGO\n");
  TStringList warnings;
  for (const std::string& line : run.Messages)
    if (line.starts_with("not imported:")) warnings.push_back(line);
  EXPECT_EQ(warnings, (TStringList{"not imported: IF (SELECT COUNT(*) FROM sys.objects) > 0: the import takes no object "
                                   "from it."}))
      << Listed(run.Messages);
  EXPECT_NE(run.Model->FindEntity("t"), nullptr) << Listed(run.Messages);
}

// A table that INHERITS its parents has their columns first, in the parents'
// order, as the engine lists them; an index over an inherited column names it.
TEST(SqlImportRealForms, InheritedColumnsComeFirst) {
  CheckCases({{"INHERITS", {"postgresql9"},
               "CREATE TABLE p (id int NOT NULL, d date);\nCREATE TABLE q (note text);\n"
               "CREATE TABLE c (x int, d date, CHECK (x > 0)) INHERITS (p, q);\nCREATE INDEX c_id ON c (id);\n",
               {"table p(id d)", "table c(id d note x)", "index c c_id(id)"},
               {}}});
}

// A type made by sp_addtype is made again by the create script, before the
// tables whose columns are of it, whatever form the call's arguments take.
TEST(SqlImportRealForms, TypesMadeBySpAddTypeAreMade) {
  struct TCase {
    const char* Name;
    const char* Script;
    const char* Made;
  };
  for (const TCase& c :
       {TCase{"quoted arguments", "EXEC sp_addtype 'ssn', 'varchar(11)', 'NOT NULL'\nGO\n",
              "CREATE TYPE [ssn] FROM VARCHAR(11) NOT NULL"},
        TCase{"named and bracketed arguments",
              "EXEC sp_addtype @typename = [Flag], @phystype = [bit], @nulltype = 'NULL'\nGO\n",
              "CREATE TYPE [Flag] FROM BIT"},
        TCase{"no EXEC, N'' literals", "sp_addtype N'Code', N'char(4)'\nGO\n", "CREATE TYPE [Code] FROM CHAR(4)"}}) {
    SCOPED_TRACE(c.Name);
    const TRun run = ImportOn("mssqlserver2016", std::string(c.Script) + "CREATE TABLE t (id int NOT NULL)\nGO\n");
    const std::string created = Joined(GenerateScripts(*run.Model, "mssqlserver2016").Create);
    EXPECT_NE(created.find(c.Made), std::string::npos) << created << Listed(run.Messages);
  }
}

// A target without table options keeps none from its own scripts: the model
// check would otherwise blame the model for a clause the import brought in.
// What is left out is named once in a Warning.
TEST(SqlImportRealForms, TableOptionsATargetCannotHoldAreNamedNotKept) {
  const TRun run =
      ImportOn("mssqlserver2016", "CREATE TABLE [dbo].[t] (id int NOT NULL) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]\nGO\n");
  auto* table = dynamic_cast<TVELEntity*>(run.Model->FindByName("t"));
  ASSERT_NE(table, nullptr) << Listed(run.Lines);
  EXPECT_EQ(table->TableOptions, "");
  const auto named = std::count_if(run.Messages.begin(), run.Messages.end(), [](const std::string& line) {
    return line.find("ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]") != std::string::npos;
  });
  EXPECT_EQ(named, 1) << Listed(run.Messages);
}
