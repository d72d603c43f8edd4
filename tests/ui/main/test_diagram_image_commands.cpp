// The diagram as a picture: the export's questions, sizes and files, and the
// bitmap that "Copy as image" puts on the clipboard.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diagram/dgSelection.h"
#include "model/zEntity.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/dialogs/frmImageExportOptions.h"
#include "ui/dialogs/frmResizeBitmap.h"
#include "ui/main/zDiagramImageCommands.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zFileUtils.h"
#include "utils/zQtText.h"
#include "zDiagramUiSupport.h"
#include "zMainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

class DiagramImageCommands : public DiagramUiTest {
protected:
  // How the export's dialogs answer: the options, the file chosen (none
  // cancels), and the resize dialog: cancelled, or a size typed (none keeps
  // the one offered).
  bool Shadows = true;
  bool SelectedOnly = false;
  bool CancelOptions = false;
  fs::path File;
  bool CancelSize = false;
  std::optional<QSize> NewSize;
  // What the dialogs showed: their kinds in order, the size offered.
  std::vector<std::string> Met;
  int OfferedWidth = 0;
  int OfferedHeight = 0;

  void SetUp() override {
    DiagramUiTest::SetUp();
    ProgramOptions() = TVELProgramOptions{};
    OnModal([this](QDialog& dialog) { Answer(dialog); });
  }
  void TearDown() override {
    ProgramOptions() = TVELProgramOptions{};
    DiagramUiTest::TearDown();
  }

  void Answer(QDialog& dialog) {
    if (auto* options = dynamic_cast<TFormImageExportOptions*>(&dialog)) {
      Met.push_back("options");
      ExpectCaptionsFit(*options);
      Screenshot(*options, "image_export_options");
      if (CancelOptions) return dialog.reject();
      options->cbShadows->setChecked(Shadows);
      options->cbSelectedOnly->setChecked(SelectedOnly);
      return options->bOK->click();
    }
    if (auto* files = dynamic_cast<QFileDialog*>(&dialog)) {
      Met.push_back("file");
      if (File.empty()) return files->reject();
      files->setDirectory(ToQString(File.parent_path().string()));
      if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(ToQString(File.filename().string()));
      return static_cast<QDialog*>(files)->accept();
    }
    if (auto* resize = dynamic_cast<TFormResizeBitmap*>(&dialog)) {
      Met.push_back("size");
      OfferedWidth = resize->eWidth->Value();
      OfferedHeight = resize->eHeight->Value();
      ExpectCaptionsFit(*resize);
      Screenshot(*resize, "resize_image");
      if (CancelSize) return resize->bCancel->click();
      if (NewSize) {
        resize->eWidth->SetValue(NewSize->width());
        resize->eHeight->SetValue(NewSize->height());
      }
      return resize->bOK->click();
    }
    dialog.reject();
  }

  fs::path Path(const std::string& name) const { return fs::path(dir_) / name; }
};

TEST_F(DiagramImageCommands, NothingToDrawIsRefusedBeforeAnyFile) {
  EXPECT_EQ(ErrorOf([&] { ExportDiagramImage(diagram_, main_.get()); }),
            "Cannot export as image because the diagram window is empty.");
  EXPECT_EQ(ErrorOf([&] { CopyDiagramImage(diagram_); }),
            "Cannot export as image because the diagram window is empty.");
  EXPECT_TRUE(Met.empty());

  Entity("Orders", 30, 40);
  // Shapes, but none selected: the copy refuses and leaves the clipboard
  // alone, and so does an export of the selection only.
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  EXPECT_EQ(ErrorOf([&] { CopyDiagramImage(diagram_); }), "No objects selected.");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
  SelectedOnly = true;
  File = Path("orders.png");
  EXPECT_EQ(ErrorOf([&] { ExportDiagramImage(diagram_, main_.get()); }), "No objects selected.");
  EXPECT_EQ(Met, std::vector<std::string>{"options"});
  EXPECT_FALSE(fs::exists(File));

  // Cancelled options or file dialog: nothing written, nothing asked further.
  Met.clear();
  SelectedOnly = false;
  CancelOptions = true;
  ExportDiagramImage(diagram_, main_.get());
  CancelOptions = false;
  File.clear();
  ExportDiagramImage(diagram_, main_.get());
  EXPECT_EQ(Met, (std::vector<std::string>{"options", "options", "file"}));
}

TEST_F(DiagramImageCommands, ExportWritesTheFormatOfTheExtensionAndOpensIt) {
  Entity("Orders", 30, 40);
  TDGEntityControl* lines = Entity("Lines", 300, 200);
  TUrlRecorder desktop({"file"});
  struct Case {
    const char* name;
    bool selectedOnly;
    bool shadows;
    std::string magic;
    // The size the resize dialog offers; 0 when it must not be asked.
    int width;
    int height;
  };
  const Case cases[] = {
      {"whole.emf", false, true, std::string("\x01\0\0\0", 4), 0, 0},
      {"whole.png", false, true, "\x89PNG", 424, 244},
      {"flat.bmp", false, false, "BM", 420, 240},
      {"lines.JPG", true, true, "\xFF\xD8\xFF", 154, 84},
      {"lines.gif", true, false, "GIF8", 150, 80},
  };
  diagram_->Selection().Add(lines);
  for (const Case& c : cases) {
    Met.clear();
    OfferedWidth = OfferedHeight = 0;
    File = Path(c.name);
    SelectedOnly = c.selectedOnly;
    Shadows = c.shadows;
    ExportDiagramImage(diagram_, main_.get());
    const bool asksSize = c.width != 0;
    const std::vector<std::string> expected =
        asksSize ? std::vector<std::string>{"options", "file", "size"} : std::vector<std::string>{"options", "file"};
    EXPECT_EQ(Met, expected) << c.name;
    EXPECT_EQ(OfferedWidth, c.width) << c.name;
    EXPECT_EQ(OfferedHeight, c.height) << c.name;
    EXPECT_EQ(ReadBytes(File).substr(0, c.magic.size()), c.magic) << c.name;
    if (asksSize)
      EXPECT_EQ(QImage(ToQString(File.string())).size(), QSize(c.width, c.height)) << c.name;
  }
  // Each file went to the desktop's viewer; the viewer opening it is all the user sees.
  ASSERT_EQ(desktop.Opened.size(), static_cast<qsizetype>(std::size(cases)));
  EXPECT_EQ(desktop.Opened.front(), QUrl::fromLocalFile(ToQString(Path("whole.emf").string())));
  EXPECT_TRUE(prompter_.Log.empty());
  EXPECT_EQ(ProgramOptions().LastDirectory, fs::path(dir_));
}

// A desktop without a program for the picture: the user is told where the
// file is, by its whole path, instead of nothing happening.
TEST_F(DiagramImageCommands, AnImageNoProgramCanShowIsNamedWithItsPath) {
  Entity("Orders", 30, 40);
  std::vector<fs::path> tried;
  AppContext().ShellOpener = [&](const fs::path& file, const fs::path&) {
    tried.push_back(file);
    return false;
  };
  File = Path("orders.png");
  ExportDiagramImage(diagram_, main_.get());
  AppContext().ShellOpener = nullptr;
  ASSERT_TRUE(fs::exists(File));
  EXPECT_EQ(tried, std::vector<fs::path>{File});
  EXPECT_EQ(prompter_.Log, (TStringList{"Info: The image was saved to \"" + File.string() +
                                        "\". No program was found that can show it; open the file from there."}));
}

TEST_F(DiagramImageCommands, ExportTakesTheSizeTypedOrStopsWhenItIsCancelled) {
  Entity("Orders", 30, 40);
  TUrlRecorder desktop({"file"});
  File = Path("large.png");
  NewSize = QSize(308, 168);
  ExportDiagramImage(diagram_, main_.get());
  EXPECT_EQ(QImage(ToQString(File.string())).size(), QSize(308, 168));

  File = Path("cancelled.png");
  CancelSize = true;
  ExportDiagramImage(diagram_, main_.get());
  EXPECT_FALSE(fs::exists(File));
  EXPECT_EQ(desktop.Opened.size(), 1);
}

TEST_F(DiagramImageCommands, CopyPutsTheSelectionsExtentOnTheClipboardWithoutFiles) {
  const fs::path temporary = Path("tmp");
  fs::create_directories(temporary);
  ScopedEnv tmpdir("TMPDIR", temporary.string());
  TDGEntityControl* orders = Entity("Orders", 30, 40);
  TDGEntityControl* lines = Entity("Lines", 300, 200);
  Entity("Far", 900, 600);
  diagram_->Selection().Add(orders);
  diagram_->Selection().Add(lines);
  QGuiApplication::clipboard()->clear();

  CopyDiagramImage(diagram_);
  const QImage image = QGuiApplication::clipboard()->image();
  // 270 + 150 wide and 160 + 80 high, with 4 for the shadows each way.
  EXPECT_EQ(image.size(), QSize(424, 244));
  // Between the two boxes the picture is white, whatever the diagram's colour.
  EXPECT_EQ(image.pixelColor(250, 20), QColor(Qt::white));
  // Shadows are drawn also for a diagram that shows none.
  diagram_->Shadows = false;
  CopyDiagramImage(diagram_);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(424, 244));
  EXPECT_TRUE(fs::is_empty(temporary));
}

class DiagramImageMenus : public MainWindowFixture {};

TEST_F(DiagramImageMenus, MenuToolButtonAndPopupsReachTheActiveDiagram) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  Seen.clear();
  TVELDiagram* diagram = Active()->GetActiveDiagram();
  TUrlRecorder desktop({"file"});
  QAction* exportItem = window_->MenuItem("&File/&Export as image...");
  ASSERT_NE(exportItem, nullptr);
  // An empty diagram: the message is shown, no dialog opens.
  exportItem->trigger();
  EXPECT_EQ(Seen, std::vector<std::string>{"Cannot export as image because the diagram window is empty."});

  Active()->AddObjectToDiagram(TVELObjectType::Entity, diagram, 30, 40, -1, -1);
  Active()->AddObjectToDiagram(TVELObjectType::Entity, diagram, 400, 300, -1, -1);
  window_->RefreshUserInterface();
  Extra = [](QDialog& dialog) {
    auto* options = dynamic_cast<TFormImageExportOptions*>(&dialog);
    if (options != nullptr) options->bOK->click();
    return options != nullptr;
  };
  auto* button = window_->findChild<QAction*>(QStringLiteral("sbExportAsImage"));
  QAction* popupExport = TFormMain::PopupMenuItem(window_->PopupDiagramWindow, "Export as image...");
  ASSERT_TRUE(button && popupExport);
  for (auto [item, name] : {std::pair{exportItem, "menu.emf"}, {button, "button.emf"}, {popupExport, "popup.emf"}}) {
    SaveAsName = std::filesystem::path(dir_) / name;
    EXPECT_TRUE(item->isEnabled()) << name;
    item->trigger();
    EXPECT_TRUE(std::filesystem::exists(SaveAsName)) << name;
  }
  EXPECT_EQ(desktop.Opened.size(), 3);

  diagram->Selection().Add(diagram->GetControl(1));
  QGuiApplication::clipboard()->clear();
  TFormMain::PopupMenuItem(window_->PopupMenu, "Copy as image")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(),
            QSize(diagram->GetUsedWidth(true, true), diagram->GetUsedHeight(true, true)));
  QGuiApplication::clipboard()->clear();
  window_->MenuItem("&Edit/Copy as image")->trigger();
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
}

}  // namespace
