#include "compare/zDDMerger.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zPropagationSwitch.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

using TStatus = TVELDifferenceStatus;

// What a replaced object keeps of its own when model properties are kept.
struct TKeptProperties {
  std::string ToDo;
  TVELSettingsList ExtraProps;
  std::string Note;
  TStringList Labels;
  bool HasNote = false;

  void Take(const TVELNamedObject& object) {
    ToDo = object.ToDo;
    ExtraProps.Assign(object.ExtraProps);
    Labels = object.Labels;
    if (const auto* database = dynamic_cast<const TVELDatabaseObject*>(&object)) {
      Note = database->Note;
      HasNote = true;
    }
  }
  void Give(TVELNamedObject& object, bool labels) const {
    object.ToDo = ToDo;
    object.ExtraProps.Assign(ExtraProps);
    if (labels) object.Labels = Labels;
    if (auto* database = dynamic_cast<TVELDatabaseObject*>(&object); database != nullptr && HasNote)
      database->Note = Note;
  }
};

void KeepPropertiesOf(const TVELNamedObject& from, TVELNamedObject& to) {
  TKeptProperties kept;
  kept.Take(from);
  kept.Give(to, true);
}

int32_t ChildEntityID(const TVELRelationship& relationship) {
  const TVELEntity* child = relationship.GetChildEntity();
  return child != nullptr ? static_cast<int32_t>(child->ID) : static_cast<int32_t>(relationship.ChildObjectID);
}

std::vector<int32_t> RelationshipIDs(const TVELDataDictionary& model) {
  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  std::vector<int32_t> ids;
  for (const TVELNamedObject* relationship : relationships) ids.push_back(relationship->ID);
  return ids;
}

}  // namespace

int MergePriority(TVELObjectType type, TVELDifferenceStatus status) {
  const int column = status == TStatus::RightOnly ? 0 : status == TStatus::Changed ? 1 : status == TStatus::LeftOnly ? 2 : -1;
  if (column < 0) return 100;
  static const struct {
    TVELObjectType type;
    int priorities[3];
  } table[] = {
      {TVELObjectType::Domain, {1, 2, 25}},     {TVELObjectType::Sequence, {3, 4, 24}},
      {TVELObjectType::Entity, {5, 6, 23}},     {TVELObjectType::Procedure, {9, 10, 21}},
      {TVELObjectType::View, {11, 12, 20}},
  };
  for (const auto& row : table)
    if (row.type == type) return row.priorities[column];
  return 100;
}

TVELDDMerger::TVELDDMerger() : targetCopy_(std::make_unique<TVELDataDictionary>()) {}
TVELDDMerger::~TVELDDMerger() = default;

void TVELDDMerger::CollectChosen() {
  chosen_.clear();
  if (Differences == nullptr) return;
  for (TVELDifference* difference : Differences->Items<TVELDifference>()) {
    if (difference->Selected && difference->Status != TStatus::Unchanged &&
        difference->ObjectType != TVELObjectType::Relationship)
      chosen_.push_back(difference);
  }
  // Equal priorities keep the list order.
  std::stable_sort(chosen_.begin(), chosen_.end(), [](const TVELDifference* a, const TVELDifference* b) {
    return MergePriority(a->ObjectType, a->Status) < MergePriority(b->ObjectType, b->Status);
  });
}

void TVELDDMerger::ApplyDifferences(TVELDifferences& differences) {
  Differences = &differences;
  CollectChosen();
  if (Target == nullptr || Source == nullptr) return;
  targetCopy_->Clear();
  targetCopy_->Assign(*Target);
  {
    TPropagationSwitch propagation(*Target);
    for (const TVELDifference* difference : chosen_) ApplyDifference(*difference);
    if (!SkipRelationships) MergeRelationships();
  }
  const int32_t oldLastID = Target->LastID;
  Target->RecalcLastID();
  if (Target->LastID < oldLastID) Target->LastID = oldLastID;
  for (int i = 0; i < SchemaRenames.Count(); ++i) {
    Target->RenameSchema(SchemaRenames.Rights()[i], SchemaRenames.Lefts()[i]);
    Target->RenameSchemaInCode(SchemaRenames.Rights()[i], SchemaRenames.Lefts()[i]);
  }
}

TVELNamedObject* TVELDDMerger::TargetObject(const TVELDifference& difference) const {
  return Target->FindByID(difference.ObjectID);
}

TVELNamedObject* TVELDDMerger::SourceObject(const TVELDifference& difference) const {
  return Source->FindByID(difference.ObjectID);
}

void TVELDDMerger::LabelObject(TVELNamedObject* object, TVELDifferenceStatus status) const {
  if (object == nullptr) return;
  const std::string* label = status == TStatus::RightOnly ? &NewObjectsLabel
                             : status == TStatus::Changed ? &ChangedObjectsLabel
                                                          : nullptr;
  if (label != nullptr && !IsBlankText(*label)) object->AddLabel(*label);
}

void TVELDDMerger::ApplyDifference(const TVELDifference& difference) {
  switch (difference.ObjectType) {
    case TVELObjectType::Entity: MergeEntityDifference(difference); break;
    case TVELObjectType::Domain: MergeDomainDifference(difference); break;
    case TVELObjectType::SubCategory:
    case TVELObjectType::Sequence: MergePlainDifference(difference, true, true, false); break;
    case TVELObjectType::TextArea:
    case TVELObjectType::Groupbox: MergePlainDifference(difference, false, true, false); break;
    case TVELObjectType::Stamp: MergePlainDifference(difference, false, false, false); break;
    // Rules merge as the other code objects do: a rule ticked for update
    // would otherwise be reported merged while nothing changed.
    case TVELObjectType::Procedure:
    case TVELObjectType::View:
    case TVELObjectType::Rule: MergePlainDifference(difference, true, true, true); break;
    default: break;
  }
  if (difference.Status == TStatus::Changed) LabelObject(TargetObject(difference), TStatus::Changed);
}

void TVELDDMerger::MergePlainDifference(const TVELDifference& difference, bool label, bool keepLabels, bool code) {
  switch (difference.Status) {
    case TStatus::LeftOnly: Target->DeleteByID(difference.ObjectID); break;
    case TStatus::RightOnly:
      if (const TVELNamedObject* source = SourceObject(difference)) {
        TVELNamedObject* copy = Target->AddCopy(*source);
        if (label) LabelObject(copy, TStatus::RightOnly);
      }
      break;
    case TStatus::Changed: {
      TVELNamedObject* target = TargetObject(difference);
      const TVELNamedObject* source = SourceObject(difference);
      if (target == nullptr || source == nullptr) break;
      TKeptProperties kept;
      kept.Take(*target);
      auto* targetCode = code ? dynamic_cast<TVELCodeObject*>(target) : nullptr;
      const auto* sourceCode = code ? dynamic_cast<const TVELCodeObject*>(source) : nullptr;
      std::optional<std::string> newCode;
      if (KeepPreservedSections && targetCode != nullptr && sourceCode != nullptr)
        newCode = AppendPreservedSection(targetCode->Code, sourceCode->Code);
      target->AssignFrom(source, false);
      if (newCode) targetCode->Code = *newCode;
      if (KeepModelProperties) kept.Give(*target, keepLabels);
      break;
    }
    default: break;
  }
}

void TVELDDMerger::MergeDomainDifference(const TVELDifference& difference) {
  if (difference.Status != TStatus::LeftOnly) {
    MergePlainDifference(difference, true, true, false);
    return;
  }
  if (KeepDomains) return;
  TVELNamedObject* domain = TargetObject(difference);
  if (domain == nullptr) return;
  TVELObjectRefs attributes;
  CollectAttributesOfDomain(domain->ID, *Target, attributes);
  for (TVELAttribute* attribute : attributes.Items<TVELAttribute>()) attribute->SetDomainID(-1);
  Target->DeleteObject(domain);
}

void TVELDDMerger::MergeEntityDifference(const TVELDifference& difference) {
  if (difference.Status != TStatus::Changed) {
    MergePlainDifference(difference, true, true, false);
    return;
  }
  auto* target = dynamic_cast<TVELEntity*>(TargetObject(difference));
  const auto* source = dynamic_cast<const TVELEntity*>(SourceObject(difference));
  if (target == nullptr || source == nullptr) return;
  TKeptProperties kept;
  kept.Take(*target);
  const std::string abbreviation = target->Abbreviation;
  const std::string beginScript = target->BeginTableScript;
  const std::string endScript = target->EndTableScript;
  MergeEntity(*source, *target);
  if (!KeepModelProperties) return;
  kept.Give(*target, true);
  target->SetAbbreviation(abbreviation);
  target->BeginTableScript = beginScript;
  target->EndTableScript = endScript;
}

void TVELDDMerger::MergeEntity(const TVELEntity& source, TVELEntity& target) {
  const auto* old = dynamic_cast<const TVELEntity*>(targetCopy_->FindByID(target.ID));
  std::vector<int32_t> attributeIDs;
  std::vector<int32_t> domainIDs;
  for (const TVELAttribute* attribute : target.Attributes) {
    attributeIDs.push_back(attribute->ID);
    domainIDs.push_back(attribute->GetDomainID());
  }
  target.TableConstraints.FreeAll();
  target.Triggers.FreeAll();
  target.Indexes.FreeAll();
  target.Attributes.FreeAll();
  target.AssignFrom(&source, false);
  if (old == nullptr) return;

  auto inline_ = [](const std::string& oldValue, const std::string& newValue) {
    return AppendPreservedSectionInline(oldValue, newValue);
  };
  for (const TVELAttribute* was : old->Attributes) {
    auto* now = target.Attributes.FindByIDAs<TVELAttribute>(was->ID);
    if (now == nullptr) continue;
    if (KeepPreservedSections) {
      now->SetCheckConstraint(inline_(was->GetCheckConstraint(), now->GetCheckConstraint()));
      now->DataType->SetCharacterSet(inline_(was->DataType->CharacterSet, now->DataType->CharacterSet));
      now->Collate = inline_(was->Collate, now->Collate);
      now->SetDefaultValue(inline_(was->GetDefaultValue(), now->GetDefaultValue()));
      now->SetAttributeOptions(inline_(was->GetAttributeOptions(), now->GetAttributeOptions()));
      now->NotNullConstraint->Options = inline_(was->NotNullConstraint->Options, now->NotNullConstraint->Options);
      now->DefaultConstraint->Options = inline_(was->DefaultConstraint->Options, now->DefaultConstraint->Options);
      now->CheckConstraint->Options = inline_(was->CheckConstraint->Options, now->CheckConstraint->Options);
    }
    if (KeepModelProperties) KeepPropertiesOf(*was, *now);
    if (KeepDomains && now->GetDomainID() <= 0) {
      const auto at = std::find(attributeIDs.begin(), attributeIDs.end(), static_cast<int32_t>(now->ID));
      if (at == attributeIDs.end()) continue;
      const int32_t domainID = domainIDs[at - attributeIDs.begin()];
      if (domainID <= 0) continue;
      const auto* domain = dynamic_cast<const TVELDomain*>(Target->FindByID(domainID));
      if (domain != nullptr && SameText(domain->DataType->GetPhysicalText(), now->GetScriptDataType()))
        now->SetDomainID(domainID);
    }
  }
  for (const TVELTrigger* was : old->Triggers) {
    auto* now = target.Triggers.FindByIDAs<TVELTrigger>(was->ID);
    if (now == nullptr) continue;
    if (KeepPreservedSections) now->Code = AppendPreservedSection(was->Code, now->Code);
    if (KeepModelProperties) KeepPropertiesOf(*was, *now);
  }
  for (const TVELConstraint* was : old->TableConstraints) {
    auto* now = target.TableConstraints.FindByIDAs<TVELConstraint>(was->ID);
    if (now == nullptr) continue;
    if (KeepPreservedSections) now->Options = inline_(was->Options, now->Options);
    if (KeepModelProperties) KeepPropertiesOf(*was, *now);
  }
  for (const TVELIndex* was : old->Indexes) {
    auto* now = target.Indexes.FindByIDAs<TVELIndex>(was->ID);
    if (now == nullptr) continue;
    if (KeepPreservedSections) now->IndexOptions = inline_(was->IndexOptions, now->IndexOptions);
    if (KeepModelProperties) KeepPropertiesOf(*was, *now);
  }
}

bool TVELDDMerger::ChildEntitySelected(int32_t childEntityID) const {
  if (Differences == nullptr) return false;
  const TVELDifference* difference = FindDifferenceByObjectID(*Differences, childEntityID);
  return difference != nullptr && difference->Selected;
}

void TVELDDMerger::MergeRelationships() {
  for (int32_t id : RelationshipIDs(*Target)) {
    if (Source->FindByID(id) != nullptr) continue;
    auto* relationship = dynamic_cast<TVELRelationship*>(Target->FindByID(id));
    if (relationship != nullptr && ChildEntitySelected(ChildEntityID(*relationship))) Target->DeleteObject(relationship);
  }
  for (int32_t id : RelationshipIDs(*Target)) {
    const auto* source = dynamic_cast<const TVELRelationship*>(Source->FindByID(id));
    auto* target = dynamic_cast<TVELRelationship*>(Target->FindByID(id));
    if (source == nullptr || target == nullptr || !ChildEntitySelected(ChildEntityID(*source))) continue;
    target->Pairs.FreeAll();
    target->AssignFrom(source, false);
  }
  for (int32_t id : RelationshipIDs(*Source)) {
    const auto* source = dynamic_cast<const TVELRelationship*>(Source->FindByID(id));
    if (source == nullptr || !ChildEntitySelected(ChildEntityID(*source)) || Target->FindByID(id) != nullptr) continue;
    const TVELEntity* child = source->GetChildEntity();
    const TVELEntity* parent = source->GetParentEntity();
    if (child == nullptr || parent == nullptr || Target->FindByID(child->ID) == nullptr ||
        Target->FindByID(parent->ID) == nullptr)
      continue;
    Target->AddCopy(*source);
  }
}
