#include "ui/dialogs/zProjectOptions.h"

#include <functional>

#include "model/zEntity.h"
#include "model/zIndex.h"
#include "project/zNamingTools.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "utils/zAppContext.h"

std::vector<TGenerationScriptEntry> OfferedGenerationScripts(const TVELDatabaseSettings* target) {
  std::vector<TGenerationScriptEntry> scripts = {{"Pre generate database script", "BeginDatabaseScript"},
                                                 {"Post generate database script", "EndDatabaseScript"}};
  if (target == nullptr) return scripts;
  if (TargetTypeFromName(target->targettype) == TTargetType::SQL) {
    scripts.push_back({"Pre drop database script", "BeginDropDatabaseScript"});
    scripts.push_back({"Post drop database script", "EndDropDatabaseScript"});
  }
  if (target->enableupdatedatabase) {
    scripts.push_back({"Pre alter database script", "BeginAlterDatabaseScript"});
    scripts.push_back({"Post alter database script", "EndAlterDatabaseScript"});
  }
  return scripts;
}

namespace {

const char* TemplateKeyAt(std::size_t index) {
  return index < kRenamingTemplateKeys.size() ? kRenamingTemplateKeys[index] : kIndexNameTemplateKey;
}

}  // namespace

TProjectOptionsValues ReadProjectOptions(TVELProject& project) {
  TProjectOptionsValues values;
  values.ProjectName = project.ProjectName();
  values.Author = project.Author();
  values.Copyright = project.Copyright();
  values.Description = project.ProjectDescription();
  values.DefTableOptions = project.GetCommonSettings().GetValue("DefTableOptions");
  values.DefIndexOptions = project.GetCommonSettings().GetValue("DefIndexOptions");
  values.DefaultSchemaName = project.GetNameTemplates().GetValue(kDefaultSchemaNameKey);
  for (std::size_t i = 0; i < values.NameTemplates.size(); ++i)
    values.NameTemplates[i] = project.GetNameTemplates().GetValue(TemplateKeyAt(i));
  return values;
}

void StoreProjectOptions(TVELProject& project, const TProjectOptionsValues& values) {
  project.SetProjectName(values.ProjectName);
  project.SetAuthor(values.Author);
  project.SetCopyright(values.Copyright);
  project.SetProjectDescription(values.Description);
  project.GetCommonSettings().SetValue("DefTableOptions", values.DefTableOptions);
  project.GetCommonSettings().SetValue("DefIndexOptions", values.DefIndexOptions);
  project.GetNameTemplates().SetValue(kDefaultSchemaNameKey, values.DefaultSchemaName);
  for (std::size_t i = 0; i < values.NameTemplates.size(); ++i)
    project.GetNameTemplates().SetValue(TemplateKeyAt(i), values.NameTemplates[i]);
}

std::vector<std::string> ApplyChangedNameTemplates(TVELProject& project,
                                                   const std::array<std::string, 9>& oldTemplates) {
  std::vector<std::string> applied;
  for (std::size_t i = 0; i < kRenamingTemplateKeys.size(); ++i) {
    const char* key = kRenamingTemplateKeys[i];
    if (project.GetNameTemplates().GetValue(key) == oldTemplates[i]) continue;
    ApplyNameTemplateToObjects(key, TVELNameScope::All, oldTemplates[i]);
    applied.emplace_back(key);
  }
  if (!applied.empty() && applied.back() == "RELNAMETEMPLATE") project.RefreshAllDiagrams();
  return applied;
}

std::string AppliedOptionsMessage(bool tableOptions) {
  const std::string page = "\"Default object options\"";
  return tableOptions ? "All entities now have the table options you filled out in the memo Default table options: on tab " +
                            page + "."
                      : "All indexes now have the index options you filled out in the memo Default index options: on tab " +
                            page + ".";
}

int ApplyTableOptionsToAllEntities(TVELProject& project, std::string_view options) {
  return ApplyTableOptionsToAllEntities(project, AppContext().UndoList, options);
}

int ApplyIndexOptionsToAllIndexes(TVELProject& project, std::string_view options) {
  return ApplyIndexOptionsToAllIndexes(project, AppContext().UndoList, options);
}
