/*
 * Holds the whole data model as one owning list of top-level objects, together with the target's
 * settings, type list and packages. Objects enter through AddCreated, which names them, hooks
 * their events and announces them, or through AddCopy, which Assign and AppendModel use to take
 * over another model. Lookups and collectors walk that list and descend into entities, whose
 * attributes, indexes, triggers and constraints are not top-level objects themselves. Deletion and
 * key repair can cascade through relationships, so those loops read the list's count afresh. The
 * target should be set before objects are copied in, as Assign does.
 */
#include "model/zDataDictionary.h"

#include <algorithm>
#include <cassert>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConnection.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zIndex.h"
#include "model/zModelFactory.h"
#include "model/zPackages.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

// Clears an event the container installed for the length of one call, also
// when the call raises: a handler left behind would call into a container
// that may be gone by the next change.
class TEventScope {
public:
  // The scope keeps a reference, so the event's owner must outlive it. A handler already installed
  // is overwritten and not put back: the event is empty once the scope ends.
  TEventScope(TVELNotifyEvent& event, TVELNotifyEvent handler) : event_(event) { event_ = std::move(handler); }
  ~TEventScope() { event_ = nullptr; }
  TEventScope(const TEventScope&) = delete;
  TEventScope& operator=(const TEventScope&) = delete;

private:
  TVELNotifyEvent& event_;
};

// Compares the exact dynamic classes, so a derived class does not match its base. Both pointers
// must be non-null, since typeid of a dereferenced null pointer throws.
bool SameClass(const TVELNamedObject* a, const TVELNamedObject* b) { return typeid(*a) == typeid(*b); }

// Every constraint of the entity in script order. The entity hands out a copy
// of its work list, so a walk may ask again without losing its place.
void CollectEntityConstraints(TVELEntity& entity, TVELObjectRefs& result) {
  for (TVELConstraint* constraint : entity.GetAllConstraints()) result.Add(constraint);
}

}  // namespace

TVELDataDictionary::TVELDataDictionary()
    : DatabaseSettings(std::make_unique<TVELDatabaseSettings>()),
      DataTypes(std::make_unique<TSLDatatypes>()),
      Packages(std::make_unique<TVELPackages>(this)) {}

TVELDataDictionary::~TVELDataDictionary() {
  // The target objects go first, then the objects from the last to the first:
  // an object freed later may still ask for its target while it goes.
  DatabaseSettings.reset();
  DataTypes.reset();
  Packages.reset();
  FreeAll();
}

// ---------------------------------------------------------------- target

void TVELDataDictionary::SetTargetDBMS(std::string_view id) {
  // The id is stored first because LoadDefinition receives none of its own. If a later step
  // throws, DBID already holds the new id although the packages were not loaded for it.
  DatabaseSettings->DBID = std::string(id);
  // The definition goes first: an id it refuses never reaches the packages folder.
  if (id.empty()) {
    // An empty id stands for no target: there is no definition to load, but the type list and the
    // packages are still told.
    DataTypes->LoadForTarget(id);
    Packages->LoadForTarget(id);
    return;
  }
  // This call stays outside the try block below, so an exception from it leaves at once, before
  // the type list or the packages are touched.
  DatabaseSettings->LoadDefinition();
  bool typed = false;
  try {
    // The result is kept because false is not an error here: the packages then receive a null type
    // list in place of one that holds nothing for this target.
    typed = DataTypes->LoadForTarget(id);
  } catch (...) {
    // A type list that did not load counts as a definition that did not.
    DatabaseSettings->DefinitionFailed = true;
    throw;
  }
  // The packages' target is the model's: they take what was just loaded.
  Packages->LoadForTarget(id, *DatabaseSettings, typed ? DataTypes.get() : nullptr);
}

std::string TVELDataDictionary::GetTargetDBMSId() const { return DatabaseSettings->DBID; }

// ---------------------------------------------------------------- content

TVELNamedObject* TVELDataDictionary::AddObject(TVELObjectType type, bool nameIt) {
  return AddCreated(CreateModelObject(type, this), nameIt);
}

// Naming comes before Add and HookObject, so the new name and ID reach no listener as changes;
// OnObjectAdded comes last and sees a finished object. Without nameIt the object keeps the name,
// ID and contents it was created with. The raw pointer stays valid after the move, because only
// ownership passes to the list.
TVELNamedObject* TVELDataDictionary::AddCreated(std::unique_ptr<TVELNamedObject> created, bool nameIt) {
  TVELNamedObject* object = created.get();
  // The owner chain of every object ends at the model that holds it.
  assert(object != nullptr && object->Owner == this && "a top-level object is owned by its model");
  if (nameIt) {
    const auto* typed = dynamic_cast<const TVELDatabaseObject*>(object);
    const TVELObjectType type = typed != nullptr ? typed->ObjectType : TVELObjectType::None;
    // The unique name is built from the type's display name, and the object itself is passed along
    // as the one to leave out of the comparison. An object that is no database object falls back
    // to the display name of type None.
    object->SetName(GetUniqueName(ObjectTypeDisplayName(type), true, object));
    object->SetID(NewID());
    if (auto* sequence = dynamic_cast<TVELSequence*>(object)) {
      const TVELDatabaseSettings& s = *DatabaseSettings;
      // A new sequence starts with the first code the target offers for each option. A target that
      // offers none has an empty list, and the option then becomes an empty string.
      auto first = [](const TStringList& codes) { return codes.empty() ? std::string() : codes.front(); };
      sequence->Cycle = first(s.SeqCycleCodes);
      sequence->Order = first(s.SeqOrderCodes);
      sequence->CacheCode = first(s.SeqCacheCodes);
      sequence->IntegerType = first(s.SeqIntegerTypes);
    } else if (auto* view = dynamic_cast<TVELView*>(object)) {
      view->Code = "CREATE VIEW %viewname% AS\r\n";
    } else if (auto* procedure = dynamic_cast<TVELProcedure*>(object)) {
      procedure->Code = "CREATE PROCEDURE %procname%\r\n";
    }
  }
  Add(std::move(created));
  HookObject(*object);
  if (OnObjectAdded) OnObjectAdded(object);
  return object;
}

// The handlers capture this model, so a hooked object must not raise events after the model is
// gone. They test the model's own events at the moment of the call, so a listener attached or
// removed later needs no new hooking.
void TVELDataDictionary::HookObject(TVELNamedObject& object) {
  object.OnChange = [this](TVELNamedObject* sender) {
    if (OnObjectChange) OnObjectChange(sender);
  };
  // An entity announces its children's renames through its own event, with
  // the child as sender.
  object.OnNameChange = [this](TVELNamedObject* sender) { ObjectNameChanged(sender); };
  if (auto* entity = dynamic_cast<TVELEntity*>(&object)) {
    entity->OnChildAdded = [this](TVELNamedObject* child) {
      if (OnObjectAdded) OnObjectAdded(child);
    };
    // A removed child is reported through OnListChange, whereas an added one goes through
    // OnObjectAdded, so a listener that tracks children needs both.
    entity->OnChildRemoved = [this](TVELNamedObject* child) {
      if (OnListChange) OnListChange(child);
    };
  }
}

// The renamed object is announced first, then the connections that may show its name. The sender
// may also be an entity's child, and the cast and the owner test stop there. Should a connection's
// own announcement come back here, it goes no deeper, because a connection is not an entity.
void TVELDataDictionary::ObjectNameChanged(TVELNamedObject* object) {
  if (!OnObjectNameChange) return;
  OnObjectNameChange(object);
  auto* entity = dynamic_cast<TVELEntity*>(object);
  if (entity == nullptr || entity->Owner != this) return;
  // Connection names made from templates may mention the entity.
  TVELObjectRefs connections;
  CollectConnectionsOfObject(entity->ID, *this, connections);
  for (TVELNamedObject* connection : connections) {
    connection->DoNameChange();
    if (auto* rel = dynamic_cast<TVELRelationship*>(connection)) rel->FKConstraint->DoNameChange();
  }
}

// The copy is created from the source's class name and owned by this model. The false argument
// leaves the shapes out. This path calls Add directly, without the naming, hooking and
// OnObjectAdded of AddCreated.
TVELNamedObject* TVELDataDictionary::AddCopy(const TVELNamedObject& source) {
  std::unique_ptr<TVELNamedObject> copy = CreateModelObjectOfClass(source.ClassName(), this);
  copy->AssignFrom(&source, false);
  return Add(std::move(copy));
}

void TVELDataDictionary::Assign(const TVELDataDictionary& other) {
  // Without this test, Clear would empty the very model that is about to be copied.
  if (&other == this) return;
  Clear();
  // The target comes before the objects, so that each copy is made in a model that already has its
  // settings and types.
  SetTargetDBMS(other.GetTargetDBMSId());
  for (const TVELNamedObject* object : other) AddCopy(*object);
  // Taking over the counter lets new identifiers continue where the source model would have
  // continued.
  LastID = other.LastID;
}

// Renumbers the other model in place and then copies it, so the other model keeps the new
// identifiers afterwards. Returns the last copy, or null when the other model is empty or is this
// one.
TVELNamedObject* TVELDataDictionary::AppendModel(TVELDataDictionary& other) {
  if (&other == this) return nullptr;
  // All identifiers change before any reference is translated, because a reference may point to an
  // object further down the list. For example, if object 5 becomes 13, it keeps OriginalID 5; a
  // connection whose ParentObjectID is 5 then finds it by that number and is set to 13.
  for (TVELNamedObject* object : other) {
    object->OriginalID = object->ID;
    object->SetID(NewID());
  }
  // A reference whose object is not in the other model would otherwise name
  // whatever object of this model has that number: it is dropped instead.
  auto newID = [&other](int32_t oldID) {
    const TVELNamedObject* found = other.FindByOriginalID(oldID);
    return found != nullptr ? found->ID : -1;
  };
  for (TVELNamedObject* object : other) {
    if (auto* connection = dynamic_cast<TVELConnection*>(object)) {
      connection->SetParentObjectID(newID(connection->ParentObjectID));
      connection->SetChildObjectID(newID(connection->ChildObjectID));
    }
    // -1 means no reference, so it is left out of the lookup.
    if (object->AOID != -1) object->AOID = newID(object->AOID);
  }
  TVELObjectRefs attributes;
  other.GetAllAttributes(attributes);
  for (TVELNamedObject* item : attributes) {
    auto* attribute = static_cast<TVELAttribute*>(item);
    // Only positive numbers count as references. A number that leads to something other than a
    // domain is reset to -1, just like one that leads nowhere; the sequence reference below is
    // translated without such a class test.
    if (attribute->DomainID > 0) {
      const TVELNamedObject* domain = other.FindByOriginalID(attribute->DomainID);
      attribute->SetDomainID(dynamic_cast<const TVELDomain*>(domain) != nullptr ? domain->ID : -1);
    }
    if (attribute->SequenceID > 0) attribute->SequenceID = newID(attribute->SequenceID);
  }
  TVELNamedObject* last = nullptr;
  for (const TVELNamedObject* object : other) last = AddCopy(*object);
  return last;
}

void TVELDataDictionary::DeleteAllObjects() {
  // The cascade of each delete (connections, dependants, a relationship
  // taking its pairs and foreign-key columns out of its child) only changes
  // objects that go too, and tells the container's listeners. With none to
  // tell, freeing from the last to the first leaves the same empty container.
  if (!HasDeleteListeners()) {
    FreeAll();
    return;
  }
  while (Count() > 0) DeleteObject(GetObject(Count() - 1));
}

// DeleteAllObjects takes its short way only when this is false. An event newly raised during
// deletion has to be added here, or its listeners would hear nothing when the model is emptied.
bool TVELDataDictionary::HasDeleteListeners() const {
  return OnListChange || OnObjectChange || OnObjectNameChange || OnRelationshipChange || OnObjectAdded;
}

// The objects go while the old target is still set, and only then is the target emptied.
void TVELDataDictionary::Clear() {
  DeleteAllObjects();
  SetTargetDBMS("");
}

// ---------------------------------------------------------------- lookups

TVELEntity* TVELDataDictionary::FindEntity(std::string_view name) const {
  // The name is looked up first and the class tested afterwards, so a name that leads to another
  // kind of object gives null. The four lookups that follow work the same way.
  return dynamic_cast<TVELEntity*>(FindByQualifiedName(name));
}

TVELProcedure* TVELDataDictionary::FindProcedure(std::string_view name) const {
  return dynamic_cast<TVELProcedure*>(FindByQualifiedName(name));
}

TVELSequence* TVELDataDictionary::FindSequence(std::string_view name) const {
  return dynamic_cast<TVELSequence*>(FindByQualifiedName(name));
}

TVELDomain* TVELDataDictionary::FindDomain(std::string_view name) const {
  return dynamic_cast<TVELDomain*>(FindByQualifiedName(name));
}

TVELRelationship* TVELDataDictionary::FindRelationship(std::string_view name) const {
  return dynamic_cast<TVELRelationship*>(FindByQualifiedName(name));
}

// The class is part of the search condition here, so an object of another kind with the same name
// is passed over and does not hide the domain. That condition is also what makes the static_cast
// valid.
TVELDomain* TVELDataDictionary::FindDomainByName(std::string_view name) const {
  return static_cast<TVELDomain*>(FindFirstNamed(name, [name](const TVELNamedObject* object) {
    return dynamic_cast<const TVELDomain*>(object) != nullptr && SameText(object->GetName(), name);
  }));
}

// The class is not tested: the result is whatever object carries the identifier, and the caller
// has to check that it is a domain.
TVELNamedObject* TVELDataDictionary::FindDomainByID(int32_t id) const { return FindByID(id); }

// Finds this model's counterpart of an object from another model. A nested object is found by
// matching its owner first, through a recursive call, and then searching that owner's counterpart;
// a top-level object goes to the base list.
TVELNamedObject* TVELDataDictionary::FindMatching(const TVELNamedObject* object) const {
  if (object == nullptr) return nullptr;
  if (const auto* constraint = dynamic_cast<const TVELConstraint*>(object)) {
    // GetEntity returns null for a domain's constraint, the recursive call then returns null too,
    // and the constraint ends up without a match.
    auto* entity = dynamic_cast<TVELEntity*>(FindMatching(constraint->GetEntity()));
    if (entity == nullptr) return nullptr;
    TVELObjectRefs constraints;
    CollectEntityConstraints(*entity, constraints);
    // Identifiers repeat among an entity's constraints (the key and the
    // first not-null constraint both carry 1): kind, level and the owner's
    // identifier tell them apart.
    const auto* wantedOwner = dynamic_cast<const TVELNamedObject*>(constraint->Owner);
    for (TVELNamedObject* candidate : constraints) {
      const auto* c = static_cast<const TVELConstraint*>(candidate);
      const auto* owner = dynamic_cast<const TVELNamedObject*>(c->Owner);
      if (c->ID == constraint->ID && SameClass(c, constraint) && c->Kind == constraint->Kind &&
          c->Level == constraint->Level && owner != nullptr && wantedOwner != nullptr && owner->ID == wantedOwner->ID)
        return candidate;
    }
    return nullptr;
  }
  const auto* ownerEntity = dynamic_cast<const TVELEntity*>(object->Owner);
  const auto* ownerRelationship = dynamic_cast<const TVELRelationship*>(object->Owner);
  if (ownerEntity == nullptr && ownerRelationship == nullptr) return TVELDatabaseObjectsList::FindMatching(object);

  // Children match by identifier and exact class within one list. The identifier alone would not
  // do for the whole model, since each entity numbers its own attributes.
  auto findIn = [object](const TVELNamedObjectsBase& list) -> TVELNamedObject* {
    for (TVELNamedObject* candidate : list)
      if (candidate->ID == object->ID && SameClass(candidate, object)) return candidate;
    return nullptr;
  };
  if (ownerEntity != nullptr) {
    auto* entity = dynamic_cast<TVELEntity*>(FindMatching(ownerEntity));
    if (entity == nullptr) return nullptr;
    if (dynamic_cast<const TVELAttribute*>(object) != nullptr) return findIn(entity->Attributes);
    if (dynamic_cast<const TVELIndex*>(object) != nullptr) return findIn(entity->Indexes);
    if (dynamic_cast<const TVELTrigger*>(object) != nullptr) return findIn(entity->Triggers);
    return nullptr;
  }
  auto* rel = dynamic_cast<TVELRelationship*>(FindMatching(ownerRelationship));
  // Pairs are the only children of a relationship looked up here; its foreign-key constraint has
  // already been handled by the constraint branch above.
  if (rel == nullptr || dynamic_cast<const TVELPair*>(object) == nullptr) return nullptr;
  return findIn(rel->Pairs);
}

// ---------------------------------------------------------------- collections

namespace {

// Sorting by identifier makes the result independent of the objects' positions in the model's
// list.
template <class T>
void CollectSorted(const TVELNamedObjectsBase& model, TVELObjectRefs& result) {
  model.GetObjectsOfClass<T>(result);
  SortObjectsByID(result);
}

}  // namespace

void TVELDataDictionary::GetEntities(TVELObjectRefs& result) const { CollectSorted<TVELEntity>(*this, result); }
void TVELDataDictionary::GetRelationships(TVELObjectRefs& result) const {
  CollectSorted<TVELRelationship>(*this, result);
}
void TVELDataDictionary::GetDomains(TVELObjectRefs& result) const { CollectSorted<TVELDomain>(*this, result); }
void TVELDataDictionary::GetSubCategories(TVELObjectRefs& result) const {
  CollectSorted<TVELSubCategory>(*this, result);
}
void TVELDataDictionary::GetTextAreas(TVELObjectRefs& result) const {
  CollectSorted<TVELTextArea>(*this, result);
}
void TVELDataDictionary::GetViews(TVELObjectRefs& result) const { CollectSorted<TVELView>(*this, result); }
void TVELDataDictionary::GetProcedures(TVELObjectRefs& result) const {
  CollectSorted<TVELProcedure>(*this, result);
}
void TVELDataDictionary::GetRules(TVELObjectRefs& result) const { CollectSorted<TVELRule>(*this, result); }
void TVELDataDictionary::GetSequences(TVELObjectRefs& result) const {
  CollectSorted<TVELSequence>(*this, result);
}

void TVELDataDictionary::GetEntitiesInDependencyOrder(TVELObjectRefs& result) const {
  GetEntities(result);
  SortEntitiesByDependency(result);
}

// Attributes come in the model's list order and are added to what the result already holds. The
// triggers, indexes and constraints collected below follow the entities' identifiers instead.
void TVELDataDictionary::GetAllAttributes(TVELObjectRefs& result) const {
  for (const TVELNamedObject* object : *this)
    if (const auto* entity = dynamic_cast<const TVELEntity*>(object))
      for (TVELNamedObject* attribute : entity->Attributes) result.Add(attribute);
}

void TVELDataDictionary::GetAllTriggers(TVELObjectRefs& result) const {
  TVELObjectRefs entities;
  GetEntities(entities);
  for (TVELNamedObject* entity : entities)
    for (TVELTrigger* trigger : static_cast<TVELEntity*>(entity)->Triggers) result.Add(trigger);
}

void TVELDataDictionary::GetAllIndexes(TVELObjectRefs& result) const {
  TVELObjectRefs entities;
  GetEntities(entities);
  for (TVELNamedObject* entity : entities)
    for (TVELNamedObject* index : static_cast<TVELEntity*>(entity)->Indexes) result.Add(index);
}

// No level is filtered here: whatever the entity's work list holds is passed on, foreign keys
// included, which GetFKTableConstraints relies on.
void TVELDataDictionary::GetAllTableConstraints(TVELObjectRefs& result) const {
  TVELObjectRefs entities;
  GetEntities(entities);
  for (TVELNamedObject* entity : entities)
    CollectEntityConstraints(*static_cast<TVELEntity*>(entity), result);
}

bool TVELDataDictionary::GetFKTableConstraints(TVELObjectRefs& result) const {
  // This collector empties the result first, whereas the neighbouring ones append to it.
  result.Clear();
  TVELObjectRefs all;
  GetAllTableConstraints(all);
  for (TVELNamedObject* object : all)
    if (static_cast<TVELConstraint*>(object)->Kind == TVELConstraintKind::ForeignKey) result.Add(object);
  return result.Count() > 0;
}

void TVELDataDictionary::GetAllObjects(TVELObjectRefs& result) const {
  std::vector<TVELNamedObject*> found;
  found.reserve(static_cast<std::size_t>(Count()));
  for (TVELNamedObject* object : *this) {
    found.push_back(object);
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELNamedObject* attribute : entity->Attributes) found.push_back(attribute);
    for (TVELNamedObject* trigger : entity->Triggers) found.push_back(trigger);
    TVELObjectRefs constraints;
    CollectEntityConstraints(*entity, constraints);
    for (TVELNamedObject* constraint : constraints) found.push_back(constraint);
    for (TVELNamedObject* index : entity->Indexes) found.push_back(index);
  }
  // An object reached twice is listed once, where it came first. A sorted
  // copy tells whether any repeats at all: a set of every object of a large
  // model costs more than the walk itself, and each run of a script asks.
  std::vector<TVELNamedObject*> sorted = found;
  std::sort(sorted.begin(), sorted.end());
  // Equal pointers stand side by side once sorted. For A, B, A the sorted copy has A twice in a
  // row, so the set below is used and the result is A, B; without a repeat, the walk's order is
  // taken as it is.
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
    for (TVELNamedObject* object : found) result.Add(object);
    return;
  }
  std::unordered_set<const TVELNamedObject*> added;
  for (TVELNamedObject* object : found)
    if (added.insert(object).second) result.Add(object);
}

// An entity contributes its triggers, not itself. RenameSchemaInCode casts each entry to
// TVELCodeObject without a test, so a class added here must derive from it.
void TVELDataDictionary::GetCodeObjects(TVELObjectRefs& result) const {
  for (TVELNamedObject* object : *this) {
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
      for (TVELNamedObject* trigger : entity->Triggers) result.Add(trigger);
    } else if (dynamic_cast<TVELView*>(object) != nullptr || dynamic_cast<TVELProcedure*>(object) != nullptr ||
               dynamic_cast<TVELRule*>(object) != nullptr) {
      result.Add(object);
    }
  }
}

// Names already in the list are kept and count as known. Without case sensitivity the first
// spelling wins: "Sales" followed by "SALES" leaves only "Sales".
void TVELDataDictionary::GetSchemaNames(TStringList& names, bool caseSensitive) const {
  for (const TVELNamedObject* object : *this) {
    if (dynamic_cast<const TVELConnection*>(object) != nullptr || dynamic_cast<const TVELSubCategory*>(object) ||
        dynamic_cast<const TVELTextArea*>(object) != nullptr || dynamic_cast<const TVELStamp*>(object) != nullptr ||
        dynamic_cast<const TVELGroupbox*>(object) != nullptr)
      continue;
    const auto* dbObject = dynamic_cast<const TVELDatabaseObject*>(object);
    if (dbObject == nullptr || dbObject->Schema.empty()) continue;
    const bool known = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return caseSensitive ? name == dbObject->Schema : SameText(name, dbObject->Schema);
    });
    if (!known) names.push_back(dbObject->Schema);
  }
}

// ---------------------------------------------------------------- schemas and flags

void TVELDataDictionary::ClearSchemaNames() {
  for (TVELNamedObject* object : *this)
    if (auto* dbObject = dynamic_cast<TVELDatabaseObject*>(object)) dbObject->Schema.clear();
}

// The comparison is exact, including case, and covers top-level objects only. Code texts are not
// touched; RenameSchemaInCode does that, and it ignores case.
void TVELDataDictionary::RenameSchema(std::string_view oldName, std::string_view newName) {
  if (oldName == newName) return;
  for (TVELNamedObject* object : *this)
    if (auto* dbObject = dynamic_cast<TVELDatabaseObject*>(object); dbObject != nullptr && dbObject->Schema == oldName)
      dbObject->Schema = std::string(newName);
}

void TVELDataDictionary::RenameSchemaInCode(std::string_view oldName, std::string_view newName) {
  // With no old name every pattern would be a bare lead-in and tail, and the
  // new schema would be put in front of names that never had one.
  if (oldName.empty()) return;
  struct TPattern {
    const char* leadIn;
    const char* tail;
  };
  // The lead-in and the tail keep a match from starting or ending inside a longer name. Renaming
  // dbo to sales turns " dbo.Film" into " sales.Film" and "([dbo].[Film]" into "([sales].[Film]",
  // while " mydbo.Film" stays as it is because no lead-in stands directly before dbo.
  static constexpr TPattern kPatterns[] = {
      {"\r\n", "."}, {"\r\n[", "]."}, {"\r\n\"", "."}, {" ", "."},  {" [", "]."},
      {" \"", "."},  {"(", "."},      {"([", "]."},    {"(\"", "."},
  };
  TVELObjectRefs codeObjects;
  GetCodeObjects(codeObjects);
  for (TVELNamedObject* object : codeObjects) {
    auto* code = static_cast<TVELCodeObject*>(object);
    for (const TPattern& p : kPatterns) {
      const std::string search = std::string(p.leadIn) + std::string(oldName) + p.tail;
      const std::string replacement = std::string(p.leadIn) + std::string(newName) + p.tail;
      code->Code = ReplaceAllIgnoringCase(code->Code, search, replacement);
    }
  }
}

void TVELDataDictionary::SelectAllObjects() {
  TVELObjectRefs all;
  GetAllObjects(all);
  for (TVELNamedObject* object : all) object->Selected = true;
}

void TVELDataDictionary::UnselectAllObjects() {
  TVELObjectRefs all;
  GetAllObjects(all);
  for (TVELNamedObject* object : all) object->Selected = false;
}

// ---------------------------------------------------------------- repairs

void TVELDataDictionary::FixDuplicateAttributeIDs() {
  for (TVELNamedObject* object : *this) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    TVELDatabaseObjectsList& attributes = entity->Attributes;
    // The saved last identifier may lag behind the identifiers themselves; a
    // new number must not hit a third attribute.
    attributes.UpdateLastID();
    // Going backwards gives the later duplicate the new number, and the first one keeps the
    // identifier that references may use. With 1, 2, 2 the last attribute becomes 3; the middle
    // one is then unique and stays 2.
    for (int i = attributes.Count() - 1; i >= 0; --i) {
      TVELNamedObject* attribute = attributes.GetObject(i);
      if (!attributes.IsIDUnique(attribute->ID, attribute)) attribute->SetID(attributes.NewID());
    }
  }
}

void TVELDataDictionary::UpgradeGroupboxNames() {
  for (TVELNamedObject* object : *this) {
    auto* box = dynamic_cast<TVELGroupbox*>(object);
    // A caption that is already filled marks a box that needs no upgrade, so running this again
    // leaves it alone.
    if (box == nullptr || !box->Caption.empty()) continue;
    // The old name must be saved as the caption before SetName replaces it.
    box->Caption = box->GetName();
    box->SetName(GetUniqueName("Groupbox", true, box));
  }
}

void TVELDataDictionary::DoListChange(TVELNamedObject* object) {
  TVELDatabaseObjectsList::DoListChange(object);
  auto* rel = dynamic_cast<TVELRelationship*>(object);
  // Pairs are left alone while Preparing is set.
  if (Preparing || rel == nullptr) return;
  // The pair handler lives only for the DeleteAllPairs call, and passes each reported change on as
  // a relationship change of the model.
  TEventScope scope(rel->OnPairChange, [this](TVELNamedObject* changed) {
    if (OnRelationshipChange) OnRelationshipChange(changed);
  });
  rel->DeleteAllPairs();
}

// Works in three steps: relationships lacking an end are deleted, keys are synchronized until
// nothing changes any more, and only then are the changed entities announced, so listeners see the
// settled model.
void TVELDataDictionary::RepairRelationships(bool keepStatedTypes) {
  for (int i = Count() - 1; i >= 0; --i) {
    // A cascade may take more than the one relationship along.
    if (i >= Count()) continue;
    auto* rel = dynamic_cast<TVELRelationship*>(GetObject(i));
    if (rel == nullptr) continue;
    // A relationship needs both entities to have keys to synchronize, so one with a missing end
    // goes. The survivors start the next step with their deleted-attribute flag cleared.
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
    // The first relationship that reports a change ends this pass, and the next one starts again
    // from the first relationship. The work is finished only when a full pass reports no change,
    // so SynchronizeKeys must return false once its keys agree, or the loop would not end.
    for (int i = 0; i < Count() && !changing; ++i) {
      auto* rel = dynamic_cast<TVELRelationship*>(GetObject(i));
      if (rel == nullptr) continue;
      TEventScope scope(rel->OnRelationshipChange, [this](TVELNamedObject* about) {
        if (OnRelationshipChange) OnRelationshipChange(about);
      });
      changing = rel->SynchronizeKeys(changed, keepStatedTypes);
    }
  }

  // The lists may be cleared only now: during the passes, relationships further down the chain
  // still read them.
  for (TVELNamedObject* object : *this)
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) entity->KeyChanges.clear();
  for (TVELEntity* entity : changed) entity->DoChange();
}

void TVELDataDictionary::RefreshRelationships() {
  // The parent rule is applied to every relationship before the repair begins, so the key passes
  // see all of them in their final state.
  for (TVELNamedObject* object : *this)
    if (auto* rel = dynamic_cast<TVELRelationship*>(object)) rel->ApplyMandatoryParent();
  RepairRelationships();
}

// ---------------------------------------------------------------- text format

void TVELDataDictionary::ApplyTextFormat(TVELTextFormat format) {
  TVELDatabaseObjectsList::ApplyTextFormat(format);
  // Mixed case leaves names as written, so the nested objects need no visit.
  if (format == tfMixedCase) return;
  // Constraints are recased through their templates, not through GetName, which is empty when the
  // target cannot name the constraint.
  auto recase = [format](TVELConstraint& constraint) {
    constraint.SetNameTemplate(FormatNameCase(format, constraint.NameTemplate));
  };
  // An unmade column constraint has no template to recase.
  auto recaseColumn = [&recase](const TVELColumnConstraint& column) {
    if (TVELConstraint* constraint = column.Made()) recase(*constraint);
  };
  TVELObjectRefs work;
  GetAllAttributes(work);
  work.ApplyTextFormat(format);
  for (TVELNamedObject* object : work) {
    auto* attribute = static_cast<TVELAttribute*>(object);
    recaseColumn(attribute->CheckConstraint);
    recaseColumn(attribute->NotNullConstraint);
    recaseColumn(attribute->DefaultConstraint);
  }
  // The collectors append, so the shared work list is emptied before each new kind; otherwise
  // earlier objects would be formatted again.
  work.Clear();
  GetAllTriggers(work);
  work.ApplyTextFormat(format);
  work.Clear();
  GetAllIndexes(work);
  work.ApplyTextFormat(format);
  work.Clear();
  GetAllTableConstraints(work);
  work.ApplyTextFormat(format);
  // The primary-key and foreign-key constraints are reached through their owners, and their
  // templates are recased directly.
  for (TVELNamedObject* object : *this) {
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) recase(*entity->PKConstraint);
    if (auto* rel = dynamic_cast<TVELRelationship*>(object)) recase(*rel->FKConstraint);
  }
}
