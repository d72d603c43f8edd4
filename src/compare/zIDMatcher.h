#pragma once
// Renumbers a second model (the right one) so that each of its objects that
// corresponds to an object of the first model (the left one) carries that
// object's identifier, and every other object an identifier the left model
// does not use. The comparer and the merger pair objects by identifier only,
// so every comparison of models that were numbered apart starts here. The
// left model is only read; the right one is changed in place, object by
// object, without rollback. Every identifier moved takes its references
// along (connection ends, associated objects, domain and sequence links, key
// pairs, index columns, key constraints), so the right model stays whole.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "elements/zStringMappingList.h"
#include "model/zNamedObjectsList.h"

class TVELAttribute;
class TVELDataDictionary;
class TVELEntity;
class TVELConstraint;
class TVELNamedObject;
class TVELRelationship;

// Gives the object the identifier and moves every reference to its old one
// within its model.
void RenumberObject(TVELNamedObject& object, int32_t newID);
// The same for an attribute within its entity; the relationships are those in
// which the attribute's entity is the parent, and those in which it is the child.
void RenumberAttribute(TVELAttribute& attribute, int32_t newID, const TVELNamedObjectsBase& asParent,
                       const TVELNamedObjectsBase& asChild);

// The schema mapping pairs a left schema (left value) with a right schema.
void MatchDictionaryIDs(const TVELDataDictionary& left, TVELDataDictionary& right,
                        const TVELStringMappingList* schemaMapping);
// Two versions of one model share their identifiers: an object (table,
// column, index, key...) keeps its pairing by identifier, so a rename stays a
// rename; only what has no partner of its identifier is paired by name.
void MatchVersionIDs(const TVELDataDictionary& left, TVELDataDictionary& right,
                     const TVELStringMappingList* schemaMapping);

// The schema the two models' target puts unqualified objects in: the
// definition's default schema when both models name the same non-empty one
// (ignoring case), else "". A model written without schemas and its import
// from such a database then describe the same objects.
std::string SharedDefaultSchema(const TVELDataDictionary& left, const TVELDataDictionary& right);
// True when one schema is empty and the other is the non-empty default,
// ignoring case: the two spell the same place.
bool OnlyDefaultSchemaDiffers(const std::string& a, const std::string& b, const std::string& defaultSchema);

class TVELDataDictionaryIDMatcher {
public:
  // Entity names are compared ignoring case when pairing through relationships.
  bool IgnoreCase = true;
  TVELStringMappingList SchemaMapping;
  // When set, an object without a schema and one in this schema are paired
  // by their qualified names as the same object.
  std::string DefaultSchema;
  // Versions of one model: objects whose identifier names an object of the
  // same class on the left stay paired with it before any name is read.
  bool PairByIdentifierFirst = false;
  const TVELDataDictionary* Left = nullptr;
  TVELDataDictionary* Right = nullptr;

  // The steps in their fixed order.
  void Execute();
  // The right objects that took a left identifier, in the order they did;
  // an entity may stand here more than once.
  const std::vector<TVELNamedObject*>& Matched() const { return matched_; }

private:
  // The right objects (and children of such tables) that keep their
  // identifiers, remembered before ShiftIDs moves them.
  void RememberSharedIDs();
  void RestoreSharedChildIDs(const TVELEntity& left, TVELEntity& right);
  void ShiftIDs();
  void MatchByExactNames();
  void MatchByQualifiedNames();
  void MatchBySimpleNames();
  void MatchEntitiesByNeighbours();
  void MatchEntitiesByRelationships();
  void MatchEntitiesBySameColumns();
  void ShiftChildIDs(const TVELEntity& left, TVELEntity& right);
  void MatchChildren(const TVELEntity& left, TVELEntity& right);
  void MatchAttributes(const TVELEntity& left, TVELEntity& right);
  void MatchRelationships();
  void NumberUnmatched();

  bool SchemaMatches(const std::string& leftSchema, const std::string& rightSchema) const;
  bool NamesEqual(const std::string& a, const std::string& b) const;
  bool IsFreeOnRight(int32_t id) const;
  bool IsMatched(const TVELNamedObject* object) const { return matchedSet_.count(object) != 0; }
  void Pair(TVELNamedObject& right, int32_t leftID);
  // The entities of Matched, each once, in the order they first came.
  std::vector<TVELEntity*> MatchedEntities() const;
  const TVELEntity* LeftPartner(const TVELEntity& right) const;

  std::vector<TVELNamedObject*> matched_;
  std::unordered_set<const TVELNamedObject*> matchedSet_;
  std::vector<std::pair<TVELNamedObject*, int32_t>> sharedIDs_;
  std::unordered_map<const TVELEntity*, std::vector<std::pair<TVELNamedObject*, int32_t>>> sharedChildIDs_;
};

// Smallest identifier of the list, -1 for an empty one.
int32_t LowestID(const TVELNamedObjectsBase& list);
// The first attribute of the entity whose column constraint of the same kind
// (check or not null) has the name and value of the given one, both ignoring
// case; none when the given name or value is empty. Only attributes whose
// identifier is above the limit are taken.
TVELAttribute* FindAttributeByConstraint(const TVELEntity& entity, const TVELConstraint* constraint,
                                         int32_t aboveID);
// True when every pair of the left relationship has a pair of the right one
// with both identifiers equal, else when both foreign-key constraint names
// are set and equal ignoring case.
bool PairsOrFKMatch(const TVELRelationship& right, const TVELRelationship& left);
