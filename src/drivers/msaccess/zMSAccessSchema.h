#pragma once
// The schema rowsets the MS Access catalogue import walks (tables, columns,
// check constraints, indexes, foreign keys, views), made from the plain
// records of zMSAccessRecords.h by a pure function so that every mapping can
// be tested without a file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zDBQuery.h"
#include "drivers/msaccess/zMSAccessRecords.h"

// ---- Schema rowsets

enum class TAccessSchema : uint8_t { Tables, Columns, CheckConstraints, Indexes, ForeignKeys, Views };
constexpr int kAccessSchemaCount = 6;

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
// The indicator of a complex column (attachment, multi-value, version history).
constexpr int kAccessComplexTypeCode = 136;
// The rowsets, with the columns the import reads; tableName restricts the
// columns rowset to one table (empty: all). The views rowset lists every
// saved query with its QUERY_TYPE; VIEW_DEFINITION holds the statement of a
// select query, or is NULL with the reason in FAULT when its parts make none.
// Indexes that only serve a relationship are left out of the index rowset:
// they are the relationship's.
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
