#pragma once
// The sample model the shipped targets' scripts are tried on: most of what a
// create or drop script must get right in one small model. Built on the
// model's current target, which must be set first.
#include <string>

class TVELDataDictionary;

// How a target writes the sample's own texts, so that each script holds code
// its system accepts: names in check texts between the target's delimiters,
// the current time of a default, the view's and trigger's code (an empty
// text leaves that object out) and the type of the auto-numbered key where
// the target numbers by a type of its own. The last two serve targets where
// TIMESTAMP is no date and time, and where a key that refers to its own
// table may not act on delete (a cycle of cascading actions).
struct TSampleDialect {
  std::string NameBegin, NameEnd, Now, ViewCode, TriggerCode, AutoNumberType = "INTEGER";
  std::string DateTimeType = "TIMESTAMP";
  bool SelfReferenceActs = true;
  // The target orders an index as a whole, not column by column: the
  // sample's descending index is descending as a whole.
  bool IndexOrderedAsAWhole = false;
};

// The dialect of the target; none for the targets whose sample keeps the
// double-quoted ISO texts (SQLite, PostgreSQL, MySQL, Firebird, independent).
const TSampleDialect* SampleDialectOf(const std::string& target);

struct TSampleModelOptions {
  // Trigger code in PL/pgSQL, plus what only PostgreSQL has: a table in
  // schema "sales" (which no script creates), a domain, a sequence default
  // and a "$$" function.
  bool PostgreSQL = false;
  // Leaves out the code objects (view, trigger, function): their text is
  // written for one target and is not converted with the types.
  bool WithCode = true;
  // The target's texts; none keeps the double-quoted ISO texts.
  const TSampleDialect* Dialect = nullptr;
};

void BuildSampleModel(TVELDataDictionary& model, const TSampleModelOptions& options);

// Model values that look like template syntax, which must reach the scripts
// as written: table "Stock Item" commented "Copy of %tablename% rows", a
// column "Note" defaulting to '#13#10', a column "a" checked by
// "\"a\" LIKE '100%notnull%'" (at column and table level), and a column
// "Unit price" checked by "VALUE >= 0". With domains a column "Quantity" is
// typed by the domain "Positive Int" (INTEGER, VALUE > 0).
void BuildTemplateLookalikeSample(TVELDataDictionary& model, bool withDomain);

// The names the catalogue must show after the create script, as the server
// stores them (UTF-8).
inline constexpr const char* kSampleTables[] = {"MixedCase", "order", "Line Item"};
