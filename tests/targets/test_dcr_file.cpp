// The rule file read and written whole, as the rules editor does: one source's
// rules edited, every other line kept byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "targets/zDCR.h"
#include "test_database_settings_support.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"

namespace {

std::vector<std::string> Texts(const std::vector<TDCRLine>& rules) {
  std::vector<std::string> texts;
  for (const TDCRLine& rule : rules) texts.push_back(DCRLineText(rule));
  return texts;
}

const std::string kHeaderCrLf = std::string(kDCRHeaderLine) + "\r\n";

}  // namespace

TEST(ConversionRuleFile, EditedSourceIsSplitOffAndWrittenBackSortedBeforeTheKeptLines) {
  TDataRootScope root;
  const std::string file = root.Definitions() + "b.dcr";
  // LF and CR LF mixed, a blank line, a rule of the source in other case, a
  // rule of a source whose id begins with "Source", a short line.
  root.Write("definitions/b.dcr", kHeaderCrLf +
                                      "c;INT;;;INTEGER;;\r\n"
                                      "a;VARCHAR;;;TEXT;0;\n"
                                      "\r\n"
                                      "A;CHAR;;;CHAR;;\r\n"
                                      "a;VARCHAR;1;254;VARCHAR;;\r\n"
                                      "Sourcedb;DATE;;;DATE;;\r\n"
                                      "a;CHAR\r\n"
                                      "c;BIT;;;BOOLEAN;;\r\n");
  TDCRFileRules rules;
  ASSERT_TRUE(ReadDCRFile(file, "a", rules));
  EXPECT_EQ(Texts(rules.Edited),
            (std::vector<std::string>{"a;VARCHAR;;;TEXT;0;", "a;VARCHAR;1;254;VARCHAR;;", "a;CHAR;;;;;"}));
  EXPECT_EQ(rules.Kept, (TStringList{"c;INT;;;INTEGER;;", "A;CHAR;;;CHAR;;", "Sourcedb;DATE;;;DATE;;",
                                     "c;BIT;;;BOOLEAN;;"}));

  rules.Edited[0].DestinationLengthConversion = "+1";
  WriteDCRFile(file, rules.Edited, rules.Kept);
  EXPECT_EQ(ReadFileBytes(file), kHeaderCrLf +
                                     "a;CHAR;;;;;\r\n"
                                     "a;VARCHAR;1;254;VARCHAR;;\r\n"
                                     "a;VARCHAR;;;TEXT;+1;\r\n"
                                     "c;INT;;;INTEGER;;\r\n"
                                     "A;CHAR;;;CHAR;;\r\n"
                                     "Sourcedb;DATE;;;DATE;;\r\n"
                                     "c;BIT;;;BOOLEAN;;\r\n");

  // The rules of "Sourcedb" are read back as rules, not as a header.
  ASSERT_TRUE(ReadDCRFile(file, "Sourcedb", rules));
  EXPECT_EQ(Texts(rules.Edited), (std::vector<std::string>{"Sourcedb;DATE;;;DATE;;"}));
}

TEST(ConversionRuleFile, AFileWithoutHeaderLosesNoRuleAndEqualRulesKeepTheirOrder) {
  TDataRootScope root;
  const std::string file = root.Definitions() + "b.dcr";
  root.Write("definitions/b.dcr",
             "a;VARCHAR;x;;T1;;\r\n"
             "a;VARCHAR;;;T2;;\r\n"
             "a;VARCHAR;y;;T3;;\r\n"
             "a;VARCHAR;5;;T4;;\r\n");
  TDCRFileRules rules;
  ASSERT_TRUE(ReadDCRFile(file, "a", rules));
  ASSERT_EQ(rules.Edited.size(), 4u);
  WriteDCRFile(file, rules.Edited, rules.Kept);
  // Numbers first, then texts that are no number in file order, then no bound.
  EXPECT_EQ(ReadFileBytes(file), kHeaderCrLf +
                                     "a;VARCHAR;5;;T4;;\r\n"
                                     "a;VARCHAR;x;;T1;;\r\n"
                                     "a;VARCHAR;y;;T3;;\r\n"
                                     "a;VARCHAR;;;T2;;\r\n");
}

TEST(ConversionRuleFile, AMissingFileReadsEmptyAndAFailedWriteLeavesTheOldFile) {
  TDataRootScope root;
  const std::string file = root.Definitions() + "new.dcr";
  TDCRFileRules rules;
  rules.Kept.push_back("left over");
  EXPECT_FALSE(ReadDCRFile(file, "a", rules));
  EXPECT_TRUE(rules.Edited.empty());
  EXPECT_TRUE(rules.Kept.empty());
  WriteDCRFile(file, {}, {});
  EXPECT_EQ(ReadFileBytes(file), kHeaderCrLf);

  // A folder that is not there cannot take the file.
  EXPECT_THROW(WriteDCRFile(root.Definitions() + "missing/x.dcr", {}, {}), EVELError);
  EXPECT_EQ(ReadFileBytes(file), kHeaderCrLf);
}
