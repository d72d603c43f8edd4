#pragma once
// The import run: a live database's catalogue or an SQL script read into a
// fresh model, the objects the user keeps appended to the empty model of the
// active project (or of a new one), laid out, reloaded through the project
// loader and archived. Also the routines the other model-replacing runs share.
#include <string>

class TVELDataDictionary;
class TVELProject;

// Every relationship of the model without a name template gets the project's
// RELNAMETEMPLATE; one that has its own keeps it.
void ApplyProjectRelationshipNameTemplate(const TVELProject& project, TVELDataDictionary& model);
// The project's settings, the model, the labels and the diagrams as one
// current-version record, loaded back into the project through its loader
// (which clears model and diagrams first and fires OnLoaded). The model may
// be the project's own.
void ReloadProjectModel(TVELProject& project, const TVELDataDictionary& model);
