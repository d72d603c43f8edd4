// Table names of file databases become file names in the database folder: a
// name that would reach outside it is refused by the model check and by the
// drivers, and nothing is written outside the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/paradox/zBDEDriver.h"
#include "drivers/xbase/zHalcyonDriver.h"
#include "drivers/xbase/zTableFileName.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "utils/zError.h"
#include "zFolderDriverFixture.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kHostileNames = {
    "../ESC", "..", ".", "a/b", "a\\b", "a*", "a?", std::string("a\0b", 3), "a\nb", "a\tb", "a\x7F", "",
    "/tmp/abs"};

// Every file under the folder, the folder's neighbours included, by path.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) out.push_back(entry.path().string());
  return out;
}

}  // namespace

TEST(FileTableNames, OnlyABareFileNamePasses) {
  for (const std::string& name : kHostileNames) {
    SCOPED_TRACE(name);
    EXPECT_NE(ErrorOf([&] { CheckTableFileName(name, "xBase"); }).find("is no xBase table name."), std::string::npos);
    EXPECT_NE(ErrorOf([&] { TParadoxFileEngine::TableFile("/nowhere", name); }).find("is no Paradox table name."),
              std::string::npos);
  }
  // Control characters show escaped: a NUL would cut the message short.
  EXPECT_EQ(ErrorOf([] { CheckTableFileName(std::string("a\0b\n", 4), "xBase"); }),
            "\"a\\x00b\\x0A\" is no xBase table name.");
  for (const std::string name : {"ESC", "a b", "a-b", "a.b", "...x", "Straße", "表"}) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(CheckTableFileName(name, "xBase"));
  }
}

TEST(FileTableNames, TheXBaseDriverWritesNothingOutsideItsFolder) {
  TFolderDriverFixture<THalcyonConnection> outer("dbase", "xbasetest");
  // The database folder inside a folder of its own, so that "../" lands
  // somewhere the test can look.
  const std::string dir = outer.Dir + "/db";
  fs::create_directory(dir);
  outer.Connection->Parameters.SetValue("DatabaseDirectory", dir + "/");
  outer.Connection->Restructure->ScriptMode = false;
  auto model = NewModel("xbasetest");
  for (const std::string& name : kHostileNames) {
    SCOPED_TRACE(name);
    outer.Log.clear();
    TVELEntity* table = AddNamedEntity(*model, name);
    AddTypedAttribute(*table, "A", "NUMBER")->DataType->Length = "5";
    EXPECT_FALSE(outer.Connection->Restructure->CreateTable(*table));
    ASSERT_EQ(outer.Errors().size(), 1u);
    EXPECT_NE(outer.Errors()[0].find("is no xBase table name."), std::string::npos) << outer.Errors()[0];
    auto* index = table->AddChild<TVELIndex>(false);
    index->Name = "IX";
    EXPECT_THROW(outer.Connection->Restructure->CreateIndex(*index), EVELError);
  }
  EXPECT_EQ(FilesUnder(outer.Dir), std::vector<std::string>{dir});
}

TEST(FileTableNames, TheModelCheckFlagsWhatTheFileTargetsForbid) {
  TShippedTargetsScope shipped;
  for (const std::string target : {"dbase4", "clipper5", "foxpro2", "paradox7"}) {
    SCOPED_TRACE(target);
    TVELDataDictionary model;
    model.SetTargetDBMS(target);
    TVELEntity* escape = AddNamedEntity(model, "../ESC");
    TMessageCollector collected;
    escape->Check(false, collected.Event());
    const std::vector<std::string> texts = collected.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
      return text.starts_with("Entity name \"../ESC\" holds ") && text.ends_with("which names of this target may not hold.");
    })) << JoinLines(texts, false);

    TVELEntity* plain = AddNamedEntity(model, "CUSTOMER");
    TMessageCollector clean;
    plain->Check(false, clean.Event());
    for (const std::string& text : clean.Texts()) EXPECT_EQ(text.find("may not hold"), std::string::npos) << text;
  }
}
