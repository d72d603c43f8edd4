// A table file whose header the reader refuses stays out of the imported
// model: an entity without columns would pass for a table that has none. The
// log names the table and then, after a blank, the reader's own sentence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/paradox/zBDEDriver.h"
#include "drivers/paradox/zParadoxFile.h"
#include "drivers/xbase/zDBFFile.h"
#include "drivers/xbase/zHalcyonDriver.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "utils/zStringUtils.h"
#include "zFolderDriverFixture.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

struct TDamage {
  std::string file, table;
};

// Imports the folder after writing the damaged files, each made from the
// good file's bytes; the good table comes in whole, the damaged ones not at all.
// readHeader raises the reader's own sentence for a file.
template <class TConnection, class TReader>
void ExpectRefusedTablesLeftOut(TFolderDriverFixture<TConnection>& f, TReader readHeader,
                                const std::vector<std::pair<TDamage, std::string>>& damaged) {
  for (const auto& [damage, bytes] : damaged) WriteBytes(f.Dir + "/" + damage.file, bytes);
  f.Log.clear();
  const auto model = f.Import();
  ASSERT_NE(model->FindEntity("GOOD"), nullptr);
  EXPECT_EQ(model->FindEntity("GOOD")->Attributes.Count(), 2);
  TVELObjectRefs entities;
  model->GetEntities(entities);
  EXPECT_EQ(entities.Count(), 1);
  std::vector<std::string> expected;
  for (const auto& [damage, bytes] : damaged)
    expected.push_back("Error while retrieving columns for table \"" + damage.table + "\". " +
                       ErrorOf([&, &file = damage.file] { readHeader(f.Dir + "/" + file); }));
  EXPECT_EQ(f.Errors(), expected);
  for (const std::string& info : f.Messages(TVELMessageKind::Info))
    EXPECT_EQ(info.find("BAD"), std::string::npos) << info;
}

}  // namespace

TEST(RefusedHeaders, AnXBaseTableWhoseHeaderIsRefusedIsNoEntity) {
  TFolderDriverFixture<THalcyonConnection> f("dbase", "xbasetest");
  ASSERT_NE(f.Connection, nullptr);
  ASSERT_NE(f.Connection->Restructure, nullptr);
  f.Connection->Restructure->ScriptMode = false;
  auto model = NewModel("xbasetest");
  TVELEntity* table = AddNamedEntity(*model, "GOOD");
  AddTypedAttribute(*table, "A", "NUMBER")->DataType->Length = "5";
  AddTypedAttribute(*table, "B", "VARCHAR")->DataType->Length = "10";
  ASSERT_TRUE(f.Connection->Restructure->CreateTable(*table));
  const std::string good = ReadBytes(f.Dir + "/GOOD.DBF");
  std::string wide = good;
  wide[10] = 9;  // a record size the fields do not make
  ExpectRefusedTablesLeftOut(f, [](const std::string& file) { ReadDBFHeader(file); },
                             {{{"BAD1.DBF", "BAD1"}, good.substr(0, 20)},
                              {{"BAD2.DBF", "BAD2"}, good.substr(0, 40)},
                              {{"BAD3.DBF", "BAD3"}, wide}});
}

TEST(RefusedHeaders, AParadoxTableWhoseHeaderIsRefusedIsNoEntity) {
  TFolderDriverFixture<TParadoxConnection> f("paradox", "paradoxtest");
  f.Connection->ExecSQL("CREATE TABLE \"GOOD.db\" (A INTEGER, B VARCHAR(20))");
  const std::string good = ReadBytes(f.Dir + "/GOOD.db");
  std::string fields = good;
  fields[0x21] = 100;  // more fields than the header holds
  ExpectRefusedTablesLeftOut(f, [](const std::string& file) { ReadParadoxHeader(file); },
                             {{{"BAD1.db", "BAD1"}, good.substr(0, 40)}, {{"BAD2.db", "BAD2"}, fields}});
}
