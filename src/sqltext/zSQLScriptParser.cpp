#include "sqltext/zSQLScriptParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <vector>

#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"

namespace {
std::string Trimmed(std::string_view text) { return std::string(TrimView(text)); }
bool IsBlankToken(TVELTokenKind kind) { return kind == tkWhitespace || kind == tkEnd; }

// The tokens still to be split, read from the tokenizer in batches and only
// as far as the splitter looks ahead.
class TTokenWindow {
public:
  TTokenWindow(std::unique_ptr<TVELTokenReader> reader, std::string_view source)
      : reader_(std::move(reader)), source_(source), buffer_(kBatch) {}

  // The token k places ahead; null past the end. Reading ahead may move the
  // tokens already read: pointers from before do not stay valid.
  const TVELTokenSpan* At(std::size_t k) {
    if (head_ + k < filled_) return &buffer_[head_ + k];
    return ReadUpTo(k);
  }

  void Drop(std::size_t n) { head_ += n; }

  std::string_view TextOf(const TVELTokenSpan& span) const {
    return span.Slice ? std::string_view(source_.data() + span.Begin, span.End - span.Begin)
                      : std::string_view(span.Text);
  }

private:
  static constexpr std::size_t kBatch = 256;

  // Out of line, so that At stays small enough to be inlined.
  [[gnu::noinline]] const TVELTokenSpan* ReadUpTo(std::size_t k) {
    // The tokens still ahead go to the front, then a batch is read behind them.
    std::move(buffer_.begin() + static_cast<std::ptrdiff_t>(head_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(filled_), buffer_.begin());
    filled_ -= head_;
    head_ = 0;
    while (k >= filled_) {
      if (buffer_.size() - filled_ < kBatch) buffer_.resize(filled_ + kBatch);
      const std::size_t read = reader_->NextSpans(&buffer_[filled_], buffer_.size() - filled_);
      if (read == 0) return nullptr;
      filled_ += read;
    }
    return &buffer_[k];
  }

  std::unique_ptr<TVELTokenReader> reader_;
  std::string_view source_;
  std::vector<TVELTokenSpan> buffer_;
  std::size_t head_ = 0;
  std::size_t filled_ = 0;
};

// The statement being gathered. Tokens mostly follow one another in the
// script, so they are kept as one stretch of the script and copied once.
class TStatementText {
public:
  explicit TStatementText(std::string_view source) : source_(source) {}

  bool Empty() const { return text_.empty() && from_ == to_; }

  void Append(const TVELTokenSpan& span, std::string_view text) {
    // The tokenizer closes a literal the script leaves open; the statement
    // keeps it as written.
    if (span.Slice || span.Kind == tkQuoted) {
      if (from_ != to_ && span.Begin == to_) {
        to_ = span.End;
        return;
      }
      Flush();
      from_ = span.Begin;
      to_ = span.End;
      return;
    }
    Flush();
    text_ += text;
  }

  // The whole text, for everything but appending.
  std::string& Text() {
    Flush();
    return text_;
  }

private:
  void Flush() {
    if (from_ != to_) text_.append(source_, from_, to_ - from_);
    from_ = to_ = 0;
  }

  std::string_view source_;
  std::string text_;
  std::size_t from_ = 0, to_ = 0;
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
  // Tokens that are plain pieces of the script are read without copying them.
  TTokenWindow tokens(Tokenizer->ReadTokens(text, Trim ? toSkipComments : 0, false), text);

  TStatementText current(text);
  if (!Pending.empty()) current.Text() = Pending + (Trim ? " " : "\n");
  Pending.clear();
  Statements.clear();

  // Tokens are addressed relative to the window: i is always the first one
  // still in it, j how far a terminator or line break was read ahead.
  // What the short way below needs of the terminator, kept at hand; only
  // SET TERM and DELIMITER change it.
  bool quick = false;
  std::size_t terminatorSize = 0;
  unsigned char terminatorStart = 0;
  auto terminatorChanged = [&] {
    quick = Mode == smTerminator && !Trim && !Terminator.empty();
    terminatorSize = Terminator.size();
    terminatorStart = quick ? FoldUpper(Terminator.front()) : 0;
  };
  terminatorChanged();

  while (const TVELTokenSpan* first = tokens.At(0)) {
    // The common token of a script split for the import, taken in short: not
    // blank, too long or starting wrong for a terminator, going on a
    // statement already begun. The general steps below decide the same.
    if (quick && first->Slice && first->Kind != tkEnd && !current.Empty()) {
      if (first->Kind == tkWhitespace) {
        // Blanks stay between tokens, not before a terminator or the end.
        const TVELTokenSpan blank = *first;
        const TVELTokenSpan* next = tokens.At(1);
        if (next && next->Kind != tkEnd && next->Kind != tkWhitespace && tokens.TextOf(*next) != Terminator)
          current.Append(blank, {});
        tokens.Drop(1);
        continue;
      }
      const std::size_t size = first->End - first->Begin;
      if (size > terminatorSize || (size == terminatorSize && FoldUpper(text[first->Begin]) != terminatorStart)) {
        current.Append(*first, {});
        tokens.Drop(1);
        continue;
      }
    }
    bool end = false;
    std::size_t j = 0;
    const std::string_view firstText = tokens.TextOf(*first);
    switch (Mode) {
      case smSemicolon: end = firstText == ";"; break;
      case smGo: end = UpperCase(firstText) == "GO"; break;
      case smTerminator: {
        if (IsBlankToken(first->Kind)) break;
        if (firstText.size() >= Terminator.size()) {
          end = firstText.size() == Terminator.size() && !Terminator.empty() &&
                FoldUpper(firstText.front()) == FoldUpper(Terminator.front()) && SameText(firstText, Terminator);
          break;
        }
        // A terminator may come as several tokens ("$$", "GO" after a break):
        // read ahead until as much text as the terminator holds is gathered.
        // Without a match only this token is taken, so that the terminator
        // can still start at the next one ("SELECT 2$$").
        std::string gathered(firstText);
        std::size_t k = 0;
        while (gathered.size() < Terminator.size() && tokens.At(k + 1) && !IsBlankToken(tokens.At(k + 1)->Kind))
          gathered += tokens.TextOf(*tokens.At(++k));
        if (!Terminator.empty() && SameText(gathered, Terminator)) {
          end = true;
          j = k;
        }
        break;
      }
      case smBlankLine: {
        if (first->Kind != tkWhitespace) break;
        std::string gathered(firstText);
        std::size_t k = 0;
        while (CountChar(gathered, '\n') < 2 && tokens.At(k + 1) && tokens.At(k + 1)->Kind == tkWhitespace)
          gathered += tokens.TextOf(*tokens.At(++k));
        if (CountChar(gathered, '\n') >= 2 || EndsWith(current.Text(), "\n")) {
          end = true;
          j = k;
        } else {
          current.Text() = Trimmed(current.Text());
          if (!current.Empty()) current.Text() += ' ';
          tokens.Drop(k + 1);
          continue;
        }
        break;
      }
    }

    // Reading further ahead may move the tokens: the kind is kept, the token
    // itself is looked up again.
    const TVELTokenKind kind = tokens.At(j)->Kind;
    if (kind == tkEnd) break;

    if (end) {
      const std::string trimmed = Trimmed(current.Text());
      // A statement of nothing (";;") is no statement.
      if (!trimmed.empty()) {
        if (Mode == smTerminator && StartsWithText(trimmed, "SET TERM ")) {
          Terminator = trimmed.substr(9);
          terminatorChanged();
        } else if (Mode == smTerminator && StartsWithText(trimmed, "DELIMITER ")) {
          Terminator = trimmed.substr(10);
          terminatorChanged();
        } else {
          std::string statement = Trim ? trimmed : current.Text();
          if (Mode == smBlankLine && EndsWith(statement, ";")) statement.pop_back();
          if (Trim) statement = Trimmed(statement);
          Statements.push_back(std::move(statement));
        }
      }
      current.Text().clear();
    } else if (Trim && kind == tkWhitespace) {
      if (!current.Empty()) current.Text() = Trimmed(current.Text()) + " ";
    } else {
      bool keep = true;
      if (Trim ? false : kind == tkWhitespace) {
        const TVELTokenSpan* next = tokens.At(j + 1);
        keep = !current.Empty() && next && next->Kind != tkEnd && next->Kind != tkWhitespace &&
               tokens.TextOf(*next) != Terminator;
      }
      const TVELTokenSpan& span = *tokens.At(j);
      const std::string_view spanText = tokens.TextOf(span);
      if (keep && current.Empty() && TrimView(spanText).empty()) keep = false;
      if (keep) current.Append(span, spanText);
    }
    tokens.Drop(j + 1);
  }

  if (Trim) current.Text() = Trimmed(current.Text());
  if (!current.Empty()) Pending = current.Text();
}

namespace {
// What a character is to the one-pass split where a token starts: numbers and
// symbols ("other") hold nothing the split depends on.
enum TSplitClass : unsigned char { scOther, scBlank, scTerminator, scWord, scQuote, scSlash };

constexpr std::array<unsigned char, 256> kSplitClass = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c <= ' '; ++c) table[static_cast<std::size_t>(c)] = scBlank;
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = scWord;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = scWord;
  for (int c = 128; c <= 255; ++c) table[static_cast<std::size_t>(c)] = scWord;
  table[';'] = scTerminator;
  table['\''] = table['"'] = scQuote;
  table['/'] = scSlash;
  return table;
}();

// The characters a word of the tokenizer goes on with.
constexpr std::array<bool, 256> kWordChar = [] {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < 256; ++c) table[c] = kSplitClass[c] == scWord;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = true;
  table['-'] = table['_'] = table['\''] = true;
  return table;
}();

inline unsigned char ByteAt(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }
}  // namespace

bool EndsInsideQuotes(std::string_view text) {
  // The tokenizer supplies the closing quote of a literal left open, and
  // that token alone is not a piece of the text.
  TVELTokenizer tokenizer;
  const std::unique_ptr<TVELTokenReader> reader = tokenizer.ReadTokens(text, toSkipComments, false);
  TVELToken token;
  while (reader->Next(token))
    if (token.Kind == tkQuoted && !reader->LastIsSlice()) return true;
  return false;
}

bool SplitAtSemicolons(std::string_view text, TStringList& statements, std::string& pending) {
  statements.clear();
  pending.clear();
  // Only blanks, ";", quotes, comments and words matter to the split: the
  // tokenizer's numbers and symbols hold none of those characters, so each of
  // their characters may be taken as a token of its own. A quote opens a
  // literal only where a token starts; inside a word it is a word character.
  // Blanks stay between the tokens of a statement and go before its first
  // token, its ";" and the end of the text, so a statement is the stretch
  // from its first token to its last.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t first = kNone, last = 0;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t end = i + 1;
    switch (kSplitClass[ByteAt(text, i)]) {
      case scBlank:
        while (end < n && ByteAt(text, end) <= ' ') ++end;
        i = end;
        continue;
      case scTerminator:
        if (first != kNone) {
          const std::string_view statement = text.substr(first, last - first);
          const std::string_view trimmed = TrimView(statement);
          if (StartsWithText(trimmed, "SET TERM ") || StartsWithText(trimmed, "DELIMITER ")) return false;
          statements.emplace_back(statement);
        }
        first = kNone;
        i = end;
        continue;
      case scWord:
        while (end < n && kWordChar[ByteAt(text, end)]) ++end;
        break;
      case scQuote: {
        const std::size_t close = text.find(text[i], i + 1);
        if (close == std::string_view::npos) return false;
        end = close + 1;
        break;
      }
      case scSlash:
        if (end < n && text[end] == '*') {
          // To the first "*/" after the opening "/*"; "/*/" closes nothing.
          end = n;
          for (std::size_t j = i + 3; j < n; ++j)
            if (text[j] == '/' && text[j - 1] == '*') {
              end = j + 1;
              break;
            }
        } else if (end < n && text[end] == '/') {
          // Through the line break, one of CR LF, LF CR, CR CR or LF LF.
          end = n;
          for (std::size_t j = i + 2; j < n; ++j)
            if (IsLineBreak(text[j])) {
              end = j + 1 < n && IsLineBreak(text[j + 1]) ? j + 2 : j + 1;
              break;
            }
        }
        break;
      default:
        while (end < n && kSplitClass[ByteAt(text, end)] == scOther) ++end;
        break;
    }
    if (first == kNone) first = i;
    last = end;
    i = end;
  }
  if (first != kNone) pending.assign(text.substr(first, last - first));
  return true;
}

namespace {

// The upper-cased words of the text from at, at most count of them; words
// are letters, digits, "_" and "$".
TStringList LeadingWords(std::string_view text, std::size_t at, int count) {
  TStringList words;
  const std::size_t n = text.size();
  while (static_cast<int>(words.size()) < count) {
    while (at < n && !(std::isalnum(ByteAt(text, at)) || text[at] == '_' || text[at] == '$')) {
      if (text[at] == '=' || text[at] == '(' || text[at] == ';') return words;
      ++at;
    }
    if (at >= n) break;
    const std::size_t start = at;
    while (at < n && (std::isalnum(ByteAt(text, at)) || text[at] == '_' || text[at] == '$')) ++at;
    words.push_back(UpperCase(text.substr(start, at - start)));
  }
  return words;
}

bool IsOneOf(const std::string& word, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Past "CREATE" and the MySQL family's clauses before the kind of object
// (ALGORITHM = x, DEFINER = user@host with quoted parts, SQL SECURITY x),
// which a dump writes on every view, routine, trigger and event; the
// statement's start where there are none.
std::size_t AfterDefinerClauses(std::string_view text) {
  const auto blanks = [&](std::size_t at) {
    while (at < text.size() && std::isspace(ByteAt(text, at))) ++at;
    return at;
  };
  const auto word = [&](std::size_t at, std::string_view w) {
    return text.size() >= at + w.size() && SameText(text.substr(at, w.size()), w) &&
           (at + w.size() == text.size() || !(std::isalnum(ByteAt(text, at + w.size())) || text[at + w.size()] == '_'));
  };
  std::size_t at = blanks(0);
  if (!word(at, "CREATE")) return 0;
  at = blanks(at + 6);
  bool any = false;
  for (;;) {
    if (word(at, "ALGORITHM") || word(at, "DEFINER")) {
      at = blanks(at + (word(at, "DEFINER") ? 7 : 9));
      if (at >= text.size() || text[at] != '=') return 0;
      at = blanks(at + 1);
      // The value: bare or quoted pieces up to the next blank outside quotes.
      while (at < text.size() && !std::isspace(ByteAt(text, at))) {
        const char quote = text[at];
        if (quote == '`' || quote == '\'' || quote == '"') {
          const std::size_t close = text.find(quote, at + 1);
          if (close == std::string_view::npos) return 0;
          at = close + 1;
        } else {
          ++at;
        }
      }
    } else if (word(at, "OR")) {
      at = blanks(at + 2);
      if (!word(at, "REPLACE")) return 0;
      at = blanks(at + 7);
      continue;
    } else if (word(at, "SQL")) {
      at = blanks(at + 3);
      if (!word(at, "SECURITY")) return 0;
      at = blanks(at + 8);
      while (at < text.size() && (std::isalnum(ByteAt(text, at)) || text[at] == '_')) ++at;
    } else {
      break;
    }
    any = true;
    at = blanks(at);
  }
  return any ? at : 0;
}

// Statements whose own lines may begin with statement words.
bool KeptWhole(std::string_view statement) {
  if (const std::size_t kind = AfterDefinerClauses(statement); kind > 0) {
    const TStringList words = LeadingWords(statement, kind, 2);
    return !words.empty() && IsOneOf(words[0], {"FUNCTION", "PROCEDURE", "TRIGGER", "EVENT", "AGGREGATE"});
  }
  const TStringList words = LeadingWords(statement, 0, 5);
  if (words.empty()) return true;
  if (IsOneOf(words[0], {"BEGIN", "DECLARE", "IF", "WHILE", "DO", "EXEC", "EXECUTE", "COPY", "FOR", "LOOP"}))
    return true;
  // ALTER PROCEDURE restates a routine, body and all.
  if (words[0] == "ALTER" && words.size() > 1 &&
      IsOneOf(words[1], {"FUNCTION", "PROCEDURE", "PROC", "TRIGGER", "PACKAGE", "VIEW"}))
    return true;
  if (words[0] != "CREATE" && words[0] != "RECREATE") return false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (IsOneOf(word, {"OR", "REPLACE", "ALTER", "DEFINER", "EDITIONABLE", "NONEDITIONABLE", "CONSTRAINT", "TEMP",
                       "TEMPORARY", "GLOBAL", "LOCAL"}))
      continue;
    return IsOneOf(word, {"FUNCTION", "PROCEDURE", "PROC", "TRIGGER", "PACKAGE", "TYPE", "EVENT", "RULE", "SCHEMA",
                          "AGGREGATE"});
  }
  return false;
}

// Whether a line after the first opens with a letter, as every statement
// but the first must. Line breaks are found by the library search, so a data
// statement of thousands of rows is not walked byte by byte.
bool AnyLaterLineOpensWithLetter(std::string_view statement) {
  const std::size_t n = statement.size();
  for (std::size_t i = statement.find('\n'); i != std::string_view::npos; i = statement.find('\n', i + 1)) {
    std::size_t line = i + 1;
    while (line < n && (statement[line] == ' ' || statement[line] == '\t' || statement[line] == '\r')) ++line;
    if (line < n && std::isalpha(ByteAt(statement, line))) return true;
  }
  return false;
}

}  // namespace

TStringList SplitAtStatementLines(std::string_view statement) {
  TStringList pieces;
  auto keep = [&pieces](std::string_view piece) {
    if (!IsBlankText(piece)) pieces.emplace_back(piece);
  };
  if (!AnyLaterLineOpensWithLetter(statement) || KeptWhole(statement)) {
    keep(statement);
    return pieces;
  }
  const bool alter = [&] {
    const TStringList first = LeadingWords(statement, 0, 1);
    return !first.empty() && first[0] == "ALTER";
  }();
  std::size_t start = 0;
  int depth = 0;
  const std::size_t n = statement.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = statement[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == '\n' && depth == 0) {
      std::size_t line = i + 1;
      while (line < n && (statement[line] == ' ' || statement[line] == '\t' || statement[line] == '\r')) ++line;
      // Only a line opening with a letter can start a statement: the rows of
      // a long INSERT cost no word split.
      if (line >= n || !std::isalpha(ByteAt(statement, line))) continue;
      if (IsBlankText(statement.substr(start, line - start))) continue;
      const TStringList words = LeadingWords(statement, line, 2);
      if (words.empty()) continue;
      const std::string& word = words[0];
      const std::string next = words.size() > 1 ? words[1] : std::string();
      // ALTER COLUMN, ALTER MAPPING, ALTER CONSTRAINT ... are clauses of the
      // statement: only ALTER of an object kind starts one.
      const bool alterStatement =
          word == "ALTER" && IsOneOf(next, {"TABLE", "VIEW", "SEQUENCE", "INDEX", "FUNCTION", "PROCEDURE", "PROC",
                                            "TRIGGER", "DOMAIN", "TYPE", "SCHEMA", "DATABASE", "PACKAGE", "TEXT",
                                            "MATERIALIZED", "EXTENSION", "USER", "ROLE", "SESSION", "SYSTEM", "EVENT",
                                            "COLLATION", "OPERATOR", "AGGREGATE", "FOREIGN", "SERVER", "TABLESPACE",
                                            "STATISTICS", "POLICY", "RULE", "LANGUAGE", "GENERATOR", "DEFAULT"});
      const bool starts = IsOneOf(word, {"CREATE", "GRANT", "REVOKE"}) || alterStatement || (word == "DROP" && !alter) ||
                          (word == "INSERT" && next == "INTO") || (word == "COMMENT" && next == "ON");
      if (!starts || !std::isalpha(ByteAt(statement, line))) continue;
      keep(statement.substr(start, line - start));
      start = line;
      // The piece that starts here may itself be one that is kept whole.
      if (KeptWhole(statement.substr(start))) break;
    }
  }
  keep(statement.substr(start));
  return pieces;
}
