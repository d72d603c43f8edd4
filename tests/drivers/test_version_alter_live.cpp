// The alter road from two versions of one model, live: objects are paired
// by identifier, so a renamed table or column is renamed, a changed
// sequence is altered and keeps the value it reached, and a table moved to
// another schema is moved with its keys; every row stays, and the server
// describes the altered database as one the later version's own script makes.
//
//   PG_PORT=... MY_PORT=... bash ../tests/with-db-servers.sh bin/test_drivers --gtest_filter='VersionAlter*'
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "generation/zComparisonScripts.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zSequence.h"
#include "zCatalogueDescription.h"
#include "zModelTestSupport.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"
#include "zScriptFidelity.h"

namespace {

TVELEntity& TableOf(TVELDataDictionary& model, const std::string& name) {
  auto* table = dynamic_cast<TVELEntity*>(model.FindByName(name));
  if (table == nullptr) throw std::runtime_error("no table " + name);
  return *table;
}

// The road from the archived versions: the later one on the left, paired by
// identifier with the earlier one, every change chosen.
struct TVersionAlter {
  std::unique_ptr<TVELDataDictionary> Later = std::make_unique<TVELDataDictionary>();
  std::unique_ptr<TVELDataDictionary> Earlier = std::make_unique<TVELDataDictionary>();
  TVELDifferences Differences;

  TVersionAlter(const TVELDataDictionary& later, const TVELDataDictionary& earlier) {
    Later->Assign(later);
    Earlier->Assign(earlier);
    TVELSettingsList options;
    MatchVersionIDs(*Later, *Earlier, nullptr);
    Later->SelectAllObjects();
    Earlier->SelectAllObjects();
    TVELTemplateDDLSource statements;
    CompareDictionaries(Later.get(), Earlier.get(), Differences, &options, nullptr, "", false, false, true,
                        &statements);
    SelectChangedDifferences(Differences);
    Later->PrepareForGeneration(&options, later.RelationshipSettings());
    Earlier->PrepareForGeneration(&options, later.RelationshipSettings());
  }

  // The statements, one a line, without the header and titles; or the log
  // of a run that failed.
  std::string Script(TDBConnection& connection) {
    TDBRestructure& engine = *connection.Restructure;
    engine.IncludeHeader = false;
    engine.IncludeComments = false;
    if (!engine.GenerateAlterScript(Later.get(), Earlier.get(), &Differences, true))
      return "alter failed:\n" + JoinLines(engine.Lines, false);
    std::string out;
    for (const std::string& statement : engine.Script)
      if (!IsBlankText(statement)) out += std::string(TrimView(statement)) + "\n";
    return out;
  }
  // "" when the live run had no error, else its log.
  std::string Run(TDBConnection& connection) {
    TDBRestructure& engine = *connection.Restructure;
    if (engine.GenerateAlterScript(Later.get(), Earlier.get(), &Differences, false)) return "";
    return JoinLines(engine.Lines, false);
  }
};

const char* const kPgEarlier = R"(
CREATE SEQUENCE order_number INCREMENT BY 1 START WITH 100;
CREATE TABLE customer (
  id integer NOT NULL,
  name varchar(50),
  CONSTRAINT pk_customer PRIMARY KEY (id)
);
CREATE TABLE orders (
  id integer NOT NULL DEFAULT nextval('order_number'),
  customer_id integer,
  note varchar(20),
  CONSTRAINT pk_orders PRIMARY KEY (id),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id)
);
CREATE TABLE audit (
  id integer NOT NULL,
  customer_id integer,
  what varchar(20),
  CONSTRAINT pk_audit PRIMARY KEY (id),
  CONSTRAINT fk_audit_customer FOREIGN KEY (customer_id) REFERENCES customer (id)
);
CREATE INDEX audit_what ON audit (what);
)";

using VersionAlterOnPostgreSQL = TPgServerTest;

}  // namespace

TEST_F(VersionAlterOnPostgreSQL, RenamesAltersAndMovesKeepingRowsAndTheSequenceValue) {
  TShippedTargetsScope targets;
  TPgScratchDatabase scratch(Server, CurrentTestName());
  TPostgreSQLConnection connection;
  connection.SetDBID("postgresql9");
  SetParameters(connection, scratch.Name());
  std::unique_ptr<TVELDataDictionary> earlier = ImportScriptText("postgresql9", kPgEarlier).Model;
  ASSERT_TRUE(connection.Restructure->GenerateCreateScript(earlier.get(), false))
      << JoinLines(connection.Restructure->Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO customer VALUES (1, 'Ann'), (2, 'Bob')");
  connection.ExecSQL("INSERT INTO orders (customer_id, note) VALUES (1, 'x'), (2, 'y')");
  connection.ExecSQL("INSERT INTO audit VALUES (1, 1, 'made'), (2, 2, 'paid')");
  connection.Disconnect();

  auto later = std::make_unique<TVELDataDictionary>();
  later->Assign(*earlier);
  TableOf(*later, "customer").SetName("client");
  TableOf(*later, "orders").Attributes.FindByName("note")->SetName("remark");
  auto* sequence = dynamic_cast<TVELSequence*>(later->FindByName("order_number"));
  ASSERT_NE(sequence, nullptr);
  sequence->Increment = 5;
  TableOf(*later, "audit").Schema = "archive";
  later->SelectAllObjects();

  // The server keeps the keys into the renamed table and out of the moved
  // one: no key is dropped and added again.
  EXPECT_EQ(TVersionAlter(*later, *earlier).Script(connection),
            "BEGIN;\n"
            "CREATE SCHEMA IF NOT EXISTS \"archive\";\n"
            "ALTER SEQUENCE \"order_number\" INCREMENT BY 5;\n"
            "ALTER TABLE \"customer\" RENAME TO \"client\";\n"
            "ALTER TABLE \"orders\" RENAME COLUMN \"note\" TO \"remark\";\n"
            "ALTER TABLE \"audit\" SET SCHEMA \"archive\";\n"
            "COMMIT;\n");
  ASSERT_EQ(TVersionAlter(*later, *earlier).Run(connection), "");

  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, "SELECT name FROM client ORDER BY id"), "Ann,Bob");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT remark FROM orders ORDER BY id"), "x,y");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT what FROM archive.audit ORDER BY id"), "made,paid");
  // The sequence goes on from where it was, by its new step.
  EXPECT_EQ(FirstColumnOf(connection, "SELECT nextval('order_number')"), "106");
  connection.Disconnect();

  TPgScratchDatabase fresh(Server, CurrentTestName() + "_fresh");
  TPostgreSQLConnection made;
  made.SetDBID("postgresql9");
  SetParameters(made, fresh.Name());
  ASSERT_TRUE(made.Restructure->GenerateCreateScript(later.get(), false)) << JoinLines(made.Restructure->Lines, false);
  EXPECT_EQ(CatalogueText(DescribePgDatabase(Server, scratch.Name())),
            CatalogueText(DescribePgDatabase(Server, fresh.Name())));
}

namespace {

// MariaDB has no schemas: the table and column renames (its sequences below).
const char* const kMyEarlier = R"(
CREATE TABLE customer (
  id integer NOT NULL,
  name varchar(50),
  CONSTRAINT pk_customer PRIMARY KEY (id)
);
CREATE TABLE orders (
  id integer NOT NULL,
  customer_id integer,
  note varchar(20),
  CONSTRAINT pk_orders PRIMARY KEY (id),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id)
);
)";

using VersionAlterOnMariaDB = TMyServerTest;

}  // namespace

TEST_F(VersionAlterOnMariaDB, RenamesKeepingRows) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  std::unique_ptr<TVELDataDictionary> earlier = ImportScriptText("mysql8", kMyEarlier).Model;
  ASSERT_TRUE(connection.Restructure->GenerateCreateScript(earlier.get(), false))
      << JoinLines(connection.Restructure->Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO customer VALUES (1, 'Ann'), (2, 'Bob')");
  connection.ExecSQL("INSERT INTO orders VALUES (1, 1, 'x'), (2, 2, 'y')");
  connection.Disconnect();

  auto later = std::make_unique<TVELDataDictionary>();
  later->Assign(*earlier);
  TableOf(*later, "customer").SetName("client");
  TableOf(*later, "orders").Attributes.FindByName("note")->SetName("remark");
  later->SelectAllObjects();

  EXPECT_EQ(TVersionAlter(*later, *earlier).Script(connection),
            "RENAME TABLE `customer` TO `client`;\n"
            "ALTER TABLE `orders` RENAME COLUMN `note` TO `remark`;\n");
  ASSERT_EQ(TVersionAlter(*later, *earlier).Run(connection), "");

  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, "SELECT name FROM client ORDER BY id"), "Ann,Bob");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT remark FROM orders ORDER BY id"), "x,y");
  connection.Disconnect();

  // The key kept by the server now references the renamed table.
  TMyScratchDatabase fresh(Server, CurrentTestName() + "_fresh");
  TMySQLConnection made;
  made.SetDBID("mysql8");
  SetParameters(made, fresh.Name());
  ASSERT_TRUE(made.Restructure->GenerateCreateScript(later.get(), false)) << JoinLines(made.Restructure->Lines, false);
  EXPECT_EQ(CatalogueText(DescribeMyDatabase(Server, scratch.Name())),
            CatalogueText(DescribeMyDatabase(Server, fresh.Name())));
}

// A changed MariaDB sequence is altered, never dropped and made again: it
// goes on from the value it reached, and a renamed one keeps its value too.
TEST_F(VersionAlterOnMariaDB, SequenceChangesKeepTheValueReached) {
  TShippedTargetsScope targets;
  TMyScratchDatabase scratch(Server, CurrentTestName());
  TMySQLConnection connection;
  connection.SetDBID("mysql8");
  SetParameters(connection, scratch.Name());
  std::unique_ptr<TVELDataDictionary> earlier =
      ImportScriptText("mysql8",
                       "CREATE SEQUENCE order_number START WITH 100 NOCACHE;\n"
                       "CREATE SEQUENCE spare START WITH 7 CACHE 20 CYCLE;\n"
                       "CREATE TABLE orders (id BIGINT NOT NULL DEFAULT NEXT VALUE FOR order_number, note varchar(9), "
                       "PRIMARY KEY (id));\n")
          .Model;
  ASSERT_TRUE(connection.Restructure->GenerateCreateScript(earlier.get(), false))
      << JoinLines(connection.Restructure->Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO orders (note) VALUES ('x'), ('y')");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT NEXTVAL(spare)"), "7");
  connection.Disconnect();

  auto later = std::make_unique<TVELDataDictionary>();
  later->Assign(*earlier);
  auto* numbers = dynamic_cast<TVELSequence*>(later->FindByName("order_number"));
  auto* spare = dynamic_cast<TVELSequence*>(later->FindByName("spare"));
  ASSERT_NE(numbers, nullptr);
  ASSERT_NE(spare, nullptr);
  numbers->Increment = 5;
  numbers->MaxValue = "1000000";
  spare->SetName("reserve");
  spare->Cycle = "NOCYCLE";
  spare->CacheCode = "NOCACHE";
  spare->Cache.clear();
  later->SelectAllObjects();

  const std::string script = TVersionAlter(*later, *earlier).Script(connection);
  EXPECT_NE(script.find("ALTER SEQUENCE `order_number` INCREMENT BY 5 MAXVALUE 1000000;"), std::string::npos) << script;
  EXPECT_NE(script.find("RENAME TABLE `spare` TO `reserve`;\nALTER SEQUENCE `reserve` NOCACHE NOCYCLE;"),
            std::string::npos)
      << script;
  EXPECT_EQ(script.find("DROP SEQUENCE"), std::string::npos) << script;
  ASSERT_EQ(TVersionAlter(*later, *earlier).Run(connection), "");

  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, "SELECT id FROM orders ORDER BY id"), "100,101");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT NEXTVAL(order_number)"), "102");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT NEXTVAL(order_number)"), "107");
  EXPECT_NE(FirstColumnOf(connection, "SELECT NEXTVAL(reserve)"), "7");
  connection.Disconnect();
}

namespace {

// The view reads the column that changes type, so the alter drops it and
// makes it again; the database has lost it meanwhile.
const char* const kPgDomainEarlier = R"(
CREATE DOMAIN money4 AS numeric(19,4);
CREATE TABLE price (
  id integer NOT NULL,
  amount numeric(19,4),
  CONSTRAINT pk_price PRIMARY KEY (id)
);
CREATE VIEW price_list AS SELECT id, amount FROM price;
)";

}  // namespace

// A column moved onto a domain is altered to the domain, as the create road
// writes it, so the server then describes the database as the later
// version's own script makes it; a view the alter makes again is dropped
// in a form that does not stop the script where the view is missing.
TEST_F(VersionAlterOnPostgreSQL, ColumnMovedOntoADomainTakesTheDomainAndAMissingViewIsMadeAgain) {
  TShippedTargetsScope targets;
  TPgScratchDatabase scratch(Server, CurrentTestName());
  TPostgreSQLConnection connection;
  connection.SetDBID("postgresql9");
  SetParameters(connection, scratch.Name());
  std::unique_ptr<TVELDataDictionary> earlier = ImportScriptText("postgresql9", kPgDomainEarlier).Model;
  ASSERT_TRUE(connection.Restructure->GenerateCreateScript(earlier.get(), false))
      << JoinLines(connection.Restructure->Lines, false);
  connection.Connect();
  connection.ExecSQL("INSERT INTO price VALUES (1, 2.5), (2, 1234.5678)");
  connection.ExecSQL("DROP VIEW price_list");
  connection.Disconnect();

  auto later = std::make_unique<TVELDataDictionary>();
  later->Assign(*earlier);
  dynamic_cast<TVELAttribute*>(TableOf(*later, "price").Attributes.FindByName("amount"))->SetDomainByName("money4");
  later->SelectAllObjects();

  const std::string script = TVersionAlter(*later, *earlier).Script(connection);
  EXPECT_NE(script.find("ALTER TABLE \"price\" ALTER COLUMN \"amount\" TYPE \"money4\";"), std::string::npos) << script;
  EXPECT_NE(script.find("DROP VIEW IF EXISTS \"price_list\";"), std::string::npos) << script;
  ASSERT_EQ(TVersionAlter(*later, *earlier).Run(connection), "");

  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, "SELECT amount FROM price_list ORDER BY id"), "2.5000,1234.5678");
  connection.Disconnect();

  TPgScratchDatabase fresh(Server, CurrentTestName() + "_fresh");
  TPostgreSQLConnection made;
  made.SetDBID("postgresql9");
  SetParameters(made, fresh.Name());
  ASSERT_TRUE(made.Restructure->GenerateCreateScript(later.get(), false)) << JoinLines(made.Restructure->Lines, false);
  EXPECT_EQ(CatalogueText(DescribePgDatabase(Server, scratch.Name())),
            CatalogueText(DescribePgDatabase(Server, fresh.Name())));
}
