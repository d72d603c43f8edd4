// The MySQL driver's parts that need no server: script splitting, the row
// statements and their parameter references, the port rule, the key hooks
// of the script generator and the readers of the catalogue's texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

// Checks MySQL script handling, row statements, key changes and catalogue text parsing by
// comparing exact strings, without connecting to a server. The script tests start with the bare
// splitter, then run a script object, and finally import temporary files into a model and look for
// the resulting tables and log lines. The row and restructure tests build small models in memory
// and compare the SQL generated from them. The catalogue tests feed fixed server texts to the
// reader functions. Tests that depend on the mysql8 target open a TShippedTargetsScope first and
// keep it alive while they work.
TEST(MySQLScript, StatementsEndAtTheCurrentDelimiter) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> statements;
  };
  // The expected texts carry neither the delimiter nor the DELIMITER lines, and blanks before a
  // delimiter go too: "END //" ends as "END". The command is matched in either case, line breaks
  // inside a body stay as written, and a script of bare delimiters gives an empty list.
  const Case cases[] = {
      {"double semicolon", "DELIMITER ;;\nCREATE TRIGGER t1 BEFORE INSERT ON a FOR EACH ROW BEGIN SET @x = 1; SET @y = 2; END;;\nDELIMITER ;\nSELECT 1;",
       {"CREATE TRIGGER t1 BEFORE INSERT ON a FOR EACH ROW BEGIN SET @x = 1; SET @y = 2; END", "SELECT 1"}},
      {"dollars", "delimiter $$\r\nCREATE PROCEDURE p()\r\nBEGIN\r\n  SELECT 1;\r\n  SELECT 2;\r\nEND$$\r\nDELIMITER ;\r\nDROP TABLE x;",
       {"CREATE PROCEDURE p()\r\nBEGIN\r\n  SELECT 1;\r\n  SELECT 2;\r\nEND", "DROP TABLE x"}},
      {"slashes", "DELIMITER //\nCREATE FUNCTION f() RETURNS INT BEGIN RETURN 1; END //\nDELIMITER ;\n",
       {"CREATE FUNCTION f() RETURNS INT BEGIN RETURN 1; END"}},
      {"names hold the delimiter", "CREATE TABLE `a;b` (`c;` INT);\nSELECT 2;", {"CREATE TABLE `a;b` (`c;` INT)", "SELECT 2"}},
      {"no statement is joined", "CREATE TABLE t (a INT);\nINSERT INTO t VALUES (1);\nCOMMIT;",
       {"CREATE TABLE t (a INT)", "INSERT INTO t VALUES (1)", "COMMIT"}},
      {"empty statements", ";;\n;", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitMySQLStatements(c.script), c.statements);
  }
}

// Were the escaped quote taken as the end of the literal, the "--" after it would start a comment
// and swallow the rest of the line. The trailing real comment has to vanish without becoming part
// of the second statement.
TEST(MySQLScript, BackslashEscapedQuotesNeverEndALiteral) {
  TShippedTargetsScope scope;
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  const auto script = connection.CreateScript();
  script->Source = SplitLines("INSERT INTO t VALUES ('it\\'s -- x'); -- a comment\nCREATE TABLE u (a INT);");
  script->Execute();
  ASSERT_EQ(script->Statements.size(), 2u);
  // A literal leaves the statement and is replaced by a numbered placeholder: %s0% stands for
  // entry 0 of StringsTable, which keeps the quotes and the backslash exactly as written.
  EXPECT_EQ(script->Statements[0]->Text, "INSERT INTO t VALUES (%s0%)");
  EXPECT_EQ(script->Statements[1]->Text, "CREATE TABLE u (a INT)");
  ASSERT_EQ(script->StringsTable.size(), 1u);
  EXPECT_EQ(script->StringsTable[0], "'it\\'s -- x'");
}

// The same escape, seen through the whole importer. If \' closed the literal, the next quote would
// open a new one that runs over the CREATE TABLE, and u would never reach the model.
TEST(MySQLScript, ATableAfterAnEscapedQuoteIsImported) {
  TShippedTargetsScope scope;
  const std::string file = MakeTestTempDir() + "/escaped.sql";
  WriteBytes(file, "INSERT INTO t VALUES ('it\\'s'); CREATE TABLE u (a INT);\n");
  TVELDataDictionary model;
  model.SetTargetDBMS("mysql8");
  TStringList messages;
  ImportSQLFile(model, nullptr, file, nullptr, &messages);
  EXPECT_NE(model.FindEntity("u"), nullptr) << JoinLines(messages, false);
}

// A back-quoted name may hold blanks and line breaks: it comes in whole, as
// written.
TEST(MySQLScript, ABackQuotedNameHoldingALineBreakIsReadWhole) {
  TShippedTargetsScope scope;
  const std::string file = MakeTestTempDir() + "/broken-names.sql";
  // Each script ends with a plain after1 table, which shows that the reader is back in step after
  // the odd name. In the last case a line inside the quotes begins with "source", and it has to
  // stay part of the name instead of loading a file.
  const struct {
    const char* Name;
    std::string Script;
    std::string Table, Column;
  } cases[] = {
      {"LF in a table name", "CREATE TABLE `two\nlines` (id INT);\nCREATE TABLE after1 (id INT);\n", "two\nlines", "id"},
      {"CR LF in a column name", "CREATE TABLE t (`first\r\nsecond` INT, b INT);\r\nCREATE TABLE after1 (id INT);\r\n",
       "t", "first\r\nsecond"},
      {"a blank in a name", "CREATE TABLE `two words` (`my col` INT);\nCREATE TABLE after1 (id INT);\n", "two words",
       "my col"},
      {"a line that looks like a command", "CREATE TABLE `x\nsource y.sql` (id INT);\nCREATE TABLE after1 (id INT);\n",
       "x\nsource y.sql", "id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The one file is overwritten for each case, while the model is made anew, so an after1 from
    // an earlier case cannot satisfy a later check.
    WriteBytes(file, c.Script);
    TVELDataDictionary model;
    model.SetTargetDBMS("mysql8");
    TStringList messages;
    ImportSQLFile(model, nullptr, file, nullptr, &messages);
    const std::string log = JoinLines(messages, false);
    TVELEntity* table = model.FindEntity(c.Table);
    EXPECT_NE(table, nullptr) << log;
    // The checks do not stop the test, so the pointer is guarded here; a missing table is reported
    // and the remaining cases still run.
    if (table != nullptr) EXPECT_NE(table->Attributes.FindByName(c.Column), nullptr) << log;
    EXPECT_NE(model.FindEntity("after1"), nullptr) << log;
  }
}

// The client's source command reads another file in its place: relative
// names inside the script's folder, or absolute ones; a line names each file
// read or refused, and a file that sources itself is read once.
TEST(MySQLScript, SourcedFilesAreReadInPlaceWithinLimits) {
  namespace fs = std::filesystem;
  TShippedTargetsScope scope;
  const fs::path root = MakeTestTempDir();
  const fs::path dir = root / "script";
  const fs::path elsewhere = root / "elsewhere";
  // This also creates the script folder itself, which main.sql is written to and which relative
  // names are held against.
  fs::create_directories(dir / "sub");
  fs::create_directories(elsewhere);
  // A folder with a file's name: the path exists, yet it cannot be read as a script, which needs a
  // different refusal from a missing file.
  fs::create_directories(dir / "folder.sql");
  // This one table tests two things at once: a literal holding the delimiter, and a foreign key to
  // a table that main.sql creates only after all its source commands.
  WriteBytes(dir / "part.sql",
             "CREATE TABLE p (id INT, a_id INT, s VARCHAR(3) DEFAULT 'x;y', FOREIGN KEY (a_id) REFERENCES later (id));\n");
  WriteBytes(dir / "sub" / "inner.sql", "CREATE TABLE i (id INT);\n");
  WriteBytes(dir / "self.sql", "CREATE TABLE s (id INT);\nsource self.sql\n");
  WriteBytes(root / "outside.sql", "CREATE TABLE o (id INT);\n");
  WriteBytes(elsewhere / "abs.sql", "CREATE TABLE ab (id INT);\n");
  // The commands vary in form on purpose: lower and upper case, with and without a closing
  // semicolon, and the short \. form with an absolute path outside the script's folder. The
  // relative ../outside.sql leaves the same folder and is refused, so only the absolute form may
  // reach outside.
  WriteBytes(dir / "main.sql", "CREATE TABLE a (id INT, t VARCHAR(5) DEFAULT 'main');\n"
                               "source part.sql\n"
                               "SOURCE sub/inner.sql;\n"
                               "\\. " + (elsewhere / "abs.sql").string() + "\n"
                               "source ../outside.sql\n"
                               "source missing.sql\n"
                               "source folder.sql\n"
                               "source self.sql\n"
                               "CREATE TABLE later (id INT PRIMARY KEY);\n");
  TVELDataDictionary model;
  model.SetTargetDBMS("mysql8");
  TStringList messages;
  ImportSQLFile(model, nullptr, (dir / "main.sql").string(), nullptr, &messages);
  const std::string log = JoinLines(messages, false);
  for (const char* table : {"a", "p", "i", "ab", "s", "later"}) EXPECT_NE(model.FindEntity(table), nullptr) << table << "\n" << log;
  // Table o exists only in the refused outside.sql, so finding it would mean that the file was
  // read after all.
  EXPECT_EQ(model.FindEntity("o"), nullptr) << log;
  // The sourced file's literals are its own, and its key waits for the
  // table the script makes later.
  const auto* s = dynamic_cast<const TVELAttribute*>(model.FindEntity("p")->Attributes.FindByName("s"));
  // Each file's only literal is the first of its own script. If the sourced file shared or
  // overwrote the literals of main.sql, one of these two defaults would show the other's text.
  EXPECT_EQ(s->GetDefaultValue(), "'x;y'");
  const auto* t = dynamic_cast<const TVELAttribute*>(model.FindEntity("a")->Attributes.FindByName("t"));
  EXPECT_EQ(t->GetDefaultValue(), "'main'");
  int keys = 0;
  // Each comparison adds 0 or 1, so a total of 1 means that the key was made once, neither lost
  // while waiting nor added twice.
  for (const TVELNamedObject* object : model)
    if (const auto* key = dynamic_cast<const TVELRelationship*>(object))
      keys += key->GetChildEntity() == model.FindEntity("p") && key->GetParentEntity() == model.FindEntity("later");
  EXPECT_EQ(keys, 1) << log;
  // The first text marks files that were read, the other four give the reason for each refusal.
  // The wording differs, "which the script loads" against "that the script loads", and the count
  // below relies on it.
  for (const char* text : {"which the script loads with source", "\"../outside.sql\" that the script loads with "
                           "source is not read: a relative name must stay inside the script's folder",
                           "\"missing.sql\" that the script loads with source is not read: there is no such file",
                           "\"folder.sql\" that the script loads with source is not read: it is no regular file",
                           "\"self.sql\" that the script loads with source is not read: it is being read already"})
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  int reads = 0;
  for (const std::string& line : messages) reads += line.find("which the script loads with source") != std::string::npos;
  // Of eight source commands, four are followed: part.sql, inner.sql, abs.sql and the first
  // self.sql. The other four are refused: outside.sql, missing.sql, folder.sql and the self.sql
  // named inside itself. The main file is not counted, since no source command loads it.
  EXPECT_EQ(reads, 4) << log;
  // Sourced files belong to the one import, so its opening message must not come again for each of
  // them.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Start prepare."), 1) << log;
  // A refused file is reported in the log, but not as a line that begins with "Error".
  for (const std::string& line : messages) EXPECT_FALSE(line.starts_with("Error")) << line;
  fs::remove_all(root);
}

// Files that each load the next one twice would read 2^17 files from a few
// hundred bytes: the whole import has a budget of files and bytes, and says
// once that it is spent.
TEST(MySQLScript, SourceFanOutStopsAtTheImportsBudget) {
  namespace fs = std::filesystem;
  TShippedTargetsScope scope;
  const fs::path dir = MakeTestTempDir();
  // Level n would be read 2^n times: f0 once, f1 twice, up to f16 65536 times, together 131071
  // reads. That is far above the budget of 1000, although only 18 small files lie on the disk.
  constexpr int kLevels = 17;
  for (int level = 0; level < kLevels; ++level) {
    std::string text = "CREATE TABLE t" + std::to_string(level) + " (id INT);\n";
    // The last level sources nothing, as there is no f17; every other file names the next one
    // twice.
    if (level + 1 < kLevels)
      for (int copy = 0; copy < 2; ++copy) text += "source f" + std::to_string(level + 1) + ".sql\n";
    WriteBytes(dir / ("f" + std::to_string(level) + ".sql"), text);
  }
  WriteBytes(dir / "main.sql", "source f0.sql\nCREATE TABLE after_all (id INT);\n");
  TVELDataDictionary model;
  model.SetTargetDBMS("mysql8");
  TStringList messages;
  ImportSQLFile(model, nullptr, (dir / "main.sql").string(), nullptr, &messages);
  const std::string log = JoinLines(messages, false);
  int reads = 0, errors = 0;
  for (const std::string& line : messages) {
    reads += line.find("which the script loads with source") != std::string::npos;
    // 67108864 is 64 * 1024 * 1024 bytes. These files hold well under a hundred bytes each, so it
    // is the number of files that runs out here, not the bytes.
    errors += line.find("reads at most 1000 files of 67108864 bytes in all") != std::string::npos;
  }
  // The main script is outside this count: it is handed to the import directly and gets no such
  // line.
  EXPECT_EQ(reads, 1000);
  EXPECT_EQ(errors, 1) << "said once";
  EXPECT_NE(log.find("more source commands were not followed: the import had read all the files it may."),
            std::string::npos);
  // The script goes on after the commands it could not follow.
  EXPECT_NE(model.FindEntity("after_all"), nullptr);
  // Files are read in place, so the first descent goes f0, f1, f2 and onwards, and f15 is the
  // sixteenth file reached. Its table shows that deep nesting is followed long before the budget
  // is spent.
  EXPECT_NE(model.FindEntity("t15"), nullptr);
  fs::remove_all(dir);
}

// Empty text and text that is no number both fall back to MySQL's usual port instead of raising an
// error.
TEST(MySQLDriver, PortThatIsNoWholeNumberGoesTo3306) {
  EXPECT_EQ(MySQLPort(""), 3306);
  EXPECT_EQ(MySQLPort("abc"), 3306);
  EXPECT_EQ(MySQLPort("3307"), 3307);
}

// The connection was never opened. Commit and Rollback may therefore be called in clean-up code
// without asking first whether a transaction is running.
TEST(MySQLDriver, EndingATransactionWithoutOneDoesNothing) {
  TMySQLConnection connection;
  EXPECT_NO_THROW(connection.Commit());
  EXPECT_NO_THROW(connection.Rollback());
  EXPECT_FALSE(connection.IsConnected());
  // Starting is different from ending: without a connection it has to fail, since a caller would
  // otherwise go on as if its changes were grouped.
  EXPECT_NE(ErrorOf([&] { connection.StartTransaction(); }), "(no error)");
}

TEST(MySQLDriver, TheFactoryMakesItForTheDriverName) {
  const auto connection = CreateDBConnection("mysql");
  EXPECT_NE(dynamic_cast<TMySQLConnection*>(connection.get()), nullptr);
}

namespace {

// A table whose columns each need special care: a reserved word, a name with a blank and a
// geometry type, next to a plain id. Model owns everything; the other pointers point into it and
// hold only as long as this object lives.
struct TMySQLRowModel {
  std::unique_ptr<TVELDataDictionary> Model;
  TVELEntity* Table = nullptr;
  TVELAttribute *Order = nullptr, *MyCol = nullptr, *Id = nullptr, *Shape = nullptr;

  TMySQLRowModel() {
    // This scope ends when the constructor returns, so a test that goes on to use the targets
    // opens one of its own.
    TShippedTargetsScope scope;
    Model = std::make_unique<TVELDataDictionary>();
    Model->SetTargetDBMS("mysql8");
    Table = AddNamedEntity(*Model, "T");
    Order = AddTypedAttribute(*Table, "order", "INT");
    MyCol = AddTypedAttribute(*Table, "my col", "VARCHAR");
    Id = AddTypedAttribute(*Table, "id", "INT");
    Shape = AddTypedAttribute(*Table, "g", "GEOMETRY");
  }
};

}  // namespace

TEST(MySQLDriver, RowStatementsQuoteReservedAndBlankNamesAndWrapGeometry) {
  TMySQLRowModel m;
  TShippedTargetsScope scope;
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  TDBQuery& query = *connection.Query;
  // A parameter name cannot hold a blank, so the one in "my col" becomes _DS_ in :my_DS_col, while
  // the column itself keeps its blank inside back quotes. The reserved word needs quotes as a
  // column but not as a parameter.
  EXPECT_EQ(query.BuildInsertSQL(*m.Table, {m.Order, m.MyCol, m.Id}),
            "INSERT INTO `T` (`order`,`my col`,`id`) VALUES (:order,:my_DS_col,:id)");
  EXPECT_EQ(query.BuildInsertSQL(*m.Table, {m.Shape}), "INSERT INTO `T` (`g`) VALUES (GeomFromText(:g))");
  // The lists are the columns to set, the columns that find the row, and those of the latter whose
  // old value is null. As id is in the last list, it is tested with IS NULL and gets no parameter,
  // because "= NULL" matches no row. The geometry conversion is needed in the condition as well as
  // in SET.
  EXPECT_EQ(query.BuildUpdateSQL(*m.Table, {m.Shape}, {m.Shape, m.Id}, {m.Id}),
            "UPDATE `T` SET `g` = GeomFromText(:g) WHERE `g` = GeomFromText(:g) AND `id` IS NULL");
  // The conditions do not simply follow the list passed in: id comes first there, yet `order` is
  // tested first.
  EXPECT_EQ(query.BuildDeleteSQL(*m.Table, {m.Id, m.Order}, {}),
            "DELETE FROM `T` WHERE `order` = :order AND `id` = :id");
}

// ---- the key hooks of the script generator

namespace {

// Holds the same table in two states that differ in their primary key, so that a test needs to
// name just the key columns.
struct TMySQLKeyModels {
  std::unique_ptr<TVELDataDictionary> Before, Now;

  // "T" (a, id) with the given key columns before and now.
  TMySQLKeyModels(const std::vector<std::string>& keyBefore, const std::vector<std::string>& keyNow,
                  bool autoNumber = true)
      : Before(AutoNumberKeyModel("mysql8", keyBefore, autoNumber)),
        Now(AutoNumberKeyModel("mysql8", keyNow, autoNumber)) {}

  std::string Alter() const {
    // The wanted state is passed first and the old one second; swapped, the script would lead from
    // the new key back to the old one.
    const TAlterScript alter = GenerateAlterScriptFor(*Now, *Before, "mysql8");
    EXPECT_EQ(alter.Errors, 0);
    return Joined(alter.Script);
  }
};

// A missing part is reported together with the whole script, but the test runs on with npos, the
// largest possible value, so order checks that use it may fail as well.
std::size_t PositionOf(const std::string& script, const std::string& part) {
  const std::size_t at = script.find(part);
  EXPECT_NE(at, std::string::npos) << part << "\n" << script;
  return at;
}

}  // namespace

// MySQL demands that an AUTO_INCREMENT column belongs to a key, so the primary key cannot be
// dropped while id still has the attribute. The script therefore takes the attribute away, drops
// the key, adds the new one and only then gives the attribute back.
TEST(MySQLRestructure, AKeyChangeReleasesTheAutoIncrementColumnAndGivesItBack) {
  // The auto-numbered column is the second of the key.
  const std::string script = TMySQLKeyModels({"a", "id"}, {"id"}).Alter();
  const std::size_t comment = PositionOf(script, "Remove autoinc for PK drop");
  // The semicolon right after NOT NULL matters: it keeps this search from matching the later
  // statement, which goes on with AUTO_INCREMENT.
  const std::size_t without = PositionOf(script, "MODIFY COLUMN `id` INT NOT NULL;");
  const std::size_t drop = PositionOf(script, "DROP PRIMARY KEY");
  const std::size_t add = PositionOf(script, "ADD PRIMARY KEY (`id`)");
  const std::size_t with = PositionOf(script, "MODIFY COLUMN `id` INT NOT NULL AUTO_INCREMENT;");
  EXPECT_LT(comment, without);
  EXPECT_LT(without, drop);
  EXPECT_LT(drop, add);
  EXPECT_LT(add, with);
}

TEST(MySQLRestructure, KeysWithoutAnAutoNumberedColumnAreLeftAlone) {
  struct Case {
    const char* name;
    TMySQLKeyModels models;
  };
  // In the first case id leaves the key but is not auto-numbered. In the second it is
  // auto-numbered, but the dropped key consists of a alone. Neither drop touches an auto-numbered
  // key column, so no MODIFY COLUMN may appear.
  const Case cases[] = {
      {"no auto-number column", TMySQLKeyModels({"a", "id"}, {"a"}, false)},
      {"auto-number column outside the key", TMySQLKeyModels({"a"}, {}, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = c.models.Alter();
    EXPECT_EQ(script.find("Remove autoinc"), std::string::npos) << script;
    EXPECT_EQ(script.find("MODIFY COLUMN"), std::string::npos) << script;
  }
}

TEST(MySQLRestructure, TheHooksAnswerOnlyForADefinedKeyWithAnAutoNumberedColumn) {
  // Before has no key at all and Now has the key (a, id), which gives one table for each answer of
  // the lookup.
  TMySQLKeyModels models({}, {"a", "id"});
  TVELEntity* empty = models.Before->FindEntity("T");
  TVELEntity* keyed = models.Now->FindEntity("T");
  EXPECT_EQ(MySQLAutoIncrementColumn(*empty), nullptr);
  // The lookup has to go through the whole key, as id is its second column.
  EXPECT_EQ(MySQLAutoIncrementColumn(*keyed), keyed->Attributes.FindByName("id"));

  TShippedTargetsScope scope;
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  connection.Restructure->ScriptMode = true;
  // With no key to release the hook answers false and, as the next check shows, leaves nothing in
  // the script.
  EXPECT_FALSE(connection.Restructure->BeforeDropPrimaryKey(*empty));
  EXPECT_TRUE(connection.Restructure->Script.empty());
}

// ---- the texts of the catalogue

TEST(MySQLCatalogueTexts, ForeignKeyLinesReadPieceByPiece) {
  // The readers take their piece off the front of the string they are given, so a caller can go
  // through a foreign key line by calling them in turn on the same text.
  std::string text = "`fk_c` FOREIGN KEY (`p_id`, `q`) REFERENCES `p` (`id`,`q`) ON DELETE CASCADE";
  EXPECT_EQ(MySQLReadQuotedName(text), "fk_c");
  EXPECT_EQ(text, " FOREIGN KEY (`p_id`, `q`) REFERENCES `p` (`id`,`q`) ON DELETE CASCADE");
  std::string unquoted = "fk FOREIGN";
  // Text that does not begin with a back quote gives an empty name and stays untouched, so the
  // caller loses nothing by trying.
  EXPECT_EQ(MySQLReadQuotedName(unquoted), "");
  EXPECT_EQ(unquoted, "fk FOREIGN");

  std::string list = "(`p_id`, `q`) REFERENCES";
  TStringList names;
  MySQLReadNameList(list, names);
  EXPECT_EQ(names, (TStringList{"p_id", "q"}));
  // The list is consumed with both parentheses; the trim makes the check independent of blanks
  // left in front of the next word.
  EXPECT_EQ(TrimBlanksAndBreaks(list), "REFERENCES");

  struct Case {
    const char* text;
    TVELReferentialAction code;
  };
  // Words match in any case. NO ACTION counts as Restrict, which is how InnoDB treats it, and an
  // unknown word ends there too instead of failing.
  for (const Case& c : {Case{"RESTRICT", TVELReferentialAction::Restrict}, Case{"cascade", TVELReferentialAction::Cascade},
                        Case{"SET NULL", TVELReferentialAction::SetNull},
                        Case{"NO ACTION", TVELReferentialAction::Restrict},
                        Case{"SET DEFAULT", TVELReferentialAction::SetDefault},
                        Case{"whatever", TVELReferentialAction::Restrict}}) {
    std::string t = c.text;
    EXPECT_EQ(MySQLReadReferentialAction(t), c.code) << c.text;
  }
}

// The server's text after the name is the view's: literals that hold
// commas and keywords, line breaks and the case of each word stay as read.
TEST(MySQLCatalogueTexts, ViewCodeKeepsTheServersTextAndDropsTheDefinerAndDefaults) {
  struct Case {
    const char* created;
    const char* code;
  };
  // ALGORITHM=UNDEFINED and SQL SECURITY DEFINER are defaults and disappear, while MERGE and
  // INVOKER change the view's behaviour and stay. The definer goes in both cases, even when its
  // name holds a blank. The view's name becomes a placeholder, including one with a doubled back
  // quote, and text that creates no view comes back unchanged.
  for (const Case& c : {
           Case{"CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW `v1` AS "
                "select `p`.`id` AS `id`,`p`.`name` AS `name`,'a, b and c' AS `tag` from `p` "
                "where `p`.`name` <> ' FROM x' or `p`.`id` > 0",
                "CREATE VIEW %viewname% AS select `p`.`id` AS `id`,`p`.`name` AS `name`,'a, b and c' AS `tag` "
                "from `p` where `p`.`name` <> ' FROM x' or `p`.`id` > 0"},
           Case{"CREATE ALGORITHM=MERGE DEFINER=`my user`@`%` SQL SECURITY INVOKER VIEW `v``2` AS select 1 AS `a`\n"
                "union select 2 AS `2` WITH CASCADED CHECK OPTION",
                "CREATE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW %viewname% AS select 1 AS `a`\n"
                "union select 2 AS `2` WITH CASCADED CHECK OPTION"},
           Case{"CREATE VIEW `v` AS select 1 AS `1`", "CREATE VIEW %viewname% AS select 1 AS `1`"},
           Case{"not a view", "not a view"},
       })
    EXPECT_EQ(MySQLViewCode(c.created), c.code) << c.created;
}

// The server keeps a trigger's statement as written: the name is made
// again quoted or bare as its author wrote it.
TEST(MySQLCatalogueTexts, TriggerCodeKeepsHowItsNameWasWritten) {
  struct Case {
    const char* created;
    const char* code;
  };
  // A bare name and a quoted one get different placeholders, and a name qualified with its
  // database stays as it is. Unlike the view reader, this one returns an empty text for a
  // statement that creates no trigger.
  for (const Case& c : {
           Case{"CREATE DEFINER=`root`@`localhost` TRIGGER Events_delete BEFORE DELETE ON Events\n"
                "FOR EACH ROW BEGIN\n  DELETE FROM x WHERE 1 = 0; \nEND",
                "CREATE TRIGGER %nonquotedsimpletriggername% BEFORE DELETE ON Events\n"
                "FOR EACH ROW BEGIN\n  DELETE FROM x WHERE 1 = 0; \nEND"},
           Case{"CREATE DEFINER=`a b`@`%` TRIGGER `t``x` AFTER INSERT ON `t` FOR EACH ROW SET @a = 1",
                "CREATE TRIGGER %triggername% AFTER INSERT ON `t` FOR EACH ROW SET @a = 1"},
           Case{"CREATE TRIGGER db.trg AFTER INSERT ON t FOR EACH ROW SET @a = 1",
                "CREATE TRIGGER db.trg AFTER INSERT ON t FOR EACH ROW SET @a = 1"},
           Case{"DROP TRIGGER t", ""},
       })
    EXPECT_EQ(MySQLTriggerCode(c.created), c.code) << c.created;
}

TEST(MySQLCatalogueTexts, PartitionClauseFollowsTheTableOptions) {
  struct Case {
    const char* created;
    const char* clause;
  };
  // The result starts after "PARTITION BY" and has its line breaks turned into CR LF. The second
  // case sits in a version comment, whose opening and closing marks must not get into the clause.
  // In the last one a quoted parenthesis and a table comment that mentions PARTITION BY must not
  // be mistaken for the end of the columns or for a real clause.
  for (const Case& c : {
           Case{"CREATE TABLE `pt` (\n  `id` int(11) DEFAULT NULL\n) ENGINE=InnoDB DEFAULT CHARSET=latin1\n"
                " PARTITION BY HASH (`id`)\nPARTITIONS 4",
                "HASH (`id`)\r\nPARTITIONS 4"},
           Case{"CREATE TABLE `pt` (\n  `y` int NOT NULL\n) ENGINE=InnoDB\n/*!50100 PARTITION BY RANGE (`y`)\n"
                "(PARTITION p0 VALUES LESS THAN (2000) ENGINE = InnoDB,\n PARTITION p1 VALUES LESS THAN MAXVALUE "
                "ENGINE = InnoDB) */",
                "RANGE (`y`)\r\n(PARTITION p0 VALUES LESS THAN (2000) ENGINE = InnoDB,\r\n PARTITION p1 VALUES "
                "LESS THAN MAXVALUE ENGINE = InnoDB)"},
           Case{"CREATE TABLE `t` (\n  `id` int(11) DEFAULT NULL\n) ENGINE=InnoDB", ""},
           Case{"CREATE TABLE `t` (\n  `note` varchar(9) DEFAULT ')'\n) ENGINE=InnoDB COMMENT='PARTITION BY x'", ""},
       })
    EXPECT_EQ(MySQLPartitionClause(c.created), c.clause) << c.created;
}

TEST(MySQLCatalogueTexts, RoutineCodeKeepsParametersAndBody) {
  // The flag tells a procedure (true) from a function (false). The parameter list is copied as it
  // stands, and a CR LF is put between it and what follows, while later line breaks stay as the
  // server sent them.
  EXPECT_EQ(MySQLRoutineCode("CREATE DEFINER=`tester`@`127.0.0.1` PROCEDURE `pr1`(IN a INT)\nSELECT a", true),
            "CREATE PROCEDURE %procname%(IN a INT)\r\nSELECT a");
  // The parentheses inside the quoted name must not be taken for the parameter list, which is the
  // empty pair after the closing back quote.
  EXPECT_EQ(MySQLRoutineCode("CREATE DEFINER=`x`@`%` PROCEDURE `p()x`()\nBEGIN SELECT 1; END", true),
            "CREATE PROCEDURE %procname%()\r\nBEGIN SELECT 1; END");
  // For a function the part after the parameters begins with RETURNS and is kept, as the return
  // type belongs to the code. The name's placeholder is the same as for procedures.
  EXPECT_EQ(MySQLRoutineCode("CREATE FUNCTION `now_id`() RETURNS int\nRETURN 1", false),
            "CREATE FUNCTION %procname%()\r\nRETURNS int\nRETURN 1");
  EXPECT_EQ(MySQLRoutineCode("CREATE FUNCTION `f`(x INT) RETURNS int(11)\n    DETERMINISTIC\nRETURN x", false),
            "CREATE FUNCTION %procname%(x INT)\r\nRETURNS int(11)\n    DETERMINISTIC\nRETURN x");
}
