#pragma once
// What a model may hold that its target's server refuses: the part of the
// model check that reads the target's lists of what it lacks (statements,
// column and index options, types no index takes, the longest index key)
// and the scope of its index names. A script written with any of these
// would stop at the server; the check says so first.
#include <string>
#include <string_view>

#include "model/zNamedObject.h"
#include "utils/zStringUtils.h"

class TVELDataDictionary;
class TVELDatabaseSettings;
class TVELEntity;

// True where each table has index names of its own (indexnamescope=table).
bool IndexNamesPerTable(const TVELDatabaseSettings& target);

// Index names that are not unique where the target needs them so: one Error
// on each holder of a name taken twice.
void CheckIndexNamesUnique(TVELDataDictionary& model, const TVELMessageEvent& callback);

// The statement's opening words in upper case ("CREATE", "AGGREGATE", ...),
// comments and "OR REPLACE"/"OR ALTER" passed over; at most `count` words.
TStringList StatementOpening(std::string_view code, std::size_t count);

// The entry of the list the statement opens with (its words as listed, a
// word "!W" standing for any word but W), or "" when none does.
std::string RefusedStatement(const TStringList& refused, std::string_view code);

// Every object of the model against the target's limits: each table's
// column options, indexes and keys, and views and routines by the statement
// their code opens with.
void CheckModelForTargetLimits(TVELDataDictionary& model, const TVELMessageEvent& callback);

// The Warning for a global temporary table whose target's create statement
// has no place for its kind, and so makes a permanent table; "" for a plain
// table or a target that makes such tables. The import and the switch to
// another target say it in the same words.
std::string TemporaryTableMadePermanent(const TVELEntity& table, const TVELDatabaseSettings& target);
