#pragma once
// The literal-and-comment scanner: one left-to-right pass over SQL text that
// tells code, line breaks, string literals and comments apart. Whatever opens
// first owns the text up to its close, so a comment marker inside a literal
// never counts and a quote inside a comment never opens a literal. Every
// routine that drops or keeps comments reads SQL through it, so they all agree
// on where a literal ends.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// One kind of literal. Escape equal to Close: a doubled closing character
// stays inside. Escape 0: the first closing character ends it. Any other
// escape character takes the character after it into the literal.
struct TSQLLiteralKind {
  char Open = '\'';
  char Close = '\'';
  char Escape = '\'';
};

// Where a first word "REM" starts a comment: SQL*Plus writes it only there,
// never in the middle of a line, where "THEOREM x" is plain code.
enum class TSQLRemComments {
  None,
  Capitals,  // "REM " in capitals followed by more text on the line
  AnyCase,   // "REM " in any case
};

struct TSQLCommentSyntax {
  bool BraceBlocks = true;        // "{" ... "}"
  bool HashLineComments = true;   // "#" to the end of the line
  bool SlashLineComments = true;  // "//" to the end of the line
  TSQLRemComments Rem = TSQLRemComments::None;
  // "--" line comments and "/*" ... "*/" blocks are always known.
};

enum class TSQLSpanKind {
  Code,          // never holds a line break
  LineBreak,     // CR LF, a lone LF or a lone CR outside literals and comments
  Literal,       // opening to closing character, line breaks included
  LineComment,   // the marker up to, not including, the line break
  BlockComment,  // the opening through the closing marker, line breaks included
};

struct TSQLSpan {
  TSQLSpanKind Kind = TSQLSpanKind::Code;
  std::size_t Begin = 0;   // offset from 0
  std::size_t Length = 0;
  int LiteralKind = -1;    // index into the scanner's literal kinds, for literals
};

// The literal kinds SQL dialects write: '...', "...", [...] and `...`, each
// closed by a doubled closing character. The given kind, when there is one,
// comes first and replaces the default kind with the same opening character.
std::vector<TSQLLiteralKind> SQLLiteralKinds();
std::vector<TSQLLiteralKind> SQLLiteralKinds(const TSQLLiteralKind& preferred);
// Where a literal of the kind that opens at open in text ends: after its
// closing character (a doubled one or one after the escape stays inside), or
// at the text's end when it is never closed. A quote right after a lone E
// opens PostgreSQL's escape string, where a backslash also escapes.
std::size_t SQLLiteralEnd(std::string_view text, std::size_t open, const TSQLLiteralKind& kind);

class TSQLCommentScanner {
public:
  // The text must outlive the scanner; spans are offsets into it.
  TSQLCommentScanner(std::string_view text, std::vector<TSQLLiteralKind> literals, TSQLCommentSyntax syntax);
  // The next span, false at the end. Unterminated literals and block
  // comments run to the end of the text.
  bool Next(TSQLSpan& span);

  const std::vector<TSQLLiteralKind>& Literals() const { return literals_; }

private:
  bool AtLineComment(std::size_t i) const;
  bool AtRem(std::size_t i) const;
  int LiteralAt(char c) const;
  std::size_t LineEnd(std::size_t from) const;

  std::string_view text_;
  std::vector<TSQLLiteralKind> literals_;
  TSQLCommentSyntax syntax_;
  std::size_t pos_ = 0;
  std::size_t lineStart_ = 0;  // offset after the last line break passed, in any span
  // The characters that may end a run of code (line breaks, literal openers,
  // the first characters of comment markers); all others continue it.
  std::array<bool, 256> mayEndCode_{};
  std::array<std::int16_t, 256> literalOf_{};  // the literal kind a character opens, -1 for none
};
