/*
 * Resets the application's shared settings object and works out its folders. Whatever changes it
 * here first passes CheckWritable, which raises while a TReadOnlyScope is open. The folder
 * functions compute their path anew at each call, so an override takes effect at once.
 */
#include "utils/zAppContext.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "utils/zError.h"
#include "utils/zFileUtils.h"

void TVELAppContext::CheckWritable() const {
  if (IsReadOnly()) throw EVELError("The application settings cannot change while a project is being read.");
}

void TVELAppContext::SetApplicationValues() {
  CheckWritable();
  AppProductName = kAppProductName;
  AppVersion = kAppVersion;
  AppRegistryKey = kAppRegistryKey;
}

void TVELAppContext::Clear() {
  CheckWritable();
  // The two folder overrides and the read-only count outlast this reset. The pointers are only let
  // go, since the context owns none of the objects behind them.
  AppProductName.clear();
  AppVersion.clear();
  AppRegistryKey.clear();
  AppProductFolder.clear();
  AppDataFolder.clear();
  HelpBaseAddress.clear();
  Options = TVELApplicationOptions{};
  MainWindowFont = TFont{"Arial", 8, 0, fpDefault, clWindowText};
  Relationships = TVELRelationshipSettings{};
  PackagesBaseFolder.clear();
  ActiveProject = nullptr;
  ActiveDiagram = nullptr;
  TargetDatabases = nullptr;
  UndoList = nullptr;
  ScratchCanvasFactory = nullptr;
  MainWindow = nullptr;
  HelpHook = nullptr;
  RunModalHook = nullptr;
  SecretLookup = nullptr;
  SecretStore = nullptr;
  SecretForget = nullptr;
  ShellOpener = nullptr;
}

std::filesystem::path TVELAppContext::ProgramFolder() const {
  if (!programFolderOverride_.empty()) return WithTrailingSlash(programFolderOverride_);
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // With an empty path here and no data root set, GetPackagesBaseFolder gives the relative
  // "packages/".
  if (ec) return {};
  return WithTrailingSlash(exe.parent_path());
}

std::filesystem::path TVELAppContext::DataRoot() const {
  if (!dataRootOverride_.empty()) return WithTrailingSlash(dataRootOverride_);
  const char* env = std::getenv("VARLO_DATA_DIR");
  // A variable that is set but empty counts as unset; otherwise the root would be an empty path.
  if (env && *env) return WithTrailingSlash(env);
  return ProgramFolder();
}

void TVELAppContext::SetDataRootOverride(const std::filesystem::path& folder) {
  CheckWritable();
  dataRootOverride_ = folder;
}

void TVELAppContext::SetProgramFolderOverride(const std::filesystem::path& folder) {
  CheckWritable();
  programFolderOverride_ = folder;
}

std::filesystem::path TVELAppContext::GetPackagesBaseFolder() const {
  if (!PackagesBaseFolder.empty()) return WithTrailingSlash(PackagesBaseFolder);
  return DataRoot() / "packages/";
}

TVELAppContext& AppContext() {
  // Made at the first call, so other static objects can use it while they start up.
  static TVELAppContext context;
  return context;
}
