// The row statements and column answers of the query, built from real
// entities and attributes of a model.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zDBQuery.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "zModelTestSupport.h"

namespace {

// Table T (A, B, K) on a target that writes DML names in square brackets and
// DDL names in double quotes, so a builder that took the wrong delimiters shows.
class QueryOnEntities : public ::testing::Test {
protected:
  void SetUp() override {
    model_ = NewModel("full");
    model_->DatabaseSettings->DELIMITERDMLBEGIN = "[";
    model_->DatabaseSettings->DELIMITERDMLEND = "]";
    auto entity = std::make_unique<TVELEntity>(model_.get());
    entity->Name = "T";
    entity->ID = model_->NewID();
    table_ = model_->Add(std::move(entity));
    a_ = Attr("A");
    b_ = Attr("B");
    k_ = Attr("K");
  }
  TVELAttribute* Attr(const std::string& name, const char* type = "INTEGER") {
    TVELAttribute* attribute = table_->AddChild<TVELAttribute>(false);
    attribute->Name = name;
    attribute->GetDataType()->SetDataType(type);
    return attribute;
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* table_ = nullptr;
  TVELAttribute *a_ = nullptr, *b_ = nullptr, *k_ = nullptr;
  TDBQuery query_{nullptr};
};

TEST_F(QueryOnEntities, InsertAndUpdate) {
  EXPECT_EQ(query_.BuildInsertSQL(*table_, {a_, b_}), "INSERT INTO [T] ([A],[B]) VALUES (:A,:B)");
  // The list's order, not the table's.
  EXPECT_EQ(query_.BuildInsertSQL(*table_, {b_, a_}), "INSERT INTO [T] ([B],[A]) VALUES (:B,:A)");

  EXPECT_EQ(query_.BuildUpdateSQL(*table_, {a_, b_}, {k_}, {}), "UPDATE [T] SET [A] = :A,[B] = :B WHERE [K] = :K");
  EXPECT_EQ(query_.BuildUpdateSQL(*table_, {a_, b_}, {k_}, {k_}), "UPDATE [T] SET [A] = :A,[B] = :B WHERE [K] IS NULL");
  // A null key column that is not a key column adds no condition.
  EXPECT_EQ(query_.BuildUpdateSQL(*table_, {a_}, {b_, k_}, {b_, a_}),
            "UPDATE [T] SET [A] = :A WHERE [B] IS NULL AND [K] = :K");
}

TEST_F(QueryOnEntities, DeleteNamesKeysInTheTablesOrder) {
  EXPECT_EQ(query_.BuildDeleteSQL(*table_, {b_, a_}, {}), "DELETE FROM [T] WHERE [A] = :A AND [B] = :B");
  EXPECT_EQ(query_.BuildDeleteSQL(*table_, {k_, a_}, {k_}), "DELETE FROM [T] WHERE [A] = :A AND [K] IS NULL");
  // An attribute of another table is no attribute of this one.
  auto other = std::make_unique<TVELEntity>(model_.get());
  other->Name = "U";
  TVELEntity* u = model_->Add(std::move(other));
  TVELAttribute* stranger = u->AddChild<TVELAttribute>(false);
  stranger->Name = "A";
  EXPECT_EQ(query_.BuildDeleteSQL(*table_, {stranger, b_}, {}), "DELETE FROM [T] WHERE [B] = :B");
}

TEST_F(QueryOnEntities, NamesCarrySchemaAndEscapedParameters) {
  table_->Schema = "sales";
  TVELAttribute* price = Attr("Unit price (EUR)");
  TVELAttribute* quoted = Attr("\"Order Date\"");
  EXPECT_EQ(TDBQuery::GetParamNameOf(*quoted), "Order_DS_Date");
  EXPECT_EQ(query_.GetParamReference(*price), ":Unit_DS_price_DS__DHO_EUR_DHC_");
  EXPECT_EQ(query_.BuildInsertSQL(*table_, {price, a_}),
            "INSERT INTO [sales].[T] ([Unit price (EUR)],[A]) VALUES (:Unit_DS_price_DS__DHO_EUR_DHC_,:A)");
}

TEST_F(QueryOnEntities, BlobFieldTypeByDataTypeListName) {
  const std::pair<const char*, TDBFieldType> cases[] = {
      {"LongBlob", TDBFieldType::Blob}, {"BLOB", TDBFieldType::Blob},     {"NCLOB", TDBFieldType::Memo},
      {"VARCHAR", TDBFieldType::Unknown}, {"INTEGER", TDBFieldType::Unknown}};
  for (const auto& [type, expected] : cases) EXPECT_EQ(query_.GetBlobFieldType(*Attr("X", type)), expected) << type;
}

// A driver that wraps references by type name overrides the name form; the
// builders reach it through the column form.
class TWrappingQuery : public TDBQuery {
public:
  using TDBQuery::TDBQuery;
  using TDBQuery::GetParamReference;
  std::string GetParamReference(std::string_view columnName, std::string_view dataTypeName) override {
    const std::string reference = TDBQuery::GetParamReference(columnName, dataTypeName);
    return dataTypeName == "BOOLEAN" ? "CAST(" + reference + " AS BOOLEAN)" : reference;
  }
};

TEST_F(QueryOnEntities, DriverWrappingReachesTheBuilders) {
  TVELAttribute* flag = Attr("Flag", "BOOLEAN");
  TWrappingQuery wrapping(nullptr);
  EXPECT_EQ(wrapping.BuildUpdateSQL(*table_, {flag}, {k_}, {}),
            "UPDATE [T] SET [Flag] = CAST(:Flag AS BOOLEAN) WHERE [K] = :K");

  TPostgreSQLConnection connection;
  auto& pg = static_cast<TPostgreSQLQuery&>(*connection.Query);
  TVELAttribute* q = Attr("q", "TSQUERY");
  EXPECT_EQ(pg.GetParamReference(*q), "to_tsquery(:q)");
  EXPECT_EQ(pg.BuildInsertSQL(*table_, {a_, q}), "INSERT INTO [T] ([A],[q]) VALUES (:A,to_tsquery(:q))");
}

}  // namespace
