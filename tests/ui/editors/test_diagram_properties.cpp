// The diagram properties window on a project of three entities, a
// relationship and a sub-category: the name checks, the objects a diagram
// keeps after OK, the undo of an edit, and copying selected shapes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <memory>
#include <string>
#include <vector>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zFilteredListBox.h"
#include "ui/editors/frmDiagramProperties.h"
#include "utils/zAppContext.h"
#include "zEditorTestSupport.h"
#include "zOkRefusalSupport.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"

namespace {

class DiagramPropertiesTest : public EditorUiTest {
protected:
  TFixtureTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  TVELDiagram* main_ = nullptr;
  TVELDiagram* second_ = nullptr;
  TVELNamedObject *a_ = nullptr, *b_ = nullptr, *c_ = nullptr, *s_ = nullptr, *ab_ = nullptr, *ac_ = nullptr;

  void SetUp() override {
    EditorUiTest::SetUp();
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS("full");
    main_ = project_->Diagrams.AddMainDiagram();
    a_ = Add(TVELObjectType::Entity, "A", 40);
    b_ = Add(TVELObjectType::Entity, "B", 240);
    c_ = Add(TVELObjectType::Entity, "C", 440);
    s_ = Add(TVELObjectType::SubCategory, "S", 640);
    ab_ = project_->AddObjectToDiagram(TVELObjectType::Relationship, main_, 0, 0, a_->ID, b_->ID);
    ac_ = project_->AddObjectToDiagram(TVELObjectType::Relationship, main_, 0, 0, a_->ID, c_->ID);
    second_ = project_->Diagrams.AddDiagram();
    for (TVELNamedObject* object : {a_, c_}) project_->Diagrams.CopyShapeToDiagram(main_->ShapeOf(object), second_);
    project_->Diagrams.EnforceMainDiagramRule();
    project_->Diagrams.SetActiveDiagram(second_);
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = second_;
    AppContext().UndoList = &undo_;
  }
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
    AppContext().UndoList = nullptr;
    AppContext().RunModalHook = nullptr;
    EditorUiTest::TearDown();
  }
  TVELNamedObject* Add(TVELObjectType type, const std::string& name, int left) {
    TVELNamedObject* object = project_->AddObjectToDiagram(type, main_, left, 40, -1, -1);
    object->SetName(name);
    return object;
  }
  std::string Text() const { return project_->DataDictionary.SaveToXML() + project_->Diagrams.SaveToText(); }
  std::vector<std::string> Shown(const TVELDiagram& diagram) const {
    std::vector<std::string> names;
    for (TVELNamedObject* object : ShownCandidates(project_->DataDictionary, diagram)) names.push_back(object->GetName());
    return names;
  }
  static TFormDiagramProperties& Form(QDialog& dialog) { return dynamic_cast<TFormDiagramProperties&>(dialog); }
  static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(DiagramPropertiesTest, NameIsRefusedWhenBlankOrAnotherDiagramsInAnyCase) {
  int refusals = 0;
  OnModal([&](QDialog& dialog) {
    TFormDiagramProperties& form = Form(dialog);
    struct Case {
      const char* name;
      const char* message;
    };
    for (const Case& c : {Case{"   ", "Diagram name: may not be empty."}, Case{"MAIN diagram", "Diagram name: is not unique."}}) {
      form.eDiagramName->setText(QString::fromUtf8(c.name));
      ExpectOkRefused(form, form.bOK, prompter_, c.message);
      EXPECT_EQ(form.PageControl->currentIndex(), TFormDiagramProperties::pgGeneral);
      ++refusals;
    }
    // Its own name in another case is its own.
    form.eDiagramName->setText(QStringLiteral("diagram_1"));
    Click(form.bOK);
  });
  EXPECT_TRUE(EditDiagramProperties(second_, TFormDiagramProperties::pgObjects));
  EXPECT_EQ(refusals, 2);
  EXPECT_EQ(second_->Name, "diagram_1");
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "edit diagram");
}

TEST_F(DiagramPropertiesTest, OkKeepsExactlyTheMarkedUnfilteredObjectsAndUndoGivesTheDiagramBack) {
  const std::string before = Text();
  const TDGControl* onMain = dynamic_cast<TDGControl*>(main_->ShapeOf(s_));
  OnModal([&](QDialog& dialog) {
    TFormDiagramProperties& form = Form(dialog);
    EXPECT_EQ(form.PageControl->currentIndex(), TFormDiagramProperties::pgObjects);
    ASSERT_EQ(form.List->count(), 4);
    EXPECT_EQ(form.List->item(3)->text(), QStringLiteral("S [SubCategory]"));
    // The marks start from what the active diagram shows.
    std::vector<std::string> marked;
    for (const TVELListEntry& entry : form.List->GetCheckedItems()) marked.push_back(entry.Text);
    EXPECT_EQ(marked, (std::vector<std::string>{"A [Entity]", "C [Entity]"}));
    // A filter shows what passes it all marked; C, filtered out, counts as unmarked.
    form.cbFilter->setEditText(QStringLiteral("-C*"));
    Click(form.sbFilter);
    EXPECT_EQ(form.List->count(), 3);
    EXPECT_EQ(form.lFilter->text(), QStringLiteral("1 of 4 items excluded by filter."));
    Screenshot(form);
    ExpectCaptionsFit(form);
    Click(form.bOK);
  });
  EXPECT_TRUE(EditDiagramProperties(second_, TFormDiagramProperties::pgObjects));
  EXPECT_EQ(Shown(*second_), (std::vector<std::string>{"A", "B", "S"}));
  // The relationship between two shown entities follows; the sub-category
  // takes its place on the main diagram.
  ASSERT_EQ(second_->ConnectorCount(), 1);
  EXPECT_EQ(second_->GetConnector(0)->ModelObject, ab_);
  const auto* copied = dynamic_cast<TDGControl*>(second_->ShapeOf(s_));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(std::make_pair(copied->Left, copied->Top), std::make_pair(onMain->Left, onMain->Top));
  EXPECT_EQ(project_->Settings.StoredFilters.GetValue(TFormDiagramProperties::kFilterKey), "-C*");

  // The connector that went with C comes back with it.
  UndoLastActionQuietly(undo_, *project_);
  TVELDiagram* undone = project_->Diagrams.FindByID(second_->DiagramID);
  EXPECT_EQ(Shown(*undone), (std::vector<std::string>{"A", "C"}));
  ASSERT_EQ(undone->ConnectorCount(), 1);
  EXPECT_EQ(undone->GetConnector(0)->ModelObject, ac_);
  EXPECT_EQ(Text(), before);
}

TEST_F(DiagramPropertiesTest, CancelLeavesNoActionAndTheMainDiagramOffersNoObjects) {
  TVELDiagram* third = project_->Diagrams.AddDiagram();
  AppContext().ActiveDiagram = second_;
  const std::string before = Text();
  OnModal([](QDialog& dialog) {
    TFormDiagramProperties& form = Form(dialog);
    // The marks start from the active diagram, not from the edited one.
    EXPECT_EQ(form.List->SelectedCount(), 2);
    form.eDiagramName->setText(QStringLiteral("Renamed"));
    form.List->UncheckAll();
    Click(form.bCancel);
  });
  EXPECT_FALSE(EditDiagramProperties(third, 0));
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(undo_.Count(), 0);

  OnModal([](QDialog& dialog) {
    TFormDiagramProperties& form = Form(dialog);
    EXPECT_FALSE(form.PageControl->isTabVisible(TFormDiagramProperties::pgObjects));
    EXPECT_EQ(form.PageControl->currentIndex(), TFormDiagramProperties::pgGeneral);
    form.memDescription->setPlainText(QStringLiteral("Everything"));
    Click(form.bOK);
  });
  EXPECT_TRUE(ShowDiagramProperties(main_, TFormDiagramProperties::pgObjects));
  EXPECT_EQ(main_->Description, "Everything");
  EXPECT_EQ(Shown(*main_), (std::vector<std::string>{"A", "B", "C", "S"}));
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(DiagramPropertiesTest, SelectedEntitiesAndSubCategoriesGoToAnotherDiagramWithTheirConnections) {
  TVELDiagram* third = project_->Diagrams.AddDiagram();
  main_->Selection().Clear();
  for (TVELNamedObject* object : {a_, b_, s_}) main_->Select(main_->ShapeOf(object));
  AddSelectedToDiagram(main_, third);
  EXPECT_EQ(Shown(*third), (std::vector<std::string>{"A", "B", "S"}));
  ASSERT_EQ(third->ConnectorCount(), 1);
  EXPECT_EQ(third->GetConnector(0)->ModelObject, ab_);
  // Objects shown already keep their one shape.
  AddSelectedToDiagram(main_, third);
  EXPECT_EQ(third->ControlCount(), 3);
}

}  // namespace
