#pragma once
// The SQL Server and Azure SQL Database driver (driver name "mssqlserver"):
// connecting through ODBC (FreeTDS unless the settings store names another
// driver), listing databases and schemas, one level of transactions, the
// statements around inserting into a table with an identity column, the
// trigger-state query, the query whose parameter references convert money
// and binary values on the server, and the catalogue import, which reads
// the parts of all tables with one statement per kind
// (zSQLServerCatalogue.cpp, its statements in zSQLServerStatements.cpp).
// The script class and the table rebuild have units of their own.
//
// The end of the target id selects the server's version family, which
// decides the TDS protocol version and the system views a statement reads.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dbaccess/zDBBackend.h"
#include "dbaccess/zDBScript.h"
#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"

class TSQLServerConnection;

enum class TSQLServerFamily : uint8_t { Azure, V2012, V2008, V2005, Legacy };

// By the end of the target id, without regard to case: "azure1" Azure;
// "2012", "2014" or "2016" 2012; "2008"; "2005"; anything else legacy.
TSQLServerFamily SQLServerFamily(std::string_view targetId);
// The TDS protocol version FreeTDS speaks to a server of the family.
const char* SQLServerTDSVersion(TSQLServerFamily family);
// The statement that reads whether the trigger (its plain name) is disabled.
std::string SQLServerTriggerStateSQL(TSQLServerFamily family, std::string_view triggerName);
// The expression of a computed column: by the table's plain name and the
// column's 1-based position (legacy rows carry nothing better), or by the
// table's object id and the column id, which stay right after a column was
// dropped and in a name two schemas share.
std::string SQLServerComputedColumnSQL(std::string_view tableName, int position);
std::string SQLServerComputedColumnSQL(int64_t tableId, int64_t columnId);
// Whether a computed column is PERSISTED (1 or 0), by the same two keys;
// servers from 2005 on keep it in sys.computed_columns.
std::string SQLServerPersistedColumnSQL(std::string_view tableName, int position);
std::string SQLServerPersistedColumnSQL(int64_t tableId, int64_t columnId);
// Clustering of every primary key, by plain table name.
extern const char* const kSQLServerClusteringSQL;
// Whether the target id's server has sequences (2012 and later, not Azure).
bool SQLServerHasSequences(std::string_view targetId);

class TMSSQLQuery : public TDBBackendQuery {
public:
  explicit TMSSQLQuery(TSQLServerConnection* connection);

  // A given field type replaces the parameter's before the file is read.
  void LoadParamFromFile(TDBParam* param, const std::string& fileName, TDBFieldType fieldType) override;
  using TDBBackendQuery::GetParamReference;
  // MONEY and SMALLMONEY, and binary types other than XML, go through
  // CONVERT to the column's script type; HIERARCHYID through CAST. The list
  // names compare in exact case.
  std::string GetParamReference(const TVELAttribute& attribute) override;
};

class TSQLServerConnection : public TDBConnection {
public:
  // The backend is the one all queries of the connection share.
  explicit TSQLServerConnection(std::shared_ptr<IVELDBBackend> backend);

  // "DatabaseName on ServerName".
  std::string GetConnectionDescription() override;
  // The ODBC connection string; ServerName "host,port" gives Server and
  // Port, "host\instance" stays whole. Under Windows authentication the user
  // name (a domain login, DOMAIN\user) and password go only when a user name
  // is given; without one the client's Kerberos ticket is used.
  std::string GetConnectionString(bool withDatabase) const;
  void Connect() override;
  // Connects without a database and appends the server's database names.
  void ConnectServer(TStringList& list) override;
  void Disconnect() override;
  bool IsConnected() override;
  // One level: a second StartTransaction starts nothing, and Commit or
  // Rollback outside a transaction do nothing.
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  std::unique_ptr<TDBDataSet> OpenTableData(std::string_view tableName) override;
  // Clears the list; fails quietly, keeping what was read (older servers
  // have no sys.schemas).
  void GetSchemaNames(TStringList& list) override;
  std::string GetBeforeInsertDataSQL(std::string_view tableName) override;
  std::string GetAfterInsertDataSQL(std::string_view tableName) override;
  bool IsTriggerDisabled(const TVELTrigger* trigger) override;
  std::unique_ptr<TDBScript> CreateScript() override;
  // Runs each batch of the statement on its own: a generated statement ends
  // with a GO line, and a domain's statement holds several batches.
  void ExecSQL(std::string_view statement) override;

  // ---- catalogue import (zSQLServerCatalogue.cpp, zSQLServerStatements.cpp)
  // The statements of the whole-model kinds; the parts of tables have none
  // here (GetBulkRevEngSQL) and kinds 10, 12 and 14 none at all.
  std::string GetRevEngSQL(TRevEngQueryKind kind) override;
  // One statement for the kind's rows of every table (kinds 2 to 7); empty
  // for the other kinds and for the legacy family's unique constraints.
  std::string GetBulkRevEngSQL(TRevEngQueryKind kind) const;
  std::string GetSequencesSQL() const;
  // The base's tables, then the six all-table readers in this order.
  void RevEngTables(TVELDataDictionary* model) override;
  void RevEngAllColumns(TVELDataDictionary* model);
  void RevEngAllPrimaryKeys(TVELDataDictionary* model);
  void RevEngAllCheckConstraints(TVELDataDictionary* model);
  void RevEngAllUniqueConstraints(TVELDataDictionary* model);
  void RevEngAllIndexes(TVELDataDictionary* model);
  void RevEngAllTableTriggers(TVELDataDictionary* model);
  // The base's column, its default cleaned (CleanDefinitionText).
  TVELAttribute* AddColumnFromRow(TVELEntity* entity, TDBQuery& query) override;
  // Azure keeps the row's type and gets no expression; elsewhere the type
  // is COMPUTEDFIELD with the server's expression. Failures are silent.
  void ReadComputedColumn(TVELAttribute* attribute) override;
  // The base's type, then lengths in characters: numeric precision and
  // scale into length and precision, NCHAR and NVARCHAR bytes halved, -1
  // as "max".
  void SetDataType(TVELDatabaseObject* object, std::string_view typeName, std::string_view length,
                   int32_t precision, std::string_view scale, bool autoNumber, int32_t seed,
                   int32_t increment) override;
  // The base's domains, their defaults and checks cleaned.
  void RevEngDomains(TVELDataDictionary* model) override;
  void RevEngSequences(TVELDataDictionary* model) override;
  // Long definitions arrive over several rows, joined as they come.
  void RevEngProcedures(TVELDataDictionary* model) override;
  // As procedures; each view then trimmed, without a final ";".
  void RevEngViews(TVELDataDictionary* model) override;
  // ASC and DESC; the legacy catalogue's descending flag 1 or 0 as DESC or ASC.
  std::string MapSortOption(std::string_view text) override;
  // A stored default or rule as the value it gives: without line breaks,
  // the head of CREATE DEFAULT or CREATE RULE, up to two enclosing pairs of
  // parentheses and one of quotes; "@value" of a rule as "value".
  static std::string CleanDefinitionText(std::string_view text);

  TSQLServerFamily Family() const { return SQLServerFamily(DBID()); }
  const std::shared_ptr<IVELDBBackend>& Backend() const { return backend_; }

private:
  std::shared_ptr<IVELDBBackend> backend_;
  // The table and column ids of the column row being read, for the
  // computed-column statement; -1 when the row has none (legacy).
  int64_t rowTableId_ = -1, rowColumnId_ = -1;
};
