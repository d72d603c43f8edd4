#include "project/zSchemaAssignments.h"

#include <algorithm>
#include <unordered_set>

#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

bool HasEditableSchema(const TVELNamedObject* object) {
  return dynamic_cast<const TVELEntity*>(object) != nullptr || dynamic_cast<const TVELDomain*>(object) != nullptr ||
         dynamic_cast<const TVELView*>(object) != nullptr || dynamic_cast<const TVELProcedure*>(object) != nullptr ||
         dynamic_cast<const TVELSequence*>(object) != nullptr;
}

}  // namespace

TVELSchemaAssignments::TVELSchemaAssignments(const TVELDataDictionary& model) {
  if (const std::string target = model.GetTargetDBMSId(); !target.empty()) Copies.SetTargetDBMS(target);
  for (const TVELNamedObject* object : model)
    if (HasEditableSchema(object)) Copies.AddCopy(*object);
  // Every spelling is kept: a schema met in two cases is two entries, so
  // that the filter, which compares exactly, can reach both.
  Copies.GetSchemaNames(Schemas, true);
  SortSchemas();
  Filter(kSchemaFilterAll);
}

void TVELSchemaAssignments::SortSchemas() {
  std::stable_sort(Schemas.begin(), Schemas.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

TStringList TVELSchemaAssignments::FilterEntries() const {
  TStringList entries{kSchemaFilterAll, kSchemaFilterEmpty};
  entries.insert(entries.end(), Schemas.begin(), Schemas.end());
  return entries;
}

void TVELSchemaAssignments::Filter(std::string_view entry) {
  filter_ = std::string(entry);
  Rows.clear();
  for (TVELNamedObject* object : Copies) {
    auto* copy = static_cast<TVELDatabaseObject*>(object);
    copy->Marked = false;
    const bool passes = filter_ == kSchemaFilterAll || (filter_ == kSchemaFilterEmpty ? copy->Schema.empty()
                                                                                       : copy->Schema == filter_);
    if (passes) Rows.push_back(copy);
  }
}

void TVELSchemaAssignments::ChangeMarks(TVELMarkChange change) {
  for (TVELDatabaseObject* row : Rows)
    row->Marked = change == TVELMarkChange::Select ? true : change == TVELMarkChange::Deselect ? false : !row->Marked;
}

bool TVELSchemaAssignments::AnyRowMarked() const {
  return std::any_of(Rows.begin(), Rows.end(), [](const TVELDatabaseObject* row) { return row->Marked; });
}

void TVELSchemaAssignments::ApplySchemaToMarked(std::string_view schema) {
  const std::string value = schema == kSchemaFilterEmpty ? std::string() : std::string(schema);
  for (TVELDatabaseObject* row : Rows)
    if (row->Marked) row->Schema = value;
  Filter(filter_);
}

void TVELSchemaAssignments::AddSchema(std::string_view name) {
  if (IsBlankText(name)) throw EVELError("Schema/owner name cannot be empty");
  for (const std::string& known : Schemas)
    if (SameText(known, name)) throw EVELError(Fmt("Schema/owner name \"%s\" is not unique.", name));
  Schemas.emplace_back(name);
  SortSchemas();
}

void TVELSchemaAssignments::RenameSchema(std::string_view oldName, std::string_view newName) {
  if (oldName == newName) return;
  for (std::string& entry : Schemas)
    if (entry == oldName) {
      entry = std::string(newName);
      break;
    }
  for (TVELNamedObject* object : Copies) {
    auto* copy = static_cast<TVELDatabaseObject*>(object);
    if (copy->Schema == oldName) copy->Schema = std::string(newName);
  }
  SortSchemas();
}

void TVELSchemaAssignments::DeleteSchema(std::string_view name) {
  for (TVELNamedObject* object : Copies) {
    auto* copy = static_cast<TVELDatabaseObject*>(object);
    if (copy->Schema == name) copy->Schema.clear();
  }
  std::erase(Schemas, std::string(name));
}

void TVELSchemaAssignments::CheckUniqueNames() const {
  std::unordered_set<std::string> seen;
  for (const TVELNamedObject* object : Copies) {
    const std::string name = static_cast<const TVELDatabaseObject*>(object)->GetNonQuotedQualifiedName();
    if (!seen.insert(FoldedText(name)).second)
      throw EVELError(name + " is not unique, please change the schema to make it unique.");
  }
}

int TVELSchemaAssignments::Apply(TVELDataDictionary& model) const { return Apply(model, AppContext().UndoList); }

int TVELSchemaAssignments::Apply(TVELDataDictionary& model, TVELUndoList* undo) const {
  CheckUniqueNames();
  TVELUndoTransaction action(undo, kSchemaChangeAction);
  int changed = 0;
  for (const TVELNamedObject* object : Copies) {
    const auto* copy = static_cast<const TVELDatabaseObject*>(object);
    auto* target = dynamic_cast<TVELDatabaseObject*>(model.FindByID(copy->ID));
    if (target == nullptr || target->Schema == copy->Schema) continue;
    if (undo != nullptr) undo->RecordSchemaChange(target, target->Schema);
    target->Schema = copy->Schema;
    ++changed;
  }
  action.KeepIf(changed > 0);
  return changed;
}
