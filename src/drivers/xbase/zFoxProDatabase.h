#pragma once
// Visual FoxPro's database container: a ".DBC" table (with its ".DCT" memo
// file) that names the database's tables, their primary keys and the
// persistent relations between them. Each record is an object; its
// properties sit in a binary memo: per property a 4-byte length (of the
// whole entry), a 2-byte length of the identifier, the identifier, then the
// value (strings end in a zero byte).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct TFoxProContainerTable {
  std::string Name;            // the table's name in the container
  std::filesystem::path File;  // its ".DBF", beside the container or where its path says
  std::string PrimaryKeyTag;   // empty without one
  bool Exists = false;
};

struct TFoxProRelation {
  std::string Name;        // the record's own name ("Relation 1", ...)
  std::string ChildTable;  // names in the container
  std::string ChildTag;
  std::string ParentTable;
  std::string ParentTag;
};

struct TFoxProContainer {
  std::filesystem::path File;
  std::vector<TFoxProContainerTable> Tables;
  std::vector<TFoxProRelation> Relations;
  // What could not be read, one sentence each; the rest is still given.
  std::vector<std::string> Problems;

  const TFoxProContainerTable* FindTable(const std::string& name) const;
};

// Property identifiers of the container's objects.
enum class TFoxProProperty : uint8_t {
  Path = 1,
  RelatedChild = 13,  // the child table's tag of a relation
  RelatedTable = 18,  // the parent table of a relation
  RelatedTag = 19,    // the parent table's tag of a relation
  PrimaryKey = 20,
};

// Reads the container; raises a clear error naming the file when it is no
// table or its memo file is missing.
TFoxProContainer ReadFoxProContainer(const std::filesystem::path& file);

// The properties of one memo value, identifier and value (trailing zero
// bytes cut); a damaged entry ends the list.
std::vector<std::pair<int, std::string>> ParseFoxProProperties(const std::string& memo);
