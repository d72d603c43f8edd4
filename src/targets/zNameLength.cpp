#include "targets/zNameLength.h"

#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"

namespace {

// A character beyond the Basic Multilingual Plane is a surrogate pair.
std::size_t Utf16UnitsOf(char32_t cp) { return cp >= 0x10000 && cp <= 0x10FFFF ? 2 : 1; }

}  // namespace

std::string_view NameLengthUnitName(TNameLengthUnit unit) {
  switch (unit) {
    case TNameLengthUnit::Bytes: return "bytes";
    case TNameLengthUnit::Utf16Units: return "utf-16";
    case TNameLengthUnit::Characters: break;
  }
  return "characters";
}

TNameLengthUnit NameLengthUnitFromName(std::string_view name) {
  for (TNameLengthUnit unit : {TNameLengthUnit::Bytes, TNameLengthUnit::Utf16Units})
    if (SameText(name, NameLengthUnitName(unit))) return unit;
  return TNameLengthUnit::Characters;
}

std::string_view NameLengthUnitCaption(TNameLengthUnit unit) {
  switch (unit) {
    case TNameLengthUnit::Bytes: return "bytes";
    case TNameLengthUnit::Utf16Units: return "UTF-16 code units";
    case TNameLengthUnit::Characters: break;
  }
  return {};
}

std::size_t NameLength(std::string_view name, TNameLengthUnit unit) {
  switch (unit) {
    case TNameLengthUnit::Bytes: return name.size();
    case TNameLengthUnit::Characters: return Utf8Length(name);
    case TNameLengthUnit::Utf16Units: break;
  }
  std::size_t units = 0;
  for (std::size_t i = 0; i < name.size();) {
    char32_t cp;
    i += NextChar(name, i, cp);
    units += Utf16UnitsOf(cp);
  }
  return units;
}

std::string_view NameHead(std::string_view name, std::size_t maxLength, TNameLengthUnit unit) {
  switch (unit) {
    case TNameLengthUnit::Bytes: return Utf8HeadBytes(name, maxLength);
    case TNameLengthUnit::Characters: return Utf8HeadChars(name, maxLength);
    case TNameLengthUnit::Utf16Units: break;
  }
  std::size_t i = 0, units = 0;
  while (i < name.size()) {
    char32_t cp;
    const std::size_t length = NextChar(name, i, cp);
    if (units + Utf16UnitsOf(cp) > maxLength) break;
    units += Utf16UnitsOf(cp);
    i += length;
  }
  return name.substr(0, i);
}

std::string FirstFreeNumberedName(std::string_view name, int32_t maxLength, TNameLengthUnit unit,
                                  const std::function<bool(const std::string&)>& take) {
  for (int n = 2;; ++n) {
    const std::string suffix = "_" + std::to_string(n);
    std::string_view head = name;
    if (maxLength > 0) {
      const std::size_t room = static_cast<std::size_t>(maxLength);
      const std::size_t suffixLength = NameLength(suffix, unit);
      head = NameHead(name, room > suffixLength ? room - suffixLength : 0, unit);
    }
    std::string candidate = std::string(head) + suffix;
    if (take(candidate)) return candidate;
  }
}

std::string ServerObjectName(std::string_view table, std::string_view column, std::string_view label) {
  const std::size_t overhead = label.size() + 1 + (column.empty() ? 0 : 1);
  const std::size_t available = 63 - overhead;
  std::size_t tableBytes = table.size(), columnBytes = column.size();
  while (tableBytes + columnBytes > available) {
    if (tableBytes > columnBytes)
      --tableBytes;
    else
      --columnBytes;
  }
  auto clipped = [](std::string_view name, std::size_t bytes) {
    while (bytes > 0 && bytes < name.size() && (static_cast<unsigned char>(name[bytes]) & 0xC0) == 0x80) --bytes;
    return std::string(name.substr(0, bytes));
  };
  std::string name = clipped(table, tableBytes);
  if (!column.empty()) name += "_" + clipped(column, columnBytes);
  return name + "_" + std::string(label);
}

std::string FreeServerObjectName(std::string_view table, std::string_view column, std::string_view label,
                                 const std::function<bool(const std::string&)>& taken) {
  std::string name = ServerObjectName(table, column, label);
  for (int pass = 1; taken(name); ++pass) name = ServerObjectName(table, column, std::string(label) + std::to_string(pass));
  return name;
}

std::string SerialSequenceName(std::string_view table, std::string_view column) {
  return ServerObjectName(table, column, "seq");
}
