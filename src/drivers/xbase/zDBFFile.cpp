#include "drivers/xbase/zDBFFile.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <system_error>

#include "drivers/xbase/zXBaseBytes.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDescriptorSize = 32;
constexpr uint8_t kHeaderEnd = 0x0D;
constexpr uint8_t kFileEnd = 0x1A;

}  // namespace

TDBFHeader ReadDBFHeader(const fs::path& file) {
  std::error_code ec;
  const uintmax_t fileSize = fs::file_size(file, ec);
  const std::string shown = PathForMessage(file);
  if (ec) throw EVELError(Fmt("Cannot open file \"%s\".", shown));
  const std::string noTable = Fmt("File \"%s\" is no xBase table.", shown);
  if (fileSize < kDescriptorSize + 1) throw EVELError(noTable);
  std::string head = ReadFileHead(file, kDescriptorSize);
  TDBFHeader header;
  header.Version = static_cast<uint8_t>(head[0]);
  header.RecordCount = GetLE32(head, 4);
  header.HeaderSize = static_cast<uint16_t>(GetLE16(head, 8));
  header.RecordSize = static_cast<uint16_t>(GetLE16(head, 10));
  const std::string misfit = Fmt("The header of table file \"%s\" does not fit the file.", shown);
  if (header.HeaderSize < kDescriptorSize + 1 || header.HeaderSize > fileSize || header.RecordSize < 1)
    throw EVELError(misfit);
  if (static_cast<uintmax_t>(header.HeaderSize) + static_cast<uintmax_t>(header.RecordCount) * header.RecordSize >
      fileSize)
    throw EVELError(misfit);
  const std::string bytes = ReadFileHead(file, header.HeaderSize);
  if (bytes.size() != header.HeaderSize) throw EVELError(misfit);
  std::size_t at = kDescriptorSize;
  unsigned widths = 1;  // the deletion flag
  for (; at + kDescriptorSize <= bytes.size() && static_cast<uint8_t>(bytes[at]) != kHeaderEnd; at += kDescriptorSize) {
    TDBFField field;
    const std::size_t nameEnd = bytes.find('\0', at);
    field.Name = Utf8ToCp1252(Cp1252ToUtf8(bytes.substr(at, std::min<std::size_t>(nameEnd - at, 11))));
    field.Type = static_cast<char>(std::toupper(static_cast<unsigned char>(bytes[at + 11])));
    field.Width = static_cast<uint8_t>(bytes[at + 16]);
    field.Decimals = static_cast<uint8_t>(bytes[at + 17]);
    // Character fields wider than 255 keep the high byte of the width where
    // other fields keep their decimals.
    if (field.Type == 'C') {
      field.Width += field.Decimals * 256;
      field.Decimals = 0;
    }
    widths += static_cast<unsigned>(field.Width);
    header.Fields.push_back(std::move(field));
  }
  if (at + kDescriptorSize > bytes.size() && (at >= bytes.size() || static_cast<uint8_t>(bytes[at]) != kHeaderEnd))
    throw EVELError(misfit);
  if (header.Fields.empty() || widths != header.RecordSize) throw EVELError(misfit);
  return header;
}

TFieldType DBFFieldType(char letter, bool visualFoxPro) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'C': return TFieldType::ftString;
    case 'N':
    case 'I': return TFieldType::ftInteger;
    case 'F': return TFieldType::ftFloat;
    case 'Y': return TFieldType::ftCurrency;
    case 'D': return TFieldType::ftDate;
    case 'T':
    case '@': return TFieldType::ftDateTime;
    case 'L': return TFieldType::ftBoolean;
    case 'B': return visualFoxPro ? TFieldType::ftFloat : TFieldType::ftMemo;
    case 'M':
    case 'G':
    case 'P': return TFieldType::ftMemo;
    default: return TFieldType::ftString;
  }
}

TDBFField CheckedDBFField(std::string_view name, char letter, int width, int decimals) {
  TDBFField field{std::string(name), letter, width, decimals};
  switch (letter) {
    case 'D': field.Width = 8; field.Decimals = 0; return field;
    case 'L': field.Width = 1; field.Decimals = 0; return field;
    case 'M': field.Width = 10; field.Decimals = 0; return field;
    default: break;
  }
  const bool fits = letter == 'C' ? width >= 1 && width <= 65535 && decimals == 0
                                  : width >= 1 && width <= 20 && decimals >= 0 && (decimals == 0 || decimals <= width - 2);
  if (!fits)
    throw EVELError(Fmt("Field \"%s\" cannot be %d wide with %d decimals in an xBase table.", name, width, decimals));
  return field;
}

void CreateDBFTable(const fs::path& file, const std::vector<TDBFField>& fields) {
  const std::string shown = PathForMessage(file);
  RefuseExistingFile(file);

  const bool memo = std::any_of(fields.begin(), fields.end(), [](const TDBFField& f) { return f.Type == 'M'; });
  std::string bytes(kDescriptorSize * (fields.size() + 1) + 2, '\0');
  const std::time_t now = std::time(nullptr);
  std::tm date{};
  localtime_r(&now, &date);
  bytes[0] = static_cast<char>(memo ? 0x83 : 0x03);
  bytes[1] = static_cast<char>(date.tm_year % 256);
  bytes[2] = static_cast<char>(date.tm_mon + 1);
  bytes[3] = static_cast<char>(date.tm_mday);
  SetLE32(bytes, 4, 0);
  SetLE16(bytes, 8, static_cast<uint32_t>(kDescriptorSize * (fields.size() + 1) + 1));
  unsigned recordSize = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TDBFField& field = fields[i];
    const std::size_t at = kDescriptorSize * (i + 1);
    const std::string name = field.Name.substr(0, 10);
    std::copy(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    bytes[at + 11] = field.Type;
    if (field.Type == 'C') {
      SetLE16(bytes, at + 16, static_cast<uint32_t>(field.Width));
    } else {
      bytes[at + 16] = static_cast<char>(field.Width);
      bytes[at + 17] = static_cast<char>(field.Decimals);
    }
    recordSize += static_cast<unsigned>(field.Width);
  }
  if (recordSize > 0xFFFF) throw EVELError(Fmt("The fields of table file \"%s\" are too wide for one record.", shown));
  SetLE16(bytes, 10, recordSize);
  bytes[bytes.size() - 2] = static_cast<char>(kHeaderEnd);
  bytes[bytes.size() - 1] = static_cast<char>(kFileEnd);

  CreateNewFileAtomically(file, bytes);
  if (!memo) return;
  fs::path memoFile = file;
  memoFile.replace_extension(".DBT");
  std::string block(512, '\0');
  SetLE32(block, 0, 1);  // the next free block
  block[16] = 0x03;
  try {
    WriteFileAtomically(memoFile, block);
  } catch (...) {
    std::error_code ec;
    fs::remove(file, ec);  // a memo table without its memo file is no table
    throw;
  }
}

void SetDBFIndexFlag(const fs::path& file) {
  std::string bytes = ReadFileBytes(file);
  if (bytes.size() < kDescriptorSize)
    throw EVELError(Fmt("File \"%s\" is no xBase table.", PathForMessage(file)));
  if ((bytes[28] & 0x01) != 0) return;
  bytes[28] = static_cast<char>(bytes[28] | 0x01);
  WriteFileAtomically(file, bytes);
}
