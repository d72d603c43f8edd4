#include "ui/dialogs/zGenerateSelection.h"

#include <algorithm>
#include <unordered_set>

#include "elements/zObjectTypes.h"
#include "elements/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "utils/zCaseFold.h"

std::string GenerationObjectKey(const TVELDatabaseObject& object) {
  return ObjectTypeTag(object.ObjectType) + ":" + object.GetNonQuotedQualifiedName();
}

TStringList UpdateDirectiveHistory(std::string_view directive, const TStringList& history) {
  TStringList result;
  auto listed = [&result](std::string_view item) {
    return std::any_of(result.begin(), result.end(), [item](const std::string& s) { return SameText(s, item); });
  };
  if (!directive.empty()) result.emplace_back(directive);
  for (std::size_t i = 0; i < history.size() && i < 6; ++i)
    if (!listed(history[i])) result.push_back(history[i]);
  return result;
}

TGenerationTargetChoice ChooseGenerationTarget(const TVELDataDictionary& model, const TVELSettingsList& storedParameters,
                                               const TTargetDatabases& catalogue) {
  const std::string targetType = model.DatabaseSettings ? model.DatabaseSettings->targettype : std::string();
  if (TargetTypeFromName(targetType) != TTargetType::DatabaseIndependent)
    return {model.GetTargetDBMSId(), false, storedParameters.Count() > 0};
  const std::string stored = storedParameters.GetValue("DBID");
  const bool known = !stored.empty() && std::any_of(catalogue.Entries.begin(), catalogue.Entries.end(),
                                                    [&](const std::string& line) {
                                                      return SameText(catalogue.DecodeEntry(line).Id, stored);
                                                    });
  if (known) return {catalogue.GetTargetById(stored).Id, true, true};
  return {"oracle11", true, false};
}

namespace {

// An unrecognised type reads as SQL (0) too.
bool GenerationTargetIsSql(const TVELDatabaseSettings& t) {
  return TargetTypeFromName(t.targettype) == TTargetType::SQL;
}

}  // namespace

const std::vector<TGenerationOptionRow>& GenerationOptionRows() {
  using S = const TVELDatabaseSettings&;
  static const std::vector<TGenerationOptionRow> rows = {
      {"General options", "", nullptr},
      {"Ignore object descriptions", "DONOTUSECOMMENTS", [](S t) { return t.SupportsComments(); }},
      {"Ignored table elements", "", nullptr},
      {"Ignore defaults", "DONOTUSEDEFAULTS", nullptr},
      {"Ignore table options", "DONOTUSETABLEOPTIONS", [](S t) { return t.enabletableoptions; }},
      {"Ignore collation settings", "DONOTUSECOLLATIONS", [](S t) { return t.enablecolumncollate; }},
      {"Ignore character sets", "DONOTUSECHARSETS", nullptr},
      {"Ignore triggers", "DONOTUSETRIGGERS", [](S t) { return t.enabletriggers; }},
      {"Ignore check constraints", "DONOTUSECHECKCONSTRAINTS", nullptr},
      {"Ignore primary keys", "DONOTUSEPRIMARYKEYS", nullptr},
      {"Ignore foreign keys", "DONOTUSEFOREIGNKEYS", nullptr},
      {"Ignore unique constraints (alternate keys)", "DONOTUSEALTERNATEKEYS", nullptr},
      {"Ignore primary key indexes", "DONOTUSEINDEXESONPK", nullptr},
      {"Ignore foreign key indexes", "DONOTUSEINDEXESONFK", nullptr},
      {"Ignore alternate key indexes", "DONOTUSEINDEXESONAK", nullptr},
      {"Ignore normal indexes", "DONOTUSEOTHERINDEXES", nullptr},
      {"Ignore primary key constraint names", "DONOTUSEPKCONNAMES", [](S t) { return t.enablepkconstraintnames; }},
      {"Ignore foreign key constraint names", "DONOTUSEFKCONNAMES", [](S t) { return t.enablefkconstraintnames; }},
      {"Ignore unique constraint names", "DONOTUSEUNIQUECONNAMES",
       [](S t) { return t.enableuniqueconstraintnames; }},
      {"Ignore check constraint names", "DONOTUSECHECKCONNAMES",
       [](S t) { return t.SupportsCheckConstraintNames(); }},
      {"Ignore default constraint names", "DONOTUSEDEFAULTCONNAMES",
       [](S t) { return t.enabledefaultconstraintnames; }},
      {"Ignore not null constraint names", "DONOTUSENOTNULLCONNAMES",
       [](S t) { return t.enablenotnullconstraintnames; }},
      {"Ignore constraint options", "DONOTUSECONSTRAINTOPTIONS", [](S t) { return t.SupportsConstraintOptions(); }},
      {"Ignore table begin/end scripts", "DONOTUSETABLESCRIPTS", [](S t) { return t.enablebeginendtablescripts; }},
      {"Ignored elements for script based objects (view, procedures etc)", "", nullptr},
      {"Ignore comments in code", "DONOTUSECOMMENTSINCODE", nullptr},
      {"Other options", "", nullptr},
      {"Global prefix", "GLOBALPREFIX", nullptr, true},
      {"Convert domains to normal data types", "CONVERTDOMAINS", [](S t) { return t.enabledomains; }},
      {"Use explicit nullability", "USEEXPLICITNULLABILITY", nullptr},
      {"Ignore begin/end database scripts", "DONOTUSEDATABASESCRIPTS", [](S t) { return t.enablebeginendscripts; }},
      {"Check model before generation", "CHECKMODEL", nullptr},
      {"Exclude script header", "EXCLUDEHEADER", GenerationTargetIsSql},
      {"Exclude remarks in script", "EXCLUDEREMARKS", GenerationTargetIsSql},
  };
  return rows;
}

bool IsGenerationOptionSupported(std::string_view key, const TVELDatabaseSettings& target) {
  for (const TGenerationOptionRow& row : GenerationOptionRows())
    if (*row.Key != '\0' && SameText(row.Key, key)) return row.Supported == nullptr || row.Supported(target);
  return true;
}

std::vector<TGenerationCategory> GenerationCategories(const TVELDatabaseSettings& modelTarget) {
  std::vector<TGenerationCategory> result{{"Tables", "TVELEntity"}};
  const std::pair<bool, TGenerationCategory> optional[] = {
      {modelTarget.enabledomains, {"Domains", "TVELDomain"}},
      {modelTarget.enableviews, {"Views", "TVELView"}},
      {modelTarget.enableprocedures, {"Procedures", "TVELProcedure"}},
      {modelTarget.enablesequences, {"Sequences", "TVELSequence"}},
      {modelTarget.enablerules, {"Rules", "TVELRule"}},
  };
  for (const auto& [enabled, category] : optional)
    if (enabled) result.push_back(category);
  return result;
}

void ApplyUnselectedKeys(TVELDataDictionary& model, const TStringList& unselectedKeys) {
  if (unselectedKeys.empty()) return;
  const std::unordered_set<std::string> keys(unselectedKeys.begin(), unselectedKeys.end());
  TVELObjectRefs objects;
  model.GetAllObjects(objects);
  for (TVELNamedObject* object : objects)
    if (auto* databaseObject = dynamic_cast<TVELDatabaseObject*>(object);
        databaseObject && keys.count(GenerationObjectKey(*databaseObject)) > 0)
      object->Selected = false;
}

bool AnyTopLevelObjectSelected(const TVELDataDictionary& model) {
  for (int i = 0; i < model.Count(); ++i)
    if (model.GetObject(i)->Selected) return true;
  return false;
}
