#pragma once
// The import of an SQL script into a model. The parser knows no SQL grammar:
// it cuts each statement into a token list (sqltext/zSQLTextUtils) and reads
// the tokens at fixed places beside the keywords it looks for. Those keyword
// rules are the import's grammar, so changing one changes which scripts
// import. Each reader marks the tokens it applies (MarkApplied); what no
// reader applied is named in a Warning at the statement's end, so a form no
// rule knows is never passed over without a word.
//
// Literals of the script stand in statement texts as "%s" n "%" references
// into StringsTable until a parser takes a name or value out of a token
// (ExpandStringRefs), which keeps blanks inside literals from splitting them.
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "elements/zObjectTypes.h"
#include "elements/zSettingsList.h"
#include "model/zNamedObject.h"
#include "sqltext/zSQLTextUtils.h"
#include "utils/zStringUtils.h"

class TVELDataDictionary;
class TVELDatabaseObject;
class TVELEntity;
class TVELAttribute;
class TVELDomain;
class TVELDataType;
class TVELDatabaseSettings;
class TVELProcedure;
class TVELIndex;
class TVELConstraint;

class TVELSQLParser {
public:
  // A foreign key whose parent table the script had not defined yet: the
  // child's non-quoted qualified name, the inline column it belongs to
  // (empty at table level) and the statement's tokens.
  struct TDeferredForeignKey {
    std::string ChildName;
    std::string AttributeName;
    TStringList Tokens;
  };

  // The run's message lines: "Error : " for errors, then the object's name
  // and " : " when a message names one.
  TStringList Messages;
  // Each feature key is off only when its value is exactly "0".
  TVELSettingsList ImportOptions;
  TVELSettingsList Rules;     // rule name -> condition
  TVELSettingsList Defaults;  // default name -> value
  // Entry n is the literal that statement texts write as "%s" n "%", its
  // line breaks as CR LF.
  TStringList StringsTable;
  std::vector<TDeferredForeignKey> DeferredForeignKeys;
  TVELDataDictionary* Model = nullptr;  // not owned
  std::filesystem::path ScriptFileName;
  TVELMessageEvent OnMessage;
  TVELObjectAddedEvent OnObjectAdded;
  // Every statement the run parsed, by its first two words: how many, and
  // the opening of each that made no object and logged no line (a statement
  // the import passed over without a word).
  struct TStatementAccount {
    int Seen = 0;
    TStringList Unaccounted;
  };
  std::map<std::string, TStatementAccount> StatementAccounts;

  TVELSQLParser();
  ~TVELSQLParser();
  TVELSQLParser(const TVELSQLParser&) = delete;
  TVELSQLParser& operator=(const TVELSQLParser&) = delete;

  // ParseScript, then the import fix-ups and a rebuild of the model from its
  // own text. A failure of the statement pass is logged as an Error and what
  // was imported so far still goes through the rest.
  void Import();
  // Loads and splits the script through the driver of the model's target,
  // parses every statement, then links sequences, retries the foreign keys
  // whose parent came later and drops NULL defaults.
  void ParseScript();
  // The statements of one script text, in order; a MySQL client's source
  // command among them reads the file it names (ReadSourcedFile) in its place.
  void ParseScriptText(const std::string& text);
  void ParseStatement(const std::string& text);
  // CREATE SCHEMA s with elements: each element a statement of its own, its
  // table, view or sequence in s unless it names a schema. False for any
  // other statement and for a schema without elements.
  bool SplitSchemaElements(const std::string& text, TStringList& elements) const;
  // A statement of a kind a model holds nothing of by design (grants, SET,
  // data statements, transactions, client commands, OWNER TO ...) is counted
  // by kind, and the run ends with one Information line per kind; one of a
  // DDL kind the model has no place for (extensions, events, operators ...)
  // is named in a Warning.
  bool SkipUnmodelled(const std::string& text);
  // DDL in the literals of EXECUTE IMMEDIATE or sp_executesql is not run:
  // one Warning per such literal names the statement kind.
  void WarnDynamicDDL(const std::string& text);
  // A psql variable (:name, :'name', :"name") or an SQL*Plus substitution
  // (&name., &&name) is filled in by the client: a Warning names the
  // statement and the variable, which the import takes as written.
  void WarnClientVariables(const std::string& text);
  // A DO block is not run either: one Warning names the objects its body
  // would make or change.
  void WarnBlockDDL(const std::string& text);

  // ---- tables
  // The column list's elements are stretches of the statement's own tokens,
  // which the type reader may rewrite.
  void ParseCreateTable(TStringList& tokens);
  // CREATE GLOBAL TEMPORARY TABLE ... [ON COMMIT {DELETE | PRESERVE} ROWS]:
  // the table's "ep_temporary" and "ep_oncommit" properties, which the
  // target's table template writes back; the clause leaves the tokens, so
  // it is no table option. A target whose template writes no such table
  // gets a Warning naming it.
  void ReadGlobalTemporary(TVELEntity& entity, TStringList& tokens, int create, int listEnd);
  // A table element that is no column: its constraint or index. The
  // columns are read first, so a constraint may precede them.
  void ParseTableElement(TVELEntity& entity, std::span<std::string> element);
  // PostgreSQL's LIKE source [{INCLUDING | EXCLUDING} part ...] element: the
  // source table's columns where the element stands, with what the parts
  // bring as the server copies them (checks keep their names, keys and
  // indexes take the names the server gives them); never a foreign key.
  void CopyLikeTable(TVELEntity& table, TTokenView element);
  bool ParseColumnDefinition(TVELEntity& entity, std::span<std::string> element);
  void ParseColumnDefault(int start, TVELAttribute& attribute, TTokenView tokens);
  // With an attribute these read the column's inline clause, without one the
  // table-level clause.
  void ParsePrimaryKey(TVELEntity& entity, TVELAttribute* attribute, TTokenView tokens);
  void ParseUniqueConstraint(TVELEntity& entity, TVELAttribute* attribute, TTokenView tokens);
  // MySQL's UNIQUE [name] (name(255), ...): read as a unique index.
  bool UniqueWithPrefixLengths(TTokenView tokens) const;
  // ALTER INDEX [IF EXISTS] name RENAME TO other, or SET (storage
  // parameters) / RESET (names): false when no index of the model has the
  // name.
  bool AlterIndex(const std::string& text);
  // The index of the model a name token names, in its table's schema (the
  // search path's where the token gives none); none when there is none.
  TVELIndex* FindIndexByName(const std::string& nameToken) const;
  // With a domain the check goes to the domain.
  void ParseCheckConstraint(TVELEntity* entity, TVELAttribute* attribute, TTokenView tokens,
                            TVELDomain* domain);
  void ParseForeignKey(TVELEntity& entity, TVELAttribute* attribute, bool firstPass, TTokenView tokens);
  void ParseAlterTable(TTokenView tokens);
  // ATTACH PARTITION name bound, a clause of the parent's ALTER TABLE.
  void ParseAttachPartition(TVELEntity& parent, TTokenView clause);
  // ADD GENERATED {ALWAYS | BY DEFAULT} AS IDENTITY [(options)] of ALTER
  // COLUMN: the column numbers itself, with its kind, start and increment.
  void ParseAddedIdentity(TVELAttribute& attribute, TTokenView clause);
  // RENAME of the table, a column or a constraint (which may go by the name
  // the server gave it).
  void RenameInTable(TVELEntity& entity, TTokenView clause);
  // ALTER [COLUMN] c [SET DATA] TYPE t [COLLATE c] [USING e], the type's
  // first word at typeAt: the column takes the new type and collation.
  void ApplyColumnType(TVELAttribute& attribute, TTokenView clause, int typeAt);
  // SET GENERATED {ALWAYS | BY DEFAULT}, SET sequence options, RESTART and
  // DROP IDENTITY of ALTER COLUMN, verb the first of them.
  void AlterIdentity(TVELAttribute& attribute, TTokenView clause, int verb);
  // ADD [CONSTRAINT name] DEFAULT (value) FOR column.
  void ParseDefaultConstraint(TVELEntity& entity, TTokenView tokens);
  // MySQL's MODIFY [COLUMN] c definition and CHANGE [COLUMN] old new
  // definition: the column takes the new definition whole (and the new
  // name), keeping its place in keys and indexes; FIRST and AFTER move it.
  void ParseRedefinedColumn(TVELEntity& entity, TTokenView clause);
  // MySQL's RENAME clauses of ALTER TABLE: RENAME [TO | AS] name (the
  // table), RENAME COLUMN a TO b, RENAME {INDEX | KEY} a TO b. What the
  // model holds takes the new name; keys and indexes keep referring to it.
  void ParseRenameClause(TVELEntity& entity, TTokenView clause);
  // MySQL's RENAME TABLE a TO b [, c TO d ...], applied in order.
  void ParseRenameTable(TTokenView tokens);
  void RenameTable(TVELEntity& entity, const std::string& nameToken);
  // The columns of the statement being read that MySQL's BINARY attribute
  // gives their character set's binary collation: the set is the column's
  // own or the table's, which its options name after the columns.
  void ResolveBinaryCollations(const TVELEntity& entity);

  // ---- data types
  // Fills the attribute's data type (or binds the attribute to the domain the
  // type names) or the domain's; start is the type's first word. Uses only
  // Model and StringsTable, so a parser with nothing else set may read a type
  // text. A start of -1 (no type) raises.
  void ParseDataType(int start, TVELAttribute* attribute, std::span<std::string> tokens, TVELDomain* domain);
  // A type followed by COMPUTED BY (expression): the column is made computed,
  // its declared type kept beside the expression. False for any other type.
  bool ReadTypedComputedColumn(int start, TVELAttribute& attribute, std::span<std::string> tokens);

  // ---- domains, types, rules, defaults and comments
  // COMMENT ON / LABEL ON, or EXEC sp_addextendedproperty with a description.
  void ParseComment(TTokenView tokens, const std::string& text);
  void ParseCreateRule(TTokenView tokens);
  void ParseCreateDefault(TTokenView tokens);
  void ParseBindRule(TTokenView tokens);
  void ParseBindDefault(TTokenView tokens);
  void ParseCreateDomain(TTokenView tokens);
  void ParseAddType(TTokenView tokens);

  // ---- indexes, views, routines, triggers and sequences
  // With an entity the index element of its CREATE TABLE, without one a
  // statement.
  void ParseCreateIndex(TVELEntity* entity, TTokenView tokens);
  // PostgreSQL's name for an index made without one: its table's, its
  // columns' ("expr" for an expression) and "idx", numbered on a clash.
  // The index takes it; the name is answered.
  static std::string NameIndexAsServer(TVELEntity& table, TVELIndex& index);
  // ALTER DOMAIN d ADD [CONSTRAINT [c]] CHECK (...): isql's extracts give
  // domains their checks so, after every domain is made.
  void ParseAlterDomain(TTokenView tokens);
  // The CHECK at check of a domain's statement: the first becomes the
  // domain's check, with its name; each further one is kept as written
  // beside it (ep_morechecks).
  void AddDomainCheck(TVELDomain& domain, TTokenView tokens, int check);
  // CREATE INDEX or CREATE TRIGGER on a (materialized, indexed) view of the
  // model: the statement joins the view's code, and an Info line names it
  // (what: "Index", "Trigger"). False when no view has the name.
  bool AppendToViewCode(const std::string& viewName, TTokenView tokens, std::string_view what,
                        const std::string& objectName);
  void ParseCreateProcedure(TTokenView tokens);
  void ParseCreateView(TTokenView tokens);
  void ParseCreateSequence(TTokenView tokens);
  void ParseCreateTrigger(TTokenView tokens);
  // An object the model has no kind for (CREATE AGGREGATE, a composite or
  // range type), made by CREATE <kind> name: a routine of that name whose
  // code is the statement, and an Information line.
  void KeepAsRoutine(std::string_view kind, TTokenView tokens);
  // A package and its body: the model has no kind for them; both are kept
  // as one routine whose code makes the package, then its body.
  void KeepPackage(TTokenView tokens);

  // What a reader applied to the model of the statement being parsed (or
  // named in a line of its own): the tokens of the range, which must be a
  // stretch of the statement's own token list (a copy marks nothing). At the
  // statement's end the words no reader marked are named in one Warning, so
  // a clause nobody taught the import is named too.
  void MarkApplied(TTokenView range);
  // The whole statement, for readers that keep it as it is written (the code
  // of a view or routine) or apply it before it is cut into tokens.
  void MarkStatementApplied() { statementApplied_ = true; }
  // One Warning naming a statement that nothing read:
  // "<kind> <name>: not kept: the whole statement".
  void NameUnreadStatement(const std::string& text);

  void AddMessage(TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object);
  void DoObjectAdded(TVELNamedObject* object);
  // The references put back, once, left to right. On targets whose id holds
  // "MYSQL" a doubled quote inside a single-quoted literal is written \'.
  std::string ExpandStringRefs(std::string_view text) const;

private:
  bool OptionOff(std::string_view key) const { return ImportOptions.GetValue(key) == "0"; }
  // Expanded, then unquoted.
  std::string NameOf(const std::string& token) const;
  // The text of a COMMENT literal: on MySQL its value as the server reads
  // it (escapes and doubled quotes resolved), elsewhere NameOf.
  std::string CommentOf(const std::string& token) const;
  // A name written without quotes as the server keeps it: in lower or upper
  // case where the target folds bare names so. Anything quoted stays as written.
  std::string FoldBareName(std::string text) const;
  // By the whole non-quoted name, then by the bare object name.
  TVELEntity* FindTable(std::string_view name) const;
  TVELEntity* FindTableIgnoringCase(std::string_view name) const;
  // On SQLite, what makes the table named so itself: "sqlite" for the
  // engine's own tables (sqlite_sequence), the virtual table's name for a
  // table its module keeps its data in; empty for any other table.
  std::string EngineMadeTable(std::string_view name) const;
  // The first domain of the name, any case.
  TVELDomain* FindDomain(std::string_view name) const;

  // Scripts name tables and types thousands of times: the model's objects by
  // name, caught up with the objects appended since the last look-up (an
  // import only appends, and names objects as it makes them). A hit is
  // confirmed through the model's identifier index; when that fails the
  // model's own search answers and the index starts again.
  struct TNameIndex;
  TNameIndex& Names() const;
  mutable std::unique_ptr<TNameIndex> names_;
  // The tokens of the statement being parsed; one list serves them all, so
  // its room is not made again for every statement.
  TStringList statementTokens_;
  // Per token of statementTokens_, whether a reader applied it (MarkApplied).
  std::vector<char> appliedTokens_;
  bool anyApplied_ = false;
  bool statementApplied_ = false;
  // After a statement: the Warning naming the words that no reader applied,
  // when some were applied; false when none were (the caller decides).
  bool NameUnappliedWords();
  int namedLines_ = 0;  // Warning and Error lines of the run
  std::map<std::string, int> skipped_;  // statement kind -> statements skipped
  std::map<std::string, int> leftOut_;  // statement kind -> statements the import's options leave out
  int skippedCount_ = 0;
  // Whether the target's server keeps the blanks that end lines of code,
  // so that the import's fix-ups leave them.
  bool keepCodeLineEnds_ = false;
  int objectsAdded_ = 0;  // objects made, and tables an ALTER TABLE changed
  // The first schema of the last SET search_path: where the objects the
  // statements after it name without a schema are made.
  std::string searchPathSchema_;
  // The schemas of that SET search_path as written, those every path holds
  // left out; empty where the path is the default one. A body read under it
  // keeps it (ep_searchpath), so that it is made under it again.
  std::string searchPath_;
  void NoteSearchPath(TVELNamedObject& object) const;
  // The schema an object named `name` is made in: the one written, else the
  // search path's. A name holding a dot gets the target's default schema,
  // so that it stays one name ("application/vnd.x+json") when written.
  std::string SchemaFor(const std::string& schema, const std::string& name) const;
  // DROP TABLE, VIEW, FUNCTION, SEQUENCE, INDEX, DOMAIN, TYPE or TRIGGER of
  // objects the model holds: they go from it. False when the statement drops
  // nothing the model holds (the DROP ... IF EXISTS before a CREATE). A
  // routine's DROP that finds nothing without IF EXISTS is a Warning.
  bool ApplyDrop(const std::string& text);
  // The routine of the model that a CREATE OR REPLACE of this name and code
  // restates: the one of the same name and schema whose input arguments
  // have the same types. None when the statement makes another overload.
  TVELProcedure* FindRestatedRoutine(const std::string& nameToken, std::string_view code) const;
  // The constraints of the table the script made without a name, each with
  // the name PostgreSQL gave it, by which later statements name it; none on
  // other targets.
  std::vector<std::pair<std::string, TVELConstraint*>> ServerNamedConstraints(TVELEntity& entity) const;
  // The table's constraint (the key included) of the name, or the unnamed
  // one the server gave that name.
  TVELConstraint* FindConstraint(TVELEntity& entity, const std::string& name);
  // ALTER TABLE ... DROP of a column, key, constraint or index.
  static bool DropsModelledPart(TTokenView clause);
  void DropFromTable(TVELEntity& entity, TTokenView clause);
  // ALTER SEQUENCE s OWNED BY t.c: the server drops the sequence with its
  // column. Kept as a statement of the table's, run after the table is made.
  bool KeepSequenceOwner(const std::string& text);
  // After LinkSequences: a sequence that numbers its owner column is marked
  // (ep_ownedby); any other ownership is kept as a statement of the table's.
  void KeepSequenceOwners();
  // A column that numbers itself by the sequence the server made for it
  // keeps that sequence's name when its table or it is renamed: the names
  // before the first rename, and after the script a statement of the
  // table's that gives the sequence made anew that name.
  struct TNumberingSequence {
    int32_t Table, Column;
    std::string Name;
  };
  std::vector<TNumberingSequence> numberingSequences_;
  void NoteNumberingSequences(const TVELEntity& entity);
  void KeepNumberingSequenceNames();
  struct TSequenceOwner {
    int32_t Sequence, Table, Column;
  };
  std::vector<TSequenceOwner> sequenceOwners_;
  // ALTER INDEX parent ATTACH PARTITION child: the partition's index or key
  // is the server's copy of its parent's, made with the partition; written
  // again it would collide. It goes from the partition.
  bool AttachIndexPartition(const std::string& text);
  // Objects the model has no place for, each named by a Warning: an EXCLUDE
  // constraint (true when the element is one), row-level security (which a
  // PostgreSQL table keeps as a statement of its own), a policy, a cast, a
  // publication, and a schema that ends up holding nothing.
  bool WarnExcludeConstraint(const TVELEntity& table, TTokenView element);
  // CREATE STATISTICS ... FROM t: the model has no statistics objects; the
  // statement is kept as one of t's own (EndTableScript), or named by a
  // Warning when the model holds no t.
  bool KeepStatistics(const std::string& text);
  bool WarnUnmodelledObject(const std::string& text, const std::string& first, const std::string& second);
  void WarnEmptySchemas();
  TStringList createdSchemas_;
  // A piece of a MySQL script that is the client's "source file" command
  // (or "\\. file"), one a line: each file is read in its place. False for
  // any other piece.
  bool ReadSourcedFiles(const std::string& piece);
  // The file a source command names, relative to the imported script's
  // folder (and inside it) or absolute: a regular file of a sane size that
  // is not being read already. A line names each file read or refused.
  void ReadSourcedFile(const std::string& written);
  // The files being read through source commands, innermost last.
  std::vector<std::filesystem::path> sourcing_;
  // What the whole import read through source commands: a few small files
  // that each load the next ones twice would otherwise read for hours.
  int sourcedFiles_ = 0;
  std::uint64_t sourcedBytes_ = 0;
  int sourcesNotFollowed_ = 0;
  // Columns declared BINARY whose collation waits for their table's
  // character set (ResolveBinaryCollations); never kept past a statement.
  std::vector<TVELAttribute*> binaryColumns_;
  void ReadSearchPath(std::string_view rest);
  // ALTER SEQUENCE | [MATERIALIZED] VIEW [IF EXISTS] name RENAME TO other:
  // false when the model holds no such object.
  bool RenameObject(const std::string& text);
  // SET GENERATOR name TO n: the generator's start value.
  void ReadGeneratorValue(std::string_view rest);
  // ParseStatement, and the statement's entry in StatementAccounts.
  void ParseAccountedStatement(const std::string& text);
  // Asked for nearly every token: the answer is kept for the target it was
  // given for.
  bool TargetIsMySQL() const;
  // The target leaves a key column nullable unless it is declared NOT NULL.
  bool KeepsDeclaredKeyNullability() const;
  // The target keeps a column declared without a type so (SQLite): the
  // column's words from `start` on name no type when the first is a column
  // constraint's (NOT NULL, DEFAULT ...) or there are none.
  bool DeclaresNoType(int start, TTokenView tokens) const;
  // The kind of a generated column that names none (the definition's
  // generatedcolumnkind); empty where the target always names it.
  std::string GeneratedColumnKind() const;
  mutable const TVELDataDictionary* mySQLModel_ = nullptr;
  mutable std::string mySQLId_;
  mutable bool isMySQL_ = false;
  // The tokens from from on, expanded, line breaks as CR LF: the code of
  // views, routines and triggers. Empty for a from of -1.
  std::string JoinExpanded(TTokenView tokens, int from) const;
  // Schema and object name of an expanded name token, quotes removed.
  void SplitObjectName(const std::string& token, std::string& schema, std::string& name) const;
  // A new top-level object of the kind, named and given its schema by the
  // name token, and announced; with serverCase a bare name as the server
  // keeps it (ServerCaseName).
  TVELDatabaseObject* AddNamedObject(TVELObjectType type, const std::string& nameToken, bool serverCase = false);
  // The name of a routine, trigger or sequence the name token makes: on a
  // target that folds bare names to upper case, a name written without
  // quotes is the server's upper-case one, which the bodies that call it
  // bare name; the model's name is that one, as a catalogue import gives it.
  std::string ServerCaseName(const std::string& nameToken, std::string name) const;
  // A name token that may be a literal written N'...'.
  std::string NationalName(const std::string& token) const;
  // CREATE RULE and CREATE DEFAULT: name -> text into the list.
  void ParseNamedText(std::string_view word, TTokenView tokens, TVELSettingsList& list);
  // One sp_addtype call: the arguments after the procedure's name.
  void ReadAddTypeCall(TTokenView call);
  // sp_bindrule (rule) and sp_bindefault.
  void ParseBind(std::string_view procedureWord, TTokenView tokens, bool rule);
  void ParseCommentOn(TTokenView tokens);
  // COMMENT ON INDEX, CONSTRAINT ... ON table, or STATISTICS (the kind's
  // word at wordAt): the index's or constraint's comment, a statistics
  // object's after the statement its table keeps; a Warning names one the
  // model has no place for.
  void CommentOnTablePart(TTokenView tokens, int wordAt, const std::string& comment);
  // The table's constraint of that name, or the unnamed one the server gave
  // it (t_pkey, t_a_fkey, t_a_key, t_a_check), which then takes the name.
  TVELConstraint* FindConstraintByServerName(TVELEntity& table, const std::string& name) const;
  // The name PostgreSQL gives a check written without one: the table's, the
  // one column the check reads (a column check's own) and "check".
  static std::string ServerCheckName(const TVELEntity& table, const TVELConstraint& check);
  // COMMENT ON SCHEMA, the name at nameAt.
  void ParseSchemaComment(TTokenView tokens, int nameAt);
  void ParseExtendedProperty(const std::string& text);
  // The script file as engine text.
  std::string LoadSource() const;
  void LinkSequences();
  void RetryDeferredForeignKeys();
  void ClearNullDefaults();
};

// Four passes, each on the result of the one before: enclosing double
// quotes, single quotes, backquotes are removed with every other single such
// quote of the text (a doubled one is one quote of the name), then enclosing
// brackets with every other bracket.
std::string UnquoteIdentifier(std::string_view text);
// Entity (1), index (9), sequence (8), procedure (14), trigger (7), view (15)
// by the word after the first CREATE (or RECREATE) of the statement; 0 for
// anything else, and for GRANT and REVOKE statements.
TVELObjectType ClassifyStatement(TTokenView tokens);
// What ends one statement of a routine's code inside the block the target's
// routine template writes, for a routine whose code makes several objects
// (a package and its body): the template's text after the code, less a
// last line that gives the client its own terminator back (SET TERM ; ^,
// DELIMITER ;).
std::string RoutineStatementEnd(const TVELDatabaseSettings& settings);
// The upper-cased word of the object kind a CREATE statement makes, after
// OR REPLACE, OR ALTER, CONSTRAINT, TEMPORARY, DEFINER = x and the like:
// "TABLE", "FUNCTION", "TRIGGER"...; empty for any other statement.
std::string CreatedKind(TTokenView tokens);
// The short form for a type text of a catalogue: name, length, precision,
// items, auto-number with seed and increment, unsigned and zero-fill.
void ParseDataTypeText(std::string_view text, TVELDataType& dataType);
// A column's type that a catalogue gives in pieces rather than as text,
// stored as ParseDataType stores the same declaration read from a script:
// typeName as that reads it (upper-cased words, a synonym or the list's
// name), arrayOptions the brackets after it, length "0" for none.
void StoreDataTypePieces(TVELDataType& dataType, std::string_view typeName, std::string_view arrayOptions,
                         std::string_view length, int32_t precision);

// MySQL 8's NOT ENFORCED of a check, as the model keeps it: in the versioned
// comment mysqldump writes, which MySQL 8.0.16 and later run and MariaDB
// (which has no such clause and refuses it bare) passes over.
inline constexpr std::string_view kMySQLNotEnforced = "/*!80016 NOT ENFORCED */";
// The Warning that names such a check: MariaDB enforces it.
std::string MySQLNotEnforcedWarning(std::string_view table, std::string_view check);

// The affinity SQLite gives a declared type (INTEGER, TEXT, BLOB, REAL or
// NUMERIC), by its rules in their order; BLOB for none.
std::string_view DeclaredTypeAffinity(std::string_view declared);
