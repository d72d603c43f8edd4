#pragma once
// The plain records of an MS Access file's catalogue: the values libmdb
// reads (column type codes, the auto-number flag, index flags, the rows of
// MSysRelationships and MSysQueries). They are what the file reader hands
// back across its pipe, so they hold only texts and numbers.
#include <cstdint>
#include <string>
#include <vector>

// libmdb's column type codes.
enum TAccessJetType : int {
  jtBoolean = 0x01,
  jtByte = 0x02,
  jtInteger = 0x03,
  jtLong = 0x04,
  jtCurrency = 0x05,
  jtSingle = 0x06,
  jtDouble = 0x07,
  jtDateTime = 0x08,
  jtBinary = 0x09,
  jtText = 0x0a,
  jtOLE = 0x0b,
  jtMemo = 0x0c,
  jtReplicationID = 0x0f,
  jtDecimal = 0x10,
  jtComplex = 0x12,
};

// MSysRelationships grbit flags.
constexpr int kAccessRelationUnenforced = 2;
constexpr int kAccessRelationCascadeUpdates = 256;
constexpr int kAccessRelationCascadeDeletes = 4096;

struct TAccessColumnRecord {
  std::string Name;
  int JetType = 0;
  // In libmdb's unit: bytes, two to a character in Jet 4 and later files.
  int Size = 0;
  int Precision = 0, Scale = 0;
  bool AutoNumber = false;
  bool Required = false;
  bool HasDefault = false;
  std::string DefaultValue, Description, ValidationRule;
  // A calculated column's expression (its Expression property); empty for
  // a column that holds its own values.
  std::string Expression;
};

enum class TAccessTableKind : uint8_t { Table, SystemTable, LinkedTable, Query };

enum class TAccessIndexKind : uint8_t { Plain, Primary, ForeignKey };

struct TAccessIndexRecord {
  std::string Name;
  TAccessIndexKind Kind = TAccessIndexKind::Plain;
  bool Unique = false;
  struct TKey {
    std::string Column;
    bool Descending = false;
  };
  std::vector<TKey> Keys;
};

struct TAccessTableRecord {
  std::string Name;
  TAccessTableKind Kind = TAccessTableKind::Table;
  std::string Description;
  std::vector<TAccessColumnRecord> Columns;
  std::vector<TAccessIndexRecord> Indexes;
};

// One row of MSysRelationships: one column pair of a relationship.
struct TAccessRelationRecord {
  std::string Name;              // szRelationship
  std::string Table, Column;     // szObject, szColumn: the referencing side
  std::string ReferencedTable;   // szReferencedObject
  std::string ReferencedColumn;  // szReferencedColumn
  int Flags = 0;                 // grbit
  int ColumnIndex = 0;           // icolumn
};

// One row of MSysQueries: one part of a saved query (its kind, an input
// table, an output column, a join, a clause). Access keeps no query text;
// the text is made again from these parts.
struct TAccessQueryRow {
  int Attribute = 0;
  int Flag = 0;
  std::string Name1, Name2, Expression;
};

struct TAccessQueryRecord {
  std::string Name;
  int ObjectFlags = 0;  // MSysObjects.Flags: the kind, when no row gives it
  std::vector<TAccessQueryRow> Rows;
};

struct TAccessCatalogue {
  // 1 in Jet 3 files, 2 in later ones (their texts are UCS-2).
  int BytesPerCharacter = 2;
  std::vector<TAccessTableRecord> Tables;
  std::vector<TAccessRelationRecord> Relations;
  std::vector<TAccessQueryRecord> Queries;
};

// The rows of one SELECT run on a file; texts as libmdb writes them.
struct TAccessSelectResult {
  std::vector<std::string> Columns;
  std::vector<std::vector<std::string>> Rows;
};
