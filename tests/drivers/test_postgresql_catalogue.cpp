// The catalogue import of a live PostgreSQL database (target postgresql9),
// each test on a scratch database with its own schemas.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "dbaccess/zCreateDBConnection.h"
#include "generation/zDBRestructure.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zStringUtils.h"
#include "zCatalogueDescription.h"
#include "zModelTestSupport.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

namespace {

const char* const kShop =
    "CREATE SCHEMA sales;"
    "CREATE SEQUENCE seq_id INCREMENT BY 5 MINVALUE 10 MAXVALUE 1000 CACHE 3 CYCLE START 10;"
    "CREATE DOMAIN posint AS integer CHECK (VALUE > 0) CHECK (VALUE < 100);"
    "CREATE TYPE mood AS ENUM ('sad', 'ok', 'happy');"
    "CREATE TABLE customer (id integer PRIMARY KEY DEFAULT nextval('seq_id'), "
    "  name character varying(30) DEFAULT 'n/a', price numeric(8,2) DEFAULT '2'::numeric, feeling mood, "
    "  qty posint, CHECK (price >= 0));"
    "CREATE UNIQUE INDEX ux_name ON customer (name);"
    "CREATE INDEX ix_lower ON customer (lower(name));"
    "CREATE INDEX ix_part ON customer (price) WHERE price > 10;"
    "CREATE TABLE orders (id integer PRIMARY KEY, cid integer, "
    "  CONSTRAINT fk_same FOREIGN KEY (cid) REFERENCES customer (id) ON DELETE CASCADE);"
    "CREATE TABLE sales.orders (id integer PRIMARY KEY, cid integer, "
    "  CONSTRAINT fk_same FOREIGN KEY (cid) REFERENCES public.customer (id));"
    "CREATE TABLE \"o'neil\" (a integer, b text);"
    "CREATE TABLE numbered (n serial PRIMARY KEY, m bigint DEFAULT nextval('seq_id'), "
    "  late bigint DEFAULT nextval('seq_id'::text), made date DEFAULT ('now'::text)::date, "
    "  kind varchar(5) CHECK (kind IN ('a', 'b')), span daterange DEFAULT '[2020-01-01,2021-01-01)'::daterange, "
    "  again varchar(5) CHECK ((again) = ANY (ARRAY['a', 'b'])), other varchar(5), "
    "  CHECK (kind = ANY (ARRAY[other, 'x'])));"
    "CREATE FUNCTION f(IN a integer, OUT b text) AS $$ SELECT a::text $$ LANGUAGE sql;"
    "CREATE FUNCTION trg_f() RETURNS trigger AS $$ BEGIN RETURN NEW; END $$ LANGUAGE plpgsql;"
    "CREATE TRIGGER trg BEFORE INSERT ON orders FOR EACH ROW EXECUTE FUNCTION trg_f();"
    "CREATE VIEW v AS SELECT id, name FROM customer WHERE id > 1;";

class PostgreSQLCatalogue : public TPgScratchTest {
protected:
  void SetUp() override {
    TPgScratchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Connection.SetDBID("postgresql9");
    Connection.ExecSQL(kShop);
    Model.SetTargetDBMS("postgresql9");
  }
  void Import(const std::string& schema = "") {
    TVELSettingsList parameters;
    SetParameters(Connection, Scratch->Name());
    parameters.Assign(Connection.Parameters);
    if (!schema.empty()) parameters.SetValue("SCHEMANAME", schema);
    ImportDatabase(Model, parameters, nullptr, nullptr, nullptr, &Messages);
  }
  bool Logged(std::string_view start) const {
    return std::any_of(Messages.begin(), Messages.end(), [&](const std::string& l) { return l.starts_with(start); });
  }

  TVELDataDictionary Model;
  TStringList Messages;
};

TEST_F(PostgreSQLCatalogue, ColumnDefaultsLoseTheServersCasts) {
  TVELEntity* customer = AddNamedEntity(Model, "customer");
  customer->Schema = "public";
  Connection.RevEngColumns(customer);
  Connection.RevEngCheckConstraints(customer);
  EXPECT_EQ(Connection.ErrorCount, 0) << JoinLines(Connection.Lines, false);
  ASSERT_EQ(Names(customer->Attributes),
            (std::vector<std::string>{"id", "name", "price", "feeling", "qty"}));
  auto column = [&](const char* name) { return static_cast<TVELAttribute*>(customer->Attributes.FindByName(name)); };
  EXPECT_TRUE(column("id")->IsNotNull());
  EXPECT_FALSE(column("name")->IsNotNull());
  EXPECT_EQ(column("id")->GetDefaultValue(), "nextval('seq_id')");
  EXPECT_EQ(column("name")->GetDefaultValue(), "'n/a'");
  EXPECT_EQ(column("price")->GetDefaultValue(), "'2'::numeric");
  EXPECT_EQ(column("name")->DataType->Length, "30");
  ASSERT_EQ(customer->TableConstraints.Count(), 1);
  EXPECT_EQ(customer->GetTableConstraint(0)->Value, "price >= (0)::numeric");

  // A serial column (numbering itself through the sequence serial made for
  // it) reads as serial again, without the default that implies.
  TVELEntity* numbered = AddNamedEntity(Model, "numbered");
  numbered->Schema = "public";
  Connection.RevEngColumns(numbered);
  ASSERT_EQ(numbered->Attributes.Count(), 8);
  EXPECT_EQ(numbered->GetAttribute(0)->DataType->DataType, "SERIAL");
  EXPECT_EQ(numbered->GetAttribute(0)->GetDefaultValue(), "");
  EXPECT_FALSE(numbered->GetAttribute(1)->DataType->AutoNumber);
  EXPECT_EQ(numbered->GetAttribute(1)->GetDefaultValue(), "nextval('seq_id')");
  // A name given as text is looked up at each call: its casts say so and stay.
  EXPECT_EQ(numbered->GetAttribute(2)->GetDefaultValue(), "nextval(('seq_id'::text)::regclass)");
  // So is a date given as text: without its casts 'now' would be the day
  // the table was made.
  EXPECT_EQ(numbered->GetAttribute(3)->GetDefaultValue(), "('now'::text)::date");
  // Only whole casts go: an array's and a range's type stays.
  EXPECT_EQ(numbered->GetAttribute(5)->GetDefaultValue(), "'[2020-01-01,2021-01-01)'::daterange");
  Connection.RevEngCheckConstraints(numbered);
  // A list of literals compared with a character varying column reads as
  // the IN list the server makes that text of (ARRAY['a', 'b'] alone would
  // be an array of text, which the server keeps otherwise); an array
  // holding a column keeps its cast.
  std::set<std::string> checks;
  for (int i = 0; i < numbered->TableConstraints.Count(); ++i) checks.insert(numbered->GetTableConstraint(i)->Value);
  EXPECT_EQ(checks, (std::set<std::string>{"(again) = ANY (ARRAY['a', 'b'])", "(kind) IN ('a', 'b')",
                                           "(kind) = ANY ((ARRAY[other, 'x'])::text[])"}));

  // The reader's sort option; this target lists no index sort codes, so the
  // model's own reading drops it after a whole import.
  Connection.RevEngIndexes(customer);
  auto* unique = static_cast<TVELIndex*>(customer->Indexes.FindByName("ux_name"));
  ASSERT_NE(unique, nullptr);
  EXPECT_EQ(unique->IndexType, "UNIQUE");
  EXPECT_EQ(unique->IndexSortOption, "ASC");
  EXPECT_EQ(Names(customer->Indexes), (std::vector<std::string>{"ix_lower", "ix_part", "ux_name"}));
}

TEST_F(PostgreSQLCatalogue, ImportsTheWholeSchema) {
  Import();
  EXPECT_FALSE(Logged("Error")) << JoinLines(Messages, false);

  TVELDomain* posint = Model.FindDomainByName("posint");
  ASSERT_NE(posint, nullptr);
  // Each check as the server writes it, without its CHECK wrapper; the
  // model's one check a domain joins them, and says so.
  EXPECT_EQ(posint->GetCheckConstraint(), "(VALUE > 0) AND ((VALUE < 100))");
  EXPECT_NE(JoinLines(Messages, false).find("Domain \"posint\" has 2 checks (posint_check, posint_check1)"),
            std::string::npos)
      << JoinLines(Messages, false);
  TVELDomain* mood = Model.FindDomainByName("mood");
  ASSERT_NE(mood, nullptr);
  EXPECT_EQ(mood->DataType->Items, "sad,ok,happy");

  TVELEntity* customer = Model.FindEntity("public.customer");
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(customer->Indexes.FindByName("customer_pkey"), nullptr);
  auto* unique = static_cast<TVELIndex*>(customer->Indexes.FindByName("ux_name"));
  ASSERT_NE(unique, nullptr);
  EXPECT_EQ(unique->IndexType, "UNIQUE");
  auto* lower = static_cast<TVELIndex*>(customer->Indexes.FindByName("ix_lower"));
  ASSERT_NE(lower, nullptr);
  ASSERT_EQ(lower->Columns.Count(), 1);
  EXPECT_TRUE(lower->GetColumn(0)->IsExpression);
  EXPECT_NE(lower->GetColumn(0)->Expression.find("lower("), std::string::npos);
  auto* partial = static_cast<TVELIndex*>(customer->Indexes.FindByName("ix_part"));
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(partial->IndexOptions, "WHERE (price > (10)::numeric)");

  TVELEntity* orders = Model.FindEntity("public.orders");
  TVELEntity* salesOrders = Model.FindEntity("sales.orders");
  ASSERT_NE(orders, nullptr);
  ASSERT_NE(salesOrders, nullptr);
  EXPECT_EQ(orders->Triggers.Count(), 1);
  TVELObjectRefs relationships;
  Model.GetRelationships(relationships);
  ASSERT_EQ(relationships.Count(), 2);
  for (TVELNamedObject* object : relationships) {
    auto* r = static_cast<TVELRelationship*>(object);
    EXPECT_EQ(r->ParentObjectID, customer->ID);
    EXPECT_EQ(r->Pairs.Count(), 1);
    const bool fromPublic = r->ChildObjectID == orders->ID;
    EXPECT_EQ(r->DeleteRule, fromPublic ? TVELReferentialAction::Cascade : TVELReferentialAction::None);
    EXPECT_EQ(r->UpdateRule, TVELReferentialAction::None);
  }

  TVELProcedure* f = Model.FindProcedure("public.f");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Code.starts_with(
      "CREATE OR REPLACE FUNCTION %procname% (IN a integer, OUT b text) RETURNS text AS\r\n$BODY$"))
      << f->Code;

  auto* sequence = Model.FindSequence("public.seq_id");
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->Increment, 5);
  EXPECT_EQ(sequence->Seed, 10);
  EXPECT_EQ(sequence->MinValue, "10");
  EXPECT_EQ(sequence->MaxValue, "1000");
  EXPECT_EQ(sequence->Cache, "3");
  EXPECT_EQ(sequence->Cycle, "cycle");

  TVELEntity* quoted = Model.FindEntity("public.o'neil");
  ASSERT_NE(quoted, nullptr);
  EXPECT_EQ(Names(quoted->Attributes), (std::vector<std::string>{"a", "b"}));
  TVELObjectRefs views;
  Model.GetViews(views);
  EXPECT_EQ(views.Count(), 1);
}

TEST_F(PostgreSQLCatalogue, OneSchemaOnly) {
  Import("sales");
  EXPECT_FALSE(Logged("Error")) << JoinLines(Messages, false);
  TVELObjectRefs entities;
  Model.GetEntities(entities);
  ASSERT_EQ(entities.Count(), 1);
  EXPECT_EQ(static_cast<TVELEntity*>(entities.GetObject(0))->GetQualifiedName(), "sales.orders");
}

}  // namespace

// A routine's own settings come in with it: a body that names objects
// without their schema finds them through its search_path, here and again
// in the database the create script makes.
TEST_F(PostgreSQLCatalogue, ARoutineKeepsItsSettings) {
  if (IsSkipped()) return;
  Connection.ExecSQL(
      "CREATE FUNCTION sales.total() RETURNS bigint AS $$ SELECT count(*) FROM orders $$ LANGUAGE sql "
      "SET search_path = sales, public SET work_mem = '64MB';");
  Import();
  TVELProcedure* total = Model.FindProcedure("sales.total");
  ASSERT_NE(total, nullptr);
  EXPECT_TRUE(total->Code.ends_with("SET search_path TO 'sales', 'public' SET work_mem TO '64MB'")) << total->Code;
  // The server takes the text back.
  Connection.ExecSQL(ReplaceAllIgnoringCase(total->Code, "%procname%", "sales.total_again") + ";");
  EXPECT_EQ(FirstColumnOf(Connection,
                          "SELECT array_to_string(proconfig, '|') FROM pg_proc WHERE proname = 'total_again'"),
            "search_path=sales, public|work_mem=64MB");
}

// A key's clauses read as a script writes them after its column list, one
// blank apart, and its INCLUDE columns are no key columns.
TEST_F(PostgreSQLCatalogue, AKeysClausesFollowItsColumns) {
  if (IsSkipped()) return;
  Connection.ExecSQL(
      "CREATE TABLE k (id integer, n text, d date, CONSTRAINT k_pk PRIMARY KEY (id) INCLUDE (n) WITH (fillfactor = 70), "
      "CONSTRAINT k_d UNIQUE (d) DEFERRABLE, CONSTRAINT k_n UNIQUE NULLS NOT DISTINCT (n) INCLUDE (d, id));"
      "ALTER TABLE k ADD UNIQUE (id, d);"
      "CREATE TABLE fk (a integer, b date, FOREIGN KEY (a, b) REFERENCES k (id, d) MATCH FULL ON DELETE CASCADE);");
  Import();
  TVELEntity* k = Model.FindEntity("public.k");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->PKConstraint->GetQuotedColumnList(), "\"id\"");
  EXPECT_EQ(k->PKConstraint->Options, "INCLUDE (n) WITH (fillfactor=70)");
  std::map<std::string, std::string> unique;
  for (int i = 0; i < k->TableConstraints.Count(); ++i)
    unique[k->GetTableConstraint(i)->GetName()] = k->GetTableConstraint(i)->Options;
  EXPECT_EQ(unique, (std::map<std::string, std::string>{
                        {"k_d", "DEFERRABLE"}, {"k_n", "NULLS NOT DISTINCT INCLUDE (d, id)"}, {"k_id_d_key", ""}}));
  TVELEntity* fk = Model.FindEntity("public.fk");
  ASSERT_NE(fk, nullptr);
  TVELObjectRefs relationships;
  Model.GetRelationships(relationships);
  std::vector<std::string> options;
  for (TVELNamedObject* object : relationships)
    if (auto* r = static_cast<TVELRelationship*>(object); r->ChildObjectID == fk->ID)
      options.push_back(r->FKConstraint->Options);
  EXPECT_EQ(options, std::vector<std::string>{"MATCH FULL"});
}

// A geometric point is a type of the target, not text: an index that reads
// its coordinates (p[0]) needs the column to stay a point.
TEST_F(PostgreSQLCatalogue, APointColumnStaysAPoint) {
  if (IsSkipped()) return;
  Connection.ExecSQL("CREATE TABLE place (id integer, at point, path point[]);");
  Import();
  TVELEntity* place = Model.FindEntity("public.place");
  ASSERT_NE(place, nullptr);
  const auto* at = dynamic_cast<TVELAttribute*>(place->Attributes.FindByName("at"));
  const auto* path = dynamic_cast<TVELAttribute*>(place->Attributes.FindByName("path"));
  ASSERT_NE(at, nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(at->DataType->DataType, "POINT");
  EXPECT_EQ(path->DataType->DataType, "POINT");
  EXPECT_EQ(path->DataType->ArrayOptions, "[]");
}

// The model holds no collations: the import names each one with the
// statement that makes it, which runs as it stands.
TEST_F(PostgreSQLCatalogue, ACollationIsNamedWithItsStatement) {
  if (IsSkipped()) return;
  Connection.ExecSQL("CREATE COLLATION sales.\"By Code\" (provider = libc, locale = 'C');");
  Import();
  const std::string start = "Leaving out collation \"sales.By Code\": the model has no collations. ";
  const auto line = std::find_if(Messages.begin(), Messages.end(),
                                 [&](const std::string& l) { return l.find(start) != std::string::npos; });
  ASSERT_NE(line, Messages.end()) << JoinLines(Messages, false);
  const std::size_t statement = line->find("CREATE SCHEMA");
  ASSERT_NE(statement, std::string::npos) << *line;
  EXPECT_EQ(line->substr(statement),
            "CREATE SCHEMA IF NOT EXISTS sales; CREATE COLLATION sales.\"By Code\" (provider = libc, locale = 'C');");
  Connection.ExecSQL("DROP COLLATION sales.\"By Code\"; " + line->substr(statement));
}

// A view's query comes in as the server writes it: its line breaks and
// indentation stay, and a literal holding a comma or a keyword is not broken
// into lines, so the query the model keeps is the server's own.
TEST_F(PostgreSQLCatalogue, AViewKeepsTheServersTextWithItsLinesAndLiterals) {
  if (IsSkipped()) return;
  Connection.ExecSQL(
      "CREATE VIEW labelled AS SELECT c.id, c.name, 'a, b and c' AS tag FROM customer c "
      "LEFT JOIN orders o ON o.cid = c.id WHERE c.name <> ' FROM x' AND c.id > 1;");
  const std::string server = FirstColumnOf(Connection, "SELECT pg_get_viewdef('public.labelled'::regclass)");
  ASSERT_NE(server.find('\n'), std::string::npos) << server;
  Import();
  auto* view = dynamic_cast<TVELView*>(Model.FindByTypeAndName(TVELObjectType::View, "labelled"));
  ASSERT_NE(view, nullptr);
  // Line for line as the server wrote it, with the model's CR LF line breaks
  // and without the closing semicolon.
  std::string lines = TrimLinesRight(server);
  if (lines.ends_with(';')) lines.pop_back();
  EXPECT_EQ(view->Code, "CREATE OR REPLACE VIEW %viewname%\r\nAS\r\n" + lines);
  // The server takes the text back and describes the copy alike.
  Connection.ExecSQL(ReplaceAllIgnoringCase(view->Code, "%viewname%", "labelled_again") + ";");
  EXPECT_EQ(FirstColumnOf(Connection, "SELECT pg_get_viewdef('public.labelled_again'::regclass)"), server);
}

namespace {

struct TRoundTripCase {
  const char* Name;
  const char* Schema;
};

void PrintTo(const TRoundTripCase& c, std::ostream* out) { *out << c.Name; }

// A schema made live, imported from the catalogue, written by the target's
// create script into a fresh database: the server describes both alike.
class PostgreSQLCatalogueCreatesTheSame : public TPgScratchTest,
                                          public ::testing::WithParamInterface<TRoundTripCase> {};

TEST_P(PostgreSQLCatalogueCreatesTheSame, AsTheServerDescribesIt) {
  if (IsSkipped()) return;
  Connection.SetDBID("postgresql9");
  Connection.ExecSQL(GetParam().Schema);
  TVELDataDictionary model;
  model.SetTargetDBMS("postgresql9");
  TStringList messages;
  {
    TVELSettingsList parameters;
    SetParameters(Connection, Scratch->Name());
    parameters.Assign(Connection.Parameters);
    ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
  }
  for (const std::string& line : messages) EXPECT_FALSE(line.starts_with("Error")) << line;
  // The create script is written from the project text read back, as a
  // saved project opened again gives it.
  TVELDataDictionary reopened;
  reopened.LoadFromXML(model.SaveToXML());
  TPgScratchDatabase copy(Server, CurrentTestName() + "_copy");
  std::string script;
  {
    TPostgreSQLConnection connection;
    connection.SetDBID("postgresql9");
    SetParameters(connection, copy.Name());
    connection.Connect();
    // What the import asks the user to make first (collations), as asked.
    constexpr std::string_view kFirst = "before the create script runs: ";
    for (const std::string& line : messages)
      if (const std::size_t at = line.find(kFirst); at != std::string::npos)
        connection.ExecSQL(line.substr(at + kFirst.size()));
    TPostgreSQLRestructure generator(&connection);
    reopened.SelectAllObjects();
    ASSERT_TRUE(generator.GenerateCreateScript(&reopened, false)) << JoinLines(generator.Lines, false);
    script = JoinLines(generator.Lines, false);
    ASSERT_EQ(generator.ErrorCount, 0) << script;
  }
  EXPECT_EQ(CatalogueText(DescribePgDatabase(Server, copy.Name())),
            CatalogueText(DescribePgDatabase(Server, Scratch->Name())))
      << script << "\n" << JoinLines(messages, false);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PostgreSQLCatalogueCreatesTheSame,
    ::testing::Values(
        TRoundTripCase{"materialized_view_indexes",
                       "CREATE TABLE t (id integer PRIMARY KEY, n text);"
                       "CREATE MATERIALIZED VIEW mv AS SELECT id, n FROM t;"
                       "CREATE UNIQUE INDEX mv_id ON mv (id);"
                       "CREATE INDEX mv_lower ON mv (lower(n) DESC) WHERE id > 0;"},
        TRoundTripCase{"operator_classes",
                       "CREATE TABLE t (id integer, n text, v varchar(20), doc jsonb);"
                       "CREATE INDEX ix_n ON t (n text_pattern_ops);"
                       "CREATE INDEX ix_v ON t (v varchar_pattern_ops DESC, id);"
                       "CREATE INDEX ix_doc ON t USING gin (doc jsonb_path_ops);"
                       "CREATE INDEX ix_lower ON t (lower(n) text_pattern_ops DESC);"},
        TRoundTripCase{"character_arrays",
                       "CREATE TABLE t (v character varying(20)[], c character(5)[], n numeric(8,2)[], "
                       "  g character varying(3)[][]);"},
        TRoundTripCase{"names_with_dots_quotes_and_spaces",
                       "CREATE SCHEMA \"my schema\";"
                       "CREATE TABLE \"a.b\" (id integer PRIMARY KEY, \"x\"\"y\" integer, \"sp ace\" text);"
                       "CREATE TABLE \"my schema\".\"Odd \"\"T\"\" x\" (id integer PRIMARY KEY, "
                       "  ab integer REFERENCES \"a.b\" (id));"
                       "CREATE INDEX \"ix.sp ace\" ON \"a.b\" (\"sp ace\");"
                       "CREATE VIEW \"v.w\" AS SELECT id, \"x\"\"y\" FROM \"a.b\";"},
        // A name's own text may start and end with a double quote.
        TRoundTripCase{"names_whose_own_text_is_in_double_quotes",
                       "CREATE TABLE \"\"\"both\"\"\" (id integer CONSTRAINT \"\"\"both_pk\"\"\" PRIMARY KEY, "
                       "  \"\"\"c\"\"\" integer CONSTRAINT \"\"\"c_positive\"\"\" CHECK (\"\"\"c\"\"\" > 0), "
                       "  \"\"\"a\"\"b\"\"\" text CONSTRAINT \"\"\"ab_key\"\"\" UNIQUE, \"\"\"\" integer);"
                       "CREATE INDEX \"\"\"ix\"\"\" ON \"\"\"both\"\"\" (\"\"\"c\"\"\", \"\"\"\");"
                       "CREATE TABLE child (a integer CONSTRAINT \"\"\"fk\"\"\" REFERENCES \"\"\"both\"\"\" (id));"
                       "CREATE VIEW \"\"\"v\"\"\" AS SELECT id, \"\"\"c\"\"\" FROM \"\"\"both\"\"\";"
                       "CREATE SEQUENCE \"\"\"s\"\"\";"
                       "CREATE DOMAIN \"\"\"d\"\"\" AS integer CHECK (VALUE > 0);"
                       "CREATE FUNCTION \"\"\"f\"\"\"() RETURNS integer AS $$ SELECT 1 $$ LANGUAGE sql;"
                       "CREATE FUNCTION touch() RETURNS trigger AS $$ BEGIN RETURN NEW; END $$ LANGUAGE plpgsql;"
                       "CREATE TRIGGER \"\"\"t\"\"\" BEFORE INSERT ON \"\"\"both\"\"\" FOR EACH ROW EXECUTE FUNCTION touch();"},
        // The default schema's comment is written without making the
        // schema; one on a schema that holds nothing else makes it.
        TRoundTripCase{"schema_comments",
                       "COMMENT ON SCHEMA public IS 'Standard public schema';"
                       "CREATE SCHEMA \"Notes\"; COMMENT ON SCHEMA \"Notes\" IS 'it''s kept';"},
        TRoundTripCase{"function_comments",
                       "CREATE FUNCTION f(a integer) RETURNS integer AS $$ SELECT a $$ LANGUAGE sql;"
                       "COMMENT ON FUNCTION f(integer) IS 'Gives its argument back';"},
        // A double quote that starts or ends a name is the name's own.
        TRoundTripCase{"names_with_quotes_at_either_end",
                       "CREATE TABLE \"\"\"lead\" (id integer PRIMARY KEY, \"trail\"\"\" integer, \"\"\"\" integer);"
                       "CREATE INDEX \"\"\"ix\" ON \"\"\"lead\" (\"trail\"\"\", \"\"\"\");"
                       "CREATE TABLE \"x\"\"\" (a integer CONSTRAINT \"\"\"fk\" REFERENCES \"\"\"lead\" (id));"},
        TRoundTripCase{"unique_keys_deferrable_and_nulls_not_distinct",
                       "CREATE TABLE t (a integer, b integer, c text, d text, "
                       "  CONSTRAINT u_def UNIQUE (a, b) DEFERRABLE, "
                       "  CONSTRAINT u_nulls UNIQUE NULLS NOT DISTINCT (b, c) DEFERRABLE INITIALLY DEFERRED, "
                       "  CONSTRAINT u_plain UNIQUE (c), CONSTRAINT u_only_nulls UNIQUE NULLS NOT DISTINCT (d));"},
        // The rows a key added NOT VALID stands over were never checked.
        TRoundTripCase{"foreign_keys_not_valid_and_deferrable",
                       "CREATE TABLE p (id integer PRIMARY KEY);"
                       "CREATE TABLE c (id integer, pid integer, qid integer, rid integer);"
                       "INSERT INTO c VALUES (1, 99, 98, NULL);"
                       "ALTER TABLE c ADD CONSTRAINT fk_unchecked FOREIGN KEY (pid) REFERENCES p (id) NOT VALID;"
                       "ALTER TABLE c ADD CONSTRAINT fk_late FOREIGN KEY (qid) REFERENCES p (id) "
                       "  ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED NOT VALID;"
                       "ALTER TABLE c ADD CONSTRAINT fk_deferrable FOREIGN KEY (rid) REFERENCES p (id) DEFERRABLE;"},
        // Each key column with its collation, operator class, order and
        // NULLS placing, several expressions each with its own, and what
        // follows the column list.
        TRoundTripCase{"index_column_clauses",
                       "CREATE SCHEMA s;"
                       "CREATE COLLATION s.\"By Code\" (provider = libc, locale = 'C');"
                       "CREATE TABLE t (a integer, b integer, n text, v varchar(20));"
                       "CREATE INDEX ix_nulls ON t (a NULLS FIRST, b DESC NULLS LAST, n DESC, v);"
                       "CREATE INDEX ix_collate ON t (n COLLATE \"C\", v COLLATE s.\"By Code\" varchar_pattern_ops DESC);"
                       "CREATE INDEX ix_exprs ON t (lower(n) text_pattern_ops, (a + b) DESC NULLS LAST, "
                       "  upper(v) COLLATE \"C\", a);"
                       "CREATE INDEX ix_odd_exprs ON t ((n || ')(,''\"') text_pattern_ops DESC, COALESCE(a, b) NULLS "
                       "  FIRST, (v::text) COLLATE \"C\");"
                       "CREATE UNIQUE INDEX ix_tail ON t (a) INCLUDE (b, n) NULLS NOT DISTINCT WITH (fillfactor = 70) "
                       "  WHERE a > 0;"},
        // An IN list on a character varying column is an array of that type
        // cast to text[]; on text it is an array of text.
        TRoundTripCase{"checks_with_in_lists",
                       "CREATE TABLE t (kind varchar(10) CHECK (kind IN ('a', 'b')), "
                       "  other character varying CHECK (other NOT IN ('x', 'it''s')), "
                       "  plain text CHECK (plain IN ('a', 'b')), \"Odd \"\"q\"\"\" varchar(5), "
                       "  CONSTRAINT both_ways CHECK (kind IN ('a') OR (other)::text IN ('b', 'c')), "
                       "  CONSTRAINT quoted CHECK (\"Odd \"\"q\"\"\" IN ('(', ')')));"},
        // MATCH FULL stands before the key's rules: a key NULL in only some
        // of its columns is refused.
        TRoundTripCase{"foreign_keys_match_full",
                       "CREATE TABLE p (a integer, b integer, PRIMARY KEY (a, b));"
                       "CREATE TABLE c (a integer, b integer, x integer, y integer, "
                       "  CONSTRAINT fk_full FOREIGN KEY (a, b) REFERENCES p (a, b) MATCH FULL ON DELETE CASCADE "
                       "  ON UPDATE SET NULL DEFERRABLE INITIALLY DEFERRED, "
                       "  CONSTRAINT fk_simple FOREIGN KEY (x, y) REFERENCES p (a, b) MATCH SIMPLE);"
                       "ALTER TABLE c ADD CONSTRAINT fk_later FOREIGN KEY (y, x) REFERENCES p MATCH FULL NOT VALID;"},
        // What a key's index holds beyond its columns: included columns
        // (which are no key columns), storage parameters, with the key's
        // other clauses around them.
        TRoundTripCase{"keys_with_included_columns_and_storage_parameters",
                       "CREATE TABLE t (id integer, n text, \"Odd \"\"x\"\"\" integer, d date, "
                       "  CONSTRAINT t_pk PRIMARY KEY (id) INCLUDE (n, \"Odd \"\"x\"\"\") WITH (fillfactor = 70), "
                       "  CONSTRAINT t_u UNIQUE NULLS NOT DISTINCT (n) INCLUDE (d) WITH (fillfactor = 80, "
                       "  deduplicate_items = off) DEFERRABLE INITIALLY DEFERRED, "
                       "  CONSTRAINT t_plain UNIQUE (d) WITH (fillfactor = 90));"
                       "CREATE TABLE deferred_key (id integer PRIMARY KEY DEFERRABLE, n text);"
                       "CREATE TABLE r (id integer, k integer, UNIQUE (k) INCLUDE (id), "
                       "  FOREIGN KEY (id) REFERENCES t (id));"},
        TRoundTripCase{"routine_marks",
                       "CREATE FUNCTION safe(t text) RETURNS text AS $$\n  -- lower case\n  SELECT lower(t)\n$$ "
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT;"
                       "CREATE FUNCTION restricted(a integer) RETURNS integer AS $$ SELECT a $$ LANGUAGE sql "
                       "STABLE PARALLEL RESTRICTED COST 5;"
                       "CREATE FUNCTION many() RETURNS SETOF integer AS $$ SELECT 1 $$ LANGUAGE sql ROWS 10 "
                       "COST 1000.5;"
                       "CREATE FUNCTION plain(a integer) RETURNS integer AS $$ BEGIN RETURN a; END $$ "
                       "LANGUAGE plpgsql;"},
        TRoundTripCase{"column_collations_and_planner_settings",
                       "CREATE TABLE t (id bigint, name varchar COLLATE \"C\" NOT NULL, plain text, "
                       "  \"Odd\" text COLLATE pg_catalog.\"POSIX\");"
                       "ALTER TABLE ONLY t ALTER COLUMN id SET (n_distinct=-0.02);"
                       "ALTER TABLE t ALTER COLUMN \"Odd\" SET STATISTICS 500, "
                       "  ALTER COLUMN \"Odd\" SET (n_distinct=100, n_distinct_inherited=5);"
                       "CREATE TABLE p (k boolean, name varchar COLLATE \"C\") PARTITION BY LIST (k);"
                       "CREATE TABLE p_yes PARTITION OF p FOR VALUES IN (true);"},
        TRoundTripCase{"serial_sequence_names_cut_by_the_server",
                       "CREATE TABLE icinga_serviceescalation_contactgroups (serviceescalation_contactgroup_id "
                       "  bigserial PRIMARY KEY);"
                       "CREATE TABLE icinga_contactnotificationmethods (contactnotificationmethod_id serial);"
                       "CREATE TABLE short_table (a_column_whose_name_is_long_enough_to_be_cut_by_the_server serial);"
                       "CREATE TABLE \"Ünïcödé_täblé_wïth_ä_löng_nämé_öf_lëttérsäö\" (id serial);"},
        TRoundTripCase{"inherited_tables_and_rules",
                       "CREATE TABLE z_payment (id serial PRIMARY KEY, at date NOT NULL, amount numeric(5,2) "
                       "  DEFAULT 0 CHECK (amount >= 0));"
                       "CREATE TABLE a_payment_2007 (CONSTRAINT in_2007 CHECK (at >= '2007-01-01' AND at < "
                       "  '2008-01-01')) INHERITS (z_payment);"
                       "CREATE TABLE b_note (remark text) INHERITS (a_payment_2007);"
                       "CREATE TABLE audit (at date);"
                       "CREATE TABLE both_parents (extra integer) INHERITS (audit, z_payment);"
                       "CREATE RULE to_2007 AS ON INSERT TO z_payment WHERE new.at >= '2007-01-01' DO INSTEAD "
                       "  INSERT INTO a_payment_2007 (id, at, amount) VALUES (DEFAULT, new.at, new.amount);"
                       "CREATE RULE \"No Deletes\" AS ON DELETE TO audit DO INSTEAD NOTHING;"
                       "CREATE VIEW recent AS SELECT id, at FROM z_payment;"
                       "CREATE RULE recent_insert AS ON INSERT TO recent DO INSTEAD INSERT INTO z_payment (at) "
                       "  VALUES (new.at);"},
        // Children that declare nothing, merge a column or set a default
        // of their own on an inherited one: the server keeps which columns
        // each declares itself.
        TRoundTripCase{"inherited_columns_declared_or_not",
                       "CREATE TABLE base (id serial PRIMARY KEY, note text COLLATE \"C\", kind text DEFAULT 'a');"
                       "CREATE TABLE other (code varchar(5), note text COLLATE \"C\");"
                       "CREATE TABLE empty_child () INHERITS (base);"
                       "CREATE TABLE merged (kind text NOT NULL, own int) INHERITS (base);"
                       "CREATE TABLE own_default (CONSTRAINT own_default_pk PRIMARY KEY (id)) INHERITS (base);"
                       "ALTER TABLE ONLY own_default ALTER COLUMN kind SET DEFAULT 'b';"
                       "ALTER TABLE ONLY own_default ALTER COLUMN note SET NOT NULL;"
                       "CREATE TABLE two_parents () INHERITS (base, other);"
                       "CREATE TABLE grandchild (extra int) INHERITS (own_default);"},
        // Routines of one name are told apart by their input arguments'
        // types: each is a routine of its own, with its own comment.
        TRoundTripCase{"overloaded_routines",
                       "CREATE FUNCTION ov(a int) RETURNS int LANGUAGE sql AS $$ SELECT a $$;"
                       "CREATE FUNCTION ov(a int, b int) RETURNS int LANGUAGE sql AS $$ SELECT a + b $$;"
                       "CREATE FUNCTION ov(a text, b int DEFAULT 2) RETURNS text LANGUAGE sql AS $$ SELECT a || b $$;"
                       "CREATE FUNCTION ov(a int[]) RETURNS int LANGUAGE sql AS $$ SELECT a[1] $$;"
                       "CREATE FUNCTION ov() RETURNS int LANGUAGE sql AS $$ SELECT 0 $$;"
                       "CREATE FUNCTION \"Ov\"(a int) RETURNS int LANGUAGE sql AS $$ SELECT -a $$;"
                       "COMMENT ON FUNCTION ov(int, int) IS 'adds';"
                       "COMMENT ON FUNCTION ov(int[]) IS 'first';"
                       "CREATE SCHEMA other;"
                       "CREATE FUNCTION other.ov(a int) RETURNS int LANGUAGE sql AS $$ SELECT a * 2 $$;"
                       "CREATE PROCEDURE step(a int) LANGUAGE sql AS $$ SELECT a $$;"
                       "CREATE PROCEDURE step(a text) LANGUAGE sql AS $$ SELECT a $$;"
                       "CREATE AGGREGATE ov(bigint) (SFUNC = int8pl, STYPE = bigint);"},
        // A procedure is called with CALL: made as a function it would be
        // another kind of routine that CALL does not find.
        TRoundTripCase{"procedures",
                       "CREATE TABLE t (n int);"
                       "CREATE PROCEDURE pr(a int) LANGUAGE sql AS $$ SELECT a $$;"
                       "CREATE PROCEDURE put(IN a int, INOUT total int DEFAULT 0) LANGUAGE plpgsql "
                       "  SECURITY DEFINER SET search_path = public AS $$ BEGIN INSERT INTO t VALUES (a); "
                       "  total := total + a; END $$;"
                       "CREATE PROCEDURE \"No Args\"() LANGUAGE plpgsql AS $$ BEGIN COMMIT; END $$;"
                       "COMMENT ON PROCEDURE pr(int) IS 'a procedure';"},
        // A domain over another domain, or over a table's row type, is made
        // after what it is over, whatever their names' order.
        TRoundTripCase{"domains_over_domains_and_row_types",
                       "CREATE DOMAIN d_nn AS text NOT NULL;"
                       "CREATE DOMAIN d_alpha AS d_nn CHECK (VALUE <> '');"
                       "CREATE DOMAIN c_top AS d_alpha CHECK (length(VALUE) < 10);"
                       "CREATE TABLE proj (id int, name text);"
                       "CREATE DOMAIN a_proj_dom AS proj;"
                       "CREATE TABLE uses (id int, label c_top, plain d_nn);"},
        // An aggregate over (*) has no argument list to write.
        TRoundTripCase{"aggregates_over_star",
                       "CREATE FUNCTION dummy(int) RETURNS int LANGUAGE sql AS $$ SELECT 1 $$;"
                       "CREATE AGGREGATE agg_star (*) (SFUNC = dummy, STYPE = int);"
                       "CREATE AGGREGATE agg_star (int) (SFUNC = int4pl, STYPE = int, INITCOND = '0');"
                       "COMMENT ON AGGREGATE agg_star (*) IS 'counts';"},
        // The index CLUSTER orders a materialized view or a table by.
        TRoundTripCase{"clustered_materialized_views",
                       "CREATE TABLE ct (id int PRIMARY KEY, n text);"
                       "CREATE MATERIALIZED VIEW mv AS SELECT id, n FROM ct;"
                       "CREATE UNIQUE INDEX mv_id ON mv (id); CREATE INDEX mv_n ON mv (n);"
                       "CLUSTER mv USING mv_id;"
                       "CREATE MATERIALIZED VIEW \"Odd mv\" AS SELECT n FROM ct WITH NO DATA;"
                       "CREATE INDEX \"Odd ix\" ON \"Odd mv\" (n); ALTER MATERIALIZED VIEW \"Odd mv\" CLUSTER ON \"Odd ix\";"
                       "CLUSTER ct USING ct_pkey;"},
        // A literal's line breaks and the blanks before them are the
        // literal's own.
        TRoundTripCase{"view_literals_with_line_breaks",
                       "CREATE VIEW vlit AS SELECT 'a\nb'::text AS t;"
                       "CREATE VIEW vmore AS SELECT 'x  \n  y'::text AS t, E'c\\r\\nd' AS u, 1 AS \"n\nm\";"
                       "CREATE MATERIALIZED VIEW mlit AS SELECT 'p\nq'::text AS t;"},
        // Comments of indexes, those of keys' indexes included, which are
        // the indexes' and not the keys'.
        TRoundTripCase{"index_comments",
                       "CREATE TABLE u (a int, b text, c int, CONSTRAINT u_c1 UNIQUE (a), CONSTRAINT u_pk PRIMARY KEY (c));"
                       "CREATE INDEX u_b ON u (b);"
                       "COMMENT ON INDEX u_c1 IS 'index comment';"
                       "COMMENT ON INDEX u_pk IS 'it''s the key''s';"
                       "COMMENT ON INDEX u_b IS 'plain';"
                       "CREATE SCHEMA s; CREATE TABLE s.\"T\" (id int CONSTRAINT \"T pk\" PRIMARY KEY);"
                       "COMMENT ON INDEX s.\"T pk\" IS 'in s';"},
        TRoundTripCase{"column_storage",
                       "CREATE TABLE u (a int, b text, c text, d bytea, e numeric, \"Odd\" varchar(10));"
                       "ALTER TABLE u ALTER COLUMN b SET STORAGE EXTERNAL, ALTER COLUMN c SET STORAGE MAIN, "
                       "  ALTER COLUMN d SET STORAGE PLAIN, ALTER COLUMN a SET STORAGE PLAIN, "
                       "  ALTER COLUMN \"Odd\" SET STORAGE EXTERNAL;"
                       "CREATE TABLE child (extra text) INHERITS (u);"},
        // Bodies are read when they are called, as the server's own dump
        // makes them: one may call a routine made after it, or one its
        // search path finds only when it runs.
        TRoundTripCase{"bodies_that_call_later_routines",
                       "SET check_function_bodies = false;"
                       "CREATE FUNCTION a_caller() RETURNS int LANGUAGE sql AS $$ SELECT z_callee() $$;"
                       "CREATE FUNCTION z_callee() RETURNS int LANGUAGE sql AS $$ SELECT 1 $$;"
                       "CREATE SCHEMA ext; CREATE FUNCTION ext.h() RETURNS int LANGUAGE sql AS $$ SELECT 2 $$;"
                       "CREATE FUNCTION uses_h() RETURNS int LANGUAGE sql AS $$ SELECT h() $$;"
                       "RESET check_function_bodies;"},
        TRoundTripCase{"domain_check_names",
                       "CREATE DOMAIN dpos AS int CONSTRAINT dpos_positive CHECK (VALUE > 0);"
                       "CREATE DOMAIN \"Odd\" AS text CONSTRAINT \"Odd check\" CHECK (VALUE <> 'x');"
                       "CREATE DOMAIN dplain AS int CHECK (VALUE < 10);"
                       "CREATE DOMAIN dnamed_as_server AS int CONSTRAINT dnamed_as_server_check CHECK (VALUE < 10);"}),
    [](const ::testing::TestParamInfo<TRoundTripCase>& info) { return std::string(info.param.Name); });

}  // namespace

// What the model has no place for is named, one Warning per object; the
// statement given for a policy runs as it stands. Row-level security stays
// with its table, as the statements the create script writes after it.
TEST_F(PostgreSQLCatalogue, WhatTheModelCannotHoldIsNamed) {
  if (IsSkipped()) return;
  Connection.ExecSQL(
      "CREATE TABLE doc (id integer PRIMARY KEY, owner text);"
      "ALTER TABLE doc ENABLE ROW LEVEL SECURITY; ALTER TABLE doc FORCE ROW LEVEL SECURITY;"
      "CREATE POLICY \"own rows\" ON doc FOR UPDATE TO PUBLIC USING (owner = current_user) WITH CHECK (id > 0);"
      "CREATE SCHEMA empty_one;"
      "CREATE PUBLICATION pub_doc FOR TABLE doc;");
  // Foreign-data wrappers and event triggers need a superuser, which the
  // test server's user is not: their statements run (no Error line) but
  // find none here.
  Import();
  EXPECT_FALSE(Logged("Error")) << JoinLines(Messages, false);
  auto lineWith = [&](std::string_view part) {
    const auto line = std::find_if(Messages.begin(), Messages.end(),
                                   [&](const std::string& l) { return l.find(part) != std::string::npos; });
    return line == Messages.end() ? std::string() : *line;
  };
  for (const char* part :
       {"Policy \"own rows\" of table \"public.doc\" is not imported",
        "Publication \"pub_doc\" is not imported",
        "Schema \"empty_one\" holds no object the model keeps"})
    EXPECT_NE(lineWith(part), "") << part << "\n" << JoinLines(Messages, false);
  // Schemas that hold a table or a function are made by the create script.
  EXPECT_EQ(lineWith("Schema \"sales\""), "") << JoinLines(Messages, false);

  EXPECT_EQ(lineWith("Row-level security"), "") << JoinLines(Messages, false);
  const TVELEntity* doc = Model.FindEntity("public.doc");
  ASSERT_NE(doc, nullptr);
  std::string security = doc->EndTableScript;
  EXPECT_EQ(security, "ALTER TABLE %tablename% ENABLE ROW LEVEL SECURITY;\r\n"
                      "ALTER TABLE %tablename% FORCE ROW LEVEL SECURITY;");
  for (std::size_t at = security.find("%tablename%"); at != std::string::npos; at = security.find("%tablename%"))
    security.replace(at, 11, "doc");
  const std::string policy = lineWith("Policy \"own rows\"");
  const std::string describe =
      "SELECT relrowsecurity::text || relforcerowsecurity::text || (SELECT string_agg(policyname || cmd || "
      "array_to_string(roles, ',') || qual || with_check, '|') FROM pg_policies) FROM pg_class WHERE relname = 'doc'";
  const std::string before = FirstColumnOf(Connection, describe);
  Connection.ExecSQL("DROP POLICY \"own rows\" ON doc; ALTER TABLE doc NO FORCE ROW LEVEL SECURITY; "
                     "ALTER TABLE doc DISABLE ROW LEVEL SECURITY;");
  ASSERT_NE(FirstColumnOf(Connection, describe), before);
  Connection.ExecSQL(security + policy.substr(policy.find("CREATE POLICY")));
  EXPECT_EQ(FirstColumnOf(Connection, describe), before);
}

// The kinds of object the import reads nothing of are named, one Warning per
// kind with how many and the first names; an extension's own are left to
// CREATE EXTENSION.
TEST_F(PostgreSQLCatalogue, KindsTheImportDoesNotReadAreCounted) {
  if (IsSkipped()) return;
  Connection.ExecSQL(
      "CREATE TABLE t (id integer PRIMARY KEY, a integer, b integer);"
      "CREATE STATISTICS t_ab (dependencies) ON a, b FROM t;"
      "CREATE STATISTICS t_ba (ndistinct) ON b, a FROM t;"
      "CREATE TEXT SEARCH DICTIONARY plain_dict (TEMPLATE = simple);"
      "CREATE CONVERSION latin_to_utf FOR 'LATIN1' TO 'UTF8' FROM iso8859_1_to_utf8;");
  Import();
  EXPECT_FALSE(Logged("Error")) << JoinLines(Messages, false);
  for (const char* line : {"Statistics objects not imported: 2 (public.t_ab, public.t_ba); the import does not read them.",
                           "Text search dictionaries not imported: 1 (public.plain_dict); the import does not read them.",
                           "Conversions not imported: 1 (public.latin_to_utf); the import does not read them."})
    EXPECT_NE(std::find(Messages.begin(), Messages.end(), line), Messages.end()) << line << "\n"
                                                                                  << JoinLines(Messages, false);
  EXPECT_NE(Model.FindEntity("public.t"), nullptr);
}
