#pragma once
// What the project's script and option windows decide without a widget:
// which generation scripts a target offers, the option values read from and
// stored into a project, the renaming that follows changed name templates,
// and the two commands that give every entity or index the default options.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "project/zDefaultObjectOptions.h"

class TVELDatabaseSettings;
class TVELProject;
class TVELUndoList;

struct TGenerationScriptEntry {
  const char* Caption;
  const char* Key;  // of COMMONSETTINGS
};
// In the order offered: the generate pair always, the drop pair for SQL
// targets, the alter pair for targets that alter databases.
std::vector<TGenerationScriptEntry> OfferedGenerationScripts(const TVELDatabaseSettings* target);

// The templates whose change renames the objects that still carry the old
// one, in the order they are applied.
inline constexpr std::array<const char*, 8> kRenamingTemplateKeys = {
    "PKCONNAMETEMPLATE",      "FKCONNAMETEMPLATE", "CCONNAMETEMPLATE",  "NOTNULLCONNAMETEMPLATE",
    "DEFAULTCONNAMETEMPLATE", "TCCONNAMETEMPLATE", "TUCONNAMETEMPLATE", "RELNAMETEMPLATE"};

// The values of the project options window. The default schema is a name
// template: that is where a new entity takes its schema from.
struct TProjectOptionsValues {
  std::string ProjectName, Author, Copyright, Description;
  std::string DefTableOptions, DefIndexOptions;
  std::string DefaultSchemaName;
  // kRenamingTemplateKeys, then INDEXNAMETEMPLATE.
  std::array<std::string, 9> NameTemplates;
};
inline constexpr const char* kIndexNameTemplateKey = "INDEXNAMETEMPLATE";
inline constexpr const char* kDefaultSchemaNameKey = "DEFAULTSCHEMANAME";

TProjectOptionsValues ReadProjectOptions(TVELProject& project);
void StoreProjectOptions(TVELProject& project, const TProjectOptionsValues& values);

// After the options were stored: every renaming template that differs from
// the remembered one (exact text) renames the objects of its kind that carry
// the old one, each as its own undoable action, on the active project; a
// changed relationship template redraws every diagram. INDEXNAMETEMPLATE
// renames nothing. Returns the keys applied.
std::vector<std::string> ApplyChangedNameTemplates(TVELProject& project,
                                                   const std::array<std::string, 9>& oldTemplates);

// "apply table options" / "apply index options" (project/zDefaultObjectOptions.h),
// recorded on the open project's undo list.
int ApplyTableOptionsToAllEntities(TVELProject& project, std::string_view options);
int ApplyIndexOptionsToAllIndexes(TVELProject& project, std::string_view options);

// The information text after either command.
std::string AppliedOptionsMessage(bool tableOptions);
