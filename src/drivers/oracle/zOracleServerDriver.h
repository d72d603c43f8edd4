#pragma once
// The Oracle driver (driver name "oracle"): it connects through the vendor's
// ODBC driver, binds large objects, splits SQL*Plus scripts, rebuilds tables
// whose binary columns change type, and reads the catalogue from the ALL_*
// dictionary views (zOracleCatalogue.cpp) with one statement per kind of
// fact for the whole schema.
//
// ODBC hands out no large-object locators: where the row statements write
// EMPTY_CLOB() or EMPTY_BLOB() and a RETURNING ... INTO tail for the server
// to fill the value afterwards, the dataset sends the named parameter in
// place of the empty value and leaves the tail off, so the content goes in
// with the row.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zDBBackend.h"
#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "dbaccess/zDBScript.h"
#include "generation/zDBRestructure.h"

class TOracleConnection;
class TVELAttribute;

// The owners every catalogue statement without a schema filter leaves out,
// as the statements write them.
extern const char* const kOracleSystemOwners;

// The statement as it reaches the server: each EMPTY_CLOB() or EMPTY_BLOB()
// (outside literals) replaced, in order, by the next parameter of a final
// " RETURNING names INTO :params " tail that the statement does not already
// name, and the tail cut off. A statement without such a tail comes back
// unchanged. lobTypes, when given, receives for each replaced parameter
// whether it stood for a CLOB (Memo) or a BLOB (Blob).
std::string OracleStatementWithoutLocators(std::string_view statement,
                                           std::vector<std::pair<std::string, TDBFieldType>>* lobTypes = nullptr);

// The dataset that sends its statement without the locator tail; the large
// object parameters it names are bound as long values.
class TOracleDataSet : public TDBBackendDataSet {
public:
  using TDBBackendDataSet::TDBBackendDataSet;

protected:
  std::string StatementToRun() override;
};

class TOracleQuery : public TDBParamsQuery {
public:
  explicit TOracleQuery(TOracleConnection* connection);

  void CreateDataSet() override;
  // CLOB and NCLOB (any case) bind as long text, BLOB, LONG BLOB and BFILE
  // as binary; LONG, LONG RAW and RAW as binary whatever came before.
  TDBFieldType GetBlobFieldType(const TVELAttribute& attribute) override;
  using TDBParamsQuery::GetParamReference;
  // By the exact list name: BLOB EMPTY_BLOB(), CLOB and NCLOB EMPTY_CLOB(),
  // BFILE BFILENAME(:p), RAW RAWTOHEX(:p); any other ":p".
  std::string GetParamReference(std::string_view columnName, std::string_view dataTypeName) override;
  // The base statements with " RETURNING names INTO :params " naming the
  // BLOB, CLOB and NCLOB columns (any case) among those written.
  std::string BuildInsertSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& columns) override;
  std::string BuildUpdateSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& setColumns,
                             const std::vector<TVELAttribute*>& keyColumns,
                             const std::vector<TVELAttribute*>& nullKeyColumns) override;
  // Key columns in table order; a null key reads "(name is NULL)". Raises
  // without a key column, as the base does.
  std::string BuildDeleteSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& keyColumns,
                             const std::vector<TVELAttribute*>& nullKeyColumns) override;

private:
  std::string ReturningTail(const std::vector<TVELAttribute*>& columns) const;
  std::shared_ptr<IVELDBBackend> backend_;
};

// SQL*Plus scripts: "--" and "/* */" comments and first-word REM lines go
// ("#", "//" and braces are code in Oracle: ORDER# is a name), and so do
// PROMPT lines. A PL/SQL unit (CREATE [OR REPLACE] PROCEDURE, FUNCTION,
// PACKAGE [BODY], TRIGGER, TYPE [BODY], or an anonymous DECLARE / BEGIN
// block) runs to a line holding only "/" or to the end and keeps its final
// "END;"; any other statement ends at ";" or at a "/" line. Statements are
// trimmed, empty ones dropped and none is joined to another.
class TOracleScript : public TDBScript {
public:
  explicit TOracleScript(TDBConnection* connection) : TDBScript(connection) { MergeNonDDL = false; }
  void PreprocessScript() override;
  void SplitStatements() override;
};

// The split of a prepared Oracle script text, as SplitStatements makes it.
std::vector<std::string> SplitOracleStatements(std::string_view text);

class TOracleRestructure : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;

  // True when a kept column of a binary type group changes its type: Oracle
  // cannot alter a RAW or BLOB column into another type in place.
  bool MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) override;
  // A NOT NULL without a name of its own has no statement to drop it: it
  // counts as dropped all the same.
  bool DropNotNullConstraint(TVELConstraint& constraint) override;
};

class TOracleConnection : public TDBConnection {
public:
  explicit TOracleConnection(std::shared_ptr<IVELDBBackend> backend);

  // "Direct" (any case): "user@database on host:port:database"; anything
  // else "user@tnsname".
  std::string GetConnectionDescription() override;
  // The ODBC connection string: "TNS name" (any case) connects by
  // DBQ=<TNSNAME>, anything else by the Easy Connect DBQ=//host:port/database.
  std::string GetConnectionString() const;
  // A failure raises the client's message followed by the advice on common
  // mistakes.
  void Connect() override;
  void Disconnect() override;
  bool IsConnected() override;
  void StartTransaction() override;
  // Commit and Rollback only inside a transaction.
  void Commit() override;
  void Rollback() override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  std::unique_ptr<TDBScript> CreateScript() override;
  std::unique_ptr<TDBDataSet> OpenTableData(std::string_view tableName) override;

  // ---- catalogue (zOracleCatalogue.cpp)
  std::string GetRevEngSQL(TRevEngQueryKind kind) override;
  // The engine's tables, then keys, checks, unique constraints, indexes,
  // triggers and table options, one statement each for every table.
  void RevEngTables(TVELDataDictionary* model) override;
  // NUMBER, and any type with a precision, takes the precision as its length
  // and the scale as its precision; a type name with "(" is read as a script
  // type.
  void SetDataType(TVELDatabaseObject* object, std::string_view typeName, std::string_view length,
                   int32_t precision, std::string_view scale, bool autoNumber, int32_t seed,
                   int32_t increment) override;
  void RevEngSequences(TVELDataDictionary* model) override;
  // Procedures with their source, then the functions (the engine never asks
  // for those on its own).
  void RevEngProcedures(TVELDataDictionary* model) override;
  void RevEngFunctions(TVELDataDictionary* model) override;
  void RevEngViews(TVELDataDictionary* model) override;
  bool IsTriggerDisabled(const TVELTrigger* trigger) override;

  void RevEngAllPrimaryKeys(TVELDataDictionary* model);
  void RevEngAllCheckConstraints(TVELDataDictionary* model);
  void RevEngAllUniqueConstraints(TVELDataDictionary* model);
  void RevEngAllIndexes(TVELDataDictionary* model);
  void RevEngAllTableTriggers(TVELDataDictionary* model);
  void RevEngTableOptions(TVELDataDictionary* model);
  // The lines of ALL_SOURCE in order, LF as CR LF; on a fault what was read,
  // the fault logged.
  std::string GetSourceCode(std::string_view name, std::string_view owner, std::string_view type);

  // The statements of the driver's own steps, the schema filter in place.
  std::string PrimaryKeysSQL() const;
  std::string CheckConstraintsSQL() const;
  std::string UniqueConstraintsSQL() const;
  std::string IndexesSQL() const;
  std::string TableTriggersSQL() const;
  std::string TableOptionsSQL() const;
  std::string SequencesSQL() const;
  static std::string SourceCodeSQL(std::string_view name, std::string_view owner, std::string_view type);
  static std::string ClusterColumnsSQL(std::string_view table, std::string_view cluster, std::string_view owner);
  static std::string TriggerStateSQL(std::string_view triggerName);

  const std::shared_ptr<IVELDBBackend>& Backend() const { return backend_; }

private:
  // The statement with every "'%schemaname'" as the SCHEMANAME literal; a
  // "%" in it doubled where the engine formats the statement afterwards.
  std::string WithSchema(std::string statement, bool formatted) const;
  bool HasSchema() const;
  // Runs one statement for all tables and reads each row of a table the
  // import holds (by RE_SCHEMANAME and RE_TABLENAME); a fault of a row is
  // logged with rowError (its "%s" the table's name), a fault of the
  // statement with stepError.
  void ReadAllTablesRows(TVELDataDictionary* model, const std::string& statement, const char* rowError,
                         const char* stepError, const std::function<void(TVELEntity&, TDBQuery&)>& readRow);

  std::shared_ptr<IVELDBBackend> backend_;
};

// The column a check condition marks NOT NULL: a condition that is one
// column name, bare or in double quotes, followed by IS NOT NULL (any case);
// the column is marked and returned. Null for any other condition.
TVELAttribute* NotNullCheckAttribute(TVELEntity& entity, std::string_view condition);
