#pragma once
// The statements model objects give of themselves, filled from a target's
// templates: the column definition, the index's and the constraint's
// statements, the table script, the domain's and the sequence's create
// statements, and the comparison of two models by those statements.
//
// Previews and comparisons call these at any time, also between the steps of
// a generation run, so each leaves the generation and comment marks of every
// object it touches as it found them. Without settings each gives "".
#include <string>

class TVELAttribute;
class TVELConstraint;
class TVELDatabaseSettings;
class TVELDataDictionary;
class TVELDomain;
class TVELEntity;
class TVELIndex;
class TVELSequence;

// The column template filled for the attribute.
std::string GetColumnDefinitionSQL(TVELAttribute& column, TVELDatabaseSettings* settings);
// The create-index statement.
std::string GetCreateScript(TVELIndex& index, TVELDatabaseSettings* settings);
// The add template of the constraint's kind, filled.
std::string GetAddConstraintSQL(TVELConstraint& constraint, TVELDatabaseSettings* settings);
// The table statement, then blocks of constraint, index and trigger
// statements; marks stay as they were, except that the full script leaves
// its foreign keys emitted. Comparisons ask for the columns a child holds only
// from its parents (writesInheritedColumns), so that a model and a database
// that differ only in whether the child declares them again read the same.
std::string GetCreateTableScript(TVELEntity& table, TVELDatabaseSettings* settings, bool honourDisabled,
                                 bool withoutTriggers, bool writesInheritedColumns = false);
std::string GetFullCreateScript(TVELEntity& table, TVELDatabaseSettings* settings, bool honourDisabled,
                                bool writesInheritedColumns = false);
// The create-type or create-domain statement.
std::string GetCreateScript(TVELDomain& domain, TVELDatabaseSettings* settings);
// The create statement of the sequence.
std::string GetCreateSQL(TVELSequence& sequence, TVELDatabaseSettings* settings);
// The target's create-sequence template as the sequence needs it: every road
// that writes a sequence (the create script, a preview, a comparison) fills
// this one, so they agree.
std::string CreateSequenceTemplate(const TVELSequence& sequence, const TVELDatabaseSettings& settings);
// Called with the newer model and the older one: sets the comparison marks on
// both and nothing else.
void MarkDifferences(TVELDataDictionary& newer, TVELDataDictionary& older, TVELDatabaseSettings* settings);
