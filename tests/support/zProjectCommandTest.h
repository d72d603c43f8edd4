#pragma once
// The ground of the command tests: a project on the "full" fixture target
// with its main diagram, fixed text metrics, and an undo list that redraws
// the diagrams after an undo, as the main window keeps it. Header-only: the
// programs that include it link the project library.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zUndo.h"
#include "project/zVersions.h"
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

  // The project text without the model's and the diagrams' last identifiers:
  // an undo keeps those counters on purpose, so that no identifier is handed
  // out twice.
  std::string Text() const {
    TVELProjectDiagrams diagrams(project_->Diagrams);
    std::string text =
        SaveVersionRecord(nullptr, &project_->Settings, &project_->DataDictionary, &project_->Labels, &diagrams);
    for (const char* section : {"<DATADICT>", "<DIAGRAMS>"}) {
      const std::size_t owner = text.find(section);
      const std::size_t start = text.find("<LASTID>", owner);
      const std::size_t end = text.find("</LASTID>", start);
      if (owner != std::string::npos && start != std::string::npos && end != std::string::npos)
        text.erase(start, end - start);
    }
    return text;
  }

  static std::unique_ptr<TVELProject> MakeProject() {
    auto project = std::make_unique<TVELProject>();
    project->DataDictionary.SetTargetDBMS("full");
    project->Diagrams.AddMainDiagram();
    return project;
  }
};
