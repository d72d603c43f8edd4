#include "targets/zNewTarget.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "targets/zDatabaseSettings.h"
#include "targets/zDefinitionFiles.h"
#include "targets/zTargetDatabases.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

bool IsIdCharacter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
}

bool Exists(const fs::path& file) {
  std::error_code ec;
  return !file.empty() && fs::exists(file, ec);
}

}  // namespace

std::string CheckNewTargetIdAndName(std::string_view id, std::string_view name) {
  if (IsBlankText(id)) return Fmt("%s may not be empty.", kNewTargetIdCaption);
  if (IsBlankText(name)) return Fmt("%s may not be empty.", kNewTargetNameCaption);
  bool idFits = id.size() <= 30;
  for (char ch : id) idFits = idFits && IsIdCharacter(ch);
  if (!idFits) return Fmt("%s may hold only 1 to 30 letters, digits or \"_\".", kNewTargetIdCaption);
  if (name.find_first_of(";\r\n") != std::string_view::npos || Utf8Length(name) > 40)
    return Fmt("%s may not hold \";\" or a line break, nor more than 40 characters.", kNewTargetNameCaption);
  return {};
}

bool CreateTargetDefinitionFiles(std::string_view newId, std::string_view newName, std::string_view baseId,
                                 TTargetDatabases& catalogue) {
  if (catalogue.IndexOfTargetName(newName) >= 0)
    throw EVELError(Fmt("Unable to create new target DBMS because there already exists a target DBMS with name \"%s\".",
                        std::string(newName)));
  if (const std::string refusal = CheckNewTargetIdAndName(newId, newName); !refusal.empty()) throw EVELError(refusal);
  if (Exists(DefinitionFilePath(newId, kDefinitionExt)))
    throw EVELError(Fmt("Unable to create new target DBMS because there already exists a target DBMS with ID \"%s\".",
                        std::string(newId)));
  for (const char* ext : {kDefinitionExt, kDataTypesExt}) {
    const fs::path base = DefinitionFilePath(baseId, ext);
    if (!Exists(base)) {
      const fs::path shown = base.empty() ? GetDefinitionsFolder() / ToSystemPath(std::string(baseId) + ext) : base;
      throw EVELError(Fmt("Unable to find file \"%s\"", PathForMessage(shown)));
    }
  }

  // Only files this call made are taken back: a stray file of the new id
  // that was there before is not ours to delete.
  std::vector<fs::path> written;
  bool ok = true;
  try {
    for (const char* ext : {kDefinitionExt, kDataTypesExt, kDataTypeRulesExt, kFunctionRulesExt}) {
      const fs::path source = DefinitionFilePath(baseId, ext);
      if (!Exists(source)) continue;
      const fs::path destination = UserDefinitionFilePath(newId, ext);
      const bool existed = Exists(destination);
      CopyTextFile(source, destination);
      if (!existed) written.push_back(destination);
    }
    TVELDatabaseSettings settings;
    settings.DBID = std::string(newId);
    settings.LoadDefinition();
    settings.dbmsname = std::string(newName);
    settings.SaveDefinition();
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    std::error_code ec;
    for (const fs::path& file : written) fs::remove(file, ec);
    ShowError(Fmt("Unable to save definition file(s) in the definitions directory. Please be sure you've got write "
                  "access to the definitions directory \"%s\".",
                  PathForMessage(GetDefinitionsFolder())));
  }
  catalogue.Refresh();
  return ok;
}
