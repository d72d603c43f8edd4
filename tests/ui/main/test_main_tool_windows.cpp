// The tool windows inside the main window: filled when a project opens,
// following deletions and additions, the messages list's lines leading to
// their objects, the object browser's clicks, and the zoom commands.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QtTest/QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "diagram/dgSelection.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "ui/controls/frmDialog.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zMessagesPanel.h"
#include "ui/main/frmMessagesList.h"
#include "ui/main/frmPanAndZoom.h"
#include "ui/main/main.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zPackageBrowser.h"
#include "ui/main/zObjectCommands.h"
#include "ui/editors/frmEntity.h"
#include "ui/controls/zGrid.h"
#include "model/zIndex.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zFileUtils.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

class MainToolWindowsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    home_ = std::make_unique<ScopedEnv>("HOME", dir_ + "/home");
    dataHome_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", dir_ + "/home/.local/share");
    fs::create_directories(fs::path(dir_) / "home" / "Documents");
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    ProgramOptions() = TVELProgramOptions{};
    TVELRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string(kAppRegistryKey) + "\\Application", true));
    registry.WriteBool("firstrun", false);
    registry.CloseKey();
    OnModal([](QDialog& dialog) { dialog.reject(); });
    fixture_ = fs::path(dir_) / "fixture.vlz";
    fs::copy_file(SourceDir() + "/data/sample models/online-shop.vlz", fixture_, fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    window_.reset();
    ProgramOptions() = TVELProgramOptions{};
    AppContext().Options = TVELApplicationOptions{};
    AppContext().SetDataRootOverride("");
    dataHome_.reset();
    home_.reset();
    UiTest::TearDown();
  }
  TFormMain& Start() {
    window_ = std::make_unique<TFormMain>(std::vector<std::string>{fixture_.string()});
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return window_->StartedUp(); }));
    return *window_;
  }
  TVELProject& Project() { return *window_->Projects().ActiveProject; }
  TVELEntity* FirstEntity() {
    for (TVELNamedObject* object : Project().DataDictionary)
      if (auto* entity = dynamic_cast<TVELEntity*>(object); entity != nullptr && entity->Attributes.Count() > 0)
        return entity;
    return nullptr;
  }

  fs::path fixture_;
  std::unique_ptr<TFormMain> window_;
  std::unique_ptr<ScopedEnv> home_;
  std::unique_ptr<ScopedEnv> dataHome_;
};

}  // namespace

TEST_F(MainToolWindowsTest, OpeningAProjectFillsBothBrowsersCollapsed) {
  TFormMain& window = Start();
  ASSERT_NE(window.Projects().ActiveProject, nullptr);
  TVELObjectBrowserTree& tree = window.ObjectTree();
  ASSERT_NE(tree.Root(TVELObjectBrowserTree::rEntities), nullptr);
  EXPECT_GT(tree.Root(TVELObjectBrowserTree::rEntities)->ChildCount(), 0);
  for (const auto& root : tree.Model().TopNodes()) EXPECT_FALSE(tree.isExpanded(tree.Model().IndexOf(root.get())));
  EXPECT_EQ(window.PackageTree().Packages, Project().DataDictionary.Packages.get());

  // Each tool window is its panel's page; the panels keep their captions.
  const QWidget* pages[] = {window.MessagesList, window.ObjectBrowser, window.PackageBrowser, window.PanAndZoom};
  for (int i = 0; i < kDiagramDockIndex; ++i) {
    EXPECT_EQ(window.DockPanel(i)->widget(), pages[i]);
    EXPECT_EQ(FromQString(window.DockPanel(i)->windowTitle()), kDockPanels[i].Caption);
  }
  EXPECT_EQ(window.PanAndZoom->sizeHint(), QSize(317, 376));
  Screenshot(*window.ObjectBrowser, "_object-browser");
  Screenshot(*window.PackageBrowser, "_package-browser");
  Screenshot(*window.PanAndZoom, "_pan-and-zoom");

  // An engine message of the load lands in the panel: an entity without a
  // shape gets one when the project is read again.
  TVELEntity* added = Project().DataDictionary.AddObject<TVELEntity>(true);
  const std::string name = added->GetName();
  ASSERT_TRUE(Project().Save());
  window.OpenProject(fixture_);
  const std::vector<std::string> lines = window.MessagesPanel().Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(name), std::string::npos) << lines.back();
  EXPECT_TRUE(window.DockPanel(0)->isVisible());
  Screenshot(*window.MessagesList, "_messages-list");
}

TEST_F(MainToolWindowsTest, MessagesLeadToTheirObjectsUntilTheObjectGoes) {
  TFormMain& window = Start();
  TVELEntity* entity = FirstEntity();
  ASSERT_NE(entity, nullptr);
  TVELNamedObject* attribute = entity->Attributes.GetObject(0);
  TVELMessagesPanel& panel = window.MessagesPanel();
  panel.ClearAll();

  window.DockPanel(0)->hide();
  window.AddEngineMessage(nullptr, TVELMessageKind::Warning, "look here", attribute);
  EXPECT_TRUE(window.DockPanel(0)->isVisible());
  window.AddEngineMessage(nullptr, TVELMessageKind::Error, "and here", entity);
  EXPECT_EQ(panel.SelectedIndex(), 1);

  TVELDiagram* diagram = Project().GetActiveDiagram();
  ASSERT_NE(diagram, nullptr);
  diagram->Selection().Clear();
  panel.SetSelectedIndex(0);
  window.SelectMessageObject();
  EXPECT_EQ(window.ObjectTree().GetSelectedObject(), attribute);
  ASSERT_EQ(diagram->Selection().Count(), 1);
  EXPECT_EQ(diagram->Selection().Items()[0]->ModelObject, entity);

  // The deleted entity's node and its messages' objects go.
  Project().DataDictionary.DeleteObject(entity);
  EXPECT_EQ(window.ObjectTree().FindObjectNode(entity), nullptr);
  EXPECT_EQ(window.ObjectTree().FindObjectNode(attribute), nullptr);
  EXPECT_EQ(panel.Message(0).Object, nullptr);
  EXPECT_EQ(panel.Message(1).Object, nullptr);
  diagram->Selection().Clear();
  panel.SetSelectedIndex(1);
  window.SelectMessageObject();
  EXPECT_EQ(diagram->Selection().Count(), 0);

  // Added objects get a node, focused.
  TVELEntity* added = Project().DataDictionary.AddObject<TVELEntity>(true);
  EXPECT_EQ(window.ObjectTree().GetSelectedObject(), added);
}

TEST_F(MainToolWindowsTest, ClicksInTheBrowserSelectShapesAndActivateDiagrams) {
  TFormMain& window = Start();
  TVELObjectBrowserTree& tree = window.ObjectTree();
  TVELEntity* entity = FirstEntity();
  ASSERT_NE(entity, nullptr);
  TVELDiagram* main = Project().GetActiveDiagram();
  main->Selection().Clear();
  tree.SetSelectedObject(entity->Attributes.GetObject(0));
  window.ObjectBrowserClick();
  ASSERT_EQ(main->Selection().Count(), 1);
  EXPECT_EQ(main->Selection().Items()[0]->ModelObject, entity);

  // A folder caption selects nothing and clears nothing on its own; a
  // domain-like kind clears no selection either; an unshown object clears it.
  TVELEntity* unshown = Project().DataDictionary.AddObject<TVELEntity>(true);
  tree.SetSelectedObject(unshown);
  window.ObjectBrowserClick();
  EXPECT_EQ(main->Selection().Count(), 0);

  TVELDiagram* other = Project().Diagrams.AddDiagram();
  ASSERT_NE(tree.FindDiagramNode(other), nullptr);
  Project().Diagrams.SetActiveDiagram(main);
  const QModelIndex index = tree.Model().IndexOf(tree.FindDiagramNode(other));
  tree.setCurrentIndex(index);
  window.ObjectBrowserClick();
  EXPECT_EQ(Project().GetActiveDiagram(), other);

  // In active-diagram mode a change of the active diagram rebuilds the tree.
  tree.SetActiveDiagramOnly(true);
  EXPECT_EQ(tree.DoGetText(tree.Root(TVELObjectBrowserTree::rEntities)), "Entities (0)");
  Project().Diagrams.SetActiveDiagram(main);
  EXPECT_NE(tree.DoGetText(tree.Root(TVELObjectBrowserTree::rEntities)), "Entities (0)");
}

TEST_F(MainToolWindowsTest, ZoomCommandsWorkOnTheActiveDiagram) {
  TFormMain& window = Start();
  TVELDiagram* diagram = Project().GetActiveDiagram();
  ASSERT_NE(diagram, nullptr);
  diagram->SetZoom(195);
  window.ZoomIn();
  EXPECT_EQ(diagram->Zoom, 200);
  window.ZoomIn();
  EXPECT_EQ(diagram->Zoom, 200);
  diagram->SetZoom(15);
  window.ZoomOut();
  EXPECT_EQ(diagram->Zoom, 15);
  // The menu's item runs the same command.
  QAction* zoomTo100 = nullptr;
  for (QAction* action : window.findChildren<QAction*>())
    if (action->text() == "Zoom to 100%") zoomTo100 = action;
  ASSERT_NE(zoomTo100, nullptr);
  zoomTo100->trigger();
  EXPECT_EQ(diagram->Zoom, 100);
  window.FitToView();
  EXPECT_GE(diagram->Zoom, 10);
  EXPECT_LE(diagram->Zoom, 200);
  window.PanAndZoom->RefreshFromDiagram();
  EXPECT_EQ(window.PanAndZoom->tbZoom->value(), diagram->Zoom);

  window.CloseProject();
  window.ZoomIn();  // nothing to zoom: nothing happens
  EXPECT_EQ(window.ObjectTree().Model().TopNodes().size(), 0u);
  EXPECT_EQ(window.MessagesPanel().Count(), 0);
}

TEST_F(MainToolWindowsTest, TheMessagesPopupClearsByKindAndSavesTheLines) {
  TFormMain& window = Start();
  TVELMessagesPanel& panel = window.MessagesPanel();
  panel.ClearAll();
  window.AddEngineMessage(nullptr, TVELMessageKind::Error, "bad", nullptr);
  window.AddEngineMessage(nullptr, TVELMessageKind::Found, "a <BOLD>b</BOLD>", nullptr);
  window.AddEngineMessage(nullptr, TVELMessageKind::Hint, "mind", nullptr);
  TFormMain::PopupItem(window.PopupMessagesList, "Clear errors")->trigger();
  EXPECT_EQ(panel.Lines(), (std::vector<std::string>{"[Found]     : a <BOLD>b</BOLD>", "[Hint]     : mind"}));
  EXPECT_TRUE(TFormMain::PopupItem(window.PopupMessagesList, "View object")->isEnabled());

  const fs::path file = fs::path(dir_) / "messages.txt";
  QStringList filters;
  OnModal([&](QDialog& dialog) {
    auto* files = dynamic_cast<QFileDialog*>(&dialog);
    if (files == nullptr) {
      dialog.reject();
      return;
    }
    filters = files->nameFilters();
    files->setDirectory(QString::fromStdString(file.parent_path().string()));
    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(file.filename().string()));
    dialog.accept();
  });
  TFormMain::PopupItem(window.PopupMessagesList, "Save to file...")->trigger();
  EXPECT_EQ(filters, (QStringList{"Text file (*.txt)", "All files (*.*)"}));
  EXPECT_EQ(ReadFileBytes(file), "[Found]     : a <BOLD>b</BOLD>\r\n[Hint]     : mind\r\n");
}

TEST_F(MainToolWindowsTest, EditObjectOpensTheEntityEditorWhereItsObjectAsks) {
  TFormMain& window = Start();
  TVELEntity* entity = FirstEntity();
  ASSERT_NE(entity, nullptr);
  TVELIndex* index = entity->AddChild<TVELIndex>(true);
  const int attributes = entity->Attributes.Count();
  // A cancelled edit puts the entity back from its text, children included:
  // a child is looked up when its case runs, not before.
  struct Case {
    std::function<TVELNamedObject*()> find;
    int startPage;
    int flags;
    int page;
    const char* caption;
    bool attribute = false;
  };
  const Case cases[] = {
      {[index] { return index; }, -1, 0, TFormEntity::pgIndexes, "&Indexes"},
      {[entity] { return entity; }, 6, 0, TFormEntity::pgDescription, "&Description"},
      {[entity] { return entity; }, -1, 10, TFormEntity::pgAttributes, "Att&ributes"},
      {[entity] { return entity->Attributes.GetObject(1); }, -1, 0, TFormEntity::pgAttributes, "Att&ributes", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TVELNamedObject* const object = c.find();
    int page = -1;
    QString caption;
    TVELNamedObject* focused = nullptr;
    int count = 0;
    OnModal([&](QDialog& dialog) {
      auto& form = dynamic_cast<TFormEntity&>(dialog);
      page = form.PageControl->currentIndex();
      caption = form.PageControl->tabText(page);
      focused = form.AttributesGrid->GetFocusedObject();
      count = entity->Attributes.Count();
      dialog.reject();
    });
    EXPECT_FALSE(EditObject(object, c.startPage, c.flags));
    EXPECT_EQ(page, c.page);
    EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    if (c.flags == 10) {
      EXPECT_EQ(count, attributes + 1);
      EXPECT_NE(focused, nullptr);
    }
    if (c.attribute) EXPECT_EQ(focused, object);
  }
  EXPECT_EQ(entity->Attributes.Count(), attributes) << "Cancel took the added attribute back";

  // A double click in the browser opens the editor of the node's object; an
  // entity made in the window reaches the model and the browser.
  TVELEntity* made = nullptr;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    EXPECT_EQ(form.Controller().Entity(), entity);
    form.NewEntity();
    made = form.Controller().Entity();
    dialog.accept();
  });
  window.ObjectTree().SetSelectedObject(entity);
  window.ObjectTree().OnNodeDblClick();
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, entity);
  EXPECT_NE(window.ObjectTree().FindObjectNode(made), nullptr);
  EXPECT_FALSE(made->DiagramShapes.empty());
}

// A layout moves the shapes wherever it likes; Fit to view then shows every
// shape whole, whatever part of the diagram the view looked at before.
TEST_F(MainToolWindowsTest, FitToViewShowsEveryShapeAfterEachLayout) {
  TFormMain& window = Start();
  TVELDiagram* diagram = Project().GetActiveDiagram();
  ASSERT_NE(diagram, nullptr);
  ASSERT_GT(diagram->ControlCount(), 1);
  TDiagramView* view = window.CurrentDiagramView();
  ASSERT_NE(view, nullptr);
  struct TLayout {
    int32_t Dx, Dy;
    TPoint LookAt;  // where the view was scrolled to before Fit to view
  };
  for (const TLayout& layout : {TLayout{1500, 900, {0, 0}}, TLayout{-1400, -850, {100000, 100000}},
                                TLayout{600, 0, {0, 100000}}}) {
    SCOPED_TRACE(layout.Dx);
    diagram->SetZoom(300);
    for (TDGControl* shape : diagram->Controls()) shape->MoveByUnits(layout.Dx, layout.Dy);
    view->SetScrollPosition(layout.LookAt);
    window.FitToView();
    QCoreApplication::processEvents();
    const TPoint at = view->GetScrollPosition();
    const TSize client = view->GetClientSize();
    for (TDGControl* shape : diagram->Controls()) {
      EXPECT_GE(diagram->ToPixels(shape->Left) - at.X, 0);
      EXPECT_GE(diagram->ToPixels(shape->Top) - at.Y, 0);
      EXPECT_LE(diagram->ToPixels(shape->GetRight()) - at.X, client.Width);
      EXPECT_LE(diagram->ToPixels(shape->GetBottom()) - at.Y, client.Height);
    }
  }
  Screenshot(window);
}
