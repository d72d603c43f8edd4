// The reload the model-replacing runs end with: the given model comes back
// through the loader with the project's diagrams, the undo list is emptied,
// and the window's handlers, undo binding, browsers and pages are in place
// afterwards, also when the load fails.
#include <QAction>
#include <QTabWidget>

#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include "model/zLabels.h"
#include "project/zUndo.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zMessagesPanel.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zPackageBrowser.h"
#include "utils/zError.h"
#include "zMainWindowFixture.h"
#include "zModelTestSupport.h"

namespace {

class ReloadProjectTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    window_->OpenProject({});
    ASSERT_NE(Active(), nullptr);
    auto* entity = dynamic_cast<TVELEntity*>(Active()->AddObjectToDiagram(
        TVELObjectType::Entity, Active()->Diagrams.GetMainDiagram(), 10, 10, -1, -1));
    entity->SetName("Customer");
    Active()->OnProgress = [this](TVELProject*, int32_t) { ++progressCalls_; };
    window_->UndoList().BeginAction();
    window_->UndoList().EndAction("something", true);
    window_->MessagesPanel().AddMessage(TVELMessageKind::Warning, nullptr, "old message");
    window_->RefreshUserInterface();
    ASSERT_EQ(window_->mnuUndo->text(), "Undo something");
  }

  // A copy of the project's model with the entity renamed: the reload must
  // load the copy, not the project's own model.
  std::unique_ptr<TVELDataDictionary> RenamedCopy() {
    auto copy = std::make_unique<TVELDataDictionary>();
    Active()->LoadVersionInto("", *copy);
    copy->FindEntity("Customer")->SetName("Client");
    return copy;
  }

  // What every way out of the reload leaves: nothing of the old model is
  // reachable from the window, and its handlers are back.
  void ExpectWindowRebound() {
    TVELProject* project = Active();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(window_->UndoList().Count(), 0);
    EXPECT_EQ(window_->UndoList().DataDictionary, &project->DataDictionary);
    EXPECT_EQ(window_->mnuUndo->text(), "Undo");
    EXPECT_FALSE(window_->mnuUndo->isEnabled());
    EXPECT_EQ(window_->PackageTree().Packages, project->DataDictionary.Packages.get());
    EXPECT_EQ(window_->ObjectTree().DataDictionary, &project->DataDictionary);
    EXPECT_NE(window_->ObjectTree().FindObjectNode(project->DataDictionary.FindEntity("Client")), nullptr);
    EXPECT_TRUE(static_cast<bool>(project->OnObjectDeleted));
    ASSERT_TRUE(static_cast<bool>(project->OnProgress));
    const int before = progressCalls_;
    project->OnProgress(project, 50);
    EXPECT_EQ(progressCalls_, before + 1);
    // The opening's own checks may report; what was listed before is gone.
    for (const std::string& line : window_->MessagesPanel().Lines())
      EXPECT_EQ(line.find("old message"), std::string::npos);
    // The pages show the project's diagrams as they are now.
    ASSERT_EQ(window_->DiagramPages->count(), project->Diagrams.Count());
    EXPECT_EQ(window_->DiagramView(0)->Panel(), project->Diagrams.GetMainDiagram());
    EXPECT_EQ(AppContext().ActiveDiagram, project->GetActiveDiagram());
    window_->DiagramView(0)->viewport()->repaint();
  }

  int progressCalls_ = 0;
};

TEST_F(ReloadProjectTest, TheGivenModelComesBackWithTheDiagramsAndAnEmptyUndoList) {
  const auto copy = RenamedCopy();
  window_->ReloadActiveProject(*copy);
  TVELProject* project = Active();
  EXPECT_EQ(project->DataDictionary.FindEntity("Customer"), nullptr);
  TVELEntity* client = project->DataDictionary.FindEntity("Client");
  ASSERT_NE(client, nullptr);
  // The shape of the main diagram follows the reloaded object.
  const auto& controls = project->Diagrams.GetMainDiagram()->Controls();
  ASSERT_EQ(controls.size(), 1u);
  EXPECT_EQ(controls.front()->ModelObject, client);
  ExpectWindowRebound();
}

TEST_F(ReloadProjectTest, AFailedLoadStillRestoresHandlersBindingAndPages) {
  Active()->OnLoaded = [](TVELProject*) { throw EVELError("load failed"); };
  const auto copy = RenamedCopy();
  EXPECT_THROW(window_->ReloadActiveProject(*copy), EVELError);
  ExpectWindowRebound();
}

TEST_F(ReloadProjectTest, ProgressNamesDatabaseObjectsOnly) {
  TRecordingUiPrompter recorder;
  const TVELPrompterScope scope(recorder);
  TVELDataDictionary model;
  TVELEntity named(&model);
  named.SetName("Orders");
  TVELEntity unnamed(&model);
  TVELLabel label(&model);
  label.Name = "a label";
  for (TVELNamedObject* object : std::initializer_list<TVELNamedObject*>{&named, &unnamed, &label, nullptr}) {
    window_->ShowImportProgress(object);
    window_->ShowLoadProgress(object);
  }
  EXPECT_EQ(recorder.Log, (TStringList{"Progress: Importing database. Loading database object \"Orders\".",
                                       "Progress: Loading database objects: \"Orders\".",
                                       "Progress: Importing database. Loading database object.",
                                       "Progress: Loading database objects."}));
}

TEST_F(ReloadProjectTest, OnlyRelationshipsWithoutANameTemplateGetTheProjects) {
  Active()->Settings.NameTemplates.SetValue("RELNAMETEMPLATE", "FK_%PARENT%_%CHILD%");
  TVELDataDictionary model;
  TVELEntity* parent = AddNamedEntity(model, "Parent");
  TVELEntity* child = AddNamedEntity(model, "Child");
  TVELRelationship* bare = AddRelationshipBetween(model, parent, child);
  TVELRelationship* own = AddRelationshipBetween(model, parent, child);
  bare->NameTemplate.clear();
  own->NameTemplate = "R_%CHILD%";
  window_->ApplyRelationshipNameTemplates(model);
  EXPECT_EQ(bare->NameTemplate, "FK_%PARENT%_%CHILD%");
  EXPECT_EQ(own->NameTemplate, "R_%CHILD%");
}

}  // namespace
