#pragma once
// The parts of the PostgreSQL catalogue statements that both a statement for
// one table and the statement for all tables at once are joined from.
#include <string>

namespace pgcatalogue {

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
