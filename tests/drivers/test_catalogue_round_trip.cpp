// The sample model created in a fresh database and imported back: the same
// tables, columns, keys, relationships and indexes, object by object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zImportFixups.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

std::string AttributeName(const TVELEntity& table, int32_t id) {
  const TVELNamedObject* attribute = table.Attributes.FindByID(id);
  return attribute != nullptr ? attribute->GetName() : "?";
}

// The server writes a sequence named in nextval('...') in its own canonical
// form: quotes only where the name needs them.
std::string CanonicalDefault(std::string text) {
  if (!text.starts_with("nextval(")) return text;
  for (const char* quoted : {"'\"", "\"'"}) {
    for (std::size_t at; (at = text.find(quoted)) != std::string::npos;)
      text.erase(at + (quoted[0] == '\'' ? 1 : 0), 1);
  }
  return text;
}

// One line per fact the round trip must keep; tables and relationships are
// sorted by name so the two models' orders do not matter, columns keep theirs.
TStringList Describe(const TVELDataDictionary& model) {
  TStringList tables, relationships;
  TVELObjectRefs entities;
  model.GetEntities(entities);
  for (TVELNamedObject* object : entities) {
    const auto* table = static_cast<const TVELEntity*>(object);
    const std::string name = table->GetQualifiedName();
    std::string text = "table " + name;
    for (const TVELAttribute* column : table->Attributes)
      text += "\n  column " + column->GetName() + " " + column->GetScriptDataType() +
              (column->IsNotNull() ? " not null" : " null") + " default=" + CanonicalDefault(column->GetDefaultValue());
    std::vector<TVELAttribute*> key;
    table->GetPKAttributes(key);
    text += "\n  key";
    for (const TVELAttribute* column : key) text += " " + column->GetName();
    // A unique constraint and a unique index over the same columns are one
    // key to the database; ascending is the order a column has unless told.
    TStringList indexes;
    for (const TVELIndex* index : table->Indexes) {
      std::string line =
          "\n  " + std::string(index->IndexType == "UNIQUE" ? "unique " : "index ") + index->GetName() + ":";
      for (const TVELIndexColumn* column : index->Columns)
        line += " " + column->GetName() + (column->SortOption == "DESC" ? " DESC" : "");
      indexes.push_back(line);
    }
    for (TVELConstraint* constraint : const_cast<TVELEntity*>(table)->GetAllConstraints()) {
      if (constraint->Kind != TVELConstraintKind::Unique) continue;
      std::string line = "\n  unique " + constraint->GetName() + ":";
      for (const std::string& id : constraint->GetAttributeIDs().Items())
        line += " " + AttributeName(*table, std::atoi(id.c_str()));
      indexes.push_back(line);
    }
    std::sort(indexes.begin(), indexes.end());
    for (const std::string& line : indexes) text += line;
    tables.push_back(text);
  }
  TVELObjectRefs links;
  model.GetRelationships(links);
  for (TVELNamedObject* object : links) {
    const auto* r = static_cast<const TVELRelationship*>(object);
    const auto* parent = dynamic_cast<const TVELEntity*>(model.FindByID(r->ParentObjectID));
    const auto* child = dynamic_cast<const TVELEntity*>(model.FindByID(r->ChildObjectID));
    if (parent == nullptr || child == nullptr) continue;
    std::string text = "relationship " + parent->GetQualifiedName() + " -> " + child->GetQualifiedName() + ":";
    for (const TVELPair* pair : r->Pairs)
      text += " " + AttributeName(*parent, pair->KeyID) + "=" + AttributeName(*child, pair->ForeignKeyID);
    text += " delete " + std::to_string(static_cast<int>(r->DeleteRule)) + " update " +
            std::to_string(static_cast<int>(r->UpdateRule));
    relationships.push_back(text);
  }
  std::sort(tables.begin(), tables.end());
  std::sort(relationships.begin(), relationships.end());
  tables.insert(tables.end(), relationships.begin(), relationships.end());
  return tables;
}

std::unique_ptr<TVELDataDictionary> EmptyModel(const std::string& target) {
  TShippedTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS(target);
  return model;
}

// The sample as every import leaves a model: the import's closing passes
// (defaults without their literal quotes among them) are not what is tested.
TStringList DescribeAsImported(const TVELDataDictionary& sample, const std::string& defaultSchema = "") {
  TVELDataDictionary copy;
  {
    TShippedTargetsScope scope;
    copy.Assign(sample);
  }
  // Objects created without a schema live in the database's default one.
  for (TVELNamedObject* object : copy)
    if (auto* dbObject = dynamic_cast<TVELDatabaseObject*>(object); dbObject != nullptr && dbObject->Schema.empty())
      dbObject->Schema = defaultSchema;
  FixImportedCode(copy, TVELSettingsList());
  return Describe(copy);
}

bool AnyError(const TStringList& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Error"); });
}

}  // namespace

TEST(CatalogueRoundTrip, SQLiteGivesTheSampleBack) {
  auto sample = SampleModel("sqlite3");
  const std::string database = MakeTestTempDir() + "/round.db";
  std::ofstream(database).close();
  {
    TShippedTargetsScope scope;
    TSQLiteConnection connection;
    connection.SetDBID("sqlite3");
    connection.Parameters.SetValue("databasefile", database);
    connection.Connect();
    TDBRestructure generator(&connection);
    ASSERT_TRUE(generator.GenerateCreateScript(sample.get(), false));
    ASSERT_EQ(generator.ErrorCount, 0) << JoinLines(generator.Lines, false);
  }
  auto imported = EmptyModel("sqlite3");
  TVELSettingsList parameters;
  parameters.SetValue("databasefile", database);
  TStringList messages;
  {
    TShippedTargetsScope scope;
    ImportDatabase(*imported, parameters, nullptr, nullptr, nullptr, &messages);
  }
  EXPECT_FALSE(AnyError(messages)) << JoinLines(messages, false);
  EXPECT_EQ(JoinLines(Describe(*imported), false), JoinLines(DescribeAsImported(*sample), false));
}

namespace {
using CatalogueRoundTripOnPostgreSQL = TPgServerTest;
}  // namespace

TEST_F(CatalogueRoundTripOnPostgreSQL, PostgreSQLGivesTheSampleBack) {
  TPgScratchDatabase scratch(Server, CurrentTestName());
  auto sample = SampleModel("postgresql9");
  TVELSettingsList parameters;
  {
    TShippedTargetsScope scope;
    TPostgreSQLConnection connection;
    connection.SetDBID("postgresql9");
    SetParameters(connection, scratch.Name());
    parameters.Assign(connection.Parameters);
    connection.Connect();
    connection.ExecSQL("CREATE SCHEMA sales");
    TPostgreSQLRestructure generator(&connection);
    ASSERT_TRUE(generator.GenerateCreateScript(sample.get(), false)) << JoinLines(generator.Lines, false);
    ASSERT_EQ(generator.ErrorCount, 0) << JoinLines(generator.Lines, false);
  }
  auto imported = EmptyModel("postgresql9");
  TStringList messages;
  {
    TShippedTargetsScope scope;
    ImportDatabase(*imported, parameters, nullptr, nullptr, nullptr, &messages);
  }
  EXPECT_FALSE(AnyError(messages)) << JoinLines(messages, false);
  EXPECT_EQ(JoinLines(Describe(*imported), false), JoinLines(DescribeAsImported(*sample, "public"), false));
}
