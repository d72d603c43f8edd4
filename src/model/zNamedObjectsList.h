#pragma once
// The list that holds named objects throughout the model: it hands out
// identifiers, finds by name and identifier, makes unique names and deletes an
// object with everything that depends on it.
//
// An owning list frees its objects (DeleteObject, FreeAll, its destructor).
// A referring list is what walks, filters and searches collect into: it never
// frees anything, so pass one wherever a routine appends to a result.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zNamedObject.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"

enum class TVELListOwnership : uint8_t { Owning, Referring };

// Identifiers run from 1 to this. Keeping the largest 32-bit value out of
// reach means counting up can never overflow, and every identifier handed
// out is one a file may store and be read back with.
inline constexpr int32_t kHighestObjectID = 2147483646;

class TVELNamedObjectsList : public TVELObject {
public:
  // The highest identifier handed out or found; its owner saves it.
  int32_t LastID = 1;
  // Fired with each object just removed by DeleteObject.
  std::function<void(TVELNamedObject* object)> OnListChange;

  explicit TVELNamedObjectsList(TVELListOwnership ownership = TVELListOwnership::Owning);
  ~TVELNamedObjectsList() override;

  std::string ClassName() const override { return "TVELNamedObjectsList"; }
  bool OwnsObjects() const { return owning_; }

  // --- the plain list: index from 0; a bad index raises EVELListIndexError.
  int Count() const { return static_cast<int>(items_.size()); }
  TVELNamedObject* GetObject(int index) const;
  const std::vector<TVELNamedObject*>& Items() const { return items_; }
  std::vector<TVELNamedObject*>::const_iterator begin() const { return items_.begin(); }
  std::vector<TVELNamedObject*>::const_iterator end() const { return items_.end(); }
  // An owning list takes the object over.
  int Add(TVELNamedObject* object);
  // Only an owning list takes objects over.
  template <class T>
  T* Add(std::unique_ptr<T> object) {
    if (!owning_) throw EVELError("A referring list cannot own an object.");
    T* raw = object.release();
    Add(raw);
    return raw;
  }
  void Insert(int index, TVELNamedObject* object);
  int IndexOf(const TVELNamedObject* object) const;
  // Removes without freeing; the index it had, -1 when absent.
  int Remove(const TVELNamedObject* object);
  // Takes an object out of an owning list and hands it to the caller.
  std::unique_ptr<TVELNamedObject> Extract(TVELNamedObject* object);
  void Exchange(int index1, int index2);
  void Move(int fromIndex, int toIndex);
  // Drops empty references.
  void Pack();
  // Empties the list without freeing anything.
  void Clear();
  // Frees every object from the last to the first (an owning list only; a
  // referring list is just emptied).
  void FreeAll();

  // --- identifiers
  // Raises EVELError when LastID has reached kHighestObjectID.
  int32_t NewID();
  void RecalcLastID();
  void UpdateLastID();
  bool IDExists(int32_t id) const;
  bool IsIDUnique(int32_t id, const TVELNamedObject* except) const;
  // Binary search on the assumption of ascending identifiers, then a linear one.
  TVELNamedObject* FindByID(int32_t id) const;
  TVELNamedObject* FindByIDSorted(int32_t id) const;
  TVELNamedObject* FindByOriginalID(int32_t id) const;
  void DeleteByID(int32_t id);

  // --- names, compared without regard to case
  TVELNamedObject* FindByName(std::string_view name) const;
  int IndexOfName(std::string_view name) const;
  bool NameExists(std::string_view name) const { return IndexOfName(name) >= 0; }
  template <class T>
  T* FindByClassAndName(std::string_view name) const;
  virtual bool IsNameUnique(std::string_view name, const TVELNamedObject* except) const;
  std::string GetUniqueName(std::string_view base, bool startWithOne, const TVELNamedObject* except) const;
  // A limit of 0 or less means none. Once the base is cut away the next free
  // name is returned even when it is longer than the limit.
  std::string GetUniqueNameMaxLength(std::string_view base, int maxLength, const TVELNamedObject* except,
                                     bool startWithOne) const;
  void GetNames(TStringList& names) const;
  std::string GetNamesCommaText() const;

  // --- classes ("of a class" includes its subclasses)
  template <class T>
  void GetObjectsOfClass(TVELNamedObjectsList& result) const;
  template <class T>
  int CountOfClass() const;
  template <class T>
  T* FindFirstOfClass() const;
  template <class T>
  T* FindNextOfClass(int index) const;
  // The enclosing element is written even when no object is of the class.
  template <class T>
  std::string GetXMLOfClass(std::string_view tag) const;

  // --- selection and marks
  void SetAllMarked(bool value);
  void SelectAll();
  void SelectNone();
  void GetSelected(TVELNamedObjectsList& result) const;
  int CountSelected() const;

  // --- order (of a packed list). The selection sorts exchange elements, so
  // equal keys end where the exchanges put them; callers rely on that order.
  void SortByPosNR();  // takes the first of equal smallest values
  void SortByID();     // takes the first of equal smallest values
  void SortByName();
  void SelectionSortByName();  // takes the last of equal smallest names

  // --- changes
  virtual void DoListChange(TVELNamedObject* object);
  // Deletes the object with its connections and dependants (see the .cpp);
  // frees it when this list owns it. Never frees an object another list holds.
  virtual void DeleteObject(TVELNamedObject* object);
  // The same for an object the caller hands over; it is freed at the end.
  void DeleteHandedOver(std::unique_ptr<TVELNamedObject> object);
  virtual void ApplyTextFormat(TVELTextFormat format);

private:
  void CheckIndex(int index) const;
  void Cascade(TVELNamedObject* object, std::unique_ptr<TVELNamedObject>& holder);

  std::vector<TVELNamedObject*> items_;
  bool owning_;
};

// Sets OriginalID to -1 on every object of the list.
void ClearOriginalIDs(TVELNamedObjectsList& list);

// ---------------------------------------------------------------- templates

template <class T>
T* TVELNamedObjectsList::FindByClassAndName(std::string_view name) const {
  for (TVELNamedObject* object : items_)
    if (auto* typed = dynamic_cast<T*>(object); typed != nullptr && SameText(typed->GetName(), name)) return typed;
  return nullptr;
}

template <class T>
void TVELNamedObjectsList::GetObjectsOfClass(TVELNamedObjectsList& result) const {
  for (TVELNamedObject* object : items_)
    if (dynamic_cast<T*>(object) != nullptr) result.Add(object);
}

template <class T>
int TVELNamedObjectsList::CountOfClass() const {
  int n = 0;
  for (TVELNamedObject* object : items_)
    if (dynamic_cast<T*>(object) != nullptr) ++n;
  return n;
}

template <class T>
T* TVELNamedObjectsList::FindFirstOfClass() const {
  return FindNextOfClass<T>(0);
}

template <class T>
T* TVELNamedObjectsList::FindNextOfClass(int index) const {
  for (int i = index < 0 ? 0 : index; i < Count(); ++i)
    if (auto* typed = dynamic_cast<T*>(items_[i])) return typed;
  return nullptr;
}

template <class T>
std::string TVELNamedObjectsList::GetXMLOfClass(std::string_view tag) const {
  std::string body;
  for (TVELNamedObject* object : items_)
    if (dynamic_cast<T*>(object) != nullptr) body += object->ToXML("");
  return WrapInXMLTag(tag, body);
}

// Restores a list's LastID from the value stored in a file under the element:
// -1 (the value of a file that stored none) recalculates it from the objects;
// a value outside 1..kHighestObjectID, or an object identifier above that,
// raises EVELError naming the element, since new objects would otherwise
// repeat or wrap identifiers. LastID ends at least at the highest identifier.
void RestoreStoredLastID(TVELNamedObjectsList& list, int32_t stored, std::string_view element);
