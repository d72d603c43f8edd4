#pragma once
// The MySQL and MariaDB driver (driver name "mysql") on MariaDB Connector/C:
// connecting over TCP (also for "localhost", which the client library would
// otherwise take for its socket), running statements with named parameters,
// one level of transactions, splitting scripts at their current delimiter,
// and the catalogue import through SHOW statements and information_schema.
//
// Engine text is UTF-8 and the session's character set is utf8mb4:
// statements, text parameters, field names, text values and server messages
// pass as they are; binary columns travel as bytes both ways.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "dbaccess/zDBScript.h"
#include "generation/zDBRestructure.h"

struct st_mysql;
class TMySQLConnection;

// The client session behind a connection; null while disconnected.
class TMySQLComponent : public TDBComponent {
public:
  ~TMySQLComponent() override;
  st_mysql* Handle = nullptr;
  void Close() override;
  bool Connected() const { return Handle != nullptr; }
  // The open session; raises when there is none.
  st_mysql* Session() const;
};

// One statement on the connection's session. Bound ":name" parameters are
// written into the statement as literals escaped by the client library for
// the session's character set (bytes as hexadecimal), so no value can end
// its literal; without bound parameters the text goes as written.
class TMySQLDataSet : public TDBDataSet {
public:
  explicit TMySQLDataSet(std::shared_ptr<TMySQLComponent> component) : component_(std::move(component)) {}

protected:
  void DoOpen() override { Run(); }
  void DoExecute() override { Run(); }

private:
  void Run();
  std::shared_ptr<TMySQLComponent> component_;
};

class TMySQLQuery : public TDBParamsQuery {
public:
  explicit TMySQLQuery(TMySQLConnection* connection);

  void CreateDataSet() override;
  using TDBParamsQuery::GetParamReference;
  // A GEOMETRY column takes its text through GeomFromText.
  std::string GetParamReference(std::string_view columnName, std::string_view dataTypeName) override;
  // Column names with a blank or that are reserved words of the target go
  // between backticks; the others in the target's DML form.
  std::string BuildInsertSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& columns) override;
  std::string BuildUpdateSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& setColumns,
                             const std::vector<TVELAttribute*>& keyColumns,
                             const std::vector<TVELAttribute*>& nullKeyColumns) override;
  std::string BuildDeleteSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& keyColumns,
                             const std::vector<TVELAttribute*>& nullKeyColumns) override;

private:
  std::vector<TDBRowColumn> MySQLRowColumns(const std::vector<TVELAttribute*>& columns,
                                            const std::vector<TVELAttribute*>& nullKeyColumns);
  TMySQLConnection* my_;
};

// Comments go with the backslash escape in literals; statements end at the
// current delimiter outside literals, quoted names and comments, and a
// "DELIMITER x" line changes it. Statements are never joined.
class TMySQLScript : public TDBScript {
public:
  explicit TMySQLScript(TDBConnection* connection) : TDBScript(connection) {
    MergeNonDDL = false;
    LiteralEscape = '\\';
  }
  void PreprocessScript() override;
  void SplitStatements() override;

protected:
  // A routine's or trigger's BEGIN ... END body keeps its tabs and the
  // blanks that end its lines, as the server records it.
  void RememberAsWritten(std::string_view text) override;
  // A back-quoted name is set aside whole, as a quoted literal is: it may
  // hold blanks and line breaks, which the statement parsers cut at.
  std::array<TSQLLiteralKind, 3> LiteralKinds() const override {
    return {{{'\'', '\'', '\\'}, {'"', '"', '\\'}, {'`', '`', '`'}}};
  }
};

// The statements of a MySQL script text: cut at the current delimiter
// outside '...', "..." (both with backslash escapes), `...` names and
// comments; "DELIMITER x" at the start of a statement sets the delimiter
// for what follows and is no statement itself. Each statement is trimmed;
// empty ones are left out.
std::vector<std::string> SplitMySQLStatements(std::string_view text);
// The same statements as (begin, length) in the text.
std::vector<std::pair<std::size_t, std::size_t>> MySQLStatementSpans(std::string_view text);
// (begin, length) of each BEGIN ... END body of a procedure, function or
// trigger in a script text without comments: from its BEGIN (or its label)
// to the end of its statement.
std::vector<std::pair<std::size_t, std::size_t>> MySQLRoutineBodySpans(std::string_view text);
// The text with each versioned comment (/*!50001 ... */, MariaDB's
// /*M!100100 ... */) replaced by its content between blanks, unless its
// version is beyond any server's.
std::string MySQLOpenVersionedComments(std::string_view text);

// Takes the auto-increment off a table's key column while its primary key is
// dropped, and gives it back once the key is there again: the server refuses
// an AUTO_INCREMENT column that is not part of a key.
class TMySQLRestructure : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;

  bool BeforeDropPrimaryKey(TVELEntity& table) override;
  // The server names every primary key PRIMARY and drops it by its table:
  // a key without a name of its own is dropped all the same.
  bool DropPKConstraint(TVELConstraint& constraint) override;
  bool ModifyColumnWithoutAutoIncrement(TVELAttribute& column) override;
  void AfterAddPrimaryKey(TVELEntity& table) override;
  // MariaDB and MySQL commit each DDL statement: before the first, the
  // catalogue is asked which foreign keys the road does not drop itself
  // still refer to a table or column that is dropped, and which rows hold
  // NULL where NOT NULL comes (strict mode refuses them, and without it the
  // server would overwrite them).
  void CheckBeforeLiveAlter(const TVELDifferences* differences) override;
  // Besides the road's own, the foreign keys whose columns lead an index the
  // run drops, renames or changes: the server refuses to drop an index a key
  // needs, so the key goes before it and comes back after.
  void CollectForeignKeysToDrop(TVELObjectRefs& list, const TVELDifferences* differences) override;
  void CollectForeignKeysToAdd(TVELObjectRefs& list, const TVELDifferences* differences) override;
  // A column check the model holds without a name has the server's name
  // (MariaDB's is the column's, MySQL's <table>_chk_<n>): live, it is found
  // among the table's checks as the one that reads the column and no named
  // check of the model owns. A script runs the target's look-up.
  bool DropCheckConstraint(TVELConstraint& constraint) override;
  // MariaDB's ALTER SEQUENCE (NOCYCLE, NOCACHE; RESTART WITH only when the
  // start changed), and RENAME TABLE for a new name: the value the sequence
  // reached stays, and so do the defaults that read it.
  bool AlterSequenceStatements(TVELSequence& now, TVELSequence& old, TStringList& statements) override;
};

// The first primary-key column, in the key's order, whose data type is
// auto-numbered; null when the key is not defined or has none.
TVELAttribute* MySQLAutoIncrementColumn(TVELEntity& table);

class TMySQLConnection : public TDBConnection {
public:
  TMySQLConnection();

  // Always over TCP; the client's message on failure, never the password.
  void Connect() override;
  // Connects without a database and appends the server's databases.
  void ConnectServer(TStringList& list) override;
  void Disconnect() override;
  bool IsConnected() override;
  // One level deep: a second StartTransaction inside an open transaction
  // does nothing, and Commit / Rollback do nothing outside one.
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  // A text that begins with a DELIMITER line (a trigger or routine as the
  // command-line client takes it) runs as the statements it encloses.
  void ExecSQL(std::string_view statement) override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  std::unique_ptr<TDBScript> CreateScript() override;
  std::unique_ptr<TDBDataSet> OpenTableData(std::string_view tableName) override;
  std::string GetConnectionDescription() override;

  // Base tables only, appended (the list is not cleared); "show tables"
  // when the server refuses "show full tables".
  void GetTableNames(TStringList& list, bool withoutSchema) override;
  // Both clear the list first.
  void GetViewNames(TStringList& list, bool withoutSchema) override;
  void GetProcedureNames(TStringList& list, bool withoutSchema) override;

  // ---- catalogue (zMySQLCatalogue.cpp)
  void RevEngTables(TVELDataDictionary* model) override;
  void RevEngRelationships(TVELDataDictionary* model) override;
  void RevEngTriggers(TVELDataDictionary* model) override;
  void RevEngProcedures(TVELDataDictionary* model) override;
  void RevEngViews(TVELDataDictionary* model) override;
  // MariaDB's sequences: the target has none (MySQL knows no sequences),
  // so each is named in a Warning with the statement that makes it again.
  void RevEngSequences(TVELDataDictionary* model) override;
  // Events and MariaDB's packages.
  std::string UnreadKindsStatement() override;
  // SHOW CREATE gives a routine's and a trigger's text as the server keeps
  // it, blanks that end its lines included (the client leaves them where it
  // takes out a comment).
  bool KeepsCodeLineEnds() const override { return true; }

  // The open session; raises when there is none.
  st_mysql* Session();
  std::shared_ptr<TMySQLComponent> SharedComponent() const { return ComponentAs<TMySQLComponent>(); }
  // The name between backticks, inner backticks doubled.
  static std::string QuoteName(std::string_view name);
  // The value between single quotes, inner quotes and backslashes doubled.
  static std::string QuoteValue(std::string_view value);

private:
  void ExecCommand(const char* command);
  bool TargetWithoutInformationSchema() const;
  void ReadColumns(TVELEntity* entity);
  void ReadColumnDetails(TVELEntity* entity);
  void ReadChecks(TVELEntity* entity);
  // SHOW CREATE TRIGGER's statement; empty where the server has none.
  std::string ShowCreateTrigger(const std::string& name);
  void ReadOnUpdateOptions(TVELEntity* entity);
  void ReadIndexes(TVELEntity* entity);
  void ReadPrimaryKey(TVELEntity* entity);
  void ReadTableOptions(TVELEntity* entity);
  // A partitioned table's PARTITION BY clause, or a Warning naming it.
  void ReadPartitioning(TVELEntity* entity);
  std::string CurrentDatabase();
  TMySQLComponent& OwnComponent() const { return static_cast<TMySQLComponent&>(*Component); }
};

// The port of the "Port" parameter: 3306 unless it is a whole number.
int MySQLPort(std::string_view text);

// The pieces of a "show create table" line the relationship import reads.
// Each takes what it reads off the front of the text (after trimming it).
std::string MySQLReadQuotedName(std::string& text);
void MySQLReadNameList(std::string& text, TStringList& list);
TVELReferentialAction MySQLReadReferentialAction(std::string& text);
// A view's code from its SHOW CREATE text: the server's text after the
// name byte for byte, the name as "%viewname%", without the DEFINER and
// without the ALGORITHM and SQL SECURITY clauses that repeat the defaults.
std::string MySQLViewCode(std::string code);
// What follows PARTITION BY in a SHOW CREATE TABLE text (lines joined by
// CR LF, MySQL's versioned comment taken off); empty when there is none.
std::string MySQLPartitionClause(std::string_view created);
// The code of a routine from its SHOW CREATE text: "CREATE PROCEDURE
// %procname%" (or FUNCTION) with the parameter list when it has any, then
// CR LF and what follows the list.
std::string MySQLRoutineCode(std::string_view created, bool isProcedure);
// The code of a trigger from its SHOW CREATE text: the statement without
// its DEFINER, a quoted name as "%triggername%"; empty for another text.
std::string MySQLTriggerCode(std::string_view created);
