// What OK of the label windows does to the objects that wear the labels, and
// the label strip's size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zEntity.h"
#include "model/zLabels.h"
#include "project/zProject.h"
#include "ui/editors/zLabelChanges.h"
#include "utils/zError.h"
#include "zModelTestSupport.h"

namespace {

class LabelChangesTest : public ::testing::Test {
public:
  TFixtureTargetsScope targets_;
  TVELProject project_;
  TVELLabels working_;

  void SetUp() override { project_.DataDictionary.SetTargetDBMS("full"); }

  void AddLabels(const std::vector<std::string>& names) {
    for (const std::string& n : names) project_.Labels.AddLabel()->SetName(n);
  }
  TVELEntity* Wearing(const std::string& name, const TStringList& labels) {
    TVELEntity* e = AddNamedEntity(project_.DataDictionary, name);
    e->Labels = labels;
    return e;
  }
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
         TVELLabel* a = t.Working("A");
         t.Working("B")->SetName("A");
         a->SetName("B");
       },
       {"B", "X"},
       {"A", "Y"}},
      {"delete X, rename Y to X",
       [](LabelChangesTest& t) {
         t.working_.DeleteObject(t.Working("X"));
         t.Working("Y")->SetName("X");
       },
       {"A"},
       {"B", "X"}},
      {"delete", [](LabelChangesTest& t) { t.working_.DeleteObject(t.Working("B")); }, {"A", "X"}, {"Y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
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
    EXPECT_EQ(IDs(project_.Labels), IDs(working_));
  }
}

TEST_F(LabelChangesTest, UnchangedOrRecolouredLabelsTouchNoObjectAndBadNamesAreRefused) {
  AddLabels({"Draft", "Review"});
  TVELEntity* e = Wearing("E", {"draft"});

  // Added and deleted in the working list only: nothing reaches the project.
  CopyLabels(project_.Labels, working_);
  working_.AddLabel();
  working_.DeleteObject(working_.GetObject(working_.Count() - 1));
  static_cast<TVELLabel*>(working_.GetObject(0))->LabelColor = "clRed";
  EXPECT_FALSE(ApplyLabelChanges(project_, working_));
  EXPECT_EQ(e->Labels, TStringList{"draft"});
  EXPECT_EQ(static_cast<TVELLabel*>(project_.Labels.GetObject(0))->LabelColor, "clRed");

  for (const auto& [name, message] : std::vector<std::pair<std::string, std::string>>{
           {" ", "Label name may not be empty."}, {"REVIEW", "Label name \"Review\" is not unique."}}) {
    CopyLabels(project_.Labels, working_);
    const std::string kept = project_.Labels.ToXML();
    working_.GetObject(0)->SetName(name);
    try {
      ApplyLabelChanges(project_, working_);
      ADD_FAILURE() << "accepted " << name;
    } catch (const EVELError& error) {
      EXPECT_EQ(error.Message(), message);
    }
    EXPECT_EQ(project_.Labels.ToXML(), kept);
  }
}

TEST_F(LabelChangesTest, CheckMarksSurviveOnlyForNamesStillThere) {
  AddLabels({"Draft", "Review", "Gone"});
  CopyLabels(project_.Labels, working_);
  working_.FindByName("Review")->SetName("Checked");
  working_.DeleteObject(working_.FindByName("Gone"));
  EXPECT_EQ(KeepExistingLabelNames({"Review", "Draft", "Gone"}, working_), TStringList{"Draft"});
}

TEST(LabelStrip, SizeFollowsTheChips) {
  EXPECT_EQ(LabelStripSize({}, 13).Width, 1);
  EXPECT_EQ(LabelStripSize({}, 13).Height, 1);
  EXPECT_EQ(LabelStripSize({30, 50}, 13).Width, 90);
  EXPECT_EQ(LabelStripSize({30, 50}, 13).Height, 15);
  EXPECT_EQ(LabelStripSize({10}, 13).Width, 14);
}

}  // namespace
