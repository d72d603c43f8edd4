#pragma once
// The list that holds named objects throughout the model: it hands out
// identifiers, finds by name and identifier, makes unique names and deletes an
// object with everything that depends on it.
//
// Two kinds: TVELNamedObjectsList owns its objects, TVELObjectRefs only
// refers to objects another list owns. Routines that read a list take the
// shared base; routines that append results take TVELObjectRefs.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zNamedObject.h"
#include "targets/zNameLength.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"

class TVELObjectRefs;

// Identifiers run from 1 to this. Keeping the largest 32-bit value out of
// reach means counting up can never overflow, and every identifier handed
// out is one a file may store and be read back with.
inline constexpr int32_t kHighestObjectID = 2147483646;

// The objects of a list as their class T, for a list that holds nothing
// else (the differences of a comparison, the changes of a merge, the shapes
// of a version):
//   for (TVELDifference* difference : differences.Items<TVELDifference>())
// A view: it lives no longer than its list. Where assertions are on (the
// sanitized build) every object it hands out is checked to be a T.
template <class T>
class TVELTypedItems {
public:
  class TIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T*;

    TIterator() = default;
    explicit TIterator(std::vector<TVELNamedObject*>::const_iterator at) : at_(at) {}
    T* operator*() const { return Cast(*at_); }
    TIterator& operator++() {
      ++at_;
      return *this;
    }
    TIterator operator++(int) {
      TIterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const TIterator& other) const { return at_ == other.at_; }

  private:
    std::vector<TVELNamedObject*>::const_iterator at_;
  };

  explicit TVELTypedItems(const std::vector<TVELNamedObject*>& items) : items_(items) {}
  TIterator begin() const { return TIterator(items_.begin()); }
  TIterator end() const { return TIterator(items_.end()); }
  int Count() const { return static_cast<int>(items_.size()); }

  static T* Cast(TVELNamedObject* object) {
    assert(object == nullptr || dynamic_cast<T*>(object) == object);
    return static_cast<T*>(object);
  }

private:
  const std::vector<TVELNamedObject*>& items_;
};

// What both kinds of list share: the order of the objects and every lookup,
// name, class, selection and sort routine over them.
class TVELNamedObjectsBase {
public:
  TVELNamedObjectsBase() = default;
  virtual ~TVELNamedObjectsBase() = default;

  // --- the plain list: index from 0; a bad index raises EVELListIndexError.
  int Count() const { return static_cast<int>(items_.size()); }
  TVELNamedObject* GetObject(int index) const;
  const std::vector<TVELNamedObject*>& Items() const { return items_; }
  // For a list of T alone (see TVELTypedItems).
  template <class T>
  TVELTypedItems<T> Items() const {
    return TVELTypedItems<T>(items_);
  }
  template <class T>
  T* GetObjectAs(int index) const {
    return TVELTypedItems<T>::Cast(GetObject(index));
  }
  std::vector<TVELNamedObject*>::const_iterator begin() const { return items_.begin(); }
  std::vector<TVELNamedObject*>::const_iterator end() const { return items_.end(); }
  int IndexOf(const TVELNamedObject* object) const;
  void Exchange(int index1, int index2);
  void Move(int fromIndex, int toIndex);
  // Drops empty entries.
  void Pack();

  // --- identifiers
  bool IDExists(int32_t id) const { return FindByID(id) != nullptr; }
  virtual bool IsIDUnique(int32_t id, const TVELNamedObject* except) const;
  // Binary search on the assumption of ascending identifiers, then a linear one.
  virtual TVELNamedObject* FindByID(int32_t id) const;
  TVELNamedObject* FindByIDSorted(int32_t id) const;
  TVELNamedObject* FindByOriginalID(int32_t id) const;
  // FindByID in a list of T alone.
  template <class T>
  T* FindByIDAs(int32_t id) const {
    return TVELTypedItems<T>::Cast(FindByID(id));
  }

  // --- names, compared without regard to case
  virtual TVELNamedObject* FindByName(std::string_view name) const;
  int IndexOfName(std::string_view name) const;
  bool NameExists(std::string_view name) const { return FindByName(name) != nullptr; }
  template <class T>
  T* FindByClassAndName(std::string_view name) const;
  // An override may decide only for the empty name: GetUniqueName asks it for
  // its first candidate alone and compares later ones (never empty) with the
  // other objects' names itself.
  virtual bool IsNameUnique(std::string_view name, const TVELNamedObject* except) const;
  std::string GetUniqueName(std::string_view base, bool startWithOne, const TVELNamedObject* except) const;
  // A limit of 0 or less means none; the limit counts in the target's unit,
  // and the base gives up whole characters only. Once the base is cut away
  // the next free name is returned even when it is longer than the limit.
  std::string GetUniqueNameMaxLength(std::string_view base, int maxLength, const TVELNamedObject* except,
                                     bool startWithOne,
                                     TNameLengthUnit unit = TNameLengthUnit::Characters) const;
  void GetNames(TStringList& names) const;
  std::string GetNamesCommaText() const;

  // --- classes ("of a class" includes its subclasses)
  template <class T>
  void GetObjectsOfClass(TVELObjectRefs& result) const;
  template <class T>
  int CountOfClass() const;
  template <class T>
  T* FindFirstOfClass() const;
  template <class T>
  T* FindNextOfClass(int index) const;
  // The enclosing element is written even when no object is of the class.
  template <class T>
  std::string GetXMLOfClass(std::string_view tag) const;
  // The same element appended to out, without a copy of the whole.
  template <class T>
  void AppendXMLOfClass(std::string& out, std::string_view tag) const;
  // The element of the objects whose index in the list holds(index) accepts.
  template <class Holds>
  void AppendXMLOfObjects(std::string& out, std::string_view tag, Holds holds) const;

  // --- selection and marks
  void SetAllMarked(bool value);
  void SelectAll();
  void SelectNone();
  void GetSelected(TVELObjectRefs& result) const;
  int CountSelected() const;

  // --- order (of a packed list). The selection sorts exchange elements, so
  // equal keys end where the exchanges put them; callers rely on that order.
  void SortByPosNR();  // takes the first of equal smallest values
  void SortByID(bool takeLastOfEqual = false);  // first of equal values unless told
  void SortByName();
  void SelectionSortByName();  // takes the last of equal smallest names

  // Recases the names and name templates of the objects.
  virtual void ApplyTextFormat(TVELTextFormat format);

protected:
  TVELNamedObjectsBase(const TVELNamedObjectsBase&) = default;
  TVELNamedObjectsBase& operator=(const TVELNamedObjectsBase&) = default;
  void CheckIndex(int index) const;
  // GetUniqueName's answer once the base itself (with the first counter) is
  // taken: the base followed by the smallest later counter no object other
  // than except bears.
  virtual std::string NextFreeName(std::string_view base, bool startWithOne, const TVELNamedObject* except) const;
  // After the order of the objects changed.
  virtual void OrderChanged() {}

  std::vector<TVELNamedObject*> items_;
};

// A list of objects somebody else owns: what walks, filters and searches
// collect into. It never frees anything, and the routines that append results
// take only this type, so an owning list cannot be handed to them.
class TVELObjectRefs : public TVELNamedObjectsBase {
public:
  TVELObjectRefs() = default;
  TVELObjectRefs(const TVELObjectRefs&) = default;
  TVELObjectRefs& operator=(const TVELObjectRefs&) = default;

  int Add(TVELNamedObject* object);
  void Insert(int index, TVELNamedObject* object);
  // The index it had, -1 when absent.
  int Remove(const TVELNamedObject* object);
  void Clear() { items_.clear(); }
};

// The list that owns its objects: they come in as unique_ptr, leave as
// unique_ptr (Extract) or are freed (DeleteObject, FreeAll, its destructor).
class TVELNamedObjectsList : public TVELObject, public TVELNamedObjectsBase {
public:
  // The highest identifier handed out or found; its owner saves it.
  int32_t LastID = 1;
  // Fired with each object just removed by DeleteObject.
  std::function<void(TVELNamedObject* object)> OnListChange;

  TVELNamedObjectsList() = default;
  ~TVELNamedObjectsList() override;

  std::string ClassName() const override { return "TVELNamedObjectsList"; }

  template <class T>
  T* Add(std::unique_ptr<T> object) {
    T* raw = object.get();
    AddOwned(std::unique_ptr<TVELNamedObject>(object.release()));
    return raw;
  }
  template <class T>
  T* Insert(int index, std::unique_ptr<T> object) {
    T* raw = object.get();
    InsertOwned(index, std::unique_ptr<TVELNamedObject>(object.release()));
    return raw;
  }
  // Takes an object out of the list and hands it to the caller; none when
  // the list does not hold it.
  std::unique_ptr<TVELNamedObject> Extract(TVELNamedObject* object);
  // Frees every object from the last to the first.
  void FreeAll();

  // --- identifiers
  int32_t NewID();
  void RecalcLastID();
  void UpdateLastID();
  void DeleteByID(int32_t id);

  // --- indexed lookups, each in list order and the same as a scan of the
  // list: connections with the identifier at the chosen ends, objects whose
  // AOID is the identifier, and the objects that want deleting without a
  // child (or parent) connection which have none.
  void CollectConnectionsOf(int32_t id, bool asParent, bool asChild, TVELObjectRefs& result) const;
  void CollectReferringTo(int32_t id, TVELObjectRefs& result) const;
  void CollectWithoutConnections(bool childConnections, TVELObjectRefs& result) const;
  TVELNamedObject* FindByID(int32_t id) const override;
  // The first object in list order with the identifier that pred accepts.
  template <class Pred>
  TVELNamedObject* FindWithID(int32_t id, Pred pred) const;
  bool IsIDUnique(int32_t id, const TVELNamedObject* except) const override;
  // Called by the objects the list holds: an indexed identifier changed, or
  // something else the index depends on did.
  void IndexedIDChanged(TVELNamedObject& object, TVELIndexedField field, int32_t oldValue);
  void InvalidateIndex() { indexed_ = namesIndexed_ = false; }

  // --- indexed lookups by name, each the same as a scan of the list
  TVELNamedObject* FindByName(std::string_view name) const override;
  bool IsNameUnique(std::string_view name, const TVELNamedObject* except) const override;
  // The first object in list order that accept takes, where accept takes
  // only objects whose name, quotes left out, equals one of the names without
  // regard to case: the index hands accept those objects alone (and the ones
  // whose name it cannot file, see NameIsOwn).
  template <class Accept>
  TVELNamedObject* FindFirstNamed(std::span<const std::string_view> names, Accept accept) const;
  template <class Accept>
  TVELNamedObject* FindFirstNamed(std::string_view name, Accept accept) const {
    return FindFirstNamed(std::span<const std::string_view>(&name, 1), accept);
  }
  // Called by the objects the list holds when their name may have changed.
  void NameChanged(TVELNamedObject& object);

  // --- changes
  virtual void DoListChange(TVELNamedObject* object);
  // Deletes the object with its connections and dependants (see the .cpp) and
  // frees it. Never frees an object another list holds.
  virtual void DeleteObject(TVELNamedObject* object);
  // The same for an object the caller hands over; it is freed at the end.
  void DeleteHandedOver(std::unique_ptr<TVELNamedObject> object);

protected:
  void OrderChanged() override { InvalidateIndex(); }
  std::string NextFreeName(std::string_view base, bool startWithOne, const TVELNamedObject* except) const override;

private:
  using TBuckets = std::unordered_map<int32_t, std::vector<TVELNamedObject*>>;
  // Lists up to this long answer identifier searches by a scan.
  static constexpr std::size_t kScanLimit = 32;

  void AddOwned(std::unique_ptr<TVELNamedObject> object);
  void InsertOwned(int index, std::unique_ptr<TVELNamedObject> object);
  // Takes the object out of the list and the index; it is nobody's then.
  void Release(int index);
  void Cascade(TVELNamedObject* object, std::unique_ptr<TVELNamedObject>& holder);
  void EnsureIndex() const;
  // The place of an object this list holds, -1 for any other.
  int IndexOfHeld(const TVELNamedObject* object) const;
  // Whether a search answers from a scan of the list rather than the index.
  bool ScanInstead() const;
  void IndexObject(TVELNamedObject* object) const;
  void UnindexObject(TVELNamedObject* object) const;
  void AddToBucket(TBuckets& buckets, int32_t key, TVELNamedObject* object) const;
  static void InsertInListOrder(std::vector<TVELNamedObject*>& bucket, TVELNamedObject* object);
  static void RemoveFromBucket(TBuckets& buckets, int32_t key, const TVELNamedObject* object);
  void EnsureNameIndex() const;
  bool NameScanInstead() const { return !namesIndexed_ && items_.size() <= kScanLimit; }
  void IndexName(TVELNamedObject* object) const;
  // Whether the object's name, made from its ends' names, can be filed: both
  // ends (where they exist) are this list's only objects of their identifiers
  // and bear their own names, and the object's counter counts in this list.
  bool FilesByItsEnds(const TVELNamedObject* object) const;
  // Sends the filed connections at an end (as parent or child) back to wait
  // for filing under the names they have at the next search.
  void RefileConnectionsAt(int32_t endID) const;
  void UnindexName(TVELNamedObject* object) const;
  void FileWaitingNames() const;
  // The buckets that may hold an object of one of the names, each in list order.
  std::vector<const std::vector<TVELNamedObject*>*> NameCandidates(std::span<const std::string_view> names) const;

  // The index, built on first use and kept through the list's own changes
  // and the identifier writes of its objects; a reorder drops it. Buckets
  // hold objects in list order (by the objects' list positions). Its storage
  // is made with the first index: most lists (a table's columns, an index's
  // columns) are short and searched by a scan all their life.
  struct TIndex {
    TBuckets ByID, ByParent, ByChild, ByAOID;
    std::vector<TVELNamedObject*> WithoutChild, WithoutParent;
    int64_t NextPosition = 0;
    // The name index, built on the first search by name on top of the
    // identifier index (whose positions order its buckets) and dropped with
    // it: objects by the hash of their folded name without quotes, and the
    // objects whose name is not their own.
    TBuckets ByName;
    std::vector<TVELNamedObject*> UnfiledNames;
    // Objects added since the last search: code that adds an object and
    // then names it through its fields finds it under that name.
    std::vector<TVELNamedObject*> WaitingNames;
    // Counts every name that left the index. While it stands still, names
    // were only added, and a counter GetUniqueName found taken stays taken.
    uint64_t NamesLeft = 0;
    struct {
      std::string Base;  // folded
      bool StartWithOne = false;
      int Counter = 0;
      uint64_t NamesLeft = 0;
    } UniqueHint;
  };
  mutable bool indexed_ = false;
  mutable bool namesIndexed_ = false;
  mutable std::unique_ptr<TIndex> index_;
};

template <class Accept>
TVELNamedObject* TVELNamedObjectsList::FindFirstNamed(std::span<const std::string_view> names, Accept accept) const {
  if (NameScanInstead()) {
    for (TVELNamedObject* object : items_)
      if (object != nullptr && accept(object)) return object;
    return nullptr;
  }
  TVELNamedObject* best = nullptr;
  for (const std::vector<TVELNamedObject*>* bucket : NameCandidates(names))
    for (TVELNamedObject* object : *bucket) {
      if (best != nullptr && object->listPosition_ >= best->listPosition_) break;
      if (accept(object)) {
        best = object;
        break;
      }
    }
#ifndef NDEBUG
  TVELNamedObject* scanned = nullptr;
  for (TVELNamedObject* object : items_)
    if (object != nullptr && accept(object)) {
      scanned = object;
      break;
    }
  assert(best == scanned && "the name index answers as a scan of the list does");
#endif
  return best;
}

template <class Pred>
TVELNamedObject* TVELNamedObjectsList::FindWithID(int32_t id, Pred pred) const {
  if (ScanInstead()) {
    for (TVELNamedObject* object : items_)
      if (object != nullptr && object->ID == id && pred(object)) return object;
    return nullptr;
  }
  EnsureIndex();
  auto it = index_->ByID.find(id);
  if (it == index_->ByID.end()) return nullptr;
  for (TVELNamedObject* object : it->second)
    if (pred(object)) return object;
  return nullptr;
}

// Sets OriginalID to -1 on every object of the list.
void ClearOriginalIDs(const TVELNamedObjectsBase& list);

// ---------------------------------------------------------------- templates

template <class T>
T* TVELNamedObjectsBase::FindByClassAndName(std::string_view name) const {
  for (TVELNamedObject* object : items_)
    if (auto* typed = dynamic_cast<T*>(object); typed != nullptr && SameText(typed->GetName(), name)) return typed;
  return nullptr;
}

template <class T>
void TVELNamedObjectsBase::GetObjectsOfClass(TVELObjectRefs& result) const {
  for (TVELNamedObject* object : items_)
    if (dynamic_cast<T*>(object) != nullptr) result.Add(object);
}

template <class T>
int TVELNamedObjectsBase::CountOfClass() const {
  int n = 0;
  for (TVELNamedObject* object : items_)
    if (dynamic_cast<T*>(object) != nullptr) ++n;
  return n;
}

template <class T>
T* TVELNamedObjectsBase::FindFirstOfClass() const {
  return FindNextOfClass<T>(0);
}

template <class T>
T* TVELNamedObjectsBase::FindNextOfClass(int index) const {
  for (int i = index < 0 ? 0 : index; i < Count(); ++i)
    if (auto* typed = dynamic_cast<T*>(items_[i])) return typed;
  return nullptr;
}

template <class T>
std::string TVELNamedObjectsBase::GetXMLOfClass(std::string_view tag) const {
  std::string out;
  AppendXMLOfClass<T>(out, tag);
  return out;
}

template <class T>
void TVELNamedObjectsBase::AppendXMLOfClass(std::string& out, std::string_view tag) const {
  AppendXMLOfObjects(out, tag, [this](std::size_t i) { return dynamic_cast<T*>(items_[i]) != nullptr; });
}

template <class Holds>
void TVELNamedObjectsBase::AppendXMLOfObjects(std::string& out, std::string_view tag, Holds holds) const {
  // The same form as WrapInXMLTag writes.
  out += "\r\n<";
  out += tag;
  out += '>';
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (holds(i)) items_[i]->AppendXML(out, "");
  out += "\r\n</";
  out += tag;
  out += '>';
}

// Restores a list's LastID from the value stored in a file under the element:
// -1 (the value of a file that stored none) recalculates it from the objects;
// a value outside 1..kHighestObjectID, or an object identifier above that,
// raises EVELError naming the element, since new objects would otherwise
// repeat or wrap identifiers. LastID ends at least at the highest identifier.
void RestoreStoredLastID(TVELNamedObjectsList& list, int32_t stored, std::string_view element);
