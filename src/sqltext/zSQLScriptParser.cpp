#include "sqltext/zSQLScriptParser.h"

#include <deque>

#include "utils/zCaseFold.h"
#include "utils/zError.h"

namespace {
std::string Trimmed(std::string_view text) { return std::string(TrimView(text)); }
bool IsBlankToken(const TVELToken* t) { return t->Kind == tkWhitespace || t->Kind == tkEnd; }

// The tokens still to be split, read from the tokenizer only as far as the
// splitter looks ahead.
class TTokenWindow {
public:
  explicit TTokenWindow(std::unique_ptr<TVELTokenReader> reader) : reader_(std::move(reader)) {}

  // The token k places ahead; null past the end.
  const TVELToken* At(std::size_t k) {
    while (ahead_.size() <= k) {
      TVELToken token;
      if (!reader_->Next(token)) return nullptr;
      ahead_.push_back(std::move(token));
    }
    return &ahead_[k];
  }

  void Drop(std::size_t n) { ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(n)); }

private:
  std::unique_ptr<TVELTokenReader> reader_;
  std::deque<TVELToken> ahead_;
};
}  // namespace

const std::string& TVELSQLScriptParser::GetStatement(int index) const {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
  return Statements[static_cast<std::size_t>(index)];
}

void TVELSQLScriptParser::Clear() {
  Statements.clear();
  Terminator = ";";
  Pending.clear();
}

bool TVELSQLScriptParser::StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool TVELSQLScriptParser::EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

int TVELSQLScriptParser::CountChar(std::string_view text, char c) {
  int n = 0;
  for (char x : text)
    if (x == c) ++n;
  return n;
}

void TVELSQLScriptParser::SplitScript(std::string_view text) {
  if (!Tokenizer) throw EVELError("Tokenizer is not defined");
  TTokenWindow tokens(Tokenizer->ReadTokens(text, Trim ? toSkipComments : 0));

  std::string current;
  if (!Pending.empty()) current = Pending + (Trim ? " " : "\n");
  Pending.clear();
  Statements.clear();

  // Tokens are addressed relative to the window: i is always the first one
  // still in it, j how far a terminator or line break was read ahead.
  while (tokens.At(0)) {
    bool end = false;
    std::size_t j = 0;
    const TVELToken* first = tokens.At(0);
    switch (Mode) {
      case smSemicolon: end = first->Text == ";"; break;
      case smGo: end = UpperCase(first->Text) == "GO"; break;
      case smTerminator: {
        if (IsBlankToken(first)) break;
        // A terminator may come as several tokens ("$$", "GO" after a break):
        // read ahead until as much text as the terminator holds is gathered.
        // Without a match only this token is taken, so that the terminator
        // can still start at the next one ("SELECT 2$$").
        std::string gathered = first->Text;
        std::size_t k = 0;
        while (gathered.size() < Terminator.size() && tokens.At(k + 1) && !IsBlankToken(tokens.At(k + 1)))
          gathered += tokens.At(++k)->Text;
        if (!Terminator.empty() && SameText(gathered, Terminator)) {
          end = true;
          j = k;
        }
        break;
      }
      case smBlankLine: {
        if (first->Kind != tkWhitespace) break;
        std::string gathered = first->Text;
        std::size_t k = 0;
        while (CountChar(gathered, '\n') < 2 && tokens.At(k + 1) && tokens.At(k + 1)->Kind == tkWhitespace)
          gathered += tokens.At(++k)->Text;
        if (CountChar(gathered, '\n') >= 2 || EndsWith(current, "\n")) {
          end = true;
          j = k;
        } else {
          current = Trimmed(current);
          if (!current.empty()) current += ' ';
          tokens.Drop(k + 1);
          continue;
        }
        break;
      }
    }

    const TVELToken& token = *tokens.At(j);
    if (token.Kind == tkEnd) break;

    if (end) {
      const std::string trimmed = Trimmed(current);
      // A statement of nothing (";;") is no statement.
      if (!trimmed.empty()) {
        if (Mode == smTerminator && StartsWithText(trimmed, "SET TERM ")) {
          Terminator = trimmed.substr(9);
        } else if (Mode == smTerminator && StartsWithText(trimmed, "DELIMITER ")) {
          Terminator = trimmed.substr(10);
        } else {
          std::string statement = Trim ? trimmed : current;
          if (Mode == smBlankLine && EndsWith(statement, ";")) statement.pop_back();
          if (Trim) statement = Trimmed(statement);
          Statements.push_back(std::move(statement));
        }
      }
      current.clear();
    } else if (Trim && token.Kind == tkWhitespace) {
      if (!current.empty()) current = Trimmed(current) + " ";
    } else {
      bool keep = true;
      if (Trim ? false : token.Kind == tkWhitespace) {
        const TVELToken* next = tokens.At(j + 1);
        keep = !current.empty() && next && next->Kind != tkEnd && next->Kind != tkWhitespace &&
               next->Text != Terminator;
      }
      if (current.empty() && TrimView(token.Text).empty()) keep = false;
      if (keep) current += tokens.At(j)->Text;
    }
    tokens.Drop(j + 1);
  }

  if (Trim) current = Trimmed(current);
  if (!current.empty()) Pending = current;
}
