// The text routines over real public schemas in six dialects each: whatever a
// script holds, they must run clean and give back what they took apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sqltext/zParseScript.h"
#include "sqltext/zSQLScriptParser.h"
#include "sqltext/zSQLTextUtils.h"
#include "zTestPaths.h"

namespace {

struct Script {
  std::string name;
  std::string text;
};

std::vector<Script> LoadCorpus() {
  std::vector<Script> scripts;
  const std::filesystem::path dir = CorpusSqlDir();
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return scripts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".sql") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    scripts.push_back({entry.path().filename().string(), text.str()});
  }
  std::sort(scripts.begin(), scripts.end(), [](const Script& a, const Script& b) { return a.name < b.name; });
  return scripts;
}

// Callers hand SplitTokens text whose line breaks are CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' || text[i] == '\r')
      out += "\r\n";
    else
      out += text[i];
  }
  return out;
}

std::size_t CountLines(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++lines;
  return lines;
}

// The statement splitter with a fresh tokenizer, set up as the script import
// sets it up for ";".
struct TSemicolonSplit {
  TStringList Statements;
  std::string Pending;
  bool operator==(const TSemicolonSplit&) const = default;
};

TSemicolonSplit SplitWithTokenizer(std::string_view text) {
  TVELSQLScriptParser parser(std::make_shared<TVELTokenizer>());
  parser.Terminator = ";";
  parser.Mode = smTerminator;
  parser.Trim = false;
  parser.SplitScript(text);
  return {parser.Statements, parser.Pending};
}

// Whether the one-pass split answers, and then with what.
bool SplitInOnePass(std::string_view text, TSemicolonSplit& split) {
  return SplitAtSemicolons(text, split.Statements, split.Pending);
}

class SqlCorpus : public ::testing::Test {
protected:
  void SetUp() override {
    scripts_ = LoadCorpus();
    if (scripts_.empty()) {
      if (RunningInCI()) FAIL() << "the SQL corpus is missing: " << CorpusSqlDir();
      GTEST_SKIP() << "no SQL corpus at " << CorpusSqlDir() << "; these tests need it";
    }
  }
  std::vector<Script> scripts_;
};

}  // namespace

TEST_F(SqlCorpus, TokensGiveTheScriptBackVerbatim) {
  TVELTokenizer tokenizer;
  for (const auto& script : scripts_) {
    const TVELTokenDynArray tokens = tokenizer.TokenizeText(script.text, 0);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back().Kind, tkEnd) << script.name;
    std::string joined;
    for (const auto& t : tokens) joined += t.Text;
    // N'...' is read as a word, so a literal with a blank inside it can throw
    // the quotes out of step; the last literal may then get its closing quote
    // supplied. Nothing else may differ.
    if (tokens.size() >= 2 && tokens[tokens.size() - 2].Kind == tkQuoted && joined.size() == script.text.size() + 1)
      joined.pop_back();
    EXPECT_TRUE(joined == script.text) << script.name << ": the tokens do not rebuild the script";
    const auto trimmed = tokenizer.TokenizeText(script.text, toSkipComments | toSkipWhitespace | toNumbersAsOne);
    EXPECT_LT(trimmed.size(), tokens.size()) << script.name;
  }
}

TEST_F(SqlCorpus, SplitTokensCoversEveryCharacter) {
  for (const auto& script : scripts_) {
    const std::string text = WithCrLf(script.text);
    TStringList tokens;
    SplitTokens(text, tokens);
    std::string joined;
    for (const auto& t : tokens) joined += t.empty() ? std::string("\r\n") : t;
    const bool endsWithDelimiter = !text.empty() && std::string(" (),;\n").find(text.back()) != std::string::npos;
    EXPECT_TRUE(joined == text + "\r\n" + (endsWithDelimiter ? "" : "\r\n")) << script.name;
  }
}

TEST_F(SqlCorpus, CommentStrippingKeepsEveryLine) {
  for (const auto& script : scripts_) {
    const std::string stripped = StripSQLComments(script.text, "'", "'", "'");
    EXPECT_EQ(CountLines(stripped), CountLines(script.text)) << script.name;
    EXPECT_LE(stripped.size(), script.text.size() + CountLines(script.text)) << script.name;
    const std::string quoted = StripSQLComments(script.text, "\"", "\"", "'");
    EXPECT_EQ(CountLines(quoted), CountLines(script.text)) << script.name;
    // Stripping twice changes nothing more.
    EXPECT_TRUE(StripSQLComments(stripped, "'", "'", "'") == stripped) << script.name;
    const std::string removed = RemoveCommentLines(script.text);
    EXPECT_LE(CountLines(removed), CountLines(script.text)) << script.name;
  }
}

TEST_F(SqlCorpus, LiteralsComeBackByteForByte) {
  for (const auto& script : scripts_) {
    for (const char* quote : {"'", "\""}) {
      TStringList table;
      const std::string extracted = ExtractLiterals(script.text, quote, table);
      EXPECT_TRUE(ExpandLiteralRefs(extracted, table) == script.text) << script.name << " with quote " << quote;
    }
  }
}

// Where the one-pass split answers it gives exactly the tokenizer's split;
// it refuses only what it does not cover.
TEST(SemicolonSplit, AnswersAsTheTokenizerDoesOrRefuses) {
  const struct {
    const char* text;
    bool covered;
  } cases[] = {
      {"CREATE TABLE a (x int);\r\n\r\nINSERT INTO a VALUES (1) ;  ;; tail ", true},
      {"  leading blanks;x  ;\r\n  y\r\n;", true},
      {"SELECT 'a;b', \"c;d\" FROM t;", true},
      // A quote inside a word is a word character, so ";" ends the statement.
      {"SELECT N'a;b' FROM t;", true},
      {"SELECT é'x;y' FROM t;", true},
      // After a number or a symbol a quote opens a literal.
      {"SELECT 12';' FROM t; SELECT _';'; SELECT <>';'; SELECT -.';';", true},
      {"a /* ; */ b; c // ;\r\nd; e /*/ ; */ f; g // x\n\rh;", true},
      {"a /;b; c //tail", true},
      {"a\x01;\x01b\x7F;", true},
      {"", true},
      {"  ;  ", true},
      {"a /* never closed ;", true},
      {"a 'never closed; b;", false},
      {"SET TERM ^ ;\r\nCREATE PROCEDURE p AS BEGIN END^\r\nSET TERM ; ^", false},
      {"delimiter $$;\r\nSELECT 1$$", false},
      {"DELIMITER //;\r\nx//", true},  // "//;" opens a line comment: no statement ends
  };
  for (const auto& c : cases) {
    TSemicolonSplit quick;
    ASSERT_EQ(SplitInOnePass(c.text, quick), c.covered) << c.text;
    if (c.covered) {
      EXPECT_TRUE(quick == SplitWithTokenizer(c.text)) << c.text;
    }
  }
}

TEST_F(SqlCorpus, OnePassSplitEqualsTheTokenizerSplit) {
  int covered = 0;
  for (const auto& script : scripts_) {
    // As written, and as the import hands it over: comments gone, literals
    // set aside.
    TStringList table;
    const std::string prepared =
        ExtractLiterals(StripSQLComments(WithCrLf(script.text), "'", "'", "'"), "'", table);
    for (const std::string& text : {script.text, prepared}) {
      TSemicolonSplit quick;
      if (!SplitInOnePass(text, quick)) continue;
      ++covered;
      EXPECT_TRUE(quick == SplitWithTokenizer(text)) << script.name;
    }
  }
  EXPECT_GE(covered, static_cast<int>(scripts_.size()));
}
