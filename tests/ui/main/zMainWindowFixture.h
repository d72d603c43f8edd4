#pragma once
// A started main window whose dialogs and boxes answer as the test says,
// with the texts of every box met kept in order.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/zEntity.h"
#include "project/zProject.h"
#include "ui/controls/frmDialog.h"
#include "ui/dialogs/frmSelectTarget.h"
#include "ui/main/main.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

class MainWindowFixture : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    home_ = std::make_unique<ScopedEnv>("HOME", dir_ + "/home");
    dataHome_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", dir_ + "/home/.local/share");
    std::filesystem::create_directories(std::filesystem::path(dir_) / "home" / "Documents");
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    ProgramOptions() = TVELProgramOptions{};
    TVELRegistry registry;
    registry.OpenKey(std::string(kAppRegistryKey) + "\\Application", true);
    registry.WriteBool("firstrun", false);
    registry.CloseKey();
    OnModal([this](QDialog& dialog) { Answer(dialog); });
    window_ = std::make_unique<TFormMain>(std::vector<std::string>{});
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return window_->StartedUp(); }));
    Seen.clear();
  }
  void TearDown() override {
    if (window_ && window_->Projects().ActiveProject) window_->Projects().ActiveProject->Close();
    window_.reset();
    ProgramOptions() = TVELProgramOptions{};
    AppContext().SetDataRootOverride("");
    dataHome_.reset();
    home_.reset();
    UiTest::TearDown();
  }

  // Each dialog as the test's answers say; the boxes' texts and the dialogs
  // met are kept in order.
  void Answer(QDialog& dialog) {
    if (Extra && Extra(dialog)) return;
    if (auto* select = dynamic_cast<TFormSelectTarget*>(&dialog)) {
      Seen.push_back("Target: " + FromQString(select->windowTitle()));
      if (TargetName.empty()) return select->done(mrCancel);
      const auto found = select->lbTargets->findItems(ToQString(TargetName), Qt::MatchExactly);
      if (!found.isEmpty()) select->lbTargets->setCurrentItem(found.front());
      select->rbSpecificTarget->click();
      return select->done(mrOK);
    }
    if (auto* files = dynamic_cast<QFileDialog*>(&dialog)) {
      Seen.push_back("Save as");
      if (SaveAsName.empty()) return files->reject();
      files->setDirectory(ToQString(SaveAsName.parent_path().string()));
      // selectFile leaves a shown dialog's name box alone while it has the focus.
      if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(ToQString(SaveAsName.filename().string()));
      return static_cast<QDialog*>(files)->accept();
    }
    if (auto* box = dynamic_cast<TFormDialog*>(&dialog)) {
      Seen.push_back(FromQString(box->Memo->toPlainText()));
      for (QPushButton* button : box->Buttons)
        if (FromQString(button->text()).find(BoxAnswer) != std::string::npos) return button->click();
    }
    dialog.reject();
  }
  TVELProject* Active() const { return window_->Projects().ActiveProject; }
  // A new project on the default target; the boxes met so far are forgotten.
  void OpenNewProject() {
    window_->OpenProject({});
    ASSERT_NE(Active(), nullptr);
    Seen.clear();
  }
  // A named entity with its shape on the main diagram.
  TVELEntity* AddMainDiagramEntity(const std::string& name, int left = 10) {
    auto* entity = dynamic_cast<TVELEntity*>(Active()->AddObjectToDiagram(
        TVELObjectType::Entity, Active()->Diagrams.GetMainDiagram(), left, 10, -1, -1));
    entity->SetName(name);
    return entity;
  }

  // The program's data folder copied, with the test targets beside the
  // shipped ones, and made the data root; the window's menus follow it.
  std::filesystem::path UseDataCopy() {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(dir_) / "root";
    fs::remove_all(root);
    fs::copy(SourceDir() + "/data", root, fs::copy_options::recursive);
    for (const char* file : {"full.def", "full.typ", "full.dcr", "full.fcr", "full2.def"})
      fs::copy_file(SourceDir() + "/tests/fixtures/definitions/" + file, root / "definitions" / file);
    AppContext().SetDataRootOverride(root.string() + "/");
    window_->RefreshTargetMenus();
    return root;
  }
  // A second start of the program on the same settings.
  void Restart() {
    window_.reset();
    window_ = std::make_unique<TFormMain>(std::vector<std::string>{});
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return window_->StartedUp(); }));
  }

  // Answers a dialog before the usual answers when it returns true.
  std::function<bool(QDialog&)> Extra;

  std::string TargetName = "SQLite 3";
  std::filesystem::path SaveAsName;
  std::string BoxAnswer = "Cancel";
  std::vector<std::string> Seen;
  std::unique_ptr<TFormMain> window_;
  std::unique_ptr<ScopedEnv> home_;
  std::unique_ptr<ScopedEnv> dataHome_;
};

