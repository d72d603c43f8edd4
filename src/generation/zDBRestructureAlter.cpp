// The pieces of the alter road that work on single tables, columns and
// comments; the road itself reads the compare marks they rely on.
#include <unordered_set>
#include <vector>

#include "compare/zDifferences.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTemplateFiller.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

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
  TVELNamedObjectsList tables(TVELListOwnership::Referring);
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

void TDBRestructure::RenameObjects(const TVELNamedObjectsList& list) {
  std::vector<TVELNamedObject*> objects(list.begin(), list.end());
  for (TVELNamedObject* object : objects) RenameObject(object);
}

void TDBRestructure::RenameObject(TVELNamedObject* object) {
  auto* db = dynamic_cast<TVELDatabaseObject*>(object);
  if (db == nullptr || db->GenerationState == 1) return;
  const std::string& description = ObjectTypePhysicalDescription(db->ObjectType);
  try {
    bool done = false;
    if (auto* table = dynamic_cast<TVELEntity*>(db); table && db->ObjectType == TVELObjectType::Entity)
      done = RenameTable(*table);
    else if (auto* column = dynamic_cast<TVELAttribute*>(db))
      done = RenameColumn(*column);
    if (done)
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
  try {
    bool done = false;
    if (auto* column = dynamic_cast<TVELAttribute*>(object))
      done = ModifyColumnComment(*column);
    else if (auto* table = dynamic_cast<TVELEntity*>(object); table && object->ObjectType == TVELObjectType::Entity)
      done = ModifyTableComment(*table);
    else if (auto* view = dynamic_cast<TVELView*>(object))
      done = ModifyViewComment(*view);
    else if (auto* procedure = dynamic_cast<TVELProcedure*>(object))
      done = ModifyProcedureComment(*procedure);
    else if (auto* sequence = dynamic_cast<TVELSequence*>(object))
      done = ModifySequenceComment(*sequence);
    else if (auto* rule = dynamic_cast<TVELRule*>(object))
      done = ModifyRuleComment(*rule);
    if (done) {
      Log(TVELMessageKind::Info, object, "Added/modified comment for object " + Quoted(object->GetName()) + ".");
      object->CommentState = 2;
    }
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, object,
        "Problem adding/modifying comment for object " + Quoted(object->GetName()) + ". \r\n" + e.Message());
  }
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
