#pragma once
// How PostgreSQL tells routines of one name apart: by the types of their
// input arguments. A script names an overload in DROP FUNCTION f(int, text)
// and restates one in CREATE OR REPLACE FUNCTION f(a integer, b text); the
// import finds the model's routine by comparing these lists.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TSLDatatypes;

// Folds a bare word of a name as the server folds it (quoted words are never
// passed to it).
using TBareNameFold = std::function<std::string(std::string)>;

// The input argument types of a routine's argument list (the text inside its
// parentheses) as the server tells overloads apart: names, defaults,
// modifiers and OUT arguments left out, and each type by the target list's
// name for it, so that synonyms (int and integer, varchar and character
// varying) are one type; a type the list lacks by its folded words, without
// its schema. "*" (an aggregate of no arguments) is no argument.
std::vector<std::string> InputArgumentTypes(std::string_view list, const TSLDatatypes* types,
                                            const TBareNameFold& fold);

// The text inside the parentheses after a routine's name in the statement
// that made it; empty where the name has none (CREATE PROCEDURE p @a int).
std::string RoutineArgumentList(std::string_view code);
