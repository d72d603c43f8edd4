/*
 * Reads and checks the headers of Paradox tables and indexes, and creates, keys and drops tables
 * on disk. Reading turns the head of a file into a TParadoxHeader with its list of fields;
 * creating goes the other way, from SQL type texts to TParadoxField values to a header image with
 * no data blocks. Both directions rest on the same offsets and on the same size rules in SizeFits,
 * so a change of layout has to be made on both sides. A key is set after creation, while the table
 * has no rows, and that step writes or removes the primary index file.
 */
#include "drivers/paradox/zParadoxFile.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <system_error>

#include "drivers/xbase/zFileCodePage.h"
#include "utils/zByteOrder.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

// The header's fixed part common to every file, and the part Paradox 4 and
// later add to table files.
constexpr std::size_t kCommonHeader = 0x58;
constexpr std::size_t kTableHeader = 0x78;
// New table headers are rounded up to a multiple of this size, and a new primary index file
// consists of exactly this many bytes.
constexpr uint16_t kWrittenHeaderSize = 0x800;
constexpr uint8_t kParadox7 = 0x0C;
constexpr int kMaxFields = 255;
// Counted in bytes after conversion to the table's code page, not in characters of the program's
// own text.
constexpr std::size_t kMaxFieldName = 25;
constexpr std::size_t kBlockHeader = 6;  // each data block starts with six bytes
constexpr const char* kSortOrder = "ascii";
// The blob file's header block.
constexpr std::size_t kBlobBlock = 0x1000;

// Table names are 79 bytes long before Paradox 7 and 261 bytes from it on.
std::size_t TableNameLength(uint8_t version) { return version >= kParadox7 ? 261 : 79; }
// These kinds, which include the secondary indexes, store field names in their header and may have
// the longer fixed part. Of the types up to 8, that leaves 1, 4 and 7, the primary indexes, whose
// headers end with the table's name.
bool IsTableKind(uint8_t fileType) {
  return fileType == 0 || fileType == 2 || fileType == 3 || fileType == 5 || fileType == 6 || fileType == 8;
}

// Whether a header size byte is one the field type may have.
bool SizeFits(TParadoxFieldCode code, int size) {
  // The size byte means different things by type: a length for Alpha and Bytes, the number of
  // decimals for BCD, and for blob types the bytes kept in the record plus 10. A memo may thus
  // keep 1 to 240 bytes in the record, stored as 11 to 250. The size is an int so that values
  // outside a byte, such as -1 or 300, are refused here and not wrapped into range.
  switch (code) {
    case TParadoxFieldCode::Alpha:
    case TParadoxFieldCode::Bytes: return size >= 1 && size <= 255;
    case TParadoxFieldCode::Memo:
    case TParadoxFieldCode::FmtMemo: return size >= 11 && size <= 250;
    case TParadoxFieldCode::Binary:
    case TParadoxFieldCode::OLE:
    case TParadoxFieldCode::Graphic: return size >= 10 && size <= 250;
    case TParadoxFieldCode::BCD: return size >= 0 && size <= 32;
    case TParadoxFieldCode::Short: return size == 2;
    case TParadoxFieldCode::Logical: return size == 1;
    case TParadoxFieldCode::Date:
    case TParadoxFieldCode::Long:
    case TParadoxFieldCode::Time:
    case TParadoxFieldCode::AutoInc: return size == 4;
    case TParadoxFieldCode::Currency:
    case TParadoxFieldCode::Number:
    case TParadoxFieldCode::Timestamp: return size == 8;
  }
  return false;
}

// Tests the raw byte before it is taken as a TParadoxFieldCode; the codes have gaps, so a simple
// range check would not do.
bool IsKnownCode(uint8_t code) {
  switch (code) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x09: case 0x0C: case 0x0D:
    case 0x0E: case 0x0F: case 0x10: case 0x14: case 0x15: case 0x16: case 0x17: case 0x18: return true;
    default: return false;
  }
}

// The smallest block size that holds a record; Paradox 7 knows 1, 2, 4, 16
// and 32 KB blocks.
uint8_t BlockSizeFor(int recordSize) {
  // The trial starts at 2 KB, so 1 KB is never chosen for a new table. The six bytes of the block
  // header count too: a record of 2042 bytes still fits 2 KB, one of 2043 goes to 4 KB. Zero tells
  // the caller that even 32 KB is too small.
  for (const int kb : {2, 4, 16, 32})
    if (static_cast<std::size_t>(recordSize) + kBlockHeader <= static_cast<std::size_t>(kb) * 0x400)
      return static_cast<uint8_t>(kb);
  return 0;
}

// The companion of a table file with another extension: an existing one in
// any letter case, else one in the letter case of the table's extension.
fs::path CompanionFile(const fs::path& tableFile, std::string_view extension) {
  const std::string stem = ExtractFileNameWithoutExt(PathForMessage(tableFile.filename()));
  std::vector<fs::path> found;
  FindFiles(tableFile.parent_path(), stem + std::string(extension), found);
  if (!found.empty()) return found.front();
  const std::string tableExt = PathForMessage(tableFile.extension());
  // Character 0 of the extension is the dot, so character 1 decides the case: "orders.db" gets
  // "orders.mb", "ORDERS.DB" gets "ORDERS.MB". A table file without an extension gets upper case.
  const bool lower = tableExt.size() > 1 && std::islower(static_cast<unsigned char>(tableExt[1]));
  fs::path companion = tableFile;
  companion.replace_extension(ToSystemPath(lower ? LowerCase(extension) : UpperCase(extension)));
  return companion;
}

// One block filled with zeros in which only the values that differ from zero are set. It describes
// a blob file that holds no blobs yet.
std::string BlobFileHeader() {
  std::string block(kBlobBlock, '\0');
  SetLE16(block, 1, 1);       // the header is one 4 KB chunk
  SetLE16(block, 3, 1);       // modification count
  SetLE16(block, 0x0B, 0x1000);
  SetLE16(block, 0x0D, 0x1000);
  block[0x10] = 0x10;         // sub-allocation chunk size
  SetLE16(block, 0x11, 0x40);  // sub-allocations per block
  SetLE16(block, 0x13, 0x800);  // the size from which a blob has a block of its own
  return block;
}

}  // namespace

// ---- fields

int TParadoxField::RecordBytes() const { return Code == TParadoxFieldCode::BCD ? 17 : Size; }

// Decides whether a new table needs an .MB file, whether ten bytes of the size are overhead, and
// whether a column is barred from the key.
bool TParadoxField::IsBlob() const {
  switch (Code) {
    case TParadoxFieldCode::Memo:
    case TParadoxFieldCode::Binary:
    case TParadoxFieldCode::FmtMemo:
    case TParadoxFieldCode::OLE:
    case TParadoxFieldCode::Graphic: return true;
    default: return false;
  }
}

TFieldType TParadoxField::DataType() const {
  switch (Code) {
    case TParadoxFieldCode::Alpha: return TFieldType::ftString;
    case TParadoxFieldCode::Date: return TFieldType::ftDate;
    case TParadoxFieldCode::Short: return TFieldType::ftSmallint;
    case TParadoxFieldCode::Long: return TFieldType::ftInteger;
    case TParadoxFieldCode::Currency: return TFieldType::ftCurrency;
    case TParadoxFieldCode::Number: return TFieldType::ftFloat;
    case TParadoxFieldCode::Logical: return TFieldType::ftBoolean;
    case TParadoxFieldCode::Memo: return TFieldType::ftMemo;
    case TParadoxFieldCode::Binary: return TFieldType::ftBlob;
    case TParadoxFieldCode::FmtMemo: return TFieldType::ftFmtMemo;
    case TParadoxFieldCode::OLE: return TFieldType::ftParadoxOle;
    case TParadoxFieldCode::Graphic: return TFieldType::ftGraphic;
    case TParadoxFieldCode::Time: return TFieldType::ftTime;
    case TParadoxFieldCode::Timestamp: return TFieldType::ftDateTime;
    case TParadoxFieldCode::AutoInc: return TFieldType::ftAutoInc;
    case TParadoxFieldCode::BCD: return TFieldType::ftBCD;
    case TParadoxFieldCode::Bytes: return TFieldType::ftBytes;
  }
  return TFieldType::ftUnknown;
}

// The length a user would declare. For blob types it undoes the 10 that ParadoxFieldOfType adds:
// BLOB(240,1) is stored with size 250 and gives 240 again. Types of fixed width give 0.
int TParadoxField::DataSize() const {
  if (Code == TParadoxFieldCode::Alpha || Code == TParadoxFieldCode::Bytes) return Size;
  return IsBlob() ? Size - 10 : 0;
}

// The format's size byte keeps just the decimals of a BCD field, so the declared precision is
// lost: DECIMAL(10,2) reads back as 32 digits with 2 decimals.
int TParadoxField::Units() const { return Code == TParadoxFieldCode::BCD ? 32 : DataSize(); }

int TParadoxField::Decimals() const { return Code == TParadoxFieldCode::BCD ? Size : 0; }

// ---- reading

TParadoxHeader ParseParadoxHeader(std::string_view bytes, uint64_t fileSize, const std::string& shown) {
  // Two messages for two stages: the first for bytes that are not recognised as Paradox at all,
  // the second for a plausible header whose numbers contradict each other or the file.
  const std::string noTable = Fmt("File \"%s\" is no Paradox table.", shown);
  const std::string misfit = Fmt("The header of Paradox file \"%s\" does not fit the file.", shown);
  // Both lengths are tested because bytes may be just the head of the file. This one check covers
  // the fixed offsets up to 0x39 that are read next.
  if (bytes.size() < kCommonHeader || fileSize < kCommonHeader) throw EVELError(noTable);
  TParadoxHeader h;
  h.RecordSize = GetLE16(bytes, 0x00);
  h.HeaderSize = GetLE16(bytes, 0x02);
  h.FileType = static_cast<uint8_t>(bytes[0x04]);
  h.MaxTableSize = static_cast<uint8_t>(bytes[0x05]);
  h.NumRecords = GetLE32(bytes, 0x06);
  h.FileBlocks = GetLE16(bytes, 0x0C);
  const uint16_t numFields = GetLE16(bytes, 0x21);
  h.KeyFieldCount = GetLE16(bytes, 0x23);
  h.FileVersion = static_cast<uint8_t>(bytes[0x39]);
  if (h.FileType > 8 || h.FileVersion < 3 || h.FileVersion > kParadox7) throw EVELError(noTable);

  const bool table = IsTableKind(h.FileType);
  // The longer fixed part needs both a table kind and version 5 or later. It also sets where the
  // field descriptors start, so a wrong choice here would shift everything read after it.
  const std::size_t fixed = table && h.FileVersion >= 5 ? kTableHeader : kCommonHeader;
  if (h.MaxTableSize < 1 || h.MaxTableSize > 32) throw EVELError(misfit);
  // From here on bytes is known to contain the whole header, which lets the later steps check
  // their offsets against the header size alone.
  if (h.HeaderSize < fixed || h.HeaderSize > fileSize || bytes.size() < h.HeaderSize) throw EVELError(misfit);
  // The sum is made in 64 bits because 65535 blocks of 32 KB plus a header exceed a signed 32-bit
  // number. A file longer than the sum is accepted.
  if (static_cast<uint64_t>(h.HeaderSize) + static_cast<uint64_t>(h.FileBlocks) * h.BlockSize() > fileSize)
    throw EVELError(misfit);
  if (numFields < 1 || numFields > kMaxFields) throw EVELError(misfit);
  if (h.RecordSize < 1 || static_cast<std::size_t>(h.RecordSize) + kBlockHeader > static_cast<std::size_t>(h.BlockSize()))
    throw EVELError(misfit);
  // The check above guarantees at least one record per block and a divisor that is not zero. With
  // 2 KB blocks and records of 100 bytes, (2048 - 6) / 100 gives 20 records per block, so three
  // blocks can hold at most 60.
  const uint64_t perBlock = (static_cast<uint64_t>(h.BlockSize()) - kBlockHeader) / h.RecordSize;
  if (h.NumRecords > perBlock * h.FileBlocks) throw EVELError(misfit);
  // The code page lies beyond the common part, so it is read only where the longer part exists. An
  // unsupported number falls back to the default page for decoding, while the header keeps the
  // number as stored.
  if (fixed == kTableHeader) h.CodePage = GetLE16(bytes, 0x6A);
  const TFileCodePage codePage = TFileCodePage::IsSupported(h.CodePage) ? TFileCodePage(h.CodePage) : TFileCodePage();

  // The field types and sizes; then, past the pointers and the table name,
  // the field names of table files.
  std::size_t at = fixed;
  const std::size_t header = h.HeaderSize;
  if (at + numFields * 2u > header) throw EVELError(misfit);
  int recordBytes = 0;
  for (int i = 0; i < numFields; ++i, at += 2) {
    const uint8_t code = static_cast<uint8_t>(bytes[at]);
    const uint8_t size = static_cast<uint8_t>(bytes[at + 1]);
    // The code has to be known before SizeFits sees it as an enumeration value.
    if (!IsKnownCode(code) || !SizeFits(static_cast<TParadoxFieldCode>(code), size)) throw EVELError(misfit);
    TParadoxField field;
    field.Code = static_cast<TParadoxFieldCode>(code);
    field.Size = size;
    recordBytes += field.RecordBytes();
    h.Fields.push_back(std::move(field));
  }
  // A primary index record holds three numbers beside its key fields.
  const int extra = h.FileType == 1 || h.FileType == 4 || h.FileType == 7 ? 6 : 0;
  // The widths must add up exactly, as any difference would put later fields at wrong places in
  // each record. A primary index on one 4-byte field, for instance, must have records of 4 + 6 =
  // 10 bytes.
  if (recordBytes + extra != h.RecordSize) throw EVELError(misfit);
  if (h.KeyFieldCount > numFields) throw EVELError(misfit);

  at += 4;  // the table name's pointer
  // Table kinds have four more bytes for each field here; they are stepped over unread, since the
  // names are found by walking the text behind the table's name.
  if (table) at += numFields * 4u;
  const std::size_t nameLength = TableNameLength(h.FileVersion);
  if (at + nameLength > header) throw EVELError(misfit);
  const std::string_view name = bytes.substr(at, nameLength);
  // The undecoded bytes are kept as well, so that SetParadoxKeyFieldCount can copy the name into
  // the index without converting it back.
  h.TableNameBytes = std::string(name.substr(0, name.find('\0')));
  h.TableName = codePage.ToText(h.TableNameBytes);
  at += nameLength;
  // A primary index leaves here with its field names empty and NamesEnd not set.
  if (!table) return h;
  for (TParadoxField& field : h.Fields) {
    const std::size_t end = bytes.find('\0', at);
    // The terminating zero must lie inside the header; otherwise a name could run on into the data
    // blocks.
    if (end == std::string_view::npos || end >= header) throw EVELError(misfit);
    field.Name = codePage.ToText(bytes.substr(at, end - at));
    at = end + 1;
  }
  // The field numbers follow at this place; reading a secondary index continues from here.
  h.NamesEnd = at;
  return h;
}

// Reads in two steps: the fixed part first, then the whole header once its size is known. If the
// stated size exceeds the file there is no second read, and ParseParadoxHeader refuses the header.
TParadoxHeader ReadParadoxHeader(const fs::path& file) {
  std::error_code ec;
  const uintmax_t fileSize = fs::file_size(file, ec);
  const std::string shown = PathForMessage(file);
  if (ec) throw EVELError(Fmt("Cannot open file \"%s\".", shown));
  std::string head = ReadFileHead(file, kTableHeader);
  if (head.size() >= 4) {
    const uint16_t headerSize = GetLE16(head, 0x02);
    if (headerSize > head.size() && headerSize <= fileSize) head = ReadFileHead(file, headerSize);
  }
  return ParseParadoxHeader(head, fileSize, shown);
}

// ---- types of the local SQL

TParadoxField ParadoxFieldOfType(std::string_view column, std::string_view typeText) {
  // Splits a type such as "blob(240, 1)" into the name BLOB and the arguments 240 and 1. Without a
  // parenthesis the whole text is the name. After the closing one only blanks may follow.
  const std::string text(TrimView(typeText));
  const std::size_t open = text.find('(');
  const std::string name = UpperCase(TrimView(std::string_view(text).substr(0, open)));
  std::vector<int> args;
  if (open != std::string::npos) {
    const std::size_t close = text.find(')', open);
    if (close == std::string::npos || !IsBlankText(std::string_view(text).substr(close + 1)))
      throw EVELError(Fmt("The type \"%s\" of column \"%s\" is no Paradox type.", text, column));
    TStringList parts;
    SplitString(std::string_view(text).substr(open + 1, close - open - 1), parts, ",");
    for (const std::string& part : parts) {
      int value = 0;
      if (!TryStrToInt(std::string(TrimView(part)), value))
        throw EVELError(Fmt("The type \"%s\" of column \"%s\" is no Paradox type.", text, column));
      args.push_back(value);
    }
  }
  // For types of one width. Arguments are not looked at, so NUMERIC(10,2) becomes the same 8-byte
  // Number field as FLOAT.
  const auto fixed = [&](TParadoxFieldCode code, uint8_t size) {
    return TParadoxField{std::string(column), code, size};
  };
  // The size is checked as an int before it is narrowed to a byte; CHAR(300) would otherwise turn
  // into a field of 44 bytes.
  const auto sized = [&](TParadoxFieldCode code, int size) {
    if (!SizeFits(code, size))
      throw EVELError(Fmt("Column \"%s\" cannot be of type \"%s\" in a Paradox table.", column, text));
    return TParadoxField{std::string(column), code, static_cast<uint8_t>(size)};
  };
  const auto arg = [&](std::size_t i) -> int {
    if (i >= args.size()) throw EVELError(Fmt("Column \"%s\" cannot be of type \"%s\" in a Paradox table.", column, text));
    return args[i];
  };
  if (name == "CHAR" || name == "CHARACTER" || name == "VARCHAR") return sized(TParadoxFieldCode::Alpha, arg(0));
  if (name == "SMALLINT") return fixed(TParadoxFieldCode::Short, 2);
  if (name == "INTEGER" || name == "INT") return fixed(TParadoxFieldCode::Long, 4);
  if (name == "AUTOINC") return fixed(TParadoxFieldCode::AutoInc, 4);
  if (name == "FLOAT" || name == "NUMERIC") return fixed(TParadoxFieldCode::Number, 8);
  if (name == "MONEY") return fixed(TParadoxFieldCode::Currency, 8);
  if (name == "DECIMAL") {
    // The precision is checked but has no place in the field. Passing -1, which no type accepts,
    // raises the common error message. DECIMAL(10,2) gives size 2, DECIMAL(10) gives size 0.
    if (arg(0) < 1 || arg(0) > 32) return sized(TParadoxFieldCode::BCD, -1);
    return sized(TParadoxFieldCode::BCD, args.size() > 1 ? args[1] : 0);
  }
  if (name == "DATE") return fixed(TParadoxFieldCode::Date, 4);
  if (name == "TIME") return fixed(TParadoxFieldCode::Time, 4);
  if (name == "TIMESTAMP") return fixed(TParadoxFieldCode::Timestamp, 8);
  if (name == "BOOLEAN") return fixed(TParadoxFieldCode::Logical, 1);
  if (name == "BYTES") return sized(TParadoxFieldCode::Bytes, arg(0));
  if (name == "BLOB") {
    static const TParadoxFieldCode kSubtypes[] = {TParadoxFieldCode::Memo, TParadoxFieldCode::Binary,
                                                  TParadoxFieldCode::FmtMemo, TParadoxFieldCode::OLE,
                                                  TParadoxFieldCode::Graphic};
    // The subtype is required and picks from the list by position, counted from 1. BLOB(0,2) gives
    // a Binary field of size 10, whereas BLOB(0,1) is refused because a memo needs at least 11.
    const int subtype = arg(1);
    if (subtype < 1 || subtype > 5 || arg(0) < 0 || arg(0) > 240) return sized(TParadoxFieldCode::Memo, -1);
    return sized(kSubtypes[subtype - 1], arg(0) + 10);
  }
  throw EVELError(Fmt("The type \"%s\" of column \"%s\" is no Paradox type.", text, column));
}

// ---- writing

std::string BuildParadoxTable(std::string_view tableName, const std::vector<TParadoxField>& fields, int codePage) {
  if (fields.empty()) throw EVELError(Fmt("Paradox table \"%s\" needs at least one column.", tableName));
  if (fields.size() > static_cast<std::size_t>(kMaxFields))
    throw EVELError(Fmt("Paradox table \"%s\" cannot have more than %d columns.", tableName, kMaxFields));
  const TFileCodePage page(codePage);
  std::set<std::string> folded;
  std::vector<std::string> fieldNames;
  int recordSize = 0;
  std::size_t namesSize = 0;
  for (const TParadoxField& field : fields) {
    const std::string name =
        page.ToBytes(field.Name, Fmt("Column \"%s\" of Paradox table \"%s\"", field.Name, tableName));
    // The name is measured as it will be stored. A zero byte inside it would be read as its end,
    // and all names after it would go to the wrong columns.
    if (name.empty() || name.size() > kMaxFieldName || name.find('\0') != std::string::npos)
      throw EVELError(Fmt("Column name \"%s\" does not fit a Paradox table: it takes 1 to %d characters.", field.Name,
                          static_cast<int>(kMaxFieldName)));
    // Names are compared with case folded, so "Name" and "NAME" count as the same column.
    if (!folded.insert(FoldedText(field.Name)).second)
      throw EVELError(Fmt("Column \"%s\" is in Paradox table \"%s\" twice.", field.Name, tableName));
    if (!SizeFits(field.Code, field.Size))
      throw EVELError(Fmt("Column \"%s\" has a size no Paradox field may have.", field.Name));
    recordSize += field.RecordBytes();
    namesSize += name.size() + 1;
    fieldNames.push_back(name);
  }
  const uint8_t blockKB = BlockSizeFor(recordSize);
  if (blockKB == 0) throw EVELError(Fmt("The columns of Paradox table \"%s\" are too wide for one record.", tableName));
  const std::size_t count = fields.size();
  const std::size_t nameLength = TableNameLength(kParadox7);
  const std::string tableObject = Fmt("Paradox table \"%s\"", tableName);
  // The name is cut to 260 bytes at most, which leaves a zero byte at the end of its 261-byte
  // area.
  const std::string tableBytes = page.ToBytes(page.FittingHead(tableName, nameLength - 1, tableObject), tableObject);
  // The parts in file order: fixed part, types and sizes, pointers, table name, field names, field
  // numbers, sort order. One column called "ID" needs 120 + 2 + 4 + 4 + 261 + 3 + 2 + 6 = 402
  // bytes, rounded up to 2048. The writing below must follow this same order.
  const std::size_t used = kTableHeader + count * 2 + 4 + count * 4 + nameLength + namesSize + count * 2 +
                           std::string_view(kSortOrder).size() + 1;
  const std::size_t headerSize = (used + kWrittenHeaderSize - 1) / kWrittenHeaderSize * kWrittenHeaderSize;
  // 0xF800 is the largest multiple of 0x800 that the 16-bit header size can hold.
  if (headerSize > 0xF800) throw EVELError(Fmt("The header of Paradox table \"%s\" would be too large.", tableName));

  // Everything not set below stays zero, including the record and block counts, which makes the
  // table an empty one, and the zero bytes that end the names.
  std::string b(headerSize, '\0');
  SetLE16(b, 0x00, static_cast<uint32_t>(recordSize));
  SetLE16(b, 0x02, static_cast<uint32_t>(headerSize));
  b[0x04] = static_cast<char>(TParadoxFileType::Table);
  b[0x05] = static_cast<char>(blockKB);
  SetLE16(b, 0x21, static_cast<uint32_t>(count));
  SetLE32(b, 0x25, 0xFF00FF00u);  // the encryption moved to 0x5C in Paradox 4
  b[0x39] = static_cast<char>(kParadox7);
  SetLE16(b, 0x3E, 0x1F0F);
  SetLE16(b, 0x58, 0x0100 | kParadox7);
  SetLE16(b, 0x5A, 0x0100 | kParadox7);
  SetLE16(b, 0x64, static_cast<uint32_t>(count + 1));
  SetLE16(b, 0x6A, static_cast<uint32_t>(codePage));
  std::size_t at = kTableHeader;
  for (const TParadoxField& field : fields) {
    b[at++] = static_cast<char>(field.Code);
    b[at++] = static_cast<char>(field.Size);
  }
  // Steps over the pointers of the table name and the fields, which stay zero; ParseParadoxHeader
  // passes over them in the same way.
  at += 4 + count * 4;
  std::copy(tableBytes.begin(), tableBytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  at += nameLength;
  for (const std::string& fieldName : fieldNames) {
    std::copy(fieldName.begin(), fieldName.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    at += fieldName.size() + 1;
  }
  for (std::size_t i = 0; i < count; ++i, at += 2) SetLE16(b, at, static_cast<uint32_t>(i + 1));
  const std::string_view sortOrder(kSortOrder);
  std::copy(sortOrder.begin(), sortOrder.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  return b;
}

void CreateParadoxTable(const fs::path& file, const std::vector<TParadoxField>& fields, int codePage) {
  const std::string bytes =
      BuildParadoxTable(ExtractFileNameWithoutExt(PathForMessage(file.filename())), fields, codePage);
  // Stands outside the try block, so that the removal further down concerns only a table this call
  // has just written.
  CreateNewFileAtomically(file, bytes);
  if (std::none_of(fields.begin(), fields.end(), [](const TParadoxField& f) { return f.IsBlob(); })) return;
  try {
    WriteFileAtomically(CompanionFile(file, ".MB"), BlobFileHeader());
  } catch (...) {
    std::error_code ec;
    fs::remove(file, ec);  // a table with blob fields and no blob file cannot be opened
    throw;
  }
}

// Makes the first count columns the key of an empty table, or takes the key away when count is 0.
// All checks come before the first write, so a refused call changes no file.
void SetParadoxKeyFieldCount(const fs::path& file, int count) {
  const std::string shown = PathForMessage(file);
  const TParadoxHeader header = ReadParadoxHeader(file);
  if (header.FileType != static_cast<uint8_t>(TParadoxFileType::Table) &&
      header.FileType != static_cast<uint8_t>(TParadoxFileType::IndexedTable))
    throw EVELError(Fmt("File \"%s\" is no Paradox table.", shown));
  // The index written below has no entries, which agrees only with a table that has neither rows
  // nor blocks.
  if (header.NumRecords != 0 || header.FileBlocks != 0)
    throw EVELError(Fmt("Paradox table \"%s\" holds rows; its key is not set.", shown));
  if (count < 0 || static_cast<std::size_t>(count) > header.Fields.size())
    throw EVELError(Fmt("Paradox table \"%s\" has no %d columns for its key.", shown, count));
  int keyBytes = 0;
  for (int i = 0; i < count; ++i) {
    const TParadoxField& field = header.Fields[static_cast<std::size_t>(i)];
    if (field.IsBlob() || field.Code == TParadoxFieldCode::Bytes)
      throw EVELError(Fmt("Column \"%s\" of Paradox table \"%s\" cannot be part of a key.", field.Name, shown));
    keyBytes += field.RecordBytes();
  }
  std::string bytes = ReadFileBytes(file);
  bytes[0x04] = static_cast<char>(count > 0 ? TParadoxFileType::IndexedTable : TParadoxFileType::Table);
  SetLE16(bytes, 0x23, static_cast<uint32_t>(count));
  const fs::path indexFile = CompanionFile(file, ".PX");
  std::error_code ec;
  if (count == 0) {
    // For removal the order is reversed: the table gives up its key before the index goes. If the
    // index cannot be deleted, a spare file remains, but no table names a key without having an
    // index.
    WriteFileAtomically(file, bytes);
    fs::remove(indexFile, ec);
    return;
  }
  // The index first: a table that names a key always has its index.
  const std::size_t nameLength = TableNameLength(header.FileVersion);
  // One block of 2048 bytes is always enough: even 255 key fields take 88 + 510 + 4 + 261 = 863
  // bytes, as no field names are stored here.
  std::string index(kWrittenHeaderSize, '\0');
  // The six bytes are the three numbers ParseParadoxHeader expects beside the key fields; a key of
  // 4 and 10 bytes gives records of 20.
  SetLE16(index, 0x00, static_cast<uint32_t>(keyBytes + 6));
  SetLE16(index, 0x02, kWrittenHeaderSize);
  index[0x04] = static_cast<char>(TParadoxFileType::PrimaryIndex);
  index[0x05] = static_cast<char>(header.MaxTableSize);
  SetLE16(index, 0x21, static_cast<uint32_t>(count));
  index[0x39] = static_cast<char>(header.FileVersion);
  std::size_t at = kCommonHeader;
  for (int i = 0; i < count; ++i) {
    index[at++] = static_cast<char>(header.Fields[static_cast<std::size_t>(i)].Code);
    index[at++] = static_cast<char>(header.Fields[static_cast<std::size_t>(i)].Size);
  }
  at += 4;
  const std::string name = header.TableNameBytes.substr(0, nameLength - 1);
  std::copy(name.begin(), name.end(), index.begin() + static_cast<std::ptrdiff_t>(at));
  WriteFileAtomically(indexFile, index);
  WriteFileAtomically(file, bytes);
}

void DropParadoxTable(const fs::path& file) {
  const std::string shown = PathForMessage(file);
  std::error_code ec;
  if (!fs::exists(file, ec)) throw EVELError(Fmt("Table file \"%s\" does not exist.", shown));
  const std::string stem = ExtractFileNameWithoutExt(PathForMessage(file.filename()));
  std::vector<fs::path> companions;
  for (const char* extension : {".PX", ".MB", ".VAL", ".TV", ".FAM", ".X??", ".Y??"})
    FindFiles(file.parent_path(), stem + extension, companions);
  // A companion that cannot be deleted does not stop the drop; only the removal of the table file
  // itself decides whether an error is raised.
  for (const fs::path& companion : companions) fs::remove(companion, ec);
  // Removal also returns false, with no error code, when the file has vanished since the check
  // above; the message then has no system reason.
  if (!fs::remove(file, ec) || ec)
    throw EVELError(Fmt("Cannot delete file \"%s\". %s", shown, ec ? ec.message() : std::string()));
}
