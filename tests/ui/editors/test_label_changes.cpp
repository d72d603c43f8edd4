// What OK of the label windows does to the objects that wear the labels, and
// the label strip's size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zEntity.h"
#include "model/zLabels.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/editors/zLabelChanges.h"
#include "utils/zError.h"
#include "zModelTestSupport.h"

namespace {

// Plays the part of the manage window's OK without a window. A test fills project_ with labels and
// entities, copies the labels into working_, edits that copy and hands both to ApplyLabelChanges,
// which updates the project's labels and the names its entities wear. The copy has to be made
// before the edits, since the two lists are matched by more than the name: a renamed label still
// finds its old one. Undo handling, kept check marks and the strip's size are tested at the end.
class LabelChangesTest : public ::testing::Test {
public:
  TFixtureTargetsScope targets_;
  TVELProject project_;
  TVELLabels working_;

  void SetUp() override { project_.DataDictionary.SetTargetDBMS("full"); }

  void AddLabels(const std::vector<std::string>& names) {
    for (const std::string& n : names) project_.Labels.AddLabel()->SetName(n);
  }
  // Labels are worn as plain names, so the text given here need not match a label of the project
  // in case.
  TVELEntity* Wearing(const std::string& name, const TStringList& labels) {
    TVELEntity* e = AddNamedEntity(project_.DataDictionary, name);
    e->Labels = labels;
    return e;
  }
  // The name has to exist in working_, because the callers use the result unchecked.
  TVELLabel* Working(const std::string& name) { return static_cast<TVELLabel*>(working_.FindByName(name)); }
};

TEST_F(LabelChangesTest, RenamesAndRemovalsReachEveryObjectAsOneMapping) {
  struct Case {
    std::string title;
    std::function<void(LabelChangesTest&)> edit;
    TStringList first, second;  // labels of the two objects afterwards
  };
  // Object one wears A and X, object two wears B and Y.
  const std::vector<Case> cases = {
      {"rename", [](LabelChangesTest& t) { t.Working("A")->SetName("Draft"); }, {"Draft", "X"}, {"B", "Y"}},
      {"swap",
       [](LabelChangesTest& t) {
         // Fetched before B is renamed; afterwards two labels would be called A and the lookup
         // could return the wrong one. Applied one after the other, A to B and then B to A would
         // bring object one back to A, so the expected B shows that both renames work as one
         // mapping.
         TVELLabel* a = t.Working("A");
         t.Working("B")->SetName("A");
         a->SetName("B");
       },
       {"B", "X"},
       {"A", "Y"}},
      {"delete X, rename Y to X",
       [](LabelChangesTest& t) {
         // Object one loses X while object two's Y becomes X. Renaming first and removing X
         // afterwards would strip the new X from object two as well.
         t.working_.DeleteObject(t.Working("X"));
         t.Working("Y")->SetName("X");
       },
       {"A"},
       {"B", "X"}},
      {"delete", [](LabelChangesTest& t) { t.working_.DeleteObject(t.Working("B")); }, {"A", "X"}, {"Y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The cases share one project, so entities and labels are made afresh for each.
    project_.DataDictionary.FreeAll();
    project_.Labels.FreeAll();
    AddLabels({"A", "B", "X", "Y"});
    TVELEntity* one = Wearing("One", {"A", "X"});
    TVELEntity* two = Wearing("Two", {"B", "Y"});
    CopyLabels(project_.Labels, working_);
    c.edit(*this);
    EXPECT_TRUE(ApplyLabelChanges(project_, working_));
    EXPECT_EQ(one->Labels, c.first);
    EXPECT_EQ(two->Labels, c.second);
    EXPECT_EQ(Names(project_.Labels), Names(working_));
    // Equal IDs as well as names show that the renamed labels kept their identity in the project.
    EXPECT_EQ(IDs(project_.Labels), IDs(working_));
  }
}

TEST_F(LabelChangesTest, UnchangedOrRecolouredLabelsTouchNoObjectAndBadNamesAreRefused) {
  AddLabels({"Draft", "Review"});
  // Lower case on purpose: a needless rewrite would turn it into "Draft" and show up below.
  TVELEntity* e = Wearing("E", {"draft"});

  // Added and deleted in the working list only: nothing reaches the project.
  CopyLabels(project_.Labels, working_);
  working_.AddLabel();
  working_.DeleteObject(working_.GetObject(working_.Count() - 1));
  static_cast<TVELLabel*>(working_.GetObject(0))->LabelColor = "clRed";
  // False means that no object changed; the new colour still reaches the project.
  EXPECT_FALSE(ApplyLabelChanges(project_, working_));
  EXPECT_EQ(e->Labels, TStringList{"draft"});
  EXPECT_EQ(static_cast<TVELLabel*>(project_.Labels.GetObject(0))->LabelColor, "clRed");

  // A lone blank counts as empty, and REVIEW clashes with Review although the case differs.
  for (const auto& [name, message] : std::vector<std::pair<std::string, std::string>>{
           {" ", "Label name may not be empty."}, {"REVIEW", "Label name \"Review\" is not unique."}}) {
    CopyLabels(project_.Labels, working_);
    const std::string kept = project_.Labels.ToXML();
    working_.GetObject(0)->SetName(name);
    try {
      ApplyLabelChanges(project_, working_);
      // Without this, a call that throws nothing would pass unnoticed.
      ADD_FAILURE() << "accepted " << name;
    } catch (const EVELError& error) {
      EXPECT_EQ(error.Message(), message);
    }
    EXPECT_EQ(project_.Labels.ToXML(), kept);
  }
}

// OK of the manage window is no undo step: the steps that could put an old
// label back on an object it changed go (with every older one), a newer
// step of an untouched object stays, and undoing what is left keeps the
// labels as OK left them.
TEST_F(LabelChangesTest, OkForgetsOnlyTheStepsThatWouldBringAnOldLabelBack) {
  TVELUndoList undo;
  undo.DataDictionary = &project_.DataDictionary;
  AddLabels({"Draft", "Review"});
  TVELEntity* worn = Wearing("Worn", {"Draft"});
  TVELEntity* plain = Wearing("Plain", {});
  const auto step = [&](TVELEntity* entity, const char* comment) {
    undo.BeginAction();
    // Recorded before the comment changes, so that undoing the step brings the earlier comment
    // back.
    undo.RecordModified(entity);
    entity->Comment = comment;
    undo.EndAction("edit", true);
  };
  step(plain, "older");
  step(worn, "worn's own");
  step(plain, "newer");
  ASSERT_EQ(undo.Count(), 3);

  CopyLabels(project_.Labels, working_);
  Working("Draft")->SetName("Final");
  // Step two holds worn with Draft, so it goes and takes step one along; step three stays, and the
  // count falls from 3 to 1.
  EXPECT_TRUE(ApplyLabelChangesCommand(&undo, project_, working_));
  EXPECT_EQ(worn->Labels, TStringList{"Final"});
  ASSERT_EQ(undo.Count(), 1) << "the newer step of the untouched table stays";
  const std::string labels = project_.Labels.ToXML();
  UndoLastActionQuietly(undo, project_);
  EXPECT_EQ(undo.Count(), 0);
  EXPECT_EQ(plain->Comment, "older");
  EXPECT_EQ(worn->Labels, TStringList{"Final"});
  EXPECT_EQ(worn->Comment, "worn's own");
  EXPECT_EQ(project_.Labels.ToXML(), labels);

  // Nothing changed on an object: no step goes.
  step(plain, "again");
  CopyLabels(project_.Labels, working_);
  EXPECT_FALSE(ApplyLabelChangesCommand(&undo, project_, working_));
  EXPECT_EQ(undo.Count(), 1);
}

TEST_F(LabelChangesTest, CheckMarksSurviveOnlyForNamesStillThere) {
  AddLabels({"Draft", "Review", "Gone"});
  CopyLabels(project_.Labels, working_);
  working_.FindByName("Review")->SetName("Checked");
  working_.DeleteObject(working_.FindByName("Gone"));
  // Marks are matched by name, so Review does not follow its label to Checked.
  EXPECT_EQ(KeepExistingLabelNames({"Review", "Draft", "Gone"}, working_), TStringList{"Draft"});
}

TEST(LabelStrip, SizeFollowsTheChips) {
  EXPECT_EQ(LabelStripSize({}, 13).Width, 1);
  EXPECT_EQ(LabelStripSize({}, 13).Height, 1);
  // A chip is its text plus 4, with 2 between chips: 30 + 4 + 2 + 50 + 4 = 90. The height is 13 +
  // 2 = 15, and an empty strip is 1 by 1.
  EXPECT_EQ(LabelStripSize({30, 50}, 13).Width, 90);
  EXPECT_EQ(LabelStripSize({30, 50}, 13).Height, 15);
  EXPECT_EQ(LabelStripSize({10}, 13).Width, 14);
}

}  // namespace
