#pragma once
// The SQL Server and Azure SQL Database driver (driver name "mssqlserver"):
// connecting through ODBC (FreeTDS unless the settings store names another
// driver), listing databases and schemas, one level of transactions, the
// statements around inserting into a table with an identity column, the
// trigger-state query, and the query whose parameter references convert
// money and binary values on the server.
//
// The end of the target id selects the server's version family, which
// decides the TDS protocol version and the system views a statement reads.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dbaccess/zDBBackend.h"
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
  ~TSQLServerConnection() override;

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

  TSQLServerFamily Family() const { return SQLServerFamily(DBID()); }
  const std::shared_ptr<IVELDBBackend>& Backend() const { return backend_; }

private:
  std::shared_ptr<IVELDBBackend> backend_;
  std::unique_ptr<TDBQuery> query_;
  std::unique_ptr<TDBRestructure> restructure_;
};
