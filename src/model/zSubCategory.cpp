#include "model/zSubCategory.h"

TVELSubCategory::TVELSubCategory(TVELObject* owner) : TVELDatabaseObject(owner) {
  ObjectType = TVELObjectType::SubCategory;
  DeleteWithoutParentConnection = true;
  DeleteWithoutChildConnection = true;
}
