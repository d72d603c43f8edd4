/*
 * Makes model objects from a class name, or from an object kind by way of its class name, by
 * walking a constant table of names and creator functions; the table needs no set-up call before
 * the first lookup.
 */
#include "model/zModelFactory.h"

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zIndex.h"
#include "model/zNamedObject.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

using TCreator = std::unique_ptr<TVELNamedObject> (*)(TVELObject* owner);

// Each instantiation has the one signature TCreator expects, so T must derive from TVELNamedObject
// and be constructible from an owner pointer.
template <class T>
std::unique_ptr<TVELNamedObject> Make(TVELObject* owner) {
  // The new object belongs to the caller; owner is only passed on to the constructor.
  return std::make_unique<T>(owner);
}

struct TClassEntry {
  std::string_view className;
  TCreator create;
};

// One line per model class, added as the classes are built.
constexpr TClassEntry kClasses[] = {
    {"TVELEntity", &Make<TVELEntity>},
    {"TVELAttribute", &Make<TVELAttribute>},
    {"TVELIndex", &Make<TVELIndex>},
    {"TVELTrigger", &Make<TVELTrigger>},
    {"TVELConstraint", &Make<TVELConstraint>},
    {"TVELDomain", &Make<TVELDomain>},
    {"TVELSequence", &Make<TVELSequence>},
    {"TVELView", &Make<TVELView>},
    {"TVELProcedure", &Make<TVELProcedure>},
    {"TVELRule", &Make<TVELRule>},
    {"TVELRelationship", &Make<TVELRelationship>},
    {"TVELTextArea", &Make<TVELTextArea>},
    {"TVELStamp", &Make<TVELStamp>},
    {"TVELGroupbox", &Make<TVELGroupbox>},
    {"TVELSubCategory", &Make<TVELSubCategory>},
    {"TVELSubCategoryConnection", &Make<TVELSubCategoryConnection>},
};

}  // namespace

std::unique_ptr<TVELNamedObject> CreateModelObjectOfClass(std::string_view className, TVELObject* owner) {
  // Names match exactly, case included: "TVELView" finds its row, "tvelview" does not. A row with
  // a null creator counts as absent.
  for (const TClassEntry& entry : kClasses)
    if (entry.create != nullptr && entry.className == className) return entry.create(owner);
  // An empty name ends here too, so callers get an object or an exception, not a null pointer.
  throw EVELError(Fmt("Unknown model class \"%s\".", className));
}

std::unique_ptr<TVELNamedObject> CreateModelObject(TVELObjectType type, TVELObject* owner) {
  return CreateModelObjectOfClass(ObjectTypeClassName(type), owner);
}
