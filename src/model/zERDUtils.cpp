#include "model/zERDUtils.h"

#include <unordered_set>

#include "model/zAttribute.h"
#include "model/zConnectionLink.h"
#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "model/zRelationship.h"

namespace {

const TVELConnectionLink* AsConnection(const TVELNamedObject* object) {
  return dynamic_cast<const TVELConnectionLink*>(object);
}

// The identifiers that connections of the list name at one end; built once so
// that the scan over the list stays linear in a large model.
std::unordered_set<int32_t> ConnectionEnds(const TVELNamedObjectsList& list, bool parents) {
  std::unordered_set<int32_t> ids;
  for (const TVELNamedObject* object : list)
    if (const TVELConnectionLink* link = AsConnection(object))
      ids.insert(parents ? link->GetParentObjectID() : link->GetChildObjectID());
  return ids;
}

}  // namespace

TVELObject* GetRootOwner(const TVELObject* object) {
  while (const auto* named = dynamic_cast<const TVELNamedObject*>(object)) object = named->Owner;
  return const_cast<TVELObject*>(object);
}

std::string GetLastNamePart(std::string_view text) {
  const std::size_t dot = text.rfind('.');
  return std::string(dot == std::string_view::npos ? text : text.substr(dot + 1));
}

void CollectObjectsWithoutChildConnections(const TVELNamedObjectsList& list, TVELNamedObjectsList& result) {
  const std::unordered_set<int32_t> parents = ConnectionEnds(list, true);
  for (TVELNamedObject* object : list)
    if (object != nullptr && !object->Deleting && object->DeleteWithoutChildConnection && !parents.contains(object->ID))
      result.Add(object);
}

void CollectObjectsWithoutParentConnections(const TVELNamedObjectsList& list, TVELNamedObjectsList& result) {
  const std::unordered_set<int32_t> children = ConnectionEnds(list, false);
  for (TVELNamedObject* object : list)
    if (object != nullptr && !object->Deleting && object->DeleteWithoutParentConnection &&
        !children.contains(object->ID))
      result.Add(object);
}

void CollectObjectsReferringTo(int32_t id, const TVELNamedObjectsList& list, TVELNamedObjectsList& result) {
  for (TVELNamedObject* object : list)
    if (object != nullptr && !object->Deleting && object->AOID == id) result.Add(object);
}

void CollectConnectionsOfObject(int32_t id, const TVELNamedObjectsList& list, TVELNamedObjectsList& result) {
  for (TVELNamedObject* object : list)
    if (const TVELConnectionLink* link = AsConnection(object))
      if (link->GetParentObjectID() == id || link->GetChildObjectID() == id) result.Add(object);
}

void CollectAttributesOfSequence(int32_t sequenceID, const TVELNamedObjectsList& list, TVELNamedObjectsList& result) {
  result.Clear();
  for (const TVELNamedObject* object : list) {
    const auto* entity = dynamic_cast<const TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELNamedObject* child : entity->Attributes)
      if (const auto* attribute = dynamic_cast<const TVELAttribute*>(child);
          attribute != nullptr && attribute->GetSequenceID() == sequenceID)
        result.Add(child);
  }
}

bool IsDomainUsed(int32_t domainID, const TVELNamedObjectsList& list) {
  for (const TVELNamedObject* object : list) {
    const auto* entity = dynamic_cast<const TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (const TVELNamedObject* child : entity->Attributes)
      if (const auto* attribute = dynamic_cast<const TVELAttribute*>(child);
          attribute != nullptr && attribute->DomainID == domainID)
        return true;
  }
  return false;
}

void CollectAttributesOfDomain(int32_t domainID, const TVELNamedObjectsList& list, TVELNamedObjectsList& result) {
  result.Clear();
  for (const TVELNamedObject* object : list) {
    const auto* entity = dynamic_cast<const TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELNamedObject* child : entity->Attributes)
      if (const auto* attribute = dynamic_cast<const TVELAttribute*>(child);
          attribute != nullptr && attribute->GetDomainID() == domainID)
        result.Add(child);
  }
}

namespace {

template <class Matches>
void CollectRelationships(const TVELNamedObjectsList& list, TVELNamedObjectsList& result, Matches matches) {
  for (TVELNamedObject* object : list)
    if (const auto* rel = dynamic_cast<const TVELRelationship*>(object); rel != nullptr && matches(*rel))
      result.Add(object);
}

}  // namespace

void CollectRelationshipsToChild(int32_t id, const TVELNamedObjectsList& list, TVELNamedObjectsList& result) {
  CollectRelationships(list, result, [id](const TVELRelationship& rel) { return rel.ChildObjectID == id; });
}

void CollectRelationshipsFromParent(int32_t id, const TVELNamedObjectsList& list, TVELNamedObjectsList& result) {
  CollectRelationships(list, result, [id](const TVELRelationship& rel) { return rel.ParentObjectID == id; });
}

void SetConnectionsMarked(bool value, const TVELNamedObjectsList& list) {
  for (TVELNamedObject* object : list)
    if (AsConnection(object) != nullptr) object->Marked = value;
}

void CollectIdentifyingParents(const TVELNamedObjectsList& list, const TVELEntity* entity,
                               TVELNamedObjectsList& result) {
  if (entity == nullptr) return;
  TVELNamedObjectsList toChild(TVELListOwnership::Referring);
  CollectRelationshipsToChild(entity->ID, list, toChild);
  for (TVELNamedObject* object : toChild) {
    auto* rel = static_cast<TVELRelationship*>(object);
    if (rel->RelationshipType == TVELRelationshipType::NonIdentifying || rel->Marked) continue;
    rel->Marked = true;
    TVELEntity* parent = rel->GetParentEntity();
    if (parent == nullptr) continue;
    result.Add(parent);
    CollectIdentifyingParents(list, parent, result);
  }
}

void SortObjectsByID(TVELNamedObjectsList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    int smallest = i;
    for (int j = i + 1; j < list.Count(); ++j)
      if (list.GetObject(j)->ID <= list.GetObject(smallest)->ID) smallest = j;
    if (smallest != i) list.Exchange(i, smallest);
  }
}
