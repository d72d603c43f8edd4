#include "drivers/xbase/zXBaseIndexFile.h"

#include <algorithm>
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

std::string NewNtx(const TXBaseIndexTag& tag, const TXBaseIndexKey& key, const TFileCodePage& codePage) {
  const int keySize = NtxKeySize(tag, key);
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
  std::string bytes(2 * kNtxPageSize, '\0');
  SetLE16(bytes, 0, 6);
  SetLE16(bytes, 2, 1);
  SetLE32(bytes, 4, kNtxPageSize);  // the root page follows the header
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
  // The empty root: no items, and the offsets of all its item slots.
  const std::size_t root = kNtxPageSize;
  for (int i = 0; i <= maxItems; ++i)
    SetLE16(bytes, root + 2 + 2 * static_cast<std::size_t>(i),
                static_cast<uint32_t>(2 + 2 * (maxItems + 1) + i * itemSize));
  return bytes;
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

void AddMdxTag(std::string& bytes, const TXBaseIndexTag& tag, const TXBaseIndexKey& key, const std::string& shown,
               const TFileCodePage& codePage) {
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

  // The tag's header block and its empty root block go at the end.
  uint32_t pages = std::max<uint32_t>(GetLE32(bytes, 32),
                                      static_cast<uint32_t>((bytes.size() + kMdxPageSize - 1) / kMdxPageSize));
  pages = (pages + pagesPerBlock - 1) / pagesPerBlock * pagesPerBlock;
  const uint32_t headerPage = pages;
  const uint32_t rootPage = pages + pagesPerBlock;
  bytes.resize(static_cast<std::size_t>(rootPage + pagesPerBlock) * kMdxPageSize, '\0');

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
  SetLE32(bytes, 32, rootPage + pagesPerBlock);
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

TCdxLeafLayout CdxLeafLayout(int keyLength) {
  TCdxLeafLayout layout;
  while ((1 << layout.CountBits) <= keyLength) ++layout.CountBits;
  layout.EntryBytes = 4;
  layout.RecordBits = 32 - 2 * layout.CountBits;
  return layout;
}

struct TCdxKey {
  std::string Key;  // padded with blanks to the key length
  uint32_t Record = 0;
};

std::string CdxLeaf(int keyLength, const std::vector<TCdxKey>& keys, const std::string& indexName) {
  const TCdxLeafLayout layout = CdxLeafLayout(keyLength);
  std::string node(kCdxNodeSize, '\0');
  SetLE16(node, 0, kCdxLeaf | kCdxRoot);
  SetLE16(node, 2, static_cast<uint32_t>(keys.size()));
  SetLE32(node, 4, kCdxNone);
  SetLE32(node, 8, kCdxNone);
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
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i].Key;
    std::size_t shared = 0;
    while (shared < previous.size() && shared < key.size() && previous[shared] == key[shared]) ++shared;
    const std::size_t kept = key.find_last_not_of(' ') + 1;
    shared = std::min(shared, kept);
    const std::size_t trailing = key.size() - kept;
    const std::size_t stored = kept - shared;
    const std::size_t entries = kCdxLeafData + (i + 1) * static_cast<std::size_t>(layout.EntryBytes);
    if (keys[i].Record > recordMask || end < entries + stored)
      throw EVELError(Fmt("Index \"%s\": the tag list of its FoxPro index file is full.", indexName));
    end -= stored;
    node.replace(end, stored, key, shared, stored);
    const uint32_t packed = keys[i].Record | (static_cast<uint32_t>(shared) << layout.RecordBits) |
                            (static_cast<uint32_t>(trailing) << (layout.RecordBits + layout.CountBits));
    SetLE32(node, kCdxLeafData + i * static_cast<std::size_t>(layout.EntryBytes), packed);
    previous = key;
  }
  const std::size_t entries = keys.size() * static_cast<std::size_t>(layout.EntryBytes);
  SetLE16(node, 12, static_cast<uint32_t>(end - kCdxLeafData - entries));
  return node;
}

// The keys of one compact leaf node.
void ReadCdxLeaf(const TIndexSource& f, const std::string& b, int keyLength, std::vector<TCdxKey>& keys) {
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
std::vector<TCdxKey> ReadCdxKeys(TIndexSource& f, uint32_t root, int keyLength) {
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
  std::vector<TCdxKey> keys;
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
std::vector<TCdxKey> ReadCdxDirectory(TIndexSource& f) {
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
  for (const TCdxKey& entry : ReadCdxDirectory(f)) {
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
         CdxLeaf(kCdxTagNameWidth, {}, {});
}

void AddCdxTag(std::string& bytes, const TXBaseIndexTag& tag, const TXBaseIndexKey& key, const std::string& shown,
               const TFileCodePage& codePage) {
  TIndexSource f(bytes, shown);
  std::vector<TCdxKey> directory = ReadCdxDirectory(f);
  const uint32_t root = GetLE32(bytes, 0);
  if (GetLE16(bytes, 12) != kCdxTagNameWidth || (GetLE16(bytes, root) & kCdxLeaf) == 0)
    throw EVELError(Fmt("Index \"%s\": the tag list of index file \"%s\" cannot take another tag.", tag.Name, shown));
  const std::string name = XBaseTagName(tag.Name, codePage);
  const std::string object = Fmt("Index \"%s\"", tag.Name);
  const std::string nameBytes = codePage.ToBytes(name, object);
  const std::string expression = codePage.ToBytes(tag.Expression, object);
  const std::string padded = nameBytes + std::string(kCdxTagNameWidth - nameBytes.size(), ' ');
  for (const TCdxKey& other : directory)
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
  std::sort(directory.begin(), directory.end(), [](const TCdxKey& a, const TCdxKey& b) { return a.Key < b.Key; });
  const std::string leaf = CdxLeaf(kCdxTagNameWidth, directory, tag.Name);
  bytes.resize(at, '\0');
  bytes += CdxHeader(static_cast<uint32_t>(at + kCdxHeaderSize), keyLength,
                     kCdxCompact | kCdxCompound | (tag.Unique ? kCdxUnique : 0), tag.Descending, expression);
  bytes += CdxLeaf(keyLength, {}, tag.Name);
  // The directory's root keeps its place and its links.
  bytes.replace(root + 12, kCdxNodeSize - 12, leaf, 12, kCdxNodeSize - 12);
  SetLE16(bytes, root + 2, static_cast<uint32_t>(directory.size()));
}

enum class TIndexKind { Ndx, Ntx, Mdx, Cdx, Other };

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

void AddXBaseIndexTag(const fs::path& file, std::string_view tableName, const TXBaseIndexTag& tag,
                      const TXBaseIndexKey& key, const TFileCodePage& codePage) {
  const std::string shown = PathForMessage(file);
  const TIndexKind kind = KindOf(file);
  if (kind == TIndexKind::Ntx) {
    std::vector<fs::path> existing;
    FindFiles(file.parent_path(), PathForMessage(file.filename()), existing);
    if (!existing.empty())
      throw EVELError(Fmt("Index \"%s\" is not built: the Clipper index file \"%s\" holds the one key of its table.",
                          tag.Name, PathForMessage(existing.front())));
    CreateNewFileAtomically(file, NewNtx(tag, key, codePage));
    return;
  }
  if (kind != TIndexKind::Mdx && kind != TIndexKind::Cdx)
    throw EVELError(Fmt("Index file \"%s\" cannot be written: only .NTX, .MDX and .CDX files are.", shown));
  std::error_code ec;
  const bool fresh = !fs::exists(file, ec);
  std::string bytes =
      fresh ? (kind == TIndexKind::Mdx ? NewMdx(tableName, codePage) : NewCdx()) : ReadFileBytes(file);
  if (kind == TIndexKind::Mdx)
    AddMdxTag(bytes, tag, key, shown, codePage);
  else
    AddCdxTag(bytes, tag, key, shown, codePage);
  if (fresh)
    CreateNewFileAtomically(file, bytes);
  else
    WriteFileAtomically(file, bytes);
}
