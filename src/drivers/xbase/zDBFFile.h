#pragma once
// Reading and writing the header of xBase table files (".DBF"): the version
// byte, the record count and sizes, and the field descriptors. Tables are
// written empty, in the Clipper kind every xBase tool reads. Names are kept
// in the code page of the table's language driver byte (header offset 29);
// a table without one is read and written in Windows-1252.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zFieldTypes.h"
#include "drivers/xbase/zFileCodePage.h"

struct TDBFField {
  std::string Name;  // engine text
  char Type = 'C';
  int Width = 0;
  int Decimals = 0;
};

struct TDBFHeader {
  uint8_t Version = 0x03;
  uint32_t RecordCount = 0;
  uint16_t HeaderSize = 0;
  uint16_t RecordSize = 0;
  uint8_t LanguageDriver = 0;  // 0: none
  // Byte 28: bit 0 says a structural index file (.mdx, .cdx) goes with the table.
  uint8_t TableFlags = 0;
  // The code page of the language driver, Windows-1252 for none or one
  // unknown here: names were read in it, and are written in it.
  TFileCodePage CodePage;
  std::vector<TDBFField> Fields;

  // Visual FoxPro tables (versions 0x30 to 0x32) give some letters other meanings.
  bool IsVisualFoxPro() const { return Version >= 0x30 && Version <= 0x32; }
  // dBASE 7 tables (0x04, with a memo file 0x8C) lay their descriptors out otherwise.
  bool IsDBase7() const { return Version == 0x04 || Version == 0x8C; }
};

// The header and field descriptors; raises a clear error naming the file
// when the file is no DBF table or its sizes do not fit it.
TDBFHeader ReadDBFHeader(const std::filesystem::path& file);

// Calls each with the number (from 1) and the bytes of every record of the
// table, deleted ones too: the deletion flag byte, then the fields in their
// order and widths. A file shorter than its header's records raises naming it.
void ReadDBFRecords(const std::filesystem::path& file, const TDBFHeader& header,
                    const std::function<void(uint32_t record, std::string_view bytes)>& each);

// The code page of a language driver byte, 0 for none or one unknown here.
int DBFCodePageOfLanguageDriver(uint8_t languageDriver);
// The language driver byte a new table of the code page gets; raises for a
// code page no language driver stands for.
uint8_t DBFLanguageDriverOfCodePage(int codePage);

// The data access layer's type of a field letter.
TFieldType DBFFieldType(char letter, bool visualFoxPro);

// The widths a field of the letter may have; a field outside them raises,
// naming the field. D, L and M fields always take 8, 1 and 10.
TDBFField CheckedDBFField(std::string_view name, char letter, int width, int decimals);


// Creates the empty table: never over an existing file (whatever its letter
// case), and atomically, so a failed write leaves nothing. A memo field
// gives the memo kind of the header and an empty ".DBT" beside it. The
// names are written in the language driver's code page (Windows-1252 for
// none), cut to the 10 bytes a name takes there; a name the code page cannot
// hold raises naming the field, and nothing is written.
void CreateDBFTable(const std::filesystem::path& file, const std::vector<TDBFField>& fields,
                    uint8_t languageDriver = 0);

// Marks the table as having its production (dBase IV) or structural (FoxPro)
// index: those tools open such an index with the table only when header
// byte 28 says so.
void SetDBFIndexFlag(const std::filesystem::path& file);
