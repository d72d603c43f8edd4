// A table that becomes a global temporary table, stops being one or changes
// its ON COMMIT action is another table to the server: the comparison shows
// the change, and the alter script makes the table again in its new kind.
// A rebuilt global temporary table stays one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"

namespace {

// Table "T" (a, id; key id) of the given kind: "" for a permanent table,
// else the ON COMMIT action of a global temporary one.
std::unique_ptr<TVELDataDictionary> TableOfKind(const std::string& target, const std::string& onCommit,
                                                const std::string& name = "T") {
  auto model = AutoNumberKeyModel(target, {"id"}, false);
  TVELEntity* table = model->FindEntity("T");
  if (!onCommit.empty()) {
    table->ExtraProps.SetValue("ep_temporary", "GLOBAL TEMPORARY");
    table->ExtraProps.SetValue("ep_oncommit", onCommit);
  }
  if (name != "T") table->SetName(name);
  return model;
}

}  // namespace

// Oracle rebuilds a table whose binary column changes its type: a global
// temporary table is made again as one, under its own name.
TEST(TemporaryTables, AnOracleRebuildKeepsTheTableTemporary) {
  auto before = TableOfKind("oracle11", "PRESERVE ROWS");
  auto now = TableOfKind("oracle11", "PRESERVE ROWS");
  AddTypedAttribute(*before->FindEntity("T"), "b", "BLOB");
  AddTypedAttribute(*now->FindEntity("T"), "b", "CLOB");
  before->SelectAllObjects();
  now->SelectAllObjects();
  const TAlterScript alter = GenerateAlterScriptFor(*now, *before, "oracle11");
  EXPECT_EQ(alter.Errors, 0);
  const std::string script = Joined(alter.Script);
  for (const char* text : {"DROP TABLE \"T\"", "CREATE GLOBAL TEMPORARY TABLE \"T\"", "ON COMMIT PRESERVE ROWS", "CLOB"})
    EXPECT_NE(script.find(text), std::string::npos) << text << "\n" << script;
  for (const char* text : {"_TMP", "RENAME", "INSERT INTO"})
    EXPECT_EQ(script.find(text), std::string::npos) << text << "\n" << script;
}

TEST(TemporaryTables, AChangeOfKindIsADifferenceAndRebuildsTheTable) {
  struct TCase {
    const char* Target;
    const char* Before;  // ON COMMIT action, "" for a permanent table
    const char* Now;
    const char* NewName;
    std::vector<std::string> Holds, Lacks;
  };
  const TCase cases[] = {
      {"firebird3", "", "PRESERVE ROWS", "T",
       {"DROP TABLE \"T\"", "CREATE GLOBAL TEMPORARY TABLE \"T\"", ") ON COMMIT PRESERVE ROWS;", "PRIMARY KEY"},
       {"INSERT INTO"}},
      {"firebird3", "DELETE ROWS", "PRESERVE ROWS", "T",
       {"DROP TABLE \"T\"", "CREATE GLOBAL TEMPORARY TABLE \"T\"", "ON COMMIT PRESERVE ROWS"}, {"INSERT INTO"}},
      {"firebird3", "PRESERVE ROWS", "", "T", {"DROP TABLE \"T\"", "CREATE TABLE \"T\""}, {"GLOBAL TEMPORARY", "INSERT INTO"}},
      // A rename rebuilds a Firebird table: the copy is made as the same kind.
      {"firebird3", "PRESERVE ROWS", "PRESERVE ROWS", "U",
       {"CREATE GLOBAL TEMPORARY TABLE \"U\"", "ON COMMIT PRESERVE ROWS", "INSERT INTO \"U\"", "DROP TABLE \"T\""}, {}},
      {"interbase2020", "", "DELETE ROWS", "T", {"CREATE GLOBAL TEMPORARY TABLE \"T\"", "ON COMMIT DELETE ROWS"}, {}},
      // Oracle and Db2 make it under its own name: Db2 renames no temporary
      // table, and Oracle none that the session has written to.
      {"oracle11", "", "DELETE ROWS", "T",
       {"DROP TABLE \"T\"", "CREATE GLOBAL TEMPORARY TABLE \"T\"", "ON COMMIT DELETE ROWS", "PRIMARY KEY"},
       {"_TMP", "RENAME", "INSERT INTO"}},
      {"oracle11", "PRESERVE ROWS", "DELETE ROWS", "T", {"CREATE GLOBAL TEMPORARY TABLE \"T\"", "ON COMMIT DELETE ROWS"},
       {"_TMP", "INSERT INTO"}},
      {"db2luw11", "DELETE ROWS", "", "T", {"DROP TABLE \"T\"", "CREATE TABLE \"T\""},
       {"_TMP", "RENAME", "GLOBAL TEMPORARY", "INSERT INTO"}},
      // Nothing changed: nothing is made again.
      {"firebird3", "PRESERVE ROWS", "PRESERVE ROWS", "T", {}, {"DROP TABLE", "CREATE"}},
      {"oracle11", "DELETE ROWS", "DELETE ROWS", "T", {}, {"DROP TABLE", "CREATE"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Target) + ": \"" + c.Before + "\" -> \"" + c.Now + "\" " + c.NewName);
    auto before = TableOfKind(c.Target, c.Before);
    auto now = TableOfKind(c.Target, c.Now, c.NewName);

    TVELDifferences differences;
    CompareDictionaries(now.get(), before.get(), differences, nullptr, nullptr, "", false, true, false);
    const bool changed = std::string(c.Before) != c.Now || std::string(c.NewName) != "T";
    EXPECT_EQ(differences.ChangedCount, changed ? 1 : 0);

    const TAlterScript alter = GenerateAlterScriptFor(*now, *before, c.Target);
    EXPECT_EQ(alter.Errors, 0);
    const std::string script = Joined(alter.Script);
    for (const std::string& text : c.Holds) EXPECT_NE(script.find(text), std::string::npos) << text << "\n" << script;
    for (const std::string& text : c.Lacks) EXPECT_EQ(script.find(text), std::string::npos) << text << "\n" << script;
    EXPECT_EQ(Leftovers(script), std::vector<std::string>{}) << script;
  }
}
