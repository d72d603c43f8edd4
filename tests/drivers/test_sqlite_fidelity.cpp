// What real SQLite schemas write comes back from a database file as it was
// declared, or the import log says what it could not keep.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

class SQLiteFidelity : public ::testing::Test {
protected:
  void Import(const std::vector<const char*>& statements) {
    Dir = MakeTestTempDir();
    {
      TSQLiteConnection connection;
      connection.Parameters.SetValue("databasefile", Dir + "/f.db");
      ASSERT_TRUE(connection.CreateDatabase());
      connection.SetDBID("sqlite3");
      connection.Connect();
      for (const char* statement : statements) connection.ExecSQL(statement);
      connection.Disconnect();
    }
    TShippedTargetsScope scope;
    Model.SetTargetDBMS("sqlite3");
    TVELSettingsList parameters;
    parameters.SetValue("databasefile", Dir + "/f.db");
    ImportDatabase(Model, parameters, nullptr, nullptr, nullptr, &Messages);
  }
  void TearDown() override {
    std::error_code ec;
    if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
  }
  std::size_t LinesWith(std::string_view part) const {
    std::size_t n = 0;
    for (const std::string& line : Messages) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  std::string Log() const { return JoinLines(Messages, false); }

  std::string Dir;
  TVELDataDictionary Model;
  TStringList Messages;
};

}  // namespace

TEST_F(SQLiteFidelity, NamesGluedToTheirTypesAndTheirKeys) {
  Import({"CREATE TABLE g ([id]INTEGER NOT NULL, [name]TEXT, \"x\"INT, PRIMARY KEY ([id]))"});
  TVELEntity* g = Model.FindEntity("g");
  ASSERT_NE(g, nullptr) << Log();
  EXPECT_EQ(Names(g->Attributes), (std::vector<std::string>{"id", "name", "x"})) << Log();
  struct TCase {
    const char* Column;
    const char* Type;
  };
  for (const TCase& c : {TCase{"id", "INTEGER"}, TCase{"name", "TEXT"}, TCase{"x", "INTEGER"}}) {
    TVELAttribute* column = FindColumn(Model, "g", c.Column);
    ASSERT_NE(column, nullptr) << c.Column;
    EXPECT_EQ(column->GetScriptDataType(), c.Type) << c.Column;
  }
  EXPECT_EQ(g->PKConstraint->AttributeIDs.Count(), 1) << Log();
}

TEST_F(SQLiteFidelity, ExpressionDefaultsAndDeclaredTypes) {
  Import({"CREATE TABLE t (y TEXT DEFAULT (strftime('%Y','now')), s TEXT DEFAULT 'a', n INT DEFAULT -1, "
          "at DATETIME DEFAULT CURRENT_TIMESTAMP, p POINT, c TEXT(5), v VARCHAR(20), b BOOLEAN)"});
  ASSERT_NE(Model.FindEntity("t"), nullptr) << Log();
  struct TDefault {
    const char* Column;
    const char* Default;
  };
  for (const TDefault& c : {TDefault{"y", "(strftime('%Y','now'))"}, TDefault{"s", "'a'"}, TDefault{"n", "-1"},
                            TDefault{"at", "CURRENT_TIMESTAMP"}})
    EXPECT_EQ(FindColumn(Model, "t", c.Column)->GetDefaultValue(), c.Default) << c.Column;
  // Types SQLite programs commonly declare are kept as declared; the type
  // list still renames a synonym and does not know every declared type: each
  // is a Warning naming the column, what it was declared and what it became.
  struct TType {
    const char* Column;
    const char* Type;
    const char* Line;  // empty: no line names the column
  };
  for (const TType& c : {TType{"at", "DATETIME", ""}, TType{"c", "TEXT(5)", ""}, TType{"v", "VARCHAR(20)", ""},
                         TType{"b", "BOOLEAN", ""}, TType{"y", "TEXT", ""},
                         TType{"n", "INTEGER", "\"t.n\" is declared \"INT\" and comes in as \"INTEGER\""},
                         TType{"p", "TEXT",
                               "Column \"t.p\" is declared \"POINT\", a type SQLite 3 does not list; it comes in as "
                               "\"TEXT\"."}}) {
    EXPECT_EQ(FindColumn(Model, "t", c.Column)->GetScriptDataType(), c.Type) << c.Column;
    if (*c.Line == '\0')
      EXPECT_EQ(LinesWith("\"t." + std::string(c.Column) + "\""), 0u) << c.Column << "\n" << Log();
    else
      EXPECT_EQ(LinesWith(c.Line), 1u) << c.Column << "\n" << Log();
  }
}

TEST_F(SQLiteFidelity, VirtualTablesAreNamedInTheLog) {
  Import({"CREATE VIRTUAL TABLE r USING rtree(id, minx, maxx)", "CREATE TABLE plain (a INT)"});
  EXPECT_NE(Model.FindEntity("plain"), nullptr) << Log();
  EXPECT_EQ(Model.FindEntity("r"), nullptr);
  EXPECT_EQ(LinesWith("The virtual table \"r\" (USING rtree(id, minx, maxx)) is left out"), 1u) << Log();
}
