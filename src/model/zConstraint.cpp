#include "model/zConstraint.h"

#include <algorithm>
#include <array>

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zXMLUtils.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

const std::array<std::string, 7> kKindNames = {"Unknown",     "Check",    "Unique", "Primary Key",
                                               "Foreign Key", "Not Null", "Default"};
const std::array<std::string, 3> kLevelNames = {"Unknown", "Column Constraint", "Table Constraint"};

std::string Leaf(std::string_view tag, std::string_view text, std::string_view def = "") {
  long long position = 0;
  return GetValueFromXML(tag, position, text, def);
}

std::string RawLeaf(std::string_view tag, std::string_view text, std::string_view def = "") {
  long long position = 0;
  return GetElementFromXML(tag, position, text, def);
}

bool InList(const TStringList& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

const std::string& ConstraintKindName(TVELConstraintKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return kKindNames[i < kKindNames.size() ? i : 0];
}

const std::string& ConstraintLevelName(TVELConstraintLevel level) {
  const auto i = static_cast<std::size_t>(level);
  return kLevelNames[i < kLevelNames.size() ? i : 0];
}

TVELConstraint::TVELConstraint(TVELObject* owner) : TVELDatabaseObject(owner) {
  UseNameTemplate = true;
  ObjectType = TVELObjectType::Constraint;
}

TVELEntity* TVELConstraint::GetEntity() const {
  if (auto* entity = dynamic_cast<TVELEntity*>(Owner)) return entity;
  if (auto* attribute = dynamic_cast<TVELAttribute*>(Owner)) return dynamic_cast<TVELEntity*>(attribute->Owner);
  return nullptr;
}

TVELAttributeIDs& TVELConstraint::GetAttributeIDs() {
  AttributeIDs.Entity = GetEntity();
  return AttributeIDs;
}

bool TVELConstraint::IsNameSupported() const {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  if (s == nullptr) return false;
  switch (Kind) {
    case TVELConstraintKind::Check:
      return Level == TVELConstraintLevel::TableConstraint ? s->enablechecktableconstraintnames
                                                           : s->enablecheckcolumnconstraintnames;
    case TVELConstraintKind::Unique: return s->enableuniqueconstraintnames;
    case TVELConstraintKind::PrimaryKey: return s->enablepkconstraintnames;
    case TVELConstraintKind::ForeignKey: return s->enablefkconstraintnames;
    case TVELConstraintKind::NotNull: return s->enablenotnullconstraintnames;
    case TVELConstraintKind::Default: return s->enabledefaultconstraintnames;
    default: return false;
  }
}

std::string TVELConstraint::GetName() const { return IsNameSupported() ? TVELDatabaseObject::GetName() : ""; }

bool TVELConstraint::IsDefined() const {
  switch (Kind) {
    case TVELConstraintKind::Check: return Level == TVELConstraintLevel::TableConstraint || !Value.empty();
    case TVELConstraintKind::Unique: return true;
    case TVELConstraintKind::PrimaryKey:
    case TVELConstraintKind::ForeignKey: return AttributeIDs.Count() > 0;
    case TVELConstraintKind::NotNull: return Value == "1";
    case TVELConstraintKind::Default: return !Value.empty();
    default: return false;
  }
}

void TVELConstraint::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELConstraint*>(source);
  if (src == nullptr || src == this) return;
  AttributeIDs.Clear();
  for (const std::string& item : src->AttributeIDs.Items()) AttributeIDs.Add(item);
  Level = src->Level;
  Kind = src->Kind;
  Value = src->Value;
  Options = src->Options;
  PKClustering = src->PKClustering;
}

bool TVELConstraint::Check(bool, const TVELMessageEvent& callback) {
  if (!IsDefined()) return true;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const std::string name = GetName();
  if (!name.empty() && GetEntity() != nullptr)
    CheckName(name, "Constraint name", true, true, callback, s ? s->maxconstraintnamelength : -1, nullptr);
  if (Level == TVELConstraintLevel::TableConstraint) {
    if (Kind != TVELConstraintKind::ForeignKey && AttributeIDs.Count() == 0)
      ReportMessage(TVELMessageKind::Error, Fmt("%s constraint not linked to an attribute.", ConstraintKindName(Kind)),
                    callback);
    if (Kind == TVELConstraintKind::Check && Value.empty())
      ReportMessage(TVELMessageKind::Error, Fmt("%s constraint has no check.", "Check"), callback);
  }
  if (s == nullptr) return true;
  if (Kind == TVELConstraintKind::PrimaryKey && !InList(s->PKClusteringCodes, PKClustering)) PKClustering.clear();
  bool optionsAllowed = true;
  switch (Kind) {
    case TVELConstraintKind::ForeignKey: optionsAllowed = s->enablefkconstraintoptions; break;
    case TVELConstraintKind::PrimaryKey: optionsAllowed = s->enablepkconstraintoptions; break;
    case TVELConstraintKind::Unique: optionsAllowed = s->enableuniqueconstraintoptions; break;
    case TVELConstraintKind::NotNull: optionsAllowed = s->enablenotnullconstraintoptions; break;
    case TVELConstraintKind::Check:
      optionsAllowed = Level == TVELConstraintLevel::ColumnConstraint ? s->enablecheckcolumnconstraintoptions
                                                                      : s->enablechecktableconstraintoptions;
      break;
    case TVELConstraintKind::Default: optionsAllowed = s->enabledefaultconstraintoptions; break;
    default: break;
  }
  if (!optionsAllowed) Options.clear();
  return true;
}

std::string TVELConstraint::WriteXMLBody() const {
  std::string out = TVELDatabaseObject::WriteXMLBody();
  if (!Value.empty()) out += ValueToXML("VALUE", Value);
  out += ValueToXML("CONLEVEL", IntToStr(static_cast<int>(Level)));
  out += ValueToXML("CONTYPE", IntToStr(static_cast<int>(Kind)));
  if (!Options.empty()) out += ValueToXML("CONOPT", Options);
  if (!PKClustering.empty()) out += ValueToXML("PKCONCLUSTERING", PKClustering);
  out += AttributeIDs.SaveToXML();
  return out;
}

bool TVELConstraint::ReadXMLBody(std::string_view text) {
  const bool result = TVELDatabaseObject::ReadXMLBody(text);
  Value = Leaf("VALUE", text);
  Level = static_cast<TVELConstraintLevel>(StrToInt(RawLeaf("CONLEVEL", text, "0")));
  Kind = static_cast<TVELConstraintKind>(StrToInt(RawLeaf("CONTYPE", text, "0")));
  Options = Leaf("CONOPT", text);
  PKClustering = Leaf("PKCONCLUSTERING", text);
  AttributeIDs.LoadFromXML(RawLeaf("ATTRIBUTEIDS", text));
  return result;
}

// ---------------------------------------------------------------- TVELConstraintsList

bool TVELConstraintsList::IsNameUnique(std::string_view name, const TVELNamedObject* except) const {
  return name.empty() || TVELDatabaseObjectsList::IsNameUnique(name, except);
}

TVELNamedObject* TVELConstraintsList::FindMatching(const TVELNamedObject* object) const {
  const auto* wanted = dynamic_cast<const TVELConstraint*>(object);
  if (wanted == nullptr) return nullptr;
  const auto* wantedOwner = dynamic_cast<const TVELNamedObject*>(wanted->Owner);
  for (TVELNamedObject* candidate : *this) {
    const auto* c = dynamic_cast<const TVELConstraint*>(candidate);
    if (c == nullptr) continue;
    const auto* owner = dynamic_cast<const TVELNamedObject*>(c->Owner);
    if (owner == nullptr || wantedOwner == nullptr || owner->ID != wantedOwner->ID) continue;
    if (c->Kind != wanted->Kind || c->Level != wanted->Level) continue;
    if (c->Level == TVELConstraintLevel::ColumnConstraint) {
      const std::string a = c->AttributeIDs.Count() > 0 ? c->AttributeIDs.Get(0) : std::string();
      const std::string b = wanted->AttributeIDs.Count() > 0 ? wanted->AttributeIDs.Get(0) : std::string();
      if (a == b) return candidate;
    } else if (c->ID == wanted->ID) {
      return candidate;
    }
  }
  return nullptr;
}
