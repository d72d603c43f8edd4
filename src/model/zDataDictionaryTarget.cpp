// The container's work against its target: moving a model to another target,
// the model check, and the preparation of a model copy for a generation run.
#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "elements/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zPackages.h"
#include "model/zPrepareOptions.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zSwitchKeys.h"
#include "model/zTargetLimits.h"
#include "model/zTargetNameFit.h"
#include "model/zTrigger.h"
#include "model/zTypeSwitch.h"
#include "model/zView.h"
#include "sqltext/zDialectText.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zDCR.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zLiteralConversion.h"
#include "targets/zNameLength.h"
#include "targets/zSLDatatypes.h"
#include "targets/zTargetDatabases.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zScopeExit.h"
#include "utils/zStringUtils.h"

namespace {

// ---- The few places where a target is recognised by its name rather than by
// a key of its definition. Each is kept exactly as it always was (exact
// comparisons, although file look-ups ignore case), since models and
// definition files in use depend on it.

// Targets of one driver share their vendor-specific settings.
bool ShareDriver(std::string_view currentId, std::string_view previousId) {
  return GetDriverName(currentId) == GetDriverName(previousId);
}

// The database-independent target holds no vendor's collations or character sets.
bool IsDatabaseIndependentId(std::string_view id) { return id == "dbindependent"; }

// Only this vendor writes the length MAX in lower case.
bool WritesMaxInLowerCase(std::string_view id) { return id.substr(0, 11) == "mssqlserver"; }

// The escape character of string literals when comments are stripped from code.
std::string CodeEscapeCharacter(const TVELDatabaseSettings& settings) {
  if (UpperCase(settings.DBID).find("MYSQL") != std::string::npos) return "\\";
  return settings.QUOTE;
}

// ---- Walks that survive deletions

// Visits the listed objects from the last to the first, skipping those that a
// deletion during the walk has already taken out of the list. The objects are
// never touched after they left the list.
template <class F>
void ForEachFromLast(const TVELNamedObjectsBase& list, F visit) {
  const std::vector<TVELNamedObject*> snapshot = list.Items();
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
    if (list.IndexOf(*it) >= 0) visit(*it);
}

bool IsOfType(const TVELNamedObject* object, TVELObjectType type) {
  const auto* dbObject = dynamic_cast<const TVELDatabaseObject*>(object);
  return dbObject != nullptr && dbObject->ObjectType == type;
}

// ---- Data-type conversion

struct TConversionSources {
  TSLDatatypes Previous;
  bool PreviousLoaded = false;
  TSLDataTypeConversionRules TypeRules;
  bool TypeRulesLoaded = false;
  TSLFunctionConversionRules FunctionRules;
  bool FunctionRulesLoaded = false;
};

bool ApplyTypeRule(const TConversionSources& sources, TVELDataType& dataType) {
  if (!sources.TypeRulesLoaded) return false;
  std::string type, length;
  int32_t precision = 0;
  if (!sources.TypeRules.ConvertDataType(dataType.DataType, dataType.Length, dataType.Precision, type, length,
                                         precision))
    return false;
  dataType.SetDataType(type);
  dataType.SetLength(length);
  dataType.SetPrecision(precision);
  return true;
}

// A default some engines write in parentheses ("(datetime('now'))") is the
// call inside them for the rules.
bool ApplyFunctionRule(const TConversionSources& sources, const std::string& value, std::string& result) {
  if (!sources.FunctionRulesLoaded) return false;
  if (sources.FunctionRules.ConvertFunction(value, result)) return true;
  const std::string_view inner = WithoutEnclosingParentheses(value);
  if (inner.size() == TrimView(value).size()) return false;
  return sources.FunctionRules.ConvertFunction(inner, result);
}

// The previous list's record of the type, when the previous list is loaded and
// knows the name.
bool PreviousRecord(const TConversionSources& sources, const std::string& name, TDefRec& record) {
  if (!sources.PreviousLoaded || sources.Previous.IndexOfNameOrSynonym(name) < 0) return false;
  sources.Previous.GetDataTypeByNameOrSynonym(name, record);
  return true;
}

// ---- What a move to another target must not lose silently

// Whether the type lost the item list it holds: its new type writes none.
bool ItemsLost(const TVELDataDictionary& model, const TVELDataType& dataType) {
  if (IsBlankText(dataType.Items)) return false;
  const TDefRec* record = model.DataTypes->FindListName(dataType.DataType);
  return record == nullptr || FoldedText(record->PhysName).find("%items") == std::string::npos;
}

// An enumeration whose new type lists no items: the items become the
// column's check, so the rule survives the move. A domain's items are named
// in a Warning: a domain's check is written differently by every target.
void KeepItemsAsChecks(TVELDataDictionary& model) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  TVELObjectRefs domains;
  // A target without domains writes none: their columns took their items.
  if (target.enabledomains) model.GetDomains(domains);
  for (TVELNamedObject* object : domains) {
    auto* domain = static_cast<TVELDomain*>(object);
    if (!ItemsLost(model, *domain->DataType)) continue;
    model.DoMessage(&model, TVELMessageKind::Warning,
                    Fmt("Domain \"%s\": %s has no item list for \"%s\"; its items %s are no longer written.",
                        domain->GetName(), target.dbmsname, domain->DataType->DataType, domain->DataType->Items),
                    domain);
  }
  TVELObjectRefs attributes;
  model.GetAllAttributes(attributes);
  for (TVELNamedObject* object : attributes) {
    auto* attribute = static_cast<TVELAttribute*>(object);
    TVELDataType& dataType = *attribute->DataType;
    // A column of a domain has the domain's items, and the domain's rule.
    if (attribute->GetDomainID() >= 0 || !ItemsLost(model, dataType)) continue;
    const std::string rule = target.QuoteDDLName(attribute->GetName()) + " IN (" + ItemsAsLiterals(dataType.Items) + ")";
    const std::string check = attribute->GetCheckConstraint();
    attribute->SetCheckConstraint(IsBlankText(check) ? rule : "(" + check + ") AND " + rule);
    const auto* owner = attribute->Owner != nullptr ? attribute->Owner->AsNamedObject() : nullptr;
    model.DoMessage(&model, TVELMessageKind::Warning,
                    Fmt("Column \"%s.%s\": %s has no item list for \"%s\"; the items are kept as the check %s.",
                        owner != nullptr ? owner->GetName() : std::string(), attribute->GetName(), target.dbmsname,
                        dataType.DataType, rule),
                    attribute);
    dataType.SetItems("");
  }
}

// A later index of a name the list already holds gets the first free
// "_2", "_3" ... within the target's length.
void MakeIndexNamesUniqueAmong(TVELDataDictionary& model, const TVELObjectRefs& indexes, const char* scope) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  std::unordered_set<std::string> taken;
  for (const TVELNamedObject* object : indexes)
    taken.insert(FoldedText(static_cast<const TVELIndex*>(object)->GetNonQuotedQualifiedName()));
  std::unordered_set<std::string> seen;
  for (TVELNamedObject* object : indexes) {
    auto* index = static_cast<TVELIndex*>(object);
    if (seen.insert(FoldedText(index->GetNonQuotedQualifiedName())).second) continue;
    const std::string old = index->GetName();
    const std::string name =
        FirstFreeNumberedName(old, target.maxindexnamelength, target.namelengthunit, [&](const std::string& candidate) {
          const std::string qualified = FoldedText(index->Schema.empty() ? candidate : index->Schema + "." + candidate);
          if (!taken.insert(qualified).second) return false;
          seen.insert(qualified);
          return true;
        });
    index->UseNameTemplate = false;
    index->SetName(name);
    const auto* table = index->Owner != nullptr ? index->Owner->AsNamedObject() : nullptr;
    model.DoMessage(&model, TVELMessageKind::Warning,
                    Fmt("Index \"%s\" of table \"%s\" was renamed to \"%s\": index names must be unique within a "
                        "%s in %s.",
                        old, table != nullptr ? table->GetName() : std::string(), name, scope, target.dbmsname),
                    index);
  }
}

// Index names one schema (or, where the target says so, one table) must not
// repeat: a later index of a name already taken gets the first free "_2",
// "_3" ... within the target's length.
void MakeIndexNamesUnique(TVELDataDictionary& model) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  if (IndexNamesPerTable(target)) {
    for (TVELNamedObject* object : model)
      if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
        TVELObjectRefs own;
        for (TVELIndex* index : entity->Indexes) own.Add(index);
        MakeIndexNamesUniqueAmong(model, own, "table");
      }
    return;
  }
  TVELObjectRefs indexes;
  model.GetAllIndexes(indexes);
  MakeIndexNamesUniqueAmong(model, indexes, "schema");
}

// An engine that numbers only a column a key begins with
// (autonumberalwaysindexed) refuses the table whose numbered column leads no
// key, at its CREATE TABLE, before any index of the script is made. Where
// the table has no primary key, the numbered column (whose values an
// identity gives once each) becomes it, named in a Warning; a table with a
// key of other columns is left for the model check to name.
void KeyNumberedColumns(TVELDataDictionary& model) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  if (!target.autonumberalwaysindexed) return;
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr || entity->PKConstraint->AttributeIDs.Count() > 0) continue;
    for (TVELAttribute* attribute : entity->Attributes) {
      if (!attribute->DataType->AutoNumber) continue;
      const bool led = std::any_of(entity->Indexes.begin(), entity->Indexes.end(), [&](const TVELIndex* index) {
        return index->Columns.Count() > 0 && !index->GetColumn(0)->IsExpression &&
               index->GetColumn(0)->AttributeID == attribute->ID;
      });
      if (led) break;
      attribute->SetPrimaryKey(true);
      attribute->SetNotNull(true);
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("Column \"%s\": %s numbers only a column a key begins with, and the table had no primary "
                          "key: the column is its primary key now.",
                          ColumnTitle(*attribute), target.dbmsname),
                      attribute);
      break;
    }
  }
}

// An engine that indexes a long text only through a key prefix
// (prefixindextypes) refuses a plain index of another engine's model on such
// a column: each gets an even share of what a key holds (maxindexkeylength,
// less the other columns' bytes) as its prefix, named in a Warning. A prefix
// finds the same rows, so nothing is lost; a unique, full-text or spatial
// index would mean another rule, and is left for the model check to name.
void GivePrefixesToLongTextKeys(TVELDataDictionary& model) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  if (target.PrefixIndexTypes.empty() || target.maxindexkeylength <= 0) return;
  const int64_t charBytes = target.indexkeycharbytes > 0 ? target.indexkeycharbytes : 1;
  auto listed = [&](const std::string& type) {
    return std::any_of(target.PrefixIndexTypes.begin(), target.PrefixIndexTypes.end(),
                       [&](const std::string& item) { return SameText(TrimView(item), type); });
  };
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELIndex* index : entity->Indexes) {
      if (!IsBlankText(index->IndexType)) continue;
      std::vector<TVELIndexColumn*> open;
      // The texts of a declared length, which a prefix may shorten too
      // where the key is over what it holds.
      std::vector<std::pair<TVELIndexColumn*, int64_t>> texts;
      int64_t fixed = 0;
      for (int i = 0; i < index->Columns.Count(); ++i) {
        TVELIndexColumn* column = index->GetColumn(i);
        const TVELAttribute* attribute = column->IsExpression ? nullptr : column->GetAttribute();
        if (attribute == nullptr) continue;
        const std::string option(TrimView(column->SortOption.Str()));
        if (listed(attribute->DataType->DataType) && !option.starts_with("(")) {
          open.push_back(column);
          continue;
        }
        // A text or binary of a declared length takes its length; any other
        // column at most the eight bytes of a number or a date.
        const TDefRec* record = model.DataTypes->FindListName(attribute->DataType->DataType);
        const int64_t length = StrToIntDef(attribute->DataType->Length, 0);
        if (record != nullptr && length > 0 && record->TypeGroup == TypeGroupName(TTypeGroup::String)) {
          fixed += length * charBytes;
          if (!option.starts_with("(")) texts.emplace_back(column, length);
        } else if (record != nullptr && length > 0 && record->TypeGroup == TypeGroupName(TTypeGroup::Binary))
          fixed += length;
        else
          fixed += 8;
      }
      if (fixed > target.maxindexkeylength)
        for (const auto& [column, length] : texts) {
          open.push_back(column);
          fixed -= length * charBytes;
        }
      if (open.empty()) continue;
      const int64_t share = (target.maxindexkeylength - fixed) / (static_cast<int64_t>(open.size()) * charBytes);
      if (share < 1) continue;
      std::vector<std::string> named;
      for (TVELIndexColumn* column : open) {
        // A text shorter than its share is indexed whole.
        if (const int64_t length = StrToIntDef(column->GetAttribute()->DataType->Length, 0);
            length > 0 && length <= share && !listed(column->GetAttribute()->DataType->DataType))
          continue;
        const std::string option(TrimView(column->SortOption.Str()));
        column->SortOption = "(" + std::to_string(share) + ")" + (option.empty() ? "" : " " + option);
        named.push_back("\"" + column->GetName() + "\"");
      }
      if (named.empty()) continue;
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("Index \"%s\" of table \"%s\": %s indexes %s only through a key prefix; %s now indexed by "
                          "the first %d characters.",
                          index->GetName(), entity->GetName(), target.dbmsname, JoinStrings(named, ", "),
                          named.size() == 1 ? "it is" : "they are", static_cast<int>(share)),
                      index);
    }
  }
}

// Code written for the previous target: its name delimiters are turned into
// the new target's, and the texts are named together in one Warning, since
// the rest of their dialect stays as written and the user adapts them.
void CarryCodeTexts(TVELDataDictionary& model, const TVELDatabaseSettings& previous) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  const bool backslashEscapes = CodeEscapeCharacter(previous) == "\\";
  std::vector<std::string> named;
  TVELNamedObject* first = nullptr;
  bool anyChanged = false;
  auto carry = [&](TVELCodeObject& object, const char* kind) {
    if (IsBlankText(object.Code)) return;
    bool changed = false;
    std::string code = ConvertNameDelimiters(object.Code, previous.DELIMITERDDLBEGIN, previous.DELIMITERDDLEND,
                                             target.DELIMITERDDLBEGIN, target.DELIMITERDDLEND, backslashEscapes, changed);
    if (changed) object.SetPropertyValue("Code", code);
    anyChanged = anyChanged || changed;
    named.push_back(Fmt("%s \"%s\"", kind, object.GetName()));
    if (first == nullptr) first = &object;
  };
  // A table's own statements before and after it (PostgreSQL's SET
  // STATISTICS, say) are code of the old engine as well.
  auto carryScript = [&](TVELEntity& entity, std::string& script, const char* which) {
    if (IsBlankText(script)) return;
    bool changed = false;
    std::string code = ConvertNameDelimiters(script, previous.DELIMITERDDLBEGIN, previous.DELIMITERDDLEND,
                                             target.DELIMITERDDLBEGIN, target.DELIMITERDDLEND, backslashEscapes, changed);
    if (changed) script = code;
    anyChanged = anyChanged || changed;
    named.push_back(Fmt("the %s script of table \"%s\"", which, entity.GetName()));
    if (first == nullptr) first = &entity;
  };
  for (TVELNamedObject* object : model) {
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
      for (TVELTrigger* trigger : entity->Triggers) carry(*trigger, "trigger");
      carryScript(*entity, entity->BeginTableScript, "begin");
      carryScript(*entity, entity->EndTableScript, "end");
      continue;
    }
    const auto* dbObject = dynamic_cast<const TVELDatabaseObject*>(object);
    if (dbObject == nullptr) continue;
    switch (dbObject->ObjectType) {
      case TVELObjectType::View: carry(*static_cast<TVELCodeObject*>(object), "view"); break;
      case TVELObjectType::Procedure: carry(*static_cast<TVELCodeObject*>(object), "procedure"); break;
      case TVELObjectType::Rule: carry(*static_cast<TVELCodeObject*>(object), "rule"); break;
      default: break;
    }
  }
  if (named.empty()) return;
  std::string list = named.front();
  for (std::size_t i = 1; i < named.size(); ++i) list += (i + 1 == named.size() ? " and " : ", ") + named[i];
  const bool one = named.size() == 1;
  const std::string text =
      anyChanged ? Fmt("The code of %s was written for %s: %s names quoted with %s%s now have %s's %s%s; "
                       "check the rest of the code for %s.",
                       list, previous.dbmsname, one ? "its" : "their", previous.DELIMITERDDLBEGIN,
                       previous.DELIMITERDDLEND, target.dbmsname, target.DELIMITERDDLBEGIN, target.DELIMITERDDLEND,
                       target.dbmsname)
                 : Fmt("The code of %s was written for %s; check %s for %s.", list, previous.dbmsname,
                       one ? "it" : "them", target.dbmsname);
  model.DoMessage(&model, TVELMessageKind::Warning, text, one ? first : nullptr);
}

// A domain's check with each VALUE, the word that stands for the value
// checked, written as the column; literals and delimited names stay.
std::string WithValueAsColumn(std::string_view check, const std::string& column) {
  std::string out;
  auto wordChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '@' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  for (std::size_t i = 0; i < check.size();) {
    const char c = check[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char end = c == '[' ? ']' : c;
      const std::size_t close = check.find(end, i + 1);
      const std::size_t next = close == std::string_view::npos ? check.size() : close + 1;
      out.append(check.substr(i, next - i));
      i = next;
      continue;
    }
    if (!wordChar(c)) {
      out += c;
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < check.size() && wordChar(check[i])) ++i;
    const std::string_view word = check.substr(start, i - start);
    if (SameText(word, "VALUE"))
      out += column;
    else
      out.append(word);
  }
  return out;
}

// The names of the model's routines that an expression calls (a name, bare or
// quoted, followed by an opening parenthesis), outside string literals.
std::vector<std::string> RoutinesCalled(std::string_view text, const std::unordered_set<std::string>& routines) {
  std::vector<std::string> called;
  auto wordChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\'') {
      const std::size_t close = text.find('\'', i + 1);
      i = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    std::string name;
    if (c == '"' || c == '`' || c == '[') {
      const char end = c == '[' ? ']' : c;
      const std::size_t close = text.find(end, i + 1);
      if (close == std::string_view::npos) break;
      name = std::string(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (wordChar(c)) {
      const std::size_t start = i;
      while (i < text.size() && wordChar(text[i])) ++i;
      name = std::string(text.substr(start, i - start));
    } else {
      ++i;
      continue;
    }
    std::size_t next = i;
    while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
    if (next < text.size() && text[next] == '(' && routines.contains(FoldedText(name)) &&
        std::find(called.begin(), called.end(), name) == called.end())
      called.push_back(name);
  }
  return called;
}

// A check kept as written for the previous target that the new one may not
// take: one that calls a routine of the model (code the new target may not
// take in a check at all), and one that uses an operator, word or literal
// form the new target's dialect lacks (unsupportedchecksyntax: PostgreSQL's
// ~ on SQLite), as does a default such words are left in. Each kind is named in one Warning, as the code is; a check of
// a table is named by its constraint's name, or by its place among the
// table's checks.
void NameChecksTheTargetRefuses(TVELDataDictionary& model, const TVELDatabaseSettings& previous) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  TVELObjectRefs procedures;
  model.GetProcedures(procedures);
  std::unordered_set<std::string> routines;
  for (const TVELNamedObject* procedure : procedures) routines.insert(FoldedText(procedure->GetName()));
  if (routines.empty() && target.UnsupportedCheckSyntax.empty()) return;
  const bool backslashEscapes = CodeEscapeCharacter(previous) == "\\";
  std::vector<std::string> checks, called, foreign;
  // what names the check in the Warning of routines, where one of a table's
  // checks is any of them; asSyntax in that of words.
  auto note = [&](const std::string& text, const std::string& what, const std::string& asSyntax) {
    if (IsBlankText(text)) return;
    if (!routines.empty()) {
      const std::vector<std::string> names = RoutinesCalled(text, routines);
      if (!names.empty()) checks.push_back(what);
      for (const std::string& name : names)
        if (std::find(called.begin(), called.end(), name) == called.end()) called.push_back(name);
    }
    const std::vector<std::string> used = SyntaxUsed(text, target.UnsupportedCheckSyntax, backslashEscapes);
    if (used.empty()) return;
    std::string titles;
    for (const std::string& entry : used) titles += (titles.empty() ? "" : ", ") + SyntaxEntryTitle(entry);
    foreign.push_back(asSyntax + " (" + titles + ")");
  };
  // A default the conversions left in such words (a cast of no literal, an
  // escape literal they could not write plainly) is named with the checks.
  auto noteDefault = [&](const std::string& text, const std::string& what) {
    if (IsBlankText(text)) return;
    const std::vector<std::string> used = SyntaxUsed(text, target.UnsupportedCheckSyntax, backslashEscapes);
    if (used.empty()) return;
    std::string titles;
    for (const std::string& entry : used) titles += (titles.empty() ? "" : ", ") + SyntaxEntryTitle(entry);
    foreign.push_back(what + " (" + titles + ")");
  };
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELAttribute* attribute : entity->Attributes) {
      // A column of a domain holds the domain's check and default as its
      // own: the domain is the one named.
      const TVELDomain* domain = attribute->GetDomain();
      if (domain == nullptr || TrimView(domain->CheckCon->Value) != TrimView(attribute->GetCheckConstraint())) {
        const std::string what = Fmt("the check of column \"%s\"", ColumnTitle(*attribute));
        note(attribute->GetCheckConstraint(), what, what);
      }
      if (domain == nullptr || TrimView(domain->GetDefaultValue()) != TrimView(attribute->GetDefaultValue()))
        noteDefault(attribute->GetDefaultValue(), Fmt("the default of column \"%s\"", ColumnTitle(*attribute)));
    }
    int place = 0;
    for (TVELConstraint* constraint : entity->TableConstraints) {
      if (constraint->Kind != TVELConstraintKind::Check) continue;
      ++place;
      const std::string name = constraint->GetName();
      note(constraint->Value, Fmt("a check of table \"%s\"", entity->GetName()),
           name.empty() ? Fmt("check %d of table \"%s\"", place, entity->GetName())
                        : Fmt("the check \"%s\" of table \"%s\"", name, entity->GetName()));
    }
  }
  TVELObjectRefs domains;
  model.GetDomains(domains);
  for (TVELNamedObject* object : domains) {
    const std::string what = Fmt("the check of domain \"%s\"", object->GetName());
    note(static_cast<TVELDomain*>(object)->CheckCon->Value, what, what);
    noteDefault(static_cast<TVELDomain*>(object)->GetDefaultValue(),
                Fmt("the default of domain \"%s\"", object->GetName()));
  }
  auto joined = [](const std::vector<std::string>& items) {
    std::string list = items.front();
    for (std::size_t i = 1; i < items.size(); ++i) list += (i + 1 == items.size() ? " and " : ", ") + items[i];
    list.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(list.front())));
    return list;
  };
  if (!checks.empty()) {
    std::string routineList;
    for (const std::string& name : called) routineList += (routineList.empty() ? "\"" : ", \"") + name + "\"";
    model.DoMessage(&model, TVELMessageKind::Warning,
                    Fmt("%s call%s the routine%s %s, written for %s; %s may take no routine in a check: check %s.",
                        joined(checks), checks.size() == 1 ? "s" : "", called.size() == 1 ? "" : "s", routineList,
                        previous.dbmsname, target.dbmsname, checks.size() == 1 ? "it" : "them"),
                    nullptr);
  }
  if (!foreign.empty()) {
    const bool one = foreign.size() == 1;
    model.DoMessage(&model, TVELMessageKind::Warning,
                    Fmt("%s use%s what %s has not, written for %s: %s kept as written; check %s.", joined(foreign),
                        one ? "s" : "", target.dbmsname, previous.dbmsname, one ? "it is" : "they are",
                        one ? "it" : "them"),
                    nullptr);
  }
}

// PostgreSQL's dump writes a list of values as x = ANY (ARRAY[a, b]) and its
// negation as x <> ALL (ARRAY[a, b]): the same test as x IN (a, b) and
// x NOT IN (a, b), which every engine reads. Literals are passed over.
std::string ArrayMembershipAsIn(const std::string& text) {
  auto skipBlanks = [&](std::size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    return at;
  };
  auto wordAt = [&](std::size_t at, std::string_view word) {
    return text.size() - at >= word.size() && SameText(std::string_view(text).substr(at, word.size()), word) &&
           (at + word.size() == text.size() || !std::isalnum(static_cast<unsigned char>(text[at + word.size()])));
  };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\'') {
      const std::size_t close = text.find('\'', i + 1);
      const std::size_t next = close == std::string::npos ? text.size() : close + 1;
      out.append(text, i, next - i);
      i = next;
      continue;
    }
    const bool equal = text[i] == '=';
    const bool unequal = text.compare(i, 2, "<>") == 0 || text.compare(i, 2, "!=") == 0;
    if (equal || unequal) {
      std::size_t at = skipBlanks(i + (equal ? 1 : 2));
      const std::string_view quantifier = equal ? "ANY" : "ALL";
      if (wordAt(at, quantifier)) {
        at = skipBlanks(at + quantifier.size());
        std::size_t open = at < text.size() && text[at] == '(' ? skipBlanks(at + 1) : std::string::npos;
        if (open != std::string::npos && wordAt(open, "ARRAY")) {
          std::size_t bracket = skipBlanks(open + 5);
          if (bracket < text.size() && text[bracket] == '[') {
            // The list runs to its closing bracket, literals passed over.
            std::size_t j = bracket + 1;
            while (j < text.size() && text[j] != ']') {
              if (text[j] == '\'') {
                const std::size_t close = text.find('\'', j + 1);
                j = close == std::string::npos ? text.size() : close + 1;
              } else {
                ++j;
              }
            }
            const std::size_t end = j < text.size() ? skipBlanks(j + 1) : text.size();
            if (end < text.size() && text[end] == ')') {
              out += std::string(equal ? "IN (" : "NOT IN (") + text.substr(bracket + 1, j - bracket - 1) + ")";
              i = end + 1;
              continue;
            }
          }
        }
      }
    }
    out += text[i++];
  }
  return out;
}

// Defaults and checks are expressions of the model: their quoted names take
// the new target's delimiters, as code does, and casts of literals (which
// only one engine writes) go; being plain, the change goes without a word.
void CarryExpressionDelimiters(TVELDataDictionary& model, const TVELDatabaseSettings& previous) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  const bool backslashEscapes = CodeEscapeCharacter(previous) == "\\";
  // An E'...' literal is the plain literal of its text where the new target
  // has no such prefix.
  const bool plainEscapeLiterals =
      std::any_of(target.UnsupportedCheckSyntax.begin(), target.UnsupportedCheckSyntax.end(),
                  [](const std::string& entry) { return SameText(TrimView(entry), "E'"); });
  // Lists of values as arrays are lists in IN where the target has no arrays.
  const bool noArrays =
      std::any_of(target.UnsupportedCheckSyntax.begin(), target.UnsupportedCheckSyntax.end(),
                  [](const std::string& entry) { return SameText(TrimView(entry), "ARRAY"); });
  auto carried = [&](const std::string& text) {
    bool changed = false;
    if (IsBlankText(text)) return text;
    std::string out = WithoutLiteralCastsIn(ConvertNameDelimiters(text, previous.DELIMITERDDLBEGIN,
                                                                  previous.DELIMITERDDLEND, target.DELIMITERDDLBEGIN,
                                                                  target.DELIMITERDDLEND, backslashEscapes, changed));
    if (plainEscapeLiterals)
      out = EscapeLiteralsAsPlain(out, backslashEscapes, CodeEscapeCharacter(target) == "\\", changed);
    if (noArrays) out = ArrayMembershipAsIn(out);
    return out;
  };
  TVELObjectRefs attributes;
  model.GetAllAttributes(attributes);
  for (TVELNamedObject* object : attributes) {
    auto* attribute = static_cast<TVELAttribute*>(object);
    if (const std::string value = carried(attribute->GetDefaultValue()); value != attribute->GetDefaultValue())
      attribute->SetDefaultValue(value);
    if (const std::string check = carried(attribute->GetCheckConstraint()); check != attribute->GetCheckConstraint())
      attribute->SetCheckConstraint(check);
  }
  TVELObjectRefs domains;
  model.GetDomains(domains);
  for (TVELNamedObject* object : domains) {
    auto* domain = static_cast<TVELDomain*>(object);
    domain->SetDefaultValue(carried(domain->GetDefaultValue()));
    domain->CheckCon->Value = carried(domain->CheckCon->Value);
  }
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELConstraint* constraint : entity->TableConstraints)
      if (constraint->Kind == TVELConstraintKind::Check)
        constraint->Value = carried(constraint->Value);
  }
}

// A bare name in a check reached the column the old engine folded it to; an
// engine that folds bare names otherwise (to lower case, or to upper) misses
// a column whose name it keeps in another case, so such a name is written
// delimited, as the column is. A name the script may write bare itself is
// left: folded alike on both sides, it still meets its column.
void DelimitCheckColumnNames(TVELDataDictionary& model, const TVELDatabaseSettings& previous) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  const bool toUpper = target.foldsunquotednamestoupper || target.foldsunquotednames;
  const bool toLower = !toUpper && target.foldsunquotednamestolower;
  if (!toUpper && !toLower) return;
  const bool wasUpper = previous.foldsunquotednamestoupper || previous.foldsunquotednames;
  const bool wasLower = !wasUpper && previous.foldsunquotednamestolower;
  const bool backslashEscapes = CodeEscapeCharacter(previous) == "\\";
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    auto columnFor = [&](std::string_view word) -> std::string {
      const std::string reached = wasUpper ? UpperCase(word) : wasLower ? LowerCase(word) : std::string(word);
      for (const TVELAttribute* attribute : entity->Attributes) {
        const std::string name = attribute->GetName();
        if (wasUpper || wasLower ? name != reached : !SameText(name, reached)) continue;
        const std::string reads = toUpper ? UpperCase(word) : LowerCase(word);
        return reads == name || target.CanWriteNameBare(name) ? std::string() : name;
      }
      return {};
    };
    auto delimited = [&](const std::string& text) {
      bool changed = false;
      if (IsBlankText(text)) return text;
      return DelimitBareNames(text, target.DELIMITERDDLBEGIN, target.DELIMITERDDLEND, backslashEscapes, columnFor,
                              changed);
    };
    for (TVELAttribute* attribute : entity->Attributes)
      if (const std::string check = delimited(attribute->GetCheckConstraint()); check != attribute->GetCheckConstraint())
        attribute->SetCheckConstraint(check);
    for (TVELConstraint* constraint : entity->TableConstraints)
      if (constraint->Kind == TVELConstraintKind::Check) constraint->Value = delimited(constraint->Value);
  }
}

// A key's clause "ON DELETE NO ACTION" (or UPDATE), which a MySQL model keeps
// beside its rule to tell it from RESTRICT, is what every other engine does
// when the key names no rule: written, it is a word the catalogue never
// gives back, and one engine refuses ON UPDATE altogether. It goes with the
// move; a rule the key names stays. So do NOT DEFERRABLE and INITIALLY
// IMMEDIATE, what every engine does unasked; a DEFERRABLE or INITIALLY
// DEFERRED the new engine refuses (unsupportedfkoptions) goes with a
// Warning, since the key is then checked at once.
void DropNoActionClauses(TVELDataDictionary& model, const std::string& previousName) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  auto refused = [&](const std::string& word) {
    return std::any_of(target.UnsupportedFKOptions.begin(), target.UnsupportedFKOptions.end(),
                       [&](const std::string& item) { return SameText(TrimView(item), word); });
  };
  for (TVELNamedObject* object : model) {
    auto* relationship = dynamic_cast<TVELRelationship*>(object);
    if (relationship == nullptr || IsBlankText(relationship->FKConstraint->Options.Str())) continue;
    TStringList words;
    for (std::string_view rest = relationship->FKConstraint->Options.Str();;) {
      rest = TrimView(rest);
      if (rest.empty()) break;
      const std::size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
      words.emplace_back(rest.substr(0, end));
      rest.remove_prefix(end);
    }
    TStringList kept, dropped;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i + 1 < words.size() && ((SameText(words[i], "NOT") && SameText(words[i + 1], "DEFERRABLE")) ||
                                   (SameText(words[i], "INITIALLY") && SameText(words[i + 1], "IMMEDIATE")))) {
        ++i;
        continue;
      }
      if (SameText(words[i], "DEFERRABLE") && refused("DEFERRABLE")) {
        dropped.push_back(words[i]);
        continue;
      }
      if (i + 1 < words.size() && SameText(words[i], "INITIALLY") && refused("INITIALLY")) {
        dropped.push_back(words[i] + " " + words[i + 1]);
        ++i;
        continue;
      }
      // PostgreSQL's NOT VALID says only that rows already there went
      // unchecked: a database the new engine's script makes holds none, and
      // the other engines refuse the words.
      if (i + 1 < words.size() && SameText(words[i], "NOT") && SameText(words[i + 1], "VALID")) {
        ++i;
        continue;
      }
      if (i + 3 < words.size() && SameText(words[i], "ON") && SameText(words[i + 2], "NO") &&
          SameText(words[i + 3], "ACTION")) {
        const bool onDelete = SameText(words[i + 1], "DELETE");
        if ((onDelete || SameText(words[i + 1], "UPDATE")) &&
            (onDelete ? relationship->DeleteRule : relationship->UpdateRule) == TVELReferentialAction::None) {
          i += 3;
          continue;
        }
      }
      kept.push_back(words[i]);
    }
    if (kept.size() != words.size()) relationship->FKConstraint->Options = JoinStrings(kept, " ");
    if (dropped.empty()) continue;
    const TVELEntity* child = relationship->GetChildEntity();
    model.DoMessage(&model, TVELMessageKind::Warning,
                    Fmt("The foreign key \"%s\" of table \"%s\": its clause %s was written for %s, whose keys %s "
                        "checks at once; it is not carried.",
                        relationship->FKConstraint->GetName(), child != nullptr ? child->GetName() : std::string(),
                        JoinStrings(dropped, " "), previousName, target.dbmsname),
                    relationship);
  }
}

}  // namespace

// ---- Target change --------------------------------------------------------------------------

void TVELDataDictionary::ChangeTargetDBMS(std::string_view previousId) {
  ConvertDataTypes(previousId);
  // A target without domains writes a column of a domain by the domain's
  // name, which it does not know: the column takes the domain's type, check
  // and default as its own (an enumeration's items then become its check).
  if (!DatabaseSettings->enabledomains) {
    TVELObjectRefs attributes;
    GetAllAttributes(attributes);
    for (TVELNamedObject* object : attributes) {
      auto* attribute = static_cast<TVELAttribute*>(object);
      if (attribute->GetDomain() == nullptr) continue;
      attribute->ApplyDomain();
      attribute->DomainID = -1;
      // The domain's VALUE is the column now, in the check that is its own.
      if (const std::string check = attribute->GetCheckConstraint(); !IsBlankText(check))
        attribute->SetCheckConstraint(WithValueAsColumn(check, DatabaseSettings->QuoteDDLName(attribute->GetName())));
    }
  }
  KeepItemsAsChecks(*this);
  // A database-independent model is meant for any target: its generation
  // runs report what does not fit instead.
  const bool fromIndependent = IsDatabaseIndependentId(previousId);
  // Names are fitted last, over the indexes that stay: a Warning of a
  // renamed index must not point at one the switch then takes away.
  auto fitNames = [&] {
    if (fromIndependent) return;
    CutLongIndexAndKeyNames(*this);
    MakeIndexNamesUnique(*this);
    MakeIndexNamingKeyNamesUnique(*this);
  };

  TVELDatabaseSettings previous;
  bool previousLoaded = false;
  if (!previousId.empty()) {
    previous.DBID = std::string(previousId);
    try {
      previous.LoadDefinition();
      previousLoaded = true;
    } catch (const EVELError&) {
      // The previous target is no longer installed: its dialect is unknown,
      // and what depends on it stays as it is.
    }
  }
  if (!previousId.empty() && previousId != GetTargetDBMSId()) {
    FitNumberingStarts(*this, previousLoaded && previous.startbeforefirstvalue,
                       DatabaseSettings->startbeforefirstvalue);
    if (previousLoaded) RespellSequenceOptions(*this, previous);
  }
  if (!previousId.empty() && previousId != GetTargetDBMSId()) {
    KeyNumberedColumns(*this);
    // The table keeps its kind for a later switch back; only the scripts of
    // this target make it permanent.
    for (TVELNamedObject* object : *this)
      if (auto* entity = dynamic_cast<TVELEntity*>(object))
        if (const std::string lost = TemporaryTableMadePermanent(*entity, *DatabaseSettings); !lost.empty())
          DoMessage(this, TVELMessageKind::Warning, lost, entity);
  }
  if (ShareDriver(GetTargetDBMSId(), previousId)) {
    fitNames();
    return;
  }

  const std::string previousName = previousLoaded ? previous.dbmsname : std::string(previousId);
  if (previousLoaded && !fromIndependent) {
    CarryCodeTexts(*this, previous);
    CarryExpressionDelimiters(*this, previous);
    NameChecksTheTargetRefuses(*this, previous);
    DelimitCheckColumnNames(*this, previous);
  }

  DropNoActionClauses(*this, previousName);
  const TVELDatabaseSettings& target = *DatabaseSettings;
  const bool keepCollations = fromIndependent && target.enablecolumncollate;
  const bool keepCharacterSets = fromIndependent;
  const bool keepOptions = fromIndependent && target.enabletableoptions;
  const bool keepAttributeOptions = fromIndependent && target.enableattributeoptions;

  if (!target.enableschemas) ClearSchemaNames();

  TVELObjectRefs domains;
  GetDomains(domains);
  for (TVELNamedObject* object : domains) {
    auto* domain = static_cast<TVELDomain*>(object);
    if (!keepCollations) domain->Collate.clear();
    if (!keepCharacterSets) domain->DataType->SetCharacterSet("");
  }

  TVELObjectRefs attributes;
  GetAllAttributes(attributes);
  for (TVELNamedObject* object : attributes) {
    auto* attribute = static_cast<TVELAttribute*>(object);
    if (!keepCollations) {
      attribute->Collate.clear();
      attribute->DataType->SetCollation("");
    }
    if (!keepCharacterSets) attribute->DataType->SetCharacterSet("");
    // Column options are words of the previous vendor (ON UPDATE ...): the new
    // one would refuse them or read them otherwise.
    if (!keepAttributeOptions && !IsBlankText(attribute->GetAttributeOptions())) {
      DoMessage(this, TVELMessageKind::Warning,
                Fmt("Column \"%s\": its options %s were written for %s and are not carried to %s.",
                    ColumnTitle(*attribute), std::string(TrimView(attribute->GetAttributeOptions())),
                    previousName, target.dbmsname),
                attribute);
      attribute->SetAttributeOptions("");
    }
    // A comment longer than the server keeps would stop the table: it is
    // cut, whole characters kept, and named.
    if (const int32_t most = target.maxcolumncommentlength;
        most > 0 && NameLength(attribute->Comment, TNameLengthUnit::Characters) > static_cast<std::size_t>(most)) {
      attribute->Comment = std::string(NameHead(attribute->Comment, static_cast<std::size_t>(most),
                                                TNameLengthUnit::Characters));
      DoMessage(this, TVELMessageKind::Warning,
                Fmt("Column \"%s\": its comment was cut to the %d characters %s keeps of a column's comment.",
                    ColumnTitle(*attribute), static_cast<int>(most), target.dbmsname),
                attribute);
    }
    // A key column left nullable by its source is required on a target that
    // makes every key column so.
    if (attribute->NullableKey && !target.pknullableunlessdeclared) {
      attribute->NullableKey = false;
      if (target.pkalwaysnotnull && attribute->IsPrimaryKey()) attribute->SetNotNull(true);
    }
  }

  // The clauses after a key's or a check's columns (DEFERRABLE, NULLS NOT
  // DISTINCT, ON CONFLICT, NOT VALID, USING INDEX TABLESPACE) are words of
  // the previous vendor, as a column's options are: the new one would refuse
  // them or read them otherwise. A foreign key's keep their own handling.
  for (TVELNamedObject* object : *this) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    auto dropOptions = [&](TVELConstraint& constraint, const char* kind, bool keep) {
      if (keep || IsBlankText(constraint.Options.Str())) return;
      const std::string name = constraint.GetName();
      const std::string what = name.empty() ? Fmt("A %s of table \"%s\"", kind, entity->GetName())
                                            : Fmt("The %s \"%s\" of table \"%s\"", kind, name, entity->GetName());
      DoMessage(this, TVELMessageKind::Warning,
                Fmt("%s: its options %s were written for %s and are not carried to %s.", what,
                    std::string(TrimView(constraint.Options.Str())), previousName, target.dbmsname),
                entity);
      constraint.Options = std::string();
    };
    if (entity->PKConstraint)
      dropOptions(*entity->PKConstraint, "primary key", fromIndependent && target.enablepkconstraintoptions);
    for (TVELConstraint* constraint : entity->TableConstraints) {
      if (constraint->Kind == TVELConstraintKind::Unique)
        dropOptions(*constraint, "unique key", fromIndependent && target.enableuniqueconstraintoptions);
      else if (constraint->Kind == TVELConstraintKind::Check)
        dropOptions(*constraint, "check", fromIndependent && target.enablechecktableconstraintoptions);
    }
  }

  // Keys first: an index they leave out must be gone before any message
  // below names it.
  KeyUniqueIndexesForeignKeysReferTo(*this);
  DropUniqueKeysThePrimaryKeyRepeats(*this);
  BoundTextKeyColumns(*this);
  MatchForeignKeyTypes(*this);

  std::vector<TVELIndex*> emptiedIndexes;
  for (TVELNamedObject* object : *this) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    if (!keepOptions) entity->TableOptions.clear();
    for (TVELIndex* index : entity->Indexes) {
      if (!keepOptions) index->IndexOptions.clear();
      // A kind of index the new target lacks (a full-text or spatial one) is
      // no plain index there: it goes, and the user hears of it.
      if (!fromIndependent && !index->IndexType.empty() &&
          std::none_of(target.IdxTypeCodes.begin(), target.IdxTypeCodes.end(),
                       [&](const std::string& code) { return SameText(TrimView(code), TrimView(index->IndexType)); })) {
        DoMessage(this, TVELMessageKind::Warning,
                  Fmt("Index \"%s\" of table \"%s\" is a %s index of %s, a kind %s has not; it was left out.",
                      index->GetName(), entity->GetName(), index->IndexType, previousName, target.dbmsname),
                  entity);
        emptiedIndexes.push_back(index);
        continue;
      }
      // An access method (GiST, GIN, hash) where the new target's indexes
      // name none: the index there is a plain one, which serves equality and
      // order only, and the user hears which method went. The message names
      // the table: a later step may leave the index out.
      if (const std::string method(TrimView(index->ExtraProps.GetValue("ep_indexmethod")));
          !fromIndependent && !method.empty() && target.SQLCreateIndex.find("%indexmethod%") == std::string::npos) {
        if (!SameText(method, "btree"))
          DoMessage(this, TVELMessageKind::Warning,
                    Fmt("Index \"%s\" of table \"%s\" uses the %s method of %s, which %s has not: it is a plain "
                        "index now.",
                        index->GetName(), entity->GetName(), method, previousName, target.dbmsname),
                    entity);
        index->ExtraProps.SetValue("ep_indexmethod", "");
      }
      // A column's option words of the old vendor (a prefix length, an
      // operator class) the new one does not list are left out. They are
      // told once the index's fate is known: a message must not point at an
      // index the expressions' removal below takes away.
      std::vector<std::string> optionNotes;
      for (int i = 0; i < index->Columns.Count(); ++i) {
        TVELIndexColumn* column = index->GetColumn(i);
        const std::string option(TrimView(column->SortOption.Str()));
        if (option.empty() || fromIndependent ||
            std::any_of(target.IdxColumnOrderCodes.begin(), target.IdxColumnOrderCodes.end(),
                        [&](const std::string& code) { return SameText(code, option); }))
          continue;
        optionNotes.push_back(Fmt("Index \"%s\" of table \"%s\": the option %s of its column \"%s\" was written for %s "
                                  "and is not carried to %s.",
                                  index->GetName(), entity->GetName(), option, column->GetName(), previousName,
                                  target.dbmsname));
        column->SortOption = "";
      }
      // Expressions are the old vendor's code, which the switch does not
      // translate. An index left over nothing, or a unique one over fewer
      // columns (it would refuse rows the old one took), goes; the user hears
      // of every index that loses its expressions.
      std::vector<std::string> expressions;
      for (int i = index->Columns.Count() - 1; i >= 0; --i)
        if (TVELIndexColumn* column = index->GetColumn(i); column->IsExpression) {
          expressions.insert(expressions.begin(), std::string(TrimView(column->Expression.Str())));
          index->DeleteColumn(column);
        }
      const bool drop = !expressions.empty() &&
                        (index->Columns.Count() == 0 || FindTextFrom("UNIQUE", index->IndexType, 1) != 0);
      for (const std::string& note : optionNotes)
        DoMessage(this, TVELMessageKind::Warning, note, drop ? static_cast<TVELNamedObject*>(entity) : index);
      if (expressions.empty()) continue;
      DoMessage(this, TVELMessageKind::Warning,
                Fmt("Index \"%s\" of table \"%s\": its expression%s %s %s written for %s and %s not carried to "
                    "%s; %s.",
                    index->GetName(), entity->GetName(), expressions.size() == 1 ? "" : "s",
                    JoinStrings(expressions, ", "), expressions.size() == 1 ? "was" : "were", previousName,
                    expressions.size() == 1 ? "is" : "are", target.dbmsname,
                    drop ? "the index is left out" : "the index keeps its other columns"),
                drop ? static_cast<TVELNamedObject*>(entity) : index);
      if (drop) emptiedIndexes.push_back(index);
    }
    for (TVELIndex* index : emptiedIndexes) entity->Indexes.DeleteObject(index);
    emptiedIndexes.clear();
  }
  fitNames();
  GivePrefixesToLongTextKeys(*this);
}

void TVELDataDictionary::ConvertDataTypes(std::string_view previousId) {
  const std::string currentId = GetTargetDBMSId();
  TConversionSources sources;
  if (!previousId.empty() && previousId != currentId) {
    sources.PreviousLoaded = sources.Previous.LoadForTarget(previousId);
    if (sources.PreviousLoaded) sources.TypeRulesLoaded = sources.TypeRules.LoadRulesForTarget(currentId, previousId);
  }
  // Without a previous target no rule can name its source.
  if (!previousId.empty())
    sources.FunctionRulesLoaded = sources.FunctionRules.LoadRulesForTarget(currentId, previousId);

  // A rule stands in for a type whose meaning the new target lacks (no type
  // of its definition id): the column keeps a value only in a narrower form,
  // and the user moving the model must hear of each one.
  auto convertByRule = [&](TVELDataType& dataType, TVELNamedObject* owner) {
    const std::string before = dataType.DataType;
    if (!ApplyTypeRule(sources, dataType)) return false;
    TDefRec previous;
    if (PreviousRecord(sources, before, previous) && previous.DefinitionID > 0 &&
        DataTypes->IndexOfDefinitionId(previous.DefinitionID) < 0 && !SameText(before, dataType.DataType))
      DoMessage(this, TVELMessageKind::Warning,
                Fmt("Data type \"%s\" has no counterpart in %s; the conversion rules made it \"%s\".", before,
                    DatabaseSettings->dbmsname, dataType.GetPhysicalText()),
                owner);
    return true;
  };
  // The best match of the current list for a type no rule converted. A list
  // that offers nothing at all (not even a default type) leaves the name as it
  // was rather than blanking it.
  auto matchType = [&](TVELDataType& dataType, TVELNamedObject* owner) -> TDefRec {
    TDefRec previous;
    const int32_t definitionId = PreviousRecord(sources, dataType.DataType, previous) ? previous.DefinitionID : -1;
    // A name no previous list explains stays as written where the target
    // keeps such names, unless the new list knows it as another name of one
    // of its types (BOOL): the engine then reports the type by its own name.
    if (definitionId < 0 && dataType.KeepsUnlistedName()) {
      if (previousId.empty() || previousId == currentId || DataTypes->FindListName(dataType.DataType) != nullptr ||
          DataTypes->IndexOfNameOrSynonym(dataType.DataType) < 0)
        return TDefRec();
      TDefRec synonym;
      DataTypes->GetDataTypeByNameOrSynonym(dataType.DataType, synonym);
      dataType.SetMatchedType(synonym);
      return synonym;
    }
    TDefRec found;
    std::string message;
    DataTypes->FindBestMatch(definitionId, dataType.DataType, found, message);
    if (!message.empty()) DoMessage(this, TVELMessageKind::Warning, message, owner);
    if (!found.ListName.empty()) dataType.SetMatchedType(found);
    return found;
  };

  // A move from another target (not the model check's own matching) also
  // fits numbering and defaults to the new types.
  const bool switching = !previousId.empty() && previousId != currentId;
  auto groupOf = [&](const TConversionSources& from, const std::string& name) {
    TDefRec record;
    return PreviousRecord(from, name, record) ? record.TypeGroup : std::string();
  };
  // The group of the new type, also of a name kept as written that the list
  // knows as a synonym (BOOL).
  auto newGroupOf = [&](const TVELDataType& dataType) {
    if (const TDefRec* record = DataTypes->FindListName(dataType.DataType)) return record->TypeGroup;
    if (DataTypes->IndexOfNameOrSynonym(dataType.DataType) < 0) return std::string();
    TDefRec record;
    DataTypes->GetDataTypeByNameOrSynonym(dataType.DataType, record);
    return record.TypeGroup;
  };
  auto fitDefault = [&](const std::string& value, const std::string& oldGroup, const TVELDataType& dataType,
                        TVELNamedObject* owner) {
    return DefaultForNewType(*this, value, oldGroup, newGroupOf(dataType), owner);
  };
  // A rule that drops a default leaves the column without it: the user hears of each.
  auto reportDropped = [&](const std::string& before, const std::string& after, TVELNamedObject* owner) {
    if (IsBlankText(before) || !IsBlankText(after)) return;
    DoMessage(this, TVELMessageKind::Warning,
              Fmt("Column \"%s\": %s has no counterpart of the default %s; it was dropped.", ColumnTitle(*owner),
                  DatabaseSettings->dbmsname, before),
              owner);
  };

  TVELObjectRefs domains;
  GetDomains(domains);
  for (TVELNamedObject* object : domains) {
    auto* domain = static_cast<TVELDomain*>(object);
    TVELDataType& dataType = *domain->DataType;
    const std::string oldGroup = groupOf(sources, dataType.DataType);
    const bool converted = convertByRule(dataType, domain);
    std::string value;
    if (ApplyFunctionRule(sources, domain->GetDefaultValue(), value)) {
      reportDropped(domain->GetDefaultValue(), value, domain);
      domain->SetDefaultValue(value);
    }
    if (!converted) matchType(dataType, domain);
    if (switching)
      if (const std::string fitted = fitDefault(domain->GetDefaultValue(), oldGroup, dataType, domain);
          fitted != domain->GetDefaultValue())
        domain->SetDefaultValue(fitted);
    dataType.DoChange();
  }

  const std::string autoNumberType = DataTypes->GetAutoNumberDataType();
  const TSwitchLists lists{sources.PreviousLoaded ? &sources.Previous : nullptr,
                           sources.TypeRulesLoaded ? &sources.TypeRules : nullptr};
  TVELObjectRefs attributes;
  GetAllAttributes(attributes);
  for (TVELNamedObject* object : attributes) {
    auto* attribute = static_cast<TVELAttribute*>(object);
    TVELDataType& dataType = *attribute->DataType;
    if (switching) TakeOffTypeNameDelimiters(dataType);
    const TDeclaredName declared = switching ? TakeApartDeclaredName(lists, dataType) : TDeclaredName();
    const std::string oldGroup = groupOf(sources, dataType.DataType);
    const int oldWidth = switching ? PreviousIntegerWidth(lists, dataType.DataType) : 0;
    const std::string oldName = dataType.DataType;
    const bool unboundedNumber = switching && IsUnboundedExactNumber(lists, dataType);
    // A type that numbers itself keeps its width: one that cannot becomes the
    // auto-number type of its own width, never merely the list's last one.
    // The model check's own matching does the same where the list has
    // auto-number types of its own.
    if (dataType.AutoNumber && (switching || !autoNumberType.empty())) {
      const std::string chosen = AutoNumberTypeByWidth(*this, dataType, lists, attribute);
      if (!chosen.empty()) dataType.SetDataType(chosen);
    }
    const bool converted = convertByRule(dataType, attribute);
    std::string value;
    if (ApplyFunctionRule(sources, attribute->GetDefaultValue(), value)) {
      reportDropped(attribute->GetDefaultValue(), value, attribute);
      attribute->SetDefaultValue(value);
    }
    TDefRec found;
    if (!converted) found = matchType(dataType, attribute);
    else if (const TDefRec* record = DataTypes->FindListName(dataType.DataType)) found = *record;
    // A column numbered by its old type is numbered by its new one, also when
    // a rule named the new type.
    if (oldGroup == TypeGroupName(TTypeGroup::Autonumber) && found.TypeGroup != TypeGroupName(TTypeGroup::Autonumber) &&
        found.EnableAutoNumber)
      dataType.SetAutoNumber(true);
    PutBackUnconvertedDeclaration(dataType, declared);
    if (switching) {
      WidenUnsignedInteger(*this, dataType, oldWidth, attribute);
      KeepLengthWithinType(*this, dataType, attribute);
      // A number's display width (MySQL's int(11)) holds nothing: on a type
      // that takes no length it goes here, not as an Error of the check.
      if (dataType.Length != "0" && dataType.Precision == 0 && oldGroup == newGroupOf(dataType) &&
          oldGroup == TypeGroupName(TTypeGroup::ExactNumeric) &&
          (DataTypes->GetCapabilities(dataType.DataType) & tcLength) == 0)
        dataType.SetLength("0");
      if (unboundedNumber) NameBoundedNumber(*this, dataType, oldName, attribute);
      if (const std::string fitted = fitDefault(attribute->GetDefaultValue(), oldGroup, dataType, attribute);
          fitted != attribute->GetDefaultValue())
        attribute->SetDefaultValue(fitted);
      std::string timed = DefaultWithoutZoneOffset(*this, attribute->GetDefaultValue(), dataType, attribute);
      if (DatabaseSettings->timefunctionsneedprecision && newGroupOf(dataType) == "Date and Time")
        timed = TimeFunctionWithColumnPrecision(timed, dataType);
      if (timed != attribute->GetDefaultValue()) attribute->SetDefaultValue(timed);
      NameNumericCheckOfBoolean(*this, attribute->GetCheckConstraint(), newGroupOf(dataType), attribute);
    }
    if (converted) dataType.DoChange();
  }
}

// ---- Model check --------------------------------------------------------------------------------

void TVELDataDictionary::DoMessage(TVELObject* sender, TVELMessageKind kind, const std::string& text,
                                   TVELNamedObject* object) {
  if (OnMessage) OnMessage(sender, kind, text, object);
}

void TVELDataDictionary::ValidateForTarget() {
  // The check removes what the target does not support and retypes columns:
  // judged by a definition that did not load, it would strip the model.
  if (DatabaseSettings->DefinitionFailed)
    throw EVELError(Fmt("The definition of the target DBMS \"%s\" did not load; the model was not checked against it.",
                        DatabaseSettings->DBID));
  const TVELMessageEvent callback = [this](TVELObject* sender, TVELMessageKind kind, const std::string& text,
                                           TVELNamedObject* object) { DoMessage(sender, kind, text, object); };

  TVELObjectRefs attributes;
  GetAllAttributes(attributes);
  for (TVELNamedObject* object : attributes) static_cast<TVELAttribute*>(object)->ApplyDomain();

  // A type the target's list cannot match is kept as written for the
  // check of its column or domain to name: the conversion would put the
  // list's default type in its place.
  struct TWrittenType {
    TVELDataType* DataType;
    std::string Name, Length;
    int32_t Precision;
  };
  std::vector<TWrittenType> unknownTypes;
  std::vector<std::string> replacedWords;
  {
    TVELObjectRefs typed;
    GetDomains(typed);
    for (TVELNamedObject* object : attributes) typed.Add(object);
    for (TVELNamedObject* object : typed) {
      auto* attribute = dynamic_cast<TVELAttribute*>(object);
      auto* domain = dynamic_cast<TVELDomain*>(object);
      TVELDataType* dataType = attribute ? attribute->DataType.get() : domain ? domain->DataType.get() : nullptr;
      if (dataType == nullptr || IsBlankText(dataType->DataType) || dataType->KeepsUnlistedName() ||
          (attribute != nullptr && attribute->GetDomain() != nullptr))
        continue;
      // A name of the list or one of its synonyms is the same type; any other
      // match (the list's default, or a type of the same family such as
      // VARCHAR for TEXT) would change the column without a word, narrower
      // as often as not.
      if (DataTypes->IndexOfNameOrSynonym(dataType->DataType) >= 0) continue;
      TDefRec found;
      std::string message;
      DataTypes->FindBestMatch(-1, dataType->DataType, found, message);
      unknownTypes.push_back({dataType, dataType->DataType, dataType->Length, dataType->Precision});
      if (!message.empty()) replacedWords.push_back(message);
    }
  }
  {
    // The conversion's own word on those types would say they were replaced.
    const TVELMessageEvent saved = OnMessage;
    TScopeExit restore([&] { OnMessage = saved; });
    OnMessage = [&](TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
      if (std::find(replacedWords.begin(), replacedWords.end(), text) != replacedWords.end()) return;
      if (saved) saved(sender, kind, text, object);
    };
    ConvertDataTypes("");
  }
  for (const TWrittenType& written : unknownTypes) {
    written.DataType->SetDataType(written.Name);
    written.DataType->SetLength(written.Length);
    written.DataType->SetPrecision(written.Precision);
    written.DataType->DoChange();
  }

  {
    TVELMessageEvent packagesOwnHandler = Packages->OnMessage;
    TScopeExit restore([&] { Packages->OnMessage = std::move(packagesOwnHandler); });
    Packages->OnMessage = callback;
    Packages->SynchronizeModel(nullptr, nullptr);
  }

  CheckIndexNamesUnique(*this, callback);
  CheckIndexNamingKeyNames(*this, callback);
  CheckQualifiedNamesUnique("Name", callback);

  const TVELDatabaseSettings& target = *DatabaseSettings;
  auto checkOrRemove = [&](TVELNamedObject* object, bool supported, const char* removal) {
    if (supported)
      object->Check(false, callback);
    else {
      DoMessage(this, TVELMessageKind::Error, removal, nullptr);
      DeleteObject(object);
    }
  };
  ForEachFromLast(*this, [&](TVELNamedObject* object) {
    if (OnProgress) OnProgress(object);
    const auto* dbObject = dynamic_cast<const TVELDatabaseObject*>(object);
    switch (dbObject != nullptr ? dbObject->ObjectType : TVELObjectType::None) {
      case TVELObjectType::Entity:
      case TVELObjectType::Relationship:
      case TVELObjectType::Domain: object->Check(false, callback); break;
      case TVELObjectType::Sequence:
        checkOrRemove(object, target.enablesequences,
                      "Target DBMS does not support sequences/generators. Sequence/generator will be removed.");
        break;
      case TVELObjectType::Procedure:
        checkOrRemove(object, target.enableprocedures,
                      "Target DBMS does not support procedures. Procedure will be removed.");
        break;
      case TVELObjectType::View:
        checkOrRemove(object, target.enableviews, "Target DBMS does not support views. View will be removed.");
        break;
      case TVELObjectType::Rule:
        checkOrRemove(object, target.enablerules, "Target DBMS does not support rules. Rules will be removed.");
        break;
      default: break;
    }
  });
  CheckModelForTargetLimits(*this, callback);
  if (OnProgress) OnProgress(nullptr);
}

// ---- Generation preparation ----------------------------------------------------------------------

void TVELDataDictionary::AdjustDataTypeForTarget(TVELDataType& dataType) const {
  if (WritesMaxInLowerCase(GetTargetDBMSId()) && SameText(dataType.Length, "MAX")) dataType.SetLength("max");
}

void TVELDataDictionary::ClearComments() {
  for (TVELNamedObject* object : *this) {
    auto* dbObject = dynamic_cast<TVELDatabaseObject*>(object);
    if (dbObject != nullptr) dbObject->Comment.clear();
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELAttribute* attribute : entity->Attributes) attribute->Comment.clear();
    for (TVELTrigger* trigger : entity->Triggers) trigger->Comment.clear();
    for (TVELIndex* index : entity->Indexes) index->Comment.clear();
  }
}

void TVELDataDictionary::ResetGenerationFlags() {
  TVELObjectRefs all;
  GetAllObjects(all);
  for (TVELNamedObject* object : all)
    if (auto* dbObject = dynamic_cast<TVELDatabaseObject*>(object)) {
      dbObject->GenerationState = 0;
      dbObject->CommentState = 0;
    }
}

void TVELDataDictionary::ResetChangeFlags() {
  TVELObjectRefs all;
  GetAllObjects(all);
  for (TVELNamedObject* object : all)
    if (auto* dbObject = dynamic_cast<TVELDatabaseObject*>(object)) {
      dbObject->Changed = false;
      dbObject->Removed = false;
      dbObject->Added = false;
      dbObject->Moved = false;
      dbObject->Shifted = false;
    }
}

namespace {

namespace O = PrepareOptions;

// The object's name becomes its template, whatever named it before, so
// that the options that empty a template (no constraint names, ...) also
// reach an object named through its plain name.
void NameByTemplate(TVELNamedObject& object) {
  object.SetNameTemplate(object.GetName());
  object.UseNameTemplate = true;
  object.NameMayHaveChanged();
}

// The entity's part of the preparation (its children only; the entity stays).
class TEntityPreparation {
public:
  TEntityPreparation(TVELDataDictionary& model, const TVELSettingsList& options, std::string escape)
      : model_(model), options_(options), escape_(std::move(escape)) {}

  void Run(TVELEntity& entity) {
    if (On(O::DONOTUSETABLESCRIPTS)) {
      entity.BeginTableScript.clear();
      entity.EndTableScript.clear();
    }
    if (On(O::DONOTUSETABLEOPTIONS)) entity.TableOptions.clear();
    for (TVELAttribute* attribute : entity.Attributes) PrepareAttribute(*attribute);
    for (TVELIndex* index : entity.Indexes) {
      if (On(O::DONOTUSEINDEXOPTIONS)) index->IndexOptions.clear();
      NameByTemplate(*index);
    }
    PrepareTriggers(entity);
    PrepareConstraints(entity);
  }

  std::string CleanCode(const std::string& code, bool format) const {
    std::string text = code;
    const std::string& quote = model_.DatabaseSettings->QUOTE;
    if (On(O::DONOTUSECOMMENTSINCODE)) text = StripSQLComments(text, quote, quote, escape_);
    if (format && On(O::FORMATCODEFORVIEWS)) text = FormatSQLText(text);
    if (On(O::DONOTUSEEMPTYLINES)) text = RemoveBlankLines(text);
    return text;
  }

  bool On(const char* key) const { return IsPrepareOptionOn(options_, key); }

private:
  void PrepareAttribute(TVELAttribute& attribute) {
    TVELDataType& dataType = *attribute.DataType;
    if (On(O::DONOTUSECHARSETS)) dataType.SetCharacterSet("");
    if (On(O::DONOTUSECOLLATIONS)) attribute.Collate.clear();
    attribute.SetNullability(On(O::USEEXPLICITNULLABILITY) ? "NULL" : "");
    if (On(O::CONVERTDOMAINS)) {
      attribute.ApplyDomain();
      attribute.DomainID = -1;
    }
    model_.AdjustDataTypeForTarget(dataType);
  }

  void PrepareTriggers(TVELEntity& entity) {
    ForEachFromLast(entity.Triggers, [&](TVELNamedObject* object) {
      auto* trigger = static_cast<TVELTrigger*>(object);
      if (IsBlankText(trigger->Code) || On(O::DONOTUSETRIGGERS))
        entity.Triggers.DeleteObject(trigger);
      else
        trigger->Code = CleanCode(trigger->Code, false);
    });
  }

  void PrepareConstraints(TVELEntity& entity) {
    // Walked on a copy, since deleting a table constraint changes the entity's lists.
    const std::vector<TVELConstraint*> constraints = entity.GetAllConstraints();
    for (auto it = constraints.rbegin(); it != constraints.rend(); ++it) {
      TVELConstraint* constraint = *it;
      if (On(O::DONOTUSECONSTRAINTOPTIONS)) constraint->Options.clear();
      NameByTemplate(*constraint);
      const bool inTable = entity.TableConstraints.IndexOf(constraint) >= 0;
      switch (constraint->Kind) {
        case TVELConstraintKind::Check:
          if (On(O::DONOTUSECHECKCONNAMES)) constraint->SetNameTemplate("");
          if (On(O::DONOTUSECHECKCONSTRAINTS)) {
            if (constraint->Level == TVELConstraintLevel::ColumnConstraint)
              constraint->Value.clear();
            else if (inTable)
              entity.TableConstraints.DeleteObject(constraint);
          }
          break;
        case TVELConstraintKind::Unique:
          if (On(O::DONOTUSEUNIQUECONNAMES)) constraint->SetNameTemplate("");
          if (On(O::DONOTUSEALTERNATEKEYS) && inTable) entity.TableConstraints.DeleteObject(constraint);
          break;
        case TVELConstraintKind::PrimaryKey:
          if (On(O::DONOTUSEPKCONNAMES)) constraint->SetNameTemplate("");
          if (On(O::DONOTUSEPRIMARYKEYS)) constraint->AttributeIDs.Clear();
          break;
        case TVELConstraintKind::ForeignKey:
          if (On(O::DONOTUSEFKCONNAMES)) constraint->SetNameTemplate("");
          if (On(O::DONOTUSEFOREIGNKEYS) || !entity.Selected) constraint->Selected = false;
          break;
        case TVELConstraintKind::NotNull:
          if (On(O::DONOTUSENOTNULLCONNAMES)) constraint->SetNameTemplate("");
          break;
        case TVELConstraintKind::Default:
          if (On(O::DONOTUSEDEFAULTCONNAMES)) constraint->SetNameTemplate("");
          if (On(O::DONOTUSEDEFAULTS)) constraint->Value.clear();
          break;
        default: break;
      }
    }
  }

  TVELDataDictionary& model_;
  const TVELSettingsList& options_;
  std::string escape_;
};

// Deletes, from the last collected to the first, the objects whose
// identifiers were collected: a cascade may take some of them along first.
void DeleteCollected(TVELDataDictionary& model, const TVELNamedObjectsBase& collected) {
  std::vector<int32_t> ids;
  for (const TVELNamedObject* object : collected) ids.push_back(object->ID);
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) model.DeleteByID(*it);
}

}  // namespace

const TVELRelationshipSettings& TVELDataDictionary::RelationshipSettings() const {
  return RelationshipPolicy ? *RelationshipPolicy : AppContext().Relationships;
}

void TVELDataDictionary::PrepareForGeneration(const TVELSettingsList* options, const TVELRelationshipSettings& policy) {
  if (options == nullptr) throw EVELError("Prepare options in prepare procedure may not be nil.");
  TEntityPreparation preparation(*this, *options, CodeEscapeCharacter(*DatabaseSettings));
  auto on = [&](const char* key) { return preparation.On(key); };

  // Deleting relationships and objects of the copy must never take foreign-key
  // attributes out of its entities.
  TScopeExit restore([&] {
    RelationshipPolicy = policy;
    Preparing = false;
  });
  Preparing = true;
  RelationshipPolicy = policy;
  RelationshipPolicy->FKPropagateOnDelete = false;

  if (!on(O::DONOTDELETETEXTAREASANDGROUPBOXES))
    ForEachFromLast(*this, [&](TVELNamedObject* object) {
      if (IsOfType(object, TVELObjectType::TextArea) || IsOfType(object, TVELObjectType::Stamp) ||
          IsOfType(object, TVELObjectType::Groupbox))
        DeleteObject(object);
    });

  TVELObjectRefs work;
  GetDomains(work);
  if (work.Count() > 0) {
    TVELObjectRefs attributes;
    GetAllAttributes(attributes);
    for (TVELNamedObject* object : attributes) {
      auto* attribute = static_cast<TVELAttribute*>(object);
      if (attribute->DomainID == -1) continue;
      if (const TVELDomain* domain = attribute->GetDomain()) {
        if (!domain->GetDefaultValue().empty()) attribute->SetDefaultValue("");
      } else {
        attribute->DomainID = -1;
      }
    }
  }

  for (TVELNamedObject* object : *this) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    // The copy's key takes its declared order into its own list before the
    // primary-key index that may hold that order is dropped with the others.
    std::vector<TVELAttribute*> key;
    entity->GetPKAttributesInKeyOrder(key);
    entity->PKConstraint->AttributeIDs.Clear();
    for (const TVELAttribute* attribute : key) entity->PKConstraint->AttributeIDs.AddAttribute(*attribute);
    if (on(O::DONOTUSEINDEXESONPK)) DeletePKIndexes(*entity);
    if (on(O::DONOTUSEINDEXESONFK)) DeleteFKIndexes(*entity);
    if (on(O::DONOTUSEINDEXESONAK)) DeleteAKIndexes(*entity);
    if (on(O::DONOTUSEOTHERINDEXES)) DeleteNormalIndexes(*entity);
  }

  const struct {
    const char* key;
    void (TVELDataDictionary::*collect)(TVELObjectRefs&) const;
  } removals[] = {{O::DONOTUSEVIEWS, &TVELDataDictionary::GetViews},
                  {O::DONOTUSEPROCEDURES, &TVELDataDictionary::GetProcedures},
                  {O::DONOTUSERULES, &TVELDataDictionary::GetRules},
                  {O::DONOTUSESEQUENCES, &TVELDataDictionary::GetSequences}};
  for (const auto& removal : removals) {
    if (!on(removal.key)) continue;
    work.Clear();
    (this->*removal.collect)(work);
    DeleteCollected(*this, work);
  }

  work.Clear();
  TVELObjectRefs codeObjects;
  GetProcedures(codeObjects);
  GetViews(codeObjects);
  for (TVELNamedObject* object : codeObjects)
    if (IsBlankText(static_cast<TVELCodeObject*>(object)->Code)) work.Add(object);
  DeleteCollected(*this, work);

  const bool convertDomains = on(O::CONVERTDOMAINS);
  ForEachFromLast(*this, [&](TVELNamedObject* object) {
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
      preparation.Run(*entity);
    } else if (auto* domain = dynamic_cast<TVELDomain*>(object)) {
      if (convertDomains) return;
      if (on(O::DONOTUSECHARSETS)) domain->DataType->SetCharacterSet("");
      if (on(O::DONOTUSECOLLATIONS)) domain->Collate.clear();
      AdjustDataTypeForTarget(*domain->DataType);
    } else if (auto* view = dynamic_cast<TVELView*>(object)) {
      view->Code = preparation.CleanCode(view->Code, true);
    } else if (auto* procedure = dynamic_cast<TVELProcedure*>(object)) {
      procedure->Code = preparation.CleanCode(procedure->Code, false);
    } else if (auto* sequence = dynamic_cast<TVELSequence*>(object)) {
      if (on(O::DONOTUSESEQUENCESEED)) sequence->Seed = 0;
    }
  });

  if (convertDomains)
    ForEachFromLast(*this, [&](TVELNamedObject* object) {
      if (dynamic_cast<TVELDomain*>(object) != nullptr) DeleteObject(object);
    });
  if (on(O::DONOTUSECOMMENTS)) ClearComments();
  if (on(O::DONOTUSESCHEMANAMES)) ClearSchemaNames();

  work.Clear();
  GetRelationships(work);
  for (TVELNamedObject* object : work) NameByTemplate(*object);

  const std::string prefixValue = options->GetValue(O::GLOBALPREFIX);
  const std::string_view prefix = TrimView(prefixValue);
  if (!prefix.empty())
    for (TVELNamedObject* object : *this)
      if (auto* dbObject = dynamic_cast<TVELDatabaseObject*>(object);
          dbObject != nullptr && DatabaseSettings->PrefixObjectTypes.Contains(dbObject->ObjectType))
        dbObject->SetName(std::string(prefix) + dbObject->GetName());

  if (on(O::CHANGETEXTFORMAT) && DatabaseSettings->internaltextformat != tfMixedCase)
    ApplyTextFormat(DatabaseSettings->internaltextformat);
}
