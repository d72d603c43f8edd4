#include "project/zSchemaDiagrams.h"

#include <algorithm>
#include <vector>

#include "diagram/dgSelection.h"
#include "layout/zAutoLayout.h"
#include "layout/zAutoLayoutUtils.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "utils/zFormat.h"

namespace {

bool IsSchemaListed(const TStringList& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

void AddDistinctSchema(TStringList& schemas, const TVELNamedObject* object) {
  const auto* entity = dynamic_cast<const TVELEntity*>(object);
  if (entity != nullptr && !entity->Schema.empty() && !IsSchemaListed(schemas, entity->Schema))
    schemas.push_back(entity->Schema);
}

TStringList SchemasShownOn(const TVELDiagram& diagram) {
  TStringList schemas;
  for (const TDGControl* control : diagram.Controls()) AddDistinctSchema(schemas, control->ModelObject);
  return schemas;
}

bool IsEntityInSchema(const TVELNamedObject* object, const std::string& schema) {
  const auto* entity = dynamic_cast<const TVELEntity*>(object);
  return entity != nullptr && entity->Schema == schema;
}

// The main diagram's shapes of the schema's entities that the diagram lacks.
void CopySchemaShapes(TVELProject& project, const TVELObjectRefs& entities, const std::string& schema,
                      TVELDiagram& diagram) {
  TVELDiagram* main = project.Diagrams.GetMainDiagram();
  if (main == nullptr) return;
  std::vector<TDGObject*> shapes;
  for (TVELNamedObject* entity : entities)
    if (IsEntityInSchema(entity, schema) && diagram.ShapeOf(entity) == nullptr)
      if (TDGObject* shape = main->ShapeOf(entity)) shapes.push_back(shape);
  project.Diagrams.CopyShapesToDiagram(shapes, &diagram);
}

void PlaceSchemaDiagram(TVELDiagram& diagram, bool autoLayout) {
  if (autoLayout) {
    AutoLayoutControls(diagram, static_cast<int>(TVELLayoutMethod::Sugiyama), diagram.Controls(), nullptr);
    return;
  }
  // Copied shapes come unselected; the whole diagram moves to the corner.
  diagram.Selection().Clear();
  diagram.SelectAllControls();
  if (diagram.Selection().CountControls() == 0) return;
  const int32_t dx = 10 - diagram.GetMinLeft(true);
  const int32_t dy = 10 - diagram.GetMinTop(true);
  diagram.Selection().MoveBy(diagram.ToPixels(dx), diagram.ToPixels(dy));
}

}  // namespace

void PlanSchemaDiagrams(const TVELProject& project, const TVELObjectRefs& entities, TVELSchemaDiagramPlan& plan) {
  plan = TVELSchemaDiagramPlan{};
  TStringList schemas;
  for (const TVELNamedObject* entity : entities) AddDistinctSchema(schemas, entity);

  TStringList mappedDiagrams;
  for (const std::string& schema : schemas)
    if (const TVELDiagram* diagram = project.Diagrams.FindByName(schema); diagram != nullptr && !diagram->IsMainDiagram) {
      plan.Mapping.Add(schema, diagram->Name);
      mappedDiagrams.push_back(diagram->Name);
    }

  for (int i = 0; i < project.Diagrams.Count(); ++i) {
    const TVELDiagram* diagram = project.Diagrams.Get(i);
    if (diagram->IsMainDiagram || IsSchemaListed(mappedDiagrams, diagram->Name)) continue;
    const TStringList shown = SchemasShownOn(*diagram);
    if (shown.size() == 1 && IsSchemaListed(schemas, shown[0]) && !IsSchemaListed(plan.Mapping.Lefts(), shown[0])) {
      plan.Mapping.Add(shown[0], diagram->Name);
      mappedDiagrams.push_back(diagram->Name);
    } else {
      plan.NonLinked.push_back(diagram->Name);
    }
  }

  for (const std::string& schema : schemas)
    if (!IsSchemaListed(plan.Mapping.Lefts(), schema)) plan.NewSchemas.push_back(schema);
}

TStringList SchemaPlanMappingLines(const TVELSchemaDiagramPlan& plan) {
  TStringList lines;
  for (int i = 0; i < plan.Mapping.Count(); ++i)
    lines.push_back(plan.Mapping.Rights()[i] + " (" + plan.Mapping.Lefts()[i] + ")");
  return lines;
}

int BuildSchemaDiagrams(TVELProject& project, const TVELObjectRefs& entities, const TVELSchemaDiagramPlan& plan,
                        const TVELSchemaDiagramOptions& options) {
  TVELDiagrams& diagrams = project.Diagrams;
  // By identifier: deleting a non-linked diagram must not leave a pointer
  // to it among the ones still to place.
  std::vector<int32_t> placeIDs;
  int added = 0;

  for (const std::string& schema : plan.NewSchemas) {
    TVELDiagram* diagram = diagrams.AddDiagram();
    diagram->SetName(schema);
    CopySchemaShapes(project, entities, schema, *diagram);
    placeIDs.push_back(diagram->DiagramID);
    ++added;
  }

  for (int i = 0; i < plan.Mapping.Count(); ++i) {
    const std::string& schema = plan.Mapping.Lefts()[i];
    TVELDiagram* diagram = diagrams.FindByName(plan.Mapping.Rights()[i]);
    if (diagram == nullptr || diagram->IsMainDiagram) continue;
    if (options.Rename) diagram->SetName(schema);
    for (TDGControl* control : diagram->Controls())
      if (dynamic_cast<const TVELEntity*>(control->ModelObject) != nullptr && !IsEntityInSchema(control->ModelObject, schema))
        control->Delete();
    if (diagram->ControlCount() == 0 && diagram->ConnectorCount() == 0) placeIDs.push_back(diagram->DiagramID);
    CopySchemaShapes(project, entities, schema, *diagram);
  }

  if (options.DeleteNonLinked)
    for (const std::string& name : plan.NonLinked)
      if (TVELDiagram* diagram = diagrams.FindByName(name); diagram != nullptr && !diagram->IsMainDiagram)
        diagram->Release();

  diagrams.EnforceMainDiagramRule();

  for (int32_t id : placeIDs)
    if (TVELDiagram* diagram = diagrams.FindByID(id)) PlaceSchemaDiagram(*diagram, options.AutoLayout);
  return added;
}

int CreateSchemaDiagramsAfterImport(TVELProject& project, const TVELDataDictionary& model) {
  TVELObjectRefs entities;
  model.GetEntities(entities);
  TVELSchemaDiagramPlan plan;
  PlanSchemaDiagrams(project, entities, plan);
  TVELSchemaDiagramOptions options;
  options.AutoLayout = true;
  options.Rename = true;
  return BuildSchemaDiagrams(project, entities, plan, options);
}
