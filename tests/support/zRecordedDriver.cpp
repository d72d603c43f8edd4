#include "zRecordedDriver.h"

#include "generation/zDBRestructure.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

void TRecordedDataSet::Run(bool opened) {
  const TRecordedAnswer& answer = answers_.Answer(SQLText(), opened, Params());
  SetResult(answer.Columns, answer.Rows);
  SetRowsAffected(answer.RowsAffected);
}

TRecordedQuery::TRecordedQuery(TRecordedConnection* connection) : TDBParamsQuery(connection), recorded_(connection) {
  CreateDataSet();
}

void TRecordedQuery::CreateDataSet() { DataSet = std::make_unique<TRecordedDataSet>(*recorded_); }

TRecordedConnection::TRecordedConnection() {
  query_ = CreateQuery();
  QueriesMade = 0;  // the connection's own query is not one a test asked for
  Query = query_.get();
  restructure_ = std::make_unique<TDBRestructure>(this);
  Restructure = restructure_.get();
}

TRecordedConnection::~TRecordedConnection() {
  Query = nullptr;
  Restructure = nullptr;
}

void TRecordedAnswers::Record(const std::string& statement, TRecordedAnswer answer) {
  answers_[statement] = std::move(answer);
}

void TRecordedAnswers::RecordRows(const std::string& statement, const TStringList& columns,
                                     const std::vector<TStringList>& rows) {
  TRecordedAnswer answer;
  for (const std::string& c : columns) answer.Columns.push_back({c, TDBFieldType::String});
  for (const TStringList& row : rows) {
    TDBRow values;
    for (const std::string& v : row) values.push_back(v == kRecordedNull ? TDBValue() : TDBValue(v));
    answer.Rows.push_back(std::move(values));
  }
  Record(statement, std::move(answer));
}

void TRecordedAnswers::FailOn(const std::string& statement, const std::string& message) {
  failures_[statement] = message;
}

TStringList TRecordedAnswers::ReceivedTexts() const {
  TStringList out;
  for (const TReceivedStatement& r : Received) out.push_back(r.Text);
  return out;
}

std::unique_ptr<TDBQuery> TRecordedConnection::CreateQuery() {
  ++QueriesMade;
  auto query = std::make_unique<TRecordedQuery>(this);
  return query;
}

std::string TRecordedConnection::GetRevEngSQL(TRevEngQueryKind kind) {
  const auto it = RevEngSQL.find(kind);
  return it == RevEngSQL.end() ? std::string() : it->second;
}

const TRecordedAnswer& TRecordedAnswers::Answer(const std::string& statement, bool opened,
                                                   const TDBParams& params) {
  TReceivedStatement received{statement, opened, {}};
  for (int i = 0; i < params.Count(); ++i)
    if (params.Items(i)->Bound) received.BoundParams.push_back(params.Items(i)->Name + "=" + params.Items(i)->Value.AsString());
  Received.push_back(std::move(received));

  const int number = ++run_;
  if (FailAfter >= 0 && number > FailAfter && (!FailOnce || number == FailAfter + 1))
    throw EVELError(Fmt("Statement %d failed on purpose.", number));
  if (const auto f = failures_.find(statement); f != failures_.end()) throw EVELError(f->second);
  const auto a = answers_.find(statement);
  if (a == answers_.end() && Strict) throw EVELError(Fmt("The recorded driver knows no statement \"%s\".", statement));
  if (!opened) (inTransaction_ ? pending_ : Standing).push_back(statement);
  return a != answers_.end() ? a->second : empty_;
}

void TRecordedAnswers::BeginPending() {
  inTransaction_ = true;
  pending_.clear();
}

void TRecordedAnswers::CommitPending() {
  Standing.insert(Standing.end(), pending_.begin(), pending_.end());
  pending_.clear();
  inTransaction_ = false;
}

void TRecordedAnswers::RollbackPending() {
  pending_.clear();
  inTransaction_ = false;
}
