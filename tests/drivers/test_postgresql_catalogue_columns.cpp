// Columns as the PostgreSQL catalogue holds them come back whole: a quoted
// name keeps the blanks around it, and each column's type is the one the
// server names, read from the catalogue's own fields.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "zCatalogueDescription.h"
#include "zPgImportTest.h"
#include "zPgTestServer.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

TStringList DumpLines(const std::string& text) {
  TStringList lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class PostgreSQLCatalogueColumns : public TPgImportTest {
protected:
  // The model's create script, run into the server's database `name`.
  void CreateInto(const std::string& name, std::string& script) {
    TPostgreSQLConnection connection;
    TPgImportTest::CreateInto(connection, name, &script);
  }
  // pg_dump -s of the database, without its comment lines (which name the
  // server's version and nothing of the schema).
  std::string SchemaDump(const std::string& database) const {
    const std::string out = MakeTestTempDir() + "/dump.sql";
    const ScopedEnv password("PGPASSWORD", Server.Password);
    const int raw = std::system(("pg_dump -s -h " + ShellQuoted(Server.Host) + " -p " +
                                 ShellQuoted(Server.Port) + " -U " + ShellQuoted(Server.User) + " " +
                                 ShellQuoted(database) + " >" + ShellQuoted(out) + " 2>&1")
                                    .c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadBytes(out);
    std::string kept;
    for (const std::string& line : DumpLines(ReadBytes(out)))
      if (!line.starts_with("--") && !line.starts_with("\\restrict") && !line.starts_with("\\unrestrict"))
        kept += line + "\n";
    return kept;
  }
};

}  // namespace

// Blanks before and after a quoted name are part of it: the column keeps
// them, its key, unique constraint, indexes, foreign key and comment find
// it, and the script makes it again under the same name.
TEST_F(PostgreSQLCatalogueColumns, PaddedColumnNamesComeBackWhole) {
  Import(
      "CREATE TABLE parent (\"  padded \" integer NOT NULL, \" lead\" varchar(20), \"trail  \" text DEFAULT 'x', "
      "plain integer, PRIMARY KEY (\"  padded \"), UNIQUE (\" lead\"));"
      "CREATE INDEX parent_trail ON parent (\"trail  \", \"  padded \" DESC);"
      "COMMENT ON COLUMN parent.\"  padded \" IS 'blanks on both sides';"
      "COMMENT ON COLUMN parent.\"trail  \" IS 'blanks after';"
      "CREATE TABLE child (id integer PRIMARY KEY, \" ref \" integer REFERENCES parent (\"  padded \"));"
      "CREATE INDEX child_ref ON child (\" ref \");");
  ASSERT_EQ(AllMessages().find("Error"), std::string::npos) << AllMessages();

  TVELEntity* parent = Model.FindEntity("public.parent");
  ASSERT_NE(parent, nullptr) << AllMessages();
  TStringList names;
  for (TVELAttribute* column : parent->Attributes) names.push_back(column->GetName());
  // In its quotes, as the script import keeps such a name: the model trims
  // a bare one.
  EXPECT_EQ(names, (TStringList{"\"  padded \"", "\" lead\"", "\"trail  \"", "plain"})) << AllMessages();
  ASSERT_EQ(parent->PKConstraint->GetAttributeIDs().Count(), 1) << AllMessages();

  TPgScratchDatabase copy(Server, CurrentTestName() + "_copy");
  std::string script;
  ASSERT_NO_FATAL_FAILURE(CreateInto(copy.Name(), script));
  EXPECT_NE(script.find("\"  padded \""), std::string::npos) << script;
  EXPECT_EQ(CatalogueText(DescribePgDatabase(Server, copy.Name())),
            CatalogueText(DescribePgDatabase(Server, Scratch->Name())))
      << script << "\n" << AllMessages();
  EXPECT_EQ(SchemaDump(copy.Name()), SchemaDump(Scratch->Name())) << script;
}

namespace {

// A column declaration, and whether its type is read from the catalogue's
// numbers (the others from format_type's text).
struct TColumnTypeCase {
  const char* Declared;
  bool FromNumbers;
};

}  // namespace

// Each column of the server's own types comes in from atttypid and
// atttypmod exactly as the text format_type gives for them would: the
// same data type, to the byte of its project text. Types the numbers do
// not settle are left to the text.
TEST_F(PostgreSQLCatalogueColumns, BuiltInTypesReadFromNumbersAsFromTheirText) {
  static const TColumnTypeCase kCases[] = {
      {"boolean", true},
      {"bytea", true},
      {"smallint", true},
      {"integer", true},
      {"bigint", true},
      {"real", true},
      {"double precision", true},
      {"money", true},
      {"numeric", true},
      {"numeric(10,2)", true},
      {"numeric(7,0)", true},
      {"numeric(1000,1000)", true},
      {"numeric(5,-2)", false},
      {"numeric(3,5)", false},
      {"text", true},
      {"varchar", true},
      {"varchar(40)", true},
      {"character(1)", true},
      {"char(12)", true},
      {"bpchar", true},
      {"date", true},
      {"time", true},
      {"time(3)", true},
      {"time(0)", false},
      {"timetz", true},
      {"time(2) with time zone", true},
      {"timestamp", true},
      {"timestamp(6)", true},
      {"timestamp(0)", false},
      {"timestamptz", true},
      {"timestamp(3) with time zone", true},
      {"interval", true},
      {"interval day to second", false},
      {"interval(2)", false},
      {"bit", true},
      {"bit(8)", true},
      {"bit varying", true},
      {"varbit(16)", true},
      {"uuid", true},
      {"json", true},
      {"jsonb", true},
      {"xml", true},
      {"tsvector", true},
      {"tsquery", true},
      {"point", false},
      {"int4range", false},
      {"inet", false},
      {"integer[]", true},
      {"integer[][]", true},
      {"varchar(20)[]", true},
      {"numeric(8,3)[]", true},
      {"timestamp(0)[]", false},
      {"timestamptz[]", true},
      {"bit(3)[]", true},
      {"text[3]", true},
      {"mood", false},
      {"mood[]", false},
      {"positive", false},
      {"other.money", false},
      {"other.money[]", false},
  };
  std::string create = "CREATE TYPE mood AS ENUM ('sad', 'ok');CREATE DOMAIN positive AS integer CHECK (VALUE > 0);"
                       "CREATE SCHEMA other;CREATE DOMAIN other.money AS numeric(12,2);CREATE TABLE t (";
  for (std::size_t i = 0; i < std::size(kCases); ++i)
    create += (i == 0 ? "c" : ", c") + std::to_string(i) + " " + kCases[i].Declared;
  Connection.ExecSQL(create + ");");

  // The model holds the domains and the enum as an import made them, so
  // that the text reads them as one does.
  Import("");
  ASSERT_EQ(AllMessages().find("Error"), std::string::npos) << AllMessages();
  TVELEntity* table = Model.FindEntity("public.t");
  ASSERT_NE(table, nullptr) << AllMessages();
  auto query = Connection.CreateQuery();
  query->GetSQL()->push_back(
      "SELECT a.attnum, a.atttypid, a.atttypmod, format_type(a.atttypid, a.atttypmod) AS formatted FROM pg_attribute "
      "a WHERE a.attrelid = 'public.t'::regclass AND a.attnum > 0 ORDER BY a.attnum");
  query->Open();
  std::size_t row = 0;
  for (; !query->Eof(); query->Next(), ++row) {
    ASSERT_LT(row, std::size(kCases));
    const TColumnTypeCase& c = kCases[row];
    const std::string formatted = query->FieldAsStringByName("formatted");
    auto* fromNumbers = table->AddChild<TVELAttribute>(true);
    auto* fromText = table->AddChild<TVELAttribute>(true);
    const bool read = SetPostgreSQLBuiltInType(*fromNumbers->DataType, query->FieldByName("atttypid")->Value.AsInteger(),
                                              static_cast<int32_t>(query->FieldByName("atttypmod")->Value.AsInteger()));
    EXPECT_EQ(read, c.FromNumbers) << c.Declared << " (" << formatted << ")";
    Connection.SetDataTypeFromScript(fromText, formatted);
    if (read)
      EXPECT_EQ(fromNumbers->DataType->ToXML("DT"), fromText->DataType->ToXML("DT"))
          << c.Declared << " (" << formatted << ")";
    // The import itself took the same type (its brackets are the declared
    // ones, which format_type does not give).
    // The import's closing fix-ups may change a type the text reads (an
    // interval's length, which its template does not write).
    if (!read || std::string_view(c.Declared).ends_with("[][]")) continue;
    auto* imported = dynamic_cast<TVELAttribute*>(table->Attributes.FindByName("c" + std::to_string(row)));
    ASSERT_NE(imported, nullptr) << c.Declared;
    EXPECT_EQ(imported->DataType->ToXML("DT"), fromText->DataType->ToXML("DT")) << c.Declared << " (" << formatted << ")";
  }
  EXPECT_EQ(row, std::size(kCases));
}

namespace {

// A type as atttypid and atttypmod give it, and what the column takes; an
// empty list name: the type is left to format_type's text.
struct TTypmodCase {
  int64_t Oid;
  int32_t Typmod;
  const char* ListName;
  const char* Length;
  int32_t Precision;
  const char* ArrayOptions;
};

}  // namespace

// The typmod is read as the server's own output functions read it: a
// length counts the 4 bytes of a header, a numeric packs its precision and
// signed scale, time types give their digits, bit types their length.
TEST(PostgreSQLCatalogueTypmods, DecodeAsTheServerWritesThem) {
  static const TTypmodCase kCases[] = {
      {1043, 44, "VARCHAR", "40", 0, ""},
      {1043, -1, "VARCHAR", "0", 0, ""},
      {1042, 5, "CHAR", "1", 0, ""},
      {1700, (10 << 16 | 2) + 4, "NUMERIC", "10", 2, ""},
      {1700, (1000 << 16 | 1000) + 4, "NUMERIC", "1000", 1000, ""},
      {1700, (5 << 16 | 0x7fe) + 4, "", "", 0, ""},  // scale -2
      {1700, -1, "NUMERIC", "0", 0, ""},
      {1184, 3, "TIMESTAMPTZ", "3", 0, ""},
      {1114, 0, "", "", 0, ""},
      {1266, 6, "TIMETZ", "6", 0, ""},
      {1186, 0x7fff0002, "", "", 0, ""},
      {1560, 8, "BIT", "8", 0, ""},
      {1560, -1, "", "", 0, ""},
      {1562, -1, "VARBIT", "0", 0, ""},
      {1007, -1, "INTEGER", "0", 0, "[]"},
      {1015, 24, "VARCHAR", "20", 0, "[]"},
      {1231, (8 << 16 | 3) + 4, "NUMERIC", "8", 3, "[]"},
      {23, 12, "", "", 0, ""},       // a typmod an integer never has
      {16384, -1, "", "", 0, ""},    // a type of the database's own
      {600, -1, "", "", 0, ""},      // a type the list lacks
  };
  TVELDataDictionary model;
  model.SetTargetDBMS("postgresql9");
  auto* table = model.AddObject<TVELEntity>(true);
  for (const TTypmodCase& c : kCases) {
    SCOPED_TRACE(std::to_string(c.Oid) + " " + std::to_string(c.Typmod));
    auto* column = table->AddChild<TVELAttribute>(true);
    const std::string before = column->DataType->ToXML("DT");
    const bool read = SetPostgreSQLBuiltInType(*column->DataType, c.Oid, c.Typmod);
    EXPECT_EQ(read, *c.ListName != '\0');
    if (!read) {
      EXPECT_EQ(column->DataType->ToXML("DT"), before);
      continue;
    }
    EXPECT_EQ(column->DataType->DataType, c.ListName);
    EXPECT_EQ(column->DataType->Length, c.Length);
    EXPECT_EQ(column->DataType->Precision, c.Precision);
    EXPECT_EQ(column->DataType->ArrayOptions.Str(), c.ArrayOptions);
  }
}
