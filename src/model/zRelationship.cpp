/*
 * Links a parent entity to a child entity through pairs of attribute ids, and owns the foreign-key
 * constraint that goes with the link. Pairs hold ids, not pointers, so each lookup first resolves
 * the two ends to entities and then searches their attributes, and an id that finds nothing is
 * passed over. Names, column texts and checks are all built on those lookups. Check compares the
 * relationship with its attributes and the target's settings, and also resets referential actions
 * the target does not support. The XML methods write the relationship's own leaves first, then the
 * constraint and the pairs as nested elements, which reading has to keep apart.
 */
#include "model/zRelationship.h"

#include <typeinfo>

#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zNameTemplates.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

// Names are separated by a bare comma with no space, so two attributes give "A,B"; an empty list
// gives an empty text.
std::string JoinNames(const std::vector<TVELAttribute*>& attributes, bool quoted) {
  std::string out;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (i > 0) out += ",";
    out += quoted ? attributes[i]->GetQuotedQualifiedName() : attributes[i]->GetName();
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- TVELPair

void TVELPair::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELPair*>(source);
  // A source that is no pair still passes through the base class's copying, but both ids stay as
  // they were.
  if (src == nullptr || src == this) return;
  KeyID = src->KeyID;
  ForeignKeyID = src->ForeignKeyID;
}

// The requested tag is ignored: the element is PAIR in every case, which is the name ReadPairs
// searches for.
std::string TVELPair::ToXML(std::string_view) const { return WrapInXMLTag("PAIR", WriteXMLBody()); }

std::string TVELPair::WriteXMLBody() const {
  std::string out = TVELDatabaseObject::WriteXMLBody();
  AppendValueToXML(out, "KEYID", IntToStr(KeyID));
  AppendValueToXML(out, "FOREIGNKEYID", IntToStr(ForeignKeyID));
  return out;
}

void TVELPair::AppendXML(std::string& out, std::string_view tag) const {
  // The direct path below bypasses the virtual ToXML and WriteXMLBody, so it serves exact TVELPair
  // objects only; a derived class goes through ToXML so that its overrides take effect. The leaves
  // below must stay the same, and in the same order, as those of WriteXMLBody.
  if (typeid(*this) != typeid(TVELPair)) {
    out += ToXML(tag);
    return;
  }
  AppendXMLStartTag(out, "PAIR");
  AppendDatabaseBody(out);
  AppendValueToXML(out, "KEYID", IntToStr(KeyID));
  AppendValueToXML(out, "FOREIGNKEYID", IntToStr(ForeignKeyID));
  AppendXMLEndTag(out, "PAIR");
}

bool TVELPair::ReadXMLBody(std::string_view text) {
  if (!TVELDatabaseObject::ReadXMLBody(text)) return false;
  // Both numbers are parsed into locals first, so if either is missing or malformed neither id
  // changes. The false result makes ReadPairs drop the pair.
  int32_t key = 0, foreignKey = 0;
  if (!TryStrToInt(ReadLeafFromXML("KEYID", text), key) || !TryStrToInt(ReadLeafFromXML("FOREIGNKEYID", text), foreignKey)) return false;
  KeyID = key;
  ForeignKeyID = foreignKey;
  return true;
}

// ---------------------------------------------------------------- names of actions

TVELReferentialAction ReferentialActionFromText(std::string_view text) {
  // The comparison is exact, including case. Text that matches no action gives None, so a caller
  // cannot tell an unknown name from None itself.
  for (int i = 0; i < kReferentialActionCount; ++i) {
    const auto action = static_cast<TVELReferentialAction>(i);
    if (ReferentialActionName(action) == text) return action;
  }
  return TVELReferentialAction::None;
}

void AddReferentialActionNames(const TVELReferentialActions& actions, TStringList& names) {
  // Names are appended in the order of the enumeration, whatever order the set was filled in, and
  // entries already in the list stay.
  for (int i = 0; i < kReferentialActionCount; ++i) {
    const auto action = static_cast<TVELReferentialAction>(i);
    if (actions.Contains(action)) names.push_back(ReferentialActionName(action));
  }
}

// ---------------------------------------------------------------- TVELRelationship

TVELRelationship::TVELRelationship(TVELObject* owner)
    : TVELConnection(owner), FKConstraint(std::make_unique<TVELConstraint>(this)) {
  // The constraint lives as long as the relationship and is a table-level foreign key. ReadXMLBody
  // sets the same kind and level again after loading.
  FKConstraint->SetID(1);
  FKConstraint->Level = TVELConstraintLevel::TableConstraint;
  FKConstraint->Kind = TVELConstraintKind::ForeignKey;
  UseNameTemplate = true;
  ObjectType = TVELObjectType::Relationship;
}

TVELRelationship::~TVELRelationship() = default;

TVELEntity* TVELRelationship::ResolveEntity(const TVELNamedObject* end) const {
  if (end == nullptr) return nullptr;
  // An end is either an entity itself or another object that stands for one by holding its id in
  // AOID. A negative AOID refers to nothing. Otherwise the entity is looked up in the list that
  // owns this relationship, so without such an owner only ends that are entities can be resolved.
  if (auto* entity = dynamic_cast<TVELEntity*>(const_cast<TVELNamedObject*>(end))) return entity;
  if (end->AOID < 0) return nullptr;
  const auto* list = dynamic_cast<const TVELNamedObjectsList*>(Owner);
  return list ? dynamic_cast<TVELEntity*>(list->FindByID(end->AOID)) : nullptr;
}

TVELEntity* TVELRelationship::GetParentEntity() const { return ResolveEntity(GetParentObject()); }

TVELEntity* TVELRelationship::GetChildEntity() const { return ResolveEntity(GetChildObject()); }

TVELAttribute* TVELRelationship::GetParentAttribute(int32_t id) const {
  const TVELEntity* entity = GetParentEntity();
  return entity ? dynamic_cast<TVELAttribute*>(entity->Attributes.FindByID(id)) : nullptr;
}

TVELAttribute* TVELRelationship::GetChildAttribute(int32_t id) const {
  const TVELEntity* entity = GetChildEntity();
  return entity ? dynamic_cast<TVELAttribute*>(entity->Attributes.FindByID(id)) : nullptr;
}

void TVELRelationship::GetKeyAttributes(std::vector<TVELAttribute*>& result) const {
  // Results are appended in pair order without clearing the vector. A pair whose attribute is not
  // found is skipped, so the result can be shorter than PairCount, and its positions need not
  // match those of GetFKAttributes.
  const TVELEntity* parent = GetParentEntity();
  if (parent == nullptr) return;
  for (int i = 0; i < PairCount(); ++i)
    if (auto* attribute = dynamic_cast<TVELAttribute*>(parent->Attributes.FindByID(GetPair(i)->KeyID)))
      result.push_back(attribute);
}

void TVELRelationship::GetFKAttributes(std::vector<TVELAttribute*>& result) const {
  const TVELEntity* child = GetChildEntity();
  if (child == nullptr) return;
  for (int i = 0; i < PairCount(); ++i)
    if (auto* attribute = dynamic_cast<TVELAttribute*>(child->Attributes.FindByID(GetPair(i)->ForeignKeyID)))
      result.push_back(attribute);
}

std::string TVELRelationship::GetParentColumnsText(bool quoted) const {
  std::vector<TVELAttribute*> attributes;
  GetKeyAttributes(attributes);
  return JoinNames(attributes, quoted);
}

bool TVELRelationship::RefersToParentKeyUnnamed() const {
  if (ExtraProps.GetValue("ep_parentcolumnsunnamed") != "1") return false;
  const TVELEntity* parent = GetParentEntity();
  if (parent == nullptr) return false;
  std::vector<TVELAttribute*> keys, primary;
  GetKeyAttributes(keys);
  parent->GetPKAttributesInKeyOrder(primary);
  // The vectors must hold the same attributes in the same order. The count is compared as well
  // because GetKeyAttributes skips unresolved pairs: with three pairs, one of them unresolved, and
  // a primary key of two columns, the vectors could be equal although the relationship has a pair
  // too many.
  return !primary.empty() && keys == primary && static_cast<int>(keys.size()) == PairCount();
}

std::string TVELRelationship::GetChildColumnsText() const {
  std::vector<TVELAttribute*> attributes;
  GetFKAttributes(attributes);
  return JoinNames(attributes, false);
}

TVELPair* TVELRelationship::FindPairByKeyID(int32_t keyID) const {
  // Returns the first match in pair order; a later pair with the same key id is not reached.
  for (int i = 0; i < PairCount(); ++i)
    if (GetPair(i)->KeyID == keyID) return GetPair(i);
  return nullptr;
}

TVELPair* TVELRelationship::AddPair(int32_t keyID, int32_t foreignKeyID) {
  auto pair = std::make_unique<TVELPair>(this);
  pair->KeyID = keyID;
  pair->ForeignKeyID = foreignKeyID;
  // Add takes over ownership, so the returned pointer is borrowed from the Pairs list. DoChange
  // runs only after the pair is in the list and its ids are set.
  TVELPair* added = Pairs.Add(std::move(pair));
  DoChange();
  return added;
}

void TVELRelationship::ReadPairs(std::string_view text) {
  // Reading replaces the pairs rather than adding to them, so pointers to the old pairs are
  // invalid after this call.
  Pairs.FreeAll();
  long long position = 0;
  std::string_view element;
  while (GetNextElementFromXML("PAIR", position, text, element)) {
    auto pair = std::make_unique<TVELPair>(this);
    bool read = false;
    // A pair that raises EVELError is treated like one that returns false: it is dropped and
    // reading goes on with the next element, so one bad pair does not cost the others.
    try {
      read = pair->ReadXMLBody(element);
    } catch (const EVELError&) {
      read = false;
    }
    if (read) Pairs.Add(std::move(pair));
  }
}

std::string TVELRelationship::GetTemplatedName() const {
  return TVELNameTemplate::ExpandRelationship(*this, NameTemplate, true);
}

bool TVELRelationship::NameFollowsItsEnds() const {
  if (!UseNameTemplate) return false;
  // The placeholders filled from the ends' own names, the counter among the
  // child's connections, and the relationship's own names (empty here).
  static constexpr std::string_view kFromEnds[] = {
      "parent",           "child",           "parenttablename",   "childtablename",
      "parentnonquotedsimpletablename",      "childnonquotedsimpletablename",
      "counter",          "relname",         "relationshipname",  "quotedqualifiedrelname",
      "nonquotedqualifiedrelname",           "quotedsimplerelname", "nonquotedsimplerelname"};
  // Every "%" pairs with the next; each pair must enclose one of those.
  std::string_view rest = NameTemplate;
  // Take "%parent%_%child%_fk": the first pass finds "parent" between positions 0 and 7 and leaves
  // "_%child%_fk", the second finds "child" and leaves "_fk", and with no "%" left the loop ends.
  // "%parent%%" fails, since its last "%" has no partner. A template without placeholders passes.
  for (std::size_t open = rest.find('%'); open != std::string_view::npos; open = rest.find('%')) {
    const std::size_t close = rest.find('%', open + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view placeholder = rest.substr(open + 1, close - open - 1);
    bool known = false;
    for (std::string_view name : kFromEnds) known = known || SameText(placeholder, name);
    if (!known) return false;
    rest.remove_prefix(close + 1);
  }
  // The ends are entities themselves (not objects standing for one), and a
  // name inserted with a "%" of its own could form a placeholder that reads
  // something else.
  for (const TVELNamedObject* end : {GetParentObject(), GetChildObject()})
    if (end != nullptr && (dynamic_cast<const TVELEntity*>(end) == nullptr ||
                           end->GetName().find('%') != std::string::npos))
      return false;
  return true;
}

std::string TVELRelationship::GetPropertyValue(std::string_view name) const {
  // An end that cannot be resolved shows as an empty name instead of failing, so
  // "parentwithcolumns" can come out as " ()".
  auto entityName = [](const TVELEntity* entity) { return entity ? entity->GetName() : std::string(); };
  if (SameText(name, "FKConstraintName")) return FKConstraint->GetName();
  if (SameText(name, "NameTemplate")) return NameTemplate;
  if (SameText(name, "Parent")) return entityName(GetParentEntity());
  if (SameText(name, "Child")) return entityName(GetChildEntity());
  if (SameText(name, "ParentColumns")) return GetParentColumnsText(false);
  if (SameText(name, "ChildColumns")) return GetChildColumnsText();
  if (SameText(name, "Cardinality")) return CardinalityName(Cardinality);
  if (SameText(name, "RelationshipType")) return RelationshipTypeName(RelationshipType);
  if (SameText(name, "parentwithcolumns"))
    return entityName(GetParentEntity()) + " (" + GetParentColumnsText(false) + ")";
  if (SameText(name, "childwithcolumns")) return entityName(GetChildEntity()) + " (" + GetChildColumnsText() + ")";
  if (SameText(name, "updaterule")) return ReferentialActionName(UpdateRule);
  if (SameText(name, "deleterule")) return ReferentialActionName(DeleteRule);
  return TVELConnection::GetPropertyValue(name);
}

void TVELRelationship::SetPropertyValue(std::string_view name, std::string_view value) {
  // These values are derived from other members or have no setter here. Writes to them are
  // silently ignored and never reach the base class.
  static constexpr std::string_view kReadOnly[] = {
      "FKConstraintName", "Parent",           "Child",      "ParentColumns", "ChildColumns",
      "Cardinality",      "RelationshipType", "parentwithcolumns", "childwithcolumns", "updaterule",
      "deleterule"};
  if (SameText(name, "NameTemplate")) {
    SetNameTemplate(value);
    return;
  }
  for (std::string_view readOnly : kReadOnly)
    if (SameText(name, readOnly)) return;
  TVELConnection::SetPropertyValue(name, value);
}

void TVELRelationship::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELConnection::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELRelationship*>(source);
  if (src == nullptr || src == this) return;
  FKAttributeDeleted = src->FKAttributeDeleted;
  RelationshipType = src->RelationshipType;
  Cardinality = src->Cardinality;
  ParentPhrase = src->ParentPhrase;
  ChildPhrase = src->ChildPhrase;
  MandatoryParent = src->MandatoryParent;
  UpdateRule = src->UpdateRule;
  DeleteRule = src->DeleteRule;
  // Pairs are cloned with this relationship as their owner, because each relationship frees its
  // own. The ids are copied unchanged, so they resolve against the ends of this relationship, not
  // those of the source.
  for (int i = 0; i < src->PairCount(); ++i) {
    auto pair = std::make_unique<TVELPair>(this);
    pair->AssignFrom(src->GetPair(i), copyShapes);
    Pairs.Add(std::move(pair));
  }
  // The values are copied into the existing constraint object, so FKConstraint keeps its address
  // and its owner.
  FKConstraint->AssignFrom(src->FKConstraint.get(), copyShapes);
}

bool TVELRelationship::Check(bool fix, const TVELMessageEvent& callback) {
  CheckName(GetName(), "Relationship name", true, false, callback, -1, nullptr);
  // The ends are tested before anything else, and each failure ends the check, because the steps
  // below use parent without a null test and need both entities to find attributes. An end object
  // may exist and still not lead to an entity, hence the two rounds of tests.
  if (GetParentObject() == nullptr) {
    ReportMessage(TVELMessageKind::Error,
                  Fmt("Unable to find parent object with id \"%d\". Connection removed.", int32_t{ParentObjectID}), callback);
    return true;
  }
  if (GetChildObject() == nullptr) {
    ReportMessage(TVELMessageKind::Error,
                  Fmt("Unable to find child object with id \"%d\". Connection removed.", int32_t{ChildObjectID}), callback);
    return true;
  }
  const TVELEntity* parent = GetParentEntity();
  if (parent == nullptr) {
    ReportMessage(TVELMessageKind::Error, "Unable to find parent entity. Relationship removed.", callback);
    return true;
  }
  if (GetChildEntity() == nullptr) {
    ReportMessage(TVELMessageKind::Error, "Unable to find child entity. Relationship removed.", callback);
    return true;
  }
  if (PairCount() == 0) ReportMessage(TVELMessageKind::Warning, "Relationship has no linked attributes.", callback);

  // Foreign-key ids that find no attribute are absent from this list, so the nullability and
  // default checks pass over them.
  std::vector<TVELAttribute*> fkAttributes;
  GetFKAttributes(fkAttributes);
  if (MandatoryParent)
    for (TVELAttribute* attribute : fkAttributes)
      if (!attribute->IsNotNull())
        ReportMessage(TVELMessageKind::Warning,
                      Fmt("Relationship has a cardinality of exactly one, yet foreign key \"%s\" allows null values.",
                          attribute->GetName()),
                      callback);

  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  const bool refInt = settings != nullptr && settings->enablerefint;
  // These two checks come before unsupported rules are reset further down, so they judge the rule
  // as it was set. A "set null" rule that the target lacks, on a required foreign key, therefore
  // gives both errors.
  if (refInt && DeleteRule == TVELReferentialAction::SetDefault)
    for (TVELAttribute* attribute : fkAttributes)
      if (IsBlankText(attribute->GetDefaultValue()))
        ReportMessage(TVELMessageKind::Error,
                      Fmt("Delete rule is \"set default\" but foreign key \"%s\" has no default specified.",
                          attribute->GetName()),
                      callback);
  if (refInt && DeleteRule == TVELReferentialAction::SetNull)
    for (TVELAttribute* attribute : fkAttributes)
      if (attribute->IsNotNull())
        ReportMessage(TVELMessageKind::Error,
                      Fmt("Delete rule is \"set null\" but foreign key \"%s\" is required (not null).",
                          attribute->GetName()),
                      callback);

  for (int i = 0; i < PairCount(); ++i) {
    const TVELAttribute* key = GetParentAttribute(GetPair(i)->KeyID);
    const TVELAttribute* foreignKey = GetChildAttribute(GetPair(i)->ForeignKeyID);
    if (key == nullptr || foreignKey == nullptr) continue;
    const TTypeGroup keyGroup = key->GetDataType()->GetTypeGroup();
    // An autonumber key is left out of the comparison, so a child column of another type group,
    // such as a plain integer, gives no warning.
    if (keyGroup == TTypeGroup::Autonumber) continue;
    if (keyGroup != foreignKey->GetDataType()->GetTypeGroup()) {
      ReportMessage(TVELMessageKind::Warning,
                    Fmt("Child attribute \"%s\" data type not consistent with parent attribute \"%s\" data type.",
                        foreignKey->GetName(), key->GetName()),
                    callback);
      continue;
    }
    // Lengths such as MAX are no numbers: they take no part in the comparison.
    const std::string& keyLength = key->GetDataType()->Length;
    const std::string& fkLength = foreignKey->GetDataType()->Length;
    int32_t keyValue = 0, fkValue = 0;
    // A length of "0" takes no part either. A key of "50" with a foreign key of "30" gives the
    // warning; "50" with "80", or "50" with "MAX", does not.
    if (keyLength != "0" && fkLength != "0" && TryStrToInt(keyLength, keyValue) && TryStrToInt(fkLength, fkValue) &&
        fkValue < keyValue)
      ReportMessage(TVELMessageKind::Warning,
                    Fmt("Child attribute \"%s\" data type length is lower than parent attribute \"%s\" data type "
                        "length.",
                        foreignKey->GetName(), key->GetName()),
                    callback);
  }

  if (refInt) {
    // The rule is replaced by None whatever the value of fix, so Check can change the relationship
    // even when no fixing was asked for.
    if (!settings->RefIntOnUpdate.Contains(UpdateRule)) {
      ReportMessage(TVELMessageKind::Error, "Update rule action not supported. Set to default.", callback);
      UpdateRule = TVELReferentialAction::None;
    }
    if (!settings->RefIntOnDelete.Contains(DeleteRule)) {
      ReportMessage(TVELMessageKind::Error, "Delete rule action not supported. Set to default.", callback);
      DeleteRule = TVELReferentialAction::None;
    }
  } else {
    // Each rule is tested separately, so a relationship with both an update and a delete rule gets
    // this message twice.
    static const std::string kRemoved =
        "Referential integrity is not supported by the target DBMS. Update/delete rule will be removed.";
    if (UpdateRule != TVELReferentialAction::None) {
      UpdateRule = TVELReferentialAction::None;
      ReportMessage(TVELMessageKind::Warning, kRemoved, callback);
    }
    if (DeleteRule != TVELReferentialAction::None) {
      DeleteRule = TVELReferentialAction::None;
      ReportMessage(TVELMessageKind::Warning, kRemoved, callback);
    }
  }

  // Done before the constraint's own check below, which then sees the cleared template.
  if (settings != nullptr && !settings->enablefkconstraintnames) FKConstraint->NameTemplate.clear();

  if (settings != nullptr && settings->fkonlytopk) {
    std::vector<TVELAttribute*> keyAttributes;
    parent->GetPKAttributes(keyAttributes);
    bool same = static_cast<int>(keyAttributes.size()) == PairCount();
    // Order counts as well as content: with primary key ids 1 and 2, pairs keyed 1, 2 pass, while
    // 2, 1 or a single pair keyed 1 is reported. The size comparison comes first and keeps the
    // index within keyAttributes.
    for (int i = 0; same && i < PairCount(); ++i) same = GetPair(i)->KeyID == keyAttributes[i]->ID;
    if (!same)
      ReportMessage(TVELMessageKind::Error,
                    "The parent attributes of a relationship do not correspond to the primary key of the parent.",
                    callback);
  }

  FKConstraint->Check(fix, callback);
  return true;
}

std::string TVELRelationship::WriteXMLBody() const {
  // AppendXML builds on the same AppendRelationshipBody, so a leaf added there shows up in both
  // forms.
  std::string out;
  AppendRelationshipBody(out);
  return out;
}

void TVELRelationship::AppendXML(std::string& out, std::string_view tag) const {
  AppendElementOf(out, tag, &TVELRelationship::AppendRelationshipBody);
}

void TVELRelationship::AppendRelationshipBody(std::string& out) const {
  out += TVELConnection::WriteXMLBody();
  // Enumerations are stored as their numbers, so reordering or inserting values changes what
  // existing files mean. ReadXMLBody casts the same numbers back.
  AppendValueToXML(out, "CARDINALITY", IntToStr(static_cast<int>(Cardinality)));
  AppendValueToXML(out, "RELTYPE", IntToStr(static_cast<int>(RelationshipType)));
  AppendValueToXML(out, "MANDATORYPARENT", MandatoryParent ? "1" : "0");
  if (!ParentPhrase.empty()) AppendValueToXML(out, "PARENTPHRASE", ParentPhrase);
  if (!ChildPhrase.empty()) AppendValueToXML(out, "CHILDPHRASE", ChildPhrase);
  AppendValueToXML(out, "UPDATERULE", IntToStr(static_cast<int>(UpdateRule)));
  AppendValueToXML(out, "DELETERULE", IntToStr(static_cast<int>(DeleteRule)));
  FKConstraint->AppendXML(out, "CONSTRAINT");
  // The PAIRS element is written even when there are no pairs.
  AppendXMLStartTag(out, "PAIRS");
  for (int i = 0; i < PairCount(); ++i) GetPair(i)->AppendXML(out, "PAIR");
  AppendXMLEndTag(out, "PAIRS");
}

bool TVELRelationship::ReadXMLBody(std::string_view text) {
  // The constraint and the pairs carry leaves of the same tags (NAME, ID,
  // labels ...): the relationship's own are read from what remains without them.
  const TVELOwnLevelXML own(text, {"CONSTRAINT", "PAIRS"});
  const bool result = TVELConnection::ReadXMLBody(own);
  Cardinality = static_cast<TVELCardinality>(ReadIntLeafFromXML("CARDINALITY", own, "0"));
  RelationshipType = static_cast<TVELRelationshipType>(ReadIntLeafFromXML("RELTYPE", own, "0"));
  // A flag holds no entity: it is judged as written.
  const std::string_view mandatory = ReadRawLeafViewFromXML("MANDATORYPARENT", own, "0");
  MandatoryParent = mandatory == "1" || SameText(mandatory, "YES");
  ReadLeafInto(ParentPhrase, "PARENTPHRASE", own);
  ReadLeafInto(ChildPhrase, "CHILDPHRASE", own);
  UpdateRule = static_cast<TVELReferentialAction>(ReadIntLeafFromXML("UPDATERULE", own, "0"));
  DeleteRule = static_cast<TVELReferentialAction>(ReadIntLeafFromXML("DELETERULE", own, "0"));
  // The constraint and the pairs are taken from the full text, since the reduced form used above
  // no longer holds them.
  FKConstraint->ReadXMLBody(ReadRawLeafViewFromXML("CONSTRAINT", text));
  // The element just read may have carried another kind or level, so both are set again
  // afterwards; the other order would let the file override them.
  FKConstraint->Kind = TVELConstraintKind::ForeignKey;
  FKConstraint->Level = TVELConstraintLevel::TableConstraint;
  ReadPairs(ReadRawLeafViewFromXML("PAIRS", text));
  // Only the base class's read decides the result; dropped pairs or a constraint that could not be
  // read do not turn it false.
  return result;
}
