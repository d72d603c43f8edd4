// The PostgreSQL catalogue import's keys, indexes and foreign keys, which
// name their columns by number.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "drivers/postgresql/zPostgreSQLCatalogueRows.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/postgresql/zPostgreSQLStatements.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

TVELReferentialAction PostgreSQLReferentialAction(std::string_view letter) {
  if (SameText(letter, "r")) return TVELReferentialAction::Restrict;
  if (SameText(letter, "c")) return TVELReferentialAction::Cascade;
  if (SameText(letter, "n")) return TVELReferentialAction::SetNull;
  if (SameText(letter, "d")) return TVELReferentialAction::SetDefault;
  return TVELReferentialAction::None;
}

TVELAttribute* TPostgreSQLConnection::FindAttributeByNumber(TVELEntity* table, std::string_view number) {
  // Keys, indexes and foreign keys name their columns by number, several
  // times per table: the numbers of all tables come in one statement.
  if (!columnNumbersRead_) {
    columnNumbersRead_ = true;
    const std::string schema = SchemaParameter();
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(
          "SELECT n.nspname, c.relname, a.attnum, " + pgcatalogue::StoredColumnName("a.attname") +
          " AS attname FROM pg_attribute a INNER JOIN pg_class c ON a.attrelid "
          "= c.oid INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE a.attnum > 0 AND NOT a.attisdropped AND "
          "c.relkind IN ('r', 'p') AND n.nspname" +
          (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)));
      for (; !query->Eof(); query->Next())
        columnNumbers_.emplace(query->FieldAsStringByName("nspname") + '\0' + query->FieldAsStringByName("relname") +
                                   '\0' + query->FieldAsStringByName("attnum"),
                               query->FieldAsStringByName("attname"));
    } catch (const std::exception& e) {
      // Read one by one below.
      columnNumbers_.clear();
      Log(TVELMessageKind::Warning, nullptr,
          std::string("The column numbers of all tables could not be read at once; each is read on its own. ") +
              e.what());
    }
  }
  const auto known = columnNumbers_.find(table->Schema + '\0' + table->GetName() + '\0' + std::string(number));
  if (known != columnNumbers_.end())
    return dynamic_cast<TVELAttribute*>(table->Attributes.FindByName(known->second));
  const std::unique_ptr<TDBQuery> query = OpenCatalogue(
      FormatArgs("SELECT " + pgcatalogue::StoredColumnName("a.attname") +
                     " AS attname, attnum, c.relname FROM pg_attribute a INNER JOIN pg_class c ON a.attrelid = c.oid "
                     "INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE attnum = %Q AND c.relname = %Q AND "
                     "n.nspname = %Q",
                 {TFmtArg(number), TFmtArg(table->GetName()), TFmtArg(table->Schema)}));
  if (query->Eof()) return nullptr;
  return dynamic_cast<TVELAttribute*>(table->Attributes.FindByName(query->FieldAsStringByName("attname")));
}

void TPostgreSQLConnection::RevEngPrimaryKey(TVELEntity* entity) {
  entity->PKConstraint->SetNameTemplate("");
  try {
    const std::unique_ptr<TDBQuery> query = TableRows(rqPrimaryKey, *entity, [&] {
      return FormatArgs("SELECT c.relname as TABLE_NAME, ic.relname AS INDEX_NAME, i.indkey, " +
                            pgcatalogue::KeyList(ServerVersion() >= 110000) + pgcatalogue::kKeySource +
                            " AND c.relname = %Q AND n.nspname = %Q",
                        {TFmtArg(entity->GetName()), TFmtArg(entity->Schema)});
    });
    for (; !query->Eof(); query->Next()) {
      entity->PKConstraint->SetNameTemplate(query->FieldAsStringByName("INDEX_NAME"));
      Log(TVELMessageKind::Info, entity,
          Fmt("Adding primary key constraint \"%s.%s\".", entity->GetName(), entity->PKConstraint->GetName()));
      entity->PKConstraint->Options = query->FieldAsStringByName("pf_keyoptions");
      TStringList numbers = pgcatalogue::SplitAtBlanks(query->FieldAsStringByName("indkey"));
      // The columns after the key's own are its INCLUDE columns, which the
      // options name.
      const int keyCount = StrToIntDef(query->FieldAsStringByName("pf_keycount"), static_cast<int>(numbers.size()));
      if (keyCount >= 0 && static_cast<std::size_t>(keyCount) < numbers.size()) numbers.resize(static_cast<std::size_t>(keyCount));
      for (const std::string& number : numbers) {
        if (TVELAttribute* attribute = FindAttributeByNumber(entity, number))
          entity->PKConstraint->GetAttributeIDs().AddAttribute(*attribute);
        else
          Log(TVELMessageKind::Warning, entity,
              Fmt("Primary key \"%s.%s\" leaves out column number %s: the table has no such column.",
                  entity->GetName(), entity->PKConstraint->GetName(), number));
      }
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving primary key for table \"%s\".", entity->GetName()), e);
  }
}

namespace {

// An index as pg_get_indexdef writes it: the elements of its key column
// list, each with its collation, operator class, order and NULLS placing,
// and what follows the list (INCLUDE, NULLS NOT DISTINCT, WITH, WHERE).
struct TPgIndexDefinition {
  TStringList Elements;
  std::string After;
};

// The list is the first parenthesis outside quoted names; its elements part
// at commas outside parentheses, brackets, literals and quoted names.
TPgIndexDefinition SplitPgIndexDefinition(std::string_view def) {
  TPgIndexDefinition parts;
  char quote = 0;
  int depth = 0;
  std::size_t from = std::string_view::npos;
  for (std::size_t i = 0; i < def.size(); ++i) {
    const char c = def[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || (c == '\'' && from != std::string_view::npos)) {
      quote = c;
    } else if (c == '(' || c == '[') {
      if (depth++ == 0 && from == std::string_view::npos) from = i + 1;
    } else if ((c == ')' || c == ']') && --depth == 0 && from != std::string_view::npos) {
      parts.Elements.push_back(pgcatalogue::TrimmedText(def.substr(from, i - from)));
      parts.After = pgcatalogue::TrimmedText(def.substr(i + 1));
      return parts;
    } else if (c == ',' && depth == 1 && from != std::string_view::npos) {
      parts.Elements.push_back(pgcatalogue::TrimmedText(def.substr(from, i - from)));
      from = i + 1;
    }
  }
  parts.Elements.clear();
  return parts;
}

// The words after a column's name in its element: the name is a quoted
// name with its doubled quotes, or a bare word.
std::string WordsAfterColumnName(std::string_view element) {
  std::size_t end = 0;
  if (!element.empty() && element.front() == '"') {
    for (end = 1; end < element.size(); ++end)
      if (element[end] == '"') {
        if (end + 1 < element.size() && element[end + 1] == '"') ++end;
        else break;
      }
    ++end;
  } else {
    end = element.find(' ');
  }
  return end >= element.size() ? std::string() : pgcatalogue::TrimmedText(element.substr(end));
}

// The expression an element of the list begins with, as the server writes
// an expression key column: a call ("lower(b)", "public.f(a)",
// "COALESCE(a, 2)") or anything else in parentheses ("((a + 1))"); the
// words after it are the column's collation, operator class and order.
// Empty where the element begins otherwise.
std::string LeadingIndexExpression(std::string_view element) {
  std::size_t at = 0;
  if (element.empty()) return {};
  if (element.front() != '(') {
    // The function's name, schema-qualified or quoted as the server writes it.
    while (at < element.size() && element[at] != '(') {
      const char c = element[at];
      if (c == '"') {
        for (++at; at < element.size(); ++at)
          if (element[at] == '"') {
            if (at + 1 < element.size() && element[at + 1] == '"') ++at;
            else break;
          }
        if (at >= element.size()) return {};
        ++at;
      } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.' ||
                 static_cast<unsigned char>(c) >= 0x80) {
        ++at;
      } else {
        return {};
      }
    }
    if (at == 0 || at >= element.size()) return {};
  }
  // The parentheses, with literals and quoted names inside them.
  int depth = 0;
  char quote = 0;
  for (; at < element.size(); ++at) {
    const char c = element[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    else if (c == '(') ++depth;
    else if (c == ')' && --depth == 0) return std::string(element.substr(0, at + 1));
  }
  return {};
}

}  // namespace

void TPostgreSQLConnection::RevEngIndexes(TVELEntity* entity) {
  if (!ImportOptionOn("RevEngIndexes")) return;
  const bool expressions = !EndsWithText(DBID(), "7");
  try {
    const std::unique_ptr<TDBQuery> query = TableRows(rqIndexes, *entity, [&] {
      return FormatArgs(std::string(" select ") + pgcatalogue::kIndexList + pgcatalogue::kIndexSource +
                            "  AND c.relname = %Q AND n.nspname = %Q ORDER BY ic.relname",
                        {TFmtArg(entity->GetName()), TFmtArg(entity->Schema)});
    });
    for (; !query->Eof(); query->Next()) {
      TVELIndex* index = nullptr;
      const std::string name = query->FieldAsStringByName("CONSTRAINT_NAME");
      try {
        index = entity->AddChild<TVELIndex>(true);
        index->SetNameTemplate(name);
        Log(TVELMessageKind::Info, index, Fmt("Adding index \"%s.%s\".", entity->GetName(), index->GetName()));
        index->Comment = query->FieldAsStringByName("description");
        index->IndexType = pgcatalogue::IsTrue(query->FieldAsStringByName("indisunique")) ? "UNIQUE" : "";
        index->IndexSortOption = "ASC";
        // Each key column with the words the server writes after it (a
        // collation, an operator class other than the type's default, DESC,
        // a NULLS placing other than the order's own), as the script import
        // keeps them; the columns after the key ones are INCLUDE columns,
        // which stay with the text after the list.
        const TPgIndexDefinition definition = SplitPgIndexDefinition(query->FieldAsStringByName("def"));
        const TStringList numbers = pgcatalogue::SplitAtBlanks(query->FieldAsStringByName("indkey"));
        for (std::size_t at = 0; at < std::min(numbers.size(), definition.Elements.size()); ++at) {
          const std::string& element = definition.Elements[at];
          if (numbers[at] != "0") {
            if (TVELAttribute* attribute = FindAttributeByNumber(entity, numbers[at])) {
              index->AddColumn(attribute, {})->SortOption = WordsAfterColumnName(element);
            } else {
              Log(TVELMessageKind::Warning, index,
                  Fmt("Index \"%s.%s\" leaves out column number %s: the table has no such column.",
                      entity->GetName(), name, numbers[at]));
            }
            continue;
          }
          if (!expressions) continue;
          const std::string expression = LeadingIndexExpression(element);
          if (!expression.empty())
            index->AddColumn(nullptr, expression)->SortOption = pgcatalogue::TrimmedText(element.substr(expression.size()));
          else
            index->AddColumn(nullptr, element);
        }
        if (expressions) index->IndexOptions = definition.After;
        const std::string method = query->FieldAsStringByName("amname");
        if (!method.empty() && method != "btree") {
          index->ExtraProps.SetValue("ep_indexmethod", method);
          // Only btree indexes are ordered; the others refuse ASC and DESC.
          index->IndexSortOption.clear();
        }
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving index \"%s.%s\".", entity->GetName(), name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving indexes for table \"%s\".", entity->GetName()), e);
  }
}

void TPostgreSQLConnection::RevEngRelationships(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngRelationships")) return;
  const std::string schema = SchemaParameter();
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT c.oid, c.conname AS constraint_name, t.relname AS child_table, ft.relname AS parent_table, "
        "c.confupdtype AS UPDATE_RULE, c.confdeltype AS DELETE_RULE , c.condeferrable AS tgdeferrable, c.condeferred "
        "AS "
        "tginitdeferred , c.convalidated, c.confmatchtype AS matchtype, array_to_string(c.conkey, ' ') AS child_attributes , "
        "array_to_string(c.confkey, ' ') AS parent_attributes, nft.nspname, ds.description , nft.nspname AS "
        "parent_schema, nt.nspname AS child_schema FROM pg_constraint c INNER JOIN pg_class t ON t.oid = c.conrelid "
        "INNER JOIN pg_class ft ON ft.oid = c.confrelid INNER JOIN pg_namespace nft ON nft.oid = ft.relnamespace INNER "
        "JOIN pg_namespace nt ON nt.oid = t.relnamespace LEFT OUTER JOIN pg_description ds ON ds.objoid = c.oid WHERE "
        "c.contype = 'f'" +
        // The server's copies of a foreign key into partitions, on either side.
        std::string(ServerVersion() >= 110000 ? " AND c.conparentid = 0" : "") +
        (schema.empty() ? std::string() : Fmt(" AND nft.nspname=%Q", schema)) + " ORDER BY c.oid");
    // Constraint names are unique per table only: a foreign key is its oid.
    std::map<std::string, TVELRelationship*> byOid;
    // A table the user left out of the import explains a missing end; any
    // other missing end, or a column not found, is a foreign key lost.
    std::set<std::string> selected;
    for (const std::string& table : SelectedObjects) selected.insert(FoldedText(table));
    auto chosen = [&](const std::string& table) { return selected.contains(FoldedText(table)) && NameAccepted(table); };
    for (; !query->Eof(); query->Next()) {
      const std::string oid = query->FieldAsStringByName("oid");
      const std::string name = query->FieldAsStringByName("constraint_name");
      const std::string parentName =
          pgcatalogue::QualifiedName(query->FieldAsStringByName("parent_schema"), query->FieldAsStringByName("parent_table"));
      const std::string childName =
          pgcatalogue::QualifiedName(query->FieldAsStringByName("child_schema"), query->FieldAsStringByName("child_table"));
      try {
        TVELEntity* parent = model->FindEntity(parentName);
        TVELEntity* child = model->FindEntity(childName);
        if (parent == nullptr || child == nullptr) {
          const std::string& missing = parent == nullptr ? parentName : childName;
          Log(chosen(missing) ? TVELMessageKind::Warning : TVELMessageKind::Info, nullptr,
              Fmt("Foreign key \"%s\" of table \"%s\" is not imported: table \"%s\" is not in the model.", name,
                  childName, missing));
          continue;
        }
        const TStringList parentNumbers = pgcatalogue::SplitAtBlanks(query->FieldAsStringByName("parent_attributes"));
        const TStringList childNumbers = pgcatalogue::SplitAtBlanks(query->FieldAsStringByName("child_attributes"));
        TStringList missingColumns;
        for (std::size_t i = 0; i < std::min(parentNumbers.size(), childNumbers.size()); ++i) {
          TVELAttribute* key = FindAttributeByNumber(parent, parentNumbers[i]);
          TVELAttribute* foreignKey = FindAttributeByNumber(child, childNumbers[i]);
          if (key == nullptr || foreignKey == nullptr) {
            missingColumns.push_back(key == nullptr ? Fmt("column %s of table \"%s\"", parentNumbers[i], parentName)
                                                    : Fmt("column %s of table \"%s\"", childNumbers[i], childName));
            continue;
          }
          TVELRelationship*& relationship = byOid[oid];
          if (relationship == nullptr) {
            relationship = AddImportedRelationship(model, *parent, *child, name);
            Log(TVELMessageKind::Info, relationship, Fmt("Adding relationship \"%s\".", relationship->GetName()));
            DoObjectAdded(relationship);
            relationship->DeleteRule = PostgreSQLReferentialAction(query->FieldAsStringByName("DELETE_RULE"));
            relationship->UpdateRule = PostgreSQLReferentialAction(query->FieldAsStringByName("UPDATE_RULE"));
            // A key added NOT VALID has left the rows there unchecked: made
            // valid it would refuse the data it stands over.
            // MATCH FULL refuses a key that is NULL in only some columns.
            TStringList clauses;
            if (query->FieldAsStringByName("matchtype") == "f") clauses.push_back("MATCH FULL");
            if (pgcatalogue::IsTrue(query->FieldAsStringByName("tgdeferrable"))) clauses.push_back("DEFERRABLE");
            if (pgcatalogue::IsTrue(query->FieldAsStringByName("tginitdeferred"))) clauses.push_back("INITIALLY DEFERRED");
            if (!pgcatalogue::IsTrue(query->FieldAsStringByName("convalidated"))) clauses.push_back("NOT VALID");
            relationship->FKConstraint->Options = JoinStrings(clauses, " ");
          }
          relationship->AddPair(key->ID, foreignKey->ID);
        }
        std::string columns;
        if (!missingColumns.empty())
          columns = JoinStrings(missingColumns, ", ") + " was not read";
        else if (parentNumbers.size() != childNumbers.size())
          columns = "its column lists differ in length";
        else if (!byOid.contains(oid))
          columns = "it names no columns";
        else
          continue;
        Log(TVELMessageKind::Warning, nullptr,
            byOid.contains(oid)
                ? Fmt("Foreign key \"%s\" of table \"%s\" is imported incomplete: %s.", name, childName, columns)
                : Fmt("Foreign key \"%s\" of table \"%s\" is not imported: %s.", name, childName, columns));
      } catch (const std::exception& e) {
        // One foreign key that cannot be read leaves the others.
        LogImportError(Fmt("Error while retrieving relationship \"%s\" of table \"%s\". ", name, childName), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving relationships.", e);
  }
}
