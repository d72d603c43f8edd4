#include "model/zERDUtils.h"

#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "elements/zFilterUtils.h"
#include "model/zAttribute.h"
#include "model/zConnection.h"
#include "model/zConnectionLink.h"
#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

const TVELConnectionLink* AsConnection(const TVELNamedObject* object) {
  return object->AsConnectionLink();
}

// The identifiers that connections of the list name at one end; built once so
// that the scan over the list stays linear in a large model.
std::unordered_set<int32_t> ConnectionEnds(const TVELNamedObjectsBase& list, bool parents) {
  std::unordered_set<int32_t> ids;
  for (const TVELNamedObject* object : list)
    if (const TVELConnectionLink* link = AsConnection(object))
      ids.insert(parents ? link->GetParentObjectID() : link->GetChildObjectID());
  return ids;
}

// The owning list behind a list, whose index answers the searches below.
const TVELNamedObjectsList* Indexed(const TVELNamedObjectsBase& list) {
  return dynamic_cast<const TVELNamedObjectsList*>(&list);
}

}  // namespace

TVELObject* GetRootOwner(const TVELObject* object) {
  while (object != nullptr) {
    const TVELNamedObject* named = object->AsNamedObject();
    if (named == nullptr) break;
    object = named->Owner;
  }
  return const_cast<TVELObject*>(object);
}

std::string GetLastNamePart(std::string_view text) {
  const std::size_t dot = text.rfind('.');
  return std::string(dot == std::string_view::npos ? text : text.substr(dot + 1));
}

void SplitQualifiedName(std::string_view text, std::string& first, std::string& second, std::string& name,
                        bool stripQuotes, bool twoPart) {
  first.clear();
  second.clear();
  name.clear();
  const std::string source = stripQuotes ? StripQuoteChars(text) : std::string(text);
  TStringList fields;
  SplitFields(fields, source, ".");
  if (fields.empty()) {
    name = source;
    return;
  }
  const std::size_t n = fields.size();
  name = fields[n - 1];
  if (twoPart) {
    if (n >= 2) first = fields[n - 2];
    return;
  }
  if (n >= 2) second = fields[n - 2];
  if (n >= 3) first = fields[n - 3];
}

namespace {

const std::array<const char*, 14> kPaperSizeNames = {
    "LETTER", "LEGAL", "EXECUTIVE", "A3", "A4", "A5", "STATEMENT",
    "10x14",  "11x17", "NOTE",      "A2", "A1", "A0", "Custom"};
constexpr int kDefaultPaperSize = 4;

}  // namespace

bool IsLandscape(std::string_view text) { return SameText(text, "LANDSCAPE"); }

std::string OrientationToText(int orientation) { return orientation == 1 ? "LANDSCAPE" : "PORTRAIT"; }

int PaperSizeFromName(std::string_view text) {
  for (std::size_t i = 0; i < kPaperSizeNames.size(); ++i)
    if (SameText(kPaperSizeNames[i], text)) return static_cast<int>(i);
  return kDefaultPaperSize;
}

std::string PaperSizeName(int index) {
  if (index < 0 || index >= static_cast<int>(kPaperSizeNames.size())) index = kDefaultPaperSize;
  return kPaperSizeNames[static_cast<std::size_t>(index)];
}

void CollectObjectsWithoutChildConnections(const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  if (const TVELNamedObjectsList* indexed = Indexed(list)) return indexed->CollectWithoutConnections(true, result);
  const std::unordered_set<int32_t> parents = ConnectionEnds(list, true);
  for (TVELNamedObject* object : list)
    if (object != nullptr && !object->Deleting && object->DeleteWithoutChildConnection && !parents.contains(object->ID))
      result.Add(object);
}

void CollectObjectsWithoutParentConnections(const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  if (const TVELNamedObjectsList* indexed = Indexed(list)) return indexed->CollectWithoutConnections(false, result);
  const std::unordered_set<int32_t> children = ConnectionEnds(list, false);
  for (TVELNamedObject* object : list)
    if (object != nullptr && !object->Deleting && object->DeleteWithoutParentConnection &&
        !children.contains(object->ID))
      result.Add(object);
}

void CollectObjectsReferringTo(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  if (const TVELNamedObjectsList* indexed = Indexed(list)) return indexed->CollectReferringTo(id, result);
  for (TVELNamedObject* object : list)
    if (object != nullptr && !object->Deleting && object->AOID == id) result.Add(object);
}

void CollectConnectionsOfObject(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  if (const TVELNamedObjectsList* indexed = Indexed(list)) return indexed->CollectConnectionsOf(id, true, true, result);
  for (TVELNamedObject* object : list)
    if (const TVELConnectionLink* link = AsConnection(object))
      if (link->GetParentObjectID() == id || link->GetChildObjectID() == id) result.Add(object);
}

void CollectConnectionsToChild(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  if (const TVELNamedObjectsList* indexed = Indexed(list)) return indexed->CollectConnectionsOf(id, false, true, result);
  for (TVELNamedObject* object : list)
    if (const TVELConnectionLink* link = AsConnection(object); link != nullptr && link->GetChildObjectID() == id)
      result.Add(object);
}

void CollectConnectionsFromParent(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  if (const TVELNamedObjectsList* indexed = Indexed(list)) return indexed->CollectConnectionsOf(id, true, false, result);
  for (TVELNamedObject* object : list)
    if (const TVELConnectionLink* link = AsConnection(object); link != nullptr && link->GetParentObjectID() == id)
      result.Add(object);
}

void CollectAttributesOfSequence(int32_t sequenceID, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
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

bool IsDomainUsed(int32_t domainID, const TVELNamedObjectsBase& list) {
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

void CollectAttributesOfDomain(int32_t domainID, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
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
void CollectRelationships(const TVELNamedObjectsBase& list, TVELObjectRefs& result, Matches matches) {
  for (TVELNamedObject* object : list)
    if (const auto* rel = dynamic_cast<const TVELRelationship*>(object); rel != nullptr && matches(*rel))
      result.Add(object);
}

}  // namespace

void CollectRelationshipsToChild(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  if (const TVELNamedObjectsList* indexed = Indexed(list)) {
    TVELObjectRefs connections;
    indexed->CollectConnectionsOf(id, false, true, connections);
    return CollectRelationships(connections, result, [](const TVELRelationship&) { return true; });
  }
  CollectRelationships(list, result, [id](const TVELRelationship& rel) { return rel.ChildObjectID == id; });
}

void CollectRelationshipsFromParent(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  if (const TVELNamedObjectsList* indexed = Indexed(list)) {
    TVELObjectRefs connections;
    indexed->CollectConnectionsOf(id, true, false, connections);
    return CollectRelationships(connections, result, [](const TVELRelationship&) { return true; });
  }
  CollectRelationships(list, result, [id](const TVELRelationship& rel) { return rel.ParentObjectID == id; });
}

void SetConnectionsMarked(bool value, const TVELNamedObjectsBase& list) {
  for (TVELNamedObject* object : list)
    if (AsConnection(object) != nullptr) object->Marked = value;
}

void CollectIdentifyingParents(const TVELNamedObjectsBase& list, const TVELEntity* entity,
                               TVELObjectRefs& result) {
  if (entity == nullptr) return;
  TVELObjectRefs toChild;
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

void SortObjectsByID(TVELNamedObjectsBase& list) { list.SortByID(true); }

void GetRelationshipsOfObject(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  result.Clear();
  TVELObjectRefs connections;
  CollectConnectionsOfObject(id, list, connections);
  for (TVELNamedObject* object : connections)
    if (dynamic_cast<TVELRelationship*>(object) != nullptr) result.Add(object);
}

void CollectChildEntities(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  TVELObjectRefs relationships;
  CollectRelationshipsFromParent(id, list, relationships);
  for (TVELNamedObject* object : relationships)
    if (TVELEntity* child = static_cast<TVELRelationship*>(object)->GetChildEntity()) result.Add(child);
}

void CollectParentEntities(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  TVELObjectRefs relationships;
  CollectRelationshipsToChild(id, list, relationships);
  for (TVELNamedObject* object : relationships)
    if (TVELEntity* parent = static_cast<TVELRelationship*>(object)->GetParentEntity()) result.Add(parent);
}

void CollectRelatedEntities(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  TVELObjectRefs relationships;
  CollectRelationshipsFromParent(id, list, relationships);
  CollectRelationshipsToChild(id, list, relationships);
  for (TVELNamedObject* object : relationships) {
    const auto* rel = static_cast<const TVELRelationship*>(object);
    if (TVELEntity* other = rel->ParentObjectID == id ? rel->GetChildEntity() : rel->GetParentEntity())
      result.Add(other);
  }
}

void SortEntitiesByDependency(TVELObjectRefs& list) {
  const std::vector<TVELNamedObject*> reference = list.Items();
  const std::unordered_set<const TVELNamedObject*> inReference(reference.begin(), reference.end());
  // Relationships do not change while sorting: each entity's parents are
  // looked up once instead of on every pass.
  std::unordered_map<const TVELNamedObject*, std::vector<const TVELNamedObject*>> parentsOf;
  for (const TVELNamedObject* entity : reference) {
    if (entity == nullptr) continue;
    const auto* owner = dynamic_cast<const TVELNamedObjectsList*>(entity->Owner);
    if (owner == nullptr) continue;
    TVELObjectRefs parents;
    CollectParentEntities(entity->ID, *owner, parents);
    std::vector<const TVELNamedObject*>& entry = parentsOf[entity];
    for (const TVELNamedObject* parent : parents)
      if (parent != entity && inReference.contains(parent)) entry.push_back(parent);
  }

  std::vector<TVELNamedObject*> pending = reference;
  std::unordered_set<const TVELNamedObject*> placed;
  list.Clear();
  bool moved = true;
  while (moved) {
    moved = false;
    for (std::size_t i = 0; i < pending.size();) {
      TVELNamedObject* entity = pending[i];
      bool ready = true;
      if (auto it = parentsOf.find(entity); it != parentsOf.end())
        for (const TVELNamedObject* parent : it->second)
          if (!placed.contains(parent)) {
            ready = false;
            break;
          }
      if (!ready) {
        ++i;
        continue;
      }
      list.Add(entity);
      placed.insert(entity);
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
      moved = true;
    }
  }
  for (TVELNamedObject* entity : pending) list.Add(entity);
}

void AddConnectedObjects(const TVELNamedObject* object, const TVELNamedObjectsBase& candidates,
                         TVELObjectRefs& result, TVELRelatedSelection mode) {
  if (object == nullptr) return;
  TVELObjectRefs connections;
  CollectConnectionsOfObject(object->ID, candidates, connections);
  for (TVELNamedObject* item : connections) {
    const auto* connection = dynamic_cast<const TVELConnection*>(item);
    if (connection == nullptr) continue;
    TVELNamedObject* parent = connection->GetParentObject();
    TVELNamedObject* child = connection->GetChildObject();
    if (parent == nullptr || child == nullptr || candidates.IndexOf(parent) < 0 || candidates.IndexOf(child) < 0)
      continue;
    if (mode != TVELRelatedSelection::Parents && object == parent && result.IndexOf(child) < 0) {
      result.Add(child);
      if (dynamic_cast<const TVELSubCategory*>(child) != nullptr)
        AddConnectedObjects(child, candidates, result, TVELRelatedSelection::Children);
    }
    if (mode != TVELRelatedSelection::Children && object == child && result.IndexOf(parent) < 0) {
      result.Add(parent);
      if (dynamic_cast<const TVELSubCategory*>(parent) != nullptr)
        AddConnectedObjects(parent, candidates, result, TVELRelatedSelection::Parents);
    }
  }
}

namespace {

// Objects without a schema or a qualified name (text areas and the like) are
// filtered by their plain name.
std::string FilterName(const TVELNamedObject& object) {
  if (const auto* dbObject = dynamic_cast<const TVELDatabaseObject*>(&object))
    return dbObject->GetNonQuotedQualifiedName();
  return object.GetName();
}

const std::string* SchemaOf(const TVELNamedObject* object) {
  const auto* dbObject = dynamic_cast<const TVELDatabaseObject*>(object);
  return dbObject == nullptr ? nullptr : &dbObject->Schema.Str();
}

}  // namespace

void SelectRelatedObjects(const TVELNamedObjectsBase& selection, const TVELNamedObjectsBase& candidates,
                          TVELRelatedSelection mode, TVELObjectRefs& result, std::string_view includeMasks,
                          std::string_view excludeMasks) {
  result.Clear();
  switch (mode) {
    case TVELRelatedSelection::Parents:
    case TVELRelatedSelection::Children:
    case TVELRelatedSelection::ParentsAndChildren:
    case TVELRelatedSelection::Transitive:
      for (TVELNamedObject* object : selection) {
        if (object == nullptr) continue;
        if (result.IndexOf(object) < 0) result.Add(object);
        AddConnectedObjects(object, candidates, result, mode);
      }
      if (mode == TVELRelatedSelection::Transitive)
        // The result grows while it is walked: index, not iterator.
        for (int i = 0; i < result.Count(); ++i)
          AddConnectedObjects(result.GetObject(i), candidates, result, TVELRelatedSelection::Transitive);
      break;
    case TVELRelatedSelection::ByFilter:
      for (int i = candidates.Count() - 1; i >= 0; --i) {
        TVELNamedObject* object = candidates.GetObject(i);
        if (object == nullptr || AsConnection(object) != nullptr) continue;
        if (IsNameIncluded(FilterName(*object), includeMasks, excludeMasks)) result.Add(object);
      }
      break;
    case TVELRelatedSelection::SameSchema: {
      TStringList seen;
      for (TVELNamedObject* object : selection) {
        if (object == nullptr) continue;
        if (result.IndexOf(object) < 0) result.Add(object);
        const std::string* schema = SchemaOf(object);
        if (schema == nullptr) continue;
        bool known = false;
        for (const std::string& s : seen) known = known || SameText(s, *schema);
        if (known) continue;
        seen.push_back(*schema);
        for (TVELNamedObject* candidate : candidates) {
          const std::string* candidateSchema = SchemaOf(candidate);
          if (candidateSchema != nullptr && *candidateSchema == *schema && result.IndexOf(candidate) < 0)
            result.Add(candidate);
        }
      }
      break;
    }
    default:
      break;
  }
}
