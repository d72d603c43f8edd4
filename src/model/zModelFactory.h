#pragma once
// Creation of model objects by kind, for the loader, paste and copy: the one
// place that maps the class column of the object kinds to C++ classes. Each
// model class joins the table in the .cpp when it is written; a static
// library would drop self-registering statics, so there are none.
#include <memory>
#include <string_view>

#include "elements/zObjectTypes.h"

class TVELObject;
class TVELNamedObject;

// Raises EVELError "Unknown model class "<name>"." for a class the table lacks.
std::unique_ptr<TVELNamedObject> CreateModelObjectOfClass(std::string_view className, TVELObject* owner);
// The object of the kind's class (ObjectTypeClassName).
std::unique_ptr<TVELNamedObject> CreateModelObject(TVELObjectType type, TVELObject* owner);
