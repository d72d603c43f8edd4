#pragma once
// The project the project benchmarks measure: a chain of entities of eight
// columns each, every one keyed and referring to the one before it, on the
// main diagram of a PostgreSQL model.
#include <memory>
#include <string>

#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "zBenchSupport.h"

inline std::unique_ptr<TVELProject> BuildChainProject(int entityCount) {
  EnsureBenchApplication();
  auto project = std::make_unique<TVELProject>();
  project->DataDictionary.SetTargetDBMS("postgresql9");
  TVELDiagram* main = project->Diagrams.AddMainDiagram();
  TVELEntity* previous = nullptr;
  for (int e = 0; e < entityCount; ++e) {
    auto* entity = static_cast<TVELEntity*>(
        project->AddObjectToDiagram(TVELObjectType::Entity, main, 30 + (e % 40) * 170, 30 + (e / 40) * 220, -1, -1));
    entity->SetName("TABLE_" + std::to_string(e));
    for (int c = 0; c < 8; ++c) {
      auto* column = entity->AddChild<TVELAttribute>(false);
      column->SetName("COLUMN_" + std::to_string(c));
      column->DataType->SetPropertyValue("DataType", c == 0 || c == 7 ? "INTEGER" : "VARCHAR");
    }
    entity->GetAttribute(0)->SetNotNull(true);
    entity->AddToPrimaryKey(*entity->GetAttribute(0));
    if (previous != nullptr) {
      auto* relationship = static_cast<TVELRelationship*>(
          project->AddObjectToDiagram(TVELObjectType::Relationship, main, 0, 0, previous->ID, entity->ID));
      relationship->AddPair(previous->GetAttribute(0)->ID, entity->GetAttribute(7)->ID);
    }
    previous = entity;
  }
  project->RefreshAllDiagrams();
  return project;
}
