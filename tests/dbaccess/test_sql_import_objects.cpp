// The script import's statements besides tables: indexes, views, routines,
// triggers, sequences, domains, types, rules, defaults and comments.
#include <gtest/gtest.h>

#include "dbaccess/zSQLParser.h"
#include "model/zAttribute.h"
#include "model/zDomain.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zSqlImportTest.h"

namespace {

// Feeds short SQL scripts to the import and compares the resulting objects and message lines with
// literal lists. Each call of the fixture's Import starts from a new model and a new set of lines
// for ParserLines, while values set in options_ last, so switches are turned off after the checks
// that need them on. The helpers flatten indexes and objects into strings, so that one comparison
// covers names, order and count. Two tests drive TVELSQLParser directly, one statement at a time.
std::string IndexColumns(const TVELIndex& index) {
  std::string names;
  for (TVELIndexColumn* column : index.Columns)
    names += (names.empty() ? "" : ",") + column->GetName() + (column->SortOption.empty() ? "" : " " + column->SortOption);
  return names;
}

// Every index of the model as "table.name type sort (columns) options".
TStringList IndexSummaries(const TVELDataDictionary& model) {
  // Empty parts keep their separators, so the blanks in the expected lines count: "t.ix_space
  // (a) |" has three because type and sort option are both empty, while UNIQUE leaves two before
  // the bracket. Clustering comes before the bar and the options after it.
  TStringList lines;
  TVELObjectRefs indexes;
  model.GetAllIndexes(indexes);
  for (TVELNamedObject* object : indexes) {
    const auto* index = static_cast<TVELIndex*>(object);
    lines.push_back(index->GetEntity()->GetName() + "." + index->GetName() + " " + index->IndexType + " " +
                    index->IndexSortOption + " (" + IndexColumns(*index) + ") " + index->Clustering + "|" +
                    index->IndexOptions);
  }
  return lines;
}

template <class T>
TStringList NamesOf(const TVELDataDictionary& model) {
  // The model's own order is kept and the schema is included, as in "s.v2"; the message lines use
  // the bare name "v2".
  TStringList names;
  for (TVELNamedObject* object : model)
    if (auto* typed = dynamic_cast<T*>(object)) names.push_back(typed->GetQualifiedName());
  return names;
}

}  // namespace

TEST_F(SqlImport, IndexStatements) {
  // An index without a table, with an unknown table or without columns makes an Error line and is
  // not kept. An unknown column in a list is just dropped: ix_some keeps c and lower(b). The
  // schema in dbo.ix does not become part of the name. In table m, KEY (a) has no name, which
  // gives "m." with nothing after the dot, and PRIMARY KEY gives no index.
  Import("CREATE TABLE t (a INT, b INT, c INT);\n"
         "CREATE UNIQUE INDEX dbo.ix ON t (a DESC, b);\n"
         "CREATE UNIQUE INDEX ix_asc ON t (a DESC, b ASC);\n"
         "CREATE INDEX ix_space ON t (a) TABLESPACE users;\n"
         "CREATE INDEX ix (a);\n"
         "CREATE INDEX ix ON nosuch (a);\n"
         "CREATE INDEX IF NOT EXISTS ix_some ON t (c, nosuch, lower(b));\n"
         "CREATE CLUSTERED INDEX ix_clustered ON t (b);\n"
         "CREATE INDEX ix_bare ON t;\n"
         "CREATE TABLE m (id INT, a INT, KEY (a), UNIQUE KEY uk (a), PRIMARY KEY (id),\n"
         "  CONSTRAINT fk FOREIGN KEY (a) REFERENCES t (a));\n");
  // CLUSTERED is read only on targets that define clustering codes.
  // Each column keeps its own order.
  EXPECT_EQ(IndexSummaries(*model_), (TStringList{"t.ix UNIQUE  (a DESC,b) |",
                                                  "t.ix_asc UNIQUE  (a DESC,b ASC) |",
                                                  "t.ix_space   (a) |TABLESPACE users",
                                                  "t.ix_some   (c,lower(b)) |",
                                                  "t.ix_clustered   (b) |",
                                                  "m.   (a) |",
                                                  "m.uk UNIQUE  (a) |"}));
  const TStringList lines = ParserLines();
  // Takes nine lines, from the one after table t's to the one for table m. What follows is not
  // compared.
  EXPECT_EQ(TStringList(lines.begin() + 1, lines.begin() + 10),
            (TStringList{"Index \"ix\" successfully imported.", "Index \"ix_asc\" successfully imported.",
                         "Index \"ix_space\" successfully imported.", "Error : Table in index \"ix\" not defined.",
                         "Error : Invalid index \"ix\". Table \"nosuch\" not found in list of tables.",
                         "Index \"ix_some\" successfully imported.", "Index \"ix_clustered\" successfully imported.",
                         "Error : Index columns for index \"ix_bare\" not found.", "m : Adding table \"m\"."}));

  // FULLTEXT wins over UNIQUE; a column named fulltext makes no full-text
  // index.
  Import("CREATE TABLE t (a INT, b INT, fulltext INT, FULLTEXT KEY ft (a), UNIQUE FULLTEXT INDEX uf (b));\n"
         "CREATE NONCLUSTERED INDEX ix_n ON t (a);\n"
         "CREATE CLUSTERED INDEX ix_c ON t (b);\n"
         "CREATE INDEX ix_word ON t (fulltext);\n",
         "sqlscriptserver");
  // This target defines clustering codes, so the word that left ix_clustered unmarked above now
  // shows before the bar.
  EXPECT_EQ(IndexSummaries(*model_),
            (TStringList{"t.ft FULLTEXT  (a) |", "t.uf FULLTEXT  (b) |", "t.ix_n   (a) NONCLUSTERED|",
                         "t.ix_c   (b) CLUSTERED|", "t.ix_word   (fulltext) |"}));

  // With indexes switched off, both ways of declaring one are dropped: KEY inside CREATE TABLE and
  // the CREATE INDEX statement.
  options_.SetValue("RevEngIndexes", "0");
  Import("CREATE TABLE t (a INT, KEY k (a));\nCREATE INDEX ix ON t (a);\n");
  EXPECT_TRUE(IndexSummaries(*model_).empty());
}

TEST_F(SqlImport, ViewsRoutinesAndTriggers) {
  options_.SetValue("DoNotReplaceNamesByParams", "1");
  // A trigger's table is found after ON as well as after FOR. ALTER PROCEDURE makes p2 although
  // nothing created it before, while ALTER FUNCTION with OWNER TO makes no routine. v_without_as
  // has no query, so it leaves a message and no view.
  Import("CREATE TABLE t (a INT);\n"
         "CREATE VIEW v AS SELECT 'x y' AS a\nFROM t;\n"
         "CREATE OR REPLACE VIEW s.v2 AS SELECT a FROM t;\n"
         "CREATE VIEW v_without_as;\n"
         "CREATE PROCEDURE s.p (x INT) AS BEGIN SELECT 1; END;\n"
         "CREATE OR REPLACE FUNCTION tf() RETURNS TRIGGER AS 'body';\n"
         "ALTER FUNCTION f() OWNER TO x;\n"
         "ALTER PROCEDURE p2 AS SELECT 2;\n"
         "CREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW EXECUTE PROCEDURE tf();\n"
         "CREATE TRIGGER s.trg2 FOR t ACTIVE BEFORE INSERT AS BEGIN x = 1; END;\n"
         "CREATE TRIGGER trg3 AFTER INSERT ON nosuch FOR EACH ROW BEGIN SET x = 1; END;\n");
  EXPECT_EQ(NamesOf<TVELView>(*model_), (TStringList{"v", "s.v2"}));
  // A trigger function is a routine of its own.
  EXPECT_EQ(NamesOf<TVELProcedure>(*model_), (TStringList{"s.p", "tf", "p2"}));
  // The fallback makes the comparison fail, instead of reading through null, when the view is
  // missing. The line break inside the statement is stored as CR LF, and the closing semicolon is
  // gone.
  EXPECT_EQ(model_->FindByName("v") ? static_cast<TVELView*>(model_->FindByName("v"))->Code : "",
            "CREATE VIEW v AS SELECT 'x y' AS a\r\nFROM t");
  EXPECT_EQ(static_cast<TVELProcedure*>(model_->FindByName("p2"))->Code, "ALTER PROCEDURE p2 AS SELECT 2");

  TVELEntity* t = Entity("t");
  ASSERT_EQ(t->Triggers.Count(), 2);
  EXPECT_EQ(t->GetTrigger(0)->GetName(), "trg");
  EXPECT_EQ(t->GetTrigger(0)->Code, "CREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW EXECUTE PROCEDURE tf()");
  EXPECT_EQ(t->GetTrigger(1)->GetName(), "trg2");
  // The blank after the inner semicolon comes back as CR LF, so "x = 1; END" is stored on two
  // lines.
  EXPECT_EQ(t->GetTrigger(1)->Code, "CREATE TRIGGER s.trg2 FOR t ACTIVE BEFORE INSERT AS BEGIN x = 1;\r\nEND");
  // Lines follow the script, except for the count of skipped statements, which stands at the end:
  // OWNER TO comes last here although p2 and the triggers follow it in the script.
  EXPECT_EQ(ParserLines(),
            (TStringList{"t : Adding table \"t\".", "View \"v\" successfully imported.",
                         "View \"v2\" successfully imported.", "CREATE VIEW v_without_as: not kept: the whole statement",
                         "Procedure \"p\" successfully imported.",
                         "Procedure \"tf\" successfully imported.",
                         "Procedure \"p2\" successfully imported.", "Trigger \"trg\" successfully imported.",
                         "Trigger \"trg2\" successfully imported.",
                         "Error : Invalid trigger \"trg3\". Table \"nosuch\" not found in list of tables.",
                         "skipped: 1 OWNER TO statement (not modelled)."}));

  // Each kind has its switch; the statement loop skips routines and triggers,
  // and counts what it left out by kind.
  for (const char* key : {"RevEngViews", "RevEngProcedures", "RevEngTriggers"}) options_.SetValue(key, "0");
  // The trigger names an unknown table but gives no Error, since it is left out before that table
  // is looked up. The counts are ordered by kind, not by place: the view comes before the routine
  // in the script and last in the list.
  Import("CREATE TABLE t (a INT);\nCREATE VIEW v AS SELECT a FROM t;\nCREATE PROCEDURE p AS SELECT 1;\n"
         "CREATE TRIGGER trg AFTER INSERT ON nosuch FOR EACH ROW BEGIN SET x = 1; END;\n");
  EXPECT_EQ(ParserLines(), (TStringList{"t : Adding table \"t\".",
                                        "left out: 1 CREATE PROCEDURE statement (the import's options).",
                                        "left out: 1 CREATE TRIGGER statement (the import's options).",
                                        "left out: 1 CREATE VIEW statement (the import's options)."}));
}

TEST_F(SqlImport, Sequences) {
  // Seed and increment are 0 and 1 when the statement gives none, or no number as in START WITH x
  // INCREMENT BY y. The cache code is the keyword and the cache its number: NOCACHE leaves the
  // number empty, CACHE 1 gives "CACHE" and "1".
  struct Case {
    const char* statement;
    int32_t seed, increment;
    const char *integerType, *minimum, *maximum, *cacheCode, *cache, *cycle, *order;
  };
  // Every case leaves the target's starting cache code, or names its own.
  const Case cases[] = {
      {"CREATE SEQUENCE s START WITH 100 INCREMENT BY 10 NOCACHE NOCYCLE", 100, 10, "", "", "", "NOCACHE", "",
       "NOCYCLE", ""},
      // BY is optional.
      {"CREATE SEQUENCE s INCREMENT 10", 0, 10, "", "", "", "", "", "", ""},
      {"CREATE SEQUENCE s INCREMENT BY -3 START WITH -1", -1, -3, "", "", "", "", "", "", ""},
      {"CREATE GENERATOR g", 0, 1, "", "", "", "", "", "", ""},
      {"CREATE SEQUENCE public.s AS bigint START 5 INCREMENT BY 2\n  NO MINVALUE\n  NO MAXVALUE\n  CACHE 1 NO CYCLE", 5,
       2, "bigint", "", "", "CACHE", "1", "NO CYCLE", ""},
      // Without START a sequence starts at the bound it counts from.
      {"CREATE SEQUENCE s MINVALUE -5 MAXVALUE 9999 ORDER CYCLE", -5, 1, "", "-5", "9999", "", "", "CYCLE", "ORDER"},
      {"CREATE SEQUENCE s INCREMENT BY -1 MINVALUE -50 MAXVALUE -2", -2, -1, "", "-50", "-2", "", "", "", ""},
      {"CREATE SEQUENCE s START WITH x INCREMENT BY y NOORDER", 0, 1, "", "", "", "", "", "", "NOORDER"},
      {"CREATE SEQUENCE IF NOT EXISTS s", 0, 1, "", "", "", "", "", "", ""},
  };
  // A new model for each case is why exactly one sequence is expected each time. With MINVALUE -5
  // and an increment of 1 the seed is -5; counting down by 1 under MAXVALUE -2 it is -2.
  for (const Case& c : cases) {
    Import(std::string(c.statement) + ";\n");
    TVELObjectRefs sequences;
    model_->GetSequences(sequences);
    ASSERT_EQ(sequences.Count(), 1) << c.statement;
    const auto* sequence = static_cast<TVELSequence*>(sequences.GetObject(0));
    EXPECT_EQ(sequence->Seed, c.seed) << c.statement;
    EXPECT_EQ(sequence->Increment, c.increment) << c.statement;
    EXPECT_EQ(sequence->IntegerType, c.integerType) << c.statement;
    EXPECT_EQ(sequence->MinValue, c.minimum) << c.statement;
    EXPECT_EQ(sequence->MaxValue, c.maximum) << c.statement;
    EXPECT_EQ(sequence->CacheCode, c.cacheCode) << c.statement;
    EXPECT_EQ(sequence->Cache, c.cache) << c.statement;
    EXPECT_EQ(sequence->Cycle, c.cycle) << c.statement;
    EXPECT_EQ(sequence->Order, c.order) << c.statement;
    // One line and no other: even START WITH x passes without a message.
    EXPECT_EQ(ParserLines(), TStringList(1, "Sequence \"" + sequence->GetName() + "\" successfully imported."));
  }
  // The model still holds the last case, so this shows that IF NOT EXISTS is passed over and s is
  // read as the name.
  EXPECT_EQ(NamesOf<TVELSequence>(*model_), TStringList{"s"});
}

TEST_F(SqlImport, DomainsAndTypes) {
  // CREATE DOMAIN, CREATE TYPE and the procedure sp_addtype all end as domains. The table comes
  // last, so that the domains exist when its columns name them.
  Import("CREATE DOMAIN d_amount AS NUMERIC(12, 2) DEFAULT 0 CHECK (VALUE >= 0);\n"
         "CREATE DOMAIN d_text VARCHAR(20);\n"
         "CREATE TYPE dbo.ssn FROM varchar(11) NOT NULL;\n"
         "EXEC sp_addtype N'ssn2', N'varchar(11)', N'NOT NULL';\n"
         "CREATE TYPE mood AS ENUM ('sad', 'ok');\n"
         "CREATE OR REPLACE DOMAIN d_flag AS INT DEFAULT;\n"
         "CREATE DOMAIN;\nCREATE TYPE;\n"
         "CREATE TABLE t (a d_text, b dbo.ssn);\n");
  // Length is text and precision a number: NUMERIC(12, 2) gives "12" and 2, and a type without a
  // length gives "0". The type is the target's spelling, so INT comes in as INTEGER. An
  // enumeration's values are joined without the blank after the comma.
  struct Case {
    const char *domain, *schema, *type, *length;
    int32_t precision;
    const char *items, *defaultValue, *check;
  };
  const Case cases[] = {
      {"d_amount", "", "NUMERIC", "12", 2, "", "0", "VALUE >= 0"},
      {"d_text", "", "VARCHAR", "20", 0, "", "", ""},
      {"ssn", "dbo", "VARCHAR", "11", 0, "", "", ""},
      {"ssn2", "", "VARCHAR", "11", 0, "", "", ""},
      {"mood", "", "ENUM", "0", 0, "'sad','ok'", "", ""},
      {"d_flag", "", "INTEGER", "0", 0, "", "''", ""},
  };
  TVELObjectRefs domains;
  model_->GetDomains(domains);
  // Stops the test before GetObject could read past the list, and shows that the two statements
  // without a name made no domain. The rows stand in script order because they are compared by
  // place.
  ASSERT_EQ(domains.Count(), static_cast<int>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const auto* domain = static_cast<TVELDomain*>(domains.GetObject(static_cast<int>(i)));
    EXPECT_EQ(domain->GetName(), c.domain);
    EXPECT_EQ(domain->Schema, c.schema) << c.domain;
    EXPECT_EQ(domain->DataType->DataType, c.type) << c.domain;
    EXPECT_EQ(domain->DataType->Length, c.length) << c.domain;
    EXPECT_EQ(domain->DataType->Precision, c.precision) << c.domain;
    EXPECT_EQ(domain->DataType->Items, c.items) << c.domain;
    EXPECT_EQ(domain->GetDefaultValue(), c.defaultValue) << c.domain;
    EXPECT_EQ(domain->GetCheckConstraint(), c.check) << c.domain;
  }
  // Places 1 and 2 are d_text and ssn. Column b writes its type with the schema, as dbo.ssn, and
  // still has to find the domain.
  EXPECT_EQ(Column("t", "a")->DomainID, domains.GetObject(1)->ID);
  EXPECT_EQ(Column("t", "b")->DomainID, domains.GetObject(2)->ID);
  // Every statement meets every parser: the bare DEFAULT of d_flag also reads
  // as a CREATE DEFAULT without a name.
  EXPECT_EQ(ParserLines(), (TStringList{"Error : Invalid CREATE DEFAULT statement found.",
                                        "Error : Invalid CREATE DOMAIN statement found.",
                                        "Error : Invalid CREATE TYPE statement found.", "t : Adding table \"t\"."}));
}

TEST_F(SqlImport, RulesAndDefaultsBind) {
  // Order is what this script tests: a bind works with a rule or default that already exists.
  // r_pos is bound twice before its CREATE RULE, the second time with another rule present, and
  // once after it. Both early binds fail in the same words, and the line is expected once.
  Import("CREATE TABLE dbo.orders (qty INT, status CHAR(1));\n"
         "CREATE DOMAIN d_code VARCHAR(2);\n"
         "EXEC sp_bindrule 'r_pos', 'dbo.orders.qty';\n"
         "CREATE RULE r_none AS @value > 9;\n"
         "EXEC sp_bindrule 'r_pos', 'dbo.orders.qty';\n"
         "CREATE RULE r_pos AS @value > 0;\n"
         "EXEC sp_bindrule 'r_pos', 'dbo.orders.qty';\n"
         "CREATE RULE r_code AS @value IN ('A', 'B');\n"
         "EXEC sp_bindrule 'r_code', 'd_code';\n"
         "CREATE DEFAULT df_status AS 'N';\n"
         "EXEC sp_bindefault 'df_status', 'dbo.orders.status';\n"
         "EXEC sp_bindefault 'df_status', 'dbo.orders.nosuch';\n"
         "EXEC sp_bindefault 'df_status', 'nodot';\n"
         "CREATE RULE;\nCREATE DEFAULT;\n");
  EXPECT_EQ(Column("dbo.orders", "qty")->GetCheckConstraint(), "@value > 0");
  // The bound default is the SQL text of CREATE DEFAULT, quotes and all.
  EXPECT_EQ(Column("dbo.orders", "status")->GetDefaultValue(), "'N'");
  // The target 'd_code' has no dot and is found as a domain. 'nodot' has none either, but no
  // domain is called that, so its bind is reported as not kept.
  EXPECT_EQ(static_cast<TVELDomain*>(model_->FindDomain("d_code"))->GetCheckConstraint(), "@value IN ('A', 'B')");
  EXPECT_EQ(ParserLines(), (TStringList{"orders : Adding table \"orders\".",
                                        "Column \"orders.status\" is of type \"CHAR(1)\", which Script Import Test "
                                        "does not list; it comes in as \"VARCHAR\".",
                                        // Bound before the rule exists, or to no column of the model.
                                        "EXEC sp_bindrule: not kept: the whole statement ('r_pos', 'dbo.orders.qty')",
                                        "EXEC sp_bindefault: not kept: the whole statement ('df_status', "
                                        "'dbo.orders.nosuch')",
                                        "EXEC sp_bindefault: not kept: the whole statement ('df_status', 'nodot')",
                                        "Error : Invalid CREATE RULE statement found.",
                                        "Error : Invalid CREATE DEFAULT statement found."}));
}

TEST_F(SqlImport, AStatementMeetsEveryParser) {
  // A domain with a default also leaves a default of the name that follows
  // DEFAULT, which a bind may then find.
  auto model = NewModel("sqlscript");
  // The parser reaches the model through a plain pointer, so the model is declared first and
  // outlives it.
  TVELSQLParser parser;
  parser.Model = model.get();
  parser.ParseStatement("CREATE DOMAIN d_amount AS NUMERIC(12, 2) DEFAULT 0 CHECK (VALUE >= 0)");
  EXPECT_NE(model->FindDomain("d_amount"), nullptr);
  EXPECT_EQ(parser.Defaults.Count(), 1);
  // Read as a CREATE DEFAULT, the statement gives the word after DEFAULT, "0", as the name and all
  // the text after AS as the value.
  EXPECT_EQ(parser.Defaults.GetValue("0"), "NUMERIC(12, 2) DEFAULT 0 CHECK (VALUE >= 0)");
}

TEST_F(SqlImport, Comments) {
  // The list form names the table once and then gives a text for each column. Its empty entry and
  // c, which has no IS, are passed over without a message. LABEL ON fills the same Comment as
  // COMMENT ON.
  Import("CREATE TABLE s.t (c INT, a INT);\nCREATE TABLE u (a INT, b INT, c INT);\n"
         "COMMENT ON TABLE s.t IS 'Orders';\n"
         "COMMENT ON COLUMN s.t.c IS 'x';\n"
         "LABEL ON COLUMN s.t.a IS 'labelled';\n"
         "COMMENT ON u (a IS 'first', b IS 'second', , c);\n"
         "COMMENT ON COLUMN s.t.nosuch IS 'y';\n"
         "COMMENT ON TABLE nosuch IS 'z';\n");
  EXPECT_EQ(Entity("s.t")->Comment, "Orders");
  EXPECT_EQ(Column("s.t", "c")->Comment, "x");
  EXPECT_EQ(Column("s.t", "a")->Comment, "labelled");
  EXPECT_EQ(Column("u", "a")->Comment, "first");
  EXPECT_EQ(Column("u", "b")->Comment, "second");
  EXPECT_EQ(Column("u", "c")->Comment, "");
  // A comment on an object the model does not hold goes nowhere: named.
  EXPECT_EQ(ParserLines(), (TStringList{"t : Adding table \"t\".", "u : Adding table \"u\".",
                                        "COMMENT ON COLUMN s.t.nosuch: not kept: the whole statement (IS 'y')",
                                        "COMMENT ON TABLE nosuch: not kept: the whole statement (IS 'z')"}));
}

TEST_F(SqlImport, ExtendedPropertiesDescribeTablesAndColumns) {
  const std::string head = "EXEC sp_addextendedproperty ";
  // Ends right before the table's name, so each call below adds that name and, for a column, the
  // level2 arguments.
  const std::string table = ", @level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = ";
  // Three of the five calls leave a comment. With named arguments the property has to be
  // MS_Description and the strings need the N prefix, so the Caption call and the plainly quoted
  // one leave dbo.others without a comment. Arguments given by place are read from plain strings.
  Import("CREATE TABLE dbo.lines (qty INT, price INT);\nCREATE TABLE dbo.others (a INT);\n" + head +
             "@name = N'MS_Description', @value = N'Order lines'" + table + "N'lines';\n" + head +
             "@name = N'MS_Description', @value = N'How many'" + table +
             "N'lines', @level2type = N'COLUMN', @level2name = N'qty';\n" + head +
             "@name = N'Caption', @value = N'Not a description'" + table + "N'others';\n" + head +
             "@name = 'MS_Description', @value = 'Not read either'" + table + "'others';\n" + head +
             "'MS_Description', 'By place', 'SCHEMA', 'dbo', 'TABLE', 'lines', 'COLUMN', 'price';\n",
         "sqlscriptserver");
  EXPECT_EQ(Entity("dbo.lines")->Comment, "Order lines");
  EXPECT_EQ(Column("dbo.lines", "qty")->Comment, "How many");
  EXPECT_EQ(Column("dbo.lines", "price")->Comment, "By place");
  EXPECT_EQ(Entity("dbo.others")->Comment, "");
}

TEST(SqlImportStatements, CutShortStatementsRaiseNothing) {
  // Each parser reads tokens at fixed places after its keywords: a statement
  // that ends right after one must neither read past the list nor raise
  // (the sanitized build checks the reads).
  auto model = NewModel("sqlscript");
  // One parser takes all the texts, so its messages add up and the list at the end follows the
  // order of the loop.
  TVELSQLParser parser;
  parser.Model = model.get();
  for (const char* text :
       {"CREATE INDEX", "CREATE INDEX ix ON", "CREATE INDEX ix ON t (", "CREATE VIEW v AS", "CREATE VIEW",
        "CREATE TRIGGER", "CREATE TRIGGER trg ON", "CREATE TRIGGER trg FOR", "CREATE SEQUENCE",
        "CREATE SEQUENCE s START WITH", "CREATE SEQUENCE s MINVALUE", "CREATE SEQUENCE s INCREMENT BY",
        "CREATE SEQUENCE s CACHE", "CREATE FUNCTION", "ALTER PROCEDURE p AS", "EXEC sp_addtype", "EXEC sp_bindrule",
        "EXEC sp_bindefault 'x'", "EXEC sp_addextendedproperty", "EXECUTE sp_addextendedproperty 'MS_Description'",
        "COMMENT ON", "COMMENT ON TABLE IS", "COMMENT ON COLUMN IS", "COMMENT ON t (", "LABEL ON t (a IS",
        "CREATE DOMAIN d AS", "CREATE TYPE t FROM", "CREATE RULE r AS", "CREATE DEFAULT d AS",
        "CREATE TABLE t (a INT, KEY", "CREATE TABLE t (a INT, INDEX ix ("}) {
    EXPECT_NO_THROW(parser.ParseStatement(text)) << text;
  }
  // What the statements name is made; an index says what it lacks.
  EXPECT_EQ(parser.Messages, (TStringList{"Error : Table in index \"ix\" not defined.",
                                          "Error : Index columns for index \"ix\" not found.",
                                          "View \"v\" successfully imported.",
                                          "Sequence \"s\" successfully imported.",
                                          "Sequence \"s\" successfully imported.",
                                          "Sequence \"s\" successfully imported.",
                                          "Sequence \"s\" successfully imported.",
                                          "Procedure \"p\" successfully imported.",
                                          "t : Adding table \"t\".",
                                          "t : Adding table \"t\"."}));
}
