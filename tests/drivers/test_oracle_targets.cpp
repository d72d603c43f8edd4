// The shipped Oracle targets as the Oracle driver meets them: the sample's
// create script read back by the driver's own script reader, a column
// numbered by a sequence and its trigger, and alter scripts that Oracle runs
// without refusing a NOT NULL it already has.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "drivers/oracle/zOracleServerDriver.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zSequence.h"
#include "targets/zSLDatatypes.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"
#include "zRecordedBackend.h"
#include "zSampleScripts.h"

namespace {

const char* const kOracleTargets[] = {"oracle9", "oracle10", "oracle11"};

// A prepared statement with its literals ("%s" n "%") put back.
std::string WithLiterals(const std::string& statement, const TStringList& strings) {
  static const std::regex literal("%s([0-9]+)%");
  std::string out;
  std::size_t copied = 0;
  for (auto it = std::sregex_iterator(statement.begin(), statement.end(), literal); it != std::sregex_iterator(); ++it) {
    out += statement.substr(copied, it->position() - copied);
    out += ReplaceAllIgnoringCase(strings.at(std::stoul((*it)[1].str())), "#13#10", "\r\n");
    copied = it->position() + it->length();
  }
  return out + statement.substr(copied);
}

// The statements the driver's script reader makes of a script text.
TStringList StatementsOnOracle(const std::string& target, const std::string& text) {
  TShippedTargetsScope scope;
  TOracleConnection connection(std::make_shared<TRecordedBackend>());
  connection.SetDBID(target);
  auto script = connection.CreateScript();
  script->Source = SplitLines(text);
  script->Execute();
  TStringList out;
  for (const auto& statement : script->Statements) out.push_back(WithLiterals(statement->Text, script->StringsTable));
  return out;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TVELAttribute* SampleColumn(TVELDataDictionary& model, const char* table, const char* column) {
  return static_cast<TVELAttribute*>(model.FindEntity(table)->Attributes.FindByName(column));
}

}  // namespace

// Every statement of the create script reaches the server on its own; the
// PL/SQL trigger keeps its inner semicolon and its END; and the "/" line
// after it is no statement.
TEST(OracleTargets, SampleCreateScriptSplitsIntoItsStatementsWithTheTriggerWhole) {
  for (const char* target : kOracleTargets) {
    SCOPED_TRACE(target);
    auto model = SampleModel(target);
    const TScripts scripts = GenerateScripts(*model, target);
    ASSERT_EQ(scripts.CreateErrors, 0);
    const TStringList statements = StatementsOnOracle(target, Joined(scripts.Create));
    // 3 tables, 4 checks and unique keys, 3 indexes, 3 foreign keys, 4
    // comments, the view and the trigger.
    ASSERT_EQ(statements.size(), 19u) << Joined(statements);
    for (const std::string& statement : statements) {
      EXPECT_TRUE(StartsWithText(statement, "CREATE ") || StartsWithText(statement, "ALTER TABLE ") ||
                  StartsWithText(statement, "COMMENT ON "))
          << statement;
      EXPECT_EQ(statement.find("\r\n/"), std::string::npos) << statement;
    }
    EXPECT_TRUE(StartsWithText(statements.back(), "CREATE OR REPLACE TRIGGER \"MixedCase_touch\"")) << statements.back();
    EXPECT_TRUE(statements.back().ends_with(":NEW.\"changed_at\" := SYSDATE;\r\nEND;")) << statements.back();

    const TStringList drops = StatementsOnOracle(target, Joined(scripts.Drop));
    EXPECT_EQ(drops.size(), CountOf(Joined(scripts.Drop), ";\r\n")) << Joined(drops);
  }
}

// The dictionary's type names, sizes inside some of them, become the
// targets' own types with their sizes.
TEST(OracleTargets, DictionaryTypeNamesImportAsTheTargetsTypes) {
  const struct {
    const char* Name;
    const char* Length;
    int32_t Precision;
    const char* Scale;
    const char* Physical;
  } cases[] = {{"VARCHAR2", "20", 0, "", "VARCHAR2(20)"},
               {"NUMBER", "22", 10, "2", "NUMBER(10,2)"},
               {"TIMESTAMP(6)", "11", 0, "", "TIMESTAMP(6)"},
               {"TIMESTAMP(6) WITH TIME ZONE", "13", 0, "", "TIMESTAMP(6) WITH TIME ZONE"},
               {"TIMESTAMP(3) WITH LOCAL TIME ZONE", "11", 0, "", "TIMESTAMP(3) WITH LOCAL TIME ZONE"},
               {"INTERVAL YEAR(2) TO MONTH", "5", 0, "", "INTERVAL YEAR(2) TO MONTH"},
               {"INTERVAL DAY(3) TO SECOND(6)", "11", 0, "", "INTERVAL DAY(3) TO SECOND"},
               {"LONG RAW", "0", 0, "", "LONG RAW"}};
  for (const char* target : kOracleTargets) {
    TShippedTargetsScope scope;
    TVELDataDictionary model;
    model.SetTargetDBMS(target);
    TVELEntity* table = AddNamedEntity(model, "T");
    TOracleConnection connection(std::make_shared<TRecordedBackend>());
    connection.SetDBID(target);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(target) + " " + c.Name);
      TVELAttribute* column = AddTypedAttribute(*table, "c" + std::to_string(table->Attributes.Count()), "INTEGER");
      connection.SetDataType(column, c.Name, c.Length, c.Precision, c.Scale, false, 0, 0);
      EXPECT_EQ(column->DataType->GetPhysicalText(), c.Physical);
    }
  }
}

// The driver rebuilds a table whose column of group Binary changes its type
// (Oracle alters no RAW or LOB column into another type): every type it
// cannot convert in place is in that group, and no text type is.
TEST(OracleTargets, TypesOracleCannotAlterInPlaceAreBinary) {
  const struct {
    const char* Name;
    bool Binary;
  } cases[] = {{"RAW", true},   {"LONG RAW", true}, {"BLOB", true},     {"BFILE", true},
               {"CLOB", false}, {"NCLOB", false},   {"LONG", false},    {"VARCHAR2", false}};
  for (const char* target : kOracleTargets) {
    TShippedTargetsScope scope;
    TVELDataDictionary model;
    model.SetTargetDBMS(target);
    TVELEntity* table = AddNamedEntity(model, "T");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(target) + " " + c.Name);
      TVELAttribute* column = AddTypedAttribute(*table, "c" + std::to_string(table->Attributes.Count()), c.Name);
      EXPECT_EQ(column->DataType->GetTypeGroup() == TTypeGroup::Binary, c.Binary);
    }
  }
}

// A column numbered through a sequence gets the BEFORE INSERT trigger that
// reads the sequence; the script holds the sequence, then the table, then
// the trigger as one PL/SQL unit.
TEST(OracleTargets, AColumnNumberedByASequenceGetsItsTrigger) {
  for (const char* target : kOracleTargets) {
    SCOPED_TRACE(target);
    auto model = AutoNumberKeyModel(target, {"id"}, true);
    auto* sequence = AddTopObject<TVELSequence>(*model, "T_id_seq");
    sequence->Seed = 1;
    TVELAttribute* id = SampleColumn(*model, "T", "id");
    id->SetSequenceID(sequence->ID);
    ASSERT_TRUE(id->HasAutoNumberTrigger());
    model->SelectAllObjects();

    const TScripts scripts = GenerateScripts(*model, target);
    EXPECT_EQ(scripts.CreateErrors, 0);
    const std::string create = Joined(scripts.Create);
    EXPECT_EQ(Leftovers(create), std::vector<std::string>{}) << create;
    EXPECT_NE(create.find("CREATE SEQUENCE \"T_id_seq\" INCREMENT BY 1 START WITH 1 NOMINVALUE NOMAXVALUE"),
              std::string::npos)
        << create;
    const TStringList statements = StatementsOnOracle(target, create);
    const auto trigger = std::find_if(statements.begin(), statements.end(), [](const std::string& s) {
      return StartsWithText(s, "CREATE OR REPLACE TRIGGER");
    });
    ASSERT_NE(trigger, statements.end()) << create;
    EXPECT_NE(trigger->find("BEFORE INSERT ON \"T\" FOR EACH ROW\r\nWHEN (NEW.\"id\" IS NULL)"), std::string::npos)
        << *trigger;
    EXPECT_NE(trigger->find("SELECT \"T_id_seq\".NEXTVAL INTO :NEW.\"id\" FROM DUAL;\r\nEND;"), std::string::npos)
        << *trigger;
    EXPECT_LT(create.find("CREATE SEQUENCE"), create.find("CREATE TABLE"));
    EXPECT_LT(create.find("CREATE TABLE"), create.find("CREATE OR REPLACE TRIGGER"));
  }
}

// Oracle refuses to make a NOT NULL column NOT NULL again (ORA-01442) and to
// make a nullable column nullable again: every change states the column's
// nullability only when it changes, and only once.
TEST(OracleTargets, AlterScriptsStateANullabilityOnlyWhereItChanges) {
  struct TCase {
    const char* Name;
    std::function<void(TVELDataDictionary&)> Change;
    std::vector<const char*> Once;    // in the script exactly once
    std::vector<const char*> Absent;  // nowhere in the script
  };
  const TCase cases[] = {
      {"longer NOT NULL column",
       [](TVELDataDictionary& m) { SampleColumn(m, "order", "customer")->DataType->SetLength("80"); },
       {"MODIFY (\"customer\" VARCHAR2(80))"},
       {"\"customer\" NOT NULL", "\"customer\" NULL"}},
      {"default of a NOT NULL column",
       [](TVELDataDictionary& m) { SampleColumn(m, "Line Item", "quantity")->SetDefaultValue("1"); },
       {},
       {"\"quantity\" NOT NULL"}},
      {"default dropped from a NOT NULL column",
       [](TVELDataDictionary& m) { SampleColumn(m, "MixedCase", "title")->SetDefaultValue(""); },
       {"MODIFY (\"title\" DEFAULT NULL)"},
       {"\"title\" NOT NULL"}},
      {"nullable column made NOT NULL",
       [](TVELDataDictionary& m) { SampleColumn(m, "Line Item", "sku")->SetNotNull(true); },
       {"ALTER TABLE \"Line Item\" MODIFY (\"sku\" NOT NULL);"},
       {}},
      {"NOT NULL column made nullable",
       [](TVELDataDictionary& m) { SampleColumn(m, "order", "customer")->SetNotNull(false); },
       {"ALTER TABLE \"order\" MODIFY (\"customer\" NULL);"},
       {"\"customer\" NOT NULL"}},
      {"new NOT NULL column",
       [](TVELDataDictionary& m) {
         TVELAttribute* code = m.FindEntity("order")->AddChild<TVELAttribute>(false);
         code->Name = "code";
         code->DataType->SetPropertyValue("DataType", "CHAR");
         code->DataType->SetLength("2");
         code->SetDefaultValue("'XX'");
         code->SetNotNull(true);
       },
       {"ALTER TABLE \"order\" ADD (\"code\" CHAR(2) DEFAULT 'XX' NOT NULL);"},
       {"MODIFY (\"code\""}},
  };
  for (const char* target : kOracleTargets) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(target) + ": " + c.Name);
      auto before = SampleModel(target);
      auto now = SampleModel(target);
      c.Change(*now);
      now->SelectAllObjects();
      const TAlterScript alter = GenerateAlterScriptFor(*now, *before, target);
      EXPECT_EQ(alter.Errors, 0);
      const std::string script = Joined(alter.Script);
      for (const char* part : c.Once) EXPECT_EQ(CountOf(script, part), 1u) << part << "\n" << script;
      for (const char* part : c.Absent) EXPECT_EQ(script.find(part), std::string::npos) << part << "\n" << script;
    }
  }
}
