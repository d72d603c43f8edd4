// The layout dialog on a project of a target without schemas: its options,
// their refusals, and layouts tried on the hidden copy and applied on OK only.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <memory>

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "elements/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/dialogs/frmAutoLayout.h"
#include "utils/zAppContext.h"
#include "utils/zQtText.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

namespace {

class AutoLayoutDialogTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS("sqlite3");
    main_diagram_ = project_->Diagrams.AddMainDiagram();
    undo_ = std::make_unique<TVELUndoList>();
    undo_->DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().UndoList = undo_.get();
    // Four entities in a row, two of them related, and a text area.
    for (int i = 0; i < 4; ++i) ids_.push_back(Add(TVELObjectType::Entity, 40 + 260 * i, 40)->GetModelID());
    project_->AddObjectToDiagram(TVELObjectType::Relationship, main_diagram_, 0, 0, ids_[0], ids_[1]);
    note_ = Add(TVELObjectType::TextArea, 900, 600)->GetModelID();
    RefreshShapes(*main_diagram_);
  }
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().UndoList = nullptr;
    project_.reset();
    undo_.reset();
    AppContext().SetDataRootOverride("");
    UiTest::TearDown();
  }
  TDGControl* Add(TVELObjectType type, int32_t left, int32_t top) {
    TVELNamedObject* object = project_->AddObjectToDiagram(type, main_diagram_, left, top, -1, -1);
    return dynamic_cast<TDGControl*>(main_diagram_->ShapeOf(object));
  }
  TDGControl* Shape(int32_t id) const { return dynamic_cast<TDGControl*>(main_diagram_->FindObjectByID(id)); }
  std::string Geometry() const { return project_->Diagrams.SaveToText(); }
  TVELSettingsList& Common() { return project_->GetCommonSettings(); }

  std::unique_ptr<TVELProject> project_;
  std::unique_ptr<TVELUndoList> undo_;
  TVELDiagram* main_diagram_ = nullptr;
  std::vector<int32_t> ids_;
  int32_t note_ = -1;
};

}  // namespace

TEST_F(AutoLayoutDialogTest, OptionsShownAndRefused) {
  Common().SetValue("AutoLayoutGrouping", "Schema/owner name");
  Common().SetValue("AutoLayoutMaxControlsPerGroup", "");
  Common().SetValue("AutoLayoutMethod", "Sugiyama");
  TFormAutolayout form(main_.get(), *main_diagram_);
  ShowActive(form);
  EXPECT_EQ(form.windowTitle(), "Layout diagram");
  ASSERT_EQ(form.GroupingButtons.size(), 2u);
  EXPECT_EQ(form.GroupingButtons[0]->text(), "Do not group");
  EXPECT_EQ(form.GroupingButtons[1]->text(), "Connected objects");
  EXPECT_TRUE(form.GroupingButtons[0]->isChecked());
  EXPECT_EQ(form.eMaxControlsPerGroup->Value(), 10000);
  EXPECT_TRUE(form.MethodButtons[1]->isChecked());
  EXPECT_FALSE(form.cbDirection->isEnabled());
  form.MethodButtons[2]->click();
  EXPECT_TRUE(form.cbDirection->isEnabled());
  form.MethodButtons[0]->click();
  EXPECT_FALSE(form.cbDirection->isEnabled());
  QTest::qWait(0);
  EXPECT_EQ(prompter_.Log.back(), "Info: The preview pane displays the current layout. Click button \"Generate new "
                                  "layout\" to preview a new layout.");
  ExpectCaptionsFit(form);
  {
    // Told once, not at every layout.
    const std::size_t told = prompter_.Log.size();
    TFormAutolayout again(main_.get(), *main_diagram_);
    ShowActive(again);
    QTest::qWait(0);
    EXPECT_EQ(prompter_.Log.size(), told);
  }

  struct TCase {
    int Min;
    int Max;
    const char* Message;
  };
  for (const TCase& c : {TCase{0, 10, "Min. number of controls per group may not be less or equal than zero."},
                         TCase{1, 5, "Max. number of controls per group may not be less than 6."},
                         TCase{9, 8, "Max. number of controls per group may not be less than min. number of "
                                     "controls per group."}}) {
    form.eMinControlsPerGroup->SetValue(c.Min);
    form.eMaxControlsPerGroup->SetValue(c.Max);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_EQ(prompter_.Log.back(), std::string("Error: ") + c.Message);
    EXPECT_TRUE(form.isVisible());
  }
  EXPECT_EQ(Common().GetValue("AutoLayoutMinControlsPerGroup"), "");
}

TEST_F(AutoLayoutDialogTest, GeneratedLayoutGoesOntoTheDiagramOnOKOnly) {
  const std::string before = Geometry();
  const int diagrams = project_->Diagrams.Count();
  // The change notifications are off while the dialog is open and back afterwards.
  project_->DataDictionary.OnObjectChange = [](TVELNamedObject*) {};

  // Cancel after generating: nothing changes, the working diagram is gone.
  OnModal([](QDialog& d) {
    auto& form = static_cast<TFormAutolayout&>(d);
    EXPECT_EQ(form.WorkPanel().Controls().size(), 4u);
    QTest::mouseClick(form.bRegenerateLayout, Qt::LeftButton);
    EXPECT_TRUE(form.LayoutGenerated);
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(ShowAutoLayoutDialog(*main_diagram_));
  EXPECT_EQ(Geometry(), before);
  EXPECT_EQ(project_->Diagrams.Count(), diagrams);
  EXPECT_EQ(Common().GetValue("AutoLayoutMethod"), "");
  ASSERT_TRUE(project_->DataDictionary.OnObjectChange);

  // Generate twice and OK: the diagram's boxes and lines take the last layout.
  std::vector<TRect> laidOut;
  std::vector<std::pair<int32_t, int32_t>> line;
  OnModal([&](QDialog& d) {
    auto& form = static_cast<TFormAutolayout&>(d);
    form.GroupingButtons[1]->click();
    form.chStraightenLines->setChecked(true);
    QTest::mouseClick(form.bRegenerateLayout, Qt::LeftButton);
    QTest::mouseClick(form.bRegenerateLayout, Qt::LeftButton);
    for (int32_t id : ids_)
      laidOut.push_back(dynamic_cast<TDGControl*>(form.WorkPanel().FindObjectByID(id))->GetBoundsRect());
    for (const auto& point : form.WorkPanel().Connectors().front()->Points) line.push_back({point->X, point->Y});
    EXPECT_GT(form.Preview().Width, 0);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  const TRect noteBefore = Shape(note_)->GetBoundsRect();
  EXPECT_TRUE(ShowAutoLayoutDialog(*main_diagram_));
  for (std::size_t i = 0; i < ids_.size(); ++i) EXPECT_EQ(Shape(ids_[i])->GetBoundsRect(), laidOut[i]) << i;
  EXPECT_EQ(Shape(note_)->GetBoundsRect(), noteBefore);
  std::vector<std::pair<int32_t, int32_t>> applied;
  for (const auto& point : main_diagram_->Connectors().front()->Points) applied.push_back({point->X, point->Y});
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(applied, line);
  EXPECT_NE(Geometry(), before);
  EXPECT_EQ(project_->Diagrams.Count(), diagrams);
  EXPECT_EQ(Common().GetValue("AutoLayoutMethod"), "Linear");
  EXPECT_EQ(Common().GetValue("AutoLayoutGrouping"), "Connected objects");
  EXPECT_EQ(Common().GetValue("AutoLayoutStraightenAll"), "1");
  EXPECT_EQ(Common().GetValue("AutoLayoutMaxControlsPerGroup"), "10000");
  EXPECT_TRUE(project_->DataDictionary.OnObjectChange);
  EXPECT_TRUE(project_->Diagrams.OnObjectChange);

  // One undo step takes the layout back.
  ASSERT_EQ(undo_->Count(), 1);
  undo_->UndoLastAction(project_.get());
  EXPECT_EQ(Geometry(), before);
}
