#include "drivers/xbase/zFoxProDatabase.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "drivers/xbase/zDBFFile.h"
#include "drivers/xbase/zXBaseBytes.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMemoHeaderSize = 512;
constexpr std::size_t kMemoBlockHeader = 8;

// One memo value of a FoxPro memo file (".FPT", ".DCT"): the block size
// stands big-endian at offset 6, each block starts with its type and length,
// big-endian too.
std::string FoxProMemo(const std::string& memoFile, uint32_t block, std::size_t blockSize) {
  if (block == 0) return {};
  const uint64_t at = static_cast<uint64_t>(block) * blockSize;
  if (at < kMemoHeaderSize || at + kMemoBlockHeader > memoFile.size())
    throw EVELError(Fmt("Memo block %u lies outside the memo file.", block));
  const uint32_t length = XBaseU32BigEndian(memoFile, static_cast<std::size_t>(at) + 4);
  if (length > memoFile.size() - at - kMemoBlockHeader)
    throw EVELError(Fmt("Memo block %u runs past the end of the memo file.", block));
  return memoFile.substr(static_cast<std::size_t>(at) + kMemoBlockHeader, length);
}

std::string TrimmedField(const std::string& bytes) {
  std::string text = bytes;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// A path as the container keeps it (Windows separators, any letter case),
// found beside the container.
fs::path ContainerRelativeFile(const fs::path& folder, const std::string& stored) {
  std::string path = stored;
  std::replace(path.begin(), path.end(), '\\', '/');
  fs::path found = folder;
  TStringList parts;
  SplitString(path, parts, "/");
  for (const std::string& part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      found = found.parent_path();
      continue;
    }
    std::vector<fs::path> matches;
    FindFiles(found, part, matches);
    found = matches.empty() ? found / ToSystemPath(part) : matches.front();
  }
  return found;
}

}  // namespace

const TFoxProContainerTable* TFoxProContainer::FindTable(const std::string& name) const {
  for (const TFoxProContainerTable& table : Tables)
    if (SameText(table.Name, name)) return &table;
  return nullptr;
}

std::vector<std::pair<int, std::string>> ParseFoxProProperties(const std::string& memo) {
  std::vector<std::pair<int, std::string>> properties;
  std::size_t at = 0;
  while (at + 7 <= memo.size()) {
    const uint32_t length = GetLE32(memo, at);
    const uint16_t idLength = GetLE16(memo, at + 4);
    if (idLength == 0 || idLength > 4 || length < 6u + idLength || length > memo.size() - at) break;
    int id = 0;
    for (uint16_t i = idLength; i > 0; --i) id = (id << 8) | static_cast<uint8_t>(memo[at + 6 + i - 1]);
    std::string value = memo.substr(at + 6 + idLength, length - 6 - idLength);
    while (!value.empty() && value.back() == '\0') value.pop_back();
    properties.emplace_back(id, std::move(value));
    at += length;
  }
  return properties;
}

TFoxProContainer ReadFoxProContainer(const fs::path& file) {
  const TDBFHeader header = ReadDBFHeader(file);
  const std::string shown = PathForMessage(file);
  TFoxProContainer container;
  container.File = file;

  std::vector<fs::path> memoFiles;
  FindFiles(file.parent_path(), ExtractFileNameWithoutExt(file.filename().string()) + ".dct", memoFiles);
  if (memoFiles.empty()) throw EVELError(Fmt("Database container \"%s\" has no memo file (.dct) beside it.", shown));
  const std::string memo = ReadFileBytes(memoFiles.front());
  if (memo.size() < kMemoHeaderSize)
    throw EVELError(Fmt("Memo file \"%s\" is too short.", PathForMessage(memoFiles.front())));
  std::size_t blockSize = (static_cast<std::size_t>(static_cast<uint8_t>(memo[6])) << 8) | static_cast<uint8_t>(memo[7]);
  if (blockSize == 0) blockSize = 64;

  // The fields' places in a record, after the deletion flag.
  struct TPlace {
    std::size_t At = 0;
    int Width = 0;
    char Type = 'C';
  };
  std::map<std::string, TPlace> places;
  std::size_t offset = 1;
  for (const TDBFField& field : header.Fields) {
    places[UpperCase(field.Name)] = {offset, field.Width, field.Type};
    offset += static_cast<std::size_t>(field.Width);
  }
  for (const char* name : {"OBJECTID", "PARENTID", "OBJECTTYPE", "OBJECTNAME", "PROPERTY"})
    if (places.find(name) == places.end())
      throw EVELError(Fmt("Database container \"%s\" has no field %s.", shown, name));

  const std::string bytes = ReadFileBytes(file);
  auto number = [&](const std::string& record, const TPlace& place) -> int64_t {
    if ((place.Type == 'I' || place.Type == 'M' || place.Type == 'G') && place.Width == 4)
      return static_cast<int32_t>(GetLE32(record, place.At));
    return StrToIntDef(TrimBlanksAndBreaks(record.substr(place.At, static_cast<std::size_t>(place.Width))), 0);
  };
  auto text = [&](const std::string& record, const TPlace& place) {
    return header.CodePage.ToText(TrimmedField(record.substr(place.At, static_cast<std::size_t>(place.Width))));
  };

  struct TObject {
    int64_t Id = 0, Parent = 0;
    std::string Type, Name;
    std::vector<std::pair<int, std::string>> Properties;
  };
  std::vector<TObject> objects;
  for (uint32_t i = 0; i < header.RecordCount; ++i) {
    const std::string record =
        bytes.substr(header.HeaderSize + static_cast<std::size_t>(i) * header.RecordSize, header.RecordSize);
    if (record.size() != header.RecordSize || record[0] == '*') continue;
    TObject object;
    object.Id = number(record, places["OBJECTID"]);
    object.Parent = number(record, places["PARENTID"]);
    object.Type = text(record, places["OBJECTTYPE"]);
    object.Name = text(record, places["OBJECTNAME"]);
    if (object.Type != "Table" && object.Type != "Relation") continue;
    try {
      const TPlace& property = places["PROPERTY"];
      const int64_t block = number(record, property);
      object.Properties = ParseFoxProProperties(FoxProMemo(memo, static_cast<uint32_t>(block), blockSize));
    } catch (const EVELError& e) {
      container.Problems.push_back(Fmt("The properties of %s \"%s\" in \"%s\" cannot be read: %s",
                                       LowerCase(object.Type), object.Name, shown, e.what()));
      continue;
    }
    objects.push_back(std::move(object));
  }

  auto property = [&](const TObject& object, TFoxProProperty id) {
    for (const auto& [key, value] : object.Properties)
      if (key == static_cast<int>(id)) return header.CodePage.ToText(value);
    return std::string();
  };
  std::map<int64_t, std::string> tableOfId;
  for (const TObject& object : objects) {
    if (object.Type != "Table") continue;
    TFoxProContainerTable table;
    table.Name = object.Name;
    const std::string path = property(object, TFoxProProperty::Path);
    table.File = ContainerRelativeFile(file.parent_path(), path.empty() ? object.Name + ".dbf" : path);
    std::error_code ec;
    table.Exists = fs::is_regular_file(table.File, ec);
    table.PrimaryKeyTag = property(object, TFoxProProperty::PrimaryKey);
    tableOfId[object.Id] = object.Name;
    container.Tables.push_back(std::move(table));
  }
  for (const TObject& object : objects) {
    if (object.Type != "Relation") continue;
    TFoxProRelation relation;
    relation.Name = object.Name;
    // A relation is kept under its child table.
    if (auto it = tableOfId.find(object.Parent); it != tableOfId.end()) relation.ChildTable = it->second;
    relation.ChildTag = property(object, TFoxProProperty::RelatedChild);
    relation.ParentTable = property(object, TFoxProProperty::RelatedTable);
    relation.ParentTag = property(object, TFoxProProperty::RelatedTag);
    container.Relations.push_back(std::move(relation));
  }
  return container;
}
