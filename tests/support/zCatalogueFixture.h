#pragma once
// Catalogue rows written by hand from a vendor's public catalogue
// documentation (tests/fixtures/catalogues/<vendor>/). The first line names
// the documentation; then, per statement, a line "@ <kind>" or, for the
// per-table kinds, "@ <kind> <schema>.<table>", a line of column names and
// the rows, all tab-separated, "\N" standing for NULL. Blank lines are
// ignored.
//
// Kinds: tables, columns, primarykey, unique, checks, triggers, indexes,
// views, procedures, functions, relationships, domains, sequences. A
// per-table kind without a table stands for a driver's statement over all
// tables. A driver's statements of its own are keyed "@ sql <label>": the
// test names the statement of each label.
#include <functional>
#include <string>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "zRecordedDriver.h"

struct TCatalogueFixtureEntry {
  TRevEngQueryKind Kind = rqTables;
  std::string Schema, Table;  // empty for the whole-model kinds
  std::string Label;          // the label of an "@ sql" entry; empty otherwise
  TStringList Columns;
  std::vector<TStringList> Rows;  // kRecordedNull for NULL
};

struct TCatalogueFixture {
  std::string Source;  // the first line
  std::vector<TCatalogueFixtureEntry> Entries;
};

// Raises EVELError naming the line for an unknown kind or a row whose
// number of values differs from the column line's.
TCatalogueFixture LoadCatalogueFixture(const std::string& fileName);

// The driver's statement for a key: the kind, and the schema and table of a
// per-table kind.
using TCatalogueStatementOf =
    std::function<std::string(TRevEngQueryKind kind, const std::string& schema, const std::string& table)>;

// The driver's statement of an "@ sql" label.
using TCatalogueLabelStatementOf = std::function<std::string(const std::string& label)>;

// Records every entry's rows under the statement statementOf (or, for an
// "@ sql" entry, labelOf) gives for it; an "@ sql" entry without labelOf
// raises.
void RecordCatalogueFixture(TRecordedAnswers& answers, const TCatalogueFixture& fixture,
                            const TCatalogueStatementOf& statementOf, const TCatalogueLabelStatementOf& labelOf = {});
