// The pieces of the three-way merge that need no repository: how a version
// text is read, how one shape element is merged, and what a change shows.
#include <gtest/gtest.h>

#include "repository/zRepositoryMerger.h"
#include "utils/zError.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

namespace {

using TMergeVersion = TVELRepositoryMerger::TVersion;

}  // namespace

TEST(RepositoryMerger, MergeShapeElementTakesTheLocalElementWhereTheLocalUserChangedIt) {
  struct TCase {
    const char* name;
    const char* r;
    const char* l;
    const char* b;
    const char* expected;
  };
  const TCase cases[] = {
      {"local change wins", "<L>1</L><T>9</T>", "<L>5</L>", "<L>1</L>", "<L>5</L><T>9</T>"},
      {"repository change stays", "<L>7</L>", "<L>1</L>", "<L>1</L>", "<L>7</L>"},
      {"case of the value is no change", "<L>7</L>", "<L>abc</L>", "<L>ABC</L>", "<L>7</L>"},
      {"missing in the result goes in front", "<T>9</T>", "<L>5</L>", "<L>1</L>", "<L>5</L><T>9</T>"},
      {"removed locally leaves the result", "<T>9</T><L>7</L>", "<T>9</T>", "<L>1</L>", "<T>9</T>"},
      {"no base shape has no elements", "<L>7</L>", "<L>5</L>", "", "<L>5</L>"},
      {"tags in another case are not the element", "<l>7</l>", "<l>5</l>", "<l>1</l>", "<l>7</l>"},
      {"only the first element counts", "<L>7</L><L>8</L>", "<L>5</L><L>6</L>", "<L>1</L><L>6</L>",
       "<L>5</L><L>8</L>"},
  };
  for (const TCase& c : cases) {
    std::string r = c.r;
    TVELRepositoryMerger::MergeShapeElement("L", r, c.l, c.b);
    EXPECT_EQ(r, c.expected) << c.name;
  }
}

TEST(RepositoryMerger, AVersionWithoutDiagramsReadsNoneAndAnotherReadsTheDiagramsOwnLastIdentifier) {
  TShippedTargetsScope targets;
  TMergeVersion version;
  TVELRepositoryMerger::ReadVersion(version, "<VERSION><DATADICT><DBID>sqlite3</DBID><LASTID>7</LASTID></DATADICT>"
                                             "</VERSION>");
  EXPECT_EQ(version.LastDiagramID, -1);
  EXPECT_EQ(version.Diagrams.Count(), 0);
  EXPECT_EQ(version.Shapes.Count(), 0);
  EXPECT_EQ(version.DisplayPreferences, "");
  EXPECT_EQ(version.DiagramFolders, "");

  const std::string text =
      "<VERSION><DATADICT><DBID>sqlite3</DBID><LASTID>1</LASTID></DATADICT>"
      "<DIAGRAMS><LASTID>3</LASTID><DISPLAYPREFERENCES><GRID>1</GRID></DISPLAYPREFERENCES>"
      "<DIAGRAMFOLDERS>F=1</DIAGRAMFOLDERS>"
      "<DIAGRAM><ID>3</ID><NAME>A &amp; B</NAME><DESC>d</DESC></DIAGRAM>"
      "<CONTROLS><ENTC><ID>5</ID><DIAGRAMID>3</DIAGRAMID><W>10</W><L>1</L></ENTC>"
      "<RELC><ID>6</ID><DIAGRAMID>3</DIAGRAMID><POINTS>x</POINTS></RELC></CONTROLS></DIAGRAMS></VERSION>";
  TVELRepositoryMerger::ReadVersion(version, text);
  EXPECT_EQ(version.LastDiagramID, 3);
  EXPECT_EQ(version.DisplayPreferences, "<GRID>1</GRID>");
  EXPECT_EQ(version.DiagramFolders, "F=1");
  ASSERT_EQ(version.Diagrams.Count(), 1);
  const auto* diagram = static_cast<const TVELDiagramItem*>(version.Diagrams.GetObject(0));
  EXPECT_EQ(diagram->ID, 3);
  EXPECT_EQ(diagram->Name, "A & B");
  EXPECT_EQ(diagram->DiagramText, "<DESC>d</DESC>");
  EXPECT_NE(diagram->ComparisonText.find("<L>1</L>"), std::string::npos);
  EXPECT_EQ(diagram->ComparisonText.find("<W>"), std::string::npos);
  EXPECT_EQ(diagram->ComparisonText.find("<POINTS>"), std::string::npos);
  ASSERT_EQ(version.Shapes.Count(), 2);
  const auto* shape = static_cast<const TVELDiagramObject*>(version.Shapes.GetObject(0));
  EXPECT_EQ(shape->ID, 5);
  EXPECT_EQ(shape->DiagramID, 3);
  EXPECT_EQ(shape->ObjectKind, TVELObjectType::Entity);
  EXPECT_EQ(shape->ShapeText, "<W>10</W><L>1</L>");

  // Read again: nothing of the first reading stays.
  TVELRepositoryMerger::ReadVersion(version, "<VERSION><DATADICT><DBID>sqlite3</DBID></DATADICT></VERSION>");
  EXPECT_EQ(version.Shapes.Count(), 0);
  EXPECT_EQ(version.LastDiagramID, -1);

  EXPECT_NE(ErrorOf([&] { TVELRepositoryMerger::ReadVersion(version, "<DIAGRAMS><LASTID>x</LASTID></DIAGRAMS>"); }),
            "(no error)");
}

TEST(RepositoryMerger, AChangeShowsItsConflictByHardnessAndResolution) {
  struct TCase {
    bool hard;
    const char* description;
    const char* resolution;
    const char* conflictType;
    const char* conflict;
    int unresolved;
  };
  const TCase cases[] = {
      {true, "x", kSelectResolution, "Hard conflict (Unresolved)", "Unresolved conflict", 1},
      {true, "x", "  [Select a resolution] ", "Hard conflict (Resolved)", "Resolved conflict", 1},
      {true, "x", "[SELECT A RESOLUTION]", "Hard conflict (Unresolved)", "Unresolved conflict", 0},
      {true, "x", kKeepLocalVersion, "Hard conflict (Resolved)", "Resolved conflict", 0},
      {false, "x", kSelectResolution, "Soft conflict", "", 0},
      {false, "", kSelectResolution, "No conflict", "", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.resolution);
    TVELRepositoryChangesList changes;
    auto* change = changes.Add(std::make_unique<TVELRepositoryMergeChange>());
    change->HardConflict = c.hard;
    change->ConflictDescription = c.description;
    change->SetPropertyValue("conflictresolution", c.resolution);
    change->SetPropertyValue("ConflictDescription", "ignored");
    EXPECT_EQ(change->GetPropertyValue("ConflictType"), c.conflictType);
    EXPECT_EQ(change->GetPropertyValue("Conflict"), c.conflict);
    EXPECT_EQ(change->GetPropertyValue("ConflictDescription"), c.description);
    EXPECT_EQ(changes.CountUnresolvedConflicts(), c.unresolved);
    TVELObjectRefs hard;
    changes.GetHardConflicts(hard);
    EXPECT_EQ(hard.Count(), c.hard ? 1 : 0);
  }
}
