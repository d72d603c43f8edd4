// A user's edit of a definition goes to the user's own data folder: the
// shipped files stay byte for byte, the user's copy stands in for them for
// this user only, and a rewritten file keeps the line breaks it had.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "targets/zDatabaseSettings.h"
#include "targets/zDefinitionFiles.h"
#include "targets/zSLDatatypes.h"
#include "targets/zTargetDatabases.h"
#include "utils/zAppContext.h"
#include "utils/zFileUtils.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

class UserDefinitionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = MakeTestTempDir();
    shipped_ = fs::path(dir_) / "program";
    fs::create_directories(shipped_ / "definitions");
    for (const char* name : {"mysql8.def", "mysql8.typ", "mysql8_reservedwords.txt", "mysql8_keywords.txt"})
      fs::copy_file(SourceDir() + "/data/definitions/" + name, shipped_ / "definitions" / name);
    AppContext().SetDataRootOverride(shipped_.string() + "/");
    savedDataFolder_ = AppContext().AppDataFolder;
    UseUserFolder(true);
  }
  void TearDown() override {
    AppContext().AppDataFolder = savedDataFolder_;
    AppContext().SetDataRootOverride("");
    fs::remove_all(dir_);
  }

  void UseUserFolder(bool use) {
    const fs::path data = fs::path(dir_) / "home" / "Crovane" / "Varlo";
    fs::create_directories(data);
    AppContext().AppDataFolder = use ? WithTrailingSlash(data) : fs::path();
  }
  fs::path Shipped(const char* name) const { return shipped_ / "definitions" / name; }
  fs::path User(const char* name) const { return fs::path(dir_) / "home/Crovane/Varlo/definitions" / name; }

  std::string dir_;
  fs::path shipped_;
  fs::path savedDataFolder_;
};

TEST_F(UserDefinitionsTest, AnEditLeavesTheShippedFileAndServesThisUserOnly) {
  const std::string shippedDef = ReadBytes(Shipped("mysql8.def"));
  const std::string shippedTyp = ReadBytes(Shipped("mysql8.typ"));
  ASSERT_EQ(shippedDef.find('\r'), std::string::npos);
  {
    TVELDatabaseSettings settings;
    settings.DBID = "mysql8";
    settings.LoadDefinition();
    settings.dbmsname = "MySQL 8 (mine)";
    settings.SaveDefinition();
    TSLDatatypes types;
    ASSERT_TRUE(types.LoadForTarget("mysql8"));
    types.SetDefaultDataType("INT");
    types.SaveToFile(UserDefinitionFilePath("mysql8", kDataTypesExt));
  }
  EXPECT_EQ(ReadBytes(Shipped("mysql8.def")), shippedDef);
  EXPECT_EQ(ReadBytes(Shipped("mysql8.typ")), shippedTyp);
  for (const char* name : {"mysql8.def", "mysql8.typ"}) {
    SCOPED_TRACE(name);
    const std::string mine = ReadBytes(User(name));
    EXPECT_EQ(mine.find('\r'), std::string::npos) << "the shipped file's line breaks are kept";
    EXPECT_NE(mine.find(kWholeFileDeclaration), std::string::npos);
    EXPECT_EQ(mine.substr(mine.size() - 14), std::string(kEndOfFileLine) + "\n");
  }

  TVELDatabaseSettings mine;
  mine.DBID = "mysql8";
  mine.LoadDefinition();
  EXPECT_EQ(mine.dbmsname, "MySQL 8 (mine)");
  TTargetDatabases catalogue;
  EXPECT_EQ(catalogue.Entries.size(), 1u);
  EXPECT_EQ(catalogue.IndexOfTargetName("MySQL 8 (mine)"), 0);

  // Another user, without the copy, reads what was shipped.
  UseUserFolder(false);
  TVELDatabaseSettings other;
  other.DBID = "mysql8";
  other.LoadDefinition();
  EXPECT_EQ(other.dbmsname, "MySQL 8");
  EXPECT_EQ(DefinitionFilePath("mysql8", kDataTypesExt), Shipped("mysql8.typ"));
}

TEST_F(UserDefinitionsTest, ACrLfFileStaysCrLf) {
  std::string crlf;
  for (char ch : ReadBytes(Shipped("mysql8.def"))) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  WriteBytes(Shipped("mysql8.def"), crlf);
  TVELDatabaseSettings settings;
  settings.DBID = "mysql8";
  settings.LoadDefinition();
  settings.SaveDefinition();
  const std::string mine = ReadBytes(User("mysql8.def"));
  std::size_t bare = 0;
  for (std::size_t i = 0; i < mine.size(); ++i) bare += mine[i] == '\n' && (i == 0 || mine[i - 1] != '\r');
  EXPECT_EQ(bare, 0u);
  EXPECT_EQ(ReadBytes(Shipped("mysql8.def")), crlf);
}

}  // namespace
