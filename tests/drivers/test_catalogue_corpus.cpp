// Real schemas loaded into a fresh PostgreSQL database with psql, as their
// EXPECTED.md records (edits applied to a temporary copy), then imported
// from the catalogue: the model holds what the engine's catalogue counted.
// The facts compared are the ones the model has a place for; what the model
// leaves out by design (sequences a column owns, extension functions, the
// copies of a partitioned table's foreign keys in its partitions) is
// subtracted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "zCorpusSources.h"
#include "zPgTestServer.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

class CatalogueCorpusOnPostgreSQL : public TPgServerTest,
                                    public ::testing::WithParamInterface<TCorpusSource> {};

long Fact(const std::map<std::string, long>& facts, const std::string& name) {
  const auto found = facts.find(name);
  return found == facts.end() ? 0 : found->second;
}

// The source loaded with psql by the user into a scratch database and
// imported by the same user: the model's counts against its EXPECTED.md.
void ExpectTheEnginesCounts(const TPgTestServer& user, const TCorpusSource& source) {
  const fs::path folder = RealCorpusDir() / source.Folder;
  if (!fs::is_directory(folder)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << folder;
    GTEST_SKIP() << "no real-schema corpus at " << folder << "; this test needs it";
  }
  const std::map<std::string, long> facts = ReadCorpusFacts(folder / "EXPECTED.md", source.Heading);
  ASSERT_FALSE(facts.empty()) << "no PostgreSQL facts in " << folder / "EXPECTED.md";

  TPgScratchDatabase scratch(user, std::string("corpus_") + source.Folder);
  const fs::path work = MakeTestTempDir();
  const TClientRun load = RunPsql(user, scratch.Name(), LoadFiles(source, work), false, work);
  ASSERT_TRUE(load.Ran) << "psql did not run on " << source.Folder << ":\n" << load.Output;

  TVELDataDictionary model;
  model.SetTargetDBMS("postgresql9");
  TPostgreSQLConnection connection;
  connection.Parameters.SetValue("Host", user.Host);
  connection.Parameters.SetValue("Port", user.Port);
  connection.Parameters.SetValue("DatabaseName", scratch.Name());
  connection.Parameters.SetValue("UserName", user.User);
  connection.Parameters.SetValue("Password", user.Password);
  TVELSettingsList parameters;
  parameters.Assign(connection.Parameters);
  TStringList messages;
  ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
  std::map<std::string, long> got;
  for (const std::string& line : messages) {
    EXPECT_FALSE(line.starts_with("Error")) << line;
  }

  TVELObjectRefs entities;
  model.GetEntities(entities);
  got["tables"] = entities.Count();
  for (TVELNamedObject* object : entities) {
    auto* table = static_cast<TVELEntity*>(object);
    got["columns"] += table->Attributes.Count();
    for (TVELAttribute* column : table->Attributes) {
      got["not null"] += column->IsNotNull() ? 1 : 0;
      got["arrays"] += column->DataType->ArrayOptions.empty() ? 0 : 1;
    }
    got["primary keys"] += table->PKConstraint->AttributeIDs.Count() > 0 ? 1 : 0;
    for (TVELConstraint* constraint : table->GetAllConstraints()) {
      got["unique"] += constraint->Kind == TVELConstraintKind::Unique ? 1 : 0;
      got["checks"] += constraint->Kind == TVELConstraintKind::Check &&
                               constraint->Level == TVELConstraintLevel::TableConstraint
                           ? 1
                           : 0;
    }
    for (TVELIndex* index : table->Indexes) {
      // A primary-key index holds a key declared against its column order;
      // the server counts it with the key's constraint.
      if (index->GeneratedKind == TVELGeneratedIndexKind::PrimaryKey) continue;
      got["indexes"] += 1;
      got["unique indexes"] += index->IndexType == "UNIQUE" ? 1 : 0;
      got["partial"] += index->IndexOptions.starts_with("WHERE ") ? 1 : 0;
    }
    got["triggers"] += table->Triggers.Count();
  }
  TVELObjectRefs list;
  model.GetRelationships(list);
  got["foreign keys"] = list.Count();
  list.Clear();
  model.GetViews(list);
  got["views"] = list.Count();
  list.Clear();
  model.GetSequences(list);
  got["sequences"] = list.Count();
  list.Clear();
  model.GetProcedures(list);
  got["functions"] = list.Count();
  list.Clear();
  model.GetDomains(list);
  for (TVELNamedObject* object : list)
    got["enums"] += static_cast<TVELDomain*>(object)->DataType->DataType == "ENUM" ? 1 : 0;

  std::map<std::string, long> want;
  want["tables"] = Fact(facts, "tables (ordinary)") + Fact(facts, "tables (partitioned parents)") +
                   Fact(facts, "tables (partitions)");
  want["columns"] = Fact(facts, "columns of tables (all tables incl. partitions)");
  want["not null"] = Fact(facts, "columns NOT NULL");
  want["arrays"] = Fact(facts, "columns of array type");
  want["primary keys"] = Fact(facts, "primary keys");
  want["unique"] = Fact(facts, "unique constraints");
  want["checks"] = Fact(facts, "check constraints (table)");
  want["indexes"] = Fact(facts, "indexes not backing a constraint");
  want["unique indexes"] = Fact(facts, "– of which unique");
  want["partial"] = Fact(facts, "– of which partial (WHERE)");
  want["triggers"] = Fact(facts, "triggers");
  // The server keeps a copy of a partitioned table's foreign keys in each of
  // its partitions, and makes it again with the partition; the model keeps
  // them once, with the parent.
  long partitionCopies = 0;
  for (TVELNamedObject* object : entities) {
    const std::string parentName = static_cast<TVELEntity*>(object)->ExtraProps.GetValue("ep_partitionof");
    if (TVELEntity* parent = parentName.empty() ? nullptr : model.FindEntity(parentName))
      partitionCopies += static_cast<long>(parent->GetFKConstraints().size());
  }
  want["foreign keys"] = Fact(facts, "foreign keys") - partitionCopies;
  want["views"] = Fact(facts, "views");
  // A sequence a column owns is that column's numbering.
  want["sequences"] = Fact(facts, "sequences (all)") - Fact(facts, "– owned by a serial/identity column");
  // Aggregates and text search configurations come in as routines.
  want["functions"] = Fact(facts, "functions") + Fact(facts, "trigger functions") + Fact(facts, "aggregates") +
                      Fact(facts, "text search configurations");
  want["enums"] = Fact(facts, "enum types");
  for (const auto& [fact, count] : want) got.try_emplace(fact, 0);
  EXPECT_EQ(got, want);
}

using CatalogueCorpusOnPostgreSQLAsAdministrator = TPgServerTest;

}  // namespace

TEST_P(CatalogueCorpusOnPostgreSQL, ImportGivesTheEnginesCounts) { ExpectTheEnginesCounts(Server, GetParam()); }

// Its extensions and its C-language function are a superuser's: loaded and
// imported by the administrator.
TEST_F(CatalogueCorpusOnPostgreSQLAsAdministrator, MusicBrainzImportGivesTheEnginesCounts) {
  ExpectTheEnginesCounts(PgAdministrator(Server), MusicBrainzCorpusSource());
}

INSTANTIATE_TEST_SUITE_P(RealSchemas, CatalogueCorpusOnPostgreSQL, ::testing::ValuesIn(PostgreSQLCorpusSources()),
                         [](const ::testing::TestParamInfo<TCorpusSource>& info) { return CorpusTestName(info.param); });
