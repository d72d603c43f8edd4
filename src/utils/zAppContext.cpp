#include "utils/zAppContext.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "utils/zEncoding.h"
#include "utils/zStringUtils.h"

void TVELAppContext::SetApplicationValues() {
  AppProductName = kAppProductName;
  AppVersion = kAppVersion;
  AppRegistryKey = kAppRegistryKey;
}

void TVELAppContext::Clear() {
  AppProductName.clear();
  AppVersion.clear();
  AppRegistryKey.clear();
  AppProductFolder.clear();
  AppDataFolder.clear();
  HelpBaseAddress.clear();
  Options = TVELApplicationOptions{};
  Relationships = TVELRelationshipSettings{};
  PackagesBaseFolder.clear();
  ActiveProject = nullptr;
  ActiveDiagram = nullptr;
  TargetDatabases = nullptr;
}

std::string TVELAppContext::ProgramFolder() const {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return AddTrailingBackslash(FromSystemPath(exe.parent_path()));
}

std::string TVELAppContext::DataRoot() const {
  if (!dataRootOverride_.empty()) return AddTrailingBackslash(dataRootOverride_);
  const char* env = std::getenv("VARLO_DATA_DIR");
  if (env && *env) return AddTrailingBackslash(Utf8ToCp1252(env));
  return ProgramFolder();
}

void TVELAppContext::SetDataRootOverride(const std::string& folder) { dataRootOverride_ = folder; }

std::string TVELAppContext::GetPackagesBaseFolder() const {
  if (!PackagesBaseFolder.empty()) return AddTrailingBackslash(PackagesBaseFolder);
  return DataRoot() + "packages/";
}

TVELAppContext& AppContext() {
  static TVELAppContext context;
  return context;
}
