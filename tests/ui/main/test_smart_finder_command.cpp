// The smart relationship finder from the main window: nothing to offer says
// so, a cancelled window creates nothing and keeps the undo list, "Continue"
// creates the checked relationships with their shapes on an emptied list.
#include <QToolButton>

#include "diagram/zDiagram.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "project/zUndo.h"
#include "ui/dialogs/frmSmartRelationshipFinder.h"
#include "zMainWindowFixture.h"
#include "zModelTestSupport.h"

namespace {

// Plays the user of the finder window through the main window's menu. SetUp opens an empty project
// and installs the Extra hook, which logs the candidate count in Seen, checks the candidates and
// presses the button chosen by Continue. Run clears Seen, adds one undo entry and triggers the
// menu item, so the checks after it concern that run alone, while tables and undo entries build
// up.
class SmartFinderCommandTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    window_->OpenProject({});
    ASSERT_NE(Active(), nullptr);
    BoxAnswer = "OK";
    // The hook reads Continue when the dialog appears, so the test can change the answer between
    // runs. It returns false for a dialog that is not the finder.
    Extra = [this](QDialog& d) {
      auto* form = dynamic_cast<TFormSmartRelationshipFinder*>(&d);
      if (form == nullptr) return false;
      Seen.push_back("Finder with " + std::to_string(form->Candidates.size()));
      form->sbSelectAll->click();
      (Continue ? form->bContinue : form->bCancel)->click();
      return true;
    };
  }
  TVELEntity* AddTable(const std::string& name, const std::string& column, bool key) {
    auto* entity = dynamic_cast<TVELEntity*>(Active()->AddObjectToDiagram(
        TVELObjectType::Entity, Active()->Diagrams.GetMainDiagram(), 10, 10, -1, -1));
    entity->SetName(name);
    Attr(entity, column)->SetPrimaryKey(key);
    return entity;
  }
  int Relationships() const {
    TVELObjectRefs list;
    Active()->DataDictionary.GetRelationships(list);
    return list.Count();
  }
  void Run() {
    Seen.clear();
    window_->UndoList().BeginAction();
    window_->UndoList().EndAction("something", true);
    window_->MenuItem("D&ictionary/Smart relationship finder...")->trigger();
  }

  bool Continue = false;
};

TEST_F(SmartFinderCommandTest, OnlyContinueCreatesAndEmptiesTheUndoList) {
  AddTable("Customer", "CustomerId", true);
  Run();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Smart Relationship Finder did not find \"new\" potential relationships."}));
  EXPECT_EQ(window_->UndoList().Count(), 1);

  // The column has the name of Customer's primary key and is no key itself, which makes the one
  // candidate.
  AddTable("Orders", "CustomerId", false);
  Run();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Finder with 1"}));
  EXPECT_EQ(Relationships(), 0);
  EXPECT_EQ(window_->UndoList().Count(), 2);

  Continue = true;
  Run();
  EXPECT_EQ(Seen, (std::vector<std::string>{"Finder with 1"}));
  EXPECT_EQ(Relationships(), 1);
  EXPECT_EQ(Active()->Diagrams.GetMainDiagram()->Connectors().size(), 1u);
  // Two entries from earlier runs and this run's own are gone.
  EXPECT_EQ(window_->UndoList().Count(), 0);
}

}  // namespace
