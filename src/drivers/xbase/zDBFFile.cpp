#include "drivers/xbase/zDBFFile.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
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
constexpr std::size_t kLanguageDriverAt = 29;
constexpr std::size_t kFieldNameBytes = 10;
constexpr std::size_t kLevel7DescriptorsAt = 68;
constexpr std::size_t kLevel7DescriptorSize = 48;
constexpr std::size_t kLevel7NameBytes = 32;

struct TDBFLanguageDriver {
  uint8_t Id;
  int CodePage;
};

// The language driver bytes of dBase and FoxPro, as their documentation
// lists them. The first byte given for a code page is the one new tables get.
constexpr TDBFLanguageDriver kDBFLanguageDrivers[] = {
    {0x01, 437},   {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x64, 852},   {0x65, 866},   {0x66, 865},
    {0x67, 861},   {0x6A, 737},   {0x6B, 857},   {0x1C, 863},   {0x24, 860},   {0x78, 950},   {0x79, 949},
    {0x7A, 936},   {0x7B, 932},   {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256},  {0x96, 10007}, {0x97, 10029},
    {0xC8, 1250},  {0xC9, 1251},  {0xCA, 1254},  {0xCB, 1253},  {0xCC, 1257},
    // Language variants of the same code pages.
    {0x08, 865},   {0x09, 437},   {0x0A, 850},   {0x0B, 437},   {0x0D, 437},   {0x0E, 850},   {0x0F, 437},
    {0x10, 850},   {0x11, 437},   {0x12, 850},   {0x13, 932},   {0x14, 850},   {0x15, 437},   {0x16, 850},
    {0x17, 865},   {0x18, 437},   {0x19, 437},   {0x1A, 850},   {0x1B, 437},   {0x1D, 850},   {0x1F, 852},
    {0x22, 852},   {0x23, 852},   {0x25, 850},   {0x26, 866},   {0x37, 850},   {0x40, 852},   {0x4D, 936},
    {0x4E, 949},   {0x4F, 950},   {0x50, 874},   {0x57, 1252},  {0x58, 1252},  {0x59, 1252},
};

}  // namespace

void ReadDBFRecords(const fs::path& file, const TDBFHeader& header,
                    const std::function<void(uint32_t record, std::string_view bytes)>& each) {
  const std::string shown = PathForMessage(file);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EVELError(Fmt("Cannot open file \"%s\".", shown));
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  const uintmax_t needed = header.HeaderSize + static_cast<uintmax_t>(header.RecordCount) * header.RecordSize;
  if (ec || header.RecordSize == 0 || size < needed)
    throw EVELError(Fmt("The records of table file \"%s\" do not fit the file.", shown));
  in.seekg(header.HeaderSize);
  // Read in runs of records: a big table is never held whole.
  constexpr uint32_t kRun = 512;
  std::string run;
  for (uint32_t first = 0; first < header.RecordCount; first += kRun) {
    const uint32_t count = std::min(kRun, header.RecordCount - first);
    run.resize(static_cast<std::size_t>(count) * header.RecordSize);
    in.read(run.data(), static_cast<std::streamsize>(run.size()));
    if (static_cast<std::size_t>(in.gcount()) != run.size()) throw EVELError(Fmt("Cannot read file \"%s\".", shown));
    for (uint32_t i = 0; i < count; ++i)
      each(first + i + 1, std::string_view(run).substr(static_cast<std::size_t>(i) * header.RecordSize, header.RecordSize));
  }
}

int DBFCodePageOfLanguageDriver(uint8_t languageDriver) {
  for (const TDBFLanguageDriver& entry : kDBFLanguageDrivers)
    if (entry.Id == languageDriver) return TFileCodePage::IsSupported(entry.CodePage) ? entry.CodePage : 0;
  return 0;
}

uint8_t DBFLanguageDriverOfCodePage(int codePage) {
  for (const TDBFLanguageDriver& entry : kDBFLanguageDrivers)
    if (entry.CodePage == codePage) return entry.Id;
  throw EVELError(Fmt("Code page %d has no language driver an xBase table can name.", codePage));
}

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
  // dBASE 7 puts a language driver name before its field descriptors and
  // gives each descriptor 48 bytes, a name of up to 32 of them.
  const bool level7 = header.IsDBase7();
  const std::size_t descriptorsAt = level7 ? kLevel7DescriptorsAt : kDescriptorSize;
  const std::size_t descriptorSize = level7 ? kLevel7DescriptorSize : kDescriptorSize;
  const std::size_t nameBytes = level7 ? kLevel7NameBytes : 11;
  const std::size_t typeAt = level7 ? 32 : 11;
  header.RecordCount = GetLE32(head, 4);
  header.HeaderSize = static_cast<uint16_t>(GetLE16(head, 8));
  header.RecordSize = static_cast<uint16_t>(GetLE16(head, 10));
  header.LanguageDriver = static_cast<uint8_t>(head[kLanguageDriverAt]);
  header.TableFlags = static_cast<uint8_t>(head[28]);
  if (const int codePage = DBFCodePageOfLanguageDriver(header.LanguageDriver); codePage != 0)
    header.CodePage = TFileCodePage(codePage);
  const std::string misfit = Fmt("The header of table file \"%s\" does not fit the file.", shown);
  if (header.HeaderSize < descriptorsAt + 1 || header.HeaderSize > fileSize || header.RecordSize < 1)
    throw EVELError(misfit);
  if (static_cast<uintmax_t>(header.HeaderSize) + static_cast<uintmax_t>(header.RecordCount) * header.RecordSize >
      fileSize)
    throw EVELError(misfit);
  const std::string bytes = ReadFileHead(file, header.HeaderSize);
  if (bytes.size() != header.HeaderSize) throw EVELError(misfit);
  std::size_t at = descriptorsAt;
  unsigned widths = 1;  // the deletion flag
  for (; at + descriptorSize <= bytes.size() && static_cast<uint8_t>(bytes[at]) != kHeaderEnd; at += descriptorSize) {
    TDBFField field;
    const std::size_t nameEnd = bytes.find('\0', at);
    field.Name = header.CodePage.ToText(bytes.substr(at, std::min<std::size_t>(nameEnd - at, nameBytes)));
    field.Type = static_cast<char>(std::toupper(static_cast<unsigned char>(bytes[at + typeAt])));
    field.Width = static_cast<uint8_t>(bytes[at + (level7 ? 33 : 16)]);
    field.Decimals = static_cast<uint8_t>(bytes[at + (level7 ? 34 : 17)]);
    // Character fields wider than 255 keep the high byte of the width where
    // other fields keep their decimals.
    if (field.Type == 'C' && !level7) {
      field.Width += field.Decimals * 256;
      field.Decimals = 0;
    }
    widths += static_cast<unsigned>(field.Width);
    header.Fields.push_back(std::move(field));
  }
  if (at + descriptorSize > bytes.size() && (at >= bytes.size() || static_cast<uint8_t>(bytes[at]) != kHeaderEnd))
    throw EVELError(misfit);
  if (header.Fields.empty() || widths != header.RecordSize) throw EVELError(misfit);
  return header;
}

TFieldType DBFFieldType(char letter, bool visualFoxPro) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'C': return TFieldType::ftString;
    case 'N':
    case 'I': return TFieldType::ftInteger;
    case '+': return TFieldType::ftAutoInc;
    case 'F':
    case 'O': return TFieldType::ftFloat;
    case 'Y': return TFieldType::ftCurrency;
    case 'D': return TFieldType::ftDate;
    case 'T':
    case '@': return TFieldType::ftDateTime;
    case 'L': return TFieldType::ftBoolean;
    case 'B': return visualFoxPro ? TFieldType::ftFloat : TFieldType::ftMemo;
    // Visual FoxPro's blob keeps its bytes in the memo file, as a general field does.
    case 'W': return visualFoxPro ? TFieldType::ftMemo : TFieldType::ftString;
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

void CreateDBFTable(const fs::path& file, const std::vector<TDBFField>& fields, uint8_t languageDriver) {
  const std::string shown = PathForMessage(file);
  const int codePageNumber = languageDriver == 0 ? 1252 : DBFCodePageOfLanguageDriver(languageDriver);
  if (codePageNumber == 0)
    throw EVELError(Fmt("Language driver %d names no code page a table file can be written in.", languageDriver));
  const TFileCodePage codePage(codePageNumber);
  std::vector<std::string> names;
  for (const TDBFField& field : fields) {
    const std::string object = Fmt("Field \"%s\"", field.Name);
    names.push_back(codePage.ToBytes(codePage.FittingHead(field.Name, kFieldNameBytes, object), object));
  }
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
  bytes[kLanguageDriverAt] = static_cast<char>(languageDriver);
  SetLE32(bytes, 4, 0);
  SetLE16(bytes, 8, static_cast<uint32_t>(kDescriptorSize * (fields.size() + 1) + 1));
  unsigned recordSize = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TDBFField& field = fields[i];
    const std::size_t at = kDescriptorSize * (i + 1);
    const std::string& name = names[i];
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
