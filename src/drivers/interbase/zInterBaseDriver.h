#pragma once
// The InterBase and Firebird driver (driver name "interbase") on the
// client library's ISC API: a database named by its connection string
// (always give the host, "inet://host:port/alias": a plain path opens the
// file without the server), the session's character set UTF8, statements
// over XSQLDA, and the catalogue import from the RDB$ system tables.
//
// Outside a transaction the connection opens, every statement runs in a
// transaction of its own that is committed when it succeeds and rolled back
// when it fails, as isql does with its automatic DDL commit: a table created
// by one statement is there for the next, and a failure leaves nothing half
// done.
//
// Engine text and the connection's character set are both UTF-8: statements,
// text values and server messages pass as they are; binary blobs as bytes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "dbaccess/zDBScript.h"
#include "generation/zDBRestructure.h"

class TInterBaseConnection;
class TVELSequence;

// The attachment behind a connection; 0 while disconnected. The handle is
// the client library's isc_db_handle.
class TInterBaseComponent : public TDBComponent {
public:
  ~TInterBaseComponent() override;
  unsigned int Handle = 0;
  // The connection's open transaction (isc_tr_handle); 0 while every
  // statement runs in a transaction of its own.
  unsigned int Transaction = 0;
  void Close() override;
  bool Connected() const { return Handle != 0; }
};

// One statement. Bound ":name" parameters are written into the statement
// as literals: texts between single quotes with inner quotes doubled (the
// server knows no other escape), bytes as X'..', numbers as numbers.
class TInterBaseDataSet : public TDBDataSet {
public:
  explicit TInterBaseDataSet(std::shared_ptr<TInterBaseComponent> component) : component_(std::move(component)) {}

protected:
  void DoOpen() override { Run(); }
  void DoExecute() override { Run(); }

private:
  void Run();
  std::shared_ptr<TInterBaseComponent> component_;
};

class TInterBaseQuery : public TDBParamsQuery {
public:
  explicit TInterBaseQuery(TInterBaseConnection* connection);

  void CreateDataSet() override;

private:
  TInterBaseConnection* ib_;
};

// The statements of an isql script: cut at the current terminator outside
// literals, quoted names and comments; a statement "SET TERM x" makes x the
// terminator and is no statement itself, nor is isql's "SET AUTODDL x". Each statement is trimmed; empty
// ones are left out.
std::vector<std::string> SplitIsqlStatements(std::string_view text);

// A renamed table is rebuilt: the server cannot rename one.
class TInterBaseRestructure : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;

  // A column check the model holds without a name is INTEG_nn on the
  // server: live, that name is looked up in the catalogue by the column the
  // check reads, and the check dropped by it. A script runs the target's
  // look-up block where it has one.
  bool DropCheckConstraint(TVELConstraint& constraint) override;
  // A primary key without a name in the model is dropped live by the name
  // the catalogue gives it; a script as for a check.
  bool DropPKConstraint(TVELConstraint& constraint) override;
  // True when the name changed, also when only its case did, and when the
  // table becomes a global temporary table, stops being one or changes its
  // ON COMMIT action.
  bool MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) override;
  // The new table is created under its own name and the rows copied; only
  // when both succeed are the old table's constraints, indexes and the
  // table itself dropped and the new table's keys, indexes and comments
  // added. A create or copy that fails leaves the old table with its rows,
  // drops the new one again, logs an error and answers false. A table that
  // keeps its name changes only its kind: the old one is dropped first and
  // the new one made without rows.
  bool RecreateTable(TVELEntity& newTable, TVELEntity& oldTable) override;
  // Firebird commits each DDL statement: before the first, the catalogue is
  // asked what still reads a table or column that goes (views, procedures,
  // triggers, foreign keys the road does not drop itself) and which rows
  // hold NULL where NOT NULL comes. The server does not test the rows a
  // table holds against a check added to it: each new or changed check is
  // tested on them first, and one they break stops the road.
  void CheckBeforeLiveAlter(const TVELDifferences* differences) override;
  // A script cannot test the rows before its checks come: each new or
  // changed check is named in a Warning and a comment above the script's
  // statements, with the query that finds the rows that break it.
  void CheckBeforeAlterScript(const TVELDifferences* differences) override;
  // Unless a table is rebuilt: the server undoes DDL with a rollback, and a
  // script holds its statements in one transaction with isql's automatic DDL
  // commit switched off.
  bool AltersInOneTransaction() override;
  // The server will not rename a column that the index of a key or unique
  // constraint holds: the foreign keys on either side of a renamed column
  // are dropped before the tables change and added after, and the primary
  // key and unique constraints over it are dropped and added around the
  // rename.
  void CollectForeignKeysToDrop(TVELObjectRefs& list, const TVELDifferences* differences) override;
  void CollectForeignKeysToAdd(TVELObjectRefs& list, const TVELDifferences* differences) override;
  bool RenameColumn(TVELAttribute& column) override;

private:
  // The old table's named constraints (the unnamed key and checks go with
  // it), its indexes and the table.
  void DropOldTable(TVELEntity& oldTable);
  // The new table's keys and checks, indexes and comments; its foreign keys
  // come back through the alter road.
  void AddNewTableParts(TVELEntity& newTable);
  // The drop, with a script's look-up block committed around it where the
  // script commits part-way.
  bool CommittedAround(const std::function<bool()>& drop);
};

// A routine's, trigger's or package's body keeps its comments, tabs and
// blanks at line ends, as the server keeps them in the source it records;
// elsewhere comments go, as in every script.
class TInterBaseScript : public TDBScript {
public:
  explicit TInterBaseScript(TDBConnection* connection) : TDBScript(connection) {}
  void PreprocessScript() override;

protected:
  void RememberAsWritten(std::string_view text) override;
};

// The text with its comments stripped but those inside the body (after the
// AS) of a procedure, function, trigger, package or EXECUTE BLOCK; CR LF
// text in, CR LF text out.
std::string StripFirebirdCommentsOutsideBodies(std::string_view text);

class TInterBaseConnection : public TDBConnection {
public:
  TInterBaseConnection();

  // The client's message on failure, never the password; the connection
  // stays closed.
  void Connect() override;
  void Disconnect() override;
  bool IsConnected() override;
  // One level: statements run in the open transaction until Commit or
  // Rollback. A server checks some of what DDL made (a unique key over the
  // rows) only at the commit, which then raises.
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  std::unique_ptr<TDBDataSet> OpenTableData(std::string_view tableName) override;
  std::unique_ptr<TDBScript> CreateScript() override;
  // The server records a routine's or trigger's source as the statement
  // gave it, blanks at line ends included.
  bool KeepsCodeLineEnds() const override { return true; }
  std::string GetConnectionDescription() override;
  // A text holding SET TERM lines runs as the statements isql would see.
  void ExecSQL(std::string_view statement) override;

  // User tables, appended.
  void GetTableNames(TStringList& list, bool withoutSchema) override;
  // These clear the list first.
  void GetViewNames(TStringList& list, bool withoutSchema) override;
  void GetProcedureNames(TStringList& list, bool withoutSchema) override;
  void GetSequenceNames(TStringList& list, bool withoutSchema) override;
  void GetDomainNames(TStringList& list, bool withoutSchema) override;
  bool IsTriggerDisabled(const TVELTrigger* trigger) override;

  // ---- catalogue (zInterBaseCatalogue.cpp)
  void RevEngTables(TVELDataDictionary* model) override;
  void RevEngRelationships(TVELDataDictionary* model) override;
  void RevEngDomains(TVELDataDictionary* model) override;
  void RevEngSequences(TVELDataDictionary* model) override;
  void ReadGeneratorValue(TVELSequence& sequence, const std::string& name);
  void RevEngTriggers(TVELDataDictionary* model) override;
  void RevEngProcedures(TVELDataDictionary* model) override;
  void RevEngViews(TVELDataDictionary* model) override;
  // "(A INTEGER , B VARCHAR(10))" CR LF for the inputs, "RETURNS (...)" CR
  // LF for the outputs, then CR LF.
  std::string GetProcedureHeader(const std::string& procedure);

  std::shared_ptr<TInterBaseComponent> SharedComponent() const { return ComponentAs<TInterBaseComponent>(); }
  // The value between single quotes, inner quotes doubled.
  static std::string QuoteValue(std::string_view value);

private:
  void ReadNames(const std::string& statement, TStringList& list, bool skipSystemNames);
  bool IsFirebird() const;
  bool IsInterBase() const;
  void ReadColumns(TVELEntity* entity);
  // Whether the server's catalogue has identity columns (Firebird 3 on),
  // asked once a connection.
  bool HasIdentityColumns();
  void ReadIndexes(TVELEntity* entity);
  void ReadPrimaryKey(TVELEntity* entity);
  void ReadCheckConstraints(TVELEntity* entity);
  // Table UNIQUE constraints, columns in key order; the server's names for
  // nameless constraints ("INTEG_n") are not kept, here nor for checks and
  // foreign keys.
  void ReadUniqueConstraints(TVELEntity* entity);
  // Each user exception as a routine whose code makes it: the model has no
  // kind for them. An Info line names what raises it.
  void KeepExceptions(TVELDataDictionary* model);
  // Each package with its body, as one routine whose code makes both.
  void KeepPackages(TVELDataDictionary* model);
  TInterBaseComponent& OwnComponent() const { return static_cast<TInterBaseComponent&>(*Component); }
  int identityColumns_ = -1;  // -1 not asked yet
};

// Longer than four characters with "$" as the fourth: RDB$..., the domains
// the server makes for columns, and the like.
bool IsInterBaseSystemName(std::string_view name);
// The type name of an RDB$FIELDS type code and sub type.
std::string InterBaseTypeName(int type, int subType);
// A name as a statement (or a view's header in the server's text) writes it:
// bare where it is a plain upper-case identifier the server keeps as written,
// else in double quotes.
std::string InterBaseStatementName(const std::string& name);
// The timing text of an RDB$TRIGGER_TYPE value.
std::string InterBaseTriggerTiming(int type);
TVELReferentialAction InterBaseReferentialAction(std::string_view rule);
// A check source without its word CHECK and the brackets around it.
std::string InterBaseCheckText(std::string_view source);
