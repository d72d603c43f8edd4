// Built into the reader program only, outside any unity batch: glib's macros
// must not meet other units. It uses the standard library alone, so that the
// reader loads nothing but libmdb and starts at once.
#include "drivers/msaccess/zMSAccessFile.h"
#include "drivers/msaccess/zMSAccessWire.h"

#include <mdbsql.h>
#include <mdbtools.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include "utils/zError.h"

namespace {

// libmdb reads any bytes it is given and trusts the sizes it finds; a file
// that is no Jet or ACE database is refused before it gets there.
bool LooksLikeAccessFile(const std::filesystem::path& file) {
  // Requires a full first 2048 bytes and the engine's name in the 15 bytes from offset 4. A
  // shorter file, a missing one or any other signature gives false. Both entry points at the end
  // call this before libmdb opens the file.
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::array<char, 2048> page{};
  in.read(page.data(), static_cast<std::streamsize>(page.size()));
  if (in.gcount() != static_cast<std::streamsize>(page.size())) return false;
  const std::string_view magic(page.data() + 4, 15);
  return magic == "Standard Jet DB" || magic == "Standard ACE DB";
}

// With this deleter the handle is closed on every way out, including the throws in the middle of
// reading. A unique_ptr does not call its deleter for null, so a failed open needs no special
// case.
struct TMdbCloser {
  void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
using TMdbHandle = std::unique_ptr<MdbHandle, TMdbCloser>;

struct TTableDefFree {
  void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using TMdbTable = std::unique_ptr<MdbTableDef, TTableDefFree>;

// libmdb returns null for a missing name or property; building a std::string from null is
// undefined, so its texts pass through here and null becomes empty text.
std::string Engine(const char* text) { return text == nullptr ? std::string() : std::string(text); }

bool SameAsciiText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A property that is not set counts as off. Besides the words, both 1 and -1 count as on, since
// Access represents True as -1.
bool PropertyOn(const char* value) {
  if (value == nullptr) return false;
  const std::string text = Engine(value);
  return SameAsciiText(text, "yes") || SameAsciiText(text, "true") || text == "1" || text == "-1";
}

// libmdb writes numbers of bound columns as decimal texts; anything else
// reads as 0.
int Number(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number: "12" gives 12, while "12a", an empty text or a value too
  // large for int gives 0.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

template <class T>
T* At(GPtrArray* array, unsigned int index) {
  // A missing array and an index past its end both give null, so callers need only the one test.
  return array != nullptr && index < array->len ? static_cast<T*>(g_ptr_array_index(array, index)) : nullptr;
}

TAccessColumnRecord ReadColumn(const MdbColumn& column) {
  TAccessColumnRecord record;
  record.Name = Engine(column.name);
  record.JetType = column.col_type;
  record.Size = column.col_size;
  record.Precision = column.col_prec;
  record.Scale = column.col_scale;
  record.AutoNumber = column.is_long_auto != 0;
  record.Required = PropertyOn(mdb_col_get_prop(&column, "Required"));
  // HasDefault records that the property exists, which keeps a default of empty text apart from no
  // default at all.
  if (const char* def = mdb_col_get_prop(&column, "DefaultValue")) {
    record.HasDefault = true;
    record.DefaultValue = Engine(def);
  }
  record.Description = Engine(mdb_col_get_prop(&column, "Description"));
  record.ValidationRule = Engine(mdb_col_get_prop(&column, "ValidationRule"));
  record.Expression = Engine(mdb_col_get_prop(&column, "Expression"));
  return record;
}

// Translates the key column numbers into names by looking them up in record.Columns, so ReadTable
// has to fill the columns first. An index definition that does not fit raises the failure text,
// which ends the reading of the whole catalogue.
void ReadIndexes(MdbTableDef& table, TAccessTableRecord& record, const std::string& failure) {
  // libmdb answers NULL whether it read the indexes or not; what it read is
  // left in the table definition.
  mdb_read_indices(&table);
  GPtrArray* indexes = table.indices;
  if (indexes == nullptr) return;
  // Bounded by both the table's own count and the length of the array, because the count comes
  // from the file and the array may hold fewer entries.
  for (unsigned int i = 0; i < table.num_idxs && i < indexes->len; ++i) {
    const MdbIndex* index = At<MdbIndex>(indexes, i);
    if (index == nullptr) continue;
    TAccessIndexRecord out;
    out.Name = Engine(index->name);
    out.Kind = index->index_type == 1   ? TAccessIndexKind::Primary
               : index->index_type == 2 ? TAccessIndexKind::ForeignKey
                                        : TAccessIndexKind::Plain;
    // A primary key is unique by definition, so it is marked so even when the flag is not set in
    // the file.
    out.Unique = (index->flags & MDB_IDX_UNIQUE) != 0 || out.Kind == TAccessIndexKind::Primary;
    // key_col_num and key_col_order have room for MDB_MAX_IDX_COLS entries; a larger count would
    // make the loop below read past them.
    if (index->num_keys > MDB_MAX_IDX_COLS) throw EVELError(failure);
    for (unsigned int k = 0; k < index->num_keys; ++k) {
      const int number = index->key_col_num[k];
      // Column numbers start at 1: in a table of five columns, number 1 is Columns[0] and number 5
      // is Columns[4], while 0 and 6 are refused.
      if (number < 1 || static_cast<std::size_t>(number) > record.Columns.size()) throw EVELError(failure);
      out.Keys.push_back({record.Columns[static_cast<std::size_t>(number - 1)].Name, index->key_col_order[k] == MDB_DESC});
    }
    record.Indexes.push_back(std::move(out));
  }
}

TAccessTableRecord ReadTable(MdbCatalogEntry& entry, const std::string& failure) {
  TAccessTableRecord record;
  record.Name = Engine(entry.object_name);
  TMdbTable table(mdb_read_table(&entry));
  if (!table) throw EVELError(failure);
  GPtrArray* columns = mdb_read_columns(table.get());
  // A column list shorter or longer than the table definition announces means a damaged
  // definition, so the file is refused rather than imported with columns missing.
  if (columns == nullptr || columns->len != table->num_cols) throw EVELError(failure);
  record.Description = Engine(mdb_table_get_prop(table.get(), "Description"));
  for (unsigned int c = 0; c < columns->len; ++c)
    if (const MdbColumn* column = At<MdbColumn>(columns, c)) record.Columns.push_back(ReadColumn(*column));
  ReadIndexes(*table, record, failure);
  return record;
}

// The named columns of every row of a system table, as texts. A file without
// the table, or whose table lacks one of the columns, gives no rows.
std::vector<std::vector<std::string>> ReadSystemRows(MdbHandle& mdb, const char* tableName,
                                                     const std::vector<const char*>& columnNames) {
  // libmdb takes the name as a pointer to non-const characters, hence the local copy; the column
  // names below are copied for the same reason.
  std::string name = tableName;
  TMdbTable table(mdb_read_table_by_name(&mdb, name.data(), MDB_TABLE));
  if (!table) return {};
  // Columns can be bound by name only after they have been read.
  mdb_read_columns(table.get());
  const std::size_t count = columnNames.size();
  // Each bound column gets its own buffer, into which mdb_fetch_row writes every row. libmdb keeps
  // the raw pointers, so neither these vectors nor lengths may be resized after the binding.
  std::vector<std::vector<char>> buffers(count, std::vector<char>(mdb.bind_size + 1));
  std::vector<int> lengths(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string column = columnNames[i];
    if (mdb_bind_column_by_name(table.get(), column.data(), buffers[i].data(), &lengths[i]) < 0) return {};
  }
  mdb_rewind_table(table.get());
  std::vector<std::vector<std::string>> rows;
  while (mdb_fetch_row(table.get())) {
    std::vector<std::string> row;
    for (std::size_t i = 0; i < count; ++i) {
      // The reported length is held between 0 and bind_size: -1 becomes 0, and a length above the
      // buffer size is cut to it. The text is then also ended at its first zero byte, because
      // Engine reads it as a C string.
      const std::size_t length =
          std::min<std::size_t>(static_cast<std::size_t>(std::max(lengths[i], 0)), mdb.bind_size);
      row.push_back(Engine(std::string(buffers[i].data(), length).c_str()));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The rows of MSysRelationships; a file without one has no relationships.
void ReadRelations(MdbHandle& mdb, TAccessCatalogue& catalogue) {
  // The row positions used below follow the order of the column names in this call, so the two
  // have to be changed together. A relationship over several columns yields one record per column,
  // told apart by ColumnIndex.
  for (const std::vector<std::string>& row :
       ReadSystemRows(mdb, "MSysRelationships",
                      {"szRelationship", "szObject", "szColumn", "szReferencedObject", "szReferencedColumn", "grbit",
                       "icolumn"})) {
    TAccessRelationRecord relation;
    relation.Name = row[0];
    relation.Table = row[1];
    relation.Column = row[2];
    relation.ReferencedTable = row[3];
    relation.ReferencedColumn = row[4];
    relation.Flags = Number(row[5]);
    relation.ColumnIndex = Number(row[6]);
    catalogue.Relations.push_back(std::move(relation));
  }
}

// The saved queries: their names and flags from MSysObjects, their parts
// from MSysQueries, matched by the object's id.
void ReadQueries(MdbHandle& mdb, TAccessCatalogue& catalogue) {
  constexpr int kQueryObject = 5;
  // Maps an object's id to its position in catalogue.Queries. A position stays right while the
  // vector grows, where a pointer to an element would not.
  std::map<std::string, std::size_t> byId;
  for (const std::vector<std::string>& row : ReadSystemRows(mdb, "MSysObjects", {"Id", "Name", "Type", "Flags"})) {
    if (Number(row[2]) != kQueryObject) continue;
    byId.emplace(row[0], catalogue.Queries.size());
    catalogue.Queries.push_back({row[1], Number(row[3]), {}});
  }
  for (const std::vector<std::string>& row : ReadSystemRows(
           mdb, "MSysQueries", {"ObjectId", "Attribute", "Flag", "Name1", "Name2", "Expression"})) {
    const auto query = byId.find(row[0]);
    // Parts whose object was not collected as a query in the first pass are dropped. The rest keep
    // the order in which the table yields them.
    if (query == byId.end()) continue;
    catalogue.Queries[query->second].Rows.push_back(
        {Number(row[1]), Number(row[2]), row[3], row[4], row[5]});
  }
}

}  // namespace

// Reads everything in one go and closes the file on return, so the result holds copies and no
// libmdb pointers. Any table that cannot be read raises and no partial catalogue comes back. The
// engineFileName is used only in the error text, while file is what gets opened.
TAccessCatalogue ReadAccessCatalogue(const std::filesystem::path& file, std::string_view engineFileName) {
  const std::string failure = CannotOpenAccessText(engineFileName);
  if (!LooksLikeAccessFile(file)) throw EVELError(failure);
  TMdbHandle mdb(mdb_open(file.c_str(), MDB_NOFLAGS));
  if (!mdb) throw EVELError(failure);
  // A handle for a file that holds no database comes back; its catalogue
  // then cannot be read.
  if (mdb_read_catalog(mdb.get(), MDB_ANY) == nullptr) throw EVELError(failure);
  TAccessCatalogue catalogue;
  // Jet 3 stores text with one byte per character and later formats with two, and column sizes are
  // in bytes: a text column of size 100 holds 100 characters in a Jet 3 file and 50 in a later
  // one.
  catalogue.BytesPerCharacter = IS_JET3(mdb.get()) ? 1 : 2;
  for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
    MdbCatalogEntry* entry = At<MdbCatalogEntry>(mdb->catalog, i);
    if (entry == nullptr) continue;
    switch (entry->object_type) {
      case MDB_TABLE:
        // System tables are recorded by name and kind alone. Their definitions are not read, so an
        // odd one cannot make the whole file fail.
        if (mdb_is_system_table(entry)) {
          catalogue.Tables.push_back({Engine(entry->object_name), TAccessTableKind::SystemTable, {}, {}, {}});
        } else {
          catalogue.Tables.push_back(ReadTable(*entry, failure));
        }
        break;
      case MDB_LINKED_TABLE:
        // A linked table's columns belong to another database, so only its name and kind are
        // recorded.
        catalogue.Tables.push_back({Engine(entry->object_name), TAccessTableKind::LinkedTable, {}, {}, {}});
        break;
      case MDB_QUERY:
        catalogue.Tables.push_back({Engine(entry->object_name), TAccessTableKind::Query, {}, {}, {}});
        break;
      default:
        break;
    }
  }
  // Both calls find their system tables by name through the catalogue that mdb_read_catalog loaded
  // above, so they have to come after it.
  ReadRelations(*mdb, catalogue);
  ReadQueries(*mdb, catalogue);
  return catalogue;
}

TAccessSelectResult RunAccessSelect(const std::filesystem::path& file, std::string_view engineFileName,
                                    std::string_view statement) {
  if (!LooksLikeAccessFile(file)) throw EVELError(CannotOpenAccessText(engineFileName));
  MdbSQL* sql = mdb_sql_init();
  // Frees the SQL state when the function is left, whether by return or by one of the throws
  // below.
  struct TExit {
    MdbSQL* sql;
    ~TExit() { mdb_sql_exit(sql); }
  } exit{sql};
  std::string path = file.string();
  if (mdb_sql_open(sql, path.data()) == nullptr) throw EVELError(CannotOpenAccessText(engineFileName));
  const std::string query = std::string(statement);
  // Either a null result or the error flag counts as a failure. The engine's own message is passed
  // on when there is one, otherwise a general text.
  if (mdb_sql_run_query(sql, query.c_str()) == nullptr || mdb_sql_has_error(sql))
    throw EVELError(mdb_sql_has_error(sql) ? Engine(mdb_sql_last_error(sql)) : "The statement could not be run.");
  TAccessSelectResult result;
  for (unsigned int i = 0; i < sql->num_columns; ++i)
    if (const auto* column = At<MdbSQLColumn>(sql->columns, i)) result.Columns.push_back(Engine(column->name));
  // The reader binds every column of the result when it runs the query.
  if (sql->cur_table == nullptr || sql->bound_values == nullptr) return result;
  while (mdb_sql_fetch_row(sql, sql->cur_table)) {
    std::vector<std::string> row;
    for (unsigned int i = 0; i < sql->num_columns; ++i) {
      const char* value = At<char>(sql->bound_values, i);
      // A missing value is added as empty text rather than skipped, so each row has num_columns
      // entries and later values keep their positions. Null and empty text look the same to the
      // caller.
      row.push_back(Engine(value));
    }
    result.Rows.push_back(std::move(row));
  }
  return result;
}
