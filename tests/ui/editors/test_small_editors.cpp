// The editors of sub-categories, stamps, text areas and group boxes: what
// each refuses on OK, what it writes, and the sub-category's buttons.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest/QTest>
#include <memory>
#include <string>
#include <vector>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "project/zProject.h"
#include "ui/editors/frmGroupBox.h"
#include "ui/editors/frmStampProperties.h"
#include "ui/editors/frmSubCategory.h"
#include "ui/editors/frmTextArea.h"
#include "ui/editors/zDiagramFurniture.h"
#include "utils/zAppContext.h"
#include "zEditorTestSupport.h"
#include "zOkRefusalSupport.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

class SmallEditorsTest : public EditorUiTest {
protected:
  TFixtureTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::unique_ptr<TVELProject> project_;
  TVELDataDictionary* model_ = nullptr;
  TVELDiagram* main_ = nullptr;

  void SetUp() override {
    EditorUiTest::SetUp();
    project_ = std::make_unique<TVELProject>();
    model_ = &project_->DataDictionary;
    model_->SetTargetDBMS("full");
    main_ = project_->Diagrams.AddMainDiagram();
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = main_;
  }
  void TearDown() override {
    EditObjectHook = nullptr;
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
    AppContext().RunModalHook = nullptr;
    EditorUiTest::TearDown();
  }
  TVELSubCategoryConnection* Connect(const TVELNamedObject* parent, const TVELNamedObject* child) {
    auto* connection = AddTopObject<TVELSubCategoryConnection>(*model_, "");
    connection->ParentObjectID = parent->ID;
    connection->ChildObjectID = child->ID;
    return connection;
  }
  void ExpectRefused(QDialog& form, QPushButton* ok, const std::string& message) {
    ExpectOkRefused(form, ok, prompter_, message);
  }
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(SmallEditorsTest, SubCategoryWithoutExactlyOneParentCannotBeEdited) {
  auto* sub = AddTopObject<TVELSubCategory>(*model_, "S");
  const std::string message =
      "Sub-Category \"S\" is corrupt. The Sub Category must have and can only have one parent entity.";
  bool shown = false;
  OnModal([&](QDialog&) { shown = true; });
  EXPECT_EQ(ErrorOf([&] { EditSubCategory(sub); }), message);
  Connect(AddNamedEntity(*model_, "P1"), sub);
  Connect(AddNamedEntity(*model_, "P2"), sub);
  EXPECT_EQ(ErrorOf([&] { EditSubCategory(sub); }), message);
  EXPECT_FALSE(shown);
}

TEST_F(SmallEditorsTest, SubCategoryShowsItsParentAndChildrenAsButtonsThatOpenTheirEditors) {
  auto* parent = AddTopObject<TVELEntity>(*model_, "P", "sales");
  AddTopObject<TVELEntity>(*model_, "P", "hr");
  auto* sub = AddTopObject<TVELSubCategory>(*model_, "S");
  Connect(parent, sub);
  std::vector<TVELEntity*> children;
  for (const char* name : {"C1", "C2", "C3"}) {
    children.push_back(AddNamedEntity(*model_, name));
    Connect(sub, children.back());
  }
  std::vector<int32_t> opened;
  EditObjectHook = [&](int32_t id) {
    opened.push_back(id);
    return true;
  };
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSubCategory&>(dialog);
    Screenshot(form);
    ExpectCaptionsFit(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit subcategory : S"));
    EXPECT_EQ(form.gpChildren->height(), 114);
    EXPECT_EQ(form.height(), 316);
    ASSERT_EQ(form.ObjectButtons.size(), 4u);
    EXPECT_EQ(form.ObjectButtons[0]->text(), QStringLiteral("P (sales)"));
    EXPECT_EQ(form.ObjectButtons[2]->text(), QStringLiteral("C2"));
    EXPECT_EQ(form.ObjectButtons[3]->y(), 76);
    for (QPushButton* button : form.ObjectButtons) {
      const int centre = button->x() + button->width() / 2;
      EXPECT_LE(std::abs(centre - button->parentWidget()->width() / 2), 1) << button->text().toStdString();
    }
    Click(form.ObjectButtons[2]);
    form.eSubcategoryName->setText(QStringLiteral("  Kinds "));
    form.memNote->setPlainText(QStringLiteral("note"));
    form.memToDo->setPlainText(QStringLiteral("later"));
    Click(form.bOK);
  });
  EXPECT_TRUE(EditSubCategory(sub));
  EXPECT_EQ(opened, std::vector<int32_t>{children[1]->ID});
  EXPECT_EQ(sub->GetName(), "Kinds");
  EXPECT_EQ(sub->Note, "note");
  EXPECT_EQ(sub->ToDo, "later");
}

TEST_F(SmallEditorsTest, StampNeedsANameAndOneVisibleItemAndKeepsTheChosenOrder) {
  auto* stamp = AddTopObject<TVELStamp>(*model_, "Stamp1");
  stamp->Properties = {"Created", "Project Name"};
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormStampProperties&>(dialog);
    Screenshot(form);
    ExpectCaptionsFit(form);
    ASSERT_EQ(form.Items->LeftList->count(), 5);
    EXPECT_EQ(form.Items->LeftList->item(0)->text(), QStringLiteral("Modified"));
    EXPECT_EQ(form.Items->RightItems(), (TStringList{"Created", "Project Name"}));
    form.eName->setText(QStringLiteral(" "));
    ExpectRefused(form, form.bOK, "Stamp name may not be empty.");
    form.eName->setText(QStringLiteral("Title"));
    form.Items->MoveAllLeft();
    ExpectRefused(form, form.bOK, "At least one item should be visible.");
    for (const char* item : {"Author", "Created"}) {
      form.Items->LeftList->clearSelection();
      form.Items->LeftList->findItems(QString::fromUtf8(item), Qt::MatchExactly).front()->setSelected(true);
      form.Items->MoveSelectedRight();
    }
    Click(form.bOK);
  });
  EXPECT_TRUE(EditStampProperties(stamp));
  EXPECT_EQ(stamp->GetName(), "Title");
  EXPECT_EQ(stamp->Properties, (TStringList{"Author", "Created"}));
}

TEST_F(SmallEditorsTest, TextAreaIsEditedInItsShapesFontWrapAndAlignment) {
  auto* area = dynamic_cast<TVELTextArea*>(project_->AddObjectToDiagram(TVELObjectType::TextArea, main_, 10, 10, -1, -1));
  ASSERT_NE(area, nullptr);
  auto* shape = dynamic_cast<TDGTextAreaControl*>(main_->ShapeOf(area));
  ASSERT_NE(shape, nullptr);
  TFont font = shape->Font;
  font.Name = "Liberation Serif";
  font.Size = 14;
  shape->SetFont(font);
  shape->SetWordWrap(false);
  shape->SetAlignment(1);
  const std::string before = area->GetName();
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormTextArea&>(dialog);
    Screenshot(form);
    ExpectCaptionsFit(form);
    EXPECT_EQ(form.memText->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(form.memText->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(form.memText->document()->defaultTextOption().alignment(), Qt::AlignRight);
    form.eName->clear();
    form.memText->setPlainText(QStringLiteral("first\nsecond"));
    ExpectRefused(form, form.bOK, "Text area name may not be empty.");
    EXPECT_EQ(area->GetName(), before);
    form.eName->setText(QStringLiteral("Legend"));
    Click(form.bOK);
  });
  EXPECT_TRUE(EditTextArea(area));
  EXPECT_EQ(area->GetName(), "Legend");
  EXPECT_EQ(area->Text, "first\nsecond");
}

TEST_F(SmallEditorsTest, GroupBoxWhoseNameClashesTakesTheFirstFreeNumberedName) {
  struct Case {
    std::vector<const char*> others;
    const char* expected;
  };
  for (const Case& c : {Case{{}, "G"}, Case{{"G"}, "G_1"}, Case{{"g", "G_1"}, "G_2"}}) {
    auto model = NewModel("full");
    for (const char* name : c.others) AddNamedEntity(*model, name);
    auto* box = AddTopObject<TVELGroupbox>(*model, "G");
    ApplyGroupBox(model.get(), *box, "Area");
    EXPECT_EQ(box->GetName(), c.expected) << c.others.size();
    EXPECT_EQ(box->Caption, "Area");
  }

  AddNamedEntity(*model_, "G");
  auto* box = AddTopObject<TVELGroupbox>(*model_, "G");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TformGroupBox&>(dialog);
    Screenshot(form);
    ExpectCaptionsFit(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit groupbox : G"));
    EXPECT_EQ(form.eCaption->text(), QStringLiteral("G"));
    form.eCaption->setText(QStringLiteral("  "));
    ExpectRefused(form, form.bOK, "Caption of groupbox may not be empty.");
    EXPECT_EQ(box->GetName(), "G");
    form.eCaption->setText(QStringLiteral("Sales"));
    Click(form.bOK);
  });
  EXPECT_TRUE(EditGroupBox(box));
  EXPECT_EQ(box->GetName(), "G_1");
  EXPECT_EQ(box->Caption, "Sales");
  EXPECT_EQ(prompter_.Log.size(), 1u) << "the rename asks nothing";
}

}  // namespace
