#include "generation/zTemplateFiller.h"

#include <string>
#include <string_view>
#include <utility>

#include "generation/zPartitions.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "sqltext/zDialectText.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zDDLUtils.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zQuoting.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

// A fill works on marked text (utils/zMarkedText.h): the template's bytes are
// template, every model value goes in as value bytes. Placeholders, group
// braces, "<#", "#>" and "#13#10" are looked for in template bytes only, so a
// value is never read again by the steps after its insertion: a comment
// "Copy of %tablename% rows", a default '#13#10' or a check with "%notnull%"
// in a literal reach the script as written. Nested fills hand over marked
// text, so their values stay inert in the outer fill too.
using TText = TMarkedText;

TText Val(std::string_view value) { return TMarkedText::Value(value); }
TText Tpl(std::string_view text) { return TMarkedText::Template(text); }

bool Has(const TText& text, std::string_view placeholder) {
  return text.FindTemplateWord(placeholder) != std::string::npos;
}

bool HasAny(const TText& text, std::initializer_list<std::string_view> placeholders) {
  for (std::string_view p : placeholders)
    if (Has(text, p)) return true;
  return false;
}

// Code of views, procedures, rules and triggers is a template of its own: the
// user writes placeholders into it ("CREATE TRIGGER %triggername%"), its
// braces take part in the groups and "#13#10" is a line break. Only "<#" and
// "#>" stay as written, since in code they are operators (PostgreSQL's #>),
// never escapes.
TText CodeText(std::string_view code) {
  TText out;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (i + 1 < code.size() && ((code[i] == '<' && code[i + 1] == '#') || (code[i] == '#' && code[i + 1] == '>'))) {
      out.AppendValue(code.substr(i, 2));
      ++i;
      continue;
    }
    out.AppendTemplate(code[i]);
  }
  return out;
}

// A comment literal stays on one line.
TText CommentValue(std::string_view literal) { return Val(ReplaceAllIgnoringCase(literal, "\r\n", " ")); }

// Everything of a text, template bytes included, as one value.
TText AsValue(TText text) {
  text.isValue.assign(text.size(), '\1');
  return text;
}

// The group around the first replacement, at first: its braces go, and the
// whole group with them when the value is empty. Only template braces count.
void SettleGroup(TText& out, std::size_t first, bool emptyValue) {
  std::size_t open = std::string::npos;
  for (std::size_t i = first; i-- > 0;) {
    if (!out.IsTemplate(i)) continue;
    if (out.text[i] == '}') break;
    if (out.text[i] == '{') {
      open = i;
      break;
    }
  }
  std::size_t close = std::string::npos;
  for (std::size_t i = first; i < out.size(); ++i) {
    if (!out.IsTemplate(i)) continue;
    if (out.text[i] == '{') break;
    if (out.text[i] == '}') {
      close = i;
      break;
    }
  }
  if (open != std::string::npos && close != std::string::npos) {
    if (emptyValue) {
      out.Erase(open, close - open + 1);
    } else {
      out.Erase(close, 1);
      out.Erase(open, 1);
    }
  }
}

// The single replacement step on marked text.
TText Replace(const TText& text, std::string_view placeholder, const TText& value) {
  std::size_t first = std::string::npos;
  TText out = text.ReplaceTemplateWord(placeholder, value, &first);
  if (first != std::string::npos) SettleGroup(out, first, value.empty());
  return out;
}

TText R(const TText& text, std::string_view placeholder, const TText& value) {
  return Replace(text, placeholder, value);
}

TText R(const TText& text, std::string_view placeholder, const char* value) {
  return Replace(text, placeholder, Val(value));
}

TText R(const TText& text, std::string_view placeholder, const std::string& value) {
  return Replace(text, placeholder, Val(value));
}

// The same step on a text in place: most placeholders are absent from a
// given template, and those leave the text as it is; the others are written
// over where they stand, so a column's fill of some forty steps does not
// copy its text at each. The search goes on after each inserted value, as
// the copying step never reads a value again.
void ReplaceIn(TText& text, std::string_view placeholder, std::string_view value, const std::string* marks) {
  std::size_t at = text.FindTemplateWord(placeholder);
  if (at == std::string::npos) return;
  const std::size_t first = at;
  while (at != std::string::npos) {
    text.text.replace(at, placeholder.size(), value);
    if (marks != nullptr) text.isValue.replace(at, placeholder.size(), *marks);
    else text.isValue.replace(at, placeholder.size(), value.size(), '\1');
    at = text.FindTemplateWord(placeholder, at + value.size());
  }
  SettleGroup(text, first, value.empty());
}

void ReplaceIn(TText& text, std::string_view placeholder, const TText& value) {
  ReplaceIn(text, placeholder, value.text, &value.isValue);
}

void ReplaceIn(TText& text, std::string_view placeholder, std::string_view value) {
  ReplaceIn(text, placeholder, value, nullptr);
}

// Each code is looked for before the text is copied: a column's text holds
// none of them, and the table's text holding all its columns is decoded again.
TText Decode(TText text) {
  if (text.FindTemplateWord("#13#10") != std::string::npos) text = text.ReplaceTemplateWord("#13#10", Tpl("\r\n"));
  if (text.FindTemplateWord("<#") != std::string::npos) text = text.ReplaceTemplateWord("<#", Tpl("{"));
  if (text.FindTemplateWord("#>") != std::string::npos) text = text.ReplaceTemplateWord("#>", Tpl("}"));
  return text;
}

// A value the template places inside one of its own string literals
// ("N'%tablename%'", "'%constraintcolumn% IS NOT NULL'") is text of that
// literal: its quote characters are written twice, or a name holding one
// would end the literal early and the rest would run as SQL. The literals
// are found in template bytes only, past comments; the doubled characters
// become template bytes, so a nested fill finished again inside an outer one
// reads them as the escaped pairs they are and doubles nothing twice.
TText EscapeValuesInLiterals(TText text, const TVELDatabaseSettings* settings) {
  if (settings == nullptr) return text;
  const std::string doubled = LiteralEscapedChars(*settings);
  const char quote = doubled.front();
  const bool backslash = doubled.find('\\') != std::string::npos;
  const std::size_t n = text.size();
  // Without a literal opened by the template nothing is doubled: most filled
  // statements have none, and copying them byte by byte is a large share of a
  // whole create script's time.
  bool opensLiteral = false;
  for (std::size_t at = text.text.find(quote); at != std::string::npos; at = text.text.find(quote, at + 1))
    if (text.IsTemplate(at)) {
      opensLiteral = true;
      break;
    }
  if (!opensLiteral) return text;
  const auto templateAt = [&](std::size_t i, char c) { return i < n && text.IsTemplate(i) && text.text[i] == c; };
  TText out;
  bool inLiteral = false;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text.text[i];
    if (!text.IsTemplate(i)) {
      if (inLiteral && doubled.find(c) != std::string::npos) {
        out.AppendTemplate(c);
        out.AppendTemplate(c);
      } else {
        out.Append(text, i, i + 1);
      }
      continue;
    }
    std::size_t end = i + 1;
    if (inLiteral) {
      if ((c == quote && templateAt(i + 1, quote)) || (backslash && c == '\\' && i + 1 < n)) end = i + 2;
      else if (c == quote) inLiteral = false;
    } else if (c == quote) {
      inLiteral = true;
    } else if (c == '-' && templateAt(i + 1, '-')) {
      while (end < n && text.text[end] != '\n') ++end;
    } else if (c == '/' && templateAt(i + 1, '*')) {
      const std::size_t close = text.text.find("*/", i + 2);
      end = close == std::string::npos ? n : close + 2;
    }
    out.Append(text, i, end);
    i = end - 1;
  }
  return out;
}

TText DisabledMarker(const TText& templ, bool honour) {
  if (templ.empty() || !templ.IsTemplate(0) || templ.text.front() != '*') return templ;
  if (honour) return {};
  TText out;
  out.Append(templ, 1, templ.size());
  return out;
}

// The forms of an object's name, each worked out only when a template
// asks for it: most templates name a table once or not at all.
class TNameForms {
public:
  explicit TNameForms(const TVELDatabaseObject* object = nullptr) : object_(object) {}
  std::string QuotedQualified() const { return object_ ? object_->GetQuotedQualifiedName() : std::string(); }
  // A script's non-quoted forms keep an apostrophe: the templates place them
  // inside literals (N'%nonquotedsimpletablename%') and quoted names.
  std::string NonQuotedQualified() const {
    return object_ ? StripScriptNameQuotes(object_->GetQualifiedName()) : std::string();
  }
  std::string QuotedSimple() const { return object_ ? object_->GetQuotedName() : std::string(); }
  std::string NonQuotedSimple() const { return object_ ? StripScriptNameQuotes(object_->GetName()) : std::string(); }
  std::string NonFixed() const { return object_ ? object_->GetName() : std::string(); }
  // The name without delimiters where the target reads it back so: what an
  // import keeps of a header that wrote the name bare.
  std::string QuotedIfNeeded() const {
    if (object_ == nullptr) return {};
    const TVELDatabaseSettings* settings = object_->GetDatabaseSettings();
    return settings ? settings->QuoteDDLNameWhereNeeded(object_->GetName()) : object_->GetName();
  }

private:
  const TVELDatabaseObject* object_;
};

TNameForms NameForms(const TVELDatabaseObject* object) { return TNameForms(object); }

// The forms of a kind in their fixed order: quoted qualified, non-quoted
// qualified, quoted simple, non-quoted simple, quoted if needed, plain.
TText ReplaceNameForms(TText text, std::string_view kind, const TNameForms& forms, std::string_view prefix = "") {
  const std::string k(kind);
  // Every form ends in "<kind>name%".
  if (text.FindTemplateWord(k + "name%") == std::string::npos) return text;
  const std::string p(prefix);
  auto put = [&](const std::string& placeholder, std::string (TNameForms::*form)() const) {
    if (Has(text, placeholder)) ReplaceIn(text, placeholder, (forms.*form)());
  };
  put("%" + p + "quotedqualified" + k + "name%", &TNameForms::QuotedQualified);
  put("%" + p + "nonquotedqualified" + k + "name%", &TNameForms::NonQuotedQualified);
  put("%" + p + "quotedsimple" + k + "name%", &TNameForms::QuotedSimple);
  put("%" + p + "nonquotedsimple" + k + "name%", &TNameForms::NonQuotedSimple);
  put("%" + p + "quotedifneeded" + k + "name%", &TNameForms::QuotedIfNeeded);
  put("%" + p + k + "name%", &TNameForms::QuotedQualified);
  return text;
}

TText ReplaceSchema(TText text, const TVELEntity* table, bool mssqlFirst) {
  const std::string schema = table ? table->Schema : std::string();
  if (!schema.empty()) {
    if (mssqlFirst) {
      ReplaceIn(text, "%mssqltableschema%", schema);
      return R(text, "%tableschema%", schema);
    }
    ReplaceIn(text, "%tableschema%", schema);
    return R(text, "%mssqltableschema%", schema);
  }
  ReplaceIn(text, "%mssqltableschema%", "dbo");
  return R(text, "%tableschema%", "");
}

// The text strictly between the first "(" and the first ")" of the code;
// empty when the code lacks either (a placeholder left standing is never
// valid SQL).
std::string CodeParameters(std::string_view code) {
  const std::size_t open = code.find('(');
  const std::size_t close = code.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return "";
  return std::string(code.substr(open + 1, close - open - 1));
}

bool JoinsWord(char c) {
  return c == '"' || c == '\'' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

// Each stand-alone word VALUE (any case) outside quoted literals and
// bracketed names, and not already a variable ("@value"), becomes "@value".
std::string MakeRuleVariable(std::string_view check) {
  std::string out;
  std::size_t i = 0;
  const std::size_t n = check.size();
  while (i < n) {
    const char c = check[i];
    if (c == '\'' || c == '[') {
      const char close = c == '\'' ? '\'' : ']';
      std::size_t end = i + 1;
      while (end < n) {
        if (check[end] == close) {
          if (close == '\'' && end + 1 < n && check[end + 1] == '\'') {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      end = end < n ? end + 1 : n;
      out.append(check.substr(i, end - i));
      i = end;
      continue;
    }
    if (i + 5 <= n && SameText(check.substr(i, 5), "VALUE")) {
      const bool before = i > 0 && (JoinsWord(check[i - 1]) || check[i - 1] == '@');
      const bool after = i + 5 < n && JoinsWord(check[i + 5]);
      if (!before && !after) {
        out += "@value";
        i += 5;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

// A function's drop statement differs from a procedure's; the code tells
// which it is.
bool CodeCreatesFunction(std::string_view code) {
  if (UpperCase(code).find("CREATE FUNCTION %") != std::string::npos) return true;
  TStringList tokens;
  SplitTokens(code, tokens);
  int at = FindToken("REPLACE", 0, tokens);
  if (at < 0) at = FindToken("CREATE", 0, tokens);
  return at >= 0 && SameText(NextTokenText(at, tokens), "FUNCTION");
}

bool CodeCreatesAggregate(std::string_view code) {
  TStringList tokens;
  SplitTokens(code, tokens);
  const int at = FindToken("CREATE", 0, tokens);
  return at >= 0 && SameText(NextTokenText(at, tokens), "AGGREGATE");
}

// A materialized view is dropped and commented on as one: the server
// refuses DROP VIEW and COMMENT ON VIEW for it.
bool CodeCreatesMaterializedView(std::string_view code) {
  TStringList tokens;
  SplitTokens(code, tokens);
  const int at = FindToken("CREATE", 0, tokens);
  return at >= 0 && SameText(NextTokenText(at, tokens), "MATERIALIZED");
}

// The kind of object a routine's code makes where it is no routine at all
// (a Firebird exception, an Oracle or PostgreSQL type, a Firebird or Oracle
// package with its body, a text search configuration or a rule kept as a
// routine): its drop statement names that
// kind. Empty for a routine.
std::string CodeCreatesOtherKind(std::string_view code) {
  TStringList tokens;
  SplitTokens(code, tokens);
  const int at = FindToken("CREATE", 0, tokens);
  if (at < 0) return {};
  int kind = NextNonBlankAfter(at, tokens);
  if (kind >= 0 && SameText(tokens[static_cast<std::size_t>(kind)], "OR"))
    kind = NextNonBlankAfter(NextNonBlankAfter(kind, tokens), tokens);
  if (kind < 0) return {};
  const std::string& word = tokens[static_cast<std::size_t>(kind)];
  if (SameText(word, "TEXT")) return "TEXT SEARCH CONFIGURATION";
  for (const char* other : {"EXCEPTION", "TYPE", "RULE", "PACKAGE"})
    if (SameText(word, other)) return other;
  return {};
}

// Scans a routine's code as its server reads it: literals, quoted names and
// comments are stepped over whole.
class TCodeScanner {
public:
  explicit TCodeScanner(std::string_view code) : code_(code) {}
  bool AtEnd() const { return at_ >= code_.size(); }
  std::size_t At() const { return at_; }
  char Peek() const { return AtEnd() ? '\0' : code_[at_]; }

  void SkipSpace() {
    while (!AtEnd()) {
      if (IsSpace(code_[at_])) {
        ++at_;
      } else if (code_.substr(at_, 2) == "--") {
        while (!AtEnd() && code_[at_] != '\n') ++at_;
      } else if (code_.substr(at_, 2) == "/*") {
        const std::size_t close = code_.find("*/", at_ + 2);
        at_ = close == std::string_view::npos ? code_.size() : close + 2;
      } else {
        return;
      }
    }
  }
  // One word, quoted name or literal, or one other character.
  std::string_view Next() {
    SkipSpace();
    const std::size_t start = at_;
    if (AtEnd()) return {};
    const char c = code_[at_];
    if (c == '\'' || c == '"') {
      ++at_;
      while (!AtEnd()) {
        if (code_[at_] == c && at_ + 1 < code_.size() && code_[at_ + 1] == c) {
          at_ += 2;
        } else if (code_[at_++] == c) {
          break;
        }
      }
    } else if (WordChar(c)) {
      while (!AtEnd() && WordChar(code_[at_])) ++at_;
    } else {
      ++at_;
    }
    return code_.substr(start, at_ - start);
  }

private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
  static bool WordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '%' || static_cast<unsigned char>(c) >= 0x80;
  }
  std::string_view code_;
  std::size_t at_ = 0;
};

// "name ON table" of a rule's code (CREATE [OR REPLACE] RULE name AS ON
// event TO table ...), as DROP RULE names it; empty when the code reads
// otherwise.
std::string RuleDropTarget(std::string_view code) {
  TCodeScanner scan(code);
  if (!SameText(scan.Next(), "CREATE")) return "";
  std::string_view word = scan.Next();
  if (SameText(word, "OR")) {
    scan.Next();
    word = scan.Next();
  }
  if (!SameText(word, "RULE")) return "";
  const std::string name(scan.Next());
  if (!SameText(scan.Next(), "AS") || !SameText(scan.Next(), "ON")) return "";
  scan.Next();  // the event
  if (!SameText(scan.Next(), "TO")) return "";
  std::string table(scan.Next());
  for (scan.SkipSpace(); scan.Peek() == '.'; scan.SkipSpace()) table += std::string(scan.Next()) + std::string(scan.Next());
  return name.empty() || table.empty() ? "" : name + " ON " + table;
}

// The argument list a DROP FUNCTION, PROCEDURE or AGGREGATE names the routine
// by, read from the code the create road writes: each argument as written
// without its default, in parentheses, so an overloaded name drops the one
// routine. An aggregate in the old form names its BASETYPE. Empty when the
// code holds no list to read.
std::string CodeSignature(std::string_view code) {
  TCodeScanner scan(code);
  std::string_view word = scan.Next();
  if (!SameText(word, "CREATE")) return "";
  word = scan.Next();
  if (SameText(word, "OR")) {
    scan.Next();  // REPLACE
    word = scan.Next();
  }
  const bool aggregate = SameText(word, "AGGREGATE");
  if (!aggregate && !SameText(word, "FUNCTION") && !SameText(word, "PROCEDURE")) return "";
  // The name, qualified or not.
  for (word = scan.Next(); scan.Peek() == '.'; word = scan.Next()) scan.Next();
  scan.SkipSpace();
  if (scan.Peek() != '(') return "";
  scan.Next();
  // Each argument as written up to its default, and what follows that.
  struct TArgument {
    std::string Kept, Value;
    bool Cut = false;
  };
  std::vector<TArgument> arguments(1);
  int depth = 0;
  for (;;) {
    if (scan.AtEnd()) return "";
    scan.SkipSpace();
    const bool spaced = scan.At() > 0 && (code[scan.At() - 1] == ' ' || code[scan.At() - 1] == '\n' ||
                                          code[scan.At() - 1] == '\t' || code[scan.At() - 1] == '\r');
    word = scan.Next();
    if (word == "(") ++depth;
    if (word == ")" && depth-- == 0) break;
    TArgument& argument = arguments.back();
    if (word == "," && depth == 0) {
      arguments.emplace_back();
      continue;
    }
    if (depth == 0 && !argument.Cut && (SameText(word, "DEFAULT") || word == "=")) {
      argument.Cut = true;
      continue;
    }
    std::string& text = argument.Cut ? argument.Value : argument.Kept;
    if (!text.empty() && spaced) text += ' ';
    text += word;
  }
  // An aggregate of the old form lists its options where the arguments
  // stand; its one argument is the BASETYPE option's.
  if (aggregate && arguments.front().Cut) {
    for (const TArgument& argument : arguments) {
      if (!SameText(argument.Kept, "BASETYPE")) continue;
      std::string type = argument.Value;
      if (type.size() >= 2 && type.front() == '\'' && type.back() == '\'') type = type.substr(1, type.size() - 2);
      return type.empty() || SameText(type, "ANY") ? "(*)" : "(" + type + ")";
    }
    return "(*)";
  }
  std::string out;
  for (const TArgument& argument : arguments) {
    if (argument.Kept.empty()) continue;
    out += (out.empty() ? "" : ", ") + argument.Kept;
  }
  return "(" + out + ")";
}

std::string SequenceCache(const TVELSequence& sequence) {
  if (sequence.CacheCode.empty()) return "";
  if (SameText(sequence.CacheCode, "NOCACHE")) return sequence.CacheCode;
  return sequence.CacheCode + " " + sequence.Cache;
}

bool ReadsAs(std::string_view value, std::string_view word) {
  const std::string_view trimmed = TrimView(value);
  return trimmed.empty() || SameText(trimmed, word);
}

// A column's type as a script writes it. An identity the database numbers
// always (ep_identitykind ALWAYS) keeps that kind where the target's type
// says which kind it makes; otherwise it would take the values inserts give.
// Its sequence's other options (ep_identityoptions) go where the type
// writes them.
std::string ScriptDataType(const TVELAttribute& column) {
  const TVELDataType& type = *column.DataType;
  const TSLDatatypes* list = type.GetDataTypes();
  const bool always = SameText(column.ExtraProps.GetValue("ep_identitykind"), "ALWAYS");
  const std::string options = column.ExtraProps.GetValue("ep_identityoptions");
  if (!type.AutoNumber || list == nullptr || (!always && options.empty())) return column.GetScriptDataType();
  TTypeValues values = type.GetTypeValues();
  values.IdentityAlways = always;
  values.IdentityOptions = options;
  const TVELDomain* domain = column.GetDomain();
  if (domain == nullptr) return list->GetPhysicalDataType(true, type.DataType, values);
  return domain->GetQuotedQualifiedName() + list->GetPhysicalAutoNumber(true, type.DataType, values);
}

}  // namespace

// ---- free functions

std::string DeleteRuleText(TVELReferentialAction action) {
  switch (action) {
    case TVELReferentialAction::Restrict: return "ON DELETE RESTRICT";
    case TVELReferentialAction::Cascade: return "ON DELETE CASCADE";
    case TVELReferentialAction::SetNull: return "ON DELETE SET NULL";
    case TVELReferentialAction::SetDefault: return "ON DELETE SET DEFAULT";
    default: return "";
  }
}

std::string UpdateRuleText(TVELReferentialAction action) {
  switch (action) {
    case TVELReferentialAction::Restrict: return "ON UPDATE RESTRICT";
    case TVELReferentialAction::Cascade: return "ON UPDATE CASCADE";
    case TVELReferentialAction::SetNull: return "ON UPDATE SET NULL";
    case TVELReferentialAction::SetDefault: return "ON UPDATE SET DEFAULT";
    default: return "";
  }
}

std::string ReplaceTemplatePlaceholder(std::string_view text, std::string_view placeholder, std::string_view value) {
  return Replace(Tpl(text), placeholder, Val(value)).text;
}

// ---- the template language

std::string TVELTemplateFiller::ApplyDisabledMarker(std::string_view templ) const {
  return DisabledMarker(Tpl(templ), HonourDisabled).text;
}

std::string TVELTemplateFiller::DecodeTemplate(std::string_view text) { return Decode(Tpl(text)).text; }

std::string TVELTemplateFiller::EscapeBraces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c == '{') out += "<#";
    else if (c == '}') out += "#>";
    else out += c;
  return out;
}

std::string TVELTemplateFiller::EscapeCommentText(std::string_view text) {
  return EscapeBraces(ReplaceAllIgnoringCase(text, "\r\n", " "));
}

TMarkedText TVELTemplateFiller::Finish(const TMarkedText& text) const {
  TText t = text;
  ReplaceIn(t, "%terminator%", Tpl(Settings ? Settings->TERMINATOR : std::string()));
  return EscapeValuesInLiterals(Decode(std::move(t)), Settings);
}

TMarkedText TVELTemplateFiller::CommentLiteral(std::string_view comment) const {
  if (comment.empty()) return {};
  return CommentValue(Settings ? QuoteSQLText(*Settings, comment) : std::string(comment));
}

std::string TVELTemplateFiller::QuoteSchema(std::string_view schema) const {
  if (schema.empty() || Settings == nullptr) return std::string(schema);
  return Settings->DELIMITERDDLBEGIN + std::string(schema) + Settings->DELIMITERDDLEND;
}

namespace {

// A column is never qualified, so a dot in its name ("a.b") is part of the
// one name and must not split it into two.
std::string QuotedColumnName(const TVELDatabaseObject* column) {
  if (column == nullptr) return {};
  const std::string name = column->GetName();
  const TVELDatabaseSettings* s = column->GetDatabaseSettings();
  if (s == nullptr || name.empty()) return name;
  if (s->foldsunquotednames) {
    // An index's column is spelt as its table's column is.
    const auto* indexColumn = dynamic_cast<const TVELIndexColumn*>(column);
    const TVELAttribute* attribute = indexColumn ? indexColumn->GetAttribute() : nullptr;
    if (WritesNameBare(attribute != nullptr ? *attribute : *column)) return name;
  }
  return QuoteScriptNamePart(name, s->DELIMITERDDLBEGIN, s->DELIMITERDDLEND);
}

}  // namespace

// ---- tables

std::string TVELTemplateFiller::FillTable(TVELEntity& table, std::string_view templ) {
  return TableText(table, Tpl(templ)).text;
}

TMarkedText TVELTemplateFiller::TableText(TVELEntity& table, const TMarkedText& templ) {
  TText t = DisabledMarker(templ, HonourDisabled);
  if (Has(t, "%tablecomment%")) {
    table.CommentState = 2;
    ReplaceIn(t, "%tablecomment%", CommentLiteral(TrimView(table.Comment)));
  }
  const TNameForms names = NameForms(&table);
  t = ReplaceNameForms(t, "table", names);
  ReplaceIn(t, "%tablename_nonfixed%", names.NonFixed());
  if (OldModel != nullptr &&
      HasAny(t, {"%oldquotedqualifiedtablename%", "%oldnonquotedqualifiedtablename%", "%oldquotedsimpletablename%",
                 "%oldnonquotedsimpletablename%", "%oldtablename%", "%oldtablename_nonfixed%"})) {
    const TNameForms old = NameForms(dynamic_cast<TVELEntity*>(OldModel->FindMatching(&table)));
    t = ReplaceNameForms(t, "table", old, "old");
    ReplaceIn(t, "%oldtablename_nonfixed%", old.NonFixed());
  }
  t = ReplaceSchema(t, &table, false);
  if (Has(t, "%tablecolumns%")) {
    const TText columns = TableColumnsText(table);
    // A child whose every column is its parents' has an empty list: what
    // follows the list must not open with the comma that would part them.
    if (columns.empty()) t = t.ReplaceTemplateWord("%tablecolumns%{,", Tpl("%tablecolumns%{"));
    ReplaceIn(t, "%tablecolumns%", columns);
  }
  if (Has(t, "%temptablecolumns%")) ReplaceIn(t, "%temptablecolumns%", TempTableColumnsText(table));
  if (!table.PKConstraint->IsDefined())
    ReplaceIn(t, "%pkconstraint%", "");
  else if (Has(t, "%pkconstraint%"))
    ReplaceIn(t, "%pkconstraint%",
          EmitConstraintText(*table.PKConstraint, Tpl(Settings ? Settings->SQLCreatePKConstraint : "")));
  if (Has(t, "%tableconstraints%")) ReplaceIn(t, "%tableconstraints%", TableConstraintsText(table));
  if (Has(t, "%autonumberkeys%")) ReplaceIn(t, "%autonumberkeys%", AutoNumberKeysText(table));
  ReplaceIn(t, "%tableabbreviation%", table.Abbreviation);
  // Partitioning clauses are kept as the script or catalogue wrote them.
  ReplaceIn(t, "%partitionby%",
            Settings ? WrittenPartitionBy(table, *Settings) : table.ExtraProps.GetValue("ep_partitionby"));
  ReplaceIn(t, "%partitionof%", table.ExtraProps.GetValue("ep_partitionof"));
  ReplaceIn(t, "%partitionbound%", table.ExtraProps.GetValue("ep_partitionbound"));
  ReplaceIn(t, "%virtualtable%", table.ExtraProps.GetValue("ep_virtualtable"));
  // A global temporary table's words and its ON COMMIT action.
  const std::string temporary = table.ExtraProps.GetValue("ep_temporary");
  ReplaceIn(t, "%temporary%", temporary);
  ReplaceIn(t, "%oncommit%", temporary.empty() ? std::string() : table.ExtraProps.GetValue("ep_oncommit"));
  // The user's own scripts: only the table names in them are filled.
  ReplaceIn(t, "%tableoptions%", AsValue(TableNamesText(table, Tpl(table.TableOptions))));
  ReplaceIn(t, "%begintablescript%", AsValue(TableNamesText(table, Tpl(table.BeginTableScript))));
  ReplaceIn(t, "%endtablescript%", AsValue(TableNamesText(table, Tpl(table.EndTableScript))));
  return Finish(t);
}

std::string TVELTemplateFiller::FillTableNames(const TVELEntity& table, std::string_view text) {
  return TableNamesText(table, Tpl(text)).text;
}

TMarkedText TVELTemplateFiller::TableNamesText(const TVELEntity& table, const TMarkedText& text) {
  const TNameForms names = NameForms(&table);
  const TText t = ReplaceNameForms(text, "table", names);
  return R(t, "%tablename_nonfixed%", names.NonFixed());
}

std::string TVELTemplateFiller::FillTableColumns(TVELEntity& table) { return TableColumnsText(table).text; }

TMarkedText TVELTemplateFiller::TableColumnsText(TVELEntity& table) {
  const TText templ = Tpl(Settings ? Settings->SQLCreateColumn : std::string());
  TText out;
  bool first = true;
  for (int i = 0; i < table.Attributes.Count(); ++i) {
    TVELAttribute& column = *table.GetAttribute(i);
    if (const TInheritedColumn inherited = InheritedColumn(column); !WritesInheritedColumns && inherited.Column) {
      if (inherited.Default) column.DefaultConstraint->GenerationState = 2;
      if (TVELConstraint* made = column.NotNullConstraint.Made(); made != nullptr && inherited.NotNull)
        made->GenerationState = 2;
      continue;
    }
    if (!first) out.AppendTemplate(',');
    out.Append(ColumnText(column, templ));
    first = false;
  }
  return out;
}

std::string TVELTemplateFiller::FillTempTableColumns(TVELEntity& table) { return TempTableColumnsText(table).text; }

TMarkedText TVELTemplateFiller::TempTableColumnsText(TVELEntity& table) {
  const TText templ = Tpl(Settings ? Settings->SQLCreateTempTableColumn : std::string());
  TText out;
  for (int i = 0; i < table.Attributes.Count(); ++i) {
    out.Append(ColumnText(*table.GetAttribute(i), templ));
    out.AppendTemplate(',');
  }
  return DropLast(out);
}

std::string TVELTemplateFiller::FillTableConstraints(TVELEntity& table) { return TableConstraintsText(table).text; }

TMarkedText TVELTemplateFiller::TableConstraintsText(TVELEntity& table) {
  TText out;
  for (int i = 0; i < table.TableConstraints.Count(); ++i) {
    TVELConstraint& constraint = *table.GetTableConstraint(i);
    if (OnlySelected && !constraint.Selected) continue;
    std::string templ;
    if (Settings && constraint.Kind == TVELConstraintKind::Check) templ = Settings->SQLCreateCheckConstraint;
    else if (Settings && constraint.Kind == TVELConstraintKind::Unique) templ = Settings->SQLCreateUniqueConstraint;
    if (templ.empty()) continue;
    out.Append(EmitConstraintText(constraint, Tpl(templ)));
    out.AppendTemplate(',');
    constraint.GenerationState = 2;
  }
  const std::string fkTemplate = Settings ? Settings->SQLCreateFKConstraint : std::string();
  if (!fkTemplate.empty()) {
    for (TVELConstraint* foreignKey : table.GetFKConstraints()) {
      TVELConstraint& constraint = *foreignKey;
      if (OnlySelected && !constraint.Selected) continue;
      out.Append(EmitConstraintText(constraint, Tpl(fkTemplate)));
      out.AppendTemplate(',');
      constraint.GenerationState = 2;
    }
  }
  return DropLast(out);
}

TMarkedText TVELTemplateFiller::AutoNumberKeysText(TVELEntity& table) {
  TText out;
  if (Settings == nullptr) return out;
  std::vector<TVELAttribute*> keyed;
  table.GetPKAttributesInKeyOrder(keyed);
  const TVELAttribute* pkFirst = keyed.empty() ? nullptr : keyed.front();
  for (int i = 0; i < table.Attributes.Count(); ++i) {
    const TVELAttribute& column = *table.GetAttribute(i);
    if (!column.DataType->AutoNumber || &column == pkFirst) continue;
    bool written = false;
    for (int k = 0; k < table.Indexes.Count() && !written; ++k) {
      TVELIndex& index = *table.GetIndex(k);
      if (index.GenerationState == 2 || index.Columns.Count() == 0 || Settings->SQLCreateTableIndex.empty() ||
          index.GetColumn(0)->GetAttribute() != &column)
        continue;
      out.Append(Tpl("\r\n  "));
      out.Append(IndexText(index, Tpl(Settings->SQLCreateTableIndex)));
      out.AppendTemplate(',');
      index.GenerationState = 2;
      written = true;
    }
    for (int k = 0; k < table.TableConstraints.Count() && !written; ++k) {
      TVELConstraint& unique = *table.GetTableConstraint(k);
      if (unique.Kind != TVELConstraintKind::Unique || unique.GenerationState == 2 ||
          unique.GetAttributeIDs().Count() == 0 || unique.GetAttributeIDs().GetAttribute(0) != &column)
        continue;
      out.Append(Tpl("\r\n  "));
      out.Append(EmitConstraintText(unique, Tpl(Settings->SQLCreateUniqueConstraint)));
      out.AppendTemplate(',');
      written = true;
    }
  }
  return DropLast(out);
}

TMarkedText TVELTemplateFiller::DropLast(TMarkedText text) {
  if (!text.empty()) text.Erase(text.size() - 1, 1);
  return text;
}

// ---- columns

std::string TVELTemplateFiller::FillColumn(TVELAttribute& column, std::string_view templ) {
  return ColumnText(column, Tpl(templ)).text;
}

TMarkedText TVELTemplateFiller::ColumnText(TVELAttribute& column, const TMarkedText& templ) {
  TVELEntity* table = column.GetEntity();
  TText t = DisabledMarker(templ, HonourDisabled);
  if (Has(t, "%columncomment%")) {
    column.CommentState = 2;
    ReplaceIn(t, "%columncomment%", CommentLiteral(column.Comment));
  }
  if (Has(t, "%columnname%")) ReplaceIn(t, "%columnname%", QuotedColumnName(&column));
  ReplaceIn(t, "%columnname_nonfixed%", column.GetName());
  if (OldModel != nullptr && HasAny(t, {"%oldcolumnname%", "%oldcolumnname_nonfixed%"})) {
    const auto* old = dynamic_cast<TVELAttribute*>(OldModel->FindMatching(&column));
    ReplaceIn(t, "%oldcolumnname%", QuotedColumnName(old));
    ReplaceIn(t, "%oldcolumnname_nonfixed%", old ? old->GetName() : "");
  }
  t = ReplaceSchema(t, table, true);
  const TNameForms tableNames = NameForms(table);
  t = ReplaceNameForms(t, "table", tableNames);
  ReplaceIn(t, "%tablename_nonfixed%", tableNames.NonFixed());
  const int position = table ? table->Attributes.IndexOf(&column) : 0;
  ReplaceIn(t, "%position%", std::to_string(position));
  // Counted from 1, as servers number a table's columns.
  ReplaceIn(t, "%columnposition%", std::to_string(position + 1));
  ReplaceIn(t, "%attributeoptions%", column.GetAttributeOptions());
  ReplaceIn(t, "%collate%", column.Collate);
  // A generated column's expression is kept apart from its default.
  ReplaceIn(t, "%generatedexpression%", column.ExtraProps.GetValue("ep_generated"));
  // VIRTUAL or STORED, with the expression only.
  ReplaceIn(t, "%generatedkind%",
            column.ExtraProps.GetValue("ep_generated").empty() ? "" : column.ExtraProps.GetValue("ep_generatedkind"));
  if (Has(t, "%prevcolumnname%")) {
    const TVELAttribute* previous = table && position > 0 ? table->GetAttribute(position - 1) : nullptr;
    ReplaceIn(t, "%prevcolumnname%", previous ? "AFTER " + QuotedColumnName(previous) : "FIRST");
  }
  // A column on a domain is written with the domain, as the create road
  // writes it: changed to the domain's base type instead, the database would
  // never match the model again.
  if (const TVELDomain* domain = column.GetDomain(); domain != nullptr && Has(t, "%physicaldatatype%"))
    ReplaceIn(t, "%physicaldatatype%", domain->GetQuotedQualifiedName());
  t = DataTypeText(*column.DataType, t);
  if (Has(t, "%datatype%")) ReplaceIn(t, "%datatype%", ScriptDataType(column));
  t = ReplaceNameForms(t, "domain", NameForms(column.GetDomain()));
  if (Has(t, "%defaultvalue%")) {
    column.DefaultConstraint->GenerationState = 2;
    ReplaceIn(t, "%defaultvalue%", column.DefaultConstraint->GetValueSQL());
  }
  // A check or not null not made yet holds nothing to write, and making one
  // per column on every fill would give each fresh copy of a model both
  // again; only a made one carries a mark.
  if (Has(t, "%check%")) {
    TVELConstraint* made = column.CheckConstraint.Made();
    if (made != nullptr) made->GenerationState = 2;
    // A column takes its domain's check with the domain; the domain keeps it,
    // so written again here it would be a second constraint the catalogue
    // gives back as the table's own.
    const TVELDomain* domain = column.GetDomain();
    const bool domains =
        made == nullptr || (domain != nullptr && TrimView(domain->GetCheckConstraint()) == TrimView(made->Value));
    ReplaceIn(t, "%check%", domains ? std::string() : made->GetValueSQL());
  }
  if (Has(t, "%notnull%")) {
    TVELConstraint* made = column.NotNullConstraint.Made();
    if (made != nullptr) made->GenerationState = 2;
    // The constraint's clauses (SQLite's ON CONFLICT) follow its words.
    const bool options = made != nullptr && !made->Options.empty() && Settings && Settings->enablenotnullconstraintoptions;
    ReplaceIn(t, "%notnull%",
              !column.IsNotNull() ? column.GetNullability()
              : options           ? "NOT NULL " + std::string(made->Options)
                                  : std::string("NOT NULL"));
  }
  if (Has(t, "%sqliteautoincpk%")) {
    const bool single = table && column.DataType->AutoNumber && column.IsPrimaryKey() &&
                        table->PKConstraint->AttributeIDs.Count() == 1;
    if (single) table->PKConstraint->GenerationState = 2;
    const std::string options = single ? std::string(table->PKConstraint->Options) : std::string();
    ReplaceIn(t, "%sqliteautoincpk%",
              !single ? std::string() : "PRIMARY KEY " + (options.empty() ? "" : options + " ") + "AUTOINCREMENT");
  }
  ReplaceIn(t, "%db2autoinc%",
        column.DataType->AutoNumber ? "generated always as identity (start with 0, increment by 1, no cache)" : "");
  struct TColumnConstraint {
    const char* Placeholder;
    TVELConstraint* Constraint;
    std::string TVELDatabaseSettings::*Template;
  };
  for (const TColumnConstraint& c :
       {TColumnConstraint{"%defaultconstraint%", column.DefaultConstraint.Made(),
                          &TVELDatabaseSettings::SQLCreateDefaultConstraint},
        TColumnConstraint{"%notnullconstraint%", column.NotNullConstraint.Made(),
                          &TVELDatabaseSettings::SQLCreateNotNullConstraint},
        TColumnConstraint{"%checkconstraint%", column.CheckConstraint.Made(),
                          &TVELDatabaseSettings::SQLCreateCheckConstraint}}) {
    if (c.Constraint == nullptr || !c.Constraint->IsDefined())
      ReplaceIn(t, c.Placeholder, "");
    else if (Has(t, c.Placeholder))
      ReplaceIn(t, c.Placeholder, EmitConstraintText(*c.Constraint, Tpl(Settings ? Settings->*c.Template : "")));
  }
  return Finish(t);
}

std::string TVELTemplateFiller::FillDataType(const TVELDataType& dataType, std::string_view text) {
  return DataTypeText(dataType, Tpl(text)).text;
}

TMarkedText TVELTemplateFiller::DataTypeText(const TVELDataType& dataType, const TMarkedText& text) {
  TText t = text;
  if (Has(t, "%physicaldatatype%")) ReplaceIn(t, "%physicaldatatype%", dataType.GetPhysicalName());
  ReplaceIn(t, "%length%", dataType.Length);
  ReplaceIn(t, "%precision%", std::to_string(dataType.Precision));
  ReplaceIn(t, "%items%", ItemsAsLiterals(dataType.Items));
  ReplaceIn(t, "%expression%", dataType.Expression);
  ReplaceIn(t, "%characterset%", dataType.CharacterSet);
  ReplaceIn(t, "%collation%", dataType.Collation);
  ReplaceIn(t, "%subtype%", dataType.SubType);
  ReplaceIn(t, "%segmentsize%", dataType.SegmentSize);
  ReplaceIn(t, "%arrayoptions%", dataType.ArrayOptions);
  ReplaceIn(t, "%unsigned%", dataType.Unsigned ? "UNSIGNED" : "");
  ReplaceIn(t, "%zerofill%", dataType.ZeroFill ? "ZEROFILL" : "");
  ReplaceIn(t, "%auto_increment%", dataType.AutoNumber ? "AUTO_INCREMENT" : "");
  return R(t, "%autoincrement%", dataType.AutoNumber ? "AUTOINCREMENT" : "");
}

// ---- indexes

std::string TVELTemplateFiller::FillIndex(TVELIndex& index, std::string_view templ) {
  return IndexText(index, Tpl(templ)).text;
}

TMarkedText TVELTemplateFiller::IndexText(TVELIndex& index, const TMarkedText& templ) {
  TVELEntity* table = index.GetEntity();
  TText t = DisabledMarker(templ, HonourDisabled);
  if (Has(t, "%indexcomment%")) {
    index.CommentState = 2;
    ReplaceIn(t, "%indexcomment%", CommentLiteral(index.Comment));
  }
  const TNameForms names = NameForms(&index);
  t = ReplaceNameForms(t, "index", names);
  ReplaceIn(t, "%oldindexname%", names.QuotedQualified());
  t = ReplaceNameForms(t, "table", NameForms(table));
  ReplaceIn(t, "%indexsortoption%", index.IndexSortOption);
  ReplaceIn(t, "%indextype%", index.IndexType);
  ReplaceIn(t, "%indexmethod%", index.ExtraProps.GetValue("ep_indexmethod"));
  ReplaceIn(t, "%indexcompression%", index.Compression);
  ReplaceIn(t, "%indexclustering%", index.Clustering);
  ReplaceIn(t, "%indexcase%", index.CaseOption);
  ReplaceIn(t, "%ibfbidxprefix%", index.HasExpressionColumn() ? "COMPUTED BY" : "");
  ReplaceIn(t, "%indexcolumns%", IndexColumnsText(index));
  ReplaceIn(t, "%indexoptions%", index.IndexOptions);
  ReplaceIn(t, "%tableschema%", table ? QuoteSchema(table->Schema) : "");
  return Finish(t);
}

std::string TVELTemplateFiller::FillIndexColumns(TVELIndex& index) { return IndexColumnsText(index).text; }

TMarkedText TVELTemplateFiller::IndexColumnsText(TVELIndex& index) {
  const TText templ = Tpl(Settings ? Settings->SQLIndexColumn : std::string());
  TText out;
  for (int i = 0; i < index.Columns.Count(); ++i) {
    out.Append(IndexColumnText(index, *index.GetColumn(i), templ));
    out.AppendTemplate(',');
  }
  return DropLast(out);
}

std::string TVELTemplateFiller::FillIndexColumn(TVELIndex& index, TVELIndexColumn& column, std::string_view templ) {
  return IndexColumnText(index, column, Tpl(templ)).text;
}

TMarkedText TVELTemplateFiller::IndexColumnText(TVELIndex& index, TVELIndexColumn& column,
                                                const TMarkedText& templ) {
  TText t = DisabledMarker(templ, HonourDisabled);
  t = ReplaceNameForms(t, "index", NameForms(&index));
  const std::string quoted = column.IsExpression ? column.Expression : QuotedColumnName(&column);
  ReplaceIn(t, "%indexcolumnname%", quoted);
  ReplaceIn(t, "%indexcolumn%", quoted);
  ReplaceIn(t, "%indexcolumn_nonfixed%", column.GetName());
  ReplaceIn(t, "%indexcolumnsortoption%", column.SortOption);
  ReplaceIn(t, "%indexsortoption%", index.IndexSortOption);
  return Finish(t);
}

std::string TVELTemplateFiller::EmitIndex(TVELIndex& index, std::string_view templ) {
  std::string out = IndexText(index, Tpl(templ)).text;
  if (!templ.empty()) index.GenerationState = 2;
  return out;
}

// ---- constraints

std::string TVELTemplateFiller::FillConstraint(TVELConstraint& constraint, std::string_view templ) {
  return ConstraintText(constraint, Tpl(templ)).text;
}

std::string TVELTemplateFiller::EmitConstraint(TVELConstraint& constraint, std::string_view templ) {
  return EmitConstraintText(constraint, Tpl(templ)).text;
}

TMarkedText TVELTemplateFiller::EmitConstraintText(TVELConstraint& constraint, const TMarkedText& templ) {
  if (constraint.GenerationState == 2) return {};
  TText out = ConstraintText(constraint, templ);
  if (!templ.empty()) constraint.GenerationState = 2;
  return out;
}

TMarkedText TVELTemplateFiller::ConstraintText(TVELConstraint& constraint, const TMarkedText& templ) {
  TVELEntity* table = constraint.GetEntity();
  TText t = DisabledMarker(templ, HonourDisabled);
  t = ReplaceNameForms(t, "constraint", NameForms(&constraint));
  if (OldModel != nullptr && Has(t, "%oldconstraintname%")) {
    const auto* old = dynamic_cast<TVELDatabaseObject*>(OldModel->FindMatching(&constraint));
    ReplaceIn(t, "%oldconstraintname%", old ? old->GetQuotedQualifiedName() : "");
  }
  const TNameForms tableNames = NameForms(table);
  t = ReplaceNameForms(t, "table", tableNames);
  t = ReplaceNameForms(t, "table", tableNames, "old");
  ReplaceIn(t, "%constraint%", constraint.Kind == TVELConstraintKind::Check ? constraint.GetValueSQL() : constraint.Value);
  const auto* relationship = constraint.Kind == TVELConstraintKind::ForeignKey
                                 ? dynamic_cast<const TVELRelationship*>(constraint.Owner)
                                 : nullptr;
  t = ReplaceNameForms(t, "table", relationship ? NameForms(relationship->GetParentEntity()) : TNameForms{},
                       "parent");
  ReplaceIn(t, "%parentcolumns%", relationship ? relationship->GetParentColumnsText(true) : "");
  // MySQL's FOREIGN KEY index_name (...): the name of the index the server
  // makes for the key, where it makes one.
  if (Has(t, "%fkindexname%")) {
    const std::string indexName = relationship ? relationship->ExtraProps.GetValue("ep_fkindexname") : std::string();
    ReplaceIn(t, "%fkindexname%",
              indexName.empty() || Settings == nullptr
                  ? indexName
                  : QuoteScriptNamePart(indexName, Settings->DELIMITERDDLBEGIN, Settings->DELIMITERDDLEND));
  }
  // Nothing where the source named no columns and the key is the parent's
  // primary key: a template puts it in an optional group with its parentheses.
  ReplaceIn(t, "%writtenparentcolumns%",
            relationship && !relationship->RefersToParentKeyUnnamed() ? relationship->GetParentColumnsText(true) : "");
  // A rule the target does not list (Firebird has no RESTRICT) is left to
  // the server's default instead of being written for it to refuse.
  const bool deleteRule = relationship && (!Settings || Settings->RefIntOnDelete.Contains(relationship->DeleteRule));
  const bool updateRule = relationship && (!Settings || Settings->RefIntOnUpdate.Contains(relationship->UpdateRule));
  ReplaceIn(t, "%deleterule%", deleteRule ? DeleteRuleText(relationship->DeleteRule) : "");
  // ON DELETE SET NULL (c) / SET DEFAULT (c) touches only the columns named,
  // the others of the key keep their values: without the list the server
  // would set every column of the key.
  const bool setsColumns = deleteRule && (relationship->DeleteRule == TVELReferentialAction::SetNull ||
                                          relationship->DeleteRule == TVELReferentialAction::SetDefault);
  const std::string deleteColumns = setsColumns ? relationship->ExtraProps.GetValue("ep_deletecolumns") : "";
  ReplaceIn(t, "%deleterulecolumns%", deleteColumns.empty() ? "" : "(" + deleteColumns + ")");
  ReplaceIn(t, "%updaterule%", updateRule ? UpdateRuleText(relationship->UpdateRule) : "");
  const std::string columns = constraint.GetQuotedColumnList();
  if (constraint.Kind == TVELConstraintKind::PrimaryKey && table != nullptr && &constraint == table->PKConstraint.get() &&
      (Has(t, "%constraintcolumn%") || Has(t, "%constraintcolumns%")))
    if (TVELIndex* order = table->GetPKOrderIndex()) order->GenerationState = 2;
  ReplaceIn(t, "%constraintcolumn%", columns);
  ReplaceIn(t, "%constraintcolumns%", columns);
  // A unique key's NULLS [NOT] DISTINCT stands before its column list, its
  // other clauses after it: a template that places the first takes it out of
  // the options.
  std::string options = constraint.Options;
  if (Has(t, "%constraintnullsoption%")) {
    std::string nulls;
    for (std::string_view clause : {"NULLS NOT DISTINCT", "NULLS DISTINCT"})
      if (StartsWithText(options, clause) &&
          (options.size() == clause.size() || options[clause.size()] == ' ')) {
        nulls = options.substr(0, clause.size());
        options = std::string(TrimView(std::string_view(options).substr(clause.size())));
        break;
      }
    ReplaceIn(t, "%constraintnullsoption%", nulls);
  }
  // A foreign key's MATCH FULL stands right after its REFERENCES clause,
  // before the ON DELETE and ON UPDATE rules, where a template places it.
  if (Has(t, "%constraintmatchoption%")) {
    std::string match;
    TStringList words;
    SplitString(options, words, " ");
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
      if (SameText(words[i], "MATCH")) {
        match = words[i] + " " + words[i + 1];
        words.erase(words.begin() + static_cast<std::ptrdiff_t>(i), words.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        std::erase(words, std::string());
        options = JoinStrings(words, " ");
        break;
      }
    ReplaceIn(t, "%constraintmatchoption%", match);
  }
  ReplaceIn(t, "%constraintoptions%", options);
  ReplaceIn(t, "%defaultvalue%", constraint.GetValueSQL());
  ReplaceIn(t, "%pkclustering%", constraint.PKClustering);
  ReplaceIn(t, "%notnull%", "NOT NULL");
  if (Has(t, "%columndatatype%")) {
    const auto* column = dynamic_cast<const TVELAttribute*>(constraint.Owner);
    ReplaceIn(t, "%columndatatype%", column ? column->DataType->GetPhysicalText() : "");
  }
  ReplaceIn(t, "%childcolumns%", columns);
  t = ReplaceNameForms(t, "table", tableNames, "child");
  return Finish(t);
}

// ---- domains and sequences

std::string TVELTemplateFiller::FillDomain(TVELDomain& domain, std::string_view templ) {
  TText t = DisabledMarker(Tpl(templ), HonourDisabled);
  if (Has(t, "%domaincomment%")) {
    domain.CommentState = 2;
    ReplaceIn(t, "%domaincomment%", CommentLiteral(domain.Comment));
  }
  const TNameForms names = NameForms(&domain);
  t = ReplaceNameForms(t, "domain", names);
  ReplaceIn(t, "%domainname_nonfixed%", names.NonFixed());
  if (OldModel != nullptr &&
      HasAny(t, {"%oldquotedqualifieddomainname%", "%oldnonquotedqualifieddomainname%",
                 "%oldquotedsimpledomainname%", "%oldnonquotedsimpledomainname%", "%olddomainname%"}))
    t = ReplaceNameForms(t, "domain", NameForms(dynamic_cast<TVELDomain*>(OldModel->FindMatching(&domain))), "old");

  const std::string n = domain.GetName();
  const std::string q = domain.GetNonQuotedQualifiedName();
  const std::string check = domain.CheckCon->GetValueSQL();
  const std::string defaultValue = domain.DefaultCon->GetValueSQL();
  const std::string physical = domain.DataType->GetPhysicalText();
  struct TForm {
    const char* Placeholder;
    bool Present;
    std::string Value;
  };
  const bool c = !check.empty(), d = !defaultValue.empty();
  const std::string nulls = domain.ExtraProps.GetValue("ep_notnull") == "1" ? "'NOT NULL'" : "'NULL'";
  const TForm forms[] = {
      {"%mssqlrule%", c, "CREATE RULE " + n + "_RULE AS " + MakeRuleVariable(check)},
      {"%mssqldroprule%", c, "DROP RULE " + n + "_RULE"},
      {"%mssqldefault%", d, "CREATE DEFAULT " + n + "_DFT AS " + defaultValue},
      {"%mssqldropdefault%", d, "DROP DEFAULT " + n + "_DFT"},
      {"%mssqlbindrule%", c, Fmt("EXEC sp_bindrule %Q, %Q", n + "_RULE", q)},
      {"%mssqlunbindrule%", c, "EXEC sp_unbindrule " + q},
      {"%mssqlbindefault%", d, "EXEC sp_bindefault '" + n + "_DFT', '" + q + "'"},
      {"%mssqlunbindefault%", d, "EXEC sp_unbindefault " + q},
      {"%mssqladdtype%", true,
       physical.find('(') != std::string::npos ? "EXEC sp_addtype " + n + ", '" + physical + "'," + nulls
                                                : "EXEC sp_addtype " + n + ", " + physical + "," + nulls},
      {"%mssqldroptype%", true, "EXEC sp_droptype " + n},
  };
  for (const TForm& form : forms)
    if (Has(t, form.Placeholder)) ReplaceIn(t, form.Placeholder, form.Present ? form.Value : std::string());
  t = DataTypeText(*domain.DataType, t);
  ReplaceIn(t, "%datatype%", physical);
  ReplaceIn(t, "%defaultvalue%", defaultValue);
  // The check's own name (empty for a check the server names), and the
  // checks besides it as the import kept them. A target writes the name where
  // its template has a place for it, whether or not it names column checks.
  const std::string checkName = domain.CheckCon->TVELDatabaseObject::GetName();
  ReplaceIn(t, "%domaincheckname%",
            c && !IsBlankText(checkName) && Settings != nullptr ? Settings->QuoteDDLNameAsOnePart(checkName)
                                                                 : std::string());
  ReplaceIn(t, "%domainmorechecks%", domain.ExtraProps.GetValue("ep_morechecks"));
  ReplaceIn(t, "%checkconstraint%", check);
  ReplaceIn(t, "%collate%", domain.Collate);
  ReplaceIn(t, "%domainnotnull%", domain.ExtraProps.GetValue("ep_notnull") == "1" ? "NOT NULL" : "");
  return Finish(t).text;
}

std::string TVELTemplateFiller::FillSequence(TVELSequence& sequence, std::string_view templ) {
  return SequenceText(sequence, Tpl(templ)).text;
}

TMarkedText TVELTemplateFiller::SequenceText(TVELSequence& sequence, const TMarkedText& templ) {
  TText t = DisabledMarker(templ, HonourDisabled);
  if (Has(t, "%seqcomment%")) {
    sequence.CommentState = 2;
    ReplaceIn(t, "%seqcomment%", CommentLiteral(sequence.Comment));
  }
  t = ReplaceNameForms(t, "seq", NameForms(&sequence));
  ReplaceIn(t, "%seqseed%", std::to_string(sequence.Seed));
  ReplaceIn(t, "%seqincrement%", std::to_string(sequence.Increment));
  ReplaceIn(t, "%seqmin%", sequence.MinValue);
  ReplaceIn(t, "%seqmax%", sequence.MaxValue);
  ReplaceIn(t, "%seqintegertype%", sequence.IntegerType);
  if (Has(t, "%oraseqmax%"))
    ReplaceIn(t, "%oraseqmax%", ReadsAs(sequence.MaxValue, "NOMAXVALUE") ? "NOMAXVALUE" : "MAXVALUE " + sequence.MaxValue);
  if (Has(t, "%oraseqmin%"))
    ReplaceIn(t, "%oraseqmin%", ReadsAs(sequence.MinValue, "NOMINVALUE") ? "NOMINVALUE" : "MINVALUE " + sequence.MinValue);
  if (Has(t, "%oraseqcache%")) ReplaceIn(t, "%oraseqcache%", SequenceCache(sequence));
  if (Has(t, "%mssqlserverseqcache%")) ReplaceIn(t, "%mssqlserverseqcache%", SequenceCache(sequence));
  ReplaceIn(t, "%seqcycle%", sequence.Cycle);
  ReplaceIn(t, "%seqcache%", sequence.Cache);
  ReplaceIn(t, "%seqcachecode%", sequence.CacheCode);
  ReplaceIn(t, "%seqorder%", sequence.Order);
  return Finish(t);
}

// ---- code objects

std::string TVELTemplateFiller::FillView(TVELView& view, std::string_view templ) {
  TText t = DisabledMarker(Tpl(templ), HonourDisabled);
  if (Has(t, "%viewcomment%")) {
    view.CommentState = 2;
    ReplaceIn(t, "%viewcomment%", CommentLiteral(view.Comment));
  }
  ReplaceIn(t, "%viewcode%", CodeText(view.Code));
  t = ReplaceNameForms(t, "view", NameForms(&view));
  if (CodeCreatesMaterializedView(view.Code))
    for (const char* words : {"DROP VIEW", "COMMENT ON VIEW"})
      if (StartsWithText(t.text, words))
        t = t.ReplaceTemplateWord(words, Tpl(ReplaceAllIgnoringCase(words, "VIEW", "MATERIALIZED VIEW")));
  return Finish(t).text;
}

std::string TVELTemplateFiller::FillProcedure(TVELProcedure& procedure, std::string_view templ) {
  TText t = DisabledMarker(Tpl(templ), HonourDisabled);
  // The server refuses COMMENT ON ROUTINE for an aggregate, which it names
  // only with its arguments.
  if (t.FindTemplateWord("COMMENT ON ROUTINE") != std::string::npos && CodeCreatesAggregate(procedure.Code)) {
    t = t.ReplaceTemplateWord("COMMENT ON ROUTINE", Tpl("COMMENT ON AGGREGATE"));
    if (!Has(t, "%procsignature%")) t = t.ReplaceTemplateWord("%procname%", Tpl("%procname%%procsignature%"));
  }
  if (Has(t, "%proccomment%")) {
    procedure.CommentState = 2;
    ReplaceIn(t, "%proccomment%", CommentLiteral(procedure.Comment));
  }
  ReplaceIn(t, "%procparams%", CodeText(CodeParameters(procedure.Code)));
  ReplaceIn(t, "%proccode%", CodeText(procedure.Code));
  t = ReplaceNameForms(t, "proc", NameForms(&procedure));
  ReplaceIn(t, "%terminator%", Tpl(Settings ? Settings->TERMINATOR : std::string()));
  ReplaceIn(t, "%procsignature%", CodeText(CodeSignature(procedure.Code)));
  // A routine that keeps a schema's comment made nothing: the comment goes
  // with its schema.
  if (StartsWithText(t.text, "DROP PROCEDURE") && CodeSetsSchemaComment(procedure.Code)) return {};
  if (StartsWithText(t.text, "DROP PROCEDURE") && CodeCreatesFunction(procedure.Code))
    t = t.ReplaceTemplateWord("DROP PROCEDURE", Tpl("DROP FUNCTION"));
  else if (StartsWithText(t.text, "DROP PROCEDURE") && CodeCreatesAggregate(procedure.Code))
    t = t.ReplaceTemplateWord("DROP PROCEDURE", Tpl("DROP AGGREGATE"));
  else if (const std::string kind = StartsWithText(t.text, "DROP PROCEDURE") ? CodeCreatesOtherKind(procedure.Code)
                                                                              : std::string();
           !kind.empty()) {
    // A rule is named by its table, never by a schema of its own.
    const std::string rule = kind == "RULE" ? RuleDropTarget(procedure.Code) : std::string();
    if (!rule.empty())
      t = Tpl("DROP RULE " + rule + (Settings ? Settings->TERMINATOR : std::string()));
    else
      t = t.ReplaceTemplateWord("DROP PROCEDURE", Tpl("DROP " + kind));
  }
  return Finish(t).text;
}

std::string TVELTemplateFiller::FillRule(TVELRule& rule, std::string_view templ) {
  TText t = DisabledMarker(Tpl(templ), HonourDisabled);
  if (Has(t, "%rulecomment%")) {
    rule.CommentState = 2;
    ReplaceIn(t, "%rulecomment%", CommentLiteral(rule.Comment));
  }
  ReplaceIn(t, "%ruleparams%", CodeText(CodeParameters(rule.Code)));
  ReplaceIn(t, "%rulecode%", CodeText(rule.Code));
  ReplaceIn(t, "%ruletype%", rule.RuleType);
  t = ReplaceNameForms(t, "rule", NameForms(&rule));
  return Finish(t).text;
}

std::string TVELTemplateFiller::FillTrigger(TVELTrigger& trigger, std::string_view templ) {
  TVELEntity* table = trigger.GetEntity();
  TText t = DisabledMarker(Tpl(templ), HonourDisabled);
  ReplaceIn(t, "%triggercode%", CodeText(trigger.Code));
  const TNameForms names = NameForms(&trigger);
  ReplaceIn(t, "%quotedqualifiedtriggername%", names.QuotedQualified());
  ReplaceIn(t, "%nonquotedqualifiedtriggername%", names.NonQuotedQualified());
  ReplaceIn(t, "%quotedsimpletriggername%", names.QuotedSimple());
  ReplaceIn(t, "%nonquotedsimpletriggername%", names.NonQuotedSimple());
  ReplaceIn(t, "%quotedifneededtriggername%", names.QuotedIfNeeded());
  std::string triggerName = trigger.GetQuotedName();
  if (table != nullptr && !table->Schema.empty() && (Settings == nullptr || !Settings->triggernamewithoutschema)) {
    const std::string qualified = table->Schema + "." + triggerName;
    triggerName = Settings ? Settings->QuoteDDLName(qualified) : qualified;
  }
  ReplaceIn(t, "%triggername%", triggerName);
  ReplaceIn(t, "%tableschema%", table ? table->Schema : "");
  t = ReplaceNameForms(t, "table", NameForms(table));
  // The auto-number trigger's code names its column and sequence.
  if (TVELAttribute* column = trigger.FindAttribute()) {
    t = ColumnText(*column, t);
    if (auto* sequence = dynamic_cast<TVELSequence*>(trigger.FindSequence())) t = SequenceText(*sequence, t);
  }
  return Finish(t).text;
}
