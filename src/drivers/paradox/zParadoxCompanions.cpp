#include "drivers/paradox/zParadoxCompanions.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "drivers/paradox/zParadoxFile.h"
#include "drivers/xbase/zFileCodePage.h"
#include "utils/zByteOrder.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

// The validity file: a byte of changes, the version, the number of checks;
// at 0x09 the offset of the list of the table's fields, at 0x0D that of the
// referential-integrity links (0: none); the checks from 0x35.
constexpr std::size_t kValChecksStart = 0x35;
constexpr uint8_t kOldestValVersion = 0x09;
// A check: the field's place in the list, the picture's length, the
// required flag, the look-up's options, then four words saying whether a
// look-up, minimum, maximum, default and picture follow, in that order.
constexpr std::size_t kCheckFixed = 0x1C;
constexpr std::size_t kLookupNameBytes = 0x1A;
// A link in which the table is the dependent side: its name, the master's
// file, the update rule, and both sides' field numbers (sixteen at most).
constexpr std::size_t kLinkBytes = 0x1E0;
constexpr std::size_t kLinkNameBytes = 0x40;
constexpr std::size_t kLinkMasterAt = 0xD4, kLinkMasterBytes = 0x72;
constexpr std::size_t kLinkCountAt = 0x19E, kLinkFieldsAt = 0x1A0, kLinkMasterFieldsAt = 0x1C0;
constexpr int kMaxLinkFields = 16;
constexpr std::size_t kOriginalNameBytes = 0x4F;
// A secondary index's options byte: descending and unique.
constexpr std::size_t kIndexOptionsAt = 0x55;
constexpr uint8_t kIndexDescending = 0x10, kIndexUnique = 0x20;
constexpr uint16_t kDescendingField = 0x8000;
constexpr uint64_t kMaxValFileBytes = uint64_t{16} << 20;

class TReader {
public:
  TReader(std::string_view bytes, std::string misfit) : bytes_(bytes), misfit_(std::move(misfit)) {}
  std::string_view Take(std::size_t at, std::size_t count) const {
    if (at > bytes_.size() || count > bytes_.size() - at) throw EVELError(misfit_);
    return bytes_.substr(at, count);
  }
  uint8_t Byte(std::size_t at) const { return static_cast<uint8_t>(Take(at, 1)[0]); }
  uint16_t Word(std::size_t at) const { return GetLE16(Take(at, 2), 0); }
  uint32_t Long(std::size_t at) const { return GetLE32(Take(at, 4), 0); }
  // A text ended by a zero byte within count bytes (or by their end).
  std::string_view Text(std::size_t at, std::size_t count) const {
    const std::string_view field = Take(at, count);
    return field.substr(0, field.find('\0'));
  }
  // A text ended by a zero byte, which must come before limit.
  std::string_view TextTo(std::size_t& at, std::size_t limit) const {
    const std::size_t end = bytes_.find('\0', at);
    if (at > bytes_.size() || end == std::string_view::npos || end >= limit) throw EVELError(misfit_);
    const std::string_view text = bytes_.substr(at, end - at);
    at = end + 1;
    return text;
  }
  [[noreturn]] void Misfit() const { throw EVELError(misfit_); }

private:
  std::string_view bytes_;
  std::string misfit_;
};

TFileCodePage CodePageOf(int number) {
  return TFileCodePage::IsSupported(number) ? TFileCodePage(number) : TFileCodePage();
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// The numbers of the data area are stored high byte first with the sign bit
// flipped, so that their bytes sort as the numbers do.
uint64_t BigEndian(std::string_view raw) {
  uint64_t value = 0;
  for (const char c : raw) value = (value << 8) | static_cast<uint8_t>(c);
  return value;
}

double StoredDouble(std::string_view raw) {
  uint64_t bits = BigEndian(raw);
  bits = (bits & (uint64_t{1} << 63)) != 0 ? bits ^ (uint64_t{1} << 63) : ~bits;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string NumberText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string Printed(const char* format, long long a, long long b, long long c) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

// A day number of the format (1 is 1 January of the year 1) as a date of the
// Gregorian calendar, written as an SQL literal's text.
std::string DayText(int64_t day) {
  // Days from 1970-01-01, then the civil date of that count.
  int64_t z = day - 1 - 719162 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return Printed("%04lld-%02lld-%02lld", y, m, d);
}

std::string TimeText(int64_t milliseconds) {
  const int64_t seconds = milliseconds / 1000, rest = milliseconds % 1000;
  std::string text = Printed("%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  if (rest != 0) text += Printed(".%03lld", rest, 0, 0);
  return text;
}

// A value of a check as an SQL literal; empty for a blank value. unread is
// set for a type whose values are not read here.
std::string ValueText(const TParadoxField& field, std::string_view raw, const TFileCodePage& codePage, bool& unread) {
  if (raw.find_first_not_of('\0') == std::string_view::npos) return {};
  switch (field.Code) {
    case TParadoxFieldCode::Alpha: return Quoted(codePage.ToText(raw.substr(0, raw.find('\0'))));
    case TParadoxFieldCode::Short:
      return std::to_string(static_cast<int16_t>(static_cast<uint16_t>(BigEndian(raw) ^ 0x8000u)));
    case TParadoxFieldCode::Long:
    case TParadoxFieldCode::AutoInc:
      return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(BigEndian(raw) ^ 0x80000000u)));
    case TParadoxFieldCode::Date:
      return Quoted(DayText(static_cast<int32_t>(static_cast<uint32_t>(BigEndian(raw) ^ 0x80000000u))));
    case TParadoxFieldCode::Time:
      return Quoted(TimeText(static_cast<int32_t>(static_cast<uint32_t>(BigEndian(raw) ^ 0x80000000u))));
    case TParadoxFieldCode::Number:
    case TParadoxFieldCode::Currency: return NumberText(StoredDouble(raw));
    case TParadoxFieldCode::Timestamp: {
      const double milliseconds = StoredDouble(raw);
      if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 1e15) {
        unread = true;
        return {};
      }
      const auto whole = static_cast<int64_t>(std::floor(milliseconds));
      const int64_t day = whole / 86400000;
      return Quoted(DayText(day) + " " + TimeText(whole % 86400000));
    }
    case TParadoxFieldCode::Logical: {
      const auto value = static_cast<uint8_t>(raw[0]);
      if (value == 0x80) return "FALSE";
      if (value == 0x81) return "TRUE";
      unread = true;
      return {};
    }
    default: unread = true; return {};
  }
}

}  // namespace

TParadoxValFile ParseParadoxValFile(std::string_view bytes, const std::string& shown, int codePageNumber) {
  const TReader in(bytes, Fmt("The validity file \"%s\" is damaged: a size or place it gives does not fit the file.", shown));
  if (bytes.size() < kValChecksStart) in.Misfit();
  if (in.Byte(1) < kOldestValVersion)
    throw EVELError(Fmt("The validity file \"%s\" is of an older kind that is not read.", shown));
  const TFileCodePage codePage = CodePageOf(codePageNumber);
  const int checkCount = in.Byte(2);
  const std::size_t fieldsAt = in.Long(0x09), linksAt = in.Long(0x0D);

  // The table's fields as the file knows them: their numbers, types and
  // sizes, in the order the checks refer to them.
  const int fieldCount = in.Word(fieldsAt);
  if (fieldCount < 1 || fieldCount > 255) in.Misfit();
  std::vector<TParadoxField> fields(static_cast<std::size_t>(fieldCount));
  std::vector<int> numbers(static_cast<std::size_t>(fieldCount));
  for (int i = 0; i < fieldCount; ++i) {
    const int number = in.Word(fieldsAt + 6 + 2 * static_cast<std::size_t>(i));
    if (number < 1 || number > fieldCount) in.Misfit();
    const std::size_t typeAt = fieldsAt + 6 + 2 * static_cast<std::size_t>(fieldCount) + 2 * static_cast<std::size_t>(i);
    TParadoxField& field = fields[static_cast<std::size_t>(number - 1)];
    field.Code = static_cast<TParadoxFieldCode>(in.Byte(typeAt));
    field.Size = in.Byte(typeAt + 1);
    numbers[static_cast<std::size_t>(i)] = number;
  }
  std::size_t namesAt = fieldsAt + 6 + 4 * static_cast<std::size_t>(fieldCount) + kOriginalNameBytes;
  for (int i = 0; i < fieldCount; ++i)
    fields[static_cast<std::size_t>(numbers[static_cast<std::size_t>(i)] - 1)].Name =
        codePage.ToText(in.TextTo(namesAt, bytes.size()));

  TParadoxValFile result;
  std::size_t at = kValChecksStart;
  for (int i = 0; i < checkCount; ++i) {
    const std::size_t start = at;
    const int place = in.Byte(start);
    if (place >= fieldCount) in.Misfit();
    const TParadoxField& field = fields[static_cast<std::size_t>(place)];
    TParadoxValCheck check;
    check.FieldNumber = place + 1;
    const int pictureBytes = in.Byte(start + 1);
    check.Required = in.Byte(start + 2) != 0;
    const bool hasLookup = in.Long(start + 4) != 0;
    const bool hasMinimum = in.Long(start + 0x0C) != 0, hasMaximum = in.Long(start + 0x10) != 0;
    const bool hasDefault = in.Long(start + 0x14) != 0, hasPicture = in.Long(start + 0x18) != 0;
    at = start + kCheckFixed;
    if (hasLookup) {
      check.LookupTable = codePage.ToText(in.Text(at, kLookupNameBytes));
      at += kLookupNameBytes;
    }
    const std::size_t valueBytes = static_cast<std::size_t>(field.RecordBytes());
    bool unread = false;
    for (auto [present, value] : {std::pair{hasMinimum, &check.MinimumValue}, std::pair{hasMaximum, &check.MaximumValue},
                                  std::pair{hasDefault, &check.DefaultValue}}) {
      if (!present) continue;
      *value = ValueText(field, in.Take(at, valueBytes), codePage, unread);
      at += valueBytes;
    }
    if (unread) check.Unread = "its minimum, maximum or default value";
    if (hasPicture && pictureBytes > 0) {
      check.Picture = codePage.ToText(in.Text(at, static_cast<std::size_t>(pictureBytes)));
      at += static_cast<std::size_t>(pictureBytes);
    }
    result.Checks.push_back(std::move(check));
  }

  if (linksAt != 0) {
    const int linkCount = in.Word(linksAt);
    for (int i = 0; i < linkCount; ++i) {
      const std::size_t start = linksAt + 2 + static_cast<std::size_t>(i) * kLinkBytes;
      in.Take(start, kLinkBytes);
      TParadoxRefIntDesc link;
      link.Name = codePage.ToText(in.Text(start, kLinkNameBytes));
      link.OtherTableFile = codePage.ToText(in.Text(start + kLinkMasterAt, kLinkMasterBytes));
      const int count = in.Word(start + kLinkCountAt);
      if (count < 1 || count > kMaxLinkFields || link.OtherTableFile.empty()) in.Misfit();
      for (int k = 0; k < count; ++k) {
        link.Fields.push_back(in.Word(start + kLinkFieldsAt + 2 * static_cast<std::size_t>(k)));
        link.OtherFields.push_back(in.Word(start + kLinkMasterFieldsAt + 2 * static_cast<std::size_t>(k)));
      }
      result.Links.push_back(std::move(link));
    }
  }
  return result;
}

TParadoxValFile ReadParadoxValFile(const fs::path& file, int codePage) {
  const std::string shown = PathForMessage(file);
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) throw EVELError(Fmt("Cannot open file \"%s\".", shown));
  if (size > kMaxValFileBytes)
    throw EVELError(Fmt("The validity file \"%s\" is damaged: it is larger than any validity file.", shown));
  return ParseParadoxValFile(ReadFileBytes(file, kMaxValFileBytes), shown, codePage);
}

TParadoxIndexDesc ParseParadoxSecondaryIndex(std::string_view bytes, uint64_t fileSize, const std::string& shown,
                                             const std::vector<std::string>& tableFields, int tableKeyFields) {
  const std::string misfit = Fmt("The secondary index \"%s\" is damaged or does not fit its table.", shown);
  TParadoxHeader header;
  try {
    header = ParseParadoxHeader(bytes, fileSize, shown);
  } catch (const EVELError&) {
    throw EVELError(misfit);
  }
  // Secondary index files, single-field or named, incremental or not.
  if (header.FileType != 3 && header.FileType != 5 && header.FileType != 6 && header.FileType != 8)
    throw EVELError(Fmt("File \"%s\" is no Paradox secondary index.", shown));
  const TReader in(bytes.substr(0, header.HeaderSize), misfit);
  const std::size_t fieldCount = header.Fields.size();
  std::size_t at = header.NamesEnd;
  std::vector<uint16_t> numbers;
  for (std::size_t i = 0; i < fieldCount; ++i, at += 2) numbers.push_back(in.Word(at));
  in.TextTo(at, header.HeaderSize);  // the sort order's name
  std::string name;
  if (at < header.HeaderSize) name = std::string(in.Text(at, header.HeaderSize - at));

  // The index's fields come first, then the table's key fields (or, in a
  // table without a key, the record's number and block) and the block of
  // the index record; the first numbers are the table's field numbers.
  const int behind = tableKeyFields > 0 ? tableKeyFields : 2;
  const int count = static_cast<int>(header.KeyFieldCount) - behind;
  if (count < 1 || count > static_cast<int>(fieldCount)) in.Misfit();
  TParadoxIndexDesc index;
  index.Unique = (in.Byte(kIndexOptionsAt) & kIndexUnique) != 0;
  index.Descending = (in.Byte(kIndexOptionsAt) & kIndexDescending) != 0;
  for (int i = 0; i < count; ++i) {
    const uint16_t entry = numbers[static_cast<std::size_t>(i)];
    const int number = entry & ~kDescendingField;
    if ((entry & kDescendingField) != 0) index.Descending = true;
    if (number < 1 || number > static_cast<int>(tableFields.size()) ||
        !SameText(tableFields[static_cast<std::size_t>(number - 1)], header.Fields[static_cast<std::size_t>(i)].Name))
      in.Misfit();
    index.KeyFields.push_back(number);
  }
  const TFileCodePage codePage = CodePageOf(header.CodePage);
  index.Name = name.empty() ? tableFields[static_cast<std::size_t>(index.KeyFields.front() - 1)] : codePage.ToText(name);
  return index;
}

TParadoxIndexDesc ReadParadoxSecondaryIndex(const fs::path& file, const std::vector<std::string>& tableFields,
                                            int tableKeyFields) {
  std::error_code ec;
  const uintmax_t fileSize = fs::file_size(file, ec);
  const std::string shown = PathForMessage(file);
  if (ec) throw EVELError(Fmt("Cannot open file \"%s\".", shown));
  std::string head = ReadFileHead(file, 0x78);
  if (head.size() >= 4) {
    const uint16_t headerSize = GetLE16(head, 0x02);
    if (headerSize > head.size() && headerSize <= fileSize) head = ReadFileHead(file, headerSize);
  }
  return ParseParadoxSecondaryIndex(head, fileSize, shown, tableFields, tableKeyFields);
}

std::vector<fs::path> ParadoxSecondaryIndexFiles(const fs::path& tableFile) {
  const std::string stem = ExtractFileNameWithoutExt(PathForMessage(tableFile.filename()));
  std::vector<fs::path> found;
  FindFiles(tableFile.parent_path(), stem + ".X??", found);
  std::vector<fs::path> indexes;
  for (const fs::path& file : found) {
    // ".X" and two hex digits (the field's number), or ".XG" and a digit.
    const std::string extension = PathForMessage(file.extension());
    if (extension.size() == 4 && std::isxdigit(static_cast<unsigned char>(extension[3])) &&
        (std::isxdigit(static_cast<unsigned char>(extension[2])) || extension[2] == 'G' || extension[2] == 'g') &&
        fs::is_regular_file(file))
      indexes.push_back(file);
  }
  return indexes;
}
