#pragma once
// Free routines over model objects that many model classes share. They keep
// no state, work on the lists they are given and append to result lists the
// caller creates: pass a referring list, since collecting never hands over
// ownership.
#include <cstdint>
#include <string>
#include <string_view>

class TVELObject;
class TVELNamedObject;
class TVELNamedObjectsBase;
class TVELNamedObjectsList;
class TVELObjectRefs;

// Follows Owner while the object is a named object and returns the first
// owner that is not one (normally the model container); nullptr for nullptr
// or for a named object without owner. Owners are never const, so neither is
// the answer.
TVELObject* GetRootOwner(const TVELObject* object);
// The part after the last "."; the whole text when it has none.
std::string GetLastNamePart(std::string_view text);
// Splits "db.owner.tab" into first, second and name; twoPart reads
// "owner.tab" as first and name. stripQuotes removes [ ] ' ` and " first. A
// text without "." is all name.
void SplitQualifiedName(std::string_view text, std::string& first, std::string& second, std::string& name,
                        bool stripQuotes, bool twoPart);

// Paper orientation 0 portrait, 1 landscape; paper sizes by the index that
// display preferences, page setup and printing share (0 "LETTER" .. 13 "Custom").
bool IsLandscape(std::string_view text);
std::string OrientationToText(int orientation);
// Ignoring case; 4 ("A4") for a name the table does not hold.
int PaperSizeFromName(std::string_view text);
inline constexpr int kPaperSizeCount = 14;
inline constexpr int kCustomPaperSize = 13;
// The table's name of the index; "A4" outside the table.
std::string PaperSizeName(int index);

// Collecting the objects of one class is TVELNamedObjectsList::GetObjectsOfClass<T>.

// The searches of the cascade delete. A connection is any object of the list
// that answers AsConnectionLink.
void CollectObjectsWithoutChildConnections(const TVELNamedObjectsBase& list, TVELObjectRefs& result);
void CollectObjectsWithoutParentConnections(const TVELNamedObjectsBase& list, TVELObjectRefs& result);
void CollectObjectsReferringTo(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result);
void CollectConnectionsOfObject(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result);
void CollectConnectionsToChild(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result);
void CollectConnectionsFromParent(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result);
// Clears the result; every attribute of every entity of the list whose
// effective sequence (the link the target can use) is the one with the id.
void CollectAttributesOfSequence(int32_t sequenceID, const TVELNamedObjectsBase& list, TVELObjectRefs& result);
// Whether an attribute of an entity of the list links the domain with the id.
bool IsDomainUsed(int32_t domainID, const TVELNamedObjectsBase& list);
// Clears the result; every attribute linked to the domain, entity by entity.
void CollectAttributesOfDomain(int32_t domainID, const TVELNamedObjectsBase& list, TVELObjectRefs& result);

class TVELEntity;

// Relationships of the list by one end, in list order.
void CollectRelationshipsToChild(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result);
void CollectRelationshipsFromParent(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result);
// Clears the result; the relationships among the connections of the object.
void GetRelationshipsOfObject(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result);
// One entry per relationship, so an entity may come more than once; an end
// that resolves to no entity adds nothing.
void CollectChildEntities(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result);
void CollectParentEntities(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result);
// The far end of each relationship from the object, then of each one to it; a
// relationship of an entity with itself gives the entity twice.
void CollectRelatedEntities(int32_t id, const TVELNamedObjectsBase& list, TVELObjectRefs& result);
// Sets Marked of every connection of the list.
void SetConnectionsMarked(bool value, const TVELNamedObjectsBase& list);
// The parent entities reached from the entity through relationships that are
// not Non Identifying, recursively. Marked stops a relationship from being
// followed twice, so the caller clears the marks first (SetConnectionsMarked);
// an identifying cycle then shows as the entity among its own parents.
void CollectIdentifyingParents(const TVELNamedObjectsBase& list, const TVELEntity* entity,
                               TVELObjectRefs& result);
// Selection sort by ascending ID; of equal IDs the later position is taken first.
void SortObjectsByID(TVELNamedObjectsBase& list);
// Parents before children, so that scripts create what a foreign key needs
// first. Among entities that are ready the list order decides; parents outside
// the list and relationships of an entity with itself hold nothing back;
// entities in cycles, and those that depend on them, come last in list order.
void SortEntitiesByDependency(TVELObjectRefs& list);

// The diagram's Select and Highlight commands.
enum class TVELRelatedSelection : uint8_t {
  Parents = 0,
  Children = 1,
  ParentsAndChildren = 2,
  Transitive = 3,
  ByFilter = 4,
  Diagram = 5,  // the diagram does this one itself
  SameSchema = 6,
};

// The objects that connections among the candidates join to the object, in
// the mode's direction; sub-categories are passed through in the direction of
// travel. Only objects not yet in the result are added.
void AddConnectedObjects(const TVELNamedObject* object, const TVELNamedObjectsBase& candidates,
                         TVELObjectRefs& result, TVELRelatedSelection mode);
// Clears the result and fills it for the mode; empty entries of the selection
// are skipped. ByFilter ignores the selection and tests the non-quoted
// qualified names of the candidates against the masks (IsNameIncluded).
void SelectRelatedObjects(const TVELNamedObjectsBase& selection, const TVELNamedObjectsBase& candidates,
                          TVELRelatedSelection mode, TVELObjectRefs& result, std::string_view includeMasks,
                          std::string_view excludeMasks);

// ---------------------------------------------------------------- key indexes
// An index serves the primary key (generated kind 1, or "UNIQUE" on exactly
// the key's columns), a foreign key (kind 2, or not "UNIQUE" on exactly a
// foreign key's columns), an alternate key (kind 3, or any other "UNIQUE"
// index); every other index is a normal index. "UNIQUE" is compared exactly.
// Generation options, "Update key indexes" and the entity shapes all use this
// one classification. The collectors add an index only once; the deleting
// routines delete the last collected index first and return their count.

class TVELConstraint;
class TVELIndex;

void CollectUniqueIndexesOnPK(TVELEntity& entity, TVELObjectRefs& result);
void CollectPKIndexes(TVELEntity& entity, TVELObjectRefs& result);
// Compared with the constraint's attribute IDs as they stand.
void CollectIndexesMatchingFK(TVELEntity& entity, const TVELConstraint& constraint, TVELObjectRefs& result);
void CollectIndexesMatchingFKs(TVELEntity& entity, TVELObjectRefs& result);
void CollectFKIndexesOf(TVELEntity& entity, const TVELConstraint& constraint, TVELObjectRefs& result);
void CollectFKIndexes(TVELEntity& entity, TVELObjectRefs& result);
// The entity is the parent of the constraint's relationship.
void CollectUniqueIndexesOnParentKey(TVELEntity& entity, const TVELConstraint& constraint,
                                     TVELObjectRefs& result);
void CollectAKIndexesOf(TVELEntity& entity, const TVELConstraint& constraint, TVELObjectRefs& result);
void CollectUniqueNonPKIndexes(TVELEntity& entity, TVELObjectRefs& result);
void CollectAKIndexes(TVELEntity& entity, TVELObjectRefs& result);

int DeletePKIndexes(TVELEntity& entity);
int DeleteFKIndexes(TVELEntity& entity);
int DeleteAKIndexes(TVELEntity& entity);
void DeleteNormalIndexes(TVELEntity& entity);

// A unique index on the parent key that the constraint's relationship
// references; none when the relationship has no pairs or references the
// entity's primary key.
TVELIndex* CreateAKIndex(TVELEntity& entity, const TVELConstraint& constraint);

// Replace the key indexes of one kind by freshly generated ones. With
// keepNames the new index takes the name template, clustering and options of
// the first index it replaces; otherwise the template given (foreign-key
// indexes get it with the parent placeholders filled in).
void UpdatePKIndex(TVELEntity& entity, int& added, int& deleted, std::string_view nameTemplate, bool keepNames,
                   int& updated);
void UpdateFKIndexes(TVELEntity& entity, int& added, int& deleted, std::string_view nameTemplate, bool keepNames,
                     int& updated);
void UpdateAKIndexes(TVELEntity& entity, int& added, int& deleted, std::string_view nameTemplate, bool keepNames,
                     int& updated);

// Fills "%parent%", "%parentabb%" and their longer forms from the parent entity
// of the constraint's relationship, but only when the index is on the child and
// shares a column with the foreign key; left-over placeholders are removed.
std::string ExpandParentPlaceholders(const TVELIndex& index, const TVELConstraint& constraint,
                                     std::string_view nameTemplate);
