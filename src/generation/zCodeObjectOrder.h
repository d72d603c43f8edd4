#pragma once
// The order in which code objects (views, functions, procedures) are
// created: each after the objects of the same list its code names, so a
// server that checks what a view or routine reads at creation accepts it.
#include <string>
#include <vector>

class TVELNamedObject;
class TVELObjectRefs;

// Reorders the list so that every object follows those its code names;
// objects that name nothing keep their order. Answers the names of the
// objects left in a cycle, which keep their given order after the rest.
std::vector<std::string> OrderByCodeDependencies(TVELObjectRefs& list);

// True when the object's code names an object of the list other than itself.
bool NamesAnyOf(const TVELNamedObject& object, const TVELObjectRefs& list);
