#pragma once
// Name lengths as a target counts them against its [namelengths] limits.
// Most systems count characters; some keep names in a fixed number of bytes
// of UTF-8 (PostgreSQL's NAMEDATALEN, Oracle before 12.2, Db2, Firebird
// before 4), and some in UTF-16 code units (SQL Server's nvarchar(128)
// sysname, the Jet 4 and ACE names of MS Access), where a character beyond
// U+FFFF takes two. Which one is the target's is data of its definition
// file ("namelengthunit"), never a test of its id.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class TNameLengthUnit : uint8_t { Characters, Bytes, Utf16Units };

// The key's values as definition files write them: "characters", "bytes",
// "utf-16".
std::string_view NameLengthUnitName(TNameLengthUnit unit);
// Read without regard to case; anything else is Characters, the unit a
// definition without the key has.
TNameLengthUnit NameLengthUnitFromName(std::string_view name);
// How the unit reads after a number in a message ("63 bytes"); empty for
// characters, the unit a bare number has always meant there.
std::string_view NameLengthUnitCaption(TNameLengthUnit unit);

// The name's length in the unit. A byte that is no well-formed UTF-8 counts
// as one character (and one UTF-16 unit), as everywhere else.
std::size_t NameLength(std::string_view name, TNameLengthUnit unit);
// The longest head of the name whose length in the unit is at most maxLength;
// it always ends on a character boundary, so a cut never leaves a broken
// UTF-8 sequence.
std::string_view NameHead(std::string_view name, std::size_t maxLength, TNameLengthUnit unit);

// The first of "name_2", "name_3" ... that take accepts (take records what
// it accepts), the name's head cut so that the whole holds at most
// maxLength units; maxLength 0 or less sets no limit.
std::string FirstFreeNumberedName(std::string_view name, int32_t maxLength, TNameLengthUnit unit,
                                  const std::function<bool(const std::string&)>& take);

// The name PostgreSQL gives an object it makes for a table's column (a
// serial column's sequence, a nameless check): table, column (when given)
// and label joined by "_", the longer of the two names cut first (a
// character at a time, never inside one) until the whole fits the server's
// 63 bytes.
std::string ServerObjectName(std::string_view table, std::string_view column, std::string_view label);

// The name PostgreSQL chooses for such an object where taken says the plain
// one is in use: the label numbered ("fkey1", "fkey2" ...), the parts cut
// again so that the numbered whole fits.
std::string FreeServerObjectName(std::string_view table, std::string_view column, std::string_view label,
                                 const std::function<bool(const std::string&)>& taken);

// The name PostgreSQL's CREATE TABLE gives the sequence of a serial column.
std::string SerialSequenceName(std::string_view table, std::string_view column);
