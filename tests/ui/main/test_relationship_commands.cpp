// The main window's relationship commands: editing a relationship, or its
// foreign-key constraint, in one "edit relationship" action, and New
// relationship asking for the entities before it makes and edits one.
#include <gtest/gtest.h>

#include <QPushButton>
#include <memory>

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/editors/frmNewRelationship.h"
#include "ui/editors/frmRelationship.h"
#include "ui/main/zObjectCommands.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

// Two entities stand in a real project's main diagram, with no main window: the commands under
// test reach the project through AppContext. The dialogs they open are answered by the handler a
// test gives to OnModal.
class RelationshipCommandsTest : public UiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> project_;
  // Declared after project_ and so destroyed before it, because it points to that project's
  // dictionary.
  TVELUndoList undo_;
  TVELEntity* boss_ = nullptr;
  TVELEntity* worker_ = nullptr;

  void SetUp() override {
    UiTest::SetUp();
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS("full");
    TVELDiagram* diagram = project_->Diagrams.AddMainDiagram();
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = diagram;
    AppContext().UndoList = &undo_;
    boss_ = Add("Boss", 10);
    worker_ = Add("Worker", 300);
  }
  // Runs before the fixture's members are destroyed, so AppContext is not left pointing to a dead
  // project, diagram or undo list.
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
    AppContext().UndoList = nullptr;
    AppContext().RunModalHook = nullptr;
    UiTest::TearDown();
  }
  TVELEntity* Add(const std::string& name, int left) {
    auto* entity = dynamic_cast<TVELEntity*>(project_->AddObjectToDiagram(
        TVELObjectType::Entity, project_->Diagrams.GetMainDiagram(), left, 10, -1, -1));
    entity->SetName(name);
    // The key is what a relationship hands down to its child: with Boss_id as the only one marked
    // here, Worker should gain one attribute.
    Attr(entity, name + "_id")->SetPrimaryKey(true);
    return entity;
  }
};

TEST_F(RelationshipCommandsTest, NewRelationshipThenEditItThroughItsConstraint) {
  const int attributes = worker_->Attributes.Count();
  // Cancel in the editor takes the relationship and its foreign key back.
  OnModal([](QDialog& dialog) {
    // One handler answers both dialogs in turn. The pointer cast gives null for the editor, and
    // the reference cast below throws if some third dialog appears.
    if (auto* ask = dynamic_cast<TFormNewRelationship*>(&dialog)) {
      ask->cbParent->setCurrentText(QStringLiteral("Boss"));
      ask->cbChild->setCurrentText(QStringLiteral("Worker"));
      ask->bOK->click();
      return;
    }
    dynamic_cast<TFormRelationship&>(dialog).bCancel->click();
  });
  EXPECT_EQ(AddRelationship(), nullptr);
  EXPECT_EQ(worker_->Attributes.Count(), attributes);
  EXPECT_EQ(undo_.Count(), 0);

  OnModal([](QDialog& dialog) {
    if (auto* ask = dynamic_cast<TFormNewRelationship*>(&dialog)) {
      ask->cbParent->setCurrentText(QStringLiteral("Boss"));
      ask->cbChild->setCurrentText(QStringLiteral("Worker"));
      ask->bOK->click();
      return;
    }
    auto& form = dynamic_cast<TFormRelationship&>(dialog);
    // Index 1 is the non-identifying type, which the made relationship is checked for below.
    EXPECT_EQ(form.cbType->currentIndex(), 1);
    form.cbName->setCurrentText(QStringLiteral("Leads"));
    form.bOK->click();
  });
  TVELRelationship* made = AddRelationship();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetName(), "Leads");
  EXPECT_EQ(made->GetParentEntity(), boss_);
  EXPECT_EQ(made->RelationshipType, TVELRelationshipType::NonIdentifying);
  EXPECT_EQ(worker_->Attributes.Count(), attributes + 1);
  // Making the relationship and editing it count as one undo step, although two dialogs were
  // answered.
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "add relationship");

  // No valid page index, so the check below fails if the editor never opens.
  int page = -1;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormRelationship&>(dialog);
    page = form.PageControl->currentIndex();
    form.memNote->setPlainText(QStringLiteral("through the key"));
    form.bOK->click();
  });
  // The constraint is passed, not the relationship, yet the relationship's own form must open, on
  // the page asked for.
  EXPECT_TRUE(EditObject(made->FKConstraint.get(), TFormRelationship::pgNote, 0));
  EXPECT_EQ(page, TFormRelationship::pgNote);
  EXPECT_EQ(made->Note, "through the key");
  ASSERT_EQ(undo_.Count(), 2);
  // Index 0 is the newest action: it held "add relationship" before this edit.
  EXPECT_EQ(undo_.GetAction(0)->Description, "edit relationship");
}

}  // namespace
