#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "ui/controls/zWindowUtils.h"
#include "utils/zAppContext.h"
#include "zUiTestSupport.h"

namespace {

class WindowUtilsTest : public UiTest {};

}  // namespace

TEST_F(WindowUtilsTest, FontsUnlikeTheMainWindowsTakeItsFamilyAndSize) {
  main_->setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
  QWidget form;
  form.setFont(QFont(QStringLiteral("Liberation Serif"), 8));
  auto* heading = new QLabel(&form);
  QFont bold(QStringLiteral("Liberation Mono"), 9);
  bold.setBold(true);
  heading->setFont(bold);
  auto* plain = new QLabel(&form);

  ApplyApplicationFont(&form);
  EXPECT_EQ(form.font().family(), "DejaVu Sans");
  EXPECT_EQ(form.font().pointSize(), 12);
  EXPECT_EQ(heading->font().family(), "DejaVu Sans");
  EXPECT_EQ(heading->font().pointSize(), 12);
  EXPECT_TRUE(heading->font().bold());  // style stays
  EXPECT_EQ(plain->font().family(), "DejaVu Sans");

  AppContext().MainWindow = nullptr;
  QWidget other;
  other.setFont(QFont(QStringLiteral("Liberation Serif"), 8));
  ApplyApplicationFont(&other);
  EXPECT_EQ(other.font().family(), "Liberation Serif");
}

TEST_F(WindowUtilsTest, ControlsAreCentredNeverLeftOfZeroAndButtonsFitTheirCaption) {
  QWidget parent;
  parent.resize(300, 200);
  struct TCase {
    int Width;
    int Left;
  };
  for (const TCase& c : {TCase{100, 100}, TCase{301, 0}, TCase{99, 100}}) {
    QWidget child(&parent);
    child.setGeometry(7, 33, c.Width, 20);
    CenterControlHorizontally(&child);
    EXPECT_EQ(child.pos(), QPoint(c.Left, 33)) << c.Width;
    CenterForm(&child);
    EXPECT_EQ(child.pos(), QPoint(c.Left, 90)) << c.Width;
  }
  QWidget orphan;
  orphan.move(5, 5);
  CenterControlHorizontally(&orphan);
  EXPECT_EQ(orphan.pos(), QPoint(5, 5));

  QPushButton button;
  FitButtonToCaption(&button, QStringLiteral("&Generate script"));
  EXPECT_EQ(button.text(), "&Generate script");
  EXPECT_EQ(button.width(), QFontMetrics(button.font()).horizontalAdvance(QStringLiteral("Generate script")) + 32);
}

TEST_F(WindowUtilsTest, IconTitleFontComesFromTheSystem) {
  QFont font(QStringLiteral("Liberation Mono"), 30);
  font.setItalic(true);
  ApplyIconTitleFont(font);
  const QFont system = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  EXPECT_EQ(font.family(), system.family());
  EXPECT_EQ(font.italic(), system.italic());
}
