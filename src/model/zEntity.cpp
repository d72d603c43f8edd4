/*
 * Keeps one table of the model: its attributes, indexes, triggers and table constraints in four
 * owning lists, and its primary key in a separate constraint. New children pass through
 * RegisterChild, which numbers, hooks up and announces them; removed ones come back through
 * ChildRemoved, which takes a deleted attribute out of the indexes and keys that used it. The key
 * is a list of attribute identifiers that SyncPKAttributeOrder puts into column order, so a
 * different declared order survives only in the columns of a generated primary-key index. Loading
 * reads the key before the children and the identifier counters after them.
 * RestoreChildrenSnapshot needs a SaveChildrenSnapshot before it.
 */
#include "model/zEntity.h"

#include <algorithm>
#include <cassert>
#include <regex>

#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

std::string FirstCode(const TStringList& codes) { return codes.empty() ? std::string() : codes.front(); }

// A LastID kept in memory by the snapshot; never one that would hand out a
// child's identifier again.
void RestoreSnapshotLastID(TVELNamedObjectsList& list, int32_t value) {
  list.LastID = value;
  list.UpdateLastID();
}

// A trigger's statement names its table after ON (FOR on Firebird): a table
// renamed in the model takes its triggers along, or its own create script
// would make them on a table that is no longer there. The name keeps its
// schema and its quotes; only the trigger's own table is renamed.
std::string TriggerCodeOnRenamedTable(const std::string& code, const std::string& oldName,
                                      const std::string& newName) {
  // Group 1 is the keyword with its space, group 2 an optional schema with its dot, group 3 the
  // table name. Names may be plain or in double quotes, backticks or brackets. Being static, the
  // pattern is compiled once.
  static const std::regex onTable(
      R"((\b(?:ON|FOR)\s+)((?:"(?:[^"]|"")*"|`[^`]*`|\[[^\]]*\]|[A-Za-z_][A-Za-z_0-9$]*)\s*\.\s*)?("(?:[^"]|"")*"|`[^`]*`|\[[^\]]*\]|[A-Za-z_][A-Za-z_0-9$]*))",
      std::regex::icase);
  // A keyword may stand before something else, as in FOR EACH ROW, so matches are tried until one
  // names the old table. Renaming Orders to Sales turns "ON dbo.[Orders]" into "ON dbo.[Sales]":
  // only group 3 is replaced, inside its own brackets, and the search ends there.
  for (auto it = std::sregex_iterator(code.begin(), code.end(), onTable); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const std::string name = m.str(3);
    const bool quoted = name.front() == '"' || name.front() == '`' || name.front() == '[';
    const std::string bare = quoted ? name.substr(1, name.size() - 2) : name;
    // A quoted name must equal the old one exactly, while a plain name is compared without regard
    // to case.
    if (quoted ? bare != oldName : !SameText(bare, oldName)) continue;
    const std::string written = quoted ? name.front() + newName + name.back() : newName;
    return code.substr(0, static_cast<std::size_t>(m.position(3))) + written +
           code.substr(static_cast<std::size_t>(m.position(3) + m.length(3)));
  }
  return code;
}

}  // namespace

void TVELEntity::SetName(std::string_view name) {
  // The old name is copied before the base class changes it, and the new one is read back instead
  // of taken from the argument, so the triggers get the name as it was really stored. A first
  // naming has no old name to look for and leaves them alone.
  const std::string oldName = GetName();
  TVELObjectWithConnections::SetName(name);
  const std::string newName = GetName();
  if (oldName.empty() || newName == oldName) return;
  for (TVELTrigger* trigger : Triggers) trigger->Code = TriggerCodeOnRenamedTable(trigger->Code, oldName, newName);
}

TVELEntity::TVELEntity(TVELObject* owner) : TVELObjectWithConnections(owner) {
  ObjectType = TVELObjectType::Entity;
  // The primary key lives outside TableConstraints and exists from here on, also for a table
  // without key columns. Code throughout the class uses it without a null test; an empty
  // AttributeIDs is what means no key.
  PKConstraint = std::make_unique<TVELConstraint>(this);
  PKConstraint->SetID(1);
  PKConstraint->Level = TVELConstraintLevel::TableConstraint;
  PKConstraint->Kind = TVELConstraintKind::PrimaryKey;
  // These handlers turn a removal from a list into ChildRemoved. TableConstraints gets none here,
  // so constraints leave that list without passing through it.
  Attributes.OnListChange = [this](TVELNamedObject* child) { ChildRemoved(child); };
  Indexes.OnListChange = [this](TVELNamedObject* child) { ChildRemoved(child); };
  Triggers.OnListChange = [this](TVELNamedObject* child) { ChildRemoved(child); };
}

TVELEntity::~TVELEntity() { FreeChildrenWithoutEvents(); }

void TVELEntity::FreeChildrenWithoutEvents() {
  // FreeAll fires no list event, so no dependant is touched on the way out.
  Attributes.FreeAll();
  Indexes.FreeAll();
  Triggers.FreeAll();
  TableConstraints.FreeAll();
}

// Counts are read afresh on each turn because deleting an attribute can delete indexes with it.
// Attributes go first, so indexes that lose their last column this way are already gone when the
// second loop starts.
void TVELEntity::DeleteChildrenWithEvents() {
  while (Attributes.Count() > 0) Attributes.DeleteObject(Attributes.GetObject(Attributes.Count() - 1));
  // KeyChanges holds plain pointers to attributes, and none of those is left now.
  KeyChanges.clear();
  while (Indexes.Count() > 0) Indexes.DeleteObject(Indexes.GetObject(Indexes.Count() - 1));
  while (Triggers.Count() > 0) Triggers.DeleteObject(Triggers.GetObject(Triggers.Count() - 1));
  TableConstraints.FreeAll();
}

// ---------------------------------------------------------------- children

void TVELEntity::BindChild(TVELNamedObject& child) {
  // The hooks lead the child's events back to this entity, so they hold only while the entity
  // exists and stays at the same address.
  child.OnChange = [this](TVELNamedObject* c) { ChildChanged(c); };
  child.OnNameChange = [this](TVELNamedObject* c) { ChildNameChanged(c); };
}

namespace {

// The owned child as the class it was found to be, for the list of that class.
template <class T>
std::unique_ptr<T> OwnedAs(std::unique_ptr<TVELDatabaseObject>& owned, T* typed) {
  // A unique_ptr cannot be cast down by itself, so ownership is released and taken up again under
  // the found type. Both pointers must mean the same object; owned is empty afterwards and will
  // not delete it a second time.
  assert(owned.get() == typed);
  owned.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace

// Takes ownership and returns a plain pointer that stays valid while the child is in its list. The
// child's class decides the list. For a class without a list the child is destroyed on return and
// the result is null.
TVELDatabaseObject* TVELEntity::RegisterChild(std::unique_ptr<TVELDatabaseObject> owned, bool withDefaultName) {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  const TNameLengthUnit unit = settings ? settings->namelengthunit : TNameLengthUnit::Characters;
  TVELDatabaseObject* child = owned.get();
  assert(child->Owner == this && "a child is owned by its entity");
  if (auto* attribute = dynamic_cast<TVELAttribute*>(child)) {
    // Identifier and default name are settled before the attribute joins the list and before
    // BindChild hooks it up, so this naming raises no OnNameChange through the entity.
    attribute->SetID(Attributes.NewID());
    if (withDefaultName)
      attribute->Name =
          Attributes.GetUniqueNameMaxLength("Attribute_", settings ? settings->maxcolumnnamelength : 0, nullptr, true,
                                            unit);
    Attributes.Add(OwnedAs(owned, attribute));
  } else if (auto* index = dynamic_cast<TVELIndex*>(child)) {
    index->SetID(Indexes.NewID());
    Indexes.Add(OwnedAs(owned, index));
    if (settings != nullptr) {
      // Each option starts with the first code the database settings offer, or empty if they offer
      // none. Without settings the index keeps the values it was built with.
      index->IndexSortOption = FirstCode(settings->IdxOrderCodes);
      index->IndexType = FirstCode(settings->IdxTypeCodes);
      index->CaseOption = FirstCode(settings->IdxCaseCodes);
      index->Compression = FirstCode(settings->IdxCompressionCodes);
      index->Clustering = FirstCode(settings->IdxClusteringCodes);
    }
  } else if (auto* trigger = dynamic_cast<TVELTrigger*>(child)) {
    trigger->SetID(Triggers.NewID());
    if (withDefaultName)
      trigger->Name = Triggers.GetUniqueNameMaxLength("Trg_" + GetName(),
                                                      settings ? settings->maxtriggernamelength : 0, nullptr, true,
                                                      unit);
    Triggers.Add(OwnedAs(owned, trigger));
    trigger->Code = "CREATE TRIGGER %triggername%\r\n";
  } else if (auto* constraint = dynamic_cast<TVELConstraint*>(child)) {
    constraint->SetID(TableConstraints.NewID());
    TableConstraints.Add(OwnedAs(owned, constraint));
  } else {
    // No list holds other classes; the caller asked for something unused.
    return nullptr;
  }
  // Hooking up comes last, so the assignments above do not each report a change. Listeners get one
  // DoChange and then the finished child.
  BindChild(*child);
  DoChange();
  ChildAdded(child);
  return child;
}

// Kind and level are set after the child was added, so a listener to OnChildAdded does not see
// them yet.
TVELConstraint* TVELEntity::AddConstraint(TVELConstraintKind kind, TVELConstraintLevel level) {
  TVELConstraint* constraint = AddChild<TVELConstraint>(true);
  constraint->Kind = kind;
  constraint->Level = level;
  return constraint;
}

// Copies by way of the XML text, so whatever the attribute writes is carried over. The text is
// taken before the new attribute is added.
TVELAttribute* TVELEntity::DuplicateAttribute(const TVELAttribute& source) {
  const std::string text = source.ToXML("ATTR");
  TVELAttribute* copy = AddChild<TVELAttribute>(true);
  // Reading the body brings in the source's identifier and name. The new identifier is therefore
  // saved here and put back below, and the name is made unique, leaving the copy itself out of the
  // comparison.
  const int32_t id = copy->ID;
  copy->ReadXMLBody(text);
  copy->SetName(Attributes.GetUniqueName(copy->GetName(), true, copy));
  copy->SetID(id);
  // The copy does not belong to the source's package: the name is emptied and the item set to -1.
  copy->SetPackageName("");
  copy->PackageItem = -1;
  DoChange();
  return copy;
}

TVELAttribute* TVELEntity::GetAttribute(int index) const { return Attributes.GetItem(index); }
TVELIndex* TVELEntity::GetIndex(int index) const { return Indexes.GetItem(index); }
TVELTrigger* TVELEntity::GetTrigger(int index) const { return Triggers.GetItem(index); }
TVELConstraint* TVELEntity::GetTableConstraint(int index) const { return TableConstraints.GetItem(index); }

// Null for a class that has no list. The primary key's constraint also yields TableConstraints,
// although it is not held in that list.
TVELDatabaseObjectsList* TVELEntity::GetChildList(const TVELNamedObject* child) {
  if (dynamic_cast<const TVELAttribute*>(child)) return &Attributes;
  if (dynamic_cast<const TVELTrigger*>(child)) return &Triggers;
  if (dynamic_cast<const TVELIndex*>(child)) return &Indexes;
  if (dynamic_cast<const TVELConstraint*>(child)) return &TableConstraints;
  return nullptr;
}

// Adds to the children already present; callers that want to replace them must empty the lists
// first. With renumber false the identifiers from the text stay, which the key, the index columns
// and the constraints need in order to find their attributes.
void TVELEntity::ReadChildObjects(std::string_view text, bool renumber) {
  auto readKind = [&](std::string_view tag, std::string_view container, auto add) {
    // Children come from their container when the text has one.
    long long at = 0;
    // The absent marker tells a missing container from an empty one. An empty container means no
    // children, while a missing one makes the search run over the whole text.
    const std::string_view inside = GetElementViewFromXML(container, at, text, kAbsentXMLElement);
    const std::string_view source = IsAbsentXMLElement(inside) ? text : inside;
    long long position = 0;
    std::string_view element;
    while (GetNextElementFromXML(tag, position, source, element)) {
      TVELDatabaseObject* child = add(renumber);
      const int32_t newID = child->ID;
      {
        const TVELXMLLeaves leaves(element);
        child->ReadXMLBody(element);
      }
      // ReadXMLBody may have replaced the identifier given on adding, so renumbering has to put
      // the new one back afterwards.
      if (renumber) child->SetID(newID);
    }
  };
  readKind("TRIGGER", "TRIGGERS", [this](bool n) { return AddChild<TVELTrigger>(n); });
  readKind("INDEX", "INDEXES", [this](bool n) { return AddChild<TVELIndex>(n); });
  readKind("ATTR", "ATTRIBUTES", [this](bool n) { return AddChild<TVELAttribute>(n); });
  readKind("CONSTRAINT", "CONSTRAINTS", [this](bool n) { return AddChild<TVELConstraint>(n); });
  // Only now do the attributes exist that the key's identifiers refer to. Run earlier, this would
  // drop them from the key as unknown.
  SyncPKAttributeOrder();
  DoChange();
}

// ---------------------------------------------------------------- primary key

void TVELEntity::SyncPKAttributeOrder() {
  TVELAttributeIDs& ids = PKConstraint->AttributeIDs;
  // A copy is needed because the list is cleared and then refilled by walking the attributes. With
  // columns 3, 1, 2 and a key of 2, 3 the result is 3, 2. An identifier without an attribute falls
  // out.
  const TStringList old = ids.Items();
  ids.Clear();
  for (const TVELNamedObject* attribute : Attributes) {
    const std::string id = IntToStr(attribute->ID);
    // Two attributes of one identifier (a damaged text, before the model
    // renumbers the second) name the key's column once.
    if (std::any_of(old.begin(), old.end(), [&](const std::string& item) { return SameText(item, id); }) &&
        ids.IndexOf(id) < 0)
      ids.Add(id);
  }
}

// Clears result first and follows the order of the stored identifiers. Items that are not numbers
// or match no attribute are skipped, so the result can be shorter than AttributeIDs.
void TVELEntity::GetPKAttributes(std::vector<TVELAttribute*>& result) const {
  result.clear();
  for (const std::string& item : PKConstraint->AttributeIDs.Items()) {
    int32_t id = 0;
    if (!TryStrToInt(item, id)) continue;
    if (auto* attribute = dynamic_cast<TVELAttribute*>(Attributes.FindByID(id))) result.push_back(attribute);
  }
}

// The first generated primary-key index that covers exactly the key's attributes decides the
// order. Without one, the order of the stored identifiers stands; a key of fewer than two columns
// has nothing to order.
void TVELEntity::GetPKAttributesInKeyOrder(std::vector<TVELAttribute*>& result) const {
  GetPKAttributes(result);
  if (result.size() < 2) return;
  for (const TVELIndex* index : Indexes) {
    if (index->GeneratedKind != TVELGeneratedIndexKind::PrimaryKey) continue;
    if (index->Columns.Count() != static_cast<int>(result.size())) continue;
    std::vector<TVELAttribute*> ordered;
    for (int i = 0; i < index->Columns.Count(); ++i)
      if (TVELAttribute* attribute = index->GetColumn(i)->GetAttribute()) ordered.push_back(attribute);
    // Columns with no attribute were left out of ordered, so the size test rejects an index that
    // has any. The permutation test then accepts the same attributes in whatever order.
    if (ordered.size() == result.size() && std::is_permutation(ordered.begin(), ordered.end(), result.begin())) {
      result = std::move(ordered);
      return;
    }
  }
}

// Returns the index only if it says something the columns do not. For columns A, B an index on B,
// A is returned and one on A, B gives null. The first index that covers the key settles the
// answer; later ones are not examined.
TVELIndex* TVELEntity::GetPKOrderIndex() const {
  std::vector<TVELAttribute*> key;
  GetPKAttributes(key);
  if (key.size() < 2) return nullptr;
  for (TVELIndex* index : Indexes) {
    if (index->GeneratedKind != TVELGeneratedIndexKind::PrimaryKey) continue;
    if (index->Columns.Count() != static_cast<int>(key.size())) continue;
    std::vector<TVELAttribute*> ordered;
    for (int i = 0; i < index->Columns.Count(); ++i)
      if (TVELAttribute* attribute = index->GetColumn(i)->GetAttribute()) ordered.push_back(attribute);
    if (ordered.size() != key.size() || !std::is_permutation(ordered.begin(), ordered.end(), key.begin())) continue;
    const bool columnOrder = std::is_sorted(ordered.begin(), ordered.end(), [this](const TVELAttribute* a, const TVELAttribute* b) {
      return Attributes.IndexOf(a) < Attributes.IndexOf(b);
    });
    return columnOrder ? nullptr : index;
  }
  return nullptr;
}

// Takes the present identifier order as the declared one, so it has to run before
// SyncPKAttributeOrder. After that the order equals the column order and nothing would be
// recorded.
void TVELEntity::KeepDeclaredPKOrder() {
  std::vector<TVELAttribute*> declared;
  GetPKAttributes(declared);
  KeepDeclaredPKOrder(declared);
}

void TVELEntity::KeepDeclaredPKOrder(const std::vector<TVELAttribute*>& declared) {
  if (declared.size() < 2) return;
  std::vector<TVELAttribute*> key;
  GetPKAttributes(key);
  // The declared list must name exactly the attributes of the current key; otherwise nothing is
  // done.
  if (key.size() != declared.size() || !std::is_permutation(key.begin(), key.end(), declared.begin())) return;
  std::vector<TVELAttribute*> byColumn = declared;
  std::sort(byColumn.begin(), byColumn.end(), [this](const TVELAttribute* a, const TVELAttribute* b) {
    return Attributes.IndexOf(a) < Attributes.IndexOf(b);
  });
  // Column order is what the key has anyway, so it needs no index to record it.
  if (declared == byColumn) return;
  for (const TVELIndex* index : Indexes) {
    if (index->GeneratedKind != TVELGeneratedIndexKind::PrimaryKey) continue;
    if (index->Columns.Count() != static_cast<int>(declared.size())) continue;
    bool same = true;
    // Compared position by position, because here the order is the point. An index that already
    // holds it makes a second one needless.
    for (int i = 0; i < index->Columns.Count() && same; ++i) same = index->GetColumn(i)->GetAttribute() == declared[i];
    if (same) return;
  }
  // Named as a new project names primary-key indexes, so a script that writes
  // key indexes gives it a name of its own, apart from the key constraint's.
  if (TVELIndex* index = CreatePKIndex(declared)) index->SetNameTemplate("IDX_%table%_PK");
}

// True if the i-th key attribute is also the i-th attribute of the table. With columns Id, Line,
// Qty a key of Id, Line passes and one of Line, Qty does not; an empty key passes.
bool TVELEntity::ArePKAttributesOnTop() const {
  std::vector<TVELAttribute*> key;
  GetPKAttributes(key);
  for (std::size_t i = 0; i < key.size(); ++i)
    if (static_cast<int>(i) >= Attributes.Count() || Attributes.GetObject(static_cast<int>(i)) != key[i])
      return false;
  return true;
}

void TVELEntity::AddToPrimaryKey(TVELAttribute& attribute) {
  if (PKConstraint->AttributeIDs.Contains(attribute)) return;
  PKConstraint->AttributeIDs.AddAttribute(attribute);
  // The new identifier was appended at the end, and this moves it to its column's place. The
  // attribute must already be in Attributes, or the rebuild drops it from the key again.
  SyncPKAttributeOrder();
  if (TrackKeyChanges && std::find(KeyChanges.begin(), KeyChanges.end(), &attribute) == KeyChanges.end())
    KeyChanges.push_back(&attribute);
}

void TVELEntity::RemoveFromPrimaryKey(TVELAttribute& attribute) {
  if (!PKConstraint->AttributeIDs.Contains(attribute)) return;
  PKConstraint->AttributeIDs.RemoveAttribute(attribute);
  // Removing leaves the others in order, so no sync is needed. KeyChanges lists an attribute once
  // if its key membership was touched, even if it was added and then removed again.
  if (TrackKeyChanges && std::find(KeyChanges.begin(), KeyChanges.end(), &attribute) == KeyChanges.end())
    KeyChanges.push_back(&attribute);
}

// Switching on starts with an empty list, while switching off keeps it so that it can still be
// read. Switching on twice does not lose what was recorded.
void TVELEntity::SetTrackKeyChanges(bool on) {
  if (on == TrackKeyChanges) return;
  TrackKeyChanges = on;
  if (on) KeyChanges.clear();
}

void TVELEntity::SetAbbreviation(std::string_view text) {
  if (text == Abbreviation) return;
  Abbreviation = std::string(text);
  // Reported as a name change of the entity itself. ChildNameChanged uses the same event with the
  // child as argument, so listeners have to look at what they are given.
  if (OnNameChange) OnNameChange(this);
}

// ---------------------------------------------------------------- events

void TVELEntity::ChildChanged(TVELNamedObject*) { DoChange(); }

void TVELEntity::ChildNameChanged(TVELNamedObject* child) {
  if (OnNameChange) OnNameChange(child);
}

void TVELEntity::ChildAdded(TVELNamedObject* child) {
  if (OnChildAdded) OnChildAdded(child);
}

// An attribute is taken out of whatever refers to it before OnChildRemoved fires, so listeners
// find indexes, key and constraints already adjusted. The child must still be alive during this
// call.
void TVELEntity::ChildRemoved(TVELNamedObject* child) {
  if (auto* attribute = dynamic_cast<TVELAttribute*>(child)) {
    std::erase(KeyChanges, attribute);
    // Deleting an index comes back into this method with the index as child, which skips the
    // attribute part and notifies listeners. Going backwards keeps the remaining positions valid.
    for (int i = Indexes.Count() - 1; i >= 0; --i) {
      TVELIndex* index = Indexes.GetItem(i);
      const int before = index->Columns.Count();
      index->RemoveAttribute(*attribute);
      // An index left with no column indexes nothing, and no server takes it.
      if (before > 0 && index->Columns.Count() == 0) Indexes.DeleteObject(index);
    }
    PKConstraint->AttributeIDs.RemoveAttribute(*attribute);
    for (int i = TableConstraints.Count() - 1; i >= 0; --i) {
      if (i >= TableConstraints.Count()) continue;
      TVELConstraint* constraint = TableConstraints.GetItem(i);
      if (!constraint->AttributeIDs.Contains(*attribute)) continue;
      constraint->AttributeIDs.RemoveAttribute(*attribute);
      // A column constraint goes with its column. A table constraint on A, B only loses A and
      // stays on B; it is deleted once B goes as well.
      if (constraint->Level == TVELConstraintLevel::ColumnConstraint || constraint->AttributeIDs.Count() == 0)
        TableConstraints.DeleteObject(constraint);
    }
  }
  if (OnChildRemoved) OnChildRemoved(child);
  DoChange();
}

// ---------------------------------------------------------------- packages and indexes

void TVELEntity::GetAttributesOfPackage(std::string_view packageName, std::vector<TVELAttribute*>& result) const {
  // Appends to result without clearing it, unlike GetPKAttributes.
  for (TVELAttribute* attribute : Attributes)
    if (attribute->GetPackageName() == packageName) result.push_back(attribute);
}

std::string TVELEntity::GetAttributeNamesOfPackage(std::string_view packageName) const {
  std::vector<TVELAttribute*> attributes;
  GetAttributesOfPackage(packageName, attributes);
  TStringList names;
  for (const TVELAttribute* attribute : attributes) names.push_back(attribute->GetName());
  return JoinStrings(names, ", ");
}

// Finds indexes with exactly these columns in this order, so A, B does not match an index on B, A.
// Matches are appended to result. An empty list matches indexes without columns.
void TVELEntity::FindIndexesWithColumns(const std::vector<const TVELAttribute*>& attributes,
                                        std::vector<TVELIndex*>& result) const {
  for (TVELIndex* index : Indexes) {
    if (index->Columns.Count() != static_cast<int>(attributes.size())) continue;
    bool same = true;
    for (int i = 0; i < index->Columns.Count() && same; ++i) {
      const TVELIndexColumn* column = index->GetColumn(i);
      // An expression column, a column whose attribute is missing or a null entry in the wanted
      // list rules the index out.
      same = !column->IsExpression && column->GetAttribute() != nullptr && attributes[i] != nullptr &&
             column->AttributeID == attributes[i]->ID;
    }
    if (same) result.push_back(index);
  }
}

bool TVELEntity::HasIndexWithColumns(const std::vector<const TVELAttribute*>& attributes) const {
  std::vector<TVELIndex*> found;
  FindIndexesWithColumns(attributes, found);
  return !found.empty();
}

// ---------------------------------------------------------------- properties

std::string TVELEntity::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "NumAttributes")) return IntToStr(Attributes.Count());
  if (SameText(name, "PKConstraintName"))
    return PKConstraint->AttributeIDs.Count() == 0 ? std::string() : PKConstraint->GetName();
  if (SameText(name, "PKAttributes")) {
    std::vector<TVELAttribute*> key;
    GetPKAttributes(key);
    TStringList names;
    for (const TVELAttribute* attribute : key) names.push_back(attribute->GetName());
    return JoinStrings(names, ", ");
  }
  if (SameText(name, "TableOptions")) return TableOptions;
  if (SameText(name, "BeginTableScript")) return BeginTableScript;
  if (SameText(name, "EndTableScript")) return EndTableScript;
  if (SameText(name, "PKConstraintOptions")) return PKConstraint->Options;
  return TVELObjectWithConnections::GetPropertyValue(name);
}

// The three values computed from the children and the key cannot be set; they are ignored quietly
// and not passed on to the base class.
void TVELEntity::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "TableOptions"))
    TableOptions = std::string(value);
  else if (SameText(name, "BeginTableScript"))
    BeginTableScript = std::string(value);
  else if (SameText(name, "EndTableScript"))
    EndTableScript = std::string(value);
  else if (SameText(name, "PKConstraintOptions"))
    PKConstraint->Options = std::string(value);
  else if (SameText(name, "NumAttributes") || SameText(name, "PKConstraintName") || SameText(name, "PKAttributes"))
    return;
  else
    TVELObjectWithConnections::SetPropertyValue(name, value);
}

// The entity editor checks the entity's name itself.
void TVELEntity::ValidatePropertyValue(std::string_view, std::string_view) {}

// ---------------------------------------------------------------- copy, snapshot, element

void TVELEntity::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELObjectWithConnections::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELEntity*>(source);
  // A source of another class gives only its base part, and copying from itself must stop here, or
  // the loops below would add to the lists they are reading.
  if (src == nullptr || src == this) return;
  SetAbbreviation(src->Abbreviation);
  BeginTableScript = src->BeginTableScript;
  EndTableScript = src->EndTableScript;
  TableOptions = src->TableOptions;
  PKConstraint->AssignFrom(src->PKConstraint.get(), copyShapes);
  // The counters come along with the children, so the copy goes on numbering from where the source
  // stood.
  Attributes.LastID = src->Attributes.LastID;
  Indexes.LastID = src->Indexes.LastID;
  Triggers.LastID = src->Triggers.LastID;
  TableConstraints.LastID = src->TableConstraints.LastID;
  // Copies go straight into the lists without the numbering, default values and announcements of
  // RegisterChild. The lists are not emptied here, so children already present stay.
  auto copyAll = [&](const TVELDatabaseObjectsList& from, TVELDatabaseObjectsList& to, auto make) {
    for (const TVELNamedObject* child : from) {
      auto copy = make();
      copy->AssignFrom(child, copyShapes);
      to.Add(std::move(copy));
    }
  };
  copyAll(src->Attributes, Attributes, [this] { return std::make_unique<TVELAttribute>(this); });
  copyAll(src->Indexes, Indexes, [this] { return std::make_unique<TVELIndex>(this); });
  copyAll(src->Triggers, Triggers, [this] { return std::make_unique<TVELTrigger>(this); });
  copyAll(src->TableConstraints, TableConstraints, [this] { return std::make_unique<TVELConstraint>(this); });
}

std::string TVELEntity::ChildrenText(bool containersAlways) const {
  std::string out;
  AppendChildrenText(out, containersAlways);
  return out;
}

void TVELEntity::AppendChildrenText(std::string& out, bool containersAlways) const {
  // A keyless entity still keeps its key's template, options and clustering:
  // left out, they would come back empty, and a key added after a reload
  // would be named and built differently from one added before the save.
  const TVELConstraint& key = *PKConstraint;
  if (key.AttributeIDs.Count() > 0 || !key.NameTemplate.empty() || !key.Options.empty() || !key.PKClustering.empty())
    key.AppendXML(out, "PKCON");
  auto container = [&](std::string_view containerTag, std::string_view tag, const TVELDatabaseObjectsList& list,
                       bool always) {
    // With always set, an empty list still writes its container. ReadChildObjects then finds the
    // container and does not fall back to searching the whole text.
    if (!always && list.Count() == 0) return;
    AppendXMLStartTag(out, containerTag);
    for (const TVELNamedObject* child : list) child->AppendXML(out, tag);
    AppendXMLEndTag(out, containerTag);
  };
  container("ATTRIBUTES", "ATTR", Attributes, true);
  container("INDEXES", "INDEX", Indexes, containersAlways);
  container("TRIGGERS", "TRIGGER", Triggers, containersAlways);
  container("CONSTRAINTS", "CONSTRAINT", TableConstraints, containersAlways);
}

void TVELEntity::SaveChildrenSnapshot() {
  SnapshotText = ChildrenText(true);
  // RestoreChildrenSnapshot picks these by position, so both places must keep the order
  // constraints, attributes, triggers, indexes.
  SnapshotLastIDs = {TableConstraints.LastID, Attributes.LastID, Triggers.LastID, Indexes.LastID};
}

void TVELEntity::ReadPKConstraint(std::string_view text) {
  PKConstraint->ReadXMLBody(ReadRawLeafViewFromXML("PKCON", text));
  // Kind and level are fixed for this constraint and set again after reading, whatever the text
  // says.
  PKConstraint->Kind = TVELConstraintKind::PrimaryKey;
  PKConstraint->Level = TVELConstraintLevel::TableConstraint;
}

void TVELEntity::RestoreChildrenSnapshot() {
  // If nothing changed, the children are left in place and pointers to them stay valid. The text
  // always has at least the attribute container, so it never equals an empty snapshot: called
  // without a save, this would delete the children and have nothing to read back.
  if (ChildrenText(true) != SnapshotText) {
    DeleteChildrenWithEvents();
    ReadChildObjects(SnapshotText, false);
    // Adding children draws new numbers and so moves the counters; the saved values must be put
    // back after the reading.
    RestoreSnapshotLastID(TableConstraints, SnapshotLastIDs[0]);
    RestoreSnapshotLastID(Attributes, SnapshotLastIDs[1]);
    RestoreSnapshotLastID(Triggers, SnapshotLastIDs[2]);
    RestoreSnapshotLastID(Indexes, SnapshotLastIDs[3]);
    // Deleting the attributes took them out of the key as well, so it is read back from the
    // snapshot. Coming after ReadChildObjects, it keeps its stored order.
    ReadPKConstraint(SnapshotText);
    KeyChanges.clear();
    DoChange();
  }
  SnapshotText.clear();
}

void TVELEntity::LoadFromXML(std::string_view text) {
  // An identical text changes nothing and raises no event. Otherwise the old children are deleted
  // with events first, because ReadXMLBody frees what it finds without telling listeners.
  if (WriteXMLBody() == text) return;
  DeleteChildrenWithEvents();
  ReadXMLBody(text);
  KeyChanges.clear();
  DoChange();
}

std::string TVELEntity::WriteXMLBody() const {
  std::string out;
  AppendEntityBody(out);
  return out;
}

void TVELEntity::AppendXML(std::string& out, std::string_view tag) const {
  AppendElementOf(out, tag, &TVELEntity::AppendEntityBody);
}

void TVELEntity::AppendEntityBody(std::string& out) const {
  AppendDatabaseBody(out);
  if (!Abbreviation.empty()) AppendValueToXML(out, "ABBR", Abbreviation);
  if (!BeginTableScript.empty()) AppendValueToXML(out, "BEGINTABLESCR", BeginTableScript);
  if (!EndTableScript.empty()) AppendValueToXML(out, "ENDTABLESCR", EndTableScript);
  if (!TableOptions.empty()) AppendValueToXML(out, "TABOPT", TableOptions);
  // The counters are written even for empty lists. Without them, the identifier of a deleted child
  // could be handed out again after loading.
  AppendValueToXML(out, "ATTRLASTID", IntToStr(Attributes.LastID));
  AppendValueToXML(out, "IDXLASTID", IntToStr(Indexes.LastID));
  AppendValueToXML(out, "TRGLASTID", IntToStr(Triggers.LastID));
  AppendValueToXML(out, "CONLASTID", IntToStr(TableConstraints.LastID));
  AppendChildrenText(out, false);
}

bool TVELEntity::ReadXMLBody(std::string_view text) {
  // The entity's own values are read from this view, set up with the tags of the parts that are
  // read separately; the key and the children are read from the full text.
  const TVELOwnLevelXML own(text, {"ATTRIBUTES", "INDEXES", "TRIGGERS", "CONSTRAINTS", "PKCON"});
  const bool result = TVELObjectWithConnections::ReadXMLBody(own);
  Attributes.LastID = Indexes.LastID = Triggers.LastID = TableConstraints.LastID = -1;
  FreeChildrenWithoutEvents();
  // Freeing the children fired no events, so ChildRemoved did not take the attributes out of the
  // key; it has to be emptied by hand.
  PKConstraint->AttributeIDs.Clear();
  SetAbbreviation(ReadLeafFromXML("ABBR", own));
  ReadLeafInto(BeginTableScript, "BEGINTABLESCR", own);
  ReadLeafInto(EndTableScript, "ENDTABLESCR", own);
  ReadLeafInto(TableOptions, "TABOPT", own);
  // The key comes before the children because ReadChildObjects ends by sorting its identifiers
  // into column order and dropping unknown ones.
  ReadPKConstraint(text);
  ReadChildObjects(text, false);
  // Stored counters are applied only after the children have been added, since adding moves them.
  // A missing value is read as -1.
  RestoreStoredLastID(Attributes, StrToInt(ReadRawLeafViewFromXML("ATTRLASTID", own, "-1")), "ATTRLASTID");
  RestoreStoredLastID(Indexes, StrToInt(ReadRawLeafViewFromXML("IDXLASTID", own, "-1")), "IDXLASTID");
  RestoreStoredLastID(Triggers, StrToInt(ReadRawLeafViewFromXML("TRGLASTID", own, "-1")), "TRGLASTID");
  RestoreStoredLastID(TableConstraints, StrToInt(ReadRawLeafViewFromXML("CONLASTID", own, "-1")), "CONLASTID");
  return result;
}
