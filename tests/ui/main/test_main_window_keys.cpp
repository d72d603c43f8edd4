// The main window as a desktop user meets it: the standard keys reach their
// commands from the diagram, Enter opens the selected object's editor and the
// arrows move it, the menus show the keys, and the tool bars show icons with
// their captions as tooltips, every drawing tool in sight at 1280 pixels.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest/QTest>

#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "ui/controls/zDiagramView.h"
#include "zMainWindowFixture.h"

namespace {

class MainWindowKeysTest : public MainWindowFixture {
protected:
  // A new project with two entities on its main diagram, the first selected,
  // and the diagram holding the keys.
  void OpenProjectWithSelection() {
    OpenNewProject();
    first_ = AddMainDiagramEntity("Customer", 10);
    AddMainDiagramEntity("Orders", 300);
    TVELDiagram* diagram = Active()->Diagrams.GetMainDiagram();
    diagram->Selection().Add(Shape());
    window_->RefreshUserInterface();
    FocusTheDiagram();
    ASSERT_TRUE(View()->hasFocus());
  }
  // A box or dialog the last key opened has closed: the window and its
  // diagram take the keys again.
  void FocusTheDiagram() {
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    View()->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([this] { return View()->hasFocus(); }));
  }
  TDiagramView* View() const { return window_->CurrentDiagramView(); }
  TDGControl* Shape() const { return dynamic_cast<TDGControl*>(first_->DiagramShapes.front()); }
  TVELEntity* first_ = nullptr;
};

TEST_F(MainWindowKeysTest, EachStandardKeyReachesItsCommandFromTheDiagram) {
  OpenProjectWithSelection();
  struct Case {
    const char* Path;
    QKeySequence::StandardKey Key;
  };
  // In an order that leaves each command something to act on: Undo after
  // the arrow moved the entity, Paste after Copy.
  const Case cases[] = {
      {"&Edit/Select &all", QKeySequence::SelectAll}, {"&Edit/&Copy", QKeySequence::Copy},
      {"&Edit/&Paste", QKeySequence::Paste},          {"&View/Zoom in", QKeySequence::ZoomIn},
      {"&View/Zoom out", QKeySequence::ZoomOut},      {"&Edit/&Delete", QKeySequence::Delete},
      {"&Edit/Cu&t", QKeySequence::Cut},              {"&Edit/S&earch", QKeySequence::Find},
      {"&File/&Save project", QKeySequence::Save},
  };
  QTest::keyClick(View(), Qt::Key_Right);
  window_->RefreshUserInterface();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    QAction* item = window_->MenuItem(c.Path);
    ASSERT_NE(item, nullptr);
    for (const QKeySequence& key : QKeySequence::keyBindings(c.Key)) EXPECT_TRUE(item->shortcuts().contains(key));
    window_->RefreshUserInterface();
    FocusTheDiagram();
    QSignalSpy triggered(item, &QAction::triggered);
    QTest::keySequence(View(), QKeySequence(c.Key));
    EXPECT_EQ(triggered.count(), 1);
  }
  // Undo last: the arrow's move and the steps the keys made are undone.
  // Its caption names the step: the Edit menu's first item.
  QAction* undo = window_->MenuItem("&Edit")->menu()->actions().first();
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
  window_->RefreshUserInterface();
  FocusTheDiagram();
  QSignalSpy undone(undo, &QAction::triggered);
  QTest::keySequence(View(), QKeySequence(QKeySequence::Undo));
  EXPECT_EQ(undone.count(), 1);
  // The keys that open a file dialog, end the project or the program are
  // only bound here.
  for (auto [path, key] : {std::pair{"&File/&New project...", QKeySequence::New},
                           {"&File/Save project &as...", QKeySequence::SaveAs},
                           {"&File/&Print...", QKeySequence::Print}, {"&File/&Open project...", QKeySequence::Open},
                           {"&File/&Close project", QKeySequence::Close}, {"&File/E&xit", QKeySequence::Quit},
                           {"&Help/Help index...", QKeySequence::HelpContents}})
    EXPECT_EQ(window_->MenuItem(path)->shortcuts(), QKeySequence::keyBindings(key)) << path;
}

TEST_F(MainWindowKeysTest, EnterOpensTheSelectedObjectsEditorAndArrowsMoveIt) {
  OpenProjectWithSelection();
  TDGControl* shape = Shape();
  const int left = shape->Left;
  QTest::keyClick(View(), Qt::Key_Right);
  QTest::keyClick(View(), Qt::Key_Down);
  EXPECT_EQ(shape->Left, left + 1);

  std::string opened;
  Extra = [&](QDialog& dialog) {
    opened = FromQString(dialog.windowTitle());
    dialog.reject();
    return true;
  };
  QTest::keyClick(View(), Qt::Key_Return);
  EXPECT_EQ(opened, "Edit entity : Customer");
}

TEST_F(MainWindowKeysTest, ToolBarsShowIconsWithTheirCaptionsAsTooltipsAndEveryDrawingToolFits) {
  // The panels are arranged for the window the project opens in.
  window_->resize(1280, 800);
  OpenProjectWithSelection();
  for (QToolBar* bar : window_->ToolBars) {
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly) << bar->objectName().toStdString();
    for (QAction* action : bar->actions()) {
      if (action->isSeparator() || action->objectName().isEmpty() || qobject_cast<QWidgetAction*>(action)) continue;
      EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
      EXPECT_FALSE(action->toolTip().isEmpty()) << action->objectName().toStdString();
    }
  }
  const QToolBar* drawing = window_->findChild<QToolBar*>(QStringLiteral("ToolBarDrawingTools"));
  ASSERT_NE(drawing, nullptr);
  for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    window_->resize(size);
    QTest::qWait(50);
    QCoreApplication::processEvents();
    for (QAction* action : drawing->actions()) {
      const auto* button = qobject_cast<QToolButton*>(drawing->widgetForAction(action));
      ASSERT_NE(button, nullptr) << action->objectName().toStdString();
      EXPECT_TRUE(button->isVisible()) << action->objectName().toStdString();
      EXPECT_TRUE(drawing->rect().contains(button->geometry())) << action->objectName().toStdString();
    }
    const auto* overflow = drawing->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    EXPECT_TRUE(overflow == nullptr || !overflow->isVisible());
    Screenshot(*window_, std::to_string(size.width()) + "x" + std::to_string(size.height()));
  }
  // The menus show the keys.
  EXPECT_NE(window_->MenuItem("&File/&Save project")->shortcut(), QKeySequence());
}

TEST(MainWindowSize, TheFirstSizeIsAShareOfTheScreenWithinItsBounds) {
  struct Case {
    QSize Screen;
    QSize Expected;
  };
  const Case cases[] = {
      {{2560, 1400}, {2048, 1120}},
      {{1920, 1050}, {1536, 840}},
      {{1280, 770}, {1024, 700}},
      {{1024, 600}, {1000, 600}},
      {{800, 560}, {800, 560}},
  };
  for (const Case& c : cases) EXPECT_EQ(InitialMainWindowSize(c.Screen), c.Expected) << c.Screen.width();
}

}  // namespace

namespace {

// The first project opens with the diagram window taking most of the
// window, at a laptop's size and at a large screen's; a window made larger
// or smaller gives the change to the diagram, the browsers and the messages
// keep their size.
TEST_F(MainWindowKeysTest, TheDiagramTakesMostOfTheWindowAndEveryResize) {
  QDockWidget* diagram = window_->DockPanel(kDiagramDockIndex);
  QDockWidget* browser = window_->DockPanel(1);
  QDockWidget* messages = window_->DockPanel(0);
  const auto settle = [] {
    QTest::qWait(20);
    QCoreApplication::processEvents();
  };
  const auto expectDiagramTakesMost = [&](const QSize& size) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    ASSERT_EQ(window_->size(), size);
    ASSERT_TRUE(diagram->isVisible());
    EXPECT_GE(diagram->width(), size.width() * 7 / 10);
    EXPECT_LE(browser->width(), size.width() * 3 / 10);
    EXPECT_GE(diagram->height(), messages->height() * 3);
  };
  window_->resize(1280, 800);
  settle();
  OpenNewProject();
  settle();
  expectDiagramTakesMost({1280, 800});
  const int browserWidth = browser->width();
  const int messagesHeight = messages->height();
  for (const QSize size : {QSize(1920, 1080), QSize(1280, 800), QSize(1600, 900)}) {
    window_->resize(size);
    settle();
    expectDiagramTakesMost(size);
    EXPECT_EQ(browser->width(), browserWidth);
    // Within a title bar: a smaller window takes its rounding from the panels' row.
    EXPECT_NEAR(messages->height(), messagesHeight, messages->height() - messages->widget()->height());
  }
}

}  // namespace
