/*
 * Checks how definition text is parsed, changed in memory and written back. One sample text, full
 * of awkward lines, feeds the tests: the first reads typed values from it, the second alters a few
 * keys and compares the complete output, and the third takes it through a file and back. Lookups
 * ignore case, the first of two equal keys counts, and lines that are not written to keep their
 * place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "utils/zError.h"
#include "utils/zIniFile.h"
#include "utils/zStringUtils.h"
#include "zTestPaths.h"

namespace {
// The sample ends its lines in a bare LF, so the CR LF in the expected output comes from the
// writer.
const char* kDefinition =
    "; leading comment\n"
    "stray=before any section\n"
    "[General]\n"
    "  dbmsname = My DB  \n"
    "DBMSNAME=second wins never\n"
    "flag=7\n"
    "hex=0x1E\n"
    "dollar=$ff\n"
    "bad=12a\n"
    "; keep me\n"
    "\n"
    "[sqlcommands]\n"
    "SQLCreateTable=\"CREATE TABLE %tablename%\" \\n 50%\n"
    "empty=\n";
}

TEST(IniFile, ReadsByTheDefinitionRules) {
  TIniFile ini;
  ini.LoadFromText(kDefinition);
  EXPECT_EQ(ini.ReadString("general", "DBMSName", "x"), "My DB");  // trimmed, first of doubled keys
  EXPECT_EQ(ini.ReadString("general", "stray", "none"), "none");  // lines before a section are ignored
  // Both hexadecimal spellings are read: 0x1E is 16 + 14 = 30, and $ff is 255.
  EXPECT_EQ(ini.ReadInteger("general", "hex", 0), 30);
  EXPECT_EQ(ini.ReadInteger("general", "dollar", 0), 255);
  // A value that is not wholly a number gives the default 4, not the leading 12.
  EXPECT_EQ(ini.ReadInteger("general", "bad", 4), 4);
  // A number other than 1 also counts as true, here 7.
  EXPECT_TRUE(ini.ReadBool("general", "flag", false));
  EXPECT_FALSE(ini.ReadBool("general", "bad", false));
  EXPECT_EQ(ini.ReadString("SQLCOMMANDS", "sqlcreatetable", ""), "\"CREATE TABLE %tablename%\" \\n 50%");
  EXPECT_TRUE(ini.HasKey("sqlcommands", "empty"));
  // A key present without a value gives the empty string; the default is only for a missing key.
  EXPECT_EQ(ini.ReadString("sqlcommands", "empty", "d"), "");
  EXPECT_EQ(ini.ReadString("nosection", "k", "d"), "d");
}

TEST(IniFile, WriterKeepsWhatItDoesNotWrite) {
  TIniFile ini;
  ini.LoadFromText(kDefinition);
  ini.WriteString("GENERAL", "dbmsname", "Other");  // the first of the doubled keys
  ini.WriteBool("general", "newflag", true);         // appended after the section's last key
  ini.WriteInteger("indexes", "count", 3);           // a new section at the end
  // Only the rewritten line loses its blanks around the name and the equals sign. The new flag
  // goes below the kept comment but above the blank line that parts the sections, and the new
  // section gets a blank line of its own.
  EXPECT_EQ(ini.SaveToText(),
            "; leading comment\r\n"
            "stray=before any section\r\n"
            "[General]\r\n"
            "dbmsname=Other\r\n"
            "DBMSNAME=second wins never\r\n"
            "flag=7\r\n"
            "hex=0x1E\r\n"
            "dollar=$ff\r\n"
            "bad=12a\r\n"
            "; keep me\r\n"
            "newflag=1\r\n"
            "\r\n"
            "[sqlcommands]\r\n"
            "SQLCreateTable=\"CREATE TABLE %tablename%\" \\n 50%\r\n"
            "empty=\r\n"
            "\r\n"
            "[indexes]\r\n"
            "count=3\r\n");
}

TEST(IniFile, SavesAtomicallyAndReadsBack) {
  const std::string dir = MakeTestTempDir();
  const std::string file = dir + "/t.def";
  TIniFile ini;
  EXPECT_THROW(ini.LoadFromFile(file), EVELError);
  ini.LoadFromText(kDefinition);
  ini.SaveToFile(file);
  TIniFile back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.SaveToText(), ini.SaveToText());
  EXPECT_EQ(back.SectionNames(), (std::vector<std::string>{"General", "sqlcommands"}));
  // The doubled key is listed once, in its first spelling.
  EXPECT_EQ(back.KeyNames("general"),
            (std::vector<std::string>{"dbmsname", "flag", "hex", "dollar", "bad"}));
  std::filesystem::remove_all(dir);
}
