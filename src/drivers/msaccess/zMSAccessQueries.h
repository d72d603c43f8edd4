#pragma once
// Saved queries of an Access file: their kind and, for a select query, its
// SELECT statement made again from the parts MSysQueries keeps.
#include <cstdint>
#include <string>

#include "drivers/msaccess/zMSAccessRecords.h"

enum class TAccessQueryKind : uint8_t {
  Select,
  MakeTable,
  Append,
  Update,
  Delete,
  Crosstab,
  DataDefinition,
  PassThrough,
  Union,
  Unknown
};

// From the query's kind row when it has one, else from its MSysObjects flags.
TAccessQueryKind AccessQueryKind(const TAccessQueryRecord& query);
// The kind in upper case, as the view rowset names it ("SELECT", "UNION",
// "CROSSTAB", "MAKE TABLE", ...).
std::string AccessQueryKindName(TAccessQueryKind kind);

// The statement of a select query, clauses on lines of their own (CR LF), no
// closing semicolon. Raises when its parts make no statement: a join naming
// a table that the query does not read.
std::string AccessSelectText(const TAccessQueryRecord& query);
