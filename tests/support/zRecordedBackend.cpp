#include "zRecordedBackend.h"

#include "utils/zError.h"

void TRecordedBackend::Connect(const std::string& connectionString) {
  ConnectionStrings.push_back(connectionString);
  if (!ConnectError.empty()) throw EVELError(ConnectError);
  connected_ = true;
}

void TRecordedBackend::StartTransaction() {
  TransactionCalls.push_back("begin");
  inTransaction_ = true;
  BeginPending();
}

void TRecordedBackend::Commit() {
  TransactionCalls.push_back("commit");
  inTransaction_ = false;
  CommitPending();
}

void TRecordedBackend::Rollback() {
  TransactionCalls.push_back("rollback");
  inTransaction_ = false;
  RollbackPending();
}

TDBBackendResult TRecordedBackend::Run(const std::string& statement, const TDBParams& params) {
  // A backend is not told whether rows are to be read: every statement is
  // kept as run.
  const TRecordedAnswer& answer = Answer(statement, false, params);
  return {answer.Columns, answer.Rows, answer.RowsAffected};
}
