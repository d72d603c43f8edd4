#include "dbaccess/zDBScript.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "dbaccess/zDBDrivers.h"
#include "sqltext/zSQLCommentScanner.h"
#include "sqltext/zSQLScriptParser.h"
#include "sqltext/zSQLTextUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  std::size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::string::npos) {
    text.replace(pos, what.size(), with);
    pos += with.size();
  }
  return text;
}

// Removes every occurrence of the marker, ignoring case.
std::string RemoveTextIgnoringCase(std::string text, std::string_view marker) {
  // Found in the text itself: an upper-cased copy may be of another length.
  for (std::size_t found = FindTextFrom(marker, text, 1); found != 0; found = FindTextFrom(marker, text, 1)) {
    const std::size_t length = MatchFoldedAt(text, found - 1, marker);
    text.erase(found - 1, length == std::string::npos ? marker.size() : length);
  }
  return text;
}

// The words of a statement, one at a time; literals were cut out before, so
// no quoted text is taken for a keyword. Routine bodies are long: the words
// are compared in place, never copied.
class TBodyWords {
public:
  explicit TBodyWords(std::string_view text) : text_(text) {}
  bool Next(std::string_view& word) {
    auto isWordChar = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c == '@'; };
    while (pos_ < text_.size() && !isWordChar(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ >= text_.size()) return false;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && isWordChar(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    word = text_.substr(start, pos_ - start);
    return true;
  }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// BEGIN and CASE words less END words; END IF, END LOOP and the like close
// statements that opened without a counted word.
int BodyWordBalance(TBodyWords& words) {
  int depth = 0;
  bool afterEnd = false;
  std::string_view word;
  while (words.Next(word)) {
    if (afterEnd) {
      afterEnd = false;
      if (IsKeyword(word, "IF") || IsKeyword(word, "LOOP") || IsKeyword(word, "WHILE") ||
          IsKeyword(word, "REPEAT") || IsKeyword(word, "FOR")) {
        ++depth;
        continue;
      }
    }
    if (IsKeyword(word, "BEGIN") || IsKeyword(word, "CASE")) {
      ++depth;
    } else if (IsKeyword(word, "END")) {
      --depth;
      afterEnd = true;
    }
  }
  return depth;
}

int BodyWordBalance(std::string_view text) {
  TBodyWords words(text);
  return BodyWordBalance(words);
}

// The balance of a statement that begins a routine; 0 for any other.
int RoutineBodyDepth(std::string_view text) {
  TBodyWords words(text);
  std::string_view word;
  if (!words.Next(word)) return 0;
  if (IsKeyword(word, "EXECUTE")) {
    if (!words.Next(word) || !IsKeyword(word, "BLOCK")) return 0;
  } else {
    if (!IsKeyword(word, "CREATE") || !words.Next(word)) return 0;
    if (IsKeyword(word, "OR")) {
      if (!words.Next(word) || (!IsKeyword(word, "REPLACE") && !IsKeyword(word, "ALTER")) || !words.Next(word))
        return 0;
    }
    if (!IsKeyword(word, "PROCEDURE") && !IsKeyword(word, "FUNCTION") && !IsKeyword(word, "TRIGGER") &&
        !IsKeyword(word, "PACKAGE"))
      return 0;
  }
  return BodyWordBalance(words);
}

// Every complete literal of the three kinds, left to right, as (begin,
// length, kind). Whatever opens first owns the text up to its close: a
// literal, a "--" comment to the end of its line or a "/*" comment through
// its "*/", so a quote inside a comment opens nothing. Any other character is
// code; a run of code is passed over in one tight loop, since nothing in it
// but the few characters that may open something needs a look. The comment
// scanner's spans would also stop at every line break, which the cut has no
// use for.
template <class F>
void ForEachLiteral(std::string_view text, const TSQLLiteralKind* kinds, F&& found) {
  std::array<signed char, 256> literalOf;
  literalOf.fill(-1);
  for (int k = 2; k >= 0; --k) literalOf[static_cast<unsigned char>(kinds[k].Open)] = static_cast<signed char>(k);
  std::array<bool, 256> opens{};
  opens['-'] = opens['/'] = true;
  for (int k = 0; k < 3; ++k) opens[static_cast<unsigned char>(kinds[k].Open)] = true;

  // Eight bytes at a time while none of them may open anything: the test
  // for a byte in a word is exact for the word as a whole, and the byte loop
  // below finds which one it was.
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const uint64_t openers[5] = {kOnes * static_cast<unsigned char>(kinds[0].Open),
                               kOnes * static_cast<unsigned char>(kinds[1].Open),
                               kOnes * static_cast<unsigned char>(kinds[2].Open), kOnes * '-', kOnes * '/'};
  const auto mayOpen = [&openers](uint64_t word) {
    uint64_t any = 0;
    for (const uint64_t opener : openers) {
      const uint64_t x = word ^ opener;
      any |= (x - kOnes) & ~x & kHighs;
    }
    return any != 0;
  };
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    for (uint64_t word; i + 8 <= n; i += 8) {
      std::memcpy(&word, text.data() + i, 8);
      if (mayOpen(word)) break;
    }
    while (i < n && !opens[static_cast<unsigned char>(text[i])]) ++i;
    if (i >= n) break;
    const char c = text[i];
    if (const int k = literalOf[static_cast<unsigned char>(c)]; k >= 0) {
      const std::size_t end = SQLLiteralEnd(text, i, kinds[k]);
      // An opening character without its closing one stays in the text.
      if (end - i >= 2 && text[end - 1] == kinds[k].Close) found(i, end - i, k);
      i = end;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const std::size_t close = text.find("*/", i + 2);
      i = close == std::string_view::npos ? n : close + 2;
    } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    } else {
      ++i;
    }
  }
}

}  // namespace

bool IsOpenRoutineBody(std::string_view text) { return RoutineBodyDepth(text) > 0; }

void TDBScript::Progress(const std::string& text) {
  if (OnProgress) OnProgress(this, TVELMessageKind::Info, text, nullptr);
}

TStringList TDBScript::WorkTextLines() const { return SplitLines(workText_); }

void TDBScript::SetWorkText(std::string_view text) {
  // An empty text still counts as one empty line.
  workText_ = text.empty() ? std::string("\r\n") : NormalizeLineBreaks(text);
}

void TDBScript::TakeWorkText(std::string text) {
  if (text.empty())
    SetWorkText(text);
  else
    workText_ = std::move(text);
}

namespace {

// Whether the text holds a line break other than CR LF.
bool HasOtherLineBreaks(std::string_view text) {
  for (std::size_t i = text.find_first_of("\r\n"); i != std::string_view::npos;
       i = text.find_first_of("\r\n", i + 2))
    if (text[i] == '\n' || i + 1 == text.size() || text[i + 1] != '\n') return true;
  return false;
}

}  // namespace

// The literal as the preparation leaves it: tabs as blanks, line breaks as CR LF.
std::string PreparedLiteral(std::string_view literal) {
  std::string out;
  out.reserve(literal.size() + 8);
  for (std::size_t i = 0; i < literal.size(); ++i) {
    const char c = literal[i];
    if (c == '\t') {
      out += ' ';
    } else if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < literal.size() && literal[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

void TDBScript::RememberBodiesAsWritten(std::string_view text, const std::vector<TBodySpan>& spans) {
  bodiesAsWritten_.clear();
  for (const auto& [at, length] : spans) {
    const std::string_view body = text.substr(at, length);
    std::string prepared = PreparedLiteral(body);
    if (prepared != body) bodiesAsWritten_.emplace(std::move(prepared), std::string(body));
  }
}

std::string TDBScript::WithBodiesAsWritten(std::string_view text, const std::vector<TBodySpan>& spans,
                                           bool everyBody) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (const auto& [at, length] : spans) {
    const std::string_view body = text.substr(at, length);
    const auto written = bodiesAsWritten_.find(body);
    if (written == bodiesAsWritten_.end() && !everyBody) continue;
    out.append(text, copied, at - copied);
    const std::string_view kept = written == bodiesAsWritten_.end() ? body : std::string_view(written->second);
    out += "%s" + std::to_string(StringsTable.size()) + "%";
    StringsTable.push_back(ReplaceAllIgnoringCase(kept, "\r\n", "#13#10"));
    copied = at + length;
  }
  out.append(text, copied, std::string_view::npos);
  bodiesAsWritten_.clear();
  return out;
}

std::array<TSQLLiteralKind, 3> TDBScript::LiteralKinds() const {
  return {{{'\'', '\'', LiteralEscape}, {'"', '"', LiteralEscape}, {'[', ']', 0}}};
}

void TDBScript::SetSourceText(std::string_view text) {
  Source.clear();
  // The text is prepared with CR LF and tabs as blanks throughout; a literal
  // written with a tab or other line breaks is data that must come back as
  // it was written.
  literalsAsRead_.clear();
  bodiesAsWritten_.clear();
  literalTabs_ = false;
  const bool otherBreaks = HasOtherLineBreaks(text);
  if (otherBreaks || text.find('\t') != std::string_view::npos) {
    const std::array<TSQLLiteralKind, 3> kinds = LiteralKinds();
    ForEachLiteral(text, kinds.data(), [&](std::size_t begin, std::size_t length, int) {
      const std::string_view literal = text.substr(begin, length);
      // One comparison a byte: find_first_of would call memchr over the set
      // for every byte of every literal.
      const bool kept = std::any_of(literal.begin(), literal.end(), [otherBreaks](char c) {
        return c == '\t' || (otherBreaks && (c == '\r' || c == '\n'));
      });
      if (!kept) return;
      std::string prepared = PreparedLiteral(literal);
      if (prepared == literal) return;
      literalTabs_ = literalTabs_ || literal.find('\t') != std::string_view::npos;
      literalsAsRead_.emplace(std::move(prepared), std::string(literal));
    });
    RememberAsWritten(text);
  }
  // Lines joined with CR LF after each are the text with its breaks made CR
  // LF and the last line ended; no lines at all join to one line break.
  sourceText_ = text.empty() ? std::string() : NormalizeLineBreaks(text);
}

void TDBScript::Execute() {
  workText_ = Source.empty() && !sourceText_.empty() ? std::move(sourceText_) : JoinLines(Source, true);
  sourceText_.clear();
  Progress("Start prepare.");
  PrepareScript();
  Progress("End prepare.");
  Progress("Start parsing.");
  SplitStatements();
  Progress("End parsing.");
}

void TDBScript::PrepareScript() {
  Progress("Preparing the SQL script.");
  // Most scripts hold few tabs: the library search jumps from one to the next.
  for (std::size_t tab = workText_.find('\t'); tab != std::string::npos; tab = workText_.find('\t', tab + 1))
    workText_[tab] = ' ';
  StringsTable.clear();
  PreprocessScript();
  Progress("Building strings table.");

  // One left-to-right scan: whatever opens first owns the text up to its
  // close, so a quote inside another kind of literal opens nothing. Each
  // literal ends at its first closing character, so a doubled quote gives two
  // entries. Entries are numbered kind by kind: the target's quote character
  // first, then the other quote, then bracketed names.
  const bool apostropheFirst = Connection && Connection->Settings.QUOTE == "'";
  const std::array<TSQLLiteralKind, 3> kinds = LiteralKinds();
  const int passOf[3] = {apostropheFirst ? 0 : 1, apostropheFirst ? 1 : 0, 2};

  const std::string& text = WorkTextAsText();
  struct Cut {
    std::size_t Begin, Length;
    int Pass;
    int Entry = 0;
  };
  std::vector<Cut> cuts;
  // Comments are gone by now; "--" and "/*" still own their text so that a
  // driver that keeps them cannot have a quote in one pair up with a later
  // literal. The optional markers ("#", "//", "{", REM) are code here:
  // "#temp" is a table name once comments were stripped by other rules.
  ForEachLiteral(text, kinds.data(), [&](std::size_t begin, std::size_t length, int kind) {
    cuts.push_back({begin, length, passOf[kind]});
  });
  StringsTable.reserve(cuts.size());
  for (int pass = 0; pass < 3; ++pass)
    for (Cut& cut : cuts)
      if (cut.Pass == pass) {
        cut.Entry = static_cast<int>(StringsTable.size());
        const std::string_view literal = std::string_view(text).substr(cut.Begin, cut.Length);
        // Data scripts hold thousands of literals, few of them over several lines.
        const auto asRead =
            literalsAsRead_.empty() || literal.find_first_of(literalTabs_ ? " \n" : "\n") == std::string_view::npos
                ? literalsAsRead_.end()
                : literalsAsRead_.find(literal);
        const std::string_view written = asRead == literalsAsRead_.end() ? literal : asRead->second;
        if (written.find('\n') == std::string_view::npos)
          StringsTable.emplace_back(written);
        else
          StringsTable.push_back(ReplaceAll(std::string(written), "\r\n", "#13#10"));
      }

  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const Cut& cut : cuts) {
    out.append(text, at, cut.Begin - at);
    // "%s" n "%", written at once: data scripts cut thousands of literals.
    char reference[24] = {'%', 's'};
    char* end = std::to_chars(reference + 2, reference + sizeof reference - 1, cut.Entry).ptr;
    *end++ = '%';
    out.append(reference, static_cast<std::size_t>(end - reference));
    at = cut.Begin + cut.Length;
  }
  out.append(text, at, std::string::npos);
  // Cutting literals out of CR LF text leaves CR LF text that still ends
  // with its line break: nothing to normalise.
  workText_ = std::move(out);
}

void TDBScript::PreprocessScript() {
  const std::string quote = Connection ? Connection->Settings.QUOTE : std::string("\"");
  // StripSQLComments gives CR LF text, the last line ended: all SetWorkText
  // would do is copy it once more.
  TakeWorkText(StripSQLComments(WorkTextAsText(), quote, quote, "'"));
}

void TDBScript::SplitStatements() {
  std::string terminator = Connection ? Connection->Settings.TERMINATOR : std::string(";");
  terminator = RemoveTextIgnoringCase(RemoveTextIgnoringCase(terminator, "#10"), "#13");

  // The common ";" is found by one pass over the characters; what that pass
  // does not cover goes through the tokenizer, as every other terminator does.
  TStringList pieces;
  std::string pending;
  if (terminator != ";" || !SplitAtSemicolons(WorkTextAsText(), pieces, pending)) {
    TVELSQLScriptParser parser(std::make_shared<TVELTokenizer>());
    parser.Clear();
    parser.Terminator = terminator;
    parser.Mode = smTerminator;
    parser.Trim = false;
    parser.SplitScript(WorkTextAsText());
    pieces = std::move(parser.Statements);
    pending = std::move(parser.Pending);
  }
  // A last statement without its terminator is still one, unless a literal
  // is still open in it; a script whose target has no terminator at all has
  // no statements to cut.
  if (!terminator.empty() && !IsBlankText(pending) && !EndsInsideQuotes(pending)) pieces.push_back(std::move(pending));

  // Only a routine body that is still open takes the statements after it:
  // COMMIT, GRANT or an INSERT after a table would otherwise end up in its
  // options. The balance grows piece by piece, so a body left open by a
  // script is not counted again for every statement it swallows.
  int openDepth = 0;
  for (std::string& statement : pieces) {
    if (!Statements.empty() && openDepth > 0 && IsAppendedStatement(statement)) {
      Statements.back()->Text += terminator + "\r\n" + statement;
      openDepth += BodyWordBalance(statement);
    } else {
      openDepth = RoutineBodyDepth(statement);
      Statements.push_back(std::make_unique<TVELStatement>(std::move(statement)));
    }
  }
}

bool TDBScript::IsAppendedStatement(const std::string& text) const {
  if (!MergeNonDDL) return false;
  const std::string upper = UpperCase(TrimView(text));
  return !(upper.starts_with("CREATE ") || upper.starts_with("ALTER ") || upper.starts_with("DROP "));
}
