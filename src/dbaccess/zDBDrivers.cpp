/*
 * Holds the connection behaviour that drivers share: owning the component and query, listing
 * catalogue names, filtering names by masks and running statements. A listing takes its text from
 * GetRevEngSQL, opens it on a fresh query from RequireQuery and builds names from the RE_ columns.
 * ExecSQL and OpenSQL work on the attached Query instead, so one must be attached first, and each
 * new statement closes the result before it.
 */
#include "dbaccess/zDBDrivers.h"

#include "dbaccess/zDBScript.h"
#include "dbaccess/zSQLParser.h"
#include "elements/zFilterUtils.h"
#include "model/zNamedObject.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"

namespace {

// The caller's masks trimmed, then the driver's joined on with one ";".
std::string JoinMasks(std::string_view caller, std::string_view driver) {
  // With the driver masks "B*", both "A*" and " A*; " give "A*;B*": the trim exposes a trailing
  // ";" so that it is not doubled.
  std::string text(TrimView(caller));
  if (driver.empty()) return text;
  if (text.empty()) return std::string(driver);
  if (text.back() != ';') text += ';';
  return text + std::string(driver);
}

std::string Trimmed(std::string_view text) { return std::string(TrimView(text)); }

}  // namespace

TDBConnection::TDBConnection() { Settings.enableschemas = false; }

TDBConnection::~TDBConnection() {
  // The query reads through the component; datasets kept past the
  // connection may share the component, but its session ends here.
  Query = nullptr;
  // Each raw pointer is cleared before its owner is reset, so nothing called during the teardown
  // can follow it to a destroyed object.
  query_.reset();
  Component = nullptr;
  if (component_) component_->Close();
  component_.reset();
  Restructure = nullptr;
  restructure_.reset();
}

void TDBConnection::AttachComponent(std::shared_ptr<TDBComponent> component) {
  // The raw pointer is taken before the move, which leaves the parameter null. Component is only a
  // view; component_ holds the share.
  Component = component.get();
  component_ = std::move(component);
}

void TDBConnection::AttachQuery(std::unique_ptr<TDBQuery> query) {
  // Same order as in AttachComponent. Attaching another query destroys the previous one, so
  // pointers to it must not be kept.
  Query = query.get();
  query_ = std::move(query);
}

void TDBConnection::SetDBID(std::string_view id) {
  // Repeating the current id does not load the definition again. An empty id is stored, but
  // Settings keep what the previous target loaded.
  if (id == dbid_) return;
  dbid_ = std::string(id);
  if (dbid_.empty()) return;
  Settings.DBID = dbid_;
  Settings.LoadDefinition();
}

void TDBConnection::DoObjectAdded(TVELObject* object) {
  if (!OnObjectAdded || object == nullptr) return;
  // Objects that are not TVELNamedObject are skipped silently, since the event takes only named
  // ones.
  if (auto* named = dynamic_cast<TVELNamedObject*>(object)) OnObjectAdded(named);
}

EVELError TDBConnection::NoLiveDatabaseError() const {
  const std::string& name = Settings.dbmsname.empty() ? dbid_ : Settings.dbmsname;
  return EVELError(Fmt("The target \"%s\" has no live database: statements cannot be run on it.", name));
}

// Turns a null from CreateQuery into an exception, so the callers here use the result without a
// check. Every call gives a separate query, which leaves the attached one and its open result
// alone.
std::unique_ptr<TDBQuery> TDBConnection::RequireQuery() {
  std::unique_ptr<TDBQuery> query = CreateQuery();
  if (!query) throw NoLiveDatabaseError();
  return query;
}

namespace {
void SetStatement(TDBQuery& query, std::string_view statement) {
  // Closed first, so that the text is not replaced under an open result.
  query.Close();
  if (TStringList* sql = query.GetSQL()) *sql = SplitLines(statement);
}
}  // namespace

void TDBConnection::ExecSQL(std::string_view statement) {
  if (!Query) throw NoLiveDatabaseError();
  SetStatement(*Query, statement);
  Query->ExecSQL();
}

void TDBConnection::OpenSQL(std::string_view statement) {
  if (!Query) throw NoLiveDatabaseError();
  SetStatement(*Query, statement);
  Query->Open();
}

// A name must pass both lists: an include result below 0 rejects it, and so does an exclude result
// of 1, so exclusion wins when both match. The driver's masks are added to the caller's and apply
// even when the caller gives none.
bool TDBConnection::NameAccepted(std::string_view qualifiedName) {
  const std::string include = JoinMasks(IncludeMasks, DriverIncludeMasks);
  const std::string exclude = JoinMasks(ExcludeMasks, DriverExcludeMasks);
  if (include.empty() && exclude.empty()) return true;
  if (MatchNameMasks(qualifiedName, include, nullptr) < 0) return false;
  return MatchNameMasks(qualifiedName, exclude, nullptr) != 1;
}

std::string TDBConnection::MapSortOption(std::string_view text) { return UpperCase(text); }

std::unique_ptr<TDBScript> TDBConnection::CreateScript() { return std::make_unique<TDBScript>(this); }

void TDBConnection::ListNames(TRevEngQueryKind kind, const char* nameColumn, TStringList& list,
                              bool withoutSchema) {
  const std::string sql = GetRevEngSQL(kind);
  // An empty text means the driver has no such listing. Returning before RequireQuery keeps that
  // case from raising on a target without a live database.
  if (sql.empty()) return;
  std::unique_ptr<TDBQuery> query = RequireQuery();
  SetStatement(*query, sql);
  query->Open();
  for (; !query->Eof(); query->Next()) {
    const std::string name = query->FieldAsStringByName(nameColumn);
    const std::string schema = Trimmed(query->FieldAsStringByName("RE_SCHEMANAME"));
    // Names are appended and the list is never cleared. Schema "dbo " with "Orders" gives
    // "dbo.Orders"; a schema of blanks is trimmed to nothing and gives "Orders".
    list.push_back(withoutSchema || schema.empty() ? name : schema + "." + name);
  }
}

void TDBConnection::GetSchemaNames(TStringList& list) {
  const std::string sql = GetRevEngSQL(rqTableNames);
  if (sql.empty()) return;
  std::unique_ptr<TDBQuery> query = RequireQuery();
  SetStatement(*query, sql);
  query->Open();
  for (; !query->Eof(); query->Next()) {
    const std::string schema = Trimmed(query->FieldAsStringByName("RE_SCHEMANAME"));
    if (schema.empty()) continue;
    bool known = false;
    // The table query repeats a schema for each of its tables, so rows dbo, sales, dbo add just
    // dbo and sales. Entries the caller already had in the list count as known too.
    for (const std::string& item : list)
      if (SameText(item, schema)) known = true;
    if (!known) list.push_back(schema);
  }
}

void TDBConnection::GetTableNames(TStringList& list, bool withoutSchema) {
  ListNames(rqTableNames, "RE_TABLENAME", list, withoutSchema);
}

void TDBConnection::GetViewNames(TStringList& list, bool withoutSchema) {
  ListNames(rqViews, "RE_VIEWNAME", list, withoutSchema);
}

void TDBConnection::GetProcedureNames(TStringList& list, bool withoutSchema) {
  ListNames(rqProcedures, "RE_PROCNAME", list, withoutSchema);
}

void TDBConnection::GetSequenceNames(TStringList& list, bool withoutSchema) {
  ListNames(rqSequences, "RE_SEQUENCENAME", list, withoutSchema);
}

void TDBConnection::GetDomainNames(TStringList& list, bool withoutSchema) {
  ListNames(rqDomains, "RE_DOMAINNAME", list, withoutSchema);
}

void TDBConnection::GetRelationshipNames(TStringList& list, bool withoutSchema) {
  const std::string sql = GetRevEngSQL(rqRelationships);
  if (sql.empty()) return;
  std::unique_ptr<TDBQuery> query = RequireQuery();
  SetStatement(*query, sql);
  query->Open();
  for (; !query->Eof(); query->Next()) {
    const std::string childSchema = query->FieldAsStringByName("RE_CHILDSCHEMA");
    const std::string child = query->FieldAsStringByName("RE_CHILD");
    const std::string childColumn = query->FieldAsStringByName("RE_CHILDCOLUMN");
    const std::string parentSchema = query->FieldAsStringByName("RE_PARENTSCHEMA");
    const std::string parent = query->FieldAsStringByName("RE_PARENT");
    const std::string parentColumn = query->FieldAsStringByName("RE_PARENTCOLUMN");
    // Prefixes are all or nothing: if either schema is empty, both are dropped. The parent comes
    // first, as in "dbo.Customer.Id - dbo.Orders.CustomerId", with one entry for each row of the
    // query.
    const bool schemas = !withoutSchema && !childSchema.empty() && !parentSchema.empty();
    std::string text = schemas ? parentSchema + "." : std::string();
    text += parent + "." + parentColumn + " - ";
    if (schemas) text += childSchema + ".";
    text += child + "." + childColumn;
    list.push_back(std::move(text));
  }
}

int64_t TDBConnection::GetRecordCount(std::string_view tableName) {
  std::unique_ptr<TDBQuery> query = RequireQuery();
  // The name is appended, never used as a format.
  SetStatement(*query, "SELECT COUNT(*) FROM " + std::string(tableName));
  query->Open();
  const auto& fields = query->Fields();
  // A result without rows or columns counts as 0. The count is read by position, because the
  // column name of COUNT(*) differs between engines.
  if (query->Eof() || fields.empty()) return 0;
  TDBValue value;
  query->GetFieldValue(fields.front().get(), value);
  return value.AsInteger();
}

void TDBConnection::EmptyTable(std::string_view tableName) {
  RunOnNewQuery("DELETE FROM " + std::string(tableName));
}

// Uses its own query, so a result open on the attached Query survives the statement. The query is
// destroyed on return, which suits statements whose rows nobody reads.
void TDBConnection::RunOnNewQuery(const std::string& statement) {
  std::unique_ptr<TDBQuery> query = RequireQuery();
  SetStatement(*query, statement);
  query->ExecSQL();
}

void TDBConnection::BeforeInsertData(std::string_view tableName) {
  const std::string sql = GetBeforeInsertDataSQL(tableName);
  // An empty text means nothing has to run, and then no query is required either, so the call
  // passes without a live database. AfterInsertData follows the same rule.
  if (!sql.empty()) RunOnNewQuery(sql);
}

void TDBConnection::AfterInsertData(std::string_view tableName) {
  const std::string sql = GetAfterInsertDataSQL(tableName);
  if (!sql.empty()) RunOnNewQuery(sql);
}
