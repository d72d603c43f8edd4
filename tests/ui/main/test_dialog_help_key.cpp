// F1 in a dialog opens the page its Help button opens: every dialog a user
// opens from the main window's menus, pressed in the widget that has the
// focus (or the dialog itself), and in a dialog that shows no Help button it
// opens nothing.
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <set>
#include <typeinfo>
#include <string>
#include <vector>

#include "ui/controls/frmSimple.h"
#include "ui/controls/zUIApplication.h"
#include "zMainWindowFixture.h"

namespace {

class DialogHelpKeyTest : public MainWindowFixture {
protected:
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
  static bool Skipped(const std::string& path) {
    for (const char* word : {"E&xit", "Exit", "&Close", "Close", "Reopen", "&Help", "Help/"})
      if (path.find(word) != std::string::npos) return true;
    return false;
  }
  void TearDown() override {
    AppContext().HelpHook = nullptr;
    MainWindowFixture::TearDown();
  }
};

TEST_F(DialogHelpKeyTest, F1InEveryMenuDialogOpensThePageItsHelpButtonOpens) {
  TVELRegistry registry;
  registry.OpenKey(std::string(kAppRegistryKey) + "\\Autolayout", true);
  registry.WriteBool("previewinfoshown", true);
  registry.CloseKey();
  OpenNewProject();
  AddMainDiagramEntity("Customer", 10);
  AddMainDiagramEntity("Orders", 300);
  std::vector<std::string> topics;
  AppContext().HelpHook = [&topics](std::string_view topic) { topics.emplace_back(topic); };

  std::vector<std::pair<std::string, QAction*>> items;
  for (QAction* top : window_->menuBar()->actions())
    if (top->menu() != nullptr) CollectItems(top->menu(), FromQString(top->text()), items);
  std::string current;
  std::set<std::string> seen;
  std::set<std::string> withHelp;
  // Dialogs whose Help button shows and opens nothing: F1 does the same.
  std::set<std::string> silentHelp;
  Extra = [&](QDialog& dialog) {
    // The dialog's own class (most have no meta-object of their own).
    const std::string name = typeid(dialog).name();
    if (!seen.insert(name).second) {
      dialog.reject();
      return true;
    }
    SCOPED_TRACE(current + " [" + name + "]");
    auto* help = dialog.findChild<QPushButton*>(QStringLiteral("bHelp"));
    const bool shown = help != nullptr && help->isVisibleTo(&dialog) && help->isEnabled();
    topics.clear();
    if (shown) {
      withHelp.insert(name);
      help->click();
      EXPECT_LE(topics.size(), 1u) << "the Help button opens one page at most";
      if (topics.empty()) silentHelp.insert(current);
    }
    const std::vector<std::string> byButton = topics;
    topics.clear();
    // As the user has it: the dialog is the active window.
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, Qt::Key_F1);
    EXPECT_EQ(topics, byButton) << "F1 in " << target->metaObject()->className();
    // The dialog itself too, where no child holds the focus.
    topics.clear();
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(topics, byButton);
    dialog.reject();
    return true;
  };
  for (const auto& [path, action] : items) {
    if (Skipped(path) || Active() == nullptr) continue;
    window_->RefreshUserInterface();
    if (!action->isEnabled()) continue;
    current = path;
    action->trigger();
    QCoreApplication::processEvents();
  }
  Extra = nullptr;
  EXPECT_GT(seen.size(), 20u);
  EXPECT_GT(withHelp.size(), 10u);
  for (const std::string& path : silentHelp) std::printf("Help button without a page: %s\n", path.c_str());
}

// A dialog without a Help button lets F1 go on to its widgets, and F1 with
// a modifier is not the help key.
TEST_F(DialogHelpKeyTest, NoHelpButtonOrAnotherKeyOpensNothing) {
  std::vector<std::string> topics;
  AppContext().HelpHook = [&topics](std::string_view topic) { topics.emplace_back(topic); };
  TFormSimple form(nullptr, "FormHelpKeyTest");
  QObject::connect(form.bHelp, &QPushButton::clicked, &form, [] { ShowHelpTopic("Systemoptions"); });
  auto* edit = new QLineEdit(form.Panel1);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  edit->setFocus();
  form.bHelp->hide();
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_TRUE(topics.empty());
  form.bHelp->show();
  QTest::keyClick(edit, Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_TRUE(topics.empty());
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(topics, std::vector<std::string>{"Systemoptions"});
  form.reject();
}

}  // namespace
