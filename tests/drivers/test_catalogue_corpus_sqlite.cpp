// Real schemas loaded into a new SQLite file with the sqlite3 shell, as their
// EXPECTED.md records, then imported from the file's catalogue: the model
// holds what the engine counted. Calibre's attached schemas are files of
// their own, which one file's catalogue does not hold: the round trip
// counts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "dbaccess/zCreateDBConnection.h"
#include "elements/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "zCorpusSources.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

class CatalogueCorpusOnSQLite : public ::testing::TestWithParam<TCorpusSource> {};

// Where the facts of both dialects share one section, each table comes
// after a line that is its dialect's name alone; an earlier paragraph may
// begin with the same word, so the facts are read from that line on.
std::map<std::string, long> SQLiteFacts(const fs::path& expected, const std::string& heading, const fs::path& work) {
  // A table that counts the main file and its attached schemas side by
  // side: the one file loaded here is the main one.
  if (heading == "## Facts") return ReadCorpusFacts(expected, heading, "main");
  if (heading != "SQLite:") return ReadCorpusFacts(expected, heading);
  const std::string text = ReadBytes(expected);
  const std::size_t at = text.find("\n" + heading + "\n");
  if (at == std::string::npos) return {};
  const fs::path part = work / "EXPECTED.sqlite.md";
  WriteBytes(part, text.substr(at + 1));
  return ReadCorpusFacts(part, heading);
}

}  // namespace

TEST_P(CatalogueCorpusOnSQLite, ImportGivesTheEnginesCounts) {
  const TCorpusSource& source = GetParam();
  const fs::path folder = RealCorpusDir() / source.Folder;
  if (!fs::is_directory(folder)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << folder;
    GTEST_SKIP() << "no real-schema corpus at " << folder << "; this test needs it";
  }
  const fs::path work = MakeTestTempDir();
  const std::map<std::string, long> facts = SQLiteFacts(folder / "EXPECTED.md", source.Heading, work);
  ASSERT_FALSE(facts.empty()) << "no SQLite facts in " << folder / "EXPECTED.md";

  const fs::path database = work / "corpus.db";
  const TClientRun load = RunSqlite3(database, LoadFiles(source, work), false, work);
  ASSERT_TRUE(load.Ran) << "sqlite3 did not run on " << source.Folder << ":\n" << load.Output;

  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("sqlite3");
  TVELSettingsList parameters;
  parameters.SetValue("databasefile", database.string());
  TStringList messages;
  ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
  for (const std::string& line : messages) EXPECT_FALSE(line.starts_with("Error")) << line;

  std::map<std::string, long> got;
  TVELObjectRefs entities;
  model.GetEntities(entities);
  for (TVELNamedObject* object : entities) {
    auto* table = static_cast<TVELEntity*>(object);
    // A virtual table is a table of the model kept with its module; the
    // engine lists it apart from the ordinary ones.
    if (!table->ExtraProps.GetValue("ep_virtualtable").empty()) {
      got["virtual tables"] += 1;
      continue;
    }
    got["tables (ordinary)"] += 1;
    got["triggers"] += table->Triggers.Count();
    got["columns"] += table->Attributes.Count();
    // NOT NULL is not compared: the target makes every key column NOT NULL,
    // where the engine counts only those declared so.
    for (TVELAttribute* column : table->Attributes)
      got["columns with default"] += column->GetDefaultValue().empty() ? 0 : 1;
    got["primary keys"] += table->PKConstraint->AttributeIDs.Count() > 0 ? 1 : 0;
    // A primary-key index holds a key's declared order; it is no CREATE INDEX.
    for (TVELIndex* index : table->Indexes)
      got["indexes (CREATE INDEX)"] += index->GeneratedKind == TVELGeneratedIndexKind::PrimaryKey ? 0 : 1;
  }
  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  got["foreign keys"] = relationships.Count();
  TVELObjectRefs views;
  model.GetViews(views);
  got["views"] = views.Count();

  const std::map<std::string, long> want = FactsBothKnow(got, facts);
  EXPECT_EQ(got, want);
  std::error_code ec;
  fs::remove_all(work, ec);
}

INSTANTIATE_TEST_SUITE_P(RealSchemas, CatalogueCorpusOnSQLite, ::testing::ValuesIn(SQLiteCorpusSources()),
                         [](const ::testing::TestParamInfo<TCorpusSource>& info) { return CorpusTestName(info.param); });
