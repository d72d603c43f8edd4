#include "drivers/xbase/zXBaseIndexFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <set>
#include <tuple>
#include <utility>

#include "drivers/xbase/zXBaseBytes.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

// dBase III and Clipper keep one key per file, dBase IV and FoxPro many tags.
constexpr std::size_t kNdxHeaderSize = 512;
constexpr std::size_t kNtxPageSize = 1024;
constexpr std::size_t kMdxPageSize = 512;
constexpr std::size_t kMdxTagTable = 544;     // the first tag entry
constexpr std::size_t kMdxHeaderSize = 2048;  // file header and tag table
constexpr int kMdxMaxTags = 47;
constexpr std::size_t kCdxHeaderSize = 1024;
constexpr std::size_t kCdxNodeSize = 512;
constexpr std::size_t kCdxLeafData = 24;     // where a leaf's key entries start
constexpr std::size_t kCdxTagNameWidth = 10;  // the keys of the tag directory
constexpr uint32_t kCdxNone = 0xFFFFFFFF;
constexpr uint8_t kCdxCompact = 0x20, kCdxCompound = 0x40, kCdxStructure = 0x80, kCdxUnique = 0x01;
constexpr uint16_t kCdxLeaf = 0x02, kCdxRoot = 0x01;

// The text at the offset up to its NUL, at most width bytes, blanks cut
// from its end; an offset past the bytes reads as empty.
std::string FieldText(const std::string& bytes, std::size_t at, std::size_t width) {
  if (at >= bytes.size()) return {};
  const std::string_view field = std::string_view(bytes).substr(at, std::min(width, bytes.size() - at));
  const std::string_view text = field.substr(0, field.find('\0'));
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

// An index file, or the bytes of one about to be written. The import reads
// only the headers it needs: the index of a big table is far larger.
class TIndexSource {
public:
  explicit TIndexSource(const fs::path& file) : Shown(PathForMessage(file)), in_(file, std::ios::binary) {
    std::error_code ec;
    size_ = fs::file_size(file, ec);
    if (!in_ || ec) throw EVELError(Fmt("Cannot open file \"%s\".", Shown));
  }
  TIndexSource(const std::string& bytes, std::string shown)
      : Shown(std::move(shown)), memory_(&bytes), size_(bytes.size()) {}

  const std::string Shown;
  uint64_t Size() const { return size_; }
  // count bytes from the offset; the file ending before raises.
  std::string Read(uint64_t at, std::size_t count) {
    if (at > size_ || count > size_ - at) Misfit();
    if (memory_ != nullptr) return memory_->substr(static_cast<std::size_t>(at), count);
    std::string bytes(count, '\0');
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(bytes.data(), static_cast<std::streamsize>(count));
    if (static_cast<std::size_t>(in_.gcount()) != count)
      throw EVELError(Fmt("Cannot read file \"%s\".", Shown));
    return bytes;
  }
  [[noreturn]] void Misfit() const {
    throw EVELError(Fmt("The header of index file \"%s\" does not fit the file.", Shown));
  }
  [[noreturn]] void NotOfKind(std::string_view kind) const {
    throw EVELError(Fmt("File \"%s\" is no %s index.", Shown, kind));
  }

private:
  std::ifstream in_;
  const std::string* memory_ = nullptr;
  uint64_t size_ = 0;
};

std::string Stem(const fs::path& file) { return ExtractFileNameWithoutExt(PathForMessage(file.filename())); }

// ---- keys

enum class TIndexKind { Ndx, Ntx, Mdx, Cdx, Other };

// One key of a tree and the record (from 1) or, in a tag directory, the
// offset it points at.
struct TKeyEntry {
  std::string Key;  // the file's bytes of the key, at the key length
  uint32_t Record = 0;
};

// FoxPro keeps numbers and dates as big-endian doubles with the sign bit
// turned (positive) or every bit turned (negative), so that their bytes
// order as the values do.
std::string OrderedDouble(double value) {
  if (value == 0) value = 0;  // -0 keys like 0
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  std::string bytes(8, '\0');
  for (int i = 7; i >= 0; --i, bits >>= 8) bytes[static_cast<std::size_t>(i)] = static_cast<char>(bits & 0xFF);
  return bytes;
}

double FromOrderedDouble(std::string_view bytes) {
  uint64_t bits = 0;
  for (std::size_t i = 0; i < 8 && i < bytes.size(); ++i) bits = (bits << 8) | static_cast<uint8_t>(bytes[i]);
  bits = (bits >> 63) != 0 ? bits & ~(uint64_t{1} << 63) : ~bits;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string LittleEndianDouble(double value) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}

double FromLittleEndianDouble(std::string_view bytes) {
  double value = 0;
  if (bytes.size() >= 8) std::memcpy(&value, bytes.data(), 8);
  return value;
}

// Clipper keeps a number as its text at the field's width with leading
// zeros; a negative one turns each digit d into the byte 0x2C - d, so that
// every negative key orders before the positive ones and larger magnitudes
// before smaller.
std::string NtxNumber(double value, int width, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%0*.*f", width, decimals, std::fabs(value));
  std::string key(text);
  if (static_cast<int>(key.size()) > width) key = std::string(static_cast<std::size_t>(width), '9');
  if (value < 0)
    for (char& c : key)
      if (c >= '0' && c <= '9') c = static_cast<char>(0x5C - c);
  return key;
}

double FromNtxNumber(std::string key) {
  bool negative = false;
  for (char& c : key)
    if (c >= 0x22 && c <= 0x2C) {
      c = static_cast<char>(0x5C - c);
      negative = true;
    }
  const double value = std::strtod(key.c_str(), nullptr);
  return negative ? -value : value;
}

// dBase IV keeps a number in 12 bytes: 0x34 plus the power of ten of its
// first significant digit, then the count of significant digits times 4
// with bit 7 for a negative number, then those digits, two to a byte.
std::string MdxNumber(double value, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 15), std::fabs(value));
  const std::string whole(text);
  const std::size_t point = whole.find('.');
  std::string integral = whole.substr(0, point);
  std::string digits = integral + (point == std::string::npos ? std::string() : whole.substr(point + 1));
  int exponent = static_cast<int>(integral.size());
  while (!digits.empty() && digits[0] == '0') {
    digits.erase(0, 1);
    --exponent;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  std::string key(12, '\0');
  if (digits.empty()) {
    key[0] = 0x34;
    return key;
  }
  digits.resize(std::min<std::size_t>(digits.size(), 20));
  key[0] = static_cast<char>(0x34 + exponent);
  key[1] = static_cast<char>((digits.size() << 2) | (value < 0 ? 0x80 : 0));
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int nibble = digits[i] - '0';
    key[2 + i / 2] = static_cast<char>(key[2 + i / 2] | (i % 2 == 0 ? nibble << 4 : nibble));
  }
  return key;
}

double FromMdxNumber(std::string_view key) {
  if (key.size() < 12) return 0;
  const int exponent = static_cast<uint8_t>(key[0]) - 0x34;
  const std::size_t count = std::min<std::size_t>((static_cast<uint8_t>(key[1]) >> 2) & 0x1F, 20);
  std::string text = "0.";
  for (std::size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<uint8_t>(key[2 + i / 2]);
    text += static_cast<char>('0' + (i % 2 == 0 ? byte >> 4 : byte & 0x0F));
  }
  const double value = std::strtod((text + "e" + std::to_string(exponent)).c_str(), nullptr);
  return (static_cast<uint8_t>(key[1]) & 0x80) != 0 ? -value : value;
}

// The bytes of the row's key in the file of the kind; keyLength is the
// tag's, Decimals those of a numeric key.
std::string EncodedKey(TIndexKind kind, const TXBaseIndexKey& key, int keyLength, const TXBaseKeyValue& row) {
  if (key.Type == 'C' || (key.Type == 'D' && kind == TIndexKind::Ntx)) {
    std::string text = row.Text.substr(0, static_cast<std::size_t>(keyLength));
    text.resize(static_cast<std::size_t>(keyLength), ' ');
    return text;
  }
  if (kind == TIndexKind::Ntx) return NtxNumber(row.Number, keyLength, key.Decimals);
  if (kind == TIndexKind::Mdx) return key.Type == 'N' ? MdxNumber(row.Number, key.Decimals) : LittleEndianDouble(row.Number);
  return OrderedDouble(row.Number);
}

TXBaseKeyValue DecodedKey(TIndexKind kind, char type, const TKeyEntry& entry) {
  TXBaseKeyValue value;
  value.Record = entry.Record;
  if (type == 'C') {
    value.Text = entry.Key;
    return value;
  }
  if (kind == TIndexKind::Ntx) {
    if (type == 'D') {
      value.Text = entry.Key;
      value.Number = std::max(0.0, XBaseJulianDay(entry.Key));
    } else {
      value.Number = FromNtxNumber(entry.Key);
    }
    return value;
  }
  if (kind == TIndexKind::Mdx)
    value.Number = type == 'N' ? FromMdxNumber(entry.Key) : FromLittleEndianDouble(entry.Key);
  else
    value.Number = FromOrderedDouble(entry.Key);
  if (type == 'D') value.Text = XBaseDateText(value.Number);
  return value;
}

// The rows' keys in the tag's order (equal keys by record), a unique tag
// keeping the first record of each key only, as the xBase tools do.
std::vector<TKeyEntry> OrderedKeys(TIndexKind kind, const TXBaseIndexTag& tag, const TXBaseIndexKey& key,
                                   int keyLength, const std::vector<TXBaseKeyValue>& rows) {
  struct TItem {
    std::string Key;
    double Number;
    uint32_t Record;
  };
  std::vector<TItem> items;
  items.reserve(rows.size());
  for (const TXBaseKeyValue& row : rows) items.push_back({EncodedKey(kind, key, keyLength, row), row.Number, row.Record});
  const bool byBytes = key.Type == 'C';
  const auto compare = [&](const TItem& a, const TItem& b) {
    int order = byBytes ? a.Key.compare(b.Key) : (a.Number < b.Number ? -1 : b.Number < a.Number ? 1 : 0);
    if (order == 0 && !byBytes) order = a.Key.compare(b.Key);
    return tag.Descending ? -order : order;
  };
  std::stable_sort(items.begin(), items.end(), [&](const TItem& a, const TItem& b) {
    const int order = compare(a, b);
    return order != 0 ? order < 0 : a.Record < b.Record;
  });
  std::vector<TKeyEntry> entries;
  entries.reserve(items.size());
  for (TItem& item : items) {
    if (tag.Unique && !entries.empty() && entries.back().Key == item.Key) continue;
    entries.push_back({std::move(item.Key), item.Record});
  }
  return entries;
}

// Sizes of a group of n items split into the fewest groups of at most max,
// as even as they come.
std::vector<std::size_t> EvenGroups(std::size_t n, std::size_t groups) {
  std::vector<std::size_t> sizes(groups, n / groups);
  for (std::size_t i = 0; i < n % groups; ++i) ++sizes[i];
  return sizes;
}

std::size_t AppendBlock(std::string& bytes, std::size_t size) {
  const std::size_t at = bytes.size();
  bytes.resize(at + size, '\0');
  return at;
}

// ---- dBase III

std::vector<TXBaseIndexTag> ReadNdx(TIndexSource& f, const fs::path& file, const TFileCodePage& codePage) {
  if (f.Size() < kNdxHeaderSize) f.NotOfKind("dBase III");
  const std::string b = f.Read(0, kNdxHeaderSize);
  const uint32_t keyLength = GetLE16(b, 12);
  if (keyLength < 1 || keyLength > 100 || GetLE16(b, 16) > 1) f.NotOfKind("dBase III");
  TXBaseIndexTag tag{Stem(file), codePage.ToText(FieldText(b, 24, kNdxHeaderSize - 24)), b[23] != 0, false, {}};
  if (tag.Expression.empty()) f.NotOfKind("dBase III");
  return {tag};
}

// ---- Clipper

constexpr std::size_t kNtxExpression = 22, kNtxUnique = 278, kNtxDescending = 280, kNtxTagName = 538;
constexpr int kNtxMaxKey = 250;

std::vector<TXBaseIndexTag> ReadNtx(TIndexSource& f, const fs::path& file, const TFileCodePage& codePage) {
  if (f.Size() < kNtxPageSize) f.NotOfKind("Clipper");
  const std::string b = f.Read(0, kNtxPageSize);
  const uint32_t signature = GetLE16(b, 0);
  const uint32_t kind = signature & 0x07;
  if ((signature & 0x8000) != 0 || (kind != 3 && kind != 6 && kind != 7)) f.NotOfKind("Clipper");
  const uint32_t keySize = GetLE16(b, 14);
  if (keySize < 1 || keySize > 256) f.NotOfKind("Clipper");
  TXBaseIndexTag tag;
  tag.Expression = codePage.ToText(FieldText(b, kNtxExpression, 256));
  if (tag.Expression.empty()) f.NotOfKind("Clipper");
  tag.Unique = b[kNtxUnique] != 0;
  tag.Descending = b[kNtxDescending] != 0;
  // Later Clipper versions keep the tag's name; older files are named by the file.
  const std::string name = FieldText(b, kNtxTagName, 12);
  const auto printable = [](char c) { return static_cast<unsigned char>(c) > ' '; };
  if (name.empty() || !std::all_of(name.begin(), name.end(), printable))
    tag.Name = Stem(file);
  else
    tag.Name = codePage.ToText(name);
  return {tag};
}

int NtxKeySize(const TXBaseIndexTag& tag, const TXBaseIndexKey& key) {
  const int size = key.Type == 'D' ? 8 : key.Width;
  if (size > kNtxMaxKey)
    throw EVELError(Fmt("Index \"%s\" has a key of %d characters; a Clipper index holds at most %d.", tag.Name, size,
                        kNtxMaxKey));
  return size;
}

// A page: its item count, the offsets of all its item slots, then the items
// (left page, record number, key). Slot count holds only the page right of
// the last key; children is empty on a leaf.
void PutNtxPage(std::string& bytes, std::size_t at, int maxItems, int itemSize, const TKeyEntry* entries,
                std::size_t count, const uint32_t* children) {
  SetLE16(bytes, at, static_cast<uint32_t>(count));
  for (int i = 0; i <= maxItems; ++i) {
    const std::size_t offset = 2 + 2 * static_cast<std::size_t>(maxItems + 1) + static_cast<std::size_t>(i * itemSize);
    SetLE16(bytes, at + 2 + 2 * static_cast<std::size_t>(i), static_cast<uint32_t>(offset));
    if (static_cast<std::size_t>(i) > count) continue;
    SetLE32(bytes, at + offset, children != nullptr ? children[i] : 0);
    if (static_cast<std::size_t>(i) == count) continue;
    SetLE32(bytes, at + offset + 4, entries[i].Record);
    bytes.replace(at + offset + 8, entries[i].Key.size(), entries[i].Key);
  }
}

std::string NewNtx(const TXBaseIndexTag& tag, const TXBaseIndexKey& key, const TFileCodePage& codePage,
                   const std::vector<TXBaseKeyValue>& rows) {
  const int keySize = NtxKeySize(tag, key);
  const std::vector<TKeyEntry> entries = OrderedKeys(TIndexKind::Ntx, tag, key, keySize, rows);
  const std::string object = Fmt("Index \"%s\"", tag.Name);
  const std::string expression = codePage.ToBytes(tag.Expression, object);
  const std::string name = codePage.ToBytes(XBaseTagName(tag.Name, codePage), object);
  if (expression.size() > 255)
    throw EVELError(Fmt("The key of index \"%s\" is too long for a Clipper index.", tag.Name));
  const int itemSize = keySize + 8;  // left page, record number, key
  // A page holds its item count, one offset per item and the items; Clipper
  // keeps an even number of items per page and splits pages in halves.
  int maxItems = static_cast<int>((kNtxPageSize - 2) / static_cast<std::size_t>(keySize + 10)) - 1;
  maxItems -= maxItems % 2;
  std::string bytes(kNtxPageSize, '\0');
  SetLE16(bytes, 0, 6);
  SetLE16(bytes, 2, 1);
  SetLE32(bytes, 8, 0);
  SetLE16(bytes, 12, static_cast<uint32_t>(itemSize));
  SetLE16(bytes, 14, static_cast<uint32_t>(keySize));
  SetLE16(bytes, 16, static_cast<uint32_t>(key.Type == 'N' ? key.Decimals : 0));
  SetLE16(bytes, 18, static_cast<uint32_t>(maxItems));
  SetLE16(bytes, 20, static_cast<uint32_t>(maxItems / 2));
  bytes.replace(kNtxExpression, expression.size(), expression);
  bytes[kNtxUnique] = tag.Unique ? 1 : 0;
  bytes[kNtxDescending] = tag.Descending ? 1 : 0;
  bytes.replace(kNtxTagName, name.size(), name);

  // A B-tree built from the ordered keys a level at a time: each level's
  // pages hold runs of keys, and the one key between two runs goes up a
  // level with the pages beside it as its left and right.
  std::vector<TKeyEntry> level = entries;
  std::vector<uint32_t> children;  // the level's pages below, one more than its keys; none for leaves
  const auto max = static_cast<std::size_t>(maxItems);
  while (level.size() > max) {
    const std::size_t groups = (level.size() + 1 + max) / (max + 1);
    std::vector<TKeyEntry> up;
    std::vector<uint32_t> pages;
    std::size_t pos = 0;
    for (const std::size_t size : EvenGroups(level.size() - (groups - 1), groups)) {
      const std::size_t at = AppendBlock(bytes, kNtxPageSize);
      PutNtxPage(bytes, at, maxItems, itemSize, level.data() + pos, size, children.empty() ? nullptr : children.data() + pos);
      pages.push_back(static_cast<uint32_t>(at));
      pos += size;
      if (pos < level.size()) up.push_back(level[pos++]);
    }
    level = std::move(up);
    children = std::move(pages);
  }
  const std::size_t root = AppendBlock(bytes, kNtxPageSize);
  PutNtxPage(bytes, root, maxItems, itemSize, level.data(), level.size(), children.empty() ? nullptr : children.data());
  SetLE32(bytes, 4, static_cast<uint32_t>(root));
  return bytes;
}

// The keys of the tree in its order: each item's left page, then the item.
// A page is read once: a damaged file whose pages point at each other
// raises rather than walking them again.
void ReadNtxPage(TIndexSource& f, uint64_t at, std::size_t keySize, int depth, std::vector<TKeyEntry>& keys,
                 std::set<uint64_t>& seen) {
  if (depth > 32 || at < kNtxPageSize || at % kNtxPageSize != 0 || !seen.insert(at).second) f.Misfit();
  const std::string b = f.Read(at, kNtxPageSize);
  const uint32_t count = GetLE16(b, 0);
  if (2 + 2 * (static_cast<std::size_t>(count) + 1) > kNtxPageSize) f.Misfit();
  for (uint32_t i = 0; i <= count; ++i) {
    const std::size_t offset = GetLE16(b, 2 + 2 * static_cast<std::size_t>(i));
    if (offset + 8 + (i < count ? keySize : 0) > kNtxPageSize) f.Misfit();
    if (const uint32_t left = GetLE32(b, offset); left != 0) ReadNtxPage(f, left, keySize, depth + 1, keys, seen);
    if (i < count) keys.push_back({b.substr(offset + 8, keySize), GetLE32(b, offset + 4)});
  }
}

std::vector<TKeyEntry> ReadNtxKeys(TIndexSource& f) {
  if (f.Size() < kNtxPageSize) f.NotOfKind("Clipper");
  const std::string b = f.Read(0, kNtxPageSize);
  const uint32_t keySize = GetLE16(b, 14);
  if (keySize < 1 || keySize > 256) f.NotOfKind("Clipper");
  std::vector<TKeyEntry> keys;
  std::set<uint64_t> seen;
  ReadNtxPage(f, GetLE32(b, 4), keySize, 0, keys, seen);
  return keys;
}

// ---- dBase IV

constexpr std::size_t kMdxTagEntry = 32;
constexpr uint8_t kMdxFieldTag = 0x10, kMdxDescending = 0x08, kMdxUnique = 0x40;

std::vector<TXBaseIndexTag> ReadMdx(TIndexSource& f, const TFileCodePage& codePage) {
  if (f.Size() < kMdxTagTable) f.NotOfKind("dBase IV");
  const std::string head = f.Read(0, kMdxTagTable);
  const uint32_t entrySize = GetLE16(head, 26);
  const uint32_t used = GetLE16(head, 28);
  if (entrySize < 21 || used > static_cast<uint8_t>(head[25]) || kMdxTagTable + used * entrySize > f.Size())
    f.Misfit();
  const std::string table = f.Read(kMdxTagTable, used * entrySize);
  std::vector<TXBaseIndexTag> tags;
  for (uint32_t i = 0; i < used; ++i) {
    const std::size_t entry = i * entrySize;
    TXBaseIndexTag tag;
    tag.Name = codePage.ToText(FieldText(table, entry + 4, 11));
    const uint64_t header = static_cast<uint64_t>(GetLE32(table, entry)) * kMdxPageSize;
    if (header < kMdxHeaderSize || header + 24 >= f.Size()) {
      tag.Error = Fmt("The header of tag \"%s\" lies outside index file \"%s\".", tag.Name, f.Shown);
    } else {
      const std::string h = f.Read(header, static_cast<std::size_t>(std::min<uint64_t>(24 + 220, f.Size() - header)));
      const auto format = static_cast<uint8_t>(h[8]);
      tag.Unique = h[23] != 0 || (format & kMdxUnique) != 0;
      tag.Descending = (format & kMdxDescending) != 0;
      tag.Expression = codePage.ToText(FieldText(h, 24, 220));
      if (tag.Expression.empty())
        tag.Error = Fmt("Tag \"%s\" of index file \"%s\" has no key expression.", tag.Name, f.Shown);
    }
    tags.push_back(std::move(tag));
  }
  return tags;
}

void PutDate(std::string& bytes, std::size_t at) {
  const std::time_t now = std::time(nullptr);
  std::tm date{};
  localtime_r(&now, &date);
  bytes[at] = static_cast<char>(date.tm_year % 256);
  bytes[at + 1] = static_cast<char>(date.tm_mon + 1);
  bytes[at + 2] = static_cast<char>(date.tm_mday);
}

std::string NewMdx(std::string_view tableName, const TFileCodePage& codePage) {
  std::string bytes(kMdxHeaderSize, '\0');
  bytes[0] = 2;
  PutDate(bytes, 1);
  const std::string object = Fmt("Table \"%s\"", tableName);
  const std::string name = codePage.ToBytes(codePage.FittingHead(UpperCase(tableName), 16, object), object);
  bytes.replace(4, name.size(), name);
  SetLE16(bytes, 20, 2);     // pages per block
  SetLE16(bytes, 22, 1024);  // bytes per block
  bytes[24] = 1;                 // the production index of its table
  bytes[25] = kMdxMaxTags + 1;   // the entries of the tag table, the first one unused
  SetLE16(bytes, 26, kMdxTagEntry);
  bytes[30] = 1;  // the next tag number
  bytes[31] = 0x1B;
  SetLE32(bytes, 32, kMdxHeaderSize / kMdxPageSize);
  PutDate(bytes, 44);
  bytes[529] = 1;
  return bytes;
}

// The tag entries are also a binary tree by name (slot numbers from 1):
// lower, higher and parent, rebuilt for all tags in their order.
void LinkMdxTags(std::string& bytes, int used) {
  // By the bytes of the names, in the table's code page; ASCII letters
  // without regard to case.
  const auto name = [&](int i) {
    std::string text = FieldText(bytes, kMdxTagTable + static_cast<std::size_t>(i) * kMdxTagEntry + 4, 11);
    for (char& c : text) c = static_cast<char>(FoldUpper(c));
    return text;
  };
  for (int i = 0; i < used; ++i) {
    const std::size_t entry = kMdxTagTable + static_cast<std::size_t>(i) * kMdxTagEntry;
    bytes[entry + 16] = bytes[entry + 17] = bytes[entry + 18] = 0;
  }
  for (int i = 1; i < used; ++i) {
    int node = 0;
    const std::string mine = name(i);
    for (;;) {
      const std::size_t entry = kMdxTagTable + static_cast<std::size_t>(node) * kMdxTagEntry;
      const std::size_t link = entry + (mine < name(node) ? 16 : 17);
      if (bytes[link] == 0) {
        bytes[link] = static_cast<char>(i + 1);
        bytes[kMdxTagTable + static_cast<std::size_t>(i) * kMdxTagEntry + 18] = static_cast<char>(node + 1);
        break;
      }
      node = static_cast<uint8_t>(bytes[link]) - 1;
    }
  }
}

// Appends the tag's B+tree and gives its root's page: the leaves hold the
// keys with their records; an inner block holds, for each block below it but
// the last, that block and its last key, and the pointer after its last item
// is the block on the right. That pointer is 0 in a leaf, which is how a
// reader tells the two apart.
uint32_t AppendMdxTree(std::string& bytes, const std::vector<TKeyEntry>& entries, uint32_t blockSize, int itemLength) {
  const std::size_t maxKeys = (blockSize - 12) / static_cast<std::size_t>(itemLength);
  struct TNode {
    uint32_t Page;
    const TKeyEntry* Last;
  };
  const auto item = [&](std::size_t block, std::size_t i) { return block + 8 + i * static_cast<std::size_t>(itemLength); };
  std::vector<TNode> level;
  std::size_t pos = 0;
  for (const std::size_t size : EvenGroups(entries.size(), std::max<std::size_t>(1, (entries.size() + maxKeys - 1) / maxKeys))) {
    const std::size_t at = AppendBlock(bytes, blockSize);
    SetLE32(bytes, at, static_cast<uint32_t>(size));
    for (std::size_t i = 0; i < size; ++i) {
      SetLE32(bytes, item(at, i), entries[pos + i].Record);
      bytes.replace(item(at, i) + 4, entries[pos + i].Key.size(), entries[pos + i].Key);
    }
    level.push_back({static_cast<uint32_t>(at / kMdxPageSize), size > 0 ? &entries[pos + size - 1] : nullptr});
    pos += size;
  }
  while (level.size() > 1) {
    std::vector<TNode> up;
    pos = 0;
    for (const std::size_t size : EvenGroups(level.size(), (level.size() + maxKeys) / (maxKeys + 1))) {
      const std::size_t at = AppendBlock(bytes, blockSize);
      SetLE32(bytes, at, static_cast<uint32_t>(size - 1));
      for (std::size_t i = 0; i < size; ++i) {
        SetLE32(bytes, item(at, i), level[pos + i].Page);
        if (i + 1 < size) bytes.replace(item(at, i) + 4, level[pos + i].Last->Key.size(), level[pos + i].Last->Key);
      }
      up.push_back({static_cast<uint32_t>(at / kMdxPageSize), level[pos + size - 1].Last});
      pos += size;
    }
    level = std::move(up);
  }
  return level.front().Page;
}

// The keys below the block, in the tree's order.
void ReadMdxBlock(TIndexSource& f, uint64_t page, uint32_t blockSize, std::size_t keyLength, std::size_t itemLength,
                  int depth, std::vector<TKeyEntry>& keys, std::set<uint64_t>& seen) {
  const uint64_t at = page * kMdxPageSize;
  if (depth > 32 || at < kMdxHeaderSize || at + blockSize > f.Size() || !seen.insert(page).second) f.Misfit();
  const std::string b = f.Read(at, blockSize);
  const uint32_t count = GetLE32(b, 0);
  if (8 + static_cast<std::size_t>(count) * itemLength + 4 > blockSize) f.Misfit();
  const uint32_t right = GetLE32(b, 8 + count * itemLength);
  for (uint32_t i = 0; i < count; ++i) {
    const std::size_t item = 8 + i * itemLength;
    if (right == 0)
      keys.push_back({b.substr(item + 4, keyLength), GetLE32(b, item)});
    else
      ReadMdxBlock(f, GetLE32(b, item), blockSize, keyLength, itemLength, depth + 1, keys, seen);
  }
  if (right != 0) ReadMdxBlock(f, right, blockSize, keyLength, itemLength, depth + 1, keys, seen);
}

std::vector<TKeyEntry> ReadMdxKeys(TIndexSource& f, std::string_view tagName, const TFileCodePage& codePage) {
  const std::vector<TXBaseIndexTag> tags = ReadMdx(f, codePage);
  const std::string head = f.Read(0, kMdxTagTable);
  const uint32_t blockSize = GetLE16(head, 22);
  const uint32_t entrySize = GetLE16(head, 26);
  if (blockSize < kMdxPageSize || blockSize % kMdxPageSize != 0) f.Misfit();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (!SameText(tags[i].Name, tagName)) continue;
    if (!tags[i].Error.empty()) throw EVELError(tags[i].Error);
    const std::string entry = f.Read(kMdxTagTable + i * entrySize, entrySize);
    const std::string h = f.Read(static_cast<uint64_t>(GetLE32(entry, 0)) * kMdxPageSize, 24);
    const std::size_t keyLength = GetLE16(h, 12);
    const std::size_t itemLength = GetLE16(h, 18);
    if (keyLength < 1 || itemLength < keyLength + 4 || 8 + itemLength + 4 > blockSize) f.Misfit();
    std::vector<TKeyEntry> keys;
    std::set<uint64_t> seen;
    ReadMdxBlock(f, GetLE32(h, 0), blockSize, keyLength, itemLength, 0, keys, seen);
    return keys;
  }
  throw EVELError(Fmt("Index file \"%s\" has no tag \"%s\".", f.Shown, std::string(tagName)));
}

void AddMdxTag(std::string& bytes, const TXBaseIndexTag& tag, const TXBaseIndexKey& key, const std::string& shown,
               const TFileCodePage& codePage, const std::vector<TXBaseKeyValue>& rows) {
  TIndexSource f(bytes, shown);
  const std::vector<TXBaseIndexTag> existing = ReadMdx(f, codePage);
  const std::string name = XBaseTagName(tag.Name, codePage);
  const std::string object = Fmt("Index \"%s\"", tag.Name);
  const std::string nameBytes = codePage.ToBytes(name, object);
  const std::string expression = codePage.ToBytes(tag.Expression, object);
  for (const TXBaseIndexTag& other : existing)
    if (SameText(other.Name, name))
      throw EVELError(Fmt("Index \"%s\": index file \"%s\" already has a tag \"%s\".", tag.Name, shown, name));
  const int used = static_cast<int>(existing.size());
  if (used >= kMdxMaxTags || GetLE16(bytes, 26) != kMdxTagEntry)
    throw EVELError(Fmt("Index \"%s\": index file \"%s\" holds no more tags.", tag.Name, shown));
  const uint32_t pagesPerBlock = GetLE16(bytes, 20);
  const uint32_t blockSize = GetLE16(bytes, 22);
  if (pagesPerBlock < 1 || blockSize != pagesPerBlock * kMdxPageSize) f.Misfit();

  const int keyLength = key.Type == 'C' ? key.Width : key.Type == 'N' ? 12 : 8;
  if (keyLength > 100)
    throw EVELError(Fmt("Index \"%s\" has a key of %d characters; a dBase IV index holds at most 100.", tag.Name,
                        keyLength));
  if (expression.size() > 220)
    throw EVELError(Fmt("The key of index \"%s\" is too long for a dBase IV index.", tag.Name));
  const int itemLength = (keyLength + 4 + 3) / 4 * 4;

  // The tag's header block and its key tree go at the end.
  uint32_t pages = std::max<uint32_t>(GetLE32(bytes, 32),
                                      static_cast<uint32_t>((bytes.size() + kMdxPageSize - 1) / kMdxPageSize));
  pages = (pages + pagesPerBlock - 1) / pagesPerBlock * pagesPerBlock;
  const uint32_t headerPage = pages;
  bytes.resize(static_cast<std::size_t>(headerPage + pagesPerBlock) * kMdxPageSize, '\0');
  const uint32_t rootPage =
      AppendMdxTree(bytes, OrderedKeys(TIndexKind::Mdx, tag, key, keyLength, rows), blockSize, itemLength);
  const auto endPage = static_cast<uint32_t>(bytes.size() / kMdxPageSize);

  const std::size_t entry = kMdxTagTable + static_cast<std::size_t>(used) * kMdxTagEntry;
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(entry), kMdxTagEntry, '\0');
  SetLE32(bytes, entry, headerPage);
  bytes.replace(entry + 4, nameBytes.size(), nameBytes);
  const bool singleField = tag.Expression.find('+') == std::string::npos;
  bytes[entry + 15] = static_cast<char>(kMdxFieldTag);
  bytes[entry + 19] = 0x02;
  bytes[entry + 20] = key.Type;

  const std::size_t header = static_cast<std::size_t>(headerPage) * kMdxPageSize;
  SetLE32(bytes, header, rootPage);
  SetLE32(bytes, header + 4, pagesPerBlock);
  bytes[header + 8] = static_cast<char>(kMdxFieldTag | (tag.Descending ? kMdxDescending : 0) |
                                        (tag.Unique ? kMdxUnique : 0));
  bytes[header + 9] = key.Type;
  bytes[header + 11] = 0x1B;
  SetLE16(bytes, header + 12, static_cast<uint32_t>(keyLength));
  SetLE16(bytes, header + 14, static_cast<uint32_t>((blockSize - 12) / static_cast<uint32_t>(itemLength)));
  SetLE16(bytes, header + 16, key.Type == 'D' ? 1 : 0);
  SetLE16(bytes, header + 18, static_cast<uint32_t>(itemLength));
  bytes[header + 20] = 1;  // the tag's change count
  bytes[header + 23] = tag.Unique ? 1 : 0;
  bytes.replace(header + 24, expression.size(), expression);
  SetLE32(bytes, header + 248, rootPage);
  SetLE32(bytes, header + 252, rootPage);
  PutDate(bytes, header + 257);
  bytes[header + 480] = singleField ? 1 : 0;

  SetLE16(bytes, 28, static_cast<uint32_t>(used + 1));
  bytes[30] = static_cast<char>(used + 2);
  SetLE32(bytes, 32, endPage);
  PutDate(bytes, 44);
  LinkMdxTags(bytes, used + 1);
}

// ---- FoxPro

// A compact leaf keeps per key one packed number (record, count of bytes
// shared with the previous key, count of trailing blanks) and the rest of
// the key's bytes, packed from the node's end towards its start.
struct TCdxLeafLayout {
  int RecordBits = 0, CountBits = 0, EntryBytes = 0;
};

// Four bytes per entry unless the records need more.
TCdxLeafLayout CdxLeafLayout(int keyLength, uint64_t maxRecord) {
  TCdxLeafLayout layout;
  while ((1 << layout.CountBits) <= keyLength) ++layout.CountBits;
  layout.EntryBytes = 4;
  layout.RecordBits = 32 - 2 * layout.CountBits;
  while (layout.RecordBits < 32 && (maxRecord >> layout.RecordBits) != 0) {
    ++layout.EntryBytes;
    layout.RecordBits = std::min(32, 8 * layout.EntryBytes - 2 * layout.CountBits);
  }
  return layout;
}

// How a key is kept after the one before it in the same leaf: the bytes it
// shares with it, its trailing blanks (character keys only) and the bytes
// left to store.
struct TCdxPacked {
  std::size_t Shared = 0, Trailing = 0, Stored = 0;
};

TCdxPacked CdxPacked(const std::string& previous, const std::string& key, bool blanks) {
  TCdxPacked packed;
  while (packed.Shared < previous.size() && packed.Shared < key.size() && previous[packed.Shared] == key[packed.Shared])
    ++packed.Shared;
  const std::size_t kept = blanks ? key.find_last_not_of(' ') + 1 : key.size();
  packed.Shared = std::min(packed.Shared, kept);
  packed.Trailing = key.size() - kept;
  packed.Stored = kept - packed.Shared;
  return packed;
}

// One leaf of the keys, linked to its neighbours (kCdxNone for none); what
// does not fit raises, naming the index.
std::string CdxLeaf(const TCdxLeafLayout& layout, const TKeyEntry* keys, std::size_t count, uint32_t left,
                    uint32_t right, bool root, bool blanks, const std::string& indexName) {
  std::string node(kCdxNodeSize, '\0');
  SetLE16(node, 0, kCdxLeaf | (root ? kCdxRoot : 0));
  SetLE16(node, 2, static_cast<uint32_t>(count));
  SetLE32(node, 4, left);
  SetLE32(node, 8, right);
  const uint32_t recordMask = layout.RecordBits >= 32 ? kCdxNone : (1u << layout.RecordBits) - 1;
  const uint32_t countMask = (1u << layout.CountBits) - 1;
  SetLE32(node, 14, recordMask);
  node[18] = static_cast<char>(countMask);
  node[19] = static_cast<char>(countMask);
  node[20] = static_cast<char>(layout.RecordBits);
  node[21] = static_cast<char>(layout.CountBits);
  node[22] = static_cast<char>(layout.CountBits);
  node[23] = static_cast<char>(layout.EntryBytes);
  std::size_t end = kCdxNodeSize;
  std::string previous;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& key = keys[i].Key;
    const TCdxPacked p = CdxPacked(previous, key, blanks);
    const std::size_t entries = kCdxLeafData + (i + 1) * static_cast<std::size_t>(layout.EntryBytes);
    if (keys[i].Record > recordMask || end < entries + p.Stored)
      throw EVELError(Fmt("Index \"%s\": the tag list of its FoxPro index file is full.", indexName));
    end -= p.Stored;
    node.replace(end, p.Stored, key, p.Shared, p.Stored);
    uint64_t packed = keys[i].Record | (static_cast<uint64_t>(p.Shared) << layout.RecordBits) |
                      (static_cast<uint64_t>(p.Trailing) << (layout.RecordBits + layout.CountBits));
    const std::size_t at = kCdxLeafData + i * static_cast<std::size_t>(layout.EntryBytes);
    for (int b = 0; b < layout.EntryBytes; ++b, packed >>= 8) node[at + static_cast<std::size_t>(b)] = static_cast<char>(packed & 0xFF);
    previous = key;
  }
  const std::size_t entries = count * static_cast<std::size_t>(layout.EntryBytes);
  SetLE16(node, 12, static_cast<uint32_t>(end - kCdxLeafData - entries));
  return node;
}

void SetBE32(std::string& bytes, std::size_t at, uint32_t value) {
  for (int i = 3; i >= 0; --i, value >>= 8) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
}

// The nodes of a tag's tree, to be placed at base: leaves filled as far as
// their space goes and linked left and right, then levels of interior nodes
// holding each child's last key, record and place, up to the root.
// Returns the nodes and sets the root's offset.
std::string CdxTree(const std::vector<TKeyEntry>& entries, int keyLength, bool blanks, uint32_t base, uint32_t& root,
                    const std::string& indexName) {
  uint32_t maxRecord = 0;
  for (const TKeyEntry& e : entries) maxRecord = std::max(maxRecord, e.Record);
  const TCdxLeafLayout layout = CdxLeafLayout(keyLength, maxRecord);
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // first key, count
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t space = kCdxNodeSize - kCdxLeafData, j = i;
    std::string previous;
    for (; j < entries.size(); ++j) {
      const std::size_t needed = static_cast<std::size_t>(layout.EntryBytes) + CdxPacked(previous, entries[j].Key, blanks).Stored;
      if (needed > space) break;
      space -= needed;
      previous = entries[j].Key;
    }
    runs.emplace_back(i, j - i);
    i = j;
  }
  if (runs.empty()) runs.emplace_back(0, 0);

  struct TNode {
    uint32_t At;
    const TKeyEntry* Last;
  };
  std::string nodes;
  const auto place = [&](std::size_t n) { return base + static_cast<uint32_t>((nodes.size() / kCdxNodeSize + n) * kCdxNodeSize); };
  std::vector<TNode> level;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const uint32_t left = k > 0 ? place(0) - static_cast<uint32_t>(kCdxNodeSize) : kCdxNone;
    const uint32_t right = k + 1 < runs.size() ? place(1) : kCdxNone;
    const auto [first, count] = runs[k];
    level.push_back({place(0), count > 0 ? &entries[first + count - 1] : nullptr});
    nodes += CdxLeaf(layout, entries.data() + first, count, left, right, runs.size() == 1, blanks, indexName);
  }
  const std::size_t perNode = (kCdxNodeSize - 12) / static_cast<std::size_t>(keyLength + 8);
  while (level.size() > 1) {
    const std::vector<std::size_t> sizes = EvenGroups(level.size(), (level.size() + perNode - 1) / perNode);
    std::vector<TNode> up;
    std::size_t pos = 0;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      std::string node(kCdxNodeSize, '\0');
      SetLE16(node, 0, sizes.size() == 1 ? kCdxRoot : 0);
      SetLE16(node, 2, static_cast<uint32_t>(sizes[k]));
      SetLE32(node, 4, k > 0 ? place(0) - static_cast<uint32_t>(kCdxNodeSize) : kCdxNone);
      SetLE32(node, 8, k + 1 < sizes.size() ? place(1) : kCdxNone);
      for (std::size_t i = 0; i < sizes[k]; ++i) {
        const TNode& child = level[pos + i];
        const std::size_t at = 12 + i * static_cast<std::size_t>(keyLength + 8);
        node.replace(at, child.Last->Key.size(), child.Last->Key);
        SetBE32(node, at + static_cast<std::size_t>(keyLength), child.Last->Record);
        SetBE32(node, at + static_cast<std::size_t>(keyLength) + 4, child.At);
      }
      up.push_back({place(0), level[pos + sizes[k] - 1].Last});
      pos += sizes[k];
      nodes += node;
    }
    level = std::move(up);
  }
  root = level.front().At;
  return nodes;
}

// The keys of one compact leaf node.
void ReadCdxLeaf(const TIndexSource& f, const std::string& b, int keyLength, std::vector<TKeyEntry>& keys) {
  const uint32_t count = GetLE16(b, 2);
  const uint32_t recordMask = GetLE32(b, 14);
  const auto dupMask = static_cast<uint8_t>(b[18]);
  const auto trailMask = static_cast<uint8_t>(b[19]);
  const int recordBits = static_cast<uint8_t>(b[20]);
  const int dupBits = static_cast<uint8_t>(b[21]);
  const int entryBytes = static_cast<uint8_t>(b[23]);
  if (entryBytes < 1 || entryBytes > 8 || recordBits + dupBits >= 64 ||
      kCdxLeafData + count * static_cast<std::size_t>(entryBytes) > kCdxNodeSize)
    f.Misfit();
  std::size_t end = kCdxNodeSize;
  std::string previous;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t packed = 0;
    const std::size_t entry = kCdxLeafData + i * static_cast<std::size_t>(entryBytes);
    for (int k = entryBytes - 1; k >= 0; --k) packed = (packed << 8) | static_cast<uint8_t>(b[entry + k]);
    const auto shared = static_cast<std::size_t>((packed >> recordBits) & dupMask);
    const auto trailing = static_cast<std::size_t>((packed >> (recordBits + dupBits)) & trailMask);
    if (shared + trailing > static_cast<std::size_t>(keyLength) || shared > previous.size()) f.Misfit();
    const std::size_t stored = static_cast<std::size_t>(keyLength) - shared - trailing;
    if (end < stored || end - stored < kCdxLeafData + count * static_cast<std::size_t>(entryBytes)) f.Misfit();
    end -= stored;
    std::string key = previous.substr(0, shared) + b.substr(end, stored) + std::string(trailing, ' ');
    keys.push_back({key, static_cast<uint32_t>(packed & recordMask)});
    previous = std::move(key);
  }
}

// The keys of the tree at the root, leaf after leaf from the leftmost one.
std::vector<TKeyEntry> ReadCdxKeys(TIndexSource& f, uint32_t root, int keyLength) {
  const auto node = [&](uint64_t at) {
    if (at % kCdxNodeSize != 0 || at < kCdxHeaderSize || at + kCdxNodeSize > f.Size()) f.Misfit();
    return std::make_pair(at, f.Read(at, kCdxNodeSize));
  };
  auto [at, b] = node(root);
  for (int depth = 0; (GetLE16(b, 0) & kCdxLeaf) == 0; ++depth) {
    // Interior entries: key, record number and child node, big-endian.
    if (depth > 32 || GetLE16(b, 2) == 0 || 12 + static_cast<std::size_t>(keyLength) + 8 > kCdxNodeSize)
      f.Misfit();
    std::tie(at, b) = node(XBaseU32BigEndian(b, 12 + static_cast<std::size_t>(keyLength) + 4));
  }
  std::vector<TKeyEntry> keys;
  std::set<uint64_t> seen;
  for (;;) {
    if (!seen.insert(at).second) f.Misfit();
    ReadCdxLeaf(f, b, keyLength, keys);
    const uint32_t right = GetLE32(b, 8);
    if (right == kCdxNone || right == 0) break;
    std::tie(at, b) = node(right);
  }
  return keys;
}

// The directory of a compound file: its key length and its tags with the
// offsets of their headers.
std::vector<TKeyEntry> ReadCdxDirectory(TIndexSource& f) {
  if (f.Size() < kCdxHeaderSize + kCdxNodeSize) f.NotOfKind("FoxPro");
  const std::string head = f.Read(0, 16);
  const auto options = static_cast<uint8_t>(head[14]);
  const uint32_t keyLength = GetLE16(head, 12);
  if ((options & kCdxCompact) == 0 || (options & kCdxCompound) == 0 || keyLength < 1 || keyLength > 240)
    f.NotOfKind("FoxPro");
  return ReadCdxKeys(f, GetLE32(head, 0), static_cast<int>(keyLength));
}

std::vector<TXBaseIndexTag> ReadCdx(TIndexSource& f, const TFileCodePage& codePage) {
  std::vector<TXBaseIndexTag> tags;
  for (const TKeyEntry& entry : ReadCdxDirectory(f)) {
    TXBaseIndexTag tag;
    tag.Name = codePage.ToText(FieldText(entry.Key, 0, entry.Key.size()));
    const uint64_t at = entry.Record;
    if (at % kCdxNodeSize != 0 || at < kCdxHeaderSize || at + kCdxHeaderSize > f.Size()) {
      tag.Error = Fmt("The header of tag \"%s\" lies outside index file \"%s\".", tag.Name, f.Shown);
    } else {
      const std::string h = f.Read(at, kCdxHeaderSize);
      tag.Unique = (h[14] & kCdxUnique) != 0;
      tag.Descending = GetLE16(h, 502) != 0;
      tag.Expression = codePage.ToText(FieldText(h, 512, 512));
      if (tag.Expression.empty())
        tag.Error = Fmt("Tag \"%s\" of index file \"%s\" has no key expression.", tag.Name, f.Shown);
    }
    tags.push_back(std::move(tag));
  }
  return tags;
}

// The header of a compact index: the tag directory or one tag.
std::string CdxHeader(uint32_t root, int keyLength, uint8_t options, bool descending, std::string_view expression) {
  std::string header(kCdxHeaderSize, '\0');
  SetLE32(header, 0, root);
  SetLE32(header, 4, kCdxNone);
  SetLE16(header, 12, static_cast<uint32_t>(keyLength));
  header[14] = static_cast<char>(options);
  header[15] = 1;
  SetLE16(header, 502, descending ? 1 : 0);
  // The expression pool holds the key expression and the (empty) filter,
  // each ended by a NUL; the lengths count the NULs.
  const auto keyText = static_cast<uint32_t>(expression.size() + 1);
  SetLE16(header, 504, keyText + 1);
  SetLE16(header, 506, 1);
  SetLE16(header, 510, keyText);
  header.replace(512, expression.size(), expression);
  return header;
}

std::string NewCdx() {
  return CdxHeader(kCdxHeaderSize, kCdxTagNameWidth, kCdxCompact | kCdxCompound | kCdxStructure, false, {}) +
         CdxLeaf(CdxLeafLayout(kCdxTagNameWidth, 0), nullptr, 0, kCdxNone, kCdxNone, true, true, {});
}

// The tag's header offset in a compound file.
uint64_t CdxTagHeader(TIndexSource& f, std::string_view tagName, const TFileCodePage& codePage) {
  for (const TKeyEntry& entry : ReadCdxDirectory(f))
    if (SameText(codePage.ToText(FieldText(entry.Key, 0, entry.Key.size())), tagName)) {
      if (entry.Record % kCdxNodeSize != 0 || entry.Record < kCdxHeaderSize || entry.Record + kCdxHeaderSize > f.Size())
        f.Misfit();
      return entry.Record;
    }
  throw EVELError(Fmt("Index file \"%s\" has no tag \"%s\".", f.Shown, std::string(tagName)));
}

void AddCdxTag(std::string& bytes, const TXBaseIndexTag& tag, const TXBaseIndexKey& key, const std::string& shown,
               const TFileCodePage& codePage, const std::vector<TXBaseKeyValue>& rows) {
  TIndexSource f(bytes, shown);
  std::vector<TKeyEntry> directory = ReadCdxDirectory(f);
  const uint32_t root = GetLE32(bytes, 0);
  if (GetLE16(bytes, 12) != kCdxTagNameWidth || (GetLE16(bytes, root) & kCdxLeaf) == 0)
    throw EVELError(Fmt("Index \"%s\": the tag list of index file \"%s\" cannot take another tag.", tag.Name, shown));
  const std::string name = XBaseTagName(tag.Name, codePage);
  const std::string object = Fmt("Index \"%s\"", tag.Name);
  const std::string nameBytes = codePage.ToBytes(name, object);
  const std::string expression = codePage.ToBytes(tag.Expression, object);
  const std::string padded = nameBytes + std::string(kCdxTagNameWidth - nameBytes.size(), ' ');
  for (const TKeyEntry& other : directory)
    if (SameText(codePage.ToText(FieldText(other.Key, 0, other.Key.size())), name))
      throw EVELError(Fmt("Index \"%s\": index file \"%s\" already has a tag \"%s\".", tag.Name, shown, name));
  const int keyLength = key.Type == 'C' ? key.Width : 8;
  if (keyLength > 240)
    throw EVELError(Fmt("Index \"%s\" has a key of %d characters; a FoxPro index holds at most 240.", tag.Name,
                        keyLength));
  if (expression.size() > 254)
    throw EVELError(Fmt("The key of index \"%s\" is too long for a FoxPro index.", tag.Name));

  const std::size_t at = (bytes.size() + kCdxNodeSize - 1) / kCdxNodeSize * kCdxNodeSize;
  directory.push_back({padded, static_cast<uint32_t>(at)});
  std::sort(directory.begin(), directory.end(), [](const TKeyEntry& a, const TKeyEntry& b) { return a.Key < b.Key; });
  const std::string leaf = CdxLeaf(CdxLeafLayout(kCdxTagNameWidth, at), directory.data(), directory.size(), kCdxNone,
                                   kCdxNone, true, true, tag.Name);
  uint32_t tagRoot = 0;
  const std::string tree = CdxTree(OrderedKeys(TIndexKind::Cdx, tag, key, keyLength, rows), keyLength, key.Type == 'C',
                                   static_cast<uint32_t>(at + kCdxHeaderSize), tagRoot, tag.Name);
  bytes.resize(at, '\0');
  bytes += CdxHeader(tagRoot, keyLength, kCdxCompact | kCdxCompound | (tag.Unique ? kCdxUnique : 0), tag.Descending,
                     expression);
  bytes += tree;
  // The directory's root keeps its place and its links.
  bytes.replace(root + 12, kCdxNodeSize - 12, leaf, 12, kCdxNodeSize - 12);
  SetLE16(bytes, root + 2, static_cast<uint32_t>(directory.size()));
}

TIndexKind KindOf(const fs::path& file) {
  const std::string extension = PathForMessage(file.extension());
  if (SameText(extension, ".ndx")) return TIndexKind::Ndx;
  if (SameText(extension, ".ntx")) return TIndexKind::Ntx;
  if (SameText(extension, ".mdx")) return TIndexKind::Mdx;
  if (SameText(extension, ".cdx")) return TIndexKind::Cdx;
  return TIndexKind::Other;
}

}  // namespace

std::string XBaseTagName(std::string_view name, const TFileCodePage& codePage) {
  return codePage.FittingHead(UpperCase(name), 10, Fmt("Index \"%s\"", name));
}

std::vector<TXBaseIndexTag> ReadXBaseIndexTags(const fs::path& file, const TFileCodePage& codePage) {
  TIndexSource f(file);
  switch (KindOf(file)) {
    case TIndexKind::Ndx: return ReadNdx(f, file, codePage);
    case TIndexKind::Ntx: return ReadNtx(f, file, codePage);
    case TIndexKind::Mdx: return ReadMdx(f, codePage);
    case TIndexKind::Cdx: return ReadCdx(f, codePage);
    case TIndexKind::Other: break;
  }
  f.NotOfKind("xBase");
}

bool XBaseIndexOpensWithTable(const fs::path& file) {
  const TIndexKind kind = KindOf(file);
  return kind == TIndexKind::Mdx || kind == TIndexKind::Cdx;
}

TXBaseIndexKey XBaseIndexKey(std::string_view indexName, const std::vector<TDBFField>& fields) {
  if (fields.empty()) throw EVELError(Fmt("Index \"%s\" has no columns.", indexName));
  TXBaseIndexKey key;
  for (const TDBFField& field : fields) {
    const bool numeric = field.Type == 'N' || field.Type == 'F';
    if (field.Type != 'C' && !numeric && field.Type != 'D')
      throw EVELError(Fmt("Index \"%s\" cannot hold field \"%s\" of type %s in its key.", indexName, field.Name,
                          std::string(1, field.Type)));
    if (field.Type != 'C' && fields.size() > 1)
      throw EVELError(Fmt("Index \"%s\" joins the non-character field \"%s\" to other fields; an xBase key joins "
                          "character fields only.",
                          indexName, field.Name));
    key.Type = numeric ? 'N' : field.Type;
    key.Width += field.Type == 'D' ? 8 : field.Width;
    key.Decimals = numeric ? field.Decimals : 0;
  }
  return key;
}

double XBaseJulianDay(std::string_view date) {
  if (date.find_first_not_of(' ') == std::string_view::npos) return 0;
  if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string_view::npos) return -1;
  const int year = std::stoi(std::string(date.substr(0, 4)));
  const int month = std::stoi(std::string(date.substr(4, 2)));
  const int day = std::stoi(std::string(date.substr(6, 2)));
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  const double julian = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
  // A day the month lacks ("20230231") comes back as another date.
  if (month < 1 || month > 12 || day < 1 || XBaseDateText(julian) != date) return -1;
  return julian;
}

std::string XBaseDateText(double julianDay) {
  if (julianDay <= 0) return std::string(8, ' ');
  const long a = static_cast<long>(std::lround(julianDay)) + 32044;
  const long b = (4 * a + 3) / 146097;
  const long c = a - 146097 * b / 4;
  const long d = (4 * c + 3) / 1461;
  const long e = c - 1461 * d / 4;
  const long m = (5 * e + 2) / 153;
  const long day = e - (153 * m + 2) / 5 + 1;
  const long month = m + 3 - 12 * (m / 10);
  const long year = 100 * b + d - 4800 + m / 10;
  char text[64];
  std::snprintf(text, sizeof text, "%04ld%02ld%02ld", year, month, day);
  return text;
}

std::vector<TXBaseKeyValue> ReadXBaseIndexKeys(const fs::path& file, std::string_view tagName, char keyType,
                                               const TFileCodePage& codePage) {
  TIndexSource f(file);
  const TIndexKind kind = KindOf(file);
  std::vector<TKeyEntry> keys;
  if (kind == TIndexKind::Ntx) {
    keys = ReadNtxKeys(f);
  } else if (kind == TIndexKind::Mdx) {
    keys = ReadMdxKeys(f, tagName, codePage);
  } else if (kind == TIndexKind::Cdx) {
    const std::string h = f.Read(CdxTagHeader(f, tagName, codePage), kCdxHeaderSize);
    const uint32_t keyLength = GetLE16(h, 12);
    if (keyLength < 1 || keyLength > 240) f.Misfit();
    keys = ReadCdxKeys(f, GetLE32(h, 0), static_cast<int>(keyLength));
  } else {
    f.NotOfKind("Clipper, dBase IV or FoxPro");
  }
  std::vector<TXBaseKeyValue> values;
  values.reserve(keys.size());
  for (const TKeyEntry& key : keys) values.push_back(DecodedKey(kind, keyType, key));
  return values;
}

void AddXBaseIndexTag(const fs::path& file, std::string_view tableName, const TXBaseIndexTag& tag,
                      const TXBaseIndexKey& key, const TFileCodePage& codePage,
                      const std::vector<TXBaseKeyValue>& rows) {
  const std::string shown = PathForMessage(file);
  const TIndexKind kind = KindOf(file);
  if (kind == TIndexKind::Ntx) {
    std::vector<fs::path> existing;
    FindFiles(file.parent_path(), PathForMessage(file.filename()), existing);
    if (!existing.empty())
      throw EVELError(Fmt("Index \"%s\" is not built: the Clipper index file \"%s\" holds the one key of its table.",
                          tag.Name, PathForMessage(existing.front())));
    CreateNewFileAtomically(file, NewNtx(tag, key, codePage, rows));
    return;
  }
  if (kind != TIndexKind::Mdx && kind != TIndexKind::Cdx)
    throw EVELError(Fmt("Index file \"%s\" cannot be written: only .NTX, .MDX and .CDX files are.", shown));
  std::error_code ec;
  const bool fresh = !fs::exists(file, ec);
  std::string bytes =
      fresh ? (kind == TIndexKind::Mdx ? NewMdx(tableName, codePage) : NewCdx()) : ReadFileBytes(file);
  if (kind == TIndexKind::Mdx)
    AddMdxTag(bytes, tag, key, shown, codePage, rows);
  else
    AddCdxTag(bytes, tag, key, shown, codePage, rows);
  if (fresh)
    CreateNewFileAtomically(file, bytes);
  else
    WriteFileAtomically(file, bytes);
}
