#include "drivers/sqlite/zSQLiteDriver.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "dbaccess/zSQLParser.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

const char* const kDatabaseFileParam = "databasefile";
// How long a statement waits for another connection's lock on the file.
constexpr int kBusyTimeoutMilliseconds = 10000;

struct TStatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TStatementFinalizer>;

EVELError NotConnectedError() { return EVELError("Not connected to a database."); }

// The declared type decides the field type the way SQLite's own affinity
// rules read it; a column without one (an expression) takes the storage
// class of its first value.
TDBFieldType FieldTypeOfDeclaration(const char* declared) {
  if (declared == nullptr || *declared == '\0') return TDBFieldType::Unknown;
  const std::string_view affinity = DeclaredTypeAffinity(declared);
  if (affinity == "INTEGER") return TDBFieldType::Integer;
  if (affinity == "TEXT") return TDBFieldType::String;
  if (affinity == "BLOB") return TDBFieldType::Blob;
  if (affinity == "REAL") return TDBFieldType::Float;
  return TDBFieldType::Unknown;
}

TDBFieldType FieldTypeOfValue(const TDBValue& value) {
  if (value.IsInteger()) return TDBFieldType::Integer;
  if (value.IsFloat()) return TDBFieldType::Float;
  if (value.IsBytes()) return TDBFieldType::Blob;
  return TDBFieldType::String;
}

TDBValue ReadColumn(const TSQLiteComponent& component, sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return TDBValue(static_cast<int64_t>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
      return TDBValue(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const int size = sqlite3_column_bytes(statement, column);
      return TDBValue(component.FromClient(std::string_view(text ? text : "", static_cast<std::size_t>(size))));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
      const int size = sqlite3_column_bytes(statement, column);
      return TDBValue(TDBBytes{data ? std::string(data, static_cast<std::size_t>(size)) : std::string()});
    }
    default:
      return TDBValue();
  }
}

void BindValue(const TSQLiteComponent& component, sqlite3_stmt* statement, int index, const TDBParam& param) {
  const TDBValue& value = param.Value;
  const bool binary = param.DataType == TDBFieldType::Blob || param.DataType == TDBFieldType::Bytes;
  int rc = SQLITE_OK;
  if (value.IsNull()) {
    rc = sqlite3_bind_null(statement, index);
  } else if (value.IsInteger()) {
    rc = sqlite3_bind_int64(statement, index, value.AsInteger());
  } else if (value.IsFloat()) {
    rc = sqlite3_bind_double(statement, index, value.AsFloat());
  } else if (value.IsBytes() || binary) {
    const std::string bytes = value.AsString();
    // A null pointer would bind NULL: an empty blob is bound as a zero blob.
    rc = bytes.empty() ? sqlite3_bind_zeroblob(statement, index, 0)
                       : sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  } else {
    const std::string text = component.ToClient(value.AsString());
    // text.data() is never null, so "" stays an empty text, not NULL.
    rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) throw EVELError(component.LastError());
}

// The library finds the parameters itself (literals and comments are its
// own syntax); each one named ":name" takes the value of the contract's
// parameter of that name. Unmatched and nameless ones stay NULL.
void BindParams(const TSQLiteComponent& component, sqlite3_stmt* statement, const TDBParams& params) {
  const int count = sqlite3_bind_parameter_count(statement);
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(statement, i);
    if (name == nullptr || name[0] != ':') continue;
    const TDBParam* param = params.FindParam(component.FromClient(name + 1));
    if (param != nullptr && param->Bound) BindValue(component, statement, i, *param);
  }
}

// Whether the rest of a text holds a statement, not just blanks and
// comments. Preparing only compiles it; a text the library cannot read
// counts as one too.
bool HoldsAnotherStatement(sqlite3* db, const char* from, const char* end) {
  while (from < end) {
    sqlite3_stmt* prepared = nullptr;
    const char* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, from, static_cast<int>(end - from), &prepared, &next);
    TStatement statement(prepared);
    if (rc != SQLITE_OK || statement) return true;
    if (next == nullptr || next <= from) return false;
    from = next;
  }
  return false;
}

}  // namespace

// ---- component

TSQLiteComponent::~TSQLiteComponent() { Close(); }

void TSQLiteComponent::Open(const std::filesystem::path& file, bool create) {
  Close();
  int flags = SQLITE_OPEN_READWRITE;
  if (create) flags |= SQLITE_OPEN_CREATE;
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &handle, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message =
        FromClient(handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
    sqlite3_close_v2(handle);
    throw EVELError(message);
  }
  // A file another connection is writing is waited for instead of failing at
  // once: several program instances share one repository file.
  sqlite3_busy_timeout(handle, kBusyTimeoutMilliseconds);
  handle_ = handle;
}

void TSQLiteComponent::Close() {
  if (handle_ == nullptr) return;
  sqlite3_close_v2(handle_);
  handle_ = nullptr;
}

sqlite3* TSQLiteComponent::RequireHandle() const {
  if (handle_ == nullptr) throw NotConnectedError();
  return handle_;
}

std::string TSQLiteComponent::ToClient(std::string_view engineText) const {
  return std::string(engineText);
}

std::string TSQLiteComponent::FromClient(std::string_view clientText) const {
  return std::string(clientText);
}

std::filesystem::path TSQLiteComponent::ClientPath(std::string_view engineName) const {
  const std::filesystem::path path(ToClient(engineName));
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute;
}

std::string TSQLiteComponent::LastError() const {
  return handle_ != nullptr ? FromClient(sqlite3_errmsg(handle_)) : NotConnectedError().Message();
}

void TSQLiteComponent::Exec(std::string_view engineText) {
  sqlite3* db = RequireHandle();
  const std::string text = ToClient(engineText);
  char* error = nullptr;
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = FromClient(error != nullptr ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    throw EVELError(message);
  }
}

// ---- dataset

void TSQLiteDataSet::Run(bool oneStatement) {
  const TSQLiteComponent& component = *component_;
  sqlite3* db = component.RequireHandle();
  const std::string text = component.ToClient(SQLText());
  const TDBParams& params = Params();
  const bool bind = params.AnyBound();

  std::vector<TDBFieldDef> columns;
  std::vector<TDBRow> rows;
  int64_t affected = 0;
  const char* tail = text.c_str();
  const char* const end = text.c_str() + text.size();
  while (tail < end) {
    sqlite3_stmt* prepared = nullptr;
    const char* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &prepared, &next);
    TStatement statement(prepared);
    if (rc != SQLITE_OK) throw EVELError(component.LastError());
    if (next == nullptr || next <= tail) break;
    tail = next;
    if (!statement) continue;  // only blanks or a comment were left
    if (oneStatement && HoldsAnotherStatement(db, tail, end))
      throw EVELError("The statement to open holds more than one statement; none was run.");

    if (bind) BindParams(component, statement.get(), params);
    const int columnCount = sqlite3_column_count(statement.get());
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(db);
    std::vector<TDBRow> statementRows;
    for (;;) {
      const int step = sqlite3_step(statement.get());
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) throw EVELError(component.LastError());
      TDBRow row;
      row.reserve(static_cast<std::size_t>(columnCount));
      for (int c = 0; c < columnCount; ++c) row.push_back(ReadColumn(component, statement.get(), c));
      statementRows.push_back(std::move(row));
    }
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE
    // across other statements; a statement that changed nothing adds none.
    if (sqlite3_total_changes64(db) != changesBefore) affected += sqlite3_changes64(db);

    if (columnCount > 0) {
      columns.clear();
      for (int c = 0; c < columnCount; ++c) {
        TDBFieldDef def;
        def.Name = component.FromClient(sqlite3_column_name(statement.get(), c));
        def.DataType = FieldTypeOfDeclaration(sqlite3_column_decltype(statement.get(), c));
        if (def.DataType == TDBFieldType::Unknown) {
          def.DataType = TDBFieldType::String;
          for (const TDBRow& row : statementRows)
            if (!row[static_cast<std::size_t>(c)].IsNull()) {
              def.DataType = FieldTypeOfValue(row[static_cast<std::size_t>(c)]);
              break;
            }
        }
        columns.push_back(std::move(def));
      }
      rows = std::move(statementRows);
    }
  }
  SetResult(std::move(columns), std::move(rows));
  SetRowsAffected(affected);
}

// ---- query

TSQLiteQuery::TSQLiteQuery(TSQLiteConnection* connection) : TDBParamsQuery(connection), sqlite_(connection) {
  CreateDataSet();
}

void TSQLiteQuery::CreateDataSet() { DataSet = std::make_unique<TSQLiteDataSet>(sqlite_->SharedComponent()); }

// ---- connection

TSQLiteConnection::TSQLiteConnection() {
  AttachComponent(std::make_shared<TSQLiteComponent>());
  AttachQuery(CreateQuery());
  AttachRestructure(std::make_unique<TSQLiteRestructure>(this));
}

namespace {

// The tables a virtual table keeps its data in are made with it: listed as
// tables of their own they would be made twice. The library lists them
// from 3.37 on.
std::string ShadowTablesLeftOut() {
  if (sqlite3_libversion_number() < 3037000) return {};
  return " and name not in (select name from pragma_table_list where type = 'shadow') ";
}

}  // namespace

std::string TSQLiteConnection::GetRevEngSQL(TRevEngQueryKind kind) {
  // In LIKE an unescaped "_" matches any character, which would also hide
  // user tables such as "sqlite3_log"; only the reserved "sqlite_" prefix
  // (which SQLite compares without regard to case, as LIKE does) is meant.
  static const std::string kUserObjects = "name not like 'sqlite\\_%' escape '\\' ";
  static const std::string kFrom = " from sqlite_master ";
  switch (kind) {
    case rqTableNames:
      return "select name as re_tablename " + kFrom + " WHERE type = 'table' and  " + kUserObjects +
             ShadowTablesLeftOut();
    case rqTables:
      return "select name as re_tablename, sql as re_sqlscript " + kFrom + " WHERE type = 'table' and  " +
             kUserObjects + ShadowTablesLeftOut();
    case rqTriggers:
      return "select name as re_triggername, sql as re_body " + kFrom +
             " WHERE type = 'trigger' and tbl_name = '%tablename' ";
    case rqIndexes:
      return "PRAGMA index_list ('%tablename') ";
    case rqViews:
      return "select name as re_viewname, sql as re_body " + kFrom + " WHERE type = 'view' and  " + kUserObjects;
    case rqRelationships:
      return "PRAGMA foreign_key_list ('%tablename')";
    default:
      return {};
  }
}

std::string TSQLiteConnection::GetTableRevEngSQL(TRevEngQueryKind kind, std::string_view tableName) {
  return FillCatalogueValue(GetRevEngSQL(kind), "%tablename", tableName);
}

void TSQLiteConnection::StartTransaction() {
  sqlite3* db = OwnComponent().RequireHandle();
  // The write lock is taken at the start: a transaction that began reading
  // and then wants to write while another holds the lock cannot wait for it
  // and fails with "database is locked".
  if (sqlite3_get_autocommit(db) != 0) OwnComponent().Exec("BEGIN IMMEDIATE");
}

void TSQLiteConnection::Commit() {
  sqlite3* db = OwnComponent().Handle();
  if (db != nullptr && sqlite3_get_autocommit(db) == 0) OwnComponent().Exec("COMMIT");
}

void TSQLiteConnection::Rollback() {
  sqlite3* db = OwnComponent().Handle();
  if (db != nullptr && sqlite3_get_autocommit(db) == 0) OwnComponent().Exec("ROLLBACK");
}

std::unique_ptr<TDBQuery> TSQLiteConnection::CreateQuery() { return std::make_unique<TSQLiteQuery>(this); }

std::unique_ptr<TDBDataSet> TSQLiteConnection::OpenTableData(std::string_view tableName) {
  auto dataSet = std::make_unique<TSQLiteDataSet>(SharedComponent());
  dataSet->SetSQLText(Fmt("SELECT * FROM %s", tableName));
  return dataSet;
}

void TSQLiteConnection::Connect() {
  const std::string file = Parameters.GetValue(kDatabaseFileParam);
  std::error_code ec;
  const std::filesystem::path path = OwnComponent().ClientPath(file);
  if (file.empty() || !std::filesystem::is_regular_file(path, ec))
    throw EVELError("Database filename does not exist.");
  OwnComponent().Open(path, false);
}

void TSQLiteConnection::Disconnect() { OwnComponent().Close(); }

bool TSQLiteConnection::CreateDatabase() {
  const std::string file = Parameters.GetValue(kDatabaseFileParam);
  if (file.empty()) throw EVELError("Database filename does not exist.");
  const std::filesystem::path path = OwnComponent().ClientPath(file);
  // A journal or WAL left beside the old file would be replayed into the new
  // one: they go with it.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::filesystem::path part = path;
    part += suffix;
    std::error_code ec;
    // remove() would also take an empty folder of that name.
    const bool folder = std::filesystem::is_directory(part, ec);
    if (folder || (!std::filesystem::remove(part, ec) && ec))
      throw EVELError(Fmt("Cannot delete file \"%s\".", OwnComponent().FromClient(part.string())));
  }
  TSQLiteComponent creator;
  creator.UseUnicode = OwnComponent().UseUnicode;
  creator.Open(path, true);
  creator.Close();
  return true;
}

// ---- restructure

namespace {

void FillConstraintsList(const std::vector<TVELConstraint*>& constraints, TVELObjectRefs& list) {
  for (TVELConstraint* c : constraints) list.Add(c);
}

// Each constraint of from needs a counterpart in to; with descriptions, an
// equal description too.
bool AllMatched(const TVELNamedObjectsBase& from, const TVELNamedObjectsBase& to, bool compareDescriptions) {
  for (int i = 0; i < from.Count(); ++i) {
    const auto* c = static_cast<const TVELConstraint*>(from.GetObject(i));
    const auto* match = dynamic_cast<const TVELConstraint*>(FindMatchingConstraint(to, c));
    if (match == nullptr) return false;
    if (compareDescriptions && match->GetDescription() != c->GetDescription()) return false;
  }
  return true;
}

// The rules are part of the table's stored text, and SQLite has no
// statement that changes a key in place: a changed rule needs the rebuild
// as much as a changed description.
bool ForeignKeyRulesDiffer(const TVELNamedObjectsBase& from, const TVELNamedObjectsBase& to) {
  for (int i = 0; i < from.Count(); ++i) {
    const auto* c = static_cast<const TVELConstraint*>(from.GetObject(i));
    const auto* match = dynamic_cast<const TVELConstraint*>(FindMatchingConstraint(to, c));
    const auto* a = match != nullptr ? dynamic_cast<const TVELRelationship*>(c->Owner) : nullptr;
    const auto* b = match != nullptr ? dynamic_cast<const TVELRelationship*>(match->Owner) : nullptr;
    if (a != nullptr && b != nullptr && (a->DeleteRule != b->DeleteRule || a->UpdateRule != b->UpdateRule))
      return true;
  }
  return false;
}

bool PragmaIsOn(const TSQLiteComponent& component, const char* pragma) {
  sqlite3_stmt* prepared = nullptr;
  const std::string text = std::string("PRAGMA ") + pragma;
  if (sqlite3_prepare_v2(component.RequireHandle(), text.c_str(), -1, &prepared, nullptr) != SQLITE_OK)
    throw EVELError(component.LastError());
  TStatement statement(prepared);
  return sqlite3_step(statement.get()) == SQLITE_ROW && sqlite3_column_int(statement.get(), 0) != 0;
}

bool ColumnDiffers(const TVELAttribute& a, const TVELAttribute& b) {
  return a.DataType->GetPhysicalText() != b.DataType->GetPhysicalText() || a.IsPrimaryKey() != b.IsPrimaryKey() ||
         a.IsForeignKey() != b.IsForeignKey() || a.GetDefaultValue() != b.GetDefaultValue() ||
         a.IsNotNull() != b.IsNotNull() || a.GetName() != b.GetName() ||
         a.GetCheckConstraint() != b.GetCheckConstraint() ||
         a.ExtraProps.GetValue("ep_generated") != b.ExtraProps.GetValue("ep_generated") ||
         a.ExtraProps.GetValue("ep_generatedkind") != b.ExtraProps.GetValue("ep_generatedkind");
}

// ADD COLUMN refuses a STORED generated column: its values would have to be
// computed for every row there is.
bool IsStoredGenerated(const TVELAttribute& column) {
  return !column.ExtraProps.GetValue("ep_generated").empty() &&
         SameText(column.ExtraProps.GetValue("ep_generatedkind"), "STORED");
}

}  // namespace

TSQLiteRestructure::TSQLiteRestructure(TSQLiteConnection* connection)
    : TDBRestructure(connection), sqlite_(connection) {}

bool TSQLiteRestructure::CreateDatabase() { return sqlite_->CreateDatabase(); }

bool TSQLiteRestructure::MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  // ADD COLUMN only appends: a new column with a kept one after it (Shifted)
  // needs the rebuild as much as a moved one.
  for (int i = 0; i < newTable.Attributes.Count(); ++i) {
    const TVELAttribute* column = newTable.GetAttribute(i);
    if (column->Moved || column->Shifted) return true;
  }
  for (int i = 0; i < oldTable.Attributes.Count(); ++i)
    if (newTable.Attributes.FindMatching(oldTable.GetAttribute(i)) == nullptr) return true;
  for (int i = 0; i < newTable.Attributes.Count(); ++i) {
    const TVELAttribute* column = newTable.GetAttribute(i);
    const auto* old = dynamic_cast<const TVELAttribute*>(oldTable.Attributes.FindMatching(column));
    if (old != nullptr ? ColumnDiffers(*column, *old) : IsStoredGenerated(*column)) return true;
  }
  TVELObjectRefs newKeys, oldKeys;
  FillConstraintsList(newTable.GetFKConstraints(), newKeys);
  FillConstraintsList(oldTable.GetFKConstraints(), oldKeys);
  if (!AllMatched(oldKeys, newKeys, false) || !AllMatched(newKeys, oldKeys, true) ||
      ForeignKeyRulesDiffer(newKeys, oldKeys))
    return true;
  return !AllMatched(oldTable.TableConstraints, newTable.TableConstraints, false) ||
         !AllMatched(newTable.TableConstraints, oldTable.TableConstraints, true);
}

namespace {

// The broken references from the table's own keys and from the keys of the
// tables that refer to it.
int ForeignKeyViolations(const TSQLiteComponent& component, const std::string& table) {
  static const char* const kCheck =
      "SELECT count(*) FROM (SELECT ?1 AS name UNION SELECT m.name FROM sqlite_master AS m, "
      "pragma_foreign_key_list(m.name) AS f WHERE m.type = 'table' AND f.\"table\" = ?1 COLLATE NOCASE) AS t, "
      "pragma_foreign_key_check(t.name) AS c WHERE c.\"table\" = ?1 COLLATE NOCASE OR c.parent = ?1 COLLATE NOCASE";
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(component.RequireHandle(), kCheck, -1, &prepared, nullptr) != SQLITE_OK)
    throw EVELError(component.LastError());
  TStatement statement(prepared);
  const std::string name = component.ToClient(table);
  sqlite3_bind_text64(statement.get(), 1, name.data(), name.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  const int rc = sqlite3_step(statement.get());
  if (rc != SQLITE_ROW) throw EVELError(component.LastError());
  return sqlite3_column_int(statement.get(), 0);
}

bool RefersToItself(TVELEntity& table) {
  for (const TVELConstraint* key : table.GetFKConstraints())
    if (const auto* relationship = dynamic_cast<const TVELRelationship*>(key->Owner);
        relationship != nullptr && relationship->GetParentEntity() == &table)
      return true;
  return false;
}

}  // namespace

bool TSQLiteRestructure::AltersInOneTransaction() { return true; }

void TSQLiteRestructure::CheckBeforeLiveAlter(const TVELDifferences* differences) {
  if (Connection == nullptr) return;
  const TLiveAlterChanges changes = LiveAlterChanges(differences);
  if (changes.GoneTables.empty() && changes.GoneColumns.empty()) return;
  std::vector<std::pair<std::string, std::string>> views;
  for (const auto& row : QueryRows("SELECT name, sql FROM sqlite_master WHERE type = 'view' ORDER BY name"))
    if (row.size() >= 2) views.emplace_back(row[0], row[1]);
  RefuseViewsReadingGone(changes, views);
}

void TSQLiteRestructure::BeforeAlterTransaction() {
  TSQLiteComponent& db = sqlite_->SQLiteComponent();
  keysWereOn_ = PragmaIsOn(db, "foreign_keys");
  legacyWasOn_ = PragmaIsOn(db, "legacy_alter_table");
  settingsChanged_ = true;
  db.Exec("PRAGMA foreign_keys=OFF");
  db.Exec("PRAGMA legacy_alter_table=ON");
}

void TSQLiteRestructure::AfterAlterTransaction() {
  if (!std::exchange(settingsChanged_, false) || !sqlite_->IsConnected()) return;
  TSQLiteComponent& db = sqlite_->SQLiteComponent();
  db.Exec(legacyWasOn_ ? "PRAGMA legacy_alter_table=ON" : "PRAGMA legacy_alter_table=OFF");
  if (keysWereOn_) db.Exec("PRAGMA foreign_keys=ON");
}

bool TSQLiteRestructure::RecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  const bool live = !ScriptMode && sqlite_->IsConnected();
  // Inside the alter's own transaction the road has set the pragmas.
  const bool ownSettings = live && !InAlterTransaction();
  TSQLiteComponent& db = sqlite_->SQLiteComponent();
  const std::string terminator = GetDatabaseSettings() != nullptr ? GetDatabaseSettings()->TERMINATOR : "";
  const auto scriptLine = [&](const std::string& text) { ExecuteStatement(text + terminator, &newTable); };
  bool keysWereOn = false, legacyWasOn = false;
  // With foreign keys enforced, dropping a parent would delete the rows of
  // its cascading children, or fail half-way. Renaming the copy while a view
  // reads the table fails unless the old rename rules hold. The foreign-key
  // pragma is a no-op inside a transaction, so both go before the rebuild
  // starts one. Live, the connection gets its own settings back; a script
  // cannot know its reader's foreign-key setting and leaves it off.
  if (ownSettings) {
    keysWereOn = PragmaIsOn(db, "foreign_keys");
    legacyWasOn = PragmaIsOn(db, "legacy_alter_table");
    db.Exec("PRAGMA foreign_keys=OFF");
    db.Exec("PRAGMA legacy_alter_table=ON");
  } else if (ScriptMode && !InAlterTransaction()) {
    // A script stopped by an error inside its transaction has changed nothing.
    scriptLine("PRAGMA foreign_keys=OFF");
    scriptLine("PRAGMA legacy_alter_table=ON");
    scriptLine("BEGIN TRANSACTION");
  }
  const bool selfReference = SameText(newTable.GetName(), oldTable.GetName()) && RefersToItself(newTable);
  const auto restore = [&] {
    if (ScriptMode && !InAlterTransaction()) {
      scriptLine("COMMIT");
      scriptLine("PRAGMA legacy_alter_table=OFF");
    }
    // Inside the script's one transaction the later rebuilds need the old
    // rename rules the self-reference step switched off.
    if (ScriptMode && InAlterTransaction() && selfReference) scriptLine("PRAGMA legacy_alter_table=ON");
    // The self-reference step may have switched the old rules off, and the
    // road's later rebuilds need them on.
    if (live && !ownSettings) db.Exec("PRAGMA legacy_alter_table=ON");
    if (!ownSettings) return;
    // The self-reference step may have switched the old rules off again.
    db.Exec(legacyWasOn ? "PRAGMA legacy_alter_table=ON" : "PRAGMA legacy_alter_table=OFF");
    if (keysWereOn) db.Exec("PRAGMA foreign_keys=ON");
  };
  // Inside the rebuild's transaction, after the copy got the final name.
  const auto finish = [&]() -> std::string {
    try {
      if (selfReference) {
        // The copy was made under "<name>_TMP" and its references to itself
        // say so; the old rename rules kept them. Renaming it there and back
        // under the current rules, which rewrite references, gives them its
        // own name. Quoted as the rebuild's templates quoted the copy.
        const TVELDatabaseSettings* settings = newTable.GetDatabaseSettings();
        const std::string name = newTable.GetQuotedName();
        const std::string copy =
            settings != nullptr ? settings->QuoteDDLName(newTable.GetName() + "_TMP") : newTable.GetName() + "_TMP";
        const std::string statements[] = {"PRAGMA legacy_alter_table=OFF", "ALTER TABLE " + name + " RENAME TO " + copy,
                                          "ALTER TABLE " + copy + " RENAME TO " + name};
        for (const std::string& statement : statements) {
          if (live)
            sqlite_->ExecSQL(statement);
          else
            scriptLine(statement);
        }
      }
      if (live) {
        const int violations = ForeignKeyViolations(db, newTable.GetName());
        if (violations > 0)
          return Fmt("The rebuilt table breaks %d foreign key reference(s); the table is left as it was.",
                     violations);
      }
    } catch (const EVELError& e) {
      return e.Message();
    }
    return {};
  };
  bool rebuilt = false;
  try {
    rebuilt = RebuildTableData(newTable, oldTable, finish);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  if (!rebuilt) return false;
  AddObjects(newTable.Indexes);
  return true;
}
