/*
 * Runs import and generation for Paradox tables straight on the files of one folder, with no
 * database session behind it. The connection asks the engine for a table's header, validity file
 * and index files and turns the answers into columns, keys, indexes, checks and relationships of
 * the model; columns must be read first, because the later steps find them by position or name.
 * Queries hand their text to the engine's small parser, which takes only CREATE TABLE and DROP
 * TABLE. The restructure object creates the table file first and then sets defaults, NOT NULL and
 * the key on it through separate engine calls. The engine finds and reads the files anew on each
 * call, so the folder and code page settings can change between calls.
 */
#include "drivers/paradox/zBDEDriver.h"

#include <algorithm>
#include <cctype>

#include "drivers/paradox/zParadoxFile.h"
#include "drivers/xbase/zFileCodePage.h"
#include "drivers/xbase/zTableFileName.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "sqltext/zSQLTextUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

// Raised by the engine calls that would write validity checks, secondary indexes or links. Reading
// those from existing files does work.
const char* const kParadoxUnsupportedText =
    "Paradox validity checks, secondary indexes and referential integrity are not supported on this platform.";
// Raised for a statement other than CREATE TABLE and DROP TABLE, and for one of these whose names,
// brackets or tail do not fit the parser.
const char* const kParadoxStatementUnsupportedText =
    "This statement is not supported on Paradox tables on this platform.";

namespace {

const char* const kParadoxLineEnd = "\r\n";

// A name of the statement: double-quoted (a doubled quote stands for one)
// or bare up to a blank or bracket. Moves at past it.
std::string StatementName(std::string_view text, std::size_t& at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  // A bare name can come back empty, when the text ends or a bracket or comma stands next. No
  // error is raised here for that, so a caller that needs a name has to test for it.
  std::string name;
  // The text "a""b" INT, quotes included, gives the name a"b and leaves at on the blank before
  // INT. Blanks, brackets and commas are plain characters inside the quotes.
  if (at < text.size() && text[at] == '"') {
    for (++at; at < text.size(); ++at) {
      if (text[at] == '"') {
        if (at + 1 < text.size() && text[at + 1] == '"') {
          name += '"';
          ++at;
          continue;
        }
        ++at;
        return name;
      }
      name += text[at];
    }
    // The text ended before the closing quote.
    throw EVELError(kParadoxStatementUnsupportedText);
  }
  while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])) && text[at] != '(' &&
         text[at] != ')' && text[at] != ',')
    name += text[at++];
  return name;
}

// Skips the words (matched without regard to case) and the blanks before
// them; false when the text goes on otherwise.
bool SkipWords(std::string_view text, std::size_t& at, std::initializer_list<std::string_view> words) {
  // Matching moves a copy, so a failed attempt leaves at where it was. Run depends on this when it
  // tries CREATE TABLE after DROP TABLE did not match.
  std::size_t pos = at;
  for (std::string_view word : words) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    // pos never passes the end of the text, so the subtraction cannot wrap around.
    if (text.size() - pos < word.size() || !SameText(text.substr(pos, word.size()), word)) return false;
    pos += word.size();
    // A word must end at a blank, a quote or the end of the text: TABLE"x" passes, while TABLEX is
    // not taken for TABLE.
    if (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos])) && text[pos] != '"') return false;
  }
  at = pos;
  return true;
}

// The table of a statement: a table file name with the ".db" extension or
// without one.
std::string StatementTable(const std::string& name) {
  // Only the last dot counts: "a.b.db" gives "a.b", whereas "a.b" is refused because ".b" is not
  // the table extension.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name;
  if (!SameText(std::string_view(name).substr(dot), ".db")) throw EVELError(kParadoxStatementUnsupportedText);
  return name.substr(0, dot);
}

void RaiseUnsupported() { throw EVELError(kParadoxUnsupportedText); }

}  // namespace

// Gives the model's type name for a field type. Several field types share a name, so the field
// type cannot be told back from it: word and large integer fields both become INTEGER. Types
// without a case of their own, plain strings among them, become VARCHAR.
std::string ParadoxTypeName(TFieldType type) {
  switch (type) {
    case TFieldType::ftSmallint: return "SMALLINT";
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftCursor:
    case TFieldType::ftLargeint: return "INTEGER";
    case TFieldType::ftBoolean: return "BIT";
    case TFieldType::ftFloat:
    case TFieldType::ftBCD: return "FLOAT";
    case TFieldType::ftCurrency: return "MONEY";
    case TFieldType::ftDate: return "DATE";
    case TFieldType::ftTime: return "TIME";
    case TFieldType::ftDateTime: return "DATETIME";
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary: return "BINARY";
    case TFieldType::ftAutoInc: return "AUTOINC";
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo: return "TEXT";
    case TFieldType::ftGraphic: return "IMAGE";
    case TFieldType::ftFixedChar: return "CHAR";
    default: return "VARCHAR";
  }
}

// ---- the engine on files

fs::path TParadoxFileEngine::TableFile(const fs::path& folder, std::string_view table) {
  // The name is checked before it becomes part of a search pattern and a path. The methods here
  // that take a table name reach its file through this function, so the check covers them too.
  CheckTableFileName(table, "Paradox");
  const std::string name = std::string(table) + ".db";
  std::vector<fs::path> found;
  FindFiles(folder, name, found);
  // Without a match the answer is the path the file would have. CREATE TABLE needs that as its
  // target, and TableExists then finds no file there. If several files match, the first one found
  // is taken.
  return found.empty() ? WithTrailingSlash(folder) / ToSystemPath(name) : found.front();
}

bool TParadoxFileEngine::TableExists(const fs::path& folder, std::string_view table) {
  std::error_code ec;
  // With the error code argument a failing file system query answers false instead of throwing.
  return fs::is_regular_file(TableFile(folder, table), ec);
}

namespace {

// The table's validity file, found in any letter case; empty when it has none.
fs::path ValFile(const fs::path& tableFile) {
  // The search runs in the table file's own folder, with the stem of the file found rather than
  // the name the caller gave.
  const std::string stem = ExtractFileNameWithoutExt(PathForMessage(tableFile.filename()));
  std::vector<fs::path> found;
  FindFiles(tableFile.parent_path(), stem + ".VAL", found);
  return found.empty() ? fs::path() : found.front();
}

}  // namespace

// Reads the table's structure into a description; no file stays open afterwards. Required starts
// as false for each field because the header does not supply it here, and the validity file then
// sets it.
TParadoxTableDef TParadoxFileEngine::OpenTable(const fs::path& folder, std::string_view table) {
  const fs::path file = TableFile(folder, table);
  const TParadoxHeader header = ReadParadoxHeader(file);
  // Other Paradox files carry a header with a file type as well, so the type byte decides, not the
  // extension.
  if (header.FileType != static_cast<uint8_t>(TParadoxFileType::Table) &&
      header.FileType != static_cast<uint8_t>(TParadoxFileType::IndexedTable))
    throw EVELError(Fmt("File \"%s\" is no Paradox table.", PathForMessage(file)));
  TParadoxTableDef def;
  def.KeyFieldCount = header.KeyFieldCount;
  for (const TParadoxField& field : header.Fields)
    def.Fields.push_back({field.Name, field.DataType(), field.DataSize(), false, field.Units(),
                          field.Decimals()});
  // A field is required through its validity check. A validity file that
  // cannot be read leaves the fields as they are here: reading the checks
  // says what is wrong with it.
  if (const fs::path val = ValFile(file); !val.empty()) {
    try {
      // Field numbers count from 1 and the vector from 0, so check number 1 belongs to Fields[0].
      // A number outside the table's fields is passed over.
      for (const TParadoxValCheck& check : ReadParadoxValFile(val, header.CodePage).Checks)
        if (check.Required && check.FieldNumber >= 1 && check.FieldNumber <= static_cast<int>(def.Fields.size()))
          def.Fields[static_cast<std::size_t>(check.FieldNumber - 1)].Required = true;
    } catch (const EVELError&) {
    }
  }
  return def;
}

// Lists the primary key first, then the secondary indexes. The primary entry is built from the key
// field count alone: a Paradox key is made of the table's first fields, so a count of 2 gives the
// key fields 1 and 2. It bears the table's name, and a table without a key has no such entry.
std::vector<TParadoxIndexDesc> TParadoxFileEngine::IndexDescriptors(const fs::path& folder, std::string_view table) {
  const fs::path file = TableFile(folder, table);
  const TParadoxTableDef def = OpenTable(folder, table);
  std::vector<TParadoxIndexDesc> indexes;
  if (def.KeyFieldCount > 0) {
    TParadoxIndexDesc primary{std::string(table), true, true, false, {}};
    for (int i = 1; i <= def.KeyFieldCount; ++i) primary.KeyFields.push_back(i);
    indexes.push_back(std::move(primary));
  }
  // The secondary index reader is given the table's field names in table order, along with the key
  // field count.
  std::vector<std::string> fields;
  for (const TParadoxFieldDesc& field : def.Fields) fields.push_back(field.Name);
  for (const fs::path& index : ParadoxSecondaryIndexFiles(file))
    indexes.push_back(ReadParadoxSecondaryIndex(index, fields, def.KeyFieldCount));
  return indexes;
}

std::vector<TParadoxValCheck> TParadoxFileEngine::ValChecks(const fs::path& folder, std::string_view table) {
  const fs::path file = TableFile(folder, table);
  const fs::path val = ValFile(file);
  // No validity file means no checks, which is not an error. A file that cannot be read does raise
  // here, unlike in OpenTable.
  if (val.empty()) return {};
  // The table header is read only for its code page, which the texts in the validity file are read
  // with.
  return ReadParadoxValFile(val, ReadParadoxHeader(file).CodePage).Checks;
}

std::vector<TParadoxRefIntDesc> TParadoxFileEngine::RefIntDescriptors(const fs::path& folder, std::string_view table) {
  // Links are kept in the validity file of each of their tables; the
  // dependent table's lists the ones it depends on.
  const fs::path file = TableFile(folder, table);
  const fs::path val = ValFile(file);
  if (val.empty()) return {};
  // The result holds links of both directions; the caller tells them apart by Dependent.
  return ReadParadoxValFile(val, ReadParadoxHeader(file).CodePage).Links;
}

// Parses and carries out one statement. The parameters are not used, and both kinds of statement
// return an empty result, since neither yields rows.
TDBBackendResult TParadoxFileEngine::Run(const fs::path& folder, const std::string& statement, const TDBParams&) {
  std::string text(TrimView(statement));
  // One closing semicolon goes, and the blanks before it too, so that the last character can be
  // tested for the closing bracket below.
  if (!text.empty() && text.back() == ';') text = std::string(TrimView(std::string_view(text).substr(0, text.size() - 1)));
  std::size_t at = 0;
  if (SkipWords(text, at, {"DROP", "TABLE"})) {
    const std::string table = StatementTable(StatementName(text, at));
    // Text after the table name refuses the statement before the file is touched.
    if (!IsBlankText(std::string_view(text).substr(at))) throw EVELError(kParadoxStatementUnsupportedText);
    DropParadoxTable(TableFile(folder, table));
    return {};
  }
  if (!SkipWords(text, at, {"CREATE", "TABLE"})) throw EVELError(kParadoxStatementUnsupportedText);
  const std::string table = StatementTable(StatementName(text, at));
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  // The opening bracket must follow the name and the closing one must end the text. As these are
  // two different characters, at least two characters remain from at on, and the length computed
  // for the column list cannot wrap around.
  if (at >= text.size() || text[at] != '(' || text.back() != ')') throw EVELError(kParadoxStatementUnsupportedText);
  const int codePage = CodePageOfSetting(codePageSetting_);
  const fs::path file = TableFile(folder, table);
  std::vector<TParadoxField> fields;
  // The text between the outer brackets: for "(A INTEGER)" it is "A INTEGER". Brackets within a
  // type, as in VARCHAR(20), stay in it.
  const std::string_view columns = std::string_view(text).substr(at + 1, text.size() - at - 2);
  // A blank list gives no columns at all instead of being split.
  for (const std::string& part : IsBlankText(columns) ? TStringList() : SplitColumnList(columns)) {
    std::size_t pos = 0;
    const std::string column = StatementName(part, pos);
    if (column.empty()) throw EVELError(kParadoxStatementUnsupportedText);
    // What follows the name is the type text, such as " VARCHAR(20)" with its leading blank.
    fields.push_back(ParadoxFieldOfType(column, std::string_view(part).substr(pos)));
  }
  // The file is written only after the whole column list has been parsed, so a bad column leaves
  // no half-made table. A code page of 0 means that the setting gives none, and 1252 is used then.
  CreateParadoxTable(file, fields, codePage == 0 ? 1252 : codePage);
  return {};
}

// The key is set on a finished file, as a count of leading fields. CREATE TABLE passes on columns
// only, so this has to come after it.
void TParadoxFileEngine::SetKeyFieldCount(const fs::path& folder, std::string_view table, int count) {
  SetParadoxKeyFieldCount(TableFile(folder, table), count);
}

// CreateTable catches this error for each column and logs it. CreateIndex and AddFKConstraint let
// theirs pass on to the caller.
void TParadoxFileEngine::AddValCheck(const fs::path&, std::string_view, std::string_view, const TParadoxValCheck&) {
  RaiseUnsupported();
}
void TParadoxFileEngine::AddIndex(const fs::path&, std::string_view, const TParadoxNewIndex&) { RaiseUnsupported(); }
void TParadoxFileEngine::AddRefInt(const fs::path&, std::string_view, const TParadoxNewRefInt&) { RaiseUnsupported(); }

// ---- query

void TParadoxDataSet::Run() {
  // Handed over before each run, because the engine keeps its own copy of the setting and CREATE
  // TABLE takes the new file's code page from it.
  connection_.Engine().SetCodePageSetting(connection_.Parameters.GetValue("CodePage"));
  TDBBackendResult result = connection_.Engine().Run(connection_.Folder(), SQLText(), Params());
  SetResult(std::move(result.Columns), std::move(result.Rows));
  SetRowsAffected(result.RowsAffected);
}

TParadoxQuery::TParadoxQuery(TParadoxConnection* connection) : TDBParamsQuery(connection), paradox_(connection) {
  // Called here because the base constructor cannot reach this class's override: while the base is
  // being built, a virtual call stays in the base.
  CreateDataSet();
}

void TParadoxQuery::CreateDataSet() { DataSet = std::make_unique<TParadoxDataSet>(*paradox_); }

// ---- connection

TParadoxConnection::TParadoxConnection() : engine_(std::make_unique<TParadoxFileEngine>()) {
  // The engine already exists at this point, as the member initializer made it. Query and
  // restructure object both get a pointer back to this connection.
  AttachQuery(CreateQuery());
  AttachRestructure(std::make_unique<TParadoxRestructure>(this));
}

// Read from the parameters on each call, so a changed directory applies from the next call on.
fs::path TParadoxConnection::Folder() { return ToSystemPath(Parameters.GetValue("DatabaseDirectory")); }

std::unique_ptr<TDBQuery> TParadoxConnection::CreateQuery() { return std::make_unique<TParadoxQuery>(this); }

// There is no session to ask, so connected means that the folder holds at least one table file. An
// empty folder counts as not connected.
bool TParadoxConnection::IsConnected() {
  std::vector<fs::path> files;
  FindFiles(Folder(), "*" + TableExtension, files);
  return !files.empty();
}

void TParadoxConnection::GetTableNames(TStringList& list, bool) {
  std::vector<fs::path> files;
  FindFiles(Folder(), "*" + TableExtension, files);
  // The names go in without folder and extension, the form in which the engine methods expect a
  // table.
  for (const fs::path& file : files) list.push_back(ExtractFileNameWithoutExt(PathForMessage(file.filename())));
}

// Logs a reading error as a warning, once for each pair of table and message. The index step and
// the relationship step can fail on the same table with the same text; a different message for
// that table still appears.
void TParadoxConnection::WarnUnread(TVELEntity& entity, const std::exception& error) {
  if (!warned_.insert({int32_t(entity.ID), error.what()}).second) return;
  Log(TVELMessageKind::Warning, &entity, Fmt("Table \"%s\": ", entity.GetName()) + error.what());
}

namespace {

// The reader's message follows as a sentence of its own, after a blank.
std::string TableColumnsErrorText(const std::string& table) {
  return Fmt("Error while retrieving columns for table \"%s\". ", table);
}

}  // namespace

// Gives the import two functions: one fills a table's entity, the other tells whether the table's
// file can be opened at all and logs the reason if not.
void TParadoxConnection::RevEngTables(TVELDataDictionary* model) {
  RevEngNamedTables(
      model,
      [this](TVELEntity* entity, const std::string&) {
        // Columns come first: indexes and checks refer to them by field number, the key by name.
        ReadColumns(entity);
        ReadIndexes(entity);
        ReadPrimaryKey(entity);
        ReadColumnChecks(entity);
      },
      [this](const std::string& table) {
        try {
          Engine().OpenTable(Folder(), table);
          return true;
        } catch (const std::exception& e) {
          LogImportError(TableColumnsErrorText(table), e);
          return false;
        }
      });
}

// Adds one attribute per field, in file order. ReadIndexes and ReadColumnChecks rely on field
// number n being attribute n - 1.
void TParadoxConnection::ReadColumns(TVELEntity* entity) {
  const std::string table = entity->GetName();
  TParadoxTableDef def;
  try {
    def = Engine().OpenTable(Folder(), table);
  } catch (const std::exception& e) {
    LogImportError(TableColumnsErrorText(table), e);
    return;
  }
  for (const TParadoxFieldDesc& field : def.Fields) {
    // Added outside the try block, so a field whose details fail still keeps its place and the
    // numbers of the later fields remain right.
    auto* attribute = entity->AddChild<TVELAttribute>(true);
    try {
      attribute->SetName(field.Name);
      Log(TVELMessageKind::Info, attribute, Fmt("Adding column \"%s.%s\".", table, field.Name));
      attribute->SetNotNull(field.Required);
      attribute->DataType->SetDataType(ParadoxTypeName(field.DataType));
      attribute->DataType->Length = IntToStr(field.Size);
      // The field descriptor of the same name gives the units and decimals.
      int units = 0, decimals = 0;
      // Compared without regard to case; the first field that matches supplies both values.
      for (const TParadoxFieldDesc& descriptor : def.Fields)
        if (SameText(descriptor.Name, field.Name)) {
          units = descriptor.Units;
          decimals = descriptor.Decimals;
          break;
        }
      // A size of 0 gives way to the units: size 0 with units 10 makes the length "10", while size
      // 20 stays "20" whatever the units are.
      if (attribute->DataType->Length == "0") attribute->DataType->Length = IntToStr(units);
      attribute->DataType->SetPrecision(decimals);
    } catch (const std::exception& e) {
      LogImportError(Fmt("Error while retrieving column \"%s.%s\".", table, attribute->GetName()), e);
    }
  }
  // Memo, binary, OLE and graphic fields keep their values in the table's
  // .MB file: without it those values are gone, which the user must hear of.
  const auto blob = std::find_if(def.Fields.begin(), def.Fields.end(), [](const TParadoxFieldDesc& field) {
    switch (field.DataType) {
      case TFieldType::ftMemo:
      case TFieldType::ftFmtMemo:
      case TFieldType::ftBlob:
      case TFieldType::ftParadoxOle:
      case TFieldType::ftGraphic: return true;
      default: return false;
    }
  });
  // The warning appears once per table and names only the first such field. The import goes on,
  // since the table's structure does not depend on that file.
  if (blob != def.Fields.end()) {
    std::vector<fs::path> blobFiles;
    FindFiles(Folder(), table + ".mb", blobFiles);
    if (blobFiles.empty())
      Log(TVELMessageKind::Warning, entity,
          Fmt("Table \"%s\" has %s fields (\"%s\" the first) but no .MB file beside it: their values are lost.",
              table, ParadoxTypeName(blob->DataType), blob->Name));
  }
}

// Writes each index as a run of texts: name, unique flag, descending flag, field numbers, then
// "***" as the end mark. A unique ascending index ByCity on field 3 gives "ByCity", "1", "0", "3",
// "***". ReadIndexes takes the list apart again, so both must change together.
void TParadoxConnection::GetIndexDescriptions(std::string_view table, TStringList& list) {
  const TParadoxTableDef def = Engine().OpenTable(Folder(), table);
  for (const TParadoxIndexDesc& index : Engine().IndexDescriptors(Folder(), table)) {
    // The key is left out here because ReadPrimaryKey takes it from the key field count; otherwise
    // it would appear a second time as an index.
    if (index.Primary && SameText(def.TableType, "PARADOX")) continue;
    list.push_back(ExtractFileNameWithoutExt(index.Name));
    list.push_back(index.Unique ? "1" : "0");
    list.push_back(index.Descending ? "1" : "0");
    for (const int field : index.KeyFields) list.push_back(IntToStr(field));
    list.push_back("***");
  }
}

void TParadoxConnection::ReadIndexes(TVELEntity* entity) {
  try {
    TStringList list;
    GetIndexDescriptions(entity->GetName(), list);
    // A run needs at least its name and two flags. The inner loop also stops at the end of the
    // list, so a missing end mark does no harm.
    for (std::size_t at = 0; at + 3 <= list.size();) {
      auto* index = entity->AddChild<TVELIndex>(true);
      index->SetNameTemplate(list[at]);
      index->IndexType = list[at + 1] == "1" ? "UNIQUE" : "";
      index->IndexSortOption = list[at + 2] == "1" ? "DESC" : "ASC";
      for (at += 3; at < list.size() && list[at] != "***"; ++at) {
        // Text that is no number becomes 0 and is dropped by the range test, as are numbers beyond
        // the entity's columns. The index itself stays, with the columns that remain.
        const int number = StrToIntOrZero(list[at]);
        if (number >= 1 && number <= entity->Attributes.Count()) index->AddColumn(entity->GetAttribute(number - 1), {});
      }
      ++at;  // past "***"
    }
  } catch (const std::exception& e) {
    WarnUnread(*entity, e);
  }
}

void TParadoxConnection::ReadPrimaryKey(TVELEntity* entity) {
  // Cleared before the file is read, so it applies to a table without a key as well.
  entity->PKConstraint->SetNameTemplate("");
  try {
    const TParadoxTableDef def = Engine().OpenTable(Folder(), entity->GetName());
    if (def.KeyFieldCount <= 0) return;
    Log(TVELMessageKind::Info, entity, Fmt("Adding primary key constraint for table \"%s\".", entity->GetName()));
    // The first KeyFieldCount fields form the key; the second bound guards against a count larger
    // than the field list.
    for (int i = 0; i < def.KeyFieldCount && i < static_cast<int>(def.Fields.size()); ++i)
      if (auto* attribute = dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(def.Fields[i].Name))) {
        attribute->SetPrimaryKey(true);
        // A key column is NOT NULL even where no validity check marks it as required.
        attribute->SetNotNull(true);
      }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving primary key for table \"%s\".", entity->GetName()), e);
  }
}

// Carries defaults and limits from the validity file over to the columns. Check number i + 1
// belongs to attribute i, and columns without a check keep what ReadColumns gave them.
void TParadoxConnection::ReadColumnChecks(TVELEntity* entity) {
  try {
    const std::vector<TParadoxValCheck> checks = Engine().ValChecks(Folder(), entity->GetName());
    for (int i = 0; i < entity->Attributes.Count(); ++i) {
      const auto check = std::find_if(checks.begin(), checks.end(),
                                      [&](const TParadoxValCheck& c) { return c.FieldNumber == i + 1; });
      if (check == checks.end()) continue;
      TVELAttribute* attribute = entity->GetAttribute(i);
      // What the model has no place for is named, never dropped silently.
      const std::string column = entity->GetName() + "." + attribute->GetName();
      if (!check->Picture.empty())
        Log(TVELMessageKind::Warning, attribute,
            Fmt("Column \"%s\" has the picture \"%s\", which the model cannot keep.", column, check->Picture));
      if (!check->LookupTable.empty())
        Log(TVELMessageKind::Warning, attribute,
            Fmt("Column \"%s\" looks its values up in table \"%s\", which the model cannot keep.", column,
                check->LookupTable));
      if (!check->Unread.empty())
        Log(TVELMessageKind::Warning, attribute,
            Fmt("Column \"%s\": %s in its validity check is of a kind that is not read.", column, check->Unread));
      attribute->SetDefaultValue(check->DefaultValue);
      // An empty text means no limit on that side. Minimum 1 and maximum 10 give "VALUE >= 1 AND
      // VALUE <= 10", a minimum alone "VALUE >= 1". The limits go in as the file reader returned
      // them, with no quotes added.
      const bool min = !check->MinimumValue.empty(), max = !check->MaximumValue.empty();
      if (min && max)
        attribute->SetCheckConstraint("VALUE >= " + check->MinimumValue + " AND VALUE <= " + check->MaximumValue);
      else if (min)
        attribute->SetCheckConstraint("VALUE >= " + check->MinimumValue);
      else if (max)
        attribute->SetCheckConstraint("VALUE <= " + check->MaximumValue);
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving advanced column settings for table \"%s\".", entity->GetName()), e);
  }
}

// Fills the list with the number of pairs, then the dependent table's field names, then the
// master's. Two pairs give "2", "A", "B", "X", "Y", where A belongs to X and B to Y.
void TParadoxConnection::GetRefIntFields(std::string_view table, const TParadoxRefIntDesc& link, TStringList& list) {
  // Each side lists its field numbers up to the first 0, sixteen at most.
  const auto names = [&](std::string_view owner, const std::vector<int>& numbers) {
    const TParadoxTableDef def = Engine().OpenTable(Folder(), owner);
    TStringList result;
    for (std::size_t i = 0; i < numbers.size() && i < 16 && numbers[i] != 0; ++i) {
      const int n = numbers[i];
      // A number outside the table gives an empty name rather than being skipped, so that the
      // pairs after it stay aligned.
      result.push_back(n >= 1 && n <= static_cast<int>(def.Fields.size()) ? def.Fields[n - 1].Name : std::string());
    }
    return result;
  };
  const TStringList dependent = names(table, link.Fields);
  const TStringList master = names(ExtractFileNameWithoutExt(link.OtherTableFile), link.OtherFields);
  // If the two sides differ in length, the surplus names of the longer one have no partner and are
  // left out.
  const std::size_t count = std::min(dependent.size(), master.size());
  list.push_back(IntToStr(static_cast<long long>(count)));
  list.insert(list.end(), dependent.begin(), dependent.begin() + static_cast<std::ptrdiff_t>(count));
  list.insert(list.end(), master.begin(), master.begin() + static_cast<std::ptrdiff_t>(count));
}

// Needs the tables to be in the model already, since both ends of a relationship are looked up
// there.
void TParadoxConnection::RevEngRelationships(TVELDataDictionary* model) {
  TVELObjectRefs entities;
  model->GetEntities(entities);
  for (TVELNamedObject* object : entities) ReadRelationships(model, static_cast<TVELEntity*>(object));
}

void TParadoxConnection::ReadRelationships(TVELDataDictionary* model, TVELEntity* entity) {
  try {
    for (const TParadoxRefIntDesc& link : Engine().RefIntDescriptors(Folder(), entity->GetName())) {
      // Both tables of a link record it. Taking only the dependent side adds each relationship
      // once, with this entity as the child.
      if (!link.Dependent) continue;
      TVELEntity* master = model->FindEntity(ExtractFileNameWithoutExt(link.OtherTableFile));
      // The master table may not be part of the import; a relationship without its parent cannot
      // be built.
      if (master == nullptr) continue;
      TVELRelationship* relationship = AddImportedRelationship(model, *master, *entity, link.Name);
      DoObjectAdded(relationship);
      TStringList fields;
      GetRefIntFields(entity->GetName(), link, fields);
      const int count = StrToIntOrZero(fields.front());
      // Position 0 holds the count, so with 2 pairs fields[1] goes with fields[3] and fields[2]
      // with fields[4].
      for (int k = 1; k <= count; ++k) {
        TVELNamedObject* child = entity->Attributes.FindByName(fields[static_cast<std::size_t>(k)]);
        TVELNamedObject* parent = master->Attributes.FindByName(fields[static_cast<std::size_t>(count + k)]);
        if (child != nullptr && parent != nullptr) relationship->AddPair(parent->ID, child->ID);
      }
    }
  } catch (const std::exception& e) {
    WarnUnread(*entity, e);
  }
}

// ---- restructure

TParadoxRestructure::TParadoxRestructure(TParadoxConnection* connection)
    : TDBRestructure(connection), paradox_(connection) {}

// Builds the statement that the engine's own parser reads: quoted table file name, one column per
// line, and no key, which CreateTable sets afterwards.
std::string TParadoxRestructure::BuildParadoxCreateTable(TVELEntity& table) const {
  std::string text = "CREATE TABLE " + paradox_->TableNameQuote + table.GetName() + paradox_->TableExtension +
                     paradox_->TableNameQuote + " (" + kParadoxLineEnd;
  std::vector<std::string> lines;
  for (int i = 0; i < table.Attributes.Count(); ++i) {
    TVELAttribute* attribute = table.GetAttribute(i);
    lines.push_back(paradox_->ColumnNameQuote + attribute->GetName() + paradox_->ColumnNameQuote + " " +
                    attribute->GetScriptDataType() + ",");
  }
  // Takes the comma off the last column, which works because the comma is the last character added
  // to each line. A table without columns has no line to shorten.
  if (!lines.empty()) lines.back().pop_back();
  for (const std::string& line : lines) text += line + kParadoxLineEnd;
  return text + ");" + kParadoxLineEnd;
}

// Outside script mode the table is made in steps: first the file with its columns, then default
// and NOT NULL per column, and the key last. The later steps change the file, so they need the
// first one to have succeeded.
bool TParadoxRestructure::CreateTable(TVELEntity& table) {
  // A script has no file to complete: the target's CREATE TABLE writes the
  // table with its key inside, the one place Local SQL gives a key.
  if (ScriptMode) return TDBRestructure::CreateTable(table);
  const bool done = ExecuteStatement(BuildParadoxCreateTable(table), &table);
  // A failed statement leaves a file of the same name that is not this
  // table's: nothing more is done to it.
  if (!done) return false;
  IVELParadoxEngine& engine = paradox_->Engine();
  if (engine.TableExists(paradox_->Folder(), table.GetName())) {
    for (int i = 0; i < table.Attributes.Count(); ++i) {
      TVELAttribute* attribute = table.GetAttribute(i);
      const std::string defaultValue = attribute->GetDefaultValue();
      // A column with neither a default nor NOT NULL needs no validity check.
      if (defaultValue.empty() && !attribute->IsNotNull()) continue;
      // Caught per column, so that a refused check is logged and the remaining columns and the key
      // are still dealt with.
      try {
        TParadoxValCheck check;
        check.FieldNumber = i + 1;
        check.DefaultValue = defaultValue;
        check.Required = attribute->IsNotNull();
        engine.AddValCheck(paradox_->Folder(), table.GetName(), attribute->GetName(), check);
      } catch (const std::exception& e) {
        Log(TVELMessageKind::Error, attribute,
            Fmt("Error while setting not null and/or default value for column \"%s\". ", attribute->GetDisplayName()) +
                e.what());
      }
    }
  }
  // The answer of the key step is not used: the result tells whether the table was created, and a
  // key problem is logged on its own.
  if (table.PKConstraint->GetAttributeIDs().Count() > 0) AddPKConstraint(*table.PKConstraint);
  return done;
}

// Sets the key by the number of leading columns, the only form SetKeyFieldCount takes. The key
// columns must therefore be exactly the table's first ones.
bool TParadoxRestructure::AddPKConstraint(TVELConstraint& constraint) {
  if (ScriptMode) return TDBRestructure::AddPKConstraint(constraint);
  TVELEntity* table = constraint.GetEntity();
  if (table == nullptr || !paradox_->Engine().TableExists(paradox_->Folder(), table->GetName())) return false;
  std::vector<TVELAttribute*> keys;
  constraint.GetAttributeIDs().GetAttributes(keys);
  keys.erase(std::remove(keys.begin(), keys.end(), nullptr), keys.end());
  // Tested first, so that GetAttribute below is not asked for a column past the end.
  bool leading = static_cast<int>(keys.size()) <= table->Attributes.Count();
  // The order within the key does not matter. In a table A, B, C the key B, A passes, while A, C
  // fails at the second column because B is not in the key.
  for (int i = 0; leading && i < static_cast<int>(keys.size()); ++i)
    leading = std::find(keys.begin(), keys.end(), table->GetAttribute(i)) != keys.end();
  // Marked done either way: the base must not try the key a second time.
  constraint.GenerationState = 2;
  if (!leading) {
    Log(TVELMessageKind::Error, table,
        Fmt("Primary key of table \"%s\" must be made of its first columns.", table->GetName()));
    return false;
  }
  paradox_->Engine().SetKeyFieldCount(paradox_->Folder(), table->GetName(), static_cast<int>(keys.size()));
  return false;
}

// Describes the index for the engine, which works on the table's file. Without that file there is
// nothing to index, so the reason is logged and the answer is false.
bool TParadoxRestructure::CreateIndex(TVELIndex& index) {
  if (ScriptMode) return TDBRestructure::CreateIndex(index);
  TVELEntity* table = index.GetEntity();
  if (table == nullptr || !paradox_->Engine().TableExists(paradox_->Folder(), table->GetName())) {
    Log(TVELMessageKind::Error, &index,
        Fmt("Index \"%s\" is not created: table \"%s\" has no file.", index.GetName(),
            table != nullptr ? table->GetName() : std::string()));
    return false;
  }
  TParadoxNewIndex definition;
  definition.Name = index.GetName();
  // The engine takes the field names separated by semicolons: "A, B" becomes "A;B".
  definition.Fields = ReplaceAllIgnoringCase(index.GetColumnsText("", ""), ", ", ";");
  // Compared exactly with the text ReadIndexes stores; the sort option is compared without regard
  // to case.
  definition.Unique = index.IndexType == "UNIQUE";
  definition.Descending = SameText(index.IndexSortOption, "DESC");
  paradox_->Engine().AddIndex(paradox_->Folder(), table->GetName(), definition);
  return true;
}

// Finds the child table's index over the foreign key's columns, which the link has to name. If
// several fit, the first is taken; null means there is none.
TVELIndex* TParadoxRestructure::FindForeignKeyIndex(TVELEntity& table, TVELConstraint& constraint) {
  std::vector<TVELAttribute*> attributes;
  constraint.GetAttributeIDs().GetAttributes(attributes);
  const std::vector<const TVELAttribute*> columns(attributes.begin(), attributes.end());
  std::vector<TVELIndex*> found;
  table.FindIndexesWithColumns(columns, found);
  return found.empty() ? nullptr : found.front();
}

bool TParadoxRestructure::AddFKConstraint(TVELConstraint& constraint) {
  if (ScriptMode) return TDBRestructure::AddFKConstraint(constraint);
  if (constraint.Kind != TVELConstraintKind::ForeignKey) return false;
  TVELEntity* child = constraint.GetEntity();
  // The parent table and the update rule come from the relationship that owns the constraint, so a
  // constraint with another kind of owner cannot become a link.
  const auto* relationship = dynamic_cast<const TVELRelationship*>(constraint.Owner);
  if (child == nullptr || relationship == nullptr ||
      !paradox_->Engine().TableExists(paradox_->Folder(), child->GetName()))
    return false;
  TVELIndex* index = FindForeignKeyIndex(*child, constraint);
  TVELEntity* parent = relationship->GetParentEntity();
  if (index == nullptr || parent == nullptr) return false;
  TParadoxNewRefInt link;
  link.Name = constraint.GetName();
  link.MasterTableFile = parent->GetName() + paradox_->TableExtension;
  link.IndexName = index->GetName();
  // Only the Restrict rule sets this flag; the other update rules all leave it false.
  link.RestrictUpdates = relationship->UpdateRule == TVELReferentialAction::Restrict;
  paradox_->Engine().AddRefInt(paradox_->Folder(), child->GetName(), link);
  return false;
}
