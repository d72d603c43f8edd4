/*
 * Turns the catalogue records into rowsets shaped like those of an OLE DB provider and reads
 * rowset values back by column name. SynthesizeAccessSchema picks one builder per schema kind; the
 * builder fixes its columns with Shape, then pushes rows whose values follow the same order, since
 * position alone ties a value to its column. The builders read the catalogue and keep no state
 * between calls, so the rowsets can be asked for in any order. TAccessCatalogueSource serves them
 * from the catalogue it owns and answers the auto-increment question straight from the records.
 */
#include "drivers/msaccess/zMSAccessSchema.h"

#include <algorithm>

#include "drivers/msaccess/zMSAccessQueries.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

// A linear search in which the first match wins. Callers must test for -1 before they cast the
// result to an unsigned index.
int TAccessRowset::ColumnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < Columns.size(); ++i)
    if (SameText(Columns[i].Name, name)) return static_cast<int>(i);
  return -1;
}

const TDBValue& TAccessRow::Value(std::string_view column) const {
  // The method returns a reference, so the NULL it hands out for an absent column has to outlive
  // the call; a local or temporary value would dangle. A row shorter than the column list reads as
  // NULL too.
  static const TDBValue kNull;
  const int i = rowset_.ColumnIndex(column);
  if (i < 0 || static_cast<std::size_t>(i) >= row_.size()) return kNull;
  return row_[static_cast<std::size_t>(i)];
}

// Answers from the column's declared kind, not from the value: a Boolean is stored as the integer
// 0 or 1 and could not be told from a number otherwise. An absent column gives false.
bool TAccessRow::IsBoolean(std::string_view column) const {
  const int i = rowset_.ColumnIndex(column);
  return i >= 0 && rowset_.Columns[static_cast<std::size_t>(i)].Kind == TAccessFieldKind::Boolean;
}

namespace {

// OLE DB column flags the providers set.
constexpr int64_t kFlagFixedLength = 0x10;
// AddColumnRows sets or leaves out these two flags together.
constexpr int64_t kFlagNullable = 0x20;
constexpr int64_t kFlagMayBeNull = 0x40;
constexpr int64_t kFlagLong = 0x80;

// OLE DB's COLLATION of an index column.
constexpr int64_t kCollationAscending = 1;
constexpr int64_t kCollationDescending = 2;

TDBValue Flag(bool on) { return TDBValue(static_cast<int64_t>(on ? 1 : 0)); }

// Gives an empty rowset with its columns named. The order written here is the order in which the
// builder must push its values.
TAccessRowset Shape(std::initializer_list<TAccessRowset::TColumn> columns) {
  TAccessRowset rowset;
  rowset.Columns.assign(columns.begin(), columns.end());
  return rowset;
}

using K = TAccessFieldKind;

std::string TableType(TAccessTableKind kind) {
  switch (kind) {
    case TAccessTableKind::Table: return "TABLE";
    case TAccessTableKind::SystemTable: return "SYSTEM TABLE";
    case TAccessTableKind::LinkedTable: return "LINK";
    case TAccessTableKind::Query: return "VIEW";
  }
  return "TABLE";
}

// Lists system tables, linked tables and queries along with the plain ones; TABLE_TYPE is what
// tells them apart. An empty description becomes NULL.
TAccessRowset Tables(const TAccessCatalogue& catalogue) {
  TAccessRowset rowset = Shape({{"TABLE_NAME", K::Text}, {"TABLE_TYPE", K::Text}, {"DESCRIPTION", K::Text}});
  for (const TAccessTableRecord& table : catalogue.Tables)
    rowset.Rows.push_back({TDBValue(table.Name), TDBValue(TableType(table.Kind)),
                           table.Description.empty() ? TDBValue() : TDBValue(table.Description)});
  return rowset;
}

// Long columns count as variable ones as well, so they never get the fixed-length flag.
bool IsLongColumn(int jetType) { return jetType == jtMemo || jetType == jtOLE; }
bool IsVariableColumn(int jetType) { return jetType == jtText || jetType == jtBinary || IsLongColumn(jetType); }

// Appends one row per column of the table. The thirteen values pushed must match the thirteen
// columns that Columns() declares, in number and order. The ordinal is the column's place in the
// record, counted from 1.
void AddColumnRows(TAccessRowset& rowset, const TAccessCatalogue& catalogue, const TAccessTableRecord& table) {
  int ordinal = 0;
  for (const TAccessColumnRecord& column : table.Columns) {
    ++ordinal;
    const int code = AccessDataTypeCode(column);
    // Stays NULL for types without a length. Text is counted in characters: a Size of 100 gives 50
    // at two bytes per character and 100 at one. Binary is counted in bytes, and long columns
    // report 0. The max() keeps a width of zero from dividing by zero.
    TDBValue maxLength;
    if (column.JetType == jtText)
      maxLength = static_cast<int64_t>(column.Size / std::max(1, catalogue.BytesPerCharacter));
    else if (column.JetType == jtBinary)
      maxLength = static_cast<int64_t>(column.Size);
    else if (IsLongColumn(column.JetType))
      maxLength = static_cast<int64_t>(0);
    const bool numeric = column.JetType == jtDecimal;
    // libmdb 1.0 reads an ACE or Jet 4 decimal's precision and scale from
    // each other's byte. Jet refuses a scale above the precision, so such a
    // pair is one read crosswise: NUMERIC(18,6) arrives as 6 and 18.
    const int precision = std::max(column.Precision, column.Scale);
    // A pair that arrives the right way round passes through unchanged: 18 and 6 also give
    // precision 18 and scale 6. Only decimals report the two values; other types leave them NULL.
    const int scale = std::min(column.Precision, column.Scale);
    // A nullable Long column gets 0x10 + 0x20 + 0x40 = 0x70; a nullable memo gets 0x80 + 0x20 +
    // 0x40 = 0xe0. A required Long column keeps 0x10 alone.
    int64_t flags = IsLongColumn(column.JetType) ? kFlagLong : 0;
    if (!IsVariableColumn(column.JetType)) flags |= kFlagFixedLength;
    if (!column.Required) flags |= kFlagNullable | kFlagMayBeNull;
    // HasDefault, not the text itself, decides whether COLUMN_DEFAULT is filled; the description
    // and the expression become NULL simply by being empty.
    rowset.Rows.push_back({
        TDBValue(table.Name),
        TDBValue(column.Name),
        TDBValue(static_cast<int64_t>(ordinal)),
        Flag(column.HasDefault),
        column.HasDefault ? TDBValue(column.DefaultValue) : TDBValue(),
        TDBValue(flags),
        Flag(!column.Required),
        TDBValue(static_cast<int64_t>(code)),
        maxLength,
        numeric ? TDBValue(static_cast<int64_t>(precision)) : TDBValue(),
        numeric ? TDBValue(static_cast<int64_t>(scale)) : TDBValue(),
        column.Description.empty() ? TDBValue() : TDBValue(column.Description),
        column.Expression.empty() ? TDBValue() : TDBValue(column.Expression),
    });
  }
}

TAccessRowset Columns(const TAccessCatalogue& catalogue, std::string_view tableName) {
  TAccessRowset rowset = Shape({{"TABLE_NAME", K::Text},
                                {"COLUMN_NAME", K::Text},
                                {"ORDINAL_POSITION", K::Integer},
                                {"COLUMN_HASDEFAULT", K::Boolean},
                                {"COLUMN_DEFAULT", K::Text},
                                {"COLUMN_FLAGS", K::Integer},
                                {"IS_NULLABLE", K::Boolean},
                                {"DATA_TYPE", K::Integer},
                                {"CHARACTER_MAXIMUM_LENGTH", K::Integer},
                                {"NUMERIC_PRECISION", K::Integer},
                                {"NUMERIC_SCALE", K::Integer},
                                {"DESCRIPTION", K::Text},
                                {"COLUMN_EXPRESSION", K::Text}});
  // A name that matches no table gives a rowset without rows, not an error.
  for (const TAccessTableRecord& table : catalogue.Tables)
    if (tableName.empty() || SameText(table.Name, tableName)) AddColumnRows(rowset, catalogue, table);
  return rowset;
}

// The constraints come from the columns' validation rules, and their names are made up from table
// and column: a rule on Qty in Orders is named [Orders].[Qty].ValidationRule.
TAccessRowset CheckConstraints(const TAccessCatalogue& catalogue) {
  TAccessRowset rowset = Shape({{"CONSTRAINT_NAME", K::Text}, {"CHECK_CLAUSE", K::Text}});
  for (const TAccessTableRecord& table : catalogue.Tables)
    for (const TAccessColumnRecord& column : table.Columns)
      if (!column.ValidationRule.empty())
        rowset.Rows.push_back({TDBValue(Fmt("[%s].[%s].ValidationRule", table.Name, column.Name)),
                               TDBValue(column.ValidationRule)});
  return rowset;
}

// One row per key column, so a composite index spans several rows that share table and index name,
// and an index without keys yields no row.
TAccessRowset Indexes(const TAccessCatalogue& catalogue) {
  TAccessRowset rowset = Shape({{"TABLE_NAME", K::Text},
                                {"INDEX_NAME", K::Text},
                                {"PRIMARY_KEY", K::Boolean},
                                {"UNIQUE", K::Boolean},
                                {"ORDINAL_POSITION", K::Integer},
                                {"COLUMN_NAME", K::Text},
                                {"COLLATION", K::Integer}});
  for (const TAccessTableRecord& table : catalogue.Tables)
    for (const TAccessIndexRecord& index : table.Indexes) {
      if (index.Kind == TAccessIndexKind::ForeignKey) continue;
      // Starts again for each index; the increment comes before the use, so the first key has
      // position 1.
      int64_t ordinal = 0;
      for (const TAccessIndexRecord::TKey& key : index.Keys)
        rowset.Rows.push_back({TDBValue(table.Name), TDBValue(index.Name),
                               Flag(index.Kind == TAccessIndexKind::Primary), Flag(index.Unique),
                               TDBValue(++ordinal), TDBValue(key.Column),
                               TDBValue(key.Descending ? kCollationDescending : kCollationAscending)});
    }
  return rowset;
}

// The referenced side of a relation fills the PK columns and the referencing side the FK columns.
// Relationships that are not enforced are left out.
TAccessRowset ForeignKeys(const TAccessCatalogue& catalogue) {
  TAccessRowset rowset = Shape({{"PK_TABLE_NAME", K::Text},
                                {"PK_COLUMN_NAME", K::Text},
                                {"FK_TABLE_NAME", K::Text},
                                {"FK_COLUMN_NAME", K::Text},
                                {"ORDINAL", K::Integer},
                                {"UPDATE_RULE", K::Text},
                                {"DELETE_RULE", K::Text},
                                {"FK_NAME", K::Text}});
  // The pairs of one relationship in column order, relationships in the
  // order the system table first names them.
  std::vector<const TAccessRelationRecord*> pairs;
  // Holds each relationship name once, in the spelling met first. With rows B/1, A/0, B/0
  // (name/column index) the names are B, A and the pairs come out as B/0, B/1, A/0, even though
  // the rows of B were not adjacent.
  std::vector<std::string> names;
  for (const TAccessRelationRecord& relation : catalogue.Relations) {
    if ((relation.Flags & kAccessRelationUnenforced) != 0) continue;
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, relation.Name); }))
      names.push_back(relation.Name);
  }
  for (const std::string& name : names) {
    // Marks where this relationship's pairs begin, so that the sort below leaves the groups
    // already gathered alone. The sort is stable: pairs with equal column indexes keep their
    // catalogue order.
    const std::size_t from = pairs.size();
    for (const TAccessRelationRecord& relation : catalogue.Relations)
      if ((relation.Flags & kAccessRelationUnenforced) == 0 && SameText(relation.Name, name)) pairs.push_back(&relation);
    std::stable_sort(pairs.begin() + static_cast<std::ptrdiff_t>(from), pairs.end(),
                     [](const TAccessRelationRecord* a, const TAccessRelationRecord* b) {
                       return a->ColumnIndex < b->ColumnIndex;
                     });
  }
  for (const TAccessRelationRecord* relation : pairs) {
    // The two rules are independent bits: flags of 256 give CASCADE on update and NO ACTION on
    // delete, 4352 (256 + 4096) gives CASCADE for both.
    auto rule = [&](int flag) { return TDBValue((relation->Flags & flag) != 0 ? "CASCADE" : "NO ACTION"); };
    // The column index counts from 0 and ORDINAL from 1. It is widened before the addition, so the
    // largest int does not overflow.
    rowset.Rows.push_back({TDBValue(relation->ReferencedTable), TDBValue(relation->ReferencedColumn),
                           TDBValue(relation->Table), TDBValue(relation->Column),
                           TDBValue(static_cast<int64_t>(relation->ColumnIndex) + 1),
                           rule(kAccessRelationCascadeUpdates), rule(kAccessRelationCascadeDeletes),
                           TDBValue(relation->Name)});
  }
  return rowset;
}

TAccessRowset Views(const TAccessCatalogue& catalogue) {
  TAccessRowset rowset =
      Shape({{"TABLE_NAME", K::Text}, {"VIEW_DEFINITION", K::Text}, {"QUERY_TYPE", K::Text}, {"FAULT", K::Text}});
  for (const TAccessQueryRecord& query : catalogue.Queries) {
    const TAccessQueryKind kind = AccessQueryKind(query);
    TDBValue definition, fault;
    if (kind == TAccessQueryKind::Select) {
      // Caught per query, so that one select whose text cannot be made does not cost the caller
      // the rest of the list. For queries of other kinds both the definition and the fault stay
      // NULL.
      try {
        definition = TDBValue(AccessSelectText(query));
      } catch (const std::exception& e) {
        fault = TDBValue(std::string(e.what()));
      }
    }
    rowset.Rows.push_back({TDBValue(query.Name), definition, TDBValue(AccessQueryKindName(kind)), fault});
  }
  return rowset;
}

}  // namespace

// Not reversible: binary and OLE share 128, text and memo share 130, and only the long flag in
// COLUMN_FLAGS separates them. A type code outside the list is passed on as it is.
int AccessDataTypeCode(const TAccessColumnRecord& column) {
  switch (column.JetType) {
    case jtBoolean: return 11;
    case jtByte: return 17;
    case jtInteger: return 2;
    case jtLong: return 3;
    case jtCurrency: return 6;
    case jtSingle: return 4;
    case jtDouble: return 5;
    case jtDateTime: return 7;
    case jtBinary: return 128;
    case jtText: return 130;
    case jtOLE: return 128;
    case jtMemo: return 130;
    case jtReplicationID: return 72;
    case jtDecimal: return 131;
    case jtComplex: return kAccessComplexTypeCode;
    default: return column.JetType;
  }
}

// Only the columns rowset looks at tableName; the others ignore it. A schema value outside the
// enumeration gives a rowset with neither columns nor rows.
TAccessRowset SynthesizeAccessSchema(const TAccessCatalogue& catalogue, TAccessSchema schema,
                                     std::string_view tableName) {
  switch (schema) {
    case TAccessSchema::Tables: return Tables(catalogue);
    case TAccessSchema::Columns: return Columns(catalogue, tableName);
    case TAccessSchema::CheckConstraints: return CheckConstraints(catalogue);
    case TAccessSchema::Indexes: return Indexes(catalogue);
    case TAccessSchema::ForeignKeys: return ForeignKeys(catalogue);
    case TAccessSchema::Views: return Views(catalogue);
  }
  return {};
}

// Builds the rowset anew at each call, so the caller owns the result and may change it.
TAccessRowset TAccessCatalogueSource::OpenSchema(TAccessSchema schema, std::string_view tableName) {
  return SynthesizeAccessSchema(catalogue_, schema, tableName);
}

// Compares the table name exactly, case included, where Columns() uses SameText. A table without
// auto-number columns gives an empty list; only an unknown table raises.
std::vector<std::string> TAccessCatalogueSource::AutoIncrementFields(std::string_view tableName) {
  for (const TAccessTableRecord& table : catalogue_.Tables) {
    if (table.Name != tableName) continue;
    std::vector<std::string> names;
    for (const TAccessColumnRecord& column : table.Columns)
      if (column.AutoNumber) names.push_back(column.Name);
    return names;
  }
  throw EVELError(Fmt("Table \"%s\" not found.", tableName));
}
