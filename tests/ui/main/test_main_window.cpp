// The program's windows on the offscreen platform: the splash, the main
// window's first start with the sample, a project from the command line, the
// layout kept between starts, and commands that fail without ending the program.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "project/zProject.h"
#include "ui/controls/frmDialog.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zMenuUtils.h"
#include "ui/main/frmSplash.h"
#include "ui/main/main.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

class MainWindowTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    home_ = std::make_unique<ScopedEnv>("HOME", dir_ + "/home");
    dataHome_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", dir_ + "/home/.local/share");
    fs::create_directories(fs::path(dir_) / "home" / "Documents");
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    ProgramOptions() = TVELProgramOptions{};
    OnModal([this](QDialog& dialog) {
      if (auto* box = dynamic_cast<TFormDialog*>(&dialog)) Boxes.push_back(FromQString(box->Memo->toPlainText()));
      dialog.reject();
    });
  }
  void TearDown() override {
    window_.reset();
    ProgramOptions() = TVELProgramOptions{};
    AppContext().Options = TVELApplicationOptions{};
    AppContext().Relationships = TVELRelationshipSettings{};
    AppContext().SetDataRootOverride("");
    dataHome_.reset();
    home_.reset();
    UiTest::TearDown();
  }

  // A start of the program with the arguments, up to the end of its start-up.
  TFormMain& Start(const std::vector<std::string>& arguments = {}) {
    window_ = std::make_unique<TFormMain>(arguments);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return window_->StartedUp(); }));
    return *window_;
  }
  // Closes the window as the user does; true when it closed.
  bool Close() {
    const bool closed = window_->close();
    if (closed) window_.reset();
    return closed;
  }
  void NotFirstRun() {
    TVELRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string(kAppRegistryKey) + "\\Application", true));
    registry.WriteBool("firstrun", false);
    registry.CloseKey();
  }
  fs::path Fixture() {
    const fs::path file = fs::path(dir_) / "fixture.vlz";
    fs::copy_file(SourceDir() + "/data/sample models/online-shop.vlz", file, fs::copy_options::overwrite_existing);
    return file;
  }
  static void ExpectMainDiagramShown(TFormMain& window) {
    TVELProject* project = window.Projects().ActiveProject;
    ASSERT_NE(project, nullptr);
    ASSERT_NE(window.CurrentDiagramView(), nullptr);
    EXPECT_EQ(window.CurrentDiagramView()->Panel(), project->Diagrams.GetMainDiagram());
    EXPECT_TRUE(window.DockPanel(kDiagramDockIndex)->isVisible());
    EXPECT_EQ(FromQString(window.bDiagram->text()), "Main Diagram");
  }

  std::vector<std::string> Boxes;
  std::unique_ptr<TFormMain> window_;
  std::unique_ptr<ScopedEnv> home_;
  std::unique_ptr<ScopedEnv> dataHome_;
};

}  // namespace

TEST_F(MainWindowTest, TheSplashShowsTheVersionUntilItsTimerCloses) {
  TFormSplash splash;
  EXPECT_EQ(FromQString(splash.lVersion->text()), "Version 10.0.2");
  EXPECT_EQ(splash.Timer->interval(), 5000);
  EXPECT_TRUE(splash.Timer->isActive());
  EXPECT_EQ(splash.size(), QSize(402, 272));
  EXPECT_EQ(splash.lVersion->palette().color(QPalette::WindowText), QColor(0x20, 0x42, 0x88));
  ShowActive(splash);
  Screenshot(splash);
}

TEST_F(MainWindowTest, TheFirstStartOpensTheSampleAndTheNextStartNothing) {
  TFormMain& first = Start();
  ExpectMainDiagramShown(first);
  EXPECT_EQ(first.Projects().ActiveProject->FileName().filename(), "online-shop.vlz");
  EXPECT_EQ(first.Projects().ActiveProject->Diagrams.GetMainDiagram()->ControlCount(), 5);
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  // The local repository is made on the way.
  EXPECT_EQ(first.RepositorySettings().GetValue("DBID"), "builtinrepository");
  Screenshot(first);
  ASSERT_TRUE(Close());
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  EXPECT_EQ(ReadRegistryString(std::string(kAppRegistryKey) + "\\Application", "firstrun", ""), "0");
  EXPECT_EQ(ReadRegistryString(std::string(kAppRegistryKey) + "\\Application", "appversionnumber", ""), "V10.0.2");
  const std::string installDir = ReadRegistryString(std::string(kAppRegistryKey) + "\\Application", "installdir", "");
  ASSERT_FALSE(installDir.empty());
  EXPECT_EQ(installDir.back(), '/');
  EXPECT_EQ(ReadRegistryString(std::string(kAppRegistryKey) + "\\Options", "lastdirectory", "").find("sample models"),
            SourceDir().size() + std::string("/data/").size());

  TFormMain& second = Start();
  EXPECT_EQ(second.Projects().ActiveProject, nullptr);
  EXPECT_FALSE(second.DockPanel(kDiagramDockIndex)->isVisible());
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(MainWindowTest, AProjectFromTheCommandLineKeepsItsLayoutBetweenStarts) {
  NotFirstRun();
  const fs::path fixture = Fixture();
  TFormMain& first = Start({fixture.string()});
  ExpectMainDiagramShown(first);
  first.DockPanel(1)->hide();
  ASSERT_TRUE(Close());
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  EXPECT_FALSE(ReadRegistryString(std::string(kAppRegistryKey) + "\\Docking", "State", "").empty());

  TFormMain& second = Start({"\"" + fixture.string() + "\""});
  ExpectMainDiagramShown(second);
  EXPECT_FALSE(second.DockPanel(1)->isVisible());
  EXPECT_TRUE(second.DockPanel(0)->isVisible());
  Screenshot(second);
}

TEST_F(MainWindowTest, CommandLineFaultsShowTheirMessageAndTheProgramStays) {
  NotFirstRun();
  const fs::path fixture = Fixture();
  const struct {
    std::vector<std::string> Arguments;
    const char* Message;
  } cases[] = {
      {{fixture.string(), "-foo"}, "Command line option \"-generate\" is required."},
      {{dir_ + "/missing.vlz", "-foo"}, "Command line options used and no valid file was given."},
  };
  for (const auto& c : cases) {
    Boxes.clear();
    TFormMain& window = Start(c.Arguments);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], c.Message);
    EXPECT_EQ(window.Projects().ActiveProject, nullptr);
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(Close());
  }
}

TEST_F(MainWindowTest, AFailingCommandReachesTheMessageBoxAndTheProgramGoesOn) {
  NotFirstRun();
  const fs::path broken = fs::path(dir_) / "broken.vlz";
  WriteBytes(broken, "this is no project");
  TFormMain& window = Start();
  window.RecentFiles().AddFile(broken);
  window.RecentFiles().GetFirstItem()->trigger();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(window.Projects().ActiveProject, nullptr);
  EXPECT_FALSE(window.IsOpening);
  // The window still works: a good project opens afterwards.
  window.OpenProject(Fixture());
  ExpectMainDiagramShown(window);
}

TEST_F(MainWindowTest, WithoutDefinitionsTheStartUpEndsTheProgramAndWritesNothing) {
  const std::string root = dir_ + "/program/";
  fs::create_directories(root);
  AppContext().SetDataRootOverride(root);
  TFormMain& window = Start();
  EXPECT_TRUE(window.Terminated());
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0],
            "Unable to find the required subdirectories. This executable must be placed in Varlo's application "
            "directory.");
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadRegistryString(std::string(kAppRegistryKey) + "\\Application", "firstrun", "(none)"), "(none)");
}

TEST_F(MainWindowTest, OptionsReachTheOpenDiagrams) {
  NotFirstRun();
  TFormMain& window = Start({Fixture().string()});
  AppContext().Options.GridSize = 20;
  AppContext().Options.DisplayGrid = true;
  AppContext().Options.SnapToGrid = false;
  window.ApplyOptionsToDiagrams();
  TVELDiagram* main = window.Projects().ActiveProject->Diagrams.GetMainDiagram();
  EXPECT_TRUE(main->ShowGrid);
  EXPECT_FALSE(main->SnapToGrid);
  EXPECT_TRUE(window.mnuAlignToGrid->isEnabled());
}

TEST_F(MainWindowTest, PickColorKeepsTheCustomColoursOfAnAcceptedDialogOnly) {
  OnModal([](QDialog& dialog) {
    auto& colors = dynamic_cast<QColorDialog&>(dialog);
    QColorDialog::setCustomColor(0, QColor(0x12, 0x34, 0x56));
    colors.setCurrentColor(QColor(0x20, 0x42, 0x88));
    dialog.accept();
  });
  EXPECT_EQ(PickColor(0), ParseHexColor("204288"));
  const std::string key = std::string(kAppRegistryKey) + "\\CustomColors";
  EXPECT_EQ(ReadRegistryString(key, "ColorA", ""), "123456");
  EXPECT_EQ(ReadRegistryString(key, "ColorP", ""), "000000");

  OnModal([](QDialog& dialog) {
    QColorDialog::setCustomColor(0, QColor(0x65, 0x43, 0x21));
    dialog.reject();
  });
  EXPECT_EQ(PickColor(77), 77);
  EXPECT_EQ(ReadRegistryString(key, "ColorA", ""), "123456");
}
