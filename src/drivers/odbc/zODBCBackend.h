#pragma once
// The database backend on unixODBC, for the drivers whose vendors' clients
// are ODBC drivers (SQL Server through FreeTDS, DB2 through IBM's driver).
//
// Only wide calls are made: SQLWCHAR is UTF-16 in unixODBC, so engine text
// (UTF-8) crosses as UTF-16 and no client character set is chosen.
// Nothing is allocated before Connect: connections made only to split a
// script never load the driver manager's environment.
#include <string>
#include <string_view>

#include "dbaccess/zDBBackend.h"

class TODBCBackend : public IVELDBBackend {
public:
  TODBCBackend() = default;
  ~TODBCBackend() override;
  TODBCBackend(const TODBCBackend&) = delete;
  TODBCBackend& operator=(const TODBCBackend&) = delete;

  // SQLDriverConnect without a prompt. The message of a failure holds each
  // diagnostic's SQLSTATE and text, with the password of the connection
  // string blotted out should a driver ever echo it.
  void Connect(const std::string& connectionString) override;
  void Disconnect() override;
  bool IsConnected() const override { return dbc_ != nullptr; }
  // Auto-commit is switched off for the transaction and on again after it.
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override { return inTransaction_; }
  // Bound ":name" references become "?" markers bound in order (a
  // reference to a parameter without a value is bound as NULL). Long values
  // are read in chunks; results after the first one with columns are read
  // and dropped. Decimals with a scale or more than 18 digits, and types
  // this layer has no value for, come back as text.
  TDBBackendResult Run(const std::string& statement, const TDBParams& params) override;

private:
  void EndTransaction(bool commit);
  void* env_ = nullptr;  // SQLHENV
  void* dbc_ = nullptr;  // SQLHDBC
  bool inTransaction_ = false;
  std::string password_;  // only to keep it out of messages
};

// Writes an ODBC connection string, "key=value" pairs joined by ";". Values
// holding ";", "{", "}" or "=", or blanks at either end, go between braces
// with "}" doubled, so no value can add an attribute of its own.
class TODBCConnectionString {
public:
  void Add(std::string_view key, std::string_view value);
  // The driver name always goes between braces.
  void AddDriver(std::string_view driverName);
  const std::string& Text() const { return text_; }
  static std::string Value(std::string_view value, bool braced);

private:
  std::string text_;
};

// The ODBC driver name of a vendor (value name, such as "mssqlserver" or
// "db2") in the settings store's group ODBC under the program key; the
// default when it holds none.
std::string ODBCDriverName(std::string_view vendor, std::string_view defaultName);
