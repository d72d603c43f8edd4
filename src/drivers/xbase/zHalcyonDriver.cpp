#include "drivers/xbase/zHalcyonDriver.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "drivers/xbase/zDBFFile.h"
#include "drivers/xbase/zTableFileName.h"
#include "drivers/xbase/zXBaseIndexFile.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zConstraint.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

std::string XBaseTypeName(TFieldType type) {
  switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint: return "NUMBER";
    case TFieldType::ftBoolean: return "LOGICAL";
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD: return "FLOAT";
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: return "DATE";
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary: return "MEMO";
    default: return "CHARACTER";
  }
}

char XBaseFieldTypeLetter(std::string_view physicalType) {
  const std::size_t bracket = physicalType.find('(');
  const std::string_view name = TrimView(physicalType.substr(0, bracket));
  if (SameText(name, "DATE")) return 'D';
  if (SameText(name, "LOGICAL")) return 'L';
  if (SameText(name, "MEMO")) return 'M';
  if (SameText(name, "NUMBER")) return 'N';
  if (SameText(name, "FLOAT")) return 'F';
  return 'C';
}

std::vector<std::string> ParseIndexExpression(std::string_view expression) {
  TStringList parts;
  SplitString(expression, parts, "+");
  std::vector<std::string> names;
  for (std::string part : parts) {
    for (std::string_view remove : {"LOWER(", "UPPER(", "STR(", "(", ")"})
      part = ReplaceAllIgnoringCase(part, remove, "");
    names.push_back(std::string(TrimView(part)));
  }
  return names;
}

// ---- connection

THalcyonConnection::THalcyonConnection() {
  AttachRestructure(std::make_unique<THalcyonRestructure>(this));
}

uint8_t THalcyonConnection::NewTableLanguageDriver() {
  const int codePage = CodePageOfSetting(Parameters.GetValue("CodePage"));
  return codePage == 0 ? 0 : DBFLanguageDriverOfCodePage(codePage);
}

TFileCodePage THalcyonConnection::NewTableCodePage() {
  const int codePage = CodePageOfSetting(Parameters.GetValue("CodePage"));
  return codePage == 0 ? TFileCodePage() : TFileCodePage(codePage);
}

fs::path THalcyonConnection::Folder() { return ToSystemPath(Parameters.GetValue("DatabaseDirectory")); }

fs::path THalcyonConnection::TableFile(std::string_view table) { return CompanionFile(table, ".DBF"); }

fs::path THalcyonConnection::CompanionFile(std::string_view table, std::string_view extension) {
  CheckTableFileName(table, "xBase");
  const std::string name = std::string(table) + std::string(extension);
  std::vector<fs::path> found;
  FindFiles(Folder(), name, found);
  return found.empty() ? WithTrailingSlash(Folder()) / ToSystemPath(name) : found.front();
}

bool THalcyonConnection::IsConnected() {
  std::vector<fs::path> files;
  FindFiles(Folder(), "*.DBF", files);
  return !files.empty();
}

void THalcyonConnection::GetTableNames(TStringList& list, bool) {
  std::vector<fs::path> files;
  FindFiles(Folder(), "*.DBF", files);
  for (const fs::path& file : files) list.push_back(ExtractFileNameWithoutExt(PathForMessage(file.filename())));
}

namespace {

// The reader's message follows as a sentence of its own, after a blank.
std::string ColumnsErrorText(const std::string& table) {
  return Fmt("Error while retrieving columns for table \"%s\". ", table);
}

}  // namespace

void THalcyonConnection::RevEngTables(TVELDataDictionary* model) {
  RevEngNamedTables(
      model,
      [this](TVELEntity* entity, const std::string&) {
        ReadColumns(entity);
        ReadIndexes(entity);
      },
      [this](const std::string& table) {
        try {
          ReadDBFHeader(TableFile(table));
          return true;
        } catch (const std::exception& e) {
          LogImportError(ColumnsErrorText(table), e);
          return false;
        }
      });
  ReadContainers(model);
}

namespace {

// The index of the entity named as the tag, or null.
TVELIndex* IndexOfTag(TVELEntity& entity, const std::string& tag) {
  for (int i = 0; i < entity.Indexes.Count(); ++i)
    if (SameText(entity.GetIndex(i)->GetName(), tag)) return entity.GetIndex(i);
  return nullptr;
}

std::string TableFileStem(const TFoxProContainerTable& table) {
  return ExtractFileNameWithoutExt(PathForMessage(table.File.filename()));
}

}  // namespace

void THalcyonConnection::ReadContainers(TVELDataDictionary* model) {
  Containers.clear();
  std::vector<fs::path> files;
  FindFiles(Folder(), "*.DBC", files);
  for (const fs::path& file : files) {
    const std::string shown = PathForMessage(file.filename());
    try {
      Containers.push_back(ReadFoxProContainer(file));
    } catch (const std::exception& e) {
      LogImportError(Fmt("Error while reading database container \"%s\". ", shown), e);
      continue;
    }
    const TFoxProContainer& container = Containers.back();
    for (const std::string& problem : container.Problems) Log(TVELMessageKind::Warning, nullptr, problem);
    for (const TFoxProContainerTable& table : container.Tables) {
      if (!table.Exists) {
        Log(TVELMessageKind::Warning, nullptr,
            Fmt("Table \"%s\" of database container \"%s\" has no file \"%s\": it is not imported.", table.Name,
                shown, PathForMessage(table.File)));
        continue;
      }
      // The container keeps each table's primary key as the name of one of its tags.
      TVELEntity* entity = model->FindEntity(TableFileStem(table));
      if (entity == nullptr || table.PrimaryKeyTag.empty() || entity->PKConstraint->GetAttributeIDs().Count() > 0)
        continue;
      TVELIndex* index = IndexOfTag(*entity, table.PrimaryKeyTag);
      std::vector<TVELAttribute*> columns;
      if (index != nullptr) index->GetColumnAttributes(columns);
      if (columns.empty()) {
        Log(TVELMessageKind::Warning, entity,
            Fmt("The primary key of table \"%s\" is tag \"%s\", which is not found among its indexes: the table "
                "comes in without a primary key.",
                entity->GetName(), table.PrimaryKeyTag));
        continue;
      }
      entity->PKConstraint->SetNameTemplate(table.PrimaryKeyTag);
      Log(TVELMessageKind::Info, entity->PKConstraint.get(),
          Fmt("Adding primary key constraint \"%s.%s\".", entity->GetName(), table.PrimaryKeyTag));
      for (TVELAttribute* column : columns) entity->PKConstraint->GetAttributeIDs().AddAttribute(*column);
    }
  }
}

void THalcyonConnection::RevEngRelationships(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngRelationships")) return;
  for (const TFoxProContainer& container : Containers) {
    const std::string shown = PathForMessage(container.File.filename());
    for (const TFoxProRelation& relation : container.Relations) {
      const std::string what = Fmt("Relation \"%s\" of database container \"%s\"", relation.Name, shown);
      const TFoxProContainerTable* childTable = container.FindTable(relation.ChildTable);
      const TFoxProContainerTable* parentTable = container.FindTable(relation.ParentTable);
      if (childTable == nullptr || parentTable == nullptr || !childTable->Exists || !parentTable->Exists) {
        Log(TVELMessageKind::Warning, nullptr,
            Fmt("%s is not imported: its table \"%s\" is missing.", what,
                childTable == nullptr || !childTable->Exists ? relation.ChildTable : relation.ParentTable));
        continue;
      }
      TVELEntity* child = model->FindEntity(TableFileStem(*childTable));
      TVELEntity* parent = model->FindEntity(TableFileStem(*parentTable));
      if (child == nullptr || parent == nullptr) {
        Log(TVELMessageKind::Info, nullptr,
            Fmt("%s is not imported: table \"%s\" was left out of the import.", what,
                child == nullptr ? relation.ChildTable : relation.ParentTable));
        continue;
      }
      TVELIndex* childIndex = IndexOfTag(*child, relation.ChildTag);
      TVELIndex* parentIndex = IndexOfTag(*parent, relation.ParentTag);
      std::vector<TVELAttribute*> childColumns, parentColumns;
      if (childIndex != nullptr) childIndex->GetColumnAttributes(childColumns);
      if (parentIndex != nullptr) parentIndex->GetColumnAttributes(parentColumns);
      if (childColumns.empty() || childColumns.size() != parentColumns.size()) {
        Log(TVELMessageKind::Warning, nullptr,
            Fmt("%s is not imported: tags \"%s.%s\" and \"%s.%s\" do not give columns that pair up.", what,
                child->GetName(), relation.ChildTag, parent->GetName(), relation.ParentTag));
        continue;
      }
      // Relation names are the container's own ("Relation 1"); the model
      // wants them unique.
      std::string name = relation.Name.empty() ? Fmt("%s_%s", child->GetName(), parent->GetName()) : relation.Name;
      for (int n = 2; model->FindRelationship(name) != nullptr; ++n) name = Fmt("%s_%d", relation.Name, n);
      TVELRelationship* relationship = AddImportedRelationship(model, *parent, *child, name);
      for (std::size_t i = 0; i < childColumns.size(); ++i)
        relationship->AddPair(parentColumns[i]->ID, childColumns[i]->ID);
      Log(TVELMessageKind::Info, relationship, Fmt("Adding relationship \"%s\".", name));
      DoObjectAdded(relationship);
    }
  }
}

void THalcyonConnection::ReadColumns(TVELEntity* entity) {
  const std::string table = entity->GetName();
  TDBFHeader header;
  try {
    header = ReadDBFHeader(TableFile(table));
  } catch (const std::exception& e) {
    LogImportError(ColumnsErrorText(table), e);
    return;
  }
  // Memo fields keep their text in a file beside the table; without it
  // their values are gone, which the user must hear of.
  const bool memoFields = std::any_of(header.Fields.begin(), header.Fields.end(), [&](const TDBFField& field) {
    return DBFFieldType(field.Type, header.IsVisualFoxPro()) == TFieldType::ftMemo;
  });
  if (memoFields) {
    std::vector<fs::path> memoFiles;
    for (const char* extension : {".dbt", ".fpt"}) FindFiles(Folder(), table + extension, memoFiles);
    if (memoFiles.empty())
      Log(TVELMessageKind::Warning, entity,
          Fmt("Table \"%s\" has memo fields but no memo file (.dbt or .fpt) beside it: their values are lost.",
              table));
  }
  // The header says its index tags live in a structural index file; without
  // that file the table comes in with no index, which the user must hear of.
  if ((header.TableFlags & 0x01) != 0) {
    std::vector<fs::path> indexFiles;
    for (const char* extension : {".mdx", ".cdx"}) FindFiles(Folder(), table + extension, indexFiles);
    if (indexFiles.empty())
      Log(TVELMessageKind::Warning, entity,
          Fmt("Table \"%s\" names a structural index file (.mdx or .cdx) that is not beside it: its index tags "
              "are not read.",
              table));
  }
  for (const TDBFField& field : header.Fields) {
    // Visual FoxPro's record of which fields hold NULL, no column of the user's.
    if (field.Type == '0') continue;
    auto* attribute = entity->AddChild<TVELAttribute>(true);
    try {
      attribute->SetName(field.Name);
      Log(TVELMessageKind::Info, attribute, Fmt("Adding column \"%s.%s\".", table, field.Name));
      attribute->SetNotNull(false);
      // Visual FoxPro's currency is an exact number of four decimals, kept
      // in eight bytes: a NUMBER, not the FLOAT its field type reads as.
      const bool currency = field.Type == 'Y';
      const std::string type =
          currency ? std::string("NUMBER") : XBaseTypeName(DBFFieldType(field.Type, header.IsVisualFoxPro()));
      attribute->DataType->SetDataType(type);
      // A binary integer's width is its bytes: four of them hold ten digits
      // and a sign. A binary double's width is its bytes too (dBASE 7's O,
      // Visual FoxPro's B): it becomes the widest FLOAT, which keeps only
      // some of its decimals, as the widest NUMBER keeps a currency's.
      const bool binaryInteger = field.Type == 'I' || field.Type == '+';
      const bool binaryDouble = field.Type == 'O' || (field.Type == 'B' && header.IsVisualFoxPro());
      const bool widest = binaryDouble || currency;
      attribute->DataType->Length = binaryInteger ? std::string("11") : widest ? std::string("20") : IntToStr(field.Width);
      attribute->DataType->SetPrecision(binaryInteger ? 0 : widest ? 4 : field.Decimals);
      if (field.Type == '+')
        Log(TVELMessageKind::Warning, attribute,
            Fmt("Column \"%s.%s\" numbers itself; as %s(11) it is a plain number.", table, field.Name, type));
      else if (binaryDouble)
        Log(TVELMessageKind::Warning, attribute,
            Fmt("Column \"%s.%s\" is a binary double; as %s(20,4) it keeps four decimals.", table, field.Name,
                type));
      else if (currency)
        Log(TVELMessageKind::Warning, attribute,
            Fmt("Column \"%s.%s\" is a currency; as %s(20,4) it keeps its four decimals, and a negative value "
                "keeps 14 digits before them where a currency may have 15.",
                table, field.Name, type));
      // The bytes of a varbinary field stay in the record, as a character
      // field's do.
      else if (field.Type == 'Q' && header.IsVisualFoxPro())
        Log(TVELMessageKind::Warning, attribute,
            Fmt("Column \"%s.%s\" is a varbinary field of %d bytes; as %s(%d) its bytes are read as characters.",
                table, field.Name, field.Width, type, field.Width));
      else if (field.Type == 'T' || field.Type == '@')
        Log(TVELMessageKind::Warning, attribute,
            Fmt("Column \"%s.%s\" holds a date and a time; as %s it keeps the date only.", table, field.Name, type));
      // Visual FoxPro's varchar holds at most its width of characters, as CHARACTER does.
      else if (type == "CHARACTER" && field.Type != 'C' && !(field.Type == 'V' && header.IsVisualFoxPro()))
        Log(TVELMessageKind::Warning, attribute,
            Fmt("Column \"%s.%s\" is of field type \"%s\", which has no type here; it comes in as %s.", table,
                field.Name, std::string(1, field.Type), type));
    } catch (const std::exception& e) {
      LogImportError(Fmt("Error while retrieving column \"%s.%s\".", table, attribute->GetName()), e);
    }
  }
}

void THalcyonConnection::ReadIndexes(TVELEntity* entity) {
  const std::string table = entity->GetName();
  fs::path file;
  for (const char* extension : {".ndx", ".cdx", ".ntx", ".mdx"}) {
    std::vector<fs::path> found;
    FindFiles(Folder(), table + extension, found);
    if (!found.empty()) {
      file = found.front();
      break;
    }
  }
  if (file.empty()) return;
  // The index keeps its names in the code page of its table.
  TFileCodePage codePage;
  try {
    codePage = ReadDBFHeader(TableFile(table)).CodePage;
  } catch (const EVELError&) {
    // The columns' import has said why the table cannot be read.
  }
  for (const TXBaseIndexTag& tag : ReadXBaseIndexTags(file, codePage)) {
    if (!tag.Error.empty()) {
      // Logged from a handler: an import stopped by an earlier error rethrows it.
      try {
        throw EVELError(tag.Error);
      } catch (const EVELError& e) {
        LogImportError(Fmt("Error while retrieving index \"%s.%s\".", table, tag.Name), e);
      }
      continue;
    }
    auto* index = entity->AddChild<TVELIndex>(true);
    index->SetNameTemplate(tag.Name);
    Log(TVELMessageKind::Info, index, Fmt("Adding index \"%s.%s\".", table, tag.Name));
    index->IndexType = tag.Unique ? "UNIQUE" : "";
    index->IndexSortOption = tag.Descending ? "DESC" : "ASC";
    for (const std::string& part : ParseIndexExpression(tag.Expression))
      if (auto* column = dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(part)))
        index->AddColumn(column, {});
  }
}

// ---- restructure

THalcyonRestructure::THalcyonRestructure(THalcyonConnection* connection)
    : TDBRestructure(connection), xbase_(connection) {}

std::vector<TDBFField> THalcyonRestructure::FieldDefinitions(TVELEntity& table) {
  const TFileCodePage codePage = xbase_->NewTableCodePage();
  std::vector<TDBFField> fields;
  std::map<std::string, std::string> cutNames;  // folded cut name -> attribute
  for (int i = 0; i < table.Attributes.Count(); ++i) {
    TVELAttribute* attribute = table.GetAttribute(i);
    const std::string name = codePage.FittingHead(
        attribute->GetName(), 10, Fmt("Column \"%s\" of table \"%s\"", attribute->GetName(), table.GetName()));
    const auto [it, fresh] = cutNames.emplace(FoldedText(name), attribute->GetName());
    if (!fresh)
      throw EVELError(Fmt("Columns \"%s\" and \"%s\" of table \"%s\" have the same first 10 characters.", it->second,
                          attribute->GetName(), table.GetName()));
    const TVELDataType& type = *attribute->DataType;
    fields.push_back({name, XBaseFieldTypeLetter(type.GetPhysicalText()), StrToIntOrZero(type.Length), type.Precision});
  }
  return fields;
}

std::string THalcyonRestructure::FieldDefinitionLine(const TDBFField& field) {
  return Fmt("%s;%s;%d;%d", field.Name, std::string(1, field.Type), field.Width, field.Decimals);
}

bool THalcyonRestructure::CreateTable(TVELEntity& table) {
  if (ScriptMode) return TDBRestructure::CreateTable(table);
  std::vector<TDBFField> fields;
  uint8_t languageDriver = 0;
  try {
    CheckTableFileName(table.GetName(), "xBase");
    languageDriver = xbase_->NewTableLanguageDriver();
    fields = FieldDefinitions(table);
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, &table, e.Message());
    return false;
  }
  for (TDBFField& field : fields) field = CheckedDBFField(field.Name, field.Type, field.Width, field.Decimals);
  // The folder's text is followed by the file name as the user wrote it.
  const std::string file = xbase_->Parameters.GetValue("DatabaseDirectory") + table.GetName() + ".DBF";
  CreateDBFTable(ToSystemPath(file), fields, languageDriver);
  return true;
}

namespace {

// The key of every record of the table (deleted ones too, as the xBase tools
// index them): the key fields' bytes joined, or the one numeric or date
// field's value. A value the key cannot be made of raises naming the index,
// its key expression, the record and the field.
std::vector<TXBaseKeyValue> RowKeys(const fs::path& tableFile, const TDBFHeader& header, const TXBaseIndexTag& tag,
                                    const std::vector<TDBFField>& fields, const std::vector<std::size_t>& offsets) {
  std::vector<TXBaseKeyValue> rows;
  rows.reserve(header.RecordCount);
  ReadDBFRecords(tableFile, header, [&](uint32_t record, std::string_view bytes) {
    TXBaseKeyValue row;
    row.Record = record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string text(bytes.substr(offsets[i], static_cast<std::size_t>(fields[i].Width)));
      const auto unevaluable = [&] {
        return EVELError(Fmt("Index \"%s\": its key \"%s\" cannot be evaluated on record %d of table file \"%s\": "
                             "field \"%s\" holds \"%s\".",
                             tag.Name, tag.Expression, record, PathForMessage(tableFile), fields[i].Name,
                             TrimBlanksAndBreaks(header.CodePage.ToText(text))));
      };
      if (fields[i].Type == 'C') {
        row.Text += text;
      } else if (fields[i].Type == 'D') {
        row.Number = XBaseJulianDay(text);
        if (row.Number < 0) throw unevaluable();
        row.Text = text;
      } else {
        const std::string number = TrimBlanksAndBreaks(text);
        char* end = nullptr;
        row.Number = number.empty() ? 0 : std::strtod(number.c_str(), &end);
        if (!number.empty() && (end == nullptr || *end != '\0' || !std::isfinite(row.Number))) throw unevaluable();
      }
    }
    rows.push_back(std::move(row));
  });
  return rows;
}

}  // namespace

bool THalcyonRestructure::CreateIndex(TVELIndex& index) {
  if (ScriptMode) return TDBRestructure::CreateIndex(index);
  TVELEntity* table = index.GetEntity();
  if (table == nullptr) return false;
  const fs::path tableFile = xbase_->TableFile(table->GetName());
  std::error_code ec;
  if (!fs::exists(tableFile, ec)) {
    Log(TVELMessageKind::Error, &index,
        Fmt("Index \"%s\" is not built: table file \"%s\" does not exist.", index.GetName(),
            PathForMessage(tableFile)));
    return false;
  }
  const TDBFHeader header = ReadDBFHeader(tableFile);
  // The index files written here are those of dBASE IV, FoxPro and Clipper:
  // one beside a dBASE 7 table would be read by no tool of its own.
  if (header.IsDBase7()) {
    Log(TVELMessageKind::Error, &index,
        Fmt("Table \"%s\" is a dBASE 7 table; its index is not built.", table->GetName()));
    return false;
  }
  // The key names the fields as the table file has them: attribute names cut
  // to the 10 bytes a name takes in the table's code page.
  std::vector<TDBFField> fields;
  std::vector<std::size_t> offsets;  // of each key field in a record
  TStringList names;
  for (int i = 0; i < index.Columns.Count(); ++i) {
    const TVELIndexColumn* column = index.GetColumn(i);
    const TVELAttribute* attribute = column->GetAttribute();
    const std::string name =
        attribute != nullptr
            ? header.CodePage.FittingHead(attribute->GetName(), 10,
                                          Fmt("Column \"%s\" of table \"%s\"", attribute->GetName(), table->GetName()))
            : column->GetName();
    const auto field = std::find_if(header.Fields.begin(), header.Fields.end(),
                                    [&](const TDBFField& f) { return SameText(f.Name, name); });
    if (field == header.Fields.end())
      throw EVELError(Fmt("Index \"%s\" names \"%s\", which is no field of table file \"%s\".", index.GetName(),
                          column->GetName(), PathForMessage(tableFile)));
    fields.push_back(*field);
    names.push_back(field->Name);
    std::size_t offset = 1;  // after the deletion flag
    for (auto before = header.Fields.begin(); before != field; ++before) offset += static_cast<std::size_t>(before->Width);
    offsets.push_back(offset);
  }
  const TXBaseIndexKey key = XBaseIndexKey(index.GetName(), fields);
  const TXBaseIndexTag tag{index.GetName(), JoinStrings(names, "+"), index.IndexType == "UNIQUE",
                           SameText(index.IndexSortOption, "DESC"), {}};
  const std::vector<TXBaseKeyValue> rows = RowKeys(tableFile, header, tag, fields, offsets);
  const fs::path indexFile = xbase_->CompanionFile(table->GetName(), xbase_->IndexFileExtension);
  AddXBaseIndexTag(indexFile, ExtractFileNameWithoutExt(PathForMessage(tableFile.filename())), tag, key,
                   header.CodePage, rows);
  if (XBaseIndexOpensWithTable(indexFile)) SetDBFIndexFlag(tableFile);
  return false;
}
