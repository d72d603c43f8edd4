#pragma once
// The ground of the command tests: a project on the "full" fixture target
// with its main diagram, fixed text metrics, and an undo list that redraws
// the diagrams after an undo, as the main window keeps it. Header-only: the
// programs that include it link the project library.
#include <gtest/gtest.h>

#include <memory>

#include "project/zProject.h"
#include "project/zUndo.h"
#include "utils/zAppContext.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"

class TProjectCommandTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::unique_ptr<TVELProject> project_ = MakeProject();
  TVELDataDictionary& model_ = project_->DataDictionary;
  TVELDiagram* main_ = project_->Diagrams.GetMainDiagram();
  TVELUndoList undo_;

  TProjectCommandTest() {
    undo_.DataDictionary = &model_;
    // Shapes measure what the model holds again.
    undo_.OnUndo = [this](TVELUndoList*) { project_->RefreshAllDiagrams(); };
  }
  // A connect test may change how name conflicts are resolved.
  ~TProjectCommandTest() override { AppContext().Relationships = TVELRelationshipSettings{}; }

  static std::unique_ptr<TVELProject> MakeProject() {
    auto project = std::make_unique<TVELProject>();
    project->DataDictionary.SetTargetDBMS("full");
    project->Diagrams.AddMainDiagram();
    return project;
  }
};
