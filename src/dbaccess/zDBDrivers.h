#pragma once
// The driver contract's connection. Every driver derives one class from it
// and fills the operations that talk to its database; what is the same for
// all of them (the target definition, parameters, import options, name
// listings, running one statement, the insert hooks) is written once here on
// top of those operations and of TDBQuery.
//
// A driver's constructor hands what it makes to the connection, which owns
// it from then on: the handle of its client (Component), its Query and its
// Restructure engine (AttachComponent, AttachQuery, AttachRestructure).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dbaccess/zDBQuery.h"
#include "elements/zObjectTypes.h"
#include "elements/zSettingsList.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zError.h"
#include "utils/zLogger.h"
#include "utils/zStringUtils.h"

class TDBRestructure;  // the script generator; generation/ includes this header, never the reverse
class TDBScript;
class TVELObject;
class TVELNamedObject;
class TVELDataDictionary;
class TVELAttribute;
class TVELDatabaseObject;
class TVELEntity;
class TVELRelationship;
class TVELTrigger;
class TVELSQLParser;

// The kinds of catalogue statement a driver supplies to the catalogue import.
enum TRevEngQueryKind : uint8_t {
  rqTableNames = 0,
  rqTables = 1,
  rqColumns = 2,
  rqPrimaryKey = 3,
  rqUniqueConstraints = 4,
  rqCheckConstraints = 5,
  rqTriggers = 6,
  rqIndexes = 7,
  rqViews = 8,
  rqProcedures = 9,
  rqFunctions = 10,
  rqDomains = 11,
  rqSequences = 12,
  rqRelationships = 13,
  rqRules = 14,
};

// The handle of a driver's database client.
class TDBComponent {
public:
  virtual ~TDBComponent() = default;
  // Ends the session; the handle may be used to open one again.
  virtual void Close() {}
};

using TVELObjectAddedEvent = std::function<void(TVELNamedObject* object)>;

class TDBConnection : public TVELLogger {
public:
  TVELSettingsList Parameters;
  // "schema.table", or the table alone when it has no schema; looked up
  // without regard to case.
  TStringList SelectedObjects;
  // Read only by the driver's GetExcludedSchemasSQL.
  TStringList ExcludedSchemas;
  // The driver's halves of the name masks (";" lists of wildcard masks).
  std::string DriverIncludeMasks, DriverExcludeMasks;
  TVELDatabaseSettings Settings;
  TVELSettingsList ImportOptions;
  // What the driver attached; null when it has none of that kind.
  TDBComponent* Component = nullptr;
  TDBQuery* Query = nullptr;
  TDBRestructure* Restructure = nullptr;
  TVELObjectAddedEvent OnObjectAdded;
  // The caller's halves of the name masks.
  std::string IncludeMasks, ExcludeMasks;
  // Empty in the base; a driver whose engine cannot hold an empty text sets
  // its marker, and the queries it makes take it over.
  std::string EmptyStringMarker;

  TDBConnection();
  ~TDBConnection() override;

  // Set only through SetDBID.
  const std::string& DBID() const { return dbid_; }
  // Loads the definition of a new, non-empty id; an empty id keeps the
  // definition that was loaded.
  void SetDBID(std::string_view id);
  // Announces an object the import added; null and non-named objects are
  // ignored.
  void DoObjectAdded(TVELObject* object);

  // Runs one statement on the connection's own Query.
  virtual void ExecSQL(std::string_view statement);
  // As ExecSQL, ending with Open; the caller reads the rows through Query.
  virtual void OpenSQL(std::string_view statement);

  virtual void BeforeReverseEngineer() {}
  // After the last reader, before the fix-ups.
  virtual void AfterReverseEngineer() {}
  // One statement over the catalogue whose rows are the kinds of object the
  // import reads nothing of, each as its name (plural), how many the
  // database holds and the first few names joined by ", "; a kind may give a
  // row of none. Empty where the driver knows of none to name.
  virtual std::string UnreadKindsStatement() { return {}; }
  // Whether the catalogue gives names as their own text (never quoted as a
  // script writes them): the import brings them to the model's form at its
  // end (StoreCatalogueNames).
  virtual bool CatalogueGivesNamesAsText() const { return false; }
  // Whether the fix-ups keep the blanks that end lines of code objects: a
  // server that keeps a routine's text as written shows them.
  virtual bool KeepsCodeLineEnds() const { return false; }
  // Both the caller's and the driver's masks; with all four empty every name
  // is accepted.
  virtual bool NameAccepted(std::string_view qualifiedName);
  virtual std::string GetConnectionDescription() { return {}; }
  virtual std::string GetExcludedSchemasSQL() { return {}; }
  // Empty: the driver has no statement of that kind.
  virtual std::string GetRevEngSQL(TRevEngQueryKind) { return {}; }
  virtual bool AddDomainCheck(TVELDataDictionary*, std::string_view /*domain*/, std::string_view /*schema*/,
                              std::string_view /*check*/) {
    return false;
  }
  virtual void ReadComputedColumn(TVELAttribute*) {}
  virtual void RevEngSequences(TVELDataDictionary*) {}
  virtual void RevEngTriggers(TVELDataDictionary*) {}
  virtual std::string MapSortOption(std::string_view text);

  // ---- catalogue import (zCatalogueImport.cpp)
  // The whole import in its fixed order, the fix-ups and a rebuild of the
  // model through its project text. Raises without a DBID; false without a
  // model. Faults of one object, one part of a table or one kind are logged
  // as Errors and the import goes on.
  bool ReverseEngineer(TVELDataDictionary* model);
  // Whole-model readers; each does nothing when its kind has no statement.
  virtual void RevEngTables(TVELDataDictionary* model);
  virtual void RevEngDomains(TVELDataDictionary* model);
  virtual void RevEngRelationships(TVELDataDictionary* model);
  virtual void RevEngProcedures(TVELDataDictionary* model);
  virtual void RevEngFunctions(TVELDataDictionary* model);
  virtual void RevEngViews(TVELDataDictionary* model);
  virtual void RevEngRules(TVELDataDictionary* model);
  // One table each, called by RevEngTables.
  virtual void RevEngColumns(TVELEntity* entity);
  virtual void RevEngPrimaryKey(TVELEntity* entity);
  virtual void RevEngCheckConstraints(TVELEntity* entity);
  virtual void RevEngUniqueConstraints(TVELEntity* entity);
  virtual void RevEngIndexes(TVELEntity* entity);
  virtual void RevEngTableTriggers(TVELEntity* entity);
  // One column from the current row of a column statement; the attribute
  // stays in the entity as far as it got when the row fails.
  virtual TVELAttribute* AddColumnFromRow(TVELEntity* entity, TDBQuery& query);
  // For an attribute or a domain; any other object is left alone. The scale
  // is for drivers that need it.
  virtual void SetDataType(TVELDatabaseObject* object, std::string_view typeName, std::string_view length,
                           int32_t precision, std::string_view scale, bool autoNumber, int32_t seed,
                           int32_t increment);
  // A type written as in a script ("character varying(30)", "set('a b')").
  virtual void SetDataTypeFromScript(TVELDatabaseObject* object, std::string_view typeText);
  virtual TVELReferentialAction ReferentialRuleCode(std::string_view text);
  // The target's index type code equal to the text in any case, written as
  // the target writes it; empty when the target lists none such.
  std::string TargetIndexType(std::string_view text) const;
  // False only when the import option is exactly "0".
  bool ImportOptionOn(std::string_view key) const { return ImportOptions.GetValue(key) != "0"; }
  virtual void StartTransaction() {}
  virtual void Commit() {}
  virtual void Rollback() {}
  // A new query of the driver's class bound to this connection; null when the
  // driver has none. The caller owns it.
  virtual std::unique_ptr<TDBQuery> CreateQuery() { return nullptr; }
  virtual std::unique_ptr<TDBScript> CreateScript();
  // A dataset on all rows of the table, not yet opened; null when the driver
  // has none. The caller owns it.
  virtual std::unique_ptr<TDBDataSet> OpenTableData(std::string_view) { return nullptr; }
  // Raises on failure.
  virtual void Connect() {}
  // Connects without a database and appends the server's database names.
  virtual void ConnectServer(TStringList&) {}
  virtual void Disconnect() {}
  virtual bool IsConnected() { return true; }

  // Listings append and never clear; a kind without a statement adds nothing.
  virtual void GetSchemaNames(TStringList& list);
  virtual void GetTableNames(TStringList& list, bool withoutSchema);
  virtual void GetViewNames(TStringList& list, bool withoutSchema);
  virtual void GetProcedureNames(TStringList& list, bool withoutSchema);
  virtual void GetSequenceNames(TStringList& list, bool withoutSchema);
  virtual void GetRelationshipNames(TStringList& list, bool withoutSchema);
  virtual void GetDomainNames(TStringList& list, bool withoutSchema);

  // The table name goes in as given: the caller quotes it.
  virtual int64_t GetRecordCount(std::string_view tableName);
  virtual void EmptyTable(std::string_view tableName);
  virtual std::string GetBeforeInsertDataSQL(std::string_view) { return {}; }
  virtual void BeforeInsertData(std::string_view tableName);
  virtual std::string GetAfterInsertDataSQL(std::string_view) { return {}; }
  virtual void AfterInsertData(std::string_view tableName);
  virtual bool IsTriggerDisabled(const TVELTrigger*) { return false; }

protected:
  // What the driver's constructor made, owned by the connection from then
  // on. The component is shared with the datasets that read through it; its
  // session ends with the connection all the same. They go in this order:
  // the query, the component's session, the restructure engine; none of
  // them may call on the driver's own members as it goes.
  void AttachComponent(std::shared_ptr<TDBComponent> component);
  void AttachQuery(std::unique_ptr<TDBQuery> query);
  // The engine is a class of generation/, which this folder does not see:
  // it is freed as the driver's own class.
  template <class T>
  void AttachRestructure(std::unique_ptr<T> restructure) {
    Restructure = restructure.get();
    restructure_ = TOwnedRestructure(restructure.release(), [](TDBRestructure* engine) { delete static_cast<T*>(engine); });
  }
  // The attached component as the driver's class.
  template <class T>
  std::shared_ptr<T> ComponentAs() const {
    return std::static_pointer_cast<T>(component_);
  }

  // The error of every operation that needs a live database on a connection
  // whose driver made no query.
  EVELError NoLiveDatabaseError() const;
  // A new query that has run the statement (Open); raises without a query.
  std::unique_ptr<TDBQuery> OpenCatalogue(const std::string& statement);
  // A per-table statement: "%schemaobject" and "%s" become SQL literals of
  // the table's schema and name, "%%" a percent sign.
  std::string PrepareTableSQL(std::string_view statement, const TVELEntity& entity) const;
  // The open rows of a per-table kind for the table, which the base readers
  // read: the kind's statement prepared for the table. A driver that reads
  // every table's rows at once answers from those.
  virtual std::unique_ptr<TDBQuery> OpenTableCatalogue(TRevEngQueryKind kind, const TVELEntity& entity,
                                                       const std::string& statement);
  // Runs the kind's statement for the table and reads each row; a fault
  // ends the kind for this table with the error text (its "%s" the table's
  // name) followed by the fault's. A kind without a statement reads nothing.
  void ReadTableRows(TRevEngQueryKind kind, TVELEntity* entity, std::string_view errorText,
                     const std::function<void(TDBQuery&)>& readRow);
  // The views (rqViews) or procedures (rqProcedures, rqFunctions) of the
  // kind's statement; a name already read takes the row's body as its next
  // piece. Raw bodies stay as the catalogue cut them, anywhere in a line;
  // otherwise each piece loses a leading tab and blanks at line ends.
  void ReadCodeObjectRows(TVELDataDictionary* model, TRevEngQueryKind kind, bool rawBodies);
  // For drivers that list their tables by name (GetTableNames): each
  // selected table becomes an entity, announced and filled by readParts (with
  // the name as listed); the fault of one table is logged and the others are
  // still read.
  // A new relationship from parent to child in the model, it and its
  // foreign key named by the catalogue's key name (as name templates); not
  // yet logged or announced.
  TVELRelationship* AddImportedRelationship(TVELDataDictionary* model, const TVELEntity& parent,
                                            const TVELEntity& child, std::string_view name);
  // A table that readable (when given) refuses, having logged why, never
  // becomes an entity: an entity without its columns would pass for a table
  // that has none.
  void RevEngNamedTables(TVELDataDictionary* model,
                         const std::function<void(TVELEntity*, const std::string&)>& readParts,
                         const std::function<bool(const std::string&)>& readable = {});
  // Called inside a catch: logs the text with the exception's text appended.
  // When the log stops at the first error, the first one goes out of the
  // import unchanged instead of being logged again at every outer level.
  void LogImportError(const std::string& text, const std::exception& error);
  // One Warning per kind UnreadKindsStatement gives a row of: a database's
  // objects the import does not read are named, never passed over.
  void NameUnreadKinds();

private:
  using TOwnedRestructure = std::unique_ptr<TDBRestructure, void (*)(TDBRestructure*)>;
  std::shared_ptr<TDBComponent> component_;
  std::unique_ptr<TDBQuery> query_;
  TOwnedRestructure restructure_{nullptr, nullptr};

  std::unique_ptr<TDBQuery> RequireQuery();
  void ListNames(TRevEngQueryKind kind, const char* nameColumn, TStringList& list, bool withoutSchema);
  void RunOnNewQuery(const std::string& statement);

  std::string dbid_;
  bool importAborted_ = false;
  std::unique_ptr<TVELSQLParser> typeParser_;
};
