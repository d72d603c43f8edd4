#include "model/zModelFactory.h"

#include "model/zNamedObject.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

using TCreator = std::unique_ptr<TVELNamedObject> (*)(TVELObject* owner);

template <class T>
std::unique_ptr<TVELNamedObject> Make(TVELObject* owner) {
  return std::make_unique<T>(owner);
}

struct TClassEntry {
  std::string_view className;
  TCreator create;
};

// One line per model class, added as the classes are built:
// {"TVELEntity", &Make<TVELEntity>}, ...
constexpr TClassEntry kClasses[] = {
    {"", nullptr},
};

}  // namespace

std::unique_ptr<TVELNamedObject> CreateModelObjectOfClass(std::string_view className, TVELObject* owner) {
  for (const TClassEntry& entry : kClasses)
    if (entry.create != nullptr && entry.className == className) return entry.create(owner);
  throw EVELError(Fmt("Unknown model class \"%s\".", className));
}

std::unique_ptr<TVELNamedObject> CreateModelObject(TVELObjectType type, TVELObject* owner) {
  return CreateModelObjectOfClass(ObjectTypeClassName(type), owner);
}
