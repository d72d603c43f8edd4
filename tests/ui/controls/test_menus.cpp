#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <filesystem>

#include "ui/controls/zMenuUtils.h"
#include "utils/zAppContext.h"
#include "utils/zRegistry.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

class MenusTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    reopen_ = std::make_unique<QMenu>(QStringLiteral("&Reopen"));
    reopen_->addAction(QStringLiteral("Clear list"));
    reopen_->addSeparator();
  }
  std::string ListKey() const { return std::string(kAppRegistryKey) + "\\MRU"; }
  static std::vector<std::string> Files(const TVELMRU& mru) {
    std::vector<std::string> names;
    for (TVELMRUFile* item : mru.Items()) names.push_back(item->FileName().string());
    return names;
  }
  std::string StoredEntry(int i) const {
    return ReadRegistryString(ListKey() + "\\MRU\\Menu" + std::to_string(i), "FileName", "-");
  }
  std::unique_ptr<QMenu> reopen_;
};

}  // namespace

TEST_F(MenusTest, RecentFilesKeepTheEightNewestAndMoveAReopenedOneFirst) {
  TVELMRU mru(reopen_.get(), ListKey());
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I"}) mru.AddFile(name);
  EXPECT_EQ(Files(mru), (std::vector<std::string>{"I", "H", "G", "F", "E", "D", "C", "B"}));
  EXPECT_EQ(reopen_->actions().size(), 2 + 8);  // after the menu's own items
  mru.AddFile("C");
  EXPECT_EQ(Files(mru), (std::vector<std::string>{"C", "I", "H", "G", "F", "E", "D", "B"}));
  mru.AddFile("c");  // another letter case is another file
  EXPECT_EQ(Files(mru), (std::vector<std::string>{"c", "C", "I", "H", "G", "F", "E", "D"}));
  EXPECT_EQ(mru.GetFirstItem()->FileName(), "c");
}

TEST_F(MenusTest, StoredListSkipsBlanksAndSavesOverTheOldEntries) {
  WriteRegistryString(ListKey() + "\\MRU\\Menu0", "FileName", "/models/a.vlz");
  WriteRegistryString(ListKey() + "\\MRU\\Menu1", "FileName", "  ");
  WriteRegistryString(ListKey() + "\\MRU\\Menu2", "FileName", "/models/b.vlz");
  {
    TVELMRU mru(reopen_.get(), ListKey());
    EXPECT_EQ(Files(mru), (std::vector<std::string>{"/models/a.vlz", "/models/b.vlz"}));
    EXPECT_EQ(mru.LastFile, "/models/a.vlz");
  }
  EXPECT_EQ(StoredEntry(0), "/models/a.vlz");
  EXPECT_EQ(StoredEntry(1), "/models/b.vlz");
  EXPECT_EQ(StoredEntry(2), "/models/b.vlz");  // past the list: left as it was
  EXPECT_EQ(StoredEntry(3), "-");
}

// Each file added is in the stored list at once, while the list still
// lives: a program that ends without closing keeps what it opened.
TEST_F(MenusTest, AnAddedFileIsStoredAtOnce) {
  TVELMRU mru(reopen_.get(), ListKey());
  mru.AddFile("/models/a.vlz");
  EXPECT_EQ(StoredEntry(0), "/models/a.vlz");
  mru.AddFile("/models/b.vlz");
  mru.AddFile("/models/a.vlz");
  EXPECT_EQ(StoredEntry(0), "/models/a.vlz");
  EXPECT_EQ(StoredEntry(1), "/models/b.vlz");
  EXPECT_EQ(StoredEntry(2), "-");
}

TEST_F(MenusTest, ClickOpensTheExactFileOrReportsAMissingOne) {
  const fs::path existing = dir_ + "/R&D model.vlz";
  WriteBytes(existing, "x");
  TVELMRU mru(reopen_.get(), ListKey());
  std::vector<fs::path> opened;
  mru.OnOpenFile = [&](TVELMRU& sender, const fs::path& fileName) {
    EXPECT_EQ(&sender, &mru);
    opened.push_back(fileName);
  };
  mru.AddFile("/tmp/gone.vlz");
  mru.GetFirstItem()->trigger();
  EXPECT_EQ(prompter_.Log, (TStringList{"Error: Cannot find file \"/tmp/gone.vlz\"."}));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(Files(mru).size(), 1u);

  mru.AddFile(existing);
  EXPECT_EQ(mru.GetFirstItem()->text(), QString::fromStdString(dir_) + "/R&&D model.vlz");
  mru.GetFirstItem()->trigger();
  EXPECT_EQ(opened, (std::vector<fs::path>{existing}));
}

TEST_F(MenusTest, CopiedMenuIsReplacedNotDoubledAndRunsTheSourceHandler) {
  QMenu diagram(QStringLiteral("&Diagram"));
  QMenu popup;
  popup.setObjectName(QStringLiteral("pmDiagram"));
  int zoomed = 0;
  QAction* zoom = diagram.addAction(QStringLiteral("&Zoom in"));
  zoom->setObjectName(QStringLiteral("miZoomIn"));
  zoom->setShortcut(QKeySequence(QStringLiteral("Ctrl++")));
  QObject::connect(zoom, &QAction::triggered, [&] { ++zoomed; });
  QMenu* align = diagram.addMenu(QStringLiteral("&Align"));
  align->menuAction()->setObjectName(QStringLiteral("miAlign"));
  QAction* left = align->addAction(QStringLiteral("&Left"));
  left->setObjectName(QStringLiteral("miAlignLeft"));
  left->setEnabled(false);

  CopyMenuItems(&diagram, &popup);
  CopyMenuItems(&diagram, &popup);
  ASSERT_EQ(popup.actions().size(), 2);
  QAction* copy = popup.actions()[0];
  EXPECT_EQ(copy->objectName(), "miZoomIn_copy_pmDiagram");
  EXPECT_EQ(copy->shortcut(), zoom->shortcut());
  copy->trigger();
  EXPECT_EQ(zoomed, 1);
  QMenu* alignCopy = popup.actions()[1]->menu();
  ASSERT_NE(alignCopy, nullptr);
  ASSERT_EQ(alignCopy->actions().size(), 1);
  EXPECT_EQ(alignCopy->actions()[0]->objectName(), "miAlignLeft_copy_miAlign_copy_pmDiagram");
  EXPECT_FALSE(alignCopy->actions()[0]->isEnabled());
}

TEST_F(MenusTest, SwitchingWholeMenusLeavesTheTopLevelUsable) {
  QMenuBar bar;
  QMenu* file = bar.addMenu(QStringLiteral("&File"));
  QAction* open = file->addAction(QStringLiteral("&Open"));
  QMenu* exportMenu = file->addMenu(QStringLiteral("&Export"));
  QAction* png = exportMenu->addAction(QStringLiteral("PNG"));
  QMenu* view = bar.addMenu(QStringLiteral("&View"));
  QAction* grid = view->addAction(QStringLiteral("&Grid"));
  grid->setCheckable(true);

  SetMainMenuEnabled(&bar, false);
  EXPECT_TRUE(file->menuAction()->isEnabled());
  for (QAction* action : {open, exportMenu->menuAction(), png, grid}) EXPECT_FALSE(action->isEnabled());
  SetMainMenuEnabled(&bar, true);
  EXPECT_TRUE(png->isEnabled());

  SetMenuItemsChecked(view, true);
  EXPECT_TRUE(grid->isChecked());

  QToolBar tools;
  QAction* save = tools.addAction(QStringLiteral("Save"));
  SetToolBarControlsEnabled(&tools, false);
  EXPECT_FALSE(save->isEnabled());

  FreeMenuSubItems(file);
  EXPECT_TRUE(file->actions().isEmpty());
}
