// Index, view, routine, trigger and sequence statements of the script
// import. Bodies of views, routines and triggers are kept as code text; only
// names, owning tables and a few options are read from them.
#include <algorithm>

#include "dbaccess/zImportFixups.h"
#include "dbaccess/zSQLParser.h"
#include "dbaccess/zSQLParserTokens.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTargetLimits.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

// The token at value and up to two more glued to it ("-", "5").
std::string GluedValue(TTokenView tokens, int value) {
  if (value < 0) return {};
  std::string text = tokens[value];
  for (int next = value + 1; next <= value + 2 && !IsBlankToken(TokenAt(tokens, next)); ++next) text += tokens[next];
  return text;
}

// The MINVALUE or MAXVALUE clause: the word after the keyword and up to two
// more tokens glued to it. "NO MINVALUE" (pg_dump) names no value at all.
std::string SequenceBound(std::string_view keyword, TTokenView tokens) {
  const int at = FindToken(keyword, 0, tokens);
  if (at < 0) return {};
  int before = at - 1;
  while (before >= 0 && IsBlankToken(tokens[before])) --before;
  if (TokenIs(tokens, before, "NO")) return {};
  return GluedValue(tokens, NextNonBlankAfter(at, tokens));
}

}  // namespace

std::string TVELSQLParser::JoinExpanded(TTokenView tokens, int from) const {
  std::string text;
  if (from < 0) return text;
  const bool mySQL = TargetIsMySQL();
  for (int i = from; i < static_cast<int>(tokens.size()); ++i) {
    const std::string& token = tokens[i];
    if (token.empty())
      text += "\r\n";
    else if (token.find('%') == std::string::npos && (!mySQL || token.find('\'') == std::string::npos))
      text += token;  // what ExpandStringRefs would give back unchanged
    else
      text += ExpandStringRefs(token);
  }
  return text;
}

void TVELSQLParser::SplitObjectName(const std::string& token, std::string& schema, std::string& name) const {
  // Only a dot outside quotes and brackets separates parts: "x.y" is one name.
  const std::string text = ExpandStringRefs(token);
  std::vector<std::string> parts(1);
  char close = 0;
  for (const char c : text) {
    if (close != 0) {
      if (c == close) close = 0;
    } else if (c == '"' || c == '`') {
      close = c;
    } else if (c == '[') {
      close = ']';
    } else if (c == '.') {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  name = UnquoteIdentifier(FoldBareName(parts.back()));
  schema = parts.size() > 1 ? UnquoteIdentifier(FoldBareName(parts[parts.size() - 2])) : std::string();
}

std::string TVELSQLParser::ServerCaseName(const std::string& nameToken, std::string name) const {
  const TVELDatabaseSettings* settings = Model != nullptr ? Model->DatabaseSettings.get() : nullptr;
  if (settings == nullptr || !settings->foldsunquotednames || settings->foldsunquotednamestolower) return name;
  const std::string written = ExpandStringRefs(nameToken);
  if (written.find_first_of("\"[`") != std::string::npos) return name;
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

TVELDatabaseObject* TVELSQLParser::AddNamedObject(TVELObjectType type, const std::string& nameToken, bool serverCase) {
  std::string schema, name;
  SplitObjectName(nameToken, schema, name);
  if (serverCase) name = ServerCaseName(nameToken, name);
  auto* object = static_cast<TVELDatabaseObject*>(Model->AddObject(type, true));
  object->SetName(name);
  // A domain's name is looked up whole where a column names it; a dot in
  // it would split it when written, unless it has a schema.
  object->Schema = type == TVELObjectType::Domain ? SchemaFor(schema, object->GetName())
                                                  : (schema.empty() ? searchPathSchema_ : schema);
  DoObjectAdded(object);
  return object;
}

namespace {

int CountIndexesNamed(const TVELEntity& table, const std::string& name) {
  int count = 0;
  for (const TVELIndex* index : table.Indexes) count += SameText(index->GetName(), name) ? 1 : 0;
  return count;
}

}  // namespace

void TVELSQLParser::ParseCreateIndex(TVELEntity* entity, TTokenView tokens) {
  if (OptionOff("RevEngIndexes")) return;
  if (FindToken("PRIMARY", 0, tokens) >= 0 || FindToken("FOREIGN", 0, tokens) >= 0) return;
  // ALTER TABLE t ADD INDEX ...: the table statement gives its table.
  if (entity == nullptr && IsFirstToken("ALTER", tokens) &&
      TokenIs(tokens, NextNonBlankAfter(NextNonBlankIndex(0, tokens), tokens), "TABLE"))
    return;
  // SQL Server's full-text index (CREATE FULLTEXT INDEX ON t (...) KEY
  // INDEX k ...) has no name and lives in a full-text catalog: no index of
  // the model holds it. It is kept as a statement of its table's, which the
  // create script runs after the table.
  if (const int fulltext = FindToken("FULLTEXT", 0, tokens);
      entity == nullptr && fulltext >= 0 && TokenIs(tokens, NextNonBlankAfter(fulltext, tokens), "INDEX") &&
      TokenIs(tokens, NonBlankAfter(fulltext, 2, tokens), "ON")) {
    const int tableAt = NonBlankAfter(fulltext, 3, tokens);
    TVELEntity* table = tableAt < 0 ? nullptr : FindTable(NameOf(tokens[tableAt]));
    if (table == nullptr) {
      AddMessage(nullptr, TVELMessageKind::Warning,
                 Fmt("not imported: a full-text index of table \"%s\": the script makes no such table.",
                     tableAt < 0 ? std::string() : NameOf(tokens[tableAt])),
                 nullptr);
      return;
    }
    // The batch ends after it, so that a view or routine after the table
    // still starts a batch of its own.
    AppendEndTableStatement(*table, "CREATE FULLTEXT INDEX ON %tablename%" +
                                        TrimTrailingBlanksAndBreaks(JoinExpanded(tokens, tableAt + 1)) +
                                        ReplaceAllIgnoringCase(Model->DatabaseSettings->TERMINATOR, "#13#10", "\r\n"));
    ++objectsAdded_;
    AddMessage(nullptr, TVELMessageKind::Info,
               Fmt("The full-text index of table \"%s\" is kept as a statement run after the table; the full-text "
                   "catalog it is made in is not modelled.",
                   table->GetName()),
               nullptr);
    return;
  }
  // The word comes before the column list: in UNIQUE(key) "key" is a column.
  const int columnsAt = FindToken("(", 0, tokens);
  int nameAt = -1;
  for (std::string_view word : {"INDEX", "KEY", "FULLTEXT"})
    if (const int at = FindToken(word, 0, tokens); at >= 0 && (columnsAt < 0 || at < columnsAt)) {
      nameAt = IndexAfterToken(word, 0, tokens);
      break;
    }
  // MySQL's UNIQUE (name(255), other) is a unique key with a prefix key
  // part, which a unique constraint of the model cannot hold.
  if (nameAt < 0 && entity != nullptr && UniqueWithPrefixLengths(tokens))
    nameAt = IndexAfterToken("UNIQUE", 0, tokens);
  if (nameAt < 0) return;
  if (TokenIs(tokens, nameAt, "CONCURRENTLY")) nameAt = NextNonBlankAfter(nameAt, tokens);
  if (TokenIs(tokens, nameAt, "IF") && FindToken("EXISTS", 0, tokens) >= 0)
    nameAt = IndexAfterToken("EXISTS", 0, tokens);
  if (nameAt < 0) return;
  // PostgreSQL's CREATE INDEX ON t (...) names no index (CREATE INDEX on ON t
  // names one "on").
  const bool unnamedOn = TokenIs(tokens, nameAt, "ON") && !TokenIs(tokens, NextNonBlankAfter(nameAt, tokens), "ON");
  const std::string name = tokens[nameAt] == "(" || unnamedOn ? std::string() : NameOf(tokens[nameAt]);

  std::string tableName, method;
  if (entity != nullptr) {
    tableName = entity->GetName();
  } else {
    int tableAt = IndexAfterToken("ON", 0, tokens);
    if (tableAt < 0) {
      AddMessage(nullptr, TVELMessageKind::Error, Fmt("Table in index \"%s\" not defined.", name), nullptr);
      return;
    }
    // ON ONLY t: pg_dump's index of a partitioned table.
    if (TokenIs(tokens, tableAt, "ONLY") && NextNonBlankAfter(tableAt, tokens) >= 0)
      tableAt = NextNonBlankAfter(tableAt, tokens);
    tableName = NameOf(tokens[tableAt]);
    // USING method before the column list.
    if (const int using_ = NextNonBlankAfter(tableAt, tokens); TokenIs(tokens, using_, "USING"))
      method = TokenAt(tokens, NextNonBlankAfter(using_, tokens));
  }

  const bool unique = FindToken("UNIQUE", 0, tokens) >= 0;
  std::string clustering;
  if (!Model->DatabaseSettings->IdxClusteringCodes.empty()) {
    if (FindToken("NONCLUSTERED", 0, tokens) >= 0) clustering = "NONCLUSTERED";
    else if (FindToken("CLUSTERED", 0, tokens) >= 0) clustering = "CLUSTERED";
  }
  std::string sortOption;
  if (FindToken("DESC", 0, tokens) >= 0) sortOption = "DESC";
  if (FindToken("ASC", 0, tokens) >= 0) sortOption = "ASC";
  // Firebird orders the whole index (CREATE DESC[ENDING] INDEX), and its
  // target names the orders in full.
  if (const int open = FindToken("(", 0, tokens); open >= 0) {
    const TTokenView head = tokens.first(static_cast<std::size_t>(open));
    if (FindToken("DESCENDING", 0, head) >= 0) sortOption = "DESC";
    if (FindToken("ASCENDING", 0, head) >= 0) sortOption = "ASC";
  }
  if (!sortOption.empty()) {
    const TStringList& codes = Model->DatabaseSettings->IdxOrderCodes;
    const std::string full = sortOption == "DESC" ? "DESCENDING" : "ASCENDING";
    const auto listed = [&codes](const std::string& code) {
      return std::any_of(codes.begin(), codes.end(), [&code](const std::string& c) { return SameText(c, code); });
    };
    if (!listed(sortOption) && listed(full)) sortOption = full;
  }

  // Expressions and words such as DESC land among the names too; only the
  // names of the table's columns become index columns.
  const int open = FindToken("(", 0, tokens);
  const TStringList columns = TokensInParens(tokens, open);
  if (columns.empty()) {
    // An index without columns would write invalid DDL: none is made.
    AddMessage(nullptr, TVELMessageKind::Error, Fmt("Index columns for index \"%s\" not found.", name), nullptr);
    return;
  }
  // The options follow the ")" that closes the list, so an expression
  // column's own parentheses stay out of them.
  const int close = ClosingParen(tokens, open);
  const std::string options(TrimView(JoinExpanded(tokens, close < 0 ? -1 : NextNonBlankAfter(close, tokens))));

  // The element form already has its table: a second table of the same name
  // must not receive the index.
  TVELEntity* table = entity != nullptr ? entity : FindTable(tableName);
  if (table == nullptr &&
      AppendToViewCode(tableName, tokens, "Index", NameOf(TokenAt(tokens, IndexAfterToken("INDEX", 0, tokens)))))
    return;
  if (table == nullptr) {
    AddMessage(nullptr, TVELMessageKind::Error,
               Fmt("Invalid index \"%s\". Table \"%s\" not found in list of tables.", name, tableName), nullptr);
    return;
  }
  std::string shortName, schema;
  if (!name.empty()) SplitObjectName(tokens[nameAt], schema, shortName);
  // MySQL names an unnamed index after its first column, then _2, _3 on a
  // clash: the catalogue import of the same table reads those names.
  if (shortName.empty() && TargetIsMySQL()) {
    const std::string base = NameOf(columns.front());
    shortName = base;
    for (int n = 2; table->Indexes.FindByName(shortName) != nullptr; ++n) shortName = base + "_" + std::to_string(n);
  }
  auto* index = table->AddChild<TVELIndex>(true);
  index->SetNameTemplate(shortName);
  DoObjectAdded(index);
  if (unique) index->IndexType = "UNIQUE";
  // The keyword stands before the column list: a column named fulltext
  // makes no full-text index.
  if (const int fulltext = FindToken("FULLTEXT", 0, tokens); fulltext >= 0 && fulltext < open)
    index->IndexType = "FULLTEXT";
  if (const int spatial = FindToken("SPATIAL", 0, tokens); spatial >= 0 && spatial < open)
    index->IndexType = "SPATIAL";
  if (!clustering.empty()) index->Clustering = clustering;
  index->IndexSortOption = sortOption;
  if (!method.empty() && !SameText(method, "btree")) {
    index->ExtraProps.SetValue("ep_indexmethod", ExpandStringRefs(method));
    // Only btree indexes are ordered.
    index->IndexSortOption.clear();
  }
  // Element by element: an element that starts with a column of the table is
  // that column, the words after it (a collation, an operator class, ASC,
  // DESC, NULLS FIRST) its options; any other element of several tokens
  // (lower(name), a function of a qualified name, array items, a JSON path)
  // is kept as the expression it is, or the index would be left over nothing
  // and never written back.
  const int listEnd = close < 0 ? static_cast<int>(tokens.size()) : close;
  int depth = 0;
  for (int from = open + 1, i = open + 1; i <= listEnd; ++i) {
    const std::string& token = TokenAt(tokens, i);
    if (i < listEnd && (token == "(" || token == "[")) ++depth;
    else if (i < listEnd && (token == ")" || token == "]")) --depth;
    if (i < listEnd && (depth > 0 || token != ",")) continue;
    const int first = NextNonBlankAfter(from - 1, tokens);
    if (first >= 0 && first < i) {
      const int rest = NextNonBlankAfter(first, tokens);
      auto* attribute = dynamic_cast<TVELAttribute*>(table->Attributes.FindByName(NameOf(tokens[first])));
      if (attribute != nullptr) {
        TVELIndexColumn* column = index->AddColumn(attribute, "");
        // MySQL's prefix key part, name(10), keeps its length as an option.
        if (rest >= 0 && rest < i &&
            (FindToken("(", rest, tokens.first(static_cast<std::size_t>(i))) < 0 ||
             (TargetIsMySQL() && TokenIs(tokens, rest, "("))))
          column->SortOption = ExpandStringRefs(JoinOneLine(tokens, rest, i - 1));
      } else if (rest >= 0 && rest < i) {
        index->AddColumn(nullptr, ExpandStringRefs(JoinOneLine(tokens, from, i - 1)));
      }
    }
    from = i + 1;
  }
  // Columns that carry their own order: the index's would be given to the
  // others too. An expression's text holds its own words (lower(n) DESC).
  for (int c = 0; c < index->Columns.Count(); ++c)
    if (!index->GetColumn(c)->SortOption.empty() || index->GetColumn(c)->IsExpression) index->IndexSortOption.clear();
  index->IndexOptions = options;
  // PostgreSQL names an unnamed index after its table and columns, as its
  // catalogue then holds it, with a number on a clash.
  if (shortName.empty() && StartsWithText(Model->DatabaseSettings->DBID, "postgresql"))
    shortName = NameIndexAsServer(*table, *index);
  AddMessage(nullptr, TVELMessageKind::Info, Fmt("Index \"%s\" successfully imported.", shortName), nullptr);
  MarkApplied(tokens);
}

std::string TVELSQLParser::NameIndexAsServer(TVELEntity& table, TVELIndex& index) {
  std::string base = table.GetName();
  for (int c = 0; c < index.Columns.Count(); ++c) {
    const TVELIndexColumn* column = index.GetColumn(c);
    base += "_" + (column->IsExpression ? std::string("expr") : column->GetName());
  }
  base = base.substr(0, 59) + "_idx";
  std::string name = base;
  for (int n = 1; table.Indexes.Count() > 1 && CountIndexesNamed(table, name) > 0; ++n) name = base + std::to_string(n);
  index.SetNameTemplate(name);
  return name;
}

bool TVELSQLParser::AppendToViewCode(const std::string& viewName, TTokenView tokens, std::string_view what,
                                     const std::string& objectName) {
  std::string schema, name;
  SplitObjectName(viewName, schema, name);
  for (TVELNamedObject* object : *Model) {
    auto* view = dynamic_cast<TVELView*>(object);
    if (view == nullptr || !SameText(view->GetName(), name) || (!schema.empty() && !SameText(view->Schema, schema)))
      continue;
    // The model keeps no index or trigger of a view: the statement goes with
    // the (materialized or indexed) view's code, which the create script runs
    // whole. Where the terminator ends a batch (GO), the statement starts a
    // batch of its own, as the server wants of CREATE VIEW and CREATE TRIGGER.
    const std::string& terminator = Model->DatabaseSettings->TERMINATOR;
    std::string code(TrimView(view->Code));
    while (!code.empty() && code.back() == ';') code.pop_back();
    const std::string separator = terminator.size() < 2 ? std::string(";") : terminator;
    view->Code = code + separator + "\r\n" + std::string(TrimView(JoinExpanded(tokens, NextNonBlankAfter(-1, tokens))));
    AddMessage(nullptr, TVELMessageKind::Info,
               Fmt("%s \"%s\" of view \"%s\" kept with the view's code.", what, objectName, view->GetName()), nullptr);
    MarkApplied(tokens);
    return true;
  }
  return false;
}

void TVELSQLParser::ParseCreateProcedure(TTokenView tokens) {
  if (OptionOff("RevEngProcedures")) return;
  // CREATE TRIGGER ... EXECUTE PROCEDURE names a routine, and CREATE
  // OPERATOR ... (PROCEDURE = f) one too; a function that RETURNS TRIGGER is
  // one of its own.
  const std::string kind = CreatedKind(tokens);
  if (!kind.empty() && kind != "PROCEDURE" && kind != "FUNCTION" && kind != "PROC") return;
  const int procedure = IndexAfterToken("PROCEDURE", 0, tokens);
  const int function = IndexAfterToken("FUNCTION", 0, tokens);
  if (FindToken("PROCEDURE", 0, tokens) < 0 && FindToken("FUNCTION", 0, tokens) < 0) return;
  int start = FindToken("CREATE", 0, tokens);
  if (start < 0) {
    start = FindToken("ALTER", 0, tokens);
    // ALTER FUNCTION f() OWNER TO x changes a routine that exists; only an
    // ALTER with a body restates one.
    if (start < 0 || FindToken("AS", 0, tokens) < 0) return;
  }
  int nameAt = procedure < 0 ? function : function < 0 ? procedure : std::min(procedure, function);
  if (nameAt < start) return;
  if (TokenIs(tokens, nameAt, "IF")) nameAt = IndexAfterToken("EXISTS", 0, tokens);
  if (nameAt < 0) return;

  // ALTER PROCEDURE p ... AS restates a routine the script made before:
  // isql's extracts make each procedure first with an empty body, so that
  // procedures calling each other load in any order, and give it its body
  // later. The routine keeps one code, the body's, written as its CREATE.
  if (IsKeyword(tokens[start], "ALTER")) {
    std::string schema, name;
    SplitObjectName(tokens[nameAt], schema, name);
    if (TVELProcedure* earlier = Model->FindProcedure(schema.empty() ? name : schema + "." + name)) {
      earlier->Code = "CREATE" + JoinExpanded(tokens, start + 1);
      AddMessage(nullptr, TVELMessageKind::Info,
                 Fmt("Procedure \"%s\" takes the body its ALTER statement gives.", earlier->GetName()), nullptr);
      MarkApplied(tokens);
      return;
    }
  }
  // CREATE OR REPLACE of a routine the script made before gives it another
  // body: the server keeps one routine, and so does the model (its drop
  // script would drop it twice).
  if (IsKeyword(tokens[start], "CREATE") && TokenIs(tokens, NextNonBlankAfter(start, tokens), "OR") &&
      TokenIs(tokens, NonBlankAfter(start, 2, tokens), "REPLACE")) {
    std::string code = JoinExpanded(tokens, start);
    if (TVELProcedure* earlier = FindRestatedRoutine(tokens[nameAt], code)) {
      earlier->Code = std::move(code);
      AddMessage(nullptr, TVELMessageKind::Info,
                 Fmt("Procedure \"%s\" takes the body its CREATE OR REPLACE statement gives.", earlier->GetName()),
                 nullptr);
      MarkApplied(tokens);
      return;
    }
  }
  auto* routine = static_cast<TVELProcedure*>(AddNamedObject(TVELObjectType::Procedure, tokens[nameAt], true));
  routine->Code = JoinExpanded(tokens, start);
  MarkApplied(tokens);
  AddMessage(nullptr, TVELMessageKind::Info, Fmt("Procedure \"%s\" successfully imported.", routine->GetName()),
             nullptr);
}

void TVELSQLParser::ReadGlobalTemporary(TVELEntity& entity, TStringList& tokens, int create, int listEnd) {
  const int global = NextNonBlankAfter(create, tokens);
  if (!TokenIs(tokens, global, "GLOBAL") || !TokenIs(tokens, NextNonBlankAfter(global, tokens), "TEMPORARY")) return;
  entity.ExtraProps.SetValue("ep_temporary", "GLOBAL TEMPORARY");
  // Every engine that has such tables empties them at commit unless told.
  std::string onCommit = "DELETE ROWS";
  for (int on = listEnd < 0 ? -1 : FindOutsideParens("ON", listEnd + 1, tokens); on >= 0;
       on = FindOutsideParens("ON", on + 1, tokens)) {
    const int commit = NextNonBlankAfter(on, tokens);
    const int action = NextNonBlankAfter(commit, tokens);
    const int rows = NextNonBlankAfter(action, tokens);
    if (!TokenIs(tokens, commit, "COMMIT") || !TokenIs(tokens, rows, "ROWS") ||
        (!TokenIs(tokens, action, "DELETE") && !TokenIs(tokens, action, "PRESERVE")))
      continue;
    onCommit = UpperCase(tokens[action]) + " ROWS";
    tokens.erase(tokens.begin() + on, tokens.begin() + rows + 1);
    break;
  }
  entity.ExtraProps.SetValue("ep_oncommit", onCommit);
  if (const TVELDatabaseSettings* settings = Model->DatabaseSettings.get())
    if (const std::string lost = TemporaryTableMadePermanent(entity, *settings); !lost.empty())
      AddMessage(nullptr, TVELMessageKind::Warning, lost, &entity);
}

std::string RoutineStatementEnd(const TVELDatabaseSettings& settings) {
  const std::string& templ = settings.SQLCreateProcedure;
  const std::size_t code = templ.find("%proccode%");
  if (code == std::string::npos) return settings.TERMINATOR;
  std::string end = templ.substr(code + std::string_view("%proccode%").size());
  for (const char* reset : {"#13#10SET TERM", "#13#10DELIMITER"})
    if (const std::size_t at = FindTextFrom(reset, end, 1); at != 0) end.resize(at - 1);
  end = ReplaceAllIgnoringCase(ReplaceAllIgnoringCase(end, "%terminator%", settings.TERMINATOR), "#13#10", "\r\n");
  return end.empty() ? settings.TERMINATOR : end;
}

void TVELSQLParser::KeepPackage(TTokenView tokens) {
  const int create = FindToken("CREATE", 0, tokens);
  int nameAt = create < 0 ? -1 : IndexAfterToken("PACKAGE", create, tokens);
  const bool body = TokenIs(tokens, nameAt, "BODY");
  if (body) nameAt = NextNonBlankAfter(nameAt, tokens);
  if (nameAt < 0) return;
  const std::string code(TrimView(JoinExpanded(tokens, create)));
  std::string schema, name;
  SplitObjectName(tokens[nameAt], schema, name);
  // The body goes with its package's header, after it: one routine makes
  // both, in the order the server needs them.
  TVELProcedure* header = body ? Model->FindProcedure(schema.empty() ? name : schema + "." + name) : nullptr;
  if (header != nullptr && FindTextFrom("PACKAGE", std::string_view(header->Code).substr(0, 80), 1) != 0) {
    header->Code = std::string(TrimView(header->Code)) + RoutineStatementEnd(*Model->DatabaseSettings) + "\r\n" + code;
    AddMessage(nullptr, TVELMessageKind::Info,
               Fmt("The body of package \"%s\" is kept with the package's code.", header->GetName()), nullptr);
    MarkApplied(tokens);
    return;
  }
  auto* routine = static_cast<TVELProcedure*>(AddNamedObject(TVELObjectType::Procedure, tokens[nameAt]));
  routine->Code = code;
  MarkApplied(tokens);
  AddMessage(nullptr, TVELMessageKind::Info,
             Fmt("The package%s \"%s\" is kept as a routine whose code makes it.", body ? " body" : "",
                 routine->GetName()),
             nullptr);
}

void TVELSQLParser::KeepAsRoutine(std::string_view kind, TTokenView tokens) {
  const int create = FindToken("CREATE", 0, tokens);
  const int nameAt = IndexAfterToken(UpperCase(kind), create, tokens);
  if (create < 0 || nameAt < 0) return;
  auto* routine = static_cast<TVELProcedure*>(AddNamedObject(TVELObjectType::Procedure, tokens[nameAt]));
  routine->Code = JoinExpanded(tokens, create);
  MarkApplied(tokens);
  AddMessage(nullptr, TVELMessageKind::Info,
             Fmt("The %s \"%s\" is kept as a routine whose code makes it.", kind, routine->GetName()), nullptr);
}

void TVELSQLParser::ParseCreateView(TTokenView tokens) {
  if (OptionOff("RevEngViews")) return;
  const int create = FindToken("CREATE", 0, tokens);
  const int as = FindToken("AS", 0, tokens);
  int nameAt = IndexAfterToken("VIEW", 0, tokens);
  if (create < 0 || as < 0 || nameAt < create || nameAt > as) return;
  if (TokenIs(tokens, nameAt, "IF")) nameAt = IndexAfterToken("EXISTS", 0, tokens);
  if (nameAt < 0) return;

  // A dump makes each view twice: a stand-in first (so that views reading
  // views load in any order), then the view itself, which replaces it.
  TVELView* view = nullptr;
  if (TargetIsMySQL())
    for (TVELNamedObject* object : *Model)
      if (auto* earlier = dynamic_cast<TVELView*>(object); earlier != nullptr && SameText(earlier->GetName(), NameOf(tokens[nameAt])))
        view = earlier;
  if (view == nullptr) view = static_cast<TVELView*>(AddNamedObject(TVELObjectType::View, tokens[nameAt]));
  view->Code = JoinExpanded(tokens, create);
  MarkApplied(tokens);
  AddMessage(nullptr, TVELMessageKind::Info, Fmt("View \"%s\" successfully imported.", view->GetName()), nullptr);
}

void TVELSQLParser::ParseCreateTrigger(TTokenView tokens) {
  if (OptionOff("RevEngTriggers")) return;
  const int create = FindToken("CREATE", 0, tokens);
  if (CreatedKind(tokens) != "TRIGGER") return;
  int nameAt = IndexAfterToken("TRIGGER", 0, tokens);
  if (create < 0 || nameAt < 0) return;
  if (TokenIs(tokens, nameAt, "IF")) nameAt = IndexAfterToken("EXISTS", 0, tokens);
  if (nameAt < 0) return;
  std::string schema, name;
  SplitObjectName(tokens[nameAt], schema, name);
  name = ServerCaseName(tokens[nameAt], name);

  // ON t in the common form, FOR t where the table follows the trigger's name.
  const int on = FindToken("ON", nameAt + 1, tokens);
  const int forWord = FindToken("FOR", nameAt + 1, tokens);
  const int before = on < 0 ? forWord : forWord < 0 ? on : std::min(on, forWord);
  const int tableAt = before < 0 ? -1 : NextNonBlankAfter(before, tokens);
  if (tableAt < 0) return;
  const std::string tableName = NameOf(tokens[tableAt]);
  TVELEntity* table = FindTable(tableName);
  if (table == nullptr && AppendToViewCode(tableName, tokens, "Trigger", name)) return;
  if (table == nullptr) {
    AddMessage(nullptr, TVELMessageKind::Error,
               Fmt("Invalid trigger \"%s\". Table \"%s\" not found in list of tables.", name, tableName), nullptr);
    return;
  }
  auto* trigger = table->AddChild<TVELTrigger>(true);
  trigger->SetName(name);
  DoObjectAdded(trigger);
  trigger->Code = JoinExpanded(tokens, create);
  MarkApplied(tokens);
  AddMessage(nullptr, TVELMessageKind::Info, Fmt("Trigger \"%s\" successfully imported.", trigger->GetName()),
             nullptr);
}

void TVELSQLParser::ParseCreateSequence(TTokenView tokens) {
  if (OptionOff("RevEngSequences")) return;
  if (FindToken("CREATE", 0, tokens) < 0) return;
  const char* keyword = FindToken("SEQUENCE", 0, tokens) >= 0    ? "SEQUENCE"
                        : FindToken("GENERATOR", 0, tokens) >= 0 ? "GENERATOR"
                                                                 : nullptr;
  if (keyword == nullptr) return;
  int nameAt = IndexAfterToken(keyword, 0, tokens);
  if (TokenIs(tokens, nameAt, "IF")) nameAt = IndexAfterToken("EXISTS", 0, tokens);
  if (nameAt < 0) return;

  const std::string integerType = TokenAt(tokens, TokenAfterWord("AS", nameAt, tokens));
  // BY and WITH are optional; a sign is a token of its own.
  int32_t increment = 1;
  int incrementBy = IndexAfterToken("INCREMENT", 0, tokens);
  if (TokenIs(tokens, incrementBy, "BY")) incrementBy = NextNonBlankAfter(incrementBy, tokens);
  if (incrementBy >= 0) increment = StrToIntDef(GluedValue(tokens, incrementBy), 1);
  int32_t seed = 0;
  int start = IndexAfterToken("START", 0, tokens);
  if (start >= 0) {
    if (TokenIs(tokens, start, "WITH")) start = NextNonBlankAfter(start, tokens);
    seed = StrToIntDef(GluedValue(tokens, start), 0);
  }
  const int cache = IndexAfterToken("CACHE", 0, tokens);
  const bool noCache = cache < 0 && FindToken("NOCACHE", 0, tokens) >= 0;
  std::string cycle;
  const int cycleAt = FindToken("CYCLE", 1, tokens);
  if (cycleAt >= 0) {
    int before = cycleAt - 1;
    while (before >= 0 && IsBlankToken(tokens[before])) --before;
    cycle = TokenIs(tokens, before, "NO") ? "NO CYCLE" : "CYCLE";
  }
  if (FindToken("NOCYCLE", 0, tokens) >= 0) cycle = "NOCYCLE";
  std::string order;
  if (FindToken("ORDER", 0, tokens) >= 0) order = "ORDER";
  if (FindToken("NOORDER", 0, tokens) >= 0) order = "NOORDER";

  auto* sequence = Model->AddObject<TVELSequence>(true);
  std::string schema, name;
  SplitObjectName(tokens[nameAt], schema, name);
  sequence->SetName(ServerCaseName(tokens[nameAt], name));
  sequence->Schema = schema.empty() ? searchPathSchema_ : schema;
  sequence->Increment = increment;
  sequence->Seed = seed;
  sequence->MaxValue = SequenceBound("MAXVALUE", tokens);
  sequence->MinValue = SequenceBound("MINVALUE", tokens);
  // Without START a sequence starts at its bound on the side it counts
  // from (the standard's rule, and the servers' that take the bounds): a
  // seed of 0 there would lie outside MINVALUE 1.
  if (start < 0) {
    int32_t bound = 0;
    if (TryStrToInt(increment > 0 ? sequence->MinValue : sequence->MaxValue, bound)) sequence->Seed = bound;
  }
  sequence->IntegerType = integerType;
  if (cache >= 0) {
    sequence->CacheCode = "CACHE";
    sequence->Cache = tokens[cache];
  } else if (noCache) {
    sequence->CacheCode = "NOCACHE";
  }
  sequence->Cycle = cycle;
  sequence->Order = order;
  DoObjectAdded(sequence);
  MarkApplied(tokens);
  AddMessage(nullptr, TVELMessageKind::Info, Fmt("Sequence \"%s\" successfully imported.", sequence->GetName()),
             nullptr);
}

bool TVELSQLParser::KeepStatistics(const std::string& text) {
  TStringList tokens;
  SplitTokens(text, tokens);
  const int create = NextNonBlankAfter(-1, tokens);
  int nameAt = NonBlankAfter(create, 2, tokens);
  if (TokenIs(tokens, nameAt, "IF")) nameAt = NonBlankAfter(nameAt, 3, tokens);
  // PostgreSQL 14 names a statistics object itself when the statement does not.
  if (TokenIs(tokens, nameAt, "(") || TokenIs(tokens, nameAt, "ON")) nameAt = -1;
  const int from = FindOutsideParens("FROM", std::max(nameAt, create) + 1, tokens);
  const int tableAt = NextNonBlankAfter(from, tokens);
  TVELEntity* table = from < 0 || tableAt < 0 ? nullptr : FindTable(NameOf(tokens[static_cast<std::size_t>(tableAt)]));
  const std::string shown = ExpandStringRefs(JoinOneLine(tokens, create, static_cast<int>(tokens.size()) - 1));
  if (table == nullptr) {
    AddMessage(nullptr, TVELMessageKind::Warning,
               Fmt("not imported: %s: the model holds no table \"%s\" to keep it with.", shown,
                   tableAt < 0 ? std::string() : NameOf(tokens[static_cast<std::size_t>(tableAt)])),
               nullptr);
    ++objectsAdded_;
    return true;
  }
  // A name without a schema is made in the first schema of the search path
  // the script set, not in the table's.
  if (std::string schema, name; nameAt >= 0) {
    SplitObjectName(ExpandStringRefs(tokens[static_cast<std::size_t>(nameAt)]), schema, name);
    if (schema.empty() && !searchPathSchema_.empty())
      tokens[static_cast<std::size_t>(nameAt)] =
          Model->DatabaseSettings->QuoteDDLName(searchPathSchema_) + "." + tokens[static_cast<std::size_t>(nameAt)];
  }
  // The model has no statistics objects: the statement is the table's own,
  // run after it is made, and follows a rename of the table.
  tokens[static_cast<std::size_t>(tableAt)] = "%tablename%";
  const std::string statement = ExpandStringRefs(JoinOneLine(tokens, create, static_cast<int>(tokens.size()) - 1)) + ";";
  if (table->EndTableScript.find(statement) == std::string::npos)
    table->EndTableScript += (table->EndTableScript.empty() ? "" : "\r\n") + statement;
  AddMessage(nullptr, TVELMessageKind::Info,
             Fmt("Statistics object %s of table \"%s\" kept as a statement of the table's.",
                 nameAt < 0 ? std::string("without a name") : "\"" + NameOf(tokens[static_cast<std::size_t>(nameAt)]) + "\"",
                 table->GetName()),
             nullptr);
  ++objectsAdded_;
  return true;
}
