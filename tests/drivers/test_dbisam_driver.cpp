#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/dbisam/zDBIsam4Driver.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "utils/zError.h"
#include "zFolderDriverFixture.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

struct TDBISAMFixture : TFolderDriverFixture<TDBISAM4Connection> {
  TDBISAMRecordedEngine* Engine = nullptr;

  explicit TDBISAMFixture(bool recorded = true) : TFolderDriverFixture("DBISAM4Driver.DLL", "dbisamtest") {
    if (!recorded) return;
    auto engine = std::make_unique<TDBISAMRecordedEngine>();
    Engine = engine.get();
    Connection->SetEngine(std::move(engine));
  }
};

}  // namespace

TEST(DBISAMDriver, TypeNamesOfTheEngineFieldTypes) {
  const std::vector<std::pair<TFieldType, std::string>> cases = {
      {TFieldType::ftString, "VARCHAR"},   {TFieldType::ftWord, "WORD"},       {TFieldType::ftCurrency, "MONEY"},
      {TFieldType::ftBCD, "DECIMAL"},      {TFieldType::ftDateTime, "TIMESTAMP"}, {TFieldType::ftAutoInc, "AUTOINC"},
      {TFieldType::ftFixedChar, "CHAR"},   {TFieldType::ftGuid, "GUID"},       {TFieldType::ftWideString, "VARCHAR"},
  };
  for (const auto& [type, name] : cases) EXPECT_EQ(DBISAMTypeName(type), name);
}

TEST(DBISAMDriver, EmptyTextsTravelAsTheSentinelAndReadBackEmpty) {
  TDBISAMFixture f;
  TDBQuery& query = *f.Connection->Query;
  query.GetSQL()->assign({"INSERT INTO \"T\" (\"Note\") VALUES (:Note)"});
  TDBParam* param = query.FindParam("Note");
  ASSERT_NE(param, nullptr);
  query.SetParamValue(param, TDBValue(std::string()));
  EXPECT_EQ(param->Value.AsString(), "`~~`");
  TDBValue back;
  query.GetParamValue(param, back);
  EXPECT_TRUE(back.IsText());
  EXPECT_EQ(back.AsString(), "");
  query.ExecSQL();
  EXPECT_EQ(f.Engine->Calls.back(), "run INSERT INTO \"T\" (\"Note\") VALUES (:Note) Note=`~~`");

  f.Engine->Results["SELECT \"Note\" FROM \"T\""] = {{{"Note", TDBFieldType::String}}, {{TDBValue("`~~`")}, {TDBValue()}}, 0};
  query.GetSQL()->assign({"SELECT \"Note\" FROM \"T\""});
  query.Open();
  TDBField* note = query.FieldByName("Note");
  TDBValue value;
  query.GetFieldValue(note, value);
  EXPECT_TRUE(value.IsText());
  EXPECT_EQ(value.AsString(), "");
  EXPECT_FALSE(query.IsFieldNull(note));
  query.Next();
  EXPECT_TRUE(query.IsFieldNull(note));
}

TEST(DBISAMDriver, RecordedTablesImportKeysAndIndexes) {
  TDBISAMFixture f;
  for (const char* name : {"keyed.dat", "Loose.DAT", "notes.txt"}) WriteBytes(f.Dir + "/" + name, "x");
  f.Engine->Tables["keyed"] = {"Keyed rows",
                               {{"ID", TFieldType::ftAutoInc, 0, true}, {"NAME", TFieldType::ftString, 30, false}},
                               {{"PK", "ID", true, true, false, false},
                                {"BYNAME", "NAME;GHOST", false, true, true, true}}};
  f.Engine->Tables["Loose"] = {"",
                               {{"A", TFieldType::ftInteger, 0, false}, {"B", TFieldType::ftMemo, 0, false}},
                               {{"FIRST", "A", false, false, false, false}, {"PKLATER", "B", true, true, false, false}}};
  EXPECT_TRUE(f.Connection->IsConnected());
  auto model = f.Import();
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);

  TVELEntity* keyed = model->FindEntity("keyed");
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(keyed->Comment, "Keyed rows");
  EXPECT_TRUE(FindColumn(*model, "keyed", "ID")->IsPrimaryKey());
  EXPECT_TRUE(FindColumn(*model, "keyed", "ID")->IsNotNull());
  EXPECT_EQ(FindColumn(*model, "keyed", "NAME")->DataType->GetPropertyValue("DataType"), "VARCHAR");
  EXPECT_EQ(FindColumn(*model, "keyed", "NAME")->DataType->Length, "30");
  // The primary first index is the key only; an index field the table lacks
  // is left out.
  ASSERT_EQ(keyed->Indexes.Count(), 1);
  TVELIndex* byName = keyed->GetIndex(0);
  EXPECT_EQ(byName->GetName(), "BYNAME");
  EXPECT_EQ(byName->IndexType, "UNIQUE");
  EXPECT_EQ(byName->IndexSortOption, "DESC");
  EXPECT_EQ(byName->CaseOption, "NOCASE");
  EXPECT_EQ(byName->Columns.Count(), 1);

  // A first index that is not primary gives no key and stays an index.
  TVELEntity* loose = model->FindEntity("Loose");
  ASSERT_NE(loose, nullptr);
  EXPECT_FALSE(FindColumn(*model, "Loose", "A")->IsPrimaryKey());
  EXPECT_FALSE(FindColumn(*model, "Loose", "B")->IsPrimaryKey());
  EXPECT_EQ(Names(loose->Indexes), (std::vector<std::string>{"FIRST", "PKLATER"}));
  EXPECT_EQ(loose->GetIndex(0)->IndexSortOption, "ASC");
}

TEST(DBISAMDriver, ARealFolderListsItsTablesAndEachImportSaysWhyItFails) {
  TDBISAMFixture f(false);
  EXPECT_FALSE(f.Connection->IsConnected());
  TStringList names;
  f.Connection->GetTableNames(names, false);
  EXPECT_TRUE(names.empty());
  WriteBytes(f.Dir + "/T.dat", "not a table");
  WriteBytes(f.Dir + "/u.DAT", "not a table");
  EXPECT_TRUE(f.Connection->IsConnected());
  auto model = f.Import();
  EXPECT_EQ(f.Errors(), (std::vector<std::string>{
                            "Error while retrieving table \"T\".DBISAM tables are not supported on this platform.",
                            "Error while retrieving table \"u\".DBISAM tables are not supported on this platform."}));
  // The entities stay, as far as they got.
  EXPECT_NE(model->FindEntity("T"), nullptr);
  EXPECT_EQ(ReadBytes(f.Dir + "/T.dat"), "not a table");
}

namespace {

// T(A key, B) with an index on B; the same steps give matching identifiers.
std::unique_ptr<TVELDataDictionary> TableModel(const std::string& name, bool withC) {
  auto model = NewModel("dbisamtest");
  TVELEntity* table = AddNamedEntity(*model, name);
  TVELAttribute* a = AddTypedAttribute(*table, "A", "INTEGER");
  a->SetPrimaryKey(true);
  TVELAttribute* b = AddTypedAttribute(*table, "B", "INTEGER");
  TVELIndex* index = table->AddChild<TVELIndex>(false);
  index->Name = "IX_B";
  index->UseNameTemplate = false;
  index->AddColumn(b, {});
  if (withC) AddTypedAttribute(*table, "C", "INTEGER");
  model->SelectAllObjects();
  return model;
}

}  // namespace

TEST(DBISAMDriver, ScriptModeWritesStatementsAndTouchesNoFile) {
  TDBISAMFixture f;
  WriteBytes(f.Dir + "/A.dat", "table file");
  auto before = TableModel("A", false);
  auto now = TableModel("B", true);
  EXPECT_TRUE(f.Connection->Restructure->GenerateAlterScript(now.get(), before.get(), nullptr, true))
      << JoinLines(f.Errors(), false);
  const std::string script = Joined(f.Connection->Restructure->Script);
  EXPECT_NE(script.find("ALTER TABLE \"A\" RENAME TO \"B\";"), std::string::npos) << script;
  EXPECT_NE(script.find("ALTER TABLE \"B\" ADD COLUMN \"C\" INTEGER;"), std::string::npos) << script;
  for (const std::string& call : f.Engine->Calls) EXPECT_EQ(call.rfind("run ", 0), std::string::npos) << call;
  EXPECT_TRUE(std::none_of(f.Engine->Calls.begin(), f.Engine->Calls.end(),
                           [](const std::string& c) { return c.rfind("alter", 0) == 0 || c.rfind("rename", 0) == 0; }));
  EXPECT_EQ(ReadBytes(f.Dir + "/A.dat"), "table file");
}

TEST(DBISAMDriver, LiveChangesGoThroughTheEngineAndAFailedRenameIsAnError) {
  TDBISAMFixture f;
  auto before = TableModel("A", false);
  auto now = TableModel("B", true);
  TDBRestructure& gen = *f.Connection->Restructure;
  gen.Model = now.get();
  gen.OldModel = before.get();
  gen.GenerateAlterScript(now.get(), before.get(), nullptr, true);  // prepares the filler for the models
  gen.ScriptMode = false;
  gen.Filler->OldModel = before.get();

  TVELEntity* table = now->FindEntity("B");
  EXPECT_TRUE(gen.RenameTable(*table));
  EXPECT_EQ(f.Engine->Calls.back(), "rename A B");
  EXPECT_TRUE(gen.AddColumn(*FindColumn(*now, "B", "C")));
  EXPECT_EQ(f.Engine->Calls.back().rfind("alter B add column C", 0), 0u) << f.Engine->Calls.back();

  f.Engine->Failures["rename"] = "file is locked";
  EXPECT_FALSE(gen.RenameTable(*table));
  f.Engine->Failures["alter B drop index"] = "no such index";
  EXPECT_FALSE(gen.DropIndex(*table->GetIndex(0)));
  EXPECT_EQ(f.Errors(), (std::vector<std::string>{"Error while renaming table from \"A\" to \"B\".file is locked",
                                                  "Error while dropping index \"B.IX_B\".no such index"}));
  // Without a partner in the old model nothing is renamed.
  auto other = NewModel("dbisamtest");
  TVELEntity* stranger = AddNamedEntity(*other, "Z");
  stranger->ID = 9999;
  const std::size_t calls = f.Engine->Calls.size();
  EXPECT_FALSE(gen.RenameTable(*stranger));
  EXPECT_EQ(f.Engine->Calls.size(), calls);
}
