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
#include "ui/editors/zEntityIndexesPage.h"
#include "ui/editors/zEntityTableConstraintsPage.h"
#include "ui/controls/zAttributesSelector.h"
#include "model/zConstraint.h"
#include "ui/controls/frmSelectFromStringList.h"
#include "ui/controls/zPropertiesEditor.h"
#include "model/zIndex.h"
#include "model/zAttribute.h"
#include "targets/zDatabaseSettings.h"
#include <QListWidget>
#include "model/zTrigger.h"
#include "ui/controls/zGrid.h"
#include "utils/zAppContext.h"
#include "zEditorTestSupport.h"
#include "zModelTestSupport.h"

namespace {

// Runs the real entity window on a project of its own. EditEntity gets no project or undo list as
// an argument, so the fixture publishes them through AppContext.
class EntityPagesTest : public EditorUiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  std::vector<TVELEntity*> changed_;

  void SetUp() override {
    // The base class sets up the user interface first; the project's pointers are added to the
    // context afterwards.
    EditorUiTest::SetUp();
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS("full");
    project_->Diagrams.AddMainDiagram();
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = project_->Diagrams.GetMainDiagram();
    AppContext().UndoList = &undo_;
  }
  // Clears the context before the project and the undo list are destroyed with the fixture, so
  // that no later test finds pointers to them. The base class is torn down last, in reverse order
  // of SetUp.
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
    AppContext().UndoList = nullptr;
    AppContext().RunModalHook = nullptr;
    EditorUiTest::TearDown();
  }
  static void ClickTab(QTabBar* bar, int index) {
    // A real click in the middle of the tab, so the strip's own reaction switches the panel, not a
    // call made by the test.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
  // Types into the panel the tab strip shows.
  static void TypeInShown(TEntityTableScriptsPage& page, const QString& text) {
    // The cast is unchecked; it holds because both widgets in Scripts, BeginScript and EndScript,
    // are code panels.
    auto* panel = static_cast<TCodePanel*>(page.Scripts->currentWidget());
    panel->Editor->Memo->setFocus();
    QTest::keyClicks(panel->Editor->Memo, text);
  }
};

TEST_F(EntityPagesTest, TableScriptsTypedUnderBothTabsReachTheEntityOnOkOnly) {
  TVELEntity* entity = AddTopObject<TVELEntity>(project_->DataDictionary, "ORDERS");
  entity->BeginTableScript = "-- old begin";
  entity->EndTableScript = "-- old end";

  // Cancel comes first, while the entity still has its old scripts; after the OK round there would
  // be no old text left to compare with.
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
      // Emptied first, so that the expected script is exactly what is typed next.
      page.EndScript->SetCode("");
      TypeInShown(page, "drop view v;");
      // Switches away while the End text has just been typed; it must survive until OK although
      // its panel is no longer shown.
      ClickTab(page.ScriptTabs, 0);
      EXPECT_EQ(page.Scripts->currentWidget(), page.BeginScript);
      page.BeginScript->SetCode("");
      TypeInShown(page, "create view v;");
      if (ok) UiTest::Screenshot(form, ".TableScripts");
      QTest::mouseClick(ok ? form.bOK : form.bCancel, Qt::LeftButton);
    });
    // Returns after the handler above has clicked OK or Cancel, so the checks below see the final
    // state of the entity.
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
    // Calls the page's handler with the add button as its argument, which is how the page tells
    // its buttons apart.
    page.TriggerButtonClick(page.TriggersGrid->AddButton.data());
    ASSERT_NE(page.CurrentTrigger, nullptr);
    EXPECT_EQ(page.SubPageText(TEntityTriggersPage::tspGeneral), "");
    EXPECT_EQ(page.TriggerCode->GetCode(), page.CurrentTrigger->GetCode());
    // rfind with position 0 can match at the start alone, so this is a test for the beginning of
    // the text.
    EXPECT_EQ(page.TriggerCode->GetCode().rfind("CREATE TRIGGER %triggername%", 0), 0u);
    EXPECT_TRUE(page.TriggerCode->Editor->Memo->toPlainText().startsWith(QStringLiteral("CREATE TRIGGER %triggername%\n")))
        << "the new code's line break shows in the panel";

    page.TriggerCode->SetCode("");
    page.TriggerCode->Editor->Memo->setFocus();
    QTest::keyClicks(page.TriggerCode->Editor->Memo, "begin end;");
    page.memTriggerNote->show();
    page.TriggerPageControl->setCurrentIndex(TEntityTriggersPage::tspNote);
    // Moving the focus to the note is what makes the panel hand its text to the trigger; the
    // events are processed before the check.
    page.memTriggerNote->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.CurrentTrigger->GetCode(), "begin end;") << "written on leaving the panel";

    page.TriggerPageControl->setCurrentIndex(TEntityTriggersPage::tspGeneral);
    // This time the focus stays in the panel up to the click on OK, so OK itself has to collect
    // the text that is still pending.
    page.TriggerCode->Editor->Memo->setFocus();
    QTest::keyClicks(page.TriggerCode->Editor->Memo, " --x");
    UiTest::Screenshot(form, ".Triggers");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EditEntity(entity, nullptr, changed_, -1, -1);
  ASSERT_EQ(entity->Triggers.Count(), 1);
  // Both edits are there: the one written on leaving the panel and the one collected by OK.
  EXPECT_EQ(entity->GetTrigger(0)->GetCode(), "begin end; --x");
}

TEST_F(EntityPagesTest, TriggerColumnWidthsSurviveReopening) {
  TVELEntity* entity = AddTopObject<TVELEntity>(project_->DataDictionary, "ORDERS");
  int width = 0;
  // The first round sets the width, the second reads it from a new window. Both close with Cancel,
  // so the width is kept even when the edit is thrown away.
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


// Chooses the named items of the column pick list and closes it with OK.
void PickColumns(QDialog& dialog, const QStringList& names) {
  // Casts to a reference, so any other dialog throws here instead of being clicked by mistake.
  auto& pick = dynamic_cast<TFormSelectFromStringList&>(dialog);
  EXPECT_EQ(pick.windowTitle(), "Select index column");
  // Sets the state of every item, also to unselected, so nothing the list had selected beforehand
  // slips into the choice.
  for (int i = 0; i < pick.lb->count(); ++i) pick.lb->item(i)->setSelected(names.contains(pick.lb->item(i)->text()));
  QTest::mouseClick(pick.bOK, Qt::LeftButton);
}

TEST_F(EntityPagesTest, IndexColumnsAreAddedOncePerAttributeAndReachTheEntityOnOk) {
  TVELEntity* entity = AddTopObject<TVELEntity>(project_->DataDictionary, "ORDERS");
  for (const char* name : {"A", "B", "C"}) AddTypedAttribute(*entity, name, "INTEGER");
  int picks = 0;
  // The handler serves the entity window and the pick list that opens on top of it. The pick list
  // is recognised first and closed, and the outer call then goes on.
  OnModal([&](QDialog& dialog) {
    if (dynamic_cast<TFormSelectFromStringList*>(&dialog) != nullptr) {
      // First B, then B again with C, then nothing at all.
      const QStringList choices[] = {{"B"}, {"B", "C"}, {}};
      // Each opening takes the next choice; the limit of 2 keeps a surplus opening inside the
      // array, and the count of picks checked at the end reveals it.
      PickColumns(dialog, choices[std::min(picks++, 2)]);
      return;
    }
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    TEntityIndexesPage& page = *form.IndexesPage;
    ASSERT_TRUE(form.PageControl->isTabVisible(TFormEntity::pgIndexes));
    form.PageControl->setCurrentIndex(TFormEntity::pgIndexes);
    EXPECT_EQ(page.SubPageText(TEntityIndexesPage::ispGeneral), "No index selected.");
    EXPECT_EQ(page.IndexesGrid->AddButton->toolTip(), "Add index (CTRL-Insert)");
    EXPECT_EQ(page.IdxPageControl->tabText(TEntityIndexesPage::ispGeneral), "&1. General");
    EXPECT_EQ(page.IdxPageControl->tabText(TEntityIndexesPage::ispToDo), "&4. To do");
    // Ctrl+Insert reaches the page's add button.
    page.IndexesGrid->View()->setFocus();
    QTest::keyClick(page.IndexesGrid->View(), Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_NE(page.CurrentIndex, nullptr);
    EXPECT_EQ(page.SubPageText(TEntityIndexesPage::ispGeneral), "");
    EXPECT_FALSE(page.IndexColumnsGrid->Add2Button->isHidden()) << "the full target takes expressions";

    // Three presses, three pick lists: B is added, then B is skipped and C added, then nothing.
    // Two columns are left.
    for (int i = 0; i < 3; ++i) page.IndexColumnButtonClick(page.IndexColumnsGrid->AddButton.data());
    ASSERT_EQ(page.CurrentIndex->Columns.Count(), 2);
    EXPECT_EQ(page.CurrentIndex->GetColumn(0)->GetName(), "B");
    EXPECT_EQ(page.CurrentIndex->GetColumn(1)->GetName(), "C");
    EXPECT_EQ(page.IndexColumnsGrid->GetFocusedObject(), page.CurrentIndex->GetColumn(1))
        << "an empty pick keeps the selection";

    UiTest::ShowActive(form);  // the pick list took the activation with it
    page.IdxPageControl->setCurrentIndex(TEntityIndexesPage::ispNote);
    // Opening the note page puts the focus into its memo by itself, so the typing below needs no
    // click.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), page.memIdxNote);
    QTest::keyClicks(page.memIdxNote, "by customer");
    page.IdxPageControl->setCurrentIndex(TEntityIndexesPage::ispGeneral);
    UiTest::Screenshot(form, ".Indexes");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EditEntity(entity, nullptr, changed_, -1, -1);
  // Exactly three lists were opened, one for each press of the add button.
  EXPECT_EQ(picks, 3);
  ASSERT_EQ(entity->Indexes.Count(), 1);
  EXPECT_EQ(entity->Indexes.GetItem(0)->Columns.Count(), 2);
  EXPECT_EQ(entity->Indexes.GetItem(0)->Note, "by customer");
}

TEST_F(EntityPagesTest, IndexColumnStripAndGeneralLayoutFollowTheTarget) {
  struct Case {
    const char* target;
    bool codeLists;
    bool expressions;
  } cases[] = {{"full", true, true}, {"poor", true, false}, {"full", false, true}};
  // The target decides about expressions and the code lists about the layout; clearing the lists
  // of the full target shows that the two do not depend on each other.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + (c.codeLists ? "" : " without code lists"));
    // A project of its own for each case, because the code lists in its settings are emptied
    // below.
    TVELProject project;
    project.DataDictionary.SetTargetDBMS(c.target);
    TVELDatabaseSettings& settings = *project.DataDictionary.DatabaseSettings;
    if (!c.codeLists)
      for (std::string* codes : {&settings.idxordercodes, &settings.idxcasecodes, &settings.idxcompressioncodes,
                                 &settings.idxclustering})
        codes->clear();
    TVELEntity* entity = AddTopObject<TVELEntity>(project.DataDictionary, "T");
    TEntityIndexesPage page(project, nullptr, nullptr);
    page.resize(700, 500);
    page.Bind(entity);
    // Added after Bind, so it is Opened that has to pick up the new index and make it the current
    // one.
    entity->AddChild<TVELIndex>(true);
    page.Opened();
    // Shown and given its events, since widths and positions are not settled before the layout has
    // run.
    page.show();
    QCoreApplication::processEvents();
    ASSERT_NE(page.CurrentIndex, nullptr);
    EXPECT_FALSE(page.IndexColumnsGrid->AddButton->isHidden());
    EXPECT_FALSE(page.IndexColumnsGrid->DeleteButton->isHidden());
    EXPECT_EQ(page.IndexColumnsGrid->Add2Button->isHidden(), !c.expressions);
    EXPECT_EQ(page.IndexColumnsGrid->AddButton->toolTip(), "Add column");
    EXPECT_EQ(page.IndexColumnsGrid->DeleteButton->toolTip(), "Delete index column");
    // Width of the whole sub page, which the column grid has to fill when there are no index
    // properties beside it.
    const int general = page.IdxPageControl->widget(TEntityIndexesPage::ispGeneral)->width();
    if (c.codeLists) {
      EXPECT_EQ(page.pIndexColumns->width(), 340);
      EXPECT_TRUE(page.IndexProperties->isVisible());
      // Left edge of the column grid less the right edge of the properties: at least 16 pixels lie
      // between the two.
      EXPECT_GE(page.pIndexColumns->x() - (page.IndexProperties->x() + page.IndexProperties->width()), 16);
    } else {
      EXPECT_FALSE(page.IndexProperties->isVisible());
      EXPECT_EQ(page.pIndexColumns->width(), general);
    }
    // Lets go of the entity while it still exists.
    page.Bind(nullptr);
  }
}

TEST_F(EntityPagesTest, IndexColumnWidthsSurviveReopening) {
  TVELEntity* entity = AddTopObject<TVELEntity>(project_->DataDictionary, "ORDERS");
  int width = 0;
  // The same two rounds as for the triggers, here with column 1 of the index grid.
  for (const int pass : {0, 1}) {
    OnModal([&](QDialog& dialog) {
      auto& form = dynamic_cast<TFormEntity&>(dialog);
      if (pass == 0)
        form.IndexesPage->IndexesGrid->View()->setColumnWidth(1, 211);
      else
        width = form.IndexesPage->IndexesGrid->View()->columnWidth(1);
      QTest::mouseClick(form.bCancel, Qt::LeftButton);
    });
    EditEntity(entity, nullptr, changed_, -1, -1);
  }
  EXPECT_EQ(width, 211);
}

TEST_F(EntityPagesTest, TableConstraintsTakeTheirTemplatesAndSwapSelectorAndCheckEditor) {
  TVELEntity* entity = AddTopObject<TVELEntity>(project_->DataDictionary, "ORDERS");
  for (const char* name : {"A", "B", "C"}) AddTypedAttribute(*entity, name, "INTEGER");
  const std::string unique = project_->GetNameTemplates().GetValue("TUCONNAMETEMPLATE");
  const std::string check = project_->GetNameTemplates().GetValue("TCCONNAMETEMPLATE");
  // Both templates are compared with the new constraints below; were they equal, a mix-up of the
  // two would go unnoticed.
  ASSERT_NE(unique, check);
  // The Cancel round leaves the entity without constraints, so the OK round starts from the same
  // state and can expect exactly two.
  for (const bool ok : {false, true}) {
    OnModal([&](QDialog& dialog) {
      auto& form = dynamic_cast<TFormEntity&>(dialog);
      TEntityTableConstraintsPage& page = *form.TableConstraintsPage;
      ASSERT_TRUE(form.PageControl->isTabVisible(TFormEntity::pgTableConstraints));
      form.PageControl->setCurrentIndex(TFormEntity::pgTableConstraints);
      EXPECT_EQ(page.SubPageText(TEntityTableConstraintsPage::cspGeneral), "No table constraint selected.");
      EXPECT_EQ(page.ConstraintsGrid->ColumnChoices[0], unique + "," + check);
      EXPECT_EQ(page.TCPageControl->tabText(TEntityTableConstraintsPage::cspConstraintOptions),
                "&2. Constraint options");

      // Ctrl+Insert adds the unique one, the second add the check one.
      page.ConstraintsGrid->View()->setFocus();
      QTest::keyClick(page.ConstraintsGrid->View(), Qt::Key_Insert, Qt::ControlModifier);
      TVELConstraint* uniqueOne = page.CurrentTableConstraint;
      ASSERT_NE(uniqueOne, nullptr);
      EXPECT_EQ(uniqueOne->Kind, TVELConstraintKind::Unique);
      EXPECT_EQ(uniqueOne->NameTemplate, unique);
      EXPECT_FALSE(page.AttributesSelector->isHidden());
      EXPECT_TRUE(page.CheckProperties->isHidden());
      TVELAttributesSelector& selector = *page.AttributesSelector;
      for (const QString name : {"B", "C"}) {
        // The old selection is cleared so that one name moves at a time, B and then C, which fixes
        // the order checked below.
        selector.LeftList->clearSelection();
        selector.LeftList->findItems(name, Qt::MatchExactly).value(0)->setSelected(true);
        selector.MoveSelectedRight();
      }
      TVELAttributeIDs& ids = uniqueOne->GetAttributeIDs();
      // Compared by name: the Cancel of the first round put the attributes
      // back from the entity's text, as new objects.
      std::vector<TVELAttribute*> chosen;
      ids.GetAttributes(chosen);
      std::vector<std::string> names;
      for (const TVELAttribute* attribute : chosen) names.push_back(attribute->GetName());
      EXPECT_EQ(names, (std::vector<std::string>{"B", "C"}));

      // The grid's second add button makes the check constraint, which becomes the current one and
      // replaces the attribute selector by the check editor.
      page.TableConstraintButtonClick(page.ConstraintsGrid->Add2Button.data());
      TVELConstraint* checkOne = page.CurrentTableConstraint;
      ASSERT_NE(checkOne, uniqueOne);
      EXPECT_EQ(checkOne->Kind, TVELConstraintKind::Check);
      EXPECT_EQ(checkOne->NameTemplate, check);
      EXPECT_TRUE(page.AttributesSelector->isHidden());
      EXPECT_FALSE(page.CheckProperties->isHidden());
      EXPECT_FALSE(page.pSpacer->isHidden());
      QCoreApplication::processEvents();
      // The spacer takes half of the page; one pixel either way allows for rounding at odd widths.
      EXPECT_NEAR(page.pSpacer->width(), page.pGeneral->width() / 2, 1);
      if (ok) UiTest::Screenshot(form, ".TableConstraints");
      // Going back to the unique constraint must undo the swap, so the view follows the kind of
      // the current constraint and not the last button pressed.
      page.SelectTableConstraint(uniqueOne);
      EXPECT_FALSE(page.AttributesSelector->isHidden());
      EXPECT_TRUE(page.CheckProperties->isHidden());
      if (!ok) {
        // Ctrl+Del reaches the page's delete button; Cancel brings nothing back.
        page.ConstraintsGrid->View()->setFocus();
        QTest::keyClick(page.ConstraintsGrid->View(), Qt::Key_Delete, Qt::ControlModifier);
        // The unique constraint was selected and is gone, so uniqueOne must not be used from here
        // on; the check constraint takes its place as the current one.
        EXPECT_EQ(entity->TableConstraints.Count(), 1);
        EXPECT_EQ(page.CurrentTableConstraint, checkOne);
      }
      QTest::mouseClick(ok ? form.bOK : form.bCancel, Qt::LeftButton);
    });
    EditEntity(entity, nullptr, changed_, -1, -1);
    // Cancel leaves none, although the check constraint was still there when the window closed.
    ASSERT_EQ(entity->TableConstraints.Count(), ok ? 2 : 0) << "Cancel restores through the snapshot";
  }
  // The unique constraint was added first and so stands at index 0, with B and C as its two
  // attributes.
  EXPECT_EQ(entity->GetTableConstraint(0)->AttributeIDs.Count(), 2);
}

TEST_F(EntityPagesTest, TableConstraintColumnWidthsSurviveReopening) {
  TVELEntity* entity = AddTopObject<TVELEntity>(project_->DataDictionary, "ORDERS");
  int width = 0;
  // As for the other grids, the width is set in the first round and read in the second, with
  // Cancel closing both.
  for (const int pass : {0, 1}) {
    OnModal([&](QDialog& dialog) {
      auto& form = dynamic_cast<TFormEntity&>(dialog);
      if (pass == 0)
        form.TableConstraintsPage->ConstraintsGrid->View()->setColumnWidth(1, 207);
      else
        width = form.TableConstraintsPage->ConstraintsGrid->View()->columnWidth(1);
      QTest::mouseClick(form.bCancel, Qt::LeftButton);
    });
    EditEntity(entity, nullptr, changed_, -1, -1);
  }
  EXPECT_EQ(width, 207);
}

}  // namespace
