#include "dbaccess/zSQLParser.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <exception>
#include <fstream>
#include <unordered_map>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBScript.h"
#include "dbaccess/zImportFixups.h"
#include "dbaccess/zSQLParserTokens.h"
#include "dbaccess/zVirtualTableScript.h"
#include "sqltext/zDialectText.h"
#include "sqltext/zSQLScriptParser.h"
#include "sqltext/zStorageParameters.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zDomain.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zQuoting.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

// Statements longer than this are tokenised only when they may hold DDL:
// data statements are long, many and carry nothing the import reads.
constexpr std::size_t kLongStatement = 2000;

// Doubled quotes inside single-quoted literals become \' (the MySQL form);
// an empty literal '' stays as it is.
std::string EscapeDoubledQuotes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\'') {
      out += text[i++];
      continue;
    }
    out += text[i++];
    while (i < text.size()) {
      if (text[i] == '\'') {
        if (i + 1 < text.size() && text[i + 1] == '\'') {
          out += "\\'";
          i += 2;
          continue;
        }
        out += text[i++];
        break;
      }
      out += text[i++];
    }
  }
  return out;
}

// Whether one of the tokens SplitTokens would cut from the text is, in any
// case, a word without which none of the statement parsers acts: CREATE,
// RECREATE, ALTER, COMMENT, LABEL, EXEC, EXECUTE, INDEX, KEY or FULLTEXT.
// Data statements have none, and cutting them into tokens found nothing.
bool HoldsParsedWord(std::string_view text) {
  static constexpr std::string_view kWords[] = {"CREATE", "RECREATE", "ALTER", "COMMENT", "LABEL",
                                                "EXEC",   "EXECUTE",  "INDEX", "KEY",     "FULLTEXT", "RENAME"};
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The pieces between SplitTokens' delimiters are its word tokens.
    const std::size_t delimiter = i == text.size() ? 1 : TokenDelimiterLength(text, i);
    if (delimiter == 0) continue;
    const std::size_t size = i - start;
    if (size >= 3 && size <= 8)
      for (std::string_view word : kWords)
        if (IsKeyword(text.substr(start, size), word)) return true;
    i += delimiter - 1;
    start = i + 1;
  }
  return false;
}

// The words each statement parser finds first, as bits: a parser whose words
// the statement lacks returns before it does anything, so it is not called.
enum TParsedWord : unsigned {
  pwCreate = 1u << 0,
  pwAlter = 1u << 1,
  pwTable = 1u << 2,
  pwComment = 1u << 3,
  pwLabel = 1u << 4,
  pwExec = 1u << 5,
  pwExecute = 1u << 6,
  pwRule = 1u << 7,
  pwDefault = 1u << 8,
  pwDomain = 1u << 9,
  pwType = 1u << 10,
  pwIndex = 1u << 11,
  pwKey = 1u << 12,
  pwFulltext = 1u << 13,
  pwProcedure = 1u << 14,
  pwFunction = 1u << 15,
  pwAs = 1u << 16,
  pwView = 1u << 17,
  pwSequence = 1u << 18,
  pwGenerator = 1u << 19,
  pwTrigger = 1u << 20,
};

// The bits of the words among the tokens, compared as FindToken does.
unsigned ParsedWordsIn(TTokenView tokens) {
  struct TWord {
    std::string_view Text;
    unsigned Bit;
  };
  static constexpr TWord kWords[] = {
      {"CREATE", pwCreate},       {"ALTER", pwAlter},          {"TABLE", pwTable},       {"COMMENT", pwComment},
      {"LABEL", pwLabel},         {"EXEC", pwExec},            {"EXECUTE", pwExecute},   {"RULE", pwRule},
      {"DEFAULT", pwDefault},     {"DOMAIN", pwDomain},        {"TYPE", pwType},         {"INDEX", pwIndex},
      {"KEY", pwKey},             {"FULLTEXT", pwFulltext},    {"PROCEDURE", pwProcedure}, {"FUNCTION", pwFunction},
      {"AS", pwAs},               {"VIEW", pwView},            {"SEQUENCE", pwSequence}, {"GENERATOR", pwGenerator},
      {"TRIGGER", pwTrigger}};
  constexpr std::size_t kLongest = 9;
  unsigned found = 0;
  for (const std::string& token : tokens) {
    if (token.size() < 2 || token.size() > kLongest) continue;
    for (const TWord& word : kWords)
      if (IsKeyword(token, word.Text)) found |= word.Bit;
  }
  return found;
}

// IF <condition> [BEGIN] DROP ... [END]: a statement whose only action is a
// DROP (a CREATE, ALTER or data change in it makes it more than a guard).
bool IsDropGuard(std::string_view text) {
  bool drops = false;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool wordChar =
        i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == '@');
    if (wordChar) {
      if (start == std::string_view::npos) start = i;
      continue;
    }
    if (start == std::string_view::npos) continue;
    const std::string_view word = text.substr(start, i - start);
    start = std::string_view::npos;
    if (IsKeyword(word, "DROP")) drops = true;
    for (std::string_view other : {"CREATE", "ALTER", "INSERT", "UPDATE", "DELETE", "EXEC", "EXECUTE", "SET"})
      if (IsKeyword(word, other)) return false;
  }
  return drops;
}

bool IsGrantOrRevoke(TTokenView tokens) {
  return IsFirstToken("GRANT", tokens) || IsFirstToken("REVOKE", tokens);
}

// The words that name what a statement makes or changes, for the label of
// the lines naming what it lost; a word of no list still ends in a label
// (its first two words), so this list only makes labels read better.
bool IsObjectKindWord(std::string_view word) {
  static constexpr std::string_view kKinds[] = {
      "TABLE",     "VIEW",      "INDEX",     "SEQUENCE",  "FUNCTION",  "PROCEDURE",   "TRIGGER",    "TYPE",
      "DOMAIN",    "SCHEMA",    "STATISTICS", "EXTENSION", "EVENT",    "OPERATOR",    "COLLATION",  "POLICY",
      "RULE",      "PUBLICATION", "SUBSCRIPTION", "SERVER", "CAST",    "AGGREGATE",   "CONVERSION", "LANGUAGE",
      "ROLE",      "USER",      "DATABASE",  "CONSTRAINT", "COLUMN",   "TABLESPACE",  "PACKAGE",    "SYNONYM",
      "GENERATOR", "EXCEPTION", "MAPPING",   "METHOD",    "PRIVILEGES", "CATALOG",    "STOPLIST",   "CONFIGURATION",
      "DICTIONARY", "PARSER",   "TEMPLATE",  "TRANSFORM", "WRAPPER",   "ROUTINE",     "LOGIN",      "DEFAULT"};
  for (std::string_view kind : kKinds)
    if (IsKeyword(word, kind)) return true;
  return false;
}

// Punctuation alone carries nothing a reader could have kept.
bool IsPunctuationToken(std::string_view token) {
  return IsBlankToken(token) || token == "," || token == "(" || token == ")" || token == ";";
}

// At most this many characters of each stretch of words a Warning names,
// and of all of them: the line names the loss, the script holds the rest.
constexpr std::size_t kNamedStretchChars = 100;
constexpr std::size_t kNamedWordsChars = 240;

std::string ShortenedWords(std::string text, std::size_t maxChars) {
  const std::string_view head = Utf8HeadChars(text, maxChars);
  if (head.size() == text.size()) return text;
  return std::string(TrimView(head)) + " …";
}

}  // namespace

// ---------------------------------------------------------------- free routines

std::string UnquoteIdentifier(std::string_view text) {
  std::string result(text);
  for (char quote : {'"', '\'', '`'}) {
    if (result.size() >= 2 && result.front() == quote && result.back() == quote) {
      // A doubled quote is one quote of the name ("a""b" is a"b); a single
      // one closes and opens a part of a qualified name ("s"."t" is s.t).
      std::string inner;
      inner.reserve(result.size());
      for (std::size_t i = 1; i + 1 < result.size(); ++i) {
        if (result[i] != quote) {
          inner += result[i];
        } else if (i + 2 < result.size() && result[i + 1] == quote) {
          inner += quote;
          ++i;
        }
      }
      result = std::move(inner);
      // A name whose own text is in double quotes (written """x""") stays
      // quoted in the model, which reads a bare "x" as the quoted name x.
      if (quote == '"' && result.size() >= 2 && result.front() == '"' && result.back() == '"')
        return NameAsStored(result);
      // Blanks at an end are the name's own too; the model trims a bare
      // name, so it keeps this one in its quotes, as the script wrote it.
      if (quote == '"' && !result.empty() &&
          (static_cast<unsigned char>(result.front()) <= ' ' || static_cast<unsigned char>(result.back()) <= ' '))
        return std::string(text);
    }
  }
  if (result.size() >= 2 && result.front() == '[' && result.back() == ']') {
    result = result.substr(1, result.size() - 2);
    std::erase(result, '[');
    std::erase(result, ']');
  }
  return result;
}

std::string MySQLNotEnforcedWarning(std::string_view table, std::string_view check) {
  return Fmt("Check constraint %s of table \"%s\" is NOT ENFORCED: MySQL 8.0.16 and later keep it so; MariaDB, "
             "which has no NOT ENFORCED, enforces it where the create script runs.",
             check.empty() ? std::string("(unnamed)") : "\"" + std::string(check) + "\"", table);
}

TVELObjectType ClassifyStatement(TTokenView tokens) {
  // "GRANT CREATE TABLE TO x" names a privilege, not a table.
  if (IsGrantOrRevoke(tokens)) return TVELObjectType::None;
  int create = FindToken("RECREATE", 0, tokens);
  if (create < 0) create = FindToken("CREATE", 0, tokens);
  if (create < 0) return TVELObjectType::None;
  int kindAt = NextNonBlankAfter(create, tokens);
  // A global temporary table is one of the schema's tables: only its rows
  // live for a transaction or a session.
  if (TokenIs(tokens, kindAt, "GLOBAL") && TokenIs(tokens, NextNonBlankAfter(kindAt, tokens), "TEMPORARY"))
    kindAt = NextNonBlankAfter(NextNonBlankAfter(kindAt, tokens), tokens);
  const std::string& word = TokenAt(tokens, kindAt);
  if (SameText(word, "TABLE")) return TVELObjectType::Entity;
  if (SameText(word, "INDEX")) return TVELObjectType::Index;
  if (SameText(word, "SEQUENCE")) return TVELObjectType::Sequence;
  if (SameText(word, "PROCEDURE") || SameText(word, "FUNCTION")) return TVELObjectType::Procedure;
  if (SameText(word, "TRIGGER")) return TVELObjectType::Trigger;
  if (SameText(word, "VIEW")) return TVELObjectType::View;
  return TVELObjectType::None;
}

std::string CreatedKind(TTokenView tokens) {
  int at = NextNonBlankAfter(-1, tokens);
  if (!TokenIs(tokens, at, "CREATE") && !TokenIs(tokens, at, "RECREATE")) return {};
  for (at = NextNonBlankAfter(at, tokens); at >= 0; at = NextNonBlankAfter(at, tokens)) {
    const std::string word = UpperCase(tokens[at]);
    if (word == "OR" || word == "REPLACE" || word == "ALTER" || word == "CONSTRAINT" || word == "TEMP" ||
        word == "TEMPORARY" || word == "EDITIONABLE" || word == "NONEDITIONABLE" || word == "UNIQUE" ||
        word == "DEFINER" || word == "=" || word == "FORCE" || word == "NOFORCE" || word == "MATERIALIZED" ||
        word == "GLOBAL" || word == "LOCAL" || word == "UNLOGGED" || word == "RECURSIVE" || word.starts_with("DEFINER="))
      continue;
    // The definer's name: DEFINER = user@host.
    if (word.find('@') != std::string::npos) continue;
    return word;
  }
  return {};
}

// ---------------------------------------------------------------- messages

void TVELSQLParser::AddMessage(TVELObject* sender, TVELMessageKind kind, const std::string& text,
                               TVELNamedObject* object) {
  if (OnMessage) OnMessage(sender, kind, text, object);
  if (kind == TVELMessageKind::Warning || kind == TVELMessageKind::Error) ++namedLines_;
  std::string line;
  if (kind == TVELMessageKind::Error) line = MessageKindName(kind) + " : ";
  if (auto* dbObject = dynamic_cast<TVELDatabaseObject*>(object)) {
    const std::string name = dbObject->GetDisplayName();
    if (!name.empty()) line += name + " : ";
  }
  line += text;
  // A loop, not find_first_of: the library searches the set anew for every
  // character of the line.
  const bool multiLine = std::any_of(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; });
  Messages.push_back(std::move(line));
  if (multiLine) Messages.emplace_back();
}

namespace {

// "<kind> <name>": the statement's first word (with the ON of COMMENT ON),
// the words of the object's kind, and the name written after them; end is
// the index of the label's last token.
std::string StatementLabel(TTokenView tokens, const TVELSQLParser& parser, int& end) {
  std::vector<int> words;
  for (int at = NextNonBlankAfter(-1, tokens); at >= 0 && words.size() < 8; at = NextNonBlankAfter(at, tokens))
    words.push_back(at);
  end = -1;
  if (words.empty()) return {};
  std::string label = UpperCase(tokens[words[0]]);
  end = words[0];
  std::size_t next = 1;
  if (next < words.size() && TokenIs(tokens, words[next], "ON")) label += " ON", ++next;
  std::size_t kind = next;
  while (kind < words.size() && kind < next + 4 && !IsObjectKindWord(tokens[words[kind]])) ++kind;
  if (kind < words.size() && kind < next + 4) {
    // The words that qualify the kind (MATERIALIZED VIEW, TEXT SEARCH
    // CONFIGURATION, EXTERNAL FUNCTION), not a definer or OR REPLACE.
    std::size_t from = kind;
    while (from > next && [&] {
      const std::string word = UpperCase(tokens[words[from - 1]]);
      return word == "MATERIALIZED" || word == "FOREIGN" || word == "TEXT" || word == "SEARCH" ||
             word == "ACCESS" || word == "UNIQUE" || word == "FULLTEXT" || word == "EXTERNAL";
    }())
      --from;
    for (std::size_t w = from; w <= kind; ++w) label += " " + UpperCase(tokens[words[w]]);
    next = kind + 1;
    while (next < words.size() && IsObjectKindWord(tokens[words[next]]) &&
           !TokenIs(tokens, words[next], "DEFAULT"))
      label += " " + UpperCase(tokens[words[next++]]);
    for (std::string_view skipped : {"IF", "NOT", "EXISTS", "ONLY", "BODY", "CONCURRENTLY"})
      if (next < words.size() && TokenIs(tokens, words[next], skipped)) ++next;
    for (std::string_view skipped : {"NOT", "EXISTS"})
      if (next < words.size() && TokenIs(tokens, words[next], skipped)) ++next;
  }
  if (next < words.size() && tokens[words[next]] != "(") {
    std::string name = parser.ExpandStringRefs(tokens[words[next]]);
    if (const std::size_t paren = name.find('('); paren != std::string::npos && paren > 0) name.resize(paren);
    label += " " + ShortenedWords(std::move(name), kNamedStretchChars);
    end = words[next];
  } else if (next > 0) {
    end = words[next - 1];
  }
  return label;
}

}  // namespace

void TVELSQLParser::MarkApplied(TTokenView range) {
  if (range.empty() || statementTokens_.empty()) return;
  const std::less<const std::string*> before;
  const std::string* first = statementTokens_.data();
  const std::string* end = first + statementTokens_.size();
  if (before(range.data(), first) || !before(range.data(), end)) return;
  const auto from = static_cast<std::size_t>(range.data() - first);
  const std::size_t to = std::min(from + range.size(), statementTokens_.size());
  // A reader may have cut tokens out (ReadGlobalTemporary): the marks follow
  // the list as it is now.
  if (appliedTokens_.size() < statementTokens_.size()) appliedTokens_.resize(statementTokens_.size(), 0);
  std::fill(appliedTokens_.begin() + static_cast<std::ptrdiff_t>(from),
            appliedTokens_.begin() + static_cast<std::ptrdiff_t>(to), 1);
  anyApplied_ = true;
}

bool TVELSQLParser::NameUnappliedWords() {
  if (!anyApplied_ || statementApplied_) return anyApplied_;
  const TStringList& tokens = statementTokens_;
  std::string words;
  bool cut = false;
  const int count = static_cast<int>(tokens.size());
  for (int i = 0; i < count; ++i) {
    if (i < static_cast<int>(appliedTokens_.size()) && appliedTokens_[static_cast<std::size_t>(i)] != 0) continue;
    // A stretch of words no reader applied.
    int last = i;
    bool meaningful = false;
    while (last + 1 < count && (last + 1 >= static_cast<int>(appliedTokens_.size()) ||
                                appliedTokens_[static_cast<std::size_t>(last + 1)] == 0))
      ++last;
    for (int t = i; t <= last && !meaningful; ++t) meaningful = !IsPunctuationToken(tokens[static_cast<std::size_t>(t)]);
    if (meaningful) {
      int from = i, to = last;
      while (from < to && IsPunctuationToken(tokens[static_cast<std::size_t>(from)]) && tokens[from] != "(") ++from;
      while (to > from && IsPunctuationToken(tokens[static_cast<std::size_t>(to)]) && tokens[to] != ")") --to;
      const std::string stretch = ShortenedWords(ExpandStringRefs(JoinOneLine(tokens, from, to)), kNamedStretchChars);
      if (words.size() + stretch.size() > kNamedWordsChars) {
        cut = true;
        break;
      }
      words += (words.empty() ? "" : "; ") + stretch;
    }
    i = last;
  }
  if (cut) words += words.empty() ? "…" : "; …";
  if (words.empty()) return true;
  int labelEnd = -1;
  AddMessage(nullptr, TVELMessageKind::Warning, Fmt("%s: not kept: %s", StatementLabel(tokens, *this, labelEnd), words),
             nullptr);
  return true;
}

void TVELSQLParser::NameUnreadStatement(const std::string& text) {
  TStringList tokens;
  SplitTokens(text, tokens);
  int labelEnd = -1;
  const std::string label = StatementLabel(tokens, *this, labelEnd);
  if (label.empty()) return;
  const int rest = NextNonBlankAfter(labelEnd, tokens);
  const std::string words =
      rest < 0 ? std::string()
               : ShortenedWords(ExpandStringRefs(JoinOneLine(tokens, rest, static_cast<int>(tokens.size()) - 1)),
                                kNamedStretchChars);
  AddMessage(nullptr, TVELMessageKind::Warning,
             Fmt("%s: not kept: the whole statement%s", label, words.empty() ? std::string() : " (" + words + ")"),
             nullptr);
}

void TVELSQLParser::DoObjectAdded(TVELNamedObject* object) {
  ++objectsAdded_;
  if (!searchPath_.empty() && (dynamic_cast<TVELView*>(object) != nullptr || dynamic_cast<TVELTrigger*>(object) != nullptr ||
                               dynamic_cast<TVELProcedure*>(object) != nullptr || dynamic_cast<TVELDomain*>(object) != nullptr))
    NoteSearchPath(*object);
  if (OnObjectAdded) OnObjectAdded(object);
}

void TVELSQLParser::WarnClientVariables(const std::string& text) {
  const std::string& target = Model->DatabaseSettings->DBID;
  const bool psql = StartsWithText(target, "postgresql");
  if (!psql && !StartsWithText(target, "oracle")) return;
  const char mark = psql ? ':' : '&';
  if (text.find(mark) == std::string::npos || TrimView(text).starts_with('\\')) return;
  auto identStart = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80) != 0; };
  auto identPart = [&](char c) { return identStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$'; };
  TStringList variables;
  const std::string_view s = text;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      i = std::min(s.find('"', i + 1), s.size());
      continue;
    }
    // A dollar-quoted body is the routine's own text.
    if (c == '$' && (i == 0 || !identPart(s[i - 1]))) {
      std::size_t end = i + 1;
      while (end < s.size() && identPart(s[end]) && s[end] != '$') ++end;
      if (end < s.size() && s[end] == '$' && (end == i + 1 || !std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
        const std::size_t close = s.find(s.substr(i, end - i + 1), end + 1);
        i = close == std::string_view::npos ? s.size() : close + (end - i);
      }
      continue;
    }
    if (c != mark || (i > 0 && s[i - 1] == mark) || i + 1 >= s.size()) continue;
    std::size_t end = i + 1;
    if (psql) {
      // "::" is a cast, ":=" an assignment, "a[1:n]" a slice.
      if (s[end] == ':' || s[end] == '=' || (i > 0 && (identPart(s[i - 1]) || s[i - 1] == ']'))) continue;
      if (s[end] == '"') {
        end = std::min(s.find('"', end + 1) + 1, s.size());
      } else if (s[end] == '%' && end + 1 < s.size() && (s[end + 1] == 's' || s[end + 1] == 'S')) {
        const std::size_t close = s.find('%', end + 2);
        const std::string_view number = s.substr(end + 2, close == std::string_view::npos ? 0 : close - end - 2);
        std::size_t entry = StringsTable.size();
        std::from_chars(number.data(), number.data() + number.size(), entry);
        if (entry >= StringsTable.size() ||
            (!StringsTable[entry].starts_with('\'') && !StringsTable[entry].starts_with('"')))
          continue;
        variables.push_back(":" + StringsTable[entry]);
        i = close;
        continue;
      } else if (identStart(s[end])) {
        while (end < s.size() && identPart(s[end])) ++end;
      } else {
        continue;
      }
    } else {
      // SQL*Plus: &name, &&name, a "." ending the name.
      if (s[end] == '&') ++end;
      if (end >= s.size() || !identStart(s[end])) continue;
      while (end < s.size() && identPart(s[end])) ++end;
      if (end < s.size() && s[end] == '.') ++end;
    }
    variables.emplace_back(s.substr(i, end - i));
    i = end - 1;
  }
  if (variables.empty()) return;
  std::string head;
  // The expanded text must outlive the view of it the loop walks.
  const std::string expanded = ExpandStringRefs(text);
  for (const char c : TrimView(expanded))
    if (static_cast<unsigned char>(c) > ' ') head += c;
    else if (!head.empty() && head.back() != ' ') head += ' ';
  if (Utf8Length(head) > 60) head = std::string(Utf8HeadChars(head, 60)) + "...";
  for (const std::string& variable : variables)
    AddMessage(nullptr, TVELMessageKind::Warning,
               Fmt("The statement \"%s\" holds the %s %s, whose value only the client knows: the import reads it as "
                   "written.",
                   head, psql ? "psql variable" : "SQL*Plus substitution variable", variable),
               nullptr);
}

void TVELSQLParser::ParseAccountedStatement(const std::string& text) {
  const int objects = objectsAdded_;
  const int skipped = skippedCount_;
  WarnClientVariables(text);
  const int named = namedLines_;
  ParseStatement(text);
  // The kind: the first two words, as the skipped lines name them.
  std::string kind;
  std::size_t at = 0;
  for (int word = 0; word < 2; ++word) {
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
    const std::size_t start = at;
    while (at < text.size() && static_cast<unsigned char>(text[at]) > ' ' && text[at] != '(') ++at;
    if (at == start) break;
    if (!kind.empty()) kind += ' ';
    kind += UpperCase(std::string_view(text).substr(start, at - start));
  }
  TStatementAccount& account = StatementAccounts[kind];
  ++account.Seen;
  // A statement some reader applied names the words none did; one no reader
  // applied is accounted for by an object it made, a line that names its
  // loss, or its count among the kinds not modelled. An Info line alone
  // tells of no loss, so such a statement is named below.
  if (skippedCount_ == skipped && NameUnappliedWords()) return;
  if (objectsAdded_ != objects || skippedCount_ != skipped || namedLines_ != named || statementApplied_) return;
  // An anonymous block or batch (DECLARE ..., BEGIN ... END) that made
  // nothing runs control flow, which the import does not run, as it does not
  // run a DO block; a block that makes objects names them in its Warnings.
  // Firebird's DECLARE EXTERNAL FUNCTION and DECLARE FILTER make objects.
  if ((kind.starts_with("DECLARE ") && kind != "DECLARE EXTERNAL" && kind != "DECLARE FILTER") || kind == "DECLARE" ||
      kind.starts_with("BEGIN ")) {
    ++skipped_[kind.substr(0, kind.find(' '))];
    ++skippedCount_;
    return;
  }
  std::string opening(TrimView(std::string_view(text).substr(0, 120)));
  std::replace_if(opening.begin(), opening.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  // Packages, and a trigger's or view's state (ALTER TRIGGER ... DISABLE,
  // ALTER VIEW ... COMPILE), have no place in the model, nor has a top-level
  // conditional block (T-SQL's IF ... BEGIN), whose control flow the import
  // does not run: such a statement is named in a Warning with its first line
  // rather than passed over. A piece of a routine body cut at a terminator
  // that starts with IF is named the same way.
  const std::string_view trimmed = TrimView(text);
  std::string firstLine(trimmed.substr(0, std::min(trimmed.find_first_of("\r\n"), std::size_t{100})));
  // A guard that drops what exists before the script makes it again (IF
  // EXISTS (...) DROP ..., IF OBJECT_ID(...) IS NOT NULL DROP ...) loses
  // nothing: the script's CREATE follows.
  if ((kind == "IF" || kind.starts_with("IF ")) && IsDropGuard(trimmed)) {
    AddMessage(nullptr, TVELMessageKind::Info,
               Fmt("skipped: %s: a guard that drops an object before it is made.", ExpandStringRefs(TrimView(firstLine))),
               nullptr);
    return;
  }
  if (kind == "ALTER TRIGGER" || kind == "ALTER VIEW" || kind == "ALTER PACKAGE" || kind == "IF" ||
      kind.starts_with("IF ") ||
      (kind.starts_with("CREATE ") && UpperCase(firstLine + " ").find(" PACKAGE ") != std::string::npos)) {
    AddMessage(nullptr, TVELMessageKind::Warning,
               Fmt("not imported: %s: the import takes no object from it.", ExpandStringRefs(TrimView(firstLine))),
               nullptr);
    return;
  }
  // A kind the import's options leave out is counted: the user chose so.
  if (const std::string created = CreatedKind(statementTokens_); !created.empty()) {
    const char* option = created == "VIEW"                                                        ? "RevEngViews"
                         : created == "TRIGGER"                                                   ? "RevEngTriggers"
                         : created == "SEQUENCE" || created == "GENERATOR"                        ? "RevEngSequences"
                         : created == "INDEX"                                                     ? "RevEngIndexes"
                         : created == "PROCEDURE" || created == "FUNCTION" || created == "PACKAGE" ? "RevEngProcedures"
                                                                                                  : nullptr;
    if (option != nullptr && OptionOff(option)) {
      ++leftOut_["CREATE " + created];
      return;
    }
  }
  NameUnreadStatement(text);
  if (namedLines_ == named) account.Unaccounted.push_back(std::move(opening));
}

// ---------------------------------------------------------------- names

std::string TVELSQLParser::ExpandStringRefs(std::string_view text) const {
  // Most tokens hold no reference, and only a text with a quote has doubled
  // quotes to escape.
  std::string result = text.find('%') == std::string_view::npos ? std::string(text)
                                                                 : ExpandLiteralRefs(text, StringsTable);
  if (result.size() > 2 && result.find('\'') != std::string::npos && TargetIsMySQL())
    result = EscapeDoubledQuotes(result);
  return result;
}

std::string TVELSQLParser::NameOf(const std::string& token) const {
  return UnquoteIdentifier(FoldBareName(ExpandStringRefs(token)));
}

std::string TVELSQLParser::CommentOf(const std::string& token) const {
  if (!TargetIsMySQL()) return NameOf(token);
  // Read from the literal as written: ExpandStringRefs would turn a doubled
  // quote into \' first, which no unquoting reads back.
  return MySQLLiteralValue(TrimView(ExpandLiteralRefs(token, StringsTable)));
}

std::string TVELSQLParser::FoldBareName(std::string text) const {
  if (Model == nullptr) return text;
  const bool lower = Model->DatabaseSettings->foldsunquotednamestolower;
  if (!lower && !Model->DatabaseSettings->foldsunquotednamestoupper) return text;
  // Each part between dots that no quote encloses: the server folds only
  // ASCII letters, and never a quoted part or a literal.
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    bool bare = true;
    for (; end < text.size() && text[end] != '.'; ++end) {
      const char c = text[end];
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
            static_cast<unsigned char>(c) >= 0x80)) {
        bare = false;
        break;
      }
    }
    if (!bare) return text;  // quotes or other text: what a dot means is not known here
    for (std::size_t i = start; i < end; ++i)
      if (lower && text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
      else if (!lower && text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
    start = end + 1;
  }
  return text;
}

bool TVELSQLParser::DeclaresNoType(int start, TTokenView tokens) const {
  if (Model == nullptr || Model->DatabaseSettings == nullptr || !Model->DatabaseSettings->keepdeclareddatatypes)
    return false;
  if (start < 0 || start >= static_cast<int>(tokens.size())) return true;
  // A type's name is never one of these words; a column constraint starts
  // with one.
  static constexpr std::string_view kConstraintWords[] = {"CONSTRAINT", "PRIMARY", "NOT",        "NULL",
                                                          "UNIQUE",     "CHECK",   "DEFAULT",    "COLLATE",
                                                          "REFERENCES", "GENERATED", "AS"};
  const int first = IsBlankToken(tokens[static_cast<std::size_t>(start)]) ? NextNonBlankAfter(start, tokens) : start;
  if (first < 0) return true;
  for (std::string_view word : kConstraintWords)
    if (IsKeyword(tokens[static_cast<std::size_t>(first)], word)) return true;
  return false;
}

std::string TVELSQLParser::GeneratedColumnKind() const {
  if (Model == nullptr || Model->DatabaseSettings == nullptr) return {};
  return UpperCase(Model->DatabaseSettings->generatedcolumnkind);
}

bool TVELSQLParser::KeepsDeclaredKeyNullability() const {
  return Model != nullptr && Model->DatabaseSettings != nullptr && Model->DatabaseSettings->pknullableunlessdeclared;
}

bool TVELSQLParser::TargetIsMySQL() const {
  if (Model == nullptr) return false;
  const std::string& id = Model->DatabaseSettings->DBID;
  if (mySQLModel_ != Model || mySQLId_ != id) {
    mySQLModel_ = Model;
    mySQLId_ = id;
    isMySQL_ = UpperCase(id).find("MYSQL") != std::string::npos;
  }
  return isMySQL_;
}

struct TVELSQLParser::TNameIndex {
  struct TEntry {
    TVELNamedObject* Object;
    int32_t ID;
  };
  const TVELDataDictionary* Model = nullptr;
  int Indexed = 0;
  // Keyed by the folded forms SameText compares: an upper-cased key would
  // make a domain "ınteger" the type INTEGER ("ı" upper-cases to "I").
  std::unordered_map<std::string, TEntry> ByQualifiedName;  // the first table of each name
  std::unordered_map<std::string, TEntry> ByName;
  std::unordered_map<std::string, TEntry> Domains;

  void CatchUp(const TVELDataDictionary& model) {
    if (Model != &model || model.Count() < Indexed) *this = TNameIndex{&model, 0, {}, {}, {}};
    for (; Indexed < model.Count(); ++Indexed) {
      TVELNamedObject* object = model.GetObject(Indexed);
      if (object == nullptr) continue;
      const TEntry entry{object, object->ID};
      // Per kind: a type, function or view named like a table hides none.
      if (const auto* entity = dynamic_cast<const TVELEntity*>(object)) {
        ByName.try_emplace(FoldedText(object->GetName()), entry);
        ByQualifiedName.try_emplace(FoldedText(entity->GetNonQuotedQualifiedName()), entry);
      }
      if (dynamic_cast<const TVELDomain*>(object) != nullptr) Domains.try_emplace(FoldedText(object->GetName()), entry);
    }
  }
  // The object of the key: found (and still the model's), missing, or unsure.
  enum class TFound { Yes, No, Unsure };
  TFound Find(const std::unordered_map<std::string, TEntry>& map, const std::string& key,
              TVELNamedObject*& object) const {
    object = nullptr;
    const auto it = map.find(key);
    if (it == map.end()) return TFound::No;
    if (Model->FindByID(it->second.ID) != it->second.Object) return TFound::Unsure;
    object = it->second.Object;
    return TFound::Yes;
  }
};

TVELSQLParser::TVELSQLParser() = default;
TVELSQLParser::~TVELSQLParser() = default;

TVELSQLParser::TNameIndex& TVELSQLParser::Names() const {
  if (!names_) names_ = std::make_unique<TNameIndex>();
  names_->CatchUp(*Model);
  return *names_;
}

TVELEntity* TVELSQLParser::FindTable(std::string_view name) const {
  TVELEntity* found = FindTableIgnoringCase(name);
  // Where the server keeps names as folded, "Item" and item are two tables:
  // one found by another case is taken only when none has the exact name.
  if (found == nullptr || Model == nullptr || !Model->DatabaseSettings->foldsunquotednamestolower) return found;
  std::string first, second, bare;
  SplitQualifiedName(name, first, second, bare, true, true);
  const std::string schema = second.empty() ? first : second;
  if (found->GetName() == bare) return found;
  for (TVELNamedObject* candidate : *Model)
    if (auto* entity = dynamic_cast<TVELEntity*>(candidate);
        entity != nullptr && entity->GetName() == bare && (schema.empty() || SameText(entity->Schema, schema) ||
                                                           (entity->Schema.empty() && SameText(schema, Model->DatabaseSettings->defaultschema))))
      return entity;
  return found;
}

TVELEntity* TVELSQLParser::FindTableIgnoringCase(std::string_view name) const {
  TNameIndex& names = Names();
  TVELNamedObject* object = nullptr;
  using TFound = TNameIndex::TFound;
  const TFound whole = names.Find(names.ByQualifiedName, FoldedText(StripNameQuotes(name)), object);
  if (whole == TFound::Yes && dynamic_cast<TVELEntity*>(object) != nullptr) return static_cast<TVELEntity*>(object);
  // The bare name is needed only when the whole name finds no table.
  std::string first, second, bare;
  SplitQualifiedName(name, first, second, bare, true, true);
  const TFound part = whole == TFound::Unsure ? TFound::Unsure : names.Find(names.ByName, FoldedText(bare), object);
  if (part == TFound::Unsure) {
    names_.reset();
    if (TVELEntity* entity = Model->FindEntity(name)) return entity;
    for (TVELNamedObject* candidate : *Model)
      if (auto* entity = dynamic_cast<TVELEntity*>(candidate); entity != nullptr && SameText(entity->GetName(), bare))
        return entity;
    return nullptr;
  }
  return dynamic_cast<TVELEntity*>(object);
}

TVELDomain* TVELSQLParser::FindDomain(std::string_view name) const {
  TNameIndex& names = Names();
  TVELNamedObject* object = nullptr;
  switch (names.Find(names.Domains, FoldedText(name), object)) {
    case TNameIndex::TFound::Yes: return static_cast<TVELDomain*>(object);
    case TNameIndex::TFound::No: return nullptr;
    case TNameIndex::TFound::Unsure: break;
  }
  names_.reset();
  return Model->FindDomainByName(name);
}

// ---------------------------------------------------------------- the run

void TVELSQLParser::Import() {
  try {
    ParseScript();
  } catch (const std::exception& e) {
    AddMessage(nullptr, TVELMessageKind::Error, std::string("General error: ") + e.what(), nullptr);
  }
  FinishImport(*Model, ImportOptions, keepCodeLineEnds_);
}

std::string TVELSQLParser::LoadSource() const { return ReadTextFile(ScriptFileName); }

void TVELSQLParser::ParseScript() {
  sourcedFiles_ = 0;
  sourcedBytes_ = 0;
  sourcesNotFollowed_ = 0;
  ParseScriptText(LoadSource());
  LinkSequences();
  KeepSequenceOwners();
  KeepNumberingSequenceNames();
  WarnEmptySchemas();
  try {
    RetryDeferredForeignKeys();
  } catch (const std::exception&) {
    // A fault in the retry ends the retry only; the model keeps what it has.
  }
  ClearNullDefaults();
}

void TVELSQLParser::ParseScriptText(const std::string& text) {
  StringsTable.clear();
  const std::unique_ptr<TDBConnection> connection = CreateDBConnection(Model->DatabaseSettings->drivername);
  connection->SetDBID(Model->GetTargetDBMSId());
  keepCodeLineEnds_ = connection->KeepsCodeLineEnds();
  const std::unique_ptr<TDBScript> script = connection->CreateScript();
  script->OnProgress = [this](TDBScript*, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
    // A sourced file's reading is named by one line of its own.
    if (!sourcing_.empty() && kind == TVELMessageKind::Info) return;
    AddMessage(nullptr, kind, text, object);
  };
  script->SetSourceText(text);
  script->Execute();
  // The preparation writes line breaks inside literals as "#13#10"; they are
  // put back once here rather than at every expansion.
  StringsTable.reserve(script->StringsTable.size());
  for (std::string& entry : script->StringsTable)
    StringsTable.push_back(entry.find('#') == std::string::npos ? std::move(entry)
                                                                : ReplaceAllIgnoringCase(entry, "#13#10", "\r\n"));
  for (auto& statement : script->Statements) {
    for (const std::string& piece : SplitAtStatementLines(statement->Text)) {
      if (TargetIsMySQL() && ReadSourcedFiles(piece)) continue;
      TStringList elements;
      if (SplitSchemaElements(piece, elements))
        for (const std::string& element : elements) ParseAccountedStatement(element);
      else
        ParseAccountedStatement(piece);
    }
    // A parsed statement goes at once: the model's objects made after it
    // reuse its room, where statements freed all at the end left the model
    // spread over a heap as large as the script's text beside it.
    statement.reset();
  }

  // The counts of a sourced file's skipped statements join the script's.
  if (!sourcing_.empty()) return;
  if (sourcesNotFollowed_ > 0)
    AddMessage(nullptr, TVELMessageKind::Warning,
               Fmt("%d more source command%s not followed: the import had read all the files it may.",
                   sourcesNotFollowed_, sourcesNotFollowed_ == 1 ? " was" : "s were"),
               nullptr);
  sourcesNotFollowed_ = 0;
  for (const auto& [kind, count] : skipped_)
    AddMessage(nullptr, TVELMessageKind::Info,
               Fmt("skipped: %d %s statement%s (not modelled).", count, kind, count == 1 ? "" : "s"), nullptr);
  skipped_.clear();
  for (const auto& [kind, count] : leftOut_)
    AddMessage(nullptr, TVELMessageKind::Info,
               Fmt("left out: %d %s statement%s (the import's options).", count, kind, count == 1 ? "" : "s"), nullptr);
  leftOut_.clear();
}

bool TVELSQLParser::ReadSourcedFiles(const std::string& piece) {
  // "source name" or "\. name": the rest of the line is the file's name.
  auto command = [](std::string_view line) -> std::optional<std::string_view> {
    line = TrimView(line);
    std::size_t at = 0;
    if (StartsWithText(line, "SOURCE")) at = 6;
    else if (line.starts_with("\\.")) at = 2;
    else return std::nullopt;
    if (at >= line.size() || (line[at] != ' ' && line[at] != '\t')) return std::nullopt;
    std::string_view name = TrimView(line.substr(at));
    while (!name.empty() && (name.back() == ';' || name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    return name;
  };
  const TStringList lines = SplitLines(piece);
  std::size_t first = 0;
  while (first < lines.size() && IsBlankText(lines[first])) ++first;
  if (first == lines.size() || !command(lines[first])) return false;
  std::string rest;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (const auto name = command(lines[i])) {
      std::string written = ExpandStringRefs(*name);
      if (written.size() >= 2 && (written.front() == '\'' || written.front() == '"' || written.front() == '`') &&
          written.back() == written.front())
        written = written.substr(1, written.size() - 2);
      ReadSourcedFile(written);
    } else {
      rest += lines[i] + "\r\n";
    }
  }
  // What follows the commands without a terminator between is a statement
  // of its own.
  if (!IsBlankText(rest)) ParseAccountedStatement(rest);
  return true;
}

void TVELSQLParser::ReadSourcedFile(const std::string& written) {
  namespace fs = std::filesystem;
  // A sourced file is data from outside too; no more than this is read.
  constexpr std::uintmax_t kMaxSourcedBytes = 64u << 20;
  constexpr std::size_t kMaxSourcedDepth = 16;
  // For the whole import, every source command at every depth together.
  constexpr int kMaxSourcedFiles = 1000;
  constexpr std::uint64_t kMaxSourcedTotalBytes = 64u << 20;
  const fs::path folder = ScriptFileName.parent_path();
  const fs::path named(written);
  std::error_code error;
  const fs::path file = fs::weakly_canonical(named.is_absolute() ? named : folder / named, error);
  auto refuse = [&](const std::string& reason) {
    AddMessage(nullptr, TVELMessageKind::Warning,
               Fmt("The file \"%s\" that the script loads with source is not read: %s.", written, reason), nullptr);
  };
  if (written.empty()) return refuse("the command names no file");
  if (error) return refuse("its path cannot be resolved");
  if (!named.is_absolute()) {
    // A relative name stays inside the script's folder.
    const fs::path base = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, error);
    const fs::path inside = file.lexically_relative(base);
    if (error || inside.empty() || *inside.begin() == "..")
      return refuse("a relative name must stay inside the script's folder");
  }
  if (!fs::exists(file, error)) return refuse("there is no such file");
  if (!fs::is_regular_file(file, error)) return refuse("it is no regular file");
  if (const std::uintmax_t size = fs::file_size(file, error); error || size > kMaxSourcedBytes)
    return refuse("it is larger than 64 MiB");
  if (std::find(sourcing_.begin(), sourcing_.end(), file) != sourcing_.end() || file == fs::weakly_canonical(ScriptFileName, error))
    return refuse("it is being read already (it sources itself)");
  if (sourcing_.size() >= kMaxSourcedDepth) return refuse("source commands nest too deeply");
  const auto spent = [&] {
    if (sourcesNotFollowed_++ > 0) return;
    AddMessage(nullptr, TVELMessageKind::Error,
               Fmt("The file \"%s\" that the script loads with source is not read, nor any file after it: the "
                   "import has read %d files of %s bytes through source commands, and reads at most %d files of "
                   "%s bytes in all.",
                   written, sourcedFiles_, std::to_string(sourcedBytes_), kMaxSourcedFiles,
                   std::to_string(kMaxSourcedTotalBytes)),
               nullptr);
  };
  if (sourcesNotFollowed_ > 0 || sourcedFiles_ >= kMaxSourcedFiles) return spent();
  // The size is read, not asked: files under /proc report none.
  const std::uint64_t room = kMaxSourcedTotalBytes - sourcedBytes_;
  std::string bytes;
  try {
    bytes = ReadFileHead(file, static_cast<std::size_t>(std::min<std::uint64_t>(room, kMaxSourcedBytes) + 1));
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
  if (bytes.size() > kMaxSourcedBytes) return refuse("it is larger than 64 MiB");
  if (bytes.size() > room) return spent();
  ++sourcedFiles_;
  sourcedBytes_ += bytes.size();
  AddMessage(nullptr, TVELMessageKind::Info,
             Fmt("Reading \"%s\", which the script loads with source.", PathForMessage(file)), nullptr);
  // The file's literals are its own: the script's are kept aside meanwhile,
  // and the foreign keys left for the end are kept with theirs put back.
  TStringList literals = std::move(StringsTable);
  const std::size_t deferred = DeferredForeignKeys.size();
  sourcing_.push_back(file);
  try {
    ParseScriptText(TextFileBytesToUtf8(std::move(bytes)));
  } catch (const std::exception& e) {
    AddMessage(nullptr, TVELMessageKind::Error, Fmt("Reading \"%s\" failed: %s", PathForMessage(file), e.what()),
               nullptr);
  }
  sourcing_.pop_back();
  for (std::size_t i = deferred; i < DeferredForeignKeys.size(); ++i)
    for (std::string& token : DeferredForeignKeys[i].Tokens) token = ExpandStringRefs(token);
  StringsTable = std::move(literals);
}

bool TVELSQLParser::SplitSchemaElements(const std::string& text, TStringList& elements) const {
  // Cheap test first: most statements are no CREATE SCHEMA.
  const std::string_view head = TrimView(std::string_view(text).substr(0, 64));
  if (!StartsWithText(head, "CREATE")) return false;
  TStringList tokens;
  SplitTokens(text, tokens);
  const int create = NextNonBlankAfter(-1, tokens);
  const int schemaWord = NextNonBlankAfter(create, tokens);
  if (!TokenIs(tokens, create, "CREATE") || !TokenIs(tokens, schemaWord, "SCHEMA")) return false;
  int nameAt = NextNonBlankAfter(schemaWord, tokens);
  if (TokenIs(tokens, nameAt, "IF")) nameAt = NonBlankAfter(nameAt, 3, tokens);
  if (TokenIs(tokens, nameAt, "AUTHORIZATION")) nameAt = NextNonBlankAfter(nameAt, tokens);
  if (nameAt < 0) return false;
  std::string schema = tokens[nameAt];
  int at = NextNonBlankAfter(nameAt, tokens);
  if (TokenIs(tokens, at, "AUTHORIZATION")) at = NonBlankAfter(at, 2, tokens);
  // The elements: each CREATE or GRANT outside parentheses starts one.
  std::vector<int> starts;
  int depth = 0;
  for (int i = std::max(at, 0); at >= 0 && i < static_cast<int>(tokens.size()); ++i) {
    const std::string& token = tokens[i];
    if (token == "(") ++depth;
    else if (token == ")") --depth;
    else if (depth == 0 && (SameText(token, "CREATE") || SameText(token, "GRANT"))) starts.push_back(i);
  }
  if (starts.empty()) return false;
  starts.push_back(static_cast<int>(tokens.size()));
  for (std::size_t e = 0; e + 1 < starts.size(); ++e) {
    TStringList element(tokens.begin() + starts[e], tokens.begin() + starts[e + 1]);
    // Tables, views, sequences and indexes' tables unqualified belong to the schema.
    const int kind = NextNonBlankAfter(0, element);
    int objectAt = -1;
    if (TokenIs(element, kind, "TABLE") || TokenIs(element, kind, "VIEW") || TokenIs(element, kind, "SEQUENCE"))
      objectAt = NextNonBlankAfter(kind, element);
    else if (TokenIs(element, kind, "INDEX") || TokenIs(element, kind, "UNIQUE"))
      objectAt = IndexAfterToken("ON", 0, element);
    if (objectAt >= 0 && ExpandStringRefs(element[objectAt]).find('.') == std::string::npos)
      element[objectAt] = schema + "." + element[objectAt];
    std::string piece;
    for (const std::string& token : element) piece += token.empty() ? std::string("\r\n") : token;
    elements.push_back(std::move(piece));
  }
  return true;
}

bool TVELSQLParser::SkipUnmodelled(const std::string& text) {
  // The first two words, upper-cased; client commands may begin with "\\".
  std::size_t at = 0;
  auto word = [&]() {
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
    const std::size_t start = at;
    while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_' ||
                                text[at] == '\\' || text[at] == '@'))
      ++at;
    return UpperCase(std::string_view(text).substr(start, at - start));
  };
  const std::string first = word();
  const std::string second = word();
  if (first == "SET" && second == "SEARCH_PATH") ReadSearchPath(std::string_view(text).substr(at));
  if (first == "DROP" && ApplyDrop(text)) return true;
  if (WarnUnmodelledObject(text, first, second)) return true;
  if (first == "CREATE" && second == "STATISTICS" && Model != nullptr && StartsWithText(Model->DatabaseSettings->DBID, "postgresql"))
    return KeepStatistics(text);
  if (first == "SP_ADDTYPE" || first == "DBO" || first == "SYS") {
    // A call without EXEC, which only the start of a batch may make.
    TStringList tokens;
    SplitTokens(text, tokens);
    const int at = NextNonBlankAfter(-1, tokens);
    if (at >= 0 && EndsWithText(tokens[at], "sp_addtype")) {
      ParseAddType(tokens);
      ++objectsAdded_;
      return true;
    }
  }
  if (first == "ALTER" && second == "INDEX" && FindTextFrom("ATTACH PARTITION", text, 1) != 0 &&
      AttachIndexPartition(text))
    return true;
  if (first == "ALTER" && (second == "SEQUENCE" || second == "VIEW" || second == "MATERIALIZED") &&
      RenameObject(text))
    return true;
  if (first == "SET" && second == "GENERATOR") {
    ReadGeneratorValue(std::string_view(text).substr(at));
    return true;
  }
  if (first == "RESET" && (second == "SEARCH_PATH" || second == "ALL")) {
    searchPathSchema_.clear();
    searchPath_.clear();
  }
  // The kinds a model holds nothing of by design (data, sessions, rights,
  // transactions, the client's commands, the server's upkeep, the database
  // a script runs in) are counted in one Information line each. Any other
  // statement the import does not read is named: a kind below that is DDL
  // (named), and whatever no reader applied (ParseAccountedStatement).
  std::string kind;
  bool named = false;
  static const std::string_view kSkipped[] = {
      "GRANT", "REVOKE", "SET", "INSERT", "UPDATE", "DELETE", "MERGE", "REPLACE", "UPSERT", "USE", "CONNECT",
      "SOURCE", "DELIMITER", "COMMIT", "ROLLBACK", "START", "DO", "SELECT", "COPY", "ANALYZE", "VACUUM", "PRAGMA", "UNLOCK",
      "PROMPT", "WHENEVER", "SPOOL", "SHOW", "DROP", "TRUNCATE", "LOCK", "CALL", "VALUES", "CHECKPOINT", "REINDEX",
      "CLUSTER", "REFRESH", "NOTIFY", "LISTEN", "DEFINE", "UNDEFINE", "EXIT", "QUIT", "PRINT", "RAISERROR", "RESET"};
  if (first.empty() || first.starts_with('\\') ||
      std::find(std::begin(kSkipped), std::end(kSkipped), first) != std::end(kSkipped)) {
    kind = first.empty() ? std::string("client command") : first;
  } else if (first == "BEGIN" && (second.empty() || second == "TRANSACTION" || second == "WORK" || second == "TRAN")) {
    kind = "BEGIN";
  } else if ((first == "CREATE" || first == "COMMENT" || first == "ALTER" || first == "DROP") &&
             (second == "EXTENSION" || second == "EVENT")) {
    kind = first + " " + second;
    named = true;
  } else if (first == "COMMENT" && second == "ON") {
    const std::string object = word();
    if (object == "EXTENSION" || object == "EVENT") kind = "COMMENT ON " + object;
    named = true;
  } else if (first == "ALTER" && second != "TABLE" && FindTextFrom("OWNER TO", text, 1) != 0) {
    kind = "OWNER TO";
  } else if (first == "ALTER" && second == "DEFAULT" && word() == "PRIVILEGES") {
    kind = "ALTER DEFAULT PRIVILEGES";
  } else if ((first == "CREATE" || first == "ALTER") && second == "DATABASE") {
    kind = first + " " + second;
  } else if ((first == "CREATE" || first == "ALTER") &&
             (second == "OPERATOR" || second == "COLLATION" || (second == "AGGREGATE" && first == "ALTER") ||
              second == "TEXT")) {
    // Objects the model has no kind for.
    kind = first + " " + (second == "TEXT" ? std::string("TEXT SEARCH") : second);
    named = true;
  } else if ((first == "CREATE" || first == "ALTER") && second == "FULLTEXT") {
    // A full-text catalog or stop list is a store of the server's, no object
    // of the model, which a full-text index needs made first; a full-text
    // index is read as an index.
    const std::string third = word();
    if (third == "CATALOG" || third == "STOPLIST") kind = first + " FULLTEXT " + third;
    named = true;
  } else if (first == "ALTER" && second == "INDEX" && [&] {
               TStringList tokens;
               SplitTokens(text, tokens);
               return FindToken("ON", 0, tokens) < 0;
             }()) {
    // Firebird's ACTIVE / INACTIVE (a load turns indexes off and on around
    // its data), PostgreSQL's RENAME TO or SET: no index is defined here; a
    // rename renames the model's index and storage parameters join its
    // options, the others leave it as made.
    if (AlterIndex(text)) return true;
    kind = "ALTER INDEX";
    named = true;
  } else if (first == "ALTER" && second == "SEQUENCE" && FindTextFrom("OWNED BY", text, 1) != 0) {
    if (KeepSequenceOwner(text)) return true;
    kind = "ALTER SEQUENCE ... OWNED BY";
    named = true;
  } else if (first == "CREATE" && second == "VIRTUAL") {
    if (ParseCreateVirtualTable(*this, text)) return true;
    word();
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
    const std::size_t start = at;
    while (at < text.size() && static_cast<unsigned char>(text[at]) > ' ' && text[at] != '(') ++at;
    const std::string name = ExpandStringRefs(std::string_view(text).substr(start, at - start));
    AddMessage(nullptr, TVELMessageKind::Warning,
               Fmt("not imported: virtual table %s: its USING clause could not be read.", name), nullptr);
    return true;
  }
  if (kind.empty()) return false;
  if (named) {
    NameUnreadStatement(text);
    return true;
  }
  ++skipped_[kind];
  ++skippedCount_;
  return true;
}

bool TVELSQLParser::AlterIndex(const std::string& text) {
  TStringList tokens;
  SplitTokens(text, tokens);
  int nameAt = IndexAfterToken("INDEX", 0, tokens);
  if (TokenIs(tokens, nameAt, "IF")) nameAt = IndexAfterToken("EXISTS", 0, tokens);
  const int rename = NextNonBlankAfter(nameAt, tokens);
  const int to = NextNonBlankAfter(rename, tokens);
  const int newAt = NextNonBlankAfter(to, tokens);
  const bool renames = TokenIs(tokens, rename, "RENAME") && TokenIs(tokens, to, "TO") && newAt >= 0;
  const bool sets = (TokenIs(tokens, rename, "SET") || TokenIs(tokens, rename, "RESET")) && TokenIs(tokens, to, "(") &&
                    ClosingParen(tokens, to) > to;
  if (nameAt < 0 || (!renames && !sets)) return false;
  TVELIndex* index = FindIndexByName(tokens[nameAt]);
  if (index == nullptr) return false;
  if (sets) {
    const std::string parameters = ExpandStringRefs(JoinOneLine(tokens, to + 1, ClosingParen(tokens, to) - 1));
    index->IndexOptions = WithStorageParameters(index->IndexOptions, parameters, TokenIs(tokens, rename, "RESET"));
    return true;
  }
  const std::string name = index->GetName();
  index->SetNameTemplate(NameOf(tokens[newAt]));
  AddMessage(nullptr, TVELMessageKind::Info, Fmt("Index \"%s\" renamed to \"%s\".", name, index->GetName()), nullptr);
  return true;
}

TVELIndex* TVELSQLParser::FindIndexByName(const std::string& nameToken) const {
  std::string schema, name;
  SplitObjectName(nameToken, schema, name);
  if (schema.empty()) schema = searchPathSchema_;
  TVELObjectRefs entities;
  Model->GetEntities(entities);
  for (TVELNamedObject* object : entities) {
    auto* table = static_cast<TVELEntity*>(object);
    // An index lives in its table's schema.
    if (!schema.empty() && !table->Schema.empty() && !SameText(table->Schema, schema)) continue;
    if (auto* index = dynamic_cast<TVELIndex*>(table->Indexes.FindByName(name))) return index;
  }
  return nullptr;
}

namespace {

// A view's code makes it by name (CREATE [OR REPLACE] ... VIEW [IF NOT
// EXISTS] [s.]name ...): renamed, the code names it so, its schema kept.
std::string WithViewRenamed(const std::string& code, std::string_view written) {
  const std::string upper = UpperCase(code);
  std::size_t at = 0;
  for (at = upper.find("VIEW"); at != std::string::npos; at = upper.find("VIEW", at + 4))
    if ((at == 0 || static_cast<unsigned char>(upper[at - 1]) <= ' ') && at + 4 < upper.size() &&
        static_cast<unsigned char>(upper[at + 4]) <= ' ')
      break;
  if (at == std::string::npos) return code;
  auto skipBlanks = [&](std::size_t from) {
    while (from < code.size() && static_cast<unsigned char>(code[from]) <= ' ') ++from;
    return from;
  };
  std::size_t start = skipBlanks(at + 4);
  if (upper.compare(start, 3, "IF ") == 0) {
    const std::size_t exists = upper.find("EXISTS", start);
    if (exists == std::string::npos) return code;
    start = skipBlanks(exists + 6);
  }
  std::size_t end = start, partStart = start;
  for (bool quoted = false; end < code.size(); ++end) {
    const char c = code[end];
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '.') partStart = end + 1;
    else if (!quoted && (static_cast<unsigned char>(c) <= ' ' || c == '(')) break;
  }
  if (end == partStart) return code;
  return code.substr(0, partStart) + std::string(written) + code.substr(end);
}

}  // namespace

bool TVELSQLParser::RenameObject(const std::string& text) {
  TStringList tokens;
  SplitTokens(text, tokens);
  const bool sequence = FindToken("SEQUENCE", 0, tokens) >= 0;
  int nameAt = IndexAfterToken(sequence ? "SEQUENCE" : "VIEW", 0, tokens);
  if (TokenIs(tokens, nameAt, "IF")) nameAt = IndexAfterToken("EXISTS", 0, tokens);
  const int rename = NextNonBlankAfter(nameAt, tokens);
  const int to = NextNonBlankAfter(rename, tokens);
  const int newAt = NextNonBlankAfter(to, tokens);
  if (nameAt < 0 || !TokenIs(tokens, rename, "RENAME") || !TokenIs(tokens, to, "TO") || newAt < 0 ||
      NextNonBlankAfter(newAt, tokens) >= 0)
    return false;
  std::string schema, name;
  SplitObjectName(tokens[nameAt], schema, name);
  if (schema.empty()) schema = searchPathSchema_;
  for (TVELNamedObject* object : *Model) {
    auto* renamed = dynamic_cast<TVELDatabaseObject*>(object);
    if (renamed == nullptr || !(sequence ? dynamic_cast<TVELSequence*>(object) != nullptr
                                         : dynamic_cast<TVELView*>(object) != nullptr))
      continue;
    if (renamed->GetName() != name || (!schema.empty() && !renamed->Schema.empty() && !SameText(renamed->Schema, schema)))
      continue;
    renamed->SetName(NameOf(tokens[newAt]));
    if (auto* view = dynamic_cast<TVELView*>(renamed)) view->Code = WithViewRenamed(view->Code, ExpandStringRefs(tokens[newAt]));
    names_.reset();
    AddMessage(nullptr, TVELMessageKind::Info,
               Fmt("%s \"%s\" renamed to \"%s\".", sequence ? "Sequence" : "View", name, renamed->GetName()), nullptr);
    return true;
  }
  return false;
}

void TVELSQLParser::ReadGeneratorValue(std::string_view rest) {
  TStringList words;
  SplitString(std::string(TrimView(rest)), words, " ");
  std::erase_if(words, [](const std::string& word) { return word.empty(); });
  if (words.size() != 3 || !SameText(words[1], "TO")) {
    AddMessage(nullptr, TVELMessageKind::Warning, Fmt("not read: SET GENERATOR %s.", ExpandStringRefs(TrimView(rest))),
               nullptr);
    return;
  }
  const std::string name = NameOf(words[0]);
  TVELSequence* sequence = Model->FindSequence(name);
  int32_t value = 0;
  const std::string& text = words[2];
  const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (sequence == nullptr || error != std::errc() || end != text.data() + text.size()) {
    AddMessage(nullptr, TVELMessageKind::Warning,
               Fmt("not read: SET GENERATOR %s TO %s (%s).", name, text,
                   sequence == nullptr ? "no such generator" : "the model holds 32-bit start values"),
               nullptr);
    return;
  }
  // Firebird 3 starts a generator made START WITH n at the value n, as
  // SET GENERATOR ... TO n sets it.
  sequence->Seed = value;
  AddMessage(nullptr, TVELMessageKind::Info, Fmt("Generator \"%s\" starts at %d, the value SET GENERATOR gives it.",
                                                 sequence->GetName(), value),
             nullptr);
}

void TVELSQLParser::ReadSearchPath(std::string_view rest) {
  std::string list(TrimView(rest));
  if (list.starts_with('=')) list.erase(0, 1);
  else if (StartsWithText(list, "TO ")) list.erase(0, 3);
  list = ExpandStringRefs(TrimView(list));
  std::string first(TrimView(std::string_view(list).substr(0, list.find(','))));
  if (SameText(first, "DEFAULT")) first.clear();
  searchPathSchema_ = UnquoteIdentifier(FoldBareName(first));
  // "$user" stands for a schema of the user's name, which a script cannot
  // know; the target's default schema is where an object without one goes
  // anyway.
  if (searchPathSchema_ == "$user" || SameText(searchPathSchema_, "pg_catalog") ||
      (Model != nullptr && SameText(searchPathSchema_, Model->DatabaseSettings->defaultschema)))
    searchPathSchema_.clear();
  // The whole path, for the bodies read under it: they name objects of any
  // schema on it bare. pg_catalog and "$user" are on every path anyway; a
  // path of the default schema alone resolves as a script without one does.
  TStringList elements(1);
  bool quoted = false;
  for (const char c : list) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) elements.emplace_back();
    else elements.back() += c;
  }
  TStringList kept;
  for (std::string element : elements) {
    element = std::string(TrimView(element));
    const std::string unquoted = UnquoteIdentifier(element);
    // An empty path ('') lets only qualified names load: bodies read under
    // it resolve the same under any path.
    if (unquoted.empty() || SameText(element, "DEFAULT") || unquoted == "$user" || SameText(unquoted, "pg_catalog"))
      continue;
    kept.push_back(element);
  }
  searchPath_.clear();
  if (kept.size() == 1 && Model != nullptr && SameText(UnquoteIdentifier(FoldBareName(kept[0])),
                                                       Model->DatabaseSettings->defaultschema))
    kept.clear();
  if (!kept.empty()) searchPath_ = JoinStrings(kept, ", ");
}

std::string TVELSQLParser::SchemaFor(const std::string& schema, const std::string& name) const {
  if (!schema.empty()) return schema;
  if (!searchPathSchema_.empty()) return searchPathSchema_;
  const TVELDatabaseSettings* settings = Model != nullptr ? Model->DatabaseSettings.get() : nullptr;
  if (settings != nullptr && settings->enableschemas && name.find('.') != std::string::npos)
    return settings->defaultschema;
  return {};
}

void TVELSQLParser::NoteSearchPath(TVELNamedObject& object) const {
  if (!searchPath_.empty()) object.ExtraProps.SetValue("ep_searchpath", searchPath_);
}

void TVELSQLParser::WarnBlockDDL(const std::string& text) {
  const std::string_view head = TrimView(std::string_view(text).substr(0, 8));
  if (!StartsWithText(head, "DO") || (head.size() > 2 && std::isalnum(static_cast<unsigned char>(head[2])))) return;
  // The body's CREATE and ALTER statements, each kind and name once.
  TStringList tokens;
  SplitTokens(ExpandStringRefs(text), tokens);
  std::erase_if(tokens, [](const std::string& token) { return IsBlankToken(token); });
  TStringList made;
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (!SameText(tokens[i], "CREATE") && !SameText(tokens[i], "ALTER")) continue;
    std::size_t kind = i + 1;
    if (SameText(tokens[kind], "OR") && kind + 2 < tokens.size()) kind += 2;
    if (kind + 1 >= tokens.size() || !std::isalpha(static_cast<unsigned char>(tokens[kind][0]))) continue;
    std::string name = tokens[kind + 1];
    if (const std::size_t paren = name.find('('); paren != std::string::npos) name.resize(paren);
    const std::string entry = UpperCase(tokens[i]) + " " + UpperCase(tokens[kind]) + " " + name;
    if (std::find(made.begin(), made.end(), entry) == made.end()) made.push_back(entry);
  }
  if (made.empty()) return;
  AddMessage(nullptr, TVELMessageKind::Warning,
             Fmt("not executed: %s inside a DO block (control flow is not run).", JoinStrings(made, ", ")), nullptr);
}

void TVELSQLParser::WarnDynamicDDL(const std::string& text) {
  WarnBlockDDL(text);
  const bool immediate = FindTextFrom("IMMEDIATE", text, 1) != 0;
  if (!immediate && FindTextFrom("EXECUTESQL", text, 1) == 0) return;
  // Each literal of the statement that makes or changes an object.
  for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) {
    std::size_t end = at + 2;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == at + 2 || end >= text.size() || text[end] != '%') continue;
    const std::size_t entry = std::stoul(text.substr(at + 2, end - at - 2));
    if (entry >= StringsTable.size()) continue;
    TStringList words;
    SplitString(UpperCase(TrimView(std::string_view(StringsTable[entry]).substr(0, 200))), words, " ");
    std::erase_if(words, [](const std::string& word) { return word.empty(); });
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      if (words[i].find_first_not_of("'N") == std::string::npos) continue;
      const std::string first = words[i].substr(words[i].find_first_not_of("'N"));
      if (first != "CREATE" && first != "ALTER") break;
      std::size_t kind = i + 1;
      while (kind < words.size() && (words[kind] == "OR" || words[kind] == "REPLACE")) ++kind;
      if (kind >= words.size()) break;
      AddMessage(nullptr, TVELMessageKind::Warning,
                 Fmt("not executed: %s %s inside dynamic SQL (%s).", first, words[kind],
                     immediate ? "EXECUTE IMMEDIATE" : "sp_executesql"),
                 nullptr);
      break;
    }
  }
}

void TVELSQLParser::ParseStatement(const std::string& text) {
  TStringList& tokens = statementTokens_;
  tokens.clear();
  appliedTokens_.clear();
  anyApplied_ = false;
  statementApplied_ = false;
  WarnDynamicDDL(text);
  // What it reads there it applies, names, or counts as a kind not modelled.
  if (const int skipped = skippedCount_; SkipUnmodelled(text)) {
    if (skippedCount_ == skipped) MarkStatementApplied();
    return;
  }
  if (text.size() <= kLongStatement ? HoldsParsedWord(text)
                                    : FindTextFrom("CREATE", text, 1) != 0 || FindTextFrom("ALTER", text, 1) != 0)
    SplitTokens(text, tokens);
  appliedTokens_.assign(tokens.size(), 0);
  // Every parser below wants one of those words first.
  if (tokens.empty() || IsGrantOrRevoke(tokens)) return;
  // RECREATE drops the object of that name, if any, and makes it: read from
  // the top of a script, it makes the object as CREATE does.
  if (const int first = NextNonBlankAfter(-1, tokens); TokenIs(tokens, first, "RECREATE"))
    tokens[static_cast<std::size_t>(first)] = "CREATE";
  const unsigned words = ParsedWordsIn(tokens);
  auto has = [words](unsigned all) { return (words & all) == all; };
  auto hasAny = [words](unsigned any) { return (words & any) != 0; };
  // A table statement, or control flow around one (IF NOT EXISTS (...)
  // CREATE TABLE); a routine whose body makes a table is no table statement.
  const bool tableStatement =
      has(pwTable) && ClassifyStatement(tokens) == TVELObjectType::Entity && [&tokens] {
        const std::string created = CreatedKind(tokens);
        return created == "TABLE" || (created.empty() && !IsFirstToken("ALTER", tokens) && !IsFirstToken("CREATE", tokens));
      }();
  if (tableStatement) {
    ParseCreateTable(tokens);
    return;
  }
  if (TargetIsMySQL() && IsFirstToken("RENAME", tokens)) {
    ParseRenameTable(tokens);
    return;
  }
  // A routine's, trigger's or event's body runs when it is called, not when
  // the script is loaded: the statements inside change nothing of the model.
  if (const std::string created = CreatedKind(tokens);
      created == "PROCEDURE" || created == "FUNCTION" || created == "TRIGGER" || created == "EVENT") {
    if (created == "EVENT") {
      ++skipped_["CREATE EVENT"];
      ++skippedCount_;
    } else if (created == "TRIGGER") {
      if (!OptionOff("RevEngTriggers")) ParseCreateTrigger(tokens);
    } else if (!OptionOff("RevEngProcedures")) {
      ParseCreateProcedure(tokens);
    }
    return;
  }
  // Each parser runs only when the statement holds the words it looks for
  // first, in the order they always ran; two of them may still both act.
  if (hasAny(pwComment | pwLabel | pwExec | pwExecute)) {
    ParseComment(tokens, text);
    // COMMENT ON INDEX names an index it makes none of.
    if (IsFirstToken("COMMENT", tokens)) return;
  }
  if (has(pwCreate | pwRule)) ParseCreateRule(tokens);
  if (has(pwCreate | pwDefault)) {
    try {
      ParseCreateDefault(tokens);
    } catch (const std::exception& e) {
      AddMessage(nullptr, TVELMessageKind::Error, std::string("General error: ") + e.what(), nullptr);
    }
  }
  if (has(pwExec)) {
    ParseBindRule(tokens);
    ParseBindDefault(tokens);
  }
  if (has(pwCreate) && hasAny(pwDomain | pwType)) ParseCreateDomain(tokens);
  if (has(pwAlter | pwDomain)) ParseAlterDomain(tokens);
  if (has(pwCreate) && !OptionOff("RevEngProcedures") && CreatedKind(tokens) == "AGGREGATE")
    KeepAsRoutine("aggregate", tokens);
  // A Firebird exception: the model has no kind for it, and the routines
  // that raise it need it made first, which their order by the names their
  // code holds gives.
  if (has(pwCreate) && !OptionOff("RevEngProcedures") && CreatedKind(tokens) == "EXCEPTION")
    KeepAsRoutine("exception", tokens);
  if (has(pwCreate) && !OptionOff("RevEngProcedures") && CreatedKind(tokens) == "PACKAGE") KeepPackage(tokens);
  if (hasAny(pwExec | pwExecute)) ParseAddType(tokens);
  if (hasAny(pwIndex | pwKey | pwFulltext)) ParseCreateIndex(nullptr, tokens);
  if (hasAny(pwProcedure | pwFunction) && hasAny(pwCreate | pwAlter) && !OptionOff("RevEngProcedures"))
    ParseCreateProcedure(tokens);
  if (has(pwCreate | pwAs | pwView)) ParseCreateView(tokens);
  if (has(pwCreate) && hasAny(pwSequence | pwGenerator)) ParseCreateSequence(tokens);
  if (has(pwAlter | pwTable)) ParseAlterTable(tokens);
  if (has(pwCreate | pwTrigger) && !OptionOff("RevEngTriggers")) ParseCreateTrigger(tokens);
}

void TVELSQLParser::LinkSequences() {
  // The model's objects by qualified name, the first of each name, as the
  // model's own search finds them: made once, when a column first names a
  // sequence, instead of a search through the model for every such column.
  // Linking changes no names, so the map stays right.
  std::unordered_map<std::string, TVELNamedObject*> byQualifiedName;
  bool mapped = false;
  auto findSequence = [&](std::string_view name) -> TVELSequence* {
    if (!mapped) {
      mapped = true;
      for (TVELNamedObject* object : *Model)
        if (const auto* dbObject = dynamic_cast<const TVELDatabaseObject*>(object))
          byQualifiedName.try_emplace(FoldedText(dbObject->GetNonQuotedQualifiedName()), object);
    }
    const auto it = byQualifiedName.find(FoldedText(StripNameQuotes(name)));
    return it == byQualifiedName.end() ? nullptr : dynamic_cast<TVELSequence*>(it->second);
  };
  for (TVELNamedObject* object : *Model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELAttribute* attribute : entity->Attributes) {
      if (attribute->GetSequenceNameFromScript().empty()) continue;
      TVELSequence* sequence = findSequence(attribute->GetSequenceNameFromScript());
      if (sequence == nullptr) continue;
      attribute->SetSequenceID(sequence->ID);
      attribute->AutoNum = true;
      AddMessage(nullptr, TVELMessageKind::Info,
                 Fmt("Sequence \"%s\" associated with attribute \"%s\".", attribute->GetSequenceNameFromScript(),
                     attribute->GetName()),
                 nullptr);
    }
  }
}

void TVELSQLParser::RetryDeferredForeignKeys() {
  for (const TDeferredForeignKey& deferred : DeferredForeignKeys) {
    auto* entity = dynamic_cast<TVELEntity*>(Model->FindByQualifiedName(deferred.ChildName));
    if (entity == nullptr) continue;
    // An inline REFERENCES keeps its column, or the retry would find no child
    // column and report a count mismatch.
    TVELAttribute* attribute = nullptr;
    if (!deferred.AttributeName.empty()) {
      attribute = dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(deferred.AttributeName));
      if (attribute == nullptr) continue;
    }
    ParseForeignKey(*entity, attribute, false, deferred.Tokens);
  }
}

void TVELSQLParser::ClearNullDefaults() {
  if (Model->DatabaseSettings->keepsnulldefaults) return;
  TVELObjectRefs attributes;
  Model->GetAllAttributes(attributes);
  for (TVELNamedObject* object : attributes) {
    auto* attribute = static_cast<TVELAttribute*>(object);
    if (SameText(attribute->GetDefaultValue(), "NULL")) attribute->SetDefaultValue("");
  }
}
