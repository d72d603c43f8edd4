#pragma once
// The backend form of the recorded driver: a database backend for the
// drivers that take one (SQL Server, DB2), answering from the same answer
// table as TRecordedConnection and also keeping the connection strings it
// was given and the transaction calls it received.
#include <string>

#include "dbaccess/zDBBackend.h"
#include "zRecordedDriver.h"

class TRecordedBackend : public IVELDBBackend, public TRecordedAnswers {
public:
  TStringList ConnectionStrings;
  // "begin", "commit" and "rollback", in order.
  TStringList TransactionCalls;
  // Set: Connect raises it (after keeping the connection string).
  std::string ConnectError;

  void Connect(const std::string& connectionString) override;
  void Disconnect() override { connected_ = false; }
  bool IsConnected() const override { return connected_; }
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override { return inTransaction_; }
  TDBBackendResult Run(const std::string& statement, const TDBParams& params) override;

private:
  bool connected_ = false;
  bool inTransaction_ = false;
};
