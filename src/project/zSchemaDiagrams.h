#pragma once
// One diagram per schema of the entities: the plan says which existing
// diagram stands for which schema, which schemas need a new diagram and which
// diagrams stand for none; the build makes every such diagram show exactly
// the entities of its schema. Schemas and diagram names are compared with
// regard to case throughout. The build is not recorded for undo.
#include <string>

#include "elements/zStringMappingList.h"
#include "utils/zStringUtils.h"

class TVELDataDictionary;
class TVELObjectRefs;
class TVELProject;

struct TVELSchemaDiagramPlan {
  // Left: schema; right: the name of the diagram that stands for it.
  TVELStringMappingList Mapping;
  TStringList NonLinked;
  TStringList NewSchemas;
};

void PlanSchemaDiagrams(const TVELProject& project, const TVELObjectRefs& entities, TVELSchemaDiagramPlan& plan);

// The mapped diagrams as the dialog lists them: "diagram (schema)".
TStringList SchemaPlanMappingLines(const TVELSchemaDiagramPlan& plan);

struct TVELSchemaDiagramOptions {
  bool AutoLayout = false;
  bool DeleteNonLinked = false;
  bool Rename = false;
};

// Returns how many diagrams were added. A layout that fails with both methods
// raises after the diagrams are built.
int BuildSchemaDiagrams(TVELProject& project, const TVELObjectRefs& entities, const TVELSchemaDiagramPlan& plan,
                        const TVELSchemaDiagramOptions& options);

// After an import: plans for the model's entities and builds with automatic
// layout, renaming on and deleting off. Returns how many diagrams were added.
int CreateSchemaDiagramsAfterImport(TVELProject& project, const TVELDataDictionary& model);
