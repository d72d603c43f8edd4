// The copy attributes, attribute sorting and attribute colour dialogs on a
// project: what OK and Cancel leave in the model, the shape and the undo list.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <memory>

#include "diagram/dgcontrols.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/editors/frmAttributeColorSettings.h"
#include "ui/editors/frmCopyAttributes.h"
#include "ui/editors/frmSortAttributes.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zQtCanvas.h"
#include "zEditorTestSupport.h"
#include "zModelTestSupport.h"
#include "utils/zQtText.h"

namespace {

class AttributeWindowsTest : public EditorUiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> project_;
  TVELDiagram* diagram_ = nullptr;
  TVELUndoList undo_;
  std::string savedOption_;

  void SetUp() override {
    EditorUiTest::SetUp();
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS("full");
    diagram_ = project_->Diagrams.AddMainDiagram();
    undo_.DataDictionary = &project_->DataDictionary;
    undo_.OnUndo = [this](TVELUndoList*) { project_->RefreshAllDiagrams(); };
    AppContext().ActiveProject = project_.get();
    AppContext().UndoList = &undo_;
    savedOption_ = ProgramOptions().SortAttributes;
  }
  void TearDown() override {
    ProgramOptions().SortAttributes = savedOption_;
    AppContext().ActiveProject = nullptr;
    AppContext().UndoList = nullptr;
    AppContext().RunModalHook = nullptr;
    EditorUiTest::TearDown();
  }

  TVELEntity* AddEntity(const std::string& name, const std::vector<std::string>& attributes = {}) {
    static int left = 40;
    auto* entity = static_cast<TVELEntity*>(
        project_->AddObjectToDiagram(TVELObjectType::Entity, diagram_, left += 180, 40, -1, -1));
    entity->SetName(name);
    for (const std::string& attribute : attributes) Attr(entity, attribute);
    project_->RefreshAllDiagrams();
    return entity;
  }
  TDGEntityControl* BoxOf(const TVELEntity* entity) const {
    return dynamic_cast<TDGEntityControl*>(diagram_->ShapeOf(entity));
  }
  static QStringList Texts(const TCheckListView* list) {
    QStringList texts;
    for (const TCheckableRow& row : list->Rows().Rows()) texts << ToQString(row.Text);
    return texts;
  }
  static QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
  static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

// ------------------------------------------------------------ sort

TEST_F(AttributeWindowsTest, SortDialogReordersTheCriteriaAndSortsOnlyOnSort) {
  TVELEntity* entity = AddEntity("ORDERS", {"Plain", "Needed", "Key"});
  static_cast<TVELAttribute*>(entity->Attributes.FindByName("Needed"))->SetNotNull(true);
  static_cast<TVELAttribute*>(entity->Attributes.FindByName("Key"))->SetPrimaryKey(true);
  const std::string before = project_->DataDictionary.SaveToXML();

  ProgramOptions().SortAttributes = "PRU";
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSortAttributes&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Sort attributes");
    EXPECT_EQ(form.lCaption->text(), "Sort all attributes based on:");
    EXPECT_EQ(form.bOK->text(), "Sort");
    EXPECT_EQ(Texts(form.lbCriteria), (QStringList{"Primary Key", "Required"}));
    EXPECT_EQ(form.sbUp->size(), QSize(20, 20));
    EXPECT_EQ(form.sbUp->toolTip(), "Move Upwards");
    EXPECT_EQ(form.sbDown->toolTip(), "Move Downwards");
    form.lbCriteria->setCurrentRow(1);
    Click(form.sbUp);
    Click(form.sbUp);
    EXPECT_EQ(form.lbCriteria->currentRow(), 0);
    Click(form.bCancel);
  });
  EXPECT_FALSE(SortAttributes(project_->DataDictionary));
  EXPECT_EQ(ProgramOptions().SortAttributes, "PRU");
  EXPECT_EQ(project_->DataDictionary.SaveToXML(), before);
  EXPECT_EQ(undo_.Count(), 0);

  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSortAttributes&>(dialog);
    form.lbCriteria->setCurrentRow(1);
    Click(form.sbUp);
    Screenshot(form);
    Click(form.bOK);
  });
  EXPECT_TRUE(SortAttributes(project_->DataDictionary));
  EXPECT_EQ(ProgramOptions().SortAttributes, "RP");
  EXPECT_EQ(Names(entity->Attributes).back(), "Plain");
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "sorting attributes");

  // Already in order: still true, no second action.
  OnModal([](QDialog& dialog) { Click(dynamic_cast<TFormSortAttributes&>(dialog).bOK); });
  EXPECT_TRUE(SortAttributes(project_->DataDictionary));
  EXPECT_EQ(undo_.Count(), 1);

  ProgramOptions().SortAttributes.clear();
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSortAttributes&>(dialog);
    EXPECT_EQ(Texts(form.lbCriteria), (QStringList{"Primary Key", "Required"}));
    Click(form.sbDown);
    Click(form.sbDown);
    EXPECT_EQ(Texts(form.lbCriteria), (QStringList{"Required", "Primary Key"}));
    Click(form.bCancel);
  });
  SortAttributes(project_->DataDictionary);
  EXPECT_EQ(ProgramOptions().SortAttributes, "");
}

// ------------------------------------------------------------ copy

TEST_F(AttributeWindowsTest, CopyDialogCopiesTheSelectedAttributesIntoTheCheckedEntities) {
  TVELEntity* source = AddEntity("Source", {"Name", "Code", "City"});
  AddEntity("beta");
  AddEntity("Alpha", {"Code"});
  AddEntity("Gamma");
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormCopyAttributes&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Copy attributes from entity \"Source\" to another entity");
    EXPECT_EQ(form.bOK->text(), "Copy");
    EXPECT_EQ(Texts(form.lbAttributes), (QStringList{"City", "Code", "Name"}));
    EXPECT_EQ(Texts(form.clbEntities), (QStringList{"Alpha", "beta", "Gamma", "Source"}));
    EXPECT_EQ(form.lbAttributes->selectionMode(), QAbstractItemView::ExtendedSelection);
    form.lbAttributes->item(2)->setSelected(true);
    form.lbAttributes->item(1)->setSelected(true);
    for (int i = 0; i < 3; ++i) form.clbEntities->Rows().SetChecked(i, true);
    Screenshot(form);
    Click(form.bOK);
  });
  EXPECT_TRUE(CopyAttributesToEntity(*source));
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "copy attributes");
  auto* alpha = static_cast<TVELEntity*>(project_->DataDictionary.FindByName("Alpha"));
  auto* gamma = static_cast<TVELEntity*>(project_->DataDictionary.FindByName("Gamma"));
  // In list order (Code before Name), numbered on where the name was taken.
  EXPECT_EQ(Names(alpha->Attributes), (std::vector<std::string>{"Code", "Code1", "Name"}));
  EXPECT_EQ(Names(gamma->Attributes), (std::vector<std::string>{"Code", "Name"}));
  EXPECT_EQ(source->Attributes.Count(), 3);

  UndoLastActionQuietly(undo_, *project_);
  EXPECT_EQ(alpha->Attributes.Count(), 1);
  EXPECT_EQ(gamma->Attributes.Count(), 0);
}

TEST_F(AttributeWindowsTest, CopyWithoutAttributesShowsWhyAndClosesAndWithoutEntitiesLeavesNoAction) {
  TVELEntity* source = AddEntity("Source", {"Code"});
  TVELEntity* target = AddEntity("Target");
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormCopyAttributes&>(dialog);
    for (int i = 0; i < form.clbEntities->Rows().Count(); ++i) form.clbEntities->Rows().SetChecked(i, true);
    Click(form.bOK);
  });
  EXPECT_TRUE(CopyAttributesToEntity(*source));
  EXPECT_EQ(prompter_.Log, (TStringList{"Error: No attributes selected."}));
  EXPECT_EQ(target->Attributes.Count(), 0);
  EXPECT_EQ(undo_.Count(), 0);

  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormCopyAttributes&>(dialog);
    form.lbAttributes->item(0)->setSelected(true);
    Click(form.bOK);
  });
  EXPECT_TRUE(CopyAttributesToEntity(*source));
  EXPECT_EQ(undo_.Count(), 0);
  EXPECT_EQ(source->Attributes.Count(), 1);
}

// ------------------------------------------------------------ colours

TEST_F(AttributeWindowsTest, ColourDialogColoursSelectedRowsOnOkAndUndoesAsOneAction) {
  TVELEntity* entity = AddEntity("Customer", {"Id", "Name", "City"});
  TDGEntityControl* box = BoxOf(entity);
  ASSERT_NE(box, nullptr);
  box->SetBrush({bsSolid, RGBColor(10, 200, 30)});
  const int32_t cityID = entity->GetAttribute(2)->ID;
  box->AddAttrColor(cityID, std::make_unique<TAttrColorSetting>(cityID, clGreen));
  const std::string before = [&] {
    std::string text;
    box->SaveProperties(text);
    return text;
  }();

  // Cancel after changes leaves shape and undo list alone.
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TformAttributeColorSettings&>(dialog);
    form.lbAttributes->selectAll();
    form.ColorButtons[9]->click();
    Click(form.bCancel);
  });
  EditAttributeColors(*box);
  EXPECT_EQ(undo_.Count(), 0);
  std::string after;
  box->SaveProperties(after);
  EXPECT_EQ(after, before);

  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TformAttributeColorSettings&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Attribute color settings : Customer");
    EXPECT_FALSE(form.bHelp->isVisible());
    EXPECT_EQ(form.ColorButtons[5]->geometry(), QRect(1 * 40 + 4, 1 * 40 + 4, 36, 36));
    EXPECT_EQ(form.ColorButtons[5]->palette().color(QPalette::Button), QColor(128, 0, 128));
    EXPECT_TRUE(form.btnBackground->isEnabled());
    EXPECT_EQ(form.lbAttributes->currentRow(), 0);
    // A row without a colour of its own shows the shape's brush in its swatch.
    const QImage shown = form.lbAttributes->viewport()->grab().toImage();
    const QRect first = form.lbAttributes->visualItemRect(form.lbAttributes->item(1));
    EXPECT_EQ(shown.pixelColor(first.left() + 5, first.center().y()), QColor(10, 200, 30));
    form.lbAttributes->selectAll();
    Click(form.ColorButtons[9]);
    form.lbAttributes->clearSelection();
    form.lbAttributes->item(1)->setSelected(true);
    Click(form.btnBackground);
    Screenshot(form);
    Click(form.bOK);
  });
  EditAttributeColors(*box);
  ASSERT_EQ(box->AttrColorCount(), 2);
  EXPECT_EQ(box->FindAttrColor(entity->GetAttribute(0)->ID)->Color, clRed);
  EXPECT_EQ(box->FindAttrColor(cityID)->Color, clRed);
  EXPECT_EQ(box->FindAttrColor(entity->GetAttribute(1)->ID), nullptr);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "change attribute colors");

  UndoLastActionQuietly(undo_, *project_);
  box = BoxOf(entity);
  ASSERT_EQ(box->AttrColorCount(), 1);
  EXPECT_EQ(box->FindAttrColor(cityID)->Color, clGreen);
}

TEST_F(AttributeWindowsTest, CustomColourComesFromTheColourDialogAndButtonsWaitForItems) {
  TVELEntity* entity = AddEntity("Customer", {"Id"});
  OnModal([](QDialog& dialog) {
    if (auto* colors = qobject_cast<QColorDialog*>(&dialog)) {
      colors->setCurrentColor(QColor(1, 2, 3));
      colors->accept();
      return;
    }
    auto& form = dynamic_cast<TformAttributeColorSettings&>(dialog);
    Click(form.btnCustom);
    EXPECT_EQ(form.Working().ShownColor(0), RGBColor(1, 2, 3));
    Click(form.bOK);
  });
  EditAttributeColors(*BoxOf(entity));
  EXPECT_EQ(BoxOf(entity)->FindAttrColor(entity->GetAttribute(0)->ID)->Color, RGBColor(1, 2, 3));

  TVELEntity* empty = AddEntity("Empty");
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TformAttributeColorSettings&>(dialog);
    EXPECT_FALSE(form.btnBackground->isEnabled());
    EXPECT_FALSE(form.btnCustom->isEnabled());
    Click(form.bCancel);
  });
  EditAttributeColors(*BoxOf(empty));
}

}  // namespace
