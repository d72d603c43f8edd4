#include <gtest/gtest.h>

#include "dbaccess/zImportFixups.h"
#include "model/zDomain.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zModelTestSupport.h"

TEST(ImportFixups, CodeTexts) {
  enum Kind { View, Trigger, Procedure };
  struct Case {
    Kind kind;
    const char* name;
    const char* code;
    const char* terminator;
    bool keepNames;
    const char* fixed;
  };
  const Case cases[] = {
      {View, "v_orders", "  CREATE VIEW dbo.v_orders AS SELECT 1;  ", ";", false, "CREATE VIEW %viewname% AS SELECT 1"},
      {View, "v", "SELECT 1  \r\nFROM x   \r\n\r\n", ";", false, "SELECT 1\r\nFROM x"},
      {View, "v", "SELECT 1\r\ngo", "GO", false, "SELECT 1\r\n"},
      {View, "v", "SELECT ALGO", "GO", false, "SELECT AL"},
      {Trigger, "TRG_EMP", "create or replace trigger [HR].[TRG_EMP] before insert on t", ";", false,
       "create or replace trigger %triggername% before insert on t"},
      {Trigger, "other", "create or replace trigger [HR].[TRG_EMP] before insert on t", ";", false,
       "create or replace trigger [HR].[TRG_EMP] before insert on t"},
      {Procedure, "p_add", "CREATE PROCEDURE dbo.p_add(a int) AS BEGIN END;", ";", false,
       "CREATE PROCEDURE %procname%(a int) AS BEGIN END"},
      {Procedure, "f", "CREATE OR REPLACE FUNCTION f (a int)", ";", false, "CREATE OR REPLACE FUNCTION %procname% (a int)"},
      {Procedure, "p_add", "CREATE PROCEDURE dbo.p_add(a int) AS BEGIN END;", ";", true,
       "CREATE PROCEDURE dbo.p_add(a int) AS BEGIN END"},
  };
  for (const Case& c : cases) {
    auto model = NewModel("full");
    model->DatabaseSettings->TERMINATOR = c.terminator;
    TVELCodeObject* object = nullptr;
    if (c.kind == View) object = AddTopObject<TVELView>(*model, c.name);
    if (c.kind == Procedure) object = AddTopObject<TVELProcedure>(*model, c.name);
    if (c.kind == Trigger) {
      object = AddNamedEntity(*model, "t")->AddChild<TVELTrigger>(false);
      object->Name = c.name;
    }
    object->Code = c.code;
    TVELSettingsList options;
    if (c.keepNames) options.SetValue("DoNotReplaceNamesByParams", "1");
    FixImportedCode(*model, options);
    EXPECT_EQ(object->Code, c.fixed) << c.code;
  }
}

TEST(ImportFixups, TypesAndDefaults) {
  struct Case {
    const char* type;
    const char* length;
    const char* defaultValue;
    const char* fixedLength;
    const char* fixedDefault;
  };
  // Defaults stay the SQL text they were read as; only bare blanks become a
  // literal.
  const Case cases[] = {
      {"VARCHAR", "50", "'N'", "50", "'N'"},
      {"INTEGER", "10", "\"word\"", "0", "\"word\""},
      {"VARCHAR", "5", "''", "5", "''"},
      {"VARCHAR", "5", "   ", "5", "'   '"},
      {"VARCHAR", "5", "'", "5", "'"},
      {"VARCHAR", "9", "'it''s'", "9", "'it''s'"},
      {"VARCHAR", "9", "\"say \"\"hi\"\"\"", "9", "\"say \"\"hi\"\"\""},
  };
  auto model = NewModel("full");
  TVELEntity* entity = AddNamedEntity(*model, "t");
  for (const Case& c : cases) {
    TVELAttribute* attribute = AddTypedAttribute(*entity, "a", c.type);
    attribute->DataType->SetLength(c.length);
    attribute->SetDefaultValue(c.defaultValue);
  }
  auto* domain = AddTopObject<TVELDomain>(*model, "d");
  domain->DataType->SetDataType("INTEGER");
  domain->DataType->SetLength("4");
  domain->SetDefaultValue("'x'");
  FixImportedCode(*model, TVELSettingsList());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TVELAttribute* attribute = entity->GetAttribute(static_cast<int>(i));
    EXPECT_EQ(attribute->DataType->Length, cases[i].fixedLength) << i;
    EXPECT_EQ(attribute->GetDefaultValue(), cases[i].fixedDefault) << i;
  }
  EXPECT_EQ(domain->DataType->Length, "0");
  EXPECT_EQ(domain->GetDefaultValue(), "'x'");
}

TEST(ImportFixups, KeyOrderAndKeyIndexes) {
  auto model = NewModel("full");
  TVELEntity* entity = AddNamedEntity(*model, "t");
  TVELAttribute* a = Attr(entity, "a");
  TVELAttribute* b = Attr(entity, "b");
  TVELAttribute* c = Attr(entity, "c");
  b->SetPrimaryKey(true);
  a->SetPrimaryKey(true);
  auto index = [&](const char* name, const std::vector<TVELAttribute*>& columns) {
    auto* created = entity->AddChild<TVELIndex>(true);
    created->SetNameTemplate(name);
    created->IndexType = "UNIQUE";
    for (const TVELAttribute* column : columns) created->AddColumn(column, "");
  };
  index("pk_index", {a, b});
  index("ak_index", {c});

  FixImportedEntities(*model);
  std::vector<TVELAttribute*> key;
  entity->GetPKAttributes(key);
  EXPECT_EQ(key, (std::vector<TVELAttribute*>{a, b}));

  TVELSettingsList options;
  options.SetValue("RevEngIndexesOnPK", "0");
  RemoveKeyIndexes(*model, options);
  EXPECT_EQ(Names(entity->Indexes), (std::vector<std::string>{"ak_index"}));
  options.SetValue("RevEngIndexesOnAK", "0");
  RemoveKeyIndexes(*model, options);
  EXPECT_EQ(entity->Indexes.Count(), 0);
}

TEST(ImportFixups, GenerationDirectives) {
  auto model = NewModel("full");
  auto* view = AddTopObject<TVELView>(*model, "v");
  view->Code = "SELECT 1{$IFDEF X} + 1{$ENDIF X}{$IFNOTDEF X} + 2{$ENDIF X}";
  TVELEntity* entity = AddNamedEntity(*model, "t");
  entity->TableOptions = "{$IFDEF X}ENGINE=X{$ENDIF X}";
  TVELAttribute* attribute = Attr(entity, "a");
  attribute->SetDefaultValue("{$IFNOTDEF X}0{$ENDIF X}");
  attribute->SetAttributeOptions("{$IFDEF X}opt{$ENDIF X}");

  ApplyGenerationDirectives(*model, "");
  EXPECT_EQ(view->Code, "SELECT 1 + 2");
  EXPECT_EQ(entity->TableOptions, "");
  EXPECT_EQ(attribute->GetDefaultValue(), "0");
  EXPECT_EQ(attribute->GetAttributeOptions(), "");

  view->Code = "SELECT 1{$IFDEF Y} + 1{$ENDIF Y}";
  ApplyGenerationDirectives(*model, "x;Y");
  EXPECT_EQ(view->Code, "SELECT 1 + 1");
}

// Row-level security is one statement each of the table's own, made once and
// taken out again; the table's other statements stay as they were.
TEST(ImportFixups, RowSecurityIsKeptAsTheTablesOwnStatement) {
  struct Case {
    const char* before;
    std::vector<std::pair<const char*, bool>> steps;
    const char* after;
  };
  const char* const enable = "ALTER TABLE %tablename% ENABLE ROW LEVEL SECURITY;";
  const char* const cluster = "ALTER TABLE %tablename% CLUSTER ON \"k\";";
  const Case cases[] = {
      {"", {{"ENABLE", true}}, enable},
      {"", {{"enable", true}, {"ENABLE", true}}, enable},
      {cluster, {{"ENABLE", true}, {"FORCE", true}},
       "ALTER TABLE %tablename% CLUSTER ON \"k\";\r\nALTER TABLE %tablename% ENABLE ROW LEVEL SECURITY;\r\n"
       "ALTER TABLE %tablename% FORCE ROW LEVEL SECURITY;"},
      {cluster, {{"ENABLE", true}, {"ENABLE", false}}, cluster},
      {"", {{"ENABLE", true}, {"FORCE", true}, {"ENABLE", false}}, "ALTER TABLE %tablename% FORCE ROW LEVEL SECURITY;"},
      {"", {{"ENABLE", false}}, ""},
  };
  for (const Case& c : cases) {
    auto model = NewModel("full");
    TVELEntity* table = AddNamedEntity(*model, "t");
    table->EndTableScript = c.before;
    for (const auto& [mode, on] : c.steps) KeepRowSecurity(*table, mode, on);
    EXPECT_EQ(table->EndTableScript, c.after) << c.before;
  }
}
