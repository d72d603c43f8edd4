// The part of the relationship that keeps the child's foreign-key attributes
// in step with the parent's primary key.
#include <algorithm>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zNameTemplates.h"
#include "model/zRelationship.h"
#include "targets/zSLDatatypes.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

template <class T>
bool Contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Null entities and entities already listed are skipped, so the list keeps first-seen order and a
// caller may report the same child several times in one pass.
void Collect(std::vector<TVELEntity*>& changed, TVELEntity* entity) {
  if (entity != nullptr && !Contains(changed, entity)) changed.push_back(entity);
}

// SynchronizeKeys reads the KeyChanges of a relationship's parent. Recording a change on the child
// here is therefore what lets relationships further down, where this child is the parent, react to
// it on their own turn.
void AppendKeyChange(TVELEntity& entity, TVELAttribute* attribute) {
  if (!Contains(entity.KeyChanges, attribute)) entity.KeyChanges.push_back(attribute);
}

// The settings of the container that holds the relationship; outside one,
// the application's.
const TVELRelationshipSettings& SettingsOf(const TVELRelationship& relationship) {
  // Only the direct owner is tested; a relationship held by some other kind of list gets the
  // application's settings even if a dictionary stands further up.
  if (const auto* model = dynamic_cast<const TVELDataDictionary*>(relationship.Owner))
    return model->RelationshipSettings();
  return AppContext().Relationships;
}

}  // namespace

// The null test keeps two unresolved ends from counting as the same entity.
bool TVELRelationship::IsSelfReference() const {
  const TVELEntity* parent = GetParentEntity();
  return parent != nullptr && parent == GetChildEntity();
}

// A column in the child's own key stays whatever the settings say. A column shared by two
// relationships that reference different parent attributes gives a count of 2 and stays as well;
// once one of the pairs has gone, the count is 1 and the column may go with the last pair.
bool TVELRelationship::IsFKAttributeDeletable(const TVELAttribute* attribute) const {
  if (attribute == nullptr || !SettingsOf(*this).FKPropagateOnDelete || attribute->IsPrimaryKey())
    return false;
  std::vector<TVELAttribute*> referenced;
  attribute->GetReferencedAttributes(referenced);
  return referenced.size() <= 1;
}

bool TVELRelationship::IsPairFKAttributeDeletable(const TVELPair* pair) const {
  return pair != nullptr && IsFKAttributeDeletable(GetChildAttribute(pair->ForeignKeyID));
}

// The attribute is judged and removed while the pair still exists, because the pair supplies its
// identifier and is itself one of the references counted. The listener hears of the child before
// the column goes. The pair is freed on return, so callers must not touch it afterwards.
bool TVELRelationship::DeletePair(TVELPair* pair) {
  bool deleted = false;
  TVELAttribute* attribute = GetChildAttribute(pair->ForeignKeyID);
  if (attribute != nullptr && IsFKAttributeDeletable(attribute)) {
    TVELEntity* child = GetChildEntity();
    if (OnPairChange) OnPairChange(child);
    child->Attributes.DeleteObject(attribute);
    deleted = true;
  }
  Pairs.DeleteObject(pair);
  Pairs.Pack();
  DoChange();
  return deleted;
}

void TVELRelationship::DeleteAllPairs() {
  // Walks from the end because DeletePair shortens the list; the lower indexes still to come stay
  // valid.
  for (int i = PairCount() - 1; i >= 0; --i) DeletePair(GetPair(i));
}

std::string TVELRelationship::MakeFKAttributeName(const TVELAttribute* keyAttribute) const {
  // The relationship's placeholders (its ends, their names and
  // abbreviations) first, then the key column's own name.
  std::string name = ExpandNameTemplate(this, SettingsOf(*this).FKAttributeNameTemplate);
  // With a template of "fk_%column%" and a key column "id" the name becomes "fk_id"; if the child
  // already has that name, the list supplies a unique one instead.
  name = ReplaceAllIgnoringCase(name, "%columnname%", keyAttribute->GetName());
  name = ReplaceAllIgnoringCase(name, "%column%", keyAttribute->GetName());
  const TVELEntity* child = GetChildEntity();
  if (child != nullptr && child->Attributes.NameExists(name)) name = child->Attributes.GetUniqueName(name, true, nullptr);
  return name;
}

// Pairs the key attribute with a child column, either an existing one or a new one. A null result
// means that no pair was added either.
TVELAttribute* TVELRelationship::CreateFKAttribute(TVELAttribute* keyAttribute) {
  const TVELRelationshipSettings& settings = SettingsOf(*this);
  TVELEntity* child = GetChildEntity();
  if (!settings.AutoCreateFK || child == nullptr || keyAttribute == nullptr) return nullptr;
  TVELAttribute* attribute = nullptr;
  // With setting 0 a child column of the same name is adopted and keeps its own data type, since
  // the type is copied only to a new column. In a self reference this search would find the key
  // attribute itself and pair it with itself, so it is skipped there.
  if (settings.NameConflictResolution == 0 && !IsSelfReference())
    attribute = dynamic_cast<TVELAttribute*>(child->Attributes.FindByName(keyAttribute->GetName()));
  if (attribute == nullptr) {
    attribute = child->AddChild<TVELAttribute>(true);
    attribute->SetName(MakeFKAttributeName(keyAttribute));
    CopyKeyDataType(keyAttribute, attribute);
  }
  AddPair(keyAttribute->ID, attribute->ID);
  if (MandatoryParent) attribute->SetNotNull(true);
  // Within one entity every repair pass would otherwise key another copy of
  // the attribute and the repair would never end.
  if (RelationshipType != TVELRelationshipType::NonIdentifying && !IsSelfReference()) {
    if (!attribute->IsPrimaryKey()) attribute->SetPrimaryKey(true);
    AppendKeyChange(*child, attribute);
  }
  return attribute;
}

bool TVELRelationship::CopyKeyDataType(const TVELAttribute* keyAttribute, TVELAttribute* fkAttribute) {
  TVELDataType& target = *fkAttribute->DataType;
  // A key on a domain is judged by the domain's type; the foreign key takes
  // the type itself, never the domain.
  const TVELDomain* domain = keyAttribute->GetDomain();
  const TVELDataType& source = domain ? *domain->DataType : *keyAttribute->DataType;
  // Taken before the domain is cleared, so that a difference caused by losing the domain also
  // counts as a change.
  const std::string before = fkAttribute->GetScriptDataType();
  if (domain != nullptr) fkAttribute->DomainID = -1;
  const TSLDatatypes* list = target.GetDataTypes();
  TDefRec record;
  const bool known = list != nullptr && source.GetTypeDefinition(record);
  // A foreign key stores numbers generated for the parent and must not generate its own. If the
  // record names INTEGER as FKPhysName and the target's list knows that name, the column becomes
  // INTEGER with default settings; otherwise the source type is copied.
  if (known && record.IsAutoNumber) {
    if (!record.FKPhysName.empty() && list->IndexOfNameOrSynonym(record.FKPhysName) >= 0) {
      target.SetDataType(record.FKPhysName);
      target.ResetToDefaults();
    } else {
      target.AssignFrom(&source, false);
      target.DoChange();
    }
  } else {
    target.AssignFrom(keyAttribute->DataType.get(), false);
    // The copy brings the key's own numbering flag along, so it is switched off again for the
    // foreign key.
    target.AutoNumber = false;
    target.DoChange();
  }
  return fkAttribute->GetScriptDataType() != before;
}

void TVELRelationship::CreateMissingFKAttributes() {
  // Must come before the loop: CreateFKAttribute reads the flag to decide whether a new column is
  // made not null.
  if (RelationshipType != TVELRelationshipType::NonIdentifying) MandatoryParent = true;
  if (TVELEntity* parent = GetParentEntity()) {
    std::vector<TVELAttribute*> key;
    // The key is copied into a separate vector first, so columns added to the same entity by a
    // self reference do not disturb the loop. Key attributes that already have a pair are passed
    // over, which makes repeated calls harmless to them.
    parent->GetPKAttributes(key);
    for (TVELAttribute* attribute : key)
      if (FindPairByKeyID(attribute->ID) == nullptr) CreateFKAttribute(attribute);
  }
  DoChange();
}

// Checks both directions: no pair may point outside the parent's key, and the whole parent key
// must arrive in the child's key. With parent key (a, b) paired to x and y, where x is in the
// child's key and y is not, the answer is false. A parent with neither key nor pairs passes both
// loops, so the mandatory flag decides.
bool TVELRelationship::IsIdentifying() const {
  const TVELEntity* parent = GetParentEntity();
  const TVELEntity* child = GetChildEntity();
  if (parent == nullptr || child == nullptr || parent == child || !MandatoryParent) return false;
  for (int i = 0; i < PairCount(); ++i) {
    const TVELAttribute* key = GetParentAttribute(GetPair(i)->KeyID);
    if (key == nullptr || !key->IsPrimaryKey()) return false;
  }
  std::vector<TVELAttribute*> parentKey;
  parent->GetPKAttributes(parentKey);
  for (const TVELAttribute* key : parentKey) {
    bool paired = false;
    for (int i = 0; i < PairCount() && !paired; ++i) {
      // The search goes on past a pair whose column is outside the child's key, so one qualifying
      // pair among several for the same key attribute is enough.
      if (GetPair(i)->KeyID != key->ID) continue;
      const TVELAttribute* foreignKey = GetChildAttribute(GetPair(i)->ForeignKeyID);
      paired = foreignKey != nullptr && foreignKey->IsPrimaryKey();
    }
    if (!paired) return false;
  }
  return true;
}

// Removes pairs whose key attribute has gone or has left the parent's key; through DeletePair the
// child's column may go too.
void TVELRelationship::RemovePairsOutsideParentKey() {
  for (int i = PairCount() - 1; i >= 0; --i) {
    const TVELAttribute* key = GetParentAttribute(GetPair(i)->KeyID);
    if (key == nullptr || !key->IsPrimaryKey()) DeletePair(GetPair(i));
  }
}

// Stale pairs go first, because a single pair outside the parent's key would keep IsIdentifying
// false. For the same reason the mandatory flag is set at the end.
void TVELRelationship::MakeIdentifying() {
  TVELEntity* parent = GetParentEntity();
  TVELEntity* child = GetChildEntity();
  if (parent == nullptr || child == nullptr || parent == child) return;
  RemovePairsOutsideParentKey();
  std::vector<TVELAttribute*> parentKey;
  parent->GetPKAttributes(parentKey);
  for (TVELAttribute* key : parentKey) {
    TVELAttribute* foreignKey = nullptr;
    if (const TVELPair* pair = FindPairByKeyID(key->ID))
      foreignKey = GetChildAttribute(pair->ForeignKeyID);
    else
      foreignKey = CreateFKAttribute(key);
    // Null when column creation is switched off or when an existing pair points to a missing
    // column; that key attribute is then left without a keyed column.
    if (foreignKey == nullptr) continue;
    if (!foreignKey->IsPrimaryKey()) foreignKey->SetPrimaryKey(true);
    AppendKeyChange(*child, foreignKey);
  }
  MandatoryParent = true;
  DoChange();
}

void TVELRelationship::MakeNonIdentifying() {
  RemovePairsOutsideParentKey();
  TVELEntity* parent = GetParentEntity();
  TVELEntity* child = GetChildEntity();
  if (parent != nullptr && child != nullptr) {
    std::vector<TVELAttribute*> parentKey;
    parent->GetPKAttributes(parentKey);
    for (TVELAttribute* key : parentKey) {
      if (const TVELPair* pair = FindPairByKeyID(key->ID)) {
        TVELAttribute* foreignKey = GetChildAttribute(pair->ForeignKeyID);
        // Columns already outside the child's key are not recorded, so relationships below see no
        // change where none happened.
        if (foreignKey == nullptr || !foreignKey->IsPrimaryKey()) continue;
        foreignKey->SetPrimaryKey(false);
        AppendKeyChange(*child, foreignKey);
      } else if (TVELAttribute* foreignKey = CreateFKAttribute(key)) {
        // CreateFKAttribute keys the column while RelationshipType still says otherwise, and an
        // adopted column may have been in the key before; both cases are undone here.
        if (foreignKey->IsPrimaryKey()) foreignKey->SetPrimaryKey(false);
        AppendKeyChange(*child, foreignKey);
      }
    }
  }
  DoChange();
}

// Acts only where the stated type and the actual keys disagree; a sub-category relationship
// matches neither branch and is left alone.
void TVELRelationship::ApplyRelationshipType() {
  if (RelationshipType == TVELRelationshipType::Identifying && !IsIdentifying())
    MakeIdentifying();
  else if (RelationshipType == TVELRelationshipType::NonIdentifying && IsIdentifying())
    MakeNonIdentifying();
}

// Works in one direction: clearing the flag does not make columns nullable again, and self
// references are left as they are.
void TVELRelationship::ApplyMandatoryParent() {
  const TVELEntity* parent = GetParentEntity();
  if (!MandatoryParent || parent == nullptr || parent == GetChildEntity()) return;
  std::vector<TVELAttribute*> foreignKeys;
  GetFKAttributes(foreignKeys);
  for (TVELAttribute* attribute : foreignKeys) attribute->SetNotNull(true);
  DoChange();
}

void TVELRelationship::DoRelationshipChange(TVELNamedObject* object) {
  if (OnRelationshipChange) OnRelationshipChange(object);
}

// Call this before DeletePair, since it asks whether the column would go with the pair. Nothing is
// fired when the pair alone would disappear.
void TVELRelationship::NotifyPairChange(TVELPair* pair) {
  if (!OnRelationshipChange || !IsPairFKAttributeDeletable(pair)) return;
  OnRelationshipChange(this);
  if (TVELEntity* child = GetChildEntity()) OnRelationshipChange(child);
  if (TVELEntity* parent = GetParentEntity()) OnRelationshipChange(parent);
}

// Works in a fixed order: drop pairs whose ends are gone, drop pairs whose attribute left the
// parent's key, add pairs for attributes that joined it, then derive type and mandatory flag from
// the result. The entities' KeyChanges drive the middle steps and are not cleared here.
bool TVELRelationship::SynchronizeKeys(std::vector<TVELEntity*>& changed, bool keepStatedType) {
  TVELEntity* parent = GetParentEntity();
  TVELEntity* child = GetChildEntity();
  if (parent == nullptr || child == nullptr) return false;
  bool result = false;

  for (int i = PairCount() - 1; i >= 0; --i) {
    if (GetChildAttribute(GetPair(i)->ForeignKeyID) != nullptr) continue;
    Collect(changed, child);
    Collect(changed, parent);
    DoRelationshipChange(this);
    // Goes straight to the list instead of through DeletePair, as there is no column left to
    // remove.
    Pairs.DeleteObject(GetPair(i));
    FKAttributeDeleted = true;
    result = true;
  }
  for (int i = PairCount() - 1; i >= 0; --i) {
    if (GetParentAttribute(GetPair(i)->KeyID) != nullptr) continue;
    NotifyPairChange(GetPair(i));
    if (DeletePair(GetPair(i))) {
      Collect(changed, child);
      Collect(changed, parent);
    }
    result = true;
  }
  // A copy: deleting a foreign-key attribute of a self reference edits the
  // list being walked.
  const std::vector<TVELAttribute*> keyChanges = parent->KeyChanges;
  for (TVELAttribute* attribute : keyChanges) {
    // The live list is checked before the attribute is touched, because an earlier deletion in
    // this loop may have freed it; until then only the pointer is compared.
    if (!Contains(parent->KeyChanges, attribute) || attribute->IsPrimaryKey()) continue;
    TVELPair* pair = FindPairByKeyID(attribute->ID);
    if (pair == nullptr) continue;
    NotifyPairChange(pair);
    if (DeletePair(pair)) {
      Collect(changed, child);
      Collect(changed, parent);
    }
    result = true;
  }
  // Copied afresh, since the deletions above may have altered the list.
  const std::vector<TVELAttribute*> stillChanged = parent->KeyChanges;
  for (TVELAttribute* attribute : stillChanged) {
    if (!Contains(parent->KeyChanges, attribute)) continue;
    if (!attribute->IsPrimaryKey() || FindPairByKeyID(attribute->ID) != nullptr) continue;
    DoRelationshipChange(this);
    if (SettingsOf(*this).AutoCreateFK) DoRelationshipChange(child);
    CreateFKAttribute(attribute);
    Collect(changed, child);
    result = true;
  }

  // The type depends on the mandatory flag, which a non-identifying
  // relationship takes from its foreign-key columns: a second round settles
  // what the first changed, so that the next synchronisation (the next
  // reading of a saved model among them) finds nothing to change.
  const bool derives = !keepStatedType || result;
  // Take a non-identifying relationship with the flag off, whose columns are not null and carry
  // the whole parent key in the child's key. Round one finds it not identifying because of the
  // flag, then sets the flag; round two finds it identifying.
  for (int round = 0; round < 2; ++round) {
    if (derives && RelationshipType != TVELRelationshipType::SubCategory) {
      const TVELRelationshipType derived =
          IsIdentifying() ? TVELRelationshipType::Identifying : TVELRelationshipType::NonIdentifying;
      if (derived != RelationshipType) {
        DoRelationshipChange(this);
        RelationshipType = derived;
      }
    }
    if (RelationshipType == TVELRelationshipType::NonIdentifying) {
      std::vector<TVELAttribute*> foreignKeys;
      GetFKAttributes(foreignKeys);
      // Without any foreign-key column the parent counts as optional.
      bool mandatory = !foreignKeys.empty();
      for (TVELAttribute* attribute : foreignKeys)
        if (!attribute->IsNotNull()) {
          mandatory = false;
          DoRelationshipChange(this);
        }
      MandatoryParent = mandatory;
    }
  }
  return result;
}

bool TVELRelationship::CreatesIdentifyingCycle() const {
  if (RelationshipType == TVELRelationshipType::NonIdentifying) return false;
  const auto* owner = dynamic_cast<const TVELNamedObjectsList*>(Owner);
  const TVELEntity* parent = GetParentEntity();
  if (owner == nullptr || parent == nullptr) return false;
  SetConnectionsMarked(false, *owner);
  TVELObjectRefs relationships;
  if (const auto* model = dynamic_cast<const TVELNamedObjectsList*>(GetRootOwner(this)))
    model->GetObjectsOfClass<TVELRelationship>(relationships);
  SortObjectsByID(relationships);
  TVELObjectRefs ancestors;
  // Collects upwards from the parent; with identifying links from A to B and from B to A, the walk
  // from A arrives at A again, and that is the cycle.
  CollectIdentifyingParents(relationships, parent, ancestors);
  return ancestors.IndexOf(parent) >= 0;
}
