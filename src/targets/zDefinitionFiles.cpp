#include "targets/zDefinitionFiles.h"

#include <filesystem>
#include <system_error>

#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"

namespace fs = std::filesystem;

fs::path GetDefinitionsFolder() { return GetDataFolder("definitions"); }

bool IsBareDefinitionName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

fs::path DefinitionsFolderFile(std::string_view fileName) {
  if (!IsBareDefinitionName(fileName)) return {};
  const fs::path folder = GetDefinitionsFolder();
  const fs::path exact = folder / ToSystemPath(fileName);
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact;

  // Files come from Windows installations in whatever letter case; the fold is
  // the program's own, so the match does not depend on the locale.
  // A name without an engine-text form cannot be the one asked for.
  std::string best;
  fs::directory_iterator it(folder, ec);
  if (!ec) {
    for (const fs::directory_entry& entry : it) {
      const std::string name = FromSystemPath(entry.path().filename());
      if (!SameText(name, fileName) || !entry.is_regular_file(ec)) continue;
      if (best.empty() || name < best) best = name;  // stable choice among case twins
    }
  }
  return best.empty() ? exact : folder / ToSystemPath(best);
}

fs::path DefinitionFilePath(std::string_view id, std::string_view ext) {
  if (!IsBareDefinitionName(id)) return {};
  return DefinitionsFolderFile(std::string(id) + std::string(ext));
}
