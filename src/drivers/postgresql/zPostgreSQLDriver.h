#pragma once
// The PostgreSQL driver (driver name "postgresql") on libpq: connecting to a
// database or to the server alone, running statements with named parameters,
// one level of transactions, and splitting scripts whose function bodies are
// dollar-quoted.
//
// Engine text is UTF-8 and so is the session's client encoding: statements,
// text parameters, field names, text values and server messages pass as
// they are; bytea travels as bytes both ways.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "dbaccess/zDBScript.h"
#include "generation/zDBRestructure.h"

struct pg_conn;
class TPostgreSQLConnection;
class TVELDataType;

// The libpq session behind a connection; null PGconn while disconnected.
class TPostgreSQLComponent : public TDBComponent {
public:
  ~TPostgreSQLComponent() override;
  pg_conn* Handle = nullptr;
  void Close() override;
  bool Connected() const;
  // The open session; raises when there is none.
  pg_conn* Session() const;
};

// One statement on the connection's session. ":name" references become
// "$n" (a repeated name keeps its number) once any parameter is bound;
// otherwise the text goes to the server exactly as written. Open sends it
// as one statement only (the server refuses a second one), ExecSQL without
// parameters may run a script of several.
class TPostgreSQLDataSet : public TDBDataSet {
public:
  // The session is shared so a dataset its caller keeps past the connection
  // raises "not connected" rather than touching freed memory.
  explicit TPostgreSQLDataSet(std::shared_ptr<TPostgreSQLComponent> component) : component_(std::move(component)) {}

protected:
  void DoOpen() override { Run(true); }
  void DoExecute() override { Run(false); }

private:
  void Run(bool oneStatement);
  std::shared_ptr<TPostgreSQLComponent> component_;
};

class TPostgreSQLQuery : public TDBParamsQuery {
public:
  explicit TPostgreSQLQuery(TPostgreSQLConnection* connection);

  void CreateDataSet() override;
  using TDBParamsQuery::GetParamReference;
  // A TSQUERY column takes its text through to_tsquery.
  std::string GetParamReference(std::string_view columnName, std::string_view dataTypeName) override;

private:
  TPostgreSQLConnection* pg_;
};

// Function bodies between "$BODY$" markers go into the strings table whole,
// ahead of the literals; statements end at ";" outside literals and
// dollar-quoted bodies and are never joined.
class TPostgreSQLScript : public TDBScript {
public:
  explicit TPostgreSQLScript(TDBConnection* connection) : TDBScript(connection) { MergeNonDDL = false; }
  void PreprocessScript() override;
  void SplitStatements() override;

protected:
  void RememberAsWritten(std::string_view text) override;

private:
  // The dollar-quoted bodies written with tabs or line breaks other than CR
  // LF, by the form the preparation gives them: each goes into the strings
  // table as written, as a literal does.
  std::map<std::string, std::string, std::less<>> bodiesAsWritten_;
};

class TPostgreSQLRestructure : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;

  // The server only appends columns: a moved column, or a new one before a
  // kept one, needs the table rebuilt. Type changes are altered in place.
  bool MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) override;
  // A routine's body names the objects of its schema without the schema, as
  // the server resolved them with that schema on the search path when it
  // was made: a routine outside the default schema is made with its schema
  // first on the path, which is reset after it.
  bool CreateProcedure(TVELProcedure& procedure) override;
  // A view, trigger or domain read under a search path (ep_searchpath)
  // names the objects of its schemas bare: it is made under that path again,
  // which is reset after it. A routine's own path goes before the rule above.
  bool CreateView(TVELView& view) override;
  bool CreateTrigger(TVELTrigger& trigger) override;
  bool CreateDomain(TVELDomain& domain) override;
  // A sequence that numbers a column it belongs to (ep_ownedby) is made
  // that column's again once the table stands: the server drops it with
  // the column.
  bool CreateTable(TVELEntity& table) override;
  // An index the table is clustered on (ep_clustered) is named so after it
  // is made, and its comment set.
  bool CreateIndex(TVELIndex& index) override;
  // A key's or check's comment (COMMENT ON CONSTRAINT) follows it, also
  // one the table's statement wrote.
  bool AddPKConstraint(TVELConstraint& constraint) override;
  bool AddFKConstraint(TVELConstraint& constraint) override;
  bool AddUniqueConstraint(TVELConstraint& constraint) override;
  bool AddCheckConstraint(TVELConstraint& constraint) override;
  // A check written without a name gets one from the server (see
  // ServerCheckName). On the alter road it is dropped by that name, so a
  // changed or removed check reaches the table; a table that is dropped or
  // rebuilt takes its checks along and needs no statement for them.
  bool DropCheckConstraint(TVELConstraint& constraint) override;
  // A key written without a name is "<table>_pkey" on the server.
  bool DropPKConstraint(TVELConstraint& constraint) override;
  // The server keeps the names of checks when a table is renamed; the
  // nameless ones are renamed after the table, so that they keep the names
  // the server would give them now, also when the table is a rebuilt copy.
  bool RenameTable(TVELEntity& table) override;
  bool RecreateTable(TVELEntity& newTable, TVELEntity& oldTable) override;
  // Table changes are transactional on the server.
  bool AltersInOneTransaction() override { return true; }
  // ALTER SEQUENCE as the standard writes it.
  bool AlterSequenceStatements(TVELSequence& now, TVELSequence& old, TStringList& statements) override;
  // ALTER TABLE ... SET SCHEMA: the table keeps its rows, indexes and keys.
  bool MoveTableToSchema(TVELEntity& table, TVELEntity& oldTable) override;

private:
  // COMMENT ON CONSTRAINT for a constraint with a comment, by its name or
  // the one the server gives it.
  void CommentOnConstraint(TVELConstraint& constraint);
  // made, after the constraint's comment where it was made.
  bool Commented(bool made, TVELConstraint& constraint);
  // `make` run with `path` as the search path, reset after it; `make` alone
  // where the path is empty.
  template <class TMake>
  bool UnderSearchPath(const std::string& path, TVELDatabaseObject& object, TMake make);
  bool CommentOnIndex(const TVELEntity* table, const std::string& quotedIndex, const std::string& comment,
                      TVELNamedObject& object);
  bool rebuilding_ = false;
};

// The name the server gives a check created without one: "<table>_<column>_check"
// when its expression reads exactly one column, else "<table>_check" (column
// empty); cut, as the server cuts it, to 63 bytes of UTF-8. A second nameless
// check of the same name would get a number; that case is not foreseen.
std::string ServerCheckName(std::string_view table, std::string_view column);
// The name the server gives a primary key created without one, "<table>_pkey",
// cut as ServerCheckName cuts.
std::string ServerKeyName(std::string_view table);
// The one column of the table the check expression reads (quoted names
// exactly, bare words folded to lower case as the server folds them); empty
// when it reads none or several.
std::string SoleColumnRead(const TVELEntity& table, std::string_view expression);

class TPostgreSQLConnection : public TDBConnection {
public:
  TPostgreSQLConnection();

  // Raises libpq's message followed by the reminder that database names are
  // case sensitive; the connection then stays closed.
  void Connect() override;
  // Lists the connectable databases (templates aside) by name, through a
  // session of its own on database "postgres"; this connection is left as
  // it was. Errors are libpq's message unchanged.
  void ConnectServer(TStringList& list) override;
  void Disconnect() override;
  bool IsConnected() override;
  // One level deep: a second StartTransaction inside an open transaction
  // does nothing, and Commit / Rollback do nothing outside one.
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  std::unique_ptr<TDBScript> CreateScript() override;
  std::unique_ptr<TDBDataSet> OpenTableData(std::string_view tableName) override;
  std::string GetConnectionDescription() override;

  // ---- catalogue (zPostgreSQLCatalogue.cpp). The target id "postgresql9"
  // stands for the current servers: its statements read defaults, checks and
  // sequences through the functions and views those servers have.
  std::string GetExcludedSchemasSQL() override;
  std::string GetRevEngSQL(TRevEngQueryKind kind) override;
  bool AddDomainCheck(TVELDataDictionary* model, std::string_view domain, std::string_view schema,
                      std::string_view check) override;
  void RevEngColumns(TVELEntity* entity) override;
  // A generated column keeps its expression as such (ep_generated and
  // ep_generatedkind), not as a default; an identity numbered ALWAYS keeps
  // that kind (ep_identitykind).
  TVELAttribute* AddColumnFromRow(TVELEntity* entity, TDBQuery& query) override;
  // The server's type text with its time zone in the type list's name.
  void SetDataTypeFromScript(TVELDatabaseObject* object, std::string_view typeText) override;
  // Partitioned tables and partitions too: the parent keeps its PARTITION BY
  // clause (ep_partitionby), a partition its parent and bounds
  // (ep_partitionof, ep_partitionbound). What the server copies from a
  // parent into each partition (key and index partitions, foreign keys,
  // triggers, checks) is left with the parent.
  void RevEngTables(TVELDataDictionary* model) override;
  void RevEngPrimaryKey(TVELEntity* entity) override;
  void RevEngCheckConstraints(TVELEntity* entity) override;
  void RevEngIndexes(TVELEntity* entity) override;
  void RevEngTableTriggers(TVELEntity* entity) override;
  void RevEngRelationships(TVELDataDictionary* model) override;
  // Enumeration types become domains too; their part raises out of the import.
  // Composite types, which the model cannot hold, each give a Warning
  // naming the functions that use them.
  void RevEngDomains(TVELDataDictionary* model) override;
  // Sequences of their own: those of identity columns and of columns they
  // number are the columns' auto-numbering.
  void RevEngSequences(TVELDataDictionary* model) override;
  // Every function of the read schemas, as a procedure with its CREATE text;
  // an extension's functions and aggregates are left out, each extension and
  // each aggregate with an Information line.
  void RevEngProcedures(TVELDataDictionary* model) override;
  // Materialized views too, written back so (ep_materialized).
  void RevEngViews(TVELDataDictionary* model) override;
  // The model's triggers belong to tables: one Warning per trigger on a view.
  void RevEngTriggers(TVELDataDictionary* model) override;
  bool IsTriggerDisabled(const TVELTrigger* trigger) override;
  // The table's column of that number; null when there is none. During an
  // import the numbers of every table come from one statement.
  TVELAttribute* FindAttributeByNumber(TVELEntity* table, std::string_view number);
  // During an import on the current-server target the per-table kinds are
  // read for all tables at once, one statement each, and the readers take
  // their table's rows from there.
  void BeforeReverseEngineer() override;
  void AfterReverseEngineer() override;
  bool CatalogueGivesNamesAsText() const override { return true; }
  // "IN a integer, OUT b text" from the blank-separated lists of pg_proc.
  // Given tableColumns, the columns of a RETURNS TABLE go there instead.
  std::string GetArgumentList(std::string_view argumentTypes, std::string_view allArgumentTypes,
                              std::string_view argumentModes, std::string_view argumentNames,
                              std::string* tableColumns = nullptr);

  // The open session; raises when there is none.
  pg_conn* Session();
  std::shared_ptr<TPostgreSQLComponent> SharedComponent() const { return ComponentAs<TPostgreSQLComponent>(); }

private:
  void ExecCommand(const char* command);
  bool InTransaction();
  bool CurrentServerTarget() const;
  std::string SchemaParameter() const;
  void RemoveCasts(TVELEntity& entity);
  std::string TypeName(const std::string& oid);
  // The server's version number as libpq has it from the session; raises
  // without one.
  int ServerVersion();
  int serverVersion_ = -1;
  std::string AggregateTest();
  void LogLeftOutFunctions(const std::string& schema);
  void RevEngAggregates(TVELDataDictionary* model, const std::string& schema);
  // Reads a model's aggregate back in the import's form.
  friend class TPostgreSQLServerTexts;
  void RevEngTextSearchConfigurations(TVELDataDictionary* model, const std::string& schema);
  void RevEngRules(TVELDataDictionary* model, const std::string& schema);
  void RevEngSchemaComments(TVELDataDictionary* model, const std::string& schema);
  void LogCompositeTypes();
  void KeepDomainCheckNames(TVELDataDictionary& model);
  // Policies, foreign tables and servers, event triggers, publications and
  // schemas that hold nothing the model keeps: each is named in a Warning.
  void LogUnmodelledObjects();
  // The kinds nothing above reads or names: statistics objects, operators
  // and their classes, conversions, text search dictionaries, parsers and
  // templates, extensions, and (for the whole database) languages,
  // transforms, access methods and foreign data wrappers.
  std::string UnreadKindsStatement() override;
  std::map<std::string, std::string> typeNames_;
  // The type of the column row being read (pf_typeoid, pf_typmod), for
  // SetDataTypeFromScript; none outside AddColumnFromRow.
  struct TColumnTypeFields {
    bool Given = false;
    int64_t Oid = 0;
    int32_t Typmod = -1;
  };
  TColumnTypeFields columnType_;
  // One kind's rows of every table, by "schema" NUL "table".
  struct TAllTablesRows {
    bool Read = false, Usable = false;
    std::vector<TDBFieldDef> Columns;
    std::map<std::string, std::vector<TDBRow>> ByTable;
  };
  std::unique_ptr<TDBQuery> OpenTableCatalogue(TRevEngQueryKind kind, const TVELEntity& entity,
                                               const std::string& statement) override;
  // The prefetched rows of the table, or the statement run for it alone.
  std::unique_ptr<TDBQuery> TableRows(TRevEngQueryKind kind, const TVELEntity& entity, const std::string& statement);
  // The same with the statement made only when it runs.
  std::unique_ptr<TDBQuery> TableRows(TRevEngQueryKind kind, const TVELEntity& entity,
                                      const std::function<std::string()>& statement);
  const TAllTablesRows* AllTablesRows(TRevEngQueryKind kind);
  std::string AllTablesStatement(TRevEngQueryKind kind) const;
  std::string SchemaFilter() const;
  std::map<TRevEngQueryKind, TAllTablesRows> allTables_;
  // GetRevEngSQL's statements, kept while an import runs.
  std::string RevEngStatement(TRevEngQueryKind kind);
  std::map<TRevEngQueryKind, std::string> revEngStatements_;
  bool importing_ = false;
  // "schema" NUL "table" NUL "number" -> column name, read once per import.
  std::map<std::string, std::string> columnNumbers_;
  bool columnNumbersRead_ = false;
  TPostgreSQLComponent& OwnComponent() const { return static_cast<TPostgreSQLComponent&>(*Component); }
};

// The type of a column of one of the server's own types, from its atttypid
// and atttypmod, stored as the text format_type gives for them would be
// read (through PostgreSQLScriptType and the script import's type reader);
// false, with nothing stored, for any other type (domains, enums, arrays of
// them, extensions' and users' types) and for a typmod whose text is kept as
// written (interval fields, a precision of 0, a negative scale).
bool SetPostgreSQLBuiltInType(TVELDataType& dataType, int64_t typeOid, int32_t typmod);

// format_type's text of a type as the type list names it: "timestamp(3)
// with time zone" is "timestamptz(3)", "time without time zone" "time".
std::string PostgreSQLScriptType(std::string_view formatted);

// The referential action of a pg_constraint action letter: r restrict, c
// cascade, n set null, d set default, anything else none.
TVELReferentialAction PostgreSQLReferentialAction(std::string_view letter);

// The port of the "Port" parameter: 5432 unless it is a whole number.
int PostgreSQLPort(std::string_view text);
// The statement with each ":name" written "$n", n the name's place in
// params (found ignoring case, so a repeated name keeps its number).
std::string NumberSQLParams(std::string_view sql, const TDBParams& params);
// The shortest text the server reads back as exactly this double ("-0",
// "0.30000000000000004", "1e+308"); NaN and the infinities in its words.
std::string PostgreSQLFloatText(double value);
