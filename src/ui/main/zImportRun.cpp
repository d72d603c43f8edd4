#include "ui/main/zImportRun.h"

#include <memory>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "elements/zSettingsList.h"
#include "elements/zXMLUtils.h"
#include "layout/zAutoLayout.h"
#include "layout/zAutoLayoutUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zRelationship.h"
#include "project/zGenerationRun.h"
#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zSchemaDiagrams.h"
#include "project/zVersions.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

namespace {

constexpr const char* kLayoutNote =
    "The standard auto layout routine (linear) has been used to arrange the objects. You can select another auto "
    "layout routine in the \"Diagram | Layout diagram...\" menu.";

// The distinct schema names of the model's entities, compared without regard to case.
int CountImportedSchemas(const TVELDataDictionary& model) {
  TVELObjectRefs entities;
  model.GetEntities(entities);
  TStringList schemas;
  for (const TVELNamedObject* object : entities) {
    const auto* entity = dynamic_cast<const TVELDatabaseObject*>(object);
    if (entity == nullptr || entity->Schema.empty()) continue;
    bool known = false;
    for (const std::string& schema : schemas) known = known || SameText(schema, entity->Schema);
    if (!known) schemas.push_back(entity->Schema);
  }
  return static_cast<int>(schemas.size());
}

bool HasRelationships(const TVELDataDictionary& model) {
  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  return relationships.Count() > 0;
}

// The import routines fill the model, which ends on the project's target
// with its data types converted.
void ReadImportModel(TVELDataDictionary& model, const std::string& importTarget, const std::string& projectTarget,
                     bool fromScript, const TVELSettingsList& parameters, TVELSettingsList& options,
                     const std::string& scriptFile, const TVELObjectAddedEvent& onObjectAdded) {
  const TScopeExit hide([] { HideProgress(); });
  ShowProgress("Importing database. Please wait...");
  model.SetTargetDBMS(importTarget);
  if (fromScript) {
    ImportSQLFile(model, &options, scriptFile, onObjectAdded, nullptr);
  } else {
    options.SetValue("CheckWhetherImportWasSuccessFul", "1");
    ImportDatabase(model, parameters, &options, onObjectAdded, nullptr, nullptr);
  }
  if (importTarget != projectTarget) {
    model.SetTargetDBMS(projectTarget);
    model.ChangeTargetDBMS(importTarget);
  }
}

// The import model appended to the project's, shapes on the main diagram laid
// out, a diagram per schema and the reload; the number of schema diagrams.
int BuildImportedProject(TVELProject& project, TVELDataDictionary& imported, const TVELImportRunHost& host) {
  const TScopeExit hide([] { HideProgress(); });
  ShowProgress("Building project/model. Please wait...");
  imported.RepairRelationships();
  if (host.ClearBrowsers) host.ClearBrowsers();
  project.DataDictionary.AppendModel(imported);
  TVELDiagram* main = project.Diagrams.GetMainDiagram();
  if (main == nullptr) main = project.Diagrams.AddMainDiagram();
  std::vector<int32_t> ids;
  project.AddMissingShapes(main, ids);
  project.Diagrams.EnforceMainDiagramRule();
  AutoLayoutControls(*main, static_cast<int>(TVELLayoutMethod::Linear), main->Controls(), nullptr);
  const int schemaDiagrams =
      CountImportedSchemas(project.DataDictionary) >= 2 ? CreateSchemaDiagramsAfterImport(project, project.DataDictionary)
                                                        : 0;
  host.ReloadActiveProject(project.DataDictionary);
  // The reload made the diagrams anew.
  if (TVELDiagram* reloaded = project.Diagrams.GetMainDiagram()) project.Diagrams.SetActiveDiagram(reloaded);
  return schemaDiagrams;
}

}  // namespace

std::string ImportResultMessage(int schemaDiagrams) {
  const std::string head =
      schemaDiagrams == 0
          ? std::string("Database successfully imported.")
          : Fmt("Database successfully imported. One main diagram and %d subdiagram(s) (one for each schema/owner) "
                "were created.",
                schemaDiagrams);
  return head + "\n\n" + kLayoutNote;
}

TVELImportRunResult RunDatabaseImport(const std::string& targetId, bool fromScript, const TVELImportRunHost& host) {
  TVELProject* project = host.Projects->ActiveProject;
  if (project != nullptr && project->DataDictionary.Count() > 0) {
    ShowInfo(kImportIntoNonEmptyModel);
    return TVELImportRunResult::ModelNotEmpty;
  }
  const std::string projectTarget = project != nullptr ? project->DataDictionary.GetTargetDBMSId() : targetId;

  TVELSettingsList parameters;
  TVELSettingsList options;
  std::string scriptFile;
  if (!host.Windows->ShowImportOptions(targetId, fromScript, parameters, options, scriptFile))
    return TVELImportRunResult::Cancelled;

  auto imported = std::make_unique<TVELDataDictionary>();
  ReadImportModel(*imported, targetId, projectTarget, fromScript, parameters, options, scriptFile,
                  host.OnObjectAdded);
  if (!host.Windows->SelectObjectsToAdd(*imported)) return TVELImportRunResult::Cancelled;

  if (project == nullptr) {
    project = host.Projects->NewProject();
    if (host.OnProjectCreated) host.OnProjectCreated(*project);
    project->Diagrams.AddMainDiagram();
  }
  // The update runs start from the connection the import used.
  if (project->Settings.UpdModel_DBParams.Count() == 0) project->Settings.UpdModel_DBParams.Assign(parameters);
  if (project->Settings.UpdDB_DBParams.Count() == 0) project->Settings.UpdDB_DBParams.Assign(parameters);
  ApplyProjectRelationshipNameTemplate(*project, *imported);
  if (project->DataDictionary.GetTargetDBMSId() != projectTarget) project->DataDictionary.SetTargetDBMS(projectTarget);

  if (!HasRelationships(*imported)) {
    HideProgress();
    if (Confirm(kNoRelationshipsQuestion)) {
      const std::string found = host.Windows->FindRelationships(*imported);
      if (!found.empty()) ShowInfo(found);
    }
  }

  const int schemaDiagrams = BuildImportedProject(*project, *imported, host);

  if (!project->IsRepositoryProject()) {
    const TScopeExit hide([] { HideProgress(); });
    ShowProgress("Archive imported model.");
    project->ArchiveCurrentModel(0, "Archived imported model " + RunDateText(), kImportArchiveComment);
  }
  if (host.ClearUndoList) host.ClearUndoList();
  imported.reset();
  if (host.ProcessEvents) host.ProcessEvents();
  ShowInfo(ImportResultMessage(schemaDiagrams));
  return TVELImportRunResult::Done;
}

void ApplyProjectRelationshipNameTemplate(const TVELProject& project, TVELDataDictionary& model) {
  const std::string nameTemplate = project.Settings.NameTemplates.GetValue("RELNAMETEMPLATE");
  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  for (TVELNamedObject* relationship : relationships)
    if (relationship->NameTemplate.empty()) relationship->SetNameTemplate(nameTemplate);
}

void ReloadProjectModel(TVELProject& project, const TVELDataDictionary& model) {
  // Written whole before the load clears the project's model, which may be the one given.
  const TVELProjectDiagrams diagrams(project.Diagrams);
  const std::string record =
      TrimCRLFAndSpaces(SaveVersionRecord(nullptr, &project.Settings, &model, &project.Labels, &diagrams));
  project.LoadFromText(record, false);
}
