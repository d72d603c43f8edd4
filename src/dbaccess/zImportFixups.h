#pragma once
// The passes that every import (catalogue or script) ends with, turning what
// the database said into what the model expects, and the resolution of the
// generation directive's conditional sections over a model copy.
#include <string>
#include <string_view>

class TVELDataDictionary;
class TVELEntity;
class TVELSettingsList;
class TVELTrigger;
class TVELView;
class TVELProcedure;

// Primary keys in attribute order, entity by entity in ascending ID order.
void FixImportedEntities(TVELDataDictionary& model);
// "RevEngIndexesOnPK", "RevEngIndexesOnFK", "RevEngIndexesOnAK" set to "0"
// drop the indexes that only repeat such a key.
void RemoveKeyIndexes(TVELDataDictionary& model, const TVELSettingsList& options);
// Code texts trimmed and freed of their final terminator, CREATE headers
// naming the object replaced by its placeholder (unless
// "DoNotReplaceNamesByParams" is "1"), data types converted to the target,
// lengths and precisions the type cannot take dropped, default values freed
// of one pair of enclosing quotes.
// Blanks that end lines of code go, unless keepLineEnds.
void FixImportedCode(TVELDataDictionary& model, const TVELSettingsList& options, bool keepLineEnds = false);

// What every import ends with: FixImportedEntities, RemoveKeyIndexes and
// FixImportedCode, then the model rebuilt from its own project text so that
// each object passes through the project-file reader and its repairs.
void FinishImport(TVELDataDictionary& model, const TVELSettingsList& options, bool keepCodeLineEnds = false);

// The word after the first CREATE header becomes the placeholder when its
// object-name part is the object's name (any case); otherwise the code stays.
// With keepBareNames a name written without delimiters becomes the
// "%quotedifneeded...name%" form, which writes it bare while it needs no
// delimiters.
std::string ReplaceTriggerHeader(const TVELTrigger& trigger, std::string_view code, bool keepBareNames = false);
std::string ReplaceViewHeader(const TVELView& view, std::string_view code, bool keepBareNames = false);
// A parameter list glued to the name stays in the code.
std::string ReplaceProcedureHeader(const TVELProcedure& procedure, std::string_view code);

// Names a catalogue gave as their own text brought to the model's form
// (NameAsStored), once the import looks nothing up by that text any more:
// the model's objects from position "from" on and their children. Column
// names are the reader's to give in the model's form: one with a blank at
// an end would have lost it when it was set.
void StoreCatalogueNames(TVELDataDictionary& model, int from);

// A schema's comment, which the model has no object to hold: kept as a
// routine of that schema, named "<schema>_comment", whose code is the
// statement that sets it (a later statement for the same schema replaces
// the code). Being of the schema, the routine has the create script make the
// schema first where it is not the target's default. The routine found or
// made.
TVELProcedure* KeepSchemaComment(TVELDataDictionary& model, const std::string& schema, const std::string& code);

// A statement the table's closing script (EndTableScript) runs after the
// table is made, added once.
void KeepTableStatement(TVELEntity& table, const std::string& statement);

// The index a table is clustered on (ALTER TABLE ... CLUSTER ON): an index
// of the model's is marked (ep_clustered, which the create road writes after
// it); any other (a key's) is named by a statement of the table's own. False
// when the name is empty.
bool KeepClusterIndex(TVELEntity& table, const std::string& indexName);

// Row-level security (mode "ENABLE", or "FORCE" for the table's owner too),
// which the model has no property for, kept as a statement of the table's
// own (ALTER TABLE %tablename% ENABLE ROW LEVEL SECURITY;), or that statement
// taken out again when on is false (DISABLE, NO FORCE).
void KeepRowSecurity(TVELEntity& table, std::string_view mode, bool on);

// Resolves the conditional sections of every code and option text of the
// model against the ";"-separated defined names. Meant for a copy.
void ApplyGenerationDirectives(TVELDataDictionary& model, std::string_view definedNames);
