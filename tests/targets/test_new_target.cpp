#include <gtest/gtest.h>

#include <filesystem>

#include "targets/zDatabaseSettings.h"
#include "targets/zNewTarget.h"
#include "targets/zTargetDatabases.h"
#include "test_database_settings_support.h"
#include "utils/zPrompts.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// A scratch root holding a copy of the shipped sqlite3 target (with its rule
// files) and of a target without any.
class NewTargetTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* ext : {".def", ".typ", ".dcr", ".fcr"}) Copy("sqlite3", ext);
    for (const char* ext : {".def", ".typ"}) Copy("dbindependent", ext);
    root_.Write("definitions/bare.def", "[general]\r\ndbmsname=Bare 1\r\ntargettype=SQL\r\n");
    root_.Write("definitions/bare.typ", "");
    catalogue_.Refresh();
    headless_.Echo = false;
  }
  void Copy(const std::string& id, const char* ext) {
    fs::copy_file(SourceDir() + "/data/definitions/" + id + ext, root_.Definitions() + id + ext);
  }
  bool Has(const std::string& file) const { return fs::exists(root_.Definitions() + file); }

  TDataRootScope root_;
  TTargetDatabases catalogue_;
  TVELHeadlessPrompter headless_;
  TVELPrompterScope scope_{headless_};
};

}  // namespace

TEST_F(NewTargetTest, CopiesEveryFileOfTheBaseAndRenamesTheTarget) {
  ASSERT_TRUE(CreateTargetDefinitionFiles("mytgt", "My Target", "sqlite3", catalogue_));
  for (const char* file : {"mytgt.def", "mytgt.typ", "mytgt.dcr", "mytgt.fcr"}) EXPECT_TRUE(Has(file)) << file;
  EXPECT_EQ(catalogue_.GetTargetName("mytgt"), "My Target");
  EXPECT_TRUE(headless_.Transcript().empty());

  TVELDatabaseSettings base, copy;
  base.DBID = "sqlite3";
  copy.DBID = "mytgt";
  base.LoadDefinition();
  copy.LoadDefinition();
  EXPECT_EQ(copy.dbmsname, "My Target");
  EXPECT_EQ(copy.drivername, base.drivername);
  EXPECT_EQ(copy.targettype, base.targettype);
  EXPECT_EQ(copy.TERMINATOR, base.TERMINATOR);
  EXPECT_EQ(copy.DELIMITERDDLBEGIN, base.DELIMITERDDLBEGIN);
  EXPECT_EQ(copy.renativeimporteravailable, base.renativeimporteravailable);

  ASSERT_TRUE(CreateTargetDefinitionFiles("plain", "Plain 1", "bare", catalogue_));
  EXPECT_TRUE(Has("plain.def") && Has("plain.typ"));
  EXPECT_FALSE(Has("plain.dcr") || Has("plain.fcr"));
}

TEST_F(NewTargetTest, RefusalsComeBeforeAnyWrite) {
  ASSERT_TRUE(CreateTargetDefinitionFiles("mytgt", "My Target", "sqlite3", catalogue_));
  const struct {
    const char* id;
    const char* name;
    const char* base;
    std::string error;
  } cases[] = {
      {"other", "sqlite 3", "sqlite3",
       "Unable to create new target DBMS because there already exists a target DBMS with name \"sqlite 3\"."},
      {"MYTGT", "Another", "sqlite3",
       "Unable to create new target DBMS because there already exists a target DBMS with ID \"MYTGT\"."},
      {"other", "Another", "missing", "Unable to find file \"" + root_.Definitions() + "missing.def\""},
      {"../x", "Another", "sqlite3", "Target database ID: may hold only 1 to 30 letters, digits or \"_\"."},
      {"a;b", "Another", "sqlite3", "Target database ID: may hold only 1 to 30 letters, digits or \"_\"."},
      {"other", "a;b", "sqlite3", "Target database name: may not hold \";\" or a line break, nor more than 40 characters."},
      {"  ", "Another", "sqlite3", "Target database ID: may not be empty."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { CreateTargetDefinitionFiles(c.id, c.name, c.base, catalogue_); }), c.error)
        << c.id << " / " << c.name;
  }
  EXPECT_FALSE(Has("other.def") || Has("other.typ") || fs::exists(root_.Root() + "x.def"));
}

TEST(NewTargetChecks, IdAndNameAsTyped) {
  const struct {
    const char* id;
    std::string name;
    bool fit;
  } cases[] = {
      {"mytgt", "My Target", true},
      {"A_1", "x", true},
      {"abcdefghijklmnopqrstuvwxyz1234", std::string(40, 'n'), true},
      {"abcdefghijklmnopqrstuvwxyz12345", "x", false},
      {"x", std::string(41, 'n'), false},
      {"x", "two\nlines", false},
      {"x", "two\rlines", false},
      {"my tgt", "x", false},
      {"x.y", "x", false},
      {"", "x", false},
      {"x", " ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckNewTargetIdAndName(c.id, c.name).empty(), c.fit) << c.id << " / " << c.name;
}

TEST_F(NewTargetTest, AFailedWriteShowsTheBoxAndLeavesNoFile) {
  // Root ignores file modes: a folder where the data type file goes fails the copy.
  fs::create_directories(root_.Definitions() + "mytgt.typ");
  EXPECT_FALSE(CreateTargetDefinitionFiles("mytgt", "My Target", "sqlite3", catalogue_));
  EXPECT_FALSE(Has("mytgt.def") || Has("mytgt.dcr") || Has("mytgt.fcr"));
  EXPECT_TRUE(fs::is_directory(root_.Definitions() + "mytgt.typ"));
  EXPECT_EQ(catalogue_.IndexOfTargetName("My Target"), -1);
  ASSERT_EQ(headless_.Transcript().size(), 1u);
  EXPECT_EQ(headless_.Transcript()[0],
            "Error: Unable to save definition file(s) in the definitions directory. Please be sure you've got write "
            "access to the definitions directory \"" + root_.Definitions() + "\".");
}
