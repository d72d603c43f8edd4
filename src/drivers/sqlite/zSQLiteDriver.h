#pragma once
// The driver of SQLite database files (driver name "sqlite"), on libsqlite3.
// One open handle per connection; the queries the connection makes share it
// and read each result whole, so no statement stays open between calls.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "generation/zDBRestructure.h"

struct sqlite3;

// The database handle and how texts cross to the library.
class TSQLiteComponent : public TDBComponent {
public:
  // Engine text and SQLite's are both UTF-8, so texts pass as they are
  // either way; the switch stays for the connection parameter that sets it.
  bool UseUnicode = true;

  TSQLiteComponent() = default;
  ~TSQLiteComponent() override;
  TSQLiteComponent(const TSQLiteComponent&) = delete;
  TSQLiteComponent& operator=(const TSQLiteComponent&) = delete;

  // Opens the file read-write; with create, an absent file is made. An open
  // handle is closed first. Raises the library's message on failure.
  void Open(const std::filesystem::path& file, bool create);
  void Close() override;
  bool Connected() const { return handle_ != nullptr; }
  // Null while closed.
  sqlite3* Handle() const { return handle_; }
  // Raises when closed.
  sqlite3* RequireHandle() const;

  std::string ToClient(std::string_view engineText) const;
  std::string FromClient(std::string_view clientText) const;
  // Always absolute: the library takes a name starting "file:" as a URI
  // whose query part could change how the file is opened.
  std::filesystem::path ClientPath(std::string_view engineName) const;
  // The library's message for the handle's last error, as engine text.
  std::string LastError() const;
  // Runs a statement without parameters or rows.
  void Exec(std::string_view engineText);

private:
  sqlite3* handle_ = nullptr;
};

// ExecSQL runs every statement of the text, in order, on prepared
// statements; the rows are those of the last statement that returns
// columns, so a SELECT run through ExecSQL reads as after Open. Open runs
// exactly one statement and raises, running nothing, when the text holds
// more: a statement that reads rows (a catalogue query with a name put in)
// can never carry a second one along.
class TSQLiteDataSet : public TDBDataSet {
public:
  // The component is shared so a dataset its caller keeps past the
  // connection raises "not connected" rather than touching freed memory.
  explicit TSQLiteDataSet(std::shared_ptr<TSQLiteComponent> component) : component_(std::move(component)) {}

protected:
  void DoOpen() override { Run(true); }
  void DoExecute() override { Run(false); }

private:
  void Run(bool oneStatement);
  std::shared_ptr<TSQLiteComponent> component_;
};

class TSQLiteConnection;

class TSQLiteQuery : public TDBParamsQuery {
public:
  explicit TSQLiteQuery(TSQLiteConnection* connection);

  void CreateDataSet() override;

private:
  TSQLiteConnection* sqlite_;
};

// SQLite alters a table in place only by adding a column at its end; every
// other change rebuilds the table.
class TSQLiteRestructure : public TDBRestructure {
public:
  explicit TSQLiteRestructure(TSQLiteConnection* connection);

  bool CreateDatabase() override;
  bool MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) override;
  // The shared rebuild, then the new table's indexes: its constraints and
  // comments live in its create statement.
  bool RecreateTable(TVELEntity& newTable, TVELEntity& oldTable) override;
  // SQLite rolls DDL back: a live alter is all or nothing.
  bool AltersInOneTransaction() override;
  // The server lets a table or column go while a view reads it, and the
  // view is broken from then on (a quoted column name it read becomes a
  // string): a view the model does not hold that reads what goes stops the
  // road before its first statement.
  void CheckBeforeLiveAlter(const TVELDifferences* differences) override;
  // Foreign keys off and the old rename rules on for the whole alter: the
  // foreign-key pragma does nothing inside a transaction.
  void BeforeAlterTransaction() override;
  void AfterAlterTransaction() override;

private:
  TSQLiteConnection* sqlite_;
  // The connection's own settings while an alter has them changed.
  bool keysWereOn_ = false, legacyWasOn_ = false, settingsChanged_ = false;
};

class TSQLiteConnection : public TDBConnection {
public:
  TSQLiteConnection();

  std::string GetRevEngSQL(TRevEngQueryKind kind) override;
  // The statement of a kind that reads one table, its "%tablename" filled in
  // as a literal: what the table readers run.
  std::string GetTableRevEngSQL(TRevEngQueryKind kind, std::string_view tableName);

  // ---- catalogue (zSQLiteCatalogue.cpp): tables come from their stored
  // CREATE TABLE text through the script import; indexes, triggers and
  // foreign keys from sqlite_master and PRAGMA statements.
  void RevEngTables(TVELDataDictionary* model) override;
  void RevEngIndexes(TVELEntity* entity) override;
  void RevEngTableTriggers(TVELEntity* entity) override;
  void RevEngRelationships(TVELDataDictionary* model) override;
  // The column list of a stored CREATE INDEX text; empty when there is none
  // (an error is logged). after receives what follows the list (a partial
  // index's WHERE clause).
  std::string GetIndexColumnsText(std::string_view indexName, std::string_view tableName,
                                  std::string* after = nullptr);
  // Adds the table of a stored CREATE TABLE text to the model. Foreign key
  // clauses are left out: they come from PRAGMA foreign_key_list, which
  // names none; the names the text gives them are kept for that read.
  void ParseCreateTableScript(TVELDataDictionary* model, std::string_view text);
  // Checks the parsed columns against what SQLite made of them (PRAGMA
  // table_xinfo): a declared type that comes in otherwise gets a Warning, one
  // kept as declared an Information line with its affinity; a generated
  // column takes its kind from the pragma, and one whose expression the
  // parse did not find gets a Warning.
  void WarnOfRenamedTypes(TVELEntity& entity, const TVELDataDictionary& model);
  // A virtual table's columns as the module declares them, written as the
  // CREATE TABLE text ParseCreateTableScript reads.
  std::string VirtualTableColumnsScript(std::string_view tableName);
  // Each table a virtual table keeps its data in, with that virtual table's
  // name; empty before library version 3.37, which lists them.
  std::vector<std::pair<std::string, std::string>> ShadowTables();
  // Each foreign key of the table, over all its columns, as one relationship.
  void RevEngTableForeignKeys(TVELDataDictionary* model, TVELEntity* entity);
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  std::unique_ptr<TDBDataSet> OpenTableData(std::string_view tableName) override;
  // Parameter "databasefile"; never creates the file. "Password" is not
  // read: the library has no encryption to hand it to.
  void Connect() override;
  void Disconnect() override;
  bool IsConnected() override { return OwnComponent().Connected(); }

  // Replaces the file at "databasefile" by an empty database, on a handle of
  // its own; the connection's handle is left alone.
  bool CreateDatabase();

  TSQLiteComponent& SQLiteComponent() { return OwnComponent(); }
  std::shared_ptr<TSQLiteComponent> SharedComponent() const { return ComponentAs<TSQLiteComponent>(); }

private:
  TSQLiteComponent& OwnComponent() const { return static_cast<TSQLiteComponent&>(*Component); }
  // By folded table name: each named foreign key's folded child columns
  // ("a,b") and name, in the order the table's text writes them.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> foreignKeyNames_;
};
