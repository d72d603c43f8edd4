#pragma once
// PostgreSQL scripts as pg_dump and people write them, one case per fault
// the script import had: the texts the create script must give back, and
// the log lines the import must write. The same cases run offline (script
// in, create script out) and on a live server (catalogues compared).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/zRegisterDrivers.h"
#include "model/zDataDictionary.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

// A PostgreSQL script imported into a model of the target, and the create
// script the model gives.
struct TPgScriptImport {
  std::unique_ptr<TVELDataDictionary> Model;
  TStringList Messages;
  std::string Create;
  std::string Drop;
};

// The target may be another, for what the PostgreSQL cases share with it.
inline TPgScriptImport ImportPgScript(const std::string& script, const std::string& target = "postgresql9") {
  RegisterDBDrivers();
  const std::string dir = MakeTestTempDir();
  WriteBytes(dir + "/script.sql", script);
  TPgScriptImport run;
  run.Model = std::make_unique<TVELDataDictionary>();
  run.Model->SetTargetDBMS(target);
  ImportSQLFile(*run.Model, nullptr, dir + "/script.sql", nullptr, &run.Messages);
  std::filesystem::remove_all(dir);
  run.Model->SelectAllObjects();
  const TScripts scripts = GenerateScripts(*run.Model, target);
  run.Create = Joined(scripts.Create);
  run.Drop = Joined(scripts.Drop);
  return run;
}

struct TPgScriptCase {
  std::string Name;
  std::string Script;
  TStringList CreateHolds;  // texts the create script must hold
  TStringList LogHolds;     // texts some line of the log must hold
  TStringList CreateLacks;  // texts it must not hold
  TStringList DropHolds;    // texts the drop script must hold
};

// What pg_dump and hand-written PostgreSQL scripts hold, each fault of the
// import in one case: the create script gives the object back as written.
inline const std::vector<TPgScriptCase>& PgScriptCases() {
  static const std::vector<TPgScriptCase> cases = {
      {"type names of several words and with precision",
       "CREATE TABLE t (a timestamp(3) with time zone, b time with time zone, c timestamptz, d timetz,\n"
       "  e interval hour to minute, f bit varying(8), g character varying(10)[], h character(5)[],\n"
       "  i timestamp(6) without time zone, j double precision, k bit(3), l timestamp(0) with time zone);\n",
       {"\"a\" TIMESTAMPTZ(3),", "\"b\" TIMETZ,", "\"c\" TIMESTAMPTZ,", "\"d\" TIMETZ,", "\"e\" interval hour to minute,",
        "\"f\" VARBIT(8),", "\"g\" VARCHAR(10)[],", "\"h\" CHAR(5)[],", "\"i\" TIMESTAMP(6),", "\"j\" DOUBLE PRECISION,",
        "\"k\" BIT(3),", "\"l\" timestamp(0) with time zone"},
       {"Column \"t.e\" is of type \"interval hour to minute\", which PostgreSQL 9 does not list; it is kept as "
        "written."},
       {}},
      {"types the list lacks are kept as written",
       "CREATE TABLE t (a inet, b macaddr, c int4range, d tsrange[], e pg_catalog.int8range);\n",
       {"\"a\" inet,", "\"b\" macaddr,", "\"c\" int4range,", "\"d\" tsrange[],", "\"e\" pg_catalog.int8range"},
       {"Column \"t.a\" is of type \"inet\", which PostgreSQL 9 does not list; it is kept as written.",
        "Column \"t.d\" is of type \"tsrange[]\", which PostgreSQL 9 does not list; it is kept as written."},
       {"VARCHAR"}},
      {"domains named with schema and quotes",
       "CREATE DOMAIN public.\"Flag\" AS boolean NOT NULL DEFAULT false;\n"
       "CREATE DOMAIN \"Pos\" AS integer CHECK (VALUE > 0);\nCREATE DOMAIN stamp AS timestamptz DEFAULT now();\n"
       "CREATE TABLE t (f public.\"Flag\", g \"Pos\", h \"Flag\", i stamp);\n",
       {"CREATE DOMAIN \"public\".\"Flag\" AS BOOLEAN DEFAULT false NOT NULL",
        "CREATE DOMAIN \"Pos\" AS INTEGER CHECK (VALUE > 0)", "CREATE DOMAIN \"stamp\" AS TIMESTAMPTZ DEFAULT now()",
        "\"f\" \"public\".\"Flag\"", "\"g\" \"Pos\"", "\"h\" \"public\".\"Flag\"", "\"i\" \"stamp\""},
       {},
       {"VARCHAR"}},
      {"composite types are types",
       "CREATE TYPE public.pair AS (a integer, b text);\n",
       {"CREATE TYPE public.pair AS (a integer, b text)"},
       {"The type \"pair\" is kept as a routine whose code makes it."},
       {"DOMAIN"},
       {"DROP TYPE \"public\".\"pair\";"}},
      {"a column of a composite type comes after the type",
       "CREATE TYPE public.pair AS (a integer, b text);\n"
       "CREATE TABLE holder (id integer, p public.pair, q pair[]);\n",
       {"CREATE TYPE public.pair AS (a integer, b text)", "CREATE TABLE \"holder\""},
       {},
       {},
       {"DROP TYPE \"public\".\"pair\";"}},
      {"SET search_path places the objects after it",
       "CREATE SCHEMA sales;\nSET search_path = sales, public;\nCREATE TABLE t (a int);\nCREATE SEQUENCE s;\nSET search_path TO DEFAULT;\n"
       "CREATE TABLE u (b int);\n",
       {"CREATE TABLE \"sales\".\"t\"", "CREATE SEQUENCE \"sales\".\"s\"", "CREATE TABLE \"u\""},
       {},
       {}},
      {"a primary key before its columns",
       "CREATE TABLE t (CONSTRAINT t_pk PRIMARY KEY (id, n), id int NOT NULL, n int NOT NULL);\n",
       {"CONSTRAINT \"t_pk\" PRIMARY KEY (\"id\", \"n\")"},
       {},
       {}},
      {"CREATE TABLE AS is no table",
       "CREATE TABLE p (a int);\nCREATE TABLE t AS SELECT a FROM p;\nCREATE TABLE u (x) AS VALUES (1);\n",
       {"CREATE TABLE \"p\""},
       {"not imported: CREATE TABLE \"t\" AS SELECT: its columns come from a query, which the import does not run.",
        "not imported: CREATE TABLE \"u\" AS VALUES"},
       {"CREATE TABLE \"t\"", "CREATE TABLE \"u\""}},
      {"# operators are no comments",
       "CREATE TABLE t (data jsonb, n int);\n"
       "CREATE VIEW v AS SELECT data #>> '{a,b}' AS x, data #> '{c}' AS y, data #- '{d}' AS z, n # 3 AS w FROM t;\n",
       {"SELECT data #>> '{a,b}' AS x, data #> '{c}' AS y, data #- '{d}' AS z, n # 3 AS w FROM t"},
       {},
       {}},
      {"quoted names keep doubled quotes and blanks",
       "CREATE TABLE \"my \"\"big\"\" table\" (\"first  name\" text, \"it's\" int);\n",
       {"CREATE TABLE \"my \"\"big\"\" table\"", "\"first  name\" TEXT", "\"it's\" INTEGER"},
       {},
       {}},
      {"cast defaults stay expressions",
       "CREATE TABLE t (a character varying(5) DEFAULT NULL::character varying, b text DEFAULT 'x'::text,\n"
       "  c date DEFAULT ('now'::text)::date, d text[] DEFAULT '{}'::text[]);\n",
       {"DEFAULT NULL::character varying", "DEFAULT 'x'::text", "DEFAULT ('now'::text)::date",
        "DEFAULT '{}'::text[]"},
       {},
       {"'''"}},
      {"index expressions, methods, operator classes and options",
       "CREATE TABLE t (id int, name text, tags text[]);\n"
       "CREATE INDEX t_lower ON t USING btree (lower(name));\nCREATE INDEX t_gin ON t USING gin (tags);\n"
       "CREATE INDEX t_ops ON t (name text_pattern_ops DESC NULLS LAST, id);\n"
       "CREATE UNIQUE INDEX t_inc ON ONLY t (id) INCLUDE (name) WHERE (id > 0);\n"
       "CREATE MATERIALIZED VIEW mv AS SELECT id FROM t;\nCREATE INDEX mv_id ON mv USING btree (id);\n",
       {"CREATE INDEX \"t_lower\" ON \"t\" (lower(name));", "CREATE INDEX \"t_gin\" ON \"t\" USING gin (\"tags\");",
        "CREATE INDEX \"t_ops\" ON \"t\" (\"name\" text_pattern_ops DESC NULLS LAST,\"id\");",
        "CREATE UNIQUE INDEX \"t_inc\" ON \"t\" (\"id\") INCLUDE (name) WHERE (id > 0);",
        "CREATE INDEX mv_id ON mv USING btree (id);"},
       {"Index \"mv_id\" of view \"mv\" kept with the view's code."},
       {}},
      {"constraint states",
       "CREATE TABLE p (id int NOT NULL, CONSTRAINT p_pk PRIMARY KEY (id));\n"
       "CREATE TABLE c (p_id int, k int, CONSTRAINT c_k UNIQUE (k) DEFERRABLE INITIALLY DEFERRED);\n"
       "ALTER TABLE c ADD CONSTRAINT c_p FOREIGN KEY (p_id) REFERENCES p (id) ON DELETE CASCADE DEFERRABLE INITIALLY "
       "DEFERRED;\nALTER TABLE c ADD CONSTRAINT c_chk CHECK (p_id > 0) NOT VALID;\n",
       {"UNIQUE (\"k\") DEFERRABLE INITIALLY DEFERRED", "ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED", "CHECK (p_id > 0) NOT VALID"},
       {},
       {}},
      {"unique keys with NULLS NOT DISTINCT, keys NOT VALID, index columns with collations and NULLS placing",
       "CREATE TABLE p (id int PRIMARY KEY);\n"
       "CREATE TABLE c (a int, b int, n text, kind character varying(10),\n"
       "  CONSTRAINT c_u UNIQUE NULLS NOT DISTINCT (a, b) DEFERRABLE INITIALLY DEFERRED,\n"
       "  CONSTRAINT c_n UNIQUE NULLS NOT DISTINCT (n),\n"
       "  CONSTRAINT c_kind CHECK (((kind)::text = ANY ((ARRAY['a'::character varying, 'b'::character "
       "varying])::text[]))));\n"
       "ALTER TABLE ONLY c ADD CONSTRAINT c_p FOREIGN KEY (a) REFERENCES p(id) NOT VALID;\n"
       "CREATE INDEX c_ix ON c USING btree (n COLLATE \"C\" DESC NULLS LAST, a NULLS FIRST);\n"
       "CREATE INDEX c_exprs ON c USING btree (lower(n) text_pattern_ops, ((a + b)) DESC NULLS LAST);\n"
       "CREATE UNIQUE INDEX c_uix ON c USING btree (b) NULLS NOT DISTINCT;\n",
       {"CONSTRAINT \"c_u\" UNIQUE NULLS NOT DISTINCT (\"a\", \"b\") DEFERRABLE INITIALLY DEFERRED",
        "CONSTRAINT \"c_n\" UNIQUE NULLS NOT DISTINCT (\"n\")", "REFERENCES \"p\" (\"id\") NOT VALID",
        "(\"n\" COLLATE \"C\" DESC NULLS LAST,\"a\" NULLS FIRST)",
        "(lower(n) text_pattern_ops,((a + b)) DESC NULLS LAST)", "(\"b\") NULLS NOT DISTINCT"},
       {},
       {}},
      {"generated columns",
       "CREATE TABLE t (a int, b int GENERATED ALWAYS AS (a * 2) STORED, c text GENERATED ALWAYS AS (upper('x' || "
       "a::text)) STORED);\n",
       {"\"b\" INTEGER GENERATED ALWAYS AS (a * 2) STORED",
        "\"c\" TEXT GENERATED ALWAYS AS (upper('x' || a::text)) STORED"},
       {},
       {}},
      {"comments on views, sequences and routines",
       "CREATE VIEW v AS SELECT 1 AS a;\nCOMMENT ON VIEW v IS 'the view';\nCREATE SEQUENCE public.s;\n"
       "COMMENT ON SEQUENCE public.s IS 'it''s the sequence';\n"
       "CREATE FUNCTION f() RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$;\nCOMMENT ON FUNCTION f() IS 'the function';\n",
       {"IS 'the view'", "IS 'it''s the sequence'", "IS 'the function'"},
       {},
       {}},
      {"aggregates",
       "CREATE AGGREGATE public.total(integer) (SFUNC = int4pl, STYPE = integer);\n",
       {"CREATE AGGREGATE public.total(integer) (SFUNC = int4pl, STYPE = integer)"},
       {"The aggregate \"total\" is kept as a routine whose code makes it."},
       {}},
      {"a foreign key without columns pairs with the key in key order",
       "CREATE TABLE p (a int NOT NULL, b int NOT NULL, PRIMARY KEY (b, a));\n"
       "CREATE TABLE c (x int, y int, FOREIGN KEY (x, y) REFERENCES p);\n",
       {"FOREIGN KEY (\"x\", \"y\")\r\n  REFERENCES \"p\" (\"b\",\"a\")"},
       {},
       {}},
      {"bare names are the names the server folds them to",
       "CREATE SCHEMA Person;\nCREATE TABLE Person.Person (EmailPromotion int NOT NULL, \"Quoted\" int,\n"
       "  CONSTRAINT Person_PK PRIMARY KEY (EmailPromotion), CHECK (EmailPromotion >= 0));\n"
       "CREATE INDEX Person_IX ON Person.Person (\"Quoted\", EmailPromotion);\n"
       "CREATE VIEW Person.vPerson AS SELECT EmailPromotion FROM Person.Person;\n",
       {"CREATE TABLE \"person\".\"person\"", "\"emailpromotion\" INTEGER NOT NULL", "\"Quoted\" INTEGER",
        "CONSTRAINT \"person_pk\" PRIMARY KEY (\"emailpromotion\")",
        "CREATE INDEX \"person_ix\" ON \"person\".\"person\" (\"Quoted\",\"emailpromotion\")",
        "SELECT EmailPromotion FROM Person.Person"},
       {},
       {"\"Person\"", "\"EmailPromotion\""}},
      {"comments inside dollar-quoted bodies of any tag stay",
       "CREATE FUNCTION plain() RETURNS integer AS $$\r\n-- the answer\r\nSELECT 42; /* kept */\r\n$$ LANGUAGE sql;\n"
       "CREATE FUNCTION tagged() RETURNS text AS $fn$\r\nSELECT '$$' -- not a body\r\n$fn$ LANGUAGE sql;\n"
       "-- a comment outside goes, and its $$ opens nothing\n"
       "CREATE TABLE t (s text DEFAULT '$$' /* nor here */, u text);\n",
       {"-- the answer", "/* kept */", "-- not a body", "\"u\" TEXT"},
       {},
       {"a comment outside", "nor here"}},
      {"bodies and literals keep their line breaks",
       "CREATE FUNCTION f() RETURNS text LANGUAGE sql AS $$SELECT 'a\nb'$$;\n"
       "CREATE TABLE t (s text DEFAULT 'e\nf');\n",
       {"'a\nb'", "'e\nf'"},
       {},
       {"a\r\nb", "e\r\nf"}},
      // A script written with CR LF whose bodies hold bare LFs and tabs:
      // the create script may end its lines with CR LF, a body keeps its own.
      {"bodies keep their own line breaks and tabs in a CR LF script",
       "CREATE FUNCTION f() RETURNS text LANGUAGE sql AS $$SELECT\n\t'a' || 'b\nc'$$;\r\n"
       "CREATE FUNCTION g() RETURNS integer AS $fn$\nBEGIN\r\n\tRETURN 1;\nEND\n$fn$ LANGUAGE plpgsql;\r\n"
       "CREATE FUNCTION h() RETURNS integer AS $BODY$\nSELECT 2\n$BODY$ LANGUAGE sql;\r\n"
       "CREATE FUNCTION plain() RETURNS integer AS $$\r\nSELECT 3\r\n$$ LANGUAGE sql;\r\n",
       {"$$SELECT\n\t'a' || 'b\nc'$$", "$fn$\nBEGIN\r\n\tRETURN 1;\nEND\n$fn$", "$BODY$\nSELECT 2\n$BODY$",
        "$$\r\nSELECT 3\r\n$$"},
       {},
       {"SELECT\r\n", "b\r\nc", "\r\nEND"},
       {}},
      {"foreign keys MATCH FULL",
       "CREATE TABLE p (a int, b int, PRIMARY KEY (a, b));\nCREATE TABLE q (id int PRIMARY KEY);\n"
       "CREATE TABLE c (a int, b int, x int REFERENCES q MATCH FULL,\n"
       "  CONSTRAINT c_p FOREIGN KEY (a, b) REFERENCES p (a, b) MATCH FULL ON DELETE CASCADE DEFERRABLE);\n"
       "ALTER TABLE ONLY c ADD CONSTRAINT c_q FOREIGN KEY (b, a) REFERENCES p(a, b) MATCH FULL ON UPDATE SET NULL NOT "
       "VALID;\n",
       {"REFERENCES \"p\" (\"a\",\"b\") MATCH FULL ON DELETE CASCADE DEFERRABLE",
        "REFERENCES \"p\" (\"a\",\"b\") MATCH FULL ON UPDATE SET NULL NOT VALID", "REFERENCES \"q\" (\"id\") MATCH FULL"},
       {},
       {"CASCADE MATCH", "DEFERRABLE MATCH", "NULL MATCH"},
       {}},
      {"keys with INCLUDE and storage parameters",
       "CREATE TABLE t (id int, n text, d date,\n"
       "  CONSTRAINT t_pk PRIMARY KEY (id) INCLUDE (n) WITH (fillfactor='70'),\n"
       "  CONSTRAINT t_u UNIQUE (n) INCLUDE (d, id) WITH (fillfactor=80, deduplicate_items=off) DEFERRABLE);\n"
       "CREATE TABLE u (k int, v int);\n"
       "ALTER TABLE ONLY u ADD CONSTRAINT u_pk PRIMARY KEY (k) WITH (fillfactor=60);\n"
       "ALTER TABLE ONLY u ADD CONSTRAINT u_v UNIQUE NULLS NOT DISTINCT (v) INCLUDE (k);\n",
       {"PRIMARY KEY (\"id\") INCLUDE (n) WITH (fillfactor='70')",
        "UNIQUE (\"n\") INCLUDE (d, id) WITH (fillfactor=80, deduplicate_items=off) DEFERRABLE",
        "PRIMARY KEY (\"k\") WITH (fillfactor=60)", "UNIQUE NULLS NOT DISTINCT (\"v\") INCLUDE (k)"},
       {},
       {},
       {}},
      {"a column's planner settings",
       "CREATE TABLE s (state_group bigint, \"Odd\" text, plain text);\n"
       "ALTER TABLE ONLY s ALTER COLUMN state_group SET (n_distinct=-0.02);\n"
       "ALTER TABLE s ALTER COLUMN \"Odd\" SET STATISTICS 500, ALTER \"Odd\" SET (n_distinct = 100, "
       "n_distinct_inherited = 5);\n"
       "ALTER TABLE s ALTER COLUMN plain SET STATISTICS -1;\n",
       {"ALTER TABLE ONLY \"s\" ALTER COLUMN state_group SET (n_distinct=-0.02);",
        "ALTER TABLE ONLY \"s\" ALTER COLUMN \"Odd\" SET STATISTICS 500;",
        "ALTER TABLE ONLY \"s\" ALTER COLUMN \"Odd\" SET (n_distinct = 100, n_distinct_inherited = 5);"},
       {},
       {"plain SET"},
       {}},
      // Without START WITH a sequence starts where the server says: never
      // at a 0 its bounds refuse.
      {"sequences without START WITH",
       "CREATE SEQUENCE up MINVALUE 1;\nCREATE SEQUENCE down INCREMENT BY -1;\n"
       "CREATE SEQUENCE ranged MINVALUE 5 MAXVALUE 50;\nCREATE SEQUENCE low INCREMENT -2 MAXVALUE -10;\n"
       "CREATE SEQUENCE below MINVALUE -5;\nCREATE SEQUENCE plain;\n",
       {"CREATE SEQUENCE \"ranged\" INCREMENT BY 1 MINVALUE 5 MAXVALUE 50 START WITH 5"},
       {},
       {"START WITH 0"},
       {}},
      // A name's own text may start and end with a double quote: it stays
      // that name, never the quoted name inside.
      {"names whose own text is in double quotes",
       "CREATE TABLE \"\"\"both\"\"\" (id int CONSTRAINT \"\"\"both_pk\"\"\" PRIMARY KEY, \"\"\"c\"\"\" int,\n"
       "  \"\"\"a\"\"b\"\"\" text, \"\"\"\" int);\n"
       "CREATE INDEX \"\"\"ix\"\"\" ON \"\"\"both\"\"\" (\"\"\"c\"\"\");\n"
       "CREATE TABLE child (a int CONSTRAINT \"\"\"fk\"\"\" REFERENCES \"\"\"both\"\"\" (id));\n"
       "CREATE SEQUENCE \"\"\"s\"\"\";\n"
       "COMMENT ON TABLE \"\"\"both\"\"\" IS 'Both ends';\nCOMMENT ON COLUMN \"\"\"both\"\"\".\"\"\"c\"\"\" IS 'A column';\n",
       {"CREATE TABLE \"\"\"both\"\"\"", "COMMENT ON TABLE \"\"\"both\"\"\" IS 'Both ends'",
        "COMMENT ON COLUMN \"\"\"both\"\"\".\"\"\"c\"\"\" IS 'A column'", "\"\"\"c\"\"\" INTEGER", "\"\"\"a\"\"b\"\"\" TEXT", "\"\"\"\" INTEGER",
        "CONSTRAINT \"\"\"both_pk\"\"\" PRIMARY KEY", "CREATE INDEX \"\"\"ix\"\"\" ON \"\"\"both\"\"\" (\"\"\"c\"\"\")",
        "CONSTRAINT \"\"\"fk\"\"\"", "REFERENCES \"\"\"both\"\"\"", "CREATE SEQUENCE \"\"\"s\"\"\""},
       {},
       {},
       {}},
      // The model has no schema object: a comment on one is kept as a routine
      // of the schema that sets it, the default schema's without making it.
      {"comments on schemas",
       "COMMENT ON SCHEMA public IS 'Standard public schema';\nCREATE SCHEMA notes;\n"
       "COMMENT ON SCHEMA notes IS 'Kept for later';\nCREATE TABLE t (id int);\n",
       {"COMMENT ON SCHEMA public IS 'Standard public schema';", "CREATE SCHEMA IF NOT EXISTS \"notes\";",
        "COMMENT ON SCHEMA notes IS 'Kept for later';"},
       {"The comment of schema \"public\" is kept as routine \"public_comment\", whose code sets it."},
       {"CREATE SCHEMA IF NOT EXISTS \"public\""},
       {}},
      // Views, domains, routines and triggers name the objects of every
      // schema on the path bare, and the server resolves them when it makes
      // them: each is made under the path it was read under.
      {"bodies read under a search path of several schemas",
       "CREATE SCHEMA app;\nCREATE SCHEMA lib;\nSET search_path TO app, lib;\n"
       "CREATE FUNCTION lib.positive(n integer) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$ SELECT n > 0 $$;\n"
       "CREATE DOMAIN app.qty AS integer CHECK (positive(VALUE));\n"
       "CREATE TABLE lib.items (id integer, n app.qty);\nCREATE TABLE app.log (id integer);\n"
       "CREATE FUNCTION app.note() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO log VALUES (NEW.id); "
       "RETURN NEW; END $$;\n"
       "CREATE VIEW app.big AS SELECT id FROM items WHERE positive(id);\n"
       "CREATE TRIGGER items_note AFTER INSERT ON lib.items FOR EACH ROW EXECUTE FUNCTION note();\n"
       "RESET search_path;\nCREATE VIEW plain AS SELECT 1 AS one;\n",
       {"SET search_path TO app, lib;\r\n\r\nCREATE VIEW", "SET search_path TO app, lib;\r\n\r\nCREATE TRIGGER",
        "SET search_path TO app, lib;\r\n\r\nCREATE DOMAIN", "RESET search_path;"},
       {},
       {"lib;\r\n\r\nCREATE VIEW \"plain\""},
       {}},
      {"the script's own drops apply in order",
       "CREATE TABLE t (a int, b int, c int, CONSTRAINT t_c CHECK (c > 0));\nCREATE INDEX t_b ON t (b);\n"
       "ALTER TABLE t DROP COLUMN b;\nALTER TABLE ONLY t DROP CONSTRAINT t_c;\n"
       "CREATE TABLE gone (x int);\nCREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$ SELECT 1 $$;\n"
       "CREATE VIEW v AS SELECT a FROM t;\nCREATE SEQUENCE s;\nCREATE DOMAIN d AS int;\n"
       "CREATE INDEX t_a ON t (a);\nCREATE INDEX t_ac ON t (a, c);\n"
       "DROP FUNCTION f();\nDROP VIEW IF EXISTS v;\nDROP TABLE gone;\nDROP SEQUENCE public.s;\nDROP DOMAIN d;\n"
       "DROP INDEX t_ac;\nDROP TABLE IF EXISTS never_made;\n"
       "CREATE TABLE p (id int PRIMARY KEY);\nCREATE TABLE c (id int PRIMARY KEY, p_id int CONSTRAINT c_p REFERENCES p);\n"
       "ALTER TABLE c DROP CONSTRAINT c_p;\nCREATE FUNCTION f() RETURNS text LANGUAGE sql AS $$ SELECT 'again' $$;\n",
       {"\"p_id\" INTEGER", "CREATE INDEX \"t_a\"", "SELECT 'again'"},
       {"Column \"t.b\" dropped, as the script's ALTER TABLE does.",
        "Procedure \"f\" dropped, as the script's DROP statement does."},
       {"\"b\"", "t_c", "gone", "SELECT 1", "CREATE VIEW", "CREATE SEQUENCE", "CREATE DOMAIN", "c_p", "t_ac"},
       {}},
      // Overloads differ by their input arguments' types alone: a DROP names
      // them with or without names, defaults and OUT arguments, and in any
      // spelling of a type.
      {"a script's DROP FUNCTION drops the overload its argument types name",
       "CREATE SCHEMA app;\n"
       "CREATE FUNCTION app.add_job(identifier text, payload json = '{}', run_at timestamptz DEFAULT now(),\n"
       "  attempts int = 25) RETURNS int LANGUAGE sql AS $$ SELECT 1 $$;\n"
       "CREATE FUNCTION app.add_job(identifier text, payload json, run_at timestamp with time zone, attempts integer,\n"
       "  job_key varchar(20)) RETURNS int LANGUAGE sql AS $$ SELECT 2 $$;\n"
       "DROP FUNCTION app.add_job(text, json, timestamp with time zone, int4);\n"
       "CREATE FUNCTION app.add_job(identifier text, payload json, run_at timestamptz, attempts int,\n"
       "  job_key character varying, priority int) RETURNS int LANGUAGE sql AS $$ SELECT 3 $$;\n"
       "DROP FUNCTION app.add_job(IN identifier text, json, timestamptz, integer, character varying(40));\n"
       "CREATE FUNCTION pick(a text, VARIADIC ids int[]) RETURNS int LANGUAGE sql AS $$ SELECT 4 $$;\n"
       "CREATE FUNCTION pick(a text, OUT total bigint) LANGUAGE sql AS $$ SELECT 5::bigint $$;\n"
       "DROP FUNCTION IF EXISTS pick(text, text);\nDROP FUNCTION pick(text);\n"
       "CREATE FUNCTION once(x double precision) RETURNS float8 LANGUAGE sql AS $$ SELECT 6::float8 $$;\n"
       "CREATE OR REPLACE FUNCTION once(x float8) RETURNS float8 LANGUAGE sql AS $$ SELECT 7::float8 $$;\n"
       "DROP FUNCTION once;\n"
       "CREATE PROCEDURE tidy(INOUT n integer) LANGUAGE plpgsql AS $$ BEGIN n := 8; END $$;\n"
       "DROP PROCEDURE tidy(int);\n"
       "CREATE AGGREGATE total(integer) (SFUNC = int4pl, STYPE = integer);\n"
       "CREATE AGGREGATE total(bigint) (SFUNC = int8pl, STYPE = bigint);\nDROP AGGREGATE total(int4);\n",
       {"SELECT 3", "SELECT 4", "int8pl"},
       {"Procedure \"add_job\" dropped, as the script's DROP statement does.",
        "Procedure \"once\" dropped, as the script's DROP statement does."},
       {"SELECT 1", "SELECT 2", "SELECT 5", "SELECT 6", "SELECT 7", "n := 8", "int4pl", "not applied"},
       {}},
      {"CREATE OR REPLACE restates the routine of the same argument types",
       "CREATE FUNCTION f(a int, b text DEFAULT 'x') RETURNS int LANGUAGE sql AS $$ SELECT 1 $$;\n"
       "CREATE FUNCTION f(a text) RETURNS int LANGUAGE sql AS $$ SELECT 2 $$;\n"
       "CREATE OR REPLACE FUNCTION f(a int4, b text DEFAULT 'x') RETURNS int LANGUAGE sql AS $$ SELECT 3 $$;\n"
       "CREATE OR REPLACE FUNCTION public.f(a text) RETURNS int LANGUAGE sql AS $$ SELECT 4 $$;\n"
       "CREATE OR REPLACE FUNCTION f(a varchar) RETURNS int LANGUAGE sql AS $$ SELECT 5 $$;\n",
       {"SELECT 3", "SELECT 4", "SELECT 5"},
       {"Procedure \"f\" takes the body its CREATE OR REPLACE statement gives."},
       {"SELECT 1", "SELECT 2"},
       {}},
      {"tables whose names differ only by case keep their own keys and indexes",
       "CREATE TABLE \"Item\" (id int, n text);\nCREATE TABLE item (code text, m int);\n"
       "ALTER TABLE ONLY \"Item\" ADD CONSTRAINT \"Item_pkey\" PRIMARY KEY (id);\n"
       "ALTER TABLE ONLY item ADD CONSTRAINT item_pkey PRIMARY KEY (code);\n"
       "CREATE INDEX item_n ON \"Item\" (n);\nCREATE INDEX item_m ON item (m);\n",
       {"CREATE INDEX \"item_n\" ON \"Item\" (\"n\")", "CREATE INDEX \"item_m\" ON \"item\" (\"m\")"},
       {},
       {},
       {}},
      {"serial sequences stay owned by their columns",
       "CREATE TABLE t (id integer NOT NULL, n text);\n"
       "CREATE SEQUENCE t_id_seq AS integer START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;\n"
       "ALTER SEQUENCE t_id_seq OWNED BY t.id;\n"
       "ALTER TABLE ONLY t ALTER COLUMN id SET DEFAULT nextval('t_id_seq'::regclass);\n"
       "CREATE TABLE u (id serial PRIMARY KEY, other bigint);\n"
       "CREATE SEQUENCE loose;\nALTER SEQUENCE loose OWNED BY u.other;\n",
       {"OWNED BY"},
       {},
       {},
       {}},
      // A serial is the parent's integer column numbered by the parent's
      // sequence: the children of INHERITS take that sequence as their
      // column's default and make none of their own; an identity is the
      // parent's alone. A child declares only its own columns and those it
      // merges with a parent's, so the server keeps the rest the parent's.
      {"children of INHERITS number their inherited serial by the parent's sequence",
       "CREATE TABLE parent (id bigserial NOT NULL, n int GENERATED BY DEFAULT AS IDENTITY, note text DEFAULT 'x');\n"
       "CREATE TABLE child () INHERITS (parent);\n"
       "CREATE TABLE own (extra int, id bigint) INHERITS (parent);\n"
       "CREATE SCHEMA s;\nCREATE TABLE s.\"Mixed\" (\"Id\" serial, k int);\n"
       "CREATE TABLE s.kid (x int) INHERITS (s.\"Mixed\");\n"
       "CREATE TABLE public.\"it's\" (id smallserial);\nCREATE TABLE quoted () INHERITS (public.\"it's\");\n"
       "CREATE TABLE logs (id bigserial NOT NULL, at date NOT NULL) PARTITION BY RANGE (at);\n"
       "CREATE TABLE logs_2024 PARTITION OF logs FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n",
       {"CREATE TABLE \"child\"\r\n(\r\n) INHERITS (parent);",
        "CREATE TABLE \"own\"\r\n(\r\n  \"id\" BIGINT,\r\n  \"extra\" INTEGER\r\n) INHERITS (parent);",
        "CREATE TABLE \"s\".\"kid\"\r\n(\r\n  \"x\" INTEGER\r\n) INHERITS (s.\"Mixed\");",
        "CREATE TABLE \"quoted\"\r\n(\r\n) INHERITS (public.\"it's\");"},
       {},
       {"\"child\"\r\n(\r\n  \"id\" BIGSERIAL", "\"s\".\"kid\"\r\n(\r\n  \"Id\" SERIAL", "ALTER TABLE \"child\"",
        "ALTER TABLE \"own\""},
       {}},
      // What pg_dump gives of children: an empty column list for a child
      // that declares nothing, the merged columns it declares again, and a
      // default or NOT NULL of the child's own set apart from its parent's.
      {"children of INHERITS declare only their own and merged columns",
       "CREATE TABLE base (id integer NOT NULL, note text, kind text DEFAULT 'a' COLLATE \"C\", at date);\n"
       "CREATE TABLE other (code varchar(5), at date);\n"
       "CREATE TABLE leaf (own int) INHERITS (base);\n"
       "ALTER TABLE ONLY leaf ALTER COLUMN kind SET DEFAULT 'b';\n"
       "ALTER TABLE ONLY leaf ALTER COLUMN note SET NOT NULL;\n"
       "COMMENT ON COLUMN leaf.note IS 'the leaf''s note';\n"
       "CREATE TABLE twice (note text NOT NULL) INHERITS (base);\n"
       "CREATE TABLE multi () INHERITS (base, other);\n"
       "CREATE TABLE keyed (CONSTRAINT keyed_pk PRIMARY KEY (id)) INHERITS (base);\n"
       "CREATE TABLE grand () INHERITS (leaf);\n",
       {"CREATE TABLE \"leaf\"\r\n(\r\n  \"own\" INTEGER\r\n) INHERITS (base);",
        "CREATE TABLE \"twice\"\r\n(\r\n  \"note\" TEXT NOT NULL\r\n) INHERITS (base);",
        "CREATE TABLE \"multi\"\r\n(\r\n) INHERITS (base, other);", "CREATE TABLE \"grand\"\r\n(\r\n) INHERITS (leaf);",
        "CREATE TABLE \"keyed\"\r\n(\r\n  CONSTRAINT \"keyed_pk\" PRIMARY KEY (\"id\")\r\n) INHERITS (base);",
        "\"kind\" SET DEFAULT 'b'", "\"note\" SET NOT NULL", "'the leaf''s note'"},
       {},
       {"(,", "COMMENT ON COLUMN \"grand\""},
       {}},
      // A default naming the next value of a sequence the model holds is
      // that sequence's numbering; one whose sequence the model lacks (a
      // serial's own, made by another table) or that does more than take
      // the next value stays as written.
      {"nextval defaults are kept whether or not the model holds their sequence",
       "CREATE TABLE a_src (id serial PRIMARY KEY);\n"
       "CREATE TABLE b_user (id integer DEFAULT nextval('a_src_id_seq'::regclass) NOT NULL, n int);\n"
       "CREATE SEQUENCE inv_seq;\nCREATE SEQUENCE \"Mixed_Seq\";\n"
       "CREATE TABLE c_inv (no text DEFAULT ('INV-' || nextval('inv_seq')::text), k bigint DEFAULT nextval('inv_seq'),\n"
       "  m bigint DEFAULT nextval('\"Mixed_Seq\"'::regclass));\n"
       "CREATE TABLE d_later (id int NOT NULL);\n"
       "ALTER TABLE ONLY d_later ALTER COLUMN id SET DEFAULT nextval('a_src_id_seq'::regclass);\n",
       {"\"id\" INTEGER DEFAULT nextval('a_src_id_seq'::regclass) NOT NULL", "'INV-' || nextval('inv_seq')::text"},
       {"Sequence \"inv_seq\" associated with attribute \"k\"."},
       {},
       {}},
      {"generated columns of several lines and arrays of types of several words",
       "CREATE TABLE t (a text, b text GENERATED ALWAYS AS (\nCASE\n    WHEN (a IS NULL) THEN 'none'::text\n"
       "    ELSE a\nEND) STORED, c character varying[], d character varying(5)[], e bit(4), f bit varying[]);\n"
       "CREATE DOMAIN flags AS bit(8);\n",
       {"ELSE a", "\"c\" VARCHAR[]", "\"e\" BIT(4)"},
       {},
       {"::textEND", "::textELSE", "CHARvarying", "\"e\" \"bit"},
       {}},
      {"quoted names keep their leading and trailing blanks",
       "CREATE TABLE \" padded \" (\" c\" int, \"d \" text);\nCREATE VIEW \"v \" AS SELECT 1 AS one;\n",
       {"CREATE TABLE \" padded \"", "\" c\" INTEGER", "\"d \" TEXT"},
       {},
       {},
       {}},
      {"a built-in type is no domain of the same name",
       "CREATE SCHEMA extra;\nCREATE DOMAIN extra.date AS text;\nCREATE DOMAIN extra.\"Amount\" AS numeric(10,2);\n"
       "CREATE TABLE t (d date, e extra.date, f extra.\"Amount\");\n",
       {"\"d\" DATE", "\"e\" \"extra\".\"date\""},
       {},
       {},
       {}},
      // pg_dump writes a partitioned table's keys and indexes for the parent
      // and again for every partition, then attaches the partitions' ones
      // to the parent's: the server makes those copies with the partition.
      {"partitions of a dump keep their parent's keys and indexes once",
       "CREATE TABLE public.p (\n"
       "    id integer NOT NULL,\n"
       "    d date NOT NULL,\n"
       "    code text\n"
       ")\n"
       "PARTITION BY RANGE (d);\n"
       "CREATE TABLE public.p_2024 (\n"
       "    id integer NOT NULL,\n"
       "    d date NOT NULL,\n"
       "    code text\n"
       ");\n"
       "CREATE TABLE public.p_rest (\n"
       "    id integer NOT NULL,\n"
       "    d date NOT NULL,\n"
       "    code text\n"
       ");\n"
       "CREATE TABLE public.ref (\n"
       "    id integer NOT NULL,\n"
       "    pid integer,\n"
       "    pd date\n"
       ");\n"
       "ALTER TABLE ONLY public.p ATTACH PARTITION public.p_2024 FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
       "ALTER TABLE ONLY public.p ATTACH PARTITION public.p_rest DEFAULT;\n"
       "ALTER TABLE ONLY public.p\n"
       "    ADD CONSTRAINT p_pkey PRIMARY KEY (id, d);\n"
       "ALTER TABLE ONLY public.p\n"
       "    ADD CONSTRAINT p_code_d_key UNIQUE (code, d);\n"
       "ALTER TABLE ONLY public.p_2024\n"
       "    ADD CONSTRAINT p_2024_code_d_key UNIQUE (code, d);\n"
       "ALTER TABLE ONLY public.p_2024\n"
       "    ADD CONSTRAINT p_2024_pkey PRIMARY KEY (id, d);\n"
       "ALTER TABLE ONLY public.p_rest\n"
       "    ADD CONSTRAINT p_rest_code_d_key UNIQUE (code, d);\n"
       "ALTER TABLE ONLY public.p_rest\n"
       "    ADD CONSTRAINT p_rest_pkey PRIMARY KEY (id, d);\n"
       "ALTER TABLE ONLY public.ref\n"
       "    ADD CONSTRAINT ref_pkey PRIMARY KEY (id);\n"
       "CREATE INDEX p_code_idx ON ONLY public.p USING btree (code);\n"
       "CREATE UNIQUE INDEX p_uix ON ONLY public.p USING btree (id, d, code);\n"
       "CREATE INDEX p_2024_code_idx ON public.p_2024 USING btree (code);\n"
       "CREATE UNIQUE INDEX p_2024_id_d_code_idx ON public.p_2024 USING btree (id, d, code);\n"
       "CREATE INDEX p_rest_code_idx ON public.p_rest USING btree (code);\n"
       "CREATE UNIQUE INDEX p_rest_id_d_code_idx ON public.p_rest USING btree (id, d, code);\n"
       "ALTER INDEX public.p_code_d_key ATTACH PARTITION public.p_2024_code_d_key;\n"
       "ALTER INDEX public.p_code_idx ATTACH PARTITION public.p_2024_code_idx;\n"
       "ALTER INDEX public.p_uix ATTACH PARTITION public.p_2024_id_d_code_idx;\n"
       "ALTER INDEX public.p_pkey ATTACH PARTITION public.p_2024_pkey;\n"
       "ALTER INDEX public.p_code_d_key ATTACH PARTITION public.p_rest_code_d_key;\n"
       "ALTER INDEX public.p_code_idx ATTACH PARTITION public.p_rest_code_idx;\n"
       "ALTER INDEX public.p_uix ATTACH PARTITION public.p_rest_id_d_code_idx;\n"
       "ALTER INDEX public.p_pkey ATTACH PARTITION public.p_rest_pkey;\n"
       "ALTER TABLE public.ref\n"
       "    ADD CONSTRAINT ref_p_fkey FOREIGN KEY (pid, pd) REFERENCES public.p(id, d);\n",
       {"CONSTRAINT \"p_pkey\" PRIMARY KEY (\"id\", \"d\")", "CREATE UNIQUE INDEX \"p_uix\"",
        "ADD CONSTRAINT \"p_code_d_key\" UNIQUE"},
       {"Index \"p_2024_id_d_code_idx\" of partition \"p_2024\" is the server's copy of \"p_uix\", made with the "
        "partition.",
        "Primary key \"p_rest_pkey\" of partition \"p_rest\" is the server's copy of \"p_pkey\", made with the "
        "partition."},
       {"CREATE INDEX \"p_2024", "CREATE UNIQUE INDEX \"p_rest", "p_2024_code_d_key", "p_rest_pkey"},
       {}},
      {"CLUSTER ON an index and a key, and a view's literal holding a line break",
       "CREATE TABLE t (id int PRIMARY KEY, n int);\nCREATE INDEX t_n ON t USING btree (n);\n"
       "ALTER TABLE t CLUSTER ON t_n;\nCREATE TABLE u (id int, CONSTRAINT u_pkey PRIMARY KEY (id));\n"
       "ALTER TABLE ONLY public.u CLUSTER ON u_pkey;\nCREATE VIEW v AS SELECT 'c\nd'::text AS t;\n",
       {"CLUSTER ON \"t_n\";", "CLUSTER ON \"u_pkey\";", "'c\nd'"},
       {},
       {"c\r\nd"},
       {}},
      {"objects the model has no kind for",
       "CREATE EXTENSION IF NOT EXISTS btree_gist;\n"
       "CREATE TABLE booking (room int, during tstzrange, owner text,\n"
       "  CONSTRAINT booking_no_overlap EXCLUDE USING gist (room WITH =, during WITH &&));\n"
       "CREATE TABLE slot (id int, span int4range);\n"
       "ALTER TABLE ONLY slot ADD CONSTRAINT slot_excl EXCLUDE USING gist (span WITH &&);\n"
       "ALTER TABLE booking ENABLE ROW LEVEL SECURITY;\n"
       "CREATE POLICY own_rows ON booking FOR SELECT USING (owner = current_user);\n"
       "CREATE TYPE mood AS ENUM ('sad', 'ok');\n"
       "CREATE FUNCTION mood_text(mood) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT $1::text $$;\n"
       "CREATE CAST (mood AS text) WITH FUNCTION mood_text(mood);\n"
       "CREATE PUBLICATION bookings FOR TABLE booking;\n"
       "CREATE SCHEMA empty_one;\n",
       {"CREATE TABLE \"booking\"", "\"during\" tstzrange", "ALTER TABLE \"booking\" ENABLE ROW LEVEL SECURITY;"},
       {"not imported: EXCLUDE constraint \"booking_no_overlap\" of table \"booking\": the model has no exclusion "
        "constraints.",
        "not imported: EXCLUDE constraint \"slot_excl\" of table \"slot\"",
        "not imported: policy (CREATE POLICY own_rows ON booking",
        "not imported: cast (CREATE CAST (mood AS text)", "not imported: publication (CREATE PUBLICATION bookings",
        "Schema \"empty_one\" holds no object the model keeps: the create script does not make it."},
       {"EXCLUDE", "POLICY"},
       {}},
      // Storage parameters set after a table or index join its WITH list (a
      // partition's stay apart from its bound), and row-level security stays
      // a statement of the table's, both in the order the script gives them.
      {"storage parameters and row-level security",
       "CREATE TABLE a (id integer NOT NULL DEFAULT '0', PRIMARY KEY (id)) WITHOUT OIDS;\n"
       "CREATE INDEX a_id ON a (id);\nALTER TABLE a SET (fillfactor=95);\n"
       "CREATE TABLE b (id int, n text) WITH (fillfactor=70) TABLESPACE pg_default;\n"
       "ALTER TABLE ONLY b SET (autovacuum_enabled=false, fillfactor = 60), SET (toast.autovacuum_enabled=false);\n"
       "ALTER TABLE b RESET (autovacuum_enabled);\n"
       "CREATE INDEX b_n ON b USING btree (n) WITH (fillfactor='50');\n"
       "CREATE UNIQUE INDEX b_id ON b (id) INCLUDE (n) WHERE (id > 0);\nALTER INDEX b_id SET (fillfactor=30);\n"
       "CREATE INDEX b_lower ON b (lower(n)) WITH (fillfactor=20);\nALTER INDEX IF EXISTS b_lower RESET (fillfactor);\n"
       "CREATE TABLE h (id int, n text) PARTITION BY HASH (id);\n"
       "CREATE TABLE h_0 PARTITION OF h FOR VALUES WITH (MODULUS 2, REMAINDER 0) WITH (fillfactor=90);\n"
       "CREATE TABLE h_1 PARTITION OF h FOR VALUES WITH (MODULUS 2, REMAINDER 1);\nALTER TABLE h_1 SET (fillfactor=85);\n"
       "CREATE TABLE c (id int);\nALTER TABLE c ENABLE ROW LEVEL SECURITY;\nALTER TABLE c FORCE ROW LEVEL SECURITY;\n"
       "CREATE TABLE d (id int);\nALTER TABLE d ENABLE ROW LEVEL SECURITY, FORCE ROW LEVEL SECURITY;\n"
       "ALTER TABLE d DISABLE ROW LEVEL SECURITY;\nALTER TABLE d NO FORCE ROW LEVEL SECURITY;\n"
       "CREATE SCHEMA gw;\nCREATE TABLE gw.jobs (id int);\nalter table gw.jobs enable row level security;\n",
       {"\n) WITH (fillfactor=95);", "\n) WITH (fillfactor = 60, toast.autovacuum_enabled=false) TABLESPACE pg_default;",
        "WITH (fillfactor='50');", "INCLUDE (n) WITH (fillfactor=30) WHERE (id > 0);",
        "CREATE INDEX \"b_lower\" ON \"b\" (lower(n));",
        "FOR VALUES WITH (MODULUS 2, REMAINDER 0) WITH (fillfactor=90);",
        "FOR VALUES WITH (MODULUS 2, REMAINDER 1) WITH (fillfactor=85);", "ALTER TABLE \"c\" ENABLE ROW LEVEL SECURITY;\r\nALTER TABLE \"c\" FORCE ROW LEVEL SECURITY;",
        "ALTER TABLE \"gw\".\"jobs\" ENABLE ROW LEVEL SECURITY;"},
       {},
       {"WITHOUT OIDS", "ALTER TABLE \"d\"", "autovacuum_enabled=false,"},
       {}},
      {"dotted names and a schema name holding a double quote",
       "CREATE DOMAIN \"application/vnd.x+json\" AS jsonb;\nCREATE SCHEMA \"we\"\"ird\";\n"
       "CREATE TABLE \"we\"\"ird\".\"t.1\" (id int PRIMARY KEY, doc \"application/vnd.x+json\");\n"
       "CREATE INDEX \"t.1_doc\" ON \"we\"\"ird\".\"t.1\" (id);\n"
       "CREATE SEQUENCE \"we\"\"ird\".\"s.q\";\n",
       {"CREATE DOMAIN \"public\".\"application/vnd.x+json\" AS", "\"doc\" \"public\".\"application/vnd.x+json\"",
        "CREATE SCHEMA IF NOT EXISTS \"we\"\"ird\";",
        "CREATE TABLE \"we\"\"ird\".\"t.1\"", "CREATE SEQUENCE \"we\"\"ird\".\"s.q\""},
       {},
       {"\"application/vnd\".", "\"x+json\""},
       {}},
  };
  return cases;
}

