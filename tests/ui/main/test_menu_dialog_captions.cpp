// Every dialog a user opens from the main window's menus shows each label,
// check box, button and column header whole, at the default font and with
// the text a quarter larger, as a desktop scaled to 125 % gives it.
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <set>
#include <string>
#include <vector>

#include "zMainWindowFixture.h"

namespace {

class MenuDialogCaptionsTest : public MainWindowFixture {
protected:
  // The menu items under the menu, with their paths, depth first.
  static void CollectItems(QMenu* menu, const std::string& path, std::vector<std::pair<std::string, QAction*>>& items) {
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || action->text().isEmpty()) continue;
      const std::string name = path + "/" + FromQString(action->text());
      if (action->menu() != nullptr)
        CollectItems(action->menu(), name, items);
      else
        items.emplace_back(name, action);
    }
  }
  // Items that end the session or leave the program's windows.
  static bool Skipped(const std::string& path) {
    for (const char* word : {"E&xit", "Exit", "&Close", "Close", "Reopen", "&Help", "Help/"})
      if (path.find(word) != std::string::npos) return true;
    return false;
  }
  // Triggers every enabled menu item of a project with one selected entity;
  // each modal dialog met is measured on every page, pictured and cancelled.
  void MeasureEveryMenuDialog(const std::string& suffix, std::set<std::string>& measured) {
    // The layout window's one-time note would take the activation from it.
    TVELRegistry registry;
    registry.OpenKey(std::string(kAppRegistryKey) + "\\Autolayout", true);
    registry.WriteBool("previewinfoshown", true);
    registry.CloseKey();
    OpenNewProject();
    AddMainDiagramEntity("Customer", 10);
    AddMainDiagramEntity("Orders", 300);
    std::vector<std::pair<std::string, QAction*>> items;
    for (QAction* top : window_->menuBar()->actions())
      if (top->menu() != nullptr) CollectItems(top->menu(), FromQString(top->text()), items);
    std::string current;
    Extra = [&](QDialog& dialog) {
      // Only the first window an item opens; what it opens in turn is cancelled.
      const std::string name = current + " [" + dialog.metaObject()->className() + "]";
      if (measured.insert(name).second) {
        SCOPED_TRACE(name);
        const QList<QTabWidget*> tabs = dialog.findChildren<QTabWidget*>();
        ExpectCaptionsFit(dialog);
        for (QTabWidget* pages : tabs) {
          if (!pages->isVisibleTo(&dialog)) continue;
          for (int page = 0; page < pages->count(); ++page) {
            if (!pages->isTabVisible(page) || !pages->isTabEnabled(page)) continue;
            pages->setCurrentIndex(page);
            SCOPED_TRACE(FromQString(pages->tabText(page)));
            ExpectCaptionsFit(dialog);
          }
        }
        Screenshot(dialog, "_" + std::to_string(measured.size()) + suffix);
      }
      dialog.reject();
      return true;
    };
    for (const auto& [path, action] : items) {
      if (Skipped(path) || Active() == nullptr) continue;
      window_->RefreshUserInterface();
      if (!action->isEnabled()) continue;
      current = path;
      SCOPED_TRACE(path);
      action->trigger();
      QCoreApplication::processEvents();
    }
    Extra = nullptr;
  }
};

TEST_F(MenuDialogCaptionsTest, EveryMenuDialogShowsItsCaptionsWholeAtTheDefaultFontAnd125Percent) {
  std::set<std::string> measured;
  MeasureEveryMenuDialog("", measured);
  const std::size_t atDefault = measured.size();
  EXPECT_GT(atDefault, 20u);
  if (Active() != nullptr) Active()->Close();
  std::set<std::string> larger;
  {
    const TLargerFontsScope scope;
    MeasureEveryMenuDialog("_125", larger);
  }
  EXPECT_EQ(larger, measured);
}

}  // namespace
