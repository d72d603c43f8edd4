#include "drivers/dbisam/zDBIsam4Driver.h"

#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "sqltext/zDBUtils.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

const char* const kDBISAMUnsupportedText = "DBISAM tables are not supported on this platform.";

namespace {
const std::string kSentinel = "`~~`";
}  // namespace

std::string DBISAMTypeName(TFieldType type) {
  switch (type) {
    case TFieldType::ftString: return "VARCHAR";
    case TFieldType::ftSmallint: return "SMALLINT";
    case TFieldType::ftInteger: return "INTEGER";
    case TFieldType::ftWord: return "WORD";
    case TFieldType::ftBoolean: return "BOOLEAN";
    case TFieldType::ftFloat: return "FLOAT";
    case TFieldType::ftCurrency: return "MONEY";
    case TFieldType::ftBCD: return "DECIMAL";
    case TFieldType::ftDate: return "DATE";
    case TFieldType::ftTime: return "TIME";
    case TFieldType::ftDateTime: return "TIMESTAMP";
    case TFieldType::ftBytes: return "BYTES";
    case TFieldType::ftAutoInc: return "AUTOINC";
    case TFieldType::ftBlob: return "BLOB";
    case TFieldType::ftMemo: return "MEMO";
    case TFieldType::ftGraphic: return "GRAPHIC";
    case TFieldType::ftFixedChar: return "CHAR";
    case TFieldType::ftLargeint: return "LARGEINT";
    case TFieldType::ftGuid: return "GUID";
    default: return "VARCHAR";
  }
}

// ---- engines

TDBISAMTableDef TDBISAMUnsupportedEngine::OpenTable(const fs::path&, std::string_view) {
  throw EVELError(kDBISAMUnsupportedText);
}
TDBISAMResult TDBISAMUnsupportedEngine::Run(const fs::path&, const std::string&, const TDBParams&) {
  throw EVELError(kDBISAMUnsupportedText);
}
void TDBISAMUnsupportedEngine::RenameTable(const fs::path&, std::string_view, std::string_view) {
  throw EVELError(kDBISAMUnsupportedText);
}
void TDBISAMUnsupportedEngine::AlterTable(const fs::path&, std::string_view, const TDBISAMTableChange&) {
  throw EVELError(kDBISAMUnsupportedText);
}

void TDBISAMRecordedEngine::Record(const std::string& call) {
  Calls.push_back(call);
  for (const auto& [prefix, message] : Failures)
    if (StartsWithText(call, prefix)) throw EVELError(message);
}

TDBISAMTableDef TDBISAMRecordedEngine::OpenTable(const fs::path&, std::string_view table) {
  Record("open " + std::string(table));
  const auto it = Tables.find(std::string(table));
  if (it == Tables.end()) throw EVELError(Fmt("Table \"%s\" does not exist.", table));
  return it->second;
}

TDBISAMResult TDBISAMRecordedEngine::Run(const fs::path&, const std::string& statement, const TDBParams& params) {
  std::string call = "run " + statement;
  for (int i = 0; i < params.Count(); ++i) {
    const TDBParam* param = params.Items(i);
    call += " " + param->Name + "=" + (param->Value.IsNull() ? "NULL" : param->Value.AsString());
  }
  Record(call);
  const auto it = Results.find(statement);
  return it == Results.end() ? TDBISAMResult() : it->second;
}

void TDBISAMRecordedEngine::RenameTable(const fs::path&, std::string_view oldName, std::string_view newName) {
  Record("rename " + std::string(oldName) + " " + std::string(newName));
}

void TDBISAMRecordedEngine::AlterTable(const fs::path&, std::string_view table, const TDBISAMTableChange& change) {
  static const char* const kKinds[] = {"add column", "drop index", "drop column", "rename column",
                                       "set description"};
  std::string call = "alter " + std::string(table) + " " + kKinds[static_cast<int>(change.Kind)] + " " + change.Name;
  if (!change.OldName.empty()) call += " from " + change.OldName;
  if (!change.Text.empty()) call += " : " + change.Text;
  Record(call);
}

// ---- query

void TDBISAMDataSet::Run() {
  TDBISAMResult result = connection_.Engine().Run(connection_.Folder(), SQLText(), Params());
  SetResult(std::move(result.Columns), std::move(result.Rows));
  SetRowsAffected(result.RowsAffected);
}

TDBISAM4Query::TDBISAM4Query(TDBISAM4Connection* connection) : TDBParamsQuery(connection), dbisam_(connection) {
  CreateDataSet();
}

void TDBISAM4Query::CreateDataSet() { DataSet = std::make_unique<TDBISAMDataSet>(*dbisam_); }

namespace {
// The sentinel reads as the empty text it stands for.
TDBValue WithoutSentinel(const TDBValue& value, const std::string& sentinel) {
  return value.IsText() && value.AsString() == sentinel ? TDBValue(std::string()) : value;
}
}  // namespace

void TDBISAM4Query::GetFieldValue(const TDBField* field, TDBValue& value) {
  if (field != nullptr) value = WithoutSentinel(field->Value, EmptyStringMarker);
}

bool TDBISAM4Query::IsFieldNull(const TDBField* field) { return field != nullptr && field->Value.IsNull(); }

TDBParam* TDBISAM4Query::FindParam(std::string_view name) { return FindEscapedParam(name, false); }

void TDBISAM4Query::GetParamValue(const TDBParam* param, TDBValue& value) {
  if (param != nullptr) value = WithoutSentinel(param->Value, EmptyStringMarker);
}

void TDBISAM4Query::SetParamValue(TDBParam* param, const TDBValue& value) {
  if (param == nullptr) return;
  param->SetValue(value.IsText() && value.AsString().empty() ? TDBValue(EmptyStringMarker) : value);
}

void TDBISAM4Query::LoadParamFromFile(TDBParam* param, const std::string& fileName, TDBFieldType) {
  TDBParamsQuery::LoadParamFromFile(param, fileName, TDBFieldType::Blob);
}

void TDBISAM4Query::PrepareParams() {
  const std::string table = GetInsertTableName(DataSet->SQLText());
  if (table.empty()) return;
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  const std::string quoted = settings != nullptr ? settings->QuoteDDLName(table) : table;
  // The engine reads the field definitions of the table the statement names.
  const TDBISAMTableDef def = dbisam_->Engine().OpenTable(dbisam_->Folder(), settings ? settings->UnquoteDDLName(quoted) : table);
  for (const TDBISAMFieldDef& field : def.Fields) {
    TDBParam* param = FindParam(field.Name);
    if (param == nullptr) continue;
    switch (field.DataType) {
      case TFieldType::ftSmallint:
      case TFieldType::ftInteger:
      case TFieldType::ftWord:
      case TFieldType::ftAutoInc:
      case TFieldType::ftLargeint:
      case TFieldType::ftBoolean: param->DataType = TDBFieldType::Integer; break;
      case TFieldType::ftFloat:
      case TFieldType::ftCurrency:
      case TFieldType::ftBCD: param->DataType = TDBFieldType::Float; break;
      case TFieldType::ftDate:
      case TFieldType::ftTime:
      case TFieldType::ftDateTime: param->DataType = TDBFieldType::DateTime; break;
      case TFieldType::ftBytes:
      case TFieldType::ftVarBytes: param->DataType = TDBFieldType::Bytes; break;
      case TFieldType::ftBlob:
      case TFieldType::ftGraphic: param->DataType = TDBFieldType::Blob; break;
      case TFieldType::ftMemo:
      case TFieldType::ftFmtMemo: param->DataType = TDBFieldType::Memo; break;
      default: param->DataType = TDBFieldType::String; break;
    }
  }
}

// ---- connection

TDBISAM4Connection::TDBISAM4Connection() : engine_(std::make_unique<TDBISAMUnsupportedEngine>()) {
  EmptyStringMarker = kSentinel;
  AttachQuery(CreateQuery());
  AttachRestructure(std::make_unique<TDBISAM4Restructure>(this));
}

fs::path TDBISAM4Connection::Folder() { return ToSystemPath(Parameters.GetValue("DatabaseDirectory")); }

std::unique_ptr<TDBQuery> TDBISAM4Connection::CreateQuery() {
  auto query = std::make_unique<TDBISAM4Query>(this);
  query->EmptyStringMarker = EmptyStringMarker;
  return query;
}

bool TDBISAM4Connection::IsConnected() {
  std::vector<fs::path> files;
  FindFiles(Folder(), "*.DAT", files);
  return !files.empty();
}

void TDBISAM4Connection::GetTableNames(TStringList& list, bool) {
  std::vector<fs::path> files;
  FindFiles(Folder(), "*.dat", files);
  for (const fs::path& file : files) list.push_back(ExtractFileNameWithoutExt(PathForMessage(file.filename())));
}

void TDBISAM4Connection::RevEngTables(TVELDataDictionary* model) {
  RevEngNamedTables(model, [this](TVELEntity* entity, const std::string& name) {
    entity->Comment = Engine().OpenTable(Folder(), name).Description;
    RevEngColumns(entity);
    RevEngIndexes(entity);
  });
}

void TDBISAM4Connection::RevEngColumns(TVELEntity* entity) {
  const TDBISAMTableDef def = Engine().OpenTable(Folder(), entity->GetName());
  TStringList keyNames;
  if (!def.Indexes.empty() && def.Indexes.front().Primary) SplitString(def.Indexes.front().Fields, keyNames, ";");
  for (const TDBISAMFieldDef& field : def.Fields) {
    auto* attribute = entity->AddChild<TVELAttribute>(true);
    attribute->SetName(field.Name);
    attribute->SetNotNull(field.Required);
    attribute->DataType->SetDataType(DBISAMTypeName(field.DataType));
    attribute->DataType->Length = IntToStr(field.Size);
    if (std::any_of(keyNames.begin(), keyNames.end(), [&](const std::string& k) { return SameText(k, field.Name); }))
      attribute->SetPrimaryKey(true);
  }
}

void TDBISAM4Connection::RevEngIndexes(TVELEntity* entity) {
  const TDBISAMTableDef def = Engine().OpenTable(Folder(), entity->GetName());
  for (std::size_t i = 0; i < def.Indexes.size(); ++i) {
    const TDBISAMIndexDef& definition = def.Indexes[i];
    if (i == 0 && definition.Primary) continue;
    auto* index = entity->AddChild<TVELIndex>(true);
    index->SetNameTemplate(definition.Name);
    index->IndexType = definition.Unique ? "UNIQUE" : "";
    index->IndexSortOption = definition.Descending ? "DESC" : "ASC";
    if (definition.CaseInsensitive) index->CaseOption = "NOCASE";
    TStringList fields;
    SplitString(definition.Fields, fields, ";");
    for (const std::string& field : fields)
      if (auto* column = dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(field)))
        index->AddColumn(column, {});
  }
}

// ---- restructure

TDBISAM4Restructure::TDBISAM4Restructure(TDBISAM4Connection* connection)
    : TDBRestructure(connection), dbisam_(connection) {}

bool TDBISAM4Restructure::Alter(TVELEntity& table, const TDBISAMTableChange& change, const std::string& errorText,
                                TVELNamedObject* subject) {
  try {
    dbisam_->Engine().AlterTable(dbisam_->Folder(), table.GetName(), change);
    return true;
  } catch (const std::exception& e) {
    Log(TVELMessageKind::Error, subject, errorText + e.what());
    return false;
  }
}

bool TDBISAM4Restructure::AddColumn(TVELAttribute& column) {
  // A script holds the statement; a live run changes the table's file.
  if (ScriptMode) return TDBRestructure::AddColumn(column);
  TVELEntity* table = column.GetEntity();
  if (table == nullptr) return false;
  TDBISAMTableChange change{TDBISAMTableChange::TKind::AddColumn, column.GetName(), {},
                            Filler->FillColumn(column, GetDatabaseSettings()->SQLCreateColumn)};
  return Alter(*table, change, Fmt("Error while adding column \"%s.%s\".", table->GetName(), column.GetName()), table);
}

bool TDBISAM4Restructure::CreateIndex(TVELIndex& index) {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return false;
  return ExecuteStatement(Filler->EmitIndex(index, settings->SQLCreateIndex), &index);
}

bool TDBISAM4Restructure::DropIndex(TVELIndex& index) {
  if (ScriptMode) return TDBRestructure::DropIndex(index);
  TVELEntity* table = index.GetEntity();
  if (table == nullptr) return false;
  return Alter(*table, {TDBISAMTableChange::TKind::DropIndex, index.GetName(), {}, {}},
               Fmt("Error while dropping index \"%s.%s\".", table->GetName(), index.GetName()), table);
}

bool TDBISAM4Restructure::DropColumn(TVELAttribute& column) {
  if (ScriptMode) return TDBRestructure::DropColumn(column);
  TVELEntity* table = column.GetEntity();
  if (table == nullptr) return false;
  return Alter(*table, {TDBISAMTableChange::TKind::DropColumn, column.GetName(), {}, {}},
               Fmt("Error while dropping column \"%s.%s\".", table->GetName(), column.GetName()), table);
}

bool TDBISAM4Restructure::ModifyTableComment(TVELEntity& table) {
  if (ScriptMode) return TDBRestructure::ModifyTableComment(table);
  return Alter(table, {TDBISAMTableChange::TKind::SetDescription, table.GetName(), {}, table.Comment},
               Fmt("Error while changing the comment of table \"%s\".", table.GetName()), &table);
}

bool TDBISAM4Restructure::RenameColumn(TVELAttribute& column) {
  if (ScriptMode) return TDBRestructure::RenameColumn(column);
  TVELEntity* table = column.GetEntity();
  const auto* old = OldModel != nullptr ? dynamic_cast<TVELAttribute*>(OldModel->FindMatching(&column)) : nullptr;
  if (table == nullptr || old == nullptr) return false;
  return Alter(*table, {TDBISAMTableChange::TKind::RenameColumn, column.GetName(), old->GetName(), {}},
               Fmt("Error while renaming column \"%s.%s\".", table->GetName(), column.GetName()), &column);
}

bool TDBISAM4Restructure::RenameTable(TVELEntity& table) {
  if (ScriptMode) return TDBRestructure::RenameTable(table);
  const auto* old = OldModel != nullptr ? dynamic_cast<TVELEntity*>(OldModel->FindMatching(&table)) : nullptr;
  if (old == nullptr) return false;
  try {
    dbisam_->Engine().RenameTable(dbisam_->Folder(), old->GetName(), table.GetName());
    return true;
  } catch (const std::exception& e) {
    Log(TVELMessageKind::Error, &table,
        Fmt("Error while renaming table from \"%s\" to \"%s\".", old->GetName(), table.GetName()) + e.what());
    return false;
  }
}
