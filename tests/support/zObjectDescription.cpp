#include "zObjectDescription.h"

#include <algorithm>
#include <cstdlib>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zLabels.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zStringUtils.h"

namespace {

std::string AttributeName(const TVELEntity& table, int32_t id) {
  const TVELNamedObject* attribute = table.Attributes.FindByID(id);
  return attribute != nullptr ? attribute->GetName() : "?";
}

std::string ColumnList(const TVELEntity& table, const TStringList& ids) {
  std::string text;
  for (const std::string& id : ids) text += (text.empty() ? "" : ", ") + AttributeName(table, std::atoi(id.c_str()));
  return text;
}

std::string Extras(const TVELNamedObject& object) {
  std::string text;
  const TVELSettingsList& props = object.ExtraProps;
  for (int i = 0; i < props.Count(); ++i) text += "\n  " + props.Names()[i] + "=" + props.Values()[i];
  return text;
}

// Texts whose line breaks the engines keep as they were sent compare
// without the CR a script's line breaks add around them.
std::string Code(std::string text) {
  std::erase(text, '\r');
  return std::string(TrimView(text));
}

std::string Commented(const TVELDatabaseObject& object) {
  return object.Comment.empty() ? "" : "\n  comment=" + object.Comment;
}

void DescribeTable(TVELEntity& table, std::map<std::string, std::string>& out) {
  const std::string name = table.GetQualifiedName();
  std::vector<TVELAttribute*> key;
  table.GetPKAttributes(key);
  std::string text = "columns";
  for (const TVELAttribute* column : table.Attributes) text += " " + column->GetName();
  text += "\n  key";
  for (const TVELAttribute* column : key) text += " " + column->GetName();
  out["table " + name] = text + Commented(table) + Extras(table);

  for (const TVELAttribute* column : table.Attributes) {
    const TVELDataType& type = *column->DataType;
    std::string line = column->GetScriptDataType() + (column->IsNotNull() ? " not null" : " null");
    if (!column->GetDomainName().empty()) line += " domain " + column->GetDomainQualifiedName();
    if (type.AutoNumber) line += " autonumber";
    if (!column->GetDefaultValue().empty()) line += "\n  default " + column->GetDefaultValue();
    if (!column->GetCheckConstraint().empty()) line += "\n  check " + column->GetCheckConstraint();
    if (!type.CharacterSet.empty()) line += "\n  character set " + type.CharacterSet;
    if (!type.Collation.empty()) line += "\n  collation " + type.Collation;
    if (!column->Collate.empty()) line += "\n  collate " + column->Collate;
    out["column " + name + "." + column->GetName()] = line + Commented(*column) + Extras(*column);
  }
  for (TVELConstraint* constraint : table.GetAllConstraints()) {
    if (constraint->Level != TVELConstraintLevel::TableConstraint) continue;
    if (constraint->Kind == TVELConstraintKind::Unique)
      out["unique " + name + "." + constraint->GetName()] = ColumnList(table, constraint->GetAttributeIDs().Items());
    else if (constraint->Kind == TVELConstraintKind::Check)
      // Unnamed checks (a script's ADD CHECK) are told apart by their text.
      out["check " + name + "." +
          (constraint->GetName().empty() ? "(" + Code(constraint->Value) + ")" : constraint->GetName())] =
          Code(constraint->Value);
  }
  for (const TVELIndex* index : table.Indexes) {
    std::string line = index->IndexType.empty() ? "index" : index->IndexType;
    line += " (";
    bool first = true;
    for (const TVELIndexColumn* column : index->Columns) {
      line += (first ? "" : ", ") + (column->Expression.empty() ? column->GetName() : column->Expression);
      if (column->SortOption == "DESC") line += " DESC";
      first = false;
    }
    line += ")";
    if (!index->IndexOptions.empty()) line += "\n  " + index->IndexOptions;
    out["index " + name + "." + index->GetName()] = line + Extras(*index);
  }
  for (const TVELTrigger* trigger : table.Triggers)
    out["trigger " + name + "." + trigger->GetName()] = Code(trigger->Code) + Commented(*trigger);
}

}  // namespace

std::map<std::string, std::string> DescribeObjects(const TVELDataDictionary& model) {
  std::map<std::string, std::string> out;
  TVELObjectRefs list;
  model.GetEntities(list);
  for (TVELNamedObject* object : list) DescribeTable(*static_cast<TVELEntity*>(object), out);
  list.Clear();
  model.GetRelationships(list);
  for (TVELNamedObject* object : list) {
    const auto* r = static_cast<const TVELRelationship*>(object);
    const auto* parent = dynamic_cast<const TVELEntity*>(model.FindByID(r->ParentObjectID));
    const auto* child = dynamic_cast<const TVELEntity*>(model.FindByID(r->ChildObjectID));
    if (parent == nullptr || child == nullptr) continue;
    std::string text = "references " + parent->GetQualifiedName() + ":";
    for (const TVELPair* pair : r->Pairs)
      text += " " + AttributeName(*parent, pair->KeyID) + "=" + AttributeName(*child, pair->ForeignKeyID);
    text += "\n  on delete " + std::to_string(static_cast<int>(r->DeleteRule)) + " on update " +
            std::to_string(static_cast<int>(r->UpdateRule));
    // SQLite's keys have no names: one is known by its columns and parent.
    std::string key = r->GetName();
    if (key.empty()) {
      key = "(";
      for (const TVELPair* pair : r->Pairs) key += (key.size() > 1 ? ", " : "") + AttributeName(*child, pair->ForeignKeyID);
      key += ") -> " + parent->GetQualifiedName();
    }
    out["foreign key " + child->GetQualifiedName() + "." + key] = text;
  }
  list.Clear();
  model.GetViews(list);
  for (TVELNamedObject* object : list) {
    const auto* view = static_cast<const TVELView*>(object);
    out["view " + view->GetQualifiedName()] = Code(view->Code) + Commented(*view) + Extras(*view);
  }
  list.Clear();
  model.GetProcedures(list);
  for (TVELNamedObject* object : list) {
    const auto* routine = static_cast<const TVELProcedure*>(object);
    out["routine " + routine->GetQualifiedName()] = Code(routine->Code) + Commented(*routine);
  }
  list.Clear();
  model.GetSequences(list);
  for (TVELNamedObject* object : list) {
    const auto* s = static_cast<const TVELSequence*>(object);
    out["sequence " + s->GetQualifiedName()] = "increment " + std::to_string(s->Increment) + " start " +
                                               std::to_string(s->Seed) + " min " + s->MinValue + " max " +
                                               s->MaxValue + " cycle " + s->Cycle + Commented(*s);
  }
  list.Clear();
  model.GetDomains(list);
  for (TVELNamedObject* object : list) {
    const auto* d = static_cast<const TVELDomain*>(object);
    std::string text = d->DataType->DataType;
    if (d->DataType->Length != "0") text += "(" + d->DataType->Length + ")";
    if (!d->DataType->Items.empty()) text += "\n  labels " + d->DataType->Items;
    if (!d->GetDefaultValue().empty()) text += "\n  default " + d->GetDefaultValue();
    if (!d->GetCheckConstraint().empty()) text += "\n  check " + Code(d->GetCheckConstraint());
    out["domain " + d->GetQualifiedName()] = text + Commented(*d);
  }
  return out;
}

std::vector<TObjectDifference> CompareDescriptions(const std::map<std::string, std::string>& a,
                                                   const std::map<std::string, std::string>& b) {
  std::vector<TObjectDifference> out;
  for (const auto& [key, text] : a) {
    const auto found = b.find(key);
    if (found == b.end())
      out.push_back({key, "missing after the round trip"});
    else if (found->second != text)
      out.push_back({key, "A: " + text + "\n    B: " + found->second});
  }
  for (const auto& [key, text] : b)
    if (!a.contains(key)) out.push_back({key, "added by the round trip"});
  return out;
}
