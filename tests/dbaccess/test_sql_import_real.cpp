// The script import over the real-world schemas of the shared corpus: each
// source imported on the target of its dialect gives the objects its
// EXPECTED.md counted from a live engine, except the differences listed in
// real_corpus_differences.txt beside this file, one object a line with why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zSQLParser.h"
#include "drivers/zRegisterDrivers.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "project/zProjectSettings.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"
#include "zRealCorpus.h"
#include "zSampleScripts.h"
#include "zSettledModel.h"

namespace {

template <class T>
int CountOf(const TVELDataDictionary& model) {
  int count = 0;
  for (TVELNamedObject* object : model)
    if (dynamic_cast<T*>(object) != nullptr) ++count;
  return count;
}

TCounts CountModel(const TVELDataDictionary& model, bool uniqueIndexesCount) {
  TCounts counts{};
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    ++counts[0];
    counts[1] += entity->Attributes.Count();
    std::vector<TVELAttribute*> key;
    entity->GetPKAttributes(key);
    if (!key.empty()) ++counts[2];
    for (TVELNamedObject* item : entity->TableConstraints)
      if (static_cast<TVELConstraint*>(item)->Kind == TVELConstraintKind::Unique) ++counts[4];
    // The engine counts no primary key among its unique keys.
    if (uniqueIndexesCount) {
      TVELObjectRefs unique;
      CollectUniqueNonPKIndexes(*entity, unique);
      counts[4] += unique.Count();
    }
    counts[7] += entity->Triggers.Count();
  }
  counts[3] = CountOf<TVELRelationship>(model);
  counts[5] = CountOf<TVELView>(model);
  counts[6] = CountOf<TVELProcedure>(model);
  counts[8] = CountOf<TVELSequence>(model);
  counts[9] = CountOf<TVELDomain>(model);
  return counts;
}

// The differences list: source -> kind -> the sum of its differences.
std::map<std::string, std::map<std::string, int>> ReadDifferences(int& lines) {
  std::map<std::string, std::map<std::string, int>> differences;
  std::ifstream in(std::filesystem::path(SourceDir()) / "tests" / "dbaccess" / "real_corpus_differences.txt");
  lines = 0;
  std::set<std::string> named;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    TStringList fields;
    for (std::size_t from = 0;;) {
      const std::size_t bar = line.find('|', from);
      fields.emplace_back(TrimView(std::string_view(line).substr(from, bar == std::string::npos ? bar : bar - from)));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    EXPECT_EQ(fields.size(), 5u) << line;
    EXPECT_FALSE(fields.size() < 5 || fields[4].empty()) << "a difference needs its reason: " << line;
    if (fields.size() < 5) continue;
    EXPECT_NE(std::find(std::begin(kKinds), std::end(kKinds), fields[1]), std::end(kKinds)) << line;
    // One object a line, each named once.
    EXPECT_TRUE(fields[2] == "-1" || fields[2] == "+1") << "one object a line: " << line;
    EXPECT_FALSE(fields[3].empty()) << "a difference names its object: " << line;
    EXPECT_TRUE(named.insert(fields[0] + "|" + fields[1] + "|" + fields[3]).second) << "named twice: " << line;
    differences[fields[0]][fields[1]] += std::stoi(fields[2]);
    ++lines;
  }
  return differences;
}

// The silent statements' list: source -> kind -> statements.
std::map<std::string, std::map<std::string, int>> ReadSilentStatements() {
  std::map<std::string, std::map<std::string, int>> silent;
  std::ifstream in(std::filesystem::path(SourceDir()) / "tests" / "dbaccess" / "real_corpus_silent.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    TStringList fields;
    SplitString(line, fields, "|");
    EXPECT_EQ(fields.size(), 4u) << line;
    if (fields.size() != 4) continue;
    EXPECT_FALSE(TrimView(fields[3]).empty()) << "a silent statement needs its reason: " << line;
    silent[std::string(TrimView(fields[0]))][std::string(TrimView(fields[1]))] += std::stoi(fields[2]);
  }
  return silent;
}

}  // namespace

TEST(SqlImportRealCorpus, CountsMatchTheEnginesButForTheListedDifferences) {
  REQUIRE_REAL_CORPUS();
  int lines = 0;
  auto differences = ReadDifferences(lines);
  EXPECT_GT(lines, 0);
  auto silentLists = ReadSilentStatements();
  for (const TSource& source : Sources()) {
    SCOPED_TRACE(source.Name);
    const TRealImport run = ImportSource(source);
    const TCounts counts = CountModel(*run.Model, source.Target == "mysql8");
    std::map<std::string, int>& listed = differences[source.Name];
    for (int k = 0; k < kKindCount; ++k) {
      if (source.Expected[k] < 0) continue;
      const auto it = listed.find(kKinds[k]);
      const int difference = it == listed.end() ? 0 : it->second;
      EXPECT_EQ(counts[k], source.Expected[k] + difference) << kKinds[k];
      if (it != listed.end()) listed.erase(it);
    }
    EXPECT_TRUE(listed.empty()) << "listed differences of kinds not counted for the source";
    // Every statement made an object or logged a line, but for the silent
    // ones listed by kind.
    int seen = 0;
    std::string silent;
    std::map<std::string, int>& listedSilent = silentLists[source.Name];
    for (const auto& [kind, account] : run.Statements) {
      seen += account.Seen;
      const auto it = listedSilent.find(kind);
      const int allowed = it == listedSilent.end() ? 0 : it->second;
      if (static_cast<int>(account.Unaccounted.size()) != allowed) {
        silent += "\n  " + kind + ": " + std::to_string(account.Unaccounted.size()) + " silent, " +
                  std::to_string(allowed) + " listed";
        for (const std::string& opening : account.Unaccounted) silent += "\n    " + opening;
      }
      if (it != listedSilent.end()) listedSilent.erase(it);
    }
    for (const auto& [kind, count] : listedSilent) silent += "\n  " + kind + ": listed but not seen";
    silentLists.erase(source.Name);
    EXPECT_GT(seen, 0);
    EXPECT_EQ(silent, "") << "statements that made nothing and logged nothing, against real_corpus_silent.txt";
    differences.erase(source.Name);
  }
  for (const auto& [name, kinds] : differences) ADD_FAILURE() << "the differences list names no source " << name;
  for (const auto& [name, kinds] : silentLists) ADD_FAILURE() << "the silent list names no source " << name;
}

// An import ends with the model as the project reader makes it of its own
// text, without the text: saved, read back and saved again, every real
// source gives the same text, so nothing of the import lives only until the
// first save and reopen.
TEST(SqlImportRealCorpus, EachModelIsWhatReadingItsOwnTextMakesOfIt) {
  REQUIRE_REAL_CORPUS();
  for (const TSource& source : Sources()) {
    SCOPED_TRACE(source.Name);
    const TRealImport run = ImportSource(source);
    EXPECT_EQ(UnsettledLine(*run.Model), "");
  }
}

// A schema its own engine made holds nothing its target refuses: the model
// check of each real source on its own target finds no Error (index names a
// MySQL schema repeats in other tables, keys of prefixed TEXT columns, ...)
// but for the listed open faults of rules that are no refusal.
TEST(SqlImportRealCorpus, EachSchemaPassesTheModelCheckOnItsOwnTarget) {
  REQUIRE_REAL_CORPUS();
  TShippedTargetsScope scope;
  std::map<std::string, int> open;
  std::ifstream in(std::filesystem::path(SourceDir()) / "tests" / "dbaccess" / "model_check_open_faults.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t bar = line.find('|');
    ASSERT_NE(bar, std::string::npos) << line;
    ASSERT_FALSE(TrimView(line.substr(bar + 1)).empty()) << "an open fault needs its reason: " << line;
    open[std::string(TrimView(line.substr(0, bar)))] = 0;
  }
  // A foreign key its script leaves unnamed gets the project's relationship
  // name template, as the import into a project gives it.
  TVELProjectSettings project;
  AddDefaultProjectSettings(project);
  const std::string relationshipName = project.NameTemplates.GetValue("RELNAMETEMPLATE");
  for (const TSource& source : Sources()) {
    SCOPED_TRACE(source.Name + " on " + source.Target);
    const TRealImport run = ImportSource(source);
    TVELObjectRefs relationships;
    run.Model->GetRelationships(relationships);
    for (TVELNamedObject* relationship : relationships)
      if (relationship->NameTemplate.empty()) relationship->SetNameTemplate(relationshipName);
    std::string errors;
    run.Model->OnMessage = [&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
      if (kind != TVELMessageKind::Error) return;
      for (auto& [start, seen] : open)
        if (text.rfind(start, 0) == 0) {
          ++seen;
          return;
        }
      errors += "\n  " + (object ? object->GetDisplayName() + ": " : "") + text;
    };
    run.Model->ValidateForTarget();
    EXPECT_EQ(errors, "");
  }
  for (const auto& [start, seen] : open) EXPECT_GT(seen, 0) << "listed but met nowhere: " << start;
}
