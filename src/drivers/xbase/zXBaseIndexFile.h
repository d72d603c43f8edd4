#pragma once
// The index files of xBase tables: the tags of dBase III (".NDX"), Clipper
// (".NTX"), dBase IV (".MDX") and FoxPro (".CDX") index files are read, and
// a tag is added to the ".NTX", ".MDX" or ".CDX" file of a table with the
// keys of the rows it holds, in each tool's own key form: Clipper keeps
// numbers and dates as text, dBase IV numbers as 12-byte BCD and dates as
// doubles, FoxPro both as ordered big-endian doubles. The tree holds the
// keys in the tag's order. Tag names and key expressions are kept in the
// code page of the index's table.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/xbase/zDBFFile.h"
#include "drivers/xbase/zFileCodePage.h"

struct TXBaseIndexTag {
  std::string Name;
  std::string Expression;
  bool Unique = false;
  bool Descending = false;
  // Why this tag could not be read; the other tags of the file still count.
  std::string Error;
};

// What a key is made of: 'C' (character fields joined, Width their sum),
// 'N' (one numeric field with its width and decimals) or 'D' (one date).
struct TXBaseIndexKey {
  char Type = 'C';
  int Width = 0;
  int Decimals = 0;
};

// The key of one row before a file's own form: character keys as the joined
// field bytes, numbers in Number, dates as their "YYYYMMDD" text (blanks for
// none) and their Julian day in Number (0 for none).
struct TXBaseKeyValue {
  std::string Text;
  double Number = 0;
  uint32_t Record = 0;  // from 1
};

// The Julian day of a "YYYYMMDD" date, 0 for a blank one, -1 for text that
// is no date.
double XBaseJulianDay(std::string_view date);
// The "YYYYMMDD" of a Julian day; blanks for 0.
std::string XBaseDateText(double julianDay);

// The tags of the index file, by its extension in any letter case. A file
// that is no index of its kind, or whose sizes do not fit it, raises naming
// the file; a single unreadable tag comes back with its Error set. Names and
// expressions are read in the code page of the table.
std::vector<TXBaseIndexTag> ReadXBaseIndexTags(const std::filesystem::path& file,
                                               const TFileCodePage& codePage = TFileCodePage());

// The key over the fields; raises, naming the index, for a field no key can
// hold (logical, memo) and for a non-character field joined to others.
TXBaseIndexKey XBaseIndexKey(std::string_view indexName, const std::vector<TDBFField>& fields);

// The name a tag is kept under: in upper case, cut to the 10 bytes it takes
// in the code page (never inside a character); a name the code page cannot
// hold raises naming the index.
std::string XBaseTagName(std::string_view name, const TFileCodePage& codePage = TFileCodePage());

// True for the index files dBase IV and FoxPro open with their table
// (".MDX", ".CDX"), which the table's header must announce.
bool XBaseIndexOpensWithTable(const std::filesystem::path& file);

// The keys of the tag (any name for a one-key ".NTX" file) in the order of
// its tree, with the key type ('C', 'N' or 'D') the caller knows from the
// table; a tree that does not fit the file raises naming it.
std::vector<TXBaseKeyValue> ReadXBaseIndexKeys(const std::filesystem::path& file, std::string_view tagName,
                                               char keyType, const TFileCodePage& codePage = TFileCodePage());

// Adds the tag (Name is the index's name, used in errors and cut by
// XBaseTagName) by the file's extension: ".NTX" makes a new file, as it holds
// one key; ".MDX" and ".CDX" make the file or add the tag to it. tableName
// is the table the MDX header names. Names and the expression are written
// in the table's code page; what it cannot hold raises naming the index (or
// the table) and writes nothing. The file is written atomically. rows are
// the keys of the table's rows, every one of which the tag holds (a unique
// tag the first record of each key).
void AddXBaseIndexTag(const std::filesystem::path& file, std::string_view tableName, const TXBaseIndexTag& tag,
                      const TXBaseIndexKey& key, const TFileCodePage& codePage = TFileCodePage(),
                      const std::vector<TXBaseKeyValue>& rows = {});
