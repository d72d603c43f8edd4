#pragma once
// One target database system as its definition file describes it: names and
// kind, script syntax, connection parameters, capability flags, name lengths,
// option codes, labels and the SQL templates. Fields carry the names of the
// file's keys, so a key cited anywhere is found here under the same spelling.
//
// The object starts empty (every field zero or empty: callers that build a
// definition by hand rely on it); LoadDefinition reads every key again, so a
// second load keeps nothing of the first file.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zObjectTypes.h"
#include "elements/zSettingsList.h"
#include "targets/zNameLength.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

class TVELDatabaseSettings {
public:
  TVELDatabaseSettings() = default;
  TVELDatabaseSettings(const TVELDatabaseSettings&) = delete;
  TVELDatabaseSettings& operator=(const TVELDatabaseSettings&) = delete;

  // The target id: the base name of the definition file. Set before loading.
  std::string DBID;

  // [general]
  std::string dbmsname, targettype, drivername, reservedwordsfile, keywordsfile, comparisonrulesfile,
      invalidobjectnamechars;
  bool precisionincludescale = false;
  std::string dbdateformat, dbtimeformat;

  // [scriptelements]
  std::string BLOCKCOMMENTBEGIN, BLOCKCOMMENTEND;
  bool AddTerminatorAfterBlockComment = false;
  // QUOTE quotes text literals only; identifiers take the DELIMITER keys.
  std::string LINECOMMENT, QUOTE, DELIMITERDDLBEGIN, DELIMITERDDLEND, DELIMITERDMLBEGIN, DELIMITERDMLEND,
      TERMINATOR, BLOCKTERMINATOR, commit;
  TVELTextFormat internaltextformat = tfMixedCase;
  // The server folds a name written without delimiters to upper case, so a
  // check or routine text that writes "lo" reaches only "LO".
  bool foldsunquotednames = false;
  // The server folds a bare name to lower case ("Person" makes person): the
  // script import names the object as the server does.
  bool foldsunquotednamestolower = false;
  // The server folds a bare name to upper case (employee makes EMPLOYEE):
  // the script import names the object as the server does, so the create
  // script makes the catalogue's names and bare references in code find them.
  bool foldsunquotednamestoupper = false;
  // The scripts write a name that is a reserved word between the DDL
  // delimiters, so the server takes it: the model check names such a name in
  // a Warning rather than refusing it.
  bool quotesreservednames = false;

  // [prefixes] applyprefixto
  TVELObjectTypes PrefixObjectTypes;

  // [reverseengineering]
  bool getdatabasenamessupported = false, renativeimporteravailable = false;
  // The engine keeps each view's and trigger's statement as it was written,
  // and its readers see that text: the import keeps a name the statement
  // wrote without delimiters so.
  bool keepscodetext = false;
  // Kept as read beside its expansion: the expanded lines cannot be written
  // back, their "GRP" lines would be expanded a second time.
  std::string redbparams;
  TVELSettingsList ReverseEngineeringParameters;
  std::string refilefilter, reInfoText, defaultschema;

  // [forwardengineering] fedbparams
  TVELSettingsList ForwardEngineeringParameters;
  std::string fefilefilter, feinfotext;

  // [modifydatabase] moddbparams
  TVELSettingsList ModifyDatabaseParameters;
  std::string modfilefilter, modinfotext;

  // [keybehaviour]
  bool pkautoindexed = false, fkautoindexed = false, pkalwaysnotnull = false, uniquealwaysnotnull = false,
       pkimplicitunique = false, autonumberalwaysindexed = false, autonumberalwayspk = false,
       autonumberalwaysnotnull = false, pkontop = false, fkonlytopk = false;
  // The engine leaves a key column nullable unless it is declared NOT NULL:
  // an import keeps the declared nullability of key columns (see
  // TVELAttribute::NullableKey), while keys drawn in a model follow
  // pkalwaysnotnull.
  bool pknullableunlessdeclared = false;
  // startbeforefirstvalue: an identity or sequence gives its START WITH value
  // plus its increment first, not the value itself (Firebird 3), so a model
  // moving to or from such a target shifts its starts to keep the first value.
  bool startbeforefirstvalue = false;
  // timefunctionsneedprecision: a time function in the default of a type
  // with fractional seconds must name as many digits as its column has
  // (MySQL refuses DATETIME(6) DEFAULT CURRENT_TIMESTAMP).
  bool timefunctionsneedprecision = false;
  // renamedfkname: the form of the foreign key names the server gives keys
  // itself and renames with their table ("%tablename%_ibfk_%n%"); empty
  // where a table's rename leaves its keys' names alone.
  std::string renamedfkname;

  // [namelengths]
  int32_t maxtablenamelength = 0, maxcolumnnamelength = 0, maxindexnamelength = 0, maxdomainnamelength = 0,
          maxtriggernamelength = 0, maxsequencenamelength = 0, maxprocedurenamelength = 0,
          maxviewnamelength = 0, maxconstraintnamelength = 0;
  // What the lengths above count: characters unless the target keeps names
  // in a fixed number of bytes or of UTF-16 code units.
  TNameLengthUnit namelengthunit = TNameLengthUnit::Characters;
  // The server cuts a longer name to the limit instead of refusing it
  // (PostgreSQL): the script runs, the object gets another name.
  bool cutslongnames = false;

  // [supported]
  // keepunlisteddatatypes: a type the list lacks (an extension's, a range, a
  // type with modifiers of its own) is kept as written and written back so,
  // instead of becoming the list's nearest type.
  bool keepunlisteddatatypes = false;
  // keepdeclareddatatypes: the engine keeps each column's type as it was
  // declared and shows that text in its catalogue (SQLite): a synonym, extra
  // words (INTEGER UNSIGNED) or a length the list's type does not take are
  // kept as written too. Needs keepunlisteddatatypes.
  bool keepdeclareddatatypes = false;
  // keepsnulldefaults: the engine keeps a column's written DEFAULT NULL and
  // shows it in its catalogue (SQLite's table text and table_info), so an
  // import keeps it too instead of dropping it as saying nothing.
  bool keepsnulldefaults = false;
  // generatedcolumnkind: the kind (VIRTUAL or STORED) a generated column has
  // when its definition names none. A target that sets it also reads the
  // short form "[GENERATED ALWAYS] AS (expression)" after a column's type;
  // empty means the kind is always written and STORED is taken.
  std::string generatedcolumnkind;
  bool enableindexes = false, enablerefint = false, enabledomains = false, enabletriggers = false,
       enablesequences = false, enableviews = false, enableprocedures = false, enablerules = false,
       enabletableoptions = false, enableattributeoptions = false, enableindexoptions = false,
       enableindexexpressions = false, enablerelationships = false, enablepkconstraintnames = false,
       enablepkconstraintoptions = false, enablefkconstraintnames = false, enablefkconstraintoptions =
       false, enableuniqueconstraintnames = false, enableuniqueconstraintoptions = false,
       enablechecktableconstraintnames = false, enablechecktableconstraintoptions = false,
       enablecheckcolumnconstraintnames = false, enablecheckcolumnconstraintoptions = false,
       enablenotnullconstraintnames = false, enablenotnullconstraintoptions = false,
       enabledefaultconstraintnames = false, enabledefaultconstraintoptions = false, enabletableconstraints
       = false, enableschemas = false, enablecolumncollate = false, enablebeginendtablescripts = false,
       enablebeginendscripts = false, enableupdatedatabase = false, enableupdatemodel = false,
       enabletablecomments = false, enablecolumncomments = false, enablesequencecomments = false,
       enableprocedurecomments = false, enablerulecomments = false, enableviewcomments = false;
  std::string pkclustering;
  TStringList PKClusteringCodes;
  // What the server refuses although the model may hold it: statements
  // (their opening words, "CREATE AGGREGATE") of views and routines kept as
  // written, and words of a column's options ("ON UPDATE"); operators,
  // words and literal forms of other dialects that a check carried to this
  // target as written would use ("~", "ILIKE", "E'").
  TStringList UnsupportedStatements, UnsupportedColumnOptions, UnsupportedCheckSyntax;

  // [indexes]: the texts as read, and split at ";" (a leading ";" gives the
  // empty "no code" entry first).
  std::string idxordercodes, idxcolumnordercodes, idxtypecodes, idxcasecodes, idxcompressioncodes,
      idxclustering;
  TStringList IdxOrderCodes, IdxColumnOrderCodes, IdxTypeCodes, IdxCaseCodes, IdxCompressionCodes,
      IdxClusteringCodes;
  // Where an index name must be unique: "table" where each table has index
  // names of its own (MySQL), else (empty) in its schema, or the database
  // where the target has no schemas.
  std::string indexnamescope;
  // Kinds of key ("PRIMARY KEY", "UNIQUE", "FOREIGN KEY") for which the
  // server makes an index under the key's own name, which index names of
  // that scope must then leave free.
  TStringList IndexNamingKeys;
  // Types (list names) no index can hold, and types an index holds only
  // through a key prefix written with the column ("(10)").
  TStringList UnindexableTypes, PrefixIndexTypes;
  // The longest index key the server makes, in bytes (0: no limit of its
  // own), a character of a text column counting indexkeycharbytes (0 as 1).
  int32_t maxindexkeylength = 0, indexkeycharbytes = 0;
  // Words of an index column's options the server refuses (NULLS FIRST).
  TStringList UnsupportedIndexColumnOptions;
  // Index types (of idxtypecodes) the key rules above do not bind: a MySQL
  // FULLTEXT index takes whole TEXT columns.
  TStringList UnboundIndexTypes;
  // The types (list names) a text or a binary of no length becomes where a
  // key of a moved model holds it and the server keys no such type; the
  // binary's character set where the type needs one (Firebird's OCTETS).
  std::string keytexttype, keybinarytype, keybinarycharset;
  // On where a foreign key joins only columns of one type (MySQL, Firebird:
  // an INTEGER to a BIGINT is refused), and where one set of columns holds
  // one key at most (Firebird refuses a unique key on the primary key's).
  bool foreignkeytypesmatch = false, onekeypercolumns = false;
  // On where a foreign key refers only to a primary or unique key, never to
  // a unique index alone (Firebird).
  bool foreignkeysneedkeyconstraint = false;
  // Where a key of several columns stores each column in chunks of this
  // many bytes, each chunk taking one byte more (Firebird: 4, a compound
  // key's column takes 5 bytes for each 4 it holds); 0 where it does not.
  int32_t compoundkeychunkbytes = 0;
  // The longest comment of a column the server keeps, in characters (0: no
  // limit of its own; MySQL: 1024).
  int32_t maxcolumncommentlength = 0;
  // Clauses of a foreign key the server refuses (DEFERRABLE, INITIALLY on
  // MySQL and Firebird, whose keys are checked at once).
  TStringList UnsupportedFKOptions;

  // [schemas]
  std::string schemalabel, schemaslabel;

  // [sequences]
  std::string seqlabel, seqslabel;
  bool EnableSeqIncrement = false, EnableSeqMin = false, EnableSeqMax = false, EnableSeqCache = false,
       EnableSeqIntegerType = false;
  TStringList SeqCycleCodes, SeqOrderCodes, SeqCacheCodes, SeqIntegerTypes;

  // [rules] ruletypes
  TStringList RuleTypes;

  // [triggers]; "#13#10" in the file is a line break here.
  std::string autonumbertriggertemplate;
  // On where a trigger lives in its table's schema and the server refuses a
  // schema before its name (PostgreSQL): %triggername% is then the name alone.
  bool triggernamewithoutschema = false;

  // [autonumber]
  std::string autoinclabel;
  uint8_t simulateautonumber = 0;
  std::string autonumberdefaulttemplate;

  // [refint]
  TVELReferentialActions RefIntOnDelete, RefIntOnUpdate;

  // [sqlcommands]: held exactly as written; "#13#10" stays for the template
  // filler to decode. Empty means the target has no such statement.
  // SQLCreatePartition makes a table that is a partition of another (its
  // columns are the parent's); a target without it has no partitions.
  // SQLCreateVirtualTable makes a table served by a module (its columns are
  // the module's to declare); a target without it has no virtual tables.
  // SQLCreateTableIndex is an index written inside CREATE TABLE, for the
  // table's %autonumberkeys%: the key a numbered column that leads no
  // primary key needs before the server takes the table at all.
  std::string SQLCreateTable, SQLCreatePartition, SQLCreateVirtualTable, SQLCreateTableIndex, SQLCreateColumn, SQLCreateIndex, SQLCreateUniqueConstraint,
      SQLCreatePKConstraint, SQLCreateFKConstraint, SQLCreateDefaultConstraint, SQLCreateNotNullConstraint,
      SQLCreateCheckConstraint, SQLIndexColumn, SQLCreateDomain, SQLCreateType, SQLCreateTrigger,
      SQLCreateSequence, SQLCreateProcedure, SQLCreateView, SQLCreateRule, SQLCreateTempTable,
      SQLBeforeInsertData, SQLAfterInsertData, SQLCopyData, SQLCreateTempTableColumn, SQLDropTable,
      SQLDropColumn, SQLDropConstraint, SQLDropPKConstraint, SQLDropFKConstraint, SQLDropUniqueConstraint,
      SQLDropCheckConstraint, SQLDropUnnamedPKConstraint, SQLDropUnnamedCheckConstraint,
      SQLDropNotNullConstraint, SQLDropDefaultConstraint, SQLDropIndex,
      SQLDropDomain, SQLDropType, SQLDropTrigger, SQLDropSequence, SQLDropProcedure, SQLDropRule,
      SQLDropView, SQLDropViewIfExists, SQLDropTableComment, SQLDropColumnComment, SQLAddColumn, SQLAddCheckConstraint,
      SQLAddUniqueConstraint, SQLAddPKConstraint, SQLAddFKConstraint, SQLAddDefaultConstraint,
      SQLAddNotNullConstraint, SQLAddColumnComment, SQLAddTableComment, SQLAddViewComment,
      SQLAddProcedureComment, SQLAddSequenceComment, SQLAddRuleComment, SQLModifyColumnDataType,
      SQLModifyPosition, SQLModifyColumn, SQLModifyColumnSetDefault, SQLModifyColumnDropDefault,
      SQLModifyColumnSetNotNull, SQLModifyColumnDropNotNull, SQLModifyDomainDataType,
      SQLModifyDomainSetDefault, SQLModifyDomainDropDefault, SQLModifyDomainDropCheck,
      SQLModifyDomainAddCheck, SQLRenameTable, SQLRenameColumn, SQLRenameDomain, SQLModifyColumnComment,
      SQLModifyTableComment, SQLModifyViewComment, SQLModifyProcedureComment, SQLModifySequenceComment,
      SQLModifyRuleComment, SQLEnableTrigger, SQLDisableTrigger, SQLAddSchema, SQLEnableFKConstraint,
      SQLDisableFKConstraint, SQLEnableFKConstraints, SQLDisableFKConstraints, SQLEnablePKConstraint,
      SQLDisablePKConstraint, SQLEnablePKConstraints, SQLDisablePKConstraints, SQLEnableUniqueConstraint,
      SQLDisableUniqueConstraint, SQLEnableUniqueConstraints, SQLDisableUniqueConstraints,
      SQLEnableCheckConstraint, SQLDisableCheckConstraint, SQLEnableCheckConstraints,
      SQLDisableCheckConstraints, SQLCreateScriptHead, SQLStartTransAction, SQLEndTransAction;

  // Compared without regard to case. DefaultKeywords are the words a default
  // value may hold unquoted (the "DEFAULT:" lines of the reserved-word file).
  TStringList ReservedWords, DefaultKeywords, Keywords;

  std::function<void(TVELDatabaseSettings* sender)> OnLoaded;
  // Set while a LoadDefinition runs and kept when it raises: the fields are
  // then defaults, not the target's, and nothing may be judged by them.
  bool DefinitionFailed = false;

  // Raises "Database definition file ... not found." for a missing file or an
  // id that is not a bare name; nothing outside the definitions folder is read.
  void LoadDefinition();
  // What LoadDefinition of the same id gives, taken from settings that have
  // just loaded it, without reading the files again.
  void AssignLoadedDefinition(const TVELDatabaseSettings& loaded);
  // Updates the file in place: lines it does not write stay as they are.
  void SaveDefinition() const;
  void LoadReservedWords();
  void LoadKeywords();

  std::string QuoteDDLName(std::string_view name) const;
  // On a target that folds unquoted names, whether a name part may go into a
  // script without delimiters and still be read back as written: lower-case
  // letters, digits and underscores, starting with a letter, and no reserved
  // word. Which names a script writes bare is the model's decision.
  bool CanWriteNameBare(std::string_view part) const;
  // One name part without delimiters where the script reads it back so (a
  // plain identifier that is no reserved word, in the case the server folds
  // bare names to, if it folds them), else in the DDL delimiters.
  std::string QuoteDDLNameWhereNeeded(std::string_view part) const;
  // One name part in the DDL delimiters, a dot or a quote in it kept as its own.
  std::string QuoteDDLNameAsOnePart(std::string_view part) const;
  std::string UnquoteDDLName(std::string_view name) const;
  std::string QuoteDMLName(std::string_view name) const;
  std::string UnquoteDMLName(std::string_view name) const;
  // A name read from a database (quote characters and dots are part of it)
  // for "%I" in a statement, in the DML delimiters.
  TSQLIdentifier DMLIdentifier(std::string_view name) const;
  bool SupportsCheckConstraintNames() const;
  // The name the server gives the foreign key `keyName` when its table
  // `oldTable` becomes `newTable` (renamedfkname); "" where it keeps it.
  std::string FKNameAfterTableRename(std::string_view keyName, std::string_view oldTable,
                                     std::string_view newTable) const;
  bool SupportsConstraintOptions() const;
  // enablerulecomments does not count.
  bool SupportsComments() const;
};

// ---- The table of keys --------------------------------------------------------

enum class TDefinitionKeyKind : uint8_t {
  Text,
  TextOrDefault,     // empty after trimming reads as the default
  LineBreakText,     // "#13#10" in the file, CR LF in memory
  Flag,
  Integer,
  Byte,              // the low eight bits of the integer
  CodeText,          // a text that is also split at ";" into its code list
  CodeList,          // split at ";", held only as the list
  TextFormat,
  NameLengthUnit,    // "characters", "bytes" or "utf-16"
  ObjectTypes,
  ReferentialActions,
  Parameters,        // ";" list of KEY=value entries
  ChoiceParameters,  // as Parameters, with choice groups
};

struct TDefinitionKey {
  const char* Section;
  const char* Name;
  TDefinitionKeyKind Kind;
  const char* Default;  // flags "1"/"0", integers in decimal
  std::string TVELDatabaseSettings::*Text = nullptr;
  bool TVELDatabaseSettings::*Flag = nullptr;
  int32_t TVELDatabaseSettings::*Integer = nullptr;
  uint8_t TVELDatabaseSettings::*Byte = nullptr;
  TStringList TVELDatabaseSettings::*List = nullptr;
  TVELSettingsList TVELDatabaseSettings::*Parameters = nullptr;
  TVELReferentialActions TVELDatabaseSettings::*Actions = nullptr;
  // A key only some targets need: a file without it reads as empty, and a
  // save leaves it out while it stays empty, so the other definitions keep
  // their bytes.
  bool Optional = false;
};

// Every key of the definition file, in file order: loading, saving and the
// tests walk this one table.
const std::vector<TDefinitionKey>& DefinitionKeys();
// The key's value in the form SaveDefinition writes it.
std::string DefinitionKeyText(const TVELDatabaseSettings& settings, const TDefinitionKey& key);

// ---- Conversions of single keys ----------------------------------------------

// Capital letters anywhere: R Restrict, C Cascade, N Set Null, D Set Default;
// None is always in the set.
TVELReferentialActions RefIntActionsFromText(std::string_view text);
// Letters of the members present in the order R, C, N, D.
std::string RefIntActionsToText(const TVELReferentialActions& actions);
// ";" list of ENTITY, INDEX, TRIGGER, SEQUENCE, VIEW in any case; other items ignored.
TVELObjectTypes PrefixObjectTypesFromText(std::string_view text);
std::string PrefixObjectTypesToText(const TVELObjectTypes& types);

// Appends the expansion of a redbparams text: an entry "KEY=((c1|c2)(e1|e2))"
// gives "GRPKEY=<group>", "KEY=c1" and then every entry of every choice; other
// entries are added unchanged.
void ParseParameterDefinitions(TStringList& list, std::string_view text);
