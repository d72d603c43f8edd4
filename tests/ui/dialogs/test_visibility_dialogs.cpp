// What the diagrams show: the project's hiding rules, one shape's hidden
// attributes, an object's diagrams and the hidden relationship lines.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "diagram/dgcontrols.h"
#include "model/zAttribute.h"
#include "model/zRelationship.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zCheckableRows.h"
#include "ui/controls/zFilteredListBox.h"
#include "ui/dialogs/frmHiddenAttributes.h"
#include "ui/dialogs/frmHiddenRelationships.h"
#include "ui/dialogs/frmManageDiagramOccurrences.h"
#include "ui/dialogs/frmShowHideEntityAttributes.h"
#include "zDiagramToolsTestSupport.h"

namespace {

class VisibilityDialogsTest : public DiagramToolsTest {
protected:
  void SetUp() override {
    DiagramToolsTest::SetUp();
    product_ = AddEntity("product");
    for (const char* name : {"ID", "COST", "NAME", "NOTE"}) Attr(product_, name);
    sub_ = project_->Diagrams.AddDiagram();
    sub_->SetName("sub");
    project_->Diagrams.CreateShapeIfMissing(product_, sub_);
    project_->Diagrams.SetActiveDiagram(main_diagram_);
  }
  TDGEntityControl& Shape(TVELDiagram* diagram) { return *static_cast<TDGEntityControl*>(diagram->ShapeOf(product_)); }
  static std::vector<std::string> Lines(const TDGEntityControl& shape) {
    std::vector<std::string> lines;
    for (const TDGAttributeLine& line : shape.AttributeLines) lines.push_back(line.Name);
    return lines;
  }
  TVELAttribute* Attribute(const char* name) { return static_cast<TVELAttribute*>(product_->Attributes.FindByName(name)); }

  TVELEntity* product_ = nullptr;
  TVELDiagram* sub_ = nullptr;
};

TEST_F(VisibilityDialogsTest, NewRulesReplaceTheOldOnesAndRefreshEveryDiagram) {
  project_->Settings.HidingRules = {"note"};
  project_->RefreshAllDiagrams();
  ASSERT_EQ(Lines(Shape(sub_)).size(), 3u);
  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormHiddenAttributes&>(dialog);
    EXPECT_EQ(form.memHiddenAttributes->toPlainText(), "note");
    form.memHiddenAttributes->clear();
    QTest::keyClicks(form.memHiddenAttributes, "COST");
    QTest::keyClick(form.memHiddenAttributes, Qt::Key_Return);
    QTest::keyClicks(form.memHiddenAttributes, "[sub].NAME");
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_TRUE(form.Changed);
  });
  EXPECT_TRUE(ShowHiddenAttributes(main_.get()));
  EXPECT_EQ(project_->Settings.HidingRules, (TStringList{"COST", "[sub].NAME"}));
  EXPECT_EQ(Lines(Shape(sub_)), (std::vector<std::string>{"ID", "NOTE"}));
  EXPECT_EQ(Lines(Shape(main_diagram_)), (std::vector<std::string>{"ID", "NAME", "NOTE"}));

  // Saved unchanged: nothing is refreshed. A shape measured since the last
  // refresh would otherwise lose its stale lines.
  Shape(sub_).AttributeLines.clear();
  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormHiddenAttributes&>(dialog);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_FALSE(form.Changed);
  });
  EXPECT_TRUE(ShowHiddenAttributes(main_.get()));
  EXPECT_TRUE(Shape(sub_).AttributeLines.empty());
  EXPECT_EQ(undo_->Count(), 0);

  // Another case is another rule text.
  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormHiddenAttributes&>(dialog);
    form.memHiddenAttributes->setPlainText("cost\n[sub].NAME");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_TRUE(form.Changed);
  });
  EXPECT_TRUE(ShowHiddenAttributes(main_.get()));
}

TEST_F(VisibilityDialogsTest, ARuleHiddenAttributeIsLockedAndAFilteredOutOneIsHiddenAfterOK) {
  project_->Settings.HidingRules = {"[Main Diagram].COST"};
  TDGEntityControl& shape = Shape(main_diagram_);
  shape.HiddenAttributes.Add(Attribute("NAME")->ID);
  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormShowHideEntityAttributes&>(dialog);
    TVELFilteredListBox& list = *form.List;
    ASSERT_EQ(list.count(), 4);
    auto item = [&](const char* text) { return list.findItems(text, Qt::MatchExactly).value(0); };
    EXPECT_EQ(item("COST")->checkState(), Qt::Unchecked);
    EXPECT_FALSE(item("COST")->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(item("NAME")->checkState(), Qt::Unchecked);
    EXPECT_EQ(item("ID")->checkState(), Qt::Checked);

    // Select all leaves the locked item alone.
    QTest::mouseClick(form.sbSelectAll, Qt::LeftButton);
    EXPECT_EQ(item("COST")->checkState(), Qt::Unchecked);
    EXPECT_EQ(item("NAME")->checkState(), Qt::Checked);

    form.cbFilter->lineEdit()->clear();
    QTest::keyClicks(form.cbFilter->lineEdit(), "*;-NOTE");
    QTest::mouseClick(form.sbFilter, Qt::LeftButton);
    EXPECT_EQ(list.count(), 3);
    EXPECT_FALSE(item("COST")->flags() & Qt::ItemIsEnabled);
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  ShowHideEntityAttributes(shape);
  ASSERT_EQ(shape.HiddenAttributes.Count(), 1);
  EXPECT_EQ(shape.HiddenAttributes.Get(0), Attribute("NOTE")->ID);
}

TEST_F(VisibilityDialogsTest, OccurrencesListEveryDiagramWithTheMainOneLocked) {
  TVELDiagram* other = project_->Diagrams.AddDiagram();
  other->SetName("other");
  TStringList names{"kept"};
  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormManageOccurrencesInDiagrams&>(dialog);
    ASSERT_EQ(form.lb->Rows().Count(), 3);
    EXPECT_EQ(ToQString(form.lb->Rows().Rows()[0].Text), "Main Diagram");
    EXPECT_TRUE(form.lb->Rows().IsChecked(0));
    EXPECT_FALSE(form.lb->Rows().flags(form.lb->Rows().index(0)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(form.lb->Rows().IsChecked(1));
    EXPECT_FALSE(form.lb->Rows().IsChecked(2));
    form.lb->Rows().SetChecked(1, false);
    form.lb->Rows().SetChecked(2, true);
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ManageDiagramOccurrences(*product_, names));
  EXPECT_EQ(names, (TStringList{"kept", "Main Diagram", "other"}));

  OnModal([](QDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(ManageDiagramOccurrences(*product_, names));
  EXPECT_EQ(names.size(), 3u);
}

TEST_F(VisibilityDialogsTest, UncheckingARelationshipHidesItsLine) {
  TVELEntity* order = AddEntity("order");
  auto* relationship = static_cast<TVELRelationship*>(project_->AddObjectToDiagram(
      TVELObjectType::Relationship, main_diagram_, 0, 0, product_->ID, order->ID));
  relationship->SetName("product_order");
  auto* connector = static_cast<TDGConnector*>(main_diagram_->ShapeOf(relationship));
  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormHiddenRelationships&>(dialog);
    ASSERT_EQ(form.RowObjects->Count(), 1);
    const TVELNamedObject* row = form.RowObjects->GetObject(0);
    EXPECT_EQ(row->GetPropertyValue("objectname"), "product_order");
    EXPECT_EQ(row->GetPropertyValue("ep_parententity"), "product");
    EXPECT_EQ(row->GetPropertyValue("ep_childentity"), "order");
    EXPECT_TRUE(row->Selected);
    QTest::mouseClick(form.sbDeselectAll, Qt::LeftButton);
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  ShowHiddenRelationships();
  EXPECT_TRUE(connector->Hidden);

  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormHiddenRelationships&>(dialog);
    EXPECT_FALSE(form.RowObjects->GetObject(0)->Selected);
    QTest::mouseClick(form.sbSelectAll, Qt::LeftButton);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  ShowHiddenRelationships();
  EXPECT_FALSE(connector->Hidden);
  EXPECT_EQ(undo_->Count(), 0);
}

// The ticks answer Space; Escape is the window's Cancel and hides no line.
TEST_F(VisibilityDialogsTest, SpaceTicksARelationshipAndEscapeHidesNothing) {
  TVELEntity* order = AddEntity("order");
  auto* relationship = static_cast<TVELRelationship*>(project_->AddObjectToDiagram(
      TVELObjectType::Relationship, main_diagram_, 0, 0, product_->ID, order->ID));
  relationship->SetName("product_order");
  auto* connector = static_cast<TDGConnector*>(main_diagram_->ShapeOf(relationship));
  bool untickedByKey = false;
  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormHiddenRelationships&>(dialog);
    ASSERT_EQ(form.RowObjects->Count(), 1);
    form.Grid->View()->setFocus();
    form.Grid->View()->setCurrentIndex(form.Grid->Model().index(0, 0));
    QTest::keyClick(form.Grid->View(), Qt::Key_Space);
    untickedByKey = !form.RowObjects->GetObject(0)->Selected;
    QTest::keyClick(form.Grid->View(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
  });
  ShowHiddenRelationships();
  EXPECT_TRUE(untickedByKey);
  EXPECT_FALSE(connector->Hidden);
  EXPECT_EQ(undo_->Count(), 0);
}

}  // namespace
