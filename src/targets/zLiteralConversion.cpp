/*
 * Reads SQL literals and type names by scanning characters, without a parser. The basic steps find
 * where a quoted literal ends, peel enclosing parentheses and recognise numbers; the cast removers
 * use them to decide whether a plain literal stands before a "::", and the reader of truth values
 * peels parentheses and casts before it compares spellings. Text that fits no accepted form is
 * answered with the unchanged text, -1, 0, an empty string or false, according to the function. No
 * state is kept between calls.
 */
#include "targets/zLiteralConversion.h"

#include <array>
#include <cctype>
#include <vector>

#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

// Where a quoted literal that opens the text ends (one past its closing
// quote, doubled quotes inside); npos when the text opens no closed literal.
std::size_t QuotedLiteralEnd(std::string_view text) {
  if (text.empty() || text.front() != '\'') return std::string_view::npos;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '\'') continue;
    // A doubled quote stands for one quote inside the literal, so both are skipped: 'it''s' ends
    // at 7, its full length.
    if (i + 1 < text.size() && text[i + 1] == '\'') {
      ++i;
      continue;
    }
    return i + 1;
  }
  return std::string_view::npos;
}

bool IsPlainLiteral(std::string_view text) {
  text = WithoutEnclosingParentheses(text);
  if (text.empty()) return false;
  // Comparing the end with the size demands that the literal fills the text: 'a' || 'b' ends at 3
  // of 10 and is no plain literal.
  if (QuotedLiteralEnd(text) == text.size()) return true;
  // E'...', B'...', X'...', N'...': a prefixed literal.
  if (text.size() > 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == '\'' &&
      QuotedLiteralEnd(text.substr(1)) == text.size() - 1)
    return true;
  return SameText(text, "NULL") || SameText(text, "TRUE") || SameText(text, "FALSE") || IsNumericLiteral(text);
}

}  // namespace

std::string_view WithoutEnclosingParentheses(std::string_view text) {
  text = TrimView(text);
  // The outer two parentheses may belong to different pairs: in "(1) + (2)" the depth falls to 0
  // at index 2 with text still to come, so nothing is peeled.
  while (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    int depth = 0;
    bool whole = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '(') ++depth;
      else if (text[i] == ')' && --depth == 0 && i + 1 < text.size()) {
        whole = false;
        break;
      }
    }
    if (!whole) break;
    text = TrimView(text.substr(1, text.size() - 2));
  }
  return text;
}

bool IsNumericLiteral(std::string_view text) {
  text = WithoutEnclosingParentheses(text);
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // One flag serves both sides of the point, so "5." and ".5" pass while "." alone fails.
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    ++i;
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      digits = true;
    }
  }
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == start) return false;
  }
  return i == text.size();
}

std::string WithoutLiteralCast(std::string_view text) {
  const std::string_view whole = TrimView(text);
  // The cast is the last "::" outside quotes; what follows it is a type name
  // (letters, digits, blanks, parentheses with a length, brackets of arrays).
  std::size_t cast = std::string_view::npos;
  // A doubled quote flips this flag twice and leaves it as it was, so quotes inside a literal need
  // no case of their own.
  bool quoted = false;
  for (std::size_t i = 0; i + 1 < whole.size(); ++i) {
    if (whole[i] == '\'') quoted = !quoted;
    else if (!quoted && whole[i] == ':' && whole[i + 1] == ':') cast = i;
  }
  if (cast == std::string_view::npos) return std::string(text);
  // Any other character means the cast does not close the text: in 'a'::text || b the bar is met
  // and the text comes back unchanged.
  for (const char c : whole.substr(cast + 2))
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ' ' || c == '(' || c == ')' || c == ',' ||
          c == '[' || c == ']' || c == '"' || c == '.'))
      return std::string(text);
  const std::string_view literal = TrimView(whole.substr(0, cast));
  if (IsPlainLiteral(literal)) return std::string(WithoutEnclosingParentheses(literal));
  // A literal cast again ('a'::text::varchar) loses every cast.
  const std::string inner = WithoutLiteralCast(literal);
  if (inner != literal && IsPlainLiteral(inner)) return inner;
  return std::string(text);
}

int BooleanLiteralValue(std::string_view text) {
  // Parentheses can stand outside the cast or inside it, so they are peeled before and after it
  // goes: ('1'::text) comes down to '1' and (1)::int to 1. The string plain must stay alive, since
  // value is a view into it.
  const std::string plain = WithoutLiteralCast(WithoutEnclosingParentheses(text));
  std::string_view value = WithoutEnclosingParentheses(plain);
  // The true spelling stands first in each pair, so truth 1 reads index 0 and truth 0 reads index
  // 1.
  static constexpr std::array<std::string_view, 2> kBare[] = {{"1", "0"}, {"TRUE", "FALSE"}};
  for (const auto& pair : kBare)
    for (int truth = 1; truth >= 0; --truth)
      if (SameText(value, pair[static_cast<std::size_t>(1 - truth)])) return truth;
  // b'1' and x'01' hold one bit; a wider literal is a number, not a truth.
  if (value.size() == 4 && (value[0] == 'b' || value[0] == 'B') && value[1] == '\'' && value[3] == '\'') {
    if (value[2] == '1') return 1;
    if (value[2] == '0') return 0;
    return -1;
  }
  // Passing this test means both quotes are there, so cutting one character off each end below
  // stays within the text. An empty value or b'01' leaves here with -1.
  if (QuotedLiteralEnd(value) != value.size()) return -1;
  const std::string_view inner = TrimView(value.substr(1, value.size() - 2));
  static constexpr std::array<std::string_view, 2> kQuoted[] = {
      {"1", "0"}, {"t", "f"}, {"true", "false"}, {"y", "n"}, {"yes", "no"}, {"on", "off"}};
  for (const auto& pair : kQuoted)
    for (int truth = 1; truth >= 0; --truth)
      if (SameText(inner, pair[static_cast<std::size_t>(1 - truth)])) return truth;
  return -1;
}

std::string BitLiteralAsNumber(std::string_view text) {
  const std::string_view value = WithoutEnclosingParentheses(text);
  std::string_view bits;
  if (value.size() >= 3 && (value[0] == 'b' || value[0] == 'B') && value[1] == '\'' && value.back() == '\'')
    bits = value.substr(2, value.size() - 3);
  else if (value.size() >= 3 && value[0] == '0' && (value[1] == 'b' || value[1] == 'B'))
    bits = value.substr(2);
  else
    return {};
  if (bits.empty() || bits.size() > 63) return {};
  uint64_t number = 0;
  for (const char c : bits) {
    if (c != '0' && c != '1') return {};
    // For b'0101' the number runs through 0, 1, 2 and 5.
    number = number * 2 + static_cast<uint64_t>(c - '0');
  }
  return std::to_string(number);
}

int IntegerWidthOfDefinition(int32_t definitionId) {
  switch (definitionId) {
    case 33: return 8;
    case 2: return 16;
    case 34: return 24;
    case 1: return 32;
    case 15: return 64;
    default: return 0;
  }
}

// The result is meant for use only on true: declared is cleared first, but a plain "INTEGER"
// returns false with its Name already filled.
bool SplitDeclaredType(std::string_view text, TDeclaredType& declared) {
  declared = TDeclaredType();
  std::string_view rest = TrimView(text);
  std::string_view head = rest, args, tail;
  // "DECIMAL(10,2) UNSIGNED" splits into the head DECIMAL, the args 10,2 and the tail UNSIGNED.
  if (const std::size_t open = rest.find('('); open != std::string_view::npos) {
    const std::size_t close = rest.find(')', open);
    if (close == std::string_view::npos) return false;
    head = rest.substr(0, open);
    args = rest.substr(open + 1, close - open - 1);
    tail = rest.substr(close + 1);
  }
  std::vector<std::string> words;
  // A name a T-SQL script wrote in brackets ("[sysname]") or any script in
  // double quotes is the name inside them.
  bool delimited = false;
  // Before the parentheses a word joins the name or sets a flag; after them only flags are
  // accepted, so "TIMESTAMP(6) WITH TIME ZONE" is refused as a whole.
  auto takeWords = [&](std::string_view part, bool flagsOnly) {
    std::size_t i = 0;
    while (i < part.size()) {
      while (i < part.size() && part[i] == ' ') ++i;
      std::size_t j = i;
      while (j < part.size() && part[j] != ' ') ++j;
      if (j == i) break;
      std::string word = UpperCase(part.substr(i, j - i));
      if (!flagsOnly && word.size() > 2 &&
          ((word.front() == '[' && word.back() == ']') || (word.front() == '"' && word.back() == '"'))) {
        word = word.substr(1, word.size() - 2);
        delimited = true;
      }
      // A bracket or quote still left in a word refuses the text, as with "[my type]", which the
      // blank has already split in two.
      for (const char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
      if (word == "UNSIGNED") declared.Unsigned = true;
      else if (word == "ZEROFILL") declared.ZeroFill = true;
      else if (flagsOnly) return false;
      else words.push_back(word);
      i = j;
    }
    return true;
  };
  if (!takeWords(head, false) || !takeWords(tail, true) || words.empty()) return false;
  for (const std::string& word : words) declared.Name += (declared.Name.empty() ? "" : " ") + word;
  if (!args.empty()) {
    const std::size_t comma = args.find(',');
    const std::string_view first = TrimView(args.substr(0, comma));
    const std::string_view second = comma == std::string_view::npos ? std::string_view() : TrimView(args.substr(comma + 1));
    // "VARCHAR(MAX)" fails here, and so do three arguments, because second then holds a comma.
    if (!IsDigitsOnly(first) || first.empty() || (comma != std::string_view::npos && (second.empty() || !IsDigitsOnly(second))))
      return false;
    declared.Length = std::string(first);
    declared.Precision = std::string(second);
  }
  return !args.empty() || declared.Unsigned || declared.ZeroFill || delimited;
}

std::string WithoutLiteralCastsIn(std::string_view expression) {
  static constexpr std::string_view kTypeWords[] = {"varying", "precision", "with", "without", "time", "zone"};
  auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    if (c == '\'') quoted = !quoted;
    const bool cast = !quoted && c == ':' && i + 1 < expression.size() && expression[i + 1] == ':';
    if (!cast) {
      out += c;
      continue;
    }
    // What the cast follows: a closed literal or a number.
    std::size_t end = out.find_last_not_of(' ');
    const bool afterLiteral =
        end != std::string::npos &&
        (out[end] == '\'' || (std::isdigit(static_cast<unsigned char>(out[end])) &&
                               [&] {
                                 // Goes back over the whole word, so the 1 of col1 is not taken
                                 // for a number while 1.5 is read in full.
                                 std::size_t start = end;
                                 while (start > 0 && (isWord(out[start - 1]) || out[start - 1] == '.')) --start;
                                 return IsNumericLiteral(std::string_view(out).substr(start, end - start + 1));
                               }()));
    if (!afterLiteral) {
      out += c;
      continue;
    }
    std::size_t j = i + 2;
    auto word = [&](std::size_t from) {
      std::size_t k = from;
      while (k < expression.size() && (isWord(expression[k]) || expression[k] == '"')) ++k;
      return k;
    };
    std::size_t k = word(j);
    if (k == j) {
      out += c;
      continue;
    }
    j = k;
    // The type name goes on only through the listed words: "character varying" is taken whole, but
    // in 'x'::text and b the search stops at "and". As j moves only on a match, the blank before
    // "and" survives.
    for (bool more = true; more;) {
      more = false;
      std::size_t space = j;
      while (space < expression.size() && expression[space] == ' ') ++space;
      const std::size_t next = word(space);
      for (const std::string_view typeWord : kTypeWords)
        if (next > space && SameText(expression.substr(space, next - space), typeWord)) {
          j = next;
          more = true;
        }
    }
    if (j < expression.size() && expression[j] == '(') {
      const std::size_t close = expression.find(')', j);
      if (close != std::string_view::npos) j = close + 1;
    }
    while (j + 1 < expression.size() && expression[j] == '[' && expression[j + 1] == ']') j += 2;
    // One less, because the loop's ++i then steps onto the first character after the type.
    i = j - 1;
  }
  return out;
}
