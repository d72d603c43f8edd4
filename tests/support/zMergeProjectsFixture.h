#pragma once
// Projects built for merge tests: a fixture target, a main diagram, entities
// with boxes on it and subdiagrams showing chosen objects. Header-only: the
// programs that include it link the project library.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/zEntity.h"
#include "project/zProject.h"

namespace merge_fixture {

inline std::unique_ptr<TVELProject> NewProject(const std::filesystem::path& file, const std::string& target = "full") {
  auto project = std::make_unique<TVELProject>();
  project->DataDictionary.SetTargetDBMS(target);
  project->Diagrams.AddMainDiagram();
  project->SetFileName(file);
  return project;
}

inline TVELEntity* Entity(TVELProject& project, const std::string& name) {
  auto* entity = static_cast<TVELEntity*>(
      project.AddObjectToDiagram(TVELObjectType::Entity, project.Diagrams.GetMainDiagram(), 40, 50, -1, -1));
  entity->SetName(name);
  return entity;
}

inline void Relate(TVELProject& project, const TVELEntity* parent, const TVELEntity* child) {
  project.AddObjectToDiagram(TVELObjectType::Relationship, project.Diagrams.GetMainDiagram(), 0, 0, parent->ID,
                             child->ID);
}

// A subdiagram with a box for each object; the main diagram rule then adds
// the lines between them.
inline TVELDiagram* Subdiagram(TVELProject& project, const std::string& name,
                               const std::vector<TVELNamedObject*>& shown) {
  TVELDiagram* diagram = project.Diagrams.AddDiagram();
  diagram->SetName(name);
  for (TVELNamedObject* object : shown) project.Diagrams.CreateShapeIfMissing(object, diagram);
  project.Diagrams.EnforceMainDiagramRule();
  return diagram;
}

}  // namespace merge_fixture
