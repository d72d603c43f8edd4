/*
 * Makes the names of a model fit its target's server. One pass cuts names that are too long,
 * another renames keys whose index would take a name already held, and a check reports such
 * clashes without changing anything. The cut does not compare an index or key name with others, so
 * a key cut to a taken name is left to MakeIndexNamingKeyNamesUnique, which has to run after it.
 * Both renaming passes need the model's DatabaseSettings to be set; only the check asks for it.
 * Each new name is told in a Warning.
 */
#include "model/zTargetNameFit.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zSequence.h"
#include "model/zTargetLimits.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zNameLength.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

// These words are compared with the entries of the target's IndexNamingKeys, so their spelling is
// part of the settings' format. A kind with no words here gives an empty text.
const char* KindWords(TVELConstraintKind kind) {
  switch (kind) {
    case TVELConstraintKind::PrimaryKey: return "PRIMARY KEY";
    case TVELConstraintKind::Unique: return "UNIQUE";
    case TVELConstraintKind::ForeignKey: return "FOREIGN KEY";
    case TVELConstraintKind::Check: return "CHECK";
    default: return "";
  }
}

// For messages only, and kept apart from KindWords so that a caption can change without touching
// the match with the settings. Any kind not named here reads as a check.
const char* KindCaption(TVELConstraintKind kind) {
  switch (kind) {
    case TVELConstraintKind::PrimaryKey: return "Primary key";
    case TVELConstraintKind::Unique: return "Unique constraint";
    case TVELConstraintKind::ForeignKey: return "Foreign key";
    default: return "Check";
  }
}

// The named key and check constraints of a table, its foreign keys among them.
std::vector<TVELConstraint*> NamedConstraints(TVELEntity& table) {
  std::vector<TVELConstraint*> out;
  // A constraint without a name is dropped: there is nothing to cut, and no name that could clash.
  auto add = [&](TVELConstraint* constraint) {
    if (constraint != nullptr && !TrimView(constraint->GetName()).empty()) out.push_back(constraint);
  };
  // A primary key without columns is left out, whatever its name.
  if (table.PKConstraint != nullptr && table.PKConstraint->AttributeIDs.Count() > 0) add(table.PKConstraint.get());
  for (int i = 0; i < table.TableConstraints.Count(); ++i) {
    TVELConstraint* constraint = table.GetTableConstraint(i);
    // Foreign keys are not taken from this list but from GetFKConstraints below, so none can come
    // in twice.
    if (constraint->Kind == TVELConstraintKind::Unique || constraint->Kind == TVELConstraintKind::Check)
      add(constraint);
  }
  for (TVELConstraint* key : table.GetFKConstraints()) add(key);
  return out;
}

// The type test is needed beside the cast, since an object of this class may be of another
// ObjectType. The callers rename while they walk this list, not the model itself.
std::vector<TVELEntity*> TablesOf(TVELDataDictionary& model) {
  std::vector<TVELEntity*> out;
  for (TVELNamedObject* object : model)
    if (auto* table = dynamic_cast<TVELEntity*>(object); table != nullptr && table->ObjectType == TVELObjectType::Entity)
      out.push_back(table);
  return out;
}

// From here on the name is one that was set, not one made from the template, so the template is
// switched off before the new name goes in.
void Rename(TVELNamedObject& object, const std::string& name) {
  object.UseNameTemplate = false;
  object.SetName(name);
}

}  // namespace

void CutLongIndexAndKeyNames(TVELDataDictionary& model) {
  // Read without a null test: the caller must have given the model its target first.
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  // A server that cuts a long name itself takes it as it is.
  if (target.cutslongnames) return;
  const std::string_view unit = NameLengthUnitCaption(target.namelengthunit);
  auto cut = [&](TVELNamedObject& object, const std::string& what, const std::string& table, int32_t limit) {
    const std::string old = object.GetName();
    // A limit of 0 or less means none. Length is measured in the target's own unit, and NameHead
    // cuts in the same unit, so that what is measured and what is kept agree.
    if (limit <= 0 || NameLength(old, target.namelengthunit) <= static_cast<std::size_t>(limit)) return;
    const std::string name(NameHead(old, static_cast<std::size_t>(limit), target.namelengthunit));
    Rename(object, name);
    model.DoMessage(&model, TVELMessageKind::Warning,
                    Fmt("%s \"%s\" of table \"%s\" was renamed to \"%s\": %s holds names of at most %d%s%s.", what,
                        old, table, name, target.dbmsname, static_cast<int>(limit), unit.empty() ? "" : " ",
                        std::string(unit)),
                    &object);
  };
  // A sequence stands alone: the code that names it stays as written, and
  // is named in the move's Warning on code.
  TVELObjectRefs sequences;
  // Gathered before the first rename, so the walk does not depend on the model's own order.
  model.GetSequences(sequences);
  for (TVELNamedObject* sequence : sequences) {
    const std::string old = sequence->GetName();
    const int32_t limit = target.maxsequencenamelength;
    if (limit <= 0 || NameLength(old, target.namelengthunit) <= static_cast<std::size_t>(limit)) continue;
    std::string name(NameHead(old, static_cast<std::size_t>(limit), target.namelengthunit));
    // The plain head is tried first, then numbers from 2 on. With a limit of 10,
    // customer_order_seq gives customer_o; if that is taken, room is 8 and the name is customer_2,
    // and at number 10 it is custome_10. Each try cuts the old name anew, so suffixes do not pile
    // up. Any object of the model can hold the name, not only a sequence.
    for (int n = 2; model.FindByName(name) != nullptr; ++n) {
      const std::string suffix = "_" + std::to_string(n);
      // The min keeps the unsigned subtraction from wrapping round to a huge number where the
      // suffix is longer than the limit.
      const std::size_t room = static_cast<std::size_t>(limit) - std::min<std::size_t>(limit, suffix.size());
      name = std::string(NameHead(old, room, target.namelengthunit)) + suffix;
    }
    Rename(*sequence, name);
    model.DoMessage(&model, TVELMessageKind::Warning,
                    Fmt("Sequence \"%s\" was renamed to \"%s\": %s holds names of at most %d%s%s.", old, name,
                        target.dbmsname, static_cast<int>(limit), unit.empty() ? "" : " ", std::string(unit)),
                    sequence);
  }
  // A table or column name the server refuses would stop the script at its
  // first statement: it is cut as a sequence's is, numbered where the cut
  // meets a name taken, and named; code that reads the old name follows the
  // user, not the move.
  auto fitted = [&](const std::string& old, int32_t limit, const auto& taken) {
    // Numbers names as for sequences, but the caller says through `taken` where a name must be
    // unique. Called only for a name that tooLong has found over a limit, so the limit is above 0
    // here.
    std::string name(NameHead(old, static_cast<std::size_t>(limit), target.namelengthunit));
    for (int n = 2; taken(name); ++n) {
      const std::string suffix = "_" + std::to_string(n);
      const std::size_t room = static_cast<std::size_t>(limit) - std::min<std::size_t>(limit, suffix.size());
      name = std::string(NameHead(old, room, target.namelengthunit)) + suffix;
    }
    return name;
  };
  auto tooLong = [&](const std::string& name, int32_t limit) {
    return limit > 0 && NameLength(name, target.namelengthunit) > static_cast<std::size_t>(limit);
  };
  for (TVELEntity* table : TablesOf(model)) {
    // The table goes first: the messages on its columns, indexes and keys below then give it by
    // its new name, which is the one the user finds in the model.
    if (const std::string old = table->GetName(); tooLong(old, target.maxtablenamelength)) {
      const std::string name = fitted(old, target.maxtablenamelength,
                                      [&](const std::string& n) { return model.FindByName(n) != nullptr; });
      Rename(*table, name);
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("Table \"%s\" was renamed to \"%s\": %s holds names of at most %d%s%s; code that reads "
                          "the table by its old name must follow.",
                          old, name, target.dbmsname, static_cast<int>(target.maxtablenamelength),
                          unit.empty() ? "" : " ", std::string(unit)),
                      table);
    }
    for (TVELAttribute* column : table->Attributes) {
      const std::string old = column->GetName();
      if (!tooLong(old, target.maxcolumnnamelength)) continue;
      // A column name must be free only within its table. Columns renamed earlier are already seen
      // by their new names: with a limit of 9, very_long_a becomes very_long, and very_long_b
      // after it becomes very_lo_2.
      const std::string name = fitted(old, target.maxcolumnnamelength,
                                      [&](const std::string& n) { return table->Attributes.FindByName(n) != nullptr; });
      Rename(*column, name);
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("Column \"%s\" of table \"%s\" was renamed to \"%s\": %s holds names of at most %d%s%s; "
                          "code and checks that read the column by its old name must follow.",
                          old, table->GetName(), name, target.dbmsname, static_cast<int>(target.maxcolumnnamelength),
                          unit.empty() ? "" : " ", std::string(unit)),
                      column);
    }
    // Indexes and constraints have limits of their own, which may differ from those of tables and
    // columns.
    for (TVELIndex* index : table->Indexes) cut(*index, "Index", table->GetName(), target.maxindexnamelength);
    for (TVELConstraint* constraint : NamedConstraints(*table))
      cut(*constraint, KindCaption(constraint->Kind), table->GetName(), target.maxconstraintnamelength);
  }
}

namespace {

// Whether the target makes an index of the key's own name for this kind of key. Only such keys can
// clash with index names, so other kinds are left alone by the check and the renaming.
bool NamesAnIndex(const TVELDatabaseSettings& target, const TVELConstraint& constraint) {
  const std::string words = KindWords(constraint.Kind);
  for (const std::string& kind : target.IndexNamingKeys)
    if (SameText(TrimView(kind), words)) return true;
  return false;
}

// Callers take an index of the key's name in the same table as the key's own index, and so not as
// a clash.
bool HasIndexNamed(const TVELEntity& table, const std::string& name) {
  for (TVELIndex* index : table.Indexes)
    if (SameText(index->GetName(), name)) return true;
  return false;
}

}  // namespace

void CheckIndexNamingKeyNames(TVELDataDictionary& model, const TVELMessageEvent& callback) {
  // An empty list means that no key names an index on this target, so there is nothing to compare.
  if (model.DatabaseSettings == nullptr || model.DatabaseSettings->IndexNamingKeys.empty()) return;
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  const bool perTable = IndexNamesPerTable(target);
  auto key = [&](const TVELEntity& table, const std::string& name) {
    // A target without schemas puts every table in one scope.
    const std::string scope = perTable ? table.GetName() : target.enableschemas ? table.Schema : std::string();
    // Scope and name are joined and then folded, so that names differing only in case meet. For a
    // table in schema sales, PK_Order becomes sales.PK_Order before folding; without schemas the
    // scope is empty and the text starts with the dot.
    return FoldedText(scope + "." + name);
  };
  const std::vector<TVELEntity*> tables = TablesOf(model);
  // The index names of all tables are gathered before any key is looked at, or a key of the first
  // table would miss an index of the last.
  std::unordered_set<std::string> indexNames, keyNames;
  for (TVELEntity* table : tables)
    for (TVELIndex* index : table->Indexes) indexNames.insert(key(*table, index->GetName()));
  for (TVELEntity* table : tables)
    for (TVELConstraint* constraint : NamedConstraints(*table)) {
      const std::string name = constraint->GetName();
      if (!NamesAnIndex(target, *constraint) || HasIndexNamed(*table, name)) continue;
      const std::string scoped = key(*table, name);
      // A key passes if no index holds its name and it is the first key to claim it. Of three keys
      // of one name in one scope, the first passes and the other two are reported.
      if (indexNames.count(scoped) == 0 && keyNames.insert(scoped).second) continue;
      constraint->ReportMessage(
          TVELMessageKind::Error,
          Fmt("%s \"%s\" of table \"%s\": %s makes an index of the key's name, which an index or another key "
              "of the %s holds.",
              KindCaption(constraint->Kind), name, table->GetName(), target.dbmsname, perTable ? "table" : "schema"),
          callback);
    }
}

void MakeIndexNamingKeyNamesUnique(TVELDataDictionary& model) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  if (target.IndexNamingKeys.empty()) return;
  auto namesIndex = [&](const TVELConstraint& constraint) { return NamesAnIndex(target, constraint); };
  const bool perTable = IndexNamesPerTable(target);
  const std::vector<TVELEntity*> tables = TablesOf(model);
  // Indexes and keys share one set here, as it only matters whether a name is held, not by what.
  std::unordered_set<std::string> taken;
  // The same scope rule as in CheckIndexNamingKeyNames. The two must change together, or the check
  // would report names that this pass has left as unique.
  auto key = [&](const TVELEntity& table, const std::string& name) {
    // A target without schemas puts every table in one scope.
    const std::string scope = perTable ? table.GetName() : target.enableschemas ? table.Schema : std::string();
    return FoldedText(scope + "." + name);
  };
  for (TVELEntity* table : tables)
    for (TVELIndex* index : table->Indexes) taken.insert(key(*table, index->GetName()));
  for (TVELEntity* table : tables)
    for (TVELConstraint* constraint : NamedConstraints(*table)) {
      if (!namesIndex(*constraint)) continue;
      const std::string old = constraint->GetName();
      // The key's own index, which the model holds as an index of its name.
      const bool ownIndex = HasIndexNamed(*table, old);
      // The order of the two tests matters little to the outcome but saves a lookup: the name of
      // the key's own index is in the set already, and without the first test that key would be
      // renamed away from its index. Otherwise the first key to claim a name keeps it.
      if (ownIndex || taken.insert(key(*table, old)).second) continue;
      // The test claims a candidate in the same step as it finds it free, so the new name is in
      // the set before the next key is looked at. The limit for constraint names is passed along,
      // as a number added to a name of full length would make it too long again.
      const std::string name =
          FirstFreeNumberedName(old, target.maxconstraintnamelength, target.namelengthunit,
                                [&](const std::string& candidate) { return taken.insert(key(*table, candidate)).second; });
      Rename(*constraint, name);
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("%s \"%s\" of table \"%s\" was renamed to \"%s\": %s makes an index of the key's name, "
                          "and index names must be unique within a %s.",
                          KindCaption(constraint->Kind), old, table->GetName(), name, target.dbmsname,
                          perTable ? "table" : "schema"),
                      constraint);
    }
}
