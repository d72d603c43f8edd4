// The pieces of the alter road that work on single tables, columns and
// comments; the road itself reads the compare marks they rely on.
#include <unordered_set>
#include <vector>

#include "compare/zDifferences.h"
#include "dbaccess/zDBDrivers.h"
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
  try {
    if (ModifyColumnPosition(column))
      Log(TVELMessageKind::Info, &column, "Position of column " + Quoted(column.GetName()) + " modified.");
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

bool TDBRestructure::AlterTable(TVELEntity& oldTable) {
  auto* newTable = dynamic_cast<TVELEntity*>(Model->FindMatching(&oldTable));
  if (newTable == nullptr) return true;
  TVELDatabaseSettings* target = &Target();
  if (GetCreateTableScript(*newTable, target, true, true) == GetCreateTableScript(oldTable, target, true, true))
    return true;
  WriteStepTitle(StepCaption("ALTERTABLE", &oldTable));

  TVELObjectRefs columnsToDrop, renamed;
  std::vector<std::pair<TVELAttribute*, TVELAttribute*>> changed;  // old, new
  std::unordered_set<int32_t> touchedIDs;
  for (int i = 0; i < oldTable.Attributes.Count(); ++i) {
    TVELAttribute* old = oldTable.GetAttribute(i);
    auto* now = dynamic_cast<TVELAttribute*>(newTable->Attributes.FindMatching(old));
    if (now == nullptr) {
      columnsToDrop.Add(old);
      touchedIDs.insert(old->ID);
    } else if (GetColumnDefinitionSQL(*old, target) != GetColumnDefinitionSQL(*now, target)) {
      changed.emplace_back(old, now);
      touchedIDs.insert(old->ID);
      if (old->GetName() != now->GetName()) renamed.Add(now);
    }
  }

  TVELObjectRefs indexesToDrop;
  for (int i = 0; i < oldTable.Indexes.Count(); ++i) {
    auto* index = oldTable.Indexes.GetItem(i);
    auto* match = dynamic_cast<TVELIndex*>(Model->FindMatching(index));
    if (HasColumnIn(index, touchedIDs) || match == nullptr ||
        GetCreateScript(*match, target) != GetCreateScript(*index, target))
      indexesToDrop.Add(index);
  }
  TVELObjectRefs constraintsToDrop;
  bool primaryKeyDropped = false;
  for (TVELConstraint* c : oldTable.GetAllConstraints()) {
    if (c->Kind == TVELConstraintKind::ForeignKey) continue;
    auto* match = dynamic_cast<TVELConstraint*>(Model->FindMatching(c));
    const bool keyed = c->Kind == TVELConstraintKind::PrimaryKey || c->Kind == TVELConstraintKind::Unique;
    bool drop = HasColumnIn(c, touchedIDs) || match == nullptr || match->Value != c->Value ||
                match->GetName() != c->GetName();
    if (!drop && keyed) drop = match->GetAttributeIDs().Items() != c->GetAttributeIDs().Items();
    if (!drop && c->Kind == TVELConstraintKind::PrimaryKey) drop = match->PKClustering != c->PKClustering;
    if (!drop) continue;
    constraintsToDrop.Add(c);
    if (c->Kind == TVELConstraintKind::PrimaryKey) primaryKeyDropped = true;
  }

  DropObjects(indexesToDrop);
  const bool withoutAutoIncrement = primaryKeyDropped && BeforeDropPrimaryKey(oldTable);
  DropObjects(constraintsToDrop);
  DropObjects(columnsToDrop);
  if (newTable->GetName() != oldTable.GetName()) RenameObject(newTable);
  for (int i = 0; i < newTable->Attributes.Count(); ++i) {
    TVELAttribute* column = newTable->GetAttribute(i);
    if (oldTable.Attributes.FindMatching(column) == nullptr) AddObject(column);
  }
  RenameObjects(renamed);

  for (auto& [old, now] : changed) {
    // The name is found without regard to case; the rest must match exactly,
    // or a default that only changed its case would be lost.
    if (ReplaceAllIgnoringCase(GetColumnDefinitionSQL(*old, target), old->GetName(), now->GetName()) ==
        GetColumnDefinitionSQL(*now, target))
      continue;
    const bool whole = withoutAutoIncrement ? ModifyColumnWithoutAutoIncrement(*now) : ModifyColumn(*now);
    if (whole) continue;
    if (old->IsNotNull() != now->IsNotNull()) {
      if (old->IsNotNull())
        ModifyColumnDropNotNull(*now->NotNullConstraint);
      else
        ModifyColumnSetNotNull(*now->NotNullConstraint);
    }
    if (old->GetScriptDataType() != now->GetScriptDataType()) ModifyColumnDataTypeStep(*now);
    if (old->GetDefaultValue() != now->GetDefaultValue()) {
      if (old->GetDefaultValue().empty()) {
        ModifyColumnSetDefault(*now->DefaultConstraint);
      } else if (now->GetDefaultValue().empty()) {
        ModifyColumnDropDefault(*now->DefaultConstraint);
      } else {
        ModifyColumnDropDefault(*now->DefaultConstraint);
        ModifyColumnSetDefault(*now->DefaultConstraint);
      }
    }
  }
  for (int i = 0; i < newTable->Attributes.Count(); ++i) {
    TVELAttribute* column = newTable->GetAttribute(i);
    if (column->Moved || column->Shifted) ModifyColumnPositionStep(*column);
  }

  for (TVELConstraint* c : newTable->GetAllConstraints())
    if (c->Kind != TVELConstraintKind::ForeignKey && OldModel->FindMatching(c) == nullptr) AddObject(c);
  for (TVELNamedObject* object : constraintsToDrop) {
    auto* old = static_cast<TVELConstraint*>(object);
    if (old->GenerationState != 1) continue;
    if (auto* match = dynamic_cast<TVELConstraint*>(Model->FindMatching(old));
        match && match->Kind != TVELConstraintKind::ForeignKey)
      AddObject(match);
  }
  if (withoutAutoIncrement) AfterAddPrimaryKey(*newTable);
  for (int i = 0; i < newTable->Indexes.Count(); ++i) {
    TVELNamedObject* index = newTable->Indexes.GetObject(i);
    if (OldModel->FindMatching(index) == nullptr) AddObject(index);
  }
  for (TVELNamedObject* object : indexesToDrop)
    if (static_cast<TVELDatabaseObject*>(object)->GenerationState == 1) AddObject(Model->FindMatching(object));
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

// ---- Foreign keys ------------------------------------------------------------------

namespace {

bool Holds(const TVELNamedObjectsBase& list, const TVELNamedObject* object) { return list.IndexOf(object) >= 0; }

// The foreign keys of table that the other model lacks or writes
// differently. Every key carries the same identifier within its own
// relationship, so only the model's matching (which also compares the
// relationship) pairs a key with its counterpart.
void CollectDifferentKeys(TVELEntity& table, const TVELDataDictionary& other, TVELDatabaseSettings* target,
                          TVELObjectRefs& list) {
  for (TVELConstraint* key : table.GetFKConstraints()) {
    auto* match = dynamic_cast<TVELConstraint*>(other.FindMatching(key));
    if (match == nullptr || GetAddConstraintSQL(*match, target) != GetAddConstraintSQL(*key, target))
      if (!Holds(list, key)) list.Add(key);
  }
}

void CollectKeys(TVELDataDictionary& model, TVELDataDictionary& other, TVELDatabaseSettings* target,
                 TVELObjectRefs& list, const TVELDifferences* differences, bool dropping) {
  TVELObjectRefs tables;
  model.GetEntities(tables);
  tables.SortByID();
  for (TVELNamedObject* object : tables) {
    auto* table = static_cast<TVELEntity*>(object);
    if (TDBRestructure::IsExcludedByDifferences(table, differences)) continue;
    const bool whole = table->Changed || (dropping ? table->Removed : table->Added);
    if (whole) {
      for (TVELConstraint* key : table->GetFKConstraints())
        if (!Holds(list, key)) list.Add(key);
    } else if (other.FindMatching(table) != nullptr) {
      CollectDifferentKeys(*table, other, target, list);
    }
  }
  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  relationships.SortByID();
  for (TVELNamedObject* object : relationships) {
    auto* relationship = static_cast<TVELRelationship*>(object);
    TVELEntity* parent = relationship->GetParentEntity();
    if (parent == nullptr || TDBRestructure::IsExcludedByDifferences(parent, differences)) continue;
    if ((parent->Changed || (dropping && parent->Removed)) && !Holds(list, relationship->FKConstraint.get()))
      list.Add(relationship->FKConstraint.get());
  }
}

}  // namespace

void TDBRestructure::CollectForeignKeysToDrop(TVELObjectRefs& list, const TVELDifferences* differences) {
  if (OldModel != nullptr && Model != nullptr) CollectKeys(*OldModel, *Model, &Target(), list, differences, true);
}

void TDBRestructure::CollectForeignKeysToAdd(TVELObjectRefs& list, const TVELDifferences* differences) {
  if (OldModel != nullptr && Model != nullptr) CollectKeys(*Model, *OldModel, &Target(), list, differences, false);
}

// ---- The road ----------------------------------------------------------------------

namespace {

bool IsMarked(const TVELNamedObject* object, bool removed) {
  const auto* db = dynamic_cast<const TVELDatabaseObject*>(object);
  return db != nullptr && (db->Changed || (removed ? db->Removed : db->Added));
}

}  // namespace

bool TDBRestructure::GenerateAlterScript(TVELDataDictionary* newModel, TVELDataDictionary* oldModel,
                                         const TVELDifferences* differences, bool scriptMode) {
  if (newModel == nullptr || oldModel == nullptr) throw EVELError("No data model to generate.");
  StartRun(newModel, oldModel, scriptMode);
  newModel->ResetGenerationFlags();
  oldModel->ResetGenerationFlags();
  LogRunStart("Modify " + Target().dbmsname + " database.");
  TLiveConnection live(ScriptMode ? nullptr : Connection);
  if (ScriptMode) {
    WriteScriptHeader("Alter database script");
    WriteSectionTemplate("BEGINALTERDATABASESCRIPT");
  } else {
    Connection->Connect();
  }
  // The changes are judged with the templates they are written with.
  MarkDifferences(*newModel, *oldModel, &Target());
  MarkMovedColumns();
  const auto excluded = [&](const TVELNamedObject* object) { return IsExcludedByDifferences(object, differences); };

  // Triggers whose code changed or whose table is rebuilt go first.
  TVELObjectRefs list;
  {
    TVELObjectRefs triggers;
    oldModel->GetAllTriggers(triggers);
    for (TVELNamedObject* object : triggers) {
      auto* trigger = static_cast<TVELTrigger*>(object);
      if (excluded(trigger)) continue;
      auto* match = dynamic_cast<TVELTrigger*>(newModel->FindMatching(trigger));
      bool drop = match == nullptr || match->GetCode() != trigger->GetCode();
      if (!drop && trigger->GetEntity() != nullptr) {
        auto* newTable = dynamic_cast<TVELEntity*>(newModel->FindMatching(trigger->GetEntity()));
        drop = newTable != nullptr && MustRecreateTable(*newTable, *trigger->GetEntity());
      }
      if (drop) list.Add(trigger);
    }
    if (list.Count() > 0) RunDropStep(list, TVELObjectType::Trigger, true, StepCaption("DROPTRIGGERS"));
  }
  list.Clear();
  for (TVELNamedObject* object : *oldModel)
    if (!excluded(object) && IsMarked(object, true) && !dynamic_cast<TVELEntity*>(object) &&
        !dynamic_cast<TVELDomain*>(object))
      list.Add(object);
  RunDropStep(list, TVELObjectType::Procedure, true, StepCaption("DROPPROCEDURES"));
  RunDropStep(list, TVELObjectType::View, true, StepCaption("DROPVIEWS"));
  RunDropStep(list, TVELObjectType::Sequence, true, StepCaption("DROPSEQUENCES"));
  RunDropStep(list, TVELObjectType::Rule, true, StepCaption("DROPRULES"));

  list.Clear();
  CollectForeignKeysToDrop(list, differences);
  RunDropStep(list, TVELObjectType::Constraint, true, StepCaption("DROPFOREIGNKEYCONSTRAINTS"));

  list.Clear();
  for (TVELNamedObject* object : *newModel) {
    if (excluded(object)) continue;
    const bool kind = dynamic_cast<TVELDomain*>(object) != nullptr || dynamic_cast<TVELSequence*>(object) != nullptr;
    if (!kind) continue;
    TVELNamedObject* match = oldModel->FindMatching(object);
    if (match == nullptr || (dynamic_cast<TVELSequence*>(object) && static_cast<TVELDatabaseObject*>(object)->Changed))
      list.Add(object);
  }
  RunAddStep(list, TVELObjectType::Sequence, true, StepCaption("ADDSEQUENCES"));
  RunAddStep(list, TVELObjectType::Domain, true, StepCaption("ADDDOMAINS"));

  for (TVELNamedObject* object : *newModel)
    if (auto* domain = dynamic_cast<TVELDomain*>(object); domain && !excluded(domain) && domain->Changed)
      if (auto* old = dynamic_cast<TVELDomain*>(oldModel->FindMatching(domain))) AlterDomain(*old);

  for (TVELNamedObject* object : *oldModel)
    if (auto* table = dynamic_cast<TVELEntity*>(object);
        table && table->ObjectType == TVELObjectType::Entity && !excluded(table) && table->Removed)
      DropTableStep(*table);

  for (TVELNamedObject* object : *newModel) {
    auto* table = dynamic_cast<TVELEntity*>(object);
    if (table == nullptr || table->ObjectType != TVELObjectType::Entity || excluded(table)) continue;
    if (table->Added) {
      AddTable(*table);
    } else if (table->Changed) {
      // A changed table is altered column by column, each under its name.
      if (RefuseUnnamed(table)) continue;
      if (auto* old = dynamic_cast<TVELEntity*>(oldModel->FindMatching(table))) {
        if (MustRecreateTable(*table, *old))
          DropAndRecreateTable(*table, *old);
        else
          AlterTable(*old);
      }
    } else {
      ModifyObjectComment(table);
      for (int i = 0; i < table->Attributes.Count(); ++i) ModifyObjectComment(table->GetAttribute(i));
    }
  }

  for (TVELNamedObject* object : *oldModel)
    if (auto* domain = dynamic_cast<TVELDomain*>(object); domain && !excluded(domain) && domain->Removed)
      DropObject(domain);

  list.Clear();
  CollectForeignKeysToAdd(list, differences);
  RunAddStep(list, TVELObjectType::Constraint, true, StepCaption("ADDFOREIGNKEYCONSTRAINTS"));

  list.Clear();
  for (TVELNamedObject* object : *newModel)
    if (!excluded(object) && IsMarked(object, false)) list.Add(object);
  for (TVELNamedObject* object : *newModel) {
    auto* table = dynamic_cast<TVELEntity*>(object);
    if (table == nullptr || table->ObjectType != TVELObjectType::Entity || excluded(table)) continue;
    for (int i = 0; i < table->Triggers.Count(); ++i) {
      auto* trigger = table->Triggers.GetItem(i);
      const auto* match = dynamic_cast<const TVELDatabaseObject*>(oldModel->FindMatching(trigger));
      if (match == nullptr || match->GenerationState == 1) list.Add(trigger);
    }
  }
  RunAddStep(list, TVELObjectType::View, true, StepCaption("REPAIRVIEWS"));
  RunAddStep(list, TVELObjectType::Procedure, true, StepCaption("REPAIRPROCEDURES"));
  RunAddStep(list, TVELObjectType::Trigger, true, StepCaption("REPAIRTRIGGERS"));
  RunAddStep(list, TVELObjectType::Rule, true, StepCaption("REPAIRRULES"));

  for (TVELNamedObject* object : *newModel) {
    auto* db = dynamic_cast<TVELDatabaseObject*>(object);
    if (db == nullptr || excluded(db) || db->Added || db->Removed || db->Changed || db->CommentState != 0) continue;
    ModifyObjectComment(db);
    if (auto* table = dynamic_cast<TVELEntity*>(db); table && db->ObjectType == TVELObjectType::Entity)
      for (int i = 0; i < table->Attributes.Count(); ++i) ModifyObjectComment(table->GetAttribute(i));
  }
  if (ScriptMode) WriteSectionTemplate("ENDALTERDATABASESCRIPT");
  live.Finish();
  return ErrorCount == 0;
}
