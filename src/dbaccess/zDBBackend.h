#pragma once
// The seam between a driver's connection and the client that reaches its
// database: connecting with a connection string, one level of transactions,
// and running one statement with its named parameters. Drivers that speak
// through a generic client (ODBC) take one of these in their constructor, so
// tests hand them recorded answers instead of a live database.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zDBQuery.h"

// What one statement gave back: the columns and rows of its first result
// that has columns (none for a statement without rows) and how many rows it
// changed (or, for rows read, how many were read).
struct TDBBackendResult {
  std::vector<TDBFieldDef> Columns;
  std::vector<TDBRow> Rows;
  int64_t RowsAffected = 0;
};

class IVELDBBackend {
public:
  virtual ~IVELDBBackend() = default;
  // Raises EVELError with the client's diagnostics on failure; the message
  // never carries the connection string, which holds the password.
  virtual void Connect(const std::string& connectionString) = 0;
  // Harmless when not connected.
  virtual void Disconnect() = 0;
  virtual bool IsConnected() const = 0;
  // One level: the caller asks InTransaction before starting or ending one.
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  // The statement as engine text with ":name" references; parameters none of
  // which is bound leave the statement to go exactly as written.
  virtual TDBBackendResult Run(const std::string& statement, const TDBParams& params) = 0;
};

// A dataset whose statements run on a backend shared with its connection and
// the connection's other queries.
class TDBBackendDataSet : public TDBDataSet {
public:
  explicit TDBBackendDataSet(std::shared_ptr<IVELDBBackend> backend) : backend_(std::move(backend)) {}

protected:
  void DoOpen() override { Run(); }
  void DoExecute() override { Run(); }
  // The text that goes to the backend; a driver whose client needs the
  // statement in another form than its callers write it rewrites it here.
  virtual std::string StatementToRun() { return SQLText(); }

private:
  void Run();
  std::shared_ptr<IVELDBBackend> backend_;
};

// The query of a driver on a backend: its dataset runs on the backend the
// connection gives, and its parameters are the dataset's.
class TDBBackendQuery : public TDBParamsQuery {
public:
  TDBBackendQuery(TDBConnection* connection, std::shared_ptr<IVELDBBackend> backend);

  void CreateDataSet() override;

private:
  std::shared_ptr<IVELDBBackend> backend_;
};
