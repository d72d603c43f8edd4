#pragma once
// The statement splitter: runs the tokenizer over a script and cuts it into
// statements at terminators. It understands "SET TERM " and "DELIMITER ",
// which change the terminator for the rest of the script, and keeps an
// unterminated tail for the next call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sqltext/zParseScript.h"
#include "utils/zStringUtils.h"

enum TVELSplitMode : uint8_t {
  smSemicolon = 0,  // a ";" token
  smGo = 1,         // a token GO in any case
  smTerminator = 2, // the Terminator text, possibly spread over several tokens
  smBlankLine = 3,  // a blank line
};

class TVELSQLScriptParser {
public:
  std::string Terminator = ";";
  TVELSplitMode Mode = smSemicolon;
  // Comments dropped, whitespace collapsed, statements trimmed.
  bool Trim = true;
  std::shared_ptr<IVELTokenizer> Tokenizer;
  // The unterminated text left over by the last SplitScript.
  std::string Pending;
  TStringList Statements;

  TVELSQLScriptParser() = default;
  explicit TVELSQLScriptParser(std::shared_ptr<IVELTokenizer> tokenizer) : Tokenizer(std::move(tokenizer)) {}

  int Count() const { return static_cast<int>(Statements.size()); }
  const std::string& GetStatement(int index) const;
  // Terminator back to ";", no pending text; Mode and Trim stay.
  void Clear();
  // Statements becomes the statements of Pending followed by the text.
  // Raises "Tokenizer is not defined" without a tokenizer.
  void SplitScript(std::string_view text);

  static bool StartsWith(std::string_view text, std::string_view prefix);
  static bool EndsWith(std::string_view text, std::string_view suffix);
  static int CountChar(std::string_view text, char c);
};

// True when a quoted literal or name of the text is still open at its end:
// such a tail is no statement to run.
bool EndsInsideQuotes(std::string_view text);

// The statements and pending tail that TVELSQLScriptParser::SplitScript gives
// for the text with a fresh TVELTokenizer, Mode smTerminator, Trim false,
// terminator ";" and nothing pending, found in one pass over the characters
// without making tokens. False (the lists then mean nothing) for a text this
// pass does not cover: an unterminated quoted literal, or a statement that
// changes the terminator.
bool SplitAtSemicolons(std::string_view text, TStringList& statements, std::string& pending);

// A statement cut before each line whose first word begins another one
// (CREATE, ALTER, DROP, GRANT, REVOKE, INSERT INTO, COMMENT ON), outside
// parentheses: scripts that write one statement per block leave out the
// terminators. Routines, control flow, CREATE SCHEMA with its elements and
// COPY are kept whole, and DROP does not cut an ALTER. Literals must have
// been set aside; lines end at LF. Pieces keep their text as written, blank
// ones are left out.
TStringList SplitAtStatementLines(std::string_view statement);
