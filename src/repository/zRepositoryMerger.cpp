/*
 * Merges a local project text into the latest repository version by comparing both with the base
 * version they share. Each text is split into model, diagrams, shapes, settings and labels, and
 * every part has its own merge rule. The base and latest versions must be loaded before the local
 * one, because loading that one renumbers the local additions against both. CollectChanges then
 * lists the local changes and their conflicts for the user to decide. BuildResult starts each part
 * from the latest version and applies the local changes to it, and GetResultText writes the
 * outcome as a project text.
 */
#include "repository/zRepositoryMerger.h"

#include <algorithm>

#include "compare/zDDComparer.h"
#include "compare/zDDMerger.h"
#include "compare/zIDMatcher.h"
#include "elements/zObjectTypes.h"
#include "elements/zXMLUtils.h"
#include "model/zConnectionLink.h"
#include "model/zPrepareOptions.h"
#include "project/zVarloXMLUtils.h"
#include "project/zVersions.h"
#include "repository/zRepository.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

using TStatus = TVELDifferenceStatus;

constexpr const char* kCRLF = "\r\n";

// A shape is identified by object and diagram together: entity 5 drawn on diagrams 1 and 2 has two
// shapes with ID 5. Null when the object is not drawn on that diagram.
TVELDiagramObject* FindShape(const TVELNamedObjectsBase& shapes, int32_t objectID, int32_t diagramID) {
  for (TVELDiagramObject* shape : shapes.Items<TVELDiagramObject>()) {
    if (shape->ID == objectID && shape->DiagramID == diagramID) return shape;
  }
  return nullptr;
}

// Entity boxes grow and shrink with their attributes and with the fonts of
// the machine that drew them; a size or font alone is no change of the shape.
std::string ShapeComparisonText(const TVELDiagramObject& shape) {
  if (shape.ObjectKind != TVELObjectType::Entity) return shape.ShapeText;
  std::string text = shape.ShapeText;
  // The elements are cut from a copy, so the stored ShapeText keeps the size and font that the
  // merge writes out.
  for (const char* element : {"W", "H", "FONT"}) RemoveElementsInXML(element, text);
  return text;
}

// The models compared as the merge reads them: property listings, nothing
// removed for a generation but what the options say, and text areas and
// group boxes kept.
void CompareModels(TVELDataDictionary& left, TVELDataDictionary& right, bool selectAll,
                   TVELDifferences& differences) {
  TVELSettingsList options;
  options.SetValue(PrepareOptions::DONOTDELETETEXTAREASANDGROUPBOXES, "1");
  // Selecting everything overwrites whatever selection the two models had. MergeModel passes false
  // for its second comparison, so that the selection it has just set decides what is compared.
  if (selectAll) {
    left.SelectAllObjects();
    right.SelectAllObjects();
  }
  CompareDictionaries(&left, &right, differences, &options, nullptr, "", false, true, false, nullptr, false);
}

// Pairs diagrams by ID. The callers pass the newer version as a and the base as b, so LeftOnly
// means added since the base and RightOnly means deleted since then. The result is emptied first
// and also lists unchanged diagrams.
void CompareDiagrams(const TVELNamedObjectsList& a, const TVELNamedObjectsList& b, TVELNamedObjectsList& result) {
  result.FreeAll();
  for (const TVELDiagramItem* left : a.Items<TVELDiagramItem>()) {
    auto difference = std::make_unique<TVELDiagramDifference>();
    difference->ID = left->ID;
    difference->LeftName = left->Name;
    if (const auto* right = b.FindByIDAs<TVELDiagramItem>(left->ID)) {
      difference->RightName = right->Name;
      difference->Status = SameText(left->ComparisonText, right->ComparisonText) ? TStatus::Unchanged : TStatus::Changed;
    } else {
      difference->Status = TStatus::LeftOnly;
    }
    result.Add(std::move(difference));
  }
  // The first pass covered every diagram of a, so only those found in b alone are left to add.
  for (const TVELNamedObject* object : b) {
    if (a.FindByID(object->ID) != nullptr) continue;
    auto difference = std::make_unique<TVELDiagramDifference>();
    difference->ID = object->ID;
    difference->RightName = object->Name;
    difference->Status = TStatus::RightOnly;
    result.Add(std::move(difference));
  }
}

// Works like CompareDiagrams, but pairs shapes by object and diagram. Every shape searches the
// other list from its start, so the time grows with the product of both counts.
void CompareShapes(const TVELNamedObjectsList& a, const TVELNamedObjectsList& b, TVELNamedObjectsList& result) {
  result.FreeAll();
  auto add = [&result](int32_t id, int32_t diagramID, TStatus status) {
    auto difference = std::make_unique<TVELDiagramObjectDifference>();
    difference->ID = id;
    difference->DiagramID = diagramID;
    difference->Status = status;
    result.Add(std::move(difference));
  };
  for (const TVELDiagramObject* left : a.Items<TVELDiagramObject>()) {
    if (const TVELDiagramObject* right = FindShape(b, left->ID, left->DiagramID))
      add(left->ID, left->DiagramID,
          SameText(ShapeComparisonText(*left), ShapeComparisonText(*right)) ? TStatus::Unchanged : TStatus::Changed);
    else
      add(left->ID, left->DiagramID, TStatus::LeftOnly);
  }
  for (const TVELDiagramObject* right : b.Items<TVELDiagramObject>()) {
    if (FindShape(a, right->ID, right->DiagramID) == nullptr) add(right->ID, right->DiagramID, TStatus::RightOnly);
  }
}

// Unchanged entries are returned too, so the caller must look at the status. Null means that
// neither of the two compared versions has the shape.
const TVELDiagramObjectDifference* FindShapeDifference(const TVELNamedObjectsList& differences, int32_t objectID,
                                                       int32_t diagramID) {
  for (const TVELDiagramObjectDifference* difference : differences.Items<TVELDiagramObjectDifference>()) {
    if (difference->ID == objectID && difference->DiagramID == diagramID) return difference;
  }
  return nullptr;
}

// Passes over unchanged entries, so null tells CollectChanges that the repository did nothing to
// the object since the base and no conflict is possible.
const TVELDifference* FindChangedDifference(const TVELDifferences& differences, int32_t id) {
  for (const TVELDifference* difference : differences.Items<TVELDifference>()) {
    if (difference->ObjectID == id && difference->Status != TStatus::Unchanged) return difference;
  }
  return nullptr;
}

// Fills in what the user sees when deciding a conflict. The caller passes the comparison of local
// against latest, since these are the two forms to choose between; without an entry there the
// change keeps its fields as they are.
void CopyDifferenceDetails(const TVELDifferences& differences, TVELRepositoryMergeChange& change) {
  const TVELDifference* source = FindDifferenceByObjectID(differences, change.ObjectID);
  if (source == nullptr) return;
  change.LeftLines = source->LeftLines;
  change.RightLines = source->RightLines;
  change.Details = source->Details;
}

// By the local status: "New object", "Edited diagram", ... and the name of
// the side the object is on.
void DescribeChange(TVELRepositoryMergeChange& change, TStatus status, const std::string& leftName,
                    const std::string& rightName, const char* what) {
  // Unchanged would come out as "Deleted " here, so callers have to skip it before.
  const char* verb = status == TStatus::LeftOnly ? "New " : status == TStatus::Changed ? "Edited " : "Deleted ";
  change.ChangeDescription = verb + std::string(what);
  // A deleted item exists only on the right side, in the base, so its name has to come from there.
  change.Name = status == TStatus::RightOnly ? rightName : leftName;
}

// 1 changed on both sides, 2 changed locally and deleted in the repository,
// 3 deleted locally and changed in the repository; 0 for any other pair.
uint8_t ConflictTypeOf(TStatus local, TStatus repository) {
  if (local == TStatus::Changed && repository == TStatus::Changed) return 1;
  if (local == TStatus::Changed && repository == TStatus::RightOnly) return 2;
  if (local == TStatus::RightOnly && repository == TStatus::Changed) return 3;
  // An item deleted on both sides ends here as well: both users agree, so there is nothing to
  // decide.
  return 0;
}

// Indexed by the number from ConflictTypeOf, so the order of the texts must follow it.
constexpr const char* kObjectConflicts[] = {
    "", "Object edited but has been edited in the repository also.",
    "Object edited but has been deleted from the repository.",
    "Object deleted but has been edited in the repository. Object will be deleted from repository."};
// The last two texts describe what MergeDiagrams does: an edited diagram missing from the latest
// version is not added again, and a diagram deleted locally is removed whatever the repository did
// to it.
constexpr const char* kDiagramConflicts[] = {
    "", "Diagram edited but has been edited in the repository also. Diagrams will be merged.",
    "Diagram edited but has been deleted from the repository. Diagram will stay deleted.",
    "Diagram deleted but has been edited in the repository. Diagram will be deleted from repository."};

std::string Quoted(TVELObjectType type, const std::string& name) {
  return ObjectTypeDisplayName(type) + " \"" + name + "\"";
}

// The list owns the copy. The version it was taken from stays untouched, which matters because
// later merge steps compare that version again.
template <class T>
T* AppendCopy(TVELNamedObjectsList& list, const T& source) {
  auto copy = std::make_unique<T>();
  copy->AssignFrom(&source, false);
  return list.Add(std::move(copy));
}

// Lines the local user added since the base join the result's, lines the
// local user removed leave it.
void MergeLines(TStringList& result, const TStringList& local, const TStringList& base) {
  auto contains = [](const TStringList& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // With base A, B, local A, C and latest A, B, D, the result starts as A, B, D. B is gone locally
  // and is erased, then C is new and is appended, which gives A, D, C. A mere change of order has
  // no effect.
  for (const std::string& line : base)
    if (!contains(local, line)) result.erase(std::remove(result.begin(), result.end(), line), result.end());
  for (const std::string& line : local)
    if (!contains(base, line) && !contains(result, line)) result.push_back(line);
}

// The element from its first start tag to the first end tag after it, exact
// case; npos when the text has no start tag (or no end tag after it).
std::pair<std::size_t, std::size_t> ShapeElementRange(std::string_view text, std::string_view element) {
  // The closing bracket belongs to the searched tag, so "W" does not match inside "WORDWRAP".
  const std::string start = "<" + std::string(element) + ">";
  const std::string end = "</" + std::string(element) + ">";
  const std::size_t from = text.find(start);
  if (from == std::string_view::npos) return {std::string_view::npos, 0};
  const std::size_t to = text.find(end, from + start.size());
  if (to == std::string_view::npos) return {std::string_view::npos, 0};
  // For element H in "<W>12</W><H>5</H>" the start tag is at 9 and the end tag at 13, so the
  // length is 13 + 4 - 9 = 8, both tags included.
  return {from, to + end.size() - from};
}

// Returns a view into the text, valid only while that text exists and is not changed. A missing
// element gives an empty view, so an element missing from two texts compares as equal.
std::string_view ShapeElement(std::string_view text, std::string_view element) {
  const auto [from, length] = ShapeElementRange(text, element);
  return from == std::string_view::npos ? std::string_view() : text.substr(from, length);
}

// Used when both sides changed the same shape: r starts as the latest form and takes over the
// listed elements that the local user changed. A local change of PEN and a repository change of
// BRUSH therefore both survive. Elements outside the lists stay as the repository has them.
void MergeShapeProperties(TVELDiagramObject& r, const TVELDiagramObject& l, std::string_view b) {
  std::vector<const char*> elements = {"W", "H", "L", "T", "BRUSH", "PEN", "TR", "AS"};
  switch (r.ObjectKind) {
    // The attribute colours are one list: merging only its first entry
    // would drop the local colours of every other attribute.
    case TVELObjectType::Entity: elements.insert(elements.end(), {"HIDDENATTR", "ATTRCLIST"}); break;
    case TVELObjectType::Groupbox: elements.insert(elements.end(), {"ALIGNMENT", "ALIGNMENTTYPE"}); break;
    case TVELObjectType::TextArea: elements.insert(elements.end(), {"ALIGNMENT", "WORDWRAP", "PADDING"}); break;
    case TVELObjectType::Relationship:
    case TVELObjectType::SubCategoryConnection:
      elements.insert(elements.end(), {"FROMRELATIVEX", "FROMRELATIVEY", "TORELATIVEX", "TORELATIVEY", "ROUTING"});
      break;
    default: break;
  }
  for (const char* element : elements) TVELRepositoryMerger::MergeShapeElement(element, r.ShapeText, l.ShapeText, b);
}

void ReadDiagrams(TVELRepositoryMerger::TVersion& version, std::string_view body) {
  ForEachXMLElement("DIAGRAM", body, [&](std::string_view element) {
    auto item = std::make_unique<TVELDiagramItem>();
    item->Name = ReadLeafFromXML("NAME", element);
    item->ID = GetElementId(element);
    // ID and NAME live in their own fields, since both can change during the merge. WriteDiagrams
    // puts them back in front of this text, and leaving them in would write them twice.
    item->DiagramText = RemoveElementsFromXML("NAME", RemoveElementsFromXML("ID", element));
    std::string shapes = ExtractDiagramShapes(item->ID, body);
    // A difference in W, H or POINTS alone does not mark the diagram as edited.
    for (const char* removed : {"W", "H", "POINTS"}) RemoveElementsInXML(removed, shapes);
    // Name and shapes are part of the comparison, so a renamed diagram, or one with a changed
    // shape, counts as changed even when its own text is the same.
    item->ComparisonText = item->DiagramText + kCRLF + item->Name + kCRLF + shapes;
    version.Diagrams.Add(std::move(item));
    return true;
  });
}

void ReadShapes(TVELRepositoryMerger::TVersion& version, std::string_view body) {
  for (int k = 0; k < kObjectTypeCount; ++k) {
    const auto kind = static_cast<TVELObjectType>(k);
    const std::string& tag = ObjectTypeShapeTag(kind);
    // A kind without a shape tag has no shape element to look for.
    if (tag.empty()) continue;
    ForEachXMLElement(tag, body, [&](std::string_view element) {
      auto shape = std::make_unique<TVELDiagramObject>();
      shape->ID = GetElementId(element);
      shape->ObjectKind = kind;
      shape->DiagramID = GetShapeDiagramId(element);
      // The two identifiers are kept in fields only, so renumbering an object or diagram needs no
      // change in this text, and comparing two shapes does not depend on them.
      shape->ShapeText = RemoveElementsFromXML("DIAGRAMID", RemoveElementsFromXML("ID", element));
      version.Shapes.Add(std::move(shape));
      return true;
    });
  }
}

using TSettingsGroup = TVELSettingsList TVELProjectSettings::*;

// The local value of every key the local user changed since the base; a key
// removed locally stays.
void MergeSettingsByKey(TVELSettingsList& result, const TVELSettingsList& local, const TVELSettingsList& base) {
  // The result already holds the latest values. With base 1 and latest 2, a local 1 leaves the 2
  // in place, while a local 3 replaces it, although the repository changed the key too. Only keys
  // present locally are visited.
  for (int i = 0; i < local.Count(); ++i) {
    const std::string& key = local.Names()[static_cast<std::size_t>(i)];
    const std::string& value = local.Values()[static_cast<std::size_t>(i)];
    if (value != base.GetValue(key)) result.SetValue(key, value);
  }
}

// A connection is one whole: a host from one user and a database from the
// other would name a server neither of them meant.
void MergeSettingsGroup(TVELSettingsList& result, const TVELSettingsList& local, const TVELSettingsList& base) {
  for (int i = 0; i < local.Count(); ++i)
    if (local.Values()[static_cast<std::size_t>(i)] != base.GetValue(local.Names()[static_cast<std::size_t>(i)])) {
      // One differing value is enough to take over the whole local group, including the keys where
      // the repository has newer values.
      result.Assign(local);
      return;
    }
}

// The folders are merged as one block: any local edit replaces the repository's folders. Blanks
// and line breaks at the ends are left out of the comparison, because WriteDiagrams puts a line
// break in front of the block and that must not count as an edit.
std::string MergeDiagramFolders(const std::string& local, const std::string& base, const std::string& latest) {
  return TrimBlanksAndBreaks(local) != TrimBlanksAndBreaks(base) ? local : latest;
}

}  // namespace

// ---- items ---------------------------------------------------------------------------------

void TVELDiagramItem::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELNamedObject::AssignFrom(source, copyShapes);
  // MergeDiagrams assigns through base class pointers, so the real type is looked up here. A
  // source of another type supplies only the base class fields.
  if (const auto* other = dynamic_cast<const TVELDiagramItem*>(source)) {
    DiagramText = other->DiagramText;
    ComparisonText = other->ComparisonText;
  }
}

// Diagram and kind travel with the text, because FindShape looks a shape up by its diagram and
// WriteDiagrams picks its tag by the kind.
void TVELDiagramObject::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELNamedObject::AssignFrom(source, copyShapes);
  if (const auto* other = dynamic_cast<const TVELDiagramObject*>(source)) {
    ShapeText = other->ShapeText;
    DiagramID = other->DiagramID;
    ObjectKind = other->ObjectKind;
  }
}

// ---- changes -------------------------------------------------------------------------------

bool TVELRepositoryMergeChange::IsUnresolved() const { return SameText(ConflictResolution, kSelectResolution); }

// The values shown in the change list. "ConflictType" gives a readable text here, not the number
// in the field of that name; names not handled here go to the base class.
std::string TVELRepositoryMergeChange::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "ConflictDescription")) return ConflictDescription;
  if (SameText(name, "ChangeDescription")) return ChangeDescription;
  if (SameText(name, "ObjectName")) return Name;
  if (SameText(name, "ObjectTypeDescription")) return ObjectTypeDescription;
  if (SameText(name, "ConflictResolution")) return ConflictResolution;
  if (SameText(name, "ConflictType")) {
    if (HardConflict) return IsUnresolved() ? "Hard conflict (Unresolved)" : "Hard conflict (Resolved)";
    // A change without conflict has an empty description, either because none was set or because
    // entry 0 of the conflict tables is empty.
    return ConflictDescription.empty() ? "No conflict" : "Soft conflict";
  }
  if (SameText(name, "Conflict")) {
    if (!HardConflict) return "";
    return IsUnresolved() ? "Unresolved conflict" : "Resolved conflict";
  }
  return TVELDifference::GetPropertyValue(name);
}

// Only the resolution can be written; any other name is ignored without an error, although
// GetPropertyState reports every property as editable. The text is stored as given, and the merge
// compares it exactly with its constants, so it must match them letter for letter.
void TVELRepositoryMergeChange::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "ConflictResolution")) ConflictResolution = std::string(value);
}

TVELPropertyState TVELRepositoryMergeChange::GetPropertyState(std::string_view) const {
  return TVELPropertyState::Editable;
}

int TVELRepositoryChangesList::CountUnresolvedConflicts() const {
  int count = 0;
  for (const TVELRepositoryMergeChange* change : Items<TVELRepositoryMergeChange>()) {
    // Soft conflicts do not count, since the merge settles them by its own rules.
    if (change->HardConflict && TrimBlanksAndBreaks(change->ConflictResolution) == kSelectResolution) ++count;
  }
  return count;
}

// Hands over the changes of this list themselves, not copies, so a resolution set on one of them
// is the one BuildResult reads.
void TVELRepositoryChangesList::GetHardConflicts(TVELObjectRefs& result) const {
  for (TVELRepositoryMergeChange* change : Items<TVELRepositoryMergeChange>())
    if (change->HardConflict) result.Add(change);
}

// Finds object changes only by intent: CollectChanges fills ObjectID for objects and DiagramID for
// diagrams. Null means that the local user did not change the object.
TVELRepositoryMergeChange* TVELRepositoryChangesList::FindChangeByObjectID(int32_t id) const {
  for (TVELRepositoryMergeChange* change : Items<TVELRepositoryMergeChange>())
    if (change->ObjectID == id) return change;
  return nullptr;
}

// Call this before BuildResult, which does not check by itself and would treat an undecided edit
// of an object like a choice for the local version.
void TVELRepositoryChangesList::RequireAllResolved() const {
  if (CountUnresolvedConflicts() > 0) throw EVELError("You did not choose a resolution for all conflicts yet.");
}

// ---- reading -------------------------------------------------------------------------------

TVELRepositoryMerger::TVELRepositoryMerger(TVELRepository& repository)
    : repository_(repository),
      local_(std::make_unique<TVersion>()),
      base_(std::make_unique<TVersion>()),
      latest_(std::make_unique<TVersion>()),
      result_(std::make_unique<TVersion>()) {}

// Empties all four models while all four versions still exist, before the members free them one
// after another.
TVELRepositoryMerger::~TVELRepositoryMerger() {
  for (TVersion* version : {local_.get(), base_.get(), latest_.get(), result_.get()}) version->Model.Clear();
}

// Replaces everything the version held, so one merger can load again for another attempt. A text
// without DIAGRAMS leaves no diagrams, no shapes and a LastDiagramID of -1.
void TVELRepositoryMerger::ReadVersion(TVersion& version, std::string_view text) {
  version.Diagrams.FreeAll();
  version.Shapes.FreeAll();
  version.Labels.FreeAll();
  version.Model.Clear();
  // Fresh settings: loading merges into what a list holds, and an earlier
  // attempt's keys must not survive into this one.
  version.Settings = std::make_unique<TVELProjectSettings>();
  version.Settings->LoadFromText(text);
  LoadDictionaryFromVersionText(version.Model, text);
  version.Labels.LoadFromXML(ReadRawLeafFromXML("LABELS", text));

  // The diagrams' own LASTID, inside DIAGRAMS: the first LASTID of the whole
  // text is the model's, and numbering diagrams from it hands out identifiers
  // that diagrams already have.
  long long position = 1;
  // The special default tells a missing element from an empty one. What is needed later is copied
  // into the version, because the text may be gone once this method returns.
  const std::string_view body = GetElementViewFromXML("DIAGRAMS", position, text, kAbsentXMLElement);
  version.LastDiagramID = -1;
  version.DisplayPreferences.clear();
  version.DiagramFolders.clear();
  // A version text need not have a DIAGRAMS element.
  if (IsAbsentXMLElement(body)) return;
  version.LastDiagramID = StrToInt(ReadLeafFromXML("LASTID", body, "-1"));
  version.DisplayPreferences = ReadRawLeafFromXML("DISPLAYPREFERENCES", body);
  version.DiagramFolders = ReadRawLeafFromXML("DIAGRAMFOLDERS", body);

  ReadDiagrams(version, body);
  ReadShapes(version, body);
}

// The base decides what counts as a local change, so it has to be the version the local project
// was fetched as. It must be loaded before LoadLocalVersion, which looks for additions against it.
void TVELRepositoryMerger::LoadBaseVersion(std::string_view fileName, int32_t versionNumber) {
  ReadVersion(*base_, repository_.GetProjectVersion(fileName, versionNumber));
}

// Returns the number of the version merged against, which the repository expects as basedOnVersion
// when the result is committed.
int32_t TVELRepositoryMerger::LoadLatestVersion(std::string_view fileName) {
  int32_t number = 0;
  std::string text;
  repository_.GetLatestVersion(fileName, number, text);
  ReadVersion(*latest_, text);
  return number;
}

// Must be the last of the three loads: the base tells which objects and diagrams are new, and the
// latest version tells which identifiers are taken. With an empty base every local object would
// count as new and be renumbered.
void TVELRepositoryMerger::LoadLocalVersion(std::string_view projectText) {
  ReadVersion(*local_, projectText);
  RenumberNewObjects();
  RenumberNewDiagrams();
}

// Every local addition takes the next identifier of the latest model, so it
// can share none with what another user added since the base. Connections
// count too: the comparison never lists them, yet two users' new
// relationships carry the same identifier as often as their entities do.
void TVELRepositoryMerger::RenumberNewObjects() {
  TVELDataDictionary& local = local_->Model;
  // The additions are collected first, so that no identifier changes while the model is being
  // walked.
  std::vector<TVELNamedObject*> added;
  for (TVELNamedObject* object : local)
    if (base_->Model.FindByID(object->ID) == nullptr) added.push_back(object);
  for (TVELNamedObject* object : added) {
    int32_t newID = latest_->Model.NewID();
    // An identifier another local object still holds would give two objects
    // one identifier until that one is renumbered in turn.
    for (;;) {
      // Say the local additions are 11 and 12 and NewID continues at 12. Object 11 is offered 12,
      // which the other addition still holds, so it takes 13; object 12 then gets 14. The skipped
      // number stays unused.
      const TVELNamedObject* holder = local.FindByID(newID);
      if (holder == nullptr || holder == object) break;
      newID = latest_->Model.NewID();
    }
    const int32_t oldID = object->ID;
    if (newID == oldID) continue;
    RenumberObject(*object, newID);
    // Shapes name their object by the same number, so all shapes of this object, on whatever
    // diagram, have to follow. The old number was saved above because the object no longer has it.
    for (TVELNamedObject* shape : local_->Shapes)
      if (shape->ID == oldID) shape->ID = newID;
  }
}

void TVELRepositoryMerger::RenumberNewDiagrams() {
  int32_t last = latest_->LastDiagramID;
  // Starts from the higher of the stored LASTID and the highest identifier in use. With a LASTID
  // of 3 and a diagram 5 the first new diagram gets 6, and a missing LASTID of -1 does no harm.
  for (const TVELNamedObject* diagram : latest_->Diagrams) last = std::max<int32_t>(last, diagram->ID);
  TVELNamedObjectsList differences;
  CompareDiagrams(local_->Diagrams, base_->Diagrams, differences);
  for (const TVELDiagramDifference* difference : differences.Items<TVELDiagramDifference>()) {
    if (difference->Status != TStatus::LeftOnly) continue;
    // The differences still hold the old identifiers. The lookup finds the right diagram because
    // the loop below gives out no number that another local diagram holds.
    TVELNamedObject* diagram = local_->Diagrams.FindByID(difference->ID);
    if (diagram == nullptr) continue;
    int32_t newID = last + 1;
    for (;;) {
      const TVELNamedObject* holder = local_->Diagrams.FindByID(newID);
      if (holder == nullptr || holder == diagram) break;
      ++newID;
    }
    last = newID;
    const int32_t oldID = diagram->ID;
    diagram->ID = newID;
    for (TVELDiagramObject* shape : local_->Shapes.Items<TVELDiagramObject>())
      if (shape->DiagramID == oldID) shape->DiagramID = newID;
  }
  // Set even when no diagram was added, since WriteDiagrams writes this value as the LASTID of the
  // result.
  resultLastDiagramID_ = last;
}

// ---- changes -------------------------------------------------------------------------------

void TVELRepositoryMerger::CollectChanges(TVELRepositoryChangesList& changes) {
  // The first two comparisons tell what each side did since the base. The third sets local
  // directly against latest and only supplies the lines and details shown for a conflict.
  TVELDifferences localChanges, repositoryChanges, againstLatest;
  CompareModels(local_->Model, base_->Model, true, localChanges);
  CompareModels(latest_->Model, base_->Model, true, repositoryChanges);
  CompareModels(local_->Model, latest_->Model, true, againstLatest);

  for (const TVELDifference* local : localChanges.Items<TVELDifference>()) {
    if (local->Status == TStatus::Unchanged) continue;
    auto* change = changes.Add(std::make_unique<TVELRepositoryMergeChange>());
    change->ObjectID = local->ObjectID;
    change->ObjectType = local->ObjectType;
    change->ObjectTypeDescription = ObjectTypeDisplayName(local->ObjectType);
    DescribeChange(*change, local->Status, local->LeftName, local->RightName, "object");
    const TVELDifference* repository = FindChangedDifference(repositoryChanges, local->ObjectID);
    // The change stays in the list without a conflict, so the user still sees everything the
    // commit will bring.
    if (repository == nullptr) continue;
    change->ConflictType = ConflictTypeOf(local->Status, repository->Status);
    if (change->ConflictType == 0) continue;
    change->ConflictDescription = kObjectConflicts[change->ConflictType];
    // Only an object edited here can lose an edit: an object deleted here
    // simply goes, whatever the repository did to it.
    change->HardConflict = change->ConflictType != 3;
    // In both comparisons the right side is the base, so an object deleted on one side is shown
    // under the name it had there.
    change->LeftName =
        Quoted(local->ObjectType, local->Status == TStatus::RightOnly ? local->RightName : local->LeftName);
    change->RightName = Quoted(repository->ObjectType,
                               repository->Status == TStatus::RightOnly ? repository->RightName : repository->LeftName);
    CopyDifferenceDetails(againstLatest, *change);
  }

  TVELNamedObjectsList localDiagrams, repositoryDiagrams;
  CompareDiagrams(local_->Diagrams, base_->Diagrams, localDiagrams);
  CompareDiagrams(latest_->Diagrams, base_->Diagrams, repositoryDiagrams);
  for (const TVELDiagramDifference* local : localDiagrams.Items<TVELDiagramDifference>()) {
    if (local->Status == TStatus::Unchanged) continue;
    auto* change = changes.Add(std::make_unique<TVELRepositoryMergeChange>());
    change->DiagramID = local->ID;
    change->ObjectType = TVELObjectType::Diagram;
    change->ObjectTypeDescription = "Diagram";
    DescribeChange(*change, local->Status, local->LeftName, local->RightName, "diagram");
    for (const TVELDiagramDifference* repository : repositoryDiagrams.Items<TVELDiagramDifference>()) {
      if (repository->ID != local->ID || repository->Status == TStatus::Unchanged) continue;
      // Diagrams merge shape by shape, so their conflicts are never hard.
      change->ConflictType = ConflictTypeOf(local->Status, repository->Status);
      // Type 0, as for a diagram deleted on both sides, gives an empty text and shows as no
      // conflict.
      change->ConflictDescription = kDiagramConflicts[change->ConflictType];
      break;
    }
  }
}

// ---- the result ----------------------------------------------------------------------------

void TVELRepositoryMerger::BuildResult(const TVELRepositoryChangesList& changes) {
  // Model and diagrams come before the shapes, because MergeShapes drops every shape whose object
  // or diagram is not in the result. Settings and labels depend on no other part.
  MergeModel(changes);
  MergeDiagrams();
  MergeShapes(changes);
  MergeSettings();
  MergeLabels();
}

// Copies the latest model and applies the local user's own changes to it. A first comparison
// against the base finds the changed objects, a second one limited to them finds how the result
// has to change, and the merger carries that out.
void TVELRepositoryMerger::MergeModel(const TVELRepositoryChangesList& changes) {
  TVELDataDictionary& result = result_->Model;
  TVELDataDictionary& local = local_->Model;
  result.Assign(latest_->Model);

  TVELDifferences localChanges;
  CompareModels(local, base_->Model, true, localChanges);
  // The comparison above selected every object, so both selections have to be cleared before the
  // changed objects are marked. Clearing them earlier would be undone by it.
  result.UnselectAllObjects();
  local.UnselectAllObjects();
  for (const TVELDifference* difference : localChanges.Items<TVELDifference>()) {
    if (difference->Status == TStatus::Unchanged) continue;
    // An object deleted locally is found only in the result and one added locally only in the
    // local model, so both are searched.
    if (TVELNamedObject* found = result.FindByID(difference->ObjectID)) found->Selected = true;
    if (TVELNamedObject* found = local.FindByID(difference->ObjectID)) found->Selected = true;
  }

  TVELDifferences differences;
  // If the repository changed object 7 and the local user object 9, only 9 is selected. A
  // comparison of all objects would also report 7, and applying it would put the outdated local
  // form over the repository's edit.
  CompareModels(result, local, false, differences);
  differences.SelectAll();
  for (const TVELRepositoryMergeChange* change : changes.Items<TVELRepositoryMergeChange>()) {
    // Leaving the difference unselected keeps the object as the latest version has it, which for
    // an object deleted there means that it stays deleted.
    if (!change->HardConflict || change->ConflictResolution != kKeepRepositoryVersion) continue;
    if (TVELDifference* difference = FindDifferenceByObjectID(differences, change->ObjectID))
      difference->Selected = false;
  }

  TVELDDMerger merger;
  merger.Target = &result;
  merger.Source = &local;
  merger.KeepModelProperties = false;
  merger.KeepDomains = false;
  merger.SkipRelationships = false;
  // The local code already holds whatever preserved sections it had: keeping
  // them would wrap the latest code into the result once more per commit.
  merger.KeepPreservedSections = false;
  merger.ApplyDifferences(differences);

  // A connection follows its child through the merger only when the child
  // changed; one without key pairs leaves its child as it was and would be
  // lost although the user added it. It joins the result while both its ends
  // are there, unless the user chose the repository's form of its child.
  for (const TVELNamedObject* object : local) {
    const TVELConnectionLink* link = object->AsConnectionLink();
    // Skips what is no connection, what already existed in the base and what the merger has
    // brought over.
    if (link == nullptr || base_->Model.FindByID(object->ID) != nullptr || result.FindByID(object->ID) != nullptr)
      continue;
    if (result.FindByID(link->GetParentObjectID()) == nullptr || result.FindByID(link->GetChildObjectID()) == nullptr)
      continue;
    const TVELRepositoryMergeChange* child = changes.FindChangeByObjectID(link->GetChildObjectID());
    if (child != nullptr && child->HardConflict && child->ConflictResolution == kKeepRepositoryVersion) continue;
    result.AddCopy(*object);
  }
}

// Starts from the latest diagrams, then removes local deletions, adds local additions and
// overwrites local edits. Only names and texts are handled here; what is drawn on a diagram is
// merged shape by shape afterwards.
void TVELRepositoryMerger::MergeDiagrams() {
  result_->DiagramFolders =
      MergeDiagramFolders(local_->DiagramFolders, base_->DiagramFolders, latest_->DiagramFolders);
  TVELNamedObjectsList& result = result_->Diagrams;
  result.FreeAll();
  for (const TVELDiagramItem* diagram : latest_->Diagrams.Items<TVELDiagramItem>()) AppendCopy(result, *diagram);

  TVELNamedObjectsList differences;
  CompareDiagrams(local_->Diagrams, base_->Diagrams, differences);
  const auto diagramDifferences = differences.Items<TVELDiagramDifference>();
  for (const TVELDiagramDifference* difference : diagramDifferences)
    if (difference->Status == TStatus::RightOnly)
      if (TVELNamedObject* found = result.FindByID(difference->ID)) result.DeleteObject(found);
  for (const TVELDiagramDifference* difference : diagramDifferences)
    if (difference->Status == TStatus::LeftOnly)
      if (const TVELDiagramItem* local = local_->Diagrams.FindByIDAs<TVELDiagramItem>(difference->ID))
        AppendCopy(result, *local);
  for (const TVELDiagramDifference* difference : diagramDifferences) {
    if (difference->Status != TStatus::Changed) continue;
    TVELNamedObject* found = result.FindByID(difference->ID);
    const TVELNamedObject* local = local_->Diagrams.FindByID(difference->ID);
    // A diagram edited on both sides takes the local name and text. One that the repository
    // deleted is not found in the result and stays deleted.
    if (found != nullptr && local != nullptr) found->AssignFrom(local, false);
  }
}

// Starts from the latest shapes and applies local deletions, additions and edits in that order,
// then removes shapes left without an object or diagram. It reads the merged model and diagrams,
// so both must be finished.
void TVELRepositoryMerger::MergeShapes(const TVELRepositoryChangesList& changes) {
  TVELNamedObjectsList localChanges, repositoryChanges;
  CompareShapes(local_->Shapes, base_->Shapes, localChanges);
  CompareShapes(latest_->Shapes, base_->Shapes, repositoryChanges);
  TVELNamedObjectsList& result = result_->Shapes;
  result.FreeAll();
  for (const TVELDiagramObject* shape : latest_->Shapes.Items<TVELDiagramObject>()) AppendCopy(result, *shape);

  std::vector<TVELNamedObject*> deleted;
  for (const TVELDiagramObjectDifference* change : localChanges.Items<TVELDiagramObjectDifference>()) {
    if (change->Status != TStatus::RightOnly) continue;
    if (TVELDiagramObject* shape = FindShape(result, change->ID, change->DiagramID)) deleted.push_back(shape);
  }
  // A shape deleted locally goes even when the repository has edited it since the base.
  for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) result.DeleteObject(*it);

  for (const TVELDiagramObjectDifference* change : localChanges.Items<TVELDiagramObjectDifference>()) {
    if (change->Status != TStatus::LeftOnly) continue;
    const TVELDiagramObject* local = FindShape(local_->Shapes, change->ID, change->DiagramID);
    if (local == nullptr) continue;
    // The other user may have put the same object on the same diagram since the base. The local
    // shape then replaces that one, because a second shape for the pair could not be told from the
    // first.
    if (TVELDiagramObject* shape = FindShape(result, change->ID, change->DiagramID))
      shape->AssignFrom(local, false);
    else
      AppendCopy(result, *local);
  }

  // Unchanged shapes pass through here too. An entity box that differs only in size or font counts
  // as unchanged, yet takes its local size and font when the repository left the shape alone.
  for (const TVELDiagramObjectDifference* change : localChanges.Items<TVELDiagramObjectDifference>()) {
    const TVELDiagramObject* l = FindShape(local_->Shapes, change->ID, change->DiagramID);
    if (l == nullptr) continue;
    TVELDiagramObject* r = FindShape(result, change->ID, change->DiagramID);
    if (r != nullptr) {
      const TVELDiagramObjectDifference* repository = FindShapeDifference(repositoryChanges, change->ID, change->DiagramID);
      // The repository did not touch this shape, so the local text can be taken whole, including
      // elements that MergeShapeProperties does not list.
      if (repository == nullptr || repository->Status == TStatus::Unchanged) {
        r->AssignFrom(l, false);
      } else {
        const TVELDiagramObject* b = FindShape(base_->Shapes, change->ID, change->DiagramID);
        MergeShapeProperties(*r, *l, b != nullptr ? std::string_view(b->ShapeText) : std::string_view());
      }
      continue;
    }
    // The latest version no longer has this shape. It comes back only if the user decided a hard
    // conflict on its object for the local version; otherwise the deletion in the repository
    // stands.
    const TVELRepositoryMergeChange* objectChange = changes.FindChangeByObjectID(change->ID);
    if (objectChange != nullptr && objectChange->HardConflict && objectChange->ConflictResolution == kKeepLocalVersion)
      AppendCopy(result, *l);
  }

  // A shape whose diagram or model object the merge left out would be read
  // back onto nothing: the diagram was deleted on one side while the other
  // side kept drawing on it, or the object went while its shape stayed.
  std::vector<TVELNamedObject*> orphans;
  for (TVELDiagramObject* shape : result.Items<TVELDiagramObject>()) {
    if (result_->Diagrams.FindByID(shape->DiagramID) == nullptr || result_->Model.FindByID(shape->ID) == nullptr)
      orphans.push_back(shape);
  }
  for (auto it = orphans.rbegin(); it != orphans.rend(); ++it) result.DeleteObject(*it);
}

// Applies the local change of one element to r. With base 10, local 12 and repository 11 the
// result is 12; with local still at 10 it stays 11. An element removed locally is replaced by
// nothing, and one that r lacks is put at the front. The strings r and l must be different, since
// localElement points into l while r changes.
void TVELRepositoryMerger::MergeShapeElement(std::string_view element, std::string& r, std::string_view l,
                                             std::string_view b) {
  const std::string_view localElement = ShapeElement(l, element);
  if (SameText(localElement, ShapeElement(b, element))) return;
  const auto [from, length] = ShapeElementRange(r, element);
  if (from == std::string::npos)
    r.insert(0, localElement);
  else
    r.replace(from, length, localElement);
}

void TVELRepositoryMerger::MergeSettings() {
  TVELProjectSettings& result = *result_->Settings;
  const TVELProjectSettings& local = *local_->Settings;
  const TVELProjectSettings& base = *base_->Settings;
  result.Assign(*latest_->Settings);
  // Every group starts as the latest version has it. A new group of settings has to be entered in
  // this table or the next, or local changes to it will not reach the result.
  static constexpr TSettingsGroup kByKey[] = {
      &TVELProjectSettings::CommonSettings,   &TVELProjectSettings::NameTemplates,
      &TVELProjectSettings::RepositorySettings, &TVELProjectSettings::ImpDB_Options,
      &TVELProjectSettings::GenDB_Options,    &TVELProjectSettings::AltDB_Options,
      &TVELProjectSettings::UpdModel_Options, &TVELProjectSettings::UpdDB_Options,
      &TVELProjectSettings::CompVer_Options,  &TVELProjectSettings::Merge_Settings,
      &TVELProjectSettings::Rep_Settings};
  // Connection parameters are taken over as a whole group, never key by key.
  static constexpr TSettingsGroup kWholeGroup[] = {
      &TVELProjectSettings::ImpDB_DBParams, &TVELProjectSettings::GenDB_DBParams,
      &TVELProjectSettings::AltDB_DBParams, &TVELProjectSettings::UpdModel_DBParams,
      &TVELProjectSettings::UpdDB_DBParams, &TVELProjectSettings::CompVer_DBParams};
  for (TSettingsGroup group : kByKey) MergeSettingsByKey(result.*group, local.*group, base.*group);
  for (TSettingsGroup group : kWholeGroup) MergeSettingsGroup(result.*group, local.*group, base.*group);
  MergeLines(result.HidingRules, local.HidingRules, base.HidingRules);
  MergeLines(result.GenerationDirectives, local.GenerationDirectives, base.GenerationDirectives);
}

// Labels merge by name the way settings keys do.
void TVELRepositoryMerger::MergeLabels() {
  TVELLabels& result = result_->Labels;
  result.FreeAll();
  // Numbers the labels afresh: the latest ones get 1, 2, 3 and so on in their order, and an added
  // one gets the highest number plus 1. Identifiers of the source versions are not kept, since
  // labels are matched by name.
  auto append = [&result](const TVELNamedObject& label) {
    auto copy = std::make_unique<TVELLabel>(&result);
    copy->AssignFrom(&label, false);
    int32_t highest = 0;
    for (const TVELNamedObject* other : result) highest = std::max<int32_t>(highest, other->ID);
    copy->ID = highest + 1;
    result.Add(std::move(copy));
  };
  for (const TVELNamedObject* label : latest_->Labels) append(*label);
  for (const TVELNamedObject* object : base_->Labels) {
    if (local_->Labels.FindByName(object->Name) != nullptr) continue;
    // A label removed locally goes even if the repository gave it another colour in the meantime.
    if (TVELNamedObject* gone = result.FindByName(object->Name)) result.DeleteObject(gone);
  }
  for (const TVELLabel* local : local_->Labels.Items<TVELLabel>()) {
    const auto* base = TVELTypedItems<TVELLabel>::Cast(base_->Labels.FindByName(local->Name));
    // The local user left this label alone, so whatever the repository did with it stands, a
    // deletion included.
    if (base != nullptr && base->Name == local->Name && base->LabelColor == local->LabelColor) continue;
    if (TVELNamedObject* found = result.FindByName(local->Name)) {
      const int32_t id = found->ID;
      found->AssignFrom(local, false);
      // The label keeps its number in the result; the local number may already belong to another
      // label there.
      found->ID = id;
    } else {
      // The label is new, or was edited locally and deleted in the repository; in that case the
      // local edit brings it back.
      append(*local);
    }
  }
}

std::string TVELRepositoryMerger::WriteDiagrams() const {
  std::string body = ValueToXML("LASTID", IntToStr(resultLastDiagramID_));
  // Display preferences are not merged: the result carries on those of the latest version.
  body += WrapInXMLTag("DisplayPreferences", kCRLF + latest_->DisplayPreferences);
  body += WrapInXMLTag("DiagramFolders", kCRLF + result_->DiagramFolders);
  for (const TVELDiagramItem* diagram : result_->Diagrams.Items<TVELDiagramItem>()) {
    // Writes ID and NAME from the fields, as they may have changed since reading. Trimming the
    // text keeps line breaks from piling up with each commit.
    body += WrapInXMLTag("DIAGRAM", ValueToXML("ID", IntToStr(diagram->ID)) + ValueToXML("NAME", diagram->Name) +
                                        kCRLF + TrimCRLFAndSpaces(diagram->DiagramText));
  }
  std::string controls;
  // Shapes are written kind by kind in this fixed order. A drawable kind left out of the list
  // would be read and merged but not written.
  for (TVELObjectType kind : {TVELObjectType::Entity, TVELObjectType::SubCategory, TVELObjectType::TextArea,
                              TVELObjectType::Stamp, TVELObjectType::View, TVELObjectType::Groupbox,
                              TVELObjectType::Relationship, TVELObjectType::SubCategoryConnection}) {
    const std::string& tag = ObjectTypeShapeTag(kind);
    for (const TVELDiagramObject* shape : result_->Shapes.Items<TVELDiagramObject>()) {
      if (shape->ObjectKind != kind) continue;
      controls += WrapInXMLTag(tag, ValueToXML("ID", IntToStr(shape->ID)) +
                                        ValueToXML("DIAGRAMID", IntToStr(shape->DiagramID)) + kCRLF +
                                        TrimCRLFAndSpaces(shape->ShapeText));
    }
  }
  body += WrapInXMLTag("CONTROLS", controls);
  return WrapInXMLTag("DIAGRAMS", body);
}

// Needs BuildResult to have run, and LoadLocalVersion for the last diagram number. It changes
// nothing.
std::string TVELRepositoryMerger::GetResultText() const {
  // The labels follow the diagrams, where a version record keeps them.
  const std::string version = WrapInXMLTag(
      "VERSION", result_->Settings->SaveToText() + result_->Model.SaveToXML() + WriteDiagrams() + result_->Labels.ToXML());
  return std::string("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><varlo>") + kCRLF +
         ValueToXML("FILEFORMATVERSION", "60") + kCRLF + version + "</varlo>";
}
