#pragma once
// A driver for tests that talks to no database: it answers each statement
// from rows recorded against the statement's exact text, keeps every
// statement it receives (with the parameter values bound at that moment),
// raises on the statements it is told to fail and, when strict, on any it
// does not know. The generator's live-mode tests reuse it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"

class TRecordedConnection;

struct TRecordedAnswer {
  std::vector<TDBFieldDef> Columns;
  std::vector<TDBRow> Rows;
  int64_t RowsAffected = 0;
};

struct TReceivedStatement {
  std::string Text;
  bool Opened = false;  // Open rather than ExecSQL
  // name=value of every bound parameter, in parameter order.
  TStringList BoundParams;
};

// The answer table: recorded rows by statement text, the statements
// received, injected faults and what would stand in the database. The
// recorded connection and the recorded backend (zRecordedBackend) share it.
class TRecordedAnswers {
public:
  // Unknown statements raise instead of answering with no rows.
  bool Strict = false;
  std::vector<TReceivedStatement> Received;
  // Fault injection: the statements after the first FailAfter raise (a
  // connection lost halfway); with FailOnce only the next one does. -1: off.
  int FailAfter = -1;
  bool FailOnce = false;
  // What the database would hold: the statements run outside a transaction
  // and those of committed transactions, in order. Failed statements and
  // rolled-back transactions leave nothing.
  std::vector<std::string> Standing;

  virtual ~TRecordedAnswers() = default;
  void Record(const std::string& statement, TRecordedAnswer answer);
  // Rows of text columns; "\x01" stands for NULL.
  void RecordRows(const std::string& statement, const TStringList& columns, const std::vector<TStringList>& rows);
  void FailOn(const std::string& statement, const std::string& message);
  TStringList ReceivedTexts() const;

  // What a dataset asks for when it runs a statement.
  const TRecordedAnswer& Answer(const std::string& statement, bool opened, const TDBParams& params);

protected:
  void BeginPending();
  void CommitPending();
  void RollbackPending();

private:
  std::map<std::string, TRecordedAnswer> answers_;
  std::map<std::string, std::string> failures_;
  std::vector<std::string> pending_;
  bool inTransaction_ = false;
  int run_ = 0;
  TRecordedAnswer empty_;
};

class TRecordedDataSet : public TDBDataSet {
public:
  explicit TRecordedDataSet(TRecordedAnswers& answers) : answers_(answers) {}

protected:
  void DoOpen() override { Run(true); }
  void DoExecute() override { Run(false); }

private:
  void Run(bool opened);
  TRecordedAnswers& answers_;
};

class TRecordedQuery : public TDBParamsQuery {
public:
  explicit TRecordedQuery(TRecordedConnection* connection);

  void CreateDataSet() override;

private:
  TRecordedConnection* recorded_;
};

class TRecordedConnection : public TDBConnection, public TRecordedAnswers {
public:
  int QueriesMade = 0;
  // The catalogue statement of each kind; kinds not set have none.
  std::map<TRevEngQueryKind, std::string> RevEngSQL;
  std::string BeforeInsertSQL, AfterInsertSQL;

  TRecordedConnection();
  ~TRecordedConnection() override;

  std::unique_ptr<TDBQuery> CreateQuery() override;
  std::string GetRevEngSQL(TRevEngQueryKind kind) override;
  std::string GetBeforeInsertDataSQL(std::string_view) override { return BeforeInsertSQL; }
  std::string GetAfterInsertDataSQL(std::string_view) override { return AfterInsertSQL; }
  void StartTransaction() override { BeginPending(); }
  void Commit() override { CommitPending(); }
  void Rollback() override { RollbackPending(); }

private:
  std::unique_ptr<TDBQuery> query_;
  std::unique_ptr<TDBRestructure> restructure_;
};

// The text marking NULL in RecordRows.
inline const std::string kRecordedNull = "\x01";
