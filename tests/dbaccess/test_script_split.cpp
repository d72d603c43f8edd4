#include <gtest/gtest.h>

#include "dbaccess/zDBScript.h"
#include "sqltext/zSQLScriptParser.h"
#include "utils/zError.h"
#include "zRecordedDriver.h"

namespace {

TStringList Split(std::string_view text, TVELSplitMode mode, bool trim, const std::string& terminator = ";",
                  std::string* pending = nullptr) {
  TVELSQLScriptParser parser(std::make_shared<TVELTokenizer>());
  parser.Mode = mode;
  parser.Trim = trim;
  parser.Terminator = terminator;
  parser.SplitScript(text);
  if (pending) *pending = parser.Pending;
  return parser.Statements;
}

// A script run through a connection whose target has the given script elements.
struct TScriptRun {
  TRecordedConnection Connection;
  std::unique_ptr<TDBScript> Script;
  TStringList Progress;

  TScriptRun(const std::string& terminator, const std::string& quote = "\"", bool merge = true) {
    Connection.Settings.TERMINATOR = terminator;
    Connection.Settings.QUOTE = quote;
    Script = Connection.CreateScript();
    Script->MergeNonDDL = merge;
    Script->OnProgress = [this](TDBScript* sender, TVELMessageKind kind, const std::string& text,
                                TVELNamedObject* object) {
      EXPECT_EQ(sender, Script.get());
      EXPECT_EQ(kind, TVELMessageKind::Info);
      EXPECT_EQ(object, nullptr);
      Progress.push_back(text);
    };
  }

  TStringList Run(const TStringList& source) {
    Script->Source = source;
    Script->Execute();
    TStringList texts;
    for (const auto& s : Script->Statements) texts.push_back(s->Text);
    return texts;
  }
};

}  // namespace

TEST(SQLScriptParser, ModesAndTrimming) {
  struct Case {
    const char* text;
    TVELSplitMode mode;
    bool trim;
    const char* terminator;
    TStringList statements;
    const char* pending;
  };
  const Case cases[] = {
      {"a ;  b /* c */ d;\r\ne", smSemicolon, true, ";", {"a", "b d"}, "e"},
      {"a\r\n  b;", smSemicolon, false, ";", {"a\r\n  b"}, ""},
      {"a\r\ngo\r\nb\r\nGO\r\n", smGo, true, "", {"a", "b"}, ""},
      {"CREATE TABLE t (a INT);\r\nINSERT INTO t VALUES (1);", smTerminator, false, ";",
       {"CREATE TABLE t (a INT)", "INSERT INTO t VALUES (1)"}, ""},
      {"SELECT 1\r\ngo\r\n", smTerminator, false, "GO", {"SELECT 1\r\n"}, ""},
      // Whitespace stays unless the next token is the whole terminator.
      {"BEGIN x; END $$ SELECT 2$$ x$$", smTerminator, false, "$$", {"BEGIN x; END ", "SELECT 2", "x"}, ""},
      {"a;;b;", smTerminator, false, ";", {"a", "b"}, ""},
      // A terminator of more tokens than the splitter usually looks ahead.
      {"SELECT 1 #+#+#+#+#+#+#+#+#+#+ SELECT 2 #+#+#+#+#+#+#+#+#+#+", smTerminator, false,
       "#+#+#+#+#+#+#+#+#+#+", {"SELECT 1 ", "SELECT 2 "}, ""},
      {"SELECT 1 #+#+#+#+#+#+#+#+#+#", smTerminator, false, "#+#+#+#+#+#+#+#+#+#+",
       {}, "SELECT 1 #+#+#+#+#+#+#+#+#+#"},
      {"a\r\nb\r\n\r\nc;\r\n\r\nd", smBlankLine, true, "", {"a b", "c"}, "d"},
      {"", smTerminator, false, ";", {}, ""},
  };
  for (const Case& c : cases) {
    std::string pending;
    EXPECT_EQ(Split(c.text, c.mode, c.trim, c.terminator, &pending), c.statements) << c.text;
    EXPECT_EQ(pending, c.pending) << c.text;
  }
}

TEST(SQLScriptParser, TerminatorCommands) {
  const std::string script =
      "SET TERM ^ ;\r\n"
      "CREATE PROCEDURE p AS BEGIN x = 1; END^\r\n"
      "SET TERM ; ^\r\n"
      "CREATE TABLE t (a INT);\r\n";
  EXPECT_EQ(Split(script, smTerminator, false),
            (TStringList{"CREATE PROCEDURE p AS BEGIN x = 1; END", "CREATE TABLE t (a INT)"}));

  // A DELIMITER line not ended by the current terminator runs on into the
  // next statement, and everything after its first ten characters becomes the
  // terminator.
  TVELSQLScriptParser parser(std::make_shared<TVELTokenizer>());
  parser.Mode = smTerminator;
  parser.Trim = false;
  parser.SplitScript("DELIMITER //\r\nCREATE PROCEDURE p() BEGIN END;");
  EXPECT_TRUE(parser.Statements.empty());
  EXPECT_EQ(parser.Terminator, "//\r\nCREATE PROCEDURE p() BEGIN END");
}

// A literal left open swallows every terminator after it and stays pending
// as written: the tokenizer's closing quote is not the script's.
TEST(SQLScriptParser, UnterminatedLiteralStaysPendingAsWritten) {
  for (const bool trim : {true, false}) {
    SCOPED_TRACE(trim ? "trimmed" : "as written");
    TVELSQLScriptParser parser(std::make_shared<TVELTokenizer>());
    parser.Trim = trim;
    parser.SplitScript("SELECT 1; SELECT 'open; DROP TABLE t;");
    EXPECT_EQ(parser.Statements, TStringList{"SELECT 1"});
    EXPECT_EQ(TrimBlanksAndBreaks(parser.Pending), "SELECT 'open; DROP TABLE t;");
    EXPECT_TRUE(EndsInsideQuotes(parser.Pending));
    EXPECT_FALSE(EndsInsideQuotes("SELECT 'a''b'"));
  }
}

TEST(SQLScriptParser, PendingTextStartsTheNextSplit) {
  TVELSQLScriptParser parser(std::make_shared<TVELTokenizer>());
  parser.SplitScript("SELECT a");
  EXPECT_TRUE(parser.Statements.empty());
  EXPECT_EQ(parser.Pending, "SELECT a");
  parser.SplitScript("FROM t; SELECT");
  EXPECT_EQ(parser.Statements, TStringList{"SELECT a FROM t"});
  EXPECT_EQ(parser.Count(), 1);
  EXPECT_EQ(parser.GetStatement(0), "SELECT a FROM t");
  EXPECT_THROW(parser.GetStatement(1), EVELListIndexError);
  parser.Terminator = "^";
  parser.Mode = smTerminator;
  parser.Clear();
  EXPECT_EQ(parser.Terminator, ";");
  EXPECT_EQ(parser.Pending, "");
  EXPECT_EQ(parser.Mode, smTerminator);

  TVELSQLScriptParser without;
  try {
    without.SplitScript("a;");
    FAIL();
  } catch (const EVELError& e) {
    EXPECT_STREQ(e.what(), "Tokenizer is not defined");
  }
  EXPECT_TRUE(TVELSQLScriptParser::StartsWith("SET TERM", "SET"));
  EXPECT_FALSE(TVELSQLScriptParser::StartsWith("set term", "SET"));
  EXPECT_TRUE(TVELSQLScriptParser::EndsWith("a;", ";"));
  EXPECT_EQ(TVELSQLScriptParser::CountChar("a\nb\n", '\n'), 2);
}

TEST(DBScript, SplitsAtTheTargetTerminatorAndMergesNonDDL) {
  const TStringList source = {"CREATE TABLE t (a INT);", "INSERT INTO t VALUES (1);", "COMMIT;",
                              "DROP TABLE u;", "SELECT 1"};
  // Data statements after a table stay statements of their own.
  TScriptRun merged(";");
  // The last statement needs no terminator.
  EXPECT_EQ(merged.Run(source), (TStringList{"CREATE TABLE t (a INT)", "INSERT INTO t VALUES (1)", "COMMIT",
                                             "DROP TABLE u", "SELECT 1"}));
  EXPECT_EQ(merged.Progress, (TStringList{"Start prepare.", "Preparing the SQL script.", "Building strings table.",
                                          "End prepare.", "Start parsing.", "End parsing."}));
  TScriptRun apart(";", "\"", false);
  EXPECT_EQ(apart.Run(source), (TStringList{"CREATE TABLE t (a INT)", "INSERT INTO t VALUES (1)", "COMMIT",
                                            "DROP TABLE u", "SELECT 1"}));

  // A routine body cut at its own terminators is joined again until its
  // BEGIN and CASE words are closed.
  TScriptRun routine(";");
  EXPECT_EQ(routine.Run({"CREATE TRIGGER trg AFTER INSERT ON t FOR EACH ROW BEGIN SET x = 1; END;",
                         "CREATE OR REPLACE PROCEDURE p AS BEGIN IF a THEN b; END IF; c := CASE WHEN d THEN 1 END;",
                         "END;", "COMMIT;", "EXECUTE BLOCK AS BEGIN x; END;", "GRANT x;"}),
            (TStringList{"CREATE TRIGGER trg AFTER INSERT ON t FOR EACH ROW BEGIN SET x = 1;\r\nEND",
                         "CREATE OR REPLACE PROCEDURE p AS BEGIN IF a THEN b;\r\nEND IF;\r\nc := CASE WHEN d THEN 1 "
                         "END;\r\nEND",
                         "COMMIT", "EXECUTE BLOCK AS BEGIN x;\r\nEND", "GRANT x"}));
}

TEST(DBScript, OpenRoutineBodies) {
  struct Case {
    const char* text;
    bool open;
  };
  for (const Case& c : {Case{"CREATE TRIGGER t BEGIN x", true}, Case{"create or alter procedure p as begin", true},
                        Case{"CREATE PACKAGE BODY k AS BEGIN", true}, Case{"CREATE FUNCTION f() BEGIN RETURN 1; END", false},
                        Case{"CREATE PROCEDURE p BEGIN LOOP x; END LOOP", true}, Case{"CREATE TABLE t (a INT)", false},
                        Case{"CREATE OR REPLACE VIEW v AS SELECT CASE", false}, Case{"BEGIN x", false},
                        Case{"CREATE PROCEDURE p BEGIN x := begin_date", true}, Case{"", false}})
    EXPECT_EQ(IsOpenRoutineBody(c.text), c.open) << c.text;
}

TEST(DBScript, WrittenLineBreaksInTheTerminator) {
  // The line break before a lower-case go stays: only a token equal to the
  // terminator as written drops the whitespace before it.
  TScriptRun go("#13#10GO");
  EXPECT_EQ(go.Run({"CREATE TABLE t (a INT)", "go", "CREATE TABLE u (b INT)", "GO"}),
            (TStringList{"CREATE TABLE t (a INT)\r\n", "CREATE TABLE u (b INT)"}));
}

TEST(DBScript, LiteralsMoveToTheStringsTable) {
  TScriptRun run(";", "\"", false);
  const TStringList statements = run.Run(
      {"INSERT INTO [My Table] VALUES ('it''s', \"q\", 'two", "lines');", "SELECT\t'a' FROM x;"});
  // Double quotes first (the target's quote), then apostrophes, then brackets.
  EXPECT_EQ(run.Script->StringsTable,
            (TStringList{"\"q\"", "'it'", "'s'", "'two#13#10lines'", "'a'", "[My Table]"}));
  EXPECT_EQ(statements, (TStringList{"INSERT INTO %s5% VALUES (%s1%%s2%, %s0%, %s3%)", "SELECT %s4% FROM x"}));

  TScriptRun apostrophe(";", "'", false);
  apostrophe.Run({"SELECT \"q\", 'a';"});
  EXPECT_EQ(apostrophe.Script->StringsTable, (TStringList{"'a'", "\"q\""}));
}

// The text is prepared with CR LF and blanks for tabs, but a literal keeps
// the tabs and line breaks it was written with (a CR LF as "#13#10").
TEST(DBScript, LiteralsKeepTheirTabsAndLineBreaks) {
  struct TCase {
    std::string Text;
    TStringList Table;
  };
  const std::vector<TCase> cases = {
      {"SELECT 'a\tb\nc',\t\"x\ny\";\nSELECT 1;\n", {"\"x\ny\"", "'a\tb\nc'"}},
      {"SELECT 'a\rb';\rSELECT 1;", {"'a\rb'"}},
      {"SELECT 'a\r\nb', 'c\td';\r\n", {"'a#13#10b'", "'c\td'"}},
      // Mixed: each literal its own.
      {"SELECT 'a\r\nb',\n'c\nd', 'a\r\nb';\n", {"'a#13#10b'", "'c\nd'", "'a#13#10b'"}},
      // Blanks outside literals stay blanks; a literal with blanks only is unchanged.
      {"SELECT\t'a b';\n", {"'a b'"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TScriptRun run(";", "\"", false);
    run.Script->SetSourceText(c.Text);
    run.Script->Execute();
    EXPECT_EQ(run.Script->StringsTable, c.Table);
  }
}

TEST(DBScript, MarkersInsideLiteralsStayLiteral) {
  // With the double quote as the target's quote, a comment marker inside an
  // apostrophe literal is no comment, and a lone double quote inside one opens
  // nothing that could swallow the statements after it.
  TScriptRun run(";", "\"", false);
  const TStringList statements =
      run.Run({"INSERT INTO t VALUES ('--TBH--'); -- real comment", "INSERT INTO t VALUES ('3.5\" disk');",
               "CREATE TABLE u (a INT); /* gone */", "INSERT INTO t VALUES (\"x\");"});
  EXPECT_EQ(run.Script->StringsTable, (TStringList{"\"x\"", "'--TBH--'", "'3.5\" disk'"}));
  EXPECT_EQ(statements, (TStringList{"INSERT INTO t VALUES (%s1%)", "INSERT INTO t VALUES (%s2%)",
                                     "CREATE TABLE u (a INT)", "INSERT INTO t VALUES (%s0%)"}));
}

// A script whose driver keeps its comments: the literal cut alone decides
// what a comment owns.
class TCommentKeepingScript : public TDBScript {
public:
  using TDBScript::TDBScript;
  void PreprocessScript() override {}
};

TEST(DBScript, CommentsKeptByADriverOwnTheirQuotes) {
  struct Case {
    TStringList source;
    char escape;
    TStringList literals;
  };
  const Case cases[] = {
      {{"a -- it's", "b 'x'"}, 0, {"'x'"}},
      {{"/* it's */ 'y'"}, 0, {"'y'"}},
      {{"/*/ 'z' */ 'w'"}, 0, {"'w'"}},
      {{"a - 'p' / 'q' -'r'/'s'"}, 0, {"'p'", "'q'", "'r'", "'s'"}},
      {{"'a--b' 'c/*d' 'e'"}, 0, {"'a--b'", "'c/*d'", "'e'"}},
      {{"/* never closed 'q'", "'r'"}, 0, {}},
      {{"[x'y] 'z'"}, 0, {"'z'", "[x'y]"}},
      {{"'unclosed [x]"}, 0, {}},
      {{"'a\\'b' 'c' \"d\\\"e\""}, '\\', {"\"d\\\"e\"", "'a\\'b'", "'c'"}},
      {{"'a\\'b'"}, 0, {"'a\\'"}},
      {{"'x\\"}, '\\', {}},
  };
  for (const Case& c : cases) {
    TRecordedConnection connection;
    connection.Settings.TERMINATOR = ";";
    connection.Settings.QUOTE = "\"";
    TCommentKeepingScript script(&connection);
    script.LiteralEscape = c.escape;
    script.Source = c.source;
    script.Execute();
    EXPECT_EQ(script.StringsTable, c.literals) << c.source.front();
  }
}

TEST(DBScript, UnterminatedPiecesStay) {
  TScriptRun run(";", "\"", false);
  // An unterminated literal stays in the text as written and makes no
  // statement: closing it would run the rest of the script as one string.
  EXPECT_EQ(run.Run({"CREATE TABLE t (a INT);", "SELECT 'open"}), (TStringList{"CREATE TABLE t (a INT)"}));
  EXPECT_TRUE(run.Script->StringsTable.empty());
  EXPECT_EQ(run.Script->WorkTextLines().back(), "SELECT 'open");
  TScriptRun swallowed(";", "\"", false);
  EXPECT_EQ(swallowed.Run({"SELECT 'open;", "DROP TABLE t;", "SELECT 1;"}), (TStringList{}));
  TScriptRun name(";", "\"", false);
  EXPECT_EQ(name.Run({"SELECT 1;", "SELECT \"open"}), (TStringList{"SELECT 1"}));

  TScriptRun none("", "\"", false);
  EXPECT_TRUE(none.Run({"CREATE TABLE t (a INT);"}).empty());
}
