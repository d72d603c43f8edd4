// The label windows on a project: the manager's OK and Cancel, the
// selection with its way to the manager, and the strip with its button.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>
#include <memory>

#include "model/zEntity.h"
#include "model/zLabels.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/zGrid.h"
#include "ui/editors/frmManageLabels.h"
#include "ui/editors/frmSelectLabels.h"
#include "ui/editors/zLabelPanel.h"
#include "utils/zAppContext.h"
#include "zEditorTestSupport.h"
#include "zGridTestSupport.h"
#include "zModelTestSupport.h"
#include "utils/zQtText.h"

namespace {

class LabelWindowsTest : public EditorUiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  TVELEntity* entity_ = nullptr;

  void SetUp() override {
    EditorUiTest::SetUp();
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS("full");
    for (const char* name : {"Draft", "Review"}) project_->Labels.AddLabel()->SetName(name);
    entity_ = AddNamedEntity(project_->DataDictionary, "Customer");
    entity_->Labels = {"Draft"};
    AppContext().ActiveProject = project_.get();
    AppContext().UndoList = &undo_;
    undo_.BeginAction();
    undo_.EndAction("older", true);
  }
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().UndoList = nullptr;
    AppContext().RunModalHook = nullptr;
    EditorUiTest::TearDown();
  }
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

// OK is no undo step; it forgets only the steps that hold an object whose
// labels it changed (the older step here holds none), never the whole list.
TEST_F(LabelWindowsTest, ManagerRenamesOnObjectsOnOkAndKeepsTheStepsOfOtherObjects) {
  const std::string before = project_->Labels.ToXML();
  // Cancel after adds, deletes and a rename changes nothing.
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormManageLabels&>(dialog);
    form.AddClick();
    form.AddClick();
    form.Grid->SelectObject(form.Working().GetObject(0));
    form.DeleteClick();
    form.Working().FindByName("Review")->SetName("Done");
    Click(form.bCancel);
  });
  ManageLabels(project_->Labels);
  EXPECT_EQ(project_->Labels.ToXML(), before);
  EXPECT_EQ(entity_->Labels, TStringList{"Draft"});
  EXPECT_EQ(undo_.Count(), 1);

  // An empty name is refused and the window stays; then the rename goes through.
  int oks = 0;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormManageLabels&>(dialog);
    Screenshot(form, "manage");
    ExpectCaptionsFit(form);
    form.Working().FindByName("Draft")->SetName("");
    Click(form.bOK);
    ++oks;
    EXPECT_TRUE(form.isVisible());
    form.Working().GetObject(0)->SetName("Review2");
    form.Working().FindByName("Review")->SetName("Draft");
    form.Working().FindByName("Review2")->SetName("Review");
    Click(form.bOK);
  });
  ManageLabels(project_->Labels);
  EXPECT_EQ(oks, 1);
  ASSERT_FALSE(prompter_.Log.empty());
  EXPECT_NE(prompter_.Log.back().find("Label name may not be empty."), std::string::npos);
  // Draft and Review traded names: the object now wears Review.
  EXPECT_EQ(entity_->Labels, TStringList{"Review"});
  EXPECT_EQ(undo_.Count(), 1);
}

TEST_F(LabelWindowsTest, SelectionWritesMarkedNamesInListOrderAndDropsRenamedOnes) {
  project_->Labels.AddLabel()->SetName("Approved");
  TStringList names = {"Review"};
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSelectLabels&>(dialog);
    Screenshot(form, "select");
    ExpectCaptionsFit(form);
    EXPECT_FALSE(form.lInfo->isVisible());
    ASSERT_EQ(form.lbLabels->Rows().Count(), 3);
    EXPECT_EQ(ToQString(form.lbLabels->Rows().Rows()[0].Text), QStringLiteral("Approved"));
    form.lbLabels->Rows().SetChecked(0, true);
    Click(form.bOK);
  });
  EXPECT_TRUE(SelectLabels(project_->Labels, names, ""));
  EXPECT_EQ(names, (TStringList{"Approved", "Review"}));

  // "New label..." renames Review: its mark goes; Approved keeps its own.
  OnModal([this](QDialog& dialog) {
    if (auto* manager = dynamic_cast<TFormManageLabels*>(&dialog)) {
      manager->Working().FindByName("Review")->SetName("Checked");
      Click(manager->bOK);
      return;
    }
    auto& form = dynamic_cast<TFormSelectLabels&>(dialog);
    Click(form.bNewLabel);
    EXPECT_EQ(form.MarkedNames(), TStringList{"Approved"});
    Click(form.bCancel);
  });
  EXPECT_FALSE(SelectLabels(project_->Labels, names, "Pick"));
  EXPECT_EQ(names, (TStringList{"Approved", "Review"}));
  EXPECT_NE(project_->Labels.FindByName("Checked"), nullptr);
}

TEST_F(LabelWindowsTest, StripSizesToItsChipsAndItsButtonChoosesTheNames) {
  QWidget host;
  host.resize(300, 40);
  auto* strip = new TVELLabelsGraphicControl(&host);
  strip->move(42, 4);
  auto* button = new TVELLabelsButton(&host);
  button->move(6, 0);
  button->Strip = strip;
  strip->Labels = &project_->Labels;
  EXPECT_EQ(strip->Names(), TStringList{"General"});
  strip->SetNames({});
  EXPECT_EQ(strip->size(), QSize(1, 1));

  strip->SetNames({"Draft", "Unknown"});
  const QFontMetrics metrics(strip->font());
  EXPECT_EQ(strip->width(), metrics.horizontalAdvance("Draft") + 4 + 2 + metrics.horizontalAdvance("Unknown") + 4);
  EXPECT_EQ(strip->height(), metrics.height() + 2);
  // A name without a label is drawn in the grey $A4A0A0 (blue A4, green and red A0).
  const QImage chips = strip->grab().toImage();
  const int unknownLeft = metrics.horizontalAdvance("Draft") + 4 + 2;
  EXPECT_EQ(chips.pixelColor(unknownLeft + 1, 1), QColor(0xA0, 0xA0, 0xA4));

  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSelectLabels&>(dialog);
    form.lbLabels->Rows().SetChecked(0, false);
    form.lbLabels->Rows().SetChecked(1, true);
    Click(form.bOK);
  });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(strip->Names(), TStringList{"Review"});
  ShowActive(host);
  Screenshot(host, "strip");
}

TEST_F(LabelWindowsTest, EscapeInANameCellEndsThatEditAndKeepsTheManagerOpen) {
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormManageLabels&>(dialog);
    form.Grid->setFocus();
    ExpectEscapeEndsOnlyTheCell(form, *form.Grid);
    Click(form.bOK);
  });
  ManageLabels(project_->Labels);
  EXPECT_NE(project_->Labels.FindByName("Draft"), nullptr);
  EXPECT_NE(project_->Labels.FindByName("Review"), nullptr);
}

}  // namespace
