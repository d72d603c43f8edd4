// A script's CREATE VIRTUAL TABLE comes in as a table of the columns its
// module's arguments name, the module and its arguments kept as written.
#include <gtest/gtest.h>

#include "dbaccess/zVirtualTableScript.h"
#include "model/zAttribute.h"
#include "zSqlImportTest.h"

TEST(VirtualTableStatement, SplitsNameModuleAndColumns) {
  struct TCase {
    const char* Text;
    const char* Name;    // "" when the text is no such statement
    const char* Module;
    TStringList Columns;
  };
  const TCase cases[] = {
      {"CREATE VIRTUAL TABLE r USING rtree(id, minx, maxx)", "r", "rtree(id, minx, maxx)", {"id", "minx", "maxx"}},
      {"create virtual table if not exists \"geo box\" using rtree_i32(id,x0,x1, +label TEXT);", "\"geo box\"",
       "rtree_i32(id,x0,x1, +label TEXT)", {"id", "x0", "x1", "label"}},
      // Options name no column, whatever a literal in them holds.
      {"CREATE VIRTUAL TABLE fts_db.books_fts USING fts5(searchable_text, content = 'a, b', tokenize = 'porter')",
       "fts_db.books_fts", "fts5(searchable_text, content = 'a, b', tokenize = 'porter')", {"searchable_text"}},
      {"CREATE VIRTUAL TABLE [t] USING fts3(body, \"title\" UNINDEXED, tokenize porter)", "[t]",
       "fts3(body, \"title\" UNINDEXED, tokenize porter)", {"body", "\"title\""}},
      {"CREATE VIRTUAL TABLE s USING generate_series", "s", "generate_series", {}},
      {"CREATE VIRTUAL TABLE c USING csv(filename='x.csv', header=1)", "c", "csv(filename='x.csv', header=1)", {}},
      {"CREATE TABLE r (id)", "", "", {}},
      {"CREATE VIRTUAL TABLE r", "", "", {}},
      {"CREATE VIRTUAL TABLE r USING ", "", "", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TVirtualTableStatement statement;
    const bool split = SplitVirtualTableStatement(c.Text, statement);
    EXPECT_EQ(split, *c.Name != '\0');
    if (!split) continue;
    EXPECT_EQ(statement.Name, c.Name);
    EXPECT_EQ(statement.Module, c.Module);
    EXPECT_EQ(VirtualTableColumns(statement), c.Columns);
  }
}

TEST_F(SqlImport, VirtualTablesKeepTheirModule) {
  TVELDataDictionary& model = Import(
      "CREATE VIRTUAL TABLE r USING rtree(id, minx, maxx);\n"
      "CREATE VIRTUAL TABLE IF NOT EXISTS \"Doc Search\" USING fts5(title, body,\n"
      "  tokenize = 'porter unicode61');\n"
      "CREATE VIRTUAL TABLE series USING generate_series;\n"
      "CREATE TABLE plain (a INTEGER PRIMARY KEY);\n");
  struct TCase {
    const char* Table;
    const char* Module;
    TStringList Columns;
  };
  for (const TCase& c : {TCase{"r", "rtree(id, minx, maxx)", {"id", "minx", "maxx"}},
                         TCase{"Doc Search", "fts5(title, body,\r\n  tokenize = 'porter unicode61')", {"title", "body"}},
                         TCase{"series", "generate_series", {}}, TCase{"plain", "", {"a"}}}) {
    SCOPED_TRACE(c.Table);
    TVELEntity* table = model.FindEntity(c.Table);
    ASSERT_NE(table, nullptr) << JoinLines(messages_, false);
    EXPECT_EQ(table->ExtraProps.GetValue("ep_virtualtable"), c.Module);
    EXPECT_EQ(Names(table->Attributes), c.Columns);
  }
  for (const std::string& line : ParserLines()) EXPECT_EQ(line.find("not imported"), std::string::npos) << line;
}
