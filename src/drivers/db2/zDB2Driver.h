#pragma once
// The IBM DB2 driver (driver name "db2"): it connects through IBM's ODBC
// driver and leaves the catalogue import to the engine, supplying the
// catalogue statements over the SYSCAT views and the mapping of DB2's
// referential-rule and column-order codes. Scripts are written and split by
// the plain script generator and script class.
#include <memory>
#include <string>
#include <string_view>

#include "dbaccess/zDBBackend.h"
#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"

class TDB2Connection;

class TDB2Query : public TDBBackendQuery {
public:
  explicit TDB2Query(TDB2Connection* connection);

  // The column name escaped as a parameter name, in the target's DDL
  // delimiters, then without them.
  TDBParam* FindParam(std::string_view name) override;
  // Always as binary; the field type is not used.
  void LoadParamFromFile(TDBParam* param, const std::string& fileName, TDBFieldType fieldType) override;
};

class TDB2Connection : public TDBConnection {
public:
  explicit TDB2Connection(std::shared_ptr<IVELDBBackend> backend);

  // The "DatabaseFile" parameter.
  std::string GetConnectionDescription() override;
  // The SYSCAT statement of the kind, the SCHEMANAME parameter in place.
  std::string GetRevEngSQL(TRevEngQueryKind kind) override;
  // SYSCAT.REFERENCES codes in any case: C cascade, N set null, R restrict,
  // anything else (A, no action) none.
  TVELReferentialAction ReferentialRuleCode(std::string_view text) override;
  // SYSCAT.INDEXCOLUSE codes in exact case: A ascending, D descending,
  // anything else no order.
  std::string MapSortOption(std::string_view text) override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  // A failure raises the client's message followed by a hint about the
  // DB2 client software.
  void Connect() override;
  void Disconnect() override;
  bool IsConnected() override;
  // The ODBC connection string of IBM's driver.
  std::string GetConnectionString() const;

  const std::shared_ptr<IVELDBBackend>& Backend() const { return backend_; }

private:
  std::shared_ptr<IVELDBBackend> backend_;
};
