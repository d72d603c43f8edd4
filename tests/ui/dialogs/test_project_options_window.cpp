// The project options window on the active project: which groups show for
// the target, what OK stores, the renaming after it, and the two commands
// that act at once.
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/dialogs/frmProjectProperties.h"
#include "zProjectDialogsSupport.h"

namespace {

using ProjectOptionsWindowTest = ProjectDialogsTest;

}  // namespace

TEST_F(ProjectOptionsWindowTest, GroupsFollowTheTargetAndHiddenFieldsKeepTheirValues) {
  OpenProject("full");
  {
    TFormProjectProperties form(main_.get(), *project_);
    ShowActive(form);
    EXPECT_EQ(form.windowTitle(), "Project options");
    EXPECT_EQ(form.eTarget->text(), "Full Test SQL 1");
    form.PageControl->setCurrentWidget(form.tsObjectNaming);
    EXPECT_FALSE(form.gbConstraints->isHidden());
    EXPECT_EQ(form.gbConstraints->geometry().topLeft(), QPoint(8, 8));
    EXPECT_EQ(form.gbRelationship->y(), form.gbConstraints->geometry().bottom() + 1 + 16);
    EXPECT_EQ(form.gbIndex->y(), form.gbRelationship->geometry().bottom() + 1 + 16);
    EXPECT_EQ(form.gbSchema->y(), form.gbIndex->geometry().bottom() + 1 + 16);
    EXPECT_EQ(form.gbRelationship->size(), QSize(480, 24 + 28));
    ExpectCaptionsFit(form);
    Screenshot(form, "naming");
    form.PageControl->setCurrentWidget(form.tsDefaultOptions);
    EXPECT_EQ(form.mIndexOptions->y(), form.bApplyTableOptions->geometry().bottom() + 1 + 24);
    ExpectCaptionsFit(form);
    Screenshot(form, "options");
    form.PageControl->setCurrentWidget(form.tsGeneral);
    ExpectCaptionsFit(form);
    Screenshot(form, "general");
    form.done(mrCancel);
  }

  OpenProject("poor");
  project_->GetNameTemplates().SetValue("DEFAULTSCHEMANAME", "keep");
  project_->GetNameTemplates().SetValue("PKCONNAMETEMPLATE", "PK_keep");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormProjectProperties&>(dialog);
    form.PageControl->setCurrentWidget(form.tsObjectNaming);
    EXPECT_TRUE(form.gbConstraints->isHidden());
    EXPECT_TRUE(form.gbSchema->isHidden());
    EXPECT_EQ(form.gbRelationship->geometry().topLeft(), QPoint(8, 8));
    EXPECT_TRUE(form.mTableOptions->isHidden());
    EXPECT_EQ(form.mIndexOptions->y(), 24);
    Screenshot(form, "poor");
    Type(form.eProjectName, "Poor project");
    form.bOK->click();
  });
  EXPECT_TRUE(ShowProjectProperties());
  EXPECT_EQ(project_->ProjectName(), "Poor project");
  EXPECT_EQ(project_->GetNameTemplates().GetValue("DEFAULTSCHEMANAME"), "keep");
  EXPECT_EQ(project_->GetNameTemplates().GetValue("PKCONNAMETEMPLATE"), "PK_keep");
}

TEST_F(ProjectOptionsWindowTest, OKStoresTheDefaultSchemaAsATemplateAndAppliesChangedTemplates) {
  OpenProject("full");
  TVELEntity* boss = AddEntity("Boss", 10);
  TVELEntity* worker = AddEntity("Worker", 300);
  TVELRelationship* follows = AddRelationship(boss, worker);
  TVELRelationship* own = AddRelationship(worker, boss);
  own->SetNameTemplate("MINE");

  // Cancel stores nothing.
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormProjectProperties&>(dialog);
    Type(form.eTemplates[7], "R_%child%");
    form.bCancel->click();
  });
  EXPECT_FALSE(ShowProjectProperties());
  EXPECT_EQ(project_->GetNameTemplates().GetValue("RELNAMETEMPLATE"), "%parent%_%child%");

  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormProjectProperties&>(dialog);
    Type(form.eDefaultSchema, "dbo");
    Type(form.eTemplates[8], "IX_%table%");
    Type(form.eTemplates[7], "R_%child%");
    TypeMemo(form.mDescription, "Line 1\nLine 2");
    form.bOK->click();
  });
  EXPECT_TRUE(ShowProjectProperties());
  EXPECT_EQ(project_->GetNameTemplates().GetValue("DEFAULTSCHEMANAME"), "dbo");
  EXPECT_EQ(project_->GetCommonSettings().IndexOf("DefaultSchemaName"), -1);
  EXPECT_EQ(project_->ProjectDescription(), "Line 1\r\nLine 2");
  EXPECT_EQ(follows->GetName(), "R_Worker");
  EXPECT_EQ(own->NameTemplate, "MINE");
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(AddEntity("Orders", 600)->Schema, "dbo");

  TFormProjectProperties form(main_.get(), *project_);
  ShowActive(form);
  EXPECT_EQ(form.eDefaultSchema->text(), "dbo");
  form.done(mrCancel);
}

TEST_F(ProjectOptionsWindowTest, ApplyButtonsActAtOnceAndCancelKeepsWhatTheyDid) {
  OpenProject("full");
  {
    TFormProjectProperties form(main_.get(), *project_);
    ShowActive(form);
    form.PageControl->setCurrentWidget(form.tsDefaultOptions);
    TypeMemo(form.mTableOptions, "ENGINE=X");
    QTest::mouseClick(form.bApplyTableOptions, Qt::LeftButton);
    EXPECT_EQ(prompter_.Log, (TStringList{"Info: All entities now have the table options you filled out in the memo "
                                          "Default table options: on tab \"Default object options\"."}));
    EXPECT_EQ(undo_.Count(), 0);
    form.done(mrCancel);
  }
  TVELEntity* entity = AddEntity("A", 10);
  prompter_.Log.clear();
  TFormProjectProperties form(main_.get(), *project_);
  ShowActive(form);
  TypeMemo(form.mTableOptions, "ENGINE=Y");
  QTest::mouseClick(form.bApplyTableOptions, Qt::LeftButton);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "apply table options");
  EXPECT_EQ(prompter_.Log.size(), 1u);
  QTest::mouseClick(form.bCancel, Qt::LeftButton);
  EXPECT_EQ(entity->TableOptions, "ENGINE=Y");
  EXPECT_EQ(undo_.Count(), 1);
  // Cancel kept the memo out of the settings.
  EXPECT_EQ(project_->GetCommonSettings().GetValue("DefTableOptions"), "");
}
