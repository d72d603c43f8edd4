// The entity editor window on a small project: OK and Cancel with their undo
// actions, refusals that keep the window open, navigation, the combo's
// completion and Enter, and what a poor target hides.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeView>
#include <QPushButton>
#include <QtTest/QTest>
#include <memory>

#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zGridEditLink.h"
#include "ui/editors/frmEntity.h"
#include "ui/editors/zCodePanel.h"
#include "model/zAttribute.h"
#include "utils/zAppContext.h"
#include "zEditorTestSupport.h"
#include "zModelTestSupport.h"

namespace {

void PumpEditorEvents() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

class EntityWindowTest : public EditorUiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  std::vector<TVELEntity*> changed_;

  void Open(const std::string& target) {
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS(target);
    project_->Diagrams.AddMainDiagram();
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = project_->Diagrams.GetMainDiagram();
    AppContext().UndoList = &undo_;
  }
  void SetUp() override {
    EditorUiTest::SetUp();
    Open("full");
  }
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
    AppContext().UndoList = nullptr;
    AppContext().RunModalHook = nullptr;
    EditorUiTest::TearDown();
  }
  TVELEntity* Entity(const std::string& name, const std::string& schema = "") {
    return AddTopObject<TVELEntity>(project_->DataDictionary, name, schema);
  }
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(EntityWindowTest, OkKeepsOneActionForAChangeAndNoneWithout) {
  TVELEntity* customer = Entity("Customer");
  OnModal([](QDialog& dialog) { Click(static_cast<TFormEntity&>(dialog).bOK); });
  EXPECT_FALSE(EditEntity(customer, nullptr, changed_, 0, -1));
  EXPECT_EQ(undo_.Count(), 0);

  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit entity : Customer"));
    Screenshot(form);
    ExpectCaptionsFit(form);
    form.memDescription->setPlainText(QStringLiteral("Buyers"));
    Click(form.bOK);
  });
  EXPECT_TRUE(EditEntity(customer, nullptr, changed_, 0, -1));
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "edit entity Customer");
  UndoLastActionQuietly(undo_, *project_);
  EXPECT_EQ(customer->Comment, "");
}

TEST_F(EntityWindowTest, RefusedNameKeepsTheWindowOpenOnTheGeneralPage) {
  Entity("Orders");
  TVELEntity* customer = Entity("Customer");
  bool stayed = false;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    form.PageControl->setCurrentIndex(TFormEntity::pgNote);
    form.eName->setText(QStringLiteral("Orders"));
    Click(form.bOK);
    stayed = form.isVisible();
    EXPECT_EQ(form.PageControl->currentIndex(), TFormEntity::pgGeneral);
    Click(form.bCancel);
  });
  EXPECT_FALSE(EditEntity(customer, nullptr, changed_, 0, -1));
  EXPECT_TRUE(stayed);
  ASSERT_FALSE(prompter_.Log.empty());
  EXPECT_NE(prompter_.Log.back().find("Entity name \"Orders\" is not unique."), std::string::npos);
  EXPECT_EQ(customer->GetName(), "Customer");
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(EntityWindowTest, NavigationCompletionAndEnterInTheCombo) {
  TVELEntity* currency = Entity("Currency");
  TVELEntity* customer = Entity("Customer");
  Entity("Staff", "hr");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    EXPECT_EQ(form.Controller().Entity(), currency);
    form.PreviousEntity();
    EXPECT_EQ(form.Controller().Entity(), currency);
    form.memNote->setPlainText(QStringLiteral("note"));
    QTest::keyClick(form.memNote, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(form.Controller().Entity(), customer);
    form.NextEntity();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit entity : hr.Staff"));
    form.NextEntity();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit entity : hr.Staff"));

    QLineEdit* edit = form.cbEntities->lineEdit();
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, "cu");
    EXPECT_EQ(edit->text(), QStringLiteral("Currency"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("rrency"));
    edit->setText(QStringLiteral("Nope"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    Click(form.bCancel);
  });
  EXPECT_TRUE(EditEntity(currency, nullptr, changed_, 0, -1));
  ASSERT_FALSE(prompter_.Log.empty());
  EXPECT_NE(prompter_.Log.back().find("No entity found with name \"Nope\". Please try again."), std::string::npos);
  ASSERT_GE(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(undo_.Count() - 1)->Description, "edit entity Currency");
  EXPECT_EQ(currency->Note, "note");
}

TEST_F(EntityWindowTest, PoorTargetHidesWhatItCannotHold) {
  Open("poor");
  TVELEntity* customer = Entity("Customer");
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    EXPECT_FALSE(form.PageControl->isTabVisible(TFormEntity::pgDescription));
    EXPECT_FALSE(form.PageControl->isTabVisible(TFormEntity::pgTableScripts));
    EXPECT_FALSE(form.PageControl->isTabVisible(TFormEntity::pgTriggers));
    EXPECT_FALSE(form.cbSchema->isVisible());
    EXPECT_EQ(form.PageControl->count(), 10);
    Screenshot(form, "poor");
    Click(form.bCancel);
  });
  EXPECT_FALSE(EditEntity(customer, nullptr, changed_, 0, TFormEntity::pgNote));
}

TEST_F(EntityWindowTest, AddChildOpensANewAttributeAndCtrlInsertAddsOnlyOnTheAttributesPage) {
  TVELEntity* goods = Entity("Goods");
  AddTypedAttribute(*goods, "Price", "INTEGER");
  OnModal([this, goods](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    EXPECT_EQ(form.PageControl->currentIndex(), TFormEntity::pgAttributes);
    ASSERT_EQ(goods->Attributes.Count(), 2);
    EXPECT_EQ(form.AttributesGrid->GetFocusedObject(), goods->Attributes.GetObject(1));
    PumpEditorEvents();
    ASSERT_NE(form.AttributesGrid->EditLink(), nullptr);
    EXPECT_EQ(form.AttributesGrid->FocusedColumn(), 1);
    // An empty name is refused and its editor kept.
    auto* nameEditor = dynamic_cast<QLineEdit*>(form.AttributesGrid->EditLink()->Editor());
    ASSERT_NE(nameEditor, nullptr);
    nameEditor->setText(QString());
    EXPECT_FALSE(form.AttributesGrid->EndEditing());
    EXPECT_NE(form.AttributesGrid->EditLink(), nullptr);
    ASSERT_FALSE(prompter_.Log.empty());
    EXPECT_NE(prompter_.Log.back().find("Attribute name may not be empty."), std::string::npos);
    QTest::keyClick(form.AttributesGrid, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(goods->Attributes.Count(), 3);
    form.PageControl->setCurrentIndex(TFormEntity::pgGeneral);
    QTest::keyClick(form.eName, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(goods->Attributes.Count(), 3);
    EXPECT_EQ(form.eName->text(), QStringLiteral("Goods"));
    Click(form.bCancel);
  });
  EXPECT_FALSE(EditEntity(goods, nullptr, changed_, 10, -1));
  // Cancel put the children back.
  EXPECT_EQ(Names(goods->Attributes), std::vector<std::string>{"Price"});
}

TEST_F(EntityWindowTest, PreviewDuplicateAndNewEntityFromTheWindow) {
  TVELEntity* customer = Entity("Customer");
  TVELAttribute* price = AddTypedAttribute(*customer, "Price", "INTEGER");
  price->PackageName = "P";
  project_->Diagrams.GetMainDiagram()->SetZoom(50);
  TVELEntity* created = nullptr;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    form.eName->setText(QStringLiteral("Client"));
    form.PageControl->setCurrentIndex(TFormEntity::pgPreview);
    EXPECT_NE(form.Preview->GetCode().find("CREATE TABLE \"Client\""), std::string::npos);
    form.eName->setText(QStringLiteral("Customer"));

    form.PageControl->setCurrentIndex(TFormEntity::pgAttributes);
    form.AttributesGrid->SelectObject(price);
    form.AttributeButtonClick(form.AttributesGrid->Delete2Button.data());
    ASSERT_EQ(customer->Attributes.Count(), 2);
    auto* copy = dynamic_cast<TVELAttribute*>(customer->Attributes.GetObject(1));
    EXPECT_EQ(copy->GetName(), "Price1");
    EXPECT_EQ(copy->PackageName, "");

    QTest::keyClick(form.memNote, Qt::Key_E, Qt::ControlModifier);
    created = form.Controller().Entity();
    EXPECT_NE(created, customer);
    Click(form.bCancel);
  });
  EXPECT_TRUE(EditEntity(customer, nullptr, changed_, 0, -1));
  EXPECT_EQ(customer->GetName(), "Customer");
  EXPECT_EQ(changed_, std::vector<TVELEntity*>{customer});
  // The new entity stays in the model; its own edit was cancelled.
  EXPECT_NE(project_->DataDictionary.IndexOf(created), -1);
}

TEST_F(EntityWindowTest, AttributeColumnWidthsSurviveReopening) {
  TVELEntity* goods = Entity("Goods");
  OnModal([](QDialog& dialog) {
    dynamic_cast<TFormEntity&>(dialog).AttributesGrid->View()->setColumnWidth(1, 222);
    Click(dynamic_cast<TFormEntity&>(dialog).bCancel);
  });
  EditEntity(goods, nullptr, changed_, 0, -1);
  int width = 0;
  OnModal([&](QDialog& dialog) {
    width = dynamic_cast<TFormEntity&>(dialog).AttributesGrid->View()->columnWidth(1);
    Click(dynamic_cast<TFormEntity&>(dialog).bCancel);
  });
  EditEntity(goods, nullptr, changed_, 0, -1);
  EXPECT_EQ(width, 222);
}

}  // namespace
