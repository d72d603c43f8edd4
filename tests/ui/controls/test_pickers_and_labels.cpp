/*
 * Drives edit-with-button, picker and label controls as real Qt widgets and checks their geometry,
 * text and callbacks. Where a control opens a modal dialog, the test passes OnModal a handler
 * first and only then triggers the control, because the triggering call does not return until the
 * dialog closes. The handler plays the user: it inspects the dialog, changes it and accepts or
 * rejects it. The checks after the call then show what reached the control.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QtTest/QTest>

#include <filesystem>

#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/frmMemoDialog.h"
#include "ui/controls/zButtonEdit.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "zUiTestSupport.h"

namespace {

// Adds nothing to UiTest; it only gives these tests their own suite name.
class PickersTest : public UiTest {};

// Chooses the folder in the folder dialog, or cancels with an empty one.
void ChooseFolder(QDialog& d, const QString& folder) {
  // A reference dynamic_cast throws std::bad_cast when another kind of dialog opens, so the test
  // fails instead of working on the wrong object.
  auto& dialog = dynamic_cast<QFileDialog&>(d);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Directory"));
  EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
  if (folder.isEmpty()) {
    dialog.reject();
    return;
  }
  // With no entry selected, a dialog in Directory mode returns the folder it is showing, so
  // changing directory is enough to choose it.
  dialog.setDirectory(folder);
  // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
  // QFileDialog's own version still runs.
  static_cast<QDialog&>(dialog).accept();
}

}  // namespace

TEST_F(PickersTest, BoundButtonFollowsItsEditInPlaceVisibilityAndState) {
  QWidget form;
  form.show();
  auto* labeled = new TVELLabeledButtonEdit(&form);
  auto* plain = new TVELButtonEdit(&form);
  EXPECT_EQ(labeled->BoundButton()->text(), QStringLiteral("..."));
  EXPECT_EQ(plain->BoundButton()->text(), QString());
  for (QLineEdit* edit : std::vector<QLineEdit*>{labeled, plain}) {
    // Both results are converted to QWidget* so that the conditional has one type and the same
    // checks serve both controls.
    QWidget* button = edit == labeled ? static_cast<QWidget*>(labeled->BoundButton()) : plain->BoundButton();
    // A child created after its parent was shown stays hidden until it is shown itself.
    edit->show();
    edit->setGeometry(148, 8, 300, 21);
    // The edit ends at 148 + 300 = 448 and the button starts 2 pixels further on, 20 wide and as
    // high as the edit. After the move below, the same sum is 10 + 300 + 2 = 312.
    EXPECT_EQ(button->geometry(), QRect(450, 8, 20, 21));
    edit->move(10, 40);
    EXPECT_EQ(button->geometry(), QRect(312, 40, 20, 21));
    edit->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    edit->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    edit->hide();
    EXPECT_TRUE(button->isHidden());
    edit->show();
    EXPECT_FALSE(button->isHidden());
  }
  labeled->hide();
  EXPECT_TRUE(labeled->BoundLabel()->isHidden());
}

TEST_F(PickersTest, EmbeddedButtonIsSquareInsideTheClientArea) {
  QWidget form;
  auto* edit = new TVELButtonEditEx(&form);
  form.show();
  // The frame's thickness depends on the style, so it is measured here and added back to get a
  // client area exactly 17 high.
  const int frame = edit->height() - edit->ClientRect().height();
  edit->setGeometry(0, 0, 120, 17 + frame);
  EXPECT_EQ(edit->ClientRect().height(), 17);
  const QRect client = edit->ClientRect();
  // QRect::right() is the last column inside the rectangle, so a 17-wide button that ends there
  // starts at right() - 16.
  EXPECT_EQ(edit->Button()->geometry(), QRect(client.right() - 16, client.top(), 17, 17));

  edit->SetCtl3D(false);
  edit->resize(120, 17);
  EXPECT_EQ(edit->ClientRect(), QRect(0, 0, 120, 17));
  // Without the frame, the button keeps one pixel free on each side: 17 - 2 = 15 square, starting
  // at x = 120 - 15 - 1 = 104.
  EXPECT_EQ(edit->Button()->geometry(), QRect(120 - 15 - 1, 1, 15, 15));
  edit->setEnabled(false);
  EXPECT_FALSE(edit->Button()->isEnabled());
}

TEST_F(PickersTest, ButtonEditExEditsTheTextInTheEditorAndCancelKeepsIt) {
  TVELButtonEditEx edit;
  int clicks = 0;
  edit.OnButtonClick = [&](QObject* sender) {
    EXPECT_EQ(sender, &edit);
    ++clicks;
  };
  edit.setText(QStringLiteral("first line"));
  OnModal([](QDialog& d) {
    auto& form = dynamic_cast<TFormMemoDialog&>(d);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Editor"));
    EXPECT_EQ(form.Text(), "first line");
    // The text is changed before Cancel is clicked; otherwise an unchanged edit would not prove
    // that the change was dropped.
    form.SetText("first line\r\nsecond line");
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  QTest::mouseClick(edit.Button(), Qt::LeftButton);
  EXPECT_EQ(edit.text(), QStringLiteral("first line"));

  OnModal([](QDialog& d) {
    auto& form = dynamic_cast<TFormMemoDialog&>(d);
    form.SetText("changed");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  QTest::mouseClick(edit.Button(), Qt::LeftButton);
  EXPECT_EQ(edit.text(), QStringLiteral("changed"));
  // OnButtonClick ran for both clicks, the cancelled one included.
  EXPECT_EQ(clicks, 2);
}

TEST_F(PickersTest, DirectoryPickersAppendOneSlashAndCancelKeepsTheText) {
  const QString folder = ToQPath(dir_ + "/x");
  std::filesystem::create_directory(dir_ + "/x");
  TVELLabeledDirectoryPicker labeled;
  TVELDirectoryPicker plain;
  EXPECT_EQ(labeled.BoundButton()->text(), QString());
  EXPECT_FALSE(labeled.BoundButton()->icon().isNull());
  EXPECT_FALSE(plain.BoundButton()->icon().isNull());

  // This one handler serves both clicks below, so it must not depend on which picker opened the
  // dialog.
  OnModal([&](QDialog& d) { ChooseFolder(d, folder); });
  labeled.ButtonClick();
  plain.ButtonClick();
  EXPECT_EQ(labeled.text(), folder + "/");
  EXPECT_EQ(plain.text(), folder + "/");

  OnModal([](QDialog& d) {
    // The dialog starts at the folder the edit names.
    EXPECT_TRUE(dynamic_cast<QFileDialog&>(d).directory().absolutePath().endsWith(QStringLiteral("/x")));
    // The root already ends in a slash, so the result must stay "/" and not become "//".
    ChooseFolder(d, QStringLiteral("/"));
  });
  labeled.ButtonClick();
  EXPECT_EQ(labeled.text(), QStringLiteral("/"));

  OnModal([](QDialog& d) { ChooseFolder(d, QString()); });
  labeled.ButtonClick();
  EXPECT_EQ(labeled.text(), QStringLiteral("/"));
}

TEST_F(PickersTest, FilePickerStartsAtTheNamedFileAndTakesTheChosenOne) {
  const std::string current = dir_ + "/model.vlz";
  const std::string other = dir_ + "/other.vlz";
  WriteBytes(current, "x");
  WriteBytes(other, "y");
  TVELLabeledFilePicker picker;
  // The text before the bar is the filter shown in the dialog, and the pattern after it does not
  // appear in nameFilters().
  picker.Filter = "Projects (*.vlz)|*.vlz";
  picker.setText(ToQPath(current));
  OnModal([&](QDialog& d) {
    // The handler looks up the name field by its object name, which exists only in Qt's own widget
    // dialog, not in a native one.
    auto& dialog = dynamic_cast<QFileDialog&>(d);
    EXPECT_EQ(dialog.directory().absolutePath(), ToQPath(dir_));
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("Projects (*.vlz)")});
    // As the user types a name into the dialog.
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("other.vlz"));
    static_cast<QDialog&>(dialog).accept();
  });
  picker.ButtonClick();
  EXPECT_EQ(picker.text(), ToQPath(other));

  // A name whose folder exists opens there; Cancel keeps the text.
  picker.setText(ToQPath(dir_ + "/missing.vlz"));
  OnModal([&](QDialog& d) {
    EXPECT_EQ(dynamic_cast<QFileDialog&>(d).directory().absolutePath(), ToQPath(dir_));
    d.reject();
  });
  picker.ButtonClick();
  EXPECT_EQ(picker.text(), ToQPath(dir_ + "/missing.vlz"));
}

TEST_F(PickersTest, ColourAndFontPickersReportAChangeAlsoAfterCancel) {
  TVELLabeledColorPicker colour;
  TVELLabeledFontPicker font;
  EXPECT_EQ(font.text(), QStringLiteral("Font"));
  int changes = 0;
  colour.OnValueChanged = [&](QObject*) { ++changes; };
  font.OnValueChanged = [&](QObject*) { ++changes; };
  colour.SetColor(clNavy);
  OnModal([](QDialog& d) {
    auto& dialog = dynamic_cast<QColorDialog&>(d);
    EXPECT_EQ(FromQColor(dialog.currentColor()), clNavy);
    dialog.setCurrentColor(Qt::red);
    dialog.reject();
  });
  colour.Click();
  EXPECT_EQ(colour.Color(), clNavy);
  // The callback is attached before SetColor runs, so this total of 1 covers both SetColor and the
  // cancelled dialog.
  EXPECT_EQ(changes, 1);
  OnModal([](QDialog& d) {
    dynamic_cast<QColorDialog&>(d).setCurrentColor(Qt::red);
    d.accept();
  });
  // This goes through real mouse events, while the cancelled round called Click() directly.
  QTest::mouseClick(&colour, Qt::LeftButton);
  EXPECT_EQ(colour.Color(), clRed);
  EXPECT_EQ(changes, 2);

  // Only the point size differs from the picker's present font, so the 17 checked below must come
  // from the dialog.
  QFont chosen = font.font();
  chosen.setPointSize(17);
  OnModal([&](QDialog& d) {
    dynamic_cast<QFontDialog&>(d).setCurrentFont(chosen);
    d.accept();
  });
  font.Click();
  EXPECT_EQ(font.font().pointSize(), 17);
  EXPECT_EQ(changes, 3);
}

TEST_F(PickersTest, ShadowTextAddsTheShadowToHeightAndRectangle) {
  QImage image(200, 60, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  QRect rect(10, 10, 150, 40);
  const int flags = Qt::AlignLeft | Qt::AlignTop;
  // The expected height is measured with the same painter, rectangle and flags, so it holds for
  // whatever font is installed.
  const int textHeight = painter.fontMetrics().boundingRect(rect, flags, QStringLiteral("Varlo")).height();
  EXPECT_EQ(DrawShadowText(painter, QStringLiteral("Varlo"), spRightBottom, Qt::gray, 2, flags, rect), textHeight + 2);
  EXPECT_EQ(rect, QRect(10, 10, 152, 42));
  // DrawShadowText enlarges the rectangle it is given, so each call gets a fresh one. A left-top
  // shadow of 3 also grows only width and height, to 153 by 43, and leaves the corner at 10, 10.
  QRect other(10, 10, 150, 40);
  DrawShadowText(painter, QStringLiteral("Varlo"), spLeftTop, Qt::gray, 3, flags, other);
  EXPECT_EQ(other, QRect(10, 10, 153, 43));
  QRect empty(10, 10, 150, 40);
  EXPECT_EQ(DrawShadowText(painter, QString(), spRightBottom, Qt::gray, 2, flags, empty), 0);
}

TEST_F(PickersTest, LinkLabelOpensTheAddressOnlyWhenItHasOne) {
  TUrlRecorder recorder({QStringLiteral("mailto"), QStringLiteral("https")});
  TVELURLLabel label;
  int clicks = 0;
  label.OnClick = [&] { ++clicks; };
  label.SetCaption(QStringLiteral("info@example.org"));
  EXPECT_EQ(label.Address(), QStringLiteral("mailto:info@example.org"));
  label.Click();
  // ASSERT ends the test here if nothing was opened, before Opened[0] could read past an empty
  // list.
  ASSERT_EQ(recorder.Opened.size(), 1);
  EXPECT_EQ(recorder.Opened[0], QUrl(QStringLiteral("mailto:info@example.org")));

  // With this off, the caption serves as the address unchanged, since it already carries its
  // scheme.
  label.URLTypeAdd = false;
  label.SetCaption(QStringLiteral("https://example.org/varlo"));
  EXPECT_TRUE(label.OpenURL());
  EXPECT_EQ(recorder.Opened.back(), QUrl(QStringLiteral("https://example.org/varlo")));

  label.URLEnabled = false;
  label.Click();
  label.URLEnabled = true;
  label.SetCaption(QString());
  label.Click();
  EXPECT_EQ(recorder.Opened.size(), 2);
  // Click() was called three times: once with the mail address, once disabled and once with an
  // empty caption. OnClick counts them all, but only the first opened something; the second
  // recorded address came from OpenURL().
  EXPECT_EQ(clicks, 3);
  // An address without a scheme is a file, and no such file opens.
  EXPECT_EQ(ShellExecuteFile(dir_ + "/absent.txt", {}, {}, 1), 2);
  EXPECT_EQ(TVELURLLabel::SchemePrefix(utNews), QStringLiteral("news:"));
}

TEST_F(PickersTest, LinkLabelAcceleratorFocusesItsControl) {
  QWidget form;
  auto* label = new TVELURLLabel(&form);
  auto* edit = new QLineEdit(&form);
  auto* other = new QLineEdit(&form);
  edit->move(0, 30);
  other->move(0, 60);
  label->SetCaption(QStringLiteral("&Web site"));
  label->SetFocusControl(edit);
  ShowActive(form);
  // Focus starts on the other edit, so finding it on the first one proves that Alt+W moved it.
  other->setFocus();
  QTest::keyClick(&form, Qt::Key_W, Qt::AltModifier);
  EXPECT_TRUE(edit->hasFocus());
  // Deleting the edit also removes it from the form's children, so the form will not delete it
  // again. The label must forget it too, or FocusControl() would return a dangling pointer.
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(PickersTest, InfoLabelSizesItsHeightToTheTextAndThePicture) {
  QWidget form;
  auto* info = new TVELInfoLabel(&form);
  info->resize(400, 10);
  QPixmap bitmap(32, 32);
  bitmap.fill(Qt::blue);
  info->SetBitmap(bitmap);
  const QFontMetrics metrics(info->font());
  // Height of a single line, measured at the label's width of 400, so the expectations below do
  // not depend on the font.
  const int h = metrics.boundingRect(QRect(0, 0, 400, 1000), Qt::TextWordWrap, QStringLiteral("W")).height();
  info->SetCaption(QStringLiteral("One line."));
  // The taller of text and picture decides, plus 24: the 32-pixel picture gives 32 + 24 = 56,
  // which wins while a line is under 32 high.
  EXPECT_EQ(info->height(), std::max(h + 24, 56));
  EXPECT_EQ(info->TextRect().left(), 48);
  info->SetCaption(QStringLiteral("one\ntwo\nthree\nfour"));
  // Four lines outgrow the picture once a line is over 8 high: with h = 15 the height is 4 * 15 +
  // 24 = 84. The width stays as set.
  EXPECT_EQ(info->height(), 4 * h + 24);
  EXPECT_EQ(info->width(), 400);
  // Without a picture the text starts at 8 and a line is all the height.
  info->SetBitmap(QPixmap());
  info->SetCaption(QStringLiteral("One line."));
  EXPECT_EQ(info->height(), h + 24);
  EXPECT_EQ(info->TextRect().left(), 8);
  Screenshot(*info);
}
