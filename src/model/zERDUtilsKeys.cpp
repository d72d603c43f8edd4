// The key-index part of the model utilities (declared in zERDUtils.h).
#include <string>
#include <unordered_set>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zLabels.h"
#include "model/zNamedObjectsList.h"
#include "model/zRelationship.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

using Kind = TVELGeneratedIndexKind;
// IsUnique compares with this exactly, letter case included, and CreateAKIndex writes it, so both
// sides must share the one spelling.
constexpr const char* kUnique = "UNIQUE";

TVELIndex* IndexAt(const TVELNamedObjectsBase& list, int i) { return static_cast<TVELIndex*>(list.GetObject(i)); }

bool IsUnique(const TVELIndex& index) { return index.IndexType == kUnique; }

bool HasPKAttributes(const TVELEntity& entity) { return entity.PKConstraint->AttributeIDs.Count() > 0; }

TVELAttributeIDs IndexIDs(const TVELIndex& index) {
  TVELAttributeIDs ids;
  index.GetAttributeIDs(ids);
  return ids;
}

// Null when the constraint belongs to something else, such as an entity's own PKConstraint, whose
// owner is the entity. Callers test for null before using the result.
const TVELRelationship* RelationshipOf(const TVELConstraint& constraint) {
  return dynamic_cast<const TVELRelationship*>(constraint.Owner);
}

TVELNamedObjectsList* OwnerList(const TVELEntity& entity) {
  return dynamic_cast<TVELNamedObjectsList*>(entity.Owner);
}

TVELAttributeIDs KeyAttributeIDs(const TVELRelationship& rel) {
  std::vector<TVELAttribute*> keys;
  rel.GetKeyAttributes(keys);
  TVELAttributeIDs ids;
  for (const TVELAttribute* key : keys) ids.AddAttribute(*key);
  return ids;
}

// An index can satisfy more than one collector that fills the same result. Listing it once keeps
// Count() equal to the number of real indexes, which the update counters rely on.
void AddOnce(TVELObjectRefs& result, TVELIndex* index) {
  if (result.IndexOf(index) < 0) result.Add(index);
}

// Appends to result without clearing it, so collectors can be chained. Matches keep the order of
// entity.Indexes behind whatever earlier calls found, and LookOfFirst depends on that order.
template <class Matches>
void CollectIndexes(const TVELEntity& entity, TVELObjectRefs& result, Matches matches) {
  for (int i = 0; i < entity.Indexes.Count(); ++i)
    if (TVELIndex* index = IndexAt(entity.Indexes, i); matches(*index)) AddOnce(result, index);
}

void CollectOfKind(const TVELEntity& entity, Kind kind, TVELObjectRefs& result) {
  CollectIndexes(entity, result, [kind](const TVELIndex& index) { return index.GeneratedKind == kind; });
}

// The generated indexes of the kind made for the constraint's relationship;
// none for a constraint that belongs to no relationship.
void CollectGeneratedFor(const TVELEntity& entity, Kind kind, const TVELConstraint& constraint,
                         TVELObjectRefs& result) {
  const TVELRelationship* rel = RelationshipOf(constraint);
  if (rel == nullptr) return;
  CollectIndexes(entity, result, [kind, id = int32_t{rel->ID}](const TVELIndex& index) {
    return index.GeneratedKind == kind && index.RelationshipID == id;
  });
}

// Deleting an index may in principle take other objects along, so the indexes
// are looked up again by identifier instead of trusting collected pointers.
int DeleteCollected(TVELEntity& entity, const TVELNamedObjectsBase& collected) {
  // Identifiers are gathered before the first deletion, while the collected pointers are still
  // valid. An index that has already gone is not found and not counted, so the return value is the
  // number deleted here.
  std::vector<int32_t> ids;
  for (const TVELNamedObject* index : collected) ids.push_back(index->ID);
  int count = 0;
  for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    if (TVELNamedObject* index = entity.Indexes.FindByID(*it)) {
      entity.Indexes.DeleteObject(index);
      ++count;
    }
  return count;
}

// What a replaced index hands on to its successor when names are kept.
struct TKeptIndexLook {
  std::string NameTemplate;
  std::string Clustering;
  std::string IndexOptions;
};

// Copies the strings, so it has to run before DeleteCollected removes the indexes. Only the first
// collected index passes on its look; with none, the empty template makes FinishReplacement use
// the default name.
TKeptIndexLook LookOfFirst(const TVELNamedObjectsBase& replaced) {
  if (replaced.Count() == 0) return {};
  const TVELIndex* first = IndexAt(replaced, 0);
  return {first->NameTemplate, first->Clustering, first->IndexOptions};
}

// Names the new index and counts: a replacement counts as one update (and the
// surplus replaced indexes as deletions), a new index without predecessor as
// an addition.
void FinishReplacement(TVELIndex* created, const TKeptIndexLook& kept, bool keepNames,
                       const std::string& defaultTemplate, int replacedCount, int& added, int& deleted,
                       int& updated) {
  if (created != nullptr) {
    // A predecessor without a template passes on nothing: the default name is used, and its
    // clustering and options are not taken over either.
    if (keepNames && !kept.NameTemplate.empty()) {
      created->SetNameTemplate(kept.NameTemplate);
      created->Clustering = kept.Clustering;
      created->IndexOptions = kept.IndexOptions;
    } else {
      created->SetNameTemplate(defaultTemplate);
    }
  }
  // Three replaced indexes, for example, add 2 to deleted and 1 to updated. With none replaced,
  // added grows by 1 if an index was made; if created is null too, no counter moves.
  if (replacedCount > 0) {
    deleted += replacedCount - 1;
    updated += 1;
  } else if (created != nullptr) {
    added += 1;
  }
}

// Generated indexes of the kind whose relationship is gone from the model.
void DeleteOrphanedIndexes(TVELEntity& entity, Kind kind, int& deleted) {
  const TVELNamedObjectsList* owner = OwnerList(entity);
  // Going backwards, a deletion does not shift the entries still to be visited. The bounds test
  // skips positions that are gone should one deletion remove several indexes.
  for (int i = entity.Indexes.Count() - 1; i >= 0; --i) {
    if (i >= entity.Indexes.Count()) continue;
    TVELIndex* index = IndexAt(entity.Indexes, i);
    // An index without a positive RelationshipID is tied to no relationship and stays. Without an
    // owner list no relationship can be found, so an index of this kind that names one is deleted.
    if (index->GeneratedKind != kind || index->RelationshipID <= 0) continue;
    if (owner != nullptr && owner->FindByID(index->RelationshipID) != nullptr) continue;
    entity.Indexes.DeleteObject(index);
    ++deleted;
  }
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  // FindTextFrom takes the wanted part first and counts positions from 1, so 0 means not found.
  return part.empty() || FindTextFrom(part, text, 1) != 0;
}

// In the order they are filled: longer forms first, so that "%parent%" never
// eats into them.
const char* const kParentPlaceholders[] = {
    "%parentquotedqualifiedtablename%", "%parentnonquotedqualifiedtablename%", "%parentquotedsimpletablename%",
    "%parentnonquotedsimpletablename%", "%parenttablename%",                   "%parent%",
    "%parenttableabbreviation%",        "%parentabb%",
};

// Columns are compared by name, ignoring case, and one in common is enough.
bool SharesForeignKeyColumn(const TVELIndex& index, const TVELRelationship& rel) {
  std::vector<TVELAttribute*> fks;
  rel.GetFKAttributes(fks);
  for (int i = 0; i < index.Columns.Count(); ++i) {
    const std::string column = index.GetColumn(i)->GetName();
    for (const TVELAttribute* fk : fks)
      if (SameText(fk->GetName(), column)) return true;
  }
  return false;
}

}  // namespace

void CollectUniqueIndexesOnPK(TVELEntity& entity, TVELObjectRefs& result) {
  if (!HasPKAttributes(entity)) return;
  CollectIndexes(entity, result, [](const TVELIndex& index) { return IsUnique(index) && index.IsPrimaryKeyIndex(); });
}

// Unique indexes on the key come before the generated ones, so in UpdatePKIndex their look wins.
// An index that is both is listed once.
void CollectPKIndexes(TVELEntity& entity, TVELObjectRefs& result) {
  CollectUniqueIndexesOnPK(entity, result);
  CollectOfKind(entity, Kind::PrimaryKey, result);
}

// Unique indexes are left to the alternate-key collectors and primary-key ones to
// CollectPKIndexes. Without these tests, replacing a foreign-key index could delete one that
// belongs to another key.
void CollectIndexesMatchingFK(TVELEntity& entity, const TVELConstraint& constraint, TVELObjectRefs& result) {
  CollectIndexes(entity, result, [&constraint](const TVELIndex& index) {
    return !IsUnique(index) && !index.IsPrimaryKeyIndex() && SameAttributeIDs(constraint.AttributeIDs, IndexIDs(index));
  });
}

void CollectIndexesMatchingFKs(TVELEntity& entity, TVELObjectRefs& result) {
  for (const TVELConstraint* constraint : entity.GetFKConstraints())
    CollectIndexesMatchingFK(entity, *constraint, result);
}

// Finds an index on the constraint's attributes even if it is not marked as generated, and a
// generated one even if its columns no longer match. The first sort leads the list and so supplies
// the kept look.
void CollectFKIndexesOf(TVELEntity& entity, const TVELConstraint& constraint, TVELObjectRefs& result) {
  CollectIndexesMatchingFK(entity, constraint, result);
  CollectGeneratedFor(entity, Kind::ForeignKey, constraint, result);
}

void CollectFKIndexes(TVELEntity& entity, TVELObjectRefs& result) {
  CollectIndexesMatchingFKs(entity, result);
  CollectOfKind(entity, Kind::ForeignKey, result);
}

// Here entity is the parent side: its unique indexes are compared with the key attributes the
// relationship refers to, not with the constraint's own attributes.
void CollectUniqueIndexesOnParentKey(TVELEntity& entity, const TVELConstraint& constraint,
                                     TVELObjectRefs& result) {
  const TVELRelationship* rel = RelationshipOf(constraint);
  if (rel == nullptr) return;
  const TVELAttributeIDs keyIDs = KeyAttributeIDs(*rel);
  if (keyIDs.Count() == 0) return;
  CollectIndexes(entity, result, [&keyIDs](const TVELIndex& index) {
    return IsUnique(index) && !index.IsPrimaryKeyIndex() && SameAttributeIDs(keyIDs, IndexIDs(index));
  });
}

void CollectAKIndexesOf(TVELEntity& entity, const TVELConstraint& constraint, TVELObjectRefs& result) {
  CollectUniqueIndexesOnParentKey(entity, constraint, result);
  CollectGeneratedFor(entity, Kind::AlternateKey, constraint, result);
}

// The last pass alone would find each unique index outside the primary key. The loop before it
// only settles the order, putting those that match a relationship's parent key first.
void CollectUniqueNonPKIndexes(TVELEntity& entity, TVELObjectRefs& result) {
  if (const TVELNamedObjectsList* owner = OwnerList(entity)) {
    TVELObjectRefs relationships;
    CollectRelationshipsFromParent(entity.ID, *owner, relationships);
    for (const TVELNamedObject* object : relationships)
      CollectUniqueIndexesOnParentKey(entity, *static_cast<const TVELRelationship*>(object)->FKConstraint, result);
  }
  CollectIndexes(entity, result, [](const TVELIndex& index) { return IsUnique(index) && !index.IsPrimaryKeyIndex(); });
}

void CollectAKIndexes(TVELEntity& entity, TVELObjectRefs& result) {
  CollectUniqueNonPKIndexes(entity, result);
  CollectOfKind(entity, Kind::AlternateKey, result);
}

int DeletePKIndexes(TVELEntity& entity) {
  TVELObjectRefs collected;
  CollectPKIndexes(entity, collected);
  return DeleteCollected(entity, collected);
}

// Gathers the same indexes as CollectFKIndexes but with the generated ones first; for a deletion
// this changes only the order in which they go.
int DeleteFKIndexes(TVELEntity& entity) {
  TVELObjectRefs collected;
  CollectOfKind(entity, Kind::ForeignKey, collected);
  CollectIndexesMatchingFKs(entity, collected);
  return DeleteCollected(entity, collected);
}

int DeleteAKIndexes(TVELEntity& entity) {
  TVELObjectRefs collected;
  CollectOfKind(entity, Kind::AlternateKey, collected);
  CollectUniqueNonPKIndexes(entity, collected);
  return DeleteCollected(entity, collected);
}

// A normal index is one that no key collector claims, so a new kind of key index has to be
// collected here too or it will be deleted. Both identifier lists are complete before the first
// deletion, so no loop runs over a shrinking list.
void DeleteNormalIndexes(TVELEntity& entity) {
  TVELObjectRefs keyIndexes;
  CollectOfKind(entity, Kind::AlternateKey, keyIndexes);
  CollectOfKind(entity, Kind::PrimaryKey, keyIndexes);
  CollectOfKind(entity, Kind::ForeignKey, keyIndexes);
  CollectUniqueNonPKIndexes(entity, keyIndexes);
  CollectIndexesMatchingFKs(entity, keyIndexes);
  CollectUniqueIndexesOnPK(entity, keyIndexes);
  std::unordered_set<int32_t> keep;
  for (const TVELNamedObject* index : keyIndexes) keep.insert(index->ID);
  std::vector<int32_t> normal;
  for (int i = entity.Indexes.Count() - 1; i >= 0; --i)
    if (const int32_t id = entity.Indexes.GetObject(i)->ID; !keep.contains(id)) normal.push_back(id);
  for (const int32_t id : normal) entity.Indexes.DeleteByID(id);
}

TVELIndex* CreateAKIndex(TVELEntity& entity, const TVELConstraint& constraint) {
  const TVELRelationship* rel = RelationshipOf(constraint);
  // Null means there is nothing to index: no relationship, no linked columns or, in the next test,
  // a key that is the primary key itself and falls to UpdatePKIndex.
  if (rel == nullptr || rel->PairCount() == 0) return nullptr;
  if (SameAttributeIDs(entity.PKConstraint->AttributeIDs, KeyAttributeIDs(*rel))) return nullptr;
  std::vector<TVELAttribute*> keys;
  rel->GetKeyAttributes(keys);
  auto* index = entity.AddChild<TVELIndex>(true);
  index->IndexType = kUnique;
  // CollectGeneratedFor and DeleteOrphanedIndexes recognise the index by this kind together with
  // the relationship's identifier, so both must be set.
  index->GeneratedKind = Kind::AlternateKey;
  index->RelationshipID = rel->ID;
  for (const TVELAttribute* key : keys) index->AddColumn(key, "");
  return index;
}

void UpdatePKIndex(TVELEntity& entity, int& added, int& deleted, std::string_view nameTemplate, bool keepNames,
                   int& updated) {
  // With no key columns left, the generated indexes go first and count as deletions. The
  // collection below then finds nothing, so replacedCount is 0 and they are not counted again as
  // an update.
  if (!HasPKAttributes(entity)) {
    TVELObjectRefs generated;
    CollectOfKind(entity, Kind::PrimaryKey, generated);
    deleted += DeleteCollected(entity, generated);
  }
  // The replaced index may be what holds the key's declared order.
  std::vector<TVELAttribute*> keyOrder;
  entity.GetPKAttributesInKeyOrder(keyOrder);
  TVELObjectRefs replaced;
  CollectPKIndexes(entity, replaced);
  const TKeptIndexLook kept = LookOfFirst(replaced);
  const int replacedCount = replaced.Count();
  DeleteCollected(entity, replaced);
  TVELIndex* created = entity.CreatePKIndex(keyOrder);
  FinishReplacement(created, kept, keepNames, std::string(nameTemplate), replacedCount, added, deleted, updated);
}

void UpdateFKIndexes(TVELEntity& entity, int& added, int& deleted, std::string_view nameTemplate, bool keepNames,
                     int& updated) {
  // Orphans need their own pass, because the loop below visits only constraints that still exist
  // and would not come across the index of a removed relationship.
  DeleteOrphanedIndexes(entity, Kind::ForeignKey, deleted);
  for (const TVELConstraint* constraint : entity.GetFKConstraints()) {
    TVELObjectRefs replaced;
    CollectFKIndexesOf(entity, *constraint, replaced);
    const TKeptIndexLook kept = LookOfFirst(replaced);
    const int replacedCount = replaced.Count();
    DeleteCollected(entity, replaced);
    TVELIndex* created = entity.CreateFKIndex(*constraint);
    // The expansion needs the finished index, since it checks the index's columns against the
    // relationship. The result is passed as the default template, so a kept name takes precedence.
    const std::string expanded =
        created == nullptr ? std::string() : ExpandParentPlaceholders(*created, *constraint, nameTemplate);
    FinishReplacement(created, kept, keepNames, expanded, replacedCount, added, deleted, updated);
  }
}

void UpdateAKIndexes(TVELEntity& entity, int& added, int& deleted, std::string_view nameTemplate, bool keepNames,
                     int& updated) {
  // This step does not depend on the owner list being present, whereas the rest does, because the
  // relationships are looked up there.
  DeleteOrphanedIndexes(entity, Kind::AlternateKey, deleted);
  const TVELNamedObjectsList* owner = OwnerList(entity);
  if (owner == nullptr) return;
  TVELObjectRefs relationships;
  CollectRelationshipsFromParent(entity.ID, *owner, relationships);
  for (const TVELNamedObject* object : relationships) {
    const TVELConstraint& constraint = *static_cast<const TVELRelationship*>(object)->FKConstraint;
    TVELObjectRefs replaced;
    CollectAKIndexesOf(entity, constraint, replaced);
    const TKeptIndexLook kept = LookOfFirst(replaced);
    const int replacedCount = replaced.Count();
    DeleteCollected(entity, replaced);
    TVELIndex* created = CreateAKIndex(entity, constraint);
    FinishReplacement(created, kept, keepNames, std::string(nameTemplate), replacedCount, added, deleted, updated);
  }
}

std::string ExpandParentPlaceholders(const TVELIndex& index, const TVELConstraint& constraint,
                                     std::string_view nameTemplate) {
  std::string text(nameTemplate);
  if (text.find('%') == std::string::npos) return text;
  bool any = false;
  for (const char* placeholder : kParentPlaceholders) any = any || ContainsIgnoringCase(text, placeholder);
  if (!any) return text;

  const TVELRelationship* rel = RelationshipOf(constraint);
  const TVELEntity* parent = rel == nullptr ? nullptr : rel->GetParentEntity();
  // Names are filled in only if the relationship ends at this index's entity and shares a column
  // with the index. For a parent named Orders, "IDX_%table%_%parent%" becomes
  // "IDX_%table%_Orders"; %table% is not one of these placeholders and stays.
  if (parent != nullptr && rel->GetChildEntity() == index.GetEntity() && SharesForeignKeyColumn(index, *rel)) {
    const bool longAbbreviation = ContainsIgnoringCase(nameTemplate, "%parenttableabbreviation%");
    text = ReplaceAllIgnoringCase(text, "%parentquotedqualifiedtablename%", parent->GetQuotedQualifiedName());
    text = ReplaceAllIgnoringCase(text, "%parentnonquotedqualifiedtablename%", parent->GetNonQuotedQualifiedName());
    text = ReplaceAllIgnoringCase(text, "%parentquotedsimpletablename%", parent->GetQuotedName());
    text = ReplaceAllIgnoringCase(text, "%parentnonquotedsimpletablename%", parent->GetNonQuotedName());
    text = ReplaceAllIgnoringCase(text, "%parenttablename%", parent->GetNonQuotedName());
    text = ReplaceAllIgnoringCase(text, "%parent%", parent->GetNonQuotedName());
    text = ReplaceAllIgnoringCase(text, "%parenttableabbreviation%", parent->Abbreviation);
    if (!longAbbreviation) text = ReplaceAllIgnoringCase(text, "%parentabb%", parent->Abbreviation);
  }
  // Parent placeholders that were not filled are removed, so none is left in an index name.
  // Without a usable relationship, "IDX_%table%_%parent%" ends as "IDX_%table%_".
  for (const char* placeholder : kParentPlaceholders) text = ReplaceAllIgnoringCase(text, placeholder, "");
  return text;
}
