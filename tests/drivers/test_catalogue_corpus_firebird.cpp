// Real schemas loaded into a fresh Firebird database with isql-fb, as their
// EXPECTED.md records (edits applied to a temporary copy), then imported from
// the catalogue: the model holds what the engine counted, for the facts the
// model has a place for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "dbaccess/zCreateDBConnection.h"
#include "elements/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "zCorpusSources.h"
#include "zFbTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

namespace fs = std::filesystem;

class CatalogueCorpusOnFirebird : public TFbScratchTest, public ::testing::WithParamInterface<TCorpusSource> {};

// The facts of the table after the heading, from the column headed by the
// loaded file (a source may count files side by side), else the first.
std::map<std::string, long> FirebirdFactsOfFile(const fs::path& expected, const std::string& heading,
                                        const std::string& file) {
  std::ifstream in(expected);
  std::map<std::string, long> facts;
  std::string line;
  bool after = false;
  std::size_t column = 1;
  while (std::getline(in, line)) {
    if (!after) {
      after = line.starts_with(heading);
      continue;
    }
    if (!line.starts_with("|")) {
      if (!facts.empty()) break;
      continue;
    }
    std::vector<std::string> cells;
    for (std::size_t at = 1; at < line.size();) {
      const std::size_t next = line.find('|', at);
      if (next == std::string::npos) break;
      cells.emplace_back(TrimView(std::string_view(line).substr(at, next - at)));
      at = next + 1;
    }
    if (cells.empty() || cells[0].starts_with("---")) continue;
    if (cells[0] == "fact") {
      for (std::size_t i = 1; i < cells.size(); ++i)
        if (cells[i] == file) column = i;
      continue;
    }
    if (column >= cells.size()) continue;
    char* end = nullptr;
    const long number = std::strtol(cells[column].c_str(), &end, 10);
    if (end != cells[column].c_str() && *end == '\0') facts[cells[0]] = number;
  }
  return facts;
}

}  // namespace

TEST_P(CatalogueCorpusOnFirebird, ImportGivesTheEnginesCounts) {
  const TCorpusSource& source = GetParam();
  const fs::path folder = RealCorpusDir() / source.Folder;
  if (!fs::is_directory(folder)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << folder;
    GTEST_SKIP() << "no real-schema corpus at " << folder << "; this test needs it";
  }
  const std::map<std::string, long> facts = FirebirdFactsOfFile(folder / "EXPECTED.md", source.Heading, source.Files[0]);
  ASSERT_FALSE(facts.empty()) << "no Firebird facts in " << folder / "EXPECTED.md";

  Connection.Disconnect();
  const fs::path work = MakeTestTempDir();
  const TClientRun load = ::RunIsql(Server, Scratch->Name(), LoadFiles(source, work), false, work);
  ASSERT_TRUE(load.Ran) << "isql-fb did not run on " << source.Folder << ":\n" << load.Output;

  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("firebird3");
  TVELSettingsList parameters;
  parameters.SetValue("DatabaseName", Scratch->Name());
  parameters.SetValue("UserName", Server.User);
  parameters.SetValue("Password", Server.Password);
  TStringList messages;
  ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
  for (const std::string& line : messages) EXPECT_FALSE(line.starts_with("Error")) << line;

  std::map<std::string, long> got;
  TVELObjectRefs entities;
  model.GetEntities(entities);
  got["tables"] = entities.Count();
  for (TVELNamedObject* object : entities) {
    auto* table = static_cast<TVELEntity*>(object);
    got["columns of tables"] += table->Attributes.Count();
    for (TVELAttribute* column : table->Attributes) {
      got["columns NOT NULL"] += column->IsNotNull() ? 1 : 0;
      got["columns with default"] += column->GetDefaultValue().empty() ? 0 : 1;
    }
    got["primary keys"] += table->PKConstraint->AttributeIDs.Count() > 0 ? 1 : 0;
    for (TVELIndex* index : table->Indexes)
      got["indexes not backing a constraint"] += index->GeneratedKind == TVELGeneratedIndexKind::PrimaryKey ? 0 : 1;
  }
  TVELObjectRefs list;
  model.GetRelationships(list);
  got["foreign keys"] = list.Count();
  list.Clear();
  model.GetDomains(list);
  got["domains (user-named)"] = list.Count();

  std::map<std::string, long> want;
  for (const auto& [fact, count] : got)
    if (const auto found = facts.find(fact); found != facts.end()) want[fact] = found->second;
  std::erase_if(got, [&](const auto& entry) { return !want.contains(entry.first); });
  EXPECT_EQ(got, want);
  std::error_code ec;
  fs::remove_all(work, ec);
}

INSTANTIATE_TEST_SUITE_P(RealSchemas, CatalogueCorpusOnFirebird, ::testing::ValuesIn(FirebirdCorpusSources()),
                         [](const ::testing::TestParamInfo<TCorpusSource>& info) {
                           std::string name = info.param.Folder;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });
