/*
 * Rewrites a model in place so that its checks, defaults, names and code take the form a
 * TVELServerTexts object answers with; an empty answer generally keeps the text as it was.
 * NormaliseServerTexts runs the work: names, then domains, then the other objects by kind, and
 * serial columns at the end. Within a table, constraints are moved, named and adopted before their
 * texts are sent, because those steps decide where a check is held. The helpers change the lists
 * they work on, so their order and the way they leave their loops matter.
 */
#include "compare/zServerTexts.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

// Returns the header up to and including AS, and the trimmed query. "CREATE VIEW v (a) AS SELECT
// 1" gives "CREATE VIEW v (a) AS " and "SELECT 1". Both parts are empty when the code does not
// begin with such a header.
std::pair<std::string, std::string> SplitViewCode(const std::string& code) {
  // The name may be quoted; the first AS that stands as a word after it
  // ends the header (a column list holds no AS).
  static const std::regex header(R"(^\s*CREATE\s+(OR\s+REPLACE\s+)?(MATERIALIZED\s+)?VIEW\s+("[^"]*"|`[^`]*`|[^\s(]+)\s*(\([^)]*\))?\s*AS\s)",
                                 std::regex::icase);
  std::smatch match;
  if (!std::regex_search(code, match, header)) return {};
  // Using the match's length as an offset relies on the match starting at the first character.
  return {match.str(0), std::string(TrimView(code.substr(static_cast<std::size_t>(match.length(0)))))};
}

// Peels outer parentheses and blanks, so "((NULL))" counts as null. Whether the two parentheses
// belong together does not matter: "(a) + (b)" turns into "a) + (b", which is not NULL either. An
// empty text is not a null default.
bool TVELServerTexts::IsNullDefault(const std::string& serverForm) const {
  std::string_view text = TrimView(serverForm);
  while (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = TrimView(text.substr(1, text.size() - 2));
  return SameText(text, "NULL");
}

namespace {

// Where the word WHERE stands in an index's text after its column list,
// outside parentheses, quotes and names in quotes; npos where it does not.
std::size_t PredicateStart(std::string_view text) {
  // WHERE counts only at depth 0 and as a whole word: at the start or after a blank or ")", and
  // before a blank, "(" or the end. In "INCLUDE (a) WHERE b > 0" the result is 12.
  int depth = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\'' || c == '"') {
      const std::size_t end = text.find(c, at + 1);
      // After a quote that is never closed nothing can be told apart, so the index keeps its
      // options as written.
      if (end == std::string_view::npos) return std::string_view::npos;
      at = end;  // a doubled quote is two quoted parts, one after the other
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && (at == 0 || std::isspace(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == ')') &&
               StartsWithText(text.substr(at), "WHERE") &&
               (at + 5 == text.size() || std::isspace(static_cast<unsigned char>(text[at + 5])) || text[at + 5] == '(')) {
      return at;
    }
  }
  return std::string_view::npos;
}

// A partial index's condition in the server's form; what comes before it
// (INCLUDE, WITH, a tablespace) stays as written.
void NormaliseIndexPredicate(TVELIndex& index, TVELServerTexts& server) {
  const std::size_t where = PredicateStart(index.IndexOptions);
  if (where == std::string::npos) return;
  // The 5 is the length of WHERE.
  const std::string predicate(TrimView(std::string_view(index.IndexOptions).substr(where + 5)));
  if (predicate.empty()) return;
  const std::string answer = server.IndexPredicate(index, predicate);
  if (answer.empty()) return;
  const std::string before(TrimView(std::string_view(index.IndexOptions).substr(0, where)));
  // The keyword is written anew in capitals, with one blank between it and the options before it.
  index.IndexOptions = (before.empty() ? std::string() : before + " ") + "WHERE " + answer;
}

// The server's form, or the text as it was when the server gave none.
template <class Ask>
std::string ServerForm(const std::string& text, Ask ask) {
  // Blank text is returned untouched and the server is not asked about it.
  if (TrimView(text).empty()) return text;
  const std::string answer = ask(text);
  return answer.empty() ? text : answer;
}

// Gives a column the table check that bears the name the server would use for that column's own
// check. The names are compared exactly, so checks without a name must have been given theirs
// first. A column that already has a check keeps it, and the table check stays where it is.
void AdoptColumnChecks(TVELEntity& table, TVELServerTexts& server) {
  for (TVELAttribute* column : table.Attributes) {
    if (!column->GetCheckConstraint().empty()) continue;
    const std::string name = server.ColumnCheckName(table, *column);
    if (name.empty()) continue;
    for (TVELConstraint* constraint : table.TableConstraints) {
      if (constraint->Kind != TVELConstraintKind::Check || constraint->GetName() != name) continue;
      column->SetCheckConstraint(constraint->Value);
      // The expression is copied before its constraint is deleted, and the loop is left at once
      // because the list it walks has changed.
      table.TableConstraints.DeleteObject(constraint);
      break;
    }
  }
}

// The index the server made for a foreign key: named as the server names
// it, not unique, on the key's own columns in their order.
void DropIndexesMadeForKeys(TVELEntity& table, const TVELServerTexts& server) {
  for (TVELConstraint* key : table.GetFKConstraints()) {
    std::vector<TVELAttribute*> columns;
    key->GetAttributeIDs().GetAttributes(columns);
    if (columns.empty() || columns.front() == nullptr) continue;
    // For an unnamed key, or one whose name the server gave, the index may also be named after the
    // key's first column.
    const bool givenName = key->GetName().empty() || server.IsGivenKeyName(table, key->GetName());
    for (TVELIndex* index : table.Indexes) {
      // An index with a type, such as UNIQUE, is not one made for the key.
      if (!index->IndexType.empty() || index->Columns.Count() != static_cast<int>(columns.size())) continue;
      if (!SameText(index->GetName(), key->GetName()) &&
          !(givenName && SameText(index->GetName(), columns.front()->GetName())))
        continue;
      bool same = true;
      for (int i = 0; i < index->Columns.Count() && same; ++i) {
        const TVELIndexColumn* column = index->Columns.GetItem(i);
        const TVELAttribute* attribute = column->GetAttribute();
        // Position by position: a key on (a, b) matches an index on (a, b), but not one on (b, a)
        // or one with a sort option. A column that cannot be resolved on either side keeps the
        // index.
        same = attribute != nullptr && columns[static_cast<std::size_t>(i)] != nullptr &&
               SameText(attribute->GetName(), columns[static_cast<std::size_t>(i)]->GetName()) &&
               TrimView(column->SortOption).empty();
      }
      if (!same) continue;
      // At most one index goes per key, and the break avoids walking on in a changed list.
      table.Indexes.DeleteObject(index);
      break;
    }
  }
}

// The table's unique keys as the unique indexes the server keeps for them:
// an unnamed key's index takes its first column's name, or that name with
// "_2", "_3"... where an index has it already.
void UniqueKeysAsIndexes(TVELEntity& table) {
  // Collected first, because the loop below deletes keys from the list they come from.
  std::vector<TVELConstraint*> keys;
  for (TVELConstraint* constraint : table.TableConstraints)
    if (constraint->Kind == TVELConstraintKind::Unique) keys.push_back(constraint);
  // Looks at the indexes as they are now, including those added for earlier keys: two unnamed keys
  // that begin with column code become code and code_2.
  const auto taken = [&](const std::string& name) {
    for (const TVELIndex* index : table.Indexes)
      if (SameText(index->GetName(), name)) return true;
    return false;
  };
  for (TVELConstraint* key : keys) {
    std::vector<TVELAttribute*> columns;
    key->GetAttributeIDs().GetAttributes(columns);
    // A key with no columns, or with one that cannot be resolved, stays a constraint.
    if (columns.empty() || std::find(columns.begin(), columns.end(), nullptr) != columns.end()) continue;
    std::string name = std::string(TrimView(key->GetName()));
    if (name.empty()) {
      name = columns.front()->GetName();
      for (int n = 2; taken(name); ++n) name = columns.front()->GetName() + "_" + std::to_string(n);
    }
    auto* index = table.AddChild<TVELIndex>(true);
    index->SetNameTemplate(name);
    index->IndexType = "UNIQUE";
    for (TVELAttribute* column : columns) index->AddColumn(column, {});
    table.TableConstraints.DeleteObject(key);
  }
}

// A column's own check as an unnamed (or its own named) check of the table;
// one its domain gives stays the domain's.
void ColumnChecksAsTableChecks(TVELEntity& table) {
  for (TVELAttribute* column : table.Attributes) {
    const std::string check = column->GetCheckConstraint();
    if (TrimView(check).empty()) continue;
    if (const TVELDomain* domain = column->GetDomain();
        domain != nullptr && TrimView(domain->GetCheckConstraint()) == TrimView(check))
      continue;
    // Name and expression are both taken before the column's check is cleared below.
    const std::string name = column->CheckConstraint ? column->CheckConstraint->GetName() : std::string();
    TVELConstraint* moved = table.AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
    moved->Value = check;
    if (!TrimView(name).empty()) moved->SetNameTemplate(name);
    column->SetCheckConstraint("");
  }
}

void NameUnnamedConstraints(TVELEntity& table, TVELServerTexts& server) {
  // Asks for a name only where the constraint can have one and has none. Keys pass their own
  // column list; a check has none, so its columns are read from its expression.
  auto name = [&](TVELConstraint* constraint, bool fromExpression) {
    if (constraint == nullptr || !constraint->IsNameSupported() || !TrimView(constraint->GetName()).empty()) return;
    TVELAttributeIDs ids;
    ids.Entity = &table;
    TVELAttributeIDs& used = fromExpression ? ids : constraint->GetAttributeIDs();
    if (fromExpression) constraint->GetAttributesInExpression(constraint->Value, ids);
    TStringList names;
    used.GetNames(names);
    // A key without columns stays unnamed, while a check that reads no column is still asked
    // about, with an empty list.
    if (!fromExpression && names.empty()) return;
    // The server names a check by its column only where it reads one.
    if (fromExpression) {
      // A column read twice counts once: "a > 0 AND a < 9" passes a, whereas "a < b" reads two
      // columns and passes none.
      std::vector<std::string> distinct;
      for (const std::string& column : names)
        if (std::find(distinct.begin(), distinct.end(), column) == distinct.end()) distinct.push_back(column);
      names.assign(distinct.begin(), distinct.end());
      if (names.size() != 1) names.clear();
    }
    const std::string given =
        server.UnnamedConstraintName(table, static_cast<int>(constraint->Kind), {names.begin(), names.end()});
    if (!given.empty()) constraint->SetNameTemplate(given);
  };
  // Each name is set before the next question, and the table goes along with it, so an answer can
  // take the names given so far into account.
  if (table.PKConstraint && table.PKConstraint->IsDefined()) name(table.PKConstraint.get(), false);
  for (TVELConstraint* constraint : table.TableConstraints)
    if (constraint->Kind == TVELConstraintKind::Unique || constraint->Kind == TVELConstraintKind::Check)
      name(constraint, constraint->Kind == TVELConstraintKind::Check);
  for (TVELConstraint* key : table.GetFKConstraints()) name(key, false);
}

// The sequence of a column's nextval('name'::regclass) default, where the
// name is the one the server gives its serial column's own.
TVELSequence* SerialSequenceOf(TVELDataDictionary& model, const TVELEntity& table, const TVELAttribute& column,
                               TVELServerTexts& server) {
  static const std::regex nextval(R"(^\s*nextval\('((?:[^']|'')+)'::regclass\)\s*$)", std::regex::icase);
  std::smatch match;
  const std::string text = column.GetDefaultValue();
  // The whole default must be the nextval call; one that is part of a longer expression does not
  // make the column serial.
  if (!std::regex_match(text, match, nextval)) return nullptr;
  std::string name = match.str(1);
  std::string schema;
  // 'public.orders_id_seq' splits at its last dot into schema public and name orders_id_seq;
  // without a dot the schema stays empty and is not compared.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
    schema = name.substr(0, dot);
    name = name.substr(dot + 1);
  }
  auto unquote = [](std::string part) {
    if (part.size() >= 2 && part.front() == '"' && part.back() == '"') part = part.substr(1, part.size() - 2);
    return part;
  };
  name = unquote(name);
  schema = unquote(schema);
  if (name != server.SerialSequenceName(table, column)) return nullptr;
  for (TVELNamedObject* object : model) {
    auto* sequence = dynamic_cast<TVELSequence*>(object);
    if (sequence == nullptr || sequence->GetName() != name) continue;
    // Schemas count only where both sides name one, so a sequence without a schema is accepted on
    // its name alone.
    if (!schema.empty() && !sequence->Schema.empty() && !SameText(schema, sequence->Schema)) continue;
    if (!table.Schema.empty() && !sequence->Schema.empty() && !SameText(table.Schema, sequence->Schema)) continue;
    return sequence;
  }
  return nullptr;
}

// Turns an integer column that draws from its own sequence into the serial type and removes the
// sequence from the model. Type, default and sequence settings must all fit; otherwise column and
// sequence stay as they are.
void AdoptSerialColumns(TVELDataDictionary& model, TVELServerTexts& server) {
  std::vector<TVELSequence*> adopted;
  for (TVELNamedObject* object : model) {
    auto* table = dynamic_cast<TVELEntity*>(object);
    if (table == nullptr || table->ObjectType != TVELObjectType::Entity) continue;
    for (TVELAttribute* column : table->Attributes) {
      const std::string integerType = column->DataType->DataType;
      const std::string serial = server.SerialType(integerType);
      if (serial.empty()) continue;
      TVELSequence* sequence = SerialSequenceOf(model, *table, *column, server);
      if (sequence == nullptr || !server.IsSerialSequence(*sequence, integerType)) continue;
      // A sequence goes to the first column that qualifies; a later column with the same sequence
      // keeps its type and default.
      if (std::find(adopted.begin(), adopted.end(), sequence) != adopted.end()) continue;
      column->DataType->SetDataType(serial);
      // The default names the sequence that is about to be deleted, so it has to go as well.
      column->SetDefaultValue("");
      adopted.push_back(sequence);
    }
  }
  // Deleting waits until the walk over the model is done, since it changes the list being walked.
  for (TVELSequence* sequence : adopted) model.DeleteObject(sequence);
}

}  // namespace

void NormaliseServerTexts(TVELDataDictionary& model, TVELServerTexts& server) {
  // Domains first: a column holds its domain's check as written, which
  // tells the create script to leave it to the domain; it follows the
  // domain's new form.
  server.NormaliseNames(model);
  // Each domain's check before and after, so that columns can be matched on the old text and given
  // the new one.
  std::map<const TVELDomain*, std::pair<std::string, std::string>> domainChecks;
  for (TVELNamedObject* object : model)
    if (auto* domain = dynamic_cast<TVELDomain*>(object)) {
      const std::string before = domain->GetCheckConstraint();
      domain->SetCheckConstraint(ServerForm(before, [&](const std::string& text) {
        return server.DomainCheck(*domain, text);
      }));
      domainChecks[domain] = {before, domain->GetCheckConstraint()};
    }
  for (TVELNamedObject* object : model) {
    if (auto* table = dynamic_cast<TVELEntity*>(object); table != nullptr && table->ObjectType == TVELObjectType::Entity) {
      // Blank options are none: the create statement writes them alike.
      if (IsBlankText(table->TableOptions)) table->TableOptions.clear();
      // Must come before the naming step, so that the checks it moves without a name get one
      // there.
      if (server.KeepsColumnChecksAsTableChecks()) ColumnChecksAsTableChecks(*table);
      NameUnnamedConstraints(*table, server);
      // Comes after the naming step because it finds checks by their names.
      AdoptColumnChecks(*table, server);
      server.NormaliseTable(*table);
      // The indexes added here are of type UNIQUE, so the next step does not take them for indexes
      // made for foreign keys.
      if (server.KeepsUniqueKeysAsIndexes()) UniqueKeysAsIndexes(*table);
      if (server.IndexesForeignKeys()) DropIndexesMadeForKeys(*table, server);
      auto check = [&](const std::string& text) { return server.TableCheck(*table, text); };
      for (TVELAttribute* column : table->Attributes) {
        // A column without a domain looks up null, which is not a key of the map, and ends in the
        // last branch.
        const auto domain = domainChecks.find(column->GetDomain());
        // The domain's new text is reused without asking again, which keeps column and domain
        // equal. Where the domain has no check, a column's own check differs from the empty text
        // and goes to the server as a table check.
        if (domain != domainChecks.end() && TrimView(column->GetCheckConstraint()) == TrimView(domain->second.first))
          column->SetCheckConstraint(domain->second.second);
        else if (domain != domainChecks.end() && !domain->second.first.empty())
          // The domain's check as the import spelt it on the column.
          column->SetCheckConstraint(ServerForm(column->GetCheckConstraint(), [&](const std::string& text) {
            return server.DomainCheck(*domain->first, text);
          }));
        else
          column->SetCheckConstraint(ServerForm(column->GetCheckConstraint(), check));
        // Must come before the null test below, which works on the server's form of the default.
        column->SetDefaultValue(ServerForm(column->GetDefaultValue(), [&](const std::string& text) {
          return server.ColumnDefault(*column, text);
        }));
        if (const std::string generated = column->ExtraProps.GetValue("ep_generated"); !TrimView(generated).empty()) {
          const std::string answer = server.GeneratedExpression(*column, generated);
          if (!answer.empty()) column->ExtraProps.SetValue("ep_generated", answer);
        }
        // An explicit null default means what no default means, except where
        // it stands in for a default the column's domain would give.
        const TVELDomain* columnDomain = column->GetDomain();
        if (server.IsNullDefault(column->GetDefaultValue()) &&
            (columnDomain == nullptr || TrimView(columnDomain->GetDefaultValue()).empty()))
          column->SetDefaultValue("");
      }
      if (const std::string key = table->ExtraProps.GetValue("ep_partitionby"); !TrimView(key).empty()) {
        const std::string answer = server.PartitionKey(*table, std::string(TrimView(key)));
        // Without an answer the key is still stored trimmed.
        table->ExtraProps.SetValue("ep_partitionby", answer.empty() ? std::string(TrimView(key)) : answer);
      }
      // When the parent is not found in the model, its name and the bound both stay as written.
      if (const TVELEntity* parent = model.FindEntity(table->ExtraProps.GetValue("ep_partitionof"))) {
        // The parent named as the catalogue import names it, with its schema.
        const std::string schema = !parent->Schema.empty() ? std::string(parent->Schema)
                                   : model.DatabaseSettings ? model.DatabaseSettings->defaultschema
                                                            : std::string();
        table->ExtraProps.SetValue("ep_partitionof",
                                   schema.empty() ? parent->GetName() : schema + "." + parent->GetName());
        if (const std::string bound = table->ExtraProps.GetValue("ep_partitionbound"); !TrimView(bound).empty()) {
          const std::string answer = server.PartitionBound(*table, *parent, bound);
          if (!answer.empty()) table->ExtraProps.SetValue("ep_partitionbound", answer);
        }
      }
      for (TVELIndex* index : table->Indexes) NormaliseIndexPredicate(*index, server);
      // Checks that moved to a column are no longer in this list; the loop over the columns has
      // dealt with them.
      for (TVELConstraint* constraint : table->TableConstraints)
        if (constraint->Kind == TVELConstraintKind::Check) constraint->Value = ServerForm(constraint->Value, check);
      for (TVELTrigger* trigger : table->Triggers) {
        const std::string answer = TrimView(trigger->Code).empty() ? std::string() : server.TriggerCode(*trigger, trigger->Code);
        if (!answer.empty()) trigger->Code = answer;
      }
    } else if (auto* sequence = dynamic_cast<TVELSequence*>(object)) {
      server.CompleteSequence(*sequence);
    } else if (auto* routine = dynamic_cast<TVELProcedure*>(object)) {
      const std::string answer = TrimView(routine->Code).empty() ? std::string() : server.RoutineCode(*routine, routine->Code);
      if (!answer.empty()) routine->Code = answer;
    } else if (auto* view = dynamic_cast<TVELView*>(object); view != nullptr && view->ObjectType == TVELObjectType::View) {
      // The server is first asked for the whole statement. Only when it gives none is the code
      // split and the query sent by itself.
      if (std::string code = TrimView(view->Code).empty() ? std::string() : server.ViewCode(*view, view->Code);
          !code.empty()) {
        view->Code = std::move(code);
        continue;
      }
      const auto [head, query] = SplitViewCode(view->Code);
      // An unrecognised header leaves the view unchanged.
      if (query.empty()) continue;
      std::string answer = server.ViewQuery(*view, query);
      if (answer.empty()) continue;
      // The server's query carries the header's column names as aliases.
      static const std::regex materialized(R"(^\s*CREATE\s+MATERIALIZED\s)", std::regex::icase);
      // The old header is dropped, with its OR REPLACE, name and column list: "CREATE OR REPLACE
      // VIEW v (a) AS SELECT 1" becomes "CREATE VIEW %viewname% AS", a line break and the server's
      // query.
      view->Code = std::string(std::regex_search(head, materialized) ? "CREATE MATERIALIZED VIEW" : "CREATE VIEW") +
                   " %viewname% AS\r\n" + answer;
    }
  }
  // After the sequences took the settings the server gives them.
  AdoptSerialColumns(model, server);
}

// Copies the start the server reports into each sequence's Seed. An empty answer, or one that does
// not convert to a 32-bit integer, leaves the Seed as it is.
void UseServerSequenceStarts(TVELDataDictionary& database, TVELServerTexts& server) {
  for (TVELNamedObject* object : database) {
    auto* sequence = dynamic_cast<TVELSequence*>(object);
    if (sequence == nullptr) continue;
    const std::string start = server.SequenceStart(*sequence);
    int32_t value = 0;
    if (!start.empty() && TryStrToInt(start, value)) sequence->Seed = value;
  }
}
