#pragma once
// The parts of the PostgreSQL catalogue statements that both a statement for
// one table and the statement for all tables at once are joined from.
#include <string>

namespace pgcatalogue {

// The SQL expression of a column name (attname, given as `column`) as the
// model keeps it: a name with a blank or control character at either end,
// or in double quotes of its own, comes in double quotes with its own ones
// doubled, as the script import keeps such a quoted name (the model trims
// a bare name and reads "x" as the quoted name x); any other as it is.
// Readers find columns by this text, and the import stores it as it is.
std::string StoredColumnName(const std::string& column);

// A primary key's clauses, and how many of its index's columns are key
// columns (the others are its INCLUDE columns). Only a deferrable key's
// index is not checked at once, which spares the look-up of the others.
std::string KeyList(bool include);
extern const std::string kKeySource;
// The server's whole definition of each index; its key columns, the
// expressions among them, come apart from it (the catalogue keeps the
// expressions in one list).
extern const char* const kIndexList;
// The indexes of UNIQUE constraints are read as those constraints; an
// EXCLUDE constraint's index is no index of its own (the constraint is
// named in the log, see LogUnmodelledObjects).
extern const std::string kIndexSource;
extern const std::string kTriggerSource;
extern const char* const kTriggerList;
// Types an extension made (CREATE EXTENSION makes them again).
extern const char* const kNotExtensionType;

}  // namespace pgcatalogue
