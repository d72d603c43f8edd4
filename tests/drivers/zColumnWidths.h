#pragma once
// What a column's declared type can hold, read from its type text, so that
// a column moved to another engine can be checked for having lost range:
// the bits of an integer, the digits of an exact number before and after
// the point, the characters of a text. Types with no such measure (dates,
// floats, binaries, booleans, names of domains) answer Kind None.
#include <string>
#include <string_view>

struct TColumnWidth {
  enum class TKind { None, Number, Text } Kind = TKind::None;
  // Number: the magnitude it holds as bits (an integer's bits less its sign,
  // an exact number's digits before the point times log2(10)); its digits
  // after the point. Text: its length in characters. Unbounded is 1e9.
  double Bits = 0;
  double Fraction = 0;
  double Length = 0;
};

// How an engine reads the words of a type: MySQL's TEXT holds 65,535 bytes
// (TINYTEXT, MEDIUMTEXT alike) and its DECIMAL alone is DECIMAL(10,0);
// SQLite keeps every integer in 64 bits, whatever name it was declared with.
enum class TTypeWords { Standard, MySql, SQLite };

// typeText as the engine prints it ("int(11) unsigned", "numeric(10,2)",
// "character varying(40)", "VARCHAR2(40 CHAR)", "NVARCHAR(MAX)").
TColumnWidth WidthOfType(std::string_view typeText, TTypeWords words = TTypeWords::Standard);

// "" when target holds all that source holds, else what it loses, as
// "integer 63 bits -> 31 bits", "text 255 -> 40", "scale 4 -> 2".
std::string Narrowing(const TColumnWidth& source, const TColumnWidth& target);

// Firebird's field description as the catalogue records it ("type 37 chars
// 40", "type 8 sub_type 1 precision 9 scale -2") in SQL words.
std::string FirebirdTypeText(std::string_view fieldDetail);
