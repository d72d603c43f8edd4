#pragma once
// Free routines over model objects that many model classes share. They keep
// no state, work on the lists they are given and append to result lists the
// caller creates: pass a referring list, since collecting never hands over
// ownership.
#include <cstdint>
#include <string>
#include <string_view>

class TVELObject;
class TVELNamedObjectsList;

// Follows Owner while the object is a named object and returns the first
// owner that is not one (normally the model container); nullptr for nullptr
// or for a named object without owner. Owners are never const, so neither is
// the answer.
TVELObject* GetRootOwner(const TVELObject* object);
// The part after the last "."; the whole text when it has none.
std::string GetLastNamePart(std::string_view text);

// The searches of the cascade delete. A connection is any object of the list
// that implements TVELConnectionLink.
void CollectObjectsWithoutChildConnections(const TVELNamedObjectsList& list, TVELNamedObjectsList& result);
void CollectObjectsWithoutParentConnections(const TVELNamedObjectsList& list, TVELNamedObjectsList& result);
void CollectObjectsReferringTo(int32_t id, const TVELNamedObjectsList& list, TVELNamedObjectsList& result);
void CollectConnectionsOfObject(int32_t id, const TVELNamedObjectsList& list, TVELNamedObjectsList& result);
// Clears the result; every attribute of every entity of the list whose
// effective sequence (the link the target can use) is the one with the id.
void CollectAttributesOfSequence(int32_t sequenceID, const TVELNamedObjectsList& list, TVELNamedObjectsList& result);
// Whether an attribute of an entity of the list links the domain with the id.
bool IsDomainUsed(int32_t domainID, const TVELNamedObjectsList& list);
// Clears the result; every attribute linked to the domain, entity by entity.
void CollectAttributesOfDomain(int32_t domainID, const TVELNamedObjectsList& list, TVELNamedObjectsList& result);

class TVELEntity;

// Relationships of the list by one end, in list order.
void CollectRelationshipsToChild(int32_t id, const TVELNamedObjectsList& list, TVELNamedObjectsList& result);
void CollectRelationshipsFromParent(int32_t id, const TVELNamedObjectsList& list, TVELNamedObjectsList& result);
// Sets Marked of every connection of the list.
void SetConnectionsMarked(bool value, const TVELNamedObjectsList& list);
// The parent entities reached from the entity through relationships that are
// not Non Identifying, recursively. Marked stops a relationship from being
// followed twice, so the caller clears the marks first (SetConnectionsMarked);
// an identifying cycle then shows as the entity among its own parents.
void CollectIdentifyingParents(const TVELNamedObjectsList& list, const TVELEntity* entity,
                               TVELNamedObjectsList& result);
// Selection sort by ascending ID; of equal IDs the later position is taken first.
void SortObjectsByID(TVELNamedObjectsList& list);
