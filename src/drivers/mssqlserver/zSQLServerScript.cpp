#include "drivers/mssqlserver/zSQLServerScript.h"

#include <algorithm>
#include <cctype>

#include "sqltext/zSQLCommentScanner.h"
#include "sqltext/zSQLTextUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

// The lines around a statement that a generated script runs through
// sp_executesql: the call on a line of its own, the statement, a lone quote.
bool IsExecuteSQLWrapperLine(std::string_view line) {
  static const char* const kWrappers[] = {
      "EXEC dbo.sp_executesql @statement = N'", "EXECUTE dbo.sp_executesql @statement = N'",
      "EXECUTE dbo.sp_executesql N'", "EXEC dbo.sp_executesql N'", "'"};
  const std::string_view trimmed = TrimView(line);
  for (const char* wrapper : kWrappers)
    if (SameText(trimmed, wrapper)) return true;
  return false;
}

// The next word of T-SQL text in upper case; false at the end.
bool NextUpperWord(std::string_view text, std::size_t& pos, std::string& word) {
  auto isWordChar = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '#' || c == '@' || c == '$'; };
  while (pos < text.size() && !isWordChar(static_cast<unsigned char>(text[pos]))) ++pos;
  if (pos >= text.size()) return false;
  const std::size_t start = pos;
  while (pos < text.size() && isWordChar(static_cast<unsigned char>(text[pos]))) ++pos;
  word = UpperCase(text.substr(start, pos - start));
  return true;
}

// CREATE [OR ALTER] or ALTER, then PROCEDURE, PROC, FUNCTION or TRIGGER: a
// body whose ";" end its own statements, not the routine.
bool StartsRoutineBody(std::string_view text) {
  std::size_t pos = 0;
  std::string word;
  if (!NextUpperWord(text, pos, word)) return false;
  if (word == "CREATE") {
    if (!NextUpperWord(text, pos, word)) return false;
    if (word == "OR" && (!NextUpperWord(text, pos, word) || word != "ALTER" || !NextUpperWord(text, pos, word)))
      return false;
  } else if (word == "ALTER") {
    if (!NextUpperWord(text, pos, word)) return false;
  } else {
    return false;
  }
  return word == "PROCEDURE" || word == "PROC" || word == "FUNCTION" || word == "TRIGGER";
}

// A line of code whose first word is CREATE or ALTER: T-SQL needs no
// terminator between statements, and a script may leave out the GO too.
bool LineStartsStatement(std::string_view code) {
  std::size_t pos = 0;
  while (pos < code.size() && (code[pos] == ' ' || code[pos] == '\t')) ++pos;
  if (pos >= code.size() || !std::isalpha(static_cast<unsigned char>(code[pos]))) return false;
  std::string word;
  return NextUpperWord(code, pos, word) && (word == "CREATE" || word == "ALTER");
}

// T-SQL knows "--" and "/*...*/" comments only; literals and bracketed or
// double-quoted names are read whole.
TSQLCommentSyntax TSQLSyntax() {
  TSQLCommentSyntax syntax;
  syntax.BraceBlocks = false;
  syntax.HashLineComments = false;
  syntax.SlashLineComments = false;
  return syntax;
}

const std::vector<TSQLLiteralKind>& TSQLLiteralKinds() {
  static const std::vector<TSQLLiteralKind> kinds = {{'\'', '\'', '\''}, {'"', '"', '"'}, {'[', ']', ']'}};
  return kinds;
}

// Finds the lines that hold only GO: the scanner's spans are fed in order,
// and at each line end the line is judged.
class TGoLineFinder {
public:
  explicit TGoLineFinder(std::string_view text) : text_(text) {}
  void See(const TSQLSpan& span) {
    if (span.Kind != TSQLSpanKind::Code && span.Kind != TSQLSpanKind::LineBreak) lineAllCode_ = false;
  }
  // True when the line from the last line start to lineEnd is a GO line;
  // the next line starts at next.
  bool EndLine(std::size_t lineEnd, std::size_t next) {
    const bool go = lineAllCode_ && SameText(TrimView(text_.substr(lineStart_, lineEnd - lineStart_)), "GO");
    lastStart_ = lineStart_;
    lineStart_ = next;
    lineAllCode_ = true;
    return go;
  }
  std::size_t LineStart() const { return lineStart_; }
  // Where the line just judged began.
  std::size_t LastLineStart() const { return lastStart_; }

private:
  std::string_view text_;
  std::size_t lineStart_ = 0, lastStart_ = 0;
  bool lineAllCode_ = true;  // no literal or comment on the line so far
};

}  // namespace

namespace {

// Cuts a T-SQL text into pieces, trimmed, empty ones left out; a GO line
// ends the piece before it and belongs to none.
class TTSQLPieces {
public:
  explicit TTSQLPieces(std::string_view text) : text_(text), lines_(text) {}

  // Ends the piece at end; the next one starts at next.
  void Cut(std::size_t end, std::size_t next) {
    std::string piece = TrimBlanksAndBreaks(text_.substr(start_, end - start_));
    if (!piece.empty()) pieces_.push_back(std::move(piece));
    start_ = next;
  }
  // A line ends at lineEnd, the next one starts at next: true when it was a
  // GO line, which ended the piece.
  bool EndLine(std::size_t lineEnd, std::size_t next) {
    if (!lines_.EndLine(lineEnd, next)) return false;
    Cut(std::max(start_, lines_.LastLineStart()), next);
    return true;
  }
  void See(const TSQLSpan& span) { lines_.See(span); }
  TStringList Finish() {
    EndLine(text_.size(), text_.size());
    Cut(text_.size(), text_.size());
    return std::move(pieces_);
  }
  std::size_t Start() const { return start_; }
  std::size_t LineStart() const { return lines_.LineStart(); }

private:
  std::string_view text_;
  TGoLineFinder lines_;
  std::size_t start_ = 0;
  TStringList pieces_;
};

}  // namespace

TStringList SplitTSQLBatches(std::string_view text) {
  TTSQLPieces batches(text);
  TSQLCommentScanner scanner(text, TSQLLiteralKinds(), TSQLSyntax());
  TSQLSpan span;
  while (scanner.Next(span)) {
    if (span.Kind == TSQLSpanKind::LineBreak)
      batches.EndLine(span.Begin, span.Begin + span.Length);
    else
      batches.See(span);
  }
  return batches.Finish();
}

TStringList SplitTSQLStatements(std::string_view text) {
  TTSQLPieces statements(text);
  int depth = 0;  // parentheses open in the statement
  TSQLCommentScanner scanner(text, TSQLLiteralKinds(), TSQLSyntax());
  TSQLSpan span;
  while (scanner.Next(span)) {
    const std::size_t spanEnd = span.Begin + span.Length;
    if (span.Kind == TSQLSpanKind::LineBreak) {
      if (statements.EndLine(span.Begin, spanEnd)) depth = 0;
      continue;
    }
    statements.See(span);
    if (span.Kind != TSQLSpanKind::Code) continue;
    const std::size_t lineStart = statements.LineStart();
    const std::string_view code = text.substr(span.Begin, span.Length);
    const std::size_t start = statements.Start();
    if (span.Begin == lineStart && start < lineStart && depth == 0 && LineStartsStatement(code) &&
        !StartsRoutineBody(text.substr(start, lineStart - start))) {
      statements.Cut(lineStart, lineStart);
      depth = 0;
    }
    for (std::size_t at = span.Begin; at < spanEnd; ++at) {
      const char c = text[at];
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth > 0) --depth;
      } else if (c == ';' && !StartsRoutineBody(text.substr(statements.Start(), at - statements.Start()))) {
        statements.Cut(at, at + 1);
        depth = 0;
      }
    }
  }
  return statements.Finish();
}

void TMSSQLScript::PreprocessScript() {
  TStringList lines = WorkTextLines();
  for (std::size_t i = lines.size(); i-- > 0;)
    if (IsExecuteSQLWrapperLine(lines[i])) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
  // T-SQL knows only these two comments: "#t" is a temporary table, "//"
  // and "{" are code.
  TSQLCommentSyntax syntax;
  syntax.BraceBlocks = false;
  syntax.HashLineComments = false;
  syntax.SlashLineComments = false;
  syntax.Rem = TSQLRemComments::None;
  SetWorkText(StripSQLComments(JoinLines(lines, true), "'", "'", "'", syntax));
}

void TMSSQLScript::SplitStatements() {
  for (std::string& statement : SplitTSQLStatements(WorkTextAsText()))
    Statements.push_back(std::make_unique<TVELStatement>(std::move(statement)));
}
