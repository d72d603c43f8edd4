// The pieces of the alter road that work on single tables, columns and
// comments; the road itself reads the compare marks they rely on.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compare/zDifferences.h"
#include "dbaccess/zDBDrivers.h"
#include "generation/zCodeObjectOrder.h"
#include "generation/zDBRestructure.h"
#include "generation/zModelScripts.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zQuoting.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zLogger.h"
#include "utils/zStringUtils.h"

bool TDBRestructure::IsExcludedByDifferences(const TVELNamedObject* object, const TVELDifferences* differences) {
  if (differences == nullptr) return false;
  int32_t id = object->ID;
  if (const auto* trigger = dynamic_cast<const TVELTrigger*>(object); trigger && trigger->GetEntity() != nullptr)
    id = trigger->GetEntity()->ID;
  const TVELDifference* record = FindDifferenceByObjectID(*differences, id);
  return record == nullptr || !record->Selected || record->Status == TVELDifferenceStatus::Unchanged;
}

void TDBRestructure::MarkMovedColumns() {
  if (Model == nullptr || OldModel == nullptr) return;
  TVELObjectRefs tables;
  Model->GetEntities(tables);
  for (TVELNamedObject* object : tables) {
    auto* table = static_cast<TVELEntity*>(object);
    const auto* old = dynamic_cast<const TVELEntity*>(OldModel->FindMatching(table));
    if (old == nullptr) continue;
    std::unordered_set<int32_t> oldIDs, newIDs;
    for (int i = 0; i < old->Attributes.Count(); ++i) oldIDs.insert(old->GetAttribute(i)->ID);
    for (int i = 0; i < table->Attributes.Count(); ++i) newIDs.insert(table->GetAttribute(i)->ID);
    std::vector<int32_t> a;
    std::vector<TVELAttribute*> b;
    for (int i = 0; i < old->Attributes.Count(); ++i)
      if (newIDs.count(old->GetAttribute(i)->ID) != 0) a.push_back(old->GetAttribute(i)->ID);
    for (int i = 0; i < table->Attributes.Count(); ++i)
      if (oldIDs.count(table->GetAttribute(i)->ID) != 0) b.push_back(table->GetAttribute(i));
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (a[i] != b[i]->ID) b[i]->Moved = true;
    bool keptAfter = false;
    for (int i = table->Attributes.Count() - 1; i >= 0; --i) {
      TVELAttribute* column = table->GetAttribute(i);
      if (oldIDs.count(column->ID) != 0)
        keptAfter = true;
      else if (keptAfter)
        column->Shifted = true;
    }
  }
}

void TDBRestructure::RenameObjects(const TVELNamedObjectsBase& list) {
  std::vector<TVELNamedObject*> objects(list.begin(), list.end());
  for (TVELNamedObject* object : objects) RenameObject(object);
}

void TDBRestructure::RenameObject(TVELNamedObject* object) {
  auto* db = dynamic_cast<TVELDatabaseObject*>(object);
  if (db == nullptr || db->GenerationState == 1) return;
  const std::string& description = ObjectTypePhysicalDescription(db->ObjectType);
  try {
    if (RunKindStep(TKindStep::Rename, *db))
      Log(TVELMessageKind::Info, db, CapitalizeFirst(description) + " renamed to " + Quoted(db->GetName()) + ".");
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, db, "Problem renaming " + description + ".\r\n" + e.Message());
  }
}

void TDBRestructure::ModifyColumnDataTypeStep(TVELAttribute& column) {
  try {
    if (ModifyColumnDataType(column))
      Log(TVELMessageKind::Info, &column, "Data type for column " + Quoted(column.GetName()) + " modified.");
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, &column,
        "Problem modifying data type for column " + Quoted(column.GetName()) + ". \r\n" + e.Message());
  }
}

void TDBRestructure::ModifyColumnPositionStep(TVELAttribute& column) {
  if (OldModel == nullptr) return;
  const int errors = StepMark();
  try {
    if (ModifyColumnPosition(column))
      Log(TVELMessageKind::Info, &column, "Position of column " + Quoted(column.GetName()) + " modified.");
    else if (const auto* table = dynamic_cast<const TVELEntity*>(column.Owner))
      WarnNothingWritten(column,
                         "move column " + Quoted(column.GetName()) + " to position " +
                             std::to_string(table->Attributes.IndexOf(&column) + 1),
                         errors);
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, &column,
        "Problem modifying the position of column " + Quoted(column.GetName()) + ". \r\n" + e.Message());
  }
}

bool TDBRestructure::ModifyColumnSetDefault(TVELConstraint& constraint) {
  return ExecuteStatement(Filler->FillConstraint(constraint, Target().SQLModifyColumnSetDefault), &constraint);
}
bool TDBRestructure::ModifyColumnDropDefault(TVELConstraint& constraint) {
  return ExecuteStatement(Filler->FillConstraint(constraint, Target().SQLModifyColumnDropDefault), &constraint);
}
bool TDBRestructure::ModifyColumnSetNotNull(TVELConstraint& constraint) {
  return ExecuteStatement(Filler->FillConstraint(constraint, Target().SQLModifyColumnSetNotNull), &constraint);
}
bool TDBRestructure::ModifyColumnDropNotNull(TVELConstraint& constraint) {
  return ExecuteStatement(Filler->FillConstraint(constraint, Target().SQLModifyColumnDropNotNull), &constraint);
}

void TDBRestructure::ModifyObjectComment(TVELDatabaseObject* object) {
  if (object == nullptr) return;
  const bool blank = IsBlankText(object->Comment);
  if (OldModel == nullptr && blank) return;
  if (object->CommentState == 2) return;
  if (OldModel != nullptr) {
    const auto* match = dynamic_cast<const TVELDatabaseObject*>(OldModel->FindMatching(object));
    if (match != nullptr) {
      if (TrimView(match->Comment) == TrimView(object->Comment)) return;
      if (IsBlankText(match->Comment)) {
        AddObjectComment(object);
        return;
      }
      if (blank) {
        DropObjectComment(object, true);
        return;
      }
    } else if (blank) {
      return;
    }
  }
  WriteObjectComment(object, true);
}

void TDBRestructure::DropAndRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  WriteStepTitle(StepCaption("DROPANDRECREATETABLE", &oldTable));
  try {
    RecreateTable(newTable, oldTable);
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, &newTable,
        "Problem recreating table " + Quoted(newTable.GetName()) + ". \r\n" + e.Message());
  }
}

// ---- Tables and domains --------------------------------------------------------

namespace {

bool HasColumnIn(TVELDatabaseObject* object, const std::unordered_set<int32_t>& columnIDs) {
  if (auto* index = dynamic_cast<TVELIndex*>(object)) {
    for (int i = 0; i < index->Columns.Count(); ++i) {
      const TVELAttribute* column = index->GetColumn(i)->GetAttribute();
      if (column != nullptr && columnIDs.count(column->ID) != 0) return true;
    }
    return false;
  }
  if (auto* constraint = dynamic_cast<TVELConstraint*>(object)) {
    std::vector<TVELAttribute*> columns;
    constraint->GetAttributeIDs().GetAttributes(columns);
    for (TVELAttribute* column : columns)
      if (column != nullptr && columnIDs.count(column->ID) != 0) return true;
  }
  return false;
}

}  // namespace

namespace {

void RestoreNames(const std::vector<std::pair<TVELAttribute*, std::string>>& saved) {
  for (const auto& [column, name] : saved) {
    column->Name = name;
    column->NameMayHaveChanged();
  }
}

// The create text of an index of the new model written with the old names of
// the columns renamed in this run: a server carries its indexes over a
// column rename, so an index whose only difference is that rename stays.
std::string IndexScriptWithOldNames(TVELIndex& index, const std::vector<std::pair<TVELAttribute*, TVELAttribute*>>& renames,
                                    TVELEntity& table, const TVELEntity& oldTable, TVELDatabaseSettings* target) {
  std::vector<std::pair<TVELAttribute*, std::string>> saved;
  for (auto& [old, now] : renames) {
    saved.emplace_back(now, now->Name);
    now->Name = old->Name;
    now->NameMayHaveChanged();
  }
  // A renamed or moved table takes its indexes along too.
  const std::string tableName = table.Name, tableSchema = table.Schema;
  const auto restoreTable = [&] {
    table.Schema = tableSchema;
    if (table.Name == tableName) return;
    table.Name = tableName;
    table.NameMayHaveChanged();
  };
  table.Schema = oldTable.Schema;
  if (table.Name != oldTable.Name) {
    table.Name = oldTable.Name;
    table.NameMayHaveChanged();
  }
  std::string text;
  try {
    text = GetCreateScript(index, target);
  } catch (...) {
    RestoreNames(saved);
    restoreTable();
    throw;
  }
  RestoreNames(saved);
  restoreTable();
  return text;
}

std::string KindDescription(const TVELDatabaseObject& object) {
  const bool constraint = object.ObjectType == TVELObjectType::Constraint ||
                          object.ObjectType == TVELObjectType::TableConstraint ||
                          object.ObjectType == TVELObjectType::ColumnConstraint;
  return ObjectTypePhysicalDescription(constraint ? TVELObjectType::Constraint : object.ObjectType);
}

// "index "IX"", "constraint "CK"", or for a constraint without a name its
// kind and columns: "primary key (id, name)", "check of column "qty"".
std::string Described(TVELDatabaseObject& object) {
  auto* c = dynamic_cast<TVELConstraint*>(&object);
  if (c != nullptr && c->Kind == TVELConstraintKind::ForeignKey && !IsBlankText(c->GetName()))
    return "the foreign key " + Quoted(c->GetName());
  if (c == nullptr || !IsBlankText(c->GetName())) return KindDescription(object) + " " + Quoted(object.GetDisplayName());
  std::vector<TVELAttribute*> columns;
  c->GetAttributeIDs().GetAttributes(columns);
  std::string list;
  for (const TVELAttribute* column : columns)
    if (column != nullptr) list += (list.empty() ? "" : ", ") + column->GetName();
  switch (c->Kind) {
    case TVELConstraintKind::PrimaryKey: return "the primary key (" + list + ")";
    case TVELConstraintKind::Unique: return "the unique constraint (" + list + ")";
    case TVELConstraintKind::ForeignKey: return "the foreign key (" + list + ")";
    case TVELConstraintKind::Check:
      if (auto* column = dynamic_cast<TVELAttribute*>(c->Owner)) return "the check of column " + Quoted(column->GetName());
      return "the check " + Quoted(c->Value);
    case TVELConstraintKind::NotNull:
    case TVELConstraintKind::Default:
      if (auto* column = dynamic_cast<TVELAttribute*>(c->Owner))
        return std::string(c->Kind == TVELConstraintKind::NotNull ? "NOT NULL" : "the default") + " of column " +
               Quoted(column->GetName());
      return KindDescription(object);
    default: return KindDescription(object);
  }
}

// No schema and the target's default schema are one place.
bool SameSchema(const std::string& a, const std::string& b, const TVELDatabaseSettings& target) {
  const std::string x = StripNameQuotes(IsBlankText(a) ? target.defaultschema : a);
  const std::string y = StripNameQuotes(IsBlankText(b) ? target.defaultschema : b);
  return x == y;
}

bool IsColumnConstraint(const TVELConstraint& c) {
  return c.Kind == TVELConstraintKind::NotNull || c.Kind == TVELConstraintKind::Default;
}

}  // namespace

bool TDBRestructure::MissingDataType(TVELAttribute& column) {
  if (!IsBlankText(column.GetScriptDataType()) || column.HasUndeclaredType()) return false;
  Log(TVELMessageKind::Error, &column,
      "Column " + Quoted(column.GetName()) + " has the data type " + Quoted(column.DataType->DataType) + ", which " +
          Target().dbmsname + " does not know; no statement is written for the column.");
  return true;
}

void TDBRestructure::WarnNothingWritten(TVELDatabaseObject& object, const std::string& what, int errorsBefore) {
  // A failure was logged already, or the statement was there and the
  // stopped run held it back; only a step that wrote nothing and said
  // nothing is turned into words here.
  if (StepMark() != errorsBefore) return;
  std::string text = Target().dbmsname + " has no statement to " + what;
  if (const auto* table = dynamic_cast<const TVELEntity*>(object.Owner))
    text += " of table " + Quoted(table->GetName());
  ++refusals_;
  Log(TVELMessageKind::Warning, &object, text + "; the change must be made by hand.");
}

void TDBRestructure::WarnChangesWithoutForm(TVELEntity& newTable, TVELEntity& oldTable) {
  // The target writes the table the same before and after: whatever the
  // user changed has no form in its scripts. Each such change is named, so
  // an alter that writes nothing does not pass for one that did the work.
  std::vector<std::string> changes;
  for (int i = 0; i < newTable.Attributes.Count(); ++i) {
    TVELAttribute* now = newTable.GetAttribute(i);
    auto* old = dynamic_cast<TVELAttribute*>(oldTable.Attributes.FindMatching(now));
    if (old == nullptr) continue;
    const std::string column = " of column " + Quoted(now->GetName());
    if (old->GetDefaultValue() != now->GetDefaultValue()) changes.push_back("the default" + column);
    if (old->IsNotNull() != now->IsNotNull()) changes.push_back("NOT NULL" + column);
    if (old->GetCheckConstraint() != now->GetCheckConstraint()) changes.push_back("the check" + column);
  }
  if (oldTable.PKConstraint->AttributeIDs.Items() != newTable.PKConstraint->AttributeIDs.Items())
    changes.push_back("the primary key");
  const auto constraintChanges = [&](TVELEntity& table, TVELDataDictionary& other, const char* verb) {
    for (int i = 0; i < table.TableConstraints.Count(); ++i) {
      auto* c = table.TableConstraints.GetItem(i);
      auto* match = dynamic_cast<TVELConstraint*>(other.FindMatching(c));
      if (match == nullptr)
        changes.push_back(std::string(verb) + " " + Described(*c));
      else if (&table == &newTable &&
               (match->Value != c->Value || match->AttributeIDs.Items() != c->AttributeIDs.Items()))
        changes.push_back("the changed " + Described(*c));
    }
  };
  constraintChanges(newTable, *OldModel, "the new");
  constraintChanges(oldTable, *Model, "the removed");
  refusals_ += static_cast<int>(changes.size());
  for (const std::string& change : changes)
    Log(TVELMessageKind::Warning, &newTable,
        Target().dbmsname + " writes table " + Quoted(newTable.GetName()) + " without " + change +
            "; the change is not made.");
}

void TDBRestructure::WarnKeysNotWritten(const TVELNamedObjectsBase& keys, uint8_t state, const std::string& verb,
                                        int errorsBefore) {
  for (TVELNamedObject* object : keys) {
    auto* key = dynamic_cast<TVELConstraint*>(object);
    if (key == nullptr || key->GenerationState == state) continue;
    // A key dropped with its table, or one that failed, has its own line; a
    // rebuilt table takes its keys along.
    TVELEntity* table = key->GetEntity();
    if (table != nullptr && table->GenerationState == 1) continue;
    if (table != nullptr && Model != nullptr && OldModel != nullptr) {
      const bool inNew = Model->FindMatching(table) == table;
      auto* other = dynamic_cast<TVELEntity*>((inNew ? OldModel : Model)->FindMatching(table));
      if (other != nullptr && (inNew ? MustRecreateTable(*table, *other) : MustRecreateTable(*other, *table))) continue;
    }
    std::string text = Target().dbmsname + " has no statement to " + verb + " " + Described(*key);
    if (table != nullptr) text += " of table " + Quoted(table->GetName());
    if (StepMark() != errorsBefore) continue;
    ++refusals_;
    Log(TVELMessageKind::Warning, key, text + "; the change must be made by hand.");
  }
}

namespace {

// What AlterTable finds changed between a table's two versions.
struct TTableChanges {
  TVELObjectRefs ColumnsToDrop;
  // New columns whose name changed.
  TVELObjectRefs Renamed;
  std::vector<std::pair<TVELAttribute*, TVELAttribute*>> Changed;  // old, new
  std::vector<std::pair<TVELAttribute*, TVELAttribute*>> Renames;  // old, new
  // Columns whose indexes and keys cannot stay: dropped ones and those whose
  // type changes. A new default, nullability or name leaves them in place.
  std::unordered_set<int32_t> RebuiltIDs, ChangedIDs;
  TVELObjectRefs IndexesToDrop;
  TVELObjectRefs ConstraintsToDrop;
  bool PrimaryKeyDropped = false;
};

void CollectColumnChanges(TVELEntity& newTable, TVELEntity& oldTable, TVELDatabaseSettings* target,
                          TTableChanges& changes) {
  for (int i = 0; i < oldTable.Attributes.Count(); ++i) {
    TVELAttribute* old = oldTable.GetAttribute(i);
    auto* now = dynamic_cast<TVELAttribute*>(newTable.Attributes.FindMatching(old));
    if (now == nullptr) {
      changes.ColumnsToDrop.Add(old);
      changes.RebuiltIDs.insert(old->ID);
    } else if (GetColumnDefinitionSQL(*old, target) != GetColumnDefinitionSQL(*now, target)) {
      changes.Changed.emplace_back(old, now);
      changes.ChangedIDs.insert(old->ID);
      if (old->GetScriptDataType() != now->GetScriptDataType()) changes.RebuiltIDs.insert(old->ID);
      if (old->GetName() != now->GetName()) {
        changes.Renamed.Add(now);
        changes.Renames.emplace_back(old, now);
      }
    }
  }
}

// The indexes and keys that go before the columns change, to be made again
// after them where the new table still has them.
void CollectIndexesAndKeysToDrop(TDBRestructure& engine, TVELEntity& newTable, TVELEntity& oldTable,
                                 TVELDatabaseSettings* target, TTableChanges& changes) {
  for (int i = 0; i < oldTable.Indexes.Count(); ++i) {
    auto* index = oldTable.Indexes.GetItem(i);
    auto* match = dynamic_cast<TVELIndex*>(engine.Model->FindMatching(index));
    if (HasColumnIn(index, changes.RebuiltIDs) || match == nullptr ||
        IndexScriptWithOldNames(*match, changes.Renames, newTable, oldTable, target) != GetCreateScript(*index, target))
      changes.IndexesToDrop.Add(index);
  }
  for (TVELConstraint* c : oldTable.GetAllConstraints()) {
    if (c->Kind == TVELConstraintKind::ForeignKey) continue;
    // A changed column's nullability and default are the column step's; a
    // default still goes before a type change, which some servers refuse
    // while the column has one.
    if (IsColumnConstraint(*c) && HasColumnIn(c, changes.ChangedIDs) &&
        !(c->Kind == TVELConstraintKind::Default && HasColumnIn(c, changes.RebuiltIDs)))
      continue;
    auto* match = dynamic_cast<TVELConstraint*>(engine.Model->FindMatching(c));
    const bool keyed = c->Kind == TVELConstraintKind::PrimaryKey || c->Kind == TVELConstraintKind::Unique;
    bool drop = HasColumnIn(c, changes.RebuiltIDs) || match == nullptr || match->Value != c->Value ||
                match->GetName() != c->GetName();
    if (!drop && keyed) drop = match->GetAttributeIDs().Items() != c->GetAttributeIDs().Items();
    if (!drop && c->Kind == TVELConstraintKind::PrimaryKey) drop = match->PKClustering != c->PKClustering;
    if (!drop) continue;
    changes.ConstraintsToDrop.Add(c);
    if (c->Kind == TVELConstraintKind::PrimaryKey) changes.PrimaryKeyDropped = true;
  }
}

// Each changed column altered, whole where the target writes it so, else its
// nullability, type and default one by one; written gets the not-null and
// default constraints written so.
void ModifyChangedColumns(TDBRestructure& engine, const TTableChanges& changes, TVELDatabaseSettings* target,
                          bool withoutAutoIncrement, std::unordered_set<const TVELConstraint*>& written) {
  for (auto& [old, now] : changes.Changed) {
    // The name is found without regard to case; the rest must match exactly,
    // or a default that only changed its case would be lost.
    if (ReplaceAllIgnoringCase(GetColumnDefinitionSQL(*old, target), old->GetName(), now->GetName()) ==
        GetColumnDefinitionSQL(*now, target))
      continue;
    if (engine.MissingDataType(*now)) continue;
    const bool whole =
        withoutAutoIncrement ? engine.ModifyColumnWithoutAutoIncrement(*now) : engine.ModifyColumn(*now);
    if (whole) {
      written.insert(now->NotNullConstraint.get());
      written.insert(now->DefaultConstraint.get());
      continue;
    }
    const std::string name = Quoted(now->GetName());
    if (old->IsNotNull() != now->IsNotNull()) {
      const int errors = engine.StepMark();
      const bool done = old->IsNotNull() ? engine.ModifyColumnDropNotNull(*now->NotNullConstraint)
                                         : engine.ModifyColumnSetNotNull(*now->NotNullConstraint);
      if (done)
        written.insert(now->NotNullConstraint.get());
      else
        engine.WarnNothingWritten(*now,
                                  std::string(now->IsNotNull() ? "make column " : "allow NULL in column ") + name +
                                      (now->IsNotNull() ? " NOT NULL" : ""),
                                  errors);
    }
    if (old->GetScriptDataType() != now->GetScriptDataType()) {
      const int errors = engine.StepMark();
      const int written = engine.StatementsWritten;
      engine.ModifyColumnDataTypeStep(*now);
      if (engine.StatementsWritten == written)
        engine.WarnNothingWritten(*now, "change the data type of column " + name, errors);
    }
    // A default dropped before a type change is gone already.
    const std::string oldDefault = old->DefaultConstraint->GenerationState == 1 ? "" : old->GetDefaultValue();
    if (oldDefault != now->GetDefaultValue()) {
      const int errors = engine.StepMark();
      bool done = false;
      if (oldDefault.empty()) {
        done = engine.ModifyColumnSetDefault(*now->DefaultConstraint);
      } else if (now->GetDefaultValue().empty()) {
        done = engine.ModifyColumnDropDefault(*now->DefaultConstraint);
      } else {
        done = engine.ModifyColumnDropDefault(*now->DefaultConstraint);
        done = engine.ModifyColumnSetDefault(*now->DefaultConstraint) && done;
      }
      if (done)
        written.insert(now->DefaultConstraint.get());
      else
        engine.WarnNothingWritten(*now, "change the default of column " + name, errors);
    }
  }
}

// The new keys and indexes, and those dropped before the columns changed.
void AddKeysAndIndexes(TDBRestructure& engine, TVELEntity& newTable, const TTableChanges& changes,
                       const std::unordered_set<const TVELConstraint*>& written, bool withoutAutoIncrement) {
  const auto addEach = [&](TVELDatabaseObject* object, bool restoring) {
    if (object == nullptr || object->GenerationState == 2) return;
    if (auto* c = dynamic_cast<TVELConstraint*>(object)) {
      if (c->Kind == TVELConstraintKind::ForeignKey || written.count(c) != 0) return;
      // A changed column's nullability and default are the column step's,
      // unless this run dropped them.
      if (!restoring && IsColumnConstraint(*c) && HasColumnIn(c, changes.ChangedIDs)) return;
      if (IsColumnConstraint(*c) && IsBlankText(c->Value)) return;
    }
    const int errors = engine.StepMark();
    engine.AddObject(object);
    if (object->GenerationState == 2) return;
    // A new column's empty nullability or default has nothing to write.
    if (auto* c = dynamic_cast<TVELConstraint*>(object); c && IsColumnConstraint(*c)) return;
    engine.WarnNothingWritten(*object, "add " + Described(*object), errors);
  };
  for (TVELConstraint* c : newTable.GetAllConstraints())
    if (engine.OldModel->FindMatching(c) == nullptr) addEach(c, false);
  for (TVELNamedObject* object : changes.ConstraintsToDrop) {
    auto* old = static_cast<TVELConstraint*>(object);
    if (old->GenerationState != 1) continue;
    addEach(dynamic_cast<TVELConstraint*>(engine.Model->FindMatching(old)), true);
  }
  if (withoutAutoIncrement) engine.AfterAddPrimaryKey(newTable);
  for (int i = 0; i < newTable.Indexes.Count(); ++i) {
    auto* index = static_cast<TVELDatabaseObject*>(newTable.Indexes.GetObject(i));
    if (engine.OldModel->FindMatching(index) == nullptr) addEach(index, false);
  }
  for (TVELNamedObject* object : changes.IndexesToDrop)
    if (static_cast<TVELDatabaseObject*>(object)->GenerationState == 1)
      addEach(dynamic_cast<TVELDatabaseObject*>(engine.Model->FindMatching(object)), true);
}

}  // namespace

bool TDBRestructure::AlterTable(TVELEntity& oldTable) {
  auto* newTable = dynamic_cast<TVELEntity*>(Model->FindMatching(&oldTable));
  if (newTable == nullptr) return true;
  TVELDatabaseSettings* target = &Target();
  if (GetCreateTableScript(*newTable, target, true, true, true) ==
      GetCreateTableScript(oldTable, target, true, true, true)) {
    WarnChangesWithoutForm(*newTable, oldTable);
    return true;
  }
  WriteStepTitle(StepCaption("ALTERTABLE", &oldTable));
  const int statementsBefore = StatementsWritten, errorsBefore = ErrorCount, refusalsBefore = refusals_;

  TTableChanges changes;
  CollectColumnChanges(*newTable, oldTable, target, changes);
  CollectIndexesAndKeysToDrop(*this, *newTable, oldTable, target, changes);

  const auto dropEach = [&](const TVELObjectRefs& list) {
    for (TVELNamedObject* object : list) {
      auto* db = static_cast<TVELDatabaseObject*>(object);
      const int errors = StepMark();
      // A default that goes before its column's type change is dropped as
      // the column step drops one: that statement needs no name.
      if (auto* c = dynamic_cast<TVELConstraint*>(db); c && c->Kind == TVELConstraintKind::Default) {
        if (ModifyColumnDropDefault(*c)) c->GenerationState = 1;
      } else {
        DropObject(db);
      }
      if (db->GenerationState != 1)
        WarnNothingWritten(*db, "drop " + Described(*db), errors);
    }
  };
  dropEach(changes.IndexesToDrop);
  const bool withoutAutoIncrement = changes.PrimaryKeyDropped && BeforeDropPrimaryKey(oldTable);
  dropEach(changes.ConstraintsToDrop);
  dropEach(changes.ColumnsToDrop);
  if (newTable->GetName() != oldTable.GetName()) {
    const int errors = StepMark();
    const int written = StatementsWritten;
    RenameObject(newTable);
    if (StatementsWritten == written) WarnNothingWritten(*newTable, "rename the table", errors);
  }
  if (!SameSchema(newTable->Schema, oldTable.Schema, Target())) {
    const int errors = StepMark();
    const int written = StatementsWritten;
    if (MoveTableToSchema(*newTable, oldTable))
      Log(TVELMessageKind::Info, newTable,
          "Table " + Quoted(newTable->GetName()) + " moved to schema " + Quoted(newTable->Schema) + ".");
    else if (StatementsWritten == written)
      WarnNothingWritten(*newTable, "move the table to schema " + Quoted(newTable->Schema), errors);
  }
  for (int i = 0; i < newTable->Attributes.Count(); ++i) {
    TVELAttribute* column = newTable->GetAttribute(i);
    if (oldTable.Attributes.FindMatching(column) != nullptr || MissingDataType(*column)) continue;
    const int errors = StepMark();
    AddObject(column);
    if (column->GenerationState != 2) WarnNothingWritten(*column, "add column " + Quoted(column->GetName()), errors);
  }
  for (TVELNamedObject* object : changes.Renamed) {
    auto* column = static_cast<TVELAttribute*>(object);
    const int errors = StepMark();
    const int written = StatementsWritten;
    RenameObject(column);
    if (StatementsWritten == written) WarnNothingWritten(*column, "rename column " + Quoted(column->GetName()), errors);
  }

  // The not-null and default constraints the column step wrote.
  std::unordered_set<const TVELConstraint*> written;
  ModifyChangedColumns(*this, changes, target, withoutAutoIncrement, written);
  for (int i = 0; i < newTable->Attributes.Count(); ++i) {
    TVELAttribute* column = newTable->GetAttribute(i);
    if (column->Moved || column->Shifted) ModifyColumnPositionStep(*column);
  }

  AddKeysAndIndexes(*this, *newTable, changes, written, withoutAutoIncrement);
  // The target writes the table differently, yet no step found anything to
  // write: the difference lies where the target has no statement.
  if (StatementsWritten == statementsBefore && ErrorCount == errorsBefore && refusals_ == refusalsBefore)
    WarnChangesWithoutForm(*newTable, oldTable);
  ModifyObjectComment(newTable);
  for (int i = 0; i < newTable->Attributes.Count(); ++i) ModifyObjectComment(newTable->GetAttribute(i));
  return true;
}

bool TDBRestructure::AlterDomain(TVELDomain& oldDomain) {
  auto* now = dynamic_cast<TVELDomain*>(Model->FindMatching(&oldDomain));
  if (now == nullptr || GetCreateScript(*now, &Target()) == GetCreateScript(oldDomain, &Target())) return true;
  WriteStepTitle(StepCaption("ALTERDOMAIN", &oldDomain));
  const TVELDatabaseSettings& target = Target();
  if (!oldDomain.GetDefaultValue().empty())
    ExecuteStatement(Filler->FillDomain(oldDomain, target.SQLModifyDomainDropDefault), &oldDomain);
  if (!oldDomain.GetCheckConstraint().empty())
    ExecuteStatement(Filler->FillDomain(oldDomain, target.SQLModifyDomainDropCheck), &oldDomain);
  // A new name becomes a statement only where the target has one for it.
  if (now->GetName() != oldDomain.GetName())
    ExecuteStatement(Filler->FillDomain(*now, target.SQLRenameDomain), now);
  if (now->DataType->GetPhysicalText() != oldDomain.DataType->GetPhysicalText())
    ExecuteStatement(Filler->FillDomain(*now, target.SQLModifyDomainDataType), now);
  if (!now->GetCheckConstraint().empty())
    ExecuteStatement(Filler->FillDomain(*now, target.SQLModifyDomainAddCheck), now);
  if (!now->GetDefaultValue().empty())
    ExecuteStatement(Filler->FillDomain(*now, target.SQLModifyDomainSetDefault), now);
  return true;
}

void TDBRestructure::StandardSequenceChanges(TVELSequence& now, TVELSequence& old, TStringList& statements) {
  const TVELDatabaseSettings& target = Target();
  const std::string terminator = target.TERMINATOR;
  // The name as the server knows it at each statement: a rename comes
  // first, in the old schema, and the move after it.
  std::string name = Filler->FillSequence(old, "%seqname%");
  if (now.GetName() != old.GetName()) {
    statements.push_back("ALTER SEQUENCE " + name + " RENAME TO " + Filler->FillSequence(now, "%quotedsimpleseqname%") +
                         terminator);
    name = (old.Schema.empty() ? std::string() : target.QuoteDDLName(old.Schema) + ".") +
           Filler->FillSequence(now, "%quotedsimpleseqname%");
  }
  if (!SameText(now.Schema, old.Schema) && !now.Schema.empty()) {
    statements.push_back("ALTER SEQUENCE " + name + " SET SCHEMA " + target.QuoteDDLName(now.Schema) + terminator);
    name = Filler->FillSequence(now, "%seqname%");
  }
  std::string clauses;
  const auto bound = [&](const std::string& a, const std::string& b, const char* word) {
    if (TrimView(a) == TrimView(b)) return;
    clauses += IsBlankText(a) ? std::string(" NO ") + word : std::string(" ") + word + " " + std::string(TrimView(a));
  };
  if (!SameText(TrimView(now.IntegerType), TrimView(old.IntegerType)) && !IsBlankText(now.IntegerType))
    clauses += " AS " + std::string(TrimView(now.IntegerType));
  if (now.Increment != old.Increment) clauses += " INCREMENT BY " + std::to_string(now.Increment);
  bound(now.MinValue, old.MinValue, "MINVALUE");
  bound(now.MaxValue, old.MaxValue, "MAXVALUE");
  // The value the sequence reached stays unless the start itself changed.
  if (now.Seed != old.Seed)
    clauses += " START WITH " + std::to_string(now.Seed) + " RESTART WITH " + std::to_string(now.Seed);
  if (TrimView(now.Cache) != TrimView(old.Cache) && !IsBlankText(now.Cache))
    clauses += " CACHE " + std::string(TrimView(now.Cache));
  // "NO CYCLE" and "NOCYCLE" are read from scripts as written.
  const auto cycles = [](const std::string& text) { return !IsBlankText(text) && !StartsWithText(TrimView(text), "NO"); };
  if (cycles(now.Cycle) != cycles(old.Cycle)) clauses += cycles(now.Cycle) ? " CYCLE" : " NO CYCLE";
  if (!clauses.empty()) statements.push_back("ALTER SEQUENCE " + name + clauses + terminator);
}

// ---- Foreign keys ------------------------------------------------------------------

namespace {

bool Holds(const TVELNamedObjectsBase& list, const TVELNamedObject* object) { return list.IndexOf(object) >= 0; }

// A foreign key's add statement with its tables and columns written as
// their identifiers: a renamed or moved table, or a renamed column, keeps
// the key on the server, so only a change of what the key means (its
// name, columns, parent, rules or options) tells two versions apart.
std::string KeyDefinitionByIdentity(TVELConstraint& key, TVELDatabaseSettings* target) {
  auto* relationship = dynamic_cast<TVELRelationship*>(key.Owner);
  if (target == nullptr || relationship == nullptr) return GetAddConstraintSQL(key, target);
  const auto tableToken = [](const TVELEntity* table) {
    return table == nullptr ? std::string("@T?") : "@T" + std::to_string(table->ID);
  };
  std::string children, parents;
  for (int i = 0; i < relationship->PairCount(); ++i) {
    const TVELPair* pair = relationship->GetPair(i);
    children += "@C" + std::to_string(pair->ForeignKeyID);
    parents += "@C" + std::to_string(pair->KeyID);
  }
  std::string templ = key.GetAddConstraintTemplate(target);
  templ = ReplaceAllIgnoringCase(templ, "%parenttablename%", tableToken(relationship->GetParentEntity()));
  templ = ReplaceAllIgnoringCase(templ, "%tablename%", tableToken(relationship->GetChildEntity()));
  templ = ReplaceAllIgnoringCase(templ, "%constraintcolumns%", children);
  templ = ReplaceAllIgnoringCase(templ, "%parentcolumns%", parents);
  templ = ReplaceAllIgnoringCase(templ, "%writtenparentcolumns%",
                                 relationship->RefersToParentKeyUnnamed() ? std::string() : parents);
  return TVELTemplateFiller(target).FillConstraint(key, templ);
}

// The foreign keys of table that the other model lacks or defines
// differently. Every key carries the same identifier within its own
// relationship, so only the model's matching (which also compares the
// relationship) pairs a key with its counterpart.
void CollectDifferentKeys(TVELEntity& table, const TVELDataDictionary& other, TVELDatabaseSettings* target,
                          TVELObjectRefs& list) {
  for (TVELConstraint* key : table.GetFKConstraints()) {
    auto* match = dynamic_cast<TVELConstraint*>(other.FindMatching(key));
    if (match == nullptr || KeyDefinitionByIdentity(*match, target) != KeyDefinitionByIdentity(*key, target))
      if (!Holds(list, key)) list.Add(key);
  }
}

// The columns of table whose keys cannot stay: those the other version of
// the table lacks and those whose type changes.
std::unordered_set<int32_t> RebuiltColumns(TVELEntity& table, TVELEntity& other) {
  std::unordered_set<int32_t> ids;
  for (int i = 0; i < table.Attributes.Count(); ++i) {
    TVELAttribute* column = table.GetAttribute(i);
    const auto* match = dynamic_cast<const TVELAttribute*>(other.Attributes.FindMatching(column));
    if (match == nullptr || match->GetScriptDataType() != column->GetScriptDataType()) ids.insert(column->ID);
  }
  return ids;
}

// Whether a key into or out of a changed table must be dropped and added
// again: the table is rebuilt, a column of the key goes or changes type, or
// the parent's primary key changes its columns. Asked alike for both models,
// so that every key dropped is added again.
struct TKeyRules {
  TDBRestructure& Engine;
  TVELDataDictionary& Other;
  bool ModelIsNew;

  TVELEntity* Counterpart(TVELEntity* table) const {
    return table ? dynamic_cast<TVELEntity*>(Other.FindMatching(table)) : nullptr;
  }
  bool Rebuilt(TVELEntity& table, TVELEntity& other) const {
    return ModelIsNew ? Engine.MustRecreateTable(table, other) : Engine.MustRecreateTable(other, table);
  }
  bool ChildSideTouched(TVELRelationship& key, TVELEntity& child) const {
    TVELEntity* other = Counterpart(&child);
    if (other == nullptr || Rebuilt(child, *other)) return true;
    const auto ids = RebuiltColumns(child, *other);
    for (int i = 0; i < key.PairCount(); ++i)
      if (ids.count(key.GetPair(i)->ForeignKeyID) != 0) return true;
    return false;
  }
  bool ParentSideTouched(TVELRelationship& key, TVELEntity& parent) const {
    TVELEntity* other = Counterpart(&parent);
    if (other == nullptr || Rebuilt(parent, *other)) return true;
    if (parent.PKConstraint->AttributeIDs.Items() != other->PKConstraint->AttributeIDs.Items()) return true;
    const auto ids = RebuiltColumns(parent, *other);
    for (int i = 0; i < key.PairCount(); ++i)
      if (ids.count(key.GetPair(i)->KeyID) != 0) return true;
    return false;
  }
};

void CollectKeys(TDBRestructure& engine, TVELDataDictionary& model, TVELDataDictionary& other,
                 TVELDatabaseSettings* target, TVELObjectRefs& list, const TVELDifferences* differences,
                 bool dropping) {
  const TKeyRules rules{engine, other, !dropping};
  const auto add = [&](TVELConstraint* key) {
    if (!Holds(list, key)) list.Add(key);
  };
  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  relationships.SortByID();
  // Each changed table asks for the keys into it: looked up by child, not by
  // a walk of every relationship per table, which grew with the square of
  // the model. Each table's keys keep the order of their identifiers.
  std::unordered_map<const TVELEntity*, std::vector<TVELRelationship*>> keysByChild;
  for (TVELNamedObject* r : relationships) {
    auto* relationship = static_cast<TVELRelationship*>(r);
    keysByChild[relationship->GetChildEntity()].push_back(relationship);
  }
  TVELObjectRefs tables;
  model.GetEntities(tables);
  tables.SortByID();
  for (TVELNamedObject* object : tables) {
    auto* table = static_cast<TVELEntity*>(object);
    if (TDBRestructure::IsExcludedByDifferences(table, differences)) continue;
    if (dropping ? table->Removed : table->Added) {
      for (TVELConstraint* key : table->GetFKConstraints()) add(key);
      continue;
    }
    if (other.FindMatching(table) == nullptr) continue;
    const auto intoTable = keysByChild.find(table);
    if (table->Changed && intoTable != keysByChild.end()) {
      for (TVELRelationship* relationship : intoTable->second) {
        if (relationship->PairCount() > 0 && rules.ChildSideTouched(*relationship, *table)) {
          table->GetFKConstraints();  // fills the key's columns
          add(relationship->FKConstraint.get());
        }
      }
    }
    CollectDifferentKeys(*table, other, target, list);
  }
  for (TVELNamedObject* object : relationships) {
    auto* relationship = static_cast<TVELRelationship*>(object);
    TVELEntity* parent = relationship->GetParentEntity();
    if (parent == nullptr || TDBRestructure::IsExcludedByDifferences(parent, differences)) continue;
    if (relationship->PairCount() == 0) continue;
    const bool touched = (dropping && parent->Removed) || (parent->Changed && rules.ParentSideTouched(*relationship, *parent));
    if (touched && !Holds(list, relationship->FKConstraint.get())) {
      if (TVELEntity* child = relationship->GetChildEntity()) child->GetFKConstraints();
      list.Add(relationship->FKConstraint.get());
    }
  }
}

}  // namespace

void TDBRestructure::CollectForeignKeysToDrop(TVELObjectRefs& list, const TVELDifferences* differences) {
  if (OldModel != nullptr && Model != nullptr) CollectKeys(*this, *OldModel, *Model, &Target(), list, differences, true);
}

void TDBRestructure::CollectForeignKeysToAdd(TVELObjectRefs& list, const TVELDifferences* differences) {
  if (OldModel != nullptr && Model != nullptr) CollectKeys(*this, *Model, *OldModel, &Target(), list, differences, false);
}

// ---- The road ----------------------------------------------------------------------

namespace {

void CopyRefs(const TVELObjectRefs& from, TVELObjectRefs& to) {
  for (TVELNamedObject* object : from) to.Add(object);
}

bool IsCodeObjectOf(const TVELNamedObject* object, TVELObjectType kind) {
  const auto* db = dynamic_cast<const TVELDatabaseObject*>(object);
  return db != nullptr && db->ObjectType == kind;
}

// Whether a view of the list uses a routine of it: the two kinds then go in
// one order by what each uses, not kind by kind.
bool ViewsUseRoutines(const TVELObjectRefs& list) {
  TVELObjectRefs routines;
  for (TVELNamedObject* object : list)
    if (IsCodeObjectOf(object, TVELObjectType::Procedure)) routines.Add(object);
  if (routines.Count() == 0) return false;
  for (TVELNamedObject* object : list)
    if (IsCodeObjectOf(object, TVELObjectType::View) && NamesAnyOf(*object, routines)) return true;
  return false;
}

bool IsMarked(const TVELNamedObject* object, bool removed) {
  const auto* db = dynamic_cast<const TVELDatabaseObject*>(object);
  return db != nullptr && (db->Changed || (removed ? db->Removed : db->Added));
}

// Triggers whose code changed or whose table is rebuilt go first.
void CollectTriggersToDropFirst(TDBRestructure& engine, TVELDataDictionary& newModel, TVELDataDictionary& oldModel,
                                const TVELDifferences* differences, TVELObjectRefs& triggersToDrop) {
  const auto excluded = [&](const TVELNamedObject* object) {
    return TDBRestructure::IsExcludedByDifferences(object, differences);
  };
  TVELObjectRefs triggers;
  oldModel.GetAllTriggers(triggers);
  for (TVELNamedObject* object : triggers) {
    auto* trigger = static_cast<TVELTrigger*>(object);
    if (excluded(trigger)) continue;
    auto* match = dynamic_cast<TVELTrigger*>(newModel.FindMatching(trigger));
    bool drop = match == nullptr || match->GetCode() != trigger->GetCode();
    if (!drop && trigger->GetEntity() != nullptr) {
      auto* newTable = dynamic_cast<TVELEntity*>(newModel.FindMatching(trigger->GetEntity()));
      drop = newTable != nullptr && engine.MustRecreateTable(*newTable, *trigger->GetEntity());
    }
    if (drop) triggersToDrop.Add(trigger);
  }
}

// Changed sequences the target alters in place keep the value they
// reached and the defaults that use them.
struct TSequenceAlters {
  std::vector<std::pair<TVELSequence*, TStringList>> Statements;
  std::unordered_set<const TVELNamedObject*> Altered;
};

TSequenceAlters CollectSequenceAlters(TDBRestructure& engine, TVELDataDictionary& newModel, TVELDataDictionary& oldModel,
                                      const TVELDifferences* differences) {
  const auto excluded = [&](const TVELNamedObject* object) {
    return TDBRestructure::IsExcludedByDifferences(object, differences);
  };
  TSequenceAlters alters;
  for (TVELNamedObject* object : oldModel) {
    auto* old = dynamic_cast<TVELSequence*>(object);
    if (old == nullptr || excluded(old) || !old->Changed) continue;
    auto* now = dynamic_cast<TVELSequence*>(newModel.FindMatching(old));
    TStringList statements;
    if (now == nullptr || !engine.AlterSequenceStatements(*now, *old, statements)) continue;
    alters.Altered.insert(old);
    alters.Altered.insert(now);
    alters.Statements.emplace_back(now, std::move(statements));
  }
  return alters;
}

// What the road drops before it changes a table, other than tables, domains
// and the sequences it alters in place, with the views around the changes.
void CollectObjectsToDropFirst(TVELDataDictionary& oldModel, const TVELDifferences* differences,
                               const std::unordered_set<const TVELNamedObject*>& alteredSequences,
                               TVELObjectRefs& viewsAround, TVELObjectRefs& objectsToDrop) {
  const auto excluded = [&](const TVELNamedObject* object) {
    return TDBRestructure::IsExcludedByDifferences(object, differences);
  };
  for (TVELNamedObject* object : oldModel)
    if (!excluded(object) && IsMarked(object, true) && !dynamic_cast<TVELEntity*>(object) &&
        !dynamic_cast<TVELDomain*>(object) && alteredSequences.count(object) == 0)
      objectsToDrop.Add(object);
  for (TVELNamedObject* view : viewsAround)
    if (objectsToDrop.IndexOf(view) < 0) objectsToDrop.Add(view);
  // A view that uses a routine the road drops (a changed aggregate or
  // function is dropped and made again) would keep the server from
  // dropping it: the view goes first and is made again after it, and so do
  // the views that read that view.
  {
    TVELObjectRefs code;
    for (TVELNamedObject* object : objectsToDrop)
      if (IsCodeObjectOf(object, TVELObjectType::Procedure) || IsCodeObjectOf(object, TVELObjectType::View)) code.Add(object);
    const bool routines = std::any_of(code.begin(), code.end(),
                                      [](TVELNamedObject* o) { return IsCodeObjectOf(o, TVELObjectType::Procedure); });
    for (bool grew = routines; grew;) {
      grew = false;
      for (TVELNamedObject* object : oldModel) {
        auto* view = dynamic_cast<TVELView*>(object);
        if (view == nullptr || view->ObjectType != TVELObjectType::View || code.IndexOf(view) >= 0 ||
            !NamesAnyOf(*view, code))
          continue;
        code.Add(view);
        objectsToDrop.Add(view);
        viewsAround.Add(view);
        grew = true;
      }
    }
  }
}

// The routines, views, sequences and rules the road drops before it
// changes a table.
void DropCodeObjectsFirst(TDBRestructure& engine, const TVELObjectRefs& objectsToDrop) {
  TVELObjectRefs list;
  CopyRefs(objectsToDrop, list);
  if (ViewsUseRoutines(list)) {
    // Each goes before what it uses.
    engine.DropCodeObjectSteps(list, list);
  } else {
    engine.RunDropStep(list, TVELObjectType::Procedure, true, engine.StepCaption("DROPPROCEDURES"));
    // Views are created in the order of their positions, a view after those
    // it reads; they go in the opposite order.
    TVELObjectRefs views, backwards;
    for (TVELNamedObject* object : list)
      if (auto* view = dynamic_cast<TVELView*>(object); view != nullptr && view->ObjectType == TVELObjectType::View)
        views.Add(view);
    views.SortByPosNR();
    for (int i = views.Count() - 1; i >= 0; --i) backwards.Add(views.GetObject(i));
    if (backwards.Count() > 0) {
      engine.WriteStepTitle(engine.StepCaption("DROPVIEWS"));
      engine.DropObjects(backwards);
    }
  }
  engine.RunDropStep(list, TVELObjectType::Sequence, true, engine.StepCaption("DROPSEQUENCES"));
  engine.RunDropStep(list, TVELObjectType::Rule, true, engine.StepCaption("DROPRULES"));
}

// Sequences and domains the road makes before the tables, and the sequences
// it alters in place.
void AddSequencesAndDomains(TDBRestructure& engine, TVELDataDictionary& newModel, TVELDataDictionary& oldModel,
                            const TVELDifferences* differences, TSequenceAlters& sequences) {
  const auto excluded = [&](const TVELNamedObject* object) {
    return TDBRestructure::IsExcludedByDifferences(object, differences);
  };
  TVELObjectRefs list;
  for (TVELNamedObject* object : newModel) {
    if (excluded(object)) continue;
    const bool kind = dynamic_cast<TVELDomain*>(object) != nullptr || dynamic_cast<TVELSequence*>(object) != nullptr;
    if (!kind) continue;
    TVELNamedObject* match = oldModel.FindMatching(object);
    if (match == nullptr || (dynamic_cast<TVELSequence*>(object) && static_cast<TVELDatabaseObject*>(object)->Changed &&
                             sequences.Altered.count(object) == 0))
      list.Add(object);
  }
  engine.AddSchemas();
  engine.RunAddStep(list, TVELObjectType::Sequence, true, engine.StepCaption("ADDSEQUENCES"));
  bool sequencesTitled = false;
  for (auto& [sequence, statements] : sequences.Statements) {
    if (!statements.empty() && !sequencesTitled) {
      engine.WriteStepTitle("Alter sequences");
      sequencesTitled = true;
    }
    bool done = true;
    for (const std::string& statement : statements) done = engine.ExecuteStatement(statement, sequence) && done;
    if (!statements.empty() && done)
      engine.Log(TVELMessageKind::Info, sequence, "Sequence " + Quoted(sequence->GetName()) + " altered.");
    engine.ModifyObjectComment(sequence);
  }
  engine.RunAddStep(list, TVELObjectType::Domain, true, engine.StepCaption("ADDDOMAINS"));
}

// Domains altered, then tables dropped, added, altered or made again, then
// domains dropped.
void AlterTablesAndDomains(TDBRestructure& engine, TVELDataDictionary& newModel, TVELDataDictionary& oldModel,
                           const TVELDifferences* differences) {
  const auto excluded = [&](const TVELNamedObject* object) {
    return TDBRestructure::IsExcludedByDifferences(object, differences);
  };
  for (TVELNamedObject* object : newModel)
    if (auto* domain = dynamic_cast<TVELDomain*>(object); domain && !excluded(domain) && domain->Changed)
      if (auto* old = dynamic_cast<TVELDomain*>(oldModel.FindMatching(domain))) engine.AlterDomain(*old);

  for (TVELNamedObject* object : oldModel)
    if (auto* table = dynamic_cast<TVELEntity*>(object);
        table && table->ObjectType == TVELObjectType::Entity && !excluded(table) && table->Removed)
      engine.DropTableStep(*table);

  for (TVELNamedObject* object : newModel) {
    auto* table = dynamic_cast<TVELEntity*>(object);
    if (table == nullptr || table->ObjectType != TVELObjectType::Entity || excluded(table)) continue;
    if (table->Added) {
      engine.AddTable(*table);
    } else if (table->Changed) {
      // A changed table is altered column by column, each under its name.
      if (engine.RefuseUnnamed(table)) continue;
      if (auto* old = dynamic_cast<TVELEntity*>(oldModel.FindMatching(table))) {
        if (engine.MustRecreateTable(*table, *old))
          engine.DropAndRecreateTable(*table, *old);
        else
          engine.AlterTable(*old);
      }
    } else {
      if (auto* old = dynamic_cast<TVELEntity*>(oldModel.FindMatching(table))) engine.WarnChangesWithoutForm(*table, *old);
      engine.ModifyObjectComment(table);
      for (int i = 0; i < table->Attributes.Count(); ++i) engine.ModifyObjectComment(table->GetAttribute(i));
    }
  }

  for (TVELNamedObject* object : oldModel)
    if (auto* domain = dynamic_cast<TVELDomain*>(object); domain && !excluded(domain) && domain->Removed)
      engine.DropObject(domain);
}

// What the road makes again after the tables: the objects added or changed,
// the views around the changes and the triggers of tables made again.
void RepairCodeObjects(TDBRestructure& engine, TVELDataDictionary& newModel, TVELDataDictionary& oldModel,
                       const TVELDifferences* differences, const TVELObjectRefs& viewsAround) {
  const auto excluded = [&](const TVELNamedObject* object) {
    return TDBRestructure::IsExcludedByDifferences(object, differences);
  };
  TVELObjectRefs list;
  for (TVELNamedObject* object : newModel)
    if (!excluded(object) && IsMarked(object, false)) list.Add(object);
  for (TVELNamedObject* old : viewsAround)
    if (TVELNamedObject* view = newModel.FindMatching(old); view != nullptr && list.IndexOf(view) < 0) list.Add(view);
  for (TVELNamedObject* object : newModel) {
    auto* table = dynamic_cast<TVELEntity*>(object);
    if (table == nullptr || table->ObjectType != TVELObjectType::Entity || excluded(table)) continue;
    for (int i = 0; i < table->Triggers.Count(); ++i) {
      auto* trigger = table->Triggers.GetItem(i);
      const auto* match = dynamic_cast<const TVELDatabaseObject*>(oldModel.FindMatching(trigger));
      if (match == nullptr || match->GenerationState == 1) list.Add(trigger);
    }
  }
  if (ViewsUseRoutines(list)) {
    // Each after what it uses.
    engine.RunCodeObjectSteps(list, list);
  } else {
    engine.RunAddStep(list, TVELObjectType::View, true, engine.StepCaption("REPAIRVIEWS"));
    engine.RunAddStep(list, TVELObjectType::Procedure, true, engine.StepCaption("REPAIRPROCEDURES"));
  }
  engine.RunAddStep(list, TVELObjectType::Trigger, true, engine.StepCaption("REPAIRTRIGGERS"));
  engine.RunAddStep(list, TVELObjectType::Rule, true, engine.StepCaption("REPAIRRULES"));
}

// The comments of objects the road leaves otherwise as they are.
void ModifyUnchangedComments(TDBRestructure& engine, TVELDataDictionary& newModel, const TVELDifferences* differences) {
  const auto excluded = [&](const TVELNamedObject* object) {
    return TDBRestructure::IsExcludedByDifferences(object, differences);
  };
  for (TVELNamedObject* object : newModel) {
    auto* db = dynamic_cast<TVELDatabaseObject*>(object);
    if (db == nullptr || excluded(db) || db->Added || db->Removed || db->Changed || db->CommentState != 0) continue;
    engine.ModifyObjectComment(db);
    if (auto* table = dynamic_cast<TVELEntity*>(db); table && db->ObjectType == TVELObjectType::Entity)
      for (int i = 0; i < table->Attributes.Count(); ++i) engine.ModifyObjectComment(table->GetAttribute(i));
  }
}

}  // namespace

bool TDBRestructure::GenerateAlterScript(TVELDataDictionary* newModel, TVELDataDictionary* oldModel,
                                         const TVELDifferences* differences, bool scriptMode) {
  if (newModel == nullptr || oldModel == nullptr) throw EVELError("No data model to generate.");
  const TNameUseScope newNameUses(newModel), oldNameUses(oldModel);
  StartRun(newModel, oldModel, scriptMode);
  newModel->ResetGenerationFlags();
  oldModel->ResetGenerationFlags();
  LogRunStart("Modify " + Target().dbmsname + " database.");
  TLiveConnection live(ScriptMode ? nullptr : Connection);
  // Where the header ends, the line on the script's transaction goes once
  // the changes say whether one holds them all.
  std::size_t headerEnd = 0;
  if (ScriptMode) {
    WriteScriptHeader("Alter database script");
    headerEnd = Script.size();
    WriteSectionTemplate("BEGINALTERDATABASESCRIPT");
  } else {
    Connection->Connect();
  }
  // The changes are judged with the templates they are written with.
  MarkDifferences(*newModel, *oldModel, &Target());
  MarkMovedColumns();

  // What the road drops before it changes any table.
  TVELObjectRefs viewsAround;
  bool ready = CollectViewsAroundChanges(differences, viewsAround);
  TVELObjectRefs triggersToDrop;
  CollectTriggersToDropFirst(*this, *newModel, *oldModel, differences, triggersToDrop);
  TSequenceAlters sequences = CollectSequenceAlters(*this, *newModel, *oldModel, differences);
  TVELObjectRefs objectsToDrop;
  CollectObjectsToDropFirst(*oldModel, differences, sequences.Altered, viewsAround, objectsToDrop);
  TVELObjectRefs keysToDrop;
  CollectForeignKeysToDrop(keysToDrop, differences);
  droppedFirst_.clear();
  for (const TVELObjectRefs* dropped : {&triggersToDrop, &objectsToDrop, &keysToDrop})
    for (TVELNamedObject* object : *dropped) droppedFirst_.insert(FoldedText(object->GetName()));
  for (TVELNamedObject* object : objectsToDrop)
    if (dynamic_cast<TVELView*>(object) && newModel->FindMatching(object) != nullptr) remadeViews_.insert(object);

  // What would fail part-way is found before anything is changed: a road
  // stopped half-way leaves tables without their keys on a server that
  // cannot roll DDL back.
  if (ready && !ScriptMode) {
    const int errors = ErrorCount;
    CheckBeforeLiveAlter(differences);
    ready = ErrorCount == errors;
  }
  if (ready && ScriptMode) CheckBeforeAlterScript(differences);
  if (!ready) {
    Log(TVELMessageKind::Error, nullptr, "The alteration was not started: the database is as it was before.");
    live.Finish();
    return false;
  }

  // However the road ends, a transaction it opened is closed and the
  // driver's settings around it come back, before the connection goes.
  struct TTransactionGuard {
    TDBRestructure* Engine = nullptr;
    bool* Open = nullptr;
    ~TTransactionGuard() {
      if (Engine == nullptr) return;
      if (*Open) {
        *Open = false;
        try {
          Engine->Connection->Rollback();
        } catch (...) {
        }
      }
      try {
        Engine->AfterAlterTransaction();
      } catch (...) {
      }
    }
  } transactionGuard;
  const bool oneTransaction = AltersInOneTransaction();
  std::size_t scriptBegin = 0;
  int writtenAtBegin = 0;
  if (ScriptMode) {
    const std::string begin = TargetText(Target().SQLStartTransAction);
    scriptTransaction_ = oneTransaction && !begin.empty() && !TargetText(Target().SQLEndTransAction).empty();
    if (IncludeHeader)
      Script.insert(Script.begin() + static_cast<std::ptrdiff_t>(headerEnd),
                    {TransactionNote(scriptTransaction_), std::string()});
    if (scriptTransaction_) {
      scriptBegin = Script.size();
      ExecuteStatement(begin, nullptr);
      writtenAtBegin = StatementsWritten;
    }
  } else if (oneTransaction) {
    BeforeAlterTransaction();
    transactionGuard.Open = &runTransaction_;
    transactionGuard.Engine = this;
    Connection->StartTransaction();
    runTransaction_ = true;
  } else {
    stopAtFailure_ = true;
  }

  if (triggersToDrop.Count() > 0) RunDropStep(triggersToDrop, TVELObjectType::Trigger, true, StepCaption("DROPTRIGGERS"));
  DropCodeObjectsFirst(*this, objectsToDrop);
  TVELObjectRefs list;

  {
    const int errors = StepMark();
    RunDropStep(keysToDrop, TVELObjectType::Constraint, true, StepCaption("DROPFOREIGNKEYCONSTRAINTS"));
    WarnKeysNotWritten(keysToDrop, 1, "drop", errors);
  }

  AddSequencesAndDomains(*this, *newModel, *oldModel, differences, sequences);

  AlterTablesAndDomains(*this, *newModel, *oldModel, differences);

  list.Clear();
  CollectForeignKeysToAdd(list, differences);
  {
    const int errors = StepMark();
    RunAddStep(list, TVELObjectType::Constraint, true, StepCaption("ADDFOREIGNKEYCONSTRAINTS"));
    WarnKeysNotWritten(list, 2, "add", errors);
  }

  RepairCodeObjects(*this, *newModel, *oldModel, differences, viewsAround);

  ModifyUnchangedComments(*this, *newModel, differences);
  if (scriptTransaction_) {
    // A script without a change has no transaction to hold it.
    if (StatementsWritten == writtenAtBegin) {
      Script.erase(Script.begin() + static_cast<std::ptrdiff_t>(scriptBegin),
                   Script.begin() + static_cast<std::ptrdiff_t>(std::min(scriptBegin + 2, Script.size())));
      --StatementsWritten;
    } else {
      ExecuteStatement(TargetText(Target().SQLEndTransAction), nullptr);
    }
    scriptTransaction_ = false;
  }
  if (ScriptMode) WriteSectionTemplate("ENDALTERDATABASESCRIPT");
  if (runTransaction_) {
    runTransaction_ = false;
    bool committed = false;
    if (ErrorCount == 0 && !runFailed_) {
      // A server may check what the statements made (a unique key over the
      // rows) only when they are committed.
      try {
        Connection->Commit();
        committed = true;
      } catch (const EVELError& e) {
        Log(TVELMessageKind::Error, nullptr, e.Message());
      }
    }
    if (!committed) {
      try {
        Connection->Rollback();
      } catch (const EVELError&) {
      }
      Log(TVELMessageKind::Error, nullptr,
          "The alteration was rolled back after its first failure: the database is as it was before.");
    }
  }
  if (stopAtFailure_ && runFailed_) ReportStoppedAlter();
  stopAtFailure_ = false;
  if (transactionGuard.Engine != nullptr) {
    transactionGuard.Engine = nullptr;
    AfterAlterTransaction();
  }
  live.Finish();
  return ErrorCount == 0;
}
