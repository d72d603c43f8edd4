#include "ui/dialogs/zProjectOptions.h"

#include <functional>

#include "model/zEntity.h"
#include "model/zIndex.h"
#include "project/zNamingTools.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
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

// One undo action around changes to entities: opened before the first, closed
// on every way out, kept only when something changed.
int ChangeEntitiesInOneAction(TVELProject& project, TVELUndoList* undo, std::string_view description,
                              const std::function<bool(TVELEntity&)>& changes,
                              const std::function<void(TVELEntity&)>& change) {
  TVELObjectRefs entities;
  project.DataDictionary.GetEntities(entities);
  TVELUndoTransaction action(undo, std::string(description));
  int count = 0;
  for (TVELEntity* entity : entities.Items<TVELEntity>()) {
    if (!changes(*entity)) continue;
    if (undo != nullptr) undo->RecordModified(entity);
    change(*entity);
    ++count;
  }
  action.KeepIf(count > 0);
  return count;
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

int ApplyTableOptionsToAllEntities(TVELProject& project, TVELUndoList* undo, std::string_view options) {
  return ChangeEntitiesInOneAction(
      project, undo, "apply table options", [&](TVELEntity& entity) { return entity.TableOptions != options; },
      [&](TVELEntity& entity) { entity.TableOptions = std::string(options); });
}

int ApplyIndexOptionsToAllIndexes(TVELProject& project, TVELUndoList* undo, std::string_view options) {
  return ChangeEntitiesInOneAction(
      project, undo, "apply index options",
      [&](TVELEntity& entity) {
        for (TVELIndex* index : entity.Indexes)
          if (index->IndexOptions != options) return true;
        return false;
      },
      [&](TVELEntity& entity) {
        for (TVELIndex* index : entity.Indexes) index->IndexOptions = std::string(options);
      });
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
