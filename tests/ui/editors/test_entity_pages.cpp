// The entity editor's table scripts page: the tab strip chooses the panel,
// and what is typed in either reaches the entity on OK only.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeView>
#include <QTabBar>
#include <QtTest/QTest>
#include <memory>

#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/editors/frmEntity.h"
#include "ui/editors/zCodeMemo.h"
#include "ui/editors/zCodePanel.h"
#include "ui/editors/zEditor.h"
#include "ui/editors/zEntityTableScriptsPage.h"
#include "ui/editors/zEntityTriggersPage.h"
#include "model/zTrigger.h"
#include "ui/controls/zGrid.h"
#include "utils/zAppContext.h"
#include "zEditorTestSupport.h"
#include "zModelTestSupport.h"

namespace {

class EntityPagesTest : public EditorUiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  std::vector<TVELEntity*> changed_;

  void SetUp() override {
    EditorUiTest::SetUp();
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS("full");
    project_->Diagrams.AddMainDiagram();
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = project_->Diagrams.GetMainDiagram();
    AppContext().UndoList = &undo_;
  }
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
    AppContext().UndoList = nullptr;
    AppContext().RunModalHook = nullptr;
    EditorUiTest::TearDown();
  }
  static void ClickTab(QTabBar* bar, int index) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
  // Types into the panel the tab strip shows.
  static void TypeInShown(TEntityTableScriptsPage& page, const QString& text) {
    auto* panel = static_cast<TCodePanel*>(page.Scripts->currentWidget());
    panel->Editor->Memo->setFocus();
    QTest::keyClicks(panel->Editor->Memo, text);
  }
};

TEST_F(EntityPagesTest, TableScriptsTypedUnderBothTabsReachTheEntityOnOkOnly) {
  TVELEntity* entity = AddTopObject<TVELEntity>(project_->DataDictionary, "ORDERS");
  entity->BeginTableScript = "-- old begin";
  entity->EndTableScript = "-- old end";

  for (const bool ok : {false, true}) {
    OnModal([ok](QDialog& dialog) {
      auto& form = dynamic_cast<TFormEntity&>(dialog);
      TEntityTableScriptsPage& page = *form.TableScriptsPage;
      EXPECT_TRUE(form.PageControl->isTabVisible(TFormEntity::pgTableScripts));
      form.PageControl->setCurrentIndex(TFormEntity::pgTableScripts);
      EXPECT_EQ(page.ScriptTabs->shape(), QTabBar::RoundedSouth);
      EXPECT_EQ(page.ScriptTabs->tabText(0), "Begin");
      EXPECT_EQ(page.ScriptTabs->tabText(1), "End");
      ClickTab(page.ScriptTabs, 1);
      EXPECT_EQ(page.Scripts->currentWidget(), page.EndScript);
      page.EndScript->SetCode("");
      TypeInShown(page, "drop view v;");
      ClickTab(page.ScriptTabs, 0);
      EXPECT_EQ(page.Scripts->currentWidget(), page.BeginScript);
      page.BeginScript->SetCode("");
      TypeInShown(page, "create view v;");
      if (ok) UiTest::Screenshot(form, ".TableScripts");
      QTest::mouseClick(ok ? form.bOK : form.bCancel, Qt::LeftButton);
    });
    EditEntity(entity, nullptr, changed_, -1, -1);
    EXPECT_EQ(entity->BeginTableScript, ok ? "create view v;" : "-- old begin");
    EXPECT_EQ(entity->EndTableScript, ok ? "drop view v;" : "-- old end");
  }
}

TEST_F(EntityPagesTest, TriggerCodeTypedInThePanelReachesTheTriggerOnLeavingItAndOnOk) {
  TVELEntity* entity = AddTopObject<TVELEntity>(project_->DataDictionary, "ORDERS");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    TEntityTriggersPage& page = *form.TriggersPage;
    ASSERT_TRUE(form.PageControl->isTabVisible(TFormEntity::pgTriggers));
    form.PageControl->setCurrentIndex(TFormEntity::pgTriggers);
    EXPECT_EQ(page.SubPageText(TEntityTriggersPage::tspGeneral), "No trigger selected.");
    EXPECT_EQ(page.TriggersGrid->AddButton->toolTip(), "Add trigger (CTRL-Insert)");
    page.TriggerButtonClick(page.TriggersGrid->AddButton.data());
    ASSERT_NE(page.CurrentTrigger, nullptr);
    EXPECT_EQ(page.SubPageText(TEntityTriggersPage::tspGeneral), "");
    EXPECT_EQ(page.TriggerCode->GetCode(), page.CurrentTrigger->GetCode());
    EXPECT_EQ(page.TriggerCode->GetCode().rfind("CREATE TRIGGER %triggername%", 0), 0u);

    page.TriggerCode->SetCode("");
    page.TriggerCode->Editor->Memo->setFocus();
    QTest::keyClicks(page.TriggerCode->Editor->Memo, "begin end;");
    page.memTriggerNote->show();
    page.TriggerPageControl->setCurrentIndex(TEntityTriggersPage::tspNote);
    page.memTriggerNote->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.CurrentTrigger->GetCode(), "begin end;") << "written on leaving the panel";

    page.TriggerPageControl->setCurrentIndex(TEntityTriggersPage::tspGeneral);
    page.TriggerCode->Editor->Memo->setFocus();
    QTest::keyClicks(page.TriggerCode->Editor->Memo, " --x");
    UiTest::Screenshot(form, ".Triggers");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EditEntity(entity, nullptr, changed_, -1, -1);
  ASSERT_EQ(entity->Triggers.Count(), 1);
  EXPECT_EQ(entity->GetTrigger(0)->GetCode(), "begin end; --x");
}

TEST_F(EntityPagesTest, TriggerColumnWidthsSurviveReopening) {
  TVELEntity* entity = AddTopObject<TVELEntity>(project_->DataDictionary, "ORDERS");
  int width = 0;
  for (const int pass : {0, 1}) {
    OnModal([&](QDialog& dialog) {
      auto& form = dynamic_cast<TFormEntity&>(dialog);
      if (pass == 0)
        form.TriggersPage->TriggersGrid->View()->setColumnWidth(0, 233);
      else
        width = form.TriggersPage->TriggersGrid->View()->columnWidth(0);
      QTest::mouseClick(form.bCancel, Qt::LeftButton);
    });
    EditEntity(entity, nullptr, changed_, -1, -1);
  }
  EXPECT_EQ(width, 233);
}

}  // namespace
