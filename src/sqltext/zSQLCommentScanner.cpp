#include "sqltext/zSQLCommentScanner.h"

#include <cctype>
#include <cstring>

#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

std::vector<TSQLLiteralKind> SQLLiteralKinds() {
  return {{'\'', '\'', '\''}, {'"', '"', '"'}, {'[', ']', ']'}, {'`', '`', '`'}};
}

std::vector<TSQLLiteralKind> SQLLiteralKinds(const TSQLLiteralKind& preferred) {
  std::vector<TSQLLiteralKind> kinds{preferred};
  for (const auto& kind : SQLLiteralKinds())
    if (kind.Open != preferred.Open) kinds.push_back(kind);
  return kinds;
}

TSQLCommentScanner::TSQLCommentScanner(std::string_view text, std::vector<TSQLLiteralKind> literals,
                                       TSQLCommentSyntax syntax)
    : text_(text), literals_(std::move(literals)), syntax_(syntax) {
  // Only characters that can open something under this syntax end code.
  for (unsigned char c : std::string_view("\r\n/-")) mayEndCode_[c] = true;
  if (syntax_.BraceBlocks) mayEndCode_['{'] = true;
  if (syntax_.HashLineComments) mayEndCode_['#'] = true;
  // "REM" in capitals starts with "R" only: a lower-case "r", as common as
  // it is, need not stop a run of code then.
  if (syntax_.Rem != TSQLRemComments::None) mayEndCode_['R'] = true;
  if (syntax_.Rem == TSQLRemComments::AnyCase) mayEndCode_['r'] = true;
  for (const TSQLLiteralKind& kind : literals_) mayEndCode_[static_cast<unsigned char>(kind.Open)] = true;
  // The first kind of an opening character wins.
  literalOf_.fill(-1);
  for (std::size_t k = literals_.size(); k-- > 0;)
    literalOf_[static_cast<unsigned char>(literals_[k].Open)] = static_cast<std::int16_t>(k);
}

int TSQLCommentScanner::LiteralAt(char c) const { return literalOf_[static_cast<unsigned char>(c)]; }

namespace {

bool IsWordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u) || c == '_' || c == '$';
}

// PostgreSQL's escape string: E'...' (or e'...') written as its own word.
// A backslash takes the next character in; a doubled quote is read as the
// kind reads it elsewhere.
bool OpensEscapeString(std::string_view text, std::size_t open) {
  if (open == 0 || text[open] != '\'' || (text[open - 1] != 'E' && text[open - 1] != 'e')) return false;
  return open == 1 || !IsWordByte(text[open - 2]);
}

}  // namespace

std::size_t SQLLiteralEnd(std::string_view text, std::size_t open, const TSQLLiteralKind& kind) {
  const std::size_t n = text.size();
  if (kind.Close == '\'' && OpensEscapeString(text, open)) {
    for (std::size_t j = open + 1; j < n; ++j) {
      if (text[j] == '\\') {
        ++j;
      } else if (text[j] == '\'') {
        if (kind.Escape == kind.Close && j + 1 < n && text[j + 1] == '\'') {
          ++j;
          continue;
        }
        return j + 1;
      }
    }
    return n;
  }
  const bool backslashStyle = kind.Escape != 0 && kind.Escape != kind.Close;
  std::size_t j = open + 1;
  if (!backslashStyle) {
    // Only the closing character matters: the library search jumps to it.
    const char* data = text.data();
    while (j < n) {
      const void* hit = std::memchr(data + j, kind.Close, n - j);
      if (!hit) return n;
      j = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      if (kind.Escape == kind.Close && j + 1 < n && data[j + 1] == kind.Close) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    return n;
  }
  while (j < n) {
    const char c = text[j];
    if (backslashStyle && c == kind.Escape) {
      j += 2;
      continue;
    }
    if (c == kind.Close) {
      if (kind.Escape == kind.Close && j + 1 < n && text[j + 1] == kind.Close) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return n;
}

std::size_t TSQLCommentScanner::LineEnd(std::size_t from) const {
  std::size_t j = from;
  while (j < text_.size() && !IsLineBreak(text_[j])) ++j;
  return j;
}

bool TSQLCommentScanner::AtRem(std::size_t i) const {
  if (syntax_.Rem == TSQLRemComments::None || i + 4 > text_.size()) return false;
  const std::string_view word = text_.substr(i, 4);
  if (syntax_.Rem == TSQLRemComments::Capitals) {
    if (word != "REM " || i + 4 >= text_.size() || IsLineBreak(text_[i + 4])) return false;
  } else if (!SameText(word, "REM ")) {
    return false;
  }
  for (std::size_t j = lineStart_; j < i; ++j)
    if (text_[j] != ' ' && text_[j] != '\t') return false;
  return true;
}

bool TSQLCommentScanner::AtLineComment(std::size_t i) const {
  const char c = text_[i];
  const char next = i + 1 < text_.size() ? text_[i + 1] : '\0';
  switch (c) {
    case '-': return next == '-';
    case '#': return syntax_.HashLineComments;
    case '/': return syntax_.SlashLineComments && next == '/';
    case 'R':
    case 'r': return AtRem(i);
    default: return false;
  }
}

bool TSQLCommentScanner::Next(TSQLSpan& span) {
  const std::size_t n = text_.size();
  if (pos_ >= n) return false;
  const std::size_t i = pos_;
  const char c = text_[i];
  span.Begin = i;
  span.LiteralKind = -1;
  std::size_t end;

  auto startsBlock = [&](std::size_t at) {
    return (text_[at] == '/' && at + 1 < n && text_[at + 1] == '*') || (text_[at] == '{' && syntax_.BraceBlocks);
  };

  if (IsLineBreak(c)) {
    span.Kind = TSQLSpanKind::LineBreak;
    end = i + ((c == '\r' && i + 1 < n && text_[i + 1] == '\n') ? 2 : 1);
  } else if (int k = LiteralAt(c); k >= 0) {
    span.Kind = TSQLSpanKind::Literal;
    span.LiteralKind = k;
    end = SQLLiteralEnd(text_, i, literals_[static_cast<std::size_t>(k)]);
  } else if (startsBlock(i)) {
    span.Kind = TSQLSpanKind::BlockComment;
    // Each block ends only at its own closing marker: "/* {x} */" is one comment.
    std::size_t close = c == '{' ? text_.find('}', i + 1) : text_.find("*/", i + 2);
    end = close == std::string_view::npos ? n : close + (c == '{' ? 1 : 2);
  } else if (AtLineComment(i)) {
    span.Kind = TSQLSpanKind::LineComment;
    end = LineEnd(i);
  } else {
    span.Kind = TSQLSpanKind::Code;
    end = i + 1;
    while (end < n) {
      const char d = text_[end];
      if (mayEndCode_[static_cast<unsigned char>(d)] &&
          (IsLineBreak(d) || LiteralAt(d) >= 0 || startsBlock(end) || AtLineComment(end)))
        break;
      ++end;
    }
  }

  if (end > n) end = n;
  span.Length = end - i;
  pos_ = end;
  // Only REM comments ask where the line began.
  if (syntax_.Rem != TSQLRemComments::None && span.Kind != TSQLSpanKind::Code &&
      span.Kind != TSQLSpanKind::LineComment) {
    for (std::size_t j = end; j > i; --j)
      if (IsLineBreak(text_[j - 1])) {
        lineStart_ = j;
        break;
      }
  }
  return true;
}
