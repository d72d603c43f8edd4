// New, save and save-as through the main window: the target dialog, the
// questions on the way and a save that fails.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/frmDialog.h"
#include "ui/dialogs/frmSelectTarget.h"
#include "ui/main/main.h"
#include "ui/main/zObjectBrowser.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"
#include "zTestPaths.h"
#include "zMainWindowFixture.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The answers are prepared before a command runs: TargetName for the target dialog, BoxAnswer for
// the questions, SaveAsName for the file dialog. Seen then lists in order what came up, so
// clearing it first limits a check to the next command.
class ProjectFileCommandsTest : public MainWindowFixture {};

}  // namespace

TEST_F(ProjectFileCommandsTest, NewProjectIsMadeOnTheChosenTarget) {
  EXPECT_EQ(FromQString(window_->windowTitle()), "Varlo for Zavuradir -  -");
  EXPECT_EQ(window_->ApplicationTitle, "Varlo for Zavuradir");
  Screenshot(*window_, "no_project");
  // With no target name the dialog ends without a choice, and no project may be made.
  TargetName.clear();
  window_->OpenProject("");
  EXPECT_EQ(Seen, (std::vector<std::string>{"Target: Select target DBMS"}));
  EXPECT_EQ(Active(), nullptr);

  TargetName = "SQLite 3";
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  // A new project has its path before anything is written; that path also appears in the title and
  // in the question about saving.
  EXPECT_EQ(Active()->FileName(), fs::path(dir_) / "home" / "Documents" / "Project1.vlz");
  EXPECT_EQ(Active()->DataDictionary.GetTargetDBMSId(), "sqlite3");
  ASSERT_NE(Active()->Diagrams.GetMainDiagram(), nullptr);
  EXPECT_EQ(Active()->Diagrams.GetMainDiagram()->Name, "Main Diagram");
  EXPECT_EQ(FromQString(window_->windowTitle()),
            "Varlo for Zavuradir - " + Active()->FileName().string() + " -");
  EXPECT_EQ(window_->ApplicationTitle, "Project1.vlz - Varlo for Zavuradir");
  Screenshot(*window_, "new_project");

  // Never saved, so changed: the question comes first, and Cancel stops there.
  Seen.clear();
  BoxAnswer = "Cancel";
  // Kept to check by identity that Cancel leaves the same project open, not a fresh one with the
  // same name.
  TVELProject* first = Active();
  window_->OpenProject("");
  // A single entry also means that the target dialog was not reached: it would have added its own
  // "Target:" line.
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Seen[0], "Save changes to project \"" + (fs::path(dir_) / "home" / "Documents" / "Project1.vlz").string() +
                         "\" ?");
  EXPECT_EQ(Active(), first);
}

TEST_F(ProjectFileCommandsTest, AFailingSaveSaysSoAndKeepsTheProject) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  // Root writes anywhere: a file where the file's folder goes makes the save fail.
  WriteBytes(fs::path(dir_) / "blocked", "");
  // "blocked" is a plain file, so a path below it cannot be created, whatever rights the user
  // running the test has.
  const fs::path blocked = fs::path(dir_) / "blocked" / "shop.vlz";
  Active()->SetFileName(blocked);
  Seen.clear();
  BoxAnswer = "Yes";
  // Closing asks about the changes first. "Yes" leads to the save, and its failure has to stop the
  // closing, or the user's work would be lost.
  EXPECT_FALSE(window_->CloseProject());
  ASSERT_FALSE(Seen.empty());
  // Only the last message is compared, as the question about saving comes before it.
  EXPECT_EQ(Seen.back(), "\"" + blocked.string() + "\" not saved.");
  EXPECT_NE(Active(), nullptr);
}

TEST_F(ProjectFileCommandsTest, SaveAsAsksBeforeOverwritingAndLeavesTheRepository) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  // This setting alone makes the project count as a repository project, as the next line confirms.
  Active()->Settings.RepositorySettings.SetValue("REPOSITORYVERSIONNUMBER", "3");
  ASSERT_TRUE(Active()->IsRepositoryProject());
  SaveAsName = fs::path(dir_) / "shop.vlz";
  // Known contents show later whether the file was touched: still "old" after "No", something else
  // after "Yes".
  WriteBytes(SaveAsName, "old");

  // No to the overwrite: nothing changes.
  Seen.clear();
  BoxAnswer = "No";
  window_->SaveProjectAs();
  // The first entry is the file dialog, the second the question. "No" ends the command there,
  // before the question about the repository.
  EXPECT_EQ(Seen, (std::vector<std::string>{"Save as", "File \"" + SaveAsName.string() + "\" already exists. Overwrite?"}));
  EXPECT_EQ(ReadBytes(SaveAsName), "old");
  EXPECT_TRUE(Active()->IsRepositoryProject());

  Seen.clear();
  BoxAnswer = "Yes";
  window_->SaveProjectAs();
  // File dialog, overwrite question, repository question: the last is Seen[2], and the size is
  // asserted first so that the index exists.
  ASSERT_EQ(Seen.size(), 3u);
  EXPECT_EQ(Seen[2],
            "This is a repository project. Save as will save the project as a stand-alone project. Do you wish to "
            "continue?");
  // Going stand-alone, the project drops its repository mark, takes the chosen file name and
  // counts as unchanged.
  EXPECT_FALSE(Active()->IsRepositoryProject());
  EXPECT_EQ(Active()->FileName(), SaveAsName);
  EXPECT_NE(ReadBytes(SaveAsName), "old");
  EXPECT_FALSE(Active()->IsModified());

  // The file exists now: Save writes it without asking.
  Seen.clear();
  window_->SaveProject();
  EXPECT_TRUE(Seen.empty());
}

// The menus and the status bar follow the state: without a project only the
// commands that need none run; with one the saves, the target and the zoom show.
TEST_F(ProjectFileCommandsTest, TheCommandsFollowTheProjectState) {
  // A missing path is reported and counts as disabled, so the null item is not followed. EXPECT is
  // used because ASSERT cannot stand in a lambda that returns a value.
  auto enabled = [this](const std::string& path) {
    QAction* item = window_->MenuItem(path);
    EXPECT_NE(item, nullptr) << path;
    return item != nullptr && item->isEnabled();
  };
  auto button = [this](const char* name) { return window_->ToolBars[0]->findChild<QAction*>(name); };
  // Each row gives a menu path and whether it is enabled before and after a project is opened. The
  // table is run through once for each state.
  struct Case {
    const char* Path;
    bool WithoutProject, WithProject;
  };
  // Undo and "Align to grid" stay off in both columns: a project alone does not enable them, and a
  // new one has nothing to undo.
  const Case cases[] = {{"&File/&New project...", true, true},   {"&File/&Open project...", true, true},
                        {"&File/&Close project", false, true},   {"&File/&Save project", false, true},
                        {"&File/Save project &as...", false, true}, {"&File/E&xit", true, true},
                        {"&Edit/Undo", false, false},            {"&View/Zoom in", false, true},
                        {"&View/Restore/Restore toolbars", true, true}, {"&View/Toolbars/Standard", true, true},
                        {"&Tools/Options...", true, true},       {"&View/Align to &grid", false, false}};
  for (const Case& c : cases) EXPECT_EQ(enabled(c.Path), c.WithoutProject) << c.Path;
  ASSERT_NE(button("sbSave"), nullptr);
  EXPECT_TRUE(button("sbNewProject")->isEnabled());
  EXPECT_TRUE(button("sbOpen")->isEnabled());
  EXPECT_FALSE(button("sbSave")->isEnabled());
  EXPECT_EQ(FromQString(window_->pProgressBarText->text()), "No active project");
  EXPECT_EQ(FromQString(window_->pDatabaseType->text()), "");

  // Goes through the menu item instead of OpenProject, so the command's own connection is tested
  // too.
  window_->MenuItem("&File/&New project...")->trigger();
  ASSERT_NE(Active(), nullptr);
  for (const Case& c : cases) EXPECT_EQ(enabled(c.Path), c.WithProject) << c.Path;
  EXPECT_TRUE(button("sbSave")->isEnabled());
  EXPECT_EQ(FromQString(window_->pDatabaseType->text()), "SQLite 3");
  EXPECT_EQ(FromQString(window_->pZoomPercentage->text()), "100%");
  EXPECT_EQ(FromQString(window_->Panel2->text()), "");

  // Close with the question answered No: back to the state without a project.
  BoxAnswer = "No";
  // The project was never saved, so closing asks; "No" drops it without writing a file.
  window_->MenuItem("&File/&Close project")->trigger();
  EXPECT_EQ(Active(), nullptr);
  EXPECT_FALSE(enabled("&File/&Save project"));
  EXPECT_EQ(FromQString(window_->pDatabaseType->text()), "");
  EXPECT_EQ(FromQString(window_->pZoomPercentage->text()), "");
}

// "Undo" names the newest action, undoes it from the menu and is off once the list is empty.
TEST_F(ProjectFileCommandsTest, UndoNamesAndUndoesTheNewestAction) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  TVELDiagram* diagram = Active()->GetActiveDiagram();
  ASSERT_NE(diagram, nullptr);
  TVELUndoList& undo = window_->UndoList();
  const std::string before = diagram->Name;
  // Recording is on only around this one action, so the list holds exactly one entry.
  undo.Recording = true;
  undo.BeginAction();
  // The diagram has to be recorded before its name changes; recorded afterwards, the old name
  // could not come back.
  undo.RecordModified(diagram);
  diagram->Name = "Renamed";
  undo.EndAction("rename diagram", true);
  undo.Recording = false;
  // The item's caption carries the name given to EndAction, so finding it by this path already
  // checks the caption.
  QAction* item = window_->MenuItem("&Edit/Undo rename diagram");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_EQ(undo.Count(), 0);
  EXPECT_EQ(FromQString(item->text()), "Undo");
  EXPECT_FALSE(item->isEnabled());
  // The diagram is fetched again from the project instead of being read through the pointer taken
  // before the undo.
  EXPECT_EQ(Active()->GetActiveDiagram()->Name, before);
}

// A tool bar or panel hidden by other means unchecks its item; the item shows it again.
TEST_F(ProjectFileCommandsTest, HiddenBarsAndPanelsUncheckTheirItems) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  QAction* standard = window_->MenuItem("&View/Toolbars/Standard");
  ASSERT_NE(standard, nullptr);
  EXPECT_TRUE(standard->isChecked());
  // Hides the bar directly, past its menu item, so the check mark has to follow the bar's real
  // state.
  window_->ToolBars[0]->hide();
  EXPECT_FALSE(standard->isChecked());
  // Triggering flips a checkable item, so this shows the bar only because hiding it had cleared
  // the mark.
  standard->trigger();
  EXPECT_TRUE(window_->ToolBars[0]->isVisible());
  EXPECT_TRUE(standard->isChecked());

  QAction* messages = window_->MenuItem("&View/Messages window");
  ASSERT_NE(messages, nullptr);
  EXPECT_TRUE(messages->isChecked());
  // Closing the dock as its own close button would leaves it hidden, and the item has to notice
  // that as well.
  window_->DockPanel(0)->close();
  EXPECT_FALSE(messages->isChecked());
  messages->trigger();
  EXPECT_FALSE(window_->DockPanel(0)->isHidden());
  EXPECT_TRUE(messages->isChecked());
}

// One tool at a time: its button down, the diagram's mode set and the insert item checked.
TEST_F(ProjectFileCommandsTest, TheDrawingToolSetsTheDiagramsModeAndChecksItsItem) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  TVELDiagram* diagram = Active()->GetActiveDiagram();
  ASSERT_NE(diagram, nullptr);
  auto checkedItems = [this] {
    std::vector<std::string> checked;
    for (QAction* item : window_->mnuInsertItems)
      if (item->isChecked()) checked.push_back(FromQString(item->text()));
    return checked;
  };
  // The enum value is the index into ToolButtons, so both have to keep the same order.
  auto tool = [this](TDrawingTool t) { return window_->ToolButtons[static_cast<std::size_t>(t)]; };

  tool(TDrawingTool::Entity)->trigger();
  EXPECT_TRUE(diagram->InsertMode);
  EXPECT_FALSE(diagram->ConnectMode);
  EXPECT_EQ(checkedItems(), std::vector<std::string>{"Entity"});
  EXPECT_FALSE(tool(TDrawingTool::Pointer)->isChecked());

  // Chosen from the menu this time: the matching button has to go down, the entity button up, and
  // insert mode has to give way to connect mode.
  window_->MenuItem("&Edit/&Insert/Many-to-many relationship")->trigger();
  EXPECT_TRUE(diagram->ConnectMode);
  EXPECT_FALSE(diagram->InsertMode);
  EXPECT_TRUE(checkedItems().empty());
  EXPECT_TRUE(tool(TDrawingTool::ManyToManyRelationship)->isChecked());
  EXPECT_FALSE(tool(TDrawingTool::Entity)->isChecked());

  tool(TDrawingTool::Hand)->trigger();
  EXPECT_FALSE(diagram->ConnectMode);
  EXPECT_NE(diagram->PanMode, 0);

  // Another diagram starts with the pointer.
  TVELDiagram* second = Active()->Diagrams.AddDiagram();
  second->SetName("Second");
  window_->ProjectLoaded(Active());
  ASSERT_EQ(window_->DiagramPages->count(), 2);
  // The hand is chosen on the first page so that finding the pointer after the switch proves a
  // reset.
  tool(TDrawingTool::Hand)->trigger();
  window_->DiagramPages->setCurrentIndex(1);
  EXPECT_EQ(Active()->GetActiveDiagram(), second);
  EXPECT_EQ(window_->DrawingTool, TDrawingTool::Pointer);
  EXPECT_TRUE(tool(TDrawingTool::Pointer)->isChecked());
  EXPECT_EQ(checkedItems(), std::vector<std::string>{"Pointer"});
}

// The layout is stored when the project is saved: a later crash (no clean
// exit, so nothing written on closing) still finds it at the next start.
TEST_F(ProjectFileCommandsTest, SavingStoresTheWindowLayoutForTheNextStart) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  // Size and panel state have to change before the save, since the save is what stores them.
  window_->resize(900, 650);
  window_->DockPanel(0)->close();
  SaveAsName = fs::path(dir_) / "layout.vlz";
  window_->SaveProjectAs();
  ASSERT_TRUE(fs::exists(SaveAsName));
  Screenshot(*window_);
  Restart();
  // The size is back before any project is open; the panels are checked after the saved project
  // has been loaded.
  EXPECT_EQ(window_->size(), QSize(900, 650));
  window_->OpenProject(SaveAsName);
  ASSERT_NE(Active(), nullptr);
  EXPECT_TRUE(window_->DockPanel(0)->isHidden());
  // Panel 1 was never closed. It shows that the stored state is kept per panel and that panel 0 is
  // not hidden merely by default.
  EXPECT_FALSE(window_->DockPanel(1)->isHidden());
}

TEST_F(ProjectFileCommandsTest, ClosingTheProjectClearsTheObjectBrowserSearch) {
  OpenNewProject();
  AddMainDiagramEntity("Customers");
  // The entity was added to the model directly, so the tree is bound again before the search is
  // typed.
  window_->BindBrowsers();
  QTest::keyClicks(window_->ObjectBrowser->eObjectBrowserFilter, "Cust");
  // The typed text is wrapped in wildcards, so "Cust" also matches in the middle of a name. This
  // confirms that a search is active before the project closes.
  ASSERT_EQ(window_->ObjectTree().SearchMask(), "*Cust*");
  BoxAnswer = "No";
  ASSERT_TRUE(window_->CloseProject());
  EXPECT_TRUE(window_->ObjectBrowser->eObjectBrowserFilter->text().isEmpty());
  OpenNewProject();
  // The empty field alone would not be enough: the tree keeps its own mask, and a leftover one
  // would filter the next project.
  EXPECT_EQ(window_->ObjectTree().SearchMask(), "");
  const auto& top = window_->ObjectTree().Model().TopNodes();
  ASSERT_FALSE(top.empty());
  // The first top node is a caption node, as in the tree without a search.
  EXPECT_TRUE(top.front()->IsCaptionNode());
}
