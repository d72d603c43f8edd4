#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <filesystem>

#include "ui/controls/frmInputDialog.h"
#include "ui/controls/frmMemoDialog.h"
#include "ui/controls/frmProgress.h"
#include "ui/controls/zDialogs.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

// A click waiting in the platform's queue, as one the user made while the
// program was busy. Qt installs no header for queuing platform input (it is
// the platform plugins' interface); the exported function is declared here
// as the library defines it.
class QWindowSystemInterface {
public:
  struct AsynchronousDelivery {};
  template <typename Delivery>
  static bool handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                               Qt::MouseButton button, QEvent::Type type,
                               Qt::KeyboardModifiers mods = Qt::NoModifier,
                               Qt::MouseEventSource source = Qt::MouseEventNotSynthesized);
};

namespace {

class StandardDialogsTest : public UiTest {};

}  // namespace

TEST_F(StandardDialogsTest, OverwriteAndFolderQuestionsAreAskedOnlyWhenNeeded) {
  const fs::path existing = dir_ + "/model.sql";
  WriteBytes(existing, "x");
  const fs::path missing = dir_ + "/new.sql";
  const fs::path deepFolder = dir_ + "/out/scripts/2026";
  const fs::path plainFile = existing / "below";

  prompter_.Answer = mrNo;
  EXPECT_TRUE(ConfirmOverwrite(missing));
  EXPECT_TRUE(AskCreateDirectory(""));
  EXPECT_TRUE(AskCreateDirectory(dir_));
  EXPECT_TRUE(prompter_.Log.empty());
  EXPECT_FALSE(ConfirmOverwrite(existing));
  EXPECT_FALSE(AskCreateDirectory(deepFolder));
  EXPECT_FALSE(fs::exists(deepFolder));
  EXPECT_FALSE(PrepareOutputFile("   "));
  EXPECT_EQ(prompter_.Log, (TStringList{"Confirm: File \"" + existing.string() + "\" already exists. Overwrite?",
                                        "Confirm: Directory \"" + deepFolder.string() +
                                            "\" does not exist. Create this directory now?"}));

  prompter_.Answer = mrYes;
  prompter_.Log.clear();
  EXPECT_TRUE(AskCreateDirectory(deepFolder));
  EXPECT_TRUE(fs::is_directory(deepFolder));
  // Below a plain file the folder cannot be made, yet the answer is yes: the
  // write that follows reports the failure.
  EXPECT_TRUE(AskCreateDirectory(plainFile));
  EXPECT_TRUE(PrepareOutputFile(existing));
  EXPECT_FALSE(fs::exists(existing));
  EXPECT_TRUE(PrepareOutputFile(dir_ + "/gen/create.sql"));
  EXPECT_TRUE(fs::is_directory(dir_ + "/gen"));
  EXPECT_EQ(prompter_.Log.size(), 4u);
  EXPECT_EQ(prompter_.Log[2], "Confirm: File \"" + existing.string() + "\" already exists. Overwrite?");
}

TEST_F(StandardDialogsTest, DeletionsAreConfirmedOnlyWhenTheOptionAsks) {
  const bool saved = ProgramOptions().ConfirmDeletions;
  ProgramOptions().ConfirmDeletions = false;
  prompter_.Answer = mrNo;
  EXPECT_TRUE(ConfirmDelete("Entity \"Customer\""));
  EXPECT_TRUE(prompter_.Log.empty());

  ProgramOptions().ConfirmDeletions = true;
  EXPECT_FALSE(ConfirmDelete("Entity \"Customer\""));
  prompter_.Answer = mrYes;
  EXPECT_TRUE(ConfirmDelete(""));
  ProgramOptions().ConfirmDeletions = saved;
  EXPECT_EQ(prompter_.Log, (TStringList{"Confirm: Are you sure that you want to delete Entity \"Customer\"?",
                                        "Confirm: Are you sure that you want to delete the selected object(s)?"}));
}

TEST_F(StandardDialogsTest, CancelledQueriesGiveEmptyTextAndTheMemoItsInput) {
  OnModal([](QDialog& d) {
    auto& form = static_cast<TFormInputDialog&>(d);
    EXPECT_EQ(form.lQuestion->text(), "New folder name:");
    EXPECT_EQ(form.eAnswer->text(), "Folder1");
    EXPECT_TRUE(form.eAnswer->hasFocus());
    Screenshot(d, "_input");
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_EQ(AskForText("Name for new folder", "New folder name", "Folder1"), "");

  OnModal([](QDialog& d) {
    auto& form = static_cast<TFormInputDialog&>(d);
    form.eAnswer->clear();
    QTest::keyClicks(form.eAnswer, "Sales");
    QTest::keyClick(form.eAnswer, Qt::Key_Return);
  });
  EXPECT_EQ(AskForText("Name for new folder", "New folder name", "Folder1"), "Sales");

  OnModal([](QDialog& d) {
    auto& form = static_cast<TFormInputDialog&>(d);
    EXPECT_TRUE(form.eAnswer->isHidden());
    EXPECT_EQ(form.cbAnswer->count(), 2);
    EXPECT_EQ(form.cbAnswer->currentText(), "dbo");
    form.cbAnswer->setCurrentIndex(1);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_EQ(AskForChoice("Schema of the new table", "Schema", "dbo", {"dbo", "sales"}), "sales");

  OnModal([](QDialog& d) {
    auto& form = static_cast<TFormMemoDialog&>(d);
    QTest::keyClicks(form.memText, "changed");
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_EQ(EditTextInMemoDialog("first\r\nsecond"), "first\r\nsecond");

  OnModal([](QDialog& d) {
    auto& form = static_cast<TFormMemoDialog&>(d);
    EXPECT_TRUE(form.bHelp->isHidden());
    form.memText->moveCursor(QTextCursor::End);
    QTest::keyClick(form.memText, Qt::Key_Return);
    QTest::keyClicks(form.memText, "third");
    Screenshot(d, "_memo");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_EQ(EditTextInMemoDialog("first\r\nsecond"), "first\r\nsecond\r\nthird");
}

TEST_F(StandardDialogsTest, ProgressWindowShowsWithoutAnimationFileAndOneHideHidesIt) {
  TVELQtPrompter qt;
  TVELPrompterScope scope(qt);
  ShowProgress("Importing database. Please wait...");
  ShowProgress("Comparing database objects...");
  TFormProgress* form = ProgressForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->size(), QSize(487, 80));
  EXPECT_EQ(form->Label1->geometry(), QRect(74, 18, 401, 51));
  EXPECT_EQ(form->Label1->text(), "Comparing database objects...");
  const int frame = form->Frame();
  StepProgress("Table CUSTOMER");
  EXPECT_EQ(form->Label1->text(), "Table CUSTOMER");
  EXPECT_NE(form->Frame(), frame);
  Screenshot(*form);
  HideProgress();
  EXPECT_FALSE(form->isVisible());
  ShowProgress("Again");
  EXPECT_EQ(ProgressForm(), form);  // one window for the whole program
  HideProgress();
}

TEST_F(StandardDialogsTest, ClickQueuedBeforeProgressRunsOnlyAfterTheCallersWork) {
  ShowActive(*main_);
  QPushButton close(QStringLiteral("Close project"), main_.get());
  close.setGeometry(10, 10, 120, 30);
  close.show();
  QCoreApplication::processEvents();
  int clicks = 0;
  QObject::connect(&close, &QPushButton::clicked, [&] { ++clicks; });

  QWindow* window = main_->windowHandle();
  const QPointF local(20, 20);
  const QPointF global = window->mapToGlobal(local);
  QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
      window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
      window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);

  ShowProgressForm("Importing database. Please wait...");
  StepProgressForm("Table ORDERS");
  EXPECT_EQ(clicks, 0);  // the import is still running
  HideProgressForm();
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 1);
}

TEST_F(StandardDialogsTest, FileFiltersTakeQtsFormAndMissingFilesAnswerTwo) {
  EXPECT_EQ(ToQtFileFilters("Text file (*.txt)|*.txt|All files (*.*)|*.*"),
            (QStringList{"Text file (*.txt)", "All files (*.*)"}));
  EXPECT_EQ(ToQtFileFilters("Images|*.png;*.jpg|SQL script|*.sql"),
            (QStringList{"Images (*.png *.jpg)", "SQL script (*.sql)"}));
  EXPECT_EQ(OpenWithShell(dir_, "gone.html"), 2);
  EXPECT_EQ(OpenWithShell("", dir_ + "/gone.html"), 2);
}

TEST_F(StandardDialogsTest, SaveDialogAsksBeforeOverwritingTheChosenFile) {
  const fs::path existing = dir_ + "/model.sql";
  WriteBytes(existing, "x");
  OnModal([&](QDialog& d) {
    auto& dialog = static_cast<QFileDialog&>(d);
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"SQL script (*.sql)"}));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "create.sql");
    name->setText(QStringLiteral("model"));  // the default extension completes it
    d.accept();  // through QDialog: QFileDialog hides it
  });
  prompter_.Answer = mrNo;
  EXPECT_EQ(SaveFileDialog("create.sql", dir_, "SQL script|*.sql", "sql"), fs::path());
  prompter_.Answer = mrYes;
  EXPECT_EQ(SaveFileDialog("create.sql", dir_, "SQL script|*.sql", "sql"), existing);
  EXPECT_EQ(prompter_.Log.size(), 2u);
}
