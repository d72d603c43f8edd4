#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "ui/controls/frmDialog.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zWindowUtils.h"
#include "utils/zAppContext.h"
#include "zUiTestSupport.h"

namespace {

class MessageBoxTest : public UiTest {
protected:
  QPushButton* ButtonNamed(QDialog& dialog, const char* id) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(id));
  }
};

}  // namespace

TEST_F(MessageBoxTest, YesNoBoxAnswersByButtonEnterOrEscapeAsItsNo) {
  struct TCase {
    const char* Name;
    std::function<void(QDialog&)> Act;
    int Result;
  };
  const TCase cases[] = {
      {"enter", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, mrYes},
      {"no", [this](QDialog& d) { QTest::mouseClick(ButtonNamed(d, "mbNo"), Qt::LeftButton); }, mrNo},
      {"close", [](QDialog& d) { d.close(); }, mrCancel},
      {"esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, mrNo},
  };
  for (const TCase& c : cases) {
    OnModal(c.Act);
    EXPECT_EQ(ExecuteDialogBox("mbYes,mbNo", "+&Yes,&No", "Delete the entity?", dkQuestion), c.Result) << c.Name;
  }
  TVELQtPrompter qtPrompter;
  OnModal([](QDialog& d) { d.close(); });
  EXPECT_FALSE(qtPrompter.Confirm("Delete the entity?"));
}

// Escape gives the box's cancelling answer, and every box is titled with
// the product's name.
TEST_F(MessageBoxTest, EscapeGivesTheCancellingAnswerAndTheTitleIsTheProducts) {
  struct TCase {
    const char* Ids;
    const char* Captions;
    int Result;
  };
  const TCase cases[] = {
      {"mbYes,mbNo,mbCancel", "+&Yes,&No,&Cancel", mrCancel},
      {"mbYes,mbNo", "+&Yes,&No", mrNo},
      {"mbOK", "+&OK", mrOK},
  };
  for (const TCase& c : cases) {
    QString title;
    OnModal([&](QDialog& d) {
      title = d.windowTitle();
      QTest::keyClick(&d, Qt::Key_Escape);
      if (d.isVisible()) d.done(mrIgnore);
    });
    EXPECT_EQ(ExecuteDialogBox(c.Ids, c.Captions, "Save the changes?", dkQuestion), c.Result) << c.Ids;
    EXPECT_EQ(title.toStdString(), kAppProductName);
  }
}

TEST_F(MessageBoxTest, ButtonsComeOnlyFromExactIdsAndShortCaptionsRaiseBeforeShowing) {
  std::vector<std::string> shownIds;
  OnModal([&](QDialog& d) {
    for (QPushButton* b : d.findChildren<QPushButton*>()) shownIds.push_back(b->objectName().toStdString());
    Screenshot(d);
    d.close();
  });
  ExecuteDialogBox("mbyes,mbNo,mbHelp", "+&Yes,&No,&Help", "Which?", dkQuestion);
  EXPECT_EQ(shownIds, (std::vector<std::string>{"mbNo", "mbHelp"}));

  bool shown = false;
  OnModal([&](QDialog& d) {
    shown = true;
    d.close();
  });
  EXPECT_EQ(ErrorOf([] { ExecuteDialogBox("mbYes,mbNo,mbCancel", "+&Yes,&No", "Save?", dkQuestion); }),
            "The message box has 3 button ids (\"mbYes,mbNo,mbCancel\") but only 2 captions (\"+&Yes,&No\").");
  EXPECT_FALSE(shown);
  // No buttons at all: only closing answers, with Cancel.
  OnModal([](QDialog& d) { d.close(); });
  EXPECT_EQ(ExecuteDialogBox("", "", "Working.", dkInformation), mrCancel);
}

TEST_F(MessageBoxTest, BoxGrowsWithTheWrappedLinesOfItsMessage) {
  struct TCase {
    std::string Message;
    int Lines;
  };
  std::string tenLines;
  for (int i = 0; i < 10; ++i) tenLines += (i ? "\r\n" : "") + std::string("Line ") + std::to_string(i);
  const TCase cases[] = {{"Model saved.", 1}, {tenLines, 10}};
  for (const TCase& c : cases) {
    int clientHeight = 0;
    int lineHeight = 0;
    QRect ok;
    int panelWidth = 0;
    OnModal([&](QDialog& d) {
      auto& box = static_cast<TFormDialog&>(d);
      lineHeight = QFontMetrics(box.Memo->font()).height();
      EXPECT_EQ(box.MessageLineCount(), c.Lines);
      clientHeight = box.height();
      ok = box.Buttons.at(0)->geometry();
      panelWidth = box.ButtonPanel->width();
      Screenshot(d, "_" + std::to_string(c.Lines));
      QTest::keyClick(&d, Qt::Key_Return);
    });
    EXPECT_EQ(ExecuteDialogBox("mbOK", "+&OK", c.Message, dkInformation), mrOK);
    EXPECT_EQ(clientHeight, std::max(88, 52 + c.Lines * lineHeight)) << c.Lines;
    EXPECT_EQ(ok.width(), 75);
    EXPECT_EQ(ok.top(), 2);
    EXPECT_LE(std::abs(ok.left() - (panelWidth - 75) / 2), 1);
  }
  // A long line wraps at the memo's width and counts as more than one.
  OnModal([](QDialog& d) {
    EXPECT_GT(static_cast<TFormDialog&>(d).MessageLineCount(), 2);
    d.close();
  });
  ExecuteDialogBox("mbOK", "+&OK", std::string(40, ' ') + std::string(300, 'W'), dkError);
}

TEST_F(MessageBoxTest, WideCaptionsWidenTheirButtonsWhichStayCentred) {
  std::vector<QRect> geometry;
  std::vector<int> textWidths;
  int panelWidth = 0;
  OnModal([&](QDialog& d) {
    auto& box = static_cast<TFormDialog&>(d);
    for (QPushButton* b : box.Buttons) {
      geometry.push_back(b->geometry());
      textWidths.push_back(CaptionTextWidth(box.font(), b->text()));
    }
    panelWidth = box.ButtonPanel->width();
    Screenshot(d);
    d.close();
  });
  ExecuteDialogBox("mbYes,mbNo,mbCancel", "+Delete from &Diagram,&Delete from &Project,&Cancel",
                   "Delete the entity from the diagram or from the project?", dkQuestion);
  ASSERT_EQ(geometry.size(), 3u);
  EXPECT_GT(textWidths[0], 50);
  EXPECT_EQ(geometry[0].width(), textWidths[0] + 20);
  EXPECT_EQ(geometry[1].width(), textWidths[1] + 20);
  EXPECT_EQ(geometry[2].width(), 75);
  EXPECT_EQ(geometry[1].left(), geometry[0].right() + 1 + 5);
  EXPECT_EQ(geometry[2].left(), geometry[1].right() + 1 + 5);
  const int leftGap = geometry[0].left();
  const int rightGap = panelWidth - geometry[2].right() - 1;
  EXPECT_LE(std::abs(leftGap - rightGap), 1);
}
