#pragma once
// The line from a super-type entity (parent) to its sub-category (child).
#include <string>

#include "model/zConnection.h"

class TVELSubCategoryConnection : public TVELConnection {
public:
  explicit TVELSubCategoryConnection(TVELObject* owner);
  std::string ClassName() const override { return "TVELSubCategoryConnection"; }
};
