// Domain, type, rule, default and comment statements of the script import.
// Rules and defaults are remembered by name for the run only, so a bind finds
// only what the script created before it.
#include <algorithm>
#include <vector>

#include "dbaccess/zImportFixups.h"
#include "dbaccess/zSQLParser.h"
#include "dbaccess/zSQLParserTokens.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zIndex.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zNameLength.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"

namespace {

// The arguments of sp_addextendedproperty, by name or by place.
constexpr std::string_view kPropertyParameters[] = {
    "@name=",       "@value=",      "@level0type=", "@level0name=", "@level1type=", "@level1name=", "@level2type=",
    "@level2name=", "@level3type=", "@level3name=", "@level4type=", "@level4name=", "@level5type=", "@level5name="};

// A literal written N'...' loses its N.
std::string WithoutNationalPrefix(std::string text) {
  if (text.size() >= 2 && (text[0] == 'N' || text[0] == 'n') && text[1] == '\'') text.erase(0, 1);
  return text;
}

// The procedure called by EXEC when its upper-cased name holds the word.
int CalledProcedure(TTokenView tokens, std::string_view word) {
  const int at = IndexAfterToken("EXEC", 0, tokens);
  return at >= 0 && UpperCase(tokens[at]).find(word) != std::string::npos ? at : -1;
}

// The tokens between "(" at open and its closing ")", cut at the commas of
// depth 0 into items, each without blank tokens at its ends.
std::vector<TStringList> ParenthesisedItems(TTokenView tokens, int open) {
  std::vector<TStringList> items(1);
  const int close = ClosingParen(tokens, open);
  const int end = close < 0 ? static_cast<int>(tokens.size()) : close;
  int depth = 0;
  for (int i = open + 1; i < end; ++i) {
    const std::string& token = tokens[i];
    if (token == "(") ++depth;
    else if (token == ")") --depth;
    if (token == "," && depth == 0) items.emplace_back();
    else items.back().push_back(token);
  }
  for (TStringList& item : items) {
    while (!item.empty() && IsBlankToken(item.back())) item.pop_back();
    const auto first = std::find_if(item.begin(), item.end(), [](const std::string& t) { return !IsBlankToken(t); });
    item.erase(item.begin(), first);
  }
  return items;
}

}  // namespace

std::string TVELSQLParser::NationalName(const std::string& token) const {
  const std::string name = NameOf(token);
  if (!token.starts_with("N%") && !token.starts_with("n%")) return name;
  return UnquoteIdentifier(std::string_view(name).substr(std::min<std::size_t>(1, name.size())));
}

void TVELSQLParser::ParseCreateDomain(TTokenView tokens) {
  const int domainAt = FindToken("DOMAIN", 0, tokens);
  const int typeAt = FindToken("TYPE", 0, tokens);
  const int replace = FindToken("REPLACE", 0, tokens);
  const int create = FindToken("CREATE", 0, tokens);
  if ((domainAt <= 0 && typeAt <= 0) || create < 0) return;
  // CREATE DOMAIN and CREATE OR REPLACE DOMAIN (TYPE alike), single blanks.
  const int wordAt = (replace > 0 ? replace : create) + 2;
  for (int at : {domainAt, typeAt})
    if (at >= 0 && (create > at || at != wordAt)) return;

  const bool isDomain = domainAt >= 0;
  const int nameAt = NextNonBlankAfter(isDomain ? domainAt : typeAt, tokens);
  if (nameAt < 0) {
    AddMessage(nullptr, TVELMessageKind::Error,
               isDomain ? "Invalid CREATE DOMAIN statement found." : "Invalid CREATE TYPE statement found.", nullptr);
    return;
  }
  // A composite, range or base type (CREATE TYPE t AS (...), AS RANGE,
  // AS OBJECT, AS TABLE) is no domain: it is kept as a routine whose code
  // makes it, as an aggregate is.
  if (!isDomain && FindToken("FROM", nameAt, tokens) < 0) {
    const int as = NextNonBlankAfter(nameAt, tokens);
    if (!TokenIs(tokens, as, "AS") || !TokenIs(tokens, NextNonBlankAfter(as, tokens), "ENUM")) {
      KeepAsRoutine("type", tokens);
      return;
    }
  }
  int typeStart = -1;
  if (isDomain) {
    typeStart = FindToken("AS", 0, tokens) >= 0 ? IndexAfterToken("AS", 0, tokens) : NextNonBlankAfter(nameAt, tokens);
  } else {
    typeStart = FindToken("FROM", nameAt, tokens) >= 0 ? IndexAfterToken("FROM", nameAt, tokens)
                                                       : NextNonBlankAfter(nameAt, tokens);
    // CREATE TYPE t AS ENUM (...): the type follows the AS, which is no type.
    if (TokenIs(tokens, typeStart, "AS") && FindToken("FROM", nameAt, tokens) < 0)
      typeStart = NextNonBlankAfter(typeStart, tokens);
  }

  auto* domain = static_cast<TVELDomain*>(AddNamedObject(TVELObjectType::Domain, tokens[nameAt]));
  if (typeStart >= 0) {
    // The type reader may rewrite array tokens; the statement stays as it is.
    TStringList typeTokens(tokens.begin(), tokens.end());
    ParseDataType(typeStart, nullptr, typeTokens, domain);
  }
  if (FindToken("DEFAULT", 0, tokens) < 0) {
    domain->SetDefaultValue("");
  } else {
    // The value runs to the next clause: DEFAULT now(), DEFAULT 'x'::text.
    const int from = IndexAfterToken("DEFAULT", 0, tokens);
    int end = from;
    for (int depth = 0; end >= 0 && end < static_cast<int>(tokens.size()); ++end) {
      const std::string& token = tokens[static_cast<std::size_t>(end)];
      if (token == "(") ++depth;
      else if (token == ")") --depth;
      else if (depth == 0 && end > from && (IsKeyword(token, "NOT") || IsKeyword(token, "NULL") || IsKeyword(token, "CHECK") ||
                              IsKeyword(token, "CONSTRAINT") || IsKeyword(token, "COLLATE")))
        break;
    }
    const std::string value = from < 0 ? std::string() : ExpandStringRefs(JoinOneLine(tokens, from, end - 1));
    domain->SetDefaultValue(value.empty() ? "''" : value);
  }
  if (!OptionOff("RevEngCheckConstraints"))
    for (int check = FindOutsideParens("CHECK", 0, tokens); check >= 0; check = FindOutsideParens("CHECK", check + 1, tokens))
      AddDomainCheck(*domain, tokens, check);
  // The domain's own collation; one inside its check is the check's.
  if (const int collate = FindOutsideParens("COLLATE", 0, tokens); isDomain && collate >= 0)
    if (const int at = NextNonBlankAfter(collate, tokens); at >= 0) domain->Collate = ExpandStringRefs(tokens[at]);
  // NOT NULL outside the check: the domain refuses NULL itself (an alias
  // type, CREATE TYPE t FROM varchar(11) NOT NULL, too).
  const bool aliasType = !isDomain && FindToken("FROM", nameAt, tokens) >= 0;
  for (int null = FindToken("NULL", 0, tokens); (isDomain || aliasType) && null >= 0; null = FindToken("NULL", null + 1, tokens)) {
    int before = null - 1;
    while (before >= 0 && IsBlankToken(tokens[before])) --before;
    if (TokenIs(tokens, before, "NOT") && FindToken("CHECK", 0, tokens.first(static_cast<std::size_t>(before))) < 0) {
      domain->ExtraProps.SetValue("ep_notnull", "1");
      break;
    }
  }
  MarkApplied(tokens);
}

void TVELSQLParser::ParseAlterDomain(TTokenView tokens) {
  const int alter = NextNonBlankAfter(-1, tokens);
  const int word = NextNonBlankAfter(alter, tokens);
  const int nameAt = NextNonBlankAfter(word, tokens);
  if (!TokenIs(tokens, alter, "ALTER") || !TokenIs(tokens, word, "DOMAIN") || nameAt < 0) return;
  if (!TokenIs(tokens, NextNonBlankAfter(nameAt, tokens), "ADD") || FindToken("CHECK", nameAt, tokens) < 0) return;
  std::string schema, name;
  SplitObjectName(tokens[nameAt], schema, name);
  TVELDomain* domain = Model->FindDomain(schema.empty() ? name : schema + "." + name);
  if (domain == nullptr) {
    AddMessage(nullptr, TVELMessageKind::Warning,
               Fmt("ALTER DOMAIN \"%s\" ADD CHECK: no domain \"%s\" to take the check.", name, name), nullptr);
    return;
  }
  if (!OptionOff("RevEngCheckConstraints")) AddDomainCheck(*domain, tokens, FindOutsideParens("CHECK", nameAt, tokens));
  MarkApplied(tokens);
  ++objectsAdded_;
}

void TVELSQLParser::AddDomainCheck(TVELDomain& domain, TTokenView tokens, int check) {
  const int open = NextNonBlankAfter(check, tokens);
  const int close = TokenIs(tokens, open, "(") ? ClosingParen(tokens, open) : -1;
  if (close < 0) return;
  const std::string expression = StripEnclosingParens(ExpandStringRefs(JoinOneLine(tokens, open + 1, close - 1)));
  const int name = ClauseNameAt(tokens, check);
  if (domain.GetCheckConstraint().empty()) {
    domain.SetCheckConstraint(expression);
    // The name the server would give the check anyway is none of its own.
    const std::string own = name < 0 ? std::string() : NameOf(tokens[static_cast<std::size_t>(name)]);
    domain.CheckCon->SetNameTemplate(own == domain.GetName() + "_check" ? std::string() : own);
    return;
  }
  // The model holds one check of a domain: the others stay as written and
  // the create script writes them after it.
  std::string more = domain.ExtraProps.GetValue("ep_morechecks");
  if (!more.empty()) more += ' ';
  if (name >= 0) more += "CONSTRAINT " + ExpandStringRefs(tokens[static_cast<std::size_t>(name)]) + ' ';
  more += "CHECK (" + expression + ")";
  domain.ExtraProps.SetValue("ep_morechecks", more);
}

void TVELSQLParser::ParseAddType(TTokenView tokens) {
  // A batch may call the procedure several times, and its first call may
  // leave out EXEC: each call's arguments run to the next EXEC or EXECUTE.
  const auto isExec = [&tokens](int at) { return TokenIs(tokens, at, "EXEC") || TokenIs(tokens, at, "EXECUTE"); };
  for (int at = NextNonBlankAfter(-1, tokens), previous = -1; at >= 0;
       previous = at, at = NextNonBlankAfter(at, tokens)) {
    if ((previous >= 0 && !isExec(previous)) || UpperCase(tokens[at]).find("SP_ADDTYPE") == std::string::npos)
      continue;
    int end = at + 1;
    for (int depth = 0; end < static_cast<int>(tokens.size()); ++end) {
      const std::string& token = tokens[static_cast<std::size_t>(end)];
      if (token == "(") ++depth;
      else if (token == ")") --depth;
      else if (depth == 0 && isExec(end)) break;
    }
    ReadAddTypeCall(tokens.subspan(static_cast<std::size_t>(at + 1), static_cast<std::size_t>(end - at - 1)));
    MarkApplied(tokens.subspan(static_cast<std::size_t>(previous < 0 ? at : previous),
                               static_cast<std::size_t>(end - (previous < 0 ? at : previous))));
  }
}

void TVELSQLParser::ReadAddTypeCall(TTokenView call) {
  // The arguments by position (name, type, nullability, owner) or by name
  // (@typename = ..., @phystype = ..., @nulltype = ...).
  std::vector<TStringList> arguments(1);
  int depth = 0;
  for (const std::string& token : call) {
    if (token == "(") ++depth;
    else if (token == ")") --depth;
    if (token == "," && depth == 0) arguments.emplace_back();
    else if (!IsBlankToken(token)) arguments.back().push_back(token);
  }
  std::string typeName, physicalType, nullType;
  std::string* positional[] = {&typeName, &physicalType, &nullType};
  std::size_t position = 0;
  for (TStringList& argument : arguments) {
    if (argument.empty()) continue;
    std::string* into = position < 3 ? positional[position] : nullptr;
    if (argument.front().starts_with('@')) {
      const std::string name = LowerCase(argument.front());
      into = name == "@typename" ? &typeName : name == "@phystype" ? &physicalType : name == "@nulltype" ? &nullType
                                                                                                     : nullptr;
      argument.erase(argument.begin());
      if (!argument.empty() && argument.front() == "=") argument.erase(argument.begin());
    } else {
      ++position;
    }
    if (into == nullptr || argument.empty()) continue;
    *into = argument.size() == 1 ? NationalName(argument.front()) : ExpandStringRefs(JoinOneLine(argument, 0, static_cast<int>(argument.size()) - 1));
  }
  if (typeName.empty()) return;
  auto* domain = Model->AddObject<TVELDomain>(true);
  domain->SetName(typeName);
  DoObjectAdded(domain);
  if (physicalType.empty()) return;
  TStringList typeTokens;
  SplitTokens(physicalType, typeTokens);
  ParseDataType(0, nullptr, typeTokens, domain);
  // The third argument says whether the type takes NULL: 'NOT NULL'.
  if (SameText(TrimView(nullType), "NOT NULL")) domain->ExtraProps.SetValue("ep_notnull", "1");
}

void TVELSQLParser::ParseNamedText(std::string_view word, TTokenView tokens, TVELSettingsList& list) {
  if (tokens.empty()) return;
  const int wordAt = FindToken(word, 0, tokens);
  const int create = FindToken("CREATE", 0, tokens);
  if (wordAt < 1 || create < 0 || create > wordAt) return;
  const int nameAt = NextNonBlankAfter(wordAt, tokens);
  if (nameAt < 0) {
    AddMessage(nullptr, TVELMessageKind::Error, Fmt("Invalid CREATE %s statement found.", word), nullptr);
    return;
  }
  const int from =
      FindToken("AS", 0, tokens) >= 0 ? IndexAfterToken("AS", 0, tokens) : NextNonBlankAfter(nameAt, tokens);
  std::string text;
  for (int i = from; from >= 0 && i < static_cast<int>(tokens.size()); ++i) text += tokens[i];
  list.SetValue(ExpandStringRefs(tokens[nameAt]), ExpandStringRefs(text));
  // What the bindings give domains and columns; PostgreSQL's rule (AS ON
  // event TO table DO ...) and a DEFAULT of another statement are no such
  // text and stay named.
  if (CreatedKind(tokens) == word && !TokenIs(tokens, TokenAfterWord("AS", nameAt, tokens), "ON")) MarkApplied(tokens);
}

void TVELSQLParser::ParseCreateRule(TTokenView tokens) { ParseNamedText("RULE", tokens, Rules); }

void TVELSQLParser::ParseCreateDefault(TTokenView tokens) { ParseNamedText("DEFAULT", tokens, Defaults); }

void TVELSQLParser::ParseBind(std::string_view procedureWord, TTokenView tokens, bool rule) {
  const TVELSettingsList& texts = rule ? Rules : Defaults;
  if (texts.Count() == 0) return;
  const int procedure = CalledProcedure(tokens, procedureWord);
  if (procedure < 0) return;
  const int nameAt = NextNonBlankAfter(procedure, tokens);
  const int targetAt = NonBlankAfter(nameAt, 2, tokens);
  if (nameAt < 0 || targetAt < 0) return;
  const std::string text = texts.GetValue(NameOf(tokens[nameAt]));
  const std::string target = NameOf(tokens[targetAt]);

  if (TVELDomain* domain = Model->FindDomain(target)) {
    if (rule) domain->SetCheckConstraint(text);
    else domain->SetDefaultValue(text);
    MarkApplied(tokens);
    return;
  }
  const std::size_t dot = target.rfind('.');
  if (dot == std::string::npos) return;
  TVELEntity* entity = Model->FindEntity(std::string_view(target).substr(0, dot));
  auto* attribute =
      entity ? dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(target.substr(dot + 1))) : nullptr;
  if (attribute == nullptr) return;
  if (rule) attribute->SetCheckConstraint(text);
  else attribute->SetDefaultValue(text);
  MarkApplied(tokens);
}

void TVELSQLParser::ParseBindRule(TTokenView tokens) { ParseBind("SP_BINDRULE", tokens, true); }

void TVELSQLParser::ParseBindDefault(TTokenView tokens) { ParseBind("SP_BINDEFAULT", tokens, false); }

void TVELSQLParser::ParseComment(TTokenView tokens, const std::string& text) {
  int anchor = FindToken("COMMENT", 0, tokens);
  if (anchor < 0) anchor = FindToken("LABEL", 0, tokens);
  if (anchor >= 0 && TokenIs(tokens, NextNonBlankAfter(anchor, tokens), "ON") && FindToken("IS", 0, tokens) >= 0) {
    ParseCommentOn(tokens);
    return;
  }
  // The statement is split again below; only a procedure call can be the
  // extended-property form, and joining "@name = N'...'" keeps its EXEC.
  // That joining only glues words to "=", so the procedure's name is a token
  // here already: without it the second split would find nothing.
  if ((FindToken("EXEC", 0, tokens) >= 0 || FindToken("EXECUTE", 0, tokens) >= 0) &&
      (FindToken("SP_ADDEXTENDEDPROPERTY", 0, tokens) >= 0 || FindToken("SYS.SP_ADDEXTENDEDPROPERTY", 0, tokens) >= 0))
    ParseExtendedProperty(text);
}

// The model has no schema object: the statement is kept as a routine of the
// schema that sets the comment again, where the target has schemas and
// routines to keep it in.
void TVELSQLParser::ParseSchemaComment(TTokenView tokens, int nameAt) {
  const TVELDatabaseSettings* settings = Model->DatabaseSettings.get();
  std::string schema, name;
  if (nameAt >= 0) SplitObjectName(tokens[nameAt], schema, name);
  // Where it cannot be kept so, the statement is named as not kept.
  if (name.empty() || settings == nullptr || !settings->enableschemas || !settings->enableprocedures ||
      OptionOff("RevEngProcedures"))
    return;
  TVELProcedure* routine = KeepSchemaComment(*Model, name, JoinExpanded(tokens, FindToken("COMMENT", 0, tokens)));
  AddMessage(nullptr, TVELMessageKind::Info,
             Fmt("The comment of schema \"%s\" is kept as routine \"%s\", whose code sets it.", name,
                 routine->GetName()),
             nullptr);
  MarkApplied(tokens);
}

void TVELSQLParser::ParseCommentOn(TTokenView tokens) {
  const int wordAt = IndexAfterToken("ON", 0, tokens);
  if (wordAt < 0) return;
  const std::string word = UpperCase(tokens[wordAt]);
  const std::string objectName = NameOf(TokenAt(tokens, IndexAfterToken(word, 0, tokens)));
  const std::string comment = NameOf(TokenAt(tokens, IndexAfterToken("IS", 0, tokens)));

  // A comment the model finds no object for is named as not kept.
  if (word == "TABLE") {
    if (TVELEntity* entity = Model->FindEntity(objectName)) {
      entity->Comment = comment;
      MarkApplied(tokens);
    }
    return;
  }
  if (word == "SCHEMA") {
    ParseSchemaComment(tokens, IndexAfterToken(word, 0, tokens));
    return;
  }
  if (word == "COLUMN") {
    std::string schema, table, column;
    SplitQualifiedName(objectName, schema, table, column, true, false);
    TVELEntity* entity = Model->FindEntity(schema.empty() ? table : schema + "." + table);
    if (entity == nullptr) return;
    // The column by its part as written: a name kept in quotes of its own
    // ("""c""") is found by that form, never by its text stripped of quotes.
    const std::string written = ExpandStringRefs(TokenAt(tokens, IndexAfterToken(word, 0, tokens)));
    std::size_t lastDot = std::string::npos;
    for (std::size_t i = 0; i < written.size();) {
      if (const std::size_t after = SkipSQLQuoted(written, i); after != i) {
        i = after;
        continue;
      }
      if (written[i] == '.') lastDot = i;
      ++i;
    }
    if (lastDot != std::string::npos) column = UnquoteIdentifier(FoldBareName(written.substr(lastDot + 1)));
    if (TVELNamedObject* attribute = entity->Attributes.FindByName(column)) {
      static_cast<TVELAttribute*>(attribute)->Comment = comment;
      MarkApplied(tokens);
    }
    return;
  }

  if (word == "INDEX" || word == "CONSTRAINT" || word == "STATISTICS") {
    CommentOnTablePart(tokens, wordAt, comment);
    return;
  }

  // Views, sequences and routines by their name, with its schema when the
  // statement gives one; a kind the model keeps no comment for is named in
  // a line.
  const bool materialized = word == "MATERIALIZED";
  const int nameAt = NextNonBlankAfter(materialized ? NextNonBlankAfter(wordAt, tokens) : wordAt, tokens);
  const auto* kind = [&]() -> const char* {
    if (word == "VIEW" || materialized) return "view";
    if (word == "SEQUENCE") return "sequence";
    if (word == "FUNCTION" || word == "PROCEDURE" || word == "ROUTINE" || word == "AGGREGATE") return "routine";
    return nullptr;
  }();
  if (kind != nullptr) {
    std::string schema, name;
    SplitObjectName(TokenAt(tokens, nameAt), schema, name);
    for (TVELNamedObject* object : *Model) {
      auto* dbObject = dynamic_cast<TVELDatabaseObject*>(object);
      const bool ofKind = (kind[0] == 'v' && dynamic_cast<TVELView*>(object) != nullptr) ||
                          (kind[0] == 's' && dynamic_cast<TVELSequence*>(object) != nullptr) ||
                          (kind[0] == 'r' && dynamic_cast<TVELProcedure*>(object) != nullptr);
      if (!ofKind || !SameText(dbObject->GetName(), name) || (!schema.empty() && !SameText(dbObject->Schema, schema)))
        continue;
      dbObject->Comment = comment;
      MarkApplied(tokens);
      return;
    }
    AddMessage(nullptr, TVELMessageKind::Warning,
               Fmt("not imported: COMMENT ON %s %s: the model has no such %s.", word, ExpandStringRefs(TokenAt(tokens, nameAt)), kind),
               nullptr);
    return;
  }
  if (FindToken("(", 0, tokens) < 0) return;

  // COMMENT ON table (column IS text, ...), the table by its bare name.
  std::string schema, name;
  SplitObjectName(tokens[wordAt], schema, name);
  TVELEntity* entity = Model->FindEntity(name);
  if (entity == nullptr) return;
  const int open = FindToken("(", 0, tokens);
  if (open < 0) return;
  for (const TStringList& item : ParenthesisedItems(tokens, open)) {
    if (item.empty()) continue;
    const int is = IndexAfterToken("IS", 0, item);
    if (is < 0) continue;
    if (TVELNamedObject* attribute = entity->Attributes.FindByName(NameOf(item.front())))
      static_cast<TVELAttribute*>(attribute)->Comment = NameOf(item[is]);
  }
  MarkApplied(tokens);
}

void TVELSQLParser::CommentOnTablePart(TTokenView tokens, int wordAt, const std::string& comment) {
  const std::string word = UpperCase(tokens[static_cast<std::size_t>(wordAt)]);
  const int nameAt = NextNonBlankAfter(wordAt, tokens);
  const std::string written = ExpandStringRefs(TokenAt(tokens, nameAt));
  // IS NULL takes a comment away.
  const int is = IndexAfterToken("IS", 0, tokens);
  const std::string text = TokenIs(tokens, is, "NULL") ? std::string() : comment;
  auto notImported = [&](const std::string& why) {
    AddMessage(nullptr, TVELMessageKind::Warning,
               Fmt("not imported: COMMENT ON %s %s: %s.", word, written, why), nullptr);
  };
  if (word == "INDEX") {
    if (TVELIndex* index = FindIndexByName(TokenAt(tokens, nameAt))) index->Comment = text;
    else notImported("the model has no such index");
    return;
  }
  if (word == "STATISTICS") {
    // The statistics object is a statement of its table's: its comment
    // follows that statement.
    std::string schema, name;
    SplitObjectName(TokenAt(tokens, nameAt), schema, name);
    for (TVELNamedObject* object : *Model) {
      auto* table = dynamic_cast<TVELEntity*>(object);
      if (table == nullptr || table->EndTableScript.find("CREATE STATISTICS") == std::string::npos) continue;
      for (const std::string& line : SplitLines(table->EndTableScript)) {
        TStringList words;
        SplitTokens(line, words);
        int at = NonBlankAfter(NextNonBlankAfter(-1, words), 2, words);
        if (TokenIs(words, at, "IF")) at = NonBlankAfter(at, 3, words);
        std::string kept, keptName;
        if (!TokenIs(words, NonBlankAfter(NextNonBlankAfter(-1, words), 1, words), "STATISTICS") || at < 0) continue;
        SplitObjectName(words[static_cast<std::size_t>(at)], kept, keptName);
        if (keptName != name || (!schema.empty() && !kept.empty() && !SameText(kept, schema))) continue;
        table->EndTableScript += "\r\n" + JoinExpanded(tokens, NextNonBlankAfter(-1, tokens)) + ";";
        return;
      }
    }
    notImported("the model keeps no such statistics object");
    return;
  }
  // CONSTRAINT name ON [DOMAIN] table.
  const int on = NextNonBlankAfter(nameAt, tokens);
  const int tableAt = NextNonBlankAfter(on, tokens);
  if (TokenIs(tokens, tableAt, "DOMAIN")) {
    notImported("the model keeps no comment of a domain's check");
    return;
  }
  TVELEntity* table = tableAt < 0 ? nullptr : FindTable(NameOf(tokens[static_cast<std::size_t>(tableAt)]));
  TVELConstraint* constraint = table == nullptr ? nullptr : FindConstraintByServerName(*table, NameOf(written));
  if (constraint == nullptr) {
    notImported("the model has no such constraint");
    return;
  }
  constraint->Comment = text;
}

TVELConstraint* TVELSQLParser::FindConstraintByServerName(TVELEntity& table, const std::string& name) const {
  for (TVELConstraint* constraint : table.GetAllConstraints()) {
    if (constraint->GetName() == name) return constraint;
    if (!constraint->GetName().empty()) continue;
    // An unnamed constraint has the name the server gave it: the table's,
    // its columns' and the kind's.
    TStringList columns;
    constraint->GetAttributeIDs().GetNames(columns);
    std::string label;
    switch (constraint->Kind) {
      case TVELConstraintKind::PrimaryKey:
        columns.clear();
        label = "pkey";
        break;
      case TVELConstraintKind::ForeignKey: label = "fkey"; break;
      case TVELConstraintKind::Unique: label = "key"; break;
      case TVELConstraintKind::Check:
        if (ServerCheckName(table, *constraint) != name) continue;
        label.clear();
        break;
      default: continue;
    }
    if (!label.empty() && ServerObjectName(table.GetName(), JoinStrings(columns, "_"), label) != name) continue;
    // Named so, the script's comment can find it again.
    constraint->SetNameTemplate(name);
    return constraint;
  }
  return nullptr;
}

std::string TVELSQLParser::ServerCheckName(const TVELEntity& table, const TVELConstraint& check) {
  std::string column;
  TVELAttributeIDs read;
  if (const auto* owner = dynamic_cast<const TVELAttribute*>(check.Owner)) {
    column = owner->GetName();
  } else if (check.GetAttributesInExpression(check.Value, read) && read.Count() == 1) {
    for (const TVELAttribute* attribute : table.Attributes)
      if (read.Contains(*attribute)) column = attribute->GetName();
  }
  return ServerObjectName(table.GetName(), column, "check");
}

void TVELSQLParser::ParseExtendedProperty(const std::string& text) {
  TStringList tokens;
  SplitTokens(ReplaceAllIgnoringCase(text, " = N", "=N"), tokens);
  int procedure = IndexAfterToken("EXEC", 0, tokens);
  if (FindToken("EXEC", 0, tokens) < 0) procedure = IndexAfterToken("EXECUTE", 0, tokens);
  if (procedure < 0) return;
  const std::string called = UpperCase(tokens[procedure]);
  if (called != "SP_ADDEXTENDEDPROPERTY" && called != "SYS.SP_ADDEXTENDEDPROPERTY") return;
  const int first = NextNonBlankAfter(procedure, tokens);
  if (first < 0) return;
  for (std::string& token : tokens)
    for (std::string_view parameter : kPropertyParameters) token = ReplaceAllIgnoringCase(token, parameter, "");

  try {
    const std::string property = UpperCase(UnquoteIdentifier(WithoutNationalPrefix(ExpandStringRefs(tokens[first]))));
    if (property != "MS_DESCRIPTION" && property != "DESCRIPTION" && property != "TABLE DESCRIPTION" &&
        property != "COLUMN DESCRIPTION")
      return;
    TStringList values;
    for (int i = first + 1; i < static_cast<int>(tokens.size()); ++i)
      if (!IsBlankToken(tokens[i]) && tokens[i] != ",")
        values.push_back(WithoutNationalPrefix(ExpandStringRefs(tokens[i])));
    if (values.empty()) return;

    const std::string& quote = Model->DatabaseSettings->QUOTE;
    const char quoteChar = quote.empty() ? '"' : quote.front();
    const std::string comment = RemoveSurroundingQuotes(
        TrimBlanksAndBreaks(StripSQLCommentsForComment(values[0], quote, quote, TargetIsMySQL() ? "\\" : "'")),
        quoteChar);
    auto level = [&](std::size_t at) { return RemoveSurroundingQuotes(values[at], quoteChar); };
    const std::string schema = values.size() > 2 ? level(2) : std::string();
    const std::string table = values.size() > 4 ? level(4) : std::string();
    std::string column = values.size() == 7 ? level(6) : std::string();
    if (SameText(column, "NULL")) column.clear();

    TVELEntity* entity = Model->FindEntity(table);
    if (entity == nullptr && !schema.empty()) entity = Model->FindEntity(schema + "." + table);
    if (entity == nullptr) return;
    if (column.empty()) {
      entity->Comment = comment;
      MarkStatementApplied();
    } else if (TVELNamedObject* attribute = entity->Attributes.FindByName(column)) {
      static_cast<TVELAttribute*>(attribute)->Comment = comment;
      MarkStatementApplied();
    }
  } catch (const std::exception&) {
    // A call the form does not fit changes nothing.
  }
}
