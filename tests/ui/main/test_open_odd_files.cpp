// File › Open of a name that is no project file: a pipe without a writer
// and a link to an endless device are refused at once with a message naming
// the file and what it is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>
#include <string>

#include "ui/main/main.h"
#include "utils/zQtText.h"
#include "zMainWindowFixture.h"

namespace fs = std::filesystem;

namespace {

class OpenOddFilesTest : public MainWindowFixture {};

}  // namespace

TEST_F(OpenOddFilesTest, APipeOrADeviceIsRefusedAtOnceWithItsName) {
  const fs::path fifo = fs::path(dir_) / "waiting.vlz";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = fs::path(dir_) / "endless.vlz";
  fs::create_symlink("/dev/zero", zero);

  for (const auto& [file, what] : {std::pair{fifo, "a pipe (FIFO)"}, std::pair{zero, "a device"}}) {
    SCOPED_TRACE(file.string());
    Seen.clear();
    bool chosen = false;
    Extra = [&, file = file](QDialog& dialog) {
      auto* files = dynamic_cast<QFileDialog*>(&dialog);
      if (files == nullptr) return false;
      files->setDirectory(ToQString(file.parent_path().string()));
      if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(ToQString(file.filename().string()));
      Screenshot(*files, file.filename().string());
      chosen = true;
      static_cast<QDialog*>(files)->accept();
      return true;
    };
    // A reader that waited for the pipe's writer or read the device to its
    // end would never come back from here.
    window_->mnuOpenProject->trigger();
    EXPECT_TRUE(chosen);
    EXPECT_EQ(Seen, std::vector<std::string>{"Cannot open file \"" + file.string() + "\": it is " + what +
                                             ", not a regular file."});
  }
  Screenshot(*window_);
}
