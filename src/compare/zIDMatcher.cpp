/*
 * Renumbers the right model so that an object and its partner in the left model carry the same
 * identifier. The left model is only read. Right numbers are first moved above those of both
 * models, after which a left number found on the right means that its object is paired already;
 * the passes rely on this instead of a separate table of taken partners. Passes then pair objects
 * by names, by neighbours and by columns, then the children of paired entities, then
 * relationships, and the rest is numbered behind the left model's last number. Each renumbering
 * also moves the references to the old number.
 */
#include "compare/zIDMatcher.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include "model/zAttribute.h"
#include "model/zConnection.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zQuoting.h"
#include "utils/zCaseFold.h"

namespace {

// Compares the exact run-time classes, so an object of a derived class does not count as the same
// as one of its base.
bool SameClass(const TVELNamedObject& a, const TVELNamedObject& b) { return typeid(a) == typeid(b); }

// The highest identifier a list has handed out or holds: a stored LastID that
// lags behind its objects must not let a fresh number repeat one of them.
int32_t EffectiveLastID(const TVELNamedObjectsList& list) {
  int32_t last = list.LastID;
  for (const TVELNamedObject* object : list)
    if (object != nullptr) last = std::max<int32_t>(last, object->ID);
  return last;
}

// These lists hold attribute numbers as text. The replacement is done in a copy and the list is
// filled again from it, which keeps the column order; a list without the old number is left
// untouched.
void ReplaceAttributeID(TVELAttributeIDs& ids, const std::string& oldText, const std::string& newText) {
  TStringList items = ids.Items();
  bool changed = false;
  for (std::string& item : items)
    if (item == oldText) {
      item = newText;
      changed = true;
    }
  if (!changed) return;
  ids.Clear();
  for (const std::string& item : items) ids.Add(item);
}

// Moves every child of the list above both models' numbers with a plain SetID;
// triggers take their autonumber attributes' links along.
void ShiftPlainChildren(TVELNamedObjectsList& rightList, const TVELNamedObjectsList& leftList, TVELEntity& entity,
                        bool triggers) {
  rightList.RecalcLastID();
  // With right numbers 2 and 5 and a left last number of 7, a = 7, n = 2 and low = 2, so 2 becomes
  // 10 and 5 becomes 13. The lowest new number is a + n + 1. It lies above each old number, so no
  // child moves onto one still waiting, and the n numbers after a stay unused for
  // NumberUnpairedChildren.
  const int32_t a = std::max(EffectiveLastID(rightList), EffectiveLastID(leftList));
  const int32_t low = LowestID(rightList);
  const int32_t n = rightList.Count();
  const std::vector<TVELNamedObject*> children(rightList.begin(), rightList.end());
  for (TVELNamedObject* child : children) {
    const int32_t oldID = child->ID;
    const int32_t newID = oldID + a + n - low + 1;
    child->SetID(newID);
    if (triggers)
      for (TVELAttribute* attribute : entity.Attributes)
        if (attribute->TriggerID == oldID) attribute->TriggerID = newID;
  }
  rightList.RecalcLastID();
}

// Right children above the left list's numbers (those left unpaired) take the
// next numbers after it.
void NumberUnpairedChildren(TVELNamedObjectsList& rightList, const TVELNamedObjectsList& leftList,
                            TVELEntity& entity, bool triggers) {
  int32_t next = EffectiveLastID(leftList);
  // The limit stays fixed while next grows; comparing with next would pass over children still
  // waiting. If the left list ends at 7 and unpaired children wait at 10 and 13, they become 8 and
  // 9. The gap that the shift left is wide enough that a fresh number does not meet a waiting one.
  const int32_t limit = next;
  const std::vector<TVELNamedObject*> children(rightList.begin(), rightList.end());
  for (TVELNamedObject* child : children) {
    if (child->ID <= limit) continue;
    const int32_t oldID = child->ID;
    child->SetID(++next);
    if (triggers)
      for (TVELAttribute* attribute : entity.Attributes)
        if (attribute->TriggerID == oldID) attribute->TriggerID = next;
  }
  rightList.RecalcLastID();
}

// The left child of the name that no right child holds yet: one of exactly
// the name first (two names that differ only in case are two objects where
// the server keeps quoted names as written), else one that differs in case.
const TVELNamedObject* FreeChildOfName(const TVELNamedObjectsList& leftList, const TVELNamedObjectsList& rightList,
                                       const std::string& name, bool exact) {
  // Freedom is tested through the right list: once the children are shifted, a left number is
  // found there only when a right child has taken it. Calling this before the shift would make
  // unrelated children look like partners.
  return leftList.FindFirstNamed(name, [&](const TVELNamedObject* candidate) {
    return (exact ? candidate->GetName() == name : SameText(candidate->GetName(), name)) &&
           rightList.FindByID(candidate->ID) == nullptr;
  });
}

void MatchChildrenByName(TVELNamedObjectsList& rightList, const TVELNamedObjectsList& leftList, TVELEntity& entity,
                         bool triggers) {
  const std::vector<TVELNamedObject*> children(rightList.begin(), rightList.end());
  std::vector<bool> paired(children.size());
  // The exact round goes over all children before the round that ignores case begins. With left
  // foo (1) and Foo (2) and right Foo and foo, the exact round gives Foo 2 and foo 1; ignoring
  // case at once could hand number 1 to Foo.
  for (const bool exact : {true, false})
    for (std::size_t i = 0; i < children.size(); ++i) {
      TVELNamedObject* child = children[i];
      if (paired[i]) continue;
      const TVELNamedObject* partner = FreeChildOfName(leftList, rightList, child->GetName(), exact);
      if (partner == nullptr) continue;
      paired[i] = true;
      const int32_t oldID = child->ID;
      child->SetID(partner->ID);
      if (triggers)
        for (TVELAttribute* attribute : entity.Attributes)
          if (attribute->TriggerID == oldID) attribute->TriggerID = partner->ID;
    }
}

// The two roles are kept apart because a pair stores the attribute of the parent in KeyID and that
// of the child in ForeignKeyID, and RenumberAttribute must change the right one.
struct TEntityRelationships {
  TVELObjectRefs asParent;
  TVELObjectRefs asChild;
};

TEntityRelationships CollectEntityRelationships(const TVELEntity& entity) {
  TEntityRelationships result;
  // An entity outside a model gives two empty lists, so renumbering its attributes then changes
  // the entity's own references alone.
  if (const auto* root = dynamic_cast<const TVELNamedObjectsBase*>(GetRootOwner(&entity))) {
    CollectRelationshipsToChild(entity.ID, *root, result.asChild);
    CollectRelationshipsFromParent(entity.ID, *root, result.asParent);
  }
  return result;
}

bool InAnyIndex(const TVELEntity& entity, const TVELAttribute& attribute) {
  std::vector<TVELIndex*> indexes;
  entity.GetIndexesUsingAttribute(attribute, indexes);
  return !indexes.empty();
}

int ColumnPosition(const TVELIndex& index, const std::string& name) { return index.Columns.IndexOfName(name); }

// The left object of the name and of the right one's class: objects of
// different kinds (a table and a function) may share a name, and the one
// the name finds first need not be the partner. The look-up by name comes
// first; the walk over the list only where it found another kind.
template <class TFind, class TSame>
const TVELNamedObject* PartnerOfClass(const TVELDataDictionary& left, const TVELNamedObject& object, TFind find,
                                      TSame sameName) {
  // The result can be null or still of another class when the walk finds nothing better, so
  // callers check the class again before pairing. When the look-up finds nothing at all, the walk
  // is not tried.
  const TVELNamedObject* first = find();
  if (first == nullptr || SameClass(*first, object)) return first;
  for (const TVELNamedObject* candidate : left)
    if (candidate != nullptr && SameClass(*candidate, object) && sameName(*candidate)) return candidate;
  return first;
}

}  // namespace

// Gives -1 for a list without objects. The shifts can use the value unchecked, because with an
// empty list their loops do not run.
int32_t LowestID(const TVELNamedObjectsBase& list) {
  int32_t low = -1;
  for (const TVELNamedObject* object : list)
    if (object != nullptr && (low == -1 || object->ID < low)) low = object->ID;
  return low;
}

// Changes the number of a top-level object together with the references to it in its own model. An
// object without a model root just gets the number. The new number must not be in use in the
// model: references hold bare numbers, so two objects sharing one could no longer be told apart.
void RenumberObject(TVELNamedObject& object, int32_t newID) {
  const int32_t oldID = object.ID;
  object.SetID(newID);
  if (oldID == newID) return;
  auto* root = dynamic_cast<TVELNamedObjectsList*>(GetRootOwner(&object));
  if (root == nullptr) return;
  // Connections may end at any kind (a sub-category is the child of its
  // connection), so the ends and associated objects move for every kind.
  TVELObjectRefs connections;
  // The connections are gathered before any is changed, since the loop alters the very ends by
  // which they are found.
  root->CollectConnectionsOf(oldID, true, true, connections);
  for (TVELNamedObject* item : connections) {
    auto* connection = dynamic_cast<TVELConnection*>(item);
    if (connection == nullptr) continue;
    // Both ends are tested separately, because a connection may start and end at the same object.
    if (connection->ChildObjectID == oldID) connection->SetChildObjectID(newID);
    if (connection->ParentObjectID == oldID) connection->SetParentObjectID(newID);
  }
  TVELObjectRefs referring;
  root->CollectReferringTo(oldID, referring);
  for (TVELNamedObject* item : referring) item->AOID = newID;

  const TVELObjectType type = dynamic_cast<TVELDatabaseObject&>(object).ObjectType;
  // Attributes refer to domains and sequences by number, and indexes refer to relationships. The
  // other kinds have no such links to move, so the walk over the entities is spared.
  if (type != TVELObjectType::Domain && type != TVELObjectType::Sequence && type != TVELObjectType::Relationship)
    return;
  for (TVELNamedObject* item : *root) {
    auto* entity = dynamic_cast<TVELEntity*>(item);
    if (entity == nullptr) continue;
    if (type == TVELObjectType::Relationship) {
      for (TVELIndex* index : entity->Indexes)
        if (index->RelationshipID == oldID) index->RelationshipID = newID;
      continue;
    }
    // The stored links, not the effective ones: a link the target cannot use
    // now is still the model's and must not come to name another object.
    for (TVELAttribute* attribute : entity->Attributes) {
      if (type == TVELObjectType::Domain && attribute->DomainID == oldID) attribute->DomainID = newID;
      if (type == TVELObjectType::Sequence && attribute->SequenceID == oldID) attribute->SequenceID = newID;
    }
  }
}

// The two lists must hold the relationships of this attribute's own entity. Attributes are
// numbered within their entity, so number 3 exists in many tables, and a foreign list would have
// the pairs of other columns rewritten. Callers gather the lists once per entity and pass them for
// each attribute.
void RenumberAttribute(TVELAttribute& attribute, int32_t newID, const TVELNamedObjectsBase& asParent,
                       const TVELNamedObjectsBase& asChild) {
  const int32_t oldID = attribute.ID;
  attribute.SetID(newID);
  if (oldID == newID) return;
  // Where the entity is the child, its attribute is the foreign key of the pair; where it is the
  // parent, the attribute is the key. After both loops follow the index columns, the primary key
  // and the unique constraints of the entity itself.
  for (TVELNamedObject* item : asChild)
    if (auto* relationship = dynamic_cast<TVELRelationship*>(item))
      for (TVELPair* pair : relationship->Pairs)
        if (pair->ForeignKeyID == oldID) pair->ForeignKeyID = newID;
  for (TVELNamedObject* item : asParent)
    if (auto* relationship = dynamic_cast<TVELRelationship*>(item))
      for (TVELPair* pair : relationship->Pairs)
        if (pair->KeyID == oldID) pair->KeyID = newID;
  TVELEntity* entity = attribute.GetEntity();
  if (entity == nullptr) return;
  for (TVELIndex* index : entity->Indexes)
    for (TVELIndexColumn* column : index->Columns)
      if (column->AttributeID == oldID) column->AttributeID = newID;
  const std::string oldText = std::to_string(oldID);
  const std::string newText = std::to_string(newID);
  if (entity->PKConstraint) ReplaceAttributeID(entity->PKConstraint->AttributeIDs, oldText, newText);
  // Check constraints name the columns their expression reads; those lists
  // are worked out again from the expression, so they stay as they are.
  for (TVELConstraint* constraint : entity->TableConstraints)
    if (constraint->Kind == TVELConstraintKind::Unique) ReplaceAttributeID(constraint->AttributeIDs, oldText, newText);
}

// Gives the schema in the left model's spelling, or empty text when either model lacks settings or
// the two defaults differ. Empty text switches off the equating of bare and qualified names in the
// passes.
std::string SharedDefaultSchema(const TVELDataDictionary& left, const TVELDataDictionary& right) {
  if (!left.DatabaseSettings || !right.DatabaseSettings) return std::string();
  const std::string& schema = left.DatabaseSettings->defaultschema;
  if (schema.empty() || !SameText(schema, right.DatabaseSettings->defaultschema)) return std::string();
  return schema;
}

// True only when exactly one side is bare and the other names the default: with "public" as
// default, "" and "PUBLIC" agree, while two bare names, or two spelled-out ones, give false and
// are left to the caller's plain comparison.
bool OnlyDefaultSchemaDiffers(const std::string& a, const std::string& b, const std::string& defaultSchema) {
  if (defaultSchema.empty()) return false;
  return (a.empty() && SameText(b, defaultSchema)) || (b.empty() && SameText(a, defaultSchema));
}

// Pairs by names from the start; equal identifiers in the two models mean nothing here. Without a
// schema mapping, the pass by simple names accepts a partner from any schema.
void MatchDictionaryIDs(const TVELDataDictionary& left, TVELDataDictionary& right,
                        const TVELStringMappingList* schemaMapping) {
  TVELDataDictionaryIDMatcher matcher;
  matcher.Left = &left;
  matcher.Right = &right;
  matcher.DefaultSchema = SharedDefaultSchema(left, right);
  if (schemaMapping != nullptr) matcher.SchemaMapping.Assign(*schemaMapping);
  matcher.Execute();
}

// Trusts equal identifiers before names, so an object renamed between the versions keeps its
// partner. DefaultSchema is not set, so a bare name and one in the default schema are not treated
// as equal in the exact and qualified passes.
void MatchVersionIDs(const TVELDataDictionary& left, TVELDataDictionary& right,
                     const TVELStringMappingList* schemaMapping) {
  TVELDataDictionaryIDMatcher matcher;
  matcher.Left = &left;
  matcher.Right = &right;
  matcher.PairByIdentifierFirst = true;
  if (schemaMapping != nullptr) matcher.SchemaMapping.Assign(*schemaMapping);
  matcher.Execute();
}

void TVELDataDictionaryIDMatcher::Execute() {
  matched_.clear();
  matchedSet_.clear();
  sharedIDs_.clear();
  sharedChildIDs_.clear();
  if (Left == nullptr || Right == nullptr) return;
  // Must come before the shift, which replaces the very numbers that are compared here.
  if (PairByIdentifierFirst) RememberSharedIDs();
  ShiftIDs();
  // After the shift the left numbers are free on the right, so the remembered objects can take
  // theirs back. They count as matched from then on, and the name passes leave them alone.
  for (const auto& [object, id] : sharedIDs_) Pair(*object, id);
  MatchByExactNames();
  MatchByQualifiedNames();
  MatchBySimpleNames();
  MatchEntitiesByNeighbours();
  // Taken after the last pass that pairs entities, so the children of late pairs are handled too.
  const std::vector<TVELEntity*> entities = MatchedEntities();
  for (TVELEntity* entity : entities)
    if (const TVELEntity* partner = LeftPartner(*entity)) ShiftChildIDs(*partner, *entity);
  for (TVELEntity* entity : entities)
    if (const TVELEntity* partner = LeftPartner(*entity)) MatchChildren(*partner, *entity);
  // Relationships wait until entities and attributes are paired, because they are compared by the
  // numbers of both. Numbering the rest comes last, when it is settled which objects found no
  // partner.
  MatchRelationships();
  NumberUnmatched();
}

// Meaningful once ShiftIDs has run: from then on a left number appears on the right only through
// pairing. Each pass asks this before it pairs, so that two right objects do not share one
// partner.
bool TVELDataDictionaryIDMatcher::IsFreeOnRight(int32_t id) const { return Right->FindByID(id) == nullptr; }

// Records the object and gives it the partner's number, moving the references along. The caller
// must have checked that the number is free.
void TVELDataDictionaryIDMatcher::Pair(TVELNamedObject& right, int32_t leftID) {
  matched_.push_back(&right);
  matchedSet_.insert(&right);
  RenumberObject(right, leftID);
}

std::vector<TVELEntity*> TVELDataDictionaryIDMatcher::MatchedEntities() const {
  std::vector<TVELEntity*> result;
  // Pair appends on each call, so an entity paired again stands in the list twice; it is returned
  // once, at its first place.
  std::unordered_set<const TVELNamedObject*> seen;
  for (TVELNamedObject* object : matched_)
    if (auto* entity = dynamic_cast<TVELEntity*>(object); entity != nullptr && seen.insert(entity).second)
      result.push_back(entity);
  return result;
}

// Works through the shared number, so it suits paired entities only. It gives null when the left
// object of that number is not an entity.
const TVELEntity* TVELDataDictionaryIDMatcher::LeftPartner(const TVELEntity& right) const {
  return dynamic_cast<const TVELEntity*>(Left->FindByID(right.ID));
}

// With right numbers 1 to 3 and a left last number of 40, a = 40, n = 3 and low = 1, so the
// objects become 44, 45 and 46. Numbers 41 to 43 stay open, enough for NumberUnmatched even if no
// object finds a partner. As the new numbers lie above the old ones, no object lands on one still
// to be moved.
void TVELDataDictionaryIDMatcher::ShiftIDs() {
  Right->RecalcLastID();
  const int32_t a = std::max(EffectiveLastID(*Right), EffectiveLastID(*Left));
  const int32_t low = LowestID(*Right);
  const int32_t n = Right->Count();
  const std::vector<TVELNamedObject*> objects(Right->begin(), Right->end());
  for (TVELNamedObject* object : objects) RenumberObject(*object, object->ID + a + n - low + 1);
}

// Names pair exactly first: on a server that keeps quoted names as written
// (foo and "Foo" on PostgreSQL and Firebird, tables on MariaDB with
// lower_case_table_names=0) two names that differ only in case are two
// objects, and the pass that ignores case would pair one of them crosswise
// and leave the other without a partner. Routines of one name (overloads)
// pair with the one of the same code where there is one.
void TVELDataDictionaryIDMatcher::MatchByExactNames() {
  const std::vector<TVELNamedObject*> objects(Right->begin(), Right->end());
  for (TVELNamedObject* object : objects) {
    // Relationships are left out of the name passes; MatchRelationships pairs them by their ends.
    if (dynamic_cast<TVELRelationship*>(object) != nullptr || IsMatched(object)) continue;
    const auto* database = dynamic_cast<const TVELDatabaseObject*>(object);
    if (database == nullptr) continue;
    const std::string name = database->GetNonQuotedName();
    // A partner must have the same class, the same name to the letter and the same schema, or one
    // that differs only by leaving out the shared default, and its number must still be free.
    const auto sameName = [&](const TVELNamedObject* candidate) {
      const auto* left = dynamic_cast<const TVELDatabaseObject*>(candidate);
      return left != nullptr && SameClass(*candidate, *object) && left->GetNonQuotedName() == name &&
             (left->Schema == database->Schema ||
              OnlyDefaultSchemaDiffers(left->Schema, database->Schema, DefaultSchema)) &&
             IsFreeOnRight(candidate->ID);
    };
    const TVELNamedObject* partner = nullptr;
    // For a routine the name alone may fit several overloads. If the left model has two named f,
    // the right one with the second's code finds that one first; only when no code agrees does the
    // search below take the first free f.
    if (const auto* code = dynamic_cast<const TVELCodeObject*>(object))
      partner = Left->FindFirstNamed(name, [&](const TVELNamedObject* candidate) {
        const auto* left = dynamic_cast<const TVELCodeObject*>(candidate);
        return left != nullptr && left->Code == code->Code && sameName(candidate);
      });
    if (partner == nullptr) partner = Left->FindFirstNamed(name, sameName);
    if (partner != nullptr) Pair(*object, partner->ID);
  }
}

// Takes what the exact pass left over and accepts names that differ in case. It must run after
// that pass, or a name in other letters could take the partner of an exact one.
void TVELDataDictionaryIDMatcher::MatchByQualifiedNames() {
  const std::vector<TVELNamedObject*> objects(Right->begin(), Right->end());
  for (TVELNamedObject* object : objects) {
    if (dynamic_cast<TVELRelationship*>(object) != nullptr || IsMatched(object)) continue;
    auto* database = dynamic_cast<TVELDatabaseObject*>(object);
    if (database == nullptr) continue;
    const auto byQualifiedName = [&](const std::string& name) {
      return PartnerOfClass(
          *Left, *object, [&] { return Left->FindByQualifiedName(name); },
          [&](const TVELNamedObject& candidate) {
            const auto* db = dynamic_cast<const TVELDatabaseObject*>(&candidate);
            return db != nullptr && SameText(db->GetNonQuotedQualifiedName(), StripNameQuotes(name));
          });
    };
    const TVELNamedObject* partner = byQualifiedName(database->GetNonQuotedQualifiedName());
    // Otherwise the same name spelled the other way round the default schema:
    // bare where the right one names it, in it where the right one is bare.
    if ((partner == nullptr || !SameClass(*partner, *object)) && !DefaultSchema.empty()) {
      if (database->Schema.empty())
        partner = byQualifiedName(DefaultSchema + "." + database->GetName());
      else if (SameText(database->Schema, DefaultSchema))
        partner = byQualifiedName(database->GetName());
    }
    // The class is checked once more because PartnerOfClass may return an object of another kind.
    if (partner != nullptr && SameClass(*partner, *object) && IsFreeOnRight(partner->ID)) Pair(*object, partner->ID);
  }
}

// The mapping is looked up by the left schema. If it maps dev to prod, a left object in dev
// accepts prod in any case and refuses test, while a left schema without an entry accepts any
// right schema.
bool TVELDataDictionaryIDMatcher::SchemaMatches(const std::string& leftSchema, const std::string& rightSchema) const {
  const std::string mapped = SchemaMapping.GetRightIgnoreCase(leftSchema);
  if (mapped.empty()) return true;
  return SameText(mapped, rightSchema);
}

// Compares names without their schema, so it finds objects that moved to another schema. It runs
// after the passes that respect the schema, so that a partner in the object's own schema comes
// first. One candidate is tried; if it is taken or its schema does not fit, the object stays
// unpaired here.
void TVELDataDictionaryIDMatcher::MatchBySimpleNames() {
  const std::vector<TVELNamedObject*> objects(Right->begin(), Right->end());
  for (TVELNamedObject* object : objects) {
    if (dynamic_cast<TVELRelationship*>(object) != nullptr || IsMatched(object)) continue;
    const TVELNamedObject* partner = PartnerOfClass(
        *Left, *object, [&] { return Left->FindByName(object->GetName()); },
        [&](const TVELNamedObject& candidate) { return SameText(candidate.GetName(), object->GetName()); });
    if (partner == nullptr || !SameClass(*partner, *object) || !IsFreeOnRight(partner->ID)) continue;
    const auto* leftObject = dynamic_cast<const TVELDatabaseObject*>(partner);
    const auto* rightObject = dynamic_cast<const TVELDatabaseObject*>(object);
    if (leftObject == nullptr || rightObject == nullptr) continue;
    if (SchemaMatches(leftObject->Schema, rightObject->Schema)) Pair(*object, partner->ID);
  }
}

bool TVELDataDictionaryIDMatcher::NamesEqual(const std::string& a, const std::string& b) const {
  return IgnoreCase ? SameText(a, b) : a == b;
}

void TVELDataDictionaryIDMatcher::MatchEntitiesByNeighbours() {
  MatchEntitiesByRelationships();
  MatchEntitiesBySameColumns();
}

// Finds renamed entities through a relationship that kept its name. If the same relationship joins
// Orders to Customer on the left and Orders to Client on the right, Client takes the number of
// Customer.
void TVELDataDictionaryIDMatcher::MatchEntitiesByRelationships() {
  const std::vector<TVELNamedObject*> objects(Right->begin(), Right->end());
  for (TVELNamedObject* object : objects) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr || IsMatched(entity)) continue;
    TVELObjectRefs relationships;
    GetRelationshipsOfObject(entity->ID, *Right, relationships);
    for (TVELNamedObject* item : relationships) {
      auto* relationship = dynamic_cast<TVELRelationship*>(item);
      if (relationship == nullptr) continue;
      // The left relationship is found by name and not by number, because MatchRelationships runs
      // later and itself needs paired entities.
      const auto* leftRelationship =
          dynamic_cast<const TVELRelationship*>(Left->FindByQualifiedName(relationship->GetNonQuotedQualifiedName()));
      if (leftRelationship == nullptr) continue;
      const TVELEntity* leftChild = leftRelationship->GetChildEntity();
      const TVELEntity* leftParent = leftRelationship->GetParentEntity();
      const TVELEntity* rightChild = relationship->GetChildEntity();
      const TVELEntity* rightParent = relationship->GetParentEntity();
      const TVELEntity* partner = nullptr;
      // The end whose names agree serves as the fixed point, and the left entity at the opposite
      // end becomes the candidate. The child end is tried first.
      if (leftChild != nullptr && rightChild != nullptr && NamesEqual(leftChild->GetName(), rightChild->GetName()))
        partner = leftParent;
      else if (leftParent != nullptr && rightParent != nullptr &&
               NamesEqual(leftParent->GetName(), rightParent->GetName()))
        partner = leftChild;
      if (partner != nullptr && IsFreeOnRight(partner->ID)) Pair(*entity, partner->ID);
    }
  }
}

void TVELDataDictionaryIDMatcher::MatchEntitiesBySameColumns() {
  TVELObjectRefs candidates;
  Left->GetEntities(candidates);
  // Leaves only entities without a right partner. The walk goes from the end, so a removal does
  // not shift the entries still to be visited.
  for (int i = candidates.Count() - 1; i >= 0; --i)
    if (!IsFreeOnRight(candidates.GetObject(i)->ID)) candidates.Remove(candidates.GetObject(i));
  if (candidates.Count() == 0) return;
  const std::vector<TVELNamedObject*> objects(Right->begin(), Right->end());
  for (TVELNamedObject* object : objects) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr || IsMatched(entity)) continue;
    for (const TVELEntity* candidate : candidates.Items<TVELEntity>()) {
      const int count = candidate->Attributes.Count();
      // Lists shorter than ten columns are not paired this way, however alike they are: two small
      // tables with just ID and NAME would otherwise become partners by chance. From ten on, all
      // names and script types must agree in order, with case counted.
      if (count < 10 || count != entity->Attributes.Count()) continue;
      bool same = true;
      for (int i = 0; i < count && same; ++i) {
        const TVELAttribute* l = candidate->Attributes.GetItem(i);
        const TVELAttribute* r = entity->Attributes.GetItem(i);
        same = l->GetName() == r->GetName() && l->GetScriptDataType() == r->GetScriptDataType();
      }
      // Candidates were filtered before the loop, but an earlier entity may have taken this one
      // since, so its freedom is asked again.
      if (same && IsFreeOnRight(candidate->ID)) Pair(*entity, candidate->ID);
    }
  }
}

// Does for the children of one pair what ShiftIDs does for the model, so that a left child number
// on the right means a paired child. Attributes go through RenumberAttribute because relationship
// pairs, index columns and key lists name them by number; the other kinds need a plain new number,
// with the trigger links taken along.
void TVELDataDictionaryIDMatcher::ShiftChildIDs(const TVELEntity& left, TVELEntity& right) {
  const TEntityRelationships relationships = CollectEntityRelationships(right);
  right.Attributes.RecalcLastID();
  const int32_t a = std::max(EffectiveLastID(right.Attributes), EffectiveLastID(left.Attributes));
  const int32_t low = LowestID(right.Attributes);
  const int32_t n = right.Attributes.Count();
  const std::vector<TVELAttribute*> attributes(right.Attributes.begin(), right.Attributes.end());
  for (TVELAttribute* attribute : attributes)
    RenumberAttribute(*attribute, attribute->ID + a + n - low + 1, relationships.asParent, relationships.asChild);
  right.Attributes.RecalcLastID();
  ShiftPlainChildren(right.Indexes, left.Indexes, right, false);
  ShiftPlainChildren(right.Triggers, left.Triggers, right, true);
  ShiftPlainChildren(right.TableConstraints, left.TableConstraints, right, false);
}

void TVELDataDictionaryIDMatcher::RememberSharedIDs() {
  auto remember = [](const TVELNamedObjectsBase& leftList, const TVELNamedObjectsBase& rightList, auto& into) {
    for (TVELNamedObject* object : rightList) {
      if (object == nullptr) continue;
      const TVELNamedObject* partner = leftList.FindByID(object->ID);
      // An equal number counts only between objects of the same class, so a view that has the
      // number of a left table is left to the name passes.
      if (partner != nullptr && SameClass(*partner, *object)) into.emplace_back(object, object->ID);
    }
  };
  remember(*Left, *Right, sharedIDs_);
  for (const auto& [object, id] : sharedIDs_) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    // The plain cast holds because remember kept only pairs of the same class, so the left object
    // of an entity is an entity too.
    const auto* partner = static_cast<const TVELEntity*>(Left->FindByID(id));
    auto& children = sharedChildIDs_[entity];
    remember(partner->Attributes, entity->Attributes, children);
    remember(partner->Indexes, entity->Indexes, children);
    remember(partner->Triggers, entity->Triggers, children);
    remember(partner->TableConstraints, entity->TableConstraints, children);
  }
}

// After ShiftChildIDs: the children remembered take their own identifiers
// back, which the name passes then find taken.
void TVELDataDictionaryIDMatcher::RestoreSharedChildIDs(const TVELEntity& left, TVELEntity& right) {
  const auto children = sharedChildIDs_.find(&right);
  // Entities that were not paired by identifier have no entry and stop here, as do those whose
  // number is no longer that of the left entity.
  if (children == sharedChildIDs_.end() || left.ID != right.ID) return;
  const TEntityRelationships relationships = CollectEntityRelationships(right);
  for (const auto& [child, id] : children->second) {
    if (auto* attribute = dynamic_cast<TVELAttribute*>(child)) {
      RenumberAttribute(*attribute, id, relationships.asParent, relationships.asChild);
      continue;
    }
    const int32_t oldID = child->ID;
    child->SetID(id);
    if (dynamic_cast<TVELTrigger*>(child) != nullptr)
      for (TVELAttribute* attribute : right.Attributes)
        if (attribute->TriggerID == oldID) attribute->TriggerID = id;
  }
  right.Attributes.RecalcLastID();
}

// Expects the children shifted. Remembered identifiers are restored before the passes by name,
// which test whether a left number is free. Attributes have a routine of their own, as they can
// also be paired under another name.
void TVELDataDictionaryIDMatcher::MatchChildren(const TVELEntity& left, TVELEntity& right) {
  RestoreSharedChildIDs(left, right);
  MatchAttributes(left, right);
  MatchChildrenByName(right.Indexes, left.Indexes, right, false);
  MatchChildrenByName(right.Triggers, left.Triggers, right, true);
  MatchChildrenByName(right.TableConstraints, left.TableConstraints, right, false);
  // The paired constraints in the left order, the unpaired ones behind them.
  int k = 0;
  for (const TVELConstraint* constraint : left.TableConstraints) {
    TVELNamedObject* partner = right.TableConstraints.FindByID(constraint->ID);
    if (partner == nullptr) continue;
    // The places before k are settled and not touched again. With left A, B, C and right C, X, A,
    // the partner of A is swapped to the front, giving A, X, C; B has none; C is swapped to place
    // 1, giving A, C, X.
    right.TableConstraints.Exchange(right.TableConstraints.IndexOf(partner), k);
    ++k;
  }
}

// Looks for an attribute whose check or not-null constraint agrees in name and text, ignoring
// case. An unnamed or empty constraint proves nothing and finds nothing. Attributes up to aboveID
// are passed over, as they hold left numbers already.
TVELAttribute* FindAttributeByConstraint(const TVELEntity& entity, const TVELConstraint* constraint,
                                         int32_t aboveID) {
  if (constraint == nullptr || constraint->GetName().empty() || constraint->Value.empty()) return nullptr;
  const bool check = constraint->Kind == TVELConstraintKind::Check;
  for (TVELAttribute* attribute : entity.Attributes) {
    if (attribute->ID <= aboveID) continue;
    const TVELConstraint* own = check ? attribute->CheckConstraint.get() : attribute->NotNullConstraint.get();
    if (own != nullptr && SameText(own->GetName(), constraint->GetName()) && SameText(own->Value, constraint->Value))
      return attribute;
  }
  return nullptr;
}

// Pairs by name first, then tries to recognise renamed attributes by other signs, in passes A to
// D. A pass works on what the earlier ones left over, so the order decides which sign wins when
// two point to different partners.
void TVELDataDictionaryIDMatcher::MatchAttributes(const TVELEntity& left, TVELEntity& right) {
  const TEntityRelationships relationships = CollectEntityRelationships(right);
  auto renumber = [&](TVELAttribute& attribute, int32_t id) {
    RenumberAttribute(attribute, id, relationships.asParent, relationships.asChild);
  };
  int k = 0;
  const std::vector<TVELAttribute*> rightAttributes(right.Attributes.begin(), right.Attributes.end());
  std::vector<bool> paired(rightAttributes.size());
  for (const bool exact : {true, false})
    for (std::size_t i = 0; i < rightAttributes.size(); ++i) {
      TVELAttribute* attribute = rightAttributes[i];
      if (paired[i]) continue;
      const TVELNamedObject* partner = FreeChildOfName(left.Attributes, right.Attributes, attribute->GetName(), exact);
      if (partner == nullptr) continue;
      paired[i] = true;
      renumber(*attribute, partner->ID);
      ++k;
    }
  // As many pairs as left attributes means none is left to look for.
  if (k == left.Attributes.Count()) return;

  // Right attributes above this still wait for a partner.
  const int32_t limit = EffectiveLastID(left.Attributes);
  std::vector<const TVELAttribute*> unpaired;
  for (const TVELAttribute* attribute : left.Attributes)
    if (right.Attributes.FindByID(attribute->ID) == nullptr) unpaired.push_back(attribute);

  // Each pass walks the waiting left attributes from the last to the first.
  auto pass = [&](auto findPartner) {
    // Going backwards lets a paired entry be erased without moving the ones still to come.
    for (int i = static_cast<int>(unpaired.size()) - 1; i >= 0; --i) {
      const TVELAttribute* attribute = unpaired[i];
      if (right.Attributes.FindByID(attribute->ID) != nullptr) continue;
      TVELAttribute* partner = findPartner(*attribute);
      if (partner == nullptr) continue;
      renumber(*partner, attribute->ID);
      unpaired.erase(unpaired.begin() + i);
    }
  };
  // A: the named column check constraint.
  pass([&](const TVELAttribute& attribute) {
    return FindAttributeByConstraint(right, attribute.CheckConstraint.get(), limit);
  });
  // B: the named not-null constraint, and the same type.
  pass([&](const TVELAttribute& attribute) -> TVELAttribute* {
    TVELAttribute* found = FindAttributeByConstraint(right, attribute.NotNullConstraint.get(), limit);
    // A not-null constraint says less about a column than a check expression, so the type must
    // agree too. If it does not, the search ends without trying a further attribute.
    if (found == nullptr || !SameText(found->GetScriptDataType(), attribute.GetScriptDataType())) return nullptr;
    return found;
  });
  // C: the same places in the same-named indexes.
  if (!unpaired.empty())
    pass([&](const TVELAttribute& attribute) -> TVELAttribute* {
      std::vector<TVELIndex*> leftIndexes;
      left.GetIndexesUsingAttribute(attribute, leftIndexes);
      if (leftIndexes.empty()) return nullptr;
      for (TVELAttribute* candidate : right.Attributes) {
        if (candidate->ID <= limit) continue;
        std::vector<TVELIndex*> rightIndexes;
        right.GetIndexesUsingAttribute(*candidate, rightIndexes);
        // The candidate must belong to as many indexes as the left attribute, and each left index
        // needs a right one of the same name with the column at the same position. A column second
        // in IX_A and first in IX_B pairs only with one that is second and first there as well.
        if (rightIndexes.size() != leftIndexes.size()) continue;
        bool qualifies = true;
        for (const TVELIndex* leftIndex : leftIndexes) {
          const TVELIndex* rightIndex = nullptr;
          for (const TVELIndex* index : rightIndexes)
            if (SameText(index->GetName(), leftIndex->GetName())) {
              rightIndex = index;
              break;
            }
          if (rightIndex == nullptr || ColumnPosition(*rightIndex, candidate->GetName()) !=
                                           ColumnPosition(*leftIndex, attribute.GetName())) {
            qualifies = false;
            break;
          }
        }
        if (qualifies) return candidate;
      }
      return nullptr;
    });
  // D: the same place in the list and the same physical type, outside every index.
  pass([&](const TVELAttribute& attribute) -> TVELAttribute* {
    // With left ID, NAME, CITY and right ID, NAME, TOWN, the last two columns stand at place 2,
    // and with equal physical types TOWN takes the number of CITY. The right list must still be in
    // its own order, as the place is all that links them.
    const int position = left.Attributes.IndexOf(&attribute);
    if (position < 0 || position >= right.Attributes.Count()) return nullptr;
    TVELAttribute* candidate = right.Attributes.GetItem(position);
    if (candidate->ID <= limit) return nullptr;
    if (!SameText(candidate->DataType->GetPhysicalText(), attribute.DataType->GetPhysicalText())) return nullptr;
    // An indexed column had its chance in pass C; pairing it by place alone would ignore that its
    // indexes did not agree.
    if (InAnyIndex(left, attribute) || InAnyIndex(right, *candidate)) return nullptr;
    return candidate;
  });
}

// Each left pair must occur on the right with the same two attribute numbers, which makes sense
// only after the attributes are paired. Further pairs on the right do not matter, and a left
// relationship without pairs matches at once. Otherwise an equal, non-empty foreign key name is
// enough, so a key whose columns changed still finds its partner.
bool PairsOrFKMatch(const TVELRelationship& right, const TVELRelationship& left) {
  bool pairsMatch = true;
  for (const TVELPair* pair : left.Pairs) {
    bool found = false;
    for (const TVELPair* other : right.Pairs)
      if (other->KeyID == pair->KeyID && other->ForeignKeyID == pair->ForeignKeyID) {
        found = true;
        break;
      }
    if (!found) {
      pairsMatch = false;
      break;
    }
  }
  if (pairsMatch) return true;
  const std::string rightName = right.FKConstraint ? right.FKConstraint->GetName() : std::string();
  const std::string leftName = left.FKConstraint ? left.FKConstraint->GetName() : std::string();
  return !rightName.empty() && !leftName.empty() && SameText(rightName, leftName);
}

void TVELDataDictionaryIDMatcher::MatchRelationships() {
  TVELObjectRefs leftRelationships;
  Left->GetRelationships(leftRelationships);
  const std::vector<TVELNamedObject*> objects(Right->begin(), Right->end());
  for (TVELNamedObject* object : objects) {
    auto* relationship = dynamic_cast<TVELRelationship*>(object);
    if (relationship == nullptr || IsMatched(relationship)) continue;
    const TVELEntity* parent = relationship->GetParentEntity();
    const TVELEntity* child = relationship->GetChildEntity();
    const int32_t p = parent != nullptr ? static_cast<int32_t>(parent->ID) : -1;
    const int32_t c = child != nullptr ? static_cast<int32_t>(child->ID) : -1;
    for (const TVELRelationship* candidate : leftRelationships.Items<TVELRelationship>()) {
      const TVELEntity* candidateParent = candidate->GetParentEntity();
      const TVELEntity* candidateChild = candidate->GetChildEntity();
      // Numbers can be compared because paired entities share them. An unpaired right entity still
      // carries its shifted number, which no left entity has, so its relationships find no
      // candidate.
      if (candidateParent == nullptr || candidateChild == nullptr || candidateParent->ID != p ||
          candidateChild->ID != c || !IsFreeOnRight(candidate->ID))
        continue;
      if (PairsOrFKMatch(*relationship, *candidate)) {
        Pair(*relationship, candidate->ID);
        // The first fitting left relationship wins; a second one between the same tables stays
        // free for another right one.
        break;
      }
    }
  }
  // A table's keys are written in the order the model lists their
  // relationships, and a server may list them otherwise (SQLite gives a
  // table's keys the other way round): the paired ones take the left
  // order in the places they hold, so that only what differs shows.
  std::vector<TVELNamedObject*> wanted;
  std::vector<int> places;
  for (const TVELNamedObject* left : leftRelationships) {
    TVELNamedObject* right = Right->FindByID(left->ID);
    if (right == nullptr || dynamic_cast<TVELRelationship*>(right) == nullptr || !IsMatched(right)) continue;
    wanted.push_back(right);
    places.push_back(Right->IndexOf(right));
  }
  std::sort(places.begin(), places.end());
  // Here wanted is in left order and places holds the sorted positions of the same objects. If the
  // first key stands at 5 and the second at 2, places becomes 2, 5: the first is swapped to 2,
  // which puts the second at 5. Objects other than these keep their positions.
  for (std::size_t k = 0; k < wanted.size(); ++k)
    if (const int at = Right->IndexOf(wanted[k]); at != places[k]) Right->Exchange(at, places[k]);
}

// Gives unpaired objects the numbers after the left model's last, so they meet no left object in a
// comparison by identifier. With a left last number of 40, the first unpaired object becomes 41.
// It must be the last step, since it ends the rule that waiting objects stand above the gap.
void TVELDataDictionaryIDMatcher::NumberUnmatched() {
  int32_t next = EffectiveLastID(*Left);
  const std::vector<TVELNamedObject*> objects(Right->begin(), Right->end());
  for (TVELNamedObject* object : objects)
    if (!IsMatched(object)) RenumberObject(*object, ++next);
  Right->RecalcLastID();
  // Only paired entities had their children shifted, so only theirs need closing up; the children
  // of an unpaired entity still have their own numbers.
  for (TVELEntity* entity : MatchedEntities()) {
    const TVELEntity* left = LeftPartner(*entity);
    if (left == nullptr) continue;
    const TEntityRelationships relationships = CollectEntityRelationships(*entity);
    int32_t nextAttribute = EffectiveLastID(left->Attributes);
    // Fixed before numbering starts: attributes up to it are paired, those above it wait. The
    // running number grows past it and could not serve as the test.
    const int32_t limit = nextAttribute;
    const std::vector<TVELAttribute*> attributes(entity->Attributes.begin(), entity->Attributes.end());
    for (TVELAttribute* attribute : attributes)
      if (attribute->ID > limit)
        RenumberAttribute(*attribute, ++nextAttribute, relationships.asParent, relationships.asChild);
    entity->Attributes.RecalcLastID();
    NumberUnpairedChildren(entity->Indexes, left->Indexes, *entity, false);
    NumberUnpairedChildren(entity->Triggers, left->Triggers, *entity, true);
    NumberUnpairedChildren(entity->TableConstraints, left->TableConstraints, *entity, false);
  }
}
