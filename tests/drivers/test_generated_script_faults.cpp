// Create scripts a server refuses, one case per target where the fault
// showed: what a model imported from a live catalogue holds must come out
// as text the same engine reads back.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zConstraint.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "generation/zComparisonScripts.h"
#include "generation/zDBRestructure.h"
#include "generation/zModelScripts.h"
#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "zCorpusSources.h"
#include "zModelTestSupport.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

namespace {

// A model built on one of the shipped targets, every object selected.
std::unique_ptr<TVELDataDictionary> ModelOnShippedTarget(const char* target, void (*build)(TVELDataDictionary&)) {
  TShippedTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS(target);
  build(*model);
  model->SelectAllObjects();
  return model;
}

struct TGeneratedScriptCase {
  const char* What;
  const char* Target;
  // Builds the model on the target (shipped definitions in scope).
  void (*Build)(TVELDataDictionary& model);
  const char* Written;     // the script holds this
  const char* NotWritten;  // and not this ("" for nothing)
};

void EnumWithBareLabels(TVELDataDictionary& model) {
  auto* mood = AddTopObject<TVELDomain>(model, "mood", "public");
  mood->DataType->SetPropertyValue("DataType", "ENUM");
  mood->DataType->SetItems("sad,ok,it's fine");
}

void EnumWithQuotedLabels(TVELDataDictionary& model) {
  auto* mood = AddTopObject<TVELDomain>(model, "mood", "public");
  mood->DataType->SetPropertyValue("DataType", "ENUM");
  mood->DataType->SetItems("'sad','ok'");
}

void TriggerOnSchemaTable(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "t");
  table->Schema = "s";
  AddTypedAttribute(*table, "a", "INTEGER");
  auto* trigger = table->AddChild<TVELTrigger>(false);
  trigger->Name = "t_check";
  trigger->Code = "CREATE TRIGGER %triggername% BEFORE INSERT ON s.t FOR EACH ROW EXECUTE FUNCTION f()";
}

void TriggerOnSchemaTableOracle(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "T");
  table->Schema = "S";
  AddTypedAttribute(*table, "A", "INTEGER");
  auto* trigger = table->AddChild<TVELTrigger>(false);
  trigger->Name = "T_CHECK";
  trigger->Code = "CREATE TRIGGER %triggername% BEFORE INSERT ON S.T FOR EACH ROW BEGIN NULL; END;";
}

// A column of a domain with a check takes the check with the domain.
void ColumnOfCheckedDomain(TVELDataDictionary& model) {
  auto* flag = AddTopObject<TVELDomain>(model, "FLAG");
  flag->DataType->SetPropertyValue("DataType", "SMALLINT");
  flag->SetCheckConstraint("VALUE IN (0, 1)");
  TVELEntity* table = AddNamedEntity(model, "T");
  TVELAttribute* active = AddTypedAttribute(*table, "ACTIVE", "SMALLINT");
  active->SetDomainID(flag->ID);
  active->ApplyDomain();
}

// Objects in schemas of their own, and one in the schema every database has.
void ObjectsInSchemas(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "orders");
  table->Schema = "sales";
  AddTypedAttribute(*table, "id", "INTEGER");
  AddTopObject<TVELSequence>(model, "ticket", "audit");
  AddTypedAttribute(*AddTopObject<TVELEntity>(model, "plain", "public"), "id", "INTEGER");
}

void ColumnWithADot(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "t");
  AddTypedAttribute(*table, "a.b", "INTEGER");
  auto* index = table->AddChild<TVELIndex>(false);
  index->UseNameTemplate = false;
  index->Name = "t_ab";
  index->AddColumn(table->GetAttribute(0), "");
  // An expression is no name: it stays as written, dots and all.
  auto* byExpression = table->AddChild<TVELIndex>(false);
  byExpression->UseNameTemplate = false;
  byExpression->Name = "t_abs";
  byExpression->AddColumn(nullptr, "abs(t.\"a.b\")");
}

// The column's own default wins over the one its domain gives.
void ColumnOverridingItsDomainsDefault(TVELDataDictionary& model) {
  auto* level = AddTopObject<TVELDomain>(model, "level");
  level->DataType->SetPropertyValue("DataType", "INTEGER");
  level->SetDefaultValue("0");
  TVELEntity* table = AddNamedEntity(model, "t");
  TVELAttribute* column = AddTypedAttribute(*table, "lvl", "INTEGER");
  column->SetDomainID(level->ID);
  column->ApplyDomain();
  column->SetDefaultValue("5");
}

void TextColumnInUtf8(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "T");
  TVELAttribute* name = AddTypedAttribute(*table, "NAME", "VARCHAR");
  name->DataType->SetPropertyValue("Length", "20");
  name->DataType->SetPropertyValue("CharacterSet", "UTF8");
}

// Fractional seconds where a column has them, none written where it has not.
void ColumnsWithFractionalSeconds(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "t");
  AddTypedAttribute(*table, "stamped", "TIMESTAMP")->DataType->SetPropertyValue("Length", "3");
  AddTypedAttribute(*table, "at", "DATETIME")->DataType->SetPropertyValue("Length", "6");
  AddTypedAttribute(*table, "plain", "DATETIME");
}

// A body holding semicolons, which the command-line client would cut there.
void TriggerWithACompoundBody(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "t");
  AddTypedAttribute(*table, "a", "INT");
  auto* trigger = table->AddChild<TVELTrigger>(false);
  trigger->Name = "t_bi";
  trigger->Code = "CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n  SET NEW.a = 1;\nEND";
}

// Line breaks inside literals and bodies are part of the value: a LF read
// must not come out as CR LF.
void LineBreaksInsideTexts(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "t");
  AddTypedAttribute(*table, "a", "INTEGER");
  auto* view = AddTopObject<TVELView>(model, "v");
  view->Code = "CREATE VIEW v AS SELECT 'one\ntwo' AS x FROM t";
  auto* routine = AddTopObject<TVELProcedure>(model, "f");
  routine->Code = "CREATE FUNCTION f() RETURNS text AS $$\nSELECT 'a\nb'\n$$ LANGUAGE sql";
}

// Seed 0 and no minimum: a sequence made without START WITH.
void SequenceWithoutAStart(TVELDataDictionary& model) { AddTopObject<TVELSequence>(model, "ticket")->Seed = 0; }

// A BLOB holding a character set holds text; one without holds bytes.
void TextAndBinaryBlobs(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "T");
  AddTypedAttribute(*table, "NOTE", "BLOB")->DataType->SetCharacterSet("UTF8");
  AddTypedAttribute(*table, "DATA", "BLOB");
}

void ColumnsWithCharacterSets(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "Tags");
  TVELAttribute* name = AddTypedAttribute(*table, "Name", "VARCHAR");
  name->DataType->SetLength("64");
  name->DataType->SetCharacterSet("latin1");
  name->Collate = "latin1_bin";
  AddTypedAttribute(*table, "Note", "TEXT")->DataType->SetCharacterSet("utf8mb4");
  AddTypedAttribute(*table, "Plain", "VARCHAR")->DataType->SetLength("10");
}

// An identity over a whole-number DECIMAL, as numeric(19,0) IDENTITY reads.
void WholeDecimalIdentity(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "log");
  auto& type = *AddTypedAttribute(*table, "nr", "DECIMAL")->DataType;
  type.SetLength("19");
  type.SetAutoNumber(true);
  type.SetSeed(1);
  type.SetIncrement(1);
}

// An apostrophe is part of a name: "q'ty" is not "qty".
void NamesWithAnApostrophe(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "o'k");
  TVELAttribute* column = AddTypedAttribute(*table, "q'ty", "INTEGER");
  auto* index = table->AddChild<TVELIndex>(false);
  index->UseNameTemplate = false;
  index->Name = "i'x";
  index->AddColumn(column, "");
}

// Auto-numbering on a DECIMAL with a scale, which SQL Server cannot number.
void DecimalIdentityWithAScale(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "log");
  auto& type = *AddTypedAttribute(*table, "nr", "DECIMAL")->DataType;
  type.SetLength("10");
  type.SetPrecision(2);
  type.SetAutoNumber(true);
  type.SetSeed(1);
  type.SetIncrement(1);
}

// A routine of its own schema names that schema's objects without it.
void RoutinesInSchemas(TVELDataDictionary& model) {
  AddTopObject<TVELProcedure>(model, "total", "app")->Code =
      "CREATE FUNCTION app.total() RETURNS bigint AS $$ SELECT count(*) FROM orders $$ LANGUAGE sql";
  AddTopObject<TVELProcedure>(model, "plain", "public")->Code =
      "CREATE FUNCTION plain() RETURNS bigint AS $$ SELECT 1 $$ LANGUAGE sql";
}

void CommentedNamesWithAnApostrophe(TVELDataDictionary& model) {
  TVELEntity* table = AddNamedEntity(model, "o'k");
  AddTypedAttribute(*table, "q'ty", "INT")->Comment = "it's";
}

const TGeneratedScriptCase kCases[] = {
    {"an apostrophe stays in a name a literal holds", "mssqlserver2016", CommentedNamesWithAnApostrophe,
     "N'it''s', N'SCHEMA', N'dbo', N'TABLE', N'o''k', N'COLUMN', N'q''ty'", "N'ok'"},
    {"a routine is made with its schema on the search path", "postgresql9", RoutinesInSchemas,
     "SET search_path TO \"app\", \"public\";\r\n\r\nCREATE FUNCTION app.total() RETURNS bigint AS $$ SELECT "
     "count(*) FROM orders $$ LANGUAGE sql;\r\n\r\nRESET search_path;",
     "CREATE FUNCTION plain() RETURNS bigint AS $$ SELECT 1 $$ LANGUAGE sql;\r\n\r\nRESET"},
    {"an apostrophe stays in a table's name", "postgresql9", NamesWithAnApostrophe,
     "CREATE TABLE \"o'k\"\r\n(\r\n  \"q'ty\" INTEGER", "\"qty\""},
    {"an apostrophe stays in an index's names", "postgresql9", NamesWithAnApostrophe,
     "CREATE INDEX \"i'x\" ON \"o'k\" (\"q'ty\");", "\"ix\""},
    {"an apostrophe stays in an index's names", "mysql8", NamesWithAnApostrophe,
     "CREATE INDEX `i'x` ON `o'k` (`q'ty`);", "`qty`"},
    {"an apostrophe stays in an index's names", "sqlite3", NamesWithAnApostrophe,
     "CREATE INDEX \"i'x\" ON \"o'k\" (\"q'ty\");", "\"qty\""},
    {"an apostrophe stays in an index's names", "firebird3", NamesWithAnApostrophe,
     "CREATE INDEX \"i'x\" ON \"o'k\" (\"q'ty\");", "\"qty\""},
    {"an apostrophe stays in an index's names", "mssqlserver2016", NamesWithAnApostrophe,
     "CREATE INDEX [i'x] ON [o'k] ([q'ty])", "[qty]"},
    {"an apostrophe stays in an index's names", "oracle11", NamesWithAnApostrophe,
     "CREATE INDEX \"i'x\" ON \"o'k\" (\"q'ty\");", "\"qty\""},
    {"a character set is named once", "firebird3", TextColumnInUtf8, "VARCHAR(20) CHARACTER SET UTF8",
     "CHARACTER SET CHARACTER SET"},
    {"a character set is named once", "interbase2020", TextColumnInUtf8, "VARCHAR(20) CHARACTER SET UTF8",
     "CHARACTER SET CHARACTER SET"},
    // Firebird 3 makes a BLOB that names a character set a text BLOB.
    {"a BLOB with a character set is a text BLOB", "firebird3", TextAndBinaryBlobs,
     "\"NOTE\" BLOB CHARACTER SET UTF8", "\"DATA\" BLOB SUB_TYPE"},
    {"a BLOB with a character set is a text BLOB", "interbase2020", TextAndBinaryBlobs,
     "\"NOTE\" BLOB SUB_TYPE TEXT CHARACTER SET UTF8", "\"DATA\" BLOB SUB_TYPE"},
    {"a column keeps its character set beside its collation", "mysql8", ColumnsWithCharacterSets,
     "`Name` VARCHAR(64) CHARACTER SET latin1", ""},
    {"a column keeps its character set without a collation", "mysql8", ColumnsWithCharacterSets,
     "`Note` TEXT CHARACTER SET utf8mb4", "`Plain` VARCHAR(10) CHARACTER"},
    {"a whole-number DECIMAL keeps its IDENTITY", "mssqlserver2016", WholeDecimalIdentity, "IDENTITY(1,1)", ""},
    {"a whole-number DECIMAL keeps its IDENTITY", "mssqlserver2005", WholeDecimalIdentity, "IDENTITY(1,1)", ""},
    {"fractional seconds are part of the type", "mysql8", ColumnsWithFractionalSeconds,
     "`stamped` TIMESTAMP(3),\r\n  `at` DATETIME(6),\r\n  `plain` DATETIME", "`plain` DATETIME("},
    {"a compound body stands between DELIMITER lines", "mysql8", TriggerWithACompoundBody,
     "DELIMITER //\r\nCREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n  SET NEW.a = 1;\nEND\r\n//\r\n"
     "DELIMITER ;",
     "END;"},
    {"a line break in a view's literal stays as read", "postgresql9", LineBreaksInsideTexts, "'one\ntwo'",
     "'one\r\ntwo'"},
    {"a line break in a routine body stays as read", "postgresql9", LineBreaksInsideTexts,
     "$$\nSELECT 'a\nb'\n$$", "\r\nSELECT 'a"},
    {"a line break in a view's literal stays as read", "mysql8", LineBreaksInsideTexts, "'one\ntwo'",
     "'one\r\ntwo'"},
    {"a line break in a view's literal stays as read", "firebird3", LineBreaksInsideTexts, "'one\ntwo'",
     "'one\r\ntwo'"},
    {"a line break in a view's literal stays as read", "mssqlserver2016", LineBreaksInsideTexts, "'one\ntwo'",
     "'one\r\ntwo'"},
    {"a line break in a view's literal stays as read", "oracle11", LineBreaksInsideTexts, "'one\ntwo'",
     "'one\r\ntwo'"},
    {"a sequence without a start gets no invented minimum", "postgresql9", SequenceWithoutAStart,
     "CREATE SEQUENCE \"ticket\" INCREMENT BY 1;", "MINVALUE"},
    {"a model's schemas are made before their objects", "postgresql9", ObjectsInSchemas,
     "CREATE SCHEMA IF NOT EXISTS \"audit\";\r\n\r\nCREATE SCHEMA IF NOT EXISTS \"sales\";", "SCHEMA IF NOT EXISTS \"public\""},
    {"a column a.b is one name", "postgresql9", ColumnWithADot, "(\"a.b\")", "\"a\".\"b\""},
    {"a column a.b is one name in the table", "postgresql9", ColumnWithADot, "\"a.b\" INTEGER", ""},
    {"an index expression is written as it stands", "postgresql9", ColumnWithADot, "(abs(t.\"a.b\"))", ""},
    {"a column's default overrides its domain's", "postgresql9", ColumnOverridingItsDomainsDefault,
     "\"lvl\" \"level\" DEFAULT 5", ""},
    {"a domain's check stays on the domain", "firebird3", ColumnOfCheckedDomain, "\"ACTIVE\" \"FLAG\"",
     "CHECK (\"ACTIVE\""},
    {"a domain's check stays on the domain", "postgresql9", ColumnOfCheckedDomain, "\"ACTIVE\" \"FLAG\"",
     "CHECK (\"ACTIVE\""},
    {"bare enum labels become literals", "postgresql9", EnumWithBareLabels,
     "AS ENUM ('sad','ok','it''s fine')", "(sad,"},
    {"quoted enum labels stay as written", "postgresql9", EnumWithQuotedLabels, "AS ENUM ('sad','ok')", "''sad"},
    {"a trigger takes its table's schema without naming it", "postgresql9", TriggerOnSchemaTable,
     "CREATE TRIGGER \"t_check\" BEFORE INSERT", "\"s\".\"t_check\""},
    {"a trigger name keeps its schema where the server takes one", "oracle11", TriggerOnSchemaTableOracle,
     "CREATE TRIGGER \"S\".\"T_CHECK\" BEFORE INSERT", ""},
};

}  // namespace

TEST(GeneratedScriptFaults, EachTargetWritesWhatItsServerReads) {
  for (const TGeneratedScriptCase& c : kCases) {
    const std::unique_ptr<TVELDataDictionary> model = ModelOnShippedTarget(c.Target, c.Build);
    const TScripts scripts = GenerateScripts(*model, c.Target);
    const std::string script = Joined(scripts.Create);
    EXPECT_EQ(scripts.CreateErrors, 0) << c.What << "\n" << script;
    EXPECT_NE(script.find(c.Written), std::string::npos) << c.What << "\n" << script;
    if (*c.NotWritten != '\0') EXPECT_EQ(script.find(c.NotWritten), std::string::npos) << c.What << "\n" << script;
  }
}

namespace {

// Views made in the order a catalogue lists them: by name, each reading the next.
void AddViewChain(TVELDataDictionary& model, const std::vector<std::pair<std::string, std::string>>& views) {
  TVELEntity* table = AddNamedEntity(model, "t");
  AddTypedAttribute(*table, "a", "INTEGER");
  for (const auto& [name, reads] : views) {
    auto* view = AddTopObject<TVELView>(model, name);
    view->Code = "CREATE VIEW " + name + " AS SELECT a FROM " + reads;
  }
}

struct TOrderRun {
  std::string Script;
  std::string Log;
};

TOrderRun CreateScript(TVELDataDictionary& model, const std::string& target) {
  TShippedTargetsScope scope;
  auto engine = TargetEngine(target);
  engine->Restructure->GenerateCreateScript(&model, true);
  return {Joined(engine->Restructure->Script), JoinLines(engine->Restructure->Lines, false)};
}

}  // namespace

TEST(GeneratedScriptFaults, ViewsComeAfterTheViewsTheyRead) {
  for (const char* target : {"postgresql9", "mysql8", "sqlite3", "firebird3", "oracle11", "mssqlserver2016"}) {
    std::unique_ptr<TVELDataDictionary> model;
    {
      TShippedTargetsScope scope;
      model = std::make_unique<TVELDataDictionary>();
      model->SetTargetDBMS(target);
      // v_a reads v_c, which reads "v_b", which reads the table; a word in a
      // literal or a comment is no reference.
      AddViewChain(*model, {{"v_a", "v_c"}, {"v_b", "t -- v_c\n WHERE 'v_a' <> ''"}, {"v_c", "\"v_b\""}});
      model->SelectAllObjects();
    }
    const TOrderRun run = CreateScript(*model, target);
    const std::size_t a = run.Script.find("CREATE VIEW v_a"), b = run.Script.find("CREATE VIEW v_b"),
                      c = run.Script.find("CREATE VIEW v_c");
    ASSERT_NE(a, std::string::npos) << target << run.Script;
    EXPECT_LT(b, c) << target << run.Script;
    EXPECT_LT(c, a) << target << run.Script;
    EXPECT_EQ(run.Log.find("cycle"), std::string::npos) << target << run.Log;
  }
}

// v_total calls a function, which the model lists after it; f_latest reads
// v_base. Each comes after what it names, under its section's title.
TEST(GeneratedScriptFaults, ViewsAndRoutinesComeAfterWhatTheyRead) {
  for (const char* target : {"postgresql9", "mysql8", "firebird3", "oracle11", "mssqlserver2016"}) {
    std::unique_ptr<TVELDataDictionary> model;
    {
      TShippedTargetsScope scope;
      model = std::make_unique<TVELDataDictionary>();
      model->SetTargetDBMS(target);
      AddViewChain(*model, {{"v_base", "t"}});
      AddTopObject<TVELView>(*model, "v_total")->Code = "CREATE VIEW v_total AS SELECT f_double(a) AS d FROM t";
      AddTopObject<TVELProcedure>(*model, "f_double")->Code =
          "CREATE FUNCTION f_double(x INTEGER) RETURNS INTEGER AS $$ SELECT x * 2 $$ LANGUAGE sql";
      AddTopObject<TVELProcedure>(*model, "f_latest")->Code =
          "CREATE FUNCTION f_latest() RETURNS INTEGER AS $$ SELECT max(a) FROM v_base $$ LANGUAGE sql";
      model->SelectAllObjects();
    }
    const TOrderRun run = CreateScript(*model, target);
    const std::size_t base = run.Script.find("CREATE VIEW v_base"), total = run.Script.find("CREATE VIEW v_total"),
                      twice = run.Script.find("CREATE FUNCTION f_double"),
                      latest = run.Script.find("CREATE FUNCTION f_latest");
    ASSERT_NE(total, std::string::npos) << target << run.Script;
    ASSERT_NE(twice, std::string::npos) << target << run.Script;
    EXPECT_LT(base, latest) << target << run.Script;
    EXPECT_LT(twice, total) << target << run.Script;
    EXPECT_EQ(run.Log.find("cycle"), std::string::npos) << target << run.Log;
  }
}

// The drop script walks the create order backwards: a view or routine goes
// before what its code names (a server that keeps those links refuses to
// drop an object still in use), the rest in model order.
TEST(GeneratedScriptFaults, ViewsAndRoutinesAreDroppedBeforeWhatTheyRead) {
  for (const char* target : {"postgresql9", "firebird3", "oracle11"}) {
    std::unique_ptr<TVELDataDictionary> model;
    {
      TShippedTargetsScope scope;
      model = std::make_unique<TVELDataDictionary>();
      model->SetTargetDBMS(target);
      AddViewChain(*model, {{"v_a", "v_c"}, {"v_b", "t"}, {"v_c", "v_b"}, {"v_d", "t"}});
      AddTopObject<TVELView>(*model, "v_total")->Code = "CREATE VIEW v_total AS SELECT f_double(a) AS d FROM t";
      AddTopObject<TVELProcedure>(*model, "f_double")->Code =
          "CREATE FUNCTION f_double(x INTEGER) RETURNS INTEGER AS $$ SELECT x * 2 $$ LANGUAGE sql";
      model->SelectAllObjects();
    }
    TShippedTargetsScope scope;
    auto engine = TargetEngine(target);
    engine->Restructure->GenerateDropScript(model.get());
    const std::string script = Joined(engine->Restructure->Script);
    // Where the drop statement names it: the name followed by ";" or its
    // arguments, not a comment. A routine the view calls bare is dropped by
    // its bare name where the server folds bare names.
    const auto at = [&](const char* name) {
      std::size_t found = std::string::npos;
      for (const std::string& written : {std::string("\"") + name + "\"", std::string(" ") + name}) {
        found = script.find(written);
        while (found != std::string::npos && script[found + written.size()] != ';' &&
               script[found + written.size()] != '(')
          found = script.find(written, found + 1);
        if (found != std::string::npos) break;
      }
      EXPECT_NE(found, std::string::npos) << target << " " << name << "\n" << script;
      return found;
    };
    const std::size_t a = at("v_a"), b = at("v_b"), c = at("v_c"), d = at("v_d"), total = at("v_total"),
                      twice = at("f_double");
    EXPECT_LT(a, c) << target << script;
    EXPECT_LT(c, b) << target << script;
    EXPECT_LT(b, d) << target << script;
    EXPECT_LT(total, twice) << target << script;
    EXPECT_EQ(JoinLines(engine->Restructure->Lines, false).find("cycle"), std::string::npos) << target;
  }
}

// Without a view that calls a routine, views and routines keep their two
// sections in that order, as scripts have always had them.
TEST(GeneratedScriptFaults, RoutinesThatReadViewsKeepTheirSection) {
  std::unique_ptr<TVELDataDictionary> model;
  {
    TShippedTargetsScope scope;
    model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("postgresql9");
    AddViewChain(*model, {{"v_base", "t"}});
    AddTopObject<TVELProcedure>(*model, "a_first")->Code =
        "CREATE FUNCTION a_first() RETURNS INTEGER AS $$ SELECT max(a) FROM v_base $$ LANGUAGE sql";
    model->SelectAllObjects();
  }
  const TOrderRun run = CreateScript(*model, "postgresql9");
  EXPECT_LT(run.Script.find("CREATE VIEW v_base"), run.Script.find("CREATE FUNCTION a_first")) << run.Script;
  EXPECT_EQ(CountOccurrences(run.Script, "Add views"), 1) << run.Script;
}

TEST(GeneratedScriptFaults, ViewsInACycleKeepModelOrderWithAWarning) {
  std::unique_ptr<TVELDataDictionary> model;
  {
    TShippedTargetsScope scope;
    model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("postgresql9");
    AddViewChain(*model, {{"v_a", "v_b"}, {"v_b", "v_a"}, {"v_c", "t"}});
    model->SelectAllObjects();
  }
  const TOrderRun run = CreateScript(*model, "postgresql9");
  EXPECT_LT(run.Script.find("CREATE VIEW v_c"), run.Script.find("CREATE VIEW v_a")) << run.Script;
  EXPECT_LT(run.Script.find("CREATE VIEW v_a"), run.Script.find("CREATE VIEW v_b")) << run.Script;
  EXPECT_NE(run.Log.find("cycle and are written in model order: v_a, v_b."), std::string::npos) << run.Log;
}

// A table whose child lost its key columns with a deleted parent: the index
// and the unique key over them are left with no columns.
TEST(GeneratedScriptFaults, AnIndexOrKeyWithoutColumnsIsAnErrorNotAStatement) {
  for (const char* target : {"postgresql9", "mysql8", "sqlite3", "firebird3", "oracle11", "mssqlserver2016"}) {
    std::unique_ptr<TVELDataDictionary> model;
    {
      TShippedTargetsScope scope;
      model = std::make_unique<TVELDataDictionary>();
      model->SetTargetDBMS(target);
      TVELEntity* table = AddNamedEntity(*model, "child");
      AddTypedAttribute(*table, "a", "INTEGER");
      auto* index = table->AddChild<TVELIndex>(false);
      index->UseNameTemplate = false;
      index->Name = "child_parent_idx";
      auto* key = table->AddChild<TVELConstraint>(false);
      key->Kind = TVELConstraintKind::Unique;
      key->Level = TVELConstraintLevel::TableConstraint;
      key->UseNameTemplate = false;
      key->Name = "child_parent_key";
      model->SelectAllObjects();
    }
    TShippedTargetsScope scope;
    auto engine = TargetEngine(target);
    EXPECT_FALSE(engine->Restructure->GenerateCreateScript(model.get(), true)) << target;
    const std::string script = Joined(engine->Restructure->Script), log = JoinLines(engine->Restructure->Lines, false);
    EXPECT_EQ(script.find("child_parent"), std::string::npos) << target << script;
    EXPECT_NE(log.find("Index \"child_parent_idx\" of table \"child\" has no columns"), std::string::npos)
        << target << log;
    EXPECT_NE(log.find("Unique constraint \"child_parent_key\" of table \"child\" has no columns"), std::string::npos)
        << target << log;
  }
}

// A check written for a server whose names take double quotes reads as a
// comparison of literals where double quotes are string quotes.
TEST(GeneratedScriptFaults, AChecksDoubleQuotesReadAsLiteralsGiveAWarning) {
  struct TCase {
    const char* Target;
    bool Warned;
  };
  for (const TCase& c : {TCase{"mysql8", true}, TCase{"postgresql9", false}, TCase{"sqlite3", false}}) {
    std::unique_ptr<TVELDataDictionary> model;
    {
      TShippedTargetsScope scope;
      model = std::make_unique<TVELDataDictionary>();
      model->SetTargetDBMS(c.Target);
      TVELEntity* table = AddNamedEntity(*model, "line");
      AddTypedAttribute(*table, "qty", "INTEGER")->SetCheckConstraint("\"qty\" > 0");
      AddTypedAttribute(*table, "price", "INTEGER")->SetCheckConstraint("price > 0");
      model->SelectAllObjects();
    }
    const TOrderRun run = CreateScript(*model, c.Target);
    EXPECT_EQ(run.Log.find("The check \"qty\" of table \"line\" quotes names with double quotes") != std::string::npos,
              c.Warned)
        << c.Target << run.Log;
    EXPECT_EQ(run.Log.find("\"price\""), std::string::npos) << c.Target << run.Log;
  }
}

// A column that goes takes with it each index it was the last column of; an
// index over other columns too keeps those.
TEST(GeneratedScriptFaults, AnIndexGoesWithItsLastColumn) {
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("postgresql9");
  TVELEntity* table = AddNamedEntity(model, "child");
  TVELAttribute* parentId = AddTypedAttribute(*table, "parent_id", "INTEGER");
  TVELAttribute* other = AddTypedAttribute(*table, "other", "INTEGER");
  const auto addIndex = [&](const char* name, std::initializer_list<TVELAttribute*> columns) {
    auto* index = table->AddChild<TVELIndex>(false);
    index->UseNameTemplate = false;
    index->Name = name;
    for (TVELAttribute* column : columns) index->AddColumn(column, "");
  };
  addIndex("by_parent", {parentId});
  addIndex("by_both", {parentId, other});
  table->Attributes.DeleteObject(parentId);
  ASSERT_EQ(table->Indexes.Count(), 1);
  EXPECT_EQ(table->Indexes.GetItem(0)->GetName(), "by_both");
  EXPECT_EQ(table->Indexes.GetItem(0)->Columns.Count(), 1);
}

// The create script, an object's preview and a comparison write a sequence
// by one rule: PostgreSQL and Oracle refuse START WITH 0 under their default
// minimum of 1 (or any minimum above 0), so seed 0 there leaves the start to
// the server.
TEST(GeneratedScriptFaults, EveryRoadWritesASequenceAlike) {
  struct TCase {
    const char* Target;
    int32_t Seed;
    const char* Min;
    const char* Written;
    const char* NotWritten;
  };
  const TCase cases[] = {
      {"postgresql9", 0, "", "CREATE SEQUENCE \"s\" INCREMENT BY 1;", "START WITH"},
      {"postgresql9", 0, "5", " MINVALUE 5;", "START WITH"},
      {"postgresql9", 0, "-5", " MINVALUE -5 START WITH 0", ""},
      {"oracle11", 0, "5", " MINVALUE 5", "START WITH"},
      {"postgresql9", 3, "", " START WITH 3", "MINVALUE"},
      {"firebird3", 0, "", "CREATE SEQUENCE \"s\" START WITH 0 INCREMENT BY 1;", ""},
      {"oracle11", 0, "", "CREATE SEQUENCE \"s\" INCREMENT BY 1 NOMINVALUE", "START WITH"},
      {"oracle11", 0, "NOMINVALUE", "CREATE SEQUENCE \"s\" INCREMENT BY 1 NOMINVALUE", "START WITH"},
      {"oracle11", 0, "-5", " START WITH 0 MINVALUE -5", ""},
      {"oracle11", 3, "", " START WITH 3 NOMINVALUE", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Target) + " " + std::to_string(c.Seed) + "/" + c.Min);
    TShippedTargetsScope scope;
    TVELDataDictionary model;
    model.SetTargetDBMS(c.Target);
    TVELSequence* sequence = AddTopObject<TVELSequence>(model, "s");
    sequence->Seed = c.Seed;
    sequence->MinValue = c.Min;
    model.SelectAllObjects();
    const std::string created = Joined(GenerateScripts(model, c.Target).Create);
    const std::string preview = GetCreateSQL(*sequence, model.DatabaseSettings.get());
    const std::string compared = TVELTemplateDDLSource().GetDDLText(*sequence);
    for (const std::string& text : {created, preview, compared}) {
      EXPECT_NE(text.find(c.Written), std::string::npos) << text;
      if (*c.NotWritten != '\0') EXPECT_EQ(text.find(c.NotWritten), std::string::npos) << text;
    }
    EXPECT_EQ(preview, compared);
  }
}

// SQL Server numbers only whole numbers: a DECIMAL with a scale is written
// without IDENTITY and named in a Warning; a whole-number one keeps it.
TEST(GeneratedScriptFaults, AnIdentityWithAScaleIsLeftOutWithAWarning) {
  struct TCase {
    const char* Target;
    void (*Build)(TVELDataDictionary& model);
    const char* Column;  // as the script holds it
    bool Warned;
  };
  const TCase cases[] = {
      {"mssqlserver2016", DecimalIdentityWithAScale, "[nr] DECIMAL(10,2)\r\n", true},
      {"mssqlserver2005", DecimalIdentityWithAScale, "[nr] DECIMAL(10,2)\r\n", true},
      {"mssqlserver2016", WholeDecimalIdentity, "[nr] DECIMAL(19) IDENTITY(1,1)", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    const std::unique_ptr<TVELDataDictionary> model = ModelOnShippedTarget(c.Target, c.Build);
    const TOrderRun run = CreateScript(*model, c.Target);
    EXPECT_NE(run.Script.find(c.Column), std::string::npos) << run.Script;
    EXPECT_EQ(run.Log.find("The column \"log.nr\" is auto-numbered with a scale of 2") != std::string::npos, c.Warned)
        << run.Log;
    // The model keeps its auto-numbering: only the statement goes without.
    EXPECT_TRUE(model->FindEntity("log")->GetAttribute(0)->DataType->AutoNumber);
  }
}

// A Firebird script's text BLOB comes in as the type the catalogue gives it,
// so a round trip through the script compares equal; a BLOB of bytes stays
// a BLOB.
TEST(GeneratedScriptFaults, AScriptsTextBlobKeepsItsSubType) {
  struct TCase {
    const char* Column;
    const char* Type;
    const char* CharacterSet;
  };
  const TCase cases[] = {
      {"NOTE", "BLOB SUB_TYPE TEXT", "UTF8"}, {"MEMO", "BLOB SUB_TYPE TEXT", ""},
      {"SEG", "BLOB SUB_TYPE TEXT", ""},      {"DATA", "BLOB", ""},
      {"RAW", "BLOB", ""},                    {"N", "INTEGER", ""},
  };
  const std::string dir = MakeTestTempDir();
  const std::string file = dir + "/fb.sql";
  WriteBytes(file,
             "CREATE TABLE T (NOTE BLOB SUB_TYPE TEXT CHARACTER SET UTF8, memo blob sub_type 1, "
             "SEG BLOB SUB_TYPE TEXT SEGMENT SIZE 80, DATA BLOB SUB_TYPE BINARY, RAW BLOB, N INTEGER);\n");
  for (const char* target : {"firebird3", "interbase2020"}) {
    SCOPED_TRACE(target);
    TShippedTargetsScope scope;
    TVELDataDictionary model;
    model.SetTargetDBMS(target);
    TStringList messages;
    ImportSQLFile(model, nullptr, file, nullptr, &messages);
    const TVELEntity* table = model.FindEntity("T");
    ASSERT_NE(table, nullptr) << JoinLines(messages, false);
    for (const TCase& c : cases) {
      const auto* column = dynamic_cast<const TVELAttribute*>(table->Attributes.FindByName(c.Column));
      ASSERT_NE(column, nullptr) << c.Column;
      EXPECT_EQ(column->DataType->DataType, c.Type) << c.Column;
      EXPECT_EQ(column->DataType->CharacterSet, c.CharacterSet) << c.Column;
    }
  }
  std::filesystem::remove_all(dir);
}

// A check or a default calls a routine the server must know when it makes
// the table or the domain: such a routine (and one it calls) comes first,
// after the domains when it names one; one that reads a table keeps its
// place after the tables.
TEST(GeneratedScriptFaults, RoutinesThatChecksCallComeBeforeTheirTables) {
  for (const char* target : {"postgresql9", "firebird3", "mssqlserver2016"}) {
    SCOPED_TRACE(target);
    std::unique_ptr<TVELDataDictionary> model;
    {
      TShippedTargetsScope scope;
      model = std::make_unique<TVELDataDictionary>();
      model->SetTargetDBMS(target);
      auto* code = AddTopObject<TVELDomain>(*model, "code");
      code->DataType->SetPropertyValue("DataType", "INTEGER");
      code->SetCheckConstraint("is_positive(VALUE)");
      TVELEntity* table = AddNamedEntity(*model, "item");
      AddTypedAttribute(*table, "qty", "INTEGER")->SetCheckConstraint("in_range(qty)");
      AddTypedAttribute(*table, "id", "INTEGER")->SetDefaultValue("next_count()");
      AddTopObject<TVELProcedure>(*model, "in_range")->Code =
          "CREATE FUNCTION in_range(x code) RETURNS boolean AS $$ SELECT is_positive(x) $$ LANGUAGE sql";
      AddTopObject<TVELProcedure>(*model, "is_positive")->Code =
          "CREATE FUNCTION is_positive(x INTEGER) RETURNS boolean AS $$ SELECT x > 0 $$ LANGUAGE sql";
      AddTopObject<TVELProcedure>(*model, "next_count")->Code =
          "CREATE FUNCTION next_count() RETURNS INTEGER AS $$ SELECT count(*) FROM item $$ LANGUAGE sql";
      AddTopObject<TVELProcedure>(*model, "unrelated")->Code =
          "CREATE FUNCTION unrelated() RETURNS INTEGER AS $$ SELECT 1 $$ LANGUAGE sql";
      model->SelectAllObjects();
    }
    const TOrderRun run = CreateScript(*model, target);
    const auto at = [&](const char* text) {
      const std::size_t found = run.Script.find(text);
      EXPECT_NE(found, std::string::npos) << text << "\n" << run.Script;
      return found;
    };
    const std::size_t positive = at("CREATE FUNCTION is_positive"), range = at("CREATE FUNCTION in_range"),
                      count = at("CREATE FUNCTION next_count"), unrelated = at("CREATE FUNCTION unrelated"),
                      domain = at("Add domains"), tables = at("Add tables");
    EXPECT_LT(positive, domain);
    EXPECT_LT(domain, range);
    EXPECT_LT(range, tables);
    EXPECT_LT(tables, count);
    EXPECT_LT(tables, unrelated);
    EXPECT_EQ(CountOccurrences(run.Script, "CREATE FUNCTION is_positive"), 1);
  }
}

// On a target whose server folds bare names to upper case, a bare name of
// the script comes in as the server keeps it, in upper case, so the create
// script makes the catalogue's names and the checks' bare names still find
// them; a name in delimiters keeps its case. A target that keeps the case
// of bare names writes every name as before.
TEST(GeneratedScriptFaults, BareNamesComeInAsTheServerFoldsThemAndChecksStillFindThem) {
  struct TCase {
    const char* Target;
    std::vector<const char*> Written;
    std::vector<const char*> NotWritten;
    std::vector<const char*> Names;
  };
  const std::vector<const char*> folding = {"\"LO\" INTEGER NOT NULL", "\"HI\" INTEGER", "\"note\" INTEGER",
                                            "\"Mixed\" INTEGER", "\"PAD\" INTEGER", "\"K\" INTEGER",
                                            "PRIMARY KEY (\"LO\")", "(\"HI\")", "CHECK (lo < hi"};
  const std::vector<const char*> folded = {"LO", "HI", "note", "Mixed", "PAD", "K"};
  const TCase cases[] = {
      {"firebird3", folding, {"\"lo\" INTEGER", "\"hi\" INTEGER", "\"pad\""}, folded},
      {"interbase2020", folding, {"\"lo\" INTEGER", "\"hi\" INTEGER", "\"pad\""}, folded},
      {"oracle11", folding, {"\"lo\" INTEGER", "\"hi\" INTEGER", "\"pad\""}, folded},
      {"db2luw11", folding, {"\"lo\" INTEGER", "\"hi\" INTEGER", "\"pad\""}, folded},
      {"postgresql9",
       {"\"lo\" INTEGER NOT NULL", "\"hi\" INTEGER", "\"note\" INTEGER", "\"k\" INTEGER", "PRIMARY KEY (\"lo\")",
        "(\"hi\")"},
       {"  lo INTEGER", "  hi INTEGER"},
       {"lo", "hi", "note", "Mixed", "pad", "k"}},
  };
  const std::string dir = MakeTestTempDir();
  const std::string file = dir + "/t.sql";
  WriteBytes(file,
             "CREATE TABLE t (lo integer NOT NULL, hi integer, \"note\" integer, \"Mixed\" integer, pad integer,\n"
             "  k integer, PRIMARY KEY (lo),\n"
             "  CHECK (lo < hi AND \"note\" > 0 AND \"Mixed\" > 0 AND 'pad' <> ''),\n"
             "  CHECK (k > 0), CHECK (\"k\" < 9));\n"
             "CREATE INDEX ix_hi ON t (hi);\n"
             "CREATE TABLE u (id integer NOT NULL PRIMARY KEY, t_lo integer REFERENCES t (lo));\n");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    std::unique_ptr<TVELDataDictionary> model;
    {
      TShippedTargetsScope scope;
      model = std::make_unique<TVELDataDictionary>();
      model->SetTargetDBMS(c.Target);
      TStringList messages;
      ImportSQLFile(*model, nullptr, file, nullptr, &messages);
      ASSERT_NE(model->FindEntity("t"), nullptr) << JoinLines(messages, false);
      model->SelectAllObjects();
    }
    const TScripts scripts = GenerateScripts(*model, c.Target);
    const std::string script = Joined(scripts.Create);
    EXPECT_EQ(scripts.CreateErrors, 0) << script;
    for (const char* text : c.Written) EXPECT_NE(script.find(text), std::string::npos) << text << "\n" << script;
    for (const char* text : c.NotWritten) EXPECT_EQ(script.find(text), std::string::npos) << text << "\n" << script;

    // The script read back names every column as the model did.
    const std::string again = dir + "/" + c.Target + ".sql";
    WriteBytes(again, script);
    TShippedTargetsScope scope;
    TVELDataDictionary back;
    back.SetTargetDBMS(c.Target);
    TStringList messages;
    ImportSQLFile(back, nullptr, again, nullptr, &messages);
    const TVELEntity* table = back.FindEntity("t");
    ASSERT_NE(table, nullptr) << JoinLines(messages, false);
    for (const char* column : c.Names) {
      const TVELObject* found = table->Attributes.FindByName(column);
      ASSERT_NE(found, nullptr) << column << "\n" << script;
      EXPECT_EQ(dynamic_cast<const TVELAttribute*>(found)->GetName(), column);
    }
  }
  std::filesystem::remove_all(dir);
}

// Views and triggers name tables and columns too: on a target that folds
// bare names, a table or column a view or trigger body writes bare is made
// bare, so "FROM film" finds it; one a body writes in delimiters, or that no
// text names, keeps its delimiters, and a target keeping the case of bare
// names writes every name as before.
TEST(GeneratedScriptFaults, TablesAndColumnsViewsAndTriggersWriteBareAreMadeBareWhereTheServerFoldsNames) {
  struct TCase {
    const char* Target;
    std::vector<const char*> Written;
    std::vector<const char*> NotWritten;
  };
  const std::vector<const char*> folding = {
      "CREATE TABLE film",   "  title VARCHAR", "  rating INTEGER", "  code VARCHAR",
      "\"extra\" INTEGER",   "CREATE TABLE audit_log", "  film_id INTEGER", "CREATE TABLE \"kept\"",
      "\"a\" INTEGER",       "CREATE TABLE \"unused\""};
  // The step titles name tables in quotes; statements must not.
  const std::vector<const char*> foldingNot = {"TABLE \"film\"", "TABLE \"audit_log\"", "\"title\"", "\"film_id\"",
                                               "\"code\""};
  const TCase cases[] = {
      {"firebird3", folding, foldingNot},
      {"interbase2020", folding, foldingNot},
      {"oracle11", folding, foldingNot},
      {"db2luw11", folding, foldingNot},
      {"postgresql9",
       {"CREATE TABLE \"film\"", "\"title\" VARCHAR(40)", "CREATE TABLE \"audit_log\"", "\"film_id\" INTEGER",
        "CREATE TABLE \"kept\""},
       {"CREATE TABLE film", "  title VARCHAR", "CREATE TABLE audit_log"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    const auto build = [](TVELDataDictionary& model) {
      TVELEntity* film = AddNamedEntity(model, "film");
      for (const char* column : {"id", "rating", "extra"}) AddTypedAttribute(*film, column, "INTEGER");
      AddTypedAttribute(*film, "title", "VARCHAR")->DataType->SetPropertyValue("Length", "40");
      AddTypedAttribute(*film, "code", "VARCHAR")->DataType->SetPropertyValue("Length", "10");
      auto* byCode = film->AddChild<TVELIndex>(false);
      byCode->UseNameTemplate = false;
      byCode->Name = "ix_film_code";
      byCode->AddColumn(nullptr, "lower(code)");
      TVELEntity* log = AddNamedEntity(model, "audit_log");
      AddTypedAttribute(*log, "id", "INTEGER");
      AddTypedAttribute(*log, "film_id", "INTEGER");
      AddTypedAttribute(*AddNamedEntity(model, "kept"), "a", "INTEGER");
      AddTypedAttribute(*AddNamedEntity(model, "unused"), "b", "INTEGER");
      AddTopObject<TVELView>(model, "film_titles")->Code =
          "CREATE VIEW film_titles AS SELECT f.id, f.title FROM film f WHERE f.rating > 0";
      AddTopObject<TVELView>(model, "kept_view")->Code = "CREATE VIEW kept_view AS SELECT \"a\" FROM \"kept\"";
      auto* trigger = film->AddChild<TVELTrigger>(false);
      trigger->Name = "film_ai";
      trigger->Code =
          "CREATE TRIGGER film_ai FOR film AFTER INSERT AS BEGIN INSERT INTO audit_log (id, film_id) "
          "VALUES (1, NEW.id); END";
    };
    const std::unique_ptr<TVELDataDictionary> model = ModelOnShippedTarget(c.Target, build);
    const TScripts scripts = GenerateScripts(*model, c.Target);
    const std::string script = Joined(scripts.Create);
    EXPECT_EQ(scripts.CreateErrors, 0) << script;
    for (const char* text : c.Written) EXPECT_NE(script.find(text), std::string::npos) << text << "\n" << script;
    for (const char* text : c.NotWritten) EXPECT_EQ(script.find(text), std::string::npos) << text << "\n" << script;
  }
}

namespace {

class GeneratedScriptsOnPostgreSQL : public TPgScratchTest {};

}  // namespace

// The drop script run after the create script leaves none of the routines:
// a function goes by DROP FUNCTION, an aggregate by DROP AGGREGATE and a
// procedure by DROP PROCEDURE, each named with its arguments, so one of an
// overloaded name goes alone. A comment on an aggregate is made with
// COMMENT ON AGGREGATE and its arguments, the one form the server takes.
TEST_F(GeneratedScriptsOnPostgreSQL, TheDropScriptDropsEachKindOfRoutine) {
  std::unique_ptr<TVELDataDictionary> model;
  {
    TShippedTargetsScope scope;
    model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("postgresql9");
    AddTopObject<TVELProcedure>(*model, "add_one")->Code =
        "CREATE FUNCTION add_one(a integer, b integer DEFAULT 1) RETURNS integer AS $$ SELECT a + b $$ LANGUAGE sql";
    AddTopObject<TVELProcedure>(*model, "concat_step")->Code =
        "CREATE FUNCTION concat_step(acc text, v text) RETURNS text AS $$ SELECT acc || v $$ LANGUAGE sql";
    auto* aggregate = AddTopObject<TVELProcedure>(*model, "group_concat");
    aggregate->Code = "CREATE AGGREGATE group_concat(text) (SFUNC = concat_step, STYPE = text)";
    aggregate->Comment = "joins texts";
    auto* oldForm = AddTopObject<TVELProcedure>(*model, "text_sum");
    oldForm->Code = "CREATE AGGREGATE text_sum (BASETYPE = text, SFUNC = concat_step, STYPE = text)";
    oldForm->Comment = "old form";
    auto* tidy = AddTopObject<TVELProcedure>(*model, "tidy");
    tidy->Code = "CREATE PROCEDURE tidy(n numeric(10,2)) LANGUAGE sql AS $$ SELECT 1 $$";
    tidy->Comment = "a procedure";
    model->SelectAllObjects();
  }
  const TScripts scripts = GenerateScripts(*model, "postgresql9");
  ASSERT_EQ(scripts.CreateErrors, 0);
  ASSERT_EQ(scripts.DropErrors, 0);
  // A routine's comment names it with its arguments: a name may stand for
  // several routines (overloads).
  const std::string create = Joined(scripts.Create);
  EXPECT_NE(create.find("COMMENT ON AGGREGATE \"group_concat\"(text) IS 'joins texts';"), std::string::npos)
      << create;
  EXPECT_NE(create.find("COMMENT ON AGGREGATE \"text_sum\"(text) IS 'old form';"), std::string::npos) << create;
  EXPECT_NE(create.find("COMMENT ON ROUTINE \"tidy\"(n numeric(10,2)) IS 'a procedure';"), std::string::npos)
      << create;
  const std::string drop = Joined(scripts.Drop);
  EXPECT_NE(drop.find("DROP AGGREGATE \"group_concat\"(text);"), std::string::npos) << drop;
  EXPECT_NE(drop.find("DROP FUNCTION \"add_one\"(a integer, b integer);"), std::string::npos) << drop;
  EXPECT_NE(drop.find("DROP PROCEDURE \"tidy\"(n numeric(10,2));"), std::string::npos) << drop;

  const std::filesystem::path dir = MakeTestTempDir();
  WriteBytes(dir / "create.sql", Joined(scripts.Create));
  WriteBytes(dir / "drop.sql", drop);
  // An overload the model does not hold stays when the drop names its own.
  WriteBytes(dir / "overload.sql",
             "CREATE FUNCTION add_one(a text) RETURNS text AS $$ SELECT a $$ LANGUAGE sql;\n");
  const TClientRun created = RunPsql(Server, Scratch->Name(), {dir / "create.sql", dir / "overload.sql"}, true, dir);
  ASSERT_TRUE(created.Ran) << created.Output;
  Connection.OpenSQL(
      "SELECT string_agg(p.proname || ': ' || obj_description(p.oid, 'pg_proc'), ', ' ORDER BY p.proname) AS notes "
      "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
      "WHERE n.nspname = 'public' AND obj_description(p.oid, 'pg_proc') IS NOT NULL");
  EXPECT_EQ(Connection.Query->FieldByName("notes")->Value.AsString(),
            "group_concat: joins texts, text_sum: old form, tidy: a procedure");
  Connection.Query->Close();
  const TClientRun dropped = RunPsql(Server, Scratch->Name(), {dir / "drop.sql"}, true, dir);
  EXPECT_TRUE(dropped.Ran) << dropped.Output << "\n" << drop;
  Connection.OpenSQL(
      "SELECT string_agg(p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')', ', ') AS left_over "
      "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'public'");
  EXPECT_EQ(Connection.Query->FieldByName("left_over")->Value.AsString(), "add_one(a text)");
  Connection.Query->Close();
  std::filesystem::remove_all(dir);
}
