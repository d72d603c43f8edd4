// Whether a project differs from its file: anything in the file's place that
// does not hold the saved project counts as changed, without raising.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "project/zProject.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

TEST(ProjectModified, WhatStandsInTheFilesPlaceDecides) {
  TFixtureTargetsScope targets;
  TFixedScratchCanvasScope metrics;
  const fs::path folder = fs::path(::testing::TempDir()) / "project_modified";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "Model.vlz";

  auto project = std::make_unique<TVELProject>();
  project->DataDictionary.SetTargetDBMS("full");
  project->Diagrams.AddMainDiagram();
  project->SetFileName(file);
  EXPECT_TRUE(project->IsModified());  // not saved yet
  ASSERT_TRUE(project->Save());
  EXPECT_FALSE(project->IsModified());

  const struct {
    const char* what;
    void (*replace)(const fs::path&);
  } cases[] = {
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }},
      {"a file of other text", [](const fs::path& f) { WriteBytes(f, "not a project"); }},
      {"an empty file", [](const fs::path& f) { WriteBytes(f, ""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file);
    c.replace(file);
    bool modified = false;
    EXPECT_NO_THROW(modified = project->IsModified());
    EXPECT_TRUE(modified);
  }
  fs::remove_all(file);
  project->Close();
}
