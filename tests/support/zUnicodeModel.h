#pragma once
// A small model named in several scripts, for the tests that carry names
// through the project file, the targets' scripts, their catalogues and both
// imports: a schema in Arabic, a table in Cyrillic, columns in German, Chinese
// and with the euro sign (which Windows-1252 holds), a domain whose name
// starts with the dotless "ı" (never the type INTEGER), an enum of Greek
// letters and a comment with a character outside the BMP.
#include <memory>
#include <string>

#include "utils/zStringUtils.h"

class TVELDataDictionary;

namespace unicode_model {
inline constexpr const char* kSchema = "مخزن";
inline constexpr const char* kTable = "Заказы";
inline constexpr const char* kSize = "Größe";
inline constexpr const char* kName = "名前";
inline constexpr const char* kEuro = "€uro";
// A plain INTEGER column beside the one of the domain "ınteger".
inline constexpr const char* kNumber = "Nr";
inline constexpr const char* kDomain = "ınteger";
inline constexpr const char* kEnum = "γράμμα";
inline constexpr const char* kItems = "'α','β','γ'";
inline constexpr const char* kComment = "✓ 🚀 naïve";
}  // namespace unicode_model

// The model on postgresql9, where each of its objects is native: the table
// and both domains in the schema, the enum a domain created as a type.
std::unique_ptr<TVELDataDictionary> UnicodeModel();

// The model moved to the target as the target-change command moves it. The
// conversion rules make PostgreSQL's enum type a text; MariaDB's enum is a
// column type, so there the column takes the enum's items as its own type.
std::unique_ptr<TVELDataDictionary> UnicodeModelOn(const std::string& target);

// One line per fact the round trips must keep, in an order that does not
// depend on the model's: schemas, domains (where the target has them; an
// enum with its labels), tables, and columns in their order with their
// domain or their type's list name (an enum with its labels), null flag and,
// where the target keeps comments and they are asked for, comments. Lengths
// and other details of types are the business of the sample's catalogue
// round trip.
TStringList DescribeUnicodeModel(const TVELDataDictionary& model, bool withComments = true);
