/*
 * Keeps a table column's key, constraint, domain, autonumber and package data, and reads, writes,
 * copies and checks it. A column constraint stays as bare text until something needs the full
 * object, so a plain column carries little more than a pointer for each. Links to domains,
 * sequences and triggers are stored as identifiers and looked up again in the model on use, with
 * -1 for no link. The property methods map names onto these fields and pass the rest to the base
 * class and the data type. Setters apply side effects such as adding a trigger, while loading and
 * copying mostly write fields directly to avoid them.
 */
#include "model/zAttribute.h"


#include <utility>

#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// A flag holds no entity: it is judged as written.
bool IsFlagText(std::string_view value) { return value == "1" || SameText(value, "YES"); }

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (SameText(name, n)) return true;
  return false;
}

// The caller receives ownership; owner is only the parent handed to the constructor. The name
// template is emptied, so a column constraint starts with none until one is set or read.
std::unique_ptr<TVELConstraint> MakeColumnConstraint(TVELObject* owner, int32_t id, TVELConstraintKind kind) {
  auto constraint = std::make_unique<TVELConstraint>(owner);
  constraint->SetID(id);
  constraint->Level = TVELConstraintLevel::ColumnConstraint;
  constraint->Kind = kind;
  constraint->NameTemplate.clear();
  return constraint;
}

}  // namespace

// Packs the kind into the two lowest bits of the attribute's address. For an attribute at 0x1000,
// a not null constraint stores 0x1002, and 0x1006 once bit 4 marks that a text is held.
TVELColumnConstraint::TVELColumnConstraint(TVELAttribute* attribute, TVELConstraintKind kind)
    : bits_(reinterpret_cast<std::uintptr_t>(attribute) |
            (kind == TVELConstraintKind::Check ? 1 : kind == TVELConstraintKind::NotNull ? 2 : 3)) {
  // Alignment to 8 leaves three zero bits: two for the kind and one for the text flag. A smaller
  // alignment would let these overwrite part of the address.
  static_assert(alignof(TVELAttribute) >= 8, "the low bits of an attribute's address are free");
}

// The mask 3 leaves out the text flag, so the kind reads the same in every state: 0x1002 and
// 0x1006 both give 2, not null.
TVELConstraintKind TVELColumnConstraint::Kind() const {
  switch (bits_ & 3) {
    case 1: return TVELConstraintKind::Check;
    case 2: return TVELConstraintKind::NotNull;
    default: return TVELConstraintKind::Default;
  }
}

namespace {

// The value every unmade not null holds: shared, not one string a column.
const std::string& SharedOne() {
  // Release compares against this string's address, so it must remain one static object that is
  // never deleted or changed.
  static const std::string kOne = "1";
  return kOne;
}

}  // namespace

// Returns to the empty state. The text flag decides which type held_ is deleted as, so it may be
// cleared only after the deletion. It is const, like Make, because a constraint may be made while
// its attribute is only being read.
void TVELColumnConstraint::Release() const {
  if (held_ == nullptr) return;
  // The shared "1" is recognised by address and left alone; any other text was allocated by
  // SetValue and belongs to this object.
  if (!HoldsText()) delete static_cast<TVELConstraint*>(held_);
  else if (held_ != &SharedOne()) delete static_cast<std::string*>(held_);
  held_ = nullptr;
  bits_ &= ~std::uintptr_t{4};
}

// Creates a full constraint from the compact state without changing that state, so AppendXML can
// use it for a temporary. Name, template and options come out as a new constraint has them, since
// only the value can be held as text.
std::unique_ptr<TVELConstraint> TVELColumnConstraint::Build() const {
  // Each kind keeps the identifier it always had.
  const TVELConstraintKind kind = Kind();
  // Not null is 1, default is 2 and check is 3. The table in ReadXMLBody repeats these numbers and
  // must agree with them.
  const int32_t id = kind == TVELConstraintKind::NotNull ? 1 : kind == TVELConstraintKind::Default ? 2 : 3;
  TVELAttribute* attribute = Attribute();
  auto constraint = MakeColumnConstraint(attribute, id, kind);
  // Uses the remembered identifier rather than the attribute's current one, because after
  // AssignFrom the two can differ until SetID is called.
  constraint->AttributeIDs.Add(IntToStr(attribute->constraintAttributeID_));
  if (attribute->constraintsRead_) constraint->OriginalID = 1;
  if (HoldsText()) constraint->Value = *static_cast<const std::string*>(held_);
  return constraint;
}

// Turns the compact state into a full object and keeps it. Meant for a constraint not yet made:
// Build takes over only held text, so a second call would replace the existing object with one
// that lacks its value.
TVELConstraint* TVELColumnConstraint::Make() const {
  std::unique_ptr<TVELConstraint> made = Build();
  // Must follow Build, which still reads the held text, and precede the assignment, since it
  // clears the text flag that would make the new object be treated as a string.
  Release();
  held_ = made.release();
  return static_cast<TVELConstraint*>(held_);
}

// Gives the value in all three states without making the object. The reference lasts only until
// the next change: SetValue and Make both free a held text.
const std::string& TVELColumnConstraint::Value() const {
  static const std::string kNone;
  if (held_ == nullptr) return kNone;
  if (HoldsText()) return *static_cast<const std::string*>(held_);
  return static_cast<const TVELConstraint*>(held_)->Value;
}

// A made constraint keeps its object and just takes the new value, even an empty one, so its name
// and options survive. An unmade one stays text, or becomes empty again. The value must not be a
// view of the text held here, because that text is freed before the copy is taken.
void TVELColumnConstraint::SetValue(std::string_view value) {
  if (TVELConstraint* made = MadeOnly()) {
    made->Value = std::string(value);
    return;
  }
  Release();
  if (value.empty()) return;
  // Compares contents, so "1" from any source ends up as the shared string with no allocation. The
  // const_cast only fits it into held_; nothing writes through that pointer.
  held_ = value == SharedOne() ? const_cast<std::string*>(&SharedOne()) : new std::string(value);
  bits_ |= 4;
}

// Writing an unmade constraint goes through a temporary, so saving a model does not leave a full
// object behind in every column.
void TVELColumnConstraint::AppendXML(std::string& out, std::string_view tag) const {
  if (TVELConstraint* made = MadeOnly()) made->AppendXML(out, tag);
  else Build()->AppendXML(out, tag);
}

// Copies the form as well as the value: a made source makes this one too, while an unmade source
// leaves it unmade.
void TVELColumnConstraint::AssignFrom(const TVELColumnConstraint& source, bool copyShapes) {
  if (&source == this) return;
  if (TVELConstraint* made = source.MadeOnly()) {
    get()->AssignFrom(made, copyShapes);
  } else {
    // Dropping first matters when this side is made: SetValue would otherwise write into the
    // existing object and keep its old name and options.
    Drop();
    SetValue(source.Value());
  }
}

TVELAttribute::TVELAttribute(TVELObject* owner) : TVELDatabaseObject(owner) {
  ObjectType = TVELObjectType::Attribute;
  DataType = NewDataType(this);
  // The constraints point at the identifier the attribute starts with until
  // SetID re-points them (a constructor cannot reach the override).
  constraintAttributeID_ = ID;
}

// Null when the owner is not an entity, for instance for a free-standing attribute; the callers
// below treat that as no key, no relationships and no trigger.
TVELEntity* TVELAttribute::GetEntity() const { return dynamic_cast<TVELEntity*>(Owner); }

TVELNamedObjectsList* TVELAttribute::GetOwnerList() const {
  TVELEntity* entity = GetEntity();
  return entity ? &entity->Attributes : TVELDatabaseObject::GetOwnerList();
}

// Keeps the column constraints pointing at this attribute when its identifier changes. ReadXMLBody
// also calls it with the unchanged ID, just to correct constraints whose element named another
// attribute.
void TVELAttribute::SetID(int32_t id) {
  TVELDatabaseObject::SetID(id);
  // Taken from ID after the base call, so the constraints follow what was actually stored.
  const std::string own = IntToStr(ID);
  constraintAttributeID_ = ID;
  // An unmade constraint takes the identifier when it is made.
  for (TVELConstraint* c : {CheckConstraint.MadeOnly(), NotNullConstraint.MadeOnly(), DefaultConstraint.MadeOnly()}) {
    if (c == nullptr) continue;
    // Most calls find the constraint pointing here already.
    if (c->AttributeIDs.Count() == 1 && c->AttributeIDs.Get(0) == own) continue;
    c->AttributeIDs.Clear();
    c->AttributeIDs.Add(own);
  }
}

// ---------------------------------------------------------------- key and constraints

bool TVELAttribute::IsPrimaryKey() const {
  // Key membership is not a flag on the attribute; it is looked up in the entity's primary key
  // constraint.
  const TVELEntity* entity = GetEntity();
  return entity != nullptr && entity->PKConstraint->AttributeIDs.Contains(*this);
}

// Does nothing without an entity, since the entity holds the key. Taking the attribute out of the
// key leaves its not null as it is.
void TVELAttribute::SetPrimaryKey(bool on) {
  TVELEntity* entity = GetEntity();
  if (entity == nullptr) return;
  if (on) {
    entity->AddToPrimaryKey(*this);
    const TVELDatabaseSettings* s = GetDatabaseSettings();
    // Targets that demand required key columns get not null set here, unless NullableKey exempts
    // this one. Without settings no such demand is assumed.
    if (s != nullptr && s->pkalwaysnotnull && !NullableKey) SetNotNull(true);
  } else {
    entity->RemoveFromPrimaryKey(*this);
  }
}

// The constraint's text is the only record of not null: exactly "1" means required, and any other
// value, including none, means nullable.
bool TVELAttribute::IsNotNull() const { return NotNullConstraint.Value() == "1"; }
void TVELAttribute::SetNotNull(bool on) { NotNullConstraint.SetValue(on ? "1" : ""); }
std::string TVELAttribute::GetDefaultValue() const { return DefaultConstraint.Value(); }
void TVELAttribute::SetDefaultValue(std::string_view value) { DefaultConstraint.SetValue(value); }
std::string TVELAttribute::GetCheckConstraint() const { return CheckConstraint.Value(); }
void TVELAttribute::SetCheckConstraint(std::string_view value) { CheckConstraint.SetValue(value); }

// ---------------------------------------------------------------- relationships

namespace {

// Each relationship of the model whose child (or parent) is the attribute's entity.
template <class Visit>
void ForEachRelationship(const TVELAttribute& attribute, bool asChild, Visit visit) {
  const TVELEntity* entity = attribute.GetEntity();
  // The root owner must be the model's object list; an attribute outside a model visits nothing.
  const auto* model = dynamic_cast<const TVELNamedObjectsList*>(GetRootOwner(&attribute));
  if (entity == nullptr || model == nullptr) return;
  // Only connections with the entity's identifier at that end can resolve to it.
  TVELObjectRefs connections;
  // The two flags select the end to match: the first the parent end, the second the child end.
  // With asChild true only the second is set.
  model->CollectConnectionsOf(entity->ID, !asChild, asChild, connections);
  // The matches may include other kinds of connection, so each is cast to a relationship, and its
  // resolved entity is compared again before the visit.
  for (const TVELNamedObject* object : connections)
    if (const auto* rel = dynamic_cast<const TVELRelationship*>(object))
      if ((asChild ? rel->GetChildEntity() : rel->GetParentEntity()) == entity) visit(*rel);
}

}  // namespace

bool TVELAttribute::IsForeignKey() const {
  bool found = false;
  ForEachRelationship(*this, true, [&](const TVELRelationship& rel) {
    // A visit cannot stop the outer walk, so once a match is found the remaining visits end at the
    // loop condition.
    for (int i = 0; i < rel.PairCount() && !found; ++i) found = rel.GetPair(i)->ForeignKeyID == ID;
  });
  return found;
}

// Appends to result without clearing it. A parent attribute reached through two relationships
// appears twice, and a pair whose parent attribute no longer resolves is skipped.
void TVELAttribute::GetReferencedAttributes(std::vector<TVELAttribute*>& result) const {
  ForEachRelationship(*this, true, [&](const TVELRelationship& rel) {
    for (int i = 0; i < rel.PairCount(); ++i)
      if (rel.GetPair(i)->ForeignKeyID == ID)
        if (TVELAttribute* key = rel.GetParentAttribute(rel.GetPair(i)->KeyID)) result.push_back(key);
  });
}

bool TVELAttribute::IsKeyAttribute() const {
  if (IsPrimaryKey() || IsForeignKey()) return true;
  bool found = false;
  // The third case is a column that child tables refer to, which counts as a key even outside the
  // primary key, for example when it is only unique.
  ForEachRelationship(*this, false, [&](const TVELRelationship& rel) {
    for (int i = 0; i < rel.PairCount() && !found; ++i) found = rel.GetPair(i)->KeyID == ID;
  });
  return found;
}

std::string TVELAttribute::GetRefersToText() const {
  std::vector<TVELAttribute*> referenced;
  GetReferencedAttributes(referenced);
  // Joined by commas without spaces, as in "Customer.ID,Region.Code"; empty when the attribute
  // refers to nothing.
  std::string text;
  for (std::size_t i = 0; i < referenced.size(); ++i) {
    if (i > 0) text += ",";
    text += referenced[i]->GetDisplayName();
  }
  return text;
}

// ---------------------------------------------------------------- domain

TVELDatabaseObject* TVELAttribute::FindInModel(int32_t id) const {
  // -1 stands for no link throughout, so it is never looked up. A dangling identifier, or an
  // object of an unsuitable type, also gives null.
  if (id == -1) return nullptr;
  const auto* model = dynamic_cast<const TVELNamedObjectsList*>(GetRootOwner(this));
  return model ? dynamic_cast<TVELDatabaseObject*>(model->FindByID(id)) : nullptr;
}

TVELDomain* TVELAttribute::GetDomain() const { return dynamic_cast<TVELDomain*>(FindInModel(DomainID)); }

// Setting the same identifier again does not reapply the domain. Clearing it with -1 leaves the
// type, check and default that the domain supplied, so the column goes on with them as its own.
void TVELAttribute::SetDomainID(int32_t id) {
  if (id == DomainID) return;
  DomainID = id;
  ApplyDomain();
  DoChange();
}

void TVELAttribute::ApplyDomain() {
  if (DomainID == -1) return;
  const TVELDomain* domain = GetDomain();
  if (domain == nullptr) {
    // An identifier that finds no domain is dropped at once. Setting 7 in a model without domain 7
    // ends with DomainID -1, and SetDomainID still signals the change.
    DomainID = -1;
    return;
  }
  // Saved before AssignFrom overwrites them. Autonumbering is a choice of the column, so it
  // outlives a domain that does not autonumber itself.
  const int32_t seed = DataType->Seed;
  const int32_t increment = DataType->Increment;
  const bool autoNumber = DataType->AutoNumber;
  const bool keep = autoNumber && !domain->DataType->AutoNumber;
  DataType->AssignFrom(domain->DataType.get(), false);
  // Asked after the assignment, so it is the domain's type that decides. If that type cannot
  // autonumber, the saved values are discarded.
  if (keep && DataType->GetPropertyState("AutoNumber") == TVELPropertyState::Editable) {
    DataType->AutoNumber = autoNumber;
    DataType->Seed = seed;
    DataType->Increment = increment;
  }
  DataType->DoChange();
  // Only a check or default that the domain really has replaces the column's; an empty one leaves
  // the column's text alone.
  if (!domain->GetCheckConstraint().empty()) SetCheckConstraint(domain->GetCheckConstraint());
  if (!domain->GetDefaultValue().empty()) SetDefaultValue(domain->GetDefaultValue());
}

void TVELAttribute::SetDomainByName(std::string_view name) {
  // An unknown name leaves -1, so it removes the present domain instead of keeping it.
  int32_t id = -1;
  if (const auto* model = dynamic_cast<const TVELDatabaseObjectsList*>(GetRootOwner(this)))
    if (const TVELNamedObject* domain = model->FindByTypeAndName(TVELObjectType::Domain, name)) id = domain->ID;
  SetDomainID(id);
}

std::string TVELAttribute::GetDomainName() const {
  const TVELDomain* domain = GetDomain();
  return domain ? domain->GetName() : std::string();
}

std::string TVELAttribute::GetDomainQualifiedName() const {
  const TVELDomain* domain = GetDomain();
  return domain ? domain->GetNonQuotedQualifiedName() : std::string();
}

// ---------------------------------------------------------------- sequence and trigger

int TVELAttribute::AutoNumberMode() const {
  // The modes, as the methods below use them: 1 works through a trigger, 2 through a sequence with
  // a trigger, and 3 through a sequence used in the default value. Missing settings or a number
  // outside 1 to 3 give 0, no simulation.
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const int mode = s ? s->simulateautonumber : 0;
  return mode >= 1 && mode <= 3 ? mode : 0;
}

// Reports the sequence only while it can take effect: in mode 2 or 3, with a numeric type and an
// existing object. SequenceID itself is kept, so the link returns if the mode or type changes
// back.
int32_t TVELAttribute::GetSequenceID() const {
  const int mode = AutoNumberMode();
  if ((mode != 2 && mode != 3) || SequenceID == -1) return -1;
  const TSLDatatypes* types = GetDataTypes();
  if (types == nullptr || types->Count() == 0 || !types->IsNumeric(DataType->DataType)) return -1;
  return FindInModel(SequenceID) ? SequenceID : -1;
}

// The variant for saving. Without a loaded type table GetSequenceID cannot tell whether the type
// is numeric and answers -1, which would lose the link on saving. With SequenceID 12, mode 2, no
// types and an existing object 12, this still gives 12.
int32_t TVELAttribute::GetSavedSequenceID() const {
  const TSLDatatypes* types = GetDataTypes();
  if (types != nullptr && types->Count() > 0) return GetSequenceID();
  const int mode = AutoNumberMode();
  if ((mode != 2 && mode != 3) || SequenceID == -1) return -1;
  return FindInModel(SequenceID) ? SequenceID : -1;
}

// Goes through GetSequenceID, so an ineffective sequence counts as none, and the name getters
// below then return empty text.
TVELDatabaseObject* TVELAttribute::GetSequence() const { return FindInModel(GetSequenceID()); }

std::string TVELAttribute::GetSequenceName() const {
  const TVELDatabaseObject* s = GetSequence();
  return s ? s->GetName() : std::string();
}
std::string TVELAttribute::GetSequenceQuotedName() const {
  const TVELDatabaseObject* s = GetSequence();
  return s ? s->GetQuotedName() : std::string();
}
std::string TVELAttribute::GetSequenceNonQuotedName() const {
  const TVELDatabaseObject* s = GetSequence();
  return s ? s->GetNonQuotedName() : std::string();
}
std::string TVELAttribute::GetSequenceQuotedQualifiedName() const {
  const TVELDatabaseObject* s = GetSequence();
  return s ? s->GetQuotedQualifiedName() : std::string();
}
std::string TVELAttribute::GetSequenceNonQuotedQualifiedName() const {
  const TVELDatabaseObject* s = GetSequence();
  return s ? s->GetNonQuotedQualifiedName() : std::string();
}

void TVELAttribute::SetSequenceID(int32_t id) {
  if (id == SequenceID) return;
  // Must be stored before the mode's step, because SetAutoNumberDefault puts the names of this
  // sequence into the default value.
  SequenceID = id;
  const int mode = AutoNumberMode();
  if (mode == 2) SetAutoNumberTrigger(id != -1);
  if (mode == 3) SetAutoNumberDefault(id != -1);
}

void TVELAttribute::SetSequenceByName(std::string_view name) {
  // A name that is not found becomes -1, which removes the link and with it the trigger or default
  // that the mode created.
  int32_t id = -1;
  if (const auto* model = dynamic_cast<const TVELNamedObjectsList*>(GetRootOwner(this)))
    if (const TVELNamedObject* object = model->FindByName(name)) id = object->ID;
  SetSequenceID(id);
}

// Looks up the stored trigger whatever the mode or flag says; GetTriggerID adds those conditions.
// SetAutoNumberTrigger relies on this, as it has already switched the flag off when it looks for
// the trigger to delete.
TVELTrigger* TVELAttribute::GetTrigger() const {
  const TVELEntity* entity = GetEntity();
  if (entity == nullptr || TriggerID == -1) return nullptr;
  return dynamic_cast<TVELTrigger*>(entity->Triggers.FindByID(TriggerID));
}

int32_t TVELAttribute::GetTriggerID() const {
  const int mode = AutoNumberMode();
  if (!AutoNumberTrigger || (mode != 1 && mode != 2)) return -1;
  return GetTrigger() ? TriggerID : -1;
}

void TVELAttribute::SetAutoNumberTrigger(bool on) {
  if (on == AutoNumberTrigger) return;
  // The flag changes even without an entity, but no trigger can then be added or removed.
  AutoNumberTrigger = on;
  TVELEntity* entity = GetEntity();
  if (entity == nullptr) return;
  if (on) {
    TVELTrigger* trigger = entity->AddChild<TVELTrigger>(true);
    const TVELDatabaseSettings* s = GetDatabaseSettings();
    trigger->Code = s ? s->autonumbertriggertemplate : std::string();
    // Records the new trigger so that switching off finds this one and leaves the entity's other
    // triggers in place. The identifier is not reset on deletion, and GetTriggerID answers -1
    // while the flag is off.
    TriggerID = trigger->ID;
  } else if (TVELTrigger* trigger = GetTrigger()) {
    entity->Triggers.DeleteObject(trigger);
  }
}

void TVELAttribute::SetAutoNumberDefault(bool on) {
  if (on == AutoNumberDefault) return;
  AutoNumberDefault = on;
  if (!on) {
    // Empties the default completely, even if it was edited after the template filled it.
    SetDefaultValue("");
    return;
  }
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  // Fills the template with the sequence's names in their quoted, unquoted and qualified forms. A
  // template nextval('%seqname%') with the sequence ord_seq becomes nextval('ord_seq'); if no
  // sequence is in effect, the placeholders become empty.
  std::string text = s ? s->autonumberdefaulttemplate : std::string();
  text = ReplaceAllIgnoringCase(text, "%quotedqualifiedseqname%", GetSequenceQuotedQualifiedName());
  text = ReplaceAllIgnoringCase(text, "%nonquotedqualifiedseqname%", GetSequenceNonQuotedQualifiedName());
  text = ReplaceAllIgnoringCase(text, "%quotedsimpleseqname%", GetSequenceQuotedName());
  text = ReplaceAllIgnoringCase(text, "%nonquotedsimpleseqname%", GetSequenceNonQuotedName());
  text = ReplaceAllIgnoringCase(text, "%seqname%", GetSequenceName());
  SetDefaultValue(text);
}

// ---------------------------------------------------------------- data type texts

std::string TVELAttribute::GetScriptDataType() const {
  const TVELDomain* domain = GetDomain();
  if (domain == nullptr) return DataType->GetPhysicalText();
  // A domain is a name in the script like any other: "Positive Int" quoted.
  std::string text = domain->GetQuotedQualifiedName();
  // The domain's name says nothing about autonumbering, so that part is added from the column's
  // own data type.
  if (DataType->AutoNumber) text += DataType->GetAutoNumberText();
  return text;
}

bool TVELAttribute::HasUndeclaredType() const { return GetDomain() == nullptr && DataType->IsUndeclared(); }

std::string TVELAttribute::GetDisplayDataType() const { return DataType->GetPhysicalName(); }

// ---------------------------------------------------------------- rare texts

const std::string& TVELAttribute::NoText() {
  // One static empty string, so a reference to it stays valid while the program runs.
  static const std::string kNone;
  return kNone;
}

// The four rare texts share a block that exists only while at least one of them has content, so
// most writes of empty text cost nothing. Emptying the last one frees the block and ends
// references to its strings.
void TVELAttribute::SetRareText(std::string TRareTexts::*field, std::string_view value) {
  const bool empty = value.empty();
  if (rareTexts_ == nullptr) {
    if (empty) return;
    rareTexts_ = std::make_unique<TRareTexts>();
  }
  (*rareTexts_).*field = value;
  const TRareTexts& texts = *rareTexts_;
  // Only an emptying write can leave the block without content, so the other fields are checked
  // just then. With PackageName as the only text, setting it to "" frees the block.
  if (empty && texts.AttributeOptions.empty() && texts.Nullability.empty() && texts.PackageName.empty() &&
      texts.SequenceNameFromScript.empty())
    rareTexts_.reset();
}

// ---------------------------------------------------------------- package link

const TVELPackageItem* TVELAttribute::FindPackageItem() const {
  // The link is a package name plus a position in that package's items. A missing name, an
  // unloaded package or a position outside 0 to Count - 1 all give null, and GetPropertyState then
  // applies the ordinary rules.
  if (GetPackageName().empty() || PackageItem == -1) return nullptr;
  const auto* model = dynamic_cast<const TVELDataDictionary*>(GetRootOwner(this));
  if (model == nullptr || model->Packages == nullptr) return nullptr;
  const TVELPackage* package = model->Packages->FindPackage(GetPackageName());
  if (package == nullptr || PackageItem < 0 || PackageItem >= package->Items.Count()) return nullptr;
  return package->GetItem(PackageItem);
}

std::string TVELAttribute::GetPackageItemName() const {
  const TVELPackageItem* item = FindPackageItem();
  return item ? item->GetName() : std::string();
}

// ---------------------------------------------------------------- properties

std::string TVELAttribute::GetPropertyValue(std::string_view name) const {
  // Names handled here win. The constraints' names, templates and options exist only in the full
  // object and are read through it, while the values come from the compact form.
  if (IsOneOf(name, {"PrimaryKey", "PK"})) return BoolToYesNo(IsPrimaryKey());
  if (SameText(name, "AttributeOptions")) return GetAttributeOptions();
  if (SameText(name, "DomainName")) return GetDomainName();
  if (SameText(name, "GetScriptDataType")) return GetScriptDataType();
  if (SameText(name, "GetDisplayDataType")) return GetDisplayDataType();
  if (SameText(name, "DataType")) {
    const TVELDomain* domain = GetDomain();
    // The leading @ marks a domain, so SetPropertyValue can tell "@Money" from a type name and
    // link the domain again.
    return domain ? "@" + domain->GetName() : DataType->DataType;
  }
  if (SameText(name, "NotNull")) return BoolToYesNo(IsNotNull());
  if (SameText(name, "NotNullConstraintName")) return NotNullConstraint->GetName();
  if (SameText(name, "NotNullConstraintNameTemplate")) return NotNullConstraint->NameTemplate;
  if (SameText(name, "notnullconstraintoptions")) return NotNullConstraint->Options;
  if (SameText(name, "Collate")) return Collate;
  if (SameText(name, "CheckConstraint")) return GetCheckConstraint();
  if (SameText(name, "CheckConstraintName")) return CheckConstraint->GetName();
  if (SameText(name, "CheckConstraintNameTemplate")) return CheckConstraint->NameTemplate;
  if (SameText(name, "checkconstraintoptions")) return CheckConstraint->Options;
  if (SameText(name, "DefaultValue")) return GetDefaultValue();
  if (SameText(name, "DefaultConstraintName")) return DefaultConstraint->GetName();
  if (SameText(name, "DefaultConstraintNameTemplate")) return DefaultConstraint->NameTemplate;
  if (SameText(name, "defaultconstraintoptions")) return DefaultConstraint->Options;
  if (SameText(name, "RefersTo")) return GetRefersToText();
  if (SameText(name, "Key")) {
    const bool primary = IsPrimaryKey(), foreign = IsForeignKey();
    return primary && foreign ? "(PK,FK)" : primary ? "(PK)" : foreign ? "(FK)" : "";
  }
  if (SameText(name, "AttributeSequence")) return GetSequenceName();
  if (SameText(name, "AutoNumberTrigger")) return BoolToYesNo(HasAutoNumberTrigger());
  if (SameText(name, "AutoNumberDefault")) return BoolToYesNo(HasAutoNumberDefault());
  // The base class answers first, and the data type is asked only when that answer is empty.
  std::string value = TVELDatabaseObject::GetPropertyValue(name);
  if (value.empty()) value = DataType->GetPropertyValue(name);
  return value;
}

// Works in two stages: the chain updates the attribute itself, then the name and value are also
// offered to the data type, unless a domain supplies it.
void TVELAttribute::SetPropertyValue(std::string_view name, std::string_view value) {
  const std::string v(value);
  if (IsOneOf(name, {"PrimaryKey", "PK"})) {
    SetPrimaryKey(SameText(value, "Yes"));
  } else if (SameText(name, "AttributeOptions")) {
    SetAttributeOptions(value);
  } else if (SameText(name, "DataType")) {
    // This decides what the last step does. A resolved domain keeps the value away from the data
    // type, while a plain type name first removes the domain so that the step below can store it.
    if (!v.empty() && v[0] == '@')
      SetDomainByName(std::string_view(v).substr(1));
    else
      SetDomainID(-1);
  } else if (SameText(name, "NotNull")) {
    SetNotNull(SameText(value, "Yes"));
  } else if (SameText(name, "NotNullConstraintName")) {
    NotNullConstraint->SetName(value);
  } else if (SameText(name, "NotNullConstraintNameTemplate")) {
    NotNullConstraint->SetNameTemplate(value);
  } else if (SameText(name, "notnullconstraintoptions")) {
    NotNullConstraint->Options = v;
  } else if (SameText(name, "Collate")) {
    Collate = v;
  } else if (SameText(name, "CheckConstraint")) {
    SetCheckConstraint(value);
  } else if (SameText(name, "CheckConstraintName")) {
    CheckConstraint->SetName(value);
  } else if (SameText(name, "CheckConstraintNameTemplate")) {
    CheckConstraint->SetNameTemplate(value);
  } else if (SameText(name, "checkconstraintoptions")) {
    CheckConstraint->Options = v;
  } else if (SameText(name, "DefaultValue")) {
    SetDefaultValue(value);
  } else if (SameText(name, "DefaultConstraintName")) {
    DefaultConstraint->SetName(value);
  } else if (SameText(name, "DefaultConstraintNameTemplate")) {
    DefaultConstraint->SetNameTemplate(value);
  } else if (SameText(name, "defaultconstraintoptions")) {
    DefaultConstraint->Options = v;
  } else if (SameText(name, "AttributeSequence")) {
    SetSequenceByName(value);
  } else if (SameText(name, "AutoNumberTrigger")) {
    SetAutoNumberTrigger(SameText(value, "Yes"));
  } else if (SameText(name, "AutoNumberDefault")) {
    SetAutoNumberDefault(SameText(value, "Yes"));
  } else if (!IsOneOf(name, {"DomainName", "Length", "Precision", "PhysName", "GetScriptDataType",
                             "GetDisplayDataType", "Key", "RefersTo"})) {
    // The names listed above bypass the base class: they are derived, like Key and RefersTo, or
    // belong to the data type, like Length, which still receives them below.
    TVELDatabaseObject::SetPropertyValue(name, value);
  }
  // A domain supplies the type; only the autonumber values stay the attribute's.
  if (GetDomain() == nullptr || IsOneOf(name, {"AutoNumber", "Seed", "Increment"}))
    DataType->SetPropertyValue(name, value);
}

// Applies the rules in order: package link, database settings and domain, data type, then the base
// class. The first to answer other than Editable decides.
TVELPropertyState TVELAttribute::GetPropertyState(std::string_view name) const {
  if (!GetPackageName().empty()) {
    // A package name without an item leaves everything editable, before any setting is consulted.
    if (PackageItem == -1) return TVELPropertyState::Editable;
    // The package decides a linked column; only its comment and constraint
    // name templates stay the model's.
    if (FindPackageItem() != nullptr &&
        !IsOneOf(name, {"Description", "CheckConstraintNameTemplate", "NotNullConstraintNameTemplate",
                        "DefaultConstraintNameTemplate"})) {
      // The data type is still asked so that a property it rules out keeps that state; only
      // Editable is lowered to ReadOnly.
      const TVELPropertyState state = DataType->GetPropertyState(name);
      return state == TVELPropertyState::Editable ? TVELPropertyState::ReadOnly : state;
    }
  }
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  // A feature the target lacks is NotApplicable rather than ReadOnly. Without settings, every
  // feature asked about this way counts as lacking.
  auto unless = [](bool enabled) { return enabled ? TVELPropertyState::Editable : TVELPropertyState::NotApplicable; };
  TVELPropertyState state = TVELPropertyState::Editable;
  if (SameText(name, "Key")) return TVELPropertyState::ReadOnly;
  if (SameText(name, "NotNull")) {
    // Only a query: setting the key makes the column required on such a
    // target, and the model check reports a key column that is not. Such a
    // column (an import can bring one) stays editable, so that the user can
    // mend it where the check points; once required, it stays so.
    if (s != nullptr && s->pkalwaysnotnull && IsPrimaryKey() && !NullableKey && IsNotNull())
      return TVELPropertyState::ReadOnly;
  } else if (SameText(name, "Collate")) {
    state = unless(s && s->enablecolumncollate);
  } else if (SameText(name, "Comment")) {
    state = unless(s && s->enablecolumncomments);
  } else if (SameText(name, "CheckConstraint")) {
    // The domain supplies a check of its own; the column's is not edited then.
    const TVELDomain* domain = GetDomain();
    if (domain != nullptr && !IsBlankText(domain->GetCheckConstraint())) state = TVELPropertyState::ReadOnly;
  } else if (SameText(name, "DefaultValue")) {
    const TVELDomain* domain = GetDomain();
    if (domain != nullptr && !IsBlankText(domain->GetDefaultValue())) state = TVELPropertyState::ReadOnly;
  } else if (IsOneOf(name, {"CheckConstraintName", "CheckConstraintNameTemplate"})) {
    state = unless(s && s->enablecheckcolumnconstraintnames);
  } else if (IsOneOf(name, {"NotNullConstraintName", "NotNullConstraintNameTemplate"})) {
    state = unless(s && s->enablenotnullconstraintnames);
  } else if (IsOneOf(name, {"DefaultConstraintName", "DefaultConstraintNameTemplate"})) {
    state = unless(s && s->enabledefaultconstraintnames);
  } else {
    // The trigger is switched by hand only in mode 1 and the default only in mode 3. In mode 2 the
    // trigger follows the choice of sequence, so it is not offered separately.
    const int mode = AutoNumberMode();
    if (SameText(name, "AutoNumberTrigger") && mode != 1) state = TVELPropertyState::NotApplicable;
    if (SameText(name, "AutoNumberDefault") && mode != 3) state = TVELPropertyState::NotApplicable;
    if (SameText(name, "AttributeSequence")) {
      if (mode != 2 && mode != 3) {
        state = TVELPropertyState::NotApplicable;
      } else {
        const TSLDatatypes* types = GetDataTypes();
        // The target supports sequences but the present type cannot use one, so the property is
        // shown without being editable.
        if (types == nullptr || !types->IsNumeric(DataType->DataType)) state = TVELPropertyState::ReadOnly;
      }
    }
    if (state == TVELPropertyState::Editable) {
      // With a domain, the listed details of the type are fixed by it. AutoNumber, Seed and
      // Increment are left out of the list because SetPropertyValue still accepts them for the
      // column.
      state = DataType->GetPropertyState(name);
      if (state == TVELPropertyState::Editable && GetDomain() != nullptr &&
          IsOneOf(name, {"Length", "Precision", "Expression", "Items", "ZeroFill", "Unsigned"}))
        state = TVELPropertyState::ReadOnly;
    }
  }
  return state != TVELPropertyState::Editable ? state : TVELDatabaseObject::GetPropertyState(name);
}

void TVELAttribute::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "ObjectName")) {
    const TVELDatabaseSettings* s = GetDatabaseSettings();
    const TVELEntity* entity = GetEntity();
    // Hands over the sibling columns along with the name, and -1 as the length limit when there
    // are no settings.
    CheckName(value, "Attribute name", false, false, nullptr, s ? s->maxcolumnnamelength : -1,
              entity ? &entity->Attributes : nullptr);
    return;
  }
  // The domain supplies the type, so there is nothing of the column's own to validate; likewise, a
  // value starting with @ names a domain and not a type.
  if (GetDomain() != nullptr) return;
  if (SameText(name, "DataType") && !value.empty() && value[0] == '@') return;
  DataType->ValidatePropertyValue(name, value);
}

std::string TVELAttribute::GetDisplayName() const {
  const TVELEntity* entity = GetEntity();
  return entity ? entity->GetName() + "." + GetName() : GetName();
}

void TVELAttribute::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELAttribute*>(source);
  // A source of another class has given its base part by now; the rest needs an attribute.
  if (src == nullptr || src == this) return;
  DataType->AssignFrom(src->DataType.get(), copyShapes);
  // Set directly, because SetDomainID would apply the domain again over the data type just copied.
  DomainID = src->DomainID;
  // An unmade constraint copies as one: a constraint assigned from a new
  // one is a new one, pointing where the source's would.
  constraintAttributeID_ = src->constraintAttributeID_;
  constraintsRead_ = src->constraintsRead_;
  CheckConstraint.AssignFrom(src->CheckConstraint, copyShapes);
  NotNullConstraint.AssignFrom(src->NotNullConstraint, copyShapes);
  DefaultConstraint.AssignFrom(src->DefaultConstraint, copyShapes);
  SequenceID = src->SequenceID;
  // The links are copied as numbers and the flags are set without their setters, so copying adds
  // no trigger and rewrites no default.
  TriggerID = src->TriggerID;
  AutoNumberTrigger = src->HasAutoNumberTrigger();
  AutoNumberDefault = src->AutoNumberDefault;
  AutoNum = src->AutoNum;
  NullableKey = src->NullableKey;
  Collate = src->Collate;
  // The script's sequence name is not copied: it stays this attribute's own.
  SetAttributeOptions(src->GetAttributeOptions());
  SetNullability(src->GetNullability());
  SetPackageName(src->GetPackageName());
  PackageItem = src->PackageItem;
}

// Reports problems through the callback and returns true whatever it finds, so the result does not
// tell whether the column is sound.
bool TVELAttribute::Check(bool fix, const TVELMessageEvent& callback) {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const TVELEntity* entity = GetEntity();
  auto error = [&](const std::string& text) { ReportMessage(TVELMessageKind::Error, text, callback); };
  CheckName(GetName(), "Attribute name", true, false, callback, s ? s->maxcolumnnamelength : -1, nullptr);
  const bool notNull = IsNotNull();
  if (s != nullptr && s->pkalwaysnotnull && IsPrimaryKey() && !notNull && !NullableKey)
    error("Primary key attribute must be not null (required).");
  if (!GetDefaultValue().empty() && DataType->GetTypeGroup() == TTypeGroup::Binary)
    error(Fmt("Binary data type \"%s\" does not allow a default value.", DataType->DataType));
  if (s != nullptr && s->uniquealwaysnotnull && !notNull && entity != nullptr) {
    for (const TVELNamedObject* object : entity->TableConstraints) {
      // The cast is unchecked: TableConstraints must contain constraints only.
      const auto* constraint = static_cast<const TVELConstraint*>(object);
      if (constraint->Kind == TVELConstraintKind::Unique && constraint->AttributeIDs.Contains(*this)) {
        error("Attribute is part of one or more unique constraint(s) but is not defined as not null.");
        // One report is enough, however many unique constraints contain the column.
        break;
      }
    }
  }
  if (s != nullptr && s->autonumberalwaysnotnull && DataType->AutoNumber && !notNull)
    error("Autonumber/AUTO_INCREMENT attribute must be required.");
  // Being in the primary key is enough; otherwise the entity needs an index that
  // HasIndexWithColumns accepts for this column alone. Without an entity there can be no index, so
  // the error is reported.
  if (s != nullptr && s->autonumberalwaysindexed && DataType->AutoNumber && !IsPrimaryKey() &&
      (entity == nullptr || !entity->HasIndexWithColumns({this})))
    error("Autonumber/AUTO_INCREMENT attribute must be indexed (Primary key or user defined index).");
  // A domain deleted since it was linked is removed here whether or not fix is set. The data type
  // then counts as the column's own and is checked on the next line.
  if (DomainID != -1 && GetDomain() == nullptr) SetDomainID(-1);
  if (GetDomain() == nullptr) DataType->Check(fix, callback);
  // Each constraint is checked only if it has content; the empty ones would have nothing to
  // report.
  if (IsNotNull()) NotNullConstraint->Check(fix, callback);
  if (!IsBlankText(GetDefaultValue())) DefaultConstraint->Check(fix, callback);
  if (!IsBlankText(GetCheckConstraint())) CheckConstraint->Check(fix, callback);
  return true;
}

// ---------------------------------------------------------------- element

std::string TVELAttribute::WriteXMLBody() const {
  std::string out;
  AppendAttributeBody(out);
  return out;
}

void TVELAttribute::AppendXML(std::string& out, std::string_view tag) const {
  AppendElementOf(out, tag, &TVELAttribute::AppendAttributeBody);
}

// Most values are written only when they differ from what ReadXMLBody assumes for a missing
// element: 0 for flags, -1 for links and empty for texts. A new default must be changed in both
// places.
void TVELAttribute::AppendAttributeBody(std::string& out) const {
  AppendDatabaseBody(out);
  AppendValueToXML(out, "DOMAINID", IntToStr(DomainID));
  DataType->AppendXML(out, "DT");
  if (AutoNum) AppendValueToXML(out, "AUTONUM", "1");
  if (HasAutoNumberTrigger()) AppendValueToXML(out, "AUTONUMBERTRIGGER", "1");
  if (AutoNumberDefault) AppendValueToXML(out, "AUTONUMBERDEFAULT", "1");
  if (NullableKey) AppendValueToXML(out, "NULLABLEKEY", "1");
  // The stored link decides whether the element appears and the filtered one gives its content, so
  // a link that is not in effect is written as -1 and read back as none.
  if (SequenceID != -1) AppendValueToXML(out, "SEQID", IntToStr(GetSavedSequenceID()));
  if (TriggerID != -1) AppendValueToXML(out, "TRIGID", IntToStr(GetTriggerID()));
  if (const std::string& package = GetPackageName(); !package.empty()) {
    AppendValueToXML(out, "PKGNAME", package);
    AppendValueToXML(out, "PKGITEM", IntToStr(PackageItem));
  }
  if (!Collate.empty()) AppendValueToXML(out, "COLLATE", Collate);
  if (const std::string& options = GetAttributeOptions(); !options.empty())
    AppendValueToXML(out, "ATTROPT", options);
  // A constraint without a value is left out entirely, together with any name, template or options
  // it has.
  if (IsNotNull()) NotNullConstraint.AppendXML(out, "NNCON");
  if (!IsBlankText(CheckConstraint.Value())) CheckConstraint.AppendXML(out, "CCON");
  if (!IsBlankText(DefaultConstraint.Value())) DefaultConstraint.AppendXML(out, "DEFCON");
}

// Order matters here: the domain comes first, the column's own type and constraints are read over
// it, and the constraints are pointed at this attribute last.
bool TVELAttribute::ReadXMLBody(std::string_view text) {
  // The data type's and the column constraints' leaves are not the attribute's own.
  const TVELOwnLevelXML own(text, {"DT", "NNCON", "CCON", "DEFCON"});
  TVELLeafReader leaves(own);
  if (leaves.Text().empty())
    TVELDatabaseObject::ReadXMLBody(leaves.Text());
  else
    ReadDatabaseLeaves(leaves);
  // Applies the domain's type, check and default before the column's own elements are read. The
  // domain must already be in the model, or the link falls back to -1.
  SetDomainID(StrToInt(leaves.Raw("DOMAINID", "-1")));
  // Nested parts read views of this text, so the index over it serves them.
  long long dtAt = 0;
  // The method's result is the data type's alone; the other parts do not affect it.
  const bool result = DataType->ReadXMLBody(GetElementViewFromXML("DT", dtAt, text, ""));
  AutoNum = IsFlagText(leaves.Raw("AUTONUM", "0"));
  // The flags and links are assigned directly. Their setters would add a second trigger or replace
  // the default with the template while loading.
  AutoNumberTrigger = IsFlagText(leaves.Raw("AUTONUMBERTRIGGER", "0"));
  AutoNumberDefault = IsFlagText(leaves.Raw("AUTONUMBERDEFAULT", "0"));
  NullableKey = IsFlagText(leaves.Raw("NULLABLEKEY", "0"));
  SequenceID = StrToInt(leaves.Raw("SEQID", "-1"));
  TriggerID = StrToInt(leaves.Raw("TRIGID", "-1"));
  SetPackageName(leaves.Value("PKGNAME"));
  PackageItem = StrToInt(leaves.Raw("PKGITEM", "-1"));
  leaves.Into(Collate, "COLLATE");
  SetAttributeOptions(leaves.Value("ATTROPT"));
  struct TColumnConstraint {
    TVELColumnConstraint* constraint;
    std::string_view tag;
    TVELConstraintKind kind;
    int32_t id;
  };
  const TColumnConstraint columnConstraints[] = {
      {&NotNullConstraint, "NNCON", TVELConstraintKind::NotNull, 1},
      {&CheckConstraint, "CCON", TVELConstraintKind::Check, 3},
      {&DefaultConstraint, "DEFCON", TVELConstraintKind::Default, 2},
  };
  // Constraints made later from the compact form then get OriginalID 1, as belonging to a column
  // that was read.
  constraintsRead_ = true;
  for (const TColumnConstraint& c : columnConstraints) {
    // Each search starts again from the beginning, so the elements may stand in any order.
    long long at = 0;
    // The special fallback tells a missing element from an empty one, which still has to be read
    // into a constraint.
    const std::string_view element = GetElementViewFromXML(c.tag, at, text, kAbsentXMLElement);
    const bool absent = IsAbsentXMLElement(element);
    // An unmade constraint is what reading an absent element makes of one.
    if (absent && c.constraint->Made() == nullptr) continue;
    TVELConstraint* constraint = c.constraint->get();
    constraint->ReadXMLBody(absent ? std::string_view() : element);
    // Level and kind are set after reading, so nothing in the element can turn the column's
    // constraint into another sort.
    constraint->Level = TVELConstraintLevel::ColumnConstraint;
    constraint->Kind = c.kind;
    // An absent element empties the value; the constraint keeps its own identifier.
    if (absent) constraint->SetID(c.id);
  }
  // Reading may have filled the constraints' attribute lists from the text, so this points them
  // back at this attribute.
  SetID(ID);
  return result;
}
