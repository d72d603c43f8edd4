#include "project/zSearchReplace.h"

#include <set>

#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"

namespace {

using TSettingsFlag = bool TVELDatabaseSettings::*;

struct TScopePropertyRow {
  const char* caption;
  const char* property;
  TSettingsFlag shownWhen;  // none: always
};
struct TScopeKindRow {
  const char* caption;
  const char* kindName;
  TSettingsFlag shownWhen;
  std::vector<TScopePropertyRow> properties;
};

const std::vector<TScopeKindRow>& SearchScopeTable() {
  using S = TVELDatabaseSettings;
  static const std::vector<TScopeKindRow> table = {
      {"Entity", "Entity", nullptr,
       {{"Name", "ObjectName", nullptr},
        {"Begin script", "BeginTableScript", nullptr},
        {"End script", "EndTableScript", nullptr},
        {"Options", "TableOptions", &S::enabletableoptions},
        {"Description", "Comment", &S::enabletablecomments},
        {"Note", "Note", nullptr},
        {"To do", "Todo", nullptr}}},
      {"Attribute", "Attribute", nullptr,
       {{"Name", "ObjectName", nullptr},
        {"Collate", "Collate", &S::enablecolumncollate},
        {"Options", "AttributeOptions", &S::enableattributeoptions},
        {"Description", "Comment", &S::enablecolumncomments},
        {"Note", "Note", nullptr},
        {"To do", "Todo", nullptr}}},
      {"Constraint", "Constraint", nullptr,
       {{"PK constraint name/template", "PKNameTemplate", &S::enablepkconstraintnames},
        {"PK constraint options", "PKConstraintOptions", &S::enablepkconstraintoptions},
        {"Not null constraint name/template", "NotNullConstraintNameTemplate", &S::enablenotnullconstraintnames},
        {"Check constraint name/template", "CheckConstraintNameTemplate", &S::enablecheckcolumnconstraintnames},
        {"Check constraint value", "CheckConstraintValue", nullptr},
        {"Check constraint options", "CheckConstraintOptions", &S::enablecheckcolumnconstraintoptions},
        {"Default constraint name/template", "DefaultConstraintNameTemplate", &S::enabledefaultconstraintnames},
        {"Default value", "DefaultConstraintValue", nullptr},
        {"Default constraint options", "DefaultConstraintOptions", &S::enabledefaultconstraintoptions},
        {"Unique constraint name/template", "UniqueConstraintNameTemplate", &S::enableuniqueconstraintnames},
        {"Unique constraint value", "UniqueConstraintValue", nullptr},
        {"Unique constraint options", "UniqueConstraintOptions", &S::enableuniqueconstraintoptions},
        {"Foreign key constraint name/template", "FKConstraintNameTemplate", &S::enablefkconstraintnames},
        {"Foreign key constraint value", "FKConstraintValue", nullptr},
        {"Foreign key constraint options", "FKConstraintOptions", &S::enablefkconstraintoptions},
        {"Note", "Note", nullptr},
        {"To do", "Todo", nullptr}}},
      {"Trigger", "Trigger", &S::enabletriggers,
       {{"Name", "ObjectName", nullptr}, {"Code", "Code", nullptr}, {"Note", "Note", nullptr}, {"To do", "Todo", nullptr}}},
      {"View", "View", &S::enableviews,
       {{"Name", "ObjectName", nullptr},
        {"Code", "Code", nullptr},
        {"Description", "Comment", &S::enableviewcomments},
        {"Note", "Note", nullptr},
        {"To do", "Todo", nullptr}}},
      {"Procedure", "Procedure", &S::enableprocedures,
       {{"Name", "ObjectName", nullptr},
        {"Code", "Code", nullptr},
        {"Description", "Comment", &S::enableprocedurecomments},
        {"Note", "Note", nullptr},
        {"To do", "Todo", nullptr}}},
      {"Relationship", "Relationship", &S::enablerelationships,
       {{"Name/template", "NameTemplate", nullptr}, {"Note", "Note", nullptr}, {"To do", "Todo", nullptr}}},
      {"Index", "Index", &S::enableindexes,
       {{"Name/template", "NameTemplate", nullptr},
        {"Option", "IndexOptions", &S::enableindexoptions},
        {"Note", "Note", nullptr},
        {"To do", "Todo", nullptr}}},
      {"Domain", "Domain", &S::enabledomains,
       {{"Name", "ObjectName", nullptr},
        {"Collate", "Collate", &S::enablecolumncollate},
        {"Check constraint value", "CheckConstraint", nullptr},
        {"Default value", "DefaultValue", nullptr},
        {"Description", "Comment", &S::enablecolumncomments},
        {"Note", "Note", nullptr},
        {"To do", "Todo", nullptr}}},
      {"Sequence", "Sequence", &S::enablesequences,
       {{"Name", "ObjectName", nullptr},
        {"Description", "Comment", nullptr},
        {"Note", "Note", nullptr},
        {"To do", "Todo", nullptr}}},
      {"Rule", "Rule", &S::enablerules,
       {{"Name", "ObjectName", nullptr},
        {"Code", "Code", nullptr},
        {"Description", "Comment", nullptr},
        {"Note", "Note", nullptr},
        {"To do", "Todo", nullptr}}},
      {"Subcategory", "SubCategory", nullptr,
       {{"Name", "ObjectName", nullptr}, {"Note", "Note", nullptr}, {"To do", "Todo", nullptr}}},
      {"Text area", "Text Area", nullptr, {{"Name", "ObjectName", nullptr}, {"Text", "Text", nullptr}}},
      {"Groupbox", "Groupbox", nullptr, {{"Name", "ObjectName", nullptr}}},
  };
  return table;
}

bool ScopeRowShown(TSettingsFlag flag, const TVELDatabaseSettings* settings) {
  return flag == nullptr || (settings != nullptr && settings->*flag);
}

// A name refused here would leave an empty or duplicate table name: the
// entity editor checks entity names itself, so its model class does not.
void ValidateSearchReplacement(TVELNamedObject& object, std::string_view property, std::string_view value) {
  object.ValidatePropertyValue(property, value);
  auto* entity = dynamic_cast<TVELEntity*>(&object);
  if (entity == nullptr || !SameText(property, "ObjectName")) return;
  if (TrimBlanksAndBreaks(value).empty()) throw EVELError("Entity name may not be empty.");
  const TVELDatabaseSettings* settings = entity->GetDatabaseSettings();
  const auto* model = dynamic_cast<const TVELDatabaseObjectsList*>(entity->Owner);
  const std::string qualified = entity->Schema.empty() ? std::string(value) : entity->Schema + "." + std::string(value);
  entity->CheckQualifiedName(qualified, "Entity name", false, false, nullptr,
                             settings ? settings->maxtablenamelength : -1, model);
}

}  // namespace

std::vector<TVELScopeKind> BuildSearchScope(const TVELDatabaseSettings* settings) {
  std::vector<TVELScopeKind> scope;
  for (const TScopeKindRow& kindRow : SearchScopeTable()) {
    if (!ScopeRowShown(kindRow.shownWhen, settings)) continue;
    TVELScopeKind kind{kindRow.caption, {}};
    for (const TScopePropertyRow& row : kindRow.properties)
      if (ScopeRowShown(row.shownWhen, settings))
        kind.Properties.push_back({row.caption, std::string(kindRow.kindName) + "_" + row.property});
    scope.push_back(std::move(kind));
  }
  return scope;
}

std::string SearchScopeKindName(const TVELNamedObject& object) {
  const auto* databaseObject = dynamic_cast<const TVELDatabaseObject*>(&object);
  if (databaseObject == nullptr) return {};
  switch (databaseObject->ObjectType) {
    case TVELObjectType::Rule:
      return "Rule";
    case TVELObjectType::Constraint:
    case TVELObjectType::TableConstraint:
    case TVELObjectType::ColumnConstraint:
      return "Constraint";
    case TVELObjectType::Entity:
    case TVELObjectType::Attribute:
    case TVELObjectType::Trigger:
    case TVELObjectType::View:
    case TVELObjectType::Procedure:
    case TVELObjectType::Relationship:
    case TVELObjectType::Index:
    case TVELObjectType::Domain:
    case TVELObjectType::Sequence:
    case TVELObjectType::SubCategory:
    case TVELObjectType::TextArea:
    case TVELObjectType::Groupbox:
      return ObjectTypeDisplayName(databaseObject->ObjectType);
    default:
      return {};
  }
}

std::string SearchObjectProperty(const TVELSearchOptions& options, const TVELNamedObject& object,
                                 std::string_view propertyName, bool replace) {
  const std::string text = object.GetPropertyValue(propertyName);
  TSearchReplaceResult result = SearchReplaceText(text, options.Text, replace ? options.Replacement : "",
                                                  options.RegularExpression, replace, options.WholeWords,
                                                  options.CaseSensitive);
  return result.Count > 0 ? result.Text : std::string();
}

std::string SearchHitLocation(const TVELNamedObject& object) {
  auto* constraint = dynamic_cast<const TVELConstraint*>(&object);
  auto* entity = object.Owner ? dynamic_cast<const TVELEntity*>(object.Owner) : nullptr;
  if (entity != nullptr) {
    if (constraint != nullptr && constraint->GetNonQuotedQualifiedName().empty()) return constraint->GetDescription();
    return entity->GetNonQuotedQualifiedName() + "." + object.GetName();
  }
  // A constraint of an attribute or a relationship is known by what it does.
  if (constraint != nullptr) return constraint->GetDescription();
  if (auto* databaseObject = dynamic_cast<const TVELDatabaseObject*>(&object))
    return databaseObject->GetNonQuotedQualifiedName();
  return object.GetName();
}

int SearchModel(const TVELSearchOptions& options, const TVELMessageEvent& onHit, TVELNamedObjectsList* hits,
                const TVELNamedObjectsBase& objects, const std::vector<std::string>& scopeKeys) {
  // A pattern PCRE2 refuses stops the run before any hit is made.
  if (options.RegularExpression) SearchReplaceText("", options.Text, "", true, false, false, options.CaseSensitive);
  int count = 0;
  for (TVELNamedObject* object : objects.Items()) {
    const std::string kindName = SearchScopeKindName(*object);
    if (kindName.empty()) continue;
    const std::string prefix = kindName + "_";
    for (const std::string& key : scopeKeys) {
      if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string property = key.substr(prefix.size());
      const std::string marked = SearchObjectProperty(options, *object, property, false);
      if (marked.empty()) continue;
      if (hits != nullptr) {
        auto hit = std::make_unique<TVELSearchReplaceObject>(hits);
        hit->FoundObject = object;
        hit->Selected = true;
        hit->ExtraProps.SetValue("ep_propname", property);
        hit->ExtraProps.SetValue("ep_displaytext", marked);
        hit->ExtraProps.SetValue("ep_objectname", SearchHitLocation(*object));
        const auto* databaseObject = dynamic_cast<const TVELDatabaseObject*>(object);
        hit->ExtraProps.SetValue("ep_objecttype",
                                 databaseObject ? ObjectTypeDisplayName(databaseObject->ObjectType) : kindName);
        hits->Add(std::move(hit));
      }
      ++count;
      if (onHit) onHit(nullptr, TVELMessageKind::Found, marked, object);
    }
  }
  return count;
}

TVELNamedObject* SearchTopLevelObject(TVELNamedObject* object) {
  while (object->Owner != nullptr) {
    auto* owner = const_cast<TVELNamedObject*>(object->Owner->AsNamedObject());
    if (owner == nullptr) break;
    object = owner;
  }
  return object;
}

TVELReplaceOutcome ReplaceInSearchResults(const TVELSearchOptions& options, const TVELNamedObjectsList& hits,
                                          TVELUndoList* undo, std::string_view undoDescription) {
  TVELReplaceOutcome outcome;
  std::set<TVELNamedObject*> recorded;
  bool changed = false;
  TVELUndoTransaction action(undo, std::string(undoDescription));
  for (TVELNamedObject* item : hits.Items()) {
    auto* hit = dynamic_cast<TVELSearchReplaceObject*>(item);
    if (hit == nullptr || !hit->Selected || hit->FoundObject == nullptr) continue;
    TVELNamedObject& object = *hit->FoundObject;
    const std::string property = hit->GetPropertyValue("ep_propname");
    const std::string before = object.GetPropertyValue(property);
    // Run on the text as it stands now: an earlier hit may have changed it.
    TSearchReplaceResult result = SearchReplaceText(before, options.Text, options.Replacement,
                                                    options.RegularExpression, true, options.WholeWords,
                                                    options.CaseSensitive);
    if (result.Count > 0 && result.Text != before) {
      try {
        ValidateSearchReplacement(object, property, result.Text);
      } catch (const EVELError& error) {
        outcome.Refusals.push_back(hit->GetPropertyValue("ep_objectname") + ": " + error.Message());
        continue;
      }
      TVELNamedObject* top = SearchTopLevelObject(&object);
      if (undo != nullptr && recorded.insert(top).second) undo->RecordModified(top);
      object.SetPropertyValue(property, result.Text);
      changed = changed || object.GetPropertyValue(property) != before;
    }
    ++outcome.Processed;
  }
  action.KeepIf(changed);
  return outcome;
}

std::vector<TVELMarkedPiece> SplitMarkedText(std::string_view text) {
  static constexpr std::string_view kOpen = "<BOLD>";
  static constexpr std::string_view kClose = "</BOLD>";
  std::vector<TVELMarkedPiece> pieces;
  auto find = [&](std::string_view what, std::size_t from) {
    std::size_t at = FindTextFrom(what, text, static_cast<long long>(from) + 1);
    return at == 0 ? std::string_view::npos : at - 1;
  };
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = find(kOpen, pos);
    const std::size_t close = open == std::string_view::npos ? open : find(kClose, open + kOpen.size());
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    // A closing mark standing before the opening one leaves the rest plain.
    const std::size_t strayClose = find(kClose, pos);
    if (strayClose != std::string_view::npos && strayClose < open) break;
    if (open > pos) pieces.push_back({std::string(text.substr(pos, open - pos)), false});
    pieces.push_back({std::string(text.substr(open + kOpen.size(), close - open - kOpen.size())), true});
    pos = close + kClose.size();
  }
  if (pos < text.size()) pieces.push_back({std::string(text.substr(pos)), false});
  return pieces;
}

TVELReplaceOutcome ReplaceInSearchResults(const TVELSearchOptions& options, const TVELNamedObjectsList& hits) {
  return ReplaceInSearchResults(options, hits, AppContext().UndoList);
}
