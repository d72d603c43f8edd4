#include "model/zDataDictionary.h"

#include <algorithm>
#include <vector>

#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"

TVELDataDictionary::TVELDataDictionary()
    : DatabaseSettings(std::make_unique<TVELDatabaseSettings>()), DataTypes(std::make_unique<TSLDatatypes>()) {}

TVELDataDictionary::~TVELDataDictionary() {
  // The target objects go first, then the objects from the last to the first:
  // an object freed later may still ask for its target while it goes.
  DatabaseSettings.reset();
  DataTypes.reset();
  FreeAll();
}

void TVELDataDictionary::SetTargetDBMS(std::string_view id) {
  DatabaseSettings->DBID = std::string(id);
  if (!id.empty()) DatabaseSettings->LoadDefinition();
  DataTypes->LoadForTarget(id);
}

std::string TVELDataDictionary::GetTargetDBMSId() const { return DatabaseSettings->DBID; }

void TVELDataDictionary::DoListChange(TVELNamedObject* object) {
  TVELDatabaseObjectsList::DoListChange(object);
  auto* rel = dynamic_cast<TVELRelationship*>(object);
  if (Preparing || rel == nullptr) return;
  rel->OnPairChange = [this](TVELNamedObject* changed) {
    if (OnRelationshipChange) OnRelationshipChange(changed);
  };
  rel->DeleteAllPairs();
  rel->OnPairChange = nullptr;
}

void TVELDataDictionary::RepairRelationships() {
  for (int i = Count() - 1; i >= 0; --i) {
    auto* rel = dynamic_cast<TVELRelationship*>(GetObject(i));
    if (rel == nullptr) continue;
    if (rel->GetChildEntity() == nullptr || rel->GetParentEntity() == nullptr)
      DeleteObject(rel);
    else
      rel->FKAttributeDeleted = false;
  }

  // A key change reaches a grandchild only in a later pass: the child's new
  // key attribute joins the child's key-change list, which its own
  // relationships read when their turn comes.
  std::vector<TVELEntity*> changed;
  bool changing = true;
  while (changing) {
    changing = false;
    for (int i = 0; i < Count() && !changing; ++i) {
      auto* rel = dynamic_cast<TVELRelationship*>(GetObject(i));
      if (rel == nullptr) continue;
      rel->OnRelationshipChange = [this](TVELNamedObject* about) {
        if (OnRelationshipChange) OnRelationshipChange(about);
      };
      changing = rel->SynchronizeKeys(changed);
      rel->OnRelationshipChange = nullptr;
    }
  }

  for (TVELNamedObject* object : *this)
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) entity->KeyChanges.clear();
  for (TVELEntity* entity : changed) entity->DoChange();
}

void TVELDataDictionary::RefreshRelationships() {
  for (TVELNamedObject* object : *this)
    if (auto* rel = dynamic_cast<TVELRelationship*>(object)) rel->ApplyMandatoryParent();
  RepairRelationships();
}

void TVELDataDictionary::GetAllAttributes(TVELNamedObjectsList& result) const {
  for (const TVELNamedObject* object : *this)
    if (const auto* entity = dynamic_cast<const TVELEntity*>(object))
      for (TVELNamedObject* attribute : entity->Attributes) result.Add(attribute);
}
