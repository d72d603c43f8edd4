#include "model/zNamedObjectsList.h"

#include <algorithm>
#include <utility>

#include "model/zERDUtils.h"
#include "utils/zError.h"
#include "utils/zNumberText.h"

TVELNamedObjectsList::TVELNamedObjectsList(TVELListOwnership ownership)
    : owning_(ownership == TVELListOwnership::Owning) {}

TVELNamedObjectsList::~TVELNamedObjectsList() { FreeAll(); }

// ---------------------------------------------------------------- the plain list

void TVELNamedObjectsList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
}

TVELNamedObject* TVELNamedObjectsList::GetObject(int index) const {
  CheckIndex(index);
  return items_[index];
}

int TVELNamedObjectsList::Add(TVELNamedObject* object) {
  items_.push_back(object);
  return Count() - 1;
}

void TVELNamedObjectsList::Insert(int index, TVELNamedObject* object) {
  if (index < 0 || index > Count()) throw EVELListIndexError(index);
  items_.insert(items_.begin() + index, object);
}

int TVELNamedObjectsList::IndexOf(const TVELNamedObject* object) const {
  auto it = std::find(items_.begin(), items_.end(), object);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TVELNamedObjectsList::Remove(const TVELNamedObject* object) {
  const int i = IndexOf(object);
  if (i >= 0) items_.erase(items_.begin() + i);
  return i;
}

std::unique_ptr<TVELNamedObject> TVELNamedObjectsList::Extract(TVELNamedObject* object) {
  if (Remove(object) < 0 || !owning_) return nullptr;
  return std::unique_ptr<TVELNamedObject>(object);
}

void TVELNamedObjectsList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[index1], items_[index2]);
}

void TVELNamedObjectsList::Move(int fromIndex, int toIndex) {
  if (fromIndex == toIndex) return;
  CheckIndex(fromIndex);
  CheckIndex(toIndex);
  TVELNamedObject* object = items_[fromIndex];
  items_.erase(items_.begin() + fromIndex);
  items_.insert(items_.begin() + toIndex, object);
}

void TVELNamedObjectsList::Pack() { std::erase(items_, nullptr); }

void TVELNamedObjectsList::Clear() { items_.clear(); }

void TVELNamedObjectsList::FreeAll() {
  if (!owning_) {
    items_.clear();
    return;
  }
  while (!items_.empty()) {
    std::unique_ptr<TVELNamedObject> last(items_.back());
    items_.pop_back();
  }
}

// ---------------------------------------------------------------- identifiers

int32_t TVELNamedObjectsList::NewID() {
  if (LastID >= kHighestObjectID)
    throw EVELError("No identifier is left for a new object: the list has handed out " + IntToStr(LastID) + ".");
  return ++LastID;
}

void TVELNamedObjectsList::RecalcLastID() {
  int32_t highest = 1;
  for (const TVELNamedObject* object : items_)
    if (object != nullptr && object->ID > highest) highest = object->ID;
  LastID = highest;
}

void TVELNamedObjectsList::UpdateLastID() {
  for (const TVELNamedObject* object : items_)
    if (object != nullptr && object->ID > LastID) {
      RecalcLastID();
      return;
    }
}

bool TVELNamedObjectsList::IDExists(int32_t id) const { return FindByID(id) != nullptr; }

bool TVELNamedObjectsList::IsIDUnique(int32_t id, const TVELNamedObject* except) const {
  for (const TVELNamedObject* object : items_)
    if (object != nullptr && object != except && object->ID == id) return false;
  return true;
}

TVELNamedObject* TVELNamedObjectsList::FindByID(int32_t id) const {
  if (TVELNamedObject* found = FindByIDSorted(id)) return found;
  for (TVELNamedObject* object : items_)
    if (object != nullptr && object->ID == id) return object;
  return nullptr;
}

TVELNamedObject* TVELNamedObjectsList::FindByIDSorted(int32_t id) const {
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    TVELNamedObject* object = items_[middle];
    if (object == nullptr) return nullptr;
    if (object->ID == id) return object;
    if (object->ID < id)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return nullptr;
}

TVELNamedObject* TVELNamedObjectsList::FindByOriginalID(int32_t id) const {
  TVELNamedObject* found = FindByID(id);
  if (found != nullptr && found->ID == found->OriginalID) return found;
  for (TVELNamedObject* object : items_)
    if (object != nullptr && object->OriginalID == id) return object;
  return nullptr;
}

void TVELNamedObjectsList::DeleteByID(int32_t id) {
  if (TVELNamedObject* object = FindByID(id)) DeleteObject(object);
}

void ClearOriginalIDs(TVELNamedObjectsList& list) {
  for (TVELNamedObject* object : list)
    if (object != nullptr) object->OriginalID = -1;
}

// ---------------------------------------------------------------- names

TVELNamedObject* TVELNamedObjectsList::FindByName(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? nullptr : items_[i];
}

int TVELNamedObjectsList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i] != nullptr && SameText(items_[i]->GetName(), name)) return i;
  return -1;
}

bool TVELNamedObjectsList::IsNameUnique(std::string_view name, const TVELNamedObject* except) const {
  for (const TVELNamedObject* object : items_)
    if (object != nullptr && object != except && SameText(object->GetName(), name)) return false;
  return true;
}

std::string TVELNamedObjectsList::GetUniqueName(std::string_view base, bool startWithOne,
                                                const TVELNamedObject* except) const {
  int counter = startWithOne ? 1 : 0;
  std::string candidate = startWithOne ? std::string(base) + "1" : std::string(base);
  while (!IsNameUnique(candidate, except)) {
    ++counter;
    candidate = std::string(base) + IntToStr(counter);
  }
  return candidate;
}

std::string TVELNamedObjectsList::GetUniqueNameMaxLength(std::string_view base, int maxLength,
                                                         const TVELNamedObject* except, bool startWithOne) const {
  std::string name = GetUniqueName(base, startWithOne, except);
  if (maxLength <= 0) return name;
  std::string_view cut = base;
  // Each pass gives up one more character of the base for the counter; with
  // nothing left to give, the free name stands even when it is too long.
  while (static_cast<int>(name.size()) > maxLength && !cut.empty()) {
    cut.remove_suffix(1);
    name = GetUniqueName(cut, startWithOne, except);
  }
  return name;
}

void TVELNamedObjectsList::GetNames(TStringList& names) const {
  for (const TVELNamedObject* object : items_)
    if (object != nullptr) names.push_back(object->GetName());
}

std::string TVELNamedObjectsList::GetNamesCommaText() const {
  TStringList names;
  GetNames(names);
  return JoinStrings(names, ",");
}

// ---------------------------------------------------------------- selection and marks

void TVELNamedObjectsList::SetAllMarked(bool value) {
  for (TVELNamedObject* object : items_)
    if (object != nullptr) object->Marked = value;
}

void TVELNamedObjectsList::SelectAll() {
  for (TVELNamedObject* object : items_)
    if (object != nullptr) object->Selected = true;
}

void TVELNamedObjectsList::SelectNone() {
  for (TVELNamedObject* object : items_)
    if (object != nullptr) object->Selected = false;
}

void TVELNamedObjectsList::GetSelected(TVELNamedObjectsList& result) const {
  for (TVELNamedObject* object : items_)
    if (object != nullptr && object->Selected) result.Add(object);
}

int TVELNamedObjectsList::CountSelected() const {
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
// library sort may stand in for this.
template <class Key, class Less>
void SelectionSort(std::vector<TVELNamedObject*>& items, std::vector<Key> keys, Less less, bool takeLast) {
  const std::size_t n = items.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::size_t chosen = i;
    for (std::size_t j = i + 1; j < n; ++j)
      if (less(keys[j], keys[chosen]) || (takeLast && !less(keys[chosen], keys[j]))) chosen = j;
    if (chosen != i) {
      std::swap(items[i], items[chosen]);
      std::swap(keys[i], keys[chosen]);
    }
  }
}

}  // namespace

void TVELNamedObjectsList::SortByPosNR() {
  std::vector<int32_t> keys;
  for (const TVELNamedObject* object : items_) keys.push_back(object->PosNR);
  SelectionSort(items_, std::move(keys), std::less<int32_t>(), false);
}

void TVELNamedObjectsList::SortByID() {
  std::vector<int32_t> keys;
  for (const TVELNamedObject* object : items_) keys.push_back(object->ID);
  SelectionSort(items_, std::move(keys), std::less<int32_t>(), false);
}

void TVELNamedObjectsList::SortByName() {
  std::stable_sort(items_.begin(), items_.end(), [](const TVELNamedObject* a, const TVELNamedObject* b) {
    return CompareNamedObjectNames(a, b) < 0;
  });
}

void TVELNamedObjectsList::SelectionSortByName() {
  std::vector<std::string> keys;
  for (const TVELNamedObject* object : items_) keys.push_back(object->GetName());
  SelectionSort(
      items_, std::move(keys), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; },
      true);
}

// ---------------------------------------------------------------- changes

void TVELNamedObjectsList::DoListChange(TVELNamedObject* object) {
  if (OnListChange) OnListChange(object);
}

void TVELNamedObjectsList::DeleteObject(TVELNamedObject* object) {
  if (object == nullptr) return;
  std::unique_ptr<TVELNamedObject> holder;
  Cascade(object, holder);
}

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
  for (;;) {
    TVELNamedObjectsList found(TVELListOwnership::Referring);
    search(found);
    if (found.Count() == 0) return;
    list.DeleteObject(found.GetObject(0));
  }
}

}  // namespace

void TVELNamedObjectsList::Cascade(TVELNamedObject* object, std::unique_ptr<TVELNamedObject>& holder) {
  object->Deleting = true;
  const int32_t id = object->ID;

  // A connection already on its way out is skipped: deleting it again from
  // inside its own cascade would free it twice.
  DeleteWhileFound(*this, [&](TVELNamedObjectsList& found) {
    TVELNamedObjectsList connections(TVELListOwnership::Referring);
    CollectConnectionsOfObject(id, *this, connections);
    for (TVELNamedObject* connection : connections)
      if (connection != object && !connection->Deleting) {
        found.Add(connection);
        return;
      }
  });

  if (Remove(object) >= 0 && owning_ && holder == nullptr) holder.reset(object);
  DoListChange(object);

  DeleteWhileFound(*this, [&](TVELNamedObjectsList& found) { CollectObjectsReferringTo(id, *this, found); });
  DeleteWhileFound(*this, [&](TVELNamedObjectsList& found) { CollectObjectsWithoutChildConnections(*this, found); });
  DeleteWhileFound(*this, [&](TVELNamedObjectsList& found) { CollectObjectsWithoutParentConnections(*this, found); });
  // holder frees the object here when this list owned it or it was handed over.
}

void TVELNamedObjectsList::ApplyTextFormat(TVELTextFormat format) {
  if (format == tfMixedCase) return;
  for (int i = 0; i < Count(); ++i) {
    TVELNamedObject* object = items_[i];
    if (object == nullptr) continue;
    object->SetName(FormatNameCase(format, object->GetName()));
    object->SetNameTemplate(FormatNameCase(format, object->NameTemplate));
  }
}

void RestoreStoredLastID(TVELNamedObjectsList& list, int32_t stored, std::string_view element) {
  const std::string range = " is outside 1 to " + IntToStr(kHighestObjectID) + "; the file is damaged.";
  if (stored == -1) {
    list.RecalcLastID();
  } else {
    if (stored < 1 || stored > kHighestObjectID)
      throw EVELError("Last identifier " + IntToStr(stored) + " stored under " + std::string(element) + range);
    list.LastID = stored;
    list.UpdateLastID();
  }
  if (list.LastID > kHighestObjectID)
    throw EVELError("Object identifier " + IntToStr(list.LastID) + " of the list stored with " + std::string(element) +
                    range);
}
