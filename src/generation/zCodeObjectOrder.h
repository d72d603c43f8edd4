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

// True when the object's code names an object of the list other than itself;
// asRoutine leaves the words of a LANGUAGE clause out.
bool NamesAnyOf(const TVELNamedObject& object, const TVELObjectRefs& list, bool asRoutine = false);

// The routines of the list that the texts name (a check or a default calling
// a function), with the routines those name in turn, in the list's order.
std::vector<TVELNamedObject*> RoutinesNamedBy(const std::vector<std::string>& texts, const TVELObjectRefs& routines);

// The domains in an order the server can make them in: each after the
// domain its type names (a domain over a domain), the others keeping their
// order. Those over a table's row type, and those over such a domain, go to
// afterTables (in that order), to be made once the tables are.
void OrderDomainsByType(TVELObjectRefs& domains, const TVELObjectRefs& tables, TVELObjectRefs& afterTables);
