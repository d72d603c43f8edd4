#include "model/zSubCategoryConnection.h"

TVELSubCategoryConnection::TVELSubCategoryConnection(TVELObject* owner) : TVELConnection(owner) {
  ObjectType = TVELObjectType::SubCategoryConnection;
}
