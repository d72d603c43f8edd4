/*
 * Runs a dataset's statement on the shared backend and moves the columns, rows and row count of
 * the answer into the dataset.
 */
#include "dbaccess/zDBBackend.h"

#include "utils/zError.h"

void TDBBackendDataSet::Run() {
  if (!backend_) throw EVELError("The query has no database connection.");
  TDBBackendResult result = backend_->Run(StatementToRun(), Params());
  SetResult(std::move(result.Columns), std::move(result.Rows));
  SetRowsAffected(result.RowsAffected);
}

TDBBackendQuery::TDBBackendQuery(TDBConnection* connection, std::shared_ptr<IVELDBBackend> backend)
    : TDBParamsQuery(connection), backend_(std::move(backend)) {
  // Within the constructor this virtual call reaches this class's version, never a derived
  // override.
  CreateDataSet();
}

void TDBBackendQuery::CreateDataSet() { DataSet = std::make_unique<TDBBackendDataSet>(backend_); }

