// The step-by-step base window: header, Previous and Next, the check on
// leaving a step forward and the preparation on every entry.
#include <QTest>

#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmWizardBase.h"
#include "utils/zError.h"
#include "zUiTestSupport.h"

namespace {

class TSevenStepWizard : public TFormSTDWizard {
public:
  TSevenStepWizard() : TFormSTDWizard(nullptr, "TestSevenStepWizard") {
    for (const char* caption : {"Welcome", "Select project to merge with", "Select database objects to update",
                                "Select diagrams to add", "Select diagrams to update", "Select diagrams to delete",
                                "Summary"})
      AddStep(caption);
  }
  std::vector<std::string> Calls;
  int RefuseLeaving = -1;
  // A second Next while a step is being entered.
  bool NextWhileEntering = false;

protected:
  void LeaveStep(int step) override {
    Calls.push_back("leave " + std::to_string(step));
    if (step == RefuseLeaving) throw EVELError("Not yet.");
  }
  void EnterStep(int step) override {
    Calls.push_back("enter " + std::to_string(step));
    if (NextWhileEntering) NextClick();
  }
};

class WizardBaseTest : public UiTest {};

TEST_F(WizardBaseTest, StepsChangeForwardWithTheCheckAndBackWithout) {
  TSevenStepWizard wizard;
  int result = -1;
  OnModal([&](QDialog& d) {
    ASSERT_EQ(&d, &wizard);
    EXPECT_EQ(wizard.CurrentStep, 0);
    EXPECT_FALSE(wizard.bPrevious->isVisible());
    EXPECT_FALSE(wizard.bOK->isVisible());
    EXPECT_TRUE(wizard.bNext->isDefault());
    EXPECT_EQ(wizard.bNext->x(), wizard.bCancel->x() - wizard.bCancel->width() - 5);
    EXPECT_EQ(wizard.bPrevious->x() + wizard.bPrevious->width() + 5, wizard.bNext->x());
    EXPECT_EQ(wizard.lblHeader->text().toStdString(), "(1 of 7) Welcome");
    EXPECT_EQ(wizard.FindStepPanel(3), wizard.Pages->widget(3));
    EXPECT_EQ(wizard.FindStepPanel(7), nullptr);
    ExpectCaptionsFit(d);
    Screenshot(d);

    QTest::mouseClick(wizard.bNext, Qt::LeftButton);
    QTest::mouseClick(wizard.bNext, Qt::LeftButton);
    EXPECT_EQ(wizard.lblHeader->text().toStdString(), "(3 of 7) Select database objects to update");
    EXPECT_TRUE(wizard.bPrevious->isVisible());
    EXPECT_EQ(wizard.Pages->currentIndex(), 2);
    for (int i = 0; i < 4; ++i) QTest::mouseClick(wizard.bNext, Qt::LeftButton);
    EXPECT_EQ(wizard.CurrentStep, 6);
    EXPECT_EQ(wizard.bNext->text().toStdString(), "&Finish");

    // A refusal on the last step keeps the window open there.
    wizard.RefuseLeaving = 6;
    wizard.Calls.clear();
    QTest::mouseClick(wizard.bNext, Qt::LeftButton);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.CurrentStep, 6);
    EXPECT_EQ(wizard.result(), 0);
    EXPECT_EQ(prompter_.Log.back(), "Error: Not yet.");
    EXPECT_EQ(wizard.Calls, (std::vector<std::string>{"leave 6"}));

    // Back runs no check; forward again checks and prepares again.
    wizard.Calls.clear();
    QTest::mouseClick(wizard.bPrevious, Qt::LeftButton);
    EXPECT_EQ(wizard.bNext->text().toStdString(), "Next  ->");
    QTest::mouseClick(wizard.bNext, Qt::LeftButton);
    EXPECT_EQ(wizard.Calls, (std::vector<std::string>{"enter 5", "leave 5", "enter 6"}));

    wizard.RefuseLeaving = -1;
    QTest::mouseClick(wizard.bNext, Qt::LeftButton);
    result = wizard.result();
  });
  EXPECT_EQ(RunModal(wizard), mrOK);
  EXPECT_EQ(result, mrOK);
  EXPECT_EQ(wizard.Calls.back(), "leave 6");
}

TEST_F(WizardBaseTest, ARefusedStepStaysAndAStepChangeCannotNest) {
  TSevenStepWizard wizard;
  wizard.RefuseLeaving = 1;
  OnModal([&](QDialog& d) {
    wizard.NextWhileEntering = true;
    QTest::mouseClick(wizard.bNext, Qt::LeftButton);
    wizard.NextWhileEntering = false;
    EXPECT_EQ(wizard.CurrentStep, 1);
    QTest::mouseClick(wizard.bNext, Qt::LeftButton);
    EXPECT_EQ(wizard.CurrentStep, 1);
    EXPECT_EQ(wizard.lblHeader->text().toStdString(), "(2 of 7) Select project to merge with");
    d.done(mrCancel);
  });
  EXPECT_EQ(RunModal(wizard), mrCancel);
  EXPECT_EQ(wizard.Calls, (std::vector<std::string>{"enter 0", "leave 0", "enter 1", "leave 1"}));
}

}  // namespace
