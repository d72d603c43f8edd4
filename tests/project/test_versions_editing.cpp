// The archived versions as the versions window edits them: copies numbered
// and labelled like new archives, reaching the project only when saved.
#include <gtest/gtest.h>

#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zVersionsEditing.h"
#include "utils/zError.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

// Each test starts with one entity and three archives: One and Three of type 0, Two of type 1,
// with Three deleted. That leaves two copies to edit, at indexes 0 and 1, and 4 as the next free
// number.
class VersionsEditingTest : public ::testing::Test {
protected:
  // Declared before project_, so the target "full" is there for as long as the project is.
  TFixtureTargetsScope targets_;
  TVELProject project_;
  VersionsEditingTest() {
    project_.DataDictionary.SetTargetDBMS("full");
    project_.Diagrams.AddMainDiagram();
    AddNamedEntity(project_.DataDictionary, "Customer");
    project_.ArchiveCurrentModel(0, "One", "");
    project_.ArchiveCurrentModel(1, "Two", "");
    project_.ArchiveCurrentModel(0, "Three", "");
    project_.Versions.MarkVersionDeleted("3");  // its number stays taken
  }
};

TEST_F(VersionsEditingTest, NewCopiesTakeTheNextNumbersAndUniqueDateLabels) {
  TVELVersionsEditing editing(project_);
  ASSERT_EQ(editing.Copies.Count(), 2);
  const TVELDateTime day{2026, 12, 16, 10, 0, 0};
  TVELVersionInfo* first = editing.AddNewVersion(day);
  // The project does not know version 4 yet, so the number 5 and the suffix 1 can only come from
  // looking at the unsaved copies too.
  TVELVersionInfo* second = editing.AddNewVersion(day);
  EXPECT_EQ(first->VersionNumber, "4");
  EXPECT_EQ(second->VersionNumber, "5");
  EXPECT_EQ(first->VersionLabel, "Version 2026-12-16");
  EXPECT_EQ(second->VersionLabel, "Version 2026-12-16 1");
  EXPECT_EQ(project_.Versions.FindByNumber("4"), nullptr);  // nothing saved yet

  editing.Save();
  ASSERT_NE(project_.Versions.FindByNumber("5"), nullptr);
  TVELDataDictionary loaded;
  project_.LoadVersionInto("5", loaded);
  EXPECT_NE(loaded.FindEntity("Customer"), nullptr);
}

TEST_F(VersionsEditingTest, RemovedCopiesAreMarkedDeletedOnlyWhenSaved) {
  {
    // The block ends without Save, so the removal is dropped together with the editing object.
    TVELVersionsEditing cancelled(project_);
    cancelled.Remove(cancelled.Copy(0));
  }
  EXPECT_FALSE(project_.Versions.FindByNumber("1")->Deleted);

  TVELVersionsEditing editing(project_);
  // Renamed before the removal, because removing copy 0 moves version 2 from index 1 to index 0.
  editing.Copy(1)->VersionLabel = "Renamed";
  EXPECT_EQ(editing.Remove(editing.Copy(0)), 0);  // the next copy follows
  editing.Save();
  EXPECT_TRUE(project_.Versions.FindByNumber("1")->Deleted);
  EXPECT_EQ(project_.Versions.GetVersionLabel("2"), "Renamed");
  EXPECT_EQ(TVELVersionsEditing(project_).Copies.Count(), 1);
}

// Null stands for no selection. Copy 1 is version Two of type 1 and is refused; copy 0 is of type
// 0 and passes.
TEST_F(VersionsEditingTest, OnlyAFocusedModelVersionCanBeSwitchedTo) {
  TVELVersionsEditing editing(project_);
  EXPECT_EQ(ErrorOf([] { TVELVersionsEditing::CheckSwitch(nullptr); }), "No version to switch to selected.");
  EXPECT_EQ(ErrorOf([&] { TVELVersionsEditing::CheckSwitch(editing.Copy(1)); }),
            "You can only switch to versions which contain data dictionary and diagrams information. The selected "
            "version is not such a version.");
  EXPECT_EQ(ErrorOf([&] { TVELVersionsEditing::CheckSwitch(editing.Copy(0)); }), "(no error)");
}

}  // namespace
