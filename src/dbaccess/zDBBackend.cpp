#include "dbaccess/zDBBackend.h"

#include "utils/zError.h"

void TDBBackendDataSet::Run() {
  if (!backend_) throw EVELError("The query has no database connection.");
  TDBBackendResult result = backend_->Run(SQLText(), Params());
  SetResult(std::move(result.Columns), std::move(result.Rows));
  SetRowsAffected(result.RowsAffected);
}
