#include "sqltext/zDialectText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>

#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

// Where a literal in apostrophes that opens at i ends (after its closing
// apostrophe); a doubled apostrophe and, where the dialect has them,
// backslash escapes stay inside.
std::size_t LiteralEnd(std::string_view text, std::size_t i, bool backslashEscapes) {
  for (std::size_t j = i + 1; j < text.size(); ++j) {
    if (backslashEscapes && text[j] == '\\') {
      ++j;
      continue;
    }
    if (text[j] != '\'') continue;
    if (j + 1 < text.size() && text[j + 1] == '\'') {
      ++j;
      continue;
    }
    return j + 1;
  }
  return text.size();
}

bool BareNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool BareNameChar(char c) { return BareNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$'; }

// The name between delimiters, a closing delimiter inside it doubled.
std::string Delimited(std::string_view name, std::string_view begin, std::string_view end) {
  std::string out(begin);
  for (std::size_t k = 0; k < name.size();) {
    if (!end.empty() && name.substr(k).starts_with(end)) {
      out.append(end);
      out.append(end);
      k += end.size();
    } else {
      out += name[k++];
    }
  }
  out.append(end);
  return out;
}


// An expression cut into what the lists of a dialect's lacks are matched
// against: comments and white space go, literals and quoted names are whole.
enum class TTokenKind { Word, Number, Literal, Name, Operator, Open, Close, Other };
struct TToken {
  TTokenKind Kind;
  std::string_view Text;    // the whole token, a literal's prefix included
  std::string_view Prefix;  // a literal's prefix word ("E"), "$" when dollar-quoted; a name's opening delimiter
};

constexpr std::string_view kOperatorChars = "~!@#%^&|?:<>=+-*/";

bool IsOperatorChar(char c) { return kOperatorChars.find(c) != std::string_view::npos; }

std::vector<TToken> ExpressionTokens(std::string_view text, bool backslashEscapes) {
  std::vector<TToken> tokens;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::string_view rest = text.substr(i);
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (rest.starts_with("--")) {
      const std::size_t eol = text.find('\n', i);
      i = eol == std::string_view::npos ? text.size() : eol;
    } else if (rest.starts_with("/*")) {
      const std::size_t close = text.find("*/", i + 2);
      i = close == std::string_view::npos ? text.size() : close + 2;
    } else if (c == '\'') {
      const std::size_t stop = LiteralEnd(text, i, backslashEscapes);
      tokens.push_back({TTokenKind::Literal, text.substr(i, stop - i), {}});
      i = stop;
    } else if (c == '"' || c == '`' || c == '[') {
      const char end = c == '[' ? ']' : c;
      std::size_t j = i + 1;
      while (j < text.size()) {
        if (text[j++] != end) continue;
        if (end == c && j < text.size() && text[j] == end) {
          ++j;
          continue;
        }
        break;
      }
      tokens.push_back({TTokenKind::Name, text.substr(i, j - i), text.substr(i, 1)});
      i = j;
    } else if (c == '$' && i + 1 < text.size() && (text[i + 1] == '$' || BareNameStart(text[i + 1]))) {
      // $tag$ ... $tag$; a "$1" is a parameter, no literal.
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != '$' && BareNameChar(text[j])) ++j;
      if (j < text.size() && text[j] == '$') {
        const std::string_view tag = text.substr(i, j + 1 - i);
        const std::size_t close = text.find(tag, j + 1);
        const std::size_t stop = close == std::string_view::npos ? text.size() : close + tag.size();
        tokens.push_back({TTokenKind::Literal, text.substr(i, stop - i), text.substr(i, 1)});
        i = stop;
      } else {
        tokens.push_back({TTokenKind::Other, text.substr(i, 1), {}});
        ++i;
      }
    } else if (BareNameStart(c)) {
      std::size_t j = i;
      while (j < text.size() && BareNameChar(text[j])) ++j;
      if (j < text.size() && text[j] == '\'') {
        // A word right before a literal is its prefix: E'...' reads its
        // backslashes as escapes in every dialect that has it.
        const std::string_view prefix = text.substr(i, j - i);
        const std::size_t stop = LiteralEnd(text, j, backslashEscapes || SameText(prefix, "E"));
        tokens.push_back({TTokenKind::Literal, text.substr(i, stop - i), prefix});
        i = stop;
      } else {
        tokens.push_back({TTokenKind::Word, text.substr(i, j - i), {}});
        i = j;
      }
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      std::size_t j = i;
      while (j < text.size() && (BareNameChar(text[j]) || text[j] == '.')) ++j;
      tokens.push_back({TTokenKind::Number, text.substr(i, j - i), {}});
      i = j;
    } else if (IsOperatorChar(c)) {
      std::size_t j = i;
      while (j < text.size() && IsOperatorChar(text[j]) && !text.substr(j).starts_with("--") &&
             !text.substr(j).starts_with("/*"))
        ++j;
      tokens.push_back({TTokenKind::Operator, text.substr(i, j - i), {}});
      i = j;
    } else {
      tokens.push_back({c == '(' ? TTokenKind::Open : c == ')' ? TTokenKind::Close : TTokenKind::Other,
                        text.substr(i, 1), {}});
      ++i;
    }
  }
  return tokens;
}

// Whether a token ends an operand, so that an operator after it is binary:
// the words that are themselves operators or clauses do not.
bool EndsOperand(const TToken& token) {
  static constexpr std::string_view kOperatorWords[] = {
      "AND", "OR", "NOT", "IS", "IN", "LIKE", "ILIKE", "BETWEEN", "CASE", "WHEN", "THEN", "ELSE",
      "SELECT", "WHERE", "ESCAPE", "SIMILAR", "TO", "REGEXP", "RLIKE", "GLOB", "MATCH", "XOR", "DIV", "MOD"};
  switch (token.Kind) {
    case TTokenKind::Number:
    case TTokenKind::Literal:
    case TTokenKind::Name:
    case TTokenKind::Close: return true;
    case TTokenKind::Word:
      return std::none_of(std::begin(kOperatorWords), std::end(kOperatorWords),
                          [&](std::string_view word) { return SameText(word, token.Text); });
    default: return false;
  }
}

bool UsesEntry(const std::vector<TToken>& tokens, std::string_view entry) {
  if (entry == "$$")
    return std::any_of(tokens.begin(), tokens.end(),
                       [](const TToken& t) { return t.Kind == TTokenKind::Literal && t.Prefix == "$"; });
  if (entry == "`")
    return std::any_of(tokens.begin(), tokens.end(),
                       [](const TToken& t) { return t.Kind == TTokenKind::Name && t.Prefix == "`"; });
  if (entry.size() > 1 && entry.back() == '\'' && BareNameStart(entry.front())) {
    const std::string_view prefix = entry.substr(0, entry.size() - 1);
    return std::any_of(tokens.begin(), tokens.end(), [&](const TToken& t) {
      return t.Kind == TTokenKind::Literal && !t.Prefix.empty() && t.Prefix != "$" && SameText(t.Prefix, prefix);
    });
  }
  if (BareNameStart(entry.front())) {
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < entry.size();) {
      const std::size_t end = std::min(entry.find(' ', i), entry.size());
      if (end > i) words.push_back(entry.substr(i, end - i));
      i = end + 1;
    }
    for (std::size_t i = 0; i + words.size() <= tokens.size(); ++i) {
      std::size_t k = 0;
      while (k < words.size() && tokens[i + k].Kind == TTokenKind::Word && SameText(tokens[i + k].Text, words[k])) ++k;
      if (k == words.size()) return true;
    }
    return false;
  }
  for (std::size_t i = 1; i < tokens.size(); ++i)
    if (tokens[i].Kind == TTokenKind::Operator && tokens[i].Text == entry && EndsOperand(tokens[i - 1])) return true;
  return false;
}

}  // namespace

std::string ConvertNameDelimiters(std::string_view text, std::string_view oldBegin, std::string_view oldEnd,
                                  std::string_view newBegin, std::string_view newEnd, bool backslashEscapes,
                                  bool& changed) {
  changed = false;
  if (oldBegin.empty() || oldEnd.empty() || newBegin.empty() || newEnd.empty() ||
      (oldBegin == newBegin && oldEnd == newEnd))
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("--")) {
      const std::size_t end = text.find('\n', i);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      out.append(text.substr(i, stop - i));
      i = stop;
    } else if (rest.starts_with("/*")) {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end + 2;
      out.append(text.substr(i, stop - i));
      i = stop;
    } else if (text[i] == '\'') {
      const std::size_t stop = LiteralEnd(text, i, backslashEscapes);
      out.append(text.substr(i, stop - i));
      i = stop;
    } else if (rest.starts_with(oldBegin)) {
      // The name up to its closing delimiter; a doubled one is part of it.
      std::string name;
      std::size_t j = i + oldBegin.size();
      bool closed = false;
      while (j < text.size()) {
        if (text.substr(j).starts_with(oldEnd)) {
          if (oldBegin == oldEnd && text.substr(j + oldEnd.size()).starts_with(oldEnd)) {
            name.append(oldEnd);
            j += 2 * oldEnd.size();
            continue;
          }
          j += oldEnd.size();
          closed = true;
          break;
        }
        name += text[j++];
      }
      if (!closed) {
        // An unclosed name is no mechanical case: the rest stays as written.
        out.append(text.substr(i));
        break;
      }
      out.append(newBegin);
      for (std::size_t k = 0; k < name.size();) {
        if (std::string_view(name).substr(k).starts_with(newEnd)) {
          out.append(newEnd);
          out.append(newEnd);
          k += newEnd.size();
        } else {
          out += name[k++];
        }
      }
      out.append(newEnd);
      changed = true;
      i = j;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string DelimitBareNames(std::string_view text, std::string_view begin, std::string_view end,
                             bool backslashEscapes, const std::function<std::string(std::string_view)>& nameFor,
                             bool& changed) {
  changed = false;
  if (begin.empty() || end.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // The last word outside literals and names, to know a type after AS.
  std::string_view previousWord;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    std::size_t stop = i;
    if (rest.starts_with("--")) {
      const std::size_t eol = text.find('\n', i);
      stop = eol == std::string_view::npos ? text.size() : eol;
    } else if (rest.starts_with("/*")) {
      const std::size_t close = text.find("*/", i + 2);
      stop = close == std::string_view::npos ? text.size() : close + 2;
    } else if (text[i] == '\'') {
      stop = LiteralEnd(text, i, backslashEscapes);
      previousWord = {};
    } else if (rest.starts_with(begin)) {
      std::size_t j = i + begin.size();
      while (j < text.size()) {
        if (!text.substr(j).starts_with(end)) {
          ++j;
          continue;
        }
        j += end.size();
        if (begin != end || !text.substr(j).starts_with(end)) break;
        j += end.size();
      }
      stop = j;
      previousWord = {};
    } else if (BareNameStart(text[i]) && (i == 0 || !BareNameChar(text[i - 1]))) {
      std::size_t j = i;
      while (j < text.size() && BareNameChar(text[j])) ++j;
      const std::string_view word = text.substr(i, j - i);
      std::size_t after = j;
      while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) ++after;
      std::size_t before = i;
      while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1]))) --before;
      const bool call = after < text.size() && text[after] == '(';
      const bool qualified = (after < text.size() && text[after] == '.') || (before > 0 && text[before - 1] == '.');
      const bool typeName = SameText(previousWord, "AS");
      std::string name;
      if (!call && !qualified && !typeName) name = nameFor(word);
      if (name.empty()) {
        out.append(word);
      } else {
        out.append(Delimited(name, begin, end));
        changed = true;
      }
      previousWord = word;
      i = j;
      continue;
    } else {
      if (!std::isspace(static_cast<unsigned char>(text[i]))) previousWord = {};
      out += text[i++];
      continue;
    }
    out.append(text.substr(i, stop - i));
    i = stop;
  }
  return out;
}

std::string ItemsAsLiterals(std::string_view items) {
  const std::string_view trimmed = TrimView(items);
  if (trimmed.empty() || trimmed.front() == '\'') return std::string(items);
  std::string out;
  std::size_t start = 0;
  while (start <= items.size()) {
    std::size_t comma = items.find(',', start);
    if (comma == std::string_view::npos) comma = items.size();
    if (!out.empty()) out += ',';
    out += '\'';
    for (char c : TrimView(items.substr(start, comma - start))) out += c == '\'' ? std::string("''") : std::string(1, c);
    out += '\'';
    start = comma + 1;
  }
  return out;
}

std::vector<std::string> SyntaxUsed(std::string_view text, const std::vector<std::string>& entries,
                                    bool backslashEscapes) {
  std::vector<std::string> used;
  if (entries.empty()) return used;
  const std::vector<TToken> tokens = ExpressionTokens(text, backslashEscapes);
  for (const std::string& listed : entries) {
    const std::string_view entry = TrimView(listed);
    if (entry.empty() || std::find(used.begin(), used.end(), entry) != used.end()) continue;
    if (UsesEntry(tokens, entry)) used.emplace_back(entry);
  }
  return used;
}

std::string SyntaxEntryTitle(std::string_view entry) {
  if (entry == "$$") return "$$...$$";
  if (entry == "`") return "`...`";
  if (entry.size() > 1 && entry.back() == '\'' && BareNameStart(entry.front())) return std::string(entry) + "...'";
  return std::string(entry);
}

namespace {

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The text of an escape literal's body (between its apostrophes), false
// where it holds what no plain literal should carry.
bool DecodedEscapeBody(std::string_view body, std::string& out) {
  auto digits = [&](std::size_t& j, int base, int most) {
    uint32_t value = 0;
    int n = 0;
    for (; n < most && j < body.size(); ++n, ++j) {
      const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(body[j])));
      const int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : 99;
      if (v >= base) break;
      value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(v);
    }
    return n == 0 ? UINT32_MAX : value;
  };
  for (std::size_t j = 0; j < body.size();) {
    const char c = body[j];
    if (c == '\'' && j + 1 < body.size() && body[j + 1] == '\'') {
      out += '\'';
      j += 2;
      continue;
    }
    if (c != '\\') {
      out += c;
      ++j;
      continue;
    }
    if (++j >= body.size()) return false;
    const char e = body[j];
    uint32_t code = 0;
    switch (e) {
      case 'b': out += '\b'; ++j; break;
      case 'f': out += '\f'; ++j; break;
      case 'n': out += '\n'; ++j; break;
      case 'r': out += '\r'; ++j; break;
      case 't': out += '\t'; ++j; break;
      case 'x':
        ++j;
        if ((code = digits(j, 16, 2)) == UINT32_MAX) return false;
        out += static_cast<char>(code);
        break;
      case 'u':
      case 'U':
        ++j;
        code = digits(j, 16, e == 'u' ? 4 : 8);
        if (code == UINT32_MAX || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        AppendUtf8(out, code);
        break;
      default:
        if (e >= '0' && e <= '7') {
          code = digits(j, 8, 3);
          out += static_cast<char>(code & 0xFF);
        } else {
          out += e;
          ++j;
        }
    }
  }
  return std::none_of(out.begin(), out.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
  });
}

}  // namespace

std::string EscapeLiteralsAsPlain(std::string_view text, bool backslashEscapes, bool newBackslashEscapes,
                                  bool& changed) {
  changed = false;
  std::string out;
  std::size_t copied = 0;
  for (const TToken& token : ExpressionTokens(text, backslashEscapes)) {
    if (token.Kind != TTokenKind::Literal || !SameText(token.Prefix, "E")) continue;
    const std::string_view quoted = token.Text.substr(token.Prefix.size());
    if (quoted.size() < 2 || quoted.back() != '\'') continue;
    std::string decoded;
    if (!DecodedEscapeBody(quoted.substr(1, quoted.size() - 2), decoded)) continue;
    const std::size_t at = static_cast<std::size_t>(token.Text.data() - text.data());
    out.append(text.substr(copied, at - copied));
    out += '\'';
    for (const char c : decoded) {
      if (c == '\'' || (newBackslashEscapes && c == '\\')) out += c;
      out += c;
    }
    out += '\'';
    copied = at + token.Text.size();
    changed = true;
  }
  if (!changed) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

std::string MySQLLiteralValue(std::string_view literal) {
  if (literal.size() < 2 || (literal.front() != '\'' && literal.front() != '"') || literal.back() != literal.front())
    return std::string(literal);
  const char quote = literal.front();
  const std::string_view body = literal.substr(1, literal.size() - 2);
  std::string out;
  out.reserve(body.size());
  for (std::size_t j = 0; j < body.size(); ++j) {
    const char c = body[j];
    if (c == quote && j + 1 < body.size() && body[j + 1] == quote) {
      out += quote;
      ++j;
      continue;
    }
    if (c != '\\' || j + 1 >= body.size()) {
      out += c;
      continue;
    }
    const char e = body[++j];
    switch (e) {
      case '0': out += '\0'; break;
      case 'b': out += '\b'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'Z': out += '\x1A'; break;
      case '%':
      case '_':
        out += '\\';
        out += e;
        break;
      default: out += e; break;
    }
  }
  return out;
}
