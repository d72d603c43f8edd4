/*
 * Connects to SQL Server through an ODBC backend that the connection, its queries and its data
 * sets share, and builds the small statements that need this server's own dialect. The target id
 * is reduced to a version family, and that family then picks the TDS version in the connection
 * string and the system views to read. Connecting comes first: the catalogue reads, the batches
 * and the transaction calls all go to the backend opened by Connect or ConnectServer. Queries made
 * here wrap parameter references in server-side conversions where the column type needs one.
 */
#include "drivers/mssqlserver/zSQLServerDriver.h"

#include "drivers/mssqlserver/zSQLServerRestructure.h"
#include "drivers/mssqlserver/zSQLServerScript.h"
#include "drivers/odbc/zODBCBackend.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zTrigger.h"
#include "sqltext/zSQLTextUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

TSQLServerFamily SQLServerFamily(std::string_view targetId) {
  if (EndsWithText(targetId, "azure1")) return TSQLServerFamily::Azure;
  if (EndsWithText(targetId, "2012") || EndsWithText(targetId, "2014") || EndsWithText(targetId, "2016"))
    return TSQLServerFamily::V2012;
  if (EndsWithText(targetId, "2008")) return TSQLServerFamily::V2008;
  if (EndsWithText(targetId, "2005")) return TSQLServerFamily::V2005;
  // Ids ending in "server7" or "2000" land here, and so does any ending not tested above: such a
  // server is addressed with TDS 7.1 and the old sysobjects views.
  return TSQLServerFamily::Legacy;
}

const char* SQLServerTDSVersion(TSQLServerFamily family) {
  switch (family) {
    case TSQLServerFamily::Azure:
    case TSQLServerFamily::V2012:
      return "7.4";
    case TSQLServerFamily::V2008:
      return "7.3";
    case TSQLServerFamily::V2005:
      return "7.2";
    // Sharing the default keeps a result for a value outside the enum, with the lowest protocol
    // version of the table.
    case TSQLServerFamily::Legacy:
    default:
      return "7.1";
  }
}

std::string SQLServerTriggerStateSQL(TSQLServerFamily family, std::string_view triggerName) {
  // Quoted once for both forms below, which append it directly after "o.name = " and add no quotes
  // themselves.
  const std::string name = QuoteSQLString(triggerName);
  if (family == TSQLServerFamily::Legacy)
    return "SELECT o.name as re_triggername, OBJECTPROPERTY(o.ID, 'EXECISTRIGGERDISABLED') AS re_disabled "
           " FROM sysobjects o INNER JOIN syscomments m"
           " ON o.id = m.id "
           " WHERE o.type = 'TR' AND (o.name = " +
           name + ") ";
  // The views key their rows differently, object_id against id, so view and join condition change
  // together. syscomments holds a long body in several rows, so a trigger may come back more than
  // once, with the same flag in each row.
  const char* modules = family == TSQLServerFamily::Azure
                            ? " INNER JOIN sys.all_sql_modules AS m ON o.id = m.object_id INNER JOIN "
                            : " INNER JOIN sys.syscomments AS m ON o.id = m.id INNER JOIN ";
  return std::string("SELECT o.name AS re_triggername, OBJECTPROPERTY(o.ID, 'EXECISTRIGGERDISABLED') AS re_disabled ") +
         " FROM sys.sysobjects AS o " + modules + " sys.objects ON o.id = sys.objects.object_id INNER JOIN " +
         " sys.schemas ON sys.objects.schema_id = sys.schemas.schema_id " + " WHERE (o.type = 'TR') AND (o.name = " +
         name + ") ";
}

// ---- query

TMSSQLQuery::TMSSQLQuery(TSQLServerConnection* connection) : TDBBackendQuery(connection, connection->Backend()) {}

void TMSSQLQuery::LoadParamFromFile(TDBParam* param, const std::string& fileName, TDBFieldType fieldType) {
  if (param == nullptr) return;
  // Unknown means that no type was given, and the parameter then keeps the one it has.
  if (fieldType != TDBFieldType::Unknown) {
    param->DataType = TDBFieldType::Unknown;
    param->DataType = fieldType;
  }
  param->LoadFromFile(fileName);
}

// Wraps the base's reference by column type. With reference r and script type varbinary(16), a
// binary column gives CONVERT(varbinary(16),r); types that need no conversion return r itself.
// HIERARCHYID is tested before the binary group, so it gets its CAST whichever group it belongs
// to.
std::string TMSSQLQuery::GetParamReference(const TVELAttribute& attribute) {
  const std::string reference = TDBBackendQuery::GetParamReference(attribute);
  const TVELDataType* type = attribute.GetDataType();
  if (type == nullptr) return reference;
  const std::string& listName = type->DataType;
  if (listName == "SMALLMONEY" || listName == "MONEY")
    return "CONVERT(" + attribute.GetScriptDataType() + "," + reference + ")";
  if (listName == "HIERARCHYID") return "CAST(" + reference + " AS hierarchyid)";
  if (type->GetTypeGroup() == TTypeGroup::Binary && listName != "XML")
    return "CONVERT(" + attribute.GetScriptDataType() + "," + reference + ")";
  return reference;
}

// ---- connection

TSQLServerConnection::TSQLServerConnection(std::shared_ptr<IVELDBBackend> backend) : backend_(std::move(backend)) {
  // The backend member is already set here, which CreateQuery relies on because the query's
  // constructor asks for Backend(). Being called from a constructor, CreateQuery runs this class's
  // version even for a derived connection.
  AttachRestructure(std::make_unique<TSQLServerRestructure>(this));
  AttachQuery(CreateQuery());
}

std::string TSQLServerConnection::GetConnectionDescription() {
  return Parameters.GetValue("DatabaseName") + " on " + Parameters.GetValue("ServerName");
}

std::string TSQLServerConnection::GetConnectionString(bool withDatabase) const {
  TODBCConnectionString text;
  text.AddDriver(ODBCDriverName("mssqlserver", "FreeTDS"));
  const std::string serverName = TrimBlanksAndBreaks(Parameters.GetValue("ServerName"));
  // "host,port" is the client's way of naming a port; FreeTDS wants it apart.
  const std::size_t comma = serverName.rfind(',');
  // The last comma splits the name: "db1, 1433" gives Server db1 and Port 1433, with the blank
  // trimmed.
  if (comma != std::string::npos) {
    text.Add("Server", TrimBlanksAndBreaks(std::string_view(serverName).substr(0, comma)));
    text.Add("Port", TrimBlanksAndBreaks(std::string_view(serverName).substr(comma + 1)));
  } else {
    text.Add("Server", serverName);
  }
  const std::string database = Parameters.GetValue("DatabaseName");
  if (withDatabase && !database.empty()) text.Add("Database", database);
  text.Add("TDS_Version", SQLServerTDSVersion(Family()));
  const std::string user = Parameters.GetValue("UserName");
  const bool windows = SameText(Parameters.GetValue("AuthenticationMode"), "Windows Authentication");
  // With any other authentication mode both entries are written even when the user name is empty.
  if (!windows || !user.empty()) {
    text.Add("UID", user);
    text.Add("PWD", Parameters.GetValue("Password"));
  }
  return text.Text();
}

void TSQLServerConnection::Connect() { backend_->Connect(GetConnectionString(true)); }

void TSQLServerConnection::ConnectServer(TStringList& list) {
  // The connection stays open on return, without a chosen database.
  backend_->Connect(GetConnectionString(false));
  const auto query = OpenCatalogue(Family() == TSQLServerFamily::Legacy
                                       ? "SELECT name FROM master.dbo.sysdatabases ORDER BY name"
                                       : "SELECT name FROM sys.databases ORDER BY name");
  for (; !query->Eof(); query->Next()) list.push_back(query->FieldAsString(query->Fields()[0].get()));
}

void TSQLServerConnection::Disconnect() { backend_->Disconnect(); }

bool TSQLServerConnection::IsConnected() { return backend_->IsConnected(); }

void TSQLServerConnection::StartTransaction() {
  // Calls do not nest: after two starts, the first Commit ends the whole transaction and a second
  // one finds nothing to do.
  if (!backend_->InTransaction()) backend_->StartTransaction();
}

void TSQLServerConnection::Commit() {
  if (backend_->InTransaction()) backend_->Commit();
}

void TSQLServerConnection::Rollback() {
  if (backend_->InTransaction()) backend_->Rollback();
}

std::unique_ptr<TDBQuery> TSQLServerConnection::CreateQuery() {
  auto query = std::make_unique<TMSSQLQuery>(this);
  query->EmptyStringMarker = EmptyStringMarker;
  return query;
}

std::unique_ptr<TDBScript> TSQLServerConnection::CreateScript() { return std::make_unique<TMSSQLScript>(this); }

void TSQLServerConnection::ExecSQL(std::string_view statement) {
  // GO is a separator for client tools that the server itself does not understand, so the text
  // must be split before sending. Batches run in order; if one throws, the later ones are not
  // sent, while the earlier ones have already run.
  for (const std::string& batch : SplitTSQLBatches(statement)) TDBConnection::ExecSQL(batch);
}

std::unique_ptr<TDBDataSet> TSQLServerConnection::OpenTableData(std::string_view tableName) {
  auto dataSet = std::make_unique<TDBBackendDataSet>(backend_);
  // The name enters the statement as given, so one that needs brackets or a schema must arrive
  // with them. The data set is returned with its text set but not opened here.
  dataSet->SetSQLText("SELECT * FROM " + std::string(tableName));
  return dataSet;
}

void TSQLServerConnection::GetSchemaNames(TStringList& list) {
  list.clear();
  try {
    // Principal 1 is dbo, so schemas owned by other principals, such as sys and
    // INFORMATION_SCHEMA, stay out of the list.
    const auto query = OpenCatalogue("select name from sys.schemas WHERE principal_id = 1");
    for (; !query->Eof(); query->Next()) list.push_back(query->FieldAsString(query->Fields()[0].get()));
  } catch (const std::exception&) {
    // Older servers have no sys.schemas: the list holds what was read.
  }
}

std::string TSQLServerConnection::GetBeforeInsertDataSQL(std::string_view tableName) {
  // Without this setting the server refuses explicit values for an identity column. A session can
  // have it on for one table at a time, so the matching OFF must run on the same connection before
  // the next table's turn.
  return "SET IDENTITY_INSERT " + std::string(tableName) + " ON";
}

std::string TSQLServerConnection::GetAfterInsertDataSQL(std::string_view tableName) {
  return "SET IDENTITY_INSERT " + std::string(tableName) + " OFF";
}

bool TSQLServerConnection::IsTriggerDisabled(const TVELTrigger* trigger) {
  if (trigger == nullptr) return false;
  // Unlike in GetSchemaNames, an error from the query reaches the caller. No row, a missing column
  // or a null flag counts as not disabled.
  const auto query = OpenCatalogue(SQLServerTriggerStateSQL(Family(), trigger->GetName()));
  if (query->Eof()) return false;
  const TDBField* field = query->FieldByName("re_disabled");
  return field != nullptr && !field->IsNull() && field->Value.AsInteger() == 1;
}
