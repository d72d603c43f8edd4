#pragma once
// The create, drop and alter engine bound to one connection. Every driver
// makes one (its own subclass or this class) for its connection and frees it;
// the engine runs its statements through the connection it is bound to.
//
// Each statement comes from one template of the target definition filled for
// one model object. In script mode the statements are collected into Script;
// in live mode each runs at once on the connection. The order of the roads is
// kept here; a driver changes single statements through the virtual
// operations below.
#include <cstdint>
#include <functional>
#include <memory>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "elements/zObjectTypes.h"
#include "elements/zSettingsList.h"
#include "utils/zLogger.h"
#include "utils/zStringUtils.h"

class TDBConnection;
class TVELAttribute;
class TVELConstraint;
class TVELDataDictionary;
class TVELDatabaseObject;
class TVELDatabaseSettings;
class TVELDifferences;
class TVELDomain;
class TVELEntity;
class TVELIndex;
class TVELNamedObject;
class TVELNamedObjectsBase;
class TVELNamedObjectsList;
class TVELObjectRefs;
class TVELProcedure;
class TVELRule;
class TVELSequence;
class TVELTemplateFiller;
class TVELTrigger;
class TVELView;

class TDBRestructure : public TVELLogger {
public:
  // Fields in the order drivers know them.
  bool ScriptMode = false;
  TVELSettingsList StepCaptions;
  // Made afresh by every run, on the run's target definition.
  std::unique_ptr<TVELTemplateFiller> Filler;
  // Engine texts; one entry may hold several CR LF lines. Emptied when a run starts.
  TStringList Script;
  TDBConnection* Connection = nullptr;  // not owned
  TVELDataDictionary* Model = nullptr;     // not owned; the new model on the alter road
  TVELDataDictionary* OldModel = nullptr;  // not owned; only on the alter road
  // BEGINDATABASESCRIPT, ENDDATABASESCRIPT, BEGINDROPDATABASESCRIPT, ... set
  // by the caller after the generation directive was applied to them.
  TVELSettingsList SectionTemplates;
  bool OnlySelected = false;
  std::string ProductName, ProductVersion;
  std::string ProjectFile, ProjectName, Author;
  bool IncludeHeader = true;
  bool IncludeComments = true;
  // Statements collected or run since the run started; a step that leaves it
  // unchanged wrote nothing.
  int StatementsWritten = 0;
  // The tables the alter road renamed (their statement written or run), by
  // their identifier in the new model, with their old and new names; emptied
  // when a run starts.
  struct TRenamedTable {
    int32_t ID = 0;
    std::string OldName, NewName;
  };
  std::vector<TRenamedTable> RenamedTables;

  explicit TDBRestructure(TDBConnection* connection);
  ~TDBRestructure() override;

  // The connection's target definition; none without a connection.
  TVELDatabaseSettings* GetDatabaseSettings() const;
  // The caption of the key, expanded for the table or domain when one is given.
  std::string StepCaption(std::string_view key, const TVELNamedObject* object = nullptr) const;

  // ---- The virtual operations. Their order is the drivers' interface: a new
  // operation goes after the last one. Log, inherited from the logger, comes
  // first. Every template operation answers whether a statement was collected
  // or ran.
  virtual void CollectForeignKeysToDrop(TVELObjectRefs& list, const TVELDifferences* differences);
  virtual void CollectForeignKeysToAdd(TVELObjectRefs& list, const TVELDifferences* differences);
  virtual bool CreateTable(TVELEntity& table);
  virtual bool AddColumn(TVELAttribute& column);
  virtual bool CreateIndex(TVELIndex& index);
  virtual bool CreateDomain(TVELDomain& domain);
  virtual bool CreateTrigger(TVELTrigger& trigger);
  virtual bool CreateView(TVELView& view);
  virtual bool CreateSequence(TVELSequence& sequence);
  virtual bool CreateProcedure(TVELProcedure& procedure);
  virtual bool CreateRule(TVELRule& rule);
  virtual bool AddPKConstraint(TVELConstraint& constraint);
  virtual bool AddFKConstraint(TVELConstraint& constraint);
  virtual bool AddNotNullConstraint(TVELConstraint& constraint);
  virtual bool AddUniqueConstraint(TVELConstraint& constraint);
  virtual bool AddCheckConstraint(TVELConstraint& constraint);
  virtual bool AddDefaultConstraint(TVELConstraint& constraint);
  virtual bool AddTableComment(TVELEntity& table);
  virtual bool AddColumnComment(TVELAttribute& column);
  virtual bool AddViewComment(TVELView& view);
  virtual bool AddProcedureComment(TVELProcedure& procedure);
  virtual bool AddRuleComment(TVELRule& rule);
  virtual bool AddSequenceComment(TVELSequence& sequence);
  virtual bool DropTable(TVELEntity& table);
  // A constraint without a name runs the template only when a name
  // placeholder closes an optional group ("%constraintname%}" ...).
  virtual bool DropConstraint(TVELConstraint& constraint, std::string_view templ);
  virtual bool DropPKConstraint(TVELConstraint& constraint);
  virtual bool DropFKConstraint(TVELConstraint& constraint);
  virtual bool DropNotNullConstraint(TVELConstraint& constraint);
  virtual bool DropUniqueConstraint(TVELConstraint& constraint);
  virtual bool DropCheckConstraint(TVELConstraint& constraint);
  virtual bool DropDefaultConstraint(TVELConstraint& constraint);
  virtual bool DropIndex(TVELIndex& index);
  virtual bool DropColumn(TVELAttribute& column);
  virtual bool DropDomain(TVELDomain& domain);
  virtual bool DropTrigger(TVELTrigger& trigger);
  virtual bool DropView(TVELView& view);
  virtual bool DropSequence(TVELSequence& sequence);
  virtual bool DropProcedure(TVELProcedure& procedure);
  virtual bool DropRule(TVELRule& rule);
  virtual bool DropTableComment(TVELEntity& table);
  virtual bool DropColumnComment(TVELAttribute& column);
  virtual bool ModifyColumn(TVELAttribute& column);
  virtual bool ModifyColumnDataType(TVELAttribute& column);
  virtual bool ModifyColumnPosition(TVELAttribute& column);
  virtual bool ModifyTableComment(TVELEntity& table);
  virtual bool ModifyColumnComment(TVELAttribute& column);
  virtual bool ModifyViewComment(TVELView& view);
  virtual bool ModifyProcedureComment(TVELProcedure& procedure);
  virtual bool ModifySequenceComment(TVELSequence& sequence);
  virtual bool ModifyRuleComment(TVELRule& rule);
  virtual bool RenameTable(TVELEntity& table);
  virtual bool RenameColumn(TVELAttribute& column);
  // Prepares an empty database before the live create road.
  virtual bool CreateDatabase();
  virtual bool MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable);
  virtual bool UseInsertDataCommands(TVELEntity& newTable, TVELEntity& oldTable);
  virtual bool BeforeInsertData(TVELEntity& table);
  virtual bool AfterInsertData(TVELEntity& table);
  virtual bool RecreateTable(TVELEntity& newTable, TVELEntity& oldTable);
  // True when it changed a column that must then be modified without its
  // auto-increment (ModifyColumnWithoutAutoIncrement).
  virtual bool BeforeDropPrimaryKey(TVELEntity& table);
  virtual bool ModifyColumnWithoutAutoIncrement(TVELAttribute& column);
  virtual void AfterAddPrimaryKey(TVELEntity& table);
  // Whether a rebuild copies the rows of a column kept from the old table
  // into the new one: here, unless the new column is generated (the server
  // computes it and refuses a value for it).
  virtual bool CopiesColumn(const TVELAttribute& newColumn, const TVELAttribute& oldColumn);
  // Whether the server undoes this run's table changes with a rollback
  // (asked once the changes are marked): a live alter then runs in one
  // transaction, stops at its first failing statement and is rolled back
  // whole, and a script is written between the target's start and end
  // transaction statements. False here.
  virtual bool AltersInOneTransaction();
  // Live, before the alter's first statement, on a server that cannot undo
  // DDL: an Error for each change the server is known to refuse (a column or
  // table something of its own still reads, NOT NULL over NULL rows), so the
  // road stops before it changes anything. Nothing here.
  virtual void CheckBeforeLiveAlter(const TVELDifferences* differences);
  // Live, around the alter's one transaction (AltersInOneTransaction): the
  // settings a server takes only outside a transaction are set before it
  // starts and given back after it ends, however it ends. Nothing here.
  virtual void BeforeAlterTransaction();
  virtual void AfterAlterTransaction();
  // A sequence the alter road changes: the statements that make old into
  // now in place, so that it keeps the value it reached and the defaults
  // that use it (none when only its comment changed). False where the
  // target has no such statement: the road then drops and creates it again.
  // False here.
  virtual bool AlterSequenceStatements(TVELSequence& now, TVELSequence& old, TStringList& statements);
  // A table the alter road moves to another schema (made before, when the
  // database lacks it), after its rename in the old schema: true when a
  // statement moved it. False here, and the road warns that the move must
  // be made by hand.
  virtual bool MoveTableToSchema(TVELEntity& table, TVELEntity& oldTable);
  // In script mode, where CheckBeforeLiveAlter cannot ask the server: a
  // Warning (and a comment in the script) for each change the server is
  // known to take without testing what it holds. Nothing here.
  virtual void CheckBeforeAlterScript(const TVELDifferences* differences);

  // ---- The frame every road and driver override uses.

  // The only way a statement leaves the engine. A disabled ("*") or blank
  // text gives false. A failing live statement is logged and gives false.
  bool ExecuteStatement(const std::string& text, TVELNamedObject* object);
  // True, with an Error logged, when the object's statement would name
  // something that has no name: the object, a column of a table, the table of
  // an index, column or key, the table a key refers to. A constraint without
  // a name of its own passes: its templates keep that name optional.
  bool RefuseUnnamed(TVELDatabaseObject* object);
  // "Database creation script", "Database drop script", "Alter database script".
  void WriteScriptHeader(std::string_view scriptType);
  void WriteStepTitle(std::string_view caption);
  void WriteStepComment(std::string_view caption);
  // The caller's begin or end text of a script; script mode only.
  void WriteSectionTemplate(std::string_view key);

  // The objects of the kind in the list, under a title (titled) or a comment.
  void RunAddStep(const TVELNamedObjectsBase& list, TVELObjectType kind, bool titled, std::string_view caption);
  // Views, then procedures; where a view calls a routine, the two in one
  // order by what each reads, each run of one kind under its title.
  void RunCodeObjectSteps(const TVELNamedObjectsBase& views, const TVELNamedObjectsBase& procedures);
  // A server resolves the routines a check, a default or an index expression
  // calls when it makes the table or domain: those routines (with the ones
  // they call) are taken out of procedures, to be written before the domains,
  // or between domains and tables when they name a domain, or among the
  // tables when they read tables (a SQL function's body is checked when it
  // is made). One that reads a view, or one that calls such a routine,
  // keeps its place.
  struct TCalledRoutines;  // BeforeDomains, BeforeTables, AmongTables
  TCalledRoutines TakeRoutinesCalledAtCreation(const TVELObjectRefs& domains, const TVELObjectRefs& tables,
                                               const TVELObjectRefs& views, TVELObjectRefs& procedures) const;
  // The tables in their order, each routine of routines written as soon as
  // the tables it reads are, and a table whose checks or defaults call one
  // not yet written put off until it is. What a cycle leaves goes back to
  // procedures, to be written with the other routines.
  void AddTablesAndTheirRoutines(const TVELObjectRefs& tables, const TVELObjectRefs& routines,
                                 TVELObjectRefs& procedures);
  void AddObjects(const TVELNamedObjectsBase& list);
  // The schemas the create road's objects live in, made before any of them.
  void AddSchemas();
  void AddObject(TVELNamedObject* object);
  bool AddConstraintByKind(TVELConstraint& constraint);
  // The table, its indexes, its constraints but the foreign keys, the comments.
  void AddTable(TVELEntity& table);
  // On the alter road a comment equal to the old one is skipped, unless the
  // old object was dropped in this run or againstOld is off (a rebuild's
  // columns, whose table's drop took their comments).
  void AddObjectComment(TVELDatabaseObject* object, bool againstOld = true);
  bool CreateDatabaseStep();

  // The model's objects of the kind by identifier (triggers: tables by
  // identifier); with OnlySelected only the selected ones.
  void GetSequencesToGenerate(TVELObjectRefs& list) const;
  void GetDomainsToGenerate(TVELObjectRefs& list) const;
  void GetViewsToGenerate(TVELObjectRefs& list) const;
  void GetProceduresToGenerate(TVELObjectRefs& list) const;
  void GetTriggersToGenerate(TVELObjectRefs& list) const;
  void GetRulesToGenerate(TVELObjectRefs& list) const;
  // The tables by identifier, each after the parents of its relationships.
  void GetTablesInCreationOrder(TVELObjectRefs& list) const;
  // Every table's foreign keys; with OnlySelected only the selected ones.
  void GetForeignKeysToGenerate(TVELObjectRefs& list) const;

  // True when no error was logged during the run. Live, the connection is
  // checked first and disconnected at the end, also on an exception.
  bool GenerateCreateScript(TVELDataDictionary* model, bool scriptMode);

  // ---- The drop road: always script mode.
  bool GenerateDropScript(TVELDataDictionary* model);
  void RunDropStep(const TVELNamedObjectsBase& list, TVELObjectType kind, bool titled, std::string_view caption);
  // The create road's order of views and procedures walked backwards: each
  // goes before what its code names, as a server that keeps those links
  // refuses to drop an object still in use.
  void DropCodeObjectSteps(const TVELNamedObjectsBase& views, const TVELNamedObjectsBase& procedures);
  void WriteCodeObjectRuns(const TVELObjectRefs& ordered, bool drop);
  void DropObjects(const TVELNamedObjectsBase& list);
  void DropObject(TVELNamedObject* object);
  bool DropConstraintByKind(TVELConstraint& constraint);
  void DropTableStep(TVELEntity& table);
  // Without always, an object with a blank comment is left alone.
  void DropObjectComment(TVELDatabaseObject* object, bool always);

  // The part of a rebuild every driver shares: the old table's constraints
  // dropped, the new table created (under "<name>_TMP" when the name stays),
  // the rows copied, the old indexes and table dropped, the copy renamed.
  // Live, it runs in one transaction. When the create, the copy, the drop or
  // the rename fails or has no statement, the old table stays with its rows,
  // an error is logged and the answer is false. Model names are always given
  // back, also when a step raises. finish, when given, runs after the rename
  // and before the commit (in script mode too); a text it answers is the
  // reason the rebuild is undone, as for a failed step.
  bool RebuildTableData(TVELEntity& newTable, TVELEntity& oldTable,
                        const std::function<std::string()>& finish = {});
  // True when one table is a global temporary table and the other is not,
  // or both are with another ON COMMIT action: no ALTER changes that.
  static bool TemporaryKindDiffers(const TVELEntity& newTable, const TVELEntity& oldTable);

  // ---- Pieces of the alter road (zDBRestructureAlter.cpp).

  // True when a difference list is given and the object's record (for a
  // trigger its table's) is missing, unselected or unchanged.
  static bool IsExcludedByDifferences(const TVELNamedObject* object, const TVELDifferences* differences);
  // Moved and Shifted on the columns of every new table that the old model has.
  void MarkMovedColumns();
  void RenameObjects(const TVELNamedObjectsBase& list);
  void RenameObject(TVELNamedObject* object);
  // A failure is an error: the live column would keep its old type while the
  // run reported success.
  void ModifyColumnDataTypeStep(TVELAttribute& column);
  void ModifyColumnPositionStep(TVELAttribute& column);
  bool ModifyColumnSetDefault(TVELConstraint& constraint);
  bool ModifyColumnDropDefault(TVELConstraint& constraint);
  bool ModifyColumnSetNotNull(TVELConstraint& constraint);
  bool ModifyColumnDropNotNull(TVELConstraint& constraint);
  void ModifyObjectComment(TVELDatabaseObject* object);
  // Runs the add or modify comment operation of the object's kind, logs the
  // outcome and marks the comment emitted.
  void WriteObjectComment(TVELDatabaseObject* object, bool modify);
  void DropAndRecreateTable(TVELEntity& newTable, TVELEntity& oldTable);
  // True, with an Error naming the column and its type, when the target
  // knows no such type: the column would be written without one.
  bool MissingDataType(TVELAttribute& column);
  // Where a step of the alter road starts, for WarnNothingWritten and
  // WarnKeysNotWritten: it moves when the step logs an error or holds back a
  // statement because the run stopped before it.
  int StepMark() const { return ErrorCount + withheld_; }
  // A Warning that the target has no statement for what the step had to do,
  // unless the step logged an error of its own or held back its statement
  // since the mark (StepMark).
  void WarnNothingWritten(TVELDatabaseObject& object, const std::string& what, int errorsBefore);
  // Warnings naming each change between the two versions of a table that the
  // target writes identically (a default, NOT NULL, a check, a key, a unique
  // constraint it has no words for).
  void WarnChangesWithoutForm(TVELEntity& newTable, TVELEntity& oldTable);
  // The same for the foreign keys of a step that did not reach the state
  // (1 dropped, 2 added).
  void WarnKeysNotWritten(const TVELNamedObjectsBase& keys, uint8_t state, const std::string& verb, int errorsBefore);
  // Column by column, index by index and constraint by constraint; always true.
  bool AlterTable(TVELEntity& oldTable);
  bool AlterDomain(TVELDomain& oldDomain);
  // The SQL standard's ALTER SEQUENCE for what differs between the two
  // (RENAME TO and SET SCHEMA each a statement of their own; RESTART WITH
  // only when the start changed), for the drivers whose server speaks it.
  void StandardSequenceChanges(TVELSequence& now, TVELSequence& old, TStringList& statements);
  // The views of the old model that read a table or column this run drops,
  // renames, retypes or rebuilds, and the views that read those: they are
  // dropped before the change and created again from the new model after
  // it. A view the run creates that reads a table or column the new model no
  // longer has is an Error naming it; the answer is then false, and the road
  // stops before its first statement (zDBRestructureChecks.cpp).
  bool CollectViewsAroundChanges(const TVELDifferences* differences, TVELObjectRefs& around);

  // True when no error was logged during the road. Live, the connection is
  // connected first and disconnected at the end, also on an exception.
  bool GenerateAlterScript(TVELDataDictionary* newModel, TVELDataDictionary* oldModel,
                           const TVELDifferences* differences, bool scriptMode);

protected:
  // Every road starts here. The engine belongs to a connection and serves run
  // after run, so the script, the log and the filler (with its old model)
  // start afresh: two runs of one road give one script. A live run without a
  // connection raises before anything is written.
  void StartRun(TVELDataDictionary* model, TVELDataDictionary* oldModel, bool scriptMode);
  // The road's first log line, then the date and time of the run.
  void LogRunStart(const std::string& caption);

  // What a road can do with an object of one kind; each kind's operations
  // come from one table.
  enum class TKindStep : uint8_t { Add, Drop, Rename, AddComment, ModifyComment, DropComment };
  // The operation of the object's kind for the step; false when the kind has
  // none (nothing runs).
  bool RunKindStep(TKindStep step, TVELDatabaseObject& object);

  // A live road holds one from before it first connects: however the road
  // ends, the connection is disconnected. Finish disconnects on the normal
  // way out, where a failure may raise; on the way out of an exception a
  // failing disconnect must not replace the road's own error.
  class TLiveConnection {
  public:
    explicit TLiveConnection(TDBConnection* connection) : connection_(connection) {}
    TLiveConnection(const TLiveConnection&) = delete;
    TLiveConnection& operator=(const TLiveConnection&) = delete;
    ~TLiveConnection();
    void Finish();

  private:
    TDBConnection* connection_;
  };

  // Inside the alter's own transaction, live or written around the script:
  // a driver leaves transactions and the settings around them to the road.
  bool InAlterTransaction() const { return runTransaction_ || scriptTransaction_; }

  // What a live alter changes that a server checks against what it holds,
  // for CheckBeforeLiveAlter.
  struct TLiveAlterChanges {
    // An old table, or an old column of a kept table, that stops being
    // there under its name: dropped or renamed.
    struct TGone {
      TVELEntity* Table = nullptr;
      TVELAttribute* Column = nullptr;
      bool Renamed = false;
    };
    std::vector<TGone> GoneTables, GoneColumns;
    // Columns that become NOT NULL over the rows a table holds: kept ones
    // made NOT NULL, new ones without a default (old table, new column).
    std::vector<std::pair<TVELEntity*, TVELAttribute*>> NewNotNull;
  };
  TLiveAlterChanges LiveAlterChanges(const TVELDifferences* differences) const;
  // Whether the road itself drops the view, procedure, trigger or foreign
  // key of this name before it changes any table.
  bool DroppedBeforeChanges(std::string_view name) const;
  // The rows of a query on the connection, each field as text.
  std::vector<std::vector<std::string>> QueryRows(const std::string& sql);
  // The Error for a change the server would refuse; what is one line.
  void RefuseBeforeStart(TVELNamedObject* object, const std::string& what);
  // A live alter that stopped at its first failure on a server without
  // transactional DDL: an Error listing the statements that ran and stay,
  // the one that failed and those that were not run.
  void ReportStoppedAlter();
  // Runs the statement that takes back `done` after a later statement failed:
  // live it runs even though the run stopped, and once it ran `done` no
  // longer counts among the statements that stay. Scripts write it as usual.
  bool UndoStatement(const std::string& undo, const std::string& done, TVELNamedObject* object);
  // The script's line under the header on whether it runs in one transaction.
  std::string TransactionNote(bool oneTransaction) const;
  // A statement of the target definition with its terminator and line
  // breaks; empty when the target switched it off or has none.
  std::string TargetText(std::string_view templ) const;

  // The template's drop statement for a constraint the model holds without
  // a name, run with the name the server's catalogue gave it.
  bool DropByCatalogueName(TVELConstraint& constraint, const std::string& templ, const std::string& name);
  // An Error for each view of the database (name and statement) that reads
  // a table or column of changes that stops being there, unless the road
  // drops the view itself first: a server that lets the change through
  // leaves such a view broken (SQLite's then reads a quoted column name as
  // a string).
  void RefuseViewsReadingGone(const TLiveAlterChanges& changes,
                              const std::vector<std::pair<std::string, std::string>>& views);
  // The checks the new model adds to a kept table, or changes there (table
  // checks and columns' own), each with its table and expression, for a
  // server that does not test the rows a table holds against a new check.
  // A rebuilt table is none: its rows are copied into the new one, which
  // tests them.
  struct TNewCheck {
    TVELEntity* Table = nullptr;  // the old model's
    std::string Name;             // the check's, or the column's for a column check
    std::string Expression;
    bool OfColumn = false;
  };
  std::vector<TNewCheck> NewChecksOnKeptTables(const TVELDifferences* differences);
  // Refuses each column of NewNotNull whose table holds a row it would make
  // break the rule; new columns only with newColumns (a server that fills
  // them with an implicit default takes them).
  void RefuseNotNullOverNullRows(const TLiveAlterChanges& changes, bool newColumns);

private:
  // A live alter in one transaction (AltersInOneTransaction); once a
  // statement failed, later ones are not run.
  bool runTransaction_ = false;
  bool runFailed_ = false;
  // A script written between the target's transaction statements.
  bool scriptTransaction_ = false;
  // A live alter on a server that commits each statement stops at its first
  // failure and says what ran, what failed and what was not run.
  bool stopAtFailure_ = false;
  std::vector<std::string> ran_, notRun_;
  std::string failed_;
  // Statements not run because the run had stopped (on any server): they
  // exist, so their change is no change without a statement.
  int withheld_ = 0;
  // Warnings that a change has no statement, given during the run.
  int refusals_ = 0;
  // Folded names of what the alter drops before its table changes.
  std::unordered_set<std::string> droppedFirst_;
  // Views the alter drops only to make them again: one already missing from
  // the database must not stop the script before its real changes.
  std::unordered_set<const TVELNamedObject*> remadeViews_;

  // The definition every template, comparison and comment marker of a run
  // comes from: the connection's, or an empty one without a connection
  // (every template then gives nothing).
  TVELDatabaseSettings& Target() const;

  std::unique_ptr<TVELDatabaseSettings> noTarget_;
};

// The foreign keys of the renamed tables whose names the target's server
// renames with their table (definition key renamedfkname), each with the
// name the server gave it. The tables are found in `model` by identifier
// (a project's model and the alter road's copy of it share them); the names
// are the server's.
std::vector<std::pair<TVELConstraint*, std::string>> KeysRenamedWithTables(
    TVELDataDictionary& model, const std::vector<TDBRestructure::TRenamedTable>& renamed);

// Writes a script file: the entries one after the other, each ending with
// CR LF, as UTF-8, replacing the file atomically. Raises EVELError on failure.
void SaveScriptToFile(const TStringList& script, const std::filesystem::path& fileName);
