// The query builder's statement without a window: joins from links, the
// clauses a line each, names quoted as the target quotes them, and links
// going with a removed table.
#include <gtest/gtest.h>

#include "targets/zQuoting.h"
#include "ui/editors/zQueryDefinition.h"

namespace {

TQueryDefinition OrdersAndCustomers() {
  TQueryDefinition query;
  query.QuoteName = [](std::string_view name) { return QuoteQualifiedName(name, "\"", "\""); };
  query.AddTable("sales.Orders", {"id", "cust", "total"});
  query.AddTable("Customer", {"id", "name"});
  query.AddLink({"sales.Orders", "cust", "Customer", "id"});
  query.AddField("sales.Orders", "id");
  query.AddField("Customer", "name");
  return query;
}

TEST(QueryDefinitionTest, LinkedTablesGiveSelectFromAndJoinLines) {
  const TQueryDefinition query = OrdersAndCustomers();
  EXPECT_EQ(query.SQLLines(), (TStringList{"SELECT \"sales\".\"Orders\".\"id\", \"Customer\".\"name\"",
                                           "FROM \"sales\".\"Orders\"",
                                           "INNER JOIN \"Customer\" ON \"sales\".\"Orders\".\"cust\" = \"Customer\".\"id\""}));
}

TEST(QueryDefinitionTest, ClausesFollowTheFieldGrid) {
  TQueryDefinition query;
  query.AddTable("A", {"x", "y"});
  query.AddTable("B", {"x"});
  query.AddTable("C", {"x"});
  query.AddLink({"C", "x", "B", "x"});  // B and C meet nothing of A: B stands in the FROM list
  query.AddField("A", "x");
  query.AddField("A", "y");
  query.Fields[0].Criteria = "> 1";
  query.Fields[0].Or = "IS NULL";
  query.Fields[0].Sort = "DESC";
  query.Fields[1].Function = "COUNT";
  query.Fields[1].Alias = "n";
  query.Fields[1].Having = "> 2";
  query.GroupBy = true;
  EXPECT_EQ(query.SQLLines(), (TStringList{"SELECT A.x, COUNT(A.y) AS n", "FROM A, B", "INNER JOIN C ON B.x = C.x",
                                           "WHERE (A.x > 1 OR A.x IS NULL)", "GROUP BY A.x", "HAVING COUNT(A.y) > 2",
                                           "ORDER BY A.x DESC"}));
  query.GroupBy = false;
  query.Fields[0].Show = query.Fields[1].Show = false;
  EXPECT_EQ(query.SQLLines().at(0), "SELECT *");
  EXPECT_TRUE(TQueryDefinition().SQLLines().empty());
}

TEST(QueryDefinitionTest, RemovingATableDropsItsRowsAndTheLinksAtEitherEnd) {
  TQueryDefinition query = OrdersAndCustomers();
  query.AddTable("Item", {"order_id"});
  query.AddLink({"Item", "order_id", "sales.Orders", "id"});
  EXPECT_FALSE(query.AddLink({"Customer", "id", "sales.Orders", "cust"})) << "the same link from the other end";
  EXPECT_FALSE(query.AddLink({"Customer", "nope", "Item", "order_id"})) << "an unknown field";
  query.RemoveLinksOf("sales.Orders");
  query.RemoveTable("sales.Orders");
  EXPECT_TRUE(query.Links.empty());
  ASSERT_EQ(query.Fields.size(), 1u);
  EXPECT_EQ(query.Fields[0].Table, "Customer");
}

}  // namespace
