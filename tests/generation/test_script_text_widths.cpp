// The framed comments of a script line up in characters whatever the script
// of the names and values in them.
#include <gtest/gtest.h>

#include "sqltext/zDBUtils.h"
#include "utils/zEncoding.h"
#include "utils/zStringUtils.h"
#include "zGeneratorTestSupport.h"

namespace {

using ScriptTextWidths = GeneratorTest;

// Every line of the entries, split at their line breaks.
TStringList AllLines(const TStringList& entries) {
  TStringList lines;
  for (const std::string& entry : entries)
    for (const std::string& line : SplitLines(entry)) lines.push_back(line);
  return lines;
}

}  // namespace

TEST_F(ScriptTextWidths, HeaderColumnsCountCharacters) {
  Target().BLOCKCOMMENTBEGIN = "/*";
  Target().BLOCKCOMMENTEND = "*/";
  gen_->Model = model_.get();
  gen_->ProductName = "Varlo for Zavuradir";
  gen_->ProductVersion = "V10";
  gen_->ProjectFile = "/tmp/Проекты 项目/Модель.vlz";
  gen_->ProjectName = "Größe und 名前 🚀";
  gen_->Author = "Σοφία";
  gen_->WriteScriptHeader("Database creation script");
  ASSERT_EQ(gen_->Script.size(), 10u);
  for (std::size_t i = 1; i + 2 < gen_->Script.size(); ++i) {
    const std::string& line = gen_->Script[i];
    EXPECT_TRUE(IsValidUtf8(line)) << line;
    // "/* " + label of 23 + value of 48 + "*/", as the rule above is wide.
    EXPECT_EQ(Utf8Length(line), 3u + 23 + 48 + 2) << line;
  }
  EXPECT_EQ(gen_->Script[4], "/* Project name:          Größe und 名前 🚀" + std::string(48 - 14, ' ') + "*/");
}

TEST_F(ScriptTextWidths, StepTitleFramesLineUpInCharacters) {
  Target().BLOCKCOMMENTBEGIN = "/*";
  Target().BLOCKCOMMENTEND = "*/";
  auto* table = AddTable("Заказы");
  table->Schema = "مخزن";
  gen_->WriteStepTitle(gen_->StepCaption("ADDTABLE", table) + "\r\n€uro ✓ naïve");
  const TStringList lines = AllLines(gen_->Script);
  ASSERT_EQ(lines.size(), 5u);  // a leading line break, the frame of dashes around two lines
  EXPECT_EQ(lines[0], "");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(IsValidUtf8(lines[i])) << lines[i];
    EXPECT_EQ(Utf8Length(lines[i]), 3u + 70 + 3) << lines[i];
  }
  EXPECT_EQ(lines[2], "/* Add table \"مخزن.Заказы\"" + std::string(70 - 23, ' ') + " */");

  // A line longer than the frame is never cut.
  const std::string wide = RepeatString("Ж", 75);
  EXPECT_EQ(SplitLines(FormatCommentBlock(wide, "--", "--"))[2], "-- " + wide + " --");
}
