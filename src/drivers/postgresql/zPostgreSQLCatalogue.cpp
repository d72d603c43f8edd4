// The PostgreSQL side of the catalogue import: what one import keeps between
// the statements it runs (the server's version, the rows of all tables read
// at once and handed to each table's reader). The statements are in
// zPostgreSQLStatements.cpp, the readers of each kind of object beside it.
//
// Names and values go into statements as SQL literals (%Q) or quoted names,
// never as statement text.
#include <libpq-fe.h>

#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zEntity.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"

namespace {

// The words for one per-table kind in a log line.
const char* AllTablesKindName(TRevEngQueryKind kind) {
  switch (kind) {
    case rqColumns: return "columns";
    case rqCheckConstraints: return "check constraints";
    case rqPrimaryKey: return "primary keys";
    case rqUniqueConstraints: return "unique constraints";
    case rqIndexes: return "indexes";
    case rqTriggers: return "triggers";
    default: return "catalogue rows";
  }
}

// Rows handed in whole: what a reader gets when every table's rows were read
// at once. The rows stay the import's, which keeps them until it ends: each
// table's reader reads them where they are.
class TRowsDataSet : public TDBDataSet {
public:
  TRowsDataSet(const std::vector<TDBFieldDef>& columns, const std::vector<TDBRow>& rows)
      : columns_(columns), rows_(rows) {}

protected:
  void DoOpen() override { SetResultOver(columns_, rows_); }

private:
  const std::vector<TDBFieldDef>& columns_;
  const std::vector<TDBRow>& rows_;
};

}  // namespace

bool TPostgreSQLConnection::CurrentServerTarget() const { return SameText(DBID(), "postgresql9"); }

std::string TPostgreSQLConnection::SchemaParameter() const { return Parameters.GetValue("SCHEMANAME"); }

void TPostgreSQLConnection::BeforeReverseEngineer() {
  columnNumbers_.clear();
  columnNumbersRead_ = false;
  typeNames_.clear();
  serverVersion_ = -1;
  allTables_.clear();
  revEngStatements_.clear();
  importing_ = true;
  // The catalogue statements join many small tables, and their cost
  // estimate passes the point where the server compiles a statement before
  // running it: the compiling takes longer than running it plainly. Servers
  // before 11 do not compile statements.
  try {
    if (IsConnected() && ServerVersion() >= 110000) ExecCommand("SET jit = off");
  } catch (const std::exception&) {
    // The import only runs slower.
  }
}

void TPostgreSQLConnection::AfterReverseEngineer() {
  importing_ = false;
  allTables_.clear();
  revEngStatements_.clear();
  try {
    if (IsConnected() && ServerVersion() >= 110000) ExecCommand("RESET jit");
  } catch (const std::exception&) {
  }
}

const TPostgreSQLConnection::TAllTablesRows* TPostgreSQLConnection::AllTablesRows(TRevEngQueryKind kind) {
  if (!importing_ || !CurrentServerTarget()) return nullptr;
  TAllTablesRows& rows = allTables_[kind];
  if (!rows.Read) {
    rows.Read = true;
    const std::string statement = AllTablesStatement(kind);
    if (statement.empty()) return nullptr;
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(statement);
      std::size_t schemaAt = std::string::npos, tableAt = std::string::npos;
      for (std::size_t i = 0; i < query->Fields().size(); ++i) {
        const TDBField& field = *query->Fields()[i];
        rows.Columns.push_back({field.Name, field.DataType});
        if (SameText(field.Name, "pf_schema")) schemaAt = i;
        if (SameText(field.Name, "pf_table")) tableAt = i;
      }
      // The rows move to their tables whole: stepping through them would
      // copy every field of every row once more.
      std::vector<TDBRow> all = query->DataSet != nullptr ? query->DataSet->TakeRows() : std::vector<TDBRow>();
      std::string key;
      std::vector<TDBRow>* table = nullptr;
      for (TDBRow& row : all) {
        auto text = [&row](std::size_t at) { return at < row.size() ? row[at].AsString() : std::string(); };
        std::string rowKey = text(schemaAt) + '\0' + text(tableAt);
        // Most statements give a table's rows one after another.
        if (table == nullptr || rowKey != key) {
          key = std::move(rowKey);
          table = &rows.ByTable[key];
        }
        table->push_back(std::move(row));
      }
      rows.Usable = true;
    } catch (const std::exception& e) {
      // Each table is read with its own statement instead; a fault that
      // lasts shows there, table by table.
      rows.ByTable.clear();
      rows.Columns.clear();
      Log(TVELMessageKind::Warning, nullptr,
          Fmt("The %s of all tables could not be read at once; each table is read on its own. ",
              AllTablesKindName(kind)) +
              e.what());
    }
  }
  return rows.Usable ? &rows : nullptr;
}

std::unique_ptr<TDBQuery> TPostgreSQLConnection::TableRows(TRevEngQueryKind kind, const TVELEntity& entity,
                                                           const std::string& statement) {
  return TableRows(kind, entity, [&statement] { return statement; });
}

std::unique_ptr<TDBQuery> TPostgreSQLConnection::TableRows(TRevEngQueryKind kind, const TVELEntity& entity,
                                                           const std::function<std::string()>& statement) {
  const TAllTablesRows* rows = AllTablesRows(kind);
  if (rows == nullptr) return OpenCatalogue(statement());
  static const std::vector<TDBRow> kNone;
  const auto found = rows->ByTable.find(entity.Schema + '\0' + entity.GetName());
  std::unique_ptr<TDBQuery> query = CreateQuery();
  query->DataSet = std::make_unique<TRowsDataSet>(rows->Columns, found == rows->ByTable.end() ? kNone : found->second);
  query->Open();
  return query;
}

std::unique_ptr<TDBQuery> TPostgreSQLConnection::OpenTableCatalogue(TRevEngQueryKind kind, const TVELEntity& entity,
                                                                    const std::string& statement) {
  if (AllTablesRows(kind) != nullptr) return TableRows(kind, entity, statement);
  return TDBConnection::OpenTableCatalogue(kind, entity, statement);
}

int TPostgreSQLConnection::ServerVersion() {
  // libpq learns the version when the session starts: a statement that
  // failed once would have turned every later statement into an old
  // server's, whose columns current servers lack.
  if (serverVersion_ <= 0) serverVersion_ = PQserverVersion(Session());
  return serverVersion_;
}
