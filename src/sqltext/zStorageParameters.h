#pragma once
// PostgreSQL's storage parameters as the options of a table or index hold
// them: one WITH (name=value, ...) list among the other clauses, changed as
// ALTER ... SET and RESET change it, and spelt as the catalogue keeps it.
#include <string>
#include <string_view>

// The options with the parameters of a "name=value, ..." list set (a name
// already there takes the new value in its place), or, with reset, the named
// ones taken out; a list left empty goes with its WITH. A new list takes the
// place of WITHOUT OIDS (the same table) and stands before ON COMMIT,
// TABLESPACE and an index's WHERE, as the statements' grammar orders them.
// Options that change in nothing come back byte for byte.
std::string WithStorageParameters(std::string_view options, std::string_view parameters, bool reset);

// The options' WITH list as the PostgreSQL catalogue gives it back (each
// parameter as name=value, names and bare values in lower case, a value
// quoted only when it is more than a word or number), and without WITHOUT
// OIDS, which every table is.
std::string StorageParametersInServerForm(std::string_view options);
