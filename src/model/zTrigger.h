#pragma once
// A trigger of an entity: a code object in the entity's trigger list. An
// autonumber attribute may own one through its autonumber switch.
#include <string>
#include <string_view>

#include "model/zDatabaseObject.h"

class TVELAttribute;
class TVELEntity;

class TVELTrigger : public TVELCodeObject {
public:
  explicit TVELTrigger(TVELObject* owner);
  std::string ClassName() const override { return "TVELTrigger"; }

  TVELEntity* GetEntity() const;
  // The first attribute whose effective autonumber trigger is this one.
  TVELAttribute* FindAttribute() const;
  // The effective sequence of that attribute; the autonumber trigger's code
  // is filled with it.
  TVELDatabaseObject* FindSequence() const;

  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  void GetListColumns(TStringList& columns) const override;
  bool Check(bool fix, const TVELMessageEvent& callback) override;
  // Refuses while an attribute numbers itself through this trigger.
  bool CanDelete() const override;

protected:
  TVELNamedObjectsList* GetOwnerList() const override;
};
