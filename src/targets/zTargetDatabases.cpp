#include "targets/zTargetDatabases.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "targets/zDatabaseSettings.h"
#include "targets/zDefinitionFiles.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zIniFile.h"

TTargetType TargetTypeFromName(std::string_view name) {
  const std::string upper = UpperCase(name);
  for (std::size_t i = 0; i < std::size(kTargetTypeNames); ++i)
    if (upper == UpperCase(kTargetTypeNames[i])) return static_cast<TTargetType>(i);
  return TTargetType::SQL;
}

std::string GetVendorName(std::string_view targetName) {
  const std::size_t blank = targetName.rfind(' ');
  return std::string(blank == std::string_view::npos ? targetName : targetName.substr(0, blank));
}

std::string GetDriverName(std::string_view targetId) {
  if (targetId.empty()) return {};
  TVELDatabaseSettings settings;
  settings.DBID = std::string(targetId);
  settings.LoadDefinition();
  return settings.drivername;
}

// ---- Catalogue ------------------------------------------------------------------

namespace {

bool IsDatabaseIndependent(const TTargetDatabaseEntry& entry) {
  return entry.TargetType == TTargetType::DatabaseIndependent;
}

bool IsRepositoryTarget(const TTargetDatabaseEntry& entry) { return SameText(entry.Id, kBuiltinRepositoryId); }

}  // namespace

TTargetDatabases::TTargetDatabases() { Refresh(); }

void TTargetDatabases::Refresh() {
  Entries.clear();
  // The user's own targets and copies first: an id is listed once, as the
  // definition that loads for it.
  std::vector<std::filesystem::path> files;
  if (const std::filesystem::path user = GetUserDefinitionsFolder(); !user.empty()) FindFiles(user, "*.def", files);
  FindFiles(GetDefinitionsFolder(), "*.def", files);
  TStringList listed;
  for (const std::filesystem::path& found : files) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(found, ec)) continue;
    const std::string fileName = FromSystemPath(found.filename());
    const std::string id = fileName.substr(0, fileName.size() - 4);
    // Every id the catalogue offers must load again through the definitions
    // folder, and an entry line cannot carry a ";".
    if (!IsBareDefinitionName(id) || id.find(';') != std::string::npos) continue;
    if (std::any_of(listed.begin(), listed.end(), [&](const std::string& seen) { return SameText(seen, id); }))
      continue;
    listed.push_back(id);
    const std::filesystem::path path = DefinitionFilePath(id, kDefinitionExt);

    TIniFile ini;
    try {
      ini.LoadFromFile(path);
    } catch (const std::exception&) {
      // An unreadable file is still installed; it shows with the defaults.
    }
    TStringList fields{id,
                       ini.ReadString("general", "dbmsname", "default target"),
                       ini.ReadString("general", "targettype", "SQL"),
                       ini.ReadBool("reverseengineering", "renativeimporteravailable", false) ? "1" : "0",
                       ini.ReadBool("supported", "enableupdatemodel", false) ? "1" : "0",
                       ini.ReadBool("supported", "enableupdatedatabase", false) ? "1" : "0"};
    Entries.push_back(JoinStrings(fields, ";"));
  }
}

TTargetDatabaseEntry TTargetDatabases::DecodeEntry(std::string_view line) const {
  TStringList fields;
  SplitFields(fields, line, ";");
  fields.resize(std::max<std::size_t>(fields.size(), 6));
  TTargetDatabaseEntry entry;
  entry.Id = std::string(Utf8HeadChars(fields[0], 30));
  entry.Name = std::string(Utf8HeadChars(fields[1], 40));
  entry.TargetType = TargetTypeFromName(fields[2]);
  entry.LiveImport = TextToBool(fields[3]);
  entry.UpdateModel = TextToBool(fields[4]);
  entry.UpdateDatabase = TextToBool(fields[5]);
  return entry;
}

std::string TTargetDatabases::GetDatabaseIndependentId() const {
  for (const std::string& line : Entries) {
    const TTargetDatabaseEntry entry = DecodeEntry(line);
    if (IsDatabaseIndependent(entry)) return entry.Id;
  }
  return {};
}

void TTargetDatabases::GetTargetNames(TStringList& list, bool withoutDatabaseIndependent) const {
  for (const std::string& line : Entries) {
    const TTargetDatabaseEntry entry = DecodeEntry(line);
    if (!withoutDatabaseIndependent || !IsDatabaseIndependent(entry)) list.push_back(entry.Name);
  }
}

void TTargetDatabases::GetVendorNames(TStringList& list) const {
  list.clear();
  for (const std::string& line : Entries) {
    const TTargetDatabaseEntry entry = DecodeEntry(line);
    if (IsDatabaseIndependent(entry)) continue;
    std::string vendor = GetVendorName(entry.Name);
    if (std::find(list.begin(), list.end(), vendor) == list.end()) list.push_back(std::move(vendor));
  }
}

std::string TTargetDatabases::GetTargetName(std::string_view id) const {
  for (const std::string& line : Entries) {
    TTargetDatabaseEntry entry = DecodeEntry(line);
    if (SameText(entry.Id, id)) return entry.Name;
  }
  return {};
}

std::string TTargetDatabases::GetTargetId(std::string_view name) const {
  for (const std::string& line : Entries) {
    TTargetDatabaseEntry entry = DecodeEntry(line);
    if (SameText(entry.Name, name)) return entry.Id;
  }
  return {};
}

TTargetDatabaseEntry TTargetDatabases::GetTargetById(std::string_view id) const {
  for (const std::string& line : Entries) {
    TTargetDatabaseEntry entry = DecodeEntry(line);
    if (SameText(entry.Id, id)) return entry;
  }
  throw EVELError(Fmt("Unable to find target DBMS with id \"%s\".", id));
}

int TTargetDatabases::IndexOfTargetName(std::string_view name) const {
  for (std::size_t i = 0; i < Entries.size(); ++i)
    if (SameText(DecodeEntry(Entries[i]).Name, name)) return static_cast<int>(i);
  return -1;
}

TTargetDatabaseEntry TTargetDatabases::GetTargetByName(std::string_view name) const {
  const int index = IndexOfTargetName(name);
  if (index < 0) throw EVELError(Fmt("Unable to find target DBMS with name \"%s\".", name));
  return DecodeEntry(Entries[static_cast<std::size_t>(index)]);
}

TTargetDatabaseEntry TTargetDatabases::GetTargetByIndex(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= Entries.size())
    throw EVELError("Target DBMS not found. Index out of bounds.");
  return DecodeEntry(Entries[static_cast<std::size_t>(index)]);
}

bool TTargetDatabases::CanReverseEngineer(std::string_view name) const {
  const TTargetDatabaseEntry entry = GetTargetByName(name);
  return entry.TargetType == TTargetType::SQL || entry.LiveImport;
}

bool TTargetDatabases::VendorCanReverseEngineer(std::string_view vendor) const {
  for (const std::string& line : Entries) {
    const TTargetDatabaseEntry entry = DecodeEntry(line);
    if (GetVendorName(entry.Name) == vendor && CanReverseEngineer(entry.Name)) return true;
  }
  return false;
}

void TTargetDatabases::GetUpdateModelTargetNames(TStringList& list, bool sqlOnly) const {
  for (const std::string& line : Entries) {
    const TTargetDatabaseEntry entry = DecodeEntry(line);
    if (IsDatabaseIndependent(entry) || !entry.UpdateModel || IsRepositoryTarget(entry)) continue;
    if (sqlOnly ? entry.TargetType != TTargetType::SQL : !entry.LiveImport) continue;
    list.push_back(entry.Name);
  }
}

void TTargetDatabases::GetUpdateDatabaseTargetNames(TStringList& list, bool sqlOnly) const {
  for (const std::string& line : Entries) {
    const TTargetDatabaseEntry entry = DecodeEntry(line);
    if (IsDatabaseIndependent(entry) || !entry.UpdateDatabase || IsRepositoryTarget(entry)) continue;
    if (sqlOnly && entry.TargetType != TTargetType::SQL) continue;
    list.push_back(entry.Name);
  }
}

void TTargetDatabases::GetSelectableTargetNames(TStringList& list) const {
  for (const std::string& line : Entries) {
    const TTargetDatabaseEntry entry = DecodeEntry(line);
    if (!IsRepositoryTarget(entry)) list.push_back(entry.Name);
  }
}

void TTargetDatabases::GetConcreteTargetNames(TStringList& list) const {
  for (const std::string& line : Entries) {
    const TTargetDatabaseEntry entry = DecodeEntry(line);
    if (!IsRepositoryTarget(entry) && !IsDatabaseIndependent(entry)) list.push_back(entry.Name);
  }
}

// ---- Connection parameters --------------------------------------------------------

namespace {

struct TParameterCaption {
  const char* Key;
  const char* Caption;
};

constexpr TParameterCaption kParameterCaptions[] = {
    {"SERVERNAME", "Server name"},
    {"CONFIGFILE", "Configuration file"},
    {"DATABASENAME", "Database name"},
    {"HOST", "Host"},
    {"PORT", "Port"},
    {"AUTHENTICATIONMODE", "Authentication mode"},
    {"TNSNAME", "TNS name"},
    {"DATABASEDIRECTORY", "Database directory"},
    {"DATABASEFILE", "Database file"},
    {"USERNAME", "User name"},
    {"PASSWORD", "Password"},
    {"FILTERBYOWNER", "Filter by owner"},
    {"SCHEMANAME", "Schema/owner"},
    {"SQLCREATEFILE", "SQL create file"},
    {"SQLDROPFILE", "SQL drop file"},
    {"SQLMODIFYFILE", "SQL modify file"},
    {"CONNECTIONTYPE", "Connection type"},
};

}  // namespace

std::string GetParameterCaption(std::string_view key) {
  const std::string upper = UpperCase(key);
  for (const TParameterCaption& entry : kParameterCaptions)
    if (upper == entry.Key) return entry.Caption;
  return {};
}

std::string GetParameterKey(std::string_view caption) {
  for (const TParameterCaption& entry : kParameterCaptions)
    if (caption == entry.Caption) return entry.Key;
  return {};
}

std::string DescribeConnection(std::string_view driverName, const TVELSettingsList& parameters) {
  const std::string databaseName = parameters.GetValue("DatabaseName");
  const std::string serverName = parameters.GetValue("ServerName");
  const std::string host = parameters.GetValue("Host");
  std::string caption = databaseName;
  if (!serverName.empty())
    caption += " on " + serverName;
  else if (!host.empty())
    caption += " on " + host;

  if (driverName == "oracle") {
    caption = parameters.GetValue("UserName") + "@" + databaseName + " on " + host + ":" +
              parameters.GetValue("Port") + ":" + databaseName;
    const std::string schema = parameters.GetValue("SchemaName");
    if (!schema.empty()) caption += ":" + schema;
  } else if (driverName.find("msaccess") != std::string_view::npos || driverName == "sqlite") {
    caption = parameters.GetValue("DatabaseFile");
  } else if (driverName == "interbase") {
    caption = databaseName;
  } else if (driverName == "paradox" || driverName == "dbase" || driverName == "clipper" || driverName == "foxpro" ||
             driverName == "DBISAM4Driver.DLL") {
    caption = parameters.GetValue("DatabaseDirectory");
  }
  return caption;
}

int GetConnectionFiles(const TVELSettingsList& definitions, const TVELSettingsList& values, TStringList& list) {
  int count = 0;
  for (const std::string& key : definitions.Names()) {
    const std::string upper = UpperCase(key);
    if (upper != "SQLCREATEFILE" && upper != "SQLMODIFYFILE" && upper != "SQLDROPFILE" && upper != "DATABASEFILE")
      continue;
    std::string value = values.GetValue(key);
    if (value.empty()) continue;
    list.push_back(std::move(value));
    ++count;
  }
  return count;
}

int GetConnectionDirectories(const TVELSettingsList& definitions, const TVELSettingsList& values,
                             TStringList& list) {
  int count = 0;
  for (const std::string& key : definitions.Names()) {
    if (UpperCase(key) != "DATABASEDIRECTORY") continue;
    list.push_back(values.GetValue(key));
    ++count;
  }
  return count;
}
