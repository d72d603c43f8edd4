// A primary key declared in another order than its columns keeps that order:
// the model keeps the key's attributes in column order, so the declared order
// lives in the key's primary-key index, and every script writes PRIMARY KEY
// in it. Each engine's catalogue and the script import are read on the same
// table, and the generated script is run again where a server is at hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/interbase/zInterBaseDriver.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "elements/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "zFbTestServer.h"
#include "zModelTestSupport.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

std::string KeyOrder(const TVELEntity& table) {
  std::vector<TVELAttribute*> key;
  table.GetPKAttributesInKeyOrder(key);
  std::string text;
  for (const TVELAttribute* attribute : key) text += (text.empty() ? "" : ",") + LowerCase(attribute->GetName());
  return text;
}

// The PRIMARY KEY clause of the create script, names without their quotes
// and in lower case, so one expectation serves every target's quoting.
std::string PrimaryKeyClause(const TStringList& script) {
  std::string text = LowerCase(Joined(script));
  std::erase_if(text, [](char c) { return c == '"' || c == '`' || c == '[' || c == ']'; });
  const std::size_t at = text.find("primary key (");
  if (at == std::string::npos) return "no primary key in:\n" + text;
  const std::size_t end = text.find(')', at);
  return text.substr(at, end - at + 1);
}

// Checks what every engine's import must give for table t (id, d, note)
// keyed (d, id), and the create script the model's target writes.
void ExpectDeclaredOrder(TVELDataDictionary& model, const std::string& table, const std::string& target,
                         const TStringList& messages) {
  TVELEntity* t = model.FindEntity(table);
  ASSERT_NE(t, nullptr) << JoinLines(messages, false);
  EXPECT_EQ(Names(t->Attributes).size(), 3u);
  EXPECT_EQ(KeyOrder(*t), "d,id") << JoinLines(messages, false);
  // The attribute list itself stays in column order, as everything else that
  // walks the key expects.
  std::vector<TVELAttribute*> byColumn;
  t->GetPKAttributes(byColumn);
  ASSERT_EQ(byColumn.size(), 2u);
  EXPECT_EQ(LowerCase(byColumn[0]->GetName()), "id");
  const TScripts scripts = GenerateScripts(model, target);
  EXPECT_EQ(scripts.CreateErrors, 0) << Joined(scripts.Create);
  EXPECT_EQ(PrimaryKeyClause(scripts.Create), "primary key (d, id)");
  // The index that holds the order is the key's own: no second one.
  EXPECT_EQ(LowerCase(Joined(scripts.Create)).find("idx_t_pk"), std::string::npos) << Joined(scripts.Create);
}

}  // namespace

// ---- the model alone

TEST(PKKeyOrder, TheDeclaredOrderLivesInThePrimaryKeyIndex) {
  TShippedTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("postgresql9");
  TVELEntity* t = AddNamedEntity(*model, "t");
  TVELAttribute* id = AddTypedAttribute(*t, "id", "INTEGER");
  TVELAttribute* d = AddTypedAttribute(*t, "d", "DATE");
  AddTypedAttribute(*t, "n", "INTEGER");
  t->PKConstraint->GetAttributeIDs().AddAttribute(*d);
  t->PKConstraint->GetAttributeIDs().AddAttribute(*id);

  t->KeepDeclaredPKOrder();
  t->SyncPKAttributeOrder();
  ASSERT_EQ(t->Indexes.Count(), 1);
  TVELIndex* index = t->GetIndex(0);
  EXPECT_EQ(index->GeneratedKind, TVELGeneratedIndexKind::PrimaryKey);
  EXPECT_TRUE(index->IsPrimaryKeyIndex());
  EXPECT_EQ(KeyOrder(*t), "d,id");
  EXPECT_EQ(t->PKConstraint->GetDefinitionSQL(), "PRIMARY KEY (d, id)");
  // Done again, nothing is added; a key in column order needs no index.
  t->KeepDeclaredPKOrder();
  EXPECT_EQ(t->Indexes.Count(), 1);

  // Updating the key indexes keeps the order the replaced index held.
  int added = 0, deleted = 0, updated = 0;
  UpdatePKIndex(*t, added, deleted, "PK_IDX_%table%", false, updated);
  EXPECT_EQ(updated, 1);
  ASSERT_EQ(t->Indexes.Count(), 1);
  EXPECT_EQ(KeyOrder(*t), "d,id");

  // The project text keeps it.
  TVELDataDictionary again;
  again.SetTargetDBMS("postgresql9");
  again.LoadFromXML(model->SaveToXML());
  ASSERT_NE(again.FindEntity("t"), nullptr);
  EXPECT_EQ(KeyOrder(*again.FindEntity("t")), "d,id");

  // The default generation options drop primary-key indexes from the copy
  // they write; the clause keeps the order all the same, and no index is
  // written for the key.
  const TScripts scripts = GenerateScripts(*model, "postgresql9");
  EXPECT_EQ(PrimaryKeyClause(scripts.Create), "primary key (d, id)");

  // A key that changes makes the index's order no longer the key's: the key
  // falls back to column order rather than to a stale one.
  TVELAttribute* n = dynamic_cast<TVELAttribute*>(t->Attributes.FindByName("n"));
  t->AddToPrimaryKey(*n);
  EXPECT_EQ(KeyOrder(*t), "id,d,n");
  EXPECT_FALSE(t->GetIndex(0)->IsPrimaryKeyIndex());

  TVELEntity* u = AddNamedEntity(*model, "u");
  TVELAttribute* a = AddTypedAttribute(*u, "a", "INTEGER");
  TVELAttribute* b = AddTypedAttribute(*u, "b", "INTEGER");
  u->PKConstraint->GetAttributeIDs().AddAttribute(*a);
  u->PKConstraint->GetAttributeIDs().AddAttribute(*b);
  u->KeepDeclaredPKOrder();
  EXPECT_EQ(u->Indexes.Count(), 0);
}

TEST(PKKeyOrder, TheScriptImportKeepsTheDeclaredOrder) {
  TShippedTargetsScope scope;
  const std::string dir = MakeTestTempDir();
  const std::string file = dir + "/t.sql";
  std::ofstream(file) << "CREATE TABLE t (id INTEGER NOT NULL, d DATE NOT NULL, note VARCHAR(10), "
                         "PRIMARY KEY (d, id));\n";
  TVELDataDictionary model;
  model.SetTargetDBMS("postgresql9");
  TStringList messages;
  ImportSQLFile(model, nullptr, file, nullptr, &messages);
  ExpectDeclaredOrder(model, "t", "postgresql9", messages);
  std::filesystem::remove_all(dir);
}

TEST(PKKeyOrder, SQLiteFileKeepsTheDeclaredOrder) {
  TShippedTargetsScope scope;
  const std::string dir = MakeTestTempDir();
  {
    TSQLiteConnection connection;
    connection.Parameters.SetValue("databasefile", dir + "/k.db");
    ASSERT_TRUE(connection.CreateDatabase());
    connection.SetDBID("sqlite3");
    connection.Connect();
    connection.ExecSQL("CREATE TABLE t (id INTEGER NOT NULL, d DATE NOT NULL, note TEXT, PRIMARY KEY (d, id))");
    connection.Disconnect();
  }
  TVELDataDictionary model;
  model.SetTargetDBMS("sqlite3");
  TVELSettingsList parameters;
  parameters.SetValue("databasefile", dir + "/k.db");
  TStringList messages;
  ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
  ExpectDeclaredOrder(model, "t", "sqlite3", messages);
  std::filesystem::remove_all(dir);
}

namespace {

class PKKeyOrderPostgreSQL : public TPgScratchTest {};

}  // namespace

TEST_F(PKKeyOrderPostgreSQL, TheCatalogueAndTheServerKeepTheDeclaredOrder) {
  TShippedTargetsScope scope;
  Connection.ExecSQL("CREATE TABLE t (id int NOT NULL, d date NOT NULL, note text, PRIMARY KEY (d, id))");
  TVELDataDictionary model;
  model.SetTargetDBMS("postgresql9");
  TVELSettingsList parameters;
  SetParameters(Connection, Scratch->Name());
  parameters.Assign(Connection.Parameters);
  TStringList messages;
  ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
  ExpectDeclaredOrder(model, "public.t", "postgresql9", messages);

  // Written into a fresh database, the server holds the key as declared.
  TPgScratchDatabase copy(Server, CurrentTestName() + "_copy");
  TPostgreSQLConnection connection;
  connection.SetDBID("postgresql9");
  SetParameters(connection, copy.Name());
  connection.Connect();
  TPostgreSQLRestructure generator(&connection);
  model.SelectAllObjects();
  ASSERT_TRUE(generator.GenerateCreateScript(&model, false)) << JoinLines(generator.Lines, false);
  if (!connection.IsConnected()) connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection,
                          "SELECT string_agg(a.attname, ',' ORDER BY k.n) FROM pg_index i CROSS JOIN LATERAL "
                          "unnest(i.indkey) WITH ORDINALITY AS k(attnum, n) JOIN pg_attribute a ON a.attrelid = "
                          "i.indrelid AND a.attnum = k.attnum WHERE i.indisprimary AND i.indrelid = 'public.t'::regclass"),
            "d,id");
  // No second index for the key.
  EXPECT_EQ(FirstColumnOf(connection, "SELECT count(*) FROM pg_index WHERE indrelid = 'public.t'::regclass"), "1")
      << JoinLines(generator.Lines, false);
}

namespace {

class PKKeyOrderMariaDB : public TMyScratchTest {};

}  // namespace

TEST_F(PKKeyOrderMariaDB, TheCatalogueKeepsTheDeclaredOrder) {
  TShippedTargetsScope scope;
  Connection.ExecSQL("CREATE TABLE t (id INT NOT NULL, d DATE NOT NULL, note TEXT, PRIMARY KEY (d, id))");
  TVELDataDictionary model;
  model.SetTargetDBMS("mysql8");
  TVELSettingsList parameters;
  parameters.Assign(Connection.Parameters);
  TStringList messages;
  const TStringList tables = {"t"};
  ImportDatabase(model, parameters, nullptr, nullptr, &tables, &messages);
  ExpectDeclaredOrder(model, "t", "mysql8", messages);
}

namespace {

class PKKeyOrderFirebird : public TFbScratchTest {};

}  // namespace

TEST_F(PKKeyOrderFirebird, TheCatalogueKeepsTheDeclaredOrder) {
  TShippedTargetsScope scope;
  Connection.ExecSQL("CREATE TABLE T (ID INTEGER NOT NULL, D DATE NOT NULL, NOTE VARCHAR(10), PRIMARY KEY (D, ID))");
  TVELDataDictionary model;
  model.SetTargetDBMS("firebird3");
  TVELSettingsList parameters;
  parameters.Assign(Connection.Parameters);
  TStringList messages;
  const TStringList tables = {"T"};
  ImportDatabase(model, parameters, nullptr, nullptr, &tables, &messages);
  ExpectDeclaredOrder(model, "T", "firebird3", messages);
}
