#pragma once
// The parts of a model's move to another target that follow each column's
// new type: the auto-numbered type of the column's own width, the start of
// its numbering, and its default value in the spelling the new type reads.
// The container's conversion (zDataDictionaryTarget.cpp) calls them column by
// column; each names what it could not carry plainly through the model's
// messages.
#include <string>
#include <string_view>

class TVELDataDictionary;
class TVELDataType;
class TVELNamedObject;
class TSLDatatypes;
class TSLDataTypeConversionRules;

// The lists a conversion reads: the previous target's types and the rules of
// the new target's ".dcr" for it, each absent when it did not load.
struct TSwitchLists {
  const TSLDatatypes* Previous = nullptr;
  const TSLDataTypeConversionRules* Rules = nullptr;
};

// The type an auto-numbered column takes on the model's (new) target, "" when
// the type it has numbers itself there or no type of the list can. Chosen by
// the width of the integer the column holds: an auto-number type whose key
// type is the column's converted type, else the converted type itself when it
// numbers itself, else the narrowest type that numbers and holds the width
// (else the widest), the last two named in a Warning with the column.
std::string AutoNumberTypeByWidth(TVELDataDictionary& model, const TVELDataType& dataType, const TSwitchLists& lists,
                                  TVELNamedObject* owner);

// An ascending numbering that would start below 1, the least value an
// identity or sequence takes unless told otherwise, starts at 1.
void KeepNumberingStartInRange(TVELDataType& dataType);

// The default value for the column's new type group, given its old one
// (names of the ".typ" groups): truth values as the new type reads them,
// bit-string literals as numbers, casts of literals dropped. A default that
// is no plain literal for a boolean is named in a Warning and kept.
std::string DefaultForNewType(TVELDataDictionary& model, std::string_view value, std::string_view oldGroup,
                              std::string_view newGroup, TVELNamedObject* owner);

// "table.column" for a column, the name for a domain.
std::string ColumnTitle(const TVELNamedObject& owner);
