#pragma once
// Switches off the deletion of foreign-key attributes with their
// relationship, in the application's settings and in the model's own, and
// puts both back when it goes, however the scope ends: a merge or an undo
// deletes relationships whose child keeps what it recorded of its attributes.
// It raises while a project is read on several threads, whose readers look
// at both values.
#include <optional>

#include "model/zDataDictionary.h"
#include "utils/zAppContext.h"

class TPropagationSwitch {
public:
  explicit TPropagationSwitch(TVELDataDictionary& model) : model_(model) {
    AppContext().CheckWritable();
    applicationValue_ = AppContext().Relationships.FKPropagateOnDelete;
    AppContext().Relationships.FKPropagateOnDelete = false;
    if (model_.RelationshipPolicy) {
      modelValue_ = model_.RelationshipPolicy->FKPropagateOnDelete;
      model_.RelationshipPolicy->FKPropagateOnDelete = false;
    }
  }
  ~TPropagationSwitch() {
    AppContext().Relationships.FKPropagateOnDelete = applicationValue_;
    if (modelValue_ && model_.RelationshipPolicy) model_.RelationshipPolicy->FKPropagateOnDelete = *modelValue_;
  }
  TPropagationSwitch(const TPropagationSwitch&) = delete;
  TPropagationSwitch& operator=(const TPropagationSwitch&) = delete;

private:
  TVELDataDictionary& model_;
  bool applicationValue_ = true;
  std::optional<bool> modelValue_;
};
