// The edit command chooses the editor by the kind of object; the sub-category
// editor reaches it through the hook the main window fills.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <memory>
#include <string>
#include <typeinfo>

#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include "model/zSubCategory.h"
#include "model/zTextArea.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/editors/frmDiagramProperties.h"
#include "ui/editors/frmEntity.h"
#include "ui/editors/frmGrid.h"
#include "ui/editors/frmGroupBox.h"
#include "ui/editors/frmStampProperties.h"
#include "ui/editors/frmSubCategory.h"
#include "ui/editors/frmTextArea.h"
#include "ui/main/zObjectCommands.h"
#include "utils/zAppOptions.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

class EditObjectTest : public UiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  TVELDiagram* main_ = nullptr;

  void SetUp() override {
    UiTest::SetUp();
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS("full");
    main_ = project_->Diagrams.AddMainDiagram();
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = main_;
    AppContext().UndoList = &undo_;
  }
  void TearDown() override {
    InstallEditObjectHook(false);
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
    AppContext().UndoList = nullptr;
    AppContext().RunModalHook = nullptr;
    UiTest::TearDown();
  }
  TVELNamedObject* Add(TVELObjectType kind, int32_t parentID = -1, int32_t childID = -1) {
    return project_->AddObjectToDiagram(kind, main_, 10, 10, parentID, childID);
  }
  // Runs the edit, cancelling whatever window opens; the window's class.
  std::string EditorOf(const std::function<bool()>& edit) {
    std::string seen = "(none)";
    OnModal([&seen](QDialog& dialog) {
      seen = typeid(dialog).name();
      dialog.reject();
    });
    EXPECT_FALSE(edit());
    return seen;
  }
};

}  // namespace

TEST_F(EditObjectTest, EachKindOpensItsOwnEditor) {
  TVELNamedObject* entity = Add(TVELObjectType::Entity);
  TVELNamedObject* subCategory = Add(TVELObjectType::SubCategory);
  TVELNamedObject* connection = Add(TVELObjectType::SubCategoryConnection, entity->ID, subCategory->ID);
  struct TCase {
    TVELNamedObject* object;
    const char* editor;
  };
  const TCase cases[] = {
      {Add(TVELObjectType::TextArea), typeid(TFormTextArea).name()},
      {subCategory, typeid(TFormSubCategory).name()},
      {connection, typeid(TFormSubCategory).name()},
      {Add(TVELObjectType::Groupbox), typeid(TformGroupBox).name()},
      {Add(TVELObjectType::Stamp), typeid(TFormStampProperties).name()},
      {project_->DataDictionary.AddObject(TVELObjectType::Domain, true), typeid(TFormGrid).name()},
      {project_->DataDictionary.AddObject(TVELObjectType::View, true), typeid(TFormGrid).name()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.object->GetName());
    EXPECT_EQ(EditorOf([&] { return EditObject(c.object, 0, 0); }), c.editor);
  }
  EXPECT_EQ(EditorOf([&] { return EditDiagramObject(main_, 1); }), typeid(TFormDiagramProperties).name());
  EXPECT_EQ(EditorOf([] { return EditObject(nullptr, 0, 0); }), "(none)");
}

TEST_F(EditObjectTest, AnAcceptedTextAreaIsReportedAndTheHookEditsByIdentifier) {
  TVELNamedObject* area = Add(TVELObjectType::TextArea);
  int changes = 0;
  area->OnChange = [&changes](TVELNamedObject*) { ++changes; };
  OnModal([](QDialog& dialog) {
    Screenshot(dialog, "text_area");
    dialog.accept();
  });
  EXPECT_TRUE(EditObject(area, 0, 0));
  EXPECT_GE(changes, 1);
  EXPECT_EQ(undo_.Count(), 0);

  // The sub-category editor's parent button goes through the hook to the
  // entity editor.
  TVELNamedObject* entity = Add(TVELObjectType::Entity);
  InstallEditObjectHook(true);
  ASSERT_TRUE(EditObjectHook);
  EXPECT_EQ(EditorOf([&] { return EditObjectHook(entity->ID); }), typeid(TFormEntity).name());
  EXPECT_EQ(EditorOf([] { return EditObjectHook(987654); }), "(none)");
  InstallEditObjectHook(false);
  EXPECT_FALSE(EditObjectHook);
}

TEST_F(EditObjectTest, DeleteAsksAsTheConfirmOptionSays) {
  const bool confirmBefore = ProgramOptions().ConfirmDeletions;
  const TScopeExit restore([confirmBefore] { ProgramOptions().ConfirmDeletions = confirmBefore; });
  TVELNamedObject* area = Add(TVELObjectType::TextArea);
  area->SetName("T1");
  TVELNamedObject* entity = Add(TVELObjectType::Entity);

  ProgramOptions().ConfirmDeletions = true;
  prompter_.Answer = mrNo;
  EXPECT_FALSE(DeleteShapes(main_->ShapeOf(area)));
  ASSERT_FALSE(prompter_.Log.empty());
  EXPECT_NE(prompter_.Log.back().find("Are you sure that you want to delete Text Area \"T1\"?"), std::string::npos);
  EXPECT_EQ(undo_.Count(), 0);

  // Off: the main diagram's selection goes at once, without a question.
  ProgramOptions().ConfirmDeletions = false;
  prompter_.Log.clear();
  main_->Selection().Add(main_->ShapeOf(area));
  main_->Selection().Add(main_->ShapeOf(entity));
  EXPECT_TRUE(DeleteShapes(nullptr));
  EXPECT_TRUE(prompter_.Log.empty());
  EXPECT_EQ(project_->DataDictionary.Count(), 0);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "delete object(s)");
}

TEST_F(EditObjectTest, CopiedEntitiesComeBackFromTheClipboardAsNewOnes) {
  TVELNamedObject* entity = Add(TVELObjectType::Entity);
  entity->SetName("Gr\xC3\xB6\xC3\x9F" "e");
  CopyObjects(main_->ShapeOf(entity));
  const std::string text = FromQString(QGuiApplication::clipboard()->text());
  EXPECT_EQ(text.substr(0, 41), "***VARLO CLIPBOARD FORMATVERSION:60***\r\n<");
  EXPECT_EQ(undo_.Count(), 0);

  PasteObjects();
  PasteObjects();
  EXPECT_NE(project_->DataDictionary.FindEntity("Gr\xC3\xB6\xC3\x9F" "e1"), nullptr);
  EXPECT_NE(project_->DataDictionary.FindEntity("Gr\xC3\xB6\xC3\x9F" "e2"), nullptr);
  ASSERT_EQ(undo_.Count(), 2);
  EXPECT_EQ(undo_.GetAction(0)->Description, "paste objects");

  // Text of another program, or the header alone, pastes nothing.
  for (const char* other : {"<ENT><NAME>X</NAME></ENT>", "***VARLO CLIPBOARD FORMATVERSION:60***"}) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(other));
    PasteObjects();
    EXPECT_EQ(undo_.Count(), 2) << other;
  }
  EXPECT_EQ(project_->DataDictionary.Count(), 3);
}
