/*
 * Reads the definitions of DBISAM tables straight from the headers of their files and offers them
 * to the import and to the typing of query parameters. A table is a .dat file in the connection's
 * folder: OpenTable finds it and hands its first bytes to ParseDBISAMTableHeader. Nothing is
 * cached, so each OpenTable reads the file again. Running statements, altering and renaming go to
 * the engine as well, which answers them with an error; the restructure logs the failed changes.
 */
#include "drivers/dbisam/zDBIsam4Driver.h"

#include <algorithm>

#include "drivers/xbase/zFileCodePage.h"
#include "drivers/xbase/zTableFileName.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "sqltext/zDBUtils.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zByteOrder.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

const char* const kDBISAMUnsupportedText = "DBISAM tables are not supported on this platform.";

namespace {
// The connection's marker for empty text: SetParamValue stores it in place of an empty string and
// WithoutSentinel turns it back. A real text equal to it would read as empty too.
const std::string kSentinel = "`~~`";
}  // namespace

// RevEngColumns gives these names to the imported columns as their data types. A field type
// without a case of its own becomes VARCHAR instead of failing.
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
    // Not text: the target's own type for bytes of varying length.
    case TFieldType::ftVarBytes: return "VARBYTES";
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

namespace {

// The header of a table file: 512 bytes, then one 768-byte block per column.
constexpr std::size_t kHeaderBytes = 0x200;
// Block i, counted from 0, starts at 0x200 + i * 0x300: the first at 512, the second at 1280.
constexpr std::size_t kColumnBlockBytes = 0x300;
constexpr std::size_t kRowSizeAt = 0x2D, kColumnCountAt = 0x2F;
constexpr std::size_t kDescriptionLengthAt = 0x47, kDescriptionAt = 0x48, kDescriptionEnd = 0xC1;
constexpr std::size_t kEncryptedAt = 0xAC;
// In a column block: its number (from 1), the name's length and the name,
// the type, the declared length and the place in the row.
constexpr std::size_t kColumnNameLengthAt = 0x02, kColumnNameAt = 0x03, kColumnTypeAt = 0xA4;
constexpr std::size_t kColumnLengthAt = 0xA6, kColumnOffsetAt = 0xAC;
constexpr int kMaxColumns = 1024;

struct TDBISAMType {
  uint16_t Code;
  TFieldType Type;
  bool Sized;  // the declared length is the field's size
};

// Looked up by the whole 16-bit code, so 0x0003 and 0x1603 are separate entries. A code not listed
// makes the table unreadable, and a new entry also needs a name in DBISAMTypeName, which would
// otherwise give VARCHAR.
constexpr TDBISAMType kDBISAMTypes[] = {
    {0x0001, TFieldType::ftString, true},     {0x0002, TFieldType::ftDate, false},
    {0x0003, TFieldType::ftBlob, false},      {0x1603, TFieldType::ftMemo, false},
    {0x1A03, TFieldType::ftGraphic, false},   {0x0004, TFieldType::ftBoolean, false},
    {0x0005, TFieldType::ftSmallint, false},  {0x0006, TFieldType::ftInteger, false},
    {0x0012, TFieldType::ftLargeint, false},  {0x0007, TFieldType::ftFloat, false},
    {0x1507, TFieldType::ftCurrency, false},  {0x0008, TFieldType::ftBCD, true},
    {0x0009, TFieldType::ftBytes, true},      {0x000F, TFieldType::ftVarBytes, true},
    {0x000A, TFieldType::ftTime, false},      {0x000B, TFieldType::ftDateTime, false},
    {0x000C, TFieldType::ftWord, false},      {0x1D06, TFieldType::ftAutoInc, false},
    {0x1F01, TFieldType::ftFixedChar, true},  {0x3201, TFieldType::ftGuid, true},
};

}  // namespace

// Works on bytes already in memory: the head of the file, the size of the whole file and a name
// that serves the messages alone. Counts and lengths are tested against their bounds before
// anything is read with them. One misfit rejects the whole table; no partial definition is
// returned.
TDBISAMTableDef ParseDBISAMTableHeader(std::string_view bytes, uint64_t fileSize, const std::string& shown) {
  const std::string misfit = Fmt("The DBISAM table file \"%s\" is damaged: its header does not fit the file.", shown);
  if (bytes.size() < kHeaderBytes || fileSize < kHeaderBytes)
    throw EVELError(Fmt("File \"%s\" is no DBISAM table.", shown));
  const int columns = GetLE16(bytes, kColumnCountAt);
  const int rowSize = GetLE16(bytes, kRowSizeAt);
  if (columns < 1 || columns > kMaxColumns || rowSize < 1) throw EVELError(misfit);
  // Three columns need 512 + 3 * 768 = 2816 bytes. Both sizes are compared, because bytes may hold
  // less than the file does.
  const std::size_t end = kHeaderBytes + static_cast<std::size_t>(columns) * kColumnBlockBytes;
  if (end > fileSize || end > bytes.size()) throw EVELError(misfit);
  // Encrypted tables keep their column blocks encrypted: nothing of them can
  // be read without the password, which this program never asks for.
  if (static_cast<uint8_t>(bytes[kEncryptedAt]) != 0)
    throw EVELError(Fmt("The DBISAM table file \"%s\" is encrypted: its columns cannot be read.", shown));
  const TFileCodePage codePage;  // DBISAM 4 keeps its texts in Windows-1252
  TDBISAMTableDef def;
  // The cast matters where char is signed: a length byte of 200 would become -56, wrap around in
  // the sum below to 72 - 56 = 16 and pass the check.
  const std::size_t descriptionLength = static_cast<uint8_t>(bytes[kDescriptionLengthAt]);
  if (kDescriptionAt + descriptionLength > kDescriptionEnd) throw EVELError(misfit);
  def.Description = codePage.ToText(bytes.substr(kDescriptionAt, descriptionLength));
  for (int i = 0; i < columns; ++i) {
    const std::string_view block = bytes.substr(kHeaderBytes + static_cast<std::size_t>(i) * kColumnBlockBytes,
                                                kColumnBlockBytes);
    // A name has to end before the type at 0xA4, which leaves 164 - 3 = 161 bytes at most. The
    // stored number must equal i + 1 and the place in the row must lie inside rowSize, or the file
    // is taken as damaged.
    const std::size_t nameLength = static_cast<uint8_t>(block[kColumnNameLengthAt]);
    if (GetLE16(block, 0) != i + 1 || nameLength == 0 || kColumnNameAt + nameLength > kColumnTypeAt ||
        GetLE16(block, kColumnOffsetAt) >= rowSize)
      throw EVELError(misfit);
    TDBISAMFieldDef field;
    field.Name = codePage.ToText(block.substr(kColumnNameAt, nameLength));
    const uint16_t code = GetLE16(block, kColumnTypeAt);
    const auto type = std::find_if(std::begin(kDBISAMTypes), std::end(kDBISAMTypes),
                                   [&](const TDBISAMType& t) { return t.Code == code; });
    if (type == std::end(kDBISAMTypes))
      throw EVELError(Fmt("Column \"%s\" of DBISAM table file \"%s\" has a type this program does not know (%d).",
                          field.Name, shown, static_cast<int>(code)));
    field.DataType = type->Type;
    if (type->Sized) field.Size = GetLE16(block, kColumnLengthAt);
    def.Fields.push_back(std::move(field));
  }
  // No entry is added to Indexes; this reason is what RevEngIndexes logs. Without a primary index
  // there, RevEngColumns marks no key columns either.
  def.IndexesUnread = "the layout of DBISAM index files (\".idx\") is not publicly described";
  return def;
}

// The name is checked before it becomes part of a search pattern; of several matches the first is
// taken. An absent file is an error, not an empty definition.
TDBISAMTableDef TDBISAMFileEngine::OpenTable(const fs::path& folder, std::string_view table) {
  CheckTableFileName(table, "DBISAM");
  std::vector<fs::path> found;
  FindFiles(folder, std::string(table) + ".dat", found);
  if (found.empty()) throw EVELError(Fmt("Table \"%s\" does not exist.", table));
  const fs::path& file = found.front();
  const std::string shown = PathForMessage(file);
  std::error_code ec;
  const uintmax_t fileSize = fs::file_size(file, ec);
  if (ec) throw EVELError(Fmt("Cannot open file \"%s\".", shown));
  // At most 512 + 1024 * 768 = 786944 bytes are read, however many rows follow; a smaller file is
  // read whole.
  const std::size_t head = std::min<uintmax_t>(
      fileSize, kHeaderBytes + static_cast<std::size_t>(kMaxColumns) * kColumnBlockBytes);
  return ParseDBISAMTableHeader(ReadFileHead(file, head), fileSize, shown);
}
// Statements are not carried out by this engine, so a data set's Run ends in this error.
// RenameTable and AlterTable below raise the same text, which TDBISAM4Restructure logs before it
// returns false.
TDBISAMResult TDBISAMFileEngine::Run(const fs::path&, const std::string&, const TDBParams&) {
  throw EVELError(kDBISAMUnsupportedText);
}
void TDBISAMFileEngine::RenameTable(const fs::path&, std::string_view, std::string_view) {
  throw EVELError(kDBISAMUnsupportedText);
}
void TDBISAMFileEngine::AlterTable(const fs::path&, std::string_view, const TDBISAMTableChange&) {
  throw EVELError(kDBISAMUnsupportedText);
}

// ---- query

void TDBISAMDataSet::Run() {
  // An error from the engine leaves at this line, before the data set's rows or affected count are
  // replaced.
  TDBISAMResult result = connection_.Engine().Run(connection_.Folder(), SQLText(), Params());
  SetResult(std::move(result.Columns), std::move(result.Rows));
  SetRowsAffected(result.RowsAffected);
}

// dbisam_ is set before the body runs, as CreateDataSet dereferences it. Called from a
// constructor, CreateDataSet is this class's own version.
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

// A missing field counts as not null, and so does one holding the marker, which GetFieldValue
// returns as empty text.
bool TDBISAM4Query::IsFieldNull(const TDBField* field) { return field != nullptr && field->Value.IsNull(); }

TDBParam* TDBISAM4Query::FindParam(std::string_view name) { return FindEscapedParam(name, false); }

void TDBISAM4Query::GetParamValue(const TDBParam* param, TDBValue& value) {
  if (param != nullptr) value = WithoutSentinel(param->Value, EmptyStringMarker);
}

void TDBISAM4Query::SetParamValue(TDBParam* param, const TDBValue& value) {
  if (param == nullptr) return;
  // The counterpart of WithoutSentinel: empty text is stored as the marker, and GetParamValue
  // returns it as empty text again. Other values go in unchanged.
  param->SetValue(value.IsText() && value.AsString().empty() ? TDBValue(EmptyStringMarker) : value);
}

void TDBISAM4Query::LoadParamFromFile(TDBParam* param, const std::string& fileName, TDBFieldType) {
  TDBParamsQuery::LoadParamFromFile(param, fileName, TDBFieldType::Blob);
}

// Gives the parameters types taken from the table that an INSERT names; when no such table is
// found they stay as they are. An error from OpenTable, for example for an absent file, goes
// through to the caller. Columns without a parameter in the statement are passed over.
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

TDBISAM4Connection::TDBISAM4Connection() : engine_(std::make_unique<TDBISAMFileEngine>()) {
  // Comes first because CreateQuery hands the marker to the query.
  EmptyStringMarker = kSentinel;
  AttachQuery(CreateQuery());
  AttachRestructure(std::make_unique<TDBISAM4Restructure>(this));
}

// Worked out anew at each call, so a changed DatabaseDirectory takes effect at the next one, also
// for existing queries and the restructure.
fs::path TDBISAM4Connection::Folder() { return ToSystemPath(Parameters.GetValue("DatabaseDirectory")); }

std::unique_ptr<TDBQuery> TDBISAM4Connection::CreateQuery() {
  auto query = std::make_unique<TDBISAM4Query>(this);
  query->EmptyStringMarker = EmptyStringMarker;
  return query;
}

// Judged by the folder, not by a session: one matching table file is enough, and a folder without
// any reports false.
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

// Columns have to be in the entity before the indexes, as RevEngIndexes finds them there by name.
// The table is opened three times: here for the comment and once in each of the two methods
// called.
void TDBISAM4Connection::RevEngTables(TVELDataDictionary* model) {
  RevEngNamedTables(model, [this](TVELEntity* entity, const std::string& name) {
    entity->Comment = Engine().OpenTable(Folder(), name).Description;
    RevEngColumns(entity);
    RevEngIndexes(entity);
  });
}

void TDBISAM4Connection::RevEngColumns(TVELEntity* entity) {
  const TDBISAMTableDef def = Engine().OpenTable(Folder(), entity->GetName());
  // A primary key is recognised only as the first index. Its field names are separated by
  // semicolons, so "ID;LINE" marks the columns ID and LINE, whatever their case.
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
  if (!def.IndexesUnread.empty())
    Log(TVELMessageKind::Info, entity,
        Fmt("The indexes of table \"%s\" are not read: %s.", entity->GetName(), def.IndexesUnread));
  for (std::size_t i = 0; i < def.Indexes.size(); ++i) {
    const TDBISAMIndexDef& definition = def.Indexes[i];
    // RevEngColumns has already turned this index into key columns; adding it here would repeat
    // it. A primary index at a later position is not skipped.
    if (i == 0 && definition.Primary) continue;
    auto* index = entity->AddChild<TVELIndex>(true);
    index->SetNameTemplate(definition.Name);
    index->IndexType = definition.Unique ? "UNIQUE" : "";
    index->IndexSortOption = definition.Descending ? "DESC" : "ASC";
    if (definition.CaseInsensitive) index->CaseOption = "NOCASE";
    // Names not found among the entity's columns are passed over, so an index can end up with
    // fewer columns than its definition lists.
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

// The common path of the live changes except renaming a table. An exception from the engine ends
// here: it is logged on subject and becomes false. The cause is appended directly to errorText.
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
  // The parts are the kind of change, the column's name, an old name, empty here, and a text: the
  // column definition filled in from the SQLCreateColumn template.
  TDBISAMTableChange change{TDBISAMTableChange::TKind::AddColumn, column.GetName(), {},
                            Filler->FillColumn(column, GetDatabaseSettings()->SQLCreateColumn)};
  return Alter(*table, change, Fmt("Error while adding column \"%s.%s\".", table->GetName(), column.GetName()), table);
}

// Unlike its neighbours this has no live branch: the index goes out as a statement in both modes.
bool TDBISAM4Restructure::CreateIndex(TVELIndex& index) {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return false;
  return ExecuteStatement(Filler->EmitIndex(index, settings->SQLCreateIndex), &index);
}

bool TDBISAM4Restructure::DropIndex(TVELIndex& index) {
  if (ScriptMode) return TDBRestructure::DropIndex(index);
  TVELEntity* table = index.GetEntity();
  if (table == nullptr) return false;
  // A drop needs neither an old name nor a text, so both stay empty. A failure is logged on the
  // table, not on the index.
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
  // The text part carries the new comment here, and an empty comment is passed on as well.
  return Alter(table, {TDBISAMTableChange::TKind::SetDescription, table.GetName(), {}, table.Comment},
               Fmt("Error while changing the comment of table \"%s\".", table.GetName()), &table);
}

bool TDBISAM4Restructure::RenameColumn(TVELAttribute& column) {
  if (ScriptMode) return TDBRestructure::RenameColumn(column);
  TVELEntity* table = column.GetEntity();
  // The table's file still has the old name, which comes from the matching column of OldModel.
  // Without a model or a match the result is false, with no log entry.
  const auto* old = OldModel != nullptr ? dynamic_cast<TVELAttribute*>(OldModel->FindMatching(&column)) : nullptr;
  if (table == nullptr || old == nullptr) return false;
  return Alter(*table, {TDBISAMTableChange::TKind::RenameColumn, column.GetName(), old->GetName(), {}},
               Fmt("Error while renaming column \"%s.%s\".", table->GetName(), column.GetName()), &column);
}

bool TDBISAM4Restructure::RenameTable(TVELEntity& table) {
  if (ScriptMode) return TDBRestructure::RenameTable(table);
  const auto* old = OldModel != nullptr ? dynamic_cast<TVELEntity*>(OldModel->FindMatching(&table)) : nullptr;
  if (old == nullptr) return false;
  // Alter cannot serve here, since the engine renames tables through a call of its own without a
  // TDBISAMTableChange. The same catching and logging is therefore repeated.
  try {
    dbisam_->Engine().RenameTable(dbisam_->Folder(), old->GetName(), table.GetName());
    return true;
  } catch (const std::exception& e) {
    Log(TVELMessageKind::Error, &table,
        Fmt("Error while renaming table from \"%s\" to \"%s\".", old->GetName(), table.GetName()) + e.what());
    return false;
  }
}
