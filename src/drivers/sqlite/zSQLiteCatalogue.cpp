// The SQLite side of the catalogue import. SQLite keeps each table as the
// CREATE TABLE text it was made with, so tables are read by the script
// import's table parser; the rest comes from sqlite_master and PRAGMAs.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <unordered_set>

#include "dbaccess/zDBScript.h"
#include "dbaccess/zSQLParser.h"
#include "dbaccess/zSQLParserTokens.h"
#include "dbaccess/zVirtualTableScript.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"

namespace {

// The text inside the first parenthesis outside quotes, to the ")" that
// closes it, and the text after that ")"; both empty when there is none.
std::pair<std::string, std::string> FirstParenthesised(std::string_view text) {
  std::size_t open = std::string_view::npos;
  int depth = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t skipped = SkipSQLQuoted(text, i);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    if (text[i] == '(') {
      if (depth++ == 0) open = i;
    } else if (text[i] == ')' && depth > 0 && --depth == 0) {
      return {std::string(text.substr(open + 1, i - open - 1)), std::string(TrimView(text.substr(i + 1)))};
    }
    ++i;
  }
  return {};
}


// Whether the word at i ends a foreign key clause that runs before it: the
// start of another constraint, or of a column constraint after an inline
// REFERENCES (NOT NULL, DEFAULT, COLLATE, ...). SQLite reads table
// constraints without commas between them. SET NULL and SET DEFAULT are the
// clause's own actions.
bool EndsForeignKeyClause(const TStringList& tokens, int i) {
  static constexpr std::string_view kWords[] = {"CONSTRAINT", "PRIMARY", "UNIQUE",   "CHECK", "FOREIGN",
                                                "DEFAULT",    "COLLATE", "GENERATED", "AS",   "NULL"};
  const std::string& t = tokens[static_cast<std::size_t>(i)];
  int before = i - 1;
  while (before >= 0 && IsBlankToken(tokens[static_cast<std::size_t>(before)])) --before;
  const bool afterSet = before >= 0 && SameText(tokens[static_cast<std::size_t>(before)], "SET");
  if (SameText(t, "NOT")) return TokenIs(tokens, NextNonBlankAfter(i, tokens), "NULL");
  for (std::string_view word : kWords)
    if (SameText(t, word)) return !afterSet;
  return false;
}

// Blanks the foreign key clauses of a CREATE TABLE token list: an inline
// REFERENCES (with a CONSTRAINT name just before it) to the end of the
// clause, a table-level FOREIGN KEY element whole. The end is the next ","
// or ")" outside the clause's own parentheses, or the next constraint, so
// the columns and constraints after it stay. Returns the names the clauses
// were given, with their child columns folded ("a,b"), in written order;
// expand reads a name or column out of its token.
std::vector<std::pair<std::string, std::string>> BlankForeignKeyClauses(
    TStringList& tokens, const std::function<std::string(const std::string&)>& expand) {
  std::vector<std::pair<std::string, std::string>> names;
  const int count = static_cast<int>(tokens.size());
  for (int at = FindToken("REFERENCES", 1, tokens); at >= 0; at = FindToken("REFERENCES", at + 1, tokens)) {
    int start = 0;
    for (int i = at - 1, depth = 0; i >= 0; --i) {
      const std::string& t = tokens[i];
      if (t == ")") ++depth;
      if ((t == "(" && depth-- == 0) || (t == "," && depth == 0)) {
        start = i + 1;
        break;
      }
    }
    int end = count;
    for (int i = at + 1, depth = 0; i < count; ++i) {
      const std::string& t = tokens[i];
      if (t == "(") ++depth;
      if ((t == ")" && depth-- == 0) || (t == "," && depth == 0) || (depth == 0 && EndsForeignKeyClause(tokens, i))) {
        end = i;
        break;
      }
    }
    // The clause's own start: its CONSTRAINT, its FOREIGN, or the REFERENCES
    // of a column; a table-level clause may follow other constraints.
    int from = at;
    int name = -1;
    std::string columns;
    int foreign = -1;
    for (int i = at - 1, depth = 0; i >= start; --i) {
      if (tokens[i] == ")") ++depth;
      if (tokens[i] == "(") --depth;
      if (depth == 0 && SameText(tokens[i], "FOREIGN")) {
        foreign = i;
        break;
      }
    }
    auto previousWord = [&tokens](int i) {
      for (--i; i >= 0 && IsBlankToken(tokens[i]);) --i;
      return i;
    };
    if (foreign >= 0) {
      from = foreign;
      const int open = FindToken("(", foreign, tokens);
      for (int i = open + 1; open >= 0 && i < at && tokens[i] != ")"; ++i)
        if (!IsBlankToken(tokens[i]) && tokens[i] != ",")
          columns += (columns.empty() ? "" : ",") + FoldedText(UnquoteIdentifier(expand(tokens[i])));
      const int named = previousWord(foreign);
      if (named > start && SameText(tokens[previousWord(named)], "CONSTRAINT")) {
        name = named;
        from = previousWord(named);
      }
    } else {
      const int named = previousWord(at);
      const int before = named > start ? previousWord(named) : -1;
      if (before >= start && SameText(tokens[before], "CONSTRAINT")) {
        from = before;
        name = named;
      }
      const int column = NextNonBlankAfter(start - 1, tokens);
      if (column >= 0) columns = FoldedText(UnquoteIdentifier(expand(tokens[column])));
    }
    if (name >= 0) names.emplace_back(columns, UnquoteIdentifier(expand(tokens[name])));
    for (int i = from; i < end; ++i) tokens[i].clear();
  }
  return names;
}

// The text on one line, runs of blanks and line breaks as one blank.
std::string OneLine(std::string_view text) {
  std::string out;
  for (const char c : TrimView(text)) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank && !out.empty() && out.back() == ' ') continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// An element of an index's column list: the name it starts with (quotes
// taken off) and the words after it, on one line. An element that does not
// start with a name alone ("lower(a)", "(a + b)") has no name.
std::pair<std::string, std::string> IndexElement(std::string_view piece) {
  const std::string_view item = TrimView(piece);
  if (item.empty()) return {};
  std::size_t end = 0;
  const char open = item.front();
  const char close = open == '[' ? ']' : open;
  if (open == '"' || open == '`' || open == '[') {
    for (end = 1; end < item.size(); ++end)
      if (item[end] == close) {
        if (close != ']' && end + 1 < item.size() && item[end + 1] == close) {
          ++end;
          continue;
        }
        ++end;
        break;
      }
  } else {
    while (end < item.size() && (std::isalnum(static_cast<unsigned char>(item[end])) || item[end] == '_' ||
                                 static_cast<unsigned char>(item[end]) >= 0x80))
      ++end;
  }
  const std::string_view rest = TrimView(item.substr(end));
  if (end == 0 || (!rest.empty() && (rest.front() == '(' || rest.front() == '.'))) return {"", OneLine(item)};
  const std::string_view name = item.substr(0, end);
  std::string unquoted(name);
  if (open == '"' || open == '`' || open == '[') {
    unquoted = std::string(name.substr(1, name.size() - 2));
    if (close != ']') unquoted = ReplaceAllIgnoringCase(unquoted, std::string(2, close), std::string(1, close));
  }
  return {unquoted, OneLine(rest)};
}

// "CREATE VIRTUAL TABLE r USING rtree(...)": the module clause from USING on,
// or empty for any other statement.
std::string VirtualTableModule(std::string_view script) {
  TStringList words;
  SplitTokens(std::string(TrimView(script)), words);
  std::vector<std::string> kept;
  for (const std::string& word : words)
    if (!IsBlankText(word)) kept.push_back(word);
  if (kept.size() < 3 || !SameText(kept[0], "CREATE") || !SameText(kept[1], "VIRTUAL")) return {};
  const std::size_t at = FindTextFrom("USING", script, 1);
  return at == 0 ? std::string("USING ?") : std::string(TrimView(script.substr(at - 1)));
}

}  // namespace

// SQLite keeps any declared type, and readers of the file may check it: a
// type the list lacks is kept as declared and named with the affinity SQLite
// gives it; a declaration the model would write otherwise is a Warning.
void TSQLiteConnection::WarnOfRenamedTypes(TVELEntity& entity, const TVELDataDictionary& model) {
  const TSLDatatypes* types = model.DataTypes.get();
  if (types == nullptr) return;
  const auto comparable = [](std::string_view text) {
    std::string out;
    for (const char c : text)
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return UpperCase(out);
  };
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(Fmt("PRAGMA table_xinfo(%Q)", entity.GetName()));
    for (; !query->Eof(); query->Next()) {
      // hidden: 1 a virtual table's hidden column, 2 a VIRTUAL generated
      // column, 3 a STORED one.
      const std::string hidden = query->FieldAsStringByName("hidden");
      if (hidden == "1") continue;
      const std::string column = query->FieldAsStringByName("name");
      const std::string declared(TrimView(query->FieldAsStringByName("type")));
      auto* attribute = dynamic_cast<TVELAttribute*>(entity.Attributes.FindByName(column));
      if (attribute != nullptr && (hidden == "2" || hidden == "3")) {
        if (attribute->ExtraProps.GetValue("ep_generated").empty())
          Log(TVELMessageKind::Warning, attribute,
              Fmt("Column \"%s.%s\" is a generated column whose expression could not be read; it comes in as a "
                  "plain column.",
                  entity.GetName(), column));
        else
          attribute->ExtraProps.SetValue("ep_generatedkind", hidden == "2" ? "VIRTUAL" : "STORED");
      }
      if (declared.empty() || attribute == nullptr || attribute->GetDomain() != nullptr) continue;
      const std::string written = attribute->DataType->GetPhysicalText();
      if (comparable(written) != comparable(declared)) {
        Log(TVELMessageKind::Warning, attribute,
            Fmt("Column \"%s.%s\" is declared \"%s\" and comes in as \"%s\".", entity.GetName(), column, declared,
                written));
      } else if (attribute->DataType->KeepsUnlistedName()) {
        Log(TVELMessageKind::Info, attribute,
            Fmt("Column \"%s.%s\" is declared \"%s\", which %s keeps as declared, with %s affinity.",
                entity.GetName(), column, declared, Settings.dbmsname, DeclaredTypeAffinity(declared)));
      }
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while reading the declared types of table \"%s\".", entity.GetName()), e);
  }
}

std::string TSQLiteConnection::VirtualTableColumnsScript(std::string_view tableName) {
  const auto quoted = [](std::string_view name) { return "\"" + ReplaceAllIgnoringCase(name, "\"", "\"\"") + "\""; };
  std::string columns;
  const std::unique_ptr<TDBQuery> query = OpenCatalogue(Fmt("PRAGMA table_info(%Q)", tableName));
  for (; !query->Eof(); query->Next()) {
    if (!columns.empty()) columns += ", ";
    columns += quoted(query->FieldAsStringByName("name"));
    if (const std::string type = query->FieldAsStringByName("type"); !IsBlankText(type)) columns += " " + type;
  }
  return "CREATE TABLE " + quoted(tableName) + (columns.empty() ? std::string() : " (" + columns + ")");
}

std::vector<std::pair<std::string, std::string>> TSQLiteConnection::ShadowTables() {
  std::vector<std::pair<std::string, std::string>> shadows;
  if (sqlite3_libversion_number() < 3037000) return shadows;
  std::vector<std::string> virtualTables;
  const std::unique_ptr<TDBQuery> query = OpenCatalogue(
      "select name, type from pragma_table_list where schema = 'main' and type in ('virtual', 'shadow')");
  for (; !query->Eof(); query->Next()) {
    if (query->FieldAsStringByName("type") == "virtual")
      virtualTables.push_back(query->FieldAsStringByName("name"));
    else
      shadows.emplace_back(query->FieldAsStringByName("name"), std::string());
  }
  // A shadow table is named after its virtual table and "_": the longest
  // such name wins ("a_b_node" is "a_b"'s, not "a"'s).
  for (auto& [shadow, owner] : shadows)
    for (const std::string& name : virtualTables)
      if (name.size() > owner.size() && shadow.size() > name.size() + 1 && shadow[name.size()] == '_' &&
          SameText(std::string_view(shadow).substr(0, name.size()), name))
        owner = name;
  return shadows;
}

void TSQLiteConnection::ParseCreateTableScript(TVELDataDictionary* model, std::string_view text) {
  // The script import's own preparation: comments stripped outside literals,
  // literals into the strings table, so "-- the key" and 'a--b' both read
  // as they were meant.
  TDBScript script(this);
  script.Source = SplitLines(text);
  // The stored text has no terminator, and the splitter ends statements at one.
  script.Source.push_back(Settings.TERMINATOR.empty() ? ";" : Settings.TERMINATOR);
  script.Execute();
  if (script.Statements.empty()) return;

  TVELSQLParser parser;
  parser.Model = model;
  parser.ImportOptions.Assign(ImportOptions);
  for (const std::string& entry : script.StringsTable)
    parser.StringsTable.push_back(ReplaceAllIgnoringCase(entry, "#13#10", "\r\n"));
  // Line breaks stay: a check written over several lines is read back as
  // written, as the script import reads it.
  const std::string statement = script.Statements.front()->Text;
  TStringList tokens;
  SplitTokens(statement, tokens);
  TrimBlankLines(tokens);
  const auto names = BlankForeignKeyClauses(
      tokens, [&parser](const std::string& token) { return ExpandLiteralRefs(token, parser.StringsTable); });
  const int before = model->Count();
  parser.ParseCreateTable(tokens);
  for (int i = before; i < model->Count(); ++i)
    if (const auto* entity = dynamic_cast<const TVELEntity*>(model->GetObject(i)))
      foreignKeyNames_[FoldedText(entity->GetName())] = names;
}

void TSQLiteConnection::RevEngTables(TVELDataDictionary* model) {
  const std::string sql = GetRevEngSQL(rqTables);
  std::unordered_set<std::string> selected;
  for (const std::string& name : SelectedObjects) selected.insert(FoldedText(name));
  try {
    const std::vector<std::pair<std::string, std::string>> shadows = ShadowTables();
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(sql);
    for (; !query->Eof(); query->Next()) {
      const std::string name = query->FieldAsStringByName("RE_TABLENAME");
      if (!selected.contains(FoldedText(name))) continue;
      const std::string script = query->FieldAsStringByName("RE_SQLSCRIPT");
      if (script.empty()) continue;
      TVirtualTableStatement virtualTable;
      const bool isVirtual = SplitVirtualTableStatement(script, virtualTable);
      if (!isVirtual) {
        if (const std::string module = VirtualTableModule(script); !module.empty()) {
          Log(TVELMessageKind::Warning, nullptr,
              Fmt("The virtual table \"%s\" (%s) is left out: its USING clause could not be read.", name, module));
          continue;
        }
      }
      // One table's fault is that table's: the others are still read.
      try {
        const int before = model->Count();
        // A virtual table's columns are the module's: its stored text names
        // only the module's arguments.
        ParseCreateTableScript(model, isVirtual ? VirtualTableColumnsScript(name) : script);
        TVELEntity* entity = nullptr;
        for (int i = before; i < model->Count() && entity == nullptr; ++i)
          entity = dynamic_cast<TVELEntity*>(model->GetObject(i));
        if (entity == nullptr) continue;
        if (isVirtual) entity->ExtraProps.SetValue("ep_virtualtable", virtualTable.Module);
        Log(TVELMessageKind::Info, entity, Fmt("Adding table \"%s\".", entity->GetName()));
        DoObjectAdded(entity);
        WarnOfRenamedTypes(*entity, *model);
        if (isVirtual) {
          for (const auto& [shadow, owner] : shadows)
            if (SameText(owner, name))
              Log(TVELMessageKind::Info, entity,
                  Fmt("The table \"%s\" is left out: the virtual table \"%s\" keeps its data there and makes it "
                      "again.",
                      shadow, name));
          continue;
        }
        if (ImportOptionOn("RevEngIndexes")) RevEngIndexes(entity);
        if (ImportOptionOn("RevEngTriggers")) RevEngTableTriggers(entity);
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving table \"%s\". ", name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving tables. ", e);
  }
}

std::string TSQLiteConnection::GetIndexColumnsText(std::string_view indexName, std::string_view tableName,
                                                   std::string* after) {
  try {
    const std::unique_ptr<TDBQuery> query =
        OpenCatalogue(Fmt("select sql from sqlite_master where name = %Q and tbl_name = %Q ", indexName, tableName));
    if (query->Eof()) return {};
    const std::string sql = query->FieldAsStringByName("sql");
    if (FindTextFrom("CREATE", sql, 1) == 0 || FindTextFrom("INDEX", sql, 1) == 0) return {};
    auto [columns, rest] = FirstParenthesised(sql);
    if (after != nullptr) *after = std::move(rest);
    return columns;
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving columns for index \"%s\".", indexName), e);
    return {};
  }
}

void TSQLiteConnection::RevEngIndexes(TVELEntity* entity) {
  if (!ImportOptionOn("RevEngIndexes")) return;
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(GetTableRevEngSQL(rqIndexes, entity->GetName()));
    for (; !query->Eof(); query->Next()) {
      const std::string name = query->FieldAsStringByName("name");
      // The indexes SQLite makes for its own key constraints.
      if (name.substr(0, 7).find("sqlite_") != std::string::npos) continue;
      auto* index = entity->AddChild<TVELIndex>(true);
      index->SetNameTemplate(name);
      Log(TVELMessageKind::Info, index, Fmt("Adding index \"%s.%s\".", entity->GetName(), index->GetName()));
      index->IndexType = TargetIndexType(query->FieldAsStringByName("unique") == "1" ? "UNIQUE" : "");
      index->IndexSortOption = MapSortOption("");
      // A partial index's WHERE clause follows its columns; the index is
      // written with it again.
      std::string after;
      const std::string columns = GetIndexColumnsText(name, entity->GetName(), &after);
      index->IndexOptions = after;
      for (const std::string& piece : SplitColumnList(columns)) {
        const auto [columnName, words] = IndexElement(piece);
        const auto* attribute = dynamic_cast<const TVELAttribute*>(entity->Attributes.FindByName(columnName));
        if (attribute == nullptr) {
          // An expression (lower(name), a + b) is kept as written, as the
          // script import keeps it, or the index would be left over fewer
          // columns than it has.
          if (!words.empty()) index->AddColumn(nullptr, OneLine(piece));
          continue;
        }
        TVELIndexColumn* column = index->AddColumn(attribute, {});
        // The words after the name are the column's own: its order, and a
        // collation (name COLLATE NOCASE DESC).
        column->SortOption = SameText(words, "ASC") || SameText(words, "DESC") ? UpperCase(words) : words;
      }
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving index(es) for table \"%s\".", entity->GetName()), e);
  }
}

void TSQLiteConnection::RevEngTableTriggers(TVELEntity* entity) {
  if (!ImportOptionOn("RevEngTriggers")) return;
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(GetTableRevEngSQL(rqTriggers, entity->GetName()));
    for (; !query->Eof(); query->Next()) {
      auto* trigger = entity->AddChild<TVELTrigger>(true);
      trigger->SetName(query->FieldAsStringByName("RE_TRIGGERNAME"));
      Log(TVELMessageKind::Info, trigger, Fmt("Adding trigger \"%s.%s\".", entity->GetName(), trigger->GetName()));
      trigger->Code = TrimLinesRight(RemoveLeadingTabs(query->FieldAsStringByName("RE_BODY")));
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving trigger(s) for table \"%s\".", entity->GetName()), e);
  }
}

void TSQLiteConnection::RevEngRelationships(TVELDataDictionary* model) {
  TVELObjectRefs entities;
  model->GetEntities(entities);
  for (TVELNamedObject* entity : entities) RevEngTableForeignKeys(model, static_cast<TVELEntity*>(entity));
}

void TSQLiteConnection::RevEngTableForeignKeys(TVELDataDictionary* model, TVELEntity* entity) {
  if (!ImportOptionOn("RevEngRelationships")) return;
  struct TPairRow {
    std::string From, To;
  };
  struct TForeignKey {
    std::string Parent, OnUpdate, OnDelete;
    std::map<int64_t, TPairRow> Pairs;  // by seq
  };
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(GetTableRevEngSQL(rqRelationships, entity->GetName()));
    // A key over several columns is several rows of one id.
    std::map<int64_t, TForeignKey> keys;
    for (; !query->Eof(); query->Next()) {
      TForeignKey& key = keys[query->FieldByName("id")->Value.AsInteger()];
      key.Parent = query->FieldAsStringByName("table");
      key.OnUpdate = query->FieldAsStringByName("on_update");
      key.OnDelete = query->FieldAsStringByName("on_delete");
      key.Pairs[query->FieldByName("seq")->Value.AsInteger()] = {query->FieldAsStringByName("from"),
                                                                 query->FieldAsStringByName("to")};
    }
    for (const auto& [id, key] : keys) {
      TVELEntity* parent = model->FindEntity(key.Parent);
      if (parent == nullptr) continue;
      // "REFERENCES p" names no column: the parent's key, in its order.
      std::vector<TVELAttribute*> parentKey;
      parent->GetPKAttributesInKeyOrder(parentKey);
      std::vector<std::pair<int32_t, int32_t>> pairs;
      std::size_t position = 0;
      for (const auto& [seq, row] : key.Pairs) {
        const TVELNamedObject* child = entity->Attributes.FindByName(row.From);
        const TVELNamedObject* referenced = nullptr;
        if (!row.To.empty())
          referenced = parent->Attributes.FindByName(row.To);
        else if (position < parentKey.size())
          referenced = parentKey[position];
        ++position;
        if (child == nullptr || referenced == nullptr) break;
        pairs.emplace_back(referenced->ID, child->ID);
      }
      // A key whose columns do not all resolve would join the wrong columns.
      if (pairs.empty() || pairs.size() != key.Pairs.size()) continue;
      // Its name, by its child columns, as the table's text gives it.
      std::string columns, name;
      for (const auto& [seq, row] : key.Pairs) columns += (columns.empty() ? "" : ",") + FoldedText(row.From);
      if (auto named = foreignKeyNames_.find(FoldedText(entity->GetName())); named != foreignKeyNames_.end())
        for (auto it = named->second.begin(); it != named->second.end(); ++it)
          if (it->first == columns) {
            name = it->second;
            named->second.erase(it);
            break;
          }
      auto* relationship = AddImportedRelationship(model, *parent, *entity, name);
      // SQLite keeps "REFERENCES p" as written: "to" is empty in every row.
      if (std::all_of(key.Pairs.begin(), key.Pairs.end(), [](const auto& pair) { return pair.second.To.empty(); }))
        relationship->ExtraProps.SetValue("ep_parentcolumnsunnamed", "1");
      relationship->DeleteRule = ReferentialRuleCode(key.OnDelete);
      relationship->UpdateRule = ReferentialRuleCode(key.OnUpdate);
      Log(TVELMessageKind::Info, relationship, Fmt("Adding relationship \"%s\".", relationship->GetName()));
      DoObjectAdded(relationship);
      for (const auto& [keyID, childID] : pairs) relationship->AddPair(keyID, childID);
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving relationships.", e);
  }
}
