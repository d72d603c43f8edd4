#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "drivers/xbase/zFoxProDatabase.h"
#include "drivers/xbase/zHalcyonDriver.h"
#include "drivers/xbase/zXBaseIndexFile.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "utils/zByteOrder.h"
#include "utils/zStringUtils.h"
#include "zFolderDriverFixture.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

struct TContainerObject {
  int32_t Id = 0, Parent = 0;
  std::string Type, Name;
  std::map<int, std::string> Properties;
  bool Deleted = false;
  uint32_t BlockOverride = 0;  // a damaged memo pointer when set
};

std::string BigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string PropertyBytes(const std::map<int, std::string>& properties) {
  std::string bytes;
  for (const auto& [id, value] : properties) {
    std::string entry(7, '\0');
    SetLE32(entry, 0, static_cast<uint32_t>(7 + value.size() + 1));
    SetLE16(entry, 4, 1);
    entry[6] = static_cast<char>(id);
    bytes += entry + value + std::string(1, '\0');
  }
  return bytes;
}

// A database container as Visual FoxPro lays it out: a table of version
// 0x30 flagged as a database, its fields, the 263-byte back link, records;
// the properties in a ".dct" memo file of 64-byte blocks.
void WriteContainer(const fs::path& dbc, const std::vector<TContainerObject>& objects, bool withMemo = true) {
  struct TField {
    const char* Name;
    char Type;
    int Width;
  };
  const std::vector<TField> fields = {{"OBJECTID", 'I', 4},     {"PARENTID", 'I', 4}, {"OBJECTTYPE", 'C', 10},
                                      {"OBJECTNAME", 'C', 128}, {"PROPERTY", 'M', 4}, {"CODE", 'M', 4},
                                      {"RIINFO", 'C', 6},       {"USER", 'M', 4}};
  const std::size_t headerSize = 32 + 32 * fields.size() + 1 + 263;
  std::size_t recordSize = 1;
  for (const TField& f : fields) recordSize += static_cast<std::size_t>(f.Width);
  std::string head(32, '\0');
  head[0] = 0x30;
  SetLE32(head, 4, static_cast<uint32_t>(objects.size()));
  SetLE16(head, 8, static_cast<uint32_t>(headerSize));
  SetLE16(head, 10, static_cast<uint32_t>(recordSize));
  head[28] = 0x06;
  head[29] = 0x03;  // Windows-1252
  std::size_t displacement = 1;
  for (const TField& f : fields) {
    std::string d(32, '\0');
    d.replace(0, std::string(f.Name).size(), f.Name);
    d[11] = f.Type;
    SetLE32(d, 12, static_cast<uint32_t>(displacement));
    d[16] = static_cast<char>(f.Width);
    head += d;
    displacement += static_cast<std::size_t>(f.Width);
  }
  head += '\x0D';
  head += std::string(263, '\0');

  constexpr uint32_t kBlock = 64;
  std::string memo(512, '\0');
  memo.replace(6, 2, std::string{'\0', static_cast<char>(kBlock)});
  std::string records;
  for (const TContainerObject& o : objects) {
    const std::string value = PropertyBytes(o.Properties);
    uint32_t block = static_cast<uint32_t>(memo.size() / kBlock);
    memo += BigEndian32(0) + BigEndian32(static_cast<uint32_t>(value.size())) + value;
    memo.resize((memo.size() + kBlock - 1) / kBlock * kBlock, '\0');
    if (o.BlockOverride != 0) block = o.BlockOverride;
    std::string r(recordSize, ' ');
    r[0] = o.Deleted ? '*' : ' ';
    SetLE32(r, 1, static_cast<uint32_t>(o.Id));
    SetLE32(r, 5, static_cast<uint32_t>(o.Parent));
    r.replace(9, o.Type.size(), o.Type);
    r.replace(19, o.Name.size(), o.Name);
    SetLE32(r, 147, block);
    SetLE32(r, 151, 0);
    SetLE32(r, 161, 0);
    records += r;
  }
  memo.replace(0, 4, BigEndian32(static_cast<uint32_t>(memo.size() / kBlock)));
  WriteBytes(dbc, head + records + "\x1A");
  if (withMemo) WriteBytes(fs::path(dbc).replace_extension(".dct"), memo);
}

constexpr int kPath = 1, kChildTag = 13, kParentTable = 18, kParentTag = 19, kPrimaryKey = 20;

struct TFoxProFixture : TFolderDriverFixture<THalcyonConnection> {
  TFoxProFixture() : TFolderDriverFixture("foxpro", "xbasetest") {
    Connection->Restructure->ScriptMode = false;
    auto model = NewModel("xbasetest");
    for (const auto& [table, columns] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"CUSTOMER", {"CUSTID", "NAME"}}, {"ORDERS", {"ORDERID", "CUSTID"}}}) {
      TVELEntity* entity = AddNamedEntity(*model, table);
      for (const std::string& column : columns) AddTypedAttribute(*entity, column, "CHARACTER")->DataType->Length = "8";
      EXPECT_TRUE(Connection->Restructure->CreateTable(*entity));
    }
    const TXBaseIndexKey key{'C', 8, 0};
    AddXBaseIndexTag(Dir + "/CUSTOMER.CDX", "CUSTOMER", {"PK_CUST", "CUSTID", true, false, {}}, key);
    AddXBaseIndexTag(Dir + "/ORDERS.CDX", "ORDERS", {"PK_ORD", "ORDERID", true, false, {}}, key);
    AddXBaseIndexTag(Dir + "/ORDERS.CDX", "ORDERS", {"FK_CUST", "CUSTID", false, false, {}}, key);
  }
  std::vector<std::string> Lines(TVELMessageKind kind) const { return Messages(kind); }
};

std::vector<TContainerObject> ShopContainer() {
  return {
      {1, 1, "Database", "Database", {}},
      {2, 1, "Table", "customer", {{kPath, "customer.dbf"}, {kPrimaryKey, "PK_CUST"}}},
      {3, 1, "Table", "order lines", {{kPath, "ORDERS.DBF"}}},
      {4, 1, "Table", "ghost", {{kPath, "data\\ghost.dbf"}}},
      {5, 3, "Relation", "Relation 1", {{kChildTag, "FK_CUST"}, {kParentTable, "customer"}, {kParentTag, "PK_CUST"}}},
      {6, 3, "Relation", "Relation 2", {{kChildTag, "FK_CUST"}, {kParentTable, "ghost"}, {kParentTag, "PK_GHOST"}}},
      {7, 3, "Relation", "Relation 3", {{kChildTag, "NO_TAG"}, {kParentTable, "customer"}, {kParentTag, "PK_CUST"}}},
      {8,
       3,
       "Relation",
       "Relation 4",
       {{kChildTag, "FK_CUST"}, {kParentTable, "customer"}, {kParentTag, "PK_CUST"}},
       true},
  };
}

}  // namespace

TEST(FoxProContainer, PropertiesReadBackAndDamagedEntriesEndTheList) {
  const std::string bytes = PropertyBytes({{kPath, "a.dbf"}, {kPrimaryKey, "PK"}});
  EXPECT_EQ(ParseFoxProProperties(bytes), (std::vector<std::pair<int, std::string>>{{1, "a.dbf"}, {20, "PK"}}));
  std::string damaged = bytes;
  SetLE32(damaged, 13, 200);  // the second entry claims more than there is
  EXPECT_EQ(ParseFoxProProperties(damaged), (std::vector<std::pair<int, std::string>>{{1, "a.dbf"}}));
  EXPECT_TRUE(ParseFoxProProperties(std::string(3, '\0')).empty());
}

TEST(FoxProContainer, RelationsAndPrimaryKeysComeInAndMissingTablesAreNamed) {
  TFoxProFixture f;
  WriteContainer(f.Dir + "/shop.dbc", ShopContainer());
  auto model = f.Import();
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
  EXPECT_EQ(model->FindEntity("shop"), nullptr);  // the container is no table

  TVELEntity* customer = model->FindEntity("CUSTOMER");
  TVELEntity* orders = model->FindEntity("ORDERS");
  ASSERT_NE(customer, nullptr);
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(customer->PKConstraint->GetName(), "PK_CUST");
  ASSERT_EQ(customer->PKConstraint->GetAttributeIDs().Count(), 1);
  EXPECT_EQ(orders->PKConstraint->GetAttributeIDs().Count(),
            0);  // the container names no key for it

  TVELRelationship* relation = model->FindRelationship("Relation 1");
  ASSERT_NE(relation, nullptr);
  EXPECT_EQ(relation->GetParentEntity(), customer);
  EXPECT_EQ(relation->GetChildEntity(), orders);
  ASSERT_EQ(relation->Pairs.Count(), 1);
  EXPECT_EQ(model->FindRelationship("Relation 4"), nullptr);  // deleted record
  EXPECT_EQ(model->FindRelationship("Relation 2"), nullptr);
  EXPECT_EQ(model->FindRelationship("Relation 3"), nullptr);

  EXPECT_EQ(f.Lines(TVELMessageKind::Warning),
            (std::vector<std::string>{"Table \"ghost\" of database container \"shop.dbc\" has no file \"" + f.Dir +
                                          "/data/ghost.dbf\": it is not imported.",
                                      "Relation \"Relation 2\" of database container \"shop.dbc\" is not "
                                      "imported: its table \"ghost\" is "
                                      "missing.",
                                      "Relation \"Relation 3\" of database container \"shop.dbc\" is not "
                                      "imported: tags \"ORDERS.NO_TAG\" "
                                      "and \"CUSTOMER.PK_CUST\" do not give columns that pair up."}));

  // Without the parent table in the selection the relation is left out, said as
  // information.
  f.Log.clear();
  auto part = NewModel("xbasetest");
  f.Connection->SelectedObjects = {"ORDERS"};
  f.Connection->ReverseEngineer(part.get());
  EXPECT_EQ(part->FindRelationship("Relation 1"), nullptr);
  const std::vector<std::string> info = f.Lines(TVELMessageKind::Info);
  EXPECT_NE(std::find(info.begin(), info.end(),
                      "Relation \"Relation 1\" of database container "
                      "\"shop.dbc\" is not imported: table \"customer\" "
                      "was left out of the import."),
            info.end());
}

TEST(FoxProContainer, DamagedContainersAreReportedAndTheTablesStillImport) {
  {
    TFoxProFixture f;
    WriteContainer(f.Dir + "/shop.dbc", ShopContainer(), false);
    auto model = f.Import();
    EXPECT_NE(model->FindEntity("ORDERS"), nullptr);
    EXPECT_EQ(f.Errors(), (std::vector<std::string>{"Error while reading database container \"shop.dbc\". Database "
                                                    "container \"" +
                                                    f.Dir +
                                                    "/shop.dbc\" has no memo file (.dct) "
                                                    "beside it."}));
  }
  {
    TFoxProFixture f;
    std::vector<TContainerObject> objects = ShopContainer();
    objects[1].BlockOverride = 9999;  // customer's properties lie outside the memo file
    WriteContainer(f.Dir + "/shop.dbc", objects);
    auto model = f.Import();
    EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
    const std::vector<std::string> warnings = f.Lines(TVELMessageKind::Warning);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0], "The properties of table \"customer\" in \"" + f.Dir +
                               "/shop.dbc\" cannot be read: Memo block 9999 "
                               "lies outside the memo file.");
    EXPECT_EQ(model->FindRelationship("Relation 1"), nullptr);
    EXPECT_EQ(model->FindEntity("CUSTOMER")->PKConstraint->GetAttributeIDs().Count(), 0);
  }
}
