#include "sqltext/zSQLScriptParser.h"

#include "utils/zCaseFold.h"
#include "utils/zError.h"

namespace {
std::string Trimmed(std::string_view text) { return std::string(TrimView(text)); }
bool IsBlankToken(const TVELToken& t) { return t.Kind == tkWhitespace || t.Kind == tkEnd; }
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
  const TVELTokenDynArray tokens = Tokenizer->TokenizeText(text, Trim ? toSkipComments : 0);

  std::string current;
  if (!Pending.empty()) current = Pending + (Trim ? " " : "\n");
  Pending.clear();
  Statements.clear();

  std::size_t i = 0;
  while (i < tokens.size()) {
    bool end = false;
    switch (Mode) {
      case smSemicolon: end = tokens[i].Text == ";"; break;
      case smGo: end = UpperCase(tokens[i].Text) == "GO"; break;
      case smTerminator: {
        if (IsBlankToken(tokens[i])) break;
        // A terminator may come as several tokens ("$$", "GO" after a break):
        // read ahead until as much text as the terminator holds is gathered.
        // Without a match only this token is taken, so that the terminator
        // can still start at the next one ("SELECT 2$$").
        std::string gathered = tokens[i].Text;
        std::size_t j = i;
        while (gathered.size() < Terminator.size() && j + 1 < tokens.size() && !IsBlankToken(tokens[j + 1]))
          gathered += tokens[++j].Text;
        if (!Terminator.empty() && SameText(gathered, Terminator)) {
          end = true;
          i = j;
        }
        break;
      }
      case smBlankLine: {
        if (tokens[i].Kind != tkWhitespace) break;
        std::string gathered = tokens[i].Text;
        std::size_t j = i;
        while (CountChar(gathered, '\n') < 2 && j + 1 < tokens.size() && tokens[j + 1].Kind == tkWhitespace)
          gathered += tokens[++j].Text;
        if (CountChar(gathered, '\n') >= 2 || EndsWith(current, "\n")) {
          end = true;
          i = j;
        } else {
          current = Trimmed(current);
          if (!current.empty()) current += ' ';
          i = j + 1;
          if (i >= tokens.size()) continue;
        }
        break;
      }
    }

    const TVELToken& token = tokens[i];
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
        const TVELToken* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
        keep = !current.empty() && next && next->Kind != tkEnd && next->Kind != tkWhitespace &&
               next->Text != Terminator;
      }
      if (current.empty() && TrimView(token.Text).empty()) keep = false;
      if (keep) current += token.Text;
    }
    ++i;
  }

  if (Trim) current = Trimmed(current);
  if (!current.empty()) Pending = current;
}
