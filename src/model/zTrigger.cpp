/*
 * Ties a trigger to the entity that owns it and to the attribute that numbers itself through it.
 * Both links are looked up on each call, not stored: the entity comes from Owner, the attribute
 * from a search of the entity's attributes by trigger ID. The name checks, the sequence lookup and
 * the refusal to delete all rest on these two lookups.
 */
#include "model/zTrigger.h"

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

TVELTrigger::TVELTrigger(TVELObject* owner) : TVELCodeObject(owner) { ObjectType = TVELObjectType::Trigger; }

// Null when there is no owner or it is no entity, so callers test the result.
TVELEntity* TVELTrigger::GetEntity() const { return dynamic_cast<TVELEntity*>(Owner); }

TVELNamedObjectsList* TVELTrigger::GetOwnerList() const {
  TVELEntity* entity = GetEntity();
  return entity ? &entity->Triggers : TVELCodeObject::GetOwnerList();
}

TVELAttribute* TVELTrigger::FindAttribute() const {
  const TVELEntity* entity = GetEntity();
  if (entity == nullptr) return nullptr;
  for (TVELNamedObject* object : entity->Attributes)
    if (auto* attribute = dynamic_cast<TVELAttribute*>(object); attribute && attribute->GetTriggerID() == ID)
      return attribute;
  // Reached when no attribute refers to this ID, which is the usual case for a trigger not used
  // for autonumbering.
  return nullptr;
}

TVELDatabaseObject* TVELTrigger::FindSequence() const {
  const TVELAttribute* attribute = FindAttribute();
  return attribute ? attribute->GetSequence() : nullptr;
}

void TVELTrigger::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (!SameText(name, "ObjectName")) return;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const TVELEntity* entity = GetEntity();
  // Same limits as in Check, so keep the two calls alike; -1 stands in for the length when there
  // are no database settings.
  CheckName(value, "Trigger name", false, false, nullptr, s ? s->maxtriggernamelength : -1,
            entity ? &entity->Triggers : nullptr);
}

void TVELTrigger::GetListColumns(TStringList& columns) const {
  columns.clear();
  columns.push_back(GetName());
}

bool TVELTrigger::Check(bool, const TVELMessageEvent& callback) {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const TVELEntity* entity = GetEntity();
  CheckName(GetName(), "Trigger name", false, false, callback, s ? s->maxtriggernamelength : -1,
            entity ? &entity->Triggers : nullptr);
  if (IsBlankText(GetCode())) ReportMessage(TVELMessageKind::Error, "Trigger contains no code.", callback);
  // True even after an Error was reported: findings go out through the callback, and the unnamed
  // fix flag changes nothing here.
  return true;
}

bool TVELTrigger::CanDelete() const {
  // Throws instead of returning false, so callers must expect an exception.
  if (FindAttribute() != nullptr)
    throw EVELError(Fmt(
        "Unable to delete trigger \"%s\" because one or more attributes are associated with this trigger.",
        GetName()));
  return TVELCodeObject::CanDelete();
}
