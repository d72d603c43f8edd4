#pragma once
// The xBase driver (driver names "dbase", "clipper" and "foxpro"): a folder
// of ".DBF" tables is the database. Tables are read from and created as
// files by the project's own DBF code; there is no SQL and no query. The
// three kinds create the same table files and differ in the extension of
// the index files they make.
//
// The "CodePage" connection parameter chooses the code page of new tables
// ("1251", or "CP1251"): their language driver byte names it and their
// names are written in it. Left empty, tables get no language driver byte
// and Windows-1252 names, as they always have.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zFieldTypes.h"
#include "drivers/xbase/zDBFFile.h"
#include "drivers/xbase/zFoxProDatabase.h"
#include "generation/zDBRestructure.h"

class THalcyonConnection;

// The type name of an imported field.
std::string XBaseTypeName(TFieldType type);
// The field letter of an attribute's physical type text up to its first "(".
char XBaseFieldTypeLetter(std::string_view physicalType);
// The index's key columns: the parts of a key expression between "+", with
// LOWER(, UPPER(, STR(, ( and ) removed, that name an attribute.
std::vector<std::string> ParseIndexExpression(std::string_view expression);

// In script mode the base templates write the script and no file is
// touched; live, tables are created as files.
class THalcyonRestructure : public TDBRestructure {
public:
  explicit THalcyonRestructure(THalcyonConnection* connection);
  bool CreateTable(TVELEntity& table) override;
  // Live, a tag with an empty key tree in the table's index file; the answer
  // is always false, so the base neither reports nor marks the index.
  bool CreateIndex(TVELIndex& index) override;

  // The fields of the table's attributes, names cut to the 10 bytes a name
  // takes in the code page of new tables (never inside a character) and
  // widths as the data types hold them; cut names that clash, and names the
  // code page cannot hold, raise naming the column.
  std::vector<TDBFField> FieldDefinitions(TVELEntity& table);
  // "name;letter;width;decimals".
  static std::string FieldDefinitionLine(const TDBFField& field);

private:
  THalcyonConnection* xbase_;
};

class THalcyonConnection : public TDBConnection {
public:
  std::string IndexFileExtension;

  THalcyonConnection();

  std::string GetConnectionDescription() override { return Parameters.GetValue("DatabaseDirectory"); }
  bool IsConnected() override;
  void GetTableNames(TStringList& list, bool withoutSchema) override;
  void RevEngTables(TVELDataDictionary* model) override;
  // The persistent relations of the folder's Visual FoxPro database
  // containers, between tables the import brought in.
  void RevEngRelationships(TVELDataDictionary* model) override;
  void ReadColumns(TVELEntity* entity);
  // The tags of the first index file of the table, by the order of the
  // extensions ".ndx", ".cdx", ".ntx", ".mdx"; a file that cannot be read
  // raises.
  void ReadIndexes(TVELEntity* entity);

  // The language driver byte of new tables by the "CodePage" parameter, 0
  // when it is empty; a code page that is no xBase one raises.
  uint8_t NewTableLanguageDriver();
  TFileCodePage NewTableCodePage();

  // The "DatabaseDirectory" folder.
  std::filesystem::path Folder();
  // The table's file: the folder and the table name with ".DBF".
  std::filesystem::path TableFile(std::string_view table);
  // The table's file with another extension, as it exists in any letter
  // case, or as written when there is none.
  std::filesystem::path CompanionFile(std::string_view table, std::string_view extension);

private:
  // The folder's database containers, read once per import; what cannot be
  // read is logged.
  std::vector<TFoxProContainer> Containers;
  void ReadContainers(TVELDataDictionary* model);
};

class TdBaseIVConnection : public THalcyonConnection {
public:
  TdBaseIVConnection() { IndexFileExtension = ".MDX"; }
};
class TClipperConnection : public THalcyonConnection {
public:
  TClipperConnection() { IndexFileExtension = ".NTX"; }
};
class TFoxProConnection : public THalcyonConnection {
public:
  TFoxProConnection() { IndexFileExtension = ".CDX"; }
};
