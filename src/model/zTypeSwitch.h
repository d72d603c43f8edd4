#pragma once
// The parts of a model's move to another target that follow each column's
// new type: the auto-numbered type of the column's own width, the start of
// its numbering, and its default value in the spelling the new type reads.
// The container's conversion (zDataDictionaryTarget.cpp) calls them column by
// column; each names what it could not carry plainly through the model's
// messages.
#include <cstdint>
#include <string>
#include <string_view>

class TVELDataDictionary;
class TVELDatabaseSettings;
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

// The starts of auto-numbered columns and sequences after a move between
// targets, keeping the first value each gives: a target that gives its start
// plus the increment first (startbeforefirstvalue) is shifted to and from,
// and an auto-numbered column that would start below 1, the least value an
// ascending identity takes, starts at 1. A sequence left at 0 keeps "no start".
void FitNumberingStarts(TVELDataDictionary& model, bool previousStartsBefore, bool newStartsBefore);

// A sequence's option words (cycle, order, cache) as the new target spells
// them: the word at the same place of the new target's list as it had in the
// previous target's ("NOCYCLE" becomes "NO CYCLE").
void RespellSequenceOptions(TVELDataDictionary& model, const TVELDatabaseSettings& previous);

// The default value for the column's new type group, given its old one
// (names of the ".typ" groups): truth values as the new type reads them,
// bit-string literals as numbers, casts of literals dropped. A default that
// is no plain literal for a boolean is named in a Warning and kept.
std::string DefaultForNewType(TVELDataDictionary& model, std::string_view value, std::string_view oldGroup,
                              std::string_view newGroup, TVELNamedObject* owner);

// A check of a column whose new type is boolean that compares it with the
// digits 0 or 1 is named in a Warning: a boolean type refuses them, and a
// check is an expression the switch does not rewrite.
void NameNumericCheckOfBoolean(TVELDataDictionary& model, std::string_view check, std::string_view newGroup,
                               TVELNamedObject* owner);

// A name the previous target kept as its schema declared it ("DECIMAL(10,2)",
// "INT UNSIGNED") taken apart into name, length, precision and flags, so that
// rules and matches see the type; false, and nothing changed, for a name the
// previous list knows or that is no such declaration.
struct TDeclaredName {
  bool TakenApart = false;
  std::string Text, Length;
  int32_t Precision = 0;
  bool Unsigned = false, ZeroFill = false;
};
TDeclaredName TakeApartDeclaredName(const TSwitchLists& lists, TVELDataType& dataType);
// A type name the previous list does not know, written as one delimited
// name ("[sysname]", a user type of SQL Server) loses its delimiters: the
// rules see the name, and no target reads another's delimiters.
void UndelimitTypeName(const TSwitchLists& lists, TVELDataType& dataType);
// The declaration as it was, where the new target keeps names it does not
// list as written and nothing converted the taken-apart name: its arguments
// would otherwise be lost.
void PutBackUnconvertedDeclaration(TVELDataType& dataType, const TDeclaredName& declared);

// An unsigned integer whose new type has no unsigned form: the narrowest
// integer type of the list wider than the old one (as an auto-number type
// when it was one); the widest stays, named in a Warning, when none is wider.
// sourceWidth is the old type's bits, 0 when unknown (nothing changes then).
void WidenUnsignedInteger(TVELDataDictionary& model, TVELDataType& dataType, int sourceWidth,
                          TVELNamedObject* owner);

// A length or precision over the most the new type takes (its list's
// MaxLength: NUMERIC(38) on Firebird) is cut to that most, named in a Warning.
void KeepLengthWithinType(TVELDataDictionary& model, TVELDataType& dataType, TVELNamedObject* owner);

// The bits of the previous target's type of that name (through its synonyms,
// for an auto-number type its key type); 0 when unknown.
int PreviousIntegerWidth(const TSwitchLists& lists, std::string_view name);

// "table.column" for a column, the name for a domain.
std::string ColumnTitle(const TVELNamedObject& owner);
