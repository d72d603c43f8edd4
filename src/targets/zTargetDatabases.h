#pragma once
// The catalogue of installed targets (one entry per definition file) and the
// vocabulary of connection parameters.
#include <cstdint>
#include <string>
#include <string_view>

#include "elements/zSettingsList.h"
#include "utils/zStringUtils.h"

enum class TTargetType : uint8_t {
  SQL = 0,
  dBase = 1,
  Paradox = 2,
  DBISAM3 = 3,
  MSAccess97 = 4,
  MSAccess2000 = 5,
  MSAccess2003 = 6,
  FoxPro = 7,
  Clipper = 8,
  DBISAM4 = 9,
  DatabaseIndependent = 10,
};

// The names as definitions write them in targettype, by value.
inline constexpr const char* kTargetTypeNames[] = {
    "SQL",     "dBase",   "Paradox", "DBISAM3", "MS Access 97",        "MS Access 2000",
    "MS Access 2003", "FoxPro", "Clipper", "DBISAM4", "Database Independent"};

// The local repository's own target: installed beside the others, never
// offered for choice.
inline constexpr const char* kBuiltinRepositoryId = "builtinrepository";

struct TTargetDatabaseEntry {
  std::string Id;    // at most 30 characters
  std::string Name;  // at most 40 characters
  bool LiveImport = false;
  TTargetType TargetType = TTargetType::SQL;
  bool UpdateModel = false;
  bool UpdateDatabase = false;
};

// Compared in upper case; SQL for any name that is not one of the list.
TTargetType TargetTypeFromName(std::string_view name);
// The name before its last blank; the whole name when it holds none.
std::string GetVendorName(std::string_view targetName);
// drivername of the id's definition; empty for an empty id. A missing
// definition raises the definition's load error.
std::string GetDriverName(std::string_view targetId);

class TTargetDatabases {
public:
  // Lines "Id;dbmsname;targettype;live import;update model;update database",
  // flags "1"/"0", in the order of the folder scan.
  TStringList Entries;

  // Scans the definitions folder.
  TTargetDatabases();
  TTargetDatabases(const TTargetDatabases&) = delete;
  TTargetDatabases& operator=(const TTargetDatabases&) = delete;

  void Refresh();
  TTargetDatabaseEntry DecodeEntry(std::string_view line) const;

  std::string GetDatabaseIndependentId() const;
  // Appends; the list is not cleared.
  void GetTargetNames(TStringList& list, bool withoutDatabaseIndependent) const;
  // Clears, then each vendor once in order of first appearance.
  void GetVendorNames(TStringList& list) const;
  std::string GetTargetName(std::string_view id) const;
  std::string GetTargetId(std::string_view name) const;
  TTargetDatabaseEntry GetTargetById(std::string_view id) const;
  int IndexOfTargetName(std::string_view name) const;
  TTargetDatabaseEntry GetTargetByName(std::string_view name) const;
  TTargetDatabaseEntry GetTargetByIndex(int index) const;
  bool CanReverseEngineer(std::string_view name) const;
  bool VendorCanReverseEngineer(std::string_view vendor) const;
  void GetUpdateModelTargetNames(TStringList& list, bool sqlOnly) const;
  void GetUpdateDatabaseTargetNames(TStringList& list, bool sqlOnly) const;
  void GetSelectableTargetNames(TStringList& list) const;
  void GetConcreteTargetNames(TStringList& list) const;
};

// ---- Connection parameters ---------------------------------------------------

// "Port" for "port": the key compared in upper case; empty for unknown keys.
std::string GetParameterCaption(std::string_view key);
// The caption compared exactly; empty for unknown captions.
std::string GetParameterKey(std::string_view caption);
// One-line caption of a live connection for the driver.
std::string DescribeConnection(std::string_view driverName, const TVELSettingsList& parameters);
// Appends the non-empty values of the file keys (SQLCREATEFILE, SQLMODIFYFILE,
// SQLDROPFILE, DATABASEFILE) that the definitions hold; returns the count.
int GetConnectionFiles(const TVELSettingsList& definitions, const TVELSettingsList& values, TStringList& list);
// Appends the value of every DATABASEDIRECTORY key, empty ones included.
int GetConnectionDirectories(const TVELSettingsList& definitions, const TVELSettingsList& values,
                             TStringList& list);
