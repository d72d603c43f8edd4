// Literals and declared type names read for a column's new type when a model
// moves to another target.
#include <gtest/gtest.h>

#include <string>

#include "targets/zLiteralConversion.h"

TEST(LiteralConversion, TruthValuesInTheSpellingsEnginesWrite) {
  struct Case {
    const char* text;
    int truth;
  };
  const Case cases[] = {
      {"1", 1},          {"0", 0},           {"TRUE", 1},           {"false", 0},       {"b'1'", 1},
      {"B'0'", 0},       {"'1'", 1},         {"'0'", 0},            {"'t'", 1},         {"'f'", 0},
      {"'true'", 1},     {"'FALSE'", 0},     {"'y'", 1},            {"'no'", 0},        {"'on'", 1},
      {"'off'", 0},      {"(0)", 0},         {"((1))", 1},          {"'t'::boolean", 1}, {"(1)::smallint", 1},
      {" 0 ", 0},        {"2", -1},          {"b'10'", -1},         {"'maybe'", -1},    {"NULL", -1},
      {"now()", -1},     {"", -1},           {"0 = 1", -1},         {"'0''", -1},       {"00", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(BooleanLiteralValue(c.text), c.truth) << c.text;
}

TEST(LiteralConversion, CastsOfLiteralsDropped) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"'x'::character varying", "'x'"},
      {"NULL::text", "NULL"},
      {"(0)::numeric", "0"},
      {"0::numeric(10,2)", "0"},
      {"'{}'::jsonb", "'{}'"},
      {"'a::b'::text", "'a::b'"},                  // the "::" inside the literal stays
      {"'it''s'::text", "'it''s'"},
      {"'a'::text::character varying", "'a'"},   // cast again
      {"'{1,2}'::integer[]", "'{1,2}'"},
      {"-1.5::double precision", "-1.5"},
      {"nextval('s'::regclass)", "nextval('s'::regclass)"},  // a call keeps its cast
      {"(a + 1)::bigint", "(a + 1)::bigint"},
      {"col::text", "col::text"},
      {"'x'", "'x'"},
      {"now()", "now()"},
      {"'x'::text || 'y'", "'x'::text || 'y'"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutLiteralCast(c.text), c.result) << c.text;
}

TEST(LiteralConversion, BitLiteralsAndNumbers) {
  struct Case {
    const char* text;
    const char* number;
  };
  const Case cases[] = {
      {"b'0'", "0"}, {"B'101'", "5"}, {"0b11", "3"}, {"(b'1')", "1"}, {"b''", ""}, {"b'2'", ""},
      {"x'0F'", ""}, {"5", ""},       {"'0'", ""},
      {"b'111111111111111111111111111111111111111111111111111111111111111'", "9223372036854775807"},
      {"b'1111111111111111111111111111111111111111111111111111111111111111'", ""},  // 64 bits
  };
  for (const Case& c : cases) EXPECT_EQ(BitLiteralAsNumber(c.text), c.number) << c.text;

  for (const char* number : {"0", "-1", "+2.5", "1e10", "(3)", ".5", "1.", "2E-3"})
    EXPECT_TRUE(IsNumericLiteral(number)) << number;
  for (const char* text : {"", "-", "e5", "1e", "'1'", "1 2", "0x10", "1-2"})
    EXPECT_FALSE(IsNumericLiteral(text)) << text;
}

TEST(LiteralConversion, DeclaredTypeNamesTakenApart) {
  struct Case {
    const char* text;
    bool split;
    const char* name;
    const char* length;
    const char* precision;
    bool isUnsigned;
  };
  const Case cases[] = {
      {"NVARCHAR(40)", true, "NVARCHAR", "40", "", false},
      {"decimal( 10 , 2 )", true, "DECIMAL", "10", "2", false},
      {"INT UNSIGNED", true, "INT", "", "", true},
      {"int(10) unsigned zerofill", true, "INT", "10", "", true},
      {"UNSIGNED BIG INT", true, "BIG INT", "", "", true},
      {"VARYING CHARACTER(255)", true, "VARYING CHARACTER", "255", "", false},
      {"[sysname]", true, "SYSNAME", "", "", false},      // T-SQL's brackets
      {"[nvarchar](60)", true, "NVARCHAR", "60", "", false},
      {"\"mood\"", true, "MOOD", "", "", false},
      {"[my type]", false, "", "", "", false},            // a blank inside: not a word of a type
      {"NVARCHAR", false, "", "", "", false},             // a plain name needs nothing
      {"DOUBLE PRECISION", false, "", "", "", false},
      {"VARCHAR(MAX)", false, "", "", "", false},         // no number: left to the rules as written
      {"NUMERIC(10,)", false, "", "", "", false},
      {"CHAR(10) PRIMARY", false, "", "", "", false},
      {"ENUM('a','b')", false, "", "", "", false},
      {"TEXT(", false, "", "", "", false},
  };
  for (const Case& c : cases) {
    TDeclaredType declared;
    EXPECT_EQ(SplitDeclaredType(c.text, declared), c.split) << c.text;
    if (!c.split) continue;
    EXPECT_EQ(declared.Name, c.name) << c.text;
    EXPECT_EQ(declared.Length, c.length) << c.text;
    EXPECT_EQ(declared.Precision, c.precision) << c.text;
    EXPECT_EQ(declared.Unsigned, c.isUnsigned) << c.text;
  }
}

TEST(LiteralConversion, CastsOfLiteralsDroppedInsideExpressions) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"lock = 'X'::bpchar", "lock = 'X'"},
      {"(state)::text = ANY (ARRAY['a'::character varying, 'b'::character varying])",
       "(state)::text = ANY (ARRAY['a', 'b'])"},  // the cast of a name stays
      {"n > 0::numeric(10,2) AND m < 1.5::double precision", "n > 0 AND m < 1.5"},
      {"t >= '2020-01-01'::timestamp without time zone", "t >= '2020-01-01'"},
      {"a = 'it''s'::text", "a = 'it''s'"},
      {"'a::b' = x", "'a::b' = x"},
      {"x1::int = 2", "x1::int = 2"},
      {"f(1)::text", "f(1)::text"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutLiteralCastsIn(c.text), c.result) << c.text;
}
