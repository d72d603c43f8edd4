/*
 * Keeps ordered lists of model objects, searches them by identifier, name and connection ends, and
 * deletes objects together with what depends on them. The plain list searches items_ directly; the
 * owning list adds an index, built by the first search that needs it and then updated as objects
 * arrive, leave or change. Objects report changed identifiers and names through their holding
 * list, which moves them between buckets. New names wait in a queue until the next name search
 * files them. Deletion runs through Cascade, which takes connections first, then the object, then
 * whatever no longer has a reason to stay.
 */
#include "model/zNamedObjectsList.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>
#include <utility>

#include "model/zConnectionLink.h"
#include "model/zERDUtils.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zNumberText.h"

TVELNamedObjectsList::~TVELNamedObjectsList() { FreeAll(); }

// ---------------------------------------------------------------- the plain list

void TVELNamedObjectsBase::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
}

TVELNamedObject* TVELNamedObjectsBase::GetObject(int index) const {
  CheckIndex(index);
  return items_[index];
}

// Compares pointers, not identifiers or names, so a null argument finds the first empty slot.
int TVELNamedObjectsBase::IndexOf(const TVELNamedObject* object) const {
  auto it = std::find(items_.begin(), items_.end(), object);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TVELNamedObjectsBase::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[index1], items_[index2]);
  OrderChanged();
}

// toIndex is the place in the finished list, counted after the object has been taken out. With A,
// B, C, moving 0 to 2 leaves B, C and then inserts A at 2, giving B, C, A.
void TVELNamedObjectsBase::Move(int fromIndex, int toIndex) {
  if (fromIndex == toIndex) return;
  CheckIndex(fromIndex);
  CheckIndex(toIndex);
  TVELNamedObject* object = items_[fromIndex];
  items_.erase(items_.begin() + fromIndex);
  items_.insert(items_.begin() + toIndex, object);
  OrderChanged();
}

int TVELObjectRefs::Add(TVELNamedObject* object) {
  items_.push_back(object);
  return Count() - 1;
}

void TVELObjectRefs::Insert(int index, TVELNamedObject* object) {
  if (index < 0 || index > Count()) throw EVELListIndexError(index);
  items_.insert(items_.begin() + index, object);
}

// Returns the place the object had, or -1 when it was not here. Only the reference goes; the
// object itself is not freed.
int TVELObjectRefs::Remove(const TVELNamedObject* object) {
  const int i = IndexOf(object);
  if (i >= 0) items_.erase(items_.begin() + i);
  return i;
}

// Dropping empty slots leaves the objects in the same relative order, which is all that bucket
// positions express, so OrderChanged is not needed here.
void TVELNamedObjectsBase::Pack() { std::erase(items_, nullptr); }

// Takes ownership; a null is kept as an empty slot that the index does not know about. An object
// added at the end can join an existing index, because the next position handed out is higher than
// those before it.
void TVELNamedObjectsList::AddOwned(std::unique_ptr<TVELNamedObject> object) {
  if (object != nullptr) {
    assert(object->holdingList_ == nullptr && "an object in two owning lists");
    object->holdingList_ = this;
  }
  TVELNamedObject* raw = object.release();
  items_.push_back(raw);
  if (indexed_ && raw != nullptr) IndexObject(raw);
}

// Positions are only handed out upwards, so there is none to give an object placed between two
// others. The whole index is dropped and the next search that needs it numbers the list afresh.
void TVELNamedObjectsList::InsertOwned(int index, std::unique_ptr<TVELNamedObject> object) {
  if (index < 0 || index > Count()) throw EVELListIndexError(index);
  if (index == Count()) return AddOwned(std::move(object));
  if (object != nullptr) {
    assert(object->holdingList_ == nullptr && "an object in two owning lists");
    object->holdingList_ = this;
  }
  items_.insert(items_.begin() + index, object.release());
  InvalidateIndex();
}

// Takes the object out without freeing it, so the caller must take it over. The index is updated
// while the object still has the identifiers and ends it was filed under.
void TVELNamedObjectsList::Release(int index) {
  TVELNamedObject* object = items_[index];
  items_.erase(items_.begin() + index);
  if (object == nullptr) return;
  assert(object->holdingList_ == this && "a list releases only what it holds");
  if (indexed_) UnindexObject(object);
  object->holdingList_ = nullptr;
}

// Hands ownership to the caller, or returns null and changes nothing when this list does not hold
// the object.
std::unique_ptr<TVELNamedObject> TVELNamedObjectsList::Extract(TVELNamedObject* object) {
  const int i = IndexOfHeld(object);
  if (i < 0 || object == nullptr) return nullptr;
  Release(i);
  return std::unique_ptr<TVELNamedObject>(object);
}

// Dropping the index first spares unindexing each object. Every object leaves items_ and loses its
// holding list before its destructor runs, so a destructor that writes an identifier or looks at
// the list does not meet a half-destroyed entry.
void TVELNamedObjectsList::FreeAll() {
  InvalidateIndex();
  while (!items_.empty()) {
    std::unique_ptr<TVELNamedObject> last(items_.back());
    items_.pop_back();
    if (last != nullptr) last->holdingList_ = nullptr;
  }
}

// ---------------------------------------------------------------- the index

void TVELNamedObjectsList::AddToBucket(TBuckets& buckets, int32_t key, TVELNamedObject* object) const {
  InsertInListOrder(buckets[key], object);
}

// Keeps a bucket sorted by listPosition_, which must be set beforehand. An object at position 5
// entering a bucket with 3 and 9 goes between them.
void TVELNamedObjectsList::InsertInListOrder(std::vector<TVELNamedObject*>& bucket, TVELNamedObject* object) {
  const int64_t position = object->listPosition_;
  // Mostly an append: objects arrive at the end of the list.
  if (bucket.empty() || bucket.back()->listPosition_ < position) {
    bucket.push_back(object);
    return;
  }
  auto at = std::lower_bound(bucket.begin(), bucket.end(), position,
                             [](const TVELNamedObject* o, int64_t p) { return o->listPosition_ < p; });
  bucket.insert(at, object);
}

// A bucket is erased with its last object. CollectWithoutConnections relies on this: it takes the
// mere presence of a key to mean that a connection exists.
void TVELNamedObjectsList::RemoveFromBucket(TBuckets& buckets, int32_t key, const TVELNamedObject* object) {
  auto it = buckets.find(key);
  if (it == buckets.end()) return;
  std::erase(it->second, object);
  if (it->second.empty()) buckets.erase(it);
}

namespace {

const TVELConnectionLink* LinkOf(const TVELNamedObject* object) {
  return object->AsConnectionLink();
}

void RemoveFromVector(std::vector<TVELNamedObject*>& objects, const TVELNamedObject* object) {
  if (auto it = std::find(objects.begin(), objects.end(), object); it != objects.end()) objects.erase(it);
}

}  // namespace

// The position comes first because every bucket insertion below sorts by it. EnsureIndex calls
// this in list order, so positions follow the order of the list.
void TVELNamedObjectsList::IndexObject(TVELNamedObject* object) const {
  object->listPosition_ = index_->NextPosition++;
  AddToBucket(index_->ByID, object->ID, object);
  // Objects without an associated object are many and never asked for.
  if (object->AOID != -1) AddToBucket(index_->ByAOID, object->AOID, object);
  const TVELConnectionLink* link = LinkOf(object);
  if (link != nullptr) {
    AddToBucket(index_->ByParent, link->GetParentObjectID(), object);
    AddToBucket(index_->ByChild, link->GetChildObjectID(), object);
  }
  if (object->DeleteWithoutChildConnection) index_->WithoutChild.push_back(object);
  if (object->DeleteWithoutParentConnection) index_->WithoutParent.push_back(object);
  // Filing is put off to the next name search, so a name set several times after the object is
  // added is hashed once, and a connection is judged when its ends may have arrived too.
  if (namesIndexed_) {
    object->nameFiling_ = 2;
    index_->WaitingNames.push_back(object);
    // An end that arrives names the connections waiting for it; a connection
    // that arrives may count among its child's others.
    RefileConnectionsAt(object->ID);
    if (link != nullptr) RefileConnectionsAt(link->GetChildObjectID());
  }
}

// Finds the buckets by the object's present identifier, associated object and ends, so these must
// be the values it is indexed under; IndexedIDChanged keeps them in step after each write.
void TVELNamedObjectsList::UnindexObject(TVELNamedObject* object) const {
  RemoveFromBucket(index_->ByID, object->ID, object);
  if (object->AOID != -1) RemoveFromBucket(index_->ByAOID, object->AOID, object);
  const TVELConnectionLink* link = LinkOf(object);
  if (link != nullptr) {
    RemoveFromBucket(index_->ByParent, link->GetParentObjectID(), object);
    RemoveFromBucket(index_->ByChild, link->GetChildObjectID(), object);
  }
  if (object->DeleteWithoutChildConnection) RemoveFromVector(index_->WithoutChild, object);
  if (object->DeleteWithoutParentConnection) RemoveFromVector(index_->WithoutParent, object);
  // The object has already left the parent and child buckets, so refiling cannot put it back in
  // the queue, even when it is a connection from an object to itself.
  if (namesIndexed_) {
    UnindexName(object);
    RefileConnectionsAt(object->ID);
    if (link != nullptr) RefileConnectionsAt(link->GetChildObjectID());
  }
}

// ---------------------------------------------------------------- the name index

namespace {

// The key of a name: the hash of its folded form without quotes, so that a
// qualified name stripped of its quotes finds the objects by their own names.
uint32_t NameKey(std::string_view name) {
  // Different names can share a key, so a bucket only narrows the search and its objects still
  // have to be compared by name. Names without quote characters are hashed as they are.
  if (name.find_first_of("\"'[]`") == std::string_view::npos) return FoldedHash(name);
  return FoldedHash(StripQuoteChars(name));
}

}  // namespace

// Tells whether a connection's name can be filed under a key and kept current by refiling. It must
// belong to this list at the root of its owner chain, because only this list's ends and changes
// are seen here.
bool TVELNamedObjectsList::FilesByItsEnds(const TVELNamedObject* object) const {
  const TVELConnectionLink* link = LinkOf(object);
  if (link == nullptr || dynamic_cast<const TVELNamedObjectsList*>(GetRootOwner(object)) != this ||
      !object->NameFollowsItsEnds())
    return false;
  for (int32_t id : {link->GetParentObjectID(), link->GetChildObjectID()}) {
    auto it = index_->ByID.find(id);
    // A missing end does not prevent filing: when an object with that identifier arrives,
    // IndexObject refiles the connections at it.
    if (it == index_->ByID.end()) continue;
    // With a shared identifier it is unclear which object gives the name, and an end whose own
    // name is built from others can change without telling the list. Either way the connection is
    // left among the names that are searched every time.
    if (it->second.size() != 1 || !it->second.front()->NameIsOwn()) return false;
  }
  return true;
}

// Moves connections filed under a name made from their ends back to the queue, because that name
// may now differ. UnindexName touches only the name buckets, so the end buckets can be walked
// meanwhile. A connection from an object to itself is in both buckets but is queued once, as its
// filing is 2 by the second visit.
void TVELNamedObjectsList::RefileConnectionsAt(int32_t endID) const {
  for (TBuckets* buckets : {&index_->ByParent, &index_->ByChild}) {
    auto it = buckets->find(endID);
    if (it == buckets->end()) continue;
    for (TVELNamedObject* connection : it->second)
      if (connection->nameFiling_ == 3) {
        UnindexName(connection);
        connection->nameFiling_ = 2;
        index_->WaitingNames.push_back(connection);
      }
  }
}

// Expects the object to be in none of the name containers; callers unindex it or empty them first.
void TVELNamedObjectsList::IndexName(TVELNamedObject* object) const {
  object->nameFiling_ = object->NameIsOwn() ? 1 : FilesByItsEnds(object) ? 3 : 0;
  if (object->nameFiling_ != 0) {
    // The key is stored with the object because by the time it is unfiled GetName may already
    // answer another name, and the old bucket could not be found from that.
    object->nameKey_ = NameKey(object->GetName());
    AddToBucket(index_->ByName, static_cast<int32_t>(object->nameKey_), object);
  } else {
    InsertInListOrder(index_->UnfiledNames, object);
  }
}

// Takes the object out of whichever container its filing names, but leaves nameFiling_ as it was;
// the caller sets it or files the object again.
void TVELNamedObjectsList::UnindexName(TVELNamedObject* object) const {
  if (object->nameFiling_ == 1 || object->nameFiling_ == 3)
    RemoveFromBucket(index_->ByName, static_cast<int32_t>(object->nameKey_), object);
  else if (object->nameFiling_ == 2)
    RemoveFromVector(index_->WaitingNames, object);
  else
    RemoveFromVector(index_->UnfiledNames, object);
  // A name that leaves may free a counter, so raising this count voids the hint NextFreeName
  // remembers.
  ++index_->NamesLeft;
}

void TVELNamedObjectsList::FileWaitingNames() const {
  for (TVELNamedObject* object : index_->WaitingNames) IndexName(object);
  index_->WaitingNames.clear();
}

void TVELNamedObjectsList::EnsureNameIndex() const {
  if (namesIndexed_) return;
  // The identifier index has to be complete before names are filed, since FilesByItsEnds looks up
  // both ends in it. namesIndexed_ is still false at this point, so IndexObject queues nothing and
  // each name is filed once by the loop below.
  EnsureIndex();
  index_->ByName.clear();
  index_->UnfiledNames.clear();
  index_->WaitingNames.clear();
  for (TVELNamedObject* object : items_)
    if (object != nullptr) IndexName(object);
  // Names may have changed unseen while there was no index.
  ++index_->NamesLeft;
  namesIndexed_ = true;
}

void TVELNamedObjectsList::NameChanged(TVELNamedObject& object) {
  assert(object.holdingList_ == this);
  // Without a name index there is nothing to correct: EnsureNameIndex will read the names as they
  // are then.
  if (!namesIndexed_) return;
  // The connections named after it take its new name.
  RefileConnectionsAt(object.ID);
  // A waiting object is filed under the name it has when it is filed.
  if (object.nameFiling_ == 2) return;
  // The object is taken out by its stored key, which still belongs to the old name, and then filed
  // by the new one.
  UnindexName(&object);
  IndexName(&object);
}

// Returns buckets that may hold objects with these names, each bucket in list order but not merged
// with the others. Two names with one key, such as the same name in different case, give the same
// bucket twice. The pointers last only until the index changes, because emptied buckets are
// erased.
std::vector<const std::vector<TVELNamedObject*>*> TVELNamedObjectsList::NameCandidates(
    std::span<const std::string_view> names) const {
  EnsureNameIndex();
  FileWaitingNames();
  std::vector<const std::vector<TVELNamedObject*>*> buckets;
  buckets.reserve(names.size() + 1);
  for (std::string_view name : names)
    if (auto it = index_->ByName.find(static_cast<int32_t>(NameKey(name))); it != index_->ByName.end())
      buckets.push_back(&it->second);
  // Names that cannot be filed are candidates for every search, as no key tells when they match.
  if (!index_->UnfiledNames.empty()) buckets.push_back(&index_->UnfiledNames);
  return buckets;
}

TVELNamedObject* TVELNamedObjectsList::FindByName(std::string_view name) const {
  return FindFirstNamed(name, [name](const TVELNamedObject* object) { return SameText(object->GetName(), name); });
}

// The excepted object may bear the name itself, so an object can be tested against its own present
// name.
bool TVELNamedObjectsList::IsNameUnique(std::string_view name, const TVELNamedObject* except) const {
  return FindFirstNamed(name, [name, except](const TVELNamedObject* object) {
           return object != except && SameText(object->GetName(), name);
         }) == nullptr;
}

std::string TVELNamedObjectsList::NextFreeName(std::string_view base, bool startWithOne,
                                               const TVELNamedObject* except) const {
  // Counting up asks the index once a counter; a list that adds object after
  // object under one base would count through all of them each time, so the
  // counters found taken by names the index keeps are remembered until a
  // name leaves.
  if (NameScanInstead()) return TVELNamedObjectsBase::NextFreeName(base, startWithOne, except);
  EnsureNameIndex();
  const std::string foldedBase = FoldedText(base);
  // The loop raises the counter before using it. For base "Table" the first try is "Table1", or
  // "Table2" with startWithOne, as GetUniqueName has already tried "Table1" in that case.
  int counter = startWithOne ? 1 : 0;
  // An object outside the list bears none of its names: the hint holds for it.
  const bool plain = except == nullptr || except->holdingList_ != this;
  // The hint says that every counter up to its own was taken for this folded base and start. It
  // holds only while no name has left. With a hint of 57 the first name tried is the base with 58.
  const bool hinted = plain && index_->UniqueHint.NamesLeft == index_->NamesLeft &&
                      index_->UniqueHint.StartWithOne == startWithOne && index_->UniqueHint.Base == foldedBase;
  if (hinted) counter = std::max(counter, index_->UniqueHint.Counter);
  bool solid = true;  // every counter so far was taken by a filed name
  std::string name;
  for (;;) {
    ++counter;
    name = std::string(base) + IntToStr(counter);
    const TVELNamedObject* holder = FindFirstNamed(name, [&name, except](const TVELNamedObject* object) {
      return object != except && SameText(object->GetName(), name);
    });
    if (holder == nullptr) break;
    // The hint covers an unbroken run of counters borne by objects filed under their own names.
    // After the first holder of another kind, whose name may change for reasons outside itself, it
    // is no longer advanced.
    solid = solid && holder->nameFiling_ == 1;
    // Only taken counters are remembered, not the free one found at the end, because the caller
    // need not use the name it gets.
    if (solid && plain) index_->UniqueHint = {foldedBase, startWithOne, counter, index_->NamesLeft};
  }
  return name;
}

// Rebuilds the identifier, end and flag parts from items_, numbering from 0. The TIndex object
// survives rebuilds, and with it the count of names that left; the name containers are cleared by
// EnsureNameIndex instead.
void TVELNamedObjectsList::EnsureIndex() const {
  if (indexed_) return;
  if (index_ == nullptr) index_ = std::make_unique<TIndex>();
  index_->ByID.clear();
  index_->ByParent.clear();
  index_->ByChild.clear();
  index_->ByAOID.clear();
  index_->WithoutChild.clear();
  index_->WithoutParent.clear();
  index_->NextPosition = 0;
  for (TVELNamedObject* object : items_)
    if (object != nullptr) IndexObject(object);
  indexed_ = true;
}

// Called after the new value is stored: the old bucket is found by oldValue, the new one by
// reading the object.
void TVELNamedObjectsList::IndexedIDChanged(TVELNamedObject& object, TVELIndexedField field, int32_t oldValue) {
  assert(object.holdingList_ == this);
  if (!indexed_) return;
  switch (field) {
    case TVELIndexedField::ID:
      RemoveFromBucket(index_->ByID, oldValue, &object);
      AddToBucket(index_->ByID, object.ID, &object);
      // Connections at the old identifier lose this object as an end and those at the new one gain
      // it, so both groups may be named differently.
      if (namesIndexed_) {
        RefileConnectionsAt(oldValue);
        RefileConnectionsAt(object.ID);
      }
      break;
    case TVELIndexedField::AOID:
      // No bucket exists for -1. Changing from -1 to 12 only adds, and changing from 12 to -1 only
      // removes.
      if (oldValue != -1) RemoveFromBucket(index_->ByAOID, oldValue, &object);
      if (object.AOID != -1) AddToBucket(index_->ByAOID, object.AOID, &object);
      break;
    case TVELIndexedField::ParentEnd:
    case TVELIndexedField::ChildEnd:
      if (const TVELConnectionLink* link = LinkOf(&object)) {
        const bool parent = field == TVELIndexedField::ParentEnd;
        TBuckets& buckets = parent ? index_->ByParent : index_->ByChild;
        RemoveFromBucket(buckets, oldValue, &object);
        AddToBucket(buckets, parent ? link->GetParentObjectID() : link->GetChildObjectID(), &object);
        if (namesIndexed_) {
          // Its name and the counters of the connections at both child ends.
          if (object.nameFiling_ == 3) {
            UnindexName(&object);
            object.nameFiling_ = 2;
            index_->WaitingNames.push_back(&object);
          }
          // A connection's place is counted among those of its child end, so moving the child end
          // can renumber the connections at the old and the new child. A new parent affects only
          // this connection's name.
          if (!parent) {
            RefileConnectionsAt(oldValue);
            RefileConnectionsAt(link->GetChildObjectID());
          }
        }
      }
      break;
  }
}

// The value is stored before the list is told, because the list reads the new one back from the
// object. Writing the same value does nothing, and outside a list there is no index to correct.
TVELIndexedID& TVELIndexedID::operator=(int32_t value) {
  if (value == value_) return *this;
  const int32_t old = value_;
  value_ = value;
  if (TVELNamedObjectsList* list = object_->HoldingList()) list->IndexedIDChanged(*object_, field_, old);
  return *this;
}

// The bucket answers directly only when one object has the identifier. For shared ones the base
// search decides, since its binary search may meet another object than the first in the list.
TVELNamedObject* TVELNamedObjectsList::FindByID(int32_t id) const {
  // A short list (a table's columns, a key's pairs) is searched faster than
  // its index is rebuilt after a change; both give the same answer.
  if (ScanInstead()) return TVELNamedObjectsBase::FindByID(id);
  EnsureIndex();
  auto it = index_->ByID.find(id);
  if (it == index_->ByID.end()) return nullptr;
  // Shared identifiers answer what the search over the list answers.
  if (it->second.size() > 1) return TVELNamedObjectsBase::FindByID(id);
  return it->second.front();
}

// An identifier that only the excepted object bears counts as unique, and so does one that nobody
// bears.
bool TVELNamedObjectsList::IsIDUnique(int32_t id, const TVELNamedObject* except) const {
  if (ScanInstead()) return TVELNamedObjectsBase::IsIDUnique(id, except);
  EnsureIndex();
  auto it = index_->ByID.find(id);
  if (it == index_->ByID.end()) return true;
  for (const TVELNamedObject* object : it->second)
    if (object != except) return false;
  return true;
}

// holdingList_ settles at once that an object belongs elsewhere, so only objects held here cost a
// search.
int TVELNamedObjectsList::IndexOfHeld(const TVELNamedObject* object) const {
  if (object == nullptr || object->holdingList_ != this) return -1;
  // Held once; a model is emptied from its end, so the search starts there.
  for (std::size_t i = items_.size(); i-- > 0;)
    if (items_[i] == object) return static_cast<int>(i);
  assert(false && "an object names a list that does not hold it");
  return -1;
}

// Size matters only before an index exists; once built, the index is used however short the list
// is.
bool TVELNamedObjectsList::ScanInstead() const { return !indexed_ && items_.size() <= kScanLimit; }

void TVELNamedObjectsList::CollectConnectionsOf(int32_t id, bool asParent, bool asChild, TVELObjectRefs& result) const {
  if (ScanInstead()) {
    for (TVELNamedObject* object : items_)
      if (const TVELConnectionLink* link = object != nullptr ? LinkOf(object) : nullptr)
        if ((asParent && link->GetParentObjectID() == id) || (asChild && link->GetChildObjectID() == id))
          result.Add(object);
    return;
  }
  EnsureIndex();
  // Gives a lookup without a result something lasting to refer to, so the merge below needs no
  // special case for an absent bucket.
  static const std::vector<TVELNamedObject*> kNone;
  auto bucket = [id](const TBuckets& buckets) -> const std::vector<TVELNamedObject*>& {
    auto it = buckets.find(id);
    return it == buckets.end() ? kNone : it->second;
  };
  const std::vector<TVELNamedObject*>& parents = asParent ? bucket(index_->ByParent) : kNone;
  const std::vector<TVELNamedObject*>& children = asChild ? bucket(index_->ByChild) : kNone;
  // Both in list order: merge them, a connection of the object to itself once.
  std::size_t p = 0, c = 0;
  // Example with parents at positions 2 and 5 and children at 5 and 7: 2 is added first, then both
  // sides show the same connection at 5, so the child side steps on and it is added once, then 7
  // follows. Equal positions mean the same object, since each position is handed out once per
  // index build.
  while (p < parents.size() || c < children.size()) {
    if (c == children.size() || (p < parents.size() && parents[p]->listPosition_ <= children[c]->listPosition_)) {
      if (c < children.size() && parents[p] == children[c]) ++c;
      result.Add(parents[p++]);
    } else {
      result.Add(children[c++]);
    }
  }
}

void TVELNamedObjectsList::CollectReferringTo(int32_t id, TVELObjectRefs& result) const {
  // Objects with AOID -1 are left out of the index, so a search for -1 has to walk the list
  // whatever its length.
  if (id == -1 || ScanInstead()) {
    for (TVELNamedObject* object : items_)
      if (object != nullptr && !object->Deleting && object->AOID == id) result.Add(object);
    return;
  }
  EnsureIndex();
  if (auto it = index_->ByAOID.find(id); it != index_->ByAOID.end())
    for (TVELNamedObject* object : it->second)
      if (!object->Deleting) result.Add(object);
}

void TVELNamedObjectsList::CollectWithoutConnections(bool childConnections, TVELObjectRefs& result) const {
  if (ScanInstead()) {
    for (TVELNamedObject* object : items_) {
      if (object == nullptr || object->Deleting) continue;
      if (!(childConnections ? object->DeleteWithoutChildConnection : object->DeleteWithoutParentConnection)) continue;
      // A connection counts as long as the list holds it, even when it is marked Deleting. The
      // indexed search below agrees, because a connection leaves its end bucket only on release.
      const bool connected = std::any_of(items_.begin(), items_.end(), [&](const TVELNamedObject* other) {
        const TVELConnectionLink* link = other != nullptr ? LinkOf(other) : nullptr;
        return link != nullptr &&
               (childConnections ? link->GetParentObjectID() : link->GetChildObjectID()) == object->ID;
      });
      if (!connected) result.Add(object);
    }
    return;
  }
  EnsureIndex();
  // An object without child connections is no connection's parent end.
  const TBuckets& ends = childConnections ? index_->ByParent : index_->ByChild;
  const std::vector<TVELNamedObject*>& flagged = childConnections ? index_->WithoutChild : index_->WithoutParent;
  for (TVELNamedObject* object : flagged)
    if (!object->Deleting && !ends.contains(object->ID)) result.Add(object);
}

// ---------------------------------------------------------------- identifiers

int32_t TVELNamedObjectsList::NewID() {
  // Tested before the increment, so kHighestObjectID itself can still be handed out and the
  // counter cannot overflow.
  if (LastID >= kHighestObjectID)
    throw EVELError("No identifier is left for a new object: the list has handed out " + IntToStr(LastID) + ".");
  return ++LastID;
}

// Can lower LastID as well as raise it. An empty list gives 1, so the next new identifier is 2; a
// list with 4 and 9 gives 9, then 10.
void TVELNamedObjectsList::RecalcLastID() {
  int32_t highest = 1;
  for (const TVELNamedObject* object : items_)
    if (object != nullptr && object->ID > highest) highest = object->ID;
  LastID = highest;
}

// Recalculates only when some object lies above LastID, so the result is higher than before.
// Otherwise LastID stays, even when the objects with the highest identifiers are gone.
void TVELNamedObjectsList::UpdateLastID() {
  [[maybe_unused]] const int32_t before = LastID;
  for (const TVELNamedObject* object : items_)
    if (object != nullptr && object->ID > LastID) {
      RecalcLastID();
      break;
    }
  assert(LastID >= before && "LastID never falls");
}

bool TVELNamedObjectsBase::IsIDUnique(int32_t id, const TVELNamedObject* except) const {
  for (const TVELNamedObject* object : items_)
    if (object != nullptr && object != except && object->ID == id) return false;
  return true;
}

// Tries a binary search first, which hits quickly when the list is sorted by identifier. Its miss
// proves nothing for an unsorted list, hence the walk. With shared identifiers a hit need not be
// the first: of three objects all numbered 7 the probe at (0 + 2) / 2 = 1 returns the second.
TVELNamedObject* TVELNamedObjectsBase::FindByID(int32_t id) const {
  if (TVELNamedObject* found = FindByIDSorted(id)) return found;
  for (TVELNamedObject* object : items_)
    if (object != nullptr && object->ID == id) return object;
  return nullptr;
}

TVELNamedObject* TVELNamedObjectsBase::FindByIDSorted(int32_t id) const {
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    TVELNamedObject* object = items_[middle];
    // An empty slot gives no direction to continue in, so the search gives up and leaves the
    // answer to the walk in FindByID.
    if (object == nullptr) return nullptr;
    if (object->ID == id) return object;
    if (object->ID < id)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return nullptr;
}

// The quick lookup counts only if the object kept the identifier it was read with. If the object
// read as 12 now has 40, another object may bear 12; it is passed over and the walk finds the one
// whose OriginalID is 12.
TVELNamedObject* TVELNamedObjectsBase::FindByOriginalID(int32_t id) const {
  TVELNamedObject* found = FindByID(id);
  if (found != nullptr && found->ID == found->OriginalID) return found;
  for (TVELNamedObject* object : items_)
    if (object != nullptr && object->OriginalID == id) return object;
  return nullptr;
}

void TVELNamedObjectsList::DeleteByID(int32_t id) {
  if (TVELNamedObject* object = FindByID(id)) DeleteObject(object);
}

// Afterwards FindByOriginalID finds none of these objects for any identifier other than -1.
void ClearOriginalIDs(const TVELNamedObjectsBase& list) {
  for (TVELNamedObject* object : list)
    if (object != nullptr) object->OriginalID = -1;
}

// ---------------------------------------------------------------- names

TVELNamedObject* TVELNamedObjectsBase::FindByName(std::string_view name) const {
  for (TVELNamedObject* object : items_)
    if (object != nullptr && SameText(object->GetName(), name)) return object;
  return nullptr;
}

int TVELNamedObjectsBase::IndexOfName(std::string_view name) const {
  const TVELNamedObject* found = FindByName(name);
  return found == nullptr ? -1 : IndexOf(found);
}

bool TVELNamedObjectsBase::IsNameUnique(std::string_view name, const TVELNamedObject* except) const {
  for (const TVELNamedObject* object : items_)
    if (object != nullptr && object != except && SameText(object->GetName(), name)) return false;
  return true;
}

std::string TVELNamedObjectsBase::GetUniqueName(std::string_view base, bool startWithOne,
                                                const TVELNamedObject* except) const {
  // For base "Order" the candidates run "Order", "Order1", "Order2"; with startWithOne they run
  // "Order1", "Order2".
  std::string candidate = startWithOne ? std::string(base) + "1" : std::string(base);
  // The first candidate may be empty, which a list may accept on its own
  // terms: it is asked. Every later one ends in digits, and is free when no
  // other object bears it, as IsNameUnique answers for any such name. Names
  // are made once here: a templated name is expanded on every GetName, and a
  // model of thousands counted a name up through thousands of candidates.
  if (IsNameUnique(candidate, except)) return candidate;
  return NextFreeName(base, startWithOne, except);
}

std::string TVELNamedObjectsBase::NextFreeName(std::string_view base, bool startWithOne,
                                               const TVELNamedObject* except) const {
  // Holds what follows the base in each name that starts with it. With base "Col" and the names
  // "col1", "COL2" and "Column" it holds "1", "2" and the folded "umn", so the answer is "Col3". A
  // tail "01" does not block 1, as tails are compared as text.
  std::unordered_set<std::string> taken;
  taken.reserve(items_.size());
  for (const TVELNamedObject* object : items_) {
    if (object == nullptr || object == except) continue;
    const std::string name = object->GetName();
    // Only names that start with the base can be a candidate; ignoring case,
    // the base may take other bytes in the name than in itself.
    const std::size_t keep = MatchFoldedAt(name, 0, base);
    if (keep == std::string::npos || keep >= name.size()) continue;
    taken.insert(FoldedText(std::string_view(name).substr(keep)));
  }
  int counter = startWithOne ? 1 : 0;
  std::string tail;
  do {
    ++counter;
    tail = IntToStr(counter);
  } while (taken.contains(tail));
  return std::string(base) + tail;
}

std::string TVELNamedObjectsBase::GetUniqueNameMaxLength(std::string_view base, int maxLength,
                                                         const TVELNamedObject* except, bool startWithOne,
                                                         TNameLengthUnit unit) const {
  std::string name = GetUniqueName(base, startWithOne, except);
  // Zero or a negative length means no limit.
  if (maxLength <= 0) return name;
  const auto limit = static_cast<std::size_t>(maxLength);
  std::string_view cut = base;
  // Each pass gives up one more character of the base for the counter; with
  // nothing left to give, the free name stands even when it is too long.
  while (NameLength(name, unit) > limit && !cut.empty()) {
    // Cuts at the start of the last UTF-8 character, so a character of several bytes is given up
    // whole. With startWithOne and a limit of 8, a free "Customer1" is too long, and the next pass
    // tries "Custome1", which fits.
    cut = cut.substr(0, Utf8CharStart(cut, cut.size() - 1));
    name = GetUniqueName(cut, startWithOne, except);
  }
  return name;
}

// Empty slots are skipped, so a name's place in the result can differ from its object's index.
// Names are appended to what the result already holds.
void TVELNamedObjectsBase::GetNames(TStringList& names) const {
  for (const TVELNamedObject* object : items_)
    if (object != nullptr) names.push_back(object->GetName());
}

std::string TVELNamedObjectsBase::GetNamesCommaText() const {
  TStringList names;
  GetNames(names);
  return JoinStrings(names, ",");
}

// ---------------------------------------------------------------- selection and marks

void TVELNamedObjectsBase::SetAllMarked(bool value) {
  for (TVELNamedObject* object : items_)
    if (object != nullptr) object->Marked = value;
}

void TVELNamedObjectsBase::SelectAll() {
  for (TVELNamedObject* object : items_)
    if (object != nullptr) object->Selected = true;
}

void TVELNamedObjectsBase::SelectNone() {
  for (TVELNamedObject* object : items_)
    if (object != nullptr) object->Selected = false;
}

void TVELNamedObjectsBase::GetSelected(TVELObjectRefs& result) const {
  for (TVELNamedObject* object : items_)
    if (object != nullptr && object->Selected) result.Add(object);
}

int TVELNamedObjectsBase::CountSelected() const {
  int n = 0;
  for (const TVELNamedObject* object : items_)
    if (object != nullptr && object->Selected) ++n;
  return n;
}

// ---------------------------------------------------------------- order

namespace {

// Selection sort by a key: each pass exchanges the chosen smallest into
// place. takeLast picks the last of equal smallest keys instead of the first.
// The exchanges decide where equal keys end, which scripts depend on, so no
// library sort may stand in for this where keys repeat. Where they are all
// distinct every sort gives the one order, and a model's thousands of
// entities are sorted by identifier on every check and generation.
template <class Key, class Less>
void SelectionSort(std::vector<TVELNamedObject*>& items, std::vector<Key> keys, Less less, bool takeLast) {
  const std::size_t n = items.size();
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // Sorts indexes rather than the objects, so items and keys are still in their first order if the
  // exchanges below have to run.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return less(keys[a], keys[b]); });
  bool distinct = true;
  // In sorted order equal keys are neighbours, so if each is strictly less than the next, no key
  // repeats.
  for (std::size_t k = 0; distinct && k + 1 < n; ++k) distinct = less(keys[order[k]], keys[order[k + 1]]);
  if (distinct) {
    std::vector<TVELNamedObject*> sorted(n);
    for (std::size_t k = 0; k < n; ++k) sorted[k] = items[order[k]];
    items = std::move(sorted);
    return;
  }
  // Example with keys 2a, 2b, 1: the first pass exchanges 2a with 1, giving 1, 2b, 2a. Without
  // takeLast it stays so; with takeLast the second pass picks the last 2 and exchanges again,
  // giving 1, 2a, 2b.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::size_t chosen = i;
    for (std::size_t j = i + 1; j < n; ++j)
      if (less(keys[j], keys[chosen]) || (takeLast && !less(keys[chosen], keys[j]))) chosen = j;
    if (chosen != i) {
      std::swap(items[i], items[chosen]);
      // Keys move with their objects, so keys[i] still belongs to items[i] in the next pass.
      std::swap(keys[i], keys[chosen]);
    }
  }
}

}  // namespace

// Reads every entry, so the list must have no empty slots; the other sorts need this as well.
void TVELNamedObjectsBase::SortByPosNR() {
  std::vector<int32_t> keys;
  for (const TVELNamedObject* object : items_) keys.push_back(object->PosNR);
  SelectionSort(items_, std::move(keys), std::less<int32_t>(), false);
  OrderChanged();
}

void TVELNamedObjectsBase::SortByID(bool takeLastOfEqual) {
  std::vector<int32_t> keys;
  for (const TVELNamedObject* object : items_) keys.push_back(object->ID);
  SelectionSort(items_, std::move(keys), std::less<int32_t>(), takeLastOfEqual);
  OrderChanged();
}

// Objects with equal names keep their order here, whereas SelectionSortByName may rearrange them.
void TVELNamedObjectsBase::SortByName() {
  std::stable_sort(items_.begin(), items_.end(), [](const TVELNamedObject* a, const TVELNamedObject* b) {
    return CompareNamedObjectNames(a, b) < 0;
  });
  OrderChanged();
}

// Each name is read once into the keys instead of at every comparison, as a templated name is
// expanded on each GetName.
void TVELNamedObjectsBase::SelectionSortByName() {
  std::vector<std::string> keys;
  for (const TVELNamedObject* object : items_) keys.push_back(object->GetName());
  SelectionSort(
      items_, std::move(keys), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; },
      true);
  OrderChanged();
}

// ---------------------------------------------------------------- changes

void TVELNamedObjectsList::DoListChange(TVELNamedObject* object) {
  if (OnListChange) OnListChange(object);
}

// The empty holder lets Cascade take ownership once the list has released the object, which is
// then freed when this method returns.
void TVELNamedObjectsList::DeleteObject(TVELNamedObject* object) {
  if (object == nullptr) return;
  std::unique_ptr<TVELNamedObject> holder;
  Cascade(object, holder);
}

// For an object the caller already owns. Since the holder is filled, Cascade does not make a
// second owner, and the object is freed here after its dependants are gone.
void TVELNamedObjectsList::DeleteHandedOver(std::unique_ptr<TVELNamedObject> object) {
  if (object == nullptr) return;
  TVELNamedObject* raw = object.get();
  Cascade(raw, object);
}

namespace {

// Deletes the first object a search finds, searching again after every
// delete: each delete changes the list, so no index or result survives it.
template <class Search>
void DeleteWhileFound(TVELNamedObjectsList& list, Search search) {
  // Ends only because every round removes what it found. A search passed in must therefore not
  // return an object already marked Deleting, which an outer cascade is still working on.
  for (;;) {
    TVELObjectRefs found;
    search(found);
    if (found.Count() == 0) return;
    list.DeleteObject(found.GetObject(0));
  }
}

}  // namespace

void TVELNamedObjectsList::Cascade(TVELNamedObject* object, std::unique_ptr<TVELNamedObject>& holder) {
  // Marked before anything else, so that the nested cascades started below skip this object in
  // their own searches.
  object->Deleting = true;
  const int32_t id = object->ID;

  // A connection already on its way out is skipped: deleting it again from
  // inside its own cascade would free it twice.
  DeleteWhileFound(*this, [&](TVELObjectRefs& found) {
    TVELObjectRefs connections;
    CollectConnectionsOfObject(id, *this, connections);
    for (TVELNamedObject* connection : connections)
      if (connection != object && !connection->Deleting) {
        found.Add(connection);
        return;
      }
  });

  // Released only after its connections are gone. From here the holder keeps the object alive, so
  // the change event can still read it although the list no longer contains it. An object handed
  // over from outside gives -1 and skips this.
  if (const int i = IndexOfHeld(object); i >= 0) {
    Release(i);
    if (holder == nullptr) holder.reset(object);
  }
  DoListChange(object);

  // Runs after the release, when the connections are gone too, so objects that needed one of them
  // now show up as unconnected. The last two searches look at the whole list, not just at
  // neighbours of the deleted object, and each object found starts a full cascade of its own.
  DeleteWhileFound(*this, [&](TVELObjectRefs& found) { CollectObjectsReferringTo(id, *this, found); });
  DeleteWhileFound(*this, [&](TVELObjectRefs& found) { CollectObjectsWithoutChildConnections(*this, found); });
  DeleteWhileFound(*this, [&](TVELObjectRefs& found) { CollectObjectsWithoutParentConnections(*this, found); });
  // holder frees the object here: this list owned it or it was handed over.
}

void TVELNamedObjectsBase::ApplyTextFormat(TVELTextFormat format) {
  if (format == tfMixedCase) return;
  // Counts by index and rereads Count() each round, because SetName fires change events and no
  // iterator is then left pointing into an altered list.
  for (int i = 0; i < Count(); ++i) {
    TVELNamedObject* object = items_[i];
    if (object == nullptr) continue;
    object->SetName(FormatNameCase(format, object->GetName()));
    object->SetNameTemplate(FormatNameCase(format, object->NameTemplate));
  }
}

// A stored -1 means that the value is to be worked out from the objects. Otherwise the stored
// value is a lower bound: 20 with a highest object of 35 becomes 35, while 50 stays 50, so
// identifiers of objects deleted earlier are not handed out again.
void RestoreStoredLastID(TVELNamedObjectsList& list, int32_t stored, std::string_view element) {
  const std::string range = " is outside 1 to " + IntToStr(kHighestObjectID) + "; the file is damaged.";
  if (stored == -1) {
    list.RecalcLastID();
  } else {
    // Checked before the list is touched, so a stored value out of range leaves LastID as it was.
    if (stored < 1 || stored > kHighestObjectID)
      throw EVELError("Last identifier " + IntToStr(stored) + " stored under " + std::string(element) + range);
    list.LastID = stored;
    list.UpdateLastID();
  }
  // The stored value has passed by now, but LastID may have been taken from an object in the list,
  // whose identifier has not been checked against the limit.
  if (list.LastID > kHighestObjectID)
    throw EVELError("Object identifier " + IntToStr(list.LastID) + " of the list stored with " + std::string(element) +
                    range);
}
