/*
 * Keeps the diagrams of one project in an owning list and carries their shapes between that list,
 * the data model and stored text. Each listed diagram except a temporary one is hooked, so its
 * rename, remove and change events pass through here to the project's handlers. A diagram is built
 * and listed first, then named or loaded, then announced and activated; on removal the active
 * pointers are moved off it before it is freed. Loading runs in a fixed order: counters,
 * preferences and folders, then diagrams, then the shapes that look their diagram up by
 * identifier, and last the preferences applied to every shape. Folders hold only diagram
 * identifiers as text, so the diagram list and the folder list are changed separately.
 */
#include "diagram/zDiagrams.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <utility>

#include "diagram/dgConnectors.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "model/zConnectionLink.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zSubCategory.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// Checks only for the two separators, so an empty name passes here; RenameFolder tests for that
// itself.
void CheckFolderName(std::string_view name) {
  if (name.find(';') != std::string_view::npos || name.find('=') != std::string_view::npos)
    throw EVELError("Name may not contain \";\" or \"=\".");
}

// The wrappers of the "CONTROLS" element, in the order written.
struct TShapeContainer {
  const char* Wrapper;
  const char* ElementName;
};
// SaveToText walks this table, and a shape whose ElementName is not listed here is not written. A
// new kind of shape therefore needs a row, or it is lost on saving.
constexpr TShapeContainer kContainers[] = {
    {"ENTITYCONTROLS", "ENTC"},           {"SUBCATEGORYCONTROLS", "SUBCATC"},
    {"TEXTAREACONTROLS", "TEXTC"},        {"STAMPCONTROLS", "STAMPC"},
    {"GROUPBOXESCONTROLS", "GROUPBOXC"},  {"RELATIONSHIPCONNECTORS", "RELC"},
    {"SUBCATEGORYCONNECTORS", "SUBCATEGORYCONNECTOR"},
};

}  // namespace

TVELDiagrams::TVELDiagrams() = default;

// The global active pointer is cleared first, so it does not outlive the diagrams. They are then
// destroyed last first, without Release, and no removed event is raised.
TVELDiagrams::~TVELDiagrams() {
  // Freed without events: the model may be gone already, and a panel frees
  // its shapes without touching model objects.
  for (const auto& diagram : diagrams_)
    if (AppContext().ActiveDiagram == diagram.get()) AppContext().ActiveDiagram = nullptr;
  while (!diagrams_.empty()) diagrams_.pop_back();
}

// Compares addresses, so it may be asked about a pointer that is no longer listed; the answer is
// then -1.
int TVELDiagrams::IndexOf(const TVELDiagram* diagram) const {
  for (std::size_t i = 0; i < diagrams_.size(); ++i)
    if (diagrams_[i].get() == diagram) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------- diagrams

void TVELDiagrams::HookDiagram(TVELDiagram& diagram) {
  diagram.OnRename = [this](TVELDiagram* d, const std::string& newName, const std::string& oldName) {
    if (OnDiagramRenamed) OnDiagramRenamed(d, newName, oldName);
  };
  diagram.OnRemove = [this](TVELDiagram* d) { DiagramRemoved(d); };
  diagram.OnObjectChange = [this](TDGObject* shape) {
    if (OnObjectChange) OnObjectChange(shape);
  };
  diagram.OnIsAttributeHidden = [this](TVELDiagram* d, const TVELAttribute& attribute, bool& hidden) {
    if (OnIsAttributeHidden) OnIsAttributeHidden(d, attribute, hidden);
  };
}

// Builds a diagram, wires it and lists it; the list owns it and the caller gets a plain pointer.
// With drawID it takes a free "Diagram_" name and the next identifier; without it both are left
// for LoadProperties to fill in. The name is written straight to the field and before the hooks
// are set, so no rename event results.
TVELDiagram* TVELDiagrams::CreateDiagram(bool drawID) {
  auto diagram = std::make_unique<TVELDiagram>();
  diagram->Labels = Labels;
  // Points at the one shared preferences object, not a copy: a change made there is seen through
  // all diagrams.
  diagram->DisplayPreferences = &DisplayPreferences;
  if (drawID) diagram->Name = UniqueName("Diagram_", true);
  HookDiagram(*diagram);
  diagram->Diagrams = this;
  if (drawID) diagram->DiagramID = NextID();
  diagrams_.push_back(std::move(diagram));
  return diagrams_.back().get();
}

TVELDiagram* TVELDiagrams::AddDiagram() {
  TVELDiagram* diagram = CreateDiagram(true);
  if (OnDiagramAdded) OnDiagramAdded(diagram);
  SetActiveDiagram(diagram);
  return diagram;
}

// The diagram is already in the list while its properties load, so uniqueness checks made then
// must pass it as the exception. The stored identifier may exceed LastID, so the counter is
// corrected before the added event, whose handler might draw a new one.
TVELDiagram* TVELDiagrams::ReadDiagram(std::string_view properties) {
  TVELDiagram* diagram = CreateDiagram(false);
  try {
    diagram->LoadProperties(properties);
  } catch (...) {
    // A diagram whose properties do not read is not left half made in the list.
    Forget(diagram);
    throw;
  }
  CheckLastID();
  if (OnDiagramAdded) OnDiagramAdded(diagram);
  SetActiveDiagram(diagram);
  return diagram;
}

// AddDiagram has already activated the diagram under its drawn name and without the main flag. The
// second activation reports it again once both are in place.
TVELDiagram* TVELDiagrams::AddMainDiagram() {
  TVELDiagram* diagram = AddDiagram();
  diagram->SetName("Main Diagram");
  diagram->IsMainDiagram = true;
  SetActiveDiagram(diagram);
  return diagram;
}

// No hooks are set, so its events reach nobody. Its identifier of -1 cannot disturb numbering,
// since RecomputeLastID starts from 1.
TVELDiagram* TVELDiagrams::AddTemporaryDiagram() {
  auto diagram = std::make_unique<TVELDiagram>();
  diagram->Labels = Labels;
  diagram->DisplayPreferences = &DisplayPreferences;
  diagram->Name = "tmpdiagram";
  diagram->DiagramID = -1;
  diagram->Diagrams = this;
  diagrams_.push_back(std::move(diagram));
  return diagrams_.back().get();
}

// Returns the first diagram carrying the flag, or null; callers such as EnforceMainDiagramRule
// have to cope with a project that has no main diagram.
TVELDiagram* TVELDiagrams::GetMainDiagram() const {
  for (const auto& diagram : diagrams_)
    if (diagram->IsMainDiagram) return diagram.get();
  return nullptr;
}

TVELDiagram* TVELDiagrams::FindByName(std::string_view name) const {
  for (const auto& diagram : diagrams_)
    if (diagram->Name == name) return diagram.get();
  return nullptr;
}

TVELDiagram* TVELDiagrams::FindByID(int32_t id) const {
  for (const auto& diagram : diagrams_)
    if (diagram->DiagramID == id) return diagram.get();
  return nullptr;
}

// Appends to the list it is given and does not clear it first.
void TVELDiagrams::GetNames(std::vector<std::string>& names) const {
  for (const auto& diagram : diagrams_) names.push_back(diagram->Name);
}

// With forced the name carries a number from the start: if "Diagram_1" and "Diagram_2" exist, the
// result is "Diagram_3". Without it the bare base is tried first, then base followed by 1, 2 and
// so on.
std::string TVELDiagrams::UniqueName(std::string_view base, bool forced) const {
  int number = forced ? 1 : 0;
  std::string name = forced ? std::string(base) + "1" : std::string(base);
  while (!IsNameFree(name, nullptr)) name = std::string(base) + IntToStr(++number);
  return name;
}

// Ignores case, unlike FindByName: with "Orders" in the list, "ORDERS" is not free although
// FindByName does not find it. Pass the diagram being renamed as except so that it does not
// collide with itself; null checks against all.
bool TVELDiagrams::IsNameFree(std::string_view name, const TVELDiagram* except) const {
  return std::none_of(diagrams_.begin(), diagrams_.end(),
                      [&](const auto& d) { return d.get() != except && SameText(d->Name, name); });
}

bool TVELDiagrams::IsIDFree(int32_t id, const TVELDiagram* except) const {
  return std::none_of(diagrams_.begin(), diagrams_.end(),
                      [&](const auto& d) { return d.get() != except && d->DiagramID == id; });
}

int32_t TVELDiagrams::NextID() { return ++LastID; }

// Only ever raises the counter. With LastID 9 and diagrams 2 and 5 it stays 9, so the identifiers
// of deleted diagrams are not handed out again; with LastID 3 and a diagram 7 it becomes 7.
void TVELDiagrams::CheckLastID() {
  if (std::any_of(diagrams_.begin(), diagrams_.end(), [&](const auto& d) { return d->DiagramID > LastID; }))
    RecomputeLastID();
}

// Takes the highest identifier in use, with a floor of 1. Unlike CheckLastID it can lower the
// counter when called directly.
void TVELDiagrams::RecomputeLastID() {
  LastID = 1;
  for (const auto& diagram : diagrams_) LastID = std::max(LastID, diagram->DiagramID);
}

// The diagram being left is put back to its plain state, with default cursor and neither insert
// nor connect mode, so a half-finished tool does not wait there on return. Null is allowed and
// means that no diagram is active. The event fires even when the same diagram is set again.
void TVELDiagrams::SetActiveDiagram(TVELDiagram* diagram) {
  PreviousActiveDiagram = ActiveDiagram;
  if (ActiveDiagram != nullptr) {
    ActiveDiagram->SetCursor(TDGCursor::Default);
    ActiveDiagram->SetInsertMode(false);
    ActiveDiagram->SetConnectMode(false);
  }
  ActiveDiagram = diagram;
  if (OnActiveDiagramChanged) OnActiveDiagramChanged(diagram);
}

// Moves activation to the main diagram, or to none when the main diagram itself goes.
void TVELDiagrams::DiagramRemoved(TVELDiagram* diagram) {
  if (diagram == ActiveDiagram) SetActiveDiagram(diagram->IsMainDiagram ? nullptr : GetMainDiagram());
  // Must follow the activation above: SetActiveDiagram has just stored the diagram being removed
  // as the previous one, and that pointer would dangle after the diagram is freed.
  if (diagram == PreviousActiveDiagram) PreviousActiveDiagram = nullptr;
  if (OnDiagramRemoved) OnDiagramRemoved(diagram);
}

// Clears the pointers without raising events; a normal removal has announced itself through
// DiagramRemoved before. A diagram that is not listed is ignored.
void TVELDiagrams::Forget(TVELDiagram* diagram) {
  const int index = IndexOf(diagram);
  if (index < 0) return;
  if (ActiveDiagram == diagram) ActiveDiagram = nullptr;
  if (PreviousActiveDiagram == diagram) PreviousActiveDiagram = nullptr;
  if (AppContext().ActiveDiagram == diagram) AppContext().ActiveDiagram = nullptr;
  // Ownership is taken out before the slot is erased, so the list is already consistent when the
  // destructor runs at the end of this method. The back pointer is cleared so that the dying
  // diagram no longer reaches this object.
  std::unique_ptr<TVELDiagram> owned = std::move(diagrams_[static_cast<std::size_t>(index)]);
  diagrams_.erase(diagrams_.begin() + index);
  owned->Diagrams = nullptr;
}

// The loop relies on Release taking the diagram out of the list, which is what Forget does; a
// Release that left it listed would never let the loop end.
void TVELDiagrams::Clear() {
  while (!diagrams_.empty()) diagrams_.back()->Release();
  DisplayPreferences.SetDefaults();
  // The next diagram created starts at identifier 1 again.
  LastID = 0;
  SetActiveDiagram(nullptr);
}

// ---------------------------------------------------------------- folders

std::vector<std::string> TVELDiagrams::FolderItems(std::string_view name) const {
  std::vector<std::string> items;
  const std::string value = TrimBlanksAndBreaks(Folders.GetValue(name));
  if (value.empty()) return items;
  SplitString(value, items, ",");
  return items;
}

// Replaces the whole value: items "3" and "7" are stored as "3,7".
void TVELDiagrams::SetFolderItems(std::string_view name, const std::vector<std::string>& items) {
  std::string value;
  for (std::size_t i = 0; i < items.size(); ++i) value += (i > 0 ? "," : "") + items[i];
  Folders.SetValue(name, value);
}

void TVELDiagrams::AddFolder(std::string_view name) {
  CheckFolderName(name);
  Folders.SetValue(name, "");
}

int TVELDiagrams::DeleteFolder(std::string_view name) { return Folders.Delete(name); }

// Does nothing when the old folder does not exist.
void TVELDiagrams::RenameFolder(std::string_view oldName, std::string_view newName) {
  if (TrimBlanksAndBreaks(newName).empty()) throw EVELError("Name may not be empty.");
  CheckFolderName(newName);
  // Must come before the uniqueness test, where an unchanged name would collide with its own
  // entry.
  if (oldName == newName) return;
  const int index = Folders.IndexOf(oldName);
  if (index < 0) return;
  if (Folders.IndexOf(newName) >= 0) throw EVELError("Name must be unique.");
  Folders.SetNameAt(index, newName);
}

// Inserts before the item now at position; a negative position or one at or past the end appends.
// In "3,7", position 1 puts 5 between them, giving "3,5,7", and -1 gives "3,7,5". It does not look
// for the identifier in this or other folders, so the caller removes it from its old place first,
// as MoveDiagram does.
void TVELDiagrams::AddToFolder(std::string_view name, int32_t id, int position) {
  CheckFolderName(name);
  std::vector<std::string> items = FolderItems(name);
  const std::string item = IntToStr(id);
  if (position < 0 || position >= static_cast<int>(items.size())) items.push_back(item);
  else items.insert(items.begin() + position, item);
  SetFolderItems(name, items);
}

// Compares whole items as text, so 1 is not found in "12,31".
int TVELDiagrams::IndexInFolder(std::string_view name, int32_t id) const {
  const std::vector<std::string> items = FolderItems(name);
  const auto at = std::find(items.begin(), items.end(), IntToStr(id));
  return at == items.end() ? -1 : static_cast<int>(at - items.begin());
}

void TVELDiagrams::RemoveFromFolder(std::string_view name, int32_t id) {
  std::vector<std::string> items = FolderItems(name);
  const auto at = std::find(items.begin(), items.end(), IntToStr(id));
  if (at == items.end()) return;
  items.erase(at);
  SetFolderItems(name, items);
}

// Replaces the contents of ids, where GetNames appends.
void TVELDiagrams::GetFolderDiagramIDs(std::string_view name, std::vector<std::string>& ids) const {
  ids = FolderItems(name);
}

// Returns the first folder in list order that holds the identifier, or an empty string when the
// diagram is in none.
std::string TVELDiagrams::FindFolderOf(int32_t id) const {
  for (int i = 0; i < Folders.Count(); ++i)
    if (IndexInFolder(Folders.GetName(i), id) >= 0) return Folders.GetName(i);
  return {};
}

// Counts from 0 and takes the first free number, so a gap left by a deleted or renamed folder is
// filled again.
std::string TVELDiagrams::NewFolderName() const {
  for (int n = 0;; ++n) {
    const std::string name = "New folder " + IntToStr(n);
    if (IsFolderNameFree(name)) return name;
  }
}

bool TVELDiagrams::IsFolderNameFree(std::string_view name) const { return Folders.IndexOf(name) < 0; }

// Moves a diagram when moved is given, otherwise the folder named movedFolder. A diagram dropped
// on another joins that one's folder, or changes place in the diagram list if the target is in
// none. Without a target it goes to the end of targetFolder, and if that is empty too it is merely
// taken out of its folder.
void TVELDiagrams::MoveDiagram(TVELDiagram* moved, TVELDiagram* target, std::string_view movedFolder,
                               std::string_view targetFolder) {
  if (moved != nullptr && moved == target) return;
  if (moved != nullptr) {
    const std::string from = FindFolderOf(moved->DiagramID);
    if (!from.empty()) RemoveFromFolder(from, moved->DiagramID);
    if (target != nullptr) {
      const std::string folder = FindFolderOf(target->DiagramID);
      if (!folder.empty()) {
        // The target's index is read after the moved diagram has left its old folder, so it is
        // right even when both share one. In "1,2,3", moving 1 onto 3 first leaves "2,3" and then
        // gives "2,1,3".
        AddToFolder(folder, moved->DiagramID, IndexInFolder(folder, target->DiagramID));
      } else {
        const int fromIndex = IndexOf(moved);
        // Read before the erase, so the moved diagram ends up at the index the target had. In A,
        // B, C, moving A onto C gives B, C, A, and moving C onto A gives C, A, B.
        const int toIndex = IndexOf(target);
        std::unique_ptr<TVELDiagram> owned = std::move(diagrams_[static_cast<std::size_t>(fromIndex)]);
        diagrams_.erase(diagrams_.begin() + fromIndex);
        diagrams_.insert(diagrams_.begin() + toIndex, std::move(owned));
      }
    } else if (!targetFolder.empty()) {
      AddToFolder(targetFolder, moved->DiagramID, -1);
    }
    return;
  }
  if (movedFolder.empty()) return;
  const int from = Folders.IndexOf(movedFolder);
  if (from < 0) return;
  // An empty target folder means the front of the list.
  const int to = targetFolder.empty() ? 0 : Folders.IndexOf(targetFolder);
  if (to < 0) return;
  Folders.Move(from, to);
}

// ---------------------------------------------------------------- shapes across diagrams

bool TVELDiagrams::InModel(const TVELNamedObject* object) const {
  return object != nullptr && DataDictionary != nullptr && DataDictionary->FindByID(object->ID) == object;
}

// A null result also covers the case where the shape was already there, so it does not by itself
// mean failure.
TDGObject* TVELDiagrams::CreateShapeIfMissing(TVELNamedObject* object, TVELDiagram* diagram) {
  if (diagram == nullptr || object == nullptr || diagram->ShapeOf(object) != nullptr) return nullptr;
  return diagram->CreateShape(object);
}

// Creates a shape for the same model object and carries the look over through the text form of the
// original. Returns null when the object already has a shape on that diagram, which keeps it to
// one shape per object and lets callers repeat the call freely.
TDGObject* TVELDiagrams::CopyShapeToDiagram(TDGObject* shape, TVELDiagram* diagram) {
  if (diagram == nullptr || shape == nullptr || !InModel(shape->ModelObject)) return nullptr;
  if (diagram->ShapeOf(shape->ModelObject) != nullptr) return nullptr;
  TDGObject* copy = diagram->CreateShape(shape->ModelObject);
  if (copy == nullptr) return nullptr;
  copy->LoadProperties(shape->GetText());
  copy->Changed();
  return copy;
}

void TVELDiagrams::CopyShapesToDiagram(const std::vector<TDGObject*>& shapes, TVELDiagram* diagram) {
  if (diagram == nullptr) return;
  for (TDGObject* shape : shapes) CopyShapeToDiagram(shape, diagram);
}

// Applies only to objects marked MultiDiagram. If the main diagram already shows the object,
// nothing is copied and the order of its shapes stays as it is.
void TVELDiagrams::EnsureOnMainDiagram(TDGObject* shape) {
  if (shape == nullptr || !InModel(shape->ModelObject) || !shape->ModelObject->MultiDiagram) return;
  TDGObject* copy = CopyShapeToDiagram(shape, GetMainDiagram());
  if (copy == nullptr) return;
  // The main diagram's shape is put first in the object's list. The erase comes before the insert
  // so that it is not listed twice.
  auto& shapes = copy->ModelObject->DiagramShapes;
  shapes.erase(std::remove(shapes.begin(), shapes.end(), copy), shapes.end());
  shapes.insert(shapes.begin(), copy);
}

// Runs in two passes. The first brings missing entities, connections and sub-categories to the
// main diagram; the second makes each other diagram show a connection exactly when both its ends
// are there, as far as the main diagram has a shape to copy. The order matters, because the second
// pass takes its originals from the main diagram.
void TVELDiagrams::EnforceMainDiagramRule() {
  TVELDiagram* main = GetMainDiagram();
  if (main == nullptr || DataDictionary == nullptr) return;
  // A copy of the list, so the loops do not depend on the dictionary's own container while shapes
  // are created and deleted.
  const std::vector<TVELNamedObject*> objects = DataDictionary->Items();
  auto kept = [](const TVELNamedObject* o) {
    return dynamic_cast<const TVELEntity*>(o) != nullptr || o->AsConnectionLink() != nullptr ||
           dynamic_cast<const TVELSubCategory*>(o) != nullptr;
  };
  for (TVELNamedObject* object : objects) {
    if (!kept(object) || main->ShapeOf(object) != nullptr) continue;
    // Several diagrams may show the object, but only the first copy succeeds; later calls find it
    // on the main diagram and do nothing.
    for (const auto& diagram : diagrams_)
      if (diagram.get() != main)
        if (TDGObject* shape = diagram->ShapeOf(object)) EnsureOnMainDiagram(shape);
  }

  std::vector<TVELNamedObject*> connections;
  for (TVELNamedObject* object : objects)
    if (object->AsConnectionLink() != nullptr) connections.push_back(object);
  for (std::size_t d = 0; d < diagrams_.size(); ++d) {
    TVELDiagram* diagram = diagrams_[d].get();
    if (diagram == main) continue;
    // Additions are collected and made after the loop, once the connections lacking an end have
    // been removed.
    std::vector<TDGObject*> gathered;
    for (TVELNamedObject* connection : connections) {
      const TVELConnectionLink* link = connection->AsConnectionLink();
      const bool ends = diagram->ShapeOf(DataDictionary->FindByID(link->GetParentObjectID())) != nullptr &&
                        diagram->ShapeOf(DataDictionary->FindByID(link->GetChildObjectID())) != nullptr;
      TDGObject* shape = diagram->ShapeOf(connection);
      if (shape != nullptr && !ends) shape->Delete();
      else if (shape == nullptr && ends)
        if (TDGObject* original = main->ShapeOf(connection)) gathered.push_back(original);
    }
    CopyShapesToDiagram(gathered, diagram);
  }
}

namespace {

// Where the first start tag of each kind begins (npos when absent), folding
// case as the element search does; one pass instead of a search through the
// whole text for each kind, most of which a text lacks.
std::vector<std::size_t> FirstStartTags(std::string_view text, const std::vector<TDGShapeKind>& kinds) {
  std::vector<std::size_t> firsts(kinds.size(), std::string_view::npos);
  std::size_t missing = kinds.size();
  // The kinds a text lacks keep the walk going to its end, so it jumps from
  // bracket to bracket and passes over tags whose first letter no kind has.
  std::array<bool, 256> starts{};
  for (const TDGShapeKind& kind : kinds) starts[FoldUpper(kind.ElementName[0])] = true;
  for (std::size_t at = 0; at + 1 < text.size() && missing > 0; ++at) {
    // The last character is left out of the search, so there is always a character after the
    // bracket to read.
    const void* bracket = std::memchr(text.data() + at, '<', text.size() - 1 - at);
    if (bracket == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const char*>(bracket) - text.data());
    const unsigned char first = FoldUpper(text[at + 1]);
    if (!starts[first]) continue;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const std::string_view name = kinds[k].ElementName;
      if (FoldUpper(name[0]) != first || firsts[k] != std::string_view::npos) continue;
      // Checking the closing bracket first is cheap and also bounds the letter comparison below,
      // which then cannot run past the text. That comparison starts at 1 because the first letter
      // has matched already.
      const std::size_t close = at + 1 + name.size();
      if (close >= text.size() || text[close] != '>') continue;
      std::size_t i = 1;
      while (i < name.size() && FoldUpper(text[at + 1 + i]) == FoldUpper(name[i])) ++i;
      if (i < name.size()) continue;
      firsts[k] = at;
      --missing;
    }
  }
  return firsts;
}

// A pasted copy lands beside what it was copied from, never on it: the
// pasted boxes move together, one step down and right at a time, until none
// of them starts where a box already on the diagram starts. A second paste of
// the same text so lands beside the first. The boxes are moved by hand, not
// through MoveByUnits, which would let a pasted group box carry the original
// boxes lying under it.
void MovePastedShapesClear(TVELDiagram& diagram, const std::vector<TDGObject*>& pasted) {
  constexpr int32_t kPasteStep = 20;
  constexpr int kMostSteps = 200;
  std::vector<TDGControl*> boxes;
  for (TDGObject* shape : pasted)
    if (auto* box = dynamic_cast<TDGControl*>(shape)) boxes.push_back(box);
  if (boxes.empty()) return;
  // Corners of the boxes that were there before. The pasted ones are left out, or each would block
  // itself.
  std::set<std::pair<int32_t, int32_t>> taken;
  for (const TDGControl* control : diagram.Controls())
    if (std::find(boxes.begin(), boxes.end(), control) == boxes.end()) taken.emplace(control->Left, control->Top);
  const auto lands = [&](int32_t shift) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const TDGControl* box) {
      return taken.count({box->Left + shift, box->Top + shift}) > 0;
    });
  };
  int32_t shift = 0;
  // With boxes on (100,100) and (120,120), a box pasted at (100,100) is blocked at shifts 0 and 20
  // and goes to (140,140) with 40. The cap ends the search after 200 steps, a shift of 4000.
  for (int step = 0; step < kMostSteps && lands(shift); ++step) shift += kPasteStep;
  if (shift == 0) return;
  for (TDGControl* box : boxes) {
    // Keeps the box inside the diagram: at width 1000 a box 200 wide bound for 810 stops at 800.
    // The outer max wins, so a box wider than the diagram goes to 0, not to a negative place.
    box->Left = std::max<int32_t>(0, std::min(box->Left + shift, diagram.DiagramWidth - box->Width));
    box->Top = std::max<int32_t>(0, std::min(box->Top + shift, diagram.DiagramHeight - box->Height));
  }
  for (TDGObject* shape : pasted) {
    auto* connector = dynamic_cast<TDGConnector*>(shape);
    if (connector == nullptr) continue;
    const auto pastedEnd = [&](const TDGControl* end) {
      return end != nullptr && std::find(boxes.begin(), boxes.end(), end) != boxes.end();
    };
    // A connector is shifted only when both its boxes were pasted; one tied to a box that stayed
    // keeps its place.
    if (pastedEnd(connector->FromControl) && pastedEnd(connector->ToControl)) connector->MoveByUnits(shift, shift);
  }
  for (TDGObject* shape : pasted) shape->Changed();
}

}  // namespace

// Turns one stored element into a shape, or returns null when it has no place: no identifier, an
// object not in the model, no such diagram, a shape already there, or a kind that does not fit the
// object. Callers treat null as an element to skip.
TDGObject* TVELDiagrams::LoadShape(std::string_view element, std::string_view elementName, TVELDiagram* diagram,
                                   bool pasting) {
  const int32_t id = StrToInt(ReadLeafFromXML("ID", element, "0"));
  if (id == 0 || DataDictionary == nullptr) return nullptr;
  // The stored identifier is looked up as the original one, since an object may carry a different
  // ID in the present model.
  TVELNamedObject* object = DataDictionary->FindByOriginalID(id);
  if (object == nullptr) return nullptr;
  TVELDiagram* target = diagram;
  // A diagram passed in wins; otherwise the element names its own, which is why LoadFromText reads
  // the diagrams before the shapes.
  if (target == nullptr) target = FindByID(StrToIntDef(ReadLeafFromXML("DIAGRAMID", element, "-1"), -1));
  if (target == nullptr || target->ShapeOf(object) != nullptr) return nullptr;
  // The element must be the kind of shape the object has ("VIEWC" never is).
  const auto& kinds = ShapeKinds();
  const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                 [&](const TDGShapeKind& k) { return SameText(k.ElementName, elementName); });
  if (kind == kinds.end() || !kind->Fits(object)) return nullptr;
  TDGObject* shape = target->CreateShape(object);
  if (shape == nullptr) return nullptr;
  shape->LoadProperties(element);
  if (pasting) {
    shape->Changed();
    target->Selection().Clear();
    target->Select(shape);
  }
  return shape;
}

// Creates shapes kind by kind in the order of ShapeKinds, not in the order of the text. Kinds
// without a start tag are skipped without a search.
void TVELDiagrams::LoadShapes(std::string_view text, TVELDiagram* diagram, bool pasting) {
  const std::vector<TDGShapeKind>& kinds = ShapeKinds();
  std::vector<TDGObject*> pasted;
  const std::vector<std::size_t> firsts = FirstStartTags(text, kinds);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (firsts[k] == std::string_view::npos) continue;
    const TDGShapeKind& kind = kinds[k];
    long long position = static_cast<long long>(firsts[k]) + 1;
    std::string_view element;
    while (GetNextElementFromXML(kind.ElementName, position, text, element)) {
      if (OnLoadProgress) OnLoadProgress(this, static_cast<int64_t>(element.size()));
      // A shape reads a dozen leaves of its element.
      const TVELXMLLeaves leaves(element);
      TDGObject* shape = LoadShape(element, kind.ElementName, diagram, pasting);
      if (pasting && shape != nullptr) pasted.push_back(shape);
    }
  }
  // Waits until all shapes exist, because the boxes move as one group and connectors need to know
  // whether both ends came along.
  if (pasting && diagram != nullptr) MovePastedShapesClear(*diagram, pasted);
}

// ---------------------------------------------------------------- storage

std::string TVELDiagrams::SaveToText() const {
  // Gathered once over all diagrams, because the wrappers group shapes by kind and not by diagram.
  // Each shape therefore has to name its diagram in its own element, from which LoadShape finds it
  // again.
  std::vector<const TDGObject*> shapes;
  for (const auto& diagram : diagrams_) {
    for (const TDGControl* control : diagram->Controls()) shapes.push_back(control);
    for (const TDGConnector* connector : diagram->Connectors()) shapes.push_back(connector);
  }
  // Everything is appended to one text; a shape's element is some 600 bytes.
  std::string text;
  text.reserve(4096 + shapes.size() * 640);
  AppendXMLStartTag(text, "DIAGRAMS");
  AppendValueToXML(text, "LASTID", IntToStr(LastID));
  // LoadFromText asks for this element in capitals, so the pair relies on the tag search ignoring
  // case.
  text += DisplayPreferences.SaveToXML("DisplayPreferences");
  AppendValueToXML(text, "DIAGRAMFOLDERS", Folders.GetAsText());
  for (const auto& diagram : diagrams_) {
    AppendXMLStartTag(text, "DIAGRAM");
    text += diagram->SaveProperties();
    AppendXMLEndTag(text, "DIAGRAM");
  }
  AppendXMLStartTag(text, "CONTROLS");
  for (const TShapeContainer& container : kContainers) {
    AppendXMLStartTag(text, container.Wrapper);
    for (const TDGObject* shape : shapes)
      if (shape->ElementName == container.ElementName) shape->AppendText(text);
    AppendXMLEndTag(text, container.Wrapper);
  }
  AppendXMLEndTag(text, "CONTROLS");
  AppendXMLEndTag(text, "DIAGRAMS");
  return text;
}

void TVELDiagrams::LoadFromText(std::string_view text) {
  long long position = 0;
  std::string_view body = GetElementViewFromXML("DIAGRAMS", position, text, kAbsentXMLElement);
  // Text without the outer element is taken as its content.
  if (IsAbsentXMLElement(body)) body = text;

  // Read before the diagrams, so that a stored counter higher than every identifier survives;
  // CheckLastID only corrects one that is too low.
  LastID = StrToInt(ReadLeafFromXML("LASTID", body, "-1"));
  DisplayPreferences.LoadFromXML(ReadRawLeafFromXML("DISPLAYPREFERENCES", body));
  Folders.AddText(ReadLeafFromXML("DIAGRAMFOLDERS", body));

  position = 0;
  std::string_view element;
  while (GetNextElementFromXML("DIAGRAM", position, body, element)) ReadDiagram(element);
  CheckLastID();
  LoadShapes(body, nullptr, false);
  ApplyDisplayPreferences();
}

// Pushes the shared preferences into every diagram and shape. Change handling is switched off
// meanwhile, and each diagram is refreshed once at the end instead of after every value.
void TVELDiagrams::ApplyDisplayPreferences() {
  auto setLive = [this](bool live) {
    for (const auto& diagram : diagrams_) {
      for (TDGControl* control : diagram->Controls()) control->ChangesEnabled = live;
      for (TDGConnector* connector : diagram->Connectors()) connector->ChangesEnabled = live;
    }
  };
  const TVELSettingsList& p = DisplayPreferences;
  // An empty preference leaves the shape's present font alone.
  auto font = [](const std::string& value, TFont& target) {
    if (!value.empty()) ApplyFontText(value, target);
  };
  // Every shape takes the same values: they are looked up once.
  const std::string attrFont = p.GetValue("EntAttrFont");
  const std::string nameFont = p.GetValue("EntNameFont");
  const std::string pkFont = p.GetValue("EntPKFont");
  const std::string fkFont = p.GetValue("EntFKFont");
  const std::string captionFont = p.GetValue("CaptionFont");
  const std::string indicatorBitmaps = p.GetValue("IndicatorBitmaps");
  const std::string indicatorPosition = p.GetValue("IndicatorPosition");
  const bool indicatorLine = TextToBool(p.GetValue("UseIndicatorLine"));
  const bool gradient = TextToBool(p.GetValue("UseGradient"));
  const std::string pkIndicator = p.GetValue("PKIndicator");
  const std::string fkIndicator = p.GetValue("FKIndicator");
  const std::string pfIndicator = p.GetValue("PFIndicator");
  const std::string notNullIndicator = p.GetValue("NotNullIndicator");
  try {
    for (const auto& diagram : diagrams_) {
      diagram->SetLandscape(IsLandscape(p.GetValue("PAPERORIENTATION")));
      diagram->SetPaperSize(static_cast<uint8_t>(PaperSizeFromName(p.GetValue("PAPERSIZE"))));
      // The fallback applies when the preference is missing or not a number.
      diagram->CustomPaperWidth = StrToIntDef(p.GetValue("CUSTOMPAPERWIDTH"), 212);
      diagram->CustomPaperHeight = StrToIntDef(p.GetValue("CUSTOMPAPERHEIGHT"), 279);
    }
    setLive(false);
    for (const auto& diagram : diagrams_) ApplyDiagramDisplaySettings(*diagram);
    for (const auto& diagram : diagrams_) {
      for (TDGControl* control : diagram->Controls()) {
        if (auto* box = dynamic_cast<TDGEntityControl*>(control)) {
          font(attrFont, box->Font);
          font(nameFont, box->NameFont);
          font(pkFont, box->PKFont);
          font(fkFont, box->FKFont);
          box->IndicatorBitmaps = static_cast<uint8_t>(StrToInt(indicatorBitmaps));
          box->IndicatorPosition = static_cast<uint8_t>(StrToInt(indicatorPosition));
          box->UseIndicatorLine = indicatorLine ? 1 : 0;
          box->Gradient = gradient ? 1 : 0;
          box->PKIndicator = pkIndicator;
          box->FKIndicator = fkIndicator;
          box->PFIndicator = pfIndicator;
          box->NotNullIndicator = notNullIndicator;
        } else if (dynamic_cast<TDGTextAreaControl*>(control) != nullptr ||
                   dynamic_cast<TDGGroupBoxControl*>(control) != nullptr) {
          control->Gradient = gradient ? 1 : 0;
        }
      }
      for (TDGConnector* connector : diagram->Connectors())
        if (dynamic_cast<TDGRelationshipConnector*>(connector) != nullptr) font(captionFont, connector->Font);
    }
  } catch (...) {
    // A value that does not convert can stop the work halfway. The shapes must not stay mute then,
    // so handling is switched on and the diagrams are refreshed with what was applied before the
    // error goes on to the caller.
    setLive(true);
    for (const auto& diagram : diagrams_) RefreshShapes(*diagram);
    throw;
  }
  setLive(true);
  for (const auto& diagram : diagrams_) RefreshShapes(*diagram);
}
