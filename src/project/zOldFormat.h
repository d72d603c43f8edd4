#pragma once
// The oldest project files were plain lines: a header, then sections that
// each begin with a marker line. TVELOldFormat reads the first version of
// such a file and writes it as one VERSION element in the element layout of
// format "3.0", which the file converter then brings up to date like any
// other old version. The file names no target: the caller sets TargetDbms,
// and old type names are mapped onto that target's type list.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "targets/zSLDatatypes.h"
#include "utils/zStringUtils.h"

class TVELOldFormat {
public:
  TSLDatatypes DataTypes;
  std::string TargetDbms;

  // Loads the lines of the file.
  explicit TVELOldFormat(const std::filesystem::path& fileName);

  // The first version of the file as one VERSION element.
  std::string ConvertToXml();

  int32_t NextObjectID() { return ++LastID; }
  // "RELATIONSHIP1", "RELATIONSHIP2", ...
  std::string NewRelationshipName();
  // The first object of the kind (any kind for FindObjectID) with the name,
  // without regard to case; -1 when none.
  int32_t FindEntityID(std::string_view name) const;
  int32_t FindObjectID(std::string_view name) const;
  int32_t FindAttributeID(int32_t entityID, std::string_view name) const;
  // The first relationship read between the two entities; empty when none.
  std::string FindRelationshipName(std::string_view parentName, std::string_view childName) const;
  // The list name the old type becomes on the target; todo gets the best
  // match's message when the name had to be matched.
  std::string MapDataType(std::string_view oldName, std::string& todo) const;
  static std::string YesNoToFlag(std::string_view text);

private:
  enum class TKind : uint8_t { Domain, Entity, TextArea, Relationship };
  struct TObject {
    TKind Kind;
    int32_t ID;
    std::string Name;
    std::string Body = {};
    std::string Shape = {};
    int32_t ParentID = -1;
    int32_t ChildID = -1;
    // A domain's own check text, replaced by its items when it has any.
    std::string Check = {};
  };
  struct TChild {
    int32_t ID;
    std::string Name;
    int32_t OwnerID;
    std::string Element;
  };
  struct TPair {
    std::string Relationship;
    std::string KeyName;
    std::string ForeignKeyName;
  };

  int32_t LastID = 0;
  int32_t LastRelationshipNumber = 0;
  std::vector<TObject> ObjectTable;
  std::vector<TChild> IndexTable;
  std::vector<TChild> AttributeTable;
  std::vector<TPair> PairTable;
  std::vector<std::pair<std::string, std::string>> DomainItems;
  TStringList FileLines;
  // For the words of a file that ends inside a record.
  std::filesystem::path FileName;

  // Raises the list's index error past the last line: a truncated section.
  const std::string& Line(size_t index) const;
  size_t ReadDomain(size_t marker);
  size_t ReadDomainItem(size_t marker);
  size_t ReadEntity(size_t marker);
  size_t ReadAttribute(size_t marker);
  size_t ReadIndex(size_t marker);
  size_t ReadRelation(size_t marker);
  size_t ReadTextArea(size_t marker);
  struct THeader {
    std::string Name, Description, Author, Copyright, Modified;
    int32_t Width = 2000;
    int32_t Height = 1000;
  };
  std::string WriteResult(const THeader& header) const;
};
