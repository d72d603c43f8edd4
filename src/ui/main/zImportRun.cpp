#include "ui/main/zImportRun.h"

#include "elements/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zVersions.h"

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
