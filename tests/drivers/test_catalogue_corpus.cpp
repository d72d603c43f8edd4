// Real schemas loaded into a fresh PostgreSQL database with psql, as their
// EXPECTED.md records (edits applied to a temporary copy), then imported
// from the catalogue: the model holds what the engine's catalogue counted.
// The facts compared are the ones the model has a place for; what the model
// leaves out by design (sequences a column owns, extension functions,
// aggregates) is subtracted as the import's log says.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
#include "zPgTestServer.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

fs::path RealCorpusDir() { return fs::path(CorpusSqlDir()).parent_path() / "real"; }

// A line of a file replaced before loading, as EXPECTED.md records it.
struct TEdit {
  const char* File;
  const char* From;
  const char* To;
};

struct TSource {
  const char* Folder;
  std::vector<const char*> Files;
  // The line after which the PostgreSQL facts table comes.
  const char* Heading;
  std::vector<TEdit> Edits;
};

// musicbrainz is not among them: its Extensions.sql makes a C-language
// function, which only a superuser may, and the test server's user is none.
const std::vector<TSource>& Sources() {
  static const std::vector<TSource> sources = {
      {"roundcube", {"postgres.initial.sql"}, "### PostgreSQL", {}},
      {"icinga2-ido", {"pgsql.sql"}, "### PostgreSQL", {}},
      {"spring-batch", {"schema-postgresql.sql"}, "### PostgreSQL", {}},
      {"freeradius", {"postgresql_schema.sql"}, "### PostgreSQL", {}},
      {"phpbb-3.0", {"postgres_schema.sql"}, "### PostgreSQL", {}},
      {"flowable", {"flowable.postgres.all.create.sql"}, "### PostgreSQL", {}},
      {"synapse", {"main.full.sql.postgres", "state.full.sql.postgres", "common.full.sql.postgres"}, "PostgreSQL:", {}},
      // No PostGIS here: the loaded copy leaves it out and keeps the one
      // column of its type as bytea.
      {"osm-website",
       {"structure.sql"},
       "## Facts",
       {{"structure.sql", "CREATE EXTENSION IF NOT EXISTS postgis WITH SCHEMA public;", ""},
        {"structure.sql", "COMMENT ON EXTENSION postgis", "-- "},
        {"structure.sql", "zone public.geometry(Polygon,4326) NOT NULL,", "zone bytea NOT NULL,"}}},
  };
  return sources;
}

// The rows of the first facts table after the heading: fact -> number.
std::map<std::string, long> ReadFacts(const fs::path& expected, const std::string& heading) {
  std::ifstream in(expected);
  std::map<std::string, long> facts;
  std::string line;
  bool after = false, inTable = false;
  while (std::getline(in, line)) {
    if (!after) {
      after = line.starts_with(heading);
      continue;
    }
    if (!inTable) {
      inTable = line.starts_with("| fact |");
      continue;
    }
    if (line.starts_with("| ---")) continue;
    if (!line.starts_with("|")) break;
    const std::size_t second = line.find('|', 1);
    const std::size_t third = line.find('|', second + 1);
    if (second == std::string::npos || third == std::string::npos) continue;
    std::string fact(TrimView(std::string_view(line).substr(1, second - 1)));
    const std::string value(TrimView(std::string_view(line).substr(second + 1, third - second - 1)));
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (end != value.c_str() && *end == '\0') facts[fact] = number;
  }
  return facts;
}

// The file with the recorded edits made to each line that holds their text.
fs::path EditedCopy(const fs::path& file, const std::vector<TEdit>& edits, const fs::path& folder) {
  std::vector<const TEdit*> own;
  for (const TEdit& edit : edits)
    if (file.filename() == edit.File) own.push_back(&edit);
  if (own.empty()) return file;
  std::ifstream in(file, std::ios::binary);
  const fs::path copy = folder / file.filename();
  std::ofstream out(copy, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    for (const TEdit* edit : own) {
      const std::size_t at = line.find(edit->From);
      if (at == std::string::npos) continue;
      // An empty replacement leaves the line out; a "-- " one comments it.
      if (std::string_view(edit->To) == "-- ")
        line = "-- " + line;
      else if (*edit->To == '\0')
        line.clear();
      else
        line.replace(at, std::strlen(edit->From), edit->To);
    }
    out << line << '\n';
  }
  return copy;
}

class CatalogueCorpusOnPostgreSQL : public TPgServerTest,
                                    public ::testing::WithParamInterface<TSource> {};

long Fact(const std::map<std::string, long>& facts, const std::string& name) {
  const auto found = facts.find(name);
  return found == facts.end() ? 0 : found->second;
}

}  // namespace

TEST_P(CatalogueCorpusOnPostgreSQL, ImportGivesTheEnginesCounts) {
  const TSource& source = GetParam();
  const fs::path folder = RealCorpusDir() / source.Folder;
  if (!fs::is_directory(folder)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << folder;
    GTEST_SKIP() << "no real-schema corpus at " << folder << "; this test needs it";
  }
  const std::map<std::string, long> facts = ReadFacts(folder / "EXPECTED.md", source.Heading);
  ASSERT_FALSE(facts.empty()) << "no PostgreSQL facts in " << folder / "EXPECTED.md";

  TPgScratchDatabase scratch(Server, std::string("corpus_") + source.Folder);
  const fs::path work = MakeTestTempDir();
  const fs::path passFile = work / "pgpass";
  {
    std::ofstream out(passFile);
    out << Server.Host << ':' << Server.Port << ':' << scratch.Name() << ':' << Server.User << ':' << Server.Password
        << '\n';
  }
  chmod(passFile.c_str(), 0600);
  for (const char* name : source.Files) {
    const fs::path file = EditedCopy(folder / name, source.Edits, work);
    const std::string command = "PGPASSFILE=" + ShellQuoted(passFile.string()) + " psql -X -q -v ON_ERROR_STOP=0 -h " +
                                ShellQuoted(Server.Host) + " -p " + ShellQuoted(Server.Port) + " -U " +
                                ShellQuoted(Server.User) + " -d " + ShellQuoted(scratch.Name()) + " -f " +
                                ShellQuoted(file.string()) + " >" + ShellQuoted((work / "psql.log").string()) +
                                " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "psql did not run on " << name;
  }

  TVELDataDictionary model;
  model.SetTargetDBMS("postgresql9");
  TPostgreSQLConnection connection;
  SetParameters(connection, scratch.Name());
  TVELSettingsList parameters;
  parameters.Assign(connection.Parameters);
  TStringList messages;
  ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
  for (const std::string& line : messages) EXPECT_FALSE(line.starts_with("Error")) << line;

  std::map<std::string, long> got;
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
    got["indexes"] += table->Indexes.Count();
    for (TVELIndex* index : table->Indexes) {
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
  want["foreign keys"] = Fact(facts, "foreign keys");
  want["views"] = Fact(facts, "views");
  // A sequence a column owns is that column's numbering.
  want["sequences"] = Fact(facts, "sequences (all)") - Fact(facts, "– owned by a serial/identity column");
  want["functions"] = Fact(facts, "functions") + Fact(facts, "trigger functions");
  want["enums"] = Fact(facts, "enum types");
  for (const auto& [fact, count] : want) got.try_emplace(fact, 0);
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(RealSchemas, CatalogueCorpusOnPostgreSQL, ::testing::ValuesIn(Sources()),
                         [](const ::testing::TestParamInfo<TSource>& info) {
                           std::string name = info.param.Folder;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });
