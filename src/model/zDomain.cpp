#include "model/zDomain.h"

#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "model/zERDUtils.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

std::unique_ptr<TVELConstraint> MakeDomainConstraint(TVELObject* owner, TVELConstraintKind kind) {
  auto constraint = std::make_unique<TVELConstraint>(owner);
  constraint->Level = TVELConstraintLevel::ColumnConstraint;
  constraint->Kind = kind;
  return constraint;
}

const TVELNamedObjectsList* ModelOf(const TVELObject* object) {
  return dynamic_cast<const TVELNamedObjectsList*>(GetRootOwner(object));
}

}  // namespace

TVELDomain::TVELDomain(TVELObject* owner) : TVELDatabaseObject(owner) {
  ObjectType = TVELObjectType::Domain;
  DataType = NewDataType(this);
  DefaultCon = MakeDomainConstraint(this, TVELConstraintKind::Default);
  CheckCon = MakeDomainConstraint(this, TVELConstraintKind::Check);
}

bool TVELDomain::IsCreatedAsType() const {
  const TSLDatatypes* types = GetDataTypes();
  return types != nullptr && types->GetCreateAsType(DataType->DataType);
}

std::string TVELDomain::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "CheckConstraint")) return GetCheckConstraint();
  if (SameText(name, "DefaultValue")) return GetDefaultValue();
  if (SameText(name, "Collate")) return Collate;
  std::string value = TVELDatabaseObject::GetPropertyValue(name);
  if (value.empty()) value = DataType->GetPropertyValue(name);
  return value;
}

void TVELDomain::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "CheckConstraint"))
    SetCheckConstraint(value);
  else if (SameText(name, "DefaultValue"))
    SetDefaultValue(value);
  else if (SameText(name, "Collate"))
    Collate = std::string(value);
  else
    TVELDatabaseObject::SetPropertyValue(name, value);
  DataType->SetPropertyValue(name, value);
}

TVELPropertyState TVELDomain::GetPropertyState(std::string_view name) const {
  if (SameText(name, "Comment")) return TVELPropertyState::NotApplicable;
  if (SameText(name, "Collate")) {
    const TVELDatabaseSettings* s = GetDatabaseSettings();
    if (s == nullptr || !s->enablecolumncollate) return TVELPropertyState::NotApplicable;
    return TVELDatabaseObject::GetPropertyState(name);
  }
  const TVELPropertyState state = TVELDatabaseObject::GetPropertyState(name);
  if (state != TVELPropertyState::Editable) return state;
  if (SameText(name, "CheckConstraint") || SameText(name, "DefaultValue")) return state;
  return DataType->GetPropertyState(name);
}

void TVELDomain::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (!SameText(name, "ObjectName")) return;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  CheckName(value, "Domain name", false, false, nullptr, s ? s->maxdomainnamelength : -1, ModelOf(this));
}

void TVELDomain::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELDomain*>(source);
  if (src == nullptr || src == this) return;
  DataType->AssignFrom(src->DataType.get(), copyShapes);
  Collate = src->Collate;
  CheckCon->AssignFrom(src->CheckCon.get(), copyShapes);
  DefaultCon->AssignFrom(src->DefaultCon.get(), copyShapes);
}

bool TVELDomain::Check(bool fix, const TVELMessageEvent& callback) {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  if (s != nullptr && s->enabledomains)
    CheckName(GetName(), "Domain name", true, false, callback, s->maxdomainnamelength, nullptr);
  if (DataType->GetTypeGroup() == TTypeGroup::Binary && !GetDefaultValue().empty())
    ReportMessage(TVELMessageKind::Error,
                  Fmt("Binary data type \"%s\" does not allow a default value.", DataType->DataType), callback);
  DataType->Check(fix, callback);
  const TVELNamedObjectsList* model = ModelOf(this);
  if (model == nullptr || !IsDomainUsed(ID, *model))
    ReportMessage(TVELMessageKind::Warning, "Domain declared but never used.", callback);
  return true;
}

bool TVELDomain::CanDelete() const {
  if (const TVELNamedObjectsList* model = ModelOf(this); model != nullptr && IsDomainUsed(ID, *model))
    throw EVELError(
        Fmt("Unable to delete domain \"%s\" because one or more attributes use this domain.", GetName()));
  return TVELDatabaseObject::CanDelete();
}

std::string TVELDomain::WriteXMLBody() const {
  std::string out = TVELDatabaseObject::WriteXMLBody();
  out += DataType->ToXML("DT");
  if (!Collate.empty()) AppendValueToXML(out, "COLLATE", Collate);
  if (!IsBlankText(GetCheckConstraint())) out += CheckCon->ToXML("CCON");
  if (!IsBlankText(GetDefaultValue())) out += DefaultCon->ToXML("DEFCON");
  return out;
}

bool TVELDomain::ReadXMLBody(std::string_view text) {
  // The constraints carry leaves of the same tags (NAME, ID, DESC ...) that
  // must not be taken for the domain's own.
  const TVELOwnLevelXML own(text, {"DT", "CCON", "DEFCON"});
  bool result = TVELDatabaseObject::ReadXMLBody(own);
  if (result) result = DataType->ReadXMLBody(ReadRawLeafViewFromXML("DT", text));
  Collate = ReadLeafFromXML("COLLATE", own);
  // A missing element reads as an empty one; the kind is forced either way.
  CheckCon->ReadXMLBody(ReadRawLeafViewFromXML("CCON", text));
  CheckCon->Kind = TVELConstraintKind::Check;
  DefaultCon->ReadXMLBody(ReadRawLeafViewFromXML("DEFCON", text));
  DefaultCon->Kind = TVELConstraintKind::Default;
  return result;
}
