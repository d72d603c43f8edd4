/*
 * Pins down three kinds of SQL text helper with tables of input and expected output: finding the
 * target table of an INSERT, cutting a script terminator off a statement, and wrapping text in
 * comment markers. The functions are called directly on strings, without a database.
 */
#include <gtest/gtest.h>

#include "sqltext/zDBUtils.h"

TEST(GetInsertTableName, TakesTheNameAfterInto) {
  struct Case { const char* statement; const char* expected; };
  const Case cases[] = {
      {"INSERT INTO t (a) VALUES (1)", "t"},
      {"INSERT INTO t(a) VALUES (1)", "t"},
      {"insert into t select * from s", "t"},
      {"INSERT INTO t VALUES (1)", "t VALUES"},
      {"INSERT INTO  s.t   SELECT 1", "s.t"},
      {"INSERT t VALUES (1)", ""},
      {"INSERT INTO ", ""},
      // Found in the statement itself, whatever the upper case of a letter
      // before it makes of its length.
      {"INSERT /* ıı */ INTO Größe (a) VALUES (1)", "Größe"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetInsertTableName(c.statement), c.expected) << c.statement;
}

TEST(RemoveTrailingTerminator, RemovesOneFinalTerminatorInAnyCase) {
  struct Case { const char* statement; const char* terminator; const char* expected; };
  // Outer blanks are trimmed first, then one terminator goes, so ;; keeps its first semicolon. For
  // #13#10GO the line break stays in the result. A statement shorter than the terminator is left
  // as it is.
  const Case cases[] = {
      {"SELECT 1\r\ngo", "#13#10GO", "SELECT 1\r\n"},
      {"  SELECT 1 ;  \r\n", ";", "SELECT 1 "},  // blanks before the terminator stay
      {"SELECT 1;;", ";", "SELECT 1;"},
      {" SELECT 1 \r\n", "", "SELECT 1"},
      {"SELECT 1", "#13#10GO", "SELECT 1"},
      {"GO", "GO", ""},
      {"O", "GO", "O"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RemoveTrailingTerminator(c.statement, c.terminator), c.expected) << c.statement;
}

TEST(FormatComment, BoxesEachLineBetweenTheMarkers) {
  const std::string dashes = "/* " + std::string(70, '-') + " */";
  // Text is padded to the 70 characters of the dashes: one letter and 69 blanks.
  const std::string expected = "\r\n" + dashes + "\r\n" + "/* a" + std::string(69, ' ') + " */\r\n" + "/* b" +
                               std::string(69, ' ') + " */\r\n" + dashes;
  EXPECT_EQ(FormatCommentBlock("a\r\nb", "/*", "*/"), expected);
  EXPECT_EQ(FormatCommentBlock("a\nb\r\n", "/*", "*/"), expected);

  const std::string longLine(75, 'x');
  // A line of 75 characters is neither cut nor padded, and the blank before the end marker stays
  // even when that marker is empty.
  EXPECT_NE(FormatCommentBlock(longLine, "--", "").find("-- " + longLine + " \r\n"), std::string::npos);
  EXPECT_EQ(FormatCommentBlock(" \r\n\t", "/*", "*/"), "");

  EXPECT_EQ(FormatCommentLine("note", "/*", "*/"), "\r\n/* note */");
  EXPECT_EQ(FormatCommentLine("  ", "/*", "*/"), "");
  EXPECT_EQ(FormatCommentLine("", "--", ""), "");
}
