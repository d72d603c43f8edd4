#pragma once
// Reading and writing the headers of Paradox table files (".DB") and of
// their primary index (".PX"), as the format is publicly documented. Tables
// are written empty, in the Paradox 7 kind, with code page 1252 unless
// another is asked for; a key is given to a table only while it holds no
// rows, so no index block is ever written. Names are kept in the code page
// the header names; a header without one (before Paradox 4) or with one
// unknown here is read as Windows-1252.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zFieldTypes.h"

// The field type codes of the header.
enum class TParadoxFieldCode : uint8_t {
  Alpha = 0x01,
  Date = 0x02,
  Short = 0x03,
  Long = 0x04,
  Currency = 0x05,
  Number = 0x06,
  Logical = 0x09,
  Memo = 0x0C,
  Binary = 0x0D,
  FmtMemo = 0x0E,
  OLE = 0x0F,
  Graphic = 0x10,
  Time = 0x14,
  Timestamp = 0x15,
  AutoInc = 0x16,
  BCD = 0x17,
  Bytes = 0x18,
};

struct TParadoxField {
  std::string Name;  // engine text
  TParadoxFieldCode Code = TParadoxFieldCode::Alpha;
  // As the header holds it: the width of Alpha and Bytes fields, the leader
  // plus 10 of blob fields, the decimals of BCD fields, the fixed size of
  // the others.
  uint8_t Size = 0;

  // The bytes the field takes in a record.
  int RecordBytes() const;
  // What the data access layer reports: its type, its size, and the units
  // (characters or digits) and decimals of the field descriptor.
  TFieldType DataType() const;
  int DataSize() const;
  int Units() const;
  int Decimals() const;
  bool IsBlob() const;
};

enum class TParadoxFileType : uint8_t { IndexedTable = 0, PrimaryIndex = 1, Table = 2 };

struct TParadoxHeader {
  uint16_t RecordSize = 0;
  uint16_t HeaderSize = 0;
  uint8_t FileType = 2;
  uint8_t MaxTableSize = 2;  // the block size in KB
  uint32_t NumRecords = 0;
  uint16_t FileBlocks = 0;
  uint16_t KeyFieldCount = 0;
  uint8_t FileVersion = 0x0C;
  uint16_t CodePage = 0;  // Paradox 4 and later only
  std::string TableName;       // engine text
  std::string TableNameBytes;  // as the file holds it
  // In a primary index: the key fields, without names.
  std::vector<TParadoxField> Fields;
  // Where the field names end in the header (files that name their fields):
  // a secondary index goes on there with its fields' numbers in the table.
  std::size_t NamesEnd = 0;

  int BlockSize() const { return MaxTableSize * 0x400; }
};

// The header of a table or primary index file; raises a clear error naming
// the file when it is no Paradox file or a size it gives does not fit the
// file (field count, record size, header size, block size, blocks, records).
TParadoxHeader ReadParadoxHeader(const std::filesystem::path& file);
// The same over bytes already read; fileSize is the whole file's size and
// shown names the file in messages.
TParadoxHeader ParseParadoxHeader(std::string_view bytes, uint64_t fileSize, const std::string& shown);

// The field of a column: a type of the local SQL as the driver writes it
// ("VARCHAR(10)", "DECIMAL(10,2)", "BLOB(20,1)" ...); raises naming the
// column when the type is none of them or its size does not fit.
TParadoxField ParadoxFieldOfType(std::string_view column, std::string_view typeText);

// The bytes of an empty table file with the fields, its names in the code
// page; raises when the fields cannot make a Paradox table (no field, too
// many, a name too long or twice, a record too wide) and, naming the column
// or table, for a name the code page cannot hold.
std::string BuildParadoxTable(std::string_view tableName, const std::vector<TParadoxField>& fields,
                              int codePage = 1252);
// Creates the empty table ".DB" (and its ".MB" when it has blob fields):
// never over an existing file, whatever its letter case, and atomically.
void CreateParadoxTable(const std::filesystem::path& file, const std::vector<TParadoxField>& fields,
                        int codePage = 1252);
// Makes the first count fields the key of the still empty table: the table
// header says so and an empty ".PX" beside it holds the key's fields.
// A count of 0 removes the key.
void SetParadoxKeyFieldCount(const std::filesystem::path& file, int count);
// The table's ".DB" and its companion files (".PX", ".MB", ".VAL",
// secondary indexes) whatever their letter case.
void DropParadoxTable(const std::filesystem::path& file);
