#pragma once
// The node that groups the sub-types of a super-type entity. Its AOID names
// the super-type; the relationships to the sub-types start from it and take
// their keys from the super-type.
#include <string>

#include "model/zDatabaseObject.h"

class TVELSubCategory : public TVELDatabaseObject {
public:
  // Without its connection to the super-type or to any sub-type the node
  // means nothing, so the cascade delete takes it along.
  explicit TVELSubCategory(TVELObject* owner);
  std::string ClassName() const override { return "TVELSubCategory"; }
};
