// The two naming dialogs: applying name templates by kind, and changing the
// case of names, both acting on the active project through the undo list.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/dialogs/frmApplyNameTemplates.h"
#include "ui/dialogs/frmNamingTools.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

class NamingDialogsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    targets_ = std::make_unique<TFixtureTargetsScope>();
    Open("full");
  }
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().UndoList = nullptr;
    project_.reset();
    targets_.reset();
    UiTest::TearDown();
  }
  void Open(const char* target) {
    AppContext().ActiveProject = nullptr;
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS(target);
    main_diagram_ = project_->Diagrams.AddMainDiagram();
    undo_ = std::make_unique<TVELUndoList>();
    undo_->DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().UndoList = undo_.get();
  }
  TVELEntity* AddEntity(const std::string& name, int32_t left) {
    auto* entity = static_cast<TVELEntity*>(
        project_->AddObjectToDiagram(TVELObjectType::Entity, main_diagram_, left, 10, -1, -1));
    entity->SetName(name);
    return entity;
  }

  std::unique_ptr<TFixtureTargetsScope> targets_;
  std::unique_ptr<TVELProject> project_;
  std::unique_ptr<TVELUndoList> undo_;
  TVELDiagram* main_diagram_ = nullptr;
};

}  // namespace

TEST_F(NamingDialogsTest, ApplyingARelationshipTemplateTwiceReportsNoChangeTheSecondTime) {
  TVELEntity* parent = AddEntity("customer", 10);
  Attr(parent, "ID")->SetPrimaryKey(true);
  TVELEntity* child = AddEntity("orders", 300);
  auto* relationship = static_cast<TVELRelationship*>(project_->AddObjectToDiagram(
      TVELObjectType::Relationship, main_diagram_, 0, 0, parent->ID, child->ID));
  relationship->SetNameTemplate("R_OLD");
  const std::string current = project_->GetNameTemplates().GetValue("RELNAMETEMPLATE");

  std::string info;
  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormApplyNameTemplates&>(dialog);
    info = form.lInfo->text().toStdString();
    EXPECT_TRUE(form.rbAll->isChecked());
    EXPECT_EQ(form.bOK->text(), "Apply");
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowApplyNameTemplates("RELNAMETEMPLATE", main_.get()));
  EXPECT_EQ(info.rfind("Rename relationship names to the name defined by the default relationship name template (" +
                           current + ").",
                       0),
            0u);
  EXPECT_EQ(relationship->NameTemplate, current);
  ASSERT_EQ(undo_->Count(), 1);
  EXPECT_TRUE(ShowApplyNameTemplates("RELNAMETEMPLATE", main_.get()));
  ASSERT_FALSE(prompter_.Log.empty());
  EXPECT_EQ(prompter_.Log.back(), "Info: 0 names changes.");
  EXPECT_EQ(undo_->Count(), 1);

  // Cancel applies nothing.
  relationship->SetNameTemplate("R_OLD");
  OnModal([](QDialog& dialog) { static_cast<TFormApplyNameTemplates&>(dialog).done(mrCancel); });
  EXPECT_FALSE(ShowApplyNameTemplates("RELNAMETEMPLATE", main_.get()));
  EXPECT_EQ(relationship->NameTemplate, "R_OLD");
}

TEST_F(NamingDialogsTest, ChangeCaseRefusesWithoutAKindAndStaysOpen) {
  AddEntity("customer", 10);
  TFormNamingTool form(main_.get());
  ShowActive(form);
  EXPECT_EQ(form.cbCase->currentText(), "Upper case");
  EXPECT_EQ(form.cbCase->count(), 4);
  QTest::mouseClick(form.bOK, Qt::LeftButton);
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(prompter_.Log.size(), 1u);
  EXPECT_EQ(prompter_.Log[0], "Error: Please specify to which name type(s) a case change will apply to.");
  EXPECT_EQ(undo_->Count(), 0);
  EXPECT_FALSE(undo_->Recording);

  form.chEntityName->setChecked(true);
  form.cbCase->setCurrentIndex(3);
  Screenshot(form);
  QTest::mouseClick(form.bOK, Qt::LeftButton);
  EXPECT_EQ(form.result(), mrOK);
  EXPECT_EQ(project_->DataDictionary.FindEntity("Customer") != nullptr, true);
  ASSERT_EQ(undo_->Count(), 1);
  UndoLastActionQuietly(*undo_, *project_);
  EXPECT_NE(project_->DataDictionary.FindEntity("customer"), nullptr);
}

TEST_F(NamingDialogsTest, BoxesTheTargetCannotHoldAreHiddenAndTheRestStack) {
  Open("poor");
  TFormNamingTool form(main_.get());
  ShowActive(form);
  for (QCheckBox* hidden :
       {form.chTriggerName, form.chSequenceName, form.chViewName, form.chProcedureName, form.chRuleName})
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
  for (QCheckBox* shown : {form.chEntityName, form.chRelationshipName, form.chSubCategoryName, form.chIndexName,
                           form.chAttributeName, form.chDomainName})
    EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
  EXPECT_EQ(form.chEntityName->y(), 18);
  EXPECT_EQ(form.chRelationshipName->y(), 40);
  EXPECT_EQ(form.chIndexName->y(), 18 + 3 * 22);
  EXPECT_EQ(form.chEntityName->x(), 8);
  EXPECT_EQ(form.gpApplyTo->height(), 6 * 22 + 22);
  Screenshot(form, "poor");
  form.done(mrCancel);
}
