// The small text windows: what comes back from an edit, and files shown as
// the text they hold.
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "ui/dialogs/zTextWindows.h"
#include "ui/editors/frmExtendedEditor.h"
#include "ui/editors/zCodeMemo.h"
#include "ui/editors/zEditor.h"
#include "zUiTestSupport.h"

namespace {

class TextWindowsTest : public UiTest {
protected:
  // The window's caption and text as the modal run saw them.
  std::string caption_, shown_;
  int windows_ = 0;
  void Answer(bool ok, const QString& typed = {}) {
    OnModal([this, ok, typed](QDialog& d) {
      auto& form = dynamic_cast<TFormExtendedEditor&>(d);
      ++windows_;
      caption_ = form.windowTitle().toStdString();
      shown_ = form.Editor->GetText();
      if (!typed.isNull()) {
        form.Editor->SetText("");
        QWidget* memo = form.Editor->Memo;
        memo->setFocus();
        for (const QString& part : typed.split('\n')) {
          if (part != typed.split('\n').front()) QTest::keyClick(memo, Qt::Key_Return);
          QTest::keyClicks(memo, part);
        }
      }
      Screenshot(form);
      QTest::mouseClick(ok ? form.bOK : form.bCancel, Qt::LeftButton);
    });
  }
};

TEST_F(TextWindowsTest, AnEditReturnsLinesOnOkAndTheTextOtherwise) {
  Answer(false, "changed");
  EXPECT_EQ(EditTextInEditor("kept\r\n", "Table SQL"), "kept\r\n");
  EXPECT_EQ(caption_, "Table SQL");

  Answer(true, "a\nb");
  EXPECT_EQ(EditText("old"), "a\r\nb\r\n");
  EXPECT_EQ(caption_, "Text editor");
  EXPECT_EQ(shown_, "old");
}

TEST_F(TextWindowsTest, FilesShowTheirTextInAnyScript) {
  const std::filesystem::path file = dir_ + "/names.sql";
  // UTF-8 with a BOM, which the window does not show.
  WriteBytes(file, "\xEF\xBB\xBF-- Größe\r\n-- Дмитрий\r\n");
  Answer(true, "edited");
  ViewTextFile(file);
  EXPECT_EQ(caption_, "File : " + file.string());
  EXPECT_NE(shown_.find("Größe"), std::string::npos) << shown_;
  EXPECT_NE(shown_.find("Дмитрий"), std::string::npos) << shown_;
  EXPECT_EQ(shown_.rfind("\xEF\xBB\xBF", 0), std::string::npos);
  EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF-- Größe\r\n-- Дмитрий\r\n");

  // Windows-1252 bytes when the file is not UTF-8.
  const std::filesystem::path legacy = dir_ + "/legacy.txt";
  WriteBytes(legacy, "Gr\xF6\xDF" "e");
  Answer(false);
  ShowFileInTextViewer(legacy);
  EXPECT_EQ(caption_, "Text editor");
  EXPECT_EQ(shown_, "Größe");

  // A missing file raises before any window.
  windows_ = 0;
  for (const auto& show : {ViewTextFile, ShowFileInTextViewer})
    EXPECT_NE(ErrorOf([&] { show(dir_ + "/missing.sql"); }), "(no error)");
  EXPECT_EQ(windows_, 0);
}

}  // namespace
