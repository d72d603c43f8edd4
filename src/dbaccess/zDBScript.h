#pragma once
// The driver contract's script: prepares the text of an SQL script (tabs,
// comments, literals moved into a strings table) and splits it into
// statements. Drivers derive their own script class and replace the two
// virtual steps; the script import reads StringsTable and Statements after
// Execute.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zObjectTypes.h"
#include "sqltext/zSQLCommentScanner.h"
#include "utils/zStringUtils.h"

class TDBConnection;
class TDBScript;
class TVELNamedObject;

// One statement of a prepared script; literals stand in it as "%s" n "%",
// n an entry of the script's StringsTable.
class TVELStatement {
public:
  explicit TVELStatement(std::string text) : Text(std::move(text)) {}
  std::string Text;
};

// True when the statement begins a routine (CREATE [OR REPLACE | OR ALTER]
// PROCEDURE, FUNCTION, TRIGGER or PACKAGE, or EXECUTE BLOCK) whose BEGIN and
// CASE words outnumber its END words: the terminator that ended it was one
// inside the body. END IF, END LOOP, END WHILE, END REPEAT and END FOR are
// not counted. A routine that declares before its BEGIN is cut at its first
// terminator.
bool IsOpenRoutineBody(std::string_view text);

// (Sender, kind, text, object): kind Info, object null.
using TDBScriptProgressEvent =
    std::function<void(TDBScript* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object)>;

// A text as the preparation of a script leaves it: tabs as blanks, every
// line break CR LF.
std::string PreparedLiteral(std::string_view literal);

class TDBScript {
public:
  std::vector<std::unique_ptr<TVELStatement>> Statements;
  TDBConnection* Connection = nullptr;  // not owned; gives the target definition
  // The script line by line; SetSourceText gives it whole instead.
  TStringList Source;
  // The literals cut out of the text, each with the tabs and line breaks
  // the script was written with, a CR LF as "#13#10".
  TStringList StringsTable;
  // Statements not starting with CREATE, ALTER or DROP join an open routine
  // body before them (IsOpenRoutineBody).
  bool MergeNonDDL = true;
  // The character that takes the next one into a quoted literal, for
  // dialects whose literals escape a quote as \'; 0: only the closing quote
  // ends a literal.
  char LiteralEscape = 0;
  TDBScriptProgressEvent OnProgress;

  explicit TDBScript(TDBConnection* connection) : Connection(connection) {}
  virtual ~TDBScript() = default;
  TDBScript(const TDBScript&) = delete;
  TDBScript& operator=(const TDBScript&) = delete;

  // The whole script at once, as Source would hold it line by line; Source
  // is emptied. A long script is then never cut into lines and joined again.
  void SetSourceText(std::string_view text);
  void Execute();
  void PrepareScript();
  virtual void SplitStatements();
  virtual void PreprocessScript();
  virtual bool IsAppendedStatement(const std::string& text) const;
  // The text being prepared and split, line by line.
  TStringList WorkTextLines() const;

protected:
  void Progress(const std::string& text);
  // Called by SetSourceText with the text as written when it holds tabs or
  // line breaks other than CR LF, before the preparation makes them blanks
  // and CR LF: a dialect keeps the parts it must give back byte for byte.
  virtual void RememberAsWritten(std::string_view /*text*/) {}
  // (begin, length) of a routine's body in a text.
  using TBodySpan = std::pair<std::size_t, std::size_t>;
  // From RememberAsWritten: the bodies at `spans` of the text as written
  // that the preparation would change (tabs, other line breaks), by the form
  // it gives them.
  void RememberBodiesAsWritten(std::string_view text, const std::vector<TBodySpan>& spans);
  // The prepared text with bodies at `spans` put into the strings table as
  // they were written, each replaced by its reference: the server records a
  // routine's source as its statement gives it, tabs and blanks at line ends
  // included, which the statement split would trim. With everyBody, a body
  // the preparation left alone goes there too. Called before the literals
  // are cut (a literal inside a body is part of it); the bodies remembered
  // are forgotten.
  std::string WithBodiesAsWritten(std::string_view text, const std::vector<TBodySpan>& spans, bool everyBody);
  // The text being prepared and split: its lines, each ended by CR LF.
  const std::string& WorkTextAsText() const { return workText_; }
  // Line breaks of any kind become CR LF, the last line gets one.
  void SetWorkText(std::string_view text);
  // A text whose line breaks are CR LF already, its last line ended (or an
  // empty text): kept as it is, without the copy SetWorkText makes.
  void TakeWorkText(std::string text);

  // The literals the preparation cuts: apostrophes, double quotes, and
  // bracketed names unless the dialect quotes names otherwise.
  virtual std::array<TSQLLiteralKind, 3> LiteralKinds() const;

private:
  // Kept whole: each step of the preparation reads and writes all of it.
  std::string workText_;
  std::string sourceText_;  // from SetSourceText, CR LF text; empty when Source holds the script
  // The literals of the text SetSourceText was given that hold a tab or a
  // line break other than CR LF, by the form the preparation gives them
  // (blanks, CR LF): the cut puts them back as they were written.
  std::map<std::string, std::string, std::less<>> literalsAsRead_;
  // Whether one of them holds a tab: only then is a one-line literal looked up.
  bool literalTabs_ = false;
  std::map<std::string, std::string, std::less<>> bodiesAsWritten_;
};
