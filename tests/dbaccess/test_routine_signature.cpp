// Routines of one name told apart as PostgreSQL tells them apart: by their
// input arguments' types, whatever the names, defaults, modifiers, modes and
// spellings of the types.
#include <gtest/gtest.h>

#include "dbaccess/zRoutineSignature.h"
#include "model/zDataDictionary.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"

namespace {

std::string LowerBareWord(std::string word) { return LowerCase(word); }

}  // namespace

TEST(RoutineSignature, InputArgumentTypesLeaveOutWhatNoOverloadDiffersBy) {
  TVELDataDictionary model;
  model.SetTargetDBMS("postgresql9");
  const TSLDatatypes* types = model.DataTypes.get();
  ASSERT_NE(types, nullptr);
  const struct {
    const char* List;
    std::vector<std::string> Types;
  } cases[] = {
      {"", {}},
      {"*", {}},
      {"integer", {"INTEGER"}},
      {"a int, b int4, c INTEGER", {"INTEGER", "INTEGER", "INTEGER"}},
      {"identifier text, payload json = '{}', run_at timestamptz DEFAULT now(), n int = 25",
       {"TEXT", "JSON", "TIMESTAMPTZ", "INTEGER"}},
      {"text, json, timestamp with time zone, varchar(20)", {"TEXT", "JSON", "TIMESTAMPTZ", "VARCHAR"}},
      {"k character varying(40), d double precision, f float8, n numeric(10,2), m decimal",
       {"VARCHAR", "DOUBLE PRECISION", "DOUBLE PRECISION", "NUMERIC", "NUMERIC"}},
      // A name that is a type's word still is the name.
      {"date date, text text, timestamp timestamp without time zone", {"DATE", "TEXT", "TIMESTAMP"}},
      {"interval hour to minute, a interval day", {"INTERVAL", "INTERVAL"}},
      {"IN a text, OUT total bigint, INOUT n int, VARIADIC ids int[]", {"TEXT", "INTEGER", "INTEGER[]"}},
      {"a OUT bigint, b IN text", {"TEXT"}},
      {"tags text[], grid int[][], alt integer ARRAY, d character varying(5)[]",
       {"TEXT[]", "INTEGER[]", "INTEGER[]", "VARCHAR[]"}},
      // Types the list lacks: by their folded words, without a schema, a
      // quoted word as written.
      {"m mood, p public.pair, q \"Pair\", r pg_catalog.int8range, s \"my type\"",
       {"mood", "pair", "Pair", "int8range", "my type"}},
      {"x text DEFAULT 'a, b', y int", {"TEXT", "INTEGER"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.List);
    EXPECT_EQ(InputArgumentTypes(c.List, types, LowerBareWord), c.Types);
  }
}

TEST(RoutineSignature, TheArgumentListFollowsTheRoutinesName) {
  const struct {
    const char* Code;
    const char* List;
  } cases[] = {
      {"CREATE FUNCTION f(a int) RETURNS int AS $$ SELECT (1) $$", "a int"},
      {"create or replace function \"s\".\"f (x)\" (\n  a text DEFAULT '(',\n  b int\n) returns int",
       "\n  a text DEFAULT '(',\n  b int\n"},
      {"CREATE FUNCTION %procname% (IN a integer, OUT b text) RETURNS text", "IN a integer, OUT b text"},
      {"CREATE OR REPLACE FUNCTION function_of(n numeric(10,2)) RETURNS int", "n numeric(10,2)"},
      {"CREATE AGGREGATE public.total(integer) (SFUNC = int4pl, STYPE = integer)", "integer"},
      {"CREATE PROCEDURE tidy() LANGUAGE sql AS $$ SELECT 1 $$", ""},
      {"CREATE PROC dbo.p @a int AS SELECT (1)", ""},
      {"CREATE OR REPLACE PROCEDURE p IS BEGIN NULL; END;", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RoutineArgumentList(c.Code), c.List) << c.Code;
}
