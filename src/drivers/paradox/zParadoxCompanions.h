#pragma once
// Reading what a Paradox table keeps beside its ".DB" file: the validity
// file (".VAL": per field a required flag, minimum, maximum, default,
// picture and table look-up, and the referential-integrity links in which
// the table is the dependent side) and the secondary indexes (".Xnn" for a
// single field, ".XGn" for a named one). The layouts are the ones public
// notes on the format describe; every offset and length is checked against
// the bytes, and a file that does not fit is refused with a message that
// names it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct TParadoxIndexDesc {
  std::string Name;
  bool Primary = false, Unique = false, Descending = false;
  std::vector<int> KeyFields;  // field numbers, from 1
};

// A field's validity check; empty texts are not set. Values are written as
// SQL literals of the field's type ('text', '2024-01-31', 12.5, TRUE).
struct TParadoxValCheck {
  int FieldNumber = 0;  // from 1
  bool Required = false;
  std::string DefaultValue, MinimumValue, MaximumValue;
  std::string Picture;      // the input mask
  std::string LookupTable;  // the look-up table's file
  // What the check holds that could not be read (values of BCD and byte
  // fields), in words, for a message.
  std::string Unread;
};

// A referential-integrity descriptor: this table is the dependent (child)
// side or the master; field numbers from 1, a 0 ends a list.
struct TParadoxRefIntDesc {
  std::string Name;
  bool Dependent = true;
  std::string OtherTableFile;
  std::vector<int> Fields, OtherFields;
};

struct TParadoxValFile {
  std::vector<TParadoxValCheck> Checks;
  std::vector<TParadoxRefIntDesc> Links;  // the links in which the table is the dependent
};

// The validity file's bytes; shown names the file in messages, codePage is
// the table's (0 or one this program lacks: Windows-1252).
TParadoxValFile ParseParadoxValFile(std::string_view bytes, const std::string& shown, int codePage);
TParadoxValFile ReadParadoxValFile(const std::filesystem::path& file, int codePage);

// A secondary index file of a table whose fields (in order) and number of
// key fields are given: its name (the field's for an unnamed single-field
// index), the table's field numbers it sorts by, unique and descending.
TParadoxIndexDesc ParseParadoxSecondaryIndex(std::string_view bytes, uint64_t fileSize, const std::string& shown,
                                             const std::vector<std::string>& tableFields, int tableKeyFields);
TParadoxIndexDesc ReadParadoxSecondaryIndex(const std::filesystem::path& file,
                                            const std::vector<std::string>& tableFields, int tableKeyFields);
// The table's secondary index files (".X??", ".XG?"), sorted by name.
std::vector<std::filesystem::path> ParadoxSecondaryIndexFiles(const std::filesystem::path& tableFile);
