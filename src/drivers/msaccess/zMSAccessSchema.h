#pragma once
// What the MS Access driver knows of a file's catalogue, in two layers: plain
// records holding the values libmdb reads (column type codes, the
// auto-number flag, index flags, the rows of MSysRelationships), and the
// five schema rowsets the catalogue import walks (tables, columns, check
// constraints, indexes, foreign keys), made from those records by a pure
// function so that every mapping can be tested without a file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zDBQuery.h"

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

struct TAccessCatalogue {
  // 1 in Jet 3 files, 2 in later ones (their texts are UCS-2).
  int BytesPerCharacter = 2;
  std::vector<TAccessTableRecord> Tables;
  std::vector<TAccessRelationRecord> Relations;
};

// ---- Schema rowsets

enum class TAccessSchema : uint8_t { Tables, Columns, CheckConstraints, Indexes, ForeignKeys };

enum class TAccessFieldKind : uint8_t { Text, Integer, Boolean };

// Rows of named, typed columns; a Boolean value is held as the integer 0 or 1.
struct TAccessRowset {
  struct TColumn {
    std::string Name;
    TAccessFieldKind Kind = TAccessFieldKind::Text;
  };
  std::vector<TColumn> Columns;
  std::vector<TDBRow> Rows;

  // Without regard to case; -1 when absent.
  int ColumnIndex(std::string_view name) const;
};

// One row of a rowset read by column name. A column the rowset lacks reads
// as NULL.
class TAccessRow {
public:
  TAccessRow(const TAccessRowset& rowset, std::size_t row) : rowset_(rowset), row_(rowset.Rows[row]) {}
  bool Has(std::string_view column) const { return rowset_.ColumnIndex(column) >= 0; }
  bool IsNull(std::string_view column) const { return Value(column).IsNull(); }
  bool IsBoolean(std::string_view column) const;
  std::string Text(std::string_view column) const { return Value(column).AsString(); }
  // NULL reads as 0; a text that is no number raises.
  int64_t Integer(std::string_view column) const { return Value(column).AsInteger(); }
  bool Boolean(std::string_view column) const { return Value(column).AsInteger() != 0; }
  const TDBValue& Value(std::string_view column) const;

private:
  const TAccessRowset& rowset_;
  const TDBRow& row_;
};

// The OLE DB type indicator of a column, as a provider's column rowset
// reports it in DATA_TYPE.
int AccessDataTypeCode(const TAccessColumnRecord& column);
// The five rowsets, with the columns the import reads; tableName restricts
// the columns rowset to one table (empty: all).
TAccessRowset SynthesizeAccessSchema(const TAccessCatalogue& catalogue, TAccessSchema schema,
                                     std::string_view tableName = {});

// Where the driver's catalogue import gets its rowsets.
class IVELAccessSchemaSource {
public:
  virtual ~IVELAccessSchemaSource() = default;
  // Raises when the source cannot give the rowset.
  virtual TAccessRowset OpenSchema(TAccessSchema schema, std::string_view tableName) = 0;
  // Opens the table and names its auto-increment fields; raises when the
  // table cannot be opened.
  virtual std::vector<std::string> AutoIncrementFields(std::string_view tableName) = 0;
};

// Rowsets synthesized from a catalogue read once.
class TAccessCatalogueSource : public IVELAccessSchemaSource {
public:
  explicit TAccessCatalogueSource(TAccessCatalogue catalogue) : catalogue_(std::move(catalogue)) {}
  TAccessRowset OpenSchema(TAccessSchema schema, std::string_view tableName) override;
  std::vector<std::string> AutoIncrementFields(std::string_view tableName) override;
  const TAccessCatalogue& Catalogue() const { return catalogue_; }

private:
  TAccessCatalogue catalogue_;
};

// Rowsets as a provider would hand them, given whole: what tests feed the
// import. A schema without a rowset raises, as a provider refusing it.
class TAccessRecordedSource : public IVELAccessSchemaSource {
public:
  TAccessRowset Rowsets[5];
  bool Present[5] = {true, true, true, true, true};
  // "table.column" of every auto-increment field.
  std::vector<std::string> AutoIncrement;

  void Set(TAccessSchema schema, TAccessRowset rowset);
  TAccessRowset OpenSchema(TAccessSchema schema, std::string_view tableName) override;
  std::vector<std::string> AutoIncrementFields(std::string_view tableName) override;
};
