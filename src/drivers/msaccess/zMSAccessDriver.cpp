/*
 * Connects to an Access file by loading its catalogue into memory, runs SELECT statements on the
 * file, and turns model changes into script steps. Connect fills schema_, and the catalogue
 * methods and GetTableNames reach it through Schema(), which raises until that has happened.
 * Statements take another path: a data set asks the connection for the file's path and starts a
 * reader run each time, without using schema_. The restructure class passes most work to its base
 * class and steps in where Jet SQL has no statement, warning in script mode and logging the
 * read-only error when live.
 */
#include "drivers/msaccess/zMSAccessDriver.h"

#include <cctype>

#include "drivers/msaccess/zMSAccessReader.h"
#include "drivers/msaccess/zMSAccessWire.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

const char* const kAccessReadOnlyText = "MS Access files are read-only on this platform. Generate a script instead.";

// ---- connection strings

namespace {
// These parts serve both to build the connection strings and to find the cut in
// AccessRetryConnectionString. Spelling one out by hand in a builder could make the search miss
// it, and the retry string would come back empty.
constexpr std::string_view kUserPart = ";User ID=";
constexpr std::string_view kExtendedPart = ";Extended Properties=\"\"";
}  // namespace

std::string AccessRetryConnectionString(std::string_view failedString, std::string_view password) {
  const std::size_t user = failedString.find(kUserPart);
  const std::size_t extended = failedString.find(kExtendedPart);
  if (user == std::string_view::npos || extended == std::string_view::npos) return {};
  // Keeps what stands before the user part and what follows the extended properties, so the user
  // part has to come first, as it does in the strings built below. "Provider=X;User
  // ID=u;Password=p;Extended Properties="";Data Source=f" becomes "Provider=X;Data Source=f;Jet
  // OLEDB:Database Password=p".
  std::string retry(failedString.substr(0, user));
  retry += failedString.substr(extended + kExtendedPart.size());
  retry += ";Jet OLEDB:Database Password=";
  retry += password;
  return retry;
}

std::string TMSAccessConnection::GetConnectionString() {
  return "Provider=Microsoft.Jet.OLEDB.4.0" + std::string(kUserPart) + Parameters.GetValue("UserName") +
         ";Password=" + Parameters.GetValue("PassWord") + std::string(kExtendedPart) +
         ";Data Source=" + Parameters.GetValue("DatabaseFile") + EngineTypeSuffix;
}

// Data Source stands before the user part here and after the extended properties in the main
// string. Either way it lies outside the stretch that AccessRetryConnectionString cuts, so the
// retry still names the file. The engine type suffix is not added to this form.
std::string TMSAccessConnection::GetAlternateConnectionString() {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Parameters.GetValue("DatabaseFile") +
         std::string(kUserPart) + Parameters.GetValue("UserName") + ";Password=" + Parameters.GetValue("PassWord") +
         std::string(kExtendedPart) + ";Persist Security Info=False";
}

std::string TMSAccessConnection2007::GetConnectionString() {
  return "Provider=Microsoft Office 12.0 Access Database Engine OLE DB Provider" + std::string(kUserPart) +
         Parameters.GetValue("UserName") + ";Password=" + Parameters.GetValue("PassWord") +
         std::string(kExtendedPart) + ";Data Source=" + Parameters.GetValue("DatabaseFile") + EngineTypeSuffix;
}

// Hands the password over as the database password from the start. The string has no Extended
// Properties part, so AccessRetryConnectionString gives an empty result for it.
std::string TMSAccessConnection2007::GetAlternateConnectionString() {
  return "Provider=Microsoft.ACE.OLEDB.12.0" + std::string(kUserPart) + Parameters.GetValue("UserName") +
         ";Password=\"\";Data Source=" + Parameters.GetValue("DatabaseFile") +
         ";Persist Security Info=True;Jet OLEDB:Database Password=" + Parameters.GetValue("PassWord");
}

TMSAccessConnection97::TMSAccessConnection97() { EngineTypeSuffix = ";Jet OLEDB:Engine Type=4"; }
TMSAccessConnection2000::TMSAccessConnection2000() { EngineTypeSuffix = ";Jet OLEDB:Engine Type=5"; }

// ---- connection

TMSAccessConnection::TMSAccessConnection() {
  // A virtual call inside a constructor runs this class's own version, so CreateQuery makes a
  // TMSAccessQuery here even if a derived class were to override it. The query and the restructure
  // object both keep a plain pointer back to this connection.
  AttachQuery(CreateQuery());
  AttachRestructure(std::make_unique<TMSAccessRestructure>(this));
}

std::filesystem::path TMSAccessConnection::DatabaseFilePath() {
  const std::string file = Parameters.GetValue("DatabaseFile");
  // A blank parameter is refused here with the same text as a file that cannot be opened, before
  // it is made into a path.
  if (IsBlankText(file)) throw EVELError(CannotOpenAccessText(file));
  return ToSystemPath(file);
}

void TMSAccessConnection::Connect() {
  // libmdb asks no password: a Jet database password guards no data pages,
  // so there is one attempt and nothing to retry with.
  schema_.reset();
  const std::string file = Parameters.GetValue("DatabaseFile");
  // If the read throws, schema_ stays empty from the reset above: IsConnected answers false and a
  // catalogue read earlier is not used by mistake for the new file.
  schema_ = std::make_unique<TAccessCatalogueSource>(ReadAccessCatalogueApart(DatabaseFilePath(), file));
}

void TMSAccessConnection::Disconnect() { schema_.reset(); }

IVELAccessSchemaSource& TMSAccessConnection::Schema() {
  if (!schema_) throw EVELError("Not connected to a database.");
  // The reference holds only until Connect, Disconnect or SetSchemaSource replaces the source, so
  // it should not be kept across those calls.
  return *schema_;
}

void TMSAccessConnection::GetTableNames(TStringList& list, bool) {
  list.clear();
  const TAccessRowset tables = Schema().OpenSchema(TAccessSchema::Tables, {});
  for (std::size_t i = 0; i < tables.Rows.size(); ++i) {
    const TAccessRow row(tables, i);
    // The same type test as in RevEngTables, so the list offers only names that the import
    // accepts.
    if (row.Text("TABLE_TYPE") == "TABLE") list.push_back(row.Text("TABLE_NAME"));
  }
}

std::unique_ptr<TDBQuery> TMSAccessConnection::CreateQuery() { return std::make_unique<TMSAccessQuery>(this); }

std::unique_ptr<TDBDataSet> TMSAccessConnection::OpenTableData(std::string_view tableName) {
  auto dataSet = std::make_unique<TMSAccessDataSet>(*this);
  dataSet->SetSQLText(Fmt("SELECT * FROM %s", tableName));
  return dataSet;
}

// ---- query

namespace {

// A statement reads when its first word is SELECT.
bool IsSelect(std::string_view statement) {
  const std::string_view text = TrimView(statement);
  // The character after the word has to be white space, so "SELECT *" passes and "SELECTED" does
  // not. The size test comes first because a bare "SELECT" has no text[6] to look at.
  return StartsWithText(text, "SELECT") && (text.size() == 6 || std::isspace(static_cast<unsigned char>(text[6])) != 0);
}

// Bound parameters become literals: the file reader takes no parameters.
std::string WithParameterValues(const std::string& statement, TDBParams& params) {
  // With nothing bound the statement goes through unchanged. Once any parameter is bound, every
  // reference is replaced, and one that is unknown or has no value becomes NULL.
  if (!params.AnyBound()) return statement;
  return ReplaceSQLParamRefs(statement, [&](const TSQLParamRef& ref) {
    const TDBParam* param = params.FindParam(ref.Name);
    const TDBValue value = param != nullptr ? param->Value : TDBValue();
    if (value.IsNull()) return std::string("NULL");
    // Numbers go in as plain digits, so 5 stays 5; values of any other type are written as quoted
    // text.
    if (value.IsInteger() || value.IsFloat()) return value.AsString();
    return QuoteSQLString(value.AsString());
  });
}

}  // namespace

// Opening and executing both end here. The SELECT test looks at the statement before parameter
// values are put in, and a refused statement raises before the file's path is even asked for.
void TMSAccessDataSet::Run() {
  const std::string sql = SQLText();
  if (!IsSelect(sql)) throw EVELError(kAccessReadOnlyText);
  const std::string file = connection_.Parameters.GetValue("DatabaseFile");
  TAccessSelectResult result =
      RunAccessSelectApart(connection_.DatabaseFilePath(), file, WithParameterValues(sql, Params()));
  std::vector<TDBFieldDef> columns;
  // The reader delivers texts only, so each column is declared as a string whatever its type in
  // the file.
  for (std::string& name : result.Columns) columns.push_back({std::move(name), TDBFieldType::String});
  std::vector<TDBRow> rows;
  for (std::vector<std::string>& values : result.Rows) {
    TDBRow row;
    for (std::string& value : values) row.emplace_back(std::move(value));
    rows.push_back(std::move(row));
  }
  SetResult(std::move(columns), std::move(rows));
}

TMSAccessQuery::TMSAccessQuery(TMSAccessConnection* connection) : TDBParamsQuery(connection), access_(connection) {
  // CreateDataSet uses access_, which the initializer list has already set by the time the body
  // runs.
  CreateDataSet();
}

void TMSAccessQuery::CreateDataSet() { DataSet = std::make_unique<TMSAccessDataSet>(*access_); }

TDBParam* TMSAccessQuery::FindParam(std::string_view columnName) { return FindEscapedParam(columnName, false); }

// ---- restructure

TMSAccessRestructure::TMSAccessRestructure(TMSAccessConnection* connection)
    : TDBRestructure(connection), access_(connection) {}

namespace {

void AppendForeignKeys(const TVELDataDictionary* model, TVELObjectRefs& list) {
  if (model == nullptr) return;
  // The keys are gathered in a list of their own and then appended, so entries the caller's list
  // already holds are kept. A missing model adds nothing.
  TVELObjectRefs keys;
  model->GetFKTableConstraints(keys);
  for (TVELNamedObject* key : keys) list.Add(key);
}

bool AnyColumnDescription(const TVELEntity& table) {
  for (int i = 0; i < table.Attributes.Count(); ++i)
    if (!table.GetAttribute(i)->Comment.empty()) return true;
  return false;
}

}  // namespace

void TMSAccessRestructure::CollectForeignKeysToDrop(TVELObjectRefs& list, const TVELDifferences*) {
  // The differences are ignored and the old model's foreign keys are all listed, changed or not.
  // MustRecreateTable has every altered table rebuilt, and a table cannot be dropped while a key
  // still refers to it. CollectForeignKeysToAdd lists the new model's keys in the same way.
  AppendForeignKeys(OldModel, list);
}

void TMSAccessRestructure::CollectForeignKeysToAdd(TVELObjectRefs& list, const TVELDifferences*) {
  AppendForeignKeys(Model, list);
}

void TMSAccessRestructure::WarnColumnDescriptions(TVELEntity& table) {
  if (!AnyColumnDescription(table)) return;
  if (ScriptMode)
    Log(TVELMessageKind::Warning, &table,
        Fmt("Column descriptions of table \"%s\" are not part of the script.", table.GetName()));
  else
    Log(TVELMessageKind::Error, &table, kAccessReadOnlyText);
}

bool TMSAccessRestructure::CreateTable(TVELEntity& table) {
  const bool result = TDBRestructure::CreateTable(table);
  // The provider may need a moment before a new table can be read; a
  // failing statement is logged and not raised unless the log stops at the
  // first error.
  const std::string select = "SELECT * FROM " + table.GetDMLQuotedQualifiedName();
  for (int attempt = 1;; ++attempt) {
    try {
      ExecuteStatement(select, &table);
      break;
    } catch (const EVELError&) {
      // The count starts at 1, so the hundredth failure is the one raised. The outcome of this
      // read does not change the return value, which comes from the base class.
      if (attempt >= 100) throw;
    }
  }
  WarnColumnDescriptions(table);
  return result;
}

bool TMSAccessRestructure::RecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  const bool result = TDBRestructure::RecreateTable(newTable, oldTable);
  WarnColumnDescriptions(newTable);
  return result;
}

// Shared by adding and dropping a rule. In script mode it answers true, so the step counts as
// handled although only a warning was logged; live it logs an error and answers false. A
// constraint that is not on a column is declined with false and no message.
bool TMSAccessRestructure::ValidationRuleStep(TVELConstraint& constraint) {
  auto* column = dynamic_cast<TVELAttribute*>(constraint.Owner);
  TVELEntity* table = constraint.GetEntity();
  if (constraint.Level != TVELConstraintLevel::ColumnConstraint || column == nullptr || table == nullptr) return false;
  if (ScriptMode) {
    Log(TVELMessageKind::Warning, &constraint,
        Fmt("Validation rule of column \"%s.%s\" is not part of the script.", table->GetName(), column->GetName()));
    return true;
  }
  Log(TVELMessageKind::Error, &constraint, kAccessReadOnlyText);
  return false;
}

bool TMSAccessRestructure::AddCheckConstraint(TVELConstraint& constraint) { return ValidationRuleStep(constraint); }

bool TMSAccessRestructure::DropCheckConstraint(TVELConstraint& constraint) { return ValidationRuleStep(constraint); }

bool TMSAccessRestructure::RenameTable(TVELEntity& table) {
  if (OldModel == nullptr) return false;
  auto* old = dynamic_cast<TVELEntity*>(OldModel->FindMatching(&table));
  if (old == nullptr) return false;
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return false;
  // Jet SQL cannot rename a table: it is made again under its new name from
  // the old one's rows, and the old one dropped.
  std::string fields;
  // The column list comes from the renamed table and fills both sides of the copy, so columns Id
  // and Name are written to and read from under the same names, in the same order.
  for (int i = 0; i < table.Attributes.Count(); ++i)
    fields += (fields.empty() ? "" : ",") + table.GetAttribute(i)->GetQuotedName();
  std::string copy = Filler->FillTable(table, settings->SQLCopyData);
  copy = ReplaceAllIgnoringCase(copy, "%intofields%", fields);
  copy = ReplaceAllIgnoringCase(copy, "%selectfields%", fields);
  // The order protects the rows: && stops at the first step that fails, so the old table is
  // dropped only after the new one has been created and the copy has succeeded.
  return ExecuteStatement(Filler->FillTable(table, settings->SQLCreateTempTable), &table) &&
         ExecuteStatement(copy, &table) && ExecuteStatement(Filler->FillTable(*old, settings->SQLDropTable), old);
}

bool TMSAccessRestructure::CreateDatabase() {
  // Creating a file would mean writing one.
  Log(TVELMessageKind::Error, nullptr, kAccessReadOnlyText);
  return false;
}

bool TMSAccessRestructure::MustRecreateTable(TVELEntity&, TVELEntity&) { return true; }
