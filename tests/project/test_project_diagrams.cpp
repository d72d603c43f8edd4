// The project's diagram list as the DIAGRAMS part of a version record.
#include <gtest/gtest.h>

#include "project/zProjectDiagrams.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"

TEST(ProjectDiagrams, VersionRecordReadsAndWritesTheDiagramList) {
  TFixedScratchCanvasScope metrics;
  auto model = NewModel("full");
  TVELDiagrams diagrams;
  diagrams.DataDictionary = model.get();
  diagrams.AddMainDiagram();
  diagrams.AddFolder("Sales");
  TVELProjectDiagrams adapter(diagrams);
  TVELVersionDiagrams& section = adapter;

  const std::string text = section.SaveToText();
  EXPECT_EQ(text, diagrams.SaveToText());
  const std::string record = "\r\n<VERSIONINFO>\r\n<NAME>v1</NAME>\r\n</VERSIONINFO>" + text + "\r\n<LABELS>\r\n</LABELS>";

  section.Clear();
  EXPECT_EQ(diagrams.Count(), 0);
  EXPECT_EQ(diagrams.LastID, 0);
  section.LoadFromText(record);
  ASSERT_EQ(diagrams.Count(), 1);
  EXPECT_EQ(diagrams.Get(0)->Name, "Main Diagram");
  EXPECT_TRUE(diagrams.Get(0)->IsMainDiagram);
  EXPECT_EQ(section.SaveToText(), text);
  section.Clear();
}
