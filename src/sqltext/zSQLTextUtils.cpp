#include "sqltext/zSQLTextUtils.h"

#include <cstring>

#include "sqltext/zSQLCommentScanner.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"

namespace {

bool IsBlankToken(const std::string& token) { return token.empty() || token == " "; }

// SameText, inline: the parsers search every token of a statement for their
// keywords many times over, and most tokens differ in length or first letter.
inline bool IsWord(std::string_view token, std::string_view word) {
  if (token.size() != word.size()) return false;
  for (std::size_t i = 0; i < token.size(); ++i)
    if (FoldUpper(token[i]) != FoldUpper(word[i])) return false;
  return true;
}

void CheckStart(int start) {
  if (start < 0) throw EVELListIndexError(start);
}


char FirstChar(std::string_view text) { return text.empty() ? '\0' : text.front(); }

// Whether NormalizeLineBreaks would give the text back unchanged: every CR
// has its LF after it, every LF its CR before it, and the text is empty or
// ends with its line break. Both kinds are found by the library search: when
// each CR has an LF after it and there are as many LFs, they all pair up.
bool IsCRLFText(std::string_view text) {
  if (text.empty()) return true;
  if (text.back() != '\n') return false;
  const char* data = text.data();
  const std::size_t n = text.size();
  auto count = [&](char c, bool pairedWithLF) -> std::size_t {
    std::size_t found = 0;
    for (std::size_t at = 0; at < n; ++found) {
      const void* hit = std::memchr(data + at, c, n - at);
      if (hit == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const char*>(hit) - data) + 1;
      if (pairedWithLF && (at >= n || data[at] != '\n')) return std::string_view::npos;
    }
    return found;
  };
  const std::size_t carriageReturns = count('\r', true);
  return carriageReturns != std::string_view::npos && carriageReturns == count('\n', false);
}

// The literal kinds of a comment routine: the caller's quote with its escape
// rule first, then the other kinds SQL writes.
std::vector<TSQLLiteralKind> KindsFor(std::string_view openQuote, std::string_view closeQuote,
                                      std::string_view escape) {
  if (openQuote.empty()) return SQLLiteralKinds();
  const char open = openQuote.front();
  const char close = closeQuote.empty() ? open : closeQuote.front();
  return SQLLiteralKinds(TSQLLiteralKind{open, close, FirstChar(escape)});
}

TSQLCommentSyntax StripSyntax() {
  TSQLCommentSyntax syntax;
  syntax.Rem = TSQLRemComments::Capitals;
  return syntax;
}

// Replaces each reference "%s" n "%" by entry n, or removes it when there is
// no entry n. Inserted entries are never searched again, so an entry holding
// a reference cannot make the expansion run on.
std::string ExpandRefs(std::string_view text, const TStringList& table) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'S')) {
      std::size_t j = i + 2;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      if (j > i + 2 && j < text.size() && text[j] == '%') {
        std::size_t index = 0;
        bool valid = j - (i + 2) <= 9;
        if (valid)
          for (std::size_t k = i + 2; k < j; ++k) index = index * 10 + static_cast<std::size_t>(text[k] - '0');
        if (valid && index < table.size()) out += table[index];
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- token lists

std::string CutNextToken(std::string_view text, std::size_t& offset, const TStringList& delimiters,
                         std::string& delimiter) {
  if (offset > text.size()) offset = text.size();
  const std::string_view rest = text.substr(offset);
  std::size_t best = std::string_view::npos;
  std::size_t winner = 0;
  for (std::size_t d = 0; d < delimiters.size(); ++d) {
    const std::string& delim = delimiters[d];
    if (delim.empty()) continue;
    // Only a hit before the best so far can win, so search no further.
    const std::string_view scope =
        best == std::string_view::npos ? rest : rest.substr(0, std::min(rest.size(), best + delim.size() - 1));
    const std::size_t hit = scope.find(delim);
    if (hit != std::string_view::npos && hit < best) {
      best = hit;
      winner = d;
      if (hit == 0) break;
    }
  }
  if (best == std::string_view::npos) {
    delimiter.clear();
    offset = text.size();
    return std::string(rest);
  }
  delimiter = winner + 1 == delimiters.size() ? std::string("**") : delimiters[winner];
  offset += best + delimiters[winner].size();
  return std::string(rest.substr(0, best));
}

std::string CutNextToken(std::string& text, const TStringList& delimiters, std::string& delimiter) {
  std::size_t offset = 0;
  std::string piece = CutNextToken(std::string_view(text), offset, delimiters, delimiter);
  text.erase(0, offset);
  return piece;
}

void SplitTokens(std::string_view text, TStringList& tokens) {
  // The cut at the earliest delimiter, in one pass: a statement is cut into
  // thousands of tokens, and searching for each delimiter anew from every cut
  // read the text over and over.
  std::size_t offset = 0;
  while (offset < text.size()) {
    std::size_t at = offset;
    std::size_t length = 0;
    for (; at < text.size(); ++at)
      if ((length = TokenDelimiterLength(text, at)) != 0) break;
    if (at > offset) tokens.emplace_back(text.substr(offset, at - offset));
    // A line break is an empty token, and so is the missing delimiter at the
    // end of a text that does not end with one.
    if (length == 1)
      tokens.emplace_back(1, text[at]);
    else
      tokens.emplace_back();
    offset = at + length;
  }
  tokens.emplace_back();
}

int FindToken(std::string_view word, int start, TTokenView tokens) {
  CheckStart(start);
  for (std::size_t i = static_cast<std::size_t>(start); i < tokens.size(); ++i)
    if (IsWord(tokens[i], word)) return static_cast<int>(i);
  return -1;
}

int FindTokenContaining(std::string_view word, int start, TTokenView tokens) {
  CheckStart(start);
  // A single character without other case ("[") is found by the plain search.
  if (word.size() == 1 && FoldUpper(word[0]) == static_cast<unsigned char>(word[0]) &&
      FoldLower(word[0]) == static_cast<unsigned char>(word[0])) {
    for (std::size_t i = static_cast<std::size_t>(start); i < tokens.size(); ++i)
      if (tokens[i].find(word[0]) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
  for (std::size_t i = static_cast<std::size_t>(start); i < tokens.size(); ++i)
    if (FindTextFrom(word, tokens[i], 1) > 0) return static_cast<int>(i);
  return -1;
}

int NextNonBlankIndex(int start, TTokenView tokens) {
  CheckStart(start);
  for (std::size_t i = static_cast<std::size_t>(start); i < tokens.size(); ++i)
    if (!IsBlankToken(tokens[i])) return static_cast<int>(i);
  return -1;
}

int NextNonBlankAfter(int index, TTokenView tokens) { return NextNonBlankIndex(index + 1, tokens); }

std::string NextTokenText(int index, TTokenView tokens) {
  const int next = NextNonBlankAfter(index, tokens);
  return next < 0 ? std::string() : tokens[static_cast<std::size_t>(next)];
}

int IndexAfterToken(std::string_view word, int start, TTokenView tokens) {
  const int found = FindToken(word, start, tokens);
  return found < 0 ? -1 : NextNonBlankIndex(found + 1, tokens);
}

int PreviousNonBlankBefore(std::string_view word, int start, TTokenView tokens) {
  if (start < 0 || tokens.empty()) return -1;
  int i = std::min(start, static_cast<int>(tokens.size()) - 1);
  while (i >= 0 && !IsWord(tokens[static_cast<std::size_t>(i)], word)) --i;
  if (i <= 0) return -1;
  for (int j = i - 1; j >= 0; --j)
    if (!IsBlankToken(tokens[static_cast<std::size_t>(j)])) return j;
  return 0;
}

bool IsFirstToken(std::string_view word, TTokenView tokens) {
  const int first = NextNonBlankIndex(0, tokens);
  return first >= 0 && SameText(tokens[static_cast<std::size_t>(first)], word);
}

int FindOutsideParens(std::string_view word, int start, TTokenView tokens) {
  if (start < 0) return -1;
  int depth = 0;
  for (std::size_t i = static_cast<std::size_t>(start); i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (depth == 0 && IsWord(token, word)) return static_cast<int>(i);
    if (token == "(")
      ++depth;
    else if (token == ")")
      --depth;
  }
  return -1;
}

int CollectUntilToken(std::string_view word, int start, TTokenView tokens, TStringList& collected) {
  if (start < 0) return -1;
  const int at = FindOutsideParens(word, start, tokens);
  if (at < 0)
    collected.clear();
  else
    collected.assign(tokens.begin() + start, tokens.begin() + at);
  return at;
}

void TrimBlankLines(TStringList& lines) {
  while (!lines.empty() && IsBlankText(lines.back())) lines.pop_back();
  std::size_t first = 0;
  while (first < lines.size() && IsBlankText(lines[first])) ++first;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
}

// ---------------------------------------------------------------- literals and names

bool FindQuotedLiteral(std::string_view text, std::string_view quote, long long start, std::string& content,
                       std::size_t& startPos, std::size_t& endPos) {
  content.clear();
  if (quote.empty()) return false;
  const char q = quote.front();
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return false;
  const std::size_t open = text.find(q, from);
  if (open == std::string_view::npos) return false;
  std::size_t i = open + 1;
  while (i < text.size()) {
    if (text[i] != q) {
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == q) {
      i += 2;
      continue;
    }
    content.assign(text.substr(open + 1, i - open - 1));
    startPos = open + 1;
    endPos = i + 1;
    return true;
  }
  return false;
}

bool FindBracketName(std::string_view text, std::string& name, std::size_t& openPos, std::size_t& closePos) {
  name.clear();
  const std::size_t open = text.find('[');
  if (open == std::string_view::npos) return false;
  const std::size_t close = text.find(']', open + 1);
  if (close == std::string_view::npos) return false;
  name.assign(text.substr(open + 1, close - open - 1));
  openPos = open + 1;
  closePos = close + 1;
  return true;
}

std::string ExtractLiterals(std::string_view text, std::string_view quote, TStringList& table) {
  // Where step one wrote its references, so that a bracketed name gets back
  // exactly the literals taken out of it, and no text that only looks like a
  // reference.
  struct TRef {
    std::size_t Offset, Length, Entry;
  };
  std::vector<TRef> refs;
  std::string quoted;
  quoted.reserve(text.size());
  std::string content;
  std::size_t startPos = 0, endPos = 0;
  std::string_view rest = text;
  while (FindQuotedLiteral(rest, quote, 1, content, startPos, endPos)) {
    table.push_back(quote.front() + content + quote.front());
    quoted.append(rest.substr(0, startPos - 1));
    const std::string ref = "%s" + std::to_string(table.size() - 1) + "%";
    refs.push_back({quoted.size(), ref.size(), table.size() - 1});
    quoted += ref;
    rest = rest.substr(endPos);
  }
  quoted.append(rest);

  std::string out;
  out.reserve(quoted.size());
  std::size_t offset = 0;  // of rest within quoted
  std::size_t nextRef = 0;
  rest = quoted;
  while (FindBracketName(rest, content, startPos, endPos)) {
    const std::size_t open = offset + startPos - 1, close = offset + endPos - 1;
    std::string name = "[";
    std::size_t at = open + 1;
    for (; nextRef < refs.size() && refs[nextRef].Offset < close; ++nextRef) {
      if (refs[nextRef].Offset < open) continue;
      name.append(quoted, at, refs[nextRef].Offset - at);
      name += table[refs[nextRef].Entry];
      at = refs[nextRef].Offset + refs[nextRef].Length;
    }
    name.append(quoted, at, close + 1 - at);
    table.push_back(std::move(name));
    out.append(rest.substr(0, startPos - 1));
    out += "%s" + std::to_string(table.size() - 1) + "%";
    rest = rest.substr(endPos);
    offset += endPos;
  }
  out.append(rest);
  return out;
}

std::string ExpandLiteralRefs(std::string_view text, const TStringList& table) {
  return ExpandRefs(text, table);
}

std::string UnquoteImportName(std::string_view text) {
  std::string s(text);
  for (char q : {'"', '\''})
    if (s.size() >= 2 && s.front() == q && s.back() == q) s = s.substr(1, s.size() - 2);
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') {
    s = s.substr(1, s.size() - 2);
    std::erase(s, '[');
    std::erase(s, ']');
  }
  // Quoted parts around a dot: the quotes go, the dot stays.
  for (const char* joint : {"\".\"", "'.'"}) {
    std::size_t p;
    while ((p = s.find(joint)) != std::string::npos) s.replace(p, 3, ".");
  }
  return s;
}

// ---------------------------------------------------------------- comments

std::string StripSQLComments(std::string_view text, std::string_view openQuote, std::string_view closeQuote,
                             std::string_view escape) {
  return StripSQLComments(text, openQuote, closeQuote, escape, StripSyntax());
}

std::string StripSQLComments(std::string_view text, std::string_view openQuote, std::string_view closeQuote,
                             std::string_view escape, const TSQLCommentSyntax& syntax) {
  TSQLCommentScanner scanner(text, KindsFor(openQuote, closeQuote, escape), syntax);
  std::string out;
  out.reserve(text.size());
  // What is kept runs on over many spans: it is copied a stretch at a time.
  std::size_t keptFrom = 0, keptTo = 0;
  TSQLSpan span;
  while (scanner.Next(span)) {
    switch (span.Kind) {
      case TSQLSpanKind::Code:
      case TSQLSpanKind::Literal:
      case TSQLSpanKind::LineBreak:
        if (keptTo != span.Begin) {
          out.append(text, keptFrom, keptTo - keptFrom);
          keptFrom = span.Begin;
        }
        keptTo = span.Begin + span.Length;
        break;
      case TSQLSpanKind::LineComment: break;
      case TSQLSpanKind::BlockComment:
        out.append(text, keptFrom, keptTo - keptFrom);
        keptFrom = keptTo = span.Begin + span.Length;
        // The block goes, its lines stay.
        for (char c : text.substr(span.Begin, span.Length))
          if (c == '\r' || c == '\n') out += c;
        break;
    }
  }
  out.append(text, keptFrom, keptTo - keptFrom);
  // A last line without a line break that lost everything is still a line.
  const bool sourceEndsInLine = !text.empty() && text.back() != '\r' && text.back() != '\n';
  const bool outEndsInLine = !out.empty() && out.back() != '\r' && out.back() != '\n';
  // Comments go without their line breaks, so CR LF text mostly stays CR LF
  // text: then there is nothing to normalise.
  std::string result = IsCRLFText(out) ? std::move(out) : NormalizeLineBreaks(out);
  if (sourceEndsInLine && !outEndsInLine) result += "\r\n";
  return result;
}

std::string StripSQLCommentsForComment(std::string_view text, std::string_view openQuote,
                                       std::string_view closeQuote, std::string_view escape) {
  TSQLCommentScanner scanner(text, KindsFor(openQuote, closeQuote, escape), StripSyntax());
  std::string out;
  out.reserve(text.size());
  TSQLSpan span;
  while (scanner.Next(span)) {
    const std::string_view piece = text.substr(span.Begin, span.Length);
    const bool undouble = span.Kind == TSQLSpanKind::Literal && span.LiteralKind == 0 && !openQuote.empty() &&
                          scanner.Literals()[0].Escape == scanner.Literals()[0].Close;
    if (!undouble) {
      out.append(piece);
      continue;
    }
    const char close = scanner.Literals()[0].Close;
    out += piece.front();
    for (std::size_t i = 1; i < piece.size(); ++i) {
      // The scanner pairs doubled quotes the same way, so a pair inside the
      // span is never the closing quote.
      if (piece[i] == close && i + 1 < piece.size() && piece[i + 1] == close) {
        out += close;
        ++i;
        continue;
      }
      out += piece[i];
    }
  }
  return NormalizeLineBreaks(out);
}

std::string RemoveCommentLines(std::string_view text) {
  TSQLCommentSyntax syntax;
  syntax.Rem = TSQLRemComments::AnyCase;
  TSQLCommentScanner scanner(text, SQLLiteralKinds(), syntax);
  std::string out;
  out.reserve(text.size());
  bool dropLineBreak = false;
  TSQLSpan span;
  while (scanner.Next(span)) {
    const std::string_view piece = text.substr(span.Begin, span.Length);
    switch (span.Kind) {
      case TSQLSpanKind::Code:
      case TSQLSpanKind::Literal: out.append(piece); break;
      case TSQLSpanKind::BlockComment: break;
      case TSQLSpanKind::LineComment:
        // A line that is nothing but its comment goes with its line break.
        if (out.empty() || out.back() == '\n' || out.back() == '\r') dropLineBreak = true;
        break;
      case TSQLSpanKind::LineBreak:
        if (!dropLineBreak) out.append(piece);
        dropLineBreak = false;
        break;
    }
  }
  return NormalizeLineBreaks(out);
}

std::string RemoveBlockComments(std::string_view openMarker, std::string_view closeMarker, std::string_view text) {
  std::string s(text);
  long long from = 1;
  for (;;) {
    const std::size_t open = FindTextFrom(openMarker, s, from);
    if (open == 0) break;
    // The closing marker may begin inside the opening one: "/*/" is a whole block.
    const std::size_t close = FindTextFrom(closeMarker, s, static_cast<long long>(open));
    if (close == 0) break;
    s.erase(open - 1, close - open + closeMarker.size());
    // The removal can join the halves of a new opening marker just before it.
    from = std::max<long long>(1, static_cast<long long>(open) - static_cast<long long>(openMarker.size()) + 1);
  }
  return s;
}

std::size_t SkipSQLQuoted(std::string_view text, std::size_t i) {
  const char open = text[i];
  const char close = open == '[' ? ']' : open;
  if (open != '\'' && open != '"' && open != '`' && open != '[') return i;
  const std::size_t end = text.find(close, i + 1);
  return end == std::string_view::npos ? text.size() : end + 1;
}

TStringList SplitColumnList(std::string_view text) {
  TStringList pieces;
  std::string piece;
  int depth = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t skipped = SkipSQLQuoted(text, i);
    if (skipped != i) {
      piece.append(text.substr(i, skipped - i));
      i = skipped;
      continue;
    }
    const char c = text[i++];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      pieces.push_back(std::move(piece));
      piece.clear();
      continue;
    }
    piece += c;
  }
  pieces.push_back(std::move(piece));
  return pieces;
}

namespace {

bool IsCodeNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Where the literal, quoted name or dollar-quoted body opening at i ends
// (after its close), or i when none opens there. "$tag$" opens only where a
// name does not go on ("a$b" is one name) and never as "$1".
std::size_t CodeLiteralEnd(std::string_view s, std::size_t i) {
  const char c = s[i];
  if (c == '\'' || c == '"') {
    for (std::size_t j = i + 1; j < s.size(); ++j) {
      if (s[j] != c) continue;
      if (j + 1 < s.size() && s[j + 1] == c) {
        ++j;
        continue;
      }
      return j + 1;
    }
    return s.size();
  }
  if (c != '$' || (i > 0 && IsCodeNameChar(s[i - 1]))) return i;
  std::size_t j = i + 1;
  if (j < s.size() && s[j] >= '0' && s[j] <= '9') return i;
  while (j < s.size() && s[j] != '$' && IsCodeNameChar(s[j])) ++j;
  if (j >= s.size() || s[j] != '$') return i;
  const std::string_view tag = s.substr(i, j - i + 1);
  const std::size_t close = s.find(tag, j + 1);
  return close == std::string_view::npos ? s.size() : close + tag.size();
}

}  // namespace

// A blank a line may end with; the line breaks before it stay.
static bool IsLineEndBlank(char c) { return static_cast<unsigned char>(c) <= ' ' && c != '\r' && c != '\n'; }

std::string CodeLinesToCRLF(std::string_view code, bool trimLineEnds) {
  std::string joined;
  joined.reserve(code.size() + code.size() / 32);
  std::size_t kept = 0;  // the bytes before this are a literal's, never trimmed
  const auto endLine = [&] {
    while (trimLineEnds && joined.size() > kept && IsLineEndBlank(joined.back()))
      joined.pop_back();
    joined += "\r\n";
  };
  bool inComment = false;  // a quote in a comment opens nothing
  for (std::size_t i = 0; i < code.size();) {
    const char c = code[i];
    if (c == '\r' || c == '\n') {
      endLine();
      i += c == '\r' && i + 1 < code.size() && code[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    const char next = i + 1 < code.size() ? code[i + 1] : '\0';
    if (!inComment && c == '/' && next == '*') {
      joined += "/*";
      i += 2;
      inComment = true;
      continue;
    }
    if (inComment) {
      const bool closes = c == '*' && next == '/';
      joined += closes ? "*/" : std::string(1, c);
      i += closes ? 2 : 1;
      inComment = !closes;
      continue;
    }
    if (c == '-' && next == '-') {
      const std::size_t end = code.find_first_of("\r\n", i);
      const std::size_t stop = end == std::string_view::npos ? code.size() : end;
      joined.append(code.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (const std::size_t end = CodeLiteralEnd(code, i); end != i) {
      joined.append(code.substr(i, end - i));
      kept = joined.size();
      i = end;
      continue;
    }
    joined += c;
    ++i;
  }
  while (trimLineEnds && joined.size() > kept && IsLineEndBlank(joined.back())) joined.pop_back();
  return joined;
}

bool CodeSetsSchemaComment(std::string_view code) {
  code = TrimView(code);
  if (!StartsWithText(code, "COMMENT")) return false;
  code = TrimView(code.substr(7));
  if (!StartsWithText(code, "ON")) return false;
  code = TrimView(code.substr(2));
  return StartsWithText(code, "SCHEMA") && code.size() > 6 && IsBlankText(code.substr(6, 1));
}
