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


}  // namespace

TEST_P(CatalogueCorpusOnFirebird, ImportGivesTheEnginesCounts) {
  const TCorpusSource& source = GetParam();
  const fs::path folder = RealCorpusDir() / source.Folder;
  if (!fs::is_directory(folder)) {
    if (RunningInCI()) FAIL() << "the real-schema corpus is missing: " << folder;
    GTEST_SKIP() << "no real-schema corpus at " << folder << "; this test needs it";
  }
  const std::map<std::string, long> facts = ReadCorpusFacts(folder / "EXPECTED.md", source.Heading, source.Files[0]);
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

  const std::map<std::string, long> want = FactsBothKnow(got, facts);
  EXPECT_EQ(got, want);
  std::error_code ec;
  fs::remove_all(work, ec);
}

INSTANTIATE_TEST_SUITE_P(RealSchemas, CatalogueCorpusOnFirebird, ::testing::ValuesIn(FirebirdCorpusSources()),
                         [](const ::testing::TestParamInfo<TCorpusSource>& info) { return CorpusTestName(info.param); });
